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
#include <thread>

using namespace comptes_essai;

namespace {

// SetUp inserts both articles under these ids, A with typex 1 and B with typex 2. That typex comes
// back as the kind of their category 9 events, so the expected "A 1" and "B 2" further down depend
// on it.
inline const char *const ArtA = "{00000000-0000-7000-8002-00000000000a}";
inline const char *const ArtB = "{00000000-0000-7000-8002-00000000000b}";

// Processes events until cond holds or the deadline passes; a repeating timer wakes the wait to
// look again at what the server or the listener has done meanwhile.
template <class Cond> bool Attendre(Cond cond, int ms = 10000) {
    // The condition is tested before the deadline, so one that already holds gives true whatever
    // ms is. The deadline is looked at only after the condition has failed.
    QDeadlineTimer deadline(ms);
    QTimer tick;
    // WaitForMoreEvents blocks until some event comes. Without this 10 ms tick, a condition that
    // depends on the server alone could leave the loop asleep well past its deadline.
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
    // Hook() builds a new value at each call, so the subscription is withdrawn by naming the same
    // object and method, not by a stored handle. It must be withdrawn here, since Recevoir writes
    // into Evenements, which dies with the object.
    ~Abonne() override { UnsubscribeEvents(Hook()); }
    THookRefreshWindow Hook() { return THookRefreshWindow(this, &Abonne::Recevoir); }
    void Abonner(const QList<int> &ACategories) { SubscribeEvents(this, Hook(), 0, TGUID(), ACategories); }
    // Events pile up across the steps of a test. A test that checks several steps clears
    // Evenements between them, otherwise an event of an earlier step would satisfy the next wait.
    void Recevoir(THandleCodeEvent &e) { Evenements << e.CodeEvents; }
    // The events of a category, "object kind" each, sorted.
    QStringList De(int ACategorie) const {
        // Duplicates are kept, so comparing the result with a one-element list proves both that
        // the object was told and that it was told once. Sorting takes the order of arrival out of
        // the comparison.
        QStringList r;
        for (const TCodeEvent &e : Evenements)
            if (e.CatEvent == ACategorie)
                r << GuidToText(e.Valeur) + QLatin1Char(' ') + QString::number(e.typex);
        r.sort();
        return r;
    }
    QList<TCodeEvent> Evenements;
};

// Adds to the base fixture the two articles, the program's notification listener and a way to save
// a sale of any length. The listener is started by the tests that need it, through Ecouter, so
// that what they prepare beforehand sends them nothing.
class ReglesDossier : public ComptesTiersFixture {
protected:
    void SetUp() override {
        ComptesTiersFixture::SetUp();
        // A skip or a fatal failure in the base SetUp does not stop this function by itself.
        // Without this return, the insert would run on a dossier that was not prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into article (id, typex, codearticle, designation) values"
                            " ('00000000-0000-7000-8002-00000000000a', 1, 'A', 'Article A'),"
                            " ('00000000-0000-7000-8002-00000000000b', 2, 'B', 'Article B')"
                            " on conflict do nothing"));
    }
    void TearDown() override {
        // The listener keeps its own session open on the test dossier, the one Ecouter looks for
        // in pg_stat_activity, so it is stopped before the base fixture takes the dossier down.
        // This also runs after tests that never started it.
        StopNotifListener();
        ComptesTiersFixture::TearDown();
    }

    // The program's listener on the test dossier, once it listens.
    void Ecouter() {
        // PostgreSQL delivers to a session only the notifications committed after its LISTEN took
        // effect. Starting the listener is therefore not enough: the wait below lasts until the
        // server shows one session of that name, on this database, whose latest query is the
        // LISTEN. A change made before that could be missed and its test would time out.
        StartNotifListener(CopieReglagesConnexion(*db));
        ASSERT_TRUE(Attendre([this] {
            return Texte(QStringLiteral("select count(*) from pg_stat_activity where application_name = "
                                        "'VELMOR7 notifications' and datname = current_database() and "
                                        "query = 'LISTEN velmor_maj'")) == QLatin1String("1");
        })) << "the listener never listened";
    }

    // A sale of n lines alternating two articles, saved in one transaction, one statement per line.
    TGUID Vente(int ALignes, bool AValider = true) {
        // The id is made here and not by the server, so the caller knows the document even when
        // the transaction is rolled back. Odd lines take article B and even ones article A, so
        // both appear from two lines on. Each line is worth 1, which makes ttc equal to the number
        // of lines. The space in "i % 2" keeps arg() from reading it as a placeholder.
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

// The whole path is checked: rows written in a transaction, notifications sent at its commit, the
// listener, then the subscriber. One sale reaches several categories: its document in 6, its
// client in 18 and 10, its articles in 17 and 9. Category 3 carries the change of a client's
// record and serves as the marker that ends each wait.
TEST_F(ReglesDossier, ASavedDocumentIsNotifiedOncePerCategoryAtCommit) {
    Ecouter();
    Abonne w;
    w.Abonner({3, 6, 9, 10, 17, 18});

    // Rolled back: nothing is sent. The client's change after it is the witness that the
    // listener has read everything sent before.
    Vente(3, false);
    // PostgreSQL delivers notifications in the order of the commits. Once this later change is
    // seen, an event of the rolled back sale would have been seen too, so its absence is proved
    // without waiting for a fixed time.
    Exec(QStringLiteral("update client set tel = '1' where codeclient = 'C2'"));
    ASSERT_TRUE(Attendre([&] { return !w.De(3).isEmpty(); }));
    EXPECT_EQ(w.De(3), QStringList{QStringLiteral("%1 1").arg(GuidToText(G(C2)))});
    EXPECT_TRUE(w.De(6).isEmpty());
    // Without this, the category 3 event of the first step would already satisfy half of the next
    // wait.
    w.Evenements.clear();

    const TGUID doc = Vente(200);
    Exec(QStringLiteral("update client set tel = '2' where codeclient = 'C2'"));
    // The client's change was committed after the sale, so its arrival closes the sale's own
    // events as well. The equalities below then compare complete lists, and a second event for the
    // document would show.
    ASSERT_TRUE(Attendre([&] { return !w.De(3).isEmpty() && !w.De(6).isEmpty(); }));
    // The 201 rows are the header and its 200 lines.
    EXPECT_EQ(w.De(6), QStringList{GuidToText(doc) + QStringLiteral(" 1")}) << "one event for 201 rows";
    EXPECT_EQ(w.De(18), QStringList{GuidToText(G(C1)) + QStringLiteral(" 0")});
    EXPECT_EQ(w.De(10), QStringList{GuidToText(G(C1)) + QStringLiteral(" 1")});
    // 100 lines of each article give one event an article. The ids differ by their last digit, a
    // before b, which fixes the sorted order.
    EXPECT_EQ(w.De(17), (QStringList{GuidToText(G(ArtA)) + QStringLiteral(" 0"),
                                     GuidToText(G(ArtB)) + QStringLiteral(" 0")}));
    // In category 9 the kind is the article's own typex, 1 for A and 2 for B, whereas category 17
    // gives 0 for both.
    EXPECT_EQ(w.De(9), (QStringList{GuidToText(G(ArtA)) + QStringLiteral(" 1"),
                                    GuidToText(G(ArtB)) + QStringLiteral(" 2")}));
    // Each event names the user whose session made the change, here the test user for the sale and
    // for the client alike.
    for (const TCodeEvent &e : w.Evenements)
        EXPECT_EQ(e.Utilisateur, G(tresorerie_essai::Utilisateur)) << e.CatEvent;
    w.Evenements.clear();

    // Deleted: the document's readers are told again.
    Exec(QStringLiteral(
             "delete from listfacture where codefact_id = '%1'; delete from facture where id = '%1'")
             .arg(GuidToText(doc)));
    // Deleting the lines and the header also reaches the client's readers in category 18. The wait
    // asks for both categories, as either may be handled first.
    ASSERT_TRUE(Attendre([&] { return !w.De(6).isEmpty() && !w.De(18).isEmpty(); }));
    EXPECT_EQ(w.De(6), QStringList{GuidToText(doc) + QStringLiteral(" 1")});
}

// Erased lines are told from their statement: the document's and its articles' readers hear of
// them as before (the stock card of one article among them), and the server sends them with a
// few calls of the notifier, not with one call and one event at commit a line.
TEST_F(ReglesDossier, ErasedLinesAreToldOnceAStatement) {
    // Saved before the listener starts, so the sale's own notifications are never received and the
    // events counted below come from the deletion alone.
    const TGUID doc = Vente(200);
    Ecouter();
    Abonne w;
    w.Abonner({6, 9, 17});
    Abonne carte; // the stock card of article A listens to its own card only
    // This subscription names one object, article A, where w takes every object of its categories.
    // It shows that grouping the lines by statement still produces an event addressed to a single
    // article.
    SubscribeEvents(&carte, carte.Hook(), 0, G(ArtA), {17});

    // The user's next sessions count their calls of the dossier's functions.
    ExecAdmin(QStringLiteral("alter database \"%1\" set track_functions = 'pl'").arg(DbName()));
    // A setting made on the database applies to sessions opened afterwards, so this connection
    // must come after the change. The fixture's db connection was opened earlier and would count
    // nothing.
    auto u = Connect();
    u->ExecuteDirect(QStringLiteral("begin"));
    u->ExecuteDirect(QStringLiteral("delete from listfacture where codefact_id = '%1'").arg(GuidToText(doc)));
    // Constraint triggers deferred to the commit run here instead, inside the open transaction.
    // Their calls must be in the count, and the view read next knows the current transaction only:
    // after the commit they would be gone from it.
    u->ExecuteDirect(QStringLiteral("set constraints all immediate")); // what commit would run, now
    // Read on the same connection and before its commit, because pg_stat_xact_user_functions shows
    // a session its own current transaction. The coalesce gives 0 when neither function has a row.
    auto appels = TKvPgSql::CreateRead(
        u.get(), QStringLiteral("select coalesce(sum(calls), 0)::integer from pg_stat_xact_user_functions "
                                "where schemaname = 'velmor_runtime' "
                                "and funcname in ('notifier_stock_articles', 'lignes_validation')"));
    appels->Execute();
    const int n = appels->AsInt32(0);
    u->ExecuteDirect(QStringLiteral("commit"));
    // Put back before the count is checked, so the setting does not outlast the measurement
    // whatever the result.
    ExecAdmin(QStringLiteral("alter database \"%1\" reset track_functions").arg(DbName()));
    EXPECT_LT(n, 10) << "calls for 200 erased lines: a few a statement, not one a line";

    // The events leave at the commit above. 200 erased lines name two articles, so two events are
    // awaited in each of the article categories and one for the document.
    ASSERT_TRUE(Attendre([&] { return w.De(17).size() == 2 && w.De(9).size() == 2 && !w.De(6).isEmpty(); }));
    EXPECT_EQ(w.De(6), QStringList{GuidToText(doc) + QStringLiteral(" 1")});
    EXPECT_EQ(w.De(17), (QStringList{GuidToText(G(ArtA)) + QStringLiteral(" 0"),
                                     GuidToText(G(ArtB)) + QStringLiteral(" 0")}));
    EXPECT_EQ(w.De(9), (QStringList{GuidToText(G(ArtA)) + QStringLiteral(" 1"),
                                    GuidToText(G(ArtB)) + QStringLiteral(" 2")}));
    ASSERT_TRUE(Attendre([&] { return !carte.Evenements.isEmpty(); }));
    EXPECT_EQ(carte.De(17), QStringList{GuidToText(G(ArtA)) + QStringLiteral(" 0")});
    // Category -1 is the request to refresh everything. Two articles are far below the limit, so
    // every reader is told by object.
    EXPECT_TRUE(w.De(-1).isEmpty());
}

// 501 new documents in one statement give a single event of category -1 in place of 501 events of
// category 6. The subscriber asked for category 6 only and still receives it, so a window needs no
// special subscription to be told to read everything again.
TEST_F(ReglesDossier, AStatementOfManyObjectsAsksForARefreshOfEverything) {
    Ecouter();
    Abonne w;
    w.Abonner({6});
    Exec(QStringLiteral(
        "insert into facture (typex, codecat_id, codeperiode_id, numfact, datefact) "
        "select 1, '00000000-0000-7000-8003-000000000102', '00000000-0000-7000-8000-000000002026', "
        "'BL-' || g, localtimestamp from generate_series(1, 501) g"));
    ASSERT_TRUE(Attendre([&] { return !w.Evenements.isEmpty(); }));
    // Exactly one event in all: the general refresh replaces the document events and is not added
    // to them.
    EXPECT_EQ(w.Evenements.size(), 1);
    EXPECT_EQ(w.Evenements[0].CatEvent, -1);
}

// A document's articles are told one by one (their stock, their card, at most 500 events);
// past that, one "refresh everything" stands for them.
TEST_F(ReglesDossier, TheArticlesOfASavedDocumentAreToldOneByOneUpToTheLimit) {
    // the articles made before listening, so that their own notifications are not in the count
    Exec(QStringLiteral(
        "insert into article (id, typex, codearticle, designation) select "
        "md5('notif' || i)::uuid, 2, 'N' || i, 'Article ' || i from generate_series(1, 251) i"));
    // PostgreSQL does not hand a session what was committed before its LISTEN, so the 251 new
    // articles stay out of the counts.
    Ecouter();
    Abonne w;
    w.Abonner({9, 17});
    // One size of document and what its readers should receive.
    struct TCas {
        const char *nom;
        int articles;
        int unParUn; // events of each category, or 0 for a single refresh of everything
    };
    // Each article is told in two categories, 9 and 17. 200 articles make 400 events, under the
    // limit of 500; 251 make 502, just over it, and the single refresh takes their place.
    const TCas cas[] = {{"200 articles: each told", 200, 200}, {"251 articles: everything", 251, 0}};
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The subscriber serves both cases, so the 400 events of the first must go before the
        // second checks that there are none.
        w.Evenements.clear();
        // The number of articles is also part of the document's id and number, so each case saves
        // a document of its own. Line i uses the id md5('notif' || i), the one given to the
        // articles above; the two formulas must stay alike.
        Exec(
            QStringLiteral(
                "begin;"
                "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact) values "
                "(md5('notifdoc%1')::uuid, 1, '00000000-0000-7000-8003-000000000101', "
                "'00000000-0000-7000-8000-000000002026', 'FV-%1', localtimestamp);"
                "do $$ begin for i in 1..%1 loop insert into listfacture (codefact_id, codeart_id, quantite, "
                "prixuht, typex) values (md5('notifdoc%1')::uuid, md5('notif' || i)::uuid, 1, 1, 1); "
                "end loop; end $$;"
                "commit")
                .arg(c.articles));
        if (c.unParUn > 0) {
            // The wait accepts more events than expected and the equalities after it do not, so a
            // surplus already received fails at once with its count instead of as a timeout.
            ASSERT_TRUE(
                Attendre([&] { return w.De(17).size() >= c.unParUn && w.De(9).size() >= c.unParUn; }));
            EXPECT_EQ(w.De(17).size(), c.unParUn);
            EXPECT_EQ(w.De(9).size(), c.unParUn);
            // The text is "id kind" and the id holds no space, so the part after the space is the
            // kind: 2, the typex these articles were created with.
            EXPECT_EQ(w.De(9).first().section(QLatin1Char(' '), 1), QStringLiteral("2")) << "with the kind";
            EXPECT_TRUE(w.De(-1).isEmpty());
        } else {
            // Once the general refresh is there, neither category may hold an article event: past
            // the limit they are replaced as a whole, not cut at 500.
            ASSERT_TRUE(Attendre([&] { return !w.De(-1).isEmpty(); }));
            EXPECT_TRUE(w.De(17).isEmpty());
            EXPECT_TRUE(w.De(9).isEmpty());
        }
    }
}

TEST_F(ReglesDossier, TheAccountsListFollowsAPaymentSavedElsewhere) {
    // The arguments are the category, the kind, the third party, the amount, the part paid at
    // once, the age of the document (a larger number is an older one) and its number. C1 therefore
    // starts by owing 100.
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
    // Reads what the grid shows and not the database, so it changes only when the window has read
    // its data again. A third party without a row gives a null string, which differs from any
    // expected amount and lets the wait go on.
    auto solde = [f] {
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetValueByColName(QStringLiteral("CODECLIENT"), i).toString() == QLatin1String("C1"))
                return v->GetValueByColName(QStringLiteral("SOLDEFINAL"), i).toString();
        return QString();
    };
    // Read before the listener starts: the 100 comes from the window's first load.
    ASSERT_EQ(solde(), QStringLiteral("100"));

    Ecouter();
    // Nothing here asks the window to reload. The payment's notification has to reach it while
    // Attendre processes events, and the balance then goes from 100 to 100 - 40 = 60.
    Piece(CatRG, 13, C1, 40, 0, 1, "RG-1"); // saved by another window, or another workstation
    EXPECT_TRUE(Attendre([&] { return solde() == QLatin1String("60"); })) << qPrintable(solde());
}

namespace {

// Rental invoices and credit notes, a quote and an order, all of the Principal account; a
// category of invoices without any rule; a maintenance category moving by its payments only.
const char *const ReglesEnPlus =
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000122', 'Location', 22),"
    " ('00000000-0000-7000-8003-000000000132', 'Avoir location', 32),"
    " ('00000000-0000-7000-8003-000000000126', 'Devis', 26),"
    " ('00000000-0000-7000-8003-000000000129', 'Commande', 29),"
    " ('00000000-0000-7000-8003-000000000121', 'Maintenance', 21),"
    " ('00000000-0000-7000-8003-000000000111', 'Facture sans compte', 1);"
    "insert into doccomptecli (codecat_id, catfact_id, mvtcomptclif, mvtcomptclip) values"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000122', null, null),"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000132', null, null),"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000126', null, null),"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000129', null, null),"
    " ('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000121', false, true);";
// These repeat, in braces, the ids written in ReglesEnPlus, and an id changed in one place must be
// changed in the other. The last three digits tell the categories apart.
const char *const CatLocation = "{00000000-0000-7000-8003-000000000122}";
const char *const CatAvoirLocation = "{00000000-0000-7000-8003-000000000132}";
const char *const CatDevis = "{00000000-0000-7000-8003-000000000126}";
const char *const CatCommande = "{00000000-0000-7000-8003-000000000129}";
// Its rule has mvtcomptclif false and mvtcomptclip true: the amount of the document is left out
// and its payment counts. The other rules leave both null, and the kind of the document then
// decides.
const char *const CatMaintenance = "{00000000-0000-7000-8003-000000000121}";
// Has a row in catfacture but none in doccomptecli, so its documents move no account until a test
// adds the rule.
const char *const CatSansCompte = "{00000000-0000-7000-8003-000000000111}";

// Adds the extra categories with their account rules, and readers for the same balance taken from
// different places: the function of the document window, the statement, and the movements
// themselves. The tests compare these with one another and with a full rebuild.
class ComptesRegles : public ReglesDossier {
protected:
    void SetUp() override {
        ReglesDossier::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QString::fromUtf8(ReglesEnPlus));
    }
    // The balance the document window reads for a third party, before a date given as an SQL
    // expression (none: every movement).
    double SoldeDocument(const char *ATiers, const char *ACompte, const QString &AAvant = QString()) {
        return Texte(QStringLiteral("select solde from calsoldecli('%1', %2, '%3', %4)")
                         .arg(GuidToText(periode),
                              ACompte ? QStringLiteral("'%1'").arg(GuidToText(G(ACompte)))
                                      : QStringLiteral("null"),
                              GuidToText(G(ATiers)), AAvant.isEmpty() ? QStringLiteral("null") : AAvant))
            .toDouble();
    }
    // The final balance of the statement of one account (its last row).
    double SoldeReleve(const char *ATiers, const char *ACompte) {
        // The statement carries a running balance from row to row, so the row with the highest
        // ordre holds the final one.
        return Texte(QStringLiteral(
                         "select soldefinal from calmvtcomptecli(jsonb_build_object('codeperiode_id', "
                         "'%1', 'catcompte_id', '%2', 'client_id', '%3')) order by ordre desc limit 1")
                         .arg(GuidToText(periode), GuidToText(G(ACompte)), GuidToText(G(ATiers))))
            .toDouble();
    }
    // A picture of all the movements as one text, in a fixed order, to compare before and after a
    // rebuild. The row ids are left out, so only keys and figures count, while a lost, doubled or
    // altered movement changes the text.
    QString Mouvements() {
        return Texte(
            QStringLiteral("select string_agg(concat_ws(' ', codefact_id, codecli_id, catcompte_id, isrep, "
                           "datemvt, debit, credit, montantpaye), ',' order by codefact_id, codecli_id, "
                           "catcompte_id, isrep) from comptemvt"));
    }
    // The first document goes into codefactcopie_id and the second into codefactcolle_id, and the
    // order matters: the invoice comes first, then the payment that settles it. One call makes one
    // link, so a payment shared by two invoices takes two calls.
    void Lier(const TGUID &ADoc, const TGUID &APaiement) {
        Exec(
            QStringLiteral("insert into lienfact (codeperiode_id, codefactcopie_id, codefactcolle_id) values "
                           "('%1', '%2', '%3')")
                .arg(GuidToText(periode), GuidToText(ADoc), GuidToText(APaiement)));
    }
};

} // namespace

TEST_F(ComptesRegles, EachKindMovesItsAccountByItsRuleAndNothingElse) {
    // One document and the balance it should leave on the Principal account, when it is the only
    // document of the dossier.
    struct Cas {
        const char *nom;
        const char *cat;
        int typex;
        double ttc, paye, attendu;
    };
    // Both amounts matter. The sale of 100 with 30 paid leaves 100 - 30 = 70, while the
    // maintenance of 500 with 200 paid counts the payment alone and leaves -200. The deposit gives
    // 0 here because its category belongs to the Cautions account.
    const Cas cas[] = {
        {"a rental invoice owes its amount", CatLocation, 22, 30000, 0, 30000},
        {"a rental credit note gives it back", CatAvoirLocation, 32, 5000, 0, -5000},
        {"a payment of the client", CatRG, 13, 40, 0, -40},
        {"a sale less what was paid at once", CatFV, 1, 100, 30, 70},
        {"an opening balance", CatSI, 12, 250, 0, 250},
        {"a quote moves nothing", CatDevis, 26, 999, 0, 0},
        {"an order moves nothing", CatCommande, 29, 999, 0, 0},
        {"a category without rule moves nothing", CatSansCompte, 1, 999, 0, 0},
        {"maintenance moves by its payment alone", CatMaintenance, 21, 500, 200, -200},
        {"a deposit moves the other account", CatCaution, 13, 10, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts from an empty account. Otherwise the balances would add up: after the
        // rental invoice, the credit note would read 30000 - 5000 = 25000 instead of -5000. This
        // also requires a deleted document to take its movement with it.
        Exec(QStringLiteral("delete from facture"));
        Piece(c.cat, c.typex, C1, c.ttc, c.paye, 3, "P-1");
        EXPECT_DOUBLE_EQ(SoldeDocument(C1, Principal), c.attendu);
    }
}

// Movements and balances are kept to the cent: sums of them, over one account or many, come out
// as the amounts add up, not with the error of binary fractions (0.1 + 0.2, 1000.7 + 1601.4).
TEST_F(ComptesRegles, MovementsAndBalancesAddUpToTheCent) {
    // In binary floating point 0.1 + 0.2 gives 0.30000000000000004. The amounts are split so that
    // one sum falls within a single account and the other spans two third parties.
    Piece(CatFV, 1, C1, 0.1, 0, 3, "FV-1");
    Piece(CatFV, 1, C1, 0.2, 0, 2, "FV-2");
    Piece(CatFV, 1, C2, 1000.7, 0, 3, "FV-3");
    Piece(CatFV, 1, C3, 1601.4, 0, 2, "FV-4");
    // The cast to text is made by the server, so the comparison sees every digit it keeps.
    // Converted to a double first, a small error could be hidden.
    EXPECT_EQ(
        Texte(QStringLiteral("select solde::text from soldeactuel where codecli_id = '%1' and not isrep")
                  .arg(GuidToText(G(C1)))),
        QStringLiteral("0.30"));
    EXPECT_EQ(Texte(QStringLiteral("select sum(solde)::text from soldeactuel where codecli_id <> '%1'")
                        .arg(GuidToText(G(C1)))),
              QStringLiteral("2602.10"));
    // The same total from the movements instead of the kept balances: 0.30 + 2602.10 = 2602.40.
    EXPECT_EQ(Texte(QStringLiteral("select sum(debit - credit)::text from comptemvt where not isrep")),
              QStringLiteral("2602.40"));
    EXPECT_EQ(
        Texte(QStringLiteral("select soldefinal::text from soldeactuel where codecli_id = '%1' and not isrep")
                  .arg(GuidToText(G(C1)))),
        QStringLiteral("0.30"));
    // The rebuild of the dossier finds the same figures and so rewrites none of them.
    const QString avant = Mouvements();
    // Mouvements was taken just before. Equal texts after the call show that the figures kept at
    // each save and those computed from the documents agree to the last digit.
    Exec(QStringLiteral("call recalcul_compte(null)"));
    EXPECT_EQ(Mouvements(), avant);
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, Principal), 0.3);
}

TEST_F(ComptesRegles, TheDocumentWindowReadsTheBalanceOfTheStatement) {
    // The sixth argument puts SI-1 furthest in the past and CA-1 and FV-2 nearest. The order
    // matters for the last check, which stops at the date of RG-1: it counts SI-1 and LO-1, 2000 +
    // 30000 = 32000, and leaves out the payment dated at that very moment.
    Piece(CatSI, 12, C1, 2000, 0, 30, "SI-1");
    Piece(CatLocation, 22, C1, 30000, 0, 20, "LO-1");
    Piece(CatRG, 13, C1, 30000, 0, 10, "RG-1");
    Piece(CatAvoirLocation, 32, C1, 1190, 0, 9, "AL-1");
    Piece(CatDevis, 26, C1, 4000, 0, 8, "DV-1");
    Piece(CatCaution, 13, C1, 300, 0, 7, "CA-1");
    Piece(CatFV, 1, C2, 777, 0, 7, "FV-2");
    // 2000 + 30000 - 30000 - 1190 = 810. The quote moves nothing, the deposit belongs to the other
    // account and the sale of 777 to another client.
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, Principal), 810);
    EXPECT_DOUBLE_EQ(SoldeReleve(C1, Principal), 810);
    // The deposit is of kind 13, like a payment, so it lowers its account: -300. Over both
    // accounts that gives 810 - 300 = 510.
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, Cautions), -300);
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, nullptr), 510) << "every account of the third party";
    // The record's balances: the opening one and where the account stands now.
    EXPECT_EQ(
        Texte(QStringLiteral("select string_agg(concat_ws(' ', categorie, soldeinit, soldeactuel), ', ' "
                             "order by code) from affsoldeinit('%1', '%2')")
                  .arg(GuidToText(periode), GuidToText(G(C1)))),
        QStringLiteral("Cautions 0 -300, Principal 2000 810"));
    // Before the rent was paid: the opening balance and the rent.
    EXPECT_DOUBLE_EQ(
        SoldeDocument(C1, Principal, QStringLiteral("(select datefact from facture where numfact = 'RG-1')")),
        32000);
}

TEST_F(ComptesRegles, ARuleChangeMovesTheDocumentsOfItsCategoryAndTheRebuildGivesTheSame) {
    Piece(CatLocation, 22, C1, 300, 0, 5, "LO-1");
    // Under the starting rule, only the payment counts and C2 stands at -200. The change of rule
    // below has to replace that movement, not add to it.
    const TGUID m = Piece(CatMaintenance, 21, C2, 500, 200, 4, "MA-1");
    Piece(CatSansCompte, 1, C1, 50, 0, 3, "FX-1");
    // Both movement columns are omitted and so left null: the kind of the document decides. FX-1
    // was saved before this rule existed and must still join the account, 300 + 50 = 350.
    Exec(QStringLiteral("insert into doccomptecli (codecat_id, catfact_id) values "
                        "('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000111')"));
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, Principal), 350);
    // The amount now counts along with the payment, so the existing document goes from -200 to 500
    // - 200 = 300.
    Exec(QStringLiteral("update doccomptecli set mvtcomptclif = true where catfact_id = "
                        "'00000000-0000-7000-8003-000000000121'"));
    EXPECT_DOUBLE_EQ(SoldeDocument(C2, Principal), 300);
    // Documents are removed by dating datesuppression; the row stays in the table. The account
    // must follow this update as it would a real deletion.
    Exec(QStringLiteral("update facture set datesuppression = now() where id = '%1'").arg(GuidToText(m)));
    EXPECT_DOUBLE_EQ(SoldeDocument(C2, Principal), 0) << "a deleted document leaves the account";
    // With MA-1 out of the account, this gives C2 a movement again, so the comparisons below cover
    // a second third party.
    Piece(CatLocation, 22, C2, 120, 0, 6, "LO-2");

    // Movements and balances as the rules kept them save after save. They are the reference for
    // both rebuilds that follow, the one on sound figures and the one on spoilt figures.
    const QString incremental = Mouvements();
    const QString soldes =
        Texte(QStringLiteral("select string_agg(concat_ws(' ', codecli_id, catcompte_id, isrep, "
                             "solde), ',' order by codecli_id, catcompte_id, isrep) from soldeactuel"));
    Exec(QStringLiteral("call recalcul_compte(null)"));
    EXPECT_EQ(Mouvements(), incremental);
    EXPECT_EQ(
        Texte(QStringLiteral("select string_agg(concat_ws(' ', codecli_id, catcompte_id, isrep, solde), ',' "
                             "order by codecli_id, catcompte_id, isrep) from soldeactuel")),
        soldes);

    // Figures spoilt behind the rules' back (a wrong amount, a lost and a doubled movement, a
    // wrong, a lost and a stray balance) come back as the rules keep them.
    const char *const abimer =
        "alter table comptemvt disable trigger user; alter table soldeactuel disable trigger user;"
        "update comptemvt set debit = debit + 7 where id = (select id from comptemvt order by id limit 1);"
        "delete from comptemvt where id = (select id from comptemvt order by id desc offset 1 limit 1);"
        "insert into comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt, debit,"
        " credit, montantpaye) select codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt,"
        " debit, credit, montantpaye from comptemvt where id = (select id from comptemvt order by id desc"
        " limit 1);"
        "update soldeactuel set solde = solde - 1"
        " where id = (select id from soldeactuel order by id limit 1);"
        "delete from soldeactuel where id = (select id from soldeactuel order by id desc limit 1);"
        "insert into soldeactuel (codecli_id, catcompte_id, isrep, solde) values ('%1',"
        " '00000000-0000-7000-800c-000000000001', true, 5);"
        "alter table comptemvt enable trigger user; alter table soldeactuel enable trigger user";
    // The user triggers are off during the damage, otherwise they could react to it, and they are
    // on again before the rebuild. The first movement is altered, the last but one deleted and the
    // last doubled: three separate rows, which the three live documents provide. The stray balance
    // is given to C2.
    ExecAdmin(QString::fromUtf8(abimer).arg(QLatin1String(C2)));
    // Checks that the damage took place. Without it, the comparison after the rebuild would also
    // pass on figures that had never been spoilt.
    ASSERT_NE(Mouvements(), incremental);
    Exec(QStringLiteral("call recalcul_compte(null)"));
    // Rows put back may have new ids, which neither text includes. Only the keys and the figures
    // have to be the same again.
    EXPECT_EQ(Mouvements(), incremental);
    EXPECT_EQ(
        Texte(QStringLiteral("select string_agg(concat_ws(' ', codecli_id, catcompte_id, isrep, solde), ',' "
                             "order by codecli_id, catcompte_id, isrep) from soldeactuel")),
        soldes);
}

TEST_F(ComptesRegles, TwoLinkedPaymentsSettleAnInvoice) {
    // 100 owed and two payments, 60 and 40, that settle it exactly when both are linked. The
    // documents exist from the start, and the links alone change what remains open.
    const TGUID fv = Piece(CatFV, 1, C1, 100, 0, 10, "FV-1");
    const TGUID r1 = Piece(CatRG, 13, C1, 60, 0, 5, "RG-1");
    const TGUID r2 = Piece(CatRG, 13, C1, 40, 0, 4, "RG-2");
    Lier(fv, r1);
    // What remains open on one document, an invoice or a payment alike: for a payment it is the
    // part not yet used.
    auto reste = [&](const TGUID &id) {
        return Texte(
                   QStringLiteral("select reste from velmor_runtime.reste_documents where codefact_id = :id"),
                   id)
            .toDouble();
    };
    // The age of the client's debt in the list of accounts. It is empty when nothing is owed, so
    // the tests look at its presence and not at its value.
    auto creance = [&] {
        return Texte(
            QStringLiteral("select agecreance from caletatcomptecli(jsonb_build_object('catcompte_id', "
                           "'%1', 'codeperiode_id', '%2')) where codecli_id = '%3'")
                .arg(GuidToText(G(Principal)), GuidToText(periode), GuidToText(G(C1))));
    };
    // What the statement of C1 shows as open on the line of a given document. The client is fixed,
    // so the documents of C2 created further down cannot be read through it.
    auto ouvert = [&](const char *ANumero) {
        return Texte(
            QStringLiteral("select difregl from calmvtcomptecli(jsonb_build_object('codeperiode_id', '%1', "
                           "'catcompte_id', '%2', 'client_id', '%3')) where numfact = '%4'")
                .arg(GuidToText(periode), GuidToText(G(Principal)), GuidToText(G(C1)),
                     QString::fromLatin1(ANumero)));
    };
    // Only RG-1 is linked yet: 100 - 60 = 40. The kept remainder and the statement must give the
    // same figure.
    EXPECT_DOUBLE_EQ(reste(fv), 40);
    EXPECT_FALSE(creance().isEmpty());
    EXPECT_EQ(ouvert("FV-1"), QStringLiteral("40"));

    // The second link brings the remainder to 40 - 40 = 0. Both payments are then used up as well,
    // and the debt has no age any more.
    Lier(fv, r2);
    EXPECT_DOUBLE_EQ(reste(fv), 0);
    EXPECT_DOUBLE_EQ(reste(r1), 0);
    EXPECT_DOUBLE_EQ(reste(r2), 0);
    EXPECT_TRUE(creance().isEmpty()) << "nothing is owed any more";
    EXPECT_EQ(ouvert("FV-1"), QStringLiteral("0"));
    EXPECT_EQ(ouvert("RG-2"), QStringLiteral("0"));

    // One payment over two invoices: the older is settled first.
    const TGUID fa = Piece(CatFV, 1, C2, 60, 0, 9, "FV-A");
    const TGUID fb = Piece(CatFV, 1, C2, 60, 0, 8, "FV-B");
    // 100 against 60 + 60: FV-A, the older, takes 60 and FV-B the other 40, so 20 stays due on
    // FV-B and nothing is left of the payment.
    const TGUID r3 = Piece(CatRG, 13, C2, 100, 0, 2, "RG-3");
    Lier(fa, r3);
    Lier(fb, r3);
    EXPECT_DOUBLE_EQ(reste(fa), 0);
    EXPECT_DOUBLE_EQ(reste(fb), 20);
    EXPECT_DOUBLE_EQ(reste(r3), 0);
}

// An invoice made from a delivery note carries goods and money the note moved already: the
// article leaves the stock once and the client owes the amount once, while the link holds; the
// invoice moves them itself again once the link goes, and the rebuilds agree with the saves.
TEST_F(ComptesRegles, AnInvoiceMadeFromADeliveryNoteMovesStockAndAccountOnce) {
    // Adds a stock category only when the table has none, so one that already exists stays the
    // only one.
    Exec(QStringLiteral(
        "insert into catstock (categorie) select 'Stock' where not exists (select 1 from catstock)"));
    // Both headers exist from the start, but only the note receives its line now. The invoice gets
    // its line and its link together, further down.
    const TGUID bl = Piece(CatBL, 1, C1, 3420, 0, 2, "BL-1");
    const TGUID fv = Piece(CatFV, 1, C1, 3420, 0, 1, "FV-1");
    // A template filled once for the note and once for the invoice: 3 articles at 1200 make 3600,
    // less 5 % = 3420, the ttc of both headers.
    const QString ligne = QStringLiteral(
        "insert into listfacture (codefact_id, codeart_id, quantite, prixuht, remise, montantht, typex) "
        "values ('%1', '%2', 3, 1200, 5, 3420, 1)");
    Exec(ligne.arg(GuidToText(bl), QLatin1String(ArtA)));
    // The stock as the sum of its movements. The lambda after it reads the total kept in
    // stockactuel, and the two must agree at each step.
    auto stock = [&] {
        return Texte(QStringLiteral(
                         "select coalesce(sum(quantite), 0) from mvtstockart where codeart_id = '%1'")
                         .arg(QLatin1String(ArtA)))
            .toDouble();
    };
    auto stockActuel = [&] {
        return Texte(
                   QStringLiteral("select coalesce(sum(stfinal), 0) from stockactuel where codeart_id = '%1' "
                                  "and mag_id = '00000000-0000-0000-0000-000000000000'")
                       .arg(QLatin1String(ArtA)))
            .toDouble();
    };
    // The note alone has taken 3 articles out. The test stops here if it has not, since every
    // figure below starts from -3.
    ASSERT_DOUBLE_EQ(stock(), -3);

    // The invoice made from the note, as a save writes it: header, lines, then the link.
    Exec(QStringLiteral("begin;") + ligne.arg(GuidToText(fv), QLatin1String(ArtA)) + QLatin1Char(';') +
         QStringLiteral("insert into lienfact (codeperiode_id, codefactcopie_id, codefactcolle_id) values "
                        "('%1', '%2', '%3'); commit")
             .arg(GuidToText(periode), GuidToText(bl), GuidToText(fv)));
    // Line and link were saved in one transaction, the line before the link. If the line had kept
    // its movement after the link came, the stock would be -3 - 3 = -6 and the client would owe
    // 6840.
    EXPECT_DOUBLE_EQ(stock(), -3) << "the goods leave once";
    EXPECT_DOUBLE_EQ(stockActuel(), -3);
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, Principal), 3420) << "the client owes the amount once";
    EXPECT_DOUBLE_EQ(SoldeReleve(C1, Principal), 3420);

    // Rebuilt from the documents: the same figures.
    const QString mouvements = Mouvements();
    // The rebuild starts from the documents and has to take the link into account as the save did,
    // or it would bring back the invoice's own movements.
    Exec(QStringLiteral("call recalcul_compte(null)"));
    EXPECT_EQ(Mouvements(), mouvements);
    Exec(QStringLiteral("call recalcul_stock(null)"));
    EXPECT_DOUBLE_EQ(stock(), -3);
    EXPECT_DOUBLE_EQ(stockActuel(), -3);

    // The link removed: the invoice stands alone and moves its goods and its amount.
    Exec(QStringLiteral("update lienfact set datesuppression = now() where codefactcolle_id = '%1'")
             .arg(GuidToText(fv)));
    // Without the link the invoice moves its goods as well, -3 - 3 = -6, and its amount, 3420 +
    // 3420 = 6840.
    EXPECT_DOUBLE_EQ(stock(), -6);
    EXPECT_DOUBLE_EQ(stockActuel(), -6);
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, Principal), 6840);
}

TEST_F(ReglesDossier, TheDocumentRightsOfAGroupComeFromItsRightsDocument) {
    // The rights of the test group as one text, "category right", sorted by name. The condition on
    // the id keeps the categories whose ids share this beginning, so others in the dossier do not
    // disturb the comparison. A category without a row in dra_facture is simply missing from the
    // text.
    auto droits = [&] {
        return Texte(
            QStringLiteral(
                "select string_agg(c.categorie || ' ' || d.attrib, ', ' order by c.categorie) "
                "from dra_facture d join catfacture c on c.id = d.codecat_id "
                "where d.usergroup_id = '%1' and c.id::text like '00000000-0000-7000-8003-0000000001%'")
                .arg(GuidToText(G(tresorerie_essai::Groupe))));
    };
    EXPECT_EQ(droits(),
              QStringLiteral("Bon de livraison 15, Caution 15, Facture 15, Règlement 15, Solde initial 15"))
        << "no entry: every right";
    ExecAdmin(
        QStringLiteral("update usergroups set access = jsonb_build_object('documents', jsonb_build_array("
                       "jsonb_build_object('uid', '{00000000-0000-7000-8003-000000000101}', 'access', 0),"
                       "jsonb_build_object('uid', '00000000-0000-7000-8003-000000000102', 'access', 8),"
                       "jsonb_build_object('uid', '00000000-0000-7000-8003-000000000103', 'access', 3),"
                       "jsonb_build_object('uid', 'pas un uuid', 'access', 0))) where id = '%1'")
            .arg(GuidToText(G(tresorerie_essai::Groupe))));
    // The entry 0 takes Facture out of the list, 8 stays 8 and 3 reads as 11, that is 8 + 3.
    // Caution and Solde initial have no entry and keep 15. An id is accepted with or without
    // braces, and the entry that is no uuid is passed over without spoiling the others.
    EXPECT_EQ(droits(), QStringLiteral("Bon de livraison 8, Caution 15, Règlement 11, Solde initial 15"));
}

TEST_F(ReglesDossier, ChangesOfDocumentsAndThirdPartiesAreLoggedByWhoMadeThem) {
    // Three lines are saved with the header, which gives the journal the chance to log them; the
    // expected list shows that it does not.
    const TGUID doc = Vente(3);
    Exec(QStringLiteral("update facture set designation = 'Livrée' where id = '%1';"
                        "update facture set designation = 'Livrée' where id = '%1';" // nothing changes
                        "update facture set datesuppression = now() where id = '%1';"
                        "insert into client (id, typex, codeclient, raisonsociale) values "
                        "('00000000-0000-7000-8004-0000000000aa', 1, 'C9', 'Client Neuf')")
             .arg(GuidToText(doc)));
    // As the document's history tab reads it.
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("select j.typetable, j.typeoper, j.description, j.iduser_id, "
                                            "j.codeperiode_id, j.contenu ->> 'designation' from journal j "
                                            "where j.uidtable = :id order by j.datecreation, j.id"),
                             true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
    QStringList lignes;
    for (q->Execute(); !q->Eof(); q->Next()) {
        // The first row was logged before the document had a designation. The missing value reads
        // as an empty string, hence the space that ends the first expected text.
        lignes << QStringLiteral("%1 %2 %3 %4")
                      .arg(q->AsString(0), q->AsString(1), q->AsString(2), q->AsString(5));
        // The user and the period are checked on every row, so a change logged without its author
        // would fail here whatever its kind.
        EXPECT_EQ(q->AsUuid(3), G(tresorerie_essai::Utilisateur));
        EXPECT_EQ(q->AsUuid(4), periode);
    }
    // The insert is logged with typeoper 3, the new designation with 4 and the deletion with 8.
    // The second, identical update changes nothing and leaves no row.
    EXPECT_EQ(lignes,
              (QStringList{QStringLiteral("2 3 Facture FV-N "), QStringLiteral("2 4 Facture FV-N Livrée"),
                           QStringLiteral("2 8 Facture FV-N Livrée")}))
        << "the lines of a saved document add no row of their own";
    // A third party is logged the same way, under typetable 4 where the document has 2. The query
    // returns a single text, so the new client is looked up by its own id.
    EXPECT_EQ(
        Texte(QStringLiteral("select typetable || ' ' || typeoper || ' ' || description from journal where "
                             "uidtable = '00000000-0000-7000-8004-0000000000aa'")),
        QStringLiteral("4 3 Tiers C9 Client Neuf"));
}

TEST_F(ReglesDossier, SupplierLinksTakeTheLastPurchasePriceAndTheRebuildGivesTheSame) {
    Exec(QStringLiteral("insert into catfacture (id, categorie, typex) values "
                        "('00000000-0000-7000-8003-0000000001a3', 'Achat', 3) on conflict do nothing"));
    // Saves a purchase of one article A from C2, dated AJoursAvant days ago, and returns its id.
    // Each arg() call fills the lowest markers still free, so the calls must keep the order of %1
    // to %7 when the text changes.
    auto achat = [&](const char *ANumero, int AJoursAvant, double APrix) {
        const TGUID id = TGUID::New();
        Exec(QStringLiteral(
                 "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id) "
                 "values ('%1', 3, '00000000-0000-7000-8003-0000000001a3', '%2', '%3', localtimestamp - "
                 "make_interval(days => %4), '%5');"
                 "insert into listfacture (codefact_id, codeart_id, quantite, prixuht, typex) values "
                 "('%1', '%6', 1, %7, 3)")
                 .arg(GuidToText(id), GuidToText(periode), QString::fromLatin1(ANumero))
                 .arg(AJoursAvant)
                 .arg(GuidToText(G(C2)), GuidToText(G(ArtA)))
                 .arg(APrix));
        return id;
    };
    // The price on the live link between the article and the supplier. Read again after each
    // purchase, it follows the date of the purchases and not the order in which they were saved.
    const QString lien =
        QStringLiteral("select puachat from artfour where codeart_id = '%1' and codecli_id = '%2' "
                       "and datesuppression is null")
            .arg(GuidToText(G(ArtA)), GuidToText(G(C2)));
    achat("FA-1", 10, 760);
    EXPECT_EQ(Texte(lien), QStringLiteral("760")) << "a supplier that sold the article gets a link";
    // Newer than FA-1, so its price of 800 replaces 760. The id is kept to delete this purchase
    // later.
    const TGUID dernier = achat("FA-2", 2, 800);
    achat("FA-0", 20, 700); // older: the last price stays
    EXPECT_EQ(Texte(lien), QStringLiteral("800"));
    Exec(QStringLiteral("update facture set datesuppression = now() where id = '%1'")
             .arg(GuidToText(dernier)));
    // With FA-2 deleted, the latest purchase left is FA-1, 10 days old at 760, and not FA-0, which
    // was saved last but is 20 days old.
    EXPECT_EQ(Texte(lien), QStringLiteral("760"));

    const QString avant =
        Texte(QStringLiteral("select string_agg(concat_ws(' ', codeart_id, codecli_id, puachat, "
                             "datepuachat), ',' order by codeart_id, codecli_id) from artfour"));
    // Every price is overwritten first, so the comparison succeeds only if the rebuild works the
    // prices and their dates out again from the purchases.
    Exec(QStringLiteral("update artfour set puachat = 1; select recalculartfour()"));
    EXPECT_EQ(Texte(QStringLiteral(
                  "select string_agg(concat_ws(' ', codeart_id, codecli_id, puachat, datepuachat), "
                  "',' order by codeart_id, codecli_id) from artfour")),
              avant);
    // Three purchases and a rebuild still leave one link for the pair of article and supplier.
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from artfour")), QStringLiteral("1"));
}

TEST_F(ReglesDossier, TheTreasuryRebuildRestoresWhatTheRulesKept) {
    // One transfer of 500 from an operation to another, made of two documents. Their ids are exp
    // and des.
    const auto [exp, des] = Transfert(tresorerie_essai::OperA, tresorerie_essai::OperB, 500, 3);
    // Gives des a discounted cheque with its date, so the schedule holds values the rebuild has to
    // find again from the document.
    Exec(QStringLiteral("update facture set chqescompte = true, dateesc = '2026-03-02' where id = '%1'")
             .arg(GuidToText(des)));
    // Both tables in one text, each in a fixed order and without its row ids, so the rows may be
    // written anew as long as they say the same.
    const QString sql =
        QStringLiteral("select concat_ws('|', (select string_agg(concat_ws(' ', facture_id, chqescompte, "
                       "dateesc), ',' order by "
                       "facture_id) from facture_echeancier), (select string_agg(concat_ws(' ', codegrp, "
                       "codefact_id, grpos, "
                       "codecolle_id), ',' order by codegrp, codefact_id) from lienfactmvt))");
    const QString gardees = Texte(sql);
    // Without this check, two empty tables would compare equal and the test would prove nothing.
    ASSERT_TRUE(gardees.contains(GuidToText(exp)));
    // Both tables are emptied, so whatever is compared afterwards was written by the rebuild and
    // not left from the save.
    Exec(QStringLiteral(
        "delete from facture_echeancier; delete from lienfactmvt; call recalcul_tresorerie(null)"));
    EXPECT_EQ(Texte(sql), gardees);
}

TEST_F(ComptesRegles, TwoSessionsSavingDocumentsOfOneClientAtOnceBothCount) {
    // Takes the connection as an argument, so the same insert runs in either session. Both
    // documents belong to C1, which makes the two saves meet on one balance.
    auto ecrire = [&](TKvPgDataBase &ADb, const char *ANumero, double ATtc) {
        ADb.ExecuteDirect(
            QStringLiteral("insert into facture (typex, codecat_id, codeperiode_id, numfact, datefact, "
                           "codecli_id, ttc) values (1, '00000000-0000-7000-8003-000000000101', '%1', "
                           "'%2', localtimestamp, '00000000-0000-7000-8004-000000000001', %3)")
                .arg(GuidToText(periode), QString::fromLatin1(ANumero))
                .arg(ATtc));
    };
    auto autre = Connect();
    // The transaction stays open after the insert, and so does the lock it took on the client's
    // balance. That is what keeps the second session waiting.
    db->ExecuteDirect(QStringLiteral("begin"));
    ecrire(*db, "FV-A", 100);
    // An exception that leaves a thread's function ends the whole program. It is kept here and
    // looked at after join(), when the thread can no longer write to it.
    std::exception_ptr erreur;
    std::thread seconde([&] {
        try {
            autre->ExecuteDirect(QStringLiteral("begin"));
            ecrire(*autre, "FV-B", 50); // waits for the first session's balance
            autre->ExecuteDirect(QStringLiteral("commit"));
        } catch (...) {
            erreur = std::current_exception();
        }
    });
    // The second session is waiting on the first one's lock before the first commits.
    ASSERT_TRUE(Attendre([&] {
        // A third connection, apart from the two sessions under test. An advisory lock that is not
        // granted means that a session is waiting for one.
        auto q = Connect();
        auto r =
            TKvPgSql::CreateRead(q.get(), QStringLiteral("select count(*) from pg_locks where locktype = "
                                                         "'advisory' and not granted"));
        r->Execute();
        return r->AsInt64(0) > 0;
    }));
    // This commit releases the lock and must come before join(): the thread ends only after its
    // own save, which is waiting for this one.
    db->ExecuteDirect(QStringLiteral("commit"));
    seconde.join();
    ASSERT_FALSE(erreur) << "the second save failed";
    // 100 + 50 = 150. Had the second session worked from the balance it could see before the first
    // commit, one of the two amounts would be missing from the total.
    EXPECT_DOUBLE_EQ(SoldeDocument(C1, Principal), 150);
    EXPECT_EQ(Texte(QStringLiteral("select solde from soldeactuel where codecli_id = "
                                   "'00000000-0000-7000-8004-000000000001' and not isrep")),
              QStringLiteral("150"));
}
