// The document list against a real dossier, offscreen: the JSON parameter of DOCLIGHT and the
// function itself, the filters and what refreshes, the layout category, the failure of the list,
// the lines panel, opening and choosing rows, and the recalculation of links.

#include "treasury/ListeFactures.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/KindFilterCombos.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Turns one of the braced texts below into the TGUID that the parameters and the grid compare, so
// that the constants can stay plain literals. It is called at each use and keeps no state.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The dossier of the suite: two exercises (2025 closed), two stores, a stock category that the
// invoices move, sales categories (invoice, delivery note, credit note), a purchase invoice and
// a cession category; clients C1 and C2, a representative R (of C1), a commercial K following C2.
const char *const P2026 = "{00000000-0000-7000-8000-000000002026}";
const char *const P2025 = "{00000000-0000-7000-8000-000000002025}";
const char *const M1 = "{00000000-0000-7000-8001-000000000001}";
const char *const M2 = "{00000000-0000-7000-8001-000000000002}";
const char *const S1 = "{00000000-0000-7000-8002-000000000001}";
const char *const CatFV = "{00000000-0000-7000-8003-000000000001}";
const char *const CatBL = "{00000000-0000-7000-8003-000000000002}";
const char *const CatAV = "{00000000-0000-7000-8003-000000000003}";
const char *const CatFA = "{00000000-0000-7000-8003-000000000004}";
const char *const CatTR = "{00000000-0000-7000-8003-000000000005}";
const char *const C1 = "{00000000-0000-7000-8004-000000000001}";
const char *const C2 = "{00000000-0000-7000-8004-000000000002}";
const char *const R = "{00000000-0000-7000-8004-000000000003}";
const char *const K = "{00000000-0000-7000-8004-000000000004}";
// A1 is stored in the depot Dep1 and A2 has no depot. FV-1 holds a line of each and BL-1 only a
// line of A2, so a filter on A1 or on the depot keeps FV-1 and loses BL-1.
const char *const A1 = "{00000000-0000-7000-8005-000000000001}";
const char *const A2 = "{00000000-0000-7000-8005-000000000002}";
const char *const Dep1 = "{00000000-0000-7000-8006-000000000001}";
const char *const D1 = "{00000000-0000-7000-8007-000000000001}"; // FV-1, C1 by R, acknowledged
const char *const D2 = "{00000000-0000-7000-8007-000000000002}"; // BL-1, C2
const char *const D3 = "{00000000-0000-7000-8007-000000000003}"; // AV-1, C1
const char *const D7 = "{00000000-0000-7000-8007-000000000007}"; // FV-2, R itself

// Parents come before the rows that refer to them. Creation dates deliberately run in another
// order than document dates: FV-1 is the oldest sale by date but the last created, which lets a
// test tell the two sorts apart. FV-X carries a datesuppression and must appear in no list. Only
// the category of FV-1 and FV-2 is tied to the stock category, through docstock. Many expected
// lists and sums below depend on these rows, so a document added here changes them.
const char *const Fixture =
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false),"
    " ('00000000-0000-7000-8000-000000002025', 'Exercice 2025', '2025-01-01', '2025-12-31 23:59:59', false, "
    "true);"
    "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central'),"
    " ('00000000-0000-7000-8001-000000000002', 'Annexe');"
    "insert into catstock (id, categorie) values ('00000000-0000-7000-8002-000000000001', 'Stock A');"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000002', 'Livraison', 1),"
    " ('00000000-0000-7000-8003-000000000003', 'Avoir', 2),"
    " ('00000000-0000-7000-8003-000000000004', 'Achat', 3),"
    " ('00000000-0000-7000-8003-000000000005', 'Transfert', 6);"
    "insert into docstock (codecat_id, catfact_id) values"
    " ('00000000-0000-7000-8002-000000000001', '00000000-0000-7000-8003-000000000001');"
    "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', 'Clients', "
    "1);"
    "insert into client (id, typex, iscommercial, codeclient, raisonsociale, codecat_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, false, 'C1', 'Client Un', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000002', 1, false, 'C2', 'Client Deux', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000003', 1, false, 'R', 'Représentant', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000004', 7, true, 'K', 'Commercial', null);"
    "insert into lienclicom (codecli_id, commercial_id) values"
    " ('00000000-0000-7000-8004-000000000002', '00000000-0000-7000-8004-000000000004');"
    "insert into artdepot (id, nom) values ('00000000-0000-7000-8006-000000000001', 'Dépôt');"
    "insert into article (id, codearticle, designation, codeartdepot_id) values"
    " ('00000000-0000-7000-8005-000000000001', 'A1', 'Article un', '00000000-0000-7000-8006-000000000001'),"
    " ('00000000-0000-7000-8005-000000000002', 'A2', 'Article deux', null);"
    "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, coderep_id, mag_id, "
    "magdest_id, "
    "ttc, montantpaye, codeperiode_id, accuserecept, datecreation, datesuppression) values"
    " ('00000000-0000-7000-8007-000000000001', 1, '00000000-0000-7000-8003-000000000001', 'FV-1', "
    "'2026-03-01', '00000000-0000-7000-8004-000000000001', '00000000-0000-7000-8004-000000000003', "
    "'00000000-0000-7000-8001-000000000001', null, 100, 40, '00000000-0000-7000-8000-000000002026', true, "
    "'2026-03-05', null),"
    " ('00000000-0000-7000-8007-000000000002', 1, '00000000-0000-7000-8003-000000000002', 'BL-1', "
    "'2026-03-02', '00000000-0000-7000-8004-000000000002', null, '00000000-0000-7000-8001-000000000001', "
    "null, "
    "50, 0, '00000000-0000-7000-8000-000000002026', false, '2026-03-02', null),"
    " ('00000000-0000-7000-8007-000000000003', 2, '00000000-0000-7000-8003-000000000003', 'AV-1', "
    "'2026-03-03', '00000000-0000-7000-8004-000000000001', null, null, null, 10, 0, "
    "'00000000-0000-7000-8000-000000002026', false, '2026-03-03', null),"
    " ('00000000-0000-7000-8007-000000000004', 3, '00000000-0000-7000-8003-000000000004', 'FA-1', "
    "'2026-03-04', '00000000-0000-7000-8004-000000000001', null, null, null, 70, 0, "
    "'00000000-0000-7000-8000-000000002026', false, '2026-03-04', null),"
    " ('00000000-0000-7000-8007-000000000005', 6, '00000000-0000-7000-8003-000000000005', 'TR-1', "
    "'2026-03-05', null, null, '00000000-0000-7000-8001-000000000001', "
    "'00000000-0000-7000-8001-000000000002', "
    "0, 0, '00000000-0000-7000-8000-000000002026', false, '2026-03-01', null),"
    " ('00000000-0000-7000-8007-000000000006', 1, '00000000-0000-7000-8003-000000000001', 'FV-X', "
    "'2026-03-06', '00000000-0000-7000-8004-000000000002', null, null, null, 5, 0, "
    "'00000000-0000-7000-8000-000000002026', false, '2026-03-06', now()),"
    " ('00000000-0000-7000-8007-000000000007', 1, '00000000-0000-7000-8003-000000000001', 'FV-2', "
    "'2026-04-01', '00000000-0000-7000-8004-000000000003', null, '00000000-0000-7000-8001-000000000002', "
    "null, "
    "30, 0, '00000000-0000-7000-8000-000000002026', false, '2026-02-01', null);"
    "insert into listfacture (id, typex, codefact_id, codeart_id, quantite, prixuht, montantht, nordre) "
    "values"
    " ('00000000-0000-7000-8009-000000000001', 1, '00000000-0000-7000-8007-000000000001', "
    "'00000000-0000-7000-8005-000000000002', 1, 10, 10, 1),"
    " ('00000000-0000-7000-8009-000000000002', 1, '00000000-0000-7000-8007-000000000001', "
    "'00000000-0000-7000-8005-000000000001', 2, 20, 40, 2),"
    " ('00000000-0000-7000-8009-000000000003', 1, '00000000-0000-7000-8007-000000000002', "
    "'00000000-0000-7000-8005-000000000002', 5, 10, 50, 1);";

// The list with the editors' side recorded instead of opened, and its refreshes counted.
class TFrListeEssai : public TFrKvListeFactures {
public:
    using TFrKvListeFactures::TFrKvListeFactures;
    // Counts before handing over to the real refresh, so a refresh that throws is counted as well.
    // Tests compare the counter before and after an action instead of reading its absolute value,
    // because opening the list may already have refreshed it.
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvListeFactures::Actualiser(AId);
    }
    int Actualisations = 0;
    QList<TGUID> Ouverts;
    QList<TGUID> Nouveaux;
    QList<TInfoDocTransfert> Transferes, Regles;
    TGUID CibleTransfert, LienTransfert;

protected:
    // These overrides keep what they are given and do not call the base class, so no editor window
    // opens and a test can check exactly which documents or categories the list asked for.
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
    void NouveauDocument(const TGUID &ACodeCat) override { Nouveaux << ACodeCat; }
    // Replaces the previous record instead of adding to it: after two transfers only the last set
    // of documents, its target category and its link category remain.
    void TransfererDocuments(const QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                             const TGUID &ACatLien) override {
        Transferes = ADocs;
        CibleTransfert = ACodeCat;
        LienTransfert = ACatLien;
    }
    void ReglerDocuments(const QList<TInfoDocTransfert> &ADocs) override { Regles = ADocs; }
};

// The window differs from the real one only in the frame it creates. Ouvrir relies on this when it
// casts the frame to TFrListeEssai without a check.
class TFoListeEssai : public TFoKvListeFactures {
public:
    using TFoKvListeFactures::TFoKvListeFactures;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

// Gives the document numbers in the order of the grid's records, so comparing the result checks
// both which rows are present and how they are sorted.
QStringList Numeros(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString();
    return r;
}

// Record index of the first row with this number, or -1 when the list does not hold it. Rows are
// looked up by number because their index changes with the sort and the filters.
int Ligne(TKv7PgSqlGridView *v, const char *ANumero) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() == QLatin1String(ANumero))
            return i;
    return -1;
}

} // namespace

class ListeFactures : public PgDossierTest {
protected:
    // The fixture goes in once for the whole suite, so every test sees the same rows and one that
    // adds or alters some must put them back. With no database name there is nothing to fill. The
    // text is read as UTF-8 because names such as Représentant and Dépôt carry accents.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(Fixture));
    }
    // Stops early when the base set-up skipped or failed, since the connection may then be
    // unusable. The saved window parameters are deleted because the list restores its filters from
    // them: without this, a client chosen in one test would narrow the list of the next. The
    // registry is loaded from the dossier so that titles and categories are those of the fixture.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        SessionRights::SetNoSession();
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    // The window goes before the base class tears down, because it works on the connection that
    // the base class looks after. When the test has already deleted it, the pointer is null and
    // the delete does nothing.
    void TearDown() override {
        delete window.data();
        PgDossierTest::TearDown();
    }

    // AFill sets the parameters before the window is created, so they act on its first load. The
    // parameter object is local: afterwards a test reads and changes the list's own through
    // GetInfoParams. The frame lives as long as its window, and a second call makes the window
    // pointer forget the previous one without destroying it, which is why tests that open the list
    // several times delete the window between openings.
    TFrListeEssai *Ouvrir(const std::function<void(TListeFacturesInfoParams &)> &AFill, bool AModal = false) {
        TListeFacturesInfoParams p;
        AFill(p);
        window = TFoBase::Create<TFoListeEssai>(nullptr, &p, AModal,
                                                InfoParamsClassOf<TListeFacturesInfoParams>());
        auto *f = static_cast<TFrListeEssai *>(window->GetFrame());
        f->TerminerChargement(); // the rows in, as the user sees them once the window has shown
        return f;
    }
    // Opens the family 101, which for this fixture means the kinds 1 and 2: FV-1, BL-1, AV-1 and
    // FV-2. The purchase FA-1 (kind 3) and the cession TR-1 (kind 6) stay out.
    TFrListeEssai *Ventes() {
        return Ouvrir([](TListeFacturesInfoParams &p) { p.SetTypeOper(101); });
    }
    // Takes record indexes and adds them to the selection; rows checked earlier stay checked.
    static void Cocher(TKv7PgSqlGridView *v, std::initializer_list<int> ARecords) {
        for (int r : ARecords)
            v->DataController()->SelectRecord(r, true);
    }

    // Becomes null by itself when the window is destroyed, so a test may delete the window and
    // TearDown may do it again.
    QPointer<TFoBase> window;
};

// ---- the parameter and the function

TEST_F(ListeFactures, FirstOpeningOfTheSalesListSendsTheFamilyAndNullFilters) {
    // With saved parameters cleared by SetUp, nothing narrows the list except the family and the
    // exercise. The text is compared whole, so the order of the keys counts too, as does the fact
    // that an unset filter is sent as null and typeclis as 0.
    TFrListeEssai *f = Ventes();
    EXPECT_EQ(
        ParametreDocLight(*f->GetInfoParams())->ToJson(),
        QStringLiteral("{\"typeoper\":101,\"datedeb\":null,\"datefin\":null,\"catfacts\":null,\"typeclis\":0,"
                       "\"catclis\":null,\"codeclis\":null,\"codereps\":null,\"commercials\":null,"
                       "\"coderegs\":null,\"tarifs\":null,\"catpayrems\":null,\"magexps\":null,"
                       "\"magdests\":null,\"codeperiode\":\"00000000-0000-7000-8000-000000002026\","
                       "\"idcess\":null,\"iduser\":null,\"codeart\":null,\"catstock\":null,\"tridate\":0}"))
        << "the exercise is the one the list's exercise selector holds";
    // Sorted by document date: 1, 2 and 3 March, then 1 April. FV-X belongs to the family and the
    // exercise, and is absent because it is marked deleted.
    EXPECT_EQ(Numeros(f->view()), (QStringList{"FV-1", "BL-1", "AV-1", "FV-2"}));
}

// The three cases run on one window and in this order, so the last one proves that going back to
// the family undoes the kind chosen before it.
TEST_F(ListeFactures, TheKindChosenReplacesTheFamilyInTheParameterAndTheCategoryChooser) {
    struct Cas {
        const char *nom;
        int typex; // entry chosen in "Type" (0: the family)
        int typeoper;
        QStringList numeros;
        QStringList categories; // what the category chooser offers
    };
    const Cas cas[] = {
        {"invoices", 1, 1, {"FV-1", "BL-1", "FV-2"}, {"Facture", "Livraison"}},
        {"credit notes", 2, 2, {"AV-1"}, {"Avoir"}},
        {"family again", 0, 101, {"FV-1", "BL-1", "AV-1", "FV-2"}, {"Avoir", "Facture", "Livraison"}},
    };
    TFrListeEssai *f = Ventes();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Finds the entry by the kind it carries and not by its position. The index stays at -1
        // when no entry matches, and the assertion then stops the test before that value reaches
        // the combo.
        int index = -1;
        for (int i = 0; i < f->TypefactCombo()->ItemCount(); ++i)
            if (TypexCombo(f->TypefactCombo(), i) == c.typex)
                index = i;
        ASSERT_GE(index, 0);
        // Choosing the entry has to run the handler and refresh by itself: the test never asks for
        // a refresh, yet compares the grid's rows just below.
        f->TypefactCombo()->SetItemIndex(index);
        const QString json = ParametreDocLight(*f->GetInfoParams())->ToJson();
        EXPECT_TRUE(json.startsWith(QStringLiteral("{\"typeoper\":%1,").arg(c.typeoper)))
            << json.toStdString();
        EXPECT_EQ(Numeros(f->view()), c.numeros);
        // Runs the chooser's own statement with the parameters the list binds to it, so the test
        // sees the rows a user would be offered, sorted by category name. The binding must come
        // after the kind is chosen, as it takes the values of that moment.
        auto q = TKvPgSql::CreateRead(f->SqlChoixCategories().join(QStringLiteral("\r\n")), true);
        f->ParametresCategories(*q);
        QStringList categories;
        for (q->Execute(); !q->Eof(); q->Next())
            categories << q->AsString(QStringLiteral("CATEGORIE"));
        EXPECT_EQ(categories, c.categories);
    }
    EXPECT_TRUE(f->Catfactcombo()->Properties().ProcCheckParamsChanged())
        << "the category chooser reads its rows again each time it drops down";
}

// Calls the database function directly, with no window, so a failure here points to the SQL and
// not to the way the list builds its parameter.
TEST_F(ListeFactures, DocLightHonoursEachKey) {
    struct Cas {
        const char *nom;
        QString json;
        QStringList numeros;
    };
    // Writes the constants as the application's own conversion does, instead of passing the braced
    // literal into the JSON.
    const auto g = [](const char *s) { return GuidToText(G(s)); };
    // A key left out does not filter: an empty object gives all six live documents of every kind.
    // The representative matches in two ways, as coderep of FV-1 and as the client of FV-2. The
    // commercial is reached through the client: K follows C2, hence BL-1. The period keeps 2 and 3
    // March, so FV-1 of the day before and FV-2 of April fall out. With tridate 1 the creation
    // dates decide: 5, 3 and 2 March, then 1 February, giving FV-1, AV-1, BL-1, FV-2.
    const Cas cas[] = {
        {"every document", "{}", {"FV-1", "BL-1", "AV-1", "FA-1", "TR-1", "FV-2"}},
        {"a kind", R"({"typeoper":3})", {"FA-1"}},
        {"cessions", R"({"typeoper":103})", {"TR-1"}},
        {"period",
         R"({"typeoper":101,"datedeb":"2026-03-02T00:00:00.000+01:00","datefin":"2026-03-03T23:59:59.999Z"})",
         {"BL-1", "AV-1"}},
        {"category", QStringLiteral(R"({"typeoper":101,"catfacts":"%1"})").arg(g(CatFV)), {"FV-1", "FV-2"}},
        {"third party", QStringLiteral(R"({"typeoper":101,"codeclis":"%1"})").arg(g(C1)), {"FV-1", "AV-1"}},
        {"representative and its clients",
         QStringLiteral(R"({"typeoper":101,"codereps":"%1"})").arg(g(R)),
         {"FV-1", "FV-2"}},
        {"commercial of the client", QStringLiteral(R"({"commercials":"%1"})").arg(g(K)), {"BL-1"}},
        {"article", QStringLiteral(R"({"codeart":"%1"})").arg(g(A1)), {"FV-1"}},
        {"stock category", QStringLiteral(R"({"catstock":"%1"})").arg(g(S1)), {"FV-1", "FV-2"}},
        {"receiving store", QStringLiteral(R"({"magdests":"%1"})").arg(g(M2)), {"TR-1"}},
        {"sending store", QStringLiteral(R"({"typeoper":101,"magexps":"%1"})").arg(g(M1)), {"FV-1", "BL-1"}},
        {"exercise", QStringLiteral(R"({"codeperiode":"%1"})").arg(g(P2025)), {}},
        {"newest created first", R"({"typeoper":101,"tridate":1})", {"FV-1", "AV-1", "BL-1", "FV-2"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The parameter goes in as text and the function reads its keys, so a case needs nothing
        // more than another JSON string.
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT numfact FROM DOCLIGHT(:param)"), true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(c.json);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(0);
        EXPECT_EQ(r, c.numeros);
    }
}

// The 450 added rows have only 7 numbers, 2 dates and 3 creation times between them, and every
// fifth has no modification time. Each sort therefore meets many ties, and the last one meets
// nulls too.
TEST_F(ListeFactures, ALongListShowsTheFunctionsRowsInItsOrderInEachSort) {
    // Past a page, with dates and numbers repeated so that only the key orders the ties: the
    // first page read apart and the rest past it are every document once, as DOCLIGHT orders them.
    db->ExecuteDirect(QStringLiteral(
        "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, ttc, "
        "codeperiode_id, "
        "datecreation, datemodif) select ('00000000-0000-7000-8099-' || lpad(g::text, 12, '0'))::uuid, 1, "
        "'00000000-0000-7000-8003-000000000001', 'L-' || (g % 7), timestamp '2026-05-01' + (g % 2) * "
        "interval "
        "'1 day', '00000000-0000-7000-8004-000000000001', '00000000-0000-7000-8001-000000000001', g, "
        "'00000000-0000-7000-8000-000000002026', timestamptz '2026-05-01' + (g % 3) * interval '1 hour', "
        "case when g % 5 = 0 then null else timestamptz '2026-06-01' + (g % 4) * interval '1 hour' end "
        "from generate_series(1, 450) g"));
    // Removes the added rows in its destructor, so they also go when an assertion leaves the test
    // early. The id prefix 8099 belongs to these rows alone, which keeps the fixture's documents
    // out of the delete.
    struct Menage {
        TKvPgDataBase &Db;
        ~Menage() {
            Db.ExecuteDirect(
                QStringLiteral("delete from facture where id::text like '00000000-0000-7000-8099-%'"));
        }
    } menage{*db};
    // Each sort opens its own window, with the sort set before the first load, so the first page
    // and what follows it are both read in that order.
    for (const int tri : {0, 1, 2}) {
        SCOPED_TRACE(tri);
        TFrListeEssai *f = Ouvrir([tri](TListeFacturesInfoParams &p) {
            p.SetTypeOper(101);
            p.SetTriDate(tri);
        });
        TKv7PgSqlGridView *v = f->view();
        // Ouvrir returns with the first rows in, while the rest arrives through the event loop.
        // Without this wait the comparison would see a partly filled grid. Waiting for events lets
        // the thread sleep between answers instead of spinning.
        while (v->EnRemplissage())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT id FROM DOCLIGHT(:param)"), true);
        // The parameter is taken from the opened list itself, so both readings use the same
        // filters, exercise and sort, and only the way of reading differs.
        q->ParamByName(QStringLiteral("param"))
            ->SetAsString(ParametreDocLight(*f->GetInfoParams())->ToJson());
        std::vector<TGUID> attendus, montres;
        for (q->Execute(); !q->Eof(); q->Next())
            attendus.push_back(q->AsUuid(0));
        // Ids are compared because the numbers repeat: with L-0 to L-6 shared by 450 documents,
        // two swapped or doubled rows could go unnoticed.
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            montres.push_back(v->GetGuidByColName(QStringLiteral("ID"), i));
        // The 450 added invoices and the fixture's four sales. Checking the size of the expected
        // side first makes sure that two short lists cannot pass as equal.
        ASSERT_EQ(attendus.size(), 454u);
        EXPECT_TRUE(montres == attendus);
        // Once the grid is full, no answer may be left waiting on the connection, or the next
        // command would find it busy.
        EXPECT_TRUE(db->Idle());
        delete window.data();
    }
}

// The group refuses Livraison with access 0, so BL-1 must disappear from the sales. The second
// entry holds a text that is no guid: it has to be passed over without making the whole list fail.
TEST_F(ListeFactures, DocLightLeavesOutTheCategoriesTheGroupMayNotSee) {
    // the session's user put in a group refused the deliveries, by an administrator; put back
    // afterwards
    ExecAdmin(QStringLiteral(
                  "insert into usergroups (id, nom, access) values ('00000000-0000-7000-800a-000000000001', "
                  "'Vendeurs', "
                  "'{\"documents\":[{\"uid\":\"{00000000-0000-7000-8003-000000000002}\",\"categorie\":"
                  "\"Livraison\","
                  "\"access\":0},{\"uid\":\"pas un guid\",\"access\":0}]}');"
                  "update utilisateurs set usergroup_id = '00000000-0000-7000-800a-000000000001', "
                  "administrateur = false where username = '%1'")
                  .arg(VelmorTest::TestUserRole()));
    // Runs however the test ends. The user is put back first and the group deleted after, because
    // the user's row refers to that group until then.
    auto remettre = qScopeGuard([] {
        VelmorTest::EnsureTestUser(DbName());
        ExecAdmin("delete from usergroups where id = '00000000-0000-7000-800a-000000000001'");
    });
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT numfact FROM DOCLIGHT('{\"typeoper\":101}')"), true);
    QStringList r;
    for (q->Execute(); !q->Eof(); q->Next())
        r << q->AsString(0);
    q->Close();
    EXPECT_EQ(r, (QStringList{"FV-1", "AV-1", "FV-2"})) << r.join(QLatin1Char(',')).toStdString();
}

TEST_F(ListeFactures, AcknowledgedDocumentsAreBlueAndKindsShowTheirTitle) {
    TFrListeEssai *f = Ventes();
    TKv7PgSqlGridView *v = f->view();
    TGridColumn *numero = v->ColByName(QStringLiteral("NUMFACT"));
    for (const auto &[doc, bleu] : {std::pair{"FV-1", true}, std::pair{"BL-1", false}}) {
        SCOPED_TRACE(doc);
        // The draw handler is called by hand on a cell description filled here, so the colour is
        // checked without painting anything. The text starts black, and for BL-1 the check is that
        // it does not turn blue.
        TGridCellDrawInfo cell;
        cell.Column = numero;
        cell.RecordIndex = Ligne(v, doc);
        cell.TextColor = Qt::black;
        // Puts the focus on a third row, so neither of the two rows examined is the focused one
        // and the focus cannot influence the colour.
        v->DataController()->SetFocusedRecordIndex(Ligne(v, "AV-1"));
        v->OnCustomDrawCell(v, cell);
        EXPECT_EQ(cell.TextColor == QColor(0, 0, 221), bleu);
    }
    TGridColumn *typex = v->ColByName(QStringLiteral("TYPEX"));
    // The grid holds the kind as a number and shows a title for it. The title expected is the one
    // the registry gives kind 2 within the family 101, so it follows the registry and is not
    // written here.
    EXPECT_EQ(typex->DisplayText(v->GetValueAtRecordIndex(typex, Ligne(v, "AV-1")), Ligne(v, "AV-1")),
              TMetadataRegistry::GetInstance()->GetDocTitleType(2, 101));
}

// A credit note shows its amount as it stands, and the footer's and groups' sums count it
// negative: the sales of the fixture are 100 + 50 + 30 less the credit note's 10.
TEST_F(ListeFactures, CreditNotesCountNegativeInTheSums) {
    TFrListeEssai *f = Ventes();
    TKv7PgSqlGridView *v = f->view();
    TGridDataController *dc = v->DataController();
    TGridColumn *ttc = v->ColByName(QStringLiteral("TTC"));
    ASSERT_EQ(Numeros(v).size(), 4);
    // The stored value stays positive. Only the sums turn it round, so a sum made from the raw
    // cells would give 190 instead of 170.
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("TTC"), Ligne(v, "AV-1")).toDouble(), 10.0);
    const TGridSummaryItem *pied = dc->SummaryItem(ttc, TGridSummaryPosition::Footer);
    ASSERT_NE(pied, nullptr);
    EXPECT_DOUBLE_EQ(dc->FooterSummaryValue(*pied).toDouble(), 170.0);
    EXPECT_EQ(dc->SummaryText(*pied, dc->FooterSummaryValue(*pied)), QStringLiteral("170.00"));

    // Client Un: its invoice of 100 less its credit note of 10.
    dc->GroupBy(v->ColByName(QStringLiteral("RAISONSOCIALE")));
    const TGridSummaryItem *groupe = dc->SummaryItem(ttc, TGridSummaryPosition::GroupFooter);
    ASSERT_NE(groupe, nullptr);
    // Counts the groups found: if Client Un were missing, the loop would check nothing, and the
    // count is what makes the test fail then.
    int trouves = 0;
    for (int g = 0; g < dc->GroupCount(); ++g)
        if (dc->GroupValue(g).toString() == QLatin1String("Client Un")) {
            EXPECT_DOUBLE_EQ(dc->GroupSummaryValue(g, *groupe).toDouble(), 90.0);
            ++trouves;
        }
    EXPECT_EQ(trouves, 1);
}

// Compositions and manufacturing orders show what they make and an order its status, not the
// sales columns; the sales list keeps its own.
TEST_F(ListeFactures, CompositionsAndOrdersShowTheirDesignationAndStatusInsteadOfSalesColumns) {
    // OF-1 has no row in facture_ordre_fab and OF-2 has one with statut 2. The list must show
    // both, the first as Brouillon and the second as En cours, so a missing status row must not
    // drop the order from the list.
    db->ExecuteDirect(QStringLiteral(
        "insert into catfacture (id, categorie, typex) values"
        " ('00000000-0000-7000-8003-000000000011', 'Compositions', 11),"
        " ('00000000-0000-7000-8003-000000000033', 'Ordres', 33);"
        "insert into facture (id, typex, codecat_id, numfact, datefact, designation, codeperiode_id) values"
        " ('00000000-0000-7000-8007-000000000011', 11, '00000000-0000-7000-8003-000000000011', 'FC-1',"
        "  '2026-03-01', 'Recette pain', '00000000-0000-7000-8000-000000002026'),"
        " ('00000000-0000-7000-8007-000000000033', 33, '00000000-0000-7000-8003-000000000033', 'OF-1',"
        "  '2026-03-01', 'Pain du lundi', '00000000-0000-7000-8000-000000002026'),"
        " ('00000000-0000-7000-8007-000000000034', 33, '00000000-0000-7000-8003-000000000033', 'OF-2',"
        "  '2026-03-02', 'Pain du mardi', '00000000-0000-7000-8000-000000002026');"
        "insert into facture_ordre_fab (facture_id, codeperiode_id, statut) values"
        " ('00000000-0000-7000-8007-000000000034', '00000000-0000-7000-8000-000000002026', 2);"));
    struct Cas {
        int typeoper;
        QStringList montrees, cachees;
        QStringList statuts; // by row, for the orders
    };
    // The columns that sales show and the two other kinds hide. Naming them once keeps the three
    // cases opposite to each other: what is listed as shown for sales is listed as hidden for
    // compositions and orders.
    const QStringList ventes = {"RAISONSOCIALE", "MODEREGLEMENT", "MONTANTHT", "TTC"};
    const Cas cas[] = {
        {11, {"NUMFACT", "DATEFACT", "DESIGNATION"}, ventes + QStringList{"STATUT"}, {}},
        {33, {"NUMFACT", "DATEFACT", "DESIGNATION", "STATUT"}, ventes, {"Brouillon", "En cours"}},
        {101, ventes, {"DESIGNATION", "STATUT"}, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typeoper);
        TFrListeEssai *f = Ouvrir([&](TListeFacturesInfoParams &p) { p.SetTypeOper(c.typeoper); });
        TKv7PgSqlGridView *v = f->view();
        for (const QString &col : c.montrees)
            EXPECT_TRUE(v->ColByName(col)->Visible()) << col.toStdString();
        for (const QString &col : c.cachees)
            EXPECT_FALSE(v->ColByName(col)->Visible()) << col.toStdString();
        if (!c.statuts.isEmpty()) {
            // The statuses below are compared by row index, so the order of the rows has to be
            // certain first.
            ASSERT_EQ(Numeros(v), (QStringList{"OF-1", "OF-2"}));
            for (int i = 0; i < c.statuts.size(); ++i)
                EXPECT_EQ(v->GetValueByColName(QStringLiteral("STATUT"), i).toString(), c.statuts.at(i));
        }
        delete window.data();
    }
    // The status rows go first, then the documents and then their categories, since each refers to
    // the next. The other tests count on the fixture's categories alone.
    db->ExecuteDirect(
        QStringLiteral("delete from facture_ordre_fab; delete from facture where typex in (11, 33);"
                       "delete from catfacture where typex in (11, 33)"));
}

// ---- filters

TEST_F(ListeFactures, FilterHandlersRefreshOnlyOnAChange) {
    // Each case acts on a freshly opened list and says whether exactly one refresh, or none, must
    // follow. Running a handler is not enough to refresh: the value has to differ from the one the
    // list holds, which spares a query when a user clears a field that is already empty.
    struct Cas {
        const char *nom;
        std::function<void(TFrListeEssai *)> agir;
        bool actualise;
        std::function<bool(TFrListeEssai *)> verifier;
    };
    const Cas cas[] = {
        {"clearing an empty third-party chooser",
         [](TFrListeEssai *f) { f->ClientsPropertiesSelectRecord(true); }, false,
         [](TFrListeEssai *f) { return f->GetInfoParams()->codecli.IsEmpty(); }},
        {"clearing a set third party",
         [](TFrListeEssai *f) {
             // Written straight into the parameters, which refreshes nothing. The one refresh
             // counted is therefore the handler's own.
             f->GetInfoParams()->codecli = G(C1);
             f->ClientsPropertiesSelectRecord(true);
         },
         true, [](TFrListeEssai *f) { return f->GetInfoParams()->codecli.IsEmpty(); }},
        {"clearing an empty commercial chooser",
         [](TFrListeEssai *f) { f->CommercialePropertiesSelectRecord(true); }, false,
         [](TFrListeEssai *f) { return f->GetInfoParams()->commercial.IsEmpty(); }},
        {"clearing an empty category", [](TFrListeEssai *f) { f->CatfactcomboPropertiesSelectRecord(true); },
         false, [](TFrListeEssai *f) { return f->GetInfoParams()->CodeCat().IsEmpty(); }},
        {"the same store again", [](TFrListeEssai *f) { f->MagExpClick(); }, false,
         [](TFrListeEssai *f) { return f->GetInfoParams()->mag().IsEmpty(); }},
        {"another store",
         [](TFrListeEssai *f) {
             // Picks the store by its guid, so the test does not depend on where the store stands
             // in the combo.
             for (int i = 0; i < f->MagExp()->ItemCount(); ++i)
                 if (GetComboItemGuid(f->MagExp(), i) == G(M1))
                     f->MagExp()->SetItemIndex(i);
         },
         true,
         [](TFrListeEssai *f) {
             // A change of store has to reach three places: the parameter, the index kept in the
             // window's saved state, and the rows. M1 keeps FV-1 and BL-1; AV-1 has no store and
             // FV-2 was sent from the other one.
             return f->GetInfoParams()->mag() == G(M1) && f->kvSt()->idx(7) == f->MagExp()->ItemIndex() &&
                    Numeros(f->view()) == QStringList{"FV-1", "BL-1"};
         }},
        {"a programmatic change",
         [](TFrListeEssai *f) {
             f->SetflgDataChg(true);
             f->CommercialePropertiesSelectRecord(true);
             f->SetflgDataChg(false);
         },
         false, [](TFrListeEssai *) { return true; }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrListeEssai *f = Ventes();
        // Read after the opening, so refreshes made while the window was being built do not count.
        const int avant = f->Actualisations;
        c.agir(f);
        EXPECT_EQ(f->Actualisations - avant, c.actualise ? 1 : 0);
        EXPECT_TRUE(c.verifier(f));
        delete window.data();
    }
}

// What the filter combos show and hand to the list: items, chosen entry, the values taken.
QStringList EtatFiltres(TFrListeEssai *f) {
    // The result is flat and the tests read it by position: 0 to 6 are the combos in the order
    // below, 7 to 12 the six guids, 13 the kind, then one caption for each entry of the add
    // button, and last the commercial. Adding a combo or a guid in the middle moves the indexes
    // the next test uses.
    QStringList out;
    for (TKvComboBox *c : {f->MagExp(), f->MagDest(), f->catpayrem(), f->CodeReglement(), f->Stock(),
                           f->CatClient(), f->TypefactCombo()}) {
        QString items;
        for (int i = 0; i < c->ItemCount(); ++i)
            items +=
                c->ItemText(i) + QLatin1Char('=') + GuidToText(GetComboItemGuid(c, i)) + QLatin1Char(';');
        out << c->objectName() + QLatin1Char(':') + items + QStringLiteral(" choisi ") +
                   QString::number(c->ItemIndex());
    }
    const TListeFacturesInfoParams *p = f->GetInfoParams();
    for (const TGUID &g : {p->mag(), p->magdest, p->catpayrem, p->codereglement, p->CatStock(), p->catcli})
        out << GuidToText(g);
    // The value -1 stands for no kind chosen, which keeps it apart from a kind that is really 0.
    out << QString::number(p->TypeX().value_or(-1));
    for (int i = 0; i < f->btAjouter()->ItemCount(); ++i)
        out << f->btAjouter()->Item(i)->Caption();
    out << (f->ItemCommerciale()->isVisible() ? QStringLiteral("commercial") : QStringLiteral("sans"));
    return out;
}

// The same state is collected twice, once with the filters read together and once with each read
// alone, and the two must be equal. This is done on an empty state and on one with saved filters,
// since restoring a choice needs the combo's items to be in place.
TEST_F(ListeFactures, TheFiltersReadTogetherShowWhatEachReadAloneGives) {
    db->ExecuteDirect(QStringLiteral(
        "insert into catpayrem (id, categorie) values ('00000000-0000-7000-800a-000000000001', 'Gros'),"
        " ('00000000-0000-7000-800a-000000000002', 'Détail');"
        "insert into reglement (id, modereglement) values ('00000000-0000-7000-800b-000000000001', "
        "'Espèces'),"
        " ('00000000-0000-7000-800b-000000000002', 'Chèque')"));
    const auto nettoyage = qScopeGuard(
        [this] { db->ExecuteDirect(QStringLiteral("delete from catpayrem; delete from reglement")); });
    struct Cas {
        const char *nom;
        std::function<void(TFrListeEssai *)> enregistrer; // the filters the previous window left
    };
    const Cas cas[] = {
        {"without saved filters", nullptr},
        {"with saved filters",
         [](TFrListeEssai *f) {
             TListeFacturesInfoParams *p = f->GetInfoParams();
             p->codereglement = G("{00000000-0000-7000-800b-000000000002}");
             p->catpayrem = G("{00000000-0000-7000-800a-000000000001}");
             p->catcli = G("{00000000-0000-7000-8008-000000000001}");
             p->SetCatStock(G(S1));
             p->Setmag(G(M2));
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Drops what earlier windows saved, so the only filters restored are those the case itself
        // stores.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        if (c.enregistrer) {
            // A first window receives the filters, writes them and is destroyed. The windows
            // opened next find them as a user would at the next opening.
            TFrListeEssai *f = Ventes();
            c.enregistrer(f);
            f->kvSt()->StoreTo(false);
            delete window.data();
        }
        const QStringList ensemble = EtatFiltres(Ventes());
        delete window.data();
        // In a transaction each combo reads on its own, as it always did.
        db->BeginTransaction();
        const QStringList seuls = EtatFiltres(Ventes());
        delete window.data();
        // Undoes anything the window wrote during the transaction, including state saved when it
        // closed.
        db->Rollback();
        EXPECT_EQ(ensemble, seuls);
        // Seven combos, six guids, the kind, the three categories of the add button and the
        // commercial: 18 entries. The size is checked because two lists that were both too short
        // would still be equal.
        EXPECT_EQ(ensemble.size(), 7 + 6 + 1 + 3 + 1);
        if (c.enregistrer) {
            // The saved store is M2, named Annexe. It stands at index 1, after the entry for no
            // store and before Central.
            EXPECT_EQ(ensemble[0].section(QStringLiteral(" choisi "), 1), QStringLiteral("1"))
                << ensemble.join(QLatin1Char('\n')).toStdString();
            // Offset 7 skips the combos. In the order of EtatFiltres the guids are store,
            // receiving store, catpayrem, payment method, stock category and client category, so 3
            // is the payment method, 2 the catpayrem and 4 the stock category.
            EXPECT_EQ(ensemble[7 + 3], GuidToText(G("{00000000-0000-7000-800b-000000000002}")));
            EXPECT_EQ(ensemble[7 + 2], GuidToText(G("{00000000-0000-7000-800a-000000000001}")));
            EXPECT_EQ(ensemble[7 + 4], GuidToText(G(S1)));
        }
    }
}

// One filter's table is renamed so that its query alone fails. The failure must not spread to
// filters read along with it, nor prevent the rows from loading.
TEST_F(ListeFactures, AFilterThatCannotBeReadLeavesTheOthersFilledAndIsReported) {
    ExecAdmin("ALTER TABLE catpayrem RENAME TO catpayrem_absente");
    const auto retour = qScopeGuard([] { ExecAdmin("ALTER TABLE catpayrem_absente RENAME TO catpayrem"); });
    // Set up before the window opens, because the filters are read during the opening and the
    // report would otherwise go elsewhere.
    TErreursEnregistrees erreurs;
    TFrListeEssai *f = Ventes();
    ASSERT_EQ(erreurs.Rapports.size(), 1) << "the failing combo reports as it does alone";
    EXPECT_TRUE(erreurs.Rapports[0].Contexte.startsWith(QStringLiteral("Liste catpayrem\r\nSELECT")));
    // The combo keeps its first entry, the one for no choice, and nothing else. The counts below
    // include that entry too: three for the two stores, two for the single stock category.
    EXPECT_EQ(f->catpayrem()->ItemCount(), 1);
    EXPECT_EQ(f->MagExp()->ItemCount(), 3) << "the other filters are read all the same";
    EXPECT_EQ(f->Stock()->ItemCount(), 2);
    EXPECT_EQ(f->btAjouter()->ItemCount(), 3);
    EXPECT_TRUE(f->ItemCommerciale()->isVisible());
    EXPECT_EQ(Numeros(f->view()), (QStringList{"FV-1", "BL-1", "AV-1", "FV-2"}));
}

// The receiving store is set in the parameters for all three openings. Where the field is shown
// the value stays, and in the sales list it must be emptied: a filter left behind a hidden field
// would narrow the rows with nothing on screen to tell why.
TEST_F(ListeFactures, TheReceivingStoreBelongsToCessionsOnly) {
    struct Cas {
        int typeoper;
        bool visible;
    };
    for (const Cas &c : {Cas{103, true}, Cas{101, false}, Cas{6, true}}) {
        SCOPED_TRACE(c.typeoper);
        TFrListeEssai *f = Ouvrir([&](TListeFacturesInfoParams &p) {
            p.SetTypeOper(c.typeoper);
            p.magdest = G(M2);
        });
        EXPECT_EQ(f->ItemMagDest()->Visible(), c.visible);
        EXPECT_EQ(f->GetInfoParams()->magdest.IsEmpty(), !c.visible);
        EXPECT_TRUE(f->ItemCommerciale()->isVisible()) << "a commercial exists";
        delete window.data();
    }
}

// Choosing the stock category adds a condition to the chooser's statement. S1 is linked in
// DOCSTOCK to the category Facture alone, so Livraison and Avoir drop out although they belong to
// the sales family.
TEST_F(ListeFactures, TheStockCategoryNarrowsTheCategoryChooserAndOtherParametersAreRefused) {
    TFrListeEssai *f = Ventes();
    for (int i = 0; i < f->Stock()->ItemCount(); ++i)
        if (GetComboItemGuid(f->Stock(), i) == G(S1))
            f->Stock()->SetItemIndex(i);
    const QString sql = f->SqlChoixCategories().join(QStringLiteral("\r\n"));
    EXPECT_TRUE(sql.contains(
        QStringLiteral("AND C.id IN (SELECT DS.catfact_id FROM DOCSTOCK DS WHERE DS.codecat_id = :STOCK)")));
    auto q = TKvPgSql::CreateRead(sql, true);
    f->ParametresCategories(*q);
    QStringList categories;
    for (q->Execute(); !q->Eof(); q->Next())
        categories << q->AsString(QStringLiteral("CATEGORIE"));
    EXPECT_EQ(categories, QStringList{"Facture"});

    // Adds a parameter the list does not know. The list must raise an error that names it while
    // binding, so the statement never runs with a value missing.
    auto autre = TKvPgSql::CreateRead(sql + QStringLiteral(" LIMIT :autre"), true);
    try {
        f->ParametresCategories(*autre);
        ADD_FAILURE() << "an unknown parameter is refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Paramètre autre non assigné"));
    }
}

// The key of a saved layout comes from the narrowest choice made: the category's own guid if one
// is set, otherwise the kind, otherwise the family. The second case opens the family 102 with kind
// 3 and expects the key of 3, so the kind wins over the family.
TEST_F(ListeFactures, EachFamilyKindOrCategoryKeepsItsOwnLayout) {
    struct Cas {
        const char *nom;
        int typeoper;
        int typex;
        const char *cat;
        TGUID attendu;
    };
    // Families and kinds have no guid of their own, so their number is placed in an otherwise
    // empty one. A category is used as it is.
    TGUID vente, facture;
    vente.D1 = 101;
    facture.D1 = 3;
    const Cas cas[] = {{"family", 101, -1, nullptr, vente},
                       {"kind", 102, 3, nullptr, facture},
                       {"category", 101, -1, CatFV, G(CatFV)}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrListeEssai *f = Ouvrir([&](TListeFacturesInfoParams &p) {
            p.SetTypeOper(c.typeoper);
            if (c.typex >= 0)
                p.SetTypeX(c.typex);
            if (c.cat)
                p.SetCodeCat(G(c.cat));
        });
        TGUID cat;
        // Asks the state keeper's event directly, as it would ask when it reads or writes a
        // layout. The answer comes back through the second argument.
        f->kvSt()->OnGetCategoprie(f->kvSt(), cat);
        EXPECT_EQ(cat, c.attendu);
        delete window.data();
    }
}

// C1 has FV-1 and AV-1 among the sales, and FV-1 is dated exactly on the restored start date, so
// the list also shows that the period includes its first day.
TEST_F(ListeFactures, FiltersAndPeriodComeBackAtTheNextOpening) {
    TFrListeEssai *f = Ventes();
    f->GetInfoParams()->codecli = G(C1);
    f->GetInfoParams()->Datedeb = DateTime::EncodeDate(2026, 3, 1);
    // What closing the window writes.
    f->kvSt()->StoreTo(false);
    delete window.data();
    f = Ventes();
    EXPECT_EQ(f->GetInfoParams()->codecli, G(C1));
    EXPECT_EQ(f->GetInfoParams()->Datedeb, DateTime::EncodeDate(2026, 3, 1));
    EXPECT_EQ(Numeros(f->view()), (QStringList{"FV-1", "AV-1"}));
}

// Ouvrir is not used here because it ends the loading before it returns, and this test is about
// the time before that.
TEST_F(ListeFactures, TheWindowShowsBeforeItsRowsAndARefreshMeanwhileTakesTheirPlace) {
    // Opened as the ribbon opens it: the window is made and shown at once, the rows come with the
    // server's answer, then the document it came with is focused.
    const auto ouvrir = [this] {
        TListeFacturesInfoParams p;
        p.SetTypeOper(101);
        p.SetId(G(D2));
        window =
            TFoBase::Create<TFoListeEssai>(nullptr, &p, false, InfoParamsClassOf<TListeFacturesInfoParams>());
        auto *f = static_cast<TFrListeEssai *>(window->GetFrame());
        // The window exists while its query is still running: the list says it is loading and
        // holds no row. Both checks must come before any event is processed, since the answer
        // could arrive with the first one.
        EXPECT_TRUE(f->EnChargement());
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
        window->show();
        return f;
    };
    TFrListeEssai *f = ouvrir();
    // Lets the answer come in through the event loop, as in the running application, instead of
    // forcing the load to end.
    while (f->EnChargement())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(Numeros(f->view()), (QStringList{"FV-1", "BL-1", "AV-1", "FV-2"}));
    EXPECT_EQ(f->view()->FocusedRecordIndex(), Ligne(f->view(), "BL-1"));
    delete window.data();
    // A refresh before the answer (another window's save tells the list): the refresh's rows, the
    // wait over, the connection free for the next command.
    f = ouvrir();
    // The first query has not been answered yet. The refresh has to settle it before it runs its
    // own, because the connection serves one command at a time.
    f->ActualiseGrilleForce();
    EXPECT_FALSE(f->EnChargement());
    EXPECT_EQ(Numeros(f->view()), (QStringList{"FV-1", "BL-1", "AV-1", "FV-2"}));
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_TRUE(db->Idle());
    // Gives a late answer to the first query the chance to arrive. The rows are then compared
    // again, as a leftover handler could add them a second time or replace them.
    QCoreApplication::processEvents();
    EXPECT_EQ(Numeros(f->view()), (QStringList{"FV-1", "BL-1", "AV-1", "FV-2"}));
}

// The list must fail without losing what the user set: the id is cleared because no row is there
// to match it, the client filter stays for the next attempt, and the grid is left empty so that
// old rows are not taken for the answer.
TEST_F(ListeFactures, AFailingListClearsTheIdAndReachesTheHandlerWithTheFiltersKept) {
    TFrListeEssai *f = Ouvrir([](TListeFacturesInfoParams &p) {
        p.SetTypeOper(101);
        p.SetId(G(D2));
        p.codecli = G(C2);
    });
    EXPECT_EQ(f->view()->FocusedRecordIndex(), Ligne(f->view(), "BL-1"));
    // The dossier's owner puts a failing function in place for a moment, then the real one back.
    ExecAdmin(QStringLiteral("alter function velmor_runtime.categories_documents_masquees() rename to "
                             "categories_documents_masquees_v;"
                             "create function velmor_runtime.categories_documents_masquees() returns uuid[] "
                             "language plpgsql as $$ begin raise exception 'liste indisponible'; end $$"));
    // An expectation and not an assertion, so the test carries on after a failure and the real
    // function is put back below.
    EXPECT_THROW(f->Actualiser(G(D2)), EKvPostgreSQLError);
    ExecAdmin(QStringLiteral("drop function velmor_runtime.categories_documents_masquees();"
                             "alter function velmor_runtime.categories_documents_masquees_v() rename to "
                             "categories_documents_masquees"));
    EXPECT_TRUE(f->GetInfoParams()->Id().IsEmpty());
    EXPECT_EQ(f->GetInfoParams()->codecli, G(C2));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
}

// ---- rows: open, choose

TEST_F(ListeFactures, OpeningAsksOnlyAboveTwoDocuments) {
    // The answers are what the scripted prompts will give, in order, and the number of questions
    // says how many must have been asked. A confirmed opening of four asks twice, once before and
    // once to say it is done; a refusal asks once and opens nothing.
    struct Cas {
        const char *nom;
        std::initializer_list<int> coches; // record indexes checked (none: the focused row)
        int bouton;
        QList<TPromptResult> reponses;
        int ouverts;
        int questions;
    };
    const Cas cas[] = {
        {"nothing checked: the focused row alone, no question", {}, Qt::LeftButton, {}, 1, 0},
        {"four checked, confirmed",
         {0, 1, 2, 3},
         Qt::LeftButton,
         {TPromptResult::Yes, TPromptResult::OK},
         4,
         2},
        {"four checked, refused", {0, 1, 2, 3}, Qt::LeftButton, {TPromptResult::No}, 0, 1},
        {"two checked rows", {0, 1}, Qt::LeftButton, {}, 2, 0},
        {"right button", {0}, Qt::RightButton, {}, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrListeEssai *f = Ventes();
        Cocher(f->view(), c.coches);
        // Must exist before the double click, since it answers the prompts that the click raises.
        TScriptedPrompts prompts(c.reponses);
        f->OnDoubleClick(c.bouton);
        EXPECT_EQ(f->Ouverts.size(), c.ouverts);
        // An assertion, because the checks below read the first and second prompts and need them
        // to exist.
        ASSERT_EQ(prompts.Asked().size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(prompts.Asked().first().Text,
                      QStringLiteral("Vous allez ouvrir 4 documents. Confirmer ?"));
        }
        if (c.questions > 1) {
            EXPECT_EQ(prompts.Asked().at(1).Text, QStringLiteral("Opération terminée avec succès"));
        }
        // The prompts raised are exactly those the case scripted: a question that no answer was
        // planned for would show up here.
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
        delete window.data();
    }
}

// A double click goes by the edit button's visibility: with the button hidden it reports that it
// did nothing, so hiding the button closes this way in as well.
TEST_F(ListeFactures, AHiddenEditButtonOpensNothing) {
    TFrListeEssai *f = Ventes();
    f->Bouton(QStringLiteral("EditDoc"))->SetVisible(ivNever);
    EXPECT_FALSE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_TRUE(f->Ouverts.isEmpty());
}

TEST_F(ListeFactures, ChoiceModeHandsBackTheChosenDocuments) {
    struct Cas {
        const char *nom;
        QList<const char *> coches;
        const char *focus;
        const char *id;
        const char *numfact;
        int selection;
    };
    // The id handed back is the focused document when it is among the checked ones. In the second
    // case the focus is on AV-1, which is not checked, so the id falls back to the first checked
    // document, FV-1, and the number stays empty. With nothing checked, the focused row alone
    // counts as the selection.
    const Cas cas[] = {
        {"two checked, focus on the second", {"FV-1", "BL-1"}, "BL-1", D2, "BL-1", 2},
        {"two checked, focus elsewhere", {"FV-1", "BL-1"}, "AV-1", D1, "", 2},
        {"none checked: the focused one", {}, "AV-1", D3, "AV-1", 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case opens the list afresh: the previous case's closing saved its view state.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        TFrListeEssai *f = Ventes();
        TKv7PgSqlGridView *v = f->view();
        for (const char *n : c.coches)
            v->DataController()->SelectRecord(Ligne(v, n), true);
        v->DataController()->SetFocusedRecordIndex(Ligne(v, c.focus));
        f->BoutonOk();
        const TListeFacturesInfoParams *p = f->GetInfoParams();
        EXPECT_EQ(p->Id(), G(c.id));
        EXPECT_EQ(p->Numfact, QLatin1String(c.numfact));
        EXPECT_EQ(p->SelectedCode().size(), c.selection);
        if (!c.coches.isEmpty()) {
            // FV-1 is the first checked in both cases and its category travels with it, so the
            // caller need not read the document again to know it.
            EXPECT_EQ(p->SelectedCode().first().cat, G(CatFV));
        }
        delete window.data();
    }
    // No row at all: nothing is handed back.
    TFrListeEssai *f = Ouvrir([](TListeFacturesInfoParams &p) {
        p.SetTypeOper(101);
        // K is a commercial and the client of no document, which gives an empty list while the
        // family stays valid.
        p.codecli = G(K);
    });
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    f->BoutonOk();
    EXPECT_TRUE(f->GetInfoParams()->SelectedCode().isEmpty());
    EXPECT_TRUE(f->GetInfoParams()->Id().IsEmpty());
}

// The entries are the categories of the sales family in name order, so Achat and Transfert are not
// offered. Entry 1 is Facture, and clicking it must pass on that category's guid and not its
// position.
TEST_F(ListeFactures, NewDocumentsOfTheFamilyCategories) {
    TFrListeEssai *f = Ventes();
    QStringList captions;
    for (int i = 0; i < f->btAjouter()->ItemCount(); ++i)
        captions << f->btAjouter()->Item(i)->Caption();
    EXPECT_EQ(captions, (QStringList{"Avoir", "Facture", "Livraison"}));
    f->btAjouter()->Item(1)->Click();
    EXPECT_EQ(f->Nouveaux, QList<TGUID>{G(CatFV)});
}

TEST_F(ListeFactures, TransferOffersTheTargetsThatAcceptEveryCheckedCategory) {
    // The link BL vers facture leads to Facture and accepts delivery notes. The link Retour leads
    // to Avoir and accepts delivery notes and invoices. With BL-1 and FV-1 both checked, only
    // Retour accepts the two; a credit note is accepted by neither. It all happens in a
    // transaction that the end of the test rolls back.
    db->ExecuteDirect(QStringLiteral(
        "begin;"
        "insert into catlienfacture (id, typex, categorie, catfact_id) values "
        "('00000000-0000-7000-800b-000000000001', 1, 'BL vers facture', "
        "'00000000-0000-7000-8003-000000000001'),"
        "('00000000-0000-7000-800b-000000000002', 2, 'Retour', '00000000-0000-7000-8003-000000000003');"
        "insert into doclienfacture (typex, codecat_id, catfact_id) values "
        "(1, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000002'),"
        "(2, '00000000-0000-7000-800b-000000000002', '00000000-0000-7000-8003-000000000002'),"
        "(2, '00000000-0000-7000-800b-000000000002', '00000000-0000-7000-8003-000000000001');"));
    struct Cas {
        const char *nom;
        QList<const char *> coches;
        QStringList entrees;
    };
    const Cas cas[] = {
        {"a delivery note", {"BL-1"}, {"Avoir (Retour)", "Facture (BL vers facture)"}},
        {"a delivery note and an invoice", {"BL-1", "FV-1"}, {"Avoir (Retour)"}},
        {"a credit note", {"AV-1"}, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrListeEssai *f = Ventes();
        for (const char *n : c.coches)
            f->view()->DataController()->SelectRecord(Ligne(f->view(), n), true);
        // The menu is built when it drops down, from the rows checked at that moment, so the rows
        // have to be checked first.
        f->btTransferPopup();
        QStringList entrees;
        for (int i = 0; i < f->btTransfer()->ItemCount(); ++i)
            entrees << f->btTransfer()->Item(i)->Caption();
        EXPECT_EQ(entrees, c.entrees);
        if (!entrees.isEmpty()) {
            // Retour stands first in both cases that offer something, as the entries are sorted by
            // target name. The expected target and link are therefore the same for the two, and
            // only the number of documents changes.
            f->btTransfer()->Item(0)->Click();
            EXPECT_EQ(f->Transferes.size(), c.coches.size());
            EXPECT_EQ(f->CibleTransfert, G(CatAV));
            EXPECT_EQ(f->LienTransfert, G("{00000000-0000-7000-800b-000000000002}"));
        }
        delete window.data();
    }
    db->ExecuteDirect(QStringLiteral("rollback"));
}

// The payment receives the document's id, its category and its third party together, all taken
// from the checked row.
TEST_F(ListeFactures, APaymentTakesTheCheckedDocumentsWithTheirThirdParty) {
    TFrListeEssai *f = Ventes();
    f->view()->DataController()->SelectRecord(Ligne(f->view(), "AV-1"), true);
    f->btAddReglTiersClick();
    ASSERT_EQ(f->Regles.size(), 1);
    EXPECT_EQ(f->Regles.first().Code, G(D3));
    EXPECT_EQ(f->Regles.first().cat, G(CatAV));
    EXPECT_EQ(f->Regles.first().codecli, G(C1));
}

// ---- lines panel

TEST_F(ListeFactures, TheLinesPanelFollowsTheFocusOnlyWhileShown) {
    // The article filter keeps FV-1 alone in the list, as no other document has a line of A1. The
    // panel still shows both of its lines: the filter chooses the documents and does not cut their
    // content.
    TFrListeEssai *f = Ouvrir([](TListeFacturesInfoParams &p) {
        p.SetTypeOper(101);
        p.codeart = G(A1);
    });
    TKv7PgSqlGridView *v = f->view();
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "FV-1"));
    EXPECT_EQ(f->viewdetail()->DataController()->RecordCount(), 0) << "no query while the panel is hidden";
    f->btDetailClick();
    ASSERT_TRUE(f->ItmListFactures()->Visible());
    EXPECT_EQ(f->viewdetail()->DataController()->RecordCount(), 2);
    // A1 is the second line of FV-1 by nordre, so finding it focused shows that the panel looked
    // for the article and did not just stay on its first row.
    EXPECT_EQ(
        f->viewdetail()->GetGuidByColName(QStringLiteral("CODEART"), f->viewdetail()->FocusedRecordIndex()),
        G(A1))
        << "the article of the list's filter is focused";
    EXPECT_EQ(f->GetInfoParams()->Id(), G(D1));
    // Without the article filter, refreshed on BL-1 for a user of a depot: the panel follows.
    f->GetInfoParams()->codeart = TGUID::Empty();
    f->GetInfoParams()->SetArtDepot(G(Dep1));
    f->Actualiser(G(D2));
    EXPECT_EQ(f->GetInfoParams()->Id(), G(D2));
    EXPECT_TRUE(f->viewdetail()
                    ->GetSQL()
                    .join(QStringLiteral("\r\n"))
                    .contains(QStringLiteral("WHERE A.codeartdepot_id = :DEPOT")));
    EXPECT_EQ(f->viewdetail()->DataController()->RecordCount(), 0) << "BL-1 holds no article of the depot";
    f->btDetailClick();
    EXPECT_FALSE(f->ItmListFactures()->Visible());
}

// The lines panel's grid, when it is made (its place holds a plain widget of the same name before).
TKv7PgSqlGridView *GrilleLignes(TFrKvListeFactures *f) {
    for (QWidget *w : f->findChildren<QWidget *>(QStringLiteral("viewdetail")))
        if (auto *v = dynamic_cast<TKv7PgSqlGridView *>(w))
            return v;
    return nullptr;
}

// What the formats of a grid's columns are.
QStringList Formats(TKv7PgSqlGridView *v) {
    // One text for each column, with its name, display format and alignments, and a mark when a
    // handler makes the displayed text. Two grids can then be compared at once, and a failure
    // shows which column differs.
    QStringList out;
    for (int i = 0; i < v->ColumnCount(); ++i) {
        const TGridColumn *c = v->Columns(i);
        out << c->Name() + QLatin1Char(' ') + c->DisplayFormat() + QLatin1Char(' ') +
                   QString::number(int(c->Alignment())) + QLatin1Char(' ') +
                   QString::number(int(c->FooterAlignment())) +
                   (c->OnGetDisplayTextOwner() ? QStringLiteral(" texte") : QString());
    }
    return out;
}

// The grid is created only when the panel is first shown. The test follows what this must not
// change: the control names a saved layout looks for, the document whose lines appear, and the
// formats the list gives its grids.
TEST_F(ListeFactures, TheLinesPanelMadeWhenFirstShownShowsTheFocusedDocumentWithTheListsSetUp) {
    TFrListeEssai *f = Ventes();
    // Taken before the grid exists and compared again once it does. The real grid must take over
    // the name and the place of the widget that held it.
    const QStringList noms = f->LayoutBase()->ChildControlNames();
    EXPECT_EQ(GrilleLignes(f), nullptr) << "nothing of the panel's grid while it is not needed";
    EXPECT_TRUE(noms.contains(QStringLiteral("viewdetail"))) << "a saved layout still finds its panel";
    TKv7PgSqlGridView *v = f->view();
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "BL-1"));
    // The refresh moves the focus from BL-1 to FV-1 while no grid exists. The panel shown next
    // must read the lines of FV-1, so it cannot rely on having seen the focus change.
    f->Actualiser(G(D1));
    EXPECT_EQ(GrilleLignes(f), nullptr) << "a refresh with the panel hidden makes nothing";

    f->btDetailClick();
    ASSERT_TRUE(f->ItmListFactures()->Visible());
    TKv7PgSqlGridView *d = GrilleLignes(f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(f->ItmListFactures()->Control(), d);
    EXPECT_TRUE(d->isVisibleTo(f));
    EXPECT_EQ(f->LayoutBase()->ChildControlNames(), noms);
    EXPECT_EQ(f->GetInfoParams()->Id(), G(D1));
    ASSERT_EQ(d->DataController()->RecordCount(), 2) << "the lines of the focused FV-1";
    EXPECT_FALSE(d->OptionsData().Editing);
    // The formats the list gives its grids when it creates itself, as on a panel made at once.
    QWidget proprietaire;
    TLayoutControl disposition(&proprietaire);
    TPanneauLignesDocument temoin(&proprietaire, disposition.Root());
    temoin.SetDatabase(db.get());
    // The control panel gets its formats by a direct call, and the one made late must end up with
    // the same. Loading FV-1 in both keeps the comparison on equal terms.
    AppliquerFormatsVue(temoin.Vue());
    temoin.Charger(G(D1), TGUID::Empty());
    EXPECT_EQ(Formats(d), Formats(temoin.Vue()));

    v->DataController()->SetFocusedRecordIndex(Ligne(v, "BL-1"));
    EXPECT_EQ(d->DataController()->RecordCount(), 1) << "the panel follows the focus";
    f->btDetailClick();
    EXPECT_FALSE(f->ItmListFactures()->Visible());
    // Hiding the panel keeps its grid, so showing it again does not build a second one under the
    // same name.
    EXPECT_EQ(GrilleLignes(f), d) << "hidden again, the grid stays";
}

// ---- links

TEST_F(ListeFactures, RecalculatingLinksNeedsAnOpenExerciseAndAShownButton) {
    // Each case names the button to press and the state of the exercise, then says what must
    // follow: an error message, or a run with one refresh after it. The two buttons differ in that
    // grpblfact asks for a confirmation and updblnf starts at once.
    struct Cas {
        const char *nom;
        const char *bouton;
        const char *periode; // nullptr: no exercise
        bool boutonCache;
        QList<TPromptResult> reponses;
        QString erreur;
        bool execute;
    };
    const Cas cas[] = {
        {"BL-NF without question", "updblnf", P2026, false, {}, {}, true},
        {"Maj liaisons confirmed", "grpblfact", P2026, false, {TPromptResult::Yes}, {}, true},
        {"Maj liaisons refused", "grpblfact", P2026, false, {TPromptResult::No}, {}, false},
        {"no exercise",
         "updblnf",
         nullptr,
         false,
         {},
         "Sélectionnez un exercice avant de recalculer les liaisons.",
         false},
        {"closed exercise",
         "updblnf",
         P2025,
         false,
         {},
         "L'exercice sélectionné est clôturé : ses liaisons ne peuvent plus être recalculées.",
         false},
        {"hidden button", "updblnf", P2026, true, {}, {}, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The check below counts all recorded runs of the routine, so those of the previous case
        // have to go first.
        db->ExecuteDirect(QStringLiteral("delete from taches_executions"));
        TFrListeEssai *f = Ventes();
        TListeFacturesInfoParams *p = f->GetInfoParams();
        // The exercise is held in two places, the exercise object and the code in the parameters.
        // Both are set or cleared together so that they never name different exercises.
        if (c.periode) {
            p->ExerciceDatePeriode.Init(G(c.periode));
            p->SetCodePeriode(G(c.periode));
        } else {
            p->ExerciceDatePeriode.Clear();
            p->SetCodePeriode(TGUID::Empty());
        }
        if (c.boutonCache)
            f->Bouton(QLatin1String(c.bouton))->SetVisible(ivNever);
        TScriptedPrompts prompts(c.reponses);
        TErreursEnregistrees erreurs;
        const int avant = f->Actualisations;
        f->Bouton(QLatin1String(c.bouton))->Click();
        // With no error expected the list must be empty, so an unplanned message also fails the
        // case.
        EXPECT_EQ(erreurs.Montres(), c.erreur.isEmpty() ? QStringList() : QStringList{c.erreur});
        // Reads the journal of executed tasks to learn whether the recalculation really ran on the
        // server, and not only whether the button was handled.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select count(*) from taches_executions where routine = 'recalcul_liaisons'"),
            true);
        q->Execute();
        EXPECT_EQ(q->AsInt32(0), c.execute ? 1 : 0);
        // The list refreshes only after a run. When the recalculation is refused, blocked or its
        // button hidden, the rows cannot have changed and are not read again.
        EXPECT_EQ(f->Actualisations - avant, c.execute ? 1 : 0);
        // Each scripted answer must have been used, which proves that the confirmation was really
        // asked in the two grpblfact cases.
        EXPECT_EQ(prompts.Remaining(), 0);
        delete window.data();
    }
}

TEST_F(ListeFactures, RecalculatingRebuildsTheGroupsOfTheExerciseFromTheLiveLinks) {
    // BL-1 is linked to FV-1 as its copy, through a link category that accepts delivery notes. The
    // groups are emptied after the link is written, so whatever is counted later was built by the
    // recalculation and by nothing else.
    db->ExecuteDirect(
        QStringLiteral("begin;"
                       "insert into catlienfacture (id, typex, categorie, catfact_id) values "
                       "('00000000-0000-7000-800b-000000000001', 1, 'BL vers facture', "
                       "'00000000-0000-7000-8003-000000000001');"
                       "insert into doclienfacture (typex, codecat_id, catfact_id) values "
                       "(1, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000002');"
                       "insert into lienfact (codefactcopie_id, codefactcolle_id) values "
                       "('00000000-0000-7000-8007-000000000002', '00000000-0000-7000-8007-000000000001');"
                       "delete from lienfactmvt;"));
    // Makes a new query at each call, so each count is read afresh from the table.
    auto compter = [] {
        auto q = TKvPgSql::CreateRead(QStringLiteral("select count(*) from lienfactmvt"), true);
        q->Execute();
        return q->AsInt32(0);
    };
    ASSERT_EQ(compter(), 0);
    auto r = TKvPgSql::CreateWrite(QStringLiteral("SELECT RECALCUL_LIAISONS(:CODEPERIODE)"), true);
    // The closed exercise comes first: both documents belong to 2026, so the count must stay at 0.
    // The same statement then runs again with the other exercise and gives one row for each of the
    // two linked documents.
    r->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(G(P2025));
    r->Execute();
    EXPECT_EQ(compter(), 0) << "another exercise's documents are left alone";
    r->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(G(P2026));
    r->Execute();
    EXPECT_EQ(compter(), 2) << "the invoice and its delivery note";
    db->ExecuteDirect(QStringLiteral("rollback"));
}

// ---- notifications and parameters

TEST_F(ListeFactures, ANotificationWhileTheWindowIsNotActiveWaits) {
    // The window is created but never shown, so it cannot be the active one. The event must be
    // kept in the window's pending list and no query made: refreshing for each notification would
    // cost a read that nobody sees.
    TFrListeEssai *f = Ventes();
    const int avant = f->Actualisations;
    THandleCodeEvent e;
    TCodeEvent ev;
    ev.CatEvent = 6;
    ev.typex = 1;
    e.CodeEvents << ev;
    f->RecevoirEvenements(e);
    EXPECT_EQ(f->Actualisations, avant);
    EXPECT_EQ(window->PendingEvents().size(), 1);
}

// A field is reached by its name and accepts several forms of value: a guid as text or as a TGUID,
// a number, or a plain text. A text that is no guid leaves the field empty without an error, while
// an unknown field name throws, so a misspelt name is noticed.
TEST_F(ListeFactures, ParametersAnswerTheirFieldsByName) {
    TListeFacturesInfoParams p;
    p.SetChamp(QStringLiteral("codecli"), GuidToText(G(C1)));
    p.SetChamp(QStringLiteral("CodeArt"), QVariant::fromValue(G(A1)));
    p.SetChamp(QStringLiteral("typecli"), 2);
    p.SetChamp(QStringLiteral("Numfact"), QStringLiteral("FV-9"));
    p.SetChamp(QStringLiteral("magdest"), QStringLiteral("pas un guid"));
    EXPECT_EQ(p.codecli, G(C1));
    EXPECT_EQ(p.codeart, G(A1));
    EXPECT_EQ(p.typecli, TOptionalInt(2));
    EXPECT_EQ(p.Numfact, QStringLiteral("FV-9"));
    EXPECT_TRUE(p.magdest.IsEmpty());
    EXPECT_THROW(p.SetChamp(QStringLiteral("inconnu"), 1), Exception);
    // The copy starts empty, so the values found in it can only come from assign.
    TListeFacturesInfoParams copie;
    copie.assign(p);
    EXPECT_EQ(copie.codeart, G(A1));
    EXPECT_EQ(copie.Numfact, QStringLiteral("FV-9"));
    EXPECT_EQ(copie.CompoType(), TCT_DOCUMENT);
}

// The form is looked up by its class name and the list action by its guid, and both must be
// registered before any window is opened. Changing one of these guids would break whatever finds
// the window by it.
TEST_F(ListeFactures, TheWindowIsRegisteredUnderItsGuids) {
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeFactures"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Guid(), G("{44F5F377-8EB7-4629-B9E7-692AEAE121A8}"));
    TUserListeActionItem *u =
        UserListeActions().UserActionByGuid(G("{4E1F7B90-4BFC-4789-9B57-3D9D9139569B}"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Titre(), QStringLiteral("Liste documents"));
}
