/*
 * Builds a tool button whose popup menu holds checkable items. The menu's action list is the only
 * store of texts and check states, so the accessors read it again by index, and an index outside
 * it gives an empty text, false or no effect. A tick, by the user or by SetCoche, passes through
 * the action's toggled signal, which refreshes the button text before OnChange is called.
 */
#include "dashboards/windows/TdbListeCochee.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

namespace {

// A menu that stays open when a check box is ticked.
class TMenuCocheTdb final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        // Triggering the action here without calling QMenu's handler is what keeps the menu open;
        // other releases take the normal path.
        if (QAction *a = actionAt(e->position().toPoint()); a && a->isCheckable() && a->isEnabled()) {
            a->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(e);
    }
};

} // namespace

TTdbListeCochee::TTdbListeCochee(QWidget *AParent) : QToolButton(AParent), FMenu(new TMenuCocheTdb(this)) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMenu(FMenu);
    AfficherTexte();
}

void TTdbListeCochee::Vider() {
    // The menu deletes its actions without toggling them, so dropping checked items does not call
    // OnChange.
    FMenu->clear();
    AfficherTexte();
}

void TTdbListeCochee::Ajouter(const QString &ATexte) {
    QAction *a = FMenu->addAction(ATexte);
    a->setCheckable(true);
    // toggled fires only on a real change: SetCoche with the state already held tells the owner
    // nothing.
    connect(a, &QAction::toggled, this, [this] {
        AfficherTexte();
        if (OnChange)
            OnChange();
    });
    AfficherTexte();
}

int TTdbListeCochee::Count() const {
    return int(FMenu->actions().size());
}

QString TTdbListeCochee::Texte(int AIndex) const {
    const QList<QAction *> a = FMenu->actions();
    return AIndex >= 0 && AIndex < a.size() ? a.at(AIndex)->text() : QString();
}

bool TTdbListeCochee::Coche(int AIndex) const {
    const QList<QAction *> a = FMenu->actions();
    return AIndex >= 0 && AIndex < a.size() && a.at(AIndex)->isChecked();
}

void TTdbListeCochee::SetCoche(int AIndex, bool ACoche) {
    const QList<QAction *> a = FMenu->actions();
    if (AIndex >= 0 && AIndex < a.size())
        a.at(AIndex)->setChecked(ACoche);
}

void TTdbListeCochee::SetTexteVide(const QString &v) {
    FTexteVide = v;
    AfficherTexte();
}

void TTdbListeCochee::AfficherTexte() {
    QStringList coches;
    for (QAction *a : FMenu->actions())
        if (a->isChecked())
            coches << a->text();
    setText(coches.isEmpty() ? FTexteVide : coches.join(QStringLiteral(", ")));
}
