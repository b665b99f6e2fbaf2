/*
 * Works out the value that one table column receives during a reception. A field either gets its
 * text from outside, cleaned according to the column's type or exchanged for a value looked up in
 * another table, or computes it by running its own statement with sibling fields as parameters.
 * Construction settles the name, the column kind and the prepared query. An empty text means null
 * throughout, and a missing value is an error only where the column refuses null.
 */
#include "exchange/Kv7ExchangeText.h"
#include "exchange/Kv7FieldList.h"

#include "data/KvPgSql.h"

#include <algorithm>

namespace {

const QLatin1StringView Crlf("\r\n");

// A value handed to a statement: the text, which the parameter converts to its own type, or null
// for an empty value (the empty value stands for null everywhere in a reception).
void SetTextParam(TKvPgParam &p, const QString &value) {
    if (value.isEmpty())
        p.SetValue(QVariant());
    else
        p.SetValue(QVariant(value));
}

// The first column of the first row, empty when there is none; the result is closed.
QString FirstCell(TKvPgSql &q) {
    // No row and an empty cell both give an empty text, so callers cannot tell them apart.
    QString result;
    if (q.RecordCount() > 0 && q.FieldCount() > 0)
        result = q.AsString(0, 0);
    q.Close();
    return result;
}

// The no-break space (U+00A0) counts as a blank too; a tab does not.
bool IsBlank(QChar c) {
    return c == u' ' || c.unicode() == 0xA0;
}

// A date value loses its blanks, except the one between a date and its time: without it
// "01/02/2024 10:30" would read as no date at all.
QString RemoveDateBlanks(const QString &value) {
    const qsizetype colon = value.indexOf(u':');
    qsizetype hour = colon;
    while (hour > 0 && value[hour - 1].isDigit())
        --hour;
    // For "01/02/2024 10:30" the colon is at 13, the hour starts at 11 and the gap at 10, so the
    // date is the first ten characters.
    qsizetype gap = hour;
    while (gap > 0 && IsBlank(value[gap - 1]))
        --gap;
    if (colon < 0 || hour == colon || gap == hour)
        return RemoveBlanks(value);
    // Digits alone before the time are a stray blank inside the hour ("1 0:30"), not a date.
    const QString date = RemoveBlanks(value.left(gap));
    // An empty date part passes this test as well, so a time preceded only by blanks is stripped
    // whole.
    if (std::all_of(date.cbegin(), date.cend(), [](QChar c) { return c.isDigit(); }))
        return RemoveBlanks(value);
    return date + u' ' + RemoveBlanks(value.mid(hour));
}

} // namespace

TMyField::TMyField(IReceptionHote *aSavRest, TPgTableInfo *aTable, const QString &aname, bool Anul,
                   bool aNoSpace, const TReferenceField *apRef)
    : fNameField(RemoveQuotes(aname)), fNoSpace(aNoSpace), fSavRest(aSavRest), fTable(aTable) {
    // The order matters: the table pointer is tested before it is used. A generated column is
    // cancelled because the database computes it itself.
    fAnnule = Anul || !fTable || !fTable->ExistField(fNameField) || fTable->IsGenerated(fNameField);
    for (const TReferenceField *r = apRef; r; r = r->next) {
        if (r->DestField.compare(fNameField, Qt::CaseInsensitive) == 0) {
            // The field keeps a pointer into the caller's list, which must outlive it; the first
            // entry matching the name wins.
            fpRef = r;
            freferencesql = TKvPgSql::CreateRead(fSavRest->IBDatabase(),
                                                 QStringLiteral("SELECT ") + r->locateCde.toLower() +
                                                     QStringLiteral(" FROM ") + r->locatTble.toLower() +
                                                     QStringLiteral(" WHERE (") + r->locatfield.toLower() +
                                                     QStringLiteral(" = :LOC)"));
            freferencesql->Prepare();
            break;
        }
    }
    TakeColumnKind();
}

TMyField::TMyField(IReceptionHote *aSavRest, TPgTableInfo *aTable, const QString &sqlTextAffect)
    : fAffect(true), fSavRest(aSavRest), fTable(aTable) {
    // The statement text must be set first: it supplies the name that the column kind is read
    // from, and the text to prepare.
    fibaffectedsql = TKvPgSql::CreateWrite(fSavRest->IBDatabase(), QString());
    SetAffectSQl(sqlTextAffect);
    TakeColumnKind();
    fibaffectedsql->Prepare();
}

TMyField::~TMyField() = default;

void TMyField::TakeColumnKind() {
    // A cancelled field gets a neutral type and accepts null, so no type-based cleaning or null
    // check applies to it.
    if (fAnnule || !fTable) {
        fdataType = TF_VARIANT;
        fNotNul = false;
        return;
    }
    fdataType = fTable->TypeChps(NameField());
    fNotNul = fTable->NotNull(NameField());
}

QString TMyField::NameField() const {
    QString name = fNameField;
    if (name.startsWith(u'"'))
        name.remove(0, 1);
    if (name.endsWith(u'"'))
        name.chop(1);
    return name;
}

void TMyField::SetAffectSQl(const QString &aSQLText) {
    const QString text = aSQLText.trimmed();
    fNameField = GetIdentifier(text, false);
    // Skips the name and the one separator character after it.
    const QString rest = text.mid(fNameField.size() + 1).trimmed();
    qsizetype start = -1;
    for (const char *keyword : {"INSERT ", "UPDATE ", "DELETE ", "SELECT "}) {
        start = rest.indexOf(QLatin1StringView(keyword), 0, Qt::CaseInsensitive);
        if (start >= 0)
            break;
    }
    if (start < 0)
        throw Exception(QStringLiteral("AFFECTER=") + rest + QStringLiteral(" SQL Error"));
    if (!fibaffectedsql)
        fibaffectedsql = TKvPgSql::CreateWrite(fSavRest->IBDatabase(), QString());
    // Whatever stands between the separator and the keyword is dropped.
    fibaffectedsql->SQL().SetText(rest.mid(start));
}

void TMyField::ExecAffect(int Idetail, const TMyFields &aMyfields) {
    if (!fibaffectedsql)
        return;
    TKvPgSql &q = *fibaffectedsql;
    TKvPgParams &params = q.Params();
    QString trace;
    for (int i = params.Count() - 1; i >= 0; --i) {
        TKvPgParam &p = *params.Items(i);
        // Parameters are matched by name to fields for the same Idetail, whose values must
        // therefore be set beforehand. An unknown name raises before anything is executed.
        const TMyField *source = aMyfields.MyFieldIdx(Idetail, p.Name());
        if (!source)
            throw ExceptionLog(QStringLiteral("AFFECTER=") + NameField() + u':' + q.SQL().Text() +
                               QStringLiteral(" Le paramètre :") + p.Name() +
                               QStringLiteral(" n'existe pas"));
        SetTextParam(p, source->Value());
        trace += p.Name() + u'=' + source->Value() + Crlf;
    }
    q.Execute();
    Fvalue = FirstCell(q);
    // The statement has already run when this raises; the trace lists the parameter values it ran
    // with.
    if (Fvalue.isEmpty() && fNotNul)
        throw ExceptionLog(QStringLiteral("AFFECTER=") + NameField() + u':' + q.SQL().Text() +
                           QStringLiteral(" Retourne un Résultat Vide") + Crlf + QStringLiteral("Le Champ ") +
                           NameField() + QStringLiteral(" ne doit pas être null.") + Crlf + trace);
}

void TMyField::SetValue(const QString &Value) {
    if (FisCodecat) {
        Fvalue = Value;
        return;
    }
    QString found;
    // The lookup sees the raw value, and its result is stored without further cleaning, even when
    // empty.
    if (LookupReference(Value, found)) {
        Fvalue = found;
        return;
    }
    QString v = Value;
    if (fdataType == TF_DATE)
        v = RemoveDateBlanks(v);
    else if (fNoSpace || fdataType == TF_INTEGER || fdataType == TF_DOUBLE)
        v = RemoveBlanks(v);
    // Tested after blank removal: " NULL " becomes null in an integer column but stays text in a
    // string column that keeps its blanks.
    if (v == u"NULL")
        v.clear();
    else if (fdataType == TF_STRING)
        v = ExpandLineBreaks(v);
    Fvalue = v;
}

// Returning true means the lookup ran, not that a row was found: a miss on a nullable column gives
// an empty result, which replaces the received value.
bool TMyField::LookupReference(const QString &Value, QString &AResult) {
    const QString v = fNoSpace ? RemoveBlanks(Value) : Value;
    if (fAffect || !freferencesql || v.isEmpty() || v.compare(u"NULL", Qt::CaseInsensitive) == 0)
        return false;
    TKvPgSql &q = *freferencesql;
    SetTextParam(*q.Params().FindParam(QStringLiteral("LOC")), v);
    q.Execute();
    AResult = FirstCell(q);
    if (AResult.isEmpty() && fNotNul)
        throw ExceptionLog(QStringLiteral("REFERENCE=") + fpRef->DestField + u':' + fpRef->locatfield + u',' +
                           fpRef->locatTble + Crlf + fpRef->locatfield + u'=' + v +
                           QStringLiteral(" non trouvé"));
    return true;
}
