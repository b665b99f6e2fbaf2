/*
 * Runs one SQL statement through libpq, from its text to its typed cells. Prepare turns the text
 * into a named server statement, or borrows one from the connection's statement cache; Execute
 * runs it asking for binary results, and the As... readers decode one cell at a time from the
 * result held in FResultHandle. An execution can also be sent ahead, alone or with others in a
 * pipeline, or read row by row: the connection's FPending then names the statement whose answer
 * must be taken off the link before another command. Each path frees the previous result before it
 * runs, so pointers into a result die with the next execution. A statement prepared on a lost
 * session is recognised by its connection number and prepared again.
 */
#include "data/KvPgSql.h"
#include "data/KvPgRowStore.h"

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgStatementCache.h"
#include "data/KvPgText.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QIODevice>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <poll.h>
#include <utility>

// While it is unset, ConnexionDeLAccesseur gives nullptr, and a statement created from it is
// refused by CheckDatabase at its first preparation.
TKvDatabaseAccessor DatabaseAccessor;

namespace {
// The accessor hands out the main thread's connections, which no other thread may use: a worker
// makes its own connection. Checked in every build, since a slip here fails only under load.
TKvPgDataBase *ConnexionDeLAccesseur(bool AFact) {
    if (!DatabaseAccessor)
        return nullptr;
    // Without a QCoreApplication there is no main thread to compare with, so the check is skipped.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        throw Exception(QString::fromUtf8(
            "Erreur interne : la connexion de l'application est demandée hors du thread principal ; "
            "un traitement en arrière-plan doit ouvrir sa propre connexion."));
    return DatabaseAccessor(AFact);
}
} // namespace

TKvPgDataBase *GetFactDatabase() {
    return ConnexionDeLAccesseur(true);
}

// Names that differ by case alone hash alike ("Nom" and "NOM"), which a case-insensitive key
// needs: equal keys with different hashes would not be found.
size_t qHash(const TKvPgSql::CiKey &k, size_t seed) noexcept {
    size_t h = seed ^ 0x9e3779b9u;
    for (const QChar c : k.s)
        h = h * 31 + QChar::toCaseFolded(c.unicode());
    return h;
}

namespace {

// How long an answer that has begun to come is read without going back to the event loop (ms).
constexpr qint64 LectureSuivie = 20;

// Unique in the process, so that no two results of any statements ever share one.
quint64 NouveauSerial() {
    // Atomic because statements of several threads draw from it. The increment comes before the
    // read, so the first serial given is 1 and 0 can stand for none.
    static std::atomic<quint64> dernier{0};
    return ++dernier;
}

QString Tr(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// Frees a libpq result when it goes out of scope.
struct ResultGuard {
    // May start null and be filled later through a reference to res, as Prepare does; the result
    // is then freed even when a check throws.
    PGresult *res;
    ~ResultGuard() {
        if (res)
            Pq.PQclear(res);
    }
};

// To nearest, ties to even, kept inside the 64-bit range.
int64_t RoundEven(double v) {
    // NaN and the infinities have no integer value and give 0.
    if (!std::isfinite(v))
        return 0;
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2, 3.5 gives 4.
    const double r = std::nearbyint(v);
    // The bound is 2^63, one more than INT64_MAX: casting a double that large to int64_t is
    // undefined, so it is caught before the cast.
    if (r >= 9.2233720368547758e18)
        return INT64_MAX;
    if (r <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<int64_t>(r);
}

// money travels as a 64-bit count of hundredths.
double MoneyValue(const char *p, int len) {
    // A cell of 1234 reads as 12.34; one shorter than eight bytes reads as 0 rather than past its
    // end.
    return len >= 8 ? double(PgReadI64(p)) / 100.0 : 0.0;
}

// The reader names that Refuse and CheckColumn put in their messages.
const char kAsInt16[] = "AsInt16", kAsInt32[] = "AsInt32", kAsInt64[] = "AsInt64", kAsBoolean[] = "AsBoolean",
           kAsFloat32[] = "AsFloat32", kAsFloat64[] = "AsFloat64", kAsDate[] = "AsDate",
           kAsDateTime[] = "AsDateTime", kAsString[] = "AsString", kAsJsonb[] = "AsJsonb",
           kAsUuid[] = "AsUuid";
} // namespace

// ---------------------------------------------------------------------------------------------
void TKvPgSqlLines::SetText(const QString &text) {
    QString t = text;
    // The pairs go first: replacing the lone returns before them would turn one "\r\n" into two
    // line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One final line break ends the last line and does not open another: "a\r\nb\r\n" gives two
    // lines, "a\n\n" gives "a" and an empty one.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    // Empty text gives no line at all, while a text of a single line break gives one empty line,
    // hence the test on both strings.
    FLines = t.isEmpty() && text.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    Changed();
}

void TKvPgSqlLines::Assign(const QStringList &lines) {
    FLines = lines;
    Changed();
}

void TKvPgSqlLines::Add(const QString &line) {
    FLines.append(line);
    Changed();
}

void TKvPgSqlLines::Clear() {
    FLines.clear();
    Changed();
}

// ---------------------------------------------------------------------------------------------
TKvPgSql::TKvPgSql(QObject *AOwner) : QObject(AOwner), FParams(0) {
    // An edit of the SQL lines comes back through this hook to SQLChanged, which drops the
    // preparation and the parameters of the old text.
    FSQL.FOnChange = [this] { SQLChanged(); };
    // Lets the parameters ask for the preparation that finds their names and types; EnsurePrepared
    // ignores the request while Prepare is itself running.
    FParams.SetOnPrepare([this] { EnsurePrepared(); });
    FStmtName = MakeStatementName(this, "pgsql");
    // An owner that is a connection also becomes the statement's connection; with another owner
    // SetDatabase must be called.
    if (auto *db = dynamic_cast<TKvPgDataBase *>(AOwner))
        SetDatabase(db);
}

TKvPgSql::~TKvPgSql() {
    if (FIsPrepared) {
        // Unprepare talks to the server and can raise; an exception leaving a destructor would end
        // the program, so it is logged.
        try {
            Unprepare();
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("TKvPgSql.Unprepare ") + QString::fromLatin1(FStmtName));
        }
    }
    // Needed for a statement that is not prepared too: ForgetStaleStatement clears FIsPrepared and
    // leaves the result in place.
    FreeResult();
    QObject::disconnect(FDatabaseWatch);
}

// Nothing goes to the server here: the text is prepared at the first call that needs it.
std::unique_ptr<TKvPgSql> TKvPgSql::CreateRead(const QString &ASQL, bool AFact) {
    auto s = std::make_unique<TKvPgSql>(nullptr);
    s->SetDatabase(ConnexionDeLAccesseur(AFact));
    if (!ASQL.isEmpty())
        s->FSQL.SetText(ASQL);
    return s;
}

// The same statement as CreateRead gives; reading and writing are not told apart here.
std::unique_ptr<TKvPgSql> TKvPgSql::CreateWrite(const QString &ASQL, bool AFact) {
    return CreateRead(ASQL, AFact);
}

std::unique_ptr<TKvPgSql> TKvPgSql::CreateRead(TKvPgDataBase *aDatabase, const QString &ASQL) {
    auto s = std::make_unique<TKvPgSql>(nullptr);
    s->SetDatabase(aDatabase);
    if (!ASQL.isEmpty())
        s->FSQL.SetText(ASQL);
    return s;
}

std::unique_ptr<TKvPgSql> TKvPgSql::CreateWrite(TKvPgDataBase *aDatabase, const QString &ASQL) {
    return CreateRead(aDatabase, ASQL);
}

void TKvPgSql::SetDatabase(TKvPgDataBase *v) {
    if (v == FDatabase)
        return;
    // Before FDatabase changes, since an answer on its way can be received only through the
    // connection it was sent on.
    DropSent();
    QObject::disconnect(FDatabaseWatch);
    FDatabase = v;
    if (v) {
        // The connection is going away: forget it (its destructor has already disconnected, so
        // there is no server statement left to remove).
        FDatabaseWatch = QObject::connect(v, &QObject::destroyed, this, [this] {
            // Cleared before Unprepare: the object emitting destroyed is already past its own
            // destructor, and with a null pointer Unprepare frees local state without reaching for
            // the cache or the link.
            FDatabase = nullptr;
            if (FIsPrepared)
                Unprepare();
        });
    }
}

void TKvPgSql::SetSQL(const QStringList &lines) {
    // Done before the lines change, so a failure to unprepare leaves the old text in place.
    if (FIsPrepared)
        Unprepare();
    FSQL.Assign(lines);
}

void TKvPgSql::SQLChanged() {
    try {
        if (FIsPrepared)
            Unprepare();
    } catch (...) {
        // The parameters belong to the old text, so they go even when removing the server
        // statement failed.
        FParams.Clear();
        throw;
    }
    FParams.Clear();
}

void TKvPgSql::EnsurePrepared() {
    // FIsPreparing stops the recursion: Prepare fills the parameters, whose hook leads back here.
    if (!FIsPrepared && !FIsPreparing)
        Prepare();
}

// The database connected again after its link was lost: the statement prepared on the lost
// session is not on the server any more and is prepared again (parameter values are kept).
void TKvPgSql::ForgetStaleStatement() {
    // Compares the session the statement was prepared on with the present one. No DEALLOCATE is
    // sent, since the name went with the old session. This must run before FIsPrepared is relied
    // on, as Send and ExecuteOnce do.
    if (FIsPrepared && FDatabase && FDatabase->Connected() && FPreparedOn != FDatabase->NumeroConnexion()) {
        FIsPrepared = false;
        FCached = false; // the former session's kept statements went with it
        FCacheKey.clear();
    }
}

void TKvPgSql::CheckDatabase() const {
    // A link the server ended is said as such (the reconnection offer follows), not as a
    // connection that was never there.
    if (FDatabase && FDatabase->ConnectionLost())
        throw EKvPostgreSQLError::CreateResultat(
            nullptr, Tr("Connexion de base de données non valide ou inactive."), FDatabase->Handle());
    if (!FDatabase || !FDatabase->Connected() || !FDatabase->Handle())
        throw EKvPostgreSQLError(Tr("Connexion de base de données non valide ou inactive."));
}

// Raises unless the result is a success. A null result means libpq had none to give, and the
// message comes from the connection. The result is not freed here: the caller's guard or
// FResultHandle still owns it. Preparing and describing pass acceptTuples as false, for they
// answer without rows.
void TKvPgSql::CheckResult(PGresult *res, bool acceptTuples) const {
    PGconn *conn = FDatabase->Handle();
    if (!res)
        throw EKvPostgreSQLError::CreateResultat(
            nullptr, TKvPgDataBase::PgErrorToString(Pq.PQerrorMessage(conn)), conn);
    const ExecStatusType st = Pq.PQresultStatus(res);
    FDatabase->CheckIntransactionError();
    if (st == PGRES_COMMAND_OK || (acceptTuples && st == PGRES_TUPLES_OK))
        return;
    throw EKvPostgreSQLError::CreateResultat(
        res, TKvPgDataBase::PgErrorToString(Pq.PQresultErrorMessage(res)), conn);
}

// The two go together: the map holds positions in FFields.
void TKvPgSql::ClearFields() {
    FFields.clear();
    FFieldMap.clear();
}

// Brings the statement back to having no result, whichever way it was running: an execution sent
// ahead is dropped, a row by row reading is stopped and drained, and the counts return to 0 so
// that the readers refuse every row.
void TKvPgSql::FreeResult() {
    DropSent();
    FStreamError = nullptr;
    // A new serial at each release lets whoever remembered the old one see that the result has
    // changed.
    FResultSerial = NouveauSerial();
    if (FResultHandle) {
        Pq.PQclear(FResultHandle);
        FResultHandle = nullptr;
    }
    if (FStreaming) {
        // The rows nobody will read: the connection is free only once the server's last result
        // has come. Outside a transaction the server is asked to stop first, so a list closed
        // early does not wait for the rest of its rows; a cancel would abort the caller's
        // transaction, so inside one they are drained.
        FStreaming = false;
        FStreamStore = nullptr;
        // Unregistered before the drain, so that the connection does not ask this statement to
        // read the same rows into a store.
        if (FDatabase && FDatabase->FPending == this)
            FDatabase->FPending = nullptr;
        // FConn and not Handle(), which first receives a pending execution: here the statement is
        // itself taking its rows off the link.
        PGconn *h = FDatabase ? FDatabase->FConn : nullptr;
        if (h && FStreamIdle && Pq.PQgetCancel && Pq.PQcancel && Pq.PQfreeCancel)
            if (PGcancel *c = Pq.PQgetCancel(h)) {
                char erreur[256];
                Pq.PQcancel(c, erreur, int(sizeof erreur));
                Pq.PQfreeCancel(c);
            }
        // libpq accepts no new command until PQgetResult has returned null, even after a cancel.
        if (h)
            while (PGresult *rest = Pq.PQgetResult(h))
                Pq.PQclear(rest);
        FinirTransactionDeSuite();
    }
    FRowCount = 0;
    FColCount = 0;
    FResultTypes.clear();
    FResultFormats.clear();
}

// The statement prepared and described in one round trip where the library can send both
// before the answers (a pipeline); one after the other otherwise. ADescribe stays null when the
// preparation failed.
void TKvPgSql::PrepareAndDescribe(PGconn *h, const QByteArray &ASql, PGresult *&APrepare,
                                  PGresult *&ADescribe) {
    // Both are references into the caller's guards, so whatever is stored here is freed there.
    APrepare = ADescribe = nullptr;
    // These functions are loaded at run time and are null in a library that lacks them. A
    // connection already in a pipeline is not used for another.
    const bool pipeline = Pq.PQenterPipelineMode && Pq.PQexitPipelineMode && Pq.PQpipelineSync &&
                          Pq.PQpipelineStatus && Pq.PQpipelineStatus(h) == PQ_PIPELINE_OFF;
    if (!pipeline || Pq.PQenterPipelineMode(h) != 1) {
        // No parameter types are given: the server infers them, and Prepare reads them back from
        // the description.
        APrepare = Pq.PQprepare(h, FStmtName.constData(), ASql.constData(), 0, nullptr);
        if (APrepare && Pq.PQresultStatus(APrepare) == PGRES_COMMAND_OK)
            ADescribe = Pq.PQdescribePrepared(h, FStmtName.constData());
        return;
    }
    // Each command's answer ends with a null result; the synchronisation point closes the lot.
    auto answer = [h]() -> PGresult * {
        PGresult *r = Pq.PQgetResult(h);
        while (PGresult *rest = r ? Pq.PQgetResult(h) : nullptr)
            Pq.PQclear(rest);
        return r;
    };
    const bool sent = Pq.PQsendPrepare(h, FStmtName.constData(), ASql.constData(), 0, nullptr) == 1 &&
                      Pq.PQsendDescribePrepared(h, FStmtName.constData()) == 1 && Pq.PQpipelineSync(h) == 1;
    if (sent) {
        APrepare = answer();
        PGresult *describe = answer();
        // The synchronisation result has no null after it, unlike a command's answer, so it is
        // taken with a single call.
        if (PGresult *sync = Pq.PQgetResult(h))
            Pq.PQclear(sync);
        // After a failed preparation the description answers "aborted", which would hide the true
        // cause: it is freed and the error stays in APrepare.
        if (describe && APrepare && Pq.PQresultStatus(APrepare) == PGRES_COMMAND_OK)
            ADescribe = describe;
        else if (describe)
            Pq.PQclear(describe);
    }
    Pq.PQexitPipelineMode(h);
}

// Parses the parameters, then takes the statement from the cache or creates it on the server,
// reads parameter types and columns from its description and offers it to the cache. FIsPrepared
// turns true once all of this has succeeded; a second call does nothing.
void TKvPgSql::Prepare() {
    CheckDatabase();
    if (FIsPrepared || FIsPreparing)
        return;
    const QString text = FSQL.Text().trimmed();
    if (text.isEmpty())
        throw EKvPostgreSQLError(Tr("Requête SQL vide."));
    FIsPreparing = true;
    // Lowers the flag on every way out, exceptions and the early return for a cached statement
    // included.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FIsPreparing};

    PGconn *h = FDatabase->Handle();
    bool created = false;
    try {
        // The text as the server receives it, after the parameters have been replaced; it is also
        // the cache key.
        const QByteArray sql = FParams.ParseSqlAndPopulateParams(text).toUtf8();
        // A hit costs no round trip: types and columns come from the entry.
        if (TakeCached(sql)) {
            FPreparedOn = FDatabase->NumeroConnexion();
            FIsPrepared = true;
            return;
        }
        ResultGuard d{nullptr};
        {
            ResultGuard r{nullptr};
            PrepareAndDescribe(h, sql, r.res, d.res);
            CheckResult(r.res, false);
        }
        // From here the server holds the statement, and the handler below must remove it; before
        // this point there is nothing to remove.
        created = true;
        CheckResult(d.res, false);
        std::vector<Oid> types;
        if (Pq.PQnparams && Pq.PQparamtype) {
            types.resize(size_t(std::max(0, Pq.PQnparams(d.res))));
            for (size_t i = 0; i < types.size(); ++i)
                types[i] = Pq.PQparamtype(d.res, int(i));
            // Bounded by both counts, since the server's and the parser's views of the parameters
            // need not have the same length.
            const int np = std::min(int(types.size()), FParams.Count());
            for (int i = 0; i < np; ++i)
                if (types[size_t(i)] != 0)
                    FParams.Items(i)->SetOidType(types[size_t(i)]);
        }
        ClearFields();
        const int nf = Pq.PQnfields(d.res);
        FFields.reserve(size_t(nf));
        for (int j = 0; j < nf; ++j) {
            TPGField_Info f;
            f.FieldIndex = j;
            f.FieldName = QString::fromUtf8(Pq.PQfname(d.res, j));
            f.FieldType = Pq.PQftype(d.res, j);
            f.FieldSize = Pq.PQfsize(d.res, j);
            f.FieldMod = Pq.PQfmod(d.res, j);
            f.FieldFormat = Pq.PQfformat(d.res, j);
            f.FieldTableOid = Pq.PQftable(d.res, j);
            f.FieldTableCol = Pq.PQftablecol(d.res, j);
            FFields.push_back(f);
            // The first column of a name wins, as with PQfnumber: in "SELECT a.id, b.id" the name
            // id leads to column 0, and the second is reached by index.
            if (!FFieldMap.contains(CiKey{f.FieldName}))
                FFieldMap.insert(CiKey{f.FieldName}, j);
        }
        if (FResolveNotNull)
            ResolveNotNullFlags();
        KeepInCache(sql, types);
    } catch (...) {
        FIsPrepared = false;
        ClearFields();
        if (created)
            TKvPgDataBase::ExecCommand(h, "DEALLOCATE " + FStmtName + ";");
        throw;
    }
    FPreparedOn = FDatabase->NumeroConnexion();
    FIsPrepared = true;
}

// On a hit the object takes on the kept statement, name included, and counts itself as a user;
// ReleaseCached must undo that count. On a miss nothing is changed.
bool TKvPgSql::TakeCached(const QByteArray &ASql) {
    TKvPgStatementCache &cache = FDatabase->StatementCache();
    const auto it = cache.Entries.find(ASql);
    if (it == cache.Entries.end())
        return false;
    TKvPgStatementCache::TEntry &e = *it;
    const int np = std::min(int(e.ParamTypes.size()), FParams.Count());
    for (int i = 0; i < np; ++i)
        if (e.ParamTypes[size_t(i)] != 0)
            FParams.Items(i)->SetOidType(e.ParamTypes[size_t(i)]);
    ClearFields();
    FFields = e.Fields;
    for (const TPGField_Info &f : FFields)
        if (!FFieldMap.contains(CiKey{f.FieldName}))
            FFieldMap.insert(CiKey{f.FieldName}, f.FieldIndex);
    // The entry may come from a statement that did not ask for these flags. They are resolved now
    // and written back, so the next user finds them ready.
    if (FResolveNotNull && !e.NotNullResolved) {
        ResolveNotNullFlags();
        e.Fields = FFields;
        e.NotNullResolved = true;
    }
    FStmtName = e.Name;
    FCacheKey = ASql;
    FCached = true;
    // An entry with users is not evicted by KeepInCache.
    ++e.Users;
    // Clock counts uses, not time: the lowest LastUse is the entry left idle longest.
    e.LastUse = ++cache.Clock;
    return true;
}

// Hands the statement just prepared to the cache, making room first. When it cannot be kept
// FCached stays false, and Unprepare will remove it from the server itself.
void TKvPgSql::KeepInCache(const QByteArray &ASql, const std::vector<Oid> &AParamTypes) {
    TKvPgStatementCache &cache = FDatabase->StatementCache();
    if (cache.Entries.contains(ASql))
        return; // another statement of the same text keeps its own
    while (cache.Entries.size() >= TKvPgStatementCache::Capacity) {
        auto oldest = cache.Entries.end();
        // Looks for the least recently used entry without users. With LastUse 5 (in use), 7 and 9
        // (both free), the entry at 7 goes.
        for (auto it = cache.Entries.begin(); it != cache.Entries.end(); ++it)
            if (it->Users == 0 && (oldest == cache.Entries.end() || it->LastUse < oldest->LastUse))
                oldest = it;
        if (oldest == cache.Entries.end())
            return; // every kept statement is in use: this one stays the object's own
        TKvPgDataBase::ExecCommand(FDatabase->Handle(), "DEALLOCATE " + oldest->Name + ";");
        cache.Entries.erase(oldest);
    }
    TKvPgStatementCache::TEntry e;
    e.Name = FStmtName;
    e.Fields = FFields;
    e.ParamTypes = AParamTypes;
    e.NotNullResolved = FResolveNotNull;
    // This object is the first user.
    e.Users = 1;
    e.LastUse = ++cache.Clock;
    cache.Entries.insert(ASql, e);
    FCacheKey = ASql;
    FCached = true;
}

// The object lets go of the kept statement and takes a name of its own for its next preparation.
void TKvPgSql::ReleaseCached() {
    // The count belongs to the cache of the session the statement was prepared on; after a
    // reconnection or the loss of the connection object there is nothing to give back.
    if (FDatabase && FPreparedOn == FDatabase->NumeroConnexion()) {
        TKvPgStatementCache &cache = FDatabase->StatementCache();
        const auto it = cache.Entries.find(FCacheKey);
        // The name is compared because Execute may have removed the entry and another statement
        // put its own under the same text; that one's count must not drop.
        if (it != cache.Entries.end() && it->Name == FStmtName && it->Users > 0)
            --it->Users;
    }
    FCached = false;
    FCacheKey.clear();
    // The old name still exists on the server for the cache's other users, and preparing a new
    // statement under it would fail.
    FStmtName = MakeStatementName(this, "pgsql");
}

// Asks the catalogue which result columns come from table columns declared NOT NULL. The flag
// speaks of the table: an outer join can still give a null in such a column.
void TKvPgSql::ResolveNotNullFlags() {
    QList<QPair<Oid, int>> pairs;
    for (const TPGField_Info &f : FFields) {
        const QPair<Oid, int> p(f.FieldTableOid, f.FieldTableCol);
        // Computed columns have no table (OID 0) and are left out; a table column selected twice
        // is asked for once.
        if (p.first != 0 && p.second != 0 && !pairs.contains(p))
            pairs << p;
    }
    if (pairs.isEmpty())
        return;
    QByteArray sql =
        "SELECT attrelid, attnum, attnotnull FROM pg_catalog.pg_attribute WHERE (attrelid, attnum) IN (";
    for (int i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            sql += ',';
        sql += '(' + QByteArray::number(pairs[i].first) + ',' + QByteArray::number(pairs[i].second) + ')';
    }
    sql += ") AND NOT attisdropped;";
    ResultGuard r{Pq.PQexec(FDatabase->Handle(), sql.constData())};
    // A failed query raises nothing and leaves the flags as they were.
    if (!r.res || Pq.PQresultStatus(r.res) != PGRES_TUPLES_OK)
        return;
    QHash<QPair<Oid, int>, bool> notNull;
    for (int i = 0; i < Pq.PQntuples(r.res); ++i) {
        // PQexec answers in text, so the numbers are parsed and a true boolean is the letter t.
        const Oid rel = QByteArray(Pq.PQgetvalue(r.res, i, 0)).toUInt();
        const int num = QByteArray(Pq.PQgetvalue(r.res, i, 1)).toInt();
        notNull.insert(qMakePair(rel, num), Pq.PQgetvalue(r.res, i, 2)[0] == 't');
    }
    // Columns missing from the answer, computed ones among them, get false.
    for (TPGField_Info &f : FFields)
        f.FieldNotNull = notNull.value(qMakePair(f.FieldTableOid, f.FieldTableCol), false);
}

void TKvPgSql::SetForwardOnly(bool v) {
    if (v == FForwardOnly)
        return;
    // A forward reading and a whole result are walked differently by Next, so none may be open
    // across the change.
    Close();
    FForwardOnly = v;
}

void TKvPgSql::Unprepare() {
    if (!FIsPrepared)
        return;
    FreeResult(); // a forward-only reading in progress holds the connection
    // Runs on every exit, a throw included: the object counts as unprepared even when the server
    // refused the DEALLOCATE.
    struct Reset {
        TKvPgSql *s;
        ~Reset() {
            s->FIsPrepared = false;
            s->ClearFields();
            s->FreeResult();
        }
    } reset{this};
    // A kept statement stays on the server for its next user; one of the object's own is removed
    // below.
    if (FCached) {
        ReleaseCached();
        return;
    }
    // On another session, or without a link, the server no longer has the statement and nothing is
    // sent.
    if (FDatabase && FDatabase->Connected() && FDatabase->Handle() &&
        FPreparedOn == FDatabase->NumeroConnexion()) {
        PGresult *res = Pq.PQexec(FDatabase->Handle(), ("DEALLOCATE " + FStmtName + ";").constData());
        if (!res) {
            FDatabase->CheckError();
            return;
        }
        ResultGuard r{res};
        const ExecStatusType st = Pq.PQresultStatus(res);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw EKvPostgreSQLError(TKvPgDataBase::PgErrorToString(Pq.PQresultErrorMessage(res)));
    }
}

void TKvPgSql::Execute() {
    try {
        ExecuteOnce();
    } catch (const EKvPostgreSQLError &e) {
        // A kept statement the server no longer has (a DEALLOCATE or DISCARD behind the system's
        // back), or whose result changed shape with its tables: prepared afresh and run once
        // more, unless the failure aborted the caller's transaction.
        const bool perime = e.SqlState() == QLatin1String("26000") || e.SqlState() == QLatin1String("0A000");
        if (!FCached || !perime || !FDatabase || !FDatabase->Handle())
            throw;
        // Copied because Unprepare goes through ReleaseCached, which clears the key and takes a
        // new name.
        const QByteArray key = FCacheKey, name = FStmtName;
        TKvPgStatementCache &cache = FDatabase->StatementCache();
        const auto it = cache.Entries.find(key);
        // Removed before the new preparation, which would otherwise find the same stale entry. The
        // name check spares an entry another statement has put there since.
        if (it != cache.Entries.end() && it->Name == name)
            cache.Entries.erase(it);
        Unprepare();
        // A transaction still open or failed rules out a second run, so the first error goes on to
        // the caller.
        if (Pq.PQtransactionStatus(FDatabase->Handle()) != PQTRANS_IDLE)
            throw;
        // After 0A000 the server still holds the old statement, and no cache entry leads to it any
        // more. Other objects that share the name get 26000 at their next Execute and come through
        // this same path.
        TKvPgDataBase::ExecCommand(FDatabase->Handle(), "DEALLOCATE " + name + ";");
        // Outside the try block: a second failure goes straight to the caller, without another
        // attempt.
        ExecuteOnce();
    }
}

// A byte copy of the parameters, used to tell whether an execution sent ahead still matches them.
// It also fills the buffers that ValuesPtr, LengthsPtr and FormatsPtr expose, so Send relies on
// this call before sending.
QByteArray TKvPgSql::SentParameters() {
    // Each parameter as it travels: its format, its length (-1 for null) and its bytes.
    QByteArray b;
    const int n = FParams.Count();
    if (n == 0)
        return b;
    FParams.PrepareBuffers();
    for (int i = 0; i < n; ++i) {
        const char *v = FParams.ValuesPtr()[i];
        // Keeps null (-1) apart from an empty value (0), which would otherwise give the same
        // bytes.
        const int len = v ? FParams.LengthsPtr()[i] : -1;
        const int format = FParams.FormatsPtr()[i];
        b.append(reinterpret_cast<const char *>(&format), sizeof format);
        b.append(reinterpret_cast<const char *>(&len), sizeof len);
        if (len > 0)
            b.append(v, len);
    }
    return b;
}

// Starts the execution and returns without waiting. Execute later takes the answer if session and
// parameters are still the same, and runs the statement again otherwise.
void TKvPgSql::Send() {
    if (FForwardOnly)
        throw EKvPostgreSQLError(
            Tr("Erreur interne : une lecture ligne à ligne ne s'envoie pas à l'avance."));
    ForgetStaleStatement();
    if (!FIsPrepared)
        Prepare();
    FreeResult();
    CheckDatabase();
    PGconn *h = FDatabase->Handle(); // another execution on its way is received first
    // Noted before sending, while the status still tells whether a transaction is open: DropSent
    // cancels only an execution sent outside one.
    FSentIdle = FDatabase->Idle();
    const QByteArray parameters = SentParameters();
    const int n = FParams.Count();
    const int sent = n == 0
                         ? Pq.PQsendQueryPrepared(h, FStmtName.constData(), 0, nullptr, nullptr, nullptr, 1)
                         : Pq.PQsendQueryPrepared(h, FStmtName.constData(), n, FParams.ValuesPtr(),
                                                  FParams.LengthsPtr(), FParams.FormatsPtr(), 1);
    FCurrentRecord = -1;
    // A null result makes CheckResult raise the connection's own message.
    if (!sent)
        CheckResult(nullptr, true);
    // Two states: FSent lasts until Execute takes the answer or DropSent discards it, FAwaiting
    // until the answer has been read off the link.
    FSent = true;
    FAwaiting = true;
    FSentParameters = parameters;
    FDatabase->FPending = this;
}

// Queues the statements in one pipeline where that is possible. Each early return leaves them
// unsent, which costs speed alone, since each one's Execute then runs it in the usual way.
void TKvPgSql::SendTogether(const std::vector<TKvPgSql *> &AStatements) {
    TKvPgDataBase *db = AStatements.empty() ? nullptr : AStatements.front()->FDatabase;
    if (!db || !Pq.PQenterPipelineMode || !Pq.PQexitPipelineMode || !Pq.PQpipelineSync ||
        !Pq.PQpipelineStatus)
        return;
    // The pipeline belongs to one connection, and a row by row reading cannot be sent ahead.
    for (TKvPgSql *q : AStatements)
        if (q->FDatabase != db || q->FForwardOnly)
            return;
    // Preparation and cleaning come before the pipeline is entered: they wait for answers with
    // synchronous calls, which libpq refuses in pipeline mode.
    for (TKvPgSql *q : AStatements) {
        q->ForgetStaleStatement();
        if (!q->FIsPrepared)
            q->Prepare();
        q->FreeResult();
    }
    // Inside a transaction a failure sent ahead would abort it for whatever command comes next.
    if (!db->Idle() || db->TransactionLevel() != 0)
        return;
    PGconn *h = db->Handle();
    if (!h || Pq.PQpipelineStatus(h) != PQ_PIPELINE_OFF || Pq.PQenterPipelineMode(h) != 1)
        return;
    TKvPgSql *previous = nullptr;
    for (TKvPgSql *q : AStatements) {
        const QByteArray parameters = q->SentParameters();
        const int np = q->FParams.Count();
        // A synchronisation point after each (which also sends what is queued): each read is a
        // transaction of its own, which a failure of another does not abort.
        if (Pq.PQsendQueryPrepared(h, q->FStmtName.constData(), np, np ? q->FParams.ValuesPtr() : nullptr,
                                   np ? q->FParams.LengthsPtr() : nullptr,
                                   np ? q->FParams.FormatsPtr() : nullptr, 1) != 1 ||
            Pq.PQpipelineSync(h) != 1)
            break; // the rest runs at its Execute
        q->FCurrentRecord = -1;
        q->FSent = true;
        q->FSentIdle = false; // never cancelled: the server may be answering another of them
        q->FAwaiting = true;
        q->FSentInPipeline = true;
        q->FSentParameters = parameters;
        // The statements form a chain in the order sent, the order in which the server answers.
        // FPending names the head, and ReceiveSent moves it along.
        if (previous)
            previous->FSentNext = q;
        else
            db->FPending = q;
        previous = q;
    }
    // Nothing was queued. Otherwise the pipeline stays open until ReceiveSent has taken the last
    // answer.
    if (!previous)
        Pq.PQexitPipelineMode(h);
}

void TKvPgSql::ReceiveUpToOwn() {
    // Answers come in the order sent. With A, B and C queued, executing C first receives A and B,
    // whose results wait in their own FSentResult.
    while (FAwaiting && FDatabase && FDatabase->FPending)
        FDatabase->ReceivePending();
}

// Takes ownership of AAnswer. It is stored before it is checked, so a failed result is still freed
// by the next FreeResult; a null one raises the connection's error.
void TKvPgSql::TakeAnswer(PGresult *AAnswer) {
    FreeResult();
    FResultHandle = AAnswer;
    FCurrentRecord = -1;
    CheckResult(FResultHandle, true);
    TakeShape(FResultHandle);
    FCurrentRecord = FRowCount > 0 ? 0 : -1;
}

void TKvPgSql::ExecuteTogether(const std::vector<TKvPgSql *> &AStatements) {
    // Sent in one pipeline (where it can be), then each taken by its own Execute: a failure is
    // raised as Execute raises it (a kept statement the server lost is prepared again and run
    // alone), and the reads after it are left unread.
    if (AStatements.size() > 1)
        SendTogether(AStatements);
    for (TKvPgSql *q : AStatements)
        q->Execute();
}

// Runs the statement ACount times, AFill(i) setting the parameters before each run. In an open
// transaction the runs travel in batches through a pipeline, otherwise one at a time. The results
// are not kept, and the first failure is raised.
void TKvPgSql::ExecuteRepete(int ACount, const std::function<void(int)> &AFill) {
    if (ACount <= 0)
        return;
    ForgetStaleStatement();
    if (!FIsPrepared)
        Prepare();
    FreeResult();
    CheckDatabase();
    PGconn *h = FDatabase->Handle(); // another execution on its way is received first
    // Runs queued before one synchronisation point fail together, which changes nothing inside a
    // transaction that a failure aborts anyway. PQenterPipelineMode comes last because it changes
    // the connection's state: the other conditions must already hold.
    const bool pipeline = !FForwardOnly && Pq.PQenterPipelineMode && Pq.PQexitPipelineMode &&
                          Pq.PQpipelineSync && Pq.PQpipelineStatus && h &&
                          FDatabase->TransactionLevel() > 0 && Pq.PQtransactionStatus(h) == PQTRANS_INTRANS &&
                          Pq.PQpipelineStatus(h) == PQ_PIPELINE_OFF && Pq.PQenterPipelineMode(h) == 1;
    if (!pipeline) {
        for (int i = 0; i < ACount; ++i) {
            AFill(i);
            Execute();
        }
        FreeResult();
        return;
    }
    // A few hundred runs, then their answers: neither side's buffers fill while the other waits.
    constexpr int Lot = 256;
    PGresult *echec = nullptr;
    bool perdu = false;
    // 600 runs go as 256, 256 and 88; a failure in one batch stops the following ones from being
    // sent.
    for (int debut = 0; debut < ACount && !echec && !perdu; debut += Lot) {
        const int fin = std::min(ACount, debut + Lot);
        int envoyes = 0;
        for (int i = debut; i < fin; ++i) {
            AFill(i);
            const int np = FParams.Count();
            // Rebuilt for each run, after AFill. libpq copies the values into its own buffer when
            // sending, so the next run may overwrite them.
            if (np > 0)
                FParams.PrepareBuffers();
            if (Pq.PQsendQueryPrepared(h, FStmtName.constData(), np, np ? FParams.ValuesPtr() : nullptr,
                                       np ? FParams.LengthsPtr() : nullptr,
                                       np ? FParams.FormatsPtr() : nullptr, 1) != 1) {
                perdu = true;
                break;
            }
            ++envoyes;
        }
        if (Pq.PQpipelineSync(h) != 1)
            perdu = true;
        // Each run answers one result and the null that ends it; runs after a failure answer
        // "aborted"; the synchronisation point closes the lot.
        for (int i = 0; i < envoyes; ++i) {
            PGresult *r = PqResultatEntier(h, Pq.PQgetResult(h));
            if (!r) {
                perdu = true;
                break;
            }
            const ExecStatusType st = Pq.PQresultStatus(r);
            // The first true failure is kept for the message; the "aborted" answers that follow it
            // say nothing of the cause.
            if (!echec && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_ABORTED)
                echec = r;
            else
                Pq.PQclear(r);
            while (PGresult *reste = Pq.PQgetResult(h))
                Pq.PQclear(reste);
        }
        if (!perdu)
            if (PGresult *sync = Pq.PQgetResult(h))
                Pq.PQclear(sync);
    }
    // Left before any error is raised, so that the connection is back in its normal mode when the
    // caller handles it.
    Pq.PQexitPipelineMode(h);
    if (echec) {
        // CheckResult throws without freeing the result, so the guard does.
        const std::unique_ptr<PGresult, void (*)(PGresult *)> garde(echec,
                                                                    [](PGresult *r) { Pq.PQclear(r); });
        CheckResult(echec, true);
    }
    if (perdu)
        CheckResult(nullptr, true);
}

// Takes off the link what this statement still has coming, because another command needs the
// connection or because the answer is wanted now. It leaves either a filled store or an
// FSentResult for the next Execute.
void TKvPgSql::ReceiveSent() {
    if (FStreaming && FStreamStore) {
        // Another command wants the connection: the rows still to come go into their store, a
        // failure is kept for the reader.
        try {
            // No row limit and waiting allowed: each call reads until the rows end, which makes it
            // return false.
            while (ReadInto(*FStreamStore, std::numeric_limits<int>::max(), true)) {
            }
        } catch (...) {
            // Thrown again by the next ReadInto, so the error reaches the reader and not the
            // unrelated command that caused the drain.
            FStreamError = std::current_exception();
        }
        FStreamStore = nullptr;
        if (FOnDrained && FDrainedContext)
            QMetaObject::invokeMethod(FDrainedContext.data(), FOnDrained, Qt::QueuedConnection);
        return;
    }
    // Lowered first, so that the loop in ReceiveUpToOwn ends even when there is no connection
    // left.
    FAwaiting = false;
    PGconn *h = FDatabase ? FDatabase->FConn : nullptr;
    if (!h)
        return;
    // One answer, then the null result that frees the connection.
    PGresult *answer = PqResultatEntier(h, Pq.PQgetResult(h));
    if (answer)
        while (PGresult *r = Pq.PQgetResult(h))
            Pq.PQclear(r);
    if (FSentInPipeline) {
        // Its synchronisation point; then the next read's answer is the one to come, and after
        // the last the connection leaves the pipeline.
        if (PGresult *sync = Pq.PQgetResult(h))
            Pq.PQclear(sync);
        FSentInPipeline = false;
        // The link is cut as it is followed: a statement received once must not lead to the next
        // again.
        if (TKvPgSql *next = std::exchange(FSentNext, nullptr))
            FDatabase->FPending = next;
        else
            Pq.PQexitPipelineMode(h);
    }
    if (FSentResult)
        Pq.PQclear(FSentResult);
    FSentResult = answer;
    AnnounceReceived();
    // Emptied before it is called, so the step can register another one without it being wiped. It
    // runs inside the receiving call, unlike the notice above, which is posted to the event loop.
    if (std::function<void()> step = std::exchange(FOnReceivedAtOnce, nullptr))
        step();
}

void TKvPgSql::WhenReceivedAtOnce(std::function<void()> AStep) {
    // With nothing sent the step is dropped, not called.
    FOnReceivedAtOnce = FSent ? std::move(AStep) : nullptr;
}

// Posts ADone to AContext's event loop once the answer is in, replacing any earlier request.
void TKvPgSql::WhenReceived(QObject *AContext, std::function<void()> ADone) {
    FReceiveWatch.reset();
    FReceivedContext = AContext;
    FOnReceived = std::move(ADone);
    // Nothing to watch on the socket for this statement: the notice is posted at once, so the
    // caller is called back later in this case too, not from within this call.
    if (!FSent || !FDatabase || FDatabase->FPending != this) {
        AnnounceReceived();
        return;
    }
    const int socket = Pq.PQsocket(FDatabase->FConn);
    // Without a socket to watch, the answer is awaited here.
    if (socket < 0) {
        FDatabase->ReceivePending();
        return;
    }
    FReceiveWatch = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Read);
    QObject::connect(FReceiveWatch.get(), &QSocketNotifier::activated, this, [this] {
        // The answer may have been taken by another command between the socket's signal and this
        // call.
        if (!FDatabase || FDatabase->FPending != this)
            return;
        // Received once the whole answer is in (a broken link as it stands). Once the answer has
        // begun to come it is read on for a while, rather than a socket buffer per pass of the
        // event loop.
        PGconn *h = FDatabase->FConn;
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (Pq.PQconsumeInput(h) == 0 || Pq.PQisBusy(h) == 0) {
                FDatabase->ReceivePending();
                return;
            }
            // What is left of the 20 ms: after 12 ms, poll waits 8 ms at most. When time runs out
            // the function returns, and the notifier fires again at the next data.
            const qint64 reste = LectureSuivie - t.elapsed();
            pollfd p{Pq.PQsocket(h), POLLIN, 0};
            if (reste <= 0 || ::poll(&p, 1, int(reste)) <= 0)
                return;
        }
    });
}

// Ends the watch and posts the notice once. The callback leaves its field before it is posted, and
// it is dropped when its context has been destroyed.
void TKvPgSql::AnnounceReceived() {
    if (FReceiveWatch) {
        // Possibly from its own signal: it goes once the event loop has left it.
        FReceiveWatch->setEnabled(false);
        FReceiveWatch.release()->deleteLater();
    }
    std::function<void()> done = std::exchange(FOnReceived, nullptr);
    QObject *context = FReceivedContext.data();
    FReceivedContext.clear();
    if (done && context)
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
}

void TKvPgSql::DropSent() {
    if (!FSent)
        return;
    // The callbacks go before the answer is received, otherwise the reception below would announce
    // a result that is being thrown away.
    FReceiveWatch.reset();
    FOnReceived = nullptr;
    FOnReceivedAtOnce = nullptr;
    FReceivedContext.clear();
    if (FDatabase && FDatabase->FPending == this) {
        // Nobody will read the answer: a window closed while the server computes does not wait
        // for it. Outside a transaction only, which the cancel would abort.
        PGconn *h = FDatabase->FConn;
        if (FSentIdle && h && Pq.PQgetCancel && Pq.PQcancel && Pq.PQfreeCancel)
            if (PGcancel *c = Pq.PQgetCancel(h)) {
                char erreur[256];
                Pq.PQcancel(c, erreur, int(sizeof erreur));
                Pq.PQfreeCancel(c);
            }
        FDatabase->CollectPending();
    }
    // Sent with others: received in its turn, so that none is left waiting behind it.
    ReceiveUpToOwn();
    FSent = false;
    FSentParameters.clear();
    if (FSentResult) {
        Pq.PQclear(FSentResult);
        FSentResult = nullptr;
    }
}

void TKvPgSql::ExecuteOnce() {
    if (FSent) {
        // The execution sent ahead answers when it ran on this session with these parameters.
        const bool same = FIsPrepared && FDatabase && FPreparedOn == FDatabase->NumeroConnexion() &&
                          SentParameters() == FSentParameters;
        FOnReceived = nullptr;
        FOnReceivedAtOnce = nullptr; // collected by its own statement: nothing follows
        ReceiveUpToOwn();
        // Taken out before DropSent, which frees whatever FSentResult still holds.
        PGresult *answer = std::exchange(FSentResult, nullptr);
        DropSent();
        if (same) {
            TakeAnswer(answer);
            return;
        }
        if (answer)
            Pq.PQclear(answer);
    }
    ForgetStaleStatement();
    if (!FIsPrepared)
        Prepare();
    FreeResult();
    // A lost link gets its own error here, before the general test on the handle.
    if (FDatabase && FDatabase->ConnectionLost())
        CheckDatabase();
    if (!FDatabase || !FDatabase->Handle())
        throw EKvPostgreSQLError(Tr("Connexion de base de données non valide ou inactive."));
    if (FForwardOnly) {
        ExecuteForward();
        return;
    }
    PGconn *h = FDatabase->Handle();
    const int n = FParams.Count();
    if (n == 0) {
        // The final 1 asks for binary results, which the readers decode by type.
        FResultHandle = Pq.PQexecPrepared(h, FStmtName.constData(), 0, nullptr, nullptr, nullptr, 1);
    } else {
        FParams.PrepareBuffers();
        FResultHandle = Pq.PQexecPrepared(h, FStmtName.constData(), n, FParams.ValuesPtr(),
                                          FParams.LengthsPtr(), FParams.FormatsPtr(), 1);
    }
    FCurrentRecord = -1;
    // The result is already in FResultHandle, so a failed one is not lost when this throws.
    CheckResult(FResultHandle, true);
    TakeShape(FResultHandle);
    // The cursor starts on the first row, or at -1 when there is none, which Eof reports as the
    // end.
    FCurrentRecord = FRowCount > 0 ? 0 : -1;
}

// Types and formats are copied out of the result so that Cell can look them up without a libpq
// call for each cell.
void TKvPgSql::TakeShape(PGresult *res) {
    FRowCount = Pq.PQntuples(res);
    FColCount = Pq.PQnfields(res);
    FResultTypes.resize(size_t(FColCount));
    FResultFormats.resize(size_t(FColCount));
    for (int j = 0; j < FColCount; ++j) {
        FResultTypes[size_t(j)] = Pq.PQftype(res, j);
        FResultFormats[size_t(j)] = Pq.PQfformat(res, j);
    }
}

// Sends the statement and reads its rows one result at a time, so that libpq does not gather the
// whole answer in memory first.
void TKvPgSql::ExecuteForward() {
    PGconn *h = FDatabase->Handle();
    // The transaction of a reading that goes on from another is its own: cancelling it is safe.
    FStreamIdle = FSuiteDeLecture || FDatabase->Idle();
    const int n = FParams.Count();
    if (n > 0)
        FParams.PrepareBuffers();
    FCurrentRecord = -1;
    const int sent = n == 0
                         ? Pq.PQsendQueryPrepared(h, FStmtName.constData(), 0, nullptr, nullptr, nullptr, 1)
                         : Pq.PQsendQueryPrepared(h, FStmtName.constData(), n, FParams.ValuesPtr(),
                                                  FParams.LengthsPtr(), FParams.FormatsPtr(), 1);
    if (!sent) {
        FinirTransactionDeSuite();
        CheckResult(nullptr, true);
    }
    // Set before the next call can fail: FreeResult then knows there is an answer to drain.
    FStreaming = true;
    // libpq accepts this only right after the send, before any result is fetched.
    if (!Pq.PQsetSingleRowMode(h)) {
        FreeResult();
        throw EKvPostgreSQLError(
            Tr("Erreur interne : lecture ligne à ligne refusée par la bibliothèque PostgreSQL."));
    }
    // The rest of a list may take the server a while before its first row: ReadInto waits for it
    // from the event loop.
    if (!FSuiteDeLecture)
        FetchRow();
}

void TKvPgSql::FinirTransactionDeSuite() {
    PGconn *h = FDatabase ? FDatabase->FConn : nullptr;
    // Level 0 means that the application has no transaction of its own open through the
    // connection, so the one being closed is the reading's.
    if (FSuiteDeLecture && h && FDatabase->TransactionLevel() == 0 &&
        Pq.PQtransactionStatus(h) != PQTRANS_IDLE)
        TKvPgDataBase::ExecCommand(h, "ROLLBACK"); // read only: nothing to keep
}

// Replaces the current row with the next. The previous row's memory goes first, so a view from
// AsTexteBrut does not outlive this call.
void TKvPgSql::FetchRow() {
    FResultSerial = NouveauSerial();
    if (FResultHandle) {
        Pq.PQclear(FResultHandle);
        FResultHandle = nullptr;
    }
    PGresult *res = Pq.PQgetResult(FDatabase->Handle());
    if (res && Pq.PQresultStatus(res) == PGRES_SINGLE_TUPLE) {
        FResultHandle = res;
        // Rows of one answer share their columns, so the shape is taken from the first one alone.
        if (FColCount == 0)
            TakeShape(res);
        FRowCount = 1;
        FCurrentRecord = 0;
        return;
    }
    // The last result: the end of the rows (no row, the command's tag) or the failure. The
    // connection is free once libpq has said there is nothing more.
    FStreaming = false;
    // Read to the null result before anything can throw, so the connection is free even when the
    // reading ended in an error.
    while (PGresult *rest = Pq.PQgetResult(FDatabase->Handle()))
        Pq.PQclear(rest);
    FinirTransactionDeSuite();
    FResultHandle = res;
    FRowCount = 0;
    FCurrentRecord = -1;
    // The server can fail after sending rows: the error comes here, after rows that have already
    // been read.
    CheckResult(res, true);
    // No row came: the closing result still gives the columns.
    if (FColCount == 0)
        TakeShape(res);
    FRowCount = 0;
}

// Moves rows into AStore until the end (false), or until AMax rows or a lack of data when AWait is
// false (true). After true, AStore must stay alive until the reading is resumed, drained or
// closed, since another command may have the remaining rows written into it.
bool TKvPgSql::ReadInto(TKvPgRowStore &AStore, int AMax, bool AWait) {
    if (FDatabase && FDatabase->FPending == this)
        FDatabase->FPending = nullptr; // this reads on: the connection is its own again
    FStreamStore = nullptr;
    // A failure met while draining for another command; raised once, then forgotten.
    if (FStreamError)
        std::rethrow_exception(std::exchange(FStreamError, nullptr));
    int lues = 0;
    for (;;) {
        // The current row goes in once: then it is marked as taken.
        if (FResultHandle && FCurrentRecord == 0 && FRowCount == 1) {
            AStore.Append(FResultHandle);
            // Marks the row as stored: a call that resumes the reading finds the same result still
            // held and must not append it twice.
            FCurrentRecord = -1;
            ++lues;
        }
        if (!FStreaming) {
            if (FResultHandle && AStore.ColumnCount() == 0)
                AStore.Append(FResultHandle); // no row: the columns still
            return false;
        }
        PGconn *h = FDatabase ? FDatabase->FConn : nullptr;
        // The socket is read only once libpq holds no whole row: each read first moves what it
        // holds to the front of its buffer, so reading it before every row costs the square of
        // what the server sent ahead.
        if (lues >= AMax ||
            (!AWait && h && Pq.PQisBusy(h) == 1 && Pq.PQconsumeInput(h) == 1 && Pq.PQisBusy(h) == 1)) {
            // Rows still to come: another command reads them first.
            FStreamStore = &AStore;
            if (FDatabase)
                FDatabase->FPending = this;
            return true;
        }
        FetchRow();
    }
}

void TKvPgSql::WhenDrained(QObject *AContext, std::function<void()> ADrained) {
    FDrainedContext = AContext;
    FOnDrained = std::move(ADrained);
}

int TKvPgSql::Socket() const {
    return FDatabase && FDatabase->FConn ? Pq.PQsocket(FDatabase->FConn) : -1;
}

// For a statement that must touch exactly one record. Commit is reached only with a count of 1;
// with 0, several or an error, the exception leaves the transaction uncommitted.
void TKvPgSql::ExecOneRow() {
    CheckDatabase();
    TKvPgTransaction tr(*FDatabase);
    Execute();
    const int n = RowsAffected();
    if (n == 0)
        throw EKvPostgreSQLError(
            Tr("Enregistrement introuvable : il a peut-être été supprimé par un autre utilisateur."));
    if (n != 1)
        throw EKvPostgreSQLError(
            Tr("L'opération concernait %1 enregistrements au lieu d'un seul ; elle a été annulée.").arg(n));
    tr.Commit();
}

void TKvPgSql::Close() {
    // The preparation is kept, so the statement can run again without another one.
    FreeResult();
    FCurrentRecord = -1;
}

bool TKvPgSql::Eof() const {
    // True without a result, on an empty one, and past the last row.
    return !FResultHandle || FCurrentRecord < 0 || FCurrentRecord >= FRowCount;
}

bool TKvPgSql::Next() {
    if (!FResultHandle)
        return false;
    // A forward reading holds one row: the next is fetched in its place, and FetchRow sets the
    // cursor to -1 after the last.
    if (FForwardOnly) {
        if (FStreaming)
            FetchRow();
        return !Eof();
    }
    if (FCurrentRecord < FRowCount - 1) {
        ++FCurrentRecord;
        return true;
    }
    // One past the last row, so that Preview can come back: with 3 rows the cursor goes from 2 to
    // 3, and Preview returns it to 2.
    FCurrentRecord = FRowCount;
    return false;
}

bool TKvPgSql::Preview() {
    if (!FResultHandle || FCurrentRecord < 1)
        return false;
    --FCurrentRecord;
    return true;
}

int TKvPgSql::RowsAffected() const {
    if (!FResultHandle)
        return 0;
    bool ok = false;
    // libpq gives the count as text, empty for commands that have none, which reads as 0.
    const int n = QByteArray(Pq.PQcmdTuples(FResultHandle)).toInt(&ok);
    return ok ? n : 0;
}

bool TKvPgSql::IsNull(int Row, int Col) const {
    // Outside the result the answer is true and nothing is raised, whereas AsIsNull raises for an
    // invalid row.
    if (!FResultHandle || Row < 0 || Row >= FRowCount || Col < 0 || Col >= FColCount)
        return true;
    return Pq.PQgetisnull(FResultHandle, Row, Col) != 0;
}

// ---------------------------------------------------------------------------------------------
int TKvPgSql::FieldCount() {
    if (!FIsPrepared)
        Prepare();
    return int(FFields.size());
}

// Answers from the prepared description, so no execution is needed.
TPGField_Info TKvPgSql::FieldInfo(int Index) {
    if (!FIsPrepared)
        Prepare();
    if (Index < 0 || Index >= int(FFields.size()))
        throw EKvPostgreSQLError(Tr("Index de champ hors limites: %1").arg(Index));
    return FFields[size_t(Index)];
}

TPGField_Info TKvPgSql::FieldInfoByName(const QString &AFieldName) {
    if (!FIsPrepared)
        Prepare();
    const auto it = FFieldMap.constFind(CiKey{AFieldName});
    if (it != FFieldMap.constEnd())
        return FFields[size_t(it.value())];
    for (const TPGField_Info &f : FFields)
        if (f.FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return f;
    throw EKvPostgreSQLError(Tr("Champ non trouvé: %1").arg(AFieldName));
}

void TKvPgSql::FillTableColones(QStringList &Aitems) {
    if (!FIsPrepared)
        Prepare();
    Aitems.clear();
    QList<Oid> seen;
    for (const TPGField_Info &f : FFields) {
        // Each table is named once, in the order of its first column; computed columns have no
        // table.
        if (f.FieldTableOid == 0 || seen.contains(f.FieldTableOid))
            continue;
        seen << f.FieldTableOid;
        const QString name = FDatabase ? FDatabase->GetTableName(f.FieldTableOid) : QString();
        if (!name.isEmpty())
            Aitems << name;
    }
}

bool TKvPgSql::isFieldNameInTable(const QString &AfieldName, const QString &ATable) {
    if (!FIsPrepared)
        Prepare();
    for (const TPGField_Info &f : FFields) {
        if (f.FieldTableOid != 0 && f.FieldName.compare(AfieldName, Qt::CaseInsensitive) == 0 && FDatabase &&
            FDatabase->GetTableName(f.FieldTableOid).compare(ATable, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Looks in the map of the prepared columns first, then asks libpq, whose own rules also fold
// unquoted names to lower case. A name found that way is remembered. Returns -1 for an unknown
// name, which IndexByName turns into an error.
int TKvPgSql::IndexName(const QString &AFieldName) const {
    if (!FResultHandle)
        throw EKvPostgreSQLError(Tr("Aucun résultat disponible. Avez-vous appelé Execute ?"));
    const CiKey key{AFieldName};
    const auto it = FFieldMap.constFind(key);
    if (it != FFieldMap.constEnd())
        return it.value();
    const int i = Pq.PQfnumber(FResultHandle, AFieldName.toUtf8().constData());
    if (i >= 0)
        FFieldMap.insert(key, i);
    return i;
}

int TKvPgSql::IndexByName(const QString &AFieldName) const {
    const int i = IndexName(AFieldName);
    if (i < 0)
        throw EKvPostgreSQLError(Tr("Champ introuvable dans le résultat : %1").arg(AFieldName));
    return i;
}

TKvPgParams &TKvPgSql::Params() {
    // The parameters are known once the text has been parsed, so access to them prepares the
    // statement first.
    if (!FIsPrepared)
        Prepare();
    return FParams;
}

TKvPgParam *TKvPgSql::GetItemByName(const QString &AName) {
    if (!FIsPrepared)
        Prepare();
    TKvPgParam *p = FParams.FindParam(AName);
    // A name that the text does not have is added to the parameters rather than refused.
    return p ? p : FParams.GetOrAddParam(AName);
}

// ---------------------------------------------------------------------------------------------
// Readers.

QString TKvPgSql::SqlHead() const {
    // Cut at 300 characters to keep error messages short.
    return FSQL.Text().trimmed().left(300);
}

int TKvPgSql::ReaderRow(int Row) const {
    // A negative Row stands for the current record.
    const int row = Row < 0 ? FCurrentRecord : Row;
    if (!FResultHandle || row < 0 || row >= FRowCount)
        throw EKvPostgreSQLError(
            Tr("Ligne d'enregistrement invalide ou hors limites : %1\r\n%2").arg(row).arg(SqlHead()));
    return row;
}

void TKvPgSql::CheckColumn(int col, const char *reader) const {
    if (col < 0 || col >= FColCount)
        throw EKvPostgreSQLError(
            Tr("Index de colonne invalide (%1) pour %2").arg(col).arg(QLatin1String(reader)));
}

// Always throws, which is why the readers have no return after calling it.
void TKvPgSql::Refuse(int col, const char *reader) const {
    throw EKvPostgreSQLError(Tr("Champ \"%1\" (Index %2, Type OID %3) incompatible avec %4")
                                 .arg(QString::fromUtf8(Pq.PQfname(FResultHandle, col)))
                                 .arg(col)
                                 .arg(FResultTypes[size_t(col)])
                                 .arg(QLatin1String(reader)));
}

const char *TKvPgSql::Cell(int col, int row, int &len, Oid &type, const char *reader) const {
    // Every typed read of every row comes here (a forward reading of a million rows, seven
    // millions of times): the checks raise out of line, and only a cell without bytes asks
    // whether it is null.
    const int r = row < 0 ? FCurrentRecord : row;
    // The same conditions as in ReaderRow, called here for the error it raises.
    if (!FResultHandle || r < 0 || r >= FRowCount) [[unlikely]]
        ReaderRow(row);
    if (col < 0 || col >= FColCount) [[unlikely]]
        CheckColumn(col, reader);
    len = Pq.PQgetlength(FResultHandle, r, col);
    // A null cell gives nullptr and leaves type unset, so callers must test the pointer before
    // looking at the type. An empty text gives a valid pointer with a length of 0.
    if (len == 0 && Pq.PQgetisnull(FResultHandle, r, col))
        return nullptr;
    type = FResultTypes[size_t(col)];
    return Pq.PQgetvalue(FResultHandle, r, col);
}

bool TKvPgSql::AsIsNull(int AFieldIndex, int Row) const {
    const int r = ReaderRow(Row);
    if (AFieldIndex < 0 || AFieldIndex >= FColCount)
        return true;
    return Pq.PQgetisnull(FResultHandle, r, AFieldIndex) != 0;
}

// A null cell reads as 0, as a true zero does; AsIsNull tells them apart. Floats and numerics are
// refused here, though AsInt32 and AsInt64 round them.
int16_t TKvPgSql::AsInt16(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsInt16);
    if (!p)
        return 0;
    // In each case the length is checked before decoding, so a cell shorter than its type gives 0
    // instead of a read past its end.
    switch (t) {
    case PgOid::Bool:
        return len >= 1 && p[0] != 0 ? 1 : 0;
    case PgOid::Int8:
        return len >= 8 ? int16_t(PgReadI64(p)) : 0;
    case PgOid::Int2:
        return len >= 2 ? PgReadI16(p) : 0;
    case PgOid::Int4:
        return len >= 4 ? int16_t(PgReadI32(p)) : 0;
    default:
        Refuse(AFieldIndex, kAsInt16);
    }
}

int32_t TKvPgSql::AsInt32(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsInt32);
    if (!p)
        return 0;
    switch (t) {
    case PgOid::Bool:
        return len >= 1 && p[0] != 0 ? 1 : 0;
    case PgOid::Int8:
        return len >= 8 ? int32_t(PgReadI64(p)) : 0;
    case PgOid::Int2:
        return len >= 2 ? PgReadI16(p) : 0;
    case PgOid::Int4:
    case PgOid::OidT:
        return len >= 4 ? PgReadI32(p) : 0;
    case PgOid::Float4:
        // Floating values are rounded, ties to even, not truncated: 2.7 gives 3 and 2.5 gives 2.
        return len >= 4 ? int32_t(RoundEven(PgReadF32(p))) : 0;
    case PgOid::Float8:
        return len >= 8 ? int32_t(RoundEven(PgReadF64(p))) : 0;
    case PgOid::Numeric:
        return int32_t(RoundEven(PgNumericToDouble(p, len, 0)));
    default:
        Refuse(AFieldIndex, kAsInt32);
    }
}

int64_t TKvPgSql::AsInt64(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsInt64);
    if (!p)
        return 0;
    switch (t) {
    case PgOid::Bool:
        return len >= 1 && p[0] != 0 ? 1 : 0;
    case PgOid::Int8:
        return len >= 8 ? PgReadI64(p) : 0;
    case PgOid::Int2:
        return len >= 2 ? PgReadI16(p) : 0;
    case PgOid::Int4:
    case PgOid::OidT:
        return len >= 4 ? PgReadI32(p) : 0;
    case PgOid::Float4:
        return len >= 4 ? RoundEven(PgReadF32(p)) : 0;
    case PgOid::Float8:
        return len >= 8 ? RoundEven(PgReadF64(p)) : 0;
    case PgOid::Numeric:
        return RoundEven(PgNumericToDouble(p, len, 0));
    default:
        Refuse(AFieldIndex, kAsInt64);
    }
}

bool TKvPgSql::AsBoolean(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsBoolean);
    if (!p)
        return false;
    // Any non-zero integer is true; floating, numeric and text columns are refused.
    switch (t) {
    case PgOid::Bool:
        return len >= 1 && p[0] != 0;
    case PgOid::Int8:
        return len >= 8 && PgReadI64(p) != 0;
    case PgOid::Int2:
        return len >= 2 && PgReadI16(p) != 0;
    case PgOid::Int4:
    case PgOid::OidT:
        return len >= 4 && PgReadI32(p) != 0;
    default:
        Refuse(AFieldIndex, kAsBoolean);
    }
}

namespace {
// The floating readers' conversions; false for a type they refuse.
bool FloatOf(Oid t, const char *p, int len, double &out) {
    // Leaves out untouched for a refused type; the caller raises, since it knows the column and
    // the reader's name. An int8 beyond 2^53 is rounded to the nearest double.
    switch (t) {
    case PgOid::Int8:
        out = len >= 8 ? double(PgReadI64(p)) : 0;
        return true;
    case PgOid::Int2:
        out = len >= 2 ? PgReadI16(p) : 0;
        return true;
    case PgOid::Int4:
    case PgOid::OidT:
        out = len >= 4 ? PgReadI32(p) : 0;
        return true;
    case PgOid::Float4:
        out = len >= 4 ? PgReadF32(p) : 0;
        return true;
    case PgOid::Float8:
        out = len >= 8 ? PgReadF64(p) : 0;
        return true;
    case PgOid::Money:
        out = MoneyValue(p, len);
        return true;
    case PgOid::Numeric:
        out = PgNumericToDouble(p, len, 0);
        return true;
    default:
        return false;
    }
}

// The date-time readers' conversions; false for a type they refuse.
bool DateTimeOf(Oid t, const char *p, int len, bool withTime, TDateTime &out) {
    switch (t) {
    case PgOid::Date:
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        out = PgDateTimeFromCell(t, p, len);
        // The whole part of the value is the day and the fraction is the time: 45000.75 becomes
        // 45000.
        if (!withTime)
            out = std::trunc(out);
        return true;
    case PgOid::Time:
    case PgOid::TimeTz:
        // A time of day has no date, so AsDate refuses it while AsDateTime accepts it.
        if (!withTime)
            return false;
        out = PgDateTimeFromCell(t, p, len);
        return true;
    default:
        return false;
    }
}
} // namespace

float TKvPgSql::AsFloat32(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsFloat32);
    double v = 0;
    // A null cell skips the conversion and reads as 0.
    if (p && !FloatOf(t, p, len, v))
        Refuse(AFieldIndex, kAsFloat32);
    return float(v);
}

double TKvPgSql::AsFloat64(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsFloat64);
    double v = 0;
    if (p && !FloatOf(t, p, len, v))
        Refuse(AFieldIndex, kAsFloat64);
    return v;
}

TDateTime TKvPgSql::AsDate(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsDate);
    TDateTime v = 0;
    if (p && !DateTimeOf(t, p, len, false, v))
        Refuse(AFieldIndex, kAsDate);
    return v;
}

TDateTime TKvPgSql::AsDateTime(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsDateTime);
    TDateTime v = 0;
    if (p && !DateTimeOf(t, p, len, true, v))
        Refuse(AFieldIndex, kAsDateTime);
    return v;
}

// A view of the text inside the result, without a copy: it is valid until the result is freed by
// the next execution, Close or, in a forward reading, the next row. A null cell gives a null view.
QByteArrayView TKvPgSql::AsTexteBrut(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsString);
    if (!p)
        return {};
    // Only types whose binary form is the text itself qualify; jsonb, which starts with a version
    // byte, is refused here.
    const bool texte = FResultFormats[size_t(AFieldIndex)] == 0 || t == PgOid::Text || t == PgOid::Json ||
                       t == PgOid::VarChar || t == PgOid::BpChar;
    if (!texte)
        Refuse(AFieldIndex, kAsString);
    return QByteArrayView(p, len);
}

QString TKvPgSql::AsString(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsString);
    if (!p)
        return QString();
    // In text format the server has already written the value out, whatever its type.
    if (FResultFormats[size_t(AFieldIndex)] == 0)
        return QString::fromUtf8(p, len);
    switch (t) {
    case PgOid::Bool:
        return len >= 1 && p[0] != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case PgOid::Char:
    case PgOid::Name:
    case PgOid::Text:
    case PgOid::Json:
    case PgOid::Xml:
    case PgOid::BpChar:
    case PgOid::VarChar:
        return QString::fromUtf8(p, len);
    case PgOid::Int8:
        return QString::number(len >= 8 ? PgReadI64(p) : 0);
    case PgOid::Int2:
        return QString::number(len >= 2 ? PgReadI16(p) : 0);
    case PgOid::Int4:
        return QString::number(len >= 4 ? PgReadI32(p) : 0);
    case PgOid::OidT:
        // Read as unsigned: an OID of 3000000000 would come out negative as a signed number.
        return QString::number(len >= 4 ? PgReadU32(p) : 0u);
    case PgOid::Float4:
    case PgOid::Float8:
    case PgOid::Money:
    case PgOid::Numeric: {
        double v = 0;
        // The result is not tested because FloatOf accepts the four types of this case.
        FloatOf(t, p, len, v);
        return PgText::FloatToStr(v);
    }
    case PgOid::Date: {
        TDateTime v = 0;
        DateTimeOf(t, p, len, true, v);
        return PgText::DateToStr(v);
    }
    case PgOid::Time:
    case PgOid::TimeTz:
        return PgText::TimeToStr(PgDateTimeFromCell(t, p, len));
    case PgOid::Timestamp:
    case PgOid::TimestampTz: {
        TDateTime v = 0;
        DateTimeOf(t, p, len, true, v);
        return PgText::DateTimeToStr(v);
    }
    case PgOid::Uuid:
        return GUIDToString(len == 16 ? PgRawToGuid(p) : TGUID{});
    case PgOid::Jsonb:
        // Binary jsonb is a version byte of 1 followed by the text; the byte is dropped so that
        // the caller gets JSON alone.
        if (len > 0 && p[0] == 1)
            return QString::fromUtf8(p + 1, len - 1);
        return QString::fromUtf8(p, len);
    default:
        Refuse(AFieldIndex, kAsString);
    }
}

QString TKvPgSql::AsJsonb(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsJsonb);
    if (!p)
        return QString();
    // Text columns are returned as they are, without checking that they hold JSON.
    switch (t) {
    case PgOid::Text:
    case PgOid::Json:
    case PgOid::BpChar:
    case PgOid::VarChar:
        return QString::fromUtf8(p, len);
    case PgOid::Jsonb:
        if (len > 0 && p[0] == 1)
            return QString::fromUtf8(p + 1, len - 1);
        return QString::fromUtf8(p, len);
    default:
        Refuse(AFieldIndex, kAsJsonb);
    }
}

// Accepts a uuid column or a text that spells one. A null cell gives the zero GUID, while text
// that cannot be read as one raises EConvertError, not the error for incompatible types.
TGUID TKvPgSql::AsUuid(int AFieldIndex, int Row) const {
    int len;
    Oid t;
    const char *p = Cell(AFieldIndex, Row, len, t, kAsUuid);
    if (!p)
        return TGUID{};
    switch (t) {
    case PgOid::Uuid:
        return len == 16 ? PgRawToGuid(p) : TGUID{};
    case PgOid::Text:
    case PgOid::BpChar:
    case PgOid::VarChar: {
        const QString text = QString::fromUtf8(p, len);
        TGUID g;
        if (!TryTextToGuid(text, g))
            throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
        return g;
    }
    default:
        Refuse(AFieldIndex, kAsUuid);
    }
}

// Writes the cell's bytes as the server sent them, with no conversion by type. A null cell, an
// empty one and a column outside the result all write nothing; an invalid row raises.
void TKvPgSql::ReadBlobToStream(int AFieldIndex, QIODevice *AStream, int Row) const {
    if (!AStream)
        return;
    const int r = ReaderRow(Row);
    if (AFieldIndex < 0 || AFieldIndex >= FColCount || Pq.PQgetisnull(FResultHandle, r, AFieldIndex))
        return;
    const int len = Pq.PQgetlength(FResultHandle, r, AFieldIndex);
    if (len > 0)
        AStream->write(Pq.PQgetvalue(FResultHandle, r, AFieldIndex), len);
}

// By-name forms: the name is resolved first, so an unknown name is reported before any row check.
bool TKvPgSql::AsIsNull(const QString &AFieldName, int Row) const {
    // Here an unknown name raises, whereas an index outside the columns reads as null.
    return AsIsNull(IndexByName(AFieldName), Row);
}
// Each by-name read looks the name up again; over many rows, one IndexByName before the loop and
// the index forms avoid that.
int16_t TKvPgSql::AsInt16(const QString &AFieldName, int Row) const {
    return AsInt16(IndexByName(AFieldName), Row);
}
int32_t TKvPgSql::AsInt32(const QString &AFieldName, int Row) const {
    return AsInt32(IndexByName(AFieldName), Row);
}
int64_t TKvPgSql::AsInt64(const QString &AFieldName, int Row) const {
    return AsInt64(IndexByName(AFieldName), Row);
}
bool TKvPgSql::AsBoolean(const QString &AFieldName, int Row) const {
    return AsBoolean(IndexByName(AFieldName), Row);
}
float TKvPgSql::AsFloat32(const QString &AFieldName, int Row) const {
    return AsFloat32(IndexByName(AFieldName), Row);
}
double TKvPgSql::AsFloat64(const QString &AFieldName, int Row) const {
    return AsFloat64(IndexByName(AFieldName), Row);
}
TDateTime TKvPgSql::AsDate(const QString &AFieldName, int Row) const {
    return AsDate(IndexByName(AFieldName), Row);
}
TDateTime TKvPgSql::AsDateTime(const QString &AFieldName, int Row) const {
    return AsDateTime(IndexByName(AFieldName), Row);
}
QString TKvPgSql::AsString(const QString &AFieldName, int Row) const {
    return AsString(IndexByName(AFieldName), Row);
}
QString TKvPgSql::AsJsonb(const QString &AFieldName, int Row) const {
    return AsJsonb(IndexByName(AFieldName), Row);
}
TGUID TKvPgSql::AsUuid(const QString &AFieldName, int Row) const {
    return AsUuid(IndexByName(AFieldName), Row);
}
// The name is resolved before the stream is looked at, so an unknown name raises even when AStream
// is null.
void TKvPgSql::ReadBlobToStream(const QString &AFieldName, QIODevice *AStream, int Row) const {
    ReadBlobToStream(IndexByName(AFieldName), AStream, Row);
}
