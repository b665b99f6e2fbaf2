#pragma once
// The compiler: reads tokens (PascalParser.cpp: statements, expressions, declarations) and
// resolves every identifier to a slot, routine, host function or class as it goes
// (PascalCompiler.cpp: scopes, types, symbols), in one pass: a Pascal name is declared before
// it is used.

#include "platform/pascal/PascalNodes.h"

class TPascalScript;

class TPsCompiler {
public:
    TPsCompiler(TPascalScript *AScript, TPsProgram &AProgram); // no script: header texts only

    // The whole program (raises EPsCompileError).
    void CompileProgram(std::vector<TPsToken> ATokens);
    // One expression in the scope of a routine (null: the globals); hidden slots it needs are
    // not allowed. Raises EPsCompileError.
    TPsExprPtr CompileExpression(std::vector<TPsToken> ATokens, TPsScope *AScope);

    // Reads a routine header alone (host syntax texts).
    static TPsSignature ParseSignature(const QString &ASyntax);

private:
    // ---- tokens ----
    const TPsToken &Tok() const { return FToks[FI]; }
    const TPsToken &Peek(int n = 1) const { return FToks[std::min(FI + n, FToks.size() - 1)]; }
    bool Is(TPsTok k) const { return Tok().Kind == k; }
    bool Accept(TPsTok k);
    const TPsToken &Expect(TPsTok k);
    QString ExpectIdent();
    [[noreturn]] void Fail(const TPsPos &p, const QString &m) const;
    [[noreturn]] void Fail(const QString &m) const { Fail(Tok().Pos, m); }

    // ---- declarations (PascalParser.cpp) ----
    void Uses();
    void Declarations(bool AUnit);
    void ConstSection();
    void TypeSection();
    void VarSection();
    void RoutineDecl();
    std::vector<TPsParamInfo> ParamList(bool ASignatureOnly, std::vector<TPsParamDecl> *ADecls = nullptr);
    const TPsTypeInfo *TypeSpec();
    TPsStmtPtr Block(); // begin ... end

    // ---- statements ----
    TPsStmtPtr Statement();
    std::vector<TPsStmtPtr> StatementList(TPsTok AEnd1, TPsTok AEnd2 = TPsTok::Eof,
                                          TPsTok AEnd3 = TPsTok::Eof);
    TPsStmtPtr IfStmt();
    TPsStmtPtr CaseStmt();
    TPsStmtPtr ForStmt();
    TPsStmtPtr WhileStmt();
    TPsStmtPtr RepeatStmt();
    TPsStmtPtr WithStmt();
    TPsStmtPtr TryStmt();
    TPsStmtPtr RaiseStmt();
    TPsStmtPtr SimpleStmt();
    void Count(TPsStmt &s);

    // ---- expressions ----
    TPsExprPtr Expression();
    TPsExprPtr SimpleExpression();
    TPsExprPtr Term();
    TPsExprPtr Factor();
    TPsExprPtr Designator();
    TPsExprPtr Postfix(TPsExprPtr e);
    std::vector<TPsExprPtr> Arguments(); // ( ... ) when present
    TPsExprPtr SetLiteral();
    TPsExprPtr Fold(TPsExprPtr e); // constant folding of constant operands
    TPsValue ConstValue();         // a constant expression

    // ---- symbols (PascalCompiler.cpp) ----
    TPsScope *NewScope(TPsRoutine *ARoutine);
    void Declare(const QString &AName, const TPsPos &APos, TPsSymbol s);
    TPsSymbol DeclareVar(const QString &AName, const TPsPos &APos, const TPsTypeInfo *AType,
                         bool AByRef = false);
    const TPsSymbol *Lookup(const QString &AUpper) const;
    const TPsTypeInfo *TypeByName(const QString &AName, const TPsPos &APos);
    const TPsTypeInfo *SimpleType(TPsKind AKind, const QString &AName);
    TPsTypeInfo *NewType(TPsKind AKind);
    TPsExprPtr VarAccess(const TPsSymbol &s, const TPsPos &APos);
    TPsExprPtr Identifier(const QString &AName, const TPsPos &APos); // a name in an expression
    TPsExprPtr WithMember(const QString &AUpper, const TPsPos &APos);
    TPsExprPtr CallRoutine(TPsRoutine *ARoutine, std::vector<TPsExprPtr> AArgs, const TPsPos &APos);
    TPsExprPtr CallHost(const TPsFunction *AFunc, std::vector<TPsExprPtr> AArgs, const TPsPos &APos);
    TPsExprPtr Member(TPsExprPtr ABase, const QString &AName, const TPsPos &APos);
    void CheckArgs(const QString &AName, size_t AGiven, size_t AMin, size_t AMax, const TPsPos &APos) const;
    void CheckVarArg(const TPsExpr &e) const;
    TPsExprPtr HiddenVar(const TPsTypeInfo *AType, TPsSymbol *AOut);

    const TPsClass *FindClass(const QString &AName) const;
    TPascalScript *FScript;
    TPsProgram &FProg;
    std::vector<TPsToken> FToks;
    size_t FI = 0;
    TPsScope *FScope = nullptr;
    int FLoopDepth = 0;
    int FNesting = 0;
    bool FExpressionOnly = false;
    QHash<QString, const TPsTypeInfo *> FSimpleTypes;
    QSet<QString> FUsed; // units already used
};
