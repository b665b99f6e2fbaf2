#pragma once
// The production categories page: one row of catproduction (its name, the format and counter of
// its production records' numbers, the document categories of its production, composition and
// charge documents, a remark and an identifier for SQL filters). The composition categories
// offered are those allowed with the chosen production document category. The settings window
// shows it.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class QPushButton;
class TKvSpinEdit;
class TKvTextEdit;
class Tkv7ComboGrid;
class Tkv7MruEdit;

class TFicheCatProductionInfoParams : public TCustomInfoParams {
public:
    explicit TFicheCatProductionInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TfrKvFicheCatProduction : public TFrBaseFiche {
public:
    explicit TfrKvFicheCatProduction(QWidget *aOwner);
    ~TfrKvFicheCatProduction() override;

    TKvPgDataSet *GetDataSet() override { return &FCatProduction; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    void TypeXChange() override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    QString NoeudCourant() const;
    // The text, else the row's format, else "PRD#####".
    QString FormatCode(const QString &AProposition = QString()) const;

    // "Renuméroter code" and "Uniformiser le code".
    bool Renumeroter();
    bool Uniformiser();
    // A document category chosen in one of the three pickers (empty: cleared).
    void ProductionChoisie(const TGUID &ACategorie);
    void CompositionChoisie(const TGUID &ACategorie);
    void ChargeChoisie(const TGUID &ACategorie);

    TKvPgDataSet &CatProduction() { return FCatProduction; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    TKvTextEdit *Fmtcode() const { return FFmtcode; }
    TKvSpinEdit *Countcode() const { return FCountcode; }
    Tkv7ComboGrid *Catfactproduction() const { return FCatfactProduction; }
    Tkv7ComboGrid *CatFactComposition() const { return FCatFactComposition; }
    Tkv7ComboGrid *CatFactChargeProduction() const { return FCatFactCharge; }
    Tkv7MruEdit *Observation() const { return FObservation; }

private:
    void Construire();
    void NouvelleCategorie();
    void AfficherFormat();
    void AfficherDocuments();
    void FmtcodeChange();
    void ChoisirDocument(const char *AChamp, const TGUID &ACategorie);
    bool Recoder(const QString &ASql);
    bool EnCours() const;

    TKvPgDataSet FCatProduction;
    TDataSource FSrc;
    TGUID FcatfactProd; // the production category the composition list was last read for
    bool FValeurModifiee = false;

    Tkv7MruEdit *FCategorie = nullptr;
    TKvTextEdit *FFmtcode = nullptr;
    TKvSpinEdit *FCountcode = nullptr;
    QPushButton *FUniformiser = nullptr;
    QPushButton *FRenumeroter = nullptr;
    Tkv7ComboGrid *FCatfactProduction = nullptr;
    Tkv7ComboGrid *FCatFactComposition = nullptr;
    Tkv7ComboGrid *FCatFactCharge = nullptr;
    Tkv7MruEdit *FObservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
};
