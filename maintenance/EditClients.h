#pragma once
// The third parties of one family (clients or suppliers) once per account category the user's
// group may see, with their opening balance in the window's exercise, typed in the grid. The
// typed balances are written together, in one transaction, by "Enregister", before any filter
// changes and through the close question; a refused one leaves nothing written and the input in
// the grid.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;
class TKvComboBox;

class TEditClientsInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TEditClientsInfoParams(IInfoParamsFrame *aFrame = nullptr);
    // The same list: the same operation family.
    bool Compare(const TCustomInfoParams &info) const override;
};

// The JSON parameter of the grid's statement.
QString ParametreEditClients(const TEditClientsInfoParams &AParams);

class TFrKvEditClients : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvEditClients(QWidget *aOwner);

    TEditClientsInfoParams *GetInfoParams() const {
        return static_cast<TEditClientsInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int AButton) override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;

    // Handlers.
    void TypeTiersClick();
    void catclientsPropertiesEditValueChanged();
    void CatCompteCliPropertiesEditValueChanged();
    void btExerciceEditClientsChange();
    void viewEditValueChanged();
    void viewFocusedRecordChanged();
    void btnEditClick();
    void btListeDocClick();
    void fourArtClick();
    void btCompteTiersClick();
    void btSauveguarderClick();

    TKvComboBox *TypeTiers() const { return FTypeTiers; }
    TKvComboBox *catclients() const { return Fcatclients; }
    TKvComboBox *CatCompteCli() const { return FCatCompteCli; }
    TBarButton *btnEdit() const { return FbtnEdit; }
    TBarButton *btSauveguarder() const { return FbtSauveguarder; }

protected:
    // Opens a window of another area by its class (overridden by tests).
    virtual void OuvrirFenetre(const QString &AClasse, const QString &AFonction,
                               const TFillInfoParamsProc &AIn);
    // The record of a third party (overridden by tests).
    virtual void OuvrirFiche(const TGUID &AId);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void RemplirCategories();
    // Writes the typed balances before a filter changes; a refusal puts the filters back as the
    // list's parameters hold them and raises.
    void EnregistrerAvantFiltre();

    TKvComboBox *FTypeTiers = nullptr;
    TKvComboBox *Fcatclients = nullptr;
    TKvComboBox *FCatCompteCli = nullptr;
    TBarButton *FbtnEdit = nullptr;
    TBarButton *FbtListeDoc = nullptr;
    TBarButton *FfourArt = nullptr;
    TBarButton *FbtCompteTiers = nullptr;
    TBarButton *FbtSauveguarder = nullptr;
};

class TFoKvEditClients : public TFoBase {
public:
    explicit TFoKvEditClients(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
