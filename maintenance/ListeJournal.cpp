/*
 * Builds and runs the list of journal rows: one SQL statement fills the grid, a second reads the
 * detail of a single row. The filters live in the parameter object: a combo's handler writes its
 * new value there and asks for a refill, and LoadParams turns the parameters into the JSON that
 * the statement reads. Moving the focus loads the row's content beside the grid, and Editer or a
 * left-button opening looks the row up again, then opens its document, article or third party. The
 * combos must be filled with the data-change counter held, otherwise their handlers would act on
 * the filling as if the user had chosen.
 */
#include "maintenance/ListeJournal.h"

#include "data/KvCoreTypes.h"
#include "data/KvNotifications.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ServicesDocuments.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableView>

namespace {

// One period always (the window's exercise, else the current one); a user whose cessionuser is 1
// sees his own rows only, one whose cessionuser is 2 those of the current field-sales session.
const char *const SqlJournal =
    "SELECT j.id AS code, j.datecreation, j.noeud, ces.nocession AS idcession, u.nom AS iduser,\r\n"
    "       j.typetable AS codetypetable,\r\n"
    "       CASE j.typetable WHEN 1 THEN 'CONNEXION' WHEN 2 THEN 'DOCUMENTS' WHEN 3 THEN 'ARTICLES'\r\n"
    "            WHEN 4 THEN 'TIERS' WHEN 5 THEN 'TARIFS' WHEN 6 THEN 'REMISES' WHEN 7 THEN 'CESSIONS'\r\n"
    "            ELSE 'AUTRES' END AS typetable,\r\n"
    "       CASE j.typeoper WHEN 1 THEN 'CONNEXION USER LOGIN' WHEN 2 THEN 'DECONNEXION USER LOGOUT'\r\n"
    "            WHEN 3 THEN 'AJOUT' WHEN 4 THEN 'MODIFICATION' WHEN 5 THEN 'EFFACEMENT'\r\n"
    "            WHEN 6 THEN 'ANNULATION DOCUMENT' WHEN 7 THEN 'IMPRESSION DOCUMENT'\r\n"
    "            WHEN 8 THEN 'SUPPRESSION LOGIQUE' WHEN 9 THEN 'EXPORTATION DOCUMENT' ELSE 'INCONNU' END AS "
    "typeoper,\r\n"
    "       j.codeperiode_id AS codeperiode, j.uidtable, j.description\r\n"
    "FROM journal j\r\n"
    "JOIN utilisateurs u ON u.id = j.iduser_id\r\n"
    "LEFT JOIN sessioncontrol ces ON ces.id = j.idcession_id\r\n"
    "LEFT JOIN utilisateurs cu ON cu.id = public.get_current_user_id()\r\n"
    "WHERE j.codeperiode_id = COALESCE(NULLIF(:param::jsonb->>'codeperiode', '')::uuid, "
    "public.get_current_period_id())\r\n"
    "  AND (NULLIF(:param::jsonb->>'iduser', '') IS NULL OR j.iduser_id = "
    "(:param::jsonb->>'iduser')::uuid)\r\n"
    "  AND (NULLIF(:param::jsonb->>'idcess', '') IS NULL OR j.idcession_id = "
    "(:param::jsonb->>'idcess')::uuid)\r\n"
    "  AND (NULLIF(:param::jsonb->>'noeud', '') IS NULL OR j.noeud = (:param::jsonb->>'noeud'))\r\n"
    "  AND (COALESCE((:param::jsonb->>'typetable')::integer, 0) <= 0 OR j.typetable = "
    "(:param::jsonb->>'typetable')::integer)\r\n"
    "  AND (COALESCE((:param::jsonb->>'typeoper')::integer, 0) <= 0 OR j.typeoper = "
    "(:param::jsonb->>'typeoper')::integer)\r\n"
    "  AND (NULLIF(:param::jsonb->>'datedeb', '') IS NULL OR j.datecreation >= "
    "(:param::jsonb->>'datedeb')::timestamptz)\r\n"
    "  AND (NULLIF(:param::jsonb->>'datefin', '') IS NULL OR j.datecreation < "
    "(:param::jsonb->>'datefin')::date + 1)\r\n"
    "  AND (COALESCE(cu.cessionuser, 0) <> 1 OR j.iduser_id = cu.id)\r\n"
    "  AND (COALESCE(cu.cessionuser, 0) <> 2 OR j.idcession_id = public.get_current_cession_id())\r\n"
    "ORDER BY j.datecreation DESC";

// Reads one journal row by its id. Both callers fetch by position: column 0 is the content shown
// beside the grid, columns 1 to 3 (table code, target id, editable) decide what btEditClick opens,
// so the order of the select list must stay. The editable column is true only for codes 2, 3 and
// 4, and only while the target row exists without a deletion date.
const char *const SqlContenuJournal =
    "SELECT jsonb_pretty(j.contenu) AS contenu, j.typetable, j.uidtable,\r\n"
    "       CASE j.typetable\r\n"
    "           WHEN 2 THEN EXISTS (SELECT 1 FROM facture f WHERE f.id = j.uidtable AND f.datesuppression IS "
    "NULL)\r\n"
    "           WHEN 3 THEN EXISTS (SELECT 1 FROM article a WHERE a.id = j.uidtable AND a.datesuppression IS "
    "NULL)\r\n"
    "           WHEN 4 THEN EXISTS (SELECT 1 FROM client c WHERE c.id = j.uidtable AND c.datesuppression IS "
    "NULL)\r\n"
    "           ELSE FALSE END AS editable\r\n"
    "FROM journal j WHERE j.id = :id";

// Initialisation reads the id as column 0 and the name as column 1. The order by name is also the
// order of the combo.
const char *const SqlUtilisateursJournal = "SELECT id, nom FROM utilisateurs ORDER BY nom";

// The position in this array is the code sent to the statement, so the order must follow the CASE
// on j.typetable: DOCUMENTS stands at 2 because code 2 is a document. Position 0 switches the
// filter off, since the statement ignores a code of 0 or less. A new table kind goes at the end,
// with its own branch in SqlJournal.
const char *const TextesTablesJournal[] = {"Voir Tout", "CONNEXION", "DOCUMENTS", "ARTICLES",
                                           "TIERS",     "TARIFS",    "REMISES",   "CESSIONS"};
// The same rule for j.typeoper: EFFACEMENT is at position 5 and filters on code 5. With ten
// entries the codes that can be chosen run from 1 to 9.
const char *const TextesOperationsJournal[] = {
    "Voir Tout",           "CONNEXION USER LOGIN", "DECONNEXION USER LOGOUT", "AJOUT",
    "MODIFICATION",        "EFFACEMENT",           "ANNULATION DOCUMENT",     "IMPRESSION DOCUMENT",
    "SUPPRESSION LOGIQUE", "EXPORTATION DOCUMENT"};

// Slots of the settings store that keep the three combos' positions.
constexpr int SlotJournalTable = 3;
constexpr int SlotJournalOperation = 4;
constexpr int SlotJournalUtilisateur = 5;

// The combo is parented to AOwner, which destroys it with its other children. The hints are
// decoded as UTF-8 because they carry accents; the object name is plain ASCII, for which Latin-1
// is enough.
TKvComboBox *ComboJournal(QWidget *AOwner, const char *AName, const char *AHint, const char *ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    c->SetTextHint(QString::fromUtf8(ATextHint));
    return c;
}

// Fills a code combo (the item index is the code) and selects ACode when it lies in 1..last, else
// "Voir Tout"; answers the index selected.
template <size_t N> int RemplirCodesJournal(TKvComboBox *ACombo, const char *const (&ATextes)[N], int ACode) {
    ACombo->ClearItems();
    for (size_t i = 0; i < N; ++i)
        ACombo->AddItem(QString::fromUtf8(ATextes[i]), int(i));
    // With the 8 table texts, code 3 selects ARTICLES, while 8, 0 or -1 falls back to index 0. The
    // cast keeps the comparison signed.
    const int index = ACode >= 1 && ACode < int(N) ? ACode : 0;
    ACombo->SetItemIndex(index);
    return index;
}

// Index 0 is the "Voir Tout" entry, added without an id, and -1 means nothing is selected; both
// give the empty GUID, which the parameters take as every user.
TGUID GuidUtilisateurJournal(const TKvComboBox *ACombo) {
    const int i = ACombo->ItemIndex();
    if (i < 1 || i >= ACombo->ItemCount())
        return TGUID::Empty();
    return GetComboItemGuid(ACombo, i);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListJournalInfoParams::TListJournalInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {}

// The base part is copied from whatever parameters are given; the three filters are copied only
// from parameters of this type, and otherwise keep their present values.
void TListJournalInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListJournalInfoParams *>(&info)) {
        Fuser = p->Fuser;
        Ftypetable = p->Ftypetable;
        Ftypeoper = p->Ftypeoper;
    }
}

// Parameters of another type never compare equal. Dates, node, period and focused id are left out
// of this test, so two logs that differ only in those count as the same.
bool TListJournalInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListJournalInfoParams *>(&info);
    return p && p->Fuser == Fuser && p->IdCession() == IdCession() && p->Ftypetable == Ftypetable &&
           p->Ftypeoper == Ftypeoper;
}

// The keys must match the names SqlJournal extracts with ->>, since the statement sees these
// values through this JSON alone. An unset table or operation is sent as 0, which the statement
// reads as no filter: Ftypetable 4 keeps the TIERS rows, while unset or 0 keeps them all.
IKvPgJsonParamsPtr ParametreJournal(const TListJournalInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("noeud"), kjtString, p.Noeud())
        .Add(QStringLiteral("iduser"), kjtGuid, p.Fuser)
        .Add(QStringLiteral("typetable"), kjtInteger, int32_t(p.Ftypetable.value_or(0)))
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.Ftypeoper.value_or(0)))
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin));
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListJournal::TFrKvListJournal(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListJournalInfoParams>()) {
    // The grid's key and statement are set first, then the columns, and the filters before the
    // bar. The two handlers below come last because they use the memo and the combos that
    // ConstruireFiltres creates.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("CODE"));
    v->SetSQL({QString::fromLatin1(SqlJournal)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();

    // The handler already in place is captured by value before being replaced and runs first, so
    // the base's own reaction to a focus change is kept. Assigning without this chaining would
    // drop it.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { viewFocusedRecordChanged(); });
    };
    // The combos' positions go into the settings store with the list's own values.
    kvSt()->OnSaveValues = [this, liste = kvSt()->OnSaveValues](QObject *s) {
        if (liste)
            liste(s);
        // Positions are stored, not codes or ids. StockerFiltres reads the table and operation
        // slots back, and Initialisation reads the user slot once the combo holds its users.
        kvSt()->Setidx(SlotJournalTable, FTypeTable->ItemIndex());
        kvSt()->Setidx(SlotJournalOperation, FTypeoper->ItemIndex());
        kvSt()->Setidx(SlotJournalUtilisateur, FUtilisateurs->ItemIndex());
    };
}

void TFrKvListJournal::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    using enum TColonneListe::TVue;
    // The field names repeat the aliases of SqlJournal in upper case, so an alias renamed there
    // must be renamed here and in the ColByName calls.
    CreerColonnesListe(v, {
                              {"CODE", "CODE", Jamais, TGridEditorKind::Text},
                              {"DATECREATION", "Date", Montree, TGridEditorKind::Date, 140},
                              {"NOEUD", "Noeud", Montree, TGridEditorKind::Text, 80},
                              {"IDCESSION", "Cession", Montree, TGridEditorKind::Text, 90},
                              {"IDUSER", "Utilisateur", Montree, TGridEditorKind::Text, 130},
                              {"TYPETABLE", "Table", Montree, TGridEditorKind::Text, 100},
                              {"TYPEOPER", "Opération", Montree, TGridEditorKind::Text, 170},
                              {"DESCRIPTION", "Description", Montree, TGridEditorKind::Text, 380},
                              {"CODEPERIODE", "CODEPERIODE", Cachee, TGridEditorKind::Text},
                              {"CODETYPETABLE", "CODETYPETABLE", Jamais, TGridEditorKind::Text},
                              {"UIDTABLE", "UIDTABLE", Cachee, TGridEditorKind::Text},
                          });
    v->ColByName(QStringLiteral("DATECREATION"))->Properties().ShowTime = true;
    // The same column as the key field set in the constructor, and the one IdFocus reads the row's
    // id from.
    FitemKey = v->ColByName(QStringLiteral("CODE"));
    GrilleEnLecture(v);
}

void TFrKvListJournal::ConstruireFiltres() {
    // Below the period, above the grid.
    TLayoutGroup *filtres = GrpRoot()->AddGroup(QStringLiteral("grpFiltresJournal"), QString(), 1);
    filtres->SetDirection(ldHorizontal);
    filtres->SetShowBorder(false);
    FTypeTable = ComboJournal(this, "TypeTable", "Type table ou connexion", "Type Table");
    filtres->AddItem(QStringLiteral("itmTypeTable"), FTypeTable, QStringLiteral("Table"));
    FTypeoper = ComboJournal(this, "Typeoper", "Type des opérations rélisées", "Type des opération");
    filtres->AddItem(QStringLiteral("itmTypeoper"), FTypeoper, QStringLiteral("Opération"));
    FUtilisateurs = ComboJournal(this, "Utilisateurs", "Chosir un utilisateur", "Choisir un utilisateur");
    filtres->AddItem(QStringLiteral("itmUtilisateurs"), FUtilisateurs, QStringLiteral("User"));
    // The base's period editors keep their place; the group is captioned as the log's period.
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
        i->SetCaption(QStringLiteral("Période"));
    // The three handlers go through TraiterAction like the other user actions of this frame, and
    // test for themselves whether the change comes from the program.
    FTypeTable->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { TypeTablePropertiesEditValueChanged(); });
    };
    FTypeoper->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { TypeoperPropertiesChange(); });
    };
    FUtilisateurs->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { UtilisateursPropertiesEditValueChanged(); });
    };

    // The content of the focused row beside the grid, behind a splitter.
    FContenu = new TKvMemo(this);
    FContenu->setObjectName(QStringLiteral("Contenu"));
    FContenu->setReadOnly(true);
    // The content is JSON indented by jsonb_pretty; wrapping would break up the indentation, hence
    // the horizontal scroll bar.
    FContenu->setLineWrapMode(QPlainTextEdit::NoWrap);
    FContenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FContenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (TLayoutItem *grille = LayoutBase()->FindItem(QStringLiteral("Grid"))) {
        // Created only when the layout has a "Grid" item; otherwise FSplitter stays null, which
        // StockerFiltres tests before using it.
        FSplitter = new QSplitter(Qt::Horizontal, this);
        FSplitter->setObjectName(QStringLiteral("SplitterContenu"));
        // The item lets the grid go first; the splitter then takes it in.
        grille->SetControl(FSplitter);
        // The grid must be added first: StockerFiltres relies on size 0 being the grid and size 1
        // the content.
        FSplitter->addWidget(view());
        FSplitter->addWidget(FContenu);
        // Extra width is shared about three to one: a window widened by 400 pixels gives roughly
        // 300 to the grid and 100 to the content.
        FSplitter->setStretchFactor(0, 3);
        FSplitter->setStretchFactor(1, 1);
    }
}

void TFrKvListJournal::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtEdit = new TBarButton(bm, QStringLiteral("btEdit"));
    FbtEdit->SetCaption(QStringLiteral("Editer"));
    FbtEdit->SetHint(QStringLiteral("Ouvrir l'élément journalisé"));
    FbtEdit->OnClick = [this](QObject *) { TraiterAction([this] { btEditClick(); }); };
    bar->AddItem(FbtEdit);
    // These items are not created here but looked up by name among those the bar manager already
    // holds; a name it does not know is skipped.
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, qstrcmp(n, "PrintView") == 0);
    QTableView *table = view()->Table();
    // Qt emits customContextMenuRequested only under this policy; with the default one the menu
    // below would never open.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as a table view the signal gives the point in viewport coordinates.
    // Mapping from the table itself would shift the menu by the size of the headers.
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });
}

// ---------------------------------------------------------------------------------------------
// Operations of the list

void TFrKvListJournal::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0, TGUID::Empty(),
                    {12});
}

// The base prepares the frame before the first fill. The flag is set ahead of Actualiser so that
// this fill already sees it, and the id carried by the parameters is the row asked for.
void TFrKvListJournal::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    FPremiereActualisation = true;
    Actualiser(GetInfoParams()->Id());
}

int TFrKvListJournal::IndexColonneDate() {
    return view()->ColByName(QStringLiteral("DATECREATION"))->Index();
}

// Other buttons are left unhandled. A left button answers true even when btEditClick found nothing
// to open, so the action counts as dealt with.
bool TFrKvListJournal::OuvrirEnregistrement(int AButton) {
    if (AButton != Qt::LeftButton)
        return false;
    btEditClick();
    return true;
}

void TFrKvListJournal::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Held until the end of the method: while it lives flgDataChg makes the three handlers return
    // at once. Without it, filling and selecting in the combos could overwrite the parameters and
    // start refills midway.
    const TDataChgGuard garde(CompteurDataChg());
    TListJournalInfoParams *p = GetInfoParams();
    // The index really selected is written back, so an unset or out-of-range code becomes 0 and
    // the parameter agrees with what the combo shows. The next line does the same for the
    // operation.
    p->Ftypetable = RemplirCodesJournal(FTypeTable, TextesTablesJournal, p->Ftypetable.value_or(0));
    p->Ftypeoper = RemplirCodesJournal(FTypeoper, TextesOperationsJournal, p->Ftypeoper.value_or(0));

    FUtilisateurs->ClearItems();
    // Must come first and without an id: GuidUtilisateurJournal and the search below treat index 0
    // as every user.
    FUtilisateurs->AddItem(QStringLiteral("Voir Tout"));
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlUtilisateursJournal), true);
    for (q->Execute(); !q->Eof(); q->Next())
        FUtilisateurs->AddItem(q->AsString(1), TGUIDItem(q->AsUuid(0)));
    // A user given by the parameters wins over the saved position, which is looked at only when
    // they name none. A given user who is not in the list leaves the index at 0.
    int index = 0;
    if (!p->Fuser.IsEmpty()) {
        for (int i = 1; i < FUtilisateurs->ItemCount(); ++i)
            if (GetComboItemGuid(FUtilisateurs, i) == p->Fuser) {
                index = i;
                break;
            }
    } else {
        // The saved position is used only if it points at a user: with 5 entries, 1 to 4 are
        // accepted, while 5, 0 and -1 leave "Voir Tout" selected.
        const int saved = DefautFiltreListe(kvSt()->idx(SlotJournalUtilisateur), QStringLiteral("Fuser"));
        if (saved > 0 && saved < FUtilisateurs->ItemCount())
            index = saved;
    }
    FUtilisateurs->SetItemIndex(index);
    // Read back from the combo so that the statement filters on the user displayed; an id that was
    // not found is thereby replaced by the empty GUID.
    p->Fuser = GuidUtilisateurJournal(FUtilisateurs);
}

// Serves both directions: ARestore true reads the filters into the parameters, false stores them.
// The helpers return the value to keep in either case, hence the assignments.
void TFrKvListJournal::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListJournalInfoParams *p = GetInfoParams();
    p->Fuser = FiltreListeGuid(QStringLiteral("Fuser"), p->Fuser, ARestore);
    // The settings store supplies the default only when restoring; when saving, -1 is passed. The
    // operation filter below works alike.
    const int defTable =
        ARestore ? DefautFiltreListe(kvSt()->idx(SlotJournalTable), QStringLiteral("Ftypetable")) : -1;
    p->Ftypetable = FiltreListeEntierOpt(QStringLiteral("Ftypetable"), p->Ftypetable, ARestore, defTable);
    const int defOper =
        ARestore ? DefautFiltreListe(kvSt()->idx(SlotJournalOperation), QStringLiteral("Ftypeoper")) : -1;
    p->Ftypeoper = FiltreListeEntierOpt(QStringLiteral("Ftypeoper"), p->Ftypeoper, ARestore, defOper);
    // Whether the content beside the grid is shown goes with the window's settings.
    if (FSplitter) {
        // Sizes of {600, 200} mean the content is visible and {800, 0} that it was folded away,
        // while {0, 0} belongs to a splitter not yet laid out and counts as visible. Restoring a
        // visible content leaves the sizes as they are.
        const QList<int> tailles = FSplitter->sizes();
        // A splitter never laid out (all sizes 0) has folded nothing away.
        const bool visible = tailles.size() < 2 || tailles[1] > 0 || tailles[0] == 0;
        const bool restaure =
            FiltreListeBooleen(QStringLiteral("ContenuVisible"), visible, ARestore, false, -1);
        // Folded away rather than hidden, so that the splitter's handle brings it back.
        if (ARestore && !restaure)
            FSplitter->setSizes({1, 0});
    }
}

// The JSON is built inside the callback, from the parameters as they stand when it runs. It is
// bound under the name "param", which SqlJournal repeats for each filter.
void TFrKvListJournal::LoadParams() {
    view()->NeedParam(
        [this](TKvPgSql &q) { ParametreJournal(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param")); });
}

void TFrKvListJournal::Actualiser(const TGUID &AId) {
    const TListJournalInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    // The step captures local variables by reference, so it may run only during the RemplirGrille
    // call below and must not be kept after this method returns.
    etapes.Avant = [&] {
        SetTitleForm(QStringLiteral("Journal des opérations"));
        // A filter counts as active above 0, for codes as for dates; for the user, the empty GUID
        // is the inactive value.
        SurlignerFiltre(FTypeTable, p->Ftypetable.value_or(0) > 0);
        SurlignerFiltre(FTypeoper, p->Ftypeoper.value_or(0) > 0);
        SurlignerFiltre(FUtilisateurs, !p->Fuser.IsEmpty());
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
    };
    RemplirGrille(AId, QStringLiteral("TFrKvListJournal"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Handlers

TGUID TFrKvListJournal::IdFocus() const {
    // A negative index means no row has the focus, as in an empty grid; callers then get the empty
    // GUID and test for it.
    const int r = view()->FocusedRecordIndex();
    return r >= 0 ? VarVersGuid(view()->GetValueByColName(QStringLiteral("CODE"), r)) : TGUID::Empty();
}

// Keeps the focused id in the parameters and refreshes the memo. The content comes from a query of
// its own at each focus change, because the grid's statement does not select it. With no focused
// row the memo is emptied without a query.
void TFrKvListJournal::viewFocusedRecordChanged() {
    const TGUID id = IdFocus();
    GetInfoParams()->SetId(id);
    if (id.IsEmpty()) {
        FContenu->clear();
        return;
    }
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlContenuJournal), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    // Covers a row that can no longer be read and a row whose content is NULL; both empty the
    // memo, so the previous row's text does not linger.
    if (q->Eof() || q->AsIsNull(0))
        FContenu->clear();
    else
        FContenu->setPlainText(q->AsString(0));
}

// Asks the database again instead of using the grid's values, so that an element deleted since the
// last fill is noticed before anything is opened.
void TFrKvListJournal::btEditClick() {
    const TGUID id = IdFocus();
    if (id.IsEmpty())
        return;
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlContenuJournal), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    if (q->Eof())
        return;
    const int table = q->AsIsNull(1) ? 0 : q->AsInt32(1);
    const bool editable = !q->AsIsNull(3) && q->AsBoolean(3);
    // The target id is taken only when the element still exists and the journal row names one; an
    // empty GUID thus stands for nothing to open, whatever the cause.
    const TGUID element = editable && !q->AsIsNull(2) ? q->AsUuid(2) : TGUID::Empty();
    if (element.IsEmpty()) {
        // Only codes 2 to 4 have a form to open, so only they deserve the message: a deleted
        // article (3) reports that it is gone, while a login (1) or a tariff (5) does nothing.
        if (table >= 2 && table <= 4)
            Prompts::ShowInformation(QStringLiteral("L'élément journalisé n'existe plus."));
        return;
    }
    // Reached only with an element marked editable, hence with code 2, 3 or 4. Making another
    // table openable takes a branch in SqlContenuJournal, the bounds of the test above and a case
    // here.
    switch (table) {
    case 2:
        OuvrirDocument(element);
        break;
    case 3:
        OuvrirArticle(element);
        break;
    case 4:
        OuvrirTiers(element);
        break;
    default:
        break;
    }
}

void TFrKvListJournal::TypeTablePropertiesEditValueChanged() {
    // Ignores changes made by the program and a combo with no selection, whose index is -1.
    if (flgDataChg() || FTypeTable->ItemIndex() < 0)
        return;
    TListJournalInfoParams *p = GetInfoParams();
    // Choosing the entry already in force does not query again.
    if (p->Ftypetable && *p->Ftypetable == FTypeTable->ItemIndex())
        return;
    // Stored before the refill, because the statement's JSON is built from the parameters and not
    // from the combo. The call below is qualified because the Actualiser declared in this class
    // hides the base's name.
    p->Ftypetable = FTypeTable->ItemIndex();
    TFrBaseFiche::Actualiser();
}

// Same steps as the table filter: the parameter changes first, then the grid is refilled.
void TFrKvListJournal::TypeoperPropertiesChange() {
    if (flgDataChg() || FTypeoper->ItemIndex() < 0)
        return;
    TListJournalInfoParams *p = GetInfoParams();
    if (p->Ftypeoper && *p->Ftypeoper == FTypeoper->ItemIndex())
        return;
    p->Ftypeoper = FTypeoper->ItemIndex();
    TFrBaseFiche::Actualiser();
}

void TFrKvListJournal::UtilisateursPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    TListJournalInfoParams *p = GetInfoParams();
    // There is no test on the index here: a combo without a selection gives the empty GUID, so it
    // means every user just as "Voir Tout" does.
    const TGUID g = GuidUtilisateurJournal(FUtilisateurs);
    if (g == p->Fuser)
        return;
    p->Fuser = g;
    TFrBaseFiche::Actualiser();
}

void TFrKvListJournal::OuvrirDocument(const TGUID &AId) {
    OpenDocument(AId);
}

void TFrKvListJournal::OuvrirArticle(const TGUID &AId) {
    // The article form is reached through a callable held by ServicesCommandes, which spares this
    // list a dependency on the form. While none is set, a message is shown instead.
    if (const auto &fiche = ServicesCommandes().FicheArticleEdit)
        fiche(AId);
    else
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche article")));
}

void TFrKvListJournal::OuvrirTiers(const TGUID &AId) {
    // Works like OuvrirArticle, but the callable belongs to ServicesDocuments.
    if (const auto &fiche = ServicesDocuments().FicheClientEdit)
        fiche(AId);
    else
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche tiers")));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListJournal::TFoKvListJournal(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Journal des opérations"));
    resize(1100, 600);
}

// The parameters are ignored: whatever they hold, the window hosts this one frame class.
TFrBaseFicheClass TFoKvListJournal::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListJournal>();
}

namespace {
// A namespace-scope object carries the registration, which ties the identifier to the window class
// and to the parameter class its frame expects. GetInfoParams casts without a check, so the class
// given here must be the one named in the frame's constructor.
const TInscription gInscription([] {
    InscrireFenetre("{D572C388-0629-4514-B939-1F5B52172514}", FormeClasseOf<TFoKvListJournal>(),
                    InfoParamsClassOf<TListJournalInfoParams>(), true);
});
} // namespace
