#include "tests/support/PgDemoDossier.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <algorithm>
#include <memory>

namespace VelmorTest {

namespace {

// The comment of a demo template starts with it; a database of that name without it is not ours
// and is never dropped.
const QString kDemoMarque = QStringLiteral("velmor demo template ");
// Every test process asks for the same lock, whatever it is: a fixed number.
constexpr const char *kDemoVerrou = "SELECT pg_advisory_lock(7340510266)";

QString gDemoTemplate;
int gDemoCounter = 0;

QString DemoIdent(const QString &name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString DemoLiteral(const QString &text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// What the load of the demo reads: the dossier's scripts, the common ones and the loader.
QString DemoFingerprint() {
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    const QDir root(SourceDir());
    QStringList files{root.filePath(QStringLiteral("sql/load"))};
    for (const char *dir : {"sql/dossier", "sql/common"}) {
        QDirIterator it(root.filePath(QLatin1String(dir)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    std::sort(files.begin(), files.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("cannot read %1").arg(path));
        hash.addData(root.relativeFilePath(path).toUtf8());
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(f.readAll());
        hash.addData(QByteArrayView("\0", 1));
    }
    return cached = QString::fromLatin1(hash.result().toHex());
}

// Runs `sql/load dossier NAME --demo`; empty when it succeeded, else what it said.
QString DemoLoad(const QString &name) {
    QProcess load;
    load.start(SourceDir() + QStringLiteral("/sql/load"),
               {QStringLiteral("dossier"), name, QStringLiteral("--demo")});
    if (!load.waitForFinished(300000)) {
        load.kill();
        load.waitForFinished();
        return QStringLiteral("sql/load dossier %1 --demo did not finish").arg(name);
    }
    if (load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
        return QStringLiteral("sql/load dossier %1 --demo failed: ").arg(name) +
               QString::fromLocal8Bit(load.readAllStandardError());
    return QString();
}

// The template's comment; false when there is no such database.
bool DemoComment(TKvPgDataBase *c, const QString &name, QString &comment) {
    auto q =
        TKvPgSql::CreateRead(c, QStringLiteral("SELECT coalesce(shobj_description(oid, 'pg_database'), '') "
                                               "FROM pg_database WHERE datname = :n"));
    q->ParamByName(QStringLiteral("n"))->SetAsString(name);
    q->Execute();
    if (q->Eof())
        return false;
    comment = q->AsString(0);
    return true;
}

QString DemoTemplateName() {
    if (!gDemoTemplate.isEmpty())
        return gDemoTemplate;
    QString name = qEnvironmentVariable("VELMOR_DEMO_TEMPLATE_DB");
    if (name.isEmpty() && !qEnvironmentVariableIsEmpty("VELMOR_TEMPLATE_DB"))
        name = qEnvironmentVariable("VELMOR_TEMPLATE_DB") + QStringLiteral("_demo");
    if (name.isEmpty()) {
        name = QStringLiteral("velmor_demo_tpl_%1").arg(QCoreApplication::applicationPid());
        if (UnderTests())
            DropAfterTheTests(name);
    }
    return gDemoTemplate = name;
}

// Makes the template when it is missing or was loaded from other scripts. The caller holds the
// lock on `c`, so no other process copies it meanwhile.
void DemoEnsure(TKvPgDataBase *c, const QString &name) {
    const QString wanted = kDemoMarque + DemoFingerprint();
    QString comment;
    const bool exists = DemoComment(c, name, comment);
    if (exists && comment == wanted)
        return;
    if (exists && !comment.startsWith(kDemoMarque))
        throw Exception(QStringLiteral("the database %1 is not a demo template of the tests: set "
                                       "VELMOR_DEMO_TEMPLATE_DB to another name")
                            .arg(name));
    // Loaded under another name and renamed once whole: a load stopped halfway is never copied.
    const QString building = name.left(50) + QStringLiteral("_chargement");
    c->ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(DemoIdent(building)));
    const QString why = DemoLoad(building);
    if (!why.isEmpty()) {
        c->ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(DemoIdent(building)));
        throw Exception(why);
    }
    // The copies carry the template's statistics: without them the planner guesses on every table
    // of a fresh copy, and the dashboards' queries take seconds instead of milliseconds until the
    // server's own analysis comes by.
    Connection(building)->ExecuteDirect(QStringLiteral("ANALYZE"));
    c->ExecuteDirect(
        QStringLiteral("COMMENT ON DATABASE %1 IS %2").arg(DemoIdent(building), DemoLiteral(wanted)));
    c->ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(DemoIdent(name)));
    c->ExecuteDirect(
        QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(DemoIdent(building), DemoIdent(name)));
}

// A connection to the maintenance database holding the lock of the demo template; the lock goes
// with the connection.
std::unique_ptr<TKvPgDataBase> DemoLock() {
    auto c = Connection(QStringLiteral("postgres"));
    c->ExecuteDirect(QLatin1String(kDemoVerrou));
    return c;
}

} // namespace

QString DemoTemplateDatabase() {
    const QString name = DemoTemplateName();
    auto lock = DemoLock();
    DemoEnsure(lock.get(), name);
    return name;
}

QString CreateDemoDossierDatabase(const QString &stem) {
    const QString name = QStringLiteral("t_%1_%2_d%3")
                             .arg(stem.toLower().left(30))
                             .arg(QCoreApplication::applicationPid())
                             .arg(++gDemoCounter);
    // A program that runs no tests has no end of tests to drop a template of its own at: the demo
    // goes straight into its database.
    if (!UnderTests() && qEnvironmentVariableIsEmpty("VELMOR_DEMO_TEMPLATE_DB") &&
        qEnvironmentVariableIsEmpty("VELMOR_TEMPLATE_DB")) {
        const QString why = DemoLoad(name);
        if (!why.isEmpty()) {
            DropDatabase(name);
            throw Exception(why);
        }
        EnsureTestUser(name);
        return name;
    }
    const QString tpl = DemoTemplateName();
    auto lock = DemoLock();
    DemoEnsure(lock.get(), tpl);
    // A file copy, as for the plain dossier: cheaper than a copy through the server's log.
    lock->ExecuteDirect(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                            .arg(DemoIdent(name), DemoIdent(tpl)));
    try {
        CopyDatabaseSettings(tpl, name);
        EnsureTestUser(name);
    } catch (...) {
        DropDatabase(name);
        throw;
    }
    return name;
}

void CopyDatabaseSettings(const QString &source, const QString &target) {
    // Settings of the database (for every role or one of them) and its rights, as the source has
    // them; the owner's own rights are implicit. Each value is set for the transaction and saved
    // FROM CURRENT, so that the server reads it as it read the original (a list stays a list).
    AdminExec(QStringLiteral("postgres"), QStringLiteral(R"sql(
DO $velmor$
DECLARE
    v_source text := %1;
    v_cible text := %2;
    v_nom text;
    s record;
BEGIN
    FOR s IN
        SELECT r.rolname AS role, split_part(c.item, '=', 1) AS nom,
               substr(c.item, strpos(c.item, '=') + 1) AS valeur
        FROM pg_db_role_setting st
        JOIN pg_database d ON d.oid = st.setdatabase
        LEFT JOIN pg_roles r ON r.oid = st.setrole
        CROSS JOIN LATERAL unnest(st.setconfig) AS c (item)
        WHERE d.datname = v_source
    LOOP
        PERFORM set_config(s.nom, s.valeur, true);
        v_nom := (SELECT string_agg(quote_ident(p), '.') FROM unnest(string_to_array(s.nom, '.')) p);
        IF s.role IS NULL THEN
            EXECUTE format('ALTER DATABASE %I SET %s FROM CURRENT', v_cible, v_nom);
        ELSE
            EXECUTE format('ALTER ROLE %I IN DATABASE %I SET %s FROM CURRENT', s.role, v_cible, v_nom);
        END IF;
    END LOOP;
    IF (SELECT d.datacl FROM pg_database d WHERE d.datname = v_source) IS NOT NULL THEN
        EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', v_cible);
        FOR s IN
            SELECT CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(r.rolname) END AS qui,
                   x.privilege_type AS droit, x.is_grantable AS transmissible
            FROM pg_database d
            CROSS JOIN LATERAL aclexplode(d.datacl) x
            LEFT JOIN pg_roles r ON r.oid = x.grantee
            WHERE d.datname = v_source AND x.grantee <> d.datdba
        LOOP
            EXECUTE format('GRANT %s ON DATABASE %I TO %s%s', s.droit, v_cible, s.qui,
                           CASE WHEN s.transmissible THEN ' WITH GRANT OPTION' ELSE '' END);
        END LOOP;
    END IF;
END
$velmor$)sql")
                                              .arg(DemoLiteral(source), DemoLiteral(target)));
}

} // namespace VelmorTest
