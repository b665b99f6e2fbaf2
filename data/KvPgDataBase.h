#pragma once
// One PostgreSQL connection: connection string, nested transactions counted against the
// server's own state, savepoints, simple commands and a cache of table names.

#include "data/KvPgTypes.h"
#include "platform/CustomConnection.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The failures the system tells apart, each mapped once from the SQLSTATE. A connection that
// broke has no SQLSTATE of its own (libpq reports it) and is recognised from the connection.
enum class TKvPgErrorKind {
    None,                      // the layer's own error, without SQLSTATE
    Other,                     // an SQLSTATE without a case of its own
    UniqueViolation,           // 23505
    ForeignKeyViolation,       // 23503
    NotNullViolation,          // 23502
    CheckViolation,            // 23514
    SerializationFailure,      // 40001
    DeadlockDetected,          // 40P01
    ConnectionLost,            // class 08, 57P01-57P03, or the connection found broken
    ReadOnlyTransaction,       // 25006
    ObjectInUse,               // 55006
    QueryCanceled,             // 57014
    InsufficientPrivilege,     // 42501
    InvalidPassword,           // 28P01, 28000
    UndefinedDatabase,         // 3D000
    UndefinedTable,            // 42P01
    SyntaxError,               // 42601
    InvalidTextRepresentation, // 22P02
    DivisionByZero,            // 22012
    DatetimeOverflow,          // 22008
};

// The data layer's error: the server's or the layer's text, and the SQLSTATE of a failed result.
class EKvPostgreSQLError : public Exception {
public:
    explicit EKvPostgreSQLError(const QString &message) : Exception(message) {}
    // A refusal of the layer itself in the server's terms (a value the column's type cannot hold
    // is 22003, as the server would answer).
    EKvPostgreSQLError(const QString &message, const QString &sqlState)
        : Exception(message), FSqlState(sqlState) {}
    // The message stays as given (libpq's full formatted error text); the SQLSTATE is read from
    // the result ('' without a result).
    static EKvPostgreSQLError CreateResultat(const PGresult *res, const QString &message);
    // A failure on conn: as above, and a connection that libpq now reports broken makes the
    // error a lost connection whatever its SQLSTATE.
    static EKvPostgreSQLError CreateResultat(const PGresult *res, const QString &message, PGconn *conn);

    const QString &SqlState() const { return FSqlState; }
    TKvPgErrorKind Kind() const;
    static TKvPgErrorKind KindOfSqlState(const QString &sqlState);
    QString ClassName() const override { return QStringLiteral("EKvPostgreSQLError"); }
    // A lost connection is told in French; the client library's own text stays for the log.
    QString Details() const override { return FTexteServeur; }
    static QString TexteConnexionPerdue();

private:
    void ExpliquerConnexionPerdue();
    QString FSqlState;
    QString FTexteServeur;
    bool FConnexionRompue = false;
};

struct TKvPgStatementCache;
class TKvPgSql;

using TpgProc = std::function<void()>;

class TKvPgDataBase : public TCustomConnection {
public:
    explicit TKvPgDataBase(QObject *owner = nullptr);
    ~TKvPgDataBase() override;

    const QString &Host() const { return FHost; }
    void SetHost(const QString &v) { FHost = v; }
    int Port() const { return FPort; }
    void SetPort(int v) { FPort = v; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &v) { FDatabaseName = v; }
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &v) { FUserName = v; }
    const QString &Password() const { return FPassword; }
    void SetPassword(const QString &v) { FPassword = v; }
    // The password the open connection authenticated with: the one set here, else the one the
    // client library took from its password file; empty when none was used or not connected.
    QString UsedPassword() const;
    // Extra connection-string lines key=value.
    const QStringList &Parametres() const { return FParametres; }
    void SetParametres(const QStringList &lines) { FParametres = lines; }

    // The handle, free for a command: an execution still on its way (TKvPgSql::Send) is received
    // first, for its statement to read later.
    PGconn *Handle() const {
        if (FPending)
            CollectPending();
        return FConn;
    }
    // The statement whose execution was sent and not received yet, nullptr when none.
    TKvPgSql *Pending() const { return FPending; }
    // Receives the pending execution's result into its statement, and what its reception sent in
    // turn (TKvPgSql::WhenReceivedAtOnce), until the connection is free; nothing when none.
    void CollectPending() const;
    // Receives the pending execution's result only: its own watch, which leaves what the reception
    // sent in turn to come from the event loop.
    void ReceivePending() const;
    int TransactionLevel() const { return FCompteurTransaction; }
    // Whether the server session is idle, outside any transaction (connected, nothing running).
    bool Idle() const;
    // Whether the server session is inside a transaction block that has not failed (nothing
    // running); false when idle, busy, in a failed transaction or without a known state.
    bool EnTransactionSaine() const;
    // Whether a command still runs on the session (rows of a forward-only read still to come).
    bool Occupee() const;
    // The server session the handle belongs to: a new number, unique in the process, at every
    // connection, 0 without handle. What a statement prepared on an earlier session (before the
    // link was lost) is not on the server any more.
    quint64 NumeroConnexion() const { return FNumeroConnexion; }
    // The statements kept prepared on this connection (KvPgStatementCache.h); emptied when the
    // connection is made again.
    TKvPgStatementCache &StatementCache();

    QByteArray BuildConnString() const;
    static QString QuoteConnValue(const QString &value);

    // One simple command on a handle; true on COMMAND_OK or TUPLES_OK. Never raises.
    static bool ExecCommand(PGconn *conn, const QByteArray &sql);
    // One simple command on this connection (connecting first); rows are discarded.
    void ExecuteDirect(const QString &sql);

    static QString PgErrorToString(const char *err);
    void CheckError();
    void CheckError(const TpgProc &proc);
    void CheckIntransactionError();

    void BeginTransaction();
    void EndTransaction();
    void RollBackTransaction();
    void Commit() { EndTransaction(); }
    void Rollback() { RollBackTransaction(); }

    // The name is sent as it stands, so it must be a plain identifier (letters, digits and
    // underscores, not beginning with a digit); any other name raises before anything is sent.
    void SavePoint(const QByteArray &name);
    void ReleaseSavePoint(const QByteArray &name);
    void RollBackToSavePoint(const QByteArray &name);

    QString GetTableName(Oid oid);
    void ClearTableCache() { FTableOidCache.clear(); }

    bool ConnectionLost() const;
    bool CheckConnectionLost() const { return ConnectionLost(); }
    bool ConnectionShutDown() const;

    // Work that must wait for the outcome of the outermost transaction: AQuoi is called once
    // when it ends, with true after its COMMIT and false when it was rolled back, failed to
    // commit or went with a lost link. An owner registers at most one call (a later one replaces
    // it) and forgets it before it dies. Outside a transaction nothing is registered.
    void SurFinTransaction(const void *AProprietaire, std::function<void(bool AValidee)> AQuoi);
    void OublierFinTransaction(const void *AProprietaire);
    bool FinTransactionAttendue(const void *AProprietaire) const;

protected:
    void DoConnect() override;
    void DoDisconnect() override;
    bool GetConnected() override;
    bool GetLinkLost() override { return ConnectionLost(); }

private:
    friend class TKvPgSql;
    void SendOrCheck(const QByteArray &sql);
    static void CheckSavePointName(const QByteArray &name);
    // The outermost transaction is over: the counter is 0, the owners waiting for it are told.
    void TransactionTerminee(bool AValidee);

    QString FHost;
    int FPort = 5432;
    QString FDatabaseName;
    QString FUserName;
    QString FPassword;
    PGconn *FConn = nullptr;
    quint64 FNumeroConnexion = 0;
    int FCompteurTransaction = 0;
    QHash<Oid, QString> FTableOidCache;
    QStringList FParametres;
    std::unique_ptr<TKvPgStatementCache> FStatementCache;
    // Set by TKvPgSql::Send, cleared when the result is received (libpq runs one command at a
    // time on a connection).
    mutable TKvPgSql *FPending = nullptr;
    std::vector<std::pair<const void *, std::function<void(bool)>>> FFinTransaction;
};

// Runs BeginTransaction now and RollBackTransaction on destruction unless Commit() was called:
// the exception-safe form of a unit of work.
class TKvPgTransaction {
public:
    explicit TKvPgTransaction(TKvPgDataBase &db) : FDb(db) { FDb.BeginTransaction(); }
    ~TKvPgTransaction() {
        if (!FDone) {
            try {
                FDb.RollBackTransaction();
            } catch (const std::exception &e) {
                ErrorSink::Journaliser(e, QStringLiteral("RollBackTransaction"));
            }
        }
    }
    void Commit() {
        FDone = true;
        FDb.EndTransaction();
    }
    TKvPgTransaction(const TKvPgTransaction &) = delete;
    TKvPgTransaction &operator=(const TKvPgTransaction &) = delete;

private:
    TKvPgDataBase &FDb;
    bool FDone = false;
};
