#pragma once
// The stock state ("Etat des stocks"): for one stock category and a period, the stock of every
// article (initial, entries, exits, final, values, sales, margins), per store when a store is
// chosen, per brand and lot or compacted to one line per article, in the unit the user chooses.
// The rows come from the dossier functions CALETATSTOCK and CALETATSTOCKMAG (and their _COMPACT
// forms), restricted to the stock categories the user's group may see. From a row the user opens
// the article record or the stock card.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class QPushButton;
class TBarButton;
class TKvCheckBox;
class TKvComboBox;
class TLayoutGroup;

class TListeStockInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeStockInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // An open stock state of the same stock category is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "codecat", "codemark", "codelot" (GUID), "filtre", "flgCarton", "Compacter", "expand".
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    bool expand() const { return Fexpand.value_or(0) != 0; }
    void Setexpand(bool v) { Fexpand = v ? 1 : 0; }

    TOptionalInt Fexpand;   // formats and brands shown
    TGUID codecat;          // article category
    TGUID codemark;         // brand
    TGUID codelot;          // lot
    TOptionalInt filtre;    // movement filter 0 to 5
    TOptionalInt flgCarton; // unit mode 0 to 3
    TOptionalInt Compacter; // 1: one line per article
};

// The JSON parameter of the stock functions, keys in the order the functions read them.
IKvPgJsonParamsPtr ParametreEtatStock(const TListeStockInfoParams &AParams);
// The statement kept at load (the CALETATSTOCK form).
QString SqlEtatStock();
// ASql with its function switched to the store form when AMag, and to the compact form or back
// to the plain one (every occurrence, case ignored).
QString SqlEtatStockPour(const QString &ASql, bool AMag, bool ACompact);

class TFrKvListeStock : public TFrBasekvSqlGrid {
public:
    explicit TFrKvListeStock(QWidget *aOwner);
    TListeStockInfoParams *InfoParams() const { return static_cast<TListeStockInfoParams *>(FInfo.get()); }

    void CreateFrame() override;
    void Initialisation() override;
    void Actualiser(const TGUID &AId) override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    void InscrireNotifications() override;
    void MasquerAchat() override;
    void SetMag(const TGUID &AMag) override;
    bool OuvrirEnregistrement(int AButton) override;

    // Handlers (public for the tests).
    void CatstockChange();
    void MagasinChange();
    void artdepotChange();
    void Type_articleChange();
    void QtCartonClick();
    void catarticleChange();
    void Filtre_articlesChange();
    void Eclater_formatsChange();
    void MarqueChange();
    void btCompacterClick();
    void BtFicheArticleClick();
    // The stock card of the focused row, with the list's store when AAvecMagasin.
    void FicheStock(bool AAvecMagasin);
    void FocusChange();

    // Components.
    TKvComboBox *Catstock() const { return FCatstock; }
    TKvComboBox *Magasin() const { return FMagasin; }
    TKvComboBox *artdepot() const { return Fartdepot; }
    TKvComboBox *Type_article() const { return FType_article; }
    QPushButton *QtCarton() const { return FQtCarton; }
    TKvComboBox *catarticle() const { return Fcatarticle; }
    TKvComboBox *Filtre_articles() const { return FFiltre_articles; }
    TKvCheckBox *Eclater_formats() const { return FEclater_formats; }
    TKvComboBox *Marque() const { return FMarque; }
    TBarButton *btCompacter() const { return FbtCompacter; }
    TBarButton *BtFicheArticle() const { return FBtFicheArticle; }
    TBarButton *BtFicheStock() const { return FBtFicheStock; }
    TBarButton *BtStockMag() const { return FBtStockMag; }
    TLayoutGroup *PanneauFiltrage() const { return FPanneau; }
    const QString &sqlStock() const { return FsqlStock; }

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void AppliquerVisibiliteFiltres();
    void SurlignerFiltres();
    void MontrerUnite();
    TGUID GuidFocus(const QString &AColonne) const;

    TKvComboBox *FCatstock = nullptr;
    TKvComboBox *FMagasin = nullptr;
    TKvComboBox *Fartdepot = nullptr;
    TKvComboBox *FType_article = nullptr;
    QPushButton *FQtCarton = nullptr;
    TKvComboBox *Fcatarticle = nullptr;
    TKvComboBox *FFiltre_articles = nullptr;
    TKvCheckBox *FEclater_formats = nullptr;
    TKvComboBox *FMarque = nullptr;
    TBarButton *FbtCompacter = nullptr;
    TBarButton *FBtFicheArticle = nullptr;
    TBarButton *FBtFicheStock = nullptr;
    TBarButton *FBtStockMag = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    // By pointer: the captions of LOT_ID and LOT are alike.
    TGridColumn *FColMarque = nullptr;
    TGridColumn *FColLot = nullptr;
    TLayoutItem *FItmCatstock = nullptr;
    TLayoutItem *FItmEclater = nullptr;
    TLayoutItem *FItmMarque = nullptr;
    QString FsqlStock;
};

class TFoTaListeStock : public TFoBase {
public:
    explicit TFoTaListeStock(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
