#pragma once
// Running a data-export script: "Paramètres du script", a dialog that asks the values of the
// script's parameters, writes them into the script's text, stores them for the next run and hands
// the text to the background data-export task.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "shell/tasks/Taches.h"

#include <memory>

class TDataScriptExp;
class TLayoutGroup;
class TRapportParametres;

// Opens the parameter window of the export script AId (a script gone raises "Le modèle demandé
// n'existe plus (%s).").
void ExecuterScript(const TGUID &AId);

class TFrKvListeParamExpData : public TFrBaseFiche {
public:
    explicit TFrKvListeParamExpData(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    ~TFrKvListeParamExpData() override;

    // Loads the script of the parameters' id and builds one input per parameter.
    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    // Valider: the window stays open unless the export was started.
    void BoutonOk() override;

    TLayoutGroup *GParams() const { return FGParams; }
    TDataScriptExp *Exp() const { return FExp.get(); }
    TRapportParametres *Params() const { return FParams.get(); }

protected:
    // Starts the data-export task with this one export; false when an export already runs.
    virtual bool LancerExport(const TExportTache &ATache);

private:
    TLayoutGroup *FGParams = nullptr;
    std::unique_ptr<TDataScriptExp> FExp;
    // Freed before the script (its inputs live in GParams).
    std::unique_ptr<TRapportParametres> FParams;
};

class TFoKvListeParamExpData : public TFoBase {
public:
    explicit TFoKvListeParamExpData(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
