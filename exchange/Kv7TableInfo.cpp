/*
 * Loads a table's columns and unique indexes from the PostgreSQL catalogue, then answers questions
 * about them from memory. The constructor calls Read, which runs one statement for the columns and
 * one for the indexes, and turns their text into kinds and conditions with KindOfColumn and
 * IndexWhere. Lookups by name all pass through Find, on a hash keyed by upper-cased names. A later
 * change of the table is not seen: that takes a new object.
 */
#include "exchange/Kv7TableInfo.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"

namespace {

// Both statements resolve the name as the reception's own statements do (lower case, unquoted,
// through the search path), so that the columns read are those of the table written to and not
// a merge of same-named tables of other schemas.
const char *const ColumnsSql =
    "SELECT c.column_name, c.data_type, c.udt_name, c.is_nullable, "
    "COALESCE(c.is_generated, 'NEVER') AS is_gen FROM information_schema.columns c "
    "JOIN pg_class r ON r.oid = to_regclass(quote_ident(lower(:tbl))) "
    "JOIN pg_namespace n ON n.oid = r.relnamespace "
    "WHERE c.table_schema = n.nspname AND c.table_name = r.relname ORDER BY c.ordinal_position;";

// Ordered by index name so that the index that gives a key condition does not depend on the
// server's grouping strategy.
const char *const IndexesSql =
    "SELECT i.relname AS index_name, "
    "string_agg(a.attname, ',' ORDER BY array_position(ix.indkey, a.attnum)) AS cols "
    "FROM pg_class t JOIN pg_index ix ON t.oid = ix.indrelid "
    "JOIN pg_class i ON i.oid = ix.indexrelid "
    "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY(ix.indkey) "
    "WHERE t.oid = to_regclass(quote_ident(lower(:tbl))) AND ix.indisunique = true "
    "GROUP BY i.relname ORDER BY i.relname;";

} // namespace

// Most tests are substring searches run in a fixed order, so moving one can change the kind of a
// type that matches several. Both names are upper-cased first because the words searched for are
// in upper case.
TMyFieldType KindOfColumn(const QString &ADataType, const QString &AUdtName) {
    const QString data = ADataType.toUpper();
    const QString udt = AUdtName.toUpper();
    auto holds = [&](const char *word) { return data.contains(QLatin1StringView(word)); };
    if (udt == u"UUID" || holds("UUID"))
        return TF_UUID;
    if (holds("INT") || udt == u"INT2" || udt == u"INT4" || udt == u"INT8")
        return TF_INTEGER;
    if (holds("NUMERIC") || holds("FLOAT") || holds("DOUBLE"))
        return TF_DOUBLE;
    // "timestamp without time zone" and "time without time zone" both hold TIME, so they share
    // this kind with plain dates.
    if (holds("DATE") || holds("TIME"))
        return TF_DATE;
    if (holds("CHAR") || holds("TEXT"))
        return TF_STRING;
    if (holds("BOOL"))
        return TF_BOOLEAN;
    if (udt == u"BYTEA" || holds("BYTE"))
        return TF_BLOB;
    // An array column lands here: its data type is ARRAY and its udt name, such as _int4, equals
    // none of the names tested.
    return TF_VARIANT;
}

QString IndexWhere(const QStringList &AFieldNames) {
    QString w;
    for (const QString &name : AFieldNames) {
        if (!w.isEmpty())
            w += QLatin1StringView(" AND ");
        w += u'(' + name + QLatin1StringView(" = :") + name + u')';
    }
    return w;
}

TPgTableInfo::TPgTableInfo(const QString &ATableName, TKvPgDataBase *ADatabase)
    : FTableName(ATableName), FDatabase(ADatabase) {
    Read();
}

void TPgTableInfo::Read() {
    FFields.clear();
    FFieldList.clear();
    FIndexs.clear();
    if (!FDatabase || !FDatabase->Connected())
        return;

    {
        auto q = TKvPgSql::CreateRead(FDatabase, QString::fromLatin1(ColumnsSql));
        q->Params().FindParam(QStringLiteral("tbl"))->SetAsString(FTableName);
        q->Execute();
        for (int row = 0; row < q->RecordCount(); ++row) {
            TPgFieldInfo f;
            f.FieldName = q->AsString(0, row);
            f.FieldType = KindOfColumn(q->AsString(1, row), q->AsString(2, row));
            f.NotNull = q->AsString(3, row).toUpper() == u"NO";
            // Identity columns are reported by the catalogue in is_identity, not in is_generated,
            // so being one does not set this flag.
            f.IsGenerated = q->AsString(4, row).toUpper() == u"ALWAYS";
            // The hash serves lookups in any case while the list keeps table order; FieldName
            // holds the catalogue's own spelling in both.
            FFields.insert(f.FieldName.toUpper(), f);
            FFieldList.push_back(f);
        }
    }

    auto q = TKvPgSql::CreateRead(FDatabase, QString::fromLatin1(IndexesSql));
    q->Params().FindParam(QStringLiteral("tbl"))->SetAsString(FTableName);
    q->Execute();
    for (int row = 0; row < q->RecordCount(); ++row) {
        QStringList names;
        for (const QString &name : q->AsString(1, row).split(u','))
            names.append(name.trimmed());
        if (names.isEmpty())
            continue;
        TPgIndexInfo index;
        index.FieldNames = names;
        index.Fwhere = IndexWhere(names);
        FIndexs.push_back(index);
    }
}

// The pointer goes into FFields and stays valid for the object's life, because only Read changes
// the hash and only the constructor calls it.
const TPgFieldInfo *TPgTableInfo::Find(const QString &AFieldName) const {
    const auto it = FFields.constFind(AFieldName.toUpper());
    return it == FFields.cend() ? nullptr : &*it;
}

bool TPgTableInfo::ExistField(const QString &AFieldName) const {
    return Find(AFieldName) != nullptr;
}

TMyFieldType TPgTableInfo::TypeChps(const QString &AFieldName) const {
    const TPgFieldInfo *f = Find(AFieldName);
    return f ? f->FieldType : TF_VARIANT;
}

bool TPgTableInfo::NotNull(const QString &AFieldName) const {
    const TPgFieldInfo *f = Find(AFieldName);
    return f && f->NotNull;
}

bool TPgTableInfo::IsGenerated(const QString &AFieldName) const {
    const TPgFieldInfo *f = Find(AFieldName);
    return f && f->IsGenerated;
}

// For a table ARTICLE the names tried are codecat_id, catarticle_id, then CODECAT, and aTableCat
// is CATARTICLE. The column comes back in the candidate's spelling, not the catalogue's. Neither
// the category table nor the final id is checked to exist.
void TPgTableInfo::FindTableCategorie(QString &aTableCat, QString &aCategorie, QString &aCodeCat) const {
    aTableCat = QStringLiteral("CAT") + FTableName;
    aCategorie = QStringLiteral("CATEGORIE");
    for (const QString &candidate :
         {QStringLiteral("codecat_id"), QStringLiteral("cat") + FTableName.toLower() + QStringLiteral("_id"),
          QStringLiteral("CODECAT")}) {
        if (ExistField(candidate)) {
            aCodeCat = candidate;
            return;
        }
    }
    aCodeCat = QStringLiteral("id");
}
