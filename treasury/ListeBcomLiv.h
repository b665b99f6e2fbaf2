#pragma once
// The follow-up of orders: the client orders (kind 1) or supplier orders (any other kind) with
// what their deliveries brought (dossier function docboncommandeliv), and under them the article
// lines of the focused order, ordered, delivered and left to deliver (docbcomartdetail).

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "treasury/ActionsDocuments.h"

class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TLayoutGroup;
class Tkv7ComboGrid;

class TBcomLivInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TBcomLivInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // One window per kind.
    bool Compare(const TCustomInfoParams &info) const override;
    // "codecli", "codeart", "catcli" (GUIDs or their text), "AfficheBc" (integer), "Numfact".
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // 1: client orders; anything else: supplier orders.
    int Genre() const { return TypeX().value_or(1); }
    bool Clients() const { return Genre() == 1; }

    TGUID codecli;
    TGUID codeart;
    TGUID catcli;
    int AfficheBc = -1; // -1 unset, 0 all, 1 still to deliver, 2 fully delivered
    QString Numfact;
};

// The JSON parameters of docboncommandeliv and docbcomartdetail (AFact: the focused order).
IKvPgJsonParamsPtr ParametreSuiviCommandes(const TBcomLivInfoParams &AParams);
IKvPgJsonParamsPtr ParametreDetailCommande(const TBcomLivInfoParams &AParams, const TGUID &AFact);

class TfrKvListeBcomLiv : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TfrKvListeBcomLiv(QWidget *aOwner);
    ~TfrKvListeBcomLiv() override;

    TBcomLivInfoParams *GetInfoParams() const { return static_cast<TBcomLivInfoParams *>(FInfo.get()); }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int) override { return OnDoubleClick(); }

    // Opens the selected orders (every order when none is selected) on the article filter.
    bool OnDoubleClick();

    // Handlers (public so that tests drive them as the user does).
    void btEditClick();
    void btTransferPopup();
    void updblnfClick();
    void grpblfactClick();
    void ViewBLDblClick();
    void viewFocusedRecordChanged();
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void CatClientPropertiesEditValueChanged();
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void ArticlesPropertiesSelectRecord(bool AEffacement);
    void cbAffBcomlPropertiesEditValueChanged();

    void ActualiserDetail();
    const TGUID &CodeFact() const { return FCodeFact; }
    int TypeOperArticles() const;

    // Components.
    TKv7PgSqlGridView *ViewBL() const { return FViewBL; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    TKvComboBox *CatClient() const { return FCatClient; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Articles() const { return FArticles; }
    TKvComboBox *cbAffBcoml() const { return FcbAffBcoml; }
    TBarSubItem *btAjouter() const { return FbtAjouter; }
    TBarSubItem *btTransfer() const { return FbtTransfer; }
    TBarButton *btEdit() const { return FbtEdit; }
    TBarButton *updblnf() const { return Fupdblnf; }
    TBarButton *grpblfact() const { return Fgrpblfact; }

protected:
    // The document editors' side: open an order (on an article), a new one of a category, a
    // transfer.
    virtual void OuvrirDocument(const TGUID &ACode, const TGUID &AArticle);
    virtual void NouveauDocument(const TGUID &ACodeCat);
    virtual void TransfererDocuments(const QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                     const TGUID &ACatLien);

private:
    void ConstruireColonnes();
    void ConstruireDetail();
    void ConstruireFiltres();
    void ConstruireBarre();
    void RecalculerLiaisons(TBarButton *ABouton);

    TGUID FCodeFact;
    bool FirstActualise = true;
    TKv7PgSqlGridView *FViewBL = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    TKvComboBox *FCatClient = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FArticles = nullptr;
    TKvComboBox *FcbAffBcoml = nullptr;
    TBarSubItem *FbtAjouter = nullptr;
    TBarSubItem *FbtTransfer = nullptr;
    TBarButton *FbtEdit = nullptr;
    TBarButton *Fupdblnf = nullptr;
    TBarButton *Fgrpblfact = nullptr;
    TBarPopupMenu *FPopup = nullptr;
};

// "Liste des documents achats ventes".
class TFoKvListeBcomLiv : public TFoBase {
public:
    explicit TFoKvListeBcomLiv(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
