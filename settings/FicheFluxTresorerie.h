#pragma once
// The treasury flow page: one cash-flow heading of FLUXTRESORERIE (its unique code, its name, a
// remark and an identity tag for the reports' filters).

#include "settings/FicheReference.h"

class TFicheFluxTresorerieInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrTaFicheFluxTresorerie : public TFrTaFicheReference {
public:
    explicit TFrTaFicheFluxTresorerie(QWidget *aOwner);
    void InitComponent() override;
};
