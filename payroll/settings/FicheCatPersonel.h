/*
 * Declares a page that works on two data sets: FCatPersonel holds the row being edited and is what
 * the editors reach through FSrc, while FModeles only supplies the entries of the model combo.
 */
#pragma once
// The staff categories settings page: one row of catpersonel (default working hours, leave days
// earned per month and the pay model of the category's employees). Deleted for good.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class TKvCalcEdit;
class TKvPaieComboValeurs;
class TKvTextEdit;
class Tkv7MruEdit;

class TFicheCatPersonelInfoParams : public TCustomInfoParams {
public:
    explicit TFicheCatPersonelInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheCatPersonel : public TFrBaseFiche {
public:
    explicit TFrKvFicheCatPersonel(QWidget *aOwner);
    ~TFrKvFicheCatPersonel() override;

    static QString SqlListeReglage();
    static QString SqlSuppressionReglage();

    TKvPgDataSet *GetDataSet() override { return &FCatPersonel; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    bool SauverFiche() override;
    void InitComponent() override;
    void CreateFrame() override;
    // Overriding this overload hides the others of the base class; the using line below brings
    // them back, among them the one without argument that CreateFrame calls.
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    TKvPgDataSet &CatPersonel() { return FCatPersonel; }
    TKvPgDataSet &Modeles() { return FModeles; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    TKvPaieComboValeurs *ModelPaie() const { return FModelPaie; }

private:
    void Construire();
    void RemplirModeles();

    TKvPgDataSet FCatPersonel;
    TKvPgDataSet FModeles;
    // Built from the address of FCatPersonel, so it stays declared after it: members are
    // constructed in this order and destroyed in reverse.
    TDataSource FSrc;
    Tkv7MruEdit *FCategorie = nullptr;
    TKvCalcEdit *FNbHrTrav = nullptr;
    TKvCalcEdit *FJrsCongeMois = nullptr;
    TKvPaieComboValeurs *FModelPaie = nullptr;
};
