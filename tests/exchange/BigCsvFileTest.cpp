#include "exchange/Kv7BigCsvFile.h"

#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FileErrors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CsvFiles : public ::testing::Test {
protected:
    QString Path(const char *name = "data.csv") const { return FDir.filePath(QString::fromUtf8(name)); }
    QString Put(const QByteArray &bytes, const char *name = "data.csv") const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }
    static QByteArray Bytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList ReadAll(TCsvReadFile &file) {
        QStringList lines;
        QString line;
        while (file.litligne(line))
            lines << line;
        EXPECT_TRUE(line.isEmpty());
        return lines;
    }
    QTemporaryDir FDir;
};

struct LineCase {
    const char *name;
    QByteArray bytes;
    QStringList lines;
    qint64 lineEnds;
};

// The lines must not depend on where the blocks happen to end: every case is read with every
// buffer size from 1 byte to past the file's size (small buffers put a line end astride two
// blocks, and a line longer than the buffer makes it grow).
TEST_F(CsvFiles, LineEndsWhateverTheBlockSize) {
    const QString e;
    const LineCase cases[] = {
        {"CR LF CR LF leaves one empty line", "A\r\n\r\nB", {"A", e, "B"}, 2},
        {"LF LF is one line end", "A\n\nB", {"A", "B"}, 1},
        {"LF CR is one line end", "A\n\rB", {"A", "B"}, 1},
        {"lone CR", "A\rB\r", {"A", "B"}, 2},
        {"last line without an end", "A\r\nBC", {"A", "BC"}, 1},
        {"final CR LF adds no line", "A\r\nB\r\n", {"A", "B"}, 2},
        {"only a line end", "\r\n", {e}, 1},
        {"empty lines first", "\n\r\n\nX", {e, e, "X"}, 2},
        {"CR LF astride a 16-byte block",
         "0123456789abcde\r\nnext\r\nlast",
         {"0123456789abcde", "next", "last"},
         2},
        {"CR LF CR LF cut after the first pair", "0123456789abcd\r\n\r\nB", {"0123456789abcd", e, "B"}, 2},
        {"line longer than the buffer", QByteArray(40, 'x') + "\r\nB", {QString(40, u'x'), "B"}, 1},
    };
    for (const LineCase &c : cases) {
        const QString path = Put(c.bytes);
        for (qint64 capacity = 1; capacity <= c.bytes.size() + 1; ++capacity) {
            SCOPED_TRACE(std::string(c.name) + ", capacity " + std::to_string(capacity));
            TCsvReadFile file(path, TBufferBytes{capacity});
            if (capacity >= c.bytes.size()) { // one block: every line end is known at once
                EXPECT_EQ(file.MaxLines(), c.lineEnds);
            }
            // Asked after every line, the count only grows and never passes the file's.
            QStringList lines;
            QString line;
            qint64 seen = 0;
            while (file.litligne(line)) {
                lines << line;
                EXPECT_GE(file.MaxLines(), seen);
                seen = file.MaxLines();
                EXPECT_LE(seen, c.lineEnds);
            }
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(file.Position(), c.lines.size());
            EXPECT_EQ(file.MaxLines(), c.lineEnds);
            file.Close();
            EXPECT_EQ(file.MaxLines(), c.lineEnds);
        }
    }
}

TEST_F(CsvFiles, EmptyFileAndBufferCappedAtTheFileSize) {
    TCsvReadFile empty(Put(""), 128);
    EXPECT_EQ(empty.Capacity(), 0);
    QString line = QStringLiteral("old");
    EXPECT_FALSE(empty.litligne(line));
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(empty.Position(), 0);
    empty.Close();

    TCsvReadFile small(Put("0123456789", "small.csv"), 128);
    EXPECT_EQ(small.SizeFile(), 10);
    EXPECT_EQ(small.Capacity(), 10);
    EXPECT_EQ(ReadAll(small), QStringList{"0123456789"});
}

TEST_F(CsvFiles, ByteOrderMarkStaysAndUtf8IsDecoded) {
    TCsvReadFile file(Put("\xEF\xBB\xBF"
                          "DATE=x\r\n\xC3\xA9t\xC3\xA9\r\n"),
                      TBufferBytes{5});
    EXPECT_EQ(ReadAll(file), (QStringList{QStringLiteral("\uFEFFDATE=x"), QStringLiteral("été")}));
}

// A line may be as long as the bound and no longer: the buffer stops growing there and the file
// is refused, naming the line, whatever the buffer's size and wherever the line stands.
TEST_F(CsvFiles, ALineLongerThanTheBoundIsRefusedNamingIt) {
    const struct {
        const char *name;
        QByteArray bytes;
        qsizetype refusedLine; // 0: every line read
    } cases[] = {
        {"as long as the bound, then a line end", "a\r\n" + QByteArray(100, 'x') + "\r\nb", 0},
        {"as long as the bound, the last line", "a\nb\n" + QByteArray(100, 'x'), 0},
        {"one byte more, then a line end", "a\r\nb\r\n" + QByteArray(101, 'x') + "\nc\n", 3},
        {"one byte more, the last line", "a\n" + QByteArray(101, 'x'), 2},
        {"the first line, far longer", QByteArray(5000, 'x') + "\nb", 1},
    };
    for (const auto &c : cases) {
        const QString path = Put(c.bytes);
        for (qint64 capacity : {1, 16, 64}) {
            SCOPED_TRACE(std::string(c.name) + ", capacity " + std::to_string(capacity));
            try {
                TCsvReadFile file(path, TBufferBytes{capacity, 100});
                const QStringList lines = ReadAll(file);
                EXPECT_EQ(c.refusedLine, 0) << "read " << lines.size() << " lines";
                EXPECT_LE(file.Capacity(), 101);
            } catch (const EInOutError &e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("La ligne %1 du fichier « %2 » est trop longue (plus de 100 "
                                         "octets)")
                              .arg(c.refusedLine)
                              .arg(path));
            }
        }
    }
}

TEST_F(CsvFiles, ReaderFailures) {
    try {
        TCsvReadFile file(Path("missing.csv"), 128);
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible d'ouvrir le fichier « ")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("missing.csv")));
    }
    EXPECT_THROW(TCsvReadFile(FDir.path(), 128), EInOutError); // a folder cannot be read
}

TEST_F(CsvFiles, WriterEndsLinesWithCrLfInUtf8AndFlushesAtTheCapacity) {
    const QString path = Path("out.csv");
    // 16-byte buffer: lines that fill it exactly, overflow it, and one longer than it.
    const QStringList lines = {QStringLiteral("é"), QString(14, u'a'), QStringLiteral("bc"),
                               QString(37, u'L'),   QString(),         QStringLiteral("fin")};
    {
        TCsvWriteFile out(path, TBufferBytes{16});
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(out.Addline(lines[i]), i);
        EXPECT_EQ(out.Count(), lines.size());
        EXPECT_EQ(out.lines(), nullptr);
        out.Close();
    }
    QByteArray expected;
    for (const QString &l : lines)
        expected += l.toUtf8() + "\r\n";
    EXPECT_EQ(Bytes(path), expected);
    EXPECT_TRUE(expected.startsWith("\xC3\xA9\r\n"));

    TCsvReadFile back(path, TBufferBytes{7});
    EXPECT_EQ(ReadAll(back), lines);
}

TEST_F(CsvFiles, WriterCreatesAtOnceAndCloseTwiceWritesOnce) {
    const QString path = Put("old content", "out.csv");
    TCsvWriteFile out(path, 128);
    EXPECT_EQ(Bytes(path), QByteArray()); // truncated at once
    out.Addline(QStringLiteral("a"));
    out.Close();
    out.Close();
    EXPECT_EQ(Bytes(path), QByteArray("a\r\n"));
    try {
        out.Addline(QStringLiteral("b"));
        FAIL() << "a closed file took a line";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le fichier « %1 » est fermé").arg(path));
    }
    EXPECT_EQ(Bytes(path), QByteArray("a\r\n"));
}

TEST_F(CsvFiles, MemoryModeKeepsTheLines) {
    const QStringList before = QDir(FDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    TCsvWriteFile out(QString(), 128);
    ASSERT_NE(out.lines(), nullptr);
    EXPECT_EQ(out.Addline(QStringLiteral("un")), 0);
    EXPECT_EQ(out.Addline(QStringLiteral("deux")), 1);
    out.Close();
    EXPECT_EQ(out.Count(), 2);
    EXPECT_EQ(*out.lines(), (QStringList{"un", "deux"}));
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
}

// Records what reaches the error sink.
struct RecordingSink : IErrorSink {
    QStringList reports;
    void Journaliser(const std::exception &E, const QString &AContexte) override {
        reports << AContexte + QStringLiteral(" : ") + MessageException(E);
    }
    void Traiter(const std::exception *) override { reports << QStringLiteral("Traiter"); }
};

TEST_F(CsvFiles, FullDiskRaisesDisquePlein) {
    const QString full = QStringLiteral("/dev/full");
    auto expectFull = [](auto &&f) {
        try {
            f();
            FAIL() << "no error";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Disque plein"));
        }
    };
    {
        // The flush before a line that does not fit.
        TCsvWriteFile out(full, TBufferBytes{16});
        out.Addline(QStringLiteral("0123456789"));
        expectFull([&] { out.Addline(QStringLiteral("abcdef")); });
        out.Close(); // the buffer was emptied by the failed write: nothing left to write
    }
    {
        // A line longer than the buffer goes straight to the file.
        TCsvWriteFile out(full, TBufferBytes{4});
        expectFull([&] { out.Addline(QStringLiteral("longer than four")); });
    }
    {
        TCsvWriteFile out(full, 128);
        out.Addline(QStringLiteral("x"));
        expectFull([&] { out.Close(); });
        out.Close(); // closed all the same
    }
    RecordingSink sink;
    IErrorSink *previous = ErrorSink::Installer(&sink);
    {
        // Left to the destructor, the failure is logged instead of raised.
        TCsvWriteFile out(full, 128);
        out.Addline(QStringLiteral("x"));
    }
    ErrorSink::Installer(previous);
    EXPECT_EQ(sink.reports, QStringList{QStringLiteral("Fermeture du fichier « /dev/full » : Disque plein")});
}

} // namespace
