// The session's folders, its registry values, the superuser password setting, the backup settings
// of "backup.ini" and how it points connections at a path, on temporary folders and a temporary
// registry.

#include "data/InterfaceSession.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "tests/support/Fakes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary folder with a registry file inside it. The registry's storage
// file and the superuser password are shared by the whole process, so both are reset before and
// after each test.
class SessionFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The place matters beyond the registry: the superuser password file is looked for in the
        // same folder, as SuperuserPasswordFromAPrivateFile checks.
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry/registry.ini")));
        OublierSuperUserPassword();
    }
    void TearDown() override {
        // The setting is static and outlives the fixture. Left alone, it would go on naming a file
        // in a folder that is deleted with FDir.
        TRegistry::SetStorageFile(QString());
        OublierSuperUserPassword();
    }
    QString Tmp(const QString &rel) const { return FDir.filePath(rel); }
    // mkpath makes missing parents and succeeds when the folder exists. ASSERT_TRUE needs a
    // function returning void, and a failure leaves this helper only, not the test that called it.
    void MakeDir(const QString &rel) const { ASSERT_TRUE(QDir().mkpath(Tmp(rel))); }
    // Opens the registry anew on each call, so a test sees what was stored and not what a session
    // holds in memory. The "<absent>" marker tells a missing value from an empty one.
    static QString RegValue(const QString &name) {
        TRegistry r;
        r.OpenKey(TInfoUserDossier::CleRegistre, true);
        return r.ValueExists(name) ? r.ReadString(name) : QStringLiteral("<absent>");
    }
    // Writes without going through a session, to prepare a value before one is created or to
    // change it behind its back.
    static void SetRegValue(const QString &name, const QString &value) {
        TRegistry r;
        r.OpenKey(TInfoUserDossier::CleRegistre, true);
        r.WriteString(name, value);
    }
    // Deletes the folder and its content when the fixture is destroyed, which is after TearDown
    // has run.
    QTemporaryDir FDir;
};

// The expected root and bin are relative to the temporary folder too, since its real path changes
// from run to run.
struct FolderCase {
    const char *name;
    const char *program;  // relative to the temporary folder
    const char *existing; // another folder made first, or ""
    const char *root;
    const char *bin;
};

void PrintTo(const FolderCase &c, std::ostream *os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FolderRules : public SessionFolders, public ::testing::WithParamInterface<FolderCase> {};

// Creating the session is enough to trigger what is checked: it works out the root, makes three of
// the folders and writes CurrentPath, as the registry is still empty.
TEST_P(FolderRules, RootBinAndLogs) {
    const FolderCase c = GetParam();
    MakeDir(QString::fromLatin1(c.program));
    if (*c.existing)
        MakeDir(QString::fromLatin1(c.existing));
    TInfoUserDossier s(Tmp(QString::fromLatin1(c.program)));
    const QString root = Tmp(QString::fromLatin1(c.root));
    EXPECT_EQ(s.BinPath(), Tmp(QString::fromLatin1(c.bin)));
    EXPECT_EQ(s.LogPath(), root + QStringLiteral("/Logs"));
    EXPECT_EQ(s.ScriptPath(), root + QStringLiteral("/Scripts"));
    EXPECT_EQ(s.SymmetricPath(), root + QStringLiteral("/symmetric"));
    EXPECT_EQ(s.Configpath(), root);
    EXPECT_EQ(s.UpdateVersionPath(), root + QStringLiteral("/Update"));
    EXPECT_EQ(RegValue(QStringLiteral("CurrentPath")), root) << "written when absent";
    for (const QString &d : {s.LogPath(), s.ScriptPath(), s.UpdateVersionPath()})
        EXPECT_TRUE(QDir(d).exists()) << d.toStdString();
    EXPECT_FALSE(QDir(s.SymmetricPath()).exists()) << "named, not created";
    // The name carries the date and time, so only its shape can be checked, for example
    // "vl7-2024-05-01 10h00mn00s.log". The folder is escaped because a path may hold characters
    // that mean something in a pattern.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^%1/vl7-\\d{4}-\\d\\d-\\d\\d \\d\\dh\\d\\dmn\\d\\ds\\.log$")
                               .arg(QRegularExpression::escape(s.LogPath())))
            .match(s.ErrorLogFileName())
            .hasMatch())
        << s.ErrorLogFileName().toStdString();
}

// A program folder named bin, in any case, makes its parent the root: "App/BIN" gives "App" and
// keeps its own spelling as bin. Otherwise the program folder is the root, and bin is its bin
// subfolder if there is one, else the root itself. The names given to GoogleTest must be plain
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, FolderRules,
                         ::testing::Values(FolderCase{"ProgramInBin", "App/bin", "", "App", "App/bin"},
                                           FolderCase{"ProgramInBinAnyCase", "App/BIN", "", "App", "App/BIN"},
                                           FolderCase{"BinBesideProgram", "App", "App/bin", "App", "App/bin"},
                                           FolderCase{"NoBinFolder", "App", "", "App", "App"}),
                         [](const auto &info) { return std::string(info.param.name); });

// CurrentPath is read when a session is created, so each value is set first and a new session is
// made after it.
TEST_F(SessionFolders, ConfigurationFolderFromTheRegistry) {
    MakeDir(QStringLiteral("App"));
    SetRegValue(QStringLiteral("CurrentPath"), Tmp(QStringLiteral("App/data")));
    {
        TInfoUserDossier s(Tmp(QStringLiteral("App")));
        EXPECT_EQ(s.Configpath(), Tmp(QStringLiteral("App"))) << "the DATA folder, any case, is replaced";
        EXPECT_EQ(RegValue(QStringLiteral("CurrentPath")), Tmp(QStringLiteral("App")));
    }
    // The trailing slash is dropped from Configpath but stays in the registry, which shows that an
    // accepted value is not rewritten. The Conf folder did not exist: the session makes it along
    // with Update.
    SetRegValue(QStringLiteral("CurrentPath"), Tmp(QStringLiteral("Conf/")));
    TInfoUserDossier s(Tmp(QStringLiteral("App")));
    EXPECT_EQ(s.Configpath(), Tmp(QStringLiteral("Conf")));
    EXPECT_TRUE(QDir(Tmp(QStringLiteral("Conf/Update"))).exists());
    EXPECT_EQ(RegValue(QStringLiteral("CurrentPath")), Tmp(QStringLiteral("Conf/")))
        << "a valid value is kept";

    s.SetConfigpath(Tmp(QStringLiteral("Autre/")));
    // Stores the path set just above. This time the registry receives it without the slash.
    s.UpdateRegisters();
    EXPECT_EQ(s.Configpath(), Tmp(QStringLiteral("Autre")));
    EXPECT_EQ(RegValue(QStringLiteral("CurrentPath")), Tmp(QStringLiteral("Autre")));
}

TEST_F(SessionFolders, UserSettingsInTheRegistry) {
    MakeDir(QStringLiteral("App"));
    TInfoUserDossier s(Tmp(QStringLiteral("App")));
    EXPECT_EQ(s.DefaultUserName(), QStringLiteral("ADMIN"));
    s.SetDefaultUserName(QStringLiteral("martin"));
    EXPECT_EQ(RegValue(QStringLiteral("username")), QStringLiteral("MARTIN"));
    // The superuser's name is refused whatever its case. Neither this call nor the next one
    // raises; the name kept before them simply remains.
    s.SetDefaultUserName(QStringLiteral("PostGres"));
    s.SetDefaultUserName(QString());
    EXPECT_EQ(s.DefaultUserName(), QStringLiteral("MARTIN"))
        << "the superuser and an empty name are never kept";

    EXPECT_FALSE(s.CheckVelmorUpdateVersion());
    EXPECT_TRUE(s.ToggleCheckVelmorUpdateVersion());
    EXPECT_EQ(RegValue(QStringLiteral("CheckVersionUpdate")), QStringLiteral("1"));
    // A second session on the same folder must see the toggle, which proves it went through the
    // registry and not just through the memory of the first.
    EXPECT_TRUE(TInfoUserDossier(Tmp(QStringLiteral("App"))).CheckVelmorUpdateVersion())
        << "read at creation";
    SetRegValue(QStringLiteral("CheckVersionUpdate"), QStringLiteral("oui"));
    // The value was changed behind the session's back, so it has to be loaded again before it
    // counts.
    EXPECT_FALSE(s.LoadCheckVelmorUpdateVersion()) << "a value that is no number reads as off";

    // The empty first argument leaves the configuration folder as it was, as the last check
    // confirms.
    s.SetCurPath(QString(), QStringLiteral("127.0.0.1:5432/param"));
    EXPECT_EQ(s.ParamDbPath(), QStringLiteral("127.0.0.1:5432/param"));
    EXPECT_EQ(RegValue(QStringLiteral("ParamDBPath")), QStringLiteral("127.0.0.1:5432/param"));
    EXPECT_EQ(s.Configpath(), Tmp(QStringLiteral("App")));
}

TEST_F(SessionFolders, BackupSettings) {
    MakeDir(QStringLiteral("App/bin"));
    TInfoUserDossier s(Tmp(QStringLiteral("App/bin")));
    // The three outputs start with values that differ from the defaults, so a call that left one
    // untouched would be noticed.
    QString path = QStringLiteral("x");
    TDateTime interval = 9;
    int32_t keep = 0;
    s.GetParamBackupFromRegistry(QStringLiteral("compta"), path, interval, keep);
    EXPECT_EQ(path, QString());
    EXPECT_EQ(interval, 0);
    EXPECT_EQ(keep, 30);
    // The default backup folder lies under the root, not under bin, and asking for it creates it.
    s.SetDossierDbPath(QStringLiteral("127.0.0.1:5432/compta"));
    EXPECT_EQ(s.PathBackup(), Tmp(QStringLiteral("App/BackupDB")));
    EXPECT_TRUE(QDir(s.PathBackup()).exists()) << "created on the spot";

    s.SetParamBackupToRegistry(QStringLiteral("compta"), Tmp(QStringLiteral("Sauv")), 0, 10);
    // The file belongs in the program folder, App/bin, while the default backup folder is under
    // App.
    EXPECT_FALSE(QFile::exists(Tmp(QStringLiteral("App/bin/backup.ini")))) << "no interval, nothing written";

    const TDateTime sixHours = DateTime::EncodeTime(6, 0, 0);
    s.SetParamBackupToRegistry(QStringLiteral("compta"), Tmp(QStringLiteral("Sauv")), sixHours, 10);
    // Settings saved under "compta" are found again from a full connection path, because the
    // section is the database name at its end. Two servers with a database of the same name would
    // therefore share one section.
    s.GetParamBackupFromRegistry(QStringLiteral("10.0.0.5:5432/compta"), path, interval, keep);
    EXPECT_EQ(path, Tmp(QStringLiteral("Sauv"))) << "both paths share the section compta";
    EXPECT_DOUBLE_EQ(interval, sixHours);
    EXPECT_EQ(keep, 10);
    EXPECT_EQ(s.PathBackup(), Tmp(QStringLiteral("Sauv")));
    TIniFile ini(Tmp(QStringLiteral("App/bin/backup.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("compta"), QStringLiteral("DATABASE"), QString()),
              QStringLiteral("compta"));

    // Damages only the interval. The path is read before it and survives, the interval falls back
    // to 0, and the number to keep returns to its default of 30 although 10 is still stored.
    ini.WriteString(QStringLiteral("compta"), QStringLiteral("INTERVAL"), QStringLiteral("six heures"));
    s.GetParamBackupFromRegistry(QStringLiteral("compta"), path, interval, keep);
    EXPECT_EQ(path, Tmp(QStringLiteral("Sauv"))) << "bad content keeps what was read before it";
    EXPECT_EQ(interval, 0);
    EXPECT_EQ(keep, 30);
}

// Looks at the user, password and parameters placed on the connection object, which is reused from
// call to call so that leftovers of the previous one would show.
TEST_F(SessionFolders, ConnectionsAsUserAndAsSuperuser) {
    MakeDir(QStringLiteral("App"));
    TInfoUserDossier s(Tmp(QStringLiteral("App")));
    s.SetUsername(QStringLiteral("MARTIN"));
    s.SetMotpasse(QStringLiteral("mdp-martin"));
    TKvPgDataBase db;
    s.Connect(&db, QStringLiteral("10.0.0.5:5433/compta"), false);
    EXPECT_EQ(db.UserName(), QStringLiteral("MARTIN"));
    EXPECT_EQ(db.Password(), QStringLiteral("mdp-martin"));
    // A user named in the path must not be paired with the session's password, which belongs to
    // MARTIN.
    s.Connect(&db, QStringLiteral("paul@10.0.0.5/compta"), false);
    EXPECT_EQ(db.UserName(), QStringLiteral("paul"));
    EXPECT_EQ(db.Password(), QString()) << "the path's user logs in with the path's (empty) password";

    s.SetLectureSeule(true);
    s.Connect(&db, QStringLiteral("compta"), false);
    EXPECT_EQ(db.Parametres(), QStringList({QStringLiteral("options=-c default_transaction_read_only=on")}));
    // Same object, right after a read-only connection: the option set by Connect has to be
    // cleared, not merely left unset.
    s.ConnectRoot(&db, QStringLiteral("compta"), false);
    EXPECT_TRUE(db.Parametres().isEmpty()) << "the superuser is never read-only";
    EXPECT_EQ(db.UserName(), QStringLiteral("postgres"));
    EXPECT_EQ(db.Password(), QString()) << "no built-in superuser password";
    s.Connect(nullptr, QStringLiteral("compta"), true); // nothing happens

    QString error;
    // An empty path is refused with a message in the output argument, not with an exception.
    EXPECT_FALSE(s.TestConnect(QString(), error));
    EXPECT_EQ(error, QStringLiteral("nom de la base de données vide"));
}

TEST_F(SessionFolders, SuperuserPasswordFromAPrivateFile) {
    const QString file = SuperUserPasswordFile();
    EXPECT_EQ(file, Tmp(QStringLiteral("registry/superuser.pw")));
    MakeDir(QStringLiteral("registry"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("s3cret-root\n");
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(SuperUserPassword(), QString()) << "a file others may read is ignored";
    // Called between the two reads so that the second looks at the file again and does not rest on
    // the first answer.
    OublierSuperUserPassword();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // The line feed that ends the file is not part of the password.
    EXPECT_EQ(SuperUserPassword(), QStringLiteral("s3cret-root"));

    MakeDir(QStringLiteral("App"));
    TInfoUserDossier s(Tmp(QStringLiteral("App")));
    TKvPgDataBase db;
    s.ConnectRoot(&db, QStringLiteral("compta"), false);
    EXPECT_EQ(db.Password(), QStringLiteral("s3cret-root"));
    // A user and password given in the path win over those of the superuser file.
    s.ConnectRoot(&db, QStringLiteral("admin:autre@h/compta"), false);
    EXPECT_EQ(db.UserName(), QStringLiteral("admin"));
    EXPECT_EQ(db.Password(), QStringLiteral("autre"));
}

TEST_F(SessionFolders, MovingAnExistingFileAside) {
    MakeDir(QStringLiteral("App"));
    TInfoUserDossier s(Tmp(QStringLiteral("App")));
    const QString name = Tmp(QStringLiteral("export.csv"));
    EXPECT_TRUE(s.FileExistRename(name, true)) << "no file: nothing to do";
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // No session interface is installed yet, so the question gets no answer. That counts as No,
    // and the file stays in place.
    EXPECT_FALSE(s.FileExistRename(name, true)) << "nobody answered Yes";
    EXPECT_TRUE(QFile::exists(name));
    // Answers Yes and keeps the question, so that its wording can be checked afterwards.
    struct TOui : IInterfaceSession {
        QString asked;
        bool Confirmer(const QString &q) override {
            asked = q;
            return true;
        }
    } oui;
    {
        // Installed for this block only. The object it points to is declared outside and so
        // outlives the installation.
        const TInstallation<IInterfaceSession, InstallerInterfaceSession> installee(&oui);
        EXPECT_TRUE(s.FileExistRename(name, true));
    }
    EXPECT_EQ(oui.asked, QStringLiteral("Attention le fichier: ") + name +
                             QStringLiteral(" existe déja. Voulez-vous le remplacer?"));
    EXPECT_FALSE(QFile::exists(name));
    // The old file is renamed in its own folder, not deleted: exactly one "export-….csv" must be
    // there once "export.csv" is gone.
    EXPECT_EQ(QDir(Tmp(QString())).entryList({QStringLiteral("export-*.csv")}).size(), 1);
}

} // namespace
