#pragma once
// The production records list ("Fiches de production"): the production records of the
// exercise, from the dossier function docproduction, filtered by period, production category
// and produced article, with the documents of the focused record underneath. It creates a record
// of a chosen category and opens records; the article list opens it on one article.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class QObject;
class TBarButton;
class TBarSubItem;
class TKvPgSql;
class TKv7PgSqlGridView;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class Tkv7ComboGrid;
struct TGridCellDrawInfo;

class TListeProductionInfoParams : public TBasekvSqlGridInfoParams {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    void assign(const TCustomInfoParams &info) override;
    // The list already open for the same article is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "codeart" (GUID), "Numfact" (text).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codeart;   // the produced article; empty for all
    QString Numfact; // in choice mode, the number of the focused record
};

class TFrKvListeProduction : public TFrBasekvSqlGrid {
public:
    explicit TFrKvListeProduction(QWidget *aOwner);
    ~TFrKvListeProduction() override;
    TListeProductionInfoParams *GetInfoParams() const {
        return static_cast<TListeProductionInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return OnDoubleClick(AButton); }

    // Opens the checked records (the focused one when none is checked), asking first above two;
    // answers whether records were collected. Only the left button opens.
    bool OnDoubleClick(int AButton);
    // The main statement's parameters, as bound before each run.
    void ParametresListe(TKvPgSql &q) const;

    void RemplirMenuAjout();
    // Shows the documents of the focused record (nothing while the lower grid is hidden).
    void ActualiserDetail();

    // Handlers.
    void CatProductionPropertiesSelectRecord(bool AEffacement);
    void CodearticlePropertiesSelectRecord(bool AEffacement);
    void EditDocClick();
    void btDetailClick();
    void viewFocusedRecordChanged();
    void viewdocCellDblClick(int ARecord);
    void viewdocCustomDrawCell(TGridCellDrawInfo &ACell);
    void OnAjoutProd(QObject *ASender);

    Tkv7ComboGrid *CatProduction() const { return FCatProduction; }
    Tkv7ComboGrid *Codearticle() const { return FCodearticle; }
    TKv7PgSqlGridView *viewdoc() const { return Fviewdoc; }
    TLayoutItem *ItmListProduction() const { return FItmListProduction; }
    TBarSubItem *btAjouter() const { return FbtAjouter; }
    TBarButton *EditDoc() const { return FEditDoc; }
    TBarButton *btDetail() const { return FbtDetail; }
    const TGUID &CodeProd() const { return FCodeProd; }

protected:
    // The windows reached from the list: a record, a new record of a category, a document.
    virtual void OuvrirFiche(const TGUID &AId);
    virtual void NouvelleFiche(const TGUID &ACodeCat);
    virtual void OuvrirDocument(const TGUID &ACode);

private:
    Tkv7ComboGrid *FCatProduction = nullptr;
    Tkv7ComboGrid *FCodearticle = nullptr;
    TKv7PgSqlGridView *Fviewdoc = nullptr;
    TLayoutItem *FItmListProduction = nullptr;
    TLayoutSplitterItem *FItmSplitter = nullptr;
    TLayoutGroup *FGrpFiltre = nullptr;
    TBarSubItem *FbtAjouter = nullptr;
    TBarButton *FEditDoc = nullptr;
    TBarButton *FbtDetail = nullptr;
    TGUID FCodeProd;
};

class TFoKvListeProduction : public TFoBase {
public:
    explicit TFoKvListeProduction(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
