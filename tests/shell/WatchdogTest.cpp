// The shutdown watchdog, run in a child process: a hung process gets a forced-stop record with
// the main thread's stack and exit code 1; one that ends in time leaves nothing.
#include "shell/Watchdog.h"
#include "shell/ErrorLog.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace {

// The child process re-runs the test from the start: the log's name comes through the
// environment so that parent and child agree on it.
class WatchdogTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (qEnvironmentVariableIsEmpty("VELMOR_TEST_WATCHDOG_DIR")) {
            Dir = std::make_unique<QTemporaryDir>();
            qputenv("VELMOR_TEST_WATCHDOG_DIR", Dir->path().toLocal8Bit());
        }
        Fichier = qEnvironmentVariable("VELMOR_TEST_WATCHDOG_DIR") + QStringLiteral("/") +
                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  QStringLiteral(".log");
    }
    void TearDown() override {
        if (Dir)
            qunsetenv("VELMOR_TEST_WATCHDOG_DIR");
    }
    // What the child does before it hangs or ends.
    void Demarrer() const {
        const QString f = Fichier;
        ErrorLog::DefinirFichier([f] { return f; });
        Watchdog::DefinirDelais({300, 2000});
        SurveillerArret();
        SurveillerArret();
    }
    QByteArray Octets() const {
        QFile f(Fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The lines after the byte-order mark.
    QStringList Lignes() const { return QString::fromUtf8(Octets().mid(3)).split(QStringLiteral("\r\n")); }

    std::unique_ptr<QTemporaryDir> Dir;
    QString Fichier;
};

TEST_F(WatchdogTest, AHungProcessIsStoppedWithItsMainStack) {
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_EXIT(
        {
            Demarrer();
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_LT(chrono.elapsed(), 300 + 2000 + 8000);
    EXPECT_TRUE(Octets().startsWith("\xEF\xBB\xBF\r\n"));
    EXPECT_EQ(Octets().count("Arret bloque, processus termine de force : "), 1) << "started once";
    const QStringList l = Lignes();
    ASSERT_GE(l.size(), 6);
    EXPECT_EQ(l[1], QString(60, QLatin1Char('-')));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("Arret bloque, processus termine de force : 20")));
    // The main thread was waiting in pause(): its stack starts in the C library. Under the address
    // sanitizer its interceptor of pause() stands between, and the C library's frame has no name.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(l[3].contains(QStringLiteral("libc.so"))) << l[3].toStdString();
#else
    EXPECT_TRUE(l[3].contains(QStringLiteral("libc.so")) && l[3].contains(QStringLiteral("pause")))
        << l[3].toStdString();
#endif
    EXPECT_EQ(l[l.size() - 2], QString(60, QLatin1Char('-')));
}

TEST_F(WatchdogTest, AMainThreadThatCannotAnswerStillGetsTheRecord) {
    EXPECT_EXIT(
        {
            Demarrer();
            sigset_t tous;
            sigfillset(&tous);
            pthread_sigmask(SIG_BLOCK, &tous, nullptr);
            for (;;)
                sleep(1);
        },
        ::testing::ExitedWithCode(1), "");
    const QStringList l = Lignes();
    ASSERT_EQ(l.size(), 5) << Octets().toStdString();
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("Arret bloque, processus termine de force : ")));
    EXPECT_EQ(l[3], QString(60, QLatin1Char('-')));
}

TEST_F(WatchdogTest, AProcessThatEndsInTimeLeavesNoRecord) {
    EXPECT_EXIT(
        {
            Demarrer();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(Fichier));
}

} // namespace
