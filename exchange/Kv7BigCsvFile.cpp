#include "exchange/Kv7BigCsvFile.h"

#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qint64 MiB = 1024 * 1024;
// The largest block read or written at once, whatever capacity is asked for: a block that stays in
// the processor's cache is read, scanned and decoded several times faster than one that must go
// through memory (and page-faulted in) on each pass, and 1 MiB still means few system calls.
constexpr qint64 MaxBlock = MiB;

QString SysError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The first CR or LF in [p, end), or null.
const char *FindLineEnd(const char *p, const char *end) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (m)
            return p + __builtin_ctz(unsigned(m));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (IsLineEnd(*p))
            return p;
    return nullptr;
}

// FindLineEnd noting the places of marks.byte on the way (from p) and whether a double quote
// comes before the line end.
const char *FindLineEndMarking(const char *p, const char *end, TByteMarks &marks) {
    const char *const line = p;
    const char sep = marks.byte;
    // A line holds at most one mark per byte: the room is made for each block of 16 at once.
    if (marks.at.size() < 64)
        marks.at.resize(64);
    qsizetype *base = marks.at.data();
    qsizetype *e = base;
    qsizetype *limit = base + marks.at.size();
    auto room = [&] {
        if (limit - e < 16) {
            const qsizetype used = e - base;
            marks.at.resize(marks.at.size() * 2);
            base = marks.at.data();
            e = base + used;
            limit = base + marks.at.size();
        }
    };
    unsigned quotes = 0;
    const char *found = nullptr;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i vsep = _mm_set1_epi8(sep);
    const __m128i vquote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned eol =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        unsigned seps = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vsep)));
        unsigned q = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vquote)));
        if (eol) {
            // Only the bytes before the line end belong to the line.
            const unsigned before = (1u << __builtin_ctz(eol)) - 1;
            seps &= before;
            q &= before;
            found = p + __builtin_ctz(eol);
        }
        quotes |= q;
        room();
        const qsizetype at = p - line;
        for (; seps; seps &= seps - 1)
            *e++ = at + __builtin_ctz(seps);
        if (found)
            break;
        p += 16;
    }
    if (!found)
#endif
        for (; p < end; ++p) {
            const char c = *p;
            if (IsLineEnd(c)) {
                found = p;
                break;
            }
            if (c == sep) {
                room();
                *e++ = p - line;
            }
            quotes |= c == '"';
        }
    marks.count = e - base;
    marks.quote = quotes != 0;
    return found;
}

// The last CR or LF in [begin, end), or null.
const char *FindLastLineEnd(const char *begin, const char *end) {
    const auto *lf = static_cast<const char *>(memrchr(begin, '\n', size_t(end - begin)));
    const char *from = lf ? lf + 1 : begin;
    const auto *cr = static_cast<const char *>(memrchr(from, '\r', size_t(end - from)));
    return cr ? cr : lf;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCsvReadFile

TCsvReadFile::TCsvReadFile(const QString &AfileName, quint32 AcapacityMiB)
    : TCsvReadFile(AfileName, TBufferBytes{qint64(AcapacityMiB) * MiB}) {}

TCsvReadFile::TCsvReadFile(const QString &AfileName, TBufferBytes Acapacity)
    : FFileName(AfileName),
      Futf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom),
      FMaxLine(std::max<qint64>(Acapacity.maxLine, 1)) {
    try {
        Open(Acapacity.value);
    } catch (...) {
        if (FcsvFile >= 0)
            ::close(FcsvFile);
        FcsvFile = -1;
        throw;
    }
}

TCsvReadFile::~TCsvReadFile() {
    if (FcsvFile >= 0)
        ::close(FcsvFile);
}

void TCsvReadFile::Open(qint64 capacity) {
    FcsvFile = ::open(QFile::encodeName(FFileName).constData(), O_RDONLY | O_CLOEXEC);
    if (FcsvFile < 0)
        throw EInOutError(
            QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(FFileName, SysError(errno)));
    struct stat st {};
    if (::fstat(FcsvFile, &st) != 0)
        throw EInOutError(
            QStringLiteral("Impossible de lire le fichier « %1 » : %2").arg(FFileName, SysError(errno)));
    FsizeFile = st.st_size;
    Fcapacity = std::clamp<qint64>(capacity, 0, std::min(FsizeFile, MaxBlock));
    Fbuffer = std::make_unique_for_overwrite<char[]>(size_t(Fcapacity));
    FillBuffer();
}

qint64 TCsvReadFile::ReadBlock(char *to, qint64 count) {
    qint64 done = 0;
    while (done < count) {
        const ssize_t r = ::read(FcsvFile, to + done, size_t(std::min<qint64>(count - done, 1 << 30)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError(
                QStringLiteral("Impossible de lire le fichier « %1 » : %2").arg(FFileName, SysError(errno)));
        }
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

qint64 TCsvReadFile::MaxLines() const {
    if (FBlockEnds < 0) {
        // A CR or LF right after a counted one belongs to it. The block's first line starts
        // after the end of the previous block's last line, so no line end is pending there.
        qint64 count = 0;
        const char *p = Fbuffer ? Fbuffer.get() + FBlockStart : nullptr;
        const char *const end = Fbuffer ? Fbuffer.get() + FposFin : nullptr;
        while (p && p < end) {
            const char *q = FindLineEnd(p, end);
            if (!q)
                break;
            ++count;
            p = q + 1;
            if (p < end && IsLineEnd(*p))
                ++p;
        }
        FBlockEnds = count;
    }
    return FEndsBefore + FBlockEnds;
}

bool TCsvReadFile::FillBuffer() {
    if (FTotalLus >= FsizeFile)
        return false;
    // Every line of the previous block has been returned: its line ends are those lines'.
    FEndsBefore = FEndedLines;
    FBlockEnds = -1;
    FBlockStart = 0;
    // The incomplete last line of the previous block opens this one.
    char *buf = Fbuffer.get();
    qint64 carried = FdataEnd - FposFin;
    if (carried > 0 && FposFin > 0)
        std::memmove(buf, buf + FposFin, size_t(carried));
    Fcurpos = 0;
    for (;;) {
        if (carried >= Fcapacity) {
            // No line end in the whole buffer: the line is longer than it, so the buffer grows, to
            // the longest line allowed and its line end.
            if (carried > FMaxLine)
                LineTooLong();
            const qint64 grown = std::min({std::max(Fcapacity * 2, carried + 64 * 1024),
                                           carried + (FsizeFile - FTotalLus), FMaxLine + 1});
            auto bigger = std::make_unique_for_overwrite<char[]>(size_t(grown));
            std::memcpy(bigger.get(), buf, size_t(carried));
            Fbuffer = std::move(bigger);
            buf = Fbuffer.get();
            Fcapacity = grown;
        }
        const qint64 got = ReadBlock(buf + carried, std::min(Fcapacity - carried, FsizeFile - FTotalLus));
        FTotalLus += got;
        if (got == 0)
            FsizeFile = FTotalLus; // the file shrank since it was opened: this is its end
        const qint64 scanned = carried;
        carried += got;
        if (FTotalLus >= FsizeFile) {
            // the last line, without a line end, may have filled the buffer on its own
            if (carried > FMaxLine && !FindLastLineEnd(buf, buf + carried))
                LineTooLong();
            FposFin = carried;
            break;
        }
        if (const char *last = FindLastLineEnd(buf + scanned, buf + carried)) {
            FposFin = last - buf + 1;
            break;
        }
    }
    FdataEnd = carried;
    return true;
}

void TCsvReadFile::LineTooLong() const {
    // the line being read follows the ones returned
    throw EInOutError(QStringLiteral("La ligne %1 du fichier « %2 » est trop longue (plus de %3)")
                          .arg(FPosition + 1)
                          .arg(FFileName, FMaxLine % MiB == 0 ? QStringLiteral("%1 Mo").arg(FMaxLine / MiB)
                                                              : QStringLiteral("%1 octets").arg(FMaxLine)));
}

bool TCsvReadFile::NextLineBytes(QByteArrayView &ALine) {
    return NextLine(ALine, nullptr);
}

bool TCsvReadFile::NextLineBytes(QByteArrayView &ALine, TByteMarks &AMarks) {
    return NextLine(ALine, &AMarks);
}

bool TCsvReadFile::NextLine(QByteArrayView &ALine, TByteMarks *AMarks) {
    ALine = QByteArrayView();
    if (FcsvFile < 0)
        throw EInOutError(QStringLiteral("Le fichier « %1 » est fermé").arg(FFileName));
    while (Fcurpos >= FposFin) {
        if (!FillBuffer())
            return false;
        // A line end cut by the block edge: its second byte opens this block.
        if (FEndAtBlockEdge && FposFin > 0 && IsLineEnd(Fbuffer[0]))
            Fcurpos = 1;
        FBlockStart = Fcurpos;
        FEndAtBlockEdge = false;
    }
    const char *buf = Fbuffer.get();
    const char *end = AMarks ? FindLineEndMarking(buf + Fcurpos, buf + FposFin, *AMarks)
                             : FindLineEnd(buf + Fcurpos, buf + FposFin);
    const qint64 stop = end ? end - buf : FposFin;
    ALine = QByteArrayView(buf + Fcurpos, stop - Fcurpos);
    ++FPosition;
    Fcurpos = stop;
    if (end) {
        ++FEndedLines;
        ++Fcurpos;
        if (Fcurpos < FposFin) {
            if (IsLineEnd(buf[Fcurpos]))
                ++Fcurpos;
        } else {
            FEndAtBlockEdge = true;
        }
    }
    return true;
}

bool TCsvReadFile::litligne(QString &acurligne) {
    QByteArrayView bytes;
    const bool got = NextLineBytes(bytes);
    DecodeInto(bytes, acurligne);
    return got;
}

void TCsvReadFile::DecodeInto(QByteArrayView ABytes, QString &AText) {
    AText.resize(Futf8.requiredSpace(ABytes.size()));
    const QChar *out = Futf8.appendToBuffer(AText.data(), ABytes);
    AText.resize(out - AText.constData());
}

void TCsvReadFile::Close() {
    if (FcsvFile < 0)
        return;
    const int fd = FcsvFile;
    FcsvFile = -1;
    MaxLines(); // counted while the block is still there
    Fbuffer.reset();
    Fcapacity = Fcurpos = FposFin = FdataEnd = 0;
    if (::close(fd) != 0)
        throw EInOutError(
            QStringLiteral("Impossible de fermer le fichier « %1 » : %2").arg(FFileName, SysError(errno)));
}

// ---------------------------------------------------------------------------------------------
// TCsvWriteFile

TCsvWriteFile::TCsvWriteFile(const QString &AfileName, quint32 AcapacityMiB)
    : TCsvWriteFile(AfileName, TBufferBytes{qint64(AcapacityMiB) * MiB}) {}

TCsvWriteFile::TCsvWriteFile(const QString &AfileName, TBufferBytes Acapacity)
    : FFileName(AfileName), Futf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless) {
    Open(AfileName, Acapacity.value);
}

TCsvWriteFile::~TCsvWriteFile() {
    Flines.reset();
    JournaliserEchec(QStringLiteral("Fermeture du fichier « %1 »").arg(FFileName), [this] { Close(); });
}

void TCsvWriteFile::Open(const QString &fileName, qint64 capacity) {
    if (fileName.isEmpty()) {
        Flines = std::make_unique<QStringList>();
        return;
    }
    FcsvFile =
        ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FcsvFile < 0)
        throw EInOutError(
            QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(fileName, SysError(errno)));
    Fcapacity = std::clamp<qint64>(capacity, 0, MaxBlock);
    Fbuffer = std::make_unique_for_overwrite<char[]>(size_t(Fcapacity));
}

void TCsvWriteFile::WriteOut(const char *data, qint64 count) {
    while (count > 0) {
        const ssize_t w = ::write(FcsvFile, data, size_t(std::min<qint64>(count, 1 << 30)));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOSPC || errno == EDQUOT)
                throw EInOutError(QStringLiteral("Disque plein"));
            throw EInOutError(QStringLiteral("Écriture impossible dans le fichier « %1 » : %2")
                                  .arg(FFileName, SysError(errno)));
        }
        if (w == 0)
            throw EInOutError(QStringLiteral("Disque plein"));
        data += w;
        count -= w;
    }
}

qint64 TCsvWriteFile::Addline(const QString &acurligne) {
    if (Flines) {
        Flines->append(acurligne);
        FCount = Flines->size();
        return FCount - 1;
    }
    if (FcsvFile < 0)
        throw EInOutError(QStringLiteral("Le fichier « %1 » est fermé").arg(FFileName));
    const qint64 index = FCount++;
    const qint64 room = Futf8.requiredSpace(acurligne.size()) + 2;
    char *buf = Fbuffer.get();
    if (Fcurpos + room < Fcapacity) {
        // Even at its longest the line fits without reaching the capacity: encode it in place.
        char *out = Futf8.appendToBuffer(buf + Fcurpos, acurligne);
        *out++ = '\r';
        *out++ = '\n';
        Fcurpos = out - buf;
        return index;
    }
    FScratch.resize(room);
    char *out = Futf8.appendToBuffer(FScratch.data(), acurligne);
    *out++ = '\r';
    *out++ = '\n';
    const qint64 n = out - FScratch.constData();
    if (Fcurpos + n >= Fcapacity) {
        const qint64 waiting = Fcurpos;
        Fcurpos = 0; // the buffer is empty afterwards, whether the write succeeds or not
        WriteOut(buf, waiting);
    }
    if (n > Fcapacity) {
        WriteOut(FScratch.constData(), n);
    } else {
        std::memcpy(buf + Fcurpos, FScratch.constData(), size_t(n));
        Fcurpos += n;
    }
    if (FScratch.size() > MiB)
        FScratch = QByteArray(); // a very long line: its copy need not stay
    return index;
}

void TCsvWriteFile::Close() {
    if (Flines || FcsvFile < 0)
        return;
    const qint64 waiting = Fcurpos;
    Fcurpos = 0;
    Fcapacity = 0;
    try {
        WriteOut(Fbuffer.get(), waiting);
    } catch (...) {
        ::close(FcsvFile); // the write already failed: that error is the one to report
        FcsvFile = -1;
        Fbuffer.reset();
        throw;
    }
    const int fd = FcsvFile;
    FcsvFile = -1;
    Fbuffer.reset();
    if (::close(fd) != 0) {
        if (errno == ENOSPC || errno == EDQUOT)
            throw EInOutError(QStringLiteral("Disque plein"));
        throw EInOutError(
            QStringLiteral("Impossible de fermer le fichier « %1 » : %2").arg(FFileName, SysError(errno)));
    }
}
