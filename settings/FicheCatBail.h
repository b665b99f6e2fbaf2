#pragma once
// The lease categories page of the settings window: one row of catbail (its name, the format and
// counter of its contracts' numbers, the document categories of its rent invoices, rent credit
// notes and rent charges, its rent and charge articles, a remark and an identifier for SQL
// filters), with the renumbering and the harmonising of its contracts' numbers.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class QPushButton;
class TKvSpinEdit;
class TKvTextEdit;
class Tkv7ComboGrid;
class Tkv7MruEdit;

class TFicheCatBailInfoParams : public TCustomInfoParams {
public:
    explicit TFicheCatBailInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TfrKvFicheCatBail : public TFrBaseFiche {
public:
    explicit TfrKvFicheCatBail(QWidget *aOwner);
    ~TfrKvFicheCatBail() override;

    TKvPgDataSet *GetDataSet() override { return &FCatBail; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    void TypeXChange() override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The row's node, else the session's, else "001".
    QString NoeudCourant() const;
    // The text, else the row's format, else "BL#####".
    QString FormatCode(const QString &AProposition = QString()) const;

    // "Renuméroter code" and "Uniformiser le code".
    bool Renumeroter();
    bool Uniformiser();
    // A choice in one of the five pickers, by the field it writes (the empty GUID: cleared).
    void Choisir(const char *AChamp, const TGUID &ACle);

    TKvPgDataSet &CatBail() { return FCatBail; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    TKvTextEdit *Fmtcode() const { return FFmtcode; }
    TKvSpinEdit *Countcode() const { return FCountcode; }
    Tkv7ComboGrid *Catfactlocation() const { return FCatfactLocation; }
    Tkv7ComboGrid *catfactavloc() const { return FCatfactAvLoc; }
    Tkv7ComboGrid *CatFactChargeLoc() const { return FCatFactChargeLoc; }
    Tkv7ComboGrid *ArticleLoc() const { return FArticleLoc; }
    Tkv7ComboGrid *ArtChargeLoc() const { return FArtChargeLoc; }

private:
    void Construire();
    void NouvelleCategorie();
    void AfficherFormat();
    void AfficherChoix();
    void FmtcodeChange();
    bool Recoder(const QString &ASql);
    bool EnCours() const;

    TKvPgDataSet FCatBail;
    TDataSource FSrc;
    bool FValeurModifiee = false; // the user typed a value or a format since the row was read

    Tkv7MruEdit *FCategorie = nullptr;
    TKvTextEdit *FFmtcode = nullptr;
    TKvSpinEdit *FCountcode = nullptr;
    QPushButton *FUniformiser = nullptr;
    QPushButton *FRenumeroter = nullptr;
    Tkv7ComboGrid *FCatfactLocation = nullptr;
    Tkv7ComboGrid *FCatfactAvLoc = nullptr;
    Tkv7ComboGrid *FCatFactChargeLoc = nullptr;
    Tkv7ComboGrid *FArticleLoc = nullptr;
    Tkv7ComboGrid *FArtChargeLoc = nullptr;
    Tkv7MruEdit *FObservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
};
