// What the third-party list does with the focused third party: its record, a new record of a
// category, its documents, a new document or payment for it, its account statement, and the
// supplier-article links.

#include "partners/ListeClient.h"

#include "data/KvCoreTypes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/FoBaseDocument.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/FicheClient.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"

#include <any>

namespace {

// Gives the category carried by the menu item that fired the action. The pointer form of any_cast
// yields null instead of throwing when the item holds another type, so a sender that is no bar
// item, or one without a TGUIDItem, ends as the empty GUID, which the click handlers take as
// nothing to do.
TGUID GuidElement(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

// Reads a GUID from the focused row. No focused row, a null cell and text that doesn't parse as a
// GUID all come back as the empty GUID, so callers have a single case to test.
TGUID GuidCellule(TKv7PgSqlGridView *v, const char *AColonne) {
    const int r = v->FocusedRecordIndex();
    if (r < 0)
        return TGUID::Empty();
    const QVariant value = v->GetValueByColName(QLatin1String(AColonne), r);
    TGUID g;
    return value.isValid() && !value.isNull() && TryTextToGuid(value.toString(), g) ? g : TGUID::Empty();
}

} // namespace

// The edit button decides whether a double click may open the record: hidden or disabled, it
// answers false. True means the edit action was run, even if no row was focused and nothing
// opened.
bool TFrKvListeClient::OnDoubleClick() {
    TBarButton *edit = Bouton(QStringLiteral("btnEdit"));
    if (!edit || edit->Visible() == ivNever || !edit->Enabled())
        return false;
    btnEditClick();
    return true;
}

void TFrKvListeClient::btnEditClick() {
    const TGUID id = GuidCellule(view(), "ID");
    // Only the ID is required; an empty CODECAT is passed on and OuvrirFiche deals with it.
    if (!id.IsEmpty())
        OuvrirFiche(id, GuidCellule(view(), "CODECAT"));
}

void TFrKvListeClient::AjouterCliClick(QObject *ASender) {
    const TGUID cat = GuidElement(ASender);
    if (!cat.IsEmpty())
        NouvelleFiche(cat);
}

void TFrKvListeClient::AjouterDocClick(QObject *ASender) {
    const TGUID cat = GuidElement(ASender);
    const TGUID tiers = GuidCellule(view(), "ID");
    // Both halves are needed: the category comes from the menu item, the third party from the
    // focused row.
    if (!cat.IsEmpty() && !tiers.IsEmpty())
        NouveauDocument(cat, tiers);
}

void TFrKvListeClient::btListeDocClick() {
    const TGUID tiers = GuidCellule(view(), "ID");
    if (tiers.IsEmpty())
        return;
    const int docs = TypeOperDocuments();
    // TypeOperDocuments answers 0 when the list has no document operation; 100 is then used, while
    // a list answering 102 opens with 102.
    OuvrirDocuments(tiers, docs > 0 ? docs : 100);
}

void TFrKvListeClient::btAdReglementClick() {
    const TGUID tiers = GuidCellule(view(), "ID");
    if (tiers.IsEmpty())
        return;
    // The list's own account category wins; the user is asked only when it is empty.
    TGUID compte = GetInfoParams()->CatCompteCli();
    if (compte.IsEmpty())
        compte = ChoisirCatCompte();
    // Still empty here means the choice was given up, so no payment is started.
    if (compte.IsEmpty())
        return;
    // A supplier, or any third party of a supplier-side list, is paid; the others pay.
    const int r = view()->FocusedRecordIndex();
    const int kind = view()->GetValueByColName(QStringLiteral("TYPEX"), r).toInt();
    // With TYPEX 2 the flag is false whatever the list; with TYPEX 1 it is false if the documents
    // are of operation 102 and true otherwise. A null TYPEX converts to 0 and so counts as not 2.
    NouveauReglement(tiers, compte, kind != 2 && TypeOperDocuments() != 102);
}

void TFrKvListeClient::btCompteTiersClick() {
    const TGUID tiers = GuidCellule(view(), "ID");
    // Unlike a payment, the statement accepts an empty account category, so nothing is asked.
    if (!tiers.IsEmpty())
        OuvrirCompte(tiers, GetInfoParams()->CatCompteCli());
}

void TFrKvListeClient::fourArtClick() {
    OuvrirFourArt();
}

TGUID TFrKvListeClient::ChoisirCatCompte() {
    TChoixItemList items;
    const TKvComboBox *c = CatCompteCli();
    for (int i = 0; i < c->ItemCount(); ++i) {
        // Entries without a GUID are left out, since choosing one would look the same as giving
        // up.
        const TGUID g = GetComboItemGuid(c, i);
        if (!g.IsEmpty())
            items.append({c->ItemText(i), std::any(TGUIDItem(g))});
    }
    TGUID choix;
    // The chooser holds the address of items and a reference to choix, so both are declared before
    // it and outlive it. If Choisi() is false, the result is whatever the callback stored, or the
    // empty GUID if it never ran.
    TChoixItems choisir(&items, [&choix](const TGUID &g) { choix = g; });
    return choisir.Choisi() ? choisir.Choix() : choix;
}

void TFrKvListeClient::OuvrirFiche(const TGUID &AId, const TGUID &ACodeCat) {
    if (ACodeCat.IsEmpty())
        FicheClientEdit(AId);
    else
        FicheClientEdit(AId, ACodeCat);
}

void TFrKvListeClient::NouvelleFiche(const TGUID &ACodeCat) {
    FicheClientNew(ACodeCat);
}

void TFrKvListeClient::OuvrirDocuments(const TGUID &ATiers, int ATypeOperDoc) {
    OuvrirFenetreDocument(QStringLiteral("TFoKvListeFactures"), QStringLiteral("Documents"),
                          [ATiers, ATypeOperDoc](TCustomInfoParams &p) {
                              p.SetTypeOper(ATypeOperDoc);
                              p.SetChamp(QStringLiteral("codecli"), QVariant::fromValue(ATiers));
                          });
}

void TFrKvListeClient::NouveauDocument(const TGUID &ACodeCat, const TGUID &ATiers) {
    // The third party is captured by value, so the callback doesn't depend on the caller's
    // reference staying alive.
    GetNewDocument(ACodeCat, [ATiers](TDocInfoParams &p) { p.SetCodeCli(ATiers); });
}

void TFrKvListeClient::NouveauReglement(const TGUID &ATiers, const TGUID &ACatCompte, bool AClient) {
    addReglement(ATiers, ACatCompte, AClient);
}

void TFrKvListeClient::OuvrirCompte(const TGUID &ATiers, const TGUID &ACatCompte) {
    OuvrirFenetreDocument(QStringLiteral("TFoKvMvtCompteCli"), QStringLiteral("Compte tièrs"),
                          [ATiers, ACatCompte](TCustomInfoParams &m) {
                              // The GUID goes in as text here, whereas OuvrirDocuments passes it
                              // as a TGUID variant.
                              m.SetChamp(QStringLiteral("CodeCli"), GuidToText(ATiers));
                              m.SetCatCompteCli(ACatCompte);
                          });
}

void TFrKvListeClient::OuvrirFourArt() {
    OuvrirFenetreDocument(QStringLiteral("TFoKvListeArtFour"), QStringLiteral("Four<->Art"),
                          [](TCustomInfoParams &p) {
                              // Third party and article are both set empty: the window isn't
                              // narrowed to the focused row, and the action needs no focus.
                              p.SetChamp(QStringLiteral("codecli"), QVariant::fromValue(TGUID::Empty()));
                              p.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(TGUID::Empty()));
                              p.SetChamp(QStringLiteral("typeaff"), 1);
                          });
}
