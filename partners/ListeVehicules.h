#pragma once
// The vehicles list: the live vehicles of live clients, last visit first. The user creates or
// edits a vehicle record from it and starts a repair document (a vehicle category of the sales
// documents) for the focused vehicle and its client.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;
class TBarPopupMenu;
class TBarSubItem;

class TFrKvListeVehicules : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeVehicules(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void Initialisation() override;
    bool OuvrirEnregistrement(int AButton) override { return AButton == Qt::LeftButton && OnDoubleClick(); }

    // Opens the focused vehicle while "Editer" is shown; answers whether it ran.
    bool OnDoubleClick();
    void btNewViheiculeClick();
    void btEditerVehiculeClick();
    // An item of "Nouv Doc": a new document of its category for the focused vehicle.
    void OnAjoutFacture(QObject *ASender);

    TBarButton *btNewViheicule() const { return FbtNewViheicule; }
    TBarButton *btEditerVehicule() const { return FbtEditerVehicule; }
    TBarSubItem *NouvDoc() const { return FNouvDoc; }

protected:
    // What the actions open, overridden by tests.
    virtual void OuvrirFiche(const TGUID &AId);
    virtual void NouveauDocument(const TGUID &ACodeCat, const TGUID &AClient, const TGUID &AVehicule);

private:
    void ConstruireColonnes();
    void ConstruireBarre();

    TBarButton *FbtNewViheicule = nullptr;
    TBarButton *FbtEditerVehicule = nullptr;
    TBarSubItem *FNouvDoc = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
};

class TFoKvListeVehicules : public TFoBase {
public:
    explicit TFoKvListeVehicules(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
