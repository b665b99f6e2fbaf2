#include "exchange/Kv7DataFile.h"

#include "exchange/Kv7ExchangeText.h"
#include "platform/FileErrors.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const std::array<QLatin1StringView, DataFileKeyCount> Keys = {
    QLatin1StringView("DATE="),      QLatin1StringView("TABLE="),     QLatin1StringView("CATEGORIE="),
    QLatin1StringView("CHAMPS="),    QLatin1StringView("TABLEDET="),  QLatin1StringView("REFERENCE="),
    QLatin1StringView("ANNULE="),    QLatin1StringView("NOSPACE="),   QLatin1StringView("UNIQUE="),
    QLatin1StringView("TABLECAT="),  QLatin1StringView("WHERE="),     QLatin1StringView("AFFECTER="),
    QLatin1StringView("CODETABLE="), QLatin1StringView("UPDSQL="),    QLatin1StringView("SEPARATEUR="),
    QLatin1StringView("SQL="),       QLatin1StringView("SQLEXCEPT="), QLatin1StringView("IFEXIST="),
    QLatin1StringView("CODEPAGE="),  QLatin1StringView("MATCHING="),  QLatin1StringView("EXECUTE=")};

constexpr qsizetype LongestKey = 11; // "SEPARATEUR="

char16_t Unit(QChar c) {
    return c.unicode();
}
char16_t Unit(char c) {
    return char16_t(uchar(c));
}

// Upper-casing touches ASCII letters only, as the scripts' own upper-casing does.
template <typename View> bool SameUpper(View text, QLatin1StringView key) {
    if (text.size() != key.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = Unit(text[i]);
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != key[i].unicode())
            return false;
    }
    return true;
}

template <typename View> qsizetype FirstNonBlankOf(View s) {
    qsizetype i = 0;
    while (i < s.size() && Unit(s[i]) <= u' ')
        ++i;
    return i;
}

template <typename View> bool IsComment(View s) {
    const qsizetype i = FirstNonBlankOf(s);
    return i < s.size() && Unit(s[i]) == u'*';
}

// Works on text and on UTF-8 bytes alike: the keys, the blanks and "=" are ASCII.
template <typename View> SetEgal KeyOf(View line, qsizetype *valueStart) {
    // A key is ASCII letters then "=", LongestKey characters at most after the blanks: a data row
    // is told apart at its first character that is not a letter.
    const qsizetype start = FirstNonBlankOf(line);
    qsizetype k = start;
    while (k < line.size() && k - start < LongestKey) {
        const char16_t c = Unit(line[k]);
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            break;
        ++k;
    }
    if (k >= line.size() || Unit(line[k]) != u'=')
        return EG_DATAROW;
    const qsizetype equal = k - start;
    const qsizetype size = equal + 1;
    for (int k = 0; k < DataFileKeyCount; ++k) {
        const QLatin1StringView key = Keys[k];
        if (SameUpper(line.sliced(start, size), key)) {
            if (valueStart)
                *valueStart = start + equal + 1;
            return SetEgal(k);
        }
    }
    return EG_DATAROW;
}

// Decodes one multi-byte UTF-8 character at s (strictly: no overlong form, no surrogate, nothing
// past U+10FFFF) into d; answers the bytes used, 0 when they are not valid UTF-8.
int DecodeMultiByte(const uchar *s, const uchar *end, char16_t *&d) {
    const uchar c = s[0];
    auto cont = [&](int i, uchar lo = 0x80, uchar hi = 0xBF) {
        return s + i < end && s[i] >= lo && s[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) {
        if (!cont(1))
            return 0;
        *d++ = char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        const uchar lo = c == 0xE0 ? 0xA0 : 0x80;
        const uchar hi = c == 0xED ? 0x9F : 0xBF;
        if (!cont(1, lo, hi) || !cont(2))
            return 0;
        *d++ = char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const uchar lo = c == 0xF0 ? 0x90 : 0x80;
        const uchar hi = c == 0xF4 ? 0x8F : 0xBF;
        if (!cont(1, lo, hi) || !cont(2) || !cont(3))
            return 0;
        const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
                           (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
        *d++ = char16_t(0xD7C0 + (u >> 10));
        *d++ = char16_t(0xDC00 | (u & 0x3FF));
        return 4;
    }
    return 0;
}

// The text of UTF-8 bytes cut from a row, as they read inside the decoded row: the cuts fall on
// ASCII bytes (separators, quotes), which no UTF-8 sequence, valid or not, runs across. Every
// byte-order mark stays a character, as in the row's text (bytes decoded alone would lose the
// first one).
QString DecodeBytes(QByteArrayView bytes) {
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    if (!bytes.startsWith(Bom))
        return QString::fromUtf8(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

// One field, from pos, of a row holding a double quote, as ExtractField reads it in the decoded
// row (the quote being the double quote): the text is decoded a run at a time between quotes.
// pos ends past the field and its separator; ended tells whether it stopped on a separator.
QString QuotedField(QByteArrayView row, qsizetype &pos, char sep, bool &ended) {
    const char *const s = row.data();
    const qsizetype len = row.size();
    QString field;
    ended = false;
    bool inQuote = false;
    qsizetype openedAt = -1;
    qsizetype remembered = 0;
    qsizetype i = pos;
    qsizetype run = i;
    auto flush = [&](qsizetype to) {
        if (to > run)
            field += DecodeBytes(row.sliced(run, to - run));
    };
    for (; i < len; ++i) {
        const char c = s[i];
        if (inQuote) {
            if (c != '"')
                continue;
            flush(i);
            if (i + 1 < len && s[i + 1] == '"') {
                field += u'"';
                ++i;
            } else {
                inQuote = false;
            }
            run = i + 1;
            continue;
        }
        if (c == sep) {
            ended = true;
            break;
        }
        if (c == '"') {
            flush(i);
            inQuote = true;
            openedAt = i;
            remembered = field.size();
            run = i + 1;
        }
    }
    flush(i);
    if (inQuote) {
        // Never closed: the quote is an ordinary character and the field ends at the next separator.
        field.truncate(remembered);
        const void *at = std::memchr(s + openedAt, sep, size_t(len - openedAt));
        const qsizetype end = at ? static_cast<const char *>(at) - s : len;
        field += DecodeBytes(row.sliced(openedAt, end - openedAt));
        ended = end < len;
        i = end;
    }
    pos = ended ? i + 1 : i;
    CleanField(field);
    return field;
}

const QLatin1StringView BlockOpen("Q'{");
const QLatin1StringView BlockClose("}'");
const QLatin1StringView EscapedBreak("|\\n");

QString EncodeValue(const QString &v, QChar sep, bool forceQuote) {
    bool breaks = false;
    bool amp = false;
    for (const QChar c : v)
        breaks = breaks || c == u'\r' || c == u'\n';
    if (!v.isEmpty()) {
        const QChar f = v.front();
        const QChar b = v.back();
        amp = f == u'&' || f == u'"' || b == u'&' || b == u'"' || v.contains(EscapedBreak);
    }
    if (!breaks && !amp && !forceQuote && !v.contains(sep) && !v.contains(u'"'))
        return v;

    QString t;
    t.reserve(v.size() + 8);
    if (amp)
        t += u'&';
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'\r' || c == u'\n') {
            t += EscapedBreak;
            if (c == u'\r' && i + 1 < v.size() && v[i + 1] == u'\n')
                ++i;
        } else if (amp && c == u'&') {
            t += QLatin1StringView("&&");
        } else if (amp && c == u'\\' && i > 0 && v[i - 1] == u'|' && i + 1 < v.size() && v[i + 1] == u'n') {
            // "&\" keeps a written "|\n" from being read as a line break
            t += QLatin1StringView("&\\");
        } else {
            t += c;
        }
    }
    if (amp)
        t += u'&';
    if (forceQuote || t.contains(sep) || t.contains(u'"')) {
        t.replace(u'"', QLatin1StringView("\"\""));
        t.prepend(u'"');
        t.append(u'"');
    }
    return t;
}

} // namespace

QLatin1StringView DataFileKey(SetEgal AKey) {
    return int(AKey) < DataFileKeyCount ? Keys[AKey] : QLatin1StringView();
}

bool IsCommentLine(QStringView ALine) {
    return IsComment(ALine);
}

SetEgal HeaderKey(QStringView ALine, qsizetype *AValueStart) {
    return KeyOf(ALine, AValueStart);
}

TDataFileReader::TDataFileReader(const QString &AFileName, quint32 ACapacityMiB)
    : FFile(AFileName, ACapacityMiB) {}

TDataFileReader::TDataFileReader(const QString &AFileName, TBufferBytes ACapacity)
    : FFile(AFileName, ACapacity) {}

void TDataRow::Clear() {
    FCount = 0;
    FAsText = false;
    FQuoted = false;
    FBytes = nullptr;
}

void TDataRow::SetTextes(const QStringList &ATextes) {
    FTextes = ATextes;
    FCount = ATextes.size();
    FAsText = true;
    FQuoted = false;
    FBytes = nullptr;
}

QString TDataRow::Texte(qsizetype AIndex) const {
    QString text;
    Texte(AIndex, text);
    return text;
}

void TDataRow::Texte(qsizetype AIndex, QString &AText) const {
    Q_ASSERT(AIndex >= 0 && AIndex < FCount);
    if (FAsText) {
        AText = FTextes[AIndex];
        return;
    }
    QByteArrayView bytes;
    if (FQuoted) {
        const TSlot &slot = FSlots[size_t(AIndex)];
        if (slot.text >= 0) {
            AText = FTextes[slot.text];
            return;
        }
        bytes = QByteArrayView(FBytes + slot.start, slot.end - slot.start);
    } else {
        // Field i runs from past separator i - 1 to separator i.
        const qsizetype start = AIndex ? FMarks.at[size_t(AIndex) - 1] + 1 : 0;
        const qsizetype end = AIndex < FMarks.count ? FMarks.at[size_t(AIndex)] : FSize;
        bytes = QByteArrayView(FBytes + start, end - start);
    }
    // Decoded straight into AText's storage (valid UTF-8 never needs more UTF-16 units than
    // bytes); bytes that are not valid UTF-8 are decoded as the reader decodes them, with its
    // replacement characters.
    const qsizetype size = bytes.size();
    AText.resize(size);
    char16_t *const base = reinterpret_cast<char16_t *>(AText.data());
    char16_t *d = base;
    const auto *s = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = s + size;
    bool bar = false;
#ifdef __SSE2__
    // ASCII 16 bytes at a time.
    const __m128i zero = _mm_setzero_si128();
    const __m128i vbar = _mm_set1_epi8('|');
    while (end - s >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        if (_mm_movemask_epi8(v))
            break;
        bar = bar || _mm_movemask_epi8(_mm_cmpeq_epi8(v, vbar));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(v, zero));
        s += 16;
        d += 16;
    }
#endif
    while (s < end) {
        if (*s < 0x80) {
            bar = bar || *s == '|';
            *d++ = *s++;
            continue;
        }
        const int used = DecodeMultiByte(s, end, d);
        if (!used) {
            // The rest is not scanned below: a bar after the bad byte still counts.
            bar = bar || QByteArrayView(reinterpret_cast<const char *>(s), end - s).contains('|');
            AText = DecodeBytes(bytes);
            d = nullptr;
            break;
        }
        s += used;
    }
    if (d && d - base < size)
        AText.resize(d - base);
    if (size > 1 && (bytes.front() == '&' || bar))
        CleanField(AText);
}

QStringList TDataRow::Textes() const {
    QStringList all;
    all.reserve(FCount);
    for (qsizetype i = 0; i < FCount; ++i)
        all.append(Texte(i));
    return all;
}

void TDataRow::SplitQuoted(QByteArrayView ARow, char ASeparator) {
    FBytes = ARow.data();
    FAsText = false;
    FQuoted = true;
    FSlots.clear();
    qsizetype stored = 0;
    auto store = [&](QString text) {
        if (stored < FTextes.size())
            FTextes[stored] = std::move(text);
        else
            FTextes.append(std::move(text));
        return stored++;
    };
    const char *const s = ARow.data();
    const qsizetype len = ARow.size();
    qsizetype pos = 0;
    bool ended = false;
    while (pos < len) {
        // A field without a quote stays a slice of the row; one with a quote is read as text.
        qsizetype k = pos;
        while (k < len && s[k] != ASeparator && s[k] != '"')
            ++k;
        if (k < len && s[k] == '"') {
            FSlots.push_back({0, 0, store(QuotedField(ARow, pos, ASeparator, ended))});
        } else {
            FSlots.push_back({pos, k, -1});
            ended = k < len;
            pos = ended ? k + 1 : k;
        }
        if (ended && pos >= len)
            FSlots.push_back({len, len, -1});
    }
    FCount = qsizetype(FSlots.size());
}

bool TDataFileReader::NextLine() {
    if (!FFile.litligne(FLine))
        return false;
    ++FInpCompteur;
    return true;
}

const QString &TDataFileReader::Curligne() const {
    if (FRowBytes.data()) {
        const_cast<TCsvReadFile &>(FFile).DecodeInto(FRowBytes, FCurligne);
        FRowBytes = QByteArrayView();
    }
    return FCurligne;
}

void TDataFileReader::ColsFromText(QStringView ALine) {
    SplitFields(ALine, FSeparateur, u'"', FCols.FTextes);
    FCols.FCount = FCols.FTextes.size();
    FCols.FAsText = true;
    FCols.FQuoted = false;
    FCols.FBytes = nullptr;
}

void TDataFileReader::SplitRow(QByteArrayView ARaw, bool AMarked) {
    if (ARaw.isEmpty()) {
        FCurligne.resize(0);
        FCols.Clear();
        return;
    }
    // With an ASCII separator, the separators were found with the line's end: a row's fields are
    // the bytes between them, decoded on demand, and so is the row's text.
    if (AMarked) {
        if (FCols.FMarks.quote) {
            FCols.SplitQuoted(ARaw, FCols.FMarks.byte);
        } else {
            FCols.FBytes = ARaw.data();
            FCols.FSize = ARaw.size();
            FCols.FCount = FCols.FMarks.count + 1;
            FCols.FAsText = false;
            FCols.FQuoted = false;
        }
        FRowBytes = ARaw;
        return;
    }
    FFile.DecodeInto(ARaw, FCurligne);
    ColsFromText(FCurligne);
}

bool TDataFileReader::ReadLine() {
    FCurEgal = EG_DATAROW;
    FRowBytes = QByteArrayView();
    // Comments and keys are told apart on the line's bytes: blanks, "*", "=" and the keys are
    // ASCII, which UTF-8 never uses inside another character.
    QByteArrayView raw;
    const bool marked = FSeparateur.unicode() < 0x80;
    FCols.FMarks.byte = char(FSeparateur.unicode());
    do {
        if (!(marked ? FFile.NextLineBytes(raw, FCols.FMarks) : FFile.NextLineBytes(raw))) {
            FCurligne.resize(0);
            FCols.Clear();
            return false;
        }
        // A file saved by a text editor may open with a byte-order mark: it is no part of the first
        // line, whose key, comment or first field it would hide.
        static constexpr char Bom[] = "\xEF\xBB\xBF";
        if (FInpCompteur == 0 && raw.startsWith(Bom)) {
            raw = raw.sliced(3);
            if (marked)
                for (qsizetype i = 0; i < FCols.FMarks.count; ++i)
                    FCols.FMarks.at[size_t(i)] -= 3;
        }
        ++FInpCompteur;
    } while (IsComment(raw));

    qsizetype valueStart = 0;
    const SetEgal key = KeyOf(raw, &valueStart);
    if (key == EG_DATAROW) {
        SplitRow(raw, marked);
        return true;
    }

    FFile.DecodeInto(raw, FLine);
    KeyOf(QStringView(FLine), &valueStart); // the same key; the value's start in the text
    FCurEgal = key;
    FCurligne = FLine.sliced(valueStart);
    const qsizetype open = FCurligne.indexOf(BlockOpen);
    if (open >= 0) {
        FCurligne.remove(0, open + BlockOpen.size());
        const qsizetype close = FCurligne.indexOf(BlockClose);
        if (close >= 0) {
            FCurligne.remove(close, BlockClose.size());
        } else {
            while (NextLine()) {
                FCurligne += QLatin1StringView("\r\n");
                const qsizetype end = FLine.indexOf(BlockClose);
                if (end >= 0) {
                    FCurligne += QStringView(FLine).first(end);
                    FCurligne += QStringView(FLine).sliced(end + BlockClose.size());
                    break;
                }
                FCurligne += FLine;
            }
        }
    }
    qsizetype size = FCurligne.size();
    while (size > 0 && FCurligne[size - 1] == FSeparateur)
        --size;
    FCurligne.truncate(size);

    FCols.Clear();
    if (key == EG_CHAMPS)
        ColsFromText(FCurligne);
    if (key == EG_SEPARATEUR) {
        const qsizetype first = FirstNonBlankOf(QStringView(FCurligne));
        if (first < FCurligne.size())
            FSeparateur = FCurligne[first];
    }
    return true;
}

bool IsNullField(QStringView AValue) {
    return AValue.isEmpty() || SameUpper(AValue, QLatin1StringView("NULL"));
}

QString EncodeExportValue(const QString &AValue, QChar ASeparator) {
    return EncodeValue(AValue, ASeparator, false);
}

QString JoinExportRow(const QStringList &AValues, QChar ASeparator) {
    QString line;
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        if (i)
            line += ASeparator;
        line += EncodeValue(AValues[i], ASeparator, false);
    }
    if (AValues.isEmpty())
        return line;
    const bool emptyLine = FirstNonBlankOf(QStringView(line)) == line.size();
    if (emptyLine || IsCommentLine(line) || HeaderKey(line) != EG_DATAROW) {
        const qsizetype firstEnd = EncodeValue(AValues[0], ASeparator, false).size();
        line.replace(0, firstEnd, EncodeValue(AValues[0], ASeparator, true));
    }
    return line;
}

QString ErrorFileName(const QString &ADataFile) {
    // The extension starts at the last dot of the last path element.
    for (qsizetype i = ADataFile.size() - 1; i >= 0; --i) {
        const QChar c = ADataFile[i];
        if (c == u'/' || c == u'\\')
            break;
        if (c == u'.')
            return ADataFile.left(i) + QStringLiteral(".err");
    }
    return ADataFile + QStringLiteral(".err");
}

QString ErrorListHeader(const QString &ADataFile) {
    return QStringLiteral("Fichier: ") + ADataFile;
}

QString ErrorListHeaderScript() {
    return QStringLiteral("Fichier: Script fourni");
}

void DeleteErrorFile(const QString &AErrorFile) {
    QFile f(AErrorFile);
    if (f.exists() && !f.remove())
        throw EInOutError(QStringLiteral("Impossible de supprimer le fichier « %1 » : %2")
                              .arg(AErrorFile, f.errorString()));
}

bool SaveErrorFile(const QStringList &AErrors, const QString &AErrorFile) {
    if (AErrors.size() <= 1)
        return false;
    QByteArray bytes;
    for (const QString &line : AErrors) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile out(AErrorFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EInOutError(
            QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(AErrorFile, out.errorString()));
    return true;
}
