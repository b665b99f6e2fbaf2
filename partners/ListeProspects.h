#pragma once
// The list of prospection tours: the live tours, newest first, within an optional range of
// creation dates. It opens the tour record on a new or the focused tour and deletes a tour with
// its clients, after the group's right and the user's confirmation.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;
class TBarPopupMenu;

class TListeProspectsInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeProspectsInfoParams(IInfoParamsFrame *aFrame = nullptr);
    // Looked up even without a category: the list has none.
    void GetAccAuto() const override;
};

class TFrKvListeProspects : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeProspects(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBasekvSqlGrid::Actualiser;
    void LoadParams() override;
    void Valider() override;

    // The focused tour; empty when none or when its id is not a GUID.
    TGUID ProspectFocus() const;
    void btNouveauClick();
    void btModifierClick();
    void btSupprimerClick();

    TBarButton *btNouveau() const { return FbtNouveau; }
    TBarButton *btModifier() const { return FbtModifier; }
    TBarButton *btSupprimer() const { return FbtSupprimer; }

protected:
    // Opens the tour record (empty: a new tour); overridden by tests.
    virtual void OuvrirFiche(const TGUID &AId);

private:
    void ConstruireColonnes();
    void ConstruireBarre();

    TBarButton *FbtNouveau = nullptr;
    TBarButton *FbtModifier = nullptr;
    TBarButton *FbtSupprimer = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
};

class TFoKvListeProspects : public TFoBase {
public:
    explicit TFoKvListeProspects(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
