#pragma once
// The nodes of the compiled tree. The compiler builds them with every identifier resolved;
// PascalEval.cpp runs them.

#include "platform/pascal/PascalAst.h"
#include "platform/pascal/PascalValue.h"

// ---- expressions ----

struct TPsConstExpr : TPsExpr {
    TPsValue V;
    explicit TPsConstExpr(TPsValue v) : V(std::move(v)) {}
    TPsValue Eval(TPsRun &) const override { return V; }
    bool IsConst() const override { return true; }
};

// A variable: Level 0 is global, else the frame of that routine level; ByRef for var parameters.
struct TPsVarExpr : TPsExpr {
    int Level = 0;
    int Slot = 0;
    bool ByRef = false;
    int UseLevel = 0; // level of the routine the expression is in
    TPsValue Eval(TPsRun &r) const override { return *Ref(r); }
    TPsValue *Ref(TPsRun &r) const override;
    bool IsLValue() const override { return true; }
};

struct TPsLocalExpr : TPsExpr { // a plain local of the current frame, the common case
    int Slot = 0;
    TPsValue Eval(TPsRun &r) const override;
    TPsValue *Ref(TPsRun &r) const override;
    bool IsLValue() const override { return true; }
};

struct TPsHostVarExpr : TPsExpr {
    TPsValue *P = nullptr;
    TPsValue Eval(TPsRun &) const override { return *P; }
    TPsValue *Ref(TPsRun &) const override { return P; }
    bool IsLValue() const override { return true; }
};

struct TPsBinaryExpr : TPsExpr {
    PsOps::TOp Op;
    TPsExprPtr L, R;
    TPsValue Eval(TPsRun &r) const override;
};

struct TPsUnaryExpr : TPsExpr {
    bool IsNot = false;
    TPsExprPtr E;
    TPsValue Eval(TPsRun &r) const override;
};

struct TPsCallExpr : TPsExpr {
    const TPsRoutine *R = nullptr;
    std::vector<TPsExprPtr> Args;
    TPsValue Eval(TPsRun &r) const override;
};

struct TPsHostCallExpr : TPsExpr {
    const TPsFunction *F = nullptr;
    QString UpperName; // the name the host callback is given
    std::vector<TPsExprPtr> Args;
    TPsValue Eval(TPsRun &r) const override;
};

// Functions that need the compiler's view of their arguments.
struct TPsBuiltinExpr : TPsExpr {
    enum Id : uint8_t { SetLength, Cast };
    Id Which;
    std::vector<TPsExprPtr> Args;
    const TPsTypeInfo *Elem = nullptr; // SetLength: element type of the array; Cast: the type
    TPsValue Eval(TPsRun &r) const override;
};

struct TPsIndexExpr : TPsExpr {
    TPsExprPtr Base, Index;
    TPsValue Eval(TPsRun &r) const override;
    TPsValue *Ref(TPsRun &r) const override;
    bool IsLValue() const override { return Base->IsLValue(); }
    void Assign(TPsRun &r, TPsValue v) const override;
};

struct TPsFieldExpr : TPsExpr {
    TPsExprPtr Base;
    int Field = 0;
    TPsValue Eval(TPsRun &r) const override;
    TPsValue *Ref(TPsRun &r) const override;
    bool IsLValue() const override { return Base->IsLValue(); }
};

// A member of an object found when the script runs: method, property, indexed property.
struct TPsMemberExpr : TPsExpr {
    TPsExprPtr Base;
    QString Name;  // upper case
    QString Shown; // as written
    std::vector<TPsExprPtr> Args;
    bool Indexed = false;  // obj.Prop[i]
    bool ReadOnly = false; // a read-only property of a class known when compiling
    TPsValue Eval(TPsRun &r) const override;
    void Assign(TPsRun &r, TPsValue v) const override;
    bool IsLValue() const override { return true; }
};

struct TPsConstructExpr : TPsExpr {
    const TPsClass *Class = nullptr;
    QString Name; // constructor name, upper case
    std::vector<TPsExprPtr> Args;
    TPsValue Eval(TPsRun &r) const override;
};

struct TPsSetExpr : TPsExpr {
    std::vector<std::pair<TPsExprPtr, TPsExprPtr>> Ranges; // second null for a single value
    TPsValue Eval(TPsRun &r) const override;
};

struct TPsIsExpr : TPsExpr {
    TPsExprPtr E;
    const TPsClass *Class = nullptr;
    bool As = false;
    TPsValue Eval(TPsRun &r) const override;
};

// ---- statements ----

struct TPsCompoundStmt : TPsStmt {
    std::vector<TPsStmtPtr> List;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsAssignStmt : TPsStmt {
    TPsExprPtr Target, Value;
    const TPsTypeInfo *Type = nullptr; // the target's declared type
    int LocalSlot = -1;                // a plain local target: stored directly
    // s := s + a + b: the operands a, b (parts of Value), appended to the target's text in place
    // when nothing else holds it, so that building a text in a loop is linear.
    std::vector<const TPsExpr *> Appended;
    TPsFlow Exec(TPsRun &r) const override;

private:
    TPsFlow ExecAppend(TPsRun &r) const;
    void Store(TPsRun &r, TPsValue v) const;
};

// Fills AStmt.Appended when its value is the target followed by "+" operands.
void PsFindAppend(TPsAssignStmt &AStmt);

struct TPsExprStmt : TPsStmt {
    TPsExprPtr E;
    TPsFlow Exec(TPsRun &r) const override {
        E->Eval(r);
        return TPsFlow::Normal;
    }
};

struct TPsIfStmt : TPsStmt {
    TPsExprPtr Cond;
    TPsStmtPtr Then, Else;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsCaseStmt : TPsStmt {
    TPsExprPtr Selector;
    struct Branch {
        std::vector<std::pair<TPsValue, TPsValue>> Labels;
        TPsStmtPtr Body;
    };
    std::vector<Branch> Branches;
    TPsStmtPtr Else;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsForStmt : TPsStmt {
    TPsExprPtr Var, From, To;
    bool Down = false;
    TPsStmtPtr Body;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsWhileStmt : TPsStmt {
    TPsExprPtr Cond;
    TPsStmtPtr Body;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsRepeatStmt : TPsStmt {
    std::vector<TPsStmtPtr> Body;
    TPsExprPtr Cond;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsFlowStmt : TPsStmt {
    TPsFlow Flow;
    TPsExprPtr Result; // Exit(value)
    TPsExprPtr ResultVar;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsWithStmt : TPsStmt {
    std::vector<std::pair<TPsExprPtr, TPsExprPtr>> Temps; // hidden variable, value
    TPsStmtPtr Body;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsTryExceptStmt : TPsStmt {
    std::vector<TPsStmtPtr> Body;
    struct Handler {
        const TPsClass *Class = nullptr; // null: any exception
        TPsExprPtr Var;                  // on E: ... the hidden variable E, or null
        TPsStmtPtr Body;
    };
    std::vector<Handler> Handlers;
    bool HasElse = false;
    std::vector<TPsStmtPtr> ElseBody; // plain except block, or else of the handlers
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsTryFinallyStmt : TPsStmt {
    std::vector<TPsStmtPtr> Body, Finally;
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsRaiseStmt : TPsStmt {
    TPsExprPtr E; // null: raise again the exception being handled
    TPsFlow Exec(TPsRun &r) const override;
};

struct TPsEmptyStmt : TPsStmt {
    TPsFlow Exec(TPsRun &) const override { return TPsFlow::Normal; }
};

// The exception object a script sees for any error; its class is Exception or the registered
// class named like the error's class.
TPsValue PsExceptionObject(TPascalScript *AScript, const std::exception &E);
// What an object of the class Exception holds.
struct TPsExceptionData {
    QString Message;
};
