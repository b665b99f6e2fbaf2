#pragma once
// The rules of field-sales work sessions (sessioncontrol) that the session record and the
// session control window share: the situation texts, what one session carries (documents,
// journal, visits, GPS positions), whether a new session may be opened for a user, the right
// that governs writing sessions, and the session a control window starts on.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>

class TKvComboBox;

namespace SessionControle {

// The catalogue action whose right governs writing a session.
inline const QString DroitSessions = QStringLiteral("dossiers.controles-sessions");

// The situation text of the session row "S" as SQL (a NULL situation reads as 0).
QString SqlLibelleSituation();
// The SQL condition "no document, journal entry, visit or GPS position refers to S".
QString SqlSansActivite();
// The guarded delete of the session :id; deletes nothing while something refers to it.
QString SqlSuppression();

// What one session shows besides its own columns.
struct TInfoSession {
    bool Trouvee = false;
    TGUID Utilisateur;
    TGUID Prospection;
    QString Libelle;
    QString Controleur;
    QString LibSituation;
    TDateTime Debut = 0, Cloture = 0, Fin = 0; // 0 when NULL
    int Situation = 0;
    int Note = 0;
    int NbOperations = 0;     // documents not deleted
    bool Supprimable = false; // nothing at all refers to it
};
// Reads the session AId (Trouvee false when the row does not exist); raises on a failing query.
TInfoSession LireInfoSession(const TGUID &AId);

// The label of a new session of a user: the user's name and the time in brackets, trimmed and cut
// to 50 characters; only the bracketed time without a user's name.
QString LibelleNouvelleSession(const QString &ANom, TDateTime AMaintenant);

// Whether a new session may be opened for AUser in the current exercise: no while one of them is
// not validated by the controller (the user is told which); no, silently, without a user.
bool PeutAjouterSession(const TGUID &AUser);

// Whether the user's group may write sessions; when not, the refusal is shown and the answer is
// false.
bool PeutEcrireSessions();

// The session a control window opens on for a user of the current exercise: the one not yet
// validated, else the latest started, else the latest created; empty when the user has none.
TGUID SessionDuUtilisateur(const TGUID &AUser);

// Deletes the session when nothing refers to it; false when no row was removed (something was
// recorded meanwhile), the user being told so.
bool SupprimerSession(const TGUID &AId);

// The combos of the session screens: the active field users (not session controllers) by
// name, after an item without id when APremier is given; the live prospection tours after
// "Aucune prospection"; selecting the item of an id, or the item without id when there is none.
void RemplirUtilisateurs(TKvComboBox *ACombo, const QString &APremier);
void RemplirProspections(TKvComboBox *ACombo);
void SelectionnerGuid(TKvComboBox *ACombo, const TGUID &AId);

} // namespace SessionControle

using SessionControle::PeutAjouterSession;
