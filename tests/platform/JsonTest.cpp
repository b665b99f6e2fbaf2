/*
 * Exercises JSON as whole values and as token streams. Text or BSON is turned into a TJsonValue,
 * which is dumped again or queried by typed getters that fall back to a default. The stream side
 * writes and reads one token at a time, and its text and BSON readers must give the same sequence
 * for the same document. Invalid input raises EJsonError on both sides, with the French messages
 * compared word for word, and nesting is limited to 512 levels in text and in BSON.
 */
#include "platform/JsonFull.h"
#include "platform/JsonStream.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace {

TEST(Json, KeepsMemberOrderThroughParseAndDump) {
    // z stands before a in the text, so a container that sorts its keys would fail here. The
    // object built by hand below checks the same for members added one by one.
    const TJsonValue v = Json::Parse(QStringLiteral(R"({"z":1,"a":[true,null,2.5],"m":{"y":"é","b":-3}})"));
    EXPECT_EQ(Json::Dump(v), QStringLiteral(R"({"z":1,"a":[true,null,2.5],"m":{"y":"é","b":-3}})"));

    TJsonValue built = TJsonValue::object();
    built["zeta"] = 1;
    built["alpha"] = 2;
    EXPECT_EQ(Json::Dump(built), QStringLiteral(R"({"zeta":1,"alpha":2})"));
}

TEST(Json, DumpEscapesOnDemandAndIndents) {
    TJsonValue v = TJsonValue::object();
    v["t"] = Json::ToStd(QStringLiteral("é\t€\U0001F600\x01"));
    EXPECT_EQ(Json::Dump(v, -1, true), QStringLiteral(R"({"t":"\u00e9\t\u20ac\ud83d\ude00\u0001"})"));
    EXPECT_EQ(Json::Dump(v), QStringLiteral("{\"t\":\"é\\t€\U0001F600\\u0001\"}"));
    // Eight bytes are six of punctuation and key, then the two UTF-8 bytes of é.
    EXPECT_EQ(Json::DumpUtf8(v).left(8), QByteArray("{\"t\":\"\xc3\xa9"));
    EXPECT_EQ(Json::Dump(Json::Parse(QStringLiteral(R"({"a":[1]})")), 2),
              QStringLiteral("{\n  \"a\": [\n    1\n  ]\n}"));
}

struct BadText {
    const char *text;
    const char *message;
};
// Makes GoogleTest name a case by its text.
void PrintTo(const BadText &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class JsonBadText : public ::testing::TestWithParam<BadText> {};

TEST_P(JsonBadText, RaisesFrenchError) {
    try {
        Json::Parse(QString::fromUtf8(GetParam().text));
        // FAIL records the failure and returns without throwing, so the catch below does not
        // swallow it.
        FAIL() << "no error";
    } catch (const EJsonError &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
        EXPECT_EQ(e.ClassName(), QStringLiteral("EJsonError"));
    }
}

// Positions count from 1: in {"a":} the closing brace is the sixth character. Text that stops too
// early is reported one past its end, so the four characters of [1,2 give 5. The last two numbers
// exceed the range of a double, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonBadText,
    ::testing::Values(BadText{"", "Texte JSON vide."}, BadText{"  \n", "Texte JSON vide."},
                      BadText{"{\"a\":}", "Texte JSON invalide à la position 6."},
                      BadText{"[1,2", "Texte JSON invalide à la position 5."},
                      BadText{"{} x", "Texte JSON invalide à la position 4."},
                      BadText{"{\"montant\":1E400}", "Texte JSON invalide : nombre hors limites."},
                      BadText{"[-1e309]", "Texte JSON invalide : nombre hors limites."}));

TEST(Json, NestingIsBoundedAtItsEdge) {
    // Builds depth opening brackets followed by as many closing ones, so 512 is the last accepted
    // depth and 513 the first refused.
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    };
    EXPECT_NO_THROW(Json::Parse(nested(512)));
    try {
        Json::Parse(nested(513));
        FAIL() << "no error";
    } catch (const EJsonError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Texte JSON invalide : plus de 512 niveaux imbriqués."));
    }
    // Brackets inside strings, even after an escaped quote, are not nesting.
    EXPECT_NO_THROW(
        Json::Parse(QStringLiteral("[\"\\\"") + QString(600, QLatin1Char('[')) + QStringLiteral("\"]")));
}

TEST(Json, TypedMembersFallBackToDefaults) {
    // The values sit on either side of the getters' limits: 9000000000 is beyond 32 bits but fits
    // 64, and u is the largest unsigned 64-bit number, too big for a signed one.
    const TJsonValue o = Json::Parse(QStringLiteral(
        R"({"s":"texte","i":42,"big":9000000000,"f":2.6,"neg":-7,"b":true,"n":null,"u":18446744073709551615})"));
    EXPECT_EQ(Json::GetString(o, QStringLiteral("s")), QStringLiteral("texte"));
    // A number is not turned into text; a member of the wrong type gives the default, as a missing
    // one does.
    EXPECT_EQ(Json::GetString(o, QStringLiteral("i"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(Json::GetString(o, QStringLiteral("absent"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(Json::GetInt(o, QStringLiteral("i")), 42);
    // A fraction is rounded, not cut: 2.6 gives 3.
    EXPECT_EQ(Json::GetInt(o, QStringLiteral("f")), 3);
    EXPECT_EQ(Json::GetInt(o, QStringLiteral("neg")), -7);
    EXPECT_EQ(Json::GetInt(o, QStringLiteral("big"), -1), -1) << "out of 32-bit range";
    EXPECT_EQ(Json::GetInt64(o, QStringLiteral("big")), 9000000000LL);
    EXPECT_EQ(Json::GetInt64(o, QStringLiteral("u"), -1), -1);
    EXPECT_EQ(Json::GetInt(o, QStringLiteral("s"), 5), 5);
    EXPECT_DOUBLE_EQ(Json::GetDouble(o, QStringLiteral("i")), 42.0);
    EXPECT_DOUBLE_EQ(Json::GetDouble(o, QStringLiteral("n"), 1.5), 1.5);
    EXPECT_TRUE(Json::GetBool(o, QStringLiteral("b")));
    EXPECT_TRUE(Json::GetBool(o, QStringLiteral("i"), true)) << "a number is not a boolean";
    // A null member exists for Has, although the typed getter above treats it as having no value.
    EXPECT_TRUE(Json::Has(o, QStringLiteral("n")));
    EXPECT_FALSE(Json::Has(o, QStringLiteral("x")));
    // Asking a value that is not an object gives the default instead of raising.
    EXPECT_EQ(Json::GetInt(TJsonValue::array(), QStringLiteral("i"), 9), 9);
}

// BSON nested past the same bound is refused before the reader, which recurses, sees it.
TEST(Json, BsonNestingIsBoundedAtItsEdge) {
    const auto nested = [](int levels) { // the root document and levels - 1 documents inside it
        QByteArray b;
        for (int k = 0; k < levels - 1; ++k) {
            // An empty document takes 5 bytes, and each one wrapped around it adds 8: its size, a
            // type byte, the name "a" with its zero, and a terminator. For two levels the root
            // announces 5 + 8 = 13, which is 4 + 3 + 5 + 1.
            const int32_t size = 5 + 8 * (levels - 1 - k);
            // The type byte and the name are separate literals because "\x03a" would be read as
            // one hexadecimal escape.
            b.append(reinterpret_cast<const char *>(&size), 4)
                .append("\x03"
                        "a",
                        2)
                .append('\0');
        }
        // The innermost document is empty; after it comes one terminator for each of the levels -
        // 1 documents around it.
        b.append("\x05\0\0\0\0", 5).append(QByteArray(levels - 1, '\0'));
        return b;
    };
    EXPECT_NO_THROW(Json::FromBson(nested(512)));
    // 513 is the first refused depth, and 100000 is deep enough to strain a recursive reader's
    // stack. ADD_FAILURE does not return, so the second depth is tried even if the first is
    // accepted.
    for (const int levels : {513, 100000}) {
        try {
            Json::FromBson(nested(levels));
            ADD_FAILURE() << levels << ": accepted";
        } catch (const EJsonError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Document BSON invalide : plus de 512 niveaux imbriqués."));
        }
    }
}

TEST(Json, BsonRoundTripAndBadBytes) {
    const TJsonValue v =
        Json::Parse(QStringLiteral(R"({"uid":"x","access":8,"list":["btnA","btnB"],"ok":false})"));
    const QByteArray bson = Json::ToBson(v);
    EXPECT_EQ(Json::Dump(Json::FromBson(bson)), Json::Dump(v));
    // Three bytes short, the data no longer matches the size announced at its start.
    EXPECT_THROW(Json::FromBson(bson.left(bson.size() - 3)), EJsonError);
    EXPECT_THROW(Json::FromBson(QByteArray()), EJsonError);
    // The root of a BSON text is a document, so an array has no form there.
    EXPECT_THROW(Json::ToBson(TJsonValue::array()), EJsonError);
}

TEST(JsonStream, WriterProducesCompactText) {
    // The calls mirror the text: inside an object each value follows its name, inside an array
    // values stand alone. The caller writes no commas, the writer places them, including the one
    // between the closed object and 9000000000.
    TJsonStringWriter w;
    w.WriteStartObject();
    w.WritePropertyName(QStringLiteral("article"));
    w.WriteStartArray();
    w.WriteStartObject();
    w.WritePropertyName(QStringLiteral("uid"));
    w.WriteValue(QStringLiteral("a\"b é"));
    w.WritePropertyName(QStringLiteral("access"));
    w.WriteValue(8);
    w.WritePropertyName(QStringLiteral("taux"));
    w.WriteValue(2.5);
    w.WritePropertyName(QStringLiteral("affmarge"));
    w.WriteValue(false);
    w.WritePropertyName(QStringLiteral("rien"));
    w.WriteNull();
    w.WriteEndObject();
    w.WriteValue(int64_t(9000000000));
    w.WriteEndArray();
    w.WritePropertyName(QStringLiteral("vide"));
    w.WriteStartObject();
    w.WriteEndObject();
    w.WriteEndObject();
    EXPECT_EQ(
        w.ToString(),
        QStringLiteral(R"({"article":[{"uid":"a\"b é","access":8,"taux":2.5,"affmarge":false,"rien":null},)"
                       R"(9000000000],"vide":{}})"));
    // What it writes reads back.
    EXPECT_NO_THROW(Json::Parse(w.ToString()));
}

TEST(JsonStream, WriterRefusesMisplacedTokens) {
    TJsonStringWriter w;
    w.WriteStartObject();
    // The refusals, in order: a value without a name in an object, the wrong closing bracket, two
    // names in a row, an object closed while a name awaits its value, and a second root value. The
    // final text shows that a refused call leaves no trace in the output and the writer can go on.
    EXPECT_THROW(w.WriteValue(1), EJsonError);
    EXPECT_THROW(w.WriteEndArray(), EJsonError);
    w.WritePropertyName(QStringLiteral("a"));
    EXPECT_THROW(w.WritePropertyName(QStringLiteral("b")), EJsonError);
    EXPECT_THROW(w.WriteEndObject(), EJsonError);
    w.WriteValue(1);
    w.WriteEndObject();
    EXPECT_THROW(w.WriteValue(2), EJsonError);
    EXPECT_EQ(w.ToString(), QStringLiteral(R"({"a":1})"));
}

// Reads to the end and joins the tokens with spaces. The prefixes keep types apart, so the string
// 1 would read s=1 and the integer i=1. It takes the base class, so both readers share it.
QString Tokens(TJsonTokenReader &r) {
    QStringList out;
    while (r.Read()) {
        switch (r.TokenType()) {
        case TJsonToken::StartObject:
            out << QStringLiteral("{");
            break;
        case TJsonToken::EndObject:
            out << QStringLiteral("}");
            break;
        case TJsonToken::StartArray:
            out << QStringLiteral("[");
            break;
        case TJsonToken::EndArray:
            out << QStringLiteral("]");
            break;
        case TJsonToken::PropertyName:
            out << r.Value() + QStringLiteral(":");
            break;
        case TJsonToken::String:
            out << QStringLiteral("s=") + r.Value();
            break;
        case TJsonToken::Integer:
            out << QStringLiteral("i=%1").arg(r.AsInt64());
            break;
        case TJsonToken::Float:
            out << QStringLiteral("f=%1").arg(r.AsDouble());
            break;
        case TJsonToken::Boolean:
            out << (r.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        case TJsonToken::Null:
            out << QStringLiteral("null");
            break;
        case TJsonToken::None:
            out << QStringLiteral("?");
            break;
        }
    }
    return out.join(QLatin1Char(' '));
}

TEST(JsonStream, ReadersGiveTokensInDocumentOrder) {
    const QString text = QStringLiteral(R"({"z":[1,2.5,"é"],"a":{"t":true,"n":null}})");
    const QString expected = QStringLiteral("{ z: [ i=1 f=2.5 s=é ] a: { t: true n: null } }");
    TJsonStringReader r(text);
    EXPECT_EQ(Tokens(r), expected);
    // Once the end is reached, reading again still returns false and no token is current.
    EXPECT_FALSE(r.Read());
    EXPECT_EQ(r.TokenType(), TJsonToken::None);

    TBsonReader b(Json::ToBson(Json::Parse(text)));
    EXPECT_EQ(Tokens(b), expected);

    // Truncated input is refused on construction, before a first Read. Three bytes are too few
    // even for the four-byte size that opens a BSON document.
    EXPECT_THROW(TJsonStringReader(QStringLiteral("{")), EJsonError);
    EXPECT_THROW(TBsonReader(QByteArray("\x05\0\0", 3)), EJsonError);
}

TEST(JsonStream, SkipJumpsOverAWholeValue) {
    TJsonStringReader r(QStringLiteral(R"({"skip":{"x":[1,{"y":2}]},"keep":[3],"last":4})"));
    ASSERT_TRUE(r.Read()); // {
    ASSERT_TRUE(r.Read()); // skip:
    // From a property name, Skip stops on the last token of its value, so the next Read gives the
    // following name.
    r.Skip();              // past its object
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.Value(), QStringLiteral("keep"));
    ASSERT_TRUE(r.Read()); // [
    // From an opening bracket, Skip stops on the matching close, not after it.
    r.Skip();
    EXPECT_EQ(r.TokenType(), TJsonToken::EndArray);
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.Value(), QStringLiteral("last"));
    // The containers passed over are closed again in the count; just the root object is open.
    EXPECT_EQ(r.Depth(), 1);
}

} // namespace
