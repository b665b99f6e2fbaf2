#pragma once
// Cells of a binary result as grids show them, read on demand without copying the result:
// booleans, byte arrays, integers, doubles, date-times (TDateTime as a double), uuids as braced
// upper-case text, json and other types as text. Null cells, cells outside the result and
// missing results read as an invalid QVariant.

#include "data/KvPgTypes.h"

#include <QtCore/QVariant>

int PgResultRowCount(const PGresult *res);
int PgResultColumnCount(const PGresult *res);
Oid PgResultColumnType(const PGresult *res, int col);
QVariant PgCellVariant(const PGresult *res, int row, int col);
// The numbers of column col in ACount rows (ARows, or the first ACount when nullptr) into
// AValues, ANulls telling the null cells (rows outside the result read as null): false when the
// column is not numeric (integers, floats, numeric), or outside the result.
bool PgColumnNumbers(const PGresult *res, int col, const int *ARows, int ACount, double *AValues,
                     bool *ANulls);
