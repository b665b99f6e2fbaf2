#include "data/KvPgRowStore.h"
#include "data/KvPgResultCells.h"

#include "data/KvPgBinary.h"
#include "data/KvPgLib.h"
#include "platform/Exception.h"
#include "platform/Guid.h"

#include <cstring>
#include <limits>

namespace {
template <class T> void Put(std::vector<uint8_t> &v, const T &x) {
    const size_t at = v.size();
    v.resize(at + sizeof(T));
    std::memcpy(v.data() + at, &x, sizeof(T));
}
template <class T> T Get(const std::vector<uint8_t> &v, int row) {
    T x;
    std::memcpy(&x, v.data() + size_t(row) * sizeof(T), sizeof(T));
    return x;
}
// Grows by half, not by double: the arrays of a million rows stay close to their use until
// Compact.
template <class V> void Room(V &v, size_t more) {
    if (v.size() + more > v.capacity())
        v.reserve(std::max(v.size() + more, v.capacity() + v.capacity() / 2 + 64));
}
} // namespace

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
    case PgOid::Float8:
    case PgOid::Numeric:
    case PgOid::Date:
    case PgOid::Time:
    case PgOid::TimeTz:
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        width = 8;
        return TKind::Double;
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

void TKvPgRowStore::Clear() {
    FColumns.clear();
    FRows = 0;
    FPayload = 0;
}

void TKvPgRowStore::Append(const PGresult *res) {
    if (!res)
        return;
    const int ncols = Pq.PQnfields(res);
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
    if (int64_t(FRows) + nrows > std::numeric_limits<int>::max())
        throw Exception(QStringLiteral("Erreur interne : liste trop longue."));
    for (int c = 0; c < ncols; ++c) {
        TColumn &col = FColumns[size_t(c)];
        const size_t words = (size_t(FRows) + size_t(nrows) + 63) / 64;
        if (col.Nulls.size() < words) {
            Room(col.Nulls, words - col.Nulls.size());
            col.Nulls.resize(words, 0);
        }
        if (col.Width > 0 && !col.Fixed.empty())
            Room(col.Fixed, size_t(nrows) * size_t(col.Width));
        else if (col.Width == 0 && !col.Ends.empty())
            Room(col.Ends, size_t(nrows));
        for (int r = 0; r < nrows; ++r) {
            const bool null = Pq.PQgetisnull(res, r, c) != 0;
            AppendCell(col, FRows + r, null ? nullptr : Pq.PQgetvalue(res, r, c),
                       null ? 0 : Pq.PQgetlength(res, r, c), null);
        }
    }
    FRows += nrows;
}

void TKvPgRowStore::AppendCell(TColumn &c, int row, const char *p, int len, bool null) {
    if (null) {
        c.Nulls[size_t(row) / 64] |= uint64_t(1) << (row % 64);
        // A column null so far holds nothing: its arrays begin with its first value.
        if (c.Width > 0 ? c.Fixed.empty() : c.Ends.empty())
            return;
    } else {
        FPayload += size_t(len);
    }
    if (c.Width > 0 && c.Fixed.empty() && row > 0)
        c.Fixed.resize(size_t(row) * size_t(c.Width), 0);
    switch (c.Kind) {
    case TKind::Bool:
        Put<uint8_t>(c.Fixed, uint8_t(!null && len >= 1 && p[0] != 0));
        return;
    case TKind::Int16:
        Put<int16_t>(c.Fixed, !null && len >= 2 ? PgReadI16(p) : int16_t(0));
        return;
    case TKind::Int32:
        Put<int32_t>(c.Fixed, !null && len >= 4 ? PgReadI32(p) : 0);
        return;
    case TKind::Int64:
        Put<int64_t>(c.Fixed, !null && len >= 8 ? PgReadI64(p) : 0);
        return;
    case TKind::Double: {
        double v = 0;
        if (!null)
            switch (c.Type) {
            case PgOid::Float4:
                v = len >= 4 ? double(PgReadF32(p)) : 0.0;
                break;
            case PgOid::Float8:
                v = len >= 8 ? PgReadF64(p) : 0.0;
                break;
            case PgOid::Numeric:
                v = PgNumericToDouble(p, len, 0);
                break;
            default:
                v = PgDateTimeFromCell(c.Type, p, len);
            }
        Put<double>(c.Fixed, v);
        return;
    }
    case TKind::Uuid: {
        const size_t at = c.Fixed.size();
        Room(c.Fixed, 16);
        c.Fixed.resize(at + 16, 0);
        if (!null && len >= 16)
            std::memcpy(c.Fixed.data() + at, p, 16);
        return;
    }
    case TKind::Jsonb:
        // The format's version byte is not part of the text.
        if (!null && len >= 1) {
            ++p;
            --len;
        }
        [[fallthrough]];
    case TKind::Text:
    case TKind::Bytes: {
        // Empty so far, a column holds no offsets: they begin with its first bytes.
        if (c.Ends.empty()) {
            if (len <= 0)
                return;
            Room(c.Ends, size_t(row) + 1);
            c.Ends.resize(size_t(row), 0);
        }
        if (len > 0) {
            if (c.Buffer.size() + size_t(len) > std::numeric_limits<uint32_t>::max())
                throw Exception(QStringLiteral("Erreur interne : textes d'une colonne de liste trop longs."));
            Room(c.Buffer, size_t(len));
            c.Buffer.insert(c.Buffer.end(), p, p + len);
        }
        c.Ends.push_back(uint32_t(c.Buffer.size()));
        return;
    }
    }
}

void TKvPgRowStore::Compact() {
    for (TColumn &c : FColumns) {
        c.Nulls.shrink_to_fit();
        c.Fixed.shrink_to_fit();
        c.Ends.shrink_to_fit();
        c.Buffer.shrink_to_fit();
    }
    FColumns.shrink_to_fit();
}

Oid TKvPgRowStore::ColumnType(int col) const {
    return col >= 0 && col < ColumnCount() ? FColumns[size_t(col)].Type : 0;
}

bool TKvPgRowStore::IsNull(int row, int col) const {
    if (row < 0 || row >= FRows || col < 0 || col >= ColumnCount())
        return true;
    return (FColumns[size_t(col)].Nulls[size_t(row) / 64] >> (row % 64)) & 1;
}

QVariant TKvPgRowStore::Value(int row, int col) const {
    if (IsNull(row, col))
        return QVariant();
    const TColumn &c = FColumns[size_t(col)];
    switch (c.Kind) {
    case TKind::Bool:
        return QVariant(c.Fixed[size_t(row)] != 0);
    case TKind::Int16:
        return QVariant(int(Get<int16_t>(c.Fixed, row)));
    case TKind::Int32:
        return QVariant(int(Get<int32_t>(c.Fixed, row)));
    case TKind::Int64:
        return QVariant(qint64(Get<int64_t>(c.Fixed, row)));
    case TKind::Double:
        return QVariant(Get<double>(c.Fixed, row));
    case TKind::Uuid:
        return QVariant(
            GUIDToString(PgRawToGuid(reinterpret_cast<const char *>(c.Fixed.data()) + size_t(row) * 16)));
    case TKind::Text:
    case TKind::Jsonb:
    case TKind::Bytes: {
        const bool vide = size_t(row) >= c.Ends.size();
        const uint32_t begin = !vide && row > 0 ? c.Ends[size_t(row) - 1] : 0,
                       end = vide ? 0 : c.Ends[size_t(row)];
        const char *p = c.Buffer.data() + begin;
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
    for (int k = 0; k < ANCols; ++k)
        if (!IsNumber(ACols[k]))
            return false;
    for (int k = 0; k < ANCols; ++k) {
        const TColumn &c = FColumns[size_t(ACols[k])];
        for (int i = 0; i < ACount; ++i) {
            const int r = ARows ? ARows[i] : i;
            const bool null = IsNull(r, ACols[k]);
            ANulls[k][i] = null;
            double v = 0;
            if (!null)
                switch (c.Kind) {
                case TKind::Int16:
                    v = Get<int16_t>(c.Fixed, r);
                    break;
                case TKind::Int32:
                    v = Get<int32_t>(c.Fixed, r);
                    break;
                case TKind::Int64:
                    v = double(Get<int64_t>(c.Fixed, r));
                    break;
                default:
                    v = Get<double>(c.Fixed, r);
                }
            AValues[k][i] = v;
        }
    }
    return true;
}

size_t TKvPgRowStore::MemoryBytes() const {
    size_t n = sizeof(*this) + FColumns.capacity() * sizeof(TColumn);
    for (const TColumn &c : FColumns)
        n += c.Nulls.capacity() * sizeof(uint64_t) + c.Fixed.capacity() +
             c.Ends.capacity() * sizeof(uint32_t) + c.Buffer.capacity();
    return n;
}
