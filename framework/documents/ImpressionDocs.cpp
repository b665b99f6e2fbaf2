/*
 * Turns the rows picked in a grid into either one print job or a list of ids to export. Both paths
 * load the rows into a local collection through the caller's fill callback. Printing then works in
 * two passes, first settling a model for each row, then preparing the reports, whereas exporting
 * only gathers ids.
 */
#include "framework/documents/ImpressionDocs.h"

#include "data/KvCoreTypes.h"
#include "framework/documents/DocUtils.h"
#include "kit/KvRapportMoteur.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QHash>

namespace {
const QString Devise = QStringLiteral("DINARS ALGERIEN ");
}

QStringList ParametresImpression(const TPrnCodeRap &ADoc, const TGUID &ACatCompteCli) {
    QStringList p;
    p << QStringLiteral("CODETEMPFACT=") + GUIDToString(ADoc.codefact);
    // An empty category leaves CATCOMPTE out altogether, so the list has three entries instead of
    // four.
    if (!ACatCompteCli.IsEmpty())
        p << QStringLiteral("CATCOMPTE=") + GUIDToString(ACatCompteCli);
    p << QStringLiteral("MONTANTLETTRE=") + AmountToWords(ADoc.ttc, Devise);
    p << QStringLiteral("MONTANTPAYE=") + AmountToWords(ADoc.paye, Devise);
    return p;
}

void ImprimerDocuments(TGridTableView *AView, const TGUID &ACatCompteCli,
                       const TRemplirGrilleT<TPrnCodeRap> &aremp) {
    // The null test must come first, since the count is read through AView.
    if (!AView || AView->DataController()->SelectedRecordCount() == 0) {
        Prompts::ShowInformation(QStringLiteral("Sélectionnez les documents à imprimer."));
        return;
    }
    TRemplirGrilleCode<TPrnCodeRap> docs;
    // Set before doRemplissage, which takes no callback itself; capturing by reference works
    // because docs outlives that call.
    docs.Setdoexecute([&](bool &ACancelled) {
        // one model per category, asked the first time the category is met
        QHash<TGUID, TGUID> modeles;
        // Iterates by reference so that CodeRap is stored in docs for the second loop.
        for (TPrnCodeRap &d : docs) {
            if (!modeles.contains(d.CatFact)) {
                TModelImpression choix(d.CatFact, d.codefact, TE_PRINT);
                const TGUID m = choix.ChoisirModele();
                if (m.IsEmpty()) {
                    ACancelled = true; // nothing is printed when one category has no model
                    return;
                }
                modeles.insert(d.CatFact, m);
            }
            d.CodeRap = modeles.value(d.CatFact);
        }
        IRapportMoteur &moteur = RapportMoteur();
        bool premier = true;
        for (const TPrnCodeRap &d : docs) {
            // The last argument is false for the first document and true afterwards: three
            // documents give false, true, true.
            moteur.Executer(d.CodeRap, QString(), ParametresImpression(d, ACatCompteCli),
                            rcPreparationImpression, false, QString(), !premier);
            premier = false;
        }
        moteur.PrintOptions().ShowDialog = true;
        moteur.Print(); // one job for every document
    });
    docs.doRemplissage(AView, aremp, false);
}

void ExporterDocumentsGrille(TGridTableView *AView, const TRemplirGrilleT<TCodeExp> &aremp) {
    TRemplirGrilleCode<TCodeExp> docs;
    docs.doRemplissage(AView, aremp, false);
    QList<TGUID> ids;
    for (const TCodeExp &d : docs)
        ids << d.Id;
    ExporterDocuments(ids);
}
