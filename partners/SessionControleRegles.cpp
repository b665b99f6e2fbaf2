/*
 * Reads, names, checks and deletes rows of sessioncontrol, and fills and positions the combo boxes
 * used to choose a user or a prospection. Two SQL fragments are shared by the queries: the
 * situation label, and the "no activity" test, which serves both as a column when a session is
 * read and as a condition when it is deleted. Refusals are shown to the user here and returned as
 * false, so a caller has only to stop. The fill routines and SelectionnerGuid agree on one
 * convention: a leading item without a GUID stands for "no choice".
 */
#include "partners/SessionControleRegles.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "framework/FrameRoutines.h"
#include "framework/InterfaceShell.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"

namespace SessionControle {

// The fragment needs the session table under the alias S. A null situation reads as 0, and
// whatever is not 0, 1 or 2 falls into the label for a session closed by the controller.
QString SqlLibelleSituation() {
    return QStringLiteral("CASE COALESCE(S.situation, 0) WHEN 0 THEN 'Nouvelle' WHEN 1 THEN 'En cours' "
                          "WHEN 2 THEN 'Clôturée par l''utilisateur' ELSE 'Fermée par le contrôleur' END");
}

// Also expects the alias S. Soft-deleted documents count as activity, since facture is tested
// without looking at datesuppression: a session whose single document was soft-deleted has
// nboperation 0 in LireInfoSession and is still not deletable.
QString SqlSansActivite() {
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM facture F WHERE F.idcession_id = S.id)\r\n"
                          "  AND NOT EXISTS (SELECT 1 FROM journal J WHERE J.idcession_id = S.id)\r\n"
                          "  AND NOT EXISTS (SELECT 1 FROM visitecli V WHERE V.idcession_id = S.id)\r\n"
                          "  AND NOT EXISTS (SELECT 1 FROM localisation L WHERE L.idcession_id = S.id)");
}

// The activity test is part of the DELETE itself, so the decision does not rest on a Supprimable
// value read earlier, which may be out of date.
QString SqlSuppression() {
    return QStringLiteral("DELETE FROM sessioncontrol S WHERE S.id = :id\r\n  AND ") + SqlSansActivite();
}

// An empty or unknown id gives back the structure as constructed; Trouvee is set only once a row
// has been read. The user is an inner join, so a session without its user row is not found, while
// the controller may be missing.
TInfoSession LireInfoSession(const TGUID &AId) {
    TInfoSession r;
    if (AId.IsEmpty())
        return r;
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT S.utilisateur_id, S.codeprospec_id, S.nocession, CT.nom AS controleur,\r\n"
            "       %1 AS libsituation,\r\n"
            "       S.datedeb, S.dateusercloture, S.datefin, COALESCE(S.situation, 0)::integer AS "
            "situation,\r\n"
            "       COALESCE(S.notecession, 0)::integer AS notecession,\r\n"
            "       (SELECT count(*) FROM facture F WHERE F.idcession_id = S.id AND F.datesuppression "
            "IS NULL)::integer AS nboperation,\r\n"
            "       (%2) AS supprimable\r\n"
            "FROM sessioncontrol S\r\n"
            "JOIN utilisateurs U ON U.id = S.utilisateur_id\r\n"
            "LEFT JOIN utilisateurs CT ON CT.id = S.iduser_id\r\n"
            "LEFT JOIN magazin M ON M.id = S.mag_id\r\n"
            "WHERE S.id = :id")
            .arg(SqlLibelleSituation(), SqlSansActivite()),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    if (q->Eof())
        return r;
    // A null date becomes TDateTime(0), which callers must read as "not set".
    auto date = [&](const char *AChamp) {
        const QString c = QLatin1String(AChamp);
        return q->AsIsNull(c) ? TDateTime(0) : q->AsDateTime(c);
    };
    r.Trouvee = true;
    r.Utilisateur = q->AsUuid(QStringLiteral("utilisateur_id"));
    r.Prospection = q->AsUuid(QStringLiteral("codeprospec_id"));
    r.Libelle = q->AsString(QStringLiteral("nocession"));
    r.Controleur = q->AsString(QStringLiteral("controleur"));
    r.LibSituation = q->AsString(QStringLiteral("libsituation"));
    r.Debut = date("datedeb");
    r.Cloture = date("dateusercloture");
    r.Fin = date("datefin");
    r.Situation = q->AsInt32(QStringLiteral("situation"));
    r.Note = q->AsInt32(QStringLiteral("notecession"));
    r.NbOperations = q->AsInt32(QStringLiteral("nboperation"));
    r.Supprimable = q->AsBoolean(QStringLiteral("supprimable"));
    return r;
}

// The stamp takes 18 characters with its parentheses, 19 with the space before it. Within the
// limit of 50, a name of up to 31 characters therefore keeps the whole stamp; beyond that the cut
// falls on the end of the time. A blank name leaves the stamp alone.
QString LibelleNouvelleSession(const QString &ANom, TDateTime AMaintenant) {
    const QString heure = QStringLiteral("(") +
                          PgText::FormatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn"), AMaintenant) +
                          QStringLiteral(")");
    const QString nom = ANom.trimmed();
    return (nom.isEmpty() ? heure : nom + QLatin1Char(' ') + heure).trimmed().left(50);
}

// Looks only at the current period. A session the user has closed (situation 2) still blocks a new
// one; it takes 3 or more to free the user. When several block, the message names the one created
// last. An empty user is refused without a message.
bool PeutAjouterSession(const TGUID &AUser) {
    if (AUser.IsEmpty())
        return false;
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT S.nocession FROM sessioncontrol S\r\n"
                                                 "WHERE S.codeperiode_id = public.get_current_period_id()\r\n"
                                                 "  AND S.utilisateur_id = :utilisateur_id\r\n"
                                                 "  AND COALESCE(S.situation, 0) < 3\r\n"
                                                 "ORDER BY S.datecreation DESC\r\n"
                                                 "LIMIT 1"),
                                  true);
    q->ParamByName(QStringLiteral("utilisateur_id"))->SetAsGuid(AUser);
    q->Execute();
    if (q->Eof())
        return true;
    Prompts::ShowError(QStringLiteral("Impossible d'ajouter une nouvelle session pour cet utilisateur.\rLa "
                                      "session << ") +
                       q->AsString(0) + QStringLiteral(" >> n'a pas été fermée par le contrôleur."));
    return false;
}

// RefusActionFenetre answers with the reason for refusal, so an empty text means the right is
// granted.
bool PeutEcrireSessions() {
    const QString refus = InterfaceShell().RefusActionFenetre(DroitSessions);
    if (refus.isEmpty())
        return true;
    Prompts::ShowError(refus);
    return false;
}

// A session without datefin comes before those that have one, even if it started earlier; then the
// latest start wins, with missing starts last, and creation date settles ties. With no open
// session, the result is thus a finished one of the current period, and an empty GUID only if
// there is none at all.
TGUID SessionDuUtilisateur(const TGUID &AUser) {
    if (AUser.IsEmpty())
        return TGUID::Empty();
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT S.id FROM sessioncontrol S\r\n"
                       "WHERE S.codeperiode_id = public.get_current_period_id() AND S.utilisateur_id = "
                       ":utilisateur_id\r\n"
                       "ORDER BY (S.datefin IS NULL) DESC, S.datedeb DESC NULLS LAST, S.datecreation DESC\r\n"
                       "LIMIT 1"),
        true);
    q->ParamByName(QStringLiteral("utilisateur_id"))->SetAsGuid(AUser);
    q->Execute();
    return q->Eof() ? TGUID::Empty() : q->AsUuid(0);
}

bool SupprimerSession(const TGUID &AId) {
    auto q = TKvPgSql::CreateWrite(SqlSuppression(), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    // The row count is what tells a deletion from a refusal: the activity condition makes the
    // statement match nothing rather than fail.
    if (q->RowsAffected() > 0)
        return true;
    Prompts::ShowError(
        QStringLiteral("Cette session a une activité enregistrée (documents supprimés, journal, "
                       "visites ou positions GPS) : elle ne peut pas être supprimée."));
    return false;
}

namespace {

// ASql must return columns called id and nom.
void Remplir(TKvComboBox *ACombo, const QString &APremier, const QString &ASql) {
    ACombo->BeginUpdate();
    try {
        ACombo->ClearItems();
        // Added without a GUID and before the rows, so that it sits at index 0, where
        // SelectionnerGuid looks for it.
        if (!APremier.isEmpty())
            ACombo->AddItem(APremier);
        auto q = TKvPgSql::CreateRead(ASql, true);
        for (q->Execute(); !q->Eof(); q->Next())
            ACombo->AddItem(q->AsString(QStringLiteral("nom")), TGUIDItem(q->AsUuid(QStringLiteral("id"))));
    } catch (...) {
        // EndUpdate has to match BeginUpdate even when the query throws; the error then goes on to
        // the caller.
        ACombo->EndUpdate();
        throw;
    }
    ACombo->EndUpdate();
}

} // namespace

// Null flags count as false: a user with no actif value is left out, one with no controleurcession
// value is kept. Sorting is on the second column, the displayed name, so a user shown by username
// is filed under it.
void RemplirUtilisateurs(TKvComboBox *ACombo, const QString &APremier) {
    Remplir(ACombo, APremier,
            QStringLiteral("SELECT id, COALESCE(NULLIF(TRIM(nom), ''), username) AS nom FROM utilisateurs\r\n"
                           "WHERE COALESCE(actif, FALSE) AND NOT COALESCE(controleurcession, FALSE)\r\n"
                           "ORDER BY 2"));
}

void RemplirProspections(TKvComboBox *ACombo) {
    Remplir(ACombo, QStringLiteral("Aucune prospection"),
            QStringLiteral("SELECT id, nom FROM prospecvente WHERE datesuppression IS NULL ORDER BY nom"));
}

// The first item with the GUID is selected. An id that is not in the list, such as a prospection
// soft-deleted since, gives -1 and clears the selection instead of falling back on the first item.
void SelectionnerGuid(TKvComboBox *ACombo, const TGUID &AId) {
    int index = -1;
    for (int i = 0; i < ACombo->ItemCount() && index < 0 && !AId.IsEmpty(); ++i)
        if (GetComboItemGuid(ACombo, i) == AId)
            index = i;
    // An empty id skips the loop above; it selects item 0 only if that item has no GUID, so a list
    // without a leading "no choice" item stays unselected.
    if (index < 0 && AId.IsEmpty() && ACombo->ItemCount() > 0 && GetComboItemGuid(ACombo, 0).IsEmpty())
        index = 0;
    ACombo->SetItemIndex(index);
}

} // namespace SessionControle
