// Running the compiled tree: frames, statements, expressions and calls into the host.

#include "platform/pascal/PascalNodes.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QVarLengthArray>

namespace {

// Being noreturn, it may end a function that has to return a value, as in TPsIsExpr::Eval. The
// class name goes with the exception, for the script's handlers to choose by.
[[noreturn]] void RunError(const QString &AMessage, const QString &AClass = QStringLiteral("EScriptError")) {
    throw EPascalError(AMessage, AClass);
}

} // namespace

// Finds the descriptor for a type name in a host declaration, whatever its case. Null, for an
// empty or unlisted name, means that the value is passed without conversion. The descriptors are
// statics, so the pointer may be kept for good.
const TPsTypeInfo *PsHostParamType(const QString &ATypeName) {
    auto make = [](TPsKind k, const char *name) {
        TPsTypeInfo t;
        t.Kind = k;
        t.Name = QString::fromLatin1(name);
        return t;
    };
    // One descriptor serves a whole family: BYTE, CARDINAL and INT64 all lead to Integer, so the
    // lookup carries no narrower range, and CURRENCY is handled as a Double.
    static const TPsTypeInfo integer = make(TPsKind::Integer, "Integer");
    static const TPsTypeInfo dbl = make(TPsKind::Double, "Double");
    static const TPsTypeInfo str = make(TPsKind::String, "String");
    static const TPsTypeInfo boolean = make(TPsKind::Boolean, "Boolean");
    static const TPsTypeInfo date = make(TPsKind::DateTime, "TDateTime");
    static const QHash<QString, const TPsTypeInfo *> byName = {
        {QStringLiteral("INTEGER"), &integer},  {QStringLiteral("INT64"), &integer},
        {QStringLiteral("CARDINAL"), &integer}, {QStringLiteral("LONGINT"), &integer},
        {QStringLiteral("WORD"), &integer},     {QStringLiteral("BYTE"), &integer},
        {QStringLiteral("DOUBLE"), &dbl},       {QStringLiteral("EXTENDED"), &dbl},
        {QStringLiteral("REAL"), &dbl},         {QStringLiteral("CURRENCY"), &dbl},
        {QStringLiteral("SINGLE"), &dbl},       {QStringLiteral("STRING"), &str},
        {QStringLiteral("CHAR"), &str},         {QStringLiteral("WIDESTRING"), &str},
        {QStringLiteral("ANSISTRING"), &str},   {QStringLiteral("BOOLEAN"), &boolean},
        {QStringLiteral("TDATETIME"), &date},   {QStringLiteral("TDATE"), &date},
        {QStringLiteral("TTIME"), &date},
    };
    return ATypeName.isEmpty() ? nullptr : byName.value(ATypeName.toUpper(), nullptr);
}

namespace {

// Arguments for the host, converted to the types its syntax text declares.
void HostArgs(TPsRun &r, const std::vector<TPsParamDecl> *AParams, const std::vector<TPsExprPtr> &AArgs,
              std::vector<TPsValue> &AOut) {
    AOut.reserve(AArgs.size());
    for (size_t k = 0; k < AArgs.size(); ++k) {
        TPsValue v = AArgs[k]->Eval(r);
        // The host receives the value itself, never the alias a var parameter or a with block
        // holds.
        if (v.T == TPsType::Ref)
            v = TPsValue(*v.P);
        // AParams is null for property indexes: those go to the host exactly as they were
        // evaluated.
        if (AParams && k < AParams->size()) {
            const TPsParamDecl &p = (*AParams)[k];
            if (const TPsTypeInfo *t = p.HostType) {
                // An unset variable given to a var or out parameter stays unassigned instead of
                // being converted to the declared type.
                if (!(p.Mode != TPsParamMode::Value && v.IsUnassigned()))
                    v = PsCoerce(t, std::move(v));
            }
        }
        AOut.push_back(std::move(v));
    }
}

// Runs after the host call and stores what the host left in the var and out arguments. The
// conversion is to the type of the script's expression, not to the parameter's. Defaults added
// behind the script's own arguments have no expression and are not reached.
void WriteBack(TPsRun &r, const std::vector<TPsParamDecl> *AParams, const std::vector<TPsExprPtr> &AArgs,
               std::vector<TPsValue> &AValues) {
    if (!AParams)
        return;
    for (size_t k = 0; k < AArgs.size() && k < AParams->size(); ++k) {
        const TPsParamMode m = (*AParams)[k].Mode;
        if (m == TPsParamMode::Var || m == TPsParamMode::Out)
            AArgs[k]->Assign(r, PsCoerce(AArgs[k]->Type, std::move(AValues[k])));
    }
}

// A script variable, field or element read without side effects (its index a constant or a
// variable): its place can be found again at no cost. A host variable is not one: the host may
// read it during any call.
bool PlainScriptPlace(const TPsExpr *e) {
    // Walks from the outside in: for a[i].f it passes the field, checks that i is a plain index,
    // then ends on the variable a.
    for (;;) {
        if (dynamic_cast<const TPsLocalExpr *>(e) || dynamic_cast<const TPsVarExpr *>(e))
            return true;
        if (const auto *f = dynamic_cast<const TPsFieldExpr *>(e)) {
            e = f->Base.get();
            continue;
        }
        if (const auto *ix = dynamic_cast<const TPsIndexExpr *>(e)) {
            const TPsExpr *i = ix->Index.get();
            // An index that is itself a call, a field or an element is refused, because finding
            // the place again would evaluate it again.
            if (!dynamic_cast<const TPsConstExpr *>(i) && !dynamic_cast<const TPsLocalExpr *>(i) &&
                !dynamic_cast<const TPsVarExpr *>(i))
                return false;
            e = ix->Base.get();
            continue;
        }
        return false;
    }
}

// True when no record or array on the way to the place has another holder: a value passed
// beside it (a record by value) would otherwise see the place emptied.
bool SoleContainers(TPsRun &r, const TPsExpr *e) {
    // Follows the same path as PlainScriptPlace, which must have accepted the expression first:
    // Ref is called at every step here, and would otherwise repeat side effects of an index.
    for (;;) {
        const TPsExpr *base = nullptr;
        if (const auto *ix = dynamic_cast<const TPsIndexExpr *>(e))
            base = ix->Base.get();
        else if (const auto *f = dynamic_cast<const TPsFieldExpr *>(e))
            base = f->Base.get();
        if (!base)
            return true;
        const TPsValue *p = base->Ref(r);
        if (!p)
            return false;
        // Looks through an alias to the real container. A count of 1 means that only the enclosing
        // place holds it.
        const TPsValue &b = p->T == TPsType::Ref ? *p->P : *p;
        if (b.IsArray() && b.Array()->Refs != 1)
            return false;
        e = base;
    }
}

// The text of a var parameter is lent to the host rather than copied: the variable gives it up
// for the call, so the host holds the only reference and changes it in place (Insert on a long
// text costs what it adds, not the whole text). The write-back gives it back; when the call
// fails, the variable gets back what the host left in the argument, so a host routine changes
// a var text only once nothing can fail any more. Lent only when nothing else can see the
// variable meanwhile: a plain script place whose text and containers have no other holder.
class THostLoans {
public:
    THostLoans(TPsRun &r, const std::vector<TPsParamDecl> *AParams, const std::vector<TPsExprPtr> &AArgs,
               std::vector<TPsValue> &AValues)
        : FValues(AValues) {
        if (!AParams)
            return;
        for (size_t k = 0; k < AArgs.size() && k < AParams->size() && k < AValues.size(); ++k) {
            const TPsParamMode m = (*AParams)[k].Mode;
            const TPsValue &v = AValues[k];
            // Exactly two holders are expected: the script variable and the argument built by
            // HostArgs. A third one, such as another variable with the same text or the same
            // variable passed twice, would still share the text after the loan, so nothing would
            // be gained.
            if ((m != TPsParamMode::Var && m != TPsParamMode::Out) || v.T != TPsType::String ||
                v.H->Refs != 2 || !PlainScriptPlace(AArgs[k].get()) || !SoleContainers(r, AArgs[k].get()))
                continue;
            // The place is found again and must hold the very same text as the argument. If a
            // conversion or a later argument has put another text on either side, emptying the
            // variable would lose its content.
            TPsValue *p = AArgs[k]->Ref(r);
            if (p && p->T == TPsType::Ref)
                p = p->P;
            if (!p || p->T != TPsType::String || p->H != v.H)
                continue;
            *p = TPsValue();
            FLoans.push_back({p, k});
        }
    }
    // After the write-back the place holds the argument again; after a failure it is still empty.
    ~THostLoans() {
        // A place that is no longer unassigned has received its value from WriteBack and is left
        // alone, as that value may have been converted to the variable's type.
        for (const TLoan &l : FLoans)
            if (l.Place->IsUnassigned())
                *l.Place = std::move(FValues[l.Index]);
    }
    // A copy would give the same loans back a second time.
    THostLoans(const THostLoans &) = delete;
    THostLoans &operator=(const THostLoans &) = delete;

private:
    // Place points straight into a frame, the globals or an array's items, so it holds only while
    // that storage stays where it is. Index is the argument's position in the call.
    struct TLoan {
        TPsValue *Place;
        size_t Index;
    };
    // Refers to the call's own argument list, which must therefore outlive this object.
    std::vector<TPsValue> &FValues;
    QVarLengthArray<TLoan, 2> FLoans;
};

// Checks in the order a reference can fail: not an object, nil, then an object whose instance is
// gone while references to it remain. The pointer returned is borrowed, so the caller keeps v
// alive for as long as it uses it.
TPsObj *LiveObject(const TPsValue &v, const QString &AMember) {
    const TPsValue &o = v.T == TPsType::Ref ? *v.P : v;
    if (!o.IsObject())
        RunError(QStringLiteral("Objet attendu pour %1").arg(AMember));
    if (!o.H)
        RunError(QStringLiteral("Référence d'objet nil : %1").arg(AMember),
                 QStringLiteral("EAccessViolation"));
    TPsObj *obj = o.Obj();
    if (!obj->Instance)
        RunError(QStringLiteral("Objet déjà libéré : %1").arg(AMember), QStringLiteral("EAccessViolation"));
    return obj;
}

// The default property may be declared by an ancestor: owner receives the declaring class, and it
// is that class's dispatcher that is called, with the indexes as arguments.
TPsValue GetDefaultProperty(TPsRun &r, TPsObj *o, std::vector<TPsValue> AIndexes) {
    const TPsClass *owner = nullptr;
    const TPsMember *m = o->Class->DefaultProperty(&owner);
    if (!m)
        RunError(QStringLiteral("La classe %1 n'a pas de propriété par défaut").arg(o->Class->Name()));
    TPsCall c;
    c.K = TPsCall::GetProperty;
    c.Name = m->Name.toUpper();
    c.Class = owner;
    c.Instance = o->Instance;
    c.Object = o;
    c.Args = std::move(AIndexes);
    c.Script = r.Script;
    return owner->Dispatch()(c);
}

// Counterpart of GetDefaultProperty for writing: the indexes travel in Args and the new value
// apart in Value. A read-only property is refused before the host is called.
void SetDefaultProperty(TPsRun &r, TPsObj *o, std::vector<TPsValue> AIndexes, TPsValue v) {
    const TPsClass *owner = nullptr;
    const TPsMember *m = o->Class->DefaultProperty(&owner);
    if (!m)
        RunError(QStringLiteral("La classe %1 n'a pas de propriété par défaut").arg(o->Class->Name()));
    if (m->ReadOnly)
        RunError(QStringLiteral("Propriété en lecture seule : %1").arg(m->Name));
    TPsCall c;
    c.K = TPsCall::SetProperty;
    c.Name = m->Name.toUpper();
    c.Class = owner;
    c.Instance = o->Instance;
    c.Object = o;
    c.Args = std::move(AIndexes);
    c.Value = std::move(v);
    c.Script = r.Script;
    owner->Dispatch()(c);
}

// The first statement that answers Break, Exit or anything but Normal ends the list, and the
// answer climbs until a loop or a routine call takes it.
TPsFlow RunList(TPsRun &r, const std::vector<TPsStmtPtr> &AList) {
    for (const TPsStmtPtr &s : AList) {
        const TPsFlow f = PsRunStmt(r, s.get());
        if (f != TPsFlow::Normal)
            return f;
    }
    return TPsFlow::Normal;
}

// A var parameter or a with block that refers to an element or a field holds its array or
// record too, so that SetLength or an assignment of the whole variable meanwhile leaves the
// reference valid (SetLength then works on a copy, as for a shared array).
void KeepContainers(TPsRun &r, const TPsExpr *e, std::vector<TPsValue> &AKeep) {
    for (;;) {
        const TPsExpr *base = nullptr;
        if (const auto *ix = dynamic_cast<const TPsIndexExpr *>(e))
            base = ix->Base.get();
        else if (const auto *f = dynamic_cast<const TPsFieldExpr *>(e))
            base = f->Base.get();
        if (!base)
            return;
        // Keeping a copy of the value raises the container's holder count, which is what makes
        // SetLength take its copying branch. For a[i].f the record a[i] is kept first, then the
        // array a.
        if (TPsValue *p = base->Ref(r); p && p->Deref().IsArray())
            AKeep.push_back(p->Deref());
        e = base;
    }
}

// Turns a script index into a position in Items. With Low = 5 and three items, 5 gives 0 and 7
// gives 2, while 4 and 8 raise ERangeError.
int64_t IndexOf(const TPsArray *a, int64_t AIndex) {
    const int64_t k = AIndex - a->Low;
    if (k < 0 || k >= int64_t(a->Items.size()))
        RunError(QStringLiteral("Indice hors limites : %1").arg(AIndex), QStringLiteral("ERangeError"));
    return k;
}

} // namespace

// ---- frames ----

int TPsFrame::Level() const {
    return Routine ? Routine->Level : 0;
}

// Slots come from fixed chunks that are never reallocated, because frames and var parameters keep
// raw pointers to them. ASaved receives the position before the push, and Pop needs it to come
// back.
TPsValue *TPsStack::Push(int ACount, std::pair<int, int> &ASaved) {
    ASaved = {FChunk, FTop};
    if (ACount > ChunkSize)
        RunError(QStringLiteral("Trop de variables locales"));
    if (FChunks.empty())
        FChunks.push_back(std::make_unique<TPsValue[]>(ChunkSize));
    // The slots of one frame must be contiguous: when the chunk has too little room left, its end
    // is skipped and the frame starts the next chunk. Chunks stay allocated after a pop and are
    // used again.
    if (FTop + ACount > ChunkSize) {
        ++FChunk;
        FTop = 0;
        if (FChunk >= int(FChunks.size()))
            FChunks.push_back(std::make_unique<TPsValue[]>(ChunkSize));
    }
    TPsValue *p = FChunks[size_t(FChunk)].get() + FTop;
    FTop += ACount;
    return p;
}

// Calls must be popped in the reverse order of their pushes, since the frame is located from the
// current top. Clearing the slots releases the texts, arrays and objects they held and lets the
// next Push hand out unassigned values.
void TPsStack::Pop(int ACount, const std::pair<int, int> &ASaved) {
    TPsValue *p = FChunks[size_t(FChunk)].get() + FTop - ACount;
    for (int k = 0; k < ACount; ++k)
        p[k] = TPsValue();
    FChunk = ASaved.first;
    FTop = ASaved.second;
}

// Every statement goes through here, which gives one place for the memory bound, the stop request,
// the hook and the position of an error.
TPsFlow PsRunStmt(TPsRun &r, const TPsStmt *s) {
    r.CurPos = s->Pos;
    if (r.Memory) // texts the host's routines made count as well
        PsCheckMemory(*r.Memory);
    // Slow is the only flag read on an ordinary statement. Terminated and the hook are looked at
    // only while it is set, so whoever asks for a stop must raise Slow as well.
    if (r.Slow->load(std::memory_order_relaxed) && s->Counted) {
        if (r.Terminated->load())
            throw EPsTerminate{};
        if (r.Hook && *r.Hook) {
            (*r.Hook)(*r.Frame, s->Pos);
            // The hook may hold the script for a while, and a stop asked meanwhile must take
            // effect before the statement runs.
            if (r.Terminated->load())
                throw EPsTerminate{};
            // Set again, because whatever the hook ran may have moved the current position.
            r.CurPos = s->Pos;
        }
    }
    try {
        return s->Exec(r);
    } catch (...) {
        // The innermost statement sees the exception first and records its position. The enclosing
        // ones find ErrPosSet and keep it, so the error is shown where it happened and not at the
        // outer block.
        if (!r.ErrPosSet) {
            r.ErrPos = s->Pos;
            r.ErrPosSet = true;
        }
        throw;
    }
}

// Default for expressions that have a place. The value is stored as it comes: callers convert it
// to the target's type beforehand.
void TPsExpr::Assign(TPsRun &r, TPsValue v) const {
    TPsValue *p = Ref(r);
    if (!p)
        RunError(QStringLiteral("Impossible d'affecter une valeur à cette expression"));
    *p = std::move(v);
}

// ---- variables ----

TPsValue *TPsVarExpr::Ref(TPsRun &r) const {
    TPsValue *p;
    if (Level == 0) {
        p = &r.Globals[Slot];
    } else {
        // Follows the static links, one frame for each level of nesting between the use and the
        // declaration: a variable of level 1 used at level 3 takes two steps. The caller chain
        // would not do, since a recursive call may lie in between.
        TPsFrame *f = r.Frame;
        for (int k = UseLevel; k > Level; --k)
            f = f->Static;
        p = &f->Slots[Slot];
    }
    // A var parameter's slot holds an alias; reading and writing must reach the caller's variable
    // behind it.
    if (ByRef && p->T == TPsType::Ref)
        p = p->P;
    return p;
}

// Direct access to the current frame, with no walk through the levels. The slot is returned as
// stored: an alias comes out as an alias.
TPsValue TPsLocalExpr::Eval(TPsRun &r) const {
    return r.Frame->Slots[Slot];
}

TPsValue *TPsLocalExpr::Ref(TPsRun &r) const {
    return &r.Frame->Slots[Slot];
}

// ---- operators ----

TPsValue TPsBinaryExpr::Eval(TPsRun &r) const {
    TPsValue a = L->Eval(r);
    if (Op == PsOps::And || Op == PsOps::Or) {
        // Only a Boolean left side can settle the result alone and leave the right side
        // unevaluated. With other types both sides are evaluated and combined by PsOps::Binary.
        if (a.T == TPsType::Boolean) {
            if (Op == PsOps::And && !a.B)
                return TPsValue(false);
            if (Op == PsOps::Or && a.B)
                return TPsValue(true);
        }
        return PsOps::Binary(Op, a, R->Eval(r));
    }
    TPsValue b = R->Eval(r);
    if (a.T == TPsType::Integer && b.T == TPsType::Integer) {
        const int64_t i = a.I, j = b.I;
        switch (Op) {
        case PsOps::Add:
            // Computed unsigned because signed overflow is undefined in C++. The result wraps
            // around: the largest Int64 plus 1 gives the smallest.
            return TPsValue(int64_t(uint64_t(i) + uint64_t(j)));
        case PsOps::Sub:
            return TPsValue(int64_t(uint64_t(i) - uint64_t(j)));
        case PsOps::Mul:
            return TPsValue(int64_t(uint64_t(i) * uint64_t(j)));
        case PsOps::Eq:
            return TPsValue(i == j);
        case PsOps::Ne:
            return TPsValue(i != j);
        case PsOps::Lt:
            return TPsValue(i < j);
        case PsOps::Le:
            return TPsValue(i <= j);
        case PsOps::Gt:
            return TPsValue(i > j);
        case PsOps::Ge:
            return TPsValue(i >= j);
        case PsOps::Mod:
            // Only a positive divisor is handled here. Zero and negative divisors, among them -1,
            // whose quotient with the smallest Int64 does not fit, go to PsOps::Binary. The
            // remainder takes the dividend's sign: -7 mod 3 is -1.
            if (j > 0)
                return TPsValue(i % j);
            break;
        case PsOps::IntDiv:
            if (j > 0)
                return TPsValue(i / j);
            break;
        default:
            break;
        }
    }
    // Reached for every other pair of types, and for the integer cases the switch leaves.
    return PsOps::Binary(Op, a, b);
}

TPsValue TPsUnaryExpr::Eval(TPsRun &r) const {
    const TPsValue v = E->Eval(r);
    return IsNot ? PsOps::Not(v) : PsOps::Negate(v);
}

// Builds the same pairs of bounds as the button sets of the dialogs: [1, 3..5] gives 1, 1, 3, 5.
// The bounds are neither sorted nor merged.
TPsValue TPsSetExpr::Eval(TPsRun &r) const {
    TPsValue s = PsNewArray(TPsArrayKind::Set, 0);
    auto &items = s.Array()->Items;
    items.reserve(Ranges.size() * 2);
    for (const auto &rg : Ranges) {
        TPsValue lo = rg.first->Eval(r);
        // A single member is evaluated once and copied, so a function call in a set is not made
        // twice.
        TPsValue hi = rg.second ? rg.second->Eval(r) : lo;
        items.push_back(std::move(lo));
        items.push_back(std::move(hi));
    }
    return s;
}

TPsValue TPsIsExpr::Eval(TPsRun &r) const {
    TPsValue v = E->Eval(r);
    if (v.T == TPsType::Ref)
        v = TPsValue(*v.P);
    // A nil reference or a freed object belongs to no class, so "is" answers False for both.
    const bool isObj = v.IsObject() && v.H && v.Obj()->Instance;
    const bool ok = isObj && v.Obj()->Class->InheritsFrom(Class);
    if (!As)
        return TPsValue(ok);
    // "as" lets nil through unchanged; any other value that is not an instance of the class raises
    // EInvalidCast.
    if (v.IsNil() || ok)
        return v;
    RunError(QStringLiteral("Transtypage incorrect en %1").arg(Class->Name()),
             QStringLiteral("EInvalidCast"));
}

// ---- arrays, strings, records ----

TPsValue TPsIndexExpr::Eval(TPsRun &r) const {
    TPsValue b = Base->Eval(r);
    if (b.T == TPsType::Ref)
        b = TPsValue(*b.P);
    const TPsValue ix = Index->Eval(r);
    if (b.T == TPsType::String) {
        const int64_t i = ix.ToInt();
        const QString &s = b.AsString();
        if (i < 1 || i > s.size())
            RunError(QStringLiteral("Indice hors limites : %1").arg(i), QStringLiteral("ERangeError"));
        // Texts are indexed from 1: in 'abc', 1 gives 'a' and 3 gives 'c'. Each element is one
        // UTF-16 unit of the QString.
        return TPsValue(QString(s.at(qsizetype(i - 1))));
    }
    if (b.IsArray())
        return b.Array()->Items[size_t(IndexOf(b.Array(), ix.ToInt()))];
    if (b.IsObject())
        return GetDefaultProperty(r, LiveObject(b, QStringLiteral("[]")), {ix});
    RunError(QStringLiteral("Tableau ou chaîne attendu"));
}

// Only array elements have an address. Null, for a character of a text or an object's default
// property, sends a caller to another way or to its own error message.
TPsValue *TPsIndexExpr::Ref(TPsRun &r) const {
    TPsValue *b = Base->Ref(r);
    if (!b)
        return nullptr;
    b = &b->Deref();
    if (!b->IsArray())
        return nullptr;
    const int64_t i = Index->Eval(r).ToInt();
    return &b->Array()->Items[size_t(IndexOf(b->Array(), i))];
}

void TPsIndexExpr::Assign(TPsRun &r, TPsValue v) const {
    // Three kinds of target are tried in turn: a character of a text, an element of an array, then
    // the default property of an object.
    TPsValue *b = Base->Ref(r);
    if (b) {
        b = &b->Deref();
        // An unassigned variable declared String takes the text path too, and so gets the index
        // and character checks of a text.
        if (b->T == TPsType::String ||
            (b->IsUnassigned() && Base->Type && Base->Type->Kind == TPsKind::String)) {
            const int64_t i = Index->Eval(r).ToInt();
            QString &s = b->MutableString();
            if (i < 1 || i > s.size())
                RunError(QStringLiteral("Indice hors limites : %1").arg(i), QStringLiteral("ERangeError"));
            const QString c = v.ToStr();
            if (c.size() != 1)
                RunError(QStringLiteral("Un caractère attendu"));
            s[qsizetype(i - 1)] = c.at(0);
            return;
        }
        if (b->IsArray()) {
            const int64_t i = Index->Eval(r).ToInt();
            b->Array()->Items[size_t(IndexOf(b->Array(), i))] = PsCoerce(Type, std::move(v));
            return;
        }
    }
    // Here the base is an object, or has no place of its own, such as a function's result. The
    // value is held in obj so that the object lives until the property is set.
    const TPsValue obj = Base->Eval(r);
    if (obj.IsObject()) {
        SetDefaultProperty(r, LiveObject(obj, QStringLiteral("[]")), {Index->Eval(r)}, std::move(v));
        return;
    }
    RunError(QStringLiteral("Impossible d'affecter une valeur à cette expression"));
}

// A record is stored as an array with one item per field, and Field is the position. The value is
// returned as a copy, so writing needs Ref instead.
TPsValue TPsFieldExpr::Eval(TPsRun &r) const {
    TPsValue b = Base->Eval(r);
    const TPsValue &rec = b.T == TPsType::Ref ? *b.P : b;
    if (!rec.IsArray() || size_t(Field) >= rec.Array()->Items.size())
        RunError(QStringLiteral("Enregistrement attendu"));
    return rec.Array()->Items[size_t(Field)];
}

// A base without a place answers null, as elsewhere, but a place that does not hold a record is an
// error at once.
TPsValue *TPsFieldExpr::Ref(TPsRun &r) const {
    TPsValue *b = Base->Ref(r);
    if (!b)
        return nullptr;
    b = &b->Deref();
    if (!b->IsArray() || size_t(Field) >= b->Array()->Items.size())
        RunError(QStringLiteral("Enregistrement attendu"));
    return &b->Array()->Items[size_t(Field)];
}

// ---- calls ----

TPsValue TPsCallExpr::Eval(TPsRun &r) const {
    // Script calls recurse on the native stack, so the depth is bounded here and endless recursion
    // becomes a script error instead of a crash.
    if (r.Frame->Depth >= r.MaxDepth)
        RunError(QStringLiteral("Dépassement de la pile d'appels"), QStringLiteral("EStackOverflow"));
    std::pair<int, int> saved;
    const int size = R->FrameSize;
    TPsValue *vals = r.Stack->Push(size, saved);
    TPsFrame f;
    f.Slots = vals;
    f.Routine = R;
    f.Caller = r.Frame;
    f.Depth = r.Frame->Depth + 1;
    // Gives back the frame and the slots however the call ends, by return or by exception. It is
    // set up right after the push, as evaluating the arguments can already fail.
    struct TGuard {
        TPsRun &r;
        TPsFrame *caller;
        int size;
        std::pair<int, int> saved;
        ~TGuard() {
            r.Frame = caller;
            r.Stack->Pop(size, saved);
        }
    } guard{r, r.Frame, size, saved};
    // Holds the containers of var arguments until the body has finished; it is destroyed before
    // the guard pops the slots.
    std::vector<TPsValue> keep;
    for (size_t k = 0; k < Args.size(); ++k) {
        const TPsParamInfo &p = R->Params[k];
        if (p.Mode == TPsParamMode::Var || p.Mode == TPsParamMode::Out) {
            KeepContainers(r, Args[k].get(), keep);
            TPsValue *target = Args[k]->Ref(r);
            if (!target)
                RunError(QStringLiteral("Variable attendue"));
            // Ref has already looked through a ByRef variable, so a var parameter passed on as var
            // points to the original variable and not to another alias.
            vals[k] = TPsValue::RefTo(target);
        } else {
            vals[k] = PsCoerce(p.Type, Args[k]->Eval(r));
        }
    }
    // The locals listed get their type's default. Any other slot is still unassigned, as Pop left
    // it.
    for (const auto &init : R->LocalInits)
        vals[init.first] = init.second->Default();
    // Finds the frame of the enclosing routine for a nested one. For a routine of level 2, a
    // caller of level 1 is that frame itself; a sibling or a recursive call of level 2 leads to it
    // through its own static link.
    if (R->Level > 1) {
        TPsFrame *s = r.Frame;
        while (s && s->Level() > R->Level - 1)
            s = s->Static;
        f.Static = s;
    }
    // Each activation gets its own number, so two calls of the same routine at the same depth can
    // be told apart.
    f.Serial = r.NextSerial++;
    // The switch comes only now: the arguments had to be evaluated in the caller's frame, where
    // their variables live.
    r.Frame = &f;
    const auto *body = static_cast<const TPsCompoundStmt *>(R->Body.get());
    // The flow answered is dropped: an Exit has done its work once the body stops.
    RunList(r, body->List);
    // The result is moved out before the guard clears the slots. A procedure answers an unassigned
    // value.
    return R->IsFunction ? std::move(vals[R->ResultSlot]) : TPsValue();
}

TPsValue TPsHostCallExpr::Eval(TPsRun &r) const {
    TPsCall c;
    c.K = TPsCall::Function;
    c.Name = UpperName;
    c.Script = r.Script;
    HostArgs(r, &F->Sig.Params, Args, c.Args);
    // Declared after c, so it is destroyed first, while the arguments it may have to give back
    // still exist. WriteBack has run by then if the callback succeeded.
    THostLoans loans(r, &F->Sig.Params, Args, c.Args);
    TPsValue v = F->Callback(c);
    WriteBack(r, &F->Sig.Params, Args, c.Args);
    return v;
}

TPsValue TPsMemberExpr::Eval(TPsRun &r) const {
    // Evaluated once and kept through the call: an object a function or property answers lives
    // only as long as this value.
    const TPsValue keep(Base->Eval(r));
    TPsObj *o = LiveObject(keep, Shown);
    const TPsClass *owner = nullptr;
    // Members are looked up at run time in the class of the actual object, so those of a
    // descendant are found whatever type the variable was declared with. The name is in capitals
    // in Name, and as to be shown in Shown.
    const TPsMember *m = o->Class->Find(Name, &owner);
    if (!m)
        RunError(QStringLiteral("Membre inconnu de %1 : %2").arg(o->Class->Name(), Shown));
    TPsCall c;
    c.Name = Name;
    c.Class = owner;
    c.Instance = o->Instance;
    c.Object = o;
    c.Script = r.Script;
    const std::vector<TPsParamDecl> *params = nullptr;
    if (m->K == TPsMember::Property) {
        c.K = TPsCall::GetProperty;
    } else {
        c.K = TPsCall::Method;
        params = &m->Sig.Params;
        // The count can only be checked now that the member is known. With three parameters, one
        // of them with a default, two or three arguments are accepted.
        if (Args.size() > params->size() ||
            std::count_if(params->begin(), params->end(),
                          [](const TPsParamDecl &p) { return !p.HasDefault; }) > int64_t(Args.size()))
            RunError(QStringLiteral("Nombre de paramètres incorrect : %1").arg(Shown));
    }
    HostArgs(r, params, Args, c.Args);
    // Missing trailing arguments are filled in, so the host finds every declared parameter at its
    // position.
    if (params)
        for (size_t k = c.Args.size(); k < params->size(); ++k)
            c.Args.push_back((*params)[k].Default);
    THostLoans loans(r, params, Args, c.Args);
    TPsValue v = owner->Dispatch()(c);
    WriteBack(r, params, Args, c.Args);
    return v;
}

// The new value has already been computed when this runs. All the checks come before the host is
// called, so a refused assignment changes nothing in the object.
void TPsMemberExpr::Assign(TPsRun &r, TPsValue v) const {
    const TPsValue keep(Base->Eval(r));
    TPsObj *o = LiveObject(keep, Shown);
    const TPsClass *owner = nullptr;
    const TPsMember *m = o->Class->Find(Name, &owner);
    if (!m)
        RunError(QStringLiteral("Membre inconnu de %1 : %2").arg(o->Class->Name(), Shown));
    if (m->K != TPsMember::Property)
        RunError(QStringLiteral("Impossible d'affecter une valeur à cette expression"));
    if (m->ReadOnly)
        RunError(QStringLiteral("Propriété en lecture seule : %1").arg(Shown));
    TPsCall c;
    c.K = TPsCall::SetProperty;
    c.Name = Name;
    c.Class = owner;
    c.Instance = o->Instance;
    c.Object = o;
    c.Script = r.Script;
    HostArgs(r, nullptr, Args, c.Args);
    // Only the simple types PsHostParamType knows lead to a conversion; a value for a property of
    // another type, such as a class, is passed as it is.
    if (const TPsTypeInfo *t = PsHostParamType(m->TypeName))
        v = PsCoerce(t, std::move(v));
    c.Value = std::move(v);
    owner->Dispatch()(c);
}

// The call carries the class the script named, while the dispatcher is that of the class declaring
// the constructor. An inherited constructor can thus tell which class to create. No instance is
// set, as there is none yet.
TPsValue TPsConstructExpr::Eval(TPsRun &r) const {
    const TPsClass *owner = nullptr;
    const TPsMember *m = Class->Find(Name, &owner);
    TPsCall c;
    c.K = TPsCall::Constructor;
    c.Name = Name;
    c.Class = Class;
    c.Script = r.Script;
    HostArgs(r, &m->Sig.Params, Args, c.Args);
    return owner->Dispatch()(c);
}

TPsValue TPsBuiltinExpr::Eval(TPsRun &r) const {
    if (Which == Cast) {
        TPsValue v = Args[0]->Eval(r);
        // A cast to a class only unwraps the value and makes no test of the object's class, unlike
        // "as" in TPsIsExpr. Casts to other types convert.
        if (Elem && Elem->Kind == TPsKind::Class)
            return v.T == TPsType::Ref ? TPsValue(*v.P) : v;
        return PsCoerce(Elem, std::move(v));
    }
    // SetLength(var a, n)
    TPsValue *p = Args[0]->Ref(r);
    if (!p)
        RunError(QStringLiteral("Variable attendue"));
    p = &p->Deref();
    // A negative length counts as 0 and empties the variable.
    int64_t n = Args[1]->Eval(r).ToInt();
    if (n < 0)
        n = 0;
    // The declared type matters as well as the value: a String variable still unassigned must
    // become a text, not an array.
    const bool text = p->T == TPsType::String || (Args[0]->Type && (Args[0]->Type->Kind == TPsKind::String));
    if (text) {
        // The size is checked before any memory is asked for. A longer text is padded with spaces:
        // 'ab' set to 4 ends in two spaces; a shorter one is cut.
        PsCheckTextSize(n, p);
        QString &s = p->MutableString();
        s.resize(qsizetype(n), QLatin1Char(' '));
        PsCount(*p);
        return TPsValue();
    }
    // Anything that is not a dynamic array yet, an unassigned variable included, is replaced with
    // an empty one.
    if (!p->IsArray() || p->Array()->Kind != TPsArrayKind::Dynamic)
        *p = PsNewArray(TPsArrayKind::Dynamic, 0);
    else if (p->Array()->Refs > 1) { // another variable shares it: it keeps its own
        TPsValue copy = PsNewArray(TPsArrayKind::Dynamic, 0);
        copy.Array()->Items = p->Array()->Items;
        *p = std::move(copy);
    }
    PsCheckArraySize(n, p);
    auto &items = p->Array()->Items;
    // The old size tells which items are new: growing from 2 to 5 fills positions 2 to 4 with the
    // element type's default and keeps the first two. When shrinking, the loop has nothing to do.
    const size_t old = items.size();
    items.resize(size_t(n));
    PsCount(*p);
    if (Elem)
        for (size_t k = old; k < items.size(); ++k)
            items[k] = Elem->Default();
    return TPsValue();
}

// ---- statements ----

TPsFlow TPsCompoundStmt::Exec(TPsRun &r) const {
    return RunList(r, List);
}

namespace {

// Two designators of the same storage, read without side effects: variables, their fields, and
// elements at a constant or variable index.
bool SameStorage(const TPsExpr *a, const TPsExpr *b) {
    // Answers True only when certain. A False costs no more than the faster append, since the
    // assignment then runs in the ordinary way.
    if (const auto *x = dynamic_cast<const TPsLocalExpr *>(a)) {
        const auto *y = dynamic_cast<const TPsLocalExpr *>(b);
        return y && x->Slot == y->Slot;
    }
    if (const auto *x = dynamic_cast<const TPsVarExpr *>(a)) {
        const auto *y = dynamic_cast<const TPsVarExpr *>(b);
        return y && x->Level == y->Level && x->Slot == y->Slot && x->ByRef == y->ByRef &&
               x->UseLevel == y->UseLevel;
    }
    if (const auto *x = dynamic_cast<const TPsHostVarExpr *>(a)) {
        const auto *y = dynamic_cast<const TPsHostVarExpr *>(b);
        return y && x->P == y->P;
    }
    if (const auto *x = dynamic_cast<const TPsFieldExpr *>(a)) {
        const auto *y = dynamic_cast<const TPsFieldExpr *>(b);
        return y && x->Field == y->Field && SameStorage(x->Base.get(), y->Base.get());
    }
    if (const auto *x = dynamic_cast<const TPsIndexExpr *>(a)) {
        const auto *y = dynamic_cast<const TPsIndexExpr *>(b);
        if (!y || !SameStorage(x->Base.get(), y->Base.get()))
            return false;
        // A constant index matches only a constant of the same type and value. a[1] and a[i] count
        // as different, even if i is 1 at run time.
        const auto *cx = dynamic_cast<const TPsConstExpr *>(x->Index.get());
        const auto *cy = dynamic_cast<const TPsConstExpr *>(y->Index.get());
        if (cx || cy)
            return cx && cy && cx->V.T == cy->V.T && PsOps::Equal(cx->V, cy->V);
        // The index must be a simple variable: a[b[0]] and a[r.f] are refused even when both sides
        // are written alike.
        return SameStorage(x->Index.get(), y->Index.get()) &&
               !dynamic_cast<const TPsIndexExpr *>(x->Index.get()) &&
               !dynamic_cast<const TPsFieldExpr *>(x->Index.get());
    }
    return false;
}

// An unassigned value joins as a text does; any other type has to go through the operators' own
// rules.
bool Textual(const TPsValue &v) {
    return v.T == TPsType::String || v.T == TPsType::Unassigned;
}

TPsValue Joined(const TPsValue &AHead, const QVarLengthArray<TPsValue, 4> &AParts) {
    // The total is known and checked before anything is allocated, and the text is reserved once:
    // a head of 5 with parts of 2 and 3 reserves 10.
    qsizetype n = AHead.AsString().size();
    for (const TPsValue &p : AParts)
        n += p.AsString().size();
    PsCheckTextSize(n);
    QString s;
    s.reserve(n);
    s += AHead.AsString();
    for (const TPsValue &p : AParts)
        s += p.AsString();
    return TPsValue(s);
}

} // namespace

// Recognises s := s + a + b once, ahead of execution, and lists the operands to append. If the
// shape does not fit, Appended stays empty and the statement runs as a plain assignment.
void PsFindAppend(TPsAssignStmt &AStmt) {
    // For a number, + is an addition, so a target of a known type other than String or Variant is
    // left alone.
    if (AStmt.Type && AStmt.Type->Kind != TPsKind::String && AStmt.Type->Kind != TPsKind::Variant)
        return;
    std::vector<const TPsExpr *> parts;
    const TPsExpr *e = AStmt.Value.get();
    while (const auto *b = dynamic_cast<const TPsBinaryExpr *>(e)) {
        if (b->Op != PsOps::Add)
            return;
        // The tree is ((s + a) + b), so the walk meets b, then a, and ends on s. In s + (a + b)
        // the bracket is a single part.
        parts.push_back(b->R.get());
        e = b->L.get();
    }
    if (parts.empty() || !SameStorage(e, AStmt.Target.get()))
        return;
    // Reversed to evaluation order: b, a becomes a, b. The pointers lead into the statement's own
    // Value tree, which must stay in place.
    AStmt.Appended.assign(parts.rbegin(), parts.rend());
}

// A simple local is written straight into its frame slot; other targets go through Assign. A local
// without a declared type takes Copied() instead of a conversion.
void TPsAssignStmt::Store(TPsRun &r, TPsValue v) const {
    if (LocalSlot >= 0)
        r.Frame->Slots[LocalSlot] = Type ? PsCoerce(Type, std::move(v)) : v.Copied();
    else
        Target->Assign(r, PsCoerce(Type, std::move(v)));
}

// Evaluates as ((s + a) + b): s is read first, then a, then b, and a value that is not a text
// falls back to the operators' rules. When every operand is a text and the target still holds
// the text read at first (an operand may have changed it), the operands are appended to it.
TPsFlow TPsAssignStmt::ExecAppend(TPsRun &r) const {
    TPsValue head = Target->Eval(r);
    // The target, a Variant for instance, may hold a number or nothing. The whole expression is
    // then evaluated normally; reading the target twice does no harm, as SameStorage accepts only
    // designators without side effects.
    if (head.T != TPsType::String) {
        Store(r, Value->Eval(r));
        return TPsFlow::Normal;
    }
    QVarLengthArray<TPsValue, 4> parts;
    for (size_t k = 0; k < Appended.size(); ++k) {
        TPsValue v = Appended[k]->Eval(r);
        if (v.T == TPsType::Ref)
            v = TPsValue(*v.P);
        if (Textual(v)) {
            parts.push_back(std::move(v));
            continue;
        }
        // First operand that is not a text: what was gathered so far is joined and the rest goes
        // on with the operators, from left to right. With s = 'a' and the operands 'b', 5, 'c',
        // this adds 5 to 'ab', then 'c' to the result. No operand is evaluated twice.
        TPsValue acc = PsOps::Binary(PsOps::Add, Joined(head, parts), v);
        for (++k; k < Appended.size(); ++k)
            acc = PsOps::Binary(PsOps::Add, acc, Appended[k]->Eval(r));
        Store(r, std::move(acc));
        return TPsFlow::Normal;
    }
    TPsValue *p = Target->Ref(r);
    // An operand may be a function that assigned the target meanwhile. The result must still start
    // from the text read at first, so a new text is built from head and stored.
    if (!p || p->T != TPsType::String || p->H != head.H) {
        Store(r, Joined(head, parts));
        return TPsFlow::Normal;
    }
    head = TPsValue(); // the target is then the text's only holder, unless a copy shares it
    // In s := s + s the part still holds the old text, so the change is made on a copy and the
    // part is not altered while it is being appended.
    QString &s = p->MutableString();
    int64_t taille = s.size();
    for (const TPsValue &v : parts)
        taille += v.AsString().size();
    PsCheckTextSize(taille, p); // a text may not grow past the bound of one value, nor the run's
    for (const TPsValue &v : parts)
        s += v.AsString();
    PsCount(*p);
    return TPsFlow::Normal;
}

TPsFlow TPsAssignStmt::Exec(TPsRun &r) const {
    if (!Appended.empty())
        return ExecAppend(r);
    // Short way for a simple local, with the same effect as Store.
    if (LocalSlot >= 0) {
        TPsValue v = Value->Eval(r);
        r.Frame->Slots[LocalSlot] = Type ? PsCoerce(Type, std::move(v)) : v.Copied();
        return TPsFlow::Normal;
    }
    // The right side is evaluated and converted before the target's place is looked for, so a
    // function called there may resize the array being assigned.
    Target->Assign(r, PsCoerce(Type, Value->Eval(r)));
    return TPsFlow::Normal;
}

TPsFlow TPsIfStmt::Exec(TPsRun &r) const {
    const TPsValue c = Cond->Eval(r);
    const bool yes = c.T == TPsType::Boolean ? c.B : c.ToBool();
    const TPsStmt *s = yes ? Then.get() : Else.get();
    return s ? PsRunStmt(r, s) : TPsFlow::Normal;
}

// The selector is evaluated once and the labels are tried in written order; the first hit wins.
// With no hit and no else part, nothing runs.
TPsFlow TPsCaseStmt::Exec(TPsRun &r) const {
    const TPsValue v = Selector->Eval(r);
    for (const Branch &b : Branches)
        for (const auto &l : b.Labels) {
            // Each label is a pair of bounds. Equal bounds mean a single value, tested for
            // equality; 1..5 accepts 3 because it lies between both, ends included.
            const bool hit = PsOps::Compare(l.first, l.second) == 0
                                 ? PsOps::Equal(v, l.first)
                                 : PsOps::Compare(v, l.first) >= 0 && PsOps::Compare(v, l.second) <= 0;
            if (hit)
                return b.Body ? PsRunStmt(r, b.Body.get()) : TPsFlow::Normal;
        }
    return Else ? PsRunStmt(r, Else.get()) : TPsFlow::Normal;
}

namespace {
// A stop asked is seen at each turn of a loop too: a loop whose body has no statement of its own
// ("while True do ;", "repeat until False") would otherwise never reach one.
void CheckStop(const TPsRun &r) {
    // Slow is read first, so an ordinary turn costs one relaxed read. Terminated is noticed only
    // if Slow was raised too.
    if (r.Slow->load(std::memory_order_relaxed) && r.Terminated->load())
        throw EPsTerminate{};
}
} // namespace

TPsFlow TPsForStmt::Exec(TPsRun &r) const {
    // Both bounds and the variable's place are worked out once, before the first turn: changing a
    // variable used in a bound has no effect on the number of turns.
    const int64_t from = From->Eval(r).ToInt();
    const int64_t to = To->Eval(r).ToInt();
    TPsValue *var = Var->Ref(r);
    // An empty range leaves the loop variable untouched.
    if (Down ? from < to : from > to)
        return TPsFlow::Normal;
    // The count is kept in i, apart from the script's variable, which is rewritten at each turn: a
    // body that assigns it does not change the number of turns.
    for (int64_t i = from;; Down ? --i : ++i) {
        CheckStop(r);
        *var = TPsValue(i);
        if (Body) {
            const TPsFlow f = PsRunStmt(r, Body.get());
            if (f == TPsFlow::Break)
                break;
            if (f == TPsFlow::Exit)
                return f;
        }
        // Tested before stepping, so a bound at the very end of the Int64 range cannot overflow.
        // After 1 to 3 the variable stays at 3.
        if (i == to)
            break;
    }
    return TPsFlow::Normal;
}

TPsFlow TPsWhileStmt::Exec(TPsRun &r) const {
    for (;;) {
        CheckStop(r);
        const TPsValue c = Cond->Eval(r);
        if (!(c.T == TPsType::Boolean ? c.B : c.ToBool()))
            break;
        if (Body) {
            // Break is consumed by this loop and Exit is passed up to the routine; any other flow
            // leads to the next test of the condition.
            const TPsFlow f = PsRunStmt(r, Body.get());
            if (f == TPsFlow::Break)
                break;
            if (f == TPsFlow::Exit)
                return f;
        }
    }
    return TPsFlow::Normal;
}

TPsFlow TPsRepeatStmt::Exec(TPsRun &r) const {
    for (;;) {
        CheckStop(r);
        // The body is a bare list, run before the condition is first tested. A flow other than
        // Break or Exit still reaches the test below.
        const TPsFlow f = RunList(r, Body);
        if (f == TPsFlow::Break)
            break;
        if (f == TPsFlow::Exit)
            return f;
        const TPsValue c = Cond->Eval(r);
        if (c.T == TPsType::Boolean ? c.B : c.ToBool())
            break;
    }
    return TPsFlow::Normal;
}

// An exit with a value stores it in the routine's result first; TPsCallExpr then reads it from the
// result slot.
TPsFlow TPsFlowStmt::Exec(TPsRun &r) const {
    if (Result)
        ResultVar->Assign(r, PsCoerce(ResultVar->Type, Result->Eval(r)));
    return Flow;
}

// Each designator is evaluated once into a hidden variable, in order, and the body works through
// those. The local keep lives until the body ends, which holds the containers for as long as the
// aliases are used.
TPsFlow TPsWithStmt::Exec(TPsRun &r) const {
    std::vector<TPsValue> keep;
    for (const auto &t : Temps) {
        TPsValue *slot = t.first->Ref(r);
        // A record is aliased so that assignments in the body change the original; any other
        // value, such as an object, is stored in the slot.
        if (t.first->Type && t.first->Type->Kind == TPsKind::Record) {
            KeepContainers(r, t.second.get(), keep);
            // The record itself is kept as well as its containers, because the alias points to the
            // value that holds its fields.
            if (TPsValue *whole = t.second->Ref(r))
                keep.push_back(whole->Deref());
            TPsValue *rec = t.second->Ref(r);
            if (!rec)
                RunError(QStringLiteral("Variable attendue"));
            *slot = TPsValue::RefTo(&rec->Deref());
        } else {
            *slot = t.second->Eval(r);
        }
    }
    return Body ? PsRunStmt(r, Body.get()) : TPsFlow::Normal;
}

// Only exceptions derived from std::exception are caught; anything else goes on to the outer
// levels without reaching a handler.
TPsFlow TPsTryExceptStmt::Exec(TPsRun &r) const {
    const TPsFrame *frame = r.Frame;
    try {
        return RunList(r, Body);
    } catch (const std::exception &e) {
        r.Frame = const_cast<TPsFrame *>(frame);
        // Cleared so that an error raised inside the handler records its own position.
        r.ErrPosSet = false;
        TPsValue obj = PsExceptionObject(r.Script, e);
        const TPsClass *cls = obj.IsObject() && obj.H ? obj.Obj()->Class : nullptr;
        const Handler *chosen = nullptr;
        // Handlers are tried in written order and one without a class takes everything, so a
        // general handler hides those after it. When no exception object could be made, only such
        // a handler can match.
        for (const Handler &h : Handlers)
            if (!h.Class || (cls && cls->InheritsFrom(h.Class))) {
                chosen = &h;
                break;
            }
        if (!chosen && !HasElse)
            throw;
        // The exception being handled is put on a stack, where a bare "raise" finds it. With
        // nested handlers the last entry belongs to the innermost one.
        r.Handling.push_back(std::current_exception());
        // The entry is removed even when the handler fails or raises again; otherwise a later bare
        // "raise" would find an exception already dealt with.
        struct TPopGuard {
            TPsRun &r;
            ~TPopGuard() { r.Handling.pop_back(); }
        } pop{r};
        if (chosen) {
            if (chosen->Var)
                chosen->Var->Assign(r, obj);
            return chosen->Body ? PsRunStmt(r, chosen->Body.get()) : TPsFlow::Normal;
        }
        return RunList(r, ElseBody);
    }
}

TPsFlow TPsTryFinallyStmt::Exec(TPsRun &r) const {
    TPsFlow flow;
    TPsFrame *frame = r.Frame;
    try {
        flow = RunList(r, Body);
    } catch (...) {
        r.Frame = frame;
        // The finally part may contain a try/except of its own, which clears the recorded
        // position. It is saved here and restored, so the original error keeps its place.
        const bool had = r.ErrPosSet;
        const TPsPos pos = r.ErrPos;
        // The flow is ignored here: an exit in the finally part does not stop the exception. A new
        // error raised there replaces the one on its way.
        RunList(r, Finally);
        r.ErrPosSet = had;
        r.ErrPos = pos;
        throw;
    }
    const TPsFlow f2 = RunList(r, Finally);
    // Without an exception, a Break or Exit of the finally part wins; otherwise the body's own
    // flow goes on as if the finally part were not there.
    return f2 != TPsFlow::Normal ? f2 : flow;
}

TPsFlow TPsRaiseStmt::Exec(TPsRun &r) const {
    // A bare "raise" throws the exception being handled again, the same one, so its object and
    // message are kept.
    if (!E) {
        if (r.Handling.empty())
            RunError(QStringLiteral("Aucune exception à relancer"));
        std::rethrow_exception(r.Handling.back());
    }
    TPsValue v = E->Eval(r);
    if (v.T == TPsType::Ref)
        v = TPsValue(*v.P);
    const TPsClass *exc = r.Script ? r.Script->FindClass(QStringLiteral("Exception")) : nullptr;
    // Only a live instance of Exception or a descendant may be raised: the cast below relies on
    // such instances being TPsExceptionData.
    if (!v.IsObject() || !v.H || !v.Obj()->Instance || !exc || !v.Obj()->Class->InheritsFrom(exc))
        RunError(QStringLiteral("Objet exception attendu"));
    const auto *data = static_cast<const TPsExceptionData *>(v.Obj()->Instance);
    // Read before v is moved into the exception, as it can no longer be asked afterwards.
    const QString name = v.Obj()->Class->Name();
    throw EPsRaised(data->Message, std::move(v), name);
}

// Gives a handler the script object for a caught error. One raised by the script comes back as the
// very object it raised, so its class and identity hold.
TPsValue PsExceptionObject(TPascalScript *AScript, const std::exception &E) {
    if (const auto *raised = dynamic_cast<const EPsRaised *>(&E))
        return raised->Object();
    const TPsClass *exc = AScript ? AScript->FindClass(QStringLiteral("Exception")) : nullptr;
    if (!exc)
        return TPsValue::Nil();
    const TPsClass *cls = exc;
    // An error from the host takes the script class bearing its class name, if one is registered
    // and descends from Exception; failing that, it is a plain Exception. This is how "on
    // ERangeError" can catch a bad index.
    if (const auto *ours = dynamic_cast<const Exception *>(&E)) {
        const TPsClass *named = AScript->FindClass(ours->ClassName());
        if (named && named->InheritsFrom(exc))
            cls = named;
    }
    // The new value owns this data and frees it through the function passed with it, which must
    // cast back to the exact type allocated here.
    auto *data = new TPsExceptionData{MessageException(E)};
    return TPsValue::Object(cls, data, [](void *p) { delete static_cast<TPsExceptionData *>(p); });
}
