#pragma once
// The list of dashboards: the entry point of the dashboards, an MDI list of those the dossier lets
// the user see, with the buttons that open one, choose its groups, create, duplicate, modify (open
// in configuration) and delete, and two that lead to the objectives and to the custom sources.
// Every command checks its rights again when it runs, even when its button shows; delivered models
// are shared and duplicated, never modified nor deleted. Main thread only.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;

// The list's parameters. One list shows every dashboard the user may see, so opening it again
// brings the open one forward.
class TListeTableauxBordInfoParams : public TBasekvSqlGridInfoParams {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    bool Compare(const TCustomInfoParams &info) const override {
        return dynamic_cast<const TListeTableauxBordInfoParams *>(&info) != nullptr;
    }
};

class TFrKvListeTableauxBord : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeTableauxBord(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool OuvrirEnregistrement(int AButton) override;

    // The focused row's dashboard; empty without a focused row or a readable id.
    TGUID IdSelectionne() const;
    // Whether the focused row is a delivered model.
    bool EstModele() const;
    // Whether the group holds "gestion.tableaux-de-bord-configurer" and, when AAction is given,
    // that action too; otherwise warns that it may not APhrase.
    bool VerifierDroit(const QString &AAction, const QString &APhrase) const;

    // The buttons' handlers.
    void btOuvrirClick();
    void btGroupesClick();
    void btNouveauClick();
    void btDupliquerClick();
    void btModifierClick();
    void btSupprimerClick();

    TBarButton *btOuvrir() const { return FbtOuvrir; }
    TBarButton *btGroupes() const { return FbtGroupes; }
    TBarButton *btNouveau() const { return FbtNouveau; }
    TBarButton *btDupliquer() const { return FbtDupliquer; }
    TBarButton *btModifier() const { return FbtModifier; }
    TBarButton *btSupprimer() const { return FbtSupprimer; }
    TBarButton *btObjectifs() const { return FbtObjectifs; }
    TBarButton *btSources() const { return FbtSources; }

private:
    // The focused row's title.
    QString TitreSelectionne() const;

    TBarButton *FbtOuvrir = nullptr;
    TBarButton *FbtGroupes = nullptr;
    TBarButton *FbtNouveau = nullptr;
    TBarButton *FbtDupliquer = nullptr;
    TBarButton *FbtModifier = nullptr;
    TBarButton *FbtSupprimer = nullptr;
    TBarButton *FbtObjectifs = nullptr;
    TBarButton *FbtSources = nullptr;
};

class TFoKvListeTableauxBord : public TFoBase {
public:
    explicit TFoKvListeTableauxBord(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvListeTableauxBord *FrameListe() const;

protected:
    // The list's grid is the control the user starts in.
    void FormShow() override;
};

// Opens the list, or brings the open one forward.
TFoKvListeTableauxBord *OuvrirListeTableauxBord();
// Refreshes every open list of dashboards (after a dashboard was saved or created).
void RafraichirListesTableauxBord();
