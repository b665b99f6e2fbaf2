#pragma once
// TKvPgSql: one SQL text with :name parameters, prepared once on the server under a generated
// name, executed with binary parameters and binary results, read through a row cursor and typed
// readers.

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgTypes.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QSocketNotifier;
class TKvPgDataBase;
class TKvPgRowStore;

// The description of one result column.
struct TPGField_Info {
    int FieldIndex = 0;
    QString FieldName;
    Oid FieldType = 0;
    int FieldSize = 0;
    int FieldMod = 0;
    int FieldFormat = 0;
    bool FieldNotNull = false;
    Oid FieldTableOid = 0;
    int FieldTableCol = 0;
};

// The lines of a statement's SQL text; every change tells the statement, which unprepares.
class TKvPgSqlLines {
public:
    QString Text() const { return FLines.join(QLatin1Char('\n')); }
    void SetText(const QString &text);
    const QStringList &Strings() const { return FLines; }
    void Assign(const QStringList &lines);
    void Add(const QString &line);
    void Clear();
    int Count() const { return int(FLines.size()); }

private:
    friend class TKvPgSql;
    void Changed() const {
        if (FOnChange)
            FOnChange();
    }
    QStringList FLines;
    std::function<void()> FOnChange;
};

class TKvPgSql : public QObject {
public:
    // A statement without SQL; an owner that is a TKvPgDataBase also becomes its Database.
    explicit TKvPgSql(QObject *AOwner = nullptr);
    ~TKvPgSql() override;
    TKvPgSql(const TKvPgSql &) = delete;
    TKvPgSql &operator=(const TKvPgSql &) = delete;

    // Database from the connection accessor (left empty while none is installed). Main thread
    // only: anywhere else it raises an internal error.
    static std::unique_ptr<TKvPgSql> CreateRead(const QString &ASQL, bool AFact);
    static std::unique_ptr<TKvPgSql> CreateWrite(const QString &ASQL, bool AFact);
    // On an explicit connection, for worker threads and administration connections. The caller
    // owns the statement; it forgets the connection if that goes away first.
    static std::unique_ptr<TKvPgSql> CreateRead(TKvPgDataBase *aDatabase, const QString &ASQL);
    static std::unique_ptr<TKvPgSql> CreateWrite(TKvPgDataBase *aDatabase, const QString &ASQL);

    TKvPgDataBase *Database() const { return FDatabase; }
    // A plain reference: assigning neither prepares nor unprepares.
    void SetDatabase(TKvPgDataBase *v);
    TKvPgSqlLines &SQL() { return FSQL; }
    const TKvPgSqlLines &SQL() const { return FSQL; }
    // Unprepares, then replaces the lines.
    void SetSQL(const QStringList &lines);

    const QByteArray &StmtName() const { return FStmtName; }
    bool IsPrepared() const { return FIsPrepared; }
    bool ResolveNotNull() const { return FResolveNotNull; }
    void SetResolveNotNull(bool v) { FResolveNotNull = v; }
    PGresult *ResultHandle() const { return FResultHandle; }
    // Changes whenever the result is replaced or freed, unique in the process: what was read from
    // the former one (a cache) is not of the current one.
    quint64 ResultSerial() const { return FResultSerial; }

    // Forward-only reading, for consumers that walk a whole result once (exports): Execute sends
    // the statement and the rows then come one at a time (libpq's single-row mode), so the client
    // never holds the whole result. Eof, Next and the readers work on the current row as usual;
    // RecordCount is 1 on a row and 0 after the last, and Preview or another row than the current
    // one reads nothing. Until the last row is read, or Close, another Execute, Unprepare or the
    // destruction has drained what the server still sends, the connection runs no other command.
    bool ForwardOnly() const { return FForwardOnly; }
    void SetForwardOnly(bool v);
    // Forward-only reading from the event loop: appends to AStore the current row and those that
    // follow, at most AMax, without waiting for the server unless AWait; answers whether rows are
    // still to come. A failure the server sends midway is raised once the rows before it are in
    // AStore. A reading ended unread outside a transaction (Close, another Execute, the statement
    // freed) is cancelled on the server rather than received to its end.
    // While rows are still to come after it returns, any other command on the connection first
    // reads them all into AStore (the connection runs one command at a time): then the reading
    // has ended for the next ReadInto, which also raises a failure met meanwhile, and ADrained
    // (WhenDrained) is called from the event loop.
    bool ReadInto(TKvPgRowStore &AStore, int AMax, bool AWait);
    void WhenDrained(QObject *AContext, std::function<void()> ADrained);
    // A forward-only reading that goes on from another statement's, in a read-only transaction the
    // caller began for both outside the connection's transaction counter (one snapshot for a list's
    // first page and its rest): Execute sends it and returns at once, its rows read with ReadInto
    // as they come, and that transaction ends with the reading (its last row, its failure, or its
    // end unread: Close, another Execute, the statement freed, or another command that drains it),
    // so the connection is idle again for whatever comes next. Ended unread, it is cancelled.
    bool SuiteDeLecture() const { return FSuiteDeLecture; }
    void SetSuiteDeLecture(bool v) { FSuiteDeLecture = v; }
    // The connection's socket, which turns readable when rows arrive (-1 without a connection).
    int Socket() const;

    // Execution and cursor.
    void Prepare();
    void Unprepare();
    void Execute();
    void ExecQuery() { Execute(); }
    // Sends the execution with the current parameters and returns at once, so the server works
    // while the caller goes on. The next Execute collects the result when the parameters are still
    // the same, and runs the statement again otherwise. Until then any other command on the
    // connection first receives it (the connection runs one command at a time), and the statement
    // shows no result. Ended unread (Close, another Send, the statement freed), it is cancelled
    // when it was sent outside a transaction. Not for forward-only reading.
    void Send();
    bool IsSent() const { return FSent; }
    // Executes reads, all on one connection, as one after the other would, in one round trip
    // where the library allows it and no transaction is open (SendTogether, then each one's
    // Execute). A failure is raised as Execute raises it, and the reads after it give no result.
    static void ExecuteTogether(const std::vector<TKvPgSql *> &AStatements);
    // Sends reads together (one pipeline, each read on its own) and returns at once, so the
    // server answers them while the caller goes on; each read's Execute then takes its answer as
    // after Send (and runs again when its parameters changed). Until then any other command on
    // the connection first receives them all. On an idle connection outside any transaction only,
    // where the library has a pipeline: otherwise nothing is sent and each runs at its Execute.
    static void SendTogether(const std::vector<TKvPgSql *> &AStatements);
    // Runs the statement ACount times, AFill(i) setting the parameters of the i-th run, inside
    // the transaction open on its connection: the runs go in a pipeline, a few hundred before
    // their answers are read, so thousands of rows written pay a few round trips instead of one
    // each. The first failure is raised as Execute raises it; the runs after it did nothing and
    // the transaction is left to the caller to roll back. Outside a transaction, or where the
    // library has no pipeline, the runs are executed one by one. No result is kept.
    void ExecuteRepete(int ACount, const std::function<void(int)> &AFill);
    // Calls ADone from the event loop, in AContext's thread and never after AContext is gone,
    // once the sent execution's answer is in: it is received as soon as the server has sent it,
    // and Execute then reads it without waiting. At once when it is already in (or nothing was
    // sent); never when Execute, Close or another Send ends the sent execution first.
    void WhenReceived(QObject *AContext, std::function<void()> ADone);
    // Runs AStep as soon as the sent execution's answer is received, whoever receives it (its
    // own WhenReceived watch, or another command wanting the connection, which then also waits for
    // what AStep sends in turn): what must follow that answer on the connection before anything
    // else does. AStep takes the answer with Execute and must not raise. Forgotten when the
    // statement's own Execute, Close, another Send or its end comes before the answer.
    void WhenReceivedAtOnce(std::function<void()> AStep);
    // Runs an UPDATE or DELETE of one record, which must touch exactly one row: any other count
    // raises a French error and undoes the statement (with the caller's transaction, if any).
    void ExecOneRow();
    void Close();
    bool Eof() const;
    bool Next();
    bool Preview();
    int CurrentRecord() const { return FCurrentRecord; }
    void SetCurrentRecord(int v) { FCurrentRecord = v; }
    int RecordCount() const { return FRowCount; }
    int RowsAffected() const;
    bool IsNull(int Row, int Col) const;

    // Description (prepares first, so it works before Execute).
    int FieldCount();
    TPGField_Info FieldInfo(int Index);
    TPGField_Info FieldInfoByName(const QString &AFieldName);
    void FillTableColones(QStringList &Aitems);
    bool isFieldNameInTable(const QString &AfieldName, const QString &ATable);

    // Column lookup in the current result.
    int IndexName(const QString &AFieldName) const;
    int IndexByName(const QString &AFieldName) const;

    // Parameters (both prepare first).
    TKvPgParams &Params();
    TKvPgParam *ParamByName(const QString &AName) { return GetItemByName(AName); }

    // Typed readers of one cell; a negative Row reads the cursor row.
    bool AsIsNull(int AFieldIndex, int Row = -1) const;
    bool AsIsNull(const QString &AFieldName, int Row = -1) const;
    int16_t AsInt16(int AFieldIndex, int Row = -1) const;
    int16_t AsInt16(const QString &AFieldName, int Row = -1) const;
    int32_t AsInt32(int AFieldIndex, int Row = -1) const;
    int32_t AsInt32(const QString &AFieldName, int Row = -1) const;
    int64_t AsInt64(int AFieldIndex, int Row = -1) const;
    int64_t AsInt64(const QString &AFieldName, int Row = -1) const;
    bool AsBoolean(int AFieldIndex, int Row = -1) const;
    bool AsBoolean(const QString &AFieldName, int Row = -1) const;
    float AsFloat32(int AFieldIndex, int Row = -1) const;
    float AsFloat32(const QString &AFieldName, int Row = -1) const;
    double AsFloat64(int AFieldIndex, int Row = -1) const;
    double AsFloat64(const QString &AFieldName, int Row = -1) const;
    double AsNumeric(int AFieldIndex, int Row = -1) const { return AsFloat64(AFieldIndex, Row); }
    double AsNumeric(const QString &AFieldName, int Row = -1) const { return AsFloat64(AFieldName, Row); }
    double AsDouble(int AFieldIndex, int Row = -1) const { return AsFloat64(AFieldIndex, Row); }
    double AsDouble(const QString &AFieldName, int Row = -1) const { return AsFloat64(AFieldName, Row); }
    TDateTime AsDate(int AFieldIndex, int Row = -1) const;
    TDateTime AsDate(const QString &AFieldName, int Row = -1) const;
    TDateTime AsDateTime(int AFieldIndex, int Row = -1) const;
    TDateTime AsDateTime(const QString &AFieldName, int Row = -1) const;
    TDateTime AsTimestamp(int AFieldIndex, int Row = -1) const { return AsDateTime(AFieldIndex, Row); }
    TDateTime AsTimestamp(const QString &AFieldName, int Row = -1) const {
        return AsDateTime(AFieldName, Row);
    }
    // The bytes of a text, json or jsonb-as-text cell as the server sent them (UTF-8), without a
    // copy: valid until the result is closed or replaced. Empty for null.
    QByteArrayView AsTexteBrut(int AFieldIndex, int Row = -1) const;
    QString AsString(int AFieldIndex, int Row = -1) const;
    QString AsString(const QString &AFieldName, int Row = -1) const;
    QString AsJsonb(int AFieldIndex, int Row = -1) const;
    QString AsJsonb(const QString &AFieldName, int Row = -1) const;
    TGUID AsUuid(int AFieldIndex, int Row = -1) const;
    TGUID AsUuid(const QString &AFieldName, int Row = -1) const;
    // Writes the cell's raw bytes at the stream's position (nothing for a null or empty cell).
    void ReadBlobToStream(int AFieldIndex, QIODevice *AStream, int Row = -1) const;
    void ReadBlobToStream(const QString &AFieldName, QIODevice *AStream, int Row = -1) const;

private:
    friend class TKvPgDataBase;
    void SQLChanged();
    // The sent execution's answer, kept for Execute (the connection's CollectPending).
    void ReceiveSent();
    // Receives what the connection has on its way up to this statement's own answer.
    void ReceiveUpToOwn();
    // Forgets a sent execution, receiving it first (cancelled, outside a transaction) when it is
    // still on its way.
    void DropSent();
    // Says the answer is in to whom WhenReceived named (from the event loop).
    void AnnounceReceived();
    // The answer of an execution sent in a batch becomes the statement's result.
    void TakeAnswer(PGresult *AAnswer);
    QByteArray SentParameters();
    void EnsurePrepared();
    void ForgetStaleStatement();
    void CheckDatabase() const;
    void CheckResult(PGresult *res, bool acceptTuples) const;
    void ClearFields();
    void FreeResult();
    void TakeShape(PGresult *res);
    void ExecuteForward();
    // The read-only transaction of a SuiteDeLecture reading, ended once its rows are over.
    void FinirTransactionDeSuite();
    void FetchRow();
    void ResolveNotNullFlags();
    void PrepareAndDescribe(PGconn *h, const QByteArray &ASql, PGresult *&APrepare, PGresult *&ADescribe);
    // The kept statement of the text ASql, taken when the connection has one.
    bool TakeCached(const QByteArray &ASql);
    void KeepInCache(const QByteArray &ASql, const std::vector<Oid> &AParamTypes);
    void ReleaseCached();
    void ExecuteOnce();
    TKvPgParam *GetItemByName(const QString &AName);
    QString SqlHead() const;
    // The row a reader reads (raises when there is none) and the column check.
    int ReaderRow(int Row) const;
    void CheckColumn(int col, const char *reader) const;
    [[noreturn]] void Refuse(int col, const char *reader) const;
    // A non-null cell's bytes and type, or nullptr for a null cell.
    const char *Cell(int col, int row, int &len, Oid &type, const char *reader) const;

    TKvPgDataBase *FDatabase = nullptr;
    QMetaObject::Connection FDatabaseWatch;
    TKvPgSqlLines FSQL;
    QByteArray FStmtName;
    // The statement is the connection's kept one for this text (KvPgStatementCache.h), under
    // its name: freeing this object leaves it on the server for the next one.
    bool FCached = false;
    QByteArray FCacheKey;
    bool FIsPrepared = false;
    bool FIsPreparing = false;
    quint64 FPreparedOn = 0; // the connection's NumeroConnexion when prepared
    bool FResolveNotNull = false;
    TKvPgParams FParams;
    std::vector<TPGField_Info> FFields;
    struct CiKey {
        QString s;
        friend bool operator==(const CiKey &a, const CiKey &b) {
            return a.s.compare(b.s, Qt::CaseInsensitive) == 0;
        }
    };
    friend size_t qHash(const CiKey &k, size_t seed) noexcept;
    mutable QHash<CiKey, int> FFieldMap; // extended by IndexName with the names it finds
    PGresult *FResultHandle = nullptr;
    quint64 FResultSerial = 0;
    int FCurrentRecord = -1;
    // Shape of the current result, read once per Execute.
    int FRowCount = 0;
    int FColCount = 0;
    std::vector<Oid> FResultTypes;
    std::vector<int> FResultFormats;
    bool FForwardOnly = false;
    bool FStreaming = false;               // forward-only rows still to come from the server
    bool FStreamIdle = false;              // that reading was sent outside any transaction
    bool FSuiteDeLecture = false;          // it ends the transaction it was sent in
    TKvPgRowStore *FStreamStore = nullptr; // where another command reads the rest (ReadInto)
    std::exception_ptr FStreamError;       // the failure met while doing so
    QPointer<QObject> FDrainedContext;
    std::function<void()> FOnDrained;
    // A sent execution (Send): the parameters it carried and, once received, its answer.
    bool FSent = false;
    bool FSentIdle = false; // sent outside any transaction
    QByteArray FSentParameters;
    PGresult *FSentResult = nullptr;
    bool FAwaiting = false;        // sent, its answer not received yet
    bool FSentInPipeline = false;  // sent with others (SendTogether)
    TKvPgSql *FSentNext = nullptr; // the read sent after it in that pipeline
    std::unique_ptr<QSocketNotifier> FReceiveWatch;
    QPointer<QObject> FReceivedContext;
    std::function<void()> FOnReceived;
    std::function<void()> FOnReceivedAtOnce;
};
