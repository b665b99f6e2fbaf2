/*
 * Shows, edits, saves and deletes one rental contract from the baillocation table, and creates the
 * invoices and other documents linked to it. The contract lives in the one-row dataset FBail,
 * which most editors reach through FdsBail, while the parameters object holds the contract id, the
 * category, the articles and the document categories. The bars and controls are built first,
 * InitComponent then supplies the database and SQL, and CreateFrame loads the category before the
 * contract. Code that fills controls holds a TDataChgGuard, and the change handlers return early
 * while one is active. Creating a document first saves the contract, since the saved document is
 * linked back to it by its id.
 */
#include "partners/FicheBail.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/DocUtils.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/BailRegles.h"
#include "partners/ListeClient.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>

#include <any>

namespace {

// The joins only bring the two names to display. They are LEFT JOINs so that a contract without
// tenant or notary still loads. A contract stamped as deleted gives no row, just as an empty id
// does, and Actualiser then appends a new one.
const char *const SqlSelect =
    "SELECT B.id, B.iduser_id, B.codecat_id, B.codeperiode_id, B.noeud, B.designation, B.numbail, "
    "B.numpiece,\r\n"
    "       B.datebail, B.datedeb, B.datefin, B.perfact, B.notaire_id, B.locataire_id, B.contrat, "
    "B.observation,\r\n"
    "       B.flag, B.codeartloc_id, B.codeartcha_id, B.dateresil, C.raisonsociale AS client,\r\n"
    "       N.raisonsociale AS notere\r\n"
    "FROM baillocation B\r\n"
    "LEFT JOIN client C ON C.id = B.locataire_id\r\n"
    "LEFT JOIN client N ON N.id = B.notaire_id\r\n"
    "WHERE B.id = :id AND B.datesuppression IS NULL";

// The key of a new contract is made here, so that the saved row can be read back at once.
const char *const SqlInsert =
    "INSERT INTO baillocation (id, iduser_id, codecat_id, codeperiode_id, noeud, designation, numbail, "
    "numpiece,\r\n"
    "  datebail, datedeb, datefin, perfact, notaire_id, locataire_id, contrat, observation, flag,\r\n"
    "  codeartloc_id, codeartcha_id, dateresil)\r\n"
    "VALUES (:id, :iduser_id, :codecat_id, :codeperiode_id, COALESCE(NULLIF(TRIM(:noeud), ''), "
    "public.get_current_noeud()),\r\n"
    "  :designation, :numbail, :numpiece, :datebail, :datedeb, :datefin, :perfact, :notaire_id, "
    ":locataire_id,\r\n"
    "  :contrat, :observation, :flag, :codeartloc_id, :codeartcha_id, :dateresil)\r\n"
    "RETURNING id";

// The user, the period and the node are absent here, so they keep the values given at insertion;
// changing those fields on a saved contract would not be stored. The modification time comes from
// the server's clock.
const char *const SqlUpdate =
    "UPDATE baillocation SET codecat_id = :codecat_id, designation = :designation, numbail = :numbail,\r\n"
    "  numpiece = :numpiece, datebail = :datebail, datedeb = :datedeb, datefin = :datefin, perfact = "
    ":perfact,\r\n"
    "  notaire_id = :notaire_id, locataire_id = :locataire_id, contrat = :contrat, observation = "
    ":observation,\r\n"
    "  flag = :flag, codeartloc_id = :codeartloc_id, codeartcha_id = :codeartcha_id, dateresil = "
    ":dateresil,\r\n"
    "  datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE (id = :id)";

// Deleting only stamps the row. SqlSelect filters on datesuppression, so the contract disappears
// from this window while rows that refer to it keep a valid key.
const char *const SqlDelete = "UPDATE baillocation SET datesuppression = CURRENT_TIMESTAMP, datemodif = "
                              "CURRENT_TIMESTAMP\r\nWHERE (id = :id)";

// The alias CODE is the KeyField of the category combo, so it must change together with it.
const char *const SqlCategories = "SELECT CB.id AS CODE, CB.CATEGORIE FROM catbail CB ORDER BY CB.CATEGORIE";

// %1 receives the article type as a bare number in InitComponent, so it has to be numeric. The
// line breaks matter too: the text is split on them to fill the combo's SQL list.
const char *const SqlArticles = "SELECT A.id AS CODE, A.CODEARTICLE, A.REFERENCE, A.DESIGNATION, A.UNITE\r\n"
                                "FROM article A\r\n"
                                "WHERE A.TYPEX = %1 AND A.datesuppression IS NULL\r\n"
                                "ORDER BY A.DESIGNATION";

// ChargerCategorie reads these columns by position, 0 to 6, so a new column belongs at the end.
// Its two queries must both name the catbail table CB.
const char *const ColonnesCategorie =
    "CB.id, CB.fmtcode, CB.catfactloc_id, CB.catfactcha_id, CB.codeartloc_id, CB.codeartcha_id, "
    "CB.catfactavloc_id";

// SauverAvantDocument shows this text too, for a new contract that nobody has touched and that
// therefore has no tenant yet.
const QString MessageLocataire = QStringLiteral("Locataire du contrat manquant");
const QString MessageNotaire = QStringLiteral("Notaire du contrat manquant");
// Shared by the amount cells, their footer sums and their group sums, so that the three read
// alike.
const QString FormatMontant = QStringLiteral("#,0.00");

// Builds an article combo keyed on CODE that displays DESIGNATION. It has no query yet:
// InitComponent adds the database and the SQL. ANom is both the object name and the StoringName,
// so two combos must not share it.
Tkv7ComboGrid *ChoixArticle(QWidget *AOwner, const QString &ANom, const QString &ATexteVide) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(ANom);
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = QStringLiteral("DESIGNATION");
    p.StoringName = ANom;
    // The button lets the user remove the article. ArticleSelectRecord handles an empty key by
    // clearing the field in the row.
    p.SetButtonClear(true);
    // Column name, title and initial visibility. The names must match those returned by
    // SqlArticles; CODE is left out because it serves as the key and is not shown.
    for (const auto &[nom, titre, visible] :
         {std::tuple{"CODEARTICLE", "Code", true}, std::tuple{"DESIGNATION", "Désignation", true},
          std::tuple{"REFERENCE", "Référence", false}, std::tuple{"UNITE", "U", true}}) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(nom);
        col.Title = QString::fromUtf8(titre);
        col.Visible = visible;
        if (QLatin1String(nom) == QLatin1String("UNITE"))
            col.Alignment = TGridAlign::Center;
    }
    c->SetTextHint(ATexteVide);
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TFicheContratLocationInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // The source may be another parameters class. Then only the base part is copied and these five
    // ids keep their present values.
    if (const auto *p = dynamic_cast<const TFicheContratLocationInfoParams *>(&info)) {
        fCatfactloc = p->fCatfactloc;
        fCatAvFactLoc = p->fCatAvFactLoc;
        fCatfactchargeloc = p->fCatfactchargeloc;
        fArtloc = p->fArtloc;
        fArtChageLoc = p->fArtChageLoc;
    }
}

// Two parameter sets stand for the same contract when their ids are equal, whatever else differs.
// Two new contracts, both without an id, therefore compare equal too.
bool TFicheContratLocationInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.Id() == Id();
}

// Every condition must hold: no id yet, not opened from the journal, a period that is writable and
// is the session's current one, and bit 8 of the rights not set.
bool TFicheContratLocationInfoParams::GetIsNewDoc() const {
    TInfoUserDossier *session = InfoUserDossier();
    // Without a session there is no current period to compare with, so this test passes.
    const bool exerciceCourant = !session || session->CodePeriode() == CodePeriode();
    return Id().IsEmpty() && !IsEditedFromJournal() && !isPeriodeReadOnly() && exerciceCourant &&
           !(Autorisation().Attrib & 8);
}

// ---------------------------------------------------------------------------------------------
// Design

TTFrKvFicheContratLocation::TTFrKvFicheContratLocation(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheContratLocationInfoParams>()), FdsBail(&FBail) {
    FBail.SetName(QStringLiteral("Bail"));
    FBail.SetKeyFieldName(QStringLiteral("id"));
    // The bars come before the layout because Construire adds the PDF bar and its zoom menu to the
    // FBarManager created here.
    ConstruireBarre();
    Construire();
}

TTFrKvFicheContratLocation::~TTFrKvFicheContratLocation() = default;

// Print, preview, report, save and refresh only post a message that TraiterMessage carries out;
// delete, reset and full screen act within the click itself.
void TTFrKvFicheContratLocation::ConstruireBarre() {
    FBarManager = new TBarManager(this, QStringLiteral("dxBarManager"));
    FBarre = FBarManager->AddBar(QStringLiteral("mainbar"), QStringLiteral("Main"));
    // A shortcut of 0 means none. AGroupe is handed to the bar with the button and marks the start
    // of a new group.
    auto bouton = [this](TBar *ABarre, const char *ANom, const char *ACaption, const char *AHint,
                         int ARaccourci, std::function<void()> AClic, bool AGroupe = false) {
        auto *b = new TBarButton(FBarManager, QLatin1String(ANom));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        if (ARaccourci)
            b->SetShortCut(ARaccourci);
        // The action is captured by value because the button keeps this handler long after the
        // present call has returned.
        b->OnClick = [AClic](QObject *) { TraiterAction(AClic); };
        ABarre->AddItem(b, AGroupe);
        return b;
    };
    bouton(FBarre, "btPrint", "Imp", "Imprimer directement un document suivant le model choisi",
           (Qt::CTRL | Qt::Key_P).toCombined(), [this] { Poster(WM_IMPRIMER); });
    bouton(FBarre, "BtPerview", "Aper", "Prévisualiserun document avant l'impression",
           (Qt::CTRL | Qt::SHIFT | Qt::Key_P).toCombined(), [this] { Poster(WM_APERCU); });
    bouton(FBarre, "btEtat", "Rap", "Choisir un model d'impression pour ce document",
           (Qt::CTRL | Qt::Key_R).toCombined(), [this] { Poster(WM_RAPPORT); });
    // Only the first submenu opens a group, so the four stay together on the bar.
    bool premier = true;
    for (const auto &[nom, caption] : {std::pair{"BtNouvDoc", "Ajout doc location"},
                                       std::pair{"btNouvChargeLocataire", "Ajout charge locataire"},
                                       std::pair{"btNouvReglCli", "Ajout règl locataire"},
                                       std::pair{"btNouvReglNotaire", "Ajout règl notaire"}}) {
        auto *s = new TBarSubItem(FBarManager, QLatin1String(nom));
        s->SetCaption(QString::fromUtf8(caption));
        FBarre->AddItem(s, premier);
        premier = false;
        // The order of this list is a contract with CreateFrame, which pairs each submenu with an
        // operation number by index. Inserting or moving one here means changing that array as
        // well.
        FSousMenus << s;
    }
    bouton(
        FBarre, "btSupFicheProd", "Supprimer", "Suuprimer le contrat de location", 0,
        [this] { btSupFicheProdClick(); }, true);
    bouton(FBarre, "btValider", "Vailder", "Enregistrer et quitter", Qt::Key_F10,
           [this] { Poster(WM_VALIDER); });
    bouton(
        FBarre, "bActualiser", "Actualiser", "Actualiser la fiche", Qt::Key_F5,
        [this] { Poster(WM_ACTUALISER); }, true);
    bouton(FBarre, "ResertManager", "Reset", "Remise à zéro la gestion des menus",
           (Qt::CTRL | Qt::ALT | Qt::Key_Z).toCombined(), [this] { ResetParamFenetreClick(); });
    // Created without an action, because the real one needs the button's own down state and so can
    // only be set once the button exists.
    auto *plein = bouton(FBarre, "btFullScreen", "Plein ecran", "", 0, {});
    plein->SetButtonStyle(bsChecked);
    plein->OnClick = [this, plein](QObject *) {
        TraiterAction([this, plein] { BasculerPleinEcran(plein->Down()); });
    };
    // The window's exercise and control session, as the lists show theirs; narrow enough for the
    // bar to keep them in view on a wide screen (a narrower one moves them behind its arrow).
    auto *periodes = new QWidget;
    periodes->setObjectName(QStringLiteral("cadrePeriodes"));
    auto *ligne = new QHBoxLayout(periodes);
    ligne->setContentsMargins(4, 0, 4, 0);
    auto combo = [periodes, ligne](const char *ANom, const char *ALegende, int ALargeur) {
        ligne->addWidget(new QLabel(QString::fromUtf8(ALegende), periodes));
        auto *c = new TKvComboBox(periodes);
        c->setObjectName(QLatin1String(ANom));
        c->setFixedWidth(ALargeur);
        ligne->addWidget(c);
        return c;
    };
    FbtExercice = combo("btExercice", "Exercice", 130);
    FbtControlCession = combo("btControlCession", "Cession", 150);
    // Filling the combos also changes their value; AfficherPeriodes does so under a guard, and the
    // two handlers then return at once.
    FbtExercice->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { btExerciceChange(); }); };
    FbtControlCession->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { btControlCessionChange(); });
    };
    FBarre->ToolBar()->addSeparator();
    // QToolBar::addWidget returns the action that stands for the widget. Showing or hiding the
    // periods has to go through that action, not through the widget.
    FContainer = FBarre->ToolBar()->addWidget(periodes);
    FContainer->setObjectName(QStringLiteral("Container"));
    FContainer->setText(QStringLiteral("Periodes"));
    // The toolbar goes above the contract's layout. If the frame's layout is not a box layout,
    // this insertion is skipped.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, FBarre->ToolBar());
}

// Builds the two tabs, the contract and its PDF copy, and connects the events last, once the
// controls they use exist. Only controls passed to lier are bound to FBail; the combos, the two
// name boxes and the termination box are written to the row by their own handlers.
void TTFrKvFicheContratLocation::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FOnglets = root->AddGroup(QStringLiteral("Onglets"));
    FOnglets->SetShowCaption(false);
    FOnglets->SetDirection(ldTabbed);
    FOnglets->SetAlignVert(avClient);
    FOnglets->SetAlignHorz(ahClient);
    TLayoutGroup *main = FOnglets->AddGroup(QStringLiteral("tabMain"), QStringLiteral("Main"));
    main->SetDirection(ldVertical);

    auto item = [](TLayoutGroup *AGroupe, const char *ANom, QWidget *AControle, const char *ALegende) {
        TLayoutItem *i = AGroupe->AddItem(QLatin1String(ANom), AControle, QString::fromUtf8(ALegende));
        i->SetAlignHorz(ahClient);
        return i;
    };
    // Callers pass the same control twice: once as the editor to bind, once as the widget that
    // takes the object name. AChamp must be a column of SqlSelect.
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *ANom, const char *AChamp) {
        AWidget->setObjectName(QLatin1String(ANom));
        AEdit->SetDataBinding(&FdsBail, QLatin1String(AChamp));
    };
    auto date = [&](const char *ANom, const char *AChamp, const char *AHint) {
        auto *d = new TKvDateEdit(this);
        lier(d, d, ANom, AChamp);
        d->setToolTip(QString::fromUtf8(AHint));
        return d;
    };

    // 1: category and days to expiry
    TLayoutGroup *l1 = main->AddLigne(QStringLiteral("grpLigne1"));
    // Not bound to the row: ChargerCategorie displays the value, and catbailSelectRecord writes
    // codecat_id together with the articles that the category brings.
    FCatBail = new Tkv7ComboGrid(this);
    FCatBail->setObjectName(QStringLiteral("catbail"));
    {
        Tkv7CustomComboGridProperties &p = FCatBail->Properties();
        p.KeyField = QStringLiteral("CODE");
        p.EditField = QStringLiteral("CATEGORIE");
        p.StoringName = QStringLiteral("catbail");
        p.SQL = QStringList{QString::fromLatin1(SqlCategories)};
        for (const auto &[nom, titre, visible] :
             {std::tuple{"CODE", "Code", false}, std::tuple{"CATEGORIE", "Catégorie", true}}) {
            TGridColItem &col = p.GridCols.Add();
            col.Name = QLatin1String(nom);
            col.Title = QString::fromUtf8(titre);
            col.Visible = visible;
        }
    }
    FCatBail->SetTextHint(QStringLiteral("Catégorie de contrat de location"));
    item(l1, "itmcatbail", FCatBail, "Catégorie");
    // A plain label without a field. MontrerExpiration works out its text and colour from the end
    // date.
    FNbJoursExpir = new QLabel(this);
    FNbJoursExpir->setObjectName(QStringLiteral("NbJoursExpir"));
    FNbJoursExpir->setToolTip(QStringLiteral("Nombre de jours avant expiration"));
    item(l1, "itmNbJoursExpir", FNbJoursExpir, "Nb jours restants");

    // 2: date, number, notary's number
    TLayoutGroup *l2 = main->AddLigne(QStringLiteral("grpLigne2"));
    item(l2, "itmDateBail", date("DateBail", "datebail", "Date établissement du contrat de location"),
         "Date");
    FNumBail = new TKvButtonEdit;
    FNumBail->setMaxLength(35);
    FNumBail->AddButton(QStringLiteral("Recalculer"));
    lier(FNumBail, FNumBail, "NumBail", "numbail");
    FNumBail->setToolTip(
        QStringLiteral("Numéro du contart de location. Doit être unique pour chaque contrat de location"));
    // The button index is ignored, so a second button added to this editor would run the same
    // recalculation.
    FNumBail->OnButtonClick = [this](QObject *, int) { TraiterAction([this] { NumBailButtonClick(); }); };
    item(l2, "itmNumBail", FNumBail, "Numéro");
    auto *piece = new TKvTextEdit;
    piece->setMaxLength(35);
    lier(piece, piece, "NumPiece", "numpiece");
    piece->setToolTip(QStringLiteral("Numéro du bail de location fourni par le notaire"));
    item(l2, "itmNumPiece", piece, "N° bail de location");

    // 3: title
    FDesignation = new TKvTextEdit;
    lier(FDesignation, FDesignation, "Designation", "designation");
    FDesignation->setToolTip(QStringLiteral("Titre contrat de location"));
    item(main, "itmDesignation", FDesignation, "Titre");

    // 4: period and billing period
    TLayoutGroup *l4 = main->AddLigne(QStringLiteral("grpLigne4"));
    item(l4, "itmDateDeb", date("DateDeb", "datedeb", ""), "Période du");
    FDateFin = date("DateFin", "datefin", "");
    item(l4, "itmDateFin", FDateFin, "Au");
    // Besides being stored, this value becomes the quantity of the line in a new document: 1.5
    // here gives 1.5 units in NouveauDocumentArticle.
    Fperfact = new TKvSpinEdit(this);
    Fperfact->setDecimals(3);
    Fperfact->setMaximum(1e6);
    Fperfact->setAlignment(Qt::AlignCenter);
    Fperfact->SetDisplayFormat(QStringLiteral("#,0.###"));
    lier(Fperfact, Fperfact, "perfact", "perfact");
    Fperfact->setToolTip(QStringLiteral("Période de facturation"));
    item(l4, "itmperfact", Fperfact, "Période facturation");

    // 5, 6: notary and tenant
    auto tiers = [&](const char *ALigne, const char *ANom, const char *ALegende, const char *ABouton,
                     const char *ACaption, bool ALocataire) {
        TLayoutGroup *l = main->AddLigne(QLatin1String(ALigne));
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(ANom));
        // The user cannot type a name, because the contract stores the id of the person.
        // ChoisirTiers sets the id and this text together.
        e->SetReadOnly(true);
        // The temporary QByteArray lives until the end of the whole statement, long enough for
        // item to read the name from it.
        item(l, (QByteArray("itm") + ANom).constData(), e, ALegende);
        auto *b = new QPushButton(QString::fromUtf8(ACaption), this);
        b->setObjectName(QLatin1String(ABouton));
        // In a dialog, Qt makes push buttons auto-default, so Enter in an editor could otherwise
        // open the client list.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, ALocataire] { TraiterAction([this, ALocataire] { ChoisirTiers(ALocataire); }); });
        l->AddItem(QStringLiteral("itm") + QLatin1String(ABouton), b)->SetShowCaption(false);
        return e;
    };
    FNotaire = tiers("grpLigne5", "Notaire", "Notaire", "btnouNotaire", "Nouveau notaire", false);
    FLocataire = tiers("grpLigne6", "Locataire", "Client", "btNouvClient", "Nouveau client", true);
    FLocataire->setToolTip(QStringLiteral("Client locataire"));

    // 7, 8: articles and the documents they make
    auto boutonDoc = [this](TLayoutGroup *ALigne, const char *ANom, const char *ACaption,
                            std::function<void()> AClic) {
        auto *b = new QPushButton(QString::fromUtf8(ACaption), this);
        b->setObjectName(QLatin1String(ANom));
        b->setAutoDefault(false);
        // As with the bar buttons, the action is copied into the handler, because the button
        // outlives this lambda's call.
        connect(b, &QPushButton::clicked, this, [AClic] { TraiterAction(AClic); });
        ALigne->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    TLayoutGroup *l7 = main->AddLigne(QStringLiteral("grpLigne7"));
    FArticleLoc =
        ChoixArticle(this, QStringLiteral("ArticleLoc"), QStringLiteral("Pas d'article de location"));
    item(l7, "itmArticleLoc", FArticleLoc, "Art location");
    FbtAddDocLocation =
        boutonDoc(l7, "btAddDocLocation", "Nouveau doc location", [this] { btAddDocLocationClick(); });
    FbtAddAvDoclocation = boutonDoc(l7, "btAddAvDoclocation", "Nouveau doc avoir location",
                                    [this] { btAddAvDoclocationClick(); });
    TLayoutGroup *l8 = main->AddLigne(QStringLiteral("grpLigne8"));
    FArtChargeLoc = ChoixArticle(this, QStringLiteral("ArtChargeLoc"),
                                 QStringLiteral("Pas d'article charge de location"));
    item(l8, "itmArtChargeLoc", FArtChargeLoc, "Art charge");
    FbtAddDocChargeLoc = boutonDoc(l8, "btAddDocChargeLoc", "Nouveau doc charge location",
                                   [this] { btAddDocChargeLocClick(); });

    // 9: termination
    TLayoutGroup *l9 = main->AddLigne(QStringLiteral("grpLigne9"));
    // Not bound either, because no column holds this state: the contract counts as terminated when
    // dateresil has a value, and cbresiliationChange turns the tick into that date.
    Fcbresiliation = new TKvCheckBox;
    Fcbresiliation->setObjectName(QStringLiteral("cbresiliation"));
    Fcbresiliation->setText(QStringLiteral("Résiliation du contrat de location"));
    Fcbresiliation->setToolTip(QStringLiteral("Si cocher le contrat de location est résilé"));
    l9->AddItem(QStringLiteral("itmcbresiliation"), Fcbresiliation, QStringLiteral("Résiliation"));
    FItmDateResil =
        item(l9, "itmDateResiliation", date("DateResiliation", "dateresil", ""), "Date résiliation");
    // Hidden until Actualiser finds a termination date in the row or the user ticks the box.
    FItmDateResil->SetVisible(false);

    // 10: observation
    auto *obs = new TKvMemo;
    obs->setFixedHeight(60);
    lier(obs, obs, "Observation", "observation");
    main->AddItem(QStringLiteral("itmObservation"), obs)->SetShowCaption(false);

    // 11: the documents of the contract
    FView = new TKv7PgSqlGridView(this);
    FView->setObjectName(QStringLiteral("view"));
    FView->SetKeyFieldName(QStringLiteral("id"));
    // :bail is filled by the NeedParam callback set in InitComponent. The columns created below
    // must carry the names that this function returns.
    FView->SetSQL({QStringLiteral("SELECT * FROM doclocations(:bail)")});
    auto colonne = [this](const char *AChamp, const char *ATitre, bool AVisible) {
        TGridColumn *c = FView->CreateColumn();
        // The column name is the view's object name followed by the field, for example
        // viewNUMFACT, so the object name must be set before the first column is created.
        // ColByName is then called with the field alone.
        c->SetName(FView->objectName() + QLatin1String(AChamp));
        c->SetCaption(QString::fromUtf8(ATitre));
        c->SetVisible(AVisible);
        return c;
    };
    TGridColumn *id = colonne("id", "id", false);
    // The id stays out of the user's column choice, yet it must remain in the grid:
    // viewCellDblClick reads it to open the document, and the footer counts rows on it.
    id->SetVisibleForCustomization(false);
    id->SetFooterSummary(TGridSummaryKind::Count, QStringLiteral("#,0"));
    id->SetGroupFooterSummary(TGridSummaryKind::Count, QStringLiteral("#,0"));
    colonne("NUMFACT", "N° doc", true)->SetWidth(130);
    colonne("DATEFACT", "Date", true)->SetEditorKind(TGridEditorKind::Date);
    FView->ColByName(QStringLiteral("DATEFACT"))->SetWidth(100);
    colonne("DESIGNATION", "Désignation", false);
    colonne("MODEREGLEMENT", "Mode règlement", true)->SetWidth(140);
    for (const auto &[champ, titre, visible] :
         {std::tuple{"MONTANTHT", "Total Ht", false}, std::tuple{"REMISE", "Remise", false},
          std::tuple{"TVA", "TVA", false}, std::tuple{"TIMBRE", "Timbre", false},
          std::tuple{"TTC", "Ttc", true}, std::tuple{"MONTANTPAYE", "Montant payé", false}}) {
        TGridColumn *c = colonne(champ, titre, visible);
        c->SetDisplayFormat(FormatMontant);
        c->SetAlignment(TGridAlign::Right);
        c->SetWidth(130);
        c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
        c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    }
    colonne("EXPIRARION", "Expiration facture", true)->SetWidth(220);
    TGridColumn *annule = colonne("DOCANNULE", "Doc annulé", false);
    annule->SetEditorKind(TGridEditorKind::CheckBox);
    // The same O that viewCustomDrawCell tests to paint a cancelled document in red.
    annule->Properties().ValueChecked = QStringLiteral("O");
    annule->Properties().ValueUnchecked = QStringLiteral("N");
    TGridOptionsData &d = FView->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    FView->OptionsView().Footer = true;
    FView->OptionsChanged();
    FView->SetReadOnly(true);
    FView->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) {
        TraiterAction([this, record] { viewCellDblClick(record); });
    };
    FView->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) { viewCustomDrawCell(cell); };
    TLayoutItem *grille = main->AddItem(QStringLiteral("Grid"), FView);
    grille->SetShowCaption(false);
    grille->SetAlignVert(avClient);

    // Second tab: the signed copy
    TLayoutGroup *copie = FOnglets->AddGroup(QStringLiteral("tabCopie"), QStringLiteral("Copie Contrat"));
    auto *cadre = new QWidget(this);
    cadre->setObjectName(QStringLiteral("cadreContrat"));
    auto *box = new QVBoxLayout(cadre);
    box->setContentsMargins(0, 0, 0, 0);
    FBarrePdf = FBarManager->AddBar(QStringLiteral("barPdf"), QStringLiteral("Copie"));
    FPdf = new QPdfDocument(this);
    FVuePdf = new QPdfView(cadre);
    FVuePdf->setObjectName(QStringLiteral("Contrat"));
    // The view follows the document object, so loading or closing FPdf elsewhere is enough to
    // change what is displayed.
    FVuePdf->setDocument(FPdf);
    FVuePdf->setPageMode(QPdfView::PageMode::MultiPage);
    auto pdf = [this](const char *ANom, const char *ACaption, const char *AHint, int ARaccourci,
                      std::function<void()> AClic, bool AGroupe = false) {
        auto *b = new TBarButton(FBarManager, QLatin1String(ANom));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        if (ARaccourci)
            b->SetShortCut(ARaccourci);
        b->OnClick = [AClic](QObject *) { TraiterAction(AClic); };
        FBarrePdf->AddItem(b, AGroupe);
        return b;
    };
    pdf("dxBarButtonOpen", "Ouvrir", "Ouvrir copie de contrat de location au format pdf",
        (Qt::CTRL | Qt::Key_O).toCombined(), [this] {
            const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir"), QString(),
                                                           QStringLiteral("fichiers pdf (*.pdf)"));
            // A cancelled dialog returns an empty string, and the present copy stays.
            if (!f.isEmpty())
                OuvrirCopie(f);
        });
    // QPdfView applies the zoom factor only in Custom mode. Without the mode change, a factor
    // chosen after a page or width fit would have no visible effect.
    auto zoom = [this](double AFacteur) {
        FVuePdf->setZoomMode(QPdfView::ZoomMode::Custom);
        FVuePdf->setZoomFactor(AFacteur);
    };
    // Each step divides or multiplies by 1.25, so from 1.0 one step down gives 0.8 and one step up
    // returns to 1.0. The limits 0.1 and 5.0 match the 10 % and 500 % ends of the zoom menu.
    pdf(
        "btZoomMoins", "Zoom -", "Réduire", 0,
        [this, zoom] { zoom(std::max(0.1, FVuePdf->zoomFactor() / 1.25)); }, true);
    pdf("btZoomPlus", "Zoom +", "Agrandir", 0,
        [this, zoom] { zoom(std::min(5.0, FVuePdf->zoomFactor() * 1.25)); });
    auto *niveaux = new TBarSubItem(FBarManager, QStringLiteral("btZoom"));
    niveaux->SetCaption(QStringLiteral("Zoom"));
    for (int pc : {10, 25, 50, 75, 100, 125, 150, 200, 400, 500}) {
        auto *b = new TBarButton(FBarManager, QStringLiteral("btZoom%1").arg(pc));
        b->SetCaption(QStringLiteral("%1 %").arg(pc));
        // The decimal divisor matters: 125 gives 1.25, where an integer division would give 1.
        b->OnClick = [zoom, pc](QObject *) { zoom(pc / 100.0); };
        niveaux->AddItem(b);
    }
    FBarrePdf->AddItem(niveaux);
    pdf("btTailleReelle", "Taille réelle", "Taille réelle", 0, [zoom] { zoom(1.0); });
    pdf("btPleinePage", "Page entière", "Page entière", 0,
        [this] { FVuePdf->setZoomMode(QPdfView::ZoomMode::FitInView); });
    pdf("btLargeur", "Largeur", "Ajuster à la largeur", 0,
        [this] { FVuePdf->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
    box->addWidget(FBarrePdf->ToolBar());
    box->addWidget(FVuePdf, 1);
    TLayoutItem *itmCopie = copie->AddItem(QStringLiteral("itmContrat"), cadre);
    itmCopie->SetShowCaption(false);
    itmCopie->SetAlignVert(avClient);
    itmCopie->SetAlignHorz(ahClient);
    // The window starts on the contract tab, not on the PDF tab that was added last.
    FOnglets->SetItemIndex(0);

    FCatBail->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        // An empty selection leaves the category alone. The article combos below make no such
        // test, so removing an article does reach ArticleSelectRecord.
        if (!r.empty())
            TraiterAction([this] { catbailSelectRecord(); });
    };
    FArticleLoc->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &) {
        TraiterAction([this] { ArticleSelectRecord(true); });
    };
    FArtChargeLoc->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &) {
        TraiterAction([this] { ArticleSelectRecord(false); });
    };
    Fcbresiliation->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { cbresiliationChange(); });
    };
    // The editor's own value: its field may not hold it yet.
    FDateFin->OnEditValueChanged = [this](QObject *) {
        // 0 stands for a missing end date, the same convention as in AfficherExpiration.
        MontrerExpiration(FDateFin->IsNull() ? 0 : FDateFin->Date());
    };
    // Marks the contract as modified as soon as the number changes, except while the code itself
    // is filling the controls.
    Fperfact->OnEditValueChanged = [this](QObject *) {
        if (!flgDataChg())
            SetModifiedByUser(true);
    };
}

// Must run before CreateFrame, whose loading opens FBail and the article combos with the SQL and
// database set here. Nothing is read yet at this point.
void TTFrKvFicheContratLocation::InitComponent() {
    FBail.SetDatabase(GetFactDatabase());
    FBail.SetSQL(QString::fromLatin1(SqlSelect));
    FBail.SetSQLInsert(QString::fromLatin1(SqlInsert));
    FBail.SetSQLUpdate(QString::fromLatin1(SqlUpdate));
    FBail.SetSQLDelete(QString::fromLatin1(SqlDelete));
    // Runs on the Append made by Actualiser, so a new contract has its defaults before the
    // controls are refreshed.
    FBail.AfterInsert = [this](TDataSet *) { BailAfterInsert(); };
    for (Tkv7ComboGrid *c : {FCatBail, FArticleLoc, FArtChargeLoc}) {
        c->Properties().SetDatabase(GetFactDatabase());
        c->Properties().SetKvPropStore(kvSt());
    }
    // With 9 the filter becomes "A.TYPEX = 9" for rental articles, with 7 for charge articles; the
    // split then yields four lines, one per clause.
    FArticleLoc->Properties().SQL = QString::fromLatin1(SqlArticles).arg(9).split(QStringLiteral("\r\n"));
    FArtChargeLoc->Properties().SQL = QString::fromLatin1(SqlArticles).arg(7).split(QStringLiteral("\r\n"));
    FView->SetDatabase(GetFactDatabase());
    // The id is read whenever the grid asks for its parameter, not now. A contract saved for the
    // first time later is therefore queried with its new id.
    FView->NeedParam(
        [this](TKvPgSql &q) { q.ParamByName(QStringLiteral("bail"))->SetAsGuid(InfoParams()->Id()); });
}

void TTFrKvFicheContratLocation::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Has to come first: it can replace the category, which the printing object takes below, and
    // it supplies the default articles that BailAfterInsert copies into a new contract.
    ChargerCategorie(false);
    TFicheContratLocationInfoParams *p = InfoParams();
    // The first callback gives the report its parameters, read at printing time. The second one
    // saves the contract before anything is printed and returns false if that did not succeed, so
    // the category and id are filled in only for a saved contract.
    FimpBail = std::make_unique<TKvImpressionBailLoc>(
        [this](QStringList &AParams) { AParams << ParametresImpressionBail(InfoParams()->Id()); },
        [this](TGUID &ACat, TGUID &ADoc, TTypeExec) {
            if (!SauverAvantDocument())
                return false;
            ACat = InfoParams()->CodeCat();
            ADoc = InfoParams()->Id();
            return true;
        });
    FimpBail->SetCatBail(p->CodeCat());
    AfficherPeriodes();
    FOnglets->SetItemIndex(0);
    // Matched by index with the submenus of ConstruireBarre: 109 goes to rental documents, 1 to
    // tenant charges, 13 to tenant payments and 15 to notary payments. The loop runs over the
    // submenus, so this array needs one number for each of them.
    const int operations[] = {109, 1, 13, 15};
    for (int i = 0; i < FSousMenus.size(); ++i) {
        FSousMenus[i]->Clear();
        // Each entry built here reaches OnAjoutFacture as the sender, which takes the document
        // category from the entry's data.
        RemplirMenuCategoriesDocuments(operations[i], FSousMenus[i], [this](QObject *s) {
            TraiterAction([this, s] { OnAjoutFacture(s); });
        });
    }
    // Last, because the load needs the category's articles for a new contract and the period set
    // by AfficherPeriodes.
    Actualiser(p->Id());
}

// ---------------------------------------------------------------------------------------------
// Loading

void TTFrKvFicheContratLocation::Actualiser(const TGUID &) {
    // The argument is not used; the key comes from the parameters, which SauverFiche updates once
    // a new contract has been saved.
    TFicheContratLocationInfoParams *p = InfoParams();
    TResponseTimer t = BeginResponseTime(QStringLiteral("chargement"));
    {
        // Covers the whole fill, so setting the check box or the combos is not taken for a user's
        // change. The block ends the guard before the modified flag is reset.
        const TDataChgGuard garde(CompteurDataChg());
        FBail.Close();
        FBail.ParamByName(QStringLiteral("id"))->SetAsGuid(p->Id());
        FBail.Open();
        if (!p->Id().IsEmpty() && !FBail.IsEmpty()) {
            FLocataire->setText(FBail.FieldByName(QStringLiteral("client"))->AsString());
            FNotaire->setText(FBail.FieldByName(QStringLiteral("notere"))->AsString());
            // The row's articles replace the category's defaults that ChargerCategorie put there.
            // A NULL gives an empty id, so a contract saved without an article shows none, even if
            // its category has one.
            p->fArtloc = GuidChamp(QStringLiteral("codeartloc_id"));
            p->fArtChageLoc = GuidChamp(QStringLiteral("codeartcha_id"));
        } else {
            FLocataire->clear();
            FNotaire->clear();
            // Append triggers BailAfterInsert, which fills the new row before the code below reads
            // it.
            FBail.Append();
        }
        const bool resilie = !FBail.FieldByName(QStringLiteral("dateresil"))->IsNull();
        Fcbresiliation->setChecked(resilie);
        FItmDateResil->SetVisible(resilie);
        AfficherArticle(FArticleLoc, p->fArtloc);
        AfficherArticle(FArtChargeLoc, p->fArtChageLoc);
        // Comes after the articles have been taken from the row, because the buttons depend on
        // them.
        ActiverBoutonsDocuments();
        ChargerCopieContrat();
        AfficherExpiration();
        RafraichirDocuments();
    }
    // Filling the controls must not leave the contract marked as changed; isEmpty relies on this
    // to recognise an untouched new contract.
    SetModifiedByUser(false);
    t.Finish();
}

// Gives a new row its defaults. None of them counts as a user's change, so a window opened and
// closed again leaves nothing to save.
void TTFrKvFicheContratLocation::BailAfterInsert() {
    const TDataChgGuard garde(CompteurDataChg());
    TFicheContratLocationInfoParams *p = InfoParams();
    TInfoUserDossier *session = InfoUserDossier();
    // The key goes into the row only. The parameters keep an empty id until SauverFiche succeeds,
    // and that empty id is how the other methods recognise a contract not yet saved.
    EcrireGuid(QStringLiteral("id"), TGUID::New());
    EcrireGuid(QStringLiteral("iduser_id"), session ? session->IDUser() : TGUID::Empty());
    EcrireGuid(QStringLiteral("codecat_id"), p->CodeCat());
    EcrireGuid(QStringLiteral("codeperiode_id"), p->CodePeriode());
    // A blank value is allowed: SqlInsert then replaces it with the server's current node.
    FBail.FieldByName(QStringLiteral("noeud"))->SetAsString(session ? session->noeud().trimmed() : QString());
    const TDateTime maintenant = DateTime::Now();
    // Dates are counted in days with the time as the fraction, so 45000.75 becomes 45000. The
    // contract date keeps its time, while the start and the end, 30 days later, fall at midnight.
    const TDateTime aujourdhui = std::floor(maintenant);
    FBail.FieldByName(QStringLiteral("datebail"))->SetAsDateTime(maintenant);
    // A preview of the next number, read without consuming it, so an abandoned contract uses none
    // up.
    FBail.FieldByName(QStringLiteral("numbail"))->SetAsString(LireNumeroBail(false));
    FBail.FieldByName(QStringLiteral("datedeb"))->SetAsDateTime(aujourdhui);
    FBail.FieldByName(QStringLiteral("datefin"))->SetAsDateTime(aujourdhui + 30);
    FBail.FieldByName(QStringLiteral("perfact"))->SetAsFloat(0);
    if (!p->fArtloc.IsEmpty())
        EcrireGuid(QStringLiteral("codeartloc_id"), p->fArtloc);
    if (!p->fArtChageLoc.IsEmpty())
        EcrireGuid(QStringLiteral("codeartcha_id"), p->fArtChageLoc);
    // Tells SauverFiche to draw the real number at the moment of saving.
    FAutoNumBail = true;
    FOnglets->SetItemIndex(0);
    SetModifiedByUser(false);
}

// Fills the two period combos and brings the parameters into line with what they can show. The
// order matters, because the control sessions depend on the period.
void TTFrKvFicheContratLocation::AfficherPeriodes() {
    const TDataChgGuard garde(CompteurDataChg());
    TFicheContratLocationInfoParams *p = InfoParams();
    const int index = TFrBasekvSqlGrid::RemplirPeriodes(FbtExercice, p->CodePeriode());
    FbtExercice->SetItemIndex(index);
    // With a single period there is nothing to choose.
    FbtExercice->setEnabled(FbtExercice->ItemCount() > 1);
    // An exercise the user may not see gives way to the first one listed, as in the lists.
    if (index >= 0) {
        const TGUID choisi = GetComboItemGuid(FbtExercice, index);
        if (!choisi.IsEmpty() && choisi != p->CodePeriode())
            p->SetCodePeriode(choisi);
    }
    // CodePeriode is read again here, since the block above may just have replaced it. The session
    // returned is kept, as the requested one may not be in the list.
    p->SetIdCession(
        TFrBasekvSqlGrid::RemplirSessionsControle(FbtControlCession, p->IdCession(), p->CodePeriode()));
}

void TTFrKvFicheContratLocation::btExerciceChange() {
    if (flgDataChg())
        return;
    TFicheContratLocationInfoParams *p = InfoParams();
    const TGUID id = GetComboItemGuid(FbtExercice, FbtExercice->ItemIndex());
    // Choosing the same period again changes nothing, so the rights and sessions are not
    // recomputed.
    if (id.IsEmpty() || id == p->CodePeriode())
        return;
    p->SetCodePeriode(id);
    // An exercise other than the dossier's current one, closed or read-only for the group,
    // shows the contract read-only; the current one gives the rights back.
    Setreadonly(false);
    // Refilling the sessions changes the second combo, which would otherwise call
    // btControlCessionChange during the fill.
    const TDataChgGuard garde(CompteurDataChg());
    p->SetIdCession(TFrBasekvSqlGrid::RemplirSessionsControle(FbtControlCession, p->IdCession(), id));
    // A contract not yet saved belongs to the exercise the window works in, read-only or not.
    if (FBail.Active() && FBail.State() == dsInsert) {
        TField *f = FBail.FieldByName(QStringLiteral("codeperiode_id"));
        // The Setreadonly call above may have locked the field. The lock is lifted for this one
        // write and put back as it was. Only an unsaved row is concerned, since SqlUpdate does not
        // store the period.
        const bool lectureSeule = f->ReadOnly();
        f->SetReadOnly(false);
        EcrireGuid(QStringLiteral("codeperiode_id"), id);
        f->SetReadOnly(lectureSeule);
    }
}

void TTFrKvFicheContratLocation::btControlCessionChange() {
    if (flgDataChg())
        return;
    // The session is kept in the parameters only; the contract row has no column for it, so the
    // contract is not marked as changed.
    InfoParams()->SetIdCession(GetComboItemGuid(FbtControlCession, FbtControlCession->ItemIndex()));
}

// Reads the category's invoice categories and default articles into the parameters. With
// ACategorieChangee false it fills only the ids that are still empty; with true the new category's
// values take over.
void TTFrKvFicheContratLocation::ChargerCategorie(bool ACategorieChangee) {
    TFicheContratLocationInfoParams *p = InfoParams();
    std::unique_ptr<TKvPgSql> q;
    // For a saved contract the category comes from its stored row, which overrides the one in the
    // parameters. A new contract, or one whose category was just changed, uses the parameters'
    // category, because the stored row does not have it yet.
    if (!p->Id().IsEmpty() && !ACategorieChangee) {
        q = TKvPgSql::CreateRead(QStringLiteral("SELECT %1 FROM baillocation B JOIN catbail CB ON CB.id = "
                                                "B.codecat_id WHERE B.id = :code")
                                     .arg(QLatin1String(ColonnesCategorie)),
                                 true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(p->Id());
    } else {
        q = TKvPgSql::CreateRead(QStringLiteral("SELECT %1 FROM catbail CB WHERE CB.id = :codecat")
                                     .arg(QLatin1String(ColonnesCategorie)),
                                 true);
        q->ParamByName(QStringLiteral("codecat"))->SetAsGuid(p->CodeCat());
    }
    q->Execute();
    // An unknown category gives no row, and the parameters keep what they had.
    if (!q->Eof()) {
        p->SetCodeCat(q->AsUuid(0));
        if (FNumBail->ButtonCount() > 0)
            FNumBail->setToolTip(
                QStringLiteral("Recalculer le compteur du numéro de contrat avec le format: ") +
                q->AsString(1));
        // An article already set to X stays X on loading and becomes the category's V when the
        // category changes. With ASiNonVide, an empty V leaves X in place even then. The invoice
        // categories are taken even when empty, which turns the matching button off in
        // ActiverBoutonsDocuments.
        auto prendre = [ACategorieChangee](TGUID &AParam, const TGUID &AValeur, bool ASiNonVide) {
            if ((AParam.IsEmpty() || ACategorieChangee) && (!ASiNonVide || !AValeur.IsEmpty()))
                AParam = AValeur;
        };
        prendre(p->fCatfactloc, q->AsUuid(2), false);
        prendre(p->fCatfactchargeloc, q->AsUuid(3), false);
        prendre(p->fArtloc, q->AsUuid(4), true);
        prendre(p->fArtChageLoc, q->AsUuid(5), true);
        prendre(p->fCatAvFactLoc, q->AsUuid(6), false);
    }
    // Showing the values must not call the selection handlers. Called from catbailSelectRecord
    // this guard is nested in another one, and the outer one still has to hold after it ends.
    const TDataChgGuard garde(CompteurDataChg());
    if (!p->CodeCat().IsEmpty())
        FCatBail->SetKeyFieldValue(GUIDToString(p->CodeCat()));
    AfficherArticle(FArtChargeLoc, p->fArtChageLoc);
    AfficherArticle(FArticleLoc, p->fArtloc);
}

void TTFrKvFicheContratLocation::AfficherArticle(Tkv7ComboGrid *ACombo, const TGUID &AArticle) {
    // Takes its own guard, so callers may use it whether or not they already hold one.
    const TDataChgGuard garde(CompteurDataChg());
    if (AArticle.IsEmpty())
        ACombo->Clear();
    else
        ACombo->SetKeyFieldValue(GUIDToString(AArticle));
}

void TTFrKvFicheContratLocation::ChargerCopieContrat() {
    // The previous state is dropped before the early returns, so a contract without a copy shows
    // nothing left over from the one loaded before.
    FPdfChange = false;
    FCopie.clear();
    FPdf->close();
    const TField *f = FBail.FieldByName(QStringLiteral("contrat"));
    if (f->IsNull())
        return;
    FCopie = f->AsBytes();
    if (FCopie.isEmpty())
        return;
    // QPdfDocument reads from the device it is given and does not own it. As a child of FPdf the
    // buffer stays alive as long as the document may need it and is freed with it.
    auto *tampon = new QBuffer(FPdf);
    tampon->setData(FCopie);
    tampon->open(QIODevice::ReadOnly);
    FPdf->load(tampon);
}

void TTFrKvFicheContratLocation::RafraichirDocuments() {
    // An unsaved contract has no linked documents, so the grid is emptied without running the
    // query.
    if (InfoParams()->Id().IsEmpty()) {
        FView->CloseSql();
        return;
    }
    FView->FillGrid(true);
}

// ---------------------------------------------------------------------------------------------
// Numbering, expiry, buttons

QString TTFrKvFicheContratLocation::LireNumeroBail(bool AConsommer) {
    // AConsommer goes to the function as :save and also selects a write or a read query. Display
    // calls pass false; SauverFiche passes true.
    const QString sql =
        QStringLiteral("SELECT getlastnumbail(:codecat, CURRENT_TIMESTAMP, CAST(:save AS boolean))");
    auto q = AConsommer ? TKvPgSql::CreateWrite(sql, true) : TKvPgSql::CreateRead(sql, true);
    q->ParamByName(QStringLiteral("codecat"))->SetAsGuid(InfoParams()->CodeCat());
    q->ParamByName(QStringLiteral("save"))->SetAsBoolean(AConsommer);
    q->Execute();
    // No row gives an empty number rather than a failure.
    return q->Eof() ? QString() : q->AsString(0);
}

void TTFrKvFicheContratLocation::NumBailButtonClick() {
    if (readonly())
        return;
    {
        const TDataChgGuard garde(CompteurDataChg());
        MettreEnEdition();
        // Another preview only. The number really assigned is read again when the contract is
        // saved, so it can differ from the one displayed if others were saved in between.
        FBail.FieldByName(QStringLiteral("numbail"))->SetAsString(LireNumeroBail(false));
    }
    // Switches automatic numbering back on, even for a contract already saved with a number, which
    // then receives a new one at the next save.
    FAutoNumBail = true;
    SetModifiedByUser(true);
}

void TTFrKvFicheContratLocation::AfficherExpiration() {
    // Without an open row there is no field to read, and the label keeps its text.
    if (!FBail.Active())
        return;
    const TField *f = FBail.FieldByName(QStringLiteral("datefin"));
    MontrerExpiration(f->IsNull() ? 0 : f->AsDateTime());
}

void TTFrKvFicheContratLocation::MontrerExpiration(TDateTime AFin) {
    // ExpirationBail returns both the text and whether it should be red, measured against the
    // present time. The label is refreshed on loading and when the end date is edited, not as time
    // passes.
    const TExpirationBail e = ExpirationBail(AFin, DateTime::Now());
    FNbJoursExpir->setText(e.Texte);
    // Without an end the colour stays as it was.
    if (!e.Texte.isEmpty())
        FNbJoursExpir->setStyleSheet(e.Rouge ? QStringLiteral("color: red;") : QString());
}

// A button needs both the article for the line and the category of the document: with an article
// but no credit category, a rental invoice may be possible while the credit note is not. Call this
// after changing one of these ids.
void TTFrKvFicheContratLocation::ActiverBoutonsDocuments() {
    const TFicheContratLocationInfoParams *p = InfoParams();
    FbtAddDocLocation->setEnabled(!p->fArtloc.IsEmpty() && !p->fCatfactloc.IsEmpty());
    FbtAddAvDoclocation->setEnabled(!p->fArtloc.IsEmpty() && !p->fCatAvFactLoc.IsEmpty());
    FbtAddDocChargeLoc->setEnabled(!p->fArtChageLoc.IsEmpty() && !p->fCatfactchargeloc.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// User changes

void TTFrKvFicheContratLocation::catbailSelectRecord() {
    if (flgDataChg())
        return;
    const TGUID cat = VarVersGuid(FCatBail->KeyFieldValue());
    // A cleared combo is ignored, so the contract keeps its last category.
    if (cat.IsEmpty())
        return;
    TFicheContratLocationInfoParams *p = InfoParams();
    {
        // Protects the combos that ChargerCategorie refills below; without it their handlers would
        // run in the middle of this change.
        const TDataChgGuard garde(CompteurDataChg());
        MettreEnEdition();
        // Must precede ChargerCategorie(true), which looks the category up through the parameters.
        p->SetCodeCat(cat);
        EcrireGuid(QStringLiteral("codecat_id"), cat);
        ChargerCategorie(true);
        // Copies the articles retained by ChargerCategorie into the row, so that the row and the
        // parameters agree. An empty one needs no write, because a category without an article
        // leaves the previous one in place.
        if (!p->fArtloc.IsEmpty())
            EcrireGuid(QStringLiteral("codeartloc_id"), p->fArtloc);
        if (!p->fArtChageLoc.IsEmpty())
            EcrireGuid(QStringLiteral("codeartcha_id"), p->fArtChageLoc);
    }
    SetModifiedByUser(true);
    // The printing object exists only once CreateFrame has run.
    if (FimpBail)
        FimpBail->SetCatBail(cat);
    // A new category can bring or remove invoice categories, not just articles.
    ActiverBoutonsDocuments();
}

// Keeps the article in two places in step: the parameters, used by the document buttons, and the
// row, which is saved. An empty key is accepted and clears both.
void TTFrKvFicheContratLocation::ArticleSelectRecord(bool ALocation) {
    if (flgDataChg())
        return;
    Tkv7ComboGrid *combo = ALocation ? FArticleLoc : FArtChargeLoc;
    const TGUID article = VarVersGuid(combo->KeyFieldValue());
    TFicheContratLocationInfoParams *p = InfoParams();
    {
        const TDataChgGuard garde(CompteurDataChg());
        MettreEnEdition();
        (ALocation ? p->fArtloc : p->fArtChageLoc) = article;
        EcrireGuid(ALocation ? QStringLiteral("codeartloc_id") : QStringLiteral("codeartcha_id"), article);
    }
    SetModifiedByUser(true);
    ActiverBoutonsDocuments();
}

// Turns the tick into a date. Ticking puts in the present time only if no date is there, so an
// existing date is kept; unticking erases it.
void TTFrKvFicheContratLocation::cbresiliationChange() {
    if (flgDataChg())
        return;
    const bool coche = Fcbresiliation->isChecked();
    {
        const TDataChgGuard garde(CompteurDataChg());
        MettreEnEdition();
        TField *f = FBail.FieldByName(QStringLiteral("dateresil"));
        if (coche && f->IsNull())
            f->SetAsDateTime(DateTime::Now());
        else if (!coche)
            f->Clear();
        FItmDateResil->SetVisible(coche);
    }
    SetModifiedByUser(true);
}

// Asks for a tenant or a notary, then changes the id in the row and the displayed name together,
// so they cannot differ.
void TTFrKvFicheContratLocation::ChoisirTiers(bool ALocataire) {
    if (readonly())
        return;
    TGUID id;
    QString nom;
    // Cancelling the list, or a choice without an id, leaves the contract as it was.
    if (!ChoixTiers(ALocataire ? 1 : 6, id, nom) || id.IsEmpty())
        return;
    {
        const TDataChgGuard garde(CompteurDataChg());
        MettreEnEdition();
        EcrireGuid(ALocataire ? QStringLiteral("locataire_id") : QStringLiteral("notaire_id"), id);
        (ALocataire ? FLocataire : FNotaire)->setText(nom);
    }
    SetModifiedByUser(true);
}

bool TTFrKvFicheContratLocation::ChoixTiers(int ATypeOper, TGUID &AId, QString &ANom) {
    // The list is found by its class name at run time, so this source does not need the window's
    // class; a name that is not registered ends in the exception below.
    TFormeItem *liste = Formes().ActionByClassName(QStringLiteral("TFoKvListeClient"));
    if (!liste)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvListeClient")));
    bool choisi = false;
    // The second callback writes to local variables by reference, so it must have run by the time
    // execute returns. It does not run when the list is closed without a choice, and choisi then
    // stays false.
    liste->execute([ATypeOper](TCustomInfoParams &p) { p.SetTypeOper(ATypeOper); },
                   [&](TCustomInfoParams &p) {
                       AId = p.Id();
                       // The name comes only from client list parameters; with another class ANom
                       // is left as the caller passed it.
                       if (const auto *l = dynamic_cast<const TListeClientInfoParams *>(&p))
                           ANom = l->raisonsociale;
                       choisi = true;
                   },
                   false);
    return choisi;
}

void TTFrKvFicheContratLocation::OuvrirCopie(const QString &AFichier) {
    QFile f(AFichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(AFichier, f.errorString()));
    // The whole file is kept in memory, since the same bytes feed the viewer and are stored in the
    // contrat field later.
    const QByteArray octets = f.readAll();
    auto *tampon = new QBuffer(FPdf);
    tampon->setData(octets);
    tampon->open(QIODevice::ReadOnly);
    FPdf->close();
    FPdf->load(tampon);
    // FCopie and FPdfChange change only after this test, so a file that does not load as a PDF is
    // not stored in the contract.
    if (FPdf->status() != QPdfDocument::Status::Ready)
        throw Exception(QStringLiteral("Le fichier %1 n'est pas un document pdf lisible.").arg(AFichier));
    FCopie = octets;
    // The bytes are not written to the row here. This flag makes SauverFiche do it, which spares
    // rewriting the copy when only other fields changed.
    FPdfChange = true;
    {
        const TDataChgGuard garde(CompteurDataChg());
        MettreEnEdition();
    }
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Saving and deleting

bool TTFrKvFicheContratLocation::isEmpty() const {
    // True for a new row that still holds nothing but its defaults; the modified flag, reset after
    // those defaults, makes the difference.
    return FBail.Active() && FBail.State() == dsInsert && !ModifiedByUser();
}

bool TTFrKvFicheContratLocation::NouveauNonTouche() {
    return isEmpty();
}

// Works in a fixed order: post the edits, check the tenant and notary, assign the number and the
// PDF copy, let the base class save, and only then give the parameters their id. flgError tells
// callers such as the save command that the window must stay open.
bool TTFrKvFicheContratLocation::SauverFiche() {
    TFicheContratLocationInfoParams *p = InfoParams();
    if (NouveauNonTouche())
        return TFrBaseFiche::SauverFiche();
    // Posting first puts the pending edits into the row, so the checks below see what the user
    // entered.
    if (FBail.State() == dsEdit || FBail.State() == dsInsert) {
        const TDataChgGuard garde(CompteurDataChg());
        FBail.Post();
    }
    // A refused save puts the row back in edit mode, as Post had ended it, and the user can go on
    // typing.
    if (GuidChamp(QStringLiteral("locataire_id")).IsEmpty()) {
        p->flgError = true;
        MettreEnEdition();
        Prompts::ShowError(MessageLocataire);
        return false;
    }
    if (GuidChamp(QStringLiteral("notaire_id")).IsEmpty()) {
        p->flgError = true;
        MettreEnEdition();
        Prompts::ShowError(MessageNotaire);
        return false;
    }
    try {
        const TDataChgGuard garde(CompteurDataChg());
        // The number is consumed only once the mandatory fields are known to be present, so a
        // refused save does not use one up.
        if (FAutoNumBail) {
            const QString numero = LireNumeroBail(true);
            MettreEnEdition();
            FBail.FieldByName(QStringLiteral("numbail"))->SetAsString(numero);
            // Without this the next save of the same contract would draw a second number.
            FAutoNumBail = false;
        }
        // An empty copy is stored as NULL, not as zero bytes, so that ChargerCopieContrat finds no
        // copy.
        if (FPdfChange) {
            MettreEnEdition();
            TField *f = FBail.FieldByName(QStringLiteral("contrat"));
            if (FCopie.isEmpty())
                f->Clear();
            else
                f->SetAsBytes(FCopie);
        }
    } catch (const std::exception &e) {
        p->flgError = true;
        ShowError(e, QStringLiteral("TTFrKvFicheContratLocation.SauverFiche"));
        return false;
    }
    // For a new contract this is the key made in BailAfterInsert; for a saved one it is the id the
    // parameters already have.
    const TGUID id = GuidChamp(QStringLiteral("id"));
    if (p->Id().IsEmpty()) {
        // The saved row is read back by its key.
        FBail.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    }
    // Cleared so that, after the base save, the flag reflects that save alone. It is the sign of
    // failure; the returned value is passed on to the caller separately.
    p->flgError = false;
    const bool applique = TFrBaseFiche::SauverFiche();
    if (p->flgError)
        return false;
    // Only now does the contract count as saved. From here on the document grid queries it and
    // documents can be linked to it.
    if (p->Id() != id && !id.IsEmpty()) {
        p->SetId(id);
        if (FimpBail)
            FimpBail->SetCatBail(p->CodeCat());
    }
    // The copy is now stored, so the next save leaves the contrat field alone until another file
    // is opened.
    FPdfChange = false;
    return applique;
}

// Makes sure that the contract exists in the database as displayed before something is built on
// it. An untouched new contract is refused at once, since it could not pass the tenant check.
bool TTFrKvFicheContratLocation::SauverAvantDocument() {
    if (NouveauNonTouche()) {
        Prompts::ShowError(MessageLocataire);
        return false;
    }
    if (ModifiedByUser() || FBail.State() == dsInsert || FBail.State() == dsEdit || FBail.ChangeCount() > 0) {
        // An error left by an earlier attempt must not be mistaken for one of this save.
        InfoParams()->flgError = false;
        // The result is ignored on purpose of the test that follows, which looks at the state
        // itself: an id, no user change, no pending row change and no row still being edited.
        SauverFiche();
    }
    return !InfoParams()->Id().IsEmpty() && !ModifiedByUser() && FBail.ChangeCount() == 0 &&
           FBail.State() != dsInsert && FBail.State() != dsEdit;
}

bool TTFrKvFicheContratLocation::SupprimerFiche() {
    const TGUID id = InfoParams()->Id();
    if (!id.IsEmpty()) {
        // Counts only links and invoices that are both not stamped as deleted, so deleted
        // documents no longer block the contract. COUNT returns a bigint in PostgreSQL; the cast
        // matches the 32-bit read below.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT COUNT(*)::integer FROM lien_baillocation_fact L\r\n"
                           "JOIN facture F ON F.id = L.codefact_id AND F.datesuppression IS NULL\r\n"
                           "WHERE L.codebail_id = :bail AND L.datesuppression IS NULL"),
            true);
        q->ParamByName(QStringLiteral("bail"))->SetAsGuid(id);
        q->Execute();
        // An aggregate without GROUP BY returns exactly one row, so no end-of-data test is needed.
        if (q->AsInt32(0) > 0) {
            Prompts::ShowError(
                QStringLiteral("Ce contrat a des documents liés : supprimez d'abord ces documents"));
            return false;
        }
    }
    return TFrBaseFiche::SupprimerFiche();
}

void TTFrKvFicheContratLocation::btSupFicheProdClick() {
    if (readonly())
        return;
    // A contract not yet saved has no stored row to delete. After confirmation its pending row is
    // simply cancelled and the window closes.
    if (InfoParams()->Id().IsEmpty()) {
        if (Prompts::Confirm(QStringLiteral("Voulez-vous supprimer ce contrat de location ?"), pbYesNo) !=
            TPromptResult::Yes)
            return;
        AvecDataChg([this] {
            if (FBail.State() == dsInsert || FBail.State() == dsEdit)
                FBail.Cancel();
        });
        // Cleared before closing, so the discarded edits do not count as unsaved work.
        SetModifiedByUser(false);
        CloseForm();
        return;
    }
    if (!SupprimerFiche())
        return;
    SetModifiedByUser(false);
    CloseForm();
}

// ---------------------------------------------------------------------------------------------
// Documents of the contract

void TTFrKvFicheContratLocation::LierDocument(const TGUID &ACodeFact) {
    TInfoUserDossier *session = InfoUserDossier();
    // The same document can be saved several times, or reopened from the grid when its link
    // exists; DO NOTHING makes the repeat harmless. PostgreSQL needs a partial unique index with
    // this same condition. A link stamped as deleted does not match it, so the document can be
    // linked again.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("INSERT INTO lien_baillocation_fact (iduser_id, noeud, codebail_id, codefact_id)\r\n"
                       "VALUES (:iduser, public.get_current_noeud(), :codebail, :codefact)\r\n"
                       "ON CONFLICT (codebail_id, codefact_id) WHERE datesuppression IS NULL DO NOTHING"),
        true);
    q->ParamByName(QStringLiteral("iduser"))->SetAsGuid(session ? session->IDUser() : TGUID::Empty());
    q->ParamByName(QStringLiteral("codebail"))->SetAsGuid(InfoParams()->Id());
    q->ParamByName(QStringLiteral("codefact"))->SetAsGuid(ACodeFact);
    q->Execute();
    // Done even when the link already existed, because the document's amounts may have changed.
    RafraichirDocuments();
}

// Opens a new document for the contract's tenant with a single line: the given article, in the
// quantity of the billing period.
void TTFrKvFicheContratLocation::NouveauDocumentArticle(const TGUID &ACodeCat, const TGUID &AArticle) {
    TInfoArticle ligne;
    ligne.codeart = AArticle;
    // A billing period of 3 gives a quantity of 3 on the line.
    ligne.quantite = FBail.FieldByName(QStringLiteral("perfact"))->AsFloat();
    const TGUID locataire = GuidChamp(QStringLiteral("locataire_id"));
    // The document may be saved after this window has closed. QPointer is then null and the link
    // step is skipped, instead of calling a destroyed frame.
    QPointer<TTFrKvFicheContratLocation> moi(this);
    NouveauDocument(ACodeCat, [locataire, ligne, moi](TDocInfoParams &d) {
        d.SetCodeCli(locataire);
        d.SetCodeArts(QList<TInfoArticle>{ligne});
        d.SetOnSaveDocument([moi](const TGUID &f) {
            if (moi)
                moi->LierDocument(f);
        });
    });
}

void TTFrKvFicheContratLocation::btAddDocLocationClick() {
    // The save comes first because the link will need the contract's id; the category is tested
    // after it, just before use.
    if (SauverAvantDocument() && !InfoParams()->fCatfactloc.IsEmpty())
        NouveauDocumentArticle(InfoParams()->fCatfactloc, InfoParams()->fArtloc);
}

void TTFrKvFicheContratLocation::btAddDocChargeLocClick() {
    if (SauverAvantDocument() && !InfoParams()->fCatfactchargeloc.IsEmpty())
        NouveauDocumentArticle(InfoParams()->fCatfactchargeloc, InfoParams()->fArtChageLoc);
}

void TTFrKvFicheContratLocation::btAddAvDoclocationClick() {
    TFicheContratLocationInfoParams *p = InfoParams();
    if (!SauverAvantDocument() || p->fCatAvFactLoc.IsEmpty())
        return;
    QList<TInfoDocTransfert> docs = ChoixDocumentsAvoir();
    // Without chosen invoices the credit note starts from the contract's own article; otherwise it
    // is built from the chosen documents.
    if (docs.isEmpty()) {
        NouveauDocumentArticle(p->fCatAvFactLoc, p->fArtloc);
        return;
    }
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT CL.id FROM catlienfacture CL WHERE CL.catfact_id = :codecat AND CL.typex = 1 LIMIT 1"),
        true);
    q->ParamByName(QStringLiteral("codecat"))->SetAsGuid(p->fCatAvFactLoc);
    q->Execute();
    // No matching link category gives an empty id, which is passed on as such.
    const TGUID lien = q->Eof() ? TGUID::Empty() : q->AsUuid(0);
    TransfererDocuments(docs, p->fCatAvFactLoc, GuidChamp(QStringLiteral("locataire_id")), lien);
}

void TTFrKvFicheContratLocation::OnAjoutFacture(QObject *ASender) {
    const auto *bouton = qobject_cast<TBarItem *>(ASender);
    // The pointer form of any_cast returns null when the data has another type, where the
    // reference form would throw.
    const auto *item = bouton ? std::any_cast<TGUIDItem>(&bouton->Data()) : nullptr;
    // Saving is the last condition, so a click on an entry without a category does not save the
    // contract as a side effect.
    if (!item || item->Id.IsEmpty() || !SauverAvantDocument())
        return;
    const TGUID locataire = GuidChamp(QStringLiteral("locataire_id"));
    QPointer<TTFrKvFicheContratLocation> moi(this);
    // Unlike the article buttons, these entries prepare no line, only the tenant.
    NouveauDocument(item->Id, [locataire, moi](TDocInfoParams &d) {
        d.SetCodeCli(locataire);
        d.SetOnSaveDocument([moi](const TGUID &f) {
            if (moi)
                moi->LierDocument(f);
        });
    });
}

void TTFrKvFicheContratLocation::viewCellDblClick(int ARecord) {
    // A negative record means the double-click did not fall on a data row.
    if (ARecord < 0)
        return;
    const TGUID id = VarVersGuid(FView->GetValueByColName(QStringLiteral("id"), ARecord));
    if (id.IsEmpty())
        return;
    QPointer<TTFrKvFicheContratLocation> moi(this);
    // The document shown is already linked, so LierDocument adds nothing new here; its use is to
    // refresh the grid after the save.
    OuvrirDocument(id, [moi](TDocInfoParams &d) {
        d.SetOnSaveDocument([moi](const TGUID &f) {
            if (moi)
                moi->LierDocument(f);
        });
    });
}

void TTFrKvFicheContratLocation::viewCustomDrawCell(TGridCellDrawInfo &ACell) {
    // Focused and selected cells keep their own colours, so the red text does not clash with the
    // highlight.
    if (ACell.Focused || ACell.Selected || ACell.RecordIndex < 0)
        return;
    // Focus on the table itself or on a widget inside it does not count; only another editor
    // within the view, outside the table, stops the colouring.
    if (QWidget *focus = QApplication::focusWidget(); focus && FView->isAncestorOf(focus) &&
                                                      focus != FView->Table() &&
                                                      !FView->Table()->isAncestorOf(focus))
        return; // the filter row is being typed in
    if (FView->GetValueByColName(QStringLiteral("DOCANNULE"), ACell.RecordIndex).toString() ==
        QStringLiteral("O"))
        ACell.TextColor = Qt::red;
}

QList<TInfoDocTransfert> TTFrKvFicheContratLocation::ChoixDocumentsAvoir() {
    QList<TInfoDocTransfert> choisis;
    TFormeItem *liste = Formes().ActionByClassName(QStringLiteral("TFoKvListeFactures"));
    if (!liste)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvListeFactures")));
    const TGUID locataire = GuidChamp(QStringLiteral("locataire_id"));
    // The contract's tenant goes to the list as codecli. The second callback fills a local by
    // reference, so it has to run before execute returns.
    liste->execute(
        [locataire](TCustomInfoParams &p) {
            p.SetTypeOper(22);
            p.SetChamp(QStringLiteral("codecli"), GUIDToString(locataire));
        },
        [&](TCustomInfoParams &p) {
            if (const auto *l = dynamic_cast<const TBasekvSqlGridInfoParams *>(&p))
                choisis = l->SelectedCode();
        },
        false);
    // Still empty when the list was closed without a choice, which makes btAddAvDoclocationClick
    // start a blank credit note.
    return choisis;
}

void TTFrKvFicheContratLocation::NouveauDocument(const TGUID &ACodeCat,
                                                 const std::function<void(TDocInfoParams &)> &ARemplir) {
    GetNewDocument(ACodeCat, ARemplir);
}

void TTFrKvFicheContratLocation::TransfererDocuments(QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                                     const TGUID &ATiers, const TGUID &ACatLien) {
    // Same protection as for new documents: each saved result is linked only if this frame still
    // exists.
    QPointer<TTFrKvFicheContratLocation> moi(this);
    TransfertDoc(ADocs, ACodeCat, ATiers, ACatLien, [moi](const TGUID &f) {
        if (moi)
            moi->LierDocument(f);
    });
}

void TTFrKvFicheContratLocation::OuvrirDocument(const TGUID &AId,
                                                const std::function<void(TDocInfoParams &)> &ARemplir) {
    GetDocument(AId, ARemplir);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TTFrKvFicheContratLocation::Poster(int AMsg) {
    // The click only queues the command; TraiterMessage receives it and does the work.
    Messenger()->Post(AMsg);
}

// Returns true for the messages it handles and false for others, which are left to someone else.
bool TTFrKvFicheContratLocation::TraiterMessage(int AMsg, qintptr, qintptr) {
    switch (AMsg) {
    case WM_RAPPORT:
        TraiterAction([this] { FimpBail->btEtatClick(); });
        // Printing may have saved the contract through the callback set in CreateFrame, so the
        // window is reloaded afterwards. This also applies to preview and direct printing below.
        Poster(WM_ACTUALISER);
        return true;
    case WM_APERCU:
        TraiterAction([this] { FimpBail->BtPerviewClick(); });
        Poster(WM_ACTUALISER);
        return true;
    case WM_IMPRIMER:
        TraiterAction([this] { FimpBail->btPrintClick(true); });
        Poster(WM_ACTUALISER);
        return true;
    case WM_VALIDER:
        TraiterAction([this] {
            BoutonOk();
            // SauverFiche sets flgError when a check or the save fails; the window then stays open
            // with the user's entries.
            if (!InfoParams()->flgError)
                CloseForm();
        });
        return true;
    case WM_ACTUALISER:
        // The qualified name calls the base version without an argument, not the overload defined
        // in this class.
        TraiterAction([this] { TFrBaseFiche::Actualiser(); });
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void TTFrKvFicheContratLocation::EditeurModifie(QObject *Sender) {
    // A combo that is setting its own default value also reports a change. That is not the user's
    // doing, so the contract must not be marked as modified.
    for (Tkv7ComboGrid *c : {FCatBail, FArticleLoc, FArtChargeLoc})
        if (Sender == static_cast<QObject *>(c) && c->ValeurParDefautEnCours())
            return;
    TFrBaseFiche::EditeurModifie(Sender);
}

// May be called repeatedly: a row already being edited or inserted is left in its state, so a new
// row stays an insertion.
void TTFrKvFicheContratLocation::MettreEnEdition() {
    if (FBail.State() != dsEdit && FBail.State() != dsInsert)
        FBail.Edit();
}

// Turns NULL into an empty id, so callers test for a missing reference with IsEmpty alone.
TGUID TTFrKvFicheContratLocation::GuidChamp(const QString &AChamp) const {
    const TField *f = FBail.FieldByName(AChamp);
    return f->IsNull() ? TGUID::Empty() : f->AsGuid();
}

// The reverse of GuidChamp: an empty id is stored as NULL, which the LEFT JOINs and the mandatory
// checks treat as missing.
void TTFrKvFicheContratLocation::EcrireGuid(const QString &AChamp, const TGUID &AValeur) {
    TField *f = FBail.FieldByName(AChamp);
    if (AValeur.IsEmpty())
        f->Clear();
    else
        f->SetAsGuid(AValeur);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheContratLocation::TFoKvFicheContratLocation(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Fiche de contrat de location"));
}

TFrBaseFicheClass TFoKvFicheContratLocation::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TTFrKvFicheContratLocation>();
}

void TFoKvFicheContratLocation::FormShow() {
    // The base class goes first; the title receives the focus afterwards, provided the frame
    // exists.
    TFoBase::FormShow();
    if (TTFrKvFicheContratLocation *f = FicheFrame())
        f->Designation()->setFocus();
}

namespace {
// The constructor of this static object registers the window and its parameters class at program
// start, so no other code has to name them. The object itself is not used again here.
const TInscription gInscription([] {
    InscrireFenetre("{4D5F31A5-A779-42B0-AA35-38211DBDD8E0}", FormeClasseOf<TFoKvFicheContratLocation>(),
                    InfoParamsClassOf<TFicheContratLocationInfoParams>(), true);
});
} // namespace
