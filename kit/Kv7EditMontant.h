#pragma once
// The amount editor of document footers: it shows a stored amount and checks it against the
// amount the screen computed (ValueCalculated). A button inside the editor turns green when both
// agree within Epsilon and red when they differ, with a hint giving both amounts; clicking the
// red button writes the computed amount into the editor.

#include "platform/editors/Editors.h"
#include "platform/editors/NumberEdit.h"

#include <QtCore/QString>
#include <functional>

class QAction;
class TMessenger;
class TKv7CustomEditMontant;

class TKv7CustomEditMontantProperties {
public:
    explicit TKv7CustomEditMontantProperties(TKv7CustomEditMontant *edit = nullptr) : FEdit(edit) {}

    double Epsilon() const { return FEpsilon; }
    void SetEpsilon(double v) { FEpsilon = v; }
    double ValueCalculated() const { return FValueCalculated; }
    // Re-checks at once; the check always reports, also when its state did not change.
    void SetValueCalculated(double v);
    // True when |ValueCalculated - Value| > Epsilon (false without an owning editor).
    bool Down() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    TKv7CustomEditMontant *Edit() const { return FEdit; }
    std::function<void(TKv7CustomEditMontant *)> OnBoutonClick;
    // Copies Epsilon and ValueCalculated (and the read-only state) from another editor's properties.
    void Assign(const TKv7CustomEditMontantProperties &other);

private:
    friend class TKv7CustomEditMontant;
    TKv7CustomEditMontant *FEdit;
    double FEpsilon = 0.01;
    double FValueCalculated = 0;
    bool FReadOnly = false;
};

class TKv7CustomEditMontant : public TNumberEdit {
public:
    explicit TKv7CustomEditMontant(QWidget *parent = nullptr);
    ~TKv7CustomEditMontant() override;

    TKv7CustomEditMontantProperties &Properties() { return FProperties; }
    // 0 for an empty editor.
    double Value() const;
    // Ignored while the user has typed a value not yet posted; else sets the value and makes it
    // the computed one too (the check turns green).
    void SetValue(double v);
    // The normal hint, shown whenever the amounts agree.
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &v);
    // The check state: -1 not shown yet, 0 green, 1 red.
    int CheckState() const { return FStateButtonError; }
    bool CheckButtonVisible() const;
    // Runs the check now (the button follows when the event loop runs).
    void RefreshCheck();
    // The check button's click.
    void ClickCheckButton();
    // Whether the user typed a value not yet posted.
    bool UserModified() const { return FUserModified; }

protected:
    void EditValueChanged() override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    friend class TKv7CustomEditMontantProperties;
    TKv7CustomEditMontantProperties FProperties;
    QAction *FCheckButton;
    TMessenger *FMessages;
    QString FHint;
    int FStateButtonError = -1;
    bool FUserModified = false;
};

class Tkv7EditMontant : public TKv7CustomEditMontant {
public:
    using TKv7CustomEditMontant::TKv7CustomEditMontant;
};

// The field-bound form: bind it with SetDataBinding (the editors' one field binding). What the
// user types goes into the field; a value loaded from the field does not count as typed.
class Tkv7DBEditMontant : public TKv7CustomEditMontant, public TCustomEdit {
public:
    explicit Tkv7DBEditMontant(QWidget *parent = nullptr);
    using TCustomEdit::DisplayFormat;
    using TCustomEdit::OnEditValueChanged;
    using TCustomEdit::SetDisplayFormat;
    using TCustomEdit::SetEditValue;
    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override { return TKv7CustomEditMontant::EditValue(); }
    QString Text() const override { return text(); }
    bool IsTextEdit() const override { return true; }
    void SelectAll() override { selectAll(); }

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;
    void ApplyDisplayFormat() override { TNumberEdit::SetDisplayFormat(TCustomEdit::DisplayFormat()); }
    void focusInEvent(QFocusEvent *e) override;

private:
    bool FSetting = false;
};
