// The session's folders, its values in the current user's registry, the backup settings of
// "backup.ini" and its small file operations.

#include "data/InterfaceSession.h"
#include "data/KvFileUtils.h"
#include "data/KvPgText.h"
#include "data/KvSession.h"
#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QObject>

// Built during static initialisation, so static objects of other source files may not count on it
// being filled yet. Every registry access below opens this one key, creating it when absent.
const QString TInfoUserDossier::CleRegistre = QStringLiteral("SOFTWARE\\VL7");
// The saving and the reading of the backup settings both join this name to FbinPath, so changing
// the bin folder also changes which file they use.
const QString TInfoUserDossier::FichierBackup = QStringLiteral("backup.ini");

namespace {

// Removes one trailing slash or backslash, so that "/Update" and the like can be appended without
// doubling it. A path of a single character, such as the root "/", stays whole.
QString SansSeparateurFinal(QString path) {
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Compares the cleaned texts without regard to case and never looks at the disk: "C:/VL7/./data"
// equals "C:/VL7/DATA", but two links to one folder count as different.
bool MemeDossier(const QString &a, const QString &b) {
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// mkpath also creates the missing parents and succeeds when the folder already exists, so callers
// can repeat this freely. A real failure raises.
void CreerDossier(const QString &path) {
    if (!QDir().mkpath(path))
        throw EInOutError(QStringLiteral("Impossible de créer le dossier %1").arg(path));
}

} // namespace

// Derives every folder from the program's own, except the configuration folder, which the registry
// may place elsewhere. Registry and folder failures raise and leave the later members unset.
void TInfoUserDossier::InitialiserRepertoires(const QString &AProgramFolder) {
    const QString program = SansSeparateurFinal(QDir::cleanPath(AProgramFolder));
    const bool programIsBin =
        QFileInfo(program).fileName().compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0;
    // The root is the parent when the program runs from a "bin" folder: "C:/VL7/bin" gives
    // "C:/VL7". Started from "C:/VL7" itself, the root is that folder and FbinPath becomes
    // "C:/VL7/bin" only if it exists.
    const QString root = programIsBin ? QFileInfo(program).absolutePath() : program;
    const QString bin = root + QStringLiteral("/bin");
    FbinPath = !programIsBin && QFileInfo(bin).isDir() ? bin : program;

    TRegistry reg;
    // The key is required here, so a failure raises, whereas the smaller registry methods below
    // carry on without it.
    if (!reg.OpenKey(CleRegistre, true))
        throw ERegistryException(QStringLiteral("Impossible d'ouvrir la clé de registre ") + CleRegistre);
    QString config = root;
    bool rewrite = true;
    if (reg.ValueExists(QStringLiteral("CurrentPath"))) {
        const QString value = SansSeparateurFinal(reg.ReadString(QStringLiteral("CurrentPath")));
        // An empty value, or one naming the DATA folder under the root or the program, is not
        // accepted as configuration folder: the root replaces it and is written back. Another
        // value is kept as it stands.
        if (!value.isEmpty() && !MemeDossier(value, root + QStringLiteral("/DATA")) &&
            !MemeDossier(value, program + QStringLiteral("/DATA"))) {
            config = value;
            rewrite = false;
        }
    }
    if (rewrite)
        reg.WriteString(QStringLiteral("CurrentPath"), root);
    reg.CloseKey();

    CreerDossier(config);
    // Set only once the folder exists; FUpdateVersionPath is built from it below, so this has to
    // come first.
    FConfigpath = config;
    CreerDossier(FbinPath);
    // Only the path is worked out; unlike its neighbours this folder is not created here.
    FSymmetricPath = root + QStringLiteral("/symmetric");
    FScriptPath = root + QStringLiteral("/Scripts");
    CreerDossier(FScriptPath);
    FLogPath = root + QStringLiteral("/Logs");
    CreerDossier(FLogPath);
    FUpdateVersionPath = FConfigpath + QStringLiteral("/Update");
    CreerDossier(FUpdateVersionPath);
    // Needs FLogPath. The name is fixed here once, so AddLogError keeps appending to the same file
    // until the folders are worked out again.
    FErrorLogFileName = TimestampedFileName(FLogPath + QStringLiteral("/vl7.log"));
}

// Falls back to "ADMIN" when the key cannot be opened or holds no name; an empty stored name is
// returned as it is.
QString TInfoUserDossier::DefaultUserName() const {
    TRegistry reg;
    if (reg.OpenKey(CleRegistre, true) && reg.ValueExists(QStringLiteral("username")))
        return reg.ReadString(QStringLiteral("username"));
    return QStringLiteral("ADMIN");
}

void TInfoUserDossier::SetDefaultUserName(const QString &Value) {
    // Upper case follows the default locale. An empty name and the PostgreSQL superuser's are
    // ignored, so neither replaces the stored default.
    const QString name = QLocale().toUpper(Value);
    if (name.isEmpty() || name.compare(QLatin1String("POSTGRES"), Qt::CaseInsensitive) == 0)
        return;
    TRegistry reg;
    if (reg.OpenKey(CleRegistre, true))
        reg.WriteString(QStringLiteral("username"), name);
}

void TInfoUserDossier::SetCheckVelmorUpdateVersion(bool Value) {
    // The session takes the value before the registry is tried, so the choice holds for this run
    // even when the key cannot be opened.
    FCheckVelmorUpdateVersion = Value;
    TRegistry reg;
    if (reg.OpenKey(CleRegistre, true))
        reg.WriteBool(QStringLiteral("CheckVersionUpdate"), Value);
}

// A missing key or value counts as off, and the result replaces the session's own value.
bool TInfoUserDossier::LoadCheckVelmorUpdateVersion() {
    TRegistry reg;
    bool value = false;
    if (reg.OpenKey(CleRegistre, true) && reg.ValueExists(QStringLiteral("CheckVersionUpdate"))) {
        try {
            value = reg.ReadBool(QStringLiteral("CheckVersionUpdate"));
        } catch (const ERegistryException &) {
            value = false; // not a number: the setting is off
        }
    }
    FCheckVelmorUpdateVersion = value;
    return value;
}

bool TInfoUserDossier::ToggleCheckVelmorUpdateVersion() {
    // Flips the value in memory, not the stored one: unless LoadCheckVelmorUpdateVersion has run
    // or the value was set, it starts from false.
    SetCheckVelmorUpdateVersion(!FCheckVelmorUpdateVersion);
    return FCheckVelmorUpdateVersion;
}

void TInfoUserDossier::UpdateRegisters() {
    // The member itself loses its final separator, so memory and registry hold the same text. An
    // empty path leaves the registry alone.
    FConfigpath = SansSeparateurFinal(FConfigpath);
    if (FConfigpath.isEmpty())
        return;
    TRegistry reg;
    if (reg.OpenKey(CleRegistre, true))
        reg.WriteString(QStringLiteral("CurrentPath"), FConfigpath);
}

// An empty argument leaves its path unchanged. Each member follows its registry write, so when the
// key cannot be opened neither the session nor the registry changes.
void TInfoUserDossier::SetCurPath(const QString &pth, const QString &dbPPath) {
    TRegistry reg;
    if (!reg.OpenKey(CleRegistre, true))
        return;
    if (!pth.isEmpty()) {
        reg.WriteString(QStringLiteral("CurrentPath"), pth);
        FConfigpath = pth;
    }
    if (!dbPPath.isEmpty()) {
        reg.WriteString(QStringLiteral("ParamDBPath"), dbPPath);
        FParamDbPath = dbPPath;
    }
}

QString TInfoUserDossier::SectionBackup(const QString &AdbFileName) const {
    // Only the last dot and what follows are cut: "ventes.2024.bak" gives the section
    // "ventes.2024". Databases that differ only in folder or final suffix share one section.
    return QFileInfo(::GetPathDatabase(AdbFileName).FDatabaseName).completeBaseName();
}

void TInfoUserDossier::SetParamBackupToRegistry(const QString &AdbFileName, const QString &ABackupPath,
                                                TDateTime AIntervalle, int32_t AKeepDays) {
    // Without a positive interval, a database and a target folder nothing is written, and settings
    // saved earlier stay.
    if (!(AIntervalle > 0) || AdbFileName.isEmpty() || ABackupPath.isEmpty())
        return;
    CreerDossier(FbinPath);
    TIniFile ini(FbinPath + QLatin1Char('/') + FichierBackup);
    const QString section = SectionBackup(AdbFileName);
    ini.WriteString(section, QStringLiteral("DATABASE"), ::GetPathDatabase(AdbFileName).FDatabaseName);
    ini.WriteString(section, QStringLiteral("BACKPATH"), ABackupPath);
    ini.WriteTime(section, QStringLiteral("INTERVAL"), AIntervalle);
    ini.WriteInteger(section, QStringLiteral("KEEPDAYS"), AKeepDays);
}

void TInfoUserDossier::GetParamBackupFromRegistry(const QString &AdbFileName, QString &ABackupPath,
                                                  TDateTime &AIntervalle, int32_t &AKeepDays) {
    // The outputs get their defaults first (no path, interval 0, 30 days), so a caller has usable
    // values even without a file.
    ABackupPath.clear();
    AIntervalle = 0;
    AKeepDays = 30;
    const QString file = FbinPath + QLatin1Char('/') + FichierBackup;
    if (!QFileInfo::exists(file))
        return;
    TIniFile ini(file);
    const QString section = SectionBackup(AdbFileName);
    try {
        // The order matters when a value cannot be read: an INTERVAL that raises leaves the path
        // already read, interval 0 and 30 days, even if KEEPDAYS is present.
        ABackupPath = ini.ReadString(section, QStringLiteral("BACKPATH"), QString());
        AIntervalle = ini.ReadTime(section, QStringLiteral("INTERVAL"), 0);
        AKeepDays = ini.ReadInteger(section, QStringLiteral("KEEPDAYS"), 30);
    } catch (const std::exception &e) {
        // Bad content: the values read so far stand.
        ErrorSink::Journaliser(e, QStringLiteral("backup.ini [") + section + QLatin1Char(']'));
    }
}

QString TInfoUserDossier::PathBackup() {
    QString path;
    TDateTime interval = 0;
    int32_t keep = 30;
    // Looks up the open dossier's section; the interval and the days kept are read but not used.
    // Without a stored path, "BackupDB" under the configuration folder serves, and it is not saved
    // as a setting.
    GetParamBackupFromRegistry(FDossierDbPath, path, interval, keep);
    if (path.isEmpty())
        path = FConfigpath + QStringLiteral("/BackupDB");
    CreerDossier(path);
    return path;
}

// A null exception is ignored. This goes through the error sink, while AddLogError writes the
// run's file itself.
void TInfoUserDossier::JournaliserErreur(const std::exception *E, const QString &context) {
    if (E)
        ErrorSink::Journaliser(*E, context);
}

void TInfoUserDossier::AddLogError(QObject *Sender, const std::exception &e) {
    // Nothing may escape from here, since callers are already handling an error. In the pattern
    // "mm" is the month and "nn" the minutes; a null sender leaves its class name empty.
    try {
        const QString crlf = QStringLiteral("\r\n");
        const QString text =
            PgText::FormatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn:ss"), DateTime::Now()) +
            QStringLiteral(": ") +
            (Sender ? QString::fromLatin1(Sender->metaObject()->className()) : QString()) + crlf +
            FTraceError + crlf + MessageException(e) + crlf + QString(65, QLatin1Char('-')) + crlf;
        AppendTextToFile(FErrorLogFileName, text);
    } catch (...) {
        // This writes the log itself: the debugger output is all that is left.
        qWarning("VELMOR7 AddLogError : le journal n'a pas pu être écrit");
    }
}

// True means the name is free to write to; false comes only from the user's refusal. Without the
// shell's hooks a prompt is answered No, so the result is false.
bool TInfoUserDossier::FileExistRename(const QString &AfileName, bool Aprompt) {
    if (!QFileInfo::exists(AfileName))
        return true;
    if (Aprompt) {
        const bool oui =
            InterfaceSession().Confirmer(QStringLiteral("Attention le fichier: ") + AfileName +
                                         QStringLiteral(" existe déja. Voulez-vous le remplacer?"));
        if (!oui)
            return false;
    }
    QFile f(AfileName);
    const QString target = TimestampedFileName(AfileName);
    // The old file is kept under a timestamped name, not deleted. QFile::rename does not
    // overwrite, so an existing target raises as well.
    if (!f.rename(target))
        throw EOSError(
            int(f.error()),
            QStringLiteral("Impossible de renommer %1 en %2 : %3").arg(AfileName, target, f.errorString()));
    return true;
}

bool TInfoUserDossier::ChoisirRepertoire(QObject *AOwner, QString &APath) {
    // False without the shell's folder dialog.
    return InterfaceSession().ChoisirRepertoire(AOwner, APath);
}
