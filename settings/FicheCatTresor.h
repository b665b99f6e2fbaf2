#pragma once
// The treasury accounts page: one row of TRESORERIE (a cash register, a suspense account or a bank
// account: its name, number, ledger account, whether reconciliation is allowed, a tag and a note)
// and, below, the account's opening balance in the session's exercise, typed in a grid and
// recorded by the dossier when the page is saved.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class TKv7PgSqlGridView;
class TKvCheckBox;
class TKvTextEdit;
class TLayoutGroup;
class Tkv7DBPopupEditComptable;
class Tkv7MruEdit;

class TFicheCatTresorInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheCatTresor : public TFrBaseFiche {
public:
    explicit TFrKvFicheCatTresor(QWidget *aOwner);
    ~TFrKvFicheCatTresor() override;

    // The name shown for an account kind in the page's group.
    static QString NomType(int ATypeX);

    TKvPgDataSet *GetDataSet() override { return &FCatTresor; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    void TypeXChange() override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    TGridTableView *VueGrille() override;

    TKvPgDataSet &CatTresor() { return FCatTresor; }
    TKv7PgSqlGridView *view() const { return FView; }
    TLayoutGroup *Groupe() const { return FGroupe; }
    Tkv7MruEdit *NomBanque() const { return FNomBanque; }
    Tkv7MruEdit *NoCompte() const { return FNoCompte; }
    Tkv7MruEdit *Observation() const { return FObservation; }

    void CatTresorAfterInsert();
    void NomBanquePropertiesChange();
    void NoComptePropertiesChange();

private:
    void Construire();
    bool EnCours() const;

    TKvPgDataSet FCatTresor;
    TDataSource FSrc;
    TLayoutGroup *FGroupe = nullptr;
    Tkv7MruEdit *FNomBanque = nullptr;
    Tkv7MruEdit *FNoCompte = nullptr;
    Tkv7MruEdit *FObservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
    Tkv7DBPopupEditComptable *FCpNoComptable = nullptr;
    TKvCheckBox *FflgEscompte = nullptr;
    TKv7PgSqlGridView *FView = nullptr;
    // The account number was empty when the record was loaded: the name typed is copied into it.
    bool flgvid = false;
};
