#pragma once
// Database paths: where a connection goes, written as a PostgreSQL URL
// (postgresql://user:password@host:port/database?key=value&key=value) or in the short form
// host:port/database?key=value, a bare word being a database on this computer. The parameter
// database's dossier rows become host:port/database.

#include <QtCore/QString>
#include <cstdint>

class TKvPgDataBase;

// A parsed database path.
struct TPathDatabase {
    QString Fcomputer;     // server host; never empty after parsing
    int32_t FPort = 5432;  // server port
    QString FDatabaseName; // database name
    QString FUserName;     // user named in the path, '' when none
    QString FPassword;     // password named in the path, '' when none
    QString FParams;       // extra connection parameters, "&"-separated key=value pairs

    // The host is this computer: empty, "localhost" or "127.0.0.1" (exact case).
    bool FIsDbPathLocal() const;
};

// Never fails: any text gives a path, at worst host "localhost", port 5432 and no database.
TPathDatabase GetPathDatabase(const QString &aUrlConnection);

// The path of a dossier row of the parameter database: "host:port/database", the host being
// 127.0.0.1 when the row names none or this computer, the port 5432 when it names none.
QString CheminDossierParam(const QString &AHost, int32_t APort, const QString &ADatabase);

// Points a connection at a path (its user and password are left to the caller): disconnects it,
// sets host, port and database, puts each parameter of the path on a line of its own and, with
// readonly, the line that makes every transaction read-only; then connects when asked.
void AppliquerCheminBase(TKvPgDataBase *aDB, const TPathDatabase &path, bool doconnect, bool readonly);

// The connection line of a read-only session.
extern const QString LigneLectureSeule;
