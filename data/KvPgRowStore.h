#pragma once
// The rows of a list as the grid keeps them: the cells of binary results decoded once into one
// array per column (numbers, dates and booleans as numbers, uuids as their 16 bytes, texts and
// byte arrays in one buffer with the end offset of each cell) and a bit per cell for nulls. A
// result is copied in and can be freed at once, so a list holds about the size of its values
// whatever libpq's own layout costs, and grows row by row while a statement is read forward.
// Cells read as PgCellVariant reads the result they came from.
//
// Each column's arrays are cut in blocks of BlocLignes rows: a list that grows never moves what
// it holds already, and a block of a column that is null (or empty) so far holds nothing.

#include "data/KvPgTypes.h"

#include <QtCore/QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class TKvPgRowStore {
public:
    static constexpr int BlocLignes = 1024;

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
    enum class TKind : uint8_t {
        Bool,
        Int16,
        Int32,
        Int64,
        Float4,
        Float8,
        Numeric,
        DateTime,
        Uuid,
        Text,
        Jsonb,
        Bytes
    };
    struct TLibere {
        void operator()(void *p) const { std::free(p); }
    };
    // BlocLignes rows of one column. Fixed (fixed-width cells) and Ends (the end of each row's
    // text in Texte) are made at the block's first value, for Alloue rows.
    struct TBloc {
        std::unique_ptr<char, TLibere> Fixed;
        std::unique_ptr<uint32_t, TLibere> Ends;
        std::unique_ptr<char, TLibere> Texte;
        uint32_t Alloue = 0;               // rows of Fixed or Ends
        uint32_t Taille = 0, Capacite = 0; // of Texte
    };
    struct TColumn {
        Oid Type = 0;
        TKind Kind = TKind::Text;
        int Width = 0;               // bytes of a fixed-width cell, 0 for texts and bytes
        std::vector<uint64_t> Nulls; // a bit per row
        std::vector<TBloc> Blocs;
    };
    static TKind KindOf(Oid type, int &width);
    void NouveauBloc();
    static char *CaseFixe(TColumn &c, TBloc &b, int off);
    static void FinTexte(TBloc &b, int off, const char *p, int len);
    static void Ajuster(TColumn &c, TBloc &b, uint32_t ALignes);

    std::vector<TColumn> FColumns;
    int FRows = 0;
    size_t FPayload = 0;
};
