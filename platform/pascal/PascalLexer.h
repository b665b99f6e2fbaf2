#pragma once
// Tokens of the Pascal scripts. Case-insensitive; comments { }, (* *) and //; strings 'a''b'
// glued to #13 or #$0D character codes; numbers 12, 1.5e3, $FF; {$I file} includes a file
// found on the include path (other {$...} directives are ignored).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

// A place in the source: line and column from 1; File 0 is the script's own text, others index
// TPsSources::Files.
struct TPsPos {
    int Line = 0;
    int Col = 0;
    int File = 0;
    QString Text() const { return QStringLiteral("%1:%2").arg(Line).arg(Col); }
};

enum class TPsTok : uint8_t {
    Eof,
    Ident,
    Int,
    Float,
    Str,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBrack,
    RBrack,
    Comma,
    Semi,
    Colon,
    Assign,
    Dot,
    DotDot,
    Caret,
    At,
    // keywords
    KAnd,
    KArray,
    KAs,
    KBegin,
    KCase,
    KConst,
    KDiv,
    KDo,
    KDownto,
    KElse,
    KEnd,
    KExcept,
    KFinally,
    KFor,
    KForward,
    KFunction,
    KIf,
    KIn,
    KIs,
    KMod,
    KNil,
    KNot,
    KOf,
    KOr,
    KOut,
    KProcedure,
    KProgram,
    KRaise,
    KRecord,
    KRepeat,
    KSet,
    KShl,
    KShr,
    KThen,
    KTo,
    KTry,
    KType,
    KUntil,
    KUses,
    KVar,
    KWhile,
    KWith,
    KXor,
};

struct TPsToken {
    TPsTok Kind = TPsTok::Eof;
    TPsPos Pos;
    QString Text; // identifier as written, string value, number text
    int64_t Int = 0;
    double Float = 0;
};

// Source files known to one compile: the script's own text and every included file.
struct TPsSources {
    QStringList Files{QString()}; // names; 0 is the script's text
    QStringList IncludePath;
    // The full name of AName found as given, then in each folder of the include path, in order;
    // empty when not found.
    QString Find(const QString &AName) const;
};

// A compile error at a place; the compiler reports "Erreur de script à line:column : message".
struct EPsCompileError {
    TPsPos Pos;
    QString Message;
};

// Splits ASource (file index AFile) into tokens, following {$I} includes; the last token is Eof.
// Raises EPsCompileError.
std::vector<TPsToken> PsTokenize(const QString &ASource, int AFile, TPsSources &ASources, int ADepth = 0);
// The text of a token kind for messages ("« ; » attendu").
QString PsTokenText(TPsTok AKind);
