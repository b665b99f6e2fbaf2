#pragma once
// The general state of the third-party accounts: for every third party (or every representative),
// in every account category the user's group may see, the balance before a period, the debits and
// credits over it and the final balance (dossier functions caletatcomptecli and
// caletatcompterepresentant, called once per account category). From a row the third party's
// record, its account statement or the initial-balance documents of its account category open.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <optional>

class TBarButton;
class TKvComboBox;
class TLayoutGroup;
class Tkv7ComboGrid;

class TListeCompteCliInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeCompteCliInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The open list of the same account category is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "comptepresentant" (boolean), "coderep", "commercial" (GUIDs or their text), "filtre"
    // (integer), case ignored.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    bool comptepresentant() const { return Fcomptepresentant.value_or(false); }
    void Setcomptepresentant(bool v) { Fcomptepresentant = v; }
    bool Hascomptepresentant() const { return Fcomptepresentant.has_value(); }

    TGUID coderep;
    std::optional<int> filtre;
    TGUID commercial;

private:
    std::optional<bool> Fcomptepresentant;
};

// The JSON parameter of caletatcomptecli / caletatcompterepresentant, keys in the order the list
// writes them; ADateDeb / ADateFin as the two date editors show them (0 or less: none).
IKvPgJsonParamsPtr ParametreComptesTiers(const TListeCompteCliInfoParams &AParams, TDateTime ADateDeb,
                                         TDateTime ADateFin);

class TFrKvListeCompteCli : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeCompteCli(QWidget *aOwner);
    ~TFrKvListeCompteCli() override;

    TListeCompteCliInfoParams *GetInfoParams() const {
        return static_cast<TListeCompteCliInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    bool OuvrirEnregistrement(int AButton) override;

    // Handlers (public so that tests drive them as the user does).
    void CatcomptecliChange();
    void ClassRepChange();
    void TypeClientChange();
    void CatClientChange();
    void FiltreClientsChange();
    void RepresentantSelectRecord(bool AEffacement);
    void CommercialeSelectRecord(bool AEffacement);
    void BtFicheTiersClick();
    void BtCompteMvtClick();
    void BtSoldInitClick();
    // Opens the account statement of the focused row; false when no row is focused.
    bool CompteMvt();

    // The SQL text kept at creation (classic accounts) and the representative one.
    const QString &SqlClassique() const { return FSqlClassique; }
    static QString SqlRepresentants();

    // Components.
    TKvComboBox *CatCompteCli() const { return FCatCompteCli; }
    TKvComboBox *TypeClient() const { return FTypeClient; }
    TKvComboBox *CatClient() const { return FCatClient; }
    TKvComboBox *ClassRep() const { return FClassRep; }
    TKvComboBox *FiltreClients() const { return FFiltreClients; }
    Tkv7ComboGrid *Representant() const { return FRepresentant; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    TBarButton *BtFicheArticle() const { return FBtFicheArticle; }
    TBarButton *BtCompteMvt() const { return FBtCompteMvt; }
    TBarButton *BtStockInitial() const { return FBtStockInitial; }

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void RemplirCategoriesTiers();
    int TypeOperEffectif() const;
    // 303 (every third-party account) when the caller gave no operation code.
    void TypeOperParDefaut();

    QString FSqlClassique;
    TLayoutGroup *FGrpFiltreTiers = nullptr;
    TKvComboBox *FCatCompteCli = nullptr;
    TKvComboBox *FTypeClient = nullptr;
    TKvComboBox *FCatClient = nullptr;
    TKvComboBox *FClassRep = nullptr;
    TKvComboBox *FFiltreClients = nullptr;
    Tkv7ComboGrid *FRepresentant = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    TBarButton *FBtFicheArticle = nullptr;
    TBarButton *FBtCompteMvt = nullptr;
    TBarButton *FBtStockInitial = nullptr;
};

// "Etat général des comptes de tièrs".
class TFoKvListeComptesTiers : public TFoBase {
public:
    explicit TFoKvListeComptesTiers(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
