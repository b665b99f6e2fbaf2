/*
 * Implements the script variant: shared heap blocks for texts, arrays and objects, their
 * conversions, and the operators that work on them. An operator in PsOps first settles Null, texts
 * and sets, then turns what is left into an Integer or a Double through NumberOf, which raises a
 * conversion error for a value with no numeric reading. Texts and arrays are also charged to a
 * memory account that a TPsMemoryScope makes current for its thread. Size checks come before an
 * allocation and counting comes after it, so a caller that grows a value in place has to do both.
 */
#include "platform/pascal/PascalValue.h"

#include "platform/DateTime.h"
#include "platform/FormatFloat.h"

#include <QtCore/QDateTime>
#include <cmath>

namespace {

struct TPsStr : TPsHeap {
    QString S;
};

// AsString returns a reference, so values that hold no text need a string that outlives the call.
const QString &EmptyString() {
    static const QString s;
    return s;
}

QString DateTimeText(double d) {
    const DateTime::Parts p = DateTime::Decode(d);
    const QChar ds = FormatSettings().DateSeparator, ts = FormatSettings().TimeSeparator;
    QString date = QStringLiteral("%1%2%3%4%5")
                       .arg(p.day, 2, 10, QLatin1Char('0'))
                       .arg(ds)
                       .arg(p.month, 2, 10, QLatin1Char('0'))
                       .arg(ds)
                       .arg(p.year, 4, 10, QLatin1Char('0'));
    // Midnight is written as a date alone, so a DateTime whose time is 00:00:00 loses its time
    // part in the text.
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
        return date;
    return date + QStringLiteral(" %1%2%3%4%5")
                      .arg(p.hour, 2, 10, QLatin1Char('0'))
                      .arg(ts)
                      .arg(p.minute, 2, 10, QLatin1Char('0'))
                      .arg(ts)
                      .arg(p.second, 2, 10, QLatin1Char('0'));
}

bool TextToNumber(const QString &s, TPsValue &out) {
    const QString t = s.trimmed();
    bool ok = false;
    // A leading $ marks hexadecimal: "$1F" gives 31. When the digits after it do not parse, the
    // text is refused without trying the decimal forms.
    if (t.startsWith(QLatin1Char('$'))) {
        const qlonglong v = t.mid(1).toLongLong(&ok, 16);
        if (ok)
            out = TPsValue(int64_t(v));
        return ok;
    }
    // Whole numbers are tried before floats so that a large 64-bit integer keeps all its digits,
    // which a Double could not hold.
    const qlonglong v = t.toLongLong(&ok);
    if (ok) {
        out = TPsValue(int64_t(v));
        return true;
    }
    double d = 0;
    if (!t.isEmpty() && TryStrToFloat(t, d)) {
        out = TPsValue(d);
        return true;
    }
    return false;
}

// Brings a value to Integer or Double; a date comes back as a plain Double, so callers that care
// about dates must look at the original type. Null, objects, arrays and texts that are not numbers
// raise, with "to" naming the wanted type in the message.
TPsValue NumberOf(const TPsValue &v, const char *to) {
    switch (v.T) {
    case TPsType::Integer:
    case TPsType::Double:
        return v;
    case TPsType::DateTime:
        return TPsValue(v.D);
    case TPsType::Boolean:
        // True is -1, all bits set, so that And, Or and Xor on integers treat it as a full mask.
        return TPsValue(int64_t(v.B ? -1 : 0));
    case TPsType::Unassigned:
        return TPsValue(int64_t(0));
    case TPsType::String: {
        TPsValue out;
        if (TextToNumber(v.AsString(), out))
            return out;
        break;
    }
    default:
        break;
    }
    PsOps::ConvertError(v, QString::fromLatin1(to));
}

} // namespace

namespace {

// Null outside a run: values made then are not counted and the run limit is not checked.
thread_local TPsMemory *tMemory = nullptr; // the memory of the run going on on this thread

[[noreturn]] void OutOfMemory() {
    throw EPascalError(QStringLiteral("Mémoire insuffisante"), QStringLiteral("EOutOfMemory"));
}

// An array counts its own slots only; a text or array stored in a slot has its own block and its
// own count.
int64_t BytesOf(const TPsValue &v) {
    if (v.T == TPsType::String)
        return int64_t(v.AsString().size()) * int64_t(sizeof(QChar));
    if (v.T == TPsType::Array && v.H)
        return int64_t(v.Array()->Items.size()) * int64_t(sizeof(TPsValue));
    return 0;
}

// Ties the block to the current account at its first count, taking a reference on that account,
// and keeps it there afterwards even if another run is current. Only the difference is added: a
// text counted at 20 bytes that now has 50 adds 30.
void CountIn(TPsHeap *AHeap, int64_t ABytes) {
    if (!AHeap->Memory) {
        if (!tMemory)
            return;
        AHeap->Memory = tMemory;
        ++tMemory->Refs;
    }
    AHeap->Memory->Used += ABytes - AHeap->Counted;
    AHeap->Counted = ABytes;
}

// Before a value grows to ABytes: the run's memory must hold the growth.
void CheckRun(int64_t ABytes, const TPsValue *AGrown) {
    if (!tMemory)
        return;
    int64_t before = 0;
    // The bytes already counted are deducted only if they belong to this run's account; growing
    // from 100 to 160 bytes then needs room for 60. A value from another account is charged in
    // full.
    if (AGrown && AGrown->IsHeap() && AGrown->H && AGrown->H->Memory == tMemory)
        before = AGrown->H->Counted;
    if (tMemory->Used + (ABytes - before) > tMemory->Limit)
        OutOfMemory();
}

} // namespace

// Gives back the bytes, then the reference. The order matters, because releasing the last
// reference deletes the account.
TPsHeap::~TPsHeap() {
    if (Memory) {
        Memory->Used -= Counted;
        PsReleaseMemory(Memory);
    }
}

// Scopes nest: the previous account is kept and comes back at destruction, so a run started inside
// another one does not disturb the outer count.
TPsMemoryScope::TPsMemoryScope(TPsMemory *AMemory) : FSaved(tMemory) {
    tMemory = AMemory;
}

TPsMemoryScope::~TPsMemoryScope() {
    tMemory = FSaved;
}

// The account starts with one reference, which belongs to the caller and is given up through
// PsReleaseMemory.
TPsMemory *PsNewMemory(int64_t ALimit) {
    auto *m = new TPsMemory;
    m->Limit = ALimit;
    return m;
}

// Values still alive hold references of their own, so the account outlasts its creator until the
// last counted value goes.
void PsReleaseMemory(TPsMemory *AMemory) {
    if (AMemory && --AMemory->Refs == 0)
        delete AMemory;
}

// A block already tied to an account is recounted even when no run is current, so its total stays
// right.
void PsCount(TPsValue &AValue) {
    if (AValue.IsHeap() && AValue.H && (tMemory || AValue.H->Memory))
        CountIn(AValue.H, BytesOf(AValue));
}

// Counting by itself does not raise, so the total can pass the limit; this check is what turns
// that into an error.
void PsCheckMemory(const TPsMemory &AMemory) {
    if (AMemory.Used > AMemory.Limit)
        OutOfMemory();
}

// The new block starts with one reference, which this value takes over. No limit is checked here,
// so code building a long text calls PsCheckTextSize first.
TPsValue::TPsValue(const QString &s) : T(TPsType::String) {
    auto *h = new TPsStr;
    h->S = s;
    H = h;
    if (tMemory && !s.isEmpty())
        CountIn(h, int64_t(s.size()) * int64_t(sizeof(QChar)));
}

TPsValue TPsValue::Object(const TPsClass *AClass, void *AInstance, std::function<void(void *)> ADeleter) {
    // A null instance becomes nil and the deleter is dropped, so it is not called for it.
    if (!AInstance)
        return Nil();
    auto *o = new TPsObj;
    o->Class = AClass;
    o->Instance = AInstance;
    o->Deleter = std::move(ADeleter);
    TPsValue v;
    v.T = TPsType::Object;
    v.H = o;
    return v;
}

void PsCheckTextSize(int64_t AChars, const TPsValue *AGrown) {
    // Dividing the limit instead of multiplying the count avoids an overflow on a huge AChars. At
    // 256 MB and two bytes per character, the bound is 134217728 characters.
    if (AChars > PsMaxValueBytes / int64_t(sizeof(QChar)))
        OutOfMemory();
    CheckRun(AChars * int64_t(sizeof(QChar)), AGrown);
}

void PsCheckArraySize(int64_t AItems, const TPsValue *AGrown) {
    if (AItems > PsMaxValueBytes / int64_t(sizeof(TPsValue)))
        OutOfMemory();
    CheckRun(AItems * int64_t(sizeof(TPsValue)), AGrown);
}

TPsValue PsNewArray(TPsArrayKind AKind, size_t ACount, int64_t ALow) {
    // Checked before the resize, so an oversized request raises without allocating anything.
    PsCheckArraySize(int64_t(ACount));
    auto *a = new TPsArray;
    a->Kind = AKind;
    a->Low = ALow;
    a->Items.resize(ACount);
    TPsValue v;
    v.T = TPsType::Array;
    v.H = a;
    if (ACount)
        PsCount(v);
    return v;
}

// Called with a non-null block. The virtual destructor frees the right kind, which also runs an
// object's deleter and returns counted bytes.
void TPsValue::Release() {
    if (--H->Refs == 0)
        delete H;
}

const QString &TPsValue::AsString() const {
    return T == TPsType::String ? static_cast<TPsStr *>(H)->S : EmptyString();
}

// Gives write access to a text that no other value shares. A value of another type is first
// replaced by its text, so Null raises here.
QString &TPsValue::MutableString() {
    if (T != TPsType::String)
        *this = TPsValue(ToStr());
    if (H->Refs > 1)
        *this = TPsValue(QString(AsString()));
    // An edit through this reference leaves the counted size as it was until PsCount is called on
    // the value.
    return static_cast<TPsStr *>(H)->S;
}

QString TPsValue::TypeName() const {
    switch (T) {
    case TPsType::Unassigned:
        return QStringLiteral("Unassigned");
    case TPsType::Null:
        return QStringLiteral("Null");
    case TPsType::Boolean:
        return QStringLiteral("Boolean");
    case TPsType::Integer:
        return QStringLiteral("Integer");
    case TPsType::Double:
        return QStringLiteral("Double");
    case TPsType::DateTime:
        return QStringLiteral("Date");
    case TPsType::String:
        return QStringLiteral("String");
    case TPsType::Object:
        return QStringLiteral("Object");
    case TPsType::Array:
        return QStringLiteral("Array");
    case TPsType::Ref:
        return P->TypeName();
    }
    return QString();
}

int64_t TPsValue::ToInt() const {
    if (T == TPsType::Integer)
        return I;
    const TPsValue n = NumberOf(*this, "Integer");
    if (n.T == TPsType::Integer)
        return n.I;
    // The bound sits just under 2^63 (about 9.223e18), beyond which the cast to int64_t would be
    // undefined. NaN and infinities are refused too.
    if (!std::isfinite(n.D) || std::fabs(n.D) > 9.2e18)
        PsOps::ConvertError(*this, QStringLiteral("Integer"));
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int64_t(std::nearbyint(n.D));
}

double TPsValue::ToDouble() const {
    if (T == TPsType::Double || T == TPsType::DateTime)
        return D;
    const TPsValue n = NumberOf(*this, "Double");
    return n.T == TPsType::Integer ? double(n.I) : n.D;
}

// Texts accept true and false in any letter case, then numbers, where zero is False: "0" is False
// and "$10" is True. Null, dates, objects and arrays raise.
bool TPsValue::ToBool() const {
    switch (T) {
    case TPsType::Boolean:
        return B;
    case TPsType::Unassigned:
        return false;
    case TPsType::Integer:
        return I != 0;
    case TPsType::Double:
        return D != 0;
    case TPsType::String: {
        const QString s = AsString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        TPsValue n;
        if (TextToNumber(s, n))
            return n.T == TPsType::Integer ? n.I != 0 : n.D != 0;
        break;
    }
    default:
        break;
    }
    PsOps::ConvertError(*this, QStringLiteral("Boolean"));
}

QString TPsValue::ToStr() const {
    switch (T) {
    case TPsType::String:
        return AsString();
    case TPsType::Integer:
        return QString::number(I);
    case TPsType::Double:
        return FloatToStr(D);
    case TPsType::DateTime:
        return DateTimeText(D);
    case TPsType::Boolean:
        return B ? QStringLiteral("True") : QStringLiteral("False");
    case TPsType::Unassigned:
        return QString();
    case TPsType::Ref:
        return P->ToStr();
    default:
        break;
    }
    PsOps::ConvertError(*this, QStringLiteral("String"));
}

QString TPsValue::VarToStr() const {
    if (T == TPsType::Null)
        return QString();
    return ToStr();
}

// Copies in depth through nested records and static arrays, while dynamic arrays and objects
// inside them stay shared with the source.
TPsValue TPsValue::Copied() const {
    if (T != TPsType::Array || !H)
        return *this;
    const TPsArray *a = Array();
    if (a->Kind != TPsArrayKind::Record && a->Kind != TPsArrayKind::Static)
        return *this;
    PsCheckArraySize(int64_t(a->Items.size()));
    TPsValue c = PsNewArray(a->Kind, 0, a->Low);
    TPsArray *ca = c.Array();
    ca->RecordType = a->RecordType;
    ca->Items.reserve(a->Items.size());
    for (const TPsValue &v : a->Items)
        ca->Items.push_back(v.Copied());
    // The array was created empty, hence uncounted, so its final size is charged once here.
    PsCount(c);
    return c;
}

namespace PsOps {

void ConvertError(const TPsValue &AValue, const QString &ATo) {
    throw EPascalError(QStringLiteral("Impossible de convertir un variant de type (%1) en type (%2)")
                           .arg(AValue.TypeName(), ATo),
                       QStringLiteral("EVariantError"));
}

namespace {

[[noreturn]] void DivByZero() {
    throw EPascalError(QStringLiteral("Division par zéro"), QStringLiteral("EDivByZero"));
}

bool Textual(const TPsValue &v) {
    return v.T == TPsType::String || v.T == TPsType::Unassigned;
}

// Two integers stay in 64-bit arithmetic except for "/", and everything else is computed as
// Double. The original types are kept at hand only to decide whether the result is a date.
TPsValue Arith(TOp op, const TPsValue &a, const TPsValue &b) {
    const TPsValue x = NumberOf(a, "Double"), y = NumberOf(b, "Double");
    const bool date = (a.T == TPsType::DateTime || b.T == TPsType::DateTime);
    if (x.T == TPsType::Integer && y.T == TPsType::Integer && op != Divide) {
        const int64_t i = x.I, j = y.I;
        switch (op) {
        case Add:
            // Going through unsigned makes an overflow wrap round, where signed overflow would be
            // undefined: the largest integer plus 1 gives the smallest.
            return TPsValue(int64_t(uint64_t(i) + uint64_t(j)));
        case Sub:
            return TPsValue(int64_t(uint64_t(i) - uint64_t(j)));
        case Mul:
            return TPsValue(int64_t(uint64_t(i) * uint64_t(j)));
        case IntDiv:
            if (j == 0)
                DivByZero();
            // Dividing the smallest integer by -1 overflows and can trap on the processor, so -1
            // is handled as a negation; Mod likewise answers 0 directly.
            return TPsValue(j == -1 ? int64_t(0 - uint64_t(i)) : i / j);
        case Mod:
            if (j == 0)
                DivByZero();
            return TPsValue(j == -1 ? int64_t(0) : i % j);
        default:
            break;
        }
    }
    const double p = x.T == TPsType::Integer ? double(x.I) : x.D;
    const double q = y.T == TPsType::Integer ? double(y.I) : y.D;
    switch (op) {
    case Add:
        // A date plus a number is a date, but two dates added give a plain Double.
        return date && a.T != b.T ? TPsValue::DateTime(p + q) : TPsValue(p + q);
    case Sub:
        // A date minus a number is a date; a date minus a date is a Double, the days between them.
        return date && a.T == TPsType::DateTime && b.T != TPsType::DateTime ? TPsValue::DateTime(p - q)
                                                                            : TPsValue(p - q);
    case Mul:
        return TPsValue(p * q);
    case Divide:
        if (q == 0)
            DivByZero();
        return TPsValue(p / q);
    case IntDiv:
    case Mod:
        // Operands are rounded to integers first, then take the integer branch above: 7.5 div 2
        // becomes 8 div 2, which is 4.
        return Arith(op, TPsValue(a.ToInt()), TPsValue(b.ToInt()));
    default:
        break;
    }
    return TPsValue();
}

TPsValue Logic(TOp op, const TPsValue &a, const TPsValue &b) {
    if (a.T == TPsType::Boolean && b.T == TPsType::Boolean) {
        switch (op) {
        case And:
            return TPsValue(a.B && b.B);
        case Or:
            return TPsValue(a.B || b.B);
        default:
            return TPsValue(a.B != b.B);
        }
    }
    // With at least one operand that is not Boolean the work is bitwise and the result an Integer:
    // True and 6 is -1 and 6, so 6.
    const int64_t i = a.ToInt(), j = b.ToInt();
    switch (op) {
    case And:
        return TPsValue(i & j);
    case Or:
        return TPsValue(i | j);
    case Xor:
        return TPsValue(i ^ j);
    case Shl:
        // The count is taken modulo 64, because a shift by 64 or more is undefined in C++: a shift
        // by 65 moves one bit.
        return TPsValue(int64_t(uint64_t(i) << (j & 63)));
    default:
        // The unsigned shift brings in zeros, not the sign: -1 shr 60 gives 15.
        return TPsValue(int64_t(uint64_t(i) >> (j & 63)));
    }
}

// Union, difference and intersection by listing both sides. An operand that is not an array counts
// as an empty set.
TPsValue SetOp(TOp op, const TPsValue &a, const TPsValue &b) {
    // Sets are small: work on the enumerated members.
    auto members = [](const TPsValue &s) {
        std::vector<TPsValue> out;
        if (!s.IsArray())
            return out;
        const auto &it = s.Array()->Items;
        for (size_t k = 0; k + 1 < it.size(); k += 2) {
            // A pair with equal bounds is one member, kept as it is without conversion to a
            // character or an integer.
            if (Compare(it[k], it[k + 1]) == 0) {
                out.push_back(it[k]);
                continue;
            }
            const bool text = it[k].IsString();
            const int64_t lo = text ? it[k].AsString().at(0).unicode() : it[k].ToInt();
            const int64_t hi = text ? it[k + 1].AsString().at(0).unicode() : it[k + 1].ToInt();
            // Stops a wide range from being spread out into a huge list.
            if (hi - lo > 65536)
                throw EPascalError(QStringLiteral("Ensemble trop grand"));
            for (int64_t v = lo; v <= hi; ++v)
                out.push_back(text ? TPsValue(QString(QChar(char16_t(v)))) : TPsValue(v));
        }
        return out;
    };
    const std::vector<TPsValue> x = members(a), y = members(b);
    auto has = [](const std::vector<TPsValue> &s, const TPsValue &v) {
        for (const TPsValue &m : s)
            if (Equal(m, v))
                return true;
        return false;
    };
    std::vector<TPsValue> r;
    if (op == Add) {
        r = x;
        for (const TPsValue &v : y)
            if (!has(r, v))
                r.push_back(v);
    } else {
        for (const TPsValue &v : x)
            if (has(y, v) == (op == Mul))
                r.push_back(v);
    }
    TPsValue s = PsNewArray(TPsArrayKind::Set, 0);
    // Each member is stored as a range of one, so 2 and 3 become [2, 2, 3, 3], the pair layout
    // that InSet and SetOp read.
    for (const TPsValue &v : r) {
        s.Array()->Items.push_back(v);
        s.Array()->Items.push_back(v);
    }
    PsCount(s);
    return s;
}

bool IsSet(const TPsValue &v) {
    return v.IsArray() && v.Array()->Kind == TPsArrayKind::Set;
}

} // namespace

// Settles the kinds that have no order before handing the rest to Compare, which would raise on an
// object or an array.
bool Equal(const TPsValue &a, const TPsValue &b) {
    if (a.T == TPsType::Integer && b.T == TPsType::Integer)
        return a.I == b.I;
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    if (a.IsObject() || b.IsObject()) {
        auto inst = [](const TPsValue &v) -> const void * {
            return v.IsObject() && v.H ? v.Obj()->Instance : nullptr;
        };
        // Objects are equal when they point to the same host instance. Unassigned, nil and an
        // object already destroyed have none, so they equal one another.
        if ((a.IsObject() || a.IsUnassigned()) && (b.IsObject() || b.IsUnassigned()))
            return inst(a) == inst(b);
        return false;
    }
    if (a.IsArray() || b.IsArray())
        return a.IsArray() && b.IsArray() && a.H == b.H;
    return Compare(a, b) == 0;
}

int Compare(const TPsValue &a, const TPsValue &b) {
    if (a.T == TPsType::Integer && b.T == TPsType::Integer)
        return a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    if (Textual(a) && Textual(b)) {
        // Two texts are ordered by character codes even if they look like numbers: "10" is below
        // "9", while "10" against the integer 9 is above.
        const int c = QString::compare(a.AsString(), b.AsString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.T == TPsType::Boolean && b.T == TPsType::Boolean)
        return int(a.B) - int(b.B);
    const TPsValue x = NumberOf(a, "Double"), y = NumberOf(b, "Double");
    // Integers are compared before any conversion to Double, which would make large neighbouring
    // values look equal.
    if (x.T == TPsType::Integer && y.T == TPsType::Integer)
        return x.I < y.I ? -1 : (x.I > y.I ? 1 : 0);
    const double p = x.T == TPsType::Integer ? double(x.I) : x.D;
    const double q = y.T == TPsType::Integer ? double(y.I) : y.D;
    return p < q ? -1 : (p > q ? 1 : 0);
}

// Tests the bounds without listing members, so a wide range costs nothing and 2.5 is in [1..3].
bool InSet(const TPsValue &AItem, const TPsValue &ASet) {
    if (!ASet.IsArray())
        return false;
    const auto &it = ASet.Array()->Items;
    for (size_t k = 0; k + 1 < it.size(); k += 2)
        if (Compare(AItem, it[k]) >= 0 && Compare(AItem, it[k + 1]) <= 0)
            return true;
    return false;
}

// Comparisons come before the Null rule so that they answer a Boolean; past that point a Null
// operand makes the result Null.
TPsValue Binary(TOp AOp, const TPsValue &a, const TPsValue &b) {
    switch (AOp) {
    case Eq:
        return TPsValue(Equal(a, b));
    case Ne:
        return TPsValue(!Equal(a, b));
    case Lt:
        return TPsValue(Compare(a, b) < 0);
    case Le:
        return TPsValue(Compare(a, b) <= 0);
    case Gt:
        return TPsValue(Compare(a, b) > 0);
    case Ge:
        return TPsValue(Compare(a, b) >= 0);
    case In:
        return TPsValue(InSet(a, b));
    default:
        break;
    }
    if (a.IsNull() || b.IsNull())
        return TPsValue::Null();
    if (IsSet(a) || IsSet(b)) {
        if (AOp == Add || AOp == Sub || AOp == Mul)
            return SetOp(AOp, a, b);
    }
    switch (AOp) {
    case Add:
        // At least one side must be a real text and the other a text or Unassigned. So "1" + 2 is
        // the number 3, and two Unassigned values add up to 0.
        if ((a.T == TPsType::String && Textual(b)) || (b.T == TPsType::String && Textual(a))) {
            PsCheckTextSize(int64_t(a.AsString().size()) + b.AsString().size());
            return TPsValue(a.AsString() + b.AsString()); // counted as it is made
        }
        return Arith(AOp, a, b);
    case Sub:
    case Mul:
    case Divide:
    case IntDiv:
    case Mod:
        return Arith(AOp, a, b);
    default:
        return Logic(AOp, a, b);
    }
}

TPsValue Negate(const TPsValue &a) {
    switch (a.T) {
    case TPsType::Null:
        return a;
    case TPsType::Integer:
        // Negating through unsigned lets the smallest integer wrap to itself instead of
        // overflowing.
        return TPsValue(int64_t(0 - uint64_t(a.I)));
    case TPsType::Double:
        return TPsValue(-a.D);
    default: {
        const TPsValue n = NumberOf(a, "Double");
        return n.T == TPsType::Integer ? TPsValue(-n.I) : TPsValue(-n.D);
    }
    }
}

// On an Integer this flips the bits (not 5 is -6); other types go through ToBool and give a
// Boolean. Null stays Null.
TPsValue Not(const TPsValue &a) {
    if (a.IsNull())
        return a;
    if (a.T == TPsType::Boolean)
        return TPsValue(!a.B);
    if (a.T == TPsType::Integer)
        return TPsValue(~a.I);
    return TPsValue(!a.ToBool());
}

} // namespace PsOps
