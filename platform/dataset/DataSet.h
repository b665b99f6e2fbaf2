#pragma once
// The dataset framework: the base of record forms, data modules and editable grids.
//
// A TDataSet shows the rows of some source one record at a time. It has a state (inactive,
// browse, edit, insert), a list of fields made from its field definitions, a cursor moved with
// First/Next/Prior/Last/RecNo, bookmarks, events and the data sources through which widgets see
// it. Concrete datasets (the SQL dataset of the data layer) implement the protected Internal*
// operations; everything a screen calls is public here.
//
// Records. The framework keeps one active record buffer (TRecordBuffer: the logical row the
// record shows and a flag). GetRecord fills a buffer for the current, next or previous row of the
// concrete dataset's cursor; Resync re-reads the active buffer. Views that show many rows (the
// grid's dataset source, platform/grid/GridDataSetSource.h) read any row through ReadRow, which
// points the active buffer at that row for the time of the read without moving the cursor or
// firing events.
//
// Values. A field's value passes between a field and its dataset as a QVariant: an invalid
// QVariant is null; integers as int/qint64, Booleans as bool, floats as double, dates and times
// as double TDateTime, texts and GUID texts as QString, blobs as QByteArray.
//
// Fields. The fields are made from the field definitions when the dataset is opened for the first
// time and are kept when it is closed: opening again keeps every field whose name and type are
// still there, with the properties a screen gave it (DisplayLabel, ReadOnly, Required, OnGetText,
// OnSetText), and drops the others. Pointers to fields stay valid as long as the field's column
// stays in the result.
//
// Data sources and links. Widgets never talk to a dataset directly: they hold a TDataLink on a
// TDataSource, which points at a dataset. The dataset sends TDataEvent notifications to every
// link of every source pointing at it, except while DisableControls is in effect; the matching
// EnableControls sends one deDataSetChange.

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

// Errors of the framework and of the datasets (French texts for the user).
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString &message) : Exception(message) {}
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
};

// Field types. The ordinal values are those of the platform's type list, so that a type the
// messages do not name can still be written as "TFieldType(n)".
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftGuid = 38,
    ftTimeStamp = 39,
    ftFMTBcd = 40,
    ftFixedWideChar = 41,
    ftWideMemo = 42,
    ftShortint = 48,
    ftByte = 49,
    ftExtended = 50,
    ftSingle = 51
};

// The families of field types that behave alike (reading, writing, showing).
enum class TFieldKind { Integer, Large, Boolean, Float, Date, Time, DateTime, Text, Guid, Blob, Other };
TFieldKind FieldKindOf(TFieldType AType);

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsFilter };

// What a dataset tells its links.
enum TDataEvent {
    deFieldChange,   // one field of the active record changed (field given)
    deRecordChange,  // the active record changed as a whole (edit started, cancelled)
    deDataSetChange, // rows or their order changed: views re-read everything
    deDataSetScroll, // the cursor moved to another row
    deLayoutChange,  // the fields changed (opened with other columns)
    deUpdateRecord,  // about to post: links write what the user typed into their field
    deUpdateState    // the state changed (browse, edit, insert, inactive)
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// Resync options.
enum TResyncOption { rmExact = 1, rmCenter = 2 };
using TResyncMode = int;

// Options of a search (Locate): ignore case; match the beginning of the text only.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// What a blob stream is opened for.
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Bookmark flags of a record buffer.
enum TBookmarkFlag : uint8_t { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };

// What the framework keeps per record: the logical row shown (-1 for none) and the flag.
struct TRecordBuffer {
    int Row = -1;
    uint8_t Flag = bfCurrent;
};

// A bookmark: opaque bytes whose layout belongs to the concrete dataset.
using TBookmark = QByteArray;

class TDataSet;
class TDataSource;

// The description of one column: name, type, size (text length, numeric scale, GUID text length)
// and its position in the source (FieldNo, from 1).
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int FieldNo = 0;
};

class TFieldDefs {
public:
    int Count() const { return int(FItems.size()); }
    const TFieldDef &Items(int i) const { return FItems.at(i); }
    // Case-insensitive; -1 when absent.
    int IndexOf(const QString &name) const;
    void Add(const QString &name, TFieldType type, int size);
    void Clear() { FItems.clear(); }

private:
    QList<TFieldDef> FItems;
};

// One field of a dataset. Reads and writes go through the dataset's GetFieldData/SetFieldData for
// the active record; the As* accessors convert between the field's type and the caller's.
class TField {
public:
    using TGetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;
    using TSetTextEvent = std::function<void(TField *sender, const QString &text)>;

    TField(TDataSet *dataSet, const TFieldDef &def);
    virtual ~TField() = default;
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return FDataSet; }
    const QString &FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    int FieldNo() const { return FFieldNo; } // position in the source, from 1
    int Index() const;                       // position in the dataset's field list

    // The caption of the column (the field name until set).
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &v) { FDisplayLabel = v; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    // Posting a record whose required field is null fails with "Le champ '…' doit avoir une
    // valeur." (the DisplayLabel).
    bool Required() const { return FRequired; }
    void SetRequired(bool v) { FRequired = v; }

    // Text for display (displayText true) and for editing (false); the default is AsString.
    TGetTextEvent OnGetText;
    // Text typed by the user; the default is SetAsString.
    TSetTextEvent OnSetText;

    bool IsNull() const;
    QVariant Value() const; // invalid when null
    void SetValue(const QVariant &v);
    void Clear() { SetValue(QVariant()); }

    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString &v) { SetAsStringImpl(v); }
    int32_t AsInteger() const;
    void SetAsInteger(int32_t v);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t v);
    double AsFloat() const;
    void SetAsFloat(double v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    TGUID AsGuid() const { return GetAsGuid(); }
    void SetAsGuid(const TGUID &v) { SetAsGuidImpl(v); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &v);

    // Through OnGetText / OnSetText.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString &v);

protected:
    friend class TDataSet;
    // Hooks for field classes of concrete datasets.
    virtual QString GetAsString() const;
    virtual void SetAsStringImpl(const QString &v);
    virtual TGUID GetAsGuid() const;
    virtual void SetAsGuidImpl(const TGUID &v);
    // The raw value from / to the dataset (invalid QVariant = null).
    bool GetData(QVariant *out) const;
    void SetData(const QVariant &v);
    [[noreturn]] void ConvertError(const QString &text, const QString &kind) const;

private:
    void Bind(const TFieldDef &def);

    TDataSet *FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    int FFieldNo;
    QString FDisplayLabel;
    bool FReadOnly = false;
    bool FRequired = false;
};

// The text of a field type as the messages name it: "ftString", …, else "TFieldType(n)".
QString FieldTypeName(TFieldType type);

class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
    using TFilterRecordEvent = std::function<void(TDataSet *dataSet, bool &accept)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    // The component name used in messages; the class name stands in when it is empty.
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { FName = v; }
    virtual QString ClassName() const { return QStringLiteral("TDataSet"); }

    // Opening and closing.
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }

    // Fields.
    TFieldDefs &FieldDefs() { return FFieldDefs; }
    int FieldCount() const { return int(FFields.size()); }
    TField *Fields(int index) const { return FFields.at(size_t(index)).get(); }
    TField *FindField(const QString &name) const;   // case-insensitive, nullptr when absent
    TField *FieldByName(const QString &name) const; // raises "Champ '…' non trouvé."

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const { return Active() && RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const; // from 1; 0 without a record
    void SetRecNo(int value);

    // Editing.
    bool CanModify() const;
    bool Modified() const { return FModified; }
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Posts an edit that changed something, cancels one that did not.
    void CheckBrowseMode();
    // Asks the links to write what the user typed into their fields.
    void UpdateRecord();

    // Bookmarks.
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    virtual bool BookmarkValid(const TBookmark &bookmark) const = 0;
    virtual int CompareBookmarks(const TBookmark &a, const TBookmark &b) const = 0;

    // Filtering by callback: with Filtered set, navigation skips the rows OnFilterRecord rejects.
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value) { DoSetFiltered(value); }
    TFilterRecordEvent OnFilterRecord;
    // Whether the row passes OnFilterRecord (always true when not filtered).
    bool FilterAccepts(int row);

    // Data-aware controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Runs f with the active record pointing at logical row `row`, as a browsing read (the
    // stored values of that row), then puts everything back. No event fires and the cursor does
    // not move. While inserting, the row of the new record (RecordCount()) reads the new values.
    void ReadRow(int row, const std::function<void()> &f);
    // The logical row the active record shows (-1 for none or a new record).
    int ActiveRow() const { return FActive.Row; }

    // Events.
    TDataSetNotifyEvent AfterInsert, BeforePost, AfterPost, AfterDelete, BeforeScroll, AfterScroll;

protected:
    friend class TField;
    friend class TDataSource;

    // What a concrete dataset implements.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual TGetResult GetRecord(TRecordBuffer &buffer, TGetMode mode, bool doCheck) = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual int GetRecordCount() const = 0;
    virtual int GetRecNo() const = 0;
    virtual void DoSetRecNo(int value) = 0;
    virtual void InternalEdit() = 0;
    virtual void InternalInsert() = 0;
    virtual void InternalPost() = 0;
    virtual void InternalCancel() = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalRefresh() = 0;
    // The active record's value of a field: false when absent (null); out may be nullptr.
    virtual bool GetFieldData(const TField *field, QVariant *out) const = 0;
    // Stores a value (invalid QVariant = null) into the record being edited.
    virtual void SetFieldData(TField *field, const QVariant &value) = 0;
    virtual bool GetCanModify() const = 0;
    virtual void GetBookmarkData(const TRecordBuffer &buffer, TBookmark &data) const = 0;
    virtual void InternalGotoBookmark(const TBookmark &bookmark) = 0;
    // Puts the cursor on the row a buffer shows (after a move that found no further record).
    virtual void InternalSetToRecord(const TRecordBuffer &buffer) {}
    // On an active dataset: the browse-mode check, the flag, then the first row.
    virtual void DoSetFiltered(bool value);
    // The field class for a definition; concrete datasets return their own field classes.
    virtual std::unique_ptr<TField> CreateField(const TFieldDef &def);

    // Framework services for concrete datasets.
    TRecordBuffer &ActiveBuffer() { return FActive; }
    const TRecordBuffer &ActiveBuffer() const { return FActive; }
    void SetState(TDataSetState value);
    // Re-reads the active record from the cursor.
    void Resync(TResyncMode mode);
    void DataEvent(TDataEvent event, TField *field = nullptr);
    void SetModified(bool v) { FModified = v; }
    // Changes the state without notification or clearing the modified flag (temporary states).
    void SetStateQuiet(TDataSetState value) { FState = value; }
    void SetActiveBuffer(const TRecordBuffer &b) { FActive = b; }
    void CheckActive() const;
    void DoBeforeScroll();
    void DoAfterScroll();
    void DoBeforePost();
    void DoAfterPost();
    // Makes the fields from the field definitions, keeping the existing ones that still match.
    void CreateFields();
    // "<Name>: <text>" when the dataset has a name (errors raised "with the dataset as component").
    [[noreturn]] void DatabaseError(const QString &text) const;
    QString DisplayName() const { return FName.isEmpty() ? ClassName() : FName; }
    // Called by SetFieldData implementations after storing a value.
    void FieldChanged(TField *field);

private:
    void CheckRequiredFields();
    void CheckCanModify() const;
    void RefreshFirst(); // read the first record after opening or filtering
    void AddDataSource(TDataSource *s) { FDataSources.push_back(s); }
    void RemoveDataSource(TDataSource *s);

    QString FName;
    TDataSetState FState = dsInactive;
    TFieldDefs FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    TRecordBuffer FActive;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FFiltered = false;
    int FDisableCount = 0;
    bool FPendingChange = false;
    std::vector<TDataSource *> FDataSources;
};

// A link from a widget or a view to a data source. Subclasses react to DataEvent.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const;

protected:
    friend class TDataSource;
    virtual void DataEvent(TDataEvent event, TField *field) = 0;

private:
    TDataSource *FDataSource = nullptr;
};

// What widgets point at: a dataset that can be exchanged; every link follows.
class TDataSource {
public:
    explicit TDataSource(TDataSet *dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *dataSet);

private:
    friend class TDataSet;
    friend class TDataLink;
    void Notify(TDataEvent event, TField *field);

    TDataSet *FDataSet = nullptr;
    std::vector<TDataLink *> FLinks;
};
