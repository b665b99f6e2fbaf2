#pragma once
// The exercise choice: the list of the exercises the user's group may see (closed ones and those
// granted read-only are marked "Lecture seule"), opened modally by the session when a dossier
// offers more than one exercise. Confirming picks the focused exercise.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

// The list of exercises, key column `id`, single selection.
class TFrKvListePeriodeCloture : public TFrBasekvSqlGrid {
public:
    explicit TFrKvListePeriodeCloture(QWidget *aOwner);
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    // The focused exercise becomes the parameters' id.
    void BoutonOk() override;
};

class TFoKvListePeriodeCloture : public TFoBase {
public:
    explicit TFoKvListePeriodeCloture(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

// Opens the exercise list on ACurrent; true when the user confirmed, AChosen being the confirmed
// exercise (ACurrent when none was taken); false with AChosen = ACurrent. The session's exercise
// choice at login runs it.
bool ChoixExerciceUI(const TGUID &ACurrent, TGUID &AChosen);
