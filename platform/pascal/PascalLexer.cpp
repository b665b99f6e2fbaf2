/*
 * Turns script text into a flat token list that ends with a single Eof. PsTokenize runs one TLexer
 * over one text; the lexer skips blanks and comments, then picks a reader from the next character.
 * An include directive calls PsTokenize again on the file's text and splices the result in place,
 * so a caller sees one stream whose positions still name the file they came from. All nested runs
 * share one TPsSources, which supplies the include path and collects the file names. Errors leave
 * as EPsCompileError and abandon the whole run.
 */
#include "platform/pascal/PascalLexer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace {

// Keys are upper case, so callers must upper-case a word before looking it up. PsTokenText also
// reads this table backwards, which needs a single spelling for each kind.
const QHash<QString, TPsTok> &Keywords() {
    static const QHash<QString, TPsTok> k = {
        {QStringLiteral("AND"), TPsTok::KAnd},         {QStringLiteral("ARRAY"), TPsTok::KArray},
        {QStringLiteral("AS"), TPsTok::KAs},           {QStringLiteral("BEGIN"), TPsTok::KBegin},
        {QStringLiteral("CASE"), TPsTok::KCase},       {QStringLiteral("CONST"), TPsTok::KConst},
        {QStringLiteral("DIV"), TPsTok::KDiv},         {QStringLiteral("DO"), TPsTok::KDo},
        {QStringLiteral("DOWNTO"), TPsTok::KDownto},   {QStringLiteral("ELSE"), TPsTok::KElse},
        {QStringLiteral("END"), TPsTok::KEnd},         {QStringLiteral("EXCEPT"), TPsTok::KExcept},
        {QStringLiteral("FINALLY"), TPsTok::KFinally}, {QStringLiteral("FOR"), TPsTok::KFor},
        {QStringLiteral("FORWARD"), TPsTok::KForward}, {QStringLiteral("FUNCTION"), TPsTok::KFunction},
        {QStringLiteral("IF"), TPsTok::KIf},           {QStringLiteral("IN"), TPsTok::KIn},
        {QStringLiteral("IS"), TPsTok::KIs},           {QStringLiteral("MOD"), TPsTok::KMod},
        {QStringLiteral("NIL"), TPsTok::KNil},         {QStringLiteral("NOT"), TPsTok::KNot},
        {QStringLiteral("OF"), TPsTok::KOf},           {QStringLiteral("OR"), TPsTok::KOr},
        {QStringLiteral("OUT"), TPsTok::KOut},         {QStringLiteral("PROCEDURE"), TPsTok::KProcedure},
        {QStringLiteral("PROGRAM"), TPsTok::KProgram}, {QStringLiteral("RAISE"), TPsTok::KRaise},
        {QStringLiteral("RECORD"), TPsTok::KRecord},   {QStringLiteral("REPEAT"), TPsTok::KRepeat},
        {QStringLiteral("SET"), TPsTok::KSet},         {QStringLiteral("SHL"), TPsTok::KShl},
        {QStringLiteral("SHR"), TPsTok::KShr},         {QStringLiteral("THEN"), TPsTok::KThen},
        {QStringLiteral("TO"), TPsTok::KTo},           {QStringLiteral("TRY"), TPsTok::KTry},
        {QStringLiteral("TYPE"), TPsTok::KType},       {QStringLiteral("UNTIL"), TPsTok::KUntil},
        {QStringLiteral("USES"), TPsTok::KUses},       {QStringLiteral("VAR"), TPsTok::KVar},
        {QStringLiteral("WHILE"), TPsTok::KWhile},     {QStringLiteral("WITH"), TPsTok::KWith},
        {QStringLiteral("XOR"), TPsTok::KXor},
    };
    return k;
}

QString ReadFile(const QString &AName) {
    QFile f(AName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// One pass over one text. S is a reference, so the text must outlive the lexer; the temporary that
// Directive passes lives until the nested PsTokenize returns. An instance is used for a single
// Run, since I, LineStart and Line are not reset.
class TLexer {
public:
    TLexer(const QString &s, int file, TPsSources &sources, int depth)
        : S(s), File(file), Sources(sources), Depth(depth) {}

    std::vector<TPsToken> Run() {
        std::vector<TPsToken> out;
        for (;;) {
            // Takes out as well, because an include met among the blanks adds its tokens here,
            // ahead of the token about to be read.
            SkipBlanks(out);
            TPsToken t;
            // Taken after the blanks, so the position is that of the token's first character.
            t.Pos = Here();
            if (I >= S.size()) {
                t.Kind = TPsTok::Eof;
                out.push_back(t);
                return out;
            }
            const QChar c = S[I];
            if (c.isLetter() || c == QLatin1Char('_')) {
                const qsizetype b = I;
                while (I < S.size() && (S[I].isLetterOrNumber() || S[I] == QLatin1Char('_')))
                    Next();
                t.Text = S.mid(b, I - b);
                // Text keeps the spelling of the source while the lookup ignores case: "Begin"
                // gives KBegin with Text "Begin". A word that is not in the table becomes an
                // Ident.
                t.Kind = Keywords().value(t.Text.toUpper(), TPsTok::Ident);
            } else if (c.isDigit() || (c == QLatin1Char('$') && I + 1 < S.size() && IsHex(S[I + 1]))) {
                Number(t);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
                String(t);
            } else {
                Symbol(t);
            }
            out.push_back(std::move(t));
        }
    }

private:
    static bool IsHex(QChar c) {
        return c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'));
    }
    TPsPos Here() const { return TPsPos{Line, int(I - LineStart) + 1, File}; }
    void Next() {
        if (S[I] == QLatin1Char('\n')) {
            ++Line;
            LineStart = I + 1;
        }
        ++I;
    }
    [[noreturn]] void Fail(const TPsPos &p, const QString &m) { throw EPsCompileError{p, m}; }

    void SkipBlanks(std::vector<TPsToken> &out) {
        while (I < S.size()) {
            const QChar c = S[I];
            if (c.isSpace()) {
                Next();
            } else if (c == QLatin1Char('/') && I + 1 < S.size() && S[I + 1] == QLatin1Char('/')) {
                while (I < S.size() && S[I] != QLatin1Char('\n'))
                    Next();
            } else if (c == QLatin1Char('{')) {
                // The opening brace's place is kept, since an unclosed comment is only noticed at
                // the end of the text, far from its cause.
                const TPsPos p = Here();
                const qsizetype b = I + 1;
                while (I < S.size() && S[I] != QLatin1Char('}'))
                    Next();
                if (I >= S.size())
                    Fail(p, QStringLiteral("Commentaire non terminé"));
                const QString body = S.mid(b, I - b);
                Next();
                if (body.startsWith(QLatin1Char('$')))
                    Directive(body.mid(1), p, out);
            } else if (c == QLatin1Char('(') && I + 1 < S.size() && S[I + 1] == QLatin1Char('*')) {
                const TPsPos p = Here();
                // Both opening characters are passed first, so the star of "(*" cannot also serve
                // as the star of "*)": "(*)" does not close itself.
                Next();
                Next();
                while (I + 1 < S.size() && !(S[I] == QLatin1Char('*') && S[I + 1] == QLatin1Char(')')))
                    Next();
                if (I + 1 >= S.size())
                    Fail(p, QStringLiteral("Commentaire non terminé"));
                Next();
                Next();
            } else {
                return;
            }
        }
    }

    void Directive(const QString &d, const TPsPos &p, std::vector<TPsToken> &out) {
        const QString up = d.toUpper();
        QString name;
        if (up.startsWith(QLatin1String("I ")))
            name = d.mid(2).trimmed();
        else if (up.startsWith(QLatin1String("INCLUDE ")))
            name = d.mid(8).trimmed();
        else
            return;
        if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
            name = name.mid(1, name.size() - 2);
        // Stops a file that includes itself, directly or through others. The script runs at depth
        // 0, and a text at depth 16 can include nothing further.
        if (Depth >= 16)
            Fail(p, QStringLiteral("Inclusions imbriquées trop profondément : %1").arg(name));
        const QString full = Sources.Find(name);
        if (full.isEmpty())
            Fail(p, QStringLiteral("Fichier d'inclusion introuvable : %1").arg(name));
        // Must come before the nested call: the new last index is the file number its tokens
        // carry. A file included twice gets two entries.
        Sources.Files.append(full);
        std::vector<TPsToken> inner =
            PsTokenize(ReadFile(full), int(Sources.Files.size() - 1), Sources, Depth + 1);
        // Left in, this Eof would end the stream in the middle of the including text.
        inner.pop_back(); // its Eof
        for (TPsToken &t : inner)
            out.push_back(std::move(t));
    }

    void Number(TPsToken &t) {
        const qsizetype b = I;
        if (S[I] == QLatin1Char('$')) {
            Next();
            while (I < S.size() && IsHex(S[I]))
                Next();
            bool ok = false;
            t.Text = S.mid(b, I - b);
            // Read as unsigned so that all 64 bits can be written: $FFFFFFFFFFFFFFFF becomes -1.
            // More than 64 bits is an error here, with no fallback to Float.
            t.Int = int64_t(t.Text.mid(1).toULongLong(&ok, 16));
            t.Kind = TPsTok::Int;
            if (!ok)
                Fail(t.Pos, QStringLiteral("Nombre incorrect : %1").arg(t.Text));
            return;
        }
        bool real = false;
        while (I < S.size() && S[I].isDigit())
            Next();
        // The point belongs to the number only when a digit follows, which keeps ranges whole:
        // "1..5" gives Int 1, DotDot, Int 5.
        if (I + 1 < S.size() && S[I] == QLatin1Char('.') && S[I + 1].isDigit()) {
            real = true;
            Next();
            while (I < S.size() && S[I].isDigit())
                Next();
        }
        if (I < S.size() && S[I].toUpper() == QLatin1Char('E')) {
            // k looks ahead without moving I, so an E that starts no exponent stays in the text:
            // "12else" gives Int 12, then the keyword else.
            qsizetype k = I + 1;
            if (k < S.size() && (S[k] == QLatin1Char('+') || S[k] == QLatin1Char('-')))
                ++k;
            if (k < S.size() && S[k].isDigit()) {
                real = true;
                while (I < k)
                    Next();
                while (I < S.size() && S[I].isDigit())
                    Next();
            }
        }
        t.Text = S.mid(b, I - b);
        bool ok = false;
        if (real) {
            t.Kind = TPsTok::Float;
            t.Float = t.Text.toDouble(&ok);
        } else {
            t.Kind = TPsTok::Int;
            t.Int = t.Text.toLongLong(&ok);
            // A decimal integer too large for 64 bits turns into a Float: 9223372036854775807 is
            // still an Int, 9223372036854775808 is not.
            if (!ok) {
                t.Kind = TPsTok::Float;
                t.Float = t.Text.toDouble(&ok);
            }
        }
        if (!ok)
            Fail(t.Pos, QStringLiteral("Nombre incorrect : %1").arg(t.Text));
    }

    // Joins quoted pieces and character codes that touch into one Str token: 'a'#13'b' is a single
    // value of three characters. A blank between pieces ends the token. Text receives the decoded
    // value, without quotes.
    void String(TPsToken &t) {
        t.Kind = TPsTok::Str;
        QString v;
        while (I < S.size()) {
            if (S[I] == QLatin1Char('\'')) {
                const TPsPos p = Here();
                Next();
                for (;;) {
                    // A quoted piece cannot run over a line end; a line break in a value has to be
                    // written as a code.
                    if (I >= S.size() || S[I] == QLatin1Char('\n'))
                        Fail(p, QStringLiteral("Chaîne non terminée"));
                    if (S[I] == QLatin1Char('\'')) {
                        // A doubled quote stands for one quote and does not close the piece:
                        // 'it''s' gives it's.
                        if (I + 1 < S.size() && S[I + 1] == QLatin1Char('\'')) {
                            v += QLatin1Char('\'');
                            Next();
                            Next();
                            continue;
                        }
                        Next();
                        break;
                    }
                    v += S[I];
                    Next();
                }
            } else if (S[I] == QLatin1Char('#')) {
                const TPsPos p = Here();
                Next();
                const qsizetype b = I;
                bool ok = false;
                uint code = 0;
                if (I < S.size() && S[I] == QLatin1Char('$')) {
                    Next();
                    while (I < S.size() && IsHex(S[I]))
                        Next();
                    // b is on the dollar sign, so the digits start at b + 1: for #$0D the text
                    // converted is "0D", giving 13.
                    code = S.mid(b + 1, I - b - 1).toUInt(&ok, 16);
                } else {
                    while (I < S.size() && S[I].isDigit())
                        Next();
                    code = S.mid(b, I - b).toUInt(&ok);
                }
                // ok is also false when no digit follows the #. The upper limit is what a single
                // UTF-16 unit can hold.
                if (!ok || code > 0xFFFF)
                    Fail(p, QStringLiteral("Code de caractère incorrect"));
                v += QChar(char16_t(code));
            } else {
                break;
            }
        }
        t.Text = v;
    }

    void Symbol(TPsToken &t) {
        const QChar c = S[I];
        // A null character at the end of the text, which matches none of the second characters
        // tested below.
        const QChar d = I + 1 < S.size() ? S[I + 1] : QChar();
        auto two = [&](TPsTok k) {
            Next();
            Next();
            t.Kind = k;
        };
        auto one = [&](TPsTok k) {
            Next();
            t.Kind = k;
        };
        // The two-character forms are tested before the single ones, otherwise ":=" would come out
        // as Colon and Eq.
        switch (c.unicode()) {
        case '+':
            return one(TPsTok::Plus);
        case '-':
            return one(TPsTok::Minus);
        case '*':
            return one(TPsTok::Star);
        case '/':
            return one(TPsTok::Slash);
        case '=':
            return one(TPsTok::Eq);
        case '<':
            if (d == QLatin1Char('>'))
                return two(TPsTok::Ne);
            if (d == QLatin1Char('='))
                return two(TPsTok::Le);
            return one(TPsTok::Lt);
        case '>':
            if (d == QLatin1Char('='))
                return two(TPsTok::Ge);
            return one(TPsTok::Gt);
        case '(':
            return one(TPsTok::LParen);
        case ')':
            return one(TPsTok::RParen);
        case '[':
            return one(TPsTok::LBrack);
        case ']':
            return one(TPsTok::RBrack);
        case ',':
            return one(TPsTok::Comma);
        case ';':
            return one(TPsTok::Semi);
        case ':':
            if (d == QLatin1Char('='))
                return two(TPsTok::Assign);
            return one(TPsTok::Colon);
        case '.':
            if (d == QLatin1Char('.'))
                return two(TPsTok::DotDot);
            return one(TPsTok::Dot);
        case '^':
            return one(TPsTok::Caret);
        case '@':
            return one(TPsTok::At);
        default:
            Fail(t.Pos, QStringLiteral("Caractère incorrect : %1").arg(c));
        }
    }

    const QString &S;
    int File;
    TPsSources &Sources;
    int Depth;
    qsizetype I = 0;
    qsizetype LineStart = 0;
    int Line = 1;
};

} // namespace

QString TPsSources::Find(const QString &AName) const {
    // An absolute name is never tried against the include path.
    if (QFileInfo(AName).isAbsolute())
        return QFileInfo::exists(AName) ? AName : QString();
    // The first folder holding such a file wins, so the order of IncludePath matters. A relative
    // name is looked up only in these folders.
    for (const QString &dir : IncludePath) {
        const QString full = QDir(dir).filePath(AName);
        if (QFileInfo(full).isFile())
            return QFileInfo(full).absoluteFilePath();
    }
    return QString();
}

std::vector<TPsToken> PsTokenize(const QString &ASource, int AFile, TPsSources &ASources, int ADepth) {
    return TLexer(ASource, AFile, ASources, ADepth).Run();
}

QString PsTokenText(TPsTok AKind) {
    // Indexed by the numeric value of TPsTok, from Eof to At, so the entries must follow the
    // enum's order exactly: Semi is 20 and finds ";". A kind added before KAnd needs its entry at
    // the same place.
    static const char *const symbols[] = {"fin du texte",
                                          "identificateur",
                                          "nombre",
                                          "nombre",
                                          "chaîne",
                                          "+",
                                          "-",
                                          "*",
                                          "/",
                                          "=",
                                          "<>",
                                          "<",
                                          "<=",
                                          ">",
                                          ">=",
                                          "(",
                                          ")",
                                          "[",
                                          "]",
                                          ",",
                                          ";",
                                          ":",
                                          ":=",
                                          ".",
                                          "..",
                                          "^",
                                          "@"};
    const int k = int(AKind);
    // KAnd is 27, the size of the table, so keywords start just past its end and go to the search
    // below.
    if (k < int(std::size(symbols)))
        return QString::fromUtf8(symbols[k]);
    // A linear search by value, as the table is keyed by word; KBegin gives "begin".
    for (auto it = Keywords().begin(); it != Keywords().end(); ++it)
        if (it.value() == AKind)
            return it.key().toLower();
    return QString();
}
