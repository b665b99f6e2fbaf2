// The program's one error sink, installed while the shell is loaded: a report goes to the error
// log of the run (with its context), and the application's handler adds the French message in an
// error box through the prompts service. Every slot, handler and event that Qt delivers ends here.

#include "shell/ErrorSinkShell.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvSession.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "shell/ErrorLog.h"

namespace {

class TErrorSinkShell final : public IErrorSink {
public:
    void Journaliser(const std::exception &E, const QString &AContexte) override {
        EcrireRapportErreur(&E, AContexte);
    }

    void Traiter(const std::exception *E) override {
        if (!E) {
            const Exception inconnue(QStringLiteral("Erreur interne : exception inconnue"));
            Traiter(&inconnue);
            return;
        }
        if (ErreurDeConnexionPerdueProposee(*E)) {
            EcrireRapportErreur(E, QStringLiteral("Connexion perdue : la reconnexion est proposée"));
            return;
        }
        EcrireRapportErreur(E, QStringLiteral("--"));
        Prompts::ShowError(MessageUtilisateur(*E));
    }
};

TErrorSinkShell gSink;

} // namespace

bool ErreurDeConnexionPerdueProposee(const std::exception &E) {
    const auto *pg = dynamic_cast<const EKvPostgreSQLError *>(&E);
    if (!pg || pg->Kind() != TKvPgErrorKind::ConnectionLost)
        return false;
    TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    return db && db->Handle() && db->ConnectionLost();
}

namespace {

const TInscription gInscription([] { ErrorSink::Installer(&gSink); },
                                [] {
                                    if (ErrorSink::Courant() == &gSink)
                                        ErrorSink::Installer(nullptr);
                                });

} // namespace
