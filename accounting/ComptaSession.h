#pragma once
// What every accounting frame asks the dossier before it shows anything: the period it works on
// (resolved on the server, the empty id standing for the session's current period), the group's
// accounting rights, and the periods still open for a correction.

#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TCustomInfoParams;

// A resolved period: its id and its first and last days as "yyyy-mm-dd".
struct TComptaPeriode {
    TGUID Id;
    QString DateDeb;
    QString DateFin;
};

// The group's accounting flags beside 'consulter' (which a frame cannot open without).
struct TComptaDroits {
    bool Generer = false;
    bool Valider = false;
    bool Lettrer = false;
};

// One period a correction may be dated in.
struct TComptaPeriodeOuverte {
    TGUID Id;
    QString Nom;
};

namespace ComptaSession {

// The period APeriode designates (empty: the session's current one), when it exists, the group
// may see it and may consult accounting; else raises "Exercice absent ou consultation
// comptable interdite.".
TComptaPeriode ResoudrePeriode(const TGUID &APeriode);
// The same, then the parameters' period record follows the resolved id when it differs.
TComptaPeriode ResoudrePeriode(const TGUID &APeriode, TCustomInfoParams &AParams);

// The group's rights: generate and validate, or (ALettrage) letter. Raises "Consultation
// comptable interdite pour ce groupe." when the group may not consult accounting.
TComptaDroits LireDroits(bool ALettrage = false);

// The periods whose accounting is not closed and that the group may see, newest first.
QList<TComptaPeriodeOuverte> PeriodesOuvertesCorrection();

} // namespace ComptaSession
