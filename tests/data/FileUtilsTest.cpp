/*
 * Checks the helpers that append to and convert text files, put a time into a file name, and read
 * resources built into the program. File tests work in a temporary folder and compare raw bytes,
 * because the UTF-8 mark and the encoding are what they are about. The conversion runs from a
 * table of bytes before and after. The resource tests use no file on disk: they look names up in
 * the test binary itself, so the resources must be linked into it.
 */
#include "data/KvFileUtils.h"
#include "data/KvResourceStream.h"

#include "platform/Exception.h"
#include "platform/FileErrors.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

// Declared by hand with C linkage. The lookup test requires the answer 1 before it reads a
// resource, so that a binary built without them fails with a clear cause.
extern "C" int velmor_resources_present();

namespace {

// Holds a temporary folder for each test, deleted with the fixture, and helpers that read and
// write whole files as bytes.
class FileUtils : public ::testing::Test {
protected:
    QString Path(const char *name) const { return FDir.filePath(QString::fromUtf8(name)); }
    static QByteArray Bytes(const QString &path) {
        QFile f(path);
        // A file that cannot be opened gives a marker text, so it is not mistaken for an empty
        // file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void Put(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        // ASSERT_TRUE returns from Put alone, and the calling test goes on. On success the QFile
        // is closed on return, so the bytes are on disk before the function under test opens the
        // path.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir FDir;
};

TEST_F(FileUtils, AppendWritesTheMarkOnlyIntoAnEmptyFile) {
    const QString log = Path("a.log");
    AppendTextToFile(log, QStringLiteral("é1\r\n"));
    AppendTextToFile(log, QStringLiteral("2"));
    // The literal is cut in two because a hex escape takes every hex digit that follows: "\xA9"
    // directly followed by "1" would be read as one longer escape.
    EXPECT_EQ(Bytes(log), QByteArray("\xEF\xBB\xBF\xC3\xA9"
                                     "1\r\n2"));

    const QString empty = Path("empty.log");
    AppendTextToFile(empty, QString());
    // Appending an empty text still creates the file and writes the three mark bytes. The second
    // call finds a file of three bytes, no longer empty, and adds no second mark.
    EXPECT_EQ(Bytes(empty), QByteArray("\xEF\xBB\xBF"));
    AppendTextToFile(empty, QString());
    EXPECT_EQ(Bytes(empty), QByteArray("\xEF\xBB\xBF"));

    const QString existing = Path("old.log");
    // A file that already has text without a mark stays without one: "abc" plus "d" gives four
    // bytes.
    Put(existing, "abc");
    AppendTextToFile(existing, QStringLiteral("d"));
    EXPECT_EQ(Bytes(existing), QByteArray("abcd"));
}

TEST_F(FileUtils, AppendRaisesFileErrors) {
    try {
        AppendTextToFile(Path("no-such-folder/x.log"), QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible de créer le fichier « "))) << e.what();
    }
    // The path exists but is a folder, so the failure is one of opening, not of creating as above.
    EXPECT_THROW(AppendTextToFile(FDir.path(), QStringLiteral("x")), EFOpenError); // a folder
}

struct ConvertCase {
    const char *name;
    QByteArray before;
    QByteArray after;
};
// GoogleTest finds this overload by the argument's type and shows the case name in its output
// instead of the structure's raw bytes.
void PrintTo(const ConvertCase &c, std::ostream *os) {
    *os << c.name;
}

class ConvertToUtf8 : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertToUtf8, RewritesWithTheMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().before);
    }
    ConvertFileToUtf8(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), GetParam().after);
}

// Bytes that are not valid UTF-8 are read as Windows-1252: E9 alone becomes C3 A9 after the mark
// EF BB BF. The overlong pair C0 A9 is not valid UTF-8 either, so each byte is converted by
// itself, to C3 80 and C2 A9. A file that starts with the mark is left as it is, even with a stray
// E9 behind it.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertToUtf8,
    ::testing::Values(ConvertCase{"cp1252_e_acute", QByteArray("\xE9"), QByteArray("\xEF\xBB\xBF\xC3\xA9")},
                      ConvertCase{"cp1252_euro_and_quotes", QByteArray("\x80 \x93x\x94"),
                                  QByteArray("\xEF\xBB\xBF\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D")},
                      ConvertCase{"valid_utf8_kept", QByteArray("caf\xC3\xA9\n"),
                                  QByteArray("\xEF\xBB\xBF"
                                             "caf\xC3\xA9\n")},
                      ConvertCase{"overlong_utf8_is_not_utf8", QByteArray("\xC0\xA9"),
                                  QByteArray("\xEF\xBB\xBF\xC3\x80\xC2\xA9")},
                      ConvertCase{"already_marked_untouched", QByteArray("\xEF\xBB\xBF\xE9"),
                                  QByteArray("\xEF\xBB\xBF\xE9")},
                      ConvertCase{"empty_gets_mark", QByteArray(), QByteArray("\xEF\xBB\xBF")}));

TEST_F(FileUtils, ConvertIgnoresMissingFile) {
    const QString path = Path("missing.log");
    ConvertFileToUtf8(path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TimestampedFileName, InsertsStampBeforeExtension) {
    // A fixed time makes the names exact. The stamp goes before the last dot of the file name:
    // "d.tar.gz" keeps "d.tar" in front, and the dot in the folder "/a.b/" does not count as an
    // extension.
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(TimestampedFileName(QStringLiteral("x.log"), at),
              QStringLiteral("x-2024-03-05 14h07mn09s.log"));
    EXPECT_EQ(TimestampedFileName(QStringLiteral("/var/Logs/vl7.log"), at),
              QStringLiteral("/var/Logs/vl7-2024-03-05 14h07mn09s.log"));
    EXPECT_EQ(TimestampedFileName(QStringLiteral("backup"), at),
              QStringLiteral("backup-2024-03-05 14h07mn09s"));
    EXPECT_EQ(TimestampedFileName(QStringLiteral("/a.b/backup"), at),
              QStringLiteral("/a.b/backup-2024-03-05 14h07mn09s"));
    EXPECT_EQ(TimestampedFileName(QStringLiteral("d.tar.gz"), at),
              QStringLiteral("d.tar-2024-03-05 14h07mn09s.gz"));

    // The current time is taken when no time is given.
    const QString now = TimestampedFileName(QStringLiteral("y.txt"));
    EXPECT_TRUE(now.startsWith(QStringLiteral("y-%1-").arg(QDate::currentDate().year())))
        << now.toStdString();
    EXPECT_TRUE(now.endsWith(QStringLiteral("s.txt")));
}

TEST(RessourceStream, UnknownNameIsEmptyAndWritingRaises) {
    // An unknown name gives an open, empty stream and not a null pointer, so a caller has to look
    // at the size to notice a wrong name.
    auto s = TRessourceStream::CreateRessourceStream(QStringLiteral("NO_SUCH_RESOURCE"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isReadable());
    EXPECT_EQ(s->size(), 0);
    EXPECT_TRUE(s->readAll().isEmpty());
    try {
        s->Write("x", 1);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Flux de ressource en lecture seul"));
    }
    // The lower-case write is the one of QIODevice, which reports failure with -1, whereas Write
    // raises.
    EXPECT_EQ(s->write("x", 1), -1) << "the stream is read-only";
}

TEST(RessourceStream, FindsByNameWithoutCase) {
    // The program's ribbon resources are compiled in from resources/access/.
    ASSERT_EQ(velmor_resources_present(), 1);
    const QByteArray bytes =
        TRessourceStream::CreateRessourceStream(QStringLiteral("access/ACCESS_MAIN.bson"))->readAll();
    // Five bytes is the smallest BSON document, a four-byte length and a closing zero. The check
    // also keeps the read of the length below inside the buffer.
    ASSERT_GE(bytes.size(), 5);
    // A BSON document starts with its own length.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), bytes.size());
    // The folder, the extension and the case may each differ or be left out. Every call gives a
    // stream placed at its start, so an earlier read does not shorten the next.
    for (const char *name : {"access_main", "Access_Main.bson", "ACCESS/access_main.BSON"}) {
        auto s = TRessourceStream::CreateRessourceStream(QString::fromUtf8(name));
        EXPECT_EQ(s->pos(), 0);
        EXPECT_EQ(s->readAll(), bytes) << name;
    }
    // The JSON twin is reached by its full name.
    EXPECT_TRUE(
        TRessourceStream::ResourceBytes(QStringLiteral("ACCESS_MAIN.json")).trimmed().startsWith('{'));
}

} // namespace
