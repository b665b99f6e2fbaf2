/*
 * Turns typed text into the controller's find text. Edits wait on a timer, while Enter and the two
 * text buttons call Apply at once. Key presses of the line edit pass through eventFilter first,
 * which lets Escape and Down leave the panel.
 */
#include "platform/grid/GridFindPanel.h"

#include "platform/grid/GridTableView.h"
#include "platform/grid/GridTableWidget.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

TGridFindPanel::TGridFindPanel(TGridTableView *view) : QWidget(view), FView(view) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(6, 3, 6, 3);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    l->addWidget(close);
    FEdit = new QLineEdit(this);
    FEdit->setClearButtonEnabled(true);
    l->addWidget(FEdit, 1);
    auto *find = new QToolButton(this);
    find->setText(QStringLiteral("Rechercher"));
    auto *clear = new QToolButton(this);
    clear->setText(QStringLiteral("Effacer"));
    l->addWidget(find);
    l->addWidget(clear);
    FTimer.setSingleShot(true);
    FTimer.setInterval(300);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Apply(); });
    // Each edit restarts the 300 ms wait: keys at 0, 100 and 250 ms give one Apply at about 550
    // ms.
    QObject::connect(FEdit, &QLineEdit::textEdited, this, [this] { FTimer.start(); });
    QObject::connect(FEdit, &QLineEdit::returnPressed, this, [this] { Apply(); });
    QObject::connect(find, &QToolButton::clicked, this, [this] { Apply(); });
    QObject::connect(clear, &QToolButton::clicked, this, [this] {
        FEdit->clear();
        // clear() does not emit textEdited, so without this call the timer would not start and the
        // old find text would stay in force.
        Apply();
    });
    QObject::connect(close, &QToolButton::clicked, this, [this] { FView->HideFindPanel(); });
    FEdit->installEventFilter(this);
}

void TGridFindPanel::Apply() {
    // A wait still running is dropped, so Enter does not lead to a second Apply for the same text.
    FTimer.stop();
    // The syntax option is passed on first, so that it is in place when the text arrives.
    FView->FController->SetFindUseExtendedSyntax(FView->FFindPanel.UseExtendedSyntax);
    FView->FController->SetFindText(FEdit->text());
}

bool TGridFindPanel::eventFilter(QObject *o, QEvent *e) {
    if (o == FEdit && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape) {
            FView->HideFindPanel();
            return true;
        }
        if (k->key() == Qt::Key_Down) {
            FView->FTable->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
