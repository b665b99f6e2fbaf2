/*
 * Joins a Pascal script's host registrations, its compiled program and its execution. Functions,
 * classes, constants and variables are registered first; Compile then builds the program from the
 * source lines and sizes FGlobals, and Execute runs the blocks on those globals, which can still
 * be read and set by name afterwards. Evaluate compiles single expressions against a scope of the
 * same program and caches them. Each registration empties that cache, and RemoveItems drops the
 * program as well.
 */
#include "platform/pascal/PascalScript.h"

#include "platform/pascal/PascalCompiler.h"
#include "platform/pascal/PascalLibrary.h"

// Lives on the stack of Execute; FRun points to it meanwhile, which lets Evaluate pick up the
// state of the run in progress.
struct TPascalScript::TRunState {
    TPsRun Run;
};

// Chain[0] is a frame's own serial and the callers' serials follow. The search starts at 1, so a
// frame does not enclose itself: {5,1} encloses {9,5,1}, but not {5,1}. An empty id encloses
// nothing.
bool TPsFrameId::Encloses(const TPsFrameId &AOther) const {
    if (Chain.empty())
        return false;
    for (size_t k = 1; k < AOther.Chain.size(); ++k)
        if (AOther.Chain[k] == Chain[0])
            return true;
    return false;
}

TPascalScript::TPascalScript() : FStack(std::make_unique<TPsStack>()) {
    PsInstallLibrary(*this);
}

TPascalScript::~TPascalScript() {
    // the program and the globals go before the classes their values refer to
    FGlobals.clear();
    FExpressions.clear();
    FProgram.reset();
    FHostVars.clear();
}

// ---- registrations ----

void TPascalScript::RemoveItems(const void *AOwner) {
    if (!AOwner)
        return;
    // Values and compiled code go first, while the classes and functions they may refer to still
    // exist. A new Compile is needed afterwards.
    FGlobals.clear();
    FExpressions.clear();
    FProgram.reset();
    std::erase_if(FHostVars, [&](const THostVar &v) { return v.AddedBy == AOwner; });
    std::erase_if(FFunctions, [&](const TPsFunction &f) { return f.AddedBy == AOwner; });
    // The index maps names to positions, and erasing shifts them: with the first of three
    // functions gone, 1 and 2 become 0 and 1.
    FFunctionIndex.clear();
    for (size_t k = 0; k < FFunctions.size(); ++k)
        FFunctionIndex.insert(FFunctions[k].Sig.Name.toUpper(), k);
    std::erase_if(FClasses, [&](const std::unique_ptr<TPsClass> &c) { return c->AddedBy == AOwner; });
    // A remaining class may still point to an erased ancestor; looking it up again by name gives
    // null in that case.
    ResolveAncestors();
}

void TPascalScript::AddFunction(const QString &ASyntax, TPsCallback ACallback, const QString &ACategory,
                                const QString &ADescription) {
    FExpressions.clear();
    TPsFunction f;
    f.Sig = PsParseSignature(ASyntax);
    const QString up = f.Sig.Name.toUpper();
    // Keys are upper case, so names differing only in case clash. The throw comes before anything
    // is stored.
    if (FFunctionIndex.contains(up))
        throw Exception(QStringLiteral("Fonction déjà déclarée : %1").arg(f.Sig.Name));
    f.Category = ACategory;
    f.Description = ADescription;
    f.Callback = std::move(ACallback);
    f.AddedBy = FAddedBy;
    FFunctions.push_back(std::move(f));
    FFunctionIndex.insert(up, FFunctions.size() - 1);
}

TPsClass &TPascalScript::AddClass(const QString &AName, const QString &AAncestor, TPsCallback ADispatch) {
    FExpressions.clear();
    if (FindClass(AName))
        throw Exception(QStringLiteral("Classe déjà déclarée : %1").arg(AName));
    // Held by pointer, so the returned reference stays valid as FClasses grows.
    FClasses.push_back(std::make_unique<TPsClass>(AName, AAncestor, std::move(ADispatch)));
    TPsClass &c = *FClasses.back();
    c.AddedBy = FAddedBy;
    // Null if the ancestor is not registered yet; Compile resolves again, so classes may be added
    // in any order.
    c.SetAncestor(AAncestor.isEmpty() ? nullptr : FindClass(AAncestor));
    return c;
}

void TPascalScript::AddConst(const QString &AName, const QString &AType, const TPsValue &AValue) {
    FExpressions.clear();
    // Constants and variables share one list, so a name can be used by only one of them.
    if (FindHostVar(AName))
        throw Exception(QStringLiteral("Identificateur déjà déclaré : %1").arg(AName));
    FHostVars.push_back(THostVar{AName, AType, AValue, true, FAddedBy});
}

void TPascalScript::AddVariable(const QString &AName, const QString &AType, const TPsValue &AValue) {
    FExpressions.clear();
    if (FindHostVar(AName))
        throw Exception(QStringLiteral("Identificateur déjà déclaré : %1").arg(AName));
    FHostVars.push_back(THostVar{AName, AType, AValue, false, FAddedBy});
}

const TPsClass *TPascalScript::FindClass(const QString &AName) const {
    for (const auto &c : FClasses)
        if (c->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

const TPsFunction *TPascalScript::FindFunction(const QString &AName) const {
    auto it = FFunctionIndex.constFind(AName.toUpper());
    return it == FFunctionIndex.cend() ? nullptr : &FFunctions[*it];
}

TPascalScript::THostVar *TPascalScript::FindHostVar(const QString &AName) {
    for (THostVar &v : FHostVars)
        if (v.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

void TPascalScript::ResolveAncestors() {
    for (const auto &c : FClasses)
        c->SetAncestor(c->AncestorName().isEmpty() ? nullptr : FindClass(c->AncestorName()));
}

// ---- compile and run ----

bool TPascalScript::Compile() {
    if (FRunning)
        throw Exception(QStringLiteral("Le script est en cours d'exécution"));
    FErrorMsg.clear();
    FErrorPos.clear();
    FErrorFile.clear();
    // The old program is dropped before compiling, so after a failed Compile there is none and
    // Execute throws.
    FGlobals.clear();
    FExpressions.clear();
    FProgram.reset();
    ResolveAncestors();
    auto prog = std::make_unique<TPsProgram>();
    prog->Sources.IncludePath = FIncludePath;
    try {
        std::vector<TPsToken> toks = PsTokenize(FLines.join(QLatin1Char('\n')), 0, prog->Sources);
        // The program keeps a copy without the last token, while the compiler gets the full list.
        // The copy must come before the move.
        prog->Tokens = toks;
        prog->Tokens.pop_back();
        TPsCompiler c(this, *prog);
        c.CompileProgram(std::move(toks));
    } catch (const EPsCompileError &e) {
        FErrorMsg = e.Message;
        FErrorPos = e.Pos.Text();
        // The script's own lines are tokenized as file 0, so FErrorFile stays empty for errors
        // there.
        if (e.Pos.File > 0 && e.Pos.File < prog->Sources.Files.size())
            FErrorFile = prog->Sources.Files[e.Pos.File];
        return false;
    }
    FProgram = std::move(prog);
    FGlobals.resize(size_t(FProgram->GlobalCount));
    // Initial values are set here and not in Execute, so a second run starts from what the first
    // one, or SetVariable, left in the globals.
    for (const auto &init : FProgram->GlobalInits)
        if (init.second)
            FGlobals[size_t(init.first)] = init.second->Default();
    return true;
}

QString TPascalScript::ErrorReport() const {
    return QStringLiteral("Erreur de script à %1 : %2").arg(FErrorPos, FErrorMsg);
}

int TPascalScript::StatementCount() const {
    return FProgram ? FProgram->Statements : 0;
}

TPsScope *TPascalScript::GlobalScope() const {
    return FProgram ? FProgram->Global : nullptr;
}

void TPascalScript::SetLineHook(TPsLineHook AHook) {
    FHook = std::move(AHook);
    // A run reads this flag through a pointer. Including FTerminated keeps it raised when the hook
    // is removed after a termination request.
    FSlow = bool(FHook) || FTerminated;
}

void TPascalScript::Execute() {
    if (!FProgram)
        throw Exception(QStringLiteral("Le script n'est pas compilé"));
    if (FRunning)
        throw Exception(QStringLiteral("Le script est déjà en cours d'exécution"));
    FTerminated = false;
    FSlow = bool(FHook);
    FErrorMsg.clear();
    FErrorPos.clear();
    FErrorFile.clear();
    TRunState st;
    TPsRun &r = st.Run;
    const TPsMemoryScope memory(FMemory.get());
    FMemory->Limit = MaxMemory;
    r.Memory = FMemory.get();
    r.Script = this;
    // Raw pointer into FGlobals, which must not be resized during the run.
    r.Globals = FGlobals.data();
    r.Stack = FStack.get();
    r.Slow = &FSlow;
    r.Terminated = &FTerminated;
    r.Hook = &FHook;
    r.MaxDepth = MaxCallDepth;
    TPsFrame main;
    main.Slots = FGlobals.data();
    main.Serial = r.NextSerial++;
    r.Frame = &main;
    FRun = &st;
    FRunning = true;
    // Resets the run state on every way out, exceptions included. Declared after st, it is
    // destroyed first, so FRun never points to a dead object.
    struct TGuard {
        TPascalScript &s;
        ~TGuard() {
            s.FRun = nullptr;
            s.FRunning = false;
        }
    } guard{*this};
    try {
        // Exit from one block ends the whole program; later blocks are skipped.
        for (const TPsStmtPtr &b : FProgram->Blocks)
            if (PsRunStmt(r, b.get()) == TPsFlow::Exit)
                break;
    } catch (const EPsTerminate &) {
        // Termination is a quiet end: no error is recorded and nothing reaches the caller.
        return;
    } catch (const std::exception &e) {
        FErrorMsg = MessageException(e);
        // A position recorded with the error takes precedence over the current one.
        const TPsPos p = r.ErrPosSet ? r.ErrPos : r.CurPos;
        FErrorPos = p.Text();
        if (p.File > 0 && p.File < FProgram->Sources.Files.size())
            FErrorFile = FProgram->Sources.Files[p.File];
        throw;
    }
}

// ---- variables ----

namespace {

// Symbols that are not variables count as not found.
const TPsSymbol *GlobalVar(const TPsProgram *p, const QString &AName) {
    if (!p)
        return nullptr;
    auto it = p->Global->Symbols.constFind(AName.toUpper());
    if (it == p->Global->Symbols.cend() || it->K != TPsSymbol::SVar)
        return nullptr;
    return &*it;
}

} // namespace

bool TPascalScript::Find(const QString &AName) const {
    if (GlobalVar(FProgram.get(), AName))
        return true;
    for (const THostVar &v : FHostVars)
        if (!v.IsConst && v.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TPsValue TPascalScript::Variable(const QString &AName) const {
    // A script global hides a host variable of the same name.
    if (const TPsSymbol *s = GlobalVar(FProgram.get(), AName))
        return FGlobals[size_t(s->Slot)];
    for (const THostVar &v : FHostVars)
        if (v.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return v.Value;
    throw Exception(QStringLiteral("Variable inconnue : %1").arg(AName));
}

void TPascalScript::SetVariable(const QString &AName, const TPsValue &AValue) {
    if (const TPsSymbol *s = GlobalVar(FProgram.get(), AName)) {
        // Script globals are converted to their declared type; host variables below take the value
        // as given.
        FGlobals[size_t(s->Slot)] = PsCoerce(s->Type, AValue);
        return;
    }
    // A constant ends in the same exception as an unknown name.
    if (THostVar *v = FindHostVar(AName); v && !v->IsConst) {
        v->Value = AValue;
        return;
    }
    throw Exception(QStringLiteral("Variable inconnue : %1").arg(AName));
}

// ---- debugging ----

TPsFrameId TPascalScript::FrameId(const TPsFrame &AFrame) {
    TPsFrameId id;
    for (const TPsFrame *f = &AFrame; f; f = f->Caller)
        id.Chain.push_back(f->Serial);
    return id;
}

QString TPascalScript::FrameName(const TPsFrame &AFrame) {
    return AFrame.Routine ? AFrame.Routine->Name : QString();
}

const TPsFrame *TPascalScript::FrameCaller(const TPsFrame &AFrame) {
    return AFrame.Caller;
}

TPsValue TPascalScript::Evaluate(const QString &AExpression, const TPsFrame *AFrame) {
    if (!FProgram)
        throw Exception(QStringLiteral("Le script n'est pas compilé"));
    TPsScope *scope = AFrame && AFrame->Routine ? AFrame->Routine->Scope : FProgram->Global;
    // Cached by scope and text, since the same text can mean different variables in different
    // routines.
    std::unique_ptr<TPsExpr> &e = FExpressions[{scope, AExpression}];
    if (!e) {
        try {
            TPsSources sources;
            TPsCompiler c(this, *FProgram);
            e = c.CompileExpression(PsTokenize(AExpression, 0, sources), scope);
        } catch (const EPsCompileError &err) {
            // The lookup above already inserted an empty entry. Erasing it invalidates e, so the
            // throw must follow at once.
            FExpressions.erase({scope, AExpression});
            throw Exception(err.Message);
        }
    }
    // Stays false, so the evaluation does not follow FSlow, which a line hook raises.
    std::atomic<bool> quiet{false};
    const TPsMemoryScope memory(FMemory.get());
    TPsRun r;
    r.Memory = FMemory.get();
    TPsFrame main;
    main.Slots = FGlobals.data();
    if (FRun) {
        r.Handling = FRun->Run.Handling;
        // Keeps serials apart from those of the live frames: with NextSerial at 12, numbering here
        // starts at 1000012.
        r.NextSerial = FRun->Run.NextSerial + 1000000;
    }
    r.Script = this;
    r.Globals = FGlobals.data();
    r.Stack = FStack.get();
    r.Slow = &quiet;
    r.Terminated = &FTerminated;
    r.MaxDepth = MaxCallDepth;
    // With a given frame the expression works on that frame's own slots, otherwise on the globals.
    r.Frame = AFrame ? const_cast<TPsFrame *>(AFrame) : &main;
    TPsValue v = e->Eval(r);
    // A reference is followed, so the caller gets the value and not a pointer to a script
    // variable.
    return v.T == TPsType::Ref ? TPsValue(*v.P) : v;
}

QSet<int> TPascalScript::ExecutableLines() const {
    return FProgram ? FProgram->Lines : QSet<int>();
}
