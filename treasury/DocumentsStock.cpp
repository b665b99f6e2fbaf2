/*
 * Builds the article frame's two stock variants by moving what they don't need into the frame's
 * reserve, and keeps a cession's receiving store in step across four places: the combo, the
 * parameters, the header row and the line module. The parameters are the reference. A choice in
 * the combo goes into them first, and AppliquerMagasinDestinataire then finds the store's third
 * party and copies both ids onward. Two guards shape that path: the data-change counter keeps a
 * programmatic fill of the combo from passing for a user's choice, and flgNotEditMag holds back
 * header writes while a stored document is opened.
 */
#include "treasury/DocumentsStock.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

namespace {

// Third-party kind of a store's own record.
constexpr int TypeTiersMagasin = 4;

// The date order makes the choice repeatable when a store has several live records. A store with
// none gives an empty result, which TrouverTiersMagasin turns into an empty id.
const char *const SqlTiersMagasin = "SELECT id FROM CLIENT WHERE mag_id = :mag AND typex = :typemag AND "
                                    "datesuppression IS NULL ORDER BY datecreation LIMIT 1";

// Items of the article frame this editor does not use: out of the layout, whatever the frame's
// visibility rules say later.
void RetirerElementsStock(TFrBaseDoc *AFrame, std::initializer_list<const char *> ANoms) {
    // A name the layout does not know is skipped, and so is an item without a parent or one
    // already in the reserve, so the call can be repeated.
    for (const char *nom : ANoms)
        if (TLayoutElement *e = AFrame->LayoutBase()->FindElement(QLatin1String(nom)))
            if (e->Parent() && e->Parent() != AFrame->grpReserve())
                e->Parent()->MoveTo(e, AFrame->grpReserve());
}

// Sets ADrapeau for the life of the object and puts back its former value.
class TDrapeauCession {
public:
    // FAvant is read in the initialiser list, before the body raises the flag. Restoring that
    // value rather than false lets a flag that was already up stay up when an inner guard ends.
    explicit TDrapeauCession(bool &ADrapeau) : FDrapeau(ADrapeau), FAvant(ADrapeau) { FDrapeau = true; }
    // Runs on an exception too, so a failed load cannot leave the flag raised.
    ~TDrapeauCession() { FDrapeau = FAvant; }
    TDrapeauCession(const TDrapeauCession &) = delete;
    TDrapeauCession &operator=(const TDrapeauCession &) = delete;

private:
    bool &FDrapeau;
    bool FAvant;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening stock

TFrKvDocStockInitial::TFrKvDocStockInitial(QWidget *AOwner) : TFrBaseDocArt(AOwner) {
    RetirerElementsStock(this,
                         {// hidden
                          "TabGrpRef", "itmRemise", "itmRemiseP", "itmTotalHTR", "ItmSoldeMax",
                          "itmTotalTimbre", "itmTotalTva", "itmNetAPayer", "itmMONTANTPAYE",
                          "itmMONAIEVERSEE", "itmMONAIERENDUE", "itmTotalTaxe",
                          // removed
                          "itmModeReglement", "itmTarif", "itmMagasin", "ItmDepot", "itmCatRemise",
                          "grpEnteteTiers", "grpChargement", "grpMarge", "TabGrpInfoLivraison",
                          "TabGrpCharges", "grpCharges", "grpMonaie", "itmSoldeActuel", "itmSoldeFinal",
                          "grpEntetePrix", "TabGrpGeneric"});
    // The stock category is kept but shown with the document's own fields. If the item or the
    // group is absent, the layout stays as it is.
    if (TLayoutItem *catstock = LayoutItem(QStringLiteral("itmCatstock")))
        if (auto *doc =
                dynamic_cast<TLayoutGroup *>(LayoutBase()->FindElement(QStringLiteral("grpEnteteDoc"))))
            catstock->Parent()->MoveTo(catstock, doc);
    // This total is kept, which is why it is not in the list above; only its caption changes.
    LayoutItem(QStringLiteral("itmMontantht"))->SetCaption(QStringLiteral("Valeur stock init"));
}

// ---------------------------------------------------------------------------------------------
// Cession

TFrKvDocCession::TFrKvDocCession(QWidget *AOwner) : TFrBaseDocArt(AOwner) {
    // Unlike in the opening stock, itmMagasin stays, since it becomes the sending store. The
    // client items go because the third party follows from the receiving store and is not typed.
    RetirerElementsStock(this,
                         {"itmCodeclient", "itmAdresse", "itmCatRemise", "itmChoixRepresentant",
                          "itmbtFicheCompteTiers", "TabGrpRef", "itmRemise", "itmRemiseP", "itmTotalHTR",
                          "itmMontantht", "itmTotalTva", "itmTotalTaxe", "itmTotalTimbre", "itmNetAPayer",
                          "itmMONTANTPAYE", "itmMONAIEVERSEE", "itmMONAIERENDUE", "grpMonaie"});
    auto *doc = dynamic_cast<TLayoutGroup *>(LayoutBase()->FindElement(QStringLiteral("grpEnteteDoc")));
    if (TLayoutItem *catstock = LayoutItem(QStringLiteral("itmCatstock")); catstock && doc)
        catstock->Parent()->MoveTo(catstock, doc);
    TLayoutItem *mag = LayoutItem(QStringLiteral("itmMagasin"));
    mag->SetCaption(QStringLiteral("Magasin Expédieteur"));
    if (auto *combo = Liste(QStringLiteral("Magasin"))) {
        combo->setToolTip(QStringLiteral("Choisir un magasin expéditeur"));
        combo->SetTextHint(QStringLiteral("Magasin expéditeur"));
    }
    // The third-party group stays in the layout and is reused to hold the receiving store.
    auto *tiers = dynamic_cast<TLayoutGroup *>(LayoutBase()->FindElement(QStringLiteral("grpEnteteTiers")));
    tiers->SetCaption(QStringLiteral("Magasin Déstinataire"));
    Fmagasindest = new TKvComboBox(this);
    Fmagasindest->setObjectName(QStringLiteral("magasindest"));
    Fmagasindest->setToolTip(QStringLiteral("Choisir un magasin déstinataire"));
    Fmagasindest->SetTextHint(QStringLiteral("Magasin destinataire"));
    Fmagasindest->OnEditValueChanged = [this](QObject *s) {
        TraiterAction([&] { magasindestPropertiesEditValueChanged(s); });
    };
    tiers->AddItem(QStringLiteral("itmmagasindest"), Fmagasindest, QStringLiteral("Magasin destinataire"), 0);
}

// Works in two passes: the stock module fills the combo with the stores, then the list is rebuilt
// from those that pass the filter. Afterwards the store held in the parameters is selected again
// if it is still offered.
void TFrKvDocCession::RemplirMagasinsDestinataires() {
    // Filling and selecting change the combo's value. With the counter raised,
    // magasindestPropertiesEditValueChanged returns at once instead of treating this as a new
    // choice.
    const TDataChgGuard garde(CompteurDataChg());
    TDocInfoParams *p = InfoParams();
    Fmagasindest->BeginUpdate();
    try {
        infostock.remplissage_Magasin(Fmagasindest, -1, TGUID(), false);
        // Names and ids are copied out before ClearItems, because the combo is their only source
        // here.
        QList<std::pair<QString, TGUID>> gardes;
        for (int i = 0; i < Fmagasindest->ItemCount(); ++i) {
            const TGUID id = GetComboItemGuid(Fmagasindest, i);
            if (id != p->mag() && GetAccessCompe(TCT_MAG, id).Attrib != 0)
                gardes.append({Fmagasindest->ItemText(i), id});
        }
        Fmagasindest->ClearItems();
        for (const auto &[nom, id] : gardes)
            Fmagasindest->AddItem(nom, TGUIDItem(id));
        // Stays at -1 when the parameters' store was filtered out, which the new-document test
        // below relies on.
        Fmagasindest->SetItemIndex(-1);
        for (int i = 0; i < Fmagasindest->ItemCount(); ++i)
            if (GetComboItemGuid(Fmagasindest, i) == p->MagDest()) {
                Fmagasindest->SetItemIndex(i);
                break;
            }
    } catch (...) {
        // The update must be closed on this path as well, to match BeginUpdate before the
        // exception goes on.
        Fmagasindest->EndUpdate();
        throw;
    }
    Fmagasindest->EndUpdate();
    // Only a new document is given a default, the first store offered. A stored one whose store is
    // no longer offered shows no selection, and its parameters are left alone.
    if (p->IsNewDoc() && Fmagasindest->ItemIndex() < 0) {
        if (Fmagasindest->ItemCount() == 0) {
            // The parameters are emptied before the throw so that they don't keep a store the list
            // refused.
            p->SetMagDest(TGUID());
            throw Exception(
                QStringLiteral("Aucun magasin destinataire ne peut être attribué au nouveau "
                               "document.\rRevoir les droits d'accès ou les réglages du logiciel."));
        }
        Fmagasindest->SetItemIndex(0);
        p->SetMagDest(GetComboItemGuid(Fmagasindest, 0));
    }
    // The sending store can be changed for kind 6 only. Kind 7, or a missing kind read as 0, locks
    // it.
    LayoutItem(QStringLiteral("itmMagasin"))->SetEnabled(p->TypeX().value_or(0) == 6);
}

// The answer tells the caller whether the client's details must be read again.
bool TFrKvDocCession::TrouverTiersMagasin() {
    TDocInfoParams *p = InfoParams();
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlTiersMagasin), true);
    q->ParamByName(QStringLiteral("mag"))->SetAsGuid(p->MagDest());
    q->ParamByName(QStringLiteral("typemag"))->SetAsInteger(TypeTiersMagasin);
    q->Execute();
    // With no record, the empty id replaces the previous store's third party instead of leaving it
    // attached to the new store.
    const TGUID tiers = q->Eof() ? TGUID() : q->AsUuid(0);
    if (tiers == p->CodeCli())
        return false;
    p->SetCodeCli(tiers);
    return true;
}

void TFrKvDocCession::AppliquerMagasinDestinataire() {
    const TDataChgGuard garde(CompteurDataChg());
    TDocInfoParams *p = InfoParams();
    // Must come before the header write: it puts into the parameters the codecli_id that is
    // written next to magdest_id.
    const bool change = TrouverTiersMagasin();
    if (!flgNotEditMag)
        EcrireEntete([&](TKvPgDataSet *f) {
            ModFact()->SetGuidField(f, QStringLiteral("magdest_id"), p->MagDest());
            ModFact()->SetGuidField(f, QStringLiteral("codecli_id"), p->CodeCli());
        });
    // Set even when header writes are held back, so the line module knows the store in both cases.
    modListfact()->FmagDest = p->MagDest();
    if (change)
        ModFact()->GetInfoClient(p->CodeCli(), TGUID());
}

void TFrKvDocCession::magasindestPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    const TGUID id = GetComboGuid(Fmagasindest);
    // Choosing the current store again does nothing, which spares a needless update of the
    // document.
    if (id == InfoParams()->MagDest())
        return;
    // The parameters take the store before ActualiseDoc is called for the change.
    InfoParams()->SetMagDest(id);
    ActualiseDoc(MCV_MAGASIN, GuidToText(id));
}

void TFrKvDocCession::SetMag(const TGUID &ACodeMag) {
    TFrBaseDocArt::SetMag(ACodeMag);
    // The list leaves out the sending store, so it depends on it. With sender A and receiver B,
    // making B the sender drops B from the list, and a new document then takes the first store
    // left.
    RemplirMagasinsDestinataires();
    // Writing needs an open header, and a stored document keeps the receiver it was saved with.
    if (InfoParams()->IsNewDoc() && ModFact()->Facture()->Active())
        AppliquerMagasinDestinataire();
}

void TFrKvDocCession::SetMagDest(const TGUID &ACodeMag) {
    TFrBaseDocArt::SetMagDest(ACodeMag);
    AppliquerMagasinDestinataire();
}

void TFrKvDocCession::InitialiserLignes() {
    TFrBaseDocArt::InitialiserLignes();
    // This first write carries the store the parameters came with. Filling the list may replace it
    // with a default, so AppliquerMagasinDestinataire writes the final store and its third party
    // afterwards.
    EcrireEntete([&](TKvPgDataSet *f) {
        ModFact()->SetGuidField(f, QStringLiteral("magdest_id"), InfoParams()->MagDest());
    });
    RemplirMagasinsDestinataires();
    AppliquerMagasinDestinataire();
}

void TFrKvDocCession::OuvrirLignes() {
    TFrBaseDocArt::OuvrirLignes();
    // A stored cession is shown as it is: choosing its store in the list writes nothing.
    const TDrapeauCession pasDEcriture(flgNotEditMag);
    // The stored store wins over the one in the parameters; an empty one leaves the parameters as
    // they are. This sets the parameter directly and not through the frame's SetMagDest, which
    // would look up the third party again.
    const TGUID stocke = ModFact()->GetGuidField(ModFact()->Facture(), QStringLiteral("magdest_id"));
    if (!stocke.IsEmpty() && stocke != InfoParams()->MagDest())
        InfoParams()->SetMagDest(stocke);
    // Must follow the step above, since the selection is made from the parameters.
    RemplirMagasinsDestinataires();
}

// ---------------------------------------------------------------------------------------------
// Windows

TFoKvDocStockInitial::TFoKvDocStockInitial(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Editeur document StockInitial"));
}
TFrBaseFicheClass TFoKvDocStockInitial::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvDocStockInitial>();
}

TFoKvDocCession::TFoKvDocCession(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Editeur documents cession"));
}
TFrBaseFicheClass TFoKvDocCession::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvDocCession>();
}

namespace {
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvDocStockInitial>(), DocInfoParamsClassOf<TDocInfoParams>(),
                            {8});
    // Kinds 6 and 7 share one window and one frame. What separates them in this frame is whether
    // the sending store can be changed.
    InscrireEditeurDocument(FormeClasseOf<TFoKvDocCession>(), DocInfoParamsClassOf<TDocInfoParams>(), {6, 7});
});
} // namespace
