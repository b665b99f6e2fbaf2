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
