#include "exchange/Kv7DataFile.h"

#include "exchange/Kv7ExchangeText.h"
#include "platform/FileErrors.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <array>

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

// Blanks as the trimming of the scripts sees them: every control character and the space.
bool IsBlank(QChar c) {
    return c.unicode() <= u' ';
}

qsizetype FirstNonBlank(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return i;
}

// Upper-casing touches ASCII letters only, as the scripts' own upper-casing does.
bool SameKey(QStringView text, QLatin1StringView key) {
    if (text.size() != key.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != key[i].unicode())
            return false;
    }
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
    const qsizetype i = FirstNonBlank(ALine);
    return i < ALine.size() && ALine[i] == u'*';
}

SetEgal HeaderKey(QStringView ALine, qsizetype *AValueStart) {
    const qsizetype equal = ALine.indexOf(u'=');
    if (equal < 0)
        return EG_DATAROW;
    const qsizetype start = FirstNonBlank(ALine);
    const QStringView text = ALine.sliced(start, equal + 1 - start);
    if (text.size() > LongestKey)
        return EG_DATAROW;
    for (int k = 0; k < DataFileKeyCount; ++k) {
        if (SameKey(text, Keys[k])) {
            if (AValueStart)
                *AValueStart = equal + 1;
            return SetEgal(k);
        }
    }
    return EG_DATAROW;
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

bool TDataFileReader::ReadLine() {
    FCurEgal = EG_DATAROW;
    do {
        if (!NextLine()) {
            FCurligne.resize(0);
            FCols.clear();
            return false;
        }
    } while (IsCommentLine(FLine));

    qsizetype valueStart = 0;
    const SetEgal key = HeaderKey(FLine, &valueStart);
    if (key == EG_DATAROW) {
        // The row's storage and the next line's trade places, so that reading allocates little.
        FCurligne.swap(FLine);
        SplitFields(FCurligne, FSeparateur, u'"', FCols);
        return true;
    }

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

    if (key == EG_CHAMPS)
        SplitFields(FCurligne, FSeparateur, u'"', FCols);
    else
        FCols.clear();
    if (key == EG_SEPARATEUR) {
        const qsizetype first = FirstNonBlank(FCurligne);
        if (first < FCurligne.size())
            FSeparateur = FCurligne[first];
    }
    return true;
}

bool IsNullField(QStringView AValue) {
    return AValue.isEmpty() || SameKey(AValue, QLatin1StringView("NULL"));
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
    const bool emptyLine = FirstNonBlank(line) == line.size();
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
