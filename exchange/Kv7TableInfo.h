#pragma once
// The description of one dossier table as a reception needs it: its columns with a coarse kind,
// their nullability and whether the database computes them, and its unique indexes with a
// ready-made equality condition each. Read from the server's catalogue once, when it is created.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class TKvPgDataBase;

// The coarse kind of a column, which decides how a received value is cleaned.
enum TMyFieldType { TF_VARIANT, TF_INTEGER, TF_DOUBLE, TF_DATE, TF_STRING, TF_BOOLEAN, TF_BLOB, TF_UUID };

struct TPgFieldInfo {
    QString FieldName;
    TMyFieldType FieldType = TF_VARIANT;
    bool NotNull = false;
    bool IsGenerated = false;
};

struct TPgIndexInfo {
    bool Funique = true;
    QStringList FieldNames;
    // "(a = :a) AND (b = :b)" for the columns a and b.
    QString Fwhere;
};

// The kind of a column from the catalogue's data_type and udt_name (any case): the first rule
// that matches wins, so an interval (its data type holds "INT") counts as an integer.
TMyFieldType KindOfColumn(const QString &ADataType, const QString &AUdtName);

// The equality condition of an index's columns, each compared with a parameter of its own name.
QString IndexWhere(const QStringList &AFieldNames);

class TPgTableInfo {
public:
    // Reads the description at once. Only the table that an unqualified name designates on this
    // connection (its search path) is read: the statements of a reception name it that way. A
    // table that does not exist, or a connection that is not connected, gives no column and no
    // index; a failing catalogue statement raises the data layer's error.
    TPgTableInfo(const QString &ATableName, TKvPgDataBase *ADatabase);
    TPgTableInfo(const TPgTableInfo &) = delete;
    TPgTableInfo &operator=(const TPgTableInfo &) = delete;

    const QString &TableName() const { return FTableName; }
    const std::vector<TPgIndexInfo> &Indexs() const { return FIndexs; }
    // The columns in table order.
    const std::vector<TPgFieldInfo> &FieldList() const { return FFieldList; }

    // Names compare without regard to case; an absent column exists not, is TF_VARIANT, may be
    // null and is not generated.
    bool ExistField(const QString &AFieldName) const;
    TMyFieldType TypeChps(const QString &AFieldName) const;
    bool NotNull(const QString &AFieldName) const;
    bool IsGenerated(const QString &AFieldName) const;

    // The default category table ("CAT" + the table), the column of that table holding the code
    // ("CATEGORIE") and the column of this table receiving the category key: "codecat_id",
    // "cat<table>_id" or "CODECAT", the first that exists, else "id".
    void FindTableCategorie(QString &aTableCat, QString &aCategorie, QString &aCodeCat) const;

private:
    void Read();
    const TPgFieldInfo *Find(const QString &AFieldName) const;

    QString FTableName;
    TKvPgDataBase *FDatabase = nullptr;
    QHash<QString, TPgFieldInfo> FFields; // upper-cased name
    std::vector<TPgFieldInfo> FFieldList;
    std::vector<TPgIndexInfo> FIndexs;
};
