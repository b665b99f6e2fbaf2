/*
 * Reads and edits an ini file as a list of lines. Each call loads the file afresh, finds the
 * section header and then the key by scanning, and a change edits the lines in memory before Save
 * writes the whole text back. No content is kept between calls, so edits made elsewhere are seen
 * by the next call, and several writes in a row each reload and rewrite the file. Typed reads and
 * writes all pass through ReadString and WriteString.
 */
#include "platform/IniFile.h"

#include "platform/FileErrors.h"
#include "platform/FormatSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>
#include <cmath>

// The file as lines; each line keeps its own end ("\r\n", "\n" or none for the last one).
struct TIniFile::Content {
    // lines and ends run in parallel: whatever is inserted or removed in one must be in the other
    // at the same index, or Save gives lines the wrong ends.
    QStringList lines; // without their ends
    QStringList ends;  // the end of each line
    // The end given to added lines; existing lines keep theirs.
    QString eol = QStringLiteral("\r\n");
    bool bom = false;
    bool utf8 = true;
    bool exists = false;
};

namespace {

QString Trimmed(const QString &s) {
    return s.trimmed();
}

// The section name of a "[name]" line, or a null string.
QString SectionOf(const QString &line) {
    const QString t = Trimmed(line);
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    // A header without its ']' takes the rest of the line as its name.
    const QString name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    // Null means "not a header", so an empty name, as in "[]", must come back empty but not null.
    return name.trimmed().isNull() ? QStringLiteral("") : name.trimmed();
}

bool IsComment(const QString &line) {
    const QString t = Trimmed(line);
    return t.startsWith(QLatin1Char(';'));
}

// Key and value of a key=value line; false for any other line.
bool KeyValueOf(const QString &line, QString &key, QString &value) {
    if (IsComment(line) || !SectionOf(line).isNull())
        return false;
    // The first '=' splits the line; later ones belong to the value, so "a=b=c" gives "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    // The size test keeps a lone quote as a value; just one matching pair is removed.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

bool Same(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section's header line, or -1.
int FindSection(const QStringList &lines, const QString &section) {
    // With duplicate sections the first one is used, and FindKey likewise stops at the first
    // matching key.
    for (int i = 0; i < lines.size(); ++i) {
        const QString s = SectionOf(lines[i]);
        if (!s.isNull() && Same(s, section))
            return i;
    }
    return -1;
}

// One past the section's last line (the next header or the end).
int SectionEnd(const QStringList &lines, int header) {
    int i = header + 1;
    while (i < lines.size() && SectionOf(lines[i]).isNull())
        ++i;
    return i;
}

int FindKey(const QStringList &lines, int header, const QString &ident) {
    // Accepts FindSection's -1, so callers can nest the two calls without a test between them.
    if (header < 0)
        return -1;
    const int end = SectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        if (KeyValueOf(lines[i], k, v) && Same(k, ident))
            return i;
    }
    return -1;
}

} // namespace

TIniFile::Content TIniFile::Load() const {
    Content c;
    QFile f(FFileName);
    // A file that cannot be opened yields no lines, so reads return their defaults.
    if (!f.open(QIODevice::ReadOnly))
        return c;
    c.exists = true;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        c.bom = true;
        bytes.remove(0, 3);
    }
    // Stateless makes a sequence cut off at the end of the file count as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens during this conversion to QString, so hasError() means something only
    // after it.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Not UTF-8: an 8-bit code page; Latin-1 gives every byte back unchanged when written.
        c.utf8 = false;
        text = QString::fromLatin1(bytes);
    }
    // "\n" is chosen only when the file has line feeds and no "\r\n" at all; a new or single-line
    // file gets "\r\n".
    c.eol = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n')) ? QStringLiteral("\r\n")
                                                                                      : QStringLiteral("\n");
    int start = 0;
    while (start < text.size()) {
        int nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0) {
            c.lines << text.mid(start);
            c.ends << QString();
            break;
        }
        int lineEnd = nl;
        // The start test avoids index -1 when the file begins with a line feed.
        if (lineEnd > start && text[lineEnd - 1] == QLatin1Char('\r'))
            --lineEnd;
        c.lines << text.mid(start, lineEnd - start);
        c.ends << text.mid(lineEnd, nl + 1 - lineEnd);
        start = nl + 1;
    }
    return c;
}

void TIniFile::Save(const Content &c) const {
    QString text;
    for (int i = 0; i < c.lines.size(); ++i)
        text += c.lines[i] + c.ends[i];
    QByteArray bytes;
    if (c.bom)
        bytes = "\xEF\xBB\xBF";
    if (c.utf8) {
        bytes += text.toUtf8();
    } else {
        // One byte per character, the reverse of fromLatin1; a character above U+00FF has no such
        // byte and becomes '?'.
        for (const QChar ch : text)
            bytes += ch.unicode() < 256 ? char(ch.unicode()) : '?';
    }
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the former file in place.
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(FFileName, f.errorString()));
}

bool TIniFile::SectionExists(const QString &ASection) const {
    return FindSection(Load().lines, ASection) >= 0;
}

bool TIniFile::ValueExists(const QString &ASection, const QString &AIdent) const {
    const Content c = Load();
    return FindKey(c.lines, FindSection(c.lines, ASection), AIdent) >= 0;
}

QStringList TIniFile::ReadSections() const {
    QStringList out;
    for (const QString &l : Load().lines) {
        const QString s = SectionOf(l);
        if (!s.isNull())
            out << s;
    }
    return out;
}

QStringList TIniFile::ReadSection(const QString &ASection) const {
    const Content c = Load();
    const int h = FindSection(c.lines, ASection);
    QStringList out;
    if (h < 0)
        return out;
    const int end = SectionEnd(c.lines, h);
    for (int i = h + 1; i < end; ++i) {
        QString k, v;
        if (KeyValueOf(c.lines[i], k, v))
            out << k;
    }
    return out;
}

QString TIniFile::ReadString(const QString &ASection, const QString &AIdent, const QString &ADefault) const {
    const Content c = Load();
    const int i = FindKey(c.lines, FindSection(c.lines, ASection), AIdent);
    // The default serves a missing key; a key with nothing after '=' returns an empty string.
    if (i < 0)
        return ADefault;
    QString k, v;
    KeyValueOf(c.lines[i], k, v);
    return v;
}

int TIniFile::ReadInteger(const QString &ASection, const QString &AIdent, int ADefault) const {
    const QString s = ReadString(ASection, AIdent, QString());
    bool ok = false;
    const int n = s.toInt(&ok);
    if (ok)
        return n;
    // Hexadecimal is tried after decimal fails: "$1F" and "0x1F" both give 31.
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || s.startsWith(QLatin1Char('$'))) {
        const int h = s.mid(s.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
        if (ok)
            return h;
    }
    return ADefault;
}

bool TIniFile::ReadBool(const QString &ASection, const QString &AIdent, bool ADefault) const {
    // The default travels as 1 or 0. Any other nonzero number reads as true, and text that is no
    // number gives the default.
    const int n = ReadInteger(ASection, AIdent, ADefault ? 1 : 0);
    return n != 0;
}

TDateTime TIniFile::ReadTime(const QString &ASection, const QString &AIdent, TDateTime ADefault) const {
    const QString s = ReadString(ASection, AIdent, QString());
    if (s.isEmpty())
        return ADefault;
    TDateTime t = 0;
    if (!TryTextToTime(s, t))
        throw EConvertError(QStringLiteral("'%1' n'est pas une heure correcte").arg(s));
    return t;
}

void TIniFile::WriteString(const QString &ASection, const QString &AIdent, const QString &AValue) {
    Content c = Load();
    const QString line = AIdent + QLatin1Char('=') + AValue;
    const int h = FindSection(c.lines, ASection);
    if (h < 0) {
        // A last line without an end would run together with the new header.
        if (!c.lines.isEmpty() && c.ends.back().isEmpty())
            c.ends.back() = c.eol;
        c.lines << QLatin1Char('[') + ASection + QLatin1Char(']') << line;
        c.ends << c.eol << c.eol;
    } else if (const int k = FindKey(c.lines, h, AIdent); k >= 0) {
        // Replaces the whole line, spacing and quotes included, while its entry in ends stays.
        c.lines[k] = line;
    } else {
        // After the section's last non-blank line.
        int at = SectionEnd(c.lines, h);
        // Stepping back over blank lines keeps them as the gap before the next section. The header
        // itself is the limit, so a key added to an empty section lands right below it.
        while (at > h + 1 && Trimmed(c.lines[at - 1]).isEmpty())
            --at;
        if (at > 0 && c.ends[at - 1].isEmpty())
            c.ends[at - 1] = c.eol;
        c.lines.insert(at, line);
        c.ends.insert(at, c.eol);
    }
    Save(c);
}

void TIniFile::WriteInteger(const QString &ASection, const QString &AIdent, int AValue) {
    WriteString(ASection, AIdent, QString::number(AValue));
}

void TIniFile::WriteBool(const QString &ASection, const QString &AIdent, bool AValue) {
    WriteString(ASection, AIdent, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteTime(const QString &ASection, const QString &AIdent, TDateTime AValue) {
    WriteString(ASection, AIdent, TimeText(AValue));
}

void TIniFile::EraseSection(const QString &ASection) {
    Content c = Load();
    const int h = FindSection(c.lines, ASection);
    if (h < 0)
        return;
    // The range runs to the next header, so comments and blank lines inside the section go with
    // it.
    const int end = SectionEnd(c.lines, h);
    c.lines.remove(h, end - h);
    c.ends.remove(h, end - h);
    Save(c);
}

void TIniFile::DeleteKey(const QString &ASection, const QString &AIdent) {
    Content c = Load();
    const int k = FindKey(c.lines, FindSection(c.lines, ASection), AIdent);
    if (k < 0)
        return;
    c.lines.removeAt(k);
    c.ends.removeAt(k);
    Save(c);
}

QString TIniFile::TimeText(TDateTime AValue) {
    const DateTime::Parts p = DateTime::Decode(AValue);
    const QChar sep = FormatSettings().TimeSeparator;
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(p.hour) + sep + two(p.minute) + sep + two(p.second);
}

bool TIniFile::TryTextToTime(const QString &AText, TDateTime &AOut) {
    const QChar sep = FormatSettings().TimeSeparator;
    QString s = AText.trimmed();
    // Brings the text to ':' first, so a time written with ':' is still read when the setting is
    // another character.
    if (sep != QLatin1Char(':'))
        s.replace(sep, QLatin1Char(':'));
    const QStringList parts = s.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int v[3] = {0, 0, 0};
    int msec = 0;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts[i].trimmed();
        // Decimals of the seconds become milliseconds, padded or cut to three digits: "15.5" gives
        // 500 and "15.1234" gives 123.
        if (i == 2 && part.contains(QLatin1Char('.'))) {
            bool okMs = false;
            msec = part.mid(part.indexOf(QLatin1Char('.')) + 1)
                       .left(3)
                       .leftJustified(3, QLatin1Char('0'))
                       .toInt(&okMs);
            if (!okMs)
                return false;
            part = part.left(part.indexOf(QLatin1Char('.')));
        }
        bool ok = false;
        v[i] = part.toInt(&ok);
        // toInt accepts a sign, so the first character must be a digit; the range test below
        // checks upper limits alone and would let "-3" through.
        if (!ok || part.isEmpty() || !part[0].isDigit())
            return false;
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return false;
    // Reached only when every part is valid, so AOut is untouched on failure.
    AOut = DateTime::EncodeTime(v[0], v[1], v[2], msec);
    return true;
}
