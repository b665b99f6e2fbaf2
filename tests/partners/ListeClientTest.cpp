// The third-party list against a real dossier, offscreen: the JSON parameter of LISTECLIENTS and
// the function itself with the balances kept from the documents, the filters, the chooser's
// result, which open window is brought forward, and what the actions open.

#include "partners/ListeClient.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "framework/KindFilterCombos.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Two exercises; client categories A and B (kind 1), a supplier category (kind 2), a mixed one
// (kind 3); two stores, a price category, two account categories (the main one serves the
// client payment category); clients C1 (A, store M1, tariff T), C2 (B), C3 (A, inactive), a
// supplier F1, a mixed X1 and a commercial K following C2.
const char *const P2026 = "{00000000-0000-7000-8000-000000002026}";
const char *const P2025 = "{00000000-0000-7000-8000-000000002025}";
const char *const CatA = "{00000000-0000-7000-8008-000000000001}";
const char *const CatB = "{00000000-0000-7000-8008-000000000002}";
const char *const M1 = "{00000000-0000-7000-8001-000000000001}";
const char *const T1 = "{00000000-0000-7000-800b-000000000001}";
const char *const CC1 = "{00000000-0000-7000-800c-000000000001}";
const char *const CC2 = "{00000000-0000-7000-800c-000000000002}";
const char *const C1 = "{00000000-0000-7000-8004-000000000001}";
const char *const C2 = "{00000000-0000-7000-8004-000000000002}";
const char *const C3 = "{00000000-0000-7000-8004-000000000003}";
const char *const F1 = "{00000000-0000-7000-8004-000000000005}";
const char *const X1 = "{00000000-0000-7000-8004-000000000006}";
const char *const K = "{00000000-0000-7000-8004-000000000004}";
const char *const CatFV = "{00000000-0000-7000-8003-000000000001}";

// Run once for the whole suite. The ids repeat the constants above without their braces, so a
// change to one has to be made in the other. The exercises already in the dossier are deleted
// first, which leaves 2026 open and 2025 closed.
const char *const Fixture =
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false),"
    " ('00000000-0000-7000-8000-000000002025', 'Exercice 2025', '2025-01-01', '2025-12-31 23:59:59', false, "
    "true);"
    "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central'),"
    " ('00000000-0000-7000-8001-000000000002', 'Annexe');"
    "insert into catprix (id, categorie) values ('00000000-0000-7000-800b-000000000001', 'Gros');"
    "insert into catclient (id, categorie, typex) values"
    " ('00000000-0000-7000-8008-000000000001', 'Clients A', 1),"
    " ('00000000-0000-7000-8008-000000000002', 'Clients B', 1),"
    " ('00000000-0000-7000-8008-000000000003', 'Fournisseurs', 2),"
    " ('00000000-0000-7000-8008-000000000004', 'Mixtes', 3);"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000002', 'Règlement', 13),"
    " ('00000000-0000-7000-8003-000000000003', 'Achat', 3);"
    "insert into catcomptecli (id, categorie) values ('00000000-0000-7000-800c-000000000001', 'Principal'),"
    " ('00000000-0000-7000-800c-000000000002', 'Cautions'), ('00000000-0000-7000-800c-000000000003', "
    "'Général');"
    "insert into doccomptecli (codecat_id, catfact_id) values"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000002'),"
    " ('00000000-0000-7000-800c-000000000003', '00000000-0000-7000-8003-000000000001'),"
    " ('00000000-0000-7000-800c-000000000003', '00000000-0000-7000-8003-000000000003');"
    "insert into client (id, typex, iscommercial, codeclient, raisonsociale, ville, codecat_id, mag_id, "
    "codecatprix_id, isactif) values"
    " ('00000000-0000-7000-8004-000000000001', 1, false, 'C1', 'Client Un', 'Blida', "
    "'00000000-0000-7000-8008-000000000001', '00000000-0000-7000-8001-000000000001', "
    "'00000000-0000-7000-800b-000000000001', true),"
    " ('00000000-0000-7000-8004-000000000002', 1, false, 'C2', 'Client Deux', 'Blida', "
    "'00000000-0000-7000-8008-000000000002', null, null, true),"
    " ('00000000-0000-7000-8004-000000000003', 1, false, 'C3', 'Client Trois', 'Blida', "
    "'00000000-0000-7000-8008-000000000001', null, null, false),"
    " ('00000000-0000-7000-8004-000000000005', 2, false, 'F1', 'Fournisseur Un', 'Oran', "
    "'00000000-0000-7000-8008-000000000003', null, null, true),"
    " ('00000000-0000-7000-8004-000000000006', 3, false, 'X1', 'Mixte Un', 'Oran', "
    "'00000000-0000-7000-8008-000000000004', null, null, true),"
    " ('00000000-0000-7000-8004-000000000004', 7, true, 'K', 'Commercial', 'Alger', null, null, null, true);"
    "insert into lienclicom (codecli_id, commercial_id) values"
    " ('00000000-0000-7000-8004-000000000002', '00000000-0000-7000-8004-000000000004');"
    // C1: invoice 100 paid 40 in 2026, payment 25 in the main account; invoice 10 in 2025.
    // X1: purchase invoice 70, so the mixed third party owes nothing and is owed 70.
    "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, ttc, montantpaye, "
    "codeperiode_id) "
    "values"
    " (1, '00000000-0000-7000-8003-000000000001', 'FV-1', '2026-03-01', "
    "'00000000-0000-7000-8004-000000000001', "
    "100, 40, '00000000-0000-7000-8000-000000002026'),"
    " (13, '00000000-0000-7000-8003-000000000002', 'RG-1', '2026-03-10', "
    "'00000000-0000-7000-8004-000000000001', "
    "25, 0, '00000000-0000-7000-8000-000000002026'),"
    " (1, '00000000-0000-7000-8003-000000000001', 'FV-0', '2025-06-01', "
    "'00000000-0000-7000-8004-000000000001', "
    "10, 0, '00000000-0000-7000-8000-000000002025'),"
    " (3, '00000000-0000-7000-8003-000000000003', 'FA-1', '2026-04-01', "
    "'00000000-0000-7000-8004-000000000006', "
    "70, 0, '00000000-0000-7000-8000-000000002026');";

// The list with what its actions open recorded instead.
class TFrListeEssai : public TFrKvListeClient {
public:
    using TFrKvListeClient::TFrKvListeClient;
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvListeClient::Actualiser(AId);
    }
    int Actualisations = 0;
    // One line per call: a word for what was opened, then the arguments. Comparing the whole list
    // checks the action, its arguments and the order of the calls together.
    QStringList Ouvert;
    // The answer ChoisirCatCompte gives. Empty stands for a user who gives up.
    TGUID CompteChoisi;

protected:
    void OuvrirFiche(const TGUID &AId, const TGUID &ACodeCat) override {
        Ouvert << QStringLiteral("fiche %1 %2").arg(GuidToText(AId), GuidToText(ACodeCat));
    }
    void NouvelleFiche(const TGUID &ACodeCat) override {
        Ouvert << QStringLiteral("nouvelle %1").arg(GuidToText(ACodeCat));
    }
    void OuvrirDocuments(const TGUID &ATiers, int ATypeOperDoc) override {
        Ouvert << QStringLiteral("documents %1 %2").arg(GuidToText(ATiers)).arg(ATypeOperDoc);
    }
    void NouveauDocument(const TGUID &ACodeCat, const TGUID &ATiers) override {
        Ouvert << QStringLiteral("document %1 %2").arg(GuidToText(ACodeCat), GuidToText(ATiers));
    }
    // AClient is written as a number, so the expected lines end in 1 for a client.
    void NouveauReglement(const TGUID &ATiers, const TGUID &ACatCompte, bool AClient) override {
        Ouvert << QStringLiteral("reglement %1 %2 %3")
                      .arg(GuidToText(ATiers), GuidToText(ACatCompte))
                      .arg(AClient);
    }
    // The second argument is left out of the line: the test settles which third party the
    // statement is for and nothing more.
    void OuvrirCompte(const TGUID &ATiers, const TGUID &) override {
        Ouvert << QStringLiteral("compte %1").arg(GuidToText(ATiers));
    }
    // The question is noted as well as the payment, so the list shows whether the account was
    // asked for and that this came first.
    TGUID ChoisirCatCompte() override {
        Ouvert << QStringLiteral("choix compte");
        return CompteChoisi;
    }
};

// Builds the recording frame in place of the real one, which makes the cast in Ouvrir valid.
class TFoListeEssai : public TFoKvListeClient {
public:
    using TFoKvListeClient::TFoKvListeClient;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

// Read in record order, so a comparison with an expected list checks the sort as well as the
// content.
QStringList Codes(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("CODECLIENT"), i).toString();
    return r;
}

// Gives the record index, not the row on screen, which differs once the grid is grouped. It is -1
// when the code is not in the list.
int Ligne(TKv7PgSqlGridView *v, const char *ACode) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("CODECLIENT"), i).toString() == QLatin1String(ACode))
            return i;
    return -1;
}

// The column list is pasted into the statement, so it has to be a constant of the test. The JSON
// goes in as a parameter. Each row becomes its columns joined by a space, so an empty last column
// shows as a trailing space.
QStringList Appel(const char *AJson, const char *AColonnes = "codeclient") {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT %1 FROM LISTECLIENTS(:param)").arg(QLatin1String(AColonnes)), true);
    q->ParamByName(QStringLiteral("param"))->SetAsString(QString::fromUtf8(AJson));
    QStringList r;
    for (q->Execute(); !q->Eof(); q->Next()) {
        QStringList ligne;
        for (int i = 0; i < q->FieldCount(); ++i)
            ligne << q->AsString(i);
        r << ligne.join(QLatin1Char(' '));
    }
    return r;
}

} // namespace

// The rows of Fixture are shared by all the tests here, so a test that changes them does so
// between "begin" and "rollback".
class ListeClient : public PgDossierTest {
protected:
    // This hides the static function of the base class, so that one has to be called by name. An
    // empty DbName() means there is no database to fill.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(Fixture));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Window settings kept from an earlier test could change the columns or the sort of the
        // grid, so each test starts without them.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        SessionRights::SetNoSession();
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    void TearDown() override {
        delete window.data();
        PgDossierTest::TearDown();
    }

    // AFill sets the parameters before the window is created, since the list is already loaded
    // when Create returns. The call comes back with AModal true as well, so a chooser test goes on
    // to drive the frame itself.
    TFrListeEssai *Ouvrir(const std::function<void(TListeClientInfoParams &)> &AFill, bool AModal = false) {
        TListeClientInfoParams p;
        AFill(p);
        window =
            TFoBase::Create<TFoListeEssai>(nullptr, &p, AModal, InfoParamsClassOf<TListeClientInfoParams>());
        return static_cast<TFrListeEssai *>(window->GetFrame());
    }
    // 301 is the clients' family: it takes in kind 1 and the mixed kind 3, so X1 is listed and F1
    // is not.
    TFrListeEssai *Clients() {
        return Ouvrir([](TListeClientInfoParams &p) { p.SetTypeOper(301); });
    }

    // Becomes null by itself if the window is destroyed during the test, which keeps the delete in
    // TearDown valid.
    QPointer<TFoBase> window;
};

// ---- the parameter and the function

TEST_F(ListeClient, TheParameterCarriesTheKindOrTheFamilyAndTheActivity) {
    struct Cas {
        const char *nom;
        int typeoper;
        // An empty typex means the setter is not called at all, which is a different case from a
        // kind set to 0.
        std::optional<int> typex, actif;
        QString json;
    };
    // A kind above 0 takes the place of the family in "typeoper": 301 with kind 3 sends 3 in both
    // keys. Kind 0 keeps the family, so 302 stays 302. The activity goes out as O for 1, N for 2,
    // and A for 3 or when it is not set.
    const Cas cas[] = {
        {"family, nothing else", 301, std::nullopt, std::nullopt,
         R"({"codeperiode":"00000000-0000-7000-8000-000000002026","catcompte":null,"typeoper":301,"catcli":null,)"
         R"("catprix":null,"commercial":null,"mag":null,"typex":0,"actif":"A"})"},
        {"a kind replaces the family", 301, 3, 1,
         R"({"codeperiode":"00000000-0000-7000-8000-000000002026","catcompte":null,"typeoper":3,"catcli":null,)"
         R"("catprix":null,"commercial":null,"mag":null,"typex":3,"actif":"O"})"},
        {"kind 0 is the family", 302, 0, 2,
         R"({"codeperiode":"00000000-0000-7000-8000-000000002026","catcompte":null,"typeoper":302,"catcli":null,)"
         R"("catprix":null,"commercial":null,"mag":null,"typex":0,"actif":"N"})"},
        {"every other activity sends all", 300, std::nullopt, 3,
         R"({"codeperiode":"00000000-0000-7000-8000-000000002026","catcompte":null,"typeoper":300,"catcli":null,)"
         R"("catprix":null,"commercial":null,"mag":null,"typex":0,"actif":"A"})"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TListeClientInfoParams p;
        p.SetCodePeriode(G(P2026));
        p.SetTypeOper(c.typeoper);
        if (c.typex)
            p.SetTypeX(*c.typex);
        p.Actif = c.actif;
        // The text is compared whole, so the order of the keys and the nulls for unset filters
        // count too.
        EXPECT_EQ(ParametreListeClients(p)->ToJson(), c.json);
    }
}

TEST_F(ListeClient, ListeClientsHonoursEachKeyAndReadsTheBalanceOfTheExerciseAndAccount) {
    // The ids keep the form GuidToText gives them, which the uuid input of PostgreSQL also reads
    // when there are braces.
    const auto g = [](const char *s) { return GuidToText(G(s)); };
    struct Cas {
        const char *nom;
        QString json;
        QStringList lignes;
    };
    const QString p26 = g(P2026);
    // Rows come by name: Client Deux, Client Trois, Client Un, Mixte Un. C1 has 100 - 40 - 25 = 35
    // in 2026, and 45 with the 10 of 2025. The purchase of 70 counts against X1. The main account
    // is linked to the payment category alone, so it shows -25 for C1 and 0 for X1. The second
    // account has no category linked to it, hence zeros.
    const Cas cas[] = {
        {"clients of 2026, every account: 100 - 40 - 25",
         QStringLiteral(R"({"typeoper":301,"codeperiode":"%1"})").arg(p26),
         {"C2 0", "C3 0", "C1 35", "X1 -70"}},
        {"every exercise adds the 2025 invoice", R"({"typeoper":301})", {"C2 0", "C3 0", "C1 45", "X1 -70"}},
        {"the main account holds the payment only",
         QStringLiteral(R"({"typeoper":301,"codeperiode":"%1","catcompte":"%2"})").arg(p26, g(CC1)),
         {"C2 0", "C3 0", "C1 -25", "X1 0"}},
        {"an account without movements",
         QStringLiteral(R"({"typeoper":301,"catcompte":"%1"})").arg(g(CC2)),
         {"C2 0", "C3 0", "C1 0", "X1 0"}},
        {"one kind", R"({"typeoper":3,"typex":3})", {"X1 -70"}},
        {"suppliers' family", R"({"typeoper":302})", {"F1 0", "X1 -70"}},
        {"active only", R"({"typeoper":301,"actif":"O"})", {"C2 0", "C1 45", "X1 -70"}},
        {"inactive only", R"({"typeoper":301,"actif":"N"})", {"C3 0"}},
        {"category", QStringLiteral(R"({"typeoper":301,"catcli":"%1"})").arg(g(CatA)), {"C3 0", "C1 45"}},
        {"price category", QStringLiteral(R"({"typeoper":301,"catprix":"%1"})").arg(g(T1)), {"C1 45"}},
        {"store", QStringLiteral(R"({"typeoper":301,"mag":"%1"})").arg(g(M1)), {"C1 45"}},
        {"commercial", QStringLiteral(R"({"typeoper":301,"commercial":"%1"})").arg(g(K)), {"C2 0"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Joined into a single string, so that a failure prints the two lists in readable form.
        EXPECT_EQ(
            Appel(c.json.toUtf8().constData(), "codeclient, soldefinal").join(QLatin1Char('|')).toStdString(),
            c.lignes.join(QLatin1Char('|')).toStdString());
    }
    // C3 is the one inactive client, so a single row comes back, with its category A and its kind
    // 1.
    EXPECT_EQ(
        Appel(R"({"typeoper":301,"actif":"N"})", "id, codecat, typex, isactif").join(QString()).toStdString(),
        (QStringLiteral("%1 %2 1 N")
             .arg(GuidToText(G(C3)).toLower(), GuidToText(G(CatA)).toLower())
             .toStdString()))
        << "ids as uuid text, the kind and the activity";
    // Category A gives C3 and then C1, so the last row is C1: invoice of 1 March, payment of 10
    // March, and the age of the debt counted from the invoice. The line ends in a space because C1
    // has no commercial and the name is empty.
    EXPECT_EQ(Appel(QStringLiteral(R"({"typeoper":301,"codeperiode":"%1","catcli":"%2"})")
                        .arg(p26, g(CatA))
                        .toUtf8()
                        .constData(),
                    "codeclient, derdatefact, derdateregl, agecreance, nomcomm")
                  .last()
                  .toStdString(),
              "C1 01/03/2026 10/03/2026 01/03/2026 ");
}

TEST_F(ListeClient, BalancesFollowTheDocumentsWrittenChangedAndDeleted) {
    // The steps below build on one another within this transaction, and the rollback at the end
    // gives the other tests their documents back.
    db->ExecuteDirect(QStringLiteral("begin"));
    // Active clients of kind 1 in category A: C3 is inactive, so C1 is the one row and first() is
    // its balance.
    const char *json = R"({"typeoper":1,"typex":1,"codeperiode":"00000000-0000-7000-8000-000000002026",)"
                       R"("catcli":"00000000-0000-7000-8008-000000000001","actif":"O"})";
    auto solde = [&] { return Appel(json, "codeclient, soldefinal").first(); };
    EXPECT_EQ(solde(), QStringLiteral("C1 35"));
    // A payment of 15 by C1, with C2 as its representative: 35 - 15 = 20.
    db->ExecuteDirect(QStringLiteral(
        "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, coderep_id, ttc, "
        "codeperiode_id) "
        "values ('00000000-0000-7000-8007-0000000000aa', 13, '00000000-0000-7000-8003-000000000002', 'RG-2', "
        "'2026-05-01', '00000000-0000-7000-8004-000000000001', '00000000-0000-7000-8004-000000000002', 15, "
        "'00000000-0000-7000-8000-000000002026')"));
    EXPECT_EQ(solde(), QStringLiteral("C1 20"));
    // The amount goes from 15 to 35. The balance must move by the difference, 35 - 35 = 0. Taking
    // the new amount off on top of the old one would give -15.
    db->ExecuteDirect(
        QStringLiteral("update facture set ttc = 35 where id = '00000000-0000-7000-8007-0000000000aa'"));
    EXPECT_EQ(solde(), QStringLiteral("C1 0"));
    // The representative's balance is a row of its own, marked isrep. It must hold the amount as
    // changed, -35, and not the first 15.
    auto rep = TKvPgSql::CreateRead(
        QStringLiteral("SELECT solde FROM soldeactuel WHERE codecli_id = :c AND isrep"), true);
    rep->ParamByName(QStringLiteral("c"))->SetAsGuid(G(C2));
    rep->Execute();
    ASSERT_FALSE(rep->Eof()) << "the representative's own account moves too";
    EXPECT_EQ(rep->AsFloat64(0), -35);
    rep->Close();
    // A document marked as deleted stays in the table but no longer counts, so the 35 paid comes
    // back to the balance.
    db->ExecuteDirect(QStringLiteral(
        "update facture set datesuppression = now() where id = '00000000-0000-7000-8007-0000000000aa'"));
    EXPECT_EQ(solde(), QStringLiteral("C1 35"));
    // A real delete has to be followed too. FV-1 stood for 100 - 40 = 60, and 35 - 60 = -25 leaves
    // the payment RG-1 alone.
    db->ExecuteDirect(QStringLiteral("delete from facture where numfact = 'FV-1'"));
    EXPECT_EQ(solde(), QStringLiteral("C1 -25"));
    db->ExecuteDirect(QStringLiteral("rollback"));
}

// ---- the list

TEST_F(ListeClient, OpensOnTheFamilyWithEveryThirdPartyOfItAndAllActivities) {
    TFrListeEssai *f = Clients();
    EXPECT_EQ(f->TypeTiers()->ItemIndex(), 0) << "the family's entry";
    EXPECT_EQ(TypexCombo(f->TypeTiers(), 0), 0);
    EXPECT_EQ(f->ActifClient()->ItemText(f->ActifClient()->ItemIndex()), QStringLiteral("3.- Tous"));
    EXPECT_EQ(Codes(f->view()), (QStringList{"C2", "C3", "C1", "X1"})) << "by name";
    // Kind 0 with family 301: the title is that of the family, not of one kind.
    EXPECT_EQ(window->windowTitle(), TMetadataRegistry::GetInstance()->GetCliTitleType(0, 301));

    struct Cas {
        const char *nom;
        std::function<void()> action;
        QStringList codes;
    };
    // The cases run in order on the same window and each keeps the filters set before it. "Active"
    // stays on from the first one, which is why C3 is missing when the list goes back to the
    // family, and category B then leaves C2 alone.
    const Cas cas[] = {
        {"active ones", [f] { f->ActifClient()->SetItemIndex(0); }, {"C2", "C1", "X1"}},
        {"the mixed kind",
         [f] {
             // The entry is looked up by its kind, so the test does not depend on its place in the
             // list.
             for (int i = 0; i < f->TypeTiers()->ItemCount(); ++i)
                 if (TypexCombo(f->TypeTiers(), i) == 3)
                     f->TypeTiers()->SetItemIndex(i);
         },
         {"X1"}},
        {"back to the family", [f] { f->TypeTiers()->SetItemIndex(0); }, {"C2", "C1", "X1"}},
        {"a category",
         [f] {
             for (int i = 0; i < f->catclients()->ItemCount(); ++i)
                 if (GetComboItemGuid(f->catclients(), i) == G(CatB))
                     f->catclients()->SetItemIndex(i);
         },
         {"C2"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        c.action();
        EXPECT_EQ(Codes(f->view()), c.codes);
    }
    // The family's entry is still selected after the last case, so the parameter must carry kind 0
    // again and not the 3 chosen on the way.
    EXPECT_EQ(ParametreListeClients(*f->GetInfoParams())->ToJson().contains(QStringLiteral("\"typex\":0")),
              true);
}

TEST_F(ListeClient, TheCommercialChooserShowsOnlyWhileACommercialLives) {
    TFrListeEssai *f = Clients();
    EXPECT_TRUE(f->ItemCommerciale()->isVisible());
    db->ExecuteDirect(QStringLiteral("begin"));
    // K is the one third party of kind 7, so this leaves no living commercial. The refresh that
    // follows must see it from inside the open transaction.
    db->ExecuteDirect(QStringLiteral("update client set datesuppression = now() where typex = 7"));
    f->bActualiserClick();
    // Read before the rollback and checked after it, so the transaction is closed whatever the
    // result.
    const bool visible = f->ItemCommerciale()->isVisible();
    db->ExecuteDirect(QStringLiteral("rollback"));
    EXPECT_FALSE(visible);
}

TEST_F(ListeClient, TheChooserHandsBackTheFocusedThirdPartyOrTheCheckedOnes) {
    // BoutonOk writes the chosen ids here through PCodeClis, so the list must still exist at each
    // call of it.
    QList<TGUID> ids;
    TFrListeEssai *f = Ouvrir(
        [&ids](TListeClientInfoParams &p) {
            p.SetTypeOper(301);
            p.PCodeClis = &ids;
        },
        true);
    TKv7PgSqlGridView *v = f->view();
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "X1"));
    f->BoutonOk();
    const TListeClientInfoParams *p = f->GetInfoParams();
    EXPECT_EQ(p->Id(), G(X1));
    // -1 keeps a kind that was never set apart from kind 0.
    EXPECT_EQ(p->TypeX().value_or(-1), 3);
    EXPECT_EQ(p->CodeCat(), G("{00000000-0000-7000-8008-000000000004}"));
    EXPECT_EQ(p->raisonsociale, QStringLiteral("Mixte Un"));
    EXPECT_EQ(ids, QList<TGUID>{G(X1)}) << "nothing checked: the focused row alone";

    // Grouped by category, the group of category A checked as a whole, and C2 checked alone.
    v->DataController()->GroupBy(v->ColByName(QStringLiteral("CATCLIENT")));
    // With this option, checking a group row checks the records under it, so C1 and C3 are reached
    // without being named.
    v->DataController()->Options().MultiSelectionSyncGroupWithChildren = true;
    int groupe = -1;
    // RowCount takes in the group rows, unlike RecordCount. The group is found by its text and
    // stays at -1 if there is none, which the assertion below stops on.
    for (int r = 0; r < v->DataController()->RowCount(); ++r)
        if (v->DataController()->RowInfo(r).Kind == TGridRowKind::Group &&
            v->DataController()
                ->GroupRowText(v->DataController()->RowInfo(r).Group)
                .contains(QStringLiteral("Clients A")))
            groupe = r;
    ASSERT_GE(groupe, 0);
    // Two kinds of index meet here: SetRowSelected takes a row of the grouped view, SelectRecord
    // takes the record index that Ligne gives.
    v->DataController()->SetRowSelected(groupe, true);
    v->DataController()->SelectRecord(Ligne(v, "C2"), true);
    f->BoutonOk();
    QList<TGUID> attendus{G(C1), G(C3), G(C2)};
    // The order of the ids is not part of the rule, so both lists are sorted first. X1, left by
    // the first BoutonOk, is not among those expected: the second call must replace the list and
    // not add to it.
    std::sort(ids.begin(), ids.end());
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(ids, attendus) << "three data rows, no group row";
}

TEST_F(ListeClient, AsAChooserTheWindowShowsAPageOfTheList) {
    TFrListeEssai *f = Ouvrir([](TListeClientInfoParams &p) { p.SetTypeOper(302); }, true);
    // The height of the viewport means something once the window is shown and its layout events
    // have run. Rows of 20 pixels, for example, ask for at least 200.
    window->show();
    QCoreApplication::processEvents();
    QTableView *t = f->view()->Table();
    EXPECT_GE(t->viewport()->height(), 10 * t->verticalHeader()->defaultSectionSize())
        << "a chooser shows at least ten rows at once";
    window->hide();
}

TEST_F(ListeClient, AnOpenListOfTheSameKindAndCodeIsTheSameList) {
    struct Cas {
        const char *nom;
        int typeoper1, typeoper2;
        std::optional<int> typex1, typex2;
        bool meme;
    };
    // Both the operation code and the kind must match. A kind that is set never equals one that is
    // not, even under the same code.
    const Cas cas[] = {
        {"same family", 301, 301, std::nullopt, std::nullopt, true},
        {"same kind", 300, 300, 2, 2, true},
        {"another kind", 300, 300, 1, 2, false},
        {"kind against none", 300, 300, 1, std::nullopt, false},
        {"clients against suppliers", 301, 302, std::nullopt, std::nullopt, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TListeClientInfoParams a, b;
        a.SetTypeOper(c.typeoper1);
        b.SetTypeOper(c.typeoper2);
        if (c.typex1)
            a.SetTypeX(*c.typex1);
        if (c.typex2)
            b.SetTypeX(*c.typex2);
        EXPECT_EQ(a.Compare(b), c.meme);
    }
}

TEST_F(ListeClient, TheActionsWorkOnTheFocusedThirdParty) {
    TFrListeEssai *f = Clients();
    TKv7PgSqlGridView *v = f->view();
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "C1"));
    const QString c1 = GuidToText(G(C1)), cc1 = GuidToText(G(CC1));
    ASSERT_GT(f->btAddDoc()->ItemCount(), 0) << "the sales categories for a new document";
    // The entry is found by its caption, which is the name Fixture gives to category CatFV.
    // AjouterDocClick must hand on that category's id.
    TBarItem *facture = nullptr;
    for (int i = 0; i < f->btAddDoc()->ItemCount(); ++i)
        if (f->btAddDoc()->Item(i)->Caption() == QStringLiteral("Facture"))
            facture = f->btAddDoc()->Item(i);
    ASSERT_TRUE(facture);
    struct Cas {
        const char *nom;
        std::function<void()> action;
        QStringList ouvert;
    };
    // All six work on C1, the focused row. The last one must ask for the account first and then
    // pass on the answer, so two lines are expected, in that order.
    const Cas cas[] = {
        {"record", [f] { f->btnEditClick(); }, {QStringLiteral("fiche %1 %2").arg(c1, GuidToText(G(CatA)))}},
        {"double click",
         [f] { f->OuvrirEnregistrement(Qt::LeftButton); },
         {QStringLiteral("fiche %1 %2").arg(c1, GuidToText(G(CatA)))}},
        {"documents of the sales family",
         [f] { f->btListeDocClick(); },
         {QStringLiteral("documents %1 101").arg(c1)}},
        {"a new invoice for it",
         [f, facture] { f->AjouterDocClick(facture); },
         {QStringLiteral("document %1 %2").arg(GuidToText(G(CatFV)), c1)}},
        {"account statement", [f] { f->btCompteTiersClick(); }, {QStringLiteral("compte %1").arg(c1)}},
        {"payment, account asked",
         [f] { f->btAdReglementClick(); },
         {QStringLiteral("choix compte"), QStringLiteral("reglement %1 %2 1").arg(c1, cc1)}},
    };
    // Set before the loop because the payment case, the last one, takes its account from here.
    static_cast<TFrListeEssai *>(f)->CompteChoisi = G(CC1);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        f->Ouvert.clear();
        c.action();
        EXPECT_EQ(f->Ouvert, c.ouvert);
    }
    // With an account chosen in the filter, the payment goes there without asking; giving up
    // the choice starts nothing.
    for (int i = 0; i < f->CatCompteCli()->ItemCount(); ++i)
        if (GetComboItemGuid(f->CatCompteCli(), i) == G(CC2))
            f->CatCompteCli()->SetItemIndex(i);
    // Focus is set on C1 again so that the payment does not depend on what the change of filter
    // did to the focused row.
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "C1"));
    f->Ouvert.clear();
    f->btAdReglementClick();
    EXPECT_EQ(f->Ouvert, QStringList{QStringLiteral("reglement %1 %2 1").arg(c1, GuidToText(G(CC2)))});
    // The first entry carries no account, so the payment has to ask again. The empty answer must
    // then end it: the question is recorded and no payment follows.
    f->CatCompteCli()->SetItemIndex(0);
    f->CompteChoisi = TGUID::Empty();
    f->Ouvert.clear();
    f->btAdReglementClick();
    EXPECT_EQ(f->Ouvert, QStringList{QStringLiteral("choix compte")});
}

TEST_F(ListeClient, AFailingListIsMarkedAndLoadsNoMore) {
    // In place before the list opens, because the error comes up during the opening itself.
    TScriptedPrompts prompts;
    // The dossier's owner takes the function away for a moment and puts it back.
    ExecAdmin(QStringLiteral("ALTER FUNCTION listeclients(jsonb) RENAME TO listeclients_ancienne"));
    TFrListeEssai *f = Clients();
    // Put back right after the opening and before any assertion, since a fatal one would leave the
    // test with the function still renamed for those that follow.
    ExecAdmin(QStringLiteral("ALTER FUNCTION listeclients_ancienne(jsonb) RENAME TO listeclients"));
    EXPECT_TRUE(RequeteRenvoieLigne(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'listeclients'")))
        << "the function is back for the other tests";
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")));
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    // The function is back by now, so a new load would bring rows. Zero records and still one
    // prompt show that it is the mark that holds the list back, not a second failure.
    f->ActifClient()->SetItemIndex(0);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_EQ(prompts.Asked().size(), 1) << "no further load while the mark is set";
}

TEST_F(ListeClient, TheAccountNumberColumnGetsTheAccountNameHint) {
    // Notes the names of the columns it is handed. A null column is written as "(aucune)", so a
    // column that is not found shows up as a wrong name in the comparison.
    struct TIndiceEnregistre : IIndiceCompte {
        QStringList Colonnes;
        void Brancher(const QList<TGridColumn *> &AColonnes) override {
            for (TGridColumn *c : AColonnes)
                Colonnes << (c ? c->Name() : QStringLiteral("(aucune)"));
        }
    } indice;
    // The previous hint is kept and put back before the check, because indice is a local object
    // and must not stay installed after the test ends.
    IIndiceCompte *avant = InstallerIndiceCompte(&indice);
    Clients();
    InstallerIndiceCompte(avant);
    EXPECT_EQ(indice.Colonnes, QStringList{QStringLiteral("viewCPNOCOMPTE")});
}
