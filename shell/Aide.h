#pragma once
// The help of the program: a folder of HTML pages ("Aide" beside the program) opened in the
// user's browser. F1 (and the program's help requests) find the page that fits the point under
// the mouse or the active window: the catalogue action of a ribbon or bar button, a control that
// names its own page (IAideContextuelle), a settings frame mapped in "parametres/classes.ini",
// then "fenetres/" + the class of the window's frame or of one of its ancestor frames. Before a
// page opens, "theme.js" is written beside the pages with the colours of the current skin, so the
// pages look like the program. Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <functional>
#include <optional>

class QWidget;
struct TSkinDefaultColors;

// A control or frame that names the help page of a point of the screen (empty: none).
class IAideContextuelle {
public:
    virtual ~IAideContextuelle() = default;
    virtual QString PageAide(const QPoint &AEcran) const = 0;
};

class TVelmorAide : public QObject {
public:
    // The one launcher of the program, its folder "Aide" beside the program.
    static TVelmorAide &Instance();
    explicit TVelmorAide(const QString &ADossier);
    ~TVelmorAide() override;

    // Watches the application's key presses for F1.
    void Installer();
    QString Dossier() const { return FDossier; }
    void SetDossier(const QString &v) { FDossier = v; }
    // Milliseconds since the system started (tests set theirs).
    void SetHorloge(std::function<qint64()> v) { FHorloge = std::move(v); }
    // Opens a page file (the desktop's browser by default; tests record).
    void SetOuvrir(std::function<bool(const QString &AFichier)> v) { FOuvrir = std::move(v); }
    // The point of the screen asked about (the mouse cursor by default), the control there and
    // the active window (the platform's by default; tests set theirs).
    void SetPointeur(std::function<QPoint()> v) { FPointeur = std::move(v); }
    void SetControleEn(std::function<QWidget *(const QPoint &)> v) { FControleEn = std::move(v); }
    void SetFenetreActive(std::function<QWidget *()> v) { FFenetreActive = std::move(v); }

    // A key press of the application: F1 without Shift or Ctrl opens the help once per press.
    // True when the event was consumed.
    bool MessageApplication(QObject *AObjet, QEvent *AEvenement);
    // A help request of the program: a command and its keyword (command 257, 258 or 261 ask for
    // the page of the keyword's action). Requests within a second of the last opening are
    // ignored. Always true (handled).
    bool DemandeAide(int ACommande, const QString &AMotCle);
    // Finds the page that fits (the given one first) and opens it.
    void AfficherAide(const QString &APage = QString());
    // Opens that page, or the index when it has no file; says so when the help is not installed.
    void OuvrirPageAide(const QString &APage = QString());
    // The page AfficherAide would choose, without opening it (empty: the index).
    QString ChercherPage(const QString &APage = QString()) const;
    // The file of a page: the path under the folder plus ".html"; empty for a name that would
    // leave the folder (a "..", "." or empty segment, an absolute path).
    QString FichierPage(const QString &APage) const;
    bool PageExiste(const QString &APage) const;

protected:
    bool eventFilter(QObject *AObjet, QEvent *AEvenement) override;

private:
    QString PageDuBouton(QWidget *AControle, const QPoint &AEcran) const;
    QString PageDeLaFenetre() const;
    void EcrireTheme() const;

    QString FDossier;
    std::function<qint64()> FHorloge;
    std::function<bool(const QString &)> FOuvrir;
    std::function<QPoint()> FPointeur;
    std::function<QWidget *(const QPoint &)> FControleEn;
    std::function<QWidget *()> FFenetreActive;
    std::optional<qint64> FDerniereOuverture;
    bool FInstalle = false;
};

// A text as a script string: between double quotes, each backslash doubled, each double quote
// preceded by a backslash, characters outside ASCII as \uXXXX.
QString ChaineScript(const QString &ATexte);
// "#rrggbb" in lower case.
QString CouleurScript(const QColor &ACouleur);
// The text of "theme.js" for a skin, its palette, the palette's named colours and the default
// colours of the look (lines ended by CR LF).
QString TexteTheme(const QString &ASkin, const QString &APalette,
                   const QList<QPair<QString, QColor>> &ACouleurs, const TSkinDefaultColors &ADefaut);
// The class names of an object, its own first, then each ancestor up to (not including) AArret;
// the whole chain when AArret is not met.
QStringList ChaineClasses(const QObject *AObjet, const QString &AArret);
