/*
 * Checks how windows are registered, opened and reused, and how user lists open them. A registry
 * links a window class to a parameter class and a GUID; execute fills the parameters, checks the
 * session's rights, then brings back an equal open window, creates one in the MDI area, or runs a
 * dialog if an output procedure is given. User-list actions reach the same registry through a GUID
 * and a title. The main window, the session's rights and the counters of the test windows are
 * shared by the whole program, so the fixture sets them up and clears them around each test.
 */
#include "FormesTestSupport.h"

#include "data/KvGroupRights.h"
#include "framework/InterfaceShell.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>

#include <map>

extern "C" int velmor_resources_present(); // keeps the catalogue of actions linked

namespace {

// Parameters that designate a record: an open window on the same record is reused.
class TParamsFiche : public TCustomInfoParams {
public:
    explicit TParamsFiche(IInfoParamsFrame *f = nullptr) : TCustomInfoParams(f) { FCompoType = TCT_CLIENT; }
    bool Compare(const TCustomInfoParams &info) const override {
        // Parameters of another class make the cast null and count as different, so a window is
        // reused only for the same kind of parameters and the same id.
        auto *other = dynamic_cast<const TParamsFiche *>(&info);
        return other && other->Id() == Id();
    }
};

// Parameters without a Compare of their own.
class TParamsSimples : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

using TFenetreFiche = TFenetreTest<TParamsFiche, 1>;
using TFenetreSimple = TFenetreTest<TParamsSimples, 2>;
using TFenetreNonInscrite = TFenetreTest<TParamsSimples, 3>;
using TFenetreAdmin = TFenetreTest<TParamsSimples, 4>;

// The last digits follow the number in the window's template: 1, 2 and 4. Window 3 has no GUID
// because it is never registered.
const TGUID kGuidFiche = TextToGuid(QStringLiteral("{11111111-0000-4000-8000-000000000001}"));
const TGUID kGuidSimple = TextToGuid(QStringLiteral("{11111111-0000-4000-8000-000000000002}"));
const TGUID kGuidAdmin = TextToGuid(QStringLiteral("{11111111-0000-4000-8000-000000000004}"));
const TGUID kRec1 = TextToGuid(QStringLiteral("{22222222-0000-4000-8000-000000000001}"));
const TGUID kRec2 = TextToGuid(QStringLiteral("{22222222-0000-4000-8000-000000000002}"));
const TGUID kCatCachee = TextToGuid(QStringLiteral("{33333333-0000-4000-8000-000000000001}"));
const TGUID kCatLecture = TextToGuid(QStringLiteral("{33333333-0000-4000-8000-000000000002}"));

// Registered once, as a window unit would in its static initialisation.
const TInscription gInscription([] {
    // Only these two windows enter the shared registry here. TFenetreAdmin is added by the test
    // that needs it, and TFenetreNonInscrite stays out to provoke the error for an unknown class.
    InscrireFenetre("{11111111-0000-4000-8000-000000000001}", FormeClasseOf<TFenetreFiche>(),
                    InfoParamsClassOf<TParamsFiche>());
    InscrireFenetre("{11111111-0000-4000-8000-000000000002}", FormeClasseOf<TFenetreSimple>(),
                    InfoParamsClassOf<TParamsSimples>());
});

// A group whose rights hide one category and forbid some actions.
class TGroupeTest : public IKvGroupRights {
public:
    // Ids of the actions to refuse. Public, so that a test can change them while the group is
    // already installed in the session.
    QStringList interdites;
    // Starts from full rights and lowers them for two categories: with 0 the opening is refused,
    // with 8 the window opens as read-only. Any other id, the empty one included, keeps full
    // rights.
    TAccessCompe AccessCompe(TCompoType, const TGUID &id) const override {
        TAccessCompe a = FullAccessCompe();
        if (id == kCatCachee)
            a.Attrib = 0;
        if (id == kCatLecture)
            a.Attrib = 8;
        return a;
    }
    bool ActionInterdite(const QString &AId) const override {
        return interdites.contains(AId, Qt::CaseInsensitive);
    }
    QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return {}; }
};

// Returns the message of the exception, or a marker text when none is thrown, so a missing
// exception shows up as an ordinary mismatch in the comparison.
QString Message(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<aucune exception>");
}

// A main window with its MDI area, installed as the registry's owner.
class FormesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counters are static members of the window class, so the totals of earlier tests
        // would otherwise be added to this one's.
        TFenetreFiche::Reinitialiser();
        TFenetreSimple::Reinitialiser();
        main = std::make_unique<QMainWindow>();
        // The area is a child of the main window and is freed with it; this pointer must not be
        // used after main.reset().
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        SetFormesMainForm(main.get());
    }
    void TearDown() override {
        // The registry lets go of the main window before it is destroyed, so it doesn't keep a
        // pointer to a freed object.
        SetFormesMainForm(nullptr);
        main.reset();
        SessionRights::SetNoSession();
    }
    std::unique_ptr<QMainWindow> main;
    QMdiArea *area = nullptr;
};

// The id is captured by value because the returned function can be called after the argument is
// gone.
TFillInfoParamsProc AvecId(const TGUID &id) {
    return [id](TCustomInfoParams &p) { p.SetId(id); };
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Registration

TEST(FormesRegistration, ConflictsAndMissingClassesAreInternalErrors) {
    // A registry of its own, so the conflicts provoked here don't touch the one returned by
    // Formes().
    TFormes formes;
    formes.AddAction(kGuidFiche, FormeClasseOf<TFenetreFiche>(), InfoParamsClassOf<TParamsFiche>());
    // The GUID is new but the class is already registered: a class can appear only once, since
    // ActionByClass finds an action by it.
    EXPECT_EQ(Message([&] {
                  formes.AddAction(kGuidSimple, FormeClasseOf<TFenetreFiche>(),
                                   InfoParamsClassOf<TParamsSimples>());
              }),
              QStringLiteral("Erreur interne : Action class TFenetreTest<(anonymous "
                             "namespace)::TParamsFiche, 1> existe déjà"));
    // An empty parameter class is refused. The message names the window class, which is known, and
    // has no line for the missing one.
    const QString nil = Message([&] { formes.AddAction(kGuidSimple, FormeClasseOf<TFenetreSimple>(), {}); });
    EXPECT_TRUE(nil.startsWith(
        QStringLiteral("Erreur interne: BaseClass et InfoClass ne peuvent etre nil\rFoBase: TFenetreTest<")))
        << nil.toStdString();
    EXPECT_FALSE(nil.contains(QStringLiteral("Infoparams")));
    // Both refused additions left the registry as it was, with its single first entry.
    EXPECT_EQ(formes.Count(), 1);
    EXPECT_EQ(formes.ActionByClass(FormeClasseOf<TFenetreSimple>()), nullptr);
    EXPECT_EQ(formes.ActionByClass(FormeClasseOf<TFenetreFiche>())->Guid(), kGuidFiche);
    EXPECT_TRUE(formes.ActionByClass(FormeClasseOf<TFenetreFiche>())->Securites());
    // Running a class that was never registered throws instead of returning null.
    EXPECT_TRUE(Message([&] {
                    formes.execute(FormeClasseOf<TFenetreNonInscrite>());
                }).startsWith(QStringLiteral("Erreur Internne : classe TFenetreTest<")));
}

// An entry conflicts if either its GUID or its title is taken, and titles are compared without
// regard to case because UserActionByTitle finds them that way too.
TEST(FormesRegistration, UserListConflictsOnGuidOrTitleIgnoringCase) {
    TUserListeActions actions;
    const TGUID g1 = TextToGuid(QStringLiteral("{44444444-0000-4000-8000-000000000001}"));
    const TGUID g2 = TextToGuid(QStringLiteral("{44444444-0000-4000-8000-000000000002}"));
    actions.AddUserAction(g1, FormeClasseOf<TFenetreFiche>(), QStringLiteral("Fiche Tiers"),
                          QStringLiteral("CODE"), {});
    EXPECT_TRUE(actions.CheckUserActionExist(g1, QStringLiteral("autre")));
    EXPECT_TRUE(actions.CheckUserActionExist(g2, QStringLiteral("FICHE tiers")));
    EXPECT_FALSE(actions.CheckUserActionExist(g2, QStringLiteral("Fiche Tiers 2")));
    EXPECT_TRUE(Message([&] {
                    actions.AddUserAction(g2, FormeClasseOf<TFenetreSimple>(), QStringLiteral("fiche TIERS"),
                                          QStringLiteral("CODE"), {});
                }).endsWith(QStringLiteral(" avec le titre fiche TIERS existe déjà")));
    // \"Doc\" is a new title, so it is the reused g1 that gets this action refused. Procedure and
    // window actions share one set of GUIDs.
    EXPECT_EQ(Message([&] {
                  actions.AddUserActionDoc(
                      g1, [](const TGUID &, const TGUID &) {}, QStringLiteral("Doc"));
              }),
              QStringLiteral("Erreur interne :  le titre Doc existe déjà"));
    EXPECT_EQ(actions.Count(), 1);
    EXPECT_EQ(actions.UserActionByTitle(QStringLiteral("FICHE TIERS")), &actions.Item(0));
    EXPECT_EQ(actions.UserActionByGuid(g2), nullptr);
    // A lookup by an unknown GUID returns null, but executing one throws.
    EXPECT_EQ(Message([&] { actions.execute(g2, kRec1); }),
              QStringLiteral("Erreur Internne : user liste action non trouvée"));
    EXPECT_TRUE(Message([&] {
                    actions.AddUserActionFenetre(FormeClasseOf<TFenetreSimple>());
                }).startsWith(QStringLiteral("Erreur interne : la fenêtre ")));
}

// Titles are compared by character code: B (0x42), Z (0x5A), a (0x61), É (0xC9). Capitals
// therefore come before small letters and the accented letter is last, whatever the system's
// language.
TEST(FormesRegistration, FillListActionsSortsTitlesOrdinally) {
    TUserListeActions actions;
    int n = 0;
    for (const char *t : {"Zeta", "alpha", "Beta", "Édition"})
        actions.AddUserActionDoc(
            TextToGuid(QStringLiteral("{55555555-0000-4000-8000-00000000000%1}").arg(++n)),
            [](const TGUID &, const TGUID &) {}, QString::fromUtf8(t));
    // An entry already in the list stays in front and takes no part in the sort; the titles are
    // appended after it.
    QStringList titres{QStringLiteral("déjà là")};
    QList<int> positions;
    actions.fillListActions(titres, &positions);
    EXPECT_EQ(titres, (QStringList{QStringLiteral("déjà là"), QStringLiteral("Beta"), QStringLiteral("Zeta"),
                                   QStringLiteral("alpha"), QStringLiteral("Édition")}));
    // Positions refer to the registry, not to titres: positions[0] belongs to titres[1], \"Beta\".
    // They run from 0 to 3 in order because the registry was sorted as well.
    EXPECT_EQ(positions, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(actions.Item(1).Titre(), QStringLiteral("Zeta")); // the registry itself is re-sorted
}

// The fixed table of user-list windows: stored user lists refer to these GUIDs and titles.
TEST(FormesRegistration, UserListWindowTableIsConsistent) {
    const auto &table = UserListeFenetres();
    EXPECT_EQ(table.size(), 51u);
    // Sets drop duplicates, so 51 entries in each prove that no GUID, title or class is used
    // twice.
    QSet<QString> guids, titres, classes;
    for (const TUserListeFenetre &f : table) {
        TGUID g;
        EXPECT_TRUE(TryTextToGuid(QString::fromLatin1(f.Guid), g)) << f.Guid;
        // The GUID is stored in its parsed form, so two spellings of the same one would count as a
        // duplicate.
        guids.insert(GuidToText(g));
        // Lower case, because the user list refuses two titles that differ only in case.
        titres.insert(QString::fromUtf8(f.Titre).toLower());
        classes.insert(QString::fromLatin1(f.ClassName));
    }
    EXPECT_EQ(guids.size(), 51);
    EXPECT_EQ(titres.size(), 51);
    EXPECT_EQ(classes.size(), 51);

    // Every administration window is governed by an action of the catalogue.
    ASSERT_EQ(velmor_resources_present(), 1);
    QFile file(QStringLiteral(":/actions/CATALOGUE_ACTIONS.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto catalogue = nlohmann::json::parse(file.readAll().toStdString());
    std::map<std::string, std::string> attendus = {{"TFoKvEditAccessGroup", "dossiers.groupes-utilisateurs"},
                                                   {"TFoKvUserEdit", "dossiers.mot-de-passe"},
                                                   {"TFoKvUserEditGroup", "dossiers.mot-de-passe"},
                                                   {"TFoKvListDossiers", "dossiers.administration"},
                                                   {"TFoKvClotureDossier", "exercice.cloture"}};
    for (const TUserListeFenetre &f : table) {
        auto it = attendus.find(f.ClassName);
        if (it == attendus.end()) {
            // The check goes both ways: a window outside the expected map must have no governing
            // action.
            EXPECT_EQ(f.DroitAction, nullptr) << f.ClassName;
            continue;
        }
        // The comparison with a std::string below would read through a null pointer, so the test
        // stops here if the action is missing.
        ASSERT_NE(f.DroitAction, nullptr) << f.ClassName;
        EXPECT_EQ(it->second, f.DroitAction);
        // An action id unknown to the catalogue would name a right that nobody can find there.
        EXPECT_TRUE(catalogue["actions"].contains(f.DroitAction)) << f.DroitAction;
    }
}

// ---------------------------------------------------------------------------------------------
// Opening, reuse and rights

TEST_F(FormesTest, ReuseOnlyWhenTheParametersSayEqualAndCtrlForcesANewWindow) {
    // Without an output procedure the window opens in the MDI area and execute returns it.
    TFoBase *w1 = Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1));
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->InfoParams()->Id(), kRec1);
    EXPECT_FALSE(w1->IsModal());

    TFoBase *other = Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec2));
    EXPECT_NE(other, w1);
    EXPECT_EQ(Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1)), w1);
    EXPECT_EQ(area->activeSubWindow()->widget(), w1);
    // Of three calls, kRec1 and kRec2 each created a window and the second kRec1 found the first
    // again: two created, one reused.
    EXPECT_EQ(TFenetreFiche::Compteurs.Localises, 1);
    EXPECT_EQ(TFenetreFiche::Compteurs.Crees, 2);

    // The last argument stands for the Ctrl key: it skips the search for an equal window, so a
    // second one opens on kRec1.
    TFoBase *ctrl = Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1), {}, true);
    EXPECT_NE(ctrl, w1);
    EXPECT_EQ(TFenetreFiche::Compteurs.Crees, 3);
    EXPECT_EQ(area->subWindowList().size(), 3);
}

// The same id is given twice, yet two windows open: without a Compare that says equal, parameters
// are taken as different.
TEST_F(FormesTest, ParametersWithoutCompareAlwaysOpenANewWindow) {
    TFoBase *a = Formes().execute(FormeClasseOf<TFenetreSimple>(), AvecId(kRec1));
    TFoBase *b = Formes().execute(FormeClasseOf<TFenetreSimple>(), AvecId(kRec1));
    EXPECT_NE(a, b);
    EXPECT_EQ(TFenetreSimple::Compteurs.Crees, 2);
    EXPECT_EQ(TFenetreSimple::Compteurs.Localises, 0);
}

TEST_F(FormesTest, AModalOpeningNeverReusesAnMdiWindow) {
    TFoBase *w1 = Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1));
    ASSERT_NE(w1, nullptr);
    bool modal = false;
    // The answer has to be prepared before execute, which doesn't return until the dialog is
    // closed.
    RepondreAuDialogue([&](TFoBase *d) {
        modal = d->IsModal();
        d->SetModalResult(mrCancel);
    });
    // Passing an output procedure, even an empty one, is what makes the opening modal; execute
    // then returns null because the dialog no longer exists.
    EXPECT_EQ(Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1), [](TCustomInfoParams &) {}),
              nullptr);
    EXPECT_TRUE(modal);
    EXPECT_EQ(TFenetreFiche::Compteurs.Localises, 0);
    // Two windows were created and one destroyed: the MDI window on the same record is still open
    // and was neither reused nor closed.
    EXPECT_EQ(TFenetreFiche::Compteurs.Crees, 2);
    EXPECT_EQ(TFenetreFiche::Compteurs.Detruits, 1); // the dialog is freed before returning
}

TEST_F(FormesTest, AHiddenCategoryIsRefusedBeforeAnyWindowExists) {
    auto groupe = std::make_shared<TGroupeTest>();
    SessionRights::SetGroup(groupe);
    EXPECT_EQ(Message([] {
                  Formes().execute(FormeClasseOf<TFenetreFiche>(),
                                   [](TCustomInfoParams &p) { p.SetCodeCat(kCatCachee); });
              }),
              QStringLiteral("Permission refusée"));
    // The rights are checked on the filled parameters before the window is built, so a refusal
    // leaves nothing to clean up.
    EXPECT_EQ(TFenetreFiche::Compteurs.Crees, 0);
    // The same group lets an opening without the hidden category through, so the refusal comes
    // from the category and not from the window.
    EXPECT_NE(Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1)), nullptr);
}

TEST_F(FormesTest, ReadOnlyCaptionAndQuitterOnADialog) {
    SessionRights::SetGroup(std::make_shared<TGroupeTest>());
    const auto lecture = [](TCustomInfoParams &p) { p.SetCodeCat(kCatLecture); };
    TFoBase *w = Formes().execute(FormeClasseOf<TFenetreFiche>(), lecture);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fenêtre de test « En lecture seule »"));
    // The same group but no read-only category: the title keeps its plain form.
    EXPECT_EQ(Formes().execute(FormeClasseOf<TFenetreSimple>())->windowTitle(),
              QStringLiteral("Fenêtre de test"));

    QString titre, bouton;
    RepondreAuDialogue([&](TFoBase *d) {
        titre = d->windowTitle();
        bouton = d->btValider()->text();
        d->SetModalResult(mrCancel);
    });
    Formes().execute(FormeClasseOf<TFenetreFiche>(), lecture, [](TCustomInfoParams &) {});
    EXPECT_EQ(titre, QStringLiteral("Fenêtre de test « En lecture seule »"));
    // A read-only dialog has nothing to confirm, so its main button reads \"Quitter\".
    EXPECT_EQ(bouton, QStringLiteral("Quitter"));
}

// ---------------------------------------------------------------------------------------------
// Dialogs: output parameters

struct ModalCase {
    // One way of closing the dialog and how often the output procedure must then run.
    const char *name;
    bool accept;
    int expectedCalls;
};
void PrintTo(const ModalCase &c, std::ostream *os) {
    *os << c.name;
}

class FormesModalTest : public FormesTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(FormesModalTest, OutputRunsOnceAndOnlyOnOk) {
    const ModalCase &c = GetParam();
    RepondreAuDialogue([&](TFoBase *d) {
        // Changes the dialog's own parameters. The output procedure must receive this kRec2 and
        // not the kRec1 given as input.
        d->InfoParams()->SetId(kRec2); // the dialog's choice
        d->SetModalResult(c.accept ? mrOk : mrCancel);
    });
    int calls = 0;
    TGUID lu;
    EXPECT_EQ(Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1),
                               [&](TCustomInfoParams &p) {
                                   ++calls;
                                   lu = p.Id();
                               }),
              nullptr);
    EXPECT_EQ(calls, c.expectedCalls);
    // After a cancel the procedure never ran and lu was never filled, so there is nothing to
    // compare.
    if (calls) {
        EXPECT_EQ(lu, kRec2);
    }
    // The dialog is freed whichever way it was closed.
    EXPECT_EQ(TFenetreFiche::Compteurs.Detruits, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormesModalTest,
                         ::testing::Values(ModalCase{"Ok", true, 1}, ModalCase{"Cancel", false, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FormesTest, AReloadedDialogIsShownAgainWithTheSameInputAndOnlyTheLastResultCounts) {
    QList<TGUID> entrees;
    RepondreAuDialogue([&](TFoBase *d) {
        entrees << d->InfoParams()->Id();
        d->InfoParams()->SetId(kRec2); // lost with the first window
        d->SetReloadForm(true);        // closes it with Cancel
        // The second dialog appears within the same execute call, so its answer is prepared while
        // the first is still open.
        RepondreAuDialogue([&](TFoBase *d2) {
            entrees << d2->InfoParams()->Id();
            d2->SetModalResult(mrOk);
        });
    });
    int calls = 0;
    TGUID lu;
    Formes().execute(FormeClasseOf<TFenetreFiche>(), AvecId(kRec1), [&](TCustomInfoParams &p) {
        ++calls;
        lu = p.Id();
    });
    // Each window is filled anew by the input procedure, so the second starts from kRec1 and not
    // from the kRec2 set in the first.
    EXPECT_EQ(entrees, (QList<TGUID>{kRec1, kRec1}));
    // The cancel caused by the reload doesn't count as an answer: the output procedure runs once,
    // for the second dialog's OK.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lu, kRec1);
    EXPECT_EQ(TFenetreFiche::Compteurs.Crees, 2);
    EXPECT_EQ(TFenetreFiche::Compteurs.Detruits, 2);
}

TEST_F(FormesTest, NotShowModalTakesTheResultSetDuringCreation) {
    // This hook runs while the window is being created. With NotShowModal the result set here is
    // taken as final, so no answer to a dialog is prepared.
    TFrTest<TParamsFiche>::ApresCreation = [](TFrTest<TParamsFiche> *f) {
        f->InfoParams()->NotShowModal = true;
        f->InfoParams()->SetId(kRec2);
        f->HostWindow()->SetModalResult(mrOk);
    };
    TGUID lu;
    Formes().execute(FormeClasseOf<TFenetreFiche>(), {}, [&](TCustomInfoParams &p) { lu = p.Id(); });
    EXPECT_EQ(lu, kRec2);
    EXPECT_EQ(TFenetreFiche::Compteurs.Detruits, 1);
}

// ---------------------------------------------------------------------------------------------
// User-list actions

TEST_F(FormesTest, AWindowActionOpensTheRowsRecord) {
    TUserListeActions actions;
    const TGUID g = TextToGuid(QStringLiteral("{66666666-0000-4000-8000-000000000001}"));
    actions.AddUserAction(g, FormeClasseOf<TFenetreFiche>(), QStringLiteral("Fiche"), QStringLiteral("CODE"),
                          {});
    // The list code is not a GUID, and the window still opens on the row's id.
    actions.execute(g, kRec1, QStringLiteral("pas un guid"));
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(dynamic_cast<TFoBase *>(area->subWindowList()[0]->widget())->InfoParams()->Id(), kRec1);
    actions.execute(g, kRec1); // same record: brought forward
    EXPECT_EQ(area->subWindowList().size(), 1);
}

// A list code as the grid may give it, and the GUID the procedure must receive. Null, empty and
// unreadable codes all become the empty GUID and never stop the action.
struct ListCodeCase {
    const char *name;
    QVariant code;
    TGUID expected;
};
void PrintTo(const ListCodeCase &c, std::ostream *os) {
    *os << c.name;
}
class ListCodeTest : public ::testing::TestWithParam<ListCodeCase> {};

TEST_P(ListCodeTest, AProcedureActionGetsTheListCodeAsAGuid) {
    TUserListeActions actions;
    const TGUID g = TextToGuid(QStringLiteral("{66666666-0000-4000-8000-000000000002}"));
    // code starts as kRec1 so that the three empty results can only come from the call; calls
    // confirms that it took place.
    TGUID recu{}, code = kRec1;
    int calls = 0;
    actions.AddUserActionDoc(
        g,
        [&](const TGUID &a, const TGUID &b) {
            recu = a;
            code = b;
            ++calls;
        },
        QStringLiteral("Ouvrir le document"));
    // A procedure action is registered without a code column, unlike a window action.
    EXPECT_TRUE(actions.Item(0).NameCode().isEmpty());
    actions.execute(g, kRec2, GetParam().code);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(recu, kRec2);
    EXPECT_EQ(code, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListCodeTest,
    ::testing::Values(ListCodeCase{"Null", QVariant(), TGUID{}}, ListCodeCase{"Empty", QString(), TGUID{}},
                      ListCodeCase{"NotAGuid", QStringLiteral("ART-0001"), TGUID{}},
                      ListCodeCase{"Guid", QStringLiteral("{22222222-0000-4000-8000-000000000001}"), kRec1}),
    [](const auto &info) { return std::string(info.param.name); });

// An administration window opened from a user list also needs the right on the action that
// governs it, not only the visibility right.
TEST_F(FormesTest, AnAdministrationWindowChecksTheGoverningActionsRight) {
    TFormes &formes = Formes();
    // The shared registry outlives the test and refuses a class it already has, so a repeated run
    // in the same process must not add it again.
    if (!formes.ActionByClass(FormeClasseOf<TFenetreAdmin>()))
        formes.AddAction(kGuidAdmin, FormeClasseOf<TFenetreAdmin>(), InfoParamsClassOf<TParamsSimples>());
    // The fixture resets only the two windows registered at start-up, so this one's counters are
    // cleared here.
    TFenetreAdmin::Reinitialiser();
    TUserListeActions actions;
    actions.AddUserAction(kGuidAdmin, FormeClasseOf<TFenetreAdmin>(), QStringLiteral("Editeur des droits"),
                          QStringLiteral("CODE"), {}, QStringLiteral("dossiers.groupes-utilisateurs"));
    EXPECT_EQ(actions.Item(0).DroitAction(), QStringLiteral("dossiers.groupes-utilisateurs"));

    auto groupe = std::make_shared<TGroupeTest>();
    // Written in another case than the action's id, so the refusal also shows that the group
    // compares without regard to case.
    groupe->interdites << QStringLiteral("DOSSIERS.groupes-utilisateurs");
    SessionRights::SetGroup(groupe);
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        // A missing right is told to the user in a warning; execute returns normally and, unlike
        // for a hidden category, throws nothing.
        actions.execute(kGuidAdmin, kRec1);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit d'utiliser "
                                 "« dossiers.groupes-utilisateurs »."));
    }
    // The question was asked before any window was built.
    EXPECT_EQ(TFenetreAdmin::Compteurs.Crees, 0);

    // The shell's own check (the catalogue's title in the message) is used when installed.
    {
        struct TShellRefus : IInterfaceShell {
            QString RefusActionFenetre(const QString &id) override {
                return QStringLiteral("refus de ") + id;
            }
        } shell;
        // Installs the shell for this block only. It is declared after shell, so it is destroyed
        // first and never leaves a destroyed shell installed.
        const TInstallation<IInterfaceShell, InstallerInterfaceShell> installee(&shell);
        TScriptedPrompts prompts({TPromptResult::OK});
        actions.execute(kGuidAdmin, kRec1);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("refus de dossiers.groupes-utilisateurs"));
    }

    // The session shares this same object, so clearing the list restores the right at once,
    // without a new SetGroup.
    groupe->interdites.clear();
    // No answer is scripted, as no question is expected once the right is back.
    TScriptedPrompts prompts;
    actions.execute(kGuidAdmin, kRec1);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(TFenetreAdmin::Compteurs.Crees, 1);
}
