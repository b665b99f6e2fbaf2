/*
 * Opens libpq with dlopen, binds its functions by name and offers them in two forms: the typed
 * table Pq, which the system calls, and the flat array gEntries, read by index or by name.
 * LoadLibpq fills both and sets gModule last, so a non-null gModule means that both tables are
 * ready. UnloadLibpq empties them again, and a finalizer object calls it at program end.
 * PqResultatEntier works through Pq and therefore needs a loaded library.
 */
#include "data/KvPgLib.h"

#include "platform/Exception.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <iterator>

TLibPqApi Pq;

namespace {

// Connection, status, simple and prepared query, asynchronous, pipeline, result, escaping,
// cancel (old and new style), large objects, notifications, error verbosity, trace, notices, SSL.
const char *const kEntryNames[] = {
    "PQconnectdb",
    "PQconnectdbParams",
    "PQconnectStart",
    "PQconnectStartParams",
    "PQconnectPoll",
    "PQsetdbLogin",
    "PQfinish",
    "PQreset",
    "PQping",
    "PQpingParams",
    "PQdb",
    "PQuser",
    "PQhost",
    "PQport",
    "PQoptions",
    "PQstatus",
    "PQtransactionStatus",
    "PQparameterStatus",
    "PQprotocolVersion",
    "PQserverVersion",
    "PQerrorMessage",
    "PQsocket",
    "PQbackendPID",
    "PQconnectionNeedsPassword",
    "PQconnectionUsedPassword",
    "PQclientEncoding",
    "PQsetClientEncoding",
    "PQlibVersion",
    "PQisthreadsafe",
    "PQexec",
    "PQexecParams",
    "PQprepare",
    "PQexecPrepared",
    "PQdescribePrepared",
    "PQdescribePortal",
    "PQsendQuery",
    "PQsendQueryParams",
    "PQsendPrepare",
    "PQsendQueryPrepared",
    "PQsendDescribePrepared",
    "PQsendDescribePortal",
    "PQgetResult",
    "PQconsumeInput",
    "PQisBusy",
    "PQsetnonblocking",
    "PQisnonblocking",
    "PQflush",
    "PQsetSingleRowMode",
    "PQpipelineStatus",
    "PQenterPipelineMode",
    "PQexitPipelineMode",
    "PQpipelineSync",
    "PQsendFlushRequest",
    "PQresultStatus",
    "PQresStatus",
    "PQresultErrorMessage",
    "PQresultVerboseErrorMessage",
    "PQresultErrorField",
    "PQclear",
    "PQntuples",
    "PQnfields",
    "PQbinaryTuples",
    "PQfname",
    "PQfnumber",
    "PQftable",
    "PQftablecol",
    "PQfformat",
    "PQftype",
    "PQfsize",
    "PQfmod",
    "PQcmdStatus",
    "PQoidValue",
    "PQcmdTuples",
    "PQgetvalue",
    "PQgetlength",
    "PQgetisnull",
    "PQnparams",
    "PQparamtype",
    "PQescapeStringConn",
    "PQescapeLiteral",
    "PQescapeIdentifier",
    "PQescapeByteaConn",
    "PQunescapeBytea",
    "PQencryptPasswordConn",
    "PQgetCancel",
    "PQfreeCancel",
    "PQcancel",
    "PQrequestCancel",
    "PQcancelCreate",
    "PQcancelStart",
    "PQcancelBlocking",
    "PQcancelPoll",
    "PQcancelStatus",
    "PQcancelSocket",
    "PQcancelErrorMessage",
    "PQcancelReset",
    "PQcancelFinish",
    "lo_open",
    "lo_close",
    "lo_read",
    "lo_write",
    "lo_lseek",
    "lo_creat",
    "lo_create",
    "lo_tell",
    "lo_truncate",
    "lo_unlink",
    "lo_import",
    "lo_export",
    "PQnotifies",
    "PQfreemem",
    "PQsetErrorVerbosity",
    "PQsetErrorContextVisibility",
    "PQtrace",
    "PQuntrace",
    "PQsetNoticeReceiver",
    "PQsetNoticeProcessor",
    "PQsslInUse",
    "PQsslStruct",
    "PQsslAttribute",
    "PQsslAttributeNames",
};
constexpr int kEntryCount = static_cast<int>(std::size(kEntryNames));
// Adding or removing a name stops the build until this count follows; the header's comment states
// the same figure.
static_assert(kEntryCount == 121, "the entry-point table binds 121 names");

void *gModule = nullptr;
void *gEntries[kEntryCount] = {};

// Entry points that callers test before use; a library may lack them.
bool Optional(const char *name) {
    // LoadLibpq leaves such a member of Pq null and goes on, while any other missing name of
    // VELMOR_LIBPQ_USED makes the load fail.
    return std::strcmp(name, "PQresultErrorField") == 0 || std::strcmp(name, "PQnparams") == 0 ||
           std::strcmp(name, "PQparamtype") == 0 || std::strcmp(name, "PQenterPipelineMode") == 0 ||
           std::strcmp(name, "PQexitPipelineMode") == 0 || std::strcmp(name, "PQpipelineSync") == 0 ||
           std::strcmp(name, "PQpipelineStatus") == 0;
}

} // namespace

bool LoadLibpq(const QString &path) {
    // A second call keeps the library already open and ignores its path; UnloadLibpq has to come
    // first to switch to another file.
    if (gModule)
        return true;
    const QString file = path.isEmpty() ? QStringLiteral("libpq.so.5") : path;
    // RTLD_NOW resolves the library's own symbols here, so an unresolved one fails this call and
    // not a later query.
    void *module = dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char *why = dlerror();
        throw EOSError(ENOENT,
                       QString::fromLocal8Bit(why ? why : "") + QLatin1Char('\n') +
                           QStringLiteral("Impossible de charger la bibliothèque PostgreSQL : %1").arg(file));
    }
    // A name the library lacks gives null here without an error; only the binding below decides
    // whether the load succeeds.
    for (int i = 0; i < kEntryCount; ++i)
        gEntries[i] = dlsym(module, kEntryNames[i]);

    // Bound in a local table first: when a required name is missing, Pq has not been touched and
    // still holds its nulls.
    TLibPqApi api;
    QString missing;
#define VELMOR_LIBPQ_BIND(name)                                                                              \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(module, #name));                                    \
    if (!api.name && !Optional(#name) && missing.isEmpty())                                                  \
        missing = QStringLiteral(#name);
    VELMOR_LIBPQ_USED(VELMOR_LIBPQ_BIND)
#undef VELMOR_LIBPQ_BIND
    if (!missing.isEmpty()) {
        dlclose(module);
        std::fill(std::begin(gEntries), std::end(gEntries), nullptr);
        throw EOSError(
            ENOSYS,
            QStringLiteral("Point d'entrée %1 absent de la bibliothèque PostgreSQL : %2").arg(missing, file));
    }
    Pq = api;
    gModule = module;
    return true;
}

void UnloadLibpq() {
    if (!gModule)
        return;
    // Both tables are emptied before dlclose, since their addresses point into code that the call
    // may unmap.
    Pq = TLibPqApi{};
    std::fill(std::begin(gEntries), std::end(gEntries), nullptr);
    dlclose(gModule);
    gModule = nullptr;
}

bool LibpqLoaded() {
    return gModule != nullptr;
}

int LibpqEntryCount() {
    return kEntryCount;
}

const char *LibpqEntryName(int index) {
    return index >= 0 && index < kEntryCount ? kEntryNames[index] : nullptr;
}

void *LibpqEntry(int index) {
    return index >= 0 && index < kEntryCount ? gEntries[index] : nullptr;
}

void *LibpqEntry(const char *name) {
    for (int i = 0; i < kEntryCount; ++i)
        if (std::strcmp(kEntryNames[i], name) == 0)
            return gEntries[i];
    return nullptr;
}

PGresult *PqResultatEntier(PGconn *AConn, PGresult *AFirst) {
    if (!AFirst || Pq.PQresultStatus(AFirst) != PGRES_SINGLE_TUPLE)
        return AFirst;
    // The copy holds the column descriptions and the first row. It is null when memory runs out;
    // the loop then still reads and frees every result, without storing rows.
    PGresult *entier = Pq.PQcopyResult(AFirst, PG_COPYRES_ATTRS | PG_COPYRES_TUPLES);
    Pq.PQclear(AFirst);
    while (PGresult *r = Pq.PQgetResult(AConn)) {
        if (Pq.PQresultStatus(r) != PGRES_SINGLE_TUPLE) {
            if (Pq.PQresultStatus(r) == PGRES_TUPLES_OK) {
                Pq.PQclear(r); // the end of the rows
                return entier;
            }
            // A failure after some rows replaces them: the rows gathered are freed and the caller
            // receives the error result.
            if (entier)
                Pq.PQclear(entier);
            return r;
        }
        // PQsetvalue adds a row when the row number equals the present count. With 3 rows
        // gathered, ligne is 3 and the first column creates that row; ligne is taken once per
        // result, so the other columns land in the same row.
        const int ligne = entier ? Pq.PQntuples(entier) : 0;
        for (int c = 0; entier && c < Pq.PQnfields(r); ++c) {
            const bool nul = Pq.PQgetisnull(r, 0, c);
            // A length of -1 marks NULL, whereas a length of 0 is an empty string.
            if (!Pq.PQsetvalue(entier, ligne, c, nul ? nullptr : Pq.PQgetvalue(r, 0, c),
                               nul ? -1 : Pq.PQgetlength(r, 0, c))) {
                Pq.PQclear(entier);
                entier = nullptr;
            }
        }
        Pq.PQclear(r);
    }
    return entier;
}

namespace {
// Frees the library at program end, after every global that may still hold a connection
// (this object is constructed first, so it is destroyed last).
struct TLibpqFinalizer {
    ~TLibpqFinalizer() { UnloadLibpq(); }
} gLibpqFinalizer;
} // namespace
