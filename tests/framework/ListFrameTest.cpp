// The list frame and the kind filter combos against the real server, offscreen.

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/GridConditionalRules.h"
#include "framework/KindFilterCombos.h"
#include "kit/GridViewState.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Contrast.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QPushButton>

namespace {

// Fixed ids let the seeded rows and the expected values name the same records; G turns them into
// TGUID, and GuidToText gives the form written into the SQL.
const QString P2023 = QStringLiteral("{00000000-0000-0000-0000-000000002023}");
const QString P2024 = QStringLiteral("{00000000-0000-0000-0000-000000002024}");
const QString UserA = QStringLiteral("{0000000a-0000-0000-0000-00000000000a}");
const QString UserB = QStringLiteral("{0000000b-0000-0000-0000-00000000000b}");
const QString S1 = QStringLiteral("{00000000-0000-0000-0000-0000000000c1}"); // 2024, user A
const QString S2 = QStringLiteral("{00000000-0000-0000-0000-0000000000c2}"); // 2024, user B
const QString S3 = QStringLiteral("{00000000-0000-0000-0000-0000000000c3}"); // 2023, user A

TGUID G(const QString &s) {
    return TextToGuid(s);
}

// Replaces refreshing and opening a record with counters, so a test can assert how many times the
// frame asked for each, including not at all.
class TFrListeTest : public TFrBasekvSqlGrid {
public:
    explicit TFrListeTest(QWidget *aOwner = nullptr) : TFrBasekvSqlGrid(aOwner) {}
    void Actualiser(const TGUID &) override { ++Actualisations; }
    bool OuvrirEnregistrement(int AButton) override {
        ++Ouvertures;
        return true;
    }
    int Actualisations = 0;
    int Ouvertures = 0;
};

// A list over the periods that refreshes through RemplirGrille; Avant and Apres note the rows they
// see, and a wrong statement can be asked for.
class TFrListePeriodes : public TFrBasekvSqlGrid {
public:
    TFrListePeriodes() : TFrBasekvSqlGrid(nullptr) {
        TKv7PgSqlGridView *v = view();
        // Columns are named with the view's object name as prefix, yet ColByName below finds them
        // by the bare field name. Both statements of Actualiser and the one set through Texte
        // return these two fields in this order.
        for (const char *champ : {"id", "nom"}) {
            TGridColumn *c = v->CreateColumn();
            c->SetName(v->objectName() + QLatin1String(champ));
        }
        // The key column identifies a record across refreshes, which is how the focus can follow a
        // row whose position changes. IdFocus reads the same column.
        FitemKey = v->ColByName(QStringLiteral("id"));
    }
    void Actualiser(const TGUID &AId) override {
        TEtapesRemplissage etapes;
        // Avant runs before the rows are fetched, so it is the place to set the statement; the
        // count it notes is that of the previous content, 0 on a first refresh. The lambdas
        // capture the frame and no local, because with a long list Apres runs after Actualiser has
        // returned.
        etapes.Avant = [this] {
            // Texte takes precedence over Fausse. With Fausse the statement names a column that
            // does not exist, so the server refuses it and the failure path runs.
            view()->SetSQL({!Texte.isEmpty() ? Texte
                            : Fausse
                                ? QStringLiteral("select id, nom_absent from periodeclotures")
                                : QStringLiteral("select id, nom from periodeclotures order by datedeb")});
            Vues << QStringLiteral("avant %1").arg(view()->DataController()->RecordCount());
        };
        etapes.Apres = [this] {
            Vues << QStringLiteral("apres %1").arg(view()->DataController()->RecordCount());
        };
        // True means that the fill started well, not that every row is in: the test with 5000 rows
        // sees true while the view is still filling.
        Rempli = RemplirGrille(AId, QStringLiteral("TFrListePeriodes"), etapes);
    }
    TGUID IdFocus() const { return VarVersGuid(view()->GetValue(FitemKey)); }
    bool Fausse = false;
    QString Texte; // another statement of the same columns
    bool Rempli = false;
    QStringList Vues;
};

// Runs what has been posted to the event loop, with further passes for messages posted meanwhile.
// It does not block when nothing is pending, so it cannot be used to wait for rows still arriving
// from the server.
void Attendre() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class ListFrameTest : public PgDossierTest {
protected:
    // A static function hides the one of the base class instead of overriding it, so the base
    // set-up has to be called by name, and first: it provides the database that is seeded here.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        // Without a database name there is nothing to seed.
        if (DbName().isEmpty())
            return;
        // Makes the server's current user a setting that the test controls. The true argument
        // gives null instead of an error when the setting does not exist, and nullif turns an
        // empty one into null before the cast to uuid, which would fail on empty text.
        VelmorTest::AdminExec(
            DbName(),
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION public.get_current_user_id() RETURNS uuid LANGUAGE sql STABLE "
                "AS $$ SELECT nullif(current_setting('velmortest.iduser', true), '')::uuid $$"));
        // The numbered markers follow the argument order, not the text: %1 and %2 are the periods,
        // %3 and %4 the sessions S1 and S2, %5 and %6 the users A and B, %7 the session S3. All
        // three sessions have user A as iduser_id; only utilisateur_id tells S2, of user B, from
        // the others.
        VelmorTest::AdminExec(DbName(),
                              QStringLiteral("delete from sessioncontrol; delete from periodeclotures;"
                                             "insert into periodeclotures (id, nom, datedeb, datefin) values "
                                             "('%1', 'Exercice 2023', '2023-01-01', '2023-12-31 23:59:59'),"
                                             "('%2', 'Exercice 2024', '2024-01-01', '2024-12-31 23:59:59');"
                                             "insert into sessioncontrol (id, iduser_id, codeperiode_id, "
                                             "nocession, utilisateur_id, datedeb) values "
                                             "('%3', '%5', '%2', 'C-A-2024', '%5', '2024-03-01'),"
                                             "('%4', '%5', '%2', 'C-B-2024', '%6', '2024-04-01'),"
                                             "('%7', '%5', '%1', 'C-A-2023', '%5', '2023-03-01')")
                                  .arg(GuidToText(G(P2023)), GuidToText(G(P2024)), GuidToText(G(S1)),
                                       GuidToText(G(S2)), GuidToText(G(UserA)), GuidToText(G(UserB)),
                                       GuidToText(G(S3))));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        // The return of a skipped or failed base set-up leaves only that function, so it must be
        // tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Settings and rules saved by an earlier test would change what a new frame shows. Tests
        // about saving therefore write and read back within one test.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres; delete from conditionsformat"));
        // The last argument, false, keeps the setting for the whole connection rather than for the
        // current transaction; get_current_user_id reads it there.
        db->ExecuteDirect(
            QStringLiteral("select set_config('velmortest.iduser', '%1', false)").arg(GuidToText(G(UserA))));
        SessionRights::SetNoSession();
        InfoUserDossier()->SetIDUser(G(UserA));
        // The default of the suite is to list the sessions of all users; the parameterised session
        // cases replace it before creating their frame.
        InfoUserDossier()->InfoUser().FTypeCessionUser = TUC_ALL;
    }
    void TearDown() override {
        PgDossierTest::TearDown();
        SessionRights::SetNoSession();
    }
};

// ---- periods and sessions

TEST_F(ListFrameTest, AnAbsentPeriodFallsBackToTheNewestVisibleOne) {
    TFrListeTest f;
    // No seeded period has this id, so the frame must choose by itself. The newest comes first in
    // the combo, hence index 0 and Exercice 2024.
    f.InfoParams()->SetCodePeriode(G(QStringLiteral("{00000000-0000-0000-0000-000000009999}")));
    f.CreateFrame();
    ASSERT_EQ(f.btExercice()->ItemCount(), 2);
    EXPECT_EQ(f.btExercice()->ItemText(0), QStringLiteral("Exercice 2024"));
    EXPECT_EQ(f.btExercice()->ItemIndex(), 0);
    EXPECT_TRUE(f.btExercice()->isEnabled());
    EXPECT_EQ(f.InfoParams()->CodePeriode(), G(P2024));
    EXPECT_EQ(f.InfoParams()->ExerciceDatePeriode.FNomPeriodeExercice, QStringLiteral("Exercice 2024"));
    // The sessions shown are those of the period taken, not of the one asked for.
    QStringList sessions;
    for (int i = 0; i < f.btControlCession()->ItemCount(); ++i)
        sessions << f.btControlCession()->ItemText(i);
    EXPECT_EQ(sessions, (QStringList{"Tous les contrôles", "C-A-2024", "C-B-2024"}));
    EXPECT_EQ(f.Actualisations, 0) << "creation never refreshes by itself";
}

TEST_F(ListFrameTest, WithoutVisiblePeriodTheComboIsEmptyDisabledAndTheParametersKeepTheirs) {
    // The transaction hides the periods from this connection alone and for a moment only. The
    // rollback has to come after CreateFrame, which reads the periods, and it puts the seeded rows
    // back for the tests that follow.
    db->ExecuteDirect(QStringLiteral("begin"));
    db->ExecuteDirect(QStringLiteral("delete from periodeclotures"));
    TFrListeTest f;
    const TGUID mine = G(QStringLiteral("{00000000-0000-0000-0000-000000009999}"));
    f.InfoParams()->SetCodePeriode(mine);
    f.CreateFrame();
    db->ExecuteDirect(QStringLiteral("rollback"));
    EXPECT_EQ(f.btExercice()->ItemCount(), 0);
    EXPECT_FALSE(f.btExercice()->isEnabled());
    // The frame does not replace a period it cannot find when there is no other to offer, in
    // contrast to the fallback of the test above.
    EXPECT_EQ(f.InfoParams()->CodePeriode(), mine);
}

// One row ties a session mode to the list it must give and to the session left in the parameters.
// An empty string stands for no session in current, asked and expected.
struct SessionCase {
    const char *name;
    TTypeCessionUser mode;
    QStringList items;
    QString current; // server's current session ('' none)
    QString asked;   // session in the parameters
    QString expected;
};
void PrintTo(const SessionCase &c, std::ostream *os) {
    *os << c.name;
}

class ListFrameSessions : public ListFrameTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(ListFrameSessions, TheModeChoosesTheRowsAndTheResult) {
    const SessionCase &c = GetParam();
    InfoUserDossier()->InfoUser().FTypeCessionUser = c.mode;
    // Written in every case, with empty text when there is none, so that the session of an earlier
    // case cannot remain on the connection.
    db->ExecuteDirect(QStringLiteral("select set_config('velmor.idcession', '%1', false)")
                          .arg(c.current.isEmpty() ? QString() : GuidToText(G(c.current))));
    TFrListeTest f;
    f.InfoParams()->SetCodePeriode(G(P2024));
    f.InfoParams()->SetIdCession(c.asked.isEmpty() ? TGUID::Empty() : G(c.asked));
    f.CreateFrame();
    QStringList items;
    for (int i = 0; i < f.btControlCession()->ItemCount(); ++i)
        items << f.btControlCession()->ItemText(i);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(f.InfoParams()->IdCession(), c.expected.isEmpty() ? TGUID::Empty() : G(c.expected));
}

// S3 belongs to 2023 while the frame shows 2024, so asking for it ends with no session. In the
// mode TUC_ENCOURS the heading for all sessions disappears: only the current session is listed,
// here S2 although it is user B's, and it becomes the result without being asked for; with no
// current session the list is empty.
INSTANTIATE_TEST_SUITE_P(
    Modes, ListFrameSessions,
    ::testing::Values(
        SessionCase{"all_unfiltered", TUC_ALL, {"Tous les contrôles", "C-A-2024", "C-B-2024"}, "", "", ""},
        SessionCase{"all_keeps_asked", TUC_ALL, {"Tous les contrôles", "C-A-2024", "C-B-2024"}, "", S2, S2},
        SessionCase{"all_other_period_session_cleared",
                    TUC_ALL,
                    {"Tous les contrôles", "C-A-2024", "C-B-2024"},
                    "",
                    S3,
                    ""},
        SessionCase{"user_only_own", TUC_USERCESS, {"Tous les contrôles", "C-A-2024"}, "", "", ""},
        SessionCase{"current_only", TUC_ENCOURS, {"C-B-2024"}, S2, "", S2},
        SessionCase{"current_none_listed", TUC_ENCOURS, {}, "", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListFrameTest, ChangingThePeriodRefillsTheSessionsAndRefreshesOnce) {
    TFrListeTest f;
    f.InfoParams()->SetCodePeriode(G(P2023));
    f.InfoParams()->SetIdCession(G(S3));
    f.CreateFrame();
    EXPECT_EQ(f.InfoParams()->IdCession(), G(S3));
    // Index 0 is the newest period, so this moves from 2023 to 2024. S3 is not among the sessions
    // of 2024 and is therefore cleared; the combo then holds the heading and two sessions. Period
    // and session both change, yet a single refresh is expected.
    f.btExercice()->SetItemIndex(0); // Exercice 2024
    EXPECT_EQ(f.InfoParams()->CodePeriode(), G(P2024));
    EXPECT_EQ(f.InfoParams()->IdCession(), TGUID::Empty());
    EXPECT_EQ(f.btControlCession()->ItemCount(), 3);
    EXPECT_EQ(f.Actualisations, 1);
}

// The periods read with the settings are those the frame shows; sessions read for another period
// than the one the frame ends with are read again for it.
TEST_F(ListFrameTest, PeriodsReadWithTheSettingsShowTheSessionsOfThePeriodTheFrameTakes) {
    // The first pass reads ahead for the period the frame will take, the second for another one.
    // Both must end with the sessions of 2024, so sessions read for 2023 must not be shown.
    for (const QString &lue : {P2024, P2023}) {
        SCOPED_TRACE(lue.toStdString());
        TFrListeTest f;
        f.InfoParams()->SetCodePeriode(G(P2024));
        TBasekvSqlGridInfoParams avance;
        avance.SetCodePeriode(G(lue));
        // The readings are handed over before CreateFrame, which is the step that uses them. The
        // class name is taken from the frame itself, so the settings are read under the name of
        // this very list.
        f.SetLecturesAvance(TFrBasekvSqlGrid::LireAvance(avance, Kv7Store::ClassNameOf(&f), {}, true));
        f.CreateFrame();
        ASSERT_EQ(f.btExercice()->ItemCount(), 2);
        EXPECT_EQ(f.btExercice()->ItemText(f.btExercice()->ItemIndex()), QStringLiteral("Exercice 2024"));
        QStringList sessions;
        for (int i = 0; i < f.btControlCession()->ItemCount(); ++i)
            sessions << f.btControlCession()->ItemText(i);
        EXPECT_EQ(sessions, (QStringList{"Tous les contrôles", "C-A-2024", "C-B-2024"}));
    }
}

// ---- dates

TEST_F(ListFrameTest, AnEndDateIsTakenAsTheEndOfItsDayAndRefreshesOnce) {
    TFrListeTest f;
    f.InfoParams()->SetCodePeriode(G(P2024));
    f.CreateFrame();
    const TDateTime day = DateTime::EncodeDate(2024, 5, 12);
    f.DateFin()->SetDate(day);
    f.DateFin()->SetDate(day); // a second change before the loop turns: one message
    // The refresh is posted, so the loop must turn before the count means anything; the two
    // changes above then give one refresh, not two.
    Attendre();
    // Midnight of 12 May becomes 23:59:59.999 of the same day, which keeps records of that
    // afternoon inside the period. The parameters hold this value while the editor goes on showing
    // the bare day.
    EXPECT_EQ(DateTime::ToQDateTime(f.InfoParams()->DateFin),
              QDateTime(QDate(2024, 5, 12), QTime(23, 59, 59, 999)));
    EXPECT_EQ(f.DateFin()->Date(), day) << "the editor shows the day";
    EXPECT_EQ(f.Actualisations, 1);
    // With a time already: kept as it is.
    const TDateTime withTime = DateTime::FromQDateTime(QDateTime(QDate(2024, 5, 12), QTime(10, 30)));
    EXPECT_EQ(TFrBasekvSqlGrid::FinDeJournee(withTime), withTime);
}

TEST_F(ListFrameTest, DatesSetByCodeDoNotRefreshButTheUsersStartDateDoes) {
    TFrListeTest f;
    f.InfoParams()->SetCodePeriode(G(P2024));
    f.CreateFrame();
    f.InfoParams()->Datedeb = DateTime::EncodeDate(2024, 2, 1);
    f.InfoParams()->DateFin = DateTime::EncodeDate(2024, 2, 29);
    // Copies the dates of the parameters into the editors. This must not count as a change by the
    // user, or applying a period would start a refresh of its own.
    f.AppliquerPeriode(f.InfoParams());
    // Needed before expecting zero: a refresh posted by mistake would not have run yet, and the
    // check would pass without proving anything.
    Attendre();
    EXPECT_EQ(f.Actualisations, 0);
    EXPECT_EQ(f.Datedeb()->Date(), DateTime::EncodeDate(2024, 2, 1));
    f.Datedeb()->SetDate(DateTime::EncodeDate(2024, 3, 1));
    Attendre();
    EXPECT_EQ(f.InfoParams()->Datedeb, DateTime::EncodeDate(2024, 3, 1));
    EXPECT_EQ(f.Actualisations, 1);
}

TEST_F(ListFrameTest, SortButtonsExcludeEachOther) {
    TFrListeTest f;
    f.CreateFrame();
    // The click handler reads the state of the button, so the state is set first and the handler
    // called by hand. TriDate is 2 for the modification date, 1 for the creation date and 0 when
    // neither button is down; each of the three clicks refreshes at once, without waiting for the
    // loop.
    f.trierdatemodif()->SetDown(true);
    f.trierdatemodifClick();
    EXPECT_EQ(f.InfoParams()->TriDate(), 2);
    f.tridatecreation()->SetDown(true);
    f.tridatecreationClick();
    EXPECT_EQ(f.InfoParams()->TriDate(), 1);
    EXPECT_FALSE(f.trierdatemodif()->Down());
    f.tridatecreation()->SetDown(false);
    f.tridatecreationClick();
    EXPECT_EQ(f.InfoParams()->TriDate(), 0);
    EXPECT_EQ(f.Actualisations, 3);
}

// ---- saved filters

TEST_F(ListFrameTest, EverySavedFilterAndTheDatesComeBackInTheNextList) {
    const TGUID mag = TGUID::New(), depot = TGUID::New(), catstock = TGUID::New(), catcpt = TGUID::New(),
                user = TGUID::New();
    {
        TFrListeTest f;
        f.CreateFrame();
        TBasekvSqlGridInfoParams *p = f.InfoParams();
        p->Setmag(mag);
        p->SetArtDepot(depot);
        p->SetCatStock(catstock);
        p->SetCatCompteCli(catcpt);
        p->SetIdCession(G(S1));
        p->SetIdUser(user);
        p->SetTypeX(7);
        p->SetNoeud(QStringLiteral("SITE2"));
        p->Datedeb = DateTime::EncodeDate(2024, 1, 15);
        // Writes the filters held in the parameters to the user's saved settings. The block then
        // ends, so the next list is a new frame that can know them only through the store.
        f.kvSt()->StoreTo(false);
    }
    {
        // The store row is per category: the second list is of the same (empty) category.
        TFrListeTest f;
        f.CreateFrame();
        const TBasekvSqlGridInfoParams *p = f.InfoParams();
        EXPECT_EQ(p->mag(), mag);
        EXPECT_EQ(p->ArtDepot(), depot);
        EXPECT_EQ(p->CatStock(), catstock);
        EXPECT_EQ(p->CatCompteCli(), catcpt);
        EXPECT_EQ(p->IdUser(), user);
        EXPECT_EQ(p->TypeX(), std::optional<int32_t>(7));
        EXPECT_EQ(p->Noeud(), QStringLiteral("SITE2"));
        EXPECT_EQ(p->Datedeb, DateTime::EncodeDate(2024, 1, 15));
        // DateFin was never set in the first list: a value of zero or less means no date, and it
        // must come back so and not as a real day.
        EXPECT_LE(p->DateFin, 0.0);
        EXPECT_EQ(f.Datedeb()->Date(), DateTime::EncodeDate(2024, 1, 15));
        EXPECT_EQ(f.DefautFiltreListe(3, QStringLiteral("MAG")), -1) << "answers only during creation";
    }
    {
        // An exploring list neither reads nor writes them.
        TFrListeTest f;
        // Set before CreateFrame, since the filters are restored during creation. The values saved
        // by the first block are still stored, so empty parameters here show that they were not
        // read.
        f.InfoParams()->Exploration = true;
        f.CreateFrame();
        EXPECT_TRUE(f.InfoParams()->mag().IsEmpty());
        EXPECT_LE(f.InfoParams()->Datedeb, 0.0);
    }
}

TEST_F(ListFrameTest, FilterOperationsRestoreOnlyWhatIsUnsetAndReadBadGuidsAsEmpty) {
    TFrListeTest f;
    // Stored under BAD and asked for as bad: filter names are found whatever their case. Text that
    // is not a GUID gives an empty one and raises nothing.
    f.kvSt()->SetDico(QStringLiteral("ListFilters"), QStringLiteral("BAD"), QStringLiteral("pas un guid"));
    EXPECT_EQ(f.FiltreListeGuid(QStringLiteral("bad"), TGUID::Empty(), true), TGUID::Empty());
    const TGUID g = TGUID::New();
    // The last argument chooses the direction: false stores the value, true restores it. Restoring
    // gives back the stored value only when the value passed in is empty.
    f.FiltreListeGuid(QStringLiteral("cli"), g, false);
    EXPECT_EQ(f.kvSt()->GetDico(QStringLiteral("ListFilters"), QStringLiteral("CLI")).toString(),
              GUIDToString(g).toUpper());
    const TGUID other = TGUID::New();
    EXPECT_EQ(f.FiltreListeGuid(QStringLiteral("cli"), other, true), other) << "a set value is kept";
    EXPECT_EQ(f.FiltreListeGuid(QStringLiteral("cli"), TGUID::Empty(), true), g);

    // Here -1 means unset. With nothing stored the default 4 is returned; once 2 is stored an
    // unset value gives 2, and the value 5, already set, stays 5 against both.
    EXPECT_EQ(f.FiltreListeEntier(QStringLiteral("n"), -1, true, 4), 4);
    f.FiltreListeEntier(QStringLiteral("n"), 2, false, 0);
    EXPECT_EQ(f.FiltreListeEntier(QStringLiteral("n"), -1, true, 4), 2);
    EXPECT_EQ(f.FiltreListeEntier(QStringLiteral("n"), 5, true, 4), 5);
    // For the optional form a default of -1 means no default and leaves the value unset, while 0
    // is a real default and is returned.
    EXPECT_EQ(f.FiltreListeEntierOpt(QStringLiteral("o"), std::nullopt, true, -1), std::nullopt);
    EXPECT_EQ(f.FiltreListeEntierOpt(QStringLiteral("o"), std::nullopt, true, 0), std::optional<int>(0));
    // The last argument is the default: 0 gives false, and -1 means none, so the value passed in
    // remains. After false has been stored it wins over the default 1, unless the fourth argument
    // is true, in which case the result is true.
    EXPECT_EQ(f.FiltreListeBooleen(QStringLiteral("b"), true, true, false, 0), false);
    EXPECT_EQ(f.FiltreListeBooleen(QStringLiteral("b"), true, true, false, -1), true);
    f.FiltreListeBooleen(QStringLiteral("b"), false, false, false, 0);
    EXPECT_EQ(f.FiltreListeBooleen(QStringLiteral("b"), true, true, false, 1), false);
    EXPECT_EQ(f.FiltreListeBooleen(QStringLiteral("b"), true, true, true, 1), true);
    EXPECT_EQ(f.FiltreListeTexte(QStringLiteral("t"), QStringLiteral("x"), true), QStringLiteral("x"));
}

// ---- category of the window

struct CatCase {
    const char *name;
    bool withCat;
    std::optional<int> typeOper;
    uint32_t d1;
};
void PrintTo(const CatCase &c, std::ostream *os) {
    *os << c.name;
}
// Built on the plain test class and not on ListFrameTest: the category comes from the parameters
// alone, so the frame is never created and no database is needed.
class ListFrameCategory : public ::testing::TestWithParam<CatCase> {};

TEST_P(ListFrameCategory, FromTheCodeOrTheOperationType) {
    const CatCase &c = GetParam();
    TFrListeTest f;
    const TGUID cat = TextToGuid(QStringLiteral("{12345678-1111-2222-3333-444455556666}"));
    if (c.withCat)
        f.InfoParams()->SetCodeCat(cat);
    if (c.typeOper)
        f.InfoParams()->SetTypeOper(*c.typeOper);
    TGUID expected;
    if (c.withCat)
        expected = cat;
    else
        expected.D1 = c.d1;
    EXPECT_EQ(f.CategorieFenetre(), expected);
    // A later change of the operation type must not alter the answer: the first call fixes the
    // category for the life of the frame.
    f.InfoParams()->SetTypeOper(999);
    EXPECT_EQ(f.CategorieFenetre(), expected) << "worked out once per frame";
}
// The case named code also has operation type 101, which shows that the category code takes
// precedence.
INSTANTIATE_TEST_SUITE_P(Cases, ListFrameCategory,
                         ::testing::Values(CatCase{"code", true, 101, 0},
                                           CatCase{"typeoper", false, 101, 101},
                                           CatCase{"nothing", false, std::nullopt, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- conditional formats

TEST_F(ListFrameTest, ConditionalRulesAreDeduplicatedSavedAndAnUnknownColourIsRefused) {
    {
        TFrListeTest f;
        f.CreateFrame();
        f.AddConditinalFormatting(QStringLiteral("[St Final]<0"), QStringLiteral("Red"));
        // Differs from the first expression only in letter case, so it counts as the same rule and
        // the count stays at one, even though its colour is another.
        f.AddConditinalFormatting(QStringLiteral("[ST FINAL]<0"), QStringLiteral("blue"));
        ASSERT_EQ(f.ConditionalFormatting()->Count(), 1);
        try {
            f.AddConditinalFormatting(QStringLiteral("[Qte]>1"), QStringLiteral("rougeâtre"));
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("La couleur rougeâtre n'existe pas"));
        }
        EXPECT_EQ(f.ConditionalFormatting()->Count(), 1);
        // The rules dialog confirmed: the rules are saved for the user.
        TFrBasekvSqlGrid::GestionnaireRegles = [](QWidget *, TGridConditionalRules &r) {
            r.Add({QStringLiteral("[Qte]>10"), Qt::white, Qt::darkGreen});
            return true;
        };
        f.btShowRuleManagerClick();
        // The handler is static and shared by all frames, so it would stay in force for later
        // tests if it were not removed.
        TFrBasekvSqlGrid::GestionnaireRegles = nullptr;
    }
    TFrListeTest g;
    g.CreateFrame();
    // Both rules are back: the one added by code, saved along with the rest, and the one from the
    // dialog. They keep their order, so the dialog's rule is at index 1.
    ASSERT_EQ(g.ConditionalFormatting()->Count(), 2);
    EXPECT_EQ(g.ConditionalFormatting()->Rules()[1].Expression, QStringLiteral("[Qte]>10"));
}

TEST(ListFrameColours, ReadableColoursAreKeptAndPoorContrastIsRaised) {

    TFrListeTest f;
    f.AddConditinalFormatting(QStringLiteral("a"), QColor(Qt::red));
    const TGridExpressionRule &r = f.ConditionalFormatting()->Rules()[0];
    EXPECT_EQ(r.TextColor, QColor(Qt::red)) << "red on a light background is readable";
    // Nearly white text would vanish on a light background. The check asks for a contrast ratio
    // above 3 between the two stored colours and leaves open which of them was adjusted.
    f.AddConditinalFormatting(QStringLiteral("b"), QColor(250, 250, 250));
    const TGridExpressionRule &w = f.ConditionalFormatting()->Rules()[1];
    EXPECT_GT(RapportContraste(w.TextColor, w.Background), 3.0);
    EXPECT_EQ(TFrBasekvSqlGrid::AjusterCouleur(QColor(10, 250, 100), 10), QColor(20, 250, 110));
    EXPECT_EQ(TFrBasekvSqlGrid::AjusterCouleur(QColor(5, 250, 100), -10), QColor(5, 240, 90));
}

// ---- double click

TEST(ListFrameDoubleClick, AModalListValidatesAndOtherwiseTheRecordOpensLater) {
    TFoBase host;
    auto *f = new TFrListeTest(&host);
    int validations = 0;
    QObject::connect(host.btValider(), &QPushButton::clicked, [&] { ++validations; });
    // In a modal list the double click chooses a record: it presses the validation button of the
    // host form and opens nothing. Outside that mode it posts the opening of the record.
    f->FlgModale = true;
    f->viewCellDblClick(0);
    Attendre();
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(f->Ouvertures, 0);
    f->FlgModale = false;
    f->viewCellDblClick(0);
    EXPECT_EQ(f->Ouvertures, 0) << "posted, not run inside the click";
    Attendre();
    EXPECT_EQ(f->Ouvertures, 1);
    f->viewCellDblClick(-1);
    Attendre();
    EXPECT_EQ(f->Ouvertures, 1) << "no record, nothing";
}

// ---- the refresh of a list

TEST_F(ListFrameTest, ARefreshFocusesTheRowAskedForAndKeepsTheFocusedRowWhereverItMoves) {
    TFrListePeriodes f;
    f.CreateFrame();
    // The first refresh: Avant sees the empty grid and Apres the two periods, and the id passed in
    // decides the focus.
    f.Actualiser(G(P2023));
    EXPECT_TRUE(f.Rempli);
    EXPECT_EQ(f.Vues, (QStringList{"avant 0", "apres 2"}));
    EXPECT_EQ(f.IdFocus(), G(P2023));

    // A period sorted before it moves the focused row down one place.
    db->ExecuteDirect(QStringLiteral("begin"));
    // The list is sorted by start date, so the row of 2022 takes index 0 and Exercice 2023 moves
    // to index 1. The empty id asks for no row in particular; keeping the index instead of the key
    // would focus the wrong period.
    db->ExecuteDirect(QStringLiteral("insert into periodeclotures (id, nom, datedeb, datefin) values "
                                     "(gen_random_uuid(), 'Exercice 2022', '2022-01-01', '2022-12-31')"));
    f.Actualiser(TGUID::Empty());
    db->ExecuteDirect(QStringLiteral("rollback"));
    EXPECT_EQ(f.view()->DataController()->RecordCount(), 3);
    EXPECT_EQ(f.IdFocus(), G(P2023));
    f.Actualiser(G(P2024));
    EXPECT_EQ(f.IdFocus(), G(P2024)) << "the row asked for wins over the kept one";
}

TEST_F(ListFrameTest, ALongListShowsItsFirstPageAndRunsWhatNeedsEveryRowOnceAllAreIn) {
    TFrListePeriodes f;
    // Builds 5000 rows whose ids end with the row number padded to 12 digits, so the id of any row
    // can be written down directly: the one ending in 4500 is far beyond the first page.
    f.Texte = QStringLiteral("select ('00000000-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid as id, "
                             "'N' || g as nom from generate_series(1, 5000) g");
    f.CreateFrame();
    const TGUID loin = G(QStringLiteral("{00000000-0000-7000-8000-000000004500}"));
    f.Actualiser(loin);
    EXPECT_TRUE(f.Rempli);
    // An assertion that stops the test, because the checks below mean something only while rows
    // are still arriving.
    ASSERT_TRUE(f.view()->EnRemplissage());
    EXPECT_EQ(f.Vues, QStringList{"avant 0"}) << "the list's sums wait for every row";
    // Blocks in the event loop until something happens, then looks at the state again. Attendre
    // would not do, since it returns as soon as nothing is pending.
    auto attendreFin = [&f] {
        while (f.view()->EnRemplissage())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    attendreFin();
    EXPECT_EQ(f.Vues, (QStringList{"avant 0", "apres 5000"}));
    EXPECT_EQ(f.IdFocus(), loin) << "the row asked for, beyond the first page, is focused at the end";

    // Refreshed, the user moves while the rows arrive: the row they chose stays focused.
    f.Actualiser(TGUID::Empty());
    ASSERT_TRUE(f.view()->EnRemplissage());
    // Moves the focus while the refresh still has the row ending in 4500 to restore. The late
    // restoration must not overwrite this choice, so index 10 is expected once all rows are in.
    f.view()->DataController()->SetFocusedRecordIndex(10);
    attendreFin();
    EXPECT_EQ(f.view()->DataController()->FocusedRecordIndex(), 10);
    EXPECT_EQ(f.view()->DataController()->RecordCount(), 5000);
}

TEST_F(ListFrameTest, TheFirstRefreshAppliesTheLayoutSavedWithTheWindow) {
    TFrListePeriodes avant;
    avant.CreateFrame();
    avant.Actualiser(G(P2023));
    TFrListePeriodes f;
    f.CreateFrame();
    // The saved layout includes the focused record, identified by its key column. It is written
    // into the document of the second list after its creation and before its first refresh, which
    // is the one that applies it.
    TcxTableGridViewStateStorage().SaveStateToXmlDoc(avant.view(), avant.FitemKey, f.FxmlDocViewState());
    f.Actualiser(TGUID::Empty());
    EXPECT_EQ(f.IdFocus(), G(P2023));
}

TEST_F(ListFrameTest, AFailedRefreshIsShownOnceWithTheAdviceAndStopsTheNextOnes) {
    // Answers one prompt with OK. The list of unexpected prompts, checked at the end, shows that
    // no other was raised.
    TScriptedPrompts prompts({TPromptResult::OK});
    TFrListePeriodes f;
    f.CreateFrame();
    f.Fausse = true;
    f.Actualiser(TGUID::Empty());
    EXPECT_FALSE(f.Rempli);
    EXPECT_TRUE(f.InfoParams()->flgError);
    EXPECT_EQ(f.Vues, QStringList{"avant 0"}) << "nothing after the failed fill";
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("nom_absent")));
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")))
        << prompts.Asked()[0].Text.toStdString();

    // The statement is valid again, but the error flag set in the parameters still blocks the
    // refresh. Vues keeps its single entry, so not even Avant is called, and the user is not shown
    // a second message.
    f.Fausse = false;
    f.Actualiser(G(P2023));
    EXPECT_FALSE(f.Rempli);
    EXPECT_EQ(f.Vues.size(), 1) << "no later refresh runs";
    EXPECT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// ---- kind combos

TEST_F(ListFrameTest, KindCombosListTheRegistryAndSelectTheKind) {
    // The combos are filled from the registry, which must be loaded first; the calls to first()
    // further down also rely on its lists not being empty.
    GetRegistry()->LoadFromDatabase();
    TKvComboBox c;
    // The arguments are the kind to select and the family; the result is the index selected. Item
    // 0 is the heading of the family, and TypexCombo goes the other way, from an index to its
    // kind, with 0 for the heading.
    EXPECT_EQ(RemplirComboTypesDocFamille(&c, 2, 100), 2);
    EXPECT_EQ(c.ItemText(0), QStringLiteral("Facturation"));
    EXPECT_EQ(c.ItemText(2), QStringLiteral("Avoir sur Vente"));
    EXPECT_EQ(TypexCombo(&c, 2), 2);
    EXPECT_EQ(TypexCombo(&c, 0), 0);
    EXPECT_EQ(RemplirComboTypesDocFamille(&c, 0, 100), 0) << "kind 0: the heading";
    EXPECT_EQ(RemplirComboTypesDocFamille(&c, 77, 100), 0) << "a kind outside the family: the heading";
    EXPECT_EQ(RemplirComboTypesDocFamille(&c, 1, 199), 0);
    // The items of the previous family are gone even though the new one is unknown; only an empty
    // heading remains.
    EXPECT_EQ(c.ItemCount(), 1);
    EXPECT_EQ(c.ItemText(0), QString()) << "unknown family: empty heading";

    RemplirComboTousDocuments(&c, 0);
    EXPECT_EQ(c.ItemText(0), QStringLiteral("Tous les documents"));
    // Starts at 1 because item 0 is the heading.
    for (int i = 1; i < c.ItemCount(); ++i)
        EXPECT_LT(TypexCombo(&c, i), 100);

    const TOperArtInfo &art = GetRegistry()->Arts().first();
    // Above 0 because index 0 would mean that the kind was not found and the heading was selected
    // instead.
    EXPECT_GT(RemplirComboTypesArticles(&c, art.Typex, art.TypeOper), 0);
    EXPECT_EQ(c.ItemText(0), art.Famille);
    const TOperCliInfo &cli = GetRegistry()->Clis().first();
    EXPECT_GT(RemplirComboTypesTiers(&c, cli.Typex, cli.TypeOper), 0);
    EXPECT_EQ(c.ItemText(c.ItemIndex()), cli.Categorie);
}

// Rule expressions are read, never run: a wrong one is false, and so is one nested past 64 levels
// of parentheses or "not", however deep (a stored rule must not exhaust the stack).
TEST(GridConditionalRulesExpressions, HoldOnTheRecordAndAWrongOrTooDeepOneIsFalse) {
    QWidget parent;
    // Belongs to the parent widget, which deletes it at the end of the test.
    auto *view = new TGridTableView();
    view->setParent(&parent);
    for (const char *c : {"Qte", "Client"})
        view->CreateColumn()->SetName(QLatin1String(c));
    auto *rows = new TGridMemorySource(view);
    view->DataController()->SetCustomDataSource(rows);
    rows->SetRecordCount(1);
    // The single record holds Qte = 12 and Client = X, so the nested [Qte] > 10 is true in itself:
    // where such a case expects false, the depth is the reason.
    rows->SetValue(0, 0, qlonglong(12));
    rows->SetValue(0, 1, QStringLiteral("X"));
    TGridConditionalRules rules(view);
    const auto nested = [](const char *AOpen, int ALevels, const char *AClose) {
        return QString::fromLatin1(AOpen).repeated(ALevels) + QStringLiteral("[Qte] > 10") +
               QString::fromLatin1(AClose).repeated(ALevels);
    };
    // The limit is tested on both sides: 64 parentheses hold and 65 do not. Thirty-two times "not
    // not" makes 64 negations, an even number, so the result stays true; 200000 negations are even
    // too and would also give true if they were followed, so false shows that the depth stopped
    // them.
    const struct {
        QString Expression;
        bool Holds;
    } cases[] = {
        {QStringLiteral("[Qte] >= 10 and [Client] = 'X'"), true},
        {QStringLiteral("not ([Qte] < 10) and [Client] <> 'Y'"), true},
        {QStringLiteral("[Inconnue] = 1"), false},
        {QStringLiteral("[Qte] > "), false},
        {nested("(", 64, ")"), true},
        {nested("(", 65, ")"), false},
        {nested("(", 200000, ")"), false},
        {nested("not not ", 32, ""), true},
        {nested("not ", 200000, ""), false},
        {QStringLiteral("(").repeated(200000), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rules.Evaluer(c.Expression, 0), c.Holds) << c.Expression.left(60).toStdString();
}

// A user's stored rules are a blob anyone may have damaged: whatever it holds, reading fails with
// one French message and the rules in place stay.
TEST(GridConditionalRulesStream, DamagedRulesAreRefusedAndTheRulesKept) {
    // Storing and reading rules needs no view, so none is given.
    TGridConditionalRules rules(nullptr);
    rules.Add({QStringLiteral("[QTE] < 0"), QColor(Qt::red), QColor()});
    const QByteArray saved = rules.SaveRulesToStream();
    // In order: a number too large for a double, an array element that is not an object, an object
    // where an array is expected, text cut off in the middle, and 600 arrays opened and never
    // closed.
    for (const QByteArray &bad :
         {QByteArray("[{\"expression\":1E400}]"), QByteArray("[1]"), QByteArray("{\"expression\":\"x\"}"),
          QByteArray("[{\"expression\":"), QByteArray("[").repeated(600)}) {
        try {
            rules.LoadRulesFromStream(bad);
            ADD_FAILURE() << "accepted " << bad.left(40).toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Règles de mise en forme illisibles"));
        }
        // Compares the serialised form, so any change in count, order, expression or colour would
        // show, after each refused text and not just the last.
        EXPECT_EQ(rules.SaveRulesToStream(), saved);
    }
    // A member of another kind reads as empty, as an absent one does.
    rules.LoadRulesFromStream("[{\"expression\":\"[A] = 1\",\"fond\":7}]");
    // A successful reading replaces the rules instead of adding to them: the one added at the
    // start is gone. The number 7 is not a colour text, so the background is left invalid while
    // the rule itself is accepted.
    ASSERT_EQ(rules.Count(), 1);
    EXPECT_FALSE(rules.Rules().front().Background.isValid());
}
