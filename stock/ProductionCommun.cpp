/*
 * Moves given items to the front of a toolbar, ahead of a separator.
 */
#include "stock/ProductionCommun.h"

#include "platform/bars/Bars.h"

#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

void PlacerEnTete(TBar *ABar, std::initializer_list<TBarItem *> AItems) {
    QToolBar *tb = ABar->ToolBar();
    const QList<QAction *> avant = tb->actions();
    if (avant.isEmpty())
        return;
    QAction *premier = avant.first();
    // Each item goes before the same anchor, which keeps their order: A then B before X gives A,
    // B, X.
    for (TBarItem *i : AItems) {
        tb->removeAction(i->QtAction());
        tb->insertAction(premier, i->QtAction());
        // Reinserting an action gives it a new tool button, so the popup mode is set afterwards.
        if (qobject_cast<TBarSubItem *>(i))
            if (auto *b = qobject_cast<QToolButton *>(tb->widgetForAction(i->QtAction())))
                b->setPopupMode(QToolButton::InstantPopup);
    }
    tb->insertSeparator(premier);
}
