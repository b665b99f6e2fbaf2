#pragma once
// The stock categories page: one row of CATSTOCK (its costing mode, whether negative stock and
// brands or formats are allowed) and the document categories whose documents move it (its
// DOCSTOCK rows, each with the stock document kind it moves under).

#include "data/KvMetadataRegistry.h"
#include "settings/FicheDocumentsRegles.h"

class QAction;
class QMenu;
class TKvCheckBox;
class TKvMemo;
class TKvTextEdit;

class TFicheCatStockInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheCatStocks : public TFrFicheDocumentsRegles {
public:
    explicit TFrKvFicheCatStocks(QWidget *aOwner);

    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    TKvPgDataSet *GetDataSet() override { return &FCatStock; }
    QString GetTitleNode() override;
    bool SauverFiche() override;

    // The labels of the costing modes, mode n at position n.
    static const QStringList &ModesCalcul();

    // Handlers.
    void PopupMenuDocsPopup();
    void miRetirerDocClick() { RetirerDocument(); }
    void CatStockCUMPMODEGetText(TField *Sender, QString &Text, bool DisplayText);
    void CatStockCUMPMODESetText(TField *Sender, const QString &Text);
    void DocStockTYPEXGetText(TField *Sender, QString &Text, bool DisplayText);
    void DocStockTYPEXSetText(TField *Sender, const QString &Text);

    TKvPgDataSet &CatStock() { return FCatStock; }
    TKvPgDataSet &DocStock() { return Regles(); }
    TKvTextEdit *Categorie() const { return FCategorie; }
    TKvComboTexteChamp *ModeCalcul() const { return FModeCalcul; }
    TKvCheckBox *StockNegatif() const { return FStockNegatif; }
    TKvCheckBox *Marque() const { return FMarque; }
    QMenu *PopupMenuDocs() const { return FPopupMenuDocs; }
    QAction *miRetirerDoc() const { return FmiRetirerDoc; }
    // The name of a stock document kind; empty for any other value.
    QString TexteType(const QVariant &AType) const;
    // The stock document kinds of the "Type" drop-down.
    const TCodeItems &TypesDocuments() const { return FTypes; }

protected:
    std::unique_ptr<TKvPgSql> RequeteDocumentsDisponibles() override;
    void AjouterRegle(const QString &ACategorie, const TInfocatfact *AEntree) override;

private:
    void BrancherTextes();

    TKvPgDataSet FCatStock;
    TDataSource FSrcCat;
    TCodeItems FTypes;
    TKvTextEdit *FCategorie = nullptr;
    TKvCheckBox *FStockNegatif = nullptr;
    TKvCheckBox *FMarque = nullptr;
    TKvComboTexteChamp *FModeCalcul = nullptr;
    TKvMemo *FObservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
    TGridColumn *FColType = nullptr;
    QMenu *FPopupMenuDocs = nullptr;
    QAction *FmiRetirerDoc = nullptr;
};
