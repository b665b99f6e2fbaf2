#pragma once
// The links list: for a set of link types, the documents that take part in their link groups,
// group after group in two alternating shades, or (at the user's choice) the documents of those
// links that take part in none; read from the dossier function doclienfact. Its actions on the
// rows are those of the document list.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "treasury/ActionsDocuments.h"

#include <QtGui/QColor>
#include <memory>

class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TKvPgSql;
class TLayoutGroup;
class Tkv7ComboGrid;

class TListeBLfactInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeBLfactInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list: the same set of link types, case ignored.
    bool Compare(const TCustomInfoParams &info) const override;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codecli;       // third party
    TGUID CatLienfact;   // link category
    TGUID catcli;        // third-party category
    TGUID codereglement; // payment mode
    TGUID commercial;    // commercial following the clients
    QString Numfact;     // number of the document chosen in choice mode
    bool IsFactLie = true;
    QString TypeLiens; // link types, "9,12,13"
    QString Title;
};

// The JSON parameter of doclienfact for these parameters.
IKvPgJsonParamsPtr ParametreDocLienFact(const TListeBLfactInfoParams &AParams);
// The operation code a set of link types opens with: its first number, 0 when it is none.
int TypeOperLiens(const QString &ATypeLiens);

class TFrKvListeBLfact : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeBLfact(QWidget *aOwner);
    ~TFrKvListeBLfact() override;

    TListeBLfactInfoParams *GetInfoParams() const {
        return static_cast<TListeBLfactInfoParams *>(FInfo.get());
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

    virtual bool OnDoubleClick(int AButton);

    // Filter handlers.
    void catlienfacturePropertiesEditValueChanged();
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void CodeReglementClick();
    void CatClientPropertiesEditValueChanged();
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void CommercialePropertiesSelectRecord(bool AEffacement);
    void btToggleLieClick();

    // Action handlers.
    void EditDocClick();
    void btImprimerClick();
    void btExporterClick();
    void btAddReglTiersClick();
    void btTransferPopup();
    void btDetailClick();
    void grpblfactClick();
    void updblnfClick();
    void ViewFocusedRecordChanged();
    void ViewCustomDrawCell(TGridCellDrawInfo &ACell);
    void GetDetail();

    static TColonnesDocuments ColonnesDocuments();
    // The parameters of the category chooser's statement.
    void ParametresCategories(TKvPgSql &AStatement);

    // Components.
    TKvComboBox *catlienfacture() const { return Fcatlienfacture; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    TKvComboBox *CodeReglement() const { return FCodeReglement; }
    TKvComboBox *CatClient() const { return FCatClient; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    TBarSubItem *btAjouter() const { return FbtAjouter; }
    TBarSubItem *btTransfer() const { return FbtTransfer; }
    TKv7PgSqlGridView *viewdetail() const { return FLignes->Vue(); }
    TLayoutItem *ItmListFactures() const { return FLignes->Item(); }
    TBarButton *Bouton(const QString &AName) const;
    int TypeOperCible() const { return FTypeOperCible; }
    QColor CouleurBande(int ABande) const { return ABande == 1 ? FBande1 : FBande2; }

protected:
    // The document editors' side: open a document, a new one of a category, a transfer, a payment.
    virtual void OuvrirDocument(const TGUID &ACode);
    virtual void NouveauDocument(const TGUID &ACodeCat);
    virtual void TransfererDocuments(const QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                     const TGUID &ACatLien);
    virtual void ReglerDocuments(const QList<TInfoDocTransfert> &ADocs);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void LireTypesLiens();
    void RemplirCategoriesLiens();
    void Recalculer(TBarButton *ABouton);

    TKvComboBox *Fcatlienfacture = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    TKvComboBox *FCodeReglement = nullptr;
    TKvComboBox *FCatClient = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TBarSubItem *FbtAjouter = nullptr;
    TBarSubItem *FbtTransfer = nullptr;
    TBarButton *FbtToggleLie = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
    std::unique_ptr<TPanneauLignesDocument> FLignes;
    int FTypeOperCible = 0;
    int FTypeOperTiers = 0;
    QColor FBande1, FBande2, FTexte1, FTexte2;
};

class TFoKvListeBLFact : public TFoBase {
public:
    explicit TFoKvListeBLFact(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
