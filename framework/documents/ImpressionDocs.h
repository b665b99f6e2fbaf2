#pragma once
// Printing and exporting the documents selected in a list: one report model per document
// category (asked once per category), every document prepared into one print job; the export
// hands the documents' ids to the export scripts.

#include "framework/RemplirGrilleCode.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

// A document to print: id, category, model, category name, number, total with taxes, amount paid,
// third party, date.
struct TPrnCodeRap {
    TGUID codefact;
    TGUID CatFact;
    TGUID CodeRap;
    QString Categorie;
    QString Numero;
    double ttc = 0;
    double paye = 0;
    QString Client;
    TDateTime DateFact = 0;
};

// A document to export.
struct TCodeExp {
    TGUID Id;
};

// Prints the selected documents of AView (information "Sélectionnez les documents à imprimer."
// when none is selected). ACatCompteCli, when set, is passed as CATCOMPTE.
void ImprimerDocuments(TGridTableView *AView, const TGUID &ACatCompteCli,
                       const TRemplirGrilleT<TPrnCodeRap> &aremp);
// Exports the ticked documents, or the focused one when none is ticked.
void ExporterDocumentsGrille(TGridTableView *AView, const TRemplirGrilleT<TCodeExp> &aremp);
// The report parameters of one document, "NAME=value" lines.
QStringList ParametresImpression(const TPrnCodeRap &ADoc, const TGUID &ACatCompteCli);
