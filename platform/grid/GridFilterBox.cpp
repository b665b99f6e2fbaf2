/*
 * Shows the view's filter as text and passes clicks on its clear button and check box to the data
 * controller. Refresh reads the state back from the controller, so the box keeps no filter
 * criteria of its own.
 */
#include "platform/grid/GridFilterBox.h"

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

TGridFilterBox::TGridFilterBox(TGridTableView *view) : QWidget(view), FView(view) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(6, 2, 6, 2);
    auto *clear = new QToolButton(this);
    clear->setText(QStringLiteral("✕"));
    clear->setAutoRaise(true);
    clear->setToolTip(QStringLiteral("Effacer le filtre"));
    FActive = new QCheckBox(this);
    FText = new QLabel(this);
    l->addWidget(clear);
    l->addWidget(FActive);
    l->addWidget(FText, 1);
    QObject::connect(clear, &QToolButton::clicked, this, [this] { FView->FController->ClearFilter(); });
    QObject::connect(FActive, &QCheckBox::toggled, this,
                     [this](bool on) { FView->FController->SetFilterActive(on); });
}

void TGridFilterBox::Refresh() {
    TGridDataController *dc = FView->FController;
    // Criteria that are switched off still keep the box visible, so they can be switched on again.
    setVisible(!dc->FilterCriteria().isEmpty());
    // Signals are blocked so that setChecked does not come back through toggled and call
    // SetFilterActive.
    FActive->blockSignals(true);
    FActive->setChecked(dc->FilterActive());
    FActive->blockSignals(false);
    FText->setText(dc->FilterText());
}
