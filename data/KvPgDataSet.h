#pragma once
// TKvPgDataSet: the editable dataset of the system. Its rows are the binary result of one SELECT
// prepared on the server under a name of its own; the rows stay in the client library's result
// and a row map puts them, with the rows inserted but not yet saved, in display order. Posted
// inserts, modifications and deletions are cached and written only by ApplyUpdates, inside the
// caller's transaction, through SQLInsert, SQLUpdate and SQLDelete, whose :name parameters are
// named after the fields. Rows are known by one key column (uuid or integer), KeyFieldName.

#include "data/KvPgTypes.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TKvPgBlobStream;
class TKvPgDataBase;
class TKvPgParam;
class TKvPgParams;

enum TKvUpdateKind { ukModify = 0, ukInsert = 1, ukDelete = 2 };

// One value set on a field: fixed-size types in DataBytes (machine order), texts in StrValue.
struct TKvFieldValue {
    bool IsNull = false;
    TFieldType DataType = ftUnknown;
    QByteArray DataBytes;
    QString StrValue;
};

// Values by field name, compared ignoring case (keys are case-folded).
using TKvFieldValues = QHash<QString, TKvFieldValue>;

// One cached change: its kind, the row key (empty until known for an insert) and the values set.
class TKvPendingChange {
public:
    TKvUpdateKind Kind = ukModify;
    TGUID IdValue;
    TKvFieldValues Values;
};

class TKvPgDataSet : public TDataSet {
public:
    TKvPgDataSet();
    ~TKvPgDataSet() override;
    QString ClassName() const override { return QStringLiteral("TKvPgDataSet"); }

    TKvPgDataBase *Database() const { return FDatabase; }
    void SetDatabase(TKvPgDataBase *db);

    // The SELECT; changing it closes the dataset, unprepares it and clears the parameters.
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &sql);
    const QString &SQLInsert() const { return FSQLInsert; }
    void SetSQLInsert(const QString &sql) { FSQLInsert = sql; }
    const QString &SQLUpdate() const { return FSQLUpdate; }
    void SetSQLUpdate(const QString &sql) { FSQLUpdate = sql; }
    const QString &SQLDelete() const { return FSQLDelete; }
    void SetSQLDelete(const QString &sql) { FSQLDelete = sql; }
    // The key column, "id" by default.
    const QString &KeyFieldName() const { return FKeyFieldName; }
    void SetKeyFieldName(const QString &name);

    // The SELECT's parameters; reading them prepares the statement first.
    TKvPgParams &Params();
    // Prepares, then the parameter of that name (ignoring case), nullptr when the SELECT has none.
    TKvPgParam *ParamByName(const QString &name);

    void Prepare();
    void Unprepare();
    bool IsPrepared() const { return FIsPrepared; }
    const QByteArray &StatementName() const { return FStmtName; }

    // The result column of a data field; raises "Champ non trouvé : %s".
    int IndexByName(const QString &fieldName) const;

    // Cached updates.
    void ApplyUpdates();
    // The key of the row the cursor was on when ApplyUpdates last wrote (an inserted row's key
    // as RETURNING gave it), also when the refreshed SELECT no longer reads that row (a SELECT by
    // a key parameter still empty for a new record).
    const TGUID &CleAppliquee() const { return FCleAppliquee; }
    void ApplyDeletes();
    void CancelUpdates();
    int ChangeCount() const;
    bool UpdatePending() const { return ChangeCount() > 0; }
    // Calls proc once per row, in order, with the controls disabled; with edit, each row is put in
    // edit and what proc sets is cached as a modification. The cursor comes back where it was.
    void ScanRecords(bool edit, const std::function<void()> &proc);
    void ScanRecords(const std::function<void()> &proc) { ScanRecords(false, proc); }
    // The same, stopping at the first row for which proc returns true; returns that result.
    bool ScanRecordsExit(bool edit, const std::function<bool()> &proc);
    bool ScanRecordsExit(const std::function<bool()> &proc) { return ScanRecordsExit(false, proc); }

    bool BookmarkValid(const TBookmark &bookmark) const override;
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const override;

    // Search over the rows as they will be after saving (cached values first). One field or
    // several separated by ';' (keyValues then a QVariantList, one value per field). A search on
    // the key field costs one hash look-up. Locate moves the cursor to the first matching row;
    // Lookup leaves it and gives the value of resultFields (a QVariantList for several names).
    // An unknown field name finds nothing; a null search value finds nothing.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Typed readers of the current record: by field, by name (unknown: the framework's error) or
    // by position in the field list. A nil field or a null value gives 0, False, '' or the empty
    // GUID. While no modification is cached they decode the result cell directly; otherwise they
    // read through the field, cached values included. A type a reader cannot convert raises
    // "Champ "…" (Type …) incompatible avec … dans le dataset "…"".
#define KVPG_READER(T, N)                                                                                    \
    T N(const TField *field) const;                                                                          \
    T N(const QString &fieldName) const {                                                                    \
        return N(FieldByName(fieldName));                                                                    \
    }                                                                                                        \
    T N(int fieldIndex) const {                                                                              \
        return N(ReaderField(fieldIndex, #N));                                                               \
    }
    KVPG_READER(bool, AsIsNull)
    KVPG_READER(int16_t, AsInt16)
    KVPG_READER(int32_t, AsInt32)
    KVPG_READER(int64_t, AsInt64)
    KVPG_READER(bool, AsBoolean)
    KVPG_READER(float, AsFloat32)
    KVPG_READER(double, AsFloat64)
    KVPG_READER(double, AsNumeric)
    KVPG_READER(TDateTime, AsDate)
    KVPG_READER(TDateTime, AsDateTime)
    KVPG_READER(TDateTime, AsTimestamp)
    KVPG_READER(QString, AsString)
    KVPG_READER(QString, AsJsonb)
    KVPG_READER(TGUID, AsUuid)
#undef KVPG_READER

    // A stream over a memo or blob field of the current record (data/KvPgBlobStream.h). Written
    // during an edit, its content becomes the field's value when the stream is freed.
    std::unique_ptr<TKvPgBlobStream> CreateBlobStream(TField *field, TBlobStreamMode mode);

    // Bookmark layout: 16 bytes of row key, then the row-map entry (signed 32-bit).
    static constexpr int BookmarkSize = 20;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override {
        return FResultHandle != nullptr;
    }
    void InternalInitFieldDefs() override;
    TGetResult GetRecord(TRecordBuffer &buffer, TGetMode mode, bool doCheck) override;
    void InternalFirst() override {
        FCursorIndex = -1;
    }
    void InternalLast() override {
        FCursorIndex = GetRecordCount();
    }
    int GetRecordCount() const override {
        return int(FRowIndexMap.size());
    }
    int GetRecNo() const override;
    void DoSetRecNo(int value) override;
    void InternalSetToRecord(const TRecordBuffer &buffer) override;
    void InternalEdit() override;
    void InternalInsert() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool GetFieldData(const TField *field, QVariant *out) const override;
    void SetFieldData(TField *field, const QVariant &value) override;
    bool GetCanModify() const override;
    void GetBookmarkData(const TRecordBuffer &buffer, TBookmark &data) const override;
    void InternalGotoBookmark(const TBookmark &bookmark) override;
    // Text, json and jsonb, numeric and uuid columns get the dataset's own field classes.
    std::unique_ptr<TField> CreateField(const TFieldDef &def) override;

    // The logical row that reads refer to.
    int CurrentRowIndex() const;
    // Row keys of a physical row of the result and of a logical row.
    TGUID GetRowKey(int physicalRow) const;
    TGUID GetLogicalRowKey(int row) const;
    // Puts a value into the values of the edit in progress, replacing an earlier one.
    void StoreEditValue(const QString &fieldName, const TKvFieldValue &value);

private:
    friend class TKvPgBlobStream;
    friend class TKvPgJsonbField;
    friend class TKvPgTextField;

    // Search and readers.
    int FindRowIndex(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) const;
    int KeyRowIndex(const TGUID &key) const;
    TGUID IntegerRowKey(int64_t value) const;
    bool RowFieldData(const TField *field, int row, QVariant *out) const;
    QVariant GetRowFieldValue(int row, const TField *field) const;
    TField *ReaderField(int index, const char *reader) const;
    [[noreturn]] void RaiseIncompatibleField(const char *reader, const TField *field) const;
    enum class TFastRead { No, Null, Value };
    TFastRead FastCell(const TField *field, QVariant &out) const;
    int64_t SlowInteger(const TField *field, const char *reader, bool wide) const;
    double SlowFloat(const TField *field, const char *reader) const;
    TGUID OwnUuid(const TField *field) const;
    // Field classes and blob streams.
    void StoreFieldText(TField *field, const QString &text);
    QByteArray BlobContent(const TField *field) const;
    void StoreBlobContent(TField *field, const QByteArray &content);

    void CheckDatabase() const;
    void CheckResult(PGresult *res, std::initializer_list<int> accepted) const;
    void DescribeFields(const PGresult *description);
    void ValidateKeyColumn(const PGresult *res);
    void FindKeyColumn(const PGresult *res);
    PGresult *ExecuteSelect();
    void PrepareAgainIfReconnected();
    void RebuildKeyRowMap();
    void ResetRowMap();
    void ClearPendingChanges();
    // Changes applied inside a caller's transaction stay in memory until that transaction
    // commits: when it does not (a later step failed, the link was lost), the rows, their states
    // and the cursor are put back as they were before the first apply, so the save can be tried
    // again once the fault is mended.
    struct TAvantTransaction;
    void GarderAvantTransaction();
    void FinTransaction(bool AValidee);
    void OublierAvantTransaction();
    void LibererResultat(PGresult *res);
    int BookmarkToRowIndex(const TBookmark &bookmark) const;
    int PhysicalRowOfKey(const TGUID &key) const;
    bool ReadCell(const TField *field, int physicalRow, QVariant *out) const;
    bool PendingValueToVariant(const TField *field, const TKvFieldValue &v, QVariant *out) const;
    void KeyFromPendingValues(const TKvFieldValues &values, TGUID &key) const;
    TGUID KeyFromCell(const PGresult *res, int row, int col, Oid oid) const;
    void ApplyChangeList(const QString &sql, const std::vector<TKvPendingChange *> &changes,
                         TKvUpdateKind kind);
    void ApplyPipelined(const QByteArray &name, const std::vector<TKvPendingChange *> &changes,
                        TKvPgParams &params, const std::function<void(TKvPendingChange *)> &bind,
                        const std::function<void(TKvPendingChange *, PGresult *)> &accept);
    void SetParamFromPendingValue(TKvPgParam &param, const TKvFieldValue &value) const;
    void SetParamFromResultCell(TKvPgParam &param, int physicalRow) const;
    void SetParamFromKey(TKvPgParam &param, const TGUID &key) const;
    void CheckUpdateStatements(bool deletesOnly) const;
    bool Scan(bool edit, const std::function<bool()> &proc);

    TKvPgDataBase *FDatabase = nullptr;
    QMetaObject::Connection FDatabaseGone;
    QString FSQL, FSQLInsert, FSQLUpdate, FSQLDelete;
    std::unique_ptr<TKvPgParams> FParams;
    QByteArray FStmtName;
    bool FIsPrepared = false;
    bool FIsPreparing = false;
    quint64 FPreparedOn = 0; // the connection's NumeroConnexion when prepared
    QString FConvertedSQL;
    PGresult *FResultHandle = nullptr;
    int FCursorIndex = -1;
    TGUID FActiveId;
    TKvUpdateKind FCurrentEditKind = ukModify;
    TKvFieldValues FCurrentEditValues;
    QList<int> FRowIndexMap;
    std::vector<std::unique_ptr<TKvPendingChange>> FInsertedChanges;
    std::unordered_map<TGUID, std::unique_ptr<TKvPendingChange>> FModifiedChanges;
    std::vector<std::unique_ptr<TKvPendingChange>> FDeletedChanges;
    int FIdColIndex = -1;
    Oid FIdOid = 0;
    bool FIdIsInteger = false;
    QString FKeyFieldName = QStringLiteral("id");
    QHash<QString, Oid> FColOids; // case-folded column name
    QHash<TGUID, int> FGuidToPhysRowMap;
    std::unique_ptr<TAvantTransaction> FAvantTransaction;
    TGUID FCleAppliquee;
};

// A text column (text): reads and writes its text through the dataset, an empty text staying a
// non-null empty value.
class TKvPgTextField : public TField {
public:
    TKvPgTextField(TDataSet *dataSet, const TFieldDef &def);
    QString AsText() const { return AsString(); }
    void SetAsText(const QString &v) { SetAsString(v); }

protected:
    QString GetAsString() const override;
    void SetAsStringImpl(const QString &v) override;
};

// A json or jsonb column: its JSON text without the jsonb version byte; an empty text is saved
// as an empty string, not as null.
class TKvPgJsonbField : public TField {
public:
    TKvPgJsonbField(TDataSet *dataSet, const TFieldDef &def);
    QString AsJson() const { return AsString(); }
    void SetAsJson(const QString &v) { SetAsString(v); }

protected:
    QString GetAsString() const override;
    void SetAsStringImpl(const QString &v) override;
};

// A uuid column: AsGuid reads the binary uuid; the empty GUID writes null.
class TKvPgUuidField : public TField {
public:
    TKvPgUuidField(TDataSet *dataSet, const TFieldDef &def);

protected:
    TGUID GetAsGuid() const override;
    void SetAsStringImpl(const QString &v) override;
};

// A numeric column, read as a double (the field's size holds the declared scale).
class TKvPgNumericField : public TField {
public:
    TKvPgNumericField(TDataSet *dataSet, const TFieldDef &def);
    double AsDouble() const { return AsFloat(); }
    void SetAsDouble(double v) { SetAsFloat(v); }
};
