#pragma once
// Line files of the export and reception scripts, read and written through one buffer so that
// files of hundreds of megabytes go through few system calls. The buffer holds the capacity asked
// for, but never more than 1 MiB: a block that stays in the processor's cache is scanned and
// decoded several times faster than a larger one, and 1 MiB is still few calls. Lines are UTF-8; a line end
// is one CR or LF, and a CR or LF right after it belongs to the same line end (CR LF, LF CR, a lone CR or LF
// end one line; CR LF CR LF leaves one empty line). Sizes and positions are 64-bit. Each object serves one
// thread. Failures of the system raise EInOutError; a full disk raises EInOutError "Disque plein".

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringConverter>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

// The longest line a read file may hold (256 MiB): past it the file is refused, naming the line,
// instead of the buffer growing with the line until memory runs out.
constexpr qint64 MaxLineBytes = qint64(256) * 1024 * 1024;

// A buffer capacity given in bytes instead of MiB (small buffers show the block edges in tests),
// and the longest line read (tests show the bound on small files).
struct TBufferBytes {
    qint64 value;
    qint64 maxLine = MaxLineBytes;
};

// Where one ASCII byte (a data row's separator) stands in a line, noted while the line's end is
// searched for, so that the line's bytes are gone through once; and whether it holds a double
// quote.
struct TByteMarks {
    char byte = ';';
    std::vector<qsizetype> at; // positions from the line's start; grown as needed, never shrunk
    qsizetype count = 0;
    bool quote = false;
};

// Reads the lines of a UTF-8 file, keeping a running count of the line ends met so far for the
// progress of a reception. The buffer is capped at the file's size too; a line longer than the
// buffer makes it grow, up to MaxLineBytes: a longer line raises EInOutError "La ligne N du
// fichier « F » est trop longue (plus de 256 Mo)". A byte-order mark is not removed: it stays at
// the start of the first line.
class TCsvReadFile {
public:
    // Opens the file and reads its first block; AcapacityMiB in MiB (128 for the scripts).
    TCsvReadFile(const QString &AfileName, quint32 AcapacityMiB);
    TCsvReadFile(const QString &AfileName, TBufferBytes Acapacity);
    ~TCsvReadFile();
    TCsvReadFile(const TCsvReadFile &) = delete;
    TCsvReadFile &operator=(const TCsvReadFile &) = delete;

    // The next line without its line end, decoded from UTF-8 into acurligne (whose storage is
    // reused); false, with an empty line, at the end of the file.
    bool litligne(QString &acurligne);
    // The same line as its raw bytes, valid until the next read; false at the end of the file.
    bool NextLineBytes(QByteArrayView &ALine);
    // The same, with the places of AMarks.byte in the line noted in AMarks.
    bool NextLineBytes(QByteArrayView &ALine, TByteMarks &AMarks);
    // Decodes UTF-8 bytes into AText as litligne does (a byte-order mark stays), reusing its storage.
    void DecodeInto(QByteArrayView ABytes, QString &AText);
    void Close();

    const QString &FileName() const { return FFileName; }
    qint64 SizeFile() const { return FsizeFile; }
    // Lines returned so far.
    qint64 Position() const { return FPosition; }
    // Line ends counted in the blocks read so far: the total of lines for a progress display.
    // Those of the lines already returned are known; the rest of the current block is counted
    // once, the first time it is asked for.
    qint64 MaxLines() const;
    // The buffer's size in bytes.
    qint64 Capacity() const { return Fcapacity; }

private:
    void Open(qint64 capacity);
    bool NextLine(QByteArrayView &ALine, TByteMarks *AMarks);
    bool FillBuffer();
    [[noreturn]] void LineTooLong() const;
    qint64 ReadBlock(char *to, qint64 count);

    QString FFileName;
    QStringDecoder Futf8;
    int FcsvFile = -1;
    qint64 FsizeFile = 0;
    std::unique_ptr<char[]> Fbuffer;
    qint64 Fcurpos = 0;  // next byte not yet returned
    qint64 FposFin = 0;  // end of the usable bytes: past the block's last line end
    qint64 FdataEnd = 0; // end of the bytes read; those after FposFin open the next block
    qint64 Fcapacity = 0;
    qint64 FMaxLine = MaxLineBytes;
    qint64 FTotalLus = 0; // bytes read from the file
    qint64 FPosition = 0;
    qint64 FEndedLines = 0;         // lines returned that ended with a line end
    qint64 FEndsBefore = 0;         // line ends of the blocks before the current one
    qint64 FBlockStart = 0;         // where the current block's first line begins
    mutable qint64 FBlockEnds = -1; // line ends of the current block; -1 until asked for
    bool FEndAtBlockEdge = false;   // the last line end returned began on the block's last byte
};

// Appends UTF-8 lines ended by CR LF to a file (created or truncated at once), or keeps them in a
// string list when given no file name (memory mode). A line whose bytes exceed the buffer is
// written directly.
class TCsvWriteFile {
public:
    // AcapacityMiB in MiB (128 for the scripts); an empty file name selects memory mode.
    TCsvWriteFile(const QString &AfileName, quint32 AcapacityMiB);
    TCsvWriteFile(const QString &AfileName, TBufferBytes Acapacity);
    // Closes the file; a failure then is logged, since a destructor cannot raise (owners call
    // Close themselves to learn of it).
    ~TCsvWriteFile();
    TCsvWriteFile(const TCsvWriteFile &) = delete;
    TCsvWriteFile &operator=(const TCsvWriteFile &) = delete;

    // Appends one line; answers its index from 0. No line may be added to a closed file.
    qint64 Addline(const QString &acurligne);
    // Writes what the buffer holds and closes the file; may be called more than once. In memory
    // mode it does nothing.
    void Close();

    qint64 Count() const { return FCount; }
    // The lines of memory mode; null in file mode.
    QStringList *lines() const { return Flines.get(); }

private:
    void Open(const QString &fileName, qint64 capacity);
    void WriteOut(const char *data, qint64 count);

    QString FFileName;
    QStringEncoder Futf8;
    int FcsvFile = -1;
    std::unique_ptr<char[]> Fbuffer;
    qint64 Fcurpos = 0;   // bytes waiting in the buffer
    qint64 Fcapacity = 0; // 0 in memory mode and after Close
    qint64 FCount = 0;
    QByteArray FScratch; // a line that might not fit, encoded before the buffer is flushed
    std::unique_ptr<QStringList> Flines;
};
