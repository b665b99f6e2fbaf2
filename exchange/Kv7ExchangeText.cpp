/*
 * Cuts data rows into cleaned fields, scans identifiers and turns the text form of binary values
 * into bytes. SplitFields sends a line without quotes to SplitPlain, which copies the text between
 * separators, and reads a line with quotes by repeated calls of ExtractField, whose position and
 * chosen quote carry over from one field to the next. Both paths fill the strings already in the
 * list through Slot and leave line breaks and wrapping to CleanField. DecodeBinaryValue passes
 * "~B64" text through Inflate, which bounds the output, and reads other text as hexadecimal pairs.
 */
#include "exchange/Kv7ExchangeText.h"

#include <algorithm>

#include <zlib.h>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Only ASCII letters belong to the classes: accented letters end a name.
bool IsFirstChar(QChar c, bool dotted) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || (dotted && u == u'.');
}

bool IsNextChar(QChar c, bool dotted) {
    const char16_t u = c.unicode();
    return IsFirstChar(c, dotted) || (u >= u'0' && u <= u'9');
}

// Length of the identifier at the start of s, its quotes included; 0 when there is none.
qsizetype IdentifierLength(QStringView s, bool dotted) {
    if (s.isEmpty())
        return 0;
    const bool quoted = s[0] == u'"';
    qsizetype i = quoted ? 1 : 0;
    if (i >= s.size() || !IsFirstChar(s[i], dotted))
        return 0;
    ++i;
    while (i < s.size() && IsNextChar(s[i], dotted))
        ++i;
    // A quoted name needs its closing quote right after the last name character: "AB" in quotes
    // gives 4, while a blank inside the quotes or a missing end gives 0.
    if (quoted) {
        if (i >= s.size() || s[i] != u'"')
            return 0;
        ++i;
    }
    return i;
}

const QLatin1StringView EscapedBreak("|\\n");

// "|\n" to CR LF and the outer "&" or double quotes off, without a copy when neither applies.
// The slot of field n, reusing the string already there.
QString &Slot(QStringList &list, qsizetype n) {
    // Fields must be asked for in order, n never above the list size, because a missing slot is
    // appended at the end. A reused string still holds the text of an earlier row, so the caller
    // has to overwrite or empty it.
    if (n < list.size())
        return list[n];
    return list.emplace_back();
}

// The fields of a non-empty line without quotes: the text between separators, each cleaned; k
// separators give k + 1 fields.
void SplitPlain(QStringView line, char16_t sep, bool bars, QStringList &list, qsizetype &n) {
    const char16_t *const text = line.utf16();
    const qsizetype len = line.size();
    qsizetype start = 0;
    // Takes the text from start up to end and moves start past the separator, so calls must come
    // in rising order. For "a;;b" the calls take(1), take(2) and the final take(4) give "a", an
    // empty field and "b".
    auto take = [&](qsizetype end) {
        QString &field = Slot(list, n++);
        const qsizetype size = end - start;
        field.resize(size);
        if (size)
            std::memcpy(static_cast<void *>(field.data()), text + start, size_t(size) * sizeof(char16_t));
        // CleanField is skipped when it could change nothing here: bars tells that the line holds
        // a "|" somewhere, and otherwise a leading "&" is looked for.
        if (bars || (size > 1 && text[start] == u'&'))
            CleanField(field);
        start = end + 1;
    };
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i separator = _mm_set1_epi16(short(sep));
    for (; i + 8 <= len; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        // two mask bits per character
        for (unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, separator))); m;
             m &= m - 1, m &= m - 1)
            take(i + qsizetype(__builtin_ctz(m) / 2));
    }
#endif
    for (; i < len; ++i)
        if (text[i] == sep)
            take(i);
    // The last field has no separator after it; when the line ends on one, this call adds the
    // empty field.
    take(len);
}

// Whether the line holds c or d; rows are searched for their rare characters before being cut.
bool Holds(QStringView line, char16_t c, char16_t d) {
    const char16_t *const text = line.utf16();
    const qsizetype len = line.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i vc = _mm_set1_epi16(short(c));
    const __m128i vd = _mm_set1_epi16(short(d));
    for (; i + 8 <= len; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd))))
            return true;
    }
#endif
    for (; i < len; ++i)
        if (text[i] == c || text[i] == d)
            return true;
    return false;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

QByteArray Inflate(const QByteArray &compressed, qsizetype AMaxBytes) {
    constexpr qsizetype Chunk = 1024 * 1024;
    z_stream zs;
    // zlib reads the allocator members in inflateInit: zeroed, they select its default allocation.
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        throw EZDecompressionError(QStringLiteral("Décompression impossible : mémoire insuffisante"));
    QByteArray out;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    zs.avail_in = uInt(compressed.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qsizetype done = out.size();
        // One byte of room past the bound tells a value of exactly AMaxBytes from a longer one.
        const qsizetype room = std::min(Chunk, AMaxBytes + 1 - done);
        out.resize(done + room);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        zs.avail_out = uInt(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(done + room - qsizetype(zs.avail_out));
        if (out.size() > AMaxBytes) {
            inflateEnd(&zs);
            throw EZDecompressionError(
                QStringLiteral("Valeur binaire trop grande : plus de %1 octets une fois décompressée")
                    .arg(AMaxBytes));
        }
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with output room left: the stream stops before its end.
        if (rc != Z_OK || (zs.avail_in == 0 && zs.avail_out != 0)) {
            // The message is copied before inflateEnd releases the stream it comes from.
            const QString why = zs.msg ? QString::fromUtf8(zs.msg) : QStringLiteral("données incomplètes");
            inflateEnd(&zs);
            throw EZDecompressionError(QStringLiteral("Valeur binaire compressée invalide : %1").arg(why));
        }
    }
    inflateEnd(&zs);
    return out;
}

} // namespace

QString GetIdentifier(QStringView S, bool ADotted) {
    return S.left(IdentifierLength(S, ADotted)).toString();
}

QString NextIdentifier(QStringView S, int &APos, bool ADotted) {
    const qsizetype n = IdentifierLength(S, ADotted);
    // Moves by at least one character on a non-empty S, even without an identifier, so a loop over
    // the rest of a line ends. For "AB, CD" n is 2, the scan stops at index 4 and APos is 5.
    qsizetype p = n;
    while (p < S.size() && !IsFirstChar(S[p], ADotted))
        ++p;
    APos = int(p + 1);
    return S.left(n).toString();
}

void ExtractField(QStringView ALine, qsizetype &APos, QChar ASeparator, QChar &AQuote, QString &AField,
                  bool &AEndedOnSeparator) {
    AField.resize(0);
    AEndedOnSeparator = false;
    const qsizetype len = ALine.size();
    bool inQuote = false;
    qsizetype openedAt = -1;
    qsizetype remembered = 0;
    qsizetype i = APos;
    // The characters kept are appended a run at a time (a run ends at a quote), not one by one.
    qsizetype run = i;
    auto flush = [&](qsizetype to) {
        if (to > run)
            AField += ALine.sliced(run, to - run);
    };
    for (; i < len; ++i) {
        const QChar c = ALine[i];
        if (inQuote) {
            if (c != AQuote)
                continue;
            // A doubled quote gives one quote and stays in the quoted part; a single one closes
            // it. With ";" and a double quote, a"b;c"d;e gives ab;cd and APos 8, the index of e.
            flush(i);
            if (i + 1 < len && ALine[i + 1] == AQuote) {
                AField += c;
                ++i;
            } else {
                inQuote = false;
            }
            run = i + 1;
            continue;
        }
        if (c == ASeparator) {
            AEndedOnSeparator = true;
            break;
        }
        // The quote is chosen once: AQuote belongs to the caller, so the following fields of the
        // line keep the same one.
        if (AQuote.isNull() && (c == u'"' || c == u'\''))
            AQuote = c;
        if (c == AQuote) {
            flush(i);
            inQuote = true;
            openedAt = i;
            remembered = AField.size();
            run = i + 1;
        }
    }
    flush(i);
    if (inQuote) {
        // Never closed: the quote is an ordinary character and the field ends at the next separator.
        AField.truncate(remembered);
        qsizetype end = ALine.indexOf(ASeparator, openedAt);
        if (end < 0)
            end = len;
        AField += ALine.sliced(openedAt, end - openedAt);
        AEndedOnSeparator = end < len;
        i = end;
    }
    APos = AEndedOnSeparator ? i + 1 : i;
}

void CleanField(QString &AField) {
    // Breaks are replaced before unwrapping. The search for a single "|" comes first because it is
    // cheaper than looking for the whole sequence.
    if (AField.contains(u'|') && AField.contains(EscapedBreak))
        AField.replace(EscapedBreak, QLatin1StringView("\r\n"));
    if (AField.size() > 1) {
        const QChar first = AField.front();
        if ((first == u'&' || first == u'"') && AField.back() == first)
            AField = UnwrapValue(AField);
    }
}

void SplitFields(QStringView ALine, QChar ASeparator, QChar AQuote, QStringList &AList) {
    qsizetype n = 0;
    const qsizetype len = ALine.size();
    // Rows rarely hold a quote: without one a field simply runs to the next separator.
    const bool quotes =
        AQuote.isNull() ? Holds(ALine, u'"', u'\'') : Holds(ALine, AQuote.unicode(), AQuote.unicode());
    if (!quotes) {
        if (len)
            SplitPlain(ALine, ASeparator.unicode(), Holds(ALine, u'|', u'|'), AList, n);
    } else {
        qsizetype pos = 0;
        bool endedOnSeparator = false;
        while (pos < len) {
            QString &field = Slot(AList, n++);
            ExtractField(ALine, pos, ASeparator, AQuote, field, endedOnSeparator);
            CleanField(field);
            if (endedOnSeparator && pos >= len)
                Slot(AList, n++).resize(0);
        }
    }
    // Strings left from a longer previous row are dropped, so the list size is the number of
    // fields of this line.
    while (AList.size() > n)
        AList.removeLast();
}

QString RemoveQuotes(const QString &S) {
    QString r = S;
    r.remove(u'"');
    return r;
}

QString RemoveBlanks(const QString &S) {
    QString r = S;
    r.remove(u' ');
    r.remove(QChar(0xA0));
    return r;
}

QString UnwrapValue(const QString &S) {
    if (S.size() <= 1)
        return S;
    QChar wrap;
    if (S.front() == u'&' && S.back() == u'&')
        wrap = u'&';
    else if (S.front() == u'"' && S.back() == u'"')
        wrap = u'"';
    else
        return S;
    QString r;
    r.reserve(S.size() - 2);
    // The closing character is outside the loop: &a&&b& gives a&b, and in &a&& the inner "&" has
    // nothing after it and vanishes, which leaves a.
    const qsizetype end = S.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (S[i] == wrap) {
            ++i; // the character after it stays, whatever it is
            if (i < end)
                r += S[i];
        } else {
            r += S[i];
        }
    }
    return r;
}

QString ExpandLineBreaks(const QString &S) {
    QString r = S;
    r.replace(EscapedBreak, QLatin1StringView("\r\n"));
    return r;
}

bool IsBase64Value(QStringView S) {
    return S.size() > 4 && S.startsWith(QLatin1StringView("~B64"));
}

QByteArray DecodeBinaryValue(const QString &S, qsizetype AMaxBytes) {
    if (S.isEmpty())
        return {};
    if (IsBase64Value(S)) {
        const QStringView text = QStringView(S).sliced(4);
        // Checked before toLatin1, which cannot represent every character; a character above 127
        // then ends in the same EConvertError as any other damaged text.
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        const auto decoded =
            ascii ? QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
                  : QByteArray::FromBase64Result{{}, QByteArray::Base64DecodingStatus::IllegalCharacter};
        if (!decoded)
            throw EConvertError(QStringLiteral("Valeur Base64 invalide"));
        return Inflate(decoded.decoded, AMaxBytes);
    }
    if (S.size() % 2 != 0)
        return {};
    // The bytes start uninitialised, and out is returned only once each one is set: "4F6b" gives 4
    // * 16 + 15 = 79, then 107.
    QByteArray out(S.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = HexDigit(S[2 * i].unicode());
        const int lo = HexDigit(S[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            return {};
        out[i] = char(hi * 16 + lo);
    }
    return out;
}
