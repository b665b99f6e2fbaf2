#pragma once
// The allocation of a production record's overheads ("Répartition des charges de production"):
// what the record produced, by article, with the global charges each article carries, and the
// record's charge documents; "Recalculer" spreads the charges again through the dossier
// function recalculchargeprod. When validated accounting pieces forbid it, the user may redo the
// spread with a draft adjusting piece for the difference (compta_prod_ajuster_charges).

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class QPushButton;
class TKvDateEdit;
class TKvTextEdit;
class TLayoutGroup;
class TKv7PgSqlGridView;

class TFrKvCalcChargeProductions : public TFrBasekvSqlGrid {
public:
    explicit TFrKvCalcChargeProductions(QWidget *aOwner);
    ~TFrKvCalcChargeProductions() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void LoadParams() override;

    // Fills the header from the record (left empty when the record is not found).
    void ChargerEntete();
    // "Recalculer": asks, spreads, and on the accounts' refusal offers the adjustment.
    void btRecalculerClick();
    // A double click on a data row of either grid.
    void viewCellDblClick(TGridTableView *AView, int ARecord);

    TKvTextEdit *DesProduction() const { return FDesProduction; }
    TKvTextEdit *NumProd() const { return FNumProd; }
    TKvDateEdit *DateProd() const { return FDateProd; }
    QPushButton *btRecalculer() const { return FbtRecalculer; }
    TKv7PgSqlGridView *ViewCharge() const { return FViewCharge; }

    // The refusal of the spread that the adjustment answers.
    static bool EstRefusPiecesValidees(const QString &AMessage);
    // The information shown after an adjustment, from the function's answer; empty when the
    // answer is empty or not the object expected.
    static QString TexteAjustement(const QString &AReponse);

protected:
    // The other windows reached from the rows: a charge document, the stock card of an article.
    virtual void OuvrirDocument(const TGUID &ACode);
    virtual void OuvrirFicheStock(const TGUID &ACodeArt);

private:
    TKvTextEdit *FDesProduction = nullptr;
    TKvTextEdit *FNumProd = nullptr;
    TKvDateEdit *FDateProd = nullptr;
    QPushButton *FbtRecalculer = nullptr;
    TKv7PgSqlGridView *FViewCharge = nullptr;
};

class TFoKvCalcChargeProduction : public TFoBase {
public:
    explicit TFoKvCalcChargeProduction(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
