#pragma once
// The rows of a list as the grid keeps them: the cells of binary results decoded once into one
// array per column (numbers, dates and booleans as numbers, uuids as their 16 bytes, texts and
// byte arrays in one buffer per column with the end offset of each cell) and a bit per cell for
// nulls. A result is copied in and can be freed at once, so a list holds about the size of its
// values whatever libpq's own layout costs, and grows row by row while a statement is read
// forward. Cells read as PgCellVariant reads the result they came from.

#include "data/KvPgTypes.h"

#include <QtCore/QVariant>
#include <cstddef>
#include <cstdint>
#include <vector>

class TKvPgRowStore {
public:
    // Forgets the rows and the columns.
    void Clear();
    // Appends the rows of res (a whole result or one row of a forward reading); the first result
    // gives the columns, a later one of another shape raises an internal error.
    void Append(const PGresult *res);
    // Gives back the room kept for rows still to come, once the last has arrived.
    void Compact();

    int RowCount() const { return FRows; }
    int ColumnCount() const { return int(FColumns.size()); }
    Oid ColumnType(int col) const;
    bool IsNull(int row, int col) const;
    // Null cells and cells outside the store read as an invalid QVariant.
    QVariant Value(int row, int col) const;
    // Whether a column holds numbers (integers, floats, numeric).
    bool IsNumber(int col) const;
    // The numbers of ANCols columns in ACount rows (ARows, or the first ACount when nullptr), as
    // PgColumnsNumbers reads them: false when one column is not numeric.
    bool Numbers(const int *ACols, int ANCols, const int *ARows, int ACount, double *const *AValues,
                 bool *const *ANulls) const;

    // The bytes the store holds (its arrays as allocated), and those of the values as the server
    // sent them (the non-null cells' lengths): what a list costs against what it shows.
    size_t MemoryBytes() const;
    size_t PayloadBytes() const { return FPayload; }

private:
    enum class TKind : uint8_t { Bool, Int16, Int32, Int64, Double, Uuid, Text, Jsonb, Bytes };
    struct TColumn {
        Oid Type = 0;
        TKind Kind = TKind::Text;
        std::vector<uint64_t> Nulls; // a bit per row
        std::vector<uint8_t> Fixed;  // fixed-width cells, Width bytes a row
        int Width = 0;
        std::vector<uint32_t> Ends; // texts and bytes: the end of each row's cell in Buffer
        std::vector<char> Buffer;
    };
    static TKind KindOf(Oid type, int &width);
    void AppendCell(TColumn &c, int row, const char *p, int len, bool null);

    std::vector<TColumn> FColumns;
    int FRows = 0;
    size_t FPayload = 0;
};
