// A dossier with a long purchase history: the supplier links and the current stock that the
// saving rules keep from each saved or erased document equal what the full recalculations make
// from every document (artfour_rebatir(NULL), velmor_runtime.stock_actuel_mouvements), step after
// step: a large purchase saved then erased, purchases dated amid the history or on the day of its
// last one, a purchase erased as the program erases it, moved to another supplier, its lines erased,
// the supplier's newest purchase with a link removed by hand, one on its day numbered before it.
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

namespace {

// Exercise P1 (2026), stock category S1, stores M1 and M2, the receipt and sale categories,
// suppliers F1 to F3 and 1,000 articles. The history, written with the rules off and followed by
// the recalculations: 40 receipts of two a day (so that a day's two purchases are told apart by
// their numbers), every tenth of F2 and the others of F1, two articles in three on each.
const char *const Historique =
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin) VALUES\n"
    " (md5('P1')::uuid, '2026', '2026-01-01', '2026-12-31');\n"
    "INSERT INTO catstock (id, categorie) VALUES (md5('S1')::uuid, 'A principal');\n"
    "INSERT INTO magazin (id, nom) VALUES (md5('M1')::uuid, 'Central'), (md5('M2')::uuid, 'Annexe');\n"
    "INSERT INTO catarticle (id, categorie, typex) VALUES (md5('CA')::uuid, 'Revente', 2)\n"
    " ON CONFLICT (id) DO NOTHING;\n"
    "INSERT INTO catfacture (id, categorie, typex) VALUES (md5('K3')::uuid, 'Réception', 3),\n"
    " (md5('K1')::uuid, 'Vente', 1) ON CONFLICT (id) DO UPDATE SET typex = excluded.typex;\n"
    "INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES (md5('S1')::uuid, md5('K3')::uuid, 3),\n"
    " (md5('S1')::uuid, md5('K1')::uuid, 1);\n"
    "INSERT INTO client (id, raisonsociale) SELECT md5('F' || i)::uuid, 'Fournisseur ' || i\n"
    " FROM generate_series(1, 3) i;\n"
    "INSERT INTO article (id, codecat_id, codearticle, designation, typex)\n"
    " SELECT md5('A' || i)::uuid, md5('CA')::uuid, 'A' || i, 'Article ' || i, 2 FROM generate_series(1, "
    "1000) i;\n"
    "ALTER TABLE listfacture DISABLE TRIGGER USER; ALTER TABLE facture DISABLE TRIGGER USER;\n"
    "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, numfact, codecli_id)\n"
    " SELECT md5('H' || d)::uuid, 3, md5('K3')::uuid, md5('P1')::uuid,\n"
    "        '2026-01-01'::timestamp + (d / 2) * interval '1 day', md5('M' || (1 + d % 2))::uuid,\n"
    "        'H' || lpad(d::text, 4, '0'), md5('F' || CASE WHEN d % 10 = 0 THEN 2 ELSE 1 END)::uuid\n"
    " FROM generate_series(1, 40) d;\n"
    "INSERT INTO listfacture (id, codefact_id, typex, codeart_id, quantite, prixuht, cuadinar, nordre)\n"
    " SELECT md5('H' || d || '-' || i)::uuid, md5('H' || d)::uuid, 3, md5('A' || i)::uuid, 1 + (d + i) % 5,\n"
    "        100 + d + i % 7, 100 + d, i\n"
    " FROM generate_series(1, 40) d CROSS JOIN generate_series(1, 1000) i WHERE (d + i) % 3 <> 0;\n"
    "ALTER TABLE listfacture ENABLE TRIGGER USER; ALTER TABLE facture ENABLE TRIGGER USER;\n"
    "ALTER TABLE listfacture ENABLE ALWAYS TRIGGER listfacture_validation;\n"
    "CALL recalcul_stock(NULL);\n"
    "SELECT velmor_runtime.artfour_rebatir(NULL);\n"
    "ANALYZE facture; ANALYZE listfacture; ANALYZE mvtstockart;\n";

// A receipt of `fournisseur` with the articles 1 to `lignes` at the unit price `prix` (+ the
// article's number modulo 11), in one transaction as the editor saves it.
QString Achat(const char *ADoc, const char *ADate, const char *ANumero, const char *AFournisseur, int ALignes,
              int APrix) {
    return QStringLiteral(
               "BEGIN;"
               "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, numfact, "
               "codecli_id) "
               "VALUES (md5('%1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '%2', md5('M1')::uuid, '%3', "
               "md5('%4')::uuid);"
               "INSERT INTO listfacture (id, codefact_id, typex, codeart_id, quantite, prixuht, cuadinar, "
               "nordre) "
               "SELECT md5('%1-' || i)::uuid, md5('%1')::uuid, 3, md5('A' || i)::uuid, 2, %6 + i % 11, %6, i "
               "FROM generate_series(1, %5) i;"
               "COMMIT")
        .arg(QString::fromLatin1(ADoc), QString::fromLatin1(ADate), QString::fromLatin1(ANumero),
             QString::fromLatin1(AFournisseur))
        .arg(ALignes)
        .arg(APrix);
}

class HistoriqueAchatsTest : public PgDossierTest {
protected:
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }

    std::string Texte(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->AsString(0).toStdString();
    }

    // The live links that differ from those the full recalculation makes from every purchase (a
    // few of them, and their count), both ways. The recalculation stays: the next step starts
    // from the links it made.
    std::string EcartsLiens() {
        Exec(QStringLiteral(
            "CREATE TEMP TABLE liens_suivis AS SELECT codeart_id, codecli_id, puachat, datepuachat "
            "FROM artfour WHERE datesuppression IS NULL;"
            "SELECT velmor_runtime.artfour_rebatir(NULL)"));
        const std::string ecarts = Texte(QStringLiteral(
            "WITH recalcules AS (SELECT codeart_id, codecli_id, puachat, datepuachat FROM artfour "
            "                    WHERE datesuppression IS NULL), "
            "e AS ((SELECT 'suivi', * FROM liens_suivis EXCEPT SELECT 'suivi', * FROM recalcules) UNION ALL "
            "      (SELECT 'recalculé', * FROM recalcules EXCEPT SELECT 'recalculé', * FROM liens_suivis)) "
            "SELECT CASE WHEN count(*) = 0 THEN '' ELSE count(*) || ' : ' || "
            "(SELECT string_agg(x::text, E'\n') FROM (SELECT * FROM e LIMIT 4) x) END FROM e"));
        Exec(QStringLiteral("DROP TABLE liens_suivis"));
        return ecarts;
    }

    // The rows of the current stock that its recalculation from the movements would not make, and
    // those it would make that are missing (the sums rounded: they add up in another order).
    std::string EcartsStock() {
        const QString cols = QStringLiteral(
            "codeperiode_id, %1, codeart_id, codemark_id, lot_id, mag_id, derdate, round(stfinal::numeric, "
            "6), "
            "round(cump::numeric, 6), round(puachat::numeric, 6), round(cuachat::numeric, 6), nbmvt");
        const QString table = cols.arg(QStringLiteral("codecat_id"));
        const QString vue = cols.arg(QStringLiteral("catstock_id"));
        return Texte(
            QStringLiteral("SELECT coalesce(string_agg(x::text, E'\\n'), '') FROM ("
                           "(SELECT 'en trop', %1 FROM stockactuel EXCEPT "
                           " SELECT 'en trop', %2 FROM velmor_runtime.stock_actuel_mouvements) UNION ALL "
                           "(SELECT 'manque', %2 FROM velmor_runtime.stock_actuel_mouvements EXCEPT "
                           " SELECT 'manque', %1 FROM stockactuel)) x")
                .arg(table, vue));
    }

    // The movements the live lines imply, against those the table holds (both ways).
    std::string EcartsMouvements() {
        const QString cols =
            QStringLiteral("codelistfact_id, mag_id, codeart_id, datemvt, quantite, coutunit");
        return Texte(QStringLiteral("SELECT coalesce(string_agg(x::text, E'\\n'), '') FROM ("
                                    "(SELECT 'en trop', %1 FROM mvtstockart EXCEPT "
                                    " SELECT 'en trop', %1 FROM velmor_runtime.mouvements_lignes) UNION ALL "
                                    "(SELECT 'manque', %1 FROM velmor_runtime.mouvements_lignes EXCEPT "
                                    " SELECT 'manque', %1 FROM mvtstockart)) x")
                         .arg(cols));
    }

    // The links as they are, then as the full recalculation makes them from every purchase; the
    // current stock against its recalculation from the movements.
    void Verifier(const char *AEtape) {
        SCOPED_TRACE(AEtape);
        EXPECT_EQ(EcartsLiens(), "");
        EXPECT_EQ(EcartsMouvements(), "");
        EXPECT_EQ(EcartsStock(), "");
    }
};

TEST_F(HistoriqueAchatsTest, LinksAndCurrentStockFollowedStepByStepEqualTheirFullRecalculation) {
    // written by the dossier's owner, the rules switched off
    ExecAdmin(QString::fromUtf8(Historique));
    // what the history leaves is the recalculations' own
    Verifier("history");
    const struct {
        const char *etape;
        QString sql;
        const char *lien; // the link of article 1 with F1 afterwards: "price date"
    } etapes[] = {
        {"a 1,000-line purchase after the whole history", Achat("D1", "2026-06-01", "D1", "F1", 1000, 500),
         "501 2026-06-01 00:00:00"},
        // the lines, then the document, in one transaction: the links go back to the history
        {"the large purchase erased",
         QStringLiteral("BEGIN; DELETE FROM listfacture WHERE codefact_id = md5('D1')::uuid; "
                        "DELETE FROM facture WHERE id = md5('D1')::uuid; COMMIT"),
         "140 2026-01-20 00:00:00"},
        {"a purchase dated amid the history", Achat("D2", "2026-01-10", "D2", "F1", 200, 700),
         "140 2026-01-20 00:00:00"},
        // the day of the last purchases, a number after theirs
        {"a purchase on the day of the last ones", Achat("D3", "2026-01-20", "H0039Z", "F1", 300, 800),
         "801 2026-01-20 00:00:00"},
        {"that purchase erased as the program erases",
         QStringLiteral("UPDATE facture SET datesuppression = now() WHERE id = md5('D3')::uuid"),
         "140 2026-01-20 00:00:00"},
        {"a purchase moved to another supplier",
         QStringLiteral("UPDATE facture SET codecli_id = md5('F3')::uuid WHERE id = md5('D2')::uuid"),
         "140 2026-01-20 00:00:00"},
        {"a purchase of F1 saved, then its lines erased, the document kept",
         Achat("D4", "2026-07-01", "D4", "F1", 1000, 900) +
             QStringLiteral(";DELETE FROM listfacture WHERE codefact_id = md5('D4')::uuid"),
         "140 2026-01-20 00:00:00"},
        // the supplier's newest purchase: its prices, link or no link (that of article 1 removed)
        {"a link removed by hand, then the supplier's newest purchase",
         QStringLiteral("UPDATE artfour SET datesuppression = now() WHERE codeart_id = md5('A1')::uuid "
                        "AND codecli_id = md5('F1')::uuid;") +
             Achat("D5", "2026-08-01", "D5", "F1", 20, 300),
         "301 2026-08-01 00:00:00"},
        {"a purchase on the day of the newest, numbered before it",
         Achat("D6", "2026-08-01", "D0", "F1", 20, 600), "301 2026-08-01 00:00:00"},
    };
    for (const auto &e : etapes) {
        Exec(e.sql);
        Verifier(e.etape);
        EXPECT_EQ(Texte(QStringLiteral("SELECT concat_ws(' ', puachat, datepuachat) FROM artfour "
                                       "WHERE codeart_id = md5('A1')::uuid AND codecli_id = md5('F1')::uuid "
                                       "AND datesuppression IS NULL")),
                  e.lien)
            << e.etape;
    }
}

} // namespace
