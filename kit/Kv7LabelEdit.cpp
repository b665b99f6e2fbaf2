/*
 * Keeps a label's shown text and its edit value in step, copies a property set onto the QLabel,
 * and passes the focus to a linked control when the label's shortcut fires. SetEditValue goes
 * through SetCaption under a lock flag, so the text is refreshed without overwriting the value
 * just stored. Properties changed through the reference reach the label only once
 * PropertiesChanged is called.
 */
#include "kit/Kv7LabelEdit.h"

#include "kit/KvEditorRepository.h"
#include "platform/Inscription.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcutEvent>
#include <QtWidgets/QApplication>

namespace {
const TInscription gInscription([] {
    KvEditorRepository::Register(QStringLiteral("Tkv7LabelEditProperties"),
                                 QStringLiteral("LabelEdit|Represents a label editable"));
});
} // namespace

Tkv7CustomLabel::Tkv7CustomLabel(QWidget *parent) : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
    resize(121, 21);
    PropertiesChanged();
}

void Tkv7CustomLabel::PropertiesChanged() {
    setAlignment(FProperties.Alignment);
    setWordWrap(FProperties.WordWrap);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground, FProperties.Transparent);
    // QLabel holds either a text or a pixmap, and setting the pixmap would drop the caption, so
    // the glyph shows only while the text is empty.
    if (!FProperties.Glyph.isNull() && text().isEmpty())
        setPixmap(FProperties.Glyph);
    if (FProperties.LineOptions.Visible)
        FAutoSize = false;
    update();
}

void Tkv7CustomLabel::SetCaption(const QString &v) {
    if (v == text())
        return;
    setText(v);
    // Under SetEditValue the lock is already set and the value keeps its own type: the number 12
    // stays a number while the caption reads "12".
    if (!FLockCaption) {
        FLockCaption = true;
        FEditValue = v;
        FLockCaption = false;
    }
    if (FAutoSize)
        adjustSize();
    // The accelerator of the caption goes to the focus control.
    setBuddy(FFocusControl && FProperties.ShowAccelChar ? FFocusControl.data() : nullptr);
}

void Tkv7CustomLabel::SetEditValue(const QVariant &v) {
    FEditValue = v;
    if (!FLockCaption) {
        FLockCaption = true;
        SetCaption(v.toString());
        FLockCaption = false;
    }
}

void Tkv7CustomLabel::SetFocusControl(QWidget *control) {
    if (control == this)
        return;
    FFocusControl = control;
    setBuddy(control && FProperties.ShowAccelChar ? control : nullptr);
}

void Tkv7CustomLabel::SetAutoSize(bool v) {
    FAutoSize = v;
    if (v) {
        FProperties.LineOptions.Visible = false;
        adjustSize();
    }
}

void Tkv7CustomLabel::SetLineVisible(bool v) {
    FProperties.LineOptions.Visible = v;
    if (v)
        FAutoSize = false;
    update();
}

bool Tkv7CustomLabel::event(QEvent *e) {
    if (e->type() == QEvent::Shortcut) {
        // A freed or refused control takes nothing; the key counts as handled either way.
        if (FFocusControl && isEnabled() && FProperties.ShowAccelChar && FFocusControl->isEnabled() &&
            FFocusControl->focusPolicy() != Qt::NoFocus)
            FFocusControl->setFocus(Qt::ShortcutFocusReason);
        // Returning here keeps QLabel's own shortcut handling, which would act on the buddy, from
        // running as well.
        return true;
    }
    return QLabel::event(e);
}

void Tkv7CustomLabel::mousePressEvent(QMouseEvent *e) {
    setFocus(Qt::MouseFocusReason);
    QLabel::mousePressEvent(e);
}
