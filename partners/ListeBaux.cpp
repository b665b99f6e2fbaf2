/*
 * Shows the rental contracts in a grid, with the documents linked to the focused contract in a
 * second grid below. The parameter object carries the filters: the combo and check box handlers
 * write to it and then ask for a refresh, and the callback set in LoadParams turns it into query
 * values. Handlers stay quiet while the change counter is raised, so values set by the program do
 * not trigger reloads. The detail query depends on FCodeBail, which ActualiserDetail sets first.
 * Contract windows are reached by class name, and the Ok button hands the selection back through
 * the same parameters.
 */
#include "partners/ListeBaux.h"

#include "data/KvCoreTypes.h"
#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <any>

namespace {

// The casts give each argument a type even when null is bound, as happens for an absent date, so
// the server can match the function's signature. The parameter names must stay in step with those
// set in LoadParams.
const char *const SqlListe =
    "SELECT * FROM docbaillocation(CAST(:codecat AS uuid), CAST(:datedeb AS timestamptz), CAST(:datefin AS "
    "timestamptz), CAST(:locataire AS uuid), CAST(:notaire AS uuid), CAST(:codeart AS uuid), "
    "CAST(:codeperiode AS "
    "uuid), CAST(:resiliation AS boolean))";

// A document appears only while both its own row and its link to the contract have no
// datesuppression; a link removed that way hides the document here without touching the document
// itself. ref1 and ref2 are read as text from the JSON column metadata.
const char *const SqlDetail =
    "SELECT F.id, F.numfact, F.datefact, F.designation, F.bondecommande,\r\n"
    "       F.metadata->>'ref1' AS ref1, F.metadata->>'ref2' AS ref2,\r\n"
    "       F.modereglement, F.montantht, F.remise, F.tva, F.timbre, F.ttc, F.montantpaye\r\n"
    "FROM facture F\r\n"
    "JOIN lien_baillocation_fact LBF ON LBF.codefact_id = F.id AND LBF.codebail_id = :bail AND "
    "LBF.datesuppression "
    "IS NULL\r\n"
    "WHERE F.datesuppression IS NULL\r\n"
    "ORDER BY F.datefact, F.numfact";

// The id comes out as CODE because Choix sets that name as the key field of each filter combo; a
// query without that alias would give the combo no key.
const char *const SqlCategories = "SELECT CB.id AS CODE, CB.CATEGORIE FROM catbail CB ORDER BY CB.CATEGORIE";
const char *const SqlArticles = "SELECT A.id AS CODE, A.CODEARTICLE, A.DESIGNATION, CA.CATEGORIE\r\n"
                                "FROM article A\r\n"
                                "JOIN catarticle CA ON CA.id = A.codecat_id AND CA.TYPEX = 9\r\n"
                                "WHERE A.TYPEX = 9 AND A.datesuppression IS NULL\r\n"
                                "ORDER BY A.DESIGNATION";
// A template for two lists: %1 is an optional extra condition on the category join and %2 the
// TYPEX wanted. FLocataires passes " AND CC.TYPEX = 1" and 1, FNoraires an empty text and 6. The
// join is an inner one, so a client without a category is left out.
const char *const SqlTiers =
    "SELECT C.id AS CODE, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
    "FROM client C\r\n"
    "JOIN catclient CC ON CC.id = C.codecat_id%1\r\n"
    "WHERE C.TYPEX = %2 AND C.datesuppression IS NULL\r\n"
    "ORDER BY C.RAISONSOCIALE";

const QString FormatMontant = QStringLiteral("#,0.00");

// Creates a column of either grid. Its name is the view's object name followed by the field, so
// the view must have its object name before the first call. AVisible sets the initial display,
// while AOffert decides whether the user may bring the column in through customization; a
// technical column passes false for both.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const char *AChamp, const char *ATitre, bool AVisible,
                     bool AOffert = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QLatin1String(AChamp));
    c->SetCaption(QString::fromUtf8(ATitre));
    c->SetVisible(AVisible);
    c->SetVisibleForCustomization(AOffert);
    return c;
}

void Montant(TGridColumn *c) {
    c->SetWidth(130);
    c->SetDisplayFormat(FormatMontant);
    c->SetAlignment(TGridAlign::Right);
}

// Builds a filter combo with the settings the four filters share; the caller still has to set its
// SQL. AColonnes lists field, title and initial visibility, and AEdit names the field displayed
// once a row is chosen. The object name also serves as the storing name, so renaming a combo
// changes the name its settings are stored under.
Tkv7ComboGrid *Choix(QWidget *AOwner, const char *ANom, const char *AEdit, bool AEffacer,
                     std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(ANom));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = QLatin1String(AEdit);
    p.StoringName = QLatin1String(ANom);
    p.SetButtonClear(AEffacer);
    for (const auto &[nom, titre, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(nom);
        col.Title = QString::fromUtf8(titre);
        col.Visible = visible;
    }
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeContratLocationInfoParams::TListeContratLocationInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {}

// Parameters of another class give only their base part; the filters specific to this list then
// keep their current values. A new field must be added here too, or it is lost when parameters are
// copied.
void TListeContratLocationInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeContratLocationInfoParams *>(&info)) {
        codecli = p->codecli;
        codenotaire = p->codenotaire;
        InclureResilies = p->InclureResilies;
        codeart = p->codeart;
        Numfact = p->Numfact;
    }
}

// Two sets match when client and article are equal; notary, number and the terminated-contracts
// choice do not count. For example, two sets that differ only by codenotaire compare equal.
// Parameters of another class never match.
bool TListeContratLocationInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeContratLocationInfoParams *>(&info);
    return p && p->codecli == codecli && p->codeart == codeart;
}

// Field names are compared in lower case, so "CodeCli" and "codecli" reach the same field. A name
// not handled here goes to the base class with its original spelling.
void TListeContratLocationInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codecli"))
        codecli = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codenotaire"))
        codenotaire = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codeart"))
        codeart = VarVersGuid(AValeur);
    else if (nom == QLatin1String("inclureresilies"))
        InclureResilies = AValeur.toInt();
    else if (nom == QLatin1String("numfact"))
        Numfact = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeContratLocation::TFrKvListeContratLocation(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeContratLocationInfoParams>()) {
    // The columns, and with them the detail grid and FitemKey, are built before the filters and
    // the bar. No database is set at this stage: CreateFrame does that for the detail grid and the
    // combos.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlListe)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
}

void TFrKvListeContratLocation::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    TGridColumn *date = Colonne(v, "DATEBAIL", "Date", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    Colonne(v, "NUMBAIL", "N° Contrat", true)->SetWidth(120);
    Colonne(v, "DESIGNATION", "Désignation", true)->SetWidth(220);
    Colonne(v, "CODECLIENT", "Code locataire", false);
    Colonne(v, "RAISONSOCIALE", "Locataire", true)->SetWidth(200);
    Colonne(v, "ADRESSE", "Adresse", false);
    Colonne(v, "DATEDEB", "Periode du", true)->SetEditorKind(TGridEditorKind::Date);
    // SetEditorKind is called straight on the new column, so the column is fetched again by its
    // field name to set the width.
    v->ColByName(QStringLiteral("DATEDEB"))->SetWidth(100);
    Colonne(v, "DATEFIN", "Au", true)->SetEditorKind(TGridEditorKind::Date);
    v->ColByName(QStringLiteral("DATEFIN"))->SetWidth(100);
    Colonne(v, "CODENOTAIRE", "Code notaire", false);
    TGridColumn *per = Colonne(v, "PERFACT", "Période fact", false);
    per->SetDisplayFormat(QStringLiteral("#,0"));
    per->SetAlignment(TGridAlign::Center);
    per->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0"));
    per->SetGroupFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0"));
    Colonne(v, "NOMNOTAIRE", "Notaire", true)->SetWidth(200);
    Colonne(v, "ADRNOTAIRE", "Adr notaire", false);
    TGridColumn *jours = Colonne(v, "NBJOURSREST", "Nb Jours", false);
    jours->SetDisplayFormat(QStringLiteral("#,0.###"));
    jours->SetAlignment(TGridAlign::Right);
    jours->SetHeaderHint(QStringLiteral("Le nombre de jours restants"));
    jours->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0.###"));
    jours->SetGroupFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0.###"));
    Colonne(v, "DATERESIL", "Date résiliation", false)->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, "OBSERVATION", "Observation", false);
    // Hidden and not offered to the user, yet needed: opening a contract, loading its documents
    // and returning the selection all read this id from the row. CODECLI, further down, is
    // likewise read by BoutonOk.
    FitemKey = Colonne(v, "id", "id", false, false);
    Colonne(v, "CATEGORIE", "Catégorie", false);
    Colonne(v, "UTILISATEUR", "UTILISATEUR", false);
    Colonne(v, "NOEUD", "NOEUD", false);
    Colonne(v, "DATECREATION", "DATECREATION", false)->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, "DATEMODIF", "DATEMODIF", false)->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, "CODECLI", "CODECLI", false, false);
    Colonne(v, "CODENOT", "CODENOT", false, false);
    // The options are changed in place through a reference, then announced by a single
    // OptionsChanged call once the footer is set too. The list is for reading; contracts are
    // edited in their own window.
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    v->OptionsChanged();

    // The documents of the focused contract, under a splitter.
    FSplitter = GrpRoot()->AddSplitter(QStringLiteral("Splitter"));
    FViewDoc = new TKv7PgSqlGridView(this);
    // The name comes before the columns because Colonne uses it as their prefix.
    FViewDoc->setObjectName(QStringLiteral("viewdoc"));
    FViewDoc->SetKeyFieldName(QStringLiteral("id"));
    FViewDoc->SetSQL(QString::fromLatin1(SqlDetail).split(QStringLiteral("\r\n")));
    Colonne(FViewDoc, "id", "id", false, false);
    Colonne(FViewDoc, "NUMFACT", "N° Doc", true)->SetWidth(130);
    Colonne(FViewDoc, "DATEFACT", "Date", true)->SetEditorKind(TGridEditorKind::Date);
    FViewDoc->ColByName(QStringLiteral("DATEFACT"))->SetWidth(100);
    Colonne(FViewDoc, "DESIGNATION", "Désignation", false);
    Colonne(FViewDoc, "BONDECOMMANDE", "Bon commande", false);
    Colonne(FViewDoc, "REF1", "Ref 1", false);
    Colonne(FViewDoc, "REF2", "Ref 2", false);
    Colonne(FViewDoc, "MODEREGLEMENT", "Mode reglement", true)->SetWidth(140);
    // The six amounts share the width, format and right alignment given by Montant; only TTC and
    // MONTANTPAYE are displayed at first.
    for (const auto &[champ, titre, visible] :
         {std::tuple{"MONTANTHT", "Montant ht", false}, std::tuple{"REMISE", "Remise", false},
          std::tuple{"TVA", "Tva", false}, std::tuple{"TIMBRE", "Timbre", false},
          std::tuple{"TTC", "TTC", true}, std::tuple{"MONTANTPAYE", "Montant payé", true}})
        Montant(Colonne(FViewDoc, champ, titre, visible));
    TGridOptionsData &dd = FViewDoc->OptionsData();
    dd.Editing = false;
    dd.Inserting = false;
    dd.Deleting = false;
    dd.Appending = false;
    FViewDoc->FilterRow().Visible = true;
    FViewDoc->OptionsChanged();
    FViewDoc->SetReadOnly(true);
    FViewDoc->ShowFindPanel();
    FItmDetail = GrpRoot()->AddItem(QStringLiteral("itmDetail"), FViewDoc);
    FItmDetail->SetShowCaption(false);
    FItmDetail->SetAlignHorz(ahClient);
    FItmDetail->SetSize(180);
    // A negative record index gives an empty id, and an empty id opens nothing, so a double click
    // outside the rows has no effect. The view comes from the argument, which is why the handler
    // captures nothing.
    FViewDoc->OnCellDblClick = [](TGridTableView *t, int record, TGridColumn *) {
        auto *vd = static_cast<TKv7PgSqlGridView *>(t);
        TraiterAction([vd, record] {
            const TGUID id =
                record >= 0 ? VarVersGuid(vd->GetValueByColName(QStringLiteral("id"), record)) : TGUID();
            if (!id.IsEmpty())
                OpenDocument(id);
        });
    };
    FViewDoc->OnCustomDrawCell = [](TGridTableView *, TGridCellDrawInfo &c) {
        if (c.Focused) {
            c.Background = QColor(0, 139, 139);
            c.TextColor = Qt::white;
        }
    };
    // The handler already installed is kept and called first; assigning without this copy would
    // drop whatever it does when the focus moves.
    auto ancien = v->OnFocusedRecordChanged;
    v->OnFocusedRecordChanged = [this, ancien](TGridTableView *t, int avant, int apres) {
        if (ancien)
            ancien(t, avant, apres);
        // While the list fills, Actualiser loads the detail once the rows are in.
        if (flgDataChg())
            return;
        // Moving to another contract reloads its documents; ActualiserDetail itself returns at
        // once when the detail is hidden.
        TraiterAction([this] { ActualiserDetail(); });
    };
}

void TFrKvListeContratLocation::ConstruireFiltres() {
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("GrpFiltre"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    auto colonne = [this](const char *ANom) {
        TLayoutGroup *g = FPanneau->AddGroup(QLatin1String(ANom));
        g->SetDirection(ldVertical);
        g->SetShowBorder(false);
        g->SetShowCaption(false);
        return g;
    };
    TLayoutGroup *c1 = colonne("grpFiltre1");
    TLayoutGroup *c2 = colonne("grpFiltre2");
    TLayoutGroup *c3 = colonne("grpFiltre3");
    TLayoutControl *lc = LayoutBase();
    // The date items already exist in the base layout and are moved, not created again, so their
    // editors stay the ones Datedeb() and DateFin() return. Each is looked up by name and skipped
    // when the layout has none.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, c1);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, c1);

    FCatBail = Choix(this, "CatBail", "CATEGORIE", true, {{"CATEGORIE", "Catégorie", true}});
    FCatBail->Properties().SQL = QStringList{QString::fromLatin1(SqlCategories)};
    FCatBail->SetTextHint(QStringLiteral("Catégorie de contrat"));
    FCatBail->setToolTip(QStringLiteral("Choisir une catégorie de contrat de location"));
    c2->AddItem(QStringLiteral("itmCatBail"), FCatBail, QStringLiteral("Catégorie"));
    FCodearticle = Choix(this, "Codearticle", "DESIGNATION", false,
                         {{"CODEARTICLE", "Code", true},
                          {"DESIGNATION", "Désignation", true},
                          {"CATEGORIE", "Catégorie", false}});
    FCodearticle->Properties().SQL = QString::fromLatin1(SqlArticles).split(QStringLiteral("\r\n"));
    FCodearticle->SetTextHint(QStringLiteral("Article location"));
    FCodearticle->setToolTip(QStringLiteral("Choix d'une catégorie de tièrs"));
    c2->AddItem(QStringLiteral("itmCodearticle"), FCodearticle, QStringLiteral("Article"));
    FLocataires = Choix(this, "Locataires", "RAISONSOCIALE", true,
                        {{"CATEGORIE", "Catégorie", false},
                         {"CODECLIENT", "Code", false},
                         {"RAISONSOCIALE", "Tiers", true},
                         {"ADRESSE", "Adresse", false},
                         {"VILLE", "Ville", false}});
    // QString::arg fills the lowest numbered marker first, so the extra condition must be given
    // before the TYPEX value.
    FLocataires->Properties().SQL = QString::fromLatin1(SqlTiers)
                                        .arg(QStringLiteral(" AND CC.TYPEX = 1"))
                                        .arg(1)
                                        .split(QStringLiteral("\r\n"));
    FLocataires->SetTextHint(QStringLiteral("Choix d'un locataire"));
    FLocataires->setToolTip(QStringLiteral("Choisir un tièrs pour voir ces documents "));
    c3->AddItem(QStringLiteral("itmLocataires"), FLocataires, QStringLiteral("Locataire"));
    FNoraires = Choix(this, "Noraires", "RAISONSOCIALE", true,
                      {{"CATEGORIE", "Catégorie", false},
                       {"CODECLIENT", "Code", false},
                       {"RAISONSOCIALE", "Tièrs", true},
                       {"ADRESSE", "Adresse", false},
                       {"VILLE", "Ville", false}});
    // The empty first argument is required: it uses up %1, so that 6 lands in %2.
    FNoraires->Properties().SQL =
        QString::fromLatin1(SqlTiers).arg(QString()).arg(6).split(QStringLiteral("\r\n"));
    FNoraires->SetTextHint(QStringLiteral("Choix d'un notaire"));
    FNoraires->setToolTip(QStringLiteral(
        "Choisir un représentant pour voir ces documents et les documents des ces sous clients"));
    c3->AddItem(QStringLiteral("itmNoraires"), FNoraires, QStringLiteral("Notaire"));
    FcbResiliation = new TKvCheckBox;
    FcbResiliation->setObjectName(QStringLiteral("cbResiliation"));
    FcbResiliation->setText(QStringLiteral("Voir les contrats résiliés"));
    FcbResiliation->setToolTip(QStringLiteral("Liste même les contrats résiliés"));
    c1->AddItem(QStringLiteral("itmcbResiliation"), FcbResiliation)->SetShowCaption(false);

    // The four combos share one handler, and the captured pointer tells ChoisirFiltre which filter
    // changed. Whether the selection is empty is worked out beforehand and copied, so the inner
    // action keeps no reference to the record list.
    for (Tkv7ComboGrid *c : {FCatBail, FCodearticle, FLocataires, FNoraires})
        c->Properties().OnSelectRecord = [this, c](TKv7PgSqlGridView *, const TSelectedRecords &r) {
            const bool efface = r.empty();
            TraiterAction([this, c, efface] { ChoisirFiltre(c, efface); });
        };
    FcbResiliation->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { cbResiliationChange(); });
    };
}

void TFrKvListeContratLocation::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtAjouter = new TBarSubItem(bm, QStringLiteral("btAjouter"));
    FbtAjouter->SetCaption(QStringLiteral("Nouveau"));
    FbtAjouter->SetHint(QStringLiteral("Ajouter un nouveau document achat ou vente"));
    FEditDoc = new TBarButton(bm, QStringLiteral("EditDoc"));
    FEditDoc->SetCaption(QStringLiteral("Editer"));
    FEditDoc->SetHint(QStringLiteral("Editer le ou les duments sélectionnés"));
    // The button follows the same path as a double click on the list, so both open the selected
    // contracts under the same conditions.
    FEditDoc->OnClick = [this](QObject *) { TraiterAction([this] { OnDoubleClick(Qt::LeftButton); }); };
    FbtDetail = new TBarButton(bm, QStringLiteral("btDetail"));
    FbtDetail->SetCaption(QStringLiteral("Détail"));
    FbtDetail->SetHint(QStringLiteral("Voir le détail des articles contenus dans les documents"));
    FbtDetail->SetShortCut((Qt::CTRL | Qt::Key_D).toCombined());
    FbtDetail->OnClick = [this](QObject *) { TraiterAction([this] { btDetailClick(); }); };
    bar->AddItem(FbtAjouter, true);
    bar->AddItem(FEditDoc);
    bar->AddItem(FbtDetail);
    // These items are looked up in the bar manager by name and placed after the list's own
    // buttons, in this order; a name that is not found is skipped.
    for (const char *n :
         {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));
    if (TBarItem *b = bm->ItemByName(QStringLiteral("btShowRuleManager")))
        b->SetVisible(ivNever);
}

// Gives -1 when the view has no DATEBAIL column, so a caller must test the result before using it
// as an index.
int TFrKvListeContratLocation::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEBAIL"));
    return c ? c->Index() : -1;
}

void TFrKvListeContratLocation::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    FViewDoc->SetDatabase(GetFactDatabase());
    // The callback reads FCodeBail when the query asks for its parameters, not now. Whoever fills
    // this grid must therefore set FCodeBail first, as ActualiserDetail does.
    FViewDoc->NeedParam([this](TKvPgSql &q) { q.ParamByName(QStringLiteral("bail"))->SetAsGuid(FCodeBail); });
    view()->SetKeyFieldName(QStringLiteral("id"));
    {
        // Giving the combos their starting keys must not count as a choice by the user: while the
        // guard lives, ChoisirFiltre returns without refreshing. The braces end the guard before
        // the first load below.
        const TDataChgGuard garde(CompteurDataChg());
        for (Tkv7ComboGrid *c : {FCatBail, FCodearticle, FLocataires, FNoraires}) {
            c->Properties().SetDatabase(GetFactDatabase());
            c->Properties().SetKvPropStore(kvSt());
        }
        const TListeContratLocationInfoParams *p = GetInfoParams();
        // Puts the filters received in the parameters into the combos; an empty id leaves its
        // combo untouched.
        for (const auto &[c, g] : {std::pair{FCatBail, p->CodeCat()}, std::pair{FLocataires, p->codecli},
                                   std::pair{FNoraires, p->codenotaire}, std::pair{FCodearticle, p->codeart}})
            if (!g.IsEmpty())
                c->SetKeyFieldValue(GUIDToString(g));
        FPremiereActualisation = true;
    }
    // The first load comes last, when the database, the detail callback and the filters are in
    // place. The id received is passed on to it.
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeContratLocation::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    TListeContratLocationInfoParams *p = GetInfoParams();
    // Tests whether a value is present, not whether it is zero. Unset becomes 1 and the box is
    // checked, so terminated contracts are included by default; a stored 0 stays 0 and leaves the
    // box unchecked.
    if (!p->InclureResilies)
        p->InclureResilies = 1;
    {
        // The guard keeps cbResiliationChange from taking this program change for a click and
        // refreshing the list.
        const TDataChgGuard garde(CompteurDataChg());
        FcbResiliation->setChecked(*p->InclureResilies != 0);
    }
    // Emptied before it is filled, so running the initialisation again does not repeat the
    // categories in the menu.
    FbtAjouter->Clear();
    RemplirMenuCategoriesBail(FbtAjouter,
                              [this](QObject *s) { TraiterAction([this, s] { OnAjoutBail(s); }); });
}

// The same calls serve both directions: ARestore tells the helpers which one, and each result is
// written back to the parameters. A new filter needs its own line here, with a key no other filter
// uses.
void TFrKvListeContratLocation::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeContratLocationInfoParams *p = GetInfoParams();
    p->InclureResilies =
        FiltreListeEntierOpt(QStringLiteral("InclureResilies"), p->InclureResilies, ARestore, -1);
    p->codecli = FiltreListeGuid(QStringLiteral("codecli"), p->codecli, ARestore);
    p->codenotaire = FiltreListeGuid(QStringLiteral("codenotaire"), p->codenotaire, ARestore);
    p->codeart = FiltreListeGuid(QStringLiteral("codeart"), p->codeart, ARestore);
}

void TFrKvListeContratLocation::LoadParams() {
    // The lambda runs when the query needs its values, so it fetches the parameters afresh each
    // time and a changed filter counts from the next load.
    view()->NeedParam([this](TKvPgSql &q) {
        const TListeContratLocationInfoParams *p = GetInfoParams();
        q.ParamByName(QStringLiteral("codecat"))->SetAsGuid(p->CodeCat());
        q.ParamByName(QStringLiteral("locataire"))->SetAsGuid(p->codecli);
        q.ParamByName(QStringLiteral("notaire"))->SetAsGuid(p->codenotaire);
        q.ParamByName(QStringLiteral("codeart"))->SetAsGuid(p->codeart);
        q.ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(p->CodePeriode());
        // Taken from the check box and not from InclureResilies; cbResiliationChange copies the
        // box into the parameter, which keeps the two in step after a click.
        q.ParamByName(QStringLiteral("resiliation"))->SetAsBoolean(FcbResiliation->isChecked());
        TKvPgParam *deb = q.ParamByName(QStringLiteral("datedeb"));
        // A date of zero or less means no limit on that side and is sent as null.
        if (p->Datedeb > 0)
            deb->SetAsDateTime(p->Datedeb);
        else
            deb->SetNull();
        // The end day is taken whole, up to its last second.
        TKvPgParam *fin = q.ParamByName(QStringLiteral("datefin"));
        // Dates count in days, so one second is 1/86400. With DateFin = 45000, the bound is 45000
        // + 1 - 0.0000116 = 45000.9999884, that is 23:59:59 of the same day. This supposes a
        // DateFin without a time part: 45000.5 would reach into the next day.
        if (p->DateFin > 0)
            fin->SetAsDateTime(p->DateFin + 1.0 - 1.0 / 86400.0);
        else
            fin->SetNull();
    });
}

void TFrKvListeContratLocation::InscrireNotifications() {
    // When the parameters carry no TypeOper, the subscription is made with 0. Events received go
    // to the base class handler RecevoirEvenements.
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {6});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeContratLocation::Actualiser(const TGUID &AId) {
    const TListeContratLocationInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    // This step refers to local variables by reference, so it is valid only until Actualiser
    // returns. It sets the title and highlights the filters that hold a value.
    etapes.Avant = [&] {
        SetTitleForm(QStringLiteral("Contrats de location"));
        MasquerGroupesVides(FPanneau);
        SurlignerFiltre(FCatBail, !p->CodeCat().IsEmpty());
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
    };
    etapes.Apres = [this] { ++FRafraichissements; };
    // The detail is loaded only after a successful fill. The focus handler ignores moves made
    // during the fill, so without this call the lower grid could keep the documents of the
    // previous contract.
    if (RemplirGrille(AId, QStringLiteral("TFrKvListeContratLocation"), etapes))
        ActualiserDetail();
}

void TFrKvListeContratLocation::ActualiserDetail() {
    // A hidden detail costs no query; btDetailClick calls this method again when it shows the
    // detail, which catches up with the current focus.
    if (!FItmDetail->Visible())
        return;
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    // Set before FillGrid because the parameter callback of the detail grid reads it. Without a
    // focused row it is empty, and the grid is closed rather than queried.
    FCodeBail = r >= 0 ? VarVersGuid(v->GetValueByColName(QStringLiteral("id"), r)) : TGUID::Empty();
    if (FCodeBail.IsEmpty())
        FViewDoc->CloseSql();
    else
        FViewDoc->FillGrid(true);
}

void TFrKvListeContratLocation::btDetailClick() {
    const bool montrer = !FItmDetail->Visible();
    // Visibility changes before the load, since ActualiserDetail does nothing while the item is
    // hidden. The splitter follows the item so that none is left without its grid.
    FItmDetail->SetVisible(montrer);
    FSplitter->SetVisible(montrer);
    if (montrer)
        ActualiserDetail();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeContratLocation::ChoisirFiltre(Tkv7ComboGrid *ACombo, bool AEfface) {
    if (flgDataChg())
        return;
    TListeContratLocationInfoParams *p = GetInfoParams();
    // A cleared combo gives an empty id, which means no filter; its key is not read in that case.
    const TGUID choisi = AEfface ? TGUID::Empty() : VarVersGuid(ACombo->KeyFieldValue());
    TGUID avant;
    if (ACombo == FLocataires)
        avant = p->codecli;
    else if (ACombo == FNoraires)
        avant = p->codenotaire;
    else if (ACombo == FCodearticle)
        avant = p->codeart;
    else
        avant = p->CodeCat();
    // Choosing the value already in force stops here and avoids a needless reload.
    if (avant == choisi)
        return;
    // Here and in the reading above, the last branch stands for FCatBail. Another combo using this
    // handler needs its own branch in both places, or its choice would be stored as the category.
    if (ACombo == FLocataires)
        p->codecli = choisi;
    else if (ACombo == FNoraires)
        p->codenotaire = choisi;
    else if (ACombo == FCodearticle)
        p->codeart = choisi;
    else
        p->SetCodeCat(choisi);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeContratLocation::cbResiliationChange() {
    if (flgDataChg())
        return;
    GetInfoParams()->InclureResilies = FcbResiliation->isChecked() ? 1 : 0;
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Actions

bool TFrKvListeContratLocation::OnDoubleClick(int AButton) {
    // The state of the edit button also governs the double click: hiding or disabling the button
    // stops contracts from being opened either way.
    if (AButton != Qt::LeftButton || FEditDoc->Visible() == ivNever || !FEditDoc->Enabled())
        return false;
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TGUID> contrats;
    contrats.SetconfirmMessage(
        QStringLiteral("Attention vous êtes sur le point d'ouvrir %d document%s\r\nConfirmer s.v.p !"));
    contrats.SetMinItemsForConfirmMessage(2);
    // The action walks the very list it is attached to, captured by reference; both live until the
    // end of this method.
    contrats.Setdoexecute([this, &contrats](bool &) {
        for (const TGUID &id : std::as_const(contrats))
            OuvrirContrat(id);
    });
    contrats.doRemplissage(
        v,
        [v](TGUID &AId, TGridDataController *, int r) {
            // A row without an id is refused by returning false, so no contract window is asked
            // for with an empty id.
            AId = VarVersGuid(v->GetValueByColName(QStringLiteral("id"), r));
            return !AId.IsEmpty();
        },
        true);
    // The result depends on whether the list holds contracts, not on what happened to their
    // windows.
    return !contrats.isEmpty();
}

void TFrKvListeContratLocation::OuvrirContrat(const TGUID &AId) {
    TFormeItem *fiche = Formes().ActionByClassName(QStringLiteral("TFoKvFicheContratLocation"));
    // An unregistered window class raises an exception naming the class, instead of leaving the
    // user's action without effect.
    if (!fiche)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvFicheContratLocation")));
    fiche->execute([AId](TCustomInfoParams &p) { p.SetId(AId); }, {}, false);
}

void TFrKvListeContratLocation::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(
        v,
        [v](TInfoDocTransfert &d, TGridDataController *, int r) {
            // Each entry pairs the contract with its client, which is why the hidden CODECLI
            // column must stay in the grid.
            d.Code = VarVersGuid(v->GetValueByColName(QStringLiteral("id"), r));
            d.codecli = VarVersGuid(v->GetValueByColName(QStringLiteral("CODECLI"), r));
            return !d.Code.IsEmpty();
        },
        false);
    TListeContratLocationInfoParams *p = GetInfoParams();
    // The focused row is returned apart from the selection, as Id and Numfact. With no focus both
    // are emptied, so values from an earlier choice do not remain.
    const int focus = v->FocusedRecordIndex();
    p->SetId(focus >= 0 ? VarVersGuid(v->GetValueByColName(QStringLiteral("id"), focus)) : TGUID::Empty());
    p->Numfact = focus >= 0 ? v->GetValueByColName(QStringLiteral("NUMBAIL"), focus).toString() : QString();
    p->SetSelectedCode(docs);
    // Called last, so that the base class works on parameters that already hold the choice.
    TFrBasekvSqlGrid::BoutonOk();
}

void TFrKvListeContratLocation::OnAjoutBail(QObject *ASender) {
    const auto *bouton = qobject_cast<TBarItem *>(ASender);
    // The pointer form of any_cast gives null when the data has another type, where the reference
    // form would throw. A sender that is not a bar item, or an item with an empty category, is
    // ignored in the same way.
    const auto *item = bouton ? std::any_cast<TGUIDItem>(&bouton->Data()) : nullptr;
    if (!item || item->Id.IsEmpty())
        return;
    TFormeItem *fiche = Formes().ActionByClassName(QStringLiteral("TFoKvFicheContratLocation"));
    if (!fiche)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvFicheContratLocation")));
    // Copied out of the menu item, so the lambda does not depend on the button's data. The new
    // contract window receives this category and no contract id.
    const TGUID cat = item->Id;
    fiche->execute([cat](TCustomInfoParams &p) { p.SetCodeCat(cat); }, {}, false);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeContratLocation::TFoKvListeContratLocation(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des contrats de location"));
}

// The same frame serves whatever the parameters say, so the argument is left unnamed.
TFrBaseFicheClass TFoKvListeContratLocation::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeContratLocation>();
}

namespace {
// Constructed during static initialisation, so the registration needs no call from other code. It
// ties the window class to its parameter class, and the two must be changed together.
const TInscription gInscription([] {
    InscrireFenetre("{D4C58EC3-521E-4FFF-B6B3-4FDB497EFE21}", FormeClasseOf<TFoKvListeContratLocation>(),
                    InfoParamsClassOf<TListeContratLocationInfoParams>(), true);
});
} // namespace
