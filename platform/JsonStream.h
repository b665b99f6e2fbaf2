#pragma once
// Streaming JSON: a writer whose compact text accumulates in memory, and token readers over JSON
// text or a BSON document. The rights of user groups are written and read through them.

#include "platform/Json.h"

#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <vector>

enum class TJsonToken {
    None,
    StartObject,
    EndObject,
    StartArray,
    EndArray,
    PropertyName,
    String,
    Integer,
    Float,
    Boolean,
    Null
};

// Writes compact JSON text token by token; ToString gives the text written so far. Strings are
// escaped as JSON requires (control characters as escapes, other characters kept). A token that
// does not fit where it is written (a value where a member name is expected, an unbalanced end)
// raises EJsonError.
class TJsonStringWriter {
public:
    TJsonStringWriter();
    ~TJsonStringWriter();
    TJsonStringWriter(const TJsonStringWriter &) = delete;
    TJsonStringWriter &operator=(const TJsonStringWriter &) = delete;

    void WriteStartObject();
    void WriteEndObject();
    void WriteStartArray();
    void WriteEndArray();
    void WritePropertyName(const QString &name);
    void WriteValue(const QString &value);
    void WriteValue(const char *value) { WriteValue(QString::fromUtf8(value)); }
    void WriteValue(int value) { WriteValue(int64_t(value)); }
    void WriteValue(int64_t value);
    void WriteValue(double value);
    void WriteValue(bool value);
    void WriteNull();

    QString ToString() const { return FText; }

private:
    enum class Ctx { Object, Array };
    void BeforeValue();
    void Append(const QString &token);

    QString FText;
    std::vector<Ctx> FStack;
    bool FNeedComma = false;   // a value has been written at the current level
    bool FNameWritten = false; // inside an object, the name of the next member is written
    bool FRootDone = false;
};

// Walks a JSON document token by token: Read moves to the next token and is false after the
// last. Member names come as PropertyName tokens followed by their value.
class TJsonTokenReader {
public:
    explicit TJsonTokenReader(const TJsonValue &document);
    virtual ~TJsonTokenReader();
    TJsonTokenReader(const TJsonTokenReader &) = delete;
    TJsonTokenReader &operator=(const TJsonTokenReader &) = delete;

    bool Read();
    TJsonToken TokenType() const;
    // The member name of a PropertyName token, the text of a String token, the number's text
    // otherwise (empty for structure tokens and null).
    QString Value() const;
    int64_t AsInt64() const; // Integer (and Float, rounded) tokens; 0 otherwise
    double AsDouble() const; // Integer and Float tokens; 0 otherwise
    bool AsBoolean() const;  // Boolean tokens; false otherwise
    // Nesting depth of the current token (0 at the root's start and end).
    int Depth() const;
    // On a StartObject or StartArray token, moves to its matching end token; on a PropertyName,
    // moves past its whole value; otherwise does nothing.
    void Skip();

protected:
    TJsonTokenReader();
    void Load(const TJsonValue &document);

private:
    struct Token;
    std::vector<Token> FTokens;
    qsizetype FPos = -1;
};

// Token reader over JSON text; raises EJsonError at creation when the text is not JSON.
class TJsonStringReader : public TJsonTokenReader {
public:
    explicit TJsonStringReader(const QString &json);
};

// Token reader over a BSON document; raises EJsonError at creation on bad bytes.
class TBsonReader : public TJsonTokenReader {
public:
    explicit TBsonReader(const QByteArray &bson);
};
