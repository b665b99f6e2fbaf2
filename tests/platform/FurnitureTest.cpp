// The frame furniture: private messages, the prompts service, contrast and theme, the layout
// control and the editors.
#include "platform/Exception.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Contrast.h"
#include "platform/theme/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// --- private messages ---

TEST(Messenger, PostsOfOneNumberBeforeTheLoopTurnsGiveOneDeliveryWithTheLastArguments) {
    // The handler writes to a local list by reference, so the event loop has to turn inside the
    // test, while that list exists.
    TMessenger m;
    QList<std::pair<int, qintptr>> got;
    m.OnMessage = [&](int msg, qintptr w, qintptr) {
        got.append({msg, w});
        return true;
    };
    m.Post(0x8003, 1);
    // Takes the place of the first post instead of queueing behind it: three posts give two
    // deliveries, (0x8003, 2) and then (0xA710, 7).
    m.Post(0x8003, 2);
    m.Post(0xA710, 7);
    EXPECT_TRUE(got.isEmpty()) << "posted messages wait for the event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], std::make_pair(0x8003, qintptr(2)));
    EXPECT_EQ(got[1], std::make_pair(0xA710, qintptr(7)));
}

TEST(Messenger, SendRunsAtOnceAndRemovePendingDropsTheQueuedCopy) {
    TMessenger m;
    int calls = 0;
    // True from the first call on, which is the answer Send is expected to hand back to its
    // caller.
    m.OnMessage = [&](int, qintptr, qintptr) { return ++calls > 0; };
    m.Post(0xA70F, 1);
    // Without this removal the later processEvents would deliver the queued copy and bring calls
    // to 2.
    m.RemovePending(0xA70F);
    EXPECT_TRUE(m.Send(0xA70F, 0));
    EXPECT_EQ(calls, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    // The number just above the limit is refused by Post itself, before anything waits for the
    // loop.
    EXPECT_THROW(m.Post(TMessenger::MaxMessage + 1), Exception);
}

// --- prompts ---

TEST(Prompts, ScriptedAnswersInOrderAndUnexpectedQuestionsAreRecorded) {
    // While this object exists, the static Prompts calls take their answers from it instead of
    // opening a dialog. One answer is queued, so Q1 uses it up and Q2 finds none: Q2 gets Cancel
    // and is recorded as unexpected.
    TScriptedPrompts script({TPromptResult::No});
    EXPECT_EQ(Prompts::Confirm(QStringLiteral("Q1"), pbYesNoCancel), TPromptResult::No);
    EXPECT_EQ(Prompts::Confirm(QStringLiteral("Q2"), pbYesNo), TPromptResult::Cancel);
    Prompts::ShowError(QStringLiteral("E"));
    ASSERT_EQ(script.Asked().size(), 3);
    EXPECT_EQ(script.Asked()[0].Buttons, pbYesNoCancel);
    // Asked holds the three prompts, Unexpected just the two that had no answer left: Q2 and the
    // error.
    ASSERT_EQ(script.Unexpected().size(), 2);
    EXPECT_EQ(script.Unexpected()[0].Text, QStringLiteral("Q2"));
    EXPECT_EQ(script.Unexpected()[1].Kind, TPromptKind::Error);
}

TEST(Prompts, FileChoosersAreScriptedLikeAnswers) {
    // Answers and paths are queued separately, and each chooser takes its next answer. A path is
    // used up even when the answer is Cancel: if "/tmp/autre.txt" stayed queued, the third call
    // would find it and return true.
    TScriptedPrompts script({TPromptResult::OK, TPromptResult::Cancel, TPromptResult::OK});
    script.AddText(QStringLiteral("/tmp/releve.csv"));
    // Passed in as the proposed path and overwritten only when a file is really chosen.
    QString chemin = QStringLiteral("/tmp");
    EXPECT_TRUE(Prompts::ChoisirFichierOuvrir(QStringLiteral("Relevé"),
                                              QStringLiteral("Fichiers CSV (*.csv)"), chemin));
    EXPECT_EQ(chemin, QStringLiteral("/tmp/releve.csv"));
    // Cancelled: the proposed path stays.
    script.AddText(QStringLiteral("/tmp/autre.txt"));
    EXPECT_FALSE(Prompts::ChoisirFichierEnregistrer(QStringLiteral("Export"), QStringLiteral("Texte (*.txt)"),
                                                    chemin));
    EXPECT_EQ(chemin, QStringLiteral("/tmp/releve.csv"));
    // OK with no path chosen is no choice either.
    chemin.clear();
    EXPECT_FALSE(Prompts::ChoisirFichierEnregistrer(QStringLiteral("Export"), QStringLiteral("Texte (*.txt)"),
                                                    chemin));
    ASSERT_EQ(script.Asked().size(), 3);
    EXPECT_EQ(script.Asked()[0].Kind, TPromptKind::OpenFile);
    EXPECT_EQ(script.Asked()[0].Caption, QStringLiteral("Relevé"));
    EXPECT_EQ(script.Asked()[0].Text, QStringLiteral("Fichiers CSV (*.csv)"));
    EXPECT_EQ(script.Asked()[1].Kind, TPromptKind::SaveFile);
    EXPECT_TRUE(script.Unexpected().isEmpty());
}

TEST(Prompts, SeveralFilesAreChosenInTheirOrder) {
    TScriptedPrompts script({TPromptResult::OK, TPromptResult::Cancel, TPromptResult::OK});
    // Deliberately not in alphabetical order, so a chooser that sorted its result would fail.
    script.AddFichiers({QStringLiteral("/pub/b.mp4"), QStringLiteral("/pub/a.jpg")});
    QStringList chemins;
    EXPECT_TRUE(Prompts::ChoisirFichiersOuvrir(QStringLiteral("Médias"), QStringLiteral("Tous fichiers (*)"),
                                               chemins));
    EXPECT_EQ(chemins, QStringList({QStringLiteral("/pub/b.mp4"), QStringLiteral("/pub/a.jpg")}));
    // Cancelled, or OK with nothing chosen: the list stays as it was.
    script.AddFichiers({QStringLiteral("/pub/c.png")});
    EXPECT_FALSE(Prompts::ChoisirFichiersOuvrir(QStringLiteral("Médias"), QStringLiteral("Tous fichiers (*)"),
                                                chemins));
    // An empty choice is queued for the last OK. The call returns false and the two files of the
    // first choice stay in the list.
    script.AddFichiers({});
    EXPECT_FALSE(Prompts::ChoisirFichiersOuvrir(QStringLiteral("Médias"), QStringLiteral("Tous fichiers (*)"),
                                                chemins));
    EXPECT_EQ(chemins.size(), 2);
    ASSERT_EQ(script.Asked().size(), 3);
    EXPECT_EQ(script.Asked()[0].Kind, TPromptKind::OpenFiles);
    EXPECT_EQ(script.Asked()[0].Caption, QStringLiteral("Médias"));
    EXPECT_EQ(script.Asked()[0].Text, QStringLiteral("Tous fichiers (*)"));
}

// --- contrast and theme ---

struct ContrastCase {
    const char *a, *b;
    double ratio;
};
// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ContrastCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ContrastCase &c, std::ostream *os) {
    *os << c.a << " on " << c.b;
}

// No shared state: the class only ties the table of cases to the test below.
class Contrast : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(Contrast, RatioOfWcagTwo) {
    const ContrastCase c = GetParam();
    EXPECT_NEAR(RapportContraste(QColor(c.a), QColor(c.b)), c.ratio, 0.01);
    EXPECT_NEAR(RapportContraste(QColor(c.b), QColor(c.a)), c.ratio, 0.01) << "order does not matter";
}

// Expected ratios are (lighter + 0.05) / (darker + 0.05), rounded to two decimals, hence the
// tolerance of 0.01. White on black gives 1.05 / 0.05 = 21. Red has a luminance of 0.2126, so on
// white it gives 1.05 / 0.2626, about 4.0. Blue on black gives 0.1222 / 0.05, about 2.44.
INSTANTIATE_TEST_SUITE_P(Table, Contrast,
                         ::testing::Values(ContrastCase{"#000000", "#ffffff", 21.0},
                                           ContrastCase{"#ffffff", "#ffffff", 1.0},
                                           ContrastCase{"#777777", "#ffffff", 4.48},
                                           ContrastCase{"#ff0000", "#ffffff", 4.0},
                                           ContrastCase{"#0000ff", "#000000", 2.44}));

TEST(Contrast, ChannelLinearisationSwitchesAtTheThreshold) {
    EXPECT_DOUBLE_EQ(LineariserComposante(0), 0.0);
    EXPECT_DOUBLE_EQ(LineariserComposante(255), 1.0);
    EXPECT_NEAR(LineariserComposante(10), 10 / 255.0 / 12.92, 1e-12); // 0.0392 ≤ 0.03928: linear part
    // 11 / 255 is about 0.0431, the first channel value above the threshold, so the power curve
    // applies. Values 10 and 11 together pin the switch from both sides.
    EXPECT_NEAR(LineariserComposante(11), std::pow((11 / 255.0 + 0.055) / 1.055, 2.4), 1e-12);
    // With red and blue at zero and green linearised to 1, the luminance is the weight of green
    // alone.
    EXPECT_NEAR(LuminanceRelative(QColor(0, 255, 0)), 0.7152, 1e-9);
}

TEST(Theme, SkinColoursExistOnlyWhileASkinIsApplied) {
    // The applied skin is shared by the whole process, so the test first drops whatever an earlier
    // one may have left.
    Theme::RetirerTheme();
    EXPECT_FALSE(Theme::CouleurSkin(QStringLiteral("ContentEvenColor")).isValid());
    // An unknown skin is refused and leaves no skin applied, unlike the unknown palette below,
    // which falls back to Default while the call succeeds.
    EXPECT_FALSE(Theme::AppliquerTheme(QStringLiteral("Inconnu")));
    EXPECT_TRUE(Theme::SkinName().isEmpty());

    int notified = 0;
    const int id = Theme::AjouterEcouteur([&] { ++notified; });
    ASSERT_TRUE(
        Theme::AppliquerTheme(QStringLiteral("velmor_theme_sombre"), QStringLiteral("palette inconnue")));
    EXPECT_EQ(Theme::PaletteName(), QStringLiteral("Default"));
    EXPECT_TRUE(Theme::IsDark());
    // Asked for in lower case, where the other colour names here have capitals: the lookup must
    // not depend on case.
    const QColor base = Theme::CouleurSkin(QStringLiteral("editorbackgroundcolor"));
    ASSERT_TRUE(base.isValid());
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), base);
    EXPECT_FALSE(Theme::CouleurSkin(QStringLiteral("NoSuchColour")).isValid());
    // Text of the dark skin stays readable on its content.
    EXPECT_GE(RapportContraste(Theme::CouleurSkin("ContentTextColor"), Theme::CouleurSkin("ContentColor")),
              4.5);

    Theme::RetirerTheme();
    // Removed after the skin is dropped, so that both changes are counted: one call for applying,
    // one for removing. It must also go while notified still exists, since the listener writes to
    // that local by reference.
    Theme::RetirerEcouteur(id);
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(Theme::IsDark());
    EXPECT_NE(QApplication::palette().color(QPalette::Base), base);
}

TEST(Theme, EveryPaletteOfEverySkinKeepsTextReadable) {
    // Skins and palettes are listed by Theme itself, so a newly added one is checked without
    // touching this test.
    for (const QString &skin : Theme::SkinNames())
        for (const QString &pal : Theme::PaletteNames(skin)) {
            // An assertion that stops the test: going on after a refusal would measure the colours
            // of the palette applied before and report them under the wrong name.
            ASSERT_TRUE(Theme::AppliquerTheme(skin, pal));
            for (auto [fg, bg] : {std::pair{"ContentTextColor", "ContentColor"},
                                  std::pair{"ContentTextColor", "ContentEvenColor"},
                                  std::pair{"SelectionTextColor", "SelectionColor"},
                                  std::pair{"HeaderTextColor", "HeaderColor"}})
                EXPECT_GE(RapportContraste(Theme::CouleurSkin(fg), Theme::CouleurSkin(bg)), 4.5)
                    << skin.toStdString() << "/" << pal.toStdString() << " " << fg << " on " << bg;
        }
    // Leaves no skin behind for the tests that run after this one in the same process.
    Theme::RetirerTheme();
}

// --- layout control ---

class Layout : public ::testing::Test {
protected:
    // Builds the tree shared by the layout tests: a captioned editor, a filter group, a tabbed
    // group with two pages, then an item, a splitter and a last item. The order counts, because
    // the splitter resizes the item placed just before it.
    void SetUp() override {
        layout = new TLayoutControl(nullptr, QStringLiteral("LayoutBase"));
        auto *edit = new QLineEdit;
        // ChildControlNames reports these object names, not the names of the layout items. The
        // labels added below have none and show up there as empty strings.
        edit->setObjectName(QStringLiteral("Nom"));
        root = layout->Root();
        itmNom = root->AddItem(QStringLiteral("ItmNom"), edit, QStringLiteral("Nom"));
        filtre = root->AddGroup(QStringLiteral("GrpFiltre"), QStringLiteral("Panneau de filtrage"));
        filtre->SetButtonsVisible(true);
        auto *l2 = new QLineEdit;
        l2->setObjectName(QStringLiteral("Filtre"));
        filtre->AddItem(QStringLiteral("ItmFiltre"), l2);
        tabs = root->AddGroup(QStringLiteral("TabGrp"));
        tabs->SetDirection(ldTabbed);
        tabDoc = tabs->AddGroup(QStringLiteral("TabGrpDoc"), QStringLiteral("Document"));
        tabRef = tabs->AddGroup(QStringLiteral("TabGrpRef"), QStringLiteral("Références"));
        tabRef->AddItem(QStringLiteral("ItmRef"), new QLabel);
        grid = root->AddItem(QStringLiteral("ItmGrid"), new QLabel);
        // Added right after ItmGrid, which is therefore the item whose size DragBy changes.
        split = root->AddSplitter(QStringLiteral("ItmSplitter"));
        root->AddItem(QStringLiteral("ItmBas"), new QLabel);
        // The size leaves room for the heights tested later. Showing the layout matters too:
        // isVisible() is false for a child of a window that is not shown.
        layout->resize(400, 600);
        layout->show();
    }
    // The layout was created without a parent, so nothing else deletes it.
    void TearDown() override { delete layout; }

    TLayoutControl *layout;
    TLayoutGroup *root, *filtre, *tabs, *tabDoc, *tabRef;
    TLayoutItem *itmNom, *grid;
    TLayoutSplitterItem *split;
};

TEST_F(Layout, ElementsAreFoundByNameWithoutCaseAndNamesAreUnique) {
    EXPECT_EQ(layout->FindItem(QStringLiteral("itmnom")), itmNom);
    EXPECT_EQ(layout->FindGroup(QStringLiteral("GRPROOT")), root);
    EXPECT_EQ(layout->FindGroup(QStringLiteral("ItmNom")), nullptr) << "an item is not a group";
    EXPECT_EQ(layout->ItemOf(itmNom->Control()), itmNom);
    // Differs from ItmNom by case alone. Since lookups ignore case, accepting it would make two
    // elements answer to one name.
    EXPECT_THROW(root->AddItem(QStringLiteral("itmNOM")), Exception);
    // Controls come in the order they were added, those inside groups included. The three empty
    // names are the labels of ItmRef, ItmGrid and ItmBas; groups and the splitter add no entry.
    EXPECT_EQ(layout->ChildControlNames(), (QStringList{"Nom", "Filtre", "", "", ""}));
}

TEST_F(Layout, VisibilityCaptionAndEnabledReachTheWidgets) {
    itmNom->SetVisible(false);
    EXPECT_FALSE(itmNom->Widget()->isVisible());
    itmNom->SetVisible(true);
    EXPECT_TRUE(itmNom->Widget()->isVisible());
    EXPECT_TRUE(itmNom->CaptionLabel()->isVisible());
    itmNom->SetShowCaption(false);
    EXPECT_FALSE(itmNom->CaptionLabel()->isVisible());
    filtre->SetEnabled(false);
    // The item itself was not touched: disabling the group has to reach the control inside it.
    EXPECT_FALSE(layout->FindItem(QStringLiteral("ItmFiltre"))->Control()->isEnabled());
    // Folding the group hides its item without changing the item's own flag. ActuallyVisible takes
    // the group into account, while Visible still returns what was set on the item.
    filtre->SetExpanded(false);
    EXPECT_FALSE(layout->FindItem(QStringLiteral("ItmFiltre"))->ActuallyVisible());
    EXPECT_TRUE(layout->FindItem(QStringLiteral("ItmFiltre"))->Visible());
}

TEST_F(Layout, TabbedGroupSelectsByVisibleIndexAndTellsTheChange) {
    QList<int> changes;
    tabs->OnTabChanged = [&](TLayoutGroup *g) { changes << g->ItemIndex(); };
    tabs->SetItemIndex(1);
    EXPECT_EQ(changes, QList<int>{1});
    EXPECT_TRUE(tabRef->Widget()->isVisible());
    tabs->SetItemIndex(1);
    EXPECT_EQ(changes.size(), 1) << "the same tab again tells nothing";
    tabDoc->SetVisible(false); // the references tab is now the first visible one
    // Indexes count visible tabs only, so with the first tab hidden, 0 now means the references
    // tab.
    tabs->SetItemIndex(0);
    EXPECT_TRUE(tabRef->Widget()->isVisible());
}

TEST_F(Layout, ArrangementRoundTripsAndForeignBytesAreIgnored) {
    filtre->SetExpanded(false);
    tabs->SetItemIndex(1);
    // The drag stops at 10 and the excess is forgotten: the next drag of 50 starts from 10 and
    // gives 60, not from a negative size.
    split->DragBy(-1000); // never below 10 pixels
    EXPECT_EQ(grid->Size(), 10);
    split->DragBy(50);
    EXPECT_EQ(grid->Size(), 60);
    const QByteArray saved = layout->SaveLayoutToStream();

    // Each saved setting is moved away from its saved value, so that the load has something to
    // restore and cannot pass by doing nothing.
    filtre->SetExpanded(true);
    tabs->SetItemIndex(0);
    grid->SetSize(0);
    // Bytes that are no saved layout change nothing: the group unfolded just above stays unfolded.
    layout->LoadLayoutFromStream(QByteArray("garbage"));
    EXPECT_TRUE(filtre->Expanded());
    layout->LoadLayoutFromStream(saved);
    EXPECT_FALSE(filtre->Expanded());
    EXPECT_EQ(tabs->ItemIndex(), 1);
    EXPECT_EQ(grid->Size(), 60);
    // The restored size must reach the widget's real height, not just the stored value.
    EXPECT_EQ(grid->Widget()->height(), 60);

    // A layout saved by another version of the screen: unknown names are skipped.
    TLayoutControl other;
    // The only name this layout shares with the saved one. It must still be folded by the load,
    // although the other saved names find no element here.
    other.Root()->AddGroup(QStringLiteral("GrpFiltre"))->SetButtonsVisible(true);
    EXPECT_NO_THROW(other.LoadLayoutFromStream(saved));
    EXPECT_FALSE(other.FindGroup(QStringLiteral("GrpFiltre"))->Expanded());
}

TEST_F(Layout, UpdateBracketsNest) {
    layout->BeginUpdate();
    layout->BeginUpdate();
    layout->EndUpdate();
    EXPECT_TRUE(layout->IsUpdating());
    layout->EndUpdate();
    // The depth has to stop at zero. If it fell to -1, the next BeginUpdate would only bring it
    // back to 0 and IsUpdating would be false inside an open bracket.
    layout->EndUpdate(); // one too many does nothing
    EXPECT_FALSE(layout->IsUpdating());
    layout->BeginUpdate();
    EXPECT_TRUE(layout->IsUpdating()) << "a bracket after one too many EndUpdate still counts";
    layout->EndUpdate();
    EXPECT_FALSE(layout->IsUpdating());
}

// --- editors ---

TEST(Editors, ValueChangedFiresOnEveryRealChangeByCodeOrUser) {
    TKvTextEdit e;
    int fired = 0;
    e.OnEditValueChanged = [&](QObject *s) {
        EXPECT_EQ(s, &e);
        ++fired;
    };
    e.SetEditValue(QStringLiteral("abc"));
    // The same value again is no change, so the count stays at 1.
    e.SetEditValue(QStringLiteral("abc"));
    EXPECT_EQ(fired, 1);
    e.setFocus();
    // A line edit inserts the text carried by the event, here "x", at the cursor, which stands
    // after "abc".
    QKeyEvent k(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&e, &k);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(e.Text(), QStringLiteral("abcx"));
}

TEST(Editors, CheckBoxWithOuiNonValues) {
    TKvCheckBox c;
    c.SetValues(QStringLiteral("O"), QStringLiteral("N"));
    EXPECT_EQ(c.EditValue(), QVariant(QStringLiteral("N")));
    // Values are compared without case, but the editor gives back the one it was configured with:
    // "o" checks the box and reads as "O".
    c.SetEditValue(QStringLiteral("o"));
    EXPECT_TRUE(c.isChecked());
    EXPECT_EQ(c.EditValue(), QVariant(QStringLiteral("O")));
    // A null value leaves the box unchecked, as "N" would.
    c.SetEditValue(QVariant());
    EXPECT_FALSE(c.isChecked());
    c.SetReadOnly(true);
    // A Qt check box has no read-only mode of its own, so the editor lets mouse events pass
    // through it and stays enabled.
    EXPECT_TRUE(c.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(Editors, DateEditorKeepsTheNullDate) {
    TKvDateEdit d;
    EXPECT_TRUE(d.IsNull());
    EXPECT_EQ(d.Date(), NullDate);
    // An empty date has two forms: NullDate through Date(), and an invalid variant through
    // EditValue(), the form that stands for null.
    EXPECT_FALSE(d.EditValue().isValid());
    // Day 45000 is 15 March 2023, shown as 15/03/2023.
    d.SetDate(45000.0);
    EXPECT_EQ(d.Date(), 45000.0);
    EXPECT_EQ(d.Text(), DateTime::ToQDate(45000.0).toString(QStringLiteral("dd/MM/yyyy")));
    d.SetDate(NullDate);
    EXPECT_TRUE(d.IsNull());
}

TEST(Editors, ComboItemsCarryObjectsAndUpdatesFireOnce) {
    TKvComboBox c;
    int fired = 0;
    c.OnEditValueChanged = [&](QObject *) { ++fired; };
    // Adding two items and selecting one inside the bracket gives a single notification, sent by
    // EndUpdate.
    c.BeginUpdate();
    c.AddItem(QStringLiteral("Tous"));
    c.AddItem(QStringLiteral("A"), 42);
    c.SetItemIndex(1);
    EXPECT_EQ(fired, 0);
    c.EndUpdate();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(c.ItemObject(0).has_value());
    EXPECT_EQ(std::any_cast<int>(c.ItemObject(1)), 42);
    // An index past the last item gives an empty object, just like an item added without one, and
    // does not throw.
    EXPECT_FALSE(c.ItemObject(5).has_value());
    // Text is matched to an item without case: "tous" selects "Tous" at index 0, a real change
    // that brings the count to 2.
    c.SetEditValue(QStringLiteral("tous"));
    EXPECT_EQ(c.ItemIndex(), 0);
    EXPECT_EQ(fired, 2);
}

TEST(Editors, ValidationRefusesWithTheHandlersText) {
    // The refusal is shown as a prompt, so one OK is queued for it. Without that answer the
    // message would be recorded as unexpected.
    TScriptedPrompts script({TPromptResult::OK});
    TKvTextEdit e;
    e.OnValidate = [](QObject *, QVariant &v, QString &text, bool &error) {
        // Refuses more than three characters; "abcdef" has six.
        error = v.toString().size() > 3;
        text = QStringLiteral("Trop long");
    };
    e.setText(QStringLiteral("abcdef"));
    // Setting the text from code does not emit this signal, so the test emits it to start the
    // validation.
    emit e.editingFinished();
    ASSERT_EQ(script.Asked().size(), 1);
    EXPECT_EQ(script.Asked()[0].Text, QStringLiteral("Trop long"));
    EXPECT_TRUE(script.Unexpected().isEmpty());
}

TEST(Editors, StyleColoursAndTextHint) {
    TKvTextEdit e;
    e.SetStyleColor(Qt::yellow);
    e.SetTextHint(QStringLiteral("Chercher"));
    EXPECT_EQ(e.palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(e.placeholderText(), QStringLiteral("Chercher"));
    // An invalid colour removes the style colour, and the background comes from the application
    // palette again.
    e.SetStyleColor(QColor());
    EXPECT_EQ(e.palette().color(QPalette::Base), QApplication::palette(&e).color(QPalette::Base));
}

TEST(Editors, ButtonEditRunsItsButtonsUnlessReadOnly) {
    TKvButtonEdit e;
    QList<int> clicks;
    e.OnButtonClick = [&](QObject *, int i) { clicks << i; };
    e.AddButton(QStringLiteral("..."));
    e.AddButton(QStringLiteral("X"));
    e.Button(1)->trigger();
    e.SetReadOnly(true);
    // Triggered after the editor became read-only, so it must not reach the handler. Only index 1,
    // the second button added, stays in the list.
    e.Button(0)->trigger();
    EXPECT_EQ(clicks, QList<int>{1});
}

} // namespace
