/*
 * Displays a dashboard: a filter bar, rows of elements drawn and calculated by the renderer
 * FRendu, menus, printing and export. CreateFrame fixes the order: renderer, menus and timers
 * first, then the definition is read, and from it come the filters, the rows, the buttons, the
 * first calculation and the refresh timer. Filter changes, the refresh button, the periodic timer
 * and data notifications all lead to Recalculer, which reads the filter controls afresh. Three
 * flags steer this: FIllisible blocks calculation when the definition could not be read, FEdition
 * switches the menus and holds back automatic refreshes, and FChargement silences the filter
 * handler while the controls are being filled.
 */
#include "dashboards/windows/FrTableauBord.h"

#include "dashboards/export/TdbExport.h"
#include "dashboards/render/TdbIndicateur.h"
#include "dashboards/render/TdbRendu.h"
#include "dashboards/windows/TdbDisposition.h"
#include "dashboards/windows/TdbHorloge.h"
#include "dashboards/windows/TdbListeCochee.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "platform/ErrorSink.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Added to an exploration's index to form its menu tag, and subtracted again in ExplorationClick:
// the third exploration, index 2, carries tag 2002.
constexpr int TagExplorationTdb = 2000;
const QString CrLfTdb = QStringLiteral("\r\n");

// The index of the custom period among the named periods.
constexpr int IndexPersonnaliseeTdb = tpPersonnalisee;

QPushButton *BoutonTdb(const QString &ANom, const QString &ACaption, const QString &AHint) {
    auto *b = new QPushButton(ACaption);
    b->setObjectName(ANom);
    b->setToolTip(AHint);
    return b;
}

} // namespace

// ---- construction

TFrKvTableauBord::TFrKvTableauBord(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TTdbInfoParams>()) {
    setObjectName(QStringLiteral("FrKvTableauBord"));
    ConstruireFormulaire();
}

// Builds and connects the controls without reading any data. The renderer does not exist yet at
// this point, so a handler that fires early ends in Recalculer, which returns while FRendu is
// null.
void TFrKvTableauBord::ConstruireFormulaire() {
    // The rows of a dashboard may be longer than the window: the layout scrolls.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        // The layout widget leaves the box before the scroll area takes it over, and the area then
        // fills the place it had.
        box->removeWidget(LayoutBase());
        auto *zone = new QScrollArea(this);
        zone->setObjectName(QStringLiteral("ZoneTableau"));
        zone->setWidgetResizable(true);
        zone->setFrameShape(QFrame::NoFrame);
        zone->setWidget(LayoutBase());
        box->addWidget(zone);
    }
    TLayoutGroup *root = GrpRoot();
    FGrpEntete = root->AddLigne(QStringLiteral("GrpEntete"));
    FLblTitre = FGrpEntete->AddItem(QStringLiteral("LblTitre"), nullptr, QStringLiteral("Tableau de bord"));
    FLblTitre->SetWordWrap(true);
    // the title takes the line, its text at the left
    FLblTitre->SetAlignHorz(ahClient);
    FLblCalcul = FGrpEntete->AddItem(QStringLiteral("LblCalcul"), nullptr, QStringLiteral("Calcul"));
    FLblCalcul->SetAlignHorz(ahRight);

    FGrpFiltres = root->AddLigne(QStringLiteral("GrpFiltres"));
    FGrpFiltres->SetWrap(true);
    FCbPeriode = new QComboBox;
    FCbPeriode->setObjectName(QStringLiteral("CbPeriode"));
    FCbPeriode->setMaxVisibleItems(12);
    FCbPeriode->setFixedWidth(170);
    FCbPeriode->setToolTip(
        QStringLiteral("Période des chiffres ; une période en cours s'arrête à aujourd'hui"));
    FGrpFiltres->AddItem(QStringLiteral("ItmPeriode"), FCbPeriode, QStringLiteral("Période"));
    FEdDebut = new TKvDateEdit;
    FEdDebut->setObjectName(QStringLiteral("EdDebut"));
    FEdDebut->setFixedWidth(110);
    FEdDebut->setToolTip(QStringLiteral("Premier jour de la période personnalisée"));
    FItmDebut = FGrpFiltres->AddItem(QStringLiteral("ItmDebut"), FEdDebut, QStringLiteral("Du"));
    FEdFin = new TKvDateEdit;
    FEdFin->setObjectName(QStringLiteral("EdFin"));
    FEdFin->setFixedWidth(110);
    FEdFin->setToolTip(QStringLiteral("Dernier jour de la période personnalisée"));
    FItmFin = FGrpFiltres->AddItem(QStringLiteral("ItmFin"), FEdFin, QStringLiteral("Au"));
    FCbComparaison = new QComboBox;
    FCbComparaison->setObjectName(QStringLiteral("CbComparaison"));
    FCbComparaison->setFixedWidth(160);
    FCbComparaison->setToolTip(QStringLiteral("Période de comparaison : mêmes jours de l'année précédente ou "
                                              "période précédente de même durée"));
    FGrpFiltres->AddItem(QStringLiteral("ItmComparaison"), FCbComparaison, QStringLiteral("Comparer à"));
    FCbMagasins = new TTdbListeCochee;
    FCbMagasins->setObjectName(QStringLiteral("CbMagasins"));
    FCbMagasins->setFixedWidth(220);
    FCbMagasins->SetTexteVide(QStringLiteral("Tous mes magasins"));
    FCbMagasins->setToolTip(
        QStringLiteral("Magasins pris en compte ; aucun coché : tous les magasins que vous "
                       "êtes autorisé à consulter"));
    FItmMagasins =
        FGrpFiltres->AddItem(QStringLiteral("ItmMagasins"), FCbMagasins, QStringLiteral("Magasins"));
    FBtActualiser = BoutonTdb(QStringLiteral("BtActualiser"), QStringLiteral("Actualiser"),
                              QStringLiteral("Recalcule tous les éléments avec les données actuelles"));
    FGrpFiltres->AddItem(QStringLiteral("ItmActualiser"), FBtActualiser)->SetShowCaption(false);
    FBtImprimer = BoutonTdb(QStringLiteral("BtImprimer"), QStringLiteral("Imprimer..."),
                            QStringLiteral("Aperçu avant impression du tableau tel qu'il est affiché"));
    FItmImprimer = FGrpFiltres->AddItem(QStringLiteral("ItmImprimer"), FBtImprimer);
    FItmImprimer->SetShowCaption(false);
    FBtExporter = new QToolButton;
    FBtExporter->setObjectName(QStringLiteral("BtExporter"));
    FBtExporter->setText(QStringLiteral("Exporter"));
    FBtExporter->setToolTip(QStringLiteral("Données des éléments vers Excel, tableau en PDF ou en image"));
    // A click opens the menu at once; the menu itself is attached in CreateFrame.
    FBtExporter->setPopupMode(QToolButton::InstantPopup);
    FItmExporter = FGrpFiltres->AddItem(QStringLiteral("ItmExporter"), FBtExporter);
    FItmExporter->SetShowCaption(false);
    FBtConfigurer =
        BoutonTdb(QStringLiteral("BtConfigurer"), QStringLiteral("Configurer"),
                  QStringLiteral("Modifie le tableau : éléments, disposition, propriétés et groupes "
                                 "autorisés"));
    FItmConfigurer = FGrpFiltres->AddItem(QStringLiteral("ItmConfigurer"), FBtConfigurer);
    FItmConfigurer->SetShowCaption(false);
    FBtDupliquer =
        BoutonTdb(QStringLiteral("BtDupliquer"), QStringLiteral("Dupliquer"),
                  QStringLiteral("Modèle livré avec VELMOR7 : crée une copie à adapter (le modèle ne se "
                                 "modifie pas)"));
    FItmDupliquer = FGrpFiltres->AddItem(QStringLiteral("ItmDupliquer"), FBtDupliquer);
    FItmDupliquer->SetShowCaption(false);

    FGrpEdition = root->AddGroup(QStringLiteral("GrpEdition"), QStringLiteral("Configuration du tableau"));
    // Hidden until AfficherBoutons shows it, which follows FEdition.
    FGrpEdition->SetVisible(false);
    ConstruireConfiguration();
    FLblPeriode = root->AddItem(QStringLiteral("LblPeriode"), nullptr, QStringLiteral("Période"));
    FLblPeriode->SetWordWrap(true);
    FLblVide = root->AddItem(
        QStringLiteral("LblVide"), nullptr,
        QStringLiteral(
            "Aucun élément à afficher : les sources de ce tableau ne sont pas disponibles dans ce dossier."));
    FLblVide->SetWordWrap(true);
    FLblVide->SetVisible(false);
    FGrpCorps = root->AddGroup(QStringLiteral("GrpCorps"));
    FGrpCorps->SetShowCaption(false);
    FGrpCorps->SetShowBorder(false);
    FGrpCorps->SetAlignVert(avTop);
    FGrpCorps->SetAlignHorz(ahClient);

    // One handler for every filter editor.
    connect(FCbPeriode, &QComboBox::currentIndexChanged, this,
            [this] { TraiterAction([this] { FiltreModifie(); }); });
    connect(FCbComparaison, &QComboBox::currentIndexChanged, this,
            [this] { TraiterAction([this] { FiltreModifie(); }); });
    connect(FEdDebut, &QDateEdit::dateChanged, this, [this] { TraiterAction([this] { FiltreModifie(); }); });
    connect(FEdFin, &QDateEdit::dateChanged, this, [this] { TraiterAction([this] { FiltreModifie(); }); });
    FCbMagasins->OnChange = [this] { TraiterAction([this] { FiltreModifie(); }); };
    connect(FBtActualiser, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BtActualiserClick(); }); });
    connect(FBtImprimer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BtImprimerClick(); }); });
}

// The order of teardown matters: timers stop first so that no tick reaches a frame being
// destroyed, then whatever depends on the renderer is released, and the renderer goes after that.
TFrKvTableauBord::~TFrKvTableauBord() {
    if (FMinuterie)
        FMinuterie->Arreter();
    if (FApaisement)
        FApaisement->Arreter();
    // These labels use look-and-feel objects obtained from FRendu, so they let go of them before
    // it is deleted. The null test covers a label that was not created.
    for (TLayoutItem *i : {FLblTitre, FLblCalcul, FLblPeriode, FLblVide, FLblAideEdition})
        if (i)
            i->SetLookAndFeel(nullptr);
    if (FRendu)
        ViderLignes();
    delete FRendu;
    FRendu = nullptr;
    // After ViderLignes the list is already empty and this does nothing; it matters only when no
    // renderer was ever created.
    qDeleteAll(FLignes);
    FLignes.clear();
}

// ---- opening

void TFrKvTableauBord::CreateFrame() {
    // The layout is rebuilt from the definition: never kept in the user's window settings.
    kvSt()->SetLayoutControl(nullptr);
    TFrBaseFiche::CreateFrame();

    // Created before the labels take their look from it and before ConstruireLignes asks it for
    // elements.
    FRendu = new TTdbRendu(this, LayoutBase(), EnvironnementTableauBord().Services);
    FRendu->SetOnContextPopup(
        [this](QWidget *c, const QPoint &p) { TraiterAction([&] { RenduContextPopup(c, p); }); });
    // This callback passes only the object clicked, so the pointer's position is read here to find
    // the row under it later.
    FRendu->SetOnDblClick([this](QObject *c) { TraiterAction([&] { ElementDblClick(c, QCursor::pos()); }); });
    FLafTitre = FRendu->CreerLaf(QColor(), -20, true);
    FLblTitre->SetLookAndFeel(FLafTitre);
    FLblCalcul->SetLookAndFeel(FRendu->LafGris());
    FLblPeriode->SetLookAndFeel(FRendu->LafGris());
    FLblAideEdition->SetLookAndFeel(FRendu->LafGris());

    // Clicks on an element's group or caption, outside its controls.
    LayoutBase()->installEventFilter(this);

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("MenuElement"));
    FMenuExport = new QMenu(this);
    FMenuExport->setObjectName(QStringLiteral("MenuExport"));
    // The tags are the cases of the switch in ExportClick; the two must change together.
    const struct {
        const char *Texte;
        int Tag;
    } exports[] = {
        {"Données vers Excel (.xlsx)...", 1}, {"Tableau en PDF...", 2}, {"Tableau en image (.png)...", 3}};
    for (const auto &e : exports) {
        QAction *a = FMenuExport->addAction(QString::fromUtf8(e.Texte));
        // Copied into the lambda by value, since the table and the loop variable are gone when the
        // entry is clicked.
        const int tag = e.Tag;
        connect(a, &QAction::triggered, this, [this, tag] { TraiterAction([&] { ExportClick(tag); }); });
    }
    FBtExporter->setMenu(FMenuExport);

    TTdbEnvironnementFenetre &env = EnvironnementTableauBord();
    FMinuterie = env.CreerMinuterie();
    FMinuterie->OnTimer = [this] { TraiterAction([this] { ActualisationAutomatique(); }); };
    FApaisement = env.CreerMinuterie();
    // A short repeating beat, not the waiting time itself: ApaisementTick compares the clock with
    // the recorded changes at each beat and decides whether to refresh.
    FApaisement->SetInterval(BattementApaisementMs);
    FApaisement->OnTimer = [this] { TraiterAction([this] { ApaisementTick(); }); };

    QString raison;
    // A missing identifier and a failed reading end in the same catch, so the window still opens
    // and can show the reason instead of the elements.
    try {
        if (InfoParams()->Id().IsEmpty())
            throw Exception(QStringLiteral("Aucun tableau de bord choisi"));
        FTableau = LireTableau(InfoParams()->Id());
        FConfig = LireConfig(FTableau.ConfigJson);
    } catch (const Exception &e) {
        QString detail;
        // The short part of the message is what the user sees; the whole message replaces it when
        // the split leaves that part empty.
        SeparerMessageErreur(MessageException(e), raison, detail);
        if (raison.isEmpty())
            raison = MessageException(e);
        // The steps below still read FConfig, so an empty JSON object gives them a configuration
        // to work from.
        FConfig = LireConfig(QStringLiteral("{}"));
        FIllisible = true;
    }
    // From here on FTableau, FConfig and FIllisible are settled, and the four calls below depend
    // on them.
    AfficherTitre();
    ChargerFiltres();
    ConstruireLignes();
    AfficherBoutons();
    if (FIllisible) {
        FGrpFiltres->SetVisible(false);
        FLblPeriode->SetVisible(false);
        // ConstruireLignes leaves this label alone when FIllisible is set, so the reason written
        // here stays.
        FLblVide->SetCaption(QStringLiteral("Ce tableau de bord ne peut pas être affiché : ") + raison);
        FLblVide->SetLookAndFeel(FRendu->LafAlerte());
        FLblVide->SetVisible(true);
    } else {
        Recalculer(true);
    }
    ConfigurerMinuterie();
}

// The identifier is ignored: the frame shows a single dashboard and recalculates its figures
// without reading its definition again.
void TFrKvTableauBord::Actualiser(const TGUID &) {
    Recalculer(true);
}

void TFrKvTableauBord::BoutonCancel(TCloseAction &Action) {
    // A changed configuration is saved on closing; the window stays open when that fails.
    if (FEdition && FModifie && !Enregistrer()) {
        Action = caNone;
        return;
    }
    // Filters are never a change of the dashboard: closing asks nothing.
    SetModifiedByUser(false);
    Action = FlgModale ? caHide : caFree;
}

void TFrKvTableauBord::EditeurModifie(QObject *Sender) {
    // The two dates are filters, not content of the dashboard, so their edits are kept from the
    // base class's handling of modified editors.
    if (Sender == FEdDebut || Sender == FEdFin)
        return;
    TFrBaseFiche::EditeurModifie(Sender);
}

QString TFrKvTableauBord::TitreImpression() const {
    return FTableau.Titre.isEmpty() ? QStringLiteral("sans titre") : FTableau.Titre;
}

void TFrKvTableauBord::AfficherTitre() {
    const QString titre = FTableau.Titre.isEmpty() ? QStringLiteral("indisponible") : FTableau.Titre;
    FLblTitre->SetCaption(QStringLiteral("Tableau de bord ") + titre +
                          (FEdition ? QStringLiteral(" (configuration)") : QString()));
    FLblTitre->SetHint(FTableau.Description);
    if (QWidget *f = FormParent())
        f->setWindowTitle(QStringLiteral("Tableau de bord — ") + titre);
}

void TFrKvTableauBord::AfficherBoutons() {
    LayoutBase()->BeginUpdate();
    // This button and the next ask for opposite values of FTableau.Modele, so at most one of them
    // shows: a model offers a copy, an ordinary dashboard its configuration, each subject to its
    // own right. Both disappear during configuration.
    FItmConfigurer->SetVisible(!FIllisible && !FEdition && !FTableau.Modele && DroitModifier());
    FItmDupliquer->SetVisible(!FIllisible && !FEdition && FTableau.Modele && DroitDupliquer());
    FGrpEdition->SetVisible(FEdition);
    // The groups depend on a registered action of their own, apart from the right tested by
    // DroitModifier.
    FItmGroupes->SetVisible(
        RegistreActions().Autorisee(QStringLiteral("gestion.tableaux-de-bord-configurer")));
    FItmImprimer->SetVisible(!FIllisible);
    FItmExporter->SetVisible(!FIllisible);
    LayoutBase()->EndUpdate();
}

// ---- filters

void TFrKvTableauBord::ChargerFiltres() {
    // Filling the lists and setting the dates triggers the same signals as the user does. While
    // this flag is true, FiltreModifie returns before calculating, so opening the window does not
    // start one calculation per control. The previous value comes back on leaving the method, an
    // exception included.
    const QScopedValueRollback<bool> chargement(FChargement, true);
    FCbPeriode->clear();
    FCbPeriode->addItems(TdbPeriodeLibelles());
    FCbPeriode->setCurrentIndex(FConfig.Periode);
    FCbComparaison->clear();
    FCbComparaison->addItems(TdbComparaisonLibelles());
    FCbComparaison->setCurrentIndex(FConfig.Comparaison);
    // The custom period is prepared from the first of the current month to today: on 17 May it
    // reads 1 May to 17 May. Today comes from the environment's clock, as the calculation time
    // does.
    const QDate aujourdhui = DateTime::ToQDate(EnvironnementTableauBord().Maintenant());
    FEdDebut->SetDate(DateTime::FromQDate(QDate(aujourdhui.year(), aujourdhui.month(), 1)));
    FEdFin->SetDate(DateTime::FromQDate(aujourdhui));
    ChargerMagasins();
    // Called explicitly because the handler that normally does it returned early during loading.
    AfficherDates();
}

void TFrKvTableauBord::ChargerMagasins() {
    // FMagasins and the checked list are emptied and filled together: position i in one is the
    // same store as position i in the other, which ParametresCourants relies on. Adding or sorting
    // in one alone would filter on the wrong stores.
    FMagasins.clear();
    FCbMagasins->Vider();
    if (!FIllisible) {
        // the stores the user's rights let him see, by name
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT m.id, m.nom\r\n"
                           "  FROM public.magazin m\r\n"
                           " WHERE (velmor_runtime.dra_attrib('dra_magazin', m.id) & 8) = 8\r\n"
                           " ORDER BY m.nom"),
            true);
        q->Execute();
        for (int i = 0; i < q->RecordCount(); ++i) {
            FMagasins.append(q->AsUuid(0, i));
            FCbMagasins->Ajouter(q->AsString(1, i));
        }
        q->Close();
    }
    // With one store or none there is nothing to choose, so the filter is hidden.
    FItmMagasins->SetVisible(FMagasins.size() > 1);
}

void TFrKvTableauBord::AfficherDates() {
    const bool personnalisee = FCbPeriode->currentIndex() == IndexPersonnaliseeTdb;
    FItmDebut->SetVisible(personnalisee);
    FItmFin->SetVisible(personnalisee);
}

// Turns the state of the controls into calculation parameters. The list positions are cast
// straight to the enumerations, so the labels must stay in the order of the enumeration values. A
// list without a selection (index -1) keeps the default value.
TTdbParametres TFrKvTableauBord::ParametresCourants() const {
    TTdbParametres p = TTdbParametres::Defaut();
    if (FCbPeriode->currentIndex() >= 0) {
        p.Periode = TTdbPeriodeNommee(FCbPeriode->currentIndex());
        if (p.Periode == tpPersonnalisee) {
            // An empty date becomes 0, the value FiltreModifie tests to recognise a missing bound.
            p.Debut = FEdDebut->IsNull() ? 0 : FEdDebut->Date();
            p.Fin = FEdFin->IsNull() ? 0 : FEdFin->Date();
        }
    }
    if (FCbComparaison->currentIndex() >= 0)
        p.Comparaison = TTdbComparaison(FCbComparaison->currentIndex());
    // The shorter of the two lengths bounds the loop, so neither list is read past its end. With
    // nothing checked the list of stores stays empty, which stands for all the stores the user may
    // see.
    const int n = std::min<int>(FMagasins.size(), FCbMagasins->Count());
    for (int i = 0; i < n; ++i)
        if (FCbMagasins->Coche(i))
            p.Magasins.append(FMagasins.at(i));
    return p;
}

void TFrKvTableauBord::FiltreModifie() {
    // choosing filters never changes the dashboard, and they are not saved
    if (!(FEdition && FModifie))
        SetModifiedByUser(false);
    // Tested after the modified mark is cleared, so that filling the controls does not leave the
    // dashboard marked as changed either.
    if (FChargement)
        return;
    AfficherDates();
    if (FCbPeriode->currentIndex() == IndexPersonnaliseeTdb) {
        const TDateTime debut = FEdDebut->IsNull() ? 0 : FEdDebut->Date();
        const TDateTime fin = FEdFin->IsNull() ? 0 : FEdFin->Date();
        // Equal dates are accepted and give a period of one day: 10 March to 10 March passes, 10
        // March to 9 March does not. On refusal the message replaces the period text and the
        // elements keep their previous figures.
        if (!(debut > 0) || !(fin > 0) || fin < debut) {
            FLblPeriode->SetCaption(
                QStringLiteral("Choisissez une date de début et une date de fin postérieure."));
            return;
        }
    }
    Recalculer(true);
}

void TFrKvTableauBord::BtActualiserClick() {
    Recalculer(true);
}

// ---- recalculation

void TFrKvTableauBord::Recalculer(bool AViderCache) {
    // Covers signals that arrive before CreateFrame has made the renderer, and a dashboard whose
    // definition could not be read.
    if (!FRendu || FIllisible)
        return;
    // Emptying the cache is what makes the figures fresh. Without it the calculation time and any
    // pending refresh are left as they are, since the results may come from the cache.
    if (AViderCache)
        FRendu->ViderCache();
    // Read once, so that the period text and the elements work from the same filters even if a
    // control changes meanwhile.
    const TTdbParametres P = ParametresCourants();
    try {
        const TTdbBornes B = CalculerPeriode(P);
        QString texte = QStringLiteral("Du ") + PgText::DateToStr(B.Debut) + QStringLiteral(" au ") +
                        PgText::DateToStr(B.Fin);
        // A comparison start of 0 means there is no comparison period, and the text then goes
        // straight on to the stores.
        if (B.DebutComparaison > 0)
            texte += QStringLiteral(", comparé au ") + PgText::DateToStr(B.DebutComparaison) +
                     QStringLiteral(" – ") + PgText::DateToStr(B.FinComparaison) + QStringLiteral(" (") +
                     TdbComparaisonLibelles().value(P.Comparaison).toLower() + QStringLiteral(")");
        if (P.Magasins.isEmpty())
            texte += QStringLiteral(" ; tous vos magasins autorisés");
        else
            texte += QStringLiteral(" ; %1 magasin(s) choisi(s)").arg(P.Magasins.size());
        FLblPeriode->SetCaption(texte + QLatin1Char('.'));
    } catch (const Exception &e) {
        // the elements are still asked for and show their own errors
        QString court, detail;
        SeparerMessageErreur(MessageException(e), court, detail);
        FLblPeriode->SetCaption(QStringLiteral("Période non résolue : ") + court);
    }
    if (AViderCache) {
        FLblCalcul->SetCaption(QStringLiteral("Calculé le ") +
                               PgText::FormatDateTimePattern(QStringLiteral("dd/mm/yyyy 'à' hh:nn"),
                                                             EnvironnementTableauBord().Maintenant()));
        // A refresh put off during configuration is satisfied by this one and need not run again.
        FEnAttente = false;
        if (FApaisement)
            FApaisement->Arreter(); // a pending debounce is satisfied by this recalculation
    }
    FRendu->CalculerTout(P);
}

// ---- rows

void TFrKvTableauBord::ViderLignes() {
    // FCible points to an element held by the renderer, so it is cleared before Vider destroys the
    // elements.
    FCible = nullptr;
    if (FRendu)
        FRendu->Vider();
    // The row groups go after the elements placed inside them.
    qDeleteAll(FLignes);
    FLignes.clear();
}

void TFrKvTableauBord::ConstruireLignes() {
    // The whole rebuild happens between BeginUpdate and EndUpdate, so the layout is not rearranged
    // for each group and element added.
    LayoutBase()->BeginUpdate();
    ViderLignes();
    // Each configured row gets a group, even if it ends up empty, so that an index in FLignes is
    // also an index in FConfig.Lignes.
    for (int i = 0; i < FConfig.Lignes.size(); ++i) {
        TLayoutGroup *g = FGrpCorps->AddGroup(QStringLiteral("GrpLigne%1").arg(i));
        g->SetShowCaption(false);
        g->SetShowBorder(false);
        g->SetDirection(ldHorizontal);
        g->SetAlignHorz(ahClient);
        g->SetAlignVert(avTop);
        g->SetWrap(true);
        FLignes.append(g);
        int crees = 0;
        const QList<TTdbElement> &elements = FConfig.Lignes.at(i).Elements;
        for (int j = 0; j < elements.size(); ++j)
            if (TTdbElementAffiche *e = FRendu->CreerElement(g, elements.at(j), FConfig.Comparaison)) {
                // Ligne and Rang are positions in the configuration, not among the elements
                // displayed. If the second of three elements cannot be created, the other two keep
                // ranks 0 and 2 and still lead back to their own definitions.
                e->Ligne = i;
                e->Rang = j;
                if (FEdition && e->Groupe)
                    e->Groupe->SetHint(QStringLiteral("Clic droit : modifier, déplacer, largeur, hauteur, "
                                                      "dupliquer, supprimer ; double-clic : modifier."));
                ++crees;
            }
        // A row in which nothing could be created is hidden instead of removed, which keeps the
        // row indexes aligned.
        g->SetVisible(crees > 0);
    }
    if (!FIllisible) {
        FLblVide->SetLookAndFeel(nullptr);
        if (FEdition)
            FLblVide->SetCaption(
                QStringLiteral("Aucun élément : utilisez « Ajouter un élément » pour composer le tableau."));
        else if (!FConfig.Lignes.isEmpty())
            FLblVide->SetCaption(QStringLiteral("Aucun élément à afficher : les sources de ce tableau ne "
                                                "sont pas disponibles dans ce dossier."));
        else
            FLblVide->SetCaption(QStringLiteral("Ce tableau de bord ne contient encore aucun élément."));
        // The caption chosen above separates three cases (configuration, elements that could not
        // be created, a dashboard without rows), but the label appears only when the renderer
        // holds no element.
        FLblVide->SetVisible(FRendu->Elements().empty());
    }
    LayoutBase()->EndUpdate();
}

// ---- automatic refresh

void TFrKvTableauBord::ConfigurerMinuterie() {
    if (!FMinuterie || !FApaisement || FIllisible)
        return;
    // Stopped before anything else, so that a new interval starts afresh and a value of 0 minutes
    // leaves the timer off.
    FMinuterie->Arreter();
    if (FConfig.Minutes > 0) {
        // Minutes to milliseconds: 5 minutes give 300000.
        FMinuterie->SetInterval(FConfig.Minutes * 60000);
        FMinuterie->Demarrer();
    }
    // Data changes no longer matter, so a refresh that was waiting for things to settle is
    // dropped.
    if (!FConfig.SurModification)
        FApaisement->Arreter();
    // Without an event window there is nothing to update here yet, and the subscription is left
    // alone.
    if (FEventWindowHandle)
        InscrireNotifications();
    // Builds the hint from the two settings: 10 minutes with refresh on changes gives "Actualisé
    // automatiquement toutes les 10 minute(s) et après une modification des données."
    QString s;
    if (FConfig.Minutes > 0)
        s = QStringLiteral("Actualisé automatiquement toutes les %1 minute(s)").arg(FConfig.Minutes);
    if (FConfig.SurModification)
        s += (s.isEmpty() ? QStringLiteral("Actualisé") : QStringLiteral(" et")) +
             QStringLiteral(" après une modification des données");
    FLblCalcul->SetHint(s.isEmpty() ? QStringLiteral("Actualisation par le bouton Actualiser")
                                    : s + QLatin1Char('.'));
}

void TFrKvTableauBord::InscrireNotifications() {
    // Also reached after the option was switched off, when an earlier subscription has to be
    // withdrawn.
    if (!FConfig.SurModification || FIllisible) {
        RetirerInscriptions();
        return;
    }
    // Any batch counts as a change of the data: documents, stock, accounts and treasury.
    SubscribeEvents(FEventWindowHandle ? FEventWindowHandle.data() : static_cast<QObject *>(this),
                    THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0, TGUID::Empty(),
                    {6, 9, 10, 11, 12});
}

// Receives the data notifications. Nothing is recalculated here: the time is noted and the
// settling timer started, so a burst of changes leads to one refresh instead of one per change.
void TFrKvTableauBord::ActualiseGrille(THandleCodeEvent &) {
    if (!FConfig.SurModification || FIllisible || !FApaisement)
        return;
    const uint64_t maintenant = EnvironnementTableauBord().Ticks();
    // Moves with each notification, whereas FPremiereModif is set only when the timer was idle.
    // Changes at ticks 1000, 1400 and 1800 leave 1000 as the first and 1800 as the last.
    FDerniereModif = maintenant;
    if (!FApaisement->Active()) {
        FPremiereModif = maintenant;
        FApaisement->Demarrer();
    }
}

void TFrKvTableauBord::ApaisementTick() {
    const uint64_t maintenant = EnvironnementTableauBord().Ticks();
    // Two ways out: enough silence since the last change, or the longest wait reached since the
    // first. Without the second, a steady stream of changes would put the refresh off for as long
    // as it lasts.
    if (maintenant - FDerniereModif >= SilenceApaisementMs ||
        maintenant - FPremiereModif >= AttenteMaxApaisementMs) {
        // Recalculer stops this timer too, but ActualisationAutomatique may return without
        // reaching it. Stopping here lets the next change open a new burst with its own first
        // tick.
        FApaisement->Arreter();
        ActualisationAutomatique();
    }
}

bool TFrKvTableauBord::FenetreReduite() const {
    QWidget *f = const_cast<TFrKvTableauBord *>(this)->FormParent();
    if (!f)
        return false;
    // Checks the window itself and the top-level window that contains it, since minimising the
    // main window hides the dashboard as well.
    if (f->isMinimized() || f->window()->isMinimized())
        return true;
    // Inside an MDI area the window sits in a QMdiSubWindow, which has a minimised state of its
    // own.
    auto *sous = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    return sous && sous->isMinimized();
}

void TFrKvTableauBord::ActualisationAutomatique() {
    if (FIllisible)
        return;
    // Tested before the minimised state, so a refresh arriving during configuration is remembered
    // even if the window is reduced. Rebuilding figures now would disturb the layout being edited.
    if (FEdition) {
        FEnAttente = true; // run when the configuration ends
        return;
    }
    // The periodic timer keeps running and will try again at its next tick. A refresh caused by a
    // data change is lost, because the settling timer has already stopped.
    if (FenetreReduite())
        return; // skipped, not deferred
    Recalculer(true);
}

// ---- element menus

bool TFrKvTableauBord::eventFilter(QObject *AObjet, QEvent *AEvenement) {
    // Only events sent to the layout itself are handled; true consumes the event, and the rest
    // goes on to the base class.
    if (AObjet == LayoutBase()) {
        if (AEvenement->type() == QEvent::ContextMenu) {
            // The point (-1, -1) marks the keyboard: LayoutContextPopup refuses a negative x and
            // the event continues on its way.
            auto *e = static_cast<QContextMenuEvent *>(AEvenement);
            // the menu key leaves the layout to its own menu
            const QPoint p = e->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : e->pos();
            // Remains false when no element lies under the pointer, and the event then goes on to
            // the base class.
            bool traite = false;
            TraiterAction([&] { traite = LayoutContextPopup(p); });
            if (traite)
                return true;
        } else if (AEvenement->type() == QEvent::MouseButtonDblClick) {
            auto *e = static_cast<QMouseEvent *>(AEvenement);
            const QPoint ecran = e->globalPosition().toPoint();
            TraiterAction([&] { ElementDblClick(LayoutBase(), ecran); });
            // Consumed even when the double-click hit no element.
            return true;
        }
    }
    return TFrBaseFiche::eventFilter(AObjet, AEvenement);
}

// Handles a right-click on a control inside an element. Exploration also receives the data row
// under the pointer, which a click on the layout cannot supply; a control belonging to no element
// opens no menu.
void TFrKvTableauBord::RenduContextPopup(QWidget *AControle, const QPoint &APointEcran) {
    TTdbElementAffiche *E = FRendu ? FRendu->ElementDe(AControle) : nullptr;
    if (!E)
        return;
    if (FEdition)
        MenuConfiguration(E);
    else
        MenuExploration(E, FRendu->LigneAuPoint(E, AControle, APointEcran));
}

// Answers whether a menu was opened, so that the event filter knows whether to consume the event.
// The row passed on is -1, as the click fell outside the element's controls.
bool TFrKvTableauBord::LayoutContextPopup(const QPoint &APosition) {
    if (APosition.x() < 0 || !FRendu)
        return false;
    TTdbElementAffiche *E = FRendu->ElementAuPoint(APosition);
    if (!E)
        return false;
    if (FEdition)
        MenuConfiguration(E);
    else
        MenuExploration(E, -1);
    return true;
}

void TFrKvTableauBord::MenuExploration(TTdbElementAffiche *E, int ALigne) {
    // The element, the row and the list of explorations are kept in members because the menu is
    // not modal: the choice arrives later, in ExplorationClick, with only a tag.
    FCible = E;
    FLigneCible = ALigne;
    FExplorations = ListeExplorations(E, ALigne);
    FMenu->clear();
    QAction *titre =
        FMenu->addAction(QStringLiteral("Élément « ") + TitreElement(E->Config) + QStringLiteral(" »"));
    titre->setEnabled(false);
    // With this setting no entry is marked as the default, yet the explorations stay available in
    // the menu; otherwise the first one is marked.
    const bool sansDefaut = E->Config.Explorer.compare(QLatin1String("aucune"), Qt::CaseInsensitive) == 0;
    for (int i = 0; i < FExplorations.size(); ++i) {
        QAction *a = FMenu->addAction(FExplorations.at(i).Texte);
        const int tag = TagExplorationTdb + i;
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { TraiterAction([&] { ExplorationClick(tag); }); });
        if (i == 0 && !sansDefaut)
            FMenu->setDefaultAction(a);
    }
    if (FExplorations.isEmpty())
        FMenu->addAction(QStringLiteral("Aucune exploration pour cet élément"))->setEnabled(false);
    // Returns at once, without waiting for a choice, so a refresh or rebuild can happen while the
    // menu is open.
    FMenu->popup(QCursor::pos());
}

void TFrKvTableauBord::ExplorationClick(int ATag) {
    // the dashboard may have been rebuilt since the menu opened
    if (!FRendu || !FCible)
        return;
    bool existe = false;
    // Compares addresses without reading through FCible, which may no longer point to a live
    // element; only a match among the current elements allows it to be used.
    for (const auto &e : FRendu->Elements())
        existe = existe || e.get() == FCible;
    // Tag 2001 gives index 1. The bounds are checked against the current list before it is read.
    const int index = ATag - TagExplorationTdb;
    if (!existe || index < 0 || index >= FExplorations.size())
        return;
    LancerExploration(FCible, FLigneCible, FExplorations.at(index).Cible);
}

void TFrKvTableauBord::ElementDblClick(QObject *ASender, const QPoint &APointEcran) {
    if (!FRendu)
        return;
    TTdbElementAffiche *E = FRendu->ElementDe(ASender);
    // A double-click on the layout itself comes from a group or caption, so the element is then
    // looked up by position, converted from screen to layout coordinates.
    if (!E && ASender == LayoutBase())
        E = FRendu->ElementAuPoint(LayoutBase()->mapFromGlobal(APointEcran));
    if (!E)
        return;
    if (FEdition) {
        // Set first, because the call below passes a command tag and not the element it applies
        // to.
        FCible = E;
        ConfigurationClick(tccModifier * 100);
        return;
    }
    // The cast gives null when the sender is not a widget, and the row is then sought with the
    // element and the point alone.
    const int ligne = FRendu->LigneAuPoint(E, qobject_cast<QWidget *>(ASender), APointEcran);
    const QString cible = ExplorationParDefaut(E, ligne);
    // An empty target means the element has no default exploration, and the double-click does
    // nothing.
    if (!cible.isEmpty())
        LancerExploration(E, ligne, cible);
}

// ---- printing and export

QWidget *TFrKvTableauBord::CorpsImpression() const {
    // The elements alone: the report's title already holds the title and the period, and the
    // filters and buttons of the window have no place on paper.
    return FGrpCorps && FGrpCorps->Widget() ? FGrpCorps->Widget() : LayoutBase();
}

void TFrKvTableauBord::BtImprimerClick() {
    try {
        // The last argument separates the two uses of this routine: true here for the preview,
        // false for the PDF in ExportClick.
        ImprimerTableau(CorpsImpression(), TitreImpression(), FLblPeriode->Caption(), true);
    } catch (const Exception &e) {
        // The error is logged and shown, and goes no further: a failed print leaves the dashboard
        // open as it was.
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvTableauBord.BtImprimerClick"));
        Prompts::ShowWarning(QStringLiteral("L'impression n'a pas abouti :") + CrLfTdb + MessageException(e));
    }
}

void TFrKvTableauBord::ExportClick(int ATag) {
    // the menu closes and the window repaints before the capture
    QCoreApplication::processEvents();
    try {
        switch (ATag) {
        case 1:
            // Takes the renderer instead of a widget, since the workbook holds the elements' data
            // and not their picture.
            ExporterClasseur(*FRendu, TitreImpression(), FLblPeriode->Caption(), FLblCalcul->Caption());
            break;
        case 2:
            ImprimerTableau(CorpsImpression(), TitreImpression(), FLblPeriode->Caption(), false);
            break;
        case 3:
            // The image is taken from the whole layout, title and filter bar included, whereas the
            // PDF receives the body chosen by CorpsImpression.
            ExporterImage(LayoutBase(), TitreImpression());
            break;
        default:
            break;
        }
    } catch (const Exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvTableauBord.ExportClick"));
        Prompts::ShowWarning(QStringLiteral("L'export n'a pas abouti :") + CrLfTdb + MessageException(e));
    }
}
