#pragma once
// The list of the field-sales work sessions of an exercise, filtered by situation, user, store and
// creation date and narrowed to what the current user may see (his own sessions, or only his
// current one). From it the controller opens a new session for a field user, a session's record,
// its control window or its prospection tour.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TLayoutGroup;

class TListeSessionsControleInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeSessionsControleInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // One window per user filter.
    bool Compare(const TCustomInfoParams &info) const override;

    // The position of the situation filter: 0 all, 1 to 4 the situations 0 to 3; -1 not set yet.
    int Situation = -1;
    TGUID Utilisateur;
};

class TFrKvListeSessionsControle : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeSessionsControle(QWidget *aOwner);

    TListeSessionsControleInfoParams *GetInfoParams() const {
        return static_cast<TListeSessionsControleInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    void InscrireNotifications() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBasekvSqlGrid::Actualiser;
    int IndexColonneDate() override;
    // A double click controls the session.
    bool OuvrirEnregistrement(int AButton) override;

    void btModifierClick();
    void btControlerClick();
    void btProspectionClick();
    void NouvelleSession(QObject *ASender);
    void SituationPropertiesEditValueChanged();
    void UtilisateursPropertiesEditValueChanged();
    void MagasinsPropertiesEditValueChanged();

    TBarSubItem *btNouveau() const { return FbtNouveau; }
    TBarButton *btModifier() const { return FbtModifier; }
    TBarButton *btControler() const { return FbtControler; }
    TBarButton *btProspection() const { return FbtProspection; }
    TKvComboBox *Situation() const { return FSituation; }
    TKvComboBox *Utilisateurs() const { return FUtilisateurs; }
    TKvComboBox *Magasins() const { return FMagasins; }

protected:
    // Where the actions lead; overridden by tests.
    virtual void OuvrirFicheSession(const TGUID &AId, const TGUID &AUtilisateur);
    virtual void OuvrirControle(const TGUID &AId, const TGUID &AUtilisateur);
    virtual void OuvrirProspection(const TGUID &AId);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    // A GUID column of the focused row; empty when none or not a GUID.

    TBarSubItem *FbtNouveau = nullptr;
    TBarButton *FbtModifier = nullptr;
    TBarButton *FbtControler = nullptr;
    TBarButton *FbtProspection = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
    TLayoutGroup *FgrpFiltres = nullptr;
    TKvComboBox *FSituation = nullptr;
    TKvComboBox *FUtilisateurs = nullptr;
    TKvComboBox *FMagasins = nullptr;
};

class TFoKvListeSessionsControle : public TFoBase {
public:
    explicit TFoKvListeSessionsControle(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
