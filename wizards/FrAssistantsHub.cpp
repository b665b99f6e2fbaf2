/*
 * Shows the set-up wizards of a dossier as cards with a preparation score, and launches them or
 * opens their help page. The constructor builds the fixed parts without looks; CreateFrame then
 * makes the looks, hands them out and runs the first Rafraichir. A refresh asks the source for the
 * descriptors, audits them, sums up the scores in the header and rebuilds the cards from nothing.
 * Descriptors and states are parallel lists, and a card's buttons carry their index in them as a
 * property. A change of column count or the end of a launch posts WM_RAFRAICHIR, so cards are not
 * deleted from within their own events.
 */
#include "wizards/FrAssistantsHub.h"

#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/ActionIcons.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"
#include "platform/layout/LayoutProgressBar.h"
#include "platform/messenger/Messenger.h"
#include "shell/ActionsRegistry.h"
#include "wizards/AssistantsHubRegles.h"

#include <QtCore/QEvent>
#include <QtGui/QIcon>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace AssistantsHub;

namespace {

// Decodes the literal as UTF-8, which the accents, dashes and bullets of the captions need;
// fromLatin1 would turn each of those into several wrong characters.
QString Hb(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// Shared by PageAide and the help button, so that both routes lead to the same page.
const char *const PageCentreAssistants = "guides/centre-assistants";
// Name of the dynamic property that carries a card's index from CreerCarte to LancerClick and
// DocumentationClick; the writing and reading sides must use the same name.
constexpr const char *ProprieteIndexCarte = "velmorIndexCarte";

// Splits a 0xRRGGBB number into its three bytes: 0x145BA8 gives red 0x14 = 20, green 0x5B = 91 and
// blue 0xA8 = 168. Higher bits are masked off, and the colour is opaque.
QColor CouleurHub(unsigned AValeur) {
    return QColor((AValeur >> 16) & 0xFF, (AValeur >> 8) & 0xFF, AValeur & 0xFF);
}

// The flat buttons of the centre: the card's launch button is the primary one, the others
// secondary. A style sheet of the button alone (its states have no other way to take colours).
void StyliserBoutonHub(QPushButton *AButton, bool APrimaire, int AImage, int ALargeur, int AHauteur) {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(9);
    f.setBold(APrimaire);
    AButton->setFont(f);
    // The size is applied as given, so callers pass pixels already put through Echelle.
    AButton->setFixedSize(ALargeur, AHauteur);
    AButton->setIconSize(QSize(20, 20));
    // A picture that cannot be found leaves the button with its caption alone.
    const QIcon icone = IconeImage(AImage);
    if (!icone.isNull())
        AButton->setIcon(icone);
    const QString style =
        APrimaire
            ? QStringLiteral(
                  "QPushButton { background: #145BA8; color: white; border: none; padding-left: 8px; "
                  "padding-right: 6px; }"
                  "QPushButton:hover { background: #0E498C; color: white; }"
                  "QPushButton:pressed { background: #093970; color: white; }"
                  "QPushButton:disabled { background: #D8DFE5; color: #647585; }")
            : QStringLiteral("QPushButton { background: #F4F7FA; color: #16324F; border: 1px solid #CED8E2; "
                             "padding-left: 6px; padding-right: 6px; }"
                             "QPushButton:hover { background: #DCE8F2; color: #16324F; }"
                             "QPushButton:pressed { background: #C9DAE8; color: #16324F; }"
                             "QPushButton:disabled { background: #EAEFF2; color: #647585; }");
    AButton->setStyleSheet(style);
    AButton->setCursor(Qt::PointingHandCursor);
}

// A caption-only item: data shown as plain text, never as markup.
TLayoutItem *LibelleHub(TLayoutGroup *AGroupe, const QString &ANom, const QString &ATexte,
                        TLayoutLookAndFeel *ALook, bool ARetour = false) {
    TLayoutItem *i = AGroupe->AddItem(ANom, nullptr, ATexte);
    i->CaptionLabel()->setTextFormat(Qt::PlainText);
    // The constructor passes null because the looks do not exist before CreateFrame, which sets
    // them afterwards; card captions are made later and receive theirs here.
    i->SetLookAndFeel(ALook);
    i->SetWordWrap(ARetour);
    if (ARetour) {
        i->SetAlignHorz(ahClient);
        // its height follows its width, so that a card is as tall as its lines
        QSizePolicy p = i->CaptionLabel()->sizePolicy();
        p.setHeightForWidth(true);
        i->CaptionLabel()->setSizePolicy(p);
    }
    return i;
}

QFrame *SeparateurHub() {
    auto *s = new QFrame;
    s->setFrameShape(QFrame::HLine);
    s->setFixedHeight(1);
    s->setStyleSheet(QStringLiteral("background: #DCE3EA; border: none;"));
    return s;
}

// The card pictures of the large image list, by wizard.
int ImageCarte(const QString &AId) {
    // Ids are compared in lower case, so "Paie" and "paie" get the same picture. An id outside
    // this list falls through to 342, the picture the launch buttons also use.
    const QString id = AId.toLower();
    if (id == QLatin1String("commercial"))
        return 396;
    if (id == QLatin1String("production"))
        return 442;
    if (id == QLatin1String("comptabilite"))
        return 421;
    if (id == QLatin1String("paie"))
        return 404;
    if (id == QLatin1String("rh"))
        return 405;
    return 342;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TFrAssistantsHub

TFrAssistantsHub::TFrAssistantsHub(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TAssistantsHubInfoParams>()), FSource(&ListeAssistants) {
    // FSource starts as ListeAssistants but is called through a member, so the list of cards is
    // whatever that function returns at the time of a refresh. No audit runs in the constructor.
    setObjectName(QStringLiteral("FrAssistantsHub"));
    resize(1120, 720);
    // The cards may be taller than the window: the layout scrolls, its width follows the window's.
    if (auto *l = qobject_cast<QVBoxLayout *>(layout())) {
        // The layout control must leave the frame's box layout before the scroll area adopts it,
        // otherwise two containers would manage the same widget.
        l->removeWidget(LayoutBase());
        auto *zone = new QScrollArea(this);
        zone->setObjectName(QStringLiteral("zoneCentre"));
        zone->setFrameShape(QFrame::NoFrame);
        // Being resizable makes the layout control take the width of the viewport. The choice of
        // column count rests on this: with a fixed width, enlarging the window would never change
        // it.
        zone->setWidgetResizable(true);
        zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        zone->setWidget(LayoutBase());
        // Same colour as the background of FLafFond, so the area around the layout does not stand
        // out from it.
        QPalette fond = zone->palette();
        fond.setColor(QPalette::Window, CouleurHub(0xECF1F5));
        zone->setPalette(fond);
        zone->viewport()->setPalette(fond);
        zone->viewport()->setAutoFillBackground(true);
        l->addWidget(zone);
    }
    // The filter watches the layout control rather than the frame because ColonnesPourLargeur
    // measures the control's width, which also changes when the vertical scroll bar appears.
    LayoutBase()->installEventFilter(this);

    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetShowBorder(false);

    FgrpEntete = root->AddGroup(QStringLiteral("grpEntete"));
    FgrpEntete->SetShowCaption(false);
    FgrpEntete->SetShowBorder(true);
    TLayoutGroup *bandeau = FgrpEntete->AddLigne(QStringLiteral("grpBandeau"));
    TLayoutGroup *titres = bandeau->AddGroup(QStringLiteral("grpTitres"));
    titres->SetShowCaption(false);
    titres->SetShowBorder(false);
    titres->SetAlignHorz(ahClient);
    titres->SetAlignVert(avCenter);
    FlbTitre = LibelleHub(titres, QStringLiteral("lbTitre"), Hb("Centre des assistants"), nullptr);
    FlbSousTitre = LibelleHub(titres, QStringLiteral("lbSousTitre"),
                              Hb("Préparez le dossier domaine par domaine : chaque assistant audite son "
                                 "domaine, propose une configuration adaptée et l'applique en une seule "
                                 "opération."),
                              nullptr, true);
    FlbMeta = LibelleHub(titres, QStringLiteral("lbMeta"), QString(), nullptr);

    FgrpHeroKpi = bandeau->AddGroup(QStringLiteral("grpHeroKpi"));
    FgrpHeroKpi->SetShowCaption(false);
    FgrpHeroKpi->SetShowBorder(true);
    FgrpHeroKpi->SetAlignHorz(ahRight);
    FgrpHeroKpi->SetAlignVert(avCenter);
    FgrpHeroKpi->SetSize(260);
    FlbKpiTitre = LibelleHub(FgrpHeroKpi, QStringLiteral("lbKpiTitre"), Hb("PRÉPARATION GLOBALE"), nullptr);
    // Placeholder until the first Rafraichir writes a score or "Prêt".
    FlbKpiScore = LibelleHub(FgrpHeroKpi, QStringLiteral("lbKpiScore"), Hb("—"), nullptr);
    FpbGlobal = new TLayoutProgressBar;
    FpbGlobal->setObjectName(QStringLiteral("pbGlobal"));
    FpbGlobal->setFixedSize(220, 14);
    // The item is kept as well as the bar, since Rafraichir hides the whole item when there is no
    // global score.
    FitmGlobal = FgrpHeroKpi->AddItem(QStringLiteral("itmGlobal"), FpbGlobal);
    FitmGlobal->SetShowCaption(false);
    FitmGlobal->SetHint(Hb("Taux moyen de préparation sur les assistants chiffrés du dossier"));
    FlbKpiDetail = LibelleHub(FgrpHeroKpi, QStringLiteral("lbKpiDetail"), QString(), nullptr, true);

    FgrpEntete->AddItem(QStringLiteral("itmSeparateurEntete"), SeparateurHub())->SetAlignHorz(ahClient);
    TLayoutGroup *actions = FgrpEntete->AddLigne(QStringLiteral("grpActions"));
    FbtActualiser = new QPushButton(Hb("Actualiser les scores"));
    FbtActualiser->setObjectName(QStringLiteral("btActualiser"));
    FbtActualiser->setToolTip(Hb("Relancer l'audit de chaque domaine du dossier"));
    actions->AddItem(QStringLiteral("itmActualiser"), FbtActualiser)->SetShowCaption(false);
    FbtAide = new QPushButton(Hb("Guide d'aide (F1)"));
    FbtAide->setObjectName(QStringLiteral("btAide"));
    FbtAide->setToolTip(Hb("Ouvrir le guide du Centre des assistants (touche F1)"));
    TLayoutItem *itmAide = actions->AddItem(QStringLiteral("itmAide"), FbtAide);
    itmAide->SetShowCaption(false);
    itmAide->SetAlignHorz(ahRight);
    connect(FbtActualiser, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btActualiserClick(); }); });
    connect(FbtAide, &QPushButton::clicked, this, [this] { TraiterAction([this] { btAideClick(); }); });

    FgrpCartes = root->AddGroup(QStringLiteral("grpCartes"));
    FgrpCartes->SetShowCaption(false);
    FgrpCartes->SetShowBorder(false);
    FgrpCartes->SetAlignVert(avTop);
    FlbPied = LibelleHub(root, QStringLiteral("lbPied"), QString(), nullptr, true);
}

TFrAssistantsHub::~TFrAssistantsHub() {
    // Raised before anything is torn down: LayoutBaseResize, Rafraichir and TraiterMessage test
    // it, so a resize caused by deleting the cards cannot start building new ones.
    FDestruction = true;
    ViderCartes();
    // The looks are created with this frame as owner, while the groups and captions belong to the
    // layout. Detaching them here leaves no element pointing to a look once the owned objects are
    // destroyed.
    for (TLayoutItem *i : {FlbTitre, FlbSousTitre, FlbMeta, FlbKpiTitre, FlbKpiScore, FlbKpiDetail, FlbPied})
        i->SetLookAndFeel(nullptr);
    for (TLayoutGroup *g : {GrpRoot(), FgrpEntete, FgrpHeroKpi, FgrpCartes})
        g->SetLookAndFeel(nullptr);
}

// Turns pixels at 100 % into pixels at the layout's scale. The product is taken in 64 bits before
// dividing, and the fraction is dropped: at a ratio of 3/2, 14 gives 21 and 175 gives 262.
int TFrAssistantsHub::Echelle(int APixels) const {
    return int(int64_t(APixels) * LayoutBase()->ScaleNumerator() / LayoutBase()->ScaleDenominator());
}

// The scale goes in with the width, so the number of columns can depend on the room at 100 %
// rather than on raw pixels.
int TFrAssistantsHub::ColonnesPourLargeur() const {
    return NombreColonnes(LayoutBase()->width(), LayoutBase()->ScaleNumerator(),
                          LayoutBase()->ScaleDenominator());
}

void TFrAssistantsHub::CreerLooks() {
    // Flat looks in the centre's palette; sizes are character heights in pixels at 100 %.
    auto look = [this](unsigned AFond, bool AvecFond, unsigned ATexte, int ATaille, bool AGras) {
        auto *l = new TLayoutLookAndFeel(this);
        // Without a background the colour is left unset, so the 0 that the text looks pass as
        // AFond does not mean black.
        if (AvecFond)
            l->SetColor(CouleurHub(AFond));
        l->SetCaptionColor(CouleurHub(ATexte));
        QFont f(QStringLiteral("Segoe UI"));
        f.setPixelSize(Echelle(ATaille));
        f.setBold(AGras);
        l->SetCaptionFont(f);
        return l;
    };
    FLafFond = look(0xECF1F5, true, 0x3B4754, 12, false);
    FLafFond->SetPadding(Echelle(14));
    FLafFond->SetItemSpacing(Echelle(12));
    FLafHero = look(0xFFFFFF, true, 0x16324F, 12, false);
    FLafHero->SetBorderColor(CouleurHub(0xCED8E2));
    FLafHero->SetPadding(Echelle(16));
    FLafHero->SetItemSpacing(Echelle(8));
    FLafHeroKpi = look(0xF4F7FA, true, 0x16324F, 12, false);
    FLafHeroKpi->SetBorderColor(CouleurHub(0xCED8E2));
    FLafHeroKpi->SetPadding(Echelle(12));
    FLafHeroKpi->SetItemSpacing(Echelle(4));
    FLafHeroTitre = look(0, false, 0x16324F, 22, true);
    FLafHeroSousTitre = look(0, false, 0x647585, 13, false);
    FLafHeroMeta = look(0, false, 0x3B4754, 12, true);
    FLafKpiLabel = look(0, false, 0x647585, 11, true);
    FLafKpiScoreOk = look(0, false, 0x1E7D2E, 24, true);
    FLafKpiScoreWarn = look(0, false, 0x995D0B, 24, true);
    FLafKpiScoreLow = look(0, false, 0xB82E2D, 24, true);
    FLafCarte = look(0xFFFFFF, true, 0x3B4754, 12, false);
    FLafCarte->SetBorderColor(CouleurHub(0xCED8E2));
    FLafCarte->SetPadding(Echelle(14));
    FLafCarte->SetItemSpacing(Echelle(8));
    FLafCarteTitre = look(0, false, 0x16324F, 15, true);
    FLafCarteModule = look(0, false, 0x145BA8, 11, true);
    FLafCarteDesc = look(0, false, 0x3B4754, 12, false);
    FLafCarteDetail = look(0, false, 0x647585, 11, false);
    FLafBadgeOk = look(0xEBF7EA, true, 0x1E7D2E, 11, true);
    FLafBadgeWarn = look(0xFFF3D9, true, 0x995D0B, 11, true);
    FLafBadgeLow = look(0xFFEBEC, true, 0xB82E2D, 11, true);
    FLafBadgeInfo = look(0xE3EFFC, true, 0x16569E, 11, true);
    for (TLayoutLookAndFeel *b : {FLafBadgeOk, FLafBadgeWarn, FLafBadgeLow, FLafBadgeInfo}) {
        // The border is derived from the caption colour, which look() has already set.
        // lighter(170) multiplies the HSV value by 1.7: the green 0x1E7D2E, of value 125, gives a
        // border of the same hue with a value of about 212.
        b->SetBorderColor(b->CaptionColor().lighter(170));
        b->SetPadding(Echelle(6));
    }
    FLafPied = look(0, false, 0x647585, 11, false);
    // no style of its own: the room between the rows of cards and between two cards of a row
    FLafEspaceCartes = new TLayoutLookAndFeel(this);
    FLafEspaceCartes->SetPadding(0);
    FLafEspaceCartes->SetItemSpacing(Echelle(10));
}

void TFrAssistantsHub::CreateFrame() {
    // The centre's layout is made anew at every refresh: never saved, never restored.
    kvSt()->SetLayoutControl(nullptr);
    TFrBaseFiche::CreateFrame();
    // Must come before the assignments below and before Rafraichir, which puts these looks on the
    // score and the cards.
    CreerLooks();
    GrpRoot()->SetLookAndFeel(FLafFond);
    FgrpEntete->SetLookAndFeel(FLafHero);
    FgrpHeroKpi->SetLookAndFeel(FLafHeroKpi);
    // Replaces the unscaled 260 of the constructor; the progress bar gets the same treatment
    // below.
    FgrpHeroKpi->SetSize(Echelle(260));
    FlbTitre->SetLookAndFeel(FLafHeroTitre);
    FlbSousTitre->SetLookAndFeel(FLafHeroSousTitre);
    FlbMeta->SetLookAndFeel(FLafHeroMeta);
    FlbKpiTitre->SetLookAndFeel(FLafKpiLabel);
    FlbKpiDetail->SetLookAndFeel(FLafCarteDetail);
    FlbPied->SetLookAndFeel(FLafPied);
    FgrpCartes->SetLookAndFeel(FLafEspaceCartes);
    StyliserBoutonHub(FbtActualiser, false, 326, Echelle(175), Echelle(32));
    StyliserBoutonHub(FbtAide, false, 324, Echelle(155), Echelle(32));
    FpbGlobal->setFixedSize(Echelle(220), Echelle(14));
    FColonnes = ColonnesPourLargeur();
    // First fill, run last because it needs the looks. The audits run here, so the time they take
    // is part of opening the window.
    Rafraichir();
}

QString TFrAssistantsHub::GetTitleNode() {
    return Hb("Centre des assistants");
}

// The centre holds no input of its own to save, so closing clears the modified mark and lets the
// window be freed.
void TFrAssistantsHub::BoutonCancel(TCloseAction &Action) {
    Action = caFree;
    SetModifiedByUser(false);
}

QString TFrAssistantsHub::PageAide(const QPoint &) const {
    return QString::fromLatin1(PageCentreAssistants);
}

void TFrAssistantsHub::btAideClick() {
    TVelmorAide::Instance().OuvrirPageAide(QString::fromLatin1(PageCentreAssistants));
}

// The look now on the global score, which tells its band: one of the three score looks, or
// FLafHeroTitre when Rafraichir found no score.
TLayoutLookAndFeel *TFrAssistantsHub::LookScore() const {
    return FlbKpiScore->LookAndFeel();
}

// A refresh message counts as handled even during destruction, when it is simply dropped; other
// messages are left to the caller.
bool TFrAssistantsHub::TraiterMessage(int AMsg, qintptr, qintptr) {
    if (AMsg != WM_RAFRAICHIR)
        return false;
    if (!FDestruction)
        Rafraichir();
    return true;
}

// Qt updates the widget's geometry before sending the resize event, so the width read here is
// already the new one. The event is then passed on, and the layout control still handles it.
bool TFrAssistantsHub::eventFilter(QObject *AObjet, QEvent *AEvenement) {
    if (AObjet == LayoutBase() && AEvenement->type() == QEvent::Resize)
        LayoutBaseResize();
    return TFrBaseFiche::eventFilter(AObjet, AEvenement);
}

// Does nothing during a rebuild, which resizes the layout itself, nor while there are no
// descriptors to arrange.
void TFrAssistantsHub::LayoutBaseResize() {
    if (FEnConstruction || FDestruction || FDescripteurs.empty())
        return;
    // A refresh reruns the audits, so a resize that keeps the column count does not ask for one.
    // It is posted, not called, because rebuilding would delete widgets of the layout in the
    // middle of its resize event.
    if (ColonnesPourLargeur() != FColonnes)
        Messenger()->Post(WM_RAFRAICHIR);
}

void TFrAssistantsHub::ViderCartes() {
    // freed from the last row so that no group sees its rows shift
    while (!FGroupesCartes.isEmpty())
        delete FGroupesCartes.takeLast();
    // The groups go first, so none is left holding a deleted widget. The guarded pointers turn
    // null if a widget has already gone with its group, and deleting null does nothing.
    for (const QPointer<QWidget> &c : std::as_const(FControlesCartes))
        delete c.data();
    FControlesCartes.clear();
}

void TFrAssistantsHub::Rafraichir() {
    // A call made while a refresh is running is dropped, not queued; without this test a nested
    // call would replace the descriptors and cards the outer one is still using.
    if (FEnConstruction || FDestruction)
        return;
    FEnConstruction = true;
    // Lowers the flag on the way out, even if an audit throws; left raised, it would block all
    // later refreshes.
    struct TFinConstruction {
        bool &Drapeau;
        ~TFinConstruction() { Drapeau = false; }
    } fin{FEnConstruction};

    const TInfoUserDossier *session = InfoUserDossierExistant();
    const QString dossier = session ? session->NomDossier().trimmed() : QString();
    FlbMeta->SetCaption(dossier.isEmpty() ? Hb("(aucun dossier ouvert)") : dossier);

    FDescripteurs = FSource ? FSource() : std::vector<TAssistantDescripteur>();
    FEtats.clear();
    // A descriptor without an audit function still adds a default state, so that FEtats[k] goes
    // with FDescripteurs[k] when the cards are built.
    for (const TAssistantDescripteur &d : FDescripteurs)
        FEtats.push_back(d.Auditer ? d.Auditer() : TAssistantEtat());
    int evalues = 0;
    const int global = ScoreGlobal(FEtats, evalues);

    // Measured again here because the width may have changed since the last refresh. CreerCarte
    // fills the rows by this value and LayoutBaseResize compares against it.
    FColonnes = ColonnesPourLargeur();
    TLayoutControl *layout = LayoutBase();
    layout->BeginUpdate();
    // Pairs EndUpdate with BeginUpdate on any exit. Being declared after fin, it is destroyed
    // first, so the layout settles while FEnConstruction is still set and the resizes that causes
    // are ignored.
    struct TFinMiseAJour {
        TLayoutControl *Layout;
        ~TFinMiseAJour() { Layout->EndUpdate(); }
    } finMaj{layout};

    const int lignes = int(FDescripteurs.size());
    // A negative global score means there is none to show: the header says "Prêt", hides the bar
    // and gives the number of assistants instead of a rate.
    if (global < 0) {
        FlbKpiScore->SetCaption(Hb("Prêt"));
        FlbKpiScore->SetLookAndFeel(FLafHeroTitre);
        FitmGlobal->SetVisible(false);
        FlbKpiDetail->SetCaption(Hb("%1 assistant(s) disponible(s)").arg(lignes));
    } else {
        const TBandeScore bande = BandeScore(global);
        // The last % is not followed by a digit, so arg leaves it alone: 72 is shown as "72 %".
        FlbKpiScore->SetCaption(QStringLiteral("%1 %").arg(global));
        FlbKpiScore->SetLookAndFeel(bande == bsOk          ? FLafKpiScoreOk
                                    : bande == bsAttention ? FLafKpiScoreWarn
                                                           : FLafKpiScoreLow);
        FpbGlobal->SetBarColor(CouleurBande(bande));
        FpbGlobal->setValue(global);
        FitmGlobal->SetVisible(true);
        FlbKpiDetail->SetCaption(Hb("%1 assistant(s) autorisé(s)  •  %2 évalué(s)").arg(lignes).arg(evalues));
    }

    // Old cards are removed inside the update block, so the layout is not rearranged while it is
    // half empty.
    ViderCartes();
    for (int k = 0; k < lignes; ++k)
        CreerCarte(k, FDescripteurs[size_t(k)], FEtats[size_t(k)]);
    // With two columns and 5 cards, the third row holds card 4 alone; the empty space takes the
    // other half so that this card does not stretch over the full width.
    if (FColonnes == 2 && lignes % 2 == 1 && !FGroupesCartes.isEmpty())
        FGroupesCartes.last()->AddEmptySpace(QString())->SetAlignHorz(ahClient);

    FlbPied->SetCaption(Hb("Espace réservé aux administrateurs du dossier  •  %1 assistant(s) affiché(s)  •  "
                           "Les menus et les scores se mettent à jour après chaque mise en place.")
                            .arg(lignes));
}

// Must be called with k rising from 0: a card opens a new row when k is a multiple of FColonnes,
// otherwise it joins the last one. With two columns, 0 opens a row, 1 joins it and 2 opens the
// next.
void TFrAssistantsHub::CreerCarte(int k, const TAssistantDescripteur &d, const TAssistantEtat &e) {
    if (FColonnes == 1 || k % FColonnes == 0) {
        TLayoutGroup *rangee = FgrpCartes->AddLigne(QString());
        rangee->SetAlignHorz(ahClient);
        rangee->SetLookAndFeel(FLafEspaceCartes);
        FGroupesCartes.append(rangee);
    }
    TLayoutGroup *rangee = FGroupesCartes.last();
    TLayoutGroup *carte = rangee->AddGroup(QString());
    carte->SetShowCaption(false);
    carte->SetShowBorder(true);
    carte->SetAlignHorz(ahClient);
    carte->SetAlignVert(avClient);
    carte->SetLookAndFeel(FLafCarte);

    const QString titre = TitreSansRang(d.Titre);
    const TBandeScore bande = BandeScore(e.Score);

    TLayoutGroup *tete = carte->AddLigne(QString());
    auto *image = new QLabel;
    image->setFixedSize(Echelle(40), Echelle(40));
    image->setAlignment(Qt::AlignCenter);
    image->setFocusPolicy(Qt::NoFocus);
    image->setContextMenuPolicy(Qt::NoContextMenu);
    const QIcon icone = IconeImage(ImageCarte(d.Id));
    if (!icone.isNull())
        image->setPixmap(icone.pixmap(Echelle(32), Echelle(32)));
    // Widgets created for a card are noted in this list, which is how ViderCartes finds them at
    // the next refresh.
    FControlesCartes.append(image);
    TLayoutItem *itmImage = tete->AddItem(QString(), image);
    itmImage->SetShowCaption(false);
    itmImage->SetAlignVert(avCenter);

    TLayoutGroup *textes = tete->AddGroup(QString());
    textes->SetShowCaption(false);
    textes->SetShowBorder(false);
    textes->SetAlignHorz(ahClient);
    textes->SetAlignVert(avCenter);
    LibelleHub(textes, QString(), titre, FLafCarteTitre, true);
    LibelleHub(textes, QString(), Hb("Étape %1  •  %2").arg(d.Ordre).arg(d.LibelleModule), FLafCarteModule);

    // A card may have no score, unlike the global figure above, so a fourth look covers any band
    // other than the three scored ones.
    TLayoutLookAndFeel *lookBadge = bande == bsOk          ? FLafBadgeOk
                                    : bande == bsAttention ? FLafBadgeWarn
                                    : bande == bsFaible    ? FLafBadgeLow
                                                           : FLafBadgeInfo;
    TLayoutGroup *badge = tete->AddGroup(QString());
    badge->SetShowCaption(false);
    badge->SetShowBorder(true);
    badge->SetAlignHorz(ahRight);
    badge->SetAlignVert(avTop);
    badge->SetLookAndFeel(lookBadge);
    LibelleHub(badge, QString(), TexteBadge(e), lookBadge);

    LibelleHub(carte, QString(), d.Description, FLafCarteDesc, true);

    // A negative score gives no bar, since an empty one would read as 0 %; the badge and the
    // detail line remain.
    if (e.Score >= 0) {
        auto *barre = new TLayoutProgressBar;
        barre->setFixedHeight(Echelle(12));
        barre->setValue(e.Score);
        barre->SetBarColor(CouleurBande(bande));
        FControlesCartes.append(barre);
        TLayoutItem *itmBarre = carte->AddItem(QString(), barre);
        itmBarre->SetShowCaption(false);
        itmBarre->SetAlignHorz(ahClient);
        itmBarre->SetHint(Hb("Avancement : %1 / 100 (%2)").arg(e.Score).arg(e.Niveau));
    }
    LibelleHub(carte, QString(), LigneDetail(e), FLafCarteDetail, true);
    carte->AddItem(QString(), SeparateurHub())->SetAlignHorz(ahClient);

    TLayoutGroup *bas = carte->AddLigne(QString());
    // The buttons sit at the bottom of a card that takes the height of its row, so they line up
    // between neighbours whose descriptions differ in length.
    bas->SetAlignVert(avBottom);
    // EcritureBase changes the caption alone; both kinds of button go through LancerClick.
    auto *lancer = new QPushButton(d.EcritureBase ? Hb("Lancer l'assistant") : Hb("Ouvrir le guide RH"));
    lancer->setObjectName(QStringLiteral("btLancer%1").arg(k));
    // Both texts go into one arg call, which replaces them in a single pass; with chained calls, a
    // "%2" inside the title would be taken for a place marker.
    lancer->setToolTip(Hb("Ouvrir %1 (%2)").arg(titre, d.LibelleModule));
    lancer->setProperty(ProprieteIndexCarte, k);
    StyliserBoutonHub(lancer, true, 342, Echelle(175), Echelle(32));
    connect(lancer, &QPushButton::clicked, this,
            [this, lancer] { TraiterAction([&] { LancerClick(lancer); }); });
    FControlesCartes.append(lancer);
    bas->AddItem(QString(), lancer)->SetShowCaption(false);
    auto *doc = new QPushButton(Hb("Documentation"));
    doc->setObjectName(QStringLiteral("btDocumentation%1").arg(k));
    doc->setToolTip(Hb("Consulter le guide illustré de %1").arg(titre));
    doc->setProperty(ProprieteIndexCarte, k);
    StyliserBoutonHub(doc, false, 446, Echelle(145), Echelle(32));
    connect(doc, &QPushButton::clicked, this,
            [this, doc] { TraiterAction([&] { DocumentationClick(doc); }); });
    FControlesCartes.append(doc);
    TLayoutItem *itmDoc = bas->AddItem(QString(), doc);
    itmDoc->SetShowCaption(false);
    itmDoc->SetAlignHorz(ahRight);
}

void TFrAssistantsHub::LancerClick(QObject *Sender) {
    if (!Sender)
        return;
    bool ok = false;
    // A missing property converts to 0 with ok false. Testing ok keeps such a sender from
    // launching the first card, and the range test rejects an index beyond the current list.
    const int k = Sender->property(ProprieteIndexCarte).toInt(&ok);
    if (!ok || k < 0 || k >= int(FDescripteurs.size()))
        return;
    // Copied, not referenced: a refresh processed while the wizard is open replaces FDescripteurs.
    const QString id = FDescripteurs[size_t(k)].Id;
    // Whatever the wizard does, the centre is rebuilt with fresh scores once the click is over
    // (after a modal wizard has closed).
    struct TRafraichirApres {
        TFrAssistantsHub *Cadre;
        // Runs on leaving LancerClick, whether the wizard succeeded, declined or threw. Posting
        // matters because the rebuild deletes the very button whose click is still being handled.
        ~TRafraichirApres() {
            if (!Cadre->FDestruction)
                Cadre->Messenger()->Post(WM_RAFRAICHIR);
        }
    } apres{this};
    // Menus are reloaded when the launch reports success and a main window exists; the refresh of
    // the scores does not depend on either.
    if (LancerAssistant(id, FormParent()))
        if (IVelmorFenetrePrincipale *principale = RegistreActions().FenetrePrincipale())
            principale->RechargerMenus();
}

void TFrAssistantsHub::DocumentationClick(QObject *Sender) {
    if (!Sender)
        return;
    bool ok = false;
    const int k = Sender->property(ProprieteIndexCarte).toInt(&ok);
    // The empty page test comes last, after the index has been checked; a card without a help page
    // ignores the click.
    if (!ok || k < 0 || k >= int(FDescripteurs.size()) || FDescripteurs[size_t(k)].PageAide.isEmpty())
        return;
    TVelmorAide::Instance().OuvrirPageAide(FDescripteurs[size_t(k)].PageAide);
}

// ---------------------------------------------------------------------------------------------
// TFoAssistantsHub

TFoAssistantsHub::TFoAssistantsHub(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoAssistantsHub"));
    setWindowTitle(Hb("Centre des assistants — Administration & mise en place"));
    resize(1040, 680);
}

TFrBaseFicheClass TFoAssistantsHub::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrAssistantsHub>();
}

// Until the frame exists the base class supplies the parameters; afterwards the frame's own are
// the ones in use.
TCustomInfoParams *TFoAssistantsHub::GetInfoParams() {
    return FFrame ? FFrame->InfoParams() : TFoBase::GetInfoParams();
}

// Null while there is no frame, or if the frame is of another class, so callers must test the
// result.
TFrAssistantsHub *TFoAssistantsHub::Cadre() const {
    return dynamic_cast<TFrAssistantsHub *>(FFrame);
}

namespace {
// A static object, so the registration is handed over at program start without any call to this
// code. It ties the identifier to the window class and to the parameters class that the frame's
// constructor also names.
const TInscription gInscription([] {
    InscrireFenetre("{B4A7E219-6D3C-48E1-9F52-81C3E4A9D017}", FormeClasseOf<TFoAssistantsHub>(),
                    InfoParamsClassOf<TAssistantsHubInfoParams>());
});
} // namespace
