// The production records list against a real dossier, offscreen: the article and period
// filters of docproduction, the window kept per article, opening records and the documents of
// the focused record underneath.

#include "stock/ListeProduction.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "tests/stock/ProductionFixture.h"

#include <QtCore/QDateTime>

using namespace production_essai;

namespace {

// Replaces the three methods that would open a window by ones that note the key received. A test
// can then check which records were asked for, and in what order, without any record window
// appearing.
class TFrListeEssai : public TFrKvListeProduction {
public:
    using TFrKvListeProduction::TFrKvListeProduction;
    // These lists only grow; a test that triggers several openings has to clear them between two
    // checks.
    QList<TGUID> Fiches, Nouvelles, Documents;

protected:
    void OuvrirFiche(const TGUID &AId) override { Fiches << AId; }
    void NouvelleFiche(const TGUID &ACodeCat) override { Nouvelles << ACodeCat; }
    void OuvrirDocument(const TGUID &ACode) override { Documents << ACode; }
};

// Exists to have the window build TFrListeEssai as its frame; the cast at the end of Ouvrir
// depends on it.
class TFoListeEssai : public TFoKvListeProduction {
public:
    using TFoKvListeProduction::TFoKvListeProduction;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

// Reads the column in the grid's order, one text per record, so an expected list also fixes the
// sort and the number of rows.
QStringList Valeurs(TKv7PgSqlGridView *v, const char *ACol) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QLatin1String(ACol), i).toString();
    return r;
}

} // namespace

// Adds to the production fixture a second run, SC-001, so that each filter has a record to keep
// and one to leave out.
class ListeProduction : public ProductionFixture {
protected:
    void SetUp() override {
        ProductionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A second run, of the other category, that made A2 only (from P-3) on April 2nd.
        Exec(QStringLiteral(
            "INSERT INTO production (id, codecat_id, codeperiode_id, designation, numprod, dateprod) VALUES"
            " ('00000000-0000-7000-8009-000000000002', '00000000-0000-7000-8008-000000000002',"
            "  '00000000-0000-7000-8000-000000002026', 'Run deux', 'SC-001', '2026-04-02 08:00');"
            "INSERT INTO lien_production_fact (codeprod_id, codefact_id) VALUES"
            " ('00000000-0000-7000-8009-000000000002', '00000000-0000-7000-8007-000000000003')"));
    }
    // Opens another list each time and leaves the earlier ones open: the windows are gathered in
    // fenetres, not closed here, so one test may hold several at once.
    TFrListeEssai *Ouvrir(const std::function<void(TListeProductionInfoParams &)> &AFill = {}) {
        TListeProductionInfoParams p;
        // The case "everything" passes an empty std::function, and calling an empty one throws,
        // hence the test.
        if (AFill)
            AFill(p);
        auto *w = TFoBase::Create<TFoListeEssai>(nullptr, &p, false,
                                                 InfoParamsClassOf<TListeProductionInfoParams>());
        fenetres << w;
        return static_cast<TFrListeEssai *>(w->GetFrame());
    }
};

TEST_F(ListeProduction, FiltersReachDocproduction) {
    // Gives midnight at the start of the day, as QDateTime takes an invalid time with a valid date
    // for midnight. The end date case depends on this: the filter itself has to reach to the end
    // of that day.
    auto jour = [](const char *t) {
        return DateTime::FromQDateTime(QDateTime(QDate::fromString(QLatin1String(t), Qt::ISODate), QTime()));
    };
    // SC-001 is dated 2 April at 08:00, so an end date of 1 March drops it and a start date of 2
    // March keeps it alone. A2 finds both runs, since the second made nothing else, while A1 finds
    // only PR-001.
    const struct {
        const char *nom;
        std::function<void(TListeProductionInfoParams &)> remplir;
        QStringList numeros;
    } cas[] = {
        {"everything", {}, {"PR-001", "SC-001"}},
        {"a finished article", [](TListeProductionInfoParams &p) { p.codeart = G(A1); }, {"PR-001"}},
        {"a semi-finished article",
         [](TListeProductionInfoParams &p) { p.codeart = G(A2); },
         {"PR-001", "SC-001"}},
        {"a material no run made", [](TListeProductionInfoParams &p) { p.codeart = G(M); }, {}},
        {"a category", [](TListeProductionInfoParams &p) { p.SetCodeCat(G(SansCompos)); }, {"SC-001"}},
        {"the end date takes its whole day",
         [&](TListeProductionInfoParams &p) { p.DateFin = jour("2026-03-01"); },
         {"PR-001"}},
        {"the start date",
         [&](TListeProductionInfoParams &p) { p.Datedeb = jour("2026-03-02"); },
         {"SC-001"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrListeEssai *f = Ouvrir(c.remplir);
        EXPECT_EQ(Valeurs(f->view(), "NUMPROD"), c.numeros);
    }
}

// Compare matches two lists on their article: A1 with A1, not A1 with A2.
TEST_F(ListeProduction, TheListOfAnArticleIsBroughtForward) {
    TListeProductionInfoParams a, b, c;
    a.codeart = G(A1);
    b.codeart = G(A1);
    c.codeart = G(A2);
    EXPECT_TRUE(a.Compare(b));
    EXPECT_FALSE(a.Compare(c));
    TListeProductionInfoParams d;
    // Sets the same parameter through its name and a QVariant; the result must compare equal to
    // one filled through the member, or the list already open would not be recognised.
    d.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(G(A1)));
    EXPECT_TRUE(d.Compare(a)) << "the article list hands its article by name";
}

// Opening acts on the checked records and falls back on the focused one when none is checked. Two
// records open directly and three raise a question, which fixes the threshold between them.
TEST_F(ListeProduction, EditorOpensTheCheckedRecordsAskingAboveTwoAndNewUsesTheCategory) {
    TFrListeEssai *f = Ouvrir();
    f->view()->DataController()->SetFocusedRecordIndex(0);
    EXPECT_TRUE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_EQ(f->Fiches, QList<TGUID>{G(R1)}) << "nothing checked: the focused record";
    f->Fiches.clear();
    // With both rows checked the focus no longer decides: the two keys are expected, in the order
    // of the list.
    f->view()->DataController()->SelectAll();
    EXPECT_TRUE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_EQ(f->Fiches,
              (QList<TGUID>{G(R1), TextToGuid(QStringLiteral("{00000000-0000-7000-8009-000000000002}"))}));
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "two records open without a question";
    ASSERT_EQ(f->btAjouter()->ItemCount(), 2);
    // The add button has one item per production category, two here; the first must hand over the
    // key of its own category, Blocs.
    f->OnAjoutProd(f->btAjouter()->Item(0));
    EXPECT_EQ(f->Nouvelles, QList<TGUID>{G(Blocs)});

    // A third run brings the selection above the threshold. The list is opened again afterwards,
    // because the first window had read its rows before this insertion.
    Exec(QStringLiteral(
        "INSERT INTO production (codecat_id, codeperiode_id, designation, numprod, dateprod) VALUES"
        " ('00000000-0000-7000-8008-000000000001', '00000000-0000-7000-8000-000000002026', 'Trois',"
        "  'PR-009', '2026-05-01')"));
    f = Ouvrir();
    f->Fiches.clear();
    f->view()->DataController()->SelectAll();
    // The answer is queued before the click, as the question is asked and answered inside
    // EditDocClick. A No must open nothing at all, not just the first two.
    prompts.Add(TPromptResult::No);
    f->EditDocClick();
    EXPECT_TRUE(f->Fiches.isEmpty());
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Attention vous êtes sur le point d'ouvrir 3 documents\r\nConfirmer s.v.p !"));
}

// The detail button toggles the documents pane. While the pane is hidden, moving the focus must
// not load anything; while it is shown, each move reloads it.
TEST_F(ListeProduction, DetailFollowsTheFocusOnlyWhileShown) {
    TFrListeEssai *f = Ouvrir();
    TKv7PgSqlGridView *v = f->view();
    v->DataController()->SetFocusedRecordIndex(0);
    EXPECT_TRUE(f->CodeProd().IsEmpty()) << "hidden at first";
    EXPECT_EQ(f->viewdoc()->DataController()->RecordCount(), 0);

    f->btDetailClick();
    EXPECT_TRUE(f->ItmListProduction()->Visible());
    EXPECT_EQ(f->CodeProd(), G(R1));
    EXPECT_EQ(Valeurs(f->viewdoc(), "NUMFACT"), (QStringList{"P-1", "C-1", "P-2"}));

    // No refresh is asked for: the move of the focus alone has to replace the three documents of
    // the first run by P-3.
    v->DataController()->SetFocusedRecordIndex(1);
    EXPECT_EQ(Valeurs(f->viewdoc(), "NUMFACT"), QStringList{"P-3"});
    f->viewdocCellDblClick(0);
    EXPECT_EQ(f->Documents, QList<TGUID>{G(P3)});

    f->btDetailClick();
    // The focus returns to the first run while the pane is hidden, so CodeProd must still hold the
    // second run's key until the pane is shown again.
    v->DataController()->SetFocusedRecordIndex(0);
    EXPECT_NE(f->CodeProd(), G(R1)) << "no refresh while hidden";
    f->btDetailClick();
    EXPECT_EQ(f->CodeProd(), G(R1)) << "shown again: refreshed at once";
}

// Validation writes the focused record's number into the parameters. Nothing is checked here, yet
// SelectedCode must hold one key, so a caller reading the selection also gets the focused record.
TEST_F(ListeProduction, ChoiceReturnsTheFocusedNumberAndTheFocusedRecordWhenNoneIsChecked) {
    TFrListeEssai *f = Ouvrir();
    f->view()->DataController()->SetFocusedRecordIndex(1);
    f->BoutonOk();
    EXPECT_EQ(f->GetInfoParams()->Numfact, QStringLiteral("SC-001"));
    EXPECT_EQ(f->GetInfoParams()->SelectedCode().size(), 1);
}
