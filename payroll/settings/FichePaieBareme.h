#pragma once
// The payroll scales settings page: a scale (BAREME(CODE; x) in the pay formulas) and its dated
// brackets, each a lower bound and a rate.

#include "payroll/settings/PaieValeursDatees.h"

class TFichePaieBaremeInfoParams : public TCustomInfoParams {
public:
    explicit TFichePaieBaremeInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFichePaieBareme : public TFrKvFichePaieDatee {
public:
    explicit TFrKvFichePaieBareme(QWidget *aOwner);

    static QString SqlListeReglage();
    static QString SqlSuppressionReglage();

    TKvPgDataSet &Bareme() { return Entete(); }
    TKvPgDataSet &Tranches() { return Detail(); }
    TGridTableView *ViewTranches() const { return ViewDetail(); }
};
