/*
 * Finds the local HTML help page that fits what the user is doing and opens it. F1, caught by an
 * event filter on the whole application once Installer has run, and requests through DemandeAide
 * both end in AfficherAide. ChercherPage then tries the page asked for, the bar action under the
 * pointer, the controls around the pointer and last the active window. OuvrirPageAide falls back
 * on the index page and rewrites the theme script before it opens the file. Clock, opener, pointer
 * and window lookups are function members with Qt defaults, and the time of the last opening holds
 * back repeated requests.
 */
#include "shell/Aide.h"

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "platform/ErrorSink.h"
#include "platform/IniFile.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Theme.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// __cxa_demangle allocates the text with malloc, hence the free once QString has its copy. When it
// fails, the raw name is returned.
QString Demangle(const char *ANom) {
    int status = 0;
    char *d = abi::__cxa_demangle(ANom, nullptr, nullptr, &status);
    QString nom = QString::fromLatin1(status == 0 && d ? d : ANom);
    std::free(d);
    return nom;
}

// The starting point of this clock has no meaning; only the difference between two readings does.
qint64 MillisecondesDepuisDemarrage() {
    // a monotonic clock: a change of the wall clock never blocks the help
    return QDeadlineTimer::current().deadline();
}

// The catalogue action of a bar item shown by a Qt action, empty when none.
QString ActionDe(const QAction *AAction) {
    if (!AAction)
        return QString();
    // The bar item is recognised as the parent of the Qt action; an action with any other parent
    // gives an empty id.
    if (const auto *item = qobject_cast<const TBarItem *>(AAction->parent()))
        return RegistreActions().IdentifiantAction(item);
    return QString();
}

// The first frame of a window: its own when it hosts one, else the first one among its controls.
TFrBaseFiche *PremierCadre(QWidget *AFenetre) {
    if (auto *fo = dynamic_cast<TFoBase *>(AFenetre))
        if (TFrBaseFiche *f = fo->GetFrame())
            return f;
    for (QWidget *w : AFenetre->findChildren<QWidget *>())
        if (auto *f = dynamic_cast<TFrBaseFiche *>(w))
            return f;
    return nullptr;
}

// Depth first over the visible controls: the first mapped frame whose page exists.
QString PageParametres(QWidget *AControle, const TIniFile &AClasses, const TVelmorAide &AAide) {
    // A hidden control ends the search for its whole branch, so frames on pages not shown cannot
    // answer.
    if (!AControle->isVisible())
        return QString();
    if (auto *f = dynamic_cast<TFrBaseFiche *>(AControle)) {
        // The key is the C++ name of the frame's real class, without its bases. An entry
        // "TFrX=general" in [Classes] gives "parametres/general"; if that page is missing, the
        // search goes on among the frame's children.
        const QString classe = Demangle(typeid(*f).name());
        const QString page = AClasses.ReadString(QStringLiteral("Classes"), classe, QString()).trimmed();
        if (!page.isEmpty() && AAide.PageExiste(QStringLiteral("parametres/") + page))
            return QStringLiteral("parametres/") + page;
    }
    // Children that are windows of their own are left out, since they are not part of what this
    // window shows.
    for (QObject *o : AControle->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow()) {
            const QString page = PageParametres(w, AClasses, AAide);
            if (!page.isEmpty())
                return page;
        }
    return QString();
}

} // namespace

QString ChaineScript(const QString &ATexte) {
    QString r = QStringLiteral("\"");
    for (const QChar c : ATexte) {
        if (c == QLatin1Char('\\'))
            r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            r += QStringLiteral("\\\"");
        else if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            // the script file is plain ASCII
            r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            r += c;
    }
    return r + QLatin1Char('"');
}

// The alpha value is dropped and an invalid colour becomes black: 255, 128, 0 gives "#ff8000".
QString CouleurScript(const QColor &ACouleur) {
    const QColor c = ACouleur.isValid() ? ACouleur : QColor(Qt::black);
    return QString::asprintf("#%.2x%.2x%.2x", c.red(), c.green(), c.blue());
}

// Names go through ChaineScript and colours are hexadecimal, so the whole text is ASCII;
// EcrireTheme relies on that when it converts to Latin-1. An empty ACouleurs gives an empty
// "couleurs" block, with "defaut" still filled.
QString TexteTheme(const QString &ASkin, const QString &APalette,
                   const QList<QPair<QString, QColor>> &ACouleurs, const TSkinDefaultColors &ADefaut) {
    const QString fin = QStringLiteral("\r\n");
    QString t = QStringLiteral("// Theme de VELMOR7, ecrit a l'appel de l'aide (unite Velmor.Aide)") + fin;
    t += QStringLiteral("window.VL7_THEME = {") + fin;
    t += QStringLiteral("  skin: ") + ChaineScript(ASkin) + QStringLiteral(", palette: ") +
         ChaineScript(APalette) + QStringLiteral(",") + fin;
    t += QStringLiteral("  couleurs: {") + fin;
    for (int i = 0; i < ACouleurs.size(); ++i)
        t += QStringLiteral("    ") + ChaineScript(ACouleurs.at(i).first) + QStringLiteral(": \"") +
             CouleurScript(ACouleurs.at(i).second) + QLatin1Char('"') +
             (i + 1 < ACouleurs.size() ? QStringLiteral(",") : QString()) + fin;
    t += QStringLiteral("  },") + fin;
    t += QStringLiteral(
             "  defaut: { fond: \"%1\", surface: \"%2\", texte: \"%3\", accent: \"%4\", entete: \"%5\" }")
             .arg(CouleurScript(ADefaut.Control), CouleurScript(ADefaut.Content),
                  CouleurScript(ADefaut.ContentText), CouleurScript(ADefaut.Selection),
                  CouleurScript(ADefaut.Header)) +
         fin;
    t += QStringLiteral("};") + fin;
    return t;
}

// Lists the class names from the real class upwards and stops before AArret, or at the root class
// if AArret is not met. An object of class B, derived from A, derived from TFrBaseFiche, gives B,
// A when AArret is "TFrBaseFiche".
QStringList ChaineClasses(const QObject *AObjet, const QString &AArret) {
    QStringList chaine;
    if (!AObjet)
        return chaine;
    const std::type_info *t = &typeid(*AObjet);
    while (t) {
        const QString nom = Demangle(t->name());
        if (nom == AArret)
            break;
        chaine << nom;
        // the primary base: the frame classes derive from one frame class (and maybe interfaces)
        if (const auto *si = dynamic_cast<const abi::__si_class_type_info *>(t))
            t = si->__base_type;
        else if (const auto *vmi = dynamic_cast<const abi::__vmi_class_type_info *>(t))
            t = vmi->__base_count > 0 ? vmi->__base_info[0].__base_type : nullptr;
        else
            t = nullptr;
    }
    return chaine;
}

// ---------------------------------------------------------------------------------------------

TVelmorAide &TVelmorAide::Instance() {
    // The application object must exist before the first call, because applicationDirPath needs it
    // and the folder is fixed from then on.
    static TVelmorAide aide(QCoreApplication::applicationDirPath() + QStringLiteral("/Aide"));
    return aide;
}

TVelmorAide::TVelmorAide(const QString &ADossier)
    : FDossier(ADossier), FHorloge(MillisecondesDepuisDemarrage),
      FOuvrir([](const QString &f) { return QDesktopServices::openUrl(QUrl::fromLocalFile(f)); }),
      FPointeur([] { return QCursor::pos(); }),
      FControleEn([](const QPoint &p) { return QApplication::widgetAt(p); }),
      FFenetreActive([] { return QApplication::activeWindow(); }) {}

// The shared instance is a static and can outlive the application object, so qApp is tested before
// the filter is removed.
TVelmorAide::~TVelmorAide() {
    if (FInstalle && qApp)
        qApp->removeEventFilter(this);
}

// Without an application nothing is marked as installed, so a later call can still succeed. A
// repeated call does nothing.
void TVelmorAide::Installer() {
    if (FInstalle || !qApp)
        return;
    qApp->installEventFilter(this);
    FInstalle = true;
}

bool TVelmorAide::eventFilter(QObject *AObjet, QEvent *AEvenement) {
    return MessageApplication(AObjet, AEvenement) || QObject::eventFilter(AObjet, AEvenement);
}

// True means that the key is consumed and goes no further. F1 with Shift or Ctrl passes on to the
// application; Alt does not prevent the help.
bool TVelmorAide::MessageApplication(QObject *, QEvent *AEvenement) {
    if (AEvenement->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(AEvenement);
    if (k->key() != Qt::Key_F1 || (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    // Repeats from a held key are consumed too, but only the first press opens a page.
    if (!k->isAutoRepeat())
        AfficherAide();
    return true;
}

// Every path returns true, so the caller sees each request as handled even when no page opens.
bool TVelmorAide::DemandeAide(int ACommande, const QString &AMotCle) {
    if (ACommande == 2 || ACommande == 13)
        return true;
    // A request up to 999 ms after the last opening, by F1 or by this method, is dropped; at 1000
    // ms it opens again. Before the first opening there is no time to compare.
    if (FDerniereOuverture && FHorloge() - *FDerniereOuverture <= 999)
        return true;
    // A keyword " X " becomes the page "actions/X". If that page is missing, ChercherPage goes on
    // with the pointer and the window.
    if ((ACommande == 257 || ACommande == 258 || ACommande == 261) && !AMotCle.trimmed().isEmpty())
        AfficherAide(QStringLiteral("actions/") + AMotCle.trimmed());
    else
        AfficherAide();
    return true;
}

QString TVelmorAide::FichierPage(const QString &APage) const {
    QString nom = APage.trimmed();
    // Backslashes are converted first, so that the tests below see one kind of separator.
    // "actions\X" gives actions/X.html in the help folder, while "../x", "a//b", "/x" and "c:x"
    // give an empty result.
    nom.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nom.isEmpty() || nom.startsWith(QLatin1Char('/')) || nom.contains(QLatin1Char(':')))
        return QString();
    // a page never lies outside the help folder
    for (const QString &segment : nom.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QString();
    return QDir(FDossier).filePath(nom + QStringLiteral(".html"));
}

bool TVelmorAide::PageExiste(const QString &APage) const {
    const QString f = FichierPage(APage);
    return !f.isEmpty() && QFileInfo(f).isFile();
}

// Returns an action id, not a page path; ChercherPage adds "actions/". A menu or tool bar covers
// several actions, so the screen position is needed to tell which one is meant.
QString TVelmorAide::PageDuBouton(QWidget *AControle, const QPoint &AEcran) const {
    if (auto *b = qobject_cast<QToolButton *>(AControle))
        return ActionDe(b->defaultAction());
    if (auto *m = qobject_cast<QMenu *>(AControle))
        return ActionDe(m->actionAt(m->mapFromGlobal(AEcran)));
    if (auto *t = qobject_cast<QToolBar *>(AControle))
        return ActionDe(t->actionAt(t->mapFromGlobal(AEcran)));
    return QString();
}

QString TVelmorAide::PageDeLaFenetre() const {
    QWidget *fenetre = FFenetreActive();
    if (!fenetre)
        return QString();
    // In an MDI window the active document decides. An area that lies in another top-level window
    // is ignored.
    if (auto *mdi = fenetre->findChild<QMdiArea *>();
        mdi && mdi->window() == fenetre && mdi->activeSubWindow() && mdi->activeSubWindow()->widget())
        fenetre = mdi->activeSubWindow()->widget();
    const QString correspondances = QDir(FDossier).filePath(QStringLiteral("parametres/classes.ini"));
    if (QFileInfo(correspondances).isFile()) {
        // The mapping is opened anew for each request and goes before the pages named after
        // classes.
        const TIniFile classes(correspondances);
        const QString page = PageParametres(fenetre, classes, *this);
        if (!page.isEmpty())
            return page;
    }
    // The most derived class comes first, so a frame without a page of its own shows the page of
    // its nearest base that has one. TFrBaseFiche itself is not tried.
    if (TFrBaseFiche *cadre = PremierCadre(fenetre))
        for (const QString &classe : ChaineClasses(cadre, QStringLiteral("TFrBaseFiche")))
            if (PageExiste(QStringLiteral("fenetres/") + classe))
                return QStringLiteral("fenetres/") + classe;
    return QString();
}

QString TVelmorAide::ChercherPage(const QString &APage) const {
    if (!APage.isEmpty() && PageExiste(APage))
        return APage;
    const QPoint ecran = FPointeur();
    QWidget *controle = FControleEn(ecran);
    if (controle) {
        const QString action = PageDuBouton(controle, ecran);
        // The action's page is not tested here. If its file is missing, OuvrirPageAide shows the
        // index and not the page of the window.
        if (!action.isEmpty())
            return QStringLiteral("actions/") + action;
        // Climbs from the control under the pointer to its parents; the nearest one that names an
        // existing page wins.
        for (QWidget *w = controle; w; w = w->parentWidget())
            if (const auto *contexte = dynamic_cast<const IAideContextuelle *>(w)) {
                const QString page = contexte->PageAide(ecran);
                if (!page.isEmpty() && PageExiste(page))
                    return page;
            }
    }
    return PageDeLaFenetre();
}

void TVelmorAide::AfficherAide(const QString &APage) {
    const QString page = ChercherPage(APage);
    // The time is stored before the opening, so an attempt that fails also holds back the requests
    // that follow it.
    FDerniereOuverture = FHorloge();
    OuvrirPageAide(page);
}

void TVelmorAide::EcrireTheme() const {
    QList<QPair<QString, QColor>> couleurs;
    const QString skin = Theme::SkinName();
    QString palette;
    // Without a skin, or with a skin that has no named colours, palette and list stay empty and
    // only the default colours are written.
    if (!skin.isEmpty()) {
        const QStringList noms = Theme::NomsCouleurs();
        if (!noms.isEmpty()) {
            palette = Theme::PaletteName();
            for (const QString &nom : noms)
                couleurs.append({nom, Theme::CouleurSkin(nom)});
        }
    }
    const QString texte = TexteTheme(skin, palette, couleurs, Theme::CouleursParDefaut());
    QFile f(QDir(FDossier).filePath(QStringLiteral("theme.js")));
    // The flush brings out errors on buffered data here, where they can still be thrown; the
    // destructor of QFile would not report them.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texte.toLatin1()) < 0 || !f.flush())
        throw Exception(QStringLiteral("Écriture de ") + f.fileName() + QStringLiteral(" : ") +
                        f.errorString());
}

void TVelmorAide::OuvrirPageAide(const QString &APage) {
    QString fichier = APage.isEmpty() ? QString() : FichierPage(APage);
    if (fichier.isEmpty() || !QFileInfo(fichier).isFile())
        fichier = FichierPage(QStringLiteral("index"));
    // This second test concerns the index itself: without it the help counts as not installed, and
    // nothing is written or opened.
    if (!QFileInfo(fichier).isFile()) {
        Prompts::ShowInformation(
            QStringLiteral("L'aide de VELMOR7 n'est pas installée.\nDossier attendu : ") +
            QDir::toNativeSeparators(FDossier));
        return;
    }
    // the page opens even when its colours cannot be refreshed
    JournaliserEchec(QStringLiteral("Aide : thème des pages"), [this] { EcrireTheme(); });
    if (!FOuvrir(fichier))
        Prompts::ShowError(QStringLiteral("La page d'aide ne peut pas être ouverte :\n") +
                           QDir::toNativeSeparators(fichier));
}
