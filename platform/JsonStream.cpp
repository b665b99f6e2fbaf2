/*
 * Writes JSON text token by token, and reads a document back as a flat list of tokens. On the
 * writing side, values and opening brackets go through BeforeValue, which checks that they fit and
 * places the commas of arrays; a stack of open containers and three flags hold the state. On the
 * reading side, Load flattens the whole tree into FTokens at construction and Read then only moves
 * FPos along it, so bad input shows before the first Read.
 */
#include "platform/JsonStream.h"

#include "platform/JsonFull.h"

#include <cmath>

// ---- writer ----------------------------------------------------------------------------------

TJsonStringWriter::TJsonStringWriter() = default;
TJsonStringWriter::~TJsonStringWriter() = default;

void TJsonStringWriter::Append(const QString &token) {
    FText += token;
}

// Callers run this before appending anything, so a refused token leaves the text and the flags as
// they were.
void TJsonStringWriter::BeforeValue() {
    if (FStack.empty()) {
        if (FRootDone)
            throw EJsonError(QStringLiteral("Écriture JSON mal formée : une seule valeur à la racine."));
        FRootDone = true;
        return;
    }
    if (FStack.back() == Ctx::Object) {
        if (!FNameWritten)
            throw EJsonError(QStringLiteral("Écriture JSON mal formée : nom de membre attendu."));
        // The name is used up by this value. No comma here: WritePropertyName has already put it
        // before the name.
        FNameWritten = false;
        return;
    }
    if (FNeedComma)
        Append(QStringLiteral(","));
}

void TJsonStringWriter::WriteStartObject() {
    BeforeValue();
    Append(QStringLiteral("{"));
    FStack.push_back(Ctx::Object);
    // One flag serves all levels: it restarts at false in a new container, and the matching end
    // sets it to true because the closed container counts as a value of its parent. In {"a":[1,2]}
    // it is false before 1 and true before 2, whence the single comma.
    FNeedComma = false;
}

void TJsonStringWriter::WriteEndObject() {
    // A name still waiting for its value also forbids the end, which would otherwise give {"a":}.
    if (FStack.empty() || FStack.back() != Ctx::Object || FNameWritten)
        throw EJsonError(QStringLiteral("Écriture JSON mal formée : fin d'objet inattendue."));
    FStack.pop_back();
    Append(QStringLiteral("}"));
    FNeedComma = true;
}

void TJsonStringWriter::WriteStartArray() {
    BeforeValue();
    Append(QStringLiteral("["));
    FStack.push_back(Ctx::Array);
    FNeedComma = false;
}

void TJsonStringWriter::WriteEndArray() {
    // FNameWritten needs no test here: a name is accepted only directly inside an object, and
    // BeforeValue clears it before an array opens.
    if (FStack.empty() || FStack.back() != Ctx::Array)
        throw EJsonError(QStringLiteral("Écriture JSON mal formée : fin de tableau inattendue."));
    FStack.pop_back();
    Append(QStringLiteral("]"));
    FNeedComma = true;
}

void TJsonStringWriter::WritePropertyName(const QString &name) {
    if (FStack.empty() || FStack.back() != Ctx::Object || FNameWritten)
        throw EJsonError(QStringLiteral("Écriture JSON mal formée : nom de membre hors d'un objet."));
    if (FNeedComma)
        Append(QStringLiteral(","));
    // Dumping the name as a JSON string value adds the quotes and the escapes.
    Append(Json::Dump(TJsonValue(Json::ToStd(name))));
    Append(QStringLiteral(":"));
    FNameWritten = true;
    // Set before the value is written, which does no harm: inside an object BeforeValue does not
    // look at this flag.
    FNeedComma = true;
}

void TJsonStringWriter::WriteValue(const QString &value) {
    BeforeValue();
    Append(Json::Dump(TJsonValue(Json::ToStd(value))));
    FNeedComma = true;
}

void TJsonStringWriter::WriteValue(int64_t value) {
    BeforeValue();
    Append(QString::number(value));
    FNeedComma = true;
}

void TJsonStringWriter::WriteValue(double value) {
    BeforeValue();
    // JSON has no infinities nor NaN: they are written as null, as the library does.
    Append(Json::Dump(TJsonValue(value)));
    FNeedComma = true;
}

void TJsonStringWriter::WriteValue(bool value) {
    BeforeValue();
    Append(value ? QStringLiteral("true") : QStringLiteral("false"));
    FNeedComma = true;
}

void TJsonStringWriter::WriteNull() {
    BeforeValue();
    Append(QStringLiteral("null"));
    FNeedComma = true;
}

// ---- readers ---------------------------------------------------------------------------------

struct TJsonTokenReader::Token {
    // Text and conversions are worked out once, at loading; whatever a kind of token does not fill
    // keeps these defaults, which the accessors then return.
    TJsonToken type = TJsonToken::None;
    int depth = 0;
    QString text;
    int64_t i = 0;
    double d = 0;
    bool b = false;
};

namespace {

// Pushes the tokens in document order. A container's start and end carry the same depth, its
// content one more: {"a":[1]} gives StartObject 0, PropertyName 1, StartArray 1, Integer 2,
// EndArray 1, EndObject 0. The recursion follows the nesting, which Json::Parse and Json::FromBson
// limit to 512 levels.
template <typename Push> void Flatten(const TJsonValue &v, int depth, Push &&push) {
    using T = TJsonToken;
    switch (v.type()) {
    case nlohmann::json::value_t::object:
        push(T::StartObject, depth, v);
        for (auto it = v.begin(); it != v.end(); ++it) {
            // The name is wrapped as a string value so that the receiver reads it like a String
            // token.
            push(T::PropertyName, depth + 1, TJsonValue(it.key()));
            Flatten(it.value(), depth + 1, push);
        }
        push(T::EndObject, depth, v);
        break;
    case nlohmann::json::value_t::array:
        push(T::StartArray, depth, v);
        for (const auto &e : v)
            Flatten(e, depth + 1, push);
        push(T::EndArray, depth, v);
        break;
    case nlohmann::json::value_t::string:
        push(T::String, depth, v);
        break;
    case nlohmann::json::value_t::boolean:
        push(T::Boolean, depth, v);
        break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        push(T::Integer, depth, v);
        break;
    case nlohmann::json::value_t::number_float:
        push(T::Float, depth, v);
        break;
    default: // null, discarded, binary
        push(T::Null, depth, v);
        break;
    }
}

} // namespace

// Constructors and destructor are defined here because the vector of Token needs the complete
// type, which the header only declares.
TJsonTokenReader::TJsonTokenReader() = default;
TJsonTokenReader::~TJsonTokenReader() = default;

TJsonTokenReader::TJsonTokenReader(const TJsonValue &document) {
    Load(document);
}

void TJsonTokenReader::Load(const TJsonValue &document) {
    FTokens.clear();
    // Before the first token: Read must be called once before the accessors give anything.
    FPos = -1;
    Flatten(document, 0, [this](TJsonToken type, int depth, const TJsonValue &v) {
        Token t;
        t.type = type;
        t.depth = depth;
        switch (type) {
        case TJsonToken::PropertyName:
        case TJsonToken::String:
            t.text = Json::FromStd(v.get_ref<const std::string &>());
            break;
        case TJsonToken::Integer:
            // nlohmann parses every non-negative integer as unsigned, so only the size decides: 5
            // stays an Integer, while 9223372036854775808 becomes a Float whose integer reading
            // stops at INT64_MAX. The text keeps the exact digits.
            if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) {
                t.type = TJsonToken::Float; // beyond 64-bit signed: keep it as a float
                t.d = v.get<double>();
                t.i = INT64_MAX;
            } else {
                t.i = v.get<int64_t>();
                t.d = double(t.i);
            }
            t.text = Json::Dump(v);
            break;
        case TJsonToken::Float:
            t.d = v.get<double>();
            // Converting a double outside the range of int64 is undefined, so large, infinite and
            // NaN values give 0; the bound lies just under the type's limit of about 9.22e18. With
            // the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
            t.i = std::isfinite(t.d) && std::fabs(t.d) < 9.2e18 ? int64_t(std::nearbyint(t.d)) : 0;
            t.text = Json::Dump(v);
            break;
        case TJsonToken::Boolean:
            t.b = v.get<bool>();
            t.text = t.b ? QStringLiteral("true") : QStringLiteral("false");
            break;
        default:
            break;
        }
        FTokens.push_back(std::move(t));
    });
}

bool TJsonTokenReader::Read() {
    if (FPos + 1 >= qsizetype(FTokens.size())) {
        // Parked just past the last token, where the accessors return their defaults; further
        // calls stay here and return false again.
        FPos = qsizetype(FTokens.size());
        return false;
    }
    ++FPos;
    return true;
}

TJsonToken TJsonTokenReader::TokenType() const {
    return FPos >= 0 && FPos < qsizetype(FTokens.size()) ? FTokens[size_t(FPos)].type : TJsonToken::None;
}

QString TJsonTokenReader::Value() const {
    return FPos >= 0 && FPos < qsizetype(FTokens.size()) ? FTokens[size_t(FPos)].text : QString();
}

int64_t TJsonTokenReader::AsInt64() const {
    return FPos >= 0 && FPos < qsizetype(FTokens.size()) ? FTokens[size_t(FPos)].i : 0;
}

double TJsonTokenReader::AsDouble() const {
    return FPos >= 0 && FPos < qsizetype(FTokens.size()) ? FTokens[size_t(FPos)].d : 0.0;
}

bool TJsonTokenReader::AsBoolean() const {
    return FPos >= 0 && FPos < qsizetype(FTokens.size()) && FTokens[size_t(FPos)].b;
}

int TJsonTokenReader::Depth() const {
    return FPos >= 0 && FPos < qsizetype(FTokens.size()) ? FTokens[size_t(FPos)].depth : 0;
}

void TJsonTokenReader::Skip() {
    const TJsonToken t = TokenType();
    if (t == TJsonToken::PropertyName) {
        // Moves to the value; the second Skip then crosses a container or stays on a simple value.
        // Either way the reader stops on the value's last token, and the next Read gives what
        // follows the member.
        Read();
        Skip();
        return;
    }
    if (t != TJsonToken::StartObject && t != TJsonToken::StartArray)
        return;
    const int depth = Depth();
    const TJsonToken end = t == TJsonToken::StartObject ? TJsonToken::EndObject : TJsonToken::EndArray;
    // Containers nested inside end at a greater depth, so the first end of the same kind at this
    // depth is the matching one.
    while (Read())
        if (TokenType() == end && Depth() == depth)
            return;
}

TJsonStringReader::TJsonStringReader(const QString &json) {
    // The parsed tree is a temporary; the tokens hold their own copies of what they need from it.
    Load(Json::Parse(json));
}

TBsonReader::TBsonReader(const QByteArray &bson) {
    Load(Json::FromBson(bson));
}
