/*
 * Holds a double in a QVariant and derives the shown text from it through ValueText. Typed text
 * becomes a value only in PostText, reached from editingFinished and from focusOutEvent. FEditing
 * picks the mask, so it has to be set before Repaint.
 */
#include "platform/editors/NumberEdit.h"

#include "platform/FormatFloat.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QKeyEvent>

TNumberEdit::TNumberEdit(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] { PostText(); });
}

QString TNumberEdit::ValueText(bool editing) const {
    if (FValue.isNull() || !FValue.isValid())
        return QString();
    const double v = FValue.toDouble();
    if (editing && !FUseDisplayFormatWhenEditing)
        return FEditFormat.isEmpty() ? FloatToStr(v) : FormatFloat(FEditFormat, v);
    return FDisplayFormat.isEmpty() ? FloatToStr(v) : FormatFloat(FDisplayFormat, v);
}

void TNumberEdit::Repaint() {
    setText(ValueText(FEditing));
}

void TNumberEdit::SetEditValue(const QVariant &value) {
    QVariant v = value.isValid() && !value.isNull() ? QVariant(value.toDouble()) : QVariant();
    // The text is rewritten even for an equal value, since what was typed may differ from what the
    // mask gives. The event fires only on a real change, once FValue and the text agree.
    const bool changed = v != FValue;
    FValue = v;
    Repaint();
    if (changed)
        EditValueChanged();
}

void TNumberEdit::SetDisplayFormat(const QString &v) {
    FDisplayFormat = v;
    Repaint();
}
void TNumberEdit::SetEditFormat(const QString &v) {
    FEditFormat = v;
    Repaint();
}
void TNumberEdit::SetUseDisplayFormatWhenEditing(bool v) {
    FUseDisplayFormatWhenEditing = v;
    Repaint();
}

void TNumberEdit::EditValueChanged() {
    if (OnEditValueChanged)
        OnEditValueChanged(this);
}

bool TNumberEdit::PostText() {
    if (isReadOnly())
        return true;
    const QString t = text().trimmed();
    // Text left as shown is not parsed, which would cut the value down to the mask's precision:
    // 2.345 shown with two decimals would lose its third.
    if (t == ValueText(FEditing).trimmed())
        return true;
    if (t.isEmpty()) {
        SetEditValue(QVariant());
        return true;
    }
    double d = 0;
    if (!TryStrToFloat(t, d)) {
        // The previous value stays, and the user is told: a text read as 0.00 without a word
        // would pass for an amount.
        Repaint();
        Prompts::ShowError(QStringLiteral("Valeur numérique non valide : %1").arg(t));
        return false;
    }
    SetEditValue(d);
    return true;
}

void TNumberEdit::focusInEvent(QFocusEvent *e) {
    FEditing = true;
    Repaint();
    QLineEdit::focusInEvent(e);
    selectAll();
}

void TNumberEdit::focusOutEvent(QFocusEvent *e) {
    // PostText compares with the text of the editing mask, so it must run before FEditing falls.
    // The editingFinished sent by the base class then finds the text unchanged.
    PostText();
    FEditing = false;
    Repaint();
    QLineEdit::focusOutEvent(e);
}

void TNumberEdit::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        Repaint();
        return;
    }
    QLineEdit::keyPressEvent(e);
}
