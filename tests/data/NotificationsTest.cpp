#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

const char *const kGuidA = "0190a1b2-aaaa-7000-8000-00000000000a";
const char *const kGuidB = "0190a1b2-bbbb-7000-8000-00000000000b";
const char *const kGuidC = "0190a1b2-cccc-7000-8000-00000000000c";

TGUID G(const char *text) {
    return TextToGuid(QString::fromLatin1(text));
}

// ---------------------------------------------------------------------------------------------
// Payloads

struct PayloadCase {
    const char *name;
    const char *payload;
    bool ok;
    int cat = 0;
    int kind = 0;
    bool replication = false;
    const char *valeur = "";
};

void PrintTo(const PayloadCase &c, std::ostream *os) {
    *os << c.name;
}

class Payload : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(Payload, ParsesOrIsDropped) {
    const PayloadCase &c = GetParam();
    TCodeEvent e;
    ASSERT_EQ(ParseNotification(QString::fromUtf8(c.payload), e), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(e.CatEvent, c.cat);
    EXPECT_EQ(e.typex, c.kind);
    EXPECT_EQ(e.SymmetricDs, c.replication);
    EXPECT_EQ(e.Valeur, *c.valeur ? G(c.valeur) : TGUID::Empty());
    EXPECT_GT(e.DateEvent, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Payload,
    ::testing::Values(
        PayloadCase{"document",
                    "6|0190a1b2-aaaa-7000-8000-00000000000a|1|0190a1b2-bbbb-7000-8000-00000000000b|"
                    "0190a1b2-cccc-7000-8000-00000000000c|N",
                    true, 6, 1, false, kGuidA},
        PayloadCase{"replicated", "6|0190a1b2-aaaa-7000-8000-00000000000a|1|||O", true, 6, 1, true, kGuidA},
        PayloadCase{"small_o_is_not_replication", "6|0190a1b2-aaaa-7000-8000-00000000000a|1|||o", true, 6, 1,
                    false, kGuidA},
        PayloadCase{"upper_case_guid", "6|0190A1B2-AAAA-7000-8000-00000000000A|1|||N", true, 6, 1, false,
                    kGuidA},
        PayloadCase{"five_empty_fields", "6|||||", true, 6, 0, false},
        PayloadCase{"refresh_all", "-1|||||N", true, -1, 0, false},
        PayloadCase{"kind_in_letters_is_zero", "9||abc|||N", true, 9, 0, false},
        PayloadCase{"kind_with_blank_is_zero", "9|| 4|||N", true, 9, 0, false},
        PayloadCase{"five_fields", "6||1||", false}, PayloadCase{"seven_fields", "6||1||||N", false},
        PayloadCase{"empty_text", "", false}, PayloadCase{"category_letter", "x||1|||N", false},
        PayloadCase{"category_empty", "||1|||N", false}, PayloadCase{"category_blank", " 6||1|||N", false},
        PayloadCase{"category_too_large", "99999999999||1|||N", false},
        PayloadCase{"guid_with_braces", "6|{0190a1b2-aaaa-7000-8000-00000000000a}|1|||N", false},
        PayloadCase{"guid_missing_a_digit", "6|0190a1b2-aaaa-7000-8000-00000000000|1|||N", false},
        PayloadCase{"guid_without_hyphens", "6|0190a1b2aaaa70008000000000000000000a|1|||N", false},
        PayloadCase{"user_guid_malformed", "6||1|nope||N", false},
        PayloadCase{"session_guid_malformed", "6||1||0190a1b2-cccc-7000-8000-00000000000g|N", false}),
    [](const ::testing::TestParamInfo<PayloadCase> &i) { return std::string(i.param.name); });

TEST(CodeEventCompare, OrdersByCategoryKindThenGuidBytesInMemoryOrder) {
    TCodeEvent a, b;
    a.CatEvent = 3;
    b.CatEvent = 6;
    EXPECT_LT(TCodeEventCompare(a, b), 0);
    b.CatEvent = 3;
    a.typex = 2;
    b.typex = 1;
    EXPECT_GT(TCodeEventCompare(a, b), 0);
    b.typex = 2;
    // The first group is stored least significant byte first: 0x00000100 sorts after 0x00010000
    // compared as text, but before it in memory order (00 01 00 00 vs 00 00 01 00).
    a.Valeur = G("00000100-0000-0000-0000-000000000000");
    b.Valeur = G("00010000-0000-0000-0000-000000000000");
    EXPECT_GT(TCodeEventCompare(a, b), 0);
    b.Valeur = a.Valeur;
    EXPECT_EQ(TCodeEventCompare(a, b), 0);
}

// ---------------------------------------------------------------------------------------------
// Batching windows, on explicit tick counts

QString P(int cat, int n) {
    return QStringLiteral("%1||%2|||N").arg(cat).arg(n);
}

TEST(NotifLot, IdenticalPayloadsCollapseAndGoOutAfterThreeHundredQuietMs) {
    TNotifLot lot;
    QList<TCodeEvent> out;
    EXPECT_FALSE(lot.FlushBatch(0, out)); // empty
    lot.HandlePayload(P(6, 1), 1000);
    lot.HandlePayload(P(6, 1), 1040);
    lot.HandlePayload(P(6, 1), 1090);
    lot.HandlePayload(QStringLiteral("not a payload"), 1095);
    EXPECT_EQ(lot.Count(), 1);
    EXPECT_FALSE(lot.FlushBatch(1389, out)); // 299 ms after the last one
    ASSERT_TRUE(lot.FlushBatch(1390, out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].CatEvent, 6);
    EXPECT_EQ(out[0].typex, 1);
    EXPECT_EQ(lot.Count(), 0);
    out.clear();
    EXPECT_FALSE(lot.FlushBatch(5000, out));
}

TEST(NotifLot, SteadyStreamGoesOutEveryTwoSecondsNotOnlyAtTheEnd) {
    // A payload every 200 ms for 5 s; the listener flushes after every wait of at most 100 ms.
    TNotifLot lot;
    QList<uint64_t> flushes;
    int delivered = 0;
    for (uint64_t t = 0; t <= 6000; t += 100) {
        if (t % 200 == 0 && t < 5000)
            lot.HandlePayload(P(6, int(t)), t);
        QList<TCodeEvent> out;
        if (lot.FlushBatch(t, out)) {
            flushes << t;
            delivered += int(out.size());
        }
    }
    EXPECT_EQ(flushes, (QList<uint64_t>{2000, 4200, 5100}));
    EXPECT_EQ(delivered, 25); // none lost
}

TEST(NotifLot, MoreThanFiveHundredPayloadsBecomeOneRefreshAll) {
    TNotifLot lot;
    for (int i = 1; i <= 500; ++i)
        lot.HandlePayload(P(6, i), 10);
    EXPECT_FALSE(lot.RefreshAllPending());
    EXPECT_EQ(lot.Count(), 500);
    lot.HandlePayload(P(6, 501), 20);
    EXPECT_TRUE(lot.RefreshAllPending());
    EXPECT_EQ(lot.Count(), 0);
    lot.HandlePayload(P(9, 1), 30); // ignored while the refresh-all is pending
    EXPECT_EQ(lot.Count(), 0);
    QList<TCodeEvent> out;
    EXPECT_FALSE(lot.FlushBatch(319, out)); // an ignored payload is no activity
    ASSERT_TRUE(lot.FlushBatch(320, out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].CatEvent, -1);
    EXPECT_TRUE(out[0].Valeur.IsEmpty());
    EXPECT_FALSE(lot.RefreshAllPending());
    // The next payload starts a new batch.
    lot.HandlePayload(P(9, 1), 400);
    EXPECT_EQ(lot.Count(), 1);
}

TEST(NotifLot, CategoryMinusOneDropsTheBatchForARefreshAll) {
    TNotifLot lot;
    lot.HandlePayload(P(6, 1), 0);
    lot.HandlePayload(QStringLiteral("-1|||||N"), 1900);
    QList<TCodeEvent> out;
    ASSERT_TRUE(lot.FlushBatch(2000, out)); // the 2 s cap runs from the batch's first event
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].CatEvent, -1);
}

// ---------------------------------------------------------------------------------------------
// Listener against the server

// A window that subscribes to the notifications; it unsubscribes when destroyed, like a frame.
class Fenetre : public QObject {
public:
    explicit Fenetre(bool unsubscribeOnDestroy = true) : FUnsubscribe(unsubscribeOnDestroy) {}
    ~Fenetre() override {
        if (FUnsubscribe)
            UnsubscribeEvents(Hook());
    }
    THookRefreshWindow Hook() { return THookRefreshWindow(this, &Fenetre::Refresh); }
    void Subscribe(const QList<int> &categories, int typeOper = 0, const TGUID &valeur = TGUID()) {
        SubscribeEvents(this, Hook(), typeOper, valeur, categories);
    }
    void Refresh(THandleCodeEvent &e) {
        EXPECT_EQ(e.HandleWnd, this);
        Batches.append(e.CodeEvents);
        if (OnRefresh)
            OnRefresh();
    }
    int EventCount() const {
        int n = 0;
        for (const auto &b : Batches)
            n += int(b.size());
        return n;
    }
    QList<int> Categories() const {
        QList<int> c;
        for (const auto &b : Batches)
            for (const TCodeEvent &e : b)
                c << e.CatEvent;
        return c;
    }

    QList<QList<TCodeEvent>> Batches;
    std::function<void()> OnRefresh;

private:
    bool FUnsubscribe;
};

// Processes events until cond holds or the deadline passes. A repeating timer wakes the wait to
// look again at what the server or the listener has done meanwhile; nothing sleeps.
template <class Cond> bool WaitFor(Cond cond, int ms = 10000) {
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

// Processes events for a while (to check that nothing more arrives).
void Pump(int ms) {
    WaitFor([] { return false; }, ms);
}

// The listener's time, set by the test (or following real time). Each read wakes the test: since
// the listener reads the clock once per payload and once per flush, and first once it listens,
// "n more reads" tells that it has finished the steps it was in, without waiting for any length
// of real time.
class ManualClock {
public:
    explicit ManualClock(bool realTime) : FRealTime(realTime) {}
    TTickSource Source() {
        return [this] {
            std::lock_guard<std::mutex> lock(FLock);
            ++FReads;
            FRead.notify_all();
            if (FRealTime)
                return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
            return FNow;
        };
    }
    void Advance(uint64_t ms) {
        std::lock_guard<std::mutex> lock(FLock);
        FNow += ms;
    }
    // Returns once the listener has read the clock n more times (false after a long deadline).
    bool WaitMoreReads(int n) {
        std::unique_lock<std::mutex> lock(FLock);
        const uint64_t target = FReads + uint64_t(n);
        return FRead.wait_for(lock, std::chrono::seconds(10), [&] { return FReads >= target; });
    }
    // Returns once cond holds, looking again at every read of the clock.
    template <class Cond> bool WaitUntil(Cond cond) {
        std::unique_lock<std::mutex> lock(FLock);
        return FRead.wait_for(lock, std::chrono::seconds(10), cond);
    }

private:
    const bool FRealTime;
    std::mutex FLock;
    std::condition_variable FRead;
    uint64_t FNow = 100000;
    uint64_t FReads = 0;
};

class Notifications : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // Sends the notifications, makes the tables and triggers and ends the listener's backend.
        FAdmin = ConnectAdmin();
    }
    void TearDown() override { StopNotifListener(); }

    static TConnectListener ConnectToSuiteDb() {
        VelmorTest::ServerParams p;
        QString why;
        VelmorTest::Server(p, why);
        const QString db = DbName();
        // The listener logs in as the dossier's user, as the program's does.
        const auto user = VelmorTest::UserConnection(db, QString(), false);
        return [p, db, role = user->UserName(), password = user->Password()](TKvPgDataBase &conn) {
            conn.SetHost(p.host);
            conn.SetPort(p.port);
            conn.SetUserName(role);
            conn.SetPassword(password);
            conn.SetDatabaseName(db);
            conn.SetParametres({QStringLiteral("options='-c search_path=public'")});
        };
    }

    QString Scalar(const QString &sql) {
        PGresult *r = Pq.PQexec(FAdmin->Handle(), sql.toUtf8().constData());
        QString v;
        if (Pq.PQresultStatus(r) == PGRES_TUPLES_OK && Pq.PQntuples(r) > 0)
            v = QString::fromUtf8(Pq.PQgetvalue(r, 0, 0));
        Pq.PQclear(r);
        return v;
    }

    // The pid of the listener's backend once it listens, or '' after the deadline.
    QString ListenerPid(const QString &other = QString()) {
        QString pid;
        WaitFor([&] {
            pid = Scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = "
                                        "'VELMOR7 notifications' AND datname = current_database() AND "
                                        "state = 'idle' AND query = 'LISTEN velmor_maj'"));
            return !pid.isEmpty() && pid != other;
        });
        return pid;
    }

    // The listener in real time; it listens once it reads the clock (its first flush).
    void StartListening() {
        StartNotifListener(ConnectToSuiteDb(), FRealClock.Source());
        ASSERT_TRUE(FRealClock.WaitMoreReads(1)) << "the listener never listened";
    }

    // The listener on the test's clock.
    void StartOnTheClock(TConnectListener connect = {}) {
        StartNotifListener(connect ? std::move(connect) : ConnectToSuiteDb(), FClock.Source());
        ASSERT_TRUE(FClock.WaitMoreReads(1)) << "the listener never listened";
    }

    // Waits until the listener has read n payloads and finished the step it was in, then runs
    // what the main thread was handed meanwhile.
    void SettleAfterPayloads(int n) {
        ASSERT_TRUE(FClock.WaitUntil([n] { return NotifListener()->PayloadsRead() >= n; }));
        ASSERT_TRUE(FClock.WaitMoreReads(2));
        QCoreApplication::processEvents();
    }

    // Moves the clock on, lets the listener flush with it, and delivers what it handed over.
    void AdvanceAndDeliver(uint64_t ms) {
        FClock.Advance(ms);
        ASSERT_TRUE(FClock.WaitMoreReads(2));
        QCoreApplication::processEvents();
    }

    // Each payload in its own statement, so the server does not collapse identical ones.
    void Notify(const QStringList &payloads) {
        for (const QString &p : payloads)
            FAdmin->ExecuteDirect(QStringLiteral("SELECT pg_notify('velmor_maj', '%1')").arg(p));
    }

    // The kind filter asks the registry of the dossier's operation types.
    void LoadRegistry() {
        GetRegistry()->LoadFromDatabase(TKvPgSql::CreateRead(FAdmin.get(), QString()).get());
    }

    std::unique_ptr<TKvPgDataBase> FAdmin;
    // Both outlive the listener, which TearDown stops.
    ManualClock FClock{false};
    ManualClock FRealClock{true};
};

// The batch through the real listener, on the test's clock: identical payloads collapse, and
// the batch goes out 300 ms after its last payload on that clock, not one tick earlier.
TEST_F(Notifications, ABatchGoesOutThreeHundredMsAfterItsLastPayloadOnTheClock) {
    StartOnTheClock();
    Fenetre w;
    w.Subscribe({3, 6});
    const QString doc = QStringLiteral("6|%1|1|||N").arg(kGuidA);
    Notify({doc, doc, QStringLiteral("3|%1|2|||N").arg(kGuidB), doc});
    SettleAfterPayloads(4);
    EXPECT_EQ(w.EventCount(), 0); // read, but the clock has not moved
    AdvanceAndDeliver(TNotifLot::QuietMs - 1);
    EXPECT_EQ(w.EventCount(), 0);
    AdvanceAndDeliver(1);
    ASSERT_EQ(w.Batches.size(), 1);
    ASSERT_EQ(w.Batches[0].size(), 2);
    EXPECT_EQ(w.Batches[0][0].CatEvent, 3); // sorted by category
    EXPECT_EQ(w.Batches[0][1].CatEvent, 6);
    EXPECT_EQ(w.Batches[0][1].Valeur, G(kGuidA));
    AdvanceAndDeliver(TNotifLot::MaxAgeMs);
    EXPECT_EQ(w.Batches.size(), 1); // nothing more
}

// The listener connects with the settings copied when it started: a later change of the
// session's connection (another user, another dossier) does not reach its thread.
TEST_F(Notifications, TheListenerKeepsTheSettingsCopiedAtItsStart) {
    TKvPgDataBase model;
    ConnectToSuiteDb()(model);
    TConnectListener copy = CopieReglagesConnexion(model);
    model.SetDatabaseName(QStringLiteral("nulle_part"));
    model.SetUserName(QStringLiteral("personne"));
    StartOnTheClock(copy);
    Fenetre w;
    w.Subscribe({6});
    Notify({QStringLiteral("6||1|||N")});
    SettleAfterPayloads(1);
    AdvanceAndDeliver(TNotifLot::QuietMs);
    EXPECT_EQ(w.EventCount(), 1);
}

TEST_F(Notifications, MoreThanFiveHundredPayloadsGiveEveryWindowOneRefreshAll) {
    StartListening();
    Fenetre docs, articles;
    docs.Subscribe({6}, 101, G(kGuidA)); // filters do not hold back a refresh-all
    articles.Subscribe({0, 9});
    FAdmin->ExecuteDirect(QStringLiteral(
        "SELECT pg_notify('velmor_maj', '6||' || g || '|||N') FROM generate_series(1, 501) g"));
    Notify({QStringLiteral("9||4|||N")}); // after the ceiling, before the flush: not delivered
    ASSERT_TRUE(WaitFor([&] { return docs.EventCount() > 0 && articles.EventCount() > 0; }));
    Pump(500);
    EXPECT_EQ(docs.Categories(), QList<int>{-1});
    EXPECT_EQ(articles.Categories(), QList<int>{-1});
}

TEST_F(Notifications, ALostConnectionGivesARefreshAllOnceListeningAgain) {
    StartListening();
    const QString pid = ListenerPid();
    Fenetre w;
    w.Subscribe({6});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)), QStringLiteral("t"));
    ASSERT_TRUE(WaitFor([&] { return w.EventCount() > 0; }));
    EXPECT_EQ(w.Categories(), QList<int>{-1});
    // Listening again on a new backend: notifications flow as before.
    ASSERT_FALSE(ListenerPid(pid).isEmpty());
    Notify({QStringLiteral("6||2|||N")});
    ASSERT_TRUE(WaitFor([&] { return w.EventCount() == 2; }));
    EXPECT_EQ(w.Batches.last()[0].typex, 2);
}

TEST_F(Notifications, SubscriptionsFilterByCategoryObjectAndKind) {
    LoadRegistry();
    StartListening();
    Fenetre all, stockArticles, oneDoc, salesDocs, suppliers, again;
    all.Subscribe({0, 3, 6, 9, 12});
    stockArticles.Subscribe({0, 9}, 207); // article kinds of family 207
    oneDoc.Subscribe({6}, 0, G(kGuidA));  // one document
    salesDocs.Subscribe({6}, 101);        // sales document kinds
    suppliers.Subscribe({3, 10}, 302);    // supplier kinds
    again.Subscribe({6});
    again.Subscribe({12}); // the same callback again: replaces the first subscription
    Fenetre none;
    none.Subscribe({});

    Notify({QStringLiteral("9||4|||N"),               // matière première: in 207
            QStringLiteral("9||7|||N"),               // prestation: not in 207
            QStringLiteral("0||0|||N"),               // no kind: passes any kind filter
            QStringLiteral("6|%1|3|||N").arg(kGuidA), // facture d'achat: not a sales kind
            QStringLiteral("6|%1|1|||N").arg(kGuidB), // facture de vente
            QStringLiteral("3||2|||N"),               // fournisseur
            QStringLiteral("3||1|||N"),               // client
            QStringLiteral("12||5|||N")});            // a category without kind test
    ASSERT_TRUE(WaitFor([&] { return all.EventCount() == 8; }));
    Pump(300);

    auto kinds = [](const Fenetre &f) {
        QList<QPair<int, int>> k;
        for (const auto &b : f.Batches)
            for (const TCodeEvent &e : b)
                k << qMakePair(e.CatEvent, e.typex);
        return k;
    };
    using K = QList<QPair<int, int>>;
    EXPECT_EQ(kinds(stockArticles), (K{{0, 0}, {9, 4}}));
    EXPECT_EQ(kinds(oneDoc), (K{{6, 3}}));
    EXPECT_EQ(kinds(salesDocs), (K{{6, 1}}));
    EXPECT_EQ(kinds(suppliers), (K{{3, 2}}));
    EXPECT_EQ(kinds(again), (K{{12, 5}}));
    EXPECT_TRUE(none.Batches.isEmpty());
    EXPECT_EQ(all.Batches.size(), 1);
}

TEST_F(Notifications, ACallbackMayUnsubscribeWindowsDuringTheDelivery) {
    StartListening();
    Fenetre first, second, third;
    first.Subscribe({6});
    second.Subscribe({6});
    third.Subscribe({6}); // last subscribed, served first
    third.OnRefresh = [&] {
        UnsubscribeEvents(second.Hook());
        UnsubscribeEvents(third.Hook()); // itself, while it runs
    };
    Notify({QStringLiteral("6||1|||N")});
    ASSERT_TRUE(WaitFor([&] { return first.EventCount() == 1; }));
    EXPECT_EQ(third.EventCount(), 1);
    EXPECT_EQ(second.EventCount(), 0);
    Notify({QStringLiteral("6||2|||N")});
    ASSERT_TRUE(WaitFor([&] { return first.EventCount() == 2; }));
    EXPECT_EQ(third.EventCount(), 1);
}

TEST_F(Notifications, NothingReachesAWindowOnceItIsDestroyed) {
    StartListening();
    Fenetre witness;
    witness.Subscribe({6});
    auto gone = std::make_unique<Fenetre>(false); // destroyed without unsubscribing
    gone->Subscribe({6});
    int goneCalls = 0;
    gone->OnRefresh = [&] { ++goneCalls; };
    const THookRefreshWindow stale = gone->Hook();
    gone.reset();
    Notify({QStringLiteral("6||1|||N")});
    ASSERT_TRUE(WaitFor([&] { return witness.EventCount() == 1; }));
    EXPECT_EQ(goneCalls, 0);
    UnsubscribeEvents(stale); // compares identities only
}

TEST_F(Notifications, TriggersSendThePayloadAndTheReplicationHookSeesIt) {
    StartListening();
    struct TIndicateur : IIndicateurEvenements {
        QList<bool> lots;
        void EvenementsLivres(bool replication) override { lots << replication; }
    } indicateur;
    const TInstallation<IIndicateurEvenements, InstallerIndicateurEvenements> installe(&indicateur);
    const QList<bool> &hook = indicateur.lots;
    FAdmin->ExecuteDirect(
        QStringLiteral("CREATE TABLE facture_t (id uuid PRIMARY KEY, typex integer);"
                       "CREATE TRIGGER facture_t_maj AFTER INSERT OR UPDATE OR DELETE ON facture_t "
                       "FOR EACH ROW EXECUTE FUNCTION velmor_notifier('6', 'id', 'typex')"));
    Fenetre w;
    w.Subscribe({6});
    FAdmin->ExecuteDirect(QStringLiteral("SELECT set_config('velmor.IDCESSION', '{%1}', false)")
                              .arg(QString::fromLatin1(kGuidC).toUpper()));
    FAdmin->ExecuteDirect(QStringLiteral("INSERT INTO facture_t VALUES ('%1', 3)").arg(kGuidA));
    ASSERT_TRUE(WaitFor([&] { return w.EventCount() == 1; }));
    const TCodeEvent e = w.Batches[0][0];
    EXPECT_EQ(e.CatEvent, 6);
    EXPECT_EQ(e.typex, 3);
    EXPECT_EQ(e.Valeur, G(kGuidA));
    EXPECT_EQ(e.IdCession, G(kGuidC));
    EXPECT_FALSE(e.SymmetricDs);
    EXPECT_EQ(hook, QList<bool>{false});

    // A change that comes through replication carries the mark, and so does the hook's call.
    FAdmin->ExecuteDirect(QStringLiteral("ALTER TABLE facture_t ENABLE ALWAYS TRIGGER facture_t_maj;"
                                         "SET session_replication_role = replica"));
    FAdmin->ExecuteDirect(QStringLiteral("UPDATE facture_t SET typex = 4"));
    ASSERT_TRUE(WaitFor([&] { return w.EventCount() == 2; }));
    EXPECT_EQ(w.Batches[1][0].typex, 4);
    EXPECT_TRUE(w.Batches[1][0].SymmetricDs);
    EXPECT_EQ(hook, (QList<bool>{false, true}));

    // A change of the operation types, replicated too: every window refreshes everything (the
    // refresh-all event itself carries nothing else).
    FAdmin->ExecuteDirect(QStringLiteral("UPDATE typeliendoc SET description = description WHERE typex = 1;"
                                         "SET session_replication_role = origin"));
    ASSERT_TRUE(WaitFor([&] { return w.EventCount() == 3; }));
    EXPECT_EQ(w.Batches[2][0].CatEvent, -1);
    EXPECT_EQ(hook, (QList<bool>{false, true, false}));
}

TEST_F(Notifications, StoppingDropsBatchesNotYetDelivered) {
    StartOnTheClock();
    Fenetre w;
    w.Subscribe({6});
    Notify({QStringLiteral("6||1|||N")});
    ASSERT_TRUE(FClock.WaitUntil([] { return NotifListener()->PayloadsRead() >= 1; }));
    FClock.Advance(TNotifLot::QuietMs);
    ASSERT_TRUE(FClock.WaitMoreReads(2)); // handed over, while the main thread is busy
    StopNotifListener();
    EXPECT_EQ(NotifListener(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.EventCount(), 0);
}

TEST_F(Notifications, StopsPromptlyWhileTheServerCannotBeReached) {
    StartNotifListener([](TKvPgDataBase &conn) {
        conn.SetHost(QStringLiteral("127.0.0.1"));
        conn.SetPort(1); // nothing listens there: the listener waits between attempts
        conn.SetDatabaseName(QStringLiteral("none"));
    });
    ASSERT_TRUE(WaitFor([] { return NotifListener()->FailedAttempts() >= 1; }));
    StopNotifListener(); // within one pause step, not the 5 s between attempts
    EXPECT_EQ(NotifListener(), nullptr);
}

} // namespace
