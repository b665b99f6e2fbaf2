// The general state of the third-party accounts against a real dossier, offscreen: one row per
// third party and visible account category, the balances before and over a period, the movement
// filter, the representative accounts, the JSON parameter, the filter panel and the buttons.

#include "treasury/ListeComptesTiers.h"

#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/DateTime.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "tests/treasury/ComptesTiersFixture.h"
#include "treasury/ListeFactures.h"

#include <QtWidgets/QApplication>

using namespace comptes_essai;

namespace {

// Each test puts documents in the fixture's database, opens the window through Ouvrir and then
// reads the result from the grid or from the frame's parameters. Documents have to be there before
// the window opens, or the list has to be refreshed, for the rows to reflect them.
class ListeComptesTiers : public ComptesTiersFixture {
protected:
    // The fixture's period is set before AFill runs, so a test may override it. What comes back is
    // the frame inside the window, not the window itself, and the window goes last into fenetres.
    TFrKvListeCompteCli *Ouvrir(const std::function<void(TListeCompteCliInfoParams &)> &AFill = {}) {
        TListeCompteCliInfoParams p;
        p.SetCodePeriode(periode);
        // Without an argument AFill is an empty std::function, and calling that would throw.
        if (AFill)
            AFill(p);
        auto *w = TFoBase::Create<TFoKvListeComptesTiers>(nullptr, &p, false,
                                                          InfoParamsClassOf<TListeCompteCliInfoParams>());
        // The order matters: tests that close a window early take the last entry, which must be
        // the one just opened.
        fenetres << w;
        return static_cast<TFrKvListeCompteCli *>(w->GetFrame());
    }
    // "CODE CATEGORY SOLDEFINAL" per row, in the grid's record order.
    static QStringList Lignes(TFrKvListeCompteCli *f, bool ASoldes = true) {
        QStringList r;
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i) {
            QString l = v->GetValueByColName(QStringLiteral("CODECLIENT"), i).toString() + QLatin1Char(' ') +
                        v->GetValueByColName(QStringLiteral("CATCOMPTE"), i).toString();
            if (ASoldes)
                l += QLatin1Char(' ') + v->GetValueByColName(QStringLiteral("SOLDEFINAL"), i).toString();
            r << l;
        }
        // Sorting makes the result independent of the query's order, so tests can compare whole
        // lists. The sort is on text, the code coming first.
        r.sort();
        return r;
    }
    // Gives the record index that GetValueByColName and SetFocusedRecordIndex take. The category
    // is needed as well as the code, since a third party has one row per category.
    static int Ligne(TFrKvListeCompteCli *f, const char *ACode, const char *ACompte) {
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetValueByColName(QStringLiteral("CODECLIENT"), i).toString() == QLatin1String(ACode) &&
                v->GetValueByColName(QStringLiteral("CATCOMPTE"), i).toString() == QLatin1String(ACompte))
                return i;
        // -1 means no such row; a caller that goes on to read values must check it first.
        return -1;
    }
    // The dynamic_cast also accepts classes derived from W. The result is a separate list, so a
    // caller may delete the windows while looping over it.
    template <class W> QList<W *> Ouvertes() {
        QList<W *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = dynamic_cast<W *>(w))
                r << x;
        return r;
    }
};

} // namespace

// The JSON is compared as one exact string, so a key that moves, disappears or changes from null
// to an empty value makes the test fail.
TEST_F(ListeComptesTiers, TheParameterCarriesTheFiltersInTheirOrder) {
    struct Cas {
        const char *nom;
        // An empty optional leaves the corresponding setting untouched. For the filter this must
        // come out as 0 in the JSON, not null.
        std::optional<int> typex, filtre;
        const char *compte;
        QString json;
    };
    const QString per = QStringLiteral("00000000-0000-7000-8000-000000002026");
    const Cas cas[] = {
        {"every account category is null", std::nullopt, std::nullopt, nullptr,
         QStringLiteral(R"({"catcompte_id":null,"typeoper":303,"catclis_id":null,"commercials_id":null,)"
                        R"("datedeb":null,"datefin":null,"filtre":0,"coderep_id":null,"codeperiode_id":")") +
             per + QStringLiteral("\"}")},
        {"a kind replaces the family, a filter and a category", 2, 3, Principal,
         QStringLiteral(R"({"catcompte_id":"00000000-0000-7000-800c-000000000001","typeoper":2,)"
                        R"("catclis_id":null,"commercials_id":null,"datedeb":null,"datefin":null,"filtre":3,)"
                        R"("coderep_id":null,"codeperiode_id":")") +
             per + QStringLiteral("\"}")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TListeCompteCliInfoParams p;
        p.SetCodePeriode(periode);
        // Both cases start from 303. The first keeps it as typeoper; in the second SetTypeX(2)
        // comes afterwards and typeoper becomes 2.
        p.SetTypeOper(303);
        if (c.typex)
            p.SetTypeX(*c.typex);
        p.filtre = c.filtre;
        if (c.compte)
            p.SetCatCompteCli(G(c.compte));
        EXPECT_EQ(ParametreComptesTiers(p, 0, 0)->ToJson(), c.json);
    }
}

// The expected balances follow from the documents: C1 Principal is 50 + 100 - 30 = 120, and its 10
// under Cautions gives -10. C2's 70 is matched by a second 70, so its row stays in the list with
// 0.
TEST_F(ListeComptesTiers, OneRowPerThirdPartyAndVisibleAccountCategory) {
    Piece(CatSI, 12, C1, 50, 0, 40, "SI-1");
    Piece(CatFV, 1, C1, 100, 0, 20, "FV-1");
    Piece(CatRG, 13, C1, 30, 0, 5, "RG-1");
    Piece(CatCaution, 13, C1, 10, 0, 5, "CA-1");
    Piece(CatFV, 1, C2, 70, 70, 3, "FV-2");
    TFrKvListeCompteCli *f = Ouvrir();
    // Ouvrir sets no operation code here, so 303 comes from the opening itself.
    EXPECT_EQ(f->GetInfoParams()->TypeOper().value_or(0), 303) << "no operation code: every third party";
    EXPECT_EQ(f->TypeClient()->ItemIndex(), 0) << "the family title first";
    EXPECT_EQ(f->TypeClient()->ItemText(0), QStringLiteral("Comptes de tiers"));
    EXPECT_EQ(f->TypeClient()->ItemText(1), QStringLiteral("Client")) << "then the kinds of the family";
    EXPECT_TRUE(f->GetInfoParams()->CatCompteCli().IsEmpty());
    EXPECT_EQ(f->CatCompteCli()->ItemText(f->CatCompteCli()->ItemIndex()),
              QStringLiteral("Tous les comptes"));
    const QStringList tous = Lignes(f);
    for (const char *l :
         {"C1 Principal 120", "C1 Cautions -10", "C2 Principal 0", "C2 Cautions 0", "K Principal 0"})
        EXPECT_TRUE(tous.contains(QLatin1String(l))) << l;
    // C1, C2, C3, K and R each have a Principal and a Cautions row, even those without any
    // document.
    EXPECT_EQ(tous.size(), 10) << "five third parties in two categories";

    // The list has already been read at this point, so the hidden category can only vanish after
    // the refresh on the next line.
    Cacher(Cautions);
    f->bActualiserClick();
    for (const QString &l : Lignes(f)) {
        EXPECT_FALSE(l.contains(QLatin1String("Cautions"))) << "a category the group may not see";
    }
}

// With the period starting ten days ago, C1's 100 from 30 days back is the initial balance and its
// 40 from 5 days back is the credit, leaving 100 - 40 = 60.
TEST_F(ListeComptesTiers, BalancesBeforeAndOverThePeriodAndTheMovementFilter) {
    Piece(CatFV, 1, C1, 100, 0, 30, "FV-1");
    Piece(CatRG, 13, C1, 40, 0, 5, "RG-1");
    Piece(CatFV, 1, C2, 60, 60, 30, "FV-2");
    TFrKvListeCompteCli *f = Ouvrir([](TListeCompteCliInfoParams &p) {
        p.SetCatCompteCli(G(Principal));
        p.Datedeb = DateTime::Today() - 10;
    });
    const int c1 = Ligne(f, "C1", "Principal");
    // Stops the test here, because the reads below need a real record index.
    ASSERT_GE(c1, 0);
    TKv7PgSqlGridView *v = f->view();
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("SOLDEINIT"), c1).toDouble(), 100);
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("CREDIT"), c1).toDouble(), 40);
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("SOLDEFINAL"), c1).toDouble(), 60);

    struct Cas {
        int filtre;
        QStringList codes;
    };
    // C1 has a balance and a movement in the period, C2 only an older document that nets to 0, and
    // C3, K and R nothing. Filters 2 and 5 therefore split the five third parties between them, as
    // do 3 and 4, while 0 keeps them all.
    const Cas cas[] = {{1, {"C1"}},           {2, {"C1", "C2"}},
                       {3, {"C1"}},           {4, {"C2", "C3", "K", "R"}},
                       {5, {"C3", "K", "R"}}, {0, {"C1", "C2", "C3", "K", "R"}}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.filtre);
        // The item index is the filter value itself, and choosing it is enough to reread the list:
        // no refresh is called before the rows are checked.
        f->FiltreClients()->SetItemIndex(c.filtre);
        EXPECT_EQ(f->GetInfoParams()->filtre.value_or(-1), c.filtre);
        QStringList codes;
        // Only Principal is listed, so a code appears once; section() keeps the text before the
        // first space, "C1" from "C1 Principal".
        for (const QString &l : Lignes(f, false))
            codes << l.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(ListeComptesTiers, ThePeriodEditorsShowThePeriodTheListReads) {
    ExerciceDeSession();
    using DateTime::EncodeDate;
    struct Cas {
        const char *nom;
        TDateTime deb, fin; // given by the caller, 0: none
        TDateTime sauveDeb; // saved by a previous opening, 0: nothing saved
        QDate montreDeb, montreFin;
        bool debFiltre, finFiltre; // the parameters hold the date (a filter of the list)
    };
    // What the editors show and what the parameters hold are checked separately. In the last case
    // the saved 1 May is a filter of the list, while 31 December is only displayed and the end
    // date stays unset in the parameters.
    const Cas cas[] = {
        {"unset dates: the exercise", 0, 0, 0, {2026, 1, 1}, {2026, 12, 31}, false, false},
        {"the caller's period",
         EncodeDate(2026, 3, 1),
         EncodeDate(2026, 4, 30),
         0,
         {2026, 3, 1},
         {2026, 4, 30},
         true,
         true},
        {"the saved start, the exercise's end",
         0,
         0,
         EncodeDate(2026, 5, 1),
         {2026, 5, 1},
         {2026, 12, 31},
         true,
         false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Settings stored by one case would otherwise supply dates to the next one.
        Exec(QStringLiteral("delete from saveparamfenetres"));
        // With an operation code, as the ribbon opens it: the saved settings are kept per code.
        const auto code = [](TListeCompteCliInfoParams &p) { p.SetTypeOper(303); };
        // A first window stores the start date and is destroyed, so the second can only get it
        // from the saved settings.
        if (c.sauveDeb > 0) {
            TFrKvListeCompteCli *avant = Ouvrir(code);
            avant->GetInfoParams()->Datedeb = c.sauveDeb;
            // What closing the window writes.
            avant->kvSt()->StoreTo(false);
            delete fenetres.takeLast().data();
        }
        TFrKvListeCompteCli *f = Ouvrir([&](TListeCompteCliInfoParams &p) {
            code(p);
            Periode(p, c.deb, c.fin);
        });
        VerifierPeriode(f, c.montreDeb, c.montreFin, c.debFiltre, c.finFiltre);
        delete fenetres.takeLast().data();
    }
}

TEST_F(ListeComptesTiers, OpenedWithoutAnOperationCodeItsSettingsComeBack) {
    Exec(QStringLiteral("delete from saveparamfenetres"));
    TFrKvListeCompteCli *avant = Ouvrir();
    EXPECT_EQ(avant->kvSt()->Cat().D1, 303u) << "read under the code the list works with";
    avant->FiltreClients()->SetItemIndex(2);
    avant->ClassRep()->SetItemIndex(1);
    // Checks that the choice reached the parameters before they are stored; otherwise a failure
    // after reopening could not be told from one here.
    ASSERT_EQ(avant->GetInfoParams()->filtre.value_or(0), 2);
    // What closing the window writes.
    avant->kvSt()->StoreTo(false);
    delete fenetres.takeLast().data();

    // Nothing is passed to this opening, so filter 2 and the representative mode can only come
    // from what the first window stored.
    TFrKvListeCompteCli *f = Ouvrir();
    EXPECT_EQ(f->kvSt()->Cat().D1, 303u);
    EXPECT_EQ(f->GetInfoParams()->filtre.value_or(0), 2);
    EXPECT_EQ(f->FiltreClients()->ItemIndex(), 2);
    EXPECT_TRUE(f->GetInfoParams()->comptepresentant());
    EXPECT_EQ(f->ClassRep()->ItemIndex(), 1);
}

// C3's 80 is attached to R, and R has 5 of its own. The representative mode adds them up to 85,
// while the classic list shows R with 5 alone.
TEST_F(ListeComptesTiers, RepresentativeAccountsClearTheRepresentativeAndSwitchTheFunction) {
    Piece(CatFV, 1, C3, 80, 0, 3, "FV-3", R);
    Piece(CatFV, 1, R, 5, 0, 3, "FV-R");
    TFrKvListeCompteCli *f = Ouvrir([](TListeCompteCliInfoParams &p) {
        p.SetCatCompteCli(G(Principal));
        p.coderep = G(R);
    });
    EXPECT_EQ(Lignes(f), (QStringList{"C3 Principal 80"})) << "the clients of the representative";
    EXPECT_TRUE(f->LayoutBase()->FindItem(QStringLiteral("itmRepresentant"))->Visible());

    f->ClassRep()->SetItemIndex(1);
    EXPECT_TRUE(f->GetInfoParams()->comptepresentant());
    EXPECT_TRUE(f->GetInfoParams()->coderep.IsEmpty());
    EXPECT_FALSE(f->LayoutBase()->FindItem(QStringLiteral("itmRepresentant"))->Visible());
    // The view holds its SQL as separate lines, joined here to compare with the whole statement.
    EXPECT_EQ(f->view()->GetSQL().join(QStringLiteral("\r\n")), TFrKvListeCompteCli::SqlRepresentants());
    EXPECT_EQ(Lignes(f), (QStringList{"R Principal 85"})) << "its own documents and its clients'";

    f->ClassRep()->SetItemIndex(0);
    EXPECT_EQ(f->view()->GetSQL().join(QStringLiteral("\r\n")), f->SqlClassique());
    // R's own row was absent while the list was filtered on R, so seeing it now shows that going
    // back does not restore the cleared representative.
    EXPECT_TRUE(Lignes(f).contains(QStringLiteral("R Principal 5")));
}

TEST_F(ListeComptesTiers, TheCommercialFilterShowsOnlyWhileACommercialLives) {
    TFrKvListeCompteCli *f = Ouvrir();
    EXPECT_TRUE(f->LayoutBase()->FindItem(QStringLiteral("itmCommerciale"))->Visible());
    // Commercials are marked as deleted, not removed. A second window is then opened to see the
    // filter hidden from the start.
    Exec(QStringLiteral("update client set datesuppression = now() where iscommercial"));
    TFrKvListeCompteCli *g = Ouvrir([](TListeCompteCliInfoParams &p) { p.SetCatCompteCli(G(Principal)); });
    EXPECT_FALSE(g->LayoutBase()->FindItem(QStringLiteral("itmCommerciale"))->Visible());
}

// No document is created: the rows exist anyway, and the button depends on the account category of
// the focused row. Principal opens a document list, Cautions opens none.
TEST_F(ListeComptesTiers, InitialBalancesOpenTheDocumentsOfTheRowsAccountCategory) {
    TFrKvListeCompteCli *f = Ouvrir();
    struct Cas {
        const char *compte;
        bool ouvre;
    };
    for (const Cas &c : {Cas{Principal, true}, Cas{Cautions, false}}) {
        SCOPED_TRACE(c.compte);
        // The window opened for Principal would still be counted when Cautions expects none.
        for (TFoKvListeFactures *w : Ouvertes<TFoKvListeFactures>())
            delete w;
        f->view()->DataController()->SetFocusedRecordIndex(
            Ligne(f, "C1", c.compte == Principal ? "Principal" : "Cautions"));
        f->BtSoldInitClick();
        const QList<TFoKvListeFactures *> listes = Ouvertes<TFoKvListeFactures>();
        // The assertion also protects listes[0] below.
        ASSERT_EQ(listes.size(), c.ouvre ? 1 : 0);
        if (!c.ouvre)
            continue;
        for (TFoKvListeFactures *w : listes)
            fenetres << w;
        const TCustomInfoParams *p = listes[0]->GetFrame()->InfoParams();
        EXPECT_EQ(p->CodeCat(), G(CatSI));
        EXPECT_EQ(p->TypeOper().value_or(0), 12);
        EXPECT_EQ(p->CatCompteCli(), G(Principal));
        EXPECT_EQ(p->CodePeriode(), periode);
    }
}

TEST_F(ListeComptesTiers, ADoubleClickOpensTheStatementOnlyWhileCompteIsShown) {
    TFrKvListeCompteCli *f = Ouvrir([](TListeCompteCliInfoParams &p) { p.SetCatCompteCli(G(Principal)); });
    f->view()->DataController()->SetFocusedRecordIndex(Ligne(f, "C1", "Principal"));
    f->BtCompteMvt()->SetVisible(ivNever);
    EXPECT_FALSE(f->OuvrirEnregistrement(Qt::LeftButton));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    f->BtCompteMvt()->SetVisible(ivAlways);
    // The answer is queued before the call that raises the prompt. The earlier attempt, with the
    // button hidden, must have asked nothing, so exactly one prompt is expected in the end.
    prompts.Add(TPromptResult::OK);
    // The statement belongs to the third-party area, not loaded here: its notice stands for it.
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("Compte tièrs")));
}
