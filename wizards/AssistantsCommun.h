#pragma once
// What every set-up wizard shares: only administrators of the open dossier run one; the flag that
// keeps change handlers quiet while code fills the editors; the modal window that hosts a
// wizard's frame.

#include "framework/FoBase.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;

// Whether the session's user may run a set-up wizard.
bool AssistantAutorise();
// The warning shown to the others.
QString TexteAssistantsReserves();
// Shows that warning to a user who may not run a wizard; answers whether the user may.
bool AssistantVerifierDroits();
// Runs the loading of a wizard; when it raises, shows its message in an error box and answers
// false.
bool AssistantInitialiser(const std::function<void()> &AInitialiser);

// The frame of a wizard: the title and help lines above, the list of the steps (captioned
// "Étapes", ALargeurMin to ALargeurMax wide) at the left, one page per step at the right (named
// AGroupes; only the first shown, so that only the page shown counts in the window's size), and
// the row of buttons below, right-aligned.
struct TSqueletteAssistant {
    QWidget *Racine = nullptr;
    QLabel *Titre = nullptr;
    QLabel *Aide = nullptr;
    QListWidget *Etapes = nullptr;
    std::vector<QWidget *> Groupes;
    QPushButton *Precedent = nullptr, *Suivant = nullptr, *Terminer = nullptr, *Fermer = nullptr;
};
TSqueletteAssistant CreerSqueletteAssistant(const QStringList &AEtapes, const QStringList &AGroupes,
                                            int ALargeurMin, int ALargeurMax, const QString &ATerminer);
// Shows step AEtape of such a frame: its page alone, the title "Étape n sur N : " + ATitre, the help
// AAide, the moves offered before the apply only, the close button's caption, the step list
// selected (with AChargement set, so that this is no click) and disabled once applied.
void AssistantAfficherEtape(const TSqueletteAssistant &AVue, int AEtape, bool AApplique,
                            const QString &ATitre, const QString &AAide, bool &AChargement);

// A move of a wizard whose forward moves check every step they pass (0 to ADerniere): nothing when
// ACible is out of range or the current step; otherwise AValider runs on each step from the
// current one to ACible - 1 and, at the first that raises, AEtape becomes that step, AAfficher
// shows it and the error goes on; else AEtape := ACible and AAfficher runs. Moving back checks
// nothing.
void AssistantAllerAEtape(int &AEtape, int ACible, int ADerniere, const std::function<void(int)> &AValider,
                          const std::function<void()> &AAfficher);
// The close button of a wizard: once applied, or on the first step, the window closes at once;
// otherwise AQuestion is asked (Yes / No) and only Yes closes. The modal result is OK when applied.
void AssistantFermer(TFrBaseFiche *AFrame, bool AApplique, int AEtape, const QString &AQuestion);
// Runs the apply statement ASql of a wizard with the payload as its parameter "p" (found by name,
// else added), on the dossier connection; answers the first column of its first row as text (empty
// when no row comes back).
QString AssistantAppliquer(const QString &ASql, const QString &APayload);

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
