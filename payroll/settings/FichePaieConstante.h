#pragma once
// The payroll constants settings page: a constant (CONST.CODE in the pay formulas) and its dated
// values.

#include "payroll/settings/PaieValeursDatees.h"

class TFichePaieConstanteInfoParams : public TCustomInfoParams {
public:
    explicit TFichePaieConstanteInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFichePaieConstante : public TFrKvFichePaieDatee {
public:
    explicit TFrKvFichePaieConstante(QWidget *aOwner);

    static QString SqlListeReglage();
    static QString SqlSuppressionReglage();

    TKvPgDataSet &Constante() { return Entete(); }
    TKvPgDataSet &Valeurs() { return Detail(); }
    TGridTableView *ViewValeurs() const { return ViewDetail(); }
};
