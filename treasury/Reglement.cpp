/*
 * Builds the entry frames and windows of the payment documents on top of the general document
 * frame. The common constructor regroups the editors the base frame already owns, and each kind's
 * constructor then renames, hides or adds to that layout. LierEntete supplies a default label once
 * the base step has run, and the charge and employee kinds load their own state there. Edits reach
 * the header through EcrireEntete, while the flgDataChg test keeps the change handlers quiet
 * during changes made by code. The charge kind can also work on a record in memory, and its
 * UpdateDoc then replaces the normal save.
 */
#include "treasury/Reglement.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/InfoCharge.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7EditMontant.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "treasury/ListeFactures.h"
#include "treasury/ReglementMontants.h"

#include <QtGui/QColor>

namespace {

// COALESCE turns a missing metadata object or a missing key into empty text, so an unmarked
// payment reads as neither salary nor advance.
const char *const SqlNaturePaie = "SELECT COALESCE(metadata->>'paie', '') FROM facture WHERE id = :id";

// The advance mark of an employee payment; a salary payment made by payroll is never touched.
const char *const SqlAcompteSalaire =
    "UPDATE facture SET metadata = CASE WHEN :acompte\r\n"
    "    THEN COALESCE(metadata, '{}'::jsonb) || jsonb_build_object('paie', 'acompte')\r\n"
    "    ELSE COALESCE(metadata, '{}'::jsonb) - 'paie' END\r\n"
    "WHERE id = :id AND typex = 16 AND COALESCE(metadata->>'paie', '') <> 'salaire'";

// Searches the frame's descendants by object name and type, and returns null when none matches.
// The loops over several names test for that; the constructors that use the result directly rely
// on the editor being there.
Tkv7DBEditMontant *MontantReglement(const QObject *AFrame, const char *ANom) {
    return AFrame->findChild<Tkv7DBEditMontant *>(QLatin1String(ANom));
}

TLayoutGroup *GroupeReglement(TLayoutGroup *AParent, const QString &AName,
                              const QString &ACaption = QString()) {
    TLayoutGroup *g = AParent->AddGroup(AName, ACaption);
    g->SetDirection(ldVertical);
    return g;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TDocReglInfoParams::TDocReglInfoParams(IInfoParamsFrame *aFrame) : TDocInfoParams(aFrame) {
    // Assigned once the base constructor has finished, so these values replace whatever it set for
    // the same two fields.
    FCompoType = TCT_DOCREGL;
    FindexAccList = TSTRL_ETAT;
}

// ---------------------------------------------------------------------------------------------
// Common frame

TFrKvRegl::TFrKvRegl(QWidget *AOwner) : TFrBaseDoc(AOwner, InfoParamsClassOf<TDocReglInfoParams>()) {
    grpheader()->SetDirection(ldVertical);
    // A tabbed group shows its children as tabs: the third party's details first, then the
    // references. The derived constructors change the caption of the first one, so it must be
    // created here, before they run.
    FgrpOngletsTiers = grpheader()->AddGroup(QStringLiteral("grpOngletsTiers"));
    FgrpOngletsTiers->SetDirection(ldTabbed);
    FgrpInfoTiers =
        GroupeReglement(FgrpOngletsTiers, QStringLiteral("grpInfoTiers"), QStringLiteral("InformationTièrs"));
    FgrpReferences =
        GroupeReglement(FgrpOngletsTiers, QStringLiteral("grpReferences"), QStringLiteral("Réferences"));
    TLayoutGroup *code = FgrpInfoTiers->AddLigne(QStringLiteral("grpCodeTiers"));
    Placer(code, "itmCodeclient", QStringLiteral("Code"));
    Placer(code, "itmChoixRepresentant", QStringLiteral("Représentant"));
    Placer(FgrpInfoTiers, "itmRaisonSociale", QStringLiteral("Nom"));
    Placer(FgrpInfoTiers, "itmAdresse", QStringLiteral("Adresse"));
    TLayoutGroup *magasin = FgrpInfoTiers->AddLigne(QStringLiteral("grpMagasinTiers"));
    // The width limit is applied just when the item really holds a control.
    if (TLayoutItem *mag = Placer(magasin, "itmMagasin"); mag->Control())
        mag->Control()->setMaximumWidth(300);
    Placer(magasin, "itmbtFicheTiers");
    Placer(magasin, "itmSoldeActuel", QStringLiteral("Solde"));
    // The item names mix lower and upper case (itmref1, itmRef2) and are looked up as written, so
    // keep the spelling.
    for (const char *ref : {"itmref1", "itmRef2", "itmRef3", "itmRef4", "itmRef5"})
        Placer(FgrpReferences, ref);

    grpBody()->SetDirection(ldVertical);
    FgrpDateOper =
        GroupeReglement(grpBody(), QStringLiteral("grpDateOper"), QStringLiteral("Date opération"));
    Placer(FgrpDateOper, "itmNumfact", QStringLiteral("N°"));
    Placer(FgrpDateOper, "itmDateOper", QStringLiteral("Date opértion"));
    Placer(FgrpDateOper, "itmnumfour", QStringLiteral("N° pièce"));
    // Unlike the items moved by Placer, this editor is created here, with the frame as its parent.
    // It therefore needs its own object name, its binding to the header and a new layout item.
    FNumdossier = new TKvButtonEdit(this);
    FNumdossier->setObjectName(QStringLiteral("Numdossier"));
    FNumdossier->SetDataBinding(dsFacture(), QStringLiteral("NUMBCOM"));
    FNumdossier->setToolTip(QStringLiteral("N° du dossier asscier au reglement"));
    FNumdossier->AddButton(QStringLiteral("..."));
    // The lambda captures the frame, which is also the editor's parent. The click goes through
    // TraiterAction rather than straight to the handler.
    FNumdossier->OnButtonClick = [this](QObject *s, int i) {
        TraiterAction([&] { NumdossierPropertiesButtonClick(s, i); });
    };
    FgrpDateOper->AddItem(QStringLiteral("itmNumdossier"), FNumdossier, QStringLiteral("N° dossier"));

    FgrpSaisie =
        GroupeReglement(grpBody(), QStringLiteral("grpSaisieReglement"), QStringLiteral("Saisie règlement"));
    TLayoutGroup *mode = FgrpSaisie->AddLigne(QStringLiteral("grpModeReglement"));
    Placer(mode, "itmModeReglement", QStringLiteral("Mode règl."));
    Placer(mode, "itmLibReglement", QStringLiteral("Libellé"));
    // Placer returns the item, which lets the tooltip be set in the same chain. Control() is used
    // without a test, so an item treated this way must have a control.
    Placer(FgrpSaisie, "itmTotalTva", QStringLiteral("TVA"))
        ->Control()
        ->setToolTip(QStringLiteral("TVA à récupérer de la charge"));
    Placer(FgrpSaisie, "itmMontantht", QStringLiteral("Mont HT"))
        ->Control()
        ->setToolTip(QStringLiteral("Montant ht charge"));
    Placer(FgrpSaisie, "itmNetAPayer", QStringLiteral("TTC"));
    Placer(FgrpSaisie, "itmDesignation", QStringLiteral("Libellé"))
        ->Control()
        ->setToolTip(QStringLiteral("Libellé ou nature du règlement"));
    // Gives the amounts one format with two decimals, whether or not the kind at hand shows them.
    // A name without an editor is skipped.
    for (const char *nom : {"TotalTva", "Montantht", "NetAPayer", "MONTANTPAYE", "MONAIEVERSEE",
                            "MONAIERENDUE", "TotalTimbre", "Remise"})
        if (Tkv7DBEditMontant *m = MontantReglement(this, nom))
            m->SetDisplayFormat(QStringLiteral("#,0.00"));

    FgrpComptabilite =
        GroupeReglement(grpBody(), QStringLiteral("grpComptabilite"), QStringLiteral("Comptabilité"));
    Placer(FgrpComptabilite, "itmCPNOCOMPTE");
    Placer(FgrpComptabilite, "itmCPCODEAUX");
    // The paid amount has no place here: each kind places it or leaves it in the reserve.
    grpFooter()->SetVisible(false);
}

// Moves an existing item instead of creating one: the item's present parent hands it over to
// AGroupe. The name must be known to LayoutItem and the item must already have a parent, since
// neither is tested. An empty caption keeps the current one, which is how the charge frame moves
// the TVA, HT and TTC items again without renaming them.
TLayoutItem *TFrKvRegl::Placer(TLayoutGroup *AGroupe, const char *AItem, const QString &ACaption) {
    TLayoutItem *it = LayoutItem(QLatin1String(AItem));
    it->Parent()->MoveTo(it, AGroupe);
    if (!ACaption.isEmpty())
        it->SetCaption(ACaption);
    return it;
}

// Called by the customer, supplier and employee constructors. The charge frame places the same
// item itself, in its second amount row, and the opening balance leaves it unplaced.
void TFrKvRegl::PlacerVersement(const QString &AHint) {
    Placer(FgrpSaisie, "itmMONTANTPAYE", QStringLiteral("Versement"))->Control()->setToolTip(AHint);
}

// Each pair gives the object name of an editor, then the header field it shows; the two can
// differ, as with NetAPayer and TTC. A missing editor is skipped, but the field is used without a
// test and must exist. Call it after the header has been changed, because the values are read at
// that moment.
void TFrKvRegl::MontantsCalcules(std::initializer_list<std::pair<const char *, const char *>> AEditeurs) {
    TDataSet *f = ModFact()->Facture();
    for (const auto &[nom, champ] : AEditeurs)
        if (Tkv7DBEditMontant *m = MontantReglement(this, nom))
            m->Properties().SetValueCalculated(f->FieldByName(QLatin1String(champ))->AsFloat());
}

void TFrKvRegl::CreateFrame() {
    TFrBaseDoc::CreateFrame();
    // The tab is chosen after the base has created the frame, so the document opens on the third
    // party's details rather than on the references.
    FgrpOngletsTiers->SetItemIndex(0);
}

// Returns the base result unchanged, so the derived frames can build on it. The button is hidden
// only when the base pass succeeds.
bool TFrKvRegl::AppliquerDroits() {
    const bool passe = TFrBaseDoc::AppliquerDroits();
    if (passe)
        BarItem(QStringLiteral("btReglTiers"))->SetVisible(ivNever);
    return passe;
}

bool TFrKvRegl::UpdateDoc() {
    // The number shown while the payment is typed is only a proposal: the save gives it.
    if (InfoParams()->IsNewDoc() && ModFact()->FautoNumfact)
        EcrireEntete([](TKvPgDataSet *f) { f->FieldByName(QStringLiteral("NUMFACT"))->Clear(); });
    return TFrBaseDoc::UpdateDoc();
}

void TFrKvRegl::DesignationParDefaut(const QString &ALibelle) {
    TKvPgDataSet *f = ModFact()->Facture();
    // The test is for null, not for empty text: a label stored as an empty string counts as
    // present and stays. A closed header is left alone.
    if (!f->Active() || !f->FieldByName(QStringLiteral("DESIGNATION"))->IsNull())
        return;
    EcrireEntete(
        [&](TKvPgDataSet *e) { e->FieldByName(QStringLiteral("DESIGNATION"))->SetAsString(ALibelle); });
}

void TFrKvRegl::MontantHTPropertiesEditValueChanged(QObject *) {
    // Changes made by code are ignored here, so loading a document does not write to its header.
    if (flgDataChg())
        return;
    TKvPgDataSet *f = ModFact()->Facture();
    // Only a null TTC is filled. An amount already there, zero included, is not overwritten.
    if (!f->Active() || !f->FieldByName(QStringLiteral("TTC"))->IsNull())
        return;
    EcrireEntete([](TKvPgDataSet *e) { e->FieldByName(QStringLiteral("TTC"))->SetAsFloat(0); });
}

void TFrKvRegl::NumdossierPropertiesButtonClick(QObject *, int) {
    // A read-only document must not change, and a click that arrives while code is updating the
    // data is dropped.
    if (flgDataChg() || Getreadonly())
        return;
    TGUID choisi;
    QString numero;
    // The first lambda prepares the list before it is shown, the second collects the choice. Both
    // locals are captured by reference, so the call has to be finished before they are read below.
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListeFactures"), QStringLiteral("Liste des documents"),
        [](TCustomInfoParams &l) { l.SetTypeOper(100); },
        [&](TCustomInfoParams &l) {
            choisi = l.Id();
            // The number is taken directly from the list's parameters when they are of the
            // expected class. Otherwise it stays empty and is read from the database below.
            if (auto *liste = dynamic_cast<TListeFacturesInfoParams *>(&l))
                numero = liste->Numfact;
        });
    // An empty identifier means nothing was picked: the header keeps its present number and the
    // document is not marked as modified.
    if (choisi.IsEmpty())
        return;
    if (numero.isEmpty()) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT numfact FROM facture WHERE id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(choisi);
        q->Execute();
        if (!q->Eof())
            numero = q->AsString(0);
    }
    // The edit shows NUMBCOM: the picked number goes there, where the user sees it.
    EcrireEntete([&](TKvPgDataSet *f) { f->FieldByName(QStringLiteral("NUMBCOM"))->SetAsString(numero); });
    // The number was written by code and not typed in the editor, so the document has to be marked
    // as modified explicitly.
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Customer, supplier, employee

TFrKvReglClient::TFrKvReglClient(QWidget *AOwner) : TFrKvRegl(AOwner) {
    FgrpInfoTiers->SetCaption(QStringLiteral("Information Client"));
    LayoutItem(QStringLiteral("itmNumfact"))->SetCaption(QStringLiteral("N° Pièce"));
    LayoutItem(QStringLiteral("itmDateOper"))->SetCaption(QStringLiteral("Date"));
    LayoutItem(QStringLiteral("itmNetAPayer"))->SetCaption(QStringLiteral("Montant TTC"));
    PlacerVersement(QStringLiteral("Montant payé par le client"));
    // Hidden, not removed: the HT editor still exists and receives its handler just below.
    for (const char *n : {"itmMontantht", "itmTotalTva"})
        LayoutItem(QLatin1String(n))->SetVisible(false);
    MontantReglement(this, "Montantht")->OnEditValueChanged = [this](QObject *s) {
        MontantHTPropertiesEditValueChanged(s);
    };
}

void TFrKvReglClient::LierEntete() {
    TFrKvRegl::LierEntete();
    // Comes after the base step because DesignationParDefaut does nothing while the header is
    // closed.
    DesignationParDefaut(QStringLiteral("REGL CLIENT"));
}

TFrKvReglFournis::TFrKvReglFournis(QWidget *AOwner) : TFrKvRegl(AOwner) {
    FgrpInfoTiers->SetCaption(QStringLiteral("Information Fournisseur"));
    LayoutItem(QStringLiteral("itmNetAPayer"))->SetCaption(QStringLiteral("Mont. facturé"));
    PlacerVersement(QStringLiteral("Montant payé au fournisseur"));
    for (const char *n : {"itmMontantht", "itmTotalTva"})
        LayoutItem(QLatin1String(n))->SetVisible(false);
    Tkv7DBEditMontant *ht = MontantReglement(this, "Montantht");
    // The HT editor is hidden in this kind but bound to the paid amount. Its handler therefore
    // reacts to a change of MONTANTPAYE, and turns a null TTC into 0 when a payment is entered.
    ht->SetDataBinding(dsFacture(), QStringLiteral("MONTANTPAYE"));
    ht->OnEditValueChanged = [this](QObject *s) { MontantHTPropertiesEditValueChanged(s); };
}

void TFrKvReglFournis::LierEntete() {
    TFrKvRegl::LierEntete();
    DesignationParDefaut(QStringLiteral("REGL FOURNISSEUR"));
}

TFrKvReglEmploye::TFrKvReglEmploye(QWidget *AOwner) : TFrKvRegl(AOwner) {
    FgrpInfoTiers->SetCaption(QStringLiteral("Information Employe"));
    LayoutItem(QStringLiteral("itmNetAPayer"))->SetCaption(QStringLiteral("Montant Salaire"));
    PlacerVersement(QStringLiteral("Montant payé au salarié"));
    for (const char *n : {"itmMontantht", "itmTotalTva", "itmChoixRepresentant"})
        LayoutItem(QLatin1String(n))->SetVisible(false);
    Tkv7DBEditMontant *ht = MontantReglement(this, "Montantht");
    // Same arrangement as for the supplier: the hidden HT editor follows MONTANTPAYE, so that
    // entering the amount paid gives a null TTC the value 0.
    ht->SetDataBinding(dsFacture(), QStringLiteral("MONTANTPAYE"));
    ht->OnEditValueChanged = [this](QObject *s) { MontantHTPropertiesEditValueChanged(s); };
    FchkAcompteSalaire = new TKvCheckBox(this);
    FchkAcompteSalaire->setObjectName(QStringLiteral("chkAcompteSalaire"));
    FchkAcompteSalaire->setText(
        QStringLiteral("Acompte sur salaire (déduit automatiquement de la paie du mois)"));
    FchkAcompteSalaire->setToolTip(QStringLiteral(
        "Cochez cette case si ce règlement est un acompte sur salaire à déduire automatiquement lors "
        "du règlement de la paie du mois."));
    // The box has no data binding. Its state is loaded by ChargerNaturePaie and written by
    // UpdateListDoc, and this handler is what tells the document that it changed.
    FchkAcompteSalaire->OnEditValueChanged = [this](QObject *s) { chkAcompteSalairePropertiesChange(s); };
    FgrpSaisie->AddItem(QStringLiteral("itmchkAcompteSalaire"), FchkAcompteSalaire)->SetShowCaption(false);
}

void TFrKvReglEmploye::LierEntete() {
    TFrKvRegl::LierEntete();
    DesignationParDefaut(QStringLiteral("REGL EMPLOYE"));
    // The nature is read again at each binding, so the box does not keep the state of the document
    // shown before.
    ChargerNaturePaie();
}

bool TFrKvReglEmploye::AppliquerDroits() {
    const bool passe = TFrKvRegl::AppliquerDroits();
    // This only ever disables the box. Enabling is left to ChargerNaturePaie, which also knows
    // whether the payment is a salary.
    if (passe && Getreadonly())
        FchkAcompteSalaire->setEnabled(false);
    return passe;
}

void TFrKvReglEmploye::ChargerNaturePaie() {
    // Held until the method returns, including the early return. Without it, setChecked would
    // reach the change handler and mark a document that was merely opened as modified.
    const TDataChgGuard garde(CompteurDataChg());
    // The starting state is that of an ordinary payment, unchecked and open to change unless the
    // document is read-only. A new document keeps it, having no stored row to read.
    FEstReglSalaire = false;
    FchkAcompteSalaire->setChecked(false);
    FchkAcompteSalaire->setEnabled(!Getreadonly());
    const TGUID id = InfoParams()->Id();
    if (InfoParams()->IsNewDoc() || id.IsEmpty())
        return;
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlNaturePaie), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    // No row gives a null string, which matches neither word below, so the payment is treated as
    // ordinary.
    const QString nature = q->Eof() ? QString() : q->AsString(0).trimmed();
    // Stored text "acompte" checks the box and leaves it usable; "salaire" leaves it unchecked and
    // disables it. Case and surrounding spaces do not matter.
    FEstReglSalaire = nature.compare(QLatin1String("salaire"), Qt::CaseInsensitive) == 0;
    FchkAcompteSalaire->setChecked(nature.compare(QLatin1String("acompte"), Qt::CaseInsensitive) == 0);
    FchkAcompteSalaire->setEnabled(!Getreadonly() && !FEstReglSalaire);
}

void TFrKvReglEmploye::UpdateListDoc() {
    TFrKvRegl::UpdateListDoc();
    // The salary test uses the flag read when the document was bound. The statement repeats the
    // condition on the stored row, so a payment marked as salary since then is not changed either.
    if (FEstReglSalaire || InfoParams()->Id().IsEmpty())
        return;
    // On the saving connection, inside its transaction: a refusal undoes the whole save.
    auto q = TKvPgSql::CreateWrite(ModFact()->Facture()->Database(), QString::fromLatin1(SqlAcompteSalaire));
    // A checked box adds the key paie to the metadata and an unchecked one removes it, the other
    // keys being kept. For example {"x": 1} becomes {"x": 1, "paie": "acompte"} when checked, and
    // {"x": 1} again when cleared.
    q->ParamByName(QStringLiteral("acompte"))->SetAsBoolean(FchkAcompteSalaire->isChecked());
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(InfoParams()->Id());
    q->Execute();
}

void TFrKvReglEmploye::chkAcompteSalairePropertiesChange(QObject *) {
    if (flgDataChg())
        return;
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Charge

TFrKvReglCharge::TFrKvReglCharge(QWidget *AOwner) : TFrKvRegl(AOwner) {
    FgrpInfoTiers->SetCaption(QStringLiteral("Information Charge"));
    TLayoutItem *ttc = LayoutItem(QStringLiteral("itmNetAPayer"));
    ttc->Control()->setToolTip(QStringLiteral("Montant net à payer"));
    for (const char *n : {"itmChoixRepresentant", "itmNumdossier"})
        LayoutItem(QLatin1String(n))->SetVisible(false);
    // The three rows are kept in FLignes because AfficherPied shows or hides the second and third
    // as a whole.
    for (int i = 0; i < 3; ++i)
        FLignes[i] = FgrpSaisie->AddLigne(QStringLiteral("grpLigneMontants%1").arg(i + 1));
    Placer(FLignes[0], "itmTotalTva");
    Placer(FLignes[0], "itmMontantht");
    Placer(FLignes[0], "itmNetAPayer");
    Placer(FLignes[1], "itmMONTANTPAYE", QStringLiteral("Vers"));
    Placer(FLignes[1], "itmMONAIEVERSEE", QStringLiteral("Versé"));
    Placer(FLignes[1], "itmMONAIERENDUE", QStringLiteral("Rendu"));
    Placer(FLignes[2], "itmTotalTimbre", QStringLiteral("Timbre"))
        ->Control()
        ->setToolTip(QStringLiteral("Timbre en cas de règlement èspece"));
    Placer(FLignes[2], "itmRemise", QStringLiteral("Remise"));
    Placer(FLignes[2], "itmRemiseP");
    Placer(FLignes[2], "itmTotalHTR");
    // The label already belongs to this group. The move only changes its place relative to the
    // amount rows, which were added after it.
    FgrpSaisie->MoveTo(LayoutItem(QStringLiteral("itmDesignation")), FgrpSaisie);
    // The change given back is a stored amount of the payment.
    MontantReglement(this, "MONAIERENDUE")->SetDataBinding(dsFacture(), QStringLiteral("MONAIERENDUE"));
    // The HT is typed like any amount, not highlighted as a total.
    MontantReglement(this, "Montantht")->SetStyleColor(QColor());
    // The name resolves to the charge frame's own handler, which hides the base one. The base
    // method is not virtual, so a call through a TFrKvRegl pointer would run the simpler version
    // that just fills a null TTC.
    MontantReglement(this, "Montantht")->OnEditValueChanged = [this](QObject *s) {
        MontantHTPropertiesEditValueChanged(s);
    };
    MontantReglement(this, "NetAPayer")->OnEditValueChanged = [this](QObject *s) {
        NetAPayerPropertiesEditValueChanged(s);
    };
    MontantReglement(this, "TotalTva")->OnEditValueChanged = [this](QObject *s) {
        TVAPropertiesEditValueChanged(s);
    };
}

void TFrKvReglCharge::LierEntete() {
    TFrKvRegl::LierEntete();
    DesignationParDefaut(QStringLiteral("REGL CHARGE"));
    // Read after the default label, so a label carried by the charge record replaces the default,
    // while an empty one leaves it in place.
    if (InfoParams()->EditChargeInfo())
        LireChargeLiee();
    // Done last, so the calculated values match the header as it stands after the linked charge
    // has been copied in.
    MontantsCalcules({{"Montantht", "MONTANTHT"},
                      {"NetAPayer", "TTC"},
                      {"TotalTva", "TVA"},
                      {"MONTANTPAYE", "MONTANTPAYE"},
                      {"MONAIEVERSEE", "MONAIEVERSEE"},
                      {"MONAIERENDUE", "MONAIERENDUE"}});
}

bool TFrKvReglCharge::AppliquerDroits() {
    const bool passe = TFrKvRegl::AppliquerDroits();
    // Refreshed whatever the result of the rights pass, because the visible amounts depend on the
    // category and the payment mode, not on that result.
    AfficherPied();
    return passe;
}

void TFrKvReglCharge::AfficherPied() {
    const TCategorieFacture *cat = CatInfo();
    const TGestionModeReglement *mode = ModFact()->FGestionModeRegl.get();
    // Either object may be absent, in which case its flags count as false. A missing kind becomes
    // 0, which is in none of the lists of PiedReglement. For a charge, kind 15, with a category
    // that has TVA and a cash mode that supports a paid amount, TVA, paid amount and cash items
    // show, while the discount and stamp row is hidden.
    const TPiedReglement pied =
        PiedReglement(InfoParams()->TypeX().value_or(0), cat && cat->Flgremisetht(), cat && cat->Flgtva(),
                      cat && cat->Flgtimbre(), mode && mode->SupportMontantPaye(), mode && mode->Especes);
    for (const char *n : {"itmRemise", "itmRemiseP", "itmTotalHTR"})
        LayoutItem(QLatin1String(n))->SetVisible(pied.Remise);
    LayoutItem(QStringLiteral("itmTotalTva"))->SetVisible(pied.Tva);
    LayoutItem(QStringLiteral("itmTotalTimbre"))->SetVisible(pied.Timbre);
    LayoutItem(QStringLiteral("itmMONTANTPAYE"))->SetVisible(pied.Paye);
    LayoutItem(QStringLiteral("itmMONAIEVERSEE"))->SetVisible(pied.Especes);
    LayoutItem(QStringLiteral("itmMONAIERENDUE"))->SetVisible(pied.Especes);
    // The second row follows the paid amount alone, so cash items made visible above still depend
    // on it. The third row stays as long as one of its two parts is shown.
    FLignes[1]->SetVisible(pied.Paye);
    FLignes[2]->SetVisible(pied.Remise || pied.Timbre);
}

// Shared by the three amount handlers. AChamp is a TChampCharge passed as int, because the class
// declaration does not know that enum; pass no other value. It names the amount just typed, which
// decides what is recalculated.
void TFrKvReglCharge::MontantModifie(int AChamp) {
    if (flgDataChg())
        return;
    EcrireEntete([&](TKvPgDataSet *f) {
        // Null amounts are given 0 first, TVA before it is read for the calculation. Existing
        // values are not touched.
        for (const char *c : {"MONTANTPAYE", "TOTALDEVISE", "TVA"})
            if (f->FieldByName(QLatin1String(c))->IsNull())
                f->FieldByName(QLatin1String(c))->SetAsFloat(0);
        TField *ht = f->FieldByName(QStringLiteral("MONTANTHT"));
        TField *tva = f->FieldByName(QStringLiteral("TVA"));
        TField *ttc = f->FieldByName(QStringLiteral("TTC"));
        const TMontantsCharge m = RecalculerCharge({ht->AsFloat(), tva->AsFloat(), ttc->AsFloat()},
                                                   static_cast<TChampCharge>(AChamp));
        // The three amounts are written back together, including the one just typed, so the header
        // holds a single result. Typing a TTC of 119 with a TVA of 19 stores an HT of 100.
        ht->SetAsFloat(m.Ht);
        tva->SetAsFloat(m.Tva);
        ttc->SetAsFloat(m.Ttc);
    });
    // Brings the editors' calculated values in line with the new header; otherwise they would
    // still be compared with the amounts from before the edit.
    MontantsCalcules({{"Montantht", "MONTANTHT"}, {"NetAPayer", "TTC"}, {"TotalTva", "TVA"}});
}

void TFrKvReglCharge::MontantHTPropertiesEditValueChanged(QObject *) {
    MontantModifie(int(TChampCharge::Ht));
}

void TFrKvReglCharge::NetAPayerPropertiesEditValueChanged(QObject *) {
    MontantModifie(int(TChampCharge::Ttc));
}

void TFrKvReglCharge::TVAPropertiesEditValueChanged(QObject *) {
    MontantModifie(int(TChampCharge::Tva));
}

void TFrKvReglCharge::LireChargeLiee() {
    // Dereferenced without a test: LierEntete calls this only when a charge record was handed
    // over.
    const TinfoCharge &c = *InfoParams()->EditChargeInfo();
    EcrireEntete([&](TKvPgDataSet *f) {
        // An unset date, number or label in the record does not erase what the header already
        // holds.
        if (c.fDatefact > 0)
            f->FieldByName(QStringLiteral("DATEFACT"))->SetAsDateTime(c.fDatefact);
        if (!c.fNumfact.isEmpty())
            f->FieldByName(QStringLiteral("NUMFOUR"))->SetAsString(c.fNumfact);
        if (!c.fDesignation.isEmpty())
            f->FieldByName(QStringLiteral("DESIGNATION"))->SetAsString(c.fDesignation);
        // The payment mode is held in three places, the parameters, the mode manager when there is
        // one, and the header. They are set together, since AfficherPied takes its decision from
        // the manager while the save and EcrireChargeLiee use the header.
        InfoParams()->SetCodereglement(c.fcoderegl);
        if (ModFact()->FGestionModeRegl)
            ModFact()->FGestionModeRegl->SetCodeReglement(c.fcoderegl);
        ModFact()->SetGuidField(f, QStringLiteral("codereglement_id"), c.fcoderegl);
        f->FieldByName(QStringLiteral("MODEREGLEMENT"))->SetAsString(c.fModeReglement);
        // Amounts are copied without a test, zero included, because zero is a valid amount here.
        for (const auto &[champ, valeur] :
             {std::pair{"MONTANTHT", c.fMontantHt}, std::pair{"TOTALDEVISE", c.fTotalDevise},
              std::pair{"TVA", c.FTva}, std::pair{"TTC", c.FTTC}, std::pair{"MONTANTPAYE", c.Fmontantpaye},
              std::pair{"MONAIEVERSEE", c.FmonaieVersee}, std::pair{"MONAIERENDUE", c.FmonaieRendue}})
            f->FieldByName(QLatin1String(champ))->SetAsFloat(valeur);
    });
    // From here on UpdateDoc may take the in-memory path for a new document.
    flgChargeLie = true;
}

void TFrKvReglCharge::EcrireChargeLiee() {
    TinfoCharge &c = *InfoParams()->EditChargeInfo();
    TKvPgDataSet *f = ModFact()->Facture();
    TKvPgDataSet *tiers = ModFact()->Client();
    // Gives empty text for a closed or empty dataset, as the third party's may be when none is
    // chosen. The amounts below have no such test and need an open header.
    auto texte = [](TDataSet *d, const char *champ) {
        return d->Active() && !d->IsEmpty() ? d->FieldByName(QLatin1String(champ))->AsString() : QString();
    };
    auto montant = [f](const char *champ) { return f->FieldByName(QLatin1String(champ))->AsFloat(); };
    // Tells the owner of the record that the user changed it. UpdateDoc calls this method only
    // after a real modification.
    c.Fmodifuser = true;
    c.fcategorie = CatInfo() ? CatInfo()->Categorie() : QString();
    c.fCodeCli = ModFact()->GetGuidField(f, QStringLiteral("codecli_id"));
    c.fCodeClient = texte(tiers, "CODECLIENT");
    c.fRaisonSociale = texte(tiers, "RAISONSOCIALE");
    c.fAdresse = texte(tiers, "ADRESSE");
    // The charge's number is the header's NUMFOUR, as in LireChargeLiee, and not NUMFACT, the
    // payment's own number.
    c.fNumfact = texte(f, "NUMFOUR");
    c.fDatefact = f->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
    c.fDesignation = texte(f, "DESIGNATION");
    c.fcoderegl = ModFact()->GetGuidField(f, QStringLiteral("codereglement_id"));
    c.fCodeReglement = Liste(QStringLiteral("Modereglement"))->currentText();
    c.fModeReglement = texte(f, "MODEREGLEMENT");
    c.fMontantHt = montant("MONTANTHT");
    c.fTotalDevise = montant("TOTALDEVISE");
    c.FTva = montant("TVA");
    c.FTTC = montant("TTC");
    c.Fmontantpaye = montant("MONTANTPAYE");
    c.FmonaieVersee = montant("MONAIEVERSEE");
    c.FmonaieRendue = montant("MONAIERENDUE");
    c.fref1 = texte(f, "REF1");
    c.fref2 = texte(f, "REF2");
    c.fref3 = texte(f, "REF3");
    c.fref4 = texte(f, "REF4");
    c.fref5 = texte(f, "REF5");
    c.fcpnocompte = texte(f, "CPNUMERO");
    c.fcpcodeaux = texte(f, "CPAUXILIER");
}

bool TFrKvReglCharge::UpdateDoc() {
    // The in-memory path needs all three conditions: a new document, a charge that was loaded into
    // the header, and a record still there to receive the result. Otherwise the payment is saved
    // in the usual way.
    if (!InfoParams()->IsNewDoc() || !flgChargeLie || !InfoParams()->EditChargeInfo())
        return TFrKvRegl::UpdateDoc();
    // The article document writes its charges with its own save: here only the record changes.
    if (ModifiedByUser()) {
        // Pending input is posted first, so that EcrireChargeLiee copies the final field values.
        // Posting does not end the matter: the header's pending updates are dropped below.
        AvecDataChg([&] {
            TKvPgDataSet *f = ModFact()->Facture();
            if (f->State() == dsEdit || f->State() == dsInsert)
                f->Post();
        });
        EcrireChargeLiee();
    }
    // Runs even without a modification, because loading the charge has itself changed the header.
    // An open edit is cancelled first, then the updates already posted are discarded, so that no
    // later save can write this header as a payment.
    AvecDataChg([&] {
        TKvPgDataSet *f = ModFact()->Facture();
        if (f->State() == dsEdit || f->State() == dsInsert)
            f->Cancel();
        f->CancelUpdates();
    });
    // The changes now live in the charge record, so the document is no longer modified. Returning
    // true reports a successful save to the caller.
    SetModifiedByUser(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Opening balance

TFrKvSoldeInit::TFrKvSoldeInit(QWidget *AOwner) : TFrKvRegl(AOwner) {
    // What remains is the third party, the date and a single amount, shown by the TTC item under
    // another caption. LierEntete is not overridden, so no default label is written.
    for (const char *n : {"itmModeReglement", "itmLibReglement", "itmbtFicheTiers", "itmMontantht",
                          "itmTotalTva", "itmNumdossier"})
        LayoutItem(QLatin1String(n))->SetVisible(false);
    LayoutItem(QStringLiteral("itmNetAPayer"))->SetCaption(QStringLiteral("Solde Initial"));
}

// ---------------------------------------------------------------------------------------------
// Windows

TFoKvReglClient::TFoKvReglClient(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Règlement Client"));
}
// The window serves a single kind, so the parameters are ignored and the frame class is fixed. The
// other windows below work in the same way.
TFrBaseFicheClass TFoKvReglClient::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvReglClient>();
}

TFoKvReglFournis::TFoKvReglFournis(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Règlement Fournisseur"));
}
TFrBaseFicheClass TFoKvReglFournis::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvReglFournis>();
}

TFoKvReglEmploye::TFoKvReglEmploye(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Règlement Employés"));
}
TFrBaseFicheClass TFoKvReglEmploye::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvReglEmploye>();
}

TFoKvReglCharge::TFoKvReglCharge(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Règlement Charges"));
}
TFrBaseFicheClass TFoKvReglCharge::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvReglCharge>();
}

TFoKvSoldeInit::TFoKvSoldeInit(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Solde initial"));
}
TFrBaseFicheClass TFoKvSoldeInit::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvSoldeInit>();
}

namespace {
// Built during static initialisation, with no call from elsewhere in this code. Each entry ties a
// window and its parameter class to a document kind, so a new kind needs its own entry here. Kind
// 12, the opening balance, registers the general document parameters instead of the payment ones.
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvReglClient>(), DocInfoParamsClassOf<TDocReglInfoParams>(),
                            {13});
    InscrireEditeurDocument(FormeClasseOf<TFoKvReglFournis>(), DocInfoParamsClassOf<TDocReglInfoParams>(),
                            {14});
    InscrireEditeurDocument(FormeClasseOf<TFoKvReglEmploye>(), DocInfoParamsClassOf<TDocReglInfoParams>(),
                            {16});
    InscrireEditeurDocument(FormeClasseOf<TFoKvReglCharge>(), DocInfoParamsClassOf<TDocReglInfoParams>(),
                            {15});
    InscrireEditeurDocument(FormeClasseOf<TFoKvSoldeInit>(), DocInfoParamsClassOf<TDocInfoParams>(), {12});
});
} // namespace
