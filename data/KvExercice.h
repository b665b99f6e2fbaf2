#pragma once
// One accounting exercise (a row of PERIODECLOTURES): its name, its dates, whether it is active
// or closed. Entry screens keep a copy to bound and check the dates they accept; the session
// keeps the current one. Loading a record from the database also points the server context
// "CODEPERIODE" of the dossier connection at it.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>

// The value the date bounds give for "no date".
constexpr TDateTime SansDate = -700000;

struct TExerciceDatePeriode {
    QString FNomPeriodeExercice;           // NOM
    TDateTime FDateDebPeriodeExercice = 0; // DATEDEB; 0 = no lower bound
    TDateTime FDateFinPeriodeExercice = 0; // DATEFIN; 0 = no upper bound
    bool FActifPeriodeExercice = false;    // ACTIF
    bool FClotureExercice = false;         // CLOTURE
    TGUID FCodePeriode;                    // id; empty = not loaded

    void Clear() { *this = TExerciceDatePeriode(); }

    // Loads the exercise AcodePeriode (empty: the session's current one). Aself marks the
    // session's own record; another record on the session's exercise copies the session's.
    // Raises "Code periode incorrect {…}" for an unknown id and "Accès à l'exercice {…} non
    // autorisé" when the group may not see it; the record is then left unchanged.
    void Init(const TGUID &AcodePeriode, bool Aself = false);

    // Closed, or read-only for the user's group.
    bool ReadOnly();
    // The date without its time.
    static TDateTime ConvDateDeb(TDateTime dt);
    // A date without time becomes the end of that day (23:59:59.999).
    static TDateTime ConvDateFin(TDateTime dt);
    // Lower and upper bounds of a period filter, kept inside the exercise; SansDate for none.
    TDateTime SetDateDeb(TDateTime dt);
    TDateTime SetDateFin(TDateTime dt);
    // The first and last days of the exercise (0 where unset), the session's exercise when none
    // is loaded yet. Date editors take them as bounds with SetDateLimite (kit/KvExerciceDateEdit.h).
    void Limites(TDateTime &ADeb, TDateTime &AFin);
    // Raises when dt lies outside the exercise.
    void CheckDateVaild(TDateTime dt);
    // The session user may not change entry dates.
    static bool CheckReadOnlyDateSaisie();

private:
    void LireDepuisBase(const TGUID &code);
    void AssurerCharge();
};
