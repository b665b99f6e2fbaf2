#include "platform/grid/GridDraw.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QWidget>

namespace GridDraw {

Qt::Alignment ToQt(TGridAlign a) {
    switch (a) {
    case TGridAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TGridAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString ColumnTitle(const TGridColumn *c) {
    return c->Caption().isEmpty() ? c->Name() : c->Caption();
}

void DrawCheck(QPainter *p, const QRect &cell, int state, const QWidget *w) {
    QStyleOptionButton opt;
    const int s = 13;
    opt.rect = QRect(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
    opt.state = QStyle::State_Enabled | (state == 2   ? QStyle::State_On
                                         : state == 1 ? QStyle::State_NoChange
                                                      : QStyle::State_Off);
    w->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, w);
}

} // namespace GridDraw
