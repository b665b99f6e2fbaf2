/*
 * Lists the discounts held in cliartpayrem, one row per client and article within a discount
 * category, and lets the user filter, edit, delete and add them. The category, client and article
 * ids in the parameter object drive everything: the filter handlers change them, and Actualiser
 * rebuilds the SQL from a kept template and reloads the grid. FInfos caches the categories in
 * combo order and FInfoIdx points at the chosen one, or is -1. That index must be recomputed by
 * ChercherInfo before a refresh reads it. The fill dialog takes the same three ids from its parent
 * list, writes row by row, and the list is refreshed after it closes.
 */
#include "settings/ListeRemiseArtCli.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7Progress.h"
#include "platform/ErrorSink.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>
#include <any>
#include <memory>
#include <tuple>

namespace {

// Template of the list query. With a null :cat, COALESCE compares cat.id with itself, so rows of
// all categories pass; with an id, only that category remains. The two block comments after "where
// true" are markers that Actualiser replaces with conditions starting with AND, which is why a
// condition that is already true stands before them. Left in place, they are plain SQL comments
// and filter nothing.
const char *const SqlRemisesListe =
    "select cap.id, cap.codecat_id, cap.codecli_id, cap.codeart_id, cap.remise, c.codeclient, "
    "c.raisonsociale, "
    "c.adresse, cc.categorie as catclient, a.codearticle, a.reference, a.designation, ca.categorie as "
    "catarticle\r\n"
    "from cliartpayrem cap\r\n"
    "join catpayrem cat on cat.id = cap.codecat_id and cat.id = COALESCE(:cat::uuid, cat.id)\r\n"
    "left join client c on c.id = cap.codecli_id\r\n"
    "left join catclient cc on cc.id = c.codecat_id\r\n"
    "left join article a on a.id = cap.codeart_id\r\n"
    "left join catarticle ca on ca.id = a.codecat_id\r\n"
    // A chosen client or article keeps its own rows only.
    "where true /*codecli*/ /*codeart*/\r\n"
    // Within an article, its clients in code order (a stable order from one refresh to the next).
    "order by a.codearticle, c.codeclient, cap.id";

// RemplirCategories reads these columns by position, from 0 for id to 6 for remise, so a change of
// order here must be made there too. The order by categorie is also the order of the combo items.
const char *const SqlRemisesCategories =
    "SELECT id, categorie, toutcli, toutart, verrou, typex, remise FROM catpayrem ORDER BY categorie";
// Writes the five settings of a category together, so the caller must supply all of them even when
// one changed.
const char *const SqlRemisesCategorieMaj =
    "UPDATE catpayrem SET toutcli = :toutcli, toutart = :toutart, verrou = "
    ":verrou, typex = :typex, remise = :remise WHERE id = :id";
// Offers only clients that are not marked as deleted and whose client category has typex 1 or 3,
// the same condition the fill dialog applies to its clients.
const char *const SqlRemisesClients = "select c.id, c.codeclient, c.raisonsociale, c.adresse, c.ville from "
                                      "client c join catclient ca on ca.id = "
                                      "c.codecat_id and ca.typex in (1,3) WHERE c.datesuppression IS NULL";
const char *const SqlRemisesArticles = "select A.id, A.codearticle, A.reference, A.designation, A.unite from "
                                       "ARTICLE A WHERE A.datesuppression IS NULL order by A.designation";
// Shared by the cell editor, the change of a selection and the fill dialog; all three rely on the
// parameter names rem and id.
const char *const SqlRemiseMaj = "UPDATE cliartpayrem SET remise = :rem WHERE id = :id";
// Has no rem parameter. ParcourirSelection relies on that absence to run this statement through
// the same loop as the update.
const char *const SqlRemiseSuppr = "DELETE FROM cliartpayrem WHERE id = :id";

// The left join keeps articles that have no discount yet for this client and category: they come
// with sel and remise null, and Executer then takes their existing discount as 0. The client and
// category tests sit in the join condition, because in the WHERE clause they would drop exactly
// those articles.
const char *const SqlDialogueArticles =
    "SELECT A.id, A.codecat_id, A.CODEARTICLE, A.REFERENCE, A.DESIGNATION, A.UNITE, CA.CATEGORIE, cap.id as "
    "sel, "
    "cap.remise FROM ARTICLE A JOIN CATARTICLE CA ON CA.id = A.codecat_id AND CA.TYPEX IN (1, 2, 3) LEFT "
    "JOIN "
    "cliartpayrem cap ON cap.codeart_id = A.id AND cap.codecli_id = :cli AND cap.codecat_id = :cat WHERE "
    "A.datesuppression IS NULL ORDER BY CA.categorie, A.CODEARTICLE";
// Mirror of the article query: the article is fixed, the clients vary, and clients without a
// discount stay listed with a null remise.
const char *const SqlDialogueClients =
    "SELECT c.id, c.codecat_id, c.codeclient, c.raisonsociale, c.adresse, c.regcom, c.matfiscal, "
    "cc.categorie, "
    "cap.id as sel, cap.remise FROM client c JOIN catclient cc ON cc.id = c.codecat_id AND cc.typex IN (1, "
    "3) "
    "LEFT JOIN cliartpayrem cap ON cap.codecli_id = c.id AND cap.codeart_id = :art AND cap.codecat_id = :cat "
    "WHERE c.datesuppression IS NULL ORDER BY cc.categorie, c.codeclient";
// Finds the discount row of one category, client and article. Executer updates the row when there
// is one and inserts otherwise.
const char *const SqlDialogueSelectArt =
    "SELECT id FROM cliartpayrem WHERE codecat_id = :cat AND codecli_id = :cli AND codeart_id = :art";
// The user id comes from the database function, with a fixed id in its place when that function
// returns null, so the column is never given a null by this statement.
const char *const SqlDialogueInsertArt =
    "INSERT INTO cliartpayrem (iduser_id, codecat_id, codecli_id, codeart_id, remise) VALUES "
    "(COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), :cat, :cli, "
    ":art, "
    ":rem)";
// Same parameter names as the article version, cat, cli and art, so that Executer can fill either
// statement by name and only swap which of cli and art varies.
const char *const SqlDialogueSelectCli =
    "SELECT id FROM cliartpayrem WHERE codecat_id = :cat AND codeart_id = :art AND codecli_id = :cli";
const char *const SqlDialogueInsertCli =
    "INSERT INTO cliartpayrem (iduser_id, codecat_id, codeart_id, codecli_id, remise) VALUES "
    "(COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), :cat, :art, "
    ":cli, "
    ":rem)";

const QString FormatRemise = QStringLiteral("#,0.00");
const QString TexteToutesRemises = QStringLiteral("Toutes les remises");

// Builds one filter drop-down. Each tuple gives a column's field name, its title and whether it
// shows. Titles are decoded as UTF-8 because they hold accents, while field names are plain ASCII.
// The SQL is set by the caller, and the database only later, in CreateFrame.
Tkv7ComboGrid *ChoixRemise(QWidget *AOwner, const char *ANom, const char *AEdit, const char *AStockage,
                           std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(ANom));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("id");
    p.EditField = QLatin1String(AEdit);
    p.StoringName = QLatin1String(AStockage);
    p.SetButtonClear(true);
    for (const auto &[nom, titre, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(nom);
        col.Title = QString::fromUtf8(titre);
        col.Visible = visible;
    }
    return c;
}

// The box is created without a parent; the caller places it in a layout group straight away.
TKvCheckBox *CaseRemise(const char *ANom, const char *ATexte, const char *AHint) {
    auto *c = new TKvCheckBox;
    c->setObjectName(QLatin1String(ANom));
    c->setText(QString::fromUtf8(ATexte));
    c->setToolTip(QString::fromUtf8(AHint));
    return c;
}

// A progress window over ACount rows, freed with the loop whatever happens.
std::unique_ptr<TFormProgress> ProgressionRemises(QWidget *AOwner, int ACount) {
    auto p = std::make_unique<TFormProgress>(AOwner);
    p->initialize();
    p->SetMinvalue(0);
    p->SetMaxvalue(ACount);
    p->show();
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeRemiseArtCliInfoParams::TListeRemiseArtCliInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {}

// When the source is of another parameter class, only the base part is copied and the fields below
// keep their values.
void TListeRemiseArtCliInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeRemiseArtCliInfoParams *>(&info)) {
        catpayremise = p->catpayremise;
        codecli = p->codecli;
        codeart = p->codeart;
        toutcli = p->toutcli;
        toutart = p->toutart;
        remise = p->remise;
        raisonsociale = p->raisonsociale;
        designation = p->designation;
    }
}

// Two sets are equal when their three filter ids are equal. The other fields are left out: they
// are labels or settings that go with those ids, so a set that differs only in remise or
// designation still counts as the same list. A parameter object of another class is never equal.
bool TListeRemiseArtCliInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeRemiseArtCliInfoParams *>(&info);
    return p && p->catpayremise == catpayremise && p->codecli == codecli && p->codeart == codeart;
}

// ---------------------------------------------------------------------------------------------
// Construction

TfrkvListeRemiseArtCli::TfrkvListeRemiseArtCli(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeRemiseArtCliInfoParams>()) {
    // The discounts belong to no exercise.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    // The statement is handed over as lines, cut at its line breaks. CreateFrame joins them with
    // the same separator to get the template back, so both must use the same one.
    v->SetSQL(QString::fromLatin1(SqlRemisesListe).split(QStringLiteral("\r\n")));
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
}

void TfrkvListeRemiseArtCli::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    using enum TColonneListe::TVue;
    constexpr TGridEditorKind texte = TGridEditorKind::Text;
    // The id columns are there for the code rather than the user: the id of a row is what the
    // updates and deletions use as their key. Actualiser later shows or hides the code, name and
    // designation columns according to the category.
    CreerColonnesListe(v, {
                              {"id", "id", Jamais, texte},
                              {"codecat_id", "codecat_id", Jamais, texte},
                              {"codecli_id", "codecli_id", Jamais, texte},
                              {"codeart_id", "codeart_id", Jamais, texte},
                              {"codeclient", "Code cli", Montree, texte, 100},
                              {"raisonsociale", "Raison sociale", Montree, texte, 220},
                              {"adresse", "Adresse", Cachee, texte},
                              {"catclient", "Cat clients", Cachee, texte},
                              {"codearticle", "Code art", Montree, texte, 110},
                              {"reference", "Référence", Cachee, texte},
                              {"designation", "Désignation", Montree, texte, 260},
                              {"remise", "Remise", Montree, TGridEditorKind::Calc, 110},
                              {"catarticle", "Cat articles", Cachee, texte},
                          });
    FitemKey = v->ColByName(QStringLiteral("id"));
    // "Remise" is the one cell the user types in; the rest is read-only.
    TGridColumn *remise = v->ColByName(QStringLiteral("remise"));
    remise->SetDisplayFormat(FormatRemise);
    remise->SetAlignment(TGridAlign::Right);
    remise->SetEditing(true);
    // The order matters: Editing is turned back on after GrilleEnLecture, so that the value set
    // here is the one that stands, and OptionsChanged comes last so that it applies the final
    // options. Without the second step the discount cell could not be relied on to accept typing.
    GrilleEnLecture(v);
    v->OptionsData().Editing = true;
    v->OptionsChanged();
}

// Lays out two rows. The first holds the filters, which choose what is listed; the second holds
// the settings of the chosen category, which are written to catpayrem as soon as one changes. The
// handlers are attached at the very end, so the starting values given to the editors while they
// are built do not reach them.
void TfrkvListeRemiseArtCli::ConstruireFiltres() {
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("GrpFiltre"), QStringLiteral("Panneau de filtrage"), 0);
    FPanneau->SetDirection(ldVertical);
    FPanneau->SetButtonsVisible(true);
    TLayoutGroup *ligne1 = FPanneau->AddGroup(QStringLiteral("grpFiltre1"));
    ligne1->SetDirection(ldHorizontal);
    ligne1->SetShowBorder(false);
    ligne1->SetShowCaption(false);
    TLayoutGroup *ligne2 = FPanneau->AddGroup(QStringLiteral("grpFiltre2"));
    ligne2->SetDirection(ldHorizontal);
    ligne2->SetShowBorder(false);
    ligne2->SetShowCaption(false);

    FcbCat = new TKvComboBox;
    FcbCat->setObjectName(QStringLiteral("cbCatRemArtCli"));
    FcbCat->setToolTip(QStringLiteral("Choisir une catégorie de remises articles clients"));
    FcbCat->SetTextHint(QStringLiteral("Categorie remises articles clients"));
    FcbCat->setMinimumWidth(220);
    ligne1->AddItem(QStringLiteral("itmCatRemArtCli"), FcbCat, QStringLiteral("Catégorie"));
    FClients = ChoixRemise(this, "Clients", "RAISONSOCIALE", "ClientsRAISONSOCIALE",
                           {{"CODECLIENT", "Code", true},
                            {"RAISONSOCIALE", "Raison sociale", true},
                            {"ADRESSE", "Adresse", false},
                            {"VILLE", "Ville", false}});
    FClients->Properties().SQL = QStringList{QString::fromLatin1(SqlRemisesClients)};
    FClients->setToolTip(QStringLiteral("Choisir un tièrs pour voir les remises"));
    FClients->SetTextHint(QStringLiteral("Choix d'un tièrs"));
    // The layout item is kept, not just the editor, because Actualiser hides the whole item when
    // the category concerns every client. The article filter below is kept for the same reason.
    FItmClients = ligne1->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Clients"));
    FArticles = ChoixRemise(this, "Articles", "DESIGNATION", "ArticlesDESIGNATION",
                            {{"CODEARTICLE", "Code", true},
                             {"REFERENCE", "Référence", false},
                             {"DESIGNATION", "Désignation", true},
                             {"UNITE", "U", true}});
    FArticles->Properties().SQL = QStringList{QString::fromLatin1(SqlRemisesArticles)};
    FArticles->setToolTip(QStringLiteral("Choisir un article pour voir les remises"));
    FArticles->SetTextHint(QStringLiteral("Choix d'un article"));
    FItmArticles = ligne1->AddItem(QStringLiteral("itmArticles"), FArticles, QStringLiteral("Articles"));

    FToutCli = CaseRemise("ToutCli", "Tous les clients", "Cette categorie concerne tous les clients");
    ligne2->AddItem(QStringLiteral("itmToutCli"), FToutCli)->SetShowCaption(false);
    FToutArt = CaseRemise("ToutArt", "Tous les articles", "Cette catégorie concerne tous les articles");
    ligne2->AddItem(QStringLiteral("itmToutArt"), FToutArt)->SetShowCaption(false);
    FVerrou =
        CaseRemise("Verrou", "Verrouiilage",
                   "Cette catégorie verrouille les montants des documents édités. (Pas de changement des "
                   "prix par l'utilisateur)");
    ligne2->AddItem(QStringLiteral("itmVerrou"), FVerrou)->SetShowCaption(false);
    // The position of a label carries meaning: the item at index n stands for typex n + 1, so
    // index 0 is stored as 1 and index 3 as 4. Inserting or moving a label would change what the
    // stored values show.
    FTypeRemise = new TKvComboBox;
    FTypeRemise->setObjectName(QStringLiteral("TypeRemise"));
    for (const char *t : {"1.- Remlise % ", "2.- Remise % modifie le prix", "3.- Remise en valeur ",
                          "4.- Remise en valeur modifie le prix"})
        FTypeRemise->AddItem(QString::fromUtf8(t));
    FTypeRemise->setMinimumWidth(200);
    FTypeRemise->setToolTip(QStringLiteral("Type de remise appliquée sur les articles vendus"));
    ligne2->AddItem(QStringLiteral("itmTypeRemise"), FTypeRemise, QStringLiteral("Type remise"));
    FRemise = new TKvCalcEdit;
    FRemise->setObjectName(QStringLiteral("Remise"));
    FRemise->SetDisplayFormat(FormatRemise);
    FRemise->SetEditValue(0.0);
    FRemise->setMinimumWidth(90);
    ligne2->AddItem(QStringLiteral("itmRemise"), FRemise, QStringLiteral("Remise"));

    // The category combo has its own handler because it changes the filter, while the five editors
    // after it share one that rewrites the category's whole row.
    SurChangement(FcbCat->OnEditValueChanged, [this] { cbCatRemArtCliPropertiesEditValueChanged(); });
    for (TCustomEdit *e :
         std::initializer_list<TCustomEdit *>{FToutCli, FToutArt, FVerrou, FTypeRemise, FRemise})
        SurChangement(e->OnEditValueChanged, [this] { catpayrtemPropertiesEditValueChanged(); });
    // The flag tells a choice from a clearing: with true the handler drops the filter, with false
    // it reads the selected record.
    SurChoix(FClients, [this](bool AEfface) { ClientsPropertiesSelectRecord(AEfface); });
    SurChoix(FArticles, [this](bool AEfface) { ArticlesPropertiesSelectRecord(AEfface); });
}

// Three buttons are created here; the others are looked up by name in the bar manager. A name that
// is not found is skipped, so the bar and the menu are simply shorter, with no error. The context
// menu reuses the same button objects, so both places run the same actions.
void TfrkvListeRemiseArtCli::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtRemplir = NouveauBouton(
        "btRemplir", "Remplissage", "Remplir la liste des remises articles clients",
        [this] { btRemplirClick(); }, (Qt::CTRL | Qt::Key_Insert).toCombined());
    FbtModifier = NouveauBouton(
        "modifier", "Modifier", "Modifier la remises des éléments sélectionnées", [this] { modifierClick(); },
        (Qt::CTRL | Qt::Key_M).toCombined());
    FbtSupprimer = NouveauBouton(
        "Supprimer", "Supprimer", "Supprimer les éléments sélectionnées", [this] { SupprimerClick(); },
        (Qt::CTRL | Qt::Key_Delete).toCombined());
    bar->AddItem(FbtRemplir, true);
    bar->AddItem(FbtModifier);
    bar->AddItem(FbtSupprimer);
    for (const char *n : {"bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    auto *popup = new TBarPopupMenu(bm, QStringLiteral("PopupRemises"));
    popup->AddItem(FbtRemplir);
    popup->AddItem(FbtModifier);
    popup->AddItem(FbtSupprimer);
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            popup->AddItem(item, qstrcmp(n, "bActualiser") == 0 || qstrcmp(n, "PrintView") == 0);
    QTableView *table = view()->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as QTableView the requested position is relative to the viewport,
    // hence the mapping through viewport() and not through the table, which would shift the menu
    // by the size of the headers.
    connect(table, &QWidget::customContextMenuRequested, this,
            [popup, table](const QPoint &p) { popup->Popup(table->viewport()->mapToGlobal(p)); });
}

void TfrkvListeRemiseArtCli::CreateFrame() {
    // The catalogue gives the buttons its short labels; the list keeps its own.
    GarderTextesBoutons({FbtRemplir, FbtModifier, FbtSupprimer}, [this] { TFrBasekvSqlGrid::CreateFrame(); });
    // Keeps the statement with its markers intact. It must be read before the first refresh,
    // because Actualiser replaces the view's SQL with a version in which markers may already be
    // used up.
    FSql = view()->GetSQL().join(QStringLiteral("\r\n"));
    {
        // Restoring the saved client and article sets values in the drop-downs. While the guard
        // lives, flgDataChg makes their handlers return at once, so the restoration neither
        // rewrites the parameters nor starts a refresh of its own; the single refresh comes at the
        // end of this method.
        const TDataChgGuard garde(CompteurDataChg());
        for (Tkv7ComboGrid *c : {FClients, FArticles}) {
            c->Properties().SetDatabase(GetFactDatabase());
            c->Properties().SetKvPropStore(kvSt());
        }
        const TListeRemiseArtCliInfoParams *p = GetInfoParams();
        if (!p->codecli.IsEmpty())
            FClients->SetKeyFieldValue(GUIDToString(p->codecli));
        if (!p->codeart.IsEmpty())
            FArticles->SetKeyFieldValue(GUIDToString(p->codeart));
    }
    // An amount typed in the "Remise" cell is written for its row at once.
    auto ancien = view()->OnEditValueChanged;
    // Chained, not replaced: the handler found on the view is copied first and still runs before
    // this one.
    view()->OnEditValueChanged = [this, ancien](TGridTableView *t, TGridColumn *c, int r,
                                                const QVariant &val) {
        if (ancien)
            ancien(t, c, r, val);
        // compare returns 0 when the names match, so any other column leaves here. Changes made
        // under a guard are the program's own and are not written either.
        if (flgDataChg() || !c ||
            view()->NomChampColonne(c).compare(QLatin1String("remise"), Qt::CaseInsensitive))
            return;
        TraiterAction([this, r, val] {
            const TGUID id = view()->GetGuidByColName(QStringLiteral("id"), r);
            if (id.IsEmpty())
                return;
            auto q = TKvPgSql::CreateWrite(QString::fromLatin1(SqlRemiseMaj), true);
            q->ParamByName(QStringLiteral("rem"))->SetAsFloat(val.toDouble());
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            q->Execute();
        });
    };
    FPremiereActualisation = true;
    TFrBaseFiche::Actualiser();
}

// The guard covers the filling of the category combo. RemplirCategories first selects the item for
// all discounts; if the combo's handler ran then, it would empty catpayremise before ChercherInfo
// had looked up the category the page was opened with.
void TfrkvListeRemiseArtCli::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    RemplirCategories();
}

// Parameters are filled by walking through those the query actually has, since CODECLI and CODEART
// exist only when Actualiser has replaced their markers. Asking for them by name each time would
// presume they are there. Names are compared in upper case, so :cat in the template and :CODECLI
// in the conditions are both matched.
void TfrkvListeRemiseArtCli::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        const TListeRemiseArtCliInfoParams *p = GetInfoParams();
        TKvPgParams &params = q.Params();
        for (int i = 0; i < params.Count(); ++i) {
            TKvPgParam *prm = params[i];
            const QString nom = prm->Name().toUpper();
            if (nom == QLatin1String("CAT"))
                prm->SetAsGuid(p->catpayremise);
            else if (nom == QLatin1String("CODECLI"))
                prm->SetAsGuid(p->codecli);
            else if (nom == QLatin1String("CODEART"))
                prm->SetAsGuid(p->codeart);
        }
    });
}

// The same lines serve both directions: ARestore is passed on and the returned id is stored back
// in the parameters. Only the three ids that Compare looks at are handled here, not the labels or
// the category settings.
void TfrkvListeRemiseArtCli::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeRemiseArtCliInfoParams *p = GetInfoParams();
    p->catpayremise = FiltreListeGuid(QStringLiteral("catpayremise"), p->catpayremise, ARestore);
    p->codecli = FiltreListeGuid(QStringLiteral("codecli"), p->codecli, ARestore);
    p->codeart = FiltreListeGuid(QStringLiteral("codeart"), p->codeart, ARestore);
}

// The text is that of the selected item, so with no category chosen it is the label for all
// discounts.
QString TfrkvListeRemiseArtCli::GetTitleNode() {
    return FcbCat->currentText();
}

// ---------------------------------------------------------------------------------------------
// Categories

void TfrkvListeRemiseArtCli::RemplirCategories() {
    FcbCat->BeginUpdate();
    try {
        // The items and FInfos are emptied together because each item refers to its category by an
        // index into that vector.
        FcbCat->ClearItems();
        FInfos.clear();
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlRemisesCategories), true);
        for (q->Execute(); !q->Eof(); q->Next()) {
            TInfoCatRemArtCli i;
            i.id = q->AsUuid(0);
            // Only the exact text O counts as yes; any other value reads as false. The update
            // handler writes O or N accordingly.
            i.toutcli = q->AsString(2) == QLatin1String("O");
            i.toutart = q->AsString(3) == QLatin1String("O");
            i.verrou = q->AsString(4) == QLatin1String("O");
            i.typeremise = q->AsInt32(5);
            i.remise = q->AsFloat64(6);
            // The size is taken before push_back, so it is the index the record is about to get: 0
            // for the first category, 1 for the second.
            FcbCat->AddItem(q->AsString(1), int(FInfos.size()));
            FInfos.push_back(i);
        }
        // This last item carries no index. The combo's handler recognises it by that and empties
        // the category filter. Being added after the categories, it leaves their item positions
        // equal to their positions in FInfos.
        FcbCat->SetItemIndex(FcbCat->AddItem(TexteToutesRemises));
    } catch (...) {
        // The update lock is released on failure too, otherwise the combo would stay locked after
        // the exception.
        FcbCat->EndUpdate();
        throw;
    }
    FcbCat->EndUpdate();
    ChercherInfo();
    if (FInfoIdx >= 0) {
        TListeRemiseArtCliInfoParams *p = GetInfoParams();
        const TInfoCatRemArtCli &i = FInfos[size_t(FInfoIdx)];
        p->toutcli = i.toutcli;
        p->toutart = i.toutart;
        p->remise = i.remise;
        FcbCat->BeginUpdate();
        // FInfoIdx is used directly as an item position, which holds because the items were added
        // in the order of FInfos. With no match, the block is skipped and the item for all
        // discounts stays selected.
        FcbCat->SetItemIndex(FInfoIdx);
        FcbCat->EndUpdate();
    }
}

// Sets FInfoIdx from the category id in the parameters. The result is -1 for an empty id and also
// for an id that is not among the loaded categories; the other methods test for a negative index
// before they touch FInfos.
void TfrkvListeRemiseArtCli::ChercherInfo() {
    FInfoIdx = -1;
    const TGUID &cat = GetInfoParams()->catpayremise;
    if (cat.IsEmpty())
        return;
    for (size_t i = 0; i < FInfos.size(); ++i)
        if (FInfos[i].id == cat) {
            FInfoIdx = int(i);
            return;
        }
}

void TfrkvListeRemiseArtCli::cbCatRemArtCliPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    TListeRemiseArtCliInfoParams *p = GetInfoParams();
    const std::any &objet = FcbCat->ItemObject(FcbCat->ItemIndex());
    // The pointer form of any_cast returns null instead of throwing when the item holds no int,
    // which is the case of the item for all discounts. The bounds test then protects the access to
    // FInfos.
    const int *index = std::any_cast<int>(&objet);
    if (index && *index >= 0 && *index < int(FInfos.size()))
        p->catpayremise = FInfos[size_t(*index)].id;
    else
        p->catpayremise = TGUID::Empty();
    // Must come before the refresh: the preparation step reads FInfoIdx to set the editors, the
    // columns and the SQL, and would otherwise show the previous category.
    ChercherInfo();
    Actualiser(TGUID::Empty());
}

// Writes the chosen category back to catpayrem whenever one of its five settings changes. With no
// single category chosen there is no row to update, so nothing is written. Changes made by
// Actualiser to show a category run under a guard and stop here as well.
void TfrkvListeRemiseArtCli::catpayrtemPropertiesEditValueChanged() {
    if (flgDataChg() || FInfoIdx < 0)
        return;
    TInfoCatRemArtCli &info = FInfos[size_t(FInfoIdx)];
    // A type the drop-down has no item for (a palier or unique discount) stays as stored.
    const int type = FTypeRemise->ItemIndex() >= 0 ? FTypeRemise->ItemIndex() + 1 : info.typeremise;
    const double remise = FRemise->EditValue().toDouble();
    auto q = TKvPgSql::CreateWrite(QString::fromLatin1(SqlRemisesCategorieMaj), true);
    const auto oui = [](bool v) { return v ? QStringLiteral("O") : QStringLiteral("N"); };
    q->ParamByName(QStringLiteral("toutcli"))->SetAsString(oui(FToutCli->isChecked()));
    q->ParamByName(QStringLiteral("toutart"))->SetAsString(oui(FToutArt->isChecked()));
    q->ParamByName(QStringLiteral("verrou"))->SetAsString(oui(FVerrou->isChecked()));
    q->ParamByName(QStringLiteral("typex"))->SetAsInteger(type);
    q->ParamByName(QStringLiteral("remise"))->SetAsFloat(remise);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(info.id);
    q->Execute();
    // The cached copy follows only once the statement has succeeded. If Execute throws, FInfos
    // keeps the earlier values, and the next refresh shows those again.
    info.toutcli = FToutCli->isChecked();
    info.toutart = FToutArt->isChecked();
    info.verrou = FVerrou->isChecked();
    info.typeremise = type;
    info.remise = remise;
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TfrkvListeRemiseArtCli::Actualiser(const TGUID &AId) {
    TListeRemiseArtCliInfoParams *p = GetInfoParams();
    // A parameter set marked in error is not loaded; the grid and the SQL are left as they are.
    if (p->flgError)
        return;
    TEtapesRemplissage etapes;
    // The preparation is packed as a step and handed to RemplirGrille instead of being run here.
    // It brings the title, editors, columns, SQL and filter highlights in line with the
    // parameters.
    etapes.Avant = [this, p] {
        SetTitleForm(FcbCat->currentText());
        if (FInfoIdx >= 0) {
            const TInfoCatRemArtCli &i = FInfos[size_t(FInfoIdx)];
            {
                // Setting the five editors one after the other would otherwise call their shared
                // handler after the first of them, and write a row that mixes the new category's
                // value with the four left from the previous one.
                const TDataChgGuard garde(CompteurDataChg());
                FToutCli->setChecked(i.toutcli);
                FToutArt->setChecked(i.toutart);
                FVerrou->setChecked(i.verrou);
                // Turns the stored type into an item index. With four labels, typex 1 gives index
                // 0 and typex 4 gives 3, while 0 or 5 gives -1, which selects nothing. The update
                // handler then sees the negative index and keeps the stored type.
                FTypeRemise->SetItemIndex(
                    i.typeremise >= 1 && i.typeremise <= FTypeRemise->ItemCount() ? i.typeremise - 1 : -1);
                FRemise->SetEditValue(i.remise);
            }
            // When the category concerns every client there is none to choose, so the filter and
            // the client columns disappear together; the article side works alike.
            FItmClients->SetVisible(!i.toutcli);
            FItmArticles->SetVisible(!i.toutart);
            TKv7PgSqlGridView *v = view();
            for (const char *c : {"codeclient", "raisonsociale"})
                if (TGridColumn *col = v->ColByName(QLatin1String(c)))
                    col->SetVisible(!i.toutcli);
            for (const char *c : {"codearticle", "designation"})
                if (TGridColumn *col = v->ColByName(QLatin1String(c)))
                    col->SetVisible(!i.toutart);
        }
        // A chosen client or article keeps its own rows, unless the category concerns every
        // client (or every article): its rows have none, and the filter is hidden.
        const TInfoCatRemArtCli *info = FInfoIdx >= 0 ? &FInfos[size_t(FInfoIdx)] : nullptr;
        // Each refresh starts from a fresh copy of the template. Working on the view's current SQL
        // would fail from the second refresh on, since a replaced marker is gone and an old
        // condition would remain after its filter was cleared.
        QString sql = FSql;
        if (!p->codeart.IsEmpty() && !(info && info->toutart))
            RemplacerMarqueurSql(sql, QStringLiteral("codeart"), QStringLiteral("AND A.id = :CODEART"));
        if (!p->codecli.IsEmpty() && !(info && info->toutcli))
            RemplacerMarqueurSql(sql, QStringLiteral("CODECLI"), QStringLiteral("AND C.id = :CODECLI"));
        view()->SetSQL(sql.split(QStringLiteral("\r\n")));
        SurlignerFiltre(FcbCat, !p->catpayremise.IsEmpty());
        SurlignerFiltre(FClients, !p->codecli.IsEmpty());
        SurlignerFiltre(FArticles, !p->codeart.IsEmpty());
    };
    RemplirGrille(AId, QStringLiteral("TfrkvListeRemiseArtCli"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TfrkvListeRemiseArtCli::ClientsPropertiesSelectRecord(bool AEfface) {
    if (flgDataChg())
        return;
    TListeRemiseArtCliInfoParams *p = GetInfoParams();
    if (!AEfface) {
        // An empty key leaves the client filter as it was; the name and the list are refreshed all
        // the same.
        const TGUID id = ClefChoix(FClients);
        if (!id.IsEmpty())
            p->codecli = id;
        const TSelectedRecords &r = FClients->SelectedRecords();
        p->raisonsociale =
            r.empty() ? QString()
                      : FClients->View()->GetValueByColName(QStringLiteral("RAISONSOCIALE"), r[0]).toString();
        TFrBaseFiche::Actualiser();
    } else if (!p->codecli.IsEmpty()) {
        // Reached only when a client was set, so clearing a filter that is already empty causes no
        // reload.
        p->codecli = TGUID::Empty();
        p->raisonsociale.clear();
        TFrBaseFiche::Actualiser();
    }
}

// Same course as for the client, applied to the article id and its designation. The two filters
// are independent and may be set together, in which case both conditions enter the SQL.
void TfrkvListeRemiseArtCli::ArticlesPropertiesSelectRecord(bool AEfface) {
    if (flgDataChg())
        return;
    TListeRemiseArtCliInfoParams *p = GetInfoParams();
    if (!AEfface) {
        const TGUID id = ClefChoix(FArticles);
        if (!id.IsEmpty())
            p->codeart = id;
        const TSelectedRecords &r = FArticles->SelectedRecords();
        p->designation =
            r.empty() ? QString()
                      : FArticles->View()->GetValueByColName(QStringLiteral("DESIGNATION"), r[0]).toString();
        TFrBaseFiche::Actualiser();
    } else if (!p->codeart.IsEmpty()) {
        p->codeart = TGUID::Empty();
        p->designation.clear();
        TFrBaseFiche::Actualiser();
    }
}

// ---------------------------------------------------------------------------------------------
// Actions

void TfrkvListeRemiseArtCli::btRemplirClick() {
    {
        // The list must be the dialog's parent: that is where the dialog finds the category,
        // client and article to work on. MontrerDialogue, when set, takes the place of the modal
        // exec.
        TkvDialogemiseArtCli dialogue(this);
        if (MontrerDialogue)
            MontrerDialogue(&dialogue);
        else
            dialogue.exec();
    }
    // Refreshes without looking at how the dialog ended, because its Close button rejects even
    // after rows have been written.
    TFrBaseFiche::Actualiser();
}

void TfrkvListeRemiseArtCli::modifierClick() {
    QString texte = QStringLiteral("0.00");
    if (!Prompts::InputText(QStringLiteral("Valeur de la remise"),
                            QStringLiteral("Saisir un nombre pour la remise"), texte))
        return;
    double remise = 0;
    // A text that is no number ends the action without a message and without writing anything,
    // just like a cancelled prompt.
    if (!TryStrToFloat(texte.trimmed(), remise))
        return;
    ModifierRemises(remise);
}

void TfrkvListeRemiseArtCli::SupprimerClick() {
    if (Prompts::Confirm(QStringLiteral("Voulez-vous supprimer les remises sélectionnées ?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    SupprimerRemises();
}

void TfrkvListeRemiseArtCli::ModifierRemises(double ARemise) {
    ParcourirSelection(QString::fromLatin1(SqlRemiseMaj), ARemise);
}

// The amount passed is not used, because the delete statement has no parameter to take it.
void TfrkvListeRemiseArtCli::SupprimerRemises() {
    ParcourirSelection(QString::fromLatin1(SqlRemiseSuppr), 0);
}

// Runs one statement for each selected row, either the update or the deletion. The query is
// created once and its parameters are refilled for each row. An empty selection returns before any
// window opens.
void TfrkvListeRemiseArtCli::ParcourirSelection(const QString &ASql, double ARemise) {
    TKv7PgSqlGridView *v = view();
    TGridDataController *dc = v->DataController();
    const int n = dc->SelectedRecordCount();
    if (n == 0)
        return;
    // The rows are read before the first statement: the list is read again only at the end.
    std::vector<TGUID> ids;
    ids.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        ids.push_back(v->GetGuidByColName(QStringLiteral("id"), dc->SelectedRecordIndex(i)));
    {
        std::unique_ptr<TFormProgress> progression = ProgressionRemises(this, n);
        auto q = TKvPgSql::CreateWrite(ASql, true);
        // FindParam is used for rem because the delete statement lacks it: the null result is
        // tested in the loop. The id parameter is expected in both statements and is asked for by
        // name.
        TKvPgParam *rem = q->Params().FindParam(QStringLiteral("rem"));
        TKvPgParam *id = q->ParamByName(QStringLiteral("id"));
        int fait = 0;
        // Each row is its own transaction: a failure stops here, the rows before stay written and
        // the list shows them.
        try {
            // A row without an id is passed over but still counted, so the progress reaches its
            // maximum of n in every completed run.
            for (const TGUID &g : ids) {
                if (!g.IsEmpty()) {
                    if (rem)
                        rem->SetAsFloat(ARemise);
                    id->SetAsGuid(g);
                    q->Execute();
                }
                // What the user types waits for the loop's end, so nothing else starts meanwhile.
                progression->Avancer(++fait, {}, QEventLoop::ExcludeUserInputEvents);
            }
        } catch (...) {
            // The progress window is closed before the list reloads, and the exception then goes
            // on to the caller. On a normal run the end of the enclosing block closes it, again
            // ahead of the refresh.
            progression.reset();
            TFrBaseFiche::Actualiser();
            throw;
        }
    }
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeRemiseArtCli::TFoKvListeRemiseArtCli(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste Remises Articles clients"));
    resize(833, 637);
}

// The window shows the same page class whatever parameters it is given.
TFrBaseFicheClass TFoKvListeRemiseArtCli::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrkvListeRemiseArtCli>();
}

// ---------------------------------------------------------------------------------------------
// Fill dialog

namespace {

// Builds a grid for the fill dialog: the technical columns first, then the caller's, then the
// discount. The query still has unset parameters at this point, so nothing is loaded here;
// OuvrirListes supplies them and fills the grid.
TKv7PgSqlGridView *VueDialogueRemises(QWidget *AOwner, const char *ANom, const char *ASql,
                                      std::initializer_list<TColonneListe> AColonnes) {
    auto *v = new TKv7PgSqlGridView(AOwner);
    v->setObjectName(QLatin1String(ANom));
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(ASql)});
    using enum TColonneListe::TVue;
    CreerColonnesListe(v, {{"id", "id", Jamais, TGridEditorKind::Text},
                           {"codecat_id", "codecat_id", Jamais, TGridEditorKind::Text},
                           {"sel", "sel", Jamais, TGridEditorKind::Text}});
    CreerColonnesListe(v, AColonnes);
    CreerColonnesListe(v, {{"remise", "Remise", Montree, TGridEditorKind::Calc, 80}});
    TGridColumn *r = v->ColByName(QStringLiteral("remise"));
    r->SetDisplayFormat(FormatRemise);
    r->SetAlignment(TGridAlign::Right);
    GrilleEnLecture(v);
    v->Navigator().Visible = true;
    v->OptionsChanged();
    // Unlike the page's list, the discount cell is not typed in here. The rate comes from the
    // editor below the grid and is written only by the run.
    v->SetReadOnly(true);
    v->SetDatabase(GetFactDatabase());
    return v;
}

} // namespace

TkvDialogemiseArtCli::TkvDialogemiseArtCli(QWidget *AOwner) : QDialog(AOwner) {
    setWindowTitle(QStringLiteral("Ajouter des entrées dans Liste remises articles clients"));
    resize(890, 672);
    using enum TColonneListe::TVue;
    auto *racine = new QVBoxLayout(this);
    // Builds one of the two groups, articles or clients, and hands the created editor, check box
    // and button back through the reference parameters, which are the dialog's own members. It
    // must therefore be called before anything is attached to them. Both Close buttons reject the
    // dialog.
    const auto groupe = [this, racine](const char *ATitre, TKv7PgSqlGridView *AVue, TKvCalcEdit *&ARemise,
                                       TKvCheckBox *&AModifier, const char *ACase, QPushButton *&AExec) {
        auto *g = new QGroupBox(QString::fromUtf8(ATitre), this);
        auto *l = new QVBoxLayout(g);
        AVue->setParent(g);
        l->addWidget(AVue, 1);
        auto *p = new QGroupBox(QStringLiteral("Paramètres"), g);
        auto *lp = new QHBoxLayout(p);
        lp->addWidget(new QLabel(QStringLiteral("Remise"), p));
        ARemise = new TKvCalcEdit(p);
        ARemise->SetDisplayFormat(FormatRemise);
        ARemise->SetEditValue(0.0);
        lp->addWidget(ARemise);
        AModifier = new TKvCheckBox(p);
        AModifier->setText(QString::fromUtf8(ACase));
        lp->addWidget(AModifier);
        lp->addStretch(1);
        AExec = new QPushButton(QStringLiteral("Exécuter..."), p);
        lp->addWidget(AExec);
        auto *fermer = new QPushButton(QStringLiteral("Fermer"), p);
        lp->addWidget(fermer);
        connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
        l->addWidget(p);
        racine->addWidget(g, 1);
        return g;
    };
    FViewArt = VueDialogueRemises(this, "ViewArticles", SqlDialogueArticles,
                                  {{"codearticle", "Code article", Montree, TGridEditorKind::Text, 100},
                                   {"reference", "Référence", Montree, TGridEditorKind::Text, 90},
                                   {"designation", "Désignation", Montree, TGridEditorKind::Text, 250},
                                   {"unite", "Unité", Montree, TGridEditorKind::Text, 60},
                                   {"categorie", "Catégorie", Montree, TGridEditorKind::Text, 150}});
    FGrpArt =
        groupe("Articles", FViewArt, FRemiseArt, FModifArt, "Modifier les remises existantes", FExecArt);
    FViewCli = VueDialogueRemises(this, "ViewClients", SqlDialogueClients,
                                  {{"codeclient", "Code client", Montree, TGridEditorKind::Text, 90},
                                   {"raisonsociale", "Raison sociale", Montree, TGridEditorKind::Text, 190},
                                   {"adresse", "Adresse", Montree, TGridEditorKind::Text, 150},
                                   {"regcom", "Registre com", Montree, TGridEditorKind::Text, 100},
                                   {"matfiscal", "Matricule fiscal", Montree, TGridEditorKind::Text, 110},
                                   {"categorie", "Catégorie", Montree, TGridEditorKind::Text, 110}});
    FGrpCli = groupe("Clients", FViewCli, FRemiseCli, FModifCli, "Modifier les remises des clients existants",
                     FExecCli);
    // A rate the user typed is meant: the question about an untouched rate is no longer asked.
    for (TKvCalcEdit *e : {FRemiseArt, FRemiseCli})
        e->OnEditValueChanged = [this](QObject *) { FRemiseEditee = true; };
    // The click goes through TraiterAction because the run rethrows database errors after
    // reloading the grids.
    connect(FExecArt, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btExecuteArtClick(); }); });
    connect(FExecCli, &QPushButton::clicked, this, [this] { TraiterAction([this] { btexecuterClick(); }); });
    // Centres the dialog on the owner's window. At 890 by 672 its own centre is (444, 335), so
    // with the window centred on (800, 500) the dialog is moved to (356, 165).
    if (AOwner && AOwner->window())
        move(AOwner->window()->geometry().center() - rect().center());
    // Comes last because it shows or hides the groups and fills the grids that were built above.
    OuvrirListes();
}

TkvDialogemiseArtCli::~TkvDialogemiseArtCli() = default;

// Takes the three ids from the parent list and reloads the grids that apply. It is called at
// opening and again after each run, so that new discounts show. If the parent is not the expected
// page, the ids stay empty and both groups are hidden.
void TkvDialogemiseArtCli::OuvrirListes() {
    FCat = FCli = FArt = TGUID::Empty();
    if (const auto *liste = dynamic_cast<const TfrkvListeRemiseArtCli *>(parent())) {
        const TListeRemiseArtCliInfoParams *p = liste->GetInfoParams();
        FCat = p->catpayremise;
        FCli = p->codecli;
        FArt = p->codeart;
    }
    // The groups cross over: articles are offered for a chosen client, and clients for a chosen
    // article. With both chosen both groups show; with neither, none does.
    FGrpArt->setVisible(!FCli.IsEmpty());
    FGrpCli->setVisible(!FArt.IsEmpty());
    if (!FCli.IsEmpty()) {
        FViewArt->NeedParam([this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("cli"))->SetAsGuid(FCli);
            q.ParamByName(QStringLiteral("cat"))->SetAsGuid(FCat);
        });
        FViewArt->FillGrid(true);
    }
    if (!FArt.IsEmpty()) {
        FViewCli->NeedParam([this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("art"))->SetAsGuid(FArt);
            q.ParamByName(QStringLiteral("cat"))->SetAsGuid(FCat);
        });
        FViewCli->FillGrid(true);
    }
}

// Asks for confirmation when no rate has been typed, so that the initial 0 is not applied by
// mistake. The single flag covers both groups and is not reset here, so typing in either editor
// ends the question for the rest of the dialog. The format shows two decimals and up to four: 0
// reads 0.00, while 2.125 keeps its third decimal.
bool TkvDialogemiseArtCli::CheckRemiseValue(double ARemise) {
    if (FRemiseEditee)
        return true;
    return Prompts::Confirm(QStringLiteral("Vous n'avez pas édité la valeur de la remise\r\n") +
                                QStringLiteral("Actuellement elle vaut ") +
                                FormatFloat(QStringLiteral("#,0.00##"), ARemise) + QStringLiteral("\r\n") +
                                QStringLiteral("Voulez-vous garder cette valeur ?"),
                            pbYesNo) == TPromptResult::Yes;
}

// The last argument states that the articles vary and the client is fixed; it must agree with the
// grid and the two statements passed with it.
void TkvDialogemiseArtCli::btExecuteArtClick() {
    Executer(FViewArt, FRemiseArt, FModifArt, QString::fromLatin1(SqlDialogueSelectArt),
             QString::fromLatin1(SqlDialogueInsertArt), true);
}

void TkvDialogemiseArtCli::btexecuterClick() {
    Executer(FViewCli, FRemiseCli, FModifCli, QString::fromLatin1(SqlDialogueSelectCli),
             QString::fromLatin1(SqlDialogueInsertCli), false);
}

// Applies the rate to the selected rows of one grid. Existing discounts are kept unless the box is
// ticked or they are 0. The rate is confirmed before the selection is counted, so the question may
// appear even when nothing is selected.
void TkvDialogemiseArtCli::Executer(TKv7PgSqlGridView *AView, TKvCalcEdit *ARemise, TKvCheckBox *AModifier,
                                    const QString &ASelect, const QString &AInsert, bool AParArticle) {
    const double remise = ARemise->EditValue().toDouble();
    if (!CheckRemiseValue(remise))
        return;
    TGridDataController *dc = AView->DataController();
    const int n = dc->SelectedRecordCount();
    if (n == 0)
        return;
    // What the run reads of each selected row, before the first statement.
    struct TLigneRemise {
        // The record index serves only to focus the row during the run; the statements use the
        // key.
        int Record;
        TGUID Cle;
        double Existante;
    };
    std::vector<TLigneRemise> lignes;
    lignes.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int r = dc->SelectedRecordIndex(i);
        lignes.push_back({r, AView->GetGuidByColName(QStringLiteral("id"), r),
                          AView->GetValueByColName(QStringLiteral("remise"), r).toDouble()});
    }
    const bool remplacer = AModifier->isChecked();
    {
        std::unique_ptr<TFormProgress> progression = ProgressionRemises(this, n);
        auto select = TKvPgSql::CreateRead(ASelect, true);
        auto maj = TKvPgSql::CreateWrite(QString::fromLatin1(SqlRemiseMaj), true);
        auto ajout = TKvPgSql::CreateWrite(AInsert, true);
        // autre names the parameter that stays the same for the whole run and propre the one that
        // changes with each row. By article, cli is fixed to FCli and art varies; by client, art
        // is fixed to FArt and cli varies.
        const QString autre = AParArticle ? QStringLiteral("cli") : QStringLiteral("art");
        const QString propre = AParArticle ? QStringLiteral("art") : QStringLiteral("cli");
        const TGUID &fixe = AParArticle ? FCli : FArt;
        for (TKvPgSql *q : {select.get(), ajout.get()}) {
            // The category and the fixed side are set once, ahead of the loop; only the row's own
            // key and the rate are set again for each row.
            q->ParamByName(QStringLiteral("cat"))->SetAsGuid(FCat);
            q->ParamByName(autre)->SetAsGuid(fixe);
        }
        int fait = 0;
        // Each row is its own transaction: a failure stops the run there, the rows before stay
        // written and the grids show them.
        try {
            for (const TLigneRemise &l : lignes) {
                // The condition groups as (existing is 0 or replace) before the question mark.
                // With a typed rate of 10 and an existing 5, the value is 5 when the box is
                // unticked and 10 when it is ticked; an existing 0 gives 10 either way.
                const double valeur = l.Existante == 0 || remplacer ? remise : l.Existante;
                select->ParamByName(propre)->SetAsGuid(l.Cle);
                // Whether a discount row exists is asked again now, not taken from the sel column,
                // which dates from the filling of the grid. A row added in between is then updated
                // and not inserted a second time.
                select->Execute();
                if (!select->Eof()) {
                    maj->ParamByName(QStringLiteral("rem"))->SetAsFloat(valeur);
                    // The key is the id of the discount row just found, not l.Cle, which is the id
                    // of an article or a client.
                    maj->ParamByName(QStringLiteral("id"))->SetAsGuid(select->AsUuid(0));
                    maj->Execute();
                } else {
                    ajout->ParamByName(propre)->SetAsGuid(l.Cle);
                    ajout->ParamByName(QStringLiteral("rem"))->SetAsFloat(valeur);
                    ajout->Execute();
                }
                // The result is closed before the same query runs again with the next row's key.
                select->Close();
                // The row being done is focused when the window paints (focusing each row would cost
                // more than its statements); what the user types waits for the loop's end.
                progression->Avancer(
                    ++fait, [&] { dc->SetFocusedRecordIndex(l.Record); }, QEventLoop::ExcludeUserInputEvents);
            }
        } catch (...) {
            progression.reset();
            // Reloads the grids so that they show the rows written before the failure, then lets
            // the exception go on. The progress window has already been closed by then.
            OuvrirListes();
            throw;
        }
    }
    OuvrirListes();
}

namespace {
// This object at namespace scope carries the registration of the page and its window, so no other
// function here has to be called for it. The window is registered together with its parameter
// class, the one the page's constructor also names, and the two must stay the same.
const TInscription gInscriptionListeRemises([] {
    InscrirePage(PageClasseOf<TfrkvListeRemiseArtCli>(), TSD_LISTEREMISEART);
    InscrireFenetre("{DDE16DFF-AEDF-4871-AAAC-86CAD14515E2}", FormeClasseOf<TFoKvListeRemiseArtCli>(),
                    InfoParamsClassOf<TListeRemiseArtCliInfoParams>());
});
} // namespace
