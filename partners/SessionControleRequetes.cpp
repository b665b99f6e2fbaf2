/*
 * Builds the SQL texts and JSON parameters behind the screens of one field-sales session, and
 * turns the totals row into formatted pairs of label and value. Every statement takes the single
 * parameter :param, a JSON text written by ParametreSession or ParametreJournal, and picks its
 * filters out of it by key, so a key renamed on one side must be renamed on the other. Two SQL
 * fragments are spliced in: the document filter, which expects facture under the alias F, and the
 * SC row, which gives the session and its time span. CalculerTotaux is the one function here that
 * runs a query.
 */
#include "partners/SessionControleRequetes.h"

#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "platform/FormatFloat.h"

namespace SessionControle {

namespace {

// Writes a bound as a date-time, or as JSON null when it is 0 or negative. The statements read
// bounds with ->>, which gives SQL NULL for a JSON null, and test them with IS NULL, so a null
// written here leaves that side of the range open.
void AjouterDate(IKvPgJsonParams &AJson, const QString &ANom, TDateTime AValeur) {
    if (AValeur > 0)
        AJson.Add(ANom, kjtDateTime, double(AValeur));
    else
        AJson.AddNull(ANom);
}

// The documents of the session the window shows (F): not deleted, of the exercise, store and
// dates of the parameter, of the categories the user's group may see.
const char *const FiltreDocuments =
    "F.idcession_id = (:param::jsonb->>'idcess')::uuid AND F.datesuppression IS NULL\r\n"
    "  AND F.codeperiode_id = COALESCE(NULLIF(:param::jsonb->>'codeperiode', '')::uuid,\r\n"
    "                                  public.get_current_period_id())\r\n"
    "  AND (NULLIF(:param::jsonb->>'mag', '') IS NULL OR F.mag_id = (:param::jsonb->>'mag')::uuid)\r\n"
    "  AND (:param::jsonb->>'datedeb' IS NULL OR F.datefact >= (:param::jsonb->>'datedeb')::timestamp)\r\n"
    "  AND (:param::jsonb->>'datefin' IS NULL OR F.datefact < (:param::jsonb->>'datefin')::date + 1)\r\n"
    "  AND (NOT EXISTS (SELECT 1 FROM utilisateurs UG WHERE UG.id = public.get_current_user_id()\r\n"
    "                   AND UG.usergroup_id IS NOT NULL)\r\n"
    "       OR EXISTS (SELECT 1 FROM dra_facture DRA JOIN utilisateurs UG ON UG.usergroup_id = "
    "DRA.usergroup_id\r\n"
    "                  WHERE UG.id = public.get_current_user_id() AND DRA.codecat_id = F.codecat_id\r\n"
    "                    AND (DRA.attrib & 8) = 8))";

// The session row (SC) with the span of its activity: from its creation or start, whichever is
// earlier, to its validation or now.
const char *const SessionSC =
    "SC AS (SELECT S.id, S.nocession, S.utilisateur_id, S.codeprospec_id, S.codeperiode_id,\r\n"
    "              LEAST(S.datecreation, COALESCE(S.datedeb, S.datecreation)) AS debut,\r\n"
    "              COALESCE(S.datefin, CURRENT_TIMESTAMP) AS fin\r\n"
    "       FROM sessioncontrol S WHERE S.id = (:param::jsonb->>'idcess')::uuid)";

// Gives the document condition as a QString for the place marker of a statement. It names its
// columns through F, so the statement that takes it must expose facture under that alias. An upper
// bound covers its whole day: with datefin at 10:00 on the 30th, the cast to date and the + 1 give
// the 31st at midnight, and a document of 18:00 on the 30th still passes. The lower bound is
// compared with its time of day.
QString Filtre() {
    // In the rights part, a user without a group passes outright; a user with one sees a category
    // only when a dra_facture row of that group has bit 8 set in attrib. An empty exercise falls
    // back to the current one, whereas an empty store lifts the store condition.
    return QString::fromUtf8(FiltreDocuments);
}

} // namespace

// One object serves several statements, and each reads just the keys it needs: catstock counts for
// the articles and the totals, catcompte for the clients and the totals. Of the statements in this
// unit only SqlDocuments looks at typedoc, so its value changes nothing for the others.
QString ParametreSession(const TFiltresSession &f, int ATypeDoc) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codeperiode"), kjtGuid, f.CodePeriode)
        .Add(QStringLiteral("idcess"), kjtGuid, f.Session)
        .Add(QStringLiteral("iduser"), kjtGuid, f.Utilisateur)
        .Add(QStringLiteral("mag"), kjtGuid, f.Magasin)
        .Add(QStringLiteral("catstock"), kjtGuid, f.CatStock)
        .Add(QStringLiteral("catcompte"), kjtGuid, f.CatCompte);
    // The bounds are added outside the chain because each of them may have to be written as null.
    AjouterDate(*j, QStringLiteral("datedeb"), f.Debut);
    AjouterDate(*j, QStringLiteral("datefin"), f.Fin);
    j->Add(QStringLiteral("typedoc"), kjtInteger, int32_t(ATypeDoc));
    return j->ToJson();
}

// The journal gets an object of its own without exercise, store or category keys, since SqlJournal
// reads none of them.
QString ParametreJournal(const TFiltresSession &f) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    // A typetable or typeoper of 0 means no filter: SqlJournal applies either one only when its
    // value is above 0.
    j->Add(QStringLiteral("idcess"), kjtGuid, f.Session)
        .Add(QStringLiteral("typetable"), kjtInteger, int32_t(0))
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(0));
    // Here the bounds are compared with the creation time of the journal entry, not with a
    // document date.
    AjouterDate(*j, QStringLiteral("datedeb"), f.Debut);
    AjouterDate(*j, QStringLiteral("datefin"), f.Fin);
    return j->ToJson();
}

// typedoc splits the documents in two lists that never overlap: 2 keeps typex 15 and 16, any other
// value, or none, keeps the rest. The amount before tax is shown after the discount, and reste is
// what is still owed: a ttc of 1190 with 1000 paid gives 190. catfacture is joined strictly, so a
// document needs an existing category to be listed, while client, payment mode, store and user may
// be absent.
QString SqlDocuments() {
    return QStringLiteral(
               "SELECT F.id, F.typex, F.codecat_id, CF.categorie, F.codecli_id, C.codeclient, "
               "C.raisonsociale, "
               "C.ville,\r\n"
               "       F.numfact, F.datefact, left(F.designation, 512) AS designation, F.remise,\r\n"
               "       (F.montantht - F.remise) AS montantht, F.tva, F.taxe, F.timbre, F.ttc, "
               "F.montantpaye,\r\n"
               "       (F.ttc - F.montantpaye) AS reste, RE.modereglement AS catreglement, M.nom AS mag,\r\n"
               "       COALESCE(F.verrou, FALSE) AS verrou, U.nom AS iduser, F.datecreation, F.datemodif, "
               "F.noeud\r\n"
               "FROM facture F\r\n"
               "JOIN catfacture CF ON CF.id = F.codecat_id\r\n"
               "LEFT JOIN client C ON C.id = F.codecli_id\r\n"
               "LEFT JOIN reglement RE ON RE.id = F.codereglement_id\r\n"
               "LEFT JOIN magazin M ON M.id = F.mag_id\r\n"
               "LEFT JOIN utilisateurs U ON U.id = F.iduser_id\r\n"
               "WHERE %1\r\n"
               "  AND CASE WHEN COALESCE((:param::jsonb->>'typedoc')::integer, 1) = 2 THEN F.typex IN (15, "
               "16)\r\n"
               "           ELSE F.typex NOT IN (15, 16) END\r\n"
               "ORDER BY F.typex, F.codecat_id, F.datefact, F.numfact")
        .arg(Filtre());
}

// One row per article, summed over the stock movements of the documents that pass the filter.
// There is no test on typex, so movements of all document types count. The alias S is the stock
// movement here, whereas in the SC fragment it is the session. Two movements sold at 100 each with
// an outgoing value of 70 each give vente 200, valsortie 140 and marge 60.
QString SqlArticles() {
    return QStringLiteral(
               "SELECT S.codeart_id AS id, A.codearticle, A.designation, CA.categorie AS catarticle, "
               "A.unite,\r\n"
               "       SUM(S.quantite) AS quantite, SUM(S.montantht) AS montantht, SUM(S.stentree) AS "
               "stentree,\r\n"
               "       SUM(S.stsortie) AS stsortie, SUM(S.valentree) AS valentree, SUM(S.valsortie) AS "
               "valsortie,\r\n"
               "       SUM(S.vente) AS vente, SUM(S.vente - S.valsortie) AS marge\r\n"
               "FROM stockmvt S\r\n"
               "JOIN facture F ON F.id = S.codefact_id\r\n"
               "JOIN article A ON A.id = S.codeart_id\r\n"
               "LEFT JOIN catarticle CA ON CA.id = A.codecat_id\r\n"
               "WHERE %1\r\n"
               "  AND S.codeperiode_id = F.codeperiode_id\r\n"
               "  AND (NULLIF(:param::jsonb->>'catstock', '') IS NULL OR S.catstock_id = "
               "(:param::jsonb->>'catstock')::uuid)\r\n"
               "GROUP BY S.codeart_id, A.codearticle, A.designation, CA.categorie, A.unite\r\n"
               "ORDER BY A.codearticle")
        .arg(Filtre());
}

// A client is listed once per account category its own account moved in (a representative's
// copy of a movement is the representative's, not a second sale).
QString SqlClients() {
    // Grouping by CM.catcompte_id gives a client with movements in two account categories two
    // rows, each with the balance of its own category. The balance is matched with IS NOT DISTINCT
    // FROM so that a NULL category finds the NULL balance row, which a plain = would never do.
    // F.codeperiode_id is in the GROUP BY because the balance subquery refers to it.
    return QStringLiteral(
               "SELECT C.id, C.codeclient, C.raisonsociale, C.adresse, C.ville, C.commune, left(C.tel, 255) "
               "AS "
               "tel,\r\n"
               "       CC.categorie, C.activite, C.segmentation, SUM(CM.debit) AS vente, SUM(CM.credit) AS "
               "montantpaye,\r\n"
               "       (SELECT SA.soldefinal FROM soldeactuel SA WHERE SA.codecli_id = C.id AND SA.isrep = "
               "'N'\r\n"
               "          AND SA.codeperiode_id = F.codeperiode_id\r\n"
               "          AND SA.catcompte_id IS NOT DISTINCT FROM CM.catcompte_id LIMIT 1) AS soldefinal\r\n"
               "FROM comptemvt CM\r\n"
               "JOIN facture F ON F.id = CM.codefact_id AND F.typex IN (1, 2, 13)\r\n"
               "JOIN client C ON C.id = CM.codecli_id\r\n"
               "LEFT JOIN catclient CC ON CC.id = C.codecat_id\r\n"
               "WHERE %1\r\n"
               "  AND CM.codeperiode_id = F.codeperiode_id AND NOT CM.isrep\r\n"
               "  AND (NULLIF(:param::jsonb->>'catcompte', '') IS NULL OR CM.catcompte_id = "
               "(:param::jsonb->>'catcompte')::uuid)\r\n"
               "GROUP BY C.id, C.codeclient, C.raisonsociale, C.adresse, C.ville, C.commune, C.tel, "
               "CC.categorie,\r\n"
               "         C.activite, C.segmentation, F.codeperiode_id, CM.catcompte_id\r\n"
               "ORDER BY C.codeclient")
        .arg(Filtre());
}

// An entry belongs to the session in one of three ways: it carries the session's id, it is about
// the session row itself (typetable 7), or it carries no session but was made by the session's
// user within the SC span. UNION drops duplicates, so an entry that qualifies twice is listed
// once.
QString SqlJournal() {
    // SC is read by session id, so the CROSS JOIN adds nocession to each entry without multiplying
    // entries, and an unknown session gives an empty journal. While the session has no end date
    // the span runs to the present moment, so later entries keep joining it.
    return QStringLiteral(
               "WITH %1,\r\n"
               "IDS AS (SELECT J.id FROM journal J JOIN SC ON J.idcession_id = SC.id\r\n"
               "        UNION\r\n"
               "        SELECT J.id FROM journal J JOIN SC ON J.uidtable = SC.id AND J.typetable = 7\r\n"
               "        UNION\r\n"
               "        SELECT J.id FROM journal J JOIN SC ON J.idcession_id IS NULL AND J.iduser_id = "
               "SC.utilisateur_id\r\n"
               "          AND J.datecreation BETWEEN SC.debut AND SC.fin)\r\n"
               "SELECT J.id AS code, J.datecreation, J.noeud, SC.nocession AS idcession, U.nom AS iduser,\r\n"
               "       J.typetable AS codetypetable,\r\n"
               "       CASE J.typetable WHEN 1 THEN 'CONNEXION' WHEN 2 THEN 'DOCUMENTS' WHEN 3 THEN "
               "'ARTICLES'\r\n"
               "            WHEN 4 THEN 'TIERS' WHEN 5 THEN 'TARIFS' WHEN 6 THEN 'REMISES' WHEN 7 THEN "
               "'CESSIONS'\r\n"
               "            ELSE 'AUTRES' END AS typetable,\r\n"
               "       CASE J.typeoper WHEN 1 THEN 'CONNEXION USER LOGIN' WHEN 2 THEN 'DECONNEXION USER "
               "LOGOUT'\r\n"
               "            WHEN 3 THEN 'AJOUT' WHEN 4 THEN 'MODIFICATION' WHEN 5 THEN 'EFFACEMENT'\r\n"
               "            WHEN 6 THEN 'ANNULATION DOCUMENT' WHEN 7 THEN 'IMPRESSION DOCUMENT'\r\n"
               "            WHEN 8 THEN 'SUPPRESSION LOGIQUE' WHEN 9 THEN 'EXPORTATION DOCUMENT'\r\n"
               "            ELSE 'INCONNU' END AS typeoper,\r\n"
               "       J.codeperiode_id AS codeperiode, J.uidtable, J.description\r\n"
               "FROM IDS\r\n"
               "JOIN journal J ON J.id = IDS.id\r\n"
               "CROSS JOIN SC\r\n"
               "LEFT JOIN utilisateurs U ON U.id = J.iduser_id\r\n"
               "WHERE (COALESCE((:param::jsonb->>'typetable')::integer, 0) <= 0\r\n"
               "       OR J.typetable = (:param::jsonb->>'typetable')::integer)\r\n"
               "  AND (COALESCE((:param::jsonb->>'typeoper')::integer, 0) <= 0\r\n"
               "       OR J.typeoper = (:param::jsonb->>'typeoper')::integer)\r\n"
               "  AND (:param::jsonb->>'datedeb' IS NULL OR J.datecreation >= "
               "(:param::jsonb->>'datedeb')::timestamp)\r\n"
               "  AND (:param::jsonb->>'datefin' IS NULL OR J.datecreation < "
               "(:param::jsonb->>'datefin')::date + "
               "1)\r\n"
               "ORDER BY J.datecreation DESC")
        .arg(QString::fromUtf8(SessionSC));
}

// DOC holds the filtered documents, and STK and CPT sum their stock and account movements. Both
// are aggregates without GROUP BY, so each yields exactly one row even when nothing matches; that
// is why the final CROSS JOIN always gives one row, and why COALESCE is needed to turn the NULL
// sums into 0.
QString SqlTotaux() {
    // CPT splits each movement by its sign: a debit of 500 with a credit of 200 adds 300 to
    // credit, and a debit of 0 with a credit of 150 adds 150 to reglements. creance does not
    // depend on the documents: it adds up the balances of the clients on the session's prospection
    // list. Both fragments go in through one arg call, which replaces %1 and %2 in a single pass.
    return QStringLiteral(
               "WITH %1,\r\n"
               "DOC AS (SELECT F.id, F.typex, F.ttc, F.montantpaye FROM facture F WHERE %2),\r\n"
               "STK AS (SELECT SUM(S.vente) AS vente, SUM(S.stsortie) AS pieces\r\n"
               "        FROM stockmvt S JOIN DOC ON DOC.id = S.codefact_id\r\n"
               "        WHERE NULLIF(:param::jsonb->>'catstock', '') IS NULL OR S.catstock_id = "
               "(:param::jsonb->>'catstock')::uuid),\r\n"
               "CPT AS (SELECT SUM(CASE WHEN CM.credit > CM.debit THEN 0 ELSE CM.debit - CM.credit END) AS "
               "credit,\r\n"
               "               SUM(CASE WHEN CM.credit > CM.debit THEN CM.credit - CM.debit ELSE 0 END) AS "
               "reglements,\r\n"
               "               SUM(CM.montantpaye) AS recette\r\n"
               "        FROM comptemvt CM JOIN DOC ON DOC.id = CM.codefact_id AND DOC.typex IN (1, 2, 13)\r\n"
               "        WHERE NOT CM.isrep\r\n"
               "          AND (NULLIF(:param::jsonb->>'catcompte', '') IS NULL OR CM.catcompte_id = "
               "(:param::jsonb->>'catcompte')::uuid))\r\n"
               "SELECT COALESCE(STK.vente, 0)::float8 AS ca, COALESCE(CPT.credit, 0)::float8 AS credit,\r\n"
               "       COALESCE(CPT.reglements, 0)::float8 AS reglements, COALESCE(CPT.recette, 0)::float8 "
               "AS "
               "recette,\r\n"
               "       (SELECT COALESCE(SUM(DOC.ttc - DOC.montantpaye), 0) FROM DOC WHERE DOC.typex IN (1, "
               "2, "
               "13))::float8\r\n"
               "           AS balance,\r\n"
               "       (SELECT COALESCE(SUM(DOC.ttc), 0) FROM DOC WHERE DOC.typex IN (15, 16))::float8 AS "
               "charges,\r\n"
               "       (SELECT COALESCE(SUM(SA.soldefinal), 0) FROM SC\r\n"
               "          JOIN listeprospecvente LP ON LP.codeprospec_id = SC.codeprospec_id AND "
               "LP.datesuppression IS NULL\r\n"
               "          JOIN soldeactuel SA ON SA.codecli_id = LP.codecli_id AND SA.isrep = 'N'\r\n"
               "           AND SA.codeperiode_id = SC.codeperiode_id\r\n"
               "           AND (NULLIF(:param::jsonb->>'catcompte', '') IS NULL OR SA.catcompte_id = "
               "(:param::jsonb->>'catcompte')::uuid))::float8\r\n"
               "           AS creance,\r\n"
               "       COALESCE(STK.pieces, 0)::float8 AS pieces,\r\n"
               "       (SELECT count(*) FROM visitecli V JOIN SC ON V.idcession_id = SC.id\r\n"
               "        WHERE V.datesuppression IS NULL)::float8 AS visites,\r\n"
               "       (SELECT count(DISTINCT J.uidtable) FROM journal J JOIN SC ON TRUE\r\n"
               "        WHERE J.typetable = 4 AND J.typeoper = 3\r\n"
               "          AND (J.idcession_id = SC.id OR (J.idcession_id IS NULL AND J.iduser_id = "
               "SC.utilisateur_id\r\n"
               "               AND J.datecreation BETWEEN SC.debut AND SC.fin)))::float8 AS "
               "clientsajoutes,\r\n"
               "       (SELECT count(*) FROM DOC WHERE DOC.typex IN (1, 2, 13))::float8 AS ventes\r\n"
               "FROM STK CROSS JOIN CPT")
        .arg(QString::fromUtf8(SessionSC), Filtre());
}

// ANbOperations is the caller's own count and is only passed through. It is stored after a row has
// been read, so on the early returns Operations is 0 like the rest.
TTotauxSession CalculerTotaux(const TGUID &ASession, const QString &AParam, int ANbOperations) {
    TTotauxSession t;
    if (ASession.IsEmpty())
        return t;
    auto q = TKvPgSql::CreateRead(SqlTotaux(), true);
    q->ParamByName(QStringLiteral("param"))->SetAsString(AParam);
    q->Execute();
    if (q->Eof())
        return t;
    // Fields are read by alias, so the order of the SELECT list in SqlTotaux may change but its
    // column names may not. The ::float8 casts there match this reading as double.
    auto v = [&](const char *AChamp) { return q->AsFloat64(QLatin1String(AChamp)); };
    t.Ca = v("ca");
    t.Credit = v("credit");
    t.Reglements = v("reglements");
    t.Balance = v("balance");
    t.Recette = v("recette");
    t.Charges = v("charges");
    t.Creance = v("creance");
    t.Pieces = v("pieces");
    t.Visites = v("visites");
    t.ClientsAjoutes = v("clientsajoutes");
    t.Ventes = v("ventes");
    t.Operations = ANbOperations;
    return t;
}

// Thirteen rows come out of twelve fields, because the net amount is worked out here: takings of
// 5000 and charges of 1200 give 3800, and charges above the takings give a negative figure. The
// rows appear in the order of this list.
QList<QPair<QString, QString>> LignesResultats(const TTotauxSession &t) {
    const QString montant = QStringLiteral("#,0.00");
    // Counts share the quantity format, which shows decimals only when there are some: 12 stays 12
    // and 2.5 stays 2.5, while amounts always carry two decimals.
    const QString quantite = QStringLiteral("#,0.###");
    auto m = [&](double AValeur) { return FormatFloat(montant, AValeur); };
    auto n = [&](double AValeur) { return FormatFloat(quantite, AValeur); };
    return {
        {QStringLiteral("Chiffre d'affaires HT"), m(t.Ca)},
        {QStringLiteral("Crédit"), m(t.Credit)},
        {QStringLiteral("Règlements hors factures"), m(t.Reglements)},
        {QStringLiteral("Balance"), m(t.Balance)},
        {QStringLiteral("Recette"), m(t.Recette)},
        {QStringLiteral("Charges"), m(t.Charges)},
        {QStringLiteral("Net à reverser"), m(t.Recette - t.Charges)},
        {QStringLiteral("Créance clients"), m(t.Creance)},
        {QStringLiteral("Pièces vendues"), n(t.Pieces)},
        {QStringLiteral("Visites"), n(t.Visites)},
        {QStringLiteral("Clients ajoutés"), n(t.ClientsAjoutes)},
        {QStringLiteral("Ventes"), n(t.Ventes)},
        {QStringLiteral("Opérations"), n(t.Operations)},
    };
}

} // namespace SessionControle
