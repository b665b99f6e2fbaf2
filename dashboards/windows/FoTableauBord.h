#pragma once
// The dashboard window: a tab of the main window hosting the dashboard frame, opened by the home
// page, the list of dashboards and the creation routines through OuvrirTableauBord, and closed
// without saving after a deletion by FermerTableauBord.

#include "framework/FoBase.h"
#include "platform/Guid.h"

class TFrKvTableauBord;

class TFoKvTableauBord : public TFoBase {
public:
    explicit TFoKvTableauBord(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TCustomInfoParams *GetInfoParams() override;
    TFrKvTableauBord *FrameTableau() const;
};

// Opens the dashboard AId in a window of its own, or brings forward the one that shows it.
// AEdition asks for the configuration of the layout once the window is there.
TFoKvTableauBord *OuvrirTableauBord(const TGUID &AId, bool AEdition = false);
// Closes every window of the dashboard AId, its configuration dropped (nothing is saved).
void FermerTableauBord(const TGUID &AId);

// Creates an empty dashboard through the properties dialog, then refreshes the lists and opens it
// in configuration; answers its id (empty when the dialog was cancelled). The caller checks the
// right to create.
TGUID NouveauTableauBord();
// Copies the dashboard AId (a model included) through the properties dialog: "Copie de " and its
// title, a free copy code, no groups, never a model; then refreshes the lists and opens the copy in
// configuration. Answers the copy's id; empty when the source cannot be read (the user is warned)
// or the dialog was cancelled.
TGUID DupliquerTableauBord(const TGUID &AId);
// The code proposed for a copy of ACode, free among the dashboards the user can list.
QString CodeCopieTableau(const QString &ACode);
