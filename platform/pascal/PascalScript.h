#pragma once
// TPascalScript: one Pascal script with what its host registered. The host sets the text and
// the include folders, registers functions, classes, constants and variables (on behalf of an
// owner when it wants to take them back at its next compile), compiles, runs, reads and sets
// variables, and may watch each statement through a line hook to debug it.
//
//   TPascalScript s;
//   s.Lines() = text;
//   if (!s.Compile()) report(s.ErrorReport());
//   s.Execute();                    // a run error raises; ErrorPos() tells where
//   s.Variable("FICHIERCSV").ToStr();

#include "platform/pascal/PascalHost.h"
#include "platform/pascal/PascalLexer.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <atomic>
#include <deque>
#include <map>
#include <memory>

struct TPsFrame;
struct TPsProgram;
struct TPsScope;
struct TPsExpr;
class TPsStack;

// Who a debugger stopped in: the serials of the frame and of its callers, kept as a value so it
// can be compared after the frame has returned.
struct TPsFrameId {
    std::vector<uint64_t> Chain; // innermost first
    bool Same(const TPsFrameId &o) const {
        return !Chain.empty() && !o.Chain.empty() && Chain[0] == o.Chain[0];
    }
    // True when this frame is one of the callers of AOther.
    bool Encloses(const TPsFrameId &AOther) const;
};

class TPascalScript {
public:
    TPascalScript();
    ~TPascalScript();
    TPascalScript(const TPascalScript &) = delete;
    TPascalScript &operator=(const TPascalScript &) = delete;

    QStringList &Lines() { return FLines; }
    QStringList &IncludePath() { return FIncludePath; }

    // ---- registrations ----
    // Items registered while a marker is set belong to that owner; RemoveItems takes them back.
    void SetAddedBy(const void *AOwner) { FAddedBy = AOwner; }
    const void *AddedBy() const { return FAddedBy; }
    void RemoveItems(const void *AOwner);

    // Raise Exception when the syntax does not parse or the name is taken.
    void AddFunction(const QString &ASyntax, TPsCallback ACallback, const QString &ACategory = QString(),
                     const QString &ADescription = QString());
    TPsClass &AddClass(const QString &AName, const QString &AAncestor, TPsCallback ADispatch);
    void AddConst(const QString &AName, const QString &AType, const TPsValue &AValue);
    // A global variable the host defines; scripts see it as declared.
    void AddVariable(const QString &AName, const QString &AType, const TPsValue &AValue = TPsValue());
    const TPsClass *FindClass(const QString &AName) const;
    const TPsFunction *FindFunction(const QString &AName) const;

    // ---- compile and run ----
    // False with ErrorPos / ErrorMsg on a compile error.
    bool Compile();
    QString ErrorMsg() const { return FErrorMsg; }
    QString ErrorPos() const { return FErrorPos; }   // "line:column"
    QString ErrorFile() const { return FErrorFile; } // an included file, or empty
    QString ErrorReport() const;                     // "Erreur de script à 3:5 : ..."
    bool IsCompiled() const { return bool(FProgram); }
    int StatementCount() const;

    // Runs the compiled program. A run error raises the error that stopped it (a host's own
    // exception class reaches the caller unchanged) after ErrorPos/ErrorMsg record it. Ends
    // quietly when Terminate was asked.
    void Execute();
    // Stops the run at its next statement; from the hook, a routine of the script or another
    // thread. The script cannot catch it.
    void Terminate() {
        FTerminated = true;
        FSlow = true;
    }
    bool Terminated() const { return FTerminated; }
    bool Running() const { return FRunning; }

    // ---- variables ----
    // True when AName is a variable of the compiled program or of the host.
    bool Find(const QString &AName) const;
    TPsValue Variable(const QString &AName) const;
    // Raises Exception when no such variable exists.
    void SetVariable(const QString &AName, const TPsValue &AValue);

    // ---- debugging ----
    void SetLineHook(TPsLineHook AHook);
    static TPsFrameId FrameId(const TPsFrame &AFrame);
    // A frame's routine name ("" for the main program).
    static QString FrameName(const TPsFrame &AFrame);
    // The frame that called AFrame (null for the main program).
    static const TPsFrame *FrameCaller(const TPsFrame &AFrame);
    // Evaluates an expression in a paused frame (null: the program's globals). Raises Exception
    // with the compile error or run error.
    TPsValue Evaluate(const QString &AExpression, const TPsFrame *AFrame = nullptr);
    // Lines of the script's own text holding a statement.
    QSet<int> ExecutableLines() const;
    // What scripts can use: functions by category, classes, types, variables and constants.
    QString DescriptionXml() const;
    // A serialised form of the compiled script (tokens after includes, and its symbols).
    QByteArray CompiledCode() const;

    int MaxCallDepth = 1000;
    // The most the script's texts and arrays may hold together, in bytes.
    int64_t MaxMemory = PsMaxRunBytes;
    // What they hold now.
    int64_t MemoryUsed() const { return FMemory->Used; }

    // ---- for the compiler and the library ----
    const std::deque<TPsFunction> &Functions() const { return FFunctions; }
    const std::deque<std::unique_ptr<TPsClass>> &Classes() const { return FClasses; }
    struct THostVar {
        QString Name;
        QString TypeName;
        TPsValue Value;
        bool IsConst = false;
        const void *AddedBy = nullptr;
    };
    const std::deque<THostVar> &HostVars() const { return FHostVars; }
    THostVar *FindHostVar(const QString &AName);
    TPsProgram *Program() const { return FProgram.get(); }
    TPsScope *GlobalScope() const;
    TPsValue *GlobalSlots() { return FGlobals.data(); }

private:
    void ResolveAncestors();

    QStringList FLines;
    QStringList FIncludePath;
    const void *FAddedBy = nullptr;
    std::deque<TPsFunction> FFunctions;
    QHash<QString, size_t> FFunctionIndex;
    std::deque<std::unique_ptr<TPsClass>> FClasses;
    std::deque<THostVar> FHostVars;
    std::unique_ptr<TPsProgram> FProgram;
    // Expressions Evaluate compiled, by scope and text: a report evaluates the same few for
    // every row. Emptied with the program and whenever the host's symbols change.
    std::map<std::pair<const TPsScope *, QString>, std::unique_ptr<TPsExpr>> FExpressions;
    std::vector<TPsValue> FGlobals;
    std::unique_ptr<TPsStack> FStack;
    // What the texts and arrays of the runs hold; values that outlive the script keep it.
    std::unique_ptr<TPsMemory, void (*)(TPsMemory *)> FMemory{PsNewMemory(), PsReleaseMemory};
    QString FErrorMsg, FErrorPos, FErrorFile;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FSlow{false};
    bool FRunning = false;
    TPsLineHook FHook;
    struct TRunState;
    TRunState *FRun = nullptr; // the run in progress, for Evaluate
};

// The messages a script shows: the widgets side installs an adapter onto the prompts service.
class IPascalPrompts {
public:
    virtual ~IPascalPrompts() = default;
    virtual void ShowMessage(const QString &AText) = 0;
    // ADlgType: 0 warning, 1 error, 2 information, 3 confirmation, 4 custom; AButtons: the sum
    // of mbYes 1, mbNo 2, mbOK 4, mbCancel 8 (others ignored). Answers mrOk 1, mrCancel 2,
    // mrYes 6 or mrNo 7.
    virtual int MessageDlg(const QString &AText, int ADlgType, int AButtons) = 0;
    // False when the user cancels; AValue holds the text typed.
    virtual bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue) = 0;
};

namespace PascalPrompts {
// Installs the adapter (null removes it); answers the one it replaces.
IPascalPrompts *Installer(IPascalPrompts *APrompts);
IPascalPrompts *Courant();
} // namespace PascalPrompts
