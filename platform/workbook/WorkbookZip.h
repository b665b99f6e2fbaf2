#pragma once
// The zip containers of .xlsx and .ods files, read and written with minizip: the library the
// grid export's xlsx writer loads too, so that the two never disagree on whose zip functions run.

#include "platform/Exception.h"
#include "platform/workbook/Workbook.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <exception>
#include <new>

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

// Counts the cells a reader makes against MaxCells, before it makes them.
class TWbCellBudget {
public:
    explicit TWbCellBudget(const QString &AFileName, qint64 ABefore = 0)
        : FFileName(AFileName), FCells(ABefore) {}
    void Add(qint64 ACells) {
        if (ACells > MaxCells - FCells)
            Refuse();
        FCells += ACells;
    }
    [[noreturn]] void Refuse() const;

private:
    QString FFileName;
    qint64 FCells;
};

// Runs a reader's body: its own errors go through, a lack of memory or any other failure becomes
// the reader's error naming the file (no other exception leaves a reader); ACleanup then empties
// what was half read.
template <class F, class C> void Read(const QString &AFileName, F &&ABody, C &&ACleanup) {
    try {
        try {
            ABody();
        } catch (const ::Exception &) {
            throw;
        } catch (const std::bad_alloc &) {
            Unreadable(AFileName, QStringLiteral("la mémoire ne suffit pas pour le lire"));
        } catch (const std::exception &e) {
            Unreadable(AFileName, QString::fromLocal8Bit(e.what()));
        }
    } catch (...) {
        ACleanup();
        throw;
    }
}
} // namespace Workbook
