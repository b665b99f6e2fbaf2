#pragma once
// The touch-screen page of the settings window: the workstation user's switch of the controls'
// touch mode (the registry value "EcranTactil" of "\Software\VELMOR7"), applied at once.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class TKvCheckBox;

class TFicheEcranTactilInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheEcranTactil : public TFrBaseFiche {
public:
    explicit TFrKvFicheEcranTactil(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    QString GetTitleNode() override;

    TKvCheckBox *modeTactuil() const { return FmodeTactuil; }

private:
    void LireEcranTactil();

    TKvCheckBox *FmodeTactuil = nullptr;
};
