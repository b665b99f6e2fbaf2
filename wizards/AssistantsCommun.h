#pragma once
// What every set-up wizard shares: only administrators of the open dossier run one; the grids
// whose rows a wizard builds itself (kinds of columns, rows replaced in one update); the flag that
// keeps change handlers quiet while code fills the editors; the frame of the steps, their moves,
// the close and the apply call; the modal window that hosts a wizard's frame, placed on the screen.

#include "framework/FoBase.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
class TGridMemorySource;
class TGridTableView;

// Whether the session's user may run a set-up wizard.
bool AssistantAutorise();
// The warning shown to the others.
QString TexteAssistantsReserves();

// ---- grids of rows the wizard builds

enum class TGenreColonneAssistant {
    Texte,   // read-only text
    Saisie,  // editable text
    Coche,   // check box
    Nombre,  // count: right-aligned, header centred, "#,0", read-only
    Liste,   // drop-down of a fixed list (the column's Items)
    Libre,   // drop-down of the column's Items, free text allowed
    Entier,  // editable integer
    Decimal, // editable number, shown with two decimals
    Cache    // hidden field
};

struct TColonneGrilleAssistant {
    const char *Titre; // empty for hidden fields
    TGenreColonneAssistant Genre;
    int Largeur;
};

// A grid over rows kept in memory, without grouping, appending, inserting or deleting, named
// ANom; its columns, when given, are made as AjouterColonnesAssistant makes them.
TGridTableView *GrilleAssistant(const char *ANom, const std::vector<TColonneGrilleAssistant> &AColonnes = {});
// Appends the columns, named after the grid, filtering and grouping off.
void AjouterColonnesAssistant(TGridTableView *AView, const std::vector<TColonneGrilleAssistant> &AColonnes);
TGridMemorySource *SourceAssistant(TGridTableView *AView);
// Replaces the rows inside one update: the row count, then every cell.
void RemplirGrilleAssistant(TGridTableView *AView, const std::vector<std::vector<QVariant>> &ALignes);

// Sets a flag for the time of a block, whatever leaves it (editors filled by code).
class TDrapeauAssistant {
public:
    explicit TDrapeauAssistant(bool &AFlag) : FFlag(AFlag), FAvant(AFlag) { FFlag = true; }
    ~TDrapeauAssistant() { FFlag = FAvant; }
    TDrapeauAssistant(const TDrapeauAssistant &) = delete;
    TDrapeauAssistant &operator=(const TDrapeauAssistant &) = delete;

private:
    bool &FFlag;
    bool FAvant;
};

// Centres a wizard's window on AOwner's screen (the primary one without owner), no larger than it.
void CentrerAssistant(QWidget *AFenetre, QWidget *AOwner);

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

// The same flag, under the name the steps' frame uses.
using TAssistantDrapeau = TDrapeauAssistant;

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
