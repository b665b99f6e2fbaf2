// The activation lists of third parties and articles over a real dossier, offscreen: the first
// opening, the state filter, "Activer" and "Désactiver" on the selection or the focused row, and
// the article twin on its own tables.

#include "maintenance/ListeActif.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// The ids are plain ASCII, so reading them as Latin-1 loses nothing.
TGUID GActif(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// SqlActifEssai repeats both ids as literals, so a change here has to be made there too. The two
// exercises hold different inactive clients, C4 under PeriodeA and C2 under AutrePeriodeA, which
// lets a test tell from the rows which exercise was used.
const char *const PeriodeA = "0190aaaa-0000-7000-8009-000000000001";
const char *const AutrePeriodeA = "0190aaaa-0000-7000-8009-000000000002";

// Four clients of a client category (kind 1 of family 300), C4 already inactive in the exercise
// and C2 inactive in another one; a deleted client; three articles of an article category (kind
// 1 of family 200).
const char *const SqlActifEssai =
    "SET client_min_messages = warning;"
    "DELETE FROM nonactifclient; DELETE FROM nonactifarticle; DELETE FROM saveparamfenetres;"
    "DELETE FROM utilisateurs WHERE username = current_user;"
    "INSERT INTO utilisateurs (id, username, nom) VALUES ('0190aaaa-0000-7000-8001-000000000001', "
    "current_user, 'Moi')"
    " ON CONFLICT (id) DO UPDATE SET username = excluded.username;"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture) VALUES"
    " ('0190aaaa-0000-7000-8009-000000000001', 'Exercice A', '2026-01-01', '2026-12-31', true, false),"
    " ('0190aaaa-0000-7000-8009-000000000002', 'Exercice B', '2025-01-01', '2025-12-31', true, false)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO catclient (id, categorie, typex) VALUES ('0190aaaa-0000-7000-8002-000000000001', 'Clients "
    "A', 1)"
    " ON CONFLICT (id) DO NOTHING;"
    "DELETE FROM client WHERE id::text LIKE '0190aaaa%';"
    "INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, datesuppression) VALUES"
    " ('0190aaaa-0000-7000-8003-000000000001', 'ZA-C1', 'Un', 1, '0190aaaa-0000-7000-8002-000000000001', "
    "NULL),"
    " ('0190aaaa-0000-7000-8003-000000000002', 'ZA-C2', 'Deux', 1, '0190aaaa-0000-7000-8002-000000000001', "
    "NULL),"
    " ('0190aaaa-0000-7000-8003-000000000003', 'ZA-C3', 'Trois', 1, '0190aaaa-0000-7000-8002-000000000001', "
    "NULL),"
    " ('0190aaaa-0000-7000-8003-000000000004', 'ZA-C4', 'Quatre', 1, '0190aaaa-0000-7000-8002-000000000001', "
    "NULL),"
    " ('0190aaaa-0000-7000-8003-000000000005', 'ZA-C5', 'Supprimé', 1, "
    "'0190aaaa-0000-7000-8002-000000000001', now());"
    "INSERT INTO nonactifclient (codeperiode_id, codecli_id) VALUES"
    " ('0190aaaa-0000-7000-8009-000000000001', '0190aaaa-0000-7000-8003-000000000004'),"
    " ('0190aaaa-0000-7000-8009-000000000002', '0190aaaa-0000-7000-8003-000000000002');"
    "INSERT INTO catarticle (id, categorie, typex) VALUES ('0190aaaa-0000-7000-8004-000000000001', 'Articles "
    "A', 1)"
    " ON CONFLICT (id) DO NOTHING;"
    "DELETE FROM article WHERE id::text LIKE '0190aaaa%';"
    "INSERT INTO article (id, codearticle, designation, typex, codecat_id) VALUES"
    " ('0190aaaa-0000-7000-8005-000000000001', 'ZA-A1', 'Art un', 1, '0190aaaa-0000-7000-8004-000000000001'),"
    " ('0190aaaa-0000-7000-8005-000000000002', 'ZA-A2', 'Art deux', 1, "
    "'0190aaaa-0000-7000-8004-000000000001'),"
    " ('0190aaaa-0000-7000-8005-000000000003', 'ZA-A3', 'Art trois', 1, "
    "'0190aaaa-0000-7000-8004-000000000001');";

// Stands in for the client frame so that "Editer" leaves a trace instead of opening a record
// window. Just OuvrirFiche is replaced; the list, the filters and the buttons run the inherited
// code.
class TFrActifClientEssai : public TFrKvListeActifClient {
public:
    using TFrKvListeActifClient::TFrKvListeActifClient;
    // One entry per opening, in call order, written as the row id, a blank, then the category id.
    QStringList Ouverts;

protected:
    void OuvrirFiche(const TGUID &AId, const TGUID &ACat) override {
        Ouverts << GuidToText(AId) + QStringLiteral(" ") + GuidToText(ACat);
    }
};

// Makes the window build the recording frame. Clients() relies on this when it casts the frame
// down to TFrActifClientEssai.
class TFoActifClientEssai : public TFoKvListeActifClient {
public:
    using TFoKvListeActifClient::TFoKvListeActifClient;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrActifClientEssai>();
    }
};

// The rows of the test's own clients or articles (their codes start with "ZA-"), as code:state.
QStringList EtatsActif(TKv7PgSqlGridView *v, const char *ACode) {
    // Rows are kept in grid order, so a comparison with an expected list checks the sort as well
    // as the states. The prefix test is needed because SqlActifEssai deletes just the clients and
    // articles whose ids start with 0190aaaa, and others may be in the dossier.
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i) {
        const QString code = v->GetValueByColName(QLatin1String(ACode), i).toString();
        if (code.startsWith(QLatin1String("ZA-")))
            r << code + QLatin1Char(':') + v->GetValueByColName(QStringLiteral("ACTIF"), i).toString();
    }
    return r;
}

// Gives the position of the row whose ACode column equals AValeur exactly, or -1. The position
// counts within the rows now loaded, so look it up again after a filter change. Passing an
// unchecked -1 to SetFocusedRecordIndex leaves no row focused, and the buttons then do nothing.
int LigneActif(TKv7PgSqlGridView *v, const char *ACode, const char *AValeur) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QLatin1String(ACode), i).toString() == QLatin1String(AValeur))
            return i;
    return -1;
}

} // namespace

class ListeActif : public PgDossierTest {
protected:
    // The order matters: the base class prepares the dossier, the fixture rows go in next, and the
    // session's exercise is set last, before a test opens a window.
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, not from
        // this one. Without this check the fixture would run on a dossier that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        VelmorTest::ExecFixture(*db, QString::fromUtf8(SqlActifEssai));
        // The session is put on exercise B while Ouvrir asks for exercise A. A list that followed
        // the session would show C2 as N and C4 as O, the reverse of what the tests expect.
        db->ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(AutrePeriodeA)));
        SessionRights::SetNoSession();
    }
    // The window goes first, and the events it leaves behind are processed while the dossier is
    // still there; the base class ends last. Deleting a null pointer does nothing, so a test that
    // opened no window needs no special case.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // W is the window class and P the parameter class that goes with it; ATypeOper is the family,
    // 300 for clients and 200 for articles. The cast is unchecked, so W must build a frame derived
    // from TFrKvListeActifBase.
    template <class W, class P> TFrKvListeActifBase *Ouvrir(int ATypeOper) {
        P p;
        p.SetTypeOper(ATypeOper);
        // The window's exercise, not the server's current one.
        p.SetCodePeriode(GActif(PeriodeA));
        window = TFoBase::Create<W>(nullptr, &p, false, InfoParamsClassOf<P>());
        return static_cast<TFrKvListeActifBase *>(window->GetFrame());
    }
    // The second cast holds because TFoActifClientEssai builds a TFrActifClientEssai. With another
    // window class it would be undefined behaviour.
    TFrActifClientEssai *Clients() {
        return static_cast<TFrActifClientEssai *>(
            Ouvrir<TFoActifClientEssai, TListeActifClientsInfoParams>(300));
    }
    // ASql must return a row whose first column is a 32-bit integer. PostgreSQL's count(*) is a
    // bigint, hence the ::integer in the callers' statements.
    int Compter(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->AsInt32(0);
    }

    TErreursEnregistrees erreurs;
    // Becomes null by itself if the window is destroyed earlier, which keeps the delete in
    // TearDown valid. It holds one window: a second Ouvrir in the same test would replace the
    // pointer without deleting the first window.
    QPointer<TFoBase> window;
};

// Works on the parameter objects alone, with no dossier and no window, hence TEST and not TEST_F.
TEST(ListeActifParametre, TheJsonCarriesTheKindOrFamilyTheCategoryAndTheState) {
    TListeActifClientsInfoParams p;
    p.SetTypeOper(300);
    // The description supplies the name of the category key, here "catcli"; the other keys are the
    // same whatever it holds.
    TDescriptionListeActif d;
    d.CleCategorie = "catcli";
    // With no kind set, "typeoper" falls back to the family, 300. An absent state is sent as "A",
    // and the empty exercise and category as null.
    EXPECT_EQ(ParametreListeActif(p, d),
              QStringLiteral("{\"codeperiode\":null,\"typeoper\":300,\"catcli\":null,\"actif\":\"A\"}"));
    // A kind takes the place of the family under the same key: 2 is sent, and 300 no longer
    // appears.
    p.SetTypeX(2);
    p.Actif = 1;
    EXPECT_EQ(ParametreListeActif(p, d),
              QStringLiteral("{\"codeperiode\":null,\"typeoper\":2,\"catcli\":null,\"actif\":\"O\"}"));
    p.Actif = 2;
    EXPECT_TRUE(ParametreListeActif(p, d).endsWith(QStringLiteral("\"actif\":\"N\"}")));
    // States 1 and 2 give "O" and "N". A value outside them, such as 7, gives "A", so a stray
    // number widens the list instead of emptying it.
    p.Actif = 7;
    EXPECT_TRUE(ParametreListeActif(p, d).endsWith(QStringLiteral("\"actif\":\"A\"}")));
}

TEST(ListeActifParametre, IdsLoseTheirBracesAndBlanks) {
    // Four entries go in and three come out: the empty one is dropped without leaving a stray
    // comma. Blanks are removed both outside and inside the braces.
    EXPECT_EQ(IdsListeActif({QStringLiteral("{0190aaaa-0000-7000-8003-000000000001}"),
                             QStringLiteral(" 0190aaaa-0000-7000-8003-000000000002 "),
                             QStringLiteral("{ 0190aaaa-0000-7000-8003-000000000003 }"), QString()}),
              QStringLiteral("0190aaaa-0000-7000-8003-000000000001,0190aaaa-0000-7000-8003-000000000002,"
                             "0190aaaa-0000-7000-8003-000000000003"));
    EXPECT_EQ(IdsListeActif({}), QString());
}

TEST(ListeActifParametre, AnOpenWindowIsReusedForTheSameTwinAndFamily) {
    TListeActifClientsInfoParams a, b;
    TListeActifArticlesInfoParams c;
    // All three get family 300, so a and c differ by their class alone, and a and b by nothing
    // until b moves to 301.
    a.SetTypeOper(300);
    b.SetTypeOper(300);
    c.SetTypeOper(300);
    EXPECT_TRUE(a.Compare(b));
    EXPECT_FALSE(a.Compare(c));
    b.SetTypeOper(301);
    EXPECT_FALSE(a.Compare(b));
}

TEST_F(ListeActif, FirstOpeningListsTheFamilysThirdPartiesAndTheStateFilterPicksThem) {
    TFrActifClientEssai *f = Clients();
    TKv7PgSqlGridView *v = f->view();
    // C4 is N through its row under exercise A. C2 has a row too, but under exercise B, so it
    // stays O.
    EXPECT_EQ(EtatsActif(v, "CODEClient"), (QStringList{"ZA-C1:O", "ZA-C2:O", "ZA-C3:O", "ZA-C4:N"}))
        << "the window's exercise counts, not another one; a deleted client is left out";
    // The state stored in the parameters is the item index plus one: the third item, index 2, is
    // stored as 3 and means no filter on the state. That is why no combo is highlighted below.
    EXPECT_EQ(f->ActifArt()->ItemText(f->ActifArt()->ItemIndex()), QStringLiteral("3.-Tous les Clients"));
    EXPECT_EQ(f->GetInfoParams()->Actif, TOptionalInt(3));
    for (TKvComboBox *c : {f->ComboType(), f->ComboCategorie(), f->ActifArt()})
        EXPECT_FALSE(f->FiltreSurligne(c));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Activer / désactiver les Clients"));

    // Index 0 becomes state 1, sent as "O", and C4 leaves the list. The test calls the change
    // handler itself after setting the index.
    f->ActifArt()->SetItemIndex(0);
    f->ActifArtPropertiesEditValueChanged();
    TDescriptionListeActif d;
    d.CleCategorie = "catcli";
    EXPECT_TRUE(ParametreListeActif(*f->GetInfoParams(), d).endsWith(QStringLiteral("\"actif\":\"O\"}")));
    EXPECT_EQ(EtatsActif(v, "CODEClient"), (QStringList{"ZA-C1:O", "ZA-C2:O", "ZA-C3:O"}));
    EXPECT_TRUE(f->FiltreSurligne(f->ActifArt()));
    // Index 1 becomes state 2, sent as "N", which leaves C4 alone.
    f->ActifArt()->SetItemIndex(1);
    f->ActifArtPropertiesEditValueChanged();
    EXPECT_EQ(EtatsActif(v, "CODEClient"), (QStringList{"ZA-C4:N"}));

    // Editer passes the focused row and its category.
    f->view()->SetFocusedRecordIndex(LigneActif(v, "CODEClient", "ZA-C4"));
    f->btEditerClick();
    // The second id is the codecat_id given to C4 in the fixture.
    EXPECT_EQ(f->Ouverts, QStringList{QStringLiteral("0190aaaa-0000-7000-8003-000000000004 "
                                                     "0190aaaa-0000-7000-8002-000000000001")});
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(ListeActif, DesactiverMarksTheSelectedRowsForTheWindowsExerciseAndKeepsTheFocus) {
    TFrActifClientEssai *f = Clients();
    TKv7PgSqlGridView *v = f->view();
    TGridDataController *dc = v->DataController();
    // Taken before the click, while the positions are still those of the first load.
    const int c3 = LigneActif(v, "CODEClient", "ZA-C3");
    for (const char *c : {"ZA-C1", "ZA-C2", "ZA-C3"})
        dc->SelectRecord(LigneActif(v, "CODEClient", c), true);
    // Selection and focus are separate: three rows are selected and one of them, C3, has the
    // focus. The selection decides what is deactivated, and the focus is what must survive the
    // reload.
    v->SetFocusedRecordIndex(c3);
    f->btDesactiverClick();
    // C4 is inactive in the same exercise, but its fixture row was inserted without a user, so the
    // condition on iduser_id leaves it out and the count is 3, not 4.
    EXPECT_EQ(
        Compter(QStringLiteral("SELECT count(*)::integer FROM nonactifclient WHERE codeperiode_id = '%1' "
                               "AND iduser_id = '0190aaaa-0000-7000-8001-000000000001' "
                               "AND codecli_id::text LIKE '0190aaaa%' AND datesuppression IS NULL")
                    .arg(QLatin1String(PeriodeA))),
        3)
        << "three new rows for the window's exercise and the session's user";
    EXPECT_EQ(EtatsActif(v, "CODEClient"), (QStringList{"ZA-C1:N", "ZA-C2:N", "ZA-C3:N", "ZA-C4:N"}));
    // The selection is emptied by the action, so the next clicks fall back on the focused row, C3.
    EXPECT_EQ(dc->SelectedRecordCount(), 0);
    // Compared by code and not by position, since the list was reloaded in between.
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("CODEClient"), v->FocusedRecordIndex()).toString(),
              QStringLiteral("ZA-C3"));

    // Again on an inactive row: nothing more; Activer on an active one: nothing less.
    const QString tous = QStringLiteral("SELECT count(*)::integer FROM nonactifclient");
    // Five rows at this point: the two of the fixture and the three just added.
    const int avant = Compter(tous);
    f->btDesactiverClick();
    EXPECT_EQ(Compter(tous), avant);
    // C3 loses its row, from 5 to 4. The count has no condition on datesuppression, so the drop
    // shows that the row is really deleted and not just marked.
    f->btActiverClick();
    EXPECT_EQ(Compter(tous), avant - 1);
    EXPECT_EQ(EtatsActif(v, "CODEClient"), (QStringList{"ZA-C1:N", "ZA-C2:N", "ZA-C3:O", "ZA-C4:N"}));
    // C3 is active by now and has no row left to remove, so the count stays at 4.
    f->btActiverClick();
    EXPECT_EQ(Compter(tous), avant - 1);

    // Nothing selected and nothing focused: nothing is done.
    v->SetFocusedRecordIndex(-1);
    f->btDesactiverClick();
    f->btActiverClick();
    EXPECT_EQ(Compter(tous), avant - 1);
    // C2 has been deactivated in exercise A, yet its row in exercise B is neither moved nor
    // doubled.
    EXPECT_EQ(
        Compter(QStringLiteral("SELECT count(*)::integer FROM nonactifclient WHERE codeperiode_id = '%1' "
                               "AND codecli_id = '0190aaaa-0000-7000-8003-000000000002'")
                    .arg(QLatin1String(AutrePeriodeA))),
        1)
        << "another exercise's row is left alone";
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

// Uses the article window class itself, without a recording frame, because this test never clicks
// "Editer".
TEST_F(ListeActif, TheArticleTwinWorksOnItsOwnTables) {
    TFrKvListeActifBase *f = Ouvrir<TFoKvListeActifArticle, TListeActifArticlesInfoParams>(200);
    TKv7PgSqlGridView *v = f->view();
    // The fixture empties nonactifarticle and adds nothing to it, so the three articles start
    // active.
    EXPECT_EQ(EtatsActif(v, "CODEARTICLE"), (QStringList{"ZA-A1:O", "ZA-A2:O", "ZA-A3:O"}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Activer / désactiver les articles"));
    EXPECT_EQ(f->ActifArt()->ItemText(2), QStringLiteral("3.-Tous les articles"));
    // No row is selected, so the button acts on the focused one, ZA-A2.
    v->SetFocusedRecordIndex(LigneActif(v, "CODEARTICLE", "ZA-A2"));
    f->btDesactiverClick();
    EXPECT_EQ(EtatsActif(v, "CODEARTICLE"), (QStringList{"ZA-A1:O", "ZA-A2:N", "ZA-A3:O"}));
    EXPECT_EQ(
        Compter(QStringLiteral("SELECT count(*)::integer FROM nonactifarticle WHERE codeperiode_id = '%1' "
                               "AND codeart_id = '0190aaaa-0000-7000-8005-000000000002'")
                    .arg(QLatin1String(PeriodeA))),
        1);
    // The single row is the fixture's own, C4 in exercise A. A twin writing to the wrong table
    // would raise the count.
    EXPECT_EQ(
        Compter(QStringLiteral("SELECT count(*)::integer FROM nonactifclient WHERE codecli_id::text LIKE "
                               "'0190aaaa%' AND codeperiode_id = '%1'")
                    .arg(QLatin1String(PeriodeA))),
        1)
        << "the third parties' table is untouched";
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}
