// The session control window over a real dossier, offscreen: the session a window starts on,
// the notification filter, the header per situation, the lazy filling of tabs, the thirteen
// totals of a crafted session, the journal's union and time span, and the header actions.

#include "partners/ControleSession.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/SessionControleRegles.h"
#include "platform/FormatFloat.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// These ids are repeated as literals in the fixture SQL and must match it. They share the 0190ffff
// prefix, which the clean-up matches with LIKE '0190ffff%' in several tables, so a new id should
// keep it.
const char *const Periode = "0190ffff-0000-7000-8009-000000000001";
const char *const Vendeur = "0190ffff-0000-7000-8001-000000000001";
const char *const Autre = "0190ffff-0000-7000-8001-000000000002";
const char *const S = "0190ffff-0000-7000-8010-000000000001"; // in progress, on the tour
// Created a month before S for the same user, with no tour, no start date and no document, which
// leaves it free to be deleted.
const char *const SVide = "0190ffff-0000-7000-8010-000000000002";
const char *const Client1 = "0190ffff-0000-7000-8003-000000000001";

// One session with a sale partly paid, a client payment, a charge, a client order, a deleted sale,
// a stock exit, two visits (one deleted) and journal entries in and out of its span.
const char *const Sql =
    "SET client_min_messages = warning;"
    "DELETE FROM mvtstockart WHERE id::text LIKE '0190ffff%'; DELETE FROM listfacture WHERE id::text LIKE "
    "'0190ffff%';"
    "DELETE FROM facture WHERE id::text LIKE '0190ffff%';"
    "DELETE FROM visitecli; DELETE FROM localisation; DELETE FROM journal; DELETE FROM sessioncontrol;"
    "DELETE FROM saveparamfenetres;"
    "DELETE FROM listeprospecvente; DELETE FROM prospecvente; DELETE FROM periodeclotures;"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
    "('0190ffff-0000-7000-8009-000000000001', "
    "'Exercice 2026', '2026-01-01', '2026-12-31', true);"
    "DELETE FROM utilisateurs WHERE username = current_user OR id::text LIKE '0190ffff%';"
    "INSERT INTO utilisateurs (username, nom, controleurcession) VALUES (current_user, 'Contrôleur', true);"
    "INSERT INTO utilisateurs (id, username, nom, actif) VALUES"
    " ('0190ffff-0000-7000-8001-000000000001', 'VENDEUR', 'Mourad', true),"
    " ('0190ffff-0000-7000-8001-000000000002', 'AUTRE', 'Nadia', true);"
    "INSERT INTO catfacture (id, categorie, typex) VALUES"
    " ('0190ffff-0000-7000-8002-000000000001', 'Facture', 1), ('0190ffff-0000-7000-8002-000000000013', "
    "'Règlement', 13),"
    " ('0190ffff-0000-7000-8002-000000000015', 'Charge', 15), ('0190ffff-0000-7000-8002-000000000029', "
    "'Commande', 29)"
    " ON CONFLICT (id) DO NOTHING;"
    // sales and payments move the clients' main account
    "INSERT INTO catcomptecli (id, categorie) VALUES ('0190ffff-0000-7000-800c-000000000001', 'Principal')"
    " ON CONFLICT (id) DO NOTHING;"
    "DELETE FROM doccomptecli WHERE codecat_id = '0190ffff-0000-7000-800c-000000000001';"
    "INSERT INTO doccomptecli (codecat_id, catfact_id) VALUES"
    " ('0190ffff-0000-7000-800c-000000000001', '0190ffff-0000-7000-8002-000000000001'),"
    " ('0190ffff-0000-7000-800c-000000000001', '0190ffff-0000-7000-8002-000000000013');"
    "INSERT INTO client (id, codeclient, raisonsociale, typex) VALUES"
    " ('0190ffff-0000-7000-8003-000000000001', 'K1', 'ALPHA', 1), ('0190ffff-0000-7000-8003-000000000002', "
    "'K2', "
    "'BETA', 1)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO prospecvente (id, iduser_id, nom) VALUES ('0190ffff-0000-7000-8004-000000000001', "
    "public.get_current_user_id(), 'Tournée');"
    "INSERT INTO listeprospecvente (codeprospec_id, codecli_id, nordre) VALUES"
    " ('0190ffff-0000-7000-8004-000000000001', '0190ffff-0000-7000-8003-000000000001', 1);"
    "INSERT INTO sessioncontrol (id, codeperiode_id, nocession, utilisateur_id, codeprospec_id, datedeb, "
    "datecreation) VALUES"
    " ('0190ffff-0000-7000-8010-000000000001', '0190ffff-0000-7000-8009-000000000001', 'S', "
    "'0190ffff-0000-7000-8001-000000000001', '0190ffff-0000-7000-8004-000000000001', '2026-03-01 08:00', "
    "'2026-03-01 07:00'),"
    " ('0190ffff-0000-7000-8010-000000000002', '0190ffff-0000-7000-8009-000000000001', 'VIDE', "
    "'0190ffff-0000-7000-8001-000000000001', NULL, NULL, '2026-02-01 07:00');"
    "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, idcession_id, codecli_id, numfact, "
    "datefact, ttc, "
    "montantpaye, datesuppression)"
    " SELECT v.id::uuid, v.t, ('0190ffff-0000-7000-8002-0000000000' || lpad(v.t::text, 2, '0'))::uuid, "
    "'0190ffff-0000-7000-8009-000000000001', '0190ffff-0000-7000-8010-000000000001', v.c::uuid, v.n, "
    "'2026-03-01 10:00', v.ttc, v.paye, v.sup::timestamp FROM (VALUES"
    " ('0190ffff-0000-7000-8005-000000000001', 1, '0190ffff-0000-7000-8003-000000000001', 'F1', 1000, 400, "
    "NULL),"
    " ('0190ffff-0000-7000-8005-000000000002', 13, '0190ffff-0000-7000-8003-000000000001', 'R1', 300, 0, "
    "NULL),"
    " ('0190ffff-0000-7000-8005-000000000003', 15, NULL, 'C1', 150, 150, NULL),"
    " ('0190ffff-0000-7000-8005-000000000004', 29, '0190ffff-0000-7000-8003-000000000002', 'K1', 5000, 0, "
    "NULL),"
    " ('0190ffff-0000-7000-8005-000000000005', 1, '0190ffff-0000-7000-8003-000000000002', 'F9', 999, 0, "
    "'2026-03-02')) v(id, t, c, n, ttc, paye, sup);"
    // the sales' lines of an article that moves stock: the dossier writes their exits
    "INSERT INTO article (id, codearticle, designation, typex) VALUES "
    "('0190ffff-0000-7000-800a-000000000001', 'HUILE', 'Huile', 2) ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, quantite, prixuht, cump) "
    "VALUES"
    " ('0190ffff-0000-7000-8006-000000000001', 1, '0190ffff-0000-7000-8005-000000000001', "
    "'0190ffff-0000-7000-8009-000000000001', '0190ffff-0000-7000-800a-000000000001', 10, 80, 50),"
    " ('0190ffff-0000-7000-8006-000000000002', 1, '0190ffff-0000-7000-8005-000000000005', "
    "'0190ffff-0000-7000-8009-000000000001', '0190ffff-0000-7000-800a-000000000001', 7, 80, 50);"
    "INSERT INTO visitecli (idcession_id, codecli_id, datesuppression) VALUES"
    " ('0190ffff-0000-7000-8010-000000000001', '0190ffff-0000-7000-8003-000000000001', NULL),"
    " ('0190ffff-0000-7000-8010-000000000001', '0190ffff-0000-7000-8003-000000000002', now());"
    // the log of the session's past, in place of the rows the writes above just logged
    "DELETE FROM journal;"
    "INSERT INTO journal (id, datecreation, typetable, typeoper, iduser_id, uidtable, idcession_id, "
    "description) "
    "VALUES"
    // tagged with the session
    " ('0190ffff-0000-7000-8008-000000000001', '2026-03-01 09:00', 4, 3, "
    "'0190ffff-0000-7000-8001-000000000001',"
    "  '0190ffff-0000-7000-8003-000000000011', '0190ffff-0000-7000-8010-000000000001', 'tag'),"
    // untagged, the session's user, within its span (from its creation, before its start)
    " ('0190ffff-0000-7000-8008-000000000002', '2026-03-01 07:30', 4, 3, "
    "'0190ffff-0000-7000-8001-000000000001',"
    "  '0190ffff-0000-7000-8003-000000000012', NULL, 'dans'),"
    // untagged, before the span
    " ('0190ffff-0000-7000-8008-000000000003', '2026-03-01 06:00', 4, 3, "
    "'0190ffff-0000-7000-8001-000000000001',"
    "  '0190ffff-0000-7000-8003-000000000013', NULL, 'avant'),"
    // about the session row itself, by the controller
    " ('0190ffff-0000-7000-8008-000000000004', '2026-02-01 06:00', 7, 4, NULL, "
    "'0190ffff-0000-7000-8010-000000000001', NULL, 'session'),"
    // another user's, untagged, within the span
    " ('0190ffff-0000-7000-8008-000000000005', '2026-03-01 09:30', 4, 3, "
    "'0190ffff-0000-7000-8001-000000000002',"
    "  '0190ffff-0000-7000-8003-000000000014', NULL, 'autre');";

// Replaces the frame's two ways of opening another window by recording the id it was asked to
// open. A test can then check the target without a second window, while the rest of the frame runs
// unchanged.
class TFrControleEssai : public TFrKvControleSession {
public:
    using TFrKvControleSession::TFrKvControleSession;
    QList<TGUID> Documents, NouvellesSessions;

protected:
    void OuvrirDocument(const TGUID &AId) override { Documents << AId; }
    void OuvrirNouvelleSession(const TGUID &AUser) override { NouvellesSessions << AUser; }
};

class TFoControleEssai : public TFoKvControleSession {
public:
    using TFoKvControleSession::TFoKvControleSession;
    // Returning the test class here is what makes the static_cast in Ouvrir valid; a plain
    // TFoKvControleSession would hold a frame without the two lists.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrControleEssai>();
    }
};

} // namespace

class ControleSession : public PgDossierTest {
protected:
    // The base may skip or fail the test, and either one ends just the base's own function, so the
    // state is tested here before db is used.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The SQL holds accented names, hence fromUtf8. Its order matters: parents are inserted
        // before the rows that name them, and the journal is emptied after the other inserts
        // because those are logged too.
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Sql));
        // The period is a setting of the connection, so it is made on the same db the tests then
        // use. It names the period to which both fixture sessions belong.
        db->ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(Periode)));
        SessionRights::SetNoSession();
    }
    // The window goes first, while the dossier is still open, because its settings are written as
    // it closes. processEvents then delivers what the deletion posted, and the base tears down
    // last. With no window open the QPointer is null and the delete does nothing.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // Destroys the window of an earlier call before building the new one, so a frame pointer
    // obtained earlier dangles once this returns. The fixture keeps the window; callers must not
    // delete the frame.
    TFrControleEssai *Ouvrir(const TGUID &ASession, const TGUID &AUser) {
        delete window.data();
        TControleSessionInfoParams p;
        p.SetId(ASession);
        p.SetIdUser(AUser);
        p.Exploration = true; // no saved filters
        window = TFoBase::Create<TFoControleEssai>(nullptr, &p, false,
                                                   InfoParamsClassOf<TControleSessionInfoParams>());
        return static_cast<TFrControleEssai *>(window->GetFrame());
    }
    // Reads through a query of its own, not through the window, so a test sees what was really
    // written. A result without rows gives '<aucune>', which cannot be mistaken for an empty
    // column.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }

    TErreursEnregistrees erreurs;
    // Turns null by itself when the window is destroyed, so the deletes in Ouvrir, in TearDown and
    // in a test body can follow one another without deleting twice.
    QPointer<TFoKvControleSession> window;
};

// The rule these cases pin down: an empty list or category -1 refreshes whatever the user;
// otherwise the event's user must be the one shown, and its session must match unless the event or
// the window has none.
TEST_F(ControleSession, NotificationsOfTheControlledUserRefreshTheWindow) {
    const TGUID u = G(Vendeur), s = G(S), autre = G(Autre);
    auto evt = [](int ACat, const TGUID &AUser, const TGUID &ASession) {
        TCodeEvent e;
        e.CatEvent = ACat;
        e.Utilisateur = AUser;
        e.IdCession = ASession;
        return e;
    };
    EXPECT_TRUE(NotificationsConcernentSession({}, u, s)) << "forced refresh";
    EXPECT_TRUE(NotificationsConcernentSession({evt(-1, autre, TGUID())}, u, s));
    EXPECT_FALSE(NotificationsConcernentSession({evt(6, autre, s)}, u, s)) << "another user's document";
    EXPECT_TRUE(NotificationsConcernentSession({evt(6, u, TGUID())}, u, s)) << "the user, without session";
    EXPECT_TRUE(NotificationsConcernentSession({evt(6, u, s)}, u, s));
    EXPECT_FALSE(NotificationsConcernentSession({evt(6, u, G(SVide))}, u, s)) << "another session";
    EXPECT_TRUE(NotificationsConcernentSession({evt(6, u, G(SVide))}, u, TGUID())) << "no session shown";
    // An empty user is not a wildcard, unlike the empty session on the line above: nothing but a
    // forced refresh could concern a window without a user.
    EXPECT_FALSE(NotificationsConcernentSession({evt(6, u, s)}, TGUID(), TGUID())) << "no user chosen";
}

// The totals are computed directly first, then read from the window. The expected values follow
// from the fixture's five documents, of which F9 is deleted, and from its visits and journal rows.
TEST_F(ControleSession, TheThirteenTotalsOfACraftedSession) {
    SessionControle::TFiltresSession f;
    f.Session = G(S);
    const QString param = SessionControle::ParametreSession(f, SessionControle::TypeDocuments);
    const SessionControle::TTotauxSession t = SessionControle::CalculerTotaux(G(S), param, 4);
    EXPECT_DOUBLE_EQ(t.Ca, 800);         // 10 x 80, the deleted sale's exit left out
    EXPECT_DOUBLE_EQ(t.Credit, 600);     // what F1 left unpaid
    EXPECT_DOUBLE_EQ(t.Reglements, 300); // the client payment
    EXPECT_DOUBLE_EQ(t.Recette, 700);    // paid with F1 and the payment
    EXPECT_DOUBLE_EQ(t.Balance, 900);    // the client order counts nowhere
    EXPECT_DOUBLE_EQ(t.Charges, 150);
    // F1's 1000, less the 400 paid with it and the 300 of R1, leaves 300. BETA is not on the tour,
    // so its order stays out.
    EXPECT_DOUBLE_EQ(t.Creance, 300); // ALPHA's balance, the tour's only client
    // The quantity of F1's line; the 7 of the deleted sale F9 would make it 17.
    EXPECT_DOUBLE_EQ(t.Pieces, 10);
    EXPECT_DOUBLE_EQ(t.Visites, 1);
    EXPECT_DOUBLE_EQ(t.ClientsAjoutes, 2); // tagged, and untagged within the span
    EXPECT_DOUBLE_EQ(t.Ventes, 2);
    const QList<QPair<QString, QString>> lignes = SessionControle::LignesResultats(t);
    ASSERT_EQ(lignes.size(), 13);
    EXPECT_EQ(lignes[6].first, QStringLiteral("Net à reverser"));
    // Recette less Charges: 700 - 150 = 550. The expected text goes through FormatFloat with the
    // same mask, so the comparison does not depend on the separators in use.
    EXPECT_EQ(lignes[6].second, FormatFloat(QStringLiteral("#,0.00"), 550));
    EXPECT_EQ(lignes[12].first, QStringLiteral("Opérations"));
    EXPECT_EQ(lignes[12].second, QStringLiteral("4"));

    // Without a tour there is no debt; without a session every value is 0.
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET codeprospec_id = NULL"));
    // The tour is read from the session's row at the time of the call. The update has no WHERE, so
    // both sessions lose theirs, and the window opened further down shows S without one.
    EXPECT_DOUBLE_EQ(SessionControle::CalculerTotaux(G(S), param, 4).Creance, 0);
    EXPECT_DOUBLE_EQ(SessionControle::CalculerTotaux(TGUID(), param, 4).Ca, 0);

    // The window shows the same thirteen rows.
    TFrControleEssai *fr = Ouvrir(G(S), TGUID());
    ASSERT_EQ(fr->GridResultats()->rowCount(), 13);
    EXPECT_EQ(fr->GridResultats()->item(12, 1)->text(), QStringLiteral("4"));
    EXPECT_EQ(fr->GridResultats()->item(9, 1)->text(), QStringLiteral("1"));
}

// Three of the five fixture rows belong to S: one tagged with it, one untagged by its user after
// the creation at 07:00, and one whose uidtable is the session itself. The last is a month older
// and has no user, so the span does not apply to it.
TEST_F(ControleSession, TheJournalIsTheSessionsEntriesAndItsUsersUntaggedOnesWithinItsSpan) {
    SessionControle::TFiltresSession f;
    f.Session = G(S);
    // One query is executed three times with its parameter bound once. The results still change,
    // which shows that the span comes from the session's row and not from the parameter.
    auto q = TKvPgSql::CreateRead(SessionControle::SqlJournal(), true);
    q->ParamByName(QStringLiteral("param"))->SetAsString(SessionControle::ParametreJournal(f));
    QStringList lues;
    for (q->Execute(); !q->Eof(); q->Next())
        lues << q->AsString(QStringLiteral("description")) + QLatin1Char(':') +
                    q->AsString(QStringLiteral("typetable"));
    // By date the order is 09:00, 07:30, then the entry of 1 February. 'avant' at 06:00 misses the
    // span and 'autre' has the wrong user. The table number comes back as a name: 4 reads TIERS, 7
    // reads CESSIONS.
    EXPECT_EQ(lues, QStringList({"tag:TIERS", "dans:TIERS", "session:CESSIONS"})) << "newest first";

    // After validation, the user's later untagged entries are no longer the session's.
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET datefin = '2026-03-01 07:45' WHERE id = '%1'")
                          .arg(QLatin1String(S)));
    lues.clear();
    for (q->Execute(); !q->Eof(); q->Next())
        lues << q->AsString(QStringLiteral("description"));
    // The end at 07:45 still covers 'dans' at 07:30. 'tag' at 09:00 lies after it and stays,
    // because a tagged entry needs no span. The update itself added the newest row, 'Session S'.
    EXPECT_EQ(lues, QStringList({"Session S", "tag", "dans", "session"})) << "the validation is logged";
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET datefin = '2026-03-01 07:15' WHERE id = '%1'")
                          .arg(QLatin1String(S)));
    lues.clear();
    for (q->Execute(); !q->Eof(); q->Next())
        lues << q->AsString(QStringLiteral("description"));
    // With the end moved to 07:15, 'dans' at 07:30 drops out. This second update was logged as
    // well, hence two 'Session S' rows.
    EXPECT_EQ(lues, QStringList({"Session S", "Session S", "tag", "session"}));
}

// Remplissages counts how often a tab was filled. The checks follow one window through its tabs: a
// tab is filled when first shown, kept while switching, and forgotten by a refresh.
TEST_F(ControleSession, TheWindowStartsOnTheUsersSessionAndFillsEachTabOncePerLoad) {
    // Opened for the user: the unvalidated session started last.
    EXPECT_EQ(SessionControle::SessionDuUtilisateur(G(Vendeur)), G(S));
    TFrControleEssai *f = Ouvrir(G(S), G(Autre));
    EXPECT_EQ(f->GetInfoParams()->IdUser(), G(Vendeur)) << "the session's user wins";
    EXPECT_EQ(f->Utilisateurs()->currentText(), QStringLiteral("Mourad"));
    EXPECT_TRUE(f->Sessions()->currentText().startsWith(QStringLiteral("S - En cours")));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 3) << "F1, R1, K1: no charge, no deleted document";
    EXPECT_EQ(f->Remplissages(ocDocuments), 1);
    EXPECT_EQ(f->Remplissages(ocCharges), 0);

    f->GrpTab()->SetItemIndex(ocCharges);
    EXPECT_EQ(f->ViewCharges()->DataController()->RecordCount(), 1);
    // Leaving the charges and coming back must not fill them again; both counts below stay at 1.
    f->GrpTab()->SetItemIndex(ocDocuments);
    f->GrpTab()->SetItemIndex(ocCharges);
    EXPECT_EQ(f->Remplissages(ocCharges), 1) << "already filled for this load";
    EXPECT_EQ(f->Remplissages(ocDocuments), 1);
    f->GrpTab()->SetItemIndex(ocArticles);
    EXPECT_EQ(f->ViewArticles()->DataController()->RecordCount(), 1)
        << "the oil F1 sold, not the deleted sale's";
    f->GrpTab()->SetItemIndex(ocClients);
    EXPECT_EQ(f->ViewClients()->DataController()->RecordCount(), 1)
        << "ALPHA; the order's client is not listed";
    f->GrpTab()->SetItemIndex(ocJournal);
    EXPECT_EQ(f->ViewJournal()->DataController()->RecordCount(), 3);

    // A refresh clears what was filled: only the shown tab is filled again.
    THandleCodeEvent e;
    // The journal is the tab shown at this moment, so its count goes to 2 at once, while the
    // charges stay at 1 because their tab is not on display.
    f->ActualiseGrille(e);
    EXPECT_EQ(f->Remplissages(ocJournal), 2);
    EXPECT_EQ(f->Remplissages(ocCharges), 1);
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

// The loop opens a window for each of three situations. Then a single window takes S from in
// progress to closed to validated, and ends with the offer of a next session.
TEST_F(ControleSession, TheHeaderFollowsTheSituationOfTheSessionShown) {
    struct TCas {
        const char *Session;
        int Situation;
        bool Cloturer, Valider, Nouvelle, Supprimer;
        const char *Libelle;
    };
    // A NULL situation is read as 0, a new session. S needs no such update: inserted without a
    // situation, it is expected to be at 1.
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET situation = NULL WHERE id = '%1'")
                          .arg(QLatin1String(SVide)));
    for (const TCas &c : {TCas{S, 1, true, true, false, false, "En cours"},
                          TCas{SVide, 0, true, true, false, true, "Nouvelle"},
                          TCas{nullptr, -1, false, false, true, false, "Aucune session"}}) {
        // With no session id the window shows none, although Vendeur has S; it does not pick the
        // session that SessionDuUtilisateur would give.
        TFrControleEssai *f = Ouvrir(c.Session ? G(c.Session) : TGUID(), G(Vendeur));
        EXPECT_EQ(f->Situation(), c.Situation) << c.Libelle;
        EXPECT_EQ(f->btCloturerSession()->isEnabled(), c.Cloturer) << c.Libelle;
        EXPECT_EQ(f->btValiderSession()->isEnabled(), c.Valider) << c.Libelle;
        // isVisibleTo does not require the window itself to be shown, as isVisible would.
        EXPECT_EQ(f->btAjouterSession()->isVisibleTo(window), c.Nouvelle) << c.Libelle;
        EXPECT_EQ(f->btSupprimerSession()->isVisibleTo(window), c.Supprimer) << c.Libelle;
        EXPECT_EQ(f->lbSituation()->text(), QString::fromUtf8(c.Libelle));
    }

    // "Clôturer" then "Valider": the window's own statements, the header reloaded.
    TFrControleEssai *f = Ouvrir(G(S), G(Vendeur));
    {
        // The braces limit the script to one click, so an answer left over cannot serve the next
        // step.
        TScriptedPrompts prompts({TPromptResult::OK});
        f->btCloturerSessionClick();
    }
    EXPECT_EQ(f->Situation(), 2);
    EXPECT_FALSE(f->btCloturerSession()->isEnabled());
    EXPECT_FALSE(f->Prospections()->isEnabled());
    {
        TScriptedPrompts prompts({TPromptResult::Cancel});
        f->btValiderSessionClick();
        EXPECT_EQ(f->Situation(), 2) << "cancelled";
    }
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        f->btValiderSessionClick();
    }
    EXPECT_EQ(f->Situation(), 3);
    // Validation writes an end date and leaves the start at 08:00. concat_ws skips nulls, so a
    // lost start date would give '3|t' and fail the test.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('|', situation, datedeb, datefin IS NOT NULL) FROM "
                                    "sessioncontrol WHERE id = '%1'")
                         .arg(QLatin1String(S))),
              QStringLiteral("3|2026-03-01 08:00:00|t"));
    EXPECT_TRUE(f->btAjouterSession()->isVisibleTo(window)) << "validated: the next session may be offered";
    EXPECT_TRUE(f->Note()->isEnabled());
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        f->btAjouterSessionClick();
        // S is validated by now, but SVide, of the same user, still has its NULL situation. The
        // click ends after one prompt, and no new session is asked for.
        ASSERT_EQ(prompts.Asked().size(), 1) << "SVide is not validated";
        EXPECT_TRUE(f->NouvellesSessions.isEmpty());
    }
    // Has no WHERE, so SVide is validated as well. The frame is still the same one, which means
    // that the click below has to read the sessions again.
    db->ExecuteDirect(QStringLiteral("UPDATE sessioncontrol SET situation = 3"));
    TScriptedPrompts prompts({TPromptResult::OK});
    f->btAjouterSessionClick();
    EXPECT_EQ(f->NouvellesSessions, QList<TGUID>({G(Vendeur)}));
}

TEST_F(ControleSession, MarkTourAndDeleteWriteTheSessionRow) {
    TFrControleEssai *f = Ouvrir(G(S), G(Vendeur));
    f->Note()->SetEditValue(13);
    EXPECT_EQ(
        Valeur(
            QStringLiteral("SELECT notecession FROM sessioncontrol WHERE id = '%1'").arg(QLatin1String(S))),
        QStringLiteral("13"));
    // Entry 0 of the tour list stands for no tour and is stored as NULL; coalesce turns that into
    // '-' so that it differs from an empty text.
    f->Prospections()->SetItemIndex(0);
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT coalesce(codeprospec_id::text, '-') FROM sessioncontrol WHERE id = '%1'")
                         .arg(QLatin1String(S))),
              QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(f->Totaux().Creance, 0) << "recomputed";
    EXPECT_FALSE(f->Charge(ocCarte));

    // The empty session may be deleted; a visit recorded meanwhile keeps it.
    f = Ouvrir(G(SVide), G(Vendeur));
    ASSERT_TRUE(f->Supprimable());
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO visitecli (idcession_id) VALUES ('%1')").arg(QLatin1String(SVide)));
    {
        // The click leads to two prompts here, against one in the successful deletion below. The
        // visit was added after the window loaded and found the session deletable, so the click
        // has to look at the table again.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        f->btSupprimerSessionClick();
        ASSERT_EQ(prompts.Asked().size(), 2);
    }
    EXPECT_EQ(f->GetInfoParams()->Id(), G(SVide)) << "still shown";
    EXPECT_FALSE(f->btSupprimerSession()->isVisibleTo(window));
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM visitecli WHERE idcession_id = '%1'").arg(QLatin1String(SVide)));
    f = Ouvrir(G(SVide), G(Vendeur));
    TScriptedPrompts prompts({TPromptResult::OK});
    f->btSupprimerSessionClick();
    // S still exists for this user, but the window does not move to it and stays without a
    // session.
    EXPECT_TRUE(f->GetInfoParams()->Id().IsEmpty());
    EXPECT_EQ(f->Sessions()->currentText(), QStringLiteral("Aucune session"));
    EXPECT_EQ(
        Valeur(
            QStringLiteral("SELECT count(*) FROM sessioncontrol WHERE id = '%1'").arg(QLatin1String(SVide))),
        QStringLiteral("0"));
}

TEST_F(ControleSession, ThePopupMenuOpensTheLineOfTheActiveTab) {
    TFrControleEssai *f = Ouvrir(G(S), G(Vendeur));
    // Separators and hidden entries are dropped, so the positions checked below are those a user
    // sees in the menu.
    QList<QAction *> entrees;
    for (QAction *a : f->PopupMenu()->actions())
        if (!a->isSeparator() && a->isVisible())
            entrees << a;
    ASSERT_GE(entrees.size(), 5);
    QAction *ouvrir = entrees[0];
    EXPECT_EQ(ouvrir->text(), QStringLiteral("Ouvrir la ligne"));
    // Then the bar's refresh, print and exports, as the bar has them.
    const char *const barre[] = {"bActualiser", "PrintView", "ExportCsv", "ExportToExcel"};
    for (int i = 0; i < 4; ++i) {
        TBarItem *b = f->dxBarManager()->ItemByName(QLatin1String(barre[i]));
        ASSERT_NE(b, nullptr) << barre[i];
        // Compares pointers, not texts: the menu holds the bar's own QAction, so enabling or
        // renaming it changes both places.
        EXPECT_EQ(entrees[i + 1], b->QtAction()) << barre[i];
    }
    ASSERT_NE(ouvrir, nullptr);

    // The charges tab: its one row, the charge C1.
    f->GrpTab()->SetItemIndex(ocCharges);
    f->ViewCharges()->SetFocusedRecordIndex(0);
    ouvrir->trigger();
    EXPECT_EQ(f->Documents, QList<TGUID>({G("0190ffff-0000-7000-8005-000000000003")}));
    // The map has no line to open.
    f->GrpTab()->SetItemIndex(ocCarte);
    ouvrir->trigger();
    EXPECT_EQ(f->Documents.size(), 1);
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

// Gives the five grids widths of their own, 211 to 215, closes the window and looks for them in a
// second one. With equal widths, a layout restored to the wrong grid would go unnoticed.
TEST_F(ControleSession, EveryGridKeepsItsLayoutFromOneWindowToTheNext) {
    // Holds a pointer to the accessor, not to a view, so one table serves both windows although
    // the first one's views are destroyed in between.
    struct TRetouche {
        TKv7PgSqlGridView *(TFrControleEssai::*Vue)() const;
        const char *Colonne;
    };
    const TRetouche retouches[] = {
        {&TFrControleEssai::view, "NUMFACT"},
        {&TFrControleEssai::ViewCharges, "TTC"},
        {&TFrControleEssai::ViewArticles, "DESIGNATION"},
        {&TFrControleEssai::ViewClients, "VILLE"},
        {&TFrControleEssai::ViewJournal, "DESCRIPTION"},
    };
    // A column's name is its view's object name followed by the field, so the lookup needs both.
    auto colonne = [](TFrControleEssai *AFrame, const TRetouche &ARetouche) {
        TKv7PgSqlGridView *v = (AFrame->*ARetouche.Vue)();
        return v->ColByName(v->objectName() + QLatin1String(ARetouche.Colonne));
    };
    TFrControleEssai *f = Ouvrir(G(S), G(Vendeur));
    int largeur = 211;
    for (const TRetouche &r : retouches) {
        TGridColumn *c = colonne(f, r);
        ASSERT_NE(c, nullptr) << r.Colonne;
        c->SetWidth(largeur++);
    }
    // Hides DESIGNATION of the articles. VILLE of the clients stays visible, and the end of the
    // test checks both, so hiding must stay with its own grid.
    colonne(f, retouches[2])->SetVisible(false);
    delete window.data(); // the window's settings are written as it goes

    f = Ouvrir(G(S), G(Vendeur));
    largeur = 211;
    for (const TRetouche &r : retouches)
        EXPECT_EQ(colonne(f, r)->Width(), largeur++) << r.Colonne;
    EXPECT_FALSE(colonne(f, retouches[2])->Visible());
    EXPECT_TRUE(colonne(f, retouches[3])->Visible());
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}
