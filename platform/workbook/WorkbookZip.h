#pragma once
// The zip containers of .xlsx and .ods files, read and written with minizip: the library the
// grid export's xlsx writer loads too, so that the two never disagree on whose zip functions run.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TWbZipReader {
public:
    explicit TWbZipReader(const QString &AFileName, const QString &AKind);
    ~TWbZipReader();
    TWbZipReader(const TWbZipReader &) = delete;
    TWbZipReader &operator=(const TWbZipReader &) = delete;

    // The part's bytes; a missing part raises when required, else gives empty bytes.
    QByteArray Part(const QString &AName, bool ARequired);

private:
    QString FFileName;
    void *FZip = nullptr;
};

class TWbZipWriter {
public:
    explicit TWbZipWriter(const QString &AFileName);
    ~TWbZipWriter();
    TWbZipWriter(const TWbZipWriter &) = delete;
    TWbZipWriter &operator=(const TWbZipWriter &) = delete;

    // AStored: kept uncompressed (the "mimetype" part of an .ods file must be).
    void Add(const QString &AName, const QByteArray &AData, bool AStored = false);
    // Closes the file; raises when the last bytes could not be written.
    void Close();

private:
    QString FFileName;
    void *FZip = nullptr;
};

namespace Workbook {
[[noreturn]] void Unreadable(const QString &AFileName, const QString &AReason);
[[noreturn]] void Unwritable(const QString &AFileName, const QString &AReason);
// What a part may inflate to: far above any real sheet, far below what would take the machine
// down.
constexpr qsizetype MaxPart = 512 * 1024 * 1024;
} // namespace Workbook
