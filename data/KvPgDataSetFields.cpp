// TKvPgDataSet: its field classes and the blob stream.

#include "data/KvPgBinary.h"
#include "data/KvPgBlobStream.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgLib.h"
#include "platform/ErrorSink.h"

namespace {

TFieldDef WithType(TFieldDef def, TFieldType type, int size = -1) {
    def.DataType = type;
    if (size >= 0)
        def.Size = size;
    return def;
}

// The dataset of a field when it is a TKvPgDataSet in the edit or insert state.
TKvPgDataSet *EditingDataSet(const TField *field) {
    auto *ds = dynamic_cast<TKvPgDataSet *>(field->DataSet());
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert) ? ds : nullptr;
}

TKvPgDataSet *ActiveDataSet(const TField *field) {
    auto *ds = dynamic_cast<TKvPgDataSet *>(field->DataSet());
    return ds && ds->Active() ? ds : nullptr;
}

QByteArray Utf16Bytes(const QString &text) {
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The bytes a blob stream shows for a cached or edit value.
QByteArray ValueBytes(TFieldType type, const TKvFieldValue &v) {
    if (v.IsNull)
        return QByteArray();
    if (type == ftWideMemo)
        return Utf16Bytes(v.StrValue);
    if (type == ftMemo)
        return v.StrValue.toUtf8();
    return v.DataBytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field classes

TKvPgTextField::TKvPgTextField(TDataSet *dataSet, const TFieldDef &def)
    : TField(dataSet, WithType(def, ftWideMemo)) {}

QString TKvPgTextField::GetAsString() const {
    if (TKvPgDataSet *ds = ActiveDataSet(this))
        return ds->AsString(this);
    return TField::GetAsString();
}

void TKvPgTextField::SetAsStringImpl(const QString &v) {
    TKvPgDataSet *ds = EditingDataSet(this);
    if (ds && !ReadOnly())
        ds->StoreFieldText(this, v);
    else
        TField::SetAsStringImpl(v); // raises the read-only or not-in-edit error
}

TKvPgJsonbField::TKvPgJsonbField(TDataSet *dataSet, const TFieldDef &def)
    : TField(dataSet, WithType(def, ftWideMemo)) {}

QString TKvPgJsonbField::GetAsString() const {
    if (TKvPgDataSet *ds = ActiveDataSet(this))
        return ds->AsJsonb(this);
    return TField::GetAsString();
}

void TKvPgJsonbField::SetAsStringImpl(const QString &v) {
    TKvPgDataSet *ds = EditingDataSet(this);
    if (ds && !ReadOnly())
        ds->StoreFieldText(this, v);
    else
        TField::SetAsStringImpl(v);
}

TKvPgUuidField::TKvPgUuidField(TDataSet *dataSet, const TFieldDef &def)
    : TField(dataSet, WithType(def, ftGuid, 38)) {}

TGUID TKvPgUuidField::GetAsGuid() const {
    if (TKvPgDataSet *ds = ActiveDataSet(this))
        return ds->AsUuid(this);
    const QString text = AsString().trimmed();
    if (text.isEmpty())
        return TGUID();
    TGUID g;
    if (!PgTryStrToGuid(text, g))
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur GUID valide.").arg(text));
    return g;
}

void TKvPgUuidField::SetAsStringImpl(const QString &v) {
    // A GUID text is stored as written (with its 16 bytes): it reads back in the same case,
    // braced when it was the bare 36-character form. The base field would rewrite it in upper
    // case; it still handles the empty text (null) and refuses a text that is not a GUID.
    TGUID g;
    if (EditingDataSet(this) && !ReadOnly() && PgTryStrToGuid(v, g)) {
        SetData(v);
        return;
    }
    TField::SetAsStringImpl(v);
}

TKvPgNumericField::TKvPgNumericField(TDataSet *dataSet, const TFieldDef &def)
    : TField(dataSet, WithType(def, ftFloat)) {}

void TKvPgDataSet::StoreFieldText(TField *field, const QString &text) {
    TKvFieldValue v;
    v.DataType = ftWideMemo;
    v.StrValue = text.isNull() ? QStringLiteral("") : text; // empty, never null
    StoreEditValue(field->FieldName(), v);
    // Marks the record modified, so that leaving it posts the text instead of cancelling.
    FieldChanged(field);
}

// ---------------------------------------------------------------------------------------------
// Blob stream

std::unique_ptr<TKvPgBlobStream> TKvPgDataSet::CreateBlobStream(TField *field, TBlobStreamMode mode) {
    return std::make_unique<TKvPgBlobStream>(field, mode);
}

QByteArray TKvPgDataSet::BlobContent(const TField *field) const {
    const TFieldType type = field->DataType();
    const QString key = field->FieldName().toCaseFolded();
    if (State() == dsEdit || State() == dsInsert) {
        auto it = FCurrentEditValues.constFind(key);
        if (it != FCurrentEditValues.cend())
            return ValueBytes(type, *it);
        if (State() == dsInsert)
            return QByteArray();
    }
    const int r = CurrentRowIndex();
    if (r < 0 || r >= FRowIndexMap.size())
        return QByteArray();
    const int e = FRowIndexMap[r];
    if (e < 0) {
        const size_t ins = size_t(~e);
        if (ins >= FInsertedChanges.size())
            return QByteArray();
        auto it = FInsertedChanges[ins]->Values.constFind(key);
        return it == FInsertedChanges[ins]->Values.cend() ? QByteArray() : ValueBytes(type, *it);
    }
    if (!FModifiedChanges.empty()) {
        auto m = FModifiedChanges.find(GetRowKey(e));
        if (m != FModifiedChanges.end()) {
            auto it = m->second->Values.constFind(key);
            if (it != m->second->Values.cend())
                return ValueBytes(type, *it);
        }
    }
    const int col = field->FieldNo() - 1;
    if (!FResultHandle || col < 0 || col >= Pq.PQnfields(FResultHandle) ||
        Pq.PQgetisnull(FResultHandle, e, col))
        return QByteArray();
    const Oid oid = Pq.PQftype(FResultHandle, col);
    if (type == ftWideMemo)
        return Utf16Bytes(oid == PgOid::Jsonb ? PgGetJson(FResultHandle, e, col)
                                              : PgGetText(FResultHandle, e, col));
    QByteArray bytes;
    PgGetBytes(FResultHandle, e, col, bytes);
    if (oid == PgOid::Jsonb && bytes.size() > 1)
        bytes.remove(0, 1);
    return bytes;
}

void TKvPgDataSet::StoreBlobContent(TField *field, const QByteArray &content) {
    TKvFieldValue v;
    v.DataType = field->DataType();
    v.IsNull = content.isEmpty();
    if (!v.IsNull) {
        if (v.DataType == ftWideMemo)
            v.StrValue = QString(reinterpret_cast<const QChar *>(content.constData()), content.size() / 2);
        else if (v.DataType == ftMemo)
            v.StrValue = QString::fromUtf8(content);
        else
            v.DataBytes = content;
    }
    StoreEditValue(field->FieldName(), v);
    FieldChanged(field);
}

TKvPgBlobStream::TKvPgBlobStream(TField *field, TBlobStreamMode mode)
    : FField(field), FDataSet(dynamic_cast<TKvPgDataSet *>(field->DataSet())), FMode(mode) {
    if (mode != bmWrite && FDataSet && FDataSet->Active())
        setData(FDataSet->BlobContent(field));
    open(mode == bmRead ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    seek(0);
}

TKvPgBlobStream::~TKvPgBlobStream() {
    if (FMode == bmRead || !FDataSet || (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert))
        return;
    try {
        FDataSet->StoreBlobContent(FField, data());
    } catch (const std::exception &e) {
        // A destructor cannot raise: a view that failed to follow the change is refreshed later.
        ErrorSink::Journaliser(e, QStringLiteral("TKvPgBlobStream ") + FField->FieldName());
    }
}
