/*
 * Turns numbers and dates into text under the regional settings, and reads dates and times back.
 * Writing a date decodes the value once and walks a pattern, and the short date format and
 * separators held by FormatSettings drive both that walk and the reading. Reading tries the ISO
 * form first, then the regional date with an optional time, then a time alone. The readers report
 * failure by returning false, and the caller's output is written only once the whole text has been
 * accepted.
 */
#include "data/KvPgText.h"

#include "platform/FormatSettings.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PgText {

QString FloatToStr(double value) {
    return FloatToStr(value, FormatSettings().DecimalSeparator);
}

// Keeps at most 15 significant digits, so 0.1 + 0.2 gives 0.3 with no binary noise at the end. The
// digits and the exponent are taken from one scientific rendering, then laid out again with the
// separator asked for.
QString FloatToStr(double value, QChar decimalSeparator) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero also compares equal to 0, so it comes out without a sign.
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value); // -d.ddddddddddddddde±x
    QByteArray s(buf);
    const bool negative = s.startsWith('-');
    if (negative)
        s.remove(0, 1);
    const int e = s.indexOf('e');
    const int exponent = s.mid(e + 1).toInt();
    // Skips the character after the first digit whatever it is, since snprintf takes its decimal
    // point from the C locale.
    QByteArray digits = s.left(1) + s.mid(2, e - 2);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QString out;
    // Fixed notation covers exponents -4 to 14: 0.00012 stays as it is, while 0.000012 becomes
    // 1.2E-5 and 1e15 becomes 1E15.
    if (exponent + 1 > 15 || exponent + 1 < -3) {
        out = QLatin1Char(digits[0]);
        if (digits.size() > 1)
            out += decimalSeparator + QString::fromLatin1(digits.mid(1));
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        out = QLatin1Char('0') + QString(decimalSeparator) + QString(-exponent - 1, QLatin1Char('0')) +
              QString::fromLatin1(digits);
    } else {
        // For 1234.5 the digits are 12345 and the exponent 3, so four digits go before the
        // separator. For 1200 the digits are only 12, and two zeros fill the whole part.
        const int whole = exponent + 1;
        if (digits.size() <= whole) {
            out = QString::fromLatin1(digits) + QString(whole - digits.size(), QLatin1Char('0'));
        } else {
            out = QString::fromLatin1(digits.left(whole)) + decimalSeparator +
                  QString::fromLatin1(digits.mid(whole));
        }
    }
    return negative ? QLatin1Char('-') + out : out;
}

// Letters count in either case and by the length of their run: d gives 5 where dd gives 05.
// Minutes are n, because m is always the month.
QString FormatDateTimePattern(const QString &pattern, TDateTime value) {
    const DateTime::Parts p = DateTime::Decode(value);
    const TFormatSettings &fs = FormatSettings();
    QString out;
    auto num = [&out](int v, int width) {
        out += QString::number(v).rightJustified(width, QLatin1Char('0'));
    };
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == lc)
            ++run;
        // Quoted text is copied as it stands, without its quotes; when the closing quote is
        // missing, it runs to the end of the pattern.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < pattern.size() && pattern[j] != c)
                out += pattern[j++];
            i = j + 1;
            continue;
        }
        switch (lc.unicode()) {
        case 'd':
            num(p.day, run >= 2 ? 2 : 1);
            break;
        case 'm':
            num(p.month, run >= 2 ? 2 : 1);
            break;
        case 'y':
            if (run <= 2)
                num(p.year % 100, 2);
            else
                num(p.year, 4);
            break;
        case 'h':
            num(p.hour, run >= 2 ? 2 : 1);
            break;
        case 'n':
            num(p.minute, run >= 2 ? 2 : 1);
            break;
        case 's':
            num(p.second, run >= 2 ? 2 : 1);
            break;
        case 'z':
            num(p.msec, run >= 3 ? 3 : 1);
            break;
        case '/':
            out += QString(run, fs.DateSeparator);
            break;
        case ':':
            out += QString(run, fs.TimeSeparator);
            break;
        default:
            out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

QString DateToStr(TDateTime value) {
    return FormatDateTimePattern(FormatSettings().ShortDateFormat, value);
}

QString TimeToStr(TDateTime value) {
    return FormatDateTimePattern(QStringLiteral("hh:nn:ss"), value);
}

QString DateTimeToStr(TDateTime value) {
    const DateTime::Parts p = DateTime::Decode(value);
    // A value at exactly midnight shows its date alone; a single millisecond past it is enough to
    // bring the time back, as 00:00:00.
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0)
        return DateToStr(value);
    return DateToStr(value) + QLatin1Char(' ') + TimeToStr(value);
}

namespace {
bool ReadInts(const QString &text, QChar sep, QList<int> &out) {
    const QStringList parts = text.split(sep);
    for (const QString &part : parts) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        // toInt accepts a sign, so signed parts are refused here; the callers can then check upper
        // bounds alone.
        if (!ok || part.trimmed().startsWith(QLatin1Char('+')) || part.trimmed().startsWith(QLatin1Char('-')))
            return false;
        out << v;
    }
    return true;
}

bool ReadDate(const QString &text, TDateTime &out) {
    const TFormatSettings &fs = FormatSettings();
    QList<int> n;
    if (!ReadInts(text, fs.DateSeparator, n) || n.size() < 2 || n.size() > 3)
        return false;
    // The order of day, month and year in the short date format.
    QString order;
    for (const QChar c : fs.ShortDateFormat.toLower())
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    // The loop below needs each of the three letters once: with two numbers the year is skipped,
    // so k never passes the end of n.
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    int day = 0, month = 0, year = QDate::currentDate().year();
    bool twoDigitYear = false;
    int k = 0;
    for (const QChar c : order) {
        if (c == QLatin1Char('y') && n.size() == 2)
            continue; // day and month only: this year
        const int v = n[k];
        // The length as typed decides, not the value: 24 is a short year, 0024 is the year 24.
        const int len = text.split(fs.DateSeparator)[k].trimmed().size();
        ++k;
        if (c == QLatin1Char('d'))
            day = v;
        else if (c == QLatin1Char('m'))
            month = v;
        else {
            year = v;
            twoDigitYear = len <= 2;
        }
    }
    if (twoDigitYear) { // a two-digit year: the century that puts it within 50 years of today
        const int now = QDate::currentDate().year();
        year += (now / 100) * 100;
        // With 2024 as the current year, 74 stays 2074 and 80 becomes 1980. With 2060, 05 gives
        // 2005, which is too far back, and becomes 2105.
        if (year > now + 50)
            year -= 100;
        else if (year <= now - 50)
            year += 100;
    }
    if (!QDate::isValid(year, month, day))
        return false;
    out = DateTime::EncodeDate(year, month, day);
    return true;
}

bool ReadIsoDateTime(const QString &text, TDateTime &out) {
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?)?$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    // The fraction is padded, then cut to milliseconds: .5 is 500 and .123456 is 123.
    const int ms =
        m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
    if (!QDate::isValid(y, mo, d) || h > 23 || mi > 59 || s > 59)
        return false;
    out = DateTime::EncodeDateTime(y, mo, d, h, mi, s, ms);
    return true;
}

bool ReadTime(const QString &text, TDateTime &out) {
    const TFormatSettings &fs = FormatSettings();
    QString t = text.trimmed();
    int msec = 0;
    const int dot = std::max(t.indexOf(QLatin1Char('.')), t.indexOf(fs.DecimalSeparator));
    // The mark counts as a fraction only after the last time separator, so where that separator is
    // itself a dot, 10.30 still reads as half past ten.
    if (dot > 0 && dot > t.lastIndexOf(fs.TimeSeparator)) {
        bool ok = false;
        const QString ms = t.mid(dot + 1);
        msec = ms.leftJustified(3, QLatin1Char('0')).left(3).toInt(&ok);
        if (!ok || ms.isEmpty())
            return false;
        t = t.left(dot);
    }
    QList<int> n;
    // A lone number is not taken for a time: hours and minutes are required, seconds default to 0.
    if (!ReadInts(t, fs.TimeSeparator, n) || n.size() < 2 || n.size() > 3)
        return false;
    const int h = n[0], m = n[1], s = n.size() > 2 ? n[2] : 0;
    if (h > 23 || m > 59 || s > 59)
        return false;
    out = DateTime::EncodeTime(h, m, s, msec);
    return true;
}
} // namespace

bool TryStrToDateTime(const QString &text, TDateTime &out) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The form the server, JSON and outside files write ("2024-01-15", "2024-01-15 10:30:00",
    // "2024-01-15T10:30:00.250") reads whatever the regional one is.
    if (ReadIsoDateTime(t, out))
        return true;
    const TFormatSettings &fs = FormatSettings();
    const int blank = t.indexOf(QLatin1Char(' '));
    const QString first = blank < 0 ? t : t.left(blank);
    const QString rest = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    TDateTime d = 0, tm = 0;
    if (first.contains(fs.DateSeparator)) {
        if (!ReadDate(first, d))
            return false;
        if (!rest.isEmpty() && !ReadTime(rest, tm))
            return false;
        // Before day zero the time of day still counts away from zero: day -2 at 06:00 is -2.25,
        // and adding would give -1.75, another day.
        out = d >= 0 ? d + tm : d - tm;
        return true;
    }
    // Without a date separator the text must be one time with no blank inside, and the result has
    // 0 as its day.
    if (!rest.isEmpty() || !ReadTime(first, tm))
        return false;
    out = tm;
    return true;
}

} // namespace PgText
