// The link model and the links list against a real dossier, offscreen: the positions the groups
// take, doclienfact's answer (groups, shades, balance, documents in no group, filters), the JSON
// parameter, the window's parameters and title, the category chooser, the drawing of the bands,
// the choice mode and the recalculation of links.

#include "treasury/ListeBLFact.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// Turns a braced literal into the TGUID that the assertions compare with. The ids below stay plain
// text: SetChamp takes L1 as a string, the other uses go through this conversion.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The fourth group of an id tells its table in the fixture: 8000 periodeclotures, 8003 catfacture,
// 8004 client, 8007 facture, 800b catlienfacture; the last group numbers the row. Nothing ties
// these constants to the SQL text, so an id changed in one place must be changed in the other.
const char *const P2026 = "{00000000-0000-7000-8000-000000002026}";
const char *const CatFV = "{00000000-0000-7000-8003-000000000001}";
const char *const CatBL = "{00000000-0000-7000-8003-000000000002}";
const char *const CatRC = "{00000000-0000-7000-8003-000000000003}";
const char *const C2 = "{00000000-0000-7000-8004-000000000002}";
const char *const L1 = "{00000000-0000-7000-800b-000000000001}"; // BL vers facture, type 5
const char *const L2 = "{00000000-0000-7000-800b-000000000002}"; // Règlement, type 9
const char *const FV1 = "{00000000-0000-7000-8007-000000000001}";

// Sales invoices FV1 (C1, delivered by BL1 and BL2, paid by RC1) and FV2 (C2, delivered by BL4);
// BL3 (C2) is in no group. An order CMD1 delivered by BL1 through a link category that names no
// position. Link type 9 has no description, 12 is not used by any category.
const char *const Fixture =
    "insert into utilisateurs (id, username, nom, actif) values "
    "('00000000-0000-7000-800a-000000000002', current_user, 'Moi', true);"
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false);"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000002', 'Livraison', 1),"
    " ('00000000-0000-7000-8003-000000000003', 'Règlement', 13),"
    " ('00000000-0000-7000-8003-000000000004', 'Commande', 29);"
    "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', 'Clients', "
    "1);"
    "insert into client (id, typex, codeclient, raisonsociale, codecat_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, 'C1', 'Client Un', '00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000002', 1, 'C2', 'Client Deux', "
    "'00000000-0000-7000-8008-000000000001');"
    "insert into typeliendoc (id, typex, categorie, description, typeopercol, typeopercop) values"
    " (9, 4, 'Règlement client', '', 101, 101), (12, 4, 'Versement', 'Versements clients', 101, 101);"
    "insert into catlienfacture (id, typex, categorie, catfact_id, typeliendoc, grpos) values"
    " ('00000000-0000-7000-800b-000000000001', 5, 'BL vers facture', '00000000-0000-7000-8003-000000000001', "
    "5, "
    "'L'),"
    " ('00000000-0000-7000-800b-000000000002', 4, 'Règlement', '00000000-0000-7000-8003-000000000003', 9, "
    "'R'),"
    " ('00000000-0000-7000-800b-000000000003', 1, 'Commande vers BL', "
    "'00000000-0000-7000-8003-000000000002', 1, "
    "null);"
    "insert into doclienfacture (typex, codecat_id, catfact_id, grpos) values"
    " (5, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000002', 'R'),"
    " (4, '00000000-0000-7000-800b-000000000002', '00000000-0000-7000-8003-000000000001', 'L'),"
    " (1, '00000000-0000-7000-800b-000000000003', '00000000-0000-7000-8003-000000000004', null);"
    "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, ttc, codeperiode_id) values"
    " ('00000000-0000-7000-8007-000000000001', 1, '00000000-0000-7000-8003-000000000001', 'FV1', "
    "'2026-03-10', "
    "'00000000-0000-7000-8004-000000000001', 100, '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000002', 1, '00000000-0000-7000-8003-000000000002', 'BL1', "
    "'2026-03-01', "
    "'00000000-0000-7000-8004-000000000001', 60, '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000003', 1, '00000000-0000-7000-8003-000000000002', 'BL2', "
    "'2026-03-02', "
    "'00000000-0000-7000-8004-000000000001', 40, '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000004', 1, '00000000-0000-7000-8003-000000000001', 'FV2', "
    "'2026-03-11', "
    "'00000000-0000-7000-8004-000000000002', 50, '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000005', 1, '00000000-0000-7000-8003-000000000002', 'BL3', "
    "'2026-03-03', "
    "'00000000-0000-7000-8004-000000000002', 30, '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000006', 1, '00000000-0000-7000-8003-000000000002', 'BL4', "
    "'2026-03-04', "
    "'00000000-0000-7000-8004-000000000002', 50, '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000007', 13, '00000000-0000-7000-8003-000000000003', 'RC1', "
    "'2026-03-12', '00000000-0000-7000-8004-000000000001', 100, '00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000008', 29, '00000000-0000-7000-8003-000000000004', 'CMD1', "
    "'2026-02-20', '00000000-0000-7000-8004-000000000001', 60, '00000000-0000-7000-8000-000000002026');"
    "insert into lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id) values"
    " ('00000000-0000-7000-8007-000000000002', '00000000-0000-7000-8007-000000000001', "
    "'00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000003', '00000000-0000-7000-8007-000000000001', "
    "'00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000006', '00000000-0000-7000-8007-000000000004', "
    "'00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8007-000000000007', "
    "'00000000-0000-7000-8000-000000002026'),"
    " ('00000000-0000-7000-8007-000000000008', '00000000-0000-7000-8007-000000000002', "
    "'00000000-0000-7000-8000-000000002026');";

// The real links frame with its two ways out to other windows replaced by recording. Loading,
// filtering and drawing stay those of the base class, so the tests exercise the production code
// and only the opening of documents is cut off.
class TFrLiensEssai : public TFrKvListeBLfact {
public:
    using TFrKvListeBLfact::TFrKvListeBLfact;
    void Actualiser(const TGUID &AId) override {
        // Counted before the base call, so the count says how often a refresh was requested. It
        // runs from the construction of the frame, which is why the tests compare it with a value
        // read just before the action.
        ++Actualisations;
        TFrKvListeBLfact::Actualiser(AId);
    }
    int Actualisations = 0;
    QList<TGUID> Ouverts, Nouveaux;

protected:
    // The base version is deliberately not called: the id is noted and no document window appears.
    // The order of the list is the order in which the frame asked for the documents, and the
    // double-click test compares it.
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
    void NouveauDocument(const TGUID &ACodeCat) override { Nouveaux << ACodeCat; }
};

// Exists only to put TFrLiensEssai inside the window: creation goes through GetFrameClass, so
// overriding it is enough to swap the frame while the window itself behaves as usual. Ouvrir's
// cast relies on this.
class TFoLiensEssai : public TFoKvListeBLFact {
public:
    using TFoKvListeBLFact::TFoKvListeBLFact;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrLiensEssai>();
    }
};

// Text of one column for the loaded records, in the data controller's order. Comparing the whole
// list therefore checks which rows are there, how many, and their sequence; a view without records
// gives an empty list.
QStringList Colonne(TKv7PgSqlGridView *v, const char *ACol) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QLatin1String(ACol), i).toString();
    return r;
}

// Record index of the first row bearing this document number, or -1 when there is none. Callers
// pass the result straight on to the grid, so they must name a document present under the filters
// in force. With link type 5 each number appears once; with several types an invoice such as FV1
// can appear in two groups, and the first one wins.
int Ligne(TKv7PgSqlGridView *v, const char *ANumero) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() == QLatin1String(ANumero))
            return i;
    return -1;
}

} // namespace

class ListeBLFact : public PgDossierTest {
protected:
    // The fixture goes in once for the whole suite, so the tests share its rows. A test that
    // leaves rows behind must clear them itself, as the recalculation test does with
    // taches_executions. An empty DbName means there is no database to fill.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(Fixture));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, not from
        // this one. Without this check the lines below would go on to use a dossier that was not
        // opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stored window parameters would outlive the test that saved them. Emptying the table
        // before each test keeps one window's filters from showing up in the next test's window.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        SessionRights::SetNoSession();
        // The registry is a single instance shared by the whole process, so it is reloaded for
        // each test, after the fixture is in place and before a window reads link types or
        // categories from it.
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    void TearDown() override {
        // The window goes first because its views work on the dossier that the base TearDown then
        // closes. If the test already deleted it, the QPointer is null and the delete does
        // nothing.
        delete window.data();
        PgDossierTest::TearDown();
    }

    // Opens the links window on a set of link types and returns its frame. Only the last window is
    // remembered, so a test that opens another must delete the current one before calling this
    // again; otherwise TearDown would no longer reach the first.
    TFrLiensEssai *Ouvrir(const QString &ATypes, const QString &ATitre = QString(),
                          const std::function<void(TListeBLfactInfoParams &)> &AFill = {}) {
        TListeBLfactInfoParams p;
        p.TypeLiens = ATypes;
        p.Title = ATitre;
        p.SetTypeOper(TypeOperLiens(ATypes));
        // Runs after the set, the title and the operation code are in place, so a test can add
        // filters or override any of the three before the window is created.
        if (AFill)
            AFill(p);
        window =
            TFoBase::Create<TFoLiensEssai>(nullptr, &p, false, InfoParamsClassOf<TListeBLfactInfoParams>());
        // A static cast is enough because TFoLiensEssai always answers TFrLiensEssai as its frame
        // class. With another window class here the cast would compile just as well and be wrong.
        return static_cast<TFrLiensEssai *>(window->GetFrame());
    }

    // doclienfact's rows for a JSON parameter: number, position, band, balance and rate.
    QStringList Doclienfact(const QString &AParam) {
        // No "order by" is added to the query: the sequence of rows is part of what doclienfact
        // answers, and the expected lists check it along with the values.
        auto q = TKvPgSql::CreateRead(QStringLiteral("select numfact, grpos, grpchange, diff, taux "
                                                     "from doclienfact(:p::jsonb)"),
                                      true);
        // The JSON goes in as text and is cast by the server, so a case can leave keys out or give
        // a set that is not numeric, which the window's own parameter builder would not easily
        // produce.
        q->ParamByName(QStringLiteral("p"))->SetAsString(AParam);
        q->Execute();
        QStringList r;
        while (!q->Eof()) {
            // The first arg call fills %1 and %2 together, and each later one takes the lowest
            // marker left. Doubles use Qt's default short format, so 100.0 is written "100" and
            // -60.0 "-60", as in the expected rows.
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(q->AsString(0), q->AsString(1))
                     .arg(q->AsInt32(2))
                     .arg(q->AsFloat64(3))
                     .arg(q->AsFloat64(4));
            q->Next();
        }
        return r;
    }

    // A QPointer rather than a plain pointer: it turns null when the window is destroyed, so a
    // test may delete its window early and TearDown can still delete unconditionally.
    QPointer<TFoBase> window;
};

// ---- the link model

TEST_F(ListeBLFact, GroupMembersTakeTheirCategorysPositionOrTheirKindsOne) {
    // The fixture writes only lienfact, so the memberships read here were derived from those links
    // by the database. Its five links give nine rows: FV1 with BL1 and BL2 makes three, FV2 with
    // BL4 two, RC1 with FV1 two and BL1 with CMD1 two. FV1 counts once in its delivery group
    // although two links lead to it.
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("select f.numfact, m.grpos, clf.categorie from lienfactmvt m "
                                            "join facture f on f.id = m.codefact_id "
                                            "join catlienfacture clf on clf.id = m.codecat_id "
                                            "order by clf.categorie, f.numfact"),
                             true);
    q->Execute();
    QStringList r;
    while (!q->Eof()) {
        r << q->AsString(0) + QLatin1Char(' ') + q->AsString(1) + QLatin1Char(' ') + q->AsString(2);
        q->Next();
    }
    EXPECT_EQ(r, (QStringList{"BL1 R BL vers facture", "BL2 R BL vers facture", "BL4 R BL vers facture",
                              "FV1 L BL vers facture", "FV2 L BL vers facture",
                              // no position in the category: an order orders, the rest delivers
                              "BL1 R Commande vers BL", "CMD1 L Commande vers BL", "FV1 L Règlement",
                              "RC1 R Règlement"}));
}

TEST_F(ListeBLFact, DoclienfactAnswersGroupByGroupWithAlternatingBands) {
    // In a group the left document carries its total as a positive balance and the right ones
    // theirs as negative: 100 - 60 - 40 = 0 for FV1. The rate is the share of the left total,
    // 60/100 for BL1 and 40/100 for BL2, while BL4 covers all of FV2's 50. A document in no group
    // has band, balance and rate 0. The cases that omit factlie still expect linked documents, as
    // with true.
    const struct {
        const char *nom;
        const char *param;
        QStringList lignes;
    } cas[] = {
        {"two groups of BL / invoice",
         R"({"typeliens":"5","factlie":true})",
         {"FV1 L 1 100 0", "BL1 R 1 -60 60", "BL2 R 1 -40 40", "FV2 L 2 50 0", "BL4 R 2 -50 100"}},
        {"the bands follow the groups left after a filter",
         R"({"typeliens":"5","factlie":true,"codeclis":"00000000-0000-7000-8004-000000000002"})",
         {"FV2 L 1 50 0", "BL4 R 1 -50 100"}},
        {"documents in no group of the set", R"({"typeliens":"5","factlie":false})", {"BL3 R 0 0 0"}},
        {"a link category outside the set gives nothing",
         R"({"typeliens":"5","catliens":"00000000-0000-7000-800b-000000000002"})",
         {}},
        {"several types, one category",
         R"({"typeliens":"5,9,12","catliens":"00000000-0000-7000-800b-000000000002"})",
         {"FV1 L 1 100 0", "RC1 R 1 -100 100"}},
        {"a set that is not numbers gives nothing rather than an error", R"({"typeliens":"x,"})", {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Doclienfact(QString::fromUtf8(c.param)), c.lignes);
    }
}

// ---- the window's parameters

TEST_F(ListeBLFact, TheOperationCodeIsTheFirstNumberOfTheSet) {
    // Only the first element is read: " 5" shows that a leading blank is accepted, and "x,5" gives
    // 0 rather than moving on to the 5. An empty set gives 0 as well.
    const std::pair<const char *, int> cas[] = {{"9,12,13", 9}, {" 5", 5}, {"x,5", 0}, {"", 0}};
    for (const auto &[types, code] : cas)
        EXPECT_EQ(TypeOperLiens(QString::fromLatin1(types)), code) << types;
}

TEST_F(ListeBLFact, OneWindowPerSetOfLinkTypesCaseIgnored) {
    // Compare decides whether two parameter sets mean the same window. Between a and b only
    // TypeLiens changes here, so the result rests on that text: letter case does not count, but
    // "9,12" is not the same as "9,12,13" even though it begins it.
    TListeBLfactInfoParams a, b;
    const struct {
        const char *gauche, *droite;
        bool meme;
    } cas[] = {{"9,12,13", "9,12,13", true}, {"a,b", "A,B", true}, {"9,12,13", "9,12", false}};
    for (const auto &c : cas) {
        a.TypeLiens = QLatin1String(c.gauche);
        b.TypeLiens = QLatin1String(c.droite);
        EXPECT_EQ(a.Compare(b), c.meme) << c.gauche << " / " << c.droite;
    }
    // Fields are set by name from text, and "catlienfact" reaches the CatLienfact member despite
    // its different case. The "9,12" left in b by the last pass of the loop is overwritten.
    b.SetChamp(QStringLiteral("TypeLiens"), QStringLiteral("5"));
    b.SetChamp(QStringLiteral("Title"), QStringLiteral("Liaisons"));
    b.SetChamp(QStringLiteral("catlienfact"), QString::fromLatin1(L1));
    // A fresh object, so the values checked next can only have come through assign, except
    // IsFactLie: nobody sets that one, and it must still be true afterwards.
    TListeBLfactInfoParams copie;
    copie.assign(b);
    EXPECT_EQ(copie.TypeLiens, QStringLiteral("5"));
    EXPECT_EQ(copie.Title, QStringLiteral("Liaisons"));
    EXPECT_EQ(copie.CatLienfact, G(L1));
    EXPECT_TRUE(copie.IsFactLie);
}

TEST_F(ListeBLFact, TheTitleFallsBackToTheFirstDescription) {
    // A given title wins; an empty one is replaced by the description of the first type in the
    // set. For "9,12" the search stops at type 9, whose description is empty, and does not go on
    // to 12's "Versements clients". The fixture adds only types 9 and 12, so the text expected for
    // type 5 belongs to the dossier's own data.
    const struct {
        const char *types, *titre, *attendu;
    } cas[] = {
        {"5", "Liaisons BL", "Liaisons BL"},
        {"5", "", "Liaisons BL / factures de vente"},
        {"9,12", "", ""}, // the first type has no description
        {"9,12", "Règlements", "Règlements"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.types);
        TFrLiensEssai *f = Ouvrir(QString::fromLatin1(c.types), QString::fromUtf8(c.titre));
        EXPECT_EQ(f->GetInfoParams()->Title, QString::fromUtf8(c.attendu));
        EXPECT_EQ(f->TypeOperCible(), 101);
        // Each case needs its own window, and Ouvrir overwrites the only pointer to the current
        // one.
        delete window.data();
    }
    // A link type the dossier does not define: no target family, nothing to add.
    TFrLiensEssai *f = Ouvrir(QStringLiteral("77"), QStringLiteral("Autres"));
    EXPECT_EQ(f->TypeOperCible(), 0);
    EXPECT_EQ(f->btAjouter()->ItemCount(), 0);
    EXPECT_EQ(f->GetInfoParams()->Title, QStringLiteral("Autres"));
}

TEST_F(ListeBLFact, TheParameterFollowsTheFiltersAndTheToggle) {
    TFrLiensEssai *f = Ouvrir(QStringLiteral("5"), QStringLiteral("Liaisons"));
    // Kept as the reference for the rest of the test. The comparison is on text, so the order of
    // the keys counts too, and a filter that is not set must be written as null rather than left
    // out. The exercise is already 2026 although the test never chose one.
    const QString initial = ParametreDocLienFact(*f->GetInfoParams())->ToJson();
    EXPECT_EQ(initial,
              QStringLiteral("{\"typeliens\":\"5\",\"factlie\":true,\"datedeb\":null,\"datefin\":null,"
                             "\"catliens\":null,\"catfacts\":null,\"catclis\":null,\"codeclis\":null,"
                             "\"coderegs\":null,\"commercials\":null,\"magexps\":null,"
                             "\"codeperiode\":\"00000000-0000-7000-8000-000000002026\",\"idcess\":null,"
                             "\"tridate\":0}"));
    EXPECT_EQ(Colonne(f->view(), "NUMFACT"), (QStringList{"FV1", "BL1", "BL2", "FV2", "BL4"}));

    // "Doc Non liés": only factlie changes.
    const int avant = f->Actualisations;
    // Triggering the action flips its checked state before the handler runs, which a direct call
    // to the handler would not do.
    f->Bouton(QStringLiteral("btToggleLie"))->QtAction()->trigger(); // as the user's click toggles it
    EXPECT_EQ(f->Actualisations, avant + 1);
    QString attendu = initial;
    // The expected text is the initial one with this single key replaced, so a toggle that also
    // disturbed another filter would fail the comparison.
    attendu.replace(QStringLiteral("\"factlie\":true"), QStringLiteral("\"factlie\":false"));
    EXPECT_EQ(ParametreDocLienFact(*f->GetInfoParams())->ToJson(), attendu);
    EXPECT_EQ(Colonne(f->view(), "NUMFACT"), (QStringList{"BL3"}));

    // A link category, then "Toutes les liaisons" again: catliens back to null.
    TKvComboBox *cat = f->catlienfacture();
    ASSERT_EQ(cat->ItemText(0), QStringLiteral("Toutes les liaisons"));
    ASSERT_EQ(cat->ItemCount(), 2) << "the link categories of type 5 only";
    // Choosing an item is expected to write the parameter at once, with no refresh called by the
    // test. Item 0 is the entry for the whole set, and going back to it must leave an empty id,
    // which the JSON then writes as null.
    cat->SetItemIndex(1);
    EXPECT_EQ(f->GetInfoParams()->CatLienfact, G(L1));
    cat->SetItemIndex(0);
    EXPECT_TRUE(f->GetInfoParams()->CatLienfact.IsEmpty());
    EXPECT_TRUE(
        ParametreDocLienFact(*f->GetInfoParams())->ToJson().contains(QStringLiteral("\"catliens\":null")));
}

TEST_F(ListeBLFact, TheCategoryChooserListsTheCategoriesOfTheChosenLinks) {
    TFrLiensEssai *f = Ouvrir(QStringLiteral("5,9"));
    // Runs the chooser's own SQL with the parameters the frame supplies, so the query and its
    // binding are tested together without dropping the list down. CATLIEN is read back before
    // execution to show what was bound; columns 1 and 2 are the category's name and its position.
    auto categories = [f] {
        auto q = TKvPgSql::CreateRead(f->Catfactcombo()->Properties().SQL.join(QStringLiteral("\r\n")), true);
        f->ParametresCategories(*q);
        const QString catlien = q->ParamByName(QStringLiteral("CATLIEN"))->AsString();
        q->Execute();
        QStringList r;
        while (!q->Eof()) {
            r << q->AsString(1) + QLatin1Char(' ') + q->AsString(2);
            q->Next();
        }
        return std::pair{catlien, r};
    };
    // Every link category of the set: ordered by link category, position descending, name.
    auto [vide, toutes] = categories();
    EXPECT_EQ(vide, QString());
    // "Facture L" comes twice because a category is listed once per link category that uses it:
    // first beside Livraison for "BL vers facture", then beside Règlement.
    EXPECT_EQ(toutes, (QStringList{"Livraison R", "Facture L", "Règlement R", "Facture L"}));
    // Written straight into the parameters, without the combo: the next call must pick it up by
    // itself. The bound text then has braces and capital letters, hence 800B where the constant
    // says 800b.
    f->GetInfoParams()->CatLienfact = G(L2);
    auto [texte, une] = categories();
    EXPECT_EQ(texte, QStringLiteral("{00000000-0000-7000-800B-000000000002}"));
    EXPECT_EQ(une, (QStringList{"Règlement R", "Facture L"}));
}

// ---- drawing

TEST_F(ListeBLFact, GroupsAlternateTwoShadesAndDeliveredRowsAreUnderlined) {
    TFrLiensEssai *f = Ouvrir(QStringLiteral("5"));
    TKv7PgSqlGridView *v = f->view();
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "FV1"));
    // Builds a cell with a neutral grey and lets the frame alter it in place, so what comes back
    // is the frame's doing. The row index matters as well as the colour, because the frame looks
    // up the record's group and position from it.
    auto dessiner = [&](const char *ANumero, bool AFocused = false) {
        TGridCellDrawInfo cell;
        cell.RecordIndex = Ligne(v, ANumero);
        cell.Column = v->ColByName(QStringLiteral("NUMFACT"));
        cell.Background = QColor(200, 200, 200);
        cell.TextColor = QColor(10, 10, 10);
        cell.Focused = AFocused;
        f->ViewCustomDrawCell(cell);
        return cell;
    };
    // The first even and odd rows drawn after the refresh give the shades.
    dessiner("BL1");
    dessiner("BL2");
    const QColor bande1(220, 220, 220), bande2(180, 180, 180);
    EXPECT_EQ(f->CouleurBande(1), bande1);
    EXPECT_EQ(f->CouleurBande(2), bande2);
    const struct {
        const char *numero;
        QColor fond;
        bool souligne;
    } cas[] = {{"BL1", bande1, true}, {"BL2", bande1, true}, {"FV2", bande2, false}, {"BL4", bande2, true}};
    for (const auto &c : cas) {
        const TGridCellDrawInfo cell = dessiner(c.numero);
        EXPECT_EQ(cell.Background, c.fond) << c.numero;
        EXPECT_EQ(cell.Font.underline(), c.souligne) << c.numero;
    }
    EXPECT_EQ(dessiner("FV1", true).Background, QColor(0, 139, 139))
        << "the focused row keeps the list's colours";
    // FV2 was drawn in the second shade just above, so a different colour now can only come from
    // its being selected.
    v->DataController()->SelectRecord(Ligne(v, "FV2"), true);
    EXPECT_NE(dessiner("FV2").Background, bande2) << "a selected row too";
}

// ---- actions

TEST_F(ListeBLFact, ChoiceModeKeepsTheWindowOpenWithoutARow) {
    TFrLiensEssai *f =
        Ouvrir(QStringLiteral("5"), QString(), [](TListeBLfactInfoParams &p) { p.codecli = G(C2); });
    TKv7PgSqlGridView *v = f->view();
    // Selecting one row and focusing another keeps the two sources apart. The id and number
    // returned come from the focused row, BL4, while SelectedCode is built from the selection and
    // so carries the category of FV2.
    v->DataController()->SelectRecord(Ligne(v, "FV2"), true);
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "BL4"));
    f->BoutonOk();
    TListeBLfactInfoParams *p = f->GetInfoParams();
    EXPECT_EQ(p->Id(), G("{00000000-0000-7000-8007-000000000006}")) << "the focused row";
    EXPECT_EQ(p->Numfact, QStringLiteral("BL4"));
    ASSERT_EQ(p->SelectedCode().size(), 1);
    EXPECT_EQ(p->SelectedCode().first().cat, G(CatFV));
    delete window.data();

    // Type 77 is not defined in the dossier, so the list is empty. Confirming then must return no
    // document and leave the error flag down.
    f = Ouvrir(QStringLiteral("77"));
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    f->BoutonOk();
    EXPECT_TRUE(f->GetInfoParams()->SelectedCode().isEmpty());
    EXPECT_TRUE(f->GetInfoParams()->Id().IsEmpty());
    EXPECT_FALSE(f->GetInfoParams()->flgError);
}

TEST_F(ListeBLFact, OpeningReadsTheDocumentOfEachRow) {
    TFrLiensEssai *f =
        Ouvrir(QStringLiteral("5,9"), QString(), [](TListeBLfactInfoParams &p) { p.CatLienfact = G(L2); });
    // Under the payment category the list holds FV1 and RC1. A left double-click opens every
    // selected row in list order, not only the one under the mouse; a right one is declined with
    // false.
    f->view()->DataController()->SelectAll();
    EXPECT_TRUE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_EQ(f->Ouverts, (QList<TGUID>{G(FV1), G("{00000000-0000-7000-8007-000000000007}")}));
    EXPECT_FALSE(f->OnDoubleClick(Qt::RightButton));
    QStringList ajouts;
    for (int i = 0; i < f->btAjouter()->ItemCount(); ++i)
        ajouts << f->btAjouter()->Item(i)->Caption();
    EXPECT_TRUE(ajouts.contains(QStringLiteral("Facture"))) << "the categories of the target family";
    EXPECT_TRUE(ajouts.contains(QStringLiteral("Règlement")));
}

TEST_F(ListeBLFact, RecalculatingNeedsAnExerciseAndTheConfirmationOfMajLiaisons) {
    const struct {
        const char *nom, *bouton;
        bool exercice;
        QList<TPromptResult> reponses;
        QString erreur;
        bool execute;
    } cas[] = {
        {"Générer Grp at once", "grpblfact", true, {}, {}, true},
        {"Maj liaisons confirmed", "updblnf", true, {TPromptResult::Yes}, {}, true},
        {"Maj liaisons refused", "updblnf", true, {TPromptResult::No}, {}, false},
        {"Générer Grp without exercise",
         "grpblfact",
         false,
         {},
         "Sélectionnez un exercice avant de recalculer les liaisons.",
         false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // The journal is stored in the database and survives the window, so it is emptied for each
        // case; otherwise the second case would count the first one's run.
        db->ExecuteDirect(QStringLiteral("delete from taches_executions"));
        TFrLiensEssai *f = Ouvrir(QStringLiteral("5"));
        TListeBLfactInfoParams *p = f->GetInfoParams();
        if (c.exercice) {
            // The window takes the 2026 exercise by itself on opening, so both cases set it
            // explicitly. The date range and the period code are changed together, so that neither
            // keeps an exercise the other has lost.
            p->ExerciceDatePeriode.Init(G(P2026));
            p->SetCodePeriode(G(P2026));
        } else {
            p->ExerciceDatePeriode.Clear();
            p->SetCodePeriode(TGUID::Empty());
        }
        // Holds the answers ready in the order they will be asked for. Remaining must be 0 at the
        // end, which proves that "Maj liaisons" really put its question.
        TScriptedPrompts prompts(c.reponses);
        TErreursEnregistrees erreurs;
        const int avant = f->Actualisations;
        f->Bouton(QLatin1String(c.bouton))->Click();
        EXPECT_EQ(erreurs.Montres(), c.erreur.isEmpty() ? QStringList() : QStringList{c.erreur});
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select count(*) from taches_executions where routine = 'recalcul_liaisons'"),
            true);
        q->Execute();
        EXPECT_EQ(q->AsInt32(0), c.execute ? 1 : 0);
        // The list is reloaded once, and only when the recalculation ran: a refusal or a missing
        // exercise leaves it as it was.
        EXPECT_EQ(f->Actualisations - avant, c.execute ? 1 : 0);
        EXPECT_EQ(prompts.Remaining(), 0);
        delete window.data();
    }
}

TEST_F(ListeBLFact, ActionsWithoutBehaviourStayHidden) {
    TFrLiensEssai *f = Ouvrir(QStringLiteral("5"));
    // The buttons exist in the frame, so looking them up works, but they must never be shown.
    // Giving one of them a behaviour means taking it out of this list.
    for (const char *n : {"btValider", "factureplafond", "btAddLiaison", "btSupLiaison"})
        EXPECT_EQ(f->Bouton(QLatin1String(n))->Visible(), ivNever) << n;
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeBLFact"));
    ASSERT_NE(item, nullptr);
    // The form is looked up by class name and its identifier is pinned here, so a change to it
    // cannot pass unnoticed.
    EXPECT_EQ(item->Guid(), G("{AEC48EA3-5A84-4B6E-BBBE-973E8B792B85}"));
}
