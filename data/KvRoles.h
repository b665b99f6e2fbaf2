#pragma once
// Users' PostgreSQL roles and the maintenance of dossier databases. Every user of a dossier logs
// in under a role of their own whose name and password are the user's login name and password;
// these operations create, align, disconnect and remove them, and run the administration
// commands of a dossier database (creating it, statistics, index rebuild, vacuum, version,
// preparation of a schema update). They work on a temporary connection opened as the PostgreSQL
// superuser on the given database path unless stated; the session's dossier connection is not
// touched.
//
// Passwords never travel as clear text inside SQL: the client turns them into a SCRAM verifier
// first, and a password argument may already be one (the parameter database keeps verifiers),
// which the role takes as it stands. Names are quoted by the server's rules. Tools run as child
// processes get an argument list, never a command line.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

class TInfoUserDossier;
class TKvPgDataBase;
class TKvPgSql;

// Yields the next login account; false when none is left.
using TEnumUsers = std::function<bool(QString &AUserName, QString &APassword)>;

// Creates or updates the login role of a user on a connection already open as the superuser,
// then gives it its rights on the connection's database (the database's own provisioning
// function when it has one, else the standard grants).
void ProvisionnerRole(TKvPgDataBase &aDB, const QString &AUser, const QString &APassword, bool ASuperUser);

// The session's user (empty name) or the given one, on the session's dossier (empty path) or the
// given one, in one transaction.
void CreateUserInDataBase(TInfoUserDossier &ASession, QString AuserName, QString AMotPasse, QString dbPath);

// Every account the enumerator yields that has a row in the dossier's users, in one transaction:
// either all of them are provisioned or none.
void CreateAllUsersInDataBase(TInfoUserDossier &ASession, const QString &dbPath, const TEnumUsers &Aproc);

// Re-applies the parameter database's passwords to the roles of one dossier, on the dossier's own
// server and database.
void AjusterLesMotdePasseDesUtilisateurs(TInfoUserDossier &ASession, int32_t idDossier);

// Ends the open connections of the user (or of the role ARole) to the dossier.
void RetirerConnexionUtilisateur(TInfoUserDossier &ASession, const TGUID &AIdUser, const QString &ARole,
                                 QString dbPath);

// Deletes a user of the dossier; the connected user cannot delete themselves.
bool SupprimerUtilisateur(TInfoUserDossier &ASession, const TGUID &AIdUser, QString dbPath);

// Creates the path's database on its server when it does not exist; true when it was created.
bool CreateDatabaseIfMissing(const QString &aUrlConnection);

// ANALYZE on the statement's connection; errors ignored.
void RecalculTouslesIndexes(TKvPgSql *Pg);
// REINDEX DATABASE of the path's database.
void ReconstruirelesIndexes(TInfoUserDossier &ASession, const QString &aDbPath);
// VACUUM ANALYZE of the path's database, with the wait cursor shown.
void ValidationDatabase(TInfoUserDossier &ASession, const QString &aDbPath);

// The schema version of the open dossier (0 when closed or unreadable).
int32_t VersionDb();
// Sets the version sequence and, with flgfact, the company's version; each step ignores its
// errors. Nothing for Value <= 0.
void SetversionDb(TKvPgSql *Pg, int32_t Value, bool flgfact);

// The database management tool in the session's tools folder.
QString OutilGestion(const TInfoUserDossier &ASession);
// A replication engine or tool name read from the database is used only when it matches
// [A-Za-z0-9_.-]+.
bool NomMoteurValide(const QString &AName);

// Before a schema update: ends the other sessions of the database, stops replication and its
// triggers through the management tool, and forbids new connections of users.
void PrepareMiseAjour(TInfoUserDossier &ASession, const QString &ADatabaseName, QString &engine,
                      QString &noeud, int32_t &sym_present);
// After the update: rebuilds the replication triggers and restarts replication.
void EndMiseAjour(TInfoUserDossier &ASession, const QString &ADatabaseName, const QString &engine,
                  const QString &noeud, int32_t sym_present);
// Allows users to connect again after an installation (on the dossier connection).
void AutoriseUSerAfterInstall();
// On the server post, writes the program version into "version.ini" of the tools folder.
void UpdateUrlVErsion(TInfoUserDossier &ASession);

// Runs a program with its arguments, hidden, and waits for it while the application's events are
// processed; with AFichierSortie its standard output goes to that file, rewritten as UTF-8 with
// a byte-order mark afterwards. A program that cannot be started raises.
void ExecuterCommandeCachee(const QString &AProgramme, const QStringList &AArguments,
                            const QString &AFichierSortie);
