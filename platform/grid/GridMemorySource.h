#pragma once
// The rows of a grid that no dataset backs: values kept in memory, one QVariant per cell, for
// grids whose rows the screen builds itself (a recovery copy read back, rows typed and saved
// by other means). The record count is set by the owner; new cells are null.

#include "platform/grid/GridDataSource.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <vector>

class TGridMemorySource : public QObject, public TGridDataSource {
public:
    explicit TGridMemorySource(QObject *AOwner = nullptr) : QObject(AOwner) {}

    int GetRecordCount() override { return int(FRows.size()); }
    QVariant GetValue(int recordIndex, int itemIndex) override;
    void SetValue(int recordIndex, int itemIndex, const QVariant &value) override;
    // Rows past the new count are dropped; added rows are empty. The grid reads its rows again.
    void SetRecordCount(int ACount);

private:
    std::vector<std::vector<QVariant>> FRows;
};
