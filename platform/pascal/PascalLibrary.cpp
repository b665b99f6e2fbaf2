// Functions of the language's library: strings, conversions, dates, math and Variants.

#include "platform/pascal/PascalLibrary.h"

#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QDate>
#include <QtCore/QRandomGenerator>
#include <cmath>

namespace {

// Throws an EPascalError tagged EConvertError. It never returns, which lets StrToBool end its
// catch block without a return value and lets the parsing code go on as if its checks had passed.
[[noreturn]] void ConvertError(const QString &AMessage) {
    throw EPascalError(AMessage, QStringLiteral("EConvertError"));
}

const QString CatStrings = QStringLiteral("Chaînes");
const QString CatConv = QStringLiteral("Conversions");
const QString CatDates = QStringLiteral("Dates");
const QString CatMath = QStringLiteral("Mathématiques");
const QString CatVariant = QStringLiteral("Variants");

using F = std::function<TPsValue(TPsCall &)>;

// Backs the script function Length. Strings count UTF-16 units, arrays count Items, and Unassigned
// or nil counts as 0. Any other value is measured by its text, so Length(1234) is 4.
int64_t Length(const TPsValue &v) {
    switch (v.T) {
    case TPsType::String:
        return v.AsString().size();
    case TPsType::Array:
        return int64_t(v.Array()->Items.size());
    case TPsType::Unassigned:
        return 0;
    case TPsType::Object:
        // Nil is treated as empty. An object that is not nil leaves the switch and is measured by
        // its text like the other types.
        if (v.IsNil())
            return 0;
        break;
    default:
        break;
    }
    return v.ToStr().size();
}

QString DateSep() {
    return QString(FormatSettings().DateSeparator);
}

// Both month tables are indexed with month - 1. Their accented bytes are UTF-8, so entries have to
// be read through QString::fromUtf8.
const char *const MonthsLong[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                  "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
const char *const MonthsShort[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                   "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
// The day tables start on Sunday to match DayOfWeek, whose result minus 1 is the index.
const char *const DaysLong[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
const char *const DaysShort[] = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};

// The floor drops the time of day, also for values below zero. Day 2.75 becomes 2, then (2 - 1) %
// 7 + 1 = 2, a Monday.
int DayOfWeek(double d) { // 1 = Sunday, as scripts expect
    const int64_t days = int64_t(std::floor(d));
    // A C++ remainder keeps the sign of its left operand, so 7 is added and the remainder taken
    // again. Day 0 gives -1, then 6, then 7, a Saturday, instead of an index below the tables.
    return int(((days - 1) % 7 + 7) % 7) + 1;
}

TPsValue Num(double d) {
    return TPsValue(d);
}

} // namespace

// ---- dates ----

bool PsTryStrToDateTime(const QString &AText, double &AOut) {
    // The text is split into a date part and a time part, each is parsed alone, and the results
    // are added. AOut is written only on success, so a caller's value survives a false return.
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    const QChar ds = FormatSettings().DateSeparator, ts = FormatSettings().TimeSeparator;
    // With no space, lone time or T found below, the whole text stays in datePart and is read as a
    // date.
    QString datePart = t, timePart;
    const qsizetype sp = t.indexOf(QLatin1Char(' '));
    // The text is trimmed, so a space can't be at position 0. The first space ends the date, and
    // extra spaces before the time are trimmed away.
    if (sp > 0) {
        datePart = t.left(sp);
        timePart = t.mid(sp + 1).trimmed();
    } else if (t.contains(ts) && !t.contains(ds) && !t.contains(QLatin1Char('-'))) {
        // A time separator with neither a date separator nor a hyphen means a time alone. Clearing
        // datePart skips the date block and leaves the day at 0.
        datePart.clear();
        timePart = t;
    } else if (t.contains(QLatin1Char('T'))) {
        // ISO form with a T, such as 2024-12-31T08:30. Its hyphens kept it out of the time-only
        // branch above.
        const qsizetype k = t.indexOf(QLatin1Char('T'));
        datePart = t.left(k);
        timePart = t.mid(k + 1);
    }
    DateTime::Parts p;
    double date = 0;
    if (!datePart.isEmpty()) {
        QStringList parts;
        bool iso = false;
        // Two hyphens select year-month-day, and this is tested before the configured separator.
        // Other texts are split on that separator and read as day, month, year.
        if (datePart.count(QLatin1Char('-')) == 2) {
            parts = datePart.split(QLatin1Char('-'));
            iso = true;
        } else {
            parts = datePart.split(ds);
        }
        // Three fields are needed, or two when the date is not in ISO form. With two, as in 31/12,
        // the current year is filled in below.
        if (parts.size() != 3 && !(parts.size() == 2 && !iso))
            return false;
        // ok3 starts true because a date of two fields has no year text to convert, and the check
        // below tests all three flags.
        bool ok1, ok2, ok3 = true;
        int a = parts[0].toInt(&ok1), b = parts[1].toInt(&ok2);
        int c = parts.size() == 3 ? parts[2].toInt(&ok3) : QDate::currentDate().year();
        if (!ok1 || !ok2 || !ok3)
            return false;
        if (iso) {
            p.year = a;
            p.month = b;
            p.day = c;
        } else {
            p.day = a;
            p.month = b;
            // A year written with one or two digits is placed in the 2000s: 05 gives 2005 and 99
            // gives 2099. Written as 0099 it stays 99, since the length of the text is tested too.
            p.year = c < 100 && parts.size() == 3 && parts[2].size() <= 2 ? c + 2000 : c;
        }
        // Dates such as 31/02 have valid numbers but don't exist in the calendar. They are refused
        // before being encoded.
        if (!QDate::isValid(p.year, p.month, p.day))
            return false;
        date = DateTime::EncodeDate(p.year, p.month, p.day);
    }
    double time = 0;
    if (!timePart.isEmpty()) {
        // The configured separator is used when it occurs in the text, otherwise the colon, so an
        // ISO time is still read when the settings use another sign.
        QStringList parts = timePart.split(timePart.contains(ts) ? ts : QLatin1Char(':'));
        if (parts.size() < 2 || parts.size() > 3)
            return false;
        bool ok1, ok2, ok3 = true;
        const int h = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2);
        double s = parts.size() == 3 ? parts[2].toDouble(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s >= 60)
            return false;
        // A time is a fraction of a day: 06:30:00 is 23400 seconds, and 23400 / 86400 is about
        // 0.2708.
        time = (h * 3600.0 + m * 60.0 + s) / 86400.0;
    }
    // A part that was absent has stayed 0, so a date alone means midnight and a time alone is a
    // value below 1.
    AOut = date + time;
    return true;
}

QString PsDateTimeToStr(double AValue) {
    // The text comes from the value type's own ToStr, so DateTimeToStr, the format letter c and
    // the plain conversion of a date all agree.
    return TPsValue::DateTime(AValue).ToStr();
}

// Walks the format from left to right. Each run of one letter, in either case, is consumed whole,
// and its length picks the form: d, dd, ddd and dddd give 3, 03, short name and long name.
// Characters with no meaning are copied.
QString PsFormatDateTime(const QString &AFormat, double AValue) {
    const DateTime::Parts p = DateTime::Decode(AValue);
    QString out;
    const QString f = AFormat.isEmpty() ? QStringLiteral("c") : AFormat;
    // Lets m or mm mean minutes right after an hour. Separators and quoted text leave the flag
    // alone, so it survives the colon in hh:mm, while y, m, d and s clear it.
    bool lastWasHour = false;
    // Fills with zeros up to width w. A longer number is kept whole, not cut.
    auto pad = [](int v, int w) { return QStringLiteral("%1").arg(v, w, 10, QLatin1Char('0')); };
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        // Counts how many characters from i on match the given lower-case letter. It doesn't move
        // i, so each branch must add the count itself or the loop would never advance.
        auto run = [&](QChar ch) {
            qsizetype n = 0;
            while (i + n < f.size() && f[i + n].toLower() == ch)
                ++n;
            return n;
        };
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Text between matching quotes is copied as is, which is how letters like d or m can
            // appear literally. Without a closing quote the rest of the format is taken as
            // literal.
            const qsizetype end = f.indexOf(c, i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (lc == QLatin1Char('c')) {
            out += PsDateTimeToStr(AValue);
            ++i;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            const qsizetype n = run(QLatin1Char('y'));
            // One or two letters give the last two digits, three or more give four: 2024 is 24
            // with yy and 2024 with yyyy.
            out += n <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('m')) {
            const qsizetype n = run(QLatin1Char('m'));
            // Only m and mm can be minutes, since mmm and mmmm ask for month names. In dd/mm hh:mm
            // the first mm is the month and the second the minutes.
            if (lastWasHour && n <= 2)
                out += n == 1 ? QString::number(p.minute) : pad(p.minute, 2);
            else if (n == 1)
                out += QString::number(p.month);
            else if (n == 2)
                out += pad(p.month, 2);
            else if (n == 3)
                out += QString::fromUtf8(MonthsShort[p.month - 1]);
            else
                out += QString::fromUtf8(MonthsLong[p.month - 1]);
            i += n;
            // The flag serves once, so another mm later in the format is the month again, unless a
            // new hour comes before it.
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const qsizetype n = run(QLatin1Char('d'));
            // The number comes from the decoded parts, but the names need the weekday, which is
            // computed from AValue itself.
            if (n == 1)
                out += QString::number(p.day);
            else if (n == 2)
                out += pad(p.day, 2);
            else if (n == 3)
                out += QString::fromUtf8(DaysShort[DayOfWeek(AValue) - 1]);
            else
                out += QString::fromUtf8(DaysLong[DayOfWeek(AValue) - 1]);
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('h')) {
            const qsizetype n = run(QLatin1Char('h'));
            out += n == 1 ? QString::number(p.hour) : pad(p.hour, 2);
            i += n;
            lastWasHour = true;
            continue;
        }
        if (lc == QLatin1Char('n')) {
            const qsizetype n = run(QLatin1Char('n'));
            out += n == 1 ? QString::number(p.minute) : pad(p.minute, 2);
            i += n;
            continue;
        }
        if (lc == QLatin1Char('s')) {
            const qsizetype n = run(QLatin1Char('s'));
            out += n == 1 ? QString::number(p.second) : pad(p.second, 2);
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('z')) {
            const qsizetype n = run(QLatin1Char('z'));
            // A single z gives the bare number and a longer run always pads to three digits: 7 ms
            // is 7 or 007.
            out += n == 1 ? QString::number(p.msec) : pad(p.msec, 3);
            i += n;
            continue;
        }
        if (c == QLatin1Char('/')) {
            // The slash stands for the configured date separator, and the colon below for the time
            // separator. To get the literal sign whatever the settings, the format must quote it.
            out += DateSep();
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += FormatSettings().TimeSeparator;
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// ---- Format ----

std::vector<TPsValue> PsOpenArray(const TPsValue &AValue) {
    // Turns a script's bracketed argument into the flat list that PsFormat takes. A value that is
    // not an array gives an empty list, so a format with a directive then fails for lack of
    // arguments.
    std::vector<TPsValue> out;
    if (!AValue.IsArray())
        return out;
    const TPsArray *a = AValue.Array();
    if (a->Kind == TPsArrayKind::Set) {
        // A Set holds its Items in pairs, and the first of each pair is kept: 5, 5, 8, 8 becomes
        // 5, 8. Testing k + 1 rather than size - 1 avoids unsigned wraparound when the set is
        // empty.
        for (size_t k = 0; k + 1 < a->Items.size(); k += 2)
            out.push_back(a->Items[k]);
    } else {
        out = a->Items;
    }
    return out;
}

// Copies plain text and expands each directive in a fixed order: index with colon, minus sign,
// width, point with precision, type letter. A directive that is malformed or doesn't suit its
// argument raises EConvertError, while surplus arguments are ignored.
QString PsFormat(const QString &AFormat, const std::vector<TPsValue> &AArgs) {
    QString out;
    // Position of the next argument to use. It moves on with each directive, and an explicit index
    // sets it, so later directives continue from there.
    size_t next = 0;
    // This lambda doesn't return, as ConvertError throws. The code after each call relies on that
    // when it indexes AFormat and AArgs.
    auto bad = [&]() -> void {
        ConvertError(QStringLiteral("Format « %1 » incorrect ou incompatible avec l'argument").arg(AFormat));
    };
    const TFormatSettings &fs = FormatSettings();
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        const QChar c = AFormat[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        ++i;
        if (i >= AFormat.size())
            bad();
        if (AFormat[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Reads an optional number at i and tells whether there was one. It sets v to 0 first, so
        // the caller's default is lost even when no digit follows.
        auto number = [&](int &v) {
            bool any = false;
            v = 0;
            // A star takes the number from the argument list: %.*f with the arguments 1 and 2.34
            // gives 2.3, if the decimal separator is a point.
            if (i < AFormat.size() && AFormat[i] == QLatin1Char('*')) {
                if (next >= AArgs.size())
                    bad();
                v = int(AArgs[next++].ToInt());
                ++i;
                return true;
            }
            while (i < AFormat.size() && AFormat[i].isDigit()) {
                v = v * 10 + AFormat[i].digitValue();
                ++i;
                any = true;
            }
            return any;
        };
        int n = 0;
        // Digits after the percent sign may be an index or a width, and only a colon tells which.
        // The start is kept so that the digits can be read again as a width.
        const qsizetype start = i;
        if (number(n) && i < AFormat.size() && AFormat[i] == QLatin1Char(':')) {
            // Indexes count from 0, so %1:s prints the second argument. An index past the end is
            // caught by the check before the argument is read.
            next = size_t(n);
            ++i;
        } else {
            i = start;
        }
        bool left = false;
        if (i < AFormat.size() && AFormat[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        // A precision of -1 means none was given, and each type below then picks its own default.
        int width = 0, prec = -1;
        number(width);
        if (i < AFormat.size() && AFormat[i] == QLatin1Char('.')) {
            ++i;
            // A point with no digits leaves the precision at 0, not -1, so %.f prints no decimals
            // instead of the default two.
            number(prec);
        }
        // Must come before the two reads below: the format may end before its type letter, and the
        // arguments may have run out.
        if (i >= AFormat.size() || next >= AArgs.size())
            bad();
        const QChar type = AFormat[i].toLower();
        const TPsValue &arg = AArgs[next++];
        QString text;
        // QString::number always writes a point, so the configured decimal separator is put in
        // afterwards.
        auto withSep = [&](const QString &s) {
            QString r = s;
            if (fs.DecimalSeparator != QLatin1Char('.'))
                r.replace(QLatin1Char('.'), fs.DecimalSeparator);
            return r;
        };
        // Builds a FormatFloat mask with thousands grouping and fixed decimals: 2 decimals give
        // #,0.00 and 0 decimals give #,0.
        auto grouped = [&](double v, int decimals) {
            QString mask = QStringLiteral("#,0");
            if (decimals > 0)
                mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
            return FormatFloat(mask, v, fs);
        };
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            // A floating value is refused here even when it is whole, so %d needs an Integer or a
            // Boolean.
            if (arg.T != TPsType::Integer && arg.T != TPsType::Boolean)
                bad();
            const int64_t v = arg.ToInt();
            // The digits are made without the sign so that the zero fill lands between the two: -7
            // with %.3d becomes 7, then 007, then -007.
            text = QString::number(v < 0 ? -v : v);
            if (prec > text.size())
                text = QString(prec - text.size(), QLatin1Char('0')) + text;
            if (v < 0)
                text.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
            if (arg.T != TPsType::Integer)
                bad();
            // The cast shows a negative number as its 64-bit two's complement, so -1 prints
            // sixteen F digits.
            text = QString::number(quint64(arg.I), 16).toUpper();
            if (prec > text.size())
                text = QString(prec - text.size(), QLatin1Char('0')) + text;
            break;
        case 's':
            // Any simple value is accepted and turned into text. For this type the precision is a
            // maximum length: %.3s of Bonjour gives Bon.
            if (arg.IsArray() || arg.IsObject())
                bad();
            text = arg.VarToStr();
            if (prec >= 0)
                text = text.left(prec);
            break;
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (!arg.IsNumber())
                bad();
            const double v = arg.ToDouble();
            if (type == QLatin1Char('f'))
                text = withSep(QString::number(v, 'f', prec < 0 ? 2 : prec));
            else if (type == QLatin1Char('n'))
                text = grouped(v, prec < 0 ? 2 : prec);
            else if (type == QLatin1Char('m')) {
                // Amounts are grouped like %n, but the default number of decimals comes from the
                // currency settings.
                text = grouped(v, prec < 0 ? fs.CurrencyDecimals : prec);
                // CurrencyFormat places the symbol: 0 before, 1 after, 2 before with a space, and
                // any other value after with a space.
                text = fs.CurrencyFormat == 0   ? fs.CurrencyString + text
                       : fs.CurrencyFormat == 1 ? text + fs.CurrencyString
                       : fs.CurrencyFormat == 2 ? fs.CurrencyString + QLatin1Char(' ') + text
                                                : text + QLatin1Char(' ') + fs.CurrencyString;
            } else if (type == QLatin1Char('e')) {
                // The precision counts all significant digits while Qt counts only those after the
                // point, hence the minus 1. It is held to at least 1 so that Qt never gets a
                // negative count.
                QString s = QString::number(v, 'E', (prec < 0 ? 15 : std::max(prec, 1)) - 1);
                const qsizetype e = s.indexOf(QLatin1Char('E'));
                // Skips the E and the sign to reach the exponent digits, which are then padded to
                // three. With %.3e, 12345.678 goes from 1.23E+04 to 1.23E+004.
                QString exp = s.mid(e + 2);
                while (exp.size() < 3)
                    exp.prepend(QLatin1Char('0'));
                text = withSep(s.left(e + 2) + exp);
            } else {
                // Here the precision counts significant digits, and Qt picks plain or exponent
                // notation by the size of the number.
                text = withSep(QString::number(v, 'g', prec < 0 ? 15 : prec));
            }
            break;
        }
        default:
            bad();
        }
        // The width is a minimum: shorter text gets spaces on the right with a minus sign, on the
        // left without, and longer text is left whole.
        if (text.size() < width)
            text = left ? text + QString(width - text.size(), QLatin1Char(' '))
                        : QString(width - text.size(), QLatin1Char(' ')) + text;
        out += text;
    }
    return out;
}

// ---- installation ----

void PsInstallLibrary(TPascalScript &s) {
    // Each function is registered as a declaration text plus a body. The body reads its arguments
    // by position, so the order of parameters in the text and the indexes in the body must be
    // changed together. Optional parameters are read without any test of the argument count.
    auto add = [&](const char *syntax, const QString &cat, F f) {
        s.AddFunction(QString::fromUtf8(syntax), std::move(f), cat);
    };

    // constants
    s.AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), TPsValue::Null());
    s.AddConst(QStringLiteral("Unassigned"), QStringLiteral("Variant"), TPsValue());
    // This is the 32-bit limit, although script integers are carried in 64 bits and can go beyond
    // it.
    s.AddConst(QStringLiteral("MaxInt"), QStringLiteral("Integer"), TPsValue(int64_t(2147483647)));
    s.AddConst(QStringLiteral("Pi"), QStringLiteral("Double"), TPsValue(M_PI));
    s.AddConst(QStringLiteral("sLineBreak"), QStringLiteral("String"), TPsValue(QStringLiteral("\r\n")));
    // These two numbers are set members that StringReplace looks up by value in its Flags, so both
    // places must agree.
    s.AddConst(QStringLiteral("rfReplaceAll"), QStringLiteral("Integer"), TPsValue(int64_t(0)));
    s.AddConst(QStringLiteral("rfIgnoreCase"), QStringLiteral("Integer"), TPsValue(int64_t(1)));
    // The var constants are what scripts compare with the result of VarType, whose switch repeats
    // the numbers. A change here needs the same change there.
    s.AddConst(QStringLiteral("varEmpty"), QStringLiteral("Integer"), TPsValue(int64_t(0)));
    s.AddConst(QStringLiteral("varNull"), QStringLiteral("Integer"), TPsValue(int64_t(1)));
    s.AddConst(QStringLiteral("varInteger"), QStringLiteral("Integer"), TPsValue(int64_t(3)));
    s.AddConst(QStringLiteral("varDouble"), QStringLiteral("Integer"), TPsValue(int64_t(5)));
    s.AddConst(QStringLiteral("varDate"), QStringLiteral("Integer"), TPsValue(int64_t(7)));
    s.AddConst(QStringLiteral("varBoolean"), QStringLiteral("Integer"), TPsValue(int64_t(11)));
    s.AddConst(QStringLiteral("varInt64"), QStringLiteral("Integer"), TPsValue(int64_t(20)));
    s.AddConst(QStringLiteral("varString"), QStringLiteral("Integer"), TPsValue(int64_t(258)));

    // strings
    add("function Length(S: Variant): Integer", CatStrings,
        [](TPsCall &c) { return TPsValue(Length(c.Args[0])); });
    add("function Copy(S: Variant; Index: Integer; Count: Integer = 2147483647): Variant", CatStrings,
        [](TPsCall &c) {
            // Array positions count from 0 and string positions from 1: Copy('Bonjour', 4, 2)
            // gives jo, while Copy of an array with 1 and 2 gives its second and third items.
            const TPsValue &v = c.Args[0];
            int64_t index = c.Int(1), count = c.Int(2);
            if (v.IsArray()) {
                const auto &items = v.Array()->Items;
                // A negative start is raised to 0, and the count then runs from that point. The
                // slice goes into a new array, so the source is not changed.
                const int64_t from = std::max<int64_t>(index, 0);
                TPsValue out = PsNewArray(TPsArrayKind::Dynamic, 0);
                // Comparing k - from with the count, instead of k with from + count, avoids
                // overflow for a very large count. A count of zero or less gives an empty array.
                for (int64_t k = from; k < int64_t(items.size()) && k - from < count; ++k)
                    out.Array()->Items.push_back(items[size_t(k)]);
                return out;
            }
            const QString str = v.ToStr();
            // An index below 1 is raised without shortening the count, so Copy('abc', 0, 2) gives
            // ab.
            if (index < 1)
                index = 1;
            if (count < 0 || index > str.size())
                return TPsValue(QString());
            // The count is cut to the length of the text before the cast, so a huge value can't be
            // distorted by the narrower type.
            return TPsValue(str.mid(qsizetype(index - 1), qsizetype(std::min<int64_t>(count, str.size()))));
        });
    // indexOf gives -1 when nothing is found, so adding 1 yields both the 0 for absent and a
    // position counted from 1.
    add("function Pos(SubStr: String; S: String): Integer", CatStrings,
        [](TPsCall &c) { return TPsValue(int64_t(c.Str(1).indexOf(c.Str(0)) + 1)); });
    add("procedure Delete(var S: String; Index: Integer; Count: Integer)", CatStrings, [](TPsCall &c) {
        // Works on a copy and stores it back in the var argument. A start outside the text or a
        // count below 1 changes nothing, and a count past the end removes the rest: Delete of
        // Bonjour at 4 for 2 leaves Bonur.
        QString str = c.Str(0);
        const int64_t index = c.Int(1), count = c.Int(2);
        if (index >= 1 && index <= str.size() && count > 0)
            str.remove(qsizetype(index - 1), qsizetype(std::min<int64_t>(count, str.size())));
        c.Args[0] = TPsValue(str);
        return TPsValue();
    });
    // The variable's text is changed where it lies (the caller lends it when nothing else holds
    // it), after the last check that can fail.
    add("procedure Insert(Source: String; var S: String; Index: Integer)", CatStrings, [](TPsCall &c) {
        // The source is taken into its own string before the target is changed, so a script may
        // insert a text into itself.
        const QString source = c.Str(0);
        const int64_t index = c.Int(2);
        QString &str = c.Args[1].MutableString();
        PsCheckTextSize(int64_t(str.size()) + source.size(), &c.Args[1]);
        // The index is held between 1 and the length plus 1: 0 inserts at the front, and a value
        // past the end appends.
        str.insert(qsizetype(std::clamp<int64_t>(index, 1, str.size() + 1) - 1), source);
        PsCount(c.Args[1]);
        return TPsValue();
    });
    // Two names share one body. The temporary UTF-8 buffer lives until the call ends, and add
    // turns it into a QString before that, so no pointer to it is kept.
    for (const char *name : {"UpperCase", "AnsiUpperCase"})
        add(QStringLiteral("function %1(S: String): String").arg(QLatin1String(name)).toUtf8().constData(),
            CatStrings, [](TPsCall &c) { return TPsValue(c.Str(0).toUpper()); });
    for (const char *name : {"LowerCase", "AnsiLowerCase"})
        add(QStringLiteral("function %1(S: String): String").arg(QLatin1String(name)).toUtf8().constData(),
            CatStrings, [](TPsCall &c) { return TPsValue(c.Str(0).toLower()); });
    add("function Trim(S: String): String", CatStrings,
        [](TPsCall &c) { return TPsValue(c.Str(0).trimmed()); });
    add("function TrimLeft(S: String): String", CatStrings, [](TPsCall &c) {
        const QString s = c.Str(0);
        qsizetype k = 0;
        // Removes control characters as well as spaces, by comparing codes. Trim uses Qt's idea of
        // white space instead, which also covers the non-breaking space, so the two can differ.
        while (k < s.size() && s[k] <= QLatin1Char(' '))
            ++k;
        return TPsValue(s.mid(k));
    });
    add("function TrimRight(S: String): String", CatStrings, [](TPsCall &c) {
        QString s = c.Str(0);
        while (!s.isEmpty() && s.back() <= QLatin1Char(' '))
            s.chop(1);
        return TPsValue(s);
    });
    add("function StringReplace(S: String; OldPattern: String; NewPattern: String; Flags: Variant): String",
        CatStrings, [](TPsCall &c) {
            // Flags is a set, tested here for the values of rfReplaceAll and then rfIgnoreCase.
            const bool all = PsOps::InSet(TPsValue(int64_t(0)), c.Args[3]);
            const Qt::CaseSensitivity cs =
                PsOps::InSet(TPsValue(int64_t(1)), c.Args[3]) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            QString s = c.Str(0);
            const QString from = c.Str(1), to = c.Str(2);
            // An empty pattern matches at every position, so replacing it would put the new text
            // between all the characters. S is returned as it is instead.
            if (from.isEmpty())
                return TPsValue(s);
            if (all)
                return TPsValue(s.replace(from, to, cs));
            // Without rfReplaceAll only the first match changes: a-b-c with - replaced by +
            // becomes a+b-c.
            const qsizetype k = s.indexOf(from, 0, cs);
            if (k >= 0)
                s.replace(k, from.size(), to);
            return TPsValue(s);
        });
    add("function QuotedStr(S: String): String", CatStrings, [](TPsCall &c) {
        QString s = c.Str(0);
        // Inner quotes are doubled before the outer ones are added, so l'eau becomes 'l''eau'.
        return TPsValue(QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) +
                        QLatin1Char('\''));
    });
    add("function CompareText(S1: String; S2: String): Integer", CatStrings, [](TPsCall &c) {
        // Only the sign of the result has a meaning. The order is that of character codes, not the
        // alphabetical order of a language.
        return TPsValue(int64_t(QString::compare(c.Str(0), c.Str(1), Qt::CaseInsensitive)));
    });
    add("function CompareStr(S1: String; S2: String): Integer", CatStrings, [](TPsCall &c) {
        return TPsValue(int64_t(QString::compare(c.Str(0), c.Str(1), Qt::CaseSensitive)));
    });
    add("function SameText(S1: String; S2: String): Boolean", CatStrings,
        [](TPsCall &c) { return TPsValue(QString::compare(c.Str(0), c.Str(1), Qt::CaseInsensitive) == 0); });
    add("function StringOfChar(C: String; Count: Integer): String", CatStrings, [](TPsCall &c) {
        const QString ch = c.Str(0);
        // A negative count becomes 0, and the size is checked before any memory is taken for the
        // text. Only the first character of C is repeated, and an empty C gives an empty text.
        const int64_t n = std::max<int64_t>(c.Int(1), 0);
        PsCheckTextSize(n);
        return TPsValue(ch.isEmpty() ? QString() : QString(qsizetype(n), ch.at(0)));
    });
    // Qt's left and right return the whole string for a negative count, so the count is raised to
    // 0 here and in RightStr to give an empty text.
    add("function LeftStr(S: String; Count: Integer): String", CatStrings,
        [](TPsCall &c) { return TPsValue(c.Str(0).left(qsizetype(std::max<int64_t>(0, c.Int(1))))); });
    add("function RightStr(S: String; Count: Integer): String", CatStrings,
        [](TPsCall &c) { return TPsValue(c.Str(0).right(qsizetype(std::max<int64_t>(0, c.Int(1))))); });
    add("function Chr(X: Integer): String", CatStrings, [](TPsCall &c) {
        const int64_t x = c.Int(0);
        // The limit is one UTF-16 unit, so the result always has a Length of 1.
        if (x < 0 || x > 0xFFFF)
            throw EPascalError(QStringLiteral("Code de caractère incorrect : %1").arg(x),
                               QStringLiteral("ERangeError"));
        return TPsValue(QString(QChar(char16_t(x))));
    });
    add("function Ord(X: Variant): Integer", CatStrings, [](TPsCall &c) {
        const TPsValue &v = c.Args[0];
        if (v.IsString()) {
            // Exactly one UTF-16 unit is required, so an empty text raises an error like a longer
            // one.
            if (v.AsString().size() != 1)
                throw EPascalError(QStringLiteral("Un caractère attendu"), QStringLiteral("EConvertError"));
            return TPsValue(int64_t(v.AsString().at(0).unicode()));
        }
        if (v.T == TPsType::Boolean)
            return TPsValue(int64_t(v.B ? 1 : 0));
        return TPsValue(v.ToInt());
    });
    add("function IntToHex(Value: Int64; Digits: Integer): String", CatStrings, [](TPsCall &c) {
        // Digits is a minimum filled with zeros, so IntToHex(255, 4) gives 00FF. The cast to
        // unsigned shows negative numbers in two's complement.
        return TPsValue(
            QStringLiteral("%1").arg(quint64(c.Int(0)), int(c.Int(1)), 16, QLatin1Char('0')).toUpper());
    });
    add("function Format(Fmt: String; Args: Variant): String", CatStrings,
        [](TPsCall &c) { return TPsValue(PsFormat(c.Str(0), PsOpenArray(c.Args[1]))); });

    // conversions
    add("function IntToStr(Value: Int64): String", CatConv,
        [](TPsCall &c) { return TPsValue(QString::number(c.Int(0))); });
    add("function StrToInt(S: String): Integer", CatConv, [](TPsCall &c) {
        const QString s = c.Str(0).trimmed();
        bool ok = false;
        // A leading dollar sign marks hexadecimal, so $1F gives 31. The sign is removed first
        // because toLongLong doesn't know it.
        const qlonglong v = s.startsWith(QLatin1Char('$')) ? s.mid(1).toLongLong(&ok, 16) : s.toLongLong(&ok);
        if (!ok)
            ConvertError(QStringLiteral("« %1 » n'est pas une valeur entière correcte").arg(c.Str(0)));
        return TPsValue(int64_t(v));
    });
    add("function StrToIntDef(S: String; Default: Integer): Integer", CatConv, [](TPsCall &c) {
        bool ok = false;
        const qlonglong v = c.Str(0).trimmed().toLongLong(&ok);
        return ok ? TPsValue(int64_t(v)) : TPsValue(c.Int(1));
    });
    add("function FloatToStr(Value: Extended): String", CatConv,
        [](TPsCall &c) { return TPsValue(FloatToStr(c.Dbl(0))); });
    add("function StrToFloat(S: String): Extended", CatConv, [](TPsCall &c) {
        double d = 0;
        // The Try function reports failure by its result, which becomes an EConvertError here and
        // the Default value in StrToFloatDef.
        if (!TryStrToFloat(c.Str(0), d))
            ConvertError(
                QStringLiteral("« %1 » n'est pas une valeur en virgule flottante correcte").arg(c.Str(0)));
        return Num(d);
    });
    add("function StrToFloatDef(S: String; Default: Extended): Extended", CatConv, [](TPsCall &c) {
        double d = 0;
        return TryStrToFloat(c.Str(0), d) ? Num(d) : Num(c.Dbl(1));
    });
    add("function FormatFloat(Format: String; Value: Extended): String", CatConv,
        [](TPsCall &c) { return TPsValue(FormatFloat(c.Str(0), c.Dbl(1))); });
    add("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): String", CatConv, [](TPsCall &c) {
        // Names are given only on request. The numeric form of true is -1, not 1.
        if (c.Bool(1))
            return TPsValue(c.Bool(0) ? QStringLiteral("True") : QStringLiteral("False"));
        return TPsValue(c.Bool(0) ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    add("function StrToBool(S: String): Boolean", CatConv, [](TPsCall &c) {
        // Uses the value type's own conversion from text, so it accepts the same words as the rest
        // of the engine. The error is replaced by one that quotes the text.
        try {
            return TPsValue(TPsValue(c.Str(0)).ToBool());
        } catch (const EPascalError &) {
            ConvertError(QStringLiteral("« %1 » n'est pas une valeur booléenne correcte").arg(c.Str(0)));
        }
    });
    // The order is fixed as day, month, year, but each slash is replaced by the configured
    // separator.
    add("function DateToStr(D: TDateTime): String", CatConv,
        [](TPsCall &c) { return TPsValue(PsFormatDateTime(QStringLiteral("dd/mm/yyyy"), c.Dbl(0))); });
    add("function TimeToStr(D: TDateTime): String", CatConv,
        [](TPsCall &c) { return TPsValue(PsFormatDateTime(QStringLiteral("hh:nn:ss"), c.Dbl(0))); });
    add("function DateTimeToStr(D: TDateTime): String", CatConv,
        [](TPsCall &c) { return TPsValue(PsDateTimeToStr(c.Dbl(0))); });
    // All three names share one parser, which takes a date, a time or both. StrToTime of 06:00
    // gives 0.25.
    for (const char *name : {"StrToDate", "StrToDateTime", "StrToTime"})
        add(QStringLiteral("function %1(S: String): TDateTime").arg(QLatin1String(name)).toUtf8().constData(),
            CatConv, [](TPsCall &c) {
                double d = 0;
                if (!PsTryStrToDateTime(c.Str(0), d))
                    ConvertError(QStringLiteral("« %1 » n'est pas une date correcte").arg(c.Str(0)));
                return TPsValue::DateTime(d);
            });
    add("function FormatDateTime(Format: String; D: TDateTime): String", CatConv,
        [](TPsCall &c) { return TPsValue(PsFormatDateTime(c.Str(0), c.Dbl(1))); });

    // dates
    add("function Now: TDateTime", CatDates, [](TPsCall &) { return TPsValue::DateTime(DateTime::Now()); });
    add("function Date: TDateTime", CatDates,
        [](TPsCall &) { return TPsValue::DateTime(DateTime::Today()); });
    add("function Time: TDateTime", CatDates, [](TPsCall &) {
        // The clock is read once and its whole days removed. Two readings around midnight could
        // mix two different days.
        const double n = DateTime::Now();
        return TPsValue::DateTime(n - std::floor(n));
    });
    add("function EncodeDate(Year: Integer; Month: Integer; Day: Integer): TDateTime", CatDates,
        [](TPsCall &c) {
            // The calendar check comes first, so 29 February passes only in a leap year and an
            // impossible date raises an error.
            if (!QDate::isValid(int(c.Int(0)), int(c.Int(1)), int(c.Int(2))))
                ConvertError(QStringLiteral("Date incorrecte"));
            return TPsValue::DateTime(DateTime::EncodeDate(int(c.Int(0)), int(c.Int(1)), int(c.Int(2))));
        });
    add("function EncodeTime(Hour: Integer; Min: Integer; Sec: Integer; MSec: Integer): TDateTime", CatDates,
        [](TPsCall &c) {
            if (c.Int(0) < 0 || c.Int(0) > 23 || c.Int(1) < 0 || c.Int(1) > 59 || c.Int(2) < 0 ||
                c.Int(2) > 59 || c.Int(3) < 0 || c.Int(3) > 999)
                ConvertError(QStringLiteral("Heure incorrecte"));
            return TPsValue::DateTime(
                DateTime::EncodeTime(int(c.Int(0)), int(c.Int(1)), int(c.Int(2)), int(c.Int(3))));
        });
    add("procedure DecodeDate(D: TDateTime; var Year: Integer; var Month: Integer; var Day: Integer)",
        CatDates, [](TPsCall &c) {
            // Results go back through the argument slots of the var parameters, in the order of
            // the declaration. DecodeTime works the same way.
            const DateTime::Parts p = DateTime::Decode(c.Dbl(0));
            c.Args[1] = TPsValue(int64_t(p.year));
            c.Args[2] = TPsValue(int64_t(p.month));
            c.Args[3] = TPsValue(int64_t(p.day));
            return TPsValue();
        });
    add("procedure DecodeTime(D: TDateTime; var Hour: Integer; var Min: Integer; var Sec: Integer; var MSec: "
        "Integer)",
        CatDates, [](TPsCall &c) {
            const DateTime::Parts p = DateTime::Decode(c.Dbl(0));
            c.Args[1] = TPsValue(int64_t(p.hour));
            c.Args[2] = TPsValue(int64_t(p.minute));
            c.Args[3] = TPsValue(int64_t(p.second));
            c.Args[4] = TPsValue(int64_t(p.msec));
            return TPsValue();
        });
    add("function DayOfWeek(D: TDateTime): Integer", CatDates,
        [](TPsCall &c) { return TPsValue(int64_t(DayOfWeek(c.Dbl(0)))); });
    add("function IncMonth(D: TDateTime; Months: Integer = 1): TDateTime", CatDates, [](TPsCall &c) {
        const double d = c.Dbl(0);
        // Months are added on the calendar, and Qt moves a day that doesn't exist back to the end
        // of the month: 31/01/2023 plus 1 is 28/02/2023. The time of day is split off and added
        // again, since QDate can't hold it.
        const QDate q = DateTime::ToQDate(d).addMonths(int(c.Int(1)));
        return TPsValue::DateTime(DateTime::FromQDate(q) + (d - std::floor(d)));
    });
    add("function IncDay(D: TDateTime; Days: Integer = 1): TDateTime", CatDates,
        [](TPsCall &c) { return TPsValue::DateTime(c.Dbl(0) + double(c.Int(1))); });
    add("function YearOf(D: TDateTime): Integer", CatDates,
        [](TPsCall &c) { return TPsValue(int64_t(DateTime::Decode(c.Dbl(0)).year)); });
    add("function MonthOf(D: TDateTime): Integer", CatDates,
        [](TPsCall &c) { return TPsValue(int64_t(DateTime::Decode(c.Dbl(0)).month)); });
    add("function DayOf(D: TDateTime): Integer", CatDates,
        [](TPsCall &c) { return TPsValue(int64_t(DateTime::Decode(c.Dbl(0)).day)); });
    // Counts whole days in either order of the arguments, so 1.75 days gives 1. The small margin
    // keeps a difference that rounding left just under a whole number from losing a day.
    add("function DaysBetween(A: TDateTime; B: TDateTime): Integer", CatDates,
        [](TPsCall &c) { return TPsValue(int64_t(std::floor(std::fabs(c.Dbl(0) - c.Dbl(1)) + 1e-9))); });
    add("function IsLeapYear(Year: Integer): Boolean", CatDates,
        [](TPsCall &c) { return TPsValue(QDate::isLeapYear(int(c.Int(0)))); });

    // math
    add("function Abs(X: Variant): Variant", CatMath, [](TPsCall &c) {
        const TPsValue &v = c.Args[0];
        // An Integer is handled apart so that it stays an Integer and keeps digits that a double
        // would lose. Other values go through a double.
        if (v.T == TPsType::Integer)
            return TPsValue(v.I < 0 ? -v.I : v.I);
        return Num(std::fabs(v.ToDouble()));
    });
    add("function Round(X: Extended): Int64", CatMath, [](TPsCall &c) {
        const double d = c.Dbl(0);
        // Converting NaN, infinity or a number outside the 64-bit range to an integer is undefined
        // in C++, so such values raise an error first. The bound is a little below the real limit
        // of about 9.22e18.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw EPascalError(QStringLiteral("Opération en virgule flottante incorrecte"),
                               QStringLiteral("EInvalidOp"));
        // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5
        // gives 4.
        return TPsValue(int64_t(std::nearbyint(d)));
    });
    add("function Trunc(X: Extended): Int64", CatMath, [](TPsCall &c) {
        const double d = c.Dbl(0);
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw EPascalError(QStringLiteral("Opération en virgule flottante incorrecte"),
                               QStringLiteral("EInvalidOp"));
        // Cuts toward zero, so -2.7 gives -2, where Floor gives -3.
        return TPsValue(int64_t(std::trunc(d)));
    });
    add("function Ceil(X: Extended): Integer", CatMath,
        [](TPsCall &c) { return TPsValue(int64_t(std::ceil(c.Dbl(0)))); });
    add("function Floor(X: Extended): Integer", CatMath,
        [](TPsCall &c) { return TPsValue(int64_t(std::floor(c.Dbl(0)))); });
    add("function Int(X: Extended): Extended", CatMath, [](TPsCall &c) { return Num(std::trunc(c.Dbl(0))); });
    add("function Frac(X: Extended): Extended", CatMath, [](TPsCall &c) {
        const double d = c.Dbl(0);
        // The fraction keeps the sign of X, so -2.75 gives -0.75, and Int plus Frac gives X back.
        return Num(d - std::trunc(d));
    });
    add("function Sqrt(X: Extended): Extended", CatMath, [](TPsCall &c) {
        if (c.Dbl(0) < 0)
            throw EPascalError(QStringLiteral("Opération en virgule flottante incorrecte"),
                               QStringLiteral("EInvalidOp"));
        return Num(std::sqrt(c.Dbl(0)));
    });
    // Goes through the engine's own multiplication, so the type of the result follows the same
    // rules as X * X.
    add("function Sqr(X: Variant): Variant", CatMath,
        [](TPsCall &c) { return PsOps::Binary(PsOps::Mul, c.Args[0], c.Args[0]); });
    add("function Sin(X: Extended): Extended", CatMath, [](TPsCall &c) { return Num(std::sin(c.Dbl(0))); });
    add("function Cos(X: Extended): Extended", CatMath, [](TPsCall &c) { return Num(std::cos(c.Dbl(0))); });
    add("function ArcTan(X: Extended): Extended", CatMath,
        [](TPsCall &c) { return Num(std::atan(c.Dbl(0))); });
    add("function Exp(X: Extended): Extended", CatMath, [](TPsCall &c) { return Num(std::exp(c.Dbl(0))); });
    add("function Ln(X: Extended): Extended", CatMath, [](TPsCall &c) {
        // Zero is refused as well as negative numbers, because std::log would return minus
        // infinity for it.
        if (c.Dbl(0) <= 0)
            throw EPascalError(QStringLiteral("Opération en virgule flottante incorrecte"),
                               QStringLiteral("EInvalidOp"));
        return Num(std::log(c.Dbl(0)));
    });
    add("function Power(Base: Extended; Exponent: Extended): Extended", CatMath,
        [](TPsCall &c) { return Num(std::pow(c.Dbl(0), c.Dbl(1))); });
    add("function Random(Range: Integer = 0): Variant", CatMath, [](TPsCall &c) {
        const int64_t r = c.Int(0);
        // Random(6) gives a whole number from 0 to 5. A Range of zero or less, including the
        // default, gives a real number from 0 up to but not including 1.
        if (r > 0)
            return TPsValue(int64_t(QRandomGenerator::global()->bounded(quint64(r))));
        return Num(QRandomGenerator::global()->generateDouble());
    });
    // Nothing to do: Qt seeds its global generator itself. The procedure exists so that scripts
    // calling it still run.
    add("procedure Randomize", CatMath, [](TPsCall &) { return TPsValue(); });
    // The chosen argument is returned as it is, with its own type. When both are equal, Min and
    // Max each return the first.
    add("function Min(A: Variant; B: Variant): Variant", CatMath,
        [](TPsCall &c) { return PsOps::Compare(c.Args[0], c.Args[1]) <= 0 ? c.Args[0] : c.Args[1]; });
    add("function Max(A: Variant; B: Variant): Variant", CatMath,
        [](TPsCall &c) { return PsOps::Compare(c.Args[0], c.Args[1]) >= 0 ? c.Args[0] : c.Args[1]; });
    // Testing the low bit works for negative numbers too, where a remainder of -1 would need its
    // own case.
    add("function Odd(X: Int64): Boolean", CatMath, [](TPsCall &c) { return TPsValue((c.Int(0) & 1) != 0); });
    add("procedure Inc(var X: Variant; N: Int64 = 1)", CatMath, [](TPsCall &c) {
        // The engine's addition is used, so X need not be an Integer. The result is written back
        // to the var argument, and Dec does the same with subtraction.
        c.Args[0] = PsOps::Binary(PsOps::Add, c.Args[0], TPsValue(c.Int(1)));
        return TPsValue();
    });
    add("procedure Dec(var X: Variant; N: Int64 = 1)", CatMath, [](TPsCall &c) {
        c.Args[0] = PsOps::Binary(PsOps::Sub, c.Args[0], TPsValue(c.Int(1)));
        return TPsValue();
    });
    add("function Low(A: Variant): Integer", CatMath, [](TPsCall &c) {
        const TPsValue &v = c.Args[0];
        // Strings start at 1 and arrays at their own lower bound. Any other value gives 0, which
        // pairs with the -1 from High so that a loop between them does nothing.
        if (v.IsString())
            return TPsValue(int64_t(1));
        return TPsValue(v.IsArray() ? v.Array()->Low : int64_t(0));
    });
    add("function High(A: Variant): Integer", CatMath, [](TPsCall &c) {
        const TPsValue &v = c.Args[0];
        if (v.IsString())
            return TPsValue(int64_t(v.AsString().size()));
        if (!v.IsArray())
            return TPsValue(int64_t(-1));
        // The last index counts from the lower bound: 3 items from 0 give 2. An empty array gives
        // one less than Low, so a loop from Low to High is skipped.
        return TPsValue(v.Array()->Low + int64_t(v.Array()->Items.size()) - 1);
    });
    add("function Assigned(P: Variant): Boolean", CatMath, [](TPsCall &c) {
        const TPsValue &v = c.Args[0];
        // An object needs both a handle and a live Instance, and the handle is tested first
        // because Obj() is used after it. Other values count as assigned unless they are
        // Unassigned or Null.
        return TPsValue(v.IsObject() ? (v.H && v.Obj()->Instance) : !(v.IsUnassigned() || v.IsNull()));
    });

    // Variants
    add("function VarIsNull(V: Variant): Boolean", CatVariant,
        [](TPsCall &c) { return TPsValue(c.Args[0].IsNull()); });
    add("function VarIsEmpty(V: Variant): Boolean", CatVariant,
        [](TPsCall &c) { return TPsValue(c.Args[0].IsUnassigned()); });
    add("function VarToStr(V: Variant): String", CatVariant,
        [](TPsCall &c) { return TPsValue(c.Args[0].VarToStr()); });
    add("function VarIsStr(V: Variant): Boolean", CatVariant,
        [](TPsCall &c) { return TPsValue(c.Args[0].IsString()); });
    add("function VarIsNumeric(V: Variant): Boolean", CatVariant, [](TPsCall &c) {
        // Dates and Booleans are not numeric here, even though both can be converted to numbers.
        return TPsValue(c.Args[0].T == TPsType::Integer || c.Args[0].T == TPsType::Double);
    });
    add("function VarType(V: Variant): Integer", CatVariant, [](TPsCall &c) {
        // The numbers match the var constants registered above, except 9 for objects and 0x2000
        // for types without a case, such as arrays, which have no constant here.
        switch (c.Args[0].T) {
        case TPsType::Unassigned:
            return TPsValue(int64_t(0));
        case TPsType::Null:
            return TPsValue(int64_t(1));
        case TPsType::Integer:
            // Integers are 64 bits wide in the engine, so they report the value of varInt64
            // whatever their size.
            return TPsValue(int64_t(20));
        case TPsType::Double:
            return TPsValue(int64_t(5));
        case TPsType::DateTime:
            return TPsValue(int64_t(7));
        case TPsType::Boolean:
            return TPsValue(int64_t(11));
        case TPsType::String:
            return TPsValue(int64_t(258));
        case TPsType::Object:
            return TPsValue(int64_t(9));
        default:
            return TPsValue(int64_t(0x2000));
        }
    });

    PsInstallClasses(s);
    PsInstallDialogs(s);
}
