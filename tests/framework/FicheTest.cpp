// The record frame and its host window over a real dossier table: change tracking, the close
// question, untouched new records, shortcuts, deferred notifications, reload and zoom.
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InterfaceShell.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// The frame under test: two editors bound to columns of Ds (Nom, Actif) and one left unbound
// (Note), so tests can tell edits that reach the record from edits that stay on the screen. The
// counters and LastEvents keep what the base class calls back.
class TFrFicheTest : public TFrBaseFiche {
public:
    explicit TFrFicheTest(QWidget *o) : TFrBaseFiche(o), Src(&Ds) {
        Nom = new TKvTextEdit;
        Nom->setObjectName(QStringLiteral("nom"));
        Actif = new TKvCheckBox;
        Actif->setObjectName(QStringLiteral("actif"));
        // The column holds text, so the box maps checked to "O" and unchecked to "N". The row
        // seeded by SetUp has 'O', which is why Actif is checked after loading.
        Actif->SetValues(QStringLiteral("O"), QStringLiteral("N"));
        Note = new TKvTextEdit;
        Note->setObjectName(QStringLiteral("note"));
        Note->OnEditValueChanged = [this](QObject *) { ++NoteHandlerCalls; };
        GrpRoot()->AddItem(QStringLiteral("ItmNom"), Nom, QStringLiteral("Nom"));
        GrpRoot()->AddItem(QStringLiteral("ItmActif"), Actif, QStringLiteral("Actif"));
        GrpRoot()->AddItem(QStringLiteral("ItmNote"), Note, QStringLiteral("Note"));
    }
    void InitComponent() override {
        Ds.SetDatabase(GetFactDatabase());
        Ds.SetSQL(QStringLiteral("SELECT id, nom, actif FROM fiche_test ORDER BY nom"));
        // A null id is replaced by one generated on the server, and RETURNING hands back the key
        // that was actually stored.
        Ds.SetSQLInsert(QStringLiteral("INSERT INTO fiche_test(id, nom, actif) VALUES "
                                       "(COALESCE(:id, gen_random_uuid()), :nom, :actif) RETURNING id"));
        Ds.SetSQLUpdate(QStringLiteral("UPDATE fiche_test SET nom = :nom, actif = :actif WHERE id = :id"));
        Ds.SetSQLDelete(QStringLiteral("DELETE FROM fiche_test WHERE id = :id"));
    }
    TKvPgDataSet *GetDataSet() override { return &Ds; }
    // The id is ignored: whatever is asked for, the full table is read again. The reopening and
    // the bindings run inside AvecDataChg so that the values they load are not taken for user
    // input. The last step clears the modified mark, so anything typed before a reload no longer
    // counts as pending.
    void Actualiser(const TGUID &) override {
        AvecDataChg([this] {
            Ds.Close();
            Ds.Open();
            Nom->SetDataBinding(&Src, QStringLiteral("nom"));
            Actif->SetDataBinding(&Src, QStringLiteral("actif"));
        });
        SetModifiedByUser(false);
    }
    using TFrBaseFiche::Actualiser;
    void ActualiseGrille(THandleCodeEvent &e) override {
        ++Refreshes;
        LastEvents = e.CodeEvents;
    }
    // Each character goes out as a key press with key code 0, carrying only its text. sendEvent
    // delivers it straight to the widget, without needing focus, and returns once it is handled,
    // so callers can check the result on the next line.
    void Type(QWidget *w, const QString &text) {
        for (QChar c : text) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &k);
        }
    }
    // Emptying goes through a selection and a real Backspace rather than a value assignment, so
    // the frame sees it as a user edit.
    void ClearText(TKvTextEdit *e) {
        e->selectAll();
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(e, &k);
    }

    // Src receives the address of Ds, so Ds must stay declared first: members are built in
    // declaration order and destroyed in reverse.
    TKvPgDataSet Ds;
    TDataSource Src;
    TKvTextEdit *Nom, *Note;
    TKvCheckBox *Actif;
    int NoteHandlerCalls = 0;
    int Refreshes = 0;
    QList<TCodeEvent> LastEvents;
};

// An editor whose reload rebuilds part of the screen: it frees another child of the frame, as a
// change handler that rebuilds a tab or a grid does.
class TEditReconstruit : public TKvTextEdit {
public:
    using TKvTextEdit::TKvTextEdit;
    // Null until a test sets it, and null again once the widget is destroyed, so later reloads
    // find nothing to delete.
    QPointer<QWidget> Liberer;

protected:
    // The editor takes its own value first and frees the other widget afterwards, while whoever
    // triggered the reload may still be going through the frame's children. Deleting a null
    // pointer does nothing, so repeated loads are harmless.
    void LoadFieldValue(const QVariant &v) override {
        TKvTextEdit::LoadFieldValue(v);
        delete Liberer.data();
    }
};

// The host window; its only role is to name the frame class that TFoBase has to create, which is
// what makes the cast in Open() valid.
class TFoFicheTest : public TFoBase {
public:
    using TFoBase::TFoBase;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrFicheTest>();
    }
};

class FicheTest : public PgDossierTest {
protected:
    // This hides the base version, so it has to call it. It runs again for the derived fixtures
    // FicheClose and FicheZoom, hence IF NOT EXISTS. The constraints on nom are what lets a test
    // provoke a failing save with an empty name.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(
                DbName(), QStringLiteral("CREATE TABLE IF NOT EXISTS fiche_test (id uuid PRIMARY KEY, "
                                         "nom text NOT NULL CHECK (nom <> ''), actif text NOT NULL)"));
    }
    // A skip or a fatal failure in the base SetUp only returns from that function, so it is tested
    // here before db is used.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each test starts from exactly one row, read back by Nom() as "Alger/O".
        db->ExecuteDirect(QStringLiteral("DELETE FROM fiche_test; INSERT INTO fiche_test VALUES "
                                         "('11111111-1111-1111-1111-111111111111', 'Alger', 'O')"));
    }
    // The window goes first, while the shell and the base fixture's resources still exist, and
    // pending events run before the base tears down. If the test already closed the window, the
    // pointer is null and the delete has no effect.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    // The shell as the framework sees it: windows re-created and zoom requests.
    struct TShellFactice : IInterfaceShell {
        // Weak pointers: the list does not own the windows, so the test that recreates one must
        // hand it to the fixture.
        QList<QPointer<TFoBase>> Recreees;
        QList<int> Zooms;
        void FenetreRecreee(TFoBase *w) override { Recreees << w; }
        void DemanderZoom(int v) override { Zooms << v; }
    };
    // The window pointer does not own its target. A second call only forgets the first window, so
    // a test that opens twice deletes the first one itself.
    TFrFicheTest *Open(bool modal = false) {
        window = TFoBase::Create<TFoFicheTest>(nullptr, nullptr, modal);
        auto *f = static_cast<TFrFicheTest *>(window->Frame());
        f->Actualiser();
        return f;
    }
    // Reads the table with its own query instead of asking the frame's dataset, so it shows what
    // was really written and not cached edits. Rows come as "nom/actif" joined by commas in name
    // order; with no rows string_agg yields NULL, which the delete test reads as an empty string.
    QString Nom() {
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT string_agg(nom || '/' || actif, ',' ORDER BY nom) "
                                                "FROM fiche_test"),
                                 true);
        q->Execute();
        return q->AsString(0);
    }

    // Declared before the installation object that takes its address, so it is built earlier and
    // outlives it.
    TShellFactice shell;
    TInstallation<IInterfaceShell, InstallerInterfaceShell> shellInstalle{&shell};
    QPointer<TFoBase> window;
};

TEST_F(FicheTest, ProgrammaticChangesNeverMarkTheFrameModifiedUserEditsDo) {
    TFrFicheTest *f = Open();
    QList<bool> told;
    f->OnModifiedUser = [&](QObject *, bool m) { told << m; };
    EXPECT_FALSE(f->ModifiedByUser()) << "loading marks nothing";
    EXPECT_EQ(f->Nom->Text(), QStringLiteral("Alger"));
    EXPECT_TRUE(f->Actif->isChecked());

    f->SetflgDataChg(true);
    f->Note->SetEditValue(QStringLiteral("par programme"));
    f->SetflgDataChg(false);
    f->SetflgDataChg(false); // below zero has no effect
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->NoteHandlerCalls, 1) << "the editor's own handler still runs after the frame's";
    // Had the extra lowering brought the counter to -1, this raise would only return it to 0 and
    // flgDataChg() would be false.
    f->SetflgDataChg(true);
    EXPECT_TRUE(f->flgDataChg());
    f->SetflgDataChg(false);

    f->Type(f->Nom, QStringLiteral("ie"));
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(told, QList<bool>{true}) << "told once, when the state changes";
    // Typed text reaches the field at once, without leaving the editor or saving: "Alger" plus
    // "ie" is already "Algerie" in the record.
    EXPECT_EQ(f->Ds.State(), dsEdit);
    EXPECT_EQ(f->Ds.FieldByName(QStringLiteral("nom"))->AsString(), QStringLiteral("Algerie"));
}

// Guards nest, and a stray lowering inside a block never leaves the counter below zero (which
// would make the next guard count for nothing).
TEST(DataChgGuard, NestsAndNeverLeavesTheCounterBelowZero) {
    int compteur = 0;
    {
        const TDataChgGuard a(compteur);
        {
            const TDataChgGuard b(compteur);
            EXPECT_EQ(compteur, 2);
        }
        EXPECT_EQ(compteur, 1);
        // Plays the stray lowering while guard a is still alive. Its destructor then finds 0 and
        // must leave it there; at -1, guard c below would bring the counter to 0 instead of 1.
        compteur = 0;
    }
    EXPECT_EQ(compteur, 0);
    const TDataChgGuard c(compteur);
    EXPECT_EQ(compteur, 1);
}

// One way of answering the close question. closed is both the expected result of close() and
// whether the window is gone afterwards; rows is the expected table content in the format of
// Nom().
struct CloseCase {
    const char *name;
    TPromptResult answer;
    bool breakSave;
    bool closed;
    const char *rows;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CloseCase; without it, failures would print the raw bytes of the struct.
void PrintTo(const CloseCase &c, std::ostream *os) {
    *os << c.name;
}

class FicheClose : public FicheTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FicheClose, AsksToSaveTheUsersChanges) {
    const CloseCase c = GetParam();
    TFrFicheTest *f = Open();
    if (c.breakSave)
        f->ClearText(f->Nom); // the table refuses an empty name
    else
        f->Type(f->Nom, QStringLiteral("-Centre"));
    ASSERT_TRUE(f->ModifiedByUser());
    // The second answer is for the error message that follows a failing save. In the other cases
    // it stays unused, which the count of questions below confirms.
    TScriptedPrompts script({c.answer, TPromptResult::OK});
    EXPECT_EQ(window->close(), c.closed);
    ASSERT_GE(script.Asked().size(), 1);
    EXPECT_EQ(script.Asked()[0].Text, QStringLiteral("Voulez-vous enregistrer les modifications?"));
    EXPECT_EQ(script.Asked()[0].Buttons, pbYesNoCancel);
    if (c.breakSave) {
        ASSERT_EQ(script.Asked().size(), 2);
        EXPECT_EQ(script.Asked()[1].Kind, TPromptKind::Error);
        EXPECT_TRUE(f->InfoParams()->flgError);
    } else {
        EXPECT_EQ(script.Asked().size(), 1);
    }
    // Only a successful Yes changes the row: "Alger" with "-Centre" typed after it gives
    // "Alger-Centre/O". The other cases leave "Alger/O".
    EXPECT_EQ(Nom(), QString::fromUtf8(c.rows));
    QCoreApplication::processEvents(); // a closed window goes away
    EXPECT_EQ(window.isNull(), c.closed);
}

// The case names become test name suffixes, so they must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FicheClose,
    ::testing::Values(CloseCase{"YesSaves", TPromptResult::Yes, false, true, "Alger-Centre/O"},
                      CloseCase{"YesWithFailingSaveKeepsTheWindowOpen", TPromptResult::Yes, true, false,
                                "Alger/O"},
                      CloseCase{"NoDiscards", TPromptResult::No, false, true, "Alger/O"},
                      CloseCase{"CancelStays", TPromptResult::Cancel, false, false, "Alger/O"}),
    [](const auto &i) { return std::string(i.param.name); });

// Gives up an untouched new record in three ways: delete, OK and closing the window. The script
// has no answers and lives through all of them, so the final check on Asked() covers each step.
TEST_F(FicheTest, AnUntouchedNewRecordIsCancelledSilently) {
    TFrFicheTest *f = Open();
    TScriptedPrompts script;
    ASSERT_TRUE(f->AjouterFiche());
    EXPECT_TRUE(f->isEmpty());
    EXPECT_FALSE(f->AjouterFiche()) << "no second new record over an untouched one";
    // The false result means no stored record was deleted, yet the call does drop the new one: the
    // dataset is back in browse state.
    EXPECT_FALSE(f->SupprimerFiche());
    EXPECT_EQ(f->Ds.State(), dsBrowse);
    ASSERT_TRUE(f->AjouterFiche());
    f->BoutonOk();
    EXPECT_EQ(f->Ds.ChangeCount(), 0);
    f->Actualiser();
    ASSERT_TRUE(f->AjouterFiche());
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(script.Asked().isEmpty());
    EXPECT_EQ(Nom(), QStringLiteral("Alger/O"));
}

// The same deletion is refused by the user, then by the server, then accepted. The row must
// survive the first two attempts for the last to have something to delete.
TEST_F(FicheTest, DeleteAsksThenWritesAndShowsTheServersRefusal) {
    TFrFicheTest *f = Open();
    {
        TScriptedPrompts script({TPromptResult::No});
        EXPECT_FALSE(f->SupprimerFiche());
        EXPECT_EQ(script.Asked()[0].Text, QStringLiteral("Voulez-vous vraiment supprimer cette fiche ?"));
    }
    // The trigger raises before any row is deleted, so the refusal comes from the server after the
    // user has said Yes.
    ExecAdmin(QStringLiteral("CREATE OR REPLACE FUNCTION fiche_test_nodel() RETURNS trigger LANGUAGE plpgsql "
                             "AS $$ BEGIN RAISE EXCEPTION 'fiche protégée'; END $$;"
                             "CREATE TRIGGER fiche_test_nodel BEFORE DELETE ON fiche_test "
                             "FOR EACH ROW EXECUTE FUNCTION fiche_test_nodel()"));
    {
        TScriptedPrompts script({TPromptResult::Yes, TPromptResult::OK});
        EXPECT_FALSE(f->SupprimerFiche());
        ASSERT_EQ(script.Asked().size(), 2);
        EXPECT_TRUE(
            script.Asked()[1].Text.startsWith(QStringLiteral("Cette Fiche ne peut être supprimée : \r")));
        EXPECT_TRUE(script.Asked()[1].Text.contains(QStringLiteral("fiche protégée")));
        EXPECT_EQ(f->Ds.ChangeCount(), 0) << "the cached deletion is dropped";
    }
    // While the trigger exists, the DELETE in SetUp would fail too, not only the attempt below.
    ExecAdmin(QStringLiteral("DROP TRIGGER fiche_test_nodel ON fiche_test"));
    f->Actualiser();
    TScriptedPrompts script({TPromptResult::Yes});
    EXPECT_TRUE(f->SupprimerFiche());
    EXPECT_EQ(Nom(), QString());
}

TEST_F(FicheTest, ShortcutsAreStoredOnceAndTheFirstHandlerRuns) {
    TFrFicheTest *f = Open();
    QStringList ran;
    const int key = Qt::Key_F5;
    f->ShortCuts().AddShortCut(key, QStringLiteral("a"), [&](QObject *) { ran << "a"; });
    // Same key and same name as the entry above: it is neither added nor put in its place. That
    // leaves "a" at index 0 and "b" at index 1, and "a2" must never show up in ran.
    f->ShortCuts().AddShortCut(key, QStringLiteral("a"), [&](QObject *) { ran << "a2"; });
    f->ShortCuts().AddShortCut(key, QStringLiteral("b"), [&](QObject *) { ran << "b"; });
    EXPECT_EQ(f->ShortCuts().Count(), 2);
    EXPECT_EQ(f->ShortCuts().FindShortCutItem(key, QStringLiteral("b")), 1);
    EXPECT_EQ(f->ShortCuts().FindShortCutItem(key, QStringLiteral("c")), -1);

    QKeyEvent k(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(f->Nom, &k); // through the window's key handling
    EXPECT_EQ(ran, QStringList{"a"});
    // The key is still F5; only the AltGr modifier differs, so it alone must make the window's
    // shortcut handling decline.
    QKeyEvent altGr(QEvent::KeyPress, Qt::Key_F5, Qt::GroupSwitchModifier);
    EXPECT_FALSE(f->IsShortCut(&altGr));

    window->Messenger()->Send(WM_DESACTIVER_RACCOURCIS, 1);
    QApplication::sendEvent(f->Nom, &k);
    EXPECT_EQ(ran.size(), 1) << "shortcuts switched off";
}

TEST_F(FicheTest, NotificationsWhileInactiveAreMergedAndReplayedOnce) {
    TFrFicheTest *f = Open();
    ASSERT_FALSE(window->IsActiveForm());
    auto ev = [](int cat, int typex) {
        TCodeEvent e;
        e.CatEvent = cat;
        e.typex = typex;
        return e;
    };
    // Four events arrive but (1, 5) is in both batches and is kept once, leaving three. The queue
    // is also ordered: category 1 comes first although (2, 1) was received before it.
    THandleCodeEvent b1{window, {ev(2, 1), ev(1, 5)}};
    THandleCodeEvent b2{window, {ev(1, 5), ev(3, 0)}};
    f->RecevoirEvenements(b1);
    f->RecevoirEvenements(b2);
    EXPECT_EQ(f->Refreshes, 0);
    ASSERT_EQ(window->PendingEvents().size(), 3);
    EXPECT_EQ(window->PendingEvents()[0].CatEvent, 1);

    f->Type(f->Nom, QStringLiteral("x")); // input in progress: the events wait
    window->dxFormActivate();
    EXPECT_EQ(f->Refreshes, 0);
    f->SetModifiedByUser(false);
    // The second activation finds an empty queue, so the count of refreshes stays at 1.
    window->dxFormActivate();
    window->dxFormActivate();
    EXPECT_EQ(f->Refreshes, 1);
    EXPECT_EQ(f->LastEvents.size(), 3);
    EXPECT_TRUE(window->PendingEvents().isEmpty());
}

// A list behind another tab of the main window queues what other workstations change and applies
// it when the user brings its tab to the front.
TEST_F(FicheTest, ATabBehindAppliesWhatItQueuedWhenBroughtToTheFront) {
    QMdiArea mdi;
    mdi.resize(800, 600);
    mdi.show();
    QApplication::setActiveWindow(&mdi);
    TFrFicheTest *f = Open();
    QMdiSubWindow *derriere = mdi.addSubWindow(window);
    window->show();
    auto *autre = new QWidget;
    QMdiSubWindow *devant = mdi.addSubWindow(autre);
    autre->show();
    // Puts the other tab in front, so the list's window is inactive even though the main window
    // holding it is the active one.
    mdi.setActiveSubWindow(devant);
    mdi.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
    ASSERT_FALSE(window->IsActiveForm());

    TCodeEvent e;
    e.CatEvent = 6;
    e.typex = 1;
    THandleCodeEvent evenements{window, {e}};
    f->RecevoirEvenements(evenements);
    EXPECT_EQ(f->Refreshes, 0) << "behind: queued";

    mdi.setActiveSubWindow(derriere);
    // Handling one event can post another, so several rounds are run before the result is checked.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(window->IsActiveForm());
    EXPECT_EQ(f->Refreshes, 1);
    EXPECT_TRUE(window->PendingEvents().isEmpty());
    // Deleted while mdi still exists; the pointer becomes null and TearDown has nothing left to
    // free.
    delete window.data();
}

TEST_F(FicheTest, ADoubleReloadGivesOneRecreationWithACopyOfTheParameters) {
    TCustomInfoParams info;
    info.SetId(TGUID::Empty());
    info.SetCodeCat(TGUID::Empty());
    window = TFoBase::Create<TFoFicheTest>(nullptr, &info, false);
    const QList<QPointer<TFoBase>> &made = shell.Recreees;
    TScriptedPrompts script;
    // Both requests are made before the event loop runs, so they must merge into a single
    // recreation. The two rounds of events below would let a second one appear in the list.
    window->SetReloadForm(true);
    window->SetReloadForm(true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(window.isNull()) << "the old window is released";
    ASSERT_NE(made[0]->Xinfo(), nullptr);
    EXPECT_FALSE(made[0]->ReloadForm());
    EXPECT_TRUE(script.Asked().isEmpty()) << "a reload asks no question";
    // Gives the new window to the fixture, which deletes it in TearDown; the shell's list holds
    // only a weak pointer.
    window = made[0];
}

// A starting pair of zoom settings and a key. asks tells whether the shell must be called, and
// asked is the application zoom it must then receive; when asks is false, asked is not used.
struct ZoomCase {
    int windows, application;
    Qt::Key key;
    bool asks;
    int asked;
};
void PrintTo(const ZoomCase &c, std::ostream *os) {
    *os << c.windows << "+" << c.application << " key " << c.key;
}

class FicheZoom : public FicheTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(FicheZoom, KeypadZoomStaysWithinLimits) {
    const ZoomCase c = GetParam();
    Open();
    ZoomWindows = c.windows;
    ZoomApplication = c.application;
    // A reference to the shell's own list, so clearing it below separates the requests of the
    // wheel from those of the key.
    QList<int> &asked = shell.Zooms;
    QKeyEvent k(QEvent::KeyPress, c.key, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(window->IsShortCut(&k)) << "handled even when the limit refuses it";
    EXPECT_EQ(asked, c.asks ? QList<int>{c.asked} : QList<int>{});
    asked.clear();
    EXPECT_TRUE(window->WheelZoom(c.key == Qt::Key_Plus, Qt::ControlModifier));
    // The wheel only goes up or down. For Key_0 the call above is a plain downward step, with no
    // expected value in the table.
    if (c.key != Qt::Key_0) {
        EXPECT_EQ(asked, c.asks ? QList<int>{c.asked} : QList<int>{});
    }
    // These values outlast the test, so they are put back for the next one. A failed EXPECT does
    // not stop the function, so this still runs.
    ZoomWindows = 100;
    ZoomApplication = 0;
}

// The step is 5 and the limits are included: 145 goes to 150, but 146 would give 151 and is
// refused; -25 goes to -30, but -26 would give -31. Key_0 asks for 0 whatever the current value,
// here 30.
INSTANTIATE_TEST_SUITE_P(Table, FicheZoom,
                         ::testing::Values(ZoomCase{100, 145, Qt::Key_Plus, true, 150},
                                           ZoomCase{100, 146, Qt::Key_Plus, false, 0},
                                           ZoomCase{100, -25, Qt::Key_Minus, true, -30},
                                           ZoomCase{100, -26, Qt::Key_Minus, false, 0},
                                           ZoomCase{120, 30, Qt::Key_0, true, 0}));

TEST_F(FicheTest, EveryShortcutKeyPressIsAnsweredEvenAtTheAddressOfThePreviousOne) {
    TFrFicheTest *f = Open();
    ZoomWindows = 100;
    ZoomApplication = 0;
    for (int i = 0; i < 3; ++i) {
        // Built at the same place each time, as the event dispatcher builds the keys it delivers.
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCoreApplication::sendEvent(f->Nom, &k);
    }
    // The fake shell records requests without applying them, so ZoomApplication stays at 0 and
    // each press asks for 5, not 5, 10, 15. A press ignored as a repeat would shorten the list.
    EXPECT_EQ(shell.Zooms, (QList<int>{5, 5, 5}));

    // Escape, which the editor lets pass, climbs to the window: the close asks its question once.
    f->Type(f->Nom, QStringLiteral("-Est"));
    TScriptedPrompts script({TPromptResult::Cancel});
    for (int i = 0; i < 2; ++i) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f->Nom, &esc);
        // One more question per press: if both the editor's path and the window handled the same
        // Escape, the count would run ahead of i + 1.
        EXPECT_EQ(script.Asked().size(), i + 1);
        script.Add(TPromptResult::Cancel);
    }
    EXPECT_FALSE(window.isNull());
}

TEST_F(FicheTest, ZoomRescalesWithoutMarkingTheFrameModified) {
    TFrFicheTest *f = Open();
    const int px = f->font().pixelSize();
    EXPECT_EQ(window->AjusterZoom(150), 150);
    // Rounds half up: a font of 11 pixels gives 16.5, then 17. Returning to 100 below must restore
    // the exact starting size, with no drift from the rounding.
    EXPECT_EQ(f->font().pixelSize(), int(px * 1.5 + 0.5));
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(window->AjusterZoom(100), 100);
    EXPECT_EQ(f->font().pixelSize(), px);
}

TEST_F(FicheTest, EnterClicksValiderOnlyInAModalWindowAndEscapeClosesWithTheQuestion) {
    TFrFicheTest *f = Open(false);
    EXPECT_FALSE(window->ItmValider()->Visible());
    f->Type(f->Nom, QStringLiteral("-Est"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_FALSE(window->IsShortCut(&enter));
    EXPECT_EQ(Nom(), QStringLiteral("Alger/O"));
    {
        TScriptedPrompts script({TPromptResult::Cancel});
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_TRUE(window->IsShortCut(&esc));
        EXPECT_EQ(script.Asked().size(), 1);
        EXPECT_FALSE(window.isNull());
    }
    // The typed text was never saved, so the row is still "Alger" when the modal window opens, and
    // the second edit gives "Alger-Est". The first window must go before Open() replaces the
    // pointer.
    delete window.data();

    f = Open(true);
    EXPECT_EQ(window->FormStyle(), fsNormal);
    EXPECT_TRUE(window->ItmValider()->Visible());
    EXPECT_TRUE(f->FlgModale);
    f->Type(f->Nom, QStringLiteral("-Est"));
    // In the modal window Enter is consumed and saves: the row changes and the frame is no longer
    // modified. The same event was declined by the window opened earlier.
    EXPECT_TRUE(window->IsShortCut(&enter));
    EXPECT_EQ(Nom(), QStringLiteral("Alger-Est/O"));
    EXPECT_FALSE(f->ModifiedByUser());
}

TEST_F(FicheTest, EditorsEnteredWithTheMouseAreSelectedAfterTheClick) {
    TFrFicheTest *f = Open();
    window->show();
    f->Nom->SetEditValue(QStringLiteral("Alger"));
    f->Nom->deselect();
    f->Note->setFocus(Qt::TabFocusReason);
    f->Nom->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->Nom->hasSelectedText()) << "entered with the keyboard";
    f->Note->setFocus(Qt::TabFocusReason);
    // The selection has to wait for the event loop. Made directly on focus, it would be undone by
    // the cursor placement that follows in a real click, which the deselect() below imitates.
    f->Nom->setFocus(Qt::MouseFocusReason);
    f->Nom->deselect(); // the click puts the cursor
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Nom->selectedText(), QStringLiteral("Alger"));
}

TEST_F(FicheTest, WithoutTheModifyRightTheFrameIsReadOnly) {
    TFrFicheTest *f = Open();
    EXPECT_FALSE(f->readonly());
    f->Setreadonly(true);
    EXPECT_TRUE(f->readonly());
    EXPECT_TRUE(f->Note->ReadOnly()) << "unbound editors follow the frame";
    EXPECT_TRUE(f->Nom->isReadOnly()) << "bound editors follow their field";
    // The keys are delivered straight to the editor whatever has the focus, so only its read-only
    // state can stop them.
    f->Type(f->Note, QStringLiteral("x"));
    EXPECT_FALSE(f->ModifiedByUser());
}

// Turning read-only reloads each binding; a child freed by one of those reloads is skipped, and
// the children after it still follow.
TEST_F(FicheTest, ReadOnlySkipsAChildFreedWhileTheBindingsReload) {
    TFrFicheTest *f = Open();
    auto *reconstruit = new TEditReconstruit(f);
    // Binding may already load the value, so Liberer is set only later; otherwise the child could
    // be freed before the read-only change under test.
    reconstruit->SetDataBinding(&f->Src, QStringLiteral("nom"));
    QList<QPointer<TKvTextEdit>> apres;
    // Created after reconstruit, so they follow it in Qt's list of children. The first is the one
    // to be freed during the walk; the other seven show that the walk goes on past it.
    for (int i = 0; i < 8; ++i)
        apres << new TKvTextEdit(f);
    reconstruit->Liberer = apres.first().data();
    f->Setreadonly(true);
    EXPECT_TRUE(apres.first().isNull());
    for (int i = 1; i < apres.size(); ++i)
        EXPECT_TRUE(apres.at(i)->ReadOnly()) << i;
    EXPECT_TRUE(f->Note->ReadOnly());
}

} // namespace
