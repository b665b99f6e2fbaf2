/*
 * Edits one vehicle, lists the documents raised for it and holds its picture. Construire builds
 * the three tabs, InitComponent supplies SQL generated from the Champs list, and Actualiser loads
 * the row or starts a blank one. The owner lives in two places, codecli_id in the record and
 * FCodecli in the parameters: the client box shows the name for FCodecli, btChoixClientClick sets
 * both, and SauverFiche fills the record from the parameters when it names no owner. The history
 * is queried when its tab is opened, for the id held by the parameters. Changes made by code run
 * under the CompteurDataChg guard.
 */
#include "partners/FicheVehicule.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupMenuImages.h"
#include "partners/ListeClient.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QLocale>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <initializer_list>

namespace {

// The columns of VEHICULES the record reads and writes, the key first.
const char *const Champs[] = {"id",         "MARQUE",        "MODEL",         "MATRICULE",   "codecli_id",
                              "CIRULATION", "GARANTIE",      "DATEGARANT",    "CHASSIS",     "TYPEV",
                              "PIC",        "ETAT",          "MOTEUR",        "OBSERVATION", "LASTVISITE",
                              "NEXTVISITE", "NEXTKILOMETRE", "LASTKILOMETRE", "IMAGE"};

// Built from Champs like the INSERT and the UPDATE, so a column added to that list is read and
// written by all three at once.
QString SqlSelect() {
    QStringList c;
    for (const char *n : Champs)
        c << QLatin1String(n);
    // A deleted vehicle can still be read by its id (a document's history names it).
    return QStringLiteral("SELECT %1\r\nFROM VEHICULES WHERE id = :id").arg(c.join(QStringLiteral(", ")));
}

// The id is drawn by the record before the save, so that the saved vehicle is read back.
QString SqlInsert() {
    // Names and values are filled in the same pass, which keeps each parameter opposite its
    // column: MARQUE in the first list faces :MARQUE in the second.
    QStringList noms, valeurs;
    for (const char *n : Champs) {
        noms << QLatin1String(n);
        valeurs << QStringLiteral(":") + QLatin1String(n);
    }
    return QStringLiteral("INSERT INTO VEHICULES (%1)\r\nVALUES (%2)\r\nRETURNING id")
        .arg(noms.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")));
}

// Gives "MARQUE = :MARQUE, MODEL = :MODEL" and so on. The id is left out of the SET list since it
// serves to find the row.
QString SqlUpdate() {
    QStringList a;
    for (const char *n : Champs)
        if (qstrcmp(n, "id") != 0)
            a << QLatin1String(n) + QStringLiteral(" = :") + QLatin1String(n);
    return QStringLiteral("UPDATE VEHICULES SET %1\r\nWHERE (id = :id)").arg(a.join(QStringLiteral(", ")));
}

// One row for each link between a document and the vehicle, newest document first. The client
// shown is the one on the document, which can differ from the vehicle's present owner. The joins
// are inner, so a document appears if its client and its category both exist.
const char *const SqlHistorique =
    "SELECT F.id, CF.CATEGORIE AS DOC, C.id AS CODECLI_ID, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, "
    "C.TEL,\r\n"
    "       F.DATEFACT, FV.VEHICDATENTREE, FV.VEHICDATESORTIE, FV.VEHICKILOMETRE, FV.REPARATION, F.TTC\r\n"
    "FROM FACTURE_VEHICULE FV\r\n"
    "JOIN FACTURE F ON F.id = FV.facture_id\r\n"
    "JOIN CLIENT C ON C.id = F.codecli_id\r\n"
    "JOIN CATFACTURE CF ON CF.id = F.codecat_id\r\n"
    "WHERE FV.codevehic_id = :vehicule\r\n"
    "ORDER BY F.DATEFACT DESC";

const QString FormatKilometres = QStringLiteral("#,0.###");
const QString FormatMontant = QStringLiteral("#,0.00");

// Position of the history among the groups of Fgrptab, counted from 0 in the order Construire adds
// them: vehicle, history, picture. Moving a tab there means changing this number.
constexpr int OngletHistorique = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TFicheVehiculeInfoParams::TFicheVehiculeInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {}

// Parameters of another kind pass through the cast as null; FCodecli then keeps the value it had.
void TFicheVehiculeInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TFicheVehiculeInfoParams *>(&info))
        FCodecli = p->FCodecli;
}

// Lets the owner be given by name, in any letter case, with the value converted to an id. Other
// names are left to the base class.
void TFicheVehiculeInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    if (ANom.compare(QLatin1String("codecli"), Qt::CaseInsensitive) == 0)
        FCodecli = VarVersGuid(AValeur);
    else
        TCustomInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Frame: design

TFrKvFicheVehicule::TFrKvFicheVehicule(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheVehiculeInfoParams>()), FSrcVehicules(&FVehicules) {
    // FSrcVehicules was tied to the dataset in the initializer list, so Construire may bind
    // editors to it before any query is set.
    FVehicules.SetName(QStringLiteral("Vehicules"));
    Construire();
}

TFrKvFicheVehicule::~TFrKvFicheVehicule() = default;

// Builds the header line, the three tabs and their editors, and connects the events last, when the
// widgets they use exist. The order in which the tabs are added matters to OngletHistorique.
void TFrKvFicheVehicule::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    // The field name doubles as the widget's object name; Editeur finds an editor by it, so
    // renaming one breaks that lookup.
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp, const char *ABulle = "") {
        AWidget->setObjectName(QLatin1String(AChamp));
        AWidget->setToolTip(QString::fromUtf8(ABulle));
        AEdit->SetDataBinding(&FSrcVehicules, QLatin1String(AChamp));
    };
    auto texte = [&](const char *AChamp, const char *ABulle = "") {
        auto *e = new TKvTextEdit;
        e->setMaxLength(80);
        lier(e, e, AChamp, ABulle);
        return e;
    };
    auto date = [&](const char *AChamp, const char *ABulle = "") {
        auto *e = new TKvDateEdit;
        lier(e, e, AChamp, ABulle);
        return e;
    };
    // Whole kilometres from 0 to 99 999 999, with the same look for the last and the next reading.
    auto kilometres = [&](const char *AChamp) {
        auto *e = new TKvSpinEdit;
        e->setDecimals(0);
        e->setRange(0, 99999999);
        e->setGroupSeparatorShown(true);
        // Kilometres are grouped by thousands with a space, as every number of the program is
        // ("148 500"), whatever the system's own locale would write.
        QLocale francais(QLocale::French, QLocale::Algeria);
        // Resets the number options so that none of them suppresses the group separator.
        francais.setNumberOptions(QLocale::DefaultNumberOptions);
        e->setLocale(francais);
        lier(e, e, AChamp);
        return e;
    };
    auto item = [](TLayoutGroup *AGroupe, const char *ANom, QWidget *AControle, const char *ALegende) {
        TLayoutItem *i = AGroupe->AddItem(QLatin1String(ANom), AControle, QString::fromUtf8(ALegende));
        i->SetAlignHorz(ahClient);
        return i;
    };

    TLayoutGroup *entete = root->AddLigne(QStringLiteral("grpEntete"));
    item(entete, "itmVehMarque", texte("MARQUE", "La marque du véhicule (ex Citroën)"), "Marque");
    item(entete, "itmVehModel", texte("MODEL", "Le modèle du véhicule (ex Saxo)"), "Modèle");
    item(entete, "itmVehMatricule", texte("MATRICULE", "Numéro d'Immatriculation."), "Matricule");

    Fgrptab = root->AddGroup(QStringLiteral("grptab"));
    Fgrptab->SetShowCaption(false);
    Fgrptab->SetDirection(ldTabbed);
    Fgrptab->SetAlignVert(avClient);
    Fgrptab->SetAlignHorz(ahClient);

    // The vehicle.
    TLayoutGroup *vehicule = Fgrptab->AddGroup(QStringLiteral("tabVehicule"), QStringLiteral("Véhicule"));
    TLayoutGroup *l1 = vehicule->AddLigne(QStringLiteral("grpClient"));
    // A plain line edit without binding: the record holds the client's id while this box shows a
    // name, which AfficherClient writes.
    FVehClient = new QLineEdit;
    FVehClient->setObjectName(QStringLiteral("VehClient"));
    FVehClient->setPlaceholderText(QStringLiteral("Choisir un client"));
    item(l1, "itmVehClient", FVehClient, "Client");
    FbtChoixClient = new QPushButton(QStringLiteral("Choisir un client"));
    FbtChoixClient->setObjectName(QStringLiteral("btChoixClient"));
    FbtChoixClient->setAutoDefault(false);
    l1->AddItem(QStringLiteral("itmChoixClient"), FbtChoixClient)->SetShowCaption(false);
    TLayoutGroup *l2 = vehicule->AddLigne(QStringLiteral("grpImmatriculation"));
    item(l2, "itmVehCirculation", date("CIRULATION"), "Date 1ère Matric");
    item(l2, "itmVehGarantite", texte("GARANTIE"), "Garantie");
    item(l2, "itmvehDateGarantite", date("DATEGARANT"), "Date garantie");
    TLayoutGroup *l3 = vehicule->AddLigne(QStringLiteral("grpTechnique"));
    item(l3, "itmVehChassis", texte("CHASSIS"), "N° chassis");
    item(l3, "itmVehTypeVehicule", texte("TYPEV"), "Type véhicule");
    item(l3, "itmVehPic", texte("PIC"), "Pic");
    item(l3, "itmVehMoteur", texte("MOTEUR"), "Moteur");
    TLayoutGroup *l4 = vehicule->AddLigne(QStringLiteral("grpVisites"));
    item(l4, "itmvehLasVisite", date("LASTVISITE", "Dernière viste dans nos locaux"), "Dernière visite");
    item(l4, "itmvehNextVisite", date("NEXTVISITE", "Prochaine visite dans nos locaux"), "Prochaine visite");
    item(l4, "itmvehKilometrage", kilometres("LASTKILOMETRE"), "Kilometrage");
    item(l4, "itmvehiprochinKilo", kilometres("NEXTKILOMETRE"), "Prochain kilo");
    item(vehicule, "itmvehObservation", texte("OBSERVATION"), "Observations");
    // The condition notes take the rest of the tab, their caption above them.
    auto *etat = new TKvMemo;
    lier(etat, etat, "ETAT");
    TLayoutGroup *grpEtat = vehicule->AddGroup(QStringLiteral("grpEtat"), QStringLiteral("Etat véhicule"));
    grpEtat->SetAlignVert(avClient);
    grpEtat->SetAlignHorz(ahClient);
    TLayoutItem *itmEtat = item(grpEtat, "itmvehEtat", etat, "");
    itmEtat->SetShowCaption(false);
    itmEtat->SetAlignVert(avClient);

    // The documents raised for the vehicle.
    TLayoutGroup *historique = Fgrptab->AddGroup(QStringLiteral("tabHistorique"),
                                                 QStringLiteral("Liste des interventions sur le véhicule"));
    // The grid keeps its own query and is filled by ChargerHistorique. Its id column is the
    // document's, not the vehicle's.
    FView = new TKv7PgSqlGridView;
    FView->setObjectName(QStringLiteral("View"));
    FView->SetSQL({QString::fromLatin1(SqlHistorique)});
    FView->SetKeyFieldName(QStringLiteral("id"));
    struct TColonne {
        const char *Champ, *Legende;
        int Visible; // 0 never, 1 hidden (offered), 2 shown
        TGridEditorKind Genre;
        const char *Format;
    };
    // The first entry of each line must match a result column of SqlHistorique. The id is never
    // shown, but ViewCellDblClick reads it to open the document.
    for (const TColonne &c : std::initializer_list<TColonne>{
             {"id", "", 0, TGridEditorKind::Text, ""},
             {"DOC", "Document", 2, TGridEditorKind::Text, ""},
             {"CODECLI_ID", "", 0, TGridEditorKind::Text, ""},
             {"CODECLIENT", "Code client", 1, TGridEditorKind::Text, ""},
             {"RAISONSOCIALE", "Raison sociale", 2, TGridEditorKind::Text, ""},
             {"ADRESSE", "Adresse", 1, TGridEditorKind::Text, ""},
             {"TEL", "Tél", 1, TGridEditorKind::Text, ""},
             {"DATEFACT", "Date fact", 2, TGridEditorKind::Date, ""},
             {"VEHICDATENTREE", "Date entrée", 2, TGridEditorKind::Date, ""},
             {"VEHICDATESORTIE", "Date sortie", 2, TGridEditorKind::Date, ""},
             {"VEHICKILOMETRE", "Kilometrage", 2, TGridEditorKind::Calc, "#,0.###"},
             {"REPARATION", "Réparation", 2, TGridEditorKind::Text, ""},
             {"TTC", "Montant ttc", 2, TGridEditorKind::Calc, "#,0.00"},
         }) {
        TGridColumn *col = FView->CreateColumn();
        // The grid reads a column by the view's name followed by the result column's name.
        col->SetName(QStringLiteral("View") + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Legende));
        // Splits the three levels into two settings: at 1, as for ADRESSE, the column starts
        // hidden but can be brought back by the user; at 0, as for id, it is not even offered.
        col->SetVisible(c.Visible == 2);
        col->SetVisibleForCustomization(c.Visible > 0);
        col->SetEditorKind(c.Genre);
        // A format marks the numeric columns, here VEHICKILOMETRE and TTC: they are aligned right
        // and summed in the footer of the grid and of each group.
        if (*c.Format) {
            const QString format = QLatin1String(c.Format);
            col->SetDisplayFormat(format);
            col->SetAlignment(TGridAlign::Right);
            col->SetFooterSummary(TGridSummaryKind::Sum, format);
            col->SetGroupFooterSummary(TGridSummaryKind::Sum, format);
        }
    }
    // The history is for consultation. The four data options and the read-only flag together keep
    // the grid from offering any change to the documents.
    TGridOptionsData &d = FView->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    FView->SetReadOnly(true);
    FView->OptionsView().Footer = true;
    FView->OptionsView().GroupFooters = TGridGroupFooters::VisibleWhenExpanded;
    FView->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    FView->OptionsSelection().MultiSelect = true;
    FView->OptionsSelection().MultiSelectMode = TGridMultiSelectMode::Persistent;
    FView->OptionsSelection().CheckBoxIndicator = true;
    FView->FindPanel().InfoText = QStringLiteral("Chercher");
    FView->FilterRow().InfoText = QStringLiteral("Cliquer ici pour appliquer un filtre");
    FView->FilterRow().Visible = true;
    // The options above were changed directly in the structures the grid hands out, so the grid is
    // told once they are all set.
    FView->OptionsChanged();
    FView->ShowFindPanel();
    FView->setMinimumHeight(160);
    TLayoutItem *itmGrille = historique->AddItem(QStringLiteral("Grid"), FView);
    itmGrille->SetShowCaption(false);
    itmGrille->SetAlignHorz(ahClient);
    itmGrille->SetAlignVert(avClient);
    // Qt delivers wheel events to the viewport and focus events to the widget that holds the
    // focus, so the filter is put on the grid, its table and the viewport alike.
    for (QObject *o : std::initializer_list<QObject *>{FView, FView->Table(), FView->Table()->viewport()})
        o->installEventFilter(this);

    // The picture.
    TLayoutGroup *photo = Fgrptab->AddGroup(QStringLiteral("tabImage"), QStringLiteral("Image"));
    // Bound by hand, as it also needs the custom menu entry; its object name is still the field
    // name, as for the editors made by lier.
    FImage = new TKvImageEdit;
    FImage->setObjectName(QStringLiteral("IMAGE"));
    FImage->SetCustomMenuCaption(QStringLiteral("Choisir une image"));
    FImage->SetDataBinding(&FSrcVehicules, QStringLiteral("IMAGE"));
    FImage->setMinimumSize(200, 200);
    // Owned by the frame through its Qt parent, so it lasts as long as the image editor's click
    // handler that uses it.
    FMenuImage = new Tkv7PopupMenuImage(this);
    FMenuImage->SetImage(FImage);
    FImage->OnCustomClick = [this](QObject *) { FMenuImage->ChargerImage(); };
    TLayoutItem *itmImage = photo->AddItem(QStringLiteral("itmImage"), FImage);
    itmImage->SetShowCaption(false);
    itmImage->SetAlignHorz(ahClient);
    itmImage->SetAlignVert(avClient);
    // Set before the tab handler is attached, so that building the window does not run it.
    Fgrptab->SetItemIndex(0);

    // What the user does.
    Fgrptab->OnTabChanged = [this](TLayoutGroup *) { TraiterAction([this] { grptabTabChanged(); }); };
    connect(FbtChoixClient, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btChoixClientClick(); }); });
    // Typing in the box asks for a client at once; what was typed never reaches the record.
    connect(FVehClient, &QLineEdit::textEdited, this, [this] {
        if (!flgDataChg())
            TraiterAction([this] { btChoixClientClick(); });
    });
    // QLineEdit has no click signal, so a click on the box is caught in eventFilter.
    FVehClient->installEventFilter(this);
    FView->OnCellDblClick = [this](TGridTableView *, int ARecord, TGridColumn *) {
        TraiterAction([this, ARecord] { ViewCellDblClick(ARecord); });
    };
}

// Finds an editor by the name of its field, as given in lier. The answer is null when no child has
// that name.
QWidget *TFrKvFicheVehicule::Editeur(const QString &AChamp) const {
    return findChild<QWidget *>(AChamp);
}

// Sets the connection and statements for the record, and the connection alone for the grid, whose
// query was fixed in Construire.
void TFrKvFicheVehicule::InitComponent() {
    FVehicules.SetDatabase(GetFactDatabase());
    FVehicules.SetSQL(SqlSelect());
    FVehicules.SetSQLInsert(SqlInsert());
    FVehicules.SetSQLUpdate(SqlUpdate());
    // Deleting marks the row with a date and leaves it in the table, so documents that refer to
    // the vehicle keep their link. The second condition preserves the first deletion date if the
    // delete is repeated.
    FVehicules.SetSQLDelete(
        QStringLiteral("UPDATE VEHICULES SET datesuppression = CURRENT_TIMESTAMP WHERE (id = "
                       ":id) AND datesuppression IS NULL"));
    FView->SetDatabase(GetFactDatabase());
}

// Handles two unrelated things: a click on the client box, and the wheel and focus of the history
// grid. Other events go on to the base class.
bool TFrKvFicheVehicule::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // Acts on the release of the left button, so a right click keeps its usual effect. Answering
    // true stops the release from reaching the line edit.
    if (AWatched == FVehClient && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        TraiterAction([this] { btChoixClientClick(); });
        return true;
    }
    // FView is used here without a null test, which holds because Construire creates the grid
    // before it installs any of these filters.
    const bool grille =
        AWatched == FView || AWatched == FView->Table() || AWatched == FView->Table()->viewport();
    if (grille) {
        switch (AEvent->type()) {
        case QEvent::Wheel: {
            // The wheel moves the focus one row, as the arrow keys do.
            const int delta = static_cast<QWheelEvent *>(AEvent)->angleDelta().y();
            TGridDataController *dc = FView->DataController();
            const int n = dc->RowCount();
            if (delta != 0 && n > 0) {
                // Rows follow the order on screen and records the order of the data, so the step
                // is made on rows and converted back. With 10 rows and row 4 focused, a turn
                // towards the user gives row 5; from row 9 the target 10 is brought back to 9.
                const int rangee = dc->RecordToRow(FView->FocusedRecordIndex());
                const int cible = std::clamp(rangee + (delta < 0 ? 1 : -1), 0, n - 1);
                const int r = dc->RowToRecord(cible);
                if (r >= 0)
                    FView->SetFocusedRecordIndex(r);
            }
            // The event is consumed even when there is no row to move to, so the table does not
            // scroll by itself as well.
            AEvent->accept();
            return true;
        }
        // The window's shortcuts are the grid's own keys while it has the focus.
        case QEvent::FocusIn:
            // Focus events are not consumed: after the shortcuts are switched they still go to the
            // base class. The two cases must stay paired, or the window would keep its shortcuts
            // off after the grid is left.
            DesactiverRaccourcis();
            break;
        case QEvent::FocusOut:
            ActiverRaccourcis();
            break;
        default:
            break;
        }
    }
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------
// Frame: life cycle

void TFrKvFicheVehicule::CreateFrame() {
    // The base class prepares the frame first; the vehicle tab is then put in front and the record
    // loaded.
    TFrBaseFiche::CreateFrame();
    Fgrptab->SetItemIndex(0);
    TFrBaseFiche::Actualiser();
}

// Loads the vehicle, or opens a blank record when there is no id or no row for it, then shows its
// owner.
void TFrKvFicheVehicule::Actualiser(const TGUID &AId) {
    TFicheVehiculeInfoParams *p = InfoParams();
    {
        TResponseTimer t = BeginResponseTime(QStringLiteral("chargement"));
        const TDataChgGuard g(CompteurDataChg());
        const TGUID id = AId.IsEmpty() ? p->Id() : AId;
        FVehicules.Close();
        FVehicules.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        FVehicules.Open();
        // Set after Open, when the fields are there to be found, and again at each load. Brand,
        // registration and owner are the three values a vehicle must have.
        for (const char *n : {"MARQUE", "MATRICULE", "codecli_id"})
            FVehicules.FieldByName(QLatin1String(n))->SetRequired(true);
        // An existing row imposes its owner on the parameters. For a new one FCodecli is left as
        // the caller gave it, and SauverFiche later puts it in the record.
        if (!id.IsEmpty() && !FVehicules.IsEmpty())
            p->FCodecli = ClientEnregistrement();
        else
            FVehicules.Append();
        // The function reads the id from the parameters when the grid asks for it, not now. The
        // history therefore follows a new vehicle once SauverFiche has stored its id, without this
        // being set again.
        FView->NeedParam([this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("vehicule"))->SetAsGuid(InfoParams()->Id());
        });
        AfficherClient();
        t.Finish();
    }
    // A blank vehicle starts unmodified, even if its owner is already known from the parameters.
    SetModifiedByUser(false);
}

// The owner as the record has it; a closed dataset, a missing field and a null value all answer
// the empty id.
TGUID TFrKvFicheVehicule::ClientEnregistrement() const {
    if (!FVehicules.Active())
        return TGUID::Empty();
    const TField *f = FVehicules.FindField(QStringLiteral("codecli_id"));
    return f && !f->IsNull() ? f->AsGuid() : TGUID::Empty();
}

// Rewrites the box from FCodecli and so wipes whatever was typed there. Without an owner, or when
// the client is not found, the text is empty and the placeholder shows.
void TFrKvFicheVehicule::AfficherClient() {
    QString nom;
    if (!InfoParams()->FCodecli.IsEmpty()) {
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT raisonsociale FROM client WHERE id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(InfoParams()->FCodecli);
        q->Execute();
        if (!q->Eof())
            nom = q->AsString(0);
    }
    const TDataChgGuard g(CompteurDataChg());
    FVehClient->setText(nom);
}

// ---------------------------------------------------------------------------------------------
// Frame: client, history

TGUID TFrKvFicheVehicule::ChoisirClient(const TGUID &ACourant) {
    // Opens the client list as a chooser, placed on the current owner by the first function. The
    // second one records the id picked. An empty answer covers both a list left without a choice
    // and a choice without an id, and the caller treats them alike.
    TGUID choisi;
    bool confirme = false;
    Formes().execute(
        FormeClasseOf<TFoKvListeClient>(),
        [&](TCustomInfoParams &p) {
            p.SetId(ACourant);
            p.SetTypeOper(1);
        },
        [&](TCustomInfoParams &p) {
            confirme = true;
            choisi = p.Id();
        });
    return confirme ? choisi : TGUID::Empty();
}

void TFrKvFicheVehicule::btChoixClientClick() {
    // One chooser at a time: the box's text is put back while it is open.
    if (FChoixEnCours)
        return;
    // Needed because one gesture can ask twice: typing in the box and clicking it both lead here
    // while the list is already open.
    FChoixEnCours = true;
    TGUID choisi;
    // If the chooser throws, the flag has to be lowered before the error goes on, or no chooser
    // could be opened again from this window. The box gets its name back for the same reason it
    // does after a normal choice.
    try {
        choisi = ChoisirClient(InfoParams()->FCodecli);
    } catch (...) {
        FChoixEnCours = false;
        AfficherClient();
        throw;
    }
    FChoixEnCours = false;
    // The list can be opened on a read-only record, but a choice made there changes nothing.
    if (!choisi.IsEmpty() && !Getreadonly()) {
        {
            const TDataChgGuard g(CompteurDataChg());
            if (FVehicules.State() != dsEdit && FVehicules.State() != dsInsert)
                FVehicules.Edit();
            FVehicules.FieldByName(QStringLiteral("codecli_id"))->SetAsGuid(choisi);
        }
        // Kept equal to the record's owner, since AfficherClient reads this one and not the field.
        InfoParams()->FCodecli = choisi;
        SetModifiedByUser(true);
    }
    // Also runs when nothing was chosen: the letters that opened the chooser are replaced by the
    // present owner's name.
    AfficherClient();
}

// The history is queried each time its tab comes to the front, so opening a vehicle does not pay
// for it and a return to the tab shows new documents.
void TFrKvFicheVehicule::grptabTabChanged() {
    if (Fgrptab->ItemIndex() == OngletHistorique)
        ChargerHistorique();
}

// The guard covers the filling, as the events the grid may raise then are not the user's.
void TFrKvFicheVehicule::ChargerHistorique() {
    const TDataChgGuard g(CompteurDataChg());
    FView->FillGrid(true);
}

// A double click off the data rows can bring a negative index and is ignored. The id comes from
// the hidden column, found by name so that moving columns has no effect.
void TFrKvFicheVehicule::ViewCellDblClick(int ARecordIndex) {
    if (ARecordIndex < 0)
        return;
    const TGUID id = VarVersGuid(FView->GetValueByColName(QStringLiteral("id"), ARecordIndex));
    if (!id.IsEmpty())
        OuvrirDocument(id);
}

void TFrKvFicheVehicule::OuvrirDocument(const TGUID &AId) {
    GetDocument(AId);
}

// ---------------------------------------------------------------------------------------------
// Frame: save, add

bool TFrKvFicheVehicule::SauverFiche() {
    // Completes the record before the base class writes it: the owner if it is missing, and an id
    // if the vehicle is new. Both steps are skipped for an empty record.
    TFicheVehiculeInfoParams *p = InfoParams();
    // The owner the window was opened or last loaded with, unless the record names one; an
    // untouched new record stays untouched so that the save drops it.
    TGUID nouveau;
    if (!isEmpty() && FVehicules.Active()) {
        const TDataChgGuard g(CompteurDataChg());
        // An owner already in the record wins over the one in the parameters, which only fills a
        // gap.
        if (ClientEnregistrement().IsEmpty() && !p->FCodecli.IsEmpty()) {
            if (FVehicules.State() != dsEdit && FVehicules.State() != dsInsert)
                FVehicules.Edit();
            FVehicules.FieldByName(QStringLiteral("codecli_id"))->SetAsGuid(p->FCodecli);
        }
        // A new vehicle gets its id now: the dataset is read again on it after the save.
        TField *id = FVehicules.FieldByName(QStringLiteral("id"));
        if (FVehicules.State() == dsInsert && id->IsNull()) {
            nouveau = TGUID::New();
            id->SetAsGuid(nouveau);
        }
    }
    // Taken before the save, as the query parameter is about to name the new row and must return
    // to this id if the save is refused.
    const TGUID avant = p->Id();
    if (!nouveau.IsEmpty())
        FVehicules.ParamByName(QStringLiteral("id"))->SetAsGuid(nouveau);
    const bool applique = TFrBaseFiche::SauverFiche();
    if (!nouveau.IsEmpty()) {
        // Both conditions count: a save that wrote nothing without reporting an error is undone
        // like a refused one. On success the parameters take the new id, which the history query
        // then uses.
        if (applique && !p->flgError) {
            p->SetId(nouveau);
        } else {
            // Refused: the record stays as the user left it, on the id it was opened with.
            const TDataChgGuard g(CompteurDataChg());
            FVehicules.ParamByName(QStringLiteral("id"))->SetAsGuid(avant);
            // Cleared so that the next attempt finds the id null and draws another one.
            if (FVehicules.State() == dsInsert)
                FVehicules.FieldByName(QStringLiteral("id"))->Clear();
        }
    }
    return applique;
}

void TFrKvFicheVehicule::AjoutVehicule() {
    // The vehicle on screen is saved first: a new one left untouched after this would otherwise
    // make the save drop it together with the changes still held for this one.
    TFicheVehiculeInfoParams *p = InfoParams();
    // SauverFiche does not clear the flag itself before the save, so an error left from an earlier
    // attempt would stop the addition here.
    p->flgError = false;
    SauverFiche();
    // With a refused save the vehicle stays on screen and no blank record is added over it.
    if (p->flgError)
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        FVehicules.Append();
    }
    // An empty id marks the vehicle as not yet written. FCodecli and the client box are not
    // touched here, so several vehicles of one client can be entered in a row: unless another is
    // chosen, SauverFiche gives the next one the same owner.
    p->SetId(TGUID::Empty());
    Fgrptab->SetItemIndex(0);
    SetModifiedByUser(false);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheVehicule::TFoKvFicheVehicule(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Fiche véhicule"));
    resize(890, 671);
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    // Makes a button of the bottom row; auto-default is off so that Enter in an editor does not
    // add or delete a vehicle.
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
    // Brings the validate button of the base window next to the two others; it too is kept from
    // answering Enter as the default.
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
    connect(FbKvdd, &QPushButton::clicked, this, [this] { TraiterAction([this] { bKvddClick(); }); });
    connect(FbdDel, &QPushButton::clicked, this, [this] { TraiterAction([this] { bdDelClick(); }); });
}

TFrBaseFicheClass TFoKvFicheVehicule::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheVehicule>();
}

// The frame does the work, since it holds the record and knows whether the save before the
// addition succeeded.
void TFoKvFicheVehicule::bKvddClick() {
    FicheFrame()->AjoutVehicule();
}

void TFoKvFicheVehicule::bdDelClick() {
    FicheFrame()->SupprimerFiche();
}

namespace {
// Runs during static initialization, so the window is known without an explicit call. The
// parameters type must remain the one the frame's constructor names, as the frame works on
// FCodecli through it.
const TInscription gInscription([] {
    InscrireFenetre("{33D0F5E9-1B32-459B-ABFF-AAE27B82C6C8}", FormeClasseOf<TFoKvFicheVehicule>(),
                    InfoParamsClassOf<TFicheVehiculeInfoParams>(), false);
});
} // namespace
