#pragma once
// TMainFactForm: the main window. Its client area is a tabbed MDI area that hosts every other
// window; the ribbon's place sits above it. From the idle pass it opens the dossier (login, then
// the dossier connection) when the reload flag is set and watches the dossier connection: when
// the connection is lost the window closes. Closing closes every other window (a window that
// refuses keeps the program open) and starts the shutdown watchdog; destroying it rolls back a
// transaction left open and closes the session.

#include "data/KvNotifications.h"
#include "shell/ActionsRegistry.h"

#include <QtWidgets/QMainWindow>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QSlider;
class TMainStatusBar;
class TMainRibbon;
class TMessenger;
class QTimer;
class TInfoUserDossier;
class Tkv7ImageKvor;

// All windows are being closed (the home page then accepts to close).
extern bool FermetureEnCours;

class TMainFactForm : public QMainWindow, public IVelmorFenetrePrincipale, public IIndicateurEvenements {
    Q_OBJECT
public:
    static constexpr int WM_INDICATEUR = 0x862A;
    static constexpr int WM_RECHARGER = 0x862B;
    static constexpr int WM_ERREUR_FATALE = 0x862C;

    explicit TMainFactForm(QWidget *AParent = nullptr);
    ~TMainFactForm() override;

    // IVelmorFenetrePrincipale
    void OuvrirDossier() override;
    void FermerFenetres() override;
    void RechargerMenus() override;
    bool ActionAccessible(const QString &AId) override;

    // One idle pass: on the main window's 500 ms tick, and at once when a menu reload is asked.
    void ApplicationIdle();
    // The dossier's link was lost: reconnect in place, or quit keeping the recovery copies.
    void ProposerReconnexion();
    void SuivreEnregistrementsEchoues();
    void QuitterSansServeur();
    // Login and dossier connection (Aprompt: ask the login).
    bool Connecting(bool Aprompt);
    void InitFactAchatVenteMenu();
    void LoadThemeFromRegistry(const QString &Astatus);
    void SignalerSymIdentiteAbsente();
    // The documents a previous session left unsaved, offered once a dossier is open.
    void OffrirRecuperation();
    // The customer display, when the workstation shows one.
    void OuvrirEcranClient();
    // Ends a transaction left open (rolled back, logged) and closes the session.
    void closedataBase();

    // Refreshes the status panels (user, dossier, response time, zoom, hint).
    void InfoStatusBar();
    // Zoom of the whole application: the slider goes to AOffset + ZoomWindows.
    void SetZoomValue(int AOffset);
    // Tells the user that AFeature is not available yet in this version.
    static void ActionNonMigree(const QString &AFeature);
    TMainStatusBar *StatusPanels() const { return FStatus.get(); }
    QSlider *ZoomTrack() const { return FZoomTrack; }

    QMdiArea *MdiArea() const { return FMdi; }
    QWidget *RibbonMain() const;
    TMainRibbon *Ruban() const { return FRuban; }
    // Applies a ribbon style (0 to 5; other indexes do nothing) and saves the appearance.
    void setStyleruban(int AStyle);
    // Programmatic changes of the appearance controls are bracketed by this counter.
    int flgDataChg = 0;
    bool flgErrFatale() const { return FflgErrFatale; }
    bool DossierOuvert() const;
    // Called where shutdown starts (the watchdog by default; tests replace it).
    std::function<void()> OnArret;

    // A batch of change notifications: the indicator message, 1 when it held a replication event.
    void EvenementsLivres(bool AReplication) override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // Ctrl + wheel and Ctrl + numeric-pad "+", "-", "0" zoom the application.
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Paints the banner as the background of the MDI area, at the area's current size.
    void PeindreFond();
    // A middle click opens the customisation of the bars.
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    // Closes every window but this one, from the last to the first; false when one refused.
    bool FermerAutresFenetres();
    bool FermerToutesFenetres();
    // The window's private messages: a post replaces a copy of the same number still queued.
    void PosterMessage(int AMsg, qintptr AParam = 0);
    bool TraiterMessage(int AMsg, qintptr AParam);

    // The ribbon rebuild for the open dossier (AFermer: close every window first).
    void ReconstruireRuban(bool AFermer);
    // Saves the skin, palette and ribbon style of the open dossier.
    void SauverTheme();
    QString NomBaseDossier() const;
    void ConnecterApparence();
    // Rescales the main window's own bars from one zoom to another.
    void RedimensionnerFenetrePrincipale(int ADe, int AVers);
    void MettreAJourSynchronisation();
    // The window's title from the open dossier, its exercise and the status text.
    void MettreAJourTitre();
    QString FStatutTitre;
    int FEcouteurTheme = 0;
    void BoutonsFenetresMdi();

    TMessenger *FMessages;
    QMdiArea *FMdi;
    TMainRibbon *FRuban;
    int FZoomPrincipal = 100;
    QTimer *FTimerSync;
    Tkv7ImageKvor *FImageKv;
    QLabel *FIndicateur;
    QTimer *FIdle;
    QTimer *FTimerIbEvent;
    std::unique_ptr<TMainStatusBar> FStatus;
    QSlider *FZoomTrack;
    QTimer *FTimerZoom;
    bool FZoomLoaded = false;
    // Applies ZoomWindows + ZoomApplication to every open window and stores the pair.
    void AppliquerZoom();
    bool FAccueilPropose = false;
    // Offers the home page once per opened dossier, as the group's home model says.
    void OuvrirAccueilAuDemarrage();
    QString FSymIdentiteSignaleePour;
    bool FflgErrFatale = false;
    bool FflgtryConnectToServer = false;
    bool FDestruction = false;
};
