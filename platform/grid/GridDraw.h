#pragma once
// Measures and small drawing helpers shared by the parts of the grid table view.

#include "platform/grid/GridColumn.h"

#include <QtCore/QString>
#include <QtCore/Qt>

class QPainter;
class QRect;
class QWidget;

namespace GridDraw {

constexpr int IndicatorWidth = 22;
constexpr int GroupIndent = 16;
// The drag format of a column header dropped on the group-by box.
inline constexpr char ColumnMime[] = "application/x-velmor-grid-column";

Qt::Alignment ToQt(TGridAlign a);
// The caption, or the name of a column without caption.
QString ColumnTitle(const TGridColumn *c);
// A check box centred in `cell`: state 0 unchecked, 1 partly, 2 checked.
void DrawCheck(QPainter *p, const QRect &cell, int state, const QWidget *w);
// Writes `text` in `cell` with the painter's font and pen, as QPainter::drawText(cell, align, text)
// does after QFontMetrics::elidedText(text, Qt::ElideRight, cell.width()) when `elide`. A plain
// single-line Latin text is set from the font's glyph table, far cheaper than laying it out; its
// glyphs then stand by their advances, without kerning. Any other text is laid out by Qt.
void DrawCellText(QPainter *p, const QRect &cell, Qt::Alignment align, const QString &text, bool elide);

} // namespace GridDraw
