#pragma once
// The system's one JSON layer: nlohmann's ordered_json (keeps the order in which members were
// added, which the database functions and the stored catalogues rely on) behind thin helpers that
// speak QString. This header only declares; code that builds or walks documents includes
// "platform/JsonFull.h".

#include "platform/Exception.h"

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <string>

using TJsonValue = nlohmann::ordered_json;

// Bad JSON text or BSON bytes; the message says where the reading stopped.
class EJsonError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EJsonError"); }
};

namespace Json {

// Parses JSON text (any value at the root). Raises EJsonError on bad or empty text.
TJsonValue Parse(const QString &text);
TJsonValue ParseUtf8(const QByteArray &utf8);

// Writes a value: compact when indent is negative, otherwise one member per line indented by
// `indent` blanks. With asciiOnly, every character above 127 is written as a \u escape
// (surrogate pairs beyond the basic plane); control characters are always escaped.
QString Dump(const TJsonValue &value, int indent = -1, bool asciiOnly = false);
QByteArray DumpUtf8(const TJsonValue &value, int indent = -1, bool asciiOnly = false);

// BSON documents (binary resources) to and from JSON. Raises EJsonError on bad bytes.
TJsonValue FromBson(const QByteArray &bson);
QByteArray ToBson(const TJsonValue &object);

// Text conversions between QString and the UTF-8 std::string that nlohmann holds.
std::string ToStd(const QString &text);
QString FromStd(const std::string &text);

// Typed reading of an object's member. The default comes back when the value is not an object,
// the member is absent or null, or holds another kind of value (a number is not a string and a
// string is not a number); integers and floating numbers read as each other, a float being
// rounded to the nearest integer.
bool Has(const TJsonValue &object, const QString &name);
QString GetString(const TJsonValue &object, const QString &name, const QString &def = QString());
int GetInt(const TJsonValue &object, const QString &name, int def = 0);
int64_t GetInt64(const TJsonValue &object, const QString &name, int64_t def = 0);
double GetDouble(const TJsonValue &object, const QString &name, double def = 0.0);
bool GetBool(const TJsonValue &object, const QString &name, bool def = false);

// The string held by a value, or def when it holds something else.
QString AsString(const TJsonValue &value, const QString &def = QString());

} // namespace Json
