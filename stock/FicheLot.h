#pragma once
// The lot record ("Edition des lots"): the lots of one article and brand, each with its name (or
// automatic naming by the database), quantity per lot, barcode, manufacturing and expiry dates,
// and its own price, margin, quantity and calculation mode in each price category. The lot and
// its prices are written in one transaction, and deleted (prices, then the lot's soft delete) in
// one transaction; moving to another lot with unsaved changes asks whether to save them.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QList>
#include <memory>

class QPushButton;
class TGridDataSetSource;
class TGridTableView;
class TKvCheckBox;
class TKvDateEdit;
class TKvSpinEdit;
class TKvTextEdit;
class Tkv7MruEdit;
class TLayoutItem;

class TFicheLotInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    void assign(const TCustomInfoParams &info) override;
    // "codeart" and "CodeMark", as a TGUID or its text.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codeart;
    TGUID CodeMark;
};

// The days between two dates (0 unless both are set), and the expiry date a number of days after
// the lot date (0 unless the lot date is set and the days are above 0).
int JoursEntre(TDateTime ADateLot, TDateTime ADatePeremption);
TDateTime PeremptionApres(TDateTime ADateLot, int AJours);

class TfrKvFicheLot : public TFrBaseFiche {
public:
    explicit TfrKvFicheLot(QWidget *aOwner);
    ~TfrKvFicheLot() override;
    TFicheLotInfoParams *InfoParams() const { return static_cast<TFicheLotInfoParams *>(FInfo.get()); }

    TKvPgDataSet *GetDataSet() override { return &FkvLot; }
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    bool AjouterFiche() override;
    bool SupprimerFiche() override;
    bool SauverFiche() override;

    // Moves to another lot; with unsaved changes asks first ("Oui" saves, "Non" drops them,
    // "Annuler" stays). Answers whether the lot shown is now ALot.
    bool ChoisirLot(const TGUID &ALot);
    // Handlers of the editors (public for the tests).
    void edLotChange();
    void DatesChange();
    void NbJoursChange();
    // A code read by the barcode scanner: refused (with the lookup's message) when it belongs to
    // an article or to another lot.
    void CodeBarresLu(const QString &ACode);

    TKvPgDataSet &kvLot() { return FkvLot; }
    TKvPgDataSet &kvTarifs() { return FkvTarifs; }
    TKvPgDataSet &kvLots() { return FkvLots; }
    TDataSource *dsLots() { return &FdsLots; }
    const QList<TGUID> &DirtyTarifs() const { return FDirtyTarifs; }
    TKvTextEdit *ChoixArticle() const { return FChoixArticle; }
    TKvTextEdit *ChoixMarque() const { return FChoixMarque; }
    TLayoutItem *ItemMarque() const { return FItmMarque; }
    Tkv7MruEdit *edLot() const { return FedLot; }
    TKvSpinEdit *EdNbJours() const { return FEdNbJours; }
    TGridTableView *View() const { return FView; }

private:
    void LirePrix();
    void RelireLots();
    void ApresDeplacement();
    bool NouveauNonTouche() const;
    void EcrirePrix(TKvPgSql *AInsert, TKvPgSql *AUpdate);

    TKvPgDataSet FkvLot, FkvTarifs, FkvLots;
    TDataSource FdsLot, FdsTarifs, FdsLots;
    std::unique_ptr<TGridDataSetSource> FSourcePrix;
    QList<TGUID> FDirtyTarifs;
    TKvTextEdit *FChoixArticle = nullptr;
    TKvTextEdit *FChoixMarque = nullptr;
    TLayoutItem *FItmMarque = nullptr;
    Tkv7MruEdit *FedLot = nullptr;
    TKvCheckBox *FEdNomAuto = nullptr;
    TKvSpinEdit *FedQuantite = nullptr;
    TKvTextEdit *FedCodeabarre = nullptr;
    TKvDateEdit *FedDateLot = nullptr;
    TKvSpinEdit *FEdNbJours = nullptr;
    TKvDateEdit *FedDatePermp = nullptr;
    TGridTableView *FView = nullptr;
};

// The window: the record on the left, the lots of the article on the right, "Ajouter" and
// "Supprimer".
class TFoKvFicheLot : public TFoBase {
public:
    explicit TFoKvFicheLot(QWidget *aOwner = nullptr);
    ~TFoKvFicheLot() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    void FormCreate() override;

    TGridTableView *ViewLots() const { return FViewLots; }

private:
    TGridTableView *FViewLots = nullptr;
    std::unique_ptr<TGridDataSetSource> FSourceLots;
};
