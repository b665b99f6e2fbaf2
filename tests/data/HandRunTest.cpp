// A database test binary run by hand, without the template of scripts/test, makes a template of
// its own: once its tests are over it drops it and the process ends normally.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

int OwnTemplates() {
    auto db = VelmorTest::Connection(QStringLiteral("postgres"));
    auto q = TKvPgSql::CreateRead(db.get(),
                                  "SELECT count(*) FROM pg_database WHERE datname LIKE 'velmor\\_tpl\\_%'");
    q->Execute();
    return int(q->AsInt64(0));
}

TEST(HandRun, TheOwnTemplateIsDroppedAndTheProcessEndsNormally) {
    VelmorTest::ServerParams p;
    QString why;
    if (!VelmorTest::Server(p, why)) {
        if (qEnvironmentVariableIsSet("VELMOR_SKIP_DB"))
            GTEST_SKIP() << why.toStdString();
        FAIL() << why.toStdString();
    }
    const int before = OwnTemplates();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELMOR_TEMPLATE_DB"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Sql.BlankTextRaisesBeforeReachingTheServer")});
    ASSERT_TRUE(child.waitForFinished(180000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(OwnTemplates(), before);
}

// Run by hand, without the variable ctest sets, a test still finds the source folder (the scripts
// and data files it reads): the one its build tree was configured from.
TEST(HandRun, TheSourceFolderIsFoundWithoutTheVariable) {
    const QByteArray given = qgetenv("VELMOR_SOURCE_DIR");
    qunsetenv("VELMOR_SOURCE_DIR");
    QString found;
    QString error;
    try {
        found = VelmorTest::SourceDir();
    } catch (const Exception &e) {
        error = e.Message();
    }
    if (!given.isEmpty())
        qputenv("VELMOR_SOURCE_DIR", given);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QFileInfo(found + QStringLiteral("/sql/load")).isExecutable()) << found.toStdString();
    if (!given.isEmpty()) {
        EXPECT_EQ(QDir(found).canonicalPath(), QDir(QString::fromLocal8Bit(given)).canonicalPath());
    }
}

} // namespace
