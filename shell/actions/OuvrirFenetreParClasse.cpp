/*
 * Looks up a window class by name in the registry behind Formes() and opens it, sorting the
 * outcome into opened, still to come or unknown. The public functions share one helper, Ouvrir,
 * which reports an unknown name itself. The two that receive an action definition also show its
 * notice for a window still to come.
 */
#include "shell/actions/OuvrirFenetreParClasse.h"

#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QSet>

bool FenetreAVenir(const QString &AClassName) {
    // The windows the shell's commands open whose units are not written yet. A unit that comes
    // registers its class, which then opens; take its name off this list at the same time.
    static const QSet<QString> aVenir = {};
    // With an empty set this answers false for every name, so an unregistered class goes straight
    // to the error branch of Ouvrir.
    return aVenir.contains(AClassName);
}

namespace {

enum class TOuverture { Ouverte, AVenir, Inconnue };

TOuverture Ouvrir(const QString &AClassName, const TFillInfoParamsProc &AIn, const TFillInfoParamsProc &AOut,
                  bool AMulti) {
    // The registry is asked before the list, so a registered class opens even while its name is
    // still listed.
    if (TFormeItem *item = Formes().ActionByClassName(AClassName)) {
        item->execute(AIn, AOut, AMulti);
        return TOuverture::Ouverte;
    }
    if (FenetreAVenir(AClassName))
        return TOuverture::AVenir;
    // Built but not thrown: it carries one message to both the log and the user, and the caller
    // simply gets false.
    const Exception erreur(TexteClasseNonTrouvee(AClassName));
    ErrorSink::Journaliser(erreur, QStringLiteral("Ouverture de la fenêtre ") + AClassName);
    Prompts::ShowError(erreur.Message());
    return TOuverture::Inconnue;
}

} // namespace

bool OuvrirFenetreParClasse(const QString &AClassName, const TFillInfoParamsProc &AOut, bool AMulti) {
    return Ouvrir(AClassName, {}, AOut, AMulti) == TOuverture::Ouverte;
}

bool OuvrirFenetreAction(const TVelmorDefinitionAction &ADefinition, const QString &AClassName,
                         const TFillInfoParamsProc &AOut, bool AMulti) {
    const TOuverture resultat = Ouvrir(AClassName, {}, AOut, AMulti);
    if (resultat == TOuverture::AVenir)
        ExecutionNonMigree(ADefinition);
    return resultat == TOuverture::Ouverte;
}

bool OuvrirFenetreRemplie(const TVelmorDefinitionAction &ADefinition, const QString &AClassName,
                          const TFillInfoParamsProc &AIn, bool AMulti) {
    const TOuverture resultat = Ouvrir(AClassName, AIn, {}, AMulti);
    if (resultat == TOuverture::AVenir)
        ExecutionNonMigree(ADefinition);
    return resultat == TOuverture::Ouverte;
}
