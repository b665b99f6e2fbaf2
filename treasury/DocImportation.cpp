/*
 * Lets the user enter an import file whose customs receipt exists twice: as header fields (number,
 * date, amounts) and as a line of the customs charge grid. A change in the header goes through
 * SynchroniserChargeD3, which creates or updates that line and opens the charge window; an
 * accepted charge comes back through ChargeModifiee, which rewrites the header. Two flags keep
 * this loop from feeding itself: the data-change counter silences the header handlers during
 * programmatic writes, and FChargeOuverte bars a second window. A parallel grid holds the
 * forwarder's charges, which never touch the header. Both grids feed the shared charge
 * calculation, whose sums AfficherTotauxImportation then shows.
 */
#include "treasury/DocImportation.h"

#include "data/KvPgDataSet.h"
#include "documents/ChargesDocument.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/engine/DistribCharge.h"
#include "kit/Kv7EditMontant.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "treasury/ListeReglCharges.h"

#include <QtWidgets/QPushButton>

namespace {

// Called first by the add, edit and delete actions, so that a read-only document is refused before
// a line is read or a window opened. The list of charges does not call it and stays available.
void RefuserLectureSeuleImport(bool ALectureSeule) {
    if (ALectureSeule)
        throw Exception(QStringLiteral("Document en lecture seul"));
}

// Shows a computed figure in an editor without it counting as typed; its check agrees.
void AfficherMontantImport(Tkv7DBEditMontant *AEditeur, double AValeur) {
    // An absent editor is skipped, so callers need no test of their own.
    if (!AEditeur)
        return;
    AEditeur->SetEditValue(AValeur);
    AEditeur->Properties().SetValueCalculated(AValeur);
}

// Reads an amount as a number: a missing editor, an invalid variant and a null one all give 0, so
// an empty receipt takes part in sums and subtractions as zero.
double ValeurMontantImport(const Tkv7DBEditMontant *AEditeur) {
    const QVariant v = AEditeur ? AEditeur->EditValue() : QVariant();
    return v.isValid() && !v.isNull() ? v.toDouble() : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TfrKvDocImportation::TfrKvDocImportation(QWidget *AOwner) : TFrBaseDocArt(AOwner) {
    // The order matters: both grids must exist before their CPNUMERO columns are handed to
    // IndiceCompte below. The link type given to each grid (LienDouane or LienTransitaire) is
    // captured by its buttons and decides later whether a change goes back to the header.
    ConstruireEnteteDouane();
    FViewChargeD3 = ConstruireGrilleCharges("TabGrpChargeD3", "Charge D10", "ViewChargeD3", LienDouane, "D10",
                                            FgrpChargeD3);
    Fviewtransitaire =
        ConstruireGrilleCharges("TabGrpChargeTransitaire", "Charge Transitaire", "viewtransitaire",
                                LienTransitaire, "transitaire", FgrpTransitaire);
    // The name of the account over each account number of both grids.
    IndiceCompte().Brancher(
        {FViewChargeD3->DataController()->Column(ChargesDocument::Colonne(FViewChargeD3, "CPNUMERO")),
         Fviewtransitaire->DataController()->Column(ChargesDocument::Colonne(Fviewtransitaire, "CPNUMERO"))});
    // The footer's customs receipt carries the declaration's name.
    if (TLayoutItem *it = LayoutItem(QStringLiteral("itmTotalChargeD3")))
        it->SetCaption(QStringLiteral("Charge D10"));
    if (TLayoutItem *it = LayoutItem(QStringLiteral("itmTvaD3")))
        it->SetCaption(QStringLiteral("TVA D10"));
    // The cast of a missing widget, or of one of another class, gives null, and the hint is then
    // left out without an error.
    if (auto *avecCharge = dynamic_cast<TKv7CustomEditMontant *>(
            findChild<QWidget *>(QStringLiteral("MontantAvecCharge")))) {
        avecCharge->setPlaceholderText(QStringLiteral("Montant avec charge"));
        avecCharge->SetHint(QStringLiteral("Total en dinars avec charges hors tva"));
    }
}

// Builds the import group of the header and wires its editors. The local helpers name each layout
// item "itm" plus the editor's name, so D3TVA sits in itmD3TVA; lookups by LayoutItem depend on
// that pattern.
void TfrKvDocImportation::ConstruireEnteteDouane() {
    auto *doc = dynamic_cast<TLayoutGroup *>(LayoutBase()->FindElement(QStringLiteral("TabGrpDoc")));
    // Without a TabGrpDoc group in the layout, the import group goes straight into the header
    // group.
    TLayoutGroup *parent = doc ? doc : grpheader();
    TLayoutGroup *g = parent->AddGroup(QStringLiteral("grpDouane"), QStringLiteral("Importation"));
    g->SetDirection(ldVertical);
    TDataSource *ds = dsFacture();

    auto montant = [&](const char *ANom, const char *AChamp, const char *ATitre, const char *ABulle,
                       const char *AFormat) {
        auto *e = new Tkv7DBEditMontant(this);
        e->setObjectName(QLatin1String(ANom));
        // A null field name leaves the editor unbound. The receipt's total with tax and the three
        // computed figures are such editors: they have no header field and hold what
        // AfficherMontantImport puts there or, for the receipt, what the user types.
        if (AChamp)
            e->SetDataBinding(ds, QLatin1String(AChamp));
        e->SetDisplayFormat(QLatin1String(AFormat));
        e->SetHint(QString::fromUtf8(ABulle));
        g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, QString::fromUtf8(ATitre));
        return e;
    };
    // Figures in the currency or a rate, not in dinars.
    auto nombre = [&](const char *ANom, const char *AChamp, const char *ATitre, const char *ABulle,
                      const char *AFormat) {
        auto *e = new TKvCalcEdit(this);
        e->setObjectName(QLatin1String(ANom));
        e->SetDataBinding(ds, QLatin1String(AChamp));
        e->SetDisplayFormat(QLatin1String(AFormat));
        e->setToolTip(QString::fromUtf8(ABulle));
        g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, QString::fromUtf8(ATitre));
        return e;
    };
    auto texte = [&](const char *ANom, const char *AChamp, const char *ATitre, const char *ABulle) {
        auto *e = new TKvTextEdit(this);
        e->setObjectName(QLatin1String(ANom));
        e->SetDataBinding(ds, QLatin1String(AChamp));
        e->setToolTip(QString::fromUtf8(ABulle));
        g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, QString::fromUtf8(ATitre));
        return e;
    };
    auto date = [&](const char *ANom, const char *AChamp, const char *ATitre, const char *ABulle) {
        auto *e = new TKvDateEdit(this);
        e->setObjectName(QLatin1String(ANom));
        e->SetDataBinding(ds, QLatin1String(AChamp));
        e->setToolTip(QString::fromUtf8(ABulle));
        g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, QString::fromUtf8(ATitre));
        return e;
    };

    // The supplier's invoice number, which the article frame keeps on its references tab.
    if (TLayoutItem *numfour = LayoutItem(QStringLiteral("itmnumfour"))) {
        // The existing item is moved rather than a second editor created, so the number keeps its
        // one editor and its binding.
        numfour->Parent()->MoveTo(numfour, g);
        numfour->SetCaption(QStringLiteral("No four"));
        if (QWidget *w = findChild<QWidget *>(QStringLiteral("numfour")))
            w->setToolTip(QStringLiteral("Numéro de la facture fournisseur"));
    }
    date("DateFournis", "DATEFOURNIS", "Date four", "Date de la facture du fournisseur");
    FTransport = nombre("Transport", "TRANSPORT", "Transp €", "Frais de transport en devise", "#,0.00");
    FD3date = date("D3date", "DATED3", "D10 date", "Date Du D10 déclaration de douane");
    FD3Num = texte("D3Num", "D3NUM", "D10 N°", "Numéro du D10 Déclaraion de douane");
    FD3Cours = nombre("D3Cours", "D3COURS", "1  =", "Le taux de change des devises", "#,0.0000");
    texte("Monnaie", "MONNAIE", "Monnaie", "Le symbole monnaie de la devise");
    FD3TVA = montant("D3TVA", "D3TVA", "Quit tva", "Montant TVA contenu dans la quittance du  D10", "#,0.00");
    FquitTtc =
        montant("quitTtc", nullptr, "Quit ttc", "Montant de la quittance toutes taxes comprises", "#,0.00");
    FTaxeCalcule = montant(
        "TaxeCalcule", nullptr, "Taxe",
        "Montant des taxes calculé sur la base des articles avec taxes (position tarifaire).", "#,0.00");
    FTotaltaxeCalc = montant("TotaltaxeCalc", nullptr, "Taxe", "", "#,0.00");
    // Hidden, yet still filled by AfficherTotauxImportation with the same figure as TaxeCalcule.
    // The lookup needs no null test because the item was added just above.
    LayoutItem(QStringLiteral("itmTotaltaxeCalc"))->SetVisible(false);
    FQuittanceFrais =
        montant("QuittanceFrais", nullptr, "Quit Frais",
                "Excédant entre le montant quittance hors tva et le calcul des \r\ntaxes en utilisant "
                "les positions tarifaires pour chaque article",
                "#,0.00");
    // These three are results; typing in them would have no field to reach and the next display of
    // the totals would overwrite it.
    for (Tkv7DBEditMontant *calcule : {FTaxeCalcule, FTotaltaxeCalc, FQuittanceFrais})
        calcule->SetReadOnly(true);

    // Rate, transport and the two receipt amounts react to a change of value, unlike the number
    // and date below. Their handlers test flgDataChg() first, so values written by the frame
    // itself do not set off a recalculation.
    FD3Cours->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { D3CoursPropertiesEditValueChanged(); });
    };
    FTransport->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { TransportPropertiesEditValueChanged(); });
    };
    FD3TVA->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { D3TVAPropertiesEditValueChanged(); });
    };
    FquitTtc->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { quitTtcPropertiesEditValueChanged(); });
    };
    // The number and the date open the customs charge: once their value is validated (Enter or
    // leaving the editor), never at each key, and only when it changed since the editor was
    // entered.
    FD3Num->OnEnter = [this](QObject *) { FD3NumValide = FD3Num->Text(); };
    FD3date->OnEnter = [this](QObject *) { FD3dateValide = FD3date->Text(); };
    connect(FD3Num, &QLineEdit::editingFinished, this, [this] {
        ValiderEditeurDouane(FD3Num->Text(), FD3NumValide,
                             &TfrKvDocImportation::D3NumPropertiesEditValueChanged);
    });
    connect(FD3date, &QDateEdit::editingFinished, this, [this] {
        ValiderEditeurDouane(FD3date->Text(), FD3dateValide,
                             &TfrKvDocImportation::D3datePropertiesEditValueChanged);
    });
}

// Builds one charge tab: buttons above, grid below. The group is returned through AGroupe and
// starts hidden; AfficherGrillesCharges reveals it when the document supports that link type. The
// view and link type are captured by value, so one routine serves both grids without their actions
// mixing.
TGridTableView *TfrKvDocImportation::ConstruireGrilleCharges(const char *AOnglet, const char *ATitre,
                                                             const char *AVue, int ATypeLien,
                                                             const char *ASuffixeBulle,
                                                             TLayoutGroup *&AGroupe) {
    AGroupe = grptab()->AddGroup(QLatin1String(AOnglet), QString::fromUtf8(ATitre));
    AGroupe->SetVisible(false);
    auto *view = new TGridTableView(this);
    view->setObjectName(QLatin1String(AVue));
    ChargesDocument::ConstruireGrille(view);
    // A double click outside the existing charge lines, such as record -1 or one at or past
    // NombreLignes, is ignored.
    view->OnCellDblClick = [this, view, ATypeLien](TGridTableView *, int ARecord, TGridColumn *) {
        if (ARecord >= 0 && ARecord < ChargesDocument::NombreLignes(view))
            TraiterAction([&] { EditerCharge(view, ATypeLien); });
    };
    const QString suffixe = QString::fromUtf8(ASuffixeBulle);
    const QString nomVue = QLatin1String(AVue);
    TLayoutGroup *boutons = AGroupe->AddLigne(QStringLiteral("grpBoutons") + nomVue);
    const QString titre =
        ATypeLien == LienDouane ? QStringLiteral("Charges D3") : QStringLiteral("Charges transitaire");
    struct TBoutonImport {
        const char *Nom, *Texte;
        QString Bulle;
        std::function<void()> Action;
    };
    const TBoutonImport liste[] = {
        {"btAjout", "Ajouter", QStringLiteral("Ajouter une nouvelle charges ") + suffixe,
         [this, view, ATypeLien] { AjouterCharge(view, ATypeLien); }},
        {"btEdit", "Editer", QStringLiteral("Editer cette charge ") + suffixe,
         [this, view, ATypeLien] { EditerCharge(view, ATypeLien); }},
        {"btSupp", "Supprimer", QStringLiteral("Supprimer cette charge ") + suffixe,
         [this, view, ATypeLien] { SupprimerCharge(view, ATypeLien); }},
        {"btListe", "Liste", QStringLiteral("Liste des charges enrengistrées ") + suffixe,
         [this, titre, ATypeLien] { ListeCharges(titre, ATypeLien); }},
    };
    for (const TBoutonImport &b : liste) {
        auto *bouton = new QPushButton(QString::fromUtf8(b.Texte), this);
        // The grid's name is appended so that both tabs can have the same buttons under distinct
        // names: btAjout becomes btAjoutViewChargeD3 on one and btAjoutviewtransitaire on the
        // other. Bouton() finds them by that full name.
        bouton->setObjectName(QLatin1String(b.Nom) + nomVue);
        bouton->setToolTip(b.Bulle);
        bouton->setAutoDefault(false);
        // The action is copied into the slot because the table it comes from is local and is gone
        // once this method returns.
        connect(bouton, &QPushButton::clicked, this, [action = b.Action] { TraiterAction(action); });
        boutons->AddItem(QStringLiteral("itm") + bouton->objectName(), bouton)->SetShowCaption(false);
    }
    TLayoutItem *grille = AGroupe->AddItem(QStringLiteral("itm") + nomVue, view);
    grille->SetShowCaption(false);
    grille->SetAlignHorz(ahClient);
    return view;
}

QPushButton *TfrKvDocImportation::Bouton(const QString &AName) const {
    return findChild<QPushButton *>(AName);
}

// Maps a link type to its grid. Another value gives null, which ChargeModifiee tests before
// recalculating.
TGridTableView *TfrKvDocImportation::Grille(int ATypeLien) const {
    return ATypeLien == LienDouane        ? FViewChargeD3
           : ATypeLien == LienTransitaire ? Fviewtransitaire
                                          : nullptr;
}

// Reads the header's dataset, not an editor, so the result is what has already been written to the
// field.
double TfrKvDocImportation::Champ(const char *AChamp) const {
    return ModFact()->Facture()->FieldByName(QLatin1String(AChamp))->AsFloat();
}

// ---------------------------------------------------------------------------------------------
// Charges

void TfrKvDocImportation::RecalculerGrille(TGridTableView *AView, int ATypeLien) {
    // Passes all the lines of the grid rather than the one that changed. When the document has no
    // charge calculator, nothing is done.
    if (TCalCulDistribCharge *c = modListfact()->Charges())
        c->CalCulChargesModule(ChargesDocument::LignesCalcul(AView), ATypeLien);
}

// Runs the charge window with FChargeOuverte raised; SynchroniserChargeD3 returns at once while it
// is set.
bool TfrKvDocImportation::OuvrirEditeurCharge(const TGUID &ACategorie,
                                              const TFillDocInfoParamsProc &ARemplir) {
    // The charge window is modal: a header change meanwhile must not open a second one.
    FChargeOuverte = true;
    // The flag is lowered by a destructor so that it also falls when the window leaves by an
    // exception. Left raised, it would stop header changes from reaching the customs charge for
    // the rest of the frame's life.
    struct TFinCharge {
        bool &Drapeau;
        ~TFinCharge() { Drapeau = false; }
    } fin{FChargeOuverte};
    return OuvrirFenetreCharge(ACategorie, ARemplir);
}

bool TfrKvDocImportation::OuvrirFenetreCharge(const TGUID &ACategorie,
                                              const TFillDocInfoParamsProc &ARemplir) {
    // The base class is named explicitly: a plain call to OuvrirEditeurCharge would return to the
    // override above, which calls this method, and so recurse without end.
    return TFrBaseDocArt::OuvrirEditeurCharge(ACategorie, ARemplir);
}

void TfrKvDocImportation::AjouterCharge(TGridTableView *AView, int ATypeLien) {
    RefuserLectureSeuleImport(Getreadonly());
    ChoisirCategorieCharge(AView, ATypeLien);
    // The sums are redone whatever came of the choice, since its outcome is not examined here. A
    // charge created later from the menu is counted through ChargeModifiee instead.
    RecalculerGrille(AView, ATypeLien);
}

// Edits the current line by way of the shared EditChargesInfo(): the line is read into it, the
// window works on it, and it is written back if accepted. With no current line nothing happens; on
// cancel this method writes nothing to the line and skips the recalculation.
void TfrKvDocImportation::EditerCharge(TGridTableView *AView, int ATypeLien) {
    RefuserLectureSeuleImport(Getreadonly());
    const int ligne = ChargesDocument::LigneCourante(AView);
    if (ligne < 0)
        return;
    LireInfoCharge(AView, ligne);
    TinfoCharge &charge = EditChargesInfo();
    // Copied before the window opens, because the window receives a pointer to the same record and
    // may change it. The code is needed again afterwards, and the third party and date are
    // captured by value for the parameters.
    const TGUID code = charge.fCode;
    const TGUID tiers = charge.fCodeCli;
    const TDateTime date = charge.fDatefact;
    const bool ok = OuvrirEditeurCharge(charge.fCodecat, [this, tiers, date](TDocInfoParams &p) {
        p.SetEditChargeInfo(&EditChargesInfo());
        p.SetCodeCli(tiers);
        p.SetDateDocImpose(date);
    });
    if (!ok)
        return;
    // The line keeps its own code whatever the window left in the record, so the edited charge
    // remains the same charge.
    charge.fCode = code;
    EcrireInfoCharge(AView, ligne);
    ChargeModifiee(ATypeLien);
    RecalculerGrille(AView, ATypeLien);
    ActualiseMontantsLater();
}

void TfrKvDocImportation::SupprimerCharge(TGridTableView *AView, int ATypeLien) {
    RefuserLectureSeuleImport(Getreadonly());
    const int ligne = ChargesDocument::LigneCourante(AView);
    if (ligne < 0)
        return;
    if (Prompts::Confirm(QStringLiteral("Voulez-vous supprimer cette charge?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    // Marked only after the user confirms, so a declined deletion leaves the document's modified
    // state alone.
    SetModifiedByUser(true);
    LireInfoCharge(AView, ligne);
    // The code must be taken before the line is removed, since the grid is its source. An empty
    // code is not noted, and one already in DeletedCharges() is not added twice.
    const TGUID code = EditChargesInfo().fCode;
    if (!code.IsEmpty() && !DeletedCharges().contains(code))
        DeletedCharges().append(code);
    ChargesDocument::SupprimerLigne(AView, ligne);
    RecalculerGrille(AView, ATypeLien);
    ActualiseMontantsLater();
}

void TfrKvDocImportation::ListeCharges(const QString &ATitre, int ATypeLien) {
    Formes().execute(
        FormeClasseOf<TFoKvReglCharges>(),
        [ATitre, ATypeLien](TCustomInfoParams &p) {
            p.SetTypeX(15);
            p.SetChamp(QStringLiteral("title"), ATitre);
            // The link type is passed twice, as it stands in TypeLien and shifted by 15 in
            // TypeOper, so the two must change together if the link types are renumbered.
            p.SetTypeOper(ATypeLien + 15);
            p.SetChamp(QStringLiteral("TypeLien"), ATypeLien);
        },
        {}, false);
}

// Takes the accepted charge in EditChargesInfo() back to the frame. A customs charge replaces the
// header's receipt; a forwarder's charge goes straight to the recalculation of its grid.
void TfrKvDocImportation::ChargeModifiee(int ATypeLien) {
    if (ATypeLien == LienDouane) {
        // Without the guard, writing d3tva could set off its handler while quitTtc still shows the
        // old total. With an old total of 1190 and a new charge of 1500 plus 300 VAT, that handler
        // would put 1190 - 300 = 890 in d3ht.
        const TDataChgGuard garde(CompteurDataChg());
        const TinfoCharge &c = EditChargesInfo();
        EcrireEntete([&c](TKvPgDataSet *f) {
            f->FieldByName(QStringLiteral("d3num"))->SetAsString(c.fNumfact);
            // A date of zero stands for no date: the field is cleared instead of receiving day
            // zero. SynchroniserChargeD3 makes the opposite conversion, from null to 0.
            if (c.fDatefact > 0)
                f->FieldByName(QStringLiteral("dated3"))->SetAsDateTime(c.fDatefact);
            else
                f->FieldByName(QStringLiteral("dated3"))->Clear();
            f->FieldByName(QStringLiteral("d3ht"))->SetAsFloat(c.fMontantHt);
            f->FieldByName(QStringLiteral("d3tva"))->SetAsFloat(c.FTva);
        });
        AfficherMontantImport(FquitTtc, c.fMontantHt + c.FTva);
        // The texts just written count as validated. Otherwise leaving the number or date editor
        // would see a difference from the remembered text and open the charge window again.
        FD3NumValide = FD3Num->Text();
        FD3dateValide = FD3date->Text();
    }
    // A charge chosen from the categories' menu comes here once created: its grid's sums follow.
    if (TGridTableView *v = Grille(ATypeLien))
        RecalculerGrille(v, ATypeLien);
}

// Carries the header's receipt to the customs charge. With an empty grid the figures are set aside
// in the Init fields and a charge is added; otherwise the current line is updated and opened for
// editing. The callers hold the data-change guard throughout, including while the window is open.
void TfrKvDocImportation::SynchroniserChargeD3() {
    if (FChargeOuverte)
        return;
    SetModifiedByUser(true);
    TKvPgDataSet *f = ModFact()->Facture();
    const double ht = Champ("d3ht"), tva = Champ("d3tva");
    TField *date = f->FieldByName(QStringLiteral("dated3"));
    const TDateTime dated3 = date->IsNull() ? 0 : date->AsDateTime();
    const QString numero = f->FieldByName(QStringLiteral("d3num"))->AsString();
    if (ChargesDocument::NombreLignes(FViewChargeD3) == 0) {
        // Filled before AjouterCharge so that the receipt's figures are in place when the new
        // charge is started. The total here is the sum of the two fields, 1000 + 190 = 1190,
        // whereas an existing line takes the total shown in quitTtc.
        FChargeHtInit = ht;
        FchargeTvaInit = tva;
        FChargeTTCInit = ht + tva;
        FChargeDateInit = dated3;
        FchargeNumInit = numero;
        AjouterCharge(FViewChargeD3, LienDouane);
        return;
    }
    const int ligne = ChargesDocument::LigneCourante(FViewChargeD3);
    // Focus is put on the line because EditerCharge asks for the current line again and must find
    // the same one.
    FViewChargeD3->SetFocusedRecordIndex(ligne);
    TinfoCharge c;
    // The line is read whole before five of its values are replaced, so that the rest, such as its
    // code and category, survives the write.
    ChargesDocument::LireLigne(FViewChargeD3, ligne, c);
    c.fDatefact = dated3;
    c.fNumfact = numero;
    c.fMontantHt = ht;
    c.FTva = tva;
    c.FTTC = ValeurMontantImport(FquitTtc);
    // Written to the grid first, since EditerCharge reloads the record from the grid and would
    // otherwise open the window on the old figures.
    ChargesDocument::EcrireLigne(FViewChargeD3, ligne, c);
    EditerCharge(FViewChargeD3, LienDouane);
}

// ---------------------------------------------------------------------------------------------
// Header editors

void TfrKvDocImportation::ValiderEditeurDouane(const QString &AValeur, QString &ADerniere,
                                               void (TfrKvDocImportation::*AProc)()) {
    if (AValeur == ADerniere)
        return;
    // Remembered before the action runs: opening the window takes the focus away and can make the
    // editor signal the end of editing again, and that second signal must find the text unchanged.
    ADerniere = AValeur;
    TraiterAction([&] { (this->*AProc)(); });
}

// The exchange rate and the transport cost both alter the article lines, so calculVertical() runs
// over them before the totals are refreshed. The customs charge is not involved.
void TfrKvDocImportation::D3CoursPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    modListfact()->calculVertical();
    ActualiseMontantsLater();
}

void TfrKvDocImportation::TransportPropertiesEditValueChanged() {
    D3CoursPropertiesEditValueChanged();
}

void TfrKvDocImportation::D3datePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // Held until the charge window has closed, so that what comes back into the header does not
    // re-enter the handlers. ChargeModifiee takes its own guard inside this one.
    const TDataChgGuard garde(CompteurDataChg());
    SynchroniserChargeD3();
}

void TfrKvDocImportation::D3NumPropertiesEditValueChanged() {
    D3datePropertiesEditValueChanged();
}

// Serves both the VAT and the total of the receipt. The total is kept as shown and the amount
// before tax is derived from it: 1190 with 190 VAT gives a d3ht of 1000. Changing the VAT to 200
// then gives 990, not a larger total.
void TfrKvDocImportation::D3TVAPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const TDataChgGuard garde(CompteurDataChg());
    const double ttc = ValeurMontantImport(FquitTtc);
    EcrireEntete([ttc](TKvPgDataSet *f) {
        TField *tva = f->FieldByName(QStringLiteral("d3tva"));
        f->FieldByName(QStringLiteral("d3ht"))->SetAsFloat(ttc - tva->AsFloat());
    });
    SynchroniserChargeD3();
}

void TfrKvDocImportation::quitTtcPropertiesEditValueChanged() {
    D3TVAPropertiesEditValueChanged();
}

// ---------------------------------------------------------------------------------------------
// Amounts

void TfrKvDocImportation::AfficherTotauxImportation() {
    const TDataChgGuard garde(CompteurDataChg());
    // A document that takes no charges has its receipt figures shown as zero.
    const TCalCulDistribCharge *c = modListfact()->SupportCharges() ? modListfact()->Charges() : nullptr;
    const double quittance = c ? c->FQuittanceTaxe : 0;
    AfficherMontantImport(FquitTtc, quittance + (c ? c->FQuittanceTva : 0));
    // The header's VAT of the receipt is checked against the customs charges'.
    FD3TVA->Properties().SetValueCalculated(c ? c->FQuittanceTva : 0);
    AfficherMontantImport(FTaxeCalcule, Finfo.ctotaltaxe);
    AfficherMontantImport(FTotaltaxeCalc, Finfo.ctotaltaxe);
    AfficherMontantImport(FQuittanceFrais, quittance - Finfo.ctotaltaxe);
    const auto *ht = dynamic_cast<TKv7CustomEditMontant *>(findChild<QWidget *>(QStringLiteral("Montantht")));
    const double avecCharge = (ht ? ht->Value() : 0) + Finfo.ctotalCharge;
    QWidget *pied = findChild<QWidget *>(QStringLiteral("MontantAvecCharge"));
    // The footer's editor may be of either class; if the widget is missing both casts fail and the
    // amount is simply not shown.
    if (auto *m = dynamic_cast<TKv7CustomEditMontant *>(pied))
        m->SetValue(avecCharge);
    else if (auto *e = dynamic_cast<TCustomEdit *>(pied))
        e->SetEditValue(avecCharge);
}

void TfrKvDocImportation::AfficherTotaux() {
    // The base goes first because the import figures are built on the Montantht editor and on
    // Finfo, which must be up to date by then.
    TFrBaseDocArt::AfficherTotaux();
    AfficherTotauxImportation();
}

void TfrKvDocImportation::CalculerTotaux() {
    TFrBaseDocArt::CalculerTotaux();
    AfficherTotauxImportation();
}

void TfrKvDocImportation::ActualiseMontants() {
    TFrBaseDocArt::ActualiseMontants();
    const TDataChgGuard garde(CompteurDataChg());
    // Here the excess comes from the header's fields, not from the charge grids as in
    // AfficherTotauxImportation: a d3ht of 1000 and a taxe of 800 show 200. Both write the same
    // editor, so the later call decides what is seen.
    AfficherMontantImport(FQuittanceFrais, Champ("d3ht") - Champ("taxe"));
}

// ---------------------------------------------------------------------------------------------
// Loading, saving, recovery

void TfrKvDocImportation::AfficherCharges() {
    TFrBaseDocArt::AfficherCharges();
    AfficherGrillesCharges(true);
}

void TfrKvDocImportation::InitialiserLignes() {
    TFrBaseDocArt::InitialiserLignes();
    // A new import has no charge yet, but its receipt typed in the header starts one.
    AfficherGrillesCharges(false);
}

// Shows each charge tab if the document supports its link type. Lines are loaded when ACharger is
// true and the tab is visible; with false, visibility alone is set and the grids keep their
// content.
void TfrKvDocImportation::AfficherGrillesCharges(bool ACharger) {
    for (const auto &[groupe, vue, lien] : {std::tuple{FgrpChargeD3, FViewChargeD3, LienDouane},
                                            std::tuple{FgrpTransitaire, Fviewtransitaire, LienTransitaire}}) {
        const bool visible = modListfact()->SupportCharges(lien);
        groupe->SetVisible(visible);
        if (visible && ACharger)
            ChargerCharges(vue, lien);
    }
}

// Both grids are saved whether or not their tab is visible.
void TfrKvDocImportation::SauverChargesAnnexes() {
    SauverCharges(FViewChargeD3);
    SauverCharges(Fviewtransitaire);
}

void TfrKvDocImportation::EcrireSaisie(TJsonValue &ASections) {
    TFrBaseDocArt::EcrireSaisie(ASections);
    // The two section names are read back by LireSaisie and must stay identical there, or the
    // recovered grids would not find their lines.
    ASections["chargesD3"] = GrilleVersJson(FViewChargeD3);
    ASections["chargesTransitaire"] = GrilleVersJson(Fviewtransitaire);
}

void TfrKvDocImportation::LireSaisie(const TJsonValue &ASections) {
    TFrBaseDocArt::LireSaisie(ASections);
    for (const auto &[vue, section, lien] :
         {std::tuple{FViewChargeD3, "chargesD3", LienDouane},
          std::tuple{Fviewtransitaire, "chargesTransitaire", LienTransitaire}}) {
        // The steps follow one another for a reason: the grid is filled, unwanted recovered lines
        // are filtered out, and the sums are then computed on what remains. Recalculating earlier
        // would count the lines about to be dropped.
        JsonVersGrille(vue, TableauRecuperation(ASections, QLatin1String(section)));
        FiltrerLignesRecuperees(vue);
        RecalculerGrille(vue, lien);
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvDocImportation::TFoKvDocImportation(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Dossier d'importation"));
}

TFrBaseFicheClass TFoKvDocImportation::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvDocImportation>();
}

namespace {
// Built with the program's static objects, so the window's registration needs no explicit call. It
// ties the window class to the parameter class its documents are opened with.
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvDocImportation>(), DocInfoParamsClassOf<TDocInfoParams>(),
                            {5});
});
} // namespace
