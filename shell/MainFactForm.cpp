#include "shell/MainFactForm.h"

#include "data/KvDossierOpening.h"
#include "data/KvNotifications.h"
#include "data/KvPathDatabase.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/FoBase.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/DocRecoveryDialog.h"
#include "framework/documents/FrBaseDocument.h"
#include "kit/Kv7ImageKvor.h"
#include "kit/KvDataFactModule.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/BarCustomize.h"
#include "platform/bars/Bars.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/statusbar/StatusBar.h"
#include "platform/theme/Theme.h"
#include "shell/ErrorLog.h"
#include "shell/Login.h"
#include "shell/MainRibbon.h"
#include "shell/MainStatusBar.h"
#include "shell/Watchdog.h"
#include "shell/accueil/Accueil.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "shell/actions/ServicesCommandes.h"
#include "shell/tasks/ProgresTaches.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <algorithm>

bool FermetureEnCours = false;

namespace {

const char *const kTitre = "Velmor — Gestion : facturation, stocks, comptes tiers, production, trésorerie, "
                           "comptabilité, ressources humaines";

QString Tr(const char *s) {
    return QString::fromUtf8(s);
}

// What a re-login changes in the session, kept to put back when it fails.
struct TEtatSession {
    explicit TEtatSession(const TInfoUserDossier &s)
        : Username(s.Username()), Motpasse(s.Motpasse()), IdDossier(s.IdDossier()),
          SuperADmin(s.SuperADmin()), NomDossier(s.NomDossier()), DossierDbPath(s.DossierDbPath()),
          Observation(s.Observation()), Localite(s.Localite()), DateDeb(s.DateDebDos()),
          DateFin(s.DateFinDos()), PosteServeur(s.IsPosteServeur()) {}
    void Restaurer(TInfoUserDossier &s) const {
        s.SetUsername(Username);
        s.SetMotpasse(Motpasse);
        s.SetIdDossier(IdDossier);
        s.SetSuperADmin(SuperADmin);
        s.SetNomDossier(NomDossier);
        s.SetDossierDbPath(DossierDbPath);
        s.SetObservation(Observation);
        s.SetLocalite(Localite);
        s.SetDateDebDos(DateDeb);
        s.SetDateFinDos(DateFin);
        s.SetIsPosteServeur(PosteServeur);
    }
    QString Username, Motpasse;
    int32_t IdDossier;
    bool SuperADmin;
    QString NomDossier, DossierDbPath, Observation, Localite;
    TDateTime DateDeb, DateFin;
    bool PosteServeur;
};

} // namespace

TMainFactForm::TMainFactForm(QWidget *AParent) : QMainWindow(AParent) {
    setObjectName(QStringLiteral("MainFactForm"));
    setWindowTitle(Tr(kTitre));
    FMessages = new TMessenger(this);
    FMessages->OnMessage = [this](int AMsg, qintptr AParam, qintptr) { return TraiterMessage(AMsg, AParam); };
    OnArret = [] { SurveillerArret(); };

    // The ribbon: disabled until a dossier is open, its tab groups folded and the sales tab active.
    FRuban = new TMainRibbon(this);
    FRuban->Ribbon()->setEnabled(false);
    FRuban->FermerFenetres = [this] { return FermerToutesFenetres(); };
    setMenuWidget(FRuban->Ribbon());

    FMdi = new QMdiArea(this);
    FMdi->setObjectName(QStringLiteral("dxTabbedMDIManager"));
    FMdi->setViewMode(QMdiArea::TabbedView);
    FMdi->setTabsClosable(true);
    FMdi->setTabsMovable(true);
    FMdi->setDocumentMode(true);
    FMdi->setTabShape(QTabWidget::Triangular);
    setCentralWidget(FMdi);
    connect(FMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *ASub) {
        // Watched for its closing, so that its neighbour takes over (eventFilter).
        if (ASub) {
            ASub->installEventFilter(this);
            if (ASub->widget())
                ASub->widget()->installEventFilter(this);
        }
        BoutonsFenetresMdi();
    });
    FMdi->viewport()->installEventFilter(this);
    // The banner under the tabs, painted into the area's background.
    FImageKv = new Tkv7ImageKvor(this);
    FImageKv->setObjectName(QStringLiteral("ImageKv"));
    FImageKv->setEnabled(false);
    FImageKv->hide();
    FImageKv->Setindex11(0), FImageKv->Setindex12(1), FImageKv->Setindex13(2);
    FImageKv->Setindex21(0), FImageKv->Setindex22(1), FImageKv->Setindex23(2);
    FImageKv->Setindex31(0), FImageKv->Setindex32(1), FImageKv->Setindex33(2);
    FImageKv->Settitre(QStringLiteral("VELMOR 7"));
    FImageKv->Setversion(QStringLiteral(" version ") + TDatafact::VelmorVersionInfo());
    FImageKv->Setcopyright(QString());

    auto *bar = new TStatusBar(this);
    bar->setObjectName(QStringLiteral("dxStatusBar"));
    setStatusBar(bar);
    // Its panels never widen the window at a large zoom: the last ones are cut instead.
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    FStatus = std::make_unique<TMainStatusBar>(bar);
    // The background tasks put their progress bars after the fixed panels.
    TachesStatusBar = bar;
    FIndicateur = new QLabel(this);
    FIndicateur->setObjectName(QStringLiteral("IndicateurEvenements"));
    FIndicateur->setFixedSize(12, 12);
    bar->SetPanelWidget(TMainStatusBar::piNotification, FIndicateur);
    // Qt gives no portable reading of the lock keys' state: the keyboard panel stays hidden
    // rather than show a state it cannot know.
    bar->SetPanelVisible(TMainStatusBar::piKeyboard, false);

    // The zoom slider; the rescaling waits until the slider rests for 500 ms.
    FZoomTrack = new QSlider(Qt::Horizontal);
    FZoomTrack->setObjectName(QStringLiteral("ZoomTrack"));
    FZoomTrack->setRange(TMainZoom::Min, TMainZoom::Max);
    FZoomTrack->setSingleStep(TMainZoom::Step);
    FZoomTrack->setPageStep(10);
    FZoomTrack->setValue(100);
    bar->SetPanelWidget(TMainStatusBar::piZoomSlider, FZoomTrack);
    FTimerZoom = new QTimer(this);
    FTimerZoom->setObjectName(QStringLiteral("TimerZoom"));
    FTimerZoom->setInterval(500);
    connect(FZoomTrack, &QSlider::valueChanged, this, [this](int APosition) {
        if (!FZoomLoaded || flgDataChg > 0)
            return;
        ZoomApplication = APosition - ZoomWindows;
        FTimerZoom->start();
    });
    connect(FTimerZoom, &QTimer::timeout, this, [this] {
        if (FZoomTrack->isSliderDown())
            return; // the user still holds the slider
        FTimerZoom->stop();
        AppliquerZoom();
    });

    FTimerIbEvent = new QTimer(this);
    FTimerIbEvent->setSingleShot(true);
    connect(FTimerIbEvent, &QTimer::timeout, this, [this] { FIndicateur->setStyleSheet(QString()); });

    // The idle pass: at once when a reload is asked, and on a 500 ms tick for the connection watch.
    FIdle = new QTimer(this);
    FIdle->setInterval(500);
    connect(FIdle, &QTimer::timeout, this, [this] {
        ApplicationIdle();
        InfoStatusBar();
    });
    FIdle->start();

    RegistreActions().SetFenetrePrincipale(this);
    // The home page hides the ribbon in home mode; a window being destroyed ignores it.
    SetAfficherRuban([fenetre = QPointer<TMainFactForm>(this)](bool AVisible) {
        if (fenetre && !fenetre->FDestruction && fenetre->FRuban->Ribbon()->isHidden() == AVisible)
            fenetre->FRuban->Ribbon()->setVisible(AVisible);
    });
    SetFormesMainForm(this);
    LierComposants(this);
    FRuban->Ribbon()->SetMinimised(true);
    if (TRibbonTab *vente = FRuban->Ribbon()->TabByName(QStringLiteral("TabVente")))
        FRuban->Ribbon()->SetActiveTab(vente);
    FRuban->ActiverMenuApplication(false);
    if (!QApplication::windowIcon().isNull())
        FRuban->Ribbon()->ApplicationButton()->setIcon(QApplication::windowIcon());
    BoutonsFenetresMdi();
    ConnecterApparence();
    // Whoever changes the skin or palette (the dossier's settings, the skin chooser), the whole
    // window follows: the ribbon's images and the banner behind the windows.
    FEcouteurTheme = Theme::AjouterEcouteur([this] {
        FRuban->BarManager()->RefreshIcons();
        PeindreFond();
    });

    if (Datafact) {
        int style = 0;
        Datafact->loadDefaultTheme(style);
        const TDataChgGuard garde(flgDataChg);
        if (style >= 0 && style <= 5)
            FRuban->Ribbon()->SetStyle(style);
        FRuban->RemplirApparence(FRuban->Ribbon()->Style());
    }
    // The synchronisation indicator has nothing to show while no replication runs here.
    FTimerSync = new QTimer(this);
    FTimerSync->setInterval(5000);
    connect(FTimerSync, &QTimer::timeout, this, &TMainFactForm::MettreAJourSynchronisation);
    MettreAJourSynchronisation();
    InstallerIndicateurEvenements(this);
    PosterMessage(WM_RECHARGER);
}

void TMainFactForm::EvenementsLivres(bool AReplication) {
    PosterMessage(WM_INDICATEUR, AReplication ? 1 : 0);
}

TMainFactForm::~TMainFactForm() {
    FDestruction = true;
    if (TachesStatusBar == statusBar())
        TachesStatusBar = nullptr;
    // The area outlives this part of the window (it goes with the base's children) and says
    // that its windows went: nobody here listens any more.
    disconnect(FMdi, &QMdiArea::subWindowActivated, this, nullptr);
    Theme::RetirerEcouteur(FEcouteurTheme);
    FIdle->stop();
    InstallerIndicateurEvenements(nullptr);
    FRuban->ViderSousMenus();
    try {
        closedataBase();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Fermeture de l'application"));
    }
    if (RegistreActions().FenetrePrincipale() == this)
        RegistreActions().SetFenetrePrincipale(nullptr);
    if (FormesMainForm() == this)
        SetFormesMainForm(nullptr);
}

void TMainFactForm::PosterMessage(int AMsg, qintptr AParam) {
    FMessages->Post(AMsg, AParam);
}

bool TMainFactForm::TraiterMessage(int AMsg, qintptr AParam) {
    switch (AMsg) {
    case WM_INDICATEUR:
        FIndicateur->setStyleSheet(AParam ? QStringLiteral("background: red; border-radius: 6px")
                                          : QStringLiteral("background: green; border-radius: 6px"));
        FTimerIbEvent->start(300);
        return true;
    case WM_RECHARGER:
        RechargerMenus();
        return true;
    case WM_ERREUR_FATALE:
        FflgErrFatale = true;
        close();
        return true;
    default:
        return false;
    }
}

void TMainFactForm::showEvent(QShowEvent *e) {
    QMainWindow::showEvent(e);
    if (!FZoomLoaded) {
        // The system scale of the window in percent (100 at 96 DPI).
        const int scale = qRound(logicalDpiX() * 100.0 / 96.0);
        const int total = TMainZoom::Load(scale);
        {
            const TDataChgGuard garde(flgDataChg);
            FZoomTrack->setValue(total);
        }
        FZoomPrincipal = scale;
        FZoomLoaded = true;
        // A monitor of another resolution: the system scale changes and the user's offset goes.
        if (QWindow *w = windowHandle())
            connect(w, &QWindow::screenChanged, this, [this](QScreen *) {
                const int nouvelle = qRound(logicalDpiX() * 100.0 / 96.0);
                if (nouvelle == ZoomWindows)
                    return;
                const TDataChgGuard garde(flgDataChg);
                TMainZoom::ScaleChanged(nouvelle);
                FZoomTrack->setValue(ZoomWindows);
            });
        if (ZoomApplication != 0)
            AppliquerZoom();
        InfoStatusBar();
    }
    // after the layout has given the MDI area its size
    QTimer::singleShot(0, this, &TMainFactForm::PeindreFond);
}

void TMainFactForm::resizeEvent(QResizeEvent *e) {
    QMainWindow::resizeEvent(e);
    QTimer::singleShot(0, this, &TMainFactForm::PeindreFond);
}

void TMainFactForm::PeindreFond() {
    // The banner under the tabs follows the window's size.
    if (!FMdi || !FImageKv)
        return;
    const QSize taille = FMdi->viewport()->size();
    if (!taille.isEmpty()) {
        FImageKv->resize(taille);
        QPixmap fond(taille);
        fond.fill(palette().color(QPalette::Window));
        QPainter p(&fond);
        FImageKv->Dessiner(p);
        FMdi->setBackground(fond);
    }
}

bool TMainFactForm::DossierOuvert() const {
    const TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    return db && const_cast<TKvPgDataBase *>(db)->Connected();
}

void TMainFactForm::RechargerMenus() {
    RechargementDemande = true;
    QTimer::singleShot(0, this, [this] { ApplicationIdle(); });
}

void TMainFactForm::ApplicationIdle() {
    if (FDestruction || FflgErrFatale)
        return;
    TInfoUserDossier *s = InfoUserDossierExistant();
    if (s && s->AbortVelmor())
        return;
    TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    if (db && db->Handle() && db->ConnectionLost()) {
        if (FflgtryConnectToServer)
            return;
        FflgtryConnectToServer = true;
        ProposerReconnexion();
        FflgtryConnectToServer = false;
        return;
    }
    if (RechargementDemande && !(s && s->AbortVelmor()))
        InitFactAchatVenteMenu();
}

void TMainFactForm::ProposerReconnexion() {
    // The windows stay open with what was typed in them: the user reconnects and goes on, or
    // quits with the documents' recovery copies written first.
    QString texte =
        EKvPostgreSQLError::TexteConnexionPerdue() +
        QStringLiteral(" Les fenêtres ouvertes restent ouvertes.\n\nOui : se reconnecter au serveur."
                       "\nNon : quitter Velmor (les documents en cours sont gardés pour la "
                       "récupération).");
    for (;;) {
        if (Prompts::Confirm(texte, pbYesNo) != TPromptResult::Yes) {
            QuitterSansServeur();
            return;
        }
        try {
            InfoUserDossier()->ReconnecterDossier();
            Prompts::ShowInformation(QStringLiteral("La connexion au serveur de données est rétablie."));
            SuivreEnregistrementsEchoues();
            return;
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Reconnexion au serveur"));
            texte = QStringLiteral("La reconnexion au serveur de données a échoué : le serveur ne répond "
                                   "pas.\n\nOui : essayer de nouveau.\nNon : quitter Velmor (les "
                                   "documents en cours sont gardés pour la récupération).");
        }
    }
}

void TMainFactForm::SuivreEnregistrementsEchoues() {
    // A document whose save went with the link must be closed and opened again; once its window
    // is closed, the copy of its input is offered at once rather than at the next start.
    for (TFrBaseDoc *doc : findChildren<TFrBaseDoc *>()) {
        if (!doc->SaveTransactionFailed() || doc->DocSessionId().IsEmpty())
            continue;
        const TGUID session = doc->DocSessionId();
        connect(doc, &QObject::destroyed, this, [this, session] {
            QTimer::singleShot(0, this, [this, session] {
                try {
                    TFoDocRecoveryDialog::CheckAndOfferRecovery(this, {session});
                } catch (const std::exception &e) {
                    ErrorSink::Traiter(&e);
                }
            });
        });
    }
}

void TMainFactForm::QuitterSansServeur() {
    // Nothing can be saved without the server: each open document writes its recovery copy
    // now, and the windows close without asking, the copies being offered at the next start.
    for (TFrBaseDoc *doc : findChildren<TFrBaseDoc *>())
        doc->RecoveryTimerTimer();
    FflgErrFatale = true;
    close();
}

bool TMainFactForm::ActionAccessible(const QString &AId) {
    return FRuban->ActionAccessible(AId);
}

QWidget *TMainFactForm::RibbonMain() const {
    return FRuban->Ribbon();
}

bool TMainFactForm::FermerAutresFenetres() {
    // MDI windows from the last opened to the first.
    QList<QMdiSubWindow *> subs = FMdi->subWindowList(QMdiArea::CreationOrder);
    for (int i = int(subs.size()) - 1; i >= 0; --i) {
        QPointer<QMdiSubWindow> sub = subs[i];
        if (!sub)
            continue;
        sub->close();
        QCoreApplication::processEvents();
        if (sub && sub->isVisible())
            return false;
    }
    // Then the other visible top-level windows.
    const QList<QWidget *> tops = QApplication::topLevelWidgets();
    for (int i = int(tops.size()) - 1; i >= 0; --i) {
        QPointer<QWidget> w = tops[i];
        if (!w || w == this || !w->isVisible() || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::Popup)
            continue;
        w->close();
        QCoreApplication::processEvents();
        if (w && w->isVisible())
            return false;
    }
    return true;
}

bool TMainFactForm::FermerToutesFenetres() {
    const bool sauve = FermetureEnCours;
    FermetureEnCours = true;
    bool ok = false;
    try {
        ok = FermerAutresFenetres();
    } catch (...) {
        FermetureEnCours = sauve;
        throw;
    }
    FermetureEnCours = sauve;
    return ok;
}

void TMainFactForm::FermerFenetres() {
    FermerAutresFenetres();
}

void TMainFactForm::closeEvent(QCloseEvent *e) {
    if (FflgErrFatale) {
        e->accept();
        return;
    }
    // Every other window is asked first; one that refuses keeps the program open.
    FermetureEnCours = true;
    try {
        if (!FermerAutresFenetres()) {
            FermetureEnCours = false;
            FflgtryConnectToServer = false;
            e->ignore();
            return;
        }
        FermetureEnCours = false;
        e->accept();
        if (OnArret)
            OnArret();
    } catch (const std::exception &ex) {
        FermetureEnCours = false;
        e->ignore();
        ErrorSink::Journaliser(ex, QStringLiteral("Fermeture de l'application"));
        Prompts::ShowError(MessageException(ex));
        RechargementDemande = true;
    }
}

void TMainFactForm::closedataBase() {
    if (FflgErrFatale)
        return;
    TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    if (!db || !db->Connected())
        return;
    if (db->TransactionLevel() > 0) {
        // An operation was interrupted with its transaction open: its work is not kept.
        const Exception e(QStringLiteral("Transaction non terminée annulée à la fermeture (niveau %1)")
                              .arg(db->TransactionLevel()));
        ErrorSink::Journaliser(e, QStringLiteral("Fermeture de l'application"));
        db->Rollback();
    }
    if (TInfoUserDossier *s = InfoUserDossierExistant())
        Disconnect(*s);
    if (db->Connected())
        db->SetConnected(false);
}

bool TMainFactForm::Connecting(bool Aprompt) {
    RechargementDemande = false;
    TInfoUserDossier *s = InfoUserDossier();
    const bool ouvert = DossierOuvert();
    const TEtatSession avant(*s);
    if (!s->SuperADmin() && Aprompt) {
        bool ok = false;
        try {
            ok = TLogin(*s, ouvert).GetUserPassword();
        } catch (const std::exception &e) {
            if (!ouvert)
                throw;
            // The open dossier stays: only this login failed.
            avant.Restaurer(*s);
            ErrorSink::Journaliser(e, QStringLiteral("Connexion"));
            Prompts::ShowError(MessageUtilisateur(e));
            return false;
        }
        if (!ok) {
            if (!ouvert)
                s->ArretVelmor();
            else
                avant.Restaurer(*s);
            return false;
        }
    }
    if (ouvert) {
        if (!FermerToutesFenetres()) {
            avant.Restaurer(*s);
            return false;
        }
        Disconnect(*s);
    }
    if (s->SuperADmin()) {
        FRuban->ActiverMenuApplication(false);
        FRuban->Ribbon()->setEnabled(false);
        setWindowTitle(Tr(kTitre));
        // The dossier list of the administration opens when it is part of the program.
        OuvrirFenetreParClasse(QStringLiteral("TFoKvListDossiers"));
        return true;
    }
    FacturationConnect(*s, false, 0);
    if (s->AbortVelmor())
        return false;
    LoadThemeFromRegistry(QString());
    return !s->AbortVelmor();
}

void TMainFactForm::LoadThemeFromRegistry(const QString &Astatus) {
    TInfoUserDossier *s = InfoUserDossier();
    if (Datafact) {
        const TDataChgGuard garde(flgDataChg);
        int style = 0;
        Datafact->loadTheme(NomBaseDossier(), style);
        FRuban->Ribbon()->SetMinimised(!Datafact->LoadRubanVisible());
        if (style >= 0 && style <= 5)
            FRuban->Ribbon()->SetStyle(style);
        FRuban->RemplirApparence(FRuban->Ribbon()->Style());
    }
    FStatutTitre = Astatus;
    MettreAJourTitre();
    setToolTip(s->NomDossier());
}

void TMainFactForm::InitFactAchatVenteMenu() {
    const bool ouverture = !DossierOuvert();
    if (ouverture) {
        setWindowTitle(Tr(kTitre));
        setToolTip(QString());
        if (!Connecting(true))
            return;
    }
    TInfoUserDossier *s = InfoUserDossier();
    if (s->AbortVelmor() || !DossierOuvert())
        return;
    RechargementDemande = false;
    ReconstruireRuban(false);
    try {
        ActualiserAccueils();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Actualisation de l'accueil"));
    }
    OuvrirAccueilAuDemarrage();
    OffrirRecuperation();
    SignalerSymIdentiteAbsente();
    // A reload of the menus leaves the customer display as the user left it.
    if (ouverture)
        OuvrirEcranClient();
}

void TMainFactForm::OuvrirDossier() {
    // Nothing is disconnected under a window that refuses to close.
    if (DossierOuvert() && !FermerToutesFenetres())
        return;
    if (!Connecting(true))
        return;
    TInfoUserDossier *s = InfoUserDossier();
    if (s->AbortVelmor() || !DossierOuvert())
        return;
    RechargementDemande = false;
    ReconstruireRuban(true);
    FAccueilPropose = false;
    OuvrirAccueilAuDemarrage();
    OffrirRecuperation();
    SignalerSymIdentiteAbsente();
    OuvrirEcranClient();
}

void TMainFactForm::OuvrirEcranClient() {
    if (const auto &ouvrir = ServicesCommandes().OuvrirEcranClientAuDossier)
        TraiterAction([&] { ouvrir(this); });
}

void TMainFactForm::OffrirRecuperation() {
    try {
        TFoDocRecoveryDialog::CheckAndOfferRecovery(this);
    } catch (const std::exception &e) {
        // The recovery folder cannot be read: the user hears of it, and the dossier stays open.
        ErrorSink::Traiter(&e);
    }
}

void TMainFactForm::OuvrirAccueilAuDemarrage() {
    if (FAccueilPropose)
        return;
    FAccueilPropose = true;
    try {
        AccueilAuDemarrage();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Ouverture de l'accueil"));
        if (FRuban->Ribbon()->isHidden())
            FRuban->Ribbon()->show();
    }
}

void TMainFactForm::SignalerSymIdentiteAbsente() {
    TInfoUserDossier *s = InfoUserDossier();
    if (!s->SymIdentiteAbsente() ||
        s->NomDossier().compare(FSymIdentiteSignaleePour, Qt::CaseInsensitive) == 0)
        return;
    FSymIdentiteSignaleePour = s->NomDossier();
    const QString texte =
        Tr("Le schéma SymmetricDS est présent sur le dossier « %1 », mais l'identité du nœud est absente "
           "(enregistrement auprès du serveur non abouti).\r\n\r\nLe dossier est ouvert en lecture seule "
           "afin "
           "de préserver l'intégrité des données.\r\n\r\nOuvrir l'écran Synchronisation pour diagnostiquer, "
           "corriger ou désactiver le nœud ?")
            .arg(s->NomDossier());
    if (Prompts::Ask(TPromptKind::Warning, texte, pbYesNo) == TPromptResult::Yes)
        RegistreActions().Executer(QStringLiteral("dossiers.synchronisation"));
}

// ---------------------------------------------------------------------------------------------
// Status bar and zoom

void TMainFactForm::MettreAJourTitre() {
    // "Velmor — dossier [exercice]", and the status when one is given; the exercise follows the
    // period the user picks.
    TInfoUserDossier *s = InfoUserDossierExistant();
    if (!s || s->NomDossier().isEmpty() || !DossierOuvert())
        return;
    QString titre = QStringLiteral("Velmor — ") + s->NomDossier();
    if (!s->Nomperiode().isEmpty())
        titre += QStringLiteral(" [") + s->Nomperiode() + QLatin1Char(']');
    if (!FStatutTitre.trimmed().isEmpty())
        titre += QLatin1Char(' ') + FStatutTitre.trimmed();
    if (windowTitle() != titre)
        setWindowTitle(titre);
}

void TMainFactForm::InfoStatusBar() {
    MettreAJourTitre();
    TMainStatusInfo info;
    if (TInfoUserDossier *s = InfoUserDossierExistant()) {
        info.UserName = s->Username();
        info.DossierName = s->NomDossier();
        info.ExerciceName = s->Nomperiode();
    }
    info.Hint = statusTip();
    FStatus->InfoStatusBar(info);
}

void TMainFactForm::SetZoomValue(int AOffset) {
    FZoomTrack->setValue(TMainZoom::ClampTotal(AOffset + ZoomWindows));
}

void TMainFactForm::AppliquerZoom() {
    const int total = TMainZoom::SetTotal(ZoomWindows + ZoomApplication);
    setUpdatesEnabled(false);
    FRuban->Ribbon()->BeginUpdate();
    RedimensionnerFenetrePrincipale(FZoomPrincipal, total);
    FZoomPrincipal = total;
    FRuban->Ribbon()->EndUpdate();
    for (QMdiSubWindow *sub : FMdi->subWindowList()) {
        if (auto *w = dynamic_cast<TFoBase *>(sub->widget()))
            w->AjusterZoom(total);
    }
    setUpdatesEnabled(true);
    if (FZoomTrack->value() != total) {
        const QSignalBlocker block(FZoomTrack);
        FZoomTrack->setValue(total);
    }
    InfoStatusBar();
}

void TMainFactForm::wheelEvent(QWheelEvent *e) {
    if (e->modifiers() != Qt::ControlModifier || e->angleDelta().y() == 0) {
        QMainWindow::wheelEvent(e);
        return;
    }
    // Consumed even at the limits.
    if (const auto offset = TMainZoom::WheelOffset(e->angleDelta().y() > 0))
        SetZoomValue(*offset);
    e->accept();
}

void TMainFactForm::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Asterisk &&
        e->modifiers() == (Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier)) {
        // What the window is drawn with, for support calls about sizes and fonts.
        const QFont f = font();
        Prompts::ShowInformation(
            QStringLiteral("Class ->Name:") + QString::fromLatin1(metaObject()->className()) +
            QStringLiteral(" font ->name:") + f.family() + QStringLiteral(" Font->size: ") +
            QString::number(f.pointSize()) + QStringLiteral(" Font->height: ") +
            QString::number(-QFontMetrics(f).height()) + QStringLiteral("\r\n") +
            QStringLiteral("Echelle : ") + QString::number(ZoomWindows + ZoomApplication));
        e->accept();
        return;
    }
    if (e->modifiers() == (Qt::ControlModifier | Qt::KeypadModifier)) {
        std::optional<int> offset;
        switch (e->key()) {
        case Qt::Key_Plus:
            offset = TMainZoom::WheelOffset(true);
            break;
        case Qt::Key_Minus:
            offset = TMainZoom::WheelOffset(false);
            break;
        case Qt::Key_0:
            offset = 0;
            break;
        default:
            QMainWindow::keyPressEvent(e);
            return;
        }
        if (offset)
            SetZoomValue(*offset);
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TMainFactForm::ActionNonMigree(const QString &AFeature) {
    Prompts::ShowInformation(TexteFonctionnaliteEnMigration(AFeature));
}

// ---------------------------------------------------------------------------------------------
// Ribbon and appearance

void TMainFactForm::ReconstruireRuban(bool AFermer) {
    if (AFermer && !FermerToutesFenetres())
        return;
    FRuban->Reconstruire();
    BoutonsFenetresMdi(); // the rebuild showed every button
    TInfoUserDossier *s = InfoUserDossierExistant();
    FRuban->Ribbon()->setEnabled(!(s && s->SuperADmin()));
    MettreAJourSynchronisation();
}

QString TMainFactForm::NomBaseDossier() const {
    TInfoUserDossier *s = InfoUserDossierExistant();
    if (!s || s->DossierDbPath().isEmpty())
        return QString();
    return QFileInfo(GetPathDatabase(s->DossierDbPath()).FDatabaseName).completeBaseName();
}

void TMainFactForm::SauverTheme() {
    const QString base = NomBaseDossier();
    if (!Datafact || base.isEmpty())
        return;
    Datafact->SaveTheme(base, Theme::SkinName(), Theme::PaletteName(), FRuban->Ribbon()->Style());
}

void TMainFactForm::setStyleruban(int AStyle) {
    if (AStyle < 0 || AStyle > 5)
        return;
    FRuban->Ribbon()->SetStyle(AStyle);
    SauverTheme();
}

void TMainFactForm::ConnecterApparence() {
    FRuban->btnSkinChooser()->OnChange = [this](QObject *) {
        if (flgDataChg > 0 || FRuban->flgDataChg > 0)
            return;
        const QString skin = FRuban->btnSkinChooser()->Combo()->currentData().toString();
        if (skin.isEmpty())
            return;
        setUpdatesEnabled(false);
        Theme::AppliquerTheme(skin);
        setUpdatesEnabled(true);
        // The ribbon's icons follow a dark or light skin.
        FRuban->BarManager()->RefreshIcons();
        FRuban->RemplirApparence(FRuban->Ribbon()->Style());
        SauverTheme();
        PeindreFond();
    };
    FRuban->btSkinPaletteChooser()->OnChange = [this](QObject *) {
        if (flgDataChg > 0 || FRuban->flgDataChg > 0)
            return;
        const QString palette = FRuban->btSkinPaletteChooser()->Combo()->currentData().toString();
        if (palette.isEmpty())
            return;
        Theme::AppliquerTheme(Theme::SkinName(), palette);
        SauverTheme();
        PeindreFond();
    };
    FRuban->btStyleRuban()->OnChange = [this](QObject *) {
        if (flgDataChg > 0 || FRuban->flgDataChg > 0)
            return;
        setStyleruban(FRuban->btStyleRuban()->ItemIndex());
    };
    FRuban->Ribbon()->OnMinimisedChanged = [this](bool AMinimised) {
        if (flgDataChg > 0 || NomBaseDossier().isEmpty() || !Datafact)
            return;
        Datafact->SaveRubanVisible(AMinimised ? 0 : 1);
    };
    // The new-version toggle flips the session's setting; the button follows it.
    if (TBarItem *b = FRuban->Item(QStringLiteral("btCheckVelmorNewVersion")))
        b->OnClick = [this](QObject *) {
            TInfoUserDossier *s = InfoUserDossierExistant();
            if (!s)
                return;
            FRuban->MettreAJourNouvelleVersion(s->ToggleCheckVelmorUpdateVersion());
        };
}

void TMainFactForm::BoutonsFenetresMdi() {
    const bool fenetres = !FMdi->subWindowList().isEmpty();
    if (TBarItem *b = FRuban->Item(QStringLiteral("btnFermerTout"))) {
        if (b->Visible() == ivAlways && !fenetres)
            b->SetVisible(ivNever);
        else if (b->Visible() == ivNever && fenetres && RegistreActions().BoutonAutorise(b))
            b->SetVisible(ivAlways);
    }
    // The tabs: the window's caption as it reads (the area hands the tab bar the bare title, in
    // which a "&" would turn into a mnemonic and vanish), a hint with the caption, a close
    // button on the active one only. The area keeps its windows in the order of its tabs.
    if (auto *tabs = FMdi->findChild<QTabBar *>()) {
        const QList<QMdiSubWindow *> subs = FMdi->subWindowList(QMdiArea::CreationOrder);
        for (int i = 0; i < tabs->count(); ++i) {
            if (subs.size() == tabs->count()) {
                QString titre = subs.at(i)->windowTitle();
                titre.replace(QStringLiteral("[*]"),
                              subs.at(i)->isWindowModified() ? QStringLiteral("*") : QString());
                if (!titre.isEmpty()) {
                    QString texte = titre;
                    texte.replace(u'&', QStringLiteral("&&"));
                    if (tabs->tabText(i) != texte)
                        tabs->setTabText(i, texte);
                    tabs->setTabToolTip(i, titre);
                }
            } else {
                tabs->setTabToolTip(i, tabs->tabText(i));
            }
            if (QWidget *fermer = tabs->tabButton(i, QTabBar::RightSide))
                fermer->setVisible(i == tabs->currentIndex());
        }
    }
}

void TMainFactForm::MettreAJourSynchronisation() {
    // No replication service runs beside this program: the indicator stays hidden while the
    // dossier connection is up, and its timer rests.
    TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    if (db && db->Handle() && db->ConnectionLost())
        return;
    FStatus->Bar()->SetPanelVisible(TMainStatusBar::piSynchronisation, false);
    FTimerSync->stop();
}

void TMainFactForm::RedimensionnerFenetrePrincipale(int ADe, int AVers) {
    if (ADe <= 0 || AVers <= 0 || ADe == AVers)
        return;
    const double facteur = double(AVers) / ADe;
    // The ribbon draws its texts and images at its own zoom (tabs, captions, buttons, the tab
    // row's bars); the status bar's texts scale with their fonts.
    if (ZoomWindows > 0)
        FRuban->Ribbon()->SetZoom(qRound(100.0 * AVers / ZoomWindows));
    MettreAEchellePolice(statusBar(), facteur);
    for (QWidget *w : statusBar()->findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_SetFont))
            MettreAEchellePolice(w, facteur);
}

void TMainFactForm::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::MiddleButton && e->buttons() == Qt::MiddleButton) {
        PersonnaliserBarres(FRuban->BarManager(), this);
        e->accept();
        return;
    }
    QMainWindow::mousePressEvent(e);
}

bool TMainFactForm::eventFilter(QObject *AObject, QEvent *AEvent) {
    // A window retitled: the area sets its tab's text after this filter has run.
    if (AEvent->type() == QEvent::WindowTitleChange && FMdi && AObject != this)
        QTimer::singleShot(0, this, [this] { BoutonsFenetresMdi(); });
    if (AEvent->type() == QEvent::Close && FMdi) {
        // The area would activate the next window in its order, the first tab after the last:
        // the tab beside the closed one takes over, the one on its left after the last tab.
        auto *sub = qobject_cast<QMdiSubWindow *>(AObject);
        if (!sub)
            if (auto *w = qobject_cast<QWidget *>(AObject))
                sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (sub && sub->mdiArea() == FMdi && sub == FMdi->activeSubWindow()) {
            const int index = int(FMdi->subWindowList(QMdiArea::CreationOrder).indexOf(sub));
            QPointer<QMdiSubWindow> fermee = sub;
            QTimer::singleShot(0, this, [this, index, fermee] {
                if (fermee && !fermee->isHidden())
                    return; // the closing was refused
                QList<QMdiSubWindow *> restantes;
                for (QMdiSubWindow *w : FMdi->subWindowList(QMdiArea::CreationOrder))
                    if (w != fermee && !w->isHidden())
                        restantes << w;
                if (!restantes.isEmpty())
                    FMdi->setActiveSubWindow(restantes.at(std::clamp(index, 0, int(restantes.size()) - 1)));
            });
        }
    }
    if (AObject == FMdi->viewport() && AEvent->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(AEvent);
        TInfoUserDossier *s = InfoUserDossierExistant();
        // The banner's right click opens the dossier list in administrator mode.
        if (m->button() == Qt::RightButton && s && s->SuperADmin()) {
            OuvrirFenetreParClasse(QStringLiteral("TFoKvListDossiers"));
            return true;
        }
        if (m->button() == Qt::MiddleButton && m->buttons() == Qt::MiddleButton) {
            PersonnaliserBarres(FRuban->BarManager(), this);
            return true;
        }
    }
    return QMainWindow::eventFilter(AObject, AEvent);
}
