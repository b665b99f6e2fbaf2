/*
 * Reads and writes one blob of formatting rules per user, name and category. Reading is split into
 * preparing the statement, running it and extracting the row, so that LireRegles can chain the
 * steps or a caller can run the statement itself. A result handed to SetReglesLues waits in
 * FReglesLues until the next RestoreFrom, which spares the query if the key matches.
 */
#include "kit/KvConditionsFormat.h"

#include "data/KvPgSql.h"
#include "platform/Exception.h"

#include <QtCore/QBuffer>
#include <utility>

TKv7ConditionFormatStore::TKv7ConditionFormatStore(QObject *AOwner) : QObject(AOwner) {}

bool TKv7ConditionFormatStore::Guards(const TGUID &AidUser, const QString &aname) const {
    // The key is tested before the rules object, so an empty key returns quietly even when no
    // object is set.
    if (AidUser == TGUID::Empty() || aname.isEmpty())
        return false;
    if (!FConditionalFormatting)
        throw Exception(QStringLiteral("Erreur interne : FConditionalFormatting = nil"));
    return true;
}

TReglesLues TKv7ConditionFormatStore::LireRegles(const TGUID &AidUser, int Acat, const QString &aname) {
    // For an empty key q is null, and ReglesDe then answers with Trouvees false.
    const std::unique_ptr<TKvPgSql> q = RequeteRegles(AidUser, Acat, aname);
    if (q)
        q->Execute();
    return ReglesDe(q.get(), AidUser, Acat, aname);
}

std::unique_ptr<TKvPgSql> TKv7ConditionFormatStore::RequeteRegles(const TGUID &AidUser, int Acat,
                                                                  const QString &aname) {
    if (AidUser == TGUID::Empty() || aname.isEmpty())
        return nullptr;
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("select NAMEBLOB from CONDITIONSFORMAT\r\n"
                                            "  where iduser_id = :iduser_id AND NOM = :NOM AND CAT = :CAT"),
                             true);
    // Parameters are filled by index, in the order their names appear in the SQL; reordering the
    // conditions means reordering these lines.
    q->Params().Items(0)->SetAsGuid(AidUser);
    q->Params().Items(1)->SetAsString(aname);
    q->Params().Items(2)->SetAsInteger(Acat);
    return q;
}

TReglesLues TKv7ConditionFormatStore::ReglesDe(const TKvPgSql *AExecutee, const TGUID &AidUser, int Acat,
                                               const QString &aname) {
    TReglesLues r{AidUser, Acat, aname, QByteArray(), false};
    if (AExecutee && !AExecutee->Eof()) {
        QBuffer buf(&r.Regles);
        buf.open(QIODevice::WriteOnly);
        AExecutee->ReadBlobToStream(QStringLiteral("NAMEBLOB"), &buf);
        // Set for any row, whatever its blob holds, so RestoreFrom can tell saved empty rules from
        // no saved row.
        r.Trouvees = true;
    }
    return r;
}

void TKv7ConditionFormatStore::SetReglesLues(TReglesLues ARegles) {
    FReglesLues = std::move(ARegles);
}

void TKv7ConditionFormatStore::RestoreFrom(const TGUID &AidUser, int Acat, const QString &aname) {
    // Taken out before any test, so the rules read beforehand serve one call at most, even if the
    // key is empty or differs.
    std::optional<TReglesLues> lues = std::exchange(FReglesLues, std::nullopt);
    if (!Guards(AidUser, aname))
        return;
    const TReglesLues r = lues && lues->User == AidUser && lues->Cat == Acat && lues->Nom == aname
                              ? std::move(*lues)
                              : LireRegles(AidUser, Acat, aname);
    if (r.Trouvees)
        FConditionalFormatting->LoadRulesFromStream(r.Regles);
}

void TKv7ConditionFormatStore::Storeto(const TGUID &AidUser, int Acat, const QString &aname) {
    if (!Guards(AidUser, aname))
        return;
    // The conflict clause makes one statement both create and update the row; it needs a unique
    // key on these three columns.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("  insert into CONDITIONSFORMAT (iduser_id, NOM, CAT, NAMEBLOB) values\r\n"
                       "  (:iduser_id, :NOM, :CAT, :NAMEBLOB)\r\n"
                       "  on conflict (iduser_id, nom, cat) do update set nameblob = excluded.nameblob"),
        true);
    q->Params().Items(0)->SetAsGuid(AidUser);
    q->Params().Items(1)->SetAsString(aname);
    q->Params().Items(2)->SetAsInteger(Acat);
    q->Params().Items(3)->SetAsBytes(FConditionalFormatting->SaveRulesToStream());
    q->Execute();
    q->Close();
}
