// Stock follows the documents, over a real dossier: for each kind of document, saving, changing a
// quantity, the store, the date across exercises, the category, deleting and restoring leave
// mvtstockart and stockactuel equal to a recomputation from the live lines made here, apart from
// the server's rules; the weighted average cost; what the editor, the stock card and the stock
// state read after a receipt; the full recalculation; two sessions saving sales of one article;
// a movement's line and article kept as keys would keep them, a line erased by another session
// meanwhile included.
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <atomic>
#include <thread>

namespace {

// Exercises 2026 (P1) and 2027 (P2); stock categories S1 (the one the categories are attached to)
// and S2 (attached to the sale category "Vente S2"); stores M1 and M2; article A moves stock (type
// 2), SV is a service (type 7).
const char *const Donnees =
    "DELETE FROM mvtstockart; DELETE FROM stockactuel; DELETE FROM listfacture; DELETE FROM facture;\n"
    "DELETE FROM docstock; DELETE FROM catstock; DELETE FROM magazin; DELETE FROM article;\n"
    "DELETE FROM periodeclotures;\n"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin) VALUES\n"
    " (md5('P1')::uuid, '2026', '2026-01-01', '2026-12-31'), (md5('P2')::uuid, '2027', '2027-01-01', "
    "'2027-12-31');\n"
    "INSERT INTO catstock (id, categorie) VALUES (md5('S1')::uuid, 'A principal'), (md5('S2')::uuid, 'B "
    "second');\n"
    "INSERT INTO magazin (id, nom) VALUES (md5('M1')::uuid, 'Central'), (md5('M2')::uuid, 'Annexe');\n"
    "INSERT INTO catarticle (id, categorie, typex) VALUES (md5('CA')::uuid, 'Revente', 2)\n"
    " ON CONFLICT (id) DO NOTHING;\n"
    "INSERT INTO article (id, codecat_id, codearticle, designation, typex) VALUES\n"
    " (md5('A')::uuid, md5('CA')::uuid, 'A', 'Huile', 2), (md5('SV')::uuid, md5('CA')::uuid, 'SV', 'Pose', "
    "7);\n"
    "INSERT INTO catfacture (id, categorie, typex, catbreserv) VALUES\n"
    " (md5('K1')::uuid, 'Vente', 1, NULL), (md5('K2')::uuid, 'Retour', 2, NULL),\n"
    " (md5('K3')::uuid, 'Réception', 3, NULL), (md5('K4')::uuid, 'Retour fournisseur', 4, NULL),\n"
    " (md5('K6')::uuid, 'Cession', 6, NULL), (md5('K8')::uuid, 'Stock initial', 8, NULL),\n"
    " (md5('K9')::uuid, 'Production', 9, NULL), (md5('K26')::uuid, 'Réservation', 26, md5('K1')::uuid),\n"
    " (md5('KQ')::uuid, 'Devis', 26, NULL), (md5('K29')::uuid, 'Commande', 29, NULL),\n"
    " (md5('K30')::uuid, 'Commande fournisseur', 30, NULL),\n"
    " (md5('KS2')::uuid, 'Vente S2', 1, NULL)\n"
    " ON CONFLICT (id) DO UPDATE SET typex = excluded.typex, catbreserv = excluded.catbreserv;\n"
    "INSERT INTO docstock (codecat_id, catfact_id, typex) SELECT md5('S1')::uuid, id, typex FROM catfacture\n"
    " WHERE id IN (md5('K1')::uuid, md5('K2')::uuid, md5('K3')::uuid, md5('K4')::uuid, md5('K6')::uuid,\n"
    "              md5('K8')::uuid, md5('K9')::uuid, md5('K26')::uuid, md5('KQ')::uuid, md5('K29')::uuid,\n"
    "              md5('K30')::uuid);\n"
    "INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES (md5('S2')::uuid, md5('KS2')::uuid, 1);\n";

// The movements a test expects, restated from the rules: a document kind that moves stock, the
// sign of its lines, a transfer's second movement, the service that moves nothing.
struct TLigneVivante {
    QString ligne, periode, catstock, mag, magdest, article, date;
    int kind = 0, liste = 0;
    double quantite = 0;
};

QStringList MouvementsAttendus(const QList<TLigneVivante> &ALignes) {
    static const QList<int> mouvants{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 28, 31};
    static const QList<int> sorties{1, 4, 6, 7, 31, -9};
    QStringList r;
    for (const TLigneVivante &l : ALignes) {
        if (!mouvants.contains(l.kind) || l.quantite == 0 || l.article != QLatin1String("A"))
            continue;
        const int sensDoc = l.kind == 28 ? -1 : 1;
        const int sens = (sorties.contains(l.liste) ? -1 : 1) * sensDoc;
        r << QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(l.periode, l.catstock, l.mag, l.article, l.date)
                 .arg(sens * l.quantite);
        if ((l.liste == 6 || l.liste == 7) && !l.magdest.isEmpty())
            r << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(l.periode, l.catstock, l.magdest, l.article, l.date)
                     .arg(sensDoc * l.quantite);
    }
    r.sort();
    return r;
}

// Per exercise, stock category, article and store (and "*" for all stores): the stock.
QStringList StockAttendu(const QStringList &AMouvements) {
    QMap<QString, double> s;
    for (const QString &m : AMouvements) {
        const QStringList p = m.split(QLatin1Char(' '));
        const double q = p.at(5).toDouble();
        s[QStringList{p[0], p[1], p[3], p[2]}.join(QLatin1Char(' '))] += q;
        s[QStringList{p[0], p[1], p[3], QStringLiteral("*")}.join(QLatin1Char(' '))] += q;
    }
    QStringList r;
    for (auto it = s.cbegin(); it != s.cend(); ++it)
        r << it.key() + QLatin1Char(' ') + QString::number(it.value());
    return r;
}

class MouvementsStockTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(Donnees));
    }

    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }
    static std::string Texte(const QStringList &AListe) {
        return AListe.join(QLatin1Char('\n')).toStdString();
    }

    // The short names of the fixture's keys (md5 of the name) for readable comparisons.
    static QString Nom(const QString &AExpr) {
        return QStringLiteral(
                   "coalesce((SELECT n FROM unnest(ARRAY['P1','P2','S1','S2','M1','M2','A','SV']) n "
                   "WHERE md5(n)::uuid = %1), '')")
            .arg(AExpr);
    }

    QList<TLigneVivante> LignesVivantes() {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT l.id::text AS ligne, %1 AS periode, %2 AS catstock, %3 AS mag, %4 AS magdest, "
                "%5 AS article, to_char(f.datefact, 'YYYY-MM-DD') AS d, f.typex AS kind, "
                "coalesce(l.typex, f.typex) AS liste, "
                "coalesce(l.quantite, 0) + coalesce(l.quantgratuite, 0) AS q "
                "FROM listfacture l JOIN facture f ON f.id = l.codefact_id "
                "LEFT JOIN docstock ds ON ds.catfact_id = f.codecat_id "
                "WHERE l.datesuppression IS NULL AND f.datesuppression IS NULL")
                .arg(Nom(QStringLiteral("f.codeperiode_id")), Nom(QStringLiteral("ds.codecat_id")),
                     Nom(QStringLiteral("coalesce(l.mag_id, f.mag_id)")),
                     Nom(QStringLiteral("coalesce(l.magdest_id, f.magdest_id)")),
                     Nom(QStringLiteral("l.codeart_id"))),
            true);
        QList<TLigneVivante> r;
        for (q->Execute(); !q->Eof(); q->Next()) {
            TLigneVivante l;
            l.ligne = q->AsString(QStringLiteral("ligne"));
            l.periode = q->AsString(QStringLiteral("periode"));
            l.catstock = q->AsString(QStringLiteral("catstock"));
            l.mag = q->AsString(QStringLiteral("mag"));
            l.magdest = q->AsString(QStringLiteral("magdest"));
            l.article = q->AsString(QStringLiteral("article"));
            l.date = q->AsString(QStringLiteral("d"));
            l.kind = q->AsInt32(QStringLiteral("kind"));
            l.liste = q->AsInt32(QStringLiteral("liste"));
            l.quantite = q->AsDouble(QStringLiteral("q"));
            r << l;
        }
        return r;
    }

    QStringList Mouvements() {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT concat_ws(' ', %1, %2, %3, %4, to_char(datemvt, 'YYYY-MM-DD'), quantite) AS m "
                "FROM mvtstockart")
                .arg(Nom(QStringLiteral("codeperiode_id")), Nom(QStringLiteral("catstock_id")),
                     Nom(QStringLiteral("mag_id")), Nom(QStringLiteral("codeart_id"))),
            true);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(QStringLiteral("m"));
        r.sort();
        return r;
    }

    QStringList StockActuel() {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT concat_ws(' ', %1, %2, %3, CASE WHEN mag_id = '00000000-0000-0000-0000-"
                           "000000000000' THEN '*' ELSE %4 END, stfinal) AS s FROM stockactuel")
                .arg(Nom(QStringLiteral("codeperiode_id")), Nom(QStringLiteral("codecat_id")),
                     Nom(QStringLiteral("codeart_id")), Nom(QStringLiteral("mag_id"))),
            true);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(QStringLiteral("s"));
        r.sort();
        return r;
    }

    void Verifier(const QString &AEtape) {
        const QStringList attendus = MouvementsAttendus(LignesVivantes());
        EXPECT_EQ(Texte(Mouvements()), Texte(attendus)) << AEtape.toStdString();
        EXPECT_EQ(Texte(StockActuel()), Texte(StockAttendu(attendus))) << AEtape.toStdString();
    }

    double Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->AsDouble(0);
    }

    // While the first session's transaction is open, the second erases the line L1; once the
    // erasure is seen waiting for the first (or, were the line not held, done), the first commits.
    // Answers the erasure's error, empty when there is none.
    template <class TConnexion> std::string EffacerL1Pendant(TConnexion &APremiere, TConnexion &ASeconde) {
        std::string erreur;
        std::atomic<bool> fini{false};
        std::thread autre([&] {
            try {
                ASeconde->ExecuteDirect(QStringLiteral("DELETE FROM listfacture WHERE id = md5('L1')::uuid"));
            } catch (const std::exception &e) {
                erreur = e.what();
            }
            fini = true;
        });
        while (!fini && Scalaire(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")) == 0)
            std::this_thread::yield();
        APremiere->ExecuteDirect(QStringLiteral("COMMIT"));
        autre.join();
        return erreur;
    }
};

TEST_F(MouvementsStockTest, EveryKindOfDocumentMovesStockAsItsLivesLinesSay) {
    const struct {
        const char *nom;
        const char *categorie;
        int kind;
        int listeMatiere; // a second line of A with this list type, 0 for none
    } cas[] = {
        {"vente", "K1", 1, 0},       {"retour client", "K2", 2, 0},
        {"réception", "K3", 3, 0},   {"retour fournisseur", "K4", 4, 0},
        {"cession", "K6", 6, 0},     {"stock initial", "K8", 8, 0},
        {"production", "K9", 9, -9}, {"réservation", "K26", 26, 0},
        {"devis", "KQ", 26, 0},      {"commande", "K29", 29, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString doc = QStringLiteral("md5('D%1')::uuid").arg(QLatin1String(c.nom));
        Exec(QStringLiteral(
                 "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, magdest_id) "
                 "VALUES (%1, %2, md5('%3')::uuid, md5('P1')::uuid, '2026-06-01', md5('M1')::uuid, "
                 "md5('M2')::uuid)")
                 .arg(doc)
                 .arg(c.kind)
                 .arg(QLatin1String(c.categorie)));
        // One statement saves the lines: 10 of A with 2 free, a service, and for a production
        // 3 of A consumed.
        QString lignes =
            QStringLiteral("INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, "
                           "quantgratuite, prixuht, cump) VALUES (%1, %2, md5('A')::uuid, 10, 2, 100, 60), "
                           "(%1, %2, md5('SV')::uuid, 1, 0, 500, 0)")
                .arg(doc)
                .arg(c.kind);
        if (c.listeMatiere != 0)
            lignes += QStringLiteral(", (%1, %2, md5('A')::uuid, 3, 0, 0, 60)").arg(doc).arg(c.listeMatiere);
        Exec(lignes);
        Verifier(QStringLiteral("enregistré"));
        Exec(QStringLiteral("UPDATE listfacture SET quantite = 25 WHERE codefact_id = %1 AND quantite = 10")
                 .arg(doc));
        Verifier(QStringLiteral("quantité"));
        Exec(QStringLiteral(
                 "UPDATE facture SET mag_id = md5('M2')::uuid, magdest_id = md5('M1')::uuid WHERE id = %1")
                 .arg(doc));
        Verifier(QStringLiteral("magasin"));
        Exec(QStringLiteral(
                 "UPDATE facture SET datefact = '2027-01-15', codeperiode_id = md5('P2')::uuid WHERE id = %1")
                 .arg(doc));
        Verifier(QStringLiteral("date dans l'exercice suivant"));
        Exec(QStringLiteral("UPDATE listfacture SET quantite = -4 WHERE codefact_id = %1 AND quantite = 25")
                 .arg(doc));
        Verifier(QStringLiteral("quantité négative"));
        Exec(QStringLiteral("UPDATE facture SET datesuppression = now() WHERE id = %1").arg(doc));
        Verifier(QStringLiteral("supprimé"));
        EXPECT_TRUE(Mouvements().isEmpty());
        Exec(QStringLiteral("UPDATE facture SET datesuppression = NULL WHERE id = %1").arg(doc));
        Verifier(QStringLiteral("restauré"));
        Exec(QStringLiteral(
                 "UPDATE listfacture SET datesuppression = now() WHERE codefact_id = %1 AND quantite = -4")
                 .arg(doc));
        Verifier(QStringLiteral("ligne supprimée"));
        Exec(QStringLiteral(
                 "DELETE FROM listfacture WHERE codefact_id = %1; DELETE FROM facture WHERE id = %1")
                 .arg(doc));
        Verifier(QStringLiteral("effacé"));
        EXPECT_TRUE(StockActuel().isEmpty());
    }
}

TEST_F(MouvementsStockTest, CategoryChangesMoveTheDocumentToItsStockCategoryOrOutOfStock) {
    Exec(
        QStringLiteral("INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
                       "(md5('V')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-03-01', md5('M1')::uuid);"
                       "INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite) VALUES "
                       "(md5('V')::uuid, 1, md5('A')::uuid, 6)"));
    Verifier(QStringLiteral("vente"));
    Exec(QStringLiteral("UPDATE facture SET codecat_id = md5('KS2')::uuid WHERE id = md5('V')::uuid"));
    Verifier(QStringLiteral("autre catégorie de stock"));
    EXPECT_EQ(Mouvements(), QStringList{QStringLiteral("P1 S2 M1 A 2026-03-01 -6")});
    // The sale becomes an order, which moves nothing.
    Exec(QStringLiteral(
        "UPDATE facture SET codecat_id = md5('K29')::uuid, typex = 29 WHERE id = md5('V')::uuid"));
    Verifier(QStringLiteral("commande"));
    EXPECT_TRUE(Mouvements().isEmpty());
}

// The stock work of a transaction is done at its commit, once per document: whatever the saving
// transaction did to lines and headers before, including after asking for the work early.
TEST_F(MouvementsStockTest, TheSavingTransactionsLastStateIsWhatMovesStock) {
    Exec(QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
        "(md5('V1')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-03-01', md5('M1')::uuid), "
        "(md5('V2')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-03-02', md5('M1')::uuid), "
        "(md5('C1')::uuid, 29, md5('K29')::uuid, md5('P1')::uuid, '2026-03-03', md5('M1')::uuid)"));
    const auto ligne = [](const char *ADoc, int AKind, int AQuantite) {
        return QStringLiteral("INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, nordre) "
                              "VALUES (md5('%1')::uuid, %2, md5('A')::uuid, %3, %3);")
            .arg(QLatin1String(ADoc))
            .arg(AKind)
            .arg(AQuantite);
    };
    const struct {
        const char *nom;
        QString sql;
    } cas[] = {
        {"one statement a line, a quantity changed before the commit",
         QStringLiteral("BEGIN;") + ligne("V1", 1, 3) + ligne("V1", 1, 5) + ligne("V2", 1, 7) +
             QStringLiteral("UPDATE listfacture SET quantite = 4 WHERE quantite = 3; COMMIT")},
        {"the work asked before the commit, the lines changed after",
         QStringLiteral("BEGIN;") + ligne("V1", 1, 11) +
             QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE; UPDATE listfacture SET quantite = 12 "
                            "WHERE quantite = 11;") +
             ligne("V1", 1, 13) + QStringLiteral("COMMIT")},
        {"the work asked before the commit, the header changed after",
         QStringLiteral("BEGIN;") + ligne("V2", 1, 17) +
             QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE; UPDATE facture SET mag_id = md5('M2')::uuid, "
                            "datefact = '2026-04-02' WHERE id = md5('V2')::uuid; COMMIT")},
        {"a line moved to an order, another deleted",
         QStringLiteral("BEGIN; UPDATE listfacture SET codefact_id = md5('C1')::uuid, typex = 29 "
                        "WHERE quantite = 4; UPDATE listfacture SET datesuppression = now() WHERE "
                        "quantite = 5; COMMIT")},
        {"two documents in one statement",
         QStringLiteral("UPDATE facture SET datefact = datefact + interval '1 day' WHERE typex = 1")},
        {"a sale deleted and its line erased in one transaction",
         QStringLiteral("BEGIN; UPDATE facture SET datesuppression = now() WHERE id = md5('V2')::uuid;"
                        "DELETE FROM listfacture WHERE quantite = 7; COMMIT")},
        {"rolled back", QStringLiteral("BEGIN;") + ligne("V1", 1, 19) +
                            QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE; ROLLBACK")},
    };
    for (const auto &c : cas) {
        Exec(c.sql);
        Verifier(QLatin1String(c.nom));
    }
    EXPECT_DOUBLE_EQ(Scalaire(QStringLiteral("SELECT -sum(quantite) FROM mvtstockart")), 12 + 13);
}

TEST_F(MouvementsStockTest, ReceiptsMakeTheWeightedAverageCostThatTheEditorCardAndStateRead) {
    // 50 at a landed cost of 10 and 20 at 17 (340 HT + 0 charges), then a sale of 4.
    Exec(QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
        "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-01', md5('M1')::uuid), "
        "(md5('R2')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-02', md5('M1')::uuid), "
        "(md5('V1')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-02-03', md5('M1')::uuid);"
        "INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, prixuht, montantht, cuadinar, "
        "cump) VALUES "
        "(md5('R1')::uuid, 3, md5('A')::uuid, 50, 9, 450, 10, 0), "
        "(md5('R2')::uuid, 3, md5('A')::uuid, 20, 17, 340, 0, 0), "
        "(md5('V1')::uuid, 1, md5('A')::uuid, 4, 30, 120, 0, 12)"));
    const QString all = QStringLiteral("FROM stockactuel WHERE codeart_id = md5('A')::uuid AND mag_id = "
                                       "'00000000-0000-0000-0000-000000000000'");
    EXPECT_DOUBLE_EQ(Scalaire(QStringLiteral("SELECT stfinal ") + all), 66);
    EXPECT_DOUBLE_EQ(Scalaire(QStringLiteral("SELECT cump ") + all), 12);
    EXPECT_DOUBLE_EQ(Scalaire(QStringLiteral("SELECT valfinal ") + all), 792);
    EXPECT_DOUBLE_EQ(Scalaire(QStringLiteral("SELECT cuachat ") + all), 17) << "the last entry's cost";
    // The editor's figure for a new line, the store's figure, the stock card's last row and the
    // stock state.
    EXPECT_DOUBLE_EQ(Scalaire(QStringLiteral("SELECT stock FROM calmvtstockart(md5('S1')::uuid, NULL, "
                                             "md5('A')::uuid, NULL, NULL, NULL, NULL, 0, md5('P1')::uuid)")),
                     66);
    EXPECT_DOUBLE_EQ(
        Scalaire(QStringLiteral("SELECT cump FROM calmvtstockart(md5('S1')::uuid, md5('M1')::uuid, "
                                "md5('A')::uuid, NULL, NULL, NULL, NULL, 0, md5('P1')::uuid)")),
        12);
    EXPECT_DOUBLE_EQ(
        Scalaire(QStringLiteral("SELECT stfinal FROM calmvtstock(jsonb_build_object('catstock', "
                                "md5('S1')::uuid, 'codeart', md5('A')::uuid)) ORDER BY ordre DESC "
                                "LIMIT 1")),
        66);
    EXPECT_DOUBLE_EQ(
        Scalaire(QStringLiteral("SELECT sum(stfinal) FROM caletatstock(jsonb_build_object('catstock', "
                                "md5('S1')::uuid)) WHERE codeart_id = md5('A')::uuid")),
        66);
}

// The current stock keeps the last entry's price and cost and the last movement's date by a short
// way when a save only adds movements newer than the key's, and looks them up again otherwise:
// after each save, every figure of every row is what the movements add up to.
TEST_F(MouvementsStockTest, TheLastPurchasePriceFollowsTheNewestPurchaseWhateverOrderTheDocumentsCome) {
    const auto achat = [](const char *ADoc, const char *ADate, int APrix) {
        return QStringLiteral(
                   "BEGIN; INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) "
                   "VALUES (md5('%1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '%2', md5('M1')::uuid); "
                   "INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, prixuht, cuadinar) "
                   "VALUES (md5('%1')::uuid, 3, md5('A')::uuid, 10, %3, %3); COMMIT")
            .arg(QLatin1String(ADoc), QLatin1String(ADate))
            .arg(APrix);
    };
    const struct {
        const char *nom;
        QString sql;
        double puachat;
    } cas[] = {
        {"a first purchase", achat("R1", "2026-02-10", 10), 10},
        {"a later purchase", achat("R2", "2026-02-20", 12), 12},
        {"an earlier purchase", achat("R3", "2026-02-05", 9), 12},
        {"a purchase on the day of the last one", achat("R4", "2026-02-20", 14), 14},
        {"a later sale",
         QStringLiteral(
             "BEGIN; INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) "
             "VALUES (md5('V1')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-02-25', "
             "md5('M1')::uuid); INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, "
             "prixuht, cump) VALUES (md5('V1')::uuid, 1, md5('A')::uuid, 3, 30, 11); COMMIT"),
         14},
        {"a client's credit note brings goods back at the sale price, no purchase",
         QStringLiteral(
             "BEGIN; INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) "
             "VALUES (md5('AV1')::uuid, 2, md5('K1')::uuid, md5('P1')::uuid, '2026-02-26', "
             "md5('M1')::uuid); INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, "
             "prixuht, cump) VALUES (md5('AV1')::uuid, 2, md5('A')::uuid, 1, 30, 11); COMMIT"),
         14},
        {"the last purchase's price changed",
         QStringLiteral(
             "UPDATE listfacture SET prixuht = 15, cuadinar = 15 WHERE codefact_id = md5('R4')::uuid"),
         15},
        {"the last purchase deleted",
         QStringLiteral("UPDATE facture SET datesuppression = now() WHERE id = md5('R4')::uuid"), 12},
        {"the sale deleted",
         QStringLiteral("UPDATE facture SET datesuppression = now() WHERE id = md5('V1')::uuid"), 12},
        // Entries of the very moment of the key's last movement: the newest of them is the one of
        // the greatest key, whichever came last.
        {"a purchase at the moment of the credit note, the last movement", achat("R5", "2026-02-26", 13), 13},
        {"a movement of that moment written by hand, its key after any new one",
         QStringLiteral(
             "INSERT INTO mvtstockart (id, codeperiode_id, catstock_id, mag_id, codeart_id, datemvt, "
             "quantite, prixunit, coutunit, achat) VALUES ('ffffffff-ffff-7fff-bfff-ffffffffffff', "
             "md5('P1')::uuid, md5('S1')::uuid, md5('M1')::uuid, md5('A')::uuid, '2026-02-26', 1, "
             "16, 16, true); CALL recalcul_stock(md5('P1')::uuid)"),
         16},
        {"a purchase at that moment again, older than the movement by hand", achat("R6", "2026-02-26", 17),
         16},
    };
    const QString cles =
        QStringLiteral("codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id");
    const QString valeurs = QStringLiteral(
        "derdate, round(stfinal::numeric, 6), round(valfinal::numeric, 4), round(cump::numeric, 6), puachat, "
        "cuachat, qentree, round(ventree::numeric, 4), nbmvt");
    const QString tenu = QStringLiteral("SELECT %1, %2 FROM stockactuel").arg(cles, valeurs);
    const QString recompte =
        QStringLiteral("SELECT %1, %2 FROM velmor_runtime.stock_actuel_mouvements")
            .arg(QString(cles).replace(QStringLiteral("codecat_id"), QStringLiteral("catstock_id")), valeurs);
    for (const auto &c : cas) {
        Exec(c.sql);
        EXPECT_DOUBLE_EQ(
            Scalaire(QStringLiteral("SELECT count(*) FROM ((%1 EXCEPT %2) UNION ALL (%2 EXCEPT %1)) d")
                         .arg(tenu, recompte)),
            0)
            << c.nom;
        EXPECT_DOUBLE_EQ(
            Scalaire(QStringLiteral("SELECT puachat FROM stockactuel WHERE codeart_id = md5('A')::uuid "
                                    "AND mag_id = '00000000-0000-0000-0000-000000000000'")),
            c.puachat)
            << c.nom;
    }
}

TEST_F(MouvementsStockTest, TheStockCardCountsWhatReservationsAndOrdersHold) {
    // 20 received, then a reservation of 5, a client order of 8 and a supplier order of 3; a quote
    // of 9 holds nothing.
    Exec(QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, mag_id) VALUES "
        "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, 'R1', '2026-02-01', md5('M1')::uuid), "
        "(md5('B1')::uuid, 26, md5('K26')::uuid, md5('P1')::uuid, 'B1', '2026-02-02', md5('M1')::uuid), "
        "(md5('Q1')::uuid, 26, md5('KQ')::uuid, md5('P1')::uuid, 'Q1', '2026-02-02', md5('M1')::uuid), "
        "(md5('C1')::uuid, 29, md5('K29')::uuid, md5('P1')::uuid, 'C1', '2026-02-03', md5('M1')::uuid), "
        "(md5('F1')::uuid, 30, md5('K30')::uuid, md5('P1')::uuid, 'F1', '2026-02-04', md5('M1')::uuid);"
        "INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, cuadinar) VALUES "
        "(md5('R1')::uuid, 3, md5('A')::uuid, 20, 5), (md5('B1')::uuid, 26, md5('A')::uuid, 5, 0), "
        "(md5('Q1')::uuid, 26, md5('A')::uuid, 9, 0), (md5('C1')::uuid, 29, md5('A')::uuid, 8, 0), "
        "(md5('F1')::uuid, 30, md5('A')::uuid, 3, 0)"));
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT concat_ws(' ', numfact, stentree, stsortie, stfinal, qtreserv, qtreservsom, "
            "stfinalar, qtcommcli, qtcommfou, stprevision) AS r FROM calmvtstock(jsonb_build_object("
            "'catstock', md5('S1')::uuid, 'codeart', md5('A')::uuid)) ORDER BY ordre"),
        true);
    QStringList lignes;
    for (q->Execute(); !q->Eof(); q->Next())
        lignes << q->AsString(0);
    EXPECT_EQ(Texte(lignes),
              Texte({QStringLiteral("R1 20 0 20 0 0 20 0 0 20"), QStringLiteral("B1 0 0 20 5 5 15 0 0 15"),
                     QStringLiteral("C1 0 0 20 0 5 15 8 0 7"), QStringLiteral("F1 0 0 20 0 5 15 0 3 10")}));
}

TEST_F(MouvementsStockTest, FullRecalculationAndLedgerGiveTheFiguresOfTheIncrementalRules) {
    Exec(QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, magdest_id) VALUES "
        "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-01', md5('M1')::uuid, NULL), "
        "(md5('C1')::uuid, 6, md5('K6')::uuid, md5('P1')::uuid, '2026-02-05', md5('M1')::uuid, "
        "md5('M2')::uuid), "
        "(md5('V1')::uuid, 1, md5('K1')::uuid, md5('P2')::uuid, '2027-02-03', md5('M2')::uuid, NULL);"
        "INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, cuadinar) VALUES "
        "(md5('R1')::uuid, 3, md5('A')::uuid, 40, 8), (md5('C1')::uuid, 6, md5('A')::uuid, 15, 0), "
        "(md5('V1')::uuid, 1, md5('A')::uuid, 5, 0)"));
    const QStringList mouvements = Mouvements(), stock = StockActuel();
    Verifier(QStringLiteral("incrémental"));
    // Movements lost or wrong (as after an import with the triggers off) come back.
    ExecAdmin(
        QStringLiteral("ALTER TABLE listfacture DISABLE TRIGGER USER; UPDATE listfacture SET quantite = 41 "
                       "WHERE codefact_id = md5('R1')::uuid; ALTER TABLE listfacture ENABLE TRIGGER USER; "
                       "DELETE FROM mvtstockart WHERE quantite = 15; "
                       "UPDATE stockactuel SET stfinal = 0 WHERE codeperiode_id = md5('P1')::uuid"));
    Exec(QStringLiteral("CALL recalcul_stock(md5('P1')::uuid)"));
    Verifier(QStringLiteral("recalcul de l'exercice"));
    Exec(QStringLiteral("CALL recalcul_stock(NULL)"));
    Verifier(QStringLiteral("recalcul de tout"));
    ExecAdmin(
        QStringLiteral("ALTER TABLE listfacture DISABLE TRIGGER USER; UPDATE listfacture SET quantite = 40 "
                       "WHERE codefact_id = md5('R1')::uuid; ALTER TABLE listfacture ENABLE TRIGGER USER"));
    Exec(QStringLiteral(
        "SELECT recalculate_stock_ledger(md5('P1')::uuid, md5('S1')::uuid, md5('A')::uuid, NULL, NULL)"));
    EXPECT_EQ(Texte(Mouvements()), Texte(mouvements));
    EXPECT_EQ(Texte(StockActuel()), Texte(stock));
    EXPECT_DOUBLE_EQ(
        Scalaire(QStringLiteral("SELECT quantite FROM stock_ledger WHERE codeart_id = md5('A')::uuid "
                                "AND codeperiode_id = md5('P1')::uuid")),
        40);
}

TEST_F(MouvementsStockTest, TwoSessionsSavingSalesOfOneArticleBothCount) {
    Exec(QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
        "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-01', md5('M1')::uuid), "
        "(md5('V1')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-03-01', md5('M1')::uuid), "
        "(md5('V2')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-03-02', md5('M1')::uuid);"
        "INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite, cuadinar) VALUES "
        "(md5('R1')::uuid, 3, md5('A')::uuid, 100, 5)"));
    auto premiere = Connect();
    auto seconde = Connect();
    // The first session's stock work is done (asked before its commit), its transaction still open.
    premiere->ExecuteDirect(
        QStringLiteral("BEGIN; INSERT INTO listfacture (codefact_id, typex, codeart_id, quantite) "
                       "VALUES (md5('V1')::uuid, 1, md5('A')::uuid, 7); "
                       "SET CONSTRAINTS ALL IMMEDIATE"));
    // The second session saves its sale meanwhile; it waits for the first one, then counts on
    // top of it.
    std::string erreur;
    std::thread autre([&] {
        try {
            seconde->ExecuteDirect(
                QStringLiteral("BEGIN; INSERT INTO listfacture (codefact_id, typex, codeart_id, "
                               "quantite) VALUES (md5('V2')::uuid, 1, md5('A')::uuid, 11); COMMIT"));
        } catch (const std::exception &e) {
            erreur = e.what();
        }
    });
    // Until the second session is seen waiting on the first one's lock.
    while (Scalaire(QStringLiteral(
               "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted")) == 0)
        std::this_thread::yield();
    premiere->ExecuteDirect(QStringLiteral("COMMIT"));
    autre.join();
    EXPECT_EQ(erreur, std::string());
    EXPECT_DOUBLE_EQ(
        Scalaire(QStringLiteral("SELECT stfinal FROM stockactuel WHERE codeart_id = md5('A')::uuid AND "
                                "mag_id = '00000000-0000-0000-0000-000000000000'")),
        82);
    Verifier(QStringLiteral("deux sessions"));
}

// A movement names a line and an article that exist; what names them keeps them, and an erased
// line takes its movements along, as foreign keys would have it (the stock rules check them once
// a statement).
TEST_F(MouvementsStockTest, AMovementsLineAndArticleAreKeptAsKeysWouldKeepThem) {
    const QString prepare = QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
        "(md5('V1')::uuid, 1, md5('K1')::uuid, md5('P1')::uuid, '2026-03-01', md5('M1')::uuid), "
        "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-01', md5('M1')::uuid);"
        "INSERT INTO listfacture (id, codefact_id, typex, codeart_id, quantite, cuadinar) VALUES "
        "(md5('L1')::uuid, md5('V1')::uuid, 1, md5('A')::uuid, 4, NULL), "
        "(md5('L2')::uuid, md5('R1')::uuid, 3, md5('A')::uuid, 30, 5)");
    struct TCas {
        const char *nom, *sql;
        bool refuse;
        const char *mouvements; // the movements left, "article quantity" by quantity
        const char *avant = nullptr, *apres = nullptr;
        bool suivi = true;         // the current stock is checked against the live lines afterwards
        bool proprietaire = false; // run by the dossier's owner
    };
    const TCas cas[] = {
        {"a movement of a line that does not exist",
         "INSERT INTO mvtstockart (codeart_id, codelistfact_id, quantite) VALUES (md5('A')::uuid, "
         "md5('nulle')::uuid, 1)",
         true, ""},
        {"a movement of an article that does not exist",
         "INSERT INTO mvtstockart (codeart_id, quantite) VALUES (md5('X')::uuid, 1)", true, ""},
        {"movements moved onto an article that does not exist",
         "UPDATE mvtstockart SET codeart_id = md5('X')::uuid", true, ""},
        {"erasing an article that has movements", "DELETE FROM article WHERE id = md5('A')::uuid", true, ""},
        {"an article that has movements changing its key",
         "UPDATE article SET id = md5('A2')::uuid WHERE id = md5('A')::uuid", true, ""},
        {"a line that has movements changing its key",
         "UPDATE listfacture SET id = md5('L3')::uuid WHERE id = md5('L1')::uuid", true, ""},
        {"erasing an article without movements", "DELETE FROM article WHERE id = md5('SV')::uuid", false,
         "A -4\nA 30"},
        {"erasing the line", "DELETE FROM listfacture WHERE id = md5('L1')::uuid", false, "A 30"},
        {"erasing the document", "DELETE FROM facture WHERE id = md5('V1')::uuid", false, "A 30"},
        {"erasing the line with the stock rules switched off",
         "DELETE FROM listfacture WHERE id = md5('L1')::uuid", false, "A 30",
         "ALTER TABLE listfacture DISABLE TRIGGER listfacture_stock_del",
         "ALTER TABLE listfacture ENABLE TRIGGER listfacture_stock_del"},
        // emptying a table is the dossier owner's work
        {"emptying the lines", "TRUNCATE listfacture CASCADE", false, "", nullptr, nullptr, true, true},
        // the lines stay, naming articles that are gone: nothing the rules could follow any more
        {"emptying the articles", "TRUNCATE article CASCADE", false, "", nullptr, nullptr, false, true},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.nom);
        Exec(QString::fromUtf8(Donnees));
        Exec(prepare);
        if (c.avant)
            ExecAdmin(QString::fromUtf8(c.avant));
        QString etat;
        try {
            if (c.proprietaire)
                ExecAdmin(QString::fromUtf8(c.sql));
            else
                Exec(QString::fromUtf8(c.sql));
        } catch (const EKvPostgreSQLError &e) {
            etat = e.SqlState();
        }
        if (c.apres)
            ExecAdmin(QString::fromUtf8(c.apres));
        EXPECT_EQ(etat.toStdString(), c.refuse ? "23503" : "");
        if (c.refuse) {
            Verifier(QString::fromUtf8(c.nom));
            continue;
        }
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT coalesce(string_agg(concat_ws(' ', %1, quantite), E'\\n' ORDER BY "
                           "quantite), '') FROM mvtstockart")
                .arg(Nom(QStringLiteral("codeart_id"))),
            true);
        q->Execute();
        EXPECT_EQ(q->AsString(0).toStdString(), c.mouvements);
        // with the rules on, the movements and current stock follow what is left
        if (!c.avant && c.suivi)
            Verifier(QString::fromUtf8(c.nom));
    }
}

// Another session erases a line while this one's movement of it is not committed yet: the erasure
// waits for this session, then takes the movement with it (no movement is left without its line).
TEST_F(MouvementsStockTest, ALineErasedByAnotherSessionMeanwhileTakesTheNewMovementAlong) {
    Exec(QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
        "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-01', md5('M1')::uuid);"
        "INSERT INTO listfacture (id, codefact_id, typex, codeart_id, quantite, cuadinar) VALUES "
        "(md5('L1')::uuid, md5('R1')::uuid, 3, md5('A')::uuid, 100, 5)"));
    auto premiere = Connect();
    auto seconde = Connect();
    // The first session writes a movement of the line (as an import would), its transaction open:
    // nothing else of it holds the line.
    premiere->ExecuteDirect(QStringLiteral(
        "BEGIN; INSERT INTO mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, "
        "codelistfact_id, quantite) VALUES (md5('S1')::uuid, md5('P1')::uuid, md5('M1')::uuid, "
        "md5('A')::uuid, md5('L1')::uuid, 5)"));
    EXPECT_EQ(EffacerL1Pendant(premiere, seconde), std::string());
    EXPECT_DOUBLE_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM mvtstockart")), 0);
    Verifier(QStringLiteral("ligne effacée par une autre session"));
}

// This session rewrites the movements of a committed document's lines (the document's date moved),
// its transaction open; another session erases one of those lines meanwhile, with no stock rule of
// its own to mend the movements afterwards: the erasure waits for this session, then takes the new
// movement along, as a key would have it.
TEST_F(MouvementsStockTest, ALineErasedWhileThisSessionRewritesItsMovementTakesTheNewOneAlong) {
    Exec(QStringLiteral(
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
        "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-01', md5('M1')::uuid);"
        "INSERT INTO listfacture (id, codefact_id, typex, codeart_id, quantite, cuadinar) VALUES "
        "(md5('L1')::uuid, md5('R1')::uuid, 3, md5('A')::uuid, 100, 5), "
        "(md5('L2')::uuid, md5('R1')::uuid, 3, md5('A')::uuid, 20, 5)"));
    ExecAdmin(QStringLiteral("ALTER TABLE listfacture DISABLE TRIGGER listfacture_stock_del"));
    auto premiere = Connect();
    auto seconde = Connect();
    premiere->ExecuteDirect(QStringLiteral(
        "BEGIN; UPDATE facture SET datefact = '2026-03-01' WHERE id = md5('R1')::uuid; SET CONSTRAINTS ALL "
        "IMMEDIATE"));
    const std::string erreur = EffacerL1Pendant(premiere, seconde);
    ExecAdmin(QStringLiteral("ALTER TABLE listfacture ENABLE TRIGGER listfacture_stock_del"));
    EXPECT_EQ(erreur, std::string());
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM mvtstockart mv WHERE NOT EXISTS "
                                      "(SELECT 1 FROM listfacture l WHERE l.id = mv.codelistfact_id)")),
              0);
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT sum(quantite) FROM mvtstockart")), 20);
}

// The lines' stock rules switched off (their statement trigger disabled), or lines replicated from
// another site (which bring their movements with them): a saved line moves nothing. Switched on
// again, the next change of the document's lines brings its movements in line.
TEST_F(MouvementsStockTest, LinesSavedWithTheirStockRulesOffMoveNothingUntilTheyChangeWithThemOn) {
    // The rules are switched off by the dossier's owner; the replication service writes as a
    // role of its own (the administration's connection here), never as a user.
    struct TCas {
        const char *nom, *avant, *apres;
        bool replication;
    };
    const TCas cas[] = {
        {"the lines' stock rules switched off",
         "ALTER TABLE listfacture DISABLE TRIGGER listfacture_stock_oubli",
         "ALTER TABLE listfacture ENABLE TRIGGER listfacture_stock_oubli", false},
        {"replicated lines", "SET session_replication_role = replica",
         "SET session_replication_role = origin", true},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.nom);
        Exec(QString::fromUtf8(Donnees));
        auto admin = ConnectAdmin();
        if (!c.replication)
            ExecAdmin(QString::fromUtf8(c.avant));
        TKvPgDataBase &ecrit = c.replication ? *admin : *db;
        if (c.replication)
            ecrit.ExecuteDirect(QString::fromUtf8(c.avant));
        ecrit.ExecuteDirect(QStringLiteral(
            "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id) VALUES "
            "(md5('R1')::uuid, 3, md5('K3')::uuid, md5('P1')::uuid, '2026-02-01', md5('M1')::uuid);"
            "INSERT INTO listfacture (id, codefact_id, typex, codeart_id, quantite, cuadinar) VALUES "
            "(md5('L1')::uuid, md5('R1')::uuid, 3, md5('A')::uuid, 100, 5)"));
        if (c.replication)
            ecrit.ExecuteDirect(QString::fromUtf8(c.apres));
        else
            ExecAdmin(QString::fromUtf8(c.apres));
        EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM mvtstockart")), 0);
        Exec(QStringLiteral("UPDATE listfacture SET quantite = 40 WHERE id = md5('L1')::uuid"));
        EXPECT_EQ(Scalaire(QStringLiteral("SELECT sum(quantite) FROM mvtstockart")), 40);
        Verifier(QString::fromUtf8(c.nom));
    }
}

} // namespace
