#pragma once
// The list of payment schedules (documents of kind 19) of customers or of suppliers, read from the
// dossier function docecheancier with one JSON parameter made of the list's filters (period, state,
// reminder delay, third party, category of third parties, representative, store, schedule
// category), with their totals, recovery rate and state; a panel under it shows the instalments of
// the focused schedule. It opens schedules, makes new ones per category, rebuilds the links of the
// exercise and hands the picked schedules back in choice mode.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TKvSpinEdit;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class Tkv7ComboGrid;

class TListeEcheanciersInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeEcheanciersInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // One window per side (customers, suppliers).
    bool Compare(const TCustomInfoParams &info) const override;
    // "typecli", "etatEch", "relance" (integers), "catcli", "codecli", "coderep" (GUIDs or their
    // text), "Numfact".
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // The third-party operation code of the side: 302 suppliers, 301 customers.
    int TypeOperTiers() const { return typecli == 2 ? 302 : 301; }

    int etatEch = -1; // index into the states; negative: not chosen yet
    int typecli = 1;  // 1 customers, 2 suppliers
    TGUID catcli;
    TGUID codecli;
    TGUID coderep;
    int relance = -1; // reminder delay in days; negative: not chosen yet
    QString Numfact;  // number of the schedule picked in choice mode
};

// The JSON parameter of docecheancier for these parameters.
IKvPgJsonParamsPtr ParametreDocEcheancier(const TListeEcheanciersInfoParams &AParams);
// The items of the state filter, in the order of their values.
QStringList EtatsEcheanciers();

class TFrKvListeEcheanciers : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeEcheanciers(QWidget *aOwner);
    ~TFrKvListeEcheanciers() override;

    TListeEcheanciersInfoParams *GetInfoParams() const {
        return static_cast<TListeEcheanciersInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return OnDoubleClick(AButton); }

    // Opens the selected schedules (the focused one when none is selected) while "Editer" is
    // shown and enabled, asking from two on; answers whether it handled the click.
    bool OnDoubleClick(int AButton = Qt::LeftButton);

    // Handlers (public so that tests drive them as the user does).
    void btDetailClick();
    void btEditClick();
    void updblnfClick();
    void viewFocusedRecordChanged();
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void RepresentantPropertiesSelectRecord(bool AEffacement);
    void CatClientPropertiesEditValueChanged();
    void MagExpPropertiesEditValueChanged();
    void EtatEcheancierPropertiesEditValueChanged();
    void JoursRelancePropertiesEditValueChanged();

    void ActualiserDetail();
    const TGUID &CodeFact() const { return FCodeFact; }
    bool DetailVisible() const;

    // Components.
    TKv7PgSqlGridView *viewDetail() const { return FviewDetail; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Representant() const { return FRepresentant; }
    TKvComboBox *CatClient() const { return FCatClient; }
    TKvComboBox *MagExp() const { return FMagExp; }
    TKvComboBox *EtatEcheancier() const { return FEtatEcheancier; }
    TKvSpinEdit *JoursRelance() const { return FJoursRelance; }
    TBarSubItem *btNouveau() const { return FbtNouveau; }
    TBarButton *btEdit() const { return FbtEdit; }
    TBarButton *btDetail() const { return FbtDetail; }
    TBarButton *updblnf() const { return Fupdblnf; }

protected:
    // The document editors' side, replaced by tests.
    virtual void OuvrirDocument(const TGUID &ACode);
    virtual void NouveauDocument(const TGUID &ACodeCat);

private:
    void ConstruireColonnes();
    void ConstruireDetail();
    void ConstruireFiltres();
    void ConstruireBarre();

    TGUID FCodeFact;
    TKv7PgSqlGridView *FviewDetail = nullptr;
    TLayoutItem *FItemDetail = nullptr;
    TLayoutSplitterItem *FSplitterDetail = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FRepresentant = nullptr;
    TKvComboBox *FCatClient = nullptr;
    TKvComboBox *FMagExp = nullptr;
    TKvComboBox *FEtatEcheancier = nullptr;
    TKvSpinEdit *FJoursRelance = nullptr;
    TBarSubItem *FbtNouveau = nullptr;
    TBarButton *FbtEdit = nullptr;
    TBarButton *FbtDetail = nullptr;
    TBarButton *Fupdblnf = nullptr;
    TBarPopupMenu *FPopup = nullptr;
};

// "Liste des documents échéanciers".
class TFoKvListeEcheanciers : public TFoBase {
public:
    explicit TFoKvListeEcheanciers(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
