#pragma once
// The home window and the state around it. In home mode the main window's ribbon is hidden and a
// home window is the user's screen; a group whose model forbids the full interface keeps its
// members there (administrators can always leave). Once a dossier is open the main window calls
// AccueilAuDemarrage, which opens the home page when the group's model asks for it. The window
// unit also refreshes every open home page when its data change. Main thread only.

#include "framework/FoBase.h"
#include "platform/Guid.h"

#include <functional>

class TFrKvAccueil;

// The home window: an MDI child hosting the home frame; each opening makes a new one.
class TFoKvAccueil : public TFoBase {
public:
    explicit TFoKvAccueil(QWidget *aOwner = nullptr);
    ~TFoKvAccueil() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvAccueil *FrKvAccueil() const;
    // Whether the frame shows a group's model.
    bool EnModele() const;
    // Closed and about to be freed.
    bool Fermee() const { return FFermee; }

protected:
    void FormCreate() override;
    void FormClose(TCloseAction &Action) override;

private:
    // In home mode, outside a general closing, the MDI home page of the user holds the screen.
    bool RetientLEcran() const;
    bool FFermee = false;
};

// All windows are being closed for a dossier change or the end of the program (the home page
// then accepts to close); set by the main window.
extern bool FermetureEnCours;

// Shows (true) or hides the main window's ribbon; installed by the main window.
void SetAfficherRuban(std::function<void(bool)> AProc);

void AccueilAuDemarrage();
// The handler of "fenetres.accueil": a new home window, then home mode.
void OuvrirAccueil();
void DefinirModeAccueil(bool AActif);
bool ModeAccueil();
bool InterfaceCompleteAutorisee();
// The first home window of the user (MDI, not a group's model), nullptr when none.
TFoKvAccueil *FenetreAccueilPrincipale();
// Lets an administrator choose a group whose home model to prepare.
void ConfigurerAccueilsGroupes();
// Opens the model of a group modally; true when it was closed with OK.
bool ModifierAccueilGroupe(const TGUID &AGroupe);
void ActualiserAccueils();
void MettreAJourCommandesAccueils();
void RafraichirElementsAccueils();
void RafraichirListesAccueils();
// Every home window, in the order they were opened.
QList<TFoKvAccueil *> FenetresAccueil();
