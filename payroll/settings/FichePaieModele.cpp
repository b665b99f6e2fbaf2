/*
 * Edits a payroll model with its lines and has the server check their formulas. Four datasets take
 * part: the model row, its lines, the pay items offered by the grid's lookup, and the variables
 * listed on the second tab. The constructor builds the layout, InitComponent gives the datasets
 * their SQL, and CreateFrame opens the lists before loading the record. FMaitreDetail ties the
 * lines to the model through modele_id, so loading the lines, saving and cancelling pass through
 * it. Ids of new models and lines are made on the client, which lets a line name its model before
 * either is written.
 */
#include "payroll/settings/FichePaieModele.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "payroll/settings/PaieReglage.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

TFrKvFichePaieModele::TFrKvFichePaieModele(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFichePaieModeleInfoParams>()), FSrcModele(&FModele),
      FSrcLignes(&FLignes), FSrcVariables(&FVariables),
      FMaitreDetail(*this, FModele, FLignes, QStringLiteral("modele_id"), CompteurDataChg()) {
    FModele.SetName(QStringLiteral("Modele"));
    FModele.SetKeyFieldName(QStringLiteral("id"));
    FLignes.SetName(QStringLiteral("Lignes"));
    FLignes.SetKeyFieldName(QStringLiteral("id"));
    FRubriques.SetName(QStringLiteral("Rubriques"));
    FRubriques.SetKeyFieldName(QStringLiteral("id"));
    FVariables.SetName(QStringLiteral("Variables"));
    // The variables query returns just nom and description, so there is no id to use as key.
    FVariables.SetKeyFieldName(QString());
    Construire();
}

TFrKvFichePaieModele::~TFrKvFichePaieModele() = default;

QString TFrKvFichePaieModele::SqlListeReglage() {
    return QStringLiteral(
        "SELECT id, code || ' - ' || libelle FROM paie_modele WHERE datesuppression IS NULL ORDER BY code");
}

QString TFrKvFichePaieModele::SqlSuppressionReglage() {
    // Keeps the row and its first deletion time; the list query above filters on the same column.
    return QStringLiteral("UPDATE paie_modele SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND "
                          "datesuppression IS NULL");
}

void TFrKvFichePaieModele::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *entete = root->AddGroup(QStringLiteral("grpModele"), QStringLiteral("Modèle de paie"));
    entete->SetDirection(ldHorizontal);

    FCode = new TKvTextEdit;
    FCode->setObjectName(QStringLiteral("code"));
    FCode->setMaxLength(20);
    FCode->SetDataBinding(&FSrcModele, QStringLiteral("code"));
    PaieReglage::ForcerMajuscules(FCode);
    entete->AddItem(QStringLiteral("itmCode"), FCode, QStringLiteral("Code"));

    FLibelle = new TKvTextEdit;
    FLibelle->setObjectName(QStringLiteral("libelle"));
    FLibelle->setMaxLength(80);
    FLibelle->SetDataBinding(&FSrcModele, QStringLiteral("libelle"));
    PaieReglage::ForcerMajuscules(FLibelle);
    entete->AddItem(QStringLiteral("itmLibelle"), FLibelle, QStringLiteral("Libellé"));

    FObservation = new TKvMemo;
    FObservation->setObjectName(QStringLiteral("observation"));
    FObservation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FObservation->setMaximumHeight(60);
    FObservation->SetDataBinding(&FSrcModele, QStringLiteral("observation"));
    entete->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observation"));

    FOnglets = root->AddGroup(QStringLiteral("grpOnglets"));
    FOnglets->SetShowCaption(false);
    FOnglets->SetDirection(ldTabbed);
    FOnglets->SetAlignVert(avClient);
    TLayoutGroup *tabLignes =
        FOnglets->AddGroup(QStringLiteral("tabLignes"), QStringLiteral("Lignes et formules"));
    TLayoutGroup *tabVariables =
        FOnglets->AddGroup(QStringLiteral("tabVariables"), QStringLiteral("Variables des formules"));

    // The grid is created by FMaitreDetail, so that the object handling the lines also knows their
    // view; the columns and the data source are added here.
    TGridTableView *vue =
        FMaitreDetail.CreerGrille(this, QStringLiteral("ViewLignes"),
                                  QStringLiteral("Aucune ligne : utilisez + dans la barre de navigation"));
    struct TPaieModeleCol {
        const char *Champ, *Titre;
        int Largeur;
    };
    // Champ is both the bound field and the end of the column's name: "ordre" becomes
    // "ViewLignesordre". The FindColumn calls below and in RemplirRubriques rely on those composed
    // names, so renaming a field here means changing them too.
    for (const TPaieModeleCol &c :
         {TPaieModeleCol{"ordre", "Ordre", 60}, TPaieModeleCol{"article_id", "Rubrique", 220},
          TPaieModeleCol{"fnombre", "Nombre", 120}, TPaieModeleCol{"fbase", "Base", 160},
          TPaieModeleCol{"ftaux", "Taux (%)", 120}, TPaieModeleCol{"fmontant", "Montant", 200},
          TPaieModeleCol{"fpatronal", "Part patronale", 140}}) {
        TGridColumn *g = vue->CreateColumn();
        g->SetName(QStringLiteral("ViewLignes") + QLatin1String(c.Champ));
        g->SetFieldName(QLatin1String(c.Champ));
        g->SetCaption(QString::fromUtf8(c.Titre));
        g->SetWidth(c.Largeur);
    }
    TGridColumn *ordre = vue->FindColumn(QStringLiteral("ViewLignesordre"));
    ordre->SetEditorKind(TGridEditorKind::Spin);
    ordre->SetAlignment(TGridAlign::Right);
    ordre->Properties().Validate = [](TGridColumn *, const QVariant &v) {
        bool ok = true;
        const double n = v.isNull() ? 0 : v.toDouble(&ok);
        return ok && n >= 0 && n <= 9999 ? QString() : QStringLiteral("L'ordre va de 0 à 9999.");
    };
    TGridColumn *rubrique = vue->FindColumn(QStringLiteral("ViewLignesarticle_id"));
    rubrique->SetEditorKind(TGridEditorKind::Lookup);
    // A line whose item was deleted since keeps its item and shows an empty cell.
    rubrique->SetOnGetDisplayText(
        [](TGridColumn *c, int, QString &text) {
            // Items holds the labels loaded by RemplirRubriques, whose query leaves out deleted
            // articles. Until that list is loaded it is empty and the cell shows nothing. The
            // change touches the displayed text and not article_id.
            if (!c->Properties().Items.contains(text))
                text.clear();
        },
        this);
    FSourceLignes = std::make_unique<TGridDataSetSource>(vue->DataController(), &FSrcLignes);
    tabLignes->SetAlignVert(avClient);
    TLayoutItem *itmLignes = tabLignes->AddItem(QStringLiteral("itmLignes"), vue);
    itmLignes->SetShowCaption(false);
    itmLignes->SetAlignVert(avClient);
    vue->setMinimumHeight(200);

    FVerifier = new QPushButton(QStringLiteral("Vérifier les formules"));
    FVerifier->setObjectName(QStringLiteral("btVerifier"));
    // VerifierClick saves first, and that can raise the exception of LignesBeforePost. An
    // exception must not escape from a Qt slot, so the action runs through TraiterAction instead
    // of being called directly.
    connect(FVerifier, &QPushButton::clicked, this, [this] { TraiterAction([this] { VerifierClick(); }); });
    tabLignes->AddItem(QStringLiteral("itmVerifier"), FVerifier)->SetShowCaption(false);

    FViewVariables = new TGridTableView(this);
    FViewVariables->setObjectName(QStringLiteral("ViewVariables"));
    for (const TPaieModeleCol &c :
         {TPaieModeleCol{"nom", "Variable", 220}, TPaieModeleCol{"description", "Description", 600}}) {
        TGridColumn *g = FViewVariables->CreateColumn();
        g->SetName(QStringLiteral("ViewVariables") + QLatin1String(c.Champ));
        g->SetFieldName(QLatin1String(c.Champ));
        g->SetCaption(QString::fromUtf8(c.Titre));
        g->SetWidth(c.Largeur);
        g->Properties().ReadOnly = true;
    }
    // The variables come from a server function and are there for reading. Editing is shut off for
    // the whole view as well as for each column above.
    FViewVariables->OptionsData().Editing = false;
    FViewVariables->OptionsData().Inserting = false;
    FViewVariables->OptionsData().Deleting = false;
    FViewVariables->OptionsData().Appending = false;
    FViewVariables->OptionsSelection().CellSelect = false;
    FViewVariables->OptionsView().GroupByBox = false;
    // The options were changed through references, which the view cannot notice by itself; this
    // call comes after the last change so that they are taken into account together.
    FViewVariables->OptionsChanged();
    FSourceVariables = std::make_unique<TGridDataSetSource>(FViewVariables->DataController(), &FSrcVariables);
    tabVariables->SetAlignVert(avClient);
    TLayoutItem *itmVariables = tabVariables->AddItem(QStringLiteral("itmVariables"), FViewVariables);
    itmVariables->SetShowCaption(false);
    itmVariables->SetAlignVert(avClient);

    auto *aide = new QLabel(QStringLiteral("Les lignes se calculent dans l'ordre. Formules : + - * /, ( ), = "
                                           "<> < <= > >=, SI(c; a; b), MIN(a; b), "
                                           "MAX(a; b), ARRONDI(x; n), PLANCHER(x; m), PLAFOND(x; m), ABS(x), "
                                           "BAREME(CODE; x). Montant vide : BASE x "
                                           "TAUX / 100 si un taux est donné, sinon BASE x NOMBRE si un "
                                           "nombre est donné, sinon BASE. Les valeurs "
                                           "légales se saisissent dans les constantes et les barèmes."));
    aide->setObjectName(QStringLiteral("lblAide"));
    aide->setWordWrap(true);
    root->AddItem(QStringLiteral("itmAide"), aide)->SetShowCaption(false);

    // These hooks supply what the SQL expects from the client: ids, the link to the model and the
    // default order on insertion, then the check on the item before a line is posted.
    FModele.AfterInsert = [this](TDataSet *) { ModeleAfterInsert(); };
    FLignes.AfterInsert = [this](TDataSet *) { LignesAfterInsert(); };
    FLignes.BeforePost = [this](TDataSet *) { LignesBeforePost(); };
}

void TFrKvFichePaieModele::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    FModele.SetDatabase(db);
    FModele.SetSQL(QStringLiteral("SELECT id, code, libelle, observation FROM paie_modele WHERE id = :id"));
    // Here :id is passed as it is, with no server default, so it depends on ModeleAfterInsert
    // having filled it. Code and libelle are trimmed and capitalised: " base " is stored as
    // "BASE".
    FModele.SetSQLInsert(QStringLiteral(
        "INSERT INTO paie_modele (id, code, libelle, observation)\r\n"
        "VALUES (:id, upper(btrim(:code)), upper(btrim(:libelle)), :observation)\r\nRETURNING id"));
    FModele.SetSQLUpdate(QStringLiteral(
        "UPDATE paie_modele SET code = upper(btrim(:code)), libelle = upper(btrim(:libelle)), observation = "
        ":observation\r\n WHERE id = :id"));
    FModele.SetSQLDelete(SqlSuppressionReglage());

    FLignes.SetDatabase(db);
    // Lines sharing the same ordre are sorted by creation date, which keeps their sequence stable
    // between loads. The casts give the formula fields a bounded text type. Lines marked as
    // deleted are left out.
    FLignes.SetSQL(QStringLiteral("SELECT id, modele_id, article_id, ordre, fnombre::varchar(1000) AS "
                                  "fnombre, fbase::varchar(1000) AS fbase,\r\n"
                                  "ftaux::varchar(1000) AS ftaux, fmontant::varchar(1000) AS fmontant, "
                                  "fpatronal::varchar(1000) AS fpatronal\r\n"
                                  "FROM paie_modele_ligne\r\n WHERE modele_id = :modele_id AND "
                                  "datesuppression IS NULL\r\n ORDER BY ordre, "
                                  "datecreation"));
    // A blank formula is stored as NULL: "  " is trimmed to an empty string, which NULLIF turns
    // into NULL. A cleared cell and one that was never filled therefore end up the same, which
    // matters because the help text gives an empty Montant its own calculation.
    FLignes.SetSQLInsert(QStringLiteral(
        "INSERT INTO paie_modele_ligne (id, modele_id, article_id, ordre, fnombre, fbase, ftaux, fmontant, "
        "fpatronal)\r\nVALUES (:id, :modele_id, :article_id, :ordre, NULLIF(btrim(:fnombre), ''), "
        "NULLIF(btrim(:fbase), ''),\r\n  NULLIF(btrim(:ftaux), ''), NULLIF(btrim(:fmontant), ''), "
        "NULLIF(btrim(:fpatronal), ''))\r\nRETURNING id"));
    // modele_id is absent on purpose of the statement's scope: an update can change the item,
    // order and formulas of a line but cannot move it to another model.
    FLignes.SetSQLUpdate(QStringLiteral(
        "UPDATE paie_modele_ligne SET article_id = :article_id, ordre = :ordre, fnombre = "
        "NULLIF(btrim(:fnombre), "
        "''),\r\n  fbase = NULLIF(btrim(:fbase), ''), ftaux = NULLIF(btrim(:ftaux), ''), fmontant = "
        "NULLIF(btrim(:fmontant), ''),\r\n  fpatronal = NULLIF(btrim(:fpatronal), '')\r\n WHERE id = :id"));
    FLignes.SetSQLDelete(QStringLiteral("UPDATE paie_modele_ligne SET datesuppression = CURRENT_TIMESTAMP "
                                        "WHERE id = :id AND datesuppression IS NULL"));

    FRubriques.SetDatabase(db);
    // The article's id is returned as id, because that is what a line stores in article_id. The
    // label joins code and designation, and the inner join drops pay items whose article is
    // deleted.
    FRubriques.SetSQL(QStringLiteral(
        "SELECT r.article_id AS id, (r.code || ' - ' || a.designation)::varchar(300) AS libelle, r.ordre\r\n"
        "FROM article_paie r\r\nJOIN article a ON a.id = r.article_id AND a.datesuppression IS NULL\r\n "
        "ORDER BY "
        "r.ordre, r.code"));
    FVariables.SetDatabase(db);
    FVariables.SetSQL(
        QStringLiteral("SELECT nom::varchar(80) AS nom, description::varchar(300) AS description FROM "
                       "paie_variables() ORDER BY nom"));
}

void TFrKvFichePaieModele::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FOnglets->SetItemIndex(0);
    // The lookup labels must be there before the lines are loaded, otherwise the item cells would
    // be blanked by the display callback set in Construire.
    OuvrirListes();
    Actualiser();
}

void TFrKvFichePaieModele::OuvrirListes() {
    // Covers the reopening of both lists, so refreshing reference data runs under the page's
    // change guard.
    const TDataChgGuard g(CompteurDataChg());
    // Closing first makes Open run the query again, which is how items added since the last call
    // are picked up.
    FRubriques.Close();
    FRubriques.Open();
    FVariables.Close();
    FVariables.Open();
    RemplirRubriques();
}

void TFrKvFichePaieModele::RemplirRubriques() {
    TGridColumn *rubrique = ViewLignes()->FindColumn(QStringLiteral("ViewLignesarticle_id"));
    TGridEditProperties &p = rubrique->Properties();
    // Items and ItemObjects are parallel lists: the label at position 3 belongs to the id at
    // position 3. They are cleared and filled together, and an entry added to one alone would
    // shift the ids of those after it.
    p.Items.clear();
    p.ItemObjects.clear();
    FRubriques.ScanRecords([&] {
        p.Items << FRubriques.FieldByName(QStringLiteral("libelle"))->AsString();
        p.ItemObjects << FRubriques.FieldByName(QStringLiteral("id"))->Value();
    });
    // Cells already on screen were drawn with the former labels, so the view is asked to repaint.
    ViewLignes()->update();
}

void TFrKvFichePaieModele::Actualiser(const TGUID &AId) {
    // The model is loaded before its lines, since they are selected by its id.
    PaieReglage::ChargerFiche(*this, FModele, CompteurDataChg(), AId, [this] {
        FModele.FieldByName(QStringLiteral("code"))->SetRequired(true);
        FModele.FieldByName(QStringLiteral("libelle"))->SetRequired(true);
    });
    // Read again after its own save, the model keeps its lines cached until they are written.
    if (!FMaitreDetail.RelectureApresSauvegarde())
        ChargerLignes();
}

void TFrKvFichePaieModele::ChargerLignes() {
    FMaitreDetail.ChargerDetail();
}

QString TFrKvFichePaieModele::GetTitleNode() {
    if (!FModele.Active())
        return QString();
    return FModele.FieldByName(QStringLiteral("code"))->AsString() + QStringLiteral(" - ") +
           FModele.FieldByName(QStringLiteral("libelle"))->AsString();
}

bool TFrKvFichePaieModele::isEmpty() const {
    // Pending lines count as content: a new model whose own fields are untouched but which already
    // has a line is not empty.
    return FModele.Active() && FModele.State() == dsInsert && !ModifiedByUser() && !DetailEnAttente();
}

bool TFrKvFichePaieModele::SauverFiche() {
    // Two levels of callback: FMaitreDetail receives the saving of the model as a function and so
    // controls when it happens relative to the lines, while the inner one leads to the inherited
    // save without coming back to this override.
    return FMaitreDetail.Sauver([this] {
        return PaieReglage::SauverFiche(*this, FModele, [this] { return TFrBaseFiche::SauverFiche(); });
    });
}

void TFrKvFichePaieModele::Cancel(TCloseAction &Action) {
    // Cancelling has to cover the cached lines too, so FMaitreDetail takes the request and gets
    // the inherited Cancel as a callback for the model's part.
    FMaitreDetail.Annuler(Action, [this](TCloseAction &a) { TFrBaseFiche::Cancel(a); });
}

void TFrKvFichePaieModele::ModeleAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    // Set at insertion and not at saving, because LignesAfterInsert copies this id into modele_id
    // while the model may still be unsaved.
    FModele.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
}

void TFrKvFichePaieModele::LignesAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    // Read before the fields are filled, then used for the default order in steps of ten: a count
    // of 0 gives 10, a count of 2 gives 30. The gaps let a user put a line at 15 between 10 and 20
    // without renumbering.
    const int avant = FLignes.RecordCount();
    FLignes.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    FLignes.FieldByName(QStringLiteral("modele_id"))
        ->SetAsGuid(FModele.FieldByName(QStringLiteral("id"))->AsGuid());
    FLignes.FieldByName(QStringLiteral("ordre"))->SetAsInteger((avant + 1) * 10);
}

void TFrKvFichePaieModele::LignesBeforePost() {
    // Throwing here stops the post, so a line without an item does not reach the INSERT or UPDATE.
    // The message tells the user where items are created.
    if (FLignes.FieldByName(QStringLiteral("article_id"))->IsNull())
        throw Exception(QStringLiteral(
            "Choisissez la rubrique de la ligne (Paramètres > Ressources humaines > Rubriques de paie)."));
}

void TFrKvFichePaieModele::VerifierClick() {
    // The check reads stored rows, so current input is saved first. A false result alone does not
    // stop the check; it ends here just when the save also raised flgError.
    if (!SauverFiche() && InfoParams()->flgError)
        return;
    QStringList constats;
    {
        // The inner block ends the life of the query before the message is shown and the lists are
        // reopened.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT ordre, rubrique, colonne, message FROM paie_verifier_modele(:id)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(FModele.FieldByName(QStringLiteral("id"))->AsGuid());
        q->Execute();
        // Columns are read by position, so the indexes follow the order of the SELECT. The four
        // texts go into one arg call, which replaces the markers in a single pass: a "%1" inside a
        // message stays as it is.
        for (; !q->Eof(); q->Next())
            constats << QStringLiteral("Ligne %1, rubrique %2, %3 : %4")
                            .arg(q->AsString(0), q->AsString(1), q->AsString(2), q->AsString(3));
    }
    // No row returned means no finding; otherwise the findings are shown together, one per line.
    if (!constats.isEmpty())
        Prompts::ShowWarning(constats.join(QLatin1Char('\n')));
    else
        Prompts::ShowInformation(QStringLiteral("Les formules du modèle sont correctes."));
    // Items and variables created meanwhile become available.
    OuvrirListes();
}

namespace {
// Constructing this global hands over the function that links the page class to TSD_PAIEMODELE,
// the entry under which the settings window finds it.
const TInscription gInscriptionPaieModele([] {
    InscrirePage(PageClasseOf<TFrKvFichePaieModele>(), TSD_PAIEMODELE);
});
} // namespace
