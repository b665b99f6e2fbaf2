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
// Whether column col of the result holds numbers in binary (integers, floats, numeric).
// Whether a column of that type holds numbers that a footer may sum (integers, floats, numeric).
bool PgTypeIsNumber(Oid AType);
bool PgColumnIsNumber(const PGresult *res, int col);
// The numbers of ANCols columns in ACount rows (ARows, or the first ACount when nullptr),
// AValues[i] and ANulls[i] (the null cells; rows outside the result read as null) for column
// ACols[i], in one pass over the rows (cells of a row lie together, a pass per column reaches
// memory once per cell): false when one of them is not numeric, or outside the result.
bool PgColumnsNumbers(const PGresult *res, const int *ACols, int ANCols, const int *ARows, int ACount,
                      double *const *AValues, bool *const *ANulls);
