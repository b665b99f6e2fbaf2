// The ini file keeps every line it does not change byte for byte (comments, blank lines, order,
// line ends, encoding), finds sections and keys without regard to case, and reads values
// trimmed and unquoted.

#include "platform/IniFile.h"
#include "platform/FormatSettings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, removed afterwards, and the ini file does not exist
// until Put or a first write creates it. Put and Get work on raw bytes without text mode, so line
// ends and encoding are compared exactly.
class IniFile : public ::testing::Test {
protected:
    QString Path() const { return FDir.filePath(QStringLiteral("backup.ini")); }
    // The file is closed on return, so its content is complete before a TIniFile reads it.
    void Put(const QByteArray &bytes) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Get() const {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir FDir;
};

TEST_F(IniFile, WritesTouchOnlyTheirLine) {
    // The last line has no line end, and a blank line separates the two sections; both matter for
    // the writes below.
    Put("; réglages\r\n[Compta]\r\nDATABASE = compta\r\nBACKPATH=\"D:\\Sauvegardes\"\r\n\r\n[Autre]\r\nx=1");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("COMPTA"), QStringLiteral("database"), QString()),
              QStringLiteral("compta"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("compta"), QStringLiteral("BACKPATH"), QString()),
              QStringLiteral("D:\\Sauvegardes"))
        << "surrounding quotes are dropped";

    // The rewritten value loses its quotes. KEEPDAYS goes after the last key of its section,
    // before the blank line, and x=1 is given a line end before [Neuf] is added. The DATABASE line
    // keeps its spaces and case.
    ini.WriteString(QStringLiteral("compta"), QStringLiteral("BACKPATH"), QStringLiteral("E:\\B"));
    ini.WriteInteger(QStringLiteral("Compta"), QStringLiteral("KEEPDAYS"), 15);
    ini.WriteString(QStringLiteral("Neuf"), QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(
        Get(),
        QByteArray("; réglages\r\n[Compta]\r\nDATABASE = compta\r\nBACKPATH=E:\\B\r\nKEEPDAYS=15\r\n\r\n"
                   "[Autre]\r\nx=1\r\n[Neuf]\r\na=b\r\n"));
    // Names come back as spelled in the file, not as spelled by the caller.
    EXPECT_EQ(ini.ReadSections(),
              QStringList({QStringLiteral("Compta"), QStringLiteral("Autre"), QStringLiteral("Neuf")}));

    ini.DeleteKey(QStringLiteral("compta"), QStringLiteral("database"));
    // The section goes with its header and keys. The blank line above it belongs to the section
    // before and stays.
    ini.EraseSection(QStringLiteral("AUTRE"));
    EXPECT_EQ(Get(),
              QByteArray("; réglages\r\n[Compta]\r\nBACKPATH=E:\\B\r\nKEEPDAYS=15\r\n\r\n[Neuf]\r\na=b\r\n"));
}

TEST_F(IniFile, KeepsAnEightBitFileAndItsLineEnds) {
    // A lone E9 byte before a line end is not valid UTF-8, so the file is read as 8-bit text. The
    // added é must then be one byte too, not the pair C3 A9, and the new line ends in LF like the
    // others.
    Put("[S]\nnom=caf\xE9\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("nom"), QString()), QStringLiteral("café"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("autre"), QStringLiteral("é"));
    EXPECT_EQ(Get(), QByteArray("[S]\nnom=caf\xE9\nautre=\xE9\n"));
}

TEST_F(IniFile, NumbersAndTimes) {
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("n"), 30), 30) << "missing file";
    ini.WriteTime(QStringLiteral("s"), QStringLiteral("INTERVAL"), DateTime::EncodeTime(6, 30, 5));
    ini.WriteString(QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("douze"));
    ini.WriteBool(QStringLiteral("s"), QStringLiteral("b"), true);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("INTERVAL"), QString()),
              QStringLiteral("06:30:05"));
    EXPECT_DOUBLE_EQ(ini.ReadTime(QStringLiteral("s"), QStringLiteral("interval"), 0),
                     DateTime::EncodeTime(6, 30, 5));
    // Text that is not a number gives the default for an integer, whereas ReadTime on the same
    // value raises. A missing key gives the default in both.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("n"), 30), 30) << "not a number";
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("b"), false));
    EXPECT_THROW(ini.ReadTime(QStringLiteral("s"), QStringLiteral("n"), 0), EConvertError);
    EXPECT_DOUBLE_EQ(ini.ReadTime(QStringLiteral("s"), QStringLiteral("absent"), 0.25), 0.25);

    // The application's time separator.
    const QChar old = FormatSettings().TimeSeparator;
    FormatSettings().TimeSeparator = QLatin1Char('.');
    ini.WriteTime(QStringLiteral("s"), QStringLiteral("t"), DateTime::EncodeTime(1, 2, 3));
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("t"), QString()),
              QStringLiteral("01.02.03"));
    EXPECT_DOUBLE_EQ(ini.ReadTime(QStringLiteral("s"), QStringLiteral("t"), 0),
                     DateTime::EncodeTime(1, 2, 3));
    FormatSettings().TimeSeparator = old;
}

} // namespace
