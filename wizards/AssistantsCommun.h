#pragma once
// What every set-up wizard shares: only administrators of the open dossier run one; the flag that
// keeps change handlers quiet while code fills the editors; the modal window that hosts a
// wizard's frame.

#include "framework/FoBase.h"

#include <QtCore/QString>
#include <functional>

// Whether the session's user may run a set-up wizard.
bool AssistantAutorise();
// The warning shown to the others.
QString TexteAssistantsReserves();
// Shows that warning to a user who may not run a wizard; answers whether the user may.
bool AssistantVerifierDroits();
// Runs the loading of a wizard; when it raises, shows its message in an error box and answers
// false.
bool AssistantInitialiser(const std::function<void()> &AInitialiser);

// Sets a flag for the time of a block, whatever leaves it.
class TAssistantDrapeau {
public:
    explicit TAssistantDrapeau(bool &AFlag) : FFlag(AFlag), FAvant(AFlag) { FFlag = true; }
    ~TAssistantDrapeau() { FFlag = FAvant; }
    TAssistantDrapeau(const TAssistantDrapeau &) = delete;
    TAssistantDrapeau &operator=(const TAssistantDrapeau &) = delete;

private:
    bool &FFlag;
    bool FAvant;
};

// The window of a set-up wizard: a dialog of its caption and size, without the inherited Valider
// button, answering its frame's parameters.
class TFoAssistant : public TFoBase {
public:
    TFoAssistant(QWidget *AOwner, const QString &ANom, const QString &ATitre, int ALargeur, int AHauteur);

    TCustomInfoParams *GetInfoParams() override;
    TFrBaseFiche *GetFrame() override { return TFoBase::GetFrame(); }
    // Centred on the screen of AOwner (or the primary one), no larger than it, the focus on
    // AFocus, then shown modally.
    void MontrerModal(QWidget *AOwner, QWidget *AFocus);
};
