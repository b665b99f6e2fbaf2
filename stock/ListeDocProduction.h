#pragma once
// The production documents list ("Documents de production"): the production documents of the
// exercise with what they made and cost (materials, direct and spread global charges) and the
// production record each belongs to, read from the dossier function listdocprod. It filters by
// period, category, attachment to production records and one record; opens and creates
// production documents, and hands the chosen documents back when a record imports them.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class QObject;
class TBarButton;
class TBarSubItem;
class TBarPopupMenu;
class TKvComboBox;
class TLayoutGroup;
class TLayoutItem;
class TKvPgSql;
class Tkv7ComboGrid;

class TListeDocProductionInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeDocProductionInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The list already open for the same record is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "ModeProd" (integer), "CodeProd" (GUID).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // 0 every document, 1 those of no record, 2 those of records (of CodeProd when set); -1
    // until chosen.
    int ModeProd = -1;
    TGUID CodeProd;
};

class TFrKvListeDocProduction : public TFrBasekvSqlGrid {
public:
    explicit TFrKvListeDocProduction(QWidget *aOwner);
    TListeDocProductionInfoParams *GetInfoParams() const {
        return static_cast<TListeDocProductionInfoParams *>(FInfo.get());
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

    // Opens the documents of the checked rows (of the focused row when none is checked), asking
    // first above two; answers whether documents were collected. Only the left button opens.
    bool OnDoubleClick(int AButton);

    // The statement's parameters, as they are bound before each run.
    void ParametresListe(TKvPgSql &q) const;

    // Handlers.
    void CatProductionPropertiesSelectRecord(bool AEffacement);
    void fichesProductionPropertiesEditValueChanged();
    void listeficheprodPropertiesSelectRecord(bool AEffacement);
    void EditDocClick();
    void AjouterDocProduction(QObject *ASender);

    Tkv7ComboGrid *CatProduction() const { return FCatProduction; }
    TKvComboBox *fichesProduction() const { return FfichesProduction; }
    Tkv7ComboGrid *listeficheprod() const { return Flisteficheprod; }
    TLayoutItem *itmListeFicheProd() const { return FitmListeFicheProd; }
    TBarSubItem *btAjouter() const { return FbtAjouter; }
    TBarButton *EditDoc() const { return FEditDoc; }

protected:
    // The document editors' side: open a document, a new document of a category.
    virtual void OuvrirDocument(const TGUID &ACode);
    virtual void NouveauDocument(const TGUID &ACodeCat);

private:
    void AfficherChoixFiche();

    Tkv7ComboGrid *FCatProduction = nullptr;
    TKvComboBox *FfichesProduction = nullptr;
    Tkv7ComboGrid *Flisteficheprod = nullptr;
    TLayoutItem *FitmListeFicheProd = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TBarSubItem *FbtAjouter = nullptr;
    TBarButton *FEditDoc = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
};

class TFoKvListeDocProduction : public TFoBase {
public:
    explicit TFoKvListeDocProduction(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
