/*
 * Carries PostgreSQL notifications from a background thread to the windows subscribed to them. The
 * thread keeps its own connection, gathers parsed payloads in TNotifLot and, once the batch is
 * quiet or old enough, appends it to a shared list and queues a call on the application's thread.
 * There DeliverBatch empties the list, informs the installed indicator and hands the subscriptions
 * their matching events. When detail is lost, through overflow or a reconnection, one event of
 * category -1 replaces the batch and passes every subscription filter. The subscription list has
 * no lock and belongs to the main thread.
 */
#include "data/KvNotifications.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "platform/ErrorSink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QtDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <thread>

namespace {

IIndicateurEvenements *gIndicateur = nullptr;

// One subscription; the window is watched so that nothing reaches it once it is destroyed.
struct TInscription {
    QPointer<QObject> HandleWnd;
    THookRefreshWindow Proc;
    // 0 accepts any family; otherwise the family code tested against the kind carried by the
    // event.
    int TypeOper = 0;
    // An empty GUID accepts events about any object.
    TGUID Valeur;
    // An empty list lets through nothing but the general refresh, category -1.
    QList<int> Categories;
};

QList<TInscription> Inscriptions;
std::unique_ptr<TNotifListener> gListener;

// Milliseconds from a monotonic clock, so that a change of the system time cannot stretch or cut
// short the delays measured with it.
uint64_t SteadyTicks() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A decimal integer, optionally signed, nothing else (no blanks, no other base).
bool StrictInt(const QString &text, int &out) {
    // Eleven characters is the length of -2147483648, the longest value that fits without leading
    // zeros. The length and digit tests still let 2147483648 through, which is why the range is
    // checked after conversion in 64 bits.
    if (text.isEmpty() || text.size() > 11)
        return false;
    int i = (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (int k = i; k < text.size(); ++k)
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int(v);
    return true;
}

// A GUID field: empty, or exactly the 36-character hyphenated form.
bool PayloadGuid(const QString &text, TGUID &out) {
    // The output is emptied first, so an empty field succeeds with an empty GUID, while a
    // malformed one fails.
    out = TGUID::Empty();
    if (text.isEmpty())
        return true;
    if (text.size() != 36)
        return false;
    for (int k = 0; k < 36; ++k) {
        const QChar c = text[k];
        if (k == 8 || k == 13 || k == 18 || k == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                     (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return TryTextToGuid(text, out);
}

// The 16 bytes of a GUID in its native memory layout (groups least significant byte first).
void GuidBytes(const TGUID &g, unsigned char out[16]) {
    // Shifts make the result independent of the processor's byte order: a D1 of 0x01020304 gives
    // 04 03 02 01. D4 is already a byte array and is copied as it stands.
    for (int k = 0; k < 4; ++k)
        out[k] = (g.D1 >> (8 * k)) & 0xFF;
    out[4] = g.D2 & 0xFF;
    out[5] = g.D2 >> 8;
    out[6] = g.D3 & 0xFF;
    out[7] = g.D3 >> 8;
    std::memcpy(out + 8, g.D4, 8);
}

bool MatchesTypeFilter(const TCodeEvent &e, const TInscription &ins) {
    // A kind of 0 also stands for one that ParseNotification could not read. Such an event passes
    // whatever the family, as refreshing a window needlessly costs less than leaving it stale.
    if (ins.TypeOper == 0 || e.typex == 0)
        return true;
    TMetadataRegistry *reg = GetRegistry();
    switch (e.CatEvent) {
    case 0:
    case 9:
        return reg->IsTypeArtIn(e.typex, ins.TypeOper);
    case 3:
    case 10:
        return reg->IsTypeCliIn(e.typex, ins.TypeOper);
    case 6:
        return reg->IsTypeDocIn(e.typex, ins.TypeOper);
    // The other categories have no kind to look up in the registry, so the family does not
    // restrict them.
    default:
        return true;
    }
}

bool MatchesSubscription(const TCodeEvent &e, const TInscription &ins) {
    // The general refresh comes before the other tests because it names no category or object that
    // a subscription could match.
    if (e.CatEvent == -1)
        return true;
    if (!ins.Categories.contains(e.CatEvent))
        return false;
    if (!ins.Valeur.IsEmpty() && ins.Valeur != e.Valeur)
        return false;
    return MatchesTypeFilter(e, ins);
}

// Main thread: every live subscription gets the events that match it, sorted. Walked from the
// last subscription down, re-checking the count, so that callbacks may unsubscribe anyone.
void DispatchEvents(const QList<TCodeEvent> &events) {
    for (qsizetype i = Inscriptions.size() - 1; i >= 0; --i) {
        if (i >= Inscriptions.size())
            continue;
        // A copy: the callback may remove its own subscription while it runs.
        const TInscription ins = Inscriptions.at(i);
        // A destroyed window leaves its entry in the list with a null pointer; it is skipped here
        // until UnsubscribeEvents removes it.
        if (!ins.HandleWnd || !ins.Proc)
            continue;
        THandleCodeEvent handle;
        handle.HandleWnd = ins.HandleWnd.data();
        for (const TCodeEvent &e : events)
            if (MatchesSubscription(e, ins))
                handle.CodeEvents.append(e);
        if (handle.CodeEvents.isEmpty())
            continue;
        // Events equal in category, kind and object keep their relative order, since the
        // comparison ignores date, user and session.
        std::stable_sort(
            handle.CodeEvents.begin(), handle.CodeEvents.end(),
            [](const TCodeEvent &a, const TCodeEvent &b) { return TCodeEventCompare(a, b) < 0; });
        // An exception cannot cross the event loop: one failing window must not deprive the others.
        try {
            ins.Proc(handle);
        } catch (const Exception &ex) {
            qWarning().noquote() << "Notification non traitée par une fenêtre :" << ex.Message();
        } catch (const std::exception &ex) {
            qWarning().noquote() << "Notification non traitée par une fenêtre :" << ex.what();
        }
    }
}

void StopAtExit() {
    StopNotifListener();
}

// The unit's end: no thread may outlive the program's globals.
struct TFinalisation {
    // Declared after Inscriptions and gListener, gFinalisation is destroyed before them, so both
    // are still usable in this destructor. Stopping an already stopped listener does nothing.
    ~TFinalisation() {
        StopNotifListener();
        Inscriptions.clear();
        gIndicateur = nullptr;
    }
} gFinalisation;

} // namespace

// Returns the previous indicator so that the caller can put it back. The pointer is not owned: it
// must stay valid while installed, and null turns the calls off.
IIndicateurEvenements *InstallerIndicateurEvenements(IIndicateurEvenements *AIndicateur) {
    IIndicateurEvenements *avant = gIndicateur;
    gIndicateur = AIndicateur;
    return avant;
}

// ---------------------------------------------------------------------------------------------
int TCodeEventCompare(const TCodeEvent &a, const TCodeEvent &b) {
    if (a.CatEvent != b.CatEvent)
        return a.CatEvent < b.CatEvent ? -1 : 1;
    if (a.typex != b.typex)
        return a.typex < b.typex ? -1 : 1;
    unsigned char x[16], y[16];
    GuidBytes(a.Valeur, x);
    GuidBytes(b.Valeur, y);
    const int c = std::memcmp(x, y, 16);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Expects six fields: category|object|kind|user|session|flag. For example "6||12|||O" gives
// category 6, kind 12, empty GUIDs and SymmetricDs true. On failure the event is left reset, with
// only its date set.
bool ParseNotification(const QString &text, TCodeEvent &event) {
    event = TCodeEvent();
    // The payload carries no time, so this is the moment of reading on this machine.
    event.DateEvent = DateTime::Now();
    const QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() != 6)
        return false;
    int cat = 0;
    if (!StrictInt(parts[0], cat))
        return false;
    TGUID valeur, user, session;
    if (!PayloadGuid(parts[1], valeur) || !PayloadGuid(parts[3], user) || !PayloadGuid(parts[4], session))
        return false;
    // An unreadable kind does not reject the notification, unlike a bad category or GUID; it
    // becomes 0, which passes the family filter.
    int kind = 0;
    if (!StrictInt(parts[2], kind))
        kind = 0;
    event.CatEvent = cat;
    event.typex = kind;
    event.Valeur = valeur;
    event.Utilisateur = user;
    event.IdCession = session;
    event.SymmetricDs = parts[5] == QLatin1String("O");
    return true;
}

// ---------------------------------------------------------------------------------------------
void TNotifLot::MarkActivity(uint64_t now) {
    FDernier = now;
    if (FLot.isEmpty() && !FToutActualiser)
        FPremier = now;
}

// Individual events are dropped because the general refresh covers them. A batch already under way
// keeps its FPremier, so turning into a refresh does not postpone its delivery.
void TNotifLot::RequestRefreshAll(uint64_t now) {
    MarkActivity(now);
    FLot.clear();
    FToutActualiser = true;
}

void TNotifLot::HandlePayload(const QString &text, uint64_t now) {
    // Once a general refresh is pending, later payloads add nothing. They do not mark activity
    // either, so steady traffic cannot delay it.
    if (FToutActualiser)
        return;
    TCodeEvent e;
    if (!ParseNotification(text, e))
        return;
    if (e.CatEvent == -1) {
        RequestRefreshAll(now);
        return;
    }
    MarkActivity(now);
    FLot.insert(text, e);
    if (FLot.size() > MaxEvents)
        RequestRefreshAll(now);
}

bool TNotifLot::FlushBatch(uint64_t now, QList<TCodeEvent> &out) {
    if (FLot.isEmpty() && !FToutActualiser)
        return false;
    // The batch waits only while it is both recently active and young. The age limit guarantees
    // delivery under a stream of notifications that never leaves a quiet gap.
    if (now - FDernier < QuietMs && now - FPremier < MaxAgeMs)
        return false;
    if (FToutActualiser) {
        TCodeEvent all;
        all.CatEvent = -1;
        all.DateEvent = DateTime::Now();
        out.append(all);
    } else {
        for (auto it = FLot.cbegin(); it != FLot.cend(); ++it)
            out.append(it.value());
    }
    FLot.clear();
    FToutActualiser = false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// What the listener thread and the main thread share: the events handed over, under one lock.
struct TNotifListener::TShared {
    std::recursive_mutex Lock;
    QList<TCodeEvent> AEnvoyer;
};

struct TNotifListener::TThread {
    std::atomic<bool> Terminated{false};
    std::atomic<int> PayloadsRead{0};
    std::atomic<int> FailedAttempts{0};
    std::thread Worker;
};

namespace {
// Main thread: takes what the listener handed over and dispatches it.
void DeliverBatch(const std::weak_ptr<TNotifListener::TShared> &weak) {
    // Holding a strong reference keeps the shared state alive to the end, even if a callback stops
    // the listener.
    const std::shared_ptr<TNotifListener::TShared> shared = weak.lock();
    if (!shared)
        return; // the listener was stopped: queued batches are dropped
    QList<TCodeEvent> events;
    {
        std::lock_guard<std::recursive_mutex> guard(shared->Lock);
        // Swapping under the lock lets the callbacks run without it, so the thread is not blocked
        // while windows refresh. One call may take several batches; the calls queued for those
        // then find the list empty.
        events.swap(shared->AEnvoyer);
    }
    if (events.isEmpty())
        return;
    if (gIndicateur) {
        const bool replication =
            std::any_of(events.cbegin(), events.cend(), [](const TCodeEvent &e) { return e.SymmetricDs; });
        // Called once for a non-empty delivery, before the windows and whether or not any
        // subscription matches.
        gIndicateur->EvenementsLivres(replication);
    }
    DispatchEvents(events);
}
} // namespace

TNotifListener::TNotifListener(TConnectListener connect, TTickSource clock)
    : FConnect(std::move(connect)), FClock(clock ? std::move(clock) : TTickSource(SteadyTicks)),
      FShared(std::make_shared<TShared>()), FThread(std::make_unique<TThread>()) {
    // Started last, when the members Execute uses are ready. FConnect and FClock are called from
    // this thread, so they must not depend on the main one.
    FThread->Worker = std::thread([this] { Execute(); });
}

TNotifListener::~TNotifListener() {
    // The order matters: the thread uses FShared until it ends, so it is joined before the reset.
    // The wait is usually about 100 ms, but a connection attempt in progress must finish first.
    FThread->Terminated = true;
    if (FThread->Worker.joinable())
        FThread->Worker.join();
    // Batches still queued for the main thread find no shared state and are dropped.
    FShared.reset();
}

int TNotifListener::PayloadsRead() const {
    return FThread->PayloadsRead;
}

int TNotifListener::FailedAttempts() const {
    return FThread->FailedAttempts;
}

void TNotifListener::Execute() {
    TKvPgDataBase db;
    bool connectedBefore = false;
    while (!FThread->Terminated) {
        if (!ConnectAndListen(db)) {
            ++FThread->FailedAttempts;
            PauseMs(5000);
            continue;
        }
        if (connectedBefore)
            FLot.RequestRefreshAll(FClock()); // notifications sent while we were away are lost
        connectedBefore = true;
        for (;;) {
            int r = WaitForSocket(db);
            if (r > 0) {
                // PQconsumeInput returning 0 means the connection has failed; -1 then leads out of
                // the inner loop and to a reconnection.
                if (Pq.PQconsumeInput(db.Handle()) == 0)
                    r = -1;
                else
                    DrainNotifications(db);
            }
            // Runs even when nothing arrived, because a batch becomes due by the passing of time.
            FlushBatch();
            if (FThread->Terminated || r < 0)
                break;
        }
    }
    // db closes its connection when it goes out of scope.
}

// Configures and opens the connection when there is no handle, otherwise resets the existing one.
// Any exception counts as a failed attempt, which Execute retries after a pause.
bool TNotifListener::ConnectAndListen(TKvPgDataBase &db) {
    try {
        if (!db.Handle()) {
            if (FConnect)
                FConnect(db);
            static const char *const own[] = {"application_name=VELMOR7 notifications", "connect_timeout=3",
                                              "keepalives_idle=30", "keepalives_interval=10",
                                              "keepalives_count=3"};
            // Our lines come after the dossier's; any earlier copy of them is dropped first.
            QStringList lines;
            for (const QString &line : db.Parametres()) {
                // The name is compared without blanks, so "connect_timeout = 10" is recognised as
                // ours and replaced.
                const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
                bool ours = false;
                for (const char *o : own)
                    ours = ours || key == QLatin1String(o).left(QLatin1String(o).indexOf(QLatin1Char('=')));
                if (!ours)
                    lines << line;
            }
            for (const char *o : own)
                lines << QLatin1String(o);
            db.SetParametres(lines);
            db.SetConnected(true);
        } else {
            Pq.PQreset(db.Handle());
        }
        // LISTEN belongs to the server session, so it must be issued again after a reset as well
        // as after a first connection.
        if (db.Connected())
            db.ExecuteDirect(QStringLiteral("LISTEN velmor_maj"));
        return db.Connected();
    } catch (...) {
        return false;
    }
}

// Returns a positive number when the socket has something to report, 0 when there is nothing yet,
// and a negative one when the connection must be remade. The 100 ms limit also bounds how late a
// stop request or a due batch is noticed.
int TNotifListener::WaitForSocket(TKvPgDataBase &db) {
    const int s = Pq.PQsocket(db.Handle());
    if (s < 0)
        return -1;
    pollfd fd{s, POLLIN, 0};
    const int r = ::poll(&fd, 1, 100);
    if (r < 0 && errno == EINTR)
        return 0; // a signal is not a lost connection
    return r;
}

void TNotifListener::PauseMs(int ms) {
    // Real time, not the injected clock: this only paces connection attempts.
    const uint64_t start = SteadyTicks();
    while (!FThread->Terminated && SteadyTicks() - start < uint64_t(ms))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void TNotifListener::DrainNotifications(TKvPgDataBase &db) {
    while (PGnotify *n = Pq.PQnotifies(db.Handle())) {
        // An exception escaping from here would skip PQfreemem and, as Execute catches nothing,
        // end the process.
        try {
            FLot.HandlePayload(QString::fromUtf8(n->extra), FClock());
        } catch (const std::exception &e) {
            // This payload is lost; the next ones are still delivered.
            ErrorSink::Journaliser(e, QStringLiteral("Notification ") + QString::fromUtf8(n->extra));
        }
        // Counts payloads taken from the connection, including those rejected or ignored by the
        // batch.
        ++FThread->PayloadsRead;
        Pq.PQfreemem(n);
    }
}

void TNotifListener::FlushBatch() {
    QList<TCodeEvent> out;
    if (!FLot.FlushBatch(FClock(), out))
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(FShared->Lock);
        // Appended before the call is queued, so that the call finds the events. Without an
        // application object they stay in the list for a later delivery.
        FShared->AEnvoyer.append(out);
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // A weak reference lets the destructor discard the state even though calls are still queued.
    std::weak_ptr<TShared> weak = FShared;
    QMetaObject::invokeMethod(
        app, [weak] { DeliverBatch(weak); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
TConnectListener CopieReglagesConnexion(const TKvPgDataBase &model) {
    // The settings are copied now, on the caller's thread, so the listener thread never touches
    // the model connection, which may change or disappear meanwhile.
    return [host = model.Host(), port = model.Port(), base = model.DatabaseName(), user = model.UserName(),
            password = model.Password(), lines = model.Parametres()](TKvPgDataBase &db) {
        db.SetHost(host);
        db.SetPort(port);
        db.SetDatabaseName(base);
        db.SetUserName(user);
        db.SetPassword(password);
        db.SetParametres(lines);
    };
}

void StartNotifListener(TConnectListener connect, TTickSource clock) {
    StopNotifListener();
    // The routine is registered once however often the listener restarts; without an application
    // object, the next start tries again.
    static bool postRoutine = false;
    if (!postRoutine && QCoreApplication::instance()) {
        // The application object's end stops the thread while Qt is still whole.
        qAddPostRoutine(StopAtExit);
        postRoutine = true;
    }
    gListener = std::make_unique<TNotifListener>(std::move(connect), std::move(clock));
}

void StopNotifListener() {
    // Emptying gListener first makes NotifListener return null while the thread is being joined.
    std::unique_ptr<TNotifListener> listener = std::move(gListener);
    listener.reset();
}

// The pointer is not owned by the caller and is null when no listener runs; the next start or stop
// invalidates it.
TNotifListener *NotifListener() {
    return gListener.get();
}

void SubscribeEvents(QObject *handleWnd, const THookRefreshWindow &proc, int typeOper, const TGUID &valeur,
                     const QList<int> &categories) {
    // A procedure holds one subscription at most: subscribing again replaces its filters instead
    // of adding to them, and moves it to the end of the list, which is served first.
    UnsubscribeEvents(proc);
    TInscription ins;
    ins.HandleWnd = handleWnd;
    ins.Proc = proc;
    ins.TypeOper = typeOper;
    ins.Valeur = valeur;
    ins.Categories = categories;
    Inscriptions.append(ins);
}

void UnsubscribeEvents(const THookRefreshWindow &proc) {
    // Walking downwards keeps the remaining indexes valid after a removal.
    for (qsizetype i = Inscriptions.size() - 1; i >= 0; --i)
        if (Inscriptions.at(i).Proc.SameAs(proc))
            Inscriptions.removeAt(i);
}
