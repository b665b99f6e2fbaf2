#pragma once
// The shelving page: one shelving (depot place) of ARTDEPOT, known by its name.

#include "settings/FicheReference.h"

class TFicheRayonnageInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrTaFicheRayonnage : public TFrTaFicheReference {
public:
    explicit TFrTaFicheRayonnage(QWidget *aOwner);
    void InitComponent() override;
};
