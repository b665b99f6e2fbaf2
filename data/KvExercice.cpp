/*
 * Bounds and checks entry dates against one accounting exercise. The record is copied from the
 * session when both concern the same exercise, otherwise it is read from its PERIODECLOTURES row.
 * Methods that need the dates or the closed flag go through AssurerCharge first, so an empty
 * record loads the session's exercise on first use. A database load fills a separate record and
 * assigns it last, so a refused load keeps the old values.
 */
#include "data/KvExercice.h"

#include "data/KvAccessTypes.h"
#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "data/KvSession.h"

#include <cmath>

void TExerciceDatePeriode::Init(const TGUID &AcodePeriode, bool Aself) {
    // An id already held returns at once, so calling Init again does not refresh the record; Clear
    // it first to load again.
    if (!AcodePeriode.IsEmpty() && AcodePeriode == FCodePeriode)
        return;
    TInfoUserDossier *session = InfoUserDossier();
    const TGUID code = AcodePeriode.IsEmpty() ? session->CodePeriode() : AcodePeriode;
    // Copying the session's record saves the query and the rights check, both already done when
    // the session loaded it. The session's own record passes Aself to go to the database instead.
    if (!Aself && !code.IsEmpty() && code == session->ExerciceDatePeriode().FCodePeriode) {
        *this = session->ExerciceDatePeriode();
        return;
    }
    LireDepuisBase(code);
}

void TExerciceDatePeriode::LireDepuisBase(const TGUID &code) {
    TKvPgDataBase *db = GetFactDatabase();
    // With the connection closed nothing is raised: FCodePeriode stays as it was, and an empty
    // record is tried again at the next AssurerCharge.
    if (!db || !db->Connected() || code.IsEmpty() || code == FCodePeriode)
        return;
    TKvPgSql q(nullptr);
    q.SetDatabase(db);
    q.SQL().SetText(QStringLiteral(
        "select P.NOM, P.DATEDEB, P.DATEFIN, P.ACTIF, P.CLOTURE from PERIODECLOTURES P where P.id = :id"));
    q.Params().ParamByName(QStringLiteral("id"))->SetAsGuid(code);
    q.Execute();
    if (q.Eof())
        throw Exception(QStringLiteral("Code periode incorrect ") + GUIDToString(code));
    // Attrib 0 hides the exercise from the group. The test follows the row check so that an
    // unknown id gets its own message.
    if (GetAccessCompe(TCT_EXERCICE, code).Attrib == 0)
        throw Exception(QStringLiteral("Accès à l'exercice ") + GUIDToString(code) +
                        QStringLiteral(" non autorisé"));
    TExerciceDatePeriode r;
    r.FNomPeriodeExercice = q.AsIsNull(0) ? QString() : q.AsString(0);
    r.FDateDebPeriodeExercice = q.AsIsNull(1) ? 0 : q.AsDateTime(1);
    r.FDateFinPeriodeExercice = q.AsIsNull(2) ? 0 : q.AsDateTime(2);
    r.FActifPeriodeExercice = !q.AsIsNull(3) && q.AsBoolean(3);
    r.FClotureExercice = !q.AsIsNull(4) && q.AsBoolean(4);
    r.FCodePeriode = code;
    q.Close();
    InfoUserDossier()->SetContext(QStringLiteral("CODEPERIODE"), GUIDToString(code));
    *this = r;
}

void TExerciceDatePeriode::AssurerCharge() {
    if (FCodePeriode.IsEmpty())
        Init(TGUID(), false);
}

bool TExerciceDatePeriode::ReadOnly() {
    AssurerCharge();
    if (FClotureExercice)
        return true;
    // Bit 8 marks read-only. Full access is 7, and 7 & 8 is 0, so an administrator is held back
    // only by a closed exercise.
    return (GetAccessCompe(TCT_EXERCICE, FCodePeriode).Attrib & 8) != 0;
}

TDateTime TExerciceDatePeriode::ConvDateDeb(TDateTime dt) {
    return std::trunc(dt);
}

TDateTime TExerciceDatePeriode::ConvDateFin(TDateTime dt) {
    // The whole number counts days and the fraction is the time: 45000.0 becomes the end of that
    // day, 45000.5 is kept, and 0 passes through.
    if (dt > 0 && dt == std::trunc(dt))
        return EndOfDay(dt);
    return dt;
}

TDateTime TExerciceDatePeriode::SetDateDeb(TDateTime dt) {
    if (dt <= 0)
        return SansDate;
    AssurerCharge();
    if (FDateDebPeriodeExercice != 0 && dt < FDateDebPeriodeExercice)
        return FDateDebPeriodeExercice;
    return dt;
}

TDateTime TExerciceDatePeriode::SetDateFin(TDateTime dt) {
    if (dt <= 0)
        return SansDate;
    AssurerCharge();
    // The raw date is compared before being extended: with an end at 45291.0, a filter on 45291.0
    // passes and then covers that whole day.
    if (FDateFinPeriodeExercice != 0 && dt > FDateFinPeriodeExercice)
        return FDateFinPeriodeExercice;
    return ConvDateFin(dt);
}

void TExerciceDatePeriode::Limites(TDateTime &ADeb, TDateTime &AFin) {
    AssurerCharge();
    ADeb = FDateDebPeriodeExercice;
    AFin = FDateFinPeriodeExercice;
}

void TExerciceDatePeriode::CheckDateVaild(TDateTime dt) {
    AssurerCharge();
    if (FDateDebPeriodeExercice != 0 && dt < FDateDebPeriodeExercice)
        throw Exception(QStringLiteral("La date ") + PgText::DateTimeToStr(dt) +
                        QStringLiteral(" est inférieure à la date début de l'éxercice: ") +
                        PgText::DateTimeToStr(FDateDebPeriodeExercice));
    if (FDateFinPeriodeExercice != 0 && dt > FDateFinPeriodeExercice)
        throw Exception(QStringLiteral("La date ") + PgText::DateTimeToStr(dt) +
                        QStringLiteral(" est supérieure à la date fin de l'éxercice: ") +
                        PgText::DateTimeToStr(FDateFinPeriodeExercice));
}

bool TExerciceDatePeriode::CheckReadOnlyDateSaisie() {
    return InfoUserDossier()->InfoUser().FNotModifDate;
}
