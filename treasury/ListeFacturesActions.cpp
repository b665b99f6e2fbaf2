// What the document list does with its rows through the document editors: open, new document,
// transfer into a new document, payment of the documents.

#include "treasury/ListeFactures.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"

#include <any>

namespace {

// The pointer form of any_cast gives null instead of throwing when the item holds another type or
// nothing. A foreign sender, a foreign payload and an empty id therefore all come back as the
// empty GUID, which the callers take as "do nothing".
TGUID GuidElement(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

} // namespace

TColonnesDocuments TFrKvListeFactures::ColonnesDocuments() {
    return {QStringLiteral("ID"), QStringLiteral("CODECAT_ID"), QStringLiteral("CODECLI_ID"),
            QStringLiteral("CATEGORIE")};
}

bool TFrKvListeFactures::OnDoubleClick(int AButton) {
    if (AButton != Qt::LeftButton)
        return false;
    // The double click follows the state of the "EditDoc" button: when it is missing, hidden or
    // disabled, nothing opens, so the mouse offers no more than the bar does.
    TBarButton *edit = Bouton(QStringLiteral("EditDoc"));
    if (!edit || edit->Visible() == ivNever || !edit->Enabled())
        return false;
    return OuvrirDocumentsListe(view(), ColonnesDocuments(), [this](const TGUID &d) { OuvrirDocument(d); });
}

void TFrKvListeFactures::EditDocClick() {
    OnDoubleClick(Qt::LeftButton);
}

void TFrKvListeFactures::NouveauClick(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item || !item->Enabled())
        return;
    const TGUID cat = GuidElement(ASender);
    if (!cat.IsEmpty())
        NouveauDocument(cat);
}

void TFrKvListeFactures::btTransferPopup() {
    RemplirMenuTransfert(FbtTransfer, view(), ColonnesDocuments(), [this](QObject *s) {
        // The menu entries are filled when the menu pops up and run later, so an exception from
        // the transfer is handed to ErrorSink here and does not leave the click callback.
        try {
            TransfertClick(s);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

void TFrKvListeFactures::TransfertClick(QObject *ASender) {
    const TGUID lien = GuidElement(ASender);
    if (lien.IsEmpty())
        return;
    // The entry clicked carries a link category, and the category of the document to create is
    // derived from it. Without a target the method stops before it collects any row.
    const TGUID cible = CategorieCibleLien(lien);
    if (cible.IsEmpty())
        return;
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(view(), LecteurDocuments(view(), ColonnesDocuments()), false);
    if (!docs.isEmpty())
        TransfererDocuments(docs, cible, lien);
}

void TFrKvListeFactures::btAddReglTiersClick() {
    const QList<TInfoDocTransfert> docs = DocumentsAReglementer(view(), ColonnesDocuments());
    if (!docs.isEmpty())
        ReglerDocuments(docs);
}

void TFrKvListeFactures::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode, GetInfoParams()->codeart);
}

void TFrKvListeFactures::NouveauDocument(const TGUID &ACodeCat) {
    GetNewDocument(ACodeCat);
}

void TFrKvListeFactures::TransfererDocuments(const QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                             const TGUID &ACatLien) {
    // ADocs is const, so TransfertDoc gets a list of its own; whatever it does to that list leaves
    // the caller's as it was collected.
    QList<TInfoDocTransfert> sources = ADocs;
    TransfertDoc(sources, ACodeCat, TGUID(), ACatLien);
}

void TFrKvListeFactures::ReglerDocuments(const QList<TInfoDocTransfert> &ADocs) {
    addReglement(ADocs);
}
