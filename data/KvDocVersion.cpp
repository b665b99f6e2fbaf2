/*
 * Both entry points read the header row's version through QueryVersion, which takes the row lock
 * only for CheckDocVersion. Each turns a missing row into its own message.
 */
#include "data/KvDocVersion.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"

namespace {

// Runs the version query on the connection; false when no live row has the id.
bool QueryVersion(TKvPgDataBase *db, const TGUID &id, bool lock, QString &version) {
    TKvPgSql q(nullptr);
    q.SetDatabase(db);
    // FOR UPDATE waits for another transaction that holds the row, then keeps the lock until
    // commit or rollback, so the version just compared cannot change before the save writes.
    q.SQL().SetText(
        lock ? QStringLiteral("select xmin::text from FACTURE where id = :id and datesuppression is null "
                              "for update")
             : QStringLiteral("select xmin::text from FACTURE where id = :id and datesuppression is null"));
    q.Params().ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q.Execute();
    if (q.Eof())
        return false;
    version = std::as_const(q).AsString(0);
    return true;
}

} // namespace

QString ReadDocVersion(TKvPgDataBase *ADatabase, const TGUID &ADocId) {
    QString version;
    if (!QueryVersion(ADatabase, ADocId, false, version))
        throw EDocVersionConflict(
            QStringLiteral("Document introuvable ou supprimé. Fermez puis rouvrez sa fiche."));
    return version;
}

void CheckDocVersion(TKvPgDataBase *ADatabase, const TGUID &ADocId, const QString &AVersion) {
    // Outside a transaction the lock would end with the statement, and another save could slip in
    // after the check.
    if (!ADatabase || ADatabase->TransactionLevel() == 0)
        throw Exception(QStringLiteral("Le contrôle de version nécessite la transaction d'enregistrement."));
    if (AVersion.isEmpty())
        throw EDocVersionConflict(
            QStringLiteral("La version du document n'est pas connue. Fermez puis rouvrez sa fiche."));
    QString current;
    if (!QueryVersion(ADatabase, ADocId, true, current))
        throw EDocVersionConflict(
            QStringLiteral("Ce document a été supprimé depuis son ouverture.\r"
                           "Votre saisie est conservée dans la copie de récupération."));
    // Versions are compared for equality only, since xmin is a transaction id and not a counter:
    // opened at "7001" and now "7040" is refused.
    if (current != AVersion)
        throw EDocVersionConflict(QStringLiteral(
            "Ce document a été modifié sur un autre poste depuis son ouverture.\r"
            "Votre saisie n'a pas été enregistrée : elle est conservée dans la copie de récupération."));
}
