#pragma once
// The stock card ("Mvt-Stk"): for one article, every movement of its stock in each stock category
// the user's group may see, with the running stock before and after, values, costs, reserved and
// ordered quantities, optionally for one store, brand and lot, in the unit the user chooses. The
// rows come from the dossier functions CALMVTSTOCK (every store) and CALMVTSTOCKMAG (one store),
// run once per permitted stock category. From a row the user opens its document; the bar opens
// the article record and the article's initial-stock documents, and recalculates the article's
// stock ledger.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"

class QLabel;
class QPushButton;
class TBarButton;
class TKvCheckBox;
class TKvComboBox;
class TLayoutGroup;
class TLayoutItem;

class TMvtStockInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TMvtStockInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // An open card of the same stock category, article and brand is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "codeart", "codemark", "codelot" (a TGUID or its text), "flgCarton", "expand" (an integer,
    // null for none).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codeart, codemark, codelot;
    TOptionalInt flgCarton; // 0 pieces, 1 cartons, 2 sachets, 3 pallets
    TOptionalInt expand;    // 1: the movements are split by brand
    QString codearticle, reference, designation, unite;
    double qutcarton = 0, qutsachet = 0, qutpalette = 0;
};

// The JSON parameter of the card's functions, keys in the order they read them; "marque" is sent
// only when the chosen stock category keeps its stock by brand.
IKvPgJsonParamsPtr ParametreMvtStock(const TMvtStockInfoParams &AParams, const TInfoCatStocks &ACategories);
// The card's statement, every-store form (CALMVTSTOCK).
QString SqlMvtStock();
// ASql with its function switched to the one-store form when AMag, back to the every-store form
// otherwise (case ignored).
QString SqlMvtStockPour(const QString &ASql, bool AMag);
// The ledger recalculation of "Maj stock", for the parameters :periode and :codeart.
QString SqlMajStock();

class TFrKvMvtStock : public TFrBasekvSqlGrid {
public:
    explicit TFrKvMvtStock(QWidget *aOwner);
    TMvtStockInfoParams *InfoParams() const { return static_cast<TMvtStockInfoParams *>(FInfo.get()); }

    void CreateFrame() override;
    void Initialisation() override;
    void Actualiser(const TGUID &AId) override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    void InscrireNotifications() override;
    void MasquerAchat() override;
    int IndexColonneDate() override;
    bool OuvrirEnregistrement(int AButton) override;

    // Handlers (public for the tests).
    void CatstockClick();
    void CatMagClick();
    void MarqueClick();
    void choixlotPropertiesChange();
    void Eclater_formatsClick();
    void BtQutCartonClick();
    void BtDocFactClick();
    void BtFicheArticleClick();
    void BtStockInitialClick();
    void btmajstockClick();

    // Components.
    TKvComboBox *Catstock() const { return FCatstock; }
    TKvComboBox *CatMag() const { return FCatMag; }
    TKvComboBox *Marque() const { return FMarque; }
    TKvComboBox *choixlot() const { return Fchoixlot; }
    TKvCheckBox *Eclater_formats() const { return FEclater_formats; }
    QPushButton *QtCarton() const { return FQtCarton; }
    QLabel *lbCodearticle() const { return FlbCodearticle; }
    QLabel *lbReference() const { return FlbReference; }
    QLabel *lbdesignation() const { return Flbdesignation; }
    TLayoutItem *ItmCatMag() const { return FItmCatMag; }
    TLayoutItem *ItmEclater() const { return FItmEclater; }
    TLayoutItem *ItmMarque() const { return FItmMarque; }
    TLayoutItem *ItmReference() const { return FItmReference; }
    TLayoutGroup *GrpLot() const { return FGrpLot; }
    TLayoutGroup *PanneauFiltrage() const { return FPanneau; }
    TBarButton *BtFicheArticle() const { return FBtFicheArticle; }
    TBarButton *BtStockInitial() const { return FBtStockInitial; }
    TBarButton *btmajstock() const { return Fbtmajstock; }
    TBarButton *btfact() const { return Fbtfact; }
    const QString &sqlStock() const { return FsqlStock; }

private:
    void ConstruireColonnes();
    void AppliquerSommes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void InfosArticles();
    void RemplirLots();
    void MontrerUnite(bool AAvancer);
    bool MarqueGeree() const;

    TKvComboBox *FCatstock = nullptr;
    TKvComboBox *FCatMag = nullptr;
    TKvComboBox *FMarque = nullptr;
    TKvComboBox *Fchoixlot = nullptr;
    TKvCheckBox *FEclater_formats = nullptr;
    QPushButton *FQtCarton = nullptr;
    QLabel *FlbCodearticle = nullptr;
    QLabel *FlbReference = nullptr;
    QLabel *Flbdesignation = nullptr;
    TLayoutItem *FItmCatMag = nullptr;
    TLayoutItem *FItmEclater = nullptr;
    TLayoutItem *FItmMarque = nullptr;
    TLayoutItem *FItmReference = nullptr;
    TLayoutGroup *FGrpLot = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TBarButton *FBtFicheArticle = nullptr;
    TBarButton *FBtStockInitial = nullptr;
    TBarButton *Fbtmajstock = nullptr;
    TBarButton *Fbtfact = nullptr;
    QString FsqlStock;
};

class TFoKvMvtStock : public TFoBase {
public:
    explicit TFoKvMvtStock(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
