// The exercise choice against the real server, offscreen: the periods the group's rights show,
// and the session's choice hook driven through the modal window.

#include "shell/ListePeriodeCloture.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "shell/AccessManager.h"
#include "shell/SessionWiring.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace {

// Inserted out of date order; 2025 is hidden from the group, 2024 is granted read-only (bit 8)
// and 2022 is closed.
const QString P2022 = QStringLiteral("{00000000-0000-0000-0000-000000002022}");
const QString P2023 = QStringLiteral("{00000000-0000-0000-0000-000000002023}");
const QString P2024 = QStringLiteral("{00000000-0000-0000-0000-000000002024}");
const QString P2025 = QStringLiteral("{00000000-0000-0000-0000-000000002025}");
// The same user is given to the server, through a setting, and to the program, through
// InfoUserDossier.
const QString UserA = QStringLiteral("{0000000a-0000-0000-0000-00000000000a}");

TGUID G(const QString &s) {
    return TextToGuid(s);
}

// Runs AReponse on the exercise window once it is shown modally; fails instead of blocking.
void RepondreFenetre(std::function<void(TFoBase *)> AReponse, int AEssais = 300) {
    // The modal window blocks its caller, so the answer is queued beforehand and runs from the
    // window's own event loop.
    QTimer::singleShot(10, [AReponse, AEssais] {
        if (auto *w = dynamic_cast<TFoKvListePeriodeCloture *>(QApplication::activeModalWidget())) {
            AReponse(w);
            return;
        }
        // Each try queues the next one 10 ms later. With 300 retries, the wait lasts about 3
        // seconds before the test is failed.
        if (AEssais > 0)
            RepondreFenetre(AReponse, AEssais - 1);
        else
            ADD_FAILURE() << "the exercise window was not shown";
    });
}

} // namespace

class ListePeriodeClotureTest : public PgDossierTest {
protected:
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        // No database name means that the base class has no test database to offer, so there is
        // nothing to fill.
        if (DbName().isEmpty())
            return;
        // The function reads the user from a setting of the connection. The argument true makes an
        // unset setting give null, and nullif does the same for an empty one, which the cast to
        // uuid would otherwise reject.
        VelmorTest::AdminExec(
            DbName(),
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION public.get_current_user_id() RETURNS uuid LANGUAGE sql STABLE "
                "AS $$ SELECT nullif(current_setting('velmortest.iduser', true), '')::uuid $$"));
        // The placeholders follow the years, not the rows: %3 is 2024 and comes first. The rows go
        // in as 2024, 2022, 2025, 2023, so a list in date order can't come from the order of
        // insertion.
        VelmorTest::AdminExec(
            DbName(),
            QStringLiteral("delete from sessioncontrol; delete from periodeclotures;"
                           "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
                           "('%3', 'Exercice 2024', '2024-01-01', '2024-12-31 23:59:59', true, false),"
                           "('%1', 'Exercice 2022', '2022-01-01', '2022-12-31 23:59:59', false, true),"
                           "('%4', 'Exercice 2025', '2025-01-01', '2025-12-31 23:59:59', false, false),"
                           "('%2', 'Exercice 2023', '2023-01-01', '2023-12-31 23:59:59', false, false)")
                .arg(GuidToText(G(P2022)), GuidToText(G(P2023)), GuidToText(G(P2024)), GuidToText(G(P2025))));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The last argument, false, makes the setting last for the whole connection and not just
        // for the current transaction.
        db->ExecuteDirect(
            QStringLiteral("select set_config('velmortest.iduser', '%1', false)").arg(GuidToText(G(UserA))));
        InfoUserDossier()->SetIDUser(G(UserA));
        // Access 8 leaves 2024 visible but read-only, and access 0 hides 2025. The years 2022 and
        // 2023 are not named in the rights and stay visible.
        auto droits = std::make_shared<TAccessManager>(db.get());
        droits->LoadData(QStringLiteral(R"({"exercice":[{"uid":"%1","access":8},{"uid":"%2","access":0}]})")
                             .arg(GuidToText(G(P2024)), GuidToText(G(P2025))));
        SessionRights::SetGroup(droits);
    }
    void TearDown() override {
        PgDossierTest::TearDown();
        // The rights are shared by the whole test binary; left in place, this group would apply to
        // the tests that follow.
        SessionRights::SetNoSession();
    }
};

TEST_F(ListePeriodeClotureTest, ListsTheVisiblePeriodsByStartDateWithTheirReadOnlyState) {
    TFrKvListePeriodeCloture f(nullptr);
    // The current exercise is given before CreateFrame, which loads the list and puts the focus on
    // it.
    f.InfoParams()->SetId(G(P2023));
    f.CreateFrame();
    TKv7PgSqlGridView *v = f.view();
    // Four periods are in the table; 2025 is the one missing.
    ASSERT_EQ(v->DataController()->RecordCount(), 3);
    struct Ligne {
        QString id, nom;
        bool lectureSeule;
    };
    const Ligne attendu[] = {{P2022, QStringLiteral("Exercice 2022"), true}, // closed
                             {P2023, QStringLiteral("Exercice 2023"), false},
                             {P2024, QStringLiteral("Exercice 2024"), true}}; // right with bit 8
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(attendu[r].nom.toStdString());
        EXPECT_EQ(v->GetGuidByColName(QStringLiteral("id"), r), G(attendu[r].id));
        EXPECT_EQ(v->GetValueByColName(QStringLiteral("Exercice"), r).toString(), attendu[r].nom);
        EXPECT_EQ(v->GetValueByColName(QStringLiteral("Lecture seule"), r).toBool(), attendu[r].lectureSeule);
    }
    // The id column is hidden from the user but still loaded, which is why the loop above can read
    // it by name.
    EXPECT_FALSE(v->ColByName(QStringLiteral("id"))->Visible());
    EXPECT_EQ(v->FocusedRecordIndex(), 1) << "the current exercise is focused";
}

// The new rights hide 2022 alone, and 2025, no longer named, comes back. The count is 3 before and
// after, so only the ids at both ends show that the rights were read again.
TEST_F(ListePeriodeClotureTest, TheRightsAreReadAgainOnEveryRefresh) {
    TFrKvListePeriodeCloture f(nullptr);
    f.CreateFrame();
    ASSERT_EQ(f.view()->DataController()->RecordCount(), 3);
    auto droits = std::make_shared<TAccessManager>(db.get());
    droits->LoadData(QStringLiteral(R"({"exercice":[{"uid":"%1","access":0}]})").arg(GuidToText(G(P2022))));
    SessionRights::SetGroup(droits);
    f.Actualiser(TGUID::Empty());
    ASSERT_EQ(f.view()->DataController()->RecordCount(), 3);
    EXPECT_EQ(f.view()->GetGuidByColName(QStringLiteral("id"), 0), G(P2023));
    EXPECT_EQ(f.view()->GetGuidByColName(QStringLiteral("id"), 2), G(P2025));
}

// One way of closing the window: whether it is confirmed, what the hook must return, and the
// exercise it must give back. attendu points at one of the constants above.
struct ChoixCase {
    const char *name;
    bool confirme;
    bool resultat;
    const QString *attendu;
};
// GoogleTest finds this by overload and prints the case name instead of the raw bytes of the
// structure.
void PrintTo(const ChoixCase &c, std::ostream *os) {
    *os << c.name;
}

class ListePeriodeClotureChoix : public ListePeriodeClotureTest,
                                 public ::testing::WithParamInterface<ChoixCase> {};

TEST_P(ListePeriodeClotureChoix, TheSessionHookAnswersTheConfirmedExerciseOrKeepsTheCurrent) {
    const ChoixCase &c = GetParam();
    ASSERT_TRUE(dynamic_cast<TInterfaceSessionShell *>(&InterfaceSession()))
        << "the shell's answers are installed when the shell is loaded";
    TGUID ouvert;
    // The lambda captures locals by reference. It runs while ChoisirExercice below is still
    // waiting on the window, so they are alive.
    RepondreFenetre([&](TFoBase *w) {
        auto *f = static_cast<TFrKvListePeriodeCloture *>(w->GetFrame());
        // Reads the focused row first, before the next line moves the focus.
        ouvert = f->view()->GetGuidByColName(QStringLiteral("id"), f->view()->FocusedRecordIndex());
        // The focus goes to row 0, which is 2022, in both cases. A cancelled window must therefore
        // ignore the row focused when it closes.
        f->view()->SetFocusRecordAt(f->FitemKey, f->view()->GetValueAtRecordIndex(f->FitemKey, 0));
        if (c.confirme)
            w->btValider()->click();
        else
            w->SetModalResult(mrCancel);
    });
    TGUID choisi;
    EXPECT_EQ(InterfaceSession().ChoisirExercice(G(P2023), choisi), c.resultat);
    EXPECT_EQ(ouvert, G(P2023)) << "the window opens on the current exercise";
    // Cancelling returns false but still fills choisi, with the exercise passed in: 2023.
    EXPECT_EQ(choisi, G(*c.attendu));
}

INSTANTIATE_TEST_SUITE_P(, ListePeriodeClotureChoix,
                         ::testing::Values(ChoixCase{"Confirme", true, true, &P2022},
                                           ChoixCase{"Annule", false, false, &P2023}),
                         [](const auto &info) { return std::string(info.param.name); });
