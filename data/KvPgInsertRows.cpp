/*
 * Rewrites a one-row INSERT so that it reads its values from arrays, and builds those arrays from
 * row values. Tokens splits the statement once; PgInsertFromArrays then walks the tokens, copies
 * slices of the original text around them, and gives an empty string for a form it does not
 * accept. TKvPgArrayColumns works apart from the text: Add takes the values row by row, then
 * Finish closes the buffers and fills the vectors behind the accessors. The two halves meet only
 * by position, column 0 being the array for $1.
 */
#include "data/KvPgInsertRows.h"

#include "data/KvPgBinary.h"

#include <utility>

namespace {

enum class TTok { Word, Param, Open, Close, Semicolon, Other };

struct TToken {
    TTok Kind;
    qsizetype Start;
    qsizetype End;
};

bool IsWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
           u >= 0x80;
}

bool IsDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The tokens of a statement, without spaces and comments. Literals, quoted names and dollar
// quotes are single Other tokens, so that nothing inside them is taken for syntax. False when a
// literal, a quoted name or a comment does not end.
bool Tokens(const QString &s, std::vector<TToken> &out) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // An E'...' literal escapes with backslashes; the others double the quote.
            const bool escapes = c == QLatin1Char('\'') && !out.empty() && out.back().Kind == TTok::Word &&
                                 out.back().End == i && out.back().End - out.back().Start == 1 &&
                                 s[out.back().Start].toLower() == QLatin1Char('e');
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (escapes && s[j] == QLatin1Char('\\')) {
                    // Skips the escaped character, so the quote in E'a\'b' does not end the
                    // literal. A backslash at the very end puts j beyond n, and closed stays
                    // false.
                    j += 2;
                    continue;
                }
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            if (!closed)
                return false;
            out.push_back({TTok::Other, i, j});
            i = j;
        } else if (c == QLatin1Char('$')) {
            qsizetype j = i + 1;
            if (j < n && IsDigit(s[j])) {
                while (j < n && IsDigit(s[j]))
                    ++j;
                out.push_back({TTok::Param, i, j});
                i = j;
                continue;
            }
            while (j < n && IsWordChar(s[j]))
                ++j;
            if (j >= n || s[j] != QLatin1Char('$'))
                return false;
            // The tag keeps both dollar signs, $$ or $x$, and only the same tag ends the quote, so
            // a $$ inside $x$...$x$ is content.
            const QString tag = s.mid(i, j + 1 - i);
            const qsizetype close = s.indexOf(tag, j + 1);
            if (close < 0)
                return false;
            out.push_back({TTok::Other, i, close + tag.size()});
            i = close + tag.size();
        } else if (IsWordChar(c)) {
            qsizetype j = i + 1;
            // A dollar inside a name belongs to it: a$1 is one Word and holds no placeholder.
            while (j < n && (IsWordChar(s[j]) || s[j] == QLatin1Char('$')))
                ++j;
            out.push_back({TTok::Word, i, j});
            i = j;
        } else {
            const TTok k = c == QLatin1Char('(')   ? TTok::Open
                           : c == QLatin1Char(')') ? TTok::Close
                           : c == QLatin1Char(';') ? TTok::Semicolon
                                                   : TTok::Other;
            out.push_back({k, i, i + 1});
            ++i;
        }
    }
    return true;
}

// A quoted name is an Other token, so a column called "values" is never mistaken for the keyword.
bool IsWord(const QString &s, const TToken &t, QLatin1String word) {
    return t.Kind == TTok::Word &&
           QStringView(s).mid(t.Start, t.End - t.Start).compare(word, Qt::CaseInsensitive) == 0;
}

QString ColumnName(int k) {
    return QStringLiteral("kv_%1").arg(k);
}

} // namespace

// With one parameter, INSERT INTO t (a, b) VALUES ($1, now()) RETURNING id; becomes INSERT INTO t
// (a, b) SELECT kv_lignes.kv_1, now() FROM ROWS FROM (pg_catalog.unnest($1)) AS kv_lignes (kv_1)
// RETURNING id. The target, the expressions and the RETURNING list are copied as written, except
// for the placeholders.
QString PgInsertFromArrays(const QString &AInsertSql, int AParamCount) {
    std::vector<TToken> t;
    if (AParamCount <= 0 || !Tokens(AInsertSql, t) || t.size() < 6)
        return {};
    const QString &s = AInsertSql;
    if (!IsWord(s, t[0], QLatin1String("insert")) || !IsWord(s, t[1], QLatin1String("into")))
        return {};
    // The target and its columns, up to VALUES.
    size_t i = 2;
    // Keywords count only outside parentheses. A placeholder before VALUES is refused at any
    // depth, because only the row's expressions are rewritten.
    int depth = 0;
    for (; i < t.size(); ++i) {
        const TToken &k = t[i];
        if (k.Kind == TTok::Open)
            ++depth;
        else if (k.Kind == TTok::Close)
            --depth;
        else if (k.Kind == TTok::Param || k.Kind == TTok::Semicolon)
            return {};
        else if (depth == 0 && IsWord(s, k, QLatin1String("values")))
            break;
        else if (depth == 0 &&
                 (IsWord(s, k, QLatin1String("select")) || IsWord(s, k, QLatin1String("default"))))
            return {};
    }
    if (depth != 0 || i + 1 >= t.size() || t[i + 1].Kind != TTok::Open)
        return {};
    const size_t values = i;
    // The one row of values: every placeholder becomes its array's column.
    QString row;
    // Marks the end of the source text already taken into row; each placeholder adds the text
    // since that mark, then its column name.
    qsizetype copied = t[values + 1].End;
    depth = 1;
    size_t j = values + 2;
    for (; j < t.size() && depth > 0; ++j) {
        const TToken &k = t[j];
        if (k.Kind == TTok::Open) {
            ++depth;
        } else if (k.Kind == TTok::Close) {
            --depth;
        } else if (k.Kind == TTok::Semicolon || IsWord(s, k, QLatin1String("default"))) {
            // DEFAULT is allowed as an item of VALUES but not in a SELECT list, so such a
            // statement has no equivalent here.
            return {};
        } else if (k.Kind == TTok::Param) {
            // The slice leaves out the dollar sign. toInt gives 0 for a number too large for an
            // int, and the range test below refuses that too.
            const int n = QStringView(s).mid(k.Start + 1, k.End - k.Start - 1).toInt();
            if (n < 1 || n > AParamCount)
                return {};
            row += QStringView(s).mid(copied, k.Start - copied);
            row += QStringLiteral("kv_lignes.") + ColumnName(n);
            copied = k.End;
        }
    }
    if (depth != 0)
        return {};
    // The loop steps j once past the parenthesis that brought depth to 0, so j - 1 is that
    // parenthesis and j the first token after the row.
    const TToken &close = t[j - 1];
    row += QStringView(s).mid(copied, close.Start - copied);
    // Nothing but RETURNING and a final semicolon may follow; RETURNING reads no placeholder.
    qsizetype tailEnd = s.size();
    if (j < t.size()) {
        if (!IsWord(s, t[j], QLatin1String("returning")))
            return {};
        for (size_t r = j + 1; r < t.size(); ++r) {
            if (t[r].Kind == TTok::Param)
                return {};
            if (t[r].Kind == TTok::Semicolon) {
                if (r + 1 != t.size())
                    return {};
                tailEnd = t[r].Start;
            }
        }
    } else {
        tailEnd = close.End;
    }
    QStringList arrays, columns;
    // Every parameter gets an unnest, even one the row does not use, so positions keep matching
    // the arrays bound. ROWS FROM pads a shorter array with nulls, so all arrays need the same
    // number of elements.
    for (int k = 1; k <= AParamCount; ++k) {
        arrays << QStringLiteral("pg_catalog.unnest($%1)").arg(k);
        columns << ColumnName(k);
    }
    return s.left(t[values].Start) + QStringLiteral("SELECT ") + row + QStringLiteral(" FROM ROWS FROM (") +
           arrays.join(QStringLiteral(", ")) + QStringLiteral(") AS kv_lignes (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(")") + s.mid(close.End, tailEnd - close.End);
}

// The OIDs of PostgreSQL's built-in types are fixed, so constants are enough. A new case needs the
// OID of the array type, not of its element.
Oid PgArrayTypeOf(Oid AElement) {
    switch (AElement) {
    case PgOid::Bool:
        return 1000;
    case PgOid::Bytea:
        return 1001;
    case PgOid::Char:
        return 1002;
    case PgOid::Name:
        return 1003;
    case PgOid::Int8:
        return 1016;
    case PgOid::Int2:
        return 1005;
    case PgOid::Int4:
        return 1007;
    case PgOid::Text:
        return 1009;
    case PgOid::OidT:
        return 1028;
    case PgOid::Json:
        return 199;
    case PgOid::Xml:
        return 143;
    case PgOid::Float4:
        return 1021;
    case PgOid::Float8:
        return 1022;
    case PgOid::Money:
        return 791;
    case PgOid::BpChar:
        return 1014;
    case PgOid::VarChar:
        return 1015;
    case PgOid::Date:
        return 1182;
    case PgOid::Time:
        return 1183;
    case PgOid::Timestamp:
        return 1115;
    case PgOid::TimestampTz:
        return 1185;
    case PgOid::Interval:
        return 1187;
    case PgOid::TimeTz:
        return 1270;
    case PgOid::Numeric:
        return 1231;
    case PgOid::Uuid:
        return 2951;
    case PgOid::Jsonb:
        return 3807;
    default:
        return 0;
    }
}

TKvPgArrayColumns::TKvPgArrayColumns(std::vector<Oid> AElementTypes) {
    FCols.resize(AElementTypes.size());
    for (size_t i = 0; i < AElementTypes.size(); ++i)
        FCols[i].Element = AElementTypes[i];
}

// Each row must call this once for every column, nulls included, otherwise the arrays differ in
// length. A column's first non-null value fixes its form.
bool TKvPgArrayColumns::Add(int ACol, bool AIsNull, int AFormat, const char *AData, int ALen) {
    TCol &c = FCols[size_t(ACol)];
    // Rows goes up even when the value is then refused, so the arrays are not to be used after a
    // false result.
    const bool first = c.Rows++ == 0;
    if (AIsNull) {
        // Written in both forms: the column's form is known only once a value comes.
        c.HasNull = true;
        PgAppendU32(c.Binary, uint32_t(-1));
        if (c.Mode != TMode::Binary)
            c.Text.append(first ? "NULL" : ",NULL");
        return true;
    }
    if (AFormat == 1) {
        if (c.Mode == TMode::Text)
            return false;
        c.Mode = TMode::Binary;
        PgAppendU32(c.Binary, uint32_t(ALen));
        c.Binary.append(AData, ALen);
        return true;
    }
    if (c.Mode == TMode::Binary)
        return false;
    c.Mode = TMode::Text;
    // Quoting every value keeps an empty text, a comma, a brace or the word NULL as plain content.
    // After a null and then a"b, Text is NULL,"a\"b".
    c.Text.append(first ? "\"" : ",\"");
    for (int k = 0; k < ALen; ++k) {
        const char ch = AData[k];
        if (ch == '"' || ch == '\\')
            c.Text.append('\\');
        c.Text.append(ch);
    }
    c.Text.append('"');
    return true;
}

// Call it once, after the last row: it empties the element buffers but keeps Rows and Mode.
void TKvPgArrayColumns::Finish() {
    const size_t n = FCols.size();
    FTypes.assign(n, 0);
    FValues.assign(n, nullptr);
    FLengths.assign(n, 0);
    // Binary is the default, so a column of nulls alone is sent in binary form, as a run of -1
    // lengths.
    FFormats.assign(n, 1);
    for (size_t i = 0; i < n; ++i) {
        TCol &c = FCols[i];
        FTypes[i] = PgArrayTypeOf(c.Element);
        if (c.Mode == TMode::Text) {
            c.Final = '{' + c.Text + '}';
            FFormats[i] = 0;
        } else {
            // One dimension of Rows elements from 1, then the elements.
            c.Final.clear();
            c.Final.reserve(20 + c.Binary.size());
            PgAppendU32(c.Final, 1);
            PgAppendU32(c.Final, c.HasNull ? 1 : 0);
            PgAppendU32(c.Final, c.Element);
            PgAppendU32(c.Final, uint32_t(c.Rows));
            PgAppendU32(c.Final, 1);
            c.Final.append(c.Binary);
        }
        c.Binary.clear();
        c.Text.clear();
        // The pointer goes into Final's own buffer, so it holds only while this object lives and
        // Final is not changed.
        FValues[i] = c.Final.constData();
        FLengths[i] = int(c.Final.size());
    }
}
