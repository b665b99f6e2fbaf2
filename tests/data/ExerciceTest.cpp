// The exercise record and the server-side context on a real dossier database: date bounds and
// checks, loading with its errors and rights, the read-only rule, context values with quotes and
// numbers, and the work session that follows the current exercise.

#include "data/KvExercice.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/FormatSettings.h"
#include "platform/Registry.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using DateTime::EncodeDate;
using DateTime::EncodeDateTime;

QString Raised(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<none>");
}

// An exercise record from 1 January to 31 December 2024, already loaded.
TExerciceDatePeriode Annee2024() {
    TExerciceDatePeriode e;
    // The id is what makes the record count as loaded. Without one, its first use would copy the
    // session's exercise, and these tests run with no session and no database.
    e.FCodePeriode = TGUID::New();
    e.FDateDebPeriodeExercice = EncodeDate(2024, 1, 1);
    e.FDateFinPeriodeExercice = EncodeDate(2024, 12, 31);
    return e;
}

TEST(ExerciceDates, BoundsOfAPeriodFilter) {
    // ConvDateFin moves a date without a time to the last millisecond of its day, so a filter up
    // to 5 January takes in that whole day. A value that already has a time is kept, and 0 stays
    // 0. ConvDateDeb does the reverse and cuts the time off: 10:00 on 5 January becomes midnight.
    const TDateTime jan5 = EncodeDate(2024, 1, 5);
    EXPECT_DOUBLE_EQ(TExerciceDatePeriode::ConvDateFin(jan5), EncodeDateTime(2024, 1, 5, 23, 59, 59, 999));
    EXPECT_DOUBLE_EQ(TExerciceDatePeriode::ConvDateFin(EncodeDateTime(2024, 1, 5, 10, 0, 0)),
                     EncodeDateTime(2024, 1, 5, 10, 0, 0));
    EXPECT_EQ(TExerciceDatePeriode::ConvDateFin(0), 0);
    EXPECT_EQ(TExerciceDatePeriode::ConvDateDeb(EncodeDateTime(2024, 1, 5, 10, 0, 0)), jan5);

    TExerciceDatePeriode e = Annee2024();
    // Zero and negative dates are not brought to the exercise's bounds: both setters answer with
    // the same fixed value.
    EXPECT_EQ(e.SetDateDeb(0), -700000);
    EXPECT_EQ(e.SetDateFin(-1), -700000);
    EXPECT_DOUBLE_EQ(e.SetDateFin(jan5), EncodeDateTime(2024, 1, 5, 23, 59, 59, 999));
    // A date past the end is brought back to FDateFinPeriodeExercice exactly as stored, at
    // midnight, while 5 January, inside the exercise, was extended to 23:59:59.999.
    EXPECT_EQ(e.SetDateFin(EncodeDate(2025, 2, 3)), EncodeDate(2024, 12, 31));
    EXPECT_EQ(e.SetDateDeb(EncodeDate(2023, 12, 1)), EncodeDate(2024, 1, 1));
    EXPECT_EQ(e.SetDateDeb(jan5), jan5);

    // With an id but no dates there is nothing to clamp to: 1990 and 2090 pass through, and the
    // end date still gets its last millisecond.
    TExerciceDatePeriode open;
    open.FCodePeriode = TGUID::New();
    EXPECT_EQ(open.SetDateDeb(EncodeDate(1990, 1, 1)), EncodeDate(1990, 1, 1));
    EXPECT_DOUBLE_EQ(open.SetDateFin(EncodeDate(2090, 1, 1)), EncodeDateTime(2090, 1, 1, 23, 59, 59, 999));
}

TEST(ExerciceDates, ChecksOfAnEntryDate) {
    TExerciceDatePeriode e = Annee2024();
    EXPECT_EQ(Raised([&] { e.CheckDateVaild(EncodeDate(2023, 12, 31)); }),
              QStringLiteral("La date 31/12/2023 est inférieure à la date début de l'éxercice: 01/01/2024"));
    // The end is compared with its time: 31 December at 10:30 lies after the stored midnight and
    // is refused, although it is the last day. The message shows the time when there is one,
    // unlike the date-only message above.
    EXPECT_EQ(
        Raised([&] { e.CheckDateVaild(EncodeDateTime(2024, 12, 31, 10, 30, 0)); }),
        QStringLiteral("La date 31/12/2024 10:30:00 est supérieure à la date fin de l'éxercice: 31/12/2024"));
    EXPECT_EQ(Raised([&] { e.CheckDateVaild(EncodeDate(2024, 6, 1)); }), QStringLiteral("<none>"));

    TExerciceDatePeriode open;
    open.FCodePeriode = TGUID::New();
    EXPECT_EQ(Raised([&] {
                  open.CheckDateVaild(EncodeDate(1900, 1, 1));
                  open.CheckDateVaild(EncodeDate(2200, 1, 1));
              }),
              QStringLiteral("<none>"));
}

// The group's rights on periods: listed ids get their attrib, the others 7.
class Droits : public IKvGroupRights {
public:
    std::map<TGUID, int> attrib;
    // The kind of component is ignored and the id alone decides, so a test has to fill in nothing
    // but the map.
    TAccessCompe AccessCompe(TCompoType, const TGUID &id) const override {
        TAccessCompe a = FullAccessCompe();
        if (auto it = attrib.find(id); it != attrib.end())
            a.Attrib = uint8_t(it->second);
        return a;
    }
    bool ActionInterdite(const QString &) const override { return false; }
    QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return {}; }
};

// Gives each test a dossier database with three known exercises, a registry file of its own and a
// new session object S. The order in SetUp matters: the registry is redirected and filled before
// InfoUserDossier() builds the session that reads it.
class Exercice : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A fatal failure or a skip in the base SetUp just returns here, so it has to be tested
        // before db is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry.ini")));
        {
            TRegistry r; // the configuration folder of the session made below
            r.OpenKey(TInfoUserDossier::CleRegistre, true);
            r.WriteString(QStringLiteral("CurrentPath"), FDir.filePath(QStringLiteral("conf")));
        }
        // Work sessions carry an exercise id in codeperiode_id, so they are deleted before the
        // exercises. The new rows cover three states: 2024 is active and open, 2023 is closed, and
        // 2025 is open but not active.
        db->ExecuteDirect(
            QStringLiteral("delete from sessioncontrol; delete from periodeclotures;"
                           "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
                           "('%1', 'Exercice 2024', '2024-01-01', '2024-12-31', true, false),"
                           "('%2', 'Exercice 2023', '2023-01-01', '2023-12-31', false, true),"
                           "('%3', 'Exercice 2025', '2025-01-01', '2025-12-31', false, false)")
                .arg(GuidToText(P2024), GuidToText(P2023), GuidToText(P2025)));
        S = InfoUserDossier();
    }
    // GoogleTest runs this even when SetUp returned early, so it must also work when S was not
    // made. The session is released first, while the connection and the registry file it was built
    // on are still in place.
    void TearDown() override {
        LibererInfoUserDossier();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
        TRegistry::SetStorageFile(QString());
    }

    // Asks the server itself for a setting, without going through S, so a test can tell what the
    // server holds from what the session remembers.
    QString Setting(const QString &name) {
        TKvPgSql q(nullptr);
        q.SetDatabase(db.get());
        // The second argument, true, makes current_setting return null for an unknown name instead
        // of raising. The coalesce turns that null into a visible text, distinct from an empty
        // value.
        q.SQL().SetText(QStringLiteral("select coalesce(current_setting(:n, true), '<null>')"));
        q.Params().ParamByName(QStringLiteral("n"))->SetAsString(name);
        q.Execute();
        return q.AsString(0);
    }

    // The user row of the dossier for the connection's role (the test user's), so that work
    // sessions can be opened.
    TGUID AddUserForTheRole() {
        TKvPgSql q(nullptr);
        q.SetDatabase(db.get());
        q.SQL().SetText(QStringLiteral("select public.get_current_user_id()"));
        q.Execute();
        return q.AsUuid(0);
    }

    // GoogleTest builds a new fixture for each test, so the ids differ between tests but stay the
    // same between the inserted rows and the expectations of one test.
    const TGUID P2024 = TGUID::New(), P2023 = TGUID::New(), P2025 = TGUID::New();
    QTemporaryDir FDir;
    // Not owned by the fixture: LibererInfoUserDossier() ends the object, and the pointer must
    // then be fetched again with InfoUserDossier().
    TInfoUserDossier *S = nullptr;
};

TEST_F(Exercice, LoadingSetsTheServersCurrentExercise) {
    TExerciceDatePeriode e;
    e.Init(P2024);
    EXPECT_EQ(e.FCodePeriode, P2024);
    EXPECT_EQ(e.FNomPeriodeExercice, QStringLiteral("Exercice 2024"));
    EXPECT_EQ(e.FDateDebPeriodeExercice, EncodeDate(2024, 1, 1));
    EXPECT_EQ(e.FDateFinPeriodeExercice, EncodeDate(2024, 12, 31));
    EXPECT_TRUE(e.FActifPeriodeExercice);
    EXPECT_FALSE(e.ReadOnly());
    // Init does more than fill the record: it also moves the server's current exercise, which the
    // refusals below must leave alone.
    EXPECT_EQ(Setting(QStringLiteral("velmor.codeperiode")), GUIDToString(P2024));

    const TGUID unknown = TGUID::New();
    EXPECT_EQ(Raised([&] { e.Init(unknown); }),
              QStringLiteral("Code periode incorrect ") + GUIDToString(unknown));
    EXPECT_EQ(e.FCodePeriode, P2024) << "a failed load leaves the record as it was";

    auto droits = std::make_shared<Droits>();
    // With these rights, 0 makes Init refuse the exercise, and 8 lets it be read but makes
    // ReadOnly() true although the 2024 row is not closed.
    droits->attrib[P2025] = 0;
    droits->attrib[P2024] = 8;
    SessionRights::SetGroup(droits);
    EXPECT_EQ(Raised([&] { e.Init(P2025); }),
              QStringLiteral("Accès à l'exercice ") + GUIDToString(P2025) + QStringLiteral(" non autorisé"));
    EXPECT_EQ(Setting(QStringLiteral("velmor.codeperiode")), GUIDToString(P2024));
    // The record was loaded before the group was set, so ReadOnly() has to consult the rights in
    // force when it is called.
    EXPECT_TRUE(e.ReadOnly()) << "read-only rights on an open exercise";

    TExerciceDatePeriode closed;
    closed.Init(P2023);
    // With the map empty every exercise gets full rights, which leaves the closed flag of 2023 as
    // the reason for ReadOnly().
    droits->attrib.clear();
    EXPECT_TRUE(closed.ReadOnly()) << "a closed exercise";
}

TEST_F(Exercice, ARecordOnTheSessionsExerciseIsACopyAndAnotherMovesOnlyTheServer) {
    S->SetCodePeriode(P2024); // no user: no work session is opened
    EXPECT_EQ(S->Nomperiode(), QStringLiteral("Exercice 2024"));
    // The row is renamed after the session has read it. A record that read the table again would
    // show the new name, and a copy of the session's exercise keeps the old one.
    db->ExecuteDirect(
        QStringLiteral("update periodeclotures set nom = 'renommé' where id = '%1'").arg(GuidToText(P2024)));

    TExerciceDatePeriode copie; // an unloaded record becomes the session's exercise on first use
    EXPECT_EQ(copie.SetDateFin(EncodeDate(2030, 1, 1)), EncodeDate(2024, 12, 31));
    EXPECT_EQ(copie.FNomPeriodeExercice, QStringLiteral("Exercice 2024")) << "copied, not read again";

    TExerciceDatePeriode autre;
    // From here the two sides differ on purpose: the server is on 2025 while the session object
    // still answers 2024.
    autre.Init(P2025);
    EXPECT_EQ(Setting(QStringLiteral("velmor.codeperiode")), GUIDToString(P2025));
    EXPECT_EQ(S->CodePeriode(), P2024) << "the session keeps its exercise";
}

TEST_F(Exercice, TheCurrentExerciseIsReadBackFromTheServer) {
    // The session has no exercise yet, so CodePeriode() has to take the id from the server's
    // context and load the matching row for its name.
    S->SetContext(QStringLiteral("CODEPERIODE"), GUIDToString(P2025));
    EXPECT_EQ(S->CodePeriode(), P2025);
    EXPECT_EQ(S->Nomperiode(), QStringLiteral("Exercice 2025"));
    // The first session object now has 2025 as its exercise. A new one is needed to see what
    // reading an unusable value gives: an empty id, and no error.
    LibererInfoUserDossier();
    S = InfoUserDossier();
    S->SetContext(QStringLiteral("CODEPERIODE"), QStringLiteral("pas un id"));
    EXPECT_TRUE(S->CodePeriode().IsEmpty());
}

TEST_F(Exercice, ContextValuesRoundTrip) {
    // The text holds a single quote, double quotes and a complete statement after a closing
    // bracket. Pasted into SQL unescaped it would break the call or start the pause, so getting it
    // back unchanged shows that it travels as plain data.
    const QString tricky = QStringLiteral("l'été \"x\"'); select pg_sleep(5); --");
    S->SetContext(QStringLiteral("CATCLIENT_DEFAULT"), tricky);
    EXPECT_EQ(S->getContext(QStringLiteral("CATCLIENT_DEFAULT")).toString(), tricky);
    EXPECT_EQ(Setting(QStringLiteral("velmor.catclient_default")), tricky);

    // The separator is global to the process, so it is put back right after the write, before any
    // expectation. Writing "Taux" and reading "TAUX" also shows that the case of a name does not
    // count.
    const QChar old = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    S->SetContext(QStringLiteral("Taux"), 1.5);
    FormatSettings().DecimalSeparator = old;
    EXPECT_EQ(S->getContext(QStringLiteral("TAUX")).toString(), QStringLiteral("1.5"))
        << "a point whatever the regional separator";
    S->SetContext(QStringLiteral("n"), qlonglong(-42));
    EXPECT_EQ(Setting(QStringLiteral("velmor.n")), QStringLiteral("-42"));
    S->SetContext(QStringLiteral("d"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(Setting(QStringLiteral("velmor.d")), QStringLiteral("2024/03/05 14:07:09"));
    S->SetContext(QStringLiteral("b"), true);
    EXPECT_EQ(Setting(QStringLiteral("velmor.b")), QStringLiteral("True"));

    S->SetContext(QStringLiteral("CATCLIENT_DEFAULT"), QVariant());
    EXPECT_TRUE(S->getContext(QStringLiteral("CATCLIENT_DEFAULT")).isNull()) << "empty reads as null";
    EXPECT_TRUE(S->getContext(QStringLiteral("JAMAIS_ECRIT")).isNull());

    // A setting local to the transaction would be gone after the commit, so the value is read
    // after it.
    db->ExecuteDirect(QStringLiteral("begin"));
    S->SetContext(QStringLiteral("IDCESSION"), GUIDToString(P2023));
    db->ExecuteDirect(QStringLiteral("commit"));
    EXPECT_EQ(S->GetIDCessionFromServer(), P2023) << "session scope: kept after the transaction";

    // This has to stay the last step, because S can no longer reach the dossier once the accessor
    // is cleared.
    DatabaseAccessor = nullptr;
    S->SetContext(QStringLiteral("x"), 1); // no dossier connection: nothing
    EXPECT_TRUE(S->getContext(QStringLiteral("x")).isNull());
}

TEST_F(Exercice, WorkSessionFollowsTheExercise) {
    // The user must be known before the exercise is set: with a user, SetCodePeriode also opens a
    // work session, as a row of sessioncontrol.
    S->SetIDUser(AddUserForTheRole());
    S->InfoUser().FNom = QStringLiteral("Martin");
    S->InfoUser().Fusername = QStringLiteral("MARTIN");
    S->SetCodePeriode(P2024);
    const TGUID session = S->IDCession();
    ASSERT_FALSE(session.IsEmpty());
    EXPECT_EQ(Setting(QStringLiteral("velmor.idcession")), GUIDToString(session));
    {
        TKvPgSql q(nullptr);
        q.SetDatabase(db.get());
        q.SQL().SetText(
            QStringLiteral("select nocession, codeperiode_id from sessioncontrol where id = :id"));
        q.Params().ParamByName(QStringLiteral("id"))->SetAsGuid(session);
        q.Execute();
        ASSERT_FALSE(q.Eof());
        // The row's label starts with FNom, whereas the error message further down names the user
        // by Fusername.
        EXPECT_TRUE(q.AsString(0).startsWith(QStringLiteral("Martin ("))) << q.AsString(0).toStdString();
        EXPECT_EQ(q.AsUuid(1), P2024);
    }
    // With the rows gone, a second opening would have to create a new work session. The unchanged
    // id shows that setting 2024 again does nothing.
    db->ExecuteDirect(QStringLiteral("delete from sessioncontrol"));
    S->SetCodePeriode(P2024);
    EXPECT_EQ(S->IDCession(), session) << "the same exercise does not reopen the work session";

    // A work session that cannot be opened brings the previous exercise back.
    db->ExecuteDirect(QStringLiteral("delete from utilisateurs"));
    // The exercise changes before the work session is opened, so a failure there has to undo
    // everything: the id, the name, the server's setting and the work session's id are each
    // checked to be those of 2024.
    EXPECT_EQ(Raised([this] { S->SetCodePeriode(P2025); }),
              QStringLiteral("Aucune session de contrôle pour l'utilisateur MARTIN"));
    EXPECT_EQ(S->CodePeriode(), P2024);
    EXPECT_EQ(S->Nomperiode(), QStringLiteral("Exercice 2024"));
    EXPECT_EQ(Setting(QStringLiteral("velmor.codeperiode")), GUIDToString(P2024));
    EXPECT_EQ(S->IDCession(), session);

    // Without the replication node identity the failure is not an error.
    S->SetSymIdentiteAbsente(true);
    // The user row is still missing, so the opening fails as before, but now the move to 2025 is
    // kept.
    S->SetCodePeriode(P2025);
    EXPECT_EQ(S->CodePeriode(), P2025);
}

} // namespace
