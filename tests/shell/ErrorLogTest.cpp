// The error log: the report of an exception line by line, one byte-order mark per file, and
// writes that fail without raising.
#include "shell/ErrorLog.h"
#include "shell/ActionsRegistry.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace {

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Fichier = Dir.filePath(QStringLiteral("vl7-2026-03-05 09h07mn02s.log"));
        ErrorLog::DefinirFichier([this] { return Fichier; });
        ErrorLog::DefinirUtilisateur([this] { return Utilisateur; });
    }
    void TearDown() override {
        ErrorLog::DefinirFichier(nullptr);
        ErrorLog::DefinirUtilisateur(nullptr);
    }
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
    TVelmorRegistreActions registre{QByteArray("{}")};
    registre.Ajouter(QStringLiteral("inconnue"), nullptr);
}

TEST_F(ErrorLogTest, AReportHasItsLinesInOrder) {
    try {
        ActionInconnue();
    } catch (const Exception &e) {
        EcrireRapportErreur(&e, QStringLiteral("select 1"));
    }
    const QByteArray contenu = Contenu();
    ASSERT_TRUE(contenu.startsWith("\xEF\xBB\xBF\r\n"));
    const QStringList l = Lignes();
    const QString tirets(60, QLatin1Char('-'));
    const QString message =
        QStringLiteral("Erreur interne : l'action inconnue est absente du catalogue des actions");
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
    EXPECT_EQ(l[7], QStringLiteral("Base Exception Error: ") + message);
    EXPECT_EQ(l[8], QStringLiteral("Base Exception Class: Exception"));
    // The stack starts where the exception was thrown, in the shell library, and goes on down.
    EXPECT_TRUE(l[9].startsWith(QStringLiteral("Stack Trace: (")));
    EXPECT_TRUE(l[9].contains(QStringLiteral("libvelmor_shell.so +0x"))) << l[9].toStdString();
    EXPECT_TRUE(l[10].startsWith(QLatin1Char('('))) << "one frame a line";
    EXPECT_EQ(l[l.size() - 2], tirets);
    EXPECT_EQ(l.last(), QString()) << "the last line ends with CR LF";
}

TEST_F(ErrorLogTest, TheByteOrderMarkIsWrittenOnceAndSqlInfoOnlyWithAContext) {
    Utilisateur = QStringLiteral("jdupont");
    const std::runtime_error erreur("disque plein");
    EcrireRapportErreur(&erreur, QString());
    EcrireRapportErreur(&erreur, QStringLiteral("--"));
    const QByteArray contenu = Contenu();
    EXPECT_TRUE(contenu.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(contenu.count("\xEF\xBB\xBF"), 1);
    const QStringList l = Lignes();
    EXPECT_EQ(l.count(QStringLiteral("Logged By: jdupont")), 2);
    EXPECT_EQ(l.filter(QStringLiteral("SQL Info: ")), QStringList{QStringLiteral("SQL Info: --")});
    EXPECT_EQ(l.count(QStringLiteral("Error Class: std::runtime_error")), 2);
    EXPECT_EQ(l.count(QStringLiteral("Base Exception Error: disque plein")), 2);
    EXPECT_TRUE(l.filter(QStringLiteral("Stack Trace: ")).isEmpty())
        << "no stack for an exception never thrown";
}

TEST_F(ErrorLogTest, WrappedExceptionsNameTheInnermost) {
    try {
        try {
            try {
                throw EOSError(28, QStringLiteral("Plus de place sur le disque"));
            } catch (...) {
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
    Fichier.clear();
    EcrireRapportErreur(&e, QString());
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
    Fichier = Dir.filePath(QStringLiteral("absent/vl7.log"));
    EXPECT_NO_THROW(EcrireRapportErreur(&e, QString()));
    ErrorLog::DefinirUtilisateur([]() -> QString { throw Exception(QStringLiteral("session fermée")); });
    Fichier = Dir.filePath(QStringLiteral("vl7.log"));
    EXPECT_NO_THROW(EcrireRapportErreur(&e, QString()));
}

TEST_F(ErrorLogTest, AnAppendWhileAnotherWriterHoldsTheFileIsLost) {
    ASSERT_TRUE(ErrorLog::Ajouter(Fichier, QStringLiteral("premier\r\n")));
    const int fd = ::open(QFile::encodeName(Fichier).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(ErrorLog::Ajouter(Fichier, QStringLiteral("second\r\n")));
    ::close(fd);
    EXPECT_TRUE(ErrorLog::Ajouter(Fichier, QStringLiteral("troisième\r\n")));
    EXPECT_EQ(Contenu(), QByteArray("\xEF\xBB\xBFpremier\r\ntroisi\xC3\xA8me\r\n"));
}

} // namespace
