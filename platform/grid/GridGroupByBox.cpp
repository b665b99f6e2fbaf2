/*
 * Takes column headers dropped on it and shows one button for each grouped column. A drop or a
 * click only changes the controller or the column; the buttons are rebuilt from GroupedColumns
 * when Refresh is called. The drag carries the column's index as decimal text, written by the
 * header's mouseMoveEvent.
 */
#include "platform/grid/GridGroupByBox.h"

#include "platform/grid/GridDraw.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace GridDraw;

TGridGroupByBox::TGridGroupByBox(TGridTableView *view) : QWidget(view), FView(view) {
    setAcceptDrops(true);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(4);
    FCustomize = new QToolButton(this);
    FCustomize->setText(QStringLiteral("☰"));
    FCustomize->setToolTip(QStringLiteral("Choisir les colonnes"));
    FCustomize->setAutoRaise(true);
    QObject::connect(FCustomize, &QToolButton::clicked, this, [this] { FView->ShowColumnCustomization(); });
    l->addWidget(FCustomize);
    FInfo = new QLabel(
        QStringLiteral("Faites glisser un en-tête de colonne ici pour grouper par cette colonne"), this);
    FInfo->setForegroundRole(QPalette::PlaceholderText);
    l->addWidget(FInfo);
    l->addStretch(1);
}

void TGridGroupByBox::Refresh() {
    auto *l = static_cast<QHBoxLayout *>(layout());
    for (QWidget *b : FButtons)
        delete b;
    FButtons.clear();
    FCustomize->setVisible(FView->FOptionsCustomize.ColumnsQuickCustomization);
    const auto cols = FView->FController->GroupedColumns();
    FInfo->setVisible(cols.empty());
    // Layout places 0 and 1 hold FCustomize and FInfo, so two group buttons take places 2 and 3
    // and the stretch stays last.
    int at = 2;
    for (TGridColumn *c : cols) {
        auto *b = new QToolButton(this);
        // A column with sort order None also gets ▲; a click then makes it Descending, since the
        // handler tests for Descending alone.
        const QString arrow =
            c->SortOrder() == TGridSortOrder::Descending ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
        b->setText(ColumnTitle(c) + arrow + QStringLiteral("   ✕"));
        b->setToolTip(QStringLiteral("Clic : ordre du groupe ; clic droit : dégrouper"));
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(b, &QToolButton::clicked, this, [this, c, b] {
            const QPoint p = b->mapFromGlobal(QCursor::pos());
            // The ✕ is part of the button's text, so the place of the mouse tells the two actions
            // apart: on a button 100 wide, x from 83 ungroups and x up to 82 turns the order.
            if (p.x() > b->width() - 18)
                FView->FController->Ungroup(c);
            else
                c->SetSortOrder(c->SortOrder() == TGridSortOrder::Descending ? TGridSortOrder::Ascending
                                                                             : TGridSortOrder::Descending);
        });
        QObject::connect(b, &QToolButton::customContextMenuRequested, this,
                         [this, c] { FView->FController->Ungroup(c); });
        l->insertWidget(at++, b);
        FButtons.push_back(b);
    }
}

void TGridGroupByBox::dragEnterEvent(QDragEnterEvent *e) {
    if (e->mimeData()->hasFormat(ColumnMime))
        e->acceptProposedAction();
}

void TGridGroupByBox::dropEvent(QDropEvent *e) {
    const int idx = e->mimeData()->data(ColumnMime).toInt();
    // With 5 columns, indexes 0 to 4 are grouped and 5 is ignored without accepting the drop.
    if (idx >= 0 && idx < FView->ColumnCount()) {
        FView->FController->GroupBy(FView->Columns(idx));
        e->acceptProposedAction();
    }
}

void TGridGroupByBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(103));
}
