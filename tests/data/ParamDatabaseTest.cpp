// The parameter database on a real server: a fresh database gets its schema from the program's
// own script, then the login lookup, the dossier rows, the login accounts and the transaction
// levels of these operations are checked.

#include "data/InterfaceSession.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "platform/Registry.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Name of the database shared by the suite. Empty means it could not be created, and gError then
// holds the reason.
QString gParamDb;
QString gError;

QString Raised(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<none>");
}

// Fixture with one database for the whole suite and a new session for each test. The tables are
// emptied in SetUp(), so a test may rely on finding no dossier, account or administrator password.
class ParamDatabase : public ::testing::Test {
public:
    // Creates the database once. A failure here is not reported at this point: it leaves gParamDb
    // empty, and SetUp() turns that into a skip or a failure of the test.
    static void SetUpTestSuite() {
        VelmorTest::ServerParams p;
        gError.clear();
        if (!VelmorTest::Server(p, gError))
            return;
        // The process id keeps test processes running at the same time on one server apart. A
        // database of that name left by an earlier process is dropped before the new one is
        // created.
        gParamDb = QStringLiteral("t_param_%1").arg(QCoreApplication::applicationPid());
        try {
            VelmorTest::DropDatabase(gParamDb);
            VelmorTest::AdminExec(QStringLiteral("postgres"),
                                  QStringLiteral("CREATE DATABASE \"%1\"").arg(gParamDb));
        } catch (const Exception &e) {
            gError = e.Message();
            // Clearing the name also keeps TearDownTestSuite() from dropping a database that was
            // not created.
            gParamDb.clear();
        }
    }
    static void TearDownTestSuite() {
        if (!gParamDb.isEmpty())
            VelmorTest::DropDatabase(gParamDb);
    }

protected:
    void SetUp() override {
        // An unavailable server fails the test unless VELMOR_SKIP_DB is exactly "1", so a broken
        // setup cannot pass unnoticed. Both macros return from SetUp(), leaving S null.
        if (gParamDb.isEmpty()) {
            if (qgetenv("VELMOR_SKIP_DB") == "1")
                GTEST_SKIP() << "database tests skipped (VELMOR_SKIP_DB=1)";
            FAIL() << gError.toStdString();
        }
        // The registry is redirected to the test's own temporary directory before the session is
        // built, so the session does not start on the settings of the machine.
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry.ini")));
        OublierSuperUserPassword();
        QDir().mkpath(FDir.filePath(QStringLiteral("App")));
        S = std::make_unique<TInfoUserDossier>(FDir.filePath(QStringLiteral("App")));
        // Setting the path also opens the connection, which the next line relies on.
        S->SetParamDbPath(Path(gParamDb));
        ASSERT_TRUE(S->IBParam()->Connected());
        S->InstallParamSchema();
        // Rows of the previous test are removed and the identity counters start again. This must
        // follow the schema installation, since on the first run the tables do not exist before
        // it.
        S->IBParam()->ExecuteDirect(QStringLiteral("TRUNCATE users, dossiers, sysdbapw RESTART IDENTITY"));
    }
    // GoogleTest calls this even when SetUp() failed; resetting a null S does nothing. The session
    // goes first, while its registry file is still the one in use.
    void TearDown() override {
        S.reset();
        TRegistry::SetStorageFile(QString());
    }

    static QString Path(const QString &db) {
        VelmorTest::ServerParams p;
        QString why;
        VelmorTest::Server(p, why);
        return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(db);
    }

    // A dossier registered through the session, with accounts.
    int32_t NewDossier(const QString &name, const QStringList &accounts) {
        S->SetNomDossier(name);
        S->SetDossierDbPath(QStringLiteral("10.0.0.5:5433/") + name.toLower());
        // An id of 0 asks for a new row; any other id updates that row. The accounts below are
        // then attached to the dossier just saved.
        const int32_t id = S->SaveDossierToDataBase(0);
        // Names and passwords alternate in the list. The bound i + 1 ignores a last name without a
        // password.
        for (int i = 0; i + 1 < accounts.size(); i += 2)
            S->SaveParamUserToDataBase(accounts[i], accounts[i + 1]);
        return id;
    }

    // The rows of a query, as seen from another connection: "(a,b)|(c,d)".
    static QString Scalar(const QString &sql) {
        // A second connection sees committed rows only, so a check through here also proves that
        // the operation was committed.
        auto c = VelmorTest::Connection(gParamDb);
        TKvPgSql q(nullptr);
        q.SetDatabase(c.get());
        // Rows are joined in PostgreSQL's text form, where NULL is printed as nothing: a row of 1
        // and NULL gives "(1,)". Without rows string_agg returns NULL, which coalesce turns into
        // an empty string. No order is requested, so expected values should not depend on the
        // order of several rows.
        q.SQL().SetText(QStringLiteral("select coalesce(string_agg(r::text, '|'), '') from (") + sql +
                        QStringLiteral(") r"));
        q.Execute();
        return q.AsString(0);
    }

    // The stored password of an account, as another connection reads it.
    static QString Stored(const QString &AUser) {
        const QString row =
            Scalar(QStringLiteral("select motdepasse from users where username = '%1'").arg(AUser));
        // Strips the parentheses of a one-column row: "(Vieux-1)" becomes "Vieux-1". The row form
        // puts quotes around a value with blanks, commas or parentheses, and those would stay, so
        // test passwords avoid such characters.
        return row.mid(1, row.size() - 2); // "(…)"
    }

    // Declared before S, so the directory outlives the session.
    QTemporaryDir FDir;
    std::unique_ptr<TInfoUserDossier> S;
};

TEST_F(ParamDatabase, SchemaComesFromTheProgramsScript) {
    EXPECT_EQ(S->VersionParam(), 2);
    S->InstallParamSchema(); // the version is already there: nothing runs
    EXPECT_EQ(S->VersionParam(), 2);
    S->IBParam()->ExecuteDirect(QStringLiteral("insert into sysdbapw (pwd) values ('root-pw')"));
    S->loadParamRootPassWord();
    EXPECT_EQ(S->RootPassWord(), QStringLiteral("root-pw"));
}

// Uses TEST rather than the fixture because locateVersionScript() is static and works on a list of
// lines; no server is needed. It returns the version, or -1 if none precedes the marker, and may
// shorten the list it is given.
TEST(ParamScript, VersionLineAndHeader) {
    QStringList first{QStringLiteral("--DEBUT MODIFICATION"), QStringLiteral("--VERSION=9"),
                      QStringLiteral("x")};
    EXPECT_EQ(TInfoUserDossier::locateVersionScript(first), -1) << "the scan stops at the marker";
    EXPECT_EQ(first.size(), 3) << "a marker on the first line is kept";

    // The marker is recognised despite its indentation and different case. It is the fifth line,
    // and everything up to and including it is removed, which leaves the SQL alone.
    QStringList five{QStringLiteral("--VERSION=3"),
                     QStringLiteral("-- a"),
                     QStringLiteral("-- b"),
                     QStringLiteral("-- c"),
                     QStringLiteral("  --Debut modification"),
                     QStringLiteral("CREATE ...")};
    EXPECT_EQ(TInfoUserDossier::locateVersionScript(five), 3);
    EXPECT_EQ(five, QStringList({QStringLiteral("CREATE ...")})) << "lines 1 to 5 are removed";

    // With several version lines before the marker the last one wins: 4, not 3.
    QStringList later{QStringLiteral("--VERSION=3"), QStringLiteral("--VERSION=4"),
                      QStringLiteral("--DEBUT MODIFICATION")};
    EXPECT_EQ(TInfoUserDossier::locateVersionScript(later), 4);
    QStringList none{QStringLiteral("select 1")};
    EXPECT_EQ(TInfoUserDossier::locateVersionScript(none), -1);
    // A version that is not a number raises an error instead of giving -1, so it cannot be
    // mistaken for a script without a version.
    QStringList bad{QStringLiteral("--VERSION=deux")};
    EXPECT_THROW(TInfoUserDossier::locateVersionScript(bad), EConvertError);
    QStringList indented{QStringLiteral("  --VERSION=7")};
    EXPECT_EQ(TInfoUserDossier::locateVersionScript(indented), 7)
        << "the value follows the marker of the trimmed line, blanks before it or not";
}

TEST_F(ParamDatabase, LoginFindsTheDossiersOfANameInAnyCaseWithTheExactPassword) {
    const int32_t a =
        NewDossier(QStringLiteral("Alpha"), {QStringLiteral("martin"), QStringLiteral("Secret1"),
                                             QStringLiteral("paul"), QStringLiteral("pp")});
    const int32_t b =
        NewDossier(QStringLiteral("Beta"), {QStringLiteral("MARTIN"), QStringLiteral("Secret1")});
    NewDossier(QStringLiteral("Gamma"), {QStringLiteral("martin"), QStringLiteral("autre")});
    // Starts with a stale value to prove that the lookup replaces the list and does not append to
    // it. Gamma has the same name with another password and must not be counted.
    TKvArrayInteger ids{99};
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("Martin"), QStringLiteral("Secret1"), ids), 2);
    // Sorted so that the comparison does not depend on the order in which the dossiers are found.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, TKvArrayInteger({a, b}));
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("martin"), QStringLiteral("secret1"), ids), 0)
        << "the password keeps its case";
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("PAUL"), QStringLiteral("pp"), ids), 1);
    // Quotes in the name and password are matched as plain characters, so this text finds no
    // account.
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("x' or '1'='1"), QStringLiteral("x' or '1'='1"), ids), 0);
    EXPECT_FALSE(S->isZeroDossier());
}

TEST_F(ParamDatabase, DossierRows) {
    S->IBParam()->ExecuteDirect(QStringLiteral("insert into dossiers (id, dossier, dbname, dbhost, dbport, "
                                               "observation, debexercice, finexercice, localite) "
                                               "overriding system value values (7, 'Compta', ' compta ', ' "
                                               "LOCALHOST ', 0, 'obs', '2024-01-01', NULL, 'Oran')"));
    ASSERT_TRUE(S->LoadDossierFromDataBase(7));
    EXPECT_EQ(S->IdDossier(), 7);
    EXPECT_EQ(S->NomDossier(), QStringLiteral("Compta"));
    EXPECT_EQ(S->DossierDbPath(), QStringLiteral("127.0.0.1:5432/compta"));
    EXPECT_EQ(S->Observation(), QStringLiteral("obs"));
    EXPECT_EQ(S->Localite(), QStringLiteral("Oran"));
    EXPECT_EQ(S->DateDebDos(), DateTime::EncodeDate(2024, 1, 1));
    // A NULL date is loaded as 0, the counterpart of storing 0 as NULL further down.
    EXPECT_EQ(S->DateFinDos(), 0);

    // COMPTA collides with Compta, so dossier names are unique regardless of case.
    EXPECT_EQ(Raised([this] { NewDossier(QStringLiteral("COMPTA"), {}); }),
              QStringLiteral("Le nom du dossier COMPTA existe déja"));

    // Update of the loaded row; dates of 0 are stored as NULL.
    ASSERT_TRUE(S->LoadDossierFromDataBase(7));
    // NewDossier() had put its own name and path into the session, which is why the row was loaded
    // again before this change.
    S->SetDossierDbPath(QStringLiteral("serveur:6000/compta2"));
    S->SetDateDebDos(0);
    EXPECT_EQ(S->SaveDossierToDataBase(7), 7);
    EXPECT_EQ(Scalar(QStringLiteral("select dbhost, dbport, dbname, debexercice from dossiers")),
              QStringLiteral("(serveur,6000,compta2,)"));

    // A dossier removed meanwhile (another workstation) is not reported as saved.
    EXPECT_EQ(
        Raised([this] { S->SaveDossierToDataBase(42); }),
        QStringLiteral("Enregistrement introuvable : il a peut-être été supprimé par un autre utilisateur."));
    // The failed save must also have closed the transaction it opened; otherwise the level would
    // stay at 1 and later operations would run inside it.
    EXPECT_EQ(S->IBParam()->TransactionLevel(), 0);

    // A failed load empties the session's dossier fields, so values of dossier 7 cannot be saved
    // under another id by mistake.
    EXPECT_FALSE(S->LoadDossierFromDataBase(42));
    EXPECT_EQ(S->IdDossier(), 0);
    EXPECT_EQ(S->NomDossier(), QString());
    EXPECT_EQ(S->DossierDbPath(), QString());

    // The name is checked before the path. Both are empty after the failed load, and once the name
    // is set the path is what remains missing.
    EXPECT_EQ(Raised([this] { S->SaveDossierToDataBase(0); }), QStringLiteral("Nom du dossier manquant"));
    S->SetNomDossier(QStringLiteral("X"));
    EXPECT_EQ(Raised([this] { S->SaveDossierToDataBase(0); }),
              QStringLiteral("Chemin de la base donnée manquante"));
}

// CheckNomDossier() has three outcomes here: true with id 0 for a free name, an exception when
// replacement is not confirmed, and false with the existing id when it is.
TEST_F(ParamDatabase, DuplicateDossierNameNeedsTheUsersConsent) {
    const int32_t a = NewDossier(QStringLiteral("Alpha"), {});
    int32_t id = -1;
    EXPECT_TRUE(S->CheckNomDossier(QStringLiteral("Nouveau"), id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Raised([&] { S->CheckNomDossier(QStringLiteral("ALPHA"), id); }),
              QStringLiteral("Erreur : le nom du dossier ALPHA doit être unique"))
        << "no answer counts as No";
    // Stands in for the user: it agrees to the question and keeps its text for the check below.
    struct TOui : IInterfaceSession {
        QString asked;
        bool Confirmer(const QString &q) override {
            asked = q;
            return true;
        }
    } oui;
    // Declared after oui, so it is destroyed before the object it points to.
    const TInstallation<IInterfaceSession, InstallerInterfaceSession> installee(&oui);
    EXPECT_FALSE(S->CheckNomDossier(QStringLiteral("alpha"), id));
    EXPECT_EQ(id, a);
    EXPECT_EQ(oui.asked, QStringLiteral("Ce dossier existe déjà. Voulez-vous le remplacer ?"));
}

TEST_F(ParamDatabase, LoginAccounts) {
    EXPECT_EQ(Raised([this] { S->SaveParamUserToDataBase(QStringLiteral("a"), QStringLiteral("b")); }),
              QStringLiteral("Nom du dossier manquant"));
    const int32_t d = NewDossier(QStringLiteral("Alpha"), {});
    S->SetUsername(QStringLiteral("MARTIN"));
    S->SetMotpasse(QStringLiteral("mdp-session"));
    // The row is attached to the session's current dossier, hence catdossier equals d. The
    // password argument is ignored along with the empty name.
    const int32_t id = S->SaveParamUserToDataBase(QString(), QStringLiteral("ignoré"));
    EXPECT_EQ(Scalar(QStringLiteral("select catdossier, username from users")),
              QStringLiteral("(%1,MARTIN)").arg(d))
        << "an empty name stands for the session's own name and password";
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("mdp-session"), Stored(QStringLiteral("MARTIN"))))
        << "the account keeps the password's verifier";
    // The account is found regardless of case and updated in place: the id stays the same, while
    // the stored name takes the new spelling.
    EXPECT_EQ(S->SaveParamUserToDataBase(QStringLiteral("martin"), QStringLiteral("neuf")), id)
        << "same account";
    EXPECT_EQ(Scalar(QStringLiteral("select username from users")), QStringLiteral("(martin)"));
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("neuf"), Stored(QStringLiteral("martin"))));
    // A verifier handed back (a record saved without a new password) is kept as it stands.
    const QString kept = Stored(QStringLiteral("martin"));
    // Hashing the verifier again would lock the user out, as the old password would no longer
    // match it.
    S->SaveParamUserToDataBase(QStringLiteral("martin"), kept);
    EXPECT_EQ(Stored(QStringLiteral("martin")), kept);
    EXPECT_EQ(Raised([this] { S->SaveParamUserToDataBase(QStringLiteral("paul"), QString()); }),
              QStringLiteral("Nom utilisateur ou mot de passe incorrect"));
    EXPECT_EQ(Raised([this] { S->DeleteParamUserFromDataBase(QString()); }),
              QStringLiteral("Nom utilisateur ou mot de passe incorrect"));
    // Deletion ignores case too. Removing the last account is enough for isZeroDossier() to answer
    // true; the test does not delete the dossier itself.
    S->DeleteParamUserFromDataBase(QStringLiteral("MARTIN"));
    EXPECT_TRUE(S->isZeroDossier());
}

// Operations open a nested level when the caller already has a transaction. Ending that level must
// neither commit nor roll back the caller's work.
TEST_F(ParamDatabase, AnOperationInsideTheCallersTransactionEndsOnlyItsOwnLevel) {
    S->SetTrParam(true);
    ASSERT_TRUE(S->TrParam());
    const int32_t id = NewDossier(QStringLiteral("Provisoire"), {QStringLiteral("u"), QStringLiteral("p")});
    TKvArrayInteger ids;
    // The lookup is called for its effect on the transaction level; the result is not checked.
    S->LocateUserFiles(QStringLiteral("u"), QStringLiteral("p"), ids);
    ASSERT_TRUE(S->LoadDossierFromDataBase(id));
    EXPECT_EQ(S->IBParam()->TransactionLevel(), 1) << "the caller's level is still open";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from dossiers")), QStringLiteral("(0)"))
        << "nothing is committed before the caller ends its level";
    // The rollback ends the caller's level, so the dossier, visible to this session until now, is
    // gone and TrParam() is false again.
    S->IBParam()->RollBackTransaction();
    EXPECT_FALSE(S->LoadDossierFromDataBase(id)) << "the caller's rollback undid the operations";
    EXPECT_FALSE(S->TrParam());
}

TEST_F(ParamDatabase, RefusedConnectionIsLoggedWithoutPasswordAndLaterOperationsReportIt) {
    // Must exist before the path is changed, because the connection is attempted, and its failure
    // reported, inside SetParamDbPath().
    TErreursEnregistrees erreurs;
    S->SetParamDbPath(Path(QStringLiteral("t_absente_xyz")));
    EXPECT_FALSE(S->IBParam()->Connected());
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_EQ(erreurs.Rapports[0].Contexte, QStringLiteral("param connecting\r\nt_absente_xyz"));
    EXPECT_FALSE(erreurs.Rapports[0].Montre);
    // Without a connection the version reads as 0 and no exception is raised.
    EXPECT_EQ(S->VersionParam(), 0);

    // The list starts filled to prove that it is emptied even when the lookup raises.
    TKvArrayInteger ids{1};
    EXPECT_EQ(Raised([&] { S->LocateUserFiles(QStringLiteral("a"), QStringLiteral("b"), ids); }),
              QStringLiteral("Base de données param non connectée\rEntrer avec le mot de passe ADMIN pour "
                             "résoudre le problème"));
    EXPECT_TRUE(S->AbortVelmor());
    EXPECT_TRUE(ids.empty());
    // Here false comes without an exception and leaves id untouched, unlike the false of a
    // confirmed replacement, which sets id.
    int32_t id = 5;
    EXPECT_FALSE(S->CheckNomDossier(QStringLiteral("x"), id));
    EXPECT_EQ(id, 5);
    // Without a connection the answer is false, so false alone does not prove that accounts exist.
    EXPECT_FALSE(S->isZeroDossier());

    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    QString error;
    // A distinctive text, so finding it in the error message could not be a coincidence. The
    // refusal expected below needs a server that checks passwords; with trust authentication the
    // connection would succeed.
    const QString secret = QStringLiteral("mauvais-secret-42");
    EXPECT_FALSE(
        S->TestConnect(QStringLiteral("postgres:%1@%2:%3/postgres").arg(secret, p.host).arg(p.port), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(secret)) << error.toStdString();
    EXPECT_TRUE(S->TestConnect(Path(gParamDb), error)) << error.toStdString();
    // A successful attempt clears the message left by the refused one.
    EXPECT_EQ(error, QString());
}

TEST_F(ParamDatabase, AnOlderClearPasswordLogsInOnceAndIsThenReplacedByItsVerifier) {
    // An older parameter database: accounts in clear, the same name in two dossiers.
    const int32_t a = NewDossier(QStringLiteral("Alpha"), {});
    const int32_t b = NewDossier(QStringLiteral("Beta"), {});
    // Written straight into the table because SaveParamUserToDataBase() would store verifiers.
    // AUTRE has the same password under another name, to show that the conversion is limited to
    // the name that logs in.
    S->IBParam()->ExecuteDirect(QStringLiteral("insert into users (catdossier, username, motdepasse) values "
                                               "(%1, 'ANCIEN', 'Vieux-1'), (%2, 'ancien', 'Vieux-1'), "
                                               "(%1, 'AUTRE', 'Vieux-1')")
                                    .arg(a)
                                    .arg(b));
    TKvArrayInteger ids;
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("ancien"), QStringLiteral("vieux-1"), ids), 0);
    EXPECT_EQ(Stored(QStringLiteral("ANCIEN")), QStringLiteral("Vieux-1"))
        << "a refused login changes nothing";

    // One login matches both spellings of the name and converts both rows, so the second dossier
    // does not keep the password in clear.
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("Ancien"), QStringLiteral("Vieux-1"), ids), 2);
    EXPECT_EQ(ids, TKvArrayInteger({a, b}));
    for (const QString &u : {QStringLiteral("ANCIEN"), QStringLiteral("ancien")}) {
        const QString v = Stored(u);
        EXPECT_TRUE(TScramVerifier::IsVerifier(v)) << u.toStdString() << ": " << v.toStdString();
        EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("Vieux-1"), v));
    }
    EXPECT_EQ(Stored(QStringLiteral("AUTRE")), QStringLiteral("Vieux-1")) << "another login's account waits";
    // The conversion writes during a lookup, so its transaction must be closed as well.
    EXPECT_EQ(S->IBParam()->TransactionLevel(), 0);

    // From now on the verifier answers: the same password still opens both, no other does.
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("ANCIEN"), QStringLiteral("Vieux-1"), ids), 2);
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("ANCIEN"), QStringLiteral("Vieux-2"), ids), 0);
    EXPECT_EQ(S->LocateUserFiles(QStringLiteral("ANCIEN"), Stored(QStringLiteral("ANCIEN")), ids), 0)
        << "the verifier read from the table is no password";
}

TEST_F(ParamDatabase, TheAdministratorPasswordIsCheckedHereAndAnOlderClearOneReplaced) {
    // The same conversion for the administrator: a wrong password leaves the clear value in the
    // table, the right one replaces it.
    S->IBParam()->ExecuteDirect(QStringLiteral("insert into sysdbapw (pwd) values ('Racine-7')"));
    S->loadParamRootPassWord();
    EXPECT_FALSE(S->VerifierRootPassWord(QStringLiteral("racine-7")));
    EXPECT_EQ(Scalar(QStringLiteral("select pwd from sysdbapw")), QStringLiteral("(Racine-7)"));
    EXPECT_TRUE(S->VerifierRootPassWord(QStringLiteral("Racine-7")));
    const QString row = Scalar(QStringLiteral("select pwd from sysdbapw"));
    const QString v = row.mid(1, row.size() - 2);
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("Racine-7"), v)) << v.toStdString();
    // The session's copy changes together with the row, without another loadParamRootPassWord().
    EXPECT_EQ(S->RootPassWord(), v);

    // Loading again checks the password against the stored verifier rather than the copy in
    // memory. The verifier itself is refused as a password.
    S->loadParamRootPassWord();
    EXPECT_TRUE(S->VerifierRootPassWord(QStringLiteral("Racine-7")));
    EXPECT_FALSE(S->VerifierRootPassWord(v));
    S->IBParam()->ExecuteDirect(QStringLiteral("truncate sysdbapw"));
    // Truncating the table does not touch the session's copy, so that is emptied as well before
    // the empty password is tried.
    S->SetRootPassWord(QString());
    EXPECT_FALSE(S->VerifierRootPassWord(QString())) << "no administrator password stored matches nothing";
}

} // namespace
