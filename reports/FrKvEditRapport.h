#pragma once
// The manager of report models and its read-only picker, on the model manager frame. The manager
// opens a model in the report designer, previews it with its stored values and creates blank
// reports; the picker asks a chosen report's parameters and runs it. Both follow the designer:
// when it saves a report into its model, the manager or picker created last reloads its tree on
// that model.

#include "framework/FoBase.h"
#include "reports/FrKvCollection.h"

class QAction;
class TRapportMoteur;

class TFrKvEditRapport : public TFrKvCollection {
public:
    explicit TFrKvEditRapport(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    ~TFrKvEditRapport() override;

    std::unique_ptr<TDataScript> GetDataScriptClass() const override;
    void CreateFrame() override;
    void ActualiserMenu() override;
    // Opens the focused model in the designer.
    void EditerModele() override;

    // "Aperçu (valeurs par défaut)": the focused model previewed with its stored values.
    void ApercuDefaut();
    // "Nouveau rapport vierge": a model "Nouveau rapport" saved at once under the focused class
    // and opened, empty, in the designer.
    void NouveauRapport();
    // The designer saved a report into model AId.
    void RapportEnregistre(const TGUID &AId);
    // Whether the engine's save event reaches this frame.
    bool TientEvenementMoteur() const;

    QAction *mnApercu() const { return FmnApercu; }
    QAction *mnNouveau() const { return FmnNouveau; }

protected:
    // The program's report engine; raises when another engine (or none) is installed.
    static TRapportMoteur &Moteur();

private:
    QAction *FmnApercu = nullptr;
    QAction *FmnNouveau = nullptr;
};

class TFrKvChoixRapport : public TFrKvEditRapport {
public:
    explicit TFrKvChoixRapport(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    void CreateFrame() override;
    // Opens the parameter window of the focused model.
    void EditerModele() override;
};

// "Construction des rapports".
class TFoKvFicheEditRapport : public TFoBase {
public:
    explicit TFoKvFicheEditRapport(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *AInfo) override;
};

// "Choix d'un rapport".
class TFoKvChoixRapport : public TFoBase {
public:
    explicit TFoKvChoixRapport(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *AInfo) override;
};
