#pragma once
// The last two steps of the production set-up wizard (the cost simulator, the summary and the
// apply) are a part of their own, installed at load: the wizard asks the installed factory for
// one suite per window. Without one, both pages stay empty and the apply button tells the user
// that the feature is coming.

#include <functional>
#include <memory>

class QWidget;
class TFrProdAssistantParametrage;

class IProdAssistantSuite {
public:
    virtual ~IProdAssistantSuite() = default;
    // Builds the editors of the simulator step into APageSimulateur (an empty widget without a
    // layout) and the summary into APageResume (an empty widget without a layout, above the
    // groups' rights of the last step). Run once, at the end of the frame's construction.
    virtual void Construire(QWidget *APageSimulateur, QWidget *APageResume) = 0;
    // Recomputes the simulation (after an audit load, a profile or method change, on entering
    // the simulator step).
    virtual void Simuler() = 0;
    // Rebuilds the summary (on entering the last step before the apply).
    virtual void ConstruireResume() = 0;
    // "Appliquer le paramétrage": checks the steps, sends the set-up and, once applied, calls
    // the frame's MarquerApplique.
    virtual void Terminer() = 0;
};

using TFabriqueProdAssistantSuite =
    std::function<std::unique_ptr<IProdAssistantSuite>(TFrProdAssistantParametrage &AFrame)>;

// Installed by the unit that provides the suite (a static TInscription); a second installation
// replaces the first.
void InstallerProdAssistantSuite(TFabriqueProdAssistantSuite AFabrique);
const TFabriqueProdAssistantSuite &FabriqueProdAssistantSuite();
