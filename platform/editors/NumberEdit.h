#pragma once
// Number editors of the screens: a line edit holding a double, shown with its display mask when
// it is not being edited and with its edit mask (or the plain number) while it is. The currency
// and calculator editors are its two kinds; the kit's amount editor builds on it.

#include <QtCore/QVariant>
#include <QtWidgets/QLineEdit>
#include <functional>

class TNumberEdit : public QLineEdit {
public:
    explicit TNumberEdit(QWidget *parent = nullptr);

    // Null when the editor is empty.
    QVariant EditValue() const { return FValue; }
    void SetEditValue(const QVariant &value);
    double Value() const { return FValue.isNull() ? 0.0 : FValue.toDouble(); }
    void SetValue(double v) { SetEditValue(v); }

    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &v);
    const QString &EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString &v);
    bool UseDisplayFormatWhenEditing() const { return FUseDisplayFormatWhenEditing; }
    void SetUseDisplayFormatWhenEditing(bool v);
    bool ReadOnlyValue() const { return isReadOnly(); }
    // Shows the value again with the current masks.
    void Repaint();
    // The text shown for the value (display mask when not editing).
    QString ValueText(bool editing) const;

    // After each change of the value (typed and confirmed, or set by code).
    std::function<void(TNumberEdit *)> OnEditValueChanged;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    virtual void EditValueChanged();
    // Reads the typed text; false (value unchanged, text shown again) when it is not a number.
    bool PostText();

private:
    QVariant FValue;
    QString FDisplayFormat, FEditFormat;
    bool FUseDisplayFormatWhenEditing = false;
    bool FEditing = false;
};

class TCurrencyEdit : public TNumberEdit {
public:
    using TNumberEdit::TNumberEdit;
};

class TCalcEdit : public TNumberEdit {
public:
    using TNumberEdit::TNumberEdit;
};
