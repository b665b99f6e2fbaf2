/*
 * Ties one widget to one field in both directions. Dataset events load the control; a user change
 * puts the dataset in edit mode and sets FModified, and the value is written when editing
 * finishes, when a box is toggled or when the dataset asks for pending data. FLoading mutes the
 * widget's signals during a load, while FStarting and FWriting mute dataset events raised by the
 * link's own calls. Without these flags the two directions would trigger each other.
 */
#include "platform/dataset/FieldLink.h"

#include "platform/dataset/DataSet.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>

class TFieldLink::TLink : public TDataLink {
public:
    explicit TLink(TFieldLink *owner) : FOwner(owner) {}

protected:
    void DataEvent(TDataEvent event, TField *field) override {
        if (event == deUpdateRecord) {
            FOwner->UpdateData(); // an error aborts the post
            return;
        }
        // Starting an edit or writing the field can raise events here, and reloading then would
        // overwrite what the user has just entered.
        if (FOwner->FStarting || FOwner->FWriting)
            return;
        // compare gives nonzero for different names, so changes to other fields are skipped. An
        // event without a field may concern this one and loads the control.
        if (event == deFieldChange && field &&
            field->FieldName().compare(FOwner->FFieldName, Qt::CaseInsensitive))
            return;
        FOwner->LoadControl();
    }

private:
    TFieldLink *FOwner;
};

TFieldLink::TFieldLink(QWidget *control, TDataSource *source, const QString &fieldName)
    : QObject(control), FControl(control), FFieldName(fieldName), FLink(std::make_unique<TLink>(this)) {
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        connect(e, &QLineEdit::textEdited, this, [this] { UserChanged(false); });
        connect(e, &QLineEdit::editingFinished, this, [this] { Finished(); });
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(control)) {
        // QPlainTextEdit has no editingFinished signal, so its text stays pending until
        // deUpdateRecord arrives.
        connect(e, &QPlainTextEdit::textChanged, this, [this] { UserChanged(false); });
    } else if (auto *e = qobject_cast<QCheckBox *>(control)) {
        // A toggle is a complete input in itself, so it is written at once.
        connect(e, &QCheckBox::toggled, this, [this] { UserChanged(true); });
    } else if (auto *e = qobject_cast<QSpinBox *>(control)) {
        connect(e, &QSpinBox::valueChanged, this, [this] { UserChanged(false); });
        connect(e, &QSpinBox::editingFinished, this, [this] { Finished(); });
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(control)) {
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { UserChanged(false); });
        connect(e, &QDoubleSpinBox::editingFinished, this, [this] { Finished(); });
    } else if (auto *e = qobject_cast<QDateTimeEdit *>(control)) {
        connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] { UserChanged(false); });
        connect(e, &QDateTimeEdit::editingFinished, this, [this] { Finished(); });
    } else {
        // A null control ends up here too, since qobject_cast gives null for it.
        throw Exception(
            QStringLiteral("Le contrôle « %1 » ne peut pas être lié à un champ.")
                .arg(control ? QString::fromLatin1(control->metaObject()->className()) : QString()));
    }
    FLink->SetDataSource(source); // loads the control
}

TFieldLink::~TFieldLink() = default;

// Looked up by name on each call and not kept, so no pointer goes stale when the dataset replaces
// its fields. A non-null result also implies a dataset, which LoadControl relies on.
TField *TFieldLink::Field() const {
    TDataSet *ds = FLink->DataSet();
    return ds && ds->Active() ? ds->FindField(FFieldName) : nullptr;
}

void TFieldLink::LoadControl() {
    FLoading = true;
    TField *f = Field();
    TDataSet *ds = FLink->DataSet();
    const bool readOnly = !f || !ds->CanModify() || f->ReadOnly();
    const bool isNull = !f || f->IsNull();
    if (auto *e = qobject_cast<QLineEdit *>(FControl)) {
        // A line edit uses Text and SetText and so honours the field's handlers; the plain text
        // edit below uses the string value directly.
        e->setText(f ? f->Text() : QString());
        e->setReadOnly(readOnly);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(FControl)) {
        e->setPlainText(f ? f->AsString() : QString());
        e->setReadOnly(readOnly);
    } else if (auto *e = qobject_cast<QCheckBox *>(FControl)) {
        e->setChecked(!isNull && f->AsBoolean());
        // A check box has no read-only mode, so it is disabled instead.
        e->setEnabled(!readOnly);
    } else if (auto *e = qobject_cast<QSpinBox *>(FControl)) {
        // A null shows as 0, but it is not written back as 0 unless the user changes the control,
        // because loading leaves FModified false.
        e->setValue(isNull ? 0 : f->AsInteger());
        e->setReadOnly(readOnly);
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(FControl)) {
        e->setValue(isNull ? 0.0 : f->AsFloat());
        e->setReadOnly(readOnly);
    } else if (auto *e = qobject_cast<QDateTimeEdit *>(FControl)) {
        if (isNull)
            e->setDateTime(e->minimumDateTime());
        else
            e->setDateTime(DateTime::ToQDateTime(f->AsDateTime()));
        e->setReadOnly(readOnly);
    }
    FModified = false;
    FLoading = false;
}

void TFieldLink::UserChanged(bool writeNow) {
    if (FLoading)
        return;
    TDataSet *ds = FLink->DataSet();
    TField *f = Field();
    if (!ds || !f)
        return;
    try {
        if (ds->State() != dsEdit && ds->State() != dsInsert) {
            FStarting = true;
            try {
                ds->Edit();
            } catch (...) {
                // If the flag stayed set after a refused edit, the link would ignore later dataset
                // changes.
                FStarting = false;
                throw;
            }
            FStarting = false;
        }
        // Set only once the dataset is editing, so a refused edit leaves nothing pending.
        FModified = true;
        if (writeNow)
            UpdateData();
    } catch (const Exception &e) {
        ReportError(e.Message());
        // Puts the field's own value back in place of the refused input.
        LoadControl();
    }
}

void TFieldLink::Finished() {
    try {
        UpdateData();
    } catch (const Exception &e) {
        // Exceptions must not leave a Qt slot. The control keeps the rejected text and FModified
        // stays set, so the next attempt, or the post, tries again.
        ReportError(e.Message());
    }
}

void TFieldLink::UpdateData() {
    TField *f = Field();
    if (!FModified || !f)
        return;
    FWriting = true;
    try {
        if (auto *e = qobject_cast<QLineEdit *>(FControl))
            f->SetText(e->text());
        else if (auto *e = qobject_cast<QPlainTextEdit *>(FControl))
            f->SetAsString(e->toPlainText());
        else if (auto *e = qobject_cast<QCheckBox *>(FControl))
            f->SetAsBoolean(e->isChecked());
        else if (auto *e = qobject_cast<QSpinBox *>(FControl))
            f->SetAsInteger(e->value());
        else if (auto *e = qobject_cast<QDoubleSpinBox *>(FControl))
            f->SetAsFloat(e->value());
        else if (auto *e = qobject_cast<QDateTimeEdit *>(FControl)) {
            if (e->dateTime() == e->minimumDateTime())
                f->Clear();
            else
                f->SetAsDateTime(DateTime::FromQDateTime(e->dateTime()));
        }
    } catch (...) {
        FWriting = false;
        throw;
    }
    FWriting = false;
    // Reached only when the write succeeded; after an exception the input still counts as pending.
    FModified = false;
}

void TFieldLink::ReportError(const QString &message) {
    if (OnError) {
        OnError(message);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, FControl);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and does not block the caller, so the box lives on the heap and
    // deletes itself when closed.
    box->open();
}
