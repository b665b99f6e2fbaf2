#pragma once
// A plain Windows ini file ("backup.ini", "MEDIAPUB.INI"): [section] lines followed by
// key=value lines. Every call reads the file and every write puts it back at once, touching only
// the line it changes: comments, blank lines, order, line ends and the text's encoding (UTF-8,
// with or without byte-order mark, or an 8-bit code page) stay as they were. Section and key
// names ignore case; values are read trimmed, without the quotes that may surround them.

#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString &AFileName) : FFileName(AFileName) {}

    const QString &FileName() const { return FFileName; }

    bool SectionExists(const QString &ASection) const;
    bool ValueExists(const QString &ASection, const QString &AIdent) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &ASection) const; // key names

    QString ReadString(const QString &ASection, const QString &AIdent, const QString &ADefault) const;
    // The default when missing or not a whole number.
    int ReadInteger(const QString &ASection, const QString &AIdent, int ADefault) const;
    // "1" is true, "0" false, anything else the default.
    bool ReadBool(const QString &ASection, const QString &AIdent, bool ADefault) const;
    // A time of day written as h:n[:s] with the application's time separator; the default when
    // missing; EConvertError when the text is not a time.
    TDateTime ReadTime(const QString &ASection, const QString &AIdent, TDateTime ADefault) const;

    // Raise EFCreateError when the file cannot be written.
    void WriteString(const QString &ASection, const QString &AIdent, const QString &AValue);
    void WriteInteger(const QString &ASection, const QString &AIdent, int AValue);
    void WriteBool(const QString &ASection, const QString &AIdent, bool AValue);
    // hh:nn:ss with the application's time separator (the day part is dropped).
    void WriteTime(const QString &ASection, const QString &AIdent, TDateTime AValue);

    void EraseSection(const QString &ASection);
    void DeleteKey(const QString &ASection, const QString &AIdent);

    // The time text of WriteTime, and its reading (false when the text is not a time).
    static QString TimeText(TDateTime AValue);
    static bool TryTextToTime(const QString &AText, TDateTime &AOut);

private:
    struct Content;
    Content Load() const;
    void Save(const Content &c) const;

    QString FFileName;
};
