#pragma once
// The last two steps of the production set-up wizard: the cost simulator (a worked example of
// full costing on a test batch, recomputed from its inputs, the charge distribution chosen on
// the first step and the distribution keys) and the summary with the one apply of the whole
// set-up, whose report, new score and road map then replace the summary.

#include "platform/Json.h"
#include "wizards/ProdAssistantSimulation.h"
#include "wizards/ProdAssistantSuite.h"
#include "wizards/ProdAssistantTables.h"

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCalcEdit;
class TGridTableView;
struct TGridCellDrawInfo;

class TProdAssistantSuite : public IProdAssistantSuite {
public:
    explicit TProdAssistantSuite(TFrProdAssistantParametrage &AFrame);
    ~TProdAssistantSuite() override;

    void Construire(QWidget *APageSimulateur, QWidget *APageResume) override;
    void Simuler() override;
    void ConstruireResume() override;
    void Terminer() override;

    // The set-up as sent to the database (members in the order the server reads them).
    TJsonValue ConstruirePayload() const;
    // The payload as the apply sends it: compact, every character outside ASCII as a \u escape.
    QString TexteEnvoye() const;
    // The simulator's inputs as typed, and the key lines as the simulator and the payload read
    // them (order 10 when blank, codes upper-cased).
    ProdSimulation::TEntrees Entrees() const;
    std::vector<ProdAssistant::TLigneCle> LignesCles() const;

    // Controls (tests look at them).
    TCalcEdit *edSimQte1() const { return FEdits[0]; }
    TCalcEdit *edSimMat1() const { return FEdits[1]; }
    TCalcEdit *edSimChgDir1() const { return FEdits[2]; }
    TCalcEdit *edSimQte2() const { return FEdits[3]; }
    TCalcEdit *edSimMat2() const { return FEdits[4]; }
    TCalcEdit *edSimChgDir2() const { return FEdits[5]; }
    TCalcEdit *edSimChgGlob() const { return FEdits[6]; }
    TCalcEdit *edSimChgAux() const { return FEdits[7]; }
    QPushButton *btSimuler() const { return FbtSimuler; }
    QLabel *lbSynthese() const { return FlbSynthese; }
    QTabWidget *Onglets() const { return FOnglets; }
    TGridTableView *ViewCouts() const { return FViewCouts; }
    TGridTableView *ViewCascade() const { return FViewCascade; }
    TGridTableView *ViewEcritures() const { return FViewEcritures; }
    QPlainTextEdit *memoResume() const { return FmemoResume; }

private:
    void SimulerClick();
    void DessinerCellule(TGridTableView *AView, ProdSimulation::TGrille AGrille, TGridCellDrawInfo &AInfo);
    TGridTableView *CreerGrille(const char *ANom, ProdSimulation::TGrille AGrille);

    TFrProdAssistantParametrage &FFrame;
    TCalcEdit *FEdits[8] = {};
    QPushButton *FbtSimuler = nullptr;
    QLabel *FlbSynthese = nullptr;
    QTabWidget *FOnglets = nullptr;
    TGridTableView *FViewCouts = nullptr, *FViewCascade = nullptr, *FViewEcritures = nullptr;
    QPlainTextEdit *FmemoResume = nullptr;
};
