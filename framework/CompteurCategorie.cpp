/*
 * Works out a category's code format and node, calls the database functions that read, set and
 * catch up counters, and runs the recoding of a category's records. The counters are addressed by
 * format text in the database, whereas the default category is a value of the session context.
 * Recoder reaches the page only through the callbacks of TRecodage, and stops at the first step
 * that refuses.
 */
#include "framework/CompteurCategorie.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/dataset/DataSet.h"
#include "platform/prompts/Prompts.h"

namespace CompteurCategorie {

namespace {
QString PremierNonVide(std::initializer_list<const QString *> ATextes) {
    for (const QString *t : ATextes) {
        const QString v = t->trimmed();
        if (!v.isEmpty())
            return v;
    }
    return {};
}
} // namespace

QString FormatEffectif(const QString &AProposition, const QString &AFormatLigne, const QString &AMasqueGenre,
                       const QString &ADefaut) {
    return PremierNonVide({&AProposition, &AFormatLigne, &AMasqueGenre, &ADefaut});
}

QString NoeudEffectif(const QString &ANoeudLigne, const QString &ANoeudSession) {
    const QString defaut = QStringLiteral("001");
    return PremierNonVide({&ANoeudLigne, &ANoeudSession, &defaut});
}

// Executes the statement itself, so the caller binds the parameters beforehand and does not run
// it.
int ValeurCompteur(TKvPgSql &AQuery) {
    AQuery.Execute();
    if (AQuery.Eof())
        return 0;
    if (AQuery.AsIsNull(0))
        return -1;
    return AQuery.AsInt32(0);
}

int LireCompteur(const QString &AFormat) {
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT compteur_lire(:fmtcode)"), true);
    q->ParamByName(QStringLiteral("fmtcode"))->SetAsString(AFormat);
    return ValeurCompteur(*q);
}

void FixerCompteur(const QString &AFormat, int AValeur) {
    auto q = TKvPgSql::CreateWrite(QStringLiteral("SELECT compteur_fixer(:fmtcode, :last_count)"), true);
    q->ParamByName(QStringLiteral("fmtcode"))->SetAsString(AFormat);
    // The -1 that ValeurCompteur gives for a null counter is thus stored as 0 when written back.
    q->ParamByName(QStringLiteral("last_count"))->SetAsInteger(AValeur >= 1 ? AValeur : 0);
    q->Execute();
}

void SynchroniserCodes(TCodesCategorie ACodes, const QString &AFormat, const TGUID &ACategorie) {
    // Fixed texts, one per kind of record: no part of them comes from outside.
    const QString sql =
        ACodes == TCodesCategorie::Tiers
            ? QStringLiteral("SELECT COALESCE(MAX(sync_code_format(public.get_current_noeud(), :fmtcode, "
                             "codeclient, '', "
                             "COALESCE(datecreation, CURRENT_TIMESTAMP))), 0) FROM CLIENT "
                             "WHERE codecat_id = :codecat_id AND datesuppression IS NULL")
            : QStringLiteral("SELECT COALESCE(MAX(sync_code_format(public.get_current_noeud(), :fmtcode, "
                             "codearticle, '', "
                             "COALESCE(datecreation, CURRENT_TIMESTAMP))), 0) FROM ARTICLE "
                             "WHERE codecat_id = :codecat_id AND datesuppression IS NULL");
    // A SELECT, yet created as a write because sync_code_format moves the counter as it goes
    // through the live records. The maximum it answers is not read.
    auto q = TKvPgSql::CreateWrite(sql, true);
    q->ParamByName(QStringLiteral("fmtcode"))->SetAsString(AFormat);
    q->ParamByName(QStringLiteral("codecat_id"))->SetAsGuid(ACategorie);
    q->Execute();
}

TGUID NouvelleCle() {
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT uuidv7()"), true);
    q->Execute();
    return q->AsUuid(0);
}

// A name of three spaces becomes null; a field already null is left untouched, and a null pointer
// is accepted.
void ViderNomBlanc(TField *ANom) {
    if (ANom && !ANom->IsNull() && ANom->AsString().trimmed().isEmpty())
        ANom->Clear();
}

TGUID LireDefaut(const QString &ACle) {
    const QVariant v = InfoUserDossier()->getContext(ACle);
    TGUID g;
    if (v.isNull() || !TryTextToGuid(v.toString(), g))
        return TGUID::Empty();
    return g;
}

void EcrireDefaut(const QString &ACle, const TGUID &ACategorie) {
    InfoUserDossier()->SetContext(ACle, ACategorie.IsEmpty() ? QString() : GUIDToString(ACategorie));
}

QString MessageLectureSeule() {
    return QStringLiteral("Cette catégorie est en lecture seule : ses codes ne peuvent pas être modifiés.");
}

bool Recoder(const TRecodage &R) {
    if (R.LectureSeule) {
        Prompts::ShowError(MessageLectureSeule());
        return false;
    }
    // Sauver is called only when there are changes. They stay saved even if the user then answers
    // No.
    if (R.ModificationsEnCours() && !R.Sauver())
        return false;
    // Asked after the save, since a category never saved answers the empty key.
    const TGUID categorie = R.Categorie();
    if (categorie.IsEmpty())
        return false;
    if (Prompts::Ask(TPromptKind::Warning, R.Question, pbYesNo) != TPromptResult::Yes)
        return false;
    auto q = TKvPgSql::CreateWrite(R.Sql, true);
    q->ParamByName(R.ParamCategorie)->SetAsGuid(categorie);
    q->Execute();
    // Reached only when Execute returns, so an exception there skips the reload and passes on to
    // the caller.
    R.Actualiser(categorie);
    return true;
}

} // namespace CompteurCategorie
