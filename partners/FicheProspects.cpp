/*
 * Edits one sales tour: a header row of PROSPECVENTE and the clients it visits, rows of
 * LISTEPROSPECVENTE. Actualiser loads the header into a data set bound to the editors and copies
 * the clients into the grid's memory source. Adding, removing and dragging clients change only
 * that memory and mark the list as modified. SauverFiche then writes the header and the difference
 * between grid and table in one transaction, and SupprimerFiche likewise stamps both as deleted.
 * An empty Id in the parameters means a tour not yet written, so it has to be emptied before a
 * blank tour is asked for. Loads run under a data-change guard, which keeps the visit-order check
 * box from renumbering the rows it is being filled with.
 */
#include "partners/FicheProspects.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/TailleFenetre.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/ValidateurMajuscules.h"
#include "partners/ListeClient.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <QtCore/QSet>
#include <initializer_list>

namespace {

// A tour stamped with datesuppression gives no row here, which is how Actualiser notices that it
// was deleted. A null USEORDRE reads as unchecked and a null OBSERVATION as an empty text.
const char *const SqlSelect =
    "SELECT id, NOM, COALESCE(USEORDRE, FALSE) AS USEORDRE, COALESCE(OBSERVATION, '')::varchar(255) AS "
    "OBSERVATION\r\n"
    "FROM PROSPECVENTE\r\n"
    "WHERE id = :id AND datesuppression IS NULL";

// The creator (iduser_id) is left to the table's trigger: the session's user, or a refusal. The
// key is drawn by the record before the save, so that the saved tour is read back at once.
const char *const SqlInsert = "INSERT INTO PROSPECVENTE (id, NOM, USEORDRE, OBSERVATION)\r\n"
                              "VALUES (:id, :NOM, :USEORDRE, :OBSERVATION)\r\n"
                              "RETURNING id";

// Writing DATEMODIF here means that any save reaching this statement dates the tour, even when its
// three fields keep their values.
const char *const SqlUpdate =
    "UPDATE PROSPECVENTE SET NOM = :NOM, USEORDRE = :USEORDRE, OBSERVATION = :OBSERVATION,\r\n"
    "  DATEMODIF = CURRENT_TIMESTAMP\r\n"
    "WHERE (id = :id)";

// Deletion is a date on the row, never a DELETE. It touches the header alone: the client rows are
// stamped by SqlSupprClientsTournee in the same transaction.
const char *const SqlDelete = "UPDATE PROSPECVENTE SET datesuppression = CURRENT_TIMESTAMP,\r\n"
                              "  DATEMODIF = CURRENT_TIMESTAMP\r\n"
                              "WHERE (id = :id)";

// The balance comes from the tour's own row, as stored when the client was added, not from the
// client's present accounts. The identity and position come from CLIENT and follow its changes.
// The order by nordre matters beyond display: record indexes become the visit order when
// Renumeroter runs.
const char *const SqlClients =
    "SELECT LP.id, LP.codeprospec_id, LP.codecli_id, COALESCE(LP.soldeactuel, 0) AS soldeactuel,\r\n"
    "  LP.datecreation, LP.datemodif, COALESCE(LP.nordre, 0) AS nordre,\r\n"
    "  C.codeclient, C.raisonsociale, C.adresse, C.ville, C.tel, C.commune,\r\n"
    "  C.activite, C.segmentation,\r\n"
    "  COALESCE(C.gpslatitude, 0) AS gpslatitude, COALESCE(C.gpslongitude, 0) AS gpslongitude\r\n"
    "FROM LISTEPROSPECVENTE LP\r\n"
    "JOIN CLIENT C ON C.id = LP.codecli_id\r\n"
    "WHERE LP.codeprospec_id = :code AND LP.datesuppression IS NULL\r\n"
    "ORDER BY LP.nordre, C.raisonsociale";

// Read once for each client being added. Unlike SqlClients it computes the balance, as the sum
// over the client's soldeactuel rows of the current period, 0 when there are none; that figure is
// then kept in the tour's row.
const char *const SqlClient =
    "SELECT C.codeclient, C.raisonsociale, C.adresse, C.ville, C.tel, C.commune,\r\n"
    "  C.activite, C.segmentation,\r\n"
    "  COALESCE(C.gpslatitude, 0) AS gpslatitude, COALESCE(C.gpslongitude, 0) AS gpslongitude,\r\n"
    "  COALESCE((SELECT SUM(SA.solde) FROM soldeactuel SA\r\n"
    "            WHERE SA.codeperiode_id = public.get_current_period_id() AND SA.codecli_id = C.id), 0)\r\n"
    "    AS soldeactuel\r\n"
    "FROM CLIENT C\r\n"
    "WHERE C.id = :id";

// Names are compared without case or outer spaces, so " Nord" collides with "NORD". The tour's own
// row is left out by its id. The test for a null id is needed because "id <> NULL" is never true
// in SQL and would let every duplicate through. Names of deleted tours can be used again.
const char *const SqlNomExistant = "SELECT 1 FROM PROSPECVENTE\r\n"
                                   "WHERE UPPER(TRIM(NOM)) = UPPER(TRIM(:nom))\r\n"
                                   "  AND (id <> :id OR :id IS NULL)\r\n"
                                   "  AND datesuppression IS NULL\r\n"
                                   "LIMIT 1";

// Gives the state of the table at the moment of saving, against which EnregistrerClients compares
// the grid.
const char *const SqlClientsVivants =
    "SELECT id FROM LISTEPROSPECVENTE WHERE codeprospec_id = :codeprospec_id AND datesuppression IS NULL";

// Clearing datesuppression brings back a row that was deleted elsewhere after this grid was
// loaded: a client still on screen at the save stays in the tour.
const char *const SqlMajClient =
    "UPDATE LISTEPROSPECVENTE SET codecli_id = :codecli_id, soldeactuel = :soldeactuel, nordre = :nordre,\r\n"
    "  datesuppression = NULL, datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE id = :id";

// The returned id goes back to the grid once the transaction is committed, so that the next save
// updates this row instead of inserting it a second time.
const char *const SqlAjoutClient =
    "INSERT INTO LISTEPROSPECVENTE (codeprospec_id, codecli_id, soldeactuel, nordre)\r\n"
    "VALUES (:codeprospec_id, :codecli_id, :soldeactuel, :nordre)\r\n"
    "RETURNING id";

// Removes one client from the tour by its row id; the row stays in the table with its date of
// deletion.
const char *const SqlSupprClient =
    "UPDATE LISTEPROSPECVENTE SET datesuppression = CURRENT_TIMESTAMP, datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE id = :id";

// Only live rows are stamped, so clients removed earlier keep the date of their own removal.
const char *const SqlSupprClientsTournee =
    "UPDATE LISTEPROSPECVENTE SET datesuppression = CURRENT_TIMESTAMP, datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE codeprospec_id = :codeprospec_id AND datesuppression IS NULL";

// The rows of a tour are written with the session's user as their creator: without one the
// database refuses them, and the user is told why before anything is written.
const char *const SqlUtilisateurSession = "SELECT public.get_current_user_id()";

// Zero is not empty: "0" has a character, so a stored order or balance of 0 is kept and only a
// null or blank cell takes the default in EnregistrerClients.
bool EstVide(const QVariant &AValue) {
    return !AValue.isValid() || AValue.isNull() || AValue.toString().trimmed().isEmpty();
}

// Identifiers are held in the grid as text. An empty one becomes an empty string, and in the
// column colId that string marks a row not yet inserted.
QString TexteGuid(const TGUID &AId) {
    return AId.IsEmpty() ? QString() : GuidToText(AId);
}

// The cast is unchecked and holds because Construire gives the view a TGridMemorySource and
// nothing here replaces it. It must not be called before that point.
TGridMemorySource *SourceDe(TGridTableView *AView) {
    return static_cast<TGridMemorySource *>(AView->DataController()->CustomDataSource());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TFicheProspectsInfoParams::TFicheProspectsInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {
    // Set before GetAccAuto, which reads it to find the rights.
    FCompoType = TCT_CLIENT;
    GetAccAuto();
}

// Parameters of another class are accepted: the base part is copied and CodeClient keeps its
// value.
void TFicheProspectsInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TFicheProspectsInfoParams *>(&info))
        CodeClient = p->CodeClient;
}

// Recomputes the rights from the component type and the category as they stand now; a later change
// of either takes effect only when this is called again.
void TFicheProspectsInfoParams::GetAccAuto() const {
    FAutorisation = GetAccessCompe(FCompoType, FCodeCat);
    FAutorisation.Assigned = true;
}

// ---------------------------------------------------------------------------------------------
// Frame: design

TFrKvFicheProspects::TFrKvFicheProspects(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheProspectsInfoParams>()), FSrcProspect(&FProspect) {
    FProspect.SetName(QStringLiteral("Prospect"));
    Construire();
}

TFrKvFicheProspects::~TFrKvFicheProspects() = default;

// Builds the header editors, the grid and the two client buttons. Nothing is read from the
// database here: the editors are bound to a data set that is still closed, and the grid starts on
// an empty memory source.
void TFrKvFicheProspects::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    TLayoutGroup *entete = root->AddLigne(QStringLiteral("grpProspection"));
    entete->SetCaption(QStringLiteral("Prospection"));
    entete->SetShowCaption(true);
    // Makes an upper-case text editor bound to a field of the header. The length limit is counted
    // in characters and stops the typing before the database has to refuse the text.
    auto texte = [&](const char *ANom, const char *AChamp, int ALongueur) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(ANom));
        e->setMaxLength(ALongueur);
        e->setValidator(new TValidateurMajuscules(e));
        e->SetDataBinding(&FSrcProspect, QLatin1String(AChamp));
        return e;
    };
    FtxProspect = texte("txProspect", "NOM", 50);
    // 255 matches the varchar(255) to which SqlSelect casts the observation, so a text typed at
    // full length is read back whole.
    FtxObservation = texte("txObservation", "OBSERVATION", 255);
    entete->AddItem(QStringLiteral("itmProspect"), FtxProspect, QStringLiteral("Prospection"))
        ->SetAlignHorz(ahClient);
    entete->AddItem(QStringLiteral("itmObservation"), FtxObservation, QStringLiteral("Observation"))
        ->SetAlignHorz(ahClient);
    FCheckOrdre = new TKvCheckBox;
    FCheckOrdre->setObjectName(QStringLiteral("CheckOrdre"));
    FCheckOrdre->setText(QStringLiteral("Utiliser l'ordre de visite"));
    FCheckOrdre->SetDataBinding(&FSrcProspect, QStringLiteral("USEORDRE"));
    entete->AddItem(QStringLiteral("itmCheckOrdre"), FCheckOrdre)->SetShowCaption(false);

    FView = new TKv7PgSqlGridView;
    FView->setObjectName(QStringLiteral("View"));
    FView->SetKeyFieldName(QStringLiteral("id"));
    // Jamais hides a column and keeps it out of the customization list, for the technical ids;
    // Cachee hides it but lets the user bring it back; Montree shows it from the start.
    enum TVue { Jamais, Cachee, Montree };
    struct TCol {
        TColonne Item;
        const char *Nom, *Legende;
        TVue Vue;
        TGridEditorKind Genre;
        const char *Format;
        TGridAlign Alignement;
    };
    // The entries must stay in the order of TColonne. Cells are addressed everywhere by that
    // enumeration, so a column added in one place only would shift the values under the wrong
    // captions; the assertion in the loop catches this in debug builds.
    for (const TCol &c : std::initializer_list<TCol>{
             {colId, "id", "id", Jamais, TGridEditorKind::Text, "", TGridAlign::Left},
             {colCodeProspec, "CODEPROSPEC", "codeprospec_id", Jamais, TGridEditorKind::Text, "",
              TGridAlign::Left},
             {colCodeCli, "CODECLI", "codecli_id", Jamais, TGridEditorKind::Text, "", TGridAlign::Left},
             {colNordre, "NORDRE", "N° Ordre", Montree, TGridEditorKind::Calc, "#,0;-#,0;#",
              TGridAlign::Center},
             {colCodeClient, "CODECLIENT", "Code client", Montree, TGridEditorKind::Text, "",
              TGridAlign::Left},
             {colRaisonSociale, "RAISONSOCIALE", "Raison sociale", Montree, TGridEditorKind::Text, "",
              TGridAlign::Left},
             {colAdresse, "ADRESSE", "Adresse", Montree, TGridEditorKind::Text, "", TGridAlign::Left},
             {colVille, "VILLE", "Ville", Montree, TGridEditorKind::Text, "", TGridAlign::Left},
             {colTel, "TEL", "Téléphone", Montree, TGridEditorKind::Text, "", TGridAlign::Left},
             {colSoldeActuel, "SOLDEACTUEL", "Solde actuel", Montree, TGridEditorKind::Calc, "#,0.00",
              TGridAlign::Right},
             {colDateCreation, "DATECREATION", "Date création", Cachee, TGridEditorKind::Date, "",
              TGridAlign::Left},
             {colDateModif, "DATEMODIF", "Date modif", Cachee, TGridEditorKind::Date, "", TGridAlign::Left},
             {colCommune, "COMMUNE", "Commune", Cachee, TGridEditorKind::Text, "", TGridAlign::Left},
             {colActivite, "ACTIVITE", "Activité", Cachee, TGridEditorKind::Text, "", TGridAlign::Left},
             {colSegmentation, "SEGMENTATION", "Segmentation", Cachee, TGridEditorKind::Text, "",
              TGridAlign::Left},
             {colGpsLatitude, "GPSLATITUDE", "Latitude GPS", Cachee, TGridEditorKind::Calc, "",
              TGridAlign::Right},
             {colGpsLongitude, "GPSLONGITUDE", "Longitude GPS", Cachee, TGridEditorKind::Calc, "",
              TGridAlign::Right},
         }) {
        TGridColumn *col = FView->CreateColumn();
        Q_ASSERT(col->Index() == c.Item);
        col->SetName(QStringLiteral("View") + QLatin1String(c.Nom));
        // Captions carry accents and are decoded as UTF-8; the names and formats are plain ASCII,
        // for which Latin-1 is enough.
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetVisible(c.Vue == Montree);
        col->SetVisibleForCustomization(c.Vue != Jamais);
        col->SetEditorKind(c.Genre);
        // No cell is typed in directly. The rows change through the buttons and the drag, which
        // also keep the numbering and the modified mark in step.
        col->SetEditing(false);
        if (*c.Format)
            col->SetDisplayFormat(QLatin1String(c.Format));
        col->SetAlignment(c.Alignement);
    }
    FView->Columns(colSoldeActuel)->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0.00"));
    FView->Columns(colCodeClient)->SetFooterSummary(TGridSummaryKind::Count, QStringLiteral("0"));
    // All later reads and writes of the rows go through this source; the view is passed to it as
    // its owner argument.
    FView->DataController()->SetCustomDataSource(new TGridMemorySource(FView));

    TGridOptionsData &d = FView->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    FView->SetReadOnly(true);
    FView->OptionsView().Footer = true;
    FView->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    // Several rows can be checked for removal. The check marks are separate from the focused row,
    // which is the one a drag moves.
    FView->OptionsSelection().MultiSelect = true;
    FView->OptionsSelection().MultiSelectMode = TGridMultiSelectMode::Persistent;
    FView->OptionsSelection().CheckBoxIndicator = true;
    FView->OptionsSelection().CheckBoxDataRows = true;
    FView->OptionsSelection().CheckBoxGroupRows = true;
    FView->OptionsSelection().CheckBoxColumnHeader = true;
    FView->OptionsBehavior().DragFocusing = true;
    FView->FindPanel().InfoText = QStringLiteral("Rechercher ...");
    TGridNavigatorOptions &nav = FView->Navigator();
    for (int b : {6, 7, 8, 9, 10, 11, 12})
        nav.ButtonVisible[b] = false;
    FView->OptionsChanged();
    FView->ShowFindPanel();
    FView->setMinimumHeight(200);
    // A row pressed and dragged onto another is moved there (see eventFilter).
    FView->Table()->viewport()->installEventFilter(this);
    TLayoutItem *itmGrille = root->AddItem(QStringLiteral("Grid"), FView);
    itmGrille->SetShowCaption(false);
    itmGrille->SetAlignHorz(ahClient);
    itmGrille->SetAlignVert(avClient);

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpClients"));
    auto bouton = [&](const char *ANom, const char *ATexte) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setAutoDefault(false);
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbtAjouterClients = bouton("btAjouterClients", "Ajouter des clients");
    FbtSuppClients = bouton("btSuppClients", "Supprimer les clients sélectionnés");
    connect(FbtAjouterClients, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btAjouterClientsClick(); }); });
    connect(FbtSuppClients, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btSuppClientsClick(); }); });
    // Assigned after the columns exist, because the handler shows or hides colNordre. It is also
    // called while a tour is being loaded, hence the guard tested in CheckOrdreChange.
    FCheckOrdre->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { CheckOrdreChange(); }); };
}

// Has to run before the first Actualiser, which opens FProspect with this select. Insert, update
// and delete statements share the parameter names of the fields they write.
void TFrKvFicheProspects::InitComponent() {
    FProspect.SetDatabase(GetFactDatabase());
    FProspect.SetSQL(QString::fromLatin1(SqlSelect));
    FProspect.SetSQLInsert(QString::fromLatin1(SqlInsert));
    FProspect.SetSQLUpdate(QString::fromLatin1(SqlUpdate));
    FProspect.SetSQLDelete(QString::fromLatin1(SqlDelete));
}

// Takes a record index, not the row position on screen; the two differ once the user sorts or
// filters the grid.
QVariant TFrKvFicheProspects::Valeur(int ARecord, TColonne AColonne) const {
    return FView->DataController()->Value(ARecord, AColonne);
}

// ---------------------------------------------------------------------------------------------
// Frame: life cycle

void TFrKvFicheProspects::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser(InfoParams()->Id());
}

// Before the first load the data set is closed and there is nothing to refresh; CreateFrame does
// that load itself.
void TFrKvFicheProspects::TypeXChange() {
    if (FProspect.Active())
        Actualiser(InfoParams()->Id());
}

// Shows the tour AId or, with an empty id, the one named by the parameters; a blank tour appears
// when both are empty. Callers wanting a blank one therefore empty the parameters' Id first, as
// AjoutProspect and SupprimerFiche do, or the old tour would come back.
void TFrKvFicheProspects::Actualiser(const TGUID &AId) {
    TFicheProspectsInfoParams *p = InfoParams();
    {
        // Covers the whole load: filling the bound check box would otherwise run CheckOrdreChange
        // and replace the stored visit numbers.
        const TDataChgGuard g(CompteurDataChg());
        // The measured refresh of the framework passes no id: it reloads the tour on screen.
        TGUID id = AId.IsEmpty() ? p->Id() : AId;
        FProspect.Close();
        FProspect.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        FProspect.Open();
        if (!id.IsEmpty() && FProspect.IsEmpty())
            id = TGUID::Empty(); // deleted meanwhile: a blank tour instead
        // Stored back before the rest, since CanModify and the title are read for this tour, and
        // since the id may just have been emptied for a deleted one.
        p->SetId(id);
        if (id.IsEmpty()) {
            FProspect.Append();
            FProspect.FieldByName(QStringLiteral("USEORDRE"))->SetAsBoolean(false);
            // A blank tour is opened for typing whatever the state left by the previous one, which
            // may have been read-only.
            Setreadonly(false);
        } else {
            Setreadonly(!p->CanModify());
        }
        ChargerClients(id);
        // Comes after the header is loaded, because the column's visibility follows the check box
        // and not a value from the clients.
        AfficherOrdre();
    }
    SetTitleForm(GetTitleForm());
    // Last, so that the assignments made by the load do not count as the user's changes.
    SetModifiedByUser(false);
}

// Replaces the grid's rows by the tour's live clients, or empties it for a blank tour. In both
// cases the list then matches the database, so its modified mark is dropped.
void TFrKvFicheProspects::ChargerClients(const TGUID &ATournee) {
    std::vector<TLigne> lignes;
    if (!ATournee.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlClients), true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(ATournee);
        for (q->Execute(); !q->Eof(); q->Next()) {
            // One cell for each column of TColonne. A null date is not copied and leaves its cell
            // invalid, which displays as blank instead of as a date of zero.
            TLigne l(colNombre);
            l[colId] = TexteGuid(q->AsUuid(QStringLiteral("id")));
            l[colCodeProspec] = TexteGuid(q->AsUuid(QStringLiteral("codeprospec_id")));
            l[colCodeCli] = TexteGuid(q->AsUuid(QStringLiteral("codecli_id")));
            l[colSoldeActuel] = q->AsFloat64(QStringLiteral("soldeactuel"));
            for (auto [c, n] :
                 {std::pair{colDateCreation, "datecreation"}, std::pair{colDateModif, "datemodif"}})
                if (!q->AsIsNull(QLatin1String(n)))
                    l[c] = DateTime::ToQDateTime(q->AsDateTime(QLatin1String(n)));
            l[colNordre] = q->AsInt32(QStringLiteral("nordre"));
            for (auto [c, n] :
                 {std::pair{colCodeClient, "codeclient"}, std::pair{colRaisonSociale, "raisonsociale"},
                  std::pair{colAdresse, "adresse"}, std::pair{colVille, "ville"}, std::pair{colTel, "tel"},
                  std::pair{colCommune, "commune"}, std::pair{colActivite, "activite"},
                  std::pair{colSegmentation, "segmentation"}})
                l[c] = q->AsString(QLatin1String(n));
            l[colGpsLatitude] = q->AsFloat64(QStringLiteral("gpslatitude"));
            l[colGpsLongitude] = q->AsFloat64(QStringLiteral("gpslongitude"));
            lignes.push_back(std::move(l));
        }
    }
    RemplacerLignes(lignes);
    FListModified = false;
}

// Returns a copy in record order. Callers rearrange the copy and give it back to RemplacerLignes,
// so the grid is never seen half changed.
std::vector<TFrKvFicheProspects::TLigne> TFrKvFicheProspects::Lignes() const {
    TGridDataController *dc = FView->DataController();
    std::vector<TLigne> lignes(size_t(dc->RecordCount()), TLigne(colNombre));
    for (int r = 0; r < dc->RecordCount(); ++r)
        for (int c = 0; c < colNombre; ++c)
            lignes[size_t(r)][size_t(c)] = dc->Value(r, c);
    return lignes;
}

// Rewrites all the records at once, between BeginUpdate and EndUpdate. The check marks are lost,
// so a caller that depends on them reads them first, as btSuppClientsClick does. Cells beyond the
// end of a short row are left unset, and extra ones are ignored.
void TFrKvFicheProspects::RemplacerLignes(const std::vector<TLigne> &ALignes) {
    TGridMemorySource *source = SourceDe(FView);
    TGridDataController *dc = FView->DataController();
    dc->BeginUpdate();
    // The check marks name records by index: they mean nothing once the rows moved.
    dc->ClearSelection();
    source->SetRecordCount(0);
    source->SetRecordCount(int(ALignes.size()));
    for (size_t r = 0; r < ALignes.size(); ++r)
        for (int c = 0; c < colNombre && c < int(ALignes[r].size()); ++c)
            source->SetValue(int(r), c, ALignes[r][size_t(c)]);
    source->DataChanged();
    dc->EndUpdate();
    // The columns fit the clients shown.
    FView->ApplyBestFit();
}

// Asks the editor rather than the data set, so the answer is the user's latest choice even before
// it is posted.
bool TFrKvFicheProspects::OrdreUtilise() const {
    return FCheckOrdre->isChecked();
}

// Touches the display only. With the column hidden, the numbers stay in the records and are still
// saved.
void TFrKvFicheProspects::AfficherOrdre() {
    FView->Columns(colNordre)->SetVisible(OrdreUtilise());
}

// Gives the records 1 to n in their present order, over any earlier numbers: a tour loaded with
// 10, 20, 20 becomes 1, 2, 3. It does not mark the list as modified; the actions that add, remove
// or move rows do so after calling it.
void TFrKvFicheProspects::Renumeroter() {
    TGridMemorySource *source = SourceDe(FView);
    const int n = FView->DataController()->RecordCount();
    for (int r = 0; r < n; ++r)
        source->SetValue(r, colNordre, r + 1);
    source->ValuesChanged();
}

// Two marks are needed: FListModified tells SauverFiche that the clients changed even if no header
// field did, and the other one tells the framework that the record has something to save.
void TFrKvFicheProspects::MarquerListeModifiee() {
    FListModified = true;
    SetModifiedByUser(true);
}

// Built from the editor's text, so it must be asked for after the header is loaded or saved.
QString TFrKvFicheProspects::GetTitleForm() {
    return QStringLiteral("Fiche prospection : ") + FtxProspect->text();
}

void TFrKvFicheProspects::LectureSeuleChange(bool AReadOnly) {
    // The frame may stand without a host window, in which case there is no button to hide.
    // Dragging needs nothing here: ViewDragOver asks for the read-only state at each move.
    if (TFoBase *host = HostWindow())
        host->ItmValider()->SetVisible(!AReadOnly);
    FbtAjouterClients->setEnabled(!AReadOnly);
    FbtSuppClients->setEnabled(!AReadOnly);
}

// AjouterFiche refuses on a true result, and SauverFiche then skips the name check and leaves the
// matter to the base class.
bool TFrKvFicheProspects::isEmpty() const {
    // Only a tour not yet written counts as empty: an existing tour whose fields were all cleared
    // goes through the name check instead of being dropped without a word.
    return InfoParams()->Id().IsEmpty() && FtxProspect->text().trimmed().isEmpty() &&
           FtxObservation->text().trimmed().isEmpty() && FView->DataController()->RecordCount() == 0;
}

// ---------------------------------------------------------------------------------------------
// Frame: add, save, delete

bool TFrKvFicheProspects::AjouterFiche() {
    // Starts a blank tour without saving the current one; AjoutProspect is the way that saves
    // first. A false result means that nothing was changed on screen.
    if (!InfoParams()->CanAdd() || Getreadonly() || isEmpty())
        return false;
    {
        const TDataChgGuard g(CompteurDataChg());
        FProspect.Append();
        FProspect.FieldByName(QStringLiteral("USEORDRE"))->SetAsBoolean(false);
        RemplacerLignes({});
        AfficherOrdre();
    }
    InfoParams()->SetId(TGUID::Empty());
    FListModified = false;
    SetModifiedByUser(false);
    return true;
}

void TFrKvFicheProspects::AjoutProspect() {
    TFicheProspectsInfoParams *p = InfoParams();
    // The flag is cleared first because it, and not the result of SauverFiche, tells a failure:
    // SauverFiche also returns false when there was simply nothing to write, and a new tour must
    // follow in that case.
    p->flgError = false;
    SauverFiche();
    if (p->flgError)
        return;
    // Without this line Actualiser would take its empty argument as a request to reload the tour
    // just saved.
    p->SetId(TGUID::Empty());
    Actualiser(TGUID::Empty());
    if (FtxProspect->isEnabled() && FtxProspect->isVisible())
        FtxProspect->setFocus();
}

// Checks the name before anything is written, and on failure sets flgError, shows the message and
// puts the cursor back in the editor. Renaming a tour to its own name in another case passes,
// since its own row is left out of the search.
bool TFrKvFicheProspects::VerifierNom() {
    const QString nom = FtxProspect->text().trimmed();
    QString erreur;
    if (nom.isEmpty()) {
        erreur = QStringLiteral("Le nom de la prospection ne peut pas être vide.");
    } else {
        const TField *fid = FProspect.FindField(QStringLiteral("id"));
        // A new tour has no key at this point, SauverFiche drawing it only afterwards, so its id
        // is empty and all the live tours are searched.
        const TGUID id = fid && !fid->IsNull() ? fid->AsGuid() : TGUID::Empty();
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlNomExistant), true);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(nom);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
        if (!q->Eof())
            erreur = QStringLiteral("Ce nom de prospection existe déjà.");
    }
    if (erreur.isEmpty())
        return true;
    InfoParams()->flgError = true;
    Prompts::ShowError(erreur);
    if (FtxProspect->isEnabled() && FtxProspect->isVisible())
        FtxProspect->setFocus();
    return false;
}

// Returns true only when header and clients were written and committed. False covers a refused
// name, a failure and a save with nothing to do; flgError separates the first two from the last.
bool TFrKvFicheProspects::SauverFiche() {
    TFicheProspectsInfoParams *p = InfoParams();
    if (isEmpty())
        return TFrBaseFiche::SauverFiche();
    if (!VerifierNom())
        return false;
    // Taken before the base class saves, because the value is needed again afterwards to decide
    // whether the clients are written too.
    const bool change = FListModified || ModifiedByUser();

    // What the header held before the save: a save that fails after the header was written is
    // rolled back, and the record goes back to these values, still to be saved.
    const bool nouveau = p->Id().IsEmpty();
    const TGUID avant = p->Id();
    QString nom, observation;
    bool ordre = false;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (FProspect.State() == dsBrowse && !FProspect.IsEmpty() && change) {
            // The header is written (and its DATEMODIF) even when only the clients changed.
            FProspect.Edit();
            FProspect.FieldByName(QStringLiteral("NOM"))->SetAsString(FtxProspect->text());
        }
        // A key already drawn is kept: an attempt that stopped without rebuilding the record goes
        // on with the same id.
        if (FProspect.State() == dsInsert && FProspect.FieldByName(QStringLiteral("id"))->IsNull()) {
            const TGUID id = TGUID::New();
            FProspect.FieldByName(QStringLiteral("id"))->SetAsGuid(id);
            // The select's parameter still holds the id of the last load; it must follow the new
            // key for the inserted row to be found when it is read back.
            FProspect.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        }
        // Copied after the pending edit is set up and before the save, so these are the user's
        // values, not those of the database.
        nom = FProspect.FieldByName(QStringLiteral("NOM"))->AsString();
        observation = FProspect.FieldByName(QStringLiteral("OBSERVATION"))->AsString();
        ordre = FProspect.FieldByName(QStringLiteral("USEORDRE"))->AsBoolean();
    }
    // Brings the header back to its state before the attempt. A new tour, or one that is no longer
    // in the database, is appended again; an existing one is put in edit mode. The typed values
    // are then laid over it. The grid needs no such care, since its new ids are written only after
    // the commit.
    auto remettre = [&] {
        const TDataChgGuard g(CompteurDataChg());
        FProspect.Close();
        FProspect.ParamByName(QStringLiteral("id"))->SetAsGuid(avant);
        FProspect.Open();
        if (nouveau || FProspect.IsEmpty())
            FProspect.Append();
        else
            FProspect.Edit();
        FProspect.FieldByName(QStringLiteral("NOM"))->SetAsString(nom);
        FProspect.FieldByName(QStringLiteral("OBSERVATION"))->SetAsString(observation);
        FProspect.FieldByName(QStringLiteral("USEORDRE"))->SetAsBoolean(ordre);
        p->SetId(avant);
    };

    TKvPgDataBase *db = GetFactDatabase();
    bool result = false;
    try {
        // Declared inside the try block so that it is destroyed, and the work undone, before the
        // handler runs; the handler's re-read then sees the table as it was.
        TKvPgTransaction tr(*db);
        auto u = TKvPgSql::CreateRead(QString::fromLatin1(SqlUtilisateurSession), true);
        u->Execute();
        if (u->Eof() || u->AsIsNull(0))
            throw Exception(
                QStringLiteral("Aucun utilisateur du dossier n'est associé à cette connexion : la "
                               "prospection ne peut pas être enregistrée."));
        // Writes the header first, because the client rows carry its id. Its result is true when
        // it wrote something.
        const bool ecrit = TFrBaseFiche::SauverFiche();
        if (p->flgError)
            return false; // shown by the framework, rolled back with the header
        // Either reason is enough. Moving one client sets change alone, and the rows must still be
        // written.
        if (change || ecrit) {
            const TField *fid = FProspect.FindField(QStringLiteral("id"));
            const TGUID id = fid && !fid->IsNull() ? fid->AsGuid() : TGUID::Empty();
            if (!id.IsEmpty())
                p->SetId(id);
            std::vector<std::pair<int, TGUID>> nouveaux;
            if (!p->Id().IsEmpty())
                nouveaux = EnregistrerClients(p->Id());
            // The new row ids reach the grid only after this. Put there earlier, they would
            // survive a rollback and the next save would try to update rows that do not exist.
            tr.Commit();
            if (!p->Id().IsEmpty()) {
                TGridMemorySource *source = SourceDe(FView);
                for (const auto &[r, idLigne] : nouveaux) {
                    // The index r is still right because nothing rearranged the records between
                    // EnregistrerClients and this loop.
                    source->SetValue(r, colId, TexteGuid(idLigne));
                    source->SetValue(r, colCodeProspec, TexteGuid(p->Id()));
                }
                source->ValuesChanged();
                FListModified = false;
                result = true;
                SetModifiedByUser(false);
            }
        } else {
            // Nothing had to be written: the transaction is closed and the result stays false,
            // without an error.
            tr.Commit();
        }
    } catch (const std::exception &e) {
        p->flgError = true;
        // The record is restored before the message appears, so the user finds the typed values
        // behind it. A failure of the restoring itself is handled apart and does not replace the
        // first error.
        JournaliserEchec(QStringLiteral("TFrKvFicheProspects.SauverFiche.Remettre"), remettre);
        // Set again after the restoring, because the tour on screen is still to be saved.
        // FListModified was not cleared, so the clients will be written at the next attempt too.
        SetModifiedByUser(true);
        ShowError(e, QStringLiteral("TFrKvFicheProspects.SauverFiche"));
        return false;
    }
    SetTitleForm(GetTitleForm());
    return result;
}

// Makes the table match the grid, and must run inside the caller's transaction. With A, B and C
// live in the table and A, C and a new D in the grid, A and C are updated, D is inserted and B is
// stamped as deleted. Returns the record index and the id of each inserted row.
std::vector<std::pair<int, TGUID>> TFrKvFicheProspects::EnregistrerClients(const TGUID &ATournee) {
    // Read before any write: a row inserted below must not appear in this set, or it would be
    // taken for one removed from the grid.
    QSet<TGUID> vivants;
    {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlClientsVivants), true);
        q->ParamByName(QStringLiteral("codeprospec_id"))->SetAsGuid(ATournee);
        for (q->Execute(); !q->Eof(); q->Next())
            vivants.insert(q->AsUuid(0));
    }
    auto maj = TKvPgSql::CreateWrite(QString::fromLatin1(SqlMajClient), true);
    auto ajout = TKvPgSql::CreateWrite(QString::fromLatin1(SqlAjoutClient), true);
    QSet<TGUID> gardes;
    std::vector<std::pair<int, TGUID>> nouveaux;
    TGridDataController *dc = FView->DataController();
    for (int r = 0; r < dc->RecordCount(); ++r) {
        const TGUID id = VarVersGuid(dc->Value(r, colId));
        const TGUID client = VarVersGuid(dc->Value(r, colCodeCli));
        // A row without a client is not written. If it had an id, that id is not added to gardes,
        // so the row is deleted below.
        if (client.IsEmpty())
            continue;
        const QVariant s = dc->Value(r, colSoldeActuel);
        const double solde = EstVide(s) ? 0.0 : s.toDouble();
        const QVariant o = dc->Value(r, colNordre);
        // A blank number takes the place in the grid: the third record, r = 2, is saved as 3. A
        // stored 0 is not blank and stays 0.
        const int ordre = EstVide(o) ? r + 1 : o.toInt();
        // Both statements name the three shared parameters alike, so they are filled once; only
        // the last one differs, the row's id for an update and the tour's for an insertion.
        TKvPgSql &q = id.IsEmpty() ? *ajout : *maj;
        q.ParamByName(QStringLiteral("codecli_id"))->SetAsGuid(client);
        q.ParamByName(QStringLiteral("soldeactuel"))->SetAsDouble(solde);
        q.ParamByName(QStringLiteral("nordre"))->SetAsInteger(ordre);
        if (!id.IsEmpty()) {
            // Marks the row as still wanted, which protects it from the deletions at the end.
            gardes.insert(id);
            q.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            q.ExecOneRow();
        } else {
            q.ParamByName(QStringLiteral("codeprospec_id"))->SetAsGuid(ATournee);
            q.Execute();
            nouveaux.emplace_back(r, q.AsUuid(0));
        }
    }
    auto suppr = TKvPgSql::CreateWrite(QString::fromLatin1(SqlSupprClient), true);
    // The grid decides: a live row it does not hold is stamped, whether the user removed it or it
    // was added elsewhere after the load.
    for (const TGUID &id : vivants)
        if (!gardes.contains(id)) {
            suppr->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            suppr->Execute();
        }
    return nouveaux;
}

// Opens no transaction of its own; SupprimerFiche calls it within the one that deletes the header.
void TFrKvFicheProspects::SupprimerClientsTournee(const TGUID &ATournee) {
    auto q = TKvPgSql::CreateWrite(QString::fromLatin1(SqlSupprClientsTournee), true);
    q->ParamByName(QStringLiteral("codeprospec_id"))->SetAsGuid(ATournee);
    q->Execute();
}

// Deletes the tour and then shows a blank one. It returns false with the transaction undone when
// the framework refuses or the user declines.
bool TFrKvFicheProspects::SupprimerFiche() {
    TFicheProspectsInfoParams *p = InfoParams();
    // Kept aside before the base class runs, since it is needed afterwards both for the clients
    // and to read the tour again after a failure.
    const TGUID id = p->Id();
    try {
        // The tour and its clients go together; the framework asks and reports its own refusals.
        TKvPgTransaction tr(*GetFactDatabase());
        if (!TFrBaseFiche::SupprimerFiche())
            return false;
        if (!id.IsEmpty())
            SupprimerClientsTournee(id);
        tr.Commit();
    } catch (const std::exception &e) {
        // Rolled back: the tour is shown again as it still stands.
        p->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheProspects.SupprimerFiche"));
        JournaliserEchec(QStringLiteral("TFrKvFicheProspects.SupprimerFiche.Relire"),
                         [&] { Actualiser(id); });
        return false;
    }
    // Only after the commit: emptied first, the Id lets Actualiser open a blank tour instead of
    // searching for the deleted one.
    p->SetId(TGUID::Empty());
    Actualiser(TGUID::Empty());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Frame: clients of the tour

bool TFrKvFicheProspects::ChoisirClients(QList<TGUID> &AClients) {
    bool confirme = false;
    Formes().execute(
        FormeClasseOf<TFoKvListeClient>(),
        [&](TCustomInfoParams &ip) {
            ip.SetTypeOper(301);
            if (auto *lc = dynamic_cast<TListeClientInfoParams *>(&ip))
                lc->PCodeClis = &AClients;
        },
        [&](TCustomInfoParams &) { confirme = true; });
    return confirme;
}

// Adds the chosen clients at the end of the grid; nothing reaches the database before the save.
// With A and B present, choosing B, C and C adds C once.
void TFrKvFicheProspects::btAjouterClientsClick() {
    QList<TGUID> choisis;
    if (!ChoisirClients(choisis) || choisis.isEmpty())
        return;
    std::vector<TLigne> lignes = Lignes();
    // Holds the clients and not the row ids, because the same client may appear only once in a
    // tour. Each client added joins the set, so a repeated choice is ignored as well.
    QSet<TGUID> presents;
    for (const TLigne &l : lignes)
        presents.insert(VarVersGuid(l[colCodeCli]));
    const TGUID tournee = InfoParams()->Id();
    const size_t avant = lignes.size();
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlClient), true);
    for (const TGUID &client : choisis) {
        if (client.IsEmpty() || presents.contains(client))
            continue;
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(client);
        q->Execute();
        // A client that can no longer be found is passed over, and the others are still added.
        if (q->Eof())
            continue;
        TLigne l(colNombre);
        // The empty id makes EnregistrerClients insert the row. The tour's id may be empty too,
        // for a tour not yet saved; SauverFiche fills both after the commit.
        l[colId] = QString();
        l[colCodeProspec] = TexteGuid(tournee);
        l[colCodeCli] = TexteGuid(client);
        // Taken before the row is pushed, so with two rows present the new one gets 3.
        l[colNordre] = int(lignes.size()) + 1;
        for (auto [c, n] :
             {std::pair{colCodeClient, "codeclient"}, std::pair{colRaisonSociale, "raisonsociale"},
              std::pair{colAdresse, "adresse"}, std::pair{colVille, "ville"}, std::pair{colTel, "tel"},
              std::pair{colCommune, "commune"}, std::pair{colActivite, "activite"},
              std::pair{colSegmentation, "segmentation"}})
            l[c] = q->AsString(QLatin1String(n));
        l[colGpsLatitude] = q->AsFloat64(QStringLiteral("gpslatitude"));
        l[colGpsLongitude] = q->AsFloat64(QStringLiteral("gpslongitude"));
        l[colSoldeActuel] = q->AsFloat64(QStringLiteral("soldeactuel"));
        presents.insert(client);
        lignes.push_back(std::move(l));
    }
    // When all the choices were duplicates or not found, the tour is left unmarked and its check
    // marks stay.
    if (lignes.size() == avant)
        return;
    RemplacerLignes(lignes);
    Renumeroter();
    MarquerListeModifiee();
}

void TFrKvFicheProspects::btSuppClientsClick() {
    TGridDataController *dc = FView->DataController();
    if (dc->SelectedRecordCount() == 0)
        return;
    if (Prompts::Ask(TPromptKind::Warning,
                     QStringLiteral("Confirmez-vous la suppression des clients sélectionnés ?"),
                     pbYesNo) != TPromptResult::Yes)
        return;
    // The rows to keep are gathered while the check marks still hold, before RemplacerLignes
    // clears them. Removing the second and fourth of five rows leaves three, renumbered 1 to 3.
    // The deletion in the table happens at the save, which finds these ids missing from the grid.
    std::vector<TLigne> lignes;
    const std::vector<TLigne> toutes = Lignes();
    for (int r = 0; r < int(toutes.size()); ++r)
        if (!dc->IsRecordSelected(r))
            lignes.push_back(toutes[size_t(r)]);
    RemplacerLignes(lignes);
    Renumeroter();
    MarquerListeModifiee();
}

// Switching the order on numbers the clients as they stand in the records; switching it off hides
// the column and keeps the numbers.
void TFrKvFicheProspects::CheckOrdreChange() {
    if (flgDataChg())
        return;
    AfficherOrdre();
    if (OrdreUtilise())
        Renumeroter();
}

// Translates a point of the viewport into a record index, needed because the rows on screen may be
// sorted or filtered. Below the last row there is no index and the result is -1.
int TFrKvFicheProspects::RecordSous(const QPoint &APos) const {
    const QModelIndex idx = FView->Table()->indexAt(APos);
    return idx.isValid() ? FView->DataController()->RowToRecord(idx.row()) : -1;
}

// Follows a drag by hand over three events: the press notes a candidate, the move confirms it
// beyond a distance, the release drops the row. Events of an unconfirmed drag go on to the grid,
// so a plain click still focuses and checks rows.
bool TFrKvFicheProspects::eventFilter(QObject *AWatched, QEvent *AEvent) {
    QWidget *vp = FView->Table()->viewport();
    if (AWatched != vp)
        return TFrBaseFiche::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        // The grid focuses the pressed row as usual: that row is the one dragged.
        const auto *e = static_cast<QMouseEvent *>(AEvent);
        // A press with another button or outside the rows can start no drag. The flag of a drag in
        // progress is cleared as well, in case an earlier release never arrived here.
        FGlisserPossible = e->button() == Qt::LeftButton && RecordSous(e->position().toPoint()) >= 0;
        FGlisserEnCours = false;
        FDebutGlisser = e->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(AEvent);
        if (!FGlisserPossible || !(e->buttons() & Qt::LeftButton))
            break;
        // A small tremble of the hand stays a click. With a start distance of 10, going from (100,
        // 50) to (104, 53) measures 4 + 3 = 7 and moves nothing. Once the drag has begun the test
        // is skipped, so coming back near the start does not suspend it.
        if (!FGlisserEnCours &&
            (e->position().toPoint() - FDebutGlisser).manhattanLength() < QApplication::startDragDistance())
            break;
        FGlisserEnCours = true;
        vp->setCursor(ViewDragOver(RecordSous(e->position().toPoint())) ? Qt::DragMoveCursor
                                                                        : Qt::ForbiddenCursor);
        // The event is kept from the grid, which would otherwise treat the movement as its own.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool glisse = FGlisserEnCours;
        // Both flags are reset before the drop is carried out, so that a failure in it cannot
        // leave a drag pending.
        FGlisserPossible = false;
        FGlisserEnCours = false;
        if (!glisse)
            break;
        vp->unsetCursor();
        const int cible = RecordSous(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        TraiterAction([this, cible] { ViewDragDrop(cible); });
        return true;
    }
    default:
        break;
    }
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

// Tells whether a drop is allowed, both for the cursor and again at the drop itself. Moving rows
// makes sense only while the visit order is used. The const_cast is there because Getreadonly is
// not a const method.
bool TFrKvFicheProspects::ViewDragOver(int ATarget) const {
    return OrdreUtilise() && !const_cast<TFrKvFicheProspects *>(this)->Getreadonly() && ATarget >= 0 &&
           ATarget < FView->DataController()->RecordCount();
}

// Moves the focused record, the one pressed at the start, to the place of the target. Dropping it
// on itself or outside the rows changes nothing and does not mark the tour.
void TFrKvFicheProspects::ViewDragDrop(int ATarget) {
    const int s = FView->FocusedRecordIndex();
    std::vector<TLigne> lignes = Lignes();
    const int n = int(lignes.size());
    if (!ViewDragOver(ATarget) || s < 0 || s >= n || s == ATarget)
        return;
    TLigne deplacee = lignes[size_t(s)];
    lignes.erase(lignes.begin() + s);
    // The target index is used as it is, although the list is one shorter. From A B C D, dropping
    // A on C gives B C A D, and dropping D on B gives A D B C: the moved row takes the target's
    // place either way. On the last row the index equals the shortened size, which is a valid end
    // insertion.
    lignes.insert(lignes.begin() + ATarget, std::move(deplacee));
    RemplacerLignes(lignes);
    // The focus follows the moved client, so that it does not stay on the record that took its
    // former place.
    FView->SetFocusedRecordIndex(ATarget);
    Renumeroter();
    MarquerListeModifiee();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheProspects::TFoKvFicheProspects(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Fiche prospection"));
    resize(TailleDansEcran(QSize(1094, 773)));
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    auto bouton = [&](const char *ANom, const char *ATexte) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbKvdd = bouton("bKvdd", "Ajouter");
    FbdDel = bouton("bdDel", "Supprimer");
    // The framework's own button is moved beside the two others instead of being made again, so
    // LectureSeuleChange still hides it through ItmValider.
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    // Enter pressed in an editor must not validate the window, so the button is neither the
    // default nor able to become it.
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
    // The frame is asked for at the click and not captured here, where the window is still being
    // built.
    connect(FbKvdd, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { FicheFrame()->AjoutProspect(); }); });
    connect(FbdDel, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { FicheFrame()->SupprimerFiche(); }); });
}

// The same frame serves whatever the parameters are, so they are ignored.
TFrBaseFicheClass TFoKvFicheProspects::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheProspects>();
}

namespace {
// This static object registers the window with its parameters class, so it can be opened by its
// identifier without including its header.
const TInscription gInscription([] {
    InscrireFenetre("{1E9EC87C-64D2-4069-B452-887E51BEAF57}", FormeClasseOf<TFoKvFicheProspects>(),
                    InfoParamsClassOf<TFicheProspectsInfoParams>(), false);
});
} // namespace
