// Commands of the reports: choosing and building report models, user lists and export scripts,
// the report designer and the printers set-up.

#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/CommandesFenetres.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

namespace {

void Concepteur(const TVelmorDefinitionAction &ADefinition) {
    if (const auto &ouvrir = ServicesCommandes().OuvrirConcepteur)
        ouvrir();
    else
        ExecutionNonMigree(ADefinition);
}

// Qt's printer set-up, on a printer of its own that goes with the dialog.
class TDialogueImprimantes : public QPrintDialog {
public:
    explicit TDialogueImprimantes(QWidget *AOwner) : QPrintDialog(new QPrinter, AOwner), FPrinter(printer()) {
        setWindowTitle(QStringLiteral("Configuration de l'impression"));
    }

private:
    std::unique_ptr<QPrinter> FPrinter;
};

void Imprimantes(const TVelmorDefinitionAction &) {
    auto *fenetre = dynamic_cast<QWidget *>(RegistreActions().FenetrePrincipale());
    if (!fenetre)
        fenetre = FormesMainForm();
    const auto &creer = ServicesCommandes().CreerDialogueImprimantes;
    std::unique_ptr<QDialog> dialogue =
        creer ? creer(fenetre) : std::make_unique<TDialogueImprimantes>(fenetre);
    if (dialogue)
        dialogue->exec();
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("rapports.choix"), CommandeFenetre(QStringLiteral("TFoKvChoixRapport")));
    r.Ajouter(QStringLiteral("rapports.construction"),
              CommandeFenetre(QStringLiteral("TFoKvFicheEditRapport")));
    r.Ajouter(QStringLiteral("rapports.fastreport"), Concepteur);
    r.Ajouter(QStringLiteral("rapports.imprimantes"), Imprimantes);
    r.Ajouter(QStringLiteral("rapports.choix-liste"), CommandeFenetre(QStringLiteral("TFoKvChoixUserListe")));
    r.Ajouter(QStringLiteral("rapports.choix-script"), CommandeFenetre(QStringLiteral("TFoKvChoixExpData")));
    r.Ajouter(QStringLiteral("rapports.construction-listes"),
              CommandeFenetre(QStringLiteral("TFoKvEditUserListeData")));
    r.Ajouter(QStringLiteral("rapports.construction-scripts"),
              CommandeFenetre(QStringLiteral("TFoKvEditExpData")));
    r.Ajouter(QStringLiteral("outils.transfert-documents"),
              CommandeFenetre(QStringLiteral("TFoKvChoixExpData")));
});

} // namespace
