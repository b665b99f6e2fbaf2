#pragma once
// Opaque libpq handles for headers outside the data layer's private part.

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef unsigned int Oid;
