/*
 * Checks the exchange data-file layer on real temporary files: how lines are classified as header
 * keys, comments or data rows, and how rows are cut into columns. The reader tests write bytes,
 * call ReadLine in a loop and compare the key, value and columns held after each call. The
 * round-trip tests go the other way first: JoinExportRow builds lines, TCsvWriteFile stores them
 * and must be closed, then a reader using the same separator must give the values back. The
 * remaining tests cover the header-key helpers and the error file saved beside a data file.
 */
#include "exchange/Kv7DataFile.h"

#include "exchange/Kv7ExchangeText.h"

#include "platform/FileErrors.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns the row into a QStringList, so that expectations compare and print plain strings.
QStringList Texts(const TDataRow &row) {
    return row.Textes();
}

// Googletest builds a new fixture for each test, so each one starts with its own empty folder,
// which QTemporaryDir removes afterwards.
class DataFiles : public ::testing::Test {
protected:
    // Writing again under the same name replaces the old content. The file is closed when f goes
    // out of scope, so the bytes are on disk before the caller opens the returned path. The name
    // is decoded as UTF-8, which lets accented names match paths built from QStringLiteral.
    QString Put(const QByteArray &bytes, const char *name = "data.csv") const {
        const QString path = FDir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The "<missing>" marker keeps a file that cannot be opened distinct from an empty one.
    static QByteArray Bytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir FDir;
};

TEST(DataFileKeys, HeaderKeys) {
    for (int k = 0; k < DataFileKeyCount; ++k) {
        // Every value from 0 to DataFileKeyCount - 1 must convert to a key whose text is
        // recognised when it opens a line.
        const QString line = QString(DataFileKey(SetEgal(k))) + QStringLiteral("valeur");
        // If HeaderKey left start at -1, mid(-1) would return the whole line and the comparison
        // below would fail.
        qsizetype start = -1;
        EXPECT_EQ(HeaderKey(line, &start), k) << line.toStdString();
        EXPECT_EQ(line.mid(start), QStringLiteral("valeur"));
    }
    // EG_DATAROW is the answer for any line that opens with no known key, so a near miss such as
    // "TABLE =" is read as data and not refused.
    const struct {
        const char *line;
        SetEgal key;
    } cases[] = {
        {"  table=ARTICLES", EG_TABLE},                                   // any case, after blanks
        {"\tSqlExcept=x", EG_SQLEXCEPT}, {"TABLE =ARTICLES", EG_DATAROW}, // no blank before "="
        {"TABLEDETAIL=X,Y", EG_DATAROW},                                  // a script command is no key
        {"SQLMAJ=x", EG_DATAROW},        {"A;B=C", EG_DATAROW},
        {"ſql=x", EG_DATAROW}, // only ASCII letters are upper-cased
        {"TABLE", EG_DATAROW},           {"SEPARATEUR==", EG_SEPARATEUR},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HeaderKey(QString::fromUtf8(c.line)), c.key) << c.line;

    EXPECT_TRUE(IsCommentLine(u"  * TABLE=X"));
    EXPECT_FALSE(IsCommentLine(u"a*"));
    // The word is matched in any case and an empty field counts as null too, but a blank does not:
    // fields are not trimmed first.
    for (const char16_t *null : {u"", u"NULL", u"null", u"NuLl"})
        EXPECT_TRUE(IsNullField(null));
    EXPECT_FALSE(IsNullField(u"NULLE"));
    EXPECT_FALSE(IsNullField(u" "));
}

// A copy of what the reader shows after one ReadLine, kept because the next call replaces it.
struct Seen {
    SetEgal key;
    QString value;
    QStringList cols;
    bool operator==(const Seen &) const = default;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Seen;
// without it a failure would not show readable fields. Columns are joined with "|" because the
// values themselves contain ";" and ",".
void PrintTo(const Seen &s, std::ostream *os) {
    *os << int(s.key) << " [" << s.value.toStdString() << "] {" << s.cols.join(u'|').toStdString() << "}";
}

// One file mixes the line kinds, because a line can change how later ones are read: SEPARATEUR=,
// makes the next row split at commas and leaves its ";" as text.
TEST_F(DataFiles, ReaderSeesKeysValuesBlocksAndRows) {
    const QString path = Put("DATE=lundi 01 janvier 2024 \xC3\xA0 10:00:00\r\n"
                             "* a comment\r\n"
                             "   *TABLE=NOT_A_TABLE\r\n"
                             "TABLE=ARTICLES,INSERT;;\r\n"
                             "Champs=CODE;LIBELLE;;\r\n"
                             "A1;\"Huile; 1L\";NULL\r\n"
                             "a2;null;\r\n"
                             "TABLEDETAIL=X;Y\r\n"
                             "EXECUTE=Q'{ DO $$\r\n"
                             "BEGIN\r\n"
                             "END $$; }';;\r\n"
                             "SQL=x Q'{SELECT 1}';\r\n"
                             "\r\n"
                             "SEPARATEUR=,\r\n"
                             "x,\"y,z\";w\r\n"
                             "SEPARATEUR=\r\n"
                             "p,q\r\n");
    // Sixteen bytes is shorter than the first line, so the buffer must grow and lines fall across
    // blocks.
    TDataFileReader reader(path, TBufferBytes{16});
    QList<Seen> seen;
    while (reader.ReadLine())
        seen.append({reader.CurEgal(), reader.Curligne(), Texts(reader.Cols())});
    const QString e;
    // Thirteen entries for seventeen lines: the two comments are skipped and the three-line
    // EXECUTE block gives one value, its lines joined by CR LF. Trailing ";;" is dropped from key
    // values, yet the row "a2;null;" keeps its last separator and so has an empty third column.
    // Text before the opening Q'{ is dropped, as with the x of the SQL line.
    const QList<Seen> expected = {
        {EG_DATE, QStringLiteral("lundi 01 janvier 2024 à 10:00:00"), {}},
        {EG_TABLE, "ARTICLES,INSERT", {}},
        {EG_CHAMPS, "CODE;LIBELLE", {"CODE", "LIBELLE"}},
        {EG_DATAROW, "A1;\"Huile; 1L\";NULL", {"A1", "Huile; 1L", "NULL"}},
        {EG_DATAROW, "a2;null;", {"a2", "null", e}},
        {EG_DATAROW, "TABLEDETAIL=X;Y", {"TABLEDETAIL=X", "Y"}},
        {EG_EXECUTE, " DO $$\r\nBEGIN\r\nEND $$; ", {}},
        {EG_SQL, "SELECT 1", {}},
        {EG_DATAROW, e, {}},
        {EG_SEPARATEUR, ",", {}},
        {EG_DATAROW, "x,\"y,z\";w", {"x", "y,z;w"}},
        {EG_SEPARATEUR, e, {}},
        {EG_DATAROW, "p,q", {"p", "q"}},
    };
    EXPECT_EQ(seen, expected);
    // Counts lines of the file, not ReadLine calls: 13 results + 2 comments + 2 further lines of
    // the EXECUTE block = 17.
    EXPECT_EQ(reader.InpCompteur(), 17);
    // The empty SEPARATEUR= was reported as a line but left the comma in force, which is why "p,q"
    // still gave two columns.
    EXPECT_EQ(reader.Separateur(), u',');
    EXPECT_EQ(reader.File().Position(), 17);
    EXPECT_FALSE(reader.ReadLine());
    reader.Close();
}

// A byte-order mark before the first line (a file saved by a text editor) is not read as part of
// it; further on, the same bytes are data.
TEST_F(DataFiles, AByteOrderMarkOpeningTheFileIsNotPartOfTheFirstLine) {
    // The mark has to go before the line is classified, or DATE would not be seen as a key nor "*"
    // as a comment. The comment case therefore expects the second line as the first result. The
    // last case uses a separator that is one QChar but two bytes in UTF-8.
    struct {
        const char *Fichier;
        QChar Separateur;
        Seen Premiere;
    } const cas[] = {
        {"\xEF\xBB\xBF"
         "DATE=x\r\nA;B\r\n",
         u';',
         {EG_DATE, "x", {}}},
        {"\xEF\xBB\xBF* comment\r\nA;B\r\n", u';', {EG_DATAROW, "A;B", {"A", "B"}}},
        {"\xEF\xBB\xBF"
         "A1;\"b;c\";d\r\n",
         u';',
         {EG_DATAROW, "A1;\"b;c\";d", {"A1", "b;c", "d"}}},
        {"\xEF\xBB\xBF"
         "A1\xC2\xA7"
         "B\r\n",
         QChar(0xA7),
         {EG_DATAROW, "A1\u00A7B", {"A1", "B"}}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Fichier);
        TDataFileReader reader(Put(c.Fichier), TBufferBytes{16});
        // Set before the first ReadLine, so that the first row is already cut with it.
        reader.SetSeparateur(c.Separateur);
        ASSERT_TRUE(reader.ReadLine());
        // The outer parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces.
        EXPECT_EQ((Seen{reader.CurEgal(), reader.Curligne(), Texts(reader.Cols())}), c.Premiere);
    }
}

// Rows are cut on a fast path that decodes and splits in one pass; it must give exactly what
// decoding the line and SplitFields give, whatever the bytes.
TEST_F(DataFiles, RowsReadAsDecodedTextSplit) {
    // The first row carries no byte-order mark, so the marks further down are data and must
    // survive. No row may look like a comment or a header key, since the loop below expects one
    // data row for each entry.
    const QByteArray rows[] = {
        "a;b;",
        "Caf\xC3\xA9 moulu 250g;D\xC3\xA9p\xC3\xB4t central;\xE2\x82\xAC;12",
        "0123456789abcd\xC3\xA9;0123456789abcdefghij\xF0\x9F\x98\x80xyz;0123456789abcdef\xE2\x82\xAC",
        "bad \xC3 byte;x",
        "\xFF\xFE;x",
        "a;\xED\xA0\x80 surrogate",
        "a;\xE0\x80\xAF overlong",
        "a;\xF4\x90\x80\x80 too big",
        "a;\xC3\xA9\xC3",
        "a;\xC3 then|\\nbar;b", // a line break after a byte that is not UTF-8
        "0123456789abcdef\xFF|\\n;b",
        "\xEF\xBB\xBF"
        "first;line",
        "a;\xEF\xBB\xBF"
        "b;\xC3;\xE2\x82",
        "&A&&B&;x|\\ny;&\xC3\xA9&;\"q;uoted\";z",
        "a;\"b;c",
        "\"a\"\"b\";c;",
        "x\"y;z\"w;&v&;\"\xC3\";\"\xE2\x82\"\xAC",
        "\"&p&\";\"|\\n\";q|\\nr;\xEF\xBB\xBF\"s\"",
        "a;\xEF\xBB\xBF\xEF\xBB\xBF"
        "two marks;\"\xEF\xBB\xBF\xEF\xBB\xBF\";\"x\"\xEF\xBB\xBF\xEF\xBB\xBF",
        "\"",
        ";;",
        "0123456789abcdef0123456789abcdef;0123456789abcdef0123456789abcdef|\\n;&x&",
        "tab\tsep;arated",
        "sect\xC2\xA7ion\xC2\xA7sign",
        "&x|\\n0123456789abcdefghij&;0123|\\n456789abcdefghijk;0123456789abcdef\xC3\xA9",
        QByteArray("ab;").repeated(90) + "&c&", // more separators than the first room made for them
        QByteArray("x\xC3\xA9;").repeated(30) + "\"y;z\"",
    };
    QByteArray file;
    for (const QByteArray &r : rows)
        file += r + "\r\n";
    const QChar separators[] = {u';', u'\t', QChar(0xA7)};
    // Stateless keeps a sequence cut at the end of one row from leaking into the next.
    // ConvertInitialBom keeps a leading mark as U+FEFF, where the decoder would drop it by
    // default.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    for (const QChar sep : separators) {
        SCOPED_TRACE(int(sep.unicode()));
        TDataFileReader reader(Put(file), TBufferBytes{64});
        reader.SetSeparateur(sep);
        for (const QByteArray &r : rows) {
            ASSERT_TRUE(reader.ReadLine());
            // Named as QString because the decoder returns a proxy that converts only when
            // assigned.
            const QString text = utf8(r);
            QStringList expected;
            SplitFields(text, sep, u'"', expected);
            // The row is reported in hexadecimal because several hold bytes that are not valid
            // UTF-8.
            EXPECT_EQ(reader.Curligne(), text) << r.toHex().toStdString();
            EXPECT_EQ(Texts(reader.Cols()), expected) << r.toHex().toStdString();
        }
    }
}

// Values that a plain export would cut or change, and plain ones that must stay as they are.
TEST_F(DataFiles, ProtectedValuesComeBackUnchanged) {
    const QStringList values = {
        QStringLiteral("plain"),
        QStringLiteral("12.50"),
        QStringLiteral("{0A1B}"),
        QStringLiteral("é à ç"),
        QStringLiteral("a;b"),
        QStringLiteral("a,b"),
        QStringLiteral("a\tb"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("\"x\""),
        QStringLiteral("\""),
        QStringLiteral("'q'"),
        QStringLiteral("&x&"),
        QStringLiteral("&"),
        QStringLiteral("&&"),
        QStringLiteral("a&"),
        QStringLiteral("&a"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("\r\n"),
        QStringLiteral("x|\\n literal"),
        QStringLiteral("|\\n"),
        QStringLiteral("a|\r\nb"),
        QStringLiteral("|"),
        QStringLiteral("\\"),
        QStringLiteral("&|\\n&"),
        QStringLiteral("*star"),
        QStringLiteral("TABLE=x"),
        QStringLiteral(" SQL=y"),
        QStringLiteral("   "),
        QString(),
        QStringLiteral("NULL"),
    };
    const QString path = FDir.filePath(QStringLiteral("rows.csv"));
    // The "|" separator is the delicate one, as the "|\n" mark for a line break starts with the
    // same character.
    for (const QChar sep : {QChar(u';'), QChar(u'\t'), QChar(u','), QChar(u'|')}) {
        SCOPED_TRACE(std::string("separator ") + char(sep.unicode()));
        QList<QStringList> rows;
        for (const QString &v : values) {
            // Alone, a value is the whole line: "*star" must not pass for a comment, "TABLE=x" for
            // a key, nor an empty value for a blank line, which reads back with no columns.
            rows.append({v});
            // The same value as first and last column, next to a separator on either side.
            rows.append({v, QStringLiteral("mid"), v});
        }
        {
            TCsvWriteFile out(path, TBufferBytes{64});
            for (const QStringList &row : rows)
                out.Addline(JoinExportRow(row, sep));
            out.Close();
        }
        TDataFileReader reader(path, TBufferBytes{64});
        reader.SetSeparateur(sep);
        for (const QStringList &row : rows) {
            ASSERT_TRUE(reader.ReadLine());
            // The columns alone would not show that a row had been taken for a header line.
            EXPECT_EQ(reader.CurEgal(), EG_DATAROW) << row.join(u'|').toStdString();
            EXPECT_EQ(Texts(reader.Cols()), row) << reader.Curligne().toStdString();
        }
        EXPECT_FALSE(reader.ReadLine());
    }
    // Plain values are written as they are.
    for (const char *plain : {"plain", "12.50", "NULL", "", "a&b", "'q'", "x|y", "é"}) {
        const QString v = QString::fromUtf8(plain);
        EXPECT_EQ(EncodeExportValue(v, u';'), v);
    }
    EXPECT_EQ(EncodeExportValue(QStringLiteral("a;b"), u';'), QStringLiteral("\"a;b\""));
    EXPECT_EQ(EncodeExportValue(QStringLiteral("a\r\nb"), u';'), QStringLiteral("a|\\nb"));
    // The value is wrapped in "&" and its own "&" doubled: & + && + x + &. An "&" inside a value,
    // as in "a&b" above, needs no wrapping.
    EXPECT_EQ(EncodeExportValue(QStringLiteral("&x"), u';'), QStringLiteral("&&&x&"));
}

// Both lone breaks are stored as the same mark, so which one it was is lost and each returns as CR
// LF.
TEST_F(DataFiles, LoneLineBreaksComeBackAsCrLf) {
    const QString path = FDir.filePath(QStringLiteral("rows.csv"));
    {
        TCsvWriteFile out(path, 1);
        out.Addline(JoinExportRow({QStringLiteral("a\nb\rc")}, u';'));
        out.Close();
    }
    TDataFileReader reader(path);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(Texts(reader.Cols()), QStringList{QStringLiteral("a\r\nb\r\nc")});
}

TEST_F(DataFiles, ErrorFile) {
    // Only the last path component is searched for an extension; in the second case the dot of
    // "y.d" must not be taken for one.
    EXPECT_EQ(ErrorFileName(QStringLiteral("/x/y.d/export.csv")), QStringLiteral("/x/y.d/export.err"));
    EXPECT_EQ(ErrorFileName(QStringLiteral("/x/y.d/export")), QStringLiteral("/x/y.d/export.err"));
    EXPECT_EQ(ErrorListHeaderScript(), QStringLiteral("Fichier: Script fourni"));

    const QString data = FDir.filePath(QStringLiteral("réception.csv"));
    const QString err = ErrorFileName(data);
    QStringList errors = {ErrorListHeader(data)};
    EXPECT_EQ(errors.first(), QStringLiteral("Fichier: ") + data);

    Put("old", "réception.err");
    DeleteErrorFile(err);
    EXPECT_FALSE(QFile::exists(err));
    DeleteErrorFile(err); // nothing to delete

    EXPECT_FALSE(SaveErrorFile(errors, err)); // its first line alone: no file
    EXPECT_FALSE(QFile::exists(err));

    // The empty entry still gets its own CR LF, hence the blank line closing the expected bytes,
    // and the break inside the first entry is written unchanged.
    errors << QStringLiteral("TABLE=articles Ligne :4\r\nClé en double") << QString();
    EXPECT_TRUE(SaveErrorFile(errors, err));
    EXPECT_EQ(Bytes(err),
              ("Fichier: " + data + "\r\nTABLE=articles Ligne :4\r\nClé en double\r\n\r\n").toUtf8());

    // False means there was nothing to save; a file that cannot be written raises instead.
    try {
        SaveErrorFile(errors, FDir.filePath(QStringLiteral("no-folder/x.err")));
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible d'écrire le fichier « ")));
    }
}

} // namespace
