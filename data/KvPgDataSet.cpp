/*
 * Holds the rows of one prepared SELECT in memory, lets them be edited there, and writes the
 * changes back through separate insert, update and delete statements. The fetched rows stay in the
 * binary libpq result, and FRowIndexMap gives their shown order: an entry of 0 or more is a result
 * row, a negative one is a cached insert at index ~entry. Posted changes wait in three caches
 * under a 16-byte key made from the integer or uuid key column. ApplyUpdates sends them in one
 * transaction and reads the SELECT again; inside a caller's transaction the earlier state is kept,
 * so that a rollback can restore it.
 */
#include "data/KvPgDataSet.h"

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgInsertRows.h"
#include "data/KvPgLib.h"
#include "data/KvPgParams.h"
#include "platform/ErrorSink.h"

#include <cmath>
#include <cstring>

namespace {

QString Fold(const QString &name) {
    // Column names are nearly always plain lower-case ASCII: every value read or written folds
    // one, so that case returns the shared string without the Unicode tables.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'A' && u <= u'Z'))
            return name.toCaseFolded();
    }
    return name;
}

// Bookmark entry for "no row". It cannot be mistaken for a cached insert, whose entry is negative,
// and BookmarkToRowIndex refuses it before looking at any row.
constexpr int32_t NoRowEntry = 0x7FFFFFFF;

// Frees a libpq result when it goes out of scope.
struct TPgResultGuard {
    PGresult *res;
    explicit TPgResultGuard(PGresult *r) : res(r) {}
    ~TPgResultGuard() {
        if (res)
            Pq.PQclear(res);
    }
    PGresult *release() {
        PGresult *r = res;
        res = nullptr;
        return r;
    }
};

// Copies the bytes as they lie, without swapping any part, so that SetParamFromKey can read an
// integer back from the same positions.
TGUID GuidFromBytes(const uint8_t bytes[16]) {
    TGUID g;
    std::memcpy(&g, bytes, 16);
    return g;
}

// The row key of an integer value: the value in the first bytes (machine order), byte 15 = 1.
TGUID IntegerKey(int64_t value, bool wide) {
    uint8_t b[16] = {};
    // The width is part of the key: -1 fills eight bytes when wide and four when not, so the two
    // keys differ. A key that is looked up must be built with the width used for the column, wide
    // for int8 and narrow for int4 and int2.
    if (wide) {
        std::memcpy(b, &value, 8);
    } else {
        const int32_t v32 = int32_t(value);
        std::memcpy(b, &v32, 4);
    }
    // Value 0 thereby still gives a key with a non-zero byte, distinct from the TGUID() that
    // stands for "no key" here.
    b[15] = 1;
    return GuidFromBytes(b);
}

template <typename T> QByteArray RawBytes(T v) {
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof(T));
}

// Leaves out untouched when the bytes are too few. SetParamFromPendingValue relies on this by
// setting its variable to 0 first; PendingValueToVariant reports the value as absent instead.
template <typename T> bool FromRaw(const QByteArray &bytes, T &out) {
    if (bytes.size() < int(sizeof(T)))
        return false;
    std::memcpy(&out, bytes.constData(), sizeof(T));
    return true;
}

// Several server types share one field type (text, json and jsonb are all ftWideMemo, numeric and
// float8 both ftFloat), so code that must tell them apart also looks at the column's OID.
void MapColumnType(Oid oid, int mod, TFieldType &type, int &size) {
    size = 0;
    switch (oid) {
    case PgOid::Bool:
        type = ftBoolean;
        break;
    case PgOid::Bytea:
        type = ftBlob;
        break;
    case PgOid::Int8:
        type = ftLargeint;
        break;
    case PgOid::Int2:
        type = ftSmallint;
        break;
    case PgOid::Int4:
        type = ftInteger;
        break;
    case PgOid::Text:
    case PgOid::Json:
    case PgOid::Jsonb:
        type = ftWideMemo;
        break;
    case PgOid::Float4:
        type = ftSingle;
        break;
    case PgOid::Float8:
        type = ftFloat;
        break;
    case PgOid::Numeric:
        type = ftFloat;
        // The server packs precision and scale into the modifier and adds 4. For numeric(10,2) it
        // is 10 * 65536 + 2 + 4 = 655366; less 4 and masked to the low 16 bits, that leaves the
        // scale 2. Without a declared precision the modifier is -1 and the size 0.
        size = mod > 4 ? ((mod - 4) & 0xFFFF) : 0;
        break;
    case PgOid::BpChar:
    case PgOid::VarChar:
        type = ftWideString;
        // The modifier is the declared length plus 4: varchar(50) arrives as 54 and gives 50. A
        // varchar without length has -1 and gets 255.
        size = mod > 4 ? mod - 4 : 255;
        break;
    case PgOid::Date:
        type = ftDate;
        break;
    case PgOid::Time:
        type = ftTime;
        break;
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        type = ftDateTime;
        break;
    case PgOid::Uuid:
        type = ftGuid;
        // 36 characters of text plus the two braces, the form PendingValueToVariant also produces.
        size = 38;
        break;
    default:
        type = ftWideString;
        size = 255;
        break;
    }
}

// Fifteen significant digits drop the binary noise of a double: 0.1 + 0.2 is written 0.3, not
// 0.30000000000000004. Large values come out with an exponent, such as 1e+20, which the server
// accepts as numeric.
QString NumberText(double v) {
    return QString::number(v, 'g', 15);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, statement

TKvPgDataSet::TKvPgDataSet() : FParams(std::make_unique<TKvPgParams>(0)) {
    // Lets the parameter list ask for the preparation itself. FIsPreparing stops a second entry
    // while Prepare is working on this same list.
    FParams->SetOnPrepare([this] {
        if (!FIsPreparing && !FIsPrepared)
            Prepare();
    });
    // Kept for the life of the object: Prepare, the preparation after a reconnection and
    // DEALLOCATE must all name the same server statement.
    FStmtName = MakeStatementName(this, "Sel");
}

TKvPgDataSet::~TKvPgDataSet() {
    // An exception leaving a destructor would end the program, so a failure to close or to drop
    // the statement is logged and the rest of the clean-up still runs.
    try {
        Close();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TKvPgDataSet.Close ") + QString::fromLatin1(FStmtName));
    }
    if (FIsPrepared) {
        try {
            Unprepare();
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("TKvPgDataSet.Unprepare ") +
                                          QString::fromLatin1(FStmtName));
        }
    }
    // The database holds a callback that captures this object; it must be withdrawn before the
    // object is gone.
    OublierAvantTransaction();
    ClearPendingChanges();
    if (FResultHandle)
        Pq.PQclear(FResultHandle);
    // The destroyed handler captures this object too, and the database may well outlive the
    // dataset.
    QObject::disconnect(FDatabaseGone);
}

void TKvPgDataSet::SetDatabase(TKvPgDataBase *db) {
    if (db == FDatabase)
        return;
    // Must come before FDatabase changes, since the registration to withdraw sits in the old
    // database.
    OublierAvantTransaction();
    QObject::disconnect(FDatabaseGone);
    FDatabase = db;
    if (db) {
        // The connection going away: close and forget the server statement with it.
        FDatabaseGone = QObject::connect(db, &QObject::destroyed, [this] {
            // destroyed is emitted from the QObject base destructor, when the TKvPgDataBase part
            // no longer exists. Clearing the pointer first keeps Close, and the clean-up it leads
            // to, from calling into it.
            FDatabase = nullptr;
            try {
                Close();
            } catch (const std::exception &e) {
                ErrorSink::Journaliser(e, QStringLiteral("TKvPgDataSet.Close ") +
                                              QString::fromLatin1(FStmtName));
            }
            // The session took its prepared statement with it, so there is nothing to deallocate;
            // the next use prepares again on whatever database is set by then.
            FIsPrepared = false;
        });
    }
}

// The rows and the server statement belong to the old text and go first. The parameters are
// cleared as well, and the next Prepare builds them from the new text, so values set before this
// call are lost.
void TKvPgDataSet::SetSQL(const QString &sql) {
    if (Active())
        Close();
    if (FIsPrepared)
        Unprepare();
    FSQL = sql;
    FParams->Clear();
}

void TKvPgDataSet::SetKeyFieldName(const QString &name) {
    if (name == FKeyFieldName)
        return;
    FKeyFieldName = name;
    // With rows already loaded the key column is searched in the result itself. The order matters:
    // FindKeyColumn sets the index and the OID, ValidateKeyColumn derives FIdIsInteger from them
    // and raises on an unusable column, and the map of keys is then built from all three.
    if (FResultHandle && Pq.PQnfields(FResultHandle) > 0) {
        FindKeyColumn(FResultHandle);
        ValidateKeyColumn(FResultHandle);
        RebuildKeyRowMap();
    }
}

// Parameters exist only once the text has been parsed, so the first access prepares the statement.
// It therefore needs a connected database and a non-empty SQL text, and raises without them.
TKvPgParams &TKvPgDataSet::Params() {
    if (!FIsPrepared)
        Prepare();
    return *FParams;
}

TKvPgParam *TKvPgDataSet::ParamByName(const QString &name) {
    if (!FIsPrepared)
        Prepare();
    return FParams->FindParam(name);
}

// Calling Handle() has an effect of its own: an execution sent earlier on this connection is
// received first, which leaves the connection free for the next command.
void TKvPgDataSet::CheckDatabase() const {
    if (!FDatabase || !FDatabase->Connected() || !FDatabase->Handle())
        throw EKvPostgreSQLError(QStringLiteral("Base de données non connectée ou inactive."));
}

// Raises unless the status is one of the accepted ones. It never frees res: the caller keeps
// ownership and must release it on the error path too, through a guard or a catch. A null res
// raises whatever the list holds, which ApplyPipelined uses to report a failure that has no
// result.
void TKvPgDataSet::CheckResult(PGresult *res, std::initializer_list<int> accepted) const {
    PGconn *conn = FDatabase->Handle();
    if (!res) {
        // Read before anything else is done with the connection, as libpq keeps only the text of
        // the latest operation there.
        const QString message = TKvPgDataBase::PgErrorToString(Pq.PQerrorMessage(conn));
        FDatabase->CheckIntransactionError();
        throw EKvPostgreSQLError::CreateResultat(nullptr, message, conn);
    }
    const int status = Pq.PQresultStatus(res);
    for (int a : accepted)
        if (status == a)
            return;
    QString message = TKvPgDataBase::PgErrorToString(Pq.PQresultErrorMessage(res));
    if (message.isEmpty())
        message = TKvPgDataBase::PgErrorToString(Pq.PQerrorMessage(conn));
    // Built while res is still alive and before the transaction state is dealt with, so that the
    // SQLSTATE and message are those of the failed statement.
    EKvPostgreSQLError e = EKvPostgreSQLError::CreateResultat(res, message, conn);
    FDatabase->CheckIntransactionError();
    throw e;
}

// Parses the named parameters, has the server prepare the converted text, then asks for its
// description to learn parameter types and result columns without running it. Does nothing when
// already prepared or when called again from within itself.
void TKvPgDataSet::Prepare() {
    CheckDatabase();
    if (FIsPreparing || FIsPrepared)
        return;
    const QString text = FSQL.trimmed();
    if (text.isEmpty())
        throw EKvPostgreSQLError(QStringLiteral("Requête SQL vide."));
    FIsPreparing = true;
    // Tells the error path whether the server has the statement. A failure after PQprepare, in the
    // description or in the check of the key column, would otherwise leave the name taken and make
    // the next attempt fail.
    bool created = false;
    PGconn *conn = FDatabase->Handle();
    try {
        FConvertedSQL = FParams->ParseSqlAndPopulateParams(text);
        {
            TPgResultGuard res(
                Pq.PQprepare(conn, FStmtName.constData(), FConvertedSQL.toUtf8().constData(), 0, nullptr));
            CheckResult(res.res, {PGRES_COMMAND_OK});
            created = true;
        }
        TPgResultGuard desc(Pq.PQdescribePrepared(conn, FStmtName.constData()));
        CheckResult(desc.res, {PGRES_COMMAND_OK});
        // Both functions are reached through pointers that may be null; the parameters then keep
        // the types they had after parsing. An OID of 0 is skipped in the same way.
        if (Pq.PQnparams && Pq.PQparamtype) {
            const int n = Pq.PQnparams(desc.res);
            for (int i = 0; i < n && i < FParams->Count(); ++i)
                if (const Oid t = Pq.PQparamtype(desc.res, i))
                    FParams->Items(i)->SetOidType(t);
        }
        DescribeFields(desc.res);
        // Ties the statement to this server session. Unprepare and PrepareAgainIfReconnected
        // compare the number to know whether the statement still exists there.
        FPreparedOn = FDatabase->NumeroConnexion();
        FIsPrepared = true;
    } catch (...) {
        FIsPrepared = false;
        FIsPreparing = false;
        if (created) {
            // The outcome is ignored on purpose: the caller must see the error that stopped the
            // preparation, not one from this clean-up.
            if (PGresult *r = Pq.PQexec(conn, QByteArray("DEALLOCATE " + FStmtName + ";").constData()))
                Pq.PQclear(r);
        }
        throw;
    }
    FIsPreparing = false;
}

// DEALLOCATE is sent only on the session that prepared the statement; after a reconnection the
// name is unknown there, and the failed command would spoil a transaction in progress. The flag is
// cleared in any case, so the next use prepares again.
void TKvPgDataSet::Unprepare() {
    if (FIsPrepared && FDatabase && FDatabase->Connected() && FDatabase->Handle() &&
        FPreparedOn == FDatabase->NumeroConnexion()) {
        if (PGresult *r =
                Pq.PQexec(FDatabase->Handle(), QByteArray("DEALLOCATE " + FStmtName + ";").constData()))
            Pq.PQclear(r);
    }
    FIsPrepared = false;
}

// Rebuilds the field definitions, the OID of each column by folded name, and the key column. A
// null description just empties them. The first column whose name matches the key field, in
// whatever case, is taken as the key.
void TKvPgDataSet::DescribeFields(const PGresult *description) {
    FieldDefs().Clear();
    FColOids.clear();
    FIdColIndex = -1;
    FIdOid = 0;
    FIdIsInteger = false;
    if (!description)
        return;
    const int n = Pq.PQnfields(description);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(Pq.PQfname(description, i));
        const Oid oid = Pq.PQftype(description, i);
        TFieldType type;
        int size;
        MapColumnType(oid, Pq.PQfmod(description, i), type, size);
        FColOids.insert(Fold(name), oid);
        FieldDefs().Add(name, type, size);
        if (name.compare(FKeyFieldName, Qt::CaseInsensitive) == 0 && FIdColIndex < 0) {
            FIdColIndex = i;
            FIdOid = oid;
        }
    }
    // Comes after the loop because it needs the index and OID found there, and sets FIdIsInteger
    // from them.
    ValidateKeyColumn(description);
}

// Applies the same rule as DescribeFields, first match without regard to case, but to a loaded
// result. FIdIsInteger is left false until ValidateKeyColumn has run.
void TKvPgDataSet::FindKeyColumn(const PGresult *res) {
    FIdColIndex = -1;
    FIdOid = 0;
    FIdIsInteger = false;
    const int n = Pq.PQnfields(res);
    for (int i = 0; i < n; ++i) {
        if (QString::fromUtf8(Pq.PQfname(res, i)).compare(FKeyFieldName, Qt::CaseInsensitive) == 0) {
            FIdColIndex = i;
            FIdOid = Pq.PQftype(res, i);
            break;
        }
    }
}

void TKvPgDataSet::ValidateKeyColumn(const PGresult *res) {
    // A dataset without any write statement may do without its key column. As soon as one
    // statement is set the column is required, because changes are cached and sent by key. A key
    // column that is present has its type checked even for a read-only dataset.
    if (!res || Pq.PQnfields(res) < 1 || FKeyFieldName.isEmpty() || (FIdColIndex < 0 && !GetCanModify()))
        return;
    const QString d = DisplayName();
    if (FIdColIndex < 0)
        throw EDatabaseError(QStringLiteral("Le dataset \"%1\" ne possède pas de champ clé primaire \"%2\".")
                                 .arg(d, FKeyFieldName));
    if (FIdOid == PgOid::Int8 || FIdOid == PgOid::Int2 || FIdOid == PgOid::Int4) {
        FIdIsInteger = true;
    } else if (FIdOid == PgOid::Uuid) {
        FIdIsInteger = false;
    } else {
        throw EDatabaseError(
            QStringLiteral("Le champ clé primaire \"%1\" du dataset \"%2\" a un type non supporté "
                           "(OID=%3). Il doit impérativement être de type UUID ou INTEGER.")
                .arg(FKeyFieldName, d)
                .arg(FIdOid));
    }
}

// Gives a 0-based column. FieldNo counts data columns from 1, so field number 3 gives 2; a field
// without a data column falls back to its index in the field list.
int TKvPgDataSet::IndexByName(const QString &fieldName) const {
    TField *f = FindField(fieldName);
    if (!f)
        throw Exception(QStringLiteral("Champ non trouvé : %1").arg(fieldName));
    return f->FieldNo() > 0 ? f->FieldNo() - 1 : f->Index();
}

// One non-blank statement is enough to allow editing. The kinds that lack theirs are refused
// later, by CheckUpdateStatements, when changes of that kind are waiting.
bool TKvPgDataSet::GetCanModify() const {
    return !FSQLInsert.trimmed().isEmpty() || !FSQLUpdate.trimmed().isEmpty() ||
           !FSQLDelete.trimmed().isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Opening, rows and keys

// The database connected again after its link was lost: the SELECT is prepared again on the new
// session under its name, with the text and fields already worked out, so that the rows and the
// cached changes kept through the loss can be saved and read again.
void TKvPgDataSet::PrepareAgainIfReconnected() {
    // An unprepared dataset is left to Prepare, and a statement made on the current session needs
    // nothing.
    if (!FIsPrepared || !FDatabase || !FDatabase->Connected() || FPreparedOn == FDatabase->NumeroConnexion())
        return;
    TPgResultGuard res(Pq.PQprepare(FDatabase->Handle(), FStmtName.constData(),
                                    FConvertedSQL.toUtf8().constData(), 0, nullptr));
    CheckResult(res.res, {PGRES_COMMAND_OK});
    // Recorded only after success: when the preparation fails, the numbers still differ and the
    // next execution tries again.
    FPreparedOn = FDatabase->NumeroConnexion();
}

// Runs the SELECT and hands the result over to the caller, who must free it. On failure the result
// is freed here and the dataset's own rows are not touched.
PGresult *TKvPgDataSet::ExecuteSelect() {
    PrepareAgainIfReconnected();
    if (!FIsPrepared)
        Prepare();
    // Must precede the three pointer reads below, which refer to the buffers built here.
    FParams->PrepareBuffers();
    const int n = FParams->Count();
    // The final 1 asks for results in binary format. Every reader of a cell in this class depends
    // on it: an int4 arrives as four bytes, not as digits.
    PGresult *res =
        Pq.PQexecPrepared(FDatabase->Handle(), FStmtName.constData(), n, n ? FParams->ValuesPtr() : nullptr,
                          n ? FParams->LengthsPtr() : nullptr, n ? FParams->FormatsPtr() : nullptr, 1);
    try {
        CheckResult(res, {PGRES_TUPLES_OK, PGRES_COMMAND_OK});
    } catch (...) {
        if (res)
            Pq.PQclear(res);
        throw;
    }
    return res;
}

// Shows the fetched rows in server order, three rows giving [0, 1, 2], then indexes them by key.
// Inserts and deletions later move this map away from identity.
void TKvPgDataSet::ResetRowMap() {
    FRowIndexMap.clear();
    const int n = FResultHandle ? Pq.PQntuples(FResultHandle) : 0;
    FRowIndexMap.reserve(n);
    for (int i = 0; i < n; ++i)
        FRowIndexMap.append(i);
    RebuildKeyRowMap();
}

void TKvPgDataSet::InternalOpen() {
    CheckDatabase();
    if (!FIsPrepared)
        Prepare();
    // The member is emptied before the new SELECT runs; if that raises, no pointer to a released
    // result stays behind.
    if (FResultHandle)
        LibererResultat(std::exchange(FResultHandle, nullptr));
    FResultHandle = ExecuteSelect();
    // Has to come before ResetRowMap, since it empties the row maps along with the cached changes.
    ClearPendingChanges();
    ResetRowMap();
    FCursorIndex = -1;
    CreateFields();
}

// Drops the state kept for a rollback first, so that the end of a transaction cannot bring rows
// back into a closed dataset. The prepared statement stays, and opening again reuses it.
void TKvPgDataSet::InternalClose() {
    OublierAvantTransaction();
    if (FResultHandle) {
        Pq.PQclear(FResultHandle);
        FResultHandle = nullptr;
    }
    ClearPendingChanges();
    FCursorIndex = -1;
    FCurrentEditValues.clear();
}

// Preparing fills the definitions through DescribeFields, so the fields are known without fetching
// a row. A statement already prepared has filled them.
void TKvPgDataSet::InternalInitFieldDefs() {
    if (!FIsPrepared)
        Prepare();
}

// Reads the rows again and goes back to the same record by key, not by position: if the current
// row moved from index 4 to 6, the cursor follows to 6. When the key is gone or there was none,
// the first row becomes current. Cached changes are discarded.
void TKvPgDataSet::InternalRefresh() {
    CheckDatabase();
    TGUID k;
    if (FCursorIndex >= 0 && FCursorIndex < GetRecordCount() && FIdColIndex >= 0)
        k = GetLogicalRowKey(FCursorIndex);
    PGresult *res = ExecuteSelect(); // a failure keeps the rows, the cursor and the cache
    // Not a plain PQclear: the old rows may still be needed if the surrounding transaction is
    // rolled back.
    if (FResultHandle)
        LibererResultat(FResultHandle);
    FResultHandle = res;
    ClearPendingChanges();
    ResetRowMap();
    FCursorIndex = -1;
    if (!k.IsEmpty() && FIdColIndex >= 0)
        FCursorIndex = FGuidToPhysRowMap.value(k, -1);
    const int n = GetRecordCount();
    if (FCursorIndex == -1 && n > 0)
        FCursorIndex = 0;
    Resync(n > 0 ? (rmExact | rmCenter) : 0);
}

// Builds the row key from a binary cell. A null, a position outside the result or a type other
// than the integers and uuid gives the empty key. The widths match IntegerRowKey and
// KeyFromPendingValues, so one value gives one key wherever it comes from.
TGUID TKvPgDataSet::KeyFromCell(const PGresult *res, int row, int col, Oid oid) const {
    if (!res || row < 0 || row >= Pq.PQntuples(res) || col < 0 || col >= Pq.PQnfields(res) ||
        Pq.PQgetisnull(res, row, col))
        return TGUID();
    const int len = Pq.PQgetlength(res, row, col);
    const char *p = Pq.PQgetvalue(res, row, col);
    switch (oid) {
    case PgOid::Int8:
        // The length is tested before reading, so a cell shorter than its type is not read past
        // its end.
        return IntegerKey(len > 7 ? PgReadI64(p) : 0, true);
    case PgOid::Int4:
        return IntegerKey(len > 3 ? PgReadI32(p) : 0, false);
    case PgOid::Int2:
        return IntegerKey(len == 2 ? PgReadI16(p) : 0, false);
    case PgOid::Uuid:
        return PgGetUuid(res, row, col);
    default:
        return TGUID();
    }
}

TGUID TKvPgDataSet::GetRowKey(int physicalRow) const {
    if (!FResultHandle || FIdColIndex < 0)
        return TGUID();
    return KeyFromCell(FResultHandle, physicalRow, FIdColIndex, FIdOid);
}

// Key of a shown row, fetched or inserted. For an entry of -1, ~(-1) = 0 names the first cached
// insert, whose key is empty until the user or the server supplies one.
TGUID TKvPgDataSet::GetLogicalRowKey(int row) const {
    if (row < 0 || row >= FRowIndexMap.size())
        return TGUID();
    const int e = FRowIndexMap[row];
    if (e >= 0)
        return GetRowKey(e);
    const size_t ins = size_t(~e);
    return ins < FInsertedChanges.size() ? FInsertedChanges[ins]->IdValue : TGUID();
}

// Rows with an empty key are left out, so they cannot be found by key. If two rows share a key,
// the later one replaces the earlier in the map.
void TKvPgDataSet::RebuildKeyRowMap() {
    FGuidToPhysRowMap.clear();
    if (!FResultHandle || FIdColIndex < 0)
        return;
    const int n = Pq.PQntuples(FResultHandle);
    for (int p = 0; p < n; ++p) {
        const TGUID k = GetRowKey(p);
        if (!k.IsEmpty())
            FGuidToPhysRowMap.insert(k, p);
    }
}

// The dataset as it stood before its first apply within a caller's transaction. The changes are
// copies, since applying alters their keys and clears the caches. Resultat is owned but not freed
// by a destructor: FinTransaction and OublierAvantTransaction see to it.
struct TKvPgDataSet::TAvantTransaction {
    PGresult *Resultat = nullptr; // null while the rows read before are still the shown ones
    QList<int> RowIndexMap;
    QHash<TGUID, int> GuidToPhysRowMap;
    std::vector<std::unique_ptr<TKvPendingChange>> Inserted;
    std::unordered_map<TGUID, std::unique_ptr<TKvPendingChange>> Modified;
    std::vector<std::unique_ptr<TKvPendingChange>> Deleted;
    int CursorIndex = -1;
};

// Must be called before the apply opens its own transaction: level 0 here means the dataset will
// own the outermost one, and then a failure simply leaves the caches in place. Above 0 the outcome
// is decided later by the caller, and the state has to be kept until then.
void TKvPgDataSet::GarderAvantTransaction() {
    if (!FDatabase || FDatabase->TransactionLevel() == 0 || FAvantTransaction)
        return; // its own transaction, or the state before the first apply is kept already
    auto avant = std::make_unique<TAvantTransaction>();
    avant->RowIndexMap = FRowIndexMap;
    avant->GuidToPhysRowMap = FGuidToPhysRowMap;
    for (const auto &c : FInsertedChanges)
        avant->Inserted.push_back(std::make_unique<TKvPendingChange>(*c));
    for (const auto &[k, c] : FModifiedChanges)
        avant->Modified.emplace(k, std::make_unique<TKvPendingChange>(*c));
    for (const auto &c : FDeletedChanges)
        avant->Deleted.push_back(std::make_unique<TKvPendingChange>(*c));
    avant->CursorIndex = FCursorIndex;
    FAvantTransaction = std::move(avant);
    // The callback comes once, when the outermost transaction ends, with its outcome.
    FDatabase->SurFinTransaction(this, [this](bool AValidee) { FinTransaction(AValidee); });
}

// Decides between keeping and freeing a replaced result. Applying twice in one transaction
// replaces result A by B, then B by C: A goes into the kept state and B is freed. After a rollback
// C is freed in turn and A shown again.
void TKvPgDataSet::LibererResultat(PGresult *res) {
    if (FAvantTransaction && !FAvantTransaction->Resultat)
        FAvantTransaction->Resultat = res; // the rows the kept changes refer to
    else
        Pq.PQclear(res);
}

void TKvPgDataSet::FinTransaction(bool AValidee) {
    // Taken out of the member first, so that the work below, Resync included, sees no kept state
    // any more.
    std::unique_ptr<TAvantTransaction> avant = std::move(FAvantTransaction);
    if (!avant)
        return;
    // After a commit the rows now shown are the right ones, and a closed dataset has nothing to
    // restore. Only the kept result has to be freed.
    if (AValidee || !Active()) {
        if (avant->Resultat)
            Pq.PQclear(avant->Resultat);
        return;
    }
    // Null means the rows were never read again, as after ApplyDeletes; FResultHandle is then
    // still the result the kept map refers to.
    if (avant->Resultat) {
        if (FResultHandle)
            Pq.PQclear(FResultHandle);
        FResultHandle = avant->Resultat;
    }
    // The map, the key index and the caches go back together with the result: their entries are
    // positions in each other and mean nothing when mixed with later ones.
    FRowIndexMap = std::move(avant->RowIndexMap);
    FGuidToPhysRowMap = std::move(avant->GuidToPhysRowMap);
    FInsertedChanges = std::move(avant->Inserted);
    FModifiedChanges = std::move(avant->Modified);
    FDeletedChanges = std::move(avant->Deleted);
    FCursorIndex = avant->CursorIndex;
    // Keeps the cursor inside the restored rows, or at -1 when there are none.
    if (FCursorIndex >= FRowIndexMap.size())
        FCursorIndex = FRowIndexMap.isEmpty() ? -1 : int(FRowIndexMap.size()) - 1;
    Resync(FCursorIndex >= 0 ? (rmExact | rmCenter) : 0);
}

// Ends the wait for the transaction without restoring anything. Both halves are needed: the
// database must not call back, and the kept result has no other owner left to free it.
void TKvPgDataSet::OublierAvantTransaction() {
    if (FDatabase)
        FDatabase->OublierFinTransaction(this);
    if (std::unique_ptr<TAvantTransaction> avant = std::move(FAvantTransaction); avant && avant->Resultat)
        Pq.PQclear(avant->Resultat);
}

// The row maps go too, because their negative entries point into the cached inserts. A caller that
// goes on showing the loaded rows must call ResetRowMap afterwards.
void TKvPgDataSet::ClearPendingChanges() {
    FRowIndexMap.clear();
    FGuidToPhysRowMap.clear();
    FInsertedChanges.clear();
    FModifiedChanges.clear();
    FDeletedChanges.clear();
}

int TKvPgDataSet::PhysicalRowOfKey(const TGUID &key) const {
    return FGuidToPhysRowMap.value(key, -1);
}

// Takes the width from the key column's OID, so that the key equals the one KeyFromCell built for
// the same value.
TGUID TKvPgDataSet::IntegerRowKey(int64_t value) const {
    return IntegerKey(value, FIdOid == PgOid::Int8);
}

std::unique_ptr<TField> TKvPgDataSet::CreateField(const TFieldDef &def) {
    // Chosen by column OID because the field type is too coarse: a jsonb and a text column are
    // both ftWideMemo, yet need different field classes. A name without a known column yields 0
    // and the base class decides.
    switch (FColOids.value(Fold(def.Name), 0)) {
    case PgOid::Text:
        return std::make_unique<TKvPgTextField>(this, def);
    case PgOid::Json:
    case PgOid::Jsonb:
        return std::make_unique<TKvPgJsonbField>(this, def);
    case PgOid::Numeric:
        return std::make_unique<TKvPgNumericField>(this, def);
    case PgOid::Uuid:
        return std::make_unique<TKvPgUuidField>(this, def);
    default:
        return TDataSet::CreateField(def);
    }
}

// While browsing or filtering, the active buffer names the row to read, which can differ from the
// cursor. In the other states, editing included, the cursor is what counts.
int TKvPgDataSet::CurrentRowIndex() const {
    const int row = ActiveBuffer().Row;
    if ((State() == dsBrowse || State() == dsFilter) && row >= 0 && row < GetRecordCount())
        return row;
    return FCursorIndex;
}

// ---------------------------------------------------------------------------------------------
// Navigation and bookmarks

TGetResult TKvPgDataSet::GetRecord(TRecordBuffer &buffer, TGetMode mode, bool doCheck) {
    const int count = GetRecordCount();
    if (count == 0)
        return grEOF;
    // Repeats until a row passes the filter or the end in that direction is reached. With three
    // rows, the cursor on 1 and a filter refusing it, gmCurrent goes on to row 2; if that is
    // refused as well the answer is grEOF.
    for (;;) {
        TGetResult r = grOK;
        switch (mode) {
        case gmCurrent:
            // The cursor, not the buffer, says which row is current: after the last row is
            // deleted the buffer still names the old row while the cursor moved back one.
            if (FCursorIndex < 0)
                FCursorIndex = 0;
            else if (FCursorIndex >= count)
                r = grError;
            break;
        case gmNext:
            if (FCursorIndex < count - 1)
                ++FCursorIndex;
            else
                r = grEOF;
            break;
        case gmPrior:
            if (FCursorIndex < 1)
                r = grBOF;
            else
                --FCursorIndex;
            break;
        }
        if (r != grOK)
            return r;
        buffer.Row = FCursorIndex;
        buffer.Flag = bfCurrent;
        if (FilterAccepts(FCursorIndex))
            return grOK;
        // Without this change of mode a refused current row would be tested again forever.
        if (mode == gmCurrent)
            mode = gmNext;
    }
}

// Counts from 1, with 0 for "no record". The active buffer's row is preferred, the cursor serves
// when the buffer names none.
int TKvPgDataSet::GetRecNo() const {
    const int count = GetRecordCount();
    if (count == 0)
        return 0;
    const int row = ActiveBuffer().Row;
    if (row >= 0 && row < count)
        return row + 1;
    if (FCursorIndex >= 0 && FCursorIndex < count)
        return FCursorIndex + 1;
    return 0;
}

void TKvPgDataSet::DoSetRecNo(int value) {
    // A number out of range, or the one already current, is ignored, and no scroll event is raised
    // for it.
    if (value < 1 || value > GetRecordCount() || value == FCursorIndex + 1)
        return;
    DoBeforeScroll();
    FCursorIndex = value - 1;
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

void TKvPgDataSet::InternalSetToRecord(const TRecordBuffer &buffer) {
    if (buffer.Row >= 0 && buffer.Row < GetRecordCount())
        FCursorIndex = buffer.Row;
}

// Writes the row key into bytes 0 to 15 and the map entry into bytes 16 to 19. The key finds the
// row again after a refresh, the entry serves rows without a key. A buffer without a valid row
// gives an empty key and NoRowEntry.
void TKvPgDataSet::GetBookmarkData(const TRecordBuffer &buffer, TBookmark &data) const {
    data.resize(BookmarkSize);
    TGUID key;
    int32_t entry = NoRowEntry;
    if (buffer.Row >= 0 && buffer.Row < GetRecordCount()) {
        key = GetLogicalRowKey(buffer.Row);
        entry = FRowIndexMap[buffer.Row];
    }
    std::memcpy(data.data(), &key, 16);
    std::memcpy(data.data() + 16, &entry, 4);
}

// Finds the shown position of a marked row, or -1. It tries the old position, then the key index,
// then a search through all rows. The two shortcuts need the map to be identity at that place.
// After the first of three rows is deleted the map is [1, 2], and the row with entry 2 is found by
// the search at position 1.
int TKvPgDataSet::BookmarkToRowIndex(const TBookmark &bookmark) const {
    if (bookmark.size() < BookmarkSize || FRowIndexMap.isEmpty())
        return -1;
    TGUID g;
    int32_t e;
    std::memcpy(&g, bookmark.constData(), 16);
    std::memcpy(&e, bookmark.constData() + 16, 4);
    if (e == NoRowEntry)
        return -1;
    const int count = GetRecordCount();
    const bool noDeletion = FDeletedChanges.empty();
    // The fast path must still hold the same row: after a refresh another row may sit there.
    if (noDeletion && e >= 0 && e < count && FRowIndexMap[e] == e && (g.IsEmpty() || GetRowKey(e) == g))
        return e;
    if (!g.IsEmpty()) {
        const int p = PhysicalRowOfKey(g);
        if (noDeletion && p >= 0 && p < count && FRowIndexMap[p] == p)
            return p;
        // The search also covers cached inserts, which the key index does not hold.
        for (int i = 0; i < count; ++i)
            if (GetLogicalRowKey(i) == g)
                return i;
    } else {
        for (int i = 0; i < count; ++i)
            if (FRowIndexMap[i] == e)
                return i;
    }
    return -1;
}

void TKvPgDataSet::InternalGotoBookmark(const TBookmark &bookmark) {
    const int r = BookmarkToRowIndex(bookmark);
    if (r >= 0)
        FCursorIndex = r;
}

bool TKvPgDataSet::BookmarkValid(const TBookmark &bookmark) const {
    return Active() && BookmarkToRowIndex(bookmark) >= 0;
}

// Orders bookmarks by the present position of their rows, not by content. One that is too short
// comes before a complete one, and one whose row is gone counts as -1, before every row that is
// found.
int TKvPgDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const {
    const bool va = a.size() >= BookmarkSize, vb = b.size() >= BookmarkSize;
    if (!va && !vb)
        return 0;
    if (!va)
        return -1;
    if (!vb)
        return 1;
    if (std::memcmp(a.constData(), b.constData(), BookmarkSize) == 0)
        return 0;
    const int ra = BookmarkToRowIndex(a), rb = BookmarkToRowIndex(b);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Reading values

bool TKvPgDataSet::ReadCell(const TField *field, int p, QVariant *out) const {
    // Field numbers start at 1, libpq columns at 0. A field without data column ends up below 0
    // and is refused just after.
    const int col = field->FieldNo() - 1;
    if (!FResultHandle || p < 0 || p >= Pq.PQntuples(FResultHandle) || col < 0 ||
        col >= Pq.PQnfields(FResultHandle))
        return false;
    if (Pq.PQgetisnull(FResultHandle, p, col))
        return false;
    // Without out the call only asks whether the cell holds a value; false stands for null.
    if (!out)
        return true;
    // The fixed-size types below compare this length before reading, so a cell that is too short
    // gives 0 instead of bytes beyond it.
    const int len = Pq.PQgetlength(FResultHandle, p, col);
    const char *c = Pq.PQgetvalue(FResultHandle, p, col);
    const Oid oid = Pq.PQftype(FResultHandle, col);
    switch (field->DataType()) {
    case ftString:
        *out = QString::fromLatin1(PgGetRawString(FResultHandle, p, col));
        return true;
    case ftSmallint:
        *out = int(len > 1 ? PgReadI16(c) : 0);
        return true;
    case ftInteger:
        *out = int(len > 3 ? PgReadI32(c) : 0);
        return true;
    case ftBoolean:
        *out = len >= 1 && c[0] != 0;
        return true;
    case ftFloat:
    case ftBCD:
        *out =
            oid == PgOid::Numeric ? PgGetNumeric(FResultHandle, p, col, 0) : (len > 7 ? PgReadF64(c) : 0.0);
        return true;
    case ftDate:
    case ftTime:
    case ftDateTime:
        *out = PgDateTimeFromCell(oid, c, len);
        return true;
    case ftBlob: {
        QByteArray b;
        PgGetBytes(FResultHandle, p, col, b);
        // The binary form of jsonb starts with a version byte that is not part of the document.
        if (oid == PgOid::Jsonb && b.size() > 1)
            b.remove(0, 1);
        *out = b;
        return true;
    }
    case ftMemo:
    case ftWideMemo:
    case ftWideString:
        *out = oid == PgOid::Jsonb ? PgGetJson(FResultHandle, p, col) : PgGetText(FResultHandle, p, col);
        return true;
    case ftLargeint:
        *out = qint64(len > 7 ? PgReadI64(c) : 0);
        return true;
    case ftGuid:
        *out = GUIDToString(PgGetUuid(FResultHandle, p, col));
        return true;
    case ftSingle:
        *out = double(len > 3 ? PgReadF32(c) : 0.0f);
        return true;
    default:
        return false;
    }
}

// Reverses what SetFieldData stored, by the field's type. False means null, or too few bytes for
// the type; a null out only asks whether there is a value.
bool TKvPgDataSet::PendingValueToVariant(const TField *field, const TKvFieldValue &v, QVariant *out) const {
    if (v.IsNull)
        return false;
    QVariant r;
    switch (field->DataType()) {
    case ftSmallint: {
        int16_t x;
        if (!FromRaw(v.DataBytes, x))
            return false;
        r = int(x);
        break;
    }
    case ftInteger: {
        int32_t x;
        if (!FromRaw(v.DataBytes, x))
            return false;
        r = int(x);
        break;
    }
    case ftLargeint: {
        int64_t x;
        if (!FromRaw(v.DataBytes, x))
            return false;
        r = qint64(x);
        break;
    }
    case ftBoolean: {
        if (v.DataBytes.isEmpty())
            return false;
        r = v.DataBytes[0] != 0;
        break;
    }
    case ftFloat:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime: {
        double x;
        if (!FromRaw(v.DataBytes, x))
            return false;
        r = x;
        break;
    }
    case ftSingle: {
        float x;
        if (!FromRaw(v.DataBytes, x))
            return false;
        r = double(x);
        break;
    }
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        r = v.StrValue;
        break;
    case ftBlob:
        r = v.DataBytes;
        break;
    case ftGuid: {
        QString t = v.StrValue.trimmed();
        // Bare uuid text of 36 characters gains its braces; text of another length is given back
        // as typed, trimmed.
        if (t.size() == 36 && !t.startsWith(QLatin1Char('{')))
            t = QLatin1Char('{') + t + QLatin1Char('}');
        r = t;
        break;
    }
    default:
        return false;
    }
    if (out)
        *out = r;
    return true;
}

bool TKvPgDataSet::GetFieldData(const TField *field, QVariant *out) const {
    if (field->FieldNo() <= 0)
        return false;
    const QString key = Fold(field->FieldName());
    if (State() == dsEdit || State() == dsInsert) {
        // An edited value wins even when it is null: it returns false here and does not fall
        // through to the stored value. When editing, fields not touched yet are read from the row;
        // when inserting, they are null, since no row exists behind them.
        auto it = FCurrentEditValues.constFind(key);
        if (it != FCurrentEditValues.cend())
            return PendingValueToVariant(field, *it, out);
        if (State() == dsInsert)
            return false;
    }
    return RowFieldData(field, CurrentRowIndex(), out);
}

// The stored value of a data field in a logical row: cached insert, cached modification, cell.
bool TKvPgDataSet::RowFieldData(const TField *field, int r, QVariant *out) const {
    if (r < 0 || r >= FRowIndexMap.size())
        return false;
    const QString key = Fold(field->FieldName());
    const int e = FRowIndexMap[r];
    if (e < 0) {
        // Entry -2 names the second cached insert (~(-2) = 1). A field never given a value there
        // is simply null.
        const size_t ins = size_t(~e);
        if (ins >= FInsertedChanges.size())
            return false;
        auto it = FInsertedChanges[ins]->Values.constFind(key);
        if (it == FInsertedChanges[ins]->Values.cend())
            return false;
        return PendingValueToVariant(field, *it, out);
    }
    if (!FModifiedChanges.empty()) {
        // A modification holds only the fields that were changed, so a field missing from it is
        // still read from the cell.
        auto m = FModifiedChanges.find(GetRowKey(e));
        if (m != FModifiedChanges.end()) {
            auto it = m->second->Values.constFind(key);
            if (it != m->second->Values.cend())
                return PendingValueToVariant(field, *it, out);
        }
    }
    return ReadCell(field, e, out);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TKvPgDataSet::StoreEditValue(const QString &fieldName, const TKvFieldValue &value) {
    FCurrentEditValues.insert(Fold(fieldName), value);
}

void TKvPgDataSet::SetFieldData(TField *field, const QVariant &value) {
    if (field->FieldNo() <= 0)
        DatabaseError(QStringLiteral("Dataset non en mode edition ou calcul"));
    if (State() != dsEdit && State() != dsInsert)
        DatabaseError(QStringLiteral("Dataset non en mode edition"));
    // Converts the value to the raw form its field type has in the cache: machine bytes for
    // numbers, a double for dates and times, StrValue for text. PendingValueToVariant and
    // SetParamFromPendingValue read the same form by type, so the three must change together.
    TKvFieldValue v;
    v.DataType = field->DataType();
    if (!value.isValid() || value.isNull()) {
        v.IsNull = true;
    } else {
        switch (field->DataType()) {
        case ftSmallint:
            v.DataBytes = RawBytes(int16_t(value.toInt()));
            break;
        case ftInteger:
            v.DataBytes = RawBytes(int32_t(value.toInt()));
            break;
        case ftLargeint:
            v.DataBytes = RawBytes(int64_t(value.toLongLong()));
            break;
        case ftFloat:
        case ftBCD:
        case ftDate:
        case ftTime:
        case ftDateTime:
            v.DataBytes = RawBytes(value.toDouble());
            break;
        case ftSingle:
            v.DataBytes = RawBytes(float(value.toDouble()));
            break;
        case ftBoolean:
            v.DataBytes = QByteArray(1, value.toBool() ? 1 : 0);
            break;
        case ftString:
        case ftMemo:
        case ftWideString:
        case ftWideMemo:
            v.StrValue = value.toString();
            break;
        case ftBlob:
            v.DataBytes = value.toByteArray();
            // An empty blob is stored as null.
            v.IsNull = v.DataBytes.isEmpty();
            break;
        // The text is kept even when it is not a valid uuid; only a valid one also gets its 16
        // bytes, which KeyFromPendingValues uses directly.
        case ftGuid: {
            v.StrValue = value.toString();
            TGUID g;
            if (v.StrValue.isEmpty())
                v.IsNull = true;
            else if (PgTryStrToGuid(v.StrValue, g))
                v.DataBytes = QByteArray(reinterpret_cast<const char *>(&g), 16);
            break;
        }
        default:
            // A type without a cached form stores nothing; only the notification goes out.
            FieldChanged(field);
            return;
        }
    }
    StoreEditValue(field->FieldName(), v);
    FieldChanged(field);
}

void TKvPgDataSet::InternalEdit() {
    FCurrentEditValues.clear();
    FCurrentEditKind = ukModify;
    // Remembered now because InternalPost files the modification under this key, the one the row
    // was read with, even if the key field itself is edited meanwhile.
    FActiveId = GetLogicalRowKey(FCursorIndex);
}

void TKvPgDataSet::InternalInsert() {
    FCurrentEditValues.clear();
    FCurrentEditKind = ukInsert;
    FActiveId = TGUID();
}

void TKvPgDataSet::InternalCancel() {
    FCurrentEditValues.clear();
}

// Derives a row key from the entered key field. When the field is absent or null, key is left as
// it is, so an insert edited again keeps the key it had.
void TKvPgDataSet::KeyFromPendingValues(const TKvFieldValues &values, TGUID &key) const {
    auto it = values.constFind(Fold(FKeyFieldName));
    if (it == values.cend() || it->IsNull)
        return;
    const QByteArray &b = it->DataBytes;
    if (FIdIsInteger) {
        // Follows the column's width, not just the number of bytes at hand. The narrower cases go
        // through a 32-bit key, as KeyFromCell does for int4 and int2.
        if (FIdOid == PgOid::Int8 && b.size() == 8) {
            int64_t v;
            FromRaw(b, v);
            key = IntegerKey(v, true);
        } else if (b.size() >= 4) {
            int32_t v;
            FromRaw(b, v);
            key = IntegerKey(v, false);
        } else if (b.size() >= 2) {
            int16_t v;
            FromRaw(b, v);
            key = IntegerKey(v, false);
        }
    } else if (b.size() == 16) {
        std::memcpy(&key, b.constData(), 16);
    } else {
        PgTryStrToGuid(it->StrValue, key);
    }
}

void TKvPgDataSet::InternalPost() {
    // An edit that changed no field leaves no trace in the cache and causes no UPDATE.
    if (FCurrentEditKind == ukModify && FCurrentEditValues.isEmpty())
        return;
    auto c = std::make_unique<TKvPendingChange>();
    c->Kind = FCurrentEditKind;
    c->IdValue = FActiveId;
    c->Values = FCurrentEditValues;
    FCurrentEditValues.clear();
    if (c->Kind == ukInsert) {
        if (c->IdValue.IsEmpty())
            KeyFromPendingValues(c->Values, c->IdValue);
        FInsertedChanges.push_back(std::move(c));
        // The size after the push gives the entry: the first insert gets -1 and the second -2,
        // which ~ turns back into 0 and 1. New rows appear at the end, and the cursor moves there.
        FRowIndexMap.append(-int(FInsertedChanges.size()));
        FCursorIndex = GetRecordCount() - 1;
        return;
    }
    const int e = FCursorIndex >= 0 && FCursorIndex < FRowIndexMap.size() ? FRowIndexMap[FCursorIndex] : 0;
    // Editing a row that is itself a cached insert merges into that insert: the server does not
    // know the row yet, so an UPDATE for it would find nothing. Its key is derived again in case
    // the key field was changed.
    if (e < 0) {
        TKvPendingChange *ins = FInsertedChanges[size_t(~e)].get();
        for (auto it = c->Values.cbegin(); it != c->Values.cend(); ++it)
            ins->Values.insert(it.key(), it.value());
        KeyFromPendingValues(c->Values, ins->IdValue);
        return;
    }
    auto m = FModifiedChanges.find(FActiveId);
    // A second edit of the same row is merged field by field into the first, the later value
    // winning, so that one UPDATE is sent for both.
    if (m != FModifiedChanges.end()) {
        for (auto it = c->Values.cbegin(); it != c->Values.cend(); ++it)
            m->second->Values.insert(it.key(), it.value());
        return;
    }
    const TGUID id = FActiveId;
    FModifiedChanges.emplace(id, std::move(c));
}

void TKvPgDataSet::InternalDelete() {
    if (FCursorIndex < 0 || FCursorIndex >= GetRecordCount())
        return;
    const int e = FRowIndexMap[FCursorIndex];
    // A fetched row is remembered by key for the DELETE, and any modification waiting for it is
    // dropped, as updating a row about to be deleted is pointless.
    if (e >= 0) {
        auto c = std::make_unique<TKvPendingChange>();
        c->Kind = ukDelete;
        c->IdValue = GetRowKey(e);
        FModifiedChanges.erase(c->IdValue);
        FDeletedChanges.push_back(std::move(c));
    } else {
        // A cached insert just disappears, nothing being on the server. Later inserts move down
        // one place and their entries follow: with -1, -2 and -3, deleting -2 (index 1) turns -3
        // into -2.
        const int ins = ~e;
        FInsertedChanges.erase(FInsertedChanges.begin() + ins);
        for (int &entry : FRowIndexMap)
            if (entry < 0 && ~entry > ins)
                entry += 1;
    }
    FRowIndexMap.removeAt(FCursorIndex);
    // After the last row is deleted the cursor moves to the one before, or to -1 when no row is
    // left.
    if (FCursorIndex >= GetRecordCount())
        FCursorIndex = GetRecordCount() - 1;
}

// ---------------------------------------------------------------------------------------------
// Cached updates

int TKvPgDataSet::ChangeCount() const {
    // Counts posted changes only; values still in the edit buffer come in with InternalPost.
    return int(FInsertedChanges.size() + FModifiedChanges.size() + FDeletedChanges.size());
}

void TKvPgDataSet::CheckUpdateStatements(bool deletesOnly) const {
    // A kind of change without its statement would be dropped unsaved: refuse before writing.
    auto check = [this](bool pending, const QString &sql, const QString &what) {
        if (pending && sql.trimmed().isEmpty())
            throw EDatabaseError(
                QStringLiteral("Impossible d'enregistrer les modifications du dataset \"%1\" : "
                               "aucune requête %2 n'est définie.")
                    .arg(DisplayName(), what));
    };
    // ApplyDeletes writes only deletions, so inserts and modifications that stay cached do not
    // need their statements then.
    if (!deletesOnly) {
        check(!FInsertedChanges.empty(), FSQLInsert, QStringLiteral("d'insertion"));
        check(!FModifiedChanges.empty(), FSQLUpdate, QStringLiteral("de modification"));
    }
    check(!FDeletedChanges.empty(), FSQLDelete, QStringLiteral("de suppression"));
}

// Posts an open edit, sends inserts, then updates, then deletions in one transaction, and reads
// the rows again. All statements are checked before the first write.
void TKvPgDataSet::ApplyUpdates() {
    if (!Active())
        return;
    if (State() == dsEdit || State() == dsInsert)
        Post();
    if (ChangeCount() == 0)
        return;
    CheckUpdateStatements(false);
    CheckDatabase();
    TGUID k = GetLogicalRowKey(FCursorIndex);
    // Before the transaction below is opened, since it reads the nesting level to see whether a
    // caller's transaction surrounds this one.
    GarderAvantTransaction();
    {
        // Nests in the caller's transaction; a failure rolls the whole of it back and keeps the
        // cache, so that the user can correct and save again.
        TKvPgTransaction tr(*FDatabase);
        if (!FInsertedChanges.empty()) {
            std::vector<TKvPendingChange *> list;
            // The lists point into the caches, so a key returned by the server lands in the cached
            // change and can be read after the commit.
            for (auto &c : FInsertedChanges)
                list.push_back(c.get());
            ApplyChangeList(FSQLInsert, list, ukInsert);
        }
        if (!FModifiedChanges.empty()) {
            std::vector<TKvPendingChange *> list;
            for (auto &kv : FModifiedChanges)
                list.push_back(kv.second.get());
            ApplyChangeList(FSQLUpdate, list, ukModify);
        }
        if (!FDeletedChanges.empty()) {
            std::vector<TKvPendingChange *> list;
            for (auto &c : FDeletedChanges)
                list.push_back(c.get());
            ApplyChangeList(FSQLDelete, list, ukDelete);
        }
        tr.Commit();
    }
    // The key of a new row is often assigned by the server, so for a cached insert it is read
    // again now that the rows are written. This has to happen before the cache is cleared.
    if (FCursorIndex >= 0 && FCursorIndex < FRowIndexMap.size() && FRowIndexMap[FCursorIndex] < 0)
        k = FInsertedChanges[size_t(~FRowIndexMap[FCursorIndex])]->IdValue;
    FCleAppliquee = k;
    ClearPendingChanges();
    InternalRefresh();
    // With the maps just cleared the refresh had no key to return to and went to the first row, so
    // the saved record is looked up again here.
    if (!k.IsEmpty() && FIdColIndex >= 0 && FResultHandle) {
        const int p = PhysicalRowOfKey(k);
        if (p >= 0) {
            FCursorIndex = p;
            Resync(rmExact | rmCenter);
        }
    }
}

// Sends the deletions alone. An edit in progress is cancelled, not posted, and cached inserts and
// modifications stay waiting. No refresh is needed, as InternalDelete already took the rows out of
// the shown map.
void TKvPgDataSet::ApplyDeletes() {
    if (!Active())
        return;
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    if (FDeletedChanges.empty())
        return;
    CheckUpdateStatements(true);
    CheckDatabase();
    GarderAvantTransaction();
    {
        TKvPgTransaction tr(*FDatabase);
        std::vector<TKvPendingChange *> list;
        for (auto &c : FDeletedChanges)
            list.push_back(c.get());
        ApplyChangeList(FSQLDelete, list, ukDelete);
        tr.Commit();
    }
    FDeletedChanges.clear();
}

// Reverses IntegerKey: eight bytes for an int8 column, four otherwise, smallint included. Reading
// with another width than the key was built with would give another value.
void TKvPgDataSet::SetParamFromKey(TKvPgParam &param, const TGUID &key) const {
    if (FIdIsInteger) {
        if (FIdOid == PgOid::Int8) {
            int64_t v;
            std::memcpy(&v, &key, 8);
            param.SetAsLargeInt(v);
        } else {
            int32_t v;
            std::memcpy(&v, &key, 4);
            param.SetAsInteger(v);
        }
    } else {
        param.SetUUID(key);
    }
}

void TKvPgDataSet::SetParamFromPendingValue(TKvPgParam &param, const TKvFieldValue &value) const {
    if (value.IsNull) {
        param.SetNull();
        return;
    }
    const QByteArray &b = value.DataBytes;
    // Goes by the type stored with the value. The zero given to each variable is what gets sent
    // when the bytes are too few, since FromRaw then changes nothing.
    switch (value.DataType) {
    case ftSmallint: {
        int16_t x = 0;
        FromRaw(b, x);
        param.SetAsSmallInt(x);
        break;
    }
    case ftInteger: {
        int32_t x = 0;
        FromRaw(b, x);
        param.SetAsInteger(x);
        break;
    }
    case ftLargeint: {
        int64_t x = 0;
        FromRaw(b, x);
        param.SetAsLargeInt(x);
        break;
    }
    case ftBoolean:
        param.SetAsBoolean(!b.isEmpty() && b[0] != 0);
        break;
    case ftFloat: {
        double x = 0;
        FromRaw(b, x);
        param.SetAsDouble(x);
        break;
    }
    case ftBCD: {
        double x = 0;
        FromRaw(b, x);
        // Sent as decimal text marked numeric, so the server receives the short decimal form and
        // not the double's binary expansion.
        param.SetAsText(NumberText(x), PgOid::Numeric);
        break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        double x = 0;
        FromRaw(b, x);
        if (value.DataType == ftDate)
            param.SetAsDate(x);
        else if (value.DataType == ftTime)
            param.SetAsTime(x);
        else
            param.SetAsDateTime(x);
        break;
    }
    case ftBlob:
        param.SetAsBytes(b);
        break;
    case ftSingle: {
        float x = 0;
        FromRaw(b, x);
        param.SetAsSingle(x);
        break;
    }
    case ftGuid: {
        TGUID g;
        // Text that is no valid uuid is passed on as text, which leaves its acceptance to the
        // server.
        if (PgTryStrToGuid(value.StrValue, g))
            param.SetUUID(g);
        else
            param.SetAsString(value.StrValue);
        break;
    }
    case ftWideMemo: {
        // ftWideMemo covers text, json and jsonb alike; the column of the same name tells which
        // form to send. A parameter matching no column is sent as plain text.
        const Oid oid = FColOids.value(Fold(param.Name()), 0);
        if (oid == PgOid::Jsonb)
            param.SetJsonb(value.StrValue);
        else if (oid == PgOid::Json)
            param.SetJson(value.StrValue);
        else
            param.SetAsString(value.StrValue);
        break;
    }
    default:
        param.SetAsString(value.StrValue);
        break;
    }
}

// Fills an UPDATE parameter the user did not change with the value the row was read with, so that
// a statement listing every column rewrites the others as they were. Parameters are matched to
// fields by name; one without a field, or without a row, becomes null.
void TKvPgDataSet::SetParamFromResultCell(TKvPgParam &param, int p) const {
    TField *field = FindField(param.Name());
    if (p < 0 || !FResultHandle || !field || field->FieldNo() <= 0) {
        param.SetNull();
        return;
    }
    const int col = field->FieldNo() - 1;
    if (col >= Pq.PQnfields(FResultHandle) || Pq.PQgetisnull(FResultHandle, p, col)) {
        param.SetNull();
        return;
    }
    const Oid oid = Pq.PQftype(FResultHandle, col);
    QVariant v;
    switch (field->DataType()) {
    case ftFloat:
    case ftBCD:
        if (oid == PgOid::Numeric) {
            // Goes out as text like an edited ftBCD value, rounded to fifteen significant digits.
            param.SetAsText(NumberText(PgGetNumeric(FResultHandle, p, col, 0)), PgOid::Numeric);
            return;
        }
        ReadCell(field, p, &v);
        param.SetAsDouble(v.toDouble());
        return;
    case ftBlob: {
        QByteArray b;
        PgGetBytes(FResultHandle, p, col, b);
        param.SetAsBytes(b);
        return;
    }
    case ftGuid:
        param.SetUUID(PgGetUuid(FResultHandle, p, col));
        return;
    case ftWideMemo:
        if (oid == PgOid::Jsonb)
            param.SetJsonb(PgGetJson(FResultHandle, p, col));
        else if (oid == PgOid::Json)
            param.SetJson(PgGetText(FResultHandle, p, col));
        else
            param.SetAsString(PgGetText(FResultHandle, p, col));
        return;
    case ftSmallint:
        ReadCell(field, p, &v);
        param.SetAsSmallInt(int16_t(v.toInt()));
        return;
    case ftInteger:
        ReadCell(field, p, &v);
        param.SetAsInteger(v.toInt());
        return;
    case ftLargeint:
        ReadCell(field, p, &v);
        param.SetAsLargeInt(v.toLongLong());
        return;
    case ftBoolean:
        ReadCell(field, p, &v);
        param.SetAsBoolean(v.toBool());
        return;
    case ftSingle:
        ReadCell(field, p, &v);
        param.SetAsSingle(float(v.toDouble()));
        return;
    case ftDate:
        ReadCell(field, p, &v);
        param.SetAsDate(v.toDouble());
        return;
    case ftTime:
        ReadCell(field, p, &v);
        param.SetAsTime(v.toDouble());
        return;
    case ftDateTime:
        // A timestamptz column keeps its instant: the local value is converted back by the writer.
        ReadCell(field, p, &v);
        if (oid == PgOid::TimestampTz)
            param.SetAsDateTimeTZ(v.toDouble());
        else
            param.SetAsDateTime(v.toDouble());
        return;
    default:
        param.SetAsString(PgGetText(FResultHandle, p, col));
        return;
    }
}

void TKvPgDataSet::ApplyChangeList(const QString &sql, const std::vector<TKvPendingChange *> &changes,
                                   TKvUpdateKind kind) {
    const QString text = sql.trimmed();
    if (changes.empty() || text.isEmpty())
        return;
    PGconn *conn = FDatabase->Handle();
    // Preparing costs round trips of its own, so a single change is sent directly with
    // PQexecParams.
    const bool prepared = changes.size() > 1;
    TKvPgParams params(0);
    const QByteArray converted = params.ParseSqlAndPopulateParams(text).toUtf8();
    for (int i = 0; i < params.Count(); ++i) {
        TKvPgParam *prm = params.Items(i);
        // A parameter named like a result column first takes that column's type. For a prepared
        // statement the types the server reports below replace it.
        if (const Oid oid = FColOids.value(Fold(prm->Name()), 0))
            prm->SetOidType(oid);
    }
    QByteArray name;
    if (prepared) {
        const char *prefix = kind == ukInsert ? "insert_" : (kind == ukModify ? "modify_" : "delete_");
        name = MakeStatementName(&changes, prefix);
        {
            TPgResultGuard res(Pq.PQprepare(conn, name.constData(), converted.constData(), 0, nullptr));
            CheckResult(res.res, {PGRES_COMMAND_OK});
        }
        TPgResultGuard desc(Pq.PQdescribePrepared(conn, name.constData()));
        try {
            CheckResult(desc.res, {PGRES_COMMAND_OK});
        } catch (...) {
            // The guard frees only the local result; the statement on the server needs its own
            // DEALLOCATE.
            if (PGresult *r = Pq.PQexec(conn, QByteArray("DEALLOCATE " + name + ";").constData()))
                Pq.PQclear(r);
            throw;
        }
        if (Pq.PQnparams && Pq.PQparamtype) {
            const int n = Pq.PQnparams(desc.res);
            for (int i = 0; i < n && i < params.Count(); ++i)
                if (const Oid t = Pq.PQparamtype(desc.res, i))
                    params.Items(i)->SetOidType(t);
        }
    }
    // The parameters' value keys, folded once for all the changes rather than once a row.
    std::vector<QString> keys;
    std::vector<char> isKey;
    keys.reserve(size_t(params.Count()));
    isKey.reserve(size_t(params.Count()));
    for (int i = 0; i < params.Count(); ++i) {
        keys.push_back(Fold(params.Items(i)->Name()));
        isKey.push_back(params.Items(i)->Name().compare(FKeyFieldName, Qt::CaseInsensitive) == 0);
    }
    // Binds the parameters of one change into the statement's buffers.
    auto bind = [&](TKvPendingChange *c) {
        // Only updates fall back on the fetched row for missing values, so the row is looked up
        // for them alone. It is -1 when the key is not among the rows.
        const int p = kind == ukModify ? PhysicalRowOfKey(c->IdValue) : -1;
        for (int i = 0; i < params.Count(); ++i) {
            TKvPgParam &prm = *params.Items(i);
            const QString &key = keys[size_t(i)];
            if (isKey[size_t(i)]) {
                // For an insert the entered key comes first, then a key already known for the row,
                // else a null of the key's type.
                if (kind == ukInsert) {
                    auto it = c->Values.constFind(key);
                    if (it != c->Values.cend() && !it->IsNull)
                        SetParamFromPendingValue(prm, *it);
                    else if (c->IdValue.IsEmpty())
                        prm.SetNull(FIdIsInteger ? (FIdOid ? FIdOid : PgOid::Int4) : PgOid::Uuid);
                    else
                        SetParamFromKey(prm, c->IdValue);
                } else {
                    // Updates and deletions address the row by the key it was read with. Even if
                    // the key field was edited, the WHERE parameter still finds the old row.
                    SetParamFromKey(prm, c->IdValue);
                }
                continue;
            }
            // A value absent from the change is taken from the fetched row for an update, and is
            // null for an insert or a deletion.
            auto it = c->Values.constFind(key);
            if (it != c->Values.cend())
                SetParamFromPendingValue(prm, *it);
            else if (kind == ukModify)
                SetParamFromResultCell(prm, p);
            else
                prm.SetNull();
        }
    };
    // The row's outcome: an error raises, an insert takes the key the server returned.
    auto accept = [&](TKvPendingChange *c, PGresult *res) {
        CheckResult(res, {PGRES_COMMAND_OK, PGRES_TUPLES_OK});
        // An INSERT with a RETURNING clause gives rows; the first column of the first row is taken
        // as the new key, whatever its name. An empty or unsupported value leaves the key alone.
        if (kind == ukInsert && Pq.PQresultStatus(res) == PGRES_TUPLES_OK && Pq.PQntuples(res) > 0 &&
            Pq.PQnfields(res) > 0) {
            const TGUID key = KeyFromCell(res, 0, 0, Pq.PQftype(res, 0));
            if (!key.IsEmpty())
                c->IdValue = key;
        }
    };
    // New rows written by one statement reading one array a parameter (data/KvPgInsertRows.h), a
    // lot of rows at a time, in order; gives how many were written. It stops before a lot whose
    // values cannot travel as arrays, and writes nothing when the statement has another form: the
    // rows left are written one by one below. The key each row returned is read back in order;
    // when the server returned another count of rows (a trigger that skipped some), no key is
    // read back, as the rows cannot be told apart.
    auto inArrays = [&]() -> size_t {
        const QString text = PgInsertFromArrays(QString::fromUtf8(converted), params.Count());
        if (text.isEmpty())
            return 0;
        std::vector<Oid> types;
        for (int i = 0; i < params.Count(); ++i) {
            const Oid t = params.Items(i)->OidType();
            // A single parameter type without an array form sends all the rows down the other
            // route; nothing has been written by then.
            if (!PgArrayTypeOf(t))
                return 0;
            types.push_back(t);
        }
        const QByteArray statement = text.toUtf8();
        constexpr size_t kLot = 5000;
        size_t written = 0;
        while (written < changes.size()) {
            // For 12000 rows the lots are 0 to 4999, 5000 to 9999 and 10000 to 11999.
            const size_t fin = std::min(changes.size(), written + kLot);
            TKvPgArrayColumns arrays(types);
            for (size_t r = written; r < fin; ++r) {
                bind(changes[r]);
                for (int i = 0; i < params.Count(); ++i) {
                    const TKvPgParam &prm = *params.Items(i);
                    // The refused lot has not been sent, so written still counts complete lots
                    // only and the caller resumes exactly at the first unsent row.
                    if (!arrays.Add(i, prm.IsNull(), prm.Format(), prm.Ptr(), prm.Length()))
                        return written;
                }
            }
            arrays.Finish();
            TPgResultGuard res(Pq.PQexecParams(conn, statement.constData(), arrays.Count(), arrays.Types(),
                                               arrays.Values(), arrays.Lengths(), arrays.Formats(), 1));
            CheckResult(res.res, {PGRES_COMMAND_OK, PGRES_TUPLES_OK});
            // Answer row 0 belongs to changes[written], answer row 1 to the next, and so on; this
            // pairing holds only while the counts agree.
            if (Pq.PQresultStatus(res.res) == PGRES_TUPLES_OK && Pq.PQnfields(res.res) > 0 &&
                size_t(Pq.PQntuples(res.res)) == fin - written) {
                const Oid t = Pq.PQftype(res.res, 0);
                for (size_t r = written; r < fin; ++r) {
                    const TGUID key = KeyFromCell(res.res, int(r - written), 0, t);
                    if (!key.IsEmpty())
                        changes[r]->IdValue = key;
                }
            }
            written = fin;
        }
        return written;
    };
    // Needs all three pipeline functions to be present; otherwise the rows are sent one at a time
    // with the same bind and accept.
    const bool pipelined = prepared && Pq.PQenterPipelineMode && Pq.PQexitPipelineMode && Pq.PQpipelineSync;
    try {
        // The array route is tried only for several inserts. What it did not write, possibly
        // everything, goes on in the original order.
        const size_t written = kind == ukInsert && prepared ? inArrays() : 0;
        const std::vector<TKvPendingChange *> rest(changes.begin() + std::ptrdiff_t(written), changes.end());
        if (rest.empty()) {
            // all written at once
        } else if (pipelined) {
            ApplyPipelined(name, rest, params, bind, accept);
        } else {
            for (TKvPendingChange *c : rest) {
                bind(c);
                // After bind and before the pointers are read, for every row, as the buffers are
                // rebuilt from the values just bound.
                params.PrepareBuffers();
                const int n = params.Count();
                PGresult *r =
                    prepared
                        ? Pq.PQexecPrepared(conn, name.constData(), n, n ? params.ValuesPtr() : nullptr,
                                            n ? params.LengthsPtr() : nullptr,
                                            n ? params.FormatsPtr() : nullptr, 1)
                        : Pq.PQexecParams(conn, converted.constData(), n, n ? params.TypesPtr() : nullptr,
                                          n ? params.ValuesPtr() : nullptr, n ? params.LengthsPtr() : nullptr,
                                          n ? params.FormatsPtr() : nullptr, 1);
                // Frees the result even when accept raises.
                TPgResultGuard res(r);
                accept(c, res.res);
            }
        }
    } catch (...) {
        // The statement name is local to this call, so the statement is dropped on both ways out;
        // a failure to do so is ignored in favour of the first error.
        if (prepared)
            if (PGresult *r = Pq.PQexec(conn, QByteArray("DEALLOCATE " + name + ";").constData()))
                Pq.PQclear(r);
        throw;
    }
    if (prepared)
        if (PGresult *r = Pq.PQexec(conn, QByteArray("DEALLOCATE " + name + ";").constData()))
            Pq.PQclear(r);
}

// The rows of one prepared statement sent without waiting for each answer, in batches that keep
// the answers within the socket's buffers; each batch ends with a sync and is read back in order.
// The first failing row raises its own error once the connection has left the pipeline; the server
// skipped the rows after it, as the caller's transaction is rolled back anyway.
void TKvPgDataSet::ApplyPipelined(const QByteArray &name, const std::vector<TKvPendingChange *> &changes,
                                  TKvPgParams &params, const std::function<void(TKvPendingChange *)> &bind,
                                  const std::function<void(TKvPendingChange *, PGresult *)> &accept) {
    constexpr size_t kLot = 256;
    PGconn *conn = FDatabase->Handle();
    // The connection refused the mode; the null result makes CheckResult raise with the
    // connection's own message.
    if (Pq.PQenterPipelineMode(conn) != 1)
        CheckResult(nullptr, {});
    PGresult *echec = nullptr; // the first failure, kept until the pipeline is left
    bool lien = true;          // false once the connection gave no answer
    // libpq refuses to leave the pipeline while answers are unread. That counts as a lost link
    // only if no failed row is held, since the row's own error says more.
    auto leave = [&] {
        if (Pq.PQexitPipelineMode(conn) != 1 && !echec)
            lien = false;
    };
    try {
        // 600 rows go as 0 to 255, 256 to 511 and 512 to 599. A failure or a lost link prevents
        // the next batch from being sent.
        for (size_t debut = 0; debut < changes.size() && !echec && lien; debut += kLot) {
            const size_t fin = std::min(changes.size(), debut + kLot);
            // Counts the rows really sent, so that no answer is awaited for one that was not.
            size_t envoyes = 0;
            for (size_t i = debut; i < fin; ++i) {
                // The same parameter buffers serve every row of the batch: libpq copies the values
                // into its output before the send call returns.
                bind(changes[i]);
                params.PrepareBuffers();
                const int n = params.Count();
                if (Pq.PQsendQueryPrepared(conn, name.constData(), n, n ? params.ValuesPtr() : nullptr,
                                           n ? params.LengthsPtr() : nullptr,
                                           n ? params.FormatsPtr() : nullptr, 1) != 1) {
                    lien = false;
                    break;
                }
                ++envoyes;
            }
            if (Pq.PQpipelineSync(conn) != 1)
                lien = false;
            for (size_t i = 0; i < envoyes; ++i) {
                PGresult *r = PqResultatEntier(conn, Pq.PQgetResult(conn));
                if (!r) {
                    lien = false;
                    break;
                }
                const int status = Pq.PQresultStatus(r);
                if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                    TPgResultGuard g(r);
                    accept(changes[debut + i], r);
                } else if (status == PGRES_PIPELINE_ABORTED || echec) {
                    // Rows after a failure come back as aborted because the server skipped them.
                    // They hold no error of their own and are just freed.
                    Pq.PQclear(r);
                } else {
                    // Kept instead of raised on the spot: the remaining answers must be read
                    // first, and ordinary commands such as DEALLOCATE are refused while the
                    // pipeline is active.
                    echec = r;
                }
                // Each row's answers end with an empty result.
                while (PGresult *reste = Pq.PQgetResult(conn))
                    Pq.PQclear(reste);
            }
            if (lien) {
                // The batch's sync gives a result of its own after the last row. Anything else
                // here means the answers no longer match what was sent.
                PGresult *sync = Pq.PQgetResult(conn);
                if (!sync || Pq.PQresultStatus(sync) != PGRES_PIPELINE_SYNC)
                    lien = false;
                if (sync)
                    Pq.PQclear(sync);
            }
        }
    } catch (...) {
        // accept raised on a row the server took: the rest is read so that the link stays usable
        while (lien) {
            PGresult *r = Pq.PQgetResult(conn);
            // One null only separates the answers of two commands; a second in a row means nothing
            // more is coming.
            if (!r) {
                PGresult *next = Pq.PQgetResult(conn);
                if (!next)
                    break;
                r = next;
            }
            const bool fini = Pq.PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            Pq.PQclear(r);
            if (fini)
                break;
        }
        leave();
        if (echec)
            Pq.PQclear(echec);
        throw;
    }
    leave();
    // Raised now that the connection takes ordinary commands again. The guard frees the result as
    // the exception passes.
    if (echec) {
        TPgResultGuard g(echec);
        CheckResult(echec, {PGRES_COMMAND_OK, PGRES_TUPLES_OK});
    }
    // The link failed without a failed row to blame, so the error is taken from the connection.
    if (!lien)
        CheckResult(nullptr, {});
}

// Drops every cached change without asking the server: the loaded result is intact, so rebuilding
// the map brings deleted rows back and removes inserted ones.
void TKvPgDataSet::CancelUpdates() {
    if (!Active())
        return;
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    TGUID k;
    // Only a fetched row is remembered, as a cached insert is about to vanish. Without a row to
    // return to, the first one becomes current.
    if (FCursorIndex >= 0 && FCursorIndex < FRowIndexMap.size() && FRowIndexMap[FCursorIndex] >= 0)
        k = GetRowKey(FRowIndexMap[FCursorIndex]);
    ClearPendingChanges();
    if (FResultHandle)
        ResetRowMap();
    FCursorIndex = -1;
    if (!k.IsEmpty() && FIdColIndex >= 0)
        FCursorIndex = PhysicalRowOfKey(k);
    const int n = GetRecordCount();
    if (FCursorIndex == -1 && n > 0)
        FCursorIndex = 0;
    Resync(n > 0 ? (rmExact | rmCenter) : 0);
}

// ---------------------------------------------------------------------------------------------
// Scanning

bool TKvPgDataSet::Scan(bool edit, const std::function<bool()> &proc) {
    // Calls proc on each row in shown order and stops when it returns true, which is also the
    // result. The filter is not consulted, so rows it hides are visited too. With edit set, each
    // row is open for changes during its call; these go to the cache, not to the server.
    if (!Active() || FRowIndexMap.isEmpty() || !FDatabase || !FDatabase->Connected() || !proc)
        return false;
    bool reappend = false;
    // An insert just begun holds nothing worth posting: it is cancelled for the scan and a new one
    // is started afterwards. Any other edit is posted, so that the scan sees its values.
    if (State() == dsInsert && FCurrentEditValues.isEmpty()) {
        Cancel();
        reappend = true;
    } else if (State() == dsEdit || State() == dsInsert) {
        Post();
    }
    // Saved after the cancel or post above, which may have moved the cursor and changed the state.
    const int savedCursor = FCursorIndex;
    const TRecordBuffer savedBuffer = ActiveBuffer();
    const TDataSetState savedState = State();
    DisableControls();
    bool found = false;
    // Puts back cursor, buffer and state before controls are enabled again, so that they do not
    // show the last scanned row.
    auto restore = [&] {
        FCursorIndex = savedCursor;
        SetActiveBuffer(savedBuffer);
        SetStateQuiet(savedState);
        if (edit)
            DataEvent(deLayoutChange);
        EnableControls();
    };
    try {
        // The count is read on every pass, so rows that proc adds or removes are taken into
        // account.
        for (int i = 0; i < GetRecordCount() && !found; ++i) {
            FCursorIndex = i;
            SetActiveBuffer(TRecordBuffer{i, bfCurrent});
            if (!edit) {
                found = proc();
                continue;
            }
            // Opens the row through the internal steps, with the state set quietly, instead of a
            // full Edit call for each row.
            InternalEdit();
            SetStateQuiet(dsEdit);
            SetModified(false);
            try {
                found = proc();
            } catch (...) {
                // Only the failing row's values are dropped. Rows scanned before it keep the
                // changes already posted to the cache.
                FCurrentEditValues.clear();
                SetModified(false);
                SetStateQuiet(savedState);
                throw;
            }
            // A row left unchanged is not posted and raises no post events.
            if (Modified() || !FCurrentEditValues.isEmpty()) {
                DoBeforePost();
                InternalPost();
                SetModified(false);
                DoAfterPost();
            } else {
                FCurrentEditValues.clear();
            }
            SetStateQuiet(savedState);
        }
    } catch (...) {
        restore();
        if (reappend)
            Append();
        throw;
    }
    restore();
    if (reappend)
        Append();
    return found;
}

void TKvPgDataSet::ScanRecords(bool edit, const std::function<void()> &proc) {
    if (!proc)
        return;
    // The constant false keeps the scan going to the last row.
    Scan(edit, [&] {
        proc();
        return false;
    });
}

bool TKvPgDataSet::ScanRecordsExit(bool edit, const std::function<bool()> &proc) {
    return Scan(edit, proc);
}
