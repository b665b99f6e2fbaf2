// The merge window over a real dossier, offscreen: the kept element offered among those of the
// replaced one's kind, the resets of the kept side, the three-answer question, and the merge
// itself on the server (documents, lines and stock moved, the old element deactivated or not,
// the refusals of the dossier).

#include "maintenance/Fusion.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/maintenance/ImpressionQString.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

const char *const SqlFusionEssai =
    "SET client_min_messages = warning;"
    "TRUNCATE listfacture, facture, mvtstockart, stockactuel, stock_ledger, comptemvt, soldeactuel, client, "
    "article, catarticle, souscatarticle, artdepot, cattva, catfacture, catcomptecli, catclient, "
    "periodeclotures, "
    "usergroups, utilisateurs, catstock, magazin, saveparamfenetres, doccomptecli CASCADE;"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture) VALUES"
    " ('0190cccc-0000-7000-8009-000000000001', 'Exercice 2026', '2026-01-01', '2026-12-31', true, false);"
    "INSERT INTO catclient (id, categorie, typex) VALUES ('0190cccc-0000-7000-8002-000000000001', 'Clients "
    "F', 1),"
    " ('0190cccc-0000-7000-8002-000000000002', 'Fournisseurs F', 2);"
    "INSERT INTO client (id, codeclient, raisonsociale, adresse, ville, typex, codecat_id, datesuppression) "
    "VALUES"
    " ('0190cccc-0000-7000-8003-000000000001', 'ZF-C1', 'Client un', 'Rue 1', 'Oran', 1,"
    "  '0190cccc-0000-7000-8002-000000000001', NULL),"
    " ('0190cccc-0000-7000-8003-000000000002', 'ZF-C2', 'Client deux', 'Rue 2', 'Blida', 1,"
    "  '0190cccc-0000-7000-8002-000000000001', NULL),"
    " ('0190cccc-0000-7000-8003-000000000011', 'ZF-S1', 'Fourn un', 'Rue 11', 'Sétif', 2,"
    "  '0190cccc-0000-7000-8002-000000000002', NULL),"
    " ('0190cccc-0000-7000-8003-000000000012', 'ZF-S2', 'Fourn deux', 'Rue 12', 'Béjaïa', 2,"
    "  '0190cccc-0000-7000-8002-000000000002', NULL),"
    " ('0190cccc-0000-7000-8003-000000000013', 'ZF-S3', 'Fourn supprimé', '', '', 2,"
    "  '0190cccc-0000-7000-8002-000000000002', now());"
    "INSERT INTO catarticle (id, categorie, typex) VALUES ('0190cccc-0000-7000-8004-000000000001', 'Articles "
    "F', 1);"
    "INSERT INTO article (id, codearticle, designation, reference, typex, codecat_id) VALUES"
    " ('0190cccc-0000-7000-8005-000000000001', 'ZF-A1', 'Vis', 'V8', 1, "
    "'0190cccc-0000-7000-8004-000000000001'),"
    " ('0190cccc-0000-7000-8005-000000000002', 'ZF-A2', 'Vis bis', 'V8B', 1,"
    "  '0190cccc-0000-7000-8004-000000000001'),"
    " ('0190cccc-0000-7000-8005-000000000003', 'ZF-A3', 'Service', NULL, 7,"
    "  '0190cccc-0000-7000-8004-000000000001');"
    "INSERT INTO catstock (id, categorie) VALUES ('0190cccc-0000-7000-8006-000000000001', 'Stock F');"
    "INSERT INTO magazin (id, nom) VALUES ('0190cccc-0000-7000-8007-000000000001', 'Magasin F');"
    "INSERT INTO catfacture (id, categorie, typex) VALUES ('0190cccc-0000-7000-8008-000000000001', 'Ventes "
    "F', 1);"
    "INSERT INTO catcomptecli (id, categorie) VALUES ('0190cccc-0000-7000-8011-000000000001', 'Compte F');"
    "INSERT INTO doccomptecli (codecat_id, catfact_id, typex) VALUES ('0190cccc-0000-7000-8011-000000000001',"
    " '0190cccc-0000-7000-8008-000000000001', 1);"
    "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, codecli_id, mag_id, numfact, datefact, ttc) "
    "VALUES"
    " ('0190cccc-0000-7000-8010-000000000001', 1, '0190cccc-0000-7000-8008-000000000001',"
    "  '0190cccc-0000-7000-8009-000000000001', '0190cccc-0000-7000-8003-000000000001',"
    "  '0190cccc-0000-7000-8007-000000000001', 'FA1', '2026-03-01', 1000);"
    "INSERT INTO listfacture (codefact_id, codeart_id, quantite, prixuht, montantht) VALUES"
    " ('0190cccc-0000-7000-8010-000000000001', '0190cccc-0000-7000-8005-000000000001', 5, 200, 1000);";

TGUID GFusion(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

const char *const C1 = "0190cccc-0000-7000-8003-000000000001";
const char *const C2 = "0190cccc-0000-7000-8003-000000000002";
const char *const S1 = "0190cccc-0000-7000-8003-000000000011";
const char *const S2 = "0190cccc-0000-7000-8003-000000000012";
const char *const A1 = "0190cccc-0000-7000-8005-000000000001";
const char *const A2 = "0190cccc-0000-7000-8005-000000000002";

class TFrFusionEssai : public TFrKvFusion {
public:
    using TFrKvFusion::TFrKvFusion;
    QList<int> Reponses; // the answers given to the question, in turn
    QStringList Questions;

protected:
    int Demander(const QString &ATitre, const QString &AQuestion, const QStringList &AReponses) override {
        Questions << ATitre + QStringLiteral(" | ") + AQuestion + QStringLiteral(" | ") +
                         AReponses.join(u'/');
        return Reponses.isEmpty() ? -1 : Reponses.takeFirst();
    }
};

class TFoFusionEssai : public TfoKvFusion {
public:
    using TfoKvFusion::TfoKvFusion;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrFusionEssai>();
    }
};

// The codes the kept-element pop-up offers now (queried again as at each opening).
QStringList ConservablesFusion(Tkv7ComboGrid *AChoix) {
    AChoix->PrepareGrid();
    QStringList codes;
    TKv7PgSqlGridView *v = AChoix->View();
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        codes << v->GetValueByColName(QStringLiteral("CODE"), i).toString();
    return codes;
}

} // namespace

class Fusion : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Preparer();
        SessionRights::SetNoSession();
    }
    // The dossier emptied by its owner, the users with it: the test's user is made again.
    static void Preparer() {
        ExecAdmin(QString::fromUtf8(SqlFusionEssai));
        VelmorTest::EnsureTestUser(DbName());
    }
    void TearDown() override {
        for (const TPromptRequest &q : prompts.Unexpected())
            ADD_FAILURE() << "unexpected question: " << q.Text.toStdString();
        for (const auto &r : erreurs.Rapports)
            std::cerr << "error report: " << r.Message.toStdString() << "\n";
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }
    TFrFusionEssai *Ouvrir(bool AArticles) {
        delete window.data();
        TFusionInfoParams p;
        p.Articles = AArticles;
        window = TFoBase::Create<TFoFusionEssai>(nullptr, &p, false, InfoParamsClassOf<TFusionInfoParams>());
        return static_cast<TFrFusionEssai *>(window->GetFrame());
    }
    QString Lire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }

    TErreursEnregistrees erreurs;
    // A question no test scripted is answered at once (and fails the test) instead of waiting.
    TScriptedPrompts prompts;
    QPointer<TFoBase> window;
};

TEST_F(Fusion, TheKeptElementIsOfTheReplacedOnesKindAndNeverItself) {
    TFrFusionEssai *f = Ouvrir(false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fusion de deux tiers"));
    EXPECT_TRUE(ConservablesFusion(f->choixNouveau()).isEmpty()) << "nothing to keep before a choice";

    f->choixAncienPropertiesSelectRecord(GFusion(S1));
    EXPECT_EQ(f->TypexAncien(), 2);
    EXPECT_EQ(f->edAncien()->text(), QStringLiteral("ZF-S1 - Fourn un - Rue 11 - Sétif"));
    EXPECT_EQ(ConservablesFusion(f->choixNouveau()), QStringList{QStringLiteral("ZF-S2")})
        << "only the other live suppliers";
    f->choixNouveauPropertiesSelectRecord(GFusion(S2));
    EXPECT_EQ(f->edNouveau()->text(), QStringLiteral("ZF-S2 - Fourn deux - Rue 12 - Béjaïa"));

    const struct {
        const char *nom;
        const char *ancien; // the replaced element chosen next
        bool garde;         // the kept element stays chosen
        int typex;          // the replaced element's kind
    } cas[] = {
        {"the kept element becomes the replaced one", S2, false, 2},
        {"another replaced element of the same kind", S1, true, 2},
        {"a replaced element of another kind", C1, false, 1},
        {"a row that vanished", "0190cccc-0000-7000-8003-0000000000ff", false, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        f->choixAncienPropertiesSelectRecord(GFusion(S1));
        f->choixNouveauPropertiesSelectRecord(GFusion(S2));
        f->choixAncienPropertiesSelectRecord(GFusion(c.ancien));
        EXPECT_EQ(f->TypexAncien(), c.typex);
        EXPECT_EQ(f->Nouveau().IsEmpty(), !c.garde);
        EXPECT_EQ(f->edNouveau()->text().isEmpty(), !c.garde);
    }
    EXPECT_TRUE(f->edAncien()->text().isEmpty());
    EXPECT_TRUE(ConservablesFusion(f->choixNouveau()).isEmpty()) << "kind 0 offers nothing";
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(Fusion, ValiderAsksAndOnlyTheTwoMergeAnswersCallTheServer) {
    TFrFusionEssai *f = Ouvrir(false);
    {
        prompts.Add(TPromptResult::OK);
        window->btValiderClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Choisir l'élément à remplacer et l'élément conservé"));
        EXPECT_TRUE(f->InfoParams()->flgError) << "the window stays open";
    }
    f->choixAncienPropertiesSelectRecord(GFusion(C1));
    f->choixNouveauPropertiesSelectRecord(GFusion(C2));
    const QString reste =
        QStringLiteral("SELECT count(*) FROM facture WHERE codecli_id = '%1'").arg(QLatin1String(C1));
    for (int abandon : {1, -1}) {
        f->Reponses = {abandon};
        window->btValiderClick();
        EXPECT_EQ(Lire(reste), QStringLiteral("1")) << "answer " << abandon << " sends nothing";
        EXPECT_TRUE(f->InfoParams()->flgError);
    }
    ASSERT_FALSE(f->Questions.isEmpty());
    EXPECT_EQ(
        f->Questions[0],
        QStringLiteral("Opération de fusion | Attention cette opération est irréversible. Faites une "
                       "sauvegarde avant de continuer. | Abandonner l'opération/Désactiver le tiers après "
                       "fusion/Ne pas désactiver le tiers après fusion"));

    // The third answer merges without deactivating: the document and its account follow.
    f->Reponses = {3};
    window->btValiderClick();
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(Lire(reste), QStringLiteral("0"));
    EXPECT_EQ(Lire(QStringLiteral("SELECT codecli_id::text FROM facture WHERE numfact = 'FA1'")),
              QLatin1String(C2));
    EXPECT_EQ(Lire(QStringLiteral("SELECT isactif::text FROM client WHERE id = '%1'").arg(QLatin1String(C1))),
              QStringLiteral("true"));
    EXPECT_EQ(
        Lire(QStringLiteral("SELECT coalesce(sum(debit - credit), 0) FROM comptemvt WHERE codecli_id = '%1'")
                 .arg(QLatin1String(C2))),
        QStringLiteral("1000"));
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(Fusion, ArticlesMergeTheirLinesAndStockAndTheServerRefusesAMismatch) {
    TFrFusionEssai *f = Ouvrir(true);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fusion de deux articles"));
    EXPECT_EQ(f->GrpAncien()->Caption(), QStringLiteral("Article à remplacer"));
    f->choixAncienPropertiesSelectRecord(GFusion(A1));
    EXPECT_EQ(f->edAncien()->text(), QStringLiteral("ZF-A1 - V8 - Vis"));
    EXPECT_EQ(ConservablesFusion(f->choixNouveau()), QStringList{QStringLiteral("ZF-A2")})
        << "the service (another kind) is not offered";
    f->choixNouveauPropertiesSelectRecord(GFusion(A2));
    const QString stock =
        QStringLiteral("SELECT coalesce(sum(quantite), 0) FROM mvtstockart WHERE codeart_id = '%1'");
    ASSERT_EQ(Lire(stock.arg(QLatin1String(A1))), QStringLiteral("-5")) << "the sale moved the stock";
    f->Reponses = {2};
    window->btValiderClick();
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(Lire(QStringLiteral("SELECT codeart_id::text FROM listfacture")), QLatin1String(A2));
    EXPECT_EQ(Lire(stock.arg(QLatin1String(A1))), QStringLiteral("0"));
    EXPECT_EQ(Lire(stock.arg(QLatin1String(A2))), QStringLiteral("-5"));
    EXPECT_EQ(Lire(QStringLiteral("SELECT stfinal FROM stockactuel WHERE codeart_id = '%1' AND mag_id = "
                                  "'0190cccc-0000-7000-8007-000000000001'")
                       .arg(QLatin1String(A2))),
              QStringLiteral("-5"));
    EXPECT_EQ(Lire(QStringLiteral("SELECT isactif FROM article WHERE id = '%1'").arg(QLatin1String(A1))),
              QStringLiteral("N"));

    // What the window never sends, the dossier refuses all the same.
    for (const char *sql : {"SELECT fusion_articles('0190cccc-0000-7000-8005-000000000002', "
                            "'0190cccc-0000-7000-8005-000000000002', false)",
                            "SELECT fusion_articles('0190cccc-0000-7000-8005-000000000002', "
                            "'0190cccc-0000-7000-8005-000000000003', false)",
                            "SELECT fusion_tiers('0190cccc-0000-7000-8003-000000000001', "
                            "'0190cccc-0000-7000-8003-000000000011', false)"}) {
        auto q = TKvPgSql::CreateWrite(db.get(), QString::fromLatin1(sql));
        EXPECT_THROW(q->Execute(), EKvPostgreSQLError) << sql;
    }
    EXPECT_EQ(Lire(QStringLiteral("SELECT codeart_id::text FROM listfacture")), QLatin1String(A2));
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

// Two workstations sending merges of the same elements at once: the second of two identical
// merges waits for the first and finds nothing left to move; a merge naming an element that
// another merge holds (the reverse one) is refused at once. Either way every opening balance and
// every line is still there afterwards, on the kept element, which stays active.
TEST_F(Fusion, MergesFromTwoWorkstationsAtOnceLoseNothing) {
    auto preparer = [this] {
        Preparer();
        db->ExecuteDirect(QStringLiteral(
            "INSERT INTO catfacture (id, categorie, typex) VALUES ('0190cccc-0000-7000-8008-000000000012', "
            "'Soldes F', 12);"
            "UPDATE catcomptecli SET catfactinit_id = '0190cccc-0000-7000-8008-000000000012';"
            "SELECT addcomptecliinit('0190cccc-0000-7000-8009-000000000001', "
            "'0190cccc-0000-7000-8003-000000000001',"
            " 1000, '0190cccc-0000-7000-8011-000000000001');"
            "SELECT addcomptecliinit('0190cccc-0000-7000-8009-000000000001', "
            "'0190cccc-0000-7000-8003-000000000002',"
            " 45000, '0190cccc-0000-7000-8011-000000000001');"));
    };
    preparer();
    const QString soldes = QStringLiteral(
        "SELECT concat_ws(' / ', (SELECT sum(ttc) FROM facture WHERE typex = 12 AND datesuppression IS NULL),"
        " (SELECT sum(debit - credit) FROM comptemvt), (SELECT sum(quantite) FROM listfacture),"
        " (SELECT sum(quantite) FROM mvtstockart))");
    const QString avant = Lire(soldes);
    ASSERT_EQ(avant.left(8), QStringLiteral("46000 / ")) << avant.toStdString();

    // Where every document, line and movement is afterwards: on the kept element.
    const QString tiersReste = QStringLiteral(
        "SELECT concat_ws(' ', (SELECT string_agg(DISTINCT codecli_id::text, ',') FROM facture WHERE "
        "datesuppression IS NULL), (SELECT ttc FROM facture WHERE typex = 12 AND datesuppression IS NULL "
        "AND codecli_id = '0190cccc-0000-7000-8003-000000000002'))");
    const QString articlesReste = QStringLiteral(
        "SELECT (SELECT string_agg(DISTINCT codeart_id::text, ',') FROM listfacture) || ' ' || "
        "(SELECT string_agg(DISTINCT codeart_id::text, ',') FROM mvtstockart)");
    const struct {
        const char *fonction, *ancien, *nouveau;
        bool inverse; // the second workstation merges the other way round
    } cas[] = {
        {"fusion_tiers", C1, C2, false},
        {"fusion_tiers", C1, C2, true},
        {"fusion_articles", A1, A2, false},
        {"fusion_articles", A1, A2, true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.fonction) + (c.inverse ? " crossing" : " twice"));
        preparer();
        db->ExecuteDirect(QStringLiteral("BEGIN"));
        const QString appel = QStringLiteral("SELECT %1('%2', '%3', true)").arg(QLatin1String(c.fonction));
        db->ExecuteDirect(appel.arg(QLatin1String(c.ancien), QLatin1String(c.nouveau)));
        auto autre = Connect();
        // A refusal comes at once; a merge that queued behind the other one would give up here.
        autre->ExecuteDirect(QStringLiteral("SET lock_timeout = '5s'"));
        QString refus;
        std::exception_ptr erreur;
        std::thread second([&] {
            try {
                autre->ExecuteDirect(c.inverse
                                         ? appel.arg(QLatin1String(c.nouveau), QLatin1String(c.ancien))
                                         : appel.arg(QLatin1String(c.ancien), QLatin1String(c.nouveau)));
            } catch (const EKvPostgreSQLError &e) {
                refus = e.Message();
            } catch (...) {
                erreur = std::current_exception();
            }
        });
        if (!c.inverse) {
            // The identical merge waits for the first one's commit.
            auto q = Connect();
            bool attend = false;
            for (int i = 0; i < 1000 && !attend; ++i) {
                auto r = TKvPgSql::CreateRead(
                    q.get(),
                    QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                   "WHERE NOT l.granted AND d.datname = current_database()"));
                r->Execute();
                attend = r->AsInt64(0) > 0;
                if (!attend)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_TRUE(attend) << "the second merge went ahead without waiting";
        } else {
            // The reverse merge does not wait: it is refused while the first one still runs.
            second.join();
        }
        db->ExecuteDirect(QStringLiteral("COMMIT"));
        if (second.joinable())
            second.join();
        ASSERT_FALSE(erreur);
        if (c.inverse)
            EXPECT_TRUE(refus.contains(QStringLiteral("est en cours de fusion"))) << refus.toStdString();
        else
            EXPECT_TRUE(refus.isEmpty()) << refus.toStdString();
        EXPECT_EQ(Lire(soldes), avant);
        const QString table = QLatin1String(c.fonction) == QLatin1String("fusion_tiers")
                                  ? QStringLiteral("client")
                                  : QStringLiteral("article");
        EXPECT_EQ(Lire(QStringLiteral("SELECT isactif::text FROM %1 WHERE id = '%2'")
                           .arg(table, QLatin1String(c.nouveau))),
                  table == QLatin1String("client") ? QStringLiteral("true") : QStringLiteral("O"))
            << "the kept element stays active";
        EXPECT_EQ(Lire(table == QLatin1String("client") ? tiersReste : articlesReste),
                  table == QLatin1String("client")
                      ? QLatin1String(C2) + QStringLiteral(" 46000")
                      : QLatin1String(A2) + QLatin1Char(' ') + QLatin1String(A2));
    }
}
