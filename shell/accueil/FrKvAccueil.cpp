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

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

const char *const ActionConfigurer = "dossiers.accueil-groupes";

bool EstAdministrateur() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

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

QColor Rgb(uint32_t c) {
    return QColor::fromRgb(QRgb(c));
}

QLabel *Libelle(QWidget *AParent, const char *ANom) {
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(ANom));
    return l;
}

} // namespace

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
    FEdRecherche->installEventFilter(this);
    FItmRecherche = root->AddItem(QStringLiteral("ItmRecherche"), FEdRecherche);
    FItmRecherche->SetShowCaption(false);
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
    FChkDemarrage = new QCheckBox(U("Démarrer sur l'accueil (ruban masqué)"), this);
    FChkDemarrage->setObjectName(QStringLiteral("ChkDemarrage"));
    FGrpModele->AddItem(QStringLiteral("ItmDemarrage"), FChkDemarrage)->SetShowCaption(false);
    FChkInterface = new QCheckBox(U("Autoriser l'interface complète (ruban)"), this);
    FChkInterface->setObjectName(QStringLiteral("ChkInterface"));
    FGrpModele->AddItem(QStringLiteral("ItmInterfaceModele"), FChkInterface)->SetShowCaption(false);

    FLblRecherche = Libelle(this, "LblRecherche");
    FLblRecherche->setText(U("Aucune opération ne correspond à la recherche."));
    FLblRecherche->setWordWrap(true);
    FItmLblRecherche = root->AddItem(QStringLiteral("ItmLblRecherche"), FLblRecherche);
    FItmLblRecherche->SetShowCaption(false);
    FItmLblRecherche->SetVisible(false);

    // The body: the action tree of the model, the tiles, the widget column.
    FGrpCorps = root->AddGroup(QStringLiteral("GrpCorps"));
    FGrpCorps->SetDirection(ldHorizontal);
    FGrpCorps->SetShowCaption(false);
    FGrpCorps->SetShowBorder(false);
    FGrpCorps->SetAlignVert(avClient);
    FArbre = new QTreeWidget(this);
    FArbre->setObjectName(QStringLiteral("Arbre"));
    FArbre->setHeaderHidden(true);
    FArbre->setColumnCount(1);
    FArbre->setHeaderLabels({U("Actions du logiciel")});
    FItmArbre = FGrpCorps->AddItem(QStringLiteral("ItmArbre"), FArbre, U("Actions du logiciel"));
    FItmArbre->SetAlignVert(avClient);
    FSplCorps = FGrpCorps->AddSplitter(QStringLiteral("SplCorps"));
    FTuilesCtl = new TTileControl(this);
    FTuilesCtl->setObjectName(QStringLiteral("Tuiles"));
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
    FGrpWidgets->SetSize(360);
    FTuilesCtl->OnMouseMove = [this](const QPoint &p) { TuilesMouseMove(p); };
    FTuilesCtl->OnResize = [this] { TuilesResize(); };
}

TFrKvAccueil::~TFrKvAccueil() = default;

// ---------------------------------------------------------------------------------------------
// Creation, loading, refresh

void TFrKvAccueil::CreateFrame() {
    // The layout is rebuilt from the model each time: only the panel widths are kept.
    kvSt()->SetLayoutControl(nullptr);
    kvSt()->OnSaveValues = [this](QObject *) { SauverVolets(); };
    kvSt()->OnValuesLoaded = [this](QObject *) { RestaurerVolets(); };
    TFrBaseFiche::CreateFrame();

    FTuilesCtl->setToolTip(QString());
    // The banner of the group's message.
    QPalette bandeau = FGrpMessage->Widget()->palette();
    bandeau.setColor(QPalette::Window, QColor(0xFF, 0xF3, 0xCD));
    bandeau.setColor(QPalette::WindowText, QColor(0x85, 0x64, 0x04));
    FLblMessage->setPalette(bandeau);
    FLblMessage->setAutoFillBackground(true);
    FLblMessage->setMargin(6);
    QFont fb(QStringLiteral("Segoe UI"));
    fb.setPixelSize(13);
    fb.setBold(true);
    FLblMessage->setFont(fb);

    FModeleGroupe = !InfoParams()->Id().IsEmpty();
    FEdition = FModeleGroupe;
    if (FModeleGroupe) {
        if (TFoBase *hote = HostWindow(); hote && hote->IsModal()) {
            // the model shows the page as its members see it, beside room to arrange it
            const qreal dpi = hote->logicalDpiX() / 96.0;
            QScreen *ecran = QApplication::primaryScreen();
            if (QWidget *principale = QApplication::activeWindow())
                ecran = principale->screen();
            const QRect travail = ecran ? ecran->availableGeometry() : QRect(0, 0, 1100, 740);
            hote->resize(std::min(travail.width(), std::max(hote->width(), int(1100 * dpi))),
                         std::min(travail.height(), std::max(hote->height(), int(740 * dpi))));
        }
    }
    AvecDataChg([this] {
        if (FModeleGroupe) {
            FGroupe = InfoParams()->Id();
            FGroupes = ListerGroupesAccueil();
        }
        ChargerConfig();
        Construire();
    });
}

void TFrKvAccueil::ChargerConfig() {
    if (FModeleGroupe)
        FConfig = LireAccueilGroupe(FGroupe, FNomGroupe);
    else
        FConfig = LireAccueilUtilisateur();
}

void TFrKvAccueil::Actualiser(const TGUID &) {
    if (!FEdition) {
        ChargerConfig();
        if (!FRecherche.isEmpty())
            Rechercher();
    }
    Construire();
}

void TFrKvAccueil::Construire() {
    ConstruireEntete();
    ConstruireTuiles();
    ConstruireWidgets();
    MettreAJourCommandes();
}

bool TFrKvAccueil::ActionDisponible(const QString &AId) const {
    if (FModeleGroupe)
        return RegistreActions().Definition(AId) && RegistreActions().Executable(AId);
    return RegistreActions().Disponible(AId);
}

// ---------------------------------------------------------------------------------------------
// Header

void TFrKvAccueil::ConstruireEntete() {
    LayoutBase()->BeginUpdate();
    FItmMemMessage->SetVisible(FModeleGroupe);
    FItmMessage->SetVisible(!FModeleGroupe);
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
        if (s) {
            nom = s->InfoUser().FNom.trimmed();
            if (nom.isEmpty())
                nom = s->Username().trimmed();
            dossier = s->NomDossier();
            exercice = s->Nomperiode();
        }
        const QDateTime maintenant = FHorloge();
        FLblBienvenue->setText(TexteSalutation(maintenant.time(), nom));
        FLblContexte->setText(TexteContexte(maintenant.date(), dossier, exercice));
    }
    LayoutBase()->EndUpdate();
}

void TFrKvAccueil::MettreAJourCommandes() {
    LayoutBase()->BeginUpdate();
    FItmRecherche->SetVisible(!FModeleGroupe);
    FItmInterface->SetVisible(!FModeleGroupe && (InterfaceCompleteAutorisee() || !ModeAccueil()));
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
        const QSignalBlocker b1(FChkDemarrage), b2(FChkInterface);
        FChkDemarrage->setChecked(FConfig.OuvrirAuDemarrage);
        FChkInterface->setChecked(FConfig.InterfaceComplete);
    }
    FItmArbre->SetVisible(FEdition);
    FSplCorps->SetVisible(FEdition);
    LayoutBase()->EndUpdate();
}

void TFrKvAccueil::BtInterfaceClick() {
    try {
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
    FTuileSurvolee = nullptr;
    FTuilesCtl->setToolTip(QString());
    FTuilesCtl->Clear();
    FTuiles.clear();
    if (!FRecherche.isEmpty()) {
        AfficherResultats();
    } else {
        for (int i = 0; i < FConfig.Sections.size(); ++i) {
            const TAccueilSection &section = FConfig.Sections.at(i);
            if (section.TypeSection != QLatin1String("actions"))
                continue;
            TTileGroup *groupe = nullptr;
            for (const TAccueilTuile &tuile : section.Tuiles) {
                if (!ActionDisponible(tuile.Id))
                    continue;
                if (!groupe) {
                    groupe = FTuilesCtl->CreateGroup();
                    groupe->SetCaption(section.Titre);
                    groupe->SetCaptionBold(true);
                    uint32_t fond, bord, texte;
                    if (ResoudreCouleur(section.Couleur, fond, bord, texte))
                        groupe->SetCaptionColor(Rgb(bord));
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
    FItmTuiles->SetVisible(FEdition || !FTuiles.isEmpty());
    const bool aucun = !FRecherche.isEmpty() && FResultats.isEmpty();
    FItmLblRecherche->SetVisible(aucun);
    if (aucun)
        FLblRecherche->setText(U("Aucune opération permise ne correspond à « ") +
                               FEdRecherche->text().trimmed() + U(" ». Échap efface la recherche."));
}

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
    const TAccueilTaille taille = ASection.TailleTuile(ATuile);
    AItem->SetSize(TailleControle(taille));
    const TVelmorDefinitionAction *def = RegistreActions().Definition(ATuile.Id);
    if (def)
        AItem->SetGlyph(IconeImage(def->Image(), Theme::IsDark()));
    AItem->SetGlyphCentered(taille == atPetite);
    AItem->SetText(taille == atPetite || !def ? QString()
                                              : (def->Titre().isEmpty() ? def->Libelle() : def->Titre()));
    uint32_t fond, bord, texte;
    if (ResoudreCouleur(ASection.CouleurTuile(ATuile), fond, bord, texte)) {
        AItem->SetGradient(Rgb(fond), Rgb(fond));
        AItem->SetBorderColor(Rgb(bord));
        AItem->SetTextColor(Rgb(texte));
    }
}

void TFrKvAccueil::TuileClick(TTileItem *AItem) {
    if (FEdition || !AItem || AItem->Tag() < 0 || AItem->Tag() >= FTuiles.size())
        return;
    const QString id = FTuiles.at(int(AItem->Tag())).Id;
    try {
        RegistreActions().Executer(id);
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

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
    QToolTip::hideText();
}

void TFrKvAccueil::TuilesResize() {
    const int colonnes = ColonnesTuiles(FTuilesCtl->ClientWidth(), FTuilesCtl->ItemWidth(),
                                        FTuilesCtl->ItemIndent(), FTuilesCtl->IndentHorz());
    if (colonnes > 0 && colonnes != FTuilesCtl->MaxColumns())
        FTuilesCtl->SetMaxColumns(colonnes);
}

QString TFrKvAccueil::PageAide(const QPoint &AEcran) const {
    if (FTuilesCtl->isVisible()) {
        const QPoint p = FTuilesCtl->viewport()->mapFromGlobal(AEcran);
        if (FTuilesCtl->viewport()->rect().contains(p))
            if (TTileItem *item = FTuilesCtl->ItemAt(p);
                item && item->Tag() >= 0 && item->Tag() < FTuiles.size())
                return QStringLiteral("actions/") + FTuiles.at(int(item->Tag())).Id;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Widgets

void TFrKvAccueil::ConstruireWidgets() {
    // The widget column has no list to show yet: it stays hidden with its splitter.
    LayoutBase()->BeginUpdate();
    FGrpWidgets->SetVisible(false);
    FSplWidgets->SetVisible(false);
    LayoutBase()->EndUpdate();
}

void TFrKvAccueil::RafraichirWidgets(bool) {
    // Nothing to reload while the column shows no widget (ConstruireWidgets).
}

void TFrKvAccueil::SauverVolets() {
    const qreal echelle = LayoutBase()->logicalDpiX() / 96.0;
    auto sauver = [&](TLayoutElement *AElement, const char *ACle) {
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
        if (ok && largeur > 0)
            AElement->SetSize(qRound(largeur * echelle));
    };
    restaurer(FGrpWidgets, "Widgets");
    restaurer(FItmArbre, "Arbre");
}

// ---------------------------------------------------------------------------------------------
// Search

void TFrKvAccueil::EdRecherchePropertiesChange() {
    const QString texte = Normaliser(FEdRecherche->text());
    if (texte == FRecherche)
        return;
    FRecherche = texte;
    Rechercher();
    ConstruireTuiles();
}

void TFrKvAccueil::Rechercher() {
    FResultats = RechercherActions(FRecherche, RegistreActions(),
                                   [this](const QString &AId) { return ActionDisponible(AId); });
}

void TFrKvAccueil::AfficherResultats() {
    if (FResultats.isEmpty())
        return;
    TTileGroup *groupe = FTuilesCtl->CreateGroup();
    groupe->SetCaption(U("Résultats pour « ") + FEdRecherche->text().trimmed() + U(" »"));
    groupe->SetCaptionBold(true);
    const TAccueilSection aucune;
    for (const QString &id : FResultats) {
        TAccueilTuile tuile{id, atDefaut, QString()};
        bool trouvee = false;
        for (const TAccueilSection &s : FConfig.Sections) {
            if (s.TypeSection != QLatin1String("actions"))
                continue;
            for (const TAccueilTuile &t : s.Tuiles)
                if (t.Id.compare(id, Qt::CaseInsensitive) == 0) {
                    tuile.Couleur = s.CouleurTuile(t);
                    trouvee = true;
                    break;
                }
            if (trouvee)
                break;
        }
        CreerTuile(aucune, tuile, groupe);
    }
}

bool TFrKvAccueil::EdRechercheKeyDown(int AKey) {
    switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!FResultats.isEmpty()) {
            try {
                RegistreActions().Executer(FResultats.first());
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        }
        return true;
    case Qt::Key_Escape:
        if (FEdRecherche->text().isEmpty())
            return false;
        FEdRecherche->clear();
        return true;
    case Qt::Key_Down:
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
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier)
            if (EdRechercheKeyDown(k->key()))
                return true;
    }
    return TFrBaseFiche::eventFilter(o, e);
}
