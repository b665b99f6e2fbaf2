#pragma once
// The sharing dialog of a dashboard: every user group of the dossier with a check mark for the
// groups that see the dashboard; "Enregistrer" saves the checked set at once. The dossier decides
// what sharing means when lists and figures are read. Main thread only.

#include "dashboards/definition/TdbCatalogue.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QList>

class QListWidget;
class TLayoutItem;

// The dashboard's id travels in the inherited Id.
class TTdbGroupesInfoParams : public TCustomInfoParams {
public:
    explicit TTdbGroupesInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    QString Titre;
};

class TFrKvTdbGroupes : public TFrBaseFiche {
public:
    explicit TFrKvTdbGroupes(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    void BoutonCancel(TCloseAction &Action) override;

    TTdbGroupesInfoParams *Params() const { return static_cast<TTdbGroupesInfoParams *>(InfoParams()); }
    TLayoutItem *LblAide() const { return FLblAide; }
    QListWidget *LstGroupes() const { return FLstGroupes; }
    TLayoutItem *ItmGroupes() const { return FItmGroupes; }
    const QList<TTdbGroupe> &Groupes() const { return FGroupes; }
    bool Illisible() const { return FIllisible; }

private:
    QList<TTdbGroupe> FGroupes;
    bool FIllisible = false;
    TLayoutItem *FLblAide = nullptr;
    TLayoutItem *FItmGroupes = nullptr;
    QListWidget *FLstGroupes = nullptr;
};

class TFoKvTdbGroupes : public TFoBase {
public:
    explicit TFoKvTdbGroupes(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvTdbGroupes *FrameGroupes() { return static_cast<TFrKvTdbGroupes *>(GetFrame()); }
};

// Opens the dialog on the dashboard AId (ATitre for its help line); true when it was validated,
// the sharing then saved.
bool ChoisirGroupesTableauBord(const TGUID &AId, const QString &ATitre);
