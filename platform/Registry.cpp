/*
 * Keeps a tree of named keys and values in an INI file through QSettings. Resolve turns a key path
 * into lower-case group names joined by '/', and ValueKey finds a value's entry whatever the case
 * of its name; both start from FCurrent, the open key. The QSettings is opened at first use, and
 * writes and deletions end in Sync, which saves at once and raises when access to the file fails.
 * The storage path is shared by the whole process under a lock, while the open key belongs to one
 * object.
 */
#include "platform/Registry.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <mutex>

namespace {

std::mutex gStorageLock;
QString gStorageFile;

// The marker entry of a key that exists without values; the encoding of value names below
// never produces a lone '%'.
const QString KeyMarker = QStringLiteral("%");

QString DefaultStorageFile() {
    // Built only for the path it reports; Settings opens that path itself, in INI format.
    const QSettings native(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmor"),
                           QStringLiteral("registry"));
    return native.fileName();
}

// Lower case, and the characters that QSettings reads as separators kept out of the name.
QString EncodeName(const QString &AName) {
    if (AName.isEmpty())
        return QStringLiteral("%00"); // the key's default value
    // '%' must be escaped first, or the '%' of the other escapes would be escaped again: "A/B%"
    // gives "a%2Fb%25".
    QString s = AName.toLower();
    s.replace(QLatin1Char('%'), QStringLiteral("%25"));
    s.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    s.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return s;
}

// A value's name keeps its case as typed (it is found again ignoring case).
QString EncodeValueName(const QString &AName) {
    if (AName.isEmpty())
        return QStringLiteral("%00");
    QString s = AName;
    s.replace(QLatin1Char('%'), QStringLiteral("%25"));
    s.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    s.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return s;
}

QString DecodeName(const QString &AName) {
    if (AName == QLatin1String("%00"))
        return QString();
    QString s = AName;
    s.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    s.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    // '%25' comes last, the reverse of the encoding: "%252F" then gives back "%2F" and not "/".
    s.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return s;
}

QString Join(const QString &a, const QString &b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char('/') + b;
}

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

void TRegistry::SetStorageFile(const QString &AFileName) {
    std::lock_guard<std::mutex> g(gStorageLock);
    gStorageFile = AFileName;
}

QString TRegistry::StorageFile() {
    {
        // The lock covers only the shared name and is released before the default path is worked
        // out.
        std::lock_guard<std::mutex> g(gStorageLock);
        if (!gStorageFile.isEmpty())
            return gStorageFile;
    }
    return DefaultStorageFile();
}

QString TRegistry::StorageFolder() {
    return QFileInfo(StorageFile()).absolutePath();
}

// Opens the file at the first call and keeps it: a later SetStorageFile does not move an object
// that has already opened its storage.
QSettings &TRegistry::Settings() const {
    if (!FSettings) {
        const QString file = StorageFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        FSettings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    return *FSettings;
}

// A leading separator starts from the root, anything else from the open key. With "software/app"
// open, "Sub\X" gives "software/app/sub/x" and "\Other" gives "other". Empty segments are dropped,
// so an empty key means the open key and "\" alone the root, returned as an empty path.
QString TRegistry::Resolve(const QString &AKey) const {
    const bool absolute = AKey.startsWith(QLatin1Char('\\')) || AKey.startsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString &p :
         QString(AKey).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
        const QString seg = p.trimmed();
        if (!seg.isEmpty())
            parts << EncodeName(seg);
    }
    return Join(absolute ? QString() : FCurrent, parts.join(QLatin1Char('/')));
}

QString TRegistry::ValueKey(const QString &AName) const {
    // The name as stored when a value of that name, in any case, exists (values written before
    // names kept their case are in lower case); else as typed.
    const QString typed = EncodeValueName(AName);
    QSettings &s = Settings();
    // The exact spelling is tried first, which avoids listing the key's values in the usual case.
    if (s.contains(Join(FCurrent, typed)))
        return Join(FCurrent, typed);
    if (!FCurrent.isEmpty())
        s.beginGroup(FCurrent);
    const QStringList keys = s.childKeys();
    // The group is closed before any return: the QSettings is shared by all methods, and a group
    // left open would prefix every later path.
    if (!FCurrent.isEmpty())
        s.endGroup();
    for (const QString &k : keys)
        if (k != KeyMarker && DecodeName(k).compare(AName, Qt::CaseInsensitive) == 0)
            return Join(FCurrent, k);
    return Join(FCurrent, typed);
}

bool TRegistry::KeyExists(const QString &AKey) const {
    const QString path = Resolve(AKey);
    // The root has no entry of its own and counts as existing.
    if (path.isEmpty())
        return true;
    QSettings &s = Settings();
    s.beginGroup(path);
    // allKeys also looks into subgroups, so a key holding only subkeys exists; an empty one exists
    // through its marker.
    const bool exists = !s.allKeys().isEmpty();
    s.endGroup();
    return exists;
}

bool TRegistry::OpenKey(const QString &AKey, bool ACanCreate) {
    const QString path = Resolve(AKey);
    if (!KeyExists(AKey)) {
        // FCurrent is untouched here, so after a refusal the key opened before stays open.
        if (!ACanCreate)
            return false;
        // An INI file has no empty groups: without this entry the new key would not be found
        // again.
        Settings().setValue(Join(path, KeyMarker), QString());
        FCurrent = path;
        FReadOnly = false;
        Sync();
        return true;
    }
    FCurrent = path;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &AKey) {
    if (!OpenKey(AKey, false))
        return false;
    // Set after OpenKey, which resets it to false.
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    // Tests the pointer instead of calling Settings, so that closing an object never used does not
    // create the storage folder.
    if (FSettings)
        FSettings->sync();
    FCurrent.clear();
    FReadOnly = false;
}

bool TRegistry::DeleteKey(const QString &AKey) {
    const QString path = Resolve(AKey);
    // The root cannot be deleted; for any other key, remove takes its values and subkeys along.
    if (path.isEmpty() || !KeyExists(AKey))
        return false;
    Settings().remove(path);
    Sync();
    return true;
}

QStringList TRegistry::GetKeyNames() const {
    QSettings &s = Settings();
    if (!FCurrent.isEmpty())
        s.beginGroup(FCurrent);
    QStringList names;
    // Names come back as Resolve stored them, in lower case.
    for (const QString &g : s.childGroups())
        names << DecodeName(g);
    if (!FCurrent.isEmpty())
        s.endGroup();
    return names;
}

bool TRegistry::ValueExists(const QString &AName) const {
    return Settings().contains(ValueKey(AName));
}

bool TRegistry::DeleteValue(const QString &AName) {
    if (!ValueExists(AName))
        return false;
    QSettings &s = Settings();
    s.remove(ValueKey(AName));
    // Without the marker, removing the last value would make KeyExists false for a key without
    // subkeys. The root needs none.
    if (!FCurrent.isEmpty() && !s.contains(Join(FCurrent, KeyMarker)))
        s.setValue(Join(FCurrent, KeyMarker), QString()); // the key itself stays
    Sync();
    return true;
}

QStringList TRegistry::GetValueNames() const {
    QSettings &s = Settings();
    if (!FCurrent.isEmpty())
        s.beginGroup(FCurrent);
    QStringList names;
    for (const QString &k : s.childKeys())
        if (k != KeyMarker)
            names << DecodeName(k);
    if (!FCurrent.isEmpty())
        s.endGroup();
    return names;
}

// A missing value reads as an empty string, whereas ReadInteger raises for it.
QString TRegistry::ReadString(const QString &AName) const {
    return Settings().value(ValueKey(AName)).toString();
}

void TRegistry::WriteString(const QString &AName, const QString &AValue) {
    if (FReadOnly)
        throw ERegistryException(
            QStringLiteral("Impossible d'écrire la valeur '%1' : clé ouverte en lecture seule").arg(AName));
    // ValueKey returns the spelling already stored, so writing "WIDTH" after "Width" updates one
    // entry and keeps the first name.
    Settings().setValue(ValueKey(AName), AValue);
    Sync();
}

int TRegistry::ReadInteger(const QString &AName) const {
    const QVariant v = Settings().value(ValueKey(AName));
    bool ok = false;
    // The value is parsed from its text, blanks around it ignored: " 12 " gives 12. A missing
    // value, other text or a number beyond int leaves ok false and raises.
    const int n = v.isValid() ? v.toString().trimmed().toInt(&ok) : 0;
    if (!ok)
        throw ERegistryException(QStringLiteral("Type de donnée incorrect pour '%1'").arg(AName));
    return n;
}

void TRegistry::WriteInteger(const QString &AName, int AValue) {
    // Passing through WriteString brings the read-only check and the immediate save.
    WriteString(AName, QString::number(AValue));
}

bool TRegistry::ReadBool(const QString &AName) const {
    // Any integer other than 0 is true; text such as "true" raises, as in ReadInteger.
    return ReadInteger(AName) != 0;
}

void TRegistry::WriteBool(const QString &AName, bool AValue) {
    WriteInteger(AName, AValue ? 1 : 0);
}

void TRegistry::Sync() {
    QSettings &s = Settings();
    s.sync();
    // The status is known only after sync, which does the actual file access. A format error does
    // not raise here.
    if (s.status() == QSettings::AccessError)
        throw ERegistryException(
            QStringLiteral("Impossible d'écrire dans le registre : %1").arg(s.fileName()));
}
