#pragma once
// The VAT category page of the settings window: one row of CATTVA, a named rate with an identity
// tag and the account the accounting posts it to. The page checks nothing itself: a refusal of
// the database is shown by the save, and the settings window keeps the page.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/editors/Editors.h"

class TKvCalcEdit;
class TKvMemo;
class Tkv7DBPopupEditComptable;
class Tkv7MruEdit;

class TFicheCatTVAInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheCatTVA : public TFrBaseFiche {
public:
    explicit TFrKvFicheCatTVA(QWidget *aOwner);
    ~TFrKvFicheCatTVA() override;

    TKvPgDataSet *GetDataSet() override { return &Fcattva; }
    QString GetTitleNode() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    TKvPgDataSet &cattva() { return Fcattva; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    TKvCalcEdit *Tva() const { return FTva; }
    TKvMemo *Observation() const { return FObservation; }
    Tkv7MruEdit *Flag() const { return FFlag; }
    Tkv7DBPopupEditComptable *CpNumero() const { return FCpNumero; }

private:
    void Construire();

    TKvPgDataSet Fcattva;
    TDataSource FSrc;
    Tkv7MruEdit *FCategorie = nullptr;
    TKvCalcEdit *FTva = nullptr;
    TKvMemo *FObservation = nullptr;
    Tkv7MruEdit *FFlag = nullptr;
    Tkv7DBPopupEditComptable *FCpNumero = nullptr;
};
