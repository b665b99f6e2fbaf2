// Syntax of the scripts: declarations, statements and expressions. Names are resolved through
// the symbol side of the compiler (PascalCompiler.cpp) as they are read.

#include "platform/pascal/PascalCompiler.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QFile>

namespace {

// Shared limit for FNesting, which Statement, Expression and Factor each raise by one while they
// run. A pair of parentheses therefore costs two levels, one in Expression and one in Factor. The
// parser recurses on the native stack, so without a limit a deeply nested script would overflow it
// instead of getting a compile error with a position.
constexpr int MaxNesting = 400;

// Scope guard over a counter the caller owns: it raises the counter on entry and lowers it when
// the guarded method returns, so the count follows the current depth and not the total number of
// constructs read.
struct TNestGuard {
    int &N;
    TNestGuard(int &n, const TPsPos &p) : N(n) {
        if (++N > MaxNesting)
            throw EPsCompileError{p, QStringLiteral("Expression ou instruction trop imbriquée")};
    }
    ~TNestGuard() { --N; }
};

} // namespace

// Consumes the current token when it is of kind k and tells whether it did; on false nothing
// moves, so callers can try alternatives in turn. The closing Eof is tested with Is and not
// consumed, which keeps Tok() inside the list at the end of the text.
bool TPsCompiler::Accept(TPsTok k) {
    if (!Is(k))
        return false;
    ++FI;
    return true;
}

// Consumes a token that must be there, or raises a compile error at the current position. The
// result refers into FToks, so it is good only as long as that token list lives; callers copy Pos
// or Text out at once.
const TPsToken &TPsCompiler::Expect(TPsTok k) {
    if (!Is(k)) {
        // Running out of text gets its own message, since the missing token is then usually the
        // end of an unclosed block far above.
        if (Is(TPsTok::Eof) && k != TPsTok::Eof)
            Fail(QStringLiteral("Fin de fichier inattendue : « %1 » attendu").arg(PsTokenText(k)));
        Fail(QStringLiteral("« %1 » attendu").arg(PsTokenText(k)));
    }
    return FToks[FI++];
}

// Returns the identifier as it was written. Callers that look it up make the upper case form
// themselves and keep this spelling for messages and listings.
QString TPsCompiler::ExpectIdent() {
    if (Is(TPsTok::Eof))
        Fail(QStringLiteral("Fin de fichier inattendue"));
    if (!Is(TPsTok::Ident))
        Fail(QStringLiteral("Identificateur attendu"));
    return FToks[FI++].Text;
}

// Every syntax error of the compiler leaves through this throw. Nothing here resumes after an
// error, so FI, FScope and the counters are left as they stand.
void TPsCompiler::Fail(const TPsPos &p, const QString &m) const {
    throw EPsCompileError{p, m};
}

// ---- program and declarations ----

void TPsCompiler::CompileProgram(std::vector<TPsToken> ATokens) {
    // Entry point for a whole script: optional program header, declarations, optional main block.
    // A script made of declarations alone is accepted, since Eof may directly follow them.
    FToks = std::move(ATokens);
    FI = 0;
    FScope = NewScope(nullptr);
    FProg.Global = FScope;
    // The scope numbers its variables through this pointer, so the program's own count grows with
    // each global. A routine's scope points at its FrameSize in the same way.
    FScope->NextSlot = &FProg.GlobalCount;
    if (Accept(TPsTok::KProgram)) {
        ExpectIdent();
        Expect(TPsTok::Semi);
    }
    Declarations(false);
    if (Is(TPsTok::KBegin)) {
        FProg.Blocks.push_back(Block());
        // The final dot may be left out at the very end of the text. With any other token there,
        // Expect raises the error that names the dot.
        if (!Accept(TPsTok::Dot) && !Is(TPsTok::Eof))
            Expect(TPsTok::Dot);
    }
    // Reached with tokens left when a declaration section stopped at something it does not know,
    // or when text follows the final dot.
    if (!Is(TPsTok::Eof))
        Fail(QStringLiteral("« begin » attendu"));
    // Can be checked only once everything is read, because the body of a forward routine may stand
    // anywhere later in its scope. The error points at the forward line, not at the end of the
    // script.
    for (const auto &r : FProg.Routines)
        if (!r->Defined)
            Fail(r->Pos, QStringLiteral("Déclaration forward non résolue : %1").arg(r->Name));
}

// Reads the list after "uses". A quoted name is a source file, compiled on the spot into the
// current scope by lending its tokens to the parser; a bare or dotted name is read and has no
// further effect.
void TPsCompiler::Uses() {
    do {
        if (Is(TPsTok::Str)) {
            const TPsToken t = Tok();
            ++FI;
            const QString full = FProg.Sources.Find(t.Text);
            if (full.isEmpty())
                Fail(t.Pos, QStringLiteral("Fichier d'inclusion introuvable : %1").arg(t.Text));
            // Keyed by the path found, so a file used from several places is compiled once. The
            // path is recorded before the file is compiled, which also ends the recursion when two
            // files use each other.
            if (FUsed.contains(full))
                continue;
            FUsed.insert(full);
            QFile f(full);
            if (!f.open(QIODevice::ReadOnly))
                Fail(t.Pos, QStringLiteral("Fichier d'inclusion illisible : %1").arg(t.Text));
            // Appended before tokenizing because the index of this entry, size - 1, is the file
            // number stored in the position of each of its tokens.
            FProg.Sources.Files.append(full);
            std::vector<TPsToken> unit = PsTokenize(QString::fromUtf8(f.readAll()),
                                                    int(FProg.Sources.Files.size() - 1), FProg.Sources, 1);
            // keep the tokens of the whole program together for its compiled form
            FProg.Tokens.insert(FProg.Tokens.end(), unit.begin(), unit.end() - 1);
            // From here FToks holds the used file and the local vector keeps the outer tokens. FI
            // must be saved and reset with the swap, as it indexes whichever list is current; the
            // pair is restored together once the file is read.
            std::swap(unit, FToks);
            const size_t saved = FI;
            FI = 0;
            Declarations(true);
            // A used file may carry its own block. It is added to Blocks when the uses clause is
            // read, hence ahead of the program's main block, and after the blocks of the files it
            // uses itself.
            if (Is(TPsTok::KBegin)) {
                FProg.Blocks.push_back(Block());
                Accept(TPsTok::Dot);
            }
            if (!Is(TPsTok::Eof))
                Fail(QStringLiteral("« begin » attendu"));
            std::swap(unit, FToks);
            FI = saved;
        } else {
            ExpectIdent(); // a unit of the language's library: always there
            while (Accept(TPsTok::Dot))
                ExpectIdent();
        }
    } while (Accept(TPsTok::Comma));
    Expect(TPsTok::Semi);
}

// Reads sections in any order and any number until a token that opens none, which is left for the
// caller to judge: CompileProgram and Uses accept a block or Eof there, RoutineDecl insists on
// "begin".
void TPsCompiler::Declarations(bool AUnit) {
    for (;;) {
        switch (Tok().Kind) {
        case TPsTok::KUses:
            ++FI;
            Uses();
            break;
        case TPsTok::KConst:
            ++FI;
            ConstSection();
            break;
        case TPsTok::KType:
            ++FI;
            TypeSection();
            break;
        case TPsTok::KVar:
            ++FI;
            VarSection();
            break;
        case TPsTok::KProcedure:
        case TPsTok::KFunction:
            RoutineDecl();
            break;
        default:
            // "unit" arrives as a plain identifier, not a keyword, and has its meaning only in a
            // used file. In the main script or inside a routine it ends the declarations like any
            // other name.
            if (Is(TPsTok::Ident) && Tok().Text.compare(QLatin1String("unit"), Qt::CaseInsensitive) == 0 &&
                AUnit) {
                ++FI;
                ExpectIdent();
                Expect(TPsTok::Semi);
                break;
            }
            return;
        }
    }
}

// A section has no closing word: it lasts as long as the next token is an identifier, the same
// rule as in TypeSection and VarSection.
void TPsCompiler::ConstSection() {
    while (Is(TPsTok::Ident)) {
        const TPsPos p = Tok().Pos;
        const QString name = ExpectIdent();
        const TPsTypeInfo *type = nullptr;
        if (Accept(TPsTok::Colon))
            type = TypeSpec();
        Expect(TPsTok::Eq);
        TPsSymbol s;
        s.K = TPsSymbol::SConst;
        // The value is computed at compile time and converted to the declared type, if there is
        // one. The name is declared after that, so the expression cannot refer to the constant
        // being defined.
        s.Value = PsCoerce(type, ConstValue());
        s.Type = type;
        Expect(TPsTok::Semi);
        // Level 0 covers the constants of the main script and those of files used at that level.
        // The text is the name as written with the computed value: "A = 2 + 3" is listed as "A =
        // 5".
        if (FScope->Level == 0)
            FProg.DeclaredConsts.append(QStringLiteral("%1 = %2").arg(name, s.Value.VarToStr()));
        Declare(name, p, s);
    }
}

void TPsCompiler::TypeSection() {
    while (Is(TPsTok::Ident)) {
        const TPsPos p = Tok().Pos;
        const QString name = ExpectIdent();
        Expect(TPsTok::Eq);
        const TPsTypeInfo *t = TypeSpec();
        Expect(TPsTok::Semi);
        TPsSymbol s;
        s.K = TPsSymbol::SType;
        s.Type = t;
        // A record comes back from TypeSpec without a name and takes the declared one here. Array
        // and set types already carry a descriptive name and keep it, even when declared under
        // another.
        if (t->Name.isEmpty())
            const_cast<TPsTypeInfo *>(t)->Name = name;
        if (FScope->Level == 0)
            FProg.DeclaredTypes.append(name);
        Declare(name, p, s);
    }
}

// Reads groups such as "a, b: Integer;". All names of a group are collected first, since their
// type comes after them, and then share one type object.
void TPsCompiler::VarSection() {
    while (Is(TPsTok::Ident)) {
        std::vector<std::pair<QString, TPsPos>> names;
        do {
            const TPsPos p = Tok().Pos;
            names.emplace_back(ExpectIdent(), p);
        } while (Accept(TPsTok::Comma));
        Expect(TPsTok::Colon);
        const TPsTypeInfo *type = TypeSpec();
        TPsExprPtr init;
        // An initial value is limited to a single global variable and a constant expression. It
        // becomes an ordinary assignment node, built by hand with the same Target, Value and Type
        // that a parsed assignment has.
        if (Accept(TPsTok::Eq)) {
            if (names.size() != 1)
                Fail(QStringLiteral("Une seule variable peut recevoir une valeur initiale"));
            const TPsValue v = PsCoerce(type, ConstValue());
            const TPsSymbol s = DeclareVar(names[0].first, names[0].second, type);
            if (FScope->Level == 0)
                FProg.GlobalInits.emplace_back(s.Slot, nullptr),
                    FProg.DeclaredVars.append(names[0].first + QStringLiteral(": ") + type->Name);
            // the initial value is stored by a statement run before the program
            auto a = std::make_unique<TPsAssignStmt>();
            a->Pos = names[0].second;
            a->Target = VarAccess(s, names[0].second);
            a->Value = std::make_unique<TPsConstExpr>(v);
            a->Type = type;
            // Put at the front so that it runs before every block already collected, those of used
            // files included. Several initialised variables are thus assigned in reverse order of
            // declaration, which has no effect on the result because each value is a constant
            // computed beforehand.
            if (FScope->Level == 0)
                FProg.Blocks.insert(FProg.Blocks.begin(), std::move(a));
            else
                Fail(QStringLiteral("Valeur initiale interdite pour une variable locale"));
            Expect(TPsTok::Semi);
            continue;
        }
        Expect(TPsTok::Semi);
        for (const auto &n : names) {
            DeclareVar(n.first, n.second, type);
            if (FScope->Level == 0)
                FProg.DeclaredVars.append(n.first + QStringLiteral(": ") + type->Name);
        }
    }
}

// Reads a parameter list for two callers. RoutineDecl wants resolved types and uses the returned
// vector; ParseSignature passes ASignatureOnly and ADecls, so types stay as text and nothing is
// looked up in a script. A missing list and an empty "()" both give an empty result.
std::vector<TPsParamInfo> TPsCompiler::ParamList(bool ASignatureOnly, std::vector<TPsParamDecl> *ADecls) {
    std::vector<TPsParamInfo> out;
    if (!Accept(TPsTok::LParen))
        return out;
    if (Accept(TPsTok::RParen))
        return out;
    do {
        TPsParamMode mode = TPsParamMode::Value;
        if (Accept(TPsTok::KVar))
            mode = TPsParamMode::Var;
        else if (Accept(TPsTok::KConst))
            mode = TPsParamMode::Const;
        else if (Accept(TPsTok::KOut))
            mode = TPsParamMode::Out;
        // Mode, type and default belong to the whole group: "var a, b: Integer" makes both a and b
        // var parameters. The next semicolon starts again from by-value with no type and no
        // default.
        std::vector<QString> names;
        do {
            names.push_back(ExpectIdent());
        } while (Accept(TPsTok::Comma));
        const TPsTypeInfo *type = nullptr;
        QString typeName;
        // The type may be left out. The pointer then stays null, and RoutineDecl declares the
        // parameter as a Variant.
        if (Accept(TPsTok::Colon)) {
            if (ASignatureOnly) {
                if (Accept(TPsTok::KArray)) {
                    Expect(TPsTok::KOf);
                    typeName = QStringLiteral("array of ") + ExpectIdent();
                } else {
                    typeName = ExpectIdent();
                }
            } else {
                type = TypeSpec();
                typeName = type->Name;
            }
        }
        bool hasDefault = false;
        TPsValue def;
        // The default has to be a constant expression and is evaluated here, once, when the
        // declaration is compiled.
        if (Accept(TPsTok::Eq)) {
            hasDefault = true;
            def = ConstValue();
        }
        for (const QString &n : names) {
            TPsParamInfo pi;
            pi.Name = n;
            pi.Mode = mode;
            pi.Type = type;
            pi.HasDefault = hasDefault;
            pi.Default = def;
            out.push_back(pi);
            if (ADecls)
                ADecls->push_back(
                    TPsParamDecl{n, mode, typeName, hasDefault, def, PsHostParamType(typeName)});
        }
    } while (Accept(TPsTok::Semi));
    Expect(TPsTok::RParen);
    return out;
}

// Compiles a procedure or function, whether a forward line, the later body of one, or both at
// once. The routine's name is declared in the enclosing scope before the body is read, so it can
// call itself.
void TPsCompiler::RoutineDecl() {
    const bool isFunction = Tok().Kind == TPsTok::KFunction;
    const size_t start = FI;
    ++FI;
    const TPsPos pos = Tok().Pos;
    const QString name = ExpectIdent();
    const QString upper = name.toUpper();
    std::vector<TPsParamInfo> params = ParamList(false);
    const TPsTypeInfo *result = nullptr;
    if (isFunction && Accept(TPsTok::Colon))
        result = TypeSpec();
    // Rebuilds the heading from its tokens, from the keyword up to but not including the
    // semicolon. String tokens hold their text without quotes, so quotes are put back, and a token
    // without text is spelled from its kind.
    QStringList header;
    for (size_t k = start; k < FI; ++k)
        header << (FToks[k].Kind == TPsTok::Str ? QStringLiteral("'%1'").arg(FToks[k].Text)
                   : FToks[k].Text.isEmpty()    ? PsTokenText(FToks[k].Kind)
                                                : FToks[k].Text);
    Expect(TPsTok::Semi);

    TPsRoutine *r = nullptr;
    // Looks in the current scope alone, not in the outer ones: a nested routine that shares its
    // name with an outer forward is a new routine and does not complete that forward.
    auto it = FScope->Symbols.find(upper);
    if (it != FScope->Symbols.end() && it->K == TPsSymbol::SRoutine && !it->Routine->Defined) {
        r = it->Routine; // the body of a forward routine
        // The body may repeat the heading or give just the name. When it is repeated the number of
        // parameters must agree; the parameters and result stored by the forward line are the ones
        // used in both cases.
        if (!params.empty() || result) {
            if (params.size() != r->Params.size())
                Fail(pos, QStringLiteral("La déclaration diffère de la déclaration forward : %1").arg(name));
        }
    } else {
        auto owned = std::make_unique<TPsRoutine>();
        r = owned.get();
        FProg.Routines.push_back(std::move(owned));
        r->Name = name;
        r->Pos = pos;
        // One more than the level of the enclosing scope, so a routine of the main program has
        // level 1 and one nested in it level 2.
        r->Level = FScope->Level + 1;
        r->Params = params;
        r->Result = result;
        r->IsFunction = isFunction;
        // Joining with spaces and then tightening the punctuation turns "function Sum ( a , b :
        // Integer )" into "function Sum(a, b: Integer)".
        r->Header = header.join(QLatin1Char(' '))
                        .replace(QStringLiteral(" ( "), QStringLiteral("("))
                        .replace(QStringLiteral(" )"), QStringLiteral(")"))
                        .replace(QStringLiteral(" ;"), QStringLiteral(";"))
                        .replace(QStringLiteral(" :"), QStringLiteral(":"))
                        .replace(QStringLiteral(" ,"), QStringLiteral(","));
        TPsSymbol s;
        s.K = TPsSymbol::SRoutine;
        s.Routine = r;
        Declare(name, pos, s);
    }
    // A forward line ends here with Defined still false, which is what the later body looks for
    // and what CompileProgram reports if no body comes.
    if (Is(TPsTok::KForward)) {
        ++FI;
        Expect(TPsTok::Semi);
        return;
    }
    if (r->Defined)
        Fail(pos, QStringLiteral("Identificateur redéclaré : %1").arg(name));
    r->Defined = true;

    TPsScope *outer = FScope;
    FScope = NewScope(r);
    r->Scope = FScope;
    // Parameters, Result, locals and the hidden variables of with and except all count in
    // FrameSize, so its value is final only once the body has been read.
    FScope->NextSlot = &r->FrameSize;
    for (const TPsParamInfo &p : r->Params) {
        // Var and out parameters are both reached by reference, so an assignment in the routine
        // changes the caller's variable. Const and plain parameters are declared as ordinary
        // variables.
        const bool byRef = p.Mode == TPsParamMode::Var || p.Mode == TPsParamMode::Out;
        DeclareVar(p.Name, pos, p.Type ? p.Type : SimpleType(TPsKind::Variant, QStringLiteral("Variant")),
                   byRef);
    }
    // Must stay between the parameters and Result: the entries dropped are those of the
    // parameters, while the ones recorded from here on for Result and the locals are kept.
    r->LocalInits.clear(); // parameters arrive with their values
    // Result is an ordinary variable of the frame. Its slot is remembered so that Exit(value) and
    // an assignment to the function's name can reach it without a lookup by name.
    if (r->IsFunction) {
        const TPsSymbol res =
            DeclareVar(QStringLiteral("Result"), pos,
                       r->Result ? r->Result : SimpleType(TPsKind::Variant, QStringLiteral("Variant")));
        r->ResultSlot = res.Slot;
    }
    Declarations(false);
    if (!Is(TPsTok::KBegin))
        Fail(QStringLiteral("« begin » attendu"));
    r->Body = Block();
    Expect(TPsTok::Semi);
    // Back to the enclosing scope. The routine's own scope stays reachable through r->Scope.
    FScope = outer;
}

// Reads a type and returns its description: a new object for an array, record or set, otherwise
// the type found by TypeByName. Types are built from the inside out, so an element or field type
// is complete before the one that contains it.
const TPsTypeInfo *TPsCompiler::TypeSpec() {
    const TPsPos p = Tok().Pos;
    if (Accept(TPsTok::KArray)) {
        if (Accept(TPsTok::LBrack)) {
            std::vector<std::pair<int64_t, int64_t>> dims;
            do {
                const TPsValue lo = ConstValue();
                Expect(TPsTok::DotDot);
                const TPsValue hi = ConstValue();
                dims.emplace_back(lo.ToInt(), hi.ToInt());
                // Equal bounds are allowed and give one element. The next test refuses a dimension
                // of more than 10,000,000 elements: 0..9999999 passes with a difference of
                // 9999999, 0..10000000 does not.
                if (dims.back().second < dims.back().first)
                    Fail(p, QStringLiteral("Bornes de tableau incorrectes"));
                if (dims.back().second - dims.back().first >= 10000000)
                    Fail(p, QStringLiteral("Tableau trop grand"));
            } while (Accept(TPsTok::Comma));
            Expect(TPsTok::RBrack);
            Expect(TPsTok::KOf);
            const TPsTypeInfo *elem = TypeSpec();
            // Several dimensions become nested arrays, wrapped from the last to the first.
            // "array[1..2, 3..5] of Integer" first makes array[3..5] of Integer, then array[1..2]
            // of that, so x[1, 4] and x[1][4] follow the same path.
            for (auto d = dims.rbegin(); d != dims.rend(); ++d) {
                TPsTypeInfo *t = NewType(TPsKind::StaticArray);
                t->Low = d->first;
                t->High = d->second;
                t->Elem = elem;
                t->Name = QStringLiteral("array[%1..%2] of %3").arg(d->first).arg(d->second).arg(elem->Name);
                elem = t;
            }
            return elem;
        }
        Expect(TPsTok::KOf);
        const TPsTypeInfo *elem = TypeSpec();
        TPsTypeInfo *t = NewType(TPsKind::DynArray);
        t->Elem = elem;
        t->Name = QStringLiteral("array of ") + elem->Name;
        return t;
    }
    if (Accept(TPsTok::KRecord)) {
        TPsTypeInfo *t = NewType(TPsKind::Record);
        while (Is(TPsTok::Ident)) {
            std::vector<QString> names;
            do {
                names.push_back(ExpectIdent());
            } while (Accept(TPsTok::Comma));
            Expect(TPsTok::Colon);
            const TPsTypeInfo *ft = TypeSpec();
            for (const QString &n : names) {
                // Field names are compared in upper case, so "Name" and "NAME" clash. Fields and
                // FieldNames grow together and share their index: the first serves lookups, the
                // second keeps the spelling.
                if (t->FieldIndex(n.toUpper()) >= 0)
                    Fail(p, QStringLiteral("Identificateur redéclaré : %1").arg(n));
                t->Fields.emplace_back(n.toUpper(), ft);
                t->FieldNames.push_back(n);
            }
            // The semicolon after the last field is optional. Without one no further field can
            // follow, and "end" is required.
            if (!Accept(TPsTok::Semi))
                break;
        }
        Expect(TPsTok::KEnd);
        return t;
    }
    if (Accept(TPsTok::KSet)) {
        Expect(TPsTok::KOf);
        // The element type must be valid but is then dropped: all sets get the same kind of
        // description and the same name.
        TypeSpec();
        TPsTypeInfo *t = NewType(TPsKind::Set);
        t->Name = QStringLiteral("set");
        return t;
    }
    if (Is(TPsTok::LParen))
        Fail(QStringLiteral("Les types énumérés ne sont pas pris en charge"));
    const QString name = ExpectIdent();
    // The length in "string[20]" must be a constant and is read and then ignored; the type is the
    // same as plain string.
    if (name.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0 && Accept(TPsTok::LBrack)) {
        ConstValue();
        Expect(TPsTok::RBrack);
    }
    return TypeByName(name, p);
}

// The compound statement itself is not counted; the statements inside it are counted as each is
// read.
TPsStmtPtr TPsCompiler::Block() {
    const TPsPos p = Expect(TPsTok::KBegin).Pos;
    auto c = std::make_unique<TPsCompoundStmt>();
    c->Pos = p;
    c->List = StatementList(TPsTok::KEnd);
    Expect(TPsTok::KEnd);
    return c;
}

// ---- statements ----

void TPsCompiler::Count(TPsStmt &s) {
    // Called as soon as a statement's position is known, before its parts are read, so an outer
    // statement is counted ahead of the ones inside it. Statements takes in every file, Lines just
    // file 0, and Lines is left alone when a lone expression is compiled.
    s.Counted = true;
    ++FProg.Statements;
    if (s.Pos.File == 0 && !FExpressionOnly)
        FProg.Lines.insert(s.Pos.Line);
}

// Reads statements up to one of the closing tokens, which is left for the caller to consume. Empty
// statements come back null and are not stored, so "begin ; ; end" gives an empty list.
std::vector<TPsStmtPtr> TPsCompiler::StatementList(TPsTok AEnd1, TPsTok AEnd2, TPsTok AEnd3) {
    std::vector<TPsStmtPtr> out;
    for (;;) {
        if (Is(AEnd1) || Is(AEnd2) || Is(AEnd3))
            break;
        // The current token is Eof, so this Expect cannot succeed: it is there to raise the
        // end-of-file message that names the missing closing word.
        if (Is(TPsTok::Eof))
            Expect(AEnd1);
        TPsStmtPtr s = Statement();
        if (s)
            out.push_back(std::move(s));
        // Tested a second time because the semicolon separates statements and is not required
        // before the closing word.
        if (Is(AEnd1) || Is(AEnd2) || Is(AEnd3))
            break;
        if (!Accept(TPsTok::Semi))
            Expect(TPsTok::Semi);
    }
    return out;
}

// Picks the reader by the first token. A token that can only follow a statement means an empty one
// and gives null, so the Then, Else and Body of the nodes that hold a Statement result may be
// null.
TPsStmtPtr TPsCompiler::Statement() {
    TNestGuard g(FNesting, Tok().Pos);
    TPsStmtPtr s;
    switch (Tok().Kind) {
    case TPsTok::Semi:
    case TPsTok::KEnd:
    case TPsTok::KUntil:
    case TPsTok::KExcept:
    case TPsTok::KFinally:
    case TPsTok::KElse:
        return nullptr;
    case TPsTok::KBegin:
        return Block();
    case TPsTok::KIf:
        s = IfStmt();
        break;
    case TPsTok::KCase:
        s = CaseStmt();
        break;
    case TPsTok::KFor:
        s = ForStmt();
        break;
    case TPsTok::KWhile:
        s = WhileStmt();
        break;
    case TPsTok::KRepeat:
        s = RepeatStmt();
        break;
    case TPsTok::KWith:
        s = WithStmt();
        break;
    case TPsTok::KTry:
        s = TryStmt();
        break;
    case TPsTok::KRaise:
        s = RaiseStmt();
        break;
    default:
        s = SimpleStmt();
        break;
    }
    return s;
}

TPsStmtPtr TPsCompiler::IfStmt() {
    auto s = std::make_unique<TPsIfStmt>();
    s->Pos = Expect(TPsTok::KIf).Pos;
    Count(*s);
    s->Cond = Expression();
    Expect(TPsTok::KThen);
    s->Then = Statement();
    // An "else" goes to the nearest "if": the inner Statement call has already taken it when that
    // inner statement was itself an "if" without one.
    if (Accept(TPsTok::KElse))
        s->Else = Statement();
    return s;
}

TPsStmtPtr TPsCompiler::CaseStmt() {
    auto s = std::make_unique<TPsCaseStmt>();
    s->Pos = Expect(TPsTok::KCase).Pos;
    Count(*s);
    s->Selector = Expression();
    Expect(TPsTok::KOf);
    while (!Is(TPsTok::KElse) && !Is(TPsTok::KEnd)) {
        TPsCaseStmt::Branch b;
        do {
            const TPsValue lo = ConstValue();
            // A single label is stored as a range with equal ends, so "1, 3..5:" gives the pairs
            // (1, 1) and (3, 5) and the statement needs to test ranges only.
            const TPsValue hi = Accept(TPsTok::DotDot) ? ConstValue() : lo;
            b.Labels.emplace_back(lo, hi);
        } while (Accept(TPsTok::Comma));
        Expect(TPsTok::Colon);
        b.Body = Statement();
        s->Branches.push_back(std::move(b));
        // The semicolon before "else" is optional. Without it and with an "if" as the branch's
        // body, the "else" belongs to that "if" and not to the case.
        if (!Accept(TPsTok::Semi))
            break;
    }
    // Unlike a branch, this part takes a list of statements up to "end" without needing begin and
    // end around them.
    if (Accept(TPsTok::KElse)) {
        auto c = std::make_unique<TPsCompoundStmt>();
        c->Pos = Tok().Pos;
        c->List = StatementList(TPsTok::KEnd);
        s->Else = std::move(c);
    }
    Expect(TPsTok::KEnd);
    return s;
}

TPsStmtPtr TPsCompiler::ForStmt() {
    auto s = std::make_unique<TPsForStmt>();
    s->Pos = Expect(TPsTok::KFor).Pos;
    Count(*s);
    const TPsPos vp = Tok().Pos;
    const QString name = ExpectIdent();
    s->Var = Identifier(name, vp);
    // Identifier may resolve the name to anything, such as a constant, a call or a record field of
    // an enclosing with. Just the three plain variable nodes are accepted, all of which give
    // access to a stored value through Ref.
    if (!dynamic_cast<TPsVarExpr *>(s->Var.get()) && !dynamic_cast<TPsLocalExpr *>(s->Var.get()) &&
        !dynamic_cast<TPsHostVarExpr *>(s->Var.get()))
        Fail(vp, QStringLiteral("Variable de boucle attendue"));
    Expect(TPsTok::Assign);
    s->From = Expression();
    if (Accept(TPsTok::KDownto))
        s->Down = true;
    else
        Expect(TPsTok::KTo);
    s->To = Expression();
    Expect(TPsTok::KDo);
    // Raised around the body alone. The depth is what lets SimpleStmt refuse Break and Continue
    // outside a loop while compiling.
    ++FLoopDepth;
    s->Body = Statement();
    --FLoopDepth;
    return s;
}

TPsStmtPtr TPsCompiler::WhileStmt() {
    auto s = std::make_unique<TPsWhileStmt>();
    s->Pos = Expect(TPsTok::KWhile).Pos;
    Count(*s);
    s->Cond = Expression();
    Expect(TPsTok::KDo);
    ++FLoopDepth;
    s->Body = Statement();
    --FLoopDepth;
    return s;
}

TPsStmtPtr TPsCompiler::RepeatStmt() {
    auto s = std::make_unique<TPsRepeatStmt>();
    s->Pos = Expect(TPsTok::KRepeat).Pos;
    Count(*s);
    ++FLoopDepth;
    // The body is a list and not one statement, since "until" closes it. The condition comes last,
    // so it is read after the depth has gone back down.
    s->Body = StatementList(TPsTok::KUntil);
    --FLoopDepth;
    Expect(TPsTok::KUntil);
    s->Cond = Expression();
    return s;
}

// Turns each object or record into a hidden variable and registers it in the scope, so that names
// in the body can be resolved as its members. The kind must be known when compiling: a value
// without a declared type is refused.
TPsStmtPtr TPsCompiler::WithStmt() {
    auto s = std::make_unique<TPsWithStmt>();
    s->Pos = Expect(TPsTok::KWith).Pos;
    Count(*s);
    size_t pushed = 0;
    do {
        TPsExprPtr e = Expression();
        const TPsTypeInfo *t = e->Type;
        if (!t || (t->Kind != TPsKind::Record && t->Kind != TPsKind::Class))
            Fail(e->Pos, QStringLiteral("Enregistrement ou objet attendu"));
        const bool isRecord = t->Kind == TPsKind::Record;
        // A record is used in place, so it needs storage to refer to. An object carries no such
        // condition and may be the result of a call.
        if (isRecord && !e->IsLValue())
            Fail(e->Pos, QStringLiteral("Variable attendue"));
        TPsSymbol slot;
        TPsExprPtr hidden = HiddenVar(t, &slot);
        if (isRecord) {
            // the block works on the record itself, through a reference
            slot.ByRef = true;
        }
        // Registered before the next expression is read, so in "with A, B do" the name B may
        // already be a member of A. The entry itself comes after its own expression, which
        // therefore does not see it.
        FScope->Withs.push_back(TPsScope::With{slot, t});
        ++pushed;
        s->Temps.emplace_back(std::move(hidden), std::move(e));
    } while (Accept(TPsTok::Comma));
    Expect(TPsTok::KDo);
    s->Body = Statement();
    // Removes exactly the entries added by this statement, which are the last ones again once the
    // with statements nested in the body have removed theirs.
    FScope->Withs.resize(FScope->Withs.size() - pushed);
    return s;
}

TPsStmtPtr TPsCompiler::TryStmt() {
    const TPsPos p = Expect(TPsTok::KTry).Pos;
    // Which of the two forms this is becomes known only after the body, from the word that ends
    // it. Finally takes a plain list; except takes either handlers or a plain list.
    std::vector<TPsStmtPtr> body = StatementList(TPsTok::KExcept, TPsTok::KFinally);
    if (Accept(TPsTok::KFinally)) {
        auto s = std::make_unique<TPsTryFinallyStmt>();
        s->Pos = p;
        s->Body = std::move(body);
        s->Finally = StatementList(TPsTok::KEnd);
        Expect(TPsTok::KEnd);
        return s;
    }
    Expect(TPsTok::KExcept);
    auto s = std::make_unique<TPsTryExceptStmt>();
    s->Pos = p;
    s->Body = std::move(body);
    if (Is(TPsTok::Ident) && Tok().Text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
        while (Is(TPsTok::Ident) && Tok().Text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
            ++FI;
            TPsTryExceptStmt::Handler h;
            QString varName;
            TPsPos vp = Tok().Pos;
            QString className = ExpectIdent();
            // The first name is the class in "on EFoo do" and the variable in "on E: EFoo do";
            // only the colon tells them apart, so it is read as the class and moved if a colon
            // follows.
            if (Accept(TPsTok::Colon)) {
                varName = className;
                vp = Tok().Pos;
                className = ExpectIdent();
            }
            h.Class = FindClass(className);
            if (!h.Class)
                Fail(vp, QStringLiteral("Identificateur non déclaré : %1").arg(className));
            Expect(TPsTok::KDo);
            if (!varName.isEmpty()) {
                // The variable gets a type that carries the handler's class, so that members of E
                // can be checked against that class as the body is compiled.
                TPsTypeInfo *t = NewType(TPsKind::Class);
                t->Class = h.Class;
                t->Name = h.Class->Name();
                TPsSymbol slot;
                h.Var = HiddenVar(t, &slot);
                const QString up = varName.toUpper();
                // The name exists for this handler alone. It is put straight into the symbol table
                // over any variable of the same name, which is saved and put back after the body;
                // successive handlers can thus reuse E with different classes.
                const bool had = FScope->Symbols.contains(up);
                const TPsSymbol before = FScope->Symbols.value(up);
                FScope->Symbols.insert(up, slot);
                h.Body = Statement();
                if (had)
                    FScope->Symbols.insert(up, before);
                else
                    FScope->Symbols.remove(up);
            } else {
                h.Body = Statement();
            }
            s->Handlers.push_back(std::move(h));
            if (!Accept(TPsTok::Semi))
                break;
        }
        if (Accept(TPsTok::KElse)) {
            s->HasElse = true;
            s->ElseBody = StatementList(TPsTok::KEnd);
        }
    } else {
        // An except block without "on" is stored like the else part of an empty handler list, so
        // one node covers both forms.
        s->HasElse = true;
        s->ElseBody = StatementList(TPsTok::KEnd);
    }
    Expect(TPsTok::KEnd);
    return s;
}

TPsStmtPtr TPsCompiler::RaiseStmt() {
    auto s = std::make_unique<TPsRaiseStmt>();
    s->Pos = Expect(TPsTok::KRaise).Pos;
    Count(*s);
    // A bare "raise" is recognised by what follows: any token that can end a statement means there
    // is no expression, and E stays null, which raises again the exception being handled.
    if (!Is(TPsTok::Semi) && !Is(TPsTok::KEnd) && !Is(TPsTok::KElse) && !Is(TPsTok::KExcept) &&
        !Is(TPsTok::KFinally) && !Is(TPsTok::KUntil))
        s->E = Expression();
    return s;
}

// Handles what starts with a name: Break, Continue and Exit, an assignment, or a call. All three
// begin with the same kind of token, so the order of the tests below decides.
TPsStmtPtr TPsCompiler::SimpleStmt() {
    const TPsPos p = Tok().Pos;
    if (Is(TPsTok::Ident)) {
        const QString up = Tok().Text.toUpper();
        // Break, Continue and Exit are not keywords. A variable or routine declared with one of
        // these names is found here and takes precedence.
        const TPsSymbol *sym = Lookup(up);
        if (!sym && (up == QLatin1String("BREAK") || up == QLatin1String("CONTINUE") ||
                     up == QLatin1String("EXIT"))) {
            ++FI;
            auto s = std::make_unique<TPsFlowStmt>();
            s->Pos = p;
            Count(*s);
            if (up == QLatin1String("EXIT")) {
                s->Flow = TPsFlow::Exit;
                if (Accept(TPsTok::LParen)) {
                    if (!FScope->Routine || !FScope->Routine->IsFunction)
                        Fail(p, QStringLiteral("Exit avec une valeur hors d'une fonction"));
                    s->Result = Expression();
                    Expect(TPsTok::RParen);
                    // Result is reached through a symbol made by hand from the slot kept by
                    // RoutineDecl, so it works even if the script has declared something else
                    // under the name Result.
                    TPsSymbol res;
                    res.Level = FScope->Level;
                    res.Slot = FScope->Routine->ResultSlot;
                    res.Type = FScope->Routine->Result;
                    s->ResultVar = VarAccess(res, p);
                }
            } else {
                if (FLoopDepth == 0)
                    Fail(p, QStringLiteral("BREAK ou CONTINUE hors d'une boucle"));
                s->Flow = up == QLatin1String("BREAK") ? TPsFlow::Break : TPsFlow::Continue;
            }
            return s;
        }
        // assigning to the function's own name sets its result
        if (sym && sym->K == TPsSymbol::SRoutine && Peek().Kind == TPsTok::Assign) {
            // Walks outwards through the enclosing scopes, so a routine nested in a function can
            // set that function's result by name. Outside the function no scope matches, and the
            // code goes on to treat the name as an ordinary target.
            for (TPsScope *sc = FScope; sc; sc = sc->Parent)
                if (sc->Routine == sym->Routine && sc->Routine->IsFunction) {
                    // Skips the name and the ":=" together; the condition above has already seen
                    // both.
                    ++FI;
                    ++FI;
                    auto s = std::make_unique<TPsAssignStmt>();
                    s->Pos = p;
                    Count(*s);
                    TPsSymbol res;
                    res.Level = sc->Level;
                    res.Slot = sc->Routine->ResultSlot;
                    res.Type = sc->Routine->Result;
                    s->Target = VarAccess(res, p);
                    s->Type = res.Type;
                    s->Value = Expression();
                    PsFindAppend(*s);
                    return s;
                }
        }
    }
    TPsExprPtr target = Designator();
    if (Accept(TPsTok::Assign)) {
        auto s = std::make_unique<TPsAssignStmt>();
        s->Pos = p;
        Count(*s);
        if (!target->IsLValue())
            Fail(p, QStringLiteral("Impossible d'affecter une valeur à cette expression"));
        // Needed besides the test above because a member node reports itself as assignable whether
        // or not its property is read-only. Members whose class is not known when compiling are
        // not caught at this point.
        if (const auto *me = dynamic_cast<const TPsMemberExpr *>(target.get()); me && me->ReadOnly)
            Fail(me->Pos, QStringLiteral("Propriété en lecture seule : %1").arg(me->Shown));
        s->Type = target->Type;
        // Read before the target is moved into the node. A slot of 0 or more lets the store go
        // straight to the frame; other targets keep -1 and go through Target.
        if (auto *loc = dynamic_cast<TPsLocalExpr *>(target.get()))
            s->LocalSlot = loc->Slot;
        s->Target = std::move(target);
        s->Value = Expression();
        // Has to come after Target and Value are both set, since it looks for the target at the
        // head of the value, as in "s := s + a".
        PsFindAppend(*s);
        return s;
    }
    // A statement on its own must do something, so only calls, members, built-ins and constructors
    // pass. A variable standing alone, as in "x;", is an error.
    if (!dynamic_cast<TPsCallExpr *>(target.get()) && !dynamic_cast<TPsHostCallExpr *>(target.get()) &&
        !dynamic_cast<TPsMemberExpr *>(target.get()) && !dynamic_cast<TPsBuiltinExpr *>(target.get()) &&
        !dynamic_cast<TPsConstructExpr *>(target.get()))
        Fail(p, QStringLiteral("Instruction attendue"));
    auto s = std::make_unique<TPsExprStmt>();
    s->Pos = p;
    Count(*s);
    s->E = std::move(target);
    return s;
}

// ---- expressions ----

TPsExprPtr TPsCompiler::Expression() {
    TNestGuard g(FNesting, Tok().Pos);
    // Lowest level of precedence: comparisons, "in" and "is", taken from left to right. As "and"
    // is read in Term, "x > 0 and y > 0" groups as "(x > (0 and y)) > 0"; scripts need parentheses
    // around each comparison.
    TPsExprPtr l = SimpleExpression();
    for (;;) {
        const TPsPos p = Tok().Pos;
        PsOps::TOp op;
        switch (Tok().Kind) {
        case TPsTok::Eq:
            op = PsOps::Eq;
            break;
        case TPsTok::Ne:
            op = PsOps::Ne;
            break;
        case TPsTok::Lt:
            op = PsOps::Lt;
            break;
        case TPsTok::Le:
            op = PsOps::Le;
            break;
        case TPsTok::Gt:
            op = PsOps::Gt;
            break;
        case TPsTok::Ge:
            op = PsOps::Ge;
            break;
        case TPsTok::KIn:
            op = PsOps::In;
            break;
        case TPsTok::KIs: {
            ++FI;
            const QString cn = ExpectIdent();
            auto e = std::make_unique<TPsIsExpr>();
            e->Pos = p;
            e->E = std::move(l);
            e->Class = FindClass(cn);
            if (!e->Class)
                Fail(p, QStringLiteral("Identificateur non déclaré : %1").arg(cn));
            e->Type = SimpleType(TPsKind::Boolean, QStringLiteral("Boolean"));
            l = std::move(e);
            continue;
        }
        default:
            return l;
        }
        ++FI;
        auto b = std::make_unique<TPsBinaryExpr>();
        // The node takes the position of its left operand, which must be copied before the operand
        // is moved into it.
        b->Pos = l->Pos;
        (void)p;
        b->Op = op;
        b->L = std::move(l);
        b->R = SimpleExpression();
        b->Type = SimpleType(TPsKind::Boolean, QStringLiteral("Boolean"));
        l = Fold(std::move(b));
    }
}

TPsExprPtr TPsCompiler::SimpleExpression() {
    const TPsPos p0 = Tok().Pos;
    TPsExprPtr l;
    // A leading minus covers the whole first term and nothing after it: "-2 * 3 + 10" is (-(2 *
    // 3)) + 10, which gives 4. A leading plus is read and dropped.
    if (Accept(TPsTok::Minus)) {
        auto u = std::make_unique<TPsUnaryExpr>();
        u->Pos = p0;
        u->E = Term();
        u->Type = u->E->Type;
        l = Fold(std::move(u));
    } else {
        Accept(TPsTok::Plus);
        l = Term();
    }
    for (;;) {
        const TPsPos p = Tok().Pos;
        PsOps::TOp op;
        switch (Tok().Kind) {
        case TPsTok::Plus:
            op = PsOps::Add;
            break;
        case TPsTok::Minus:
            op = PsOps::Sub;
            break;
        case TPsTok::KOr:
            op = PsOps::Or;
            break;
        case TPsTok::KXor:
            op = PsOps::Xor;
            break;
        default:
            return l;
        }
        ++FI;
        auto b = std::make_unique<TPsBinaryExpr>();
        b->Pos = l->Pos;
        (void)p;
        b->Op = op;
        b->L = std::move(l);
        b->R = Term();
        // The type is set only when both sides have the same kind, Integer or String. Integer plus
        // Double, for example, sets none, so later checks treat the sum as having no known type.
        if (b->L->Type && b->R->Type && b->L->Type->Kind == b->R->Type->Kind &&
            (b->L->Type->Kind == TPsKind::Integer || b->L->Type->Kind == TPsKind::String))
            b->Type = b->L->Type;
        l = Fold(std::move(b));
    }
}

// Multiplying operators, with "and", the shifts and "as" at the same level, from left to right:
// "20 div 3 * 2" is (20 div 3) * 2, which gives 12. No result type is set for the binary ones.
TPsExprPtr TPsCompiler::Term() {
    TPsExprPtr l = Factor();
    for (;;) {
        const TPsPos p = Tok().Pos;
        PsOps::TOp op;
        switch (Tok().Kind) {
        case TPsTok::Star:
            op = PsOps::Mul;
            break;
        case TPsTok::Slash:
            op = PsOps::Divide;
            break;
        case TPsTok::KDiv:
            op = PsOps::IntDiv;
            break;
        case TPsTok::KMod:
            op = PsOps::Mod;
            break;
        case TPsTok::KAnd:
            op = PsOps::And;
            break;
        case TPsTok::KShl:
            op = PsOps::Shl;
            break;
        case TPsTok::KShr:
            op = PsOps::Shr;
            break;
        case TPsTok::KAs: {
            ++FI;
            const QString cn = ExpectIdent();
            auto e = std::make_unique<TPsIsExpr>();
            e->Pos = p;
            e->E = std::move(l);
            e->As = true;
            e->Class = FindClass(cn);
            if (!e->Class)
                Fail(p, QStringLiteral("Identificateur non déclaré : %1").arg(cn));
            // The result is typed with the class, so members after it are resolved against that
            // class. Going through Postfix lets them follow directly, without parentheses.
            TPsTypeInfo *t = NewType(TPsKind::Class);
            t->Class = e->Class;
            t->Name = e->Class->Name();
            e->Type = t;
            l = Postfix(std::move(e));
            continue;
        }
        default:
            return l;
        }
        ++FI;
        auto b = std::make_unique<TPsBinaryExpr>();
        b->Pos = l->Pos;
        (void)p;
        b->Op = op;
        b->L = std::move(l);
        b->R = Factor();
        l = Fold(std::move(b));
    }
}

// Tightest level: literals, nil, parentheses, signs, "not", set literals and names. Strings,
// parenthesised expressions and names go on to Postfix, so an index or member may follow them;
// numbers and nil do not.
TPsExprPtr TPsCompiler::Factor() {
    TNestGuard g(FNesting, Tok().Pos);
    const TPsToken &t = Tok();
    const TPsPos p = t.Pos;
    switch (t.Kind) {
    case TPsTok::Int: {
        auto e = std::make_unique<TPsConstExpr>(TPsValue(t.Int));
        e->Pos = p;
        e->Type = SimpleType(TPsKind::Integer, QStringLiteral("Integer"));
        ++FI;
        return e;
    }
    case TPsTok::Float: {
        auto e = std::make_unique<TPsConstExpr>(TPsValue(t.Float));
        e->Pos = p;
        e->Type = SimpleType(TPsKind::Double, QStringLiteral("Double"));
        ++FI;
        return e;
    }
    case TPsTok::Str: {
        auto e = std::make_unique<TPsConstExpr>(TPsValue(t.Text));
        e->Pos = p;
        e->Type = SimpleType(TPsKind::String, QStringLiteral("String"));
        ++FI;
        return Postfix(std::move(e));
    }
    case TPsTok::KNil: {
        ++FI;
        auto e = std::make_unique<TPsConstExpr>(TPsValue::Nil());
        e->Pos = p;
        return e;
    }
    case TPsTok::LParen: {
        ++FI;
        TPsExprPtr e = Expression();
        Expect(TPsTok::RParen);
        return Postfix(std::move(e));
    }
    case TPsTok::KNot: {
        ++FI;
        auto u = std::make_unique<TPsUnaryExpr>();
        u->Pos = p;
        u->IsNot = true;
        // Applies to the next factor alone, so "not a and b" means (not a) and b.
        u->E = Factor();
        u->Type = u->E->Type;
        return Fold(std::move(u));
    }
    // Reached for a sign that does not start a simple expression, as in "2 * -3"; SimpleExpression
    // takes the leading one.
    case TPsTok::Minus: {
        ++FI;
        auto u = std::make_unique<TPsUnaryExpr>();
        u->Pos = p;
        u->E = Factor();
        u->Type = u->E->Type;
        return Fold(std::move(u));
    }
    case TPsTok::Plus:
        ++FI;
        return Factor();
    case TPsTok::LBrack:
        return SetLiteral();
    case TPsTok::Ident:
        return Designator();
    case TPsTok::Eof:
        Fail(QStringLiteral("Fin de fichier inattendue"));
    default:
        Fail(QStringLiteral("Expression attendue"));
    }
}

TPsExprPtr TPsCompiler::SetLiteral() {
    auto s = std::make_unique<TPsSetExpr>();
    s->Pos = Expect(TPsTok::LBrack).Pos;
    // "[]" skips the loop and gives a set without ranges. Otherwise "[1, 3..5]" stores (1, null)
    // and (3, 5), the null marking a single value.
    if (!Accept(TPsTok::RBrack)) {
        do {
            TPsExprPtr lo = Expression();
            TPsExprPtr hi;
            if (Accept(TPsTok::DotDot))
                hi = Expression();
            s->Ranges.emplace_back(std::move(lo), std::move(hi));
        } while (Accept(TPsTok::Comma));
        Expect(TPsTok::RBrack);
    }
    s->Type = SimpleType(TPsKind::Set, QStringLiteral("set"));
    // Folds when all members are constant, which also covers the empty set, so a set literal can
    // be the value of a constant.
    return Fold(std::move(s));
}

// "F" and "F()" give the same empty list, so the caller cannot tell them apart from the result.
std::vector<TPsExprPtr> TPsCompiler::Arguments() {
    std::vector<TPsExprPtr> out;
    if (!Accept(TPsTok::LParen))
        return out;
    if (Accept(TPsTok::RParen))
        return out;
    do {
        out.push_back(Expression());
    } while (Accept(TPsTok::Comma));
    Expect(TPsTok::RParen);
    return out;
}

TPsExprPtr TPsCompiler::Designator() {
    const TPsPos p = Tok().Pos;
    const QString name = ExpectIdent();
    return Postfix(Identifier(name, p));
}

// Applies members, indexes and argument lists one after the other, each new node wrapping the
// previous one as its Base. "a.b[1].c" thus ends as member c, over an index, over member b, over
// a.
TPsExprPtr TPsCompiler::Postfix(TPsExprPtr e) {
    for (;;) {
        const TPsPos p = Tok().Pos;
        if (Accept(TPsTok::Dot)) {
            const TPsPos np = Tok().Pos;
            const QString name = ExpectIdent();
            e = Member(std::move(e), name, np);
        } else if (Is(TPsTok::LBrack)) {
            ++FI;
            const bool isObject = e->Type && e->Type->Kind == TPsKind::Class;
            if (isObject) {
                const TPsClass *owner = nullptr;
                // Brackets on an object mean the default property of its class. The lookup is done
                // before e is moved into the new node, as it depends on e's type.
                const TPsMember *m = e->Type->Class ? e->Type->Class->DefaultProperty(&owner) : nullptr;
                if (!m)
                    Fail(p,
                         QStringLiteral("La classe %1 n'a pas de propriété par défaut").arg(e->Type->Name));
                auto me = std::make_unique<TPsMemberExpr>();
                me->Pos = p;
                me->Name = m->Name.toUpper();
                me->Shown = m->Name;
                me->Indexed = true;
                me->Base = std::move(e);
                // All the indexes go into one property access, unlike the array case below, where
                // each comma adds a further index node.
                do {
                    me->Args.push_back(Expression());
                } while (Accept(TPsTok::Comma));
                Expect(TPsTok::RBrack);
                me->Type = TypeByName(m->TypeName, p);
                e = std::move(me);
                continue;
            }
            // "a[i, j]" is built as a[i][j]. Each step takes its type from the one before: the
            // element type for an array, Char for a string, and none when the base has no known
            // type.
            do {
                auto ix = std::make_unique<TPsIndexExpr>();
                ix->Pos = p;
                const TPsTypeInfo *bt = e->Type;
                ix->Base = std::move(e);
                ix->Index = Expression();
                if (bt && (bt->Kind == TPsKind::StaticArray || bt->Kind == TPsKind::DynArray))
                    ix->Type = bt->Elem;
                else if (bt && (bt->Kind == TPsKind::String || bt->Kind == TPsKind::Char))
                    ix->Type = SimpleType(TPsKind::Char, QStringLiteral("Char"));
                e = std::move(ix);
            } while (Accept(TPsTok::Comma));
            Expect(TPsTok::RBrack);
        } else if (Is(TPsTok::LParen) && dynamic_cast<TPsMemberExpr *>(e.get()) &&
                   static_cast<TPsMemberExpr *>(e.get())->Args.empty() &&
                   !static_cast<TPsMemberExpr *>(e.get())->Indexed) {
            static_cast<TPsMemberExpr *>(e.get())->Args = Arguments();
        } else {
            return e;
        }
    }
}

// Used wherever the language wants a value while compiling: constants, bounds, case labels,
// defaults. It reads a full expression and relies on Fold having reduced it to a constant node, so
// "2 * 3 + 1" is accepted and a variable is not.
TPsValue TPsCompiler::ConstValue() {
    const TPsPos p = Tok().Pos;
    TPsExprPtr e = Expression();
    if (!e->IsConst())
        Fail(p, QStringLiteral("Expression constante attendue"));
    TPsRun r;
    return e->Eval(r);
}

// Replaces an operator or set node whose operands are all constant by its value. It works bottom
// up as nodes are built: in "2 + 3 * 4" the product becomes 12 first, then the sum 14. In "x + 1 +
// 2" nothing folds, because the left side holds x each time.
TPsExprPtr TPsCompiler::Fold(TPsExprPtr e) {
    bool allConst = false;
    if (auto *b = dynamic_cast<TPsBinaryExpr *>(e.get()))
        allConst = b->L->IsConst() && b->R->IsConst();
    else if (auto *u = dynamic_cast<TPsUnaryExpr *>(e.get()))
        allConst = u->E->IsConst();
    else if (auto *s = dynamic_cast<TPsSetExpr *>(e.get())) {
        allConst = true;
        for (const auto &r : s->Ranges)
            allConst = allConst && r.first->IsConst() && (!r.second || r.second->IsConst());
    }
    if (!allConst)
        return e;
    // An empty run is enough, since constant operands return their stored value and ignore it.
    TPsRun r;
    TPsValue v;
    try {
        v = e->Eval(r);
    } catch (const Exception &ex) {
        // An error in computing the constant becomes a compile error at the place of the
        // expression, rather than one raised while the script runs.
        Fail(e->Pos, ex.Message());
    }
    auto c = std::make_unique<TPsConstExpr>(v);
    c->Pos = e->Pos;
    c->Type = e->Type;
    return c;
}

// ---- host syntax texts ----

TPsSignature TPsCompiler::ParseSignature(const QString &ASyntax) {
    // Reads a declaration that a host gives as text, such as "function F(a: Integer; b: String =
    // ''): Boolean". Problems surface as Exception carrying the text, since a position in a script
    // would mean nothing to the host.
    TPsSources sources;
    std::vector<TPsToken> toks;
    try {
        toks = PsTokenize(ASyntax, 0, sources);
    } catch (const EPsCompileError &e) {
        throw Exception(QStringLiteral("Déclaration incorrecte « %1 » : %2").arg(ASyntax, e.Message));
    }
    TPsSignature sig;
    sig.Syntax = ASyntax;
    size_t i = 0;
    auto fail = [&]() -> void {
        throw Exception(QStringLiteral("Déclaration incorrecte : %1").arg(ASyntax));
    };
    // Indexing is in range even for an empty text: the token list ends with Eof, which matches
    // none of the kinds and goes to fail. Each later step follows a token that matched, so at
    // least Eof remains.
    if (toks[i].Kind == TPsTok::KProcedure)
        sig.K = TPsSignature::Procedure;
    else if (toks[i].Kind == TPsTok::KFunction)
        sig.K = TPsSignature::Function;
    else if (toks[i].Kind == TPsTok::Ident &&
             toks[i].Text.compare(QLatin1String("constructor"), Qt::CaseInsensitive) == 0)
        sig.K = TPsSignature::Constructor;
    else
        fail();
    ++i;
    if (toks[i].Kind != TPsTok::Ident)
        fail();
    sig.Name = toks[i++].Text;
    // the parameter list with the compiler's own reader, types kept as names
    std::vector<TPsToken> rest(toks.begin() + qsizetype(i), toks.end());
    TPsProgram prog;
    // A temporary compiler without a script, on a program dropped on return. That is enough
    // because ParamList in signature mode keeps type names as text and does not resolve them.
    TPsCompiler c(nullptr, prog);
    c.FToks = std::move(rest);
    c.FI = 0;
    c.FScope = c.NewScope(nullptr);
    // The scope's counter must point somewhere, as CompileProgram, which normally sets it, is not
    // run here.
    c.FScope->NextSlot = &prog.GlobalCount;
    try {
        c.ParamList(true, &sig.Params);
        // A function must give its result type, as a single name. A procedure or constructor has
        // none, and a colon there is refused by the test for Eof below.
        if (sig.K == TPsSignature::Function) {
            c.Expect(TPsTok::Colon);
            sig.ResultType = c.ExpectIdent();
        }
        c.Accept(TPsTok::Semi);
        if (!c.Is(TPsTok::Eof))
            fail();
    } catch (const EPsCompileError &e) {
        throw Exception(QStringLiteral("Déclaration incorrecte « %1 » : %2").arg(ASyntax, e.Message));
    }
    return sig;
}

TPsSignature PsParseSignature(const QString &ASyntax) {
    return TPsCompiler::ParseSignature(ASyntax);
}
