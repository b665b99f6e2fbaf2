// The error log: the report of an exception line by line, one byte-order mark per file, and
// writes that fail without raising.
#include "shell/ErrorLog.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvResourceStream.h"
#include "platform/ErrorSink.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test gets a log file path in a temporary directory of its own. Both providers capture the
// fixture and read its members when they are called, so a test redirects the log or names a user
// by assigning Fichier or Utilisateur, and the next report follows.
class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Fichier = Dir.filePath(QStringLiteral("vl7-2026-03-05 09h07mn02s.log"));
        ErrorLog::DefinirFichier([this] { return Fichier; });
        ErrorLog::DefinirUtilisateur([this] { return Utilisateur; });
    }
    // The providers hold a pointer to this fixture. They are taken out here because a report made
    // after its destruction would read dead members.
    void TearDown() override {
        ErrorLog::DefinirFichier(nullptr);
        ErrorLog::DefinirUtilisateur(nullptr);
    }
    // A log that can't be opened reads as empty, so a missing file fails the content checks of a
    // test instead of stopping it.
    QByteArray Contenu() const {
        QFile f(Fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The lines of the log without its byte-order mark.
    QStringList Lignes() const { return QString::fromUtf8(Contenu().mid(3)).split(QStringLiteral("\r\n")); }

    QTemporaryDir Dir;
    QString Fichier;
    QString Utilisateur;
};

// Throws from inside the shell library, so the stack names a function of it.
void ActionInconnue() {
    // The catalogue is an empty JSON object, so the name added below can't be found in it and
    // Ajouter throws.
    TVelmorRegistreActions registre{QByteArray("{}")};
    registre.Ajouter(QStringLiteral("inconnue"), nullptr);
}

TEST_F(ErrorLogTest, AReportHasItsLinesInOrder) {
    try {
        ActionInconnue();
    } catch (const Exception &e) {
        // The report is made inside the handler, where the exception object is still alive; the
        // reference must not outlive the catch block.
        EcrireRapportErreur(&e, QStringLiteral("select 1"));
    }
    const QByteArray contenu = Contenu();
    // The CR LF right after the mark is an empty line opening the report. Once Lignes has cut the
    // 3 bytes of the mark, that line is l[0].
    ASSERT_TRUE(contenu.startsWith("\xEF\xBB\xBF\r\n"));
    const QStringList l = Lignes();
    const QString tirets(60, QLatin1Char('-'));
    const QString message =
        QStringLiteral("Erreur interne : l'action inconnue est absente du catalogue des actions");
    // The fixed indexes below go up to 10. Stopping here on a short report keeps them inside the
    // list.
    ASSERT_GE(l.size(), 12);
    EXPECT_EQ(l[0], QString());
    EXPECT_EQ(l[1], tirets);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Error occurred at: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
            .match(l[2])
            .hasMatch())
        << l[2].toStdString();
    EXPECT_EQ(l[3], QStringLiteral("Logged By: ")) << "no user before a login";
    EXPECT_EQ(l[4], QStringLiteral("Error Message: ") + message);
    EXPECT_EQ(l[5], QStringLiteral("SQL Info: select 1"));
    EXPECT_EQ(l[6], QStringLiteral("Error Class: Exception"));
    // Nothing is nested in this exception, so the base lines repeat the message and class of the
    // exception itself.
    EXPECT_EQ(l[7], QStringLiteral("Base Exception Error: ") + message);
    EXPECT_EQ(l[8], QStringLiteral("Base Exception Class: Exception"));
    // The stack starts where the exception was thrown, in the shell library, and goes on down.
    EXPECT_TRUE(l[9].startsWith(QStringLiteral("Stack Trace: (")));
    EXPECT_TRUE(l[9].contains(QStringLiteral("libvelmor_shell.so +0x"))) << l[9].toStdString();
    EXPECT_TRUE(l[10].startsWith(QLatin1Char('('))) << "one frame a line";
    // Splitting a text that ends with CR LF leaves an empty last element: "a\r\n" gives "a" and
    // "". The closing rule is therefore the last but one.
    EXPECT_EQ(l[l.size() - 2], tirets);
    EXPECT_EQ(l.last(), QString()) << "the last line ends with CR LF";
}

TEST_F(ErrorLogTest, TheByteOrderMarkIsWrittenOnceAndSqlInfoOnlyWithAContext) {
    Utilisateur = QStringLiteral("jdupont");
    // Built but not thrown: this is what leaves the report without a stack, as checked at the end
    // of the test.
    const std::runtime_error erreur("disque plein");
    EcrireRapportErreur(&erreur, QString());
    EcrireRapportErreur(&erreur, QStringLiteral("--"));
    const QByteArray contenu = Contenu();
    EXPECT_TRUE(contenu.startsWith("\xEF\xBB\xBF"));
    // Two reports went into the same file. A mark written by the second one would sit in the
    // middle of the text and make this count 2.
    EXPECT_EQ(contenu.count("\xEF\xBB\xBF"), 1);
    const QStringList l = Lignes();
    EXPECT_EQ(l.count(QStringLiteral("Logged By: jdupont")), 2);
    // filter keeps the lines holding the label anywhere. One match for two reports shows that an
    // empty context drops the whole line, rather than leaving a bare label.
    EXPECT_EQ(l.filter(QStringLiteral("SQL Info: ")), QStringList{QStringLiteral("SQL Info: --")});
    EXPECT_EQ(l.count(QStringLiteral("Error Class: std::runtime_error")), 2);
    EXPECT_EQ(l.count(QStringLiteral("Base Exception Error: disque plein")), 2);
    EXPECT_TRUE(l.filter(QStringLiteral("Stack Trace: ")).isEmpty())
        << "no stack for an exception never thrown";
}

// Three levels, from inside out: EOSError, std::runtime_error, Exception. The error lines must
// describe the outermost and the base lines the innermost; the middle one is not looked for.
TEST_F(ErrorLogTest, WrappedExceptionsNameTheInnermost) {
    try {
        try {
            try {
                throw EOSError(28, QStringLiteral("Plus de place sur le disque"));
            } catch (...) {
                // std::throw_with_nested keeps the exception being handled, so it has to be called
                // from within a catch block. The object thrown has a type of the library's own,
                // derived from the one given, yet the report must still say "Exception" for the
                // outer level.
                std::throw_with_nested(std::runtime_error("écriture refusée"));
            }
        } catch (...) {
            std::throw_with_nested(Exception(QStringLiteral("Sauvegarde impossible")));
        }
    } catch (const std::exception &e) {
        EcrireRapportErreur(&e, QString());
    }
    const QStringList l = Lignes();
    EXPECT_TRUE(l.contains(QStringLiteral("Error Message: Sauvegarde impossible")));
    EXPECT_TRUE(l.contains(QStringLiteral("Error Class: Exception")));
    EXPECT_TRUE(l.contains(QStringLiteral("Base Exception Error: Plus de place sur le disque")));
    EXPECT_TRUE(l.contains(QStringLiteral("Base Exception Class: EOSError")));
}

TEST_F(ErrorLogTest, NothingIsWrittenWithoutExceptionOrFile) {
    EcrireRapportErreur(nullptr, QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(Fichier));
    const Exception e(QStringLiteral("x"));
    // With an empty path there is no log at all. The directory listing checks this case and the
    // null exception above together, since neither may leave a file.
    Fichier.clear();
    EcrireRapportErreur(&e, QString());
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
    // The folder "absent" is not created, so the log can't be opened there; the report is given up
    // without an exception reaching the caller.
    Fichier = Dir.filePath(QStringLiteral("absent/vl7.log"));
    EXPECT_NO_THROW(EcrireRapportErreur(&e, QString()));
    // Here the path is usable again and the user provider is what fails. Only the absence of an
    // exception is checked, not what the log then holds.
    ErrorLog::DefinirUtilisateur([]() -> QString { throw Exception(QStringLiteral("session fermée")); });
    Fichier = Dir.filePath(QStringLiteral("vl7.log"));
    EXPECT_NO_THROW(EcrireRapportErreur(&e, QString()));
}

TEST_F(ErrorLogTest, AnAppendWhileAnotherWriterHoldsTheFileIsLost) {
    ASSERT_TRUE(ErrorLog::Ajouter(Fichier, QStringLiteral("premier\r\n")));
    // O_CREAT is not given: the open relies on the file made by the first append.
    const int fd = ::open(QFile::encodeName(Fichier).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to the open file description, not to the process. This second open of
    // the file therefore conflicts with the one made by Ajouter, and a single process can play
    // both writers.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Ajouter reports the refusal by its result. The text is dropped, not kept for later: "second"
    // is missing from the final content.
    EXPECT_FALSE(ErrorLog::Ajouter(Fichier, QStringLiteral("second\r\n")));
    ::close(fd);
    // Closing the descriptor released the lock, so the same call now succeeds.
    EXPECT_TRUE(ErrorLog::Ajouter(Fichier, QStringLiteral("troisième\r\n")));
    EXPECT_EQ(Contenu(), QByteArray("\xEF\xBB\xBFpremier\r\ntroisi\xC3\xA8me\r\n"));
}

// The log holds messages, names and the stacks of the program: it is made readable by its owner
// only, and a name that is not a plain file of this user (a link planted in the folder, towards
// a file of the user's or anywhere else) is never written through; the report goes to this
// user's own file beside it, as when several users share the installation's Logs folder.
TEST_F(ErrorLogTest, TheLogIsPrivateAndNeverWrittenThroughALink) {
    const Exception erreur(QStringLiteral("rapport"));
    EcrireRapportErreur(&erreur, QString());
    struct stat st {};
    // lstat describes the name itself and does not follow a link, so the mode read is that of the
    // log's own entry.
    ASSERT_EQ(::lstat(QFile::encodeName(Fichier).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString cible = Dir.filePath(QStringLiteral("profil-du-compte"));
    // The personal name keeps the folder, the stem followed by a dash, and the extension. What
    // stands between the dash and ".log" is not checked here.
    const QString personnel = ErrorLog::FichierPersonnel(Fichier);
    EXPECT_EQ(QFileInfo(personnel).dir(), QFileInfo(Fichier).dir());
    EXPECT_TRUE(QFileInfo(personnel).fileName().startsWith(QStringLiteral("vl7-2026-03-05 09h07mn02s-")));
    EXPECT_TRUE(personnel.endsWith(QStringLiteral(".log")));
    // One way of placing a link under the log's name. poser returns whether the link was really
    // made, so that a trap that failed to be set is not taken for one that was avoided.
    struct Piege {
        const char *nom;
        std::function<bool(const QString &cible, const QString &lien)> poser;
    };
    // A symbolic link shows as such to lstat. A hard link shows as a plain file of this user, and
    // only its link count, 2 here, tells it apart. The last trap points at nothing.
    const Piege pieges[] = {
        {"symbolic link", [](const QString &c, const QString &l) { return QFile::link(c, l); }},
        {"hard link",
         [](const QString &c, const QString &l) {
             return ::link(QFile::encodeName(c).constData(), QFile::encodeName(l).constData()) == 0;
         }},
        {"dangling symbolic link",
         [this](const QString &, const QString &l) {
             // The target is a name that does not exist: a write following this link would create
             // it, which the check on "nulle-part" below would catch.
             return QFile::link(Dir.filePath(QStringLiteral("nulle-part")), l);
         }},
    };
    for (const Piege &p : pieges) {
        SCOPED_TRACE(p.nom);
        // Both names are cleared at each round: a link can't be created over an existing name, and
        // the personal file read below must come from this round's report. Removing a symbolic
        // link leaves its target alone.
        QFile::remove(Fichier);
        QFile::remove(personnel);
        {
            // The inner block closes the file, which puts the content on disk before the link is
            // set and the report written.
            QFile f(cible);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("contenu\n");
        }
        ASSERT_TRUE(p.poser(cible, Fichier));
        EcrireRapportErreur(&erreur, QString());
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("contenu\n")) << "nothing went through the link";
        EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("nulle-part"))));
        QFile propre(personnel);
        ASSERT_TRUE(propre.open(QIODevice::ReadOnly));
        EXPECT_TRUE(propre.readAll().contains("Error Message: rapport")) << "the report is kept beside";
        ASSERT_EQ(::lstat(QFile::encodeName(personnel).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// A login account that breaks a constraint of the parameter schema, as the user's own save
// reports it: neither the message box nor the error log shows the row, whose password the
// server echoes in the failure's detail; both still name the column.
class ErrorLogDb : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this test the code below would go on with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Dir.isValid());
        Fichier = Dir.filePath(QStringLiteral("vl7.log"));
        ErrorLog::DefinirFichier([this] { return Fichier; });
        QByteArray schema = TRessourceStream::ResourceBytes(QStringLiteral("VELMOR7PARAM"));
        if (schema.startsWith("\xEF\xBB\xBF"))
            schema.remove(0, 3);
        // The database stands for the parameter database, which the program reaches as the
        // superuser.
        db = ConnectAdmin();
        db->ExecuteDirect(QString::fromUtf8(schema));
        // Gives the login account of the test a dossier to refer to.
        db->ExecuteDirect(QStringLiteral("INSERT INTO dossiers (dossier) VALUES ('JOURNAL')"));
    }
    void TearDown() override {
        ErrorLog::DefinirFichier(nullptr);
        PgDossierTest::TearDown();
    }
    QTemporaryDir Dir;
    QString Fichier;
};

TEST_F(ErrorLogDb, AConstraintFailureOnALoginAccountShowsAndLogsNoPassword) {
    const QString motDePasse = QStringLiteral("Secr3t-Pa55");
    auto q =
        TKvPgSql::CreateWrite(db.get(), QStringLiteral("insert into USERS (CATDOSSIER, USERNAME, MOTDEPASSE) "
                                                       "values (:ID, :USERNAME, :PASSWORD) RETURNING ID"));
    // CATDOSSIER receives the id of the dossier inserted by SetUp, so the reference is valid and
    // the null USERNAME is what the insert fails on.
    auto dossier = TKvPgSql::CreateRead(db.get(), QStringLiteral("select max(id) from dossiers"));
    dossier->Execute();
    q->ParamByName(QStringLiteral("ID"))->SetAsInteger(dossier->AsInt32(0));
    q->ParamByName(QStringLiteral("USERNAME"))->SetNull();
    q->ParamByName(QStringLiteral("PASSWORD"))->SetAsString(motDePasse);
    // Stands in for the message box: it answers OK and records the text asked. It must exist
    // before ErrorSink::Traiter is called.
    TScriptedPrompts prompts({TPromptResult::OK});
    try {
        q->Execute();
        ADD_FAILURE() << "a login account without a name is refused";
    } catch (const std::exception &e) {
        // This single call both shows the message and writes the log; the two outcomes are checked
        // below.
        ErrorSink::Traiter(&e);
    }
    ASSERT_EQ(prompts.Asked().size(), 1);
    const QString montre = prompts.Asked()[0].Text;
    EXPECT_FALSE(montre.contains(motDePasse)) << montre.toStdString();
    // PostgreSQL folds unquoted names to lower case, so the USERNAME of the statement comes back
    // as "username".
    EXPECT_TRUE(montre.contains(QStringLiteral("\"username\""))) << montre.toStdString();
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(f.readAll());
    // The log must carry exactly the text shown to the user, while the password is searched for in
    // the whole file, SQL context included.
    EXPECT_TRUE(journal.contains(QStringLiteral("Error Message: ") + montre)) << journal.toStdString();
    EXPECT_FALSE(journal.contains(motDePasse)) << journal.toStdString();
}

} // namespace
