/*
 * Prints a document by finding a report model for it and running that model on the report engine.
 * A print helper asks its callback for the category and document, builds a short-lived model
 * object of its family, lets the caller fill the parameter list, then has that object run the
 * report. The report class and the model filter come from virtual methods, so one query and one
 * run serve the three families. Sending a document takes a separate path that ends in
 * ExporterDocuments.
 */
#include "framework/documents/DocUtils.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgSql.h"
#include "framework/documents/FoBaseDocument.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"

namespace ClasseRapport {
const TGUID Documents = TextToGuid(QStringLiteral("{01a052fd-9b9d-7fdb-a471-2ab2947bebee}"));
const TGUID Baux = TextToGuid(QStringLiteral("{01a052fd-9b9e-7015-a94a-325f295440c5}"));
const TGUID Production = TextToGuid(QStringLiteral("{01a052fd-9b9e-705c-b058-ae3e4cedc2a4}"));
} // namespace ClasseRapport

// Only a DRA_RAPPORT row with attrib 0 for the current user's group hides a report, so a report
// with no such row is listed. The casts give the parameter a type even when it is sent as NULL.
const char *const SqlModelesRapportClasse =
    "SELECT r.id, r.TITRE FROM RAPPORT r\r\n"
    "WHERE r.codeclass_id = :class\r\n"
    "  AND (:model::uuid IS NULL OR r.codemodel_id = :model::uuid)\r\n"
    "  AND NOT EXISTS (SELECT 1 FROM DRA_RAPPORT d\r\n"
    "                  JOIN UTILISATEURS u ON u.usergroup_id = d.usergroup_id\r\n"
    "                  WHERE u.id = public.get_current_user_id()\r\n"
    "                    AND d.codecat_id = r.id AND d.attrib = 0)\r\n"
    "ORDER BY r.TITRE";

namespace {} // namespace

TRapportCanal CanalTypeExec(TTypeExec ATypeExec) {
    switch (ATypeExec) {
    case TE_PRINT:
        return rcImpression;
    case TE_EXPORT:
        return rcExportApercu;
    case TE_PREVIEW:
    case TE_CATDOC:
    default:
        return rcApercu;
    }
}

TModelImpression::TModelImpression(const TGUID &ACatGuid, const TGUID &AFactGuid, TTypeExec ATypeExec)
    : FCatGuid(ACatGuid), FDocGuid(AFactGuid), FTypeExec(ATypeExec) {}

TGUID TModelImpression::GetClasse() const {
    return ClasseRapport::Documents;
}

// The empty GUID reaches the query as NULL, so a TE_CATDOC run offers the whole class instead of
// the models of one category.
TGUID TModelImpression::GetModele() const {
    return FTypeExec == TE_CATDOC ? TGUID() : FCatGuid;
}

TGUID TModelImpression::ChoisirModele() {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlModelesRapportClasse), true);
    q->ParamByName(QStringLiteral("class"))->SetAsGuid(GetClasse());
    q->ParamByName(QStringLiteral("model"))->SetAsGuid(GetModele()); // the empty GUID goes as NULL
    q->Execute();
    TChoixItemList items;
    while (!q->Eof()) {
        items.append({q->AsString(QStringLiteral("TITRE")), TGUIDItem(q->AsUuid(QStringLiteral("id")))});
        q->Next();
    }
    if (items.isEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Aucun modèle d'impression n'est disponible."));
        return TGUID();
    }
    TGUID choix;
    // The choice comes back through the lambda into a local, so it has to be made before
    // TChoixItems returns. If the lambda is not called, choix stays empty and PrintModel stops.
    TChoixItems(&items, [&](const TGUID &g) { choix = g; });
    return choix;
}

void TModelImpression::PrintModel(bool AShowPrinterDialog, const TGUID &ACodeRap) {
    FShowPrinterDialog = AShowPrinterDialog;
    const TGUID modele = ACodeRap.IsEmpty() ? ChoisirModele() : ACodeRap;
    if (modele.IsEmpty())
        return;
    RapportMoteur().Executer(modele, QString(), FParamList, CanalTypeExec(FTypeExec), FShowPrinterDialog,
                             QString(), false);
}

// ---------------------------------------------------------------- print helpers

TKvCustomImpression::TKvCustomImpression(TParamProc AParamProc, TCanPrintFunction ACanPrint)
    : FParamProc(std::move(AParamProc)), FCanPrint(std::move(ACanPrint)) {}

template <class M>
void TKvCustomImpression::Imprimer(TTypeExec ATypeExec, bool AShowPrinterDialog, const QString &AManque) {
    if (!FCanPrint)
        throw Exception(AManque);
    // The callback receives both GUID fields by reference and may change them, so the model has to
    // be built after this call.
    if (!FCanPrint(FCatGuid, FDocGuid, ATypeExec))
        return;
    M modele(FCatGuid, FDocGuid, ATypeExec);
    if (FParamProc)
        FParamProc(modele.ParamList());
    modele.PrintModel(AShowPrinterDialog, FCodeRap);
}

void TKvImpressionDoc::ImpressionDoc(TTypeExec aTypeExec, bool AShowPrinterDialog) {
    Imprimer<TModelImpression>(aTypeExec, AShowPrinterDialog,
                               QStringLiteral("Paramètres manquants dans Imp doc"));
}

// Export does not go through Imprimer, so neither FCodeRap nor FParamProc has an effect here.
void TKvImpressionDoc::ExportDoc() {
    if (!FCanPrint)
        throw Exception(QStringLiteral("Paramètres manquants dans Imp doc"));
    if (!FCanPrint(FCatGuid, FDocGuid, TE_EXPORT))
        return;
    ExporterDocuments({FDocGuid});
}

void TKvImpressionBailLoc::ImpressionBail(TTypeExec aTypeExec, bool AShowPrinterDialog) {
    Imprimer<TModelImpBail>(aTypeExec, AShowPrinterDialog,
                            QStringLiteral("Paramètres manquants dans Imp bail"));
}

void TKvImpressionProduction::ImpressionProd(TTypeExec aTypeExec, bool AShowPrinterDialog) {
    Imprimer<TModelImpProduction>(aTypeExec, AShowPrinterDialog,
                                  QStringLiteral("Paramètres manquants dans Imp production"));
}
