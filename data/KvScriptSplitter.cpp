/*
 * Splits a script in one forward pass of a small state machine over the joined lines. Only the
 * Normal state recognises terminators; the other states skip literals, quoted names, dollar-quoted
 * bodies and comments until their closing mark. The start position, the content flag and the line
 * counter carry over from character to character, and endStatement turns them into a result.
 * CountScriptStatements chains ScriptTextToLines and SplitSqlScript, so it raises the same
 * exception on an unclosed construct.
 */
#include "data/KvScriptSplitter.h"

#include "platform/Exception.h"

namespace {

bool IsIdentChar(QChar c) {
    const char16_t u = c.unicode();
    return u > 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           u == '_' || u == '$';
}

// Unlike IsIdentChar, refuses digits and the dollar, so that $1 does not open a dollar-quoted
// body.
bool IsTagStart(QChar c) {
    const char16_t u = c.unicode();
    return u > 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

// What a statement is trimmed of (blanks, control characters, the byte-order mark) never makes
// it a statement: a segment of nothing else, such as the end-of-file mark 0x1A of an old DOS file
// before or after a semicolon, would reach the server as an empty query.
bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u <= ' ' || u == 0xFEFF;
}

// Trims blanks and control characters, and the byte-order mark that a script file may start with.
QString TrimStatement(const QString &s) {
    // Must accept the same characters as IsBlank; otherwise a segment counted as content could be
    // trimmed to an empty statement.
    auto trimmable = [](QChar c) { return c.unicode() <= ' ' || c.unicode() == 0xFEFF; };
    qsizetype b = 0, e = s.size();
    while (b < e && trimmable(s[b]))
        ++b;
    while (e > b && trimmable(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

enum class State { Normal, String, Identifier, Dollar, LineComment, BlockComment };

} // namespace

QList<TSQLScriptStatement> SplitSqlScript(const QStringList &lines) {
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    const qsizetype n = text.size();
    // After the last line break the counter is one past the last index. For a single line "SELECT
    // 1" it reaches 1, and the cap brings it back to 0.
    const int lastLine = lines.isEmpty() ? 0 : int(lines.size()) - 1;

    QList<TSQLScriptStatement> out;
    State state = State::Normal;
    qsizetype start = 0;
    // Set by anything but blanks and comments. A segment without it yields no statement, so
    // "SELECT 1;;" gives one.
    bool content = false;
    int line = 0;
    QString tag;
    int depth = 0;
    bool escapes = false;

    auto at = [&](qsizetype i) { return i < n ? text[i] : QChar(); };
    // pos is the last character that belongs to the statement; the next one starts just after it.
    auto endStatement = [&](qsizetype pos) {
        if (content) {
            TSQLScriptStatement st;
            st.SQL = TrimStatement(text.mid(start, pos - start + 1));
            st.Line = qMin(line, lastLine);
            out.append(st);
        }
        start = pos + 1;
        content = false;
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar nx = at(i + 1);
        // Counts breaks in every state; a branch that jumps over a line break must count it
        // itself.
        if (c == QLatin1Char('\n'))
            ++line;
        switch (state) {
        case State::Normal:
            if (c == QLatin1Char('-') && nx == QLatin1Char('-')) {
                state = State::LineComment;
                i += 2;
            } else if (c == QLatin1Char('/') && nx == QLatin1Char('*')) {
                state = State::BlockComment;
                depth = 1;
                i += 2;
            } else if (c == QLatin1Char('\'')) {
                content = true;
                // Backslash escapes hold only after a standalone E: E'a\'b' is one string, while
                // in nameE'...' the E ends a longer word.
                escapes = i > 0 && (text[i - 1] == QLatin1Char('E') || text[i - 1] == QLatin1Char('e')) &&
                          (i == 1 || !IsIdentChar(text[i - 2]));
                state = State::String;
                ++i;
            } else if (c == QLatin1Char('"')) {
                content = true;
                state = State::Identifier;
                ++i;
            } else if (c == QLatin1Char('$') && (i == 0 || !IsIdentChar(text[i - 1]))) {
                content = true;
                // Looks for an opening tag, $$ or $name$. A dollar inside an identifier, as in
                // a$b$, does not get here.
                qsizetype j = i + 1;
                if (j < n && IsTagStart(text[j])) {
                    ++j;
                    while (j < n && IsIdentChar(text[j]) && text[j] != QLatin1Char('$'))
                        ++j;
                }
                if (j < n && text[j] == QLatin1Char('$')) {
                    // The tag keeps both dollars, so $$ inside a $body$ block is plain text.
                    tag = text.mid(i, j - i + 1);
                    state = State::Dollar;
                    i = j + 1;
                } else {
                    ++i; // a positional parameter such as $1, or a lone dollar
                }
            } else if (c == QLatin1Char(';')) {
                endStatement(i);
                ++i;
            } else if (c == QLatin1Char('!') && nx == QLatin1Char('!')) {
                qsizetype k = i + 2;
                while (k < n && (text[k] == QLatin1Char('\t') || text[k] == QLatin1Char('\r') ||
                                 text[k] == QLatin1Char(' ')))
                    ++k;
                // The marks end a statement only when nothing but blanks follows on the line;
                // otherwise they stay in the text, as in "a !! b".
                if (k >= n || text[k] == QLatin1Char('\n')) {
                    endStatement(i - 1);
                    // endStatement left the start on the first mark; this moves it past both.
                    start = i + 2;
                } else {
                    content = true;
                }
                i += 2;
            } else {
                if (!IsBlank(c))
                    content = true;
                ++i;
            }
            break;
        case State::String:
            if (escapes && c == QLatin1Char('\\')) {
                // The jump skips the escaped character, so the test at the top of the loop would
                // miss this break.
                if (nx == QLatin1Char('\n'))
                    ++line;
                i += 2;
            } else if (c == QLatin1Char('\'')) {
                // A doubled quote is a quote within the string, so both are skipped and the string
                // goes on.
                if (nx == QLatin1Char('\'')) {
                    i += 2;
                } else {
                    state = State::Normal;
                    ++i;
                }
            } else {
                ++i;
            }
            break;
        case State::Identifier:
            if (c == QLatin1Char('"')) {
                if (nx == QLatin1Char('"')) {
                    i += 2;
                } else {
                    state = State::Normal;
                    ++i;
                }
            } else {
                ++i;
            }
            break;
        case State::Dollar:
            // Near the end of the text the slice is shorter than the tag and cannot match.
            if (c == QLatin1Char('$') && QStringView(text).mid(i, tag.size()) == tag) {
                i += tag.size();
                state = State::Normal;
            } else {
                ++i;
            }
            break;
        case State::LineComment:
            if (c == QLatin1Char('\n'))
                state = State::Normal;
            ++i;
            break;
        case State::BlockComment:
            if (c == QLatin1Char('/') && nx == QLatin1Char('*')) {
                ++depth;
                i += 2;
            } else if (c == QLatin1Char('*') && nx == QLatin1Char('/')) {
                --depth;
                i += 2;
                if (depth == 0)
                    state = State::Normal;
            } else {
                ++i;
            }
            break;
        }
    }

    // A line comment is not listed: the break added to every line closes it.
    if (state == State::String || state == State::Identifier || state == State::Dollar ||
        state == State::BlockComment) {
        // Every line, the last one included, ends with a line break: the script stops on the line
        // after the last one counted.
        throw Exception(
            QStringLiteral("Script SQL incomplet à la ligne %1 : chaîne, commentaire ou bloc non fermé.")
                .arg(line + 1));
    }
    // Emits a last statement that has no terminator; after a terminator and blanks the content
    // flag is false and nothing is added.
    if (n > 0)
        endStatement(n - 1);
    return out;
}

QStringList ScriptTextToLines(const QString &script) {
    QStringList lines;
    qsizetype b = 0;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(script.mid(b, i - b));
            // CR LF is one break; without this skip it would produce an extra empty line.
            if (c == QLatin1Char('\r') && i + 1 < n && script[i + 1] == QLatin1Char('\n'))
                ++i;
            b = i + 1;
        }
    }
    // Only text after the last break is added: "a\n" gives one line, while the empty line inside
    // "a\n\nb" is kept.
    if (b < n)
        lines.append(script.mid(b));
    return lines;
}

int CountScriptStatements(const QString &script) {
    return int(SplitSqlScript(ScriptTextToLines(script)).size());
}
