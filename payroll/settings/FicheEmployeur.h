#pragma once
// The employers settings page: one row of employeur (identity, tax and social identifiers,
// accounting account, the yearly paid-leave reference period and its ceilings). The settings
// window shows it under "Ressources humaines"; an employer is only soft-deleted.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class TKvCalcEdit;
class TKvSpinEdit;
class TKvTextEdit;
class Tkv7DBPopupEditComptable;
class Tkv7MruEdit;

class TFicheEmployeurInfoParams : public TCustomInfoParams {
public:
    explicit TFicheEmployeurInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheEmployeur : public TFrBaseFiche {
public:
    explicit TFrKvFicheEmployeur(QWidget *aOwner);
    ~TFrKvFicheEmployeur() override;

    // The settings tree's statements for employers.
    static QString SqlListeReglage();
    static QString SqlSuppressionReglage();

    TKvPgDataSet *GetDataSet() override { return &FEmployeur; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    bool SauverFiche() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    TKvPgDataSet &Employeur() { return FEmployeur; }
    Tkv7MruEdit *RaisonSociale() const { return FRaisonSociale; }
    TKvSpinEdit *CongeDebutMois() const { return FCongeDebutMois; }
    TKvSpinEdit *CongeDebutJour() const { return FCongeDebutJour; }
    TKvCalcEdit *CongePlafond() const { return FCongePlafond; }
    TKvCalcEdit *CongeReportMax() const { return FCongeReportMax; }

private:
    void Construire();
    void EmployeurAfterInsert();

    TKvPgDataSet FEmployeur;
    TDataSource FSrc;
    Tkv7MruEdit *FRaisonSociale = nullptr;
    Tkv7MruEdit *FAdresse = nullptr;
    Tkv7DBPopupEditComptable *FCpNumero = nullptr;
    TKvSpinEdit *FCongeDebutMois = nullptr;
    TKvSpinEdit *FCongeDebutJour = nullptr;
    TKvCalcEdit *FCongePlafond = nullptr;
    TKvCalcEdit *FCongeReportMax = nullptr;
};
