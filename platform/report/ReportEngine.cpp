/*
 * Turns a report's tree of pages, bands and objects, plus named datasets, into prepared pages
 * holding positioned primitives. PrepareReport builds one TRun, whose Preparer cuts the texts into
 * segments, ties aggregates to the bands that feed them and compiles a Pascal script. Passe then
 * walks the report pages: Donnees loops over the rows and handles groups, Imprimer runs a band's
 * event and decides on page breaks, Calculer evaluates and measures, and Dessiner emits. These
 * methods share the cursor Y, the page state PG, the aggregates and the open datasets, so the
 * order of their calls matters. When the page count is needed, a first pass lays everything out
 * just to count pages.
 */
#include "platform/report/ReportEngine.h"

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/dataset/DataSet.h"
#include "platform/pascal/PascalModules.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <unordered_map>

// ---- datasets ----

void TRptUserDataSet::First() {
    // A callback left unset makes the move a no-op.
    if (OnFirst)
        OnFirst();
}
void TRptUserDataSet::Next() {
    if (OnNext)
        OnNext();
}
bool TRptUserDataSet::Eof() const {
    // Without an end test the dataset counts as finished, so a band bound to it prints no row
    // instead of looping for ever.
    return !OnCheckEOF || OnCheckEOF();
}
QVariant TRptUserDataSet::Value(const QString &AField) const {
    // The invalid QVariant given when no callback is set becomes a Pascal Null in FromVariant.
    return OnGetValue ? OnGetValue(AField) : QVariant();
}

void TRptDataSetAdapter::First() {
    FDataSet.First();
}
void TRptDataSetAdapter::Next() {
    FDataSet.Next();
}
bool TRptDataSetAdapter::Eof() const {
    return FDataSet.Eof();
}
QStringList TRptDataSetAdapter::Fields() const {
    QStringList r;
    for (int i = 0; i < FDataSet.FieldCount(); ++i)
        r << FDataSet.Fields(i)->FieldName();
    return r;
}
QVariant TRptDataSetAdapter::Value(const QString &AField) const {
    return FDataSet.FieldByName(AField)->Value();
}

namespace {
// Kept inside a function so that the map is built at its first use, whatever the order in which
// static objects of other units register their kinds.
std::map<QString, TRptOuvertureRequete> &Composants() {
    static std::map<QString, TRptOuvertureRequete> m;
    return m;
}
} // namespace

// A kind can be registered once; a second registration throws and leaves the first opener in
// place. Ouvrir looks the kind up by its exact, case-sensitive text.
void InscrireComposantRapport(const QString &AKind, TRptOuvertureRequete AOuvrir) {
    if (Composants().count(AKind))
        throw Exception(QStringLiteral("Composant de rapport déjà inscrit : %1").arg(AKind));
    Composants()[AKind] = std::move(AOuvrir);
}
void RetirerComposantRapport(const QString &AKind) {
    Composants().erase(AKind);
}
namespace {
std::map<QString, QString> &ClassesComposants() {
    static std::map<QString, QString> m;
    return m;
}
} // namespace
// Unlike the openers, a class name registered twice for one kind silently replaces the earlier
// one. CompilerScript reads this map to expose the components of data pages as script variables.
void InscrireClasseComposantRapport(const QString &AKind, const QString &AClassName) {
    ClassesComposants()[AKind] = AClassName;
}
void RetirerClasseComposantRapport(const QString &AKind) {
    ClassesComposants().erase(AKind);
}

// ---- expressions ----

namespace {
// TraduireChevrons writes this name into expressions. The function declared in CompilerScript and
// the pattern for lone references in Preparer spell it out again, so the three must change
// together.
const QString KValue = QStringLiteral("RptValue");

// Brings a field value into the interpreter. Integer types widen to 64 bits, dates become DateTime
// values, and a type without a case of its own goes in as its text.
TPsValue FromVariant(const QVariant &v) {
    // A null field stays Null rather than becoming 0 or an empty text; Accumuler relies on this to
    // leave it out of sums and averages.
    if (!v.isValid() || v.isNull())
        return TPsValue::Null();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return TPsValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return TPsValue(int64_t(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return TPsValue(v.toDouble());
    case QMetaType::QDate:
        return TPsValue::DateTime(DateTime::FromQDate(v.toDate()));
    case QMetaType::QDateTime:
        return TPsValue::DateTime(DateTime::FromQDateTime(v.toDateTime()));
    case QMetaType::QTime:
        // A time is a fraction of a day: 06:00 is 21,600,000 ms, divided by 86,400,000 gives 0.25.
        return TPsValue::DateTime(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    default:
        return TPsValue(v.toString());
    }
}

// The way back, for query parameters and for the typed value of a primitive. A DateTime leaves as
// its plain double, and Null or an object leaves as an invalid QVariant.
QVariant ToVariant(const TPsValue &v) {
    switch (v.Type()) {
    case TPsType::Boolean:
        return v.AsBool();
    case TPsType::Integer:
        return qlonglong(v.AsInt());
    case TPsType::Double:
    case TPsType::DateTime:
        return v.AsDouble();
    case TPsType::String:
        return v.AsString();
    default:
        return {};
    }
}

// Makes a Pascal literal by doubling the quotes inside: l'an becomes 'l''an'. Preparer undoes the
// doubling when it extracts a lone reference.
QString PascalQuote(const QString &s) {
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// "<Name>" and "<DataSet."FIELD">" outside Pascal strings become RptValue('...'): the engine
// answers them from values, so a value is never read again as an expression.
QString TraduireChevrons(const QString &e) {
    // Anchored at the start because it is tried at one "<" at a time. The name must follow the "<"
    // at once and a ">" must close it, so a comparison such as "A < B" is left alone.
    // <Salaries."NOM"> becomes RptValue('Salaries."NOM"').
    static const QRegularExpression ref(
        QStringLiteral(R"(^<([A-Za-z_][A-Za-z0-9_]*(?:\.(?:"[^"]*"|[A-Za-z_][A-Za-z0-9_]*))?)>)"));
    QString out;
    for (int i = 0; i < e.size();) {
        const QChar c = e[i];
        // A Pascal string is copied whole, so a "<" inside it is never translated. A doubled quote
        // is stepped over as part of the string.
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < e.size()) {
                if (e[j] == QLatin1Char('\'')) {
                    if (j + 1 < e.size() && e[j + 1] == QLatin1Char('\''))
                        j += 2;
                    else
                        break;
                } else
                    ++j;
            }
            // When the closing quote is missing, j is at the end of the text; mid then stops there
            // and the loop ends.
            out += e.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('<')) {
            auto m = ref.match(QStringView(e).mid(i));
            if (m.hasMatch()) {
                out += KValue + QLatin1Char('(') + PascalQuote(m.captured(1)) + QLatin1Char(')');
                i += m.capturedLength(0);
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Running state of one SUM, COUNT, MIN, MAX or AVG call. Its index in TRun::Aggs is written into
// the translated expression as RptAgg(n), so entries may be reset but not moved or removed during
// a run.
struct TAgregat {
    QString Func; // SUM COUNT MIN MAX AVG
    QString Expr; // translated
    double Sum = 0, Min = 0, Max = 0;
    // Count goes up for every row, Values just for rows whose expression is not null. Rows of 10,
    // null and 20 give Count 3, Values 2 and Sum 30.
    int64_t Count = 0;
    int Values = 0;
    void Reset() {
        Sum = Min = Max = 0;
        Count = 0;
        Values = 0;
    }
    // Can be asked at any moment and gives the total so far. With no value yet, COUNT and SUM
    // answer 0, while MIN, MAX and AVG answer Null.
    TPsValue Result() const {
        if (Func == QLatin1String("COUNT"))
            return TPsValue(Count);
        if (Values == 0)
            return Func == QLatin1String("SUM") ? TPsValue(0.0) : TPsValue::Null();
        if (Func == QLatin1String("SUM"))
            return TPsValue(Sum);
        if (Func == QLatin1String("MIN"))
            return TPsValue(Min);
        if (Func == QLatin1String("MAX"))
            return TPsValue(Max);
        // The average divides by the non-null values: 30 / 2 = 15 for rows of 10, null and 20.
        // Values is not zero here, as that case returned above.
        return TPsValue(Sum / Values);
    }
};

// The values of one row of a dataset, kept after the dataset has moved on.
class TRptLigneGardee : public IRptDataSet {
public:
    // Copies the field names and the values of the current row, so it must be called before the
    // dataset moves on. Donnees reuses one instance, and each call replaces the row kept before.
    void Garder(const IRptDataSet &ADataSet) {
        FChamps = ADataSet.Fields();
        FValeurs.resize(size_t(FChamps.size()));
        for (int i = 0; i < FChamps.size(); ++i)
            FValeurs[size_t(i)] = ADataSet.Value(FChamps[i]);
    }
    // There is a single row that never ends; moving does nothing, since this object is used for
    // reading values and not for a loop.
    void First() override {}
    void Next() override {}
    bool Eof() const override { return false; }
    QStringList Fields() const override { return FChamps; }
    // Field names match without regard to case, and an unknown field gives an invalid value rather
    // than an exception.
    QVariant Value(const QString &AField) const override {
        for (int i = 0; i < FChamps.size(); ++i)
            if (FChamps[i].compare(AField, Qt::CaseInsensitive) == 0)
                return FValeurs[size_t(i)];
        return {};
    }

private:
    QStringList FChamps;
    std::vector<QVariant> FValeurs;
};

// One piece of a text object: literal characters, or the inside of one pair of brackets. Preparer
// fills Pascal and Direct once, and every row then reuses them.
struct TSegment {
    bool IsExpr = false;
    QString Text;     // literal text, or the expression as written
    QString Pascal;   // translated expression
    QString Direct;   // a lone <...>: answered without the interpreter
    int Position = 0; // of the "[" in the object's text
};

// Cuts "Nom : [<S."N">] !" into the literal "Nom : ", the expression <S."N"> with position 7, and
// the literal " !". An empty text gives no segment.
std::vector<TSegment> DecouperTexte(const QString &t) {
    std::vector<TSegment> r;
    QString lit;
    for (int i = 0; i < t.size();) {
        if (t[i] != QLatin1Char('[')) {
            lit += t[i++];
            continue;
        }
        // Brackets may nest, as in an array index, so the expression ends where the depth returns
        // to 0. Brackets inside single or double quotes are not counted, which lets a string or a
        // quoted field name contain them.
        int depth = 0, j = i;
        QChar quote;
        for (; j < t.size(); ++j) {
            const QChar c = t[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            else if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= t.size()) { // no closing bracket: the rest is plain text
            lit += t.mid(i);
            break;
        }
        if (!lit.isEmpty())
            r.push_back({false, lit, {}, {}, 0});
        lit.clear();
        TSegment s;
        s.IsExpr = true;
        s.Text = t.mid(i + 1, j - i - 1).trimmed();
        // One-based place of the "[", as quoted in error messages.
        s.Position = i + 1;
        r.push_back(s);
        i = j + 1;
    }
    if (!lit.isEmpty())
        r.push_back({false, lit, {}, {}, 0});
    return r;
}

double Mm(const TRptObject &o, const char *p, double d = 0) {
    return o.Num(QString::fromLatin1(p), d);
}

// The default serves for an absent or empty property only; a text that QColor cannot read gives an
// invalid colour, not the default.
QColor Couleur(const TRptObject &o, const char *p, const QColor &d = QColor()) {
    const QString v = o.Prop(QString::fromLatin1(p));
    return v.isEmpty() ? d : QColor(v);
}

// A display format is a FormatFloat mask ("#,0.00"), or a number format of the "%W.Pn" family
// (n: thousands separators, f: fixed, d: whole) written as the mask that prints the same.
QString MasqueNombre(const QString &AFormat) {
    // The width before the point is accepted and ignored. "%2.2n" gives "#,0.00", "%.3f" gives
    // "0.000", "%d" gives "0", and "%n" without decimals takes two.
    static const QRegularExpression famille(QStringLiteral(R"(^%-?\d*(?:\.(\d+))?([nfdNFD])$)"));
    const auto m = famille.match(AFormat.trimmed());
    // Any other text, an empty one included, is taken as a FormatFloat mask and returned
    // untouched.
    if (!m.hasMatch())
        return AFormat;
    const QChar kind = m.captured(2).at(0).toLower();
    const int decimals = kind == QLatin1Char('d') ? 0 : m.captured(1).isEmpty() ? 2 : m.captured(1).toInt();
    QString mask = kind == QLatin1Char('n') ? QStringLiteral("#,0") : QStringLiteral("0");
    // Decimals are capped at 18, so a format asking for 40 gives a mask with 18 zeros.
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(std::min(decimals, 18), QLatin1Char('0'));
    return mask;
}

// An unknown alignment name falls back to left and top, as an absent one does.
Qt::Alignment Alignement(const TRptObject &o) {
    Qt::Alignment a;
    const QString h = o.Prop(QStringLiteral("HAlign"), QStringLiteral("Left"));
    a |= h == QLatin1String("Right")    ? Qt::AlignRight
         : h == QLatin1String("Center") ? Qt::AlignHCenter
                                        : Qt::AlignLeft;
    const QString v = o.Prop(QStringLiteral("VAlign"), QStringLiteral("Top"));
    a |= v == QLatin1String("Bottom")   ? Qt::AlignBottom
         : v == QLatin1String("Center") ? Qt::AlignVCenter
                                        : Qt::AlignTop;
    return a;
}

// Used by Calculer to measure stretched texts. Its defaults (Arial, 10 points) must match those
// Modele puts in the primitive, or the height measured would belong to another font than the one
// printed.
QFont Police(const TRptObject &o) {
    QFont f(o.Prop(QStringLiteral("FontName"), QStringLiteral("Arial")));
    f.setPointSizeF(o.Num(QStringLiteral("FontSize"), 10));
    f.setBold(o.Flag("Bold"));
    f.setItalic(o.Flag("Italic"));
    return f;
}
} // namespace

// ---- one run ----

namespace {
// A query component's rows; its errors (a statement the server refuses, a lost connection) name
// the report and the query, whatever their kind, which they keep.
class TRequeteNommee : public IRptDataSet {
public:
    // Takes ownership of the opened dataset; the prefix is built once by Prefixe, which Ouvrir
    // also uses for errors raised while opening.
    TRequeteNommee(std::unique_ptr<IRptDataSet> ADataSet, QString APrefixe)
        : FDataSet(std::move(ADataSet)), FPrefixe(std::move(APrefixe)) {}
    static QString Prefixe(const TRptReport &AReport, const TRptObject &AQuery) {
        return AReport.Name.isEmpty()
                   ? QStringLiteral("Requête « %1 » : ").arg(AQuery.Name())
                   : QStringLiteral("Rapport « %1 », requête « %2 » : ").arg(AReport.Name, AQuery.Name());
    }
    void First() override {
        Nommer([&] { FDataSet->First(); });
    }
    void Next() override {
        Nommer([&] { FDataSet->Next(); });
    }
    bool Eof() const override {
        // This start value is never returned as such: Nommer either assigns the real answer or
        // lets the exception through.
        bool r = true;
        Nommer([&] { r = FDataSet->Eof(); });
        return r;
    }
    QStringList Fields() const override {
        QStringList r;
        Nommer([&] { r = FDataSet->Fields(); });
        return r;
    }
    QVariant Value(const QString &AField) const override {
        QVariant r;
        Nommer([&] { r = FDataSet->Value(AField); });
        return r;
    }

private:
    // Every call to the wrapped dataset goes through here. The exception is caught by reference,
    // its message changed in place and the same object rethrown, so handlers further up still see
    // its own type. Exceptions not derived from Exception pass without a prefix.
    template <class F> void Nommer(F &&AFaire) const {
        try {
            AFaire();
        } catch (Exception &e) {
            e.SetMessage(FPrefixe + e.Message());
            throw;
        }
    }
    std::unique_ptr<IRptDataSet> FDataSet;
    QString FPrefixe;
};
} // namespace

// Everything one PrepareReport call needs, dropped when it ends. Maps keyed by object address
// assume that the report's tree is neither rebuilt nor freed during the run.
struct TRptEngine::TRun {
    TRptEngine &E;
    TRptReport &R;
    std::unique_ptr<TPascalScript> Script;
    const TPsClass *ObjClass = nullptr;
    // Plain pointers, either to datasets of the engine's caller or to entries of Owned. An entry
    // must leave this map before its owner in Owned is destroyed.
    std::map<QString, IRptDataSet *, std::less<>> DataSets; // upper-case names
    std::map<QString, std::unique_ptr<IRptDataSet>> Owned;  // query components, upper-case names
    // Names of the open query components, in the order they were opened. A component may hold a
    // transaction or a savepoint of its connection: they are closed in the reverse order.
    std::vector<QString> OrdreOuverts;
    // Segments of each text object, cut once in Preparer.
    std::map<const TRptObject *, std::vector<TSegment>> Texts;
    // Number of each object's OnBeforePrint procedure, from 1 up; an object without a script has
    // no entry.
    std::map<const TRptObject *, int> Events;
    std::vector<TAgregat> Aggs;
    std::map<const TRptObject *, std::vector<int>> AggsOfBand;    // aggregates printed by a band
    std::map<const TRptObject *, std::vector<int>> AggsFedByBand; // aggregates fed by a data band
    // The event Execute must run, read by the script through RptEvenement. It is 0 outside an
    // event and matches no case then.
    int CurrentEvent = 0;
    const TRptObject *CurrentObject = nullptr;

    // pass state
    bool FinalPass = true;
    // Stays 0 during the counting pass, so a text printing it may measure narrower there than in
    // the final pass.
    int TotalPages = 0;
    TRptPreparedPages Pages;
    int PageNo = 0;
    // Cursor in millimetres from the top edge of the paper; Dessiner moves it down by the height
    // of the band.
    double Y = 0;
    // True once a flowing band stands on the page. Titles, headers and footers leave it alone, and
    // Imprimer breaks a page only when it is true.
    bool PageHasData = false;
    int BandSerial = 0;
    int64_t Line = 0;
    TRptObject *Page = nullptr;
    // Taken once in Preparer, so that every page and both passes print the same date and time.
    double PrintDate = 0;

    explicit TRun(TRptEngine &AE) : E(AE), R(AE.FReport) {}

    // Looks among the direct children of the current page and returns the first band of that kind,
    // or null.
    TRptObject *BandOf(const QString &AKind) const {
        for (const auto &c : Page->Children())
            if (c->Kind() == AKind)
                return c.get();
        return nullptr;
    }

    IRptDataSet *DataSet(const QString &AName) const {
        auto it = DataSets.find(AName.toUpper());
        if (it == DataSets.end())
            throw Exception(QStringLiteral("Jeu de données « %1 » introuvable dans le rapport").arg(AName));
        return it->second;
    }

    // Resolves one reference, with or without angle brackets. A dot after the first character
    // means dataset and field; otherwise the system names are tried before the report's variables,
    // so a variable called Page is hidden by the page number. An unknown name throws.
    TPsValue Valeur(const QString &ARef) {
        const int dot = ARef.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            // Salaries."NOM" and Salaries.NOM read the same field, since surrounding double quotes
            // are dropped.
            QString field = ARef.mid(dot + 1);
            if (field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')) && field.size() >= 2)
                field = field.mid(1, field.size() - 2);
            return FromVariant(DataSet(ARef.left(dot))->Value(field));
        }
        const QString up = ARef.toUpper();
        if (up == QLatin1String("PAGE"))
            return TPsValue(int64_t(PageNo));
        if (up == QLatin1String("TOTALPAGES"))
            return TPsValue(int64_t(TotalPages));
        if (up == QLatin1String("LINE"))
            return TPsValue(Line);
        // The whole part of the moment is the day and the fraction the time: 45000.75 gives 45000
        // for DATE and 0.75 for TIME.
        if (up == QLatin1String("DATE"))
            return TPsValue::DateTime(std::floor(PrintDate));
        if (up == QLatin1String("TIME"))
            return TPsValue::DateTime(PrintDate - std::floor(PrintDate));
        if (R.HasVariable(ARef))
            return TPsValue(R.Variable(ARef));
        throw Exception(QStringLiteral("Variable « %1 » inconnue").arg(ARef));
    }

    // Replaces SUM(...) and its kind by RptAgg(n), registering each aggregate for ABand.
    QString TraduireAgregats(const QString &e, const TRptObject *ABand) {
        // The word boundary keeps a function such as MySum( from being taken for an aggregate.
        static const QRegularExpression fn(QStringLiteral(R"(\b(SUM|COUNT|MIN|MAX|AVG)\s*\()"),
                                           QRegularExpression::CaseInsensitiveOption);
        QString out;
        int i = 0;
        while (i < e.size()) {
            auto m = fn.match(e, i);
            if (!m.hasMatch()) {
                out += e.mid(i);
                break;
            }
            // skip matches inside Pascal strings
            const QString before = e.left(m.capturedStart(0));
            // An odd number of quotes before the match means it lies inside a string. A doubled
            // quote adds two and keeps the parity. The text is copied as it is and the search goes
            // on after it.
            if (before.count(QLatin1Char('\'')) % 2 == 1) {
                out += e.mid(i, m.capturedEnd(0) - i);
                i = m.capturedEnd(0);
                continue;
            }
            // Finds the parenthesis closing the call, past nested calls and strings. The argument
            // of SUM(RptValue('A."X"')) contains a pair of its own, so stopping at the first ")"
            // would cut it short.
            int depth = 1, j = m.capturedEnd(0);
            bool inStr = false;
            for (; j < e.size(); ++j) {
                if (e[j] == QLatin1Char('\''))
                    inStr = !inStr;
                else if (!inStr && e[j] == QLatin1Char('('))
                    ++depth;
                else if (!inStr && e[j] == QLatin1Char(')') && --depth == 0)
                    break;
            }
            if (j >= e.size())
                throw Exception(QStringLiteral("Parenthèse fermante manquante après %1").arg(m.captured(1)));
            TAgregat a;
            a.Func = m.captured(1).toUpper();
            a.Expr = e.mid(m.capturedEnd(0), j - m.capturedEnd(0)).trimmed();
            Aggs.push_back(a);
            const int n = int(Aggs.size()) - 1;
            AggsOfBand[ABand].push_back(n);
            // "SUM(RptValue('A."X"')) * 2" becomes "RptAgg(0) * 2" when it is the first aggregate;
            // the argument is kept in Aggs[0].Expr for Accumuler.
            out += e.mid(i, m.capturedStart(0) - i) + QStringLiteral("RptAgg(%1)").arg(n);
            i = j + 1;
        }
        return out;
    }

    // The object itself if it is a band, else its nearest ancestor that is one, so objects nested
    // in others still count for their band. Null when there is none.
    static const TRptObject *BandeDe(const TRptObject *o) {
        while (o && !RptKind::IsBand(o->Kind()))
            o = o->Parent();
        return o;
    }

    // Adds the object, the expression as the user wrote it and its position to any script error.
    // The translated Pascal is not quoted, since the user would not recognise it.
    TPsValue Evaluer(const QString &APascal, const QString &AWritten, const TRptObject &AObj, int APos) {
        try {
            CurrentObject = &AObj;
            return Script->Evaluate(APascal);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Expression « %1 » de l'objet « %2 » (position %3) : %4")
                                .arg(AWritten, AObj.Name())
                                .arg(APos)
                                .arg(MessageException(e)));
        }
    }

    TPsValue EvaluerSegment(const TSegment &s, const TRptObject &AObj) {
        // A lone reference skips the interpreter, which saves time on each row. Evaluer is skipped
        // too, so the same error message is built here.
        if (!s.Direct.isEmpty()) {
            try {
                return Valeur(s.Direct);
            } catch (const Exception &e) {
                throw Exception(QStringLiteral("Expression « %1 » de l'objet « %2 » (position %3) : %4")
                                    .arg(s.Text, AObj.Name())
                                    .arg(s.Position)
                                    .arg(MessageException(e)));
            }
        }
        return Evaluer(s.Pascal, s.Text, AObj, s.Position);
    }

    // A condition or parameter written without brackets.
    TPsValue EvaluerExpression(const QString &AExpr, const TRptObject &AObj) {
        // No aggregate is translated on this path: group conditions and query parameters are plain
        // expressions.
        TSegment s;
        s.Text = AExpr;
        s.Pascal = TraduireChevrons(AExpr);
        return Evaluer(s.Pascal, AExpr, AObj, 1);
    }

    // The order counts: texts are cut first, which registers the aggregates and their printing
    // bands; those are then given a feeding band; the script is compiled last.
    void Preparer() {
        PrintDate = DateTime::FromQDateTime(QDateTime::currentDateTime());
        // Upper-case keys make the names case-insensitive, as DataSet() looks them up in upper
        // case.
        for (const auto &d : E.FDataSets)
            DataSets[d.first.toUpper()] = d.second;
        // texts and aggregates
        for (TRptObject *page : R.Pages())
            page->Walk([&](TRptObject &o) {
                if (o.Kind() == RptKind::Text) {
                    auto segs = DecouperTexte(o.Prop(QStringLiteral("Text")));
                    for (auto &s : segs)
                        if (s.IsExpr) {
                            // References are translated before aggregates, so that dataset and
                            // field names already sit in quotes and a field called "SUM(" cannot
                            // be mistaken for a call.
                            s.Pascal = TraduireAgregats(TraduireChevrons(s.Text), BandeDe(&o));
                            static const QRegularExpression lone(
                                QStringLiteral(R"(^RptValue\('((?:[^']|'')*)'\)$)"));
                            // [DataSet."FIELD"] without the angle brackets names a field too
                            static const QRegularExpression champ(
                                QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*\."[^"]*"$)"));
                            // The pattern covers the whole expression, so <A."X"> + 1 is not lone
                            // and goes through the interpreter.
                            auto m = lone.match(s.Pascal);
                            if (m.hasMatch())
                                s.Direct = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
                            else if (champ.match(s.Text).hasMatch())
                                s.Direct = s.Text;
                        }
                    Texts[&o] = std::move(segs);
                }
            });
        for (auto &a : Aggs)
            a.Expr = TraduireChevrons(a.Expr);
        // which data band feeds each aggregate: the data band that owns the printing band, else
        // the first master data band of the page
        for (TRptObject *page : R.Pages()) {
            // Each page has its own fallback, so a page footer totals the first master band of its
            // own page and not that of another.
            TRptObject *firstMaster = nullptr;
            page->Walk([&](TRptObject &o) {
                if (!firstMaster && o.Kind() == RptKind::MasterData)
                    firstMaster = &o;
            });
            page->Walk([&](TRptObject &o) {
                auto it = AggsOfBand.find(&o);
                if (it == AggsOfBand.end())
                    return;
                // A data band feeds the aggregates it prints itself; a group footer or footer is
                // fed by the data band it hangs from. A page footer or summary hangs from none and
                // takes the first master band. On a page without a master band the feeder is null,
                // which no band ever matches, so a SUM there prints 0.
                const TRptObject *feeder = RptKind::IsDataBand(o.Kind()) ? &o : o.Parent();
                if (!feeder || !RptKind::IsDataBand(feeder->Kind()))
                    feeder = firstMaster;
                for (int n : it->second)
                    AggsFedByBand[feeder].push_back(n);
            });
        }
        CompilerScript();
    }

    // Builds a single Pascal program: host functions, objects as variables, the report's
    // declarations, one procedure per event and a main block that picks the event. The callbacks
    // capture this run, so the script must not outlive it.
    void CompilerScript() {
        Script = std::make_unique<TPascalScript>();
        Script->SetAddedBy(&E);
        Script->RemoveItems(&E);
        Script->AddFunction(QStringLiteral("function RptValue(ARef: String): Variant"),
                            [this](TPsCall &c) { return Valeur(c.Str(0)); });
        Script->AddFunction(QStringLiteral("function RptAgg(AIndex: Integer): Variant"), [this](TPsCall &c) {
            // A negative index turns into a huge unsigned number and fails the bound test like any
            // index that is too large; both answer Null.
            const auto n = size_t(c.Int(0));
            return n < Aggs.size() ? Aggs[n].Result() : TPsValue::Null();
        });
        Script->AddFunction(QStringLiteral("function RptEvenement: Integer"),
                            [this](TPsCall &) { return TPsValue(int64_t(CurrentEvent)); });
        // Lets scripts and expressions write Page, TotalPages or Line without angle brackets; n is
        // captured by value because the loop variable is gone when the script calls.
        for (const char *sys : {"Page", "TotalPages", "Line"}) {
            const QString n = QString::fromLatin1(sys);
            Script->AddFunction(QStringLiteral("function %1: Integer").arg(n),
                                [this, n](TPsCall &) { return Valeur(n); });
        }
        for (const auto &f : E.FFunctions)
            Script->AddFunction(f.Syntax, f.Callback, f.Category, f.Description);
        PascalModules::Charger(*Script);
        // One callback serves reads and writes of the three properties for every report object;
        // Instance tells which object and Name, in upper case, which property.
        TPsClass &cls =
            Script->AddClass(QStringLiteral("TRptObjet"), QStringLiteral("TObject"), [this](TPsCall &c) {
                auto *o = static_cast<TRptObject *>(c.Instance);
                const QString prop = c.Name == QLatin1String("VISIBLE")  ? QStringLiteral("Visible")
                                     : c.Name == QLatin1String("HEIGHT") ? QStringLiteral("Height")
                                     : c.Name == QLatin1String("TEXT")   ? QStringLiteral("Text")
                                                                         : QString();
                if (prop.isEmpty())
                    return TPsValue();
                if (c.K == TPsCall::SetProperty) {
                    // Makes every cached TModele stale, the other objects' too. The value is
                    // written into the report's own object, so it lasts for the following rows,
                    // for the second pass and after the run, until something sets it again.
                    ++Generation;
                    if (prop == QLatin1String("Visible"))
                        o->SetFlag(prop, c.Value.ToBool());
                    else if (prop == QLatin1String("Height"))
                        o->SetNum(prop, c.Value.ToDouble());
                    else
                        o->SetProp(prop, c.Value.VarToStr());
                    return TPsValue();
                }
                // An object without the property is visible, the same default as in Modele.
                if (prop == QLatin1String("Visible"))
                    return TPsValue(o->Flag(prop, true));
                if (prop == QLatin1String("Height"))
                    return TPsValue(o->Num(prop));
                return TPsValue(o->Prop(prop));
            });
        cls.AddProperty(QStringLiteral("Visible"), QStringLiteral("Boolean"));
        cls.AddProperty(QStringLiteral("Height"), QStringLiteral("Double"));
        cls.AddProperty(QStringLiteral("Text"), QStringLiteral("String"));
        ObjClass = &cls;
        // named bands and objects, as script variables (a name already taken stays the system's)
        QString events;
        int next = 0;
        for (TRptObject *page : R.Pages())
            page->Walk([&](TRptObject &o) {
                if (!o.Name().isEmpty() && !Script->FindFunction(o.Name()) && !Script->FindHostVar(o.Name()))
                    Script->AddVariable(o.Name(), QStringLiteral("TRptObjet"),
                                        TPsValue::Object(ObjClass, &o));
                const QString ev = o.Prop(QStringLiteral("OnBeforePrint")).trimmed();
                if (!ev.isEmpty()) {
                    // Numbers start at 1 so that the idle value 0 of CurrentEvent selects nothing.
                    Events[&o] = ++next;
                    // The number is put in first and the script text last: a "%1" written in the
                    // script is then not taken for a placeholder.
                    events += QStringLiteral("procedure RptEv%1;\nbegin\n%2\nend;\n")
                                  .arg(next)
                                  .arg(TraduireChevrons(ev));
                }
            });
        // the components of the data pages, under the class of their kind
        for (TRptObject *page : R.Pages(RptKind::DataPage))
            page->Walk([&](TRptObject &o) {
                // A component becomes a variable only when its kind has a registered class, its
                // name is free and the script knows that class; otherwise it is silently left out.
                const auto k = ClassesComposants().find(o.Kind());
                if (k == ClassesComposants().end() || o.Name().isEmpty() || Script->FindFunction(o.Name()) ||
                    Script->FindHostVar(o.Name()))
                    return;
                if (const TPsClass *c = Script->FindClass(k->second))
                    Script->AddVariable(o.Name(), k->second, TPsValue::Object(c, &o));
            });
        // Executing the program runs its main block, so the case statement is how a single
        // procedure gets called. Two events give "1: RptEv1;" and "2: RptEv2;". Without events the
        // block stays empty, as Pascal does not accept a case without branches.
        QString main = QStringLiteral("begin\n");
        if (next > 0) {
            main += QStringLiteral("case RptEvenement of\n");
            for (int i = 1; i <= next; ++i)
                main += QStringLiteral("%1: RptEv%1;\n").arg(i);
            main += QStringLiteral("end;\n");
        }
        main += QStringLiteral("end.\n");
        // The report's declarations come before the event procedures and the main block last,
        // since Pascal wants a name declared before its use.
        Script->Lines() =
            (TraduireChevrons(R.Script) + QLatin1Char('\n') + events + main).split(QLatin1Char('\n'));
        if (!Script->Compile())
            throw Exception(Script->ErrorReport());
    }

    // Runs the object's OnBeforePrint, if it has one. CurrentEvent is set around the call and put
    // back to 0 on success and on failure alike, so a later Execute cannot repeat this event.
    void Evenement(const TRptObject &o) {
        auto it = Events.find(&o);
        if (it == Events.end())
            return;
        CurrentEvent = it->second;
        try {
            Script->Execute();
        } catch (const Exception &e) {
            CurrentEvent = 0;
            throw Exception(QStringLiteral("Script OnBeforePrint de « %1 » (%2) : %3")
                                .arg(o.Name(), Script->ErrorPos(), MessageException(e)));
        }
        CurrentEvent = 0;
    }

    // ---- layout ----

    // The settings of a band or object as read from its properties, kept for the run: reading
    // them again for every row would cost more than the row. A script that sets a property
    // makes them all stale (Generation), and they are read again at their next use.
    struct TModele {
        // Generation at which the settings were read; -1 is below the run's first value 0, so a
        // new model is read at its first use.
        int Generation = -1;
        double Left = 0, Top = 0, Width = 0, Height = 0;
        bool Visible = true, Stretch = false, StartNewPage = false;
        QString Mask;
        bool HideZeros = false;
        TRptPrimitive P; // everything but the box's place, the text and the value
    };
    // The models are held by pointer, so a reference from Modele() stays valid when another
    // object's model is added and the table rehashes. Its contents may still change in place after
    // a script sets a property.
    std::unordered_map<const TRptObject *, std::unique_ptr<TModele>> Modeles;
    int Generation = 0;

    const TModele &Modele(const TRptObject &o) {
        std::unique_ptr<TModele> &m = Modeles[&o];
        if (!m)
            m = std::make_unique<TModele>();
        // The usual path: no property was set since the last reading.
        if (m->Generation == Generation)
            return *m;
        TModele &d = *m;
        d.Generation = Generation;
        d.Left = Mm(o, "Left");
        d.Top = Mm(o, "Top");
        d.Width = Mm(o, "Width");
        d.Height = Mm(o, "Height");
        d.Visible = o.Flag("Visible", true);
        d.Stretch = o.Flag("Stretch");
        d.StartNewPage = o.Flag("StartNewPage");
        d.Mask = MasqueNombre(o.Prop(QStringLiteral("DisplayFormat")));
        d.HideZeros = o.Flag("HideZeros");
        TRptPrimitive &p = d.P;
        // Starts from a blank primitive, so nothing of the earlier reading remains.
        p = TRptPrimitive();
        p.Object = o.Name();
        p.Fill = Couleur(o, "Fill");
        p.FrameColor = Couleur(o, "FrameColor", Qt::black);
        p.FrameWidth = o.Num(QStringLiteral("FrameWidth"), 0.5);
        p.Frame = int(o.Num(QStringLiteral("Frame"), 0));
        if (o.Kind() == RptKind::Text) {
            p.K = TRptPrimitive::TextKind;
            p.FontName = o.Prop(QStringLiteral("FontName"), QStringLiteral("Arial"));
            p.FontSize = o.Num(QStringLiteral("FontSize"), 10);
            p.Bold = o.Flag("Bold");
            p.Italic = o.Flag("Italic");
            p.FontColor = Couleur(o, "FontColor", Qt::black);
            p.Align = Alignement(o);
            p.WordWrap = o.Flag("WordWrap");
        } else if (o.Kind() == RptKind::Line) {
            p.K = TRptPrimitive::LineKind;
            // A line has no frame of its own; its Color travels in FrameColor.
            p.FrameColor = Couleur(o, "Color", Qt::black);
        } else if (o.Kind() == RptKind::Rectangle) {
            p.K = TRptPrimitive::RectKind;
        } else if (o.Kind() == RptKind::Picture) {
            p.K = TRptPrimitive::PictureKind;
            // A fixed image is decoded once here. A picture bound to a field has no image yet and
            // gets it row by row in Dessiner.
            if (o.Prop(QStringLiteral("DataField")).isEmpty())
                p.Image = QByteArray::fromBase64(o.Prop(QStringLiteral("Image")).toLatin1());
        }
        return d;
    }

    // The page in print: its paper, the bands printed on every page, its columns.
    struct TPageEnCours {
        // Left is the margin in force on the current sheet and is swapped with the right one on
        // mirrored pages; LeftM and RightM keep the configured margins.
        double Width = 210, Height = 297, Left = 10, TopM = 10, Bottom = 10;
        double LeftM = 10, RightM = 10;
        bool Endless = false, EndlessWidth = false, Mirror = false;
        int Bin = -1, BinOther = -1, Duplex = 0;
        int Sheets = 0; // prepared pages of this report page so far
        // Data bands flow down the columns in turn; titles, page headers and footers span the page.
        int Columns = 1;
        std::vector<double> ColPos; // left of each column from the left margin
        int Column = 0;
        double ColumnTop = 0;
        TRptObject *PageFooter = nullptr, *ColumnFooter = nullptr;
    } PG;

    // Loads the settings of a report page and resets PG entirely, Sheets and Column included. It
    // starts no sheet: Passe calls DebutPage next, or restores what must continue from the page
    // before.
    void ChoisirPage(TRptObject *APage) {
        Page = APage;
        PG = TPageEnCours();
        PG.Width = Page->Num(QStringLiteral("PaperWidth"), 210);
        PG.Height = Page->Num(QStringLiteral("PaperHeight"), 297);
        PG.LeftM = PG.Left = Page->Num(QStringLiteral("LeftMargin"), 10);
        PG.RightM = Page->Num(QStringLiteral("RightMargin"), 10);
        PG.TopM = Page->Num(QStringLiteral("TopMargin"), 10);
        PG.Bottom = Page->Num(QStringLiteral("BottomMargin"), 10);
        PG.Endless = Page->Flag("EndlessHeight");
        PG.EndlessWidth = Page->Flag("EndlessWidth");
        PG.Mirror = Page->Flag("MirrorMargins");
        PG.Bin = int(Page->Num(QStringLiteral("Bin"), -1));
        // Without a tray of their own, the following sheets use that of the first.
        PG.BinOther = int(Page->Num(QStringLiteral("BinOtherPages"), PG.Bin));
        PG.Duplex = int(Page->Num(QStringLiteral("Duplex"), 0));
        // Zero or a negative number of columns counts as one. ColPos is filled for two or more,
        // which is why Decalage tests Columns before reading it.
        PG.Columns = std::max(1, int(Page->Num(QStringLiteral("Columns"), 1)));
        if (PG.Columns > 1) {
            // With no usable width the columns share the space between the margins: (210 - 10 -
            // 10) / 2 = 95, so two columns start at 0 and 95 mm.
            double w = Page->Num(QStringLiteral("ColumnWidth"), 0);
            if (w <= 0)
                w = (PG.Width - PG.LeftM - PG.RightM) / PG.Columns;
            const QStringList pos =
                Page->Prop(QStringLiteral("ColumnPositions")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (int i = 0; i < PG.Columns; ++i) {
                bool ok = false;
                // An explicit position wins; one that is missing or unreadable falls back to i *
                // w. The decimal sign is a point, whatever the locale.
                const double x = i < pos.size() ? pos[i].toDouble(&ok) : 0;
                PG.ColPos.push_back(ok ? x : i * w);
            }
        }
        PG.PageFooter = BandOf(RptKind::PageFooter);
        PG.ColumnFooter = BandOf(RptKind::ColumnFooter);
    }

    // The bands that follow the current column. The others span the page and are drawn without an
    // offset.
    static bool BandeDeColonne(const TRptObject &ABand) {
        return RptKind::IsDataBand(ABand.Kind()) || ABand.Kind() == RptKind::GroupHeader ||
               ABand.Kind() == RptKind::GroupFooter || ABand.Kind() == RptKind::Footer;
    }
    double Decalage(const TRptObject &ABand) const {
        return PG.Columns > 1 && BandeDeColonne(ABand) ? PG.ColPos[size_t(PG.Column)] : 0;
    }

    // Lowest Y a flowing band may reach. A 297 mm page with a 10 mm bottom margin and a 15 mm page
    // footer stops at 272. The footers count with their set height, not a stretched one.
    double Bas() {
        double b = PG.Height - PG.Bottom;
        if (PG.PageFooter)
            b -= Modele(*PG.PageFooter).Height;
        if (PG.ColumnFooter)
            b -= Modele(*PG.ColumnFooter).Height;
        return b;
    }
    bool SansFin() const { return PG.Endless; }

    void Emettre(TRptPrimitive &&p) { Pages.back().Items.push_back(std::move(p)); }

    // Text of one value. The mask applies to integers and doubles; the other types print as the
    // interpreter converts them. HideZeros tests the value before formatting, so 0.001 under the
    // mask "0.00" still prints "0.00".
    QString Formater(const TPsValue &v, const TModele &m) {
        const bool nombre = v.Type() == TPsType::Integer || v.Type() == TPsType::Double;
        if (nombre && m.HideZeros && v.ToDouble() == 0)
            return {};
        if (!m.Mask.isEmpty() && nombre)
            return FormatFloat(m.Mask, v.ToDouble());
        return v.VarToStr();
    }

    // Texts of a band with their values, and its height once stretched.
    struct TTexte {
        const TRptObject *Obj;
        QString Text;
        QVariant Value;
        double Height;
    };

    // Evaluates the visible texts of the band for the current row and returns the band's height,
    // stretched if needed. It appends to ATexts in child order, which Dessiner depends on.
    double Calculer(TRptObject &ABand, std::vector<TTexte> &ATexts) {
        double h = Modele(ABand).Height;
        for (const auto &c : ABand.Children()) {
            if (c->Kind() != RptKind::Text)
                continue;
            const TModele &m = Modele(*c);
            // A hidden text is not evaluated at all, so its expression cannot fail. Dessiner skips
            // on the same test; the two must stay alike or the values would shift to the wrong
            // objects.
            if (!m.Visible)
                continue;
            const auto &segs = Texts[c.get()];
            QString text;
            QVariant value;
            int exprs = 0;
            for (const auto &s : segs) {
                if (!s.IsExpr) {
                    text += s.Text;
                    continue;
                }
                TPsValue v = EvaluerSegment(s, *c);
                ++exprs;
                value = ToVariant(v);
                text += Formater(v, m);
            }
            // The typed value is kept when the text is exactly one expression: "[<S."N">]" keeps
            // the number, while "Net : [<S."N">]" keeps its text.
            if (exprs != 1 || segs.size() != 1)
                value = text;
            double th = m.Height;
            if (m.Stretch && !text.isEmpty()) {
                QFontMetricsF fm(Police(*c));
                // Converts through the font's own resolution: at 96 dpi a millimetre is 96 / 25.4,
                // about 3.78 pixels. The box is nearly without bottom so that the height is not
                // limited, and half a millimetre is added as slack.
                const double pxPerMm = fm.fontDpi() / 25.4;
                const double w = m.Width * pxPerMm;
                const int flags = m.P.WordWrap ? Qt::TextWordWrap : 0;
                const double need =
                    fm.boundingRect(QRectF(0, 0, w, 1e6), flags, text).height() / pxPerMm + 0.5;
                // Stretching never makes a text or its band smaller. A text at 5 mm needing 12 mm
                // takes a 10 mm band to 17 mm; texts below it are not moved.
                th = std::max(th, need);
                h = std::max(h, m.Top + th);
            }
            ATexts.push_back({c.get(), text, value, th});
        }
        return h;
    }

    // Places the band's objects at Y, then moves Y down. ATexts must come from a Calculer call
    // with no script run since, because it is read by position.
    void Dessiner(TRptObject &ABand, double AHeight, std::vector<TTexte> &ATexts) {
        const int serial = ++BandSerial;
        // the pass that only counts pages keeps no primitive
        if (!FinalPass) {
            // The cursor moves exactly as in the final pass, otherwise the pages counted would not
            // be those printed.
            Y += AHeight;
            return;
        }
        size_t t = 0;
        for (const auto &c : ABand.Children()) {
            // Bands hanging from a data band are printed by Donnees at their own moment, not as
            // contents of the row.
            if (RptKind::IsBand(c->Kind()))
                continue;
            const TModele &m = Modele(*c);
            if (!m.Visible)
                continue;
            if (c->Kind() != RptKind::Text && c->Kind() != RptKind::Line && c->Kind() != RptKind::Rectangle &&
                c->Kind() != RptKind::Picture)
                continue;
            // Works on a copy, as the cached primitive serves for the next rows too.
            TRptPrimitive p = m.P;
            p.Band = serial;
            p.Box = QRectF(PG.Left + Decalage(ABand) + m.Left, Y + m.Top, m.Width, m.Height);
            if (p.K == TRptPrimitive::TextKind) {
                const TTexte &tx = ATexts[t++];
                p.Text = tx.Text;
                p.Value = tx.Value;
                // A stretched text reaches at least to the bottom of the band, so the frames of
                // neighbouring cells end level: in a 17 mm band, a text at 0 needing 5 mm still
                // gets 17.
                if (m.Stretch)
                    p.Box.setHeight(std::max(tx.Height, AHeight - m.Top));
            } else if (p.K == TRptPrimitive::PictureKind) {
                // Read from the dataset's current row, so the picture follows the data.
                const QString field = c->Prop(QStringLiteral("DataField"));
                if (!field.isEmpty())
                    p.Image = DataSet(c->Prop(QStringLiteral("DataSet")))->Value(field).toByteArray();
            }
            Emettre(std::move(p));
        }
        Y += AHeight;
    }

    // Prints a band where the cursor stands, starting a new page when it does not fit.
    void Imprimer(TRptObject &ABand, bool AFixe = false) {
        // The event comes first because it may change the visibility, height or text of objects,
        // and the tests below must see that. It is not run again if the band moves to a new page.
        Evenement(ABand);
        if (!Modele(ABand).Visible)
            return;
        std::vector<TTexte> texts;
        double h = Calculer(ABand, texts);
        // Fixed bands never break: FinPage and DebutPage print them through this method, and a
        // break there would call itself again. PageHasData lets a band taller than the page print
        // on an empty one instead of asking for new pages without end. The small tolerance absorbs
        // rounding when a band fits exactly.
        if (!AFixe && !SansFin() && PageHasData && (Y + h > Bas() + 1e-9 || Modele(ABand).StartNewPage)) {
            // The next column is tried before a new page, unless the band spans the page, the last
            // column is reached or a new page is demanded.
            if (PG.Columns > 1 && BandeDeColonne(ABand) && PG.Column + 1 < PG.Columns &&
                !Modele(ABand).StartNewPage) {
                ++PG.Column;
                Y = PG.ColumnTop;
            } else {
                FinPage();
                DebutPage();
            }
            // The page number or page totals may have changed, so the texts are evaluated and
            // measured again. Functions called by the band's expressions therefore run twice in
            // this case.
            texts.clear();
            h = Calculer(ABand, texts); // values that depend on the page
        }
        Dessiner(ABand, h, texts);
        if (!AFixe)
            PageHasData = true;
    }

    // Adds a sheet for the current report page and prints its fixed top bands. PG must be set by
    // ChoisirPage before.
    void DebutPage() {
        ++PageNo;
        TRptPreparedPage p;
        p.Width = PG.Width;
        p.Height = PG.Height;
        // Sheets counts from the start of the report page, so each one takes its first sheet from
        // its own tray.
        p.Bin = PG.Sheets == 0 ? PG.Bin : PG.BinOther;
        p.Duplex = PG.Duplex;
        ++PG.Sheets;
        Pages.push_back(std::move(p));
        // mirrored margins: an even page is the back of a sheet, bound on its right
        PG.Left = PG.Mirror && PageNo % 2 == 0 ? PG.RightM : PG.LeftM;
        Y = PG.TopM;
        PG.Column = 0;
        PageHasData = false;
        // Aggregates of page and column footers start over with each sheet, while those of other
        // bands keep running.
        for (auto &[band, list] : AggsOfBand)
            if (band->Kind() == RptKind::PageFooter || band->Kind() == RptKind::ColumnFooter)
                for (int n : list)
                    Aggs[size_t(n)].Reset();
        // The title belongs to the first sheet of the whole run and stands above the page header.
        if (PageNo == 1)
            if (TRptObject *b = BandOf(RptKind::ReportTitle))
                Imprimer(*b, true);
        for (const QString &k : {RptKind::PageHeader, RptKind::ColumnHeader})
            if (TRptObject *b = BandOf(k))
                Imprimer(*b, true);
        // Recorded after the headers, which may have stretched; the following columns start at
        // this height.
        PG.ColumnTop = Y;
    }

    // Completes the current sheet: column footer at the cursor, page footer, then the final size.
    // Bas() has kept room for both footers.
    void FinPage() {
        if (PG.ColumnFooter)
            Imprimer(*PG.ColumnFooter, true);
        if (TRptObject *b = PG.PageFooter) {
            if (SansFin())
                Imprimer(*b, true);
            else {
                // The page footer is pinned to the bottom margin however little the page holds. On
                // an endless page it follows the last band instead.
                Y = PG.Height - PG.Bottom - Modele(*b).Height;
                Imprimer(*b, true);
            }
        }
        // The paper is cut after the last band: content ending at 80 mm with a 10 mm margin makes
        // a 90 mm page.
        if (SansFin())
            Pages.back().Height = Y + PG.Bottom;
        if (PG.EndlessWidth) {
            // the page widens to hold whatever reaches past its right margin
            double droite = 0;
            for (const TRptPrimitive &i : Pages.back().Items)
                droite = std::max(droite, i.Box.right());
            // Never narrower than the set width. The counting pass keeps no primitives, so the
            // width stays as set there, which does not affect the number of pages.
            Pages.back().Width = std::max(PG.Width, droite + PG.RightM);
        }
    }

    // Adds the current row to the aggregates fed by AData. Donnees calls it before printing the
    // row, so an aggregate printed in the data band itself is a running total that includes that
    // row.
    void Accumuler(const TRptObject &AData) {
        auto it = AggsFedByBand.find(&AData);
        if (it == AggsFedByBand.end())
            return;
        for (int n : it->second) {
            TAgregat &a = Aggs[size_t(n)];
            ++a.Count;
            // COUNT counts rows, and its argument is never evaluated.
            if (a.Func == QLatin1String("COUNT"))
                continue;
            TPsValue v = Evaluer(a.Expr, a.Expr, AData, 1);
            if (v.IsNull() || v.IsUnassigned())
                continue;
            const double d = v.ToDouble();
            a.Sum += d;
            // The first value sets both bounds; starting from the 0 left by Reset, the minimum of
            // 5 and 8 would come out as 0.
            a.Min = a.Values == 0 ? d : std::min(a.Min, d);
            a.Max = a.Values == 0 ? d : std::max(a.Max, d);
            ++a.Values;
        }
    }

    void RemettreAZero(const TRptObject &AFooter) {
        auto it = AggsOfBand.find(&AFooter);
        if (it != AggsOfBand.end())
            for (int n : it->second)
                Aggs[size_t(n)].Reset();
    }

    // Closes the query component AUpperName, and first every one opened after it (all of them
    // for an empty name), the last opened first.
    void FermerDepuis(const QString &AUpperName) {
        const auto it = AUpperName.isEmpty()
                            ? OrdreOuverts.begin()
                            : std::find(OrdreOuverts.begin(), OrdreOuverts.end(), AUpperName);
        if (it == OrdreOuverts.end())
            return;
        const size_t depuis = size_t(it - OrdreOuverts.begin());
        while (OrdreOuverts.size() > depuis) {
            // Copied before pop_back, which destroys the string it came from.
            const QString nom = OrdreOuverts.back();
            OrdreOuverts.pop_back();
            // The plain pointer goes first, so that DataSets never names a destroyed dataset.
            DataSets.erase(nom);
            Owned.erase(nom);
        }
    }
    // Left to itself, the Owned map would destroy the queries without regard to the order in which
    // they were opened.
    ~TRun() { FermerDepuis(QString()); }

    // Gives a data band its dataset. A query of the report hides a dataset of the same name given
    // to the engine; the latter is just looked up, and Donnees rewinds it.
    IRptDataSet *Ouvrir(const QString &AName) {
        // a query component of a data page is opened afresh with its parameters evaluated now
        for (TRptObject *q : R.Queries())
            if (q->Name().compare(AName, Qt::CaseInsensitive) == 0) {
                auto it = Composants().find(q->Kind());
                if (it == Composants().end())
                    throw Exception(QStringLiteral("Composant de rapport inconnu : %1").arg(q->Kind()));
                // A detail query opens again for each master row: the rows read before go.
                FermerDepuis(AName.toUpper());
                std::unique_ptr<IRptDataSet> &owned = Owned[AName.toUpper()];
                std::unique_ptr<IRptDataSet> ds;
                try {
                    // Evaluated while the master dataset stands on its current row, so a detail
                    // query whose parameter reads a master field gets the rows of that master. An
                    // empty expression passes an invalid value.
                    std::vector<std::pair<TRptParam, QVariant>> params;
                    for (const TRptParam &p : TRptReport::Params(*q))
                        params.push_back({p, p.Expression.trimmed().isEmpty()
                                                 ? QVariant()
                                                 : ToVariant(EvaluerExpression(p.Expression, *q))});
                    ds = it->second(*q, params);
                } catch (Exception &e) {
                    e.SetMessage(TRequeteNommee::Prefixe(R, *q) + e.Message());
                    throw;
                }
                // Wrapped once open, so errors while reading rows carry the same prefix as errors
                // while opening.
                owned = std::make_unique<TRequeteNommee>(std::move(ds), TRequeteNommee::Prefixe(R, *q));
                DataSets[AName.toUpper()] = owned.get();
                OrdreOuverts.push_back(AName.toUpper());
                return owned.get();
            }
        return DataSet(AName);
    }

    std::vector<TRptObject *> SousBandes(TRptObject &AData, const QString &AKind) {
        std::vector<TRptObject *> r;
        for (const auto &c : AData.Children())
            if (c->Kind() == AKind)
                r.push_back(c.get());
        return r;
    }

    // Prints a data band for each row, with its groups, and calls itself for the detail bands.
    // Headers and footers pair up by position: the first header with the first footer, outermost
    // level first.
    void Donnees(TRptObject &AData) {
        IRptDataSet *ds = Ouvrir(AData.Prop(QStringLiteral("DataSet")));
        const auto headers = SousBandes(AData, RptKind::GroupHeader);
        const auto footers = SousBandes(AData, RptKind::GroupFooter);
        const auto details = SousBandes(AData, RptKind::DetailData);
        std::vector<QVariant> last(headers.size());
        bool first = true;
        // A detail band numbers its own rows from 1; the master's count is put back at the end.
        const int64_t savedLine = Line;
        Line = 0;
        // A group's footers print once the next row (or the end) is read: they read the group's
        // own last row, kept aside before moving on.
        const QString nom = AData.Prop(QStringLiteral("DataSet")).toUpper();
        TRptLigneGardee gardee;
        const bool garder = !footers.empty() && !headers.empty();
        // While the footers print, the dataset's name leads to the kept row, so field references
        // in them still show the group that just ended although the dataset has moved on.
        auto fermer = [&](size_t from) { // group footers from the innermost down to level `from`
            auto it = DataSets.find(nom);
            // Null when no dataset has this name; nothing is swapped then.
            IRptDataSet *courant = it != DataSets.end() ? it->second : nullptr;
            if (garder && courant)
                it->second = &gardee;
            try {
                for (size_t k = headers.size(); k-- > from;)
                    if (k < footers.size())
                        Imprimer(*footers[k]);
            } catch (...) {
                // Must be undone even on failure: gardee is local to this call, and the map would
                // keep a pointer to a dead object.
                if (garder && courant)
                    DataSets[nom] = courant;
                throw;
            }
            if (garder && courant)
                DataSets[nom] = courant;
        };
        ds->First();
        while (!ds->Eof()) {
            // Outermost level whose condition changed; the number of headers means that no group
            // ends.
            size_t changed = headers.size();
            for (size_t k = 0; k < headers.size(); ++k) {
                QVariant v =
                    ToVariant(EvaluerExpression(headers[k]->Prop(QStringLiteral("Condition")), *headers[k]));
                // An outer change restarts the inner groups too. With Service at level 0 and Grade
                // at level 1, a new Service gives changed = 0: footers 1 and 0 print, then headers
                // 0 and 1, even if Grade is the same.
                if (first || v != last[k]) {
                    changed = std::min(changed, k);
                }
                // Every level is evaluated and remembered on every row, so no inner level is
                // compared with a stale value later.
                last[k] = v;
            }
            // The first row opens groups but has none to close.
            if (!first)
                fermer(changed);
            // Totals are cleared once the old footer has printed and before the new row is added;
            // earlier would blank the footer, later would lose the row.
            for (size_t k = changed; k < headers.size(); ++k) {
                if (k < footers.size())
                    RemettreAZero(*footers[k]);
                Imprimer(*headers[k]);
            }
            first = false;
            // Line and the aggregates advance before the row prints, so both already include it.
            ++Line;
            Accumuler(AData);
            Imprimer(AData);
            for (TRptObject *d : details)
                Donnees(*d);
            // Kept after the details have printed and just before moving, while the row is still
            // the current one.
            if (garder)
                gardee.Garder(*ds);
            ds->Next();
        }
        // Closes all levels after the last row. With no row at all, neither group headers nor
        // group footers print.
        if (!first)
            fermer(0);
        // Footers print once after the loop, even when the dataset was empty.
        for (TRptObject *f : SousBandes(AData, RptKind::Footer))
            Imprimer(*f);
        Line = savedLine;
    }

    // One complete layout of the report. Queries, pages, counters and aggregates are reset so that
    // the second pass starts like the first; properties changed by scripts are not.
    void Passe() {
        FermerDepuis(QString());
        Pages.clear();
        PageNo = 0;
        BandSerial = 0;
        for (auto &a : Aggs)
            a.Reset();
        const std::vector<TRptObject *> pages = R.Pages();
        for (size_t i = 0; i < pages.size(); ++i) {
            // A page printed on the previous one goes on below it, on the same sheet.
            const bool suite = i > 0 && pages[i]->Flag("PrintOnPreviousPage");
            if (suite) {
                const double y = Y;
                // ChoisirPage clears PG, so the sheet count is carried over; otherwise the next
                // page break would take the first sheet's tray again.
                const int sheets = PG.Sheets;
                const bool data = PageHasData;
                ChoisirPage(pages[i]);
                PG.Sheets = sheets;
                PG.Left = PG.Mirror && PageNo % 2 == 0 ? PG.RightM : PG.LeftM;
                // Columns of the continued page begin under what is already printed, not at the
                // top of the sheet. DebutPage is not called, so no header prints at the junction.
                Y = PG.ColumnTop = y;
                PageHasData = data;
            } else {
                ChoisirPage(pages[i]);
                DebutPage();
            }
            for (const auto &c : pages[i]->Children())
                if (c->Kind() == RptKind::MasterData)
                    Donnees(*c);
            if (TRptObject *s = BandOf(RptKind::ReportSummary))
                Imprimer(*s);
            // The sheet is left open when the next report page continues on it; its footers are
            // then those of the page that ends it.
            if (i + 1 == pages.size() || !pages[i + 1]->Flag("PrintOnPreviousPage"))
                FinPage();
        }
    }
};

// ---- engine ----

TRptEngine::TRptEngine(TRptReport &AReport) : FReport(AReport) {}
TRptEngine::~TRptEngine() = default;

// Stores the bare pointer: the caller keeps the dataset alive until PrepareReport has returned. A
// name already present, in any case, gets the new dataset.
void TRptEngine::AddDataSet(const QString &AName, IRptDataSet *ADataSet) {
    for (auto &d : FDataSets)
        if (d.first.compare(AName, Qt::CaseInsensitive) == 0) {
            d.second = ADataSet;
            return;
        }
    FDataSets.push_back({AName, ADataSet});
}

void TRptEngine::AddFunction(const TRptFunction &AFunction) {
    FFunctions.push_back(AFunction);
}

void TRptEngine::RunPass(TRun &ARun) {
    ARun.Passe();
}

namespace {
using TRptEvaluateur = std::function<QVariant(const QString &, const TRptObject &)>;
// Evaluator of the report being prepared on this thread, null when there is none. Being per
// thread, reports prepared on different threads do not see each other's.
thread_local const TRptEvaluateur *gRptEvaluateur = nullptr;
} // namespace

// Lets code called during a run, such as a query opener, evaluate an expression in that run's
// context. Outside a run it throws; RptEnCours() tells beforehand.
QVariant RptEvaluerEnCours(const QString &AExpression, const TRptObject &AObj) {
    if (!gRptEvaluateur)
        throw Exception(QStringLiteral("Aucun rapport n'est en cours de préparation."));
    return (*gRptEvaluateur)(AExpression, AObj);
}

bool RptEnCours() {
    return gRptEvaluateur != nullptr;
}

// If anything throws, FPages still holds the earlier result, as it is touched after the last pass
// has succeeded.
void TRptEngine::PrepareReport(bool AClear) {
    TRun run(*this);
    const TRptEvaluateur evaluateur = [&run](const QString &AExpression, const TRptObject &AObj) {
        return ToVariant(run.EvaluerExpression(AExpression, AObj));
    };
    // Restores the previous evaluator on every way out, exceptions included, so a report prepared
    // from within another gives the outer one its evaluator back. Declared after run and
    // evaluateur, it is destroyed before them and the pointer never outlives its target.
    struct TRptEnCours {
        const TRptEvaluateur *Precedent;
        explicit TRptEnCours(const TRptEvaluateur *AEval) : Precedent(gRptEvaluateur) {
            gRptEvaluateur = AEval;
        }
        ~TRptEnCours() { gRptEvaluateur = Precedent; }
    } enCours(&evaluateur);
    run.Preparer();
    // A second pass when the page count is printed: the first one only counts the pages.
    bool twoPasses =
        FReport.TwoPasses || FReport.Script.contains(QStringLiteral("TotalPages"), Qt::CaseInsensitive);
    // A plain search of the text: a literal mention of TotalPages also causes a second pass, which
    // costs time but does not alter the result of an ordinary report.
    for (TRptObject *page : FReport.Pages())
        page->Walk([&](TRptObject &o) {
            if (o.Prop(QStringLiteral("Text")).contains(QStringLiteral("TotalPages"), Qt::CaseInsensitive) ||
                o.Prop(QStringLiteral("OnBeforePrint"))
                    .contains(QStringLiteral("TotalPages"), Qt::CaseInsensitive))
                twoPasses = true;
        });
    if (twoPasses) {
        run.FinalPass = false;
        RunPass(run);
        // Read before the second RunPass, which empties Pages.
        run.TotalPages = int(run.Pages.size());
        run.FinalPass = true;
    }
    RunPass(run);
    // Counts the pages of this run alone, even when they are appended to earlier ones because
    // AClear is false.
    FTotalPages = int(run.Pages.size());
    if (AClear)
        FPages.clear();
    for (auto &p : run.Pages)
        FPages.push_back(std::move(p));
}
