#pragma once
// Builds the one JSON object that the list functions of the dossier database take as their
// filter argument (":param::jsonb"), with typed additions and fixed rules for what becomes JSON
// null, and binds it to the statement's parameter. Used fluently:
//   TKvPgJsonParams::New()->Add("codeperiode", 3).Add("datedeb", d, false).ApplyTo(sql, "param");
// Members keep the order of addition; adding a name again (names compare exactly) moves it to the
// end with the new value.

#include "platform/DateTime.h"
#include "platform/Guid.h"
#include "platform/Json.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <memory>

class TKvPgParam;
class TKvPgSql;

// The kind of a typed addition.
enum TKvJsonType { kjtString, kjtInteger, kjtInt64, kjtFloat, kjtBoolean, kjtDate, kjtDateTime, kjtGuid };

class IKvPgJsonParams {
public:
    virtual ~IKvPgJsonParams() = default;

    // A null or invalid variant gives null whatever the type; otherwise the value is converted to
    // the type (EConvertError when it cannot be) and added as below. kjtGuid: null when the text
    // is empty, not a GUID or the empty GUID.
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, const QVariant &AValue) = 0;
    // Typed forms whose type argument is not used, except for a date-time: a double given with
    // kjtDate or kjtDateTime is a date-time (with its time for kjtDateTime), otherwise a number.
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, const TGUID &AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, double AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, int32_t AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, long AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, long long AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, bool AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, const QString &AValue) = 0;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, const char *AValue) {
        return Add(AName, AType, QString::fromUtf8(AValue));
    }

    // A string; null when ANullIfEmpty is set and the text is empty (otherwise "").
    virtual IKvPgJsonParams &Add(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) = 0;
    IKvPgJsonParams &Add(const QString &AName, const char *AValue, bool ANullIfEmpty = false) {
        return Add(AName, QString::fromUtf8(AValue), ANullIfEmpty);
    }
    // Numbers, always: integers in decimal; a double with up to 15 significant digits, "." as the
    // decimal mark and ".0" when it would have neither a point nor an exponent (3 gives 3.0).
    virtual IKvPgJsonParams &Add(const QString &AName, int32_t AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, long AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, long long AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, double AValue) = 0;
    virtual IKvPgJsonParams &Add(const QString &AName, bool AValue) = 0;
    // Null for the empty GUID; otherwise its lower-case text without braces.
    virtual IKvPgJsonParams &Add(const QString &AName, const TGUID &AValue) = 0;
    // Null when the value is 0 or below; "yyyy-mm-dd" without time; with time the local date-time
    // "yyyy-mm-ddThh:nn:ss.zzz" followed by "Z", or by the zone's offset ("+01:00") when the
    // local zone is not UTC at that date.
    virtual IKvPgJsonParams &Add(const QString &AName, TDateTime AValue, bool AIncludeTime) = 0;
    virtual IKvPgJsonParams &AddNull(const QString &AName) = 0;
    virtual IKvPgJsonParams &Clear() = 0;

    // Compact JSON: no white space, members in order, characters below 32 and above 127 escaped;
    // an empty builder gives "{}".
    virtual QString ToJson() const = 0;
    // Writes ToJson into the parameter as jsonb (binary jsonb, or the text on a json or text
    // placeholder); nothing when AParam is null.
    virtual void ApplyTo(TKvPgParam *AParam) const = 0;
    // Prepares the statement when needed and writes ToJson into its parameter AParamName (added
    // when the text has no such placeholder); nothing when ASQL is null.
    virtual void ApplyTo(TKvPgSql *ASQL, const QString &AParamName) const = 0;
};

using IKvPgJsonParamsPtr = std::shared_ptr<IKvPgJsonParams>;

class TKvPgJsonParams final : public IKvPgJsonParams {
public:
    TKvPgJsonParams();
    ~TKvPgJsonParams() override;

    // A new empty builder.
    static IKvPgJsonParamsPtr New();

    using IKvPgJsonParams::Add;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, const QVariant &AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, const TGUID &AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, double AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, int32_t AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, long AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, long long AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, bool AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TKvJsonType AType, const QString &AValue) override;
    IKvPgJsonParams &Add(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) override;
    IKvPgJsonParams &Add(const QString &AName, int32_t AValue) override;
    IKvPgJsonParams &Add(const QString &AName, long AValue) override;
    IKvPgJsonParams &Add(const QString &AName, long long AValue) override;
    IKvPgJsonParams &Add(const QString &AName, double AValue) override;
    IKvPgJsonParams &Add(const QString &AName, bool AValue) override;
    IKvPgJsonParams &Add(const QString &AName, const TGUID &AValue) override;
    IKvPgJsonParams &Add(const QString &AName, TDateTime AValue, bool AIncludeTime) override;
    IKvPgJsonParams &AddNull(const QString &AName) override;
    IKvPgJsonParams &Clear() override;
    QString ToJson() const override;
    void ApplyTo(TKvPgParam *AParam) const override;
    void ApplyTo(TKvPgSql *ASQL, const QString &AParamName) const override;

    // The text forms used for numbers and date-times (also by the tests).
    static QString FloatText(double AValue);
    static QString DateTimeText(TDateTime AValue, bool AIncludeTime);

private:
    void Put(const QString &AName, TJsonValue &&AValue);
    std::unique_ptr<TJsonValue> FObj;
};
