// The payments list against a real dossier, offscreen: the operation-type items of each side, the
// JSON parameter of DOCREGLEMENT and the function itself, the filters and what refreshes, the
// document-category chooser, printing, the chooser's result, "Nouveau" and the rights, and which
// open window is brought forward.

#include "treasury/ListeRegl.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// Every id in these tests passes through here from its literal text, so comparisons are made
// between TGUID values and not between spellings of the same id.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The ids of this block repeat, in braces, those that the Fixture SQL inserts without them. An id
// changed in one place has to change in the other, or the expected rows no longer match.
const char *const P2026 = "{00000000-0000-7000-8000-000000002026}";
const char *const CatRC = "{00000000-0000-7000-8003-000000000001}"; // client payments
const char *const CatRF = "{00000000-0000-7000-8003-000000000002}"; // supplier payments
const char *const CatFV = "{00000000-0000-7000-8003-000000000003}";
const char *const CatFA = "{00000000-0000-7000-8003-000000000004}";
const char *const CatAV = "{00000000-0000-7000-8003-000000000005}";
const char *const CatVC = "{00000000-0000-7000-8003-000000000006}"; // cheque payments of clients
const char *const CC1 = "{00000000-0000-7000-800c-000000000001}";
const char *const C1 = "{00000000-0000-7000-8004-000000000001}";
const char *const F1 = "{00000000-0000-7000-8004-000000000002}";
const char *const M1 = "{00000000-0000-7000-8001-000000000001}";
const char *const RgEsp = "{00000000-0000-7000-800d-000000000001}";

// A client C1 and a supplier F1; the client's invoice FV-1 paid in part, an unpaid FV-2, a paid
// credit note AV-1, payments RC-1 (cash, store M1, main account) and VC-1 (cheque); the supplier's
// invoice FA-1 paid in part and a payment RF-1.
const char *const Fixture =
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false);"
    "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
    "insert into reglement (id, modereglement) values ('00000000-0000-7000-800d-000000000001', 'Espèces');"
    "insert into catclient (id, categorie, typex) values"
    " ('00000000-0000-7000-8008-000000000001', 'Clients', 1),"
    " ('00000000-0000-7000-8008-000000000002', 'Fournisseurs', 2);"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Règlement client', 13),"
    " ('00000000-0000-7000-8003-000000000002', 'Règlement fournisseur', 14),"
    " ('00000000-0000-7000-8003-000000000003', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000004', 'Achat', 3),"
    " ('00000000-0000-7000-8003-000000000005', 'Avoir', 2),"
    " ('00000000-0000-7000-8003-000000000006', 'Versement chèque', 13);"
    "insert into catcomptecli (id, categorie) values ('00000000-0000-7000-800c-000000000001', 'Principal'),"
    " ('00000000-0000-7000-800c-000000000002', 'Cautions');"
    "insert into doccomptecli (codecat_id, catfact_id) values"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000001');"
    "insert into client (id, typex, codeclient, raisonsociale, codecat_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, 'C1', 'Client Un', '00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000002', 2, 'F1', 'Fournisseur Un', "
    "'00000000-0000-7000-8008-000000000002');"
    "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, mag_id, codereglement_id, ttc, "
    "montantpaye, codeperiode_id) values"
    " (1, '00000000-0000-7000-8003-000000000003', 'FV-1', '2026-03-01', "
    "'00000000-0000-7000-8004-000000000001', "
    "null, null, 100, 40, '00000000-0000-7000-8000-000000002026'),"
    " (1, '00000000-0000-7000-8003-000000000003', 'FV-2', '2026-03-02', "
    "'00000000-0000-7000-8004-000000000001', "
    "null, null, 50, 0, '00000000-0000-7000-8000-000000002026'),"
    " (2, '00000000-0000-7000-8003-000000000005', 'AV-1', '2026-03-03', "
    "'00000000-0000-7000-8004-000000000001', "
    "null, null, 10, 10, '00000000-0000-7000-8000-000000002026'),"
    " (13, '00000000-0000-7000-8003-000000000001', 'RC-1', '2026-03-04', "
    "'00000000-0000-7000-8004-000000000001', "
    "'00000000-0000-7000-8001-000000000001', '00000000-0000-7000-800d-000000000001', 25, 0, "
    "'00000000-0000-7000-8000-000000002026'),"
    " (13, '00000000-0000-7000-8003-000000000006', 'VC-1', '2026-03-05', "
    "'00000000-0000-7000-8004-000000000001', "
    "null, null, 30, 0, '00000000-0000-7000-8000-000000002026'),"
    " (3, '00000000-0000-7000-8003-000000000004', 'FA-1', '2026-03-06', "
    "'00000000-0000-7000-8004-000000000002', "
    "null, null, 70, 20, '00000000-0000-7000-8000-000000002026'),"
    " (14, '00000000-0000-7000-8003-000000000002', 'RF-1', '2026-03-07', "
    "'00000000-0000-7000-8004-000000000002', "
    "null, null, 50, 0, '00000000-0000-7000-8000-000000002026');";

// The real list with its exits replaced: refreshes are counted and still run, while opening or
// creating a document is only noted in a list. The tests can thus check what would have been
// opened without another window appearing.
class TFrListeEssai : public TFrKvListeRegl {
public:
    using TFrKvListeRegl::TFrKvListeRegl;
    // The count goes up before the inherited refresh runs, so a refresh that throws is counted
    // too.
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvListeRegl::Actualiser(AId);
    }
    int Actualisations = 0;
    QList<TGUID> Ouverts;
    QStringList Nouveaux;

protected:
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
    // Keeps one string per request, the document category and then the account category, separated
    // by a space.
    void NouveauDocument(const TGUID &ACodeCat, const TGUID &ACatCompte) override {
        Nouveaux << GuidToText(ACodeCat) + QLatin1Char(' ') + GuidToText(ACatCompte);
    }
};

// Makes the window build the test frame in place of the real one. The cast in ListeRegl::Ouvrir
// relies on this.
class TFoListeEssai : public TFoKvListeRegl {
public:
    using TFoKvListeRegl::TFoKvListeRegl;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

// Reads the numbers in record order, so comparing the result with a list checks the order of the
// rows as well as their presence.
QStringList Numeros(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString();
    return r;
}

// Gives the first record with that number, or -1 when the list does not show it. The filters of
// the opened window therefore have to let the wanted document through.
int Ligne(TKv7PgSqlGridView *v, const char *ANumero) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() == QLatin1String(ANumero))
            return i;
    return -1;
}

// A group that hides the named buttons in every category.
class GroupeMasquant : public FakeGroup {
public:
    // The same names answer every query, whatever component type, id or list kind is asked for.
    // Fill it before the window opens, since the tests look at the buttons right after opening.
    QStringList masques;
    QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return masques; }
};

} // namespace

// Holds at most one list window at a time. The documents are inserted once for the whole suite,
// while saved window settings and session rights are reset around each test.
class ListeRegl : public PgDossierTest {
protected:
    // The SQL runs once per suite and only when a database name is known. It is read as UTF-8
    // because the labels it inserts, such as "Espèces", carry accents that the tests compare.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(Fixture));
    }
    // A skip or fatal failure in the inherited set-up returns from that function only, so it has
    // to be tested again here before the database is used.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Saved window settings would bring back filters from an earlier window, and the expected
        // rows and combo positions assume none.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        SessionRights::SetNoSession();
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    // The window goes before the inherited tear-down, while what it was opened on is still there.
    // If a test already deleted it, the pointer is null and the delete does nothing. The rights
    // are reset because one test installs a group.
    void TearDown() override {
        delete window.data();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // AFill runs after the side is set, so it can add filters or override the side before the
    // window is built. The new window replaces the old pointer without deleting the old window: a
    // test that opens a second one must delete the first itself.
    TFrListeEssai *Ouvrir(int ATypeOper, const std::function<void(TListeReglInfoParams &)> &AFill = {},
                          bool AModal = false) {
        TListeReglInfoParams p;
        p.SetTypeOper(ATypeOper);
        if (AFill)
            AFill(p);
        window =
            TFoBase::Create<TFoListeEssai>(nullptr, &p, AModal, InfoParamsClassOf<TListeReglInfoParams>());
        return static_cast<TFrListeEssai *>(window->GetFrame());
    }

    // Becomes null by itself when the window is destroyed, which lets tests delete it early and
    // TearDown delete it again.
    QPointer<TFoBase> window;
};

// ---- sides, parameter and function

TEST_F(ListeRegl, EachSideOffersItsOperationTypesTheFirstForAll) {
    struct Cas {
        int typeoper;
        QList<int> kinds;
        QStringList numeros;
    };
    // Side 0 is the client kinds followed by the supplier kinds, with the leading 0 given once. On
    // side 1, FV-1 is listed because 40 of its 100 is paid, and FV-2 is not because its paid
    // amount is 0. RC-1 also has a paid amount of 0 but is itself a payment, so it stays.
    const Cas cas[] = {
        {1, {0, 13, 1, 2}, {"FV-1", "AV-1", "RC-1", "VC-1"}},
        {2, {0, 14, 3, 4, 5}, {"FA-1", "RF-1"}},
        {0, {0, 13, 1, 2, 14, 3, 4, 5}, {"FV-1", "AV-1", "RC-1", "VC-1", "FA-1", "RF-1"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typeoper);
        TFrListeEssai *f = Ouvrir(c.typeoper);
        QList<int> kinds;
        // Each item carries its kind as an int; an item holding another type would make the
        // any_cast throw.
        for (int i = 0; i < f->TypesReglement()->ItemCount(); ++i)
            kinds << std::any_cast<int>(f->TypesReglement()->ItemObject(i));
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(f->TypesReglement()->ItemIndex(), 0);
        // The -1 separates a kind that was never set from the 0 that the first item has to send.
        EXPECT_EQ(f->GetInfoParams()->TypeX().value_or(-1), 0) << "the first item sends typex 0";
        EXPECT_EQ(Numeros(f->view()), c.numeros)
            << "payments and the paid documents, the unpaid FV-2 left out";
        // Each turn opens its own window, and Ouvrir would otherwise lose track of this one.
        delete window.data();
    }
}

TEST_F(ListeRegl, WithoutSavedFiltersEveryComboIsOnItsAllItemAndTheAccountIsSentAsNull) {
    TFrListeEssai *f = Ouvrir(1);
    EXPECT_EQ(f->CatCompte()->ItemText(f->CatCompte()->ItemIndex()), QStringLiteral("Tous les comptes"));
    // Other tests select "every account" by this last position, so moving the all item would break
    // them too.
    EXPECT_EQ(f->CatCompte()->ItemIndex(), f->CatCompte()->ItemCount() - 1) << "the all item comes last";
    EXPECT_EQ(f->MagExp()->ItemText(f->MagExp()->ItemIndex()), QStringLiteral("Tous les magasins"));
    EXPECT_EQ(f->CodeReglement()->ItemText(f->CodeReglement()->ItemIndex()),
              QStringLiteral("Tous les règlements"));
    EXPECT_EQ(f->CatClient()->ItemText(f->CatClient()->ItemIndex()), QStringLiteral("Toutes les catégories"));
    // The whole text is compared, so the order of the keys counts, and so does writing an unused
    // filter as null instead of leaving it out. The kind is the exception and goes out as 0.
    // Ouvrir sets no exercise: the id found here is that of the active one in the fixture.
    EXPECT_EQ(
        ParametreDocReglement(*f->GetInfoParams())->ToJson(),
        QStringLiteral("{\"typeoper\":1,\"typex\":0,\"catcompte\":null,\"datedeb\":null,\"datefin\":null,"
                       "\"catfacts\":null,\"catclis\":null,\"codeclis\":null,\"coderegs\":null,"
                       "\"magexps\":null,\"codeperiode\":\"00000000-0000-7000-8000-000000002026\","
                       "\"idcess\":null}"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Règlements"));
}

// Calls the database function directly, without the window. Each JSON gives only the keys under
// test, which also shows that a missing key filters nothing.
TEST_F(ListeRegl, DocReglementHonoursEachKey) {
    const auto g = [](const char *s) { return GuidToText(G(s)); };
    struct Cas {
        const char *nom;
        QString json;
        QStringList numeros;
    };
    // The period runs from 3 March to the last millisecond of 5 March, so it keeps AV-1, RC-1 and
    // VC-1 and drops FA-1 of the 6th. The account category reaches documents through doccomptecli,
    // which ties it to the category of RC-1 alone; VC-1 has the same kind but another category.
    // Only RC-1 has a payment mode and a store, and every document belongs to exercise 2026, so
    // 2025 gives nothing.
    const Cas cas[] = {
        {"a kind", R"({"typeoper":0,"typex":13})", {"RC-1", "VC-1"}},
        {"account category", QStringLiteral(R"({"typeoper":1,"catcompte":"%1"})").arg(g(CC1)), {"RC-1"}},
        {"period",
         R"({"typeoper":0,"datedeb":"2026-03-03T00:00:00.000Z","datefin":"2026-03-05T23:59:59.999Z"})",
         {"AV-1", "RC-1", "VC-1"}},
        {"document category", QStringLiteral(R"({"typeoper":1,"catfacts":"%1"})").arg(g(CatVC)), {"VC-1"}},
        {"third party", QStringLiteral(R"({"typeoper":0,"codeclis":"%1"})").arg(g(F1)), {"FA-1", "RF-1"}},
        {"third-party category",
         QStringLiteral(R"({"typeoper":0,"catclis":"%1"})").arg(g("{00000000-0000-7000-8008-000000000002}")),
         {"FA-1", "RF-1"}},
        {"payment mode", QStringLiteral(R"({"typeoper":0,"coderegs":"%1"})").arg(g(RgEsp)), {"RC-1"}},
        {"store", QStringLiteral(R"({"typeoper":0,"magexps":"%1"})").arg(g(M1)), {"RC-1"}},
        {"another exercise", R"({"typeoper":0,"codeperiode":"00000000-0000-7000-8000-000000002025"})", {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT numfact FROM DOCREGLEMENT(:param)"), true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(c.json);
        // The query has no ORDER BY, so the expected lists also fix the order in which the
        // function returns its rows.
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(0);
        EXPECT_EQ(r, c.numeros);
    }
}

// ---- filters

TEST_F(ListeRegl, OnlyAChangedFilterRefreshes) {
    // One window serves all the cases, and each starts from the filters left by the one before, so
    // their order matters.
    TFrListeEssai *f = Ouvrir(1);
    struct Cas {
        const char *nom;
        std::function<void()> action;
        int refreshes;
        QStringList numeros;
    };
    // Handlers called directly stand for an event that brings no new value and must cost no
    // refresh. The rows shrink from four to RC-1 and VC-1 when item 1, kind 13, is chosen, then to
    // RC-1 alone with the main account, and VC-1 returns once the account filter is lifted.
    const Cas cas[] = {
        {"the selected operation type again",
         [f] { f->TypesReglementPropertiesEditValueChanged(); },
         0,
         {"FV-1", "AV-1", "RC-1", "VC-1"}},
        {"clearing an empty third party",
         [f] { f->ClientsPropertiesSelectRecord(true); },
         0,
         {"FV-1", "AV-1", "RC-1", "VC-1"}},
        {"client payments", [f] { f->TypesReglement()->SetItemIndex(1); }, 1, {"RC-1", "VC-1"}},
        {"the main account",
         [f] {
             // The account is looked up by its id because its position among the items is not
             // known here.
             for (int i = 0; i < f->CatCompte()->ItemCount(); ++i)
                 if (GetComboItemGuid(f->CatCompte(), i) == G(CC1))
                     f->CatCompte()->SetItemIndex(i);
         },
         1,
         {"RC-1"}},
        {"the same account again", [f] { f->CatComptePropertiesEditValueChanged(); }, 0, {"RC-1"}},
        {"every account",
         [f] { f->CatCompte()->SetItemIndex(f->CatCompte()->ItemCount() - 1); },
         1,
         {"RC-1", "VC-1"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Taken after the window has opened, so the refreshes done while opening are not charged
        // to the first case.
        const int avant = f->Actualisations;
        c.action();
        EXPECT_EQ(f->Actualisations - avant, c.refreshes);
        EXPECT_EQ(Numeros(f->view()), c.numeros);
    }
    // Going back to every account has to clear the account chosen earlier in the parameters too,
    // not just bring the rows back.
    EXPECT_TRUE(f->GetInfoParams()->CatCompteCli().IsEmpty());
}

TEST_F(ListeRegl, TheCategoryChooserFollowsTheSideKindAndAccountAndRefusesUnknownParameters) {
    TFrListeEssai *f = Ouvrir(1);
    // Builds the query afresh at each call from the chooser's own SQL and lets the frame fill its
    // parameters, so every call sees the filters as they are at that moment.
    auto categories = [f] {
        auto q = TKvPgSql::CreateRead(f->Catfactcombo()->Properties().SQL.join(QStringLiteral("\r\n")), true);
        f->ParametresCategories(*q);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(QStringLiteral("CATEGORIE"));
        return r;
    };
    // The names come in alphabetical order. "Achat" and "Règlement fournisseur" are absent because
    // the window is on the client side.
    EXPECT_EQ(categories(), (QStringList{"Avoir", "Facture", "Règlement client", "Versement chèque"}));
    f->TypesReglement()->SetItemIndex(1);
    // Item 1 is kind 13, which two categories of the fixture share.
    EXPECT_EQ(categories(), (QStringList{"Règlement client", "Versement chèque"}));
    // Written straight into the parameters, past the combo: the categories follow the stored
    // filter and not the displayed item. The fixture ties this account to "Règlement client" only.
    f->GetInfoParams()->SetCatCompteCli(G(CC1));
    EXPECT_EQ(categories(), QStringList{"Règlement client"});
    EXPECT_TRUE(f->Catfactcombo()->Properties().ProcCheckParamsChanged());

    // One name the frame knows and one it does not, so the message must name the second.
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT :typeoper::int, :autre::int"), true);
    // FAIL returns from the test without throwing, so a missing exception is reported as such and
    // never reaches the catch below.
    try {
        f->ParametresCategories(*q);
        FAIL() << "an unknown parameter raises";
    } catch (const std::exception &e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Paramètre autre non assigné"));
    }
}

// ---- actions

TEST_F(ListeRegl, PrintingWithoutACheckedRowAsksForOne) {
    TFrListeEssai *f = Ouvrir(1);
    // Has to exist before the click: it answers the message with OK in place of a user and keeps
    // the text that was shown.
    TScriptedPrompts prompts({TPromptResult::OK});
    f->btImprimerClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Sélectionnez les documents à imprimer."));
}

// Three rows are checked but one result is expected, which shows that an unusable id drops only
// its own row and not the whole selection.
TEST_F(ListeRegl, TheChooserHandsBackTheCheckedDocumentsSkippingEmptyAndZeroIds) {
    // Side 0 lists client and supplier documents together, and the last argument opens the window
    // as a modal chooser.
    TFrListeEssai *f = Ouvrir(0, {}, true);
    TKv7PgSqlGridView *v = f->view();
    TGridDataController *dc = v->DataController();
    const int id = v->ColByName(QStringLiteral("id"))->Index();
    const int fv1 = Ligne(v, "FV-1"), av1 = Ligne(v, "AV-1"), rc1 = Ligne(v, "RC-1");
    // The fixture gives documents no id of its own, so the expected one is read from the grid.
    const QString rc1Id = v->GetValueAtRecordIndex(v->ColByName(QStringLiteral("id")), rc1).toString();
    // The ids are replaced in the grid's data after loading, so these two rows are still listed
    // and can be checked like the others.
    dc->SetValue(fv1, id, QString());
    dc->SetValue(av1, id, QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    for (int r : {fv1, av1, rc1})
        dc->SelectRecord(r, true);
    dc->SetFocusedRecordIndex(rc1);
    f->BoutonOk();
    // Points at the frame's own parameters, so the same pointer shows the outcome of the second
    // BoutonOk further down.
    const TListeReglInfoParams *p = f->GetInfoParams();
    ASSERT_EQ(p->SelectedCode().size(), 1);
    EXPECT_EQ(p->SelectedCode().first().Code, TextToGuid(rc1Id));
    // The category travels with the id, so the caller gets both for each document.
    EXPECT_EQ(p->SelectedCode().first().cat, G(CatRC));
    EXPECT_EQ(p->Id(), TextToGuid(rc1Id));
    EXPECT_EQ(p->Numfact, QStringLiteral("RC-1"));

    // Nothing usable checked: the focused row, unless its id is the zero GUID.
    dc->ClearSelection();
    dc->SelectRecord(fv1, true);
    dc->SetFocusedRecordIndex(av1);
    f->BoutonOk();
    // Also shows that RC-1 from the first confirmation is not left behind when the second one
    // finds nothing.
    EXPECT_TRUE(p->SelectedCode().isEmpty());
    EXPECT_TRUE(p->Id().IsEmpty());
}

// Goes through three states: no rows, rows with full rights, and rows under a group that hides the
// buttons. The entries and the link buttons are checked in the second one.
TEST_F(ListeRegl, NouveauComesWithRowsAndRightsAndTheLinkEntriesStayHidden) {
    TFrListeEssai *f =
        Ouvrir(1, [](TListeReglInfoParams &p) { p.codecli = G("{00000000-0000-7000-8004-0000000000ff}"); });
    EXPECT_TRUE(Numeros(f->view()).isEmpty());
    EXPECT_EQ(f->btAddReglTiers()->Visible(), ivNever) << "no rows yet";
    // The third party given at opening matches no document. It is cleared in the parameters
    // without any event, so the refresh has to be asked for explicitly.
    f->GetInfoParams()->codecli = TGUID::Empty();
    f->bActualiserClick();
    EXPECT_EQ(f->btAddReglTiers()->Visible(), ivAlways);
    QStringList entrees;
    for (int i = 0; i < f->btAddReglTiers()->ItemCount(); ++i)
        entrees << f->btAddReglTiers()->Item(i)->Caption();
    EXPECT_EQ(entrees, (QStringList{"Règlement client", "Versement chèque"}))
        << "the payment categories of the side";
    for (const char *n : {"btAddLiaison", "btSupLiaison"})
        EXPECT_EQ(f->Bouton(QLatin1String(n))->Visible(), ivNever) << n;
    // Item 1 is "Versement chèque", as the list of entries above shows. No account filter is set,
    // so the request carries the category of that entry with the empty account id.
    f->AddReglementClick(f->btAddReglTiers()->Item(1));
    EXPECT_EQ(f->Nouveaux, QStringList{GuidToText(G(CatVC)) + QLatin1Char(' ') + GuidToText(TGUID::Empty())});
    // The next Ouvrir takes over the pointer, and the group installed below is tested on a window
    // opened under it.
    delete window.data();

    auto groupe = std::make_shared<GroupeMasquant>();
    // The first name is checked through the button's visibility, the second through the double
    // click.
    groupe->masques = {QStringLiteral("btAddReglTiers"), QStringLiteral("EditDoc")};
    SessionRights::SetGroup(groupe);
    f = Ouvrir(1);
    // With rows present, a hidden button can only come from the group and not from an empty list
    // as in the first part.
    EXPECT_FALSE(Numeros(f->view()).isEmpty());
    EXPECT_EQ(f->btAddReglTiers()->Visible(), ivNever) << "denied by the group";
    // A row is focused first, so the refusal that follows cannot be put down to there being
    // nothing to open.
    f->view()->DataController()->SetFocusedRecordIndex(0);
    EXPECT_FALSE(f->OuvrirEnregistrement(Qt::LeftButton))
        << "\"Editer\" hidden: a double click opens nothing";
    EXPECT_TRUE(f->Ouverts.isEmpty());
}

TEST_F(ListeRegl, EditOpensTheFocusedDocument) {
    TFrListeEssai *f = Ouvrir(2);
    TKv7PgSqlGridView *v = f->view();
    v->DataController()->SetFocusedRecordIndex(Ligne(v, "RF-1"));
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
    ASSERT_EQ(f->Ouverts.size(), 1);
    // The grid gives the id as lower-case text, so the other side is lowered before the two are
    // compared.
    EXPECT_EQ(GuidToText(f->Ouverts.first()).toLower(),
              v->GetValueByColName(QStringLiteral("id"), Ligne(v, "RF-1")).toString());
}

// Compare tells whether an open window already serves the request. Side 0 shows the supplier
// documents too, yet 2 against 0 must differ: the sides have to be equal, not merely overlap.
TEST_F(ListeRegl, OneWindowPerOperationSide) {
    struct Cas {
        int a, b;
        bool meme;
    };
    for (const Cas &c : {Cas{1, 1, true}, Cas{1, 2, false}, Cas{0, 0, true}, Cas{2, 0, false}}) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.a).arg(c.b).toStdString());
        // Nothing but the side is set, so it alone explains the result of each comparison.
        TListeReglInfoParams a, b;
        a.SetTypeOper(c.a);
        b.SetTypeOper(c.b);
        EXPECT_EQ(a.Compare(b), c.meme);
    }
}

TEST_F(ListeRegl, TheAccountNumberColumnGetsTheAccountNameHint) {
    // Takes the place of the real hint and only notes the columns it is given. A null column is
    // written as "(aucune)", so a missing one shows up in the failure text and is not
    // dereferenced.
    struct TIndiceEnregistre : IIndiceCompte {
        QStringList Colonnes;
        void Brancher(const QList<TGridColumn *> &AColonnes) override {
            for (TGridColumn *c : AColonnes)
                Colonnes << (c ? c->Name() : QStringLiteral("(aucune)"));
        }
    } indice;
    // Installing returns the previous hint, which has to be put back before this local object goes
    // out of scope, or the installed pointer would outlive it.
    IIndiceCompte *avant = InstallerIndiceCompte(&indice);
    Ouvrir(1);
    InstallerIndiceCompte(avant);
    // Requires one column in all; a second column or a second call would lengthen the list.
    EXPECT_EQ(indice.Colonnes, QStringList{QStringLiteral("viewCPNUMERO")});
}
