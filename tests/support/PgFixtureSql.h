#pragma once
// Fixtures written as one script of statements that fill a dossier for the tests and, among its
// rows, write the dossier's users and groups (the connected role as a user, other users, groups
// and their rights). Only an administrator of the dossier may write those tables, and the test
// user is often made something else by the very script: those statements run as the superuser,
// the others on the test's own connection, in the script's order.

#include <QtCore/QString>
#include <QtCore/QStringList>

class TKvPgDataBase;

namespace VelmorTest {

// The statements of `sql`, split at the semicolons outside quotes ('…', "…", $$…$$).
QStringList FixtureStatements(const QString &sql);

// Whether a statement writes the users or the groups (INSERT, UPDATE, DELETE, TRUNCATE).
bool WritesUsersOrGroups(const QString &statement);

// Runs `sql` in order: the statements that write the users or the groups on a superuser's
// connection to db's database, with `current_user` there naming db's own login (the user the
// test logs in as), every other one on `db` itself (its session settings, the rules and
// defaults that name the session's user).
void ExecFixture(TKvPgDataBase &db, const QString &sql);

} // namespace VelmorTest
