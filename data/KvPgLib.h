#pragma once
// The PostgreSQL client library, loaded at run time. Only the data layer (and its tests) and
// the dashboard engine's workers (which cancel their own running statements) include this
// header: it brings libpq's declarations, used here for their types only.

#include <libpq-fe.h>

#include <QtCore/QString>

// The entry points the system calls, bound by name when the library is loaded.
// clang-format off
#define VELMOR_LIBPQ_USED(X) \
    X(PQconnectdb) X(PQstatus) X(PQerrorMessage) X(PQsetClientEncoding) X(PQfinish) \
    X(PQtransactionStatus) X(PQexec) X(PQprepare) X(PQdescribePrepared) X(PQexecPrepared) \
    X(PQnparams) X(PQparamtype) X(PQexecParams) X(PQresultStatus) X(PQresultErrorMessage) \
    X(PQresultErrorField) X(PQclear) X(PQntuples) X(PQnfields) X(PQfname) X(PQfnumber) X(PQftype) \
    X(PQfmod) X(PQfsize) X(PQfformat) X(PQftable) X(PQftablecol) X(PQgetvalue) X(PQgetlength) \
    X(PQgetisnull) X(PQcmdTuples) X(PQnotifies) X(PQconsumeInput) X(PQsocket) X(PQreset) \
    X(PQfreemem) X(PQgetCancel) X(PQcancel) X(PQfreeCancel) X(PQsendQuery) X(PQisBusy) \
    X(PQgetResult) X(PQrequestCancel) X(PQsetNoticeProcessor) X(PQresStatus) \
    X(PQencryptPasswordConn) X(PQsendQueryPrepared) X(PQsetSingleRowMode) \
    X(PQenterPipelineMode) X(PQexitPipelineMode) X(PQpipelineSync) X(PQpipelineStatus) X(PQsendPrepare) \
    X(PQsendDescribePrepared) X(PQpass) X(PQcopyResult) X(PQsetvalue)
// clang-format on

struct TLibPqApi {
#define VELMOR_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    VELMOR_LIBPQ_USED(VELMOR_LIBPQ_MEMBER)
#undef VELMOR_LIBPQ_MEMBER
};

// The bound entry points; every member is null until LoadLibpq succeeds.
extern TLibPqApi Pq;

// Loads the library once and binds its entry points; raises EOSError when it cannot be loaded.
// An empty path means the system's libpq ("libpq.so.5").
bool LoadLibpq(const QString &path = QString());
// Frees the library and clears the table.
void UnloadLibpq();
bool LibpqLoaded();

// The whole table of entry points bound by name (121 names, null where the loaded library
// lacks one). The system calls only those of TLibPqApi.
int LibpqEntryCount();
const char *LibpqEntryName(int index);
void *LibpqEntry(int index);
void *LibpqEntry(const char *name);

// The first result of an answer read in a pipeline, whole. libpq reads row by row the first
// command of a pipeline when the last command sent outside one read row by row (it keeps that
// mode until a command is sent alone): such an answer comes as single rows, gathered here into
// the result it stands for. Takes AFirst; returns the whole answer, the failure that ended it,
// or null (nothing came, or no memory for the rows). The null result that ends the answer is left
// to be read.
PGresult *PqResultatEntier(PGconn *AConn, PGresult *AFirst);
