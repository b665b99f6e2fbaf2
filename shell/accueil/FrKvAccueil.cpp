/*
 * Builds the home page and runs it in two modes: the user's own page, or the model of a user group
 * for the editor. The constructor lays out the controls of both modes once; CreateFrame picks the
 * mode from the id in the parameters and loads FConfig, then Construire redraws header, tiles,
 * widgets and commands. A search does not touch FConfig: it fills FResultats, which takes the
 * place of the sections in the same tile area. Tiles know their action through a tag that indexes
 * FTuiles, so the control and that list must be emptied and filled together. Errors raised by user
 * commands end in ErrorSink rather than in Qt's event loop.
 */
#include "shell/accueil/FrKvAccueil.h"

#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "kit/ActionIcons.h"
#include "platform/ErrorSink.h"
#include "platform/layout/LayoutControl.h"
#include "platform/theme/Theme.h"
#include "platform/tiles/TileControl.h"
#include "shell/ActionsRegistry.h"
#include "shell/accueil/Accueil.h"
#include "shell/accueil/AccueilRecherche.h"
#include "shell/accueil/AccueilTextes.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>

namespace {

// For literals with accents: the source text is UTF-8, and reading it as Latin-1 would turn "é"
// into two characters.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Shared by the test that shows the button and by the click that runs the action, so both speak of
// the same action.
const char *const ActionConfigurer = "dossiers.accueil-groupes";

// False as well when no dossier session exists, which keeps the administrators' button hidden.
bool EstAdministrateur() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

// A size without its own case, atDefaut included, gives the regular tile.
TTileItemSize TailleControle(TAccueilTaille ATaille) {
    switch (ATaille) {
    case atPetite:
        return tisSmall;
    case atLarge:
        return tisLarge;
    case atTresLarge:
        return tisExtraLarge;
    default:
        return tisRegular;
    }
}

// QColor::fromRgb ignores the alpha byte, so 0x00FFF3CD gives the opaque colour 255, 243, 205.
// Colours stored without alpha therefore do not turn transparent.
QColor Rgb(uint32_t c) {
    return QColor::fromRgb(QRgb(c));
}

QLabel *Libelle(QWidget *AParent, const char *ANom) {
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(ANom));
    return l;
}

// The editor's tree of actions: a drag starts only on a node that stands for something to place,
// and the frame learns when it starts and ends.
class TArbreAccueil : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Asked with the current node before a drag. When it is unset or answers false, no drag
    // starts.
    std::function<bool(const QTreeWidgetItem *)> OnDebutGlisse;
    // Called once the drag is over, whether it ended in a drop or was cancelled.
    std::function<void()> OnFinGlisse;

protected:
    // Replaces the drag of QTreeWidget, which would pack the node's data. Here the payload is
    // empty and its type only marks the drag; the node itself goes to OnDebutGlisse, and the
    // receiver cannot learn the object from the bytes.
    void startDrag(Qt::DropActions) override {
        if (!OnDebutGlisse || !OnDebutGlisse(currentItem()))
            return;
        auto *glisse = new QDrag(this);
        auto *donnees = new QMimeData;
        donnees->setData(QStringLiteral("application/x-velmor-accueil"), QByteArray());
        glisse->setMimeData(donnees);
        // exec returns when the drag has ended, so the drop handler has already run when
        // OnFinGlisse is called. State that the drop needs may be released there, not earlier. Qt
        // disposes of the QDrag and its mime data.
        glisse->exec(Qt::CopyAction);
        if (OnFinGlisse)
            OnFinGlisse();
    }
};

} // namespace

// The layout and control pointers have no default value in the class, so each must be assigned
// here before any other method reads it. Visibility is mostly left to ConstruireEntete and
// MettreAJourCommandes, which know the mode.
TFrKvAccueil::TFrKvAccueil(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TAccueilInfoParams>()),
      FHorloge([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("FrKvAccueil"));
    resize(900, 560);
    TLayoutGroup *root = GrpRoot();
    root->SetShowBorder(false);

    // Header: greeting and context, the administrators' command, the interface switch.
    FGrpEntete = root->AddGroup(QStringLiteral("GrpEntete"));
    FGrpEntete->SetDirection(ldHorizontal);
    FGrpEntete->SetShowCaption(false);
    FGrpEntete->SetShowBorder(false);
    FGrpSalut = FGrpEntete->AddGroup(QStringLiteral("GrpSalut"));
    FGrpSalut->SetShowCaption(false);
    FGrpSalut->SetShowBorder(false);
    FGrpSalut->SetAlignHorz(ahClient);
    FLblBienvenue = Libelle(this, "LblBienvenue");
    QFont titre(QStringLiteral("Segoe UI"));
    titre.setPixelSize(22);
    titre.setBold(true);
    FLblBienvenue->setFont(titre);
    FGrpSalut->AddItem(QStringLiteral("ItmBienvenue"), FLblBienvenue)->SetShowCaption(false);
    FLblContexte = Libelle(this, "LblContexte");
    FLblContexte->setWordWrap(true);
    FLblContexte->setForegroundRole(QPalette::PlaceholderText);
    FGrpSalut->AddItem(QStringLiteral("ItmContexte"), FLblContexte)->SetShowCaption(false);
    FBtConfigurer = new QPushButton(U("Configurer les accueils"), this);
    FBtConfigurer->setObjectName(QStringLiteral("BtConfigurer"));
    FBtConfigurer->setToolTip(
        U("Préparer l'écran d'accueil de chaque groupe d'utilisateurs (administrateurs)"));
    FItmConfigurer = FGrpEntete->AddItem(QStringLiteral("ItmConfigurer"), FBtConfigurer);
    FItmConfigurer->SetShowCaption(false);
    FItmConfigurer->SetAlignVert(avCenter);
    FBtInterface = new QPushButton(this);
    FBtInterface->setObjectName(QStringLiteral("BtInterface"));
    FItmInterface = FGrpEntete->AddItem(QStringLiteral("ItmInterface"), FBtInterface);
    FItmInterface->SetShowCaption(false);
    FItmInterface->SetAlignHorz(ahRight);
    FItmInterface->SetAlignVert(avCenter);
    // These two handlers catch their own exceptions; the editor's handlers further down do not,
    // and are wrapped where they are connected.
    connect(FBtConfigurer, &QPushButton::clicked, this, [this] { BtConfigurerClick(); });
    connect(FBtInterface, &QPushButton::clicked, this, [this] { BtInterfaceClick(); });

    // The search box.
    FEdRecherche = new QLineEdit(this);
    FEdRecherche->setObjectName(QStringLiteral("EdRecherche"));
    FEdRecherche->setPlaceholderText(U("Rechercher une opération : facture, client, stock..."));
    FEdRecherche->setToolTip(
        U("Tapez quelques lettres : les opérations permises qui correspondent s'affichent. "
          "Entrée lance la première, Échap efface la recherche."));
    FEdRecherche->setClearButtonEnabled(true);
    // Lets eventFilter see Enter, Escape and Down before the edit box handles them.
    FEdRecherche->installEventFilter(this);
    FItmRecherche = root->AddItem(QStringLiteral("ItmRecherche"), FEdRecherche);
    FItmRecherche->SetShowCaption(false);
    // textChanged is also emitted when code changes the text, so the clear() done by Escape goes
    // through the same path as typing.
    connect(FEdRecherche, &QLineEdit::textChanged, this, [this] { EdRecherchePropertiesChange(); });

    // The group's message: a banner for the members, a memo in the model.
    FGrpMessage = root->AddGroup(QStringLiteral("GrpMessage"), U("Message du groupe"));
    FLblMessage = Libelle(this, "LblMessage");
    FLblMessage->setWordWrap(true);
    FItmMessage = FGrpMessage->AddItem(QStringLiteral("ItmMessage"), FLblMessage);
    FItmMessage->SetShowCaption(false);
    FMemMessage = new QPlainTextEdit(this);
    FMemMessage->setObjectName(QStringLiteral("MemMessage"));
    FMemMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemMessage->setToolTip(U("Affiché en tête de l'accueil de chaque membre du groupe"));
    FMemMessage->setMaximumHeight(70);
    FItmMemMessage = FGrpMessage->AddItem(QStringLiteral("ItmMemMessage"), FMemMessage,
                                          U("Message affiché aux membres du groupe (vide = aucun)"));

    // The group's options, shown with its model.
    FGrpModele = root->AddGroup(QStringLiteral("GrpModele"), U("Options du groupe"));
    // two rows, so that the page keeps its height at 1024 × 768: the group and its options, then
    // the two buttons beside the help text
    TLayoutGroup *options = FGrpModele->AddGroup(QStringLiteral("GrpOptionsModele"));
    options->SetDirection(ldHorizontal);
    options->SetShowCaption(false);
    options->SetShowBorder(false);
    TLayoutGroup *boutons = FGrpModele->AddGroup(QStringLiteral("GrpBoutonsModele"));
    boutons->SetDirection(ldHorizontal);
    boutons->SetShowCaption(false);
    boutons->SetShowBorder(false);
    FChkDemarrage = new QCheckBox(U("Démarrer sur l'accueil (ruban masqué)"), this);
    FChkDemarrage->setObjectName(QStringLiteral("ChkDemarrage"));
    options->AddItem(QStringLiteral("ItmDemarrage"), FChkDemarrage)->SetShowCaption(false);
    FChkInterface = new QCheckBox(U("Autoriser l'interface complète (ruban)"), this);
    FChkInterface->setObjectName(QStringLiteral("ChkInterface"));
    options->AddItem(QStringLiteral("ItmInterfaceModele"), FChkInterface)->SetShowCaption(false);
    FChkDemarrage->setToolTip(
        U("Les membres du groupe démarrent sur l'accueil, ruban masqué ; sinon ils démarrent sur le ruban"));
    FChkInterface->setToolTip(
        U("Les membres du groupe peuvent afficher le ruban (bouton Interface complète). Sans cette option, "
          "l'accueil est leur seul écran ; un administrateur peut toujours basculer."));
    FCbGroupe = new QComboBox(this);
    FCbGroupe->setObjectName(QStringLiteral("CbGroupe"));
    FCbGroupe->setMaxVisibleItems(20);
    FCbGroupe->setMinimumWidth(220);
    FCbGroupe->setToolTip(U("Groupe d'utilisateurs dont l'accueil est préparé"));
    options->AddItem(QStringLiteral("ItmGroupe"), FCbGroupe, U("Groupe"), 0);
    FBtAnnuler = new QPushButton(U("Annuler les modifications"), this);
    FBtAnnuler->setObjectName(QStringLiteral("BtAnnuler"));
    FBtAnnuler->setToolTip(U("Recharger le modèle enregistré du groupe"));
    FBtModele = new QPushButton(U("Revenir à l'accueil par défaut"), this);
    FBtModele->setObjectName(QStringLiteral("BtModele"));
    FBtModele->setToolTip(
        U("Remplacer le modèle du groupe par l'accueil par défaut (enregistré par Valider)"));
    boutons->AddItem(QStringLiteral("ItmBtAnnuler"), FBtAnnuler)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("ItmBtModele"), FBtModele)->SetShowCaption(false);
    FLblAideEdition = Libelle(this, "LblAideEdition");
    FLblAideEdition->setWordWrap(true);
    FLblAideEdition->setForegroundRole(QPalette::PlaceholderText);
    FLblAideEdition->setText(
        U("Glissez une action de la liste sur une section (ou double-cliquez-la). Glissez les tuiles et les "
          "sections pour les ranger ; une tuile lâchée entre deux sections en crée une nouvelle. Clic droit "
          "sur une tuile : taille, couleur, retrait et section. Les widgets (récents, favoris, listes à "
          "traiter) se rangent dans la colonne de droite : clic droit pour les renommer, les déplacer ou les "
          "retirer. Changer de groupe ou fermer la fenêtre enregistre le modèle en cours ; seul Annuler les "
          "modifications l'abandonne."));
    TLayoutItem *aide = boutons->AddItem(QStringLiteral("ItmAideEdition"), FLblAideEdition);
    aide->SetShowCaption(false);
    aide->SetAlignHorz(ahClient);
    // currentIndexChanged is also emitted when code fills the list or moves its index, so the
    // handler can run without a choice by the user. The exception is stopped here because Qt does
    // not support one crossing from a slot into the signal's emission.
    connect(FCbGroupe, &QComboBox::currentIndexChanged, this, [this] {
        try {
            CbGroupePropertiesChange();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FBtAnnuler, &QPushButton::clicked, this, [this] {
        try {
            BtAnnulerClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FBtModele, &QPushButton::clicked, this, [this] {
        try {
            BtModeleClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });

    FLblRecherche = Libelle(this, "LblRecherche");
    FLblRecherche->setText(U("Aucune opération ne correspond à la recherche."));
    FLblRecherche->setWordWrap(true);
    FItmLblRecherche = root->AddItem(QStringLiteral("ItmLblRecherche"), FLblRecherche);
    FItmLblRecherche->SetShowCaption(false);
    // Hidden until ConstruireTuiles finds that a search has no result.
    FItmLblRecherche->SetVisible(false);

    // The body: the action tree of the model, the tiles, the widget column.
    FGrpCorps = root->AddGroup(QStringLiteral("GrpCorps"));
    FGrpCorps->SetDirection(ldHorizontal);
    FGrpCorps->SetShowCaption(false);
    FGrpCorps->SetShowBorder(false);
    FGrpCorps->SetAlignVert(avClient);
    // Kept under its own type for the two callbacks below, which FArbre, declared as a plain
    // QTreeWidget, does not offer.
    auto *arbre = new TArbreAccueil(this);
    FArbre = arbre;
    FArbre->setObjectName(QStringLiteral("Arbre"));
    FArbre->setHeaderHidden(true);
    FArbre->setColumnCount(1);
    FArbre->setHeaderLabels({U("Actions du logiciel")});
    FArbre->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FArbre->setDragEnabled(true);
    // The tree is a source only: nodes can be dragged out, but nothing can be dropped in or
    // rearranged there.
    FArbre->setDragDropMode(QAbstractItemView::DragOnly);
    FArbre->setToolTip(U("Glisser une action sur une section, ou double-cliquer pour l'ajouter"));
    arbre->OnDebutGlisse = [this](const QTreeWidgetItem *n) { return ArbreBeginDragNode(n); };
    arbre->OnFinGlisse = [this] { ArbreEndDrag(); };
    connect(FArbre, &QTreeWidget::itemDoubleClicked, this, [this] {
        try {
            ArbreDblClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    FItmArbre = FGrpCorps->AddItem(QStringLiteral("ItmArbre"), FArbre, U("Actions du logiciel"));
    // its caption beside it would take the room of the tiles; the tree's tip says what it is
    FItmArbre->SetShowCaption(false);
    FArbre->setMinimumWidth(220);
    FItmArbre->SetAlignVert(avClient);
    FSplCorps = FGrpCorps->AddSplitter(QStringLiteral("SplCorps"));
    FTuilesCtl = new TTileControl(this);
    FTuilesCtl->setObjectName(QStringLiteral("Tuiles"));
    // TuilesResize reads the tile width and the indents back from the control, so a change of
    // these numbers needs no second edit there.
    FTuilesCtl->SetItemSize(128, 88);
    FTuilesCtl->SetIndents(8, 12, 12);
    FItmTuiles = FGrpCorps->AddItem(QStringLiteral("ItmTuiles"), FTuilesCtl);
    FItmTuiles->SetShowCaption(false);
    FItmTuiles->SetAlignHorz(ahClient);
    FItmTuiles->SetAlignVert(avClient);
    FSplWidgets = FGrpCorps->AddSplitter(QStringLiteral("SplWidgets"));
    FGrpWidgets = FGrpCorps->AddGroup(QStringLiteral("GrpWidgets"));
    FGrpWidgets->SetShowCaption(false);
    FGrpWidgets->SetAlignVert(avClient);
    // Starting width; RestaurerVolets replaces it when a width has been stored.
    FGrpWidgets->SetSize(360);
    FTuilesCtl->OnMouseMove = [this](const QPoint &p) { TuilesMouseMove(p); };
    FTuilesCtl->OnResize = [this] { TuilesResize(); };
    // The point is left out because acceptance does not depend on where the pointer is; the drop
    // handler receives the position.
    FTuilesCtl->OnDragOver = [this](const QPoint &) { return TuilesDragOver(); };
    FTuilesCtl->OnDragDrop = [this](const QPoint &p) {
        try {
            TuilesDragDrop(p);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    FTuilesCtl->OnContextPopup = [this](const QPoint &p, bool clavier) {
        try {
            TuilesContextPopup(p, clavier);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("MenuAccueil"));
}

TFrKvAccueil::~TFrKvAccueil() {
    // the widgets' lists go before the layout that holds them
    FCibleWidget = nullptr;
    FWidgets.clear();
}

// ---------------------------------------------------------------------------------------------
// Creation, loading, refresh

void TFrKvAccueil::CreateFrame() {
    // The layout is rebuilt from the model each time: only the panel widths are kept.
    kvSt()->SetLayoutControl(nullptr);
    // Both hooks are set before the base CreateFrame, so that values loaded during that call would
    // already find them.
    kvSt()->OnSaveValues = [this](QObject *) { SauverVolets(); };
    kvSt()->OnValuesLoaded = [this](QObject *) { RestaurerVolets(); };
    TFrBaseFiche::CreateFrame();

    FTuilesCtl->setToolTip(QString());
    // The banner of the group's message.
    QPalette bandeau = FGrpMessage->Widget()->palette();
    bandeau.setColor(QPalette::Window, QColor(0xFF, 0xF3, 0xCD));
    bandeau.setColor(QPalette::WindowText, QColor(0x85, 0x64, 0x04));
    FLblMessage->setPalette(bandeau);
    // A QLabel does not fill its background by default; without this the banner colour of the
    // palette would not be painted.
    FLblMessage->setAutoFillBackground(true);
    FLblMessage->setMargin(6);
    QFont fb(QStringLiteral("Segoe UI"));
    fb.setPixelSize(13);
    fb.setBold(true);
    FLblMessage->setFont(fb);

    // An empty id means the user's own home. The flags must be set before anything is loaded,
    // since ChargerConfig, ActionDisponible and the header all branch on FModeleGroupe.
    FModeleGroupe = !InfoParams()->Id().IsEmpty();
    FEdition = FModeleGroupe;
    if (FModeleGroupe) {
        if (TFoBase *hote = HostWindow(); hote && hote->IsModal()) {
            // the model shows the page as its members see it, beside room to arrange it
            const qreal dpi = hote->logicalDpiX() / 96.0;
            QScreen *ecran = QApplication::primaryScreen();
            // The screen of the active window is preferred to the primary one, so that the size is
            // capped by the screen the user is working on. With no screen at all, the fixed
            // rectangle below serves as the work area.
            if (QWidget *principale = QApplication::activeWindow())
                ecran = principale->screen();
            const QRect travail = ecran ? ecran->availableGeometry() : QRect(0, 0, 1100, 740);
            hote->resize(std::min(travail.width(), std::max(hote->width(), int(1100 * dpi))),
                         std::min(travail.height(), std::max(hote->height(), int(740 * dpi))));
        }
    }
    if (FModeleGroupe) {
        AvecDataChg([this] {
            // Taken from the parameters first: FGroupe is what ChargerConfig uses to read the
            // group's model.
            FGroupe = InfoParams()->Id();
            FGroupes = ListerGroupesAccueil();
            RemplirGroupes();
            RemplirArbre();
        });
        ChargerModeleGroupe();
    } else {
        AvecDataChg([this] {
            ChargerConfig();
            Construire();
        });
    }
}

// Replaces the whole of FConfig, so changes not yet stored are lost. Actualiser therefore avoids
// it while a model is being edited.
void TFrKvAccueil::ChargerConfig() {
    if (FModeleGroupe)
        FConfig = LireAccueilGroupe(FGroupe, FNomGroupe);
    else
        FConfig = LireAccueilUtilisateur();
}

// A refresh must not discard a model in progress. While editing, LireEdition comes first because
// Construire then refills the message memo and the check boxes from FConfig, and would overwrite
// input not yet read.
void TFrKvAccueil::Actualiser(const TGUID &) {
    if (FEdition) {
        LireEdition();
        RemplirArbre();
    } else {
        ChargerConfig();
        // The results are computed again before Construire, since ConstruireTuiles only displays
        // FResultats and the permitted actions may have changed.
        if (!FRecherche.isEmpty())
            Rechercher();
    }
    Construire();
}

// FConfig must be loaded before this call. The search calls ConstruireTuiles alone, because the
// header and the commands do not depend on the text typed.
void TFrKvAccueil::Construire() {
    ConstruireEntete();
    ConstruireTuiles();
    ConstruireWidgets();
    MettreAJourCommandes();
}

// Decides which tiles and search results appear. For a model, the action has to be known and
// executable but Autorisee is not asked, so the rights of the person preparing the page do not
// remove tiles meant for the members. The user's own page relies on Disponible.
bool TFrKvAccueil::ActionDisponible(const QString &AId) const {
    if (FModeleGroupe)
        return RegistreActions().Definition(AId) && RegistreActions().Executable(AId);
    return RegistreActions().Disponible(AId);
}

// ---------------------------------------------------------------------------------------------
// Header

void TFrKvAccueil::ConstruireEntete() {
    // Groups the visibility changes into one layout update. Every BeginUpdate needs its EndUpdate,
    // so an early return added in between would leave the layout suspended.
    LayoutBase()->BeginUpdate();
    FItmMemMessage->SetVisible(FModeleGroupe);
    FItmMessage->SetVisible(!FModeleGroupe);
    // A user whose group has no message sees no banner at all. In a model the group stays visible
    // even when the message is empty, otherwise there would be nowhere to type one.
    FGrpMessage->SetVisible(FModeleGroupe || !FConfig.Message.isEmpty());
    FGrpMessage->SetShowCaption(FModeleGroupe);
    FGrpMessage->SetShowBorder(FModeleGroupe);
    if (FModeleGroupe)
        FMemMessage->setPlainText(FConfig.Message);
    else
        FLblMessage->setText(FConfig.Message);
    if (FModeleGroupe) {
        FLblBienvenue->setText(U("Accueil du groupe ") + FNomGroupe);
        QString contexte =
            U("Chaque membre du groupe n'y verra que les tuiles et les listes permises par ses "
              "droits ; ses récents et ses favoris lui sont propres.");
        if (FConfig.Origine == aoDefaut)
            contexte += U(" Ce groupe suit l'accueil par défaut.");
        FLblContexte->setText(contexte);
    } else {
        const TInfoUserDossier *s = InfoUserDossierExistant();
        QString nom, dossier, exercice;
        // Without a session the three texts stay empty and are passed on as such. A name made only
        // of spaces is empty after trimming and gives way to the login name.
        if (s) {
            nom = s->InfoUser().FNom.trimmed();
            if (nom.isEmpty())
                nom = s->Username().trimmed();
            dossier = s->NomDossier();
            exercice = s->Nomperiode();
        }
        // The clock is read once, so greeting and date belong to the same instant. Two readings
        // around midnight could pair an evening greeting with the next day's date.
        const QDateTime maintenant = FHorloge();
        FLblBienvenue->setText(TexteSalutation(maintenant.time(), nom));
        FLblContexte->setText(TexteContexte(maintenant.date(), dossier, exercice));
    }
    LayoutBase()->EndUpdate();
}

// Can be called on its own when the mode or the rights change: it works from FConfig and the
// current state and rebuilds no tile.
void TFrKvAccueil::MettreAJourCommandes() {
    LayoutBase()->BeginUpdate();
    FItmRecherche->SetVisible(!FModeleGroupe);
    // A user without the right to the full interface loses the button in home mode, where it would
    // lead to the ribbon. With the ribbon showing, the button stays, since it then leads to the
    // home page.
    FItmInterface->SetVisible(!FModeleGroupe && (InterfaceCompleteAutorisee() || !ModeAccueil()));
    // The caption names the mode a click leads to, not the current one.
    if (ModeAccueil()) {
        FBtInterface->setText(U("Interface complète"));
        FBtInterface->setToolTip(U("Afficher le ruban et tous les menus de VELMOR7"));
    } else {
        FBtInterface->setText(U("Mode accueil"));
        FBtInterface->setToolTip(U("Masquer le ruban : l'accueil occupe la fenêtre de VELMOR7"));
    }
    const QString configurer = QString::fromLatin1(ActionConfigurer);
    FItmConfigurer->SetVisible(!FModeleGroupe && EstAdministrateur() &&
                               RegistreActions().Executable(configurer) &&
                               RegistreActions().Autorisee(configurer));
    FGrpModele->SetVisible(FModeleGroupe);
    {
        // Blocks the signals of both boxes while they take their values from FConfig, so that
        // loading is not announced as a change by the user. The braces end the blocking right
        // after.
        const QSignalBlocker b1(FChkDemarrage), b2(FChkInterface);
        FChkDemarrage->setChecked(FConfig.OuvrirAuDemarrage);
        FChkInterface->setChecked(FConfig.InterfaceComplete);
    }
    FItmArbre->SetVisible(FEdition);
    // The splitter follows the tree; left visible alone, it would be a bar with no panel to resize
    // on its left.
    FSplCorps->SetVisible(FEdition);
    LayoutBase()->EndUpdate();
}

void TFrKvAccueil::BtInterfaceClick() {
    try {
        // The target is worked out from the actual mode at the time of the click, not from the
        // caption of the button.
        DefinirModeAccueil(!ModeAccueil());
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TFrKvAccueil::BtConfigurerClick() {
    try {
        RegistreActions().Executer(QString::fromLatin1(ActionConfigurer));
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

// ---------------------------------------------------------------------------------------------
// Tiles

void TFrKvAccueil::ConstruireTuiles() {
    FTuilesCtl->BeginUpdate();
    // The hovered tile and its tip belong to tiles about to disappear. After the reset, the next
    // move over a tile counts as a change and sets a new tip.
    FTuileSurvolee = nullptr;
    FTuilesCtl->setToolTip(QString());
    FTuilesCtl->Clear();
    // Emptied together with the control: a tag kept from the old tiles would point to another
    // action in the new list.
    FTuiles.clear();
    if (!FRecherche.isEmpty()) {
        AfficherResultats();
    } else {
        for (int i = 0; i < FConfig.Sections.size(); ++i) {
            const TAccueilSection &section = FConfig.Sections.at(i);
            // Sections of another type have no tiles and are left out here.
            if (section.TypeSection != QLatin1String("actions"))
                continue;
            TTileGroup *groupe = nullptr;
            for (const TAccueilTuile &tuile : section.Tuiles) {
                if (!ActionDisponible(tuile.Id))
                    continue;
                // The group is created at the first available tile, so a section whose actions are
                // all unavailable leaves no empty caption.
                if (!groupe) {
                    groupe = FTuilesCtl->CreateGroup();
                    groupe->SetCaption(section.Titre);
                    groupe->SetCaptionBold(true);
                    uint32_t fond, bord, texte;
                    // The three colours have no value until ResoudreCouleur returns true. When it
                    // returns false, the caption keeps the control's own colour.
                    if (ResoudreCouleur(section.Couleur, fond, bord, texte))
                        groupe->SetCaptionColor(Rgb(bord));
                    // Position in FConfig.Sections plus one, with skipped sections counted. If the
                    // second of three sections shows nothing, the two groups carry tags 1 and 3,
                    // and tag 3 still leads to Sections[2].
                    groupe->SetTag(i + 1);
                }
                CreerTuile(section, tuile, groupe);
            }
        }
    }
    FTuilesCtl->SetAllowItemMoving(FEdition);
    FTuilesCtl->SetAllowGroupMoving(FEdition);
    FTuilesCtl->SetAllowGroupRename(FEdition);
    FTuilesCtl->EndUpdate();
    // With nothing to show, the area gives up its room, except while editing, where an empty model
    // still needs a place to drop actions.
    FItmTuiles->SetVisible(FEdition || !FTuiles.isEmpty());
    // An empty result list counts as a failed search only if something was searched; without a
    // query FResultats says nothing about the page.
    const bool aucun = !FRecherche.isEmpty() && FResultats.isEmpty();
    FItmLblRecherche->SetVisible(aucun);
    if (aucun)
        FLblRecherche->setText(U("Aucune opération permise ne correspond à « ") +
                               FEdRecherche->text().trimmed() + U(" ». Échap efface la recherche."));
}

// The tile is copied into FTuiles, so the caller may pass a temporary, as the search does. The tag
// is taken after the append: the first tile gets 0, the next 1. TuileClick and TuilesMouseMove
// depend on that match.
TTileItem *TFrKvAccueil::CreerTuile(const TAccueilSection &ASection, const TAccueilTuile &ATuile,
                                    TTileGroup *AGroupe) {
    TTileItem *item = AGroupe->CreateItem();
    FTuiles.append(ATuile);
    item->SetTag(FTuiles.size() - 1);
    ConfigurerTuile(item, ASection, ATuile);
    item->OnClick = [this](TTileItem *i) { TuileClick(i); };
    return item;
}

void TFrKvAccueil::ConfigurerTuile(TTileItem *AItem, const TAccueilSection &ASection,
                                   const TAccueilTuile &ATuile) {
    // Size and colour are asked of the section, not read from the tile, so the section passed in
    // takes part in the look.
    const TAccueilTaille taille = ASection.TailleTuile(ATuile);
    AItem->SetSize(TailleControle(taille));
    const TVelmorDefinitionAction *def = RegistreActions().Definition(ATuile.Id);
    if (def)
        AItem->SetGlyph(IconeImage(def->Image(), Theme::IsDark()));
    AItem->SetGlyphCentered(taille == atPetite);
    // A small tile shows its centred icon alone, and its name is then found in the tip. Larger
    // ones show the title, or the label when the title is empty. An action without a definition
    // gets neither icon nor text.
    AItem->SetText(taille == atPetite || !def ? QString()
                                              : (def->Titre().isEmpty() ? def->Libelle() : def->Titre()));
    uint32_t fond, bord, texte;
    if (ResoudreCouleur(ASection.CouleurTuile(ATuile), fond, bord, texte)) {
        // The same colour at both ends gives a flat fill.
        AItem->SetGradient(Rgb(fond), Rgb(fond));
        AItem->SetBorderColor(Rgb(bord));
        AItem->SetTextColor(Rgb(texte));
    }
}

void TFrKvAccueil::TuileClick(TTileItem *AItem) {
    // While editing, a click must not launch anything. The range check covers a tag that does not
    // index FTuiles.
    if (FEdition || !AItem || AItem->Tag() < 0 || AItem->Tag() >= FTuiles.size())
        return;
    // A copy, not a reference: the action may lead to a refresh of this page, which empties
    // FTuiles while Executer is still running.
    const QString id = FTuiles.at(int(AItem->Tag())).Id;
    try {
        RegistreActions().Executer(id);
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

// Runs at every mouse move but acts only when the tile under the pointer changes. The control has
// a single tip for its whole surface, so the text is swapped from tile to tile, and is empty
// between two tiles.
void TFrKvAccueil::TuilesMouseMove(const QPoint &APos) {
    TTileItem *item = FTuilesCtl->ItemAt(APos);
    if (item == FTuileSurvolee)
        return;
    FTuileSurvolee = item;
    QString indice;
    if (item && item->Tag() >= 0 && item->Tag() < FTuiles.size())
        if (const TVelmorDefinitionAction *def =
                RegistreActions().Definition(FTuiles.at(int(item->Tag())).Id))
            indice = TexteIndiceTuile(def->Titre(), def->Libelle(), def->Description());
    FTuilesCtl->setToolTip(indice);
    // Removes a tip still on screen, which describes the tile just left.
    QToolTip::hideText();
}

void TFrKvAccueil::TuilesResize() {
    const int colonnes = ColonnesTuiles(FTuilesCtl->ClientWidth(), FTuilesCtl->ItemWidth(),
                                        FTuilesCtl->ItemIndent(), FTuilesCtl->IndentHorz());
    // Zero or fewer columns is ignored, and an unchanged count is not set again, so a resize that
    // does not alter the number of columns leaves the arrangement alone.
    if (colonnes > 0 && colonnes != FTuilesCtl->MaxColumns())
        FTuilesCtl->SetMaxColumns(colonnes);
}

// Widths are stored as if at 96 dpi, so that they survive a change of screen: 450 pixels at 120
// dpi are stored as 360, and come back as 540 at 144 dpi.
void TFrKvAccueil::SauverVolets() {
    const qreal echelle = LayoutBase()->logicalDpiX() / 96.0;
    auto sauver = [&](TLayoutElement *AElement, const char *ACle) {
        // A hidden panel is skipped and keeps its stored width. The tree, for instance, is not
        // shown on the user's own page, and closing that page must not overwrite the width chosen
        // in the editor.
        if (AElement->ActuallyVisible() && AElement->Widget() && AElement->Widget()->width() > 0)
            kvSt()->SetDico(QStringLiteral("Volets"), QString::fromLatin1(ACle),
                            qRound(AElement->Widget()->width() / echelle));
    };
    sauver(FGrpWidgets, "Widgets");
    sauver(FItmArbre, "Arbre");
}

void TFrKvAccueil::RestaurerVolets() {
    const qreal echelle = LayoutBase()->logicalDpiX() / 96.0;
    auto restaurer = [&](TLayoutElement *AElement, const char *ACle) {
        bool ok = false;
        const int largeur = kvSt()->GetDico(QStringLiteral("Volets"), QString::fromLatin1(ACle)).toInt(&ok);
        // A missing or unreadable entry leaves ok false or the width at zero, and the panel keeps
        // the size it has. The keys must stay identical to those of SauverVolets.
        if (ok && largeur > 0)
            AElement->SetSize(qRound(largeur * echelle));
    };
    restaurer(FGrpWidgets, "Widgets");
    restaurer(FItmArbre, "Arbre");
}

// ---------------------------------------------------------------------------------------------
// Search

void TFrKvAccueil::EdRecherchePropertiesChange() {
    // The comparison is made on the normalised text, so a keystroke that does not change it causes
    // no new search and no redraw.
    const QString texte = Normaliser(FEdRecherche->text());
    if (texte == FRecherche)
        return;
    // Must be set before the two calls: Rechercher reads it as the query, and ConstruireTuiles
    // uses it to choose between results and sections. An emptied box thus brings the sections
    // back.
    FRecherche = texte;
    Rechercher();
    ConstruireTuiles();
}

// Updates FResultats only; the caller has to redraw the tiles. The filter is the same
// ActionDisponible that the sections use, so a search does not offer an action the page would
// hide.
void TFrKvAccueil::Rechercher() {
    FResultats = RechercherActions(FRecherche, RegistreActions(),
                                   [this](const QString &AId) { return ActionDisponible(AId); });
}

void TFrKvAccueil::AfficherResultats() {
    if (FResultats.isEmpty())
        return;
    TTileGroup *groupe = FTuilesCtl->CreateGroup();
    // Shows the text as typed, without its outer spaces, rather than the normalised form used for
    // the search.
    groupe->SetCaption(U("Résultats pour « ") + FEdRecherche->text().trimmed() + U(" »"));
    groupe->SetCaptionBold(true);
    // Results belong to no section, so they are drawn against a default one and do not take the
    // size set in the section where the action is placed.
    const TAccueilSection aucune;
    for (const QString &id : FResultats) {
        TAccueilTuile tuile{id, atDefaut, QString()};
        bool trouvee = false;
        for (const TAccueilSection &s : FConfig.Sections) {
            if (s.TypeSection != QLatin1String("actions"))
                continue;
            for (const TAccueilTuile &t : s.Tuiles)
                if (t.Id.compare(id, Qt::CaseInsensitive) == 0) {
                    // The action keeps the colour it has on the page, taken from the first section
                    // that contains it. It is resolved with that section here, because the tile is
                    // then drawn with the default one and would lose a colour inherited from its
                    // section. An action absent from the page keeps an empty colour.
                    tuile.Couleur = s.CouleurTuile(t);
                    trouvee = true;
                    break;
                }
            // The break above leaves only the loop over the tiles; this one stops at the first
            // matching section.
            if (trouvee)
                break;
        }
        CreerTuile(aucune, tuile, groupe);
    }
}

// The result decides whether eventFilter stops the key or lets it go on to the edit box.
bool TFrKvAccueil::EdRechercheKeyDown(int AKey) {
    switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!FResultats.isEmpty()) {
            try {
                // The first entry of FResultats is also the first tile displayed, so Enter
                // launches what the user sees at the head of the results.
                RegistreActions().Executer(FResultats.first());
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        }
        // Consumed even with no result, so that Enter in the search box does not go on to a
        // default button of the window.
        return true;
    case Qt::Key_Escape:
        // Escape works in two steps: the first press clears the text, and on an empty box the key
        // is passed on, which leaves it to the window.
        if (FEdRecherche->text().isEmpty())
            return false;
        FEdRecherche->clear();
        return true;
    case Qt::Key_Down:
        // Focus moves only if the tiles can take it. After a search without result they are
        // hidden, and Down stays with the edit box.
        if (FTuilesCtl->isVisible() && FTuilesCtl->isEnabled() && FTuilesCtl->focusPolicy() != Qt::NoFocus) {
            FTuilesCtl->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TFrKvAccueil::eventFilter(QObject *o, QEvent *e) {
    if (o == FEdRecherche && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The Enter key of the numeric pad arrives with KeypadModifier, hence the second case.
        // Combinations with Ctrl, Shift or Alt are not intercepted and keep their usual effect in
        // the edit box.
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier)
            if (EdRechercheKeyDown(k->key()))
                return true;
    }
    return TFrBaseFiche::eventFilter(o, e);
}
