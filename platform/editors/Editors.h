#pragma once
// The editors of the screens. Every kind shares one base, TCustomEdit: an edit value, its text,
// a read-only state, the value-changed handler (fired by every change of the value, by the user or
// by code, never by loading from a bound field), a validation handler for what the user typed,
// auto-selection of the text when entered with the mouse (left to the owner: OnEnter tells how
// the editor was entered), a display format, style colours, a text hint and an optional binding
// to a field of a dataset. Kinds: text, memo, date (with a null date), spin, calculator, check box
// (with its own checked and unchecked values, such as "O" and "N"), combo box whose items may
// carry an object, and button edit.

#include "platform/DateTime.h"
#include "platform/editors/NumberEdit.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <any>
#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TField;

// The date editors' null date: no date in window parameters and saved filters.
constexpr TDateTime NullDate = -700000.0;

class TCustomEdit {
public:
    using TNotify = std::function<void(QObject *sender)>;
    // What the user typed (AValue, may be changed); set AError and AErrorText to refuse it.
    using TValidate =
        std::function<void(QObject *sender, QVariant &AValue, QString &AErrorText, bool &AError)>;

    // Out of line, so that editors defined in other files need not see the binding.
    TCustomEdit();
    virtual ~TCustomEdit();

    virtual QWidget *EditWidget() = 0;
    const QWidget *EditWidget() const { return const_cast<TCustomEdit *>(this)->EditWidget(); }

    // The value (an invalid QVariant is null); setting a different value fires OnEditValueChanged.
    virtual QVariant EditValue() const = 0;
    void SetEditValue(const QVariant &AValue);
    virtual QString Text() const = 0;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    // Text editors select their whole text when entered with the mouse (AutoSelect).
    virtual bool IsTextEdit() const { return false; }
    virtual void SelectAll() {}
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool v) { FAutoSelect = v; }

    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &v);
    QString TextHint() const { return FTextHint; }
    void SetTextHint(const QString &v);
    // Style colours (background and text); an invalid colour gives back the look's own.
    QColor StyleColor() const { return FStyleColor; }
    void SetStyleColor(const QColor &v);
    QColor StyleTextColor() const { return FStyleTextColor; }
    void SetStyleTextColor(const QColor &v);

    TNotify OnEditValueChanged;
    TValidate OnValidate;
    // Called when the editor takes the focus; EnteredByMouse tells how.
    TNotify OnEnter;
    bool EnteredByMouse() const { return FFocusReason == Qt::MouseFocusReason; }

    // Binds the editor to a field of a data source (nullptr unbinds). A bound editor shows the
    // active record's value, is read-only when the field or the dataset is, and writes what the
    // user changes into the field at once (starting an edit of the dataset).
    void SetDataBinding(TDataSource *ASource, const QString &AFieldName);
    bool IsBound() const { return bool(FBinding); }
    // Shows the field's value and read-only state again (after the field's flags changed).
    void RefreshBinding();
    // The bound editor shows its field but never writes into it: what the user types is for the
    // owner to read when the typing ends (a code that names another record). It is read-only
    // only when the field is, whatever the dataset allows.
    void SetShowsFieldOnly(bool v);
    bool ShowsFieldOnly() const { return FShowsFieldOnly; }
    QString DataFieldName() const;
    TField *DataField() const;

protected:
    // The editor shows AValue (no event).
    virtual void DoSetEditValue(const QVariant &AValue) = 0;
    virtual void ApplyReadOnly(bool v) = 0;
    virtual void ApplyDisplayFormat() {}
    virtual void ApplyTextHint() {}
    // The value the editor writes into a field and reads from one.
    virtual QVariant FieldValue() const { return EditValue(); }
    virtual void LoadFieldValue(const QVariant &v) { DoSetEditValue(v); }

    // Called by the kinds: the user changed the value / the editor took the focus.
    void UserChanged();
    void Entered(Qt::FocusReason AReason);
    // Runs OnValidate on the current value; on refusal shows the error and answers false.
    bool ValidateEdit();
    bool Loading() const { return FLoading; }

private:
    class TBinding;
    friend class TBinding;
    void FireChanged();
    void ApplyStyle();

    bool FReadOnly = false;
    bool FBoundReadOnly = false;
    bool FAutoSelect = true;
    bool FLoading = false;
    bool FShowsFieldOnly = false;
    QString FDisplayFormat, FTextHint;
    QColor FStyleColor, FStyleTextColor;
    Qt::FocusReason FFocusReason = Qt::OtherFocusReason;
    std::unique_ptr<TBinding> FBinding;
};

class TKvTextEdit : public QLineEdit, public TCustomEdit {
public:
    explicit TKvTextEdit(QWidget *parent = nullptr);
    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override { return text(); }
    QString Text() const override { return text(); }
    bool IsTextEdit() const override { return true; }
    void SelectAll() override { selectAll(); }

protected:
    void DoSetEditValue(const QVariant &AValue) override { setText(AValue.toString()); }
    void ApplyReadOnly(bool v) override { setReadOnly(v); }
    void ApplyTextHint() override { setPlaceholderText(TextHint()); }
    void focusInEvent(QFocusEvent *e) override;

private:
    // A text cut at the editor's length was reported; told again once it is shorter.
    bool FLongueurDite = false;
};

// A text editor with buttons at its end.
class TKvButtonEdit : public TKvTextEdit {
public:
    explicit TKvButtonEdit(QWidget *parent = nullptr);
    // Adds a button (caption shown as tool tip when there is no icon); answers its index.
    int AddButton(const QString &ACaption, const QIcon &AIcon = QIcon());
    int ButtonCount() const { return int(FButtons.size()); }
    QAction *Button(int i) const { return FButtons.at(size_t(i)); }
    // Runs the button's handler, as a click does (nothing while read-only).
    void ClickButton(int AIndex);
    std::function<void(QObject *sender, int AButtonIndex)> OnButtonClick;

private:
    std::vector<QAction *> FButtons;
};

class TKvMemo : public QPlainTextEdit, public TCustomEdit {
public:
    explicit TKvMemo(QWidget *parent = nullptr);
    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override { return toPlainText(); }
    QString Text() const override { return toPlainText(); }
    bool IsTextEdit() const override { return true; }
    void SelectAll() override { selectAll(); }

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override { setReadOnly(v); }
    void ApplyTextHint() override { setPlaceholderText(TextHint()); }
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool FSetting = false;
};

// A date editor; empty shows the null date. The display format defaults to "dd/MM/yyyy". A date
// is typed whole and read when the typing ends (SaisieDate.h).
class TKvDateEdit : public QDateEdit, public TCustomEdit {
public:
    explicit TKvDateEdit(QWidget *parent = nullptr);
    QWidget *EditWidget() override { return this; }
    // The date as a TDateTime value, invalid when null.
    QVariant EditValue() const override;
    QString Text() const override;
    bool IsTextEdit() const override { return true; }
    void SelectAll() override;
    // NullDate when empty.
    TDateTime Date() const;
    void SetDate(TDateTime v);
    bool IsNull() const { return date() == minimumDate(); }

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override { setReadOnly(v); }
    void ApplyDisplayFormat() override;
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool FSetting = false;
};

// A number with arrows; integer values while Decimals is 0.
class TKvSpinEdit : public QDoubleSpinBox, public TCustomEdit {
public:
    explicit TKvSpinEdit(QWidget *parent = nullptr);
    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override;
    QString Text() const override { return text(); }
    bool IsTextEdit() const override { return true; }
    void SelectAll() override { selectAll(); }

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override { setReadOnly(v); }
    void focusInEvent(QFocusEvent *e) override;

private:
    bool FSetting = false;
};

// The calculator editor (a number editor with the display and edit masks of the number layer).
class TKvCalcEdit : public TCalcEdit, public TCustomEdit {
public:
    explicit TKvCalcEdit(QWidget *parent = nullptr);
    using TCustomEdit::DisplayFormat;
    using TCustomEdit::OnEditValueChanged;
    using TCustomEdit::SetDisplayFormat;
    using TCustomEdit::SetEditValue;
    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override { return TCalcEdit::EditValue(); }
    QString Text() const override { return text(); }
    bool IsTextEdit() const override { return true; }
    void SelectAll() override { selectAll(); }

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override { setReadOnly(v); }
    void ApplyDisplayFormat() override { TCalcEdit::SetDisplayFormat(TCustomEdit::DisplayFormat()); }
    void focusInEvent(QFocusEvent *e) override;

private:
    bool FSetting = false;
};

// A check box whose value is ValueChecked or ValueUnchecked (true and false by default; "O" and
// "N" for the Yes/No columns); texts compare without case.
class TKvCheckBox : public QCheckBox, public TCustomEdit {
public:
    explicit TKvCheckBox(QWidget *parent = nullptr);
    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override { return isChecked() ? FValueChecked : FValueUnchecked; }
    QString Text() const override { return text(); }
    QVariant ValueChecked() const { return FValueChecked; }
    QVariant ValueUnchecked() const { return FValueUnchecked; }
    void SetValues(const QVariant &AChecked, const QVariant &AUnchecked);

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    QVariant FValueChecked = true, FValueUnchecked = false;
    bool FSetting = false;
};

// A drop-down list whose items may carry an object (the key of the row they show). Items are
// changed only through this class's operations so the objects follow them. The edit value is the
// text of the selected item.
class TKvComboBox : public QComboBox, public TCustomEdit {
public:
    explicit TKvComboBox(QWidget *parent = nullptr);
    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override { return currentIndex() < 0 ? QVariant() : QVariant(currentText()); }
    QString Text() const override { return currentText(); }

    // While updating, selection changes fire nothing; EndUpdate fires once when the selected
    // item changed meanwhile.
    void BeginUpdate();
    void EndUpdate();
    void ClearItems();
    int AddItem(const QString &AText, std::any AObject = {});
    int ItemCount() const { return count(); }
    QString ItemText(int i) const { return itemText(i); }
    // The item's object (empty when none or out of range).
    const std::any &ItemObject(int i) const;
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int v);

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;
    void ApplyTextHint() override { setPlaceholderText(TextHint()); }
    void focusInEvent(QFocusEvent *e) override;

private:
    std::vector<std::any> FObjects;
    int FUpdateCount = 0;
    int FIndexBeforeUpdate = -1;
    bool FSetting = false;
};
