#pragma once
// The absence reasons settings page: one row of motifabsence (the code typed in the monthly
// time-clocking grid and how a day clocked with it counts for pay and paid leave). Deleted for
// good; the server refuses a code that is already used.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class TKvCheckBox;
class TKvTextEdit;

class TFicheMotifAbsenceInfoParams : public TCustomInfoParams {
public:
    explicit TFicheMotifAbsenceInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheMotifAbsence : public TFrBaseFiche {
public:
    explicit TFrKvFicheMotifAbsence(QWidget *aOwner);
    ~TFrKvFicheMotifAbsence() override;

    static QString SqlListeReglage();
    static QString SqlSuppressionReglage();

    TKvPgDataSet *GetDataSet() override { return &FMotifAbsence; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    bool SauverFiche() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    TKvPgDataSet &MotifAbsence() { return FMotifAbsence; }
    TKvTextEdit *Code() const { return FCode; }
    TKvTextEdit *Libelle() const { return FLibelle; }
    TKvCheckBox *Payee() const { return FPayee; }
    TKvCheckBox *Conge() const { return FConge; }
    TKvCheckBox *SuspendConge() const { return FSuspendConge; }

private:
    void Construire();
    void MotifAbsenceAfterInsert();

    TKvPgDataSet FMotifAbsence;
    TDataSource FSrc;
    TKvTextEdit *FCode = nullptr;
    TKvTextEdit *FLibelle = nullptr;
    TKvCheckBox *FPayee = nullptr;
    TKvCheckBox *FConge = nullptr;
    TKvCheckBox *FSuspendConge = nullptr;
};
