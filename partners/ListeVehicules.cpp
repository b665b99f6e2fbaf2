/*
 * Shows the vehicles in a read-only PostgreSQL grid, with a toolbar and a context menu that act on
 * the focused row. The constructor sets the key, the query and the columns, then builds the bar;
 * CreateFrame starts the first load and Initialisation fills the "Nouv Doc" submenu. Editing and
 * document creation read their GUIDs from the focused row and end in OuvrirFiche or
 * NouveauDocument, the two virtual methods that open something. The window class hosts the frame,
 * and a static object registers it under a fixed GUID.
 */
#include "partners/ListeVehicules.h"

#include "data/KvCoreTypes.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/Docs.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/FicheVehicule.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QTableView>

#include <any>
#include <initializer_list>

namespace {

// Never-visited vehicles come first: PostgreSQL puts NULL first in a descending order.
const char *const SqlVehicules =
    "select V.id, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, U.NOM as IDUSER, V.DATECREATION, V.DATEMODIF, "
    "V.NOEUD, V.MARQUE, V.MATRICULE, V.codecli_id, V.CIRULATION,\r\n"
    "       V.GARANTIE, V.DATEGARANT, V.CHASSIS, V.TYPEV, V.PIC, V.ETAT, V.MOTEUR, V.OBSERVATION, "
    "V.MODEL,\r\n"
    "       V.LASTVISITE, V.NEXTVISITE, V.LASTKILOMETRE\r\n"
    "from VEHICULES V\r\n"
    "left join UTILISATEURS U on U.id = V.iduser_id\r\n"
    "join CLIENT C on C.id = V.codecli_id\r\n"
    "where V.datesuppression is null\r\n"
    "order by V.LASTVISITE desc, V.MARQUE, V.MODEL";

// Finds the category carried by a clicked menu item. A null sender, one that is not a TBarItem, or
// an item with data of another type gives the empty GUID, which OnAjoutFacture takes as nothing to
// do.
TGUID GuidElement(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    // The pointer form of any_cast answers null on a type mismatch, where the reference form would
    // throw.
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

} // namespace

TFrKvListeVehicules::TFrKvListeVehicules(QWidget *aOwner) : TFrBasekvSqlGrid(aOwner) {
    TKv7PgSqlGridView *v = view();
    // The row key is the vehicle id, the same field that the edit and document actions read
    // through GuidFocus.
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlVehicules)});
    ConstruireColonnes();
    ConstruireBarre();
}

// The first string of each entry names a field of SqlVehicules, written as in its select list,
// with the alias IDUSER standing for U.NOM. A field renamed in the query has to be renamed here
// too, and in the ColByName and GuidFocus calls.
void TFrKvListeVehicules::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    using enum TColonneListe::TVue;
    CreerColonnesListe(v, {
                              {"id", "id", Jamais, TGridEditorKind::Text},
                              {"CODECLIENT", "Code tièrs", Montree, TGridEditorKind::Text},
                              {"RAISONSOCIALE", "Raison sociale", Montree, TGridEditorKind::Text},
                              {"ADRESSE", "Adresss", Cachee, TGridEditorKind::Text},
                              {"IDUSER", "Utilisateur", Cachee, TGridEditorKind::Text},
                              {"DATECREATION", "Date créat", Cachee, TGridEditorKind::Date},
                              {"DATEMODIF", "Date modif", Cachee, TGridEditorKind::Date},
                              {"NOEUD", "Noeud", Cachee, TGridEditorKind::Text},
                              {"MARQUE", "Marque", Montree, TGridEditorKind::Text},
                              {"MODEL", "Modèle", Cachee, TGridEditorKind::Text},
                              {"MATRICULE", "Matricule", Montree, TGridEditorKind::Text},
                              {"codecli_id", "codecli_id", Jamais, TGridEditorKind::Text},
                              {"CIRULATION", "1ère ciruclation", Montree, TGridEditorKind::Date},
                              {"GARANTIE", "Garantie", Cachee, TGridEditorKind::Text},
                              {"DATEGARANT", "Date garantie", Cachee, TGridEditorKind::Date},
                              {"CHASSIS", "N° chassis", Cachee, TGridEditorKind::Text},
                              {"TYPEV", "Type", Cachee, TGridEditorKind::Text},
                              {"PIC", "Pic", Cachee, TGridEditorKind::Text},
                              {"ETAT", "Etat", Cachee, TGridEditorKind::Text},
                              {"MOTEUR", "Moteur", Cachee, TGridEditorKind::Text},
                              {"OBSERVATION", "Ovservation", Cachee, TGridEditorKind::Text},
                              {"LASTVISITE", "Der Visite", Montree, TGridEditorKind::Date},
                              {"NEXTVISITE", "Proch visite", Montree, TGridEditorKind::Date},
                              {"LASTKILOMETRE", "  Kilométrage", Cachee, TGridEditorKind::Calc},
                          });
    // These lookups rely on the columns declared just above, so they have to follow
    // CreerColonnesListe.
    TGridColumn *km = v->ColByName(QStringLiteral("LASTKILOMETRE"));
    km->SetDisplayFormat(QStringLiteral("#,0"));
    km->SetAlignment(TGridAlign::Center);
    FitemKey = v->ColByName(QStringLiteral("id"));

    GrilleEnLecture(v);
}

// Puts the frame's own three items first on the main bar, then the items that the bar manager
// already holds. Those are looked up by name, and a name the manager does not know is skipped.
void TFrKvListeVehicules::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtNewViheicule = new TBarButton(bm, QStringLiteral("btNewViheicule"));
    FbtNewViheicule->SetCaption(QStringLiteral("Nouveau"));
    FbtNewViheicule->SetHint(QStringLiteral("Ajouter un nouveau véhicule"));
    FbtNewViheicule->OnClick = [this](QObject *) { TraiterAction([this] { btNewViheiculeClick(); }); };
    // Created empty, since Initialisation fills it. The main bar and the pop-up menu share this
    // one object, so a single fill serves both.
    FNouvDoc = new TBarSubItem(bm, QStringLiteral("NouvDoc"));
    FNouvDoc->SetCaption(QStringLiteral("Nouv Doc"));
    FNouvDoc->SetHint(QStringLiteral("Nouveau document de réparation"));
    FbtEditerVehicule = new TBarButton(bm, QStringLiteral("btEditerVehicule"));
    FbtEditerVehicule->SetCaption(QStringLiteral("Editer"));
    FbtEditerVehicule->SetHint(QStringLiteral("Editer la fiche véhicule"));
    // OnDoubleClick tests this visibility, so hiding the button also turns off editing by double
    // click.
    FbtEditerVehicule->SetVisible(ivAlways);
    FbtEditerVehicule->OnClick = [this](QObject *) { TraiterAction([this] { btEditerVehiculeClick(); }); };
    bar->AddItem(FbtNewViheicule);
    bar->AddItem(FNouvDoc);
    bar->AddItem(FbtEditerVehicule);
    // The second argument of AddItem is true for bActualiser alone, because qstrcmp answers 0 when
    // the strings are equal.
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    // Printing and exports stay in the grid's pop-up menu; the list has no date sort.
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The menu reuses the item objects of the bar manager, so their click handlers are not wired a
    // second time.
    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    FPopupGrille->AddItem(FNouvDoc);
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, qstrcmp(n, "PrintView") == 0);
    QTableView *table = view()->Table();
    // Without this policy the table would not emit customContextMenuRequested.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as QTableView, Qt gives the position relative to the viewport, so it
    // is mapped from there and not from the table, whose headers would shift the menu.
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });
}

// The base frame is created before the load. The flag goes up before Actualiser so that it is
// already set while the first load runs.
void TFrKvListeVehicules::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    FPremiereActualisation = true;
    Actualiser(InfoParams()->Id());
}

void TFrKvListeVehicules::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Lives until the method returns, so it covers both the hiding of the date items and the
    // rebuilding of the menu.
    const TDataChgGuard garde(CompteurDataChg());
    // The list has no date filter.
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        if (TLayoutItem *i = LayoutBase()->FindItem(QLatin1String(n)))
            i->SetVisible(false);
    // Emptied before it is filled, so that a second Initialisation does not list the categories
    // twice.
    FNouvDoc->Clear();
    RemplirMenuCategoriesVehicules(FNouvDoc,
                                   [this](QObject *s) { TraiterAction([this, s] { OnAjoutFacture(s); }); });
}

void TFrKvListeVehicules::Actualiser(const TGUID &AId) {
    RemplirGrille(AId, QStringLiteral("TFrKvListeVehicules"));
}

// True means that the edit action ran, not that a form opened: with no focused vehicle
// btEditerVehiculeClick does nothing and the answer is still true.
bool TFrKvListeVehicules::OnDoubleClick() {
    if (FbtEditerVehicule->Visible() != ivAlways)
        return false;
    btEditerVehiculeClick();
    return true;
}

// The empty GUID asks the vehicle form for a new record.
void TFrKvListeVehicules::btNewViheiculeClick() {
    OuvrirFiche(TGUID::Empty());
}

void TFrKvListeVehicules::btEditerVehiculeClick() {
    // With no usable row the id is empty and must not reach OuvrirFiche, where it would stand for
    // a new vehicle.
    const TGUID id = GuidFocus(QStringLiteral("id"));
    if (!id.IsEmpty())
        OuvrirFiche(id);
}

// Needs three GUIDs: the category from the clicked item, the vehicle and its client from the
// focused row. If one is empty, nothing opens and no message is shown.
void TFrKvListeVehicules::OnAjoutFacture(QObject *ASender) {
    const TGUID cat = GuidElement(ASender);
    if (cat.IsEmpty())
        return;
    const TGUID vehicule = GuidFocus(QStringLiteral("id"));
    const TGUID client = GuidFocus(QStringLiteral("codecli_id"));
    if (!vehicule.IsEmpty() && !client.IsEmpty())
        NouveauDocument(cat, client, vehicule);
}

void TFrKvListeVehicules::OuvrirFiche(const TGUID &AId) {
    Formes().execute(FormeClasseOf<TFoKvFicheVehicule>(), [AId](TCustomInfoParams &p) { p.SetId(AId); });
}

void TFrKvListeVehicules::NouveauDocument(const TGUID &ACodeCat, const TGUID &AClient,
                                          const TGUID &AVehicule) {
    // The references are captured by value, so the callback does not depend on how long the
    // caller's GUIDs live.
    GetNewDocument(ACodeCat, [AClient, AVehicule](TDocInfoParams &p) {
        p.SetCodeCli(AClient);
        p.SetCodeVehicule(AVehicule);
    });
}

TFoKvListeVehicules::TFoKvListeVehicules(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des véhicules"));
    resize(980, 572);
}

TFrBaseFicheClass TFoKvListeVehicules::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeVehicules>();
}

namespace {
// Built at namespace scope, so the registration is set up without a call from elsewhere. The GUID
// identifies the window in it and has to differ from that of the other registered windows.
const TInscription gInscription([] {
    InscrireFenetre("{1D374D83-DA7F-41E0-884D-A3F38C67B5FF}", FormeClasseOf<TFoKvListeVehicules>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>(), true);
});
} // namespace
