#pragma once
// The designed size of a window, kept within the available screen: on a small screen its buttons
// and totals stay reachable instead of lying beyond the screen's edge.

#include <QtCore/QSize>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

inline QSize TailleDansEcran(QSize ATaille) {
    if (const QScreen *ecran = QGuiApplication::primaryScreen())
        return ATaille.boundedTo(ecran->availableSize());
    return ATaille;
}
