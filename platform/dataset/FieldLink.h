#pragma once
// Binds an editor widget to one field of a data source: the widget shows the active record's
// value and follows every move; what the user types starts an edit of the dataset and is written
// into the field when the widget is left or the record is posted. The widget is read-only when
// the dataset cannot be modified or the field is ReadOnly.
//
// Widgets: QLineEdit (the field's Text, through OnGetText/OnSetText), QPlainTextEdit (AsString),
// QCheckBox (AsBoolean), QSpinBox (AsInteger), QDoubleSpinBox (AsFloat), QDateEdit and
// QDateTimeEdit (AsDateTime; a null value shows the editor's minimum).

#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>

class QWidget;
class TDataSet;
class TDataSource;
class TField;

class TFieldLink : public QObject {
    Q_OBJECT
public:
    // The link belongs to the widget (freed with it). Raises for a widget kind it cannot bind.
    TFieldLink(QWidget *control, TDataSource *source, const QString &fieldName);
    ~TFieldLink() override;

    QWidget *Control() const { return FControl; }
    const QString &FieldName() const { return FFieldName; }
    TField *Field() const;
    // Whether the widget holds a value not yet written into the field.
    bool Modified() const { return FModified; }
    // Writes the widget's value into the field now (when modified); raises the field's error.
    void UpdateData();

    // Errors met while reacting to the user (French text); a warning box when unset.
    std::function<void(const QString &message)> OnError;

private:
    class TLink;
    void LoadControl();
    void UserChanged(bool writeNow);
    void Finished();
    void ReportError(const QString &message);

    QWidget *FControl;
    QString FFieldName;
    std::unique_ptr<TLink> FLink;
    bool FLoading = false;
    bool FModified = false;
    bool FStarting = false; // the link itself is putting the dataset in edit
    bool FWriting = false;  // the link itself is writing the field
};
