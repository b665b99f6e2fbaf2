#pragma once
// The employee file window ("Dossier salarié"), a modal dialog around TFrKvFicheEmploye, and the
// two ways the system opens it: on the employee of a third party (its file, or a new file linked
// to it when it has none) and on a new employee, handing back the third party the dossier gave it.

#include "framework/FoBase.h"
#include "platform/Guid.h"

class QPushButton;
class TFrKvFicheEmploye;

class TFoKvFicheEmploye : public TFoBase {
public:
    explicit TFoKvFicheEmploye(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;

    TFrKvFicheEmploye *FicheFrame();
    QPushButton *BoutonSupprimer() const { return FSupprimer; }

    // Deletes the file and its third party; the dialog closes with "close" (not OK) once deleted and
    // stays open otherwise.
    void SupprimerClick();

protected:
    void FormShow() override;

private:
    QPushButton *FSupprimer = nullptr;
};

// Opens the file of the employee that the third party ATiers stands for, or a new file linked to
// it; true when the dialog was closed with OK. Errors of the look-ups reach the caller.
bool FicheEmployeTiers(const TGUID &ATiers);

// Opens a new file without third party; answers the third party the dossier linked to it when the
// dialog was closed with OK, else the empty GUID.
TGUID FicheEmployeNouveau();
