// Symbols of the compiler: scopes, slots, types and the resolution of names to variables,
// routines, host functions and host classes.

#include "platform/pascal/PascalCompiler.h"
#include "platform/pascal/PascalScript.h"

// ---- types ----

TPsValue TPsTypeInfo::Default() const {
    // Every call builds its value anew, nested items included, so two variables of one record or
    // array type do not start out with the same storage. Variant has no start value of its own and
    // leaves the switch for the plain TPsValue() at the end.
    switch (Kind) {
    case TPsKind::Integer:
        return TPsValue(int64_t(0));
    case TPsKind::Double:
        return TPsValue(0.0);
    case TPsKind::String:
    case TPsKind::Char:
        return TPsValue(QString());
    case TPsKind::Boolean:
        return TPsValue(false);
    case TPsKind::DateTime:
        return TPsValue::DateTime(0);
    case TPsKind::Record: {
        // Items are pushed in the order of Fields, so the number FieldIndex returns for a name is
        // also the position of that field's item. RecordType is a raw pointer to this type, which
        // therefore has to outlive the value.
        TPsValue v = PsNewArray(TPsArrayKind::Record, 0);
        v.Array()->RecordType = this;
        for (const auto &f : Fields)
            v.Array()->Items.push_back(f.second->Default());
        PsCount(v);
        return v;
    }
    case TPsKind::StaticArray: {
        // The count goes through the check before the reserve and the loop use it. For array[3..7]
        // it is 7 - 3 + 1 = 5 items, and Low = 3 is handed to the new array, as item 0 stands for
        // index 3.
        PsCheckArraySize(High - Low + 1);
        TPsValue v = PsNewArray(TPsArrayKind::Static, 0, Low);
        v.Array()->Items.reserve(size_t(High - Low + 1));
        // Default() is called again for each index and not once for all, since an element may
        // itself be a record or an array that needs its own items.
        for (int64_t k = Low; k <= High; ++k)
            v.Array()->Items.push_back(Elem->Default());
        PsCount(v);
        return v;
    }
    case TPsKind::DynArray:
        return PsNewArray(TPsArrayKind::Dynamic, 0);
    case TPsKind::Set:
        return PsNewArray(TPsArrayKind::Set, 0);
    case TPsKind::Class:
        return TPsValue::Nil();
    case TPsKind::Variant:
        break;
    }
    return TPsValue();
}

// Names are compared exactly, so the caller passes the name in upper case. The answer is -1 when
// the record has no such field, and callers test for that before they index Fields with it.
int TPsTypeInfo::FieldIndex(const QString &AUpper) const {
    for (size_t k = 0; k < Fields.size(); ++k)
        if (Fields[k].first == AUpper)
            return int(k);
    return -1;
}

// Brings a value to the declared type of its target. Simple kinds are converted only when the tag
// differs, records and static arrays go through Copied(), while dynamic arrays, sets and objects
// are handed on as they are.
TPsValue PsCoerce(const TPsTypeInfo *AType, TPsValue v) {
    // The tests below look at v.T directly, so a reference is first replaced by the value it
    // points to.
    if (v.T == TPsType::Ref)
        v = TPsValue(*v.P);
    if (!AType)
        return v.Copied();
    switch (AType->Kind) {
    case TPsKind::Variant:
        return v.Copied();
    case TPsKind::Integer:
        return v.T == TPsType::Integer ? v : TPsValue(v.ToInt());
    case TPsKind::Double:
        return v.T == TPsType::Double ? v : TPsValue(v.ToDouble());
    case TPsKind::String:
    case TPsKind::Char:
        return v.T == TPsType::String ? v : TPsValue(v.ToStr());
    case TPsKind::Boolean:
        return v.T == TPsType::Boolean ? v : TPsValue(v.ToBool());
    case TPsKind::DateTime: {
        if (v.T == TPsType::DateTime)
            return v;
        if (v.T == TPsType::String) {
            double d = 0;
            if (!PsTryStrToDateTime(v.AsString(), d))
                throw EPascalError(QStringLiteral("« %1 » n'est pas une date correcte").arg(v.AsString()),
                                   QStringLiteral("EConvertError"));
            return TPsValue::DateTime(d);
        }
        return TPsValue::DateTime(v.ToDouble());
    }
    case TPsKind::Record:
    case TPsKind::StaticArray:
        // A value that is not an array cannot fill a record or static array, so it is refused by
        // type name. Unlike the dynamic kinds below, nil and unassigned get no default here.
        if (!v.IsArray())
            PsOps::ConvertError(v, AType->Name);
        return v.Copied();
    case TPsKind::DynArray:
    case TPsKind::Set:
        // Nil or an unassigned value counts as empty and gives a new empty array or set, so the
        // target always holds an array afterwards.
        if (v.IsUnassigned() || v.IsNil())
            return AType->Default();
        if (!v.IsArray())
            PsOps::ConvertError(v, AType->Name);
        return v;
    case TPsKind::Class:
        if (v.IsUnassigned())
            return TPsValue::Nil();
        if (!v.IsObject())
            PsOps::ConvertError(v, AType->Name);
        return v;
    }
    return v;
}

// ---- compiler ----

TPsCompiler::TPsCompiler(TPascalScript *AScript, TPsProgram &AProgram) : FScript(AScript), FProg(AProgram) {}

// Without a script there are no host classes, and the answer is null instead of a failure.
const TPsClass *TPsCompiler::FindClass(const QString &AName) const {
    return FScript ? FScript->FindClass(AName) : nullptr;
}

// The program owns the scope through a unique_ptr, so the returned pointer stays valid while the
// Scopes vector grows. The scope is not made current here and its NextSlot is not set; the caller
// does both before anything is declared in it.
TPsScope *TPsCompiler::NewScope(TPsRoutine *ARoutine) {
    auto s = std::make_unique<TPsScope>();
    s->Parent = FScope;
    s->Routine = ARoutine;
    s->Level = ARoutine ? ARoutine->Level : 0;
    FProg.Scopes.push_back(std::move(s));
    return FProg.Scopes.back().get();
}

// Names are keyed in upper case because Pascal ignores case. Only the current scope is searched
// for a duplicate, so a routine may declare a name that an outer scope already has and hide it.
void TPsCompiler::Declare(const QString &AName, const TPsPos &APos, TPsSymbol s) {
    const QString up = AName.toUpper();
    if (FScope->Symbols.contains(up))
        Fail(APos, QStringLiteral("Identificateur redéclaré : %1").arg(AName));
    s.Level = FScope->Level;
    FScope->Symbols.insert(up, s);
}

TPsSymbol TPsCompiler::DeclareVar(const QString &AName, const TPsPos &APos, const TPsTypeInfo *AType,
                                  bool AByRef) {
    TPsSymbol s;
    s.K = TPsSymbol::SVar;
    s.Type = AType;
    s.ByRef = AByRef;
    // The counter is reached through a pointer, so the frame size grows with each declaration:
    // with the counter at 3, the variable gets slot 3 and the counter becomes 4.
    s.Slot = (*FScope->NextSlot)++;
    Declare(AName, APos, s);
    // Declare received the symbol by value and stamped the level on its own copy. The one returned
    // needs it too, as VarAccess chooses the kind of access by level.
    s.Level = FScope->Level;
    // Slots that need a typed start value are listed with the routine or with the program.
    // By-reference parameters are left out, since they stand for the caller's variable, and so are
    // variants and untyped variables.
    if (!AByRef && AType && AType->Kind != TPsKind::Variant) {
        if (FScope->Routine)
            FScope->Routine->LocalInits.emplace_back(s.Slot, AType);
        else
            FProg.GlobalInits.emplace_back(s.Slot, AType);
    }
    return s;
}

// Takes a slot without entering a name, so script text cannot reach it or clash with it. No start
// value is recorded either: the code that asks for the slot must store into it before reading it.
TPsExprPtr TPsCompiler::HiddenVar(const TPsTypeInfo *AType, TPsSymbol *AOut) {
    // An expression compiled alone works in a scope lent to it, and a new slot would move that
    // scope's counter.
    if (FExpressionOnly)
        Fail(QStringLiteral("Instruction interdite dans une évaluation"));
    TPsSymbol s;
    s.K = TPsSymbol::SVar;
    s.Type = AType;
    s.Slot = (*FScope->NextSlot)++;
    s.Level = FScope->Level;
    *AOut = s;
    return VarAccess(s, Tok().Pos);
}

// Expects an upper-case name and searches from the innermost scope outwards, then the host's
// variables, functions and classes. A script declaration thus hides a host one of the same name.
const TPsSymbol *TPsCompiler::Lookup(const QString &AUpper) const {
    for (const TPsScope *s = FScope; s; s = s->Parent) {
        auto it = s->Symbols.constFind(AUpper);
        if (it != s->Symbols.cend())
            return &*it;
    }
    // One symbol per thread serves all host results and the next Lookup overwrites it, so a caller
    // that goes on compiling has to copy the result first.
    static thread_local TPsSymbol tmp;
    tmp = TPsSymbol();
    if (FScript) {
        if (TPascalScript::THostVar *v = FScript->FindHostVar(AUpper)) {
            // A constant is later built into the expression from Value, so the compiled code does
            // not look it up again. A variable is reached through Host, which means the THostVar
            // must stay at its address as long as the compiled code is in use.
            tmp.K = v->IsConst ? TPsSymbol::SConst : TPsSymbol::SHostVar;
            tmp.Host = &v->Value;
            tmp.Value = v->Value;
            return &tmp;
        }
        if (const TPsFunction *f = FScript->FindFunction(AUpper)) {
            tmp.K = TPsSymbol::SHostFunc;
            tmp.Func = f;
            return &tmp;
        }
        if (const TPsClass *c = FScript->FindClass(AUpper)) {
            tmp.K = TPsSymbol::SHostClass;
            tmp.Class = c;
            return &tmp;
        }
    }
    // True and False are tried last and are no reserved words here, so a scope or the host may
    // define those names itself.
    if (AUpper == QLatin1String("TRUE") || AUpper == QLatin1String("FALSE")) {
        tmp.K = TPsSymbol::SConst;
        tmp.Value = TPsValue(AUpper == QLatin1String("TRUE"));
        return &tmp;
    }
    return nullptr;
}

// The program owns the type, and the pointer stays valid when more types are added. Only Kind is
// set; the caller fills in the rest.
TPsTypeInfo *TPsCompiler::NewType(TPsKind AKind) {
    FProg.Types.push_back(std::make_unique<TPsTypeInfo>());
    FProg.Types.back()->Kind = AKind;
    return FProg.Types.back().get();
}

// There is one type object per name and not per kind: Integer and Int64 give two objects of the
// same Kind. Code that compares types should therefore look at Kind and not at the pointer.
const TPsTypeInfo *TPsCompiler::SimpleType(TPsKind AKind, const QString &AName) {
    auto it = FSimpleTypes.constFind(AName);
    if (it != FSimpleTypes.cend())
        return *it;
    TPsTypeInfo *t = NewType(AKind);
    t->Name = AName;
    FSimpleTypes.insert(AName, t);
    return t;
}

const TPsTypeInfo *TPsCompiler::TypeByName(const QString &AName, const TPsPos &APos) {
    const QString up = AName.toUpper();
    // A symbol that is not a type does not end the search, so a local variable named like an outer
    // type leaves that type usable in declarations.
    for (const TPsScope *s = FScope; s; s = s->Parent) {
        auto it = s->Symbols.constFind(up);
        if (it != s->Symbols.cend() && it->K == TPsSymbol::SType)
            return it->Type;
    }
    // Keys are upper case for the search, and the second text is the spelling kept as the type's
    // Name. Byte and Int64 share one kind, so only the name tells them apart.
    static const QHash<QString, std::pair<TPsKind, const char *>> simple = {
        {QStringLiteral("INTEGER"), {TPsKind::Integer, "Integer"}},
        {QStringLiteral("INT64"), {TPsKind::Integer, "Int64"}},
        {QStringLiteral("CARDINAL"), {TPsKind::Integer, "Cardinal"}},
        {QStringLiteral("LONGINT"), {TPsKind::Integer, "LongInt"}},
        {QStringLiteral("LONGWORD"), {TPsKind::Integer, "LongWord"}},
        {QStringLiteral("WORD"), {TPsKind::Integer, "Word"}},
        {QStringLiteral("BYTE"), {TPsKind::Integer, "Byte"}},
        {QStringLiteral("SMALLINT"), {TPsKind::Integer, "SmallInt"}},
        {QStringLiteral("SHORTINT"), {TPsKind::Integer, "ShortInt"}},
        {QStringLiteral("DOUBLE"), {TPsKind::Double, "Double"}},
        {QStringLiteral("REAL"), {TPsKind::Double, "Real"}},
        {QStringLiteral("EXTENDED"), {TPsKind::Double, "Extended"}},
        {QStringLiteral("SINGLE"), {TPsKind::Double, "Single"}},
        {QStringLiteral("CURRENCY"), {TPsKind::Double, "Currency"}},
        {QStringLiteral("STRING"), {TPsKind::String, "String"}},
        {QStringLiteral("ANSISTRING"), {TPsKind::String, "AnsiString"}},
        {QStringLiteral("WIDESTRING"), {TPsKind::String, "WideString"}},
        {QStringLiteral("UNICODESTRING"), {TPsKind::String, "UnicodeString"}},
        {QStringLiteral("SHORTSTRING"), {TPsKind::String, "ShortString"}},
        {QStringLiteral("CHAR"), {TPsKind::Char, "Char"}},
        {QStringLiteral("WIDECHAR"), {TPsKind::Char, "WideChar"}},
        {QStringLiteral("ANSICHAR"), {TPsKind::Char, "AnsiChar"}},
        {QStringLiteral("BOOLEAN"), {TPsKind::Boolean, "Boolean"}},
        {QStringLiteral("TDATETIME"), {TPsKind::DateTime, "TDateTime"}},
        {QStringLiteral("TDATE"), {TPsKind::DateTime, "TDate"}},
        {QStringLiteral("TTIME"), {TPsKind::DateTime, "TTime"}},
        {QStringLiteral("VARIANT"), {TPsKind::Variant, "Variant"}},
        {QStringLiteral("OLEVARIANT"), {TPsKind::Variant, "OleVariant"}},
    };
    auto it = simple.constFind(up);
    if (it != simple.cend())
        return SimpleType(it->first, QString::fromLatin1(it->second));
    if (const TPsClass *c = FindClass(up)) {
        // The cache is shared with the simple types. The prefix holds a space, which no identifier
        // can, so a class never meets a simple type's key, and using the class's own name gives
        // one object however the script spells it.
        auto t = FSimpleTypes.constFind(QStringLiteral("class ") + c->Name());
        if (t != FSimpleTypes.cend())
            return *t;
        TPsTypeInfo *n = NewType(TPsKind::Class);
        n->Class = c;
        n->Name = c->Name();
        FSimpleTypes.insert(QStringLiteral("class ") + c->Name(), n);
        return n;
    }
    if (!FScript) // a host's syntax text: its types need not be known to scripts
        return SimpleType(TPsKind::Variant, AName);
    Fail(APos, QStringLiteral("Type inconnu : %1").arg(AName));
}

// Chooses the node for a variable: the host's by address, one in the running frame by slot alone,
// and the rest by level and slot.
TPsExprPtr TPsCompiler::VarAccess(const TPsSymbol &s, const TPsPos &APos) {
    if (s.K == TPsSymbol::SHostVar) {
        auto e = std::make_unique<TPsHostVarExpr>();
        e->P = s.Host;
        e->Pos = APos;
        return e;
    }
    // The short form holds only for a by-value variable of the routine being compiled. Globals
    // have level 0 and take the general form, as do by-reference parameters and variables of an
    // enclosing routine.
    if (s.Level > 0 && s.Level == FScope->Level && !s.ByRef) {
        auto e = std::make_unique<TPsLocalExpr>();
        e->Slot = s.Slot;
        e->Pos = APos;
        e->Type = s.Type;
        return e;
    }
    auto e = std::make_unique<TPsVarExpr>();
    e->Level = s.Level;
    e->Slot = s.Slot;
    e->ByRef = s.ByRef;
    // Both levels are needed to find the frame: a routine of level 2 that uses a variable of the
    // routine around it gets Level 1 and UseLevel 2.
    e->UseLevel = FScope->Level;
    e->Pos = APos;
    e->Type = s.Type;
    return e;
}

void TPsCompiler::CheckArgs(const QString &AName, size_t AGiven, size_t AMin, size_t AMax,
                            const TPsPos &APos) const {
    if (AGiven < AMin || AGiven > AMax)
        Fail(APos, QStringLiteral("Nombre de paramètres incorrect : %1").arg(AName));
}

void TPsCompiler::CheckVarArg(const TPsExpr &e) const {
    // A member expression is refused even where it can be assigned to, because it names a property
    // or method of an object and not a storage place that could be passed by reference.
    if (!e.IsLValue() || dynamic_cast<const TPsMemberExpr *>(&e))
        Fail(e.Pos, QStringLiteral("Variable attendue"));
}

TPsExprPtr TPsCompiler::CallRoutine(TPsRoutine *R, std::vector<TPsExprPtr> AArgs, const TPsPos &APos) {
    // With one plain parameter and two that have defaults, required is 1 and the upper limit is 3.
    // This count relies on the defaults coming last in the list.
    size_t required = 0;
    for (const TPsParamInfo &p : R->Params)
        required += p.HasDefault ? 0 : 1;
    CheckArgs(R->Name, AArgs.size(), required, R->Params.size(), APos);
    for (size_t k = 0; k < AArgs.size(); ++k)
        if (R->Params[k].Mode == TPsParamMode::Var || R->Params[k].Mode == TPsParamMode::Out)
            CheckVarArg(*AArgs[k]);
    // Missing arguments become constants in the call itself, so the node carries one argument for
    // each parameter. Only the header of R is used, which lets a routine call itself while its
    // body is still being read.
    for (size_t k = AArgs.size(); k < R->Params.size(); ++k)
        AArgs.push_back(std::make_unique<TPsConstExpr>(R->Params[k].Default));
    auto c = std::make_unique<TPsCallExpr>();
    c->Pos = APos;
    c->R = R;
    c->Args = std::move(AArgs);
    c->Type = R->Result;
    return c;
}

// Follows the same argument rules as CallRoutine, but the signature belongs to the host and gives
// its result type as a name.
TPsExprPtr TPsCompiler::CallHost(const TPsFunction *F, std::vector<TPsExprPtr> AArgs, const TPsPos &APos) {
    const auto &params = F->Sig.Params;
    size_t required = 0;
    for (const TPsParamDecl &p : params)
        required += p.HasDefault ? 0 : 1;
    CheckArgs(F->Sig.Name, AArgs.size(), required, params.size(), APos);
    for (size_t k = 0; k < AArgs.size(); ++k)
        if (params[k].Mode == TPsParamMode::Var || params[k].Mode == TPsParamMode::Out)
            CheckVarArg(*AArgs[k]);
    for (size_t k = AArgs.size(); k < params.size(); ++k)
        AArgs.push_back(std::make_unique<TPsConstExpr>(params[k].Default));
    auto c = std::make_unique<TPsHostCallExpr>();
    c->Pos = APos;
    c->F = F;
    c->UpperName = F->Sig.Name.toUpper();
    c->Args = std::move(AArgs);
    // An empty result type marks a procedure. Otherwise the name is resolved now, so that members
    // of the result can be checked while compiling.
    if (!F->Sig.ResultType.isEmpty()) {
        const TPsScope *saved = FScope;
        c->Type = TypeByName(F->Sig.ResultType, APos);
        (void)saved;
    }
    return c;
}

TPsExprPtr TPsCompiler::WithMember(const QString &AUpper, const TPsPos &APos) {
    // The latest with comes first, so in nested withs the inner one wins. Null means that none of
    // them has the name, and Identifier then goes on to the ordinary symbols.
    for (auto w = FScope->Withs.rbegin(); w != FScope->Withs.rend(); ++w) {
        if (w->Type->Kind == TPsKind::Record) {
            const int idx = w->Type->FieldIndex(AUpper);
            if (idx < 0)
                continue;
            auto f = std::make_unique<TPsFieldExpr>();
            f->Pos = APos;
            f->Base = VarAccess(w->Slot, APos);
            f->Base->Type = w->Type;
            f->Field = idx;
            f->Type = w->Type->Fields[size_t(idx)].second;
            return f;
        }
        if (w->Type->Class && w->Type->Class->Find(AUpper)) {
            TPsExprPtr base = VarAccess(w->Slot, APos);
            // Member decides by the type of its base, so the type recorded for the with is put on
            // the access before the call.
            base->Type = w->Type;
            return Member(std::move(base), AUpper, APos);
        }
    }
    return nullptr;
}

TPsExprPtr TPsCompiler::Identifier(const QString &AName, const TPsPos &APos) {
    const QString up = AName.toUpper();
    // Members of an open with come before everything else and hide even local variables of the
    // same name.
    if (TPsExprPtr w = WithMember(up, APos))
        return w;
    const TPsSymbol *found = Lookup(up);
    if (!found) {
        // SetLength is tried only when the name is not declared anywhere, so a script or host
        // routine of that name takes precedence.
        if (up == QLatin1String("SETLENGTH")) {
            std::vector<TPsExprPtr> args = Arguments();
            CheckArgs(AName, args.size(), 2, 2, APos);
            CheckVarArg(*args[0]);
            auto b = std::make_unique<TPsBuiltinExpr>();
            b->Pos = APos;
            b->Which = TPsBuiltinExpr::SetLength;
            // The element type goes along so that items added to a dynamic array can get their
            // default; for other arguments it stays unset.
            if (args[0]->Type && args[0]->Type->Kind == TPsKind::DynArray)
                b->Elem = args[0]->Type->Elem;
            b->Args = std::move(args);
            return b;
        }
        Fail(APos, QStringLiteral("Identificateur non déclaré : %1").arg(AName));
    }
    const TPsSymbol s = *found; // the lookup's own copy may be reused while reading arguments
    switch (s.K) {
    case TPsSymbol::SVar:
    case TPsSymbol::SHostVar:
        return VarAccess(s, APos);
    case TPsSymbol::SConst: {
        auto c = std::make_unique<TPsConstExpr>(s.Value);
        c->Pos = APos;
        c->Type = s.Type;
        return c;
    }
    case TPsSymbol::SType: {
        // a cast: Integer(x), TStringList(o)
        Expect(TPsTok::LParen);
        TPsExprPtr arg = Expression();
        Expect(TPsTok::RParen);
        auto b = std::make_unique<TPsBuiltinExpr>();
        b->Pos = APos;
        b->Which = TPsBuiltinExpr::Cast;
        // Elem tells the cast node its target type, while Type tells the surrounding expression
        // what comes out.
        b->Elem = s.Type;
        b->Type = s.Type;
        b->Args.push_back(std::move(arg));
        return b;
    }
    case TPsSymbol::SRoutine:
        return CallRoutine(s.Routine, Arguments(), APos);
    case TPsSymbol::SHostFunc:
        return CallHost(s.Func, Arguments(), APos);
    case TPsSymbol::SHostClass: {
        // A class name can start two things: TFoo(x) is a cast, and TFoo.Create(x) makes an
        // object. The parenthesis decides, and without it a dot is required.
        if (Is(TPsTok::LParen)) {
            ++FI;
            TPsExprPtr arg = Expression();
            Expect(TPsTok::RParen);
            auto b = std::make_unique<TPsBuiltinExpr>();
            b->Pos = APos;
            b->Which = TPsBuiltinExpr::Cast;
            b->Elem = TypeByName(s.Class->Name(), APos);
            b->Type = b->Elem;
            b->Args.push_back(std::move(arg));
            return b;
        }
        Expect(TPsTok::Dot);
        const TPsPos mp = Tok().Pos;
        const QString member = ExpectIdent();
        const TPsClass *owner = nullptr;
        const TPsMember *m = s.Class->Find(member.toUpper(), &owner);
        if (!m || m->K != TPsMember::Constructor)
            Fail(mp, QStringLiteral("Constructeur attendu : %1.%2").arg(s.Class->Name(), member));
        auto c = std::make_unique<TPsConstructExpr>();
        c->Pos = APos;
        c->Class = s.Class;
        c->Name = member.toUpper();
        c->Args = Arguments();
        // Optional constructor parameters are handled as in CallRoutine: with two defaulted
        // parameters and no argument written, two constants are appended.
        size_t required = 0;
        for (const TPsParamDecl &p : m->Sig.Params)
            required += p.HasDefault ? 0 : 1;
        CheckArgs(member, c->Args.size(), required, m->Sig.Params.size(), mp);
        for (size_t k = c->Args.size(); k < m->Sig.Params.size(); ++k)
            c->Args.push_back(std::make_unique<TPsConstExpr>(m->Sig.Params[k].Default));
        c->Type = TypeByName(s.Class->Name(), APos);
        return c;
    }
    }
    Fail(APos, QStringLiteral("Identificateur non déclaré : %1").arg(AName));
}

TPsExprPtr TPsCompiler::Member(TPsExprPtr ABase, const QString &AName, const TPsPos &APos) {
    const QString up = AName.toUpper();
    // Read before ABase is moved into a node, after which ABase is null.
    const TPsTypeInfo *bt = ABase->Type;
    if (bt && bt->Kind == TPsKind::Record) {
        const int idx = bt->FieldIndex(up);
        if (idx < 0)
            Fail(APos, QStringLiteral("Identificateur non déclaré : %1").arg(AName));
        auto f = std::make_unique<TPsFieldExpr>();
        f->Pos = APos;
        f->Base = std::move(ABase);
        f->Field = idx;
        f->Type = bt->Fields[size_t(idx)].second;
        return f;
    }
    auto me = std::make_unique<TPsMemberExpr>();
    me->Pos = APos;
    me->Name = up;
    me->Shown = AName;
    me->Base = std::move(ABase);
    const TPsMember *m = nullptr;
    // A known class lets a wrong name fail while compiling. With any other base m stays null, and
    // the member is kept by name only.
    if (bt && bt->Kind == TPsKind::Class && bt->Class) {
        m = bt->Class->Find(up);
        if (!m)
            Fail(APos, QStringLiteral("Identificateur non déclaré : %1").arg(AName));
    }
    if (m && m->K == TPsMember::Property) {
        me->Type = TypeByName(m->TypeName, APos);
        me->ReadOnly = m->ReadOnly;
        // An index is demanded only when the property declares one. For a plain property a
        // following bracket is left unread, so it can apply to the property's value.
        if (!m->IndexTypes.empty()) {
            Expect(TPsTok::LBrack);
            me->Indexed = true;
            do {
                me->Args.push_back(Expression());
            } while (Accept(TPsTok::Comma));
            Expect(TPsTok::RBrack);
        }
    } else if (m) {
        me->Args = Arguments();
        if (!m->Sig.ResultType.isEmpty())
            me->Type = TypeByName(m->Sig.ResultType, APos);
        // Both bounds are needed: the first covers arguments left out, the second keeps k inside
        // Params when more are written than declared.
        for (size_t k = 0; k < me->Args.size() && k < m->Sig.Params.size(); ++k)
            if (m->Sig.Params[k].Mode == TPsParamMode::Var || m->Sig.Params[k].Mode == TPsParamMode::Out)
                CheckVarArg(*me->Args[k]);
    } else if (Is(TPsTok::LBrack)) {
        // With nothing known about the member, the bracket alone makes it an indexed access, and
        // the node gets no type.
        ++FI;
        me->Indexed = true;
        do {
            me->Args.push_back(Expression());
        } while (Accept(TPsTok::Comma));
        Expect(TPsTok::RBrack);
    }
    return me;
}

TPsExprPtr TPsCompiler::CompileExpression(std::vector<TPsToken> ATokens, TPsScope *AScope) {
    FToks = std::move(ATokens);
    FI = 0;
    FScope = AScope;
    FExpressionOnly = true;
    // NewScope leaves NextSlot unset, so the program's global counter is attached here before the
    // expression is read.
    if (!FScope) {
        FScope = NewScope(nullptr);
        FScope->NextSlot = &FProg.GlobalCount;
    }
    TPsExprPtr e = Expression();
    // Expression stops at the first token it cannot use. For "1 + 2 3" that is the 3, which is
    // reported here instead of being dropped.
    if (!Is(TPsTok::Eof))
        Fail(QStringLiteral("Fin d'expression attendue"));
    return e;
}
