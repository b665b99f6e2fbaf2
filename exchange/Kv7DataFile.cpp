#include "exchange/Kv7DataFile.h"

#include "exchange/Kv7ExchangeText.h"
#include "platform/FileErrors.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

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

qsizetype IndexOfEqual(QStringView s) {
    return s.indexOf(u'=');
}
qsizetype IndexOfEqual(QByteArrayView s) {
    // At most a key's length is searched: a direct memchr spares the general search's set-up on
    // every row.
    const void *at = s.isEmpty() ? nullptr : std::memchr(s.data(), '=', size_t(s.size()));
    return at ? static_cast<const char *>(at) - s.data() : -1;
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
    // A key ends at most LongestKey characters after the blanks: only they are searched for "=".
    const qsizetype start = FirstNonBlankOf(line);
    const qsizetype equal = IndexOfEqual(line.sliced(start, std::min(LongestKey, line.size() - start)));
    if (equal < 0)
        return EG_DATAROW;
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

// Decodes the UTF-8 bytes of a data row into text in one pass, noting in seps (grown as needed,
// never shrunk, so that rows reuse it) where the (ASCII) separator stands and in sepCount how many
// there are, and whether a double quote or a vertical bar occurs. False for bytes that are not
// valid UTF-8: the caller then decodes them as the reader does, with its replacement characters.
bool DecodeRow(QByteArrayView raw, char sep, QString &text, std::vector<qsizetype> &seps, qsizetype &sepCount,
               bool &special) {
    // A row holds at most one separator per byte.
    if (seps.size() < size_t(raw.size()) + 1)
        seps.resize(size_t(raw.size()) + 1);
    qsizetype *const sepBase = seps.data();
    qsizetype *sp = sepBase;
    // Valid UTF-8 never needs more UTF-16 units than bytes; 16 more let the last block be stored
    // whole.
    text.resize(raw.size() + 16);
    char16_t *const base = reinterpret_cast<char16_t *>(text.data());
    char16_t *d = base;
    const uchar *s = reinterpret_cast<const uchar *>(raw.data());
    const uchar *const end = s + raw.size();
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i vsep = _mm_set1_epi8(sep);
    const __m128i vquote = _mm_set1_epi8('"');
    const __m128i vbar = _mm_set1_epi8('|');
    // Every byte loaded belongs to the row (the last block is padded with zeros) and is loaded
    // again when a multi-byte character cuts its block, so the quotes and bars are gathered once
    // for the row instead of once per block.
    __m128i marks = zero;
    while (s < end) {
        const qsizetype avail = end - s;
        __m128i v;
        if (avail >= 16) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        } else {
            alignas(16) uchar pad[16] = {};
            std::memcpy(pad, s, size_t(avail));
            v = _mm_load_si128(reinterpret_cast<const __m128i *>(pad));
        }
        marks = _mm_or_si128(marks, _mm_or_si128(_mm_cmpeq_epi8(v, vquote), _mm_cmpeq_epi8(v, vbar)));
        // The ASCII bytes before the first other one are widened and searched at once; the
        // characters stored past them are written over by what follows.
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(v, zero));
        unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vsep)));
        if (high == 0 && avail >= 16) {
            const qsizetype at = d - base;
            for (; m; m &= m - 1)
                *sp++ = at + __builtin_ctz(m);
            s += 16;
            d += 16;
            continue;
        }
        const int run = int(std::min<qsizetype>(high ? __builtin_ctz(high) : 16, avail));
        const qsizetype at = d - base;
        for (m &= run == 16 ? 0xFFFFu : (1u << run) - 1; m; m &= m - 1)
            *sp++ = at + __builtin_ctz(m);
        s += run;
        d += run;
        // A run of characters outside ASCII (accented words) is decoded without going back to the
        // vector loop for each.
        while (s < end && *s >= 0x80) {
            const int used = DecodeMultiByte(s, end, d);
            if (!used)
                return false;
            s += used;
        }
    }
    special = _mm_movemask_epi8(marks) != 0;
#else
    bool found = false;
    while (s < end) {
        if (*s >= 0x80) {
            const int used = DecodeMultiByte(s, end, d);
            if (!used)
                return false;
            s += used;
            continue;
        }
        if (*s == uchar(sep))
            *sp++ = d - base;
        found = found || *s == '"' || *s == '|';
        *d++ = *s++;
    }
    special = found;
#endif
    text.resize(d - base);
    sepCount = sp - sepBase;
    return true;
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

bool TDataFileReader::NextLine() {
    if (!FFile.litligne(FLine))
        return false;
    ++FInpCompteur;
    return true;
}

void TDataFileReader::ColsFromStore(QStringView ALine) {
    SplitFields(ALine, FSeparateur, u'"', FStore);
    for (const QString &field : std::as_const(FStore))
        FCols.append(field);
}

void TDataFileReader::SplitRow(QByteArrayView ARaw) {
    bool special = false;
    qsizetype sepCount = 0;
    const bool asciiSeparator = FSeparateur.unicode() < 0x80;
    if (!asciiSeparator ||
        !DecodeRow(ARaw, char(FSeparateur.unicode()), FCurligne, FSeps, sepCount, special)) {
        FCols.clear();
        FFile.DecodeInto(ARaw, FCurligne);
        ColsFromStore(FCurligne);
        return;
    }
    if (FCurligne.isEmpty()) {
        FCols.clear();
        return;
    }
    // Most rows hold no quote and no "|\n": their fields are the text between separators, seen in
    // place; a field wrapped in "&" is unwrapped into the store.
    if (special && FCurligne.contains(u'"')) {
        FCols.clear();
        ColsFromStore(FCurligne);
        return;
    }
    // Rows of a table have the same number of fields: the list keeps its size and is written over.
    const qsizetype count = sepCount + 1;
    FCols.resize(count);
    QStringView *out = FCols.data();
    const qsizetype *const seps = FSeps.data();
    const char16_t *const text = reinterpret_cast<const char16_t *>(FCurligne.constData());
    const qsizetype size = FCurligne.size();
    qsizetype start = 0;
    qsizetype stored = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype end = i < sepCount ? seps[i] : size;
        out[i] = QStringView(text + start, end - start);
        if (end - start > 1 && ((text[start] == u'&' && text[end - 1] == u'&') || special))
            out[i] = CleanedField(out[i], stored);
        start = end + 1;
    }
}

QStringView TDataFileReader::CleanedField(QStringView AField, qsizetype &AStored) {
    if (!AField.contains(u'|') && !(AField.front() == u'&' && AField.back() == u'&'))
        return AField;
    const QString cleaned = UnwrapValue(ExpandLineBreaks(AField.toString()));
    if (AStored < FStore.size())
        FStore[AStored] = cleaned;
    else
        FStore.append(cleaned);
    return FStore[AStored++];
}

bool TDataFileReader::ReadLine() {
    FCurEgal = EG_DATAROW;
    // Comments and keys are told apart on the line's bytes: blanks, "*", "=" and the keys are
    // ASCII, which UTF-8 never uses inside another character.
    QByteArrayView raw;
    do {
        if (!FFile.NextLineBytes(raw)) {
            FCurligne.resize(0);
            FCols.clear();
            return false;
        }
        ++FInpCompteur;
    } while (IsComment(raw));

    qsizetype valueStart = 0;
    const SetEgal key = KeyOf(raw, &valueStart);
    if (key == EG_DATAROW) {
        SplitRow(raw);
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

    FCols.clear();
    if (key == EG_CHAMPS)
        ColsFromStore(FCurligne);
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
