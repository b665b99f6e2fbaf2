#pragma once
// Icons made once for the whole program and shared (QIcon is implicitly shared). A window holds
// many editors, grids and choosers, and an icon made from an image file or asked of the style
// reads and decodes its images each time. They go with the application, as pixmaps may not
// outlive it.

#include <QtGui/QIcon>
#include <QtWidgets/QStyle>

class QString;

namespace IconesPartagees {
// The icon of an image file (a resource path such as ":/kit/BTADDELEM.png").
QIcon Fichier(const QString &AChemin);
// One of the style's standard icons; made again when another style asks.
QIcon Standard(QStyle *AStyle, QStyle::StandardPixmap AIcone);
} // namespace IconesPartagees
