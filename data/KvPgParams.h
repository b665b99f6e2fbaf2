#pragma once
// The parameters of a statement: the rewriting of :name placeholders into $n, one value per
// placeholder kept already encoded in the PostgreSQL wire form of the server's type, and the
// four arrays the execution call takes.

#include "data/KvPgTypes.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// Prepares the owning statement unless it is prepared or preparing.
using TKvPgPrepareProc = std::function<void()>;

// One parameter: its name, its OID (0 until the server or a writer sets it), its format and its
// encoded bytes. Every writer runs the preparation hook first, so that a value is encoded for the
// type the server declared for its placeholder.
class TKvPgParam {
public:
    explicit TKvPgParam(const QString &AName);

    void Clear(); // null, binary, OID 0, no bytes; runs no hook
    void SetNull(Oid AOid = 0);
    void SetFloat32(float AVal) { SetAsSingle(AVal); }
    void SetUUID(const TGUID &AGUID); // always the 16-byte form, also for the empty GUID
    void SetJson(const QString &AVal);
    void SetJsonb(const QString &AVal);
    void SetAsText(const QString &AVal, Oid AOid); // text format

    int Length() const { return FIsNull ? 0 : int(FBuffer.size()); }
    // The value bytes (zero-terminated), nullptr when null.
    const char *Ptr() const;

    const QString &Name() const { return FName; }
    void SetName(const QString &v) { FName = v; }
    bool IsNull() const { return FIsNull; }
    const QByteArray &Buffer() const { return FBuffer; }
    int Format() const { return FFormat; }
    Oid OidType() const { return FOid; }
    // Replaces the OID and converts a value already set from the old type to the new one.
    void SetOidType(Oid AOid);
    const TKvPgPrepareProc &OnPrepare() const { return FOnPrepare; }
    void SetOnPrepare(const TKvPgPrepareProc &v) { FOnPrepare = v; }

    int16_t AsSmallInt() const;
    void SetAsSmallInt(int16_t v);
    int16_t AsInt16() const { return AsSmallInt(); }
    void SetAsInt16(int16_t v) { SetAsSmallInt(v); }
    int32_t AsInteger() const;
    void SetAsInteger(int32_t v);
    int32_t AsInt32() const { return AsInteger(); }
    void SetAsInt32(int32_t v) { SetAsInteger(v); }
    int64_t AsInt64() const;
    void SetAsInt64(int64_t v);
    int64_t AsLargeInt() const { return AsInt64(); }
    void SetAsLargeInt(int64_t v) { SetAsInt64(v); }
    float AsSingle() const;
    void SetAsSingle(float v);
    float AsFloat32() const { return AsSingle(); }
    void SetAsFloat32(float v) { SetAsSingle(v); }
    double AsDouble() const;
    void SetAsDouble(double v);
    double AsFloat64() const { return AsDouble(); }
    void SetAsFloat64(double v) { SetAsDouble(v); }
    double AsFloat() const { return AsDouble(); }
    void SetAsFloat(double v) { SetAsDouble(v); }
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    QString AsString() const;
    void SetAsString(const QString &v);
    TDateTime AsDate() const;
    void SetAsDate(TDateTime v);
    TDateTime AsTime() const;
    void SetAsTime(TDateTime v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    TDateTime AsDateTimeTZ() const;
    void SetAsDateTimeTZ(TDateTime v);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &v);
    TGUID AsGuid() const;
    void SetAsGuid(const TGUID &v);
    // The variant form: an invalid or null QVariant is null; QDate/QDateTime are date-times and
    // QByteArray a byte array.
    QVariant Value() const;
    void SetValue(const QVariant &v);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant &v) { SetValue(v); }

private:
    friend class TKvPgParams;
    void RunHook() const;
    void SetBinary(Oid oid); // not null, binary, the OID; the caller fills FBuffer
    void PutI16(int16_t v);
    void PutI32(int32_t v);
    void PutI64(int64_t v);
    void PutF32(float v);
    void PutF64(double v);
    void PutTimestampTz(TDateTime local);
    void SetDateNull(Oid defaultOid);
    double TextToDouble() const;
    int64_t TextToInt64() const;

    QString FName;
    QByteArray FBuffer;
    bool FIsNull = true;
    int FFormat = 1;
    Oid FOid = 0;
    TKvPgPrepareProc FOnPrepare;
};

// The parameters of one statement or dataset, by position ($1 is position 0) and by name
// (case-insensitive).
class TKvPgParams {
public:
    explicit TKvPgParams(int AInitialCapacity = 0);
    ~TKvPgParams();
    TKvPgParams(const TKvPgParams &) = delete;
    TKvPgParams &operator=(const TKvPgParams &) = delete;

    void Clear();
    int Count() const { return int(FList.size()); }
    // Runs the hook (so reading prepares the statement); raises for an index outside the list.
    TKvPgParam *GetItemByIndex(int Index);
    TKvPgParam *Items(int Index) { return GetItemByIndex(Index); }
    TKvPgParam *operator[](int Index) { return GetItemByIndex(Index); }
    // Runs the hook; the parameter of that name, else the positional one ("1" finds "$1"), else
    // nullptr.
    TKvPgParam *FindParam(const QString &AName);
    TKvPgParam *ParamByName(const QString &AName);
    // Runs no hook; a new cleared parameter at the end when the name is not there yet.
    TKvPgParam *GetOrAddParam(const QString &AName);
    TKvPgParam *AddParam(const QString &AName) { return GetOrAddParam(AName); }

    // Rewrites :name placeholders as $n, rebuilds the list in order of first appearance and
    // returns the rewritten text. Parameters whose names stay keep their object and value.
    QString ParseSqlAndPopulateParams(const QString &ASql);

    void PrepareBuffers();
    const Oid *TypesPtr() const { return FTypes.empty() ? nullptr : FTypes.data(); }
    const char *const *ValuesPtr() const { return FValues.empty() ? nullptr : FValues.data(); }
    const int *LengthsPtr() const { return FLengths.empty() ? nullptr : FLengths.data(); }
    const int *FormatsPtr() const { return FFormats.empty() ? nullptr : FFormats.data(); }

    void Assign(const TKvPgParams *Source);

    const TKvPgPrepareProc &OnPrepare() const { return FOnPrepare; }
    void SetOnPrepare(const TKvPgPrepareProc &v);

private:
    void RunHook();
    void ClearArrays();
    TKvPgParam *Enter(const QString &name,
                      std::unordered_map<QString, std::unique_ptr<TKvPgParam>> &setAside);

    QHash<QString, TKvPgParam *> FItems;            // lower-case name -> parameter
    std::vector<std::unique_ptr<TKvPgParam>> FList; // owns the parameters, in position order
    std::vector<const char *> FValues;
    std::vector<int> FLengths;
    std::vector<int> FFormats;
    std::vector<Oid> FTypes;
    TKvPgPrepareProc FOnPrepare;
    bool FIsPreparing = false;
};
