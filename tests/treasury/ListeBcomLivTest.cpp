// The follow-up of orders against a real dossier, offscreen: what docboncommandeliv and
// docbcomartdetail answer (delivered by the linked deliveries, the visibility filter, the rate),
// the parameters, the lines under the focused order, opening orders from the list and its lines,
// the filters and the recalculation of links.

#include "treasury/ListeBcomLiv.h"

#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

TGUID GSuivi(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Same numbering as in the SQL below: 8002 in the fourth group is article, 8007 facture, 8008
// catclient. The constants must follow any change made to the fixture's ids.
const char *const ArtA = "{00000000-0000-7000-8002-0000000000a1}";
const char *const ArtB = "{00000000-0000-7000-8002-0000000000a2}";
const char *const CC1 = "{00000000-0000-7000-8007-000000000001}";
const char *const CatClients = "{00000000-0000-7000-8008-000000000001}";

// Client orders: CC1 (C1, 10 A and 5 B; BL1 brings the 10 A), CC2 (C2, 4 A; BL2 brings them),
// CC3 (C1, no line). Supplier order CF1 (F1, 20 A; BR1 brings 8).
const char *const FixtureSuivi =
    "insert into utilisateurs (id, username, nom, actif) values "
    "('00000000-0000-7000-800a-000000000002', current_user, 'Moi', true);"
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false);"
    "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Commande client', 29),"
    " ('00000000-0000-7000-8003-000000000002', 'Commande fournisseur', 30),"
    " ('00000000-0000-7000-8003-000000000003', 'Livraison', 1),"
    " ('00000000-0000-7000-8003-000000000004', 'Réception', 3);"
    "insert into catclient (id, categorie, typex) values"
    " ('00000000-0000-7000-8008-000000000001', 'Clients', 1),"
    " ('00000000-0000-7000-8008-000000000002', 'Fournisseurs', 2);"
    "insert into client (id, typex, codeclient, raisonsociale, codecat_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, 'C1', 'Client Un', '00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000002', 1, 'C2', 'Client Deux', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000003', 2, 'F1', 'Fournisseur', "
    "'00000000-0000-7000-8008-000000000002');"
    "insert into article (id, typex, codearticle, designation, unite) values"
    " ('00000000-0000-7000-8002-0000000000a1', 1, 'A', 'Article A', 'u'),"
    " ('00000000-0000-7000-8002-0000000000a2', 1, 'B', 'Article B', 'kg');"
    "insert into catlienfacture (id, typex, categorie, catfact_id, grpos) values"
    " ('00000000-0000-7000-800b-000000000001', 3, 'Suivi client', '00000000-0000-7000-8003-000000000003', "
    "'R'),"
    " ('00000000-0000-7000-800b-000000000002', 14, 'Suivi fournisseur', "
    "'00000000-0000-7000-8003-000000000004', "
    "'R');"
    "insert into doclienfacture (typex, codecat_id, catfact_id, grpos) values"
    " (3, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000001', 'L'),"
    " (14, '00000000-0000-7000-800b-000000000002', '00000000-0000-7000-8003-000000000002', 'L');"
    "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, ttc, codeperiode_id)"
    " select v.id::uuid, v.k, v.cat::uuid, v.num, v.d::timestamp, v.cli::uuid,"
    " '00000000-0000-7000-8001-000000000001', 0, '00000000-0000-7000-8000-000000002026' from (values"
    " ('00000000-0000-7000-8007-000000000001', 29, '00000000-0000-7000-8003-000000000001', 'CC1', "
    "'2026-03-01',"
    "  '00000000-0000-7000-8004-000000000001'),"
    " ('00000000-0000-7000-8007-000000000002', 29, '00000000-0000-7000-8003-000000000001', 'CC2', "
    "'2026-03-02',"
    "  '00000000-0000-7000-8004-000000000002'),"
    " ('00000000-0000-7000-8007-000000000003', 29, '00000000-0000-7000-8003-000000000001', 'CC3', "
    "'2026-03-03',"
    "  '00000000-0000-7000-8004-000000000001'),"
    " ('00000000-0000-7000-8007-000000000004', 1, '00000000-0000-7000-8003-000000000003', 'BL1', "
    "'2026-03-05',"
    "  '00000000-0000-7000-8004-000000000001'),"
    " ('00000000-0000-7000-8007-000000000005', 1, '00000000-0000-7000-8003-000000000003', 'BL2', "
    "'2026-03-06',"
    "  '00000000-0000-7000-8004-000000000002'),"
    " ('00000000-0000-7000-8007-000000000006', 30, '00000000-0000-7000-8003-000000000002', 'CF1', "
    "'2026-03-01',"
    "  '00000000-0000-7000-8004-000000000003'),"
    " ('00000000-0000-7000-8007-000000000007', 3, '00000000-0000-7000-8003-000000000004', 'BR1', "
    "'2026-03-08',"
    "  '00000000-0000-7000-8004-000000000003')) v (id, k, cat, num, d, cli);"
    "insert into listfacture (typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantunite,"
    " prixuht, nordre)"
    " select v.k, v.doc::uuid, '00000000-0000-7000-8000-000000002026', v.art::uuid,"
    " '00000000-0000-7000-8001-000000000001', v.q, v.q, 10, v.n from (values"
    " (29, '00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8002-0000000000a1', 10.0, 1),"
    " (29, '00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8002-0000000000a2', 5.0, 2),"
    " (29, '00000000-0000-7000-8007-000000000002', '00000000-0000-7000-8002-0000000000a1', 4.0, 1),"
    " (1, '00000000-0000-7000-8007-000000000004', '00000000-0000-7000-8002-0000000000a1', 10.0, 1),"
    " (1, '00000000-0000-7000-8007-000000000005', '00000000-0000-7000-8002-0000000000a1', 4.0, 1),"
    " (30, '00000000-0000-7000-8007-000000000006', '00000000-0000-7000-8002-0000000000a1', 20.0, 1),"
    " (3, '00000000-0000-7000-8007-000000000007', '00000000-0000-7000-8002-0000000000a1', 8.0, 1))"
    " v (k, doc, art, q, n);"
    "insert into lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id) values"
    " ('00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8007-000000000004',"
    "  '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000002', '00000000-0000-7000-8007-000000000005',"
    "  '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000006', '00000000-0000-7000-8007-000000000007',"
    "  '00000000-0000-7000-8000-000000002026');";

// The real follow-up frame, except that opening an order is noted instead of done. Each note keeps
// the order and the article it should open on, since the lines view and the article filter both
// pass one.
class TFrSuiviEssai : public TfrKvListeBcomLiv {
public:
    using TfrKvListeBcomLiv::TfrKvListeBcomLiv;
    void Actualiser(const TGUID &AId) override {
        // Counts requested refreshes since the frame was built, before the real one runs; tests
        // read it before an action and look at the difference.
        ++Actualisations;
        TfrKvListeBcomLiv::Actualiser(AId);
    }
    int Actualisations = 0;
    QList<QPair<TGUID, TGUID>> Ouverts;

protected:
    void OuvrirDocument(const TGUID &ACode, const TGUID &AArticle) override {
        Ouverts << qMakePair(ACode, AArticle);
    }
};

class TFoSuiviEssai : public TFoKvListeBcomLiv {
public:
    using TFoKvListeBcomLiv::TFoKvListeBcomLiv;
    // The window builds its frame from this class, which is how the recording frame gets in and
    // why the cast in Ouvrir holds.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrSuiviEssai>();
    }
};

// Serves both the orders and the lines view. The values come in record order, so an expected list
// also fixes the sorting, and an empty view gives an empty list.
QStringList ColonneSuiviEssai(TKv7PgSqlGridView *v, const char *ACol) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QLatin1String(ACol), i).toString();
    return r;
}

} // namespace

class ListeBcomLiv : public PgDossierTest {
protected:
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        // The orders, deliveries and links are inserted once for the suite and shared by its
        // tests. With an empty DbName there is no database to insert into.
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(FixtureSuivi));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base SetUp may have skipped or failed without stopping this function, and there
        // would then be no dossier to work on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Removes what an earlier window may have stored, so that each window starts from the
        // parameters its test gives and not from another test's filters.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        SessionRights::SetNoSession();
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    void TearDown() override {
        // Windows are destroyed before the dossier they read from. Entries whose window is already
        // gone are null, and deleting null is harmless.
        for (QPointer<TFoBase> &w : windows)
            delete w.data();
        PgDossierTest::TearDown();
    }

    // AKind is 1 for client orders and 2 for supplier orders; AFill runs after it and can add
    // filters before the window exists. Each window is added to the list, so a test may open
    // several without deleting the earlier ones.
    TFrSuiviEssai *Ouvrir(int AKind, const std::function<void(TBcomLivInfoParams &)> &AFill = {}) {
        TBcomLivInfoParams p;
        p.SetTypeX(AKind);
        if (AFill)
            AFill(p);
        TFoBase *w =
            TFoBase::Create<TFoSuiviEssai>(nullptr, &p, false, InfoParamsClassOf<TBcomLivInfoParams>());
        windows << w;
        return static_cast<TFrSuiviEssai *>(w->GetFrame());
    }

    // "NUMFACT TAUX GROUPE?" of a call of docboncommandeliv, or "CODEARTICLE comm livre reste" of
    // docbcomartdetail.
    QStringList Appel(const char *AFonction, const QString &AParam, const char *AColonnes) {
        // The function and column names are pasted into the SQL, as identifiers cannot be bound;
        // only the JSON is a bound value. Only the first column is read, so AColonnes must be a
        // single expression that joins whatever the test wants to see.
        auto q = TKvPgSql::CreateRead(QStringLiteral("select %1 from %2(:p::jsonb)")
                                          .arg(QLatin1String(AColonnes), QLatin1String(AFonction)),
                                      true);
        q->ParamByName(QStringLiteral("p"))->SetAsString(AParam);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->AsString(0);
        return r;
    }

    QList<QPointer<TFoBase>> windows;
};

TEST_F(ListeBcomLiv, OrdersWithWhatTheirDeliveriesBrought) {
    // The cast is there because PostgreSQL rounds to a number of decimals only for numeric. The
    // last part prints as true or false and tells whether the order belongs to a group of linked
    // documents, which CC3 does not.
    const char *cols = "numfact || ' ' || round(taux::numeric, 1) || ' ' || (groupe is not null)";
    // CC1 orders 10 A and 5 B and receives the 10 A: 10/15 is 66.7. CC2 gets its 4 of 4, CF1 8 of
    // 20, hence 40. Typeaffich 0 keeps all orders, 1 those below 100, CC3 with its rate of 0
    // included, and 2 the complete ones. Filtering on article B still shows CC1 at 66.7, the rate
    // of the whole order, although no B was delivered.
    const struct {
        const char *nom;
        const char *param;
        QStringList lignes;
    } cas[] = {
        {"every client order",
         R"({"typeclis":1,"typeaffich":0})",
         {"CC1 66.7 true", "CC2 100.0 true", "CC3 0.0 false"}},
        {"still to deliver, an order without lines among them",
         R"({"typeclis":1,"typeaffich":1})",
         {"CC1 66.7 true", "CC3 0.0 false"}},
        {"fully delivered", R"({"typeclis":1,"typeaffich":2})", {"CC2 100.0 true"}},
        {"supplier orders", R"({"typeclis":2})", {"CF1 40.0 true"}},
        {"orders holding an article",
         R"({"typeclis":1,"codearts":"00000000-0000-7000-8002-0000000000a2"})",
         {"CC1 66.7 true"}},
        {"a third party",
         R"({"typeclis":1,"codeclis":"00000000-0000-7000-8004-000000000002"})",
         {"CC2 100.0 true"}},
        {"dates",
         R"({"typeclis":1,"datedeb":"2026-03-02T00:00:00","datefin":"2026-03-02T23:59:59"})",
         {"CC2 100.0 true"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Appel("docboncommandeliv", QString::fromUtf8(c.param), cols), c.lignes);
    }
    const char *lignes = "codearticle || ' ' || quntcomm || ' ' || quntlivre || ' ' || quntrest";
    // One row per line of the order: 10 A ordered and delivered leave 0, 5 B with nothing
    // delivered leave 5. An article filter, in the next call, drops the other lines without
    // changing these figures.
    EXPECT_EQ(Appel("docbcomartdetail",
                    QStringLiteral(R"({"typeclis":1,"codefact":"%1"})").arg(GuidToText(GSuivi(CC1))), lignes),
              (QStringList{"A 10 10 0", "B 5 0 5"}));
    EXPECT_EQ(Appel("docbcomartdetail",
                    QStringLiteral(R"({"typeclis":1,"codefact":"%1","codearts":"%2"})")
                        .arg(GuidToText(GSuivi(CC1)), GuidToText(GSuivi(ArtB))),
                    lignes),
              (QStringList{"B 5 0 5"}));
    // The id exists, but the kind is checked as well: asking for CC1 as a supplier order gives no
    // rows rather than the client order's lines.
    EXPECT_TRUE(Appel("docbcomartdetail",
                      QStringLiteral(R"({"typeclis":2,"codefact":"%1"})").arg(GuidToText(GSuivi(CC1))),
                      lignes)
                    .isEmpty())
        << "a client order is not a supplier order";
}

TEST_F(ListeBcomLiv, TheParametersCarryTheFiltersInTheirOrder) {
    TBcomLivInfoParams p;
    p.SetTypeX(2);
    p.codeart = GSuivi(ArtA);
    p.AfficheBc = 1;
    // The comparison is on text, so the order of the keys is fixed too, and unset filters appear
    // as null. The article in codeart goes out as "codearts" and AfficheBc as "typeaffich".
    EXPECT_EQ(
        ParametreSuiviCommandes(p)->ToJson(),
        QStringLiteral(R"({"typeclis":2,"codeclis":null,"catclis":null,"catfacts":null,)"
                       R"("codearts":"00000000-0000-7000-8002-0000000000a1","mags":null,"datedeb":null,)"
                       R"("datefin":null,"codeperiode":null,"idcess":null,"typeaffich":1})"));
    // The lines receive the order, the article, the kind and the period, but neither the dates nor
    // the delivery state: those choose which orders are listed, not which of their lines are
    // shown.
    EXPECT_EQ(ParametreDetailCommande(p, GSuivi(CC1))->ToJson(),
              QStringLiteral(
                  R"({"codefact":"00000000-0000-7000-8007-000000000001",)"
                  R"("codearts":"00000000-0000-7000-8002-0000000000a1","typeclis":2,"codeperiode":null})"));
    TBcomLivInfoParams autre;
    autre.SetTypeX(1);
    EXPECT_FALSE(autre.Compare(p)) << "one window per kind";
    // Now only the kind agrees, while p also has an article and a delivery state that this object
    // lacks. Compare must still say yes, so a difference in filters does not lead to a second
    // window.
    autre.SetTypeX(2);
    EXPECT_TRUE(autre.Compare(p));
}

TEST_F(ListeBcomLiv, TheLinesFollowTheFocusedOrder) {
    TFrSuiviEssai *f = Ouvrir(1);
    EXPECT_EQ(f->TitleForm(), QStringLiteral("Suivi des commandes clients"));
    EXPECT_EQ(f->btAjouter()->ItemCount(), 1) << "one entry per client order category";
    TKv7PgSqlGridView *v = f->view();
    ASSERT_EQ(ColonneSuiviEssai(v, "NUMFACT"), (QStringList{"CC1", "CC2", "CC3"}));
    // The focus is set explicitly, as the lines and CodeFact depend on it and not on the
    // selection.
    v->DataController()->SetFocusedRecordIndex(0);
    EXPECT_EQ(f->CodeFact(), GSuivi(CC1));
    // Columns are found by the view's object name followed by the field, while values are read by
    // the field alone. The displayed text has two decimals, 66.67%, where the SQL test above
    // rounds to one.
    TGridColumn *taux = v->ColByName(v->objectName() + QStringLiteral("TAUX"));
    ASSERT_NE(taux, nullptr);
    EXPECT_EQ(taux->DisplayText(v->GetValueByColName(QStringLiteral("TAUX"), 0), 0),
              QStringLiteral("66.67%"));
    // The lines view was not refreshed by the test: moving the focus to CC1 is what fills it with
    // the remainders of A and B.
    EXPECT_EQ(ColonneSuiviEssai(f->ViewBL(), "QUNTREST"), (QStringList{"0", "5"}));

    // A tiers category filters; "Toutes les catégories" clears the filter.
    ASSERT_GE(f->CatClient()->ItemCount(), 2);
    EXPECT_EQ(f->CatClient()->ItemText(0), QStringLiteral("Toutes les catégories"));
    f->CatClient()->SetItemIndex(1);
    EXPECT_EQ(f->GetInfoParams()->catcli, GSuivi(CatClients));
    f->CatClient()->SetItemIndex(0);
    EXPECT_TRUE(f->GetInfoParams()->catcli.IsEmpty());
    EXPECT_EQ(ColonneSuiviEssai(v, "NUMFACT"), (QStringList{"CC1", "CC2", "CC3"}));
    // Changing the category reloaded the orders twice, so the focus is put back on CC1 before its
    // lines are used.
    v->DataController()->SetFocusedRecordIndex(0);

    // A line opens its order on its article.
    f->ViewBL()->DataController()->SetFocusedRecordIndex(1);
    f->ViewBLDblClick();
    ASSERT_EQ(f->Ouverts.size(), 1);
    EXPECT_EQ(f->Ouverts[0], qMakePair(GSuivi(CC1), GSuivi(ArtB)));

    // "Fully delivered" leaves no order with lines to show under CC1.
    f->cbAffBcoml()->SetItemIndex(2);
    EXPECT_EQ(f->GetInfoParams()->AfficheBc, 2);
    EXPECT_EQ(ColonneSuiviEssai(v, "NUMFACT"), (QStringList{"CC2"}));
    // The state filter is still on "fully delivered", and neither order of client C1 qualifies:
    // CC1 is at 66.7 and CC3 at 0. The list becomes empty, which must also clear the lines instead
    // of leaving those of the previously focused order.
    f->Clients()->SetKeyFieldValue(GuidToText(GSuivi("{00000000-0000-7000-8004-000000000001}")));
    f->ClientsPropertiesSelectRecord(false);
    EXPECT_EQ(v->DataController()->RecordCount(), 0);
    EXPECT_TRUE(f->CodeFact().IsEmpty());
    EXPECT_EQ(f->ViewBL()->DataController()->RecordCount(), 0) << "no focused order: no lines";
}

TEST_F(ListeBcomLiv, SuppliersHaveTheirTitleAndTheirOrders) {
    TFrSuiviEssai *f = Ouvrir(2);
    EXPECT_EQ(f->TitleForm(), QStringLiteral("Suivi des commandes fournisseurs"));
    EXPECT_EQ(ColonneSuiviEssai(f->view(), "NUMFACT"), (QStringList{"CF1"}));
    // The expected value is read from the registry rather than written as a number, so the test
    // follows the dossier's definition.
    EXPECT_EQ(f->TypeOperArticles(), TMetadataRegistry::GetInstance()->GetOperTypeDocArt(3));
}

TEST_F(ListeBcomLiv, EditingOpensTheSelectedOrdersAskingFromThreeOn) {
    // CC1 and CC2 hold article A and CC3 has no line at all, which leaves exactly two orders: the
    // largest number that opens without a question.
    TFrSuiviEssai *f = Ouvrir(1, [](TBcomLivInfoParams &p) { p.codeart = GSuivi(ArtA); });
    TKv7PgSqlGridView *v = f->view();
    TGridDataController *dc = v->DataController();
    ASSERT_EQ(dc->RecordCount(), 2) << "the orders holding A";
    TScriptedPrompts prompts;
    dc->ClearSelection();
    dc->SelectAll();
    f->btEditClick();
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "two documents: no question";
    ASSERT_EQ(f->Ouverts.size(), 2);
    EXPECT_EQ(f->Ouverts[0].second, GSuivi(ArtA)) << "each opens on the article of the filter";

    f->Ouverts.clear();
    // A filter written straight into the parameters does not reload the list, unlike a choice made
    // in a combo. The refresh brings CC3 back, and with three orders the question becomes due.
    f->GetInfoParams()->codeart = TGUID::Empty();
    f->bActualiserClick();
    ASSERT_EQ(dc->RecordCount(), 3);
    dc->SelectAll();
    // Answers are queued before the click because the question is put during it. Refusing must
    // open nothing at all, not just stop after the first document.
    prompts.Add(TPromptResult::No);
    f->btEditClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Vous allez ouvrir 3 documents. Confirmer ?"));
    EXPECT_TRUE(f->Ouverts.isEmpty());
    // Two answers are needed this time, in this order: Yes to the question, then OK to the closing
    // message. Asked keeps everything since the start of the test, so 1 + 2 gives the 3 checked
    // below.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->btEditClick();
    EXPECT_EQ(f->Ouverts.size(), 3);
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[2].Text, QStringLiteral("Opération terminée avec succès"));

    // Nothing selected: the order the user is on, never the whole list.
    f->Ouverts.clear();
    dc->ClearSelection();
    dc->SetFocusedRecordIndex(1);
    // Cleared a second time in case moving the focus selected the row. The test needs a focused
    // row and an empty selection to show that the edit falls back on the focus.
    dc->ClearSelection();
    f->btEditClick();
    ASSERT_EQ(f->Ouverts.size(), 1);
    EXPECT_EQ(f->Ouverts[0].first, v->GetGuidByColName(QStringLiteral("id"), 1));
    // The count is unchanged: opening a single order brings neither the question nor the closing
    // message.
    EXPECT_EQ(prompts.Asked().size(), 3);
}

TEST_F(ListeBcomLiv, RecalculatingLinksAsksAndNoChangesNothing) {
    // The exercise is given on opening so that the recalculation has a period to work on and the
    // test reaches the confirmation.
    TFrSuiviEssai *f = Ouvrir(
        1, [](TBcomLivInfoParams &p) { p.SetCodePeriode(GSuivi("{00000000-0000-7000-8000-000000002026}")); });
    TScriptedPrompts prompts;
    const int avant = f->Actualisations;
    prompts.Add(TPromptResult::No);
    f->updblnfClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Mise à jour des liaisons document\rConfirmer s.v.p ..."));
    // No refresh after a refusal, which shows that the handler stopped at the question.
    EXPECT_EQ(f->Actualisations, avant);
    prompts.Add(TPromptResult::Yes);
    // The second button leads to one refresh. The list is then the same three orders, so
    // recalculating the links neither loses an order nor repeats one.
    f->grpblfactClick();
    EXPECT_EQ(f->Actualisations, avant + 1);
    EXPECT_EQ(ColonneSuiviEssai(f->view(), "NUMFACT"), (QStringList{"CC1", "CC2", "CC3"}));
}
