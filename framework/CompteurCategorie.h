#pragma once
// What the category pages share about the codes of their records: the effective format and node
// of a category, the counter of a format (read, set, or brought up to the codes already used),
// the session's default category of a kind, and the recoding of a category's records after the
// user confirmed it. A counter belongs to its format text: every category using the same format
// shares it.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <functional>

class TField;
class TKvPgSql;

namespace CompteurCategorie {

// The first of these, trimmed, that is not blank: the proposal, the row's format, the kind's
// mask, the fallback.
QString FormatEffectif(const QString &AProposition, const QString &AFormatLigne, const QString &AMasqueGenre,
                       const QString &ADefaut);
// The row's node trimmed, else the session's node trimmed, else "001".
QString NoeudEffectif(const QString &ANoeudLigne, const QString &ANoeudSession);

// The counter value a read statement answers: its first column of its first row, -1 when that
// is null, 0 when there is no row.
int ValeurCompteur(TKvPgSql &AQuery);
// The current counter of a format.
int LireCompteur(const QString &AFormat);
// Sets the counter of a format to AValeur, or to 0 when AValeur is below 1.
void FixerCompteur(const QString &AFormat, int AValeur);

// The records whose live codes a counter catches up with.
enum class TCodesCategorie { Tiers, Articles };
// Brings the counter of the format up to the highest number used by the live codes of the
// category's records (never down). The counter is the one the records draw from and the page
// reads: the connection's current node's.
void SynchroniserCodes(TCodesCategorie ACodes, const QString &AFormat, const TGUID &ACategorie);

// The session's default category under a context key ("CATCLIENT_DEFAULT", …); the empty GUID
// when unset or not a GUID.
TGUID LireDefaut(const QString &ACle);
// Sets it (the empty GUID clears it).
void EcrireDefaut(const QString &ACle, const TGUID &ACategorie);

// A key made by the database for a row about to be inserted, so that the page can read the row
// back once it is written (its statement selects one row by key).
TGUID NouvelleCle();
// A name left blank is no name: the field is cleared, so that its required check refuses it.
void ViderNomBlanc(TField *ANom);

// How the recoding of a category's records runs on a page.
struct TRecodage {
    bool LectureSeule = false;                  // the page may not be changed
    std::function<bool()> ModificationsEnCours; // unsaved changes on the page
    std::function<bool()> Sauver;               // saves them; false stops
    std::function<TGUID()> Categorie;           // the category's key (empty: never saved)
    QString Question;                           // asked with Yes and No
    QString Sql;                                // the recoding statement, with ParamCategorie
    QString ParamCategorie;
    std::function<void(const TGUID &)> Actualiser; // reloads the page afterwards
};
// Refused on a read-only page; saves pending changes first; asks; runs; reloads. True when the
// codes were rewritten.
bool Recoder(const TRecodage &ARecodage);

// The refusal of a recoding on a read-only page.
QString MessageLectureSeule();

} // namespace CompteurCategorie
