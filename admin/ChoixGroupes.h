#pragma once
// "Chosir un groupe": a modal dialog that answers the uuid of one user group (every group, the
// administrator groups included), the first by name unless the user picks another; the rights
// editor imports the rights of the group chosen.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

class TKvComboBox;

class TfrKvChoixGroupes : public TFrBaseFiche {
public:
    explicit TfrKvChoixGroupes(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }
    void BoutonOk() override;
    void BoutonCancel(TCloseAction &Action) override;

    TKvComboBox *Choisir() const { return FChoisir; }
    // The uuid of the group chosen, empty when none.
    TGUID GroupeChoisi() const;

private:
    TKvComboBox *FChoisir;
};

class TFokvChoixGroupe : public TFoBase {
public:
    explicit TFokvChoixGroupe(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
