// The field-sales session record over a real dossier, offscreen: the rule refusing a new session
// while the last one is not validated, the generated label, the situation written from the dates,
// the delete guards, "Clôturer" and "Fermer la session", the silent drop of an empty new record,
// the session a control window starts on and the group's right on writing sessions.

#include "partners/FicheSessionControle.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Periode is the current exercise, because SetUp puts it in velmor.codeperiode. Ancienne is the
// earlier one, and S4 alone belongs to it.
const char *const Periode = "0190eeee-0000-7000-8009-000000000001";
const char *const Ancienne = "0190eeee-0000-7000-8009-000000000002";
const char *const Vendeur = "0190eeee-0000-7000-8001-000000000001"; // name empty: shown by username
// Has a name but no store and starts without any session, so it serves as the user nothing blocks.
const char *const Autre = "0190eeee-0000-7000-8001-000000000002";
const char *const Magasin = "0190eeee-0000-7000-8004-000000000001";
const char *const S1 = "0190eeee-0000-7000-8010-000000000001"; // in progress, nothing recorded
const char *const S2 = "0190eeee-0000-7000-8010-000000000002"; // one document
const char *const S3 = "0190eeee-0000-7000-8010-000000000003"; // one deleted document
const char *const S4 = "0190eeee-0000-7000-8010-000000000004"; // earlier exercise, not validated

// The order matters. Rows tied to a session go before the sessions, and the connected user is
// recreated before them because get_current_user_id() has to find a row to fill iduser_id. No
// situation is sent, so the table sets it from the dates. The store is not deleted beforehand,
// hence ON CONFLICT DO NOTHING.
const char *const Sql =
    "SET client_min_messages = warning;"
    "DELETE FROM facture WHERE idcession_id::text LIKE '0190eeee%';"
    "DELETE FROM visitecli; DELETE FROM localisation; DELETE FROM journal WHERE idcession_id IS NOT NULL;"
    "DELETE FROM sessioncontrol;"
    "DELETE FROM utilisateurs WHERE username = current_user OR id::text LIKE '0190eeee%';"
    "INSERT INTO utilisateurs (username, nom, controleurcession) VALUES (current_user, 'Contrôleur', true);"
    "INSERT INTO magazin (id, nom) VALUES ('0190eeee-0000-7000-8004-000000000001', 'Dépôt Est') "
    "ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO utilisateurs (id, username, nom, actif, mag_id) VALUES"
    " ('0190eeee-0000-7000-8001-000000000001', 'VENDEUR1', ' ', true, "
    "'0190eeee-0000-7000-8004-000000000001'),"
    " ('0190eeee-0000-7000-8001-000000000002', 'VENDEUR2', 'Nadia Ferhat', true, NULL);"
    "INSERT INTO sessioncontrol (id, iduser_id, codeperiode_id, nocession, utilisateur_id, datedeb, "
    "datecreation)"
    " SELECT v.id::uuid, public.get_current_user_id(), v.p::uuid, v.n, "
    "'0190eeee-0000-7000-8001-000000000001', "
    "        v.d::timestamp, v.c::timestamp FROM (VALUES"
    " ('0190eeee-0000-7000-8010-000000000001', '0190eeee-0000-7000-8009-000000000001', 'S1', '2026-03-01 "
    "08:00',"
    "  '2026-03-01 08:00'),"
    " ('0190eeee-0000-7000-8010-000000000002', '0190eeee-0000-7000-8009-000000000001', 'S2', '2026-02-01 "
    "08:00',"
    "  '2026-02-01 08:00'),"
    " ('0190eeee-0000-7000-8010-000000000003', '0190eeee-0000-7000-8009-000000000001', 'S3', NULL,"
    "  '2026-01-01 08:00'),"
    " ('0190eeee-0000-7000-8010-000000000004', '0190eeee-0000-7000-8009-000000000002', 'S4', '2025-05-01 "
    "08:00',"
    "  '2025-05-01 08:00')) v(id, p, n, d, c);"
    "INSERT INTO facture (id, typex, codeperiode_id, idcession_id, numfact, datesuppression) VALUES"
    " ('0190eeee-0000-7000-8020-000000000001', 1, '0190eeee-0000-7000-8009-000000000001',"
    "  '0190eeee-0000-7000-8010-000000000002', 'F1', NULL),"
    " ('0190eeee-0000-7000-8020-000000000002', 1, '0190eeee-0000-7000-8009-000000000001',"
    "  '0190eeee-0000-7000-8010-000000000003', 'F2', now());";

// Forbids the one action that governs writing sessions.
class GroupeSansSessions : public FakeGroup {
public:
    // Only this one action is forbidden, so a refusal in the test that uses this group can come
    // only from the session right.
    bool ActionInterdite(const QString &AAction) const override {
        return AAction == SessionControle::DroitSessions;
    }
};

} // namespace

// Each test starts from the same four sessions, since SetUp deletes and reinserts them. A test may
// therefore change or delete rows without restoring them for the next one.
class FicheSessionControle : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only. Without
        // this check the fixture SQL would still run, on a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Sql));
        // SET lasts as long as the connection. New sessions take their exercise from this value,
        // and the rule on adding a session looks only at that exercise.
        db->ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(Periode)));
        // The group is shared state outside the fixture. It is reset here and in TearDown so that
        // a group installed by one test does not reach another.
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        // The window goes before the base class tears down the dossier it works on. If the test
        // already deleted it, the QPointer is null and the delete does nothing.
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // An empty AId opens a new record, and AUser then presets its user. The returned frame lives
    // only as long as its window. A second call overwrites the pointer without deleting the
    // earlier window, so a test that opens several deletes each one first.
    TFrKvFicheSessionControle *Ouvrir(const TGUID &AId, const TGUID &AUser = TGUID::Empty()) {
        TFicheSessionControleInfoParams p;
        p.SetId(AId);
        p.Utilisateur = AUser;
        window = TFoBase::Create<TFoKvFicheSessionControle>(
            nullptr, &p, false, InfoParamsClassOf<TFicheSessionControleInfoParams>());
        return window->FicheFrame();
    }
    // Returns the first column of the first row as text. The "<aucune>" marker tells a missing row
    // from a row whose value is empty.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // AColonnes goes into the SQL as is, so it can hold expressions as well as column names.
    // concat_ws skips nulls together with their separator, so a null date would shift the result.
    // That is why callers ask for "datefin IS NULL" and get t or f.
    QString Session(const char *AId, const char *AColonnes) {
        return Valeur(QStringLiteral("SELECT concat_ws('|', %1) FROM sessioncontrol WHERE id = '%2'")
                          .arg(QLatin1String(AColonnes), QLatin1String(AId)));
    }
    // SauverFiche gives no result here; success is read from the error flag it leaves in the
    // parameters.
    static bool Sauver(TFrKvFicheSessionControle *f) {
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }

    TErreursEnregistrees erreurs;
    // A QPointer becomes null when the window is destroyed, which lets a test delete it early and
    // TearDown delete it again.
    QPointer<TFoKvFicheSessionControle> window;
};

TEST_F(FicheSessionControle, ANewSessionIsRefusedWhileTheUsersLastOfTheCurrentExerciseIsNotValidated) {
    {
        TScriptedPrompts prompts;
        // Without a user the answer is no, but silently: the empty script and the check below make
        // sure nothing is asked.
        EXPECT_FALSE(PeutAjouterSession(TGUID::Empty()));
        EXPECT_TRUE(prompts.Asked().isEmpty()) << "no user: no message";
        EXPECT_TRUE(PeutAjouterSession(G(Autre))) << "a user without session";
    }
    {
        // S1 is the latest created of the user's unvalidated sessions: it is the one named.
        TScriptedPrompts prompts({TPromptResult::OK});
        // S1, S2 and S3 are all unvalidated in the current exercise, created in March, February
        // and January 2026. One message is expected, not one per session.
        EXPECT_FALSE(PeutAjouterSession(G(Vendeur)));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(
            prompts.Asked()[0].Text,
            QStringLiteral("Impossible d'ajouter une nouvelle session pour cet utilisateur.\rLa session << "
                           "S1 >> n'a pas été fermée par le contrôleur."));
    }
    // Validated in the current exercise; S4, of an earlier exercise, does not block.
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET situation = 3 WHERE codeperiode_id = '%1'")
                          .arg(QLatin1String(Periode)));
    TScriptedPrompts prompts;
    // The update above wrote only the situation and left datefin null, so the rule has to accept
    // the stored situation 3 by itself.
    EXPECT_TRUE(PeutAjouterSession(G(Vendeur)));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(FicheSessionControle, TheLabelOfANewSessionIsTheUsersNameAndTheTimeCutTo50) {
    const TDateTime t = DateTime::EncodeDateTime(2026, 3, 4, 9, 5, 0, 0);
    // The name is trimmed, then followed by a space and the time in parentheses. With no name the
    // leading space goes too, as the next check shows.
    EXPECT_EQ(SessionControle::LibelleNouvelleSession(QStringLiteral("  Nadia "), t),
              QStringLiteral("Nadia (04/03/2026 09:05)"));
    EXPECT_EQ(SessionControle::LibelleNouvelleSession(QString(), t), QStringLiteral("(04/03/2026 09:05)"));
    // The time part takes 19 characters with its space, so 60 + 19 = 79 are cut to 50 and only the
    // name is left. A name of up to 31 characters keeps the whole time.
    const QString longue = SessionControle::LibelleNouvelleSession(QString(60, QLatin1Char('x')), t);
    EXPECT_EQ(longue, QString(50, QLatin1Char('x')));

    // A user with an empty name gets the user name; the store comes from the user.
    TFrKvFicheSessionControle *f = Ouvrir(TGUID::Empty(), G(Vendeur));
    // The stored name is a single blank, not an empty string, so the fallback to the user name has
    // to apply to blank names too. Only the start is compared because the rest is the current
    // time.
    EXPECT_TRUE(f->Session().FieldByName(QStringLiteral("NOCESSION"))->AsString().startsWith("VENDEUR1 ("));
    EXPECT_EQ(f->Session().FieldByName(QStringLiteral("MAG_ID"))->AsGuid(), G(Magasin));
    EXPECT_EQ(f->Utilisateurs()->currentText(), QStringLiteral("VENDEUR1"));
    EXPECT_EQ(f->Session().FieldByName(QStringLiteral("SITUATION"))->AsInteger(), 1);
    // isVisibleTo tells whether the button would show if the window did, so the check holds even
    // when the window itself is not on screen.
    EXPECT_FALSE(f->btCloturer()->isVisibleTo(window)) << "a new session has neither closing button";
    EXPECT_FALSE(f->Utilisateurs()->ReadOnly());

    // Saved: the controller is the connected user, the exercise the current one, the situation 1.
    ASSERT_TRUE(Sauver(f));
    // The record was opened with an empty id; the save has to put the new row's id back into the
    // parameters, and the query below depends on it.
    const TGUID id = f->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    const QString cle = GuidToText(id).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    // The controller comparison comes back as t. left(nocession, 9) keeps "VENDEUR1" and its
    // space, and drops the time, which changes from run to run.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('|', situation, codeperiode_id, iduser_id = "
                                    "public.get_current_user_id(), left(nocession, 9)) FROM sessioncontrol "
                                    "WHERE id = '%1'")
                         .arg(cle)),
              QStringLiteral("1|%1|t|VENDEUR1 ").arg(QLatin1String(Periode)));
    EXPECT_TRUE(f->btCloturer()->isVisibleTo(window));
    EXPECT_TRUE(f->Utilisateurs()->ReadOnly()) << "the user of a saved session is fixed";
    EXPECT_EQ(window->windowTitle().left(21), QStringLiteral("Session de contrôle :"));
}

TEST_F(FicheSessionControle, AnUntouchedNewRecordWithoutUserIsDroppedOnSave) {
    TFrKvFicheSessionControle *f = Ouvrir(TGUID::Empty());
    EXPECT_TRUE(f->isEmpty());
    // With no user the generated label is just the time in parentheses. The record still counts as
    // empty, so prefilled values must not count as something the user entered.
    EXPECT_EQ(f->Session().FieldByName(QStringLiteral("NOCESSION"))->AsString().left(1), QStringLiteral("("));
    const QString avant = Valeur(QStringLiteral("SELECT count(*) FROM sessioncontrol"));
    TScriptedPrompts prompts;
    f->SauverFiche();
    // Dropping the record is not an error: the flag stays clear, the row count does not change and
    // no message appears.
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM sessioncontrol")), avant);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(FicheSessionControle, EverySaveWritesTheSituationFromTheDatesAndTheTableDoesOnInsert) {
    struct TCas {
        // Which of the three dates are filled, and the situation expected from them. An end date
        // alone gives 3, while a closing date without a start still gives 0.
        bool Debut, Cloture, Fin;
        const char *Situation;
    };
    TFrKvFicheSessionControle *f = Ouvrir(G(S1));
    for (const TCas &c :
         {TCas{false, false, false, "0"}, TCas{true, false, false, "1"}, TCas{false, true, false, "0"},
          TCas{true, true, false, "2"}, TCas{false, false, true, "3"}, TCas{true, true, true, "3"}}) {
        TKvPgDataSet &ds = f->Session();
        ds.Edit();
        // All three fields are set or cleared in every case, so nothing carries over from the
        // previous case although the same record is saved six times.
        for (auto [champ, rempli] : {std::pair{"DATEDEB", c.Debut}, std::pair{"DATEUSERCLOTURE", c.Cloture},
                                     std::pair{"DATEFIN", c.Fin}}) {
            if (rempli)
                ds.FieldByName(QLatin1String(champ))
                    ->SetAsDateTime(DateTime::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
            else
                ds.FieldByName(QLatin1String(champ))->Clear();
        }
        // The fields are set by code and not typed in an editor, so the record is marked by hand
        // as changed by the user before the save.
        f->SetModifiedByUser(true);
        ASSERT_TRUE(Sauver(f));
        EXPECT_EQ(Session(S1, "situation"), QLatin1String(c.Situation)) << c.Debut << c.Cloture << c.Fin;
        // The situation digit is the index into the list: "2" picks "Clôturée par l'utilisateur".
        EXPECT_EQ(f->lbSituation()->text(),
                  QStringList({"Nouvelle", "En cours", "Clôturée par l'utilisateur",
                               "Fermée par le contrôleur"})[QString::fromLatin1(c.Situation).toInt()]);
    }
    // The table computes it on insert too, whatever the writer sends, and wants a controller.
    db->ExecuteDirect(QStringLiteral("INSERT INTO sessioncontrol (id, nocession, utilisateur_id, datedeb, "
                                     "dateusercloture, situation) VALUES "
                                     "('0190eeee-0000-7000-8010-000000000009', 'S9', '%1', now(), now(), 0)")
                          .arg(QLatin1String(Autre)));
    // The insert sent situation 0 with a start and a closing date, and the row holds 2: the table
    // ignores the value sent.
    EXPECT_EQ(Session("0190eeee-0000-7000-8010-000000000009", "situation"), QStringLiteral("2"));
    // This comes last because it removes the row of the connected user. The controller can then no
    // longer be found, and an insert that does not name one has to fail.
    VelmorTest::ExecFixture(*db, QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user"));
    EXPECT_THROW(
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO sessioncontrol (nocession, utilisateur_id) VALUES ('S10', '%1')")
                .arg(QLatin1String(Autre))),
        std::exception);
}

TEST_F(FicheSessionControle, CloturerAndFermerFillOnlyTheMissingDates) {
    TFrKvFicheSessionControle *f = Ouvrir(G(S1));
    EXPECT_TRUE(f->btCloturer()->isEnabled());
    f->btCloturerClick();
    // S1 already had a start date, so it is kept and only the closing date is added. The end date
    // stays null, which gives situation 2.
    EXPECT_EQ(Session(S1, "situation, datedeb, dateusercloture IS NOT NULL, datefin IS NULL"),
              QStringLiteral("2|2026-03-01 08:00:00|t|t"));
    EXPECT_FALSE(f->btCloturer()->isEnabled());
    EXPECT_TRUE(f->btFermer()->isEnabled());
    // Kept as text so that the final check can prove that "Fermer la session" leaves an existing
    // closing date unchanged.
    const QString cloture = Session(S1, "dateusercloture");

    {
        TScriptedPrompts prompts({TPromptResult::No});
        // Answering No must leave the row as it was, still at situation 2, so that the second
        // click starts from the same state.
        f->btFermerClick();
        EXPECT_EQ(Session(S1, "situation"), QStringLiteral("2")) << "validation declined";
    }
    TScriptedPrompts prompts({TPromptResult::Yes});
    f->btFermerClick();
    EXPECT_EQ(Session(S1, "situation, datedeb, dateusercloture, datefin IS NOT NULL"),
              QStringLiteral("3|2026-03-01 08:00:00|%1|t").arg(cloture));
    EXPECT_FALSE(f->btFermer()->isEnabled());
    EXPECT_EQ(f->lbSituation()->text(), QStringLiteral("Fermée par le contrôleur"));
}

TEST_F(FicheSessionControle, ASessionIsDeletedOnlyWithoutAnyActivity) {
    {
        // One document: refused with the count.
        TFrKvFicheSessionControle *f = Ouvrir(G(S2));
        EXPECT_EQ(f->lbOperations()->text(), QStringLiteral("1 opération(s)"));
        // Only an OK is scripted: the refusal comes at once, with no confirmation asked first.
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_FALSE(f->SupprimerFiche());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Cette session porte 1 opération(s) : elle ne peut pas être supprimée."));
        // The window is deleted before the next Ouvrir, which would otherwise replace the pointer
        // and leave this window behind.
        delete window.data();
    }
    const QString refus =
        QStringLiteral("Cette session a une activité enregistrée (documents supprimés, journal, "
                       "visites ou positions GPS) : elle ne peut pas être supprimée.");
    {
        // A deleted document alone: no operation, yet activity.
        TFrKvFicheSessionControle *f = Ouvrir(G(S3));
        // S3 has only F2, whose deletion date is set. The operation count ignores it, but the
        // check on deletion does not.
        EXPECT_EQ(f->NbOperations(), 0);
        EXPECT_FALSE(f->Supprimable());
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_FALSE(f->SupprimerFiche());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, refus);
        delete window.data();
    }
    {
        // A visit recorded after the record was read: the delete removes nothing and says so.
        TFrKvFicheSessionControle *f = Ouvrir(G(S1));
        EXPECT_TRUE(f->Supprimable());
        // The row is added behind the open record, which still believes it can be deleted. The
        // check therefore has to be made again at the moment of the delete. Yes answers the
        // confirmation and OK the refusal that follows.
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO visitecli (idcession_id) VALUES ('%1')").arg(QLatin1String(S1)));
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        EXPECT_FALSE(f->SupprimerFiche());
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[1].Text, refus);
        EXPECT_EQ(Session(S1, "nocession"), QStringLiteral("S1"));
        // The refused delete reads the record again, so the frame now knows about the visit and
        // still shows S1.
        EXPECT_FALSE(f->Supprimable()) << "read again";
        EXPECT_EQ(f->Session().FieldByName(QStringLiteral("NOCESSION"))->AsString(), QStringLiteral("S1"));
        // Removes the only activity of S1, so that the last block can delete it.
        db->ExecuteDirect(QStringLiteral("DELETE FROM visitecli"));
        delete window.data();
    }
    TFrKvFicheSessionControle *f = Ouvrir(G(S1));
    TScriptedPrompts prompts({TPromptResult::Yes});
    EXPECT_TRUE(f->SupprimerFiche());
    // The marker, and not an empty label, proves that the row itself is gone.
    EXPECT_EQ(Session(S1, "nocession"), QStringLiteral("<aucune>"));
}

TEST_F(FicheSessionControle, NouvelleSessionSavesFirstAndFollowsTheRule) {
    TFrKvFicheSessionControle *f = Ouvrir(G(S1));
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        window->bKvddClick();
        ASSERT_EQ(prompts.Asked().size(), 1) << "S1 is not validated";
        // After the refusal the window stays on S1 and no new record is started.
        EXPECT_EQ(f->InfoParams()->Id(), G(S1));
    }
    // Written directly in the table while S1 stays open in the window, so the rule has to read the
    // database and not the record on screen.
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET situation = 3"));
    TScriptedPrompts prompts;
    window->bKvddClick();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // An empty id and dsInsert mean that a new record is open but not yet saved. It takes over the
    // user of the session that was on screen.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    EXPECT_EQ(f->Session().State(), dsInsert);
    EXPECT_EQ(f->Session().FieldByName(QStringLiteral("UTILISATEUR_ID"))->AsGuid(), G(Vendeur));
}

TEST_F(FicheSessionControle, TheControlWindowStartsOnTheUnvalidatedSessionThenTheLatestStarted) {
    // A user without sessions gets an empty id.
    EXPECT_TRUE(SessionControle::SessionDuUtilisateur(G(Autre)).IsEmpty());
    // S3 (no start) and S1, S2 are open; S1 started last among them.
    EXPECT_EQ(SessionControle::SessionDuUtilisateur(G(Vendeur)), G(S1));
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET datefin = now() WHERE id IN ('%1', '%2')")
                          .arg(QLatin1String(S1), QLatin1String(S2)));
    // S4 is also still open, but it belongs to the earlier exercise and is not chosen. S3 is,
    // although it has no start date.
    EXPECT_EQ(SessionControle::SessionDuUtilisateur(G(Vendeur)), G(S3)) << "the one not validated";
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET datefin = now()"));
    // With every session ended, the start dates decide: S1 began on 1 March 2026, after S2 and S4,
    // and S3 has none.
    EXPECT_EQ(SessionControle::SessionDuUtilisateur(G(Vendeur)), G(S1)) << "then the latest started";
}

TEST_F(FicheSessionControle, WritingASessionNeedsTheGroupsRight) {
    // Installed after SetUp, which clears the group, and before the window opens. TearDown removes
    // it again.
    SessionRights::SetGroup(std::make_shared<GroupeSansSessions>());
    TFrKvFicheSessionControle *f = Ouvrir(G(S1));
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::Yes, TPromptResult::OK});
    f->btCloturerClick();
    EXPECT_EQ(Session(S1, "situation"), QStringLiteral("1"));
    // The exact number of messages is left open and only the first is checked. ASSERT stops the
    // test before an empty list is indexed.
    ASSERT_GE(prompts.Asked().size(), 1);
    EXPECT_TRUE(
        prompts.Asked()[0].Text.startsWith(QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit")))
        << prompts.Asked()[0].Text.toStdString();
    // Drops whatever the refused closing left pending in the record, so that the delete below is
    // tested by itself.
    f->Session().Cancel();
    f->SetModifiedByUser(false);
    // The same prompt object goes on recording, so the refusal of the delete shows as a count
    // higher than this one.
    const int avant = int(prompts.Asked().size());
    EXPECT_FALSE(f->SupprimerFiche());
    EXPECT_EQ(Session(S1, "nocession"), QStringLiteral("S1"));
    EXPECT_GT(prompts.Asked().size(), avant);
}
