/*
 * Fills each date editor from the first positive value among the parameters' own date and the
 * exercise's bound, else with NullDate. The exercise is initialised again only when its period
 * code differs, and either editor may be null.
 */
#include "framework/PeriodeListe.h"

#include "data/KvExercice.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "platform/editors/Editors.h"

void MontrerPeriode(TBasekvSqlGridInfoParams &AParams, TKvDateEdit *ADateDeb, TKvDateEdit *ADateFin) {
    TExerciceDatePeriode &ex = AParams.ExerciceDatePeriode;
    if (ex.FCodePeriode != AParams.CodePeriode())
        ex.Init(AParams.CodePeriode());
    TDateTime deb = 0, fin = 0;
    ex.Limites(deb, fin);
    if (ADateDeb)
        ADateDeb->SetDate(AParams.Datedeb > 0 ? AParams.Datedeb : deb > 0 ? deb : NullDate);
    if (ADateFin)
        ADateFin->SetDate(AParams.DateFin > 0 ? AParams.DateFin : fin > 0 ? fin : NullDate);
}
