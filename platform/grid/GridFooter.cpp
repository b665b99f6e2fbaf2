/*
 * Paints the footer summaries under their table columns, reading column positions and values
 * afresh at every paint. It therefore has to be repainted when the table scrolls or a column
 * changes width.
 */
#include "platform/grid/GridFooter.h"

#include "platform/grid/GridDraw.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridTableWidget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QTableView>

using namespace GridDraw;

void TGridFooter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    QTableView *t = FView->FTable;
    // The table's viewport and the footer have different origins, so x0 is the viewport's left
    // edge in footer coordinates; columnViewportPosition then adds the scrolled column offset.
    const int x0 = t->viewport()->mapTo(FView, QPoint(0, 0)).x() - pos().x();
    TGridDataController *dc = FView->FController;
    for (const TGridSummaryItem &item : dc->FooterSummaryItems()) {
        const int mc = FView->ModelColumnOf(item.Column);
        if (mc < 0)
            continue;
        const int x = x0 + t->columnViewportPosition(mc);
        const QRect r(x + 3, 2, t->columnWidth(mc) - 6, height() - 4);
        p.setPen(palette().color(QPalette::Mid));
        // For a column at x 121 and 80 wide, r spans 124 to 197 and the frame 122 to 199, one
        // pixel inside the column on both sides.
        p.drawRect(r.adjusted(-2, 0, 1, -1));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r, int(ToQt(item.Column->FooterAlignment())) | Qt::AlignVCenter,
                   dc->SummaryText(item, dc->FooterSummaryValue(item)));
    }
}
