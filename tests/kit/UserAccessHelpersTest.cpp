// Dossier administration against the private cluster: scripts sent whole with their progress,
// schema updates, the PostgreSQL tools, and the steps that make a new dossier. Databases made
// here carry the prefix of this test process and are dropped when the suite ends.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "data/KvSqlScriptThread.h"
#include "kit/Kv7Progress.h"
#include "kit/KvUserAccessHelpers.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDemoDossier.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

// Built from the process id, so that two test processes on one cluster do not collide: process
// 4321 gives "vu4321_". User names made by the tests carry it too, which lets the end of the suite
// drop their roles by prefix.
QString Prefixe() {
    return QStringLiteral("vu%1_").arg(QCoreApplication::applicationPid());
}

VelmorTest::ServerParams Serveur() {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return p;
}

QString Chemin(const QString &db) {
    const auto p = Serveur();
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(db);
}

// Reads the first column of the first row as text, or an empty string when there is no row, so
// expected values are written as strings. It opens a connection of its own and therefore sees only
// what the code under test has committed.
QString Scalaire(const QString &db, const QString &sql) {
    auto c = VelmorTest::Connection(db);
    auto q = TKvPgSql::CreateRead(c.get(), sql);
    q->Execute();
    const QString v = q->Eof() ? QString() : q->AsString(0);
    q->Close();
    return v;
}

// Asks from the "postgres" database, as the one looked for may not exist. The name is bound as a
// parameter, so a name holding a quote needs no escaping here.
bool BaseExiste(const QString &name) {
    auto c = VelmorTest::Connection(QStringLiteral("postgres"));
    auto q = TKvPgSql::CreateRead(c.get(), QStringLiteral("select 1 from pg_database where datname = :n"));
    q->ParamByName(QStringLiteral("n"))->SetAsString(name);
    q->Execute();
    return !q->Eof();
}

// IF EXISTS because a test may have dropped the database itself or failed before making it, and
// FORCE because sessions may still be connected to it. Quotes in the name are doubled, as an SQL
// identifier requires.
void Supprimer(const QString &db) {
    try {
        VelmorTest::AdminExec(QStringLiteral("postgres"),
                              QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)")
                                  .arg(QString(db).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    } catch (const Exception &e) {
        // Recorded as a failure rather than thrown, so that the clean-up goes on with the next
        // database.
        ADD_FAILURE() << e.Message().toStdString();
    }
}

// What the progress window of a run received, kept by the test after the window is gone.
struct TRapports {
    // The numbers keep the last report, the messages keep one entry per report, and erreurs counts
    // the errors signalled. Nothing resets them between two runs of one test.
    int completed = 0, total = 0, percent = 0, erreurs = 0;
    QStringList messages;
};

// The progress window of a run, as the runner sees it: every report recorded; it asks to stop
// from the report number AnnulerA on (0: never).
class TSuiviEnregistre : public ISuiviScriptFenetre, public ISuiviScript {
public:
    TSuiviEnregistre(TRapports &ARapports, int AAnnulerA) : r(ARapports), FAnnulerA(AAnnulerA) {}
    // One object plays both the window and the follow-up it hands out, so the runner's reports and
    // its questions about stopping reach the same record.
    ISuiviScript &Suivi() override { return *this; }
    // Counts the reports already received: with 1 the answer is no before the first report and yes
    // from then on.
    bool Annule() const override { return FAnnulerA > 0 && int(r.messages.size()) >= FAnnulerA; }
    void MiseAJourProgression(int ACompleted, int ATotal, int APercent, const QString &AMessage) override {
        r.completed = ACompleted;
        r.total = ATotal;
        r.percent = APercent;
        r.messages << AMessage;
    }
    void ErreurSignalee() override { ++r.erreurs; }

private:
    // Belongs to the fixture, which outlives this object; the runner owns the window and destroys
    // it after the run.
    TRapports &r;
    int FAnnulerA;
};

} // namespace

// Each test gets its own session, helper and temporary folder around the dossier database of the
// base fixture. Progress windows are replaced by recorders and prompts by scripted ones, so a test
// reads the outcome from FSuivi and FPrompts.
class UserAccessHelpersTest : public PgDossierTest {
public:
    // The databases go before the roles: PostgreSQL refuses to drop a role while a database still
    // holds objects or rights of it. The base fixture's own clean-up comes last.
    static void TearDownTestSuite() {
        for (const QString &db : Autres())
            Supprimer(db);
        Autres().clear();
        VelmorTest::DropRolesWithPrefix(Prefixe());
        PgDossierTest::TearDownTestSuite();
    }

protected:
    // Names of the databases to drop when the suite ends. Kept in a static because GoogleTest
    // makes a new fixture object for each test.
    static QStringList &Autres() {
        static QStringList list;
        return list;
    }
    // Only chooses and records the name; the caller creates the database. Recording it first means
    // it is cleaned up even if the test fails halfway through the creation.
    static QString NouvelleBase(const QString &stem) {
        const QString name = Prefixe() + stem;
        Autres() << name;
        return name;
    }

    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before its results are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(FDir.isValid());
        // The registry goes to the test's own folder before the session is made, so the tests
        // neither read nor change the user's settings.
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre/registre.ini")));
        QDir().mkpath(FDir.filePath(QStringLiteral("registre")));
        FSession = std::make_unique<TInfoUserDossier>(FDir.filePath(QStringLiteral("prog")));
        FSession->SetLogPath(FDir.filePath(QStringLiteral("Logs")));
        FSession->SetDossierDbPath(Chemin(DbName()));
        FHelper = std::make_unique<TInfoUserDossierUIHelper>(*FSession);
        // Called by the helper when it needs a progress window. FSuivi is set only here, so a null
        // FSuivi proves that no window was asked for. FAnnulerA is read at that moment, which lets
        // a test set it after SetUp.
        FHelper->SetFabriqueSuivi([this](int) -> std::unique_ptr<ISuiviScriptFenetre> {
            FSuivi = &FRapports;
            return std::make_unique<TSuiviEnregistre>(FRapports, FAnnulerA);
        });
    }

    void TearDown() override {
        // The helper was built on a reference to the session, so it has to go first.
        FHelper.reset();
        FSession.reset();
        TRegistry::SetStorageFile(QString());
        PgDossierTest::TearDown();
    }

    // The superuser's password of the cluster, from the client library's password file, put where
    // the program reads it (the copy through the server needs it).
    void DonnerMotDePasseSuperUtilisateur() {
        QFile pgpass(qEnvironmentVariable("PGPASSFILE"));
        ASSERT_TRUE(pgpass.open(QIODevice::ReadOnly));
        const QString ligne = QString::fromUtf8(pgpass.readLine()).trimmed();
        // The fields of a password file line are host, port, database, user and password; section
        // 4, counted from 0, starts at the password. Only the first line of the file is used.
        const QString mdp = ligne.section(QLatin1Char(':'), 4);
        QFile f(SuperUserPasswordFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mdp.toUtf8() + '\n');
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Comes after the file is complete and closed, so that the next request for the password
        // finds the new content.
        OublierSuperUserPassword();
    }

    // Declared first and so destroyed last: the folder is removed after the session and the helper
    // that use it are gone.
    QTemporaryDir FDir;
    std::unique_ptr<TInfoUserDossier> FSession;
    std::unique_ptr<TInfoUserDossierUIHelper> FHelper;
    TRapports FRapports;
    TRapports *FSuivi = nullptr; // set once a window was made
    int FAnnulerA = 0;
    // Asked() lists the prompts shown and Add() queues an answer for a coming one. Tests use the
    // first to check both the text and the number of messages.
    TScriptedPrompts FPrompts;
};

// ---------------------------------------------------------------------------------------------
// The runner

TEST_F(UserAccessHelpersTest, AFailingStatementIsNamedByItsStepAndShownAtTheEnd) {
    // Each element of the list is one step. The third fails, so the message must say step 3 while
    // the total stays at 4.
    const QStringList script = {QStringLiteral("create table essai_etapes (a int);"),
                                QStringLiteral("insert into essai_etapes values (1);"),
                                QStringLiteral("select 1/0;"),
                                QStringLiteral("insert into essai_etapes values (2);")};
    EXPECT_FALSE(FHelper->RunSqlScript(Chemin(DbName()), script));
    ASSERT_NE(FSuivi, nullptr);
    EXPECT_EQ(FSuivi->erreurs, 1);
    EXPECT_EQ(FSuivi->total, 4);
    EXPECT_EQ(FSuivi->messages.last(), QStringLiteral("Opération terminée avec des erreurs."));
    // Exactly one prompt: the error is reported at the end of the run and not also while it goes
    // on.
    ASSERT_EQ(FPrompts.Asked().size(), 1);
    const QString shown = FPrompts.Asked().first().Text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Des erreurs sont survenues lors de l'exécution du script :\n"
                                                "Étape 3 : ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("division by zero"))) << shown.toStdString();
    // The server runs a script as one transaction: nothing of it is left.
    EXPECT_EQ(Scalaire(DbName(), QStringLiteral("select (to_regclass('essai_etapes') is null)::text")),
              QStringLiteral("true"));
}

TEST_F(UserAccessHelpersTest, ASuccessfulScriptCountsEveryStep) {
    EXPECT_TRUE(
        FHelper->RunSqlScript(Chemin(DbName()), {QStringLiteral("create table essai_ok (a int);"),
                                                 QStringLiteral("insert into essai_ok values (1);")}));
    ASSERT_NE(FSuivi, nullptr);
    EXPECT_EQ(FSuivi->completed, 2);
    EXPECT_EQ(FSuivi->percent, 100);
    EXPECT_EQ(FSuivi->erreurs, 0);
    EXPECT_EQ(FSuivi->messages.last(), QStringLiteral("Opération terminée avec succès."));
    ASSERT_EQ(FPrompts.Asked().size(), 1);
    EXPECT_EQ(FPrompts.Asked().first().Text, QStringLiteral("Le script a été exécuté avec succès."));
    EXPECT_EQ(Scalaire(DbName(), QStringLiteral("select count(*) from essai_ok")), QStringLiteral("1"));
}

TEST_F(UserAccessHelpersTest, BlankScriptsAndCancelsAnswerFalseSilently) {
    EXPECT_FALSE(FHelper->RunSqlScript(Chemin(DbName()), {}));
    // Blank and empty statements are dropped before the count: a list holding nothing else is the
    // same as an empty list, with no window and no message.
    EXPECT_FALSE(FHelper->RunSqlScript(Chemin(DbName()), {QStringLiteral("  "), QString()}));
    EXPECT_EQ(FSuivi, nullptr) << "no window for nothing to run";

    FAnnulerA = 1; // the user stops at the first report
    // The sleep makes a cancel that does not work plain to see: the run would last a minute. A
    // cancelled run answers false like a failed one, but shows no prompt, since the user knows why
    // it stopped.
    EXPECT_FALSE(FHelper->RunSqlScript(Chemin(DbName()), {QStringLiteral("select pg_sleep(60);")}));
    ASSERT_NE(FSuivi, nullptr);
    EXPECT_EQ(FSuivi->messages.last(), QStringLiteral("Opération annulée."));
    EXPECT_TRUE(FPrompts.Asked().isEmpty());
}

TEST_F(UserAccessHelpersTest, AnUnreachableServerIsAConnectionError) {
    // Nothing is expected to listen on port 1, so the connection is refused at once. The failure
    // arrives as a prompt and a false result, not as an exception.
    EXPECT_FALSE(
        FHelper->RunSqlScript(QStringLiteral("127.0.0.1:1/nulle_part"), {QStringLiteral("select 1;")}));
    ASSERT_EQ(FPrompts.Asked().size(), 1);
    EXPECT_TRUE(FPrompts.Asked().first().Text.contains(QStringLiteral("Erreur connexion : ")));
}

// ---------------------------------------------------------------------------------------------
// Schema update

TEST_F(UserAccessHelpersTest, VersionLinesAndTheEndOfUpdateMarker) {
    struct Cas {
        QStringList lines;
        int version;
        int restantes;
    } cas[] = {
        {{QStringLiteral("select 1;")}, -1, 1},
        {{QStringLiteral("  --VERSION=57"), QStringLiteral("-- note"), QStringLiteral("--DEBUT MODIFICATION"),
          QStringLiteral("select 1;")},
         57,
         1},
    };
    // Taken by reference because locateVersionScript also edits the list it is given. In the
    // second case it reads 57 and removes everything up to and including the begin marker, leaving
    // one line of four. Without a version line it answers -1 and leaves the list as it was.
    for (Cas &c : cas) {
        EXPECT_EQ(TInfoUserDossier::locateVersionScript(c.lines), c.version);
        EXPECT_EQ(c.lines.size(), c.restantes);
    }
    QStringList update;
    // The marker takes the place of the tenth statement. The cut removes the marker and all that
    // follows it, so 12 lines become 9 and "select 9;" is the last.
    for (int i = 1; i <= 12; ++i)
        update << (i == 10 ? QStringLiteral("/* END UPDATE */") : QStringLiteral("select %1;").arg(i));
    CouperFinMiseAJour(update);
    EXPECT_EQ(update.size(), 9);
    EXPECT_EQ(update.last(), QStringLiteral("select 9;"));
}

// The schema compiled into the program runs again over a dossier of the same schema, and the
// dossier connection comes back open after the run, also after a failed one.
TEST_F(UserAccessHelpersTest, UpdatingADossierKeepsItsConnectionState) {
    ASSERT_TRUE(db->Connected());
    // The last two arguments are, in order, whether to ask the user first and whether to do
    // nothing when the dossier is already at the version, as the calls below show. On a failure
    // the prompt is read with value(0), which also works when none was shown.
    EXPECT_TRUE(FHelper->UpdateDossierSchema(Chemin(DbName()), false, false))
        << FPrompts.Asked().value(0).Text.toStdString();
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(Scalaire(DbName(), QStringLiteral("select get_version()")), QStringLiteral("1"));

    // False here means that no update was run; it is not an error.
    EXPECT_FALSE(FHelper->UpdateDossierSchema(Chemin(DbName()), false, true)) << "already at the version";

    // The answer has to be queued before the call that will ask for it.
    FPrompts.Add(TPromptResult::No);
    EXPECT_FALSE(FHelper->UpdateDossierSchema(Chemin(DbName()), true, false)) << "the user said No";

    // The failed run targets another server, yet the open dossier's connection must come through
    // it too.
    EXPECT_FALSE(FHelper->UpdateDossierSchema(QStringLiteral("127.0.0.1:1/nulle_part"), false, false));
    EXPECT_TRUE(db->Connected());
}

TEST_F(UserAccessHelpersTest, ReplicationTriggersAreDropped) {
    FSession->SetUsername(Serveur().user);      // the session's own login opens this one
    FHelper->DropSymTriggers(Chemin(DbName())); // none: nothing happens, nothing shown
    // Two triggers on one table share the same function and differ only by name. This shows that
    // the name decides which one is dropped, not the function or the table.
    VelmorTest::AdminExec(
        DbName(), QStringLiteral("create table essai_sym (a int);"
                                 "create function essai_sym_f() returns trigger language plpgsql as "
                                 "$$begin return new; end$$;"
                                 "create trigger sym_on_i_for_essai before insert on essai_sym for each row "
                                 "execute function essai_sym_f();"
                                 "create trigger garde before insert on essai_sym for each row execute "
                                 "function essai_sym_f();"));
    FHelper->DropSymTriggers(Chemin(DbName()));
    // Lists the triggers left on the table: "garde" alone means that the "sym_" one went and the
    // other was not touched.
    EXPECT_EQ(
        Scalaire(DbName(), QStringLiteral("select string_agg(tgname, ',') from pg_trigger where tgrelid = "
                                          "'essai_sym'::regclass")),
        QStringLiteral("garde"));
    EXPECT_TRUE(FPrompts.Asked().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL tools

TEST_F(UserAccessHelpersTest, ToolsGetAnArgumentListAndAPrivatePasswordFile) {
    const TPathDatabase autre =
        GetPathDatabase(QStringLiteral("postgresql://comptable:@10.0.0.5:5433/gestion"));
    // "-w" forbids the tool to ask for a password, which would block a run without a terminal. The
    // password has no place in this list, as a command line can be read by other users of the
    // machine.
    EXPECT_EQ(ArgumentsOutilPg(autre),
              QStringList({"-w", "-h", "10.0.0.5", "-p", "5433", "-U", "comptable"}));
    // mid(5) skips "-w", "-h", the host, "-p" and the port. A path that names no user gives
    // "postgres".
    EXPECT_EQ(ArgumentsOutilPg(GetPathDatabase(QStringLiteral("127.0.0.1:5432/gestion"))).mid(5),
              QStringList({"-U", "postgres"}));

    // A tool of the program folder that tells what it received.
    const QString prog = FDir.filePath(QStringLiteral("prog"));
    QDir().mkpath(prog);
    const QString outil = QDir(prog).filePath(QStringLiteral("pg_dump"));
    {
        QFile f(outil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Prints its arguments, the PGPASSWORD it sees, and the mode and content of its password
        // file. It also leaves the path of that file beside itself for the check after the run.
        // The exit code 3 is what makes RunPgTool raise, and the message of that exception carries
        // the printed lines back to the test.
        f.write("#!/bin/sh\n"
                "echo \"args:$*\"\n"
                "echo \"pgpassword:${PGPASSWORD-unset}\"\n"
                "echo \"mode:$(stat -c %a \"$PGPASSFILE\")\"\n"
                "echo \"file:$(cat \"$PGPASSFILE\")\"\n"
                "echo \"$PGPASSFILE\" > \"$(dirname \"$0\")/pgpassfile\"\n"
                "exit 3\n");
    }
    // Done once the block above has closed the file: a file still open for writing cannot be
    // executed.
    QFile::setPermissions(outil, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set in the environment of the test process to prove that it is not handed on: the script
    // must print "unset".
    qputenv("PGPASSWORD", "ne-doit-pas-passer");
    try {
        FHelper->RunPgTool(
            QStringLiteral("pg_dump"), {QStringLiteral("--x")},
            GetPathDatabase(QStringLiteral("postgresql://compta:s3cr:et@127.0.0.1:1/gestion")));
        ADD_FAILURE() << "a tool that fails raises";
    } catch (const Exception &e) {
        const QString m = e.Message();
        // The connection options come first and the caller's own arguments after them.
        EXPECT_TRUE(m.startsWith(QStringLiteral("pg_dump : args:-w -h 127.0.0.1 -p 1 -U compta --x")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("pgpassword:unset")));
        EXPECT_TRUE(m.contains(QStringLiteral("mode:600")));
        // One line for any database of that server. The colon inside "s3cr:et" is escaped with a
        // backslash, since a colon separates the fields of this file.
        EXPECT_TRUE(m.contains(QStringLiteral("file:127.0.0.1:1:*:compta:s3cr\\:et")));
    }
    // The environment belongs to the whole process, so the variable must not stay for the tests
    // that follow.
    qunsetenv("PGPASSWORD");
    // The script wrote the path of its password file here. The password file has to be gone
    // although the tool failed.
    QFile trace(QDir(prog).filePath(QStringLiteral("pgpassfile")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(trace.readAll()).trimmed())) << "removed after the run";
    EXPECT_TRUE(QFileInfo::exists(QDir(FSession->LogPath()).filePath(QStringLiteral("pg_dump.log"))));

    // The message gives the full path in the program folder, so whoever installs the program sees
    // where the tool was expected.
    try {
        FHelper->RunPgTool(QStringLiteral("pg_absent_velmor"), {}, autre);
        ADD_FAILURE() << "a missing tool raises";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Programme introuvable : ") + QDir(prog).filePath("pg_absent_velmor"));
    }
}

TEST_F(UserAccessHelpersTest, BackupAndRestoreRoundTrip) {
    // Fifty rows with a primary key give the restore both data and an index to bring back.
    VelmorTest::AdminExec(DbName(), QStringLiteral("create table essai_sauve (a int primary key, b text);"
                                                   "insert into essai_sauve select g, 'ligne ' || g from "
                                                   "generate_series(1, 50) g;"));
    // A fixed clock makes the file name predictable. Each part is padded to two digits: 14:05:09
    // gives "14h05mn09s".
    FHelper->SetHorloge([] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); });
    // The folder is not created here; the backup has to make it.
    const QString dossier = FDir.filePath(QStringLiteral("sauvegardes"));
    const QString file = FHelper->BackupDatabase(Chemin(DbName()), dossier);
    EXPECT_EQ(file, QDir(dossier).filePath(DbName() + QStringLiteral("-2026-03-03 14h05mn09s.bak")));
    ASSERT_TRUE(QFileInfo::exists(file));
    // A backup holds the whole dossier and its tool's log its messages: their owner alone reads them.
    const auto droits = [](const QString &f) {
        // The permission bits of a file, or -1 if it cannot be read, so a missing file fails the
        // comparison with 0600 instead of passing unnoticed.
        struct stat st {};
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(droits(file), 0600);
    EXPECT_EQ(droits(QDir(FSession->LogPath()).filePath(QStringLiteral("pg_dump.log"))), 0600);
    // Without a log folder the log gets a name of its own, never a fixed one in the shared folder.
    FSession->SetLogPath(QString());
    // A log left in the shared folder by something earlier would make the check below fail for no
    // fault of this run.
    QFile::remove(QDir::temp().filePath(QStringLiteral("pg_dump.log")));
    // Goes to another folder because the fixed clock gives the same file name as the first backup.
    const QString autre = FHelper->BackupDatabase(Chemin(DbName()), FDir.filePath(QStringLiteral("autres")));
    EXPECT_EQ(droits(autre), 0600);
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(QStringLiteral("pg_dump.log"))));
    FSession->SetLogPath(FDir.filePath(QStringLiteral("Logs")));

    // The restore fills a database that exists already, so the test creates an empty one for it.
    const QString cible = NouvelleBase(QStringLiteral("restaure"));
    VelmorTest::AdminExec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(cible));
    FHelper->RestoreDatabase(file, Chemin(cible));
    // max() compares text: "ligne 9" sorts after "ligne 50", because "9" is greater than "5". The
    // expected value is therefore not the last row inserted.
    EXPECT_EQ(Scalaire(cible, QStringLiteral("select count(*) || ':' || max(b) from essai_sauve")),
              QStringLiteral("50:ligne 9"));

    // Into a database that already holds the tables: the first error stops it and is reported.
    try {
        FHelper->RestoreDatabase(file, Chemin(cible));
        ADD_FAILURE() << "a restore over existing tables raises";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("pg_restore : "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("already exists"))) << e.Message().toStdString();
    }
    // A path that is blank or empty is refused with an exception, for the backup as for the
    // restore.
    EXPECT_THROW(FHelper->BackupDatabase(QStringLiteral(" "), dossier), Exception);
    EXPECT_THROW(FHelper->RestoreDatabase(file, QString()), Exception);
}

TEST_F(UserAccessHelpersTest, DroppingDatabases) {
    // The double quote in the name checks the quoting: it must be doubled in the SQL statement,
    // while the path given to DropDatabase holds the name as it is.
    const QString name = NouvelleBase(QStringLiteral("dr\"op"));
    VelmorTest::AdminExec(QStringLiteral("postgres"),
                          QStringLiteral("CREATE DATABASE \"%1\"").arg(QString(name).replace("\"", "\"\"")));
    ASSERT_TRUE(BaseExiste(name));
    FHelper->DropDatabase(Chemin(name));
    EXPECT_FALSE(BaseExiste(name));
    FHelper->DropDatabase(Chemin(name)); // gone already: nothing happens

    try {
        // The session was given this database as its dossier in SetUp, which is what makes the
        // helper refuse. The last check makes sure that the refusal came before any drop.
        FHelper->DropDatabase(Chemin(DbName()));
        ADD_FAILURE() << "the open dossier's database may not be dropped";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La base du dossier ouvert ne peut pas être supprimée."));
    }
    EXPECT_TRUE(BaseExiste(DbName()));
}

// ---------------------------------------------------------------------------------------------
// New dossiers

TEST_F(UserAccessHelpersTest, ANewDossierDatabaseGetsTheSchemaAndTheCopiedData) {
    // The dossier copy at the end of the test reads the superuser's password, so it has to be in
    // place first.
    DonnerMotDePasseSuperUtilisateur();
    const QString cible = NouvelleBase(QStringLiteral("nouveau"));
    ASSERT_TRUE(FHelper->CreateDossierDatabase(Chemin(cible)))
        << FPrompts.Asked().value(0).Text.toStdString();
    EXPECT_EQ(Scalaire(cible, QStringLiteral("select get_version()")), QStringLiteral("1"));
    // A new dossier starts without users; the count after the copy can then only come from the
    // source.
    EXPECT_EQ(Scalaire(cible, QStringLiteral("select count(*) from utilisateurs")), QStringLiteral("0"));

    // Makes sure that the source holds at least one user, so that the equal counts below do not
    // compare zero with zero.
    VelmorTest::AdminExec(DbName(),
                          QStringLiteral("insert into utilisateurs (username, nom) values ('%1copie', "
                                         "'Copie')")
                              .arg(Prefixe()));
    // The source is given by its database name and the target by its full path.
    CopierDossier(*FSession, DbName(), Chemin(cible));
    EXPECT_EQ(Scalaire(cible, QStringLiteral("select count(*) from utilisateurs")),
              Scalaire(DbName(), QStringLiteral("select count(*) from utilisateurs")));
    EXPECT_EQ(Scalaire(cible, QStringLiteral("select get_version()")), QStringLiteral("1"))
        << "the new database keeps its schema's version";

    try {
        CopierDossier(*FSession, Prefixe() + QStringLiteral("absente"), Chemin(cible));
        ADD_FAILURE() << "a copy from a missing database raises";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.Message().contains(SuperUserPassword())) << "the password appears in no message";
    }
}

// A server that logs every statement with its parameters (and those of failed ones) never
// writes the superuser password of a dossier copy to its log.
TEST_F(UserAccessHelpersTest, ADossierCopyLeavesNoPasswordInTheServerLog) {
    DonnerMotDePasseSuperUtilisateur();
    // Without this the last check would say nothing about the log: a text always contains the
    // empty string, so an empty password would be reported as found.
    ASSERT_FALSE(SuperUserPassword().isEmpty());
    // Looks for "server.log" in the folder that contains the server's data folder. A cluster that
    // logs elsewhere skips the test.
    const QString journal = QFileInfo(Scalaire(DbName(), QStringLiteral("show data_directory")))
                                .dir()
                                .filePath(QStringLiteral("server.log"));
    if (!QFileInfo(journal).isReadable())
        GTEST_SKIP() << "the server's log is not beside its data folder";
    const QString cible = NouvelleBase(QStringLiteral("journal"));
    ASSERT_TRUE(FHelper->CreateDossierDatabase(Chemin(cible)));
    // With 0 the server logs each completed statement whatever its duration. A database setting
    // applies to sessions opened after it, so it has to come before the copy connects.
    VelmorTest::AdminExec(
        QStringLiteral("postgres"),
        QStringLiteral("ALTER DATABASE \"%1\" SET log_min_duration_statement = 0").arg(cible));
    // The size before the copy marks where to start reading, so only what these two copies caused
    // is searched.
    const qint64 avant = QFileInfo(journal).size();
    CopierDossier(*FSession, DbName(), Chemin(cible));
    // A failed copy matters as much as a good one, since the server also logs the statement that
    // raised an error.
    EXPECT_THROW(CopierDossier(*FSession, Prefixe() + QStringLiteral("absente"), Chemin(cible)), Exception);
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(avant);
    const QByteArray ecrit = f.readAll();
    // Guards the next check: an empty or unrelated piece of log would hold no password either.
    EXPECT_TRUE(ecrit.contains("cloture_copier_dossier")) << "the statements were logged";
    EXPECT_FALSE(ecrit.contains(SuperUserPassword().toUtf8()));
}

namespace {

// The scripts of the stand-in dossier as they were before each table got its one definition.
constexpr const char *kScriptsAvantRegroupement = "2be712c";

// What a command printed, or a failure naming it with what it said.
::testing::AssertionResult Lancer(const QString &program, const QStringList &args,
                                  QByteArray *out = nullptr) {
    QProcess p;
    p.start(program, args);
    // waitForFinished is false when the program did not start as well as after three minutes. The
    // exit code means something only after a normal exit, hence the order of the tests.
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure()
               << program.toStdString() << ' ' << args.join(QLatin1Char(' ')).toStdString() << ": "
               << p.readAllStandardError().toStdString();
    // Filled only on success; after a failure the caller's buffer keeps what it had.
    if (out)
        *out = p.readAllStandardOutput();
    return ::testing::AssertionSuccess();
}

// The schema of a database as pg_dump writes it, without the random key of its \restrict lines.
QByteArray Schema(const QString &db) {
    // The rights of the tests' own user, which the dossiers copied from the templates hold, are
    // no part of the schema: taken back before the dump.
    VelmorTest::AdminExec(db, QStringLiteral("DROP OWNED BY \"%1\"").arg(VelmorTest::TestUserRole()));
    const auto s = Serveur();
    QByteArray dump;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing. After a failed
    // dump the text is empty and the caller's comparison fails too.
    EXPECT_TRUE(Lancer(QStringLiteral("pg_dump"),
                       {QStringLiteral("--schema-only"), QStringLiteral("-h"), s.host, QStringLiteral("-p"),
                        QString::number(s.port), QStringLiteral("-U"), s.user, db},
                       &dump));
    QByteArrayList lignes = dump.split('\n');
    lignes.removeIf(
        [](const QByteArray &l) { return l.startsWith("\\restrict") || l.startsWith("\\unrestrict"); });
    return lignes.join('\n');
}

// The first lines of a diff of two schemas, for the failure message.
std::string Ecart(const QTemporaryDir &dir, const QByteArray &a, const QByteArray &b) {
    // The two files are overwritten by each call. The first text gives the "-" lines of the diff
    // and the second the "+" lines, which the failure messages rely on.
    const QString fa = dir.filePath(QStringLiteral("a.sql")), fb = dir.filePath(QStringLiteral("b.sql"));
    for (const auto &[f, t] : {std::pair{fa, a}, std::pair{fb, b}}) {
        QFile out(f);
        if (out.open(QIODevice::WriteOnly))
            out.write(t);
    }
    // Not run through Lancer: diff exits with 1 when the files differ, which is the expected case
    // here and would be taken for a failure.
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), fa, fb});
    diff.waitForFinished();
    // Cut so that a large difference does not flood the test report.
    return diff.readAllStandardOutput().left(6000).toStdString();
}

} // namespace

// A dossier made by the earlier scripts, with its demo rows, is brought by the schema update the
// program runs to the schema sql/load makes today, which is also the schema of a dossier the
// program creates: the same pg_dump of the schema, foreign keys included.
TEST_F(UserAccessHelpersTest, AnOlderDossierIsBroughtToTheSchemaOfANewOne) {
    DonnerMotDePasseSuperUtilisateur();
    const QString source = VelmorTest::SourceDir();
    // "cat-file -e" only tests that the object exists, and "^{commit}" that it is a commit. A
    // shallow clone lacks it, which is a reason to skip, not to fail.
    if (!Lancer(QStringLiteral("git"),
                {QStringLiteral("-C"), source, QStringLiteral("cat-file"), QStringLiteral("-e"),
                 QString::fromLatin1(kScriptsAvantRegroupement) + QStringLiteral("^{commit}")}))
        GTEST_SKIP() << "the earlier scripts are not in this checkout's history (a shallow clone)";
    QTemporaryDir anciens;
    ASSERT_TRUE(anciens.isValid());
    QByteArray archive;
    ASSERT_TRUE(Lancer(QStringLiteral("git"),
                       {QStringLiteral("-C"), source, QStringLiteral("archive"),
                        QString::fromLatin1(kScriptsAvantRegroupement), QStringLiteral("sql"),
                        QStringLiteral("resources/sql")},
                       &archive))
        << "the test needs the earlier scripts from the history of the repository";
    {
        // tar reads the archive from its standard input. Closing the write channel tells it that
        // the input has ended; otherwise it would go on waiting and the run would time out.
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-x"), QStringLiteral("-C"), anciens.path()});
        tar.write(archive);
        tar.closeWriteChannel();
        ASSERT_TRUE(tar.waitForFinished() && tar.exitCode() == 0) << tar.readAllStandardError().toStdString();
    }

    // The earlier scripts build their dossier with its demo rows while today's is copied from the
    // tests' templates, which sql/load made, with and without the demo rows (the article list
    // function is made from the dossier's stores, so the updated dossier is compared with one that
    // has the demo's).
    const QString ancienne = NouvelleBase(QStringLiteral("ancienne"));
    const QStringList construction = {QStringLiteral("dossier"), ancienne, QStringLiteral("--demo")};
    // Declared outside the block because it runs in the background: it is started below, the new
    // databases are made meanwhile, and only then is it waited for.
    QProcess ancien;
    {
        // The earlier loader calls psql from PATH: the client itself first, as today's loader
        // does, rather than Debian's wrapper that starts Perl for each script.
        QStringList clients = QDir(QStringLiteral("/usr/lib/postgresql"))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Sorted as numbers: by name "9" would come after "16" and last() would not be the newest
        // version.
        std::sort(clients.begin(), clients.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!clients.isEmpty())
            env.insert(QStringLiteral("PATH"),
                       QStringLiteral("/usr/lib/postgresql/%1/bin:").arg(clients.last()) +
                           env.value(QStringLiteral("PATH")));
        // The environment is read when the process starts, so it has to be set before start().
        ancien.setProcessEnvironment(env);
    }
    ancien.start(anciens.filePath(QStringLiteral("sql/load")), construction);
    QString neuve, neuveDemo;
    try {
        // These functions choose the name themselves, so it can only be recorded for the clean-up
        // once they return.
        Autres() << (neuve = VelmorTest::CreateDossierDatabase(QStringLiteral("neuve")));
        Autres() << (neuveDemo = VelmorTest::CreateDemoDossierDatabase(QStringLiteral("neuve_demo")));
    } catch (const Exception &e) {
        FAIL() << e.Message().toStdString();
    }
    ASSERT_TRUE(ancien.waitForFinished(180000) && ancien.exitStatus() == QProcess::NormalExit &&
                ancien.exitCode() == 0)
        << construction.join(QLatin1Char(' ')).toStdString() << ": "
        << ancien.readAllStandardError().toStdString();

    // Counted before the update, to be compared afterwards. The count must be above zero, or
    // "keeps every row" would hold for an empty table too.
    const qint64 lignes = Scalaire(ancienne, QStringLiteral("select count(*) from listfacture")).toLongLong();
    ASSERT_GT(lignes, 0) << "the earlier dossier has its demo rows";
    ASSERT_TRUE(FHelper->UpdateDossierSchema(Chemin(ancienne), false, false))
        << FPrompts.Asked().value(0).Text.toStdString();
    EXPECT_EQ(Scalaire(ancienne, QStringLiteral("select count(*) from listfacture")).toLongLong(), lignes)
        << "the update keeps every row";

    const QString creee = NouvelleBase(QStringLiteral("creee"));
    ASSERT_TRUE(FHelper->CreateDossierDatabase(Chemin(creee)))
        << FPrompts.Asked().value(0).Text.toStdString();

    // Taken after the update and the creation, because Schema also changes the database it dumps:
    // it takes back the rights of the tests' user.
    const QByteArray attendu = Schema(neuve);
    // Makes sure that the dump really holds the tables, since two empty dumps would be equal.
    ASSERT_TRUE(attendu.contains("CREATE TABLE public.listfacture"));
    const QByteArray misAJour = Schema(ancienne), attenduDemo = Schema(neuveDemo);
    // Compared with "==" inside EXPECT_TRUE, so that a failure prints the diff rather than two
    // whole schemas.
    EXPECT_TRUE(misAJour == attenduDemo) << "updated earlier dossier (-) against sql/load --demo (+):\n"
                                         << Ecart(anciens, misAJour, attenduDemo);
    const QByteArray programme = Schema(creee);
    EXPECT_TRUE(programme == attendu) << "dossier the program created (-) against sql/load (+):\n"
                                      << Ecart(anciens, programme, attendu);
}

// A dossier that already holds two live third parties of one kind under one code is updated all
// the same: the update names the doubles in French and keeps the plain index; once they are
// mended, the next update makes the code unique per kind.
TEST_F(UserAccessHelpersTest, DoubleThirdPartyCodesAreNamedByTheUpdateWhichStillSucceeds) {
    // The unique index has to go first, or the server would refuse the rows. Of the five, only the
    // two "C001" of kind 1 are a double: the third "C001" is of kind 2, and the two empty codes do
    // not count.
    VelmorTest::AdminExec(
        DbName(), QStringLiteral("DROP INDEX IF EXISTS client_code_unique;"
                                 "INSERT INTO client (codeclient, raisonsociale, typex) VALUES "
                                 "('C001', 'Amrani', 1), ('C001', 'Benali', 1), ('C001', 'Saidi', 2), "
                                 "('', 'Sans code', 1), ('', 'Sans code non plus', 1)"));
    // True in spite of the double: it is a warning and does not undo the update.
    ASSERT_TRUE(FHelper->UpdateDossierSchema(Chemin(DbName()), false, false));
    ASSERT_FALSE(FPrompts.Asked().isEmpty());
    const QString dit = FPrompts.Asked().last().Text;
    EXPECT_TRUE(dit.startsWith(QStringLiteral("Le script a été exécuté, avec ces avertissements :\n")))
        << dit.toStdString();
    EXPECT_TRUE(dit.contains(QStringLiteral("Codes tiers en double : « C001 » (Client, 2 tiers).")))
        << dit.toStdString();
    EXPECT_FALSE(dit.contains(QStringLiteral("Fournisseur"))) << "one code under two kinds is no double";
    // Names those of the two indexes that exist, in order, or gives an empty string for none. One
    // name in the result therefore also proves that the other index is absent.
    const QString index = QStringLiteral(
        "select coalesce(string_agg(indexname, ',' order by indexname), '') "
        "from pg_indexes where tablename = 'client' and indexname in ('client_code', 'client_code_unique')");
    EXPECT_EQ(Scalaire(DbName(), index), QStringLiteral("client_code"));

    // Removes the double by giving one of the two rows another code. The test does this itself, as
    // the update only names the doubles and leaves the rows to the user.
    VelmorTest::AdminExec(
        DbName(), QStringLiteral("UPDATE client SET codeclient = 'C002' WHERE raisonsociale = 'Benali'"));
    ASSERT_TRUE(FHelper->UpdateDossierSchema(Chemin(DbName()), false, false));
    EXPECT_EQ(FPrompts.Asked().last().Text, QStringLiteral("Le script a été exécuté avec succès."));
    EXPECT_EQ(Scalaire(DbName(), index), QStringLiteral("client_code_unique"));
    // "C002" of kind 1 is now taken by Benali, so the new index must refuse a second one.
    EXPECT_THROW(
        VelmorTest::AdminExec(DbName(), QStringLiteral("INSERT INTO client (codeclient, raisonsociale, "
                                                       "typex) VALUES ('C002', 'Double', 1)")),
        std::exception);
}

TEST_F(UserAccessHelpersTest, CreatingOverAnUnreachableServerSaysWhy) {
    EXPECT_FALSE(FHelper->CreateDossierDatabase(QStringLiteral("127.0.0.1:1/nulle_part")));
    // One prompt, which names the path as it was given, followed by the reason. The function
    // answers false and does not raise.
    ASSERT_EQ(FPrompts.Asked().size(), 1);
    EXPECT_TRUE(FPrompts.Asked().first().Text.startsWith(
        QStringLiteral("La base de données « 127.0.0.1:1/nulle_part » n'a pas pu être créée :\n")));
}

// Adds a parameter database, with its tables of dossiers and users, to the fixture above. One
// database serves the whole suite and is emptied before each test.
class NouveauDossierTest : public UserAccessHelpersTest {
protected:
    void SetUp() override {
        UserAccessHelpersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Created by the first test that gets this far and then kept, since making a database is
        // slow compared with emptying its tables.
        if (FParam.isEmpty())
            FParam = VelmorTest::CreateParamDatabase(QStringLiteral("param_nd"));
        // "restart identity" sets the numbering of the rows back to its start, so the ids in a
        // test do not depend on the tests run before it.
        VelmorTest::AdminExec(FParam, QStringLiteral("truncate users, dossiers restart identity cascade"));
        FSession->SetParamDbPath(Chemin(FParam));
        ASSERT_TRUE(FSession->IBParam()->Connected());
    }
    // Clears the name after the drop, so that a suite run again in the same process makes a new
    // database. The base clean-up then handles the other databases and the roles.
    static void TearDownTestSuite() {
        if (!FParam.isEmpty())
            Supprimer(FParam);
        FParam.clear();
        UserAccessHelpersTest::TearDownTestSuite();
    }
    int Compte(const QString &sql) { return Scalaire(FParam, sql).toInt(); }

    // Static because each test has its own fixture object while the database is shared by them
    // all.
    static inline QString FParam;
};

TEST_F(NouveauDossierTest, NamesAreChecked) {
    VelmorTest::AdminExec(FParam,
                          QStringLiteral("insert into dossiers (dossier, dbname) values ('Gestion', 'g')"));
    // "GESTION" clashes with the "Gestion" inserted above, so dossier names are compared without
    // regard to case. The last name is 32 characters long but takes 64 bytes in UTF-8, as "é"
    // needs two: one more than the 63 allowed, which shows that the limit counts bytes.
    struct Cas {
        QString nom, base, message;
    } cas[] = {
        {QStringLiteral(" "), QStringLiteral("b"),
         QStringLiteral("Indiquez le nom du nouveau dossier et de sa base de données.")},
        {QStringLiteral("N"), QString(),
         QStringLiteral("Indiquez le nom du nouveau dossier et de sa base de données.")},
        {QStringLiteral("GESTION"), QStringLiteral("x"), QStringLiteral("Le dossier GESTION existe déjà.")},
        {QStringLiteral("Autre"), DbName(),
         QStringLiteral("La base de données %1 existe déjà.").arg(DbName())},
        // A name the path would split, or one the server would cut.
        {QStringLiteral("Autre"), QStringLiteral("a/b"),
         QStringLiteral(
             "Le nom de base de données « a/b » n'est pas valide : 63 octets au plus, sans espace ni "
             "aucun des caractères / ? & @ : # % [ ].")},
        {QStringLiteral("Autre"), QString(32, QChar(0xE9)),
         QStringLiteral(
             "Le nom de base de données « %1 » n'est pas valide : 63 octets au plus, sans espace ni "
             "aucun des caractères / ? & @ : # % [ ].")
             .arg(QString(32, QChar(0xE9)))},
    };
    for (const Cas &c : cas) {
        try {
            VerifierNouveauDossier(*FSession, c.nom, c.base);
            ADD_FAILURE() << c.nom.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A free dossier name with a valid and unused database name goes through without an exception.
    EXPECT_NO_THROW(
        VerifierNouveauDossier(*FSession, QStringLiteral("Autre"), Prefixe() + QStringLiteral("libre")));
}

TEST_F(NouveauDossierTest, RegistrationWithoutCurrentDossierGivesOneAdmin) {
    // 0 stands for no current dossier, so there are no users to bring along and the new dossier
    // gets ADMIN alone.
    FSession->SetIdDossier(0);
    try {
        EnregistrerNouveauDossier(*FSession, QStringLiteral("Neuf"), QStringLiteral("neuf"),
                                  QStringLiteral("obs"), QDate(2027, 1, 1));
        ADD_FAILURE() << "no ADMIN password known";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Mot de passe ADMIN inconnu : définissez le mot de passe ADMIN par "
                                 "défaut de l'installation."));
    }
    // The attempt that raised must not leave a dossier without users behind.
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from dossiers")), 0) << "all or nothing";

    {
        QFile f(AdminPasswordFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abcde\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // The same call as above, which succeeds now that the password file exists.
    const int32_t id = EnregistrerNouveauDossier(*FSession, QStringLiteral("Neuf"), QStringLiteral("neuf"),
                                                 QStringLiteral("obs"), QDate(2027, 1, 1));
    // With no dossier current before, the new one becomes the current one.
    EXPECT_EQ(FSession->IdDossier(), id);
    EXPECT_EQ(Scalaire(FParam, QStringLiteral("select string_agg(username, ',') from users")),
              QStringLiteral("ADMIN"));
    const QString stocke = Scalaire(FParam, QStringLiteral("select motdepasse from users"));
    EXPECT_TRUE(TScramVerifier::IsVerifier(stocke)) << "the default password's verifier, not the password";
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("abcde"), stocke));
    // The port is not among the arguments: it comes from the server the session is connected to.
    EXPECT_EQ(Scalaire(FParam,
                       QStringLiteral("select dbname || '/' || debexercice || '/' || dbport from dossiers")),
              QStringLiteral("neuf/2027-01-01/%1").arg(Serveur().port));
}

TEST_F(NouveauDossierTest, TheCurrentDossiersUsersComeAlong) {
    // "overriding system value" lets the insert choose the ids, which the table otherwise
    // generates itself. Dossier 5 has three users and dossier 6 one that must not come along. The
    // passwords are in clear, as in older rows.
    VelmorTest::AdminExec(FParam,
                          QStringLiteral("insert into dossiers (id, dossier, dbname) overriding system value "
                                         "values (5, 'Courant', '%1'), (6, 'Ailleurs', 'a');"
                                         "insert into users (catdossier, username, motdepasse) values "
                                         "(5, '%2a', 'pa'), (5, '%2b', 'pb'), (5, '%2c', 'pc'), "
                                         "(6, 'ailleurs', 'x')")
                              .arg(DbName(), Prefixe()));
    FSession->SetIdDossier(5);
    // The target knows two of the three users: only they get a login role.
    const QString cible = NouvelleBase(QStringLiteral("roles"));
    // Copies the tests' template, so the database has its schema at once without running the
    // scripts.
    VelmorTest::AdminExec(
        QStringLiteral("postgres"),
        QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(cible, VelmorTest::TemplateDatabase()));
    // Only "a" and "b" are known to the target; "c" stays a user of the dossier without a row
    // here.
    VelmorTest::AdminExec(
        cible, QStringLiteral("insert into utilisateurs (username, nom) values ('%1a', 'A'), ('%1b', "
                              "'B')")
                   .arg(Prefixe()));
    ProvisionnerUtilisateurs(*FSession, Chemin(cible));
    // Roles belong to the whole cluster, hence the "postgres" database and the filter on the
    // prefix. The doubled percent sign is left as it is by arg(), and LIKE reads it as one
    // wildcard.
    EXPECT_EQ(Scalaire(QStringLiteral("postgres"),
                       QStringLiteral(
                           "select string_agg(rolname, ',' order by rolname) from pg_roles where rolname "
                           "like '%1%%'")
                           .arg(Prefixe())),
              QStringLiteral("%1a,%1b").arg(Prefixe()));

    const int32_t id =
        EnregistrerNouveauDossier(*FSession, QStringLiteral("Suivant"), cible, QString(), QDate());
    EXPECT_EQ(FSession->IdDossier(), 5) << "the current dossier stays";
    // All three, including "c", who got no login role: the registration copies the users of the
    // current dossier whatever the target database knows.
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from users where catdossier = %1").arg(id)), 3);
    // The clear passwords of the older rows reach the new dossier as their verifiers.
    for (const char *u : {"a", "b", "c"}) {
        const QString stocke = Scalaire(FParam, QStringLiteral("select motdepasse from users where "
                                                               "catdossier = %1 and username = '%2%3'")
                                                    .arg(id)
                                                    .arg(Prefixe(), QLatin1String(u)));
        // The clear password was "p" followed by the letter, so "pa" has to match the verifier
        // stored for user "a".
        EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("p") + QLatin1String(u), stocke)) << u;
    }
}

// The program's own progress window: shown while the script runs, its "Annuler" stops the run,
// and it is gone afterwards.
TEST_F(UserAccessHelpersTest, TheProgressWindowCancelsAndGoes) {
    // Removes the recorder set up by the fixture, so the runner makes the program's own window.
    FHelper->SetFabriqueSuivi({});
    // Only the visible progress windows: one that is merely hidden and waiting to be deleted does
    // not count.
    auto fenetres = [] {
        QList<TFormProgress *> list;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<TFormProgress *>(w); f && f->isVisible())
                list << f;
        return list;
    };
    QString titre;
    // Fires while RunSqlScript is still on the stack, which works only because the runner lets
    // events through during the run. A click on a frozen window would not be handled, and the
    // sleep would last its full minute.
    QTimer::singleShot(300, [&] {
        const auto list = fenetres();
        ASSERT_EQ(list.size(), 1);
        titre = list.first()->Title();
        list.first()->BoutonAnnuler()->click();
    });
    EXPECT_FALSE(FHelper->RunSqlScript(Chemin(DbName()), {QStringLiteral("select pg_sleep(60);")}));
    EXPECT_EQ(titre, QStringLiteral("Exécution du script SQL"));
    // The cancel came from the user, so no message follows it.
    EXPECT_TRUE(FPrompts.Asked().isEmpty());
    EXPECT_TRUE(fenetres().isEmpty());

    // A run that ends by itself must close its window too, and the helper has to be usable again
    // after a cancelled run.
    EXPECT_TRUE(FHelper->RunSqlScript(Chemin(DbName()), {QStringLiteral("select 1;")}));
    EXPECT_TRUE(fenetres().isEmpty());
}
