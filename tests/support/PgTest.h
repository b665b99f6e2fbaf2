#pragma once
// Test support for suites that need a real PostgreSQL server (the private cluster that
// scripts/test starts). Each suite gets a fresh dossier database copied from the template.

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <functional>
#include <memory>

class TKvPgDataBase;

namespace VelmorTest {

// Where the private cluster is, from the variables of `scripts/pg-local env`.
struct ServerParams {
    QString host;
    int port = 0;
    QString user;
};

// False with a reason when the variables are missing. Database tests then fail (or are skipped
// when VELMOR_SKIP_DB=1 asks so explicitly).
bool Server(ServerParams &out, QString &why);

// The source folder (sql/, the tests' data files): VELMOR_SOURCE_DIR from the environment, which
// ctest sets, or else the folder the build tree above the running program was configured from.
// Never compiled in: a path in the compile line would keep the compiler cache from serving a
// clone at another path. Raises Exception when neither says.
QString SourceDir();
// Whether this program is a GoogleTest run (a bench is not: it has no end of tests).
bool UnderTests();
// Drops the database `name` once every test has run (a template this process made for itself).
void DropAfterTheTests(const QString &name);

// The name of the template dossier database (made once per run).
QString TemplateDatabase();

// A new database copied from the template, holding the default test user (EnsureTestUser); the
// caller drops it. In a program that runs no GoogleTest tests (a bench), a template the process
// built for itself is dropped once copied.
QString CreateDossierDatabase(const QString &stem);

// Drops the template this process built, when the process runs no GoogleTest tests.
void DropOwnTemplateOutsideTests();
// A new, empty parameter database loaded with sql/param (no demo rows); the caller drops it.
QString CreateParamDatabase(const QString &stem);
void DropDatabase(const QString &name);

// A connection to `database` as the cluster's superuser (not yet connected when connect=false).
// For set-up, administration (backups, new dossiers, roles, schema updates) and checks of the
// server's own state only: the work a user does goes through UserConnection.
std::unique_ptr<TKvPgDataBase> Connection(const QString &database, bool connect = true);

// Dossier users of the tests, made as the program makes a user: a group (`usergroups`, its rights
// document `access`), a `utilisateurs` row in it named after the login role, and the role made and
// given its rights by the program's own path (ProvisionnerRole, that is CreateUserInDataBase's,
// which calls velmor_runtime.provision_user_role): a login without superuser, database or role
// creation, replication or row-security bypass. Roles are cluster-wide: every test role of this
// process is named TestRolePrefix() + a suffix and they are all dropped once the tests have run
// (outside tests, by DropTestRoles). Every role of the process has the same password, generated
// at random for the run and never printed; UserConnection hands it to the client library.
struct DossierUser {
    QString role;    // the login role and the user's `utilisateurs.username`
    QString id;      // utilisateurs.id
    QString groupId; // usergroups.id
};

// "velmor_t<pid>_": the prefix of this process's test roles.
QString TestRolePrefix();
// The default test user's login role, and the password of every test role of this process (for
// a session whose own connections log in as that user: workers, tasks).
QString TestUserRole();
const QString &TestRolePassword();

// Makes (or, called again, brings up to date) the user TestRolePrefix() + `suffix` in
// `database`: its group `groupName` with the rights document `accessJson` (empty: a group with
// every right, nothing forbidden), the user's administrator flag, and its provisioned role.
// For example a user of a group refused accounting:
//   auto u = VelmorTest::CreateDossierUser(base, "compta_non", rightsJson, false, "Sans compta");
//   auto c = VelmorTest::UserConnection(base, u.role);
DossierUser CreateDossierUser(const QString &database, const QString &suffix, const QString &accessJson = {},
                              bool administrateur = false, const QString &groupName = {});

// Runs AWork again while the server ends it as a deadlock: role commands and database grants (a
// user row's provisioning) write cluster-wide catalogues, which a test process rebuilding them
// (REINDEX DATABASE) at the same moment may lock in the other order.
void TryAgainOnDeadlock(const std::function<void()> &AWork);

// The default user of every dossier CreateDossierDatabase and CreateDemoDossierDatabase make: an
// administrator of the dossier in a group "TESTS" with every right (suffix "u"). Idempotent, for a
// database made otherwise (a copy).
DossierUser EnsureTestUser(const QString &database);

// A connection to `database` as the role `role` (the default test user when empty), not yet
// connected when connect=false.
std::unique_ptr<TKvPgDataBase> UserConnection(const QString &database, const QString &role = {},
                                              bool connect = true);

// Drops the roles of this process (DropRolesWithPrefix(TestRolePrefix())); a test run does it by
// itself once its tests have run, a bench calls it before it ends.
void DropTestRoles();

// Runs one simple command as superuser on a database; raises on failure.
void AdminExec(const QString &database, const QString &sql);

// Drops every role whose name starts with `prefix` (roles are cluster-wide, so tests that make
// roles name them with a prefix of their own and drop them afterwards). Never raises.
void DropRolesWithPrefix(const QString &prefix);

} // namespace VelmorTest

// Base of test fixtures that work on a fresh dossier database, one per test suite, as its
// default test user (VelmorTest::EnsureTestUser).
class PgDatabaseTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    // The suite's database.
    static const QString &DbName();
    // A new connection to the suite's database as its default test user.
    static std::unique_ptr<TKvPgDataBase> Connect(bool connect = true);
    // A new superuser connection to the suite's database: set-up that a user cannot do (schema
    // changes, replication roles), administration and checks of the server's own state.
    static std::unique_ptr<TKvPgDataBase> ConnectAdmin(bool connect = true);
    // Runs one simple command on the suite's database as the superuser (set-up a user cannot do:
    // a scratch table, a test's function or trigger, an altered table); raises on failure.
    static void ExecAdmin(const QString &sql);
    static void ExecAdmin(const char *sql) { ExecAdmin(QString::fromUtf8(sql)); }
};
