/*
 * Makes and drops the databases and login roles the database tests run on. A dossier database is a
 * file copy of a template, either named by the environment or loaded by this process through
 * sql/load, and the test user is then made in the copy. Names carry the process id, so that test
 * processes sharing a cluster do not collide. PgDatabaseTest builds on this with one database for
 * a suite, while a template of the process's own and its roles go after the last test.
 */
#include "tests/support/PgTest.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "platform/Exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>
#include <cstdlib>
#include <utility>

namespace VelmorTest {

namespace {
// An unset variable and an empty one both come back as an empty string, so callers need only
// isEmpty.
QString Env(const char *name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// Empty until TemplateDatabase has found or built the template, and again once
// DropOwnTemplateOutsideTests has dropped it.
QString gTemplate;
// True only for a template this process loaded itself; one named by VELMOR_TEMPLATE_DB belongs to
// others and must stay.
bool gOwnTemplate = false;
// Shared by the dossier and param databases, so that two made from the same stem never get the
// same name.
int gCounter = 0;

// Drops a database this process made once every test has run. Not at exit: by then the TLS
// library under libpq has been torn down and a new connection crashes the process.
class DropAfterTests : public ::testing::Environment {
public:
    explicit DropAfterTests(QString name) : FName(std::move(name)) {}
    void TearDown() override {
        try {
            DropDatabase(FName);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "template " << FName.toStdString()
                          << " not dropped: " << MessageException(e).toStdString();
        }
    }

private:
    QString FName;
};
// Drops the test roles of this process once every test has run, after the suites dropped their
// databases (a role with rights in a database cannot be dropped).
class DropRolesAfterTests : public ::testing::Environment {
public:
    void TearDown() override { DropTestRoles(); }
};
// Keeps the clean-up of the roles from being registered again for each user made.
bool gRolesDropRegistered = false;

} // namespace

// Random, for this run only, never printed.
const QString &TestRolePassword() {
    // Made on first use and then kept, since every role of the process is given this password and
    // UserConnection logs in with it. Each of the four numbers is padded to 16 hex digits, 64
    // characters in all.
    static const QString password = [] {
        QString text;
        for (int i = 0; i < 4; ++i)
            text += QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
        return text;
    }();
    return password;
}

QString TestUserRole() {
    return TestRolePrefix() + QStringLiteral("u");
}

// Counts the tests registered in the program, not those running, so the answer is the same before,
// during and after the run.
bool UnderTests() {
    return ::testing::UnitTest::GetInstance()->total_test_count() > 0;
}

void DropAfterTheTests(const QString &name) {
    ::testing::AddGlobalTestEnvironment(new DropAfterTests(name)); // GoogleTest owns it
}

QString SourceDir() {
    const QString given = Env("VELMOR_SOURCE_DIR");
    if (!given.isEmpty())
        return given;
    // Run by hand: the build tree's cache, in a folder above the program, names its sources.
    static const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    // Climbs from the program's own folder to the root, where cdUp fails and ends the loop. A
    // program in build/tests finds build/CMakeCache.txt on the second turn.
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        QFile cache(dir.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!cache.atEnd()) {
                const QByteArray line = cache.readLine().trimmed();
                if (line.startsWith(key))
                    return QString::fromLocal8Bit(line.mid(key.size()));
            }
        }
    } while (dir.cdUp());
    throw Exception(QStringLiteral("the source folder is unknown: set VELMOR_SOURCE_DIR"));
}

bool Server(ServerParams &out, QString &why) {
    out.host = Env("VELMOR_PGHOST");
    // toInt gives 0 for text that is no number, so a malformed port is refused below just like a
    // missing one.
    out.port = Env("VELMOR_PGPORT").toInt();
    out.user = Env("VELMOR_PGUSER");
    if (out.host.isEmpty() || out.port <= 0 || out.user.isEmpty()) {
        why = QStringLiteral(
            "VELMOR_PGHOST, VELMOR_PGPORT and VELMOR_PGUSER are not set: database tests need the "
            "private cluster (run scripts/test, or eval \"$(scripts/pg-local env DIR)\"); "
            "set VELMOR_SKIP_DB=1 to skip them on purpose");
        return false;
    }
    return true;
}

// Logs in as the cluster's user from VELMOR_PGUSER. With connect false the object comes back
// configured but closed, which lets UserConnection replace the login before anything is opened.
std::unique_ptr<TKvPgDataBase> Connection(const QString &database, bool connect) {
    ServerParams p;
    QString why;
    if (!Server(p, why))
        throw Exception(why);
    auto db = std::make_unique<TKvPgDataBase>();
    db->SetHost(p.host);
    db->SetPort(p.port);
    db->SetUserName(p.user);
    db->SetDatabaseName(database);
    db->SetParametres({QStringLiteral("application_name=velmor-tests")});
    if (connect)
        db->SetConnected(true);
    return db;
}

namespace {
DossierUser CreateDossierUserOnce(const QString &database, const QString &suffix, const QString &accessJson,
                                  bool administrateur, const QString &groupName);
} // namespace

// The closing underscore ends the process id: "velmor_t12_" is no prefix of "velmor_t123_u", so
// process 12 does not drop the roles of process 123.
QString TestRolePrefix() {
    return QStringLiteral("velmor_t%1_").arg(QCoreApplication::applicationPid());
}

DossierUser CreateDossierUser(const QString &database, const QString &suffix, const QString &accessJson,
                              bool administrateur, const QString &groupName) {
    DossierUser u;
    // The whole work is repeated, not the failed statement alone: a deadlock aborts the
    // transaction, and each attempt opens a connection and a transaction of its own.
    TryAgainOnDeadlock(
        [&] { u = CreateDossierUserOnce(database, suffix, accessJson, administrateur, groupName); });
    return u;
}

// AWork may run several times, so it must start afresh at each call. Other errors pass straight
// through.
void TryAgainOnDeadlock(const std::function<void()> &AWork) {
    for (int attempt = 0;; ++attempt) {
        try {
            AWork();
            return;
        } catch (const EKvPostgreSQLError &e) {
            // Attempts count from 0, so the 21st deadlock is thrown on, after twenty pauses of 50
            // ms, about one second.
            if (attempt >= 20 || e.Kind() != TKvPgErrorKind::DeadlockDetected)
                throw;
            QThread::msleep(50);
        }
    }
}

namespace {
DossierUser CreateDossierUserOnce(const QString &database, const QString &suffix, const QString &accessJson,
                                  bool administrateur, const QString &groupName) {
    DossierUser u;
    u.role = TestRolePrefix() + suffix;
    auto db = Connection(database);
    TKvPgTransaction tr(*db);
    {
        // Without a group name the user gets a group named after the suffix: "compta" gives
        // "COMPTA".
        const QString nom = groupName.isEmpty() ? suffix.toUpper() : groupName;
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT id FROM usergroups WHERE nom = :nom "
                                                               "ORDER BY id LIMIT 1"));
        q->ParamByName(QStringLiteral("nom"))->SetAsString(nom);
        q->Execute();
        if (!q->Eof())
            u.groupId = q->AsString(0);
        q->Close();
        // A group of that name is reused and its access overwritten, which changes the rights of
        // its other members too. The id in the UPDATE confines it to the one row found, even if
        // several groups share the name. An empty accessJson is stored as NULL.
        q = TKvPgSql::CreateRead(
            db.get(), u.groupId.isEmpty()
                          ? QStringLiteral("INSERT INTO usergroups (nom, access) VALUES (:nom, "
                                           "cast(nullif(:acc, '') AS jsonb)) RETURNING id::text")
                          : QStringLiteral("UPDATE usergroups SET access = cast(nullif(:acc, '') AS jsonb) "
                                           "WHERE nom = :nom AND id = cast(:id AS uuid) RETURNING id::text"));
        q->ParamByName(QStringLiteral("nom"))->SetAsString(nom);
        q->ParamByName(QStringLiteral("acc"))->SetAsString(accessJson);
        if (!u.groupId.isEmpty())
            q->ParamByName(QStringLiteral("id"))->SetAsString(u.groupId);
        q->Execute();
        u.groupId = q->AsString(0);
        q->Close();
    }
    {
        // Names are compared without case. Asking again for the same suffix keeps the row and its
        // id, but moves the user to the new group, sets the administrator flag anew and makes the
        // user active.
        auto q = TKvPgSql::CreateRead(
            db.get(),
            QStringLiteral("INSERT INTO utilisateurs (username, nom, usergroup_id, administrateur, actif) "
                           "VALUES (:usr, :usr, cast(:grp AS uuid), :adm, true) "
                           "ON CONFLICT ((upper(username))) DO UPDATE SET usergroup_id = "
                           "excluded.usergroup_id, administrateur = excluded.administrateur, "
                           "actif = true RETURNING id::text"));
        q->ParamByName(QStringLiteral("usr"))->SetAsString(u.role);
        q->ParamByName(QStringLiteral("grp"))->SetAsString(u.groupId);
        q->ParamByName(QStringLiteral("adm"))->SetAsBoolean(administrateur);
        q->Execute();
        u.id = q->AsString(0);
        q->Close();
    }
    // Comes before the commit, so that the group and user rows are not kept when provisioning
    // throws.
    ProvisionnerRole(*db, u.role, TestRolePassword(), false);
    tr.Commit();
    // Registered only once a role exists. Outside a test run nothing is registered, and the roles
    // stay until DropTestRoles is called.
    if (!gRolesDropRegistered && UnderTests()) {
        gRolesDropRegistered = true;
        ::testing::AddGlobalTestEnvironment(new DropRolesAfterTests); // GoogleTest owns it
    }
    return u;
}
} // namespace

// Calling it again is allowed and resets the user: administrator, active, in the group TESTS,
// whose access goes back to NULL.
DossierUser EnsureTestUser(const QString &database) {
    return CreateDossierUser(database, QStringLiteral("u"), QString(), true, QStringLiteral("TESTS"));
}

std::unique_ptr<TKvPgDataBase> UserConnection(const QString &database, const QString &role, bool connect) {
    // Left closed here, because the user name and password have to be replaced before the login.
    auto db = Connection(database, false);
    db->SetUserName(role.isEmpty() ? TestRolePrefix() + QStringLiteral("u") : role);
    db->SetPassword(TestRolePassword());
    if (connect)
        db->SetConnected(true);
    return db;
}

void DropTestRoles() {
    DropRolesWithPrefix(TestRolePrefix());
}

// The connection lasts for this one call, so session settings made by the SQL are gone afterwards.
void AdminExec(const QString &database, const QString &sql) {
    Connection(database)->ExecuteDirect(sql);
}

// The prefix must not be empty, since every role name starts with an empty string. starts_with is
// used because LIKE would take the underscores of the prefix as wildcards. DROP OWNED reaches only
// the current database and shared objects, hence the need to drop the test databases first. The
// block is one transaction: a role that cannot be dropped keeps the others too, and the error is
// not passed on.
void DropRolesWithPrefix(const QString &prefix) {
    QString literal = prefix;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    try {
        AdminExec(QStringLiteral("postgres"),
                  QStringLiteral("DO $$ DECLARE r record; BEGIN FOR r IN SELECT rolname FROM pg_roles "
                                 "WHERE starts_with(rolname, '%1') LOOP EXECUTE format('DROP OWNED BY %I', "
                                 "r.rolname); EXECUTE format('DROP ROLE %I', r.rolname); END LOOP; END $$")
                      .arg(literal));
    } catch (...) {
    }
}

// Looks first at the name already known, then at VELMOR_TEMPLATE_DB, and loads a template only
// when neither gives one. The name is stored after a successful load, so a failed one is tried
// again at the next call.
QString TemplateDatabase() {
    if (!gTemplate.isEmpty())
        return gTemplate;
    const QString given = Env("VELMOR_TEMPLATE_DB");
    if (!given.isEmpty())
        return gTemplate = given;
    // Run directly, outside scripts/test: build a template of our own for this process.
    const QString name = QStringLiteral("velmor_tpl_%1").arg(QCoreApplication::applicationPid());
    const QString source = SourceDir();
    QProcess load;
    load.start(source + QStringLiteral("/sql/load"), {QStringLiteral("dossier"), name});
    // waitForFinished is also false when the script could not be started, not just after the two
    // minutes.
    if (!load.waitForFinished(120000) || load.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(load.readAllStandardError());
        DropDatabase(name); // a load stopped halfway leaves its database behind
        throw Exception(QStringLiteral("sql/load dossier failed: ") + why);
    }
    if (UnderTests())
        DropAfterTheTests(name);
    gOwnTemplate = true;
    return gTemplate = name;
}

QString CreateDossierDatabase(const QString &stem) {
    const QString tpl = TemplateDatabase();
    // The stem is cut to 30 characters to stay within PostgreSQL's 63-byte names, as a longer name
    // would lose its end, the part that makes it unique. The stem "PgKvSql" in process 4242 gives
    // "t_pgkvsql_4242_3" for the third database.
    const QString name = QStringLiteral("t_%1_%2_%3")
                             .arg(stem.toLower().left(30))
                             .arg(QCoreApplication::applicationPid())
                             .arg(++gCounter);
    // A file copy of the template's few megabytes, rather than a copy block by block through the
    // server's buffers and log: half the server's time per test on a throw-away cluster.
    const QString sql =
        QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" STRATEGY FILE_COPY").arg(name, tpl);
    // Another test process copying the same template at the same moment makes the server refuse
    // for a short while ("being accessed by other users"): try again.
    for (int attempt = 0;; ++attempt) {
        try {
            AdminExec(QStringLiteral("postgres"), sql);
            break;
        } catch (const EKvPostgreSQLError &e) {
            // Only the "in use" refusal is worth waiting for; it is thrown on after fifty pauses
            // of 100 ms, about five seconds.
            if (attempt >= 50 || e.Kind() != TKvPgErrorKind::ObjectInUse) {
                DropOwnTemplateOutsideTests();
                throw;
            }
            QThread::msleep(100);
        }
    }
    // Outside a test run, the template this process built is dropped as soon as it was copied:
    // the program may end anywhere (a failed check, an exception), and it would stay behind.
    DropOwnTemplateOutsideTests();
    try {
        EnsureTestUser(name);
    } catch (...) {
        // The caller has not received the name yet and could not drop the database itself.
        DropDatabase(name);
        throw;
    }
    return name;
}

// Does nothing in a test run, where the template serves the following suites and goes after the
// last test.
void DropOwnTemplateOutsideTests() {
    if (!gOwnTemplate || UnderTests())
        return;
    const QString name = gTemplate;
    // Forgotten before the drop, so that even if the drop throws, the next TemplateDatabase call
    // does not hand out this name.
    gTemplate.clear();
    gOwnTemplate = false;
    DropDatabase(name);
}

// There is no template here: each call runs the loader, and no test user is made in the result.
QString CreateParamDatabase(const QString &stem) {
    const QString name = QStringLiteral("t_%1_%2_%3")
                             .arg(stem.toLower().left(30))
                             .arg(QCoreApplication::applicationPid())
                             .arg(++gCounter);
    const QString source = SourceDir();
    QProcess load;
    load.start(source + QStringLiteral("/sql/load"), {QStringLiteral("param"), name});
    if (!load.waitForFinished(120000) || load.exitCode() != 0)
        throw Exception(QStringLiteral("sql/load param failed: ") +
                        QString::fromLocal8Bit(load.readAllStandardError()));
    return name;
}

// Runs from the postgres database, as a server refuses to drop the one a session is connected to.
// FORCE ends connections still open on it, and a name that does not exist is no error.
void DropDatabase(const QString &name) {
    AdminExec(QStringLiteral("postgres"),
              QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

} // namespace VelmorTest

// ---------------------------------------------------------------------------------------------
namespace {
// The database of the current suite, empty when it could not be made; gSuiteError then holds the
// reason. GoogleTest runs suites one after another, so one pair serves them all.
QString gSuiteDb;
QString gSuiteError;
} // namespace

// Does not fail by itself: the reason is kept, and SetUp reports it for each test of the suite.
// Both values are cleared first so that nothing of the previous suite shows through.
void PgDatabaseTest::SetUpTestSuite() {
    gSuiteDb.clear();
    gSuiteError.clear();
    VelmorTest::ServerParams p;
    if (!VelmorTest::Server(p, gSuiteError))
        return;
    try {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_suite();
        gSuiteDb = VelmorTest::CreateDossierDatabase(QString::fromLatin1(info ? info->name() : "suite"));
    } catch (const Exception &e) {
        gSuiteError = e.Message();
    }
}

void PgDatabaseTest::TearDownTestSuite() {
    if (!gSuiteDb.isEmpty()) {
        try {
            VelmorTest::DropDatabase(gSuiteDb);
        } catch (...) {
        }
        gSuiteDb.clear();
    }
}

void PgDatabaseTest::SetUp() {
    if (gSuiteDb.isEmpty()) {
        // VELMOR_SKIP_DB counts only when there is no database: with a working server the tests
        // run even if it is set. Without it, a missing server is a failure, not a silent pass.
        if (qgetenv("VELMOR_SKIP_DB") == "1")
            GTEST_SKIP() << "database tests skipped (VELMOR_SKIP_DB=1)";
        FAIL() << gSuiteError.toStdString();
    }
}

const QString &PgDatabaseTest::DbName() {
    return gSuiteDb;
}

std::unique_ptr<TKvPgDataBase> PgDatabaseTest::Connect(bool connect) {
    return VelmorTest::UserConnection(gSuiteDb, QString(), connect);
}

// For work the test user's rights do not allow; Connect logs in as that user instead.
std::unique_ptr<TKvPgDataBase> PgDatabaseTest::ConnectAdmin(bool connect) {
    return VelmorTest::Connection(gSuiteDb, connect);
}

void PgDatabaseTest::ExecAdmin(const QString &sql) {
    VelmorTest::AdminExec(gSuiteDb, sql);
    // A set-up that empties the users or their groups takes the test's own user away with them,
    // and with it every right the dossier gives that login: the user is made again when its row
    // is gone (a set-up that gives it another group or other rights keeps them).
    if (sql.contains(QLatin1String("utilisateurs"), Qt::CaseInsensitive) ||
        sql.contains(QLatin1String("usergroups"), Qt::CaseInsensitive)) {
        auto admin = VelmorTest::Connection(gSuiteDb);
        auto q = TKvPgSql::CreateRead(admin.get(), QStringLiteral("SELECT count(*)::int FROM utilisateurs "
                                                                  "WHERE upper(username) = upper(:role)"));
        q->ParamByName(QStringLiteral("role"))->SetAsString(VelmorTest::TestUserRole());
        q->Execute();
        // "TRUNCATE utilisateurs" leaves a count of 0 and the user is made again; an UPDATE that
        // takes its administrator flag away leaves 1, and the change stands.
        if (q->AsInt32(0) == 0)
            VelmorTest::EnsureTestUser(gSuiteDb);
    }
}
