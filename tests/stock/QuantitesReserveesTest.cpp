// What is reserved and ordered of an article, as the article list (LISTEARTICLE_NEW) and the stock
// state (CALETATSTOCK and its forms) answer it, over a real dossier: running, expired, cancelled,
// deleted and quoted reservations; client orders partly delivered, one delivery shared by two
// orders, an over-delivery; a supplier order partly received; at a date, in a store, in cartons,
// and what changes when documents are transformed, deleted or their category changes.
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

namespace {

// Store Central (M1): A +100 and +20 of lot L1, B +40; nothing else moves. Annexe (M2) holds no stock.
// Reservations: R1 (Central, 01/03, expires 31/03) 10 of A's lot L1 and 4 of C (never moved); R2
// (Annexe, 01/01, expired 31/01, its category keeps expired reservations) 5 of A; R3 (Central,
// 01/01, expired 31/01, its category cancels expired reservations) 7 of A; R4 deleted, 100 of A; Q1,
// a quote (its category turns into nothing), 9 of A.
// Client orders (Central): O1 (01/02) 30 of A and 10 of B; O2 (05/02) 20 of A and a material line
// of 99 B. D1 (10/02) delivers O1 12 of A and 15 of B; D2 (12/02) delivers 25 of A to O1 and O2
// together. Supplier order F1 (Annexe, 01/02) 40 of A, received 15 by E1 (20/02).
const char *const Donnees =
    "DELETE FROM lienfact; DELETE FROM lienfactmvt; DELETE FROM listfacture; DELETE FROM facture;\n"
    "DELETE FROM doclienfacture; DELETE FROM catlienfacture; DELETE FROM mvtstockart; DELETE FROM lot;\n"
    "DELETE FROM article; DELETE FROM catarticle; DELETE FROM catstock; DELETE FROM magazin;\n"
    "INSERT INTO catarticle (id, categorie, typex) VALUES (md5('CA')::uuid, 'Revente', 2);\n"
    "INSERT INTO article (id, codecat_id, codearticle, designation, qutcarton) VALUES\n"
    " (md5('A')::uuid, md5('CA')::uuid, 'A', 'Huile', 10), (md5('B')::uuid, md5('CA')::uuid, 'B', 'Sucre', "
    "0),\n"
    " (md5('C')::uuid, md5('CA')::uuid, 'C', 'Café', 0);\n"
    "INSERT INTO catstock (id, categorie) VALUES (md5('S')::uuid, 'Principal');\n"
    "INSERT INTO magazin (id, nom) VALUES (md5('M1')::uuid, 'Central'), (md5('M2')::uuid, 'Annexe');\n"
    "INSERT INTO lot (id, nom, codeart_id) VALUES (md5('L1')::uuid, 'L1', md5('A')::uuid);\n"
    "INSERT INTO mvtstockart (catstock_id, mag_id, codeart_id, lot_id, datemvt, quantite) VALUES\n"
    " (md5('S')::uuid, md5('M1')::uuid, md5('A')::uuid, NULL, '2026-01-02', 100),\n"
    " (md5('S')::uuid, md5('M1')::uuid, md5('A')::uuid, md5('L1')::uuid, '2026-01-02', 20),\n"
    " (md5('S')::uuid, md5('M1')::uuid, md5('B')::uuid, NULL, '2026-01-02', 40);\n"
    "INSERT INTO catfacture (id, categorie, typex, catbreserv, annulreserv) VALUES\n"
    " (md5('BL')::uuid, 'Livraison', 1, NULL, false), (md5('BR')::uuid, 'Réception', 3, NULL, false),\n"
    " (md5('R')::uuid, 'Réservation', 26, md5('BL')::uuid, false),\n"
    " (md5('RA')::uuid, 'Réservation annulable', 26, md5('BL')::uuid, true),\n"
    " (md5('Q')::uuid, 'Devis', 26, NULL, false),\n"
    " (md5('CC')::uuid, 'Commande client', 29, NULL, false), (md5('CF')::uuid, 'Commande fournisseur', 30, "
    "NULL, false)\n"
    " ON CONFLICT (id) DO UPDATE SET typex = excluded.typex, catbreserv = excluded.catbreserv,"
    " annulreserv = excluded.annulreserv;\n"
    "INSERT INTO catlienfacture (id, typex, categorie, catfact_id, grpos) VALUES\n"
    " (md5('LCC')::uuid, 3, 'Suivi client', md5('BL')::uuid, 'R'), (md5('LCF')::uuid, 14, 'Suivi "
    "fournisseur', md5('BR')::uuid, 'R');\n"
    "INSERT INTO doclienfacture (typex, codecat_id, catfact_id, grpos) VALUES\n"
    " (3, md5('LCC')::uuid, md5('CC')::uuid, 'L'), (14, md5('LCF')::uuid, md5('CF')::uuid, 'L');\n"
    "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, dated3, mag_id, datesuppression) VALUES\n"
    " (md5('R1')::uuid, 26, md5('R')::uuid, 'R1', '2026-03-01', '2026-03-31', md5('M1')::uuid, NULL),\n"
    " (md5('R2')::uuid, 26, md5('R')::uuid, 'R2', '2026-01-01', '2026-01-31', md5('M2')::uuid, NULL),\n"
    " (md5('R3')::uuid, 26, md5('RA')::uuid, 'R3', '2026-01-01', '2026-01-31', md5('M1')::uuid, NULL),\n"
    " (md5('R4')::uuid, 26, md5('R')::uuid, 'R4', '2026-01-01', NULL, md5('M1')::uuid, '2026-01-05'),\n"
    " (md5('Q1')::uuid, 26, md5('Q')::uuid, 'Q1', '2026-01-01', NULL, md5('M1')::uuid, NULL),\n"
    " (md5('O1')::uuid, 29, md5('CC')::uuid, 'O1', '2026-02-01', NULL, md5('M1')::uuid, NULL),\n"
    " (md5('O2')::uuid, 29, md5('CC')::uuid, 'O2', '2026-02-05', NULL, md5('M1')::uuid, NULL),\n"
    " (md5('D1')::uuid, 1, md5('BL')::uuid, 'D1', '2026-02-10', NULL, md5('M1')::uuid, NULL),\n"
    " (md5('D2')::uuid, 1, md5('BL')::uuid, 'D2', '2026-02-12', NULL, md5('M1')::uuid, NULL),\n"
    " (md5('F1')::uuid, 30, md5('CF')::uuid, 'F1', '2026-02-01', NULL, md5('M2')::uuid, NULL),\n"
    " (md5('E1')::uuid, 3, md5('BR')::uuid, 'E1', '2026-02-20', NULL, md5('M2')::uuid, NULL);\n"
    "INSERT INTO listfacture (codefact_id, typex, codeart_id, lot_id, quantite) VALUES\n"
    " (md5('R1')::uuid, 26, md5('A')::uuid, md5('L1')::uuid, 10), (md5('R1')::uuid, 26, md5('C')::uuid, "
    "NULL, 4),\n"
    " (md5('R2')::uuid, 26, md5('A')::uuid, NULL, 5), (md5('R3')::uuid, 26, md5('A')::uuid, NULL, 7),\n"
    " (md5('R4')::uuid, 26, md5('A')::uuid, NULL, 100), (md5('Q1')::uuid, 26, md5('A')::uuid, NULL, 9),\n"
    " (md5('O1')::uuid, 29, md5('A')::uuid, NULL, 30), (md5('O1')::uuid, 29, md5('B')::uuid, NULL, 10),\n"
    " (md5('O2')::uuid, 29, md5('A')::uuid, NULL, 20), (md5('O2')::uuid, -29, md5('B')::uuid, NULL, 99),\n"
    " (md5('D1')::uuid, 1, md5('A')::uuid, NULL, 12), (md5('D1')::uuid, 1, md5('B')::uuid, NULL, 15),\n"
    " (md5('D2')::uuid, 1, md5('A')::uuid, NULL, 25),\n"
    " (md5('F1')::uuid, 30, md5('A')::uuid, NULL, 40), (md5('E1')::uuid, 3, md5('A')::uuid, NULL, 15);\n"
    "INSERT INTO lienfact (codefactcopie_id, codefactcolle_id) VALUES\n"
    " (md5('O1')::uuid, md5('D1')::uuid), (md5('O1')::uuid, md5('D2')::uuid), (md5('O2')::uuid, "
    "md5('D2')::uuid),\n"
    " (md5('F1')::uuid, md5('E1')::uuid);\n";

class QuantitesReserveesTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(Donnees));
    }

    // "code[/lot]: final stock/reserved/after reservation/ordered by clients/ordered from
    // suppliers/forecast" for each row a statement answers to a JSON parameter.
    static QStringList Lignes(const QString &ASql, const QString &AJson) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(AJson);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next()) {
            QString l = q->AsString(QStringLiteral("codearticle"));
            if (q->IndexName(QStringLiteral("lot")) >= 0 && !q->AsIsNull(QStringLiteral("lot")))
                l += QLatin1Char('/') + q->AsString(QStringLiteral("lot"));
            QStringList v;
            for (const char *c :
                 {"stfinal", "qtreservsom", "stfinalar", "qtcommclisom", "qtcommfousom", "stprevision"})
                v << QString::number(q->AsDouble(QLatin1String(c)));
            r << l + QStringLiteral(": ") + v.join(QLatin1Char('/'));
        }
        r.sort();
        return r;
    }
    static QStringList Articles(const QString &AJson) {
        return Lignes(QStringLiteral("SELECT * FROM LISTEARTICLE_NEW(:param::jsonb)"), AJson);
    }
};

// "@mag" in a case's parameter stands for Central's key.
QString AvecMagasin(const QString &AJson, const char *AMagasin) {
    return QString(AJson).replace(QStringLiteral("@mag"), QLatin1String(AMagasin));
}

TEST_F(QuantitesReserveesTest, ArticleListCountsRunningReservationsAndWhatOrdersStillAwait) {
    const struct {
        const char *nom;
        const char *json;
        QStringList attendu;
    } cas[] = {
        // Now: R1 and R2 hold (an expired reservation holds until cancelled), R3 is cancelled, R4
        // deleted, Q1 a quote. O1 awaits 30 - 12 - 15 (its share of D2: 25 x 30/50) = 3, O2 20 - 10;
        // B was over-delivered and awaits nothing; the material line counts for nothing. F1 awaits
        // 40 - 15.
        {"tous magasins, aujourd'hui",
         "{}",
         {"A: 120/15/105/13/25/117", "B: 40/0/40/0/0/40", "C: 0/4/-4/0/0/-4"}},
        // On 15/01 only R2 and R3 exist, both still running; no order yet.
        {"au 15/01",
         R"({"datefin": "2026-01-15T00:00:00"})",
         {"A: 120/12/108/0/0/108", "B: 40/0/40/0/0/40", "C: 0/0/0/0/0/0"}},
        // On 11/02 R3 has expired and is cancelled, R2 still holds; D1 is made, D2 and E1 not yet.
        {"au 11/02",
         R"({"datefin": "2026-02-11T00:00:00"})",
         {"A: 120/5/115/38/40/117", "B: 40/0/40/0/0/40", "C: 0/0/0/0/0/0"}},
        // Central: R1 only (R3 cancelled); both client orders; the supplier order is Annexe's.
        {"magasin Central",
         R"({"mag": "@mag"})",
         {"A: 120/10/110/13/0/97", "B: 40/0/40/0/0/40", "C: 0/4/-4/0/0/-4"}},
        // Beside the per-store columns every store counts, whatever store the filter names.
        {"colonnes par magasin",
         R"({"mag": "@mag", "listmag": true})",
         {"A: 120/15/105/13/25/117", "B: 40/0/40/0/0/40", "C: 0/4/-4/0/0/-4"}},
        // In cartons of 10 for A; B and C have no carton and stay in units.
        {"en cartons",
         R"({"carton": 1})",
         {"A: 12/1.5/10.5/1.3/2.5/11.7", "B: 40/0/40/0/0/40", "C: 0/4/-4/0/0/-4"}},
        // Without stock figures nothing is computed.
        {"sans stock", R"({"stock": false})", {"A: 0/0/0/0/0/0", "B: 0/0/0/0/0/0", "C: 0/0/0/0/0/0"}},
    };
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT md5('M1')::uuid::text AS m"), true);
    q->Execute();
    const QByteArray central = q->AsString(QStringLiteral("m")).toLatin1();
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Articles(AvecMagasin(QString::fromUtf8(c.json), central.constData())), c.attendu);
    }
}

TEST_F(QuantitesReserveesTest, StockStateShowsThemPerRowStoreAndCompacted) {
    const struct {
        const char *nom;
        const char *fonction;
        const char *json; // "@cat" the stock category, "@mag" Central
        QStringList attendu;
    } cas[] = {
        // A reservation keeps its lot; an order counts on the article's plain row; C, reserved but
        // never moved, gets a row of its own.
        {"par lot",
         "caletatstock",
         R"({"catstock": "@cat"})",
         {"A/L1: 20/10/10/0/0/10", "A: 100/5/95/13/25/107", "B: 40/0/40/0/0/40", "C: 0/4/-4/0/0/-4"}},
        {"compacté",
         "caletatstock_compact",
         R"({"catstock": "@cat"})",
         {"A: 120/15/105/13/25/117", "B: 40/0/40/0/0/40", "C: 0/4/-4/0/0/-4"}},
        {"magasin Central compacté",
         "caletatstockmag_compact",
         R"({"catstock": "@cat", "mag": "@mag"})",
         {"A: 120/10/110/13/0/97", "B: 40/0/40/0/0/40", "C: 0/4/-4/0/0/-4"}},
        // "Never moved" keeps the article that is only reserved.
        {"jamais mouvementés", "caletatstock", R"({"catstock": "@cat", "filtre": 5})", {"C: 0/4/-4/0/0/-4"}},
        {"au 11/02 en cartons",
         "caletatstock_compact",
         R"({"catstock": "@cat", "datefin": "2026-02-11T00:00:00", "carton": 1})",
         {"A: 12/0.5/11.5/3.8/4/11.7", "B: 40/0/40/0/0/40", "C: 0/0/0/0/0/0"}},
    };
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT md5('S')::uuid::text AS s, md5('M1')::uuid::text AS m"), true);
    q->Execute();
    const QString cat = q->AsString(QStringLiteral("s")), mag = q->AsString(QStringLiteral("m"));
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString json = QString::fromUtf8(c.json)
                                 .replace(QStringLiteral("@cat"), cat)
                                 .replace(QStringLiteral("@mag"), mag);
        EXPECT_EQ(
            Lignes(QStringLiteral("SELECT * FROM %1(:param::jsonb)").arg(QLatin1String(c.fonction)), json),
            c.attendu);
    }
}

TEST_F(QuantitesReserveesTest, FiguresFollowWhatHappensToTheDocuments) {
    const struct {
        const char *nom;
        const char *sql;
        const char *attenduA; // A in the article list, every store, now
    } cas[] = {
        {"réservation transformée en livraison",
         "UPDATE facture SET typex = 1, codecat_id = md5('BL')::uuid WHERE id = md5('R1')::uuid",
         "A: 120/5/115/13/25/127"},
        {"catégorie qui n'annule plus les réservations expirées",
         "UPDATE catfacture SET annulreserv = false WHERE id = md5('RA')::uuid", "A: 120/22/98/13/25/110"},
        // R1 and R2 have expired: their category now cancels them.
        {"réservations expirées annulées par leur catégorie",
         "UPDATE catfacture SET annulreserv = true WHERE id = md5('R')::uuid", "A: 120/0/120/13/25/132"},
        {"ligne de réservation supprimée",
         "UPDATE listfacture SET datesuppression = now() WHERE codefact_id = md5('R2')::uuid",
         "A: 120/10/110/13/25/122"},
        // Without D2, O1 awaits 30 - 12 and O2 all its 20.
        {"livraison partagée supprimée",
         "UPDATE facture SET datesuppression = now() WHERE id = md5('D2')::uuid", "A: 120/15/105/38/25/92"},
        {"lien de la réception supprimé",
         "UPDATE lienfact SET datesuppression = now() WHERE codefactcolle_id = md5('E1')::uuid",
         "A: 120/15/105/13/40/132"},
        {"commande fournisseur supprimée",
         "UPDATE facture SET datesuppression = now() WHERE id = md5('F1')::uuid", "A: 120/15/105/13/0/92"},
        // A delivery larger than the order leaves nothing to await, never less than nothing.
        {"livraison au-delà de la commande",
         "UPDATE listfacture SET quantite = 500 WHERE codefact_id = md5('D2')::uuid",
         "A: 120/15/105/0/25/130"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        db->ExecuteDirect(QString::fromUtf8(Donnees));
        db->ExecuteDirect(QString::fromUtf8(c.sql));
        const QStringList lignes = Articles(QStringLiteral("{}"));
        EXPECT_TRUE(lignes.contains(QString::fromUtf8(c.attenduA)))
            << lignes.join(QStringLiteral(" | ")).toStdString();
    }
}

// The line grid's article search shows the same reservations as the lists for the document's date
// and store.
TEST_F(QuantitesReserveesTest, TheEditorsArticleSearchHoldsTheSameReservations) {
    const struct {
        const char *date;
        bool central;
    } cas[] = {{"2026-01-15T00:00:00", false}, {"2026-02-11T00:00:00", false}, {"2026-12-01T00:00:00", true}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.date);
        const QString mag = c.central ? QStringLiteral("md5('M1')::uuid") : QStringLiteral("NULL::uuid");
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT s.codearticle, s.qtreservsom, l.qtreservsom AS liste"
                           " FROM search_art(NULL, '%1', %2, 1, NULL, NULL, md5('S')::uuid, 0, 0) s"
                           " JOIN listearticle_new(jsonb_build_object('datefin', '%1', 'mag', %2)) l"
                           " ON l.id = s.id WHERE s.lot_id IS NULL ORDER BY 1")
                .arg(QLatin1String(c.date), mag),
            true);
        int n = 0;
        for (q->Execute(); !q->Eof(); q->Next(), ++n) {
            EXPECT_EQ(q->AsDouble(QStringLiteral("qtreservsom")), q->AsDouble(QStringLiteral("liste")))
                << q->AsString(QStringLiteral("codearticle")).toStdString();
        }
        EXPECT_EQ(n, 3);
    }
}

} // namespace
