// The footer of the article document editor: the totals recomputed after each change, the totals
// of an opened document shown as stored, the amounts the user may type, the footer items that
// apply to the document, and the lines brought into line with a change of the header.

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/FormRecalPrix.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "documents/MontantsPied.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/engine/DistribCharge.h"
#include "kit/Kv7EditMontant.h"
#include "platform/ErrorSink.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/editors/NumberEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QTimer>

#include <optional>

namespace {

// Raises the frame's programmatic-change counter for its lifetime, so that the footer's change
// handlers ignore what the code writes.
class TPiedEcrit {
public:
    // Guards nest: ActualiseMontants holds one while CalculerTotaux takes its own. That works
    // because the flag is counted, so the end of the inner guard does not reopen the handlers
    // while the outer one is still writing.
    explicit TPiedEcrit(TFrBaseFiche &AFrame) : FFrame(AFrame) { FFrame.SetflgDataChg(true); }
    ~TPiedEcrit() { FFrame.SetflgDataChg(false); }
    // A copy would lower the counter a second time when it is destroyed, so copying is ruled out.
    TPiedEcrit(const TPiedEcrit &) = delete;
    TPiedEcrit &operator=(const TPiedEcrit &) = delete;

private:
    TFrBaseFiche &FFrame;
};

// Keeps the layout from redrawing until the end of the scope.
class TMiseAJourLayout {
public:
    // EndUpdate comes from the destructor, so an early return or an exception cannot leave the
    // layout frozen.
    explicit TMiseAJourLayout(TLayoutControl *ALayout) : FLayout(ALayout) { FLayout->BeginUpdate(); }
    ~TMiseAJourLayout() { FLayout->EndUpdate(); }
    TMiseAJourLayout(const TMiseAJourLayout &) = delete;
    TMiseAJourLayout &operator=(const TMiseAJourLayout &) = delete;

private:
    TLayoutControl *FLayout;
};

// A user action: what it raises is shown there and goes no further.
template <class F> void Action(F &&AProc) {
    // Only exceptions derived from std::exception stop here; anything else still travels up to the
    // caller of the handler.
    try {
        AProc();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

// The footer editors this editor adds: name, caption, kind (0 amount, 1 calculator, 2 currency).
struct TEditeurPied {
    // Nom becomes the Qt object name that findChild looks up when totals are shown, and Item is
    // the layout name used by deplacer and AdapterPied. Both must match the strings used elsewhere
    // in these methods, since a name that is not found is mostly skipped without a message.
    const char *Nom, *Item, *Titre;
    int Genre;
};
// cTotalCharge has to stay kind 2, because CalculerTotaux looks it up as a TCurrencyEdit and reads
// its value back for the percentage. TotalTaxe has kind 0 but is singled out by name, to be bound
// to the header's TAXE field.
constexpr TEditeurPied EditeursPied[] = {
    {"TotalTaxe", "itmTotalTaxe", "Taxe", 0},
    {"Totaldevise", "itmTotaldevise", "Total devise", 0},
    {"TotalPoids", "itmTotalPoids", "Poids", 1},
    {"TotalVolume", "itmTotalVolume", "Volume", 1},
    {"TotalMageBenf", "itmTotalMageBenf", "Marge", 1},
    {"Margepourc", "itmMargepourc", "Marge %", 1},
    {"Districharge", "itmDistricharge", "Charges réparties", 0},
    {"TotalChargeAutre", "itmTotalChargeAutre", "Autres charges HT", 0},
    {"TotalChargeD3", "itmTotalChargeD3", "Quittance HT", 0},
    {"TotalChargeTransit", "itmTotalChargeTransit", "Transit HT", 0},
    {"TvaAutre", "itmTvaAutre", "TVA autres", 0},
    {"TvaD3", "itmTvaD3", "TVA quittance", 0},
    {"TvaTransit", "itmTvaTransit", "TVA transit", 0},
    {"cTotalCharge", "itmcTotalCharge", "Total charges", 2},
    {"cTotalTva", "itmcTotalTva", "TVA charges", 2},
    {"cPourcentage", "itmcPourcentage", "% charges", 2},
    {"MontantAvecCharge", "itmMontantAvecCharge", "Montant avec charges", 0},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The footer's editors

void TFrBaseDocArt::ConstruirePied() {
    // New editors are first parked in the reserve group, so that each has a layout item by the
    // time deplacer moves it into its final group. An item added to the table but to none of the
    // deplacer lists would stay in the reserve.
    TLayoutGroup *reserve = grpReserve();
    for (const TEditeurPied &e : EditeursPied) {
        QWidget *w = nullptr;
        if (e.Genre == 1) {
            auto *c = new TKvCalcEdit(this);
            c->SetReadOnly(true);
            // Computed figures are shown rounded, never with every digit of the division.
            c->SetDisplayFormat(QLatin1String(e.Nom) == QLatin1String("TotalMageBenf")
                                    ? QStringLiteral("#,0.00")
                                    : QStringLiteral("#,0.##"));
            w = c;
        } else if (e.Genre == 2) {
            auto *c = new TCurrencyEdit(this);
            c->setReadOnly(true);
            w = c;
        } else if (QLatin1String(e.Nom) == QLatin1String("TotalTaxe")) {
            auto *m = new Tkv7DBEditMontant(this);
            // Being bound, this editor goes through the first branch of Montrer: it keeps the
            // stored tax and only receives the computed one for comparison.
            m->SetDataBinding(dsFacture(), QStringLiteral("TAXE"));
            m->SetReadOnly(true);
            w = m;
        } else {
            auto *m = new Tkv7EditMontant(this);
            m->Properties().SetReadOnly(true);
            w = m;
        }
        w->setObjectName(QLatin1String(e.Nom));
        reserve->AddItem(QLatin1String(e.Item), w, QString::fromUtf8(e.Titre));
    }
    // This item exists only once the loop above has run.
    LayoutItem(QStringLiteral("itmcPourcentage"))->SetHint(QStringLiteral("pourcentage total charges"));
    // The change is computed, never typed.
    if (auto *rendue = findChild<Tkv7DBEditMontant *>(QStringLiteral("MONAIERENDUE")))
        rendue->Properties().SetReadOnly(true);

    // The amounts in the order a reader sums them, the cash, the margin, the load and the charges
    // each in a group of their own.
    auto deplacer = [this](TLayoutGroup *AGroupe, std::initializer_list<const char *> AItems) {
        // A name without a layout item is skipped, so the lists may mention items that a given
        // editor does not have. The item is moved through its current parent, whichever group that
        // is.
        for (const char *nom : AItems)
            if (TLayoutItem *it = LayoutItem(QLatin1String(nom)))
                it->Parent()->MoveTo(it, AGroupe);
    };
    TLayoutGroup *pied = grpFooter();
    auto groupe = [&](const char *ANom, const char *ATitre) {
        // Each group made here hangs directly under the footer and is vertical; sub-groups are
        // added by hand on the group returned. The charges group is turned horizontal afterwards,
        // so that its three columns stand side by side.
        TLayoutGroup *g = pied->AddGroup(QLatin1String(ANom), QString::fromUtf8(ATitre));
        g->SetDirection(ldVertical);
        return g;
    };
    TLayoutGroup *ht = groupe("grpTotalHT", "Hors taxes");
    deplacer(ht, {"itmMontantht", "itmRemise", "itmRemiseP", "itmTotalHTR"});
    TLayoutGroup *taxes = groupe("grpTaxes", "Taxes");
    deplacer(taxes, {"itmTotalTva", "itmTotalTaxe", "itmTotalTimbre"});
    TLayoutGroup *net = groupe("grpNet", "Net");
    deplacer(net, {"itmNetAPayer", "itmMONTANTPAYE", "itmTotaldevise"});
    // The cash handed over and the change belong with the net to pay; the margin and the load
    // share a column, so that the footer fits a small screen.
    TLayoutGroup *monaie = net->AddGroup(QStringLiteral("GrpMonaie"), QStringLiteral("Espèces"));
    deplacer(monaie, {"itmMONAIEVERSEE", "itmMONAIERENDUE"});
    TLayoutGroup *colonne = pied->AddGroup(QStringLiteral("grpMargeChargement"), QString());
    // This group only stacks the margin above the load, so it shows neither a title nor a border.
    colonne->SetShowBorder(false);
    TLayoutGroup *marge = colonne->AddGroup(QStringLiteral("grpMarge"), QStringLiteral("Marge"));
    deplacer(marge, {"itmTotalMageBenf", "itmMargepourc"});
    TLayoutGroup *charge = colonne->AddGroup(QStringLiteral("grpChargement"), QStringLiteral("Chargement"));
    deplacer(charge, {"itmTotalPoids", "itmTotalVolume"});
    TLayoutGroup *charges = groupe("grpCharges", "Charges");
    charges->SetDirection(ldHorizontal);
    TLayoutGroup *chargesHt = charges->AddGroup(QStringLiteral("grpChargesHT"), QString());
    chargesHt->SetShowBorder(false);
    deplacer(chargesHt,
             {"itmDistricharge", "itmTotalChargeAutre", "itmTotalChargeD3", "itmTotalChargeTransit"});
    TLayoutGroup *chargesTva = charges->AddGroup(QStringLiteral("grpChargesTVA"), QString());
    chargesTva->SetShowBorder(false);
    deplacer(chargesTva, {"itmTvaAutre", "itmTvaD3", "itmTvaTransit"});
    TLayoutGroup *chargesTotal = charges->AddGroup(QStringLiteral("grpChargesTotal"), QString());
    chargesTotal->SetShowBorder(false);
    deplacer(chargesTotal, {"itmcTotalCharge", "itmcTotalTva", "itmcPourcentage", "itmMontantAvecCharge"});

    // An amount reads whole: the editors keep the width of a large amount with its currency.
    for (TLayoutGroup *g : {ht, taxes, net, monaie, marge, charge, chargesHt, chargesTva, chargesTotal})
        for (int i = 0; i < g->Count(); ++i)
            if (auto *it = dynamic_cast<TLayoutItem *>(g->Child(i)); it && it->Control())
                it->Control()->setMinimumWidth(110);

    // The handlers of the amounts the user may type.
    if (auto *remiseP = findChild<TKvSpinEdit *>(QStringLiteral("RemiseP")))
        remiseP->OnEditValueChanged = [this](QObject *) {
            // The same pattern serves each amount below: the editor is looked up by name and type,
            // nothing is connected if it is absent, and the handler runs inside Action. The
            // handlers themselves test flgDataChg, because these notifications may also come from
            // values written by the code.
            Action([this] { RemisePPropertiesEditValueChanged(); });
        };
    if (auto *remise = findChild<Tkv7DBEditMontant *>(QStringLiteral("Remise")))
        remise->OnEditValueChanged = [this](QObject *) {
            Action([this] { RemisePropertiesEditValueChanged(); });
        };
    if (auto *htr = findChild<Tkv7EditMontant *>(QStringLiteral("TotalHTR")))
        htr->OnEditValueChanged = [this](TNumberEdit *) {
            Action([this] { TotalHTRPropertiesEditValueChanged(); });
        };
    if (auto *ht = findChild<Tkv7DBEditMontant *>(QStringLiteral("Montantht")))
        ht->OnEditValueChanged = [this](QObject *) {
            Action([this] { MontanthtPropertiesEditValueChanged(); });
        };
    if (auto *nap = findChild<Tkv7DBEditMontant *>(QStringLiteral("NetAPayer")))
        nap->OnEditValueChanged = [this](QObject *) {
            Action([this] { NetAPayerPropertiesEditValueChanged(); });
        };
    if (auto *paye = findChild<Tkv7DBEditMontant *>(QStringLiteral("MONTANTPAYE"))) {
        paye->OnEditValueChanged = [this](QObject *) {
            Action([this] { MONTANTPAYEPropertiesEditValueChanged(); });
        };
        // The button inside the paid amount editor undoes a typed amount and returns to the
        // computed one.
        paye->Properties().OnBoutonClick = [this](TKv7CustomEditMontant *) {
            Action([this] { MONTANTPAYEPropertiesBoutonClick(); });
        };
    }
    if (auto *verse = findChild<Tkv7DBEditMontant *>(QStringLiteral("MONAIEVERSEE")))
        verse->OnEditValueChanged = [this](QObject *) {
            Action([this] { MONAIEVERSEEPropertiesEditValueChanged(); });
        };

    // "R prix": the inverse recalculation from a total to reach.
    TBarItem *bouton = BarItem(QStringLiteral("vtInvCalculer"));
    // A button already in the bar is reused instead of being added twice; in both cases the click
    // handler is set below.
    if (!bouton) {
        auto *b = new TBarButton(BarMan(), QStringLiteral("vtInvCalculer"));
        b->SetCaption(QStringLiteral("R prix"));
        b->SetHint(QStringLiteral("Recalcul inverse des prix"));
        mainBar()->AddItem(b, true);
        bouton = b;
    }
    bouton->OnClick = [this](QObject *) { Action([this] { vtInvCalculerClick(); }); };
}

namespace {

// Shows a computed amount: a field-bound amount editor keeps the stored value and checks it
// against the computed one; the other editors take the value itself.
void Montrer(QWidget *AEditeur, double AValeur) {
    // The order of the tests matters: a bound amount editor must be caught first, or its stored
    // value would be replaced instead of checked. An unbound one falls through to the next casts.
    // A null editor matches none of them, so callers may pass the result of findChild untested.
    if (auto *db = dynamic_cast<Tkv7DBEditMontant *>(AEditeur); db && db->IsBound())
        db->Properties().SetValueCalculated(AValeur);
    else if (auto *m = dynamic_cast<TKv7CustomEditMontant *>(AEditeur))
        m->SetValue(AValeur);
    else if (auto *c = dynamic_cast<TCustomEdit *>(AEditeur))
        c->SetEditValue(AValeur);
    else if (auto *n = dynamic_cast<TNumberEdit *>(AEditeur))
        n->SetValue(AValeur);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Totals

void TFrBaseDocArt::ActualiseMontants() {
    // This is the full recalculation: the lines first, then the charge totals, then the document
    // totals, and last the base class's own step. Without a lines module nothing happens at all,
    // the base step included.
    TKvModuleListFacture *lignes = modListfact();
    if (!lignes)
        return;
    {
        const TPiedEcrit garde(*this);
        lignes->calculVertical();
        // The flag stays raised for the rest of the current pass of the event loop; the zero-delay
        // timer lowers it at the next one. Since the frame is the timer's context object, the
        // lambda is not run if the frame is destroyed in between.
        FStocksLusCePassage = true;
        QTimer::singleShot(0, this, [this] { FStocksLusCePassage = false; });
        if (lignes->Charges()) {
            // These two sums must be shown before CalculerTotaux runs, because it reads the
            // cTotalCharge editor back to work out the percentage. With other charges of 100, a
            // customs amount of 50 and transit of 30, the editor holds 180.
            const TCalCulDistribCharge *c = lignes->Charges();
            Montrer(findChild<QWidget *>(QStringLiteral("cTotalCharge")),
                    c->FAutreHt + c->FQuittanceTaxe + c->FTransitHt);
            Montrer(findChild<QWidget *>(QStringLiteral("cTotalTva")),
                    c->FTvaAutre + c->FQuittanceTva + c->FTransitTva);
            SetModifiedByUser(true);
        }
        // Kinds of document that carry no amounts stop after the line calculation, and their
        // footer totals are left as they were.
        if (CatInfo() && CatInfo()->SupportMontant()) {
            CalculerTotaux();
            SetModifiedByUser(true);
        }
    }
    // The block above has closed its guard, so the base class runs with this method's hold on the
    // change handlers released.
    TFrBaseDoc::ActualiseMontants();
}

// Shows the totals after a change. Line sums come from the local info structure, while the
// discount, VAT, stamp, net and cash are read from the header row. The lines module must exist;
// ActualiseMontants checks that before calling.
void TFrBaseDocArt::CalculerTotaux() {
    const TPiedEcrit garde(*this);
    TKvModuleListFacture *lignes = modListfact();
    TKvModuleFacture *entete = ModFact();
    TCalCulTotaux info;
    // This has to come before the calls to champ: the lambda reads the header at the moment it is
    // called, and the figures shown must be those left by this calculation.
    lignes->CalCulMontantTotaux(info);
    TKvPgDataSet *f = entete->Facture();
    auto champ = [f](const char *ANom) { return f->FieldByName(QLatin1String(ANom))->AsFloat(); };
    auto montrer = [this](const char *ANom, double AValeur) {
        Montrer(findChild<QWidget *>(QLatin1String(ANom)), AValeur);
    };
    montrer("Montantht", info.cmontantht);
    // The discount is the header's own: what is stored is what counts.
    montrer("Remise", champ("remise"));
    montrer("TotalTaxe", lignes->calculTotalTaxe(info.ctotaltaxe));
    montrer("TotalTva", champ("tva"));
    montrer("TotalTimbre", champ("timbre"));
    montrer("NetAPayer", champ("ttc"));
    montrer("MONAIEVERSEE", champ("monaieversee"));
    montrer("MONAIERENDUE", champ("monaierendue"));
    montrer("Totaldevise", champ("totaldevise"));
    montrer("MONTANTPAYE", entete->calculMontantPaye());
    // Without charge support these editors are not written; AdapterPied hides their whole group in
    // that case.
    if (lignes->SupportCharges()) {
        montrer("Districharge", info.ctotalCharge);
        montrer("TotalChargeAutre", champ("autrechargeht"));
        montrer("TotalChargeD3", champ("d3ht"));
        montrer("TotalChargeTransit", champ("transittht"));
        montrer("TvaAutre", champ("autrechargetva"));
        montrer("TvaD3", champ("d3tva"));
        montrer("TvaTransit", champ("transittva"));
    }
    montrer("TotalPoids", info.ctotalpoids);
    montrer("TotalVolume", info.ctotalvolume);
    // The amount before tax and the discount are taken from the header here, whereas
    // AfficherTotaux passes the amount just summed from the lines. All four derived figures come
    // from this one call, so they rest on the same base.
    const TValeursPied v = ValeursPied(info, champ("montantht"), champ("remise"));
    montrer("RemiseP", v.RemiseP);
    montrer("TotalMageBenf", v.TotalMageBenf);
    montrer("Margepourc", v.Margepourc);
    montrer("TotalHTR", v.TotalHTR);
    montrer(
        "cPourcentage",
        PourcentageCharges(findChild<TCurrencyEdit *>(QStringLiteral("cTotalCharge"))->Value(), v.TotalHTR));
    // The balances come last, once each amount of the footer has been refreshed.
    AfficherSoldes();
}

// Works the totals out afresh from the lines of an opened document without calling EcrireEntete.
// Through Montrer, bound editors keep the saved figure and compare it with the computed one, so a
// difference shows up instead of being overwritten.
void TFrBaseDocArt::AfficherTotaux() {
    TKvModuleListFacture *lignes = modListfact();
    TKvModuleFacture *entete = ModFact();
    TKvPgDataSet *f = entete->Facture();
    auto champ = [f](const char *ANom) { return f->FieldByName(QLatin1String(ANom))->AsFloat(); };
    auto montrer = [this](const char *ANom, double AValeur) {
        Montrer(findChild<QWidget *>(QLatin1String(ANom)), AValeur);
    };
    const bool charges = lignes->SupportCharges();
    // Null means that the document has no charges to show; each later use of the charges tests
    // this pointer first.
    const TCalCulDistribCharge *c = charges ? lignes->Charges() : nullptr;
    // The sums go into the member Finfo, not into a local structure as in CalculerTotaux, so they
    // remain available after this method returns.
    lignes->CalculInfoTotaux(&Finfo);
    TInfoChampsCalculeOuSaisie &saisies = entete->FSaisieChamps;
    saisies.FSaisieTimbre = false;
    const double remise = champ("remise");
    // The amount before tax less the discount: 1000 with a discount of 100 gives 900. The net to
    // pay, the amount with charges and the charge percentage all start from it.
    const double netHT = Finfo.cmontantht - remise;
    {
        const TPiedEcrit garde(*this);
        montrer("Montantht", Finfo.cmontantht);
        montrer("Remise", remise);
        // The adjusted VAT is put back into Finfo, so that the figure shown and the one added to
        // the net below are the same.
        Finfo.ctotaltva = lignes->calculTotalTva(Finfo.ctotaltva, Finfo.cmontantht);
        montrer("TotalTva", Finfo.ctotaltva);
        const double taxes = lignes->calculTotalTaxe(Finfo.ctotaltaxe);
        montrer("TotalTaxe", taxes);
        // The stamp is computed on this sum, before the stamp itself and any import charges are
        // added. With 900 net of discount, 180 of VAT and 20 of other taxes, calculTimbre receives
        // 1100. If it returned 11, the net would be 1111, or 1171 for an import file with 40 of
        // other charges and 20 of transit. Moving the charges above this call would change the
        // stamp.
        double net = netHT + Finfo.ctotaltva + taxes;
        const double timbre = entete->calculTimbre(net);
        montrer("TotalTimbre", timbre);
        montrer("Totaldevise", Finfo.ctotalDevise);
        if (c) {
            montrer("Districharge", Finfo.ctotalCharge);
            montrer("TotalChargeAutre", c->FAutreHt);
            montrer("TotalChargeD3", c->FQuittanceTaxe);
            montrer("TotalChargeTransit", c->FTransitHt);
            montrer("TvaAutre", c->FTvaAutre);
            montrer("TvaD3", c->FQuittanceTva);
            montrer("TvaTransit", c->FTransitTva);
            // Only an import file counts its other and transit charges in its net to pay, as the
            // totals do when they write it: the net shown must be the one saved.
            if (CatInfo() && CatInfo()->Typex() == 5)
                net += c->FAutreHt + c->FTransitHt;
        }
        lignes->ActualiseTTCVert();
        net += timbre;
        montrer("NetAPayer", net);
        // This first paid amount is only a figure to compare with and is not displayed.
        // ReconnaitreSaisies needs it, with the net, the stored cash and the discount, to tell
        // which amounts had been typed.
        const double paye = entete->calculMontantPaye(true);
        ReconnaitreSaisies(saisies, net, paye, champ("monaieversee"), remise);
        // Shown once a typed paid amount is recognised: computed before, it would be the net to
        // pay, and the check would turn red on a saved amount that is right.
        montrer("MONTANTPAYE", entete->calculMontantPaye());
    }
    // The guard of the block above has ended, so a second one covers the remaining writes.
    const TPiedEcrit garde(*this);
    // Cash figures are refreshed only for a cash payment mode; otherwise their editors are left
    // untouched, and AdapterPied hides the group that holds them.
    if (entete->FGestionModeRegl && entete->FGestionModeRegl->Especes) {
        montrer("MONAIEVERSEE", champ("monaieversee"));
        montrer("MONAIERENDUE", entete->calculMonaieRendue());
    }
    montrer("TotalPoids", Finfo.ctotalpoids);
    montrer("TotalVolume", Finfo.ctotalvolume);
    const TValeursPied v = ValeursPied(Finfo, Finfo.cmontantht, remise);
    montrer("RemiseP", v.RemiseP);
    montrer("TotalMageBenf", v.TotalMageBenf);
    montrer("Margepourc", v.Margepourc);
    montrer("TotalHTR", v.TotalHTR);
    // Stays at zero for a document without charges, so the percentage at the end is always worked
    // out from a defined value.
    double totalCharge = 0;
    if (c) {
        totalCharge = c->FAutreHt + c->FQuittanceTaxe + c->FTransitHt;
        montrer("cTotalCharge", totalCharge);
        montrer("cTotalTva", c->FTvaAutre + c->FQuittanceTva + c->FTransitTva);
        // With 900 after discount and 180 of charges, this shows 1080. Taxes and stamp are not
        // part of it.
        montrer("MontantAvecCharge", netHT + totalCharge);
    }
    montrer("cPourcentage", PourcentageCharges(totalCharge, netHT));
}

// ---------------------------------------------------------------------------------------------
// Which footer items apply

void TFrBaseDocArt::ApresChargement() {
    // The base class goes first, because AdapterPied chooses the visible items from the category
    // and payment mode of the loaded document.
    TFrBaseDoc::ApresChargement();
    AdapterPied();
}

// Decides from the category, the payment mode and the lines module which footer items are visible.
// Each condition tests its pointer first, so a missing category or mode hides the items that
// depend on it. Visibility is set both ways, which lets the method run again for another document.
void TFrBaseDocArt::AdapterPied() {
    const TMiseAJourLayout miseAJour(LayoutBase());
    const TCategorieFacture *cat = CatInfo();
    // A kind without a payment mode (a production, a transfer) pays nothing: no cash, no paid
    // amount, whatever mode the header row still holds.
    const TGestionModeReglement *mode =
        cat && cat->SupportModeReglement() ? ModFact()->FGestionModeRegl.get() : nullptr;
    const bool especes = mode && mode->Especes;
    // A name is tried as an item first and as a group second, which is how grpMarge or GrpMonaie
    // can be passed like any item. An unknown name has no effect.
    auto montrer = [this](const char *AItem, bool AVisible) {
        if (TLayoutElement *e = LayoutItem(QLatin1String(AItem)))
            e->SetVisible(AVisible);
        else if (TLayoutGroup *g = LayoutBase()->FindGroup(QLatin1String(AItem)))
            g->SetVisible(AVisible);
    };
    const bool remiseDoc = cat && cat->SupportRemiseDoc();
    montrer("itmRemise", remiseDoc);
    montrer("itmRemiseP", remiseDoc);
    montrer("itmTotalHTR", remiseDoc);
    montrer("itmTotalTva", cat && cat->SupportTVA());
    montrer("itmTotalTaxe", cat && cat->SupportTAXE());
    // Two conditions are needed for the stamp: a category that supports it and a cash payment
    // mode.
    montrer("itmTotalTimbre", cat && cat->SupportTimbre(true) && especes);
    montrer("itmMONTANTPAYE", mode && mode->SupportMontantPaye());
    montrer("GrpMonaie", especes);
    montrer("grpMarge", cat && cat->CanShowMarges());
    // The load and the foreign-currency total: the weights and volumes always mean something, the
    // currency only for an import file.
    montrer("itmTotaldevise", cat && cat->Typex() == 5);
    const bool avecCharges = modListfact() && modListfact()->SupportCharges();
    montrer("grpCharges", avecCharges);
    // The group of charges may be visible for other categories too, but its two customs items
    // appear only for an import file.
    montrer("itmTotalChargeD3", cat && cat->Typex() == 5);
    montrer("itmTvaD3", cat && cat->Typex() == 5);
    // This must stay last, since it judges the groups by the visibility just set. When VAT, tax
    // and stamp are all hidden, for example, the taxes group has nothing left to show.
    MasquerGroupesVides(grpFooter());
}

// ---------------------------------------------------------------------------------------------
// Header changes

void TFrBaseDocArt::ActualiseDoc(TChangeVertical Amodif, const QVariant &) {
    // Each kind of header change refreshes only the line data that depends on it, then all of
    // them, unknown kinds included, end with a request to recalculate the totals. The new value
    // passed as second argument is not used: the modules are read instead.
    TKvModuleListFacture *lignes = modListfact();
    TKvModuleFacture *entete = ModFact();
    switch (Amodif) {
    case MCV_SUIVCOMMANDE:
        lignes->calculComLivraisonVert();
        break;
    case MCV_TARIF:
        CalTarifVert();
        break;
    case MCV_CATREMISE:
    case MCV_CODECLI:
        // The first argument tells a change of third party from a mere change of discount
        // category. The callback lets the header module have the line discounts refreshed, and
        // ignores the flag it receives.
        entete->appliquerRemise(Amodif == MCV_CODECLI, [lignes](bool) { lignes->ActualiseRemise(); });
        if (view() && !(InfoParams() && InfoParams()->Caissier()))
            view()->AppliquerRemiseColonnes(); // a discount category chosen or dropped opens or closes its
                                               // column
        break;
    case MCV_MODEREGLEMENT: {
        const TGestionModeReglement *mode = entete->FGestionModeRegl.get();
        const bool compte = mode && mode->SupportMontantPaye();
        if (TLayoutItem *it = LayoutItem(QStringLiteral("itmMONTANTPAYE")))
            it->SetVisible(compte);
        TInfoChampsCalculeOuSaisie &s = entete->FSaisieChamps;
        // A typed paid amount outlives a change of mode. If 500 was typed and the mode changes to
        // one without a paid amount, only the flag is lowered; FmontantpayeSaisie keeps 500, and
        // going back to a suitable mode writes it into the header again. The editor's button is
        // what clears it.
        if (compte && s.FmontantpayeSaisie > 0) {
            s.FSaisiePaye = true;
            EcrireEntete([&](TKvPgDataSet *f) {
                f->FieldByName(QStringLiteral("montantpaye"))->SetAsFloat(s.FmontantpayeSaisie);
            });
        } else {
            s.FSaisiePaye = false;
        }
        // Whatever the new mode, cash typed under the previous one no longer counts as typed.
        s.FSaisieMonaiVerse = false;
        break;
    }
    // The date, the shop and the stock category all bear on the stock figures of the lines, so
    // they share one recalculation.
    case MCV_DATEFACT:
    case MCV_MAGASIN:
    case MCV_CATSTOCK:
        lignes->calculStocksVert();
        break;
    case MCV_TOUT:
        lignes->calculStocksVert();
        lignes->calculComLivraisonVert();
        break;
    default:
        break;
    }
    ActualiseMontantsLater();
    // Focus returns to the lines only when the view can take it, that is when it is both visible
    // and enabled.
    if (view() && view()->isVisible() && view()->isEnabled())
        view()->setFocus();
}

// Gives each line the price of the newly chosen price list. It does nothing when the category has
// no price lists or does not let them be changed, or when the document is read-only.
void TFrBaseDocArt::CalTarifVert() {
    TCategorieFacture *cat = CatInfo();
    if (!cat || !cat->SupportTarif() || !cat->CanModifTarif() || Getreadonly())
        return;
    // Picks the latest price already in force for this list and article. With prices dated January
    // and June, a document handled in March gets the January one, because later dates are filtered
    // out before the sort.
    auto tarif = TKvPgSql::CreateRead(
        QStringLiteral(
            "select PRIX, DATEPRIX from LISTPRIX where codecat_id = :CATPRIX and codeart_id = "
            ":CODEART and DATEPRIX <= current_timestamp order by codecat_id desc, codeart_id desc, "
            "DATEPRIX desc limit 1"),
        true);
    // The third party's own brand price comes before the general one.
    auto marque = TKvPgSql::CreateRead(
        QStringLiteral("select lm.PRIX from LIEN_MARQUE lm where lm.codeart_id = :art and lm.codemar_id is "
                       "not distinct from :mark and (lm.codecli_id = :codecli or lm.codecli_id is null) "
                       "order by lm.codecli_id is null limit 1"),
        true);
    const TGUID codeTarif = InfoParams()->Tarif();
    const TGUID tiers = ModFact()->GetGuidField(ModFact()->Facture(), QStringLiteral("codecli_id"));
    TKvPgDataSet *ds = modListfact()->listfacture();
    // No row and a null price both count as not found, which lets the caller fall back. A price of
    // zero is a real result and replaces the line's price.
    auto lire = [](TKvPgSql &q) -> std::optional<double> {
        q.Execute();
        if (q.Eof() || q.AsIsNull(0))
            return std::nullopt;
        return q.AsFloat64(0);
    };
    // The callback works on the current row of ds, so the article, brand and price must be read
    // afresh inside it for each line.
    modListfact()->ScanRecords(true, [&] {
        const TGUID article = ds->FieldByName(QStringLiteral("codeart_id"))->AsGuid();
        // The current price is the starting value, so a line for which no price is found, or which
        // has no article, keeps its own.
        double prix = ds->FieldByName(QStringLiteral("prixuht"))->AsFloat();
        if (!article.IsEmpty()) {
            std::optional<double> trouve;
            const TGUID brand = ds->FieldByName(QStringLiteral("codemark_id"))->AsGuid();
            // The brand query accepts a price for this third party or one with no third party.
            // PostgreSQL sorts false before true, so the row naming the third party comes first
            // and the limit keeps only that one.
            if (!brand.IsEmpty()) {
                marque->ParamByName(QStringLiteral("art"))->SetAsGuid(article);
                marque->ParamByName(QStringLiteral("mark"))->SetAsGuid(brand);
                marque->ParamByName(QStringLiteral("codecli"))->SetAsGuid(tiers);
                trouve = lire(*marque);
            }
            // Reached with nothing found when the line has no brand or its brand has no price. If
            // the brand gives 10.50 and the list 11, the line gets 10.50 before rounding, and the
            // list is not queried.
            if (!trouve) {
                tarif->ParamByName(QStringLiteral("CATPRIX"))->SetAsGuid(codeTarif);
                tarif->ParamByName(QStringLiteral("CODEART"))->SetAsGuid(article);
                trouve = lire(*tarif);
            }
            if (trouve)
                prix = *trouve;
        }
        // These two writes apply to each scanned line, priced or not: the line takes the new price
        // list, and even a price that was kept goes through the category's rounding.
        ModFact()->SetGuidField(ds, QStringLiteral("codecatprix_id"), codeTarif);
        ds->FieldByName(QStringLiteral("prixuht"))->SetAsFloat(cat->GetPrixArrondi(prix));
    });
}

// ---------------------------------------------------------------------------------------------
// Footer handlers

void TFrBaseDocArt::RemisePPropertiesEditValueChanged() {
    // A raised counter means that the code itself is refreshing the footer. Without this test,
    // showing a total would count as typing and start another recalculation.
    if (flgDataChg())
        return;
    const double pourcentage = findChild<TKvSpinEdit *>(QStringLiteral("RemiseP"))->EditValue().toDouble();
    // Only the discount amount is stored. The percentage is turned into an amount on the header's
    // total before tax, and ValeursPied derives it again at the next refresh.
    EcrireEntete([&](TKvPgDataSet *f) {
        f->FieldByName(QStringLiteral("remise"))
            ->SetAsFloat(
                RemiseDePourcentage(f->FieldByName(QStringLiteral("montantht"))->AsFloat(), pourcentage));
    });
    ActualiseMontantsLater();
}

// Nothing is written to the header here, unlike the percentage and net handlers: the recalculation
// reads the discount from the header's remise field.
void TFrBaseDocArt::RemisePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    ActualiseMontantsLater();
}

void TFrBaseDocArt::TotalHTRPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const double htr = findChild<Tkv7EditMontant *>(QStringLiteral("TotalHTR"))->Value();
    // The total after discount is not stored; it is expressed as a discount. Typing 950 on a
    // document of 1000 stores a discount of 50.
    EcrireEntete([&](TKvPgDataSet *f) {
        f->FieldByName(QStringLiteral("remise"))
            ->SetAsFloat(f->FieldByName(QStringLiteral("montantht"))->AsFloat() - htr);
    });
    ActualiseMontantsLater();
}

// AChamp names the dialog's editor to fill, and null opens the dialog with no total imposed.
// Callers must read the typed figure before calling, because the recalculation replaces the
// header's totals; that is why it arrives as a value of its own.
void TFrBaseDocArt::OuvrirRecalculPrix(const char *AChamp, const QVariant &AValeur) {
    // A typed total sits in the header: the dialog reads the document as its lines give it and
    // starts with the typed figure imposed.
    if (AChamp)
        ActualiseMontants();
    // The dialog is built after the recalculation, so that it starts from the refreshed document.
    // In the closing condition exec stands first, so the dialog also runs when AChamp is null;
    // only the reset after a cancel depends on it.
    const std::unique_ptr<TFormRecalPrix> dlg = TFormRecalPrix::CreateRecalPrix(this);
    if (AChamp)
        if (TNumberEdit *e = dlg->findChild<TNumberEdit *>(QLatin1String(AChamp)))
            e->SetValue(AValeur.toDouble());
    // Cancelled, a typed total stays a wish: the footer goes back to what the lines give.
    if (dlg->exec() != QDialog::Accepted && AChamp)
        ActualiseMontantsLater();
}

void TFrBaseDocArt::MontanthtPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // The editor wrote the typed value into the header: the dialog starts from it.
    const QVariant ht = ModFact()->Facture()->FieldByName(QStringLiteral("montantht"))->AsFloat();
    OuvrirRecalculPrix("edTotalHT", ht);
}

void TFrBaseDocArt::NetAPayerPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // The editor wrote the typed value into the header: the dialog starts from it.
    const QVariant net = ModFact()->Facture()->FieldByName(QStringLiteral("ttc"))->AsFloat();
    OuvrirRecalculPrix("edNetApayer", net);
}

void TFrBaseDocArt::vtInvCalculerClick() {
    OuvrirRecalculPrix(nullptr, QVariant());
}

// Checks a paid amount against the payment mode, shows the error if there is one and returns
// whether the amount is accepted. Text that is not a number is checked as zero, and a missing mode
// counts as one that takes no paid amount.
bool TFrBaseDocArt::MONTANTPAYEPropertiesValidate(const QVariant &AValue) {
    bool nombre = false;
    double montant = AValue.toDouble(&nombre);
    if (!nombre)
        montant = 0;
    const TGestionModeReglement *mode = ModFact()->FGestionModeRegl.get();
    const QString erreur = ErreurMontantPaye(mode && mode->SupportMontantPaye(), montant,
                                             mode ? mode->Modereglement : QString());
    // The result is also kept in the member, because the change handler ignores the return value
    // and tests this flag once the base class has run.
    FerrorMontantpaye = !erreur.isEmpty();
    if (FerrorMontantpaye)
        Prompts::ShowError(erreur);
    return !FerrorMontantpaye;
}

void TFrBaseDocArt::MONTANTPAYEPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // What the user typed, as the editor holds it.
    MONTANTPAYEPropertiesValidate(findChild<Tkv7DBEditMontant *>(QStringLiteral("MONTANTPAYE"))->EditValue());
    TFrBaseDoc::MONTANTPAYEPropertiesEditValueChanged(nullptr);
    if (FerrorMontantpaye)
        return;
    // Reached only with an accepted amount. It now counts as typed, and cash typed earlier stops
    // counting, so the two entries do not compete in the next calculation.
    TInfoChampsCalculeOuSaisie &s = ModFact()->FSaisieChamps;
    s.FSaisiePaye = true;
    s.FSaisieMonaiVerse = false;
    ActualiseMontantsLater();
}

// Drops the typed amount. Clearing the flag alone would not be enough: ActualiseDoc would bring
// back a remembered amount above zero at the next change of payment mode.
void TFrBaseDocArt::MONTANTPAYEPropertiesBoutonClick() {
    TInfoChampsCalculeOuSaisie &s = ModFact()->FSaisieChamps;
    s.FSaisiePaye = false;
    s.FmontantpayeSaisie = 0;
    s.FSaisieMonaiVerse = false;
    ActualiseMontantsLater();
}

void TFrBaseDocArt::MONAIEVERSEEPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // Marks the cash as typed before the totals are requested. The mark is lowered again when a
    // paid amount is typed or reset, or when the payment mode changes.
    ModFact()->FSaisieChamps.FSaisieMonaiVerse = true;
    ActualiseMontantsLater();
}
