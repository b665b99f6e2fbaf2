#pragma once
// Many new rows written by one statement: an INSERT ... VALUES of one row, with $n placeholders,
// rewritten to read its values from one array a placeholder, and the arrays built from the
// values each row would have bound. The server then parses, plans and starts one statement
// instead of one execution a row; every row still goes through the same expressions, defaults
// and triggers, in the same order.

#include "data/KvPgTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <vector>

// "INSERT INTO t (c...) VALUES (e...) [RETURNING ...]" as "INSERT INTO t (c...) SELECT e'...
// FROM ROWS FROM (unnest($1), ...) AS ... [RETURNING ...]", where e' reads $k from the k-th array.
// Empty when the text has any other form (several rows, DEFAULT, a SELECT, ON CONFLICT, a
// placeholder outside the values...), so that the caller writes the rows one by one.
QString PgInsertFromArrays(const QString &AInsertSql, int AParamCount);

// The array type of a base type, 0 when the layer does not know it.
Oid PgArrayTypeOf(Oid AElement);

// One array parameter a column, filled row by row with each row's encoded value, binary or text.
// A column whose rows mix binary and text values cannot be sent as one array: Add refuses it.
class TKvPgArrayColumns {
public:
    explicit TKvPgArrayColumns(std::vector<Oid> AElementTypes);

    // The value of column ACol in the next row; ALen is ignored for a null value.
    bool Add(int ACol, bool AIsNull, int AFormat, const char *AData, int ALen);
    // Ends the arrays: the four parameter arrays of the execution call follow.
    void Finish();

    int Count() const { return int(FCols.size()); }
    const Oid *Types() const { return FTypes.data(); }
    const char *const *Values() const { return FValues.data(); }
    const int *Lengths() const { return FLengths.data(); }
    const int *Formats() const { return FFormats.data(); }

private:
    enum class TMode { Nulls, Binary, Text };
    struct TCol {
        Oid Element = 0;
        TMode Mode = TMode::Nulls;
        bool HasNull = false;
        int Rows = 0;
        QByteArray Binary; // the elements of the binary form, each with its length
        QByteArray Text;   // the elements of the text form, separated by commas
        QByteArray Final;
    };
    std::vector<TCol> FCols;
    std::vector<Oid> FTypes;
    std::vector<const char *> FValues;
    std::vector<int> FLengths;
    std::vector<int> FFormats;
};
