/*
 * Decodes cells straight from a PGresult, using the column's type OID to choose the reader.
 * PgCellVariant handles one cell of any type and checks its position itself, while
 * PgColumnsNumbers fills arrays of doubles for several numeric columns at once, after
 * PgColumnIsNumber has accepted each of them. Nothing is kept between calls, so the result must
 * stay alive during a call, but the values handed back hold their own copies.
 */
#include "data/KvPgResultCells.h"

#include "data/KvPgBinary.h"
#include "data/KvPgLib.h"

#include <algorithm>
#include <vector>

int PgResultRowCount(const PGresult *res) {
    return res ? Pq.PQntuples(res) : 0;
}

int PgResultColumnCount(const PGresult *res) {
    return res ? Pq.PQnfields(res) : 0;
}

Oid PgResultColumnType(const PGresult *res, int col) {
    return res && col >= 0 && col < Pq.PQnfields(res) ? Pq.PQftype(res, col) : 0;
}

QVariant PgCellVariant(const PGresult *res, int row, int col) {
    // PQgetisnull is asked last, once row and col are known to lie inside the result.
    if (!res || row < 0 || col < 0 || row >= Pq.PQntuples(res) || col >= Pq.PQnfields(res) ||
        Pq.PQgetisnull(res, row, col))
        return QVariant();
    const char *p = Pq.PQgetvalue(res, row, col);
    const int len = Pq.PQgetlength(res, row, col);
    // Each fixed-size reader runs only when the cell has enough bytes: an int4 cell of 3 bytes
    // reads as 0, not past its end.
    switch (Pq.PQftype(res, col)) {
    case PgOid::Bool:
        return QVariant(len >= 1 && p[0] != 0);
    case PgOid::Bytea:
        return QVariant(QByteArray(p, len));
    case PgOid::Int8:
        return QVariant(qint64(len >= 8 ? PgReadI64(p) : 0));
    case PgOid::Int2:
        return QVariant(int(len >= 2 ? PgReadI16(p) : 0));
    case PgOid::Int4:
        return QVariant(int(len >= 4 ? PgReadI32(p) : 0));
    case PgOid::Json:
        return QVariant(QString::fromUtf8(p, len));
    case PgOid::Jsonb:
        // The first byte of binary jsonb is a format version. A cell of 8 bytes therefore gives 7
        // bytes of JSON text.
        return QVariant(len >= 1 ? QString::fromUtf8(p + 1, len - 1) : QString());
    case PgOid::Float4:
        return QVariant(len >= 4 ? double(PgReadF32(p)) : 0.0);
    case PgOid::Float8:
        return QVariant(len >= 8 ? PgReadF64(p) : 0.0);
    case PgOid::Date:
    case PgOid::Time:
    case PgOid::TimeTz:
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        return QVariant(PgDateTimeFromCell(Pq.PQftype(res, col), p, len));
    case PgOid::Numeric:
        return QVariant(PgNumericToDouble(p, len, 0));
    case PgOid::Uuid:
        // A value too short for a uuid gives an empty string, which unlike a null cell is a valid
        // QVariant.
        if (len < 16)
            return QVariant(QString());
        return QVariant(GUIDToString(PgRawToGuid(p)));
    default:
        return QVariant(QString::fromUtf8(p, len));
    }
}

bool PgColumnIsNumber(const PGresult *res, int col) {
    // The format must be binary (1), because the number readers decode bytes and would misread
    // digits sent as text.
    if (!res || col < 0 || col >= Pq.PQnfields(res) || Pq.PQfformat(res, col) != 1)
        return false;
    return PgTypeIsNumber(Pq.PQftype(res, col));
}

bool PgTypeIsNumber(Oid AType) {
    switch (AType) {
    case PgOid::Int2:
    case PgOid::Int4:
    case PgOid::Int8:
    case PgOid::Float4:
    case PgOid::Float8:
    case PgOid::Numeric:
        return true;
    default:
        return false;
    }
}

bool PgColumnsNumbers(const PGresult *res, const int *ACols, int ANCols, const int *ARows, int ACount,
                      double *const *AValues, bool *const *ANulls) {
    // A negative count is taken as 0 here, since its conversion to size_t would ask for a huge
    // vector.
    std::vector<Oid> types(size_t(std::max(ANCols, 0)));
    for (int c = 0; c < ANCols; ++c) {
        // Every column is checked before the first value is written, so on false the caller's
        // arrays are untouched.
        if (!PgColumnIsNumber(res, ACols[c]))
            return false;
        types[size_t(c)] = Pq.PQftype(res, ACols[c]);
    }
    const int rows = Pq.PQntuples(res);
    for (int i = 0; i < ACount; ++i) {
        const int row = ARows ? ARows[i] : i;
        // With 3 rows in the result, a requested row 5 gets length 0 below, hence value 0 and a
        // null flag.
        const bool dedans = row >= 0 && row < rows;
        for (int c = 0; c < ANCols; ++c) {
            const int col = ACols[c];
            double &value = AValues[c][i];
            value = 0;
            // In binary, a number takes at least two bytes: an empty cell is a null one.
            const int len = dedans ? Pq.PQgetlength(res, row, col) : 0;
            ANulls[c][i] = len == 0;
            if (len == 0)
                continue;
            const char *p = Pq.PQgetvalue(res, row, col);
            switch (types[size_t(c)]) {
            case PgOid::Int2:
                value = len >= 2 ? PgReadI16(p) : 0;
                break;
            case PgOid::Int4:
                value = len >= 4 ? PgReadI32(p) : 0;
                break;
            case PgOid::Int8:
                // A double holds integers exactly up to 2^53; larger int8 values are rounded.
                value = len >= 8 ? double(PgReadI64(p)) : 0.0;
                break;
            case PgOid::Float4:
                value = len >= 4 ? double(PgReadF32(p)) : 0.0;
                break;
            case PgOid::Float8:
                value = len >= 8 ? PgReadF64(p) : 0.0;
                break;
            default:
                value = PgNumericToDouble(p, len, 0);
            }
        }
    }
    return true;
}
