// The list of charge and employee payments against a real dossier, offscreen: DOCCHARGES and its
// keys with the linked purchase document, the JSON parameter, what each kind and link type offers
// (link filter, "Nouveau" menu, category and third-party choosers, categories of third parties),
// what a change of kind or link type refreshes, the saved link type and the window registration.

#include "treasury/ListeReglCharges.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand at global scope
// beside Qt's types; inside the anonymous namespace below they would not be found and failures
// would print less readably.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
// Shows a whole list on one line, for example [CH-L, CH-T], so that a failed comparison of rows or
// captions can be read at once.
inline void PrintTo(const QStringList &l, std::ostream *os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

const char *const CatLoyer = "{00000000-0000-7000-8016-000000000001}";   // charge, no link
const char *const CatTransit = "{00000000-0000-7000-8016-000000000002}"; // link type 10
const char *const CatDouane = "{00000000-0000-7000-8016-000000000003}";  // link type 11
const char *const CatSalaire = "{00000000-0000-7000-8016-000000000004}"; // employees
const char *const CtOrg = "{00000000-0000-7000-8016-000000000011}";      // third parties of kind 6
const char *const CtPers = "{00000000-0000-7000-8016-000000000012}";     // of kind 7
// The employee Amine Employé, a third party of kind 7 in category CtPers; SAL-1 is his payment.
const char *const Emp1 = "{00000000-0000-7000-8016-000000000022}";
// The purchase document IMP-1, to which CH-D has a live link and CH-T a removed one.
const char *const Imp1 = "{00000000-0000-7000-8016-000000000031}";
const char *const ChD = "{00000000-0000-7000-8016-000000000034}";

// An import IMP-1 carrying its customs charge CH-D (a live link) and, once, the forwarding charge
// CH-T (a removed link); the rent CH-L linked to nothing; the salary SAL-1 of employee Emp1; a
// removed charge CH-X; a client invoice FV-1 that no charges list shows.
const char *const FixtureCharges =
    "insert into utilisateurs (id, username, nom, actif) values "
    "('00000000-0000-7000-8016-0000000000a1', current_user, 'Moi', true);"
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false);"
    "insert into catclient (id, categorie, typex) values"
    " ('00000000-0000-7000-8016-000000000011', 'Organismes', 6),"
    " ('00000000-0000-7000-8016-000000000012', 'Personnel', 7),"
    " ('00000000-0000-7000-8016-000000000013', 'Clients', 1);"
    "insert into client (id, typex, codeclient, raisonsociale, codecat_id) values"
    " ('00000000-0000-7000-8016-000000000021', 6, 'S1', 'Transit Oran', "
    "'00000000-0000-7000-8016-000000000011'),"
    " ('00000000-0000-7000-8016-000000000022', 7, 'E1', 'Amine Employé', "
    "'00000000-0000-7000-8016-000000000012'),"
    " ('00000000-0000-7000-8016-000000000023', 1, 'C1', 'Client Un', '00000000-0000-7000-8016-000000000013');"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8016-000000000001', 'Loyer', 15),"
    " ('00000000-0000-7000-8016-000000000002', 'Transit', 15),"
    " ('00000000-0000-7000-8016-000000000003', 'Douane', 15),"
    " ('00000000-0000-7000-8016-000000000004', 'Salaires', 16),"
    " ('00000000-0000-7000-8016-000000000005', 'Importation', 5),"
    " ('00000000-0000-7000-8016-000000000006', 'Facture', 1);"
    "insert into catlienfacture (id, typex, categorie, catfact_id) values"
    " ('00000000-0000-7000-8016-000000000041', 10, 'Approche', '00000000-0000-7000-8016-000000000005'),"
    " ('00000000-0000-7000-8016-000000000042', 11, 'Dédouanement', '00000000-0000-7000-8016-000000000005');"
    "insert into doclienfacture (typex, codecat_id, catfact_id) values"
    " (10, '00000000-0000-7000-8016-000000000041', '00000000-0000-7000-8016-000000000002'),"
    " (11, '00000000-0000-7000-8016-000000000042', '00000000-0000-7000-8016-000000000003');"
    "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, ttc, montantpaye, "
    "codeperiode_id, datesuppression) values"
    " ('00000000-0000-7000-8016-000000000031', 5, '00000000-0000-7000-8016-000000000005', 'IMP-1', "
    "'2026-03-01 10:00', null, 900, 0, '00000000-0000-7000-8000-000000002026', null),"
    " ('00000000-0000-7000-8016-000000000032', 15, '00000000-0000-7000-8016-000000000001', 'CH-L', "
    "'2026-03-02', '00000000-0000-7000-8016-000000000021', 100, 100, '00000000-0000-7000-8000-000000002026', "
    "null),"
    " ('00000000-0000-7000-8016-000000000033', 15, '00000000-0000-7000-8016-000000000002', 'CH-T', "
    "'2026-03-03', '00000000-0000-7000-8016-000000000021', 200, 200, '00000000-0000-7000-8000-000000002026', "
    "null),"
    " ('00000000-0000-7000-8016-000000000034', 15, '00000000-0000-7000-8016-000000000003', 'CH-D', "
    "'2026-03-04', '00000000-0000-7000-8016-000000000021', 1190, 1190, "
    "'00000000-0000-7000-8000-000000002026', "
    "null),"
    " ('00000000-0000-7000-8016-000000000035', 16, '00000000-0000-7000-8016-000000000004', 'SAL-1', "
    "'2026-03-05', '00000000-0000-7000-8016-000000000022', 500, 500, '00000000-0000-7000-8000-000000002026', "
    "null),"
    " ('00000000-0000-7000-8016-000000000036', 15, '00000000-0000-7000-8016-000000000001', 'CH-X', "
    "'2026-03-06', '00000000-0000-7000-8016-000000000021', 50, 50, '00000000-0000-7000-8000-000000002026', "
    "now()),"
    " ('00000000-0000-7000-8016-000000000037', 1, '00000000-0000-7000-8016-000000000006', 'FV-1', "
    "'2026-03-07', '00000000-0000-7000-8016-000000000023', 70, 70, '00000000-0000-7000-8000-000000002026', "
    "null);"
    "insert into lienfact (codefactcopie_id, codefactcolle_id, datesuppression) values"
    " ('00000000-0000-7000-8016-000000000034', '00000000-0000-7000-8016-000000000031', null),"
    " ('00000000-0000-7000-8016-000000000033', '00000000-0000-7000-8016-000000000031', now());";

// Keeps the real behaviour of the list but counts its refreshes, and turns the opening and
// creation of documents into something a test can observe without further windows.
class TFrChargesEssai : public TFrKvListeReglCharge {
public:
    using TFrKvListeReglCharge::TFrKvListeReglCharge;
    // Counts first and then runs the real refresh, so a test can check both how often the list was
    // reloaded and which rows it ended up with.
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvListeReglCharge::Actualiser(AId);
    }
    // Grows for the whole life of the frame, so tests take its value before an action and check
    // the difference.
    int Actualisations = 0;
    // One text per new document requested: the id of its category, a space, then the id of the
    // account category.
    QStringList Nouveaux;

protected:
    void OuvrirDocument(const TGUID &) override {}
    void NouveauDocument(const TGUID &ACodeCat, const TGUID &ACatCompte) override {
        Nouveaux << GuidToText(ACodeCat) + QLatin1Char(' ') + GuidToText(ACatCompte);
    }
};

// Puts the test frame in the real window whatever the parameters are; Ouvrir casts to that frame.
class TFoChargesEssai : public TFoKvReglCharges {
public:
    using TFoKvReglCharges::TFoKvReglCharges;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrChargesEssai>();
    }
};

// Keeps the order of the grid's records, so comparisons with it check the order of the rows as
// well as their presence.
QStringList NumerosCharges(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString();
    return r;
}

// Captions in menu order, which is also the order in which Item(0) is picked when a test clicks an
// entry.
QStringList Entrees(const TBarSubItem *s) {
    QStringList r;
    for (int i = 0; i < s->ItemCount(); ++i)
        r << s->Item(i)->Caption();
    return r;
}

QStringList Textes(const TKvComboBox *c) {
    QStringList r;
    for (int i = 0; i < c->ItemCount(); ++i)
        r << c->ItemText(i);
    return r;
}

// A negative index means that nothing is chosen and gives an empty text, which no expected label
// equals.
QString Choisi(const TKvComboBox *c) {
    return c->ItemIndex() < 0 ? QString() : c->ItemText(c->ItemIndex());
}

// Chooses an entry as a user would, by its visible text. Changing the index is what sets off the
// frame's handler: the change tests see exactly one refresh after this call. A text that matches
// no entry leaves the choice as it was.
void SelectionnerTexte(TKvComboBox *c, const char *ATexte) {
    for (int i = 0; i < c->ItemCount(); ++i)
        if (c->ItemText(i) == QString::fromUtf8(ATexte))
            c->SetItemIndex(i);
}

// The rows of a chooser's statement, its parameters set by the chooser's own procedure.
QStringList LignesChoix(Tkv7ComboGrid *AChoix, const char *AColonne) {
    // Runs the chooser's own SQL directly, so what it offers can be checked without dropping it
    // down. The lines are joined with line breaks, which keeps the words at their ends apart.
    auto q = TKvPgSql::CreateRead(AChoix->Properties().SQL.join(QStringLiteral("\r\n")), true);
    // The parameters have to be set before Execute, and using the chooser's procedure puts that
    // procedure under test too.
    AChoix->Properties().ProcSqlParametres(*q);
    QStringList r;
    for (q->Execute(); !q->Eof(); q->Next())
        r << q->AsString(QLatin1String(AColonne));
    return r;
}

} // namespace

class ListeReglCharges : public PgDossierTest {
protected:
    // The rows are inserted once for the suite, and the tests only read them; per-test state is
    // reset in SetUp.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(FixtureCharges));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skipped or failed base set-up ends here, before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The link type chosen last is saved with the window, so a leftover row would change the
        // default of any test that opens the list without assigning one.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        SessionRights::SetNoSession();
        // The registry is a shared instance. It is loaded for each test, after the suite's fixture
        // is already in the database.
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    // The window is destroyed while the dossier is still set up, and only then are the session
    // rights and the base class wound up.
    void TearDown() override {
        delete window.data();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // The list as the shell's charges actions open it (ALien < 0: the link type left unassigned).
    TFrChargesEssai *Ouvrir(int ATypeX, int ALien, const char *ATitre,
                            const std::function<void(TListeReglChargeInfoParams &)> &AFill = {}) {
        TListeReglChargeInfoParams p;
        p.SetTypeX(ATypeX);
        // Employees take 29; other kinds take 15 plus the link type. Customs charges (11) give 26,
        // forwarding charges (10) would give 25, and both 0 and an unassigned link type give 15.
        p.SetTypeOper(ATypeX == 16 ? 29 : 15 + std::max(ALien, 0));
        // Leaving the field out is not the same as setting 0: an unassigned link type lets the
        // saved choice apply, an assigned one takes precedence over it.
        if (ALien >= 0)
            p.SetChamp(QStringLiteral("TypeLien"), ALien);
        p.SetChamp(QStringLiteral("title"), QString::fromUtf8(ATitre));
        // Runs after the other fields are set, so a test can add to them or replace them. The
        // default empty function is skipped, since calling it would throw.
        if (AFill)
            AFill(p);
        // Nothing closes an earlier window here; a test that opens several deletes each one before
        // the next.
        window = TFoBase::Create<TFoChargesEssai>(nullptr, &p, false,
                                                  InfoParamsClassOf<TListeReglChargeInfoParams>());
        return static_cast<TFrChargesEssai *>(window->GetFrame());
    }

    // Turns null when the window is destroyed, so TearDown can delete it again after a test
    // already has.
    QPointer<TFoBase> window;
};

// ---- the dossier function and its parameter

TEST_F(ListeReglCharges, DocChargesHonoursEachKeyAndTheLinkTypeByTheCategoryRule) {
    // Converts a braced constant to the text form that the JSON keys carry.
    const auto g = [](const char *s) { return GuidToText(G(s)); };
    struct Cas {
        const char *nom;
        QString json;
        QStringList numeros;
    };
    // Rows are expected by rising date, from CH-L on 2 March to SAL-1 on 5 March. CH-X, marked as
    // removed, and FV-1, of kind 1, appear in no case. The link type goes by category and not by
    // actual links: CH-T is found under 10 although its link is removed, and CH-L under 1 because
    // no link type names its category. The date case keeps 3 and 4 March.
    const Cas cas[] = {
        {"both kinds", R"({"typex":0})", {"CH-L", "CH-T", "CH-D", "SAL-1"}},
        {"charges", R"({"typex":15})", {"CH-L", "CH-T", "CH-D"}},
        {"employees", R"({"typex":16})", {"SAL-1"}},
        {"indirect charges: categories no link names", R"({"typex":15,"typelien":1})", {"CH-L"}},
        {"forwarding charges", R"({"typex":15,"typelien":10})", {"CH-T"}},
        {"customs charges", R"({"typex":15,"typelien":11})", {"CH-D"}},
        {"a link type no category has", R"({"typex":15,"typelien":13})", {}},
        {"employees whatever the link type", R"({"typex":16,"typelien":11})", {"SAL-1"}},
        {"both kinds whatever the link type",
         R"({"typex":0,"typelien":11})",
         {"CH-L", "CH-T", "CH-D", "SAL-1"}},
        {"dates",
         R"({"typex":0,"datedeb":"2026-03-03T00:00:00.000Z","datefin":"2026-03-04T23:59:59.999Z"})",
         {"CH-T", "CH-D"}},
        {"document category", QStringLiteral(R"({"typex":0,"catfacts":"%1"})").arg(g(CatTransit)), {"CH-T"}},
        {"third party", QStringLiteral(R"({"typex":0,"codeclis":"%1"})").arg(g(Emp1)), {"SAL-1"}},
        {"third-party category",
         QStringLiteral(R"({"typex":0,"catclis":"%1"})").arg(g(CtOrg)),
         {"CH-L", "CH-T", "CH-D"}},
        {"payment mode nobody uses", R"({"typex":0,"coderegs":"00000000-0000-7000-8016-0000000000ff"})", {}},
        {"another exercise", R"({"typex":0,"codeperiode":"00000000-0000-7000-8000-000000002025"})", {}},
        {"this exercise", R"({"typex":16,"codeperiode":"00000000-0000-7000-8000-000000002026"})", {"SAL-1"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The statement has no ORDER BY, so the comparison also covers the order in which the
        // function itself returns its rows.
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT numfact FROM DOCCHARGES(:param)"), true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(c.json);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(0);
        EXPECT_EQ(r, c.numeros);
    }
}

TEST_F(ListeReglCharges, EachChargeCarriesItsLivePurchaseDocumentAndTheBaseColumns) {
    // An empty JSON object filters nothing, so both kinds come back. The linked date is compared
    // inside the SQL, which avoids any date formatting; for a charge without a linked document
    // that comparison yields null.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT numfact, codefactlie, numfactlie, datefactlie = '2026-03-01 10:00', "
                       "raisonsociale, catfacture, ttc FROM DOCCHARGES('{}')"),
        true);
    QStringList r;
    // Each row becomes one text with a dash for null, which keeps a null apart from an empty
    // value. CH-D shows the id, the number and true; the three others show three dashes.
    for (q->Execute(); !q->Eof(); q->Next())
        r << QStringList{q->AsString(0),
                         q->AsIsNull(1) ? QStringLiteral("-") : GuidToText(q->AsUuid(1)),
                         q->AsIsNull(2) ? QStringLiteral("-") : q->AsString(2),
                         q->AsIsNull(3) ? QStringLiteral("-")
                                        : QString::fromLatin1(q->AsBoolean(3) ? "true" : "false"),
                         q->AsString(4),
                         q->AsString(5),
                         q->AsString(6)}
                 .join(QLatin1Char('|'));
    const QString imp = GuidToText(G(Imp1));
    EXPECT_EQ(r, (QStringList{"CH-L|-|-|-|Transit Oran|Loyer|100", "CH-T|-|-|-|Transit Oran|Transit|200",
                              "CH-D|" + imp + "|IMP-1|true|Transit Oran|Douane|1190",
                              "SAL-1|-|-|-|Amine Employé|Salaires|500"}))
        << "a removed link names no document";
}

TEST_F(ListeReglCharges, TheParameterCarriesEveryKeyEmptyOnesAsNull) {
    TListeReglChargeInfoParams p;
    EXPECT_EQ(p.title, QStringLiteral("Liste des charges"));
    // An unassigned link type is an empty optional, distinct from 0, which stands for all the
    // types.
    EXPECT_FALSE(p.TypeLien.has_value());
    p.SetTypeX(15);
    // The field name is in lower case here and in mixed case in Ouvrir; both spellings must reach
    // TypeLien.
    p.SetChamp(QStringLiteral("typelien"), 11);
    p.codecli = G(Emp1);
    // Dates are day counts, and a whole number is midnight, hence T00:00:00.000Z in the expected
    // JSON.
    p.Datedeb = 46082; // 2026-03-01
    TListeReglChargeInfoParams copie;
    // The JSON is built from the copy, so a field that assign lost would show up as null.
    copie.assign(p);
    EXPECT_EQ(copie.TypeLien, std::optional<int>(11));
    // Comparing the full text pins the order of the keys too, and requires unset fields to be
    // written as null rather than left out.
    EXPECT_EQ(ParametreDocCharges(copie)->ToJson(),
              QStringLiteral("{\"typex\":15,\"typelien\":11,\"datedeb\":\"2026-03-01T00:00:00.000Z\","
                             "\"datefin\":null,\"catfacts\":null,\"catclis\":null,"
                             "\"codeclis\":\"00000000-0000-7000-8016-000000000022\",\"coderegs\":null,"
                             "\"magexps\":null,\"codeperiode\":null,\"idcess\":null}"));
}

// ---- what each flavour offers

TEST_F(ListeReglCharges, EachKindOffersItsLinkFilterMenuChoosersAndCategories) {
    // One case holds how the list is opened (kind, link type with -1 for unassigned, title),
    // whether the link filter is visible and what it shows, then the expected rows, menu, document
    // categories, third parties and third-party categories.
    struct Cas {
        const char *nom;
        int typex, lien;
        const char *titre;
        bool typeLiaison;
        QString lienChoisi;
        QStringList rows, menu, categories, tiers, categoriesTiers;
    };
    // No category is attached to link type 12, so the first case has no rows, menu entries or
    // categories, yet still offers its third parties. With both kinds the filter is hidden but
    // keeps its choice of 11, and the list is not narrowed by it. The client of kind 1 and his
    // category are offered in no case.
    const Cas cas[] = {
        {"other charges from an article document",
         15,
         12,
         "Autres Charges",
         true,
         "Charges Achats ou autres DI",
         {},
         {},
         {},
         {"Transit Oran"},
         {"Toutes les catégories", "Charges de production", "Douanes", "Fournisseurs de charges",
          "Organismes", "Transitaires"}},
        {"customs charges",
         15,
         11,
         "Charges D3",
         true,
         "Charges Douanes D3, D10",
         {"CH-D"},
         {"Douane"},
         {"Douane"},
         {"Transit Oran"},
         {"Toutes les catégories", "Charges de production", "Douanes", "Fournisseurs de charges",
          "Organismes", "Transitaires"}},
        {"every charge",
         15,
         0,
         "Charges",
         true,
         "Tous les types",
         {"CH-L", "CH-T", "CH-D"},
         {"Douane", "Loyer", "Transit"},
         {"Douane", "Loyer", "Transit"},
         {"Transit Oran"},
         {"Toutes les catégories", "Charges de production", "Douanes", "Fournisseurs de charges",
          "Organismes", "Transitaires"}},
        {"employees",
         16,
         -1,
         "Charges employés",
         false,
         "Tous les types",
         {"SAL-1"},
         {"Salaires"},
         {"Salaires"},
         {"Amine Employé"},
         {"Toutes les catégories", "Personnel"}},
        {"both kinds",
         0,
         11,
         "Liste des charges",
         false,
         "Charges Douanes D3, D10",
         {"CH-L", "CH-T", "CH-D", "SAL-1"},
         {"Douane", "Loyer", "Salaires", "Transit"},
         {"Douane", "Loyer", "Salaires", "Transit"},
         {"Amine Employé", "Transit Oran"},
         {"Toutes les catégories", "Charges de production", "Douanes", "Fournisseurs de charges",
          "Organismes", "Personnel", "Transitaires"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrChargesEssai *f = Ouvrir(c.typex, c.lien, c.titre);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.titre));
        EXPECT_EQ(Textes(f->TypesReglement()),
                  (QStringList{"Tous les charges", "Règlements Charges", "Règlements employés"}));
        // The kind is stored in a std::any, and any_cast<int> throws unless the stored type is
        // exactly int; this line names the mismatch before the cast runs.
        EXPECT_EQ(f->TypesReglement()->ItemObject(f->TypesReglement()->ItemIndex()).type(), typeid(int));
        EXPECT_EQ(std::any_cast<int>(f->TypesReglement()->ItemObject(f->TypesReglement()->ItemIndex())),
                  c.typex);
        EXPECT_EQ(Choisi(f->CatCompte()), c.lienChoisi);
        // The number of link types stays the same for each kind; what changes is the entry chosen
        // and whether the item is visible.
        EXPECT_EQ(f->CatCompte()->ItemCount(), 6);
        TLayoutItem *item = f->LayoutBase()->FindItem(QStringLiteral("itmCatCompte"));
        // The combo named for account categories serves as the link type filter here, so its
        // caption has to say so.
        EXPECT_EQ(item->Caption(), QStringLiteral("Type liaison"));
        EXPECT_EQ(item->Visible(), c.typeLiaison);
        EXPECT_EQ(NumerosCharges(f->view()), c.rows);
        // The menu and the category chooser must agree, since both offer the categories in which a
        // new charge can be made; they come sorted by name, not by date like the rows.
        EXPECT_EQ(Entrees(f->btAddReglTiers()), c.menu);
        EXPECT_EQ(LignesChoix(f->Catfactcombo(), "CATEGORIE"), c.categories);
        EXPECT_EQ(LignesChoix(f->Clients(), "RAISONSOCIALE"), c.tiers);
        EXPECT_EQ(Textes(f->CatClient()), c.categoriesTiers);
        // Closes this case's window before the next iteration overwrites the pointer.
        delete window.data();
    }
}

TEST_F(ListeReglCharges, TheCategoryChooserRefusesAParameterItDoesNotKnow) {
    TFrChargesEssai *f = Ouvrir(15, 0, "Charges");
    EXPECT_TRUE(f->Catfactcombo()->Properties().ProcCheckParamsChanged());
    // Two of the names are known to the procedure and catcompte is not. The casts give PostgreSQL
    // a type for each bare placeholder.
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT :typex::int, :typelien::int, :catcompte::uuid"), true);
    try {
        f->ParametresCategoriesCharges(*q);
        // Reached only when nothing was thrown. FAIL records the failure and returns from the
        // test, so the catch below does not swallow it.
        FAIL() << "an unknown parameter raises";
    } catch (const std::exception &e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Paramètre catcompte non assigné"));
    }
}

// ---- changes

TEST_F(ListeReglCharges, AKindChangeKeepsTheThirdPartyCategoryWhileItIsOffered) {
    // Opens both kinds with the employees' category already set, which leaves SAL-1 alone in the
    // list.
    TFrChargesEssai *f =
        Ouvrir(0, 0, "Liste des charges", [](TListeReglChargeInfoParams &p) { p.catcli = G(CtPers); });
    EXPECT_EQ(Choisi(f->CatClient()), QStringLiteral("Personnel"));
    EXPECT_EQ(NumerosCharges(f->view()), QStringList{"SAL-1"});

    // Opening may refresh the list by itself, so the count is taken just before the change.
    int avant = f->Actualisations;
    SelectionnerTexte(f->TypesReglement(), "Règlements employés");
    EXPECT_EQ(f->Actualisations - avant, 1);
    // Personnel is still among the categories offered for employees, so the choice and the
    // parameter both survive the change of kind.
    EXPECT_EQ(Choisi(f->CatClient()), QStringLiteral("Personnel"));
    EXPECT_EQ(f->GetInfoParams()->catcli, G(CtPers));
    EXPECT_FALSE(f->LayoutBase()->FindItem(QStringLiteral("itmCatCompte"))->Visible());

    SelectionnerTexte(f->TypesReglement(), "Règlements Charges");
    // Personnel is not offered for charges, so the chooser falls back to its first entry and the
    // parameter is emptied. If the old id stayed in the parameter the list would come out empty,
    // because no charge belongs to a third party of that category.
    EXPECT_EQ(Choisi(f->CatClient()), QStringLiteral("Toutes les catégories"));
    EXPECT_TRUE(f->GetInfoParams()->catcli.IsEmpty());
    EXPECT_EQ(NumerosCharges(f->view()), (QStringList{"CH-L", "CH-T", "CH-D"}));
    EXPECT_TRUE(f->LayoutBase()->FindItem(QStringLiteral("itmCatCompte"))->Visible());

    avant = f->Actualisations;
    // Calls the handler directly with the kind unchanged, which a real change of index could not
    // do.
    f->TypesReglementPropertiesEditValueChanged();
    EXPECT_EQ(f->Actualisations, avant) << "the same kind again refreshes nothing";
}

TEST_F(ListeReglCharges, ALinkTypeChangeRefreshesTheListAndTheNewMenuTogether) {
    TFrChargesEssai *f = Ouvrir(15, 0, "Charges");
    ASSERT_EQ(Entrees(f->btAddReglTiers()), (QStringList{"Douane", "Loyer", "Transit"}));
    int avant = f->Actualisations;
    // This entry stands for link type 1, the categories that no link type names. Loyer is the only
    // such category among the charges, so the rows and the menu both shrink to it.
    SelectionnerTexte(f->CatCompte(), "Charges Indirectes");
    // One refresh has to cover both the list and the menu; a second would mean that the change was
    // handled twice.
    EXPECT_EQ(f->Actualisations - avant, 1);
    EXPECT_EQ(f->GetInfoParams()->TypeLien, std::optional<int>(1));
    EXPECT_EQ(NumerosCharges(f->view()), QStringList{"CH-L"});
    EXPECT_EQ(Entrees(f->btAddReglTiers()), QStringList{"Loyer"});

    avant = f->Actualisations;
    f->CatComptePropertiesEditValueChanged();
    EXPECT_EQ(f->Actualisations, avant) << "the same link type again refreshes nothing";

    // A click on the menu opens a new charge of that category, without account category.
    f->AddReglementClick(f->btAddReglTiers()->Item(0));
    // The first entry of the reduced menu is Loyer; the second id is the empty one, given as text
    // like any other.
    EXPECT_EQ(f->Nouveaux,
              QStringList{GuidToText(G(CatLoyer)) + QLatin1Char(' ') + GuidToText(TGUID::Empty())});
}

TEST_F(ListeReglCharges, TheLinkTypeChosenLastIsTheDefaultOfTheNextOpening) {
    // SetUp cleared the saved settings and no link type is assigned, so the filter starts on all
    // types.
    TFrChargesEssai *f = Ouvrir(15, -1, "Liste des charges");
    EXPECT_EQ(Choisi(f->CatCompte()), QStringLiteral("Tous les types"));
    SelectionnerTexte(f->CatCompte(), "Charges Transitaires DI");
    ASSERT_EQ(NumerosCharges(f->view()), QStringList{"CH-T"});
    // Written explicitly before the window is deleted, so the next opening has something to read
    // back.
    f->kvSt()->StoreTo(false); // what closing the window writes
    delete window.data();

    // The link type is again left unassigned: the 10 now found in the parameters can only come
    // from the saved choice, and the rows show that it is applied and not merely displayed.
    f = Ouvrir(15, -1, "Liste des charges");
    EXPECT_EQ(f->GetInfoParams()->TypeLien, std::optional<int>(10));
    EXPECT_EQ(Choisi(f->CatCompte()), QStringLiteral("Charges Transitaires DI"));
    EXPECT_EQ(NumerosCharges(f->view()), QStringList{"CH-T"});
    delete window.data();

    // The saved choice is still 10, but an assigned 11 must replace it.
    f = Ouvrir(15, 11, "Charges D3");
    EXPECT_EQ(Choisi(f->CatCompte()), QStringLiteral("Charges Douanes D3, D10"))
        << "an opener's link type wins";
}

// ---- registration

TEST_F(ListeReglCharges, OneWindowPerFlavourUnderBothRegistrations) {
    struct Cas {
        int a, b;
        bool meme;
    };
    // The codes are those Ouvrir derives: 26 for customs, 25 for forwarding, 29 for employees and
    // 15 for every charge. Two openings with the same code share a window, others do not.
    for (const Cas &c : {Cas{26, 26, true}, Cas{26, 25, false}, Cas{29, 29, true}, Cas{15, 29, false}}) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.a).arg(c.b).toStdString());
        // Fresh objects in each iteration, differing in nothing but the operation code, so the
        // result of Compare depends on it alone.
        TListeReglChargeInfoParams a, b;
        a.SetTypeOper(c.a);
        b.SetTypeOper(c.b);
        EXPECT_EQ(a.Compare(b), c.meme);
    }
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvReglCharges"));
    // A missing registration ends the test here instead of crashing on the next line.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Guid(), G("{0956F988-9699-4831-84B1-8A9EFC3F0D03}"));
    // The second registration belongs to the user's list actions; looking it up by id and by title
    // must give the very same item.
    TUserListeActionItem *liste =
        UserListeActions().UserActionByGuid(G("{961E99E9-8D33-4036-B513-2DE74B1EC582}"));
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(UserListeActions().UserActionByTitle(QStringLiteral("Liste des charges")), liste);
}
