#pragma once
// The third-party list: the live third parties of one operation code with their balance, read
// from the dossier function LISTECLIENTS with one JSON parameter made of the list's filters (kind,
// category, account category, store, activity, commercial). It opens and creates records, starts
// documents and payments for the focused third party, and serves other screens as the chooser of
// one third party or of several (PCodeClis).

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>

class QAction;
class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TLayoutGroup;
class Tkv7ComboGrid;

class TListeClientInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeClientInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list: same kind and same operation code (an open one is brought forward).
    bool Compare(const TCustomInfoParams &info) const override;
    // The fields below by name (case ignored); GUIDs as TGUID or text.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    QString raisonsociale; // name of the third party the chooser hands back
    QString Codeclient;
    TGUID Catprix;
    TOptionalInt Actif; // 1 active, 2 not active, 3 all
    TGUID Commercial;
    // Caller-owned: receives the chooser's selection when set.
    QList<TGUID> *PCodeClis = nullptr;
};

// The JSON parameter of LISTECLIENTS for these parameters.
IKvPgJsonParamsPtr ParametreListeClients(const TListeClientInfoParams &AParams);

class TFrKvListeClient : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeClient(QWidget *aOwner);

    TListeClientInfoParams *GetInfoParams() const {
        return static_cast<TListeClientInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return AButton == Qt::LeftButton && OnDoubleClick(); }

    // Opens the focused record while "Tièrs" is shown; answers whether it ran.
    virtual bool OnDoubleClick();

    // Filter handlers.
    void TypeTiersChange();
    void CatClientsChange();
    void CatCompteCliChange();
    void MagasinChange();
    void ActifClientChange();
    void CommercialeSelectRecord(bool AEffacement);
    void ViewFocusedRecordChanged();

    // Action handlers.
    void AjouterCliClick(QObject *ASender);
    void btnEditClick();
    void AjouterDocClick(QObject *ASender);
    void btListeDocClick();
    void btAdReglementClick();
    void btCompteTiersClick();
    void fourArtClick();

    // The operation code of the documents of this list's third parties (0 when none).
    int TypeOperDocuments() const;

    // Components.
    TKvComboBox *TypeTiers() const { return FTypeTiers; }
    TKvComboBox *catclients() const { return Fcatclients; }
    TKvComboBox *CatCompteCli() const { return FCatCompteCli; }
    TKvComboBox *Magasin() const { return FMagasin; }
    TKvComboBox *ActifClient() const { return FActifClient; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    QAction *ItemCommerciale() const { return FItemCommerciale; }
    TBarSubItem *btAjouterCli() const { return FbtAjouterCli; }
    TBarSubItem *btAddDoc() const { return FbtAddDoc; }
    TBarButton *Bouton(const QString &AName) const;
    const QString &sqlclient() const { return Fsqlclient; }

protected:
    // What the actions open, overridden by tests.
    virtual void OuvrirFiche(const TGUID &AId, const TGUID &ACodeCat);
    virtual void NouvelleFiche(const TGUID &ACodeCat);
    virtual void OuvrirDocuments(const TGUID &ATiers, int ATypeOperDoc);
    virtual void NouveauDocument(const TGUID &ACodeCat, const TGUID &ATiers);
    virtual void NouveauReglement(const TGUID &ATiers, const TGUID &ACatCompte, bool AClient);
    virtual void OuvrirCompte(const TGUID &ATiers, const TGUID &ACatCompte);
    virtual void OuvrirFourArt();
    // The account category a payment goes to when the list has none: a choice among those the
    // filter offers (empty when the user gave up).
    virtual TGUID ChoisirCatCompte();

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void RemplirCategories();
    void RemplirMenus();
    int TypeOperEffectif() const;
    TGUID TiersFocus(const QString &AColonne = QStringLiteral("ID")) const;

    TKvComboBox *FTypeTiers = nullptr;
    TKvComboBox *Fcatclients = nullptr;
    TKvComboBox *FCatCompteCli = nullptr;
    TKvComboBox *FMagasin = nullptr;
    TKvComboBox *FActifClient = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    QAction *FItemCommerciale = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TBarSubItem *FbtAjouterCli = nullptr;
    TBarSubItem *FbtAddDoc = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
    QString Fsqlclient;
};

class TFoKvListeClient : public TFoBase {
public:
    explicit TFoKvListeClient(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
