#pragma once
// "Paramètres du rapport": the window through which every report model runs. It shows the
// model's description and one input per stored parameter, proposed with the values entered last,
// and hands the values to the report engine for a preview, a print, a preview without page breaks
// for a spreadsheet, a CSV export (the export-dialog mode) or the designer; the window closes after
// each of them, and stays open when the engine refuses. ExecuterRapport opens it once the reports
// area is loaded, each call in a new window.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "kit/KvRapportMoteur.h"

#include <QtCore/QStringList>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class TDataScriptRap;
class TLayoutGroup;
class TLayoutItem;
class TRapportParametres;

class TListeParamRapInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    // Copies the base values and, from parameters of this class, the four below.
    void assign(const TCustomInfoParams &info) override;

    // "NAME=value" lines set as report variables over the entered values.
    QStringList FListParam;
    // Above 0: an export dialog whose only button writes the report as CSV.
    int CanalSortie = 0;
    // The CSV file; empty: "export.csv" in the configuration folder (written back after a run).
    QString ExportFileName;
    bool ShowPrinterDialog = true;
};

class TFrKvListeParamRap : public TFrBaseFiche {
public:
    explicit TFrKvListeParamRap(QWidget *AOwner);
    ~TFrKvListeParamRap() override;

    // Reads the model (a vanished one raises), its description and its parameters.
    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }
    // Closing never asks to save: the values are kept by the runs only.
    void BoutonCancel(TCloseAction &Action) override;

    TListeParamRapInfoParams *Params() const;
    // Runs the model on a channel with the values entered, then closes the window; a refusal of
    // the engine raises and leaves the window open.
    void Executer(TRapportCanal ACanal);
    // The channel of "Aperçu": the CSV export in the export-dialog mode.
    TRapportCanal CanalApercu() const;
    // Opens the model in the designer, then closes the window.
    void Concevoir();
    // The CSV file of a run when none is given.
    static QString FichierExportParDefaut();

    QPlainTextEdit *Description() const { return FDescription; }
    TLayoutItem *ItmDescription() const { return FItmDescription; }
    TLayoutGroup *GParams() const { return FGParams; }
    QPushButton *btApercu() const { return FbtApercu; }
    QPushButton *btImprimer() const { return FbtImprimer; }
    QPushButton *btExporter() const { return FbtExporter; }
    QPushButton *btConcevoir() const { return FbtConcevoir; }
    TDataScriptRap *Rap() const { return FRap.get(); }
    TRapportParametres *ParamsRapport() const { return FParams.get(); }

protected:
    // Enter that no input took (a line input, a date) presses the default button "Aperçu", as
    // in a dialog; a multi-line input keeps its own.
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    QPlainTextEdit *FDescription;
    TLayoutItem *FItmDescription;
    TLayoutGroup *FGParams;
    QPushButton *FbtApercu;
    QPushButton *FbtImprimer;
    QPushButton *FbtExporter;
    QPushButton *FbtConcevoir;
    std::unique_ptr<TDataScriptRap> FRap;
    std::unique_ptr<TRapportParametres> FParams;
};

class TFoKvListeParamRap : public TFoBase {
public:
    explicit TFoKvListeParamRap(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *AInfo) override;
    void FormCreate() override;
};
