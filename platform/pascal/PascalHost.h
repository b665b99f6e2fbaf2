#pragma once
// What a host adds to the scripts: functions and classes declared by their syntax text
// ("function SqlExecute(Ahandle: Integer): Boolean"), each served by one dispatch callback that
// receives the member name in upper case.

#include "platform/pascal/PascalLexer.h"
#include "platform/pascal/PascalValue.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

class TPascalScript;
struct TPsFrame;

// Called before each statement with the frame being run and the statement's place.
using TPsLineHook = std::function<void(const TPsFrame &, const TPsPos &)>;

enum class TPsParamMode : uint8_t { Value, Var, Const, Out };

struct TPsParamDecl {
    QString Name;
    TPsParamMode Mode = TPsParamMode::Value;
    QString TypeName; // empty: Variant
    bool HasDefault = false;
    TPsValue Default;
    // The simple type the host receives the argument as (Integer, String ...), found once when
    // the signature is read; null for a Variant, an object or an array.
    const struct TPsTypeInfo *HostType = nullptr;
};

// The simple type of a host parameter's type name, or null.
const TPsTypeInfo *PsHostParamType(const QString &ATypeName);

// A routine header read from its syntax text.
struct TPsSignature {
    enum Kind : uint8_t { Procedure, Function, Constructor };
    Kind K = Procedure;
    QString Name;
    std::vector<TPsParamDecl> Params;
    QString ResultType;
    QString Syntax; // the text as registered
};

// One call from a script into the host.
struct TPsCall {
    enum Kind : uint8_t { Function, Constructor, Method, GetProperty, SetProperty };
    Kind K = Function;
    QString Name;                    // upper case: "SQLEXECUTE", "LOADFROMFILE", "LIGNE"
    const TPsClass *Class = nullptr; // the class the member was registered on
    void *Instance = nullptr;        // the object (null for functions and constructors)
    TPsObj *Object = nullptr;        // its script reference
    std::vector<TPsValue> Args;      // converted to the declared types; var arguments are written back
    TPsValue Value;                  // the value a property receives
    TPascalScript *Script = nullptr;

    QString Str(size_t i) const { return i < Args.size() ? Args[i].ToStr() : QString(); }
    int64_t Int(size_t i) const { return i < Args.size() ? Args[i].ToInt() : 0; }
    bool Bool(size_t i) const { return i < Args.size() && Args[i].ToBool(); }
    double Dbl(size_t i) const { return i < Args.size() ? Args[i].ToDouble() : 0.0; }
    // The host object an argument refers to, checked against AClass (null for nil).
    void *ObjectArg(size_t i, const TPsClass *AClass) const;
};

// Answers the member's value (a procedure answers anything; a constructor the new object).
using TPsCallback = std::function<TPsValue(TPsCall &)>;

struct TPsFunction {
    TPsSignature Sig;
    QString Category;
    QString Description;
    TPsCallback Callback;
    const void *AddedBy = nullptr;
};

struct TPsMember {
    enum Kind : uint8_t { Constructor, Method, Property };
    Kind K = Method;
    QString Name;
    TPsSignature Sig;                // methods and constructors
    QString TypeName;                // properties
    std::vector<QString> IndexTypes; // indexed properties
    bool ReadOnly = false;
    bool IsDefault = false;
};

// A host class as scripts see it.
class TPsClass {
public:
    TPsClass(QString AName, QString AAncestor, TPsCallback ADispatch)
        : FName(std::move(AName)), FAncestorName(std::move(AAncestor)), FDispatch(std::move(ADispatch)) {}

    // Raise Exception on a syntax text that does not parse.
    TPsClass &AddConstructor(const QString &ASyntax);
    TPsClass &AddMethod(const QString &ASyntax);
    TPsClass &AddProperty(const QString &AName, const QString &AType, bool AReadOnly = false);
    // An indexed property ("ligne[Index: Integer]"); ADefault makes obj[i] mean obj.Name[i].
    TPsClass &AddIndexProperty(const QString &AName, const QString &AIndexType, const QString &AType,
                               bool AReadOnly = false, bool ADefault = false);

    const QString &Name() const { return FName; }
    const QString &AncestorName() const { return FAncestorName; }
    const TPsClass *Ancestor() const { return FAncestor; }
    void SetAncestor(const TPsClass *c) { FAncestor = c; }
    bool InheritsFrom(const TPsClass *c) const;
    // The member by name on this class or its ancestors, with the class it was registered on.
    const TPsMember *Find(const QString &AUpperName, const TPsClass **AOwner = nullptr) const;
    const TPsMember *DefaultProperty(const TPsClass **AOwner = nullptr) const;
    const std::vector<TPsMember> &Members() const { return FMembers; }
    const TPsCallback &Dispatch() const { return FDispatch; }
    const void *AddedBy = nullptr;

private:
    QString FName;
    QString FAncestorName;
    const TPsClass *FAncestor = nullptr;
    TPsCallback FDispatch;
    std::vector<TPsMember> FMembers;
    QHash<QString, int> FIndex;
};

// Reads a routine header: "procedure X(a: Integer; var b: String = '')", "function F: Boolean",
// "constructor Create(...)". Raises Exception when the text is not a header.
TPsSignature PsParseSignature(const QString &ASyntax);
