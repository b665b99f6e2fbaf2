/*
 * Drives the grid combo box as a user would, with keys and clicks sent to its editor and its
 * drop-down window, against a four-row query run on a PostgreSQL connection. The fixture builds
 * one form with one configured combo, and its callbacks count query runs and choices and keep the
 * selections passed on. A key set by code is applied later, from the event loop, so the tests call
 * Pump before reading the text. The drop-down grid exists only after a first opening, hence
 * DropDown comes before any look at columns or rows. The last two tests need neither the database
 * nor the fixture.
 */
#include "data/KvPgDataBase.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvEditorRepository.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The rows are literal, so no table has to exist. ORDER BY cle ties record indexes to keys: K1 is
// record 0 and K4 is record 3. Alpha and Alphabet share a beginning so that a search can match two
// rows.
const char *SqlTiers =
    "SELECT cle, nom, montant::numeric(12,2) AS montant FROM (VALUES"
    " ('K1', 'Alpha', 10.5), ('K2', 'Beta', 20), ('K3', 'Gamma', 1234.5), ('K4', 'Alphabet', 40))"
    " v(cle, nom, montant) ORDER BY cle";

// Lets work queued by the combo run, above all the application of a key given to SetKeyFieldValue.
void Pump() {
    QCoreApplication::processEvents();
}

// The counters and the selection list are filled by callbacks that hold a pointer to the fixture,
// so the form that owns the combo must go first; TearDown sees to that.
class ComboGrid : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before any widget is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        form = std::make_unique<QWidget>();
        form->setObjectName("FoTest");
        form->resize(400, 300);
        // The form is the parent and deletes the combo; the pointer kept in the fixture does not
        // own it.
        combo = new Tkv7ComboGrid(form.get());
        combo->setObjectName("cbTiers");
        combo->setGeometry(10, 10, 200, 24);
        Configure(combo);
        form->show();
    }
    void TearDown() override {
        // The widgets go before the base class tears down its side. After a skipped SetUp the form
        // is null and reset does nothing.
        form.reset();
        PgDossierTest::TearDown();
    }
    // Also used for the extra combos that some tests create; those add to the same counters as the
    // main one.
    void Configure(Tkv7ComboGrid *c) {
        Tkv7CustomComboGridProperties &p = c->Properties();
        p.SQL = QStringList{QString::fromUtf8(SqlTiers)};
        p.KeyField = "cle";
        p.EditField = "nom";
        TGridColItem &nom = p.GridCols.Add();
        // Written in capitals although the field is "nom": tests that look the column up as "nom"
        // rely on names matching without regard to case.
        nom.Name = "NOM";
        nom.Title = "Nom";
        nom.Visible = true;
        // The combo calls this when it prepares a run of the query, which is how the tests tell a
        // fresh run from reused rows.
        p.ProcSqlParametres = [this](TKvPgSql &) { ++runs; };
        p.OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
            selections.push_back(r);
        };
        // Counts choices of a record, not mouse clicks: a click on the editor leaves it unchanged.
        c->OnClick = [this](QObject *) { ++clicks; };
    }
    QWidget *Popup() const { return combo->PopupWindow(); }
    // Keys go to the drop-down window, which takes the keyboard while it is open. Keys meant for
    // the closed editor are sent to the combo itself.
    void Key(int key) { QTest::keyClick(Popup(), Qt::Key(key)); }
    TGridDataController *Dc() const { return combo->View()->DataController(); }
    // The point is in the coordinates of the table's viewport, because visualRect gives those;
    // clicks must therefore be sent to viewport() and not to the table.
    QPoint CellCenter(int row) const {
        QTableView *t = combo->View()->Table();
        return t->visualRect(t->model()->index(row, 1)).center();
    }

    std::unique_ptr<QWidget> form;
    Tkv7ComboGrid *combo = nullptr;
    int runs = 0;
    int clicks = 0;
    std::vector<TSelectedRecords> selections;
};

TEST_F(ComboGrid, KeyValueSetSeveralTimesIsAppliedOnceWithTheLast) {
    combo->SetKeyFieldValue("K1");
    combo->SetKeyFieldValue("K2");
    combo->SetKeyFieldValue("K3");
    EXPECT_EQ(combo->text(), QString()) << "applied only once the caller is back in the event loop";
    int changes = 0;
    // Set after the three calls and still in time, since nothing is applied before Pump. The three
    // keys then give one change, to K3's "Gamma".
    combo->OnEditValueChanged = [&](QObject *) { ++changes; };
    Pump();
    EXPECT_EQ(combo->text(), QStringLiteral("Gamma"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(runs, 1) << "the query runs at the first application, even without a drop-down";
    EXPECT_FALSE(combo->ValeurParDefautEnCours());
    // A key matching no row, then an empty key, leave no stale text.
    combo->SetKeyFieldValue("K9");
    Pump();
    EXPECT_EQ(combo->text(), QString());
    // A real key comes first so that there is a text, "Beta", for the empty key to clear.
    combo->SetKeyFieldValue("K2");
    Pump();
    combo->SetKeyFieldValue(QVariant());
    Pump();
    EXPECT_EQ(combo->text(), QString());
}

TEST_F(ComboGrid, EnterAcceptsTheFocusedRowAndEnterWithNothingFocusedCancels) {
    combo->DropDown();
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(Dc()->FocusedRecordIndex(), -1) << "no key: nothing focused";
    // Enter closes the window and is recorded as the reason, yet with no focused row it leaves the
    // text, key, counters and selections untouched.
    Key(Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->CloseReason(), TDropDownCloseReason::Enter);
    EXPECT_EQ(combo->text(), QString());
    EXPECT_FALSE(combo->KeyFieldValue().isValid());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(selections.empty());

    // A mouse click on the editor is no choice.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);

    combo->DropDown();
    // The focus starts at -1, so the first Down reaches record 0 and the second record 1, which is
    // K2, "Beta".
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(combo->text(), QStringLiteral("Beta"));
    EXPECT_EQ(combo->KeyFieldValue(), QVariant("K2"));
    EXPECT_EQ(combo->SelectedRecords(), TSelectedRecords{1});
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_TRUE(combo->isModified());
    EXPECT_TRUE(combo->StyleColor().isValid()) << "a chosen record highlights the editor";

    // The next drop-down focuses the chosen key.
    combo->DropDown();
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 1);
    Key(Qt::Key_Escape);
}

// A window's choosers make their drop-down grid when first opened, by the arrow or by F4: it
// shows the query's rows at once, and the arrows move in it.
TEST_F(ComboGrid, TheDropDownGridIsMadeWhenFirstOpened) {
    // Each case pairs a way of opening with a name for the failure trace.
    struct TCas {
        const char *nom;
        std::function<void(Tkv7ComboGrid *)> ouvrir;
    };
    const std::vector<TCas> cas = {
        {"arrow", [](Tkv7ComboGrid *c) { c->Button(Tkv7ComboGrid::DropDownButton)->trigger(); }},
        {"F4", [](Tkv7ComboGrid *c) { QTest::keyClick(c, Qt::Key_F4); }},
    };
    for (const TCas &k : cas) {
        SCOPED_TRACE(k.nom);
        // A new combo is needed in each pass, because one that has been opened already has its
        // grid.
        auto *c = new Tkv7ComboGrid(form.get());
        c->setGeometry(10, 50, 200, 24);
        Configure(c);
        c->show();
        c->setFocus();
        EXPECT_EQ(c->PopupWindow()->ClientLayout()->count(), 0) << "no grid before the first opening";
        EXPECT_EQ(c->SelectedRecordCount(), 0);
        k.ouvrir(c);
        ASSERT_TRUE(c->DroppedDown());
        EXPECT_TRUE(c->View()->isVisible());
        EXPECT_EQ(c->PopupWindow()->ClientLayout()->count(), 2) << "the grid and its buttons";
        EXPECT_EQ(c->View()->DataController()->RecordCount(), 4);
        // The starting focus is read and not assumed; the check is only that Down moves it by one.
        const int avant = c->View()->DataController()->FocusedRecordIndex();
        QTest::keyClick(c->PopupWindow(), Qt::Key_Down);
        EXPECT_EQ(c->View()->DataController()->FocusedRecordIndex(), avant + 1);
        QTest::keyClick(c->PopupWindow(), Qt::Key_Escape);
        EXPECT_FALSE(c->DroppedDown());
        // Deleting the combo also takes it out of the form's children, so the next pass starts
        // without it and the form does not delete it again.
        delete c;
    }
}

// Says whether keys are typed before Escape, and the text the editor must show afterwards.
struct EscapeCase {
    bool typed;
    const char *expected;
};
void PrintTo(const EscapeCase &c, std::ostream *os) {
    *os << (c.typed ? "typed" : "untouched");
}
class ComboGridEscape : public ComboGrid, public ::testing::WithParamInterface<EscapeCase> {};
TEST_P(ComboGridEscape, EscapeRestoresTheTextOnlyAfterTyping) {
    // Gives the editor a key and its text "Beta". The setText below changes the text alone, and
    // the key stays K2 to the end.
    combo->SetKeyFieldValue("K2");
    Pump();
    combo->setText("texte libre"); // changed by code: no filter
    combo->DropDown();
    if (GetParam().typed) {
        QTest::keyClicks(Popup(), "zz");
        // The typed letters go after the text already there, and the whole of it becomes the
        // search, which matches none of the four rows.
        EXPECT_EQ(Dc()->FindText(), QStringLiteral("texte librezz"));
        EXPECT_EQ(Dc()->FilteredRecordCount(), 0);
    }
    Key(Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    // After typing, Escape puts back the text of the key, "Beta". Without typing it leaves "texte
    // libre" as the code had set it.
    EXPECT_EQ(combo->text(), QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(Dc()->FindText(), QString());
    EXPECT_FALSE(combo->isModified());
    EXPECT_EQ(combo->KeyFieldValue(), QVariant("K2"));
    EXPECT_EQ(clicks, 0);
}
INSTANTIATE_TEST_SUITE_P(Table, ComboGridEscape,
                         ::testing::Values(EscapeCase{true, "Beta"}, EscapeCase{false, "texte libre"}));

TEST_F(ComboGrid, TypedTextFiltersAndEnterTakesTheFilteredRow) {
    combo->DropDown();
    QTest::keyClicks(Popup(), "gam");
    // Lower-case "gam" finds "Gamma", so this search ignores case.
    EXPECT_EQ(Dc()->FilteredRecordCount(), 1);
    // Enter takes the focused row, so Down first moves the focus into the filtered rows, where K3
    // is the only one.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(combo->KeyFieldValue(), QVariant("K3"));
    EXPECT_EQ(combo->text(), QStringLiteral("Gamma"));
    EXPECT_EQ(Dc()->FindText(), QString()) << "the search is reset after the choice";
}

TEST_F(ComboGrid, ColumnSearchFiltersTheEditFieldWithAnUpperCasedLike) {
    combo->SetKeyFieldValue("K2");
    Pump();
    combo->DropDown();
    // Switches from the general search to one on the edit column alone.
    combo->ColButton()->click();
    ASSERT_TRUE(combo->ColumnSearch());
    // Selecting the text makes the typing replace "Beta"; otherwise the letters would be added
    // behind it.
    combo->selectAll();
    QTest::keyClicks(Popup(), "alp");
    // Two forms of the search are kept: the text as typed between percent signs, "%alp%", and the
    // criterion's value in capitals, "%ALP%".
    EXPECT_EQ(combo->LastFilterText(), QStringLiteral("%alp%"));
    ASSERT_EQ(Dc()->FilterCriteria().size(), 1);
    const TGridFilterCriterion &c = Dc()->FilterCriteria().first();
    EXPECT_EQ(c.Column, combo->ColViewEditField());
    EXPECT_EQ(c.Operator, TGridFilterOperator::Like);
    EXPECT_EQ(c.Value, QVariant("%ALP%"));
    EXPECT_EQ(Dc()->FilteredRecordCount(), 2) << "Alpha and Alphabet";

    Key(Qt::Key_Escape);
    EXPECT_EQ(combo->text(), QStringLiteral("Beta"));
    EXPECT_EQ(Dc()->FindText(), QString());
    // The reset lifts the column filter too: the next drop-down shows every row.
    combo->DropDown();
    EXPECT_TRUE(Dc()->FilterCriteria().isEmpty());
    EXPECT_EQ(Dc()->FilteredRecordCount(), 4);
    Key(Qt::Key_Escape);
}

TEST_F(ComboGrid, MultiSelectClickChecksWithoutClosingAndEnterGivesEveryCheckedRow) {
    // Set before the first opening, when the grid is made.
    combo->Properties().MultiSelect = true;
    combo->DropDown();
    QTableView *t = combo->View()->Table();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, CellCenter(0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, CellCenter(3));
    EXPECT_TRUE(combo->DroppedDown());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, CellCenter(2));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, CellCenter(2)); // checked, then unchecked
    // The second click unchecks the row but leaves the focus on it. Checked rows and focused row
    // are therefore different things when Enter is pressed.
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 2);
    Key(Qt::Key_Return);
    // Clicks on rows 0, 3, 2 and 2 leave 0 and 3 checked. The focused row 2 is not among them, yet
    // it gives the key K3 and the text.
    EXPECT_EQ(combo->SelectedRecords(), (TSelectedRecords{0, 3}));
    EXPECT_EQ(combo->KeyFieldValue(), QVariant("K3")) << "the key is the focused row's";
    EXPECT_EQ(combo->text(), QStringLiteral("Gamma"));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0], (TSelectedRecords{0, 3}));
}

// Without MultiSelect one click does the work of focus and Enter together: it takes the row,
// closes the window and counts as one choice.
TEST_F(ComboGrid, SingleClickOnARowChoosesIt) {
    combo->DropDown();
    QTest::mouseClick(combo->View()->Table()->viewport(), Qt::LeftButton, {}, CellCenter(3));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->KeyFieldValue(), QVariant("K4"));
    EXPECT_EQ(combo->text(), QStringLiteral("Alphabet"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ComboGrid, ClearingTheTextByTypingEmptiesTheSelection) {
    combo->DropDown();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    // Makes sure there is a selection to lose; otherwise the final count of 0 would prove nothing.
    ASSERT_EQ(combo->SelectedRecordCount(), 1);
    combo->setFocus();
    combo->selectAll();
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->text(), QString());
    QTest::keyClick(combo, Qt::Key_Escape); // the drop-down the key opened
    // Sent by hand because nothing here takes the focus away from the editor. The selection is
    // checked after this signal, not straight after the key press.
    emit combo->editingFinished();
    EXPECT_EQ(combo->SelectedRecordCount(), 0);
}

TEST_F(ComboGrid, ClearAndAddButtons) {
    combo->Properties().SetButtonClear(true);
    EXPECT_TRUE(combo->ClearButtonVisible());
    EXPECT_FALSE(combo->AddButtonVisible());
    int added = 0;
    combo->Properties().OnAddElem = [&](QObject *sender) {
        EXPECT_EQ(sender, combo);
        ++added;
    };
    // The handler is called with the combo as sender even though the add button is not shown.
    combo->ClickAddButton();
    EXPECT_EQ(added, 1);
    combo->SetKeyFieldValue("K1");
    Pump();
    combo->DropDown();
    // No Down is needed: the drop-down opens with the row of the current key, K1, already focused.
    Key(Qt::Key_Return);
    ASSERT_EQ(combo->text(), QStringLiteral("Alpha"));
    // Drops the selection made by the choice above, so that the single entry expected below is the
    // one sent by the clearing.
    selections.clear();
    combo->ClickClearButton();
    EXPECT_EQ(combo->text(), QString());
    EXPECT_FALSE(combo->KeyFieldValue().isValid());
    EXPECT_EQ(combo->SelectedRecordCount(), 0);
    ASSERT_EQ(selections.size(), 1u) << "clearing notifies the screen";
    EXPECT_TRUE(selections[0].empty());
    // An invalid colour means no highlight, the reverse of the state after a record has been
    // chosen.
    EXPECT_FALSE(combo->StyleColor().isValid());
}

// Both added columns ask for centring. The one with a number format ends up on the right, while
// the one without a format keeps its centring and its width of 77.
TEST_F(ComboGrid, FormatWinsOverAlignment) {
    TGridColItem &montant = combo->Properties().GridCols.Add();
    montant.Name = "montant";
    montant.Visible = true;
    montant.Alignment = TGridAlign::Center;
    montant.Format = "#,0.00";
    TGridColItem &cle = combo->Properties().GridCols.Add();
    cle.Name = "cle";
    cle.Visible = true;
    cle.Alignment = TGridAlign::Center;
    cle.Width = 77;
    combo->DropDown();
    TGridColumn *m = combo->View()->ColByName("montant");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Alignment(), TGridAlign::Right);
    EXPECT_EQ(m->DisplayFormat(), QStringLiteral("#,0.00"));
    // Record 2 is K3 with 1234.5: the format groups the thousands, here with a blank, and fills up
    // to two decimals.
    EXPECT_EQ(combo->View()->CellText(2, m), QStringLiteral("1 234.50"));
    TGridColumn *k = combo->View()->ColByName("cle");
    EXPECT_EQ(k->Alignment(), TGridAlign::Center);
    EXPECT_EQ(k->Width(), 77);
    Key(Qt::Key_Escape);
}

// The third case has both fields wrong and expects the message about EditField, so that field has
// to be checked before KeyField.
struct MissingCase {
    const char *key, *edit, *message;
};
void PrintTo(const MissingCase &c, std::ostream *os) {
    *os << c.message;
}
class ComboGridMissing : public ComboGrid, public ::testing::WithParamInterface<MissingCase> {};
TEST_P(ComboGridMissing, MissingFieldIsRaisedAgainAtEveryPreparation) {
    combo->Properties().KeyField = GetParam().key;
    combo->Properties().EditField = GetParam().edit;
    // The second round shows that a failed preparation is not remembered as done: the same
    // exception comes again and the window stays closed.
    for (int i = 0; i < 2; ++i) {
        try {
            combo->DropDown();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
        }
        EXPECT_FALSE(combo->DroppedDown());
    }
    // From the keyboard the user sees the message.
    TErreursEnregistrees erreurs;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    // Comparing whole lists asks for exactly one message. Here the exception must not leave the
    // key handler, unlike the direct calls to DropDown above.
    EXPECT_EQ(erreurs.Montres(), QStringList{QString::fromUtf8(GetParam().message)});
    // Mended, the next preparation binds.
    combo->Properties().KeyField = "cle";
    combo->Properties().EditField = "nom";
    combo->DropDown();
    EXPECT_TRUE(combo->DroppedDown());
    Key(Qt::Key_Escape);
}
INSTANTIATE_TEST_SUITE_P(Table, ComboGridMissing,
                         ::testing::Values(MissingCase{"cle", "libelle", "EditField manquant"},
                                           MissingCase{"code", "nom", "KeyField manquant"},
                                           MissingCase{"code", "libelle", "EditField manquant"}));

TEST_F(ComboGrid, DropDownSizeIsKeptUnderTheStoringName) {
    auto *store = new Tkv7PropertiesStore(form.get());
    combo->Properties().SetKvPropStore(store);
    combo->DropDown();
    EXPECT_EQ(Popup()->size(), QSize(350, 250)) << "nothing stored yet";
    // Both the window size and a column width are changed, because they are stored separately: the
    // size in width and Height, the layout in buf.
    Popup()->resize(420, 310);
    combo->View()->ColByName("nom")->SetWidth(155);
    // The size is stored on closing, even when the user cancels.
    Key(Qt::Key_Escape);
    ASSERT_EQ(store->PopupCount(), 1);
    EXPECT_EQ(store->PopupVue(0).name, QStringLiteral("cbTiers"));
    EXPECT_EQ(store->PopupVue(0).width, 420);
    EXPECT_EQ(store->PopupVue(0).Height, 310);
    EXPECT_FALSE(store->PopupVue(0).buf.isEmpty());

    // Another editor of the same name finds its size and layout.
    auto *other = new Tkv7ComboGrid(form.get());
    other->setObjectName("cbTiers");
    // Configure leaves the column width unset, so the 155 found below can only come from the
    // store.
    Configure(other);
    other->Properties().SetKvPropStore(store);
    other->DropDown();
    EXPECT_EQ(other->PopupWindow()->size(), QSize(420, 310));
    EXPECT_EQ(other->View()->ColByName("nom")->Width(), 155) << "the grid's layout comes back too";
    other->CloseUp(TDropDownCloseReason::Cancel);

    // No name anywhere: nothing is stored.
    auto *anonymousParent = new QWidget(form.get());
    auto *anonymous = new Tkv7ComboGrid(anonymousParent);
    Configure(anonymous);
    anonymous->Properties().SetKvPropStore(store);
    EXPECT_EQ(anonymous->StoringName(), QString());
    anonymous->DropDown();
    anonymous->CloseUp(TDropDownCloseReason::Cancel);
    // Still 1: the second combo called cbTiers shares the first one's entry, and the nameless one
    // adds none.
    EXPECT_EQ(store->PopupCount(), 1);
    // A StoringName is the fall-back of a nameless editor.
    anonymous->Properties().StoringName = "cbSecours";
    anonymous->DropDown();
    anonymous->CloseUp(TDropDownCloseReason::Cancel);
    EXPECT_EQ(store->PopupCount(), 2);
}

TEST_F(ComboGrid, FilterToggleRunsTheQueryAgainWithItsState) {
    combo->Properties().FilterCaption = "Tous";
    combo->Properties().FilterHint = "Afficher aussi les inactifs";
    std::vector<bool> states;
    // Replaces the fixture's callback, so runs no longer counts here. The state is noted at the
    // moment the query is prepared, when the parameters would be set.
    combo->Properties().ProcSqlParametres = [&](TKvPgSql &) {
        states.push_back(combo->ButonFIlterGridState());
    };
    combo->DropDown();
    EXPECT_TRUE(combo->FilterButton()->isVisibleTo(Popup()));
    EXPECT_EQ(combo->FilterButton()->text(), QStringLiteral("Tous"));
    combo->FilterButton()->click();
    // The opening runs the query with the button off, and the click runs it again with the button
    // on.
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    Key(Qt::Key_Escape);
    combo->DropDown();
    EXPECT_EQ(states.size(), 2u) << "rows reused while the screen says nothing changed";
    Key(Qt::Key_Escape);
}

TEST(ComboGridRegistration, PropertiesAndFilterHelperAreRegistered) {
    EXPECT_EQ(KvEditorRepository::Description("Tkv7ComboGridProperties"),
              QStringLiteral("kvComboGrid|Represente un combo avec une grille de données"));
    const auto helper = KvFilterHelpers::Find("Tkv7ComboGridProperties");
    // Stops the test if no helper was found, since the next step calls it.
    ASSERT_TRUE(bool(helper));
    Tkv7ComboGrid c;
    helper(&c);
    EXPECT_FALSE(c.ImmediateDropDownWhenKeyPressed());
    EXPECT_TRUE(c.PopupAlignLeft());
}

TEST(ComboGridColumns, FindAndRemoveIgnoreCase) {
    TGridColItems items;
    items.Add().Name = "Nom";
    items.Add().Name = "nom";
    items.Add().Name = "Code";
    // Two entries match "NOM" without regard to case; comparing addresses shows that the first one
    // is returned.
    EXPECT_EQ(items.Find("NOM"), &items.Items(0));
    // Removes the first match only: Nom, nom, Code becomes nom, Code. An absent name changes
    // nothing.
    items.remouveName("NOM");
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0).Name, QStringLiteral("nom"));
    items.remouveName("absent");
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Find("absent"), nullptr);
}

} // namespace
