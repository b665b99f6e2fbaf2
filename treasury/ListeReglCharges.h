#pragma once
// The list of the payments of charges (kind 15) and of employees (16) of an exercise: the payments
// list narrowed to these two kinds, read from the dossier function DOCCHARGES, with its own kind
// filter, a filter by the link type of the charge categories ("Type liaison", kind 15 only), its
// own choosers of categories and third parties, and a "Nouveau" menu of the categories the kind and
// link type keep, refilled at every refresh. Each flavour (charges of one link type, employees)
// keeps its own window, layout and filters.

#include "treasury/ListeRegl.h"

#include <optional>

class TListeReglChargeInfoParams : public TListeReglInfoParams {
public:
    explicit TListeReglChargeInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // The link type filter; unassigned means 0 (every link type).
    std::optional<int> TypeLien;
    int TypeLienValeur() const { return TypeLien.value_or(0); }
};

// The JSON parameter of DOCCHARGES for these parameters.
IKvPgJsonParamsPtr ParametreDocCharges(const TListeReglChargeInfoParams &AParams);

// The entries of the kind filter and of the link type filter: caption and value.
struct TEntreeFiltreCharges {
    QString Caption;
    int Valeur = 0;
};
const QList<TEntreeFiltreCharges> &TypesCharges();
const QList<TEntreeFiltreCharges> &TypesLiaisonCharges();

class TFrKvListeReglCharge : public TFrKvListeRegl {
    Q_OBJECT
public:
    explicit TFrKvListeReglCharge(QWidget *aOwner);

    TListeReglChargeInfoParams *GetInfoParams() const {
        return static_cast<TListeReglChargeInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Initialisation() override;
    void Actualiser(const TGUID &AId) override;
    void LoadParams() override;
    void StockerFiltres(bool ARestore) override;
    void TypesReglementPropertiesEditValueChanged() override;
    void CatComptePropertiesEditValueChanged() override;

    // Refills the categories of third parties of a kind, keeping the chosen one when it is still
    // offered, and sets the parameters' category to the one selected.
    void ChargerCategoriesTiers(int ATypeX);
    // The statement parameters of the category chooser: TYPEX and TYPELIEN; any other raises.
    void ParametresCategoriesCharges(TKvPgSql &AStatement);

private:
    void RemplirMenuNouveau();
    void AfficherTypeLiaison();
};

class TFoKvReglCharges : public TFoBase {
public:
    explicit TFoKvReglCharges(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
