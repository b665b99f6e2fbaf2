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

// The rows an action works on: document, category and third party of each row holding a document.
TRemplirGrilleT<TInfoDocTransfert> LecteurDocuments(TKv7PgSqlGridView *v) {
    return [v](TInfoDocTransfert &d, TGridDataController *, int r) {
        d.Code = v->GetGuidByColName(QStringLiteral("ID"), r);
        d.cat = v->GetGuidByColName(QStringLiteral("CODECAT_ID"), r);
        d.codecli = v->GetGuidByColName(QStringLiteral("CODECLI_ID"), r);
        return !d.Code.IsEmpty();
    };
}

TGUID GuidElement(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

} // namespace

bool TFrKvListeFactures::OnDoubleClick(int AButton) {
    if (AButton != Qt::LeftButton)
        return false;
    TBarButton *edit = Bouton(QStringLiteral("EditDoc"));
    if (!edit || edit->Visible() == ivNever || !edit->Enabled())
        return false;
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.SetconfirmMessage(QStringLiteral("Vous allez ouvrir %d document%s. Confirmer ?"));
    docs.SetMinItemsForConfirmMessage(2);
    docs.Setdoexecute([this, &docs](bool &) {
        for (const TInfoDocTransfert &d : docs)
            OuvrirDocument(d.Code);
    });
    docs.doRemplissage(view(), LecteurDocuments(view()), true);
    return !docs.isEmpty();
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
    QList<TGUID> categories;
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(view(), LecteurDocuments(view()), false);
    for (const TInfoDocTransfert &d : docs)
        if (!d.cat.IsEmpty() && !categories.contains(d.cat))
            categories << d.cat;
    QStringList textes;
    for (const TGUID &g : categories)
        textes << GuidToText(g);
    FbtTransfer->Clear();
    if (categories.isEmpty())
        return;
    // The link categories whose receiving category accepts every category of the rows.
    RemplirMenu(FbtTransfer,
                {QStringLiteral("SELECT clf.id, cf.categorie || ' (' || clf.categorie || ')' AS nom\r\n"
                                "FROM catlienfacture clf\r\n"
                                "JOIN catfacture cf ON cf.id = clf.catfact_id\r\n"
                                "JOIN doclienfacture dlf ON dlf.codecat_id = clf.id\r\n"
                                "WHERE dlf.catfact_id = ANY (string_to_array(:cats, ',')::uuid[])\r\n"
                                "GROUP BY clf.id, cf.categorie, clf.categorie\r\n"
                                "HAVING count(DISTINCT dlf.catfact_id) = :nb\r\n"
                                "ORDER BY 2"),
                 [&](TKvPgSql &q) {
                     q.ParamByName(QStringLiteral("cats"))->SetAsString(textes.join(QLatin1Char(',')));
                     q.ParamByName(QStringLiteral("nb"))->SetAsInteger(int32_t(categories.size()));
                 }},
                [this](QObject *s) {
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
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT catfact_id FROM catlienfacture WHERE id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(lien);
    q->Execute();
    if (q->Eof())
        return;
    const TGUID cible = q->AsUuid(0);
    q->Close();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(view(), LecteurDocuments(view()), false);
    if (!docs.isEmpty())
        TransfererDocuments(docs, cible, lien);
}

void TFrKvListeFactures::btAddReglTiersClick() {
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(
        v,
        [v](TInfoDocTransfert &d, TGridDataController *, int r) {
            const QString id = v->GetValueByColName(QStringLiteral("ID"), r).toString().trimmed();
            if (id.isEmpty() || id == QStringLiteral("{00000000-0000-0000-0000-000000000000}"))
                return false;
            return LecteurDocuments(v)(d, nullptr, r);
        },
        false);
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
    QList<TInfoDocTransfert> sources = ADocs;
    TransfertDoc(sources, ACodeCat, TGUID(), ACatLien);
}

void TFrKvListeFactures::ReglerDocuments(const QList<TInfoDocTransfert> &ADocs) {
    addReglement(ADocs);
}
