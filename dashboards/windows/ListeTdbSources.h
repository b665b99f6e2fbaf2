#pragma once
// The list of the dossier's custom dashboard sources (tdb_variantes), with the buttons that
// create, modify and delete them under the group's rights. Each is edited in the modal editor of
// dashboards/editors/TdbSource.h.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;

class TFrKvListeTdbSources : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeTdbSources(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool OuvrirEnregistrement(int AButton) override;
    void AppliquerLectureSeule(bool Value) override;
    void BoutonCancel(TCloseAction &Action) override;

    // Handlers.
    void btNouvelleClick();
    void btModifierClick();
    void btSupprimerClick();

    // The custom source of the focused row; empty without one.
    TGUID SourceSelectionnee() const;

    TBarButton *btNouvelle() const { return FbtNouvelle; }
    TBarButton *btModifier() const { return FbtModifier; }
    TBarButton *btSupprimer() const { return FbtSupprimer; }

private:
    // Whether the group may run the button's action; else the refusal for AOperation, and false.
    static bool Autorise(const char *AAction, const char *AOperation);

    TBarButton *FbtNouvelle = nullptr;
    TBarButton *FbtModifier = nullptr;
    TBarButton *FbtSupprimer = nullptr;
};

class TFoKvListeTdbSources : public TFoBase {
public:
    explicit TFoKvListeTdbSources(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvListeTdbSources *Frame() { return dynamic_cast<TFrKvListeTdbSources *>(GetFrame()); }

protected:
    void FormCreate() override;
};

// Opens the list (the executor of "gestion.tableaux-de-bord-sources").
void OuvrirListeTdbSources();
