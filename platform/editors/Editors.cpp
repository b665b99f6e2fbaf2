/*
 * Gives the editors one path between widget, field and handlers. A user change arrives as a Qt
 * signal and goes to UserChanged, which has the binding write the field and then fires
 * OnEditValueChanged; data events travel the other way, through TBinding::Load into the widget.
 * Three flags break the loops: FSetting mutes signals while code sets a widget, FLoading stops
 * UserChanged during a load, and FBusy makes the binding ignore events caused by its own write.
 */
#include "platform/editors/Editors.h"

#include "platform/ErrorSink.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/SaisieDate.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

// ---------------------------------------------------------------------------------------------
// Binding to a field

class TCustomEdit::TBinding : public TDataLink {
public:
    TBinding(TCustomEdit *owner, const QString &field) : FOwner(owner), FFieldName(field) {}

    // Looked up by name on each call, so the answer follows a dataset that is closed or reopened;
    // null while it is inactive or lacks the field.
    TField *Field() const {
        TDataSet *ds = DataSet();
        return ds && ds->Active() ? ds->FindField(FFieldName) : nullptr;
    }

    // Shows the field's value, or an invalid one without a field, then works out the lock.
    // FLoading must come down on the error path too, or UserChanged would drop every later change.
    void Load() {
        TField *f = Field();
        TDataSet *ds = DataSet();
        FOwner->FLoading = true;
        try {
            FOwner->LoadFieldValue(f ? f->Value() : QVariant());
        } catch (...) {
            FOwner->FLoading = false;
            throw;
        }
        FOwner->FLoading = false;
        // Without a field the editor is locked. As f is tested first and a field implies a
        // dataset, ds is not null when CanModify is asked. An editor that only shows the field
        // skips that test, since UserChanged does not write it, but the field's own ReadOnly still
        // locks it.
        FOwner->FBoundReadOnly = !f || (!FOwner->FShowsFieldOnly && !ds->CanModify()) || f->ReadOnly();
        FOwner->ApplyReadOnly(FOwner->FReadOnly || FOwner->FBoundReadOnly);
    }

    // The user changed the editor: the dataset goes into edit and the field takes the value.
    void Write() {
        TDataSet *ds = DataSet();
        TField *f = Field();
        if (!ds || !f)
            return;
        try {
            // Raised before Edit: a data event sent while the dataset goes into edit would
            // otherwise Load the field's old value over what the user just typed.
            FBusy = true;
            if (ds->State() != dsEdit && ds->State() != dsInsert)
                ds->Edit();
            f->SetValue(FOwner->FieldValue());
            FBusy = false;
        } catch (const std::exception &e) {
            FBusy = false;
            ErrorSink::Traiter(&e);
            // A refused value does not stay on screen: the field's current one is shown again. The
            // error stops here, so UserChanged still fires the handler afterwards.
            Load();
        }
    }

    QString FFieldNameValue() const { return FFieldName; }

protected:
    void DataEvent(TDataEvent event, TField *field) override {
        if (FBusy || event == deUpdateRecord)
            return; // what the user typed is already in the field
        // compare gives 0 for equal names, so this skips changes of other fields; a field-change
        // event that names no field reloads.
        if (event == deFieldChange && field && field->FieldName().compare(FFieldName, Qt::CaseInsensitive))
            return;
        Load();
    }

private:
    TCustomEdit *FOwner;
    QString FFieldName;
    bool FBusy = false;
};

TCustomEdit::TCustomEdit() = default;
TCustomEdit::~TCustomEdit() = default;

// Compares what the widget reads back, not AValue: a spin box without decimals that shows 3 and is
// given 3.2 still reads 3, so no handler runs.
void TCustomEdit::SetEditValue(const QVariant &AValue) {
    const QVariant before = EditValue();
    DoSetEditValue(AValue);
    if (EditValue() != before)
        FireChanged();
}

// The editor's own lock and the binding's are kept apart, so that lifting one does not undo the
// other.
void TCustomEdit::SetReadOnly(bool v) {
    FReadOnly = v;
    ApplyReadOnly(v || FBoundReadOnly);
}

void TCustomEdit::SetDisplayFormat(const QString &v) {
    FDisplayFormat = v;
    ApplyDisplayFormat();
}

void TCustomEdit::SetTextHint(const QString &v) {
    FTextHint = v;
    ApplyTextHint();
}

void TCustomEdit::SetStyleColor(const QColor &v) {
    FStyleColor = v;
    ApplyStyle();
}

void TCustomEdit::SetStyleTextColor(const QColor &v) {
    FStyleTextColor = v;
    ApplyStyle();
}

void TCustomEdit::ApplyStyle() {
    // Only the roles set here are resolved: the others keep following the look.
    QPalette p;
    if (FStyleColor.isValid()) {
        p.setColor(QPalette::Base, FStyleColor);
        p.setColor(QPalette::Button, FStyleColor);
    }
    if (FStyleTextColor.isValid()) {
        p.setColor(QPalette::Text, FStyleTextColor);
        p.setColor(QPalette::ButtonText, FStyleTextColor);
        p.setColor(QPalette::WindowText, FStyleTextColor);
    }
    EditWidget()->setPalette(p);
    EditWidget()->setAutoFillBackground(FStyleColor.isValid());
}

void TCustomEdit::SetDataBinding(TDataSource *ASource, const QString &AFieldName) {
    // The old binding goes first, together with its lock, so the former source can no longer reach
    // the editor while the new one is set up.
    FBinding.reset();
    FBoundReadOnly = false;
    if (ASource) {
        FBinding = std::make_unique<TBinding>(this, AFieldName);
        FBinding->SetDataSource(ASource);
        FBinding->Load();
    } else {
        ApplyReadOnly(FReadOnly);
    }
}

void TCustomEdit::SetShowsFieldOnly(bool v) {
    FShowsFieldOnly = v;
    RefreshBinding();
}

void TCustomEdit::RefreshBinding() {
    if (FBinding)
        FBinding->Load();
}

QString TCustomEdit::DataFieldName() const {
    return FBinding ? FBinding->FFieldNameValue() : QString();
}
TField *TCustomEdit::DataField() const {
    return FBinding ? FBinding->Field() : nullptr;
}

// The field is written before the handler runs, so a handler that reads the dataset finds the new
// value. Signals raised by a load stop here; otherwise showing a record would put the dataset in
// edit.
void TCustomEdit::UserChanged() {
    if (FLoading)
        return;
    if (FBinding && !FShowsFieldOnly)
        FBinding->Write();
    FireChanged();
}

void TCustomEdit::FireChanged() {
    if (OnEditValueChanged)
        OnEditValueChanged(dynamic_cast<QObject *>(EditWidget()));
}

void TCustomEdit::Entered(Qt::FocusReason AReason) {
    FFocusReason = AReason;
    if (OnEnter)
        OnEnter(EditWidget());
}

// The handler may accept, refuse or replace the value. On refusal the message is shown, the entry
// is left as it is and the answer is false. A replaced value, say 12 turned into 10, is set and
// then sent through UserChanged, so the field receives it too.
bool TCustomEdit::ValidateEdit() {
    if (!OnValidate || FReadOnly)
        return true;
    QVariant value = EditValue();
    const QVariant before = value;
    QString errorText;
    bool error = false;
    OnValidate(EditWidget(), value, errorText, error);
    if (error) {
        Prompts::ShowError(errorText.isEmpty() ? QStringLiteral("Valeur incorrecte") : errorText);
        return false;
    }
    if (value != before) {
        DoSetEditValue(value);
        UserChanged();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text, button edit, memo

TKvTextEdit::TKvTextEdit(QWidget *parent) : QLineEdit(parent) {
    // textEdited, unlike textChanged, is not raised by setText, so no FSetting guard is needed
    // here.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (text().size() < maxLength())
            FLongueurDite = false;
        UserChanged();
    });
    // What goes beyond the column's length is never kept without a word: the first time a typed
    // or pasted text is cut, the user is told the length and that the end was left out.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        // inputRejected also comes from a mask or validator, hence the length test; 32767 is Qt's
        // default maximum, so no limit was set. With a limit of 10 the warning comes once, and
        // again only after an edit has left 9 characters or fewer.
        if (FLongueurDite || maxLength() >= 32767 || text().size() < maxLength())
            return;
        FLongueurDite = true;
        Prompts::ShowWarning(QStringLiteral("Ce champ accepte %1 caractères au plus : la suite du texte "
                                            "n'a pas été retenue.")
                                 .arg(maxLength()));
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { ValidateEdit(); });
}

void TKvTextEdit::focusInEvent(QFocusEvent *e) {
    QLineEdit::focusInEvent(e);
    Entered(e->reason());
}

TKvButtonEdit::TKvButtonEdit(QWidget *parent) : TKvTextEdit(parent) {}

// Answers the index later handed to OnButtonClick, counted from 0 in order of adding. The lambda
// captures it, so buttons must keep their place in FButtons.
int TKvButtonEdit::AddButton(const QString &ACaption, const QIcon &AIcon) {
    const int index = int(FButtons.size());
    QAction *a = AIcon.isNull() ? new QAction(ACaption, this) : new QAction(AIcon, ACaption, this);
    if (AIcon.isNull())
        a->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    a->setToolTip(ACaption);
    addAction(a, QLineEdit::TrailingPosition);
    connect(a, &QAction::triggered, this, [this, index] { ClickButton(index); });
    FButtons.push_back(a);
    return index;
}

void TKvButtonEdit::ClickButton(int AIndex) {
    if (ReadOnly() || AIndex < 0 || AIndex >= ButtonCount())
        return;
    if (OnButtonClick)
        OnButtonClick(this, AIndex);
}

TKvMemo::TKvMemo(QWidget *parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSetting)
            UserChanged();
    });
}

void TKvMemo::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    setPlainText(AValue.toString());
    FSetting = false;
}

void TKvMemo::focusInEvent(QFocusEvent *e) {
    QPlainTextEdit::focusInEvent(e);
    Entered(e->reason());
}

// QPlainTextEdit has no editingFinished signal; losing the focus takes its place.
void TKvMemo::focusOutEvent(QFocusEvent *e) {
    QPlainTextEdit::focusOutEvent(e);
    ValidateEdit();
}

// ---------------------------------------------------------------------------------------------
// Date

TKvDateEdit::TKvDateEdit(QWidget *parent) : QDateEdit(parent) {
    setMinimumDate(QDate(100, 1, 1)); // the minimum shows as empty: the null date
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    FSetting = true;
    setDate(minimumDate());
    FSetting = false;
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!FSetting)
            UserChanged();
    });
    connect(this, &QDateEdit::editingFinished, this, [this] { ValidateEdit(); });
    SaisieDate::Equiper(this);
}

void TKvDateEdit::SelectAll() {
    SaisieDate::ToutSelectionner(this);
}

QVariant TKvDateEdit::EditValue() const {
    return IsNull() ? QVariant() : QVariant(DateTime::FromQDate(date()));
}

QString TKvDateEdit::Text() const {
    return IsNull() ? QString() : date().toString(displayFormat());
}

TDateTime TKvDateEdit::Date() const {
    return IsNull() ? NullDate : DateTime::FromQDate(date());
}

void TKvDateEdit::SetDate(TDateTime v) {
    SetEditValue(v <= NullDate ? QVariant() : QVariant(v));
}

void TKvDateEdit::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    bool ok = false;
    const double v = AValue.toDouble(&ok);
    if (!AValue.isValid() || AValue.isNull() || !ok || v <= NullDate)
        setDate(minimumDate());
    else
        setDate(DateTime::ToQDate(v));
    FSetting = false;
}

void TKvDateEdit::ApplyDisplayFormat() {
    setDisplayFormat(DisplayFormat());
}

void TKvDateEdit::focusInEvent(QFocusEvent *e) {
    QDateEdit::focusInEvent(e);
    Entered(e->reason());
}

void TKvDateEdit::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && !ReadOnly() &&
        lineEdit()->selectedText().size() == lineEdit()->text().size()) {
        // Muted so that UserChanged runs exactly once, also when the date was already null.
        FSetting = true;
        setDate(minimumDate());
        FSetting = false;
        UserChanged();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Spin, calculator

TKvSpinEdit::TKvSpinEdit(QWidget *parent) : QDoubleSpinBox(parent) {
    setDecimals(0);
    setRange(-2147483647.0, 2147483647.0);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!FSetting)
            UserChanged();
    });
    connect(this, &QDoubleSpinBox::editingFinished, this, [this] { ValidateEdit(); });
}

QVariant TKvSpinEdit::EditValue() const {
    return decimals() == 0 ? QVariant(qint64(value())) : QVariant(value());
}

void TKvSpinEdit::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    setValue(AValue.isValid() ? AValue.toDouble() : 0.0);
    FSetting = false;
}

void TKvSpinEdit::focusInEvent(QFocusEvent *e) {
    QDoubleSpinBox::focusInEvent(e);
    Entered(e->reason());
}

TKvCalcEdit::TKvCalcEdit(QWidget *parent) : TCalcEdit(parent) {
    // TNumberEdit has a handler of the same name, taken over here to feed UserChanged. Outside
    // code must set TCustomEdit's instead: replacing this one would cut the link to the field.
    TNumberEdit::OnEditValueChanged = [this](TNumberEdit *) {
        if (!FSetting)
            UserChanged();
    };
}

void TKvCalcEdit::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    TCalcEdit::SetEditValue(AValue);
    FSetting = false;
}

void TKvCalcEdit::focusInEvent(QFocusEvent *e) {
    TCalcEdit::focusInEvent(e);
    Entered(e->reason());
}

// ---------------------------------------------------------------------------------------------
// Check box

namespace {
// Text on either side makes this a comparison of texts without regard to case: the number 1
// matches "1", and "o" matches "O".
bool SameValue(const QVariant &a, const QVariant &b) {
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a == b;
}
} // namespace

TKvCheckBox::TKvCheckBox(QWidget *parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::toggled, this, [this] {
        if (!FSetting)
            UserChanged();
    });
}

void TKvCheckBox::SetValues(const QVariant &AChecked, const QVariant &AUnchecked) {
    FValueChecked = AChecked;
    FValueUnchecked = AUnchecked;
}

void TKvCheckBox::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    // Any value that does not match the checked one clears the box, an invalid one included;
    // FValueUnchecked is not consulted.
    setChecked(AValue.isValid() && SameValue(AValue, FValueChecked));
    FSetting = false;
}

void TKvCheckBox::ApplyReadOnly(bool v) {
    // QCheckBox has no read-only mode: blocking mouse and focus keeps the user out without the
    // greyed look of a disabled widget.
    setAttribute(Qt::WA_TransparentForMouseEvents, v);
    setFocusPolicy(v ? Qt::NoFocus : Qt::StrongFocus);
}

void TKvCheckBox::focusInEvent(QFocusEvent *e) {
    QCheckBox::focusInEvent(e);
    Entered(e->reason());
}

// ---------------------------------------------------------------------------------------------
// Combo box

TKvComboBox::TKvComboBox(QWidget *parent) : QComboBox(parent) {
    // activated is raised by the user's choice, not by setCurrentIndex, and also when the same
    // item is chosen again.
    connect(this, &QComboBox::activated, this, [this] {
        if (!FSetting && FUpdateCount == 0)
            UserChanged();
    });
}

void TKvComboBox::BeginUpdate() {
    if (FUpdateCount++ == 0)
        FIndexBeforeUpdate = currentIndex();
}

void TKvComboBox::EndUpdate() {
    // An unmatched call is ignored and inner ones only count down. The outermost compares indexes:
    // 2 before and 2 after a refill is silent even if the text differs, while 2 then -1 fires
    // once.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (currentIndex() != FIndexBeforeUpdate && OnEditValueChanged)
        OnEditValueChanged(this);
}

void TKvComboBox::ClearItems() {
    const int before = currentIndex();
    FSetting = true;
    clear();
    // FObjects runs parallel to the items, one object a row, so both must be emptied together.
    FObjects.clear();
    FSetting = false;
    if (before >= 0 && FUpdateCount == 0 && OnEditValueChanged)
        OnEditValueChanged(this);
}

int TKvComboBox::AddItem(const QString &AText, std::any AObject) {
    FSetting = true;
    const bool wasEmpty = count() == 0;
    addItem(AText);
    FObjects.push_back(std::move(AObject));
    if (wasEmpty)
        setCurrentIndex(-1); // adding never selects
    FSetting = false;
    return count() - 1;
}

const std::any &TKvComboBox::ItemObject(int i) const {
    static const std::any none;
    return i >= 0 && i < int(FObjects.size()) ? FObjects[size_t(i)] : none;
}

void TKvComboBox::SetItemIndex(int v) {
    if (v < -1 || v >= count())
        v = -1;
    if (v == currentIndex())
        return;
    FSetting = true;
    setCurrentIndex(v);
    FSetting = false;
    if (FUpdateCount == 0 && OnEditValueChanged)
        OnEditValueChanged(this);
}

void TKvComboBox::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    // MatchFixedString ignores case; a text missing from the list gives -1, which clears the
    // selection.
    setCurrentIndex(AValue.isValid() ? findText(AValue.toString(), Qt::MatchFixedString) : -1);
    FSetting = false;
}

void TKvComboBox::ApplyReadOnly(bool v) {
    setAttribute(Qt::WA_TransparentForMouseEvents, v);
    setFocusPolicy(v ? Qt::NoFocus : Qt::StrongFocus);
}

void TKvComboBox::focusInEvent(QFocusEvent *e) {
    QComboBox::focusInEvent(e);
    Entered(e->reason());
}
