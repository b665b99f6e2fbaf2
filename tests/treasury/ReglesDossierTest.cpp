// The figures the dossier database keeps for its readers, against a real dossier: documents,
// lines, payments and links written as the program writes them, the figures read through the
// functions the windows read, and the change notifications that tell the windows to read again,
// received through the program's own listener.

#include "data/KvNotifications.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "tests/treasury/ComptesTiersFixture.h"
#include "treasury/ListeComptesTiers.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

using namespace comptes_essai;

namespace {

inline const char *const ArtA = "{00000000-0000-7000-8002-00000000000a}";
inline const char *const ArtB = "{00000000-0000-7000-8002-00000000000b}";

// Processes events until cond holds or the deadline passes; a repeating timer wakes the wait to
// look again at what the server or the listener has done meanwhile.
template <class Cond> bool Attendre(Cond cond, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(10);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A window subscribed to categories, keeping every event it receives.
class Abonne : public QObject {
public:
    ~Abonne() override { UnsubscribeEvents(Hook()); }
    THookRefreshWindow Hook() { return THookRefreshWindow(this, &Abonne::Recevoir); }
    void Abonner(const QList<int> &ACategories) { SubscribeEvents(this, Hook(), 0, TGUID(), ACategories); }
    void Recevoir(THandleCodeEvent &e) { Evenements << e.CodeEvents; }
    // The events of a category, "object kind" each, sorted.
    QStringList De(int ACategorie) const {
        QStringList r;
        for (const TCodeEvent &e : Evenements)
            if (e.CatEvent == ACategorie)
                r << GuidToText(e.Valeur) + QLatin1Char(' ') + QString::number(e.typex);
        r.sort();
        return r;
    }
    QList<TCodeEvent> Evenements;
};

class ReglesDossier : public ComptesTiersFixture {
protected:
    void SetUp() override {
        ComptesTiersFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into article (id, typex, codearticle, designation) values"
                            " ('00000000-0000-7000-8002-00000000000a', 1, 'A', 'Article A'),"
                            " ('00000000-0000-7000-8002-00000000000b', 2, 'B', 'Article B')"
                            " on conflict do nothing"));
    }
    void TearDown() override {
        StopNotifListener();
        ComptesTiersFixture::TearDown();
    }

    // The program's listener on the test dossier, once it listens.
    void Ecouter() {
        StartNotifListener(CopieReglagesConnexion(*db));
        ASSERT_TRUE(Attendre([this] {
            return Texte(QStringLiteral("select count(*) from pg_stat_activity where application_name = "
                                        "'VELMOR7 notifications' and datname = current_database() and "
                                        "query = 'LISTEN velmor_maj'")) == QLatin1String("1");
        })) << "the listener never listened";
    }

    // A sale of n lines alternating two articles, saved in one transaction, one statement per line.
    TGUID Vente(int ALignes, bool AValider = true) {
        const TGUID id = TGUID::New();
        const QString doc = GuidToText(id);
        Exec(QStringLiteral(
                 "begin;"
                 "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, "
                 "ttc, montantpaye) values ('%1', 1, '00000000-0000-7000-8003-000000000101', "
                 "'00000000-0000-7000-8000-000000002026', 'FV-N', localtimestamp, "
                 "'00000000-0000-7000-8004-000000000001', %2, 0);"
                 "do $$ begin for i in 1..%2 loop "
                 "insert into listfacture (codefact_id, codeart_id, quantite, prixuht, typex) values ('%1', "
                 "case when i % 2 = 0 then '00000000-0000-7000-8002-00000000000a'::uuid "
                 "else '00000000-0000-7000-8002-00000000000b'::uuid end, 1, 1, 1); end loop; end $$;"
                 "%3")
                 .arg(doc)
                 .arg(ALignes)
                 .arg(AValider ? QStringLiteral("commit") : QStringLiteral("rollback")));
        return id;
    }
};

} // namespace

TEST_F(ReglesDossier, ASavedDocumentIsNotifiedOncePerCategoryAtCommit) {
    Ecouter();
    Abonne w;
    w.Abonner({3, 6, 9, 10, 17, 18});

    // Rolled back: nothing is sent. The client's change after it is the witness that the
    // listener has read everything sent before.
    Vente(3, false);
    Exec(QStringLiteral("update client set tel = '1' where codeclient = 'C2'"));
    ASSERT_TRUE(Attendre([&] { return !w.De(3).isEmpty(); }));
    EXPECT_EQ(w.De(3), QStringList{QStringLiteral("%1 1").arg(GuidToText(G(C2)))});
    EXPECT_TRUE(w.De(6).isEmpty());
    w.Evenements.clear();

    const TGUID doc = Vente(200);
    Exec(QStringLiteral("update client set tel = '2' where codeclient = 'C2'"));
    ASSERT_TRUE(Attendre([&] { return !w.De(3).isEmpty() && !w.De(6).isEmpty(); }));
    EXPECT_EQ(w.De(6), QStringList{GuidToText(doc) + QStringLiteral(" 1")}) << "one event for 201 rows";
    EXPECT_EQ(w.De(18), QStringList{GuidToText(G(C1)) + QStringLiteral(" 0")});
    EXPECT_EQ(w.De(10), QStringList{GuidToText(G(C1)) + QStringLiteral(" 1")});
    EXPECT_EQ(w.De(17), (QStringList{GuidToText(G(ArtA)) + QStringLiteral(" 0"),
                                     GuidToText(G(ArtB)) + QStringLiteral(" 0")}));
    EXPECT_EQ(w.De(9), (QStringList{GuidToText(G(ArtA)) + QStringLiteral(" 1"),
                                    GuidToText(G(ArtB)) + QStringLiteral(" 2")}));
    for (const TCodeEvent &e : w.Evenements)
        EXPECT_EQ(e.Utilisateur, G(tresorerie_essai::Utilisateur)) << e.CatEvent;
    w.Evenements.clear();

    // Deleted: the document's readers are told again.
    Exec(QStringLiteral(
             "delete from listfacture where codefact_id = '%1'; delete from facture where id = '%1'")
             .arg(GuidToText(doc)));
    ASSERT_TRUE(Attendre([&] { return !w.De(6).isEmpty() && !w.De(18).isEmpty(); }));
    EXPECT_EQ(w.De(6), QStringList{GuidToText(doc) + QStringLiteral(" 1")});
}

TEST_F(ReglesDossier, AStatementOfManyObjectsAsksForARefreshOfEverything) {
    Ecouter();
    Abonne w;
    w.Abonner({6});
    Exec(QStringLiteral(
        "insert into facture (typex, codecat_id, codeperiode_id, numfact, datefact) "
        "select 1, '00000000-0000-7000-8003-000000000102', '00000000-0000-7000-8000-000000002026', "
        "'BL-' || g, localtimestamp from generate_series(1, 501) g"));
    ASSERT_TRUE(Attendre([&] { return !w.Evenements.isEmpty(); }));
    EXPECT_EQ(w.Evenements.size(), 1);
    EXPECT_EQ(w.Evenements[0].CatEvent, -1);
}

TEST_F(ReglesDossier, TheAccountsListFollowsAPaymentSavedElsewhere) {
    Piece(CatFV, 1, C1, 100, 0, 5, "FV-1");
    TListeCompteCliInfoParams p;
    p.SetCodePeriode(periode);
    p.SetCatCompteCli(G(Principal));
    auto *w = TFoBase::Create<TFoKvListeComptesTiers>(nullptr, &p, false,
                                                      InfoParamsClassOf<TListeCompteCliInfoParams>());
    fenetres << w;
    auto *f = static_cast<TFrKvListeCompteCli *>(w->GetFrame());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto solde = [f] {
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetValueByColName(QStringLiteral("CODECLIENT"), i).toString() == QLatin1String("C1"))
                return v->GetValueByColName(QStringLiteral("SOLDEFINAL"), i).toString();
        return QString();
    };
    ASSERT_EQ(solde(), QStringLiteral("100"));

    Ecouter();
    Piece(CatRG, 13, C1, 40, 0, 1, "RG-1"); // saved by another window, or another workstation
    EXPECT_TRUE(Attendre([&] { return solde() == QLatin1String("60"); })) << qPrintable(solde());
}
