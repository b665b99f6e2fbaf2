#include "platform/JsonFull.h"

#include <cmath>
#include <limits>

namespace Json {

namespace {

// Deeper documents are refused before parsing: writing one back and every walker of the tree
// recurse, and no document of ours comes near it.
constexpr int MaxDepth = 512;

// The nesting depth of JSON text, counting brackets outside strings; stops once past MaxDepth.
bool TooDeep(const std::string &text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The same bound for BSON bytes, walked without recursion: each embedded document or array
// opens a level. Bytes the walk does not understand are left to the reader, which refuses them.
bool BsonTooDeep(const QByteArray &bson) {
    const auto *p = reinterpret_cast<const uint8_t *>(bson.constData());
    const int64_t n = bson.size();
    const auto int32At = [&](int64_t at, int64_t &out) {
        if (at < 0 || at + 4 > n)
            return false;
        out = int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
                      uint32_t(p[at + 3]) << 24);
        return out >= 0;
    };
    int depth = 1;
    int64_t pos = 4; // past the root document's size
    while (pos < n) {
        const uint8_t type = p[pos++];
        if (type == 0) { // the end of a document
            if (--depth == 0)
                return false;
            continue;
        }
        while (pos < n && p[pos] != 0) // the element's name
            ++pos;
        ++pos;
        int64_t len = 0;
        switch (type) {
        case 0x03: // document
        case 0x04: // array
            if (++depth > MaxDepth)
                return true;
            pos += 4;
            break;
        case 0x01: // double
        case 0x09: // date
        case 0x11: // timestamp
        case 0x12: // int64
            pos += 8;
            break;
        case 0x02: // string
        case 0x0D: // code
        case 0x0E: // symbol
            if (!int32At(pos, len))
                return false;
            pos += 4 + len;
            break;
        case 0x05: // binary: size, subtype, bytes
            if (!int32At(pos, len))
                return false;
            pos += 5 + len;
            break;
        case 0x10: // int32
            pos += 4;
            break;
        case 0x08: // boolean
            pos += 1;
            break;
        case 0x06: // undefined
        case 0x0A: // null
        case 0x7F: // max key
        case 0xFF: // min key
            break;
        default: // a type the reader refuses anyway
            return false;
        }
    }
    return false;
}

TJsonValue ParseStd(const std::string &text) {
    if (TooDeep(text))
        throw EJsonError(QStringLiteral("Texte JSON invalide : plus de %1 niveaux imbriqués.").arg(MaxDepth));
    try {
        return TJsonValue::parse(text);
    } catch (const nlohmann::json::parse_error &e) {
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            throw EJsonError(QStringLiteral("Texte JSON vide."));
        throw EJsonError(QStringLiteral("Texte JSON invalide à la position %1.").arg(qulonglong(e.byte)));
    } catch (const nlohmann::json::out_of_range &) {
        // A number beyond what a double holds ("1E400").
        throw EJsonError(QStringLiteral("Texte JSON invalide : nombre hors limites."));
    } catch (const nlohmann::json::exception &) {
        throw EJsonError(QStringLiteral("Texte JSON invalide."));
    }
}

const TJsonValue *Member(const TJsonValue &object, const QString &name) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(ToStd(name));
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

template <typename T> T GetIntegral(const TJsonValue &object, const QString &name, T def) {
    const TJsonValue *v = Member(object, name);
    if (!v)
        return def;
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        return u <= uint64_t(std::numeric_limits<T>::max()) ? T(u) : def;
    }
    if (v->is_number_integer()) {
        const int64_t i = v->get<int64_t>();
        return (i >= int64_t(std::numeric_limits<T>::min()) && i <= int64_t(std::numeric_limits<T>::max()))
                   ? T(i)
                   : def;
    }
    if (v->is_number_float()) {
        const double d = std::nearbyint(v->get<double>());
        // The bounds of int64 are not exact doubles: keep strictly inside them.
        if (std::isfinite(d) && d >= double(std::numeric_limits<T>::min()) &&
            d < -double(std::numeric_limits<T>::min()))
            return T(d);
    }
    return def;
}

} // namespace

TJsonValue Parse(const QString &text) {
    return ParseStd(ToStd(text));
}

TJsonValue ParseUtf8(const QByteArray &utf8) {
    return ParseStd(std::string(utf8.constData(), size_t(utf8.size())));
}

QByteArray DumpUtf8(const TJsonValue &value, int indent, bool asciiOnly) {
    // Invalid UTF-8 inside a string (from BSON bytes) is replaced rather than refused.
    const std::string s =
        value.dump(indent < 0 ? -1 : indent, ' ', asciiOnly, nlohmann::json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString Dump(const TJsonValue &value, int indent, bool asciiOnly) {
    return QString::fromUtf8(DumpUtf8(value, indent, asciiOnly));
}

TJsonValue FromBson(const QByteArray &bson) {
    if (BsonTooDeep(bson))
        throw EJsonError(
            QStringLiteral("Document BSON invalide : plus de %1 niveaux imbriqués.").arg(MaxDepth));
    try {
        return TJsonValue::from_bson(reinterpret_cast<const uint8_t *>(bson.constData()),
                                     reinterpret_cast<const uint8_t *>(bson.constData()) + bson.size());
    } catch (const nlohmann::json::exception &) {
        throw EJsonError(QStringLiteral("Document BSON invalide."));
    }
}

QByteArray ToBson(const TJsonValue &object) {
    if (!object.is_object())
        throw EJsonError(QStringLiteral("Un document BSON doit être un objet JSON."));
    std::vector<uint8_t> bytes;
    try {
        bytes = TJsonValue::to_bson(object);
    } catch (const nlohmann::json::exception &) {
        // A key holding a zero character, or a value BSON has no type for.
        throw EJsonError(QStringLiteral("Ce document JSON ne peut pas être écrit en BSON."));
    }
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

std::string ToStd(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

QString FromStd(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool Has(const TJsonValue &object, const QString &name) {
    return object.is_object() && object.contains(ToStd(name));
}

QString GetString(const TJsonValue &object, const QString &name, const QString &def) {
    const TJsonValue *v = Member(object, name);
    return v ? AsString(*v, def) : def;
}

int GetInt(const TJsonValue &object, const QString &name, int def) {
    return GetIntegral<int>(object, name, def);
}

int64_t GetInt64(const TJsonValue &object, const QString &name, int64_t def) {
    return GetIntegral<int64_t>(object, name, def);
}

double GetDouble(const TJsonValue &object, const QString &name, double def) {
    const TJsonValue *v = Member(object, name);
    return v && v->is_number() ? v->get<double>() : def;
}

bool GetBool(const TJsonValue &object, const QString &name, bool def) {
    const TJsonValue *v = Member(object, name);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

QString AsString(const TJsonValue &value, const QString &def) {
    return value.is_string() ? FromStd(value.get_ref<const std::string &>()) : def;
}

} // namespace Json
