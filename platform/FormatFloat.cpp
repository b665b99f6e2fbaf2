#include "platform/FormatFloat.h"

#include <QtCore/QStringList>
#include <cmath>
#include <cstdio>

namespace {

// Splits a mask into its sections at ';' outside quotes.
QStringList SplitSections(const QString &mask) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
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
    out << cur;
    return out;
}

enum class Tok { Literal, Zero, Hash, Point, Comma, Exp };
struct Token {
    Tok kind;
    QString text; // literal text; for Exp: "+" or "-"
    int expDigits = 0;
};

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
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const Tok k = c == QLatin1Char('0') ? Tok::Zero : Tok::Hash;
            sec.tokens.push_back({k, {}});
            if (afterPoint) {
                ++fracIndex;
                sec.maxFrac = fracIndex;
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
            i = j - 1;
        } else {
            sec.tokens.push_back({Tok::Literal, QString(c)});
        }
    }
    sec.intPlaceholders = intCount;
    sec.minInt = firstZeroInt < 0 ? 0 : intCount - firstZeroInt;
    return sec;
}

// |value| as decimal digits rounded (halves away from zero) to `frac` decimals, on 15
// significant digits: integer part without leading zeros ("" for 0) and exactly `frac` decimals.
void DecimalDigits(double absValue, int frac, QString &intPart, QString &fracPart) {
    intPart.clear();
    fracPart.clear();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", absValue);
    // buf: d.dddddddddddddde[+-]xx
    QString digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += QLatin1Char(*p);
    const int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    if (absValue == 0)
        digits = QStringLiteral("0");
    // digits[0] has weight 10^exp; keep the digits down to weight 10^-frac.
    const int intDigits = exp + 1; // digits before the point (may be <= 0)
    const int keep = intDigits + frac;
    std::vector<int> d;
    if (keep < 0) {
        d.assign(0, 0);
    } else {
        for (int i = 0; i < keep; ++i)
            d.push_back(i < digits.size() ? digits[i].digitValue() : 0);
        const bool up = keep < digits.size() && digits[keep].digitValue() >= 5;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d[i] == 9) {
                d[i] = 0;
                --i;
            }
            if (i >= 0)
                ++d[i];
            else
                d.insert(d.begin(), 1);
        }
    }
    // Split into integer and fraction parts.
    const int total = int(d.size());
    const int fracStart = total - frac; // may be negative when keep < frac (tiny values)
    for (int i = 0; i < fracStart; ++i)
        intPart += QChar('0' + d[i]);
    for (int i = 0; i < frac; ++i) {
        const int idx = fracStart + i;
        fracPart += QChar('0' + (idx >= 0 && idx < total ? d[idx] : 0));
    }
    int lead = 0;
    while (lead < intPart.size() && intPart[lead] == QLatin1Char('0'))
        ++lead;
    intPart = intPart.mid(lead);
}

bool AllZero(const QString &s) {
    for (QChar c : s)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

QString Render(const Section &sec, double absValue, bool negative, const TFormatSettings &fs) {
    QString intPart, fracPart;
    int exponent = 0;
    if (sec.scientific && absValue != 0) {
        const int nInt = std::max(1, sec.intPlaceholders);
        exponent = int(std::floor(std::log10(absValue))) - (nInt - 1);
        double mant = absValue / std::pow(10.0, exponent);
        DecimalDigits(mant, sec.maxFrac, intPart, fracPart);
        if (intPart.size() > nInt) { // rounding reached the next power of ten
            ++exponent;
            mant = absValue / std::pow(10.0, exponent);
            DecimalDigits(mant, sec.maxFrac, intPart, fracPart);
        }
    } else {
        DecimalDigits(absValue, sec.maxFrac, intPart, fracPart);
    }
    if (intPart.isEmpty() && AllZero(fracPart))
        negative = false;
    while (fracPart.size() > sec.minFrac && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    while (intPart.size() < sec.minInt)
        intPart.prepend(QLatin1Char('0'));

    const int intLen = intPart.size();
    QString out;
    bool started = false;
    int remaining = sec.intPlaceholders;
    int fracIdx = 0;
    auto emitInt = [&](int i) {
        out += intPart[i];
        const int right = intLen - 1 - i;
        if (sec.thousands && right > 0 && right % 3 == 0 && !fs.ThousandSeparator.isNull())
            out += fs.ThousandSeparator;
    };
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
                const int idx = intLen - remaining;
                if (idx >= 0)
                    emitInt(idx);
                --remaining;
            } else {
                if (fracIdx < fracPart.size())
                    out += fracPart[fracIdx];
                ++fracIdx;
            }
            break;
        case Tok::Point:
            start();
            afterPoint = true;
            if (!fracPart.isEmpty())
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
    if (!started && negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool RoundsToZero(const Section &sec, double absValue) {
    if (absValue == 0)
        return true;
    QString i, f;
    DecimalDigits(absValue, sec.maxFrac, i, f);
    return i.isEmpty() && AllZero(f);
}

} // namespace

QString FloatToStr(double value, const TFormatSettings &fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(value, 'g', 15);
    if (fs.DecimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return s;
}

QString FormatFloat(const QString &mask, double value, const TFormatSettings &fs) {
    if (std::isnan(value) || std::isinf(value) || mask.isEmpty())
        return FloatToStr(value, fs);
    const QStringList sections = SplitSections(mask);
    const double absValue = std::fabs(value);
    const Section first = ParseSection(sections[0]);
    const Section *use = &first;
    Section other;
    bool negative = value < 0;
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        other = ParseSection(sections[1]);
        use = &other;
        negative = false;
    }
    if (sections.size() >= 3 && !sections[2].isEmpty() && RoundsToZero(*use, absValue)) {
        other = ParseSection(sections[2]);
        return Render(other, 0, false, fs);
    }
    return Render(*use, absValue, negative, fs);
}

bool TryStrToFloat(const QString &text, double &out, const TFormatSettings &fs) {
    QString s;
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        if (!fs.ThousandSeparator.isNull() && c == fs.ThousandSeparator && c != fs.DecimalSeparator)
            continue;
        s += c == fs.DecimalSeparator ? QLatin1Char('.') : c;
    }
    if (s.isEmpty())
        return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok)
        out = v;
    return ok;
}
