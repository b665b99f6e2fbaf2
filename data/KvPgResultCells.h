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
