/*
 * Copies the rows of binary results into arrays held per column, so that the PGresult is not
 * needed afterwards. Append takes the column types from the first result, decodes each cell once
 * and adds it to the last block of its column; Value and Numbers then find a cell from its row
 * number alone. Nulls live in a bitmap per column, and a block gets its arrays only when a value
 * needs them, so readers ask IsNull first and then compare the row's offset with the block's
 * allocated count. Compact gives back spare room after loading, and Append may still follow it.
 */
#include "data/KvPgRowStore.h"
#include "data/KvPgResultCells.h"

#include "data/KvPgBinary.h"
#include "data/KvPgLib.h"
#include "platform/Exception.h"
#include "platform/Guid.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {
// Row number & MasqueBloc is the row's place in its block, and row / BlocLignes is the block. If
// blocks held 8 rows, row 13 would be place 5 of block 1. The mask gives the remainder only for a
// power of two, hence the assertion.
constexpr int MasqueBloc = TKvPgRowStore::BlocLignes - 1;
static_assert((TKvPgRowStore::BlocLignes & MasqueBloc) == 0, "a block holds a power of two rows");

// Goes through memcpy because the cells lie in an array of char: reading them through a cast
// pointer would break the aliasing rules.
template <class T> T LireCase(const char *p) {
    T x;
    std::memcpy(&x, p, sizeof(T));
    return x;
}
template <class T> void EcrireCase(char *p, const T &x) {
    std::memcpy(p, &x, sizeof(T));
}
// realloc that raises instead of answering null.
template <class P> void Reallouer(P &APtr, size_t AOctets) {
    using T = typename P::element_type;
    // Size 0 frees the memory here, because what realloc does with 0 depends on the platform and a
    // null answer would look like a failure.
    if (AOctets == 0) {
        APtr.reset();
        return;
    }
    // When realloc fails, the old memory is still valid and still owned by APtr. Ownership is
    // released only after success, when the old address must no longer be freed.
    void *q = std::realloc(APtr.get(), AOctets);
    if (!q)
        throw std::bad_alloc();
    (void)APtr.release();
    APtr.reset(static_cast<T *>(q));
}
// The cell of a text or byte column that has none: empty.
const char CelluleVide[1] = {0};
} // namespace

// Width is the bytes per cell in Fixed; 0 marks a column of variable length, kept in Ends and
// Texte. The rest of the class chooses between the two layouts by testing Width > 0, so a new
// fixed-size kind must set it here. Types not listed are kept as UTF-8 text.
TKvPgRowStore::TKind TKvPgRowStore::KindOf(Oid type, int &width) {
    width = 0;
    switch (type) {
    case PgOid::Bool:
        width = 1;
        return TKind::Bool;
    case PgOid::Int2:
        width = 2;
        return TKind::Int16;
    case PgOid::Int4:
        width = 4;
        return TKind::Int32;
    case PgOid::Int8:
        width = 8;
        return TKind::Int64;
    case PgOid::Float4:
        // A float4 has 4 bytes on the wire but is stored widened to a double, so that it is read
        // back like Float8 and Numeric.
        width = 8;
        return TKind::Float4;
    case PgOid::Float8:
        width = 8;
        return TKind::Float8;
    case PgOid::Numeric:
        width = 8;
        return TKind::Numeric;
    case PgOid::Date:
    case PgOid::Time:
    case PgOid::TimeTz:
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        width = 8;
        return TKind::DateTime;
    case PgOid::Uuid:
        width = 16;
        return TKind::Uuid;
    case PgOid::Bytea:
        return TKind::Bytes;
    case PgOid::Jsonb:
        return TKind::Jsonb;
    default:
        return TKind::Text;
    }
}

// Dropping the columns as well as the rows lets the next Append take a result of another shape.
void TKvPgRowStore::Clear() {
    FColumns.clear();
    FRows = 0;
    FPayload = 0;
}

// Sizes the arrays of a block for ALignes rows; the rows it held keep their cells.
void TKvPgRowStore::Ajuster(TColumn &c, TBloc &b, uint32_t ALignes) {
    // Room added by growth is uninitialised: the caller must fill the cells between the old count
    // and the row it writes.
    if (c.Width > 0)
        Reallouer(b.Fixed, size_t(ALignes) * size_t(c.Width));
    else
        Reallouer(b.Ends, size_t(ALignes) * sizeof(uint32_t));
    b.Alloue = ALignes;
}

// The cell of row off of a fixed-width column, its block's array made (the rows before it in
// the block, null so far, read 0).
char *TKvPgRowStore::CaseFixe(TColumn &c, TBloc &b, int off) {
    if (uint32_t(off) >= b.Alloue) {
        const uint32_t avant = b.Alloue;
        Ajuster(c, b, BlocLignes);
        // If rows 0 to 4 of the block were null and row 5 brings the first value, cells 0 to 4 are
        // cleared here and the caller writes cell 5. Later cells stay unset until their rows are
        // appended.
        std::memset(b.Fixed.get() + size_t(avant) * size_t(c.Width), 0,
                    size_t(uint32_t(off) - avant) * size_t(c.Width));
    }
    return b.Fixed.get() + size_t(off) * size_t(c.Width);
}

// Ends the text of row off (len bytes at p, none for an empty or null cell). A block holds no
// offsets while its texts are all empty: they begin with its first bytes.
void TKvPgRowStore::FinTexte(TBloc &b, int off, const char *p, int len) {
    // While Ends is missing, Alloue stays 0, which Value reads as an empty text.
    if (!b.Ends && len <= 0)
        return;
    if (uint32_t(off) >= b.Alloue) {
        const uint32_t avant = b.Alloue;
        Reallouer(b.Ends, size_t(BlocLignes) * sizeof(uint32_t));
        b.Alloue = BlocLignes;
        // The rows skipped so far were empty, so they all end where the stored texts end now.
        // Without this, the row written next would take its beginning from an unset offset.
        std::fill(b.Ends.get() + avant, b.Ends.get() + off, b.Taille);
    }
    if (len > 0) {
        // Offsets are 32-bit, so the texts of one column in one block must stay below 4 GiB. The
        // sum is made in size_t, where it does not wrap before the test.
        if (size_t(b.Taille) + size_t(len) > std::numeric_limits<uint32_t>::max())
            throw Exception(QStringLiteral("Erreur interne : textes d'une colonne de liste trop longs."));
        const uint32_t taille = b.Taille + uint32_t(len);
        if (taille > b.Capacite) {
            // Grows by half: a block's texts stay close to their use until the block is full.
            const size_t voulu = std::min<size_t>(std::numeric_limits<uint32_t>::max(),
                                                  std::max<size_t>(taille, size_t(b.Capacite) * 3 / 2 + 256));
            Reallouer(b.Texte, voulu);
            b.Capacite = uint32_t(voulu);
        }
        std::memcpy(b.Texte.get() + b.Taille, p, size_t(len));
        b.Taille = taille;
    }
    b.Ends.get()[off] = b.Taille;
}

// Every column begins a block; the one each ends gives back the room its texts kept.
void TKvPgRowStore::NouveauBloc() {
    // Called before a block's first row is written, for all columns together, so that the block
    // index of a row is the same in each column. Adding a block may move the others in memory, so
    // references to blocks must be taken afterwards.
    for (TColumn &c : FColumns) {
        if (!c.Blocs.empty()) {
            TBloc &fini = c.Blocs.back();
            if (fini.Capacite > fini.Taille) {
                Reallouer(fini.Texte, fini.Taille);
                fini.Capacite = fini.Taille;
            }
        }
        c.Blocs.emplace_back();
    }
}

// Expects cells in binary format. Later results must bring the same column types in the same
// order, since their cells are decoded by the kinds set from the first one.
void TKvPgRowStore::Append(const PGresult *res) {
    if (!res)
        return;
    const int ncols = Pq.PQnfields(res);
    // The shape is set even by a result without rows, so column types are known for an empty list.
    if (FColumns.empty() && FRows == 0) {
        FColumns.resize(size_t(ncols));
        for (int c = 0; c < ncols; ++c) {
            TColumn &col = FColumns[size_t(c)];
            col.Type = Pq.PQftype(res, c);
            col.Kind = KindOf(col.Type, col.Width);
        }
    } else if (ncols != ColumnCount()) {
        throw Exception(QStringLiteral("Erreur interne : lignes d'une autre forme ajoutées à une liste."));
    }
    const int nrows = Pq.PQntuples(res);
    if (nrows <= 0)
        return;
    // Row numbers are int; the sum is made in 64 bits because it could itself overflow an int.
    if (int64_t(FRows) + nrows > std::numeric_limits<int>::max())
        throw Exception(QStringLiteral("Erreur interne : liste trop longue."));
    for (int r = 0; r < nrows; ++r) {
        const int off = FRows & MasqueBloc;
        if (off == 0)
            NouveauBloc();
        // Each word of the bitmap covers 64 rows and must exist before a null in them is marked.
        // The bitmap runs over the whole column, not per block.
        if (FRows % 64 == 0)
            for (TColumn &col : FColumns)
                col.Nulls.push_back(0);
        for (int c = 0; c < ncols; ++c) {
            TColumn &col = FColumns[size_t(c)];
            TBloc &b = col.Blocs.back();
            // The cell of a fixed-width column, and the end of a text, when the block's arrays
            // already have their room (nearly always).
            const auto caseFixe = [&col, &b, off] {
                return uint32_t(off) < b.Alloue ? b.Fixed.get() + size_t(off) * size_t(col.Width)
                                                : CaseFixe(col, b, off);
            };
            const auto finTexte = [&b, off](const char *ATexte, int ALen) {
                // Capacite is never below Taille, so the unsigned subtraction cannot wrap.
                // Anything that needs allocation goes to FinTexte.
                if (uint32_t(off) < b.Alloue && uint32_t(ALen) <= b.Capacite - b.Taille) {
                    if (ALen > 0)
                        std::memcpy(b.Texte.get() + b.Taille, ATexte, size_t(ALen));
                    b.Taille += uint32_t(ALen);
                    b.Ends.get()[off] = b.Taille;
                } else {
                    FinTexte(b, off, ATexte, ALen);
                }
            };
            // A null cell has no bytes: only an empty one is asked whether it is null.
            int len = Pq.PQgetlength(res, r, c);
            const bool null = len == 0 && Pq.PQgetisnull(res, r, c) != 0;
            const char *p = len > 0 ? Pq.PQgetvalue(res, r, c) : CelluleVide;
            if (null) {
                // Row 70 is bit 6 of word 1.
                col.Nulls[size_t(FRows) / 64] |= uint64_t(1) << (FRows % 64);
                // A column null so far in its block holds nothing: its array begins with its
                // first value.
                if (col.Width > 0) {
                    if (b.Fixed)
                        std::memset(caseFixe(), 0, size_t(col.Width));
                } else if (b.Ends) {
                    // Even a null row needs its end offset once the block has offsets, because the
                    // next row's text begins there.
                    finTexte(nullptr, 0);
                }
                continue;
            }
            // Counts bytes as received: nulls add nothing, and the version byte of jsonb is
            // included.
            FPayload += size_t(len);
            switch (col.Kind) {
            case TKind::Bool:
                *caseFixe() = char(len >= 1 && p[0] != 0);
                break;
            case TKind::Int16:
                EcrireCase<int16_t>(caseFixe(), len >= 2 ? PgReadI16(p) : int16_t(0));
                break;
            case TKind::Int32:
                EcrireCase<int32_t>(caseFixe(), len >= 4 ? PgReadI32(p) : 0);
                break;
            case TKind::Int64:
                EcrireCase<int64_t>(caseFixe(), len >= 8 ? PgReadI64(p) : 0);
                break;
            case TKind::Float4:
                EcrireCase<double>(caseFixe(), len >= 4 ? double(PgReadF32(p)) : 0.0);
                break;
            case TKind::Float8:
                EcrireCase<double>(caseFixe(), len >= 8 ? PgReadF64(p) : 0.0);
                break;
            case TKind::Numeric:
                EcrireCase<double>(caseFixe(), PgNumericToDouble(p, len, 0));
                break;
            case TKind::DateTime:
                EcrireCase<double>(caseFixe(), PgDateTimeFromCell(col.Type, p, len));
                break;
            // The 16 bytes are kept raw and formatted only in Value; a shorter cell is stored as
            // zeros.
            case TKind::Uuid: {
                char *s = caseFixe();
                if (len >= 16)
                    std::memcpy(s, p, 16);
                else
                    std::memset(s, 0, 16);
                break;
            }
            case TKind::Jsonb:
                // The format's version byte is not part of the text.
                if (len >= 1) {
                    ++p;
                    --len;
                }
                [[fallthrough]];
            case TKind::Text:
            case TKind::Bytes:
                finTexte(p, len);
                break;
            }
        }
        ++FRows;
    }
}

void TKvPgRowStore::Compact() {
    // Rows used in the last block, from 1 to BlocLignes. Taking FRows - 1 first makes a full block
    // count as full: with blocks of 8, 16 rows give 8 where 16 & 7 would give 0.
    const uint32_t dernier = FRows > 0 ? uint32_t(((FRows - 1) & MasqueBloc) + 1) : 0;
    for (TColumn &c : FColumns) {
        c.Nulls.shrink_to_fit();
        c.Blocs.shrink_to_fit();
        if (c.Blocs.empty())
            continue;
        // Only the last block can have unused rows, and NouveauBloc has already trimmed the texts
        // of the earlier ones. If rows are appended later, CaseFixe and FinTexte enlarge the
        // arrays again.
        TBloc &b = c.Blocs.back();
        if (b.Alloue > dernier)
            Ajuster(c, b, dernier);
        if (b.Capacite > b.Taille) {
            Reallouer(b.Texte, b.Taille);
            b.Capacite = b.Taille;
        }
    }
    FColumns.shrink_to_fit();
}

Oid TKvPgRowStore::ColumnType(int col) const {
    return col >= 0 && col < ColumnCount() ? FColumns[size_t(col)].Type : 0;
}

// A position outside the store counts as null, so Value and Numbers need no bounds check of their
// own before they index blocks.
bool TKvPgRowStore::IsNull(int row, int col) const {
    if (row < 0 || row >= FRows || col < 0 || col >= ColumnCount())
        return true;
    return (FColumns[size_t(col)].Nulls[size_t(row) / 64] >> (row % 64)) & 1;
}

QVariant TKvPgRowStore::Value(int row, int col) const {
    if (IsNull(row, col))
        return QVariant();
    const TColumn &c = FColumns[size_t(col)];
    const TBloc &b = c.Blocs[size_t(row) / BlocLignes];
    const uint32_t off = uint32_t(row & MasqueBloc);
    // A cell that is not null lies in its block's array (texts: unless every one so far is empty).
    const char *s = c.Width > 0 && off < b.Alloue ? b.Fixed.get() + size_t(off) * size_t(c.Width) : nullptr;
    switch (c.Kind) {
    case TKind::Bool:
        return QVariant(s && *s != 0);
    case TKind::Int16:
        return QVariant(int(s ? LireCase<int16_t>(s) : 0));
    case TKind::Int32:
        return QVariant(int(s ? LireCase<int32_t>(s) : 0));
    case TKind::Int64:
        return QVariant(qint64(s ? LireCase<int64_t>(s) : 0));
    case TKind::Float4:
    case TKind::Float8:
    case TKind::Numeric:
    case TKind::DateTime:
        return QVariant(s ? LireCase<double>(s) : 0.0);
    case TKind::Uuid: {
        static const char zero[16] = {};
        return QVariant(GUIDToString(PgRawToGuid(s ? s : zero)));
    }
    case TKind::Text:
    case TKind::Jsonb:
    case TKind::Bytes: {
        const bool vide = off >= b.Alloue;
        // Texts "ab", "" and "cde" have ends 2, 2 and 5: the third runs from 2 to 5 and the second
        // is empty. The first row of a block begins at 0, since each block has its own text
        // buffer.
        const uint32_t begin = !vide && off > 0 ? b.Ends.get()[off - 1] : 0,
                       end = vide ? 0 : b.Ends.get()[off];
        const char *p = b.Texte ? b.Texte.get() + begin : CelluleVide;
        if (c.Kind == TKind::Bytes)
            return QVariant(QByteArray(p, int(end - begin)));
        return QVariant(QString::fromUtf8(p, qsizetype(end - begin)));
    }
    }
    return QVariant();
}

bool TKvPgRowStore::IsNumber(int col) const {
    return col >= 0 && col < ColumnCount() && PgTypeIsNumber(FColumns[size_t(col)].Type);
}

bool TKvPgRowStore::Numbers(const int *ACols, int ANCols, const int *ARows, int ACount,
                            double *const *AValues, bool *const *ANulls) const {
    // All columns are checked before anything is written. A numeric type also means a fixed width,
    // which the reads from Fixed below rely on.
    for (int k = 0; k < ANCols; ++k)
        if (!IsNumber(ACols[k]))
            return false;
    // Goes column by column, as each column has its own arrays here.
    for (int k = 0; k < ANCols; ++k) {
        const TColumn &c = FColumns[size_t(ACols[k])];
        for (int i = 0; i < ACount; ++i) {
            const int r = ARows ? ARows[i] : i;
            const bool null = IsNull(r, ACols[k]);
            ANulls[k][i] = null;
            double v = 0;
            // For a row outside the store, off has no meaning; b is then null and keeps it from
            // being used.
            const TBloc *b = null ? nullptr : &c.Blocs[size_t(r) / BlocLignes];
            const uint32_t off = uint32_t(r & MasqueBloc);
            if (b && off < b->Alloue) {
                const char *s = b->Fixed.get() + size_t(off) * size_t(c.Width);
                switch (c.Kind) {
                case TKind::Int16:
                    v = LireCase<int16_t>(s);
                    break;
                case TKind::Int32:
                    v = LireCase<int32_t>(s);
                    break;
                case TKind::Int64:
                    v = double(LireCase<int64_t>(s));
                    break;
                // Float4, Float8 and Numeric were all stored as doubles by Append.
                default:
                    v = LireCase<double>(s);
                }
            }
            AValues[k][i] = v;
        }
    }
    return true;
}

// Counts reserved room rather than used room, so the figure drops after Compact. A text column
// costs 4 bytes of offset per allocated row besides its text; the allocator's own overhead is not
// included.
size_t TKvPgRowStore::MemoryBytes() const {
    size_t n = sizeof(*this) + FColumns.capacity() * sizeof(TColumn);
    for (const TColumn &c : FColumns) {
        n += c.Nulls.capacity() * sizeof(uint64_t) + c.Blocs.capacity() * sizeof(TBloc);
        for (const TBloc &b : c.Blocs)
            n += size_t(b.Alloue) * size_t(c.Width > 0 ? c.Width : int(sizeof(uint32_t))) + b.Capacite;
    }
    return n;
}
