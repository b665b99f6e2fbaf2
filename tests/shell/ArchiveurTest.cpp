// The archives of exported data: a round trip with and without the installation's password, the
// failures a user must be able to read (wrong or missing password, a file that is no archive),
// a stop while packing or unpacking, and entries that name folders or links.

#include "shell/tasks/Archiveur.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace {

// Packs a generated CSV with CompresserFichier, unpacks it with ExtraireArchive, and checks both
// the result and what stays on disk. Each test gets its own temporary directory with the source
// file already in it, and Sortie() makes the output folder there. Tests that unpack in a loop
// remove that folder after each pass, so a leftover file cannot satisfy the next one. Failures are
// observed as EArchive with a message, stops as EArchiveInterrompue. The password lookup is tested
// apart, through the static registry storage path.
class ArchiveurTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a directory.
        ASSERT_TRUE(dir.isValid());
        source = Ecrire(QStringLiteral("VENTES-2024-T1.csv"), Contenu());
    }
    QString Chemin(const QString &nom) const { return dir.filePath(nom); }
    // Replaces any existing file of that name but creates no folders, so a nested name needs its
    // folder made first. The file is closed on return, so callers can pack it at once.
    QString Ecrire(const QString &nom, const QByteArray &texte) {
        QFile f(Chemin(nom));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
        return Chemin(nom);
    }
    // A file that is missing or cannot be opened reads as empty, so compare with non-empty content
    // to prove that it exists.
    static QByteArray Lire(const QString &chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A little more than three blocks of 256 KiB, so that packing reads several.
    static QByteArray Contenu() {
        QByteArray texte;
        // The loop stops at 819200 bytes or just above. Three blocks take 786432, so a fourth,
        // partial block remains. The text is the same at each call, which lets tests compare
        // against a fresh copy.
        for (int i = 0; texte.size() < 800 * 1024; ++i)
            texte += "ligne;" + QByteArray::number(i) + ";Écrou 8 mm\r\n";
        return texte;
    }
    // mkpath also succeeds on an existing folder, so a second call returns the same one with its
    // contents.
    QString Sortie() {
        const QString d = Chemin(QStringLiteral("sortie"));
        QDir().mkpath(d);
        return d;
    }

    QTemporaryDir dir;
    QString source;
};

TEST_F(ArchiveurTest, ARoundTripGivesTheFileBackUnderItsBareName) {
    for (const QString &mdp : {QString(), QStringLiteral("qwxzp")}) {
        SCOPED_TRACE(mdp.toStdString());
        // The export's names end in ".rar": the format is read from the content.
        const QString archive = Chemin(QStringLiteral("EXPORT.RAR"));
        CompresserFichier(source, archive, mdp);
        EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".part")));
        // These four bytes open a ZIP local file header, so the content is ZIP whatever the
        // extension says.
        EXPECT_TRUE(Lire(archive).startsWith("PK\x03\x04"));
        EXPECT_EQ(Lire(archive).contains("ligne;1;"), false) << "the data is compressed";
        const QString sortie = Sortie();
        const QStringList ecrits = ExtraireArchive(archive, sortie, mdp);
        EXPECT_EQ(ecrits, QStringList{QDir(sortie).filePath(QStringLiteral("VENTES-2024-T1.csv"))});
        // value(0) gives an empty string on an empty list, so a failed extraction fails here
        // instead of reading out of range.
        EXPECT_EQ(Lire(ecrits.value(0)), Contenu());
        QDir(sortie).removeRecursively();
    }
}

TEST_F(ArchiveurTest, FailuresSayWhatIsWrong) {
    const QString chiffree = Chemin(QStringLiteral("chiffree.rar"));
    CompresserFichier(source, chiffree, QStringLiteral("qwxzp"));
    const QString pasArchive = Ecrire(QStringLiteral("texte.rar"), "ceci n'est pas une archive\r\n");
    const struct {
        const char *nom;
        QString archive;
        QString mdp;
        // Only the start is compared; the rest of the message may vary.
        QString debut; // of the message
    } cas[] = {
        {"wrong password", chiffree, QStringLiteral("autre"),
         QStringLiteral("Le mot de passe de l'archive « %1 » est incorrect").arg(chiffree)},
        {"no password on this computer", chiffree, QString(),
         QStringLiteral("L'archive « %1 » est protégée par un mot de passe et aucun mot de passe d'archive "
                        "n'est réglé sur ce poste.")
             .arg(chiffree)},
        {"not an archive", pasArchive, QString(),
         QStringLiteral("Le fichier « %1 » n'est pas une archive lisible").arg(pasArchive)},
        {"missing", Chemin(QStringLiteral("absente.rar")), QString(),
         QStringLiteral("Ouverture de l'archive « %1 » impossible")
             .arg(Chemin(QStringLiteral("absente.rar")))},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString sortie = Sortie();
        try {
            ExtraireArchive(c.archive, sortie, c.mdp);
            // Records the failure without leaving the loop body, so the folder is still checked
            // and removed below.
            ADD_FAILURE() << "no error";
        } catch (const EArchive &e) {
            EXPECT_TRUE(e.Message().startsWith(c.debut)) << e.Message().toStdString();
        }
        EXPECT_TRUE(QDir(sortie).entryList(QDir::Files).isEmpty()) << "no half-written file stays";
        QDir(sortie).removeRecursively();
    }
}

TEST_F(ArchiveurTest, AStopRequestEndsPackingAndUnpackingWithoutLeavingAPartialFile) {
    const QString archive = Chemin(QStringLiteral("x.rar"));
    // An older archive of that name stays as it was.
    Ecrire(QStringLiteral("x.rar"), "ancienne");
    int appels = 0;
    // Answers false, false, then true. The source spans more than three blocks, so a third
    // question comes before packing is done.
    const auto arretAuTroisieme = [&appels] { return ++appels >= 3; };
    EXPECT_THROW(CompresserFichier(source, archive, QStringLiteral("qwxzp"), arretAuTroisieme),
                 EArchiveInterrompue);
    EXPECT_EQ(appels, 3) << "asked between blocks";
    EXPECT_EQ(Lire(archive), QByteArray("ancienne"));
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".part")));

    // A full run replaces the old text with a real archive for the unpacking half.
    CompresserFichier(source, archive, QString());
    // The lambda shares this counter: left at 3, its next answer would be 4 >= 3 and unpacking
    // would stop at the first question.
    appels = 0;
    const QString sortie = Sortie();
    EXPECT_THROW(ExtraireArchive(archive, sortie, QString(), arretAuTroisieme), EArchiveInterrompue);
    EXPECT_TRUE(QDir(sortie).entryList(QDir::Files).isEmpty());
}

// An archive made elsewhere: its folders are flattened and nothing it names lands outside the
// folder, a link included.
TEST_F(ArchiveurTest, EntriesLandInTheFolderUnderTheirBareNamesAndLinksAreSkipped) {
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (bsdtar.isEmpty())
        GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
    QDir(dir.path()).mkpath(QStringLiteral("arbre/sous"));
    Ecrire(QStringLiteral("arbre/sous/clients.csv"), "c1;Ali\r\n");
    Ecrire(QStringLiteral("arbre/articles.txt"), "a1\tVis\r\n");
    QFile::link(QStringLiteral("/etc/hostname"), Chemin(QStringLiteral("arbre/lien")));
    const QString archive = Chemin(QStringLiteral("recue.zip"));
    QProcess p;
    p.setWorkingDirectory(Chemin(QStringLiteral("arbre")));
    // Relative names and the working directory give the entries "sous/clients.csv", "articles.txt"
    // and "lien", without the temporary path.
    p.start(bsdtar,
            {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"), archive,
             QStringLiteral("sous/clients.csv"), QStringLiteral("articles.txt"), QStringLiteral("lien")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString sortie = Sortie();
    QStringList ecrits = ExtraireArchive(archive, sortie, QString());
    // Sorted because the entries were packed with clients.csv first; the test does not depend on
    // extraction order.
    ecrits.sort();
    EXPECT_EQ(ecrits, (QStringList{QDir(sortie).filePath(QStringLiteral("articles.txt")),
                                   QDir(sortie).filePath(QStringLiteral("clients.csv"))}));
    EXPECT_EQ(Lire(QDir(sortie).filePath(QStringLiteral("clients.csv"))), QByteArray("c1;Ali\r\n"));
    // System also lists broken symbolic links, so a leftover "lien" or a "sous" folder would show
    // up here.
    QStringList presents = QDir(sortie).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    presents.sort();
    EXPECT_EQ(presents, (QStringList{QStringLiteral("articles.txt"), QStringLiteral("clients.csv")}));
}

// The password is the installation's, from a file only its owner may read.
TEST_F(ArchiveurTest, ThePasswordIsReadOnlyFromAFileOnlyItsOwnerMayRead) {
    TRegistry::SetStorageFile(dir.filePath(QStringLiteral("registre/registre.ini")));
    QDir().mkpath(dir.filePath(QStringLiteral("registre")));
    EXPECT_EQ(MotDePasseArchive(), QString()) << "no built-in value";
    QFile f(FichierMotDePasseArchive());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The newline is not part of the password expected below.
    f.write("qwxzp\n");
    f.close();
    // Sets the mode explicitly, since the one given at creation depends on the process's umask.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(MotDePasseArchive(), QStringLiteral("qwxzp"));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(MotDePasseArchive(), QString()) << "a file others may read is ignored";
    // The path is set through a static call and would outlive this test's temporary directory.
    TRegistry::SetStorageFile(QString());
}

} // namespace
