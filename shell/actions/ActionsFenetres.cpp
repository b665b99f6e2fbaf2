// Commands of the main window's MDI windows: the home page, closing every window, the cascade,
// the two tilings, the arrangement of minimised windows and the reset of the user's saved
// window settings. Registered with the action catalogue when the shell is loaded.

#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/accueil/Accueil.h"
#include "shell/actions/OuvrirFenetreParClasse.h"

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <algorithm>

namespace {

// The MDI area of the main window, nullptr before the main window is installed.
QMdiArea *ZoneMdi() {
    auto *main = qobject_cast<QMainWindow *>(FormesMainForm());
    return main ? qobject_cast<QMdiArea *>(main->centralWidget()) : nullptr;
}

// The shown MDI windows, minimised or not, the front one first.
QList<QMdiSubWindow *> Fenetres(QMdiArea *AZone, bool AMinimisees) {
    QList<QMdiSubWindow *> list = AZone->subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](QMdiSubWindow *w) { return !w->isVisible() || w->isMinimized() != AMinimisees; }),
        list.end());
    return list;
}

// Where the tiled windows go: the whole area, less the bottom row of minimised windows.
QRect ZoneMosaique(QMdiArea *AZone) {
    QRect zone = AZone->viewport()->rect();
    int hauteurIcones = 0;
    for (QMdiSubWindow *w : Fenetres(AZone, true))
        hauteurIcones = std::max(hauteurIcones, w->height());
    zone.setBottom(zone.bottom() - hauteurIcones);
    return zone;
}

// Tiles the windows that are not minimised: one above another, each as wide as the area
// (Qt::Vertical), or side by side, each as high as the area (Qt::Horizontal).
void Mosaique(Qt::Orientation ASens) {
    QMdiArea *zone = ZoneMdi();
    if (!zone)
        return;
    const QList<QMdiSubWindow *> fenetres = Fenetres(zone, false);
    if (fenetres.isEmpty())
        return;
    const QRect r = ZoneMosaique(zone);
    const int n = int(fenetres.size());
    const int total = ASens == Qt::Vertical ? r.height() : r.width();
    for (int i = 0; i < n; ++i) {
        const int debut = total * i / n;
        const int fin = total * (i + 1) / n;
        QMdiSubWindow *w = fenetres[i];
        if (w->isMaximized())
            w->showNormal();
        if (ASens == Qt::Vertical)
            w->setGeometry(r.left(), r.top() + debut, r.width(), fin - debut);
        else
            w->setGeometry(r.left() + debut, r.top(), fin - debut, r.height());
    }
}

void Cascade(const TVelmorDefinitionAction &) {
    if (QMdiArea *zone = ZoneMdi())
        zone->cascadeSubWindows();
}

// Lines the minimised windows up along the bottom of the area, left to right, starting a new
// row above when one is full.
void ReorganiserIcones(const TVelmorDefinitionAction &) {
    QMdiArea *zone = ZoneMdi();
    if (!zone)
        return;
    const QRect r = zone->viewport()->rect();
    QList<QMdiSubWindow *> icones = Fenetres(zone, true);
    std::reverse(icones.begin(), icones.end()); // the oldest first, on the left
    int x = r.left();
    int bas = r.bottom() + 1;
    int hauteurRangee = 0;
    for (QMdiSubWindow *w : icones) {
        const QSize s = w->size();
        if (x > r.left() && x + s.width() > r.right() + 1) {
            x = r.left();
            bas -= hauteurRangee;
            hauteurRangee = 0;
        }
        w->move(x, bas - s.height());
        x += s.width();
        hauteurRangee = std::max(hauteurRangee, s.height());
    }
}

void FermerToutes(const TVelmorDefinitionAction &) {
    if (IVelmorFenetrePrincipale *fenetre = RegistreActions().FenetrePrincipale())
        fenetre->FermerFenetres();
}

void Accueil(const TVelmorDefinitionAction &) {
    OuvrirAccueil();
}

void ReinitialiserFenetres(const TVelmorDefinitionAction &ADefinition) {
    if (Prompts::Confirm(
            QStringLiteral(
                "Êtes-vous sûr de vouloir effacer les sauvegardes des paramètres de toutes les fenêtres ?"),
            pbYesNo) != TPromptResult::Yes)
        return;
    FermerToutes(ADefinition);
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(
        QStringLiteral("delete from SAVEPARAMFENETRES where IDUSER = public.get_current_user_id()"), true);
    q->Execute();
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("fenetres.accueil"), Accueil);
    r.Ajouter(QStringLiteral("fenetres.fermer-toutes"), FermerToutes);
    r.Ajouter(QStringLiteral("fenetres.cascade"), Cascade);
    r.Ajouter(QStringLiteral("fenetres.mosaique-horizontale"),
              [](const TVelmorDefinitionAction &) { Mosaique(Qt::Vertical); });
    r.Ajouter(QStringLiteral("fenetres.mosaique-verticale"),
              [](const TVelmorDefinitionAction &) { Mosaique(Qt::Horizontal); });
    r.Ajouter(QStringLiteral("fenetres.reorganiser"), ReorganiserIcones);
    r.Ajouter(QStringLiteral("fenetres.reinitialiser"), ReinitialiserFenetres);
});

} // namespace
