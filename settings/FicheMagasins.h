#pragma once
// The stores page: one row of MAGAZIN (its name, the document categories its transfers from
// other stores and its inventories are made with, the payment mode of its sales, the tag its
// document numbers may carry, a remark).

#include "settings/FicheReference.h"

class TKvLookupComboBox;
class TKvMemo;
class TKvTextEdit;

class TFicheMagasinsInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrTaFicheMagasins : public TFrTaFicheReference {
public:
    explicit TFrTaFicheMagasins(QWidget *aOwner);
    ~TFrTaFicheMagasins() override;

    void InitComponent() override;
    // A choice of payment mode is the user's change of the record.
    void cbReglementPropertiesEditValueChanged();

    TKvPgDataSet &Magasins() { return Table(); }
    TKvPgDataSet &Cessions() { return FCessions; }
    TKvPgDataSet &Inventaires() { return FInventaires; }
    TKvPgDataSet &Reglements() { return FReglements; }
    TKvTextEdit *Nom() const { return FNom; }
    TKvLookupComboBox *cbCession() const { return FCession; }
    TKvLookupComboBox *cbInventaire() const { return FInventaire; }
    TKvLookupComboBox *cbReglement() const { return FReglement; }
    TKvMemo *Observation() const { return FObservation; }
    TKvTextEdit *Tag() const { return FTag; }

protected:
    void FermerListes() override;
    void OuvrirAvant() override;
    void OuvrirApres() override;

private:
    TKvPgDataSet FCessions, FInventaires, FReglements;
    TDataSource FSrcCessions, FSrcInventaires, FSrcReglements;
    TKvTextEdit *FNom = nullptr;
    TKvLookupComboBox *FCession = nullptr;
    TKvLookupComboBox *FInventaire = nullptr;
    TKvMemo *FObservation = nullptr;
    TKvTextEdit *FTag = nullptr;
    TKvLookupComboBox *FReglement = nullptr;
};
