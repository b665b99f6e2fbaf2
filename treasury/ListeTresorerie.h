#pragma once
// The state of the treasury accounts: every cash box, waiting account and bank account with its
// balance before the list's dates, its debits and credits within them and its closing balance
// (dossier function caletatbanque). A row opens the account's movements over the same dates.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;

class TListeTresorerieInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeTresorerieInfoParams(IInfoParamsFrame *aFrame = nullptr);
};

// The JSON parameter of caletatbanque: the exercise and the two dates (0 or less: null).
IKvPgJsonParamsPtr ParametreEtatTresorerie(const TListeTresorerieInfoParams &AParams);

class TFrKvListeTresorerie : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeTresorerie(QWidget *aOwner);

    TListeTresorerieInfoParams *GetInfoParams() const {
        return static_cast<TListeTresorerieInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void LoadParams() override;
    // A double click with any button, and "Mouvement": the focused account's movements.
    bool OuvrirEnregistrement(int AButton) override;

    void btMvtCompteClick();
    TBarButton *BtMvtCompte() const { return FBtMvtCompte; }

private:
    void ConstruireColonnes();
    void ConstruireBarre();

    TBarButton *FBtMvtCompte = nullptr;
};

// "Comptes de trésoreries".
class TFoKvListeTresorerie : public TFoBase {
public:
    explicit TFoKvListeTresorerie(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
