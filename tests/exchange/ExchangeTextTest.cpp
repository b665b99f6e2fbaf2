#include "exchange/Kv7ExchangeText.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

struct IdentCase {
    const char *text;
    bool dotted;
    const char *identifier;
    int next; // NextIdentifier's position, from 1
};

TEST(ExchangeText, Identifiers) {
    const IdentCase cases[] = {
        {"", false, "", 1},
        {" CODE", false, "", 2},               // leading blanks are the caller's to trim
        {"CODE_ART=5", false, "CODE_ART", 11}, // "=" and the digit are passed over
        {"\"Nom\" X", false, "\"Nom\"", 7},    // the quotes stay
        {"\"Nom X", false, "", 2},             // unclosed quote: no name
        {"T.COL", false, "T", 3},              // plain: the full stop ends the name
        {"T.COL", true, "T.COL", 6},           // dotted: read whole
        {"CODETABLE ARTICLES,ID APPEND", false, "CODETABLE", 11},
        {"A \"B\"", false, "A", 4}, // a second quoted name loses its opening quote
        {"_x1:y", false, "_x1", 5},
        {"1ABC", false, "", 2},
        {"été", false, "", 2}, // only ASCII letters belong to a name
        {".x", true, ".x", 3},
    };
    for (const IdentCase &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(GetIdentifier(text, c.dotted), QString::fromUtf8(c.identifier));
        int pos = -1;
        EXPECT_EQ(NextIdentifier(text, pos, c.dotted), QString::fromUtf8(c.identifier));
        EXPECT_EQ(pos, c.next);
    }
}

TEST(ExchangeText, NextIdentifierWalksALine) {
    QString rest = QStringLiteral("CODETABLE ARTICLES,ID APPEND");
    QStringList names;
    while (!rest.isEmpty()) {
        int pos = 0;
        names << NextIdentifier(rest, pos, false);
        rest = rest.mid(pos - 1);
    }
    EXPECT_EQ(names, (QStringList{"CODETABLE", "ARTICLES", "ID", "APPEND"}));
}

struct SplitCase {
    const char *line;
    QChar separator;
    QChar quote;
    QStringList fields;
};

TEST(ExchangeText, SplitFields) {
    const QChar dq = u'"';
    const QString e;
    const SplitCase cases[] = {
        {"", u';', dq, {}},
        {"a", u';', dq, {"a"}},
        {"a;b;", u';', dq, {"a", "b", e}}, // trailing separator: one more field
        {";", u';', dq, {e, e}},
        {"a;\"b;c\";d", u';', dq, {"a", "b;c", "d"}},      // quoted separator
        {"\"a\"\"b\";x\"y\"z", u';', dq, {"a\"b", "xyz"}}, // doubled quotes; quotes anywhere
        {"a;\"b;c", u';', dq, {"a", "\"b", "c"}},          // unclosed: kept, ends at the separator
        {"x\"a\"y\"b;c", u';', dq, {"xay\"b", "c"}},
        {"a;'b;c';\"d", u';', QChar(), {"a", "b;c", "\"d"}}, // null quote: the first one met
        {"\"a;b\";'c'", u';', QChar(), {"a;b", "'c'"}},
        {"a|\\nb;c|\\n", u';', dq, {"a\r\nb", "c\r\n"}},              // "|\n" is a line break
        {"&A&&B&;&A&B&;\"\"\"x\"\"\"", u';', dq, {"A&B", "AB", "x"}}, // unwrapped after unquoting
        {"a\tb c;d", u'\t', dq, {"a", "b c;d"}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.line);
        QStringList list = {"left", "over", "from", "before", "the", "call"};
        SplitFields(QString::fromUtf8(c.line), c.separator, c.quote, list);
        EXPECT_EQ(list, c.fields);
    }
}

TEST(ExchangeText, ValueCleaners) {
    const struct {
        const char *in;
        const char *out;
    } unwrap[] = {
        {"&A&&B&", "A&B"}, {"&A&B&", "AB"},  {"\"x\"", "x"}, {"\"a\"\"b\"", "a\"b"}, {"&&", ""},
        {"&", "&"},        {"&abc", "&abc"}, {"abc", "abc"}, {"\"&x&\"", "&x&"},     {"&x\"", "&x\""},
    };
    for (const auto &c : unwrap)
        EXPECT_EQ(UnwrapValue(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    EXPECT_EQ(RemoveQuotes(QStringLiteral("\"a\"b\"")), QStringLiteral("ab"));
    EXPECT_EQ(RemoveBlanks(QStringLiteral(" 1 234\u00A0567,8 ")), QStringLiteral("1234567,8"));
    EXPECT_EQ(ExpandLineBreaks(QStringLiteral("a|\\nb|\\n|n\\n")), QStringLiteral("a\r\nb\r\n|n\\n"));
}

QString CompressedValue(const QByteArray &bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(out.data()), &size,
                       reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size())),
              Z_OK);
    out.resize(qsizetype(size));
    return QStringLiteral("~B64") + QString::fromLatin1(out.toBase64());
}

TEST(ExchangeText, DecodeBinaryValue) {
    EXPECT_FALSE(IsBase64Value(u"~B64"));
    EXPECT_TRUE(IsBase64Value(u"~B64A"));
    EXPECT_FALSE(IsBase64Value(u"x~B64A"));

    const struct {
        const char *text;
        QByteArray bytes;
    } hex[] = {
        {"0aFF", QByteArray("\x0A\xFF", 2)},
        {"00", QByteArray(1, '\0')},
        {"", QByteArray()},
        {"0aF", QByteArray()},  // odd length
        {"0G", QByteArray()},   // not a hexadecimal digit
        {"~B64", QByteArray()}, // four characters: read as hexadecimal
    };
    for (const auto &c : hex)
        EXPECT_EQ(DecodeBinaryValue(QString::fromUtf8(c.text)), c.bytes) << c.text;

    // A real value, larger than the 1 MiB chunks of the inflation.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7 + i / 1000) & 0xFF);
    EXPECT_EQ(DecodeBinaryValue(CompressedValue(big)), big);
    EXPECT_EQ(DecodeBinaryValue(CompressedValue("photo")), QByteArray("photo"));
}

// A small file may stand for an enormous value: inflation stops at the bound, which a value may
// reach but not pass.
TEST(ExchangeText, InflatedBinaryValuesAreBounded) {
    const QByteArray edge(2 * 1024 * 1024 + 5, 'z');
    EXPECT_EQ(DecodeBinaryValue(CompressedValue(edge), edge.size()), edge);
    try {
        DecodeBinaryValue(CompressedValue(edge), edge.size() - 1);
        FAIL() << "no error";
    } catch (const EZDecompressionError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Valeur binaire trop grande : plus de %1 octets une fois décompressée")
                      .arg(edge.size() - 1));
    }
    // A few hundred kilobytes of text standing for 2 GiB of zeros, against the default bound: one
    // block of a megabyte of zeros, flushed so that it stands alone, repeated 2048 times.
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, 9), Z_OK);
    QByteArray zeros(1024 * 1024, '\0');
    const auto block = [&] {
        QByteArray out(64 * 1024, Qt::Uninitialized);
        zs.next_in = reinterpret_cast<Bytef *>(zeros.data());
        zs.avail_in = uInt(zeros.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
        EXPECT_EQ(zs.avail_in, 0u);
        out.resize(out.size() - qsizetype(zs.avail_out));
        return out;
    };
    const QByteArray first = block(); // with the stream's header
    const QByteArray packed = first + block().repeated(2047);
    deflateEnd(&zs);
    const QString bomb = QStringLiteral("~B64") + QString::fromLatin1(packed.toBase64());
    EXPECT_LT(bomb.size(), 4 * 1024 * 1024);
    EXPECT_THROW(DecodeBinaryValue(bomb), EZDecompressionError);
}

TEST(ExchangeText, DamagedBinaryValuesRaise) {
    try {
        DecodeBinaryValue(QStringLiteral("~B64!!!!"));
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valeur Base64 invalide"));
    }
    EXPECT_THROW(
        DecodeBinaryValue(QStringLiteral("~B64") + QString::fromLatin1(QByteArray("not zlib").toBase64())),
        EZDecompressionError);
    const QString whole = CompressedValue(QByteArray(5000, 'z'));
    const QByteArray cut = QByteArray::fromBase64(whole.mid(4).toLatin1()).left(6);
    try {
        DecodeBinaryValue(QStringLiteral("~B64") + QString::fromLatin1(cut.toBase64()));
        FAIL() << "a cut stream decoded";
    } catch (const EZDecompressionError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Valeur binaire compressée invalide : ")));
    }
}

} // namespace
