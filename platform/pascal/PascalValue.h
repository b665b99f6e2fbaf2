#pragma once
// The values of the Pascal scripts: a compact variant of 16 bytes (a tag and one word).
//
// Kinds: Unassigned (a Variant never set), Null, Boolean, Integer (64 bits), Double, DateTime
// (days since 1899-12-30, as TDateTime), String, Object (a reference to a host object, or nil)
// and Array (dynamic and static arrays, records and sets, told apart by TPsArray::Kind).
// Strings, arrays and objects live on the heap with a reference count; strings, records and
// static arrays behave as values (copied when changed while shared, or when assigned), dynamic
// arrays and objects as references.
//
// Variant rules, as Pascal scripts expect them:
// - Arithmetic with Null gives Null; Unassigned counts as 0 in arithmetic and '' in texts.
// - "+" of two texts concatenates; a text and a number add as numbers (the text converted,
//   "Impossible de convertir ..." when it is not a number).
// - "/" always gives a Double; div and mod need whole numbers; a division by zero raises
//   "Division par zéro".
// - Comparisons: Null = Null is True, Null = anything else is False, Null is below every other
//   value; texts compare by character codes (case matters), a text and a number compare as
//   numbers; Unassigned compares as '' with texts and as 0 with numbers.
// - Conversions (typed variables, parameters, IntToStr ...): Null raises "Impossible de
//   convertir un variant de type (Null) en type (X)"; Unassigned gives 0, '' or False; a Double
//   becomes an Integer rounded half to even; Boolean True is -1 as a number and 'True' as a text.
// - VarToStr gives '' for Null and Unassigned; VarIsNull is True for Null only; VarIsEmpty for
//   Unassigned only.

#include "platform/Exception.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <vector>

class TPsClass;

enum class TPsType : uint8_t {
    Unassigned,
    Null,
    Boolean,
    Integer,
    Double,
    DateTime,
    String,
    Object,
    Array,
    Ref
};

// A run error of a script: conversions, bounds, division by zero, raised texts.
class EPascalError : public Exception {
public:
    explicit EPascalError(const QString &AMessage, QString AClassName = QStringLiteral("EScriptError"))
        : Exception(AMessage), FClassName(std::move(AClassName)) {}
    QString ClassName() const override { return FClassName; }

private:
    QString FClassName;
};

// What the texts and arrays of one script hold together (its runs, and the values they leave in
// its variables): every text and array made while one of its runs is going on is counted in it,
// and given back when it goes away, even after the script.
struct TPsMemory {
    int Refs = 1;     // the script and each value counted
    int64_t Used = 0; // bytes of the texts' characters and the arrays' items
    int64_t Limit = 0;
};

struct TPsHeap {
    int Refs = 1;
    TPsMemory *Memory = nullptr; // where the value is counted, if it is
    int64_t Counted = 0;
    TPsHeap() = default;
    TPsHeap(const TPsHeap &) = delete;
    TPsHeap &operator=(const TPsHeap &) = delete;
    virtual ~TPsHeap();
};

class TPsValue {
public:
    TPsValue() : T(TPsType::Unassigned), I(0) {}
    TPsValue(bool b) : T(TPsType::Boolean), I(0) { B = b; }
    TPsValue(int v) : T(TPsType::Integer), I(v) {}
    TPsValue(int64_t v) : T(TPsType::Integer), I(v) {}
    TPsValue(double v) : T(TPsType::Double), D(v) {}
    TPsValue(const QString &s);
    TPsValue(const char *s) : TPsValue(QString::fromUtf8(s)) {}
    TPsValue(const TPsValue &o) : T(o.T), I(o.I) {
        if (IsHeap() && H)
            ++H->Refs;
    }
    TPsValue(TPsValue &&o) noexcept : T(o.T), I(o.I) {
        o.T = TPsType::Unassigned;
        o.I = 0;
    }
    ~TPsValue() {
        if (IsHeap() && H)
            Release();
    }
    TPsValue &operator=(const TPsValue &o) {
        if (this != &o) {
            TPsValue t(o);
            Swap(t);
        }
        return *this;
    }
    TPsValue &operator=(TPsValue &&o) noexcept {
        if (this != &o) {
            TPsValue t(std::move(o));
            Swap(t);
        }
        return *this;
    }
    void Swap(TPsValue &o) noexcept {
        std::swap(T, o.T);
        std::swap(I, o.I);
    }

    static TPsValue Null() {
        TPsValue v;
        v.T = TPsType::Null;
        return v;
    }
    static TPsValue DateTime(double d) {
        TPsValue v(d);
        v.T = TPsType::DateTime;
        return v;
    }
    static TPsValue Nil() {
        TPsValue v;
        v.T = TPsType::Object;
        v.H = nullptr;
        return v;
    }
    // A reference to a host object. With ADeleter the script owns it: Free (or the last
    // reference going away) deletes it.
    static TPsValue Object(const TPsClass *AClass, void *AInstance,
                           std::function<void(void *)> ADeleter = {});
    // A reference to another value: only a var parameter's slot holds one.
    static TPsValue RefTo(TPsValue *p) {
        TPsValue v;
        v.T = TPsType::Ref;
        v.P = p;
        return v;
    }

    TPsType Type() const { return T; }
    bool IsHeap() const { return T >= TPsType::String && T <= TPsType::Array; }
    bool IsNull() const { return T == TPsType::Null; }
    bool IsUnassigned() const { return T == TPsType::Unassigned; }
    bool IsNumber() const { return T == TPsType::Integer || T == TPsType::Double || T == TPsType::DateTime; }
    bool IsString() const { return T == TPsType::String; }
    bool IsObject() const { return T == TPsType::Object; }
    bool IsNil() const { return T == TPsType::Object && !H; }
    bool IsArray() const { return T == TPsType::Array; }

    bool AsBool() const { return B; } // the raw fields: only for a value of that type
    int64_t AsInt() const { return I; }
    double AsDouble() const { return D; }
    const QString &AsString() const;
    QString &MutableString(); // unshares the text first
    struct TPsArray *Array() const {
        return reinterpret_cast<struct TPsArray *>(H);
    }
    struct TPsObj *Obj() const {
        return reinterpret_cast<struct TPsObj *>(H);
    }
    TPsValue *Target() const { return P; }
    // The value itself, or the one a var parameter refers to.
    TPsValue &Deref() { return T == TPsType::Ref ? *P : *this; }

    // Conversions of the Variant rules above.
    int64_t ToInt() const;
    double ToDouble() const;
    bool ToBool() const;
    QString ToStr() const;    // Null raises
    QString VarToStr() const; // Null gives ''
    // The name of the type in conversion messages: "Integer", "String", "Null" ...
    QString TypeName() const;

    // A private copy of a record or static array (values, not references); others unchanged.
    TPsValue Copied() const;

    TPsType T;
    union {
        bool B;
        int64_t I;
        double D;
        TPsHeap *H;
        TPsValue *P;
    };

private:
    void Release();
};

enum class TPsArrayKind : uint8_t { Dynamic, Static, Record, Set };

struct TPsArray : TPsHeap {
    TPsArrayKind Kind = TPsArrayKind::Dynamic;
    int64_t Low = 0;                  // first index of a static array
    std::vector<TPsValue> Items;      // a set holds pairs of bounds: [lo, hi, lo, hi ...]
    const void *RecordType = nullptr; // the record's type, for field names
};

struct TPsObj : TPsHeap {
    const TPsClass *Class = nullptr;
    void *Instance = nullptr;
    std::function<void(void *)> Deleter;
    ~TPsObj() override { Destroy(); }
    void Destroy() {
        if (Instance && Deleter)
            Deleter(Instance);
        Instance = nullptr;
    }
};

TPsValue PsNewArray(TPsArrayKind AKind, size_t ACount, int64_t ALow = 0);

// The most one text or array of a run may hold (256 MB): a script that doubles a text in a loop
// stops with the interpreter's error and its line instead of taking the machine's memory. Called
// wherever a text or an array grows, before it grows; raises "Mémoire insuffisante"
// (EOutOfMemory) past the bound.
#ifndef VELMOR_PASCAL_MAX_VALUE_MB // the fuzz build lowers it, so that a run stays short
#define VELMOR_PASCAL_MAX_VALUE_MB 256
#endif
constexpr int64_t PsMaxValueBytes = int64_t(VELMOR_PASCAL_MAX_VALUE_MB) * 1024 * 1024;
// AGrown: the value that grows in place (its bytes already counted are not counted twice).
void PsCheckTextSize(int64_t AChars, const TPsValue *AGrown = nullptr);
void PsCheckArraySize(int64_t AItems, const TPsValue *AGrown = nullptr);

// The most the texts and arrays of one script may hold together (1 GB): a script keeping many
// values, each under the bound of one, stops with the same error. Checked before a text or an
// array grows and before each statement (texts made by the host's routines count too).
#ifndef VELMOR_PASCAL_MAX_RUN_MB
#define VELMOR_PASCAL_MAX_RUN_MB 1024
#endif
constexpr int64_t PsMaxRunBytes = int64_t(VELMOR_PASCAL_MAX_RUN_MB) * 1024 * 1024;
// Counts the values made on this thread in AMemory while the scope lasts (a run of the script).
class TPsMemoryScope {
public:
    explicit TPsMemoryScope(TPsMemory *AMemory);
    ~TPsMemoryScope();
    TPsMemoryScope(const TPsMemoryScope &) = delete;
    TPsMemoryScope &operator=(const TPsMemoryScope &) = delete;

private:
    TPsMemory *FSaved;
};
TPsMemory *PsNewMemory(int64_t ALimit = PsMaxRunBytes);
void PsReleaseMemory(TPsMemory *AMemory);
// Counts the size a text or array has now (after it grew in place); nothing outside a run.
void PsCount(TPsValue &AValue);
// Raises "Mémoire insuffisante" once the values of AMemory hold more than its limit.
void PsCheckMemory(const TPsMemory &AMemory);

// Dates as the scripts write them: "dd/mm/yyyy", "dd/mm/yyyy hh:nn[:ss]", "hh:nn[:ss]" with the
// regional separators, or ISO "yyyy-mm-dd[ hh:nn:ss]".
bool PsTryStrToDateTime(const QString &AText, double &AOut);
QString PsDateTimeToStr(double AValue);

namespace PsOps {
enum TOp : uint8_t { Add, Sub, Mul, Divide, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge, In };

TPsValue Binary(TOp AOp, const TPsValue &a, const TPsValue &b);
TPsValue Negate(const TPsValue &a);
TPsValue Not(const TPsValue &a);
bool Equal(const TPsValue &a, const TPsValue &b);
// -1, 0, 1.
int Compare(const TPsValue &a, const TPsValue &b);
bool InSet(const TPsValue &AItem, const TPsValue &ASet);
[[noreturn]] void ConvertError(const TPsValue &AValue, const QString &ATo);
} // namespace PsOps
