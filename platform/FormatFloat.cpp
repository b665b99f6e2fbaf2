/*
 * Turns doubles into text under a mask and typed text back into doubles. A mask is split into
 * sections, each parsed into tokens plus counters, and kept in a per-thread cache. FormatFloat
 * picks the section from the sign and from whether the value rounds to zero, then Render works in
 * two steps: the value becomes two plain digit strings, and the tokens are walked to place those
 * digits among literals and separators. The counters exist because Render must know the number of
 * placeholders before it emits its first digit. NaN, infinities and an empty mask bypass all this
 * through FloatToStr.
 */
#include "platform/FormatFloat.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Splits a mask into its sections at ';' outside quotes.
QStringList SplitSections(const QString &mask) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        // Quotes are copied into the section along with their text, since ParseSection needs them
        // again to tell literals from placeholders. A quote left open swallows the following ';'
        // too.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Added even when empty, so the list has at least one entry and ParseMask may read sections[0]
    // unchecked.
    out << cur;
    return out;
}

enum class Tok { Literal, Zero, Hash, Point, Comma, Exp };
struct Token {
    Tok kind;
    QString text; // literal text; for Exp: "+" or "-"
    int expDigits = 0;
};

// One section ready to render. minInt and minFrac are the digits shown even when zero, maxFrac is
// the number of decimals rounded to. "#,##0.0#" gives intPlaceholders 4, minInt 1, minFrac 1,
// maxFrac 2 and thousands.
struct Section {
    std::vector<Token> tokens;
    int intPlaceholders = 0, minInt = 0, maxFrac = 0, minFrac = 0;
    bool thousands = false, hasPoint = false, scientific = false;
};

Section ParseSection(const QString &s) {
    Section sec;
    const int n = s.size();
    bool afterPoint = false;
    int firstZeroInt = -1, intCount = 0, fracIndex = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = s.indexOf(c, i + 1);
            const QString lit = end < 0 ? s.mid(i + 1) : s.mid(i + 1, end - i - 1);
            sec.tokens.push_back({Tok::Literal, lit});
            // Without a closing quote the rest of the section is literal and the loop ends here.
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const Tok k = c == QLatin1Char('0') ? Tok::Zero : Tok::Hash;
            sec.tokens.push_back({k, {}});
            if (afterPoint) {
                ++fracIndex;
                sec.maxFrac = fracIndex;
                // The last '0' decides, not the number of zeros: "0.#0" has minFrac 2, because a
                // digit cannot be dropped in front of one that must show.
                if (k == Tok::Zero)
                    sec.minFrac = fracIndex;
            } else {
                if (k == Tok::Zero && firstZeroInt < 0)
                    firstZeroInt = intCount;
                ++intCount;
            }
        } else if (c == QLatin1Char('.') && !afterPoint && !sec.scientific) {
            afterPoint = true;
            sec.hasPoint = true;
            sec.tokens.push_back({Tok::Point, {}});
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                sec.thousands = true;
            sec.tokens.push_back({Tok::Comma, {}});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < n &&
                   (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-')) && !sec.scientific) {
            Token t{Tok::Exp, QString(s[i + 1])};
            int j = i + 2;
            while (j < n && s[j] == QLatin1Char('0')) {
                ++t.expDigits;
                ++j;
            }
            sec.tokens.push_back(t);
            sec.scientific = true;
            // The loop's ++i then lands on the first character after the exponent.
            i = j - 1;
        } else {
            sec.tokens.push_back({Tok::Literal, QString(c)});
        }
    }
    sec.intPlaceholders = intCount;
    // Every placeholder from the first '0' on must show a digit: in "#00#" that '0' is at index 1
    // of 4, so minInt is 3.
    sec.minInt = firstZeroInt < 0 ? 0 : intCount - firstZeroInt;
    return sec;
}

// |value| as decimal digits rounded (halves away from zero) to `frac` decimals, on 15
// significant digits: integer part without leading zeros ("" for 0) and exactly `frac` decimals.
// Plain characters: the grids format every number cell they show or measure.
void DecimalDigits(double absValue, int frac, std::string &intPart, std::string &fracPart) {
    intPart.clear();
    fracPart.clear();
    char buf[64];
    // Fourteen decimals after the first digit make 15 significant digits. Rounding on this text
    // rather than on the binary value makes 1.005 with two decimals give 1.01, although the stored
    // double lies slightly below 1.005.
    std::snprintf(buf, sizeof buf, "%.14e", absValue);
    // buf: d.dddddddddddddde[+-]xx
    char digits[32];
    int nDigits = 0;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && nDigits < int(sizeof digits))
            digits[nDigits++] = *p;
    const int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    if (absValue == 0) {
        digits[0] = '0';
        nDigits = 1;
    }
    // digits[0] has weight 10^exp; keep the digits down to weight 10^-frac.
    const int intDigits = exp + 1; // digits before the point (may be <= 0)
    // Number of digits kept, counted from digits[0]. For 0.0001 with two decimals it is -3 + 2 =
    // -1: even the first digit lies beyond the rounding place, so d stays empty and the result is
    // "" and "00".
    const int keep = intDigits + frac;
    std::string d;
    if (keep >= 0) {
        d.reserve(size_t(keep) + 1);
        for (int i = 0; i < keep; ++i)
            d += i < nDigits ? digits[i] : '0';
        // The first dropped digit alone decides. With keep 0 it is digits[0] itself: 0.005 to two
        // decimals has no kept digit, rounds up, and the carry below inserts the '1' that becomes
        // "01".
        const bool up = keep < nDigits && digits[keep] >= '5';
        if (up) {
            int i = keep - 1;
            // Carry through the nines: 9.995 to two decimals keeps "999", turns it into "000" and
            // then "1000", which splits into "10" and "00".
            while (i >= 0 && d[size_t(i)] == '9') {
                d[size_t(i)] = '0';
                --i;
            }
            if (i >= 0)
                ++d[size_t(i)];
            else
                d.insert(d.begin(), '1');
        }
    }
    // Split into integer and fraction parts.
    const int total = int(d.size());
    const int fracStart = total - frac; // may be negative when keep < frac (tiny values)
    int lead = 0;
    // Only a zero value starts with '0' here; skipping it gives the empty integer part that
    // callers test for.
    while (lead < fracStart && d[size_t(lead)] == '0')
        ++lead;
    if (lead < fracStart)
        intPart.assign(d, size_t(lead), size_t(fracStart - lead));
    fracPart.reserve(size_t(std::max(frac, 0)));
    for (int i = 0; i < frac; ++i) {
        // Positions before the start of d are the zeros between the point and the first kept
        // digit.
        const int idx = fracStart + i;
        fracPart += idx >= 0 && idx < total ? d[size_t(idx)] : '0';
    }
}

bool AllZero(const std::string &s) {
    for (const char c : s)
        if (c != '0')
            return false;
    return true;
}

QString Render(const Section &sec, double absValue, bool negative, const TFormatSettings &fs) {
    std::string intPart, fracPart;
    int exponent = 0;
    if (sec.scientific && absValue != 0) {
        const int nInt = std::max(1, sec.intPlaceholders);
        // Leaves as many integer digits as the section has placeholders: 12345 under "00.0E+0"
        // gets exponent 3 and mantissa 12.345, shown as 12.3E+3.
        exponent = int(std::floor(std::log10(absValue))) - (nInt - 1);
        double mant = absValue / std::pow(10.0, exponent);
        DecimalDigits(mant, sec.maxFrac, intPart, fracPart);
        // 9.999 under "0.00E+00" rounds to "10" and "00"; raising the exponent to 1 and rounding
        // 0.9999 again gives 1.00E+01.
        if (int(intPart.size()) > nInt) { // rounding reached the next power of ten
            ++exponent;
            mant = absValue / std::pow(10.0, exponent);
            DecimalDigits(mant, sec.maxFrac, intPart, fracPart);
        }
    } else {
        DecimalDigits(absValue, sec.maxFrac, intPart, fracPart);
    }
    // Must follow rounding, so that -0.001 under "0.00" shows "0.00" without a minus.
    if (intPart.empty() && AllZero(fracPart))
        negative = false;
    // Optional decimals go from the right, stopping at the last one the mask requires: 1.5 under
    // "0.0##" goes from "500" to "5".
    while (int(fracPart.size()) > sec.minFrac && fracPart.back() == '0')
        fracPart.pop_back();
    if (int(intPart.size()) < sec.minInt)
        intPart.insert(0, size_t(sec.minInt) - intPart.size(), '0');

    const int intLen = int(intPart.size());
    QString out;
    out.reserve(intLen * 2 + int(fracPart.size()) + 8);
    bool started = false;
    int remaining = sec.intPlaceholders;
    size_t fracIdx = 0;
    auto emitInt = [&](int i) {
        out += QLatin1Char(intPart[size_t(i)]);
        // Groups are counted from the units, so digits emitted by start() and by placeholders
        // share one rule.
        const int right = intLen - 1 - i;
        if (sec.thousands && right > 0 && right % 3 == 0 && !fs.ThousandSeparator.isNull())
            out += fs.ThousandSeparator;
    };
    // Runs before the first digit, point or exponent, so the minus follows any leading literal. It
    // also emits the digits that exceed the placeholders: 1234 under "0.00" writes "123" here and
    // leaves the '4' to the '0'.
    auto start = [&]() {
        if (started)
            return;
        started = true;
        if (negative)
            out += QLatin1Char('-');
        for (int i = 0; i < intLen - sec.intPlaceholders; ++i)
            emitInt(i);
    };
    bool afterPoint = false;
    for (const Token &t : sec.tokens) {
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Comma:
            break;
        case Tok::Zero:
        case Tok::Hash:
            if (!afterPoint) {
                start();
                // Negative while there are more placeholders left than digits: 12 under "#,##0"
                // emits nothing for the first two.
                const int idx = intLen - remaining;
                if (idx >= 0)
                    emitInt(idx);
                --remaining;
            } else {
                if (fracIdx < fracPart.size())
                    out += QLatin1Char(fracPart[fracIdx]);
                ++fracIdx;
            }
            break;
        case Tok::Point:
            start();
            afterPoint = true;
            // No decimal mark when the optional decimals have all gone: 5 under "0.##" is "5".
            if (!fracPart.empty())
                out += fs.DecimalSeparator;
            break;
        case Tok::Exp: {
            start();
            QString e = QString::number(std::abs(exponent));
            while (e.size() < t.expDigits)
                e.prepend(QLatin1Char('0'));
            out += QLatin1Char('E');
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.text == QLatin1String("+"))
                out += QLatin1Char('+');
            out += e;
            break;
        }
        }
    }
    // A section made of literals alone has no digit to carry the minus, so it goes in front.
    if (!started && negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool RoundsToZero(const Section &sec, double absValue) {
    if (absValue == 0)
        return true;
    std::string i, f;
    DecimalDigits(absValue, sec.maxFrac, i, f);
    return i.empty() && AllZero(f);
}

// A mask read once: its positive section, and its negative and zero sections when it has them.
struct ParsedMask {
    Section positive, negative, zero;
    bool hasNegative = false, hasZero = false;
};

ParsedMask ParseMask(const QString &mask) {
    const QStringList sections = SplitSections(mask);
    ParsedMask m;
    m.positive = ParseSection(sections[0]);
    // An empty second section counts as absent: under "0;;'none'" negative values use the first
    // section with a minus.
    m.hasNegative = sections.size() >= 2 && !sections[1].isEmpty();
    if (m.hasNegative)
        m.negative = ParseSection(sections[1]);
    m.hasZero = sections.size() >= 3 && !sections[2].isEmpty();
    if (m.hasZero)
        m.zero = ParseSection(sections[2]);
    return m;
}

// The masks this thread has read: a program uses a few dozen, each on thousands of values.
const ParsedMask &MaskOf(const QString &mask) {
    thread_local QHash<QString, ParsedMask> cache;
    auto it = cache.constFind(mask);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() >= 256)
        cache.clear();
    return *cache.insert(mask, ParseMask(mask));
}

} // namespace

QString FloatToStr(double value, const TFormatSettings &fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen digits hide binary noise, so 0.1 + 0.2 reads 0.3; from 1e15 on the text turns to
    // exponent form.
    QString s = QString::number(value, 'g', 15);
    if (fs.DecimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return s;
}

QString FormatFloat(const QString &mask, double value, const TFormatSettings &fs) {
    if (std::isnan(value) || std::isinf(value) || mask.isEmpty())
        return FloatToStr(value, fs);
    const ParsedMask &m = MaskOf(mask);
    const double absValue = std::fabs(value);
    const Section *use = &m.positive;
    bool negative = value < 0;
    if (negative && m.hasNegative) {
        use = &m.negative;
        // The negative section supplies its own sign, such as a literal '-' or parentheses, so
        // Render must not add another.
        negative = false;
    }
    // Tested with the decimals of the section in use, so 0.004 under "0.00;-0.00;'nil'" already
    // shows the zero section.
    if (m.hasZero && RoundsToZero(*use, absValue))
        return Render(m.zero, 0, false, fs);
    return Render(*use, absValue, negative, fs);
}

bool TryStrToFloat(const QString &text, double &out, const TFormatSettings &fs) {
    QString s;
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        // When both separators are the same character it is read as the decimal mark.
        if (!fs.ThousandSeparator.isNull() && c == fs.ThousandSeparator && c != fs.DecimalSeparator)
            continue;
        s += c == fs.DecimalSeparator ? QLatin1Char('.') : c;
    }
    if (s.isEmpty())
        return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    // out keeps its former value when the text is refused.
    if (ok)
        out = v;
    return ok;
}
