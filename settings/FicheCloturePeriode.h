#pragma once
// The exercise page of the settings window: one row of PERIODECLOTURES (name, start, end, active,
// closed). For the active exercise it offers the year-end closing, which opens the closing
// window through its catalogue action.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/dataset/DataSet.h"

class QPushButton;
class TKvCheckBox;
class TKvDateTimeEdit;
class Tkv7MruEdit;

class TFicheCloturePeriodeInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrkVFicheCloturePeriode : public TFrBaseFiche {
public:
    explicit TFrkVFicheCloturePeriode(QWidget *aOwner);
    ~TFrkVFicheCloturePeriode() override;

    TKvPgDataSet *GetDataSet() override { return &FCloturePeriode; }
    QString GetTitleNode() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The name editor's list opens: every exercise's name, in name order.
    void ExercicePropertiesInitPopup();
    void btclotureClick();

    TKvPgDataSet &CloturePeriode() { return FCloturePeriode; }
    Tkv7MruEdit *Exercice() const { return FExercice; }
    TKvDateTimeEdit *DateDeb() const { return FDateDeb; }
    TKvDateTimeEdit *DateFin() const { return FDateFin; }
    TKvCheckBox *Actif() const { return FActif; }
    TKvCheckBox *Cloture() const { return FCloture; }
    QPushButton *btcloture() const { return FBtCloture; }
    // The closing button's item is shown (the page's own visibility aside).
    bool BoutonClotureMontre() const;

private:
    void Construire();

    TKvPgDataSet FCloturePeriode;
    TDataSource FSrc;
    Tkv7MruEdit *FExercice = nullptr;
    TKvDateTimeEdit *FDateDeb = nullptr;
    TKvDateTimeEdit *FDateFin = nullptr;
    TKvCheckBox *FActif = nullptr;
    TKvCheckBox *FCloture = nullptr;
    QPushButton *FBtCloture = nullptr;
    class TLayoutItem *FItmCloture = nullptr;
};
