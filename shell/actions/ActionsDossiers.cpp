// Dossier commands of the main window: leaving the program and the about box.

#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/Apropos.h"

#include <QtWidgets/QWidget>

namespace {

// The main window as a widget, nullptr before it is installed.
QWidget *FenetrePrincipale() {
    if (auto *w = dynamic_cast<QWidget *>(RegistreActions().FenetrePrincipale()))
        return w;
    return FormesMainForm();
}

// Closing the main window is the program's one way out: it closes every other window (one that
// refuses keeps the program open) and starts the shutdown.
void Quitter(const TVelmorDefinitionAction &) {
    if (QWidget *w = FenetrePrincipale())
        w->close();
}

void Apropos(const TVelmorDefinitionAction &) {
    AfficherApropos(FenetrePrincipale());
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("dossiers.quitter"), Quitter);
    r.Ajouter(QStringLiteral("dossiers.a-propos"), Apropos);
});

} // namespace
