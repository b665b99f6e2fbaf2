/*
 * Default behaviour of a grid's data source: notifications go through the controller pointer, and
 * do nothing while it is null.
 */
#include "platform/grid/GridDataSource.h"

#include "platform/grid/GridDataController.h"

TGridDataSource::~TGridDataSource() {
    if (FController)
        FController->SetCustomDataSource(nullptr);
}

void TGridDataSource::SetValue(int, int, const QVariant &) {}

void TGridDataSource::DataChanged() {
    if (FController)
        FController->DataChanged();
}

void TGridDataSource::ValuesChanged() {
    if (FController && FController->OnDataValueChanged)
        FController->OnDataValueChanged();
}
