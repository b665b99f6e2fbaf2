#pragma once
// Test support for suites that need a real PostgreSQL server (the private cluster that
// scripts/test starts). Each suite gets a fresh dossier database copied from the template.

#include <gtest/gtest.h>

#include <QtCore/QString>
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

// A new database copied from the template; the caller drops it. In a program that runs no
// GoogleTest tests (a bench), a template the process built for itself is dropped once copied.
QString CreateDossierDatabase(const QString &stem);

// Drops the template this process built, when the process runs no GoogleTest tests.
void DropOwnTemplateOutsideTests();
// A new, empty parameter database loaded with sql/param (no demo rows); the caller drops it.
QString CreateParamDatabase(const QString &stem);
void DropDatabase(const QString &name);

// A connection to `database` as the cluster's superuser (not yet connected when connect=false).
std::unique_ptr<TKvPgDataBase> Connection(const QString &database, bool connect = true);

// Runs one simple command as superuser on a database; raises on failure.
void AdminExec(const QString &database, const QString &sql);

// Drops every role whose name starts with `prefix` (roles are cluster-wide, so tests that make
// roles name them with a prefix of their own and drop them afterwards). Never raises.
void DropRolesWithPrefix(const QString &prefix);

} // namespace VelmorTest

// Base of test fixtures that work on a fresh dossier database, one per test suite.
class PgDatabaseTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    // The suite's database.
    static const QString &DbName();
    // A new superuser connection to the suite's database.
    static std::unique_ptr<TKvPgDataBase> Connect(bool connect = true);
};
