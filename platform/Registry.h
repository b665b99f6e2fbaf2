#pragma once
// The current user's registry: keys holding named values, kept in one settings file of the user
// (QSettings, ini text). Key paths are written as the program names them ("SOFTWARE\VL7",
// "\Software\VELMOR7\Locals"); like the registry they ignore case: keys are stored in lower
// case, value names as first typed (and found again whatever their case). A key opened with
// creation exists even while it holds no value.

#include "platform/Exception.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class QSettings;

// A value that is missing, of the wrong kind, or that could not be written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERegistryException"); }
};

class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // A path starting with '\' starts from the root, any other from the open key (the root when
    // none is open). False when the key does not exist and may not be created.
    bool OpenKey(const QString &AKey, bool ACanCreate);
    bool OpenKeyReadOnly(const QString &AKey);
    void CloseKey();
    // The open key's normalised path ("software/vl7"), '' at the root.
    const QString &CurrentPath() const { return FCurrent; }

    bool KeyExists(const QString &AKey) const;
    bool DeleteKey(const QString &AKey);
    QStringList GetKeyNames() const;

    // Values of the open key.
    bool ValueExists(const QString &AName) const;
    bool DeleteValue(const QString &AName);
    QStringList GetValueNames() const;
    // '' when the value is missing.
    QString ReadString(const QString &AName) const;
    void WriteString(const QString &AName, const QString &AValue);
    // Raise ERegistryException when the value is missing or is not a whole number.
    int ReadInteger(const QString &AName) const;
    void WriteInteger(const QString &AName, int AValue);
    // Booleans are kept as the integers 0 and 1; any non-zero integer reads as true.
    bool ReadBool(const QString &AName) const;
    void WriteBool(const QString &AName, bool AValue);

    // Where the values of the whole process are kept: the user's settings folder by default;
    // tests point it at a file of a temporary folder. An empty name restores the default.
    static void SetStorageFile(const QString &AFileName);
    static QString StorageFile();
    // The folder of that file: the user's private settings folder.
    static QString StorageFolder();

private:
    QSettings &Settings() const;
    QString Resolve(const QString &AKey) const;
    QString ValueKey(const QString &AName) const;
    void Sync();

    mutable std::unique_ptr<QSettings> FSettings;
    QString FCurrent;
    bool FReadOnly = false;
};
