// The grid and window commands that every list and record frame shares: print the grid, export
// it to CSV or to a workbook, full screen, and reset the window's settings. Each acts on the
// frame whose bar holds the clicked button and does nothing for a button of anything else.

#include "framework/FrBaseFiche.h"
#include "kit/GridExport.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridTableView.h"
#include "shell/ActionsRegistry.h"

namespace {

TFrBaseFiche *FicheDuBouton(TBarItem *AItem) {
    if (!AItem || !AItem->BarManager())
        return nullptr;
    return dynamic_cast<TFrBaseFiche *>(AItem->BarManager()->Owner());
}

void ImprimerGrille(const TVelmorDefinitionAction &ADefinition, TBarItem *AItem) {
    TFrBaseFiche *fiche = FicheDuBouton(AItem);
    TGridTableView *vue = fiche ? fiche->VueGrille() : nullptr;
    if (!vue)
        return;
    if (!CreerDialogueImpressionGrille()) {
        ExecutionNonMigree(ADefinition);
        return;
    }
    vue->AttendreToutesLignes();
    std::unique_ptr<IKvFenetreImpressionGrille> fenetre =
        CreerDialogueImpressionGrille()(fiche, vue, fiche->TitleForm());
    if (fenetre)
        fenetre->ShowModal();
}

void ExporterCsv(const TVelmorDefinitionAction &, TBarItem *AItem) {
    TFrBaseFiche *fiche = FicheDuBouton(AItem);
    if (TGridTableView *vue = fiche ? fiche->VueGrille() : nullptr)
        ExporterGrilleCsv(fiche, vue, fiche->TitleForm(), QStringLiteral(";"));
}

void ExporterExcel(const TVelmorDefinitionAction &, TBarItem *AItem) {
    TFrBaseFiche *fiche = FicheDuBouton(AItem);
    if (TGridTableView *vue = fiche ? fiche->VueGrille() : nullptr)
        ExporterGrilleExcel(vue);
}

void PleinEcran(const TVelmorDefinitionAction &, TBarItem *AItem) {
    auto *bouton = qobject_cast<TBarButton *>(AItem);
    if (TFrBaseFiche *fiche = bouton ? FicheDuBouton(bouton) : nullptr)
        fiche->BasculerPleinEcran(bouton->Down());
}

void Reinitialiser(const TVelmorDefinitionAction &, TBarItem *AItem) {
    if (TFrBaseFiche *fiche = FicheDuBouton(AItem))
        fiche->ReinitialiserFenetre(AItem->BarManager());
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.AjouterPourBouton(QStringLiteral("commun.imprimer-grille"), ImprimerGrille);
    r.AjouterPourBouton(QStringLiteral("commun.exporter-csv"), ExporterCsv);
    r.AjouterPourBouton(QStringLiteral("commun.exporter-excel"), ExporterExcel);
    r.AjouterPourBouton(QStringLiteral("commun.plein-ecran"), PleinEcran);
    r.AjouterPourBouton(QStringLiteral("commun.reinitialiser"), Reinitialiser);
});

} // namespace
