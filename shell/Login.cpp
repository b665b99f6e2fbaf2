#include "shell/Login.h"

#include "data/InterfaceSession.h"
#include "data/KvPgDataBase.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"

namespace {
const char *const kParamNonConnectee = "Base de données param non connectée\r"
                                       "Entrer avec le mot de passe ADMIN pour résoudre le problème";
}

bool EstNomAdministrateur(const QString &AUsername) {
    return AUsername.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0 ||
           AUsername.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0;
}

TLogin::TLogin(TInfoUserDossier &ASession, bool ARelogin) : FSession(ASession), FRelogin(ARelogin) {}

bool TLogin::DemanderPaire() {
    QString user = Fdefusername;
    QString password;
    const bool ok = InterfaceSession().DemanderMotDePasse(user, password);
    if (ok) {
        FSession.SetUsername(user);
        FSession.SetMotpasse(password);
    }
    return ok;
}

bool TLogin::ChoisirDossier(int32_t &AChoisi) {
    return InterfaceSession().ChoisirDossier(FCodedossiers, AChoisi);
}

bool TLogin::GetUserPassword() {
    FSession.SetSuperADmin(false);
    FSession.SetUsername(QString());
    FSession.SetMotpasse(QString());
    FSession.SetIdDossier(0);
    FEssais = NombreEssais;
    Fdefusername = FSession.DefaultUserName();
    bool resultat = false;
    do {
        if (!DemanderPaire())
            return false;
        Fdefusername = FSession.Username();
        // ParamConnect logs the program's own failures; the lookup below reports the lost
        // connection.
        JournaliserEchec(QStringLiteral("Connexion"), [&] { FSession.ParamConnect(); });
        resultat = TestPassWord();
    } while (!resultat && FEssais > 0);
    if (resultat)
        FSession.SetDefaultUserName(FSession.Username());
    return resultat;
}

bool TLogin::TestPassWord() {
    const QString user = FSession.Username();
    const QString password = FSession.Motpasse();
    // The administrator password is never empty: an empty one (none stored) matches nothing.
    // The session keeps the password typed, which is the administrator's password in clear; the
    // parameter database keeps only its verifier.
    if (EstNomAdministrateur(user) && FSession.VerifierRootPassWord(password)) {
        FSession.SetSuperADmin(true);
        FSession.SetUsername(QStringLiteral("ADMIN"));
        FSession.SetMotpasse(password);
        return true;
    }
    if (user.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0) {
        EchecEssai();
        return false;
    }
    if (FRelogin && (!FSession.IBParam() || !FSession.IBParam()->Connected())) {
        // A dossier is open: the program and its windows stay, only this login fails.
        const Exception e(QString::fromUtf8(kParamNonConnectee));
        FSession.JournaliserErreur(&e, QStringLiteral("Connexion"));
        Prompts::ShowError(e.Message());
        FEssais = 0;
        return false;
    }
    const int32_t n = FSession.LocateUserFiles(user, password, FCodedossiers);
    if (n == 1)
        return FSession.LoadDossierFromDataBase(FCodedossiers[0]);
    if (n > 1) {
        int32_t choisi = 0;
        if (!ChoisirDossier(choisi))
            return false; // a cancelled choice costs no try
        FCodedossiers[0] = choisi;
        return FSession.LoadDossierFromDataBase(choisi);
    }
    EchecEssai();
    return false;
}

void TLogin::EchecEssai() {
    // The user learns that the pair was refused, how many tries are left, and after the last
    // one what happens next, instead of a window that simply opens again.
    --FEssais;
    QString texte = QStringLiteral("Utilisateur ou mot de passe incorrect.\n");
    if (FEssais > 1)
        texte += QStringLiteral("Il reste %1 essais.").arg(FEssais);
    else if (FEssais == 1)
        texte += QStringLiteral("Il reste 1 essai.");
    else if (FRelogin)
        texte +=
            QStringLiteral("Les %1 essais ont échoué : le dossier ouvert reste ouvert.").arg(NombreEssais);
    else
        texte += QStringLiteral("Les %1 essais ont échoué : le programme s'arrête.").arg(NombreEssais);
    Prompts::ShowError(texte);
}
