#pragma once
// The compiled form of a script: a tree whose identifiers are already resolved to slots,
// routines, host functions and classes, so running it looks no name up. Evaluation lives in
// PascalEval.cpp.

#include "platform/pascal/PascalHost.h"
#include "platform/pascal/PascalLexer.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

struct TPsRoutine;
struct TPsScope;
struct TPsRun;

// Static types: what a variable was declared with, used for conversions on assignment, default
// values, record fields and array bounds.
enum class TPsKind : uint8_t {
    Variant,
    Integer,
    Double,
    String,
    Char,
    Boolean,
    DateTime,
    Record,
    StaticArray,
    DynArray,
    Set,
    Class
};

struct TPsTypeInfo {
    TPsKind Kind = TPsKind::Variant;
    QString Name;
    std::vector<std::pair<QString, const TPsTypeInfo *>> Fields; // record fields, names in upper case
    std::vector<QString> FieldNames;                             // as written
    int64_t Low = 0, High = -1;                                  // static array bounds
    const TPsTypeInfo *Elem = nullptr;                           // array element
    const TPsClass *Class = nullptr;

    TPsValue Default() const;
    int FieldIndex(const QString &AUpper) const;
};

// Converts a value to the declared type (records and static arrays are copied).
TPsValue PsCoerce(const TPsTypeInfo *AType, TPsValue AValue);

// ---- run time ----

// The slots of one routine call. A frame encloses another when it is one of its callers.
struct TPsFrame {
    TPsValue *Slots = nullptr;
    TPsFrame *Static = nullptr; // the frame of the enclosing routine (nested routines)
    TPsFrame *Caller = nullptr;
    const TPsRoutine *Routine = nullptr; // null: the main program
    int Depth = 0;
    uint64_t Serial = 0;
    int Level() const;
};

// Slot storage in fixed chunks: frames never move while they live.
class TPsStack {
public:
    TPsValue *Push(int ACount, std::pair<int, int> &ASaved);
    void Pop(int ACount, const std::pair<int, int> &ASaved);

private:
    std::vector<std::unique_ptr<TPsValue[]>> FChunks;
    int FChunk = 0;
    int FTop = 0;
    static constexpr int ChunkSize = 8192;
};

// Ends a run from the line hook or another thread; not an Exception, so no except block of
// the script can catch it.
struct EPsTerminate {};

// An exception object raised by the script (raise Exception.Create(...)).
class EPsRaised : public Exception {
public:
    EPsRaised(const QString &AMessage, TPsValue AObject, QString AClassName)
        : Exception(AMessage), FObject(std::move(AObject)), FClassName(std::move(AClassName)) {}
    QString ClassName() const override { return FClassName; }
    const TPsValue &Object() const { return FObject; }

private:
    TPsValue FObject;
    QString FClassName;
};

struct TPsRun {
    TPascalScript *Script = nullptr;
    TPsFrame *Frame = nullptr;
    TPsValue *Globals = nullptr;
    TPsStack *Stack = nullptr;
    TPsPos CurPos;
    TPsPos ErrPos;
    bool ErrPosSet = false;
    const TPsMemory *Memory = nullptr;       // what the script's values hold
    const std::atomic<bool> *Slow = nullptr; // a hook is set or a stop was asked
    const std::atomic<bool> *Terminated = nullptr;
    const TPsLineHook *Hook = nullptr;
    uint64_t NextSerial = 1;
    int MaxDepth = 1000;
    std::vector<std::exception_ptr> Handling; // exceptions being handled, for "raise;"
};

// ---- tree ----

struct TPsExpr {
    TPsPos Pos;
    const TPsTypeInfo *Type = nullptr; // static type when known
    virtual ~TPsExpr() = default;
    virtual TPsValue Eval(TPsRun &r) const = 0;
    // The storage of a variable, field or element; null when the expression has none.
    virtual TPsValue *Ref(TPsRun &r) const { return nullptr; }
    virtual bool IsLValue() const { return false; }
    // Stores a value (properties and string characters override it).
    virtual void Assign(TPsRun &r, TPsValue v) const;
    virtual bool IsConst() const { return false; }
};
using TPsExprPtr = std::unique_ptr<TPsExpr>;

enum class TPsFlow : uint8_t { Normal, Break, Continue, Exit };

struct TPsStmt {
    TPsPos Pos;
    bool Counted = false; // a statement the line hook sees (not begin/end or try)
    virtual ~TPsStmt() = default;
    virtual TPsFlow Exec(TPsRun &r) const = 0;
};
using TPsStmtPtr = std::unique_ptr<TPsStmt>;

// Runs one statement: position, line hook, termination, and the place of a run error.
TPsFlow PsRunStmt(TPsRun &r, const TPsStmt *s);

struct TPsParamInfo {
    QString Name;
    TPsParamMode Mode = TPsParamMode::Value;
    const TPsTypeInfo *Type = nullptr;
    bool HasDefault = false;
    TPsValue Default;
};

struct TPsRoutine {
    QString Name;
    QString Header; // "function F(a: Integer): String"
    TPsPos Pos;
    int Level = 1; // 1: declared in the program; 2: nested in a level-1 routine ...
    std::vector<TPsParamInfo> Params;
    const TPsTypeInfo *Result = nullptr;
    bool IsFunction = false;
    int ResultSlot = -1;
    int FrameSize = 0;
    std::vector<std::pair<int, const TPsTypeInfo *>> LocalInits;
    TPsStmtPtr Body;
    TPsScope *Scope = nullptr;
    bool Defined = false;
};

struct TPsSymbol {
    enum Kind : uint8_t { SVar, SConst, SType, SRoutine, SHostFunc, SHostClass, SHostVar };
    Kind K = SVar;
    int Level = 0; // 0: global
    int Slot = -1;
    bool ByRef = false;
    const TPsTypeInfo *Type = nullptr;
    TPsValue Value;
    TPsRoutine *Routine = nullptr;
    const TPsFunction *Func = nullptr;
    const TPsClass *Class = nullptr;
    TPsValue *Host = nullptr;
};

struct TPsScope {
    TPsScope *Parent = nullptr;
    int Level = 0;
    TPsRoutine *Routine = nullptr; // null: the program
    QHash<QString, TPsSymbol> Symbols;
    int *NextSlot = nullptr;
    // with blocks: the hidden slot holding the object or record, and its static type
    struct With {
        TPsSymbol Slot;
        const TPsTypeInfo *Type;
    };
    std::vector<With> Withs;
};

// Everything one compile produced.
struct TPsProgram {
    std::vector<std::unique_ptr<TPsRoutine>> Routines;
    std::vector<std::unique_ptr<TPsTypeInfo>> Types;
    std::vector<std::unique_ptr<TPsScope>> Scopes;
    TPsScope *Global = nullptr;
    int GlobalCount = 0;
    std::vector<std::pair<int, const TPsTypeInfo *>> GlobalInits;
    std::vector<TPsStmtPtr> Blocks; // included units' blocks, then the main block
    QSet<int> Lines;                // lines of the script's own text that hold a statement
    int Statements = 0;
    std::vector<TPsToken> Tokens; // the whole source after includes, for the compiled form
    TPsSources Sources;
    QStringList DeclaredTypes, DeclaredVars, DeclaredConsts; // "Name: Type" / "Name = value"
};
