#pragma once
// The discount category page: one row of CATPAYREM, how the customer-by-article discounts of the
// sales documents of its categories apply (the kind of discount, whether it concerns every
// customer and every article, a default discount, whether the amounts are locked once the
// discounts are applied).

#include "settings/FicheReference.h"

class TKvCalcEdit;
class TKvCheckBox;
class TKvRadioGroup;
class Tkv7MruEdit;

class TFicheCatPayRemInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    void assign(const TCustomInfoParams &info) override;

    TGUID catfact;
    QString sql;
};

class TFrKvFicheCatPayRem : public TFrTaFicheReference {
public:
    explicit TFrKvFicheCatPayRem(QWidget *aOwner);

    void InitComponent() override;
    // The defaults of a new category, which are not the user's change.
    void CatPayRemAfterInsert();

    // The captions of the kinds of discount, kind n at position n - 1.
    static const QStringList &TypesRemise();

    TKvPgDataSet &CatPayRem() { return Table(); }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    TKvRadioGroup *TypeRemise() const { return FTypeRemise; }
    TKvCheckBox *ToutCli() const { return FToutCli; }
    TKvCheckBox *ToutArt() const { return FToutArt; }
    TKvCalcEdit *Remise() const { return FRemise; }
    TKvCheckBox *Verrou() const { return FVerrou; }

protected:
    void OuvrirAvant() override;

private:
    Tkv7MruEdit *FCategorie = nullptr;
    TKvRadioGroup *FTypeRemise = nullptr;
    TKvCheckBox *FToutCli = nullptr;
    TKvCheckBox *FToutArt = nullptr;
    TKvCalcEdit *FRemise = nullptr;
    TKvCheckBox *FVerrou = nullptr;
};
