#pragma once
// The taxes page: one tax other than VAT of TAXES (its label, how it is computed, its value,
// whether the VAT is computed after it, a remark and an identity tag). The way of computing shows
// as one of seven labels and is stored as its position from 1.

#include "settings/FicheReference.h"

#include <memory>

class TKvCalcEdit;
class TKvCheckBox;
class TKvComboBox;

class TFicheTaxesInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrTaFicheTaxes : public TFrTaFicheReference {
public:
    explicit TFrTaFicheTaxes(QWidget *aOwner);
    ~TFrTaFicheTaxes() override;

    void InitComponent() override;

    // The labels of the calculation modes, the mode n at position n - 1.
    static const QStringList &ModesCalcul();
    // The label of a stored mode; empty below 1, beyond the labels or null.
    static QString TexteType(const QVariant &AValue);
    // The mode a label stores: its position from 1, 0 for a text that is no label.
    static int ValeurType(const QString &ATexte);

    void TaxesAfterInsert();
    static void TaxesTYPEXGetText(TField *Sender, QString &Text, bool DisplayText);
    static void TaxesTYPEXSetText(TField *Sender, const QString &Text);

    TKvPgDataSet &Taxes() { return Table(); }
    TKvComboBox *Type() const { return FType; }
    TKvCalcEdit *Taxe() const { return FTaxe; }
    TKvCheckBox *TvaApres() const { return FTvaApres; }

protected:
    void ApresChargement() override;

private:
    class TLienType;
    void AfficherType();
    void TypeChoisi();

    std::unique_ptr<TLienType> FLien;
    TKvComboBox *FType = nullptr;
    TKvCalcEdit *FTaxe = nullptr;
    TKvCheckBox *FTvaApres = nullptr;
};
