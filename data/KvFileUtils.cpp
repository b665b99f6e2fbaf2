/*
 * Appends text to UTF-8 log files, converts older ones to UTF-8 with a byte-order mark, and builds
 * time-stamped names. An append opens and checks the file, waits for an exclusive lock, then
 * writes the whole record; closing the descriptor ends the lock. A conversion reads the whole
 * file, chooses between UTF-8 and Windows-1252, and replaces the file in one step. Conversion
 * takes no lock, so it belongs at a time when nobody is appending to that file.
 */
#include "data/KvFileUtils.h"

#include "platform/FileErrors.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The array also holds a terminating zero, which is why its length is given as 3 wherever the mark
// is written.
const char Utf8Bom[] = "\xEF\xBB\xBF";

QString SysError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Closes the descriptor (which also drops the lock) when the append ends.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0)
            ::close(fd);
    }
};

// write may take only part of the data, so the loop advances by what was accepted, and a call
// interrupted by a signal is repeated. On false, errno still tells the cause and the caller puts
// it in its message.
bool WriteAll(int fd, const char *data, qsizetype len) {
    while (len > 0) {
        const ssize_t w = ::write(fd, data, size_t(len));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        len -= w;
    }
    return true;
}

} // namespace

int OpenLogFileForAppend(const QString &fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    // O_NONBLOCK: a pipe put in the log's place must not hold the program at the open.
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(path.constData(), flags);
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL makes creation succeed only when the name is still free, so a file that appears
        // between the two opens is never mistaken for a new one. Mode 0600 applies to creation
        // alone; an existing file keeps its own.
        fd = ::open(path.constData(), flags | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST) // made by someone else meanwhile: checked as any other
            fd = ::open(path.constData(), flags);
    }
    if (fd < 0)
        return -1;
    struct stat st {};
    // The checks read the open descriptor, not the path, so they concern the very file that will
    // be written even if the name is changed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EPERM;
        return -1;
    }
    return fd;
}

void AppendTextToFile(const QString &fileName, const QString &text) {
    const int fd = OpenLogFileForAppend(fileName);
    if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int err = errno;
        if (err == ENOENT) // the folder is missing: the file could not be made
            throw EFCreateError(
                QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(fileName, SysError(err)));
        throw EFOpenError(
            QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(fileName, SysError(err)));
    }
    FdGuard guard{fd};
    // Other writers of the program wait here; readers are not held up.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st {};
    // The size is read under the lock. Tested earlier, two writers could both find the file empty
    // and both write the mark.
    const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
    const QByteArray bytes = (empty ? QByteArray(Utf8Bom, 3) : QByteArray()) + text.toUtf8();
    if (!WriteAll(fd, bytes.constData(), bytes.size()))
        throw EInOutError(
            QStringLiteral("Écriture impossible dans le fichier « %1 » : %2").arg(fileName, SysError(errno)));
}

QString DecodeWindows1252(const QByteArray &bytes) {
    // 0x80 to 0x9F; the others are Latin-1.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // Each byte gives one character: 0x80 takes entry 0 of the table, U+20AC, while 0xE9 lies
        // outside it and stays U+00E9.
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

void ConvertFileToUtf8(const QString &fileName) {
    QFile in(fileName);
    if (!in.exists())
        return;
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(fileName, in.errorString()));
    const QByteArray bytes = in.readAll();
    in.close();
    if (bytes.startsWith(Utf8Bom))
        return;

    // Stateless makes a sequence cut short at the end of the file count as an error, so a last
    // byte 0xE9 alone sends the text to Windows-1252. Plain ASCII is valid UTF-8 and stays on the
    // first path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = DecodeWindows1252(bytes);

    // Written beside the file and renamed over it, so that a failure never loses the log.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throw EInOutError(
            QStringLiteral("Impossible de réécrire le fichier « %1 » : %2").arg(fileName, out.errorString()));
    // The results of the writes are not tested here: QSaveFile remembers a write error and commit
    // then fails, leaving the old file in place.
    out.write(Utf8Bom, 3);
    out.write(text.toUtf8());
    if (!out.commit())
        throw EInOutError(
            QStringLiteral("Impossible de réécrire le fichier « %1 » : %2").arg(fileName, out.errorString()));
}

QString TimestampedFileName(const QString &fileName, const QDateTime &at) {
    // The extension starts at the last dot of the last path element.
    qsizetype dot = -1;
    // Stopping at a separator keeps a dot in a folder name from being taken for the extension:
    // "/a.b/journal" has none, so the time goes at its end.
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            break;
        if (c == QLatin1Char('.')) {
            dot = i;
            break;
        }
    }
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString ext = dot < 0 ? QString() : fileName.mid(dot);
    const QDate d = at.date();
    const QTime t = at.time();
    return base + QStringLiteral("-") +
           QString::asprintf("%4.0d-%2.2d-%2.2d %2.2dh%2.2dmn%2.2ds", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second()) +
           ext;
}

QString TimestampedFileName(const QString &fileName) {
    return TimestampedFileName(fileName, QDateTime::currentDateTime());
}
