/*
 * Keeps rows of differing length: reads past a row's end give a null QVariant, and writes lengthen
 * the row. Only SetRecordCount calls DataChanged; SetValue does not.
 */
#include "platform/grid/GridMemorySource.h"

#include <algorithm>

QVariant TGridMemorySource::GetValue(int recordIndex, int itemIndex) {
    if (recordIndex < 0 || recordIndex >= int(FRows.size()) || itemIndex < 0)
        return QVariant();
    const std::vector<QVariant> &row = FRows[size_t(recordIndex)];
    return itemIndex < int(row.size()) ? row[size_t(itemIndex)] : QVariant();
}

void TGridMemorySource::SetValue(int recordIndex, int itemIndex, const QVariant &value) {
    if (recordIndex < 0 || recordIndex >= int(FRows.size()) || itemIndex < 0)
        return;
    std::vector<QVariant> &row = FRows[size_t(recordIndex)];
    // Writing item 4 into an empty row makes 5 cells, with 0 to 3 left null.
    if (itemIndex >= int(row.size()))
        row.resize(size_t(itemIndex) + 1);
    row[size_t(itemIndex)] = value;
}

void TGridMemorySource::SetRecordCount(int ACount) {
    // A negative count is taken as 0.
    FRows.resize(size_t(std::max(0, ACount)));
    DataChanged();
}
