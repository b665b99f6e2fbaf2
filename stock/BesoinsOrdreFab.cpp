/*
 * Shows the materials a manufacturing order needs against stock, and turns the shortages into a
 * supplier order or a store transfer. The window may read the order's header, the stores and the
 * needs ahead of time in Anticiper, then hand them to the frame, whose CreateFrame uses them once
 * and reads for itself whatever is absent. FMagMatId is the store shared by the query, the combo
 * box and the transfer's destination; the header sets it before the combo is filled, and the grid
 * is filled last. Status and shortage columns come ready from the database function, and drawing,
 * filtering and document generation read them back from the grid.
 */
#include "stock/BesoinsOrdreFab.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/TailleFenetre.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FoBaseDocument.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "stock/FicheStock.h"

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <initializer_list>

namespace {

// The store parameter may be null: binding the empty GUID writes a null uuid.
const QString SqlBesoins = QStringLiteral(
    "SELECT * FROM public.of_besoins_matieres(CAST(:codefact AS uuid), CAST(:mag AS uuid), NULL)");

// The material store is taken from a live line of typex -33 that has one, else from the order
// itself. If the order's store is A and such a line says B, mag_mat_id is B. A deleted order
// returns no row.
const QString SqlEnteteOF = QStringLiteral(
    "SELECT F.numfact, F.datefact, F.designation, F.mag_id,\r\n"
    "       COALESCE(\r\n"
    "         (SELECT LF.mag_id FROM listfacture LF\r\n"
    "          WHERE LF.codefact_id = F.id AND LF.typex = -33 AND LF.datesuppression IS NULL AND "
    "LF.mag_id IS NOT NULL\r\n"
    "          LIMIT 1),\r\n"
    "         F.mag_id\r\n"
    "       ) AS mag_mat_id\r\n"
    "FROM facture F\r\n"
    "WHERE F.id = :code AND F.datesuppression IS NULL");

// The sort fixes the order of the names in the choice dialog; the first is preselected there.
const QString SqlCategories = QStringLiteral("SELECT id, categorie\r\n"
                                             "FROM catfacture\r\n"
                                             "WHERE typex = :typex\r\n"
                                             "ORDER BY categorie");

// Quantities drop trailing zeros and amounts keep two decimals: 12.5 shows as 12.5 in one and
// 12.50 in the other.
const QString FormatQuantite = QStringLiteral("#,0.###");
const QString FormatMontant = QStringLiteral("#,0.00");

// Makes a read-only text field for the order's header; the owner widget deletes it.
TKvTextEdit *Lecture(QWidget *AOwner, const char *AName) {
    auto *e = new TKvTextEdit(AOwner);
    e->setObjectName(QLatin1String(AName));
    e->SetReadOnly(true);
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvBesoinsOrdreFab::TFrKvBesoinsOrdreFab(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TBasekvSqlGridInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetSQL({SqlBesoins});
    // One order, whatever the exercise or the dates.
    FSansPeriode = true;
    // The columns come before the drawing callback is set, because that callback compares cells
    // with FColStatut.
    ConstruireColonnes();
    ConstruireEntete();
    ConstruireBarre();
    v->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) { viewCustomDrawCell(cell); };
}

TFrKvBesoinsOrdreFab::~TFrKvBesoinsOrdreFab() {
    // The callback captures this frame. It is cut before the base destructor runs, so a late
    // repaint cannot reach a half-destroyed object.
    if (view())
        view()->OnCustomDrawCell = nullptr;
}

void TFrKvBesoinsOrdreFab::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // The grid lays its columns out once, at the end, not after each setting.
    TGridDataController *dc = v->DataController();
    // Must be matched by the EndUpdate after the loop.
    dc->BeginUpdate();
    enum TGenre { Texte, Quantite, Montant };
    // Montree is the initial visibility, Offerte whether the user may show or hide the column,
    // Somme whether the footer totals it. REFERENCE and CUMP start hidden but can be brought up,
    // while CODEART_ID stays out of sight and serves the code.
    struct TColonne {
        const char *Champ, *Legende;
        TGenre Genre;
        bool Montree, Offerte, Somme;
        int Largeur;
    };
    for (const TColonne &c : std::initializer_list<TColonne>{
             {"CODEART_ID", "CODEART_ID", Texte, false, false, false, 80},
             {"CODEARTICLE", "Code article", Texte, true, true, false, 90},
             {"REFERENCE", "Référence", Texte, false, true, false, 100},
             {"DESIGNATION", "Désignation", Texte, true, true, false, 155},
             {"UNITE", "Unité", Texte, true, true, false, 70},
             {"QTE_PREVUE", "Prévu", Quantite, true, true, true, 70},
             {"QTE_CONSOMMEE", "Consommé", Quantite, true, true, false, 70},
             {"QTE_RESTANTE", "Reste", Quantite, true, true, true, 70},
             {"STOCK_MAG", "Stock magasin", Quantite, true, true, false, 90},
             {"STOCK_GLOBAL", "Stock global", Quantite, true, true, false, 85},
             {"MANQUANT_MAG", "Manquant mag.", Quantite, true, true, true, 90},
             {"MANQUANT_GLOBAL", "Manquant global", Quantite, true, true, true, 100},
             {"CUMP", "CUMP", Montant, false, true, false, 80},
             {"COUT_ESTIME_MANQUANT", "Coût manquant", Montant, true, true, true, 95},
             {"STATUT_DISPO", "Statut", Texte, true, true, false, 100},
         }) {
        TGridColumn *col = v->CreateColumn();
        // The name is the view's own name followed by the field; the lookups in this class pass
        // the field alone.
        col->SetName(v->objectName() + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetVisible(c.Montree);
        col->SetVisibleForCustomization(c.Offerte);
        col->SetEditing(false);
        col->SetWidth(c.Largeur);
        col->SetHeaderAlignment(TGridAlign::Center);
        // Text columns stop here, so Somme has an effect only on quantities and amounts.
        if (c.Genre == Texte)
            continue;
        const QString &format = c.Genre == Quantite ? FormatQuantite : FormatMontant;
        col->SetValueType(TGridValueType::Float);
        col->SetDisplayFormat(format);
        col->SetAlignment(TGridAlign::Right);
        if (c.Somme)
            col->SetFooterSummary(TGridSummaryKind::Sum, format);
    }
    dc->EndUpdate();
    // Looked up once the columns exist. FColStatut is then compared by pointer for each cell
    // drawn.
    FitemKey = v->ColByName(QStringLiteral("CODEART_ID"));
    FColStatut = v->ColByName(QStringLiteral("STATUT_DISPO"));

    v->OptionsView().Footer = true;
    GrilleEnLecture(v);
}

void TFrKvBesoinsOrdreFab::ConstruireEntete() {
    TLayoutGroup *root = GrpRoot();
    // Index 0 puts the header above the groups the base class has already added.
    TLayoutGroup *entete =
        root->AddGroup(QStringLiteral("grpEntete"), QStringLiteral("Ordre de fabrication"), 0);
    entete->SetDirection(ldHorizontal);
    FNumOF = Lecture(this, "NumOF");
    FNumOF->setMinimumWidth(120);
    FDateOF = Lecture(this, "DateOF");
    FDateOF->setMinimumWidth(130);
    FDesOF = Lecture(this, "DesOF");
    entete->AddItem(QStringLiteral("itmNumOF"), FNumOF, QStringLiteral("N° OF"));
    entete->AddItem(QStringLiteral("itmDateOF"), FDateOF, QStringLiteral("Date"));
    entete->AddItem(QStringLiteral("itmDesOF"), FDesOF, QStringLiteral("Libellé"))->SetAlignHorz(ahClient);

    // The inherited filter row holds the material store, the shortages switch and the buttons.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    FMagasinMat = new TKvComboBox(this);
    FMagasinMat->setObjectName(QStringLiteral("MagasinMat"));
    FMagasinMat->setMinimumWidth(200);
    filtres->AddItem(QStringLiteral("itmMagasinMat"), FMagasinMat, QStringLiteral("Magasin matières"));
    FChkManquantsSeuls = new TKvCheckBox(this);
    FChkManquantsSeuls->setObjectName(QStringLiteral("ChkManquantsSeuls"));
    FChkManquantsSeuls->setText(QStringLiteral("Manquants uniquement"));
    filtres->AddItem(QStringLiteral("itmManquantsSeuls"), FChkManquantsSeuls)->SetShowCaption(false);
    TLayoutGroup *boutons = filtres->AddLigne(QStringLiteral("grpBoutonsAppro"));
    boutons->SetAlignHorz(ahRight);
    // Builds a button in the right-aligned group; the object name also gives the layout item its
    // name, prefixed with "itm".
    auto bouton = [&](const char *ANom, const char *ALegende, const char *ABulle) {
        auto *b = new QPushButton(QString::fromUtf8(ALegende), this);
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(ABulle));
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FbtGenererCmdFou = bouton("btGenererCmdFou", "Commande fournisseur (global)",
                              "Créer une commande fournisseur sur le manquant global");
    FbtGenererTransfert = bouton("btGenererTransfert", "Transfert magasin",
                                 "Créer un transfert inter-magasins pour les articles en statut TRANSFERT");

    // Handlers go through TraiterAction, like the buttons below. This one also fires when code
    // changes the combo, hence the flgDataChg test in the method it calls.
    FMagasinMat->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { MagasinMatPropertiesEditValueChanged(); });
    };
    FChkManquantsSeuls->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { ChkManquantsSeulsPropertiesEditValueChanged(); });
    };
    connect(FbtGenererCmdFou, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btGenererCmdFouClick(); }); });
    connect(FbtGenererTransfert, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btGenererTransfertClick(); }); });
}

void TFrKvBesoinsOrdreFab::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    // Only the refresh, the layout reset and the full screen stay on the bar.
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

void TFrKvBesoinsOrdreFab::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    view()->SetKeyFieldName(QStringLiteral("CODEART_ID"));
    {
        // While the guard lives, the combo's change handler returns at once, so filling it does
        // not start a refresh. The header comes first because it sets the store that the combo
        // must select.
        const TDataChgGuard garde(CompteurDataChg());
        ChargerEnteteOF();
        RemplirMagasinMatieres();
    }
    // Sent for the header's store: the filling runs it again if the user's stores gave another.
    if (FAnticipation && FAnticipation->Besoins)
        view()->AdopterRequete(std::move(FAnticipation->Besoins));
    // What was read ahead serves this first display; later refreshes query the database again.
    FAnticipation.reset();
    FPremiereActualisation = true;
    // Runs after the header is loaded, since the window title takes the order number from FNumOF.
    Actualiser(TGUID::Empty());
}

void TFrKvBesoinsOrdreFab::LoadParams() {
    TFrBasekvSqlGrid::LoadParams();
    // The callback reads the order and the store from the frame when it is called, so a new store
    // needs no new registration. It must bind the same parameters as Anticiper, whose request the
    // view may adopt.
    view()->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("codefact"))->SetAsGuid(InfoParams()->Id());
        // The empty GUID writes a null uuid.
        q.ParamByName(QStringLiteral("mag"))->SetAsGuid(FMagMatId);
    });
}

void TFrKvBesoinsOrdreFab::MasquerAchat() {
    // The cost columns tell purchase prices.
    for (const char *n : {"CUMP", "COUT_ESTIME_MANQUANT"}) {
        TGridColumn *c = view()->ColByName(QLatin1String(n));
        c->SetVisible(false);
        // Hiding alone would not do: the user could bring the column back through customisation.
        c->SetVisibleForCustomization(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Header and store

TBesoinsAnticipes::TBesoinsAnticipes() = default;
TBesoinsAnticipes::~TBesoinsAnticipes() = default;

// Reads the header in one go. Preparing and decoding are separate methods so that Anticiper can
// send the same request together with others.
std::optional<TEnteteOF> TFrKvBesoinsOrdreFab::LireEnteteOF(const TGUID &AOrdre) {
    const std::unique_ptr<TKvPgSql> q = RequeteEnteteOF(AOrdre);
    q->Execute();
    return EnteteDe(*q);
}

// Prepares the request without running it; the caller executes it or passes it to a batch.
std::unique_ptr<TKvPgSql> TFrKvBesoinsOrdreFab::RequeteEnteteOF(const TGUID &AOrdre) {
    auto q = TKvPgSql::CreateRead(SqlEnteteOF, true);
    q->ParamByName(QStringLiteral("code"))->SetAsGuid(AOrdre);
    return q;
}

// Expects a request that has already been executed and decodes its current row. No row, for an
// unknown or deleted order, gives nullopt.
std::optional<TEnteteOF> TFrKvBesoinsOrdreFab::EnteteDe(const TKvPgSql &AExecutee) {
    const TKvPgSql &q = AExecutee;
    if (q.Eof())
        return std::nullopt;
    return TEnteteOF{q.AsString(QStringLiteral("numfact")), q.AsDateTime(QStringLiteral("datefact")),
                     q.AsString(QStringLiteral("designation")), q.AsUuid(QStringLiteral("mag_mat_id"))};
}

// Runs before the frame exists, hence static use with the parameters passed in. A null result
// means nothing was read ahead and the frame does all its own reading.
std::unique_ptr<TBesoinsAnticipes> TFrKvBesoinsOrdreFab::Anticiper(const TBasekvSqlGridInfoParams &AInfo) {
    const TGUID ordre = AInfo.Id();
    TKvPgDataBase *db = GetFactDatabase();
    // Inside a transaction a failure sent ahead would abort it for whatever command comes next.
    if (ordre.IsEmpty() || !db || !db->Connected() || !db->Idle())
        return nullptr;
    // A failure here is left to the frame, which reads the same again and reports it where it
    // always has (the header on creation, the needs in the grid's filling).
    auto a = std::make_unique<TBesoinsAnticipes>();
    a->Ordre = ordre;
    try {
        // One round trip for all.
        const std::unique_ptr<TKvPgSql> entete = RequeteEnteteOF(ordre),
                                        magasins = TInfoStock::RequeteMagasins();
        // The raw pointers lend the two requests to the batch; they stay owned here and are
        // decoded just after.
        a->Lectures = LireAvance(AInfo, Kv7Store::ClassNameOf(typeid(TFrKvBesoinsOrdreFab)),
                                 {entete.get(), magasins.get()});
        a->Entete = EnteteDe(*entete);
        a->Magasins = TInfoStock::MagasinsDe(*magasins);
    } catch (const std::exception &) {
        return nullptr;
    }
    // Without a header there is no store to ask for, so the needs are not sent. The empty header
    // still goes to the frame, which then does not read it a second time.
    if (!a->Entete)
        return a;
    // A separate try: if this request fails, the header and the stores already read are kept and
    // just the needs are left to the grid.
    try {
        auto q = TKvPgSql::CreateRead(SqlBesoins, true);
        q->ParamByName(QStringLiteral("codefact"))->SetAsGuid(ordre);
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(a->Entete->MagMat);
        // Sends without fetching rows here, so the server can work while the window is being
        // built.
        q->Send();
        a->Besoins = std::move(q);
    } catch (const std::exception &) {
    }
    return a;
}

// Has to be called before CreateFrame, which consumes the content. A null pointer is accepted. The
// base class's share of the readings is passed on to it here.
void TFrKvBesoinsOrdreFab::SetAnticipation(std::unique_ptr<TBesoinsAnticipes> AAnticipation) {
    FAnticipation = std::move(AAnticipation);
    if (FAnticipation)
        SetLecturesAvance(std::move(FAnticipation->Lectures));
}

void TFrKvBesoinsOrdreFab::ChargerEnteteOF() {
    // Cleared first, so an order without id or without header leaves no store from before, and the
    // query then gets a null one.
    FMagMatId = TGUID::Empty();
    const TGUID id = InfoParams()->Id();
    if (id.IsEmpty())
        return;
    // The reading made ahead counts only if it is for this very order. It is moved out, and an
    // empty one is accepted as "no such order" without another query.
    const std::optional<TEnteteOF> e = FAnticipation && FAnticipation->Ordre == id
                                           ? std::exchange(FAnticipation->Entete, std::nullopt)
                                           : LireEnteteOF(id);
    if (!e)
        return;
    FNumOF->SetEditValue(e->Numero);
    // A date of 0 stands for no date and shows as blank.
    FDateOF->SetEditValue(e->Date > 0
                              ? DateTime::ToQDateTime(e->Date).toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                              : QString());
    FDesOF->SetEditValue(e->Libelle);
    FMagMatId = e->MagMat;
}

void TFrKvBesoinsOrdreFab::RemplirMagasinMatieres() {
    // Counts on top of the guard CreateFrame holds, so the method also stays quiet when called
    // alone.
    const TDataChgGuard garde(CompteurDataChg());
    if (FAnticipation && FAnticipation->Magasins)
        infostock.remplissage_Magasin(FMagasinMat, -1, FMagMatId, false,
                                      *std::exchange(FAnticipation->Magasins, std::nullopt));
    else
        infostock.remplissage_Magasin(FMagasinMat, -1, FMagMatId, false);
    // If the header's store could not be selected, the first in the list is taken rather than
    // showing an empty combo.
    if (FMagasinMat->ItemCount() > 0 && FMagasinMat->ItemIndex() < 0)
        FMagasinMat->SetItemIndex(0);
    // The query must use the store the user sees. If the header said A but the combo ended on B,
    // FMagMatId becomes B; with no selection at all, the header's store is kept.
    const TGUID choisi = GetComboGuid(FMagasinMat);
    if (!choisi.IsEmpty())
        FMagMatId = choisi;
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvBesoinsOrdreFab::Actualiser(const TGUID &AId) {
    // After an error the title and the grid are left as they are.
    if (InfoParams()->flgError)
        return;
    SetTitleForm(QStringLiteral("Contrôle matières OF ") + FNumOF->Text());
    TEtapesRemplissage etapes;
    // The "missing only" filter follows its box whatever the refill brought.
    etapes.Apres = [this] { AppliquerFiltreManquants(); };
    // The needs sent before the window was built fill it when the server answers.
    RemplirGrilleAuRetour(AId, QStringLiteral("TFrKvBesoinsOrdreFab"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvBesoinsOrdreFab::MagasinMatPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const TGUID choisi = GetComboGuid(FMagasinMat);
    // Picking the store already in use does not reload the grid.
    if (choisi == FMagMatId)
        return;
    FMagMatId = choisi;
    Actualiser(TGUID::Empty());
}

void TFrKvBesoinsOrdreFab::ChkManquantsSeulsPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // Works on the rows already loaded; no query is sent.
    AppliquerFiltreManquants();
}

void TFrKvBesoinsOrdreFab::AppliquerFiltreManquants() {
    TGridDataController *dc = view()->DataController();
    // Cleared before adding, otherwise each refresh would stack the same criterion again.
    dc->ClearFilter();
    if (!FChkManquantsSeuls->isChecked()) {
        dc->SetFilterActive(false);
        return;
    }
    TGridFilterCriterion critere;
    critere.Column = view()->ColByName(QStringLiteral("STATUT_DISPO"));
    // The test is "not OK" rather than a list of shortages, so RUPTURE, TRANSFERT and any other
    // status stay visible.
    critere.Operator = TGridFilterOperator::NotEqual;
    critere.Value = QStringLiteral("OK");
    dc->AddFilter(critere);
    dc->SetFilterActive(true);
}

// ---------------------------------------------------------------------------------------------
// Drawing and the stock card

void TFrKvBesoinsOrdreFab::viewCustomDrawCell(TGridCellDrawInfo &ACell) {
    // The base drawing comes first, so the status colours are laid over it.
    TFrBasekvSqlGrid::viewCustomDrawCell(ACell);
    // The focused row keeps the list's highlight.
    if (ACell.Column != FColStatut || ACell.RecordIndex < 0 || ACell.Selected || ACell.Focused ||
        ACell.RecordIndex == view()->FocusedRecordIndex())
        return;
    struct TCouleur {
        const char *Statut;
        QRgb Fond, Texte;
    };
    // Background and text colour for each status. The match is exact, so a text outside this table
    // keeps the normal look.
    for (const TCouleur &c :
         {TCouleur{"RUPTURE", 0xFFD6D6, 0x800000}, TCouleur{"TRANSFERT", 0xFFF0CC, 0xAA5500},
          TCouleur{"OK", 0xD8F5D8, 0x008000}}) {
        if (ACell.Text != QLatin1String(c.Statut))
            continue;
        // QColor::fromRgb ignores the alpha byte, so these values without one still give opaque
        // colours.
        ACell.Background = QColor::fromRgb(c.Fond);
        ACell.TextColor = QColor::fromRgb(c.Texte);
        ACell.Font.setBold(true);
        return;
    }
}

// The argument is ignored in favour of the focused row. False means no row is focused; a row
// without article counts as handled, though no card opens.
bool TFrKvBesoinsOrdreFab::OuvrirEnregistrement(int) {
    const int r = view()->FocusedRecordIndex();
    if (r < 0)
        return false;
    const TGUID art = view()->GetGuidByColName(QStringLiteral("CODEART_ID"), r);
    if (!art.IsEmpty())
        OuvrirFicheStock(art);
    return true;
}

void TFrKvBesoinsOrdreFab::OuvrirFicheStock(const TGUID &ACodeArt) {
    // The window is opened by class and receives the article by field name, through SetChamp.
    Formes().execute(FormeClasseOf<TFoKvMvtStock>(), [ACodeArt](TCustomInfoParams &c) {
        c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(ACodeArt));
    });
}

// ---------------------------------------------------------------------------------------------
// Documents to generate

QList<TLigneBesoin> TFrKvBesoinsOrdreFab::CollecterBesoins(bool AGlobal) {
    // The grid may still be waiting for its rows; reading it before they are in would miss needs.
    TerminerChargement();
    TKv7PgSqlGridView *v = view();
    // An order covers what is missing across the stores, a transfer what is missing in the
    // material store. A row with MANQUANT_MAG 12 and MANQUANT_GLOBAL 0 therefore gives 12 to a
    // transfer and 0 to an order.
    const QString colonne = AGlobal ? QStringLiteral("MANQUANT_GLOBAL") : QStringLiteral("MANQUANT_MAG");
    const TGridDataController *dc = v->DataController();
    std::vector<int> lignes;
    // Selected rows are taken as they are, whatever their status. Without a selection the rows
    // passing the filter are used, and a transfer keeps just those in status TRANSFERT.
    if (dc->SelectedRecordCount() > 0) {
        for (int i = 0; i < dc->SelectedRecordCount(); ++i)
            lignes.push_back(dc->SelectedRecordIndex(i));
    } else {
        for (int r : dc->FilteredRecords())
            if (AGlobal || v->GetValueByColName(QStringLiteral("STATUT_DISPO"), r).toString() ==
                               QLatin1String("TRANSFERT"))
                lignes.push_back(r);
    }
    QList<TLigneBesoin> result;
    for (int r : lignes) {
        // A null shortage counts as 0. Rows not above SeuilManquant or without article are
        // dropped, so the result may be empty even when rows were selected.
        const QVariant valeur = v->GetValueByColName(colonne, r);
        const double quantite = valeur.isNull() ? 0 : valeur.toDouble();
        const TGUID art = v->GetGuidByColName(QStringLiteral("CODEART_ID"), r);
        if (quantite > SeuilManquant && !art.IsEmpty())
            result << TLigneBesoin{art, quantite};
    }
    return result;
}

// Returns the index of the chosen name, or -1 when the dialog is cancelled or the list is empty.
int TFrKvBesoinsOrdreFab::ChoisirDansListe(QWidget *AParent, const QString &ATitre,
                                           const QStringList &ANoms) {
    // The dialog lives on the stack and owns its widgets, so they go with it on each return.
    QDialog d(AParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    d.setObjectName(QStringLiteral("ChoixCategorieDocument"));
    d.setWindowTitle(ATitre);
    d.setFixedSize(380, 160);
    auto *liste = new QComboBox(&d);
    liste->setObjectName(QStringLiteral("Categories"));
    liste->addItems(ANoms);
    liste->setCurrentIndex(ANoms.isEmpty() ? -1 : 0);
    liste->setGeometry(16, 20, 332, liste->sizeHint().height());
    auto *ok = new QPushButton(QStringLiteral("OK"), &d);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    ok->setGeometry(180, 68, 75, 25);
    auto *annuler = new QPushButton(QStringLiteral("Annuler"), &d);
    annuler->setObjectName(QStringLiteral("btAnnuler"));
    annuler->setGeometry(268, 68, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(annuler, &QPushButton::clicked, &d, &QDialog::reject);
    // Centred in the usable area of the parent's screen, or of the primary screen when there is no
    // parent.
    if (const QScreen *ecran =
            AParent && AParent->screen() ? AParent->screen() : QApplication::primaryScreen())
        d.move(ecran->availableGeometry().center() - QPoint(d.width() / 2, d.height() / 2));
    if (d.exec() != QDialog::Accepted)
        return -1;
    return liste->currentIndex();
}

// Gives the category for the new document, or the empty GUID when there is none or the user
// cancels.
TGUID TFrKvBesoinsOrdreFab::ChoisirCategorieDocument(int ATypeX, const QString &ATitre) {
    QList<TGUID> ids;
    QStringList noms;
    {
        auto q = TKvPgSql::CreateRead(SqlCategories, true);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(ATypeX);
        for (q->Execute(); !q->Eof(); q->Next()) {
            // Both lists grow together, so an index in the names is also an index in the ids.
            ids << q->AsUuid(0);
            noms << q->AsString(1);
        }
    }
    if (ids.isEmpty()) {
        Prompts::ShowWarning(QStringLiteral("Aucune catégorie trouvée pour : ") + ATitre);
        return TGUID::Empty();
    }
    // A single category needs no question.
    if (ids.size() == 1)
        return ids.first();
    const int i = ChoisirDansListe(this, ATitre, noms);
    return i >= 0 && i < ids.size() ? ids.at(i) : TGUID::Empty();
}

// Opens a document window of the given category; the callback fills its parameters.
// GenererDocumentAppro allows for a null result.
TfoCustomDocument *
TFrKvBesoinsOrdreFab::NouveauDocument(const TGUID &ACodeCat,
                                      const std::function<void(TDocInfoParams &)> &ARemplir) {
    return GetNewDocument(ACodeCat, ARemplir);
}

void TFrKvBesoinsOrdreFab::GenererDocumentAppro(int ATypeX, bool AGlobal) {
    // Needs are collected before anything is asked or opened, so a run with nothing to supply ends
    // with a message and no empty document.
    const QList<TLigneBesoin> lignes = CollecterBesoins(AGlobal);
    if (lignes.isEmpty()) {
        Prompts::ShowInformation(
            AGlobal ? QStringLiteral("Aucune matière en rupture globale à commander.")
                    : QStringLiteral(
                          "Aucune matière en statut TRANSFERT à transférer vers le magasin matières."));
        return;
    }
    // The two types used here are 30, the supplier order, and 6, the transfer between stores.
    const TGUID categorie = ChoisirCategorieDocument(
        ATypeX, ATypeX == 30 ? QStringLiteral("Choisir une catégorie de commande fournisseur")
                             : QStringLiteral("Choisir une catégorie de transfert inter-magasins"));
    if (categorie.IsEmpty())
        return;
    // Copied so that the callback depends neither on this frame nor on a later change of store.
    const TGUID magDest = FMagMatId;
    TfoCustomDocument *fenetre = NouveauDocument(categorie, [ATypeX, magDest](TDocInfoParams &p) {
        if (ATypeX == 6 && !magDest.IsEmpty())
            p.SetMagDest(magDest);
    });
    // Covers both a window that was not created and a frame without article lines.
    auto *doc = fenetre ? dynamic_cast<TFrBaseDocArt *>(fenetre->DocFrame()) : nullptr;
    if (!doc)
        return;
    TKvModuleListFacture *module = doc->modListfact();
    TKvPgDataSet *ds = module->listfacture();
    for (const TLigneBesoin &l : lignes) {
        // Each material on a line of its own, after the lines already there.
        if (!module->InsertOrUpdateArt(l.CodeArt, TGUID(), TGUID(), l.Quantite, true, false))
            continue;
        // A dataset back in browse state has no pending line to compute or post.
        if (ds->State() == dsBrowse)
            continue;
        // The line is recomputed while still being edited, so that Post stores the results with
        // it.
        module->calculHorizontal();
        ds->Post();
    }
    // Totals and stocks are refreshed once after the loop rather than for each line.
    module->calculStocksVert();
    doc->ActualiseMontantsLater();
    // The document is marked as changed but not saved here; it stays open with its new lines.
    doc->SetModifiedByUser(true);
}

void TFrKvBesoinsOrdreFab::btGenererCmdFouClick() {
    // Supplier order on the global shortage.
    GenererDocumentAppro(30, true);
}

void TFrKvBesoinsOrdreFab::btGenererTransfertClick() {
    // Transfer on the shortage of the material store.
    GenererDocumentAppro(6, false);
}

// ---------------------------------------------------------------------------------------------
// TFoKvBesoinsOrdreFab

TFoKvBesoinsOrdreFab::TFoKvBesoinsOrdreFab(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Contrôle de disponibilité matières"));
    // The wanted size is passed through TailleDansEcran, so it takes the screen into account.
    resize(TailleDansEcran(QSize(1120, 680)));
}

TFrBaseFicheClass TFoKvBesoinsOrdreFab::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvBesoinsOrdreFab>();
}

void TFoKvBesoinsOrdreFab::Loaded() {
    std::unique_ptr<TBesoinsAnticipes> anticipation;
    // Reading ahead is done before the base loads, so the server works during the construction. It
    // is skipped when a frame already exists or the parameters are of another type.
    if (const auto *p = dynamic_cast<const TBasekvSqlGridInfoParams *>(Xinfo()); p && !GetFrame())
        anticipation = TFrKvBesoinsOrdreFab::Anticiper(*p);
    TFoBase::Loaded();
    // The frame is expected after the base call. If it is absent or of another class, the readings
    // are simply destroyed.
    if (auto *f = dynamic_cast<TFrKvBesoinsOrdreFab *>(GetFrame()))
        f->SetAnticipation(std::move(anticipation));
}

void TFoKvBesoinsOrdreFab::FormShow() {
    TFoBase::FormShow();
    // The focus goes to the table after the base has shown the window, so the keyboard acts on the
    // rows at once.
    if (auto *f = dynamic_cast<TFrKvBesoinsOrdreFab *>(GetFrame()))
        f->view()->Table()->setFocus();
}

namespace {
// Constructed during static initialisation; ties the window's GUID to its class and to the grid
// parameters that Loaded looks for.
const TInscription gInscription([] {
    InscrireFenetre("{D42E7F51-8A3B-4E19-A26C-9F3B1D5E7C04}", FormeClasseOf<TFoKvBesoinsOrdreFab>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>(), true);
});
} // namespace
