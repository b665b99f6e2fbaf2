/*
 * Fills, edits and saves a month of attendance in a grid whose cells mirror the texts held by
 * FModele. CreateFrame loads the filter lists; Actualiser then saves pending days, copies the
 * filters into the parameters and has ChargerLeMois rebuild columns and rows. Typed cells pass
 * through CelluleSaisie and the fill, reason and clear buttons through AppliquerSelection; both
 * end in PoserCellule, which changes the model before the cell. SauverFiche serves the save
 * button, the refresh and the closing alike. FMaj is raised while code changes filters or cells,
 * so that the handlers stay quiet.
 */
#include "payroll/timeclock/Pointage.h"

#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridLargeurs.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>

namespace {

// PointageRemplirCombo reads this list and the next by position: column 0 is the id, column 1 the
// label. Keep both in front when changing the queries.
const char *const PointageSqlEmployeurs =
    "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale";
const char *const PointageSqlCategories =
    "SELECT id, categorie, nbhrtrav FROM catpersonel ORDER BY categorie";

// The position is the month number less one, and the combo is filled in this order: item 2 is
// "Mars", month 3.
const char *const PointageNomsMois[12] = {"Janvier",   "Février", "Mars",     "Avril",
                                          "Mai",       "Juin",    "Juillet",  "Août",
                                          "Septembre", "Octobre", "Novembre", "Décembre"};
// Monday to Sunday.
const char *const PointageNomsJours[7] = {"lu", "ma", "me", "je", "ve", "sa", "di"};
// Captions and column names of the totals, in the same order as the array in AfficherTotaux; a
// total added, removed or moved must be changed in both.
const char *const PointageTotaux[5] = {"Jours", "Heures", "Sup.", "Absences", "Congés"};

// Raises the frame's FMaj for a block: every handler returns at once while code changes the grid
// or the filters.
class TPointageMajGarde {
public:
    // The former value is kept rather than assumed false, so that a guard nested in another leaves
    // the flag raised when it ends.
    explicit TPointageMajGarde(bool &AFlag) : FFlag(AFlag), FAvant(AFlag) { FFlag = true; }
    // Also runs when an exception leaves the block: if ChargerLeMois throws, FMaj is restored
    // before Actualiser handles the error, and the handlers work again.
    ~TPointageMajGarde() { FFlag = FAvant; }
    // A copy would restore the flag a second time, possibly while the first guard still needs it
    // raised.
    TPointageMajGarde(const TPointageMajGarde &) = delete;
    TPointageMajGarde &operator=(const TPointageMajGarde &) = delete;

private:
    bool &FFlag;
    bool FAvant;
};

// The combo is created without a parent or items; the caller places it in a layout and fills it.
TKvComboBox *PointageCombo(const char *ANom, int AMinimum) {
    auto *c = new TKvComboBox;
    c->setObjectName(QLatin1String(ANom));
    c->setMaxVisibleItems(20);
    c->setMinimumWidth(AMinimum);
    return c;
}

QPushButton *PointageBouton(const char *ANom, const char *ATexte, const char *AAide) {
    auto *b = new QPushButton(QString::fromUtf8(ATexte));
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(QString::fromUtf8(AAide));
    // In a dialog an auto-default button answers the Enter key, which the grid uses to go to the
    // next cell.
    b->setAutoDefault(false);
    return b;
}

// Fills a combo and AIds side by side, so that an item's index is also the index of its GUID. Item
// 0 is the "all" choice and carries the empty GUID. AQ must already be executed, and is read to
// its end.
void PointageRemplirCombo(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ATous, TKvPgSql &AQ,
                          const TGUID &AChoix) {
    AIds.clear();
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    AIds << TGUID::Empty();
    ACombo->AddItem(ATous);
    for (; !AQ.Eof(); AQ.Next()) {
        AIds << AQ.AsUuid(0);
        ACombo->AddItem(AQ.AsString(1));
    }
    // A choice absent from the list, such as an employer deleted since, gives -1 and falls back to
    // item 0, that is, no filter.
    const int i = AChoix.IsEmpty() ? 0 : int(AIds.indexOf(AChoix));
    ACombo->SetItemIndex(i < 0 ? 0 : i);
    ACombo->EndUpdate();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TPointageInfoParams::TPointageInfoParams(IInfoParamsFrame *aFrame)
    : TCustomInfoParams(aFrame), Mois(PointagePremierJour(DateTime::Today())) {}

// The month and the two filters are copied only from parameters of this same type; from another
// type just the base part is taken, and these three fields keep their values.
void TPointageInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TPointageInfoParams *>(&info)) {
        Mois = p->Mois;
        Employeur = p->Employeur;
        Categorie = p->Categorie;
    }
}

// Names are compared without regard to case. The month accepts a QDate or a day number and is
// brought back to the first of its month: 17 March becomes 1 March. Other names go to the base
// class as they were spelled.
void TPointageInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("mois"))
        Mois =
            PointagePremierJour(AValeur.typeId() == QMetaType::QDate ? DateTime::FromQDate(AValeur.toDate())
                                                                     : AValeur.toDouble());
    else if (nom == QLatin1String("employeur"))
        Employeur = VarVersGuid(AValeur);
    else if (nom == QLatin1String("categorie"))
        Categorie = VarVersGuid(AValeur);
    else
        TCustomInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvPointage::TFrKvPointage(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TPointageInfoParams>()) {
    // The constructor only builds and connects the widgets. The lists, the month and the day
    // columns come later, from CreateFrame, since the number of columns depends on the month.
    TLayoutGroup *root = GrpRoot();
    TLayoutGroup *filtres = root->AddLigne(QStringLiteral("grpFiltres"));
    FcbMois = PointageCombo("cbMois", 110);
    for (const char *m : PointageNomsMois)
        FcbMois->AddItem(QString::fromUtf8(m));
    filtres->AddItem(QStringLiteral("itmcbMois"), FcbMois, QStringLiteral("Mois"));
    FseAnnee = new TKvSpinEdit;
    FseAnnee->setObjectName(QStringLiteral("seAnnee"));
    FseAnnee->setDecimals(0);
    // The same bounds are applied again in RemplirFiltres and LireFiltres; change the three
    // together.
    FseAnnee->setRange(2000, 2100);
    // A year typed digit by digit is one change, not four.
    FseAnnee->setKeyboardTracking(false);
    filtres->AddItem(QStringLiteral("itmseAnnee"), FseAnnee, QString::fromUtf8("Année"));
    FcbEmployeur = PointageCombo("cbEmployeur", 200);
    filtres->AddItem(QStringLiteral("itmcbEmployeur"), FcbEmployeur, QStringLiteral("Employeur"));
    FcbCategorie = PointageCombo("cbCategorie", 180);
    filtres->AddItem(QStringLiteral("itmcbCategorie"), FcbCategorie,
                     QString::fromUtf8("Catégorie du personnel"));
    FbtActualiser = PointageBouton("btActualiser", "Actualiser",
                                   "Recharge les salariés sous contrat et le pointage du mois sélectionné");
    filtres->AddItem(QStringLiteral("itmbtActualiser"), FbtActualiser)->SetShowCaption(false);

    FlbAide = new QLabel(QString::fromUtf8(
        "Saisissez des heures (8), des heures et des heures supplémentaires (8+2) ou le code d'un motif "
        "d'absence (CP). Les journées grises sont hors contrat. Changer de mois ou fermer la fenêtre "
        "enregistre la saisie."));
    FlbAide->setObjectName(QStringLiteral("lbAide"));
    FlbAide->setWordWrap(true);
    root->AddItem(QStringLiteral("itmlbAide"), FlbAide)->SetShowCaption(false);

    FViewPointage = new TGridTableView;
    FViewPointage->setObjectName(QStringLiteral("ViewPointage"));
    // This source holds just what the grid displays. The model keeps the day texts that are saved,
    // so a value written here alone would never reach the database.
    FSource = new TGridMemorySource(FViewPointage);
    FViewPointage->DataController()->SetCustomDataSource(FSource);
    TGridOptionsView &ov = FViewPointage->OptionsView();
    ov.NoDataToDisplayInfoText = QString::fromUtf8("Aucun salarié sous contrat pendant ce mois");
    ov.GroupByBox = false;
    ov.Indicator = true;
    ov.GridLines = true;
    FViewPointage->OptionsBehavior().GoToNextCellOnEnter = true;
    // JourDeColonne derives the day from a column's index, so the user may not move or group the
    // columns.
    TGridOptionsCustomize &oc = FViewPointage->OptionsCustomize();
    oc.ColumnFiltering = false;
    oc.ColumnGrouping = false;
    oc.ColumnMoving = false;
    // A row's number is also the employee's index in FModele.Salaries(), so rows appear and
    // disappear only through ChargerLeMois.
    TGridOptionsData &od = FViewPointage->OptionsData();
    od.Appending = false;
    od.Deleting = false;
    od.Inserting = false;
    // Selecting a block of cells is what the fill, reason and clear commands work on.
    FViewPointage->OptionsSelection().MultiSelect = true;
    FViewPointage->OptionsSelection().CellMultiSelect = true;
    // The options above were changed through references, so the view is told once, after the last
    // of them.
    FViewPointage->OptionsChanged();
    TLayoutItem *grille = root->AddItem(QStringLiteral("GridPointage"), FViewPointage);
    grille->SetShowCaption(false);
    grille->SetAlignVert(avClient);

    TLayoutGroup *commandes = root->AddLigne(QStringLiteral("grpCommandes"));
    auto ajouter = [commandes](QWidget *w, const char *ANom) {
        TLayoutItem *i = commandes->AddItem(QStringLiteral("itm") + QLatin1String(ANom), w);
        i->SetShowCaption(false);
        return i;
    };
    FbtRemplir = PointageBouton(
        "btRemplir", "Remplir avec les heures du contrat",
        "Remplit les cellules sélectionnées avec les heures journalières du contrat de chaque salarié");
    ajouter(FbtRemplir, "btRemplir");
    FchkIgnorerRepos = new QCheckBox(QString::fromUtf8("Ignorer ven./sam."));
    FchkIgnorerRepos->setObjectName(QStringLiteral("chkIgnorerRepos"));
    // Ticked from the start, so a fill skips Fridays and Saturdays unless the user asks otherwise.
    // It has no effect on the reason and clear commands.
    FchkIgnorerRepos->setChecked(true);
    FchkIgnorerRepos->setToolTip(
        QString::fromUtf8("Ne pas remplir les vendredis et samedis lors du remplissage "
                          "automatique avec les heures du contrat"));
    ajouter(FchkIgnorerRepos, "chkIgnorerRepos");
    FcbMotif = PointageCombo("cbMotif", 150);
    commandes->AddItem(QStringLiteral("itmcbMotif"), FcbMotif, QString::fromUtf8("Motif d'absence"));
    FbtMotif = PointageBouton("btMotif", "Appliquer le motif",
                              "Applique le motif d'absence sélectionné aux cellules choisies dans la grille");
    ajouter(FbtMotif, "btMotif");
    FbtEffacer = PointageBouton("btEffacer", "Effacer la sélection",
                                "Efface les pointages saisis dans les cellules sélectionnées");
    ajouter(FbtEffacer, "btEffacer");
    FbtEnregistrer =
        PointageBouton("btEnregistrer", "Enregistrer",
                       "Enregistre immédiatement les modifications de pointage en base de données");
    ajouter(FbtEnregistrer, "btEnregistrer")->SetAlignHorz(ahRight);

    FlbEtat = new QLabel(QStringLiteral("Pointage"));
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    root->AddItem(QStringLiteral("itmlbEtat"), FlbEtat)->SetShowCaption(false);

    // Connected last: the months were added above without a handler to react to them.
    for (TKvComboBox *c : {FcbMois, FcbEmployeur, FcbCategorie})
        c->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    FseAnnee->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    connect(FbtActualiser, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { ActualiserClick(); }); });
    connect(FbtRemplir, &QPushButton::clicked, this, [this] { TraiterAction([this] { RemplirClick(); }); });
    connect(FbtMotif, &QPushButton::clicked, this, [this] { TraiterAction([this] { MotifClick(); }); });
    connect(FbtEffacer, &QPushButton::clicked, this, [this] { TraiterAction([this] { EffacerClick(); }); });
    connect(FbtEnregistrer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { EnregistrerClick(); }); });
}

// ---------------------------------------------------------------------------------------------
// Opening and filters

void TFrKvPointage::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // JourDeColonne gives 0 for the identity and total columns, which therefore never open an
    // editor. For a day column, the employee's contract dates and payroll lock decide.
    FViewPointage->OnEditing = [this](TGridTableView *, int ARecord, TGridColumn *AColumn, bool &AAllow) {
        const int jour = FModele.JourDeColonne(AColumn->Index());
        AAllow = jour > 0 && !Getreadonly() && FModele.JourEditable(ARecord, jour);
    };
    FViewPointage->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &d) {
        const int jour = d.Column ? FModele.JourDeColonne(d.Column->Index()) : 0;
        if (jour == 0)
            return;
        // The same test as in OnEditing, so that the greyed days are those that refuse input even
        // when the frame is not read-only.
        if (!FModele.JourEditable(d.RecordIndex, jour)) {
            // Out of contract, or locked by payroll.
            d.Background = palette().color(QPalette::Button);
            d.TextColor = palette().color(QPalette::Disabled, QPalette::Text);
        } else if (FModele.JourDeRepos(jour)) {
            // Marks rest days that can still be typed; being a rest day does not lock a cell.
            d.Font.setItalic(true);
        }
    };
    FViewPointage->OnEditValueChanged = [this](TGridTableView *, TGridColumn *AColumn, int ARecord,
                                               const QVariant &AValue) {
        TraiterAction([&] { CelluleSaisie(AColumn, ARecord, AValue); });
    };
    {
        // The inner block ends the guard before the refresh below: Actualiser returns at once
        // while FMaj is raised, and the window would open without its month.
        const TPointageMajGarde maj(FMaj);
        RemplirFiltres();
    }
    Actualiser();
}

// Shows the parameters in the filter widgets and loads the lists. Run under a guard by
// CreateFrame, because setting the month, the year and the combos would otherwise start refreshes
// halfway through.
void TFrKvPointage::RemplirFiltres() {
    const TPointageInfoParams *p = GetInfoParams();
    const QDate mois = DateTime::ToQDate(p->Mois);
    FcbMois->SetItemIndex(mois.month() - 1);
    // A year out of range shows as the nearest bound, and the next LireFiltres stores it:
    // parameters for March 1999 open on March 2000.
    FseAnnee->setValue(std::clamp(mois.year(), 2000, 2100));
    const auto employeurs = TKvPgSql::CreateRead(QLatin1String(PointageSqlEmployeurs), true);
    const auto categories = TKvPgSql::CreateRead(QLatin1String(PointageSqlCategories), true);
    // Both queries have run before either list is read.
    TKvPgSql::ExecuteTogether({employeurs.get(), categories.get()});
    PointageRemplirCombo(FcbEmployeur, FEmployeurs, QStringLiteral("Tous les employeurs"), *employeurs,
                         p->Employeur);
    PointageRemplirCombo(FcbCategorie, FCategories, QString::fromUtf8("Toutes les catégories"), *categories,
                         p->Categorie);
    // The reasons must be there before a month is loaded, because ChargerMois turns a stored
    // reason id into its code. Without them an absence, saved with 0 hours, would show as an empty
    // day.
    FModele.ChargerMotifs();
    FcbMotif->BeginUpdate();
    FcbMotif->ClearItems();
    // Items follow the order of Motifs(), which lets AppliquerSelection use the combo's index
    // directly in that vector.
    for (const TMotifAbsence &m : FModele.Motifs())
        FcbMotif->AddItem(m.Code + QStringLiteral(" - ") + m.Libelle);
    FcbMotif->SetItemIndex(FModele.Motifs().empty() ? -1 : 0);
    FcbMotif->EndUpdate();
}

// Puts the filters back to the month on screen after a refused change. It works because the
// parameters are not touched until the save has succeeded; the guard keeps the restored values
// from asking for a new refresh.
void TFrKvPointage::RemettreFiltres() {
    const TPointageMajGarde maj(FMaj);
    const TPointageInfoParams *p = GetInfoParams();
    const QDate mois = DateTime::ToQDate(p->Mois);
    FcbMois->SetItemIndex(mois.month() - 1);
    FseAnnee->setValue(mois.year());
    // indexOf gives -1 for a GUID that is not in the list; the next line then shows item 0.
    const int e = int(FEmployeurs.indexOf(p->Employeur));
    FcbEmployeur->SetItemIndex(p->Employeur.IsEmpty() || e < 0 ? 0 : e);
    const int c = int(FCategories.indexOf(p->Categorie));
    FcbCategorie->SetItemIndex(p->Categorie.IsEmpty() || c < 0 ? 0 : c);
}

// Copies the widgets into the parameters, the reverse of RemettreFiltres. Item 0 of the employer
// and category combos, or no item, becomes the empty GUID, meaning no filter.
void TFrKvPointage::LireFiltres() {
    TPointageInfoParams *p = GetInfoParams();
    const int annee = std::clamp(int(FseAnnee->value()), 2000, 2100);
    // Item 0 to 11 becomes month 1 to 12, so "Mars", item 2, gives 3. With nothing selected the
    // month is January.
    const int mois = FcbMois->ItemIndex() >= 0 && FcbMois->ItemIndex() < 12 ? FcbMois->ItemIndex() + 1 : 1;
    p->Mois = DateTime::EncodeDate(annee, mois, 1);
    const int e = FcbEmployeur->ItemIndex();
    p->Employeur = e >= 1 && e < FEmployeurs.size() ? FEmployeurs.at(e) : TGUID::Empty();
    const int c = FcbCategorie->ItemIndex();
    p->Categorie = c >= 1 && c < FCategories.size() ? FCategories.at(c) : TGUID::Empty();
}

void TFrKvPointage::FiltreModifie() {
    // FMaj tells a change made by RemplirFiltres or RemettreFiltres from one made by the user.
    if (FMaj || flgDataChg())
        return;
    Actualiser(TGUID::Empty());
}

// Takes the same path as a filter change, so days not yet saved are written before the month is
// read again.
void TFrKvPointage::ActualiserClick() {
    Actualiser(TGUID::Empty());
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvPointage::Actualiser(const TGUID &) {
    if (FMaj)
        return;
    // What was typed is saved before another month replaces it; when that fails the filters show
    // again the month still on screen.
    if (FModele.NbModifs() > 0 && !SauverFiche()) {
        RemettreFiltres();
        return;
    }
    // Done after the save, not before: until here the parameters describe the month on screen,
    // which RemettreFiltres needs if the save fails.
    LireFiltres();
    try {
        ChargerLeMois();
    } catch (const std::exception &e) {
        // If the month's queries fail, ChargerLeMois has already emptied the model and the rows,
        // so nothing from the previous month can be typed or saved under the new one. The message
        // stays in the status label after the prompt closes.
        FlbEtat->setText(MessageUtilisateur(e));
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPointage.Actualiser"));
        Prompts::ShowError(MessageUtilisateur(e));
    }
}

// Rebuilds all the columns for the model's month, so DefinirMois must have run before. The order
// is fixed: hidden id, number, name, one column per day, then the five totals.
void TFrKvPointage::ConstruireColonnes() {
    TGridDataController *dc = FViewPointage->DataController();
    FViewPointage->BeginUpdate();
    // The rows are emptied first, so no record outlives the columns its values belong to.
    FSource->SetRecordCount(0);
    dc->ClearColumns();
    auto colonne = [this](const QString &ANom, const QString &ACaption, int AWidth) {
        TGridColumn *c = FViewPointage->CreateColumn();
        c->SetName(ANom);
        c->SetCaption(ACaption);
        c->SetWidth(AWidth);
        GridLargeurs::MarquerChoisie(c);
        return c;
    };
    auto lecture = [](TGridColumn *c) {
        c->SetEditing(false);
        c->Properties().ReadOnly = true;
    };
    TGridColumn *id = colonne(QStringLiteral("Identifiant"), QStringLiteral("Identifiant"), 64);
    id->SetVisible(false);
    id->SetVisibleForCustomization(false);
    for (const auto &[nom, caption, largeur] :
         {std::tuple{"Matricule", "Matricule", 80}, std::tuple{"Salarie", "Salarié", 180}}) {
        TGridColumn *c = colonne(QLatin1String(nom), QString::fromUtf8(caption), largeur);
        lecture(c);
        c->SetFixed(true);
    }
    // Taken from the count, here 3 after the id, number and name columns. JourDeColonne uses the
    // model's own ColJour1, which must agree: a column added before the days has to be reflected
    // there too.
    FColJour1 = dc->ColumnCount();
    for (int jour = 1; jour <= FModele.NbJours(); ++jour) {
        // Qt numbers the days from Monday = 1 to Sunday = 7, hence the -1 below. If the 1st is a
        // Monday, its header reads "01 lu".
        const int dow = DateTime::ToQDate(FModele.DateDuJour(jour)).dayOfWeek();
        TGridColumn *c = colonne(QStringLiteral("Jour%1").arg(jour),
                                 QString::asprintf("%.2d %s", jour, PointageNomsJours[dow - 1]), 44);
        c->SetHeaderAlignment(TGridAlign::Center);
        c->SetAlignment(TGridAlign::Center);
        // Day cells hold texts such as "8+2" or a reason's code, so they are declared as strings
        // and offer no sorting or filtering.
        c->SetSorting(false);
        c->SetFiltering(false);
        c->SetGrouping(false);
        c->SetValueType(TGridValueType::String);
        c->SetEditorKind(TGridEditorKind::Custom);
        TGridEditProperties &pr = c->Properties();
        pr.CreateEditor = [](TGridColumn *, QWidget *AParent) -> QWidget * {
            auto *e = new QLineEdit(AParent);
            // Ten characters are enough for an entry such as 12.25+3.75.
            e->setMaxLength(10);
            e->setAlignment(Qt::AlignCenter);
            e->setFrame(false);
            return e;
        };
        pr.SetEditorValue = [](QWidget *AEditor, const QVariant &AValue) {
            auto *e = static_cast<QLineEdit *>(AEditor);
            e->setText(AValue.toString());
            // With everything selected, typing replaces the old entry instead of being added to
            // it.
            e->selectAll();
        };
        // Returns the text just as typed; CelluleSaisie has it analysed and puts back the
        // normalised form.
        pr.EditorValue = [](QWidget *AEditor) { return QVariant(static_cast<QLineEdit *>(AEditor)->text()); };
    }
    // Moves with the length of the month: 3 + 28 = 31 for 28 days, 3 + 31 = 34 for 31.
    FColTotaux = dc->ColumnCount();
    for (const char *t : PointageTotaux) {
        TGridColumn *c = colonne(QString::fromUtf8(t), QString::fromUtf8(t), 64);
        lecture(c);
        c->SetHeaderAlignment(TGridAlign::Center);
        c->SetAlignment(TGridAlign::Right);
        c->SetValueType(TGridValueType::Float);
        c->SetEditorKind(TGridEditorKind::Calc);
        c->SetDisplayFormat(QStringLiteral("#,0.##"));
    }
    FViewPointage->EndUpdate();
}

void TFrKvPointage::ChargerLeMois() {
    // Covers the whole load, so that values written in the grid are not taken for input by
    // CelluleSaisie.
    const TPointageMajGarde maj(FMaj);
    const TPointageInfoParams *p = GetInfoParams();
    // Sets the month with no employees, because the columns need its length and dates before
    // ChargerMois reads the rows.
    FModele.DefinirMois(p->Mois, {});
    ConstruireColonnes();
    FModele.ChargerMois(p->Mois, p->Employeur, p->Categorie);
    TGridDataController *dc = FViewPointage->DataController();
    dc->BeginUpdate();
    // Grid row r is employee r of this vector; the input methods pass the same number back to the
    // model.
    const auto &salaries = FModele.Salaries();
    FSource->SetRecordCount(int(salaries.size()));
    for (int r = 0; r < int(salaries.size()); ++r) {
        const TSalariePointage &s = salaries[size_t(r)];
        FSource->SetValue(r, 0, GuidToText(s.Id));
        FSource->SetValue(r, 1, s.Matricule);
        FSource->SetValue(r, 2, s.Nom);
        for (int jour = 1; jour <= FModele.NbJours(); ++jour)
            if (const QString t = FModele.Texte(r, jour); !t.isEmpty())
                FSource->SetValue(r, FColJour1 + jour - 1, t);
        AfficherTotaux(r);
    }
    dc->EndUpdate();
    dc->DataChanged();
    // What is shown now equals what was read, so nothing is left for the user to save.
    SetModifiedByUser(false);
    MajEtat();
}

// Recalculates the whole row from its day texts rather than adjusting the former totals, so it can
// be called after any change.
void TFrKvPointage::AfficherTotaux(int ARow) {
    const TTotauxPointage t = FModele.Totaux(ARow);
    const double valeurs[5] = {t.Jours, t.Heures, t.Sup, t.Absences, t.Conges};
    for (int i = 0; i < 5; ++i)
        FSource->SetValue(ARow, FColTotaux + i, valeurs[i]);
}

// Gives for example "mars 2025 : 12 salarié(s) sous contrat (2 verrouillé(s) par la paie), 3
// journée(s) à enregistrer." Each of the last two parts disappears when its count is 0.
void TFrKvPointage::MajEtat() {
    const QDate d = DateTime::ToQDate(FModele.Debut());
    const int verrouilles = FModele.NbVerrouilles();
    const int modifs = FModele.NbModifs();
    const QString verrou =
        verrouilles > 0 ? QString::fromUtf8(" (%1 verrouillé(s) par la paie)").arg(verrouilles) : QString();
    const QString attente =
        modifs > 0 ? QString::fromUtf8(", %1 journée(s) à enregistrer").arg(modifs) : QString();
    FlbEtat->setText(QString::fromUtf8("%1 %2 : %3 salarié(s) sous contrat%4%5.")
                         .arg(QLocale(QLocale::French, QLocale::France).monthName(d.month()))
                         .arg(d.year())
                         .arg(FModele.Salaries().size())
                         .arg(verrou, attente));
}

// ---------------------------------------------------------------------------------------------
// Input

void TFrKvPointage::PoserCellule(int ARow, int AJour, const QString &ATexte) {
    // The model decides: a day out of contract or locked is refused here, so callers can pass
    // whole selections without testing each cell.
    const TChangementPointage ch = FModele.SetCellule(ARow, AJour, ATexte);
    if (ch == TChangementPointage::NonEditable)
        return;
    {
        const TPointageMajGarde maj(FMaj);
        // Written even when the model reports no change. If the day holds "8" and the user types
        // "8,0", the text is the same once normalised, but the cell must go back to "8".
        FSource->SetValue(ARow, FColJour1 + AJour - 1, ATexte);
    }
    if (ch == TChangementPointage::Modifie)
        SetModifiedByUser(true);
}

// Takes a text just typed in a cell. A valid entry is stored in its normalised form; an invalid
// one is replaced by the text the model still holds, so grid and model agree again.
void TFrKvPointage::CelluleSaisie(TGridColumn *AColumn, int ARecord, const QVariant &AValue) {
    if (FMaj || !AColumn)
        return;
    const int jour = FModele.JourDeColonne(AColumn->Index());
    if (jour == 0)
        return;
    const QString tape = AValue.toString();
    const TCellulePointage c = FModele.Analyser(tape);
    if (c.Valide) {
        PoserCellule(ARecord, jour, c.Texte);
    } else {
        {
            const TPointageMajGarde maj(FMaj);
            FSource->SetValue(ARecord, AColumn->Index(), FModele.Texte(ARecord, jour));
        }
        // The restored text is announced before the warning opens, so the grid no longer shows the
        // refused entry behind it.
        FSource->ValuesChanged();
        Prompts::ShowWarning(
            QString::fromUtf8("« %1 » n'est pas une saisie de pointage : indiquez des heures (8), "
                              "des heures et des heures supplémentaires (8+2) ou le code d'un "
                              "motif d'absence.")
                .arg(tape));
    }
    AfficherTotaux(ARecord);
    FSource->ValuesChanged();
    MajEtat();
}

// Applies one command to the selected cells. The three differ only in the text stored: the
// contract hours of each employee, the code of the chosen reason, or an empty text, which
// Enregistrer turns into a deletion.
void TFrKvPointage::AppliquerSelection(TCommande ACommande) {
    QString texte;
    if (ACommande == TCommande::Motif) {
        const int i = FcbMotif->ItemIndex();
        // The index is -1 when no reason exists, and the command stops before touching the grid.
        if (i < 0 || i >= int(FModele.Motifs().size())) {
            Prompts::ShowInformation(QString::fromUtf8(
                "Aucun motif d'absence : créez-les dans Paramètres > Ressources humaines."));
            return;
        }
        texte = FModele.Motifs()[size_t(i)].Code;
    }
    const std::vector<int> records = FViewPointage->SelectedCellRecords();
    const std::vector<TGridColumn *> colonnes = FViewPointage->SelectedCellColumns();
    if (records.empty() || colonnes.empty()) {
        Prompts::ShowInformation(QString::fromUtf8(
            "Sélectionnez des cellules de jours dans la grille (cliquer-glisser ou Maj+clic)."));
        return;
    }
    // Text still in an open editor is committed before the loop, so that it does not come after
    // the command and replace its result.
    FViewPointage->CommitEdit();
    const bool ignorerRepos = FchkIgnorerRepos->isChecked();
    // Each selected row is crossed with each selected column: 3 rows and 5 day columns give up to
    // 15 cells. Identity and total columns in the selection are skipped.
    for (const int r : records) {
        if (r < 0 || r >= int(FModele.Salaries().size()))
            continue;
        for (TGridColumn *c : colonnes) {
            const int jour = FModele.JourDeColonne(c->Index());
            if (jour == 0)
                continue;
            if (ACommande == TCommande::Remplir) {
                if (ignorerRepos && FModele.JourDeRepos(jour))
                    continue;
                // The hours differ from one employee to the next, so the text is built per row.
                // Whatever the cell held, a reason included, is replaced.
                PoserCellule(r, jour, TPointageModele::FormaterHeures(FModele.Salaries()[size_t(r)].Heures));
            } else {
                PoserCellule(r, jour, texte);
            }
        }
        // Once per row, after its last day, since the totals are recalculated in full.
        AfficherTotaux(r);
    }
    FSource->ValuesChanged();
    MajEtat();
}

void TFrKvPointage::RemplirClick() {
    AppliquerSelection(TCommande::Remplir);
}

void TFrKvPointage::MotifClick() {
    AppliquerSelection(TCommande::Motif);
}

void TFrKvPointage::EffacerClick() {
    AppliquerSelection(TCommande::Effacer);
}

// ---------------------------------------------------------------------------------------------
// Saving and closing

bool TFrKvPointage::SauverFiche() {
    // Comes before the count of changes, so that a cell still being edited is counted and saved
    // too.
    FViewPointage->CommitEdit();
    // Cleared on each attempt, so that an earlier failure does not mark a save that succeeds.
    GetInfoParams()->flgError = false;
    if (FModele.NbModifs() == 0) {
        SetModifiedByUser(false);
        return true;
    }
    try {
        FModele.Enregistrer();
    } catch (const std::exception &e) {
        // Every typed day stays in the grid and in the model, to be saved again.
        GetInfoParams()->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvPointage.SauverFiche"));
        Prompts::ShowError(QString::fromUtf8("Le pointage n'a pas été enregistré : ") +
                           MessageUtilisateur(e));
        return false;
    }
    SetModifiedByUser(false);
    MajEtat();
    return true;
}

// SauverFiche returns before updating the status when there is nothing to save; this call covers
// that case.
void TFrKvPointage::EnregistrerClick() {
    if (SauverFiche())
        MajEtat();
}

// Closing saves instead of asking. If the save fails the window stays open with its days;
// otherwise a modal window is hidden and any other is freed.
void TFrKvPointage::BoutonCancel(TCloseAction &Action) {
    if (!SauverFiche()) {
        Action = caNone;
        return;
    }
    Action = FlgModale ? caHide : caFree;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvPointage::TFoKvPointage(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Pointage du personnel"));
    resize(1200, 700);
    SetFormStyle(fsMDIChild);
    // The base window's own item is hidden because the frame has its save button, and saves on
    // closing as well.
    ItmValider()->SetVisible(false);
}

TFrBaseFicheClass TFoKvPointage::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvPointage>();
}

namespace {
// Nothing refers to this constant by name: its initialisation is what ties the window class to its
// parameter class under the identifier below.
const TInscription gInscriptionPointage([] {
    InscrireFenetre("{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F06}", FormeClasseOf<TFoKvPointage>(),
                    InfoParamsClassOf<TPointageInfoParams>(), true);
});
} // namespace
