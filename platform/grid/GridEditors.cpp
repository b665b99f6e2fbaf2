/*
 * Builds two cell editors that hand their special work to a callback the owner may leave unset.
 */
#include "platform/grid/GridEditors.h"

#include <QtGui/QAction>
#include <QtWidgets/QStyle>

TGridButtonEdit::TGridButtonEdit(QWidget *parent) : QLineEdit(parent) {
    QAction *a =
        addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    a->setToolTip(QStringLiteral("…"));
    QObject::connect(a, &QAction::triggered, this, [this] {
        if (OnButtonClick)
            OnButtonClick();
    });
}

void TGridPopupCombo::showPopup() {
    if (OnInitPopup) {
        // The list is read again at each opening; the typed text stays.
        const QString text = currentText();
        // The refill can clear or replace the text in the edit line, so it is put back before the
        // base class opens the list.
        OnInitPopup();
        if (isEditable())
            setEditText(text);
    }
    QComboBox::showPopup();
}
