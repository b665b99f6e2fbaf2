// Between datasets and the JSON sections of a recovery snapshot: the header record, the lines,
// and their restoration into an open document.

#include "framework/documents/DocRecovery.h"
#include "platform/ErrorSink.h"
#include "platform/JsonFull.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QSet>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

using namespace DocRecovery;

namespace {

// The integer types share one path: both capture routines read them through AsLargeInt, and
// SetFieldFromJson checks their range before writing them back.
bool IsIntegerField(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
    case ftByte:
        return true;
    default:
        return false;
    }
}

// Currency and BCD fields are in this group too, so their values travel as double in both
// directions.
bool IsFloatField(TFieldType t) {
    switch (t) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

// All four types use the one text form of DateToIso, so a time-only field is also written with a
// date part.
bool IsDateField(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// Binary contents have no place in a text snapshot; the text large objects do.
bool IsBinaryField(TFieldType t) {
    return t == ftBlob || t == ftGraphic || t == ftBytes || t == ftVarBytes;
}

// A field the dataset reads from a column of its source; calculated and lookup fields have none.
bool IsDataField(const TField *f) {
    return f->FieldNo() > 0;
}

// A JSON string gives its bare text, without quotes; another kind gives its JSON text, so 12
// becomes "12" and true becomes "true". A number found where a date is expected therefore reaches
// IsoToDate as text and raises EConvertError there.
QString MemberText(const TJsonValue &v) {
    return v.is_string() ? Json::FromStd(v.get<std::string>()) : Json::Dump(v);
}

// Keeps the bound controls quiet for the time of a walk, even when it raises.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TDataSet &ds) : FDataSet(ds) { FDataSet.DisableControls(); }
    ~TControlsDisabled() { FDataSet.EnableControls(); }
    // A copy would call EnableControls a second time for a single DisableControls, so copying is
    // forbidden.
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TDataSet &FDataSet;
};

// The type of the field, not that of the JSON value, decides what is accepted. Integer, boolean
// and float fields refuse another JSON kind with EConvertError, dates and GUIDs must parse from
// their text, and the remaining types take the text of whatever is there. The record must already
// be in edit state.
void SetFieldFromJson(TField *f, const TJsonValue &v) {
    // Handled before the type is looked at, so null empties a field of any type. It is the
    // counterpart of the null that the capture writes for an empty field.
    if (v.is_null()) {
        f->Clear();
        return;
    }
    const TFieldType t = f->DataType();
    if (IsIntegerField(t)) {
        if (!v.is_number())
            throw EConvertError(QStringLiteral("Entier attendu"));
        const double d = v.get<double>();
        const bool wide = t == ftLargeint;
        const double lo = wide ? double(std::numeric_limits<int64_t>::min()) : double(INT32_MIN);
        const double hi = wide ? double(std::numeric_limits<int64_t>::max()) : double(INT32_MAX);
        // Only numbers written with a fraction or exponent are tested through the double: 12.0
        // passes as 12, while 12.5 is refused. JSON integers skip the test because a double no
        // longer holds every whole number exactly above 2^53; 9007199254740993 would read as
        // 9007199254740992.
        if (!v.is_number_integer() && (std::trunc(d) != d || d < lo || d > hi))
            throw EConvertError(QStringLiteral("Entier attendu"));
        if (wide) {
            f->SetAsLargeInt(v.is_number_unsigned() ? int64_t(v.get<uint64_t>()) : v.get<int64_t>());
        } else {
            const int64_t n = v.is_number_integer() ? v.get<int64_t>() : int64_t(d);
            // JSON integers skipped the test above, so the 32-bit range is checked here before the
            // cast. 3000000000 exceeds 2147483647 and raises instead of being cut to another
            // value.
            if (n < INT32_MIN || n > INT32_MAX)
                throw EConvertError(QStringLiteral("Entier attendu"));
            f->SetAsInteger(int32_t(n));
        }
    } else if (t == ftBoolean) {
        if (!v.is_boolean())
            throw EConvertError(QStringLiteral("Booléen attendu"));
        f->SetAsBoolean(v.get<bool>());
    } else if (IsFloatField(t)) {
        if (!v.is_number())
            throw EConvertError(QStringLiteral("Nombre attendu"));
        f->SetAsFloat(v.get<double>());
    } else if (IsDateField(t)) {
        f->SetAsDateTime(IsoToDate(MemberText(v)));
    } else if (t == ftGuid) {
        // The text may come with or without its braces here, unlike JsonToGuid, which insists on
        // them.
        f->SetAsGuid(RecoveryStrToGuid(MemberText(v)));
    } else {
        f->SetAsString(MemberText(v));
    }
}

// The id an element of the lines array carries: its first non-null "CODE" or "id" member holding
// a GUID other than the empty one.
TGUID ElementId(const TJsonValue &element) {
    // Members are tried in the order of the object, whatever the case of their names. With "CODE"
    // null and "id" holding a GUID, the loop passes over the first and returns the second. When
    // neither gives an id, the result is the empty GUID, which JSONArrayToDataSet treats as a new
    // row.
    for (auto it = element.begin(); it != element.end(); ++it) {
        const QString name = Json::FromStd(it.key());
        if (name.compare(QLatin1String("CODE"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
            continue;
        if (it->is_null())
            continue;
        // A malformed id raises EConvertError instead of being passed over. JSONArrayToDataSet
        // calls this in its checking pass, so the error comes before any row has changed.
        const TGUID id = RecoveryStrToGuid(MemberText(*it));
        if (!id.IsEmpty())
            return id;
    }
    return TGUID();
}

} // namespace

// Captures the current record only and does not move the cursor. The choice of JSON kind by field
// type mirrors SetFieldFromJson, and DataSetToJSONText repeats it; a type added to one of the
// three must be added to the others, or captured values will not restore.
TJsonValue DataSetRecordToJSON(TDataSet &ADataSet, const QStringList &AExclude) {
    TJsonValue out = TJsonValue::object();
    // The names of a dataset's fields are unique: members are appended without the ordered
    // object's linear search for an existing key, which made a record quadratic in its fields.
    auto &members = static_cast<TJsonValue::object_t::Container &>(out.get_ref<TJsonValue::object_t &>());
    members.reserve(size_t(ADataSet.FieldCount()));
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        TField *f = ADataSet.Fields(i);
        if (AExclude.contains(f->FieldName(), Qt::CaseInsensitive) || IsBinaryField(f->DataType()))
            continue;
        std::string name = Json::ToStd(f->FieldName());
        const TFieldType t = f->DataType();
        TJsonValue v;
        if (f->IsNull())
            v = nullptr;
        else if (IsIntegerField(t))
            v = f->AsLargeInt();
        else if (t == ftBoolean)
            v = f->AsBoolean();
        else if (IsFloatField(t))
            v = f->AsFloat();
        else if (IsDateField(t))
            v = Json::ToStd(DateToIso(f->AsDateTime()));
        else if (t == ftGuid)
            v = Json::ToStd(GuidToJson(f->AsGuid()));
        else
            v = Json::ToStd(f->AsString());
        members.emplace_back(std::move(name), std::move(v));
    }
    return out;
}

TJsonValue DataSetToJSONArray(TDataSet &ADataSet) {
    // Tested before the bookmark is taken and the cursor moves, so a refused capture leaves the
    // row being typed as it was.
    if (ADataSet.State() == dsEdit || ADataSet.State() == dsInsert)
        throw EDocRecoveryDeferred();
    TJsonValue out = TJsonValue::array();
    const TBookmark mark = ADataSet.GetBookmark();
    // Declared before the restore object and therefore destroyed after it: the cursor returns to
    // its row while the controls are still disabled, and only then are they enabled.
    TControlsDisabled quiet(ADataSet);
    // Back to the user's row whatever happens, so that a snapshot never moves the grid's cursor.
    struct TRestore {
        TDataSet &ds;
        const TBookmark &mark;
        ~TRestore() {
            if (!mark.isEmpty() && ds.BookmarkValid(mark))
                JournaliserEchec(QStringLiteral("capture des lignes"), [&] { ds.GotoBookmark(mark); });
        }
    } restore{ADataSet, mark};
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        out.push_back(DataSetRecordToJSON(ADataSet));
    return out;
}

namespace {

// A text in a JSON string, as the JSON library writes it: UTF-8 kept, quotes, backslashes and
// control characters escaped.
void AppendJsonString(QByteArray &out, const QString &text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char ch : utf8) {
        // Bytes of a multi-byte UTF-8 character are 0x80 and above. Where char is signed they
        // would be negative, pass the test for values below 0x20 and be escaped as control
        // characters.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(esc, 6);
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// A number as the JSON library writes it: the shortest text that reads back to the same value, a
// whole number keeping ".0", and null for what JSON cannot hold.
void AppendJsonDouble(QByteArray &out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code of to_chars is not consulted.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view text(buf, size_t(r.ptr - buf));
    out.append(text.data(), qsizetype(text.size()));
    // 5 becomes "5.0", so that it reads back as a floating number and not as an integer. "0.1" and
    // "1e+22" already show their kind and stay as they are.
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

} // namespace

QString DataSetToJSONText(TDataSet &ADataSet) {
    if (ADataSet.State() == dsEdit || ADataSet.State() == dsInsert)
        throw EDocRecoveryDeferred();
    // What DataSetToJSONArray gives, written straight as text: a document of thousands of lines
    // is copied before every save, and a tree of JSON values per field made that copy cost more
    // than writing the lines to the database.
    struct TColonne {
        TField *Field;
        QByteArray Name; // quoted, followed by ':'
    };
    // Names are escaped and binary fields sorted out once, before the walk. The field pointers
    // stay the same from row to row; it is the value behind them that follows the cursor.
    std::vector<TColonne> colonnes;
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        TField *f = ADataSet.Fields(i);
        if (IsBinaryField(f->DataType()))
            continue;
        QByteArray nom;
        AppendJsonString(nom, f->FieldName());
        nom += ':';
        colonnes.push_back({f, nom});
    }
    QByteArray out;
    // An estimate of 24 bytes per cell plus the two brackets: 100 rows of 10 columns reserve 24002
    // bytes. Longer contents only make the array grow.
    out.reserve(qsizetype(ADataSet.RecordCount()) * qsizetype(colonnes.size()) * 24 + 2);
    out += '[';
    const TBookmark mark = ADataSet.GetBookmark();
    TControlsDisabled quiet(ADataSet);
    struct TRestore {
        TDataSet &ds;
        const TBookmark &mark;
        ~TRestore() {
            if (!mark.isEmpty() && ds.BookmarkValid(mark))
                JournaliserEchec(QStringLiteral("capture des lignes"), [&] { ds.GotoBookmark(mark); });
        }
    } restore{ADataSet, mark};
    bool premiereLigne = true;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        // The comma goes before each row except the first, so two rows give [{...},{...}] and an
        // empty dataset gives [].
        out += premiereLigne ? "{" : ",{";
        premiereLigne = false;
        bool premier = true;
        for (const TColonne &c : colonnes) {
            if (!premier)
                out += ',';
            premier = false;
            out += c.Name;
            TField *f = c.Field;
            const TFieldType t = f->DataType();
            // Comes first so that an empty field is written as null, not as 0, false or an empty
            // text.
            if (f->IsNull())
                out += "null";
            else if (IsIntegerField(t))
                out += QByteArray::number(qlonglong(f->AsLargeInt()));
            else if (t == ftBoolean)
                out += f->AsBoolean() ? "true" : "false";
            else if (IsFloatField(t))
                AppendJsonDouble(out, f->AsFloat());
            else if (IsDateField(t))
                AppendJsonString(out, DateToIso(f->AsDateTime()));
            else if (t == ftGuid)
                AppendJsonString(out, GuidToJson(f->AsGuid()));
            else
                AppendJsonString(out, f->AsString());
        }
        out += '}';
    }
    out += ']';
    return QString::fromUtf8(out);
}

// Walks the members of the object, not the fields of the dataset: a field the object does not
// mention keeps its value, and a member without a matching field is ignored.
void JSONToDataSetRecord(TDataSet &ADataSet, const TJsonValue &AObject, const QStringList &AExclude) {
    if (!AObject.is_object())
        throw EConvertError(QStringLiteral("Objet JSON attendu"));
    for (auto it = AObject.begin(); it != AObject.end(); ++it) {
        const QString name = Json::FromStd(it.key());
        if (AExclude.contains(name, Qt::CaseInsensitive))
            continue;
        TField *f = ADataSet.FindField(name);
        if (!f || f->ReadOnly() || !IsDataField(f))
            continue;
        try {
            SetFieldFromJson(f, *it);
        } catch (const std::exception &e) {
            throw Exception(QStringLiteral("Récupération du champ %1 : %2").arg(name, MessageException(e)));
        }
    }
}

// Works in three passes: check the array, delete the rows whose id it does not hold, then edit or
// append one row per element. With rows A, B, C and elements B, D and one without id, A and C are
// deleted, B is edited in place, and two rows are appended. Kept rows are not reordered to follow
// the array.
void JSONArrayToDataSet(TDataSet &ADataSet, const TJsonValue &AArray, const TGUID &ADocId) {
    if (ADataSet.State() == dsEdit || ADataSet.State() == dsInsert)
        throw Exception(QStringLiteral("Terminez la saisie de la ligne avant la récupération."));
    if (!AArray.is_array())
        throw Exception(QStringLiteral("Une ligne de récupération est invalide."));

    // Every element is checked before the first row changes.
    std::vector<TGUID> ids;
    QSet<TGUID> seen;
    for (const TJsonValue &element : AArray) {
        if (!element.is_object())
            throw Exception(QStringLiteral("Une ligne de récupération est invalide."));
        const TGUID id = ElementId(element);
        // Two elements with one id would both land in the same row, the second overwriting the
        // first. Elements without an id may repeat, since each gets its own row.
        if (!id.IsEmpty() && seen.contains(id))
            throw Exception(QStringLiteral("Identifiant de ligne dupliqué dans la récupération."));
        if (!id.IsEmpty())
            seen.insert(id);
        // Pushed even when empty, so that ids[i] always belongs to AArray[i].
        ids.push_back(id);
    }

    TControlsDisabled quiet(ADataSet);
    TField *idField = ADataSet.FieldByName(QStringLiteral("id"));
    ADataSet.First();
    while (!ADataSet.Eof() && !ADataSet.IsEmpty()) {
        // Rows without an id are deleted as well. Next is called only for a kept row, because
        // after Delete the cursor already stands on the following one.
        if (!idField->IsNull() && seen.contains(idField->AsGuid()))
            ADataSet.Next();
        else
            ADataSet.Delete();
    }

    // The row's own id is left alone, so an appended row does not take the one from the array. The
    // link to the document is set from ADocId below, not from the snapshot.
    const QStringList excluded = {QStringLiteral("id"), QStringLiteral("CODE"), QStringLiteral("CODEFACT"),
                                  QStringLiteral("codefact_id")};
    for (size_t i = 0; i < ids.size(); ++i) {
        const TGUID &id = ids[i];
        bool found = false;
        if (!id.IsEmpty()) {
            // Each search starts again at the first row, because the previous element left the
            // cursor on the row it posted.
            ADataSet.First();
            while (!ADataSet.Eof() && !ADataSet.IsEmpty() && !(!idField->IsNull() && idField->AsGuid() == id))
                ADataSet.Next();
            found = !ADataSet.Eof() && !ADataSet.IsEmpty();
        }
        if (found)
            ADataSet.Edit();
        else
            ADataSet.Append();
        try {
            try {
                JSONToDataSetRecord(ADataSet, AArray[i], excluded);
            } catch (const std::exception &e) {
                // Counts from 1 for the user, so element 2 is reported as "Ligne 3", followed by
                // the field name and cause added by JSONToDataSetRecord.
                throw Exception(QStringLiteral("Ligne %1 : %2").arg(int(i) + 1).arg(MessageException(e)));
            }
            ADataSet.FieldByName(QStringLiteral("codefact_id"))->SetAsGuid(ADocId);
            ADataSet.Post();
        } catch (...) {
            // Takes the dataset out of edit state, also when Post itself raised. Only the current
            // row is undone; earlier deletions and posted rows remain, and the caller receives the
            // exception.
            ADataSet.Cancel();
            throw;
        }
    }
}
