#pragma once
// The brands page: one brand or packaging format of MARQUE (its name, a remark and an identity
// tag for the reports' filters).

#include "settings/FicheReference.h"

class TFicheMarquesInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrTaFicheMarques : public TFrTaFicheReference {
public:
    explicit TFrTaFicheMarques(QWidget *aOwner);
    void InitComponent() override;
};
