/*
 * Shows one pay slip: a header, the computed lines, which are read-only, and the entered items,
 * which can be edited. Actualiser loads the three parts for one document id, and the header query
 * also decides FVerrou, the lock that AppliquerVerrou carries over to the grid and the button.
 * Entries stay in the FSaisies dataset until SauverFiche sends them to the database. Recalculating
 * saves first, lets the database function compute the slip, then reloads everything. The commands
 * learn whether a save failed from the parameters' flgError, not from its return value.
 */
#include "payroll/run/PaieFiche.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/Docs.h"
#include "payroll/printouts/BulletinPaie.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDate>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The inner joins make this query the test of a prepared slip: a document without a facture_paie
// row gives no record, and ChargerEntete refuses it. The model and the payments are left joins, so
// a slip that has neither still shows. There are two locks, one on the document and one on the
// employer's month, and both are read here.
const char *const PaieFicheSqlEntete =
    "SELECT fp.facture_id, fp.periode, fp.brut, fp.cotisable, fp.imposable, fp.retenues, fp.net, "
    "fp.patronal,\r\n"
    "       fp.datecalcul, e.matricule, e.nom, e.prenom, er.raisonsociale AS employeur,\r\n"
    "       pm.code || ' - ' || pm.libelle AS modele, fp.employeur_id,\r\n"
    "       paie_periode_verrouillee(fp.employeur_id, fp.periode) AS periode_verrouillee, fa.numfact,\r\n"
    "       COALESCE(fa.verrou, FALSE) AS verrou, rg.acomptes, rg.regle, rg.reste\r\n"
    "FROM facture_paie fp\r\n"
    "JOIN facture fa ON fa.id = fp.facture_id\r\n"
    "JOIN employe e ON e.id = fp.employe_id\r\n"
    "JOIN employeur er ON er.id = fp.employeur_id\r\n"
    "LEFT JOIN paie_modele pm ON pm.id = fp.modele_id\r\n"
    "LEFT JOIN LATERAL paie_fiche_reglements(fp.facture_id) rg ON TRUE\r\n"
    " WHERE fp.facture_id = :id";

// Although it is a SELECT, the function writes the computed lines and totals, which is why
// RecalculerClick opens it as a write query.
const char *const PaieFicheSqlCalcul = "SELECT paie_calculer_fiche(:id)";

// A null Format marks a column that is not a number; PaieFicheColonne then leaves its editor and
// alignment alone.
struct TPaieFicheColonne {
    const char *Champ, *Titre, *Format;
    int Largeur;
};

// The object name is more than a label: PaieFicheColonne builds the column names from it, so it
// must be set before any column is created.
TGridTableView *PaieFicheGrille(QWidget *AParent, const char *ANom, const QString &ATexteVide) {
    auto *g = new TGridTableView(AParent);
    g->setObjectName(QLatin1String(ANom));
    TGridOptionsView &vue = g->OptionsView();
    vue.GroupByBox = false;
    vue.CellEndEllipsis = true;
    vue.NoDataToDisplayInfoText = ATexteVide;
    return g;
}

TGridColumn *PaieFicheColonne(TGridTableView *AVue, const TPaieFicheColonne &C) {
    TGridColumn *g = AVue->CreateColumn();
    // The column name is the grid's name followed by the field, with nothing between them:
    // "ViewLignes" and "saisie" give "ViewLignessaisie", the form that the FindColumn calls must
    // use.
    g->SetName(AVue->objectName() + QLatin1String(C.Champ));
    g->SetFieldName(QLatin1String(C.Champ));
    g->SetCaption(QString::fromUtf8(C.Titre));
    g->SetWidth(C.Largeur);
    if (C.Format) {
        g->SetEditorKind(TGridEditorKind::Calc);
        g->SetDisplayFormat(QLatin1String(C.Format));
        g->SetAlignment(TGridAlign::Right);
    }
    return g;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Design

TFrKvPaieFiche::TFrKvPaieFiche(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TDocInfoParams>()), FSrcLignes(&FLignes),
      FSrcSaisies(&FSaisies) {
    FLignes.SetName(QStringLiteral("Lignes"));
    FLignes.SetKeyFieldName(QStringLiteral("id"));
    FSaisies.SetName(QStringLiteral("Saisies"));
    FSaisies.SetKeyFieldName(QStringLiteral("id"));
    FRubriques.SetName(QStringLiteral("Rubriques"));
    FRubriques.SetKeyFieldName(QStringLiteral("id"));
    // The screen is built while the datasets are still closed and have no SQL; InitComponent gives
    // them their database and queries later.
    Construire();
}

TFrKvPaieFiche::~TFrKvPaieFiche() = default;

// The static cast holds because the constructor passes TDocInfoParams as the parameter class; the
// two must change together.
TDocInfoParams *TFrKvPaieFiche::GetInfoParams() const {
    return static_cast<TDocInfoParams *>(FInfo.get());
}

TGUID TFrKvPaieFiche::DocumentId() const {
    return GetInfoParams()->Id();
}

// Builds the layout from top to bottom, binds the two grids to their datasets and connects the
// events. No data are read here.
void TFrKvPaieFiche::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    TLayoutGroup *entete = root->AddGroup(QStringLiteral("grpEntete"), QStringLiteral("Fiche de paye"));
    FlbSalarie = new QLabel(QString::fromUtf8("Salarié"));
    FlbSalarie->setObjectName(QStringLiteral("lbSalarie"));
    // Qt hands out the font as a constant, so a copy is changed and then set back on the label.
    QFont gras = FlbSalarie->font();
    gras.setBold(true);
    FlbSalarie->setFont(gras);
    entete->AddItem(QStringLiteral("itmlbSalarie"), FlbSalarie)->SetShowCaption(false);
    FlbInfos = new QLabel(QStringLiteral("Employeur"));
    FlbInfos->setObjectName(QStringLiteral("lbInfos"));
    entete->AddItem(QStringLiteral("itmlbInfos"), FlbInfos)->SetShowCaption(false);

    FOnglets = root->AddGroup(QStringLiteral("grpOnglets"));
    FOnglets->SetShowCaption(false);
    // The tabs are numbered in the order they are added, so the computed slip is tab 0, the one
    // CreateFrame selects.
    FOnglets->SetDirection(ldTabbed);
    FOnglets->SetAlignVert(avClient);
    TLayoutGroup *tabCalcul =
        FOnglets->AddGroup(QStringLiteral("tabCalcul"), QString::fromUtf8("Bulletin calculé"));
    TLayoutGroup *tabSaisies =
        FOnglets->AddGroup(QStringLiteral("tabSaisies"), QString::fromUtf8("Éléments variables du mois"));

    // The computed lines: written by the dossier only.
    FViewLignes =
        PaieFicheGrille(this, "ViewLignes",
                        QString::fromUtf8("Aucune ligne calculée : utilisez « Enregistrer et recalculer »"));
    // The format decides the kind of column: "nombre" becomes a right-aligned number with up to
    // three decimals, while "libelle", without a format, stays plain text.
    for (const TPaieFicheColonne &c : {TPaieFicheColonne{"code", "Code", nullptr, 80},
                                       TPaieFicheColonne{"libelle", "Rubrique", nullptr, 260},
                                       TPaieFicheColonne{"nombre", "Nombre", "#,0.###", 80},
                                       TPaieFicheColonne{"base", "Base", "#,0.00", 110},
                                       TPaieFicheColonne{"taux", "Taux (%)", ",0.####", 80},
                                       TPaieFicheColonne{"gain", "Gain", "#,0.00", 110},
                                       TPaieFicheColonne{"retenue", "Retenue", "#,0.00", 110},
                                       TPaieFicheColonne{"patronal", "Part patronale", "#,0.00", 110},
                                       TPaieFicheColonne{"saisie", "Saisi", nullptr, 50}})
        PaieFicheColonne(FViewLignes, c)->Properties().ReadOnly = true;
    // The field is a boolean, so it is shown as a tick box instead of text.
    FViewLignes->FindColumn(QStringLiteral("ViewLignessaisie"))->SetEditorKind(TGridEditorKind::CheckBox);
    // The options are changed through a reference, which the grid cannot notice by itself;
    // OptionsChanged below tells it to apply them.
    TGridOptionsData &donneesLignes = FViewLignes->OptionsData();
    donneesLignes.Editing = false;
    donneesLignes.Inserting = false;
    donneesLignes.Deleting = false;
    donneesLignes.Appending = false;
    FViewLignes->OptionsSelection().CellSelect = false;
    FViewLignes->OptionsChanged();
    // The link between grid and dataset is held in a member, so it lasts as long as the frame.
    FSourceLignes = std::make_unique<TGridDataSetSource>(FViewLignes->DataController(), &FSrcLignes);
    tabCalcul->SetAlignVert(avClient);
    TLayoutItem *itmLignes = tabCalcul->AddItem(QStringLiteral("itmLignes"), FViewLignes);
    itmLignes->SetShowCaption(false);
    itmLignes->SetAlignVert(avClient);
    FViewLignes->setMinimumHeight(200);

    // The entered items, cached until the slip is saved.
    FViewSaisies = PaieFicheGrille(
        this, "ViewSaisies", QStringLiteral("Aucun élément saisi : utilisez + dans la barre de navigation"));
    for (const TPaieFicheColonne &c : {TPaieFicheColonne{"article_id", "Rubrique", nullptr, 280},
                                       TPaieFicheColonne{"nombre", "Nombre", "#,0.###", 90},
                                       TPaieFicheColonne{"base", "Base", "#,0.00", 110},
                                       TPaieFicheColonne{"taux", "Taux (%)", ",0.####", 90},
                                       TPaieFicheColonne{"montant", "Montant", "#,0.00", 110},
                                       TPaieFicheColonne{"observation", "Observation", nullptr, 300}})
        PaieFicheColonne(FViewSaisies, c);
    // The field holds the item's GUID. The lookup shows its caption instead, from the two lists
    // that RemplirRubriques fills later.
    TGridColumn *rubrique = FViewSaisies->FindColumn(QStringLiteral("ViewSaisiesarticle_id"));
    rubrique->SetEditorKind(TGridEditorKind::Lookup);
    // An entry whose item was deleted since keeps it and shows an empty cell.
    rubrique->SetOnGetDisplayText(
        [](TGridColumn *c, int, QString &text) {
            // Only the displayed text is cleared here; the value in the record is not touched, so
            // saving the row does not lose its item.
            if (!c->Properties().Items.contains(text))
                text.clear();
        },
        this);
    FViewSaisies->OptionsData().DeletingConfirmation = true;
    FViewSaisies->OptionsView().Indicator = true;
    TGridNavigatorOptions &nav = FViewSaisies->Navigator();
    nav.ConfirmDelete = true;
    // The buttons are addressed by position, so these numbers must follow any change in the
    // navigator's button order.
    nav.ButtonVisible[6] = false;  // insert
    nav.ButtonVisible[9] = false;  // edit
    nav.ButtonVisible[12] = false; // refresh
    FSourceSaisies = std::make_unique<TGridDataSetSource>(FViewSaisies->DataController(), &FSrcSaisies);
    tabSaisies->SetAlignVert(avClient);
    TLayoutItem *itmSaisies = tabSaisies->AddItem(QStringLiteral("itmSaisies"), FViewSaisies);
    itmSaisies->SetShowCaption(false);
    itmSaisies->SetAlignVert(avClient);
    FViewSaisies->setMinimumHeight(200);
    FlbAideSaisies = new QLabel(QStringLiteral(
        "Formules : SAISIE.CODE.NOMBRE, SAISIE.CODE.BASE, SAISIE.CODE.TAUX, SAISIE.CODE.MONTANT (CODE de la "
        "rubrique). Plusieurs lignes d'une même rubrique s'additionnent."));
    FlbAideSaisies->setObjectName(QStringLiteral("lbAideSaisies"));
    FlbAideSaisies->setWordWrap(true);
    tabSaisies->AddItem(QStringLiteral("itmlbAideSaisies"), FlbAideSaisies)->SetShowCaption(false);

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpBoutons"));
    // Only the button is returned, because here commands are enabled or disabled, not hidden.
    auto bouton = [boutons](const char *ANom, const char *ATexte) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setAutoDefault(false);
        b->setMinimumWidth(150);
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbtRecalculer = bouton("btRecalculer", "Enregistrer et recalculer");
    FbtBulletin = bouton("btBulletin", "Bulletin");
    connect(FbtRecalculer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { RecalculerClick(); }); });
    connect(FbtBulletin, &QPushButton::clicked, this, [this] { TraiterAction([this] { BulletinClick(); }); });

    FlbTotaux = new QLabel(QStringLiteral("Totaux"));
    FlbTotaux->setObjectName(QStringLiteral("lbTotaux"));
    FlbTotaux->setWordWrap(true);
    root->AddItem(QStringLiteral("itmlbTotaux"), FlbTotaux)->SetShowCaption(false);
    FlbEtat = new QLabel(QString::fromUtf8("État"));
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmlbEtat"), FlbEtat)->SetShowCaption(false);

    // These two hooks keep the entries valid: the first gives a new row its keys, the second
    // refuses an incomplete row before it is posted.
    FSaisies.AfterInsert = [this](TDataSet *) { SaisiesAfterInsert(); };
    FSaisies.BeforePost = [this](TDataSet *) { SaisiesBeforePost(); };
}

// Gives the datasets their database and queries; nothing is opened yet. The casts in the queries
// fix each field's type and length, so that amounts arrive as doubles and texts with a known size.
void TFrKvPaieFiche::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    FLignes.SetDatabase(db);
    // Only lines with a payroll part are read. The left join keeps a line whose item has no
    // payroll code and leaves that code empty. The query must keep :id as its first parameter,
    // since Actualiser sets it by position. No insert, update or delete text is given, in line
    // with the read-only grid.
    FLignes.SetSQL(QStringLiteral(
        "SELECT l.id, l.nordre::integer AS nordre, ap.code::varchar(20) AS code, l.libelle::varchar(255) AS "
        "libelle,\r\n"
        "       lp.nature::integer AS nature, lp.nombre::float8 AS nombre, lp.base::float8 AS base, "
        "lp.taux::float8 AS taux,\r\n"
        "       lp.gain::float8 AS gain, lp.retenue::float8 AS retenue, lp.patronal::float8 AS patronal,\r\n"
        "       COALESCE(lp.saisie, FALSE)::boolean AS saisie\r\n"
        "FROM listfacture l\r\n"
        "JOIN listfacture_paie lp ON lp.listfacture_id = l.id\r\n"
        "LEFT JOIN article_paie ap ON ap.article_id = l.codeart_id\r\n"
        "WHERE l.codefact_id = :id AND l.datesuppression IS NULL\r\n"
        "ORDER BY l.nordre"));

    // Entries marked as deleted are left out, and the order of creation keeps the rows where the
    // user typed them.
    FSaisies.SetDatabase(db);
    FSaisies.SetSQL(QStringLiteral(
        "SELECT id, facture_id, article_id, nombre::float8 AS nombre, base::float8 AS base, taux::float8 AS "
        "taux,\r\n"
        "       montant::float8 AS montant, observation::varchar(500) AS observation\r\n"
        "FROM paie_saisie\r\n"
        "WHERE facture_id = :facture_id AND datesuppression IS NULL\r\n"
        "ORDER BY datecreation"));
    // The id comes from the client, from SaisiesAfterInsert, so the row already has its key before
    // it reaches the database.
    FSaisies.SetSQLInsert(QStringLiteral(
        "INSERT INTO paie_saisie (id, facture_id, article_id, nombre, base, taux, montant, observation)\r\n"
        "VALUES (:id, :facture_id, :article_id, :nombre, :base, :taux, :montant, :observation)\r\n"
        "RETURNING id"));
    // The slip's id is not among the updated columns, so editing an entry cannot move it to
    // another slip.
    FSaisies.SetSQLUpdate(QStringLiteral(
        "UPDATE paie_saisie SET article_id = :article_id, nombre = :nombre, base = :base, taux = :taux,\r\n"
        "       montant = :montant, observation = :observation\r\n"
        " WHERE id = :id"));
    // Deleting only marks the row with a date, and the queries skip marked rows. The test on
    // datesuppression keeps the first date if the row was already marked.
    FSaisies.SetSQLDelete(QStringLiteral("UPDATE paie_saisie SET datesuppression = CURRENT_TIMESTAMP WHERE "
                                         "id = :id AND datesuppression IS NULL"));

    // Items deleted from the catalogue are not offered for new entries; older entries can still
    // refer to one, which is why the grid has its own rule for the display text.
    FRubriques.SetDatabase(db);
    FRubriques.SetSQL(QStringLiteral(
        "SELECT r.article_id AS id, (r.code || ' - ' || a.designation)::varchar(300) AS libelle, r.ordre\r\n"
        "FROM article_paie r\r\n"
        "JOIN article a ON a.id = r.article_id AND a.datesuppression IS NULL\r\n"
        "ORDER BY r.ordre, r.code"));
}

// FNom is filled by ChargerEntete, so the title has no name until a slip has been loaded.
QString TFrKvPaieFiche::GetTitleNode() {
    return QStringLiteral("Fiche de paye ") + FNom;
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFrKvPaieFiche::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FOnglets->SetItemIndex(0);
    {
        // The guard keeps the data-change counter raised for the block, so that filling the list
        // does not count as an edit by the user.
        const TDataChgGuard g(CompteurDataChg());
        // Closing before opening forces a fresh read. The items must be loaded before Actualiser,
        // or the entries would find no caption and show empty cells.
        FRubriques.Close();
        FRubriques.Open();
        RemplirRubriques();
    }
    Actualiser(DocumentId());
}

// Items and ItemObjects are parallel lists: the caption at index i belongs to the GUID at index i.
// Both are cleared and filled together, and an entry added to one alone would shift every choice
// after it.
void TFrKvPaieFiche::RemplirRubriques() {
    TGridColumn *rubrique = FViewSaisies->FindColumn(QStringLiteral("ViewSaisiesarticle_id"));
    TGridEditProperties &p = rubrique->Properties();
    p.Items.clear();
    p.ItemObjects.clear();
    FRubriques.ScanRecords([&] {
        p.Items << FRubriques.FieldByName(QStringLiteral("libelle"))->AsString();
        p.ItemObjects << FRubriques.FieldByName(QStringLiteral("id"))->Value();
    });
    // The texts of cells already on screen depend on these lists, so the grid is asked to repaint.
    FViewSaisies->update();
}

// A given id changes the document the frame shows; an empty one reloads the current document. If
// any step fails, the frame ends up empty and locked, with the message shown.
void TFrKvPaieFiche::Actualiser(const TGUID &AId) {
    if (!AId.IsEmpty())
        GetInfoParams()->SetId(AId);
    const TGUID id = DocumentId();
    {
        const TDataChgGuard g(CompteurDataChg());
        try {
            // The header comes first because it throws when the document is no pay slip, before
            // any line is read, and because it sets the lock that AppliquerVerrou applies below.
            ChargerEntete();
            FLignes.Close();
            FLignes.Params().GetItemByIndex(0)->SetAsGuid(id);
            FLignes.Open();
            FSaisies.Close();
            // The parameter must be set while the dataset is closed, so each query is closed,
            // given its id and opened again, in that order.
            FSaisies.ParamByName(QStringLiteral("facture_id"))->SetAsGuid(id);
            FSaisies.Open();
            AppliquerVerrou();
        } catch (const std::exception &e) {
            GetInfoParams()->flgError = true;
            // Nothing of another slip stays in view, and nothing can be entered on a document
            // that is not a prepared slip.
            FLignes.Close();
            FSaisies.Close();
            // The lock is forced and applied at once, which closes the entry grid and disables
            // recalculation.
            FVerrou = true;
            AppliquerVerrou();
            const QString message = MessageUtilisateur(e);
            FlbEtat->setText(message);
            ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaieFiche.Actualiser"));
            Prompts::ShowError(message);
        }
    }
    // Runs after success and failure alike: whatever the load changed on screen is not the user's
    // work and must not be taken for unsaved changes.
    SetModifiedByUser(false);
}

// A null amount is shown as zero, for instance the payments of a slip for which the payment
// function gives no row. Other amounts get a thousands separator and two decimals, so 1234.5 is
// shown with the decimals 50.
QString TFrKvPaieFiche::MontantTexte(const TKvPgSql &AQ, const QString &AChamp) {
    if (AQ.AsIsNull(AChamp))
        return QStringLiteral("0,00");
    return FormatFloat(QStringLiteral(",0.00"), AQ.AsFloat64(AChamp));
}

// Fills the labels and sets two fields that others use: FNom for the title and FVerrou for the
// lock. It shows what the database holds, so entries not yet saved have no effect on these totals.
void TFrKvPaieFiche::ChargerEntete() {
    auto q = TKvPgSql::CreateRead(QString::fromUtf8(PaieFicheSqlEntete), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(DocumentId());
    q->Execute();
    if (q->RecordCount() == 0)
        throw Exception(
            QString::fromUtf8("Ce document n'est pas une fiche de paye préparée : utilisez Ressources "
                              "humaines > Préparation de la paie."));
    // The trim matters when one of the two names is empty, as the joining space would otherwise
    // stay at one end.
    FNom = (q->AsString(QStringLiteral("nom")) + QLatin1Char(' ') + q->AsString(QStringLiteral("prenom")))
               .trimmed();
    // Either lock is enough. A month closed for the employer locks its slips even when the
    // document itself is free.
    FVerrou = q->AsBoolean(QStringLiteral("verrou")) || q->AsBoolean(QStringLiteral("periode_verrouillee"));
    FlbSalarie->setText(
        QStringLiteral("%1  (matricule %2)").arg(FNom, q->AsString(QStringLiteral("matricule"))));
    // The period is stored as a date but stands for a whole month, so the day is left out of the
    // text.
    const QDate periode = DateTime::ToQDate(q->AsDate(QStringLiteral("periode")));
    FlbInfos->setText(
        QString::fromUtf8("Employeur : %1     Mois : %2     Fiche n° %3     Modèle : %4")
            .arg(q->AsString(QStringLiteral("employeur")), periode.toString(QStringLiteral("MM/yyyy")),
                 q->AsString(QStringLiteral("numfact")), q->AsString(QStringLiteral("modele"))));
    auto m = [&q](const char *AChamp) { return MontantTexte(*q, QLatin1String(AChamp)); };
    FlbTotaux->setText(
        QString::fromUtf8("Brut : %1     Cotisable : %2     Imposable : %3     Retenues : %4     "
                          "NET À PAYER : %5     Charges patronales : %6")
            .arg(m("brut"), m("cotisable"), m("imposable"), m("retenues"), m("net"), m("patronal")) +
        QLatin1Char('\n') +
        QString::fromUtf8("Acomptes versés : %1     Salaire réglé : %2     Reste à payer : %3")
            .arg(m("acomptes"), m("regle"), m("reste")));
    // The order sets the priority: a locked slip that was never calculated shows only the lock,
    // because its user could not recalculate it anyway.
    if (FVerrou)
        FlbEtat->setText(
            QString::fromUtf8("Fiche verrouillée : le mois est clos pour cet employeur. Déverrouillez-le "
                              "dans la préparation de la paie pour la modifier."));
    else if (q->AsIsNull(QStringLiteral("datecalcul")))
        FlbEtat->setText(QString::fromUtf8("Fiche à calculer : utilisez « Enregistrer et recalculer »."));
    else
        FlbEtat->setText(
            QStringLiteral("Calculée le ") +
            DateTime::ToQDateTime(q->AsDateTime(QStringLiteral("datecalcul")))
                .toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
            QString::fromUtf8(
                ". Un élément saisi ou modifié ne compte qu'après « Enregistrer et recalculer »."));
}

// Follows FVerrou in both directions, so a slip unlocked since the last load becomes editable
// again on reload. The printing button is left alone: a locked slip can still be printed.
void TFrKvPaieFiche::AppliquerVerrou() {
    const bool libre = !FVerrou;
    TGridOptionsData &d = FViewSaisies->OptionsData();
    d.Editing = libre;
    d.Inserting = libre;
    d.Deleting = libre;
    d.Appending = libre;
    FViewSaisies->Navigator().Visible = libre;
    FViewSaisies->OptionsChanged();
    FbtRecalculer->setEnabled(libre);
}

// ---------------------------------------------------------------------------------------------
// Entries

void TFrKvPaieFiche::SaisiesAfterInsert() {
    // Under the guard, the keys set here do not count as a change made by the user.
    const TDataChgGuard g(CompteurDataChg());
    FSaisies.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    FSaisies.FieldByName(QStringLiteral("facture_id"))->SetAsGuid(DocumentId());
}

// Throwing is how the post is refused. A row needs an item and at least one of four values; an
// observation alone is not enough.
void TFrKvPaieFiche::SaisiesBeforePost() {
    if (FSaisies.FieldByName(QStringLiteral("article_id"))->IsNull())
        throw Exception(QString::fromUtf8("Choisissez la rubrique de l'élément saisi."));
    // The flag stays true only if all four fields are null. A typed 0 is a value: nombre at 0 with
    // the others empty is accepted.
    bool vide = true;
    for (const char *champ : {"nombre", "base", "taux", "montant"})
        vide = vide && FSaisies.FieldByName(QLatin1String(champ))->IsNull();
    if (vide)
        throw Exception(QString::fromUtf8("Saisissez au moins un nombre, une base, un taux ou un montant."));
}

bool TFrKvPaieFiche::SauverFiche() {
    // Cleared first, so that the flag read afterwards speaks of this save and not of an earlier
    // failure.
    GetInfoParams()->flgError = false;
    try {
        // The row being edited is not in the dataset until it is committed. This can run
        // SaisiesBeforePost, whose refusal is caught here, so that the base save does not go on
        // without that row.
        FViewSaisies->CommitEdit();
    } catch (const std::exception &e) {
        GetInfoParams()->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaieFiche.SauverFiche"));
        Prompts::ShowError(MessageUtilisateur(e));
        return false;
    }
    return TFrBaseFiche::SauverFiche();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrKvPaieFiche::RecalculerClick() {
    // The button is disabled on a locked slip, but the method can be called without it, so the
    // lock is tested again.
    if (FVerrou)
        return;
    // The calculation runs in the database and sees only what is stored there, so the entries must
    // be saved first. If the save failed, the error was already shown and the old calculation
    // stays.
    SauverFiche();
    if (GetInfoParams()->flgError)
        return;
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(PaieFicheSqlCalcul), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(DocumentId());
        q->Execute();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaieFiche.RecalculerClick"));
        Prompts::ShowError(MessageUtilisateur(e));
        // The entries saved above are kept; only the calculation is given up, and the screen is
        // not reloaded.
        return;
    }
    // A full reload is needed because the calculation changes the lines, the totals and the
    // calculation date together.
    Actualiser(DocumentId());
}

// Saves, then prints without recalculating: an entry typed since the last calculation is stored
// but is not counted in the amounts, as the status line tells the user. There is no lock test, so
// closed months can be printed too.
void TFrKvPaieFiche::BulletinClick() {
    SauverFiche();
    if (GetInfoParams()->flgError)
        return;
    try {
        // The printing takes a list of documents; here it holds just this one.
        ImprimerBulletins({DocumentId()}, this);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPaieFiche.BulletinClick"));
        Prompts::ShowError(MessageUtilisateur(e));
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvPaieFiche::TFoKvPaieFiche(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Fiche de paye"));
    resize(1100, 680);
}

// The parameters are ignored because this window has a single kind of frame.
TFrBaseFicheClass TFoKvPaieFiche::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvPaieFiche>();
}

namespace {
// Registration happens in the constructor of this constant, during static initialisation, so the
// document framework can find this window without any call from elsewhere.
const TInscription gInscriptionPaieFiche([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvPaieFiche>(), DocInfoParamsClassOf<TDocInfoParams>(), {20});
});
} // namespace
