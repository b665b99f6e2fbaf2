/*
 * Resolves a scanned code to an article or a lot with one query, then on demand reads that
 * record's names to word a refusal. The constructor does the lookup and fills FInfo, which
 * CheckCodeBarresExist relies on to choose its query and its message. The lookup statement is
 * shared by the searches made on one connection, while the detail queries are made for a single
 * call. A scale label is cut down to its article part before the lookup.
 */
#include "kit/KvSearchCodeBarre.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"

#include <QtCore/QLocale>

namespace {

// Articles before lots (the kind orders the rows), rows deleted softly left out.
const char *SqlRecherche =
    "SELECT t.codeart, t.codelot, t.itm_type FROM ("
    " SELECT a.id AS codeart, cast(null as uuid) AS codelot,"
    "   CASE WHEN a.codeabarre = :cb THEN 0 WHEN a.codeabarre2 = :cb THEN 1"
    "        WHEN a.codeabarre3 = :cb THEN 2 WHEN a.codeabarre4 = :cb THEN 3 END AS itm_type"
    " FROM article a"
    " WHERE (a.codeabarre = :cb OR a.codeabarre2 = :cb OR a.codeabarre3 = :cb OR a.codeabarre4 = :cb)"
    "   AND a.datesuppression IS NULL"
    " UNION ALL"
    " SELECT l.codeart_id AS codeart, l.id AS codelot, 4 AS itm_type FROM lot l"
    " WHERE l.codeabarre = :cb AND l.datesuppression IS NULL"
    ") t ORDER BY t.itm_type LIMIT 1";

const char *SqlArticle = "select A.CODEARTICLE, A.DESIGNATION from ARTICLE A WHERE a.id = :CODEART";
const char *SqlLot =
    "select A.CODEARTICLE, A.DESIGNATION, L.nom from LOT L JOIN ARTICLE A ON A.id = L.codeart_id "
    "where L.id = :CODELOT";

const QString NomRequete = QStringLiteral("velmor.recherche.codebarre");

// Scanning is a hot path: one prepared lookup per connection, a child of the connection, so that
// it goes with it.
TKvPgSql &RequeteRecherche(TKvPgDataBase *ADatabase) {
    // The children of the connection may be of other kinds, hence the cast; the object name then
    // tells this statement from others on the same connection.
    for (QObject *child : ADatabase->children())
        if (auto *sql = dynamic_cast<TKvPgSql *>(child); sql && sql->objectName() == NomRequete)
            return *sql;
    auto *sql = new TKvPgSql(ADatabase);
    sql->setObjectName(NomRequete);
    sql->SQL().SetText(QString::fromUtf8(SqlRecherche));
    return *sql;
}

} // namespace

bool LireEtiquetteBalance(const QString &ACode, QString &AArticle, double &APoids) {
    if (ACode.size() != 13 || ACode.at(0) != QLatin1Char('2'))
        return false;
    // Characters 7 to 11 hold the weight, two digits before the point: 2100042012507 gives 01250,
    // then 01.250, so 1.25, with 00042 as the article part. The C locale reads the point whatever
    // the user's decimal sign. The outputs are written only once the weight has been read.
    QString poids = ACode.mid(7, 5);
    poids.insert(2, QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(poids, &ok);
    if (!ok)
        return false;
    AArticle = ACode.mid(2, 5);
    APoids = v;
    return true;
}

TSearchCodeBarre::TSearchCodeBarre(QString &ACodeBarres, TKvPgDataBase *ADatabase) : FDatabase(ADatabase) {
    // An empty code leaves FInfo at its defaults and needs no connection; CheckCodeBarresExist
    // then has nothing to refuse.
    if (ACodeBarres.isEmpty())
        return;
    QString article;
    double poids = 0;
    if (ACodeBarres.size() == 13 && ACodeBarres.at(0) == QLatin1Char('2')) {
        FInfo.IsBalance = LireEtiquetteBalance(ACodeBarres, article, poids);
        if (FInfo.IsBalance) {
            FInfo.QuantBalance = poids;
            ACodeBarres = article;
        }
    }
    TKvPgDataBase *db = Database();
    if (!db)
        throw Exception(
            QStringLiteral("Erreur interne : aucune connexion au dossier pour rechercher le code-barres"));
    TKvPgSql &sql = RequeteRecherche(db);
    sql.ParamByName(QStringLiteral("cb"))->SetAsString(ACodeBarres);
    sql.Execute();
    const bool found = sql.RecordCount() > 0;
    if (found) {
        FInfo.CodeArt = sql.AsUuid(0, 0);
        FInfo.ArtlotCode = sql.AsIsNull(1, 0) ? TGUID{} : sql.AsUuid(1, 0);
        // The query's numbers 0 to 4 follow the order of TTypeCodeABarres, so the two must change
        // together: a match on codeabarre3 gives 2, TCA_SACHET.
        FInfo.itm = TTypeCodeABarres(sql.AsInt32(2, 0));
    }
    // The statement outlives this search, so its result is closed here, once the values are in
    // FInfo.
    sql.Close();
}

TKvPgDataBase *TSearchCodeBarre::Database() const {
    return FDatabase ? FDatabase : GetFactDatabase();
}

// Returns only when the lookup found nothing. Otherwise it ends in the throw, even if the record
// has gone since and its names stay blank.
void TSearchCodeBarre::CheckCodeBarresExist() {
    if (FInfo.CodeArt == TGUID{})
        return;
    const QChar cr(13);
    QString message;
    if (FInfo.itm != TTypeCodeABarres::TCA_LOT) {
        auto sql = TKvPgSql::CreateRead(Database(), QString::fromUtf8(SqlArticle));
        sql->ParamByName(QStringLiteral("CODEART"))->SetAsGuid(FInfo.CodeArt);
        sql->Execute();
        if (sql->RecordCount() > 0) {
            FCodeArticle = sql->AsString(0, 0);
            Fdesignation = sql->AsString(1, 0);
        }
        // Indexed by itm, which is 0 to 3 in this branch because TCA_LOT goes to the other one.
        static const char *const sections[] = {"Section unité", "Section Qut carton", "Section Qut Sachet",
                                               "Section Qut Palette"};
        message = QStringLiteral("Ce code-barres est déjà utilisé dans l'article :") + FCodeArticle + cr +
                  Fdesignation + cr + QString::fromUtf8(sections[int(FInfo.itm)]);
    } else {
        auto sql = TKvPgSql::CreateRead(Database(), QString::fromUtf8(SqlLot));
        sql->ParamByName(QStringLiteral("CODELOT"))->SetAsGuid(FInfo.ArtlotCode);
        sql->Execute();
        if (sql->RecordCount() > 0) {
            FCodeArticle = sql->AsString(0, 0);
            Fdesignation = sql->AsString(1, 0);
            Fnumlot = sql->AsString(2, 0);
        }
        message = QStringLiteral("Ce code-barres est déjà utilisé dans le lot N° :") + Fnumlot + cr +
                  FCodeArticle + cr + Fdesignation;
    }
    throw Exception(message);
}
