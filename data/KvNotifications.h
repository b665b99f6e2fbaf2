#pragma once
// Change notifications of the dossier database (channel "velmor_maj"): the listener thread on its
// own connection, the batches it hands to the main thread, and the windows' subscriptions.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>

class QObject;
class TKvPgDataBase;

// One change notification.
struct TCodeEvent {
    int CatEvent = 0;         // category; -1 asks for a refresh of everything
    int typex = 0;            // kind of the changed object, 0 when not given
    TDateTime DateEvent = 0;  // local time at which the listener read it
    bool SymmetricDs = false; // the change came from replication
    TGUID Valeur;             // changed object
    TGUID Utilisateur;        // user who made the change
    TGUID IdCession;          // work session in which it was made
};

// Order of the events a subscriber receives: category, kind, then the GUID's bytes in memory order.
int TCodeEventCompare(const TCodeEvent &a, const TCodeEvent &b);

// What a subscriber receives: its window and the matching events, sorted. The list belongs to
// the delivery: a subscriber copies what it keeps.
struct THandleCodeEvent {
    QObject *HandleWnd = nullptr;
    QList<TCodeEvent> CodeEvents;
};

// The subscriber's callback: a method of an object. Two hooks are the same subscriber when they
// name the same method of the same object.
class THookRefreshWindow {
public:
    THookRefreshWindow() = default;
    template <class O, class T>
    THookRefreshWindow(O *object, void (T::*method)(THandleCodeEvent &))
        : FObject(static_cast<T *>(object)), FType(&typeid(method)),
          FCall([target = static_cast<T *>(object), method](THandleCodeEvent &e) { (target->*method)(e); }) {
        static_assert(sizeof(method) <= sizeof(FCode), "method pointer too large");
        std::memcpy(FCode, &method, sizeof(method));
    }

    explicit operator bool() const { return bool(FCall); }
    void operator()(THandleCodeEvent &e) const { FCall(e); }
    bool SameAs(const THookRefreshWindow &other) const {
        return FObject == other.FObject && FType && other.FType && *FType == *other.FType &&
               std::memcmp(FCode, other.FCode, sizeof(FCode)) == 0;
    }

private:
    const void *FObject = nullptr;
    const std::type_info *FType = nullptr;
    unsigned char FCode[2 * sizeof(void *)] = {};
    std::function<void(THandleCodeEvent &)> FCall;
};

// Fills in the listener's connection settings (host, port, database, user, password, extra
// lines) without opening it; runs on the listener thread before every first-connection attempt.
using TConnectListener = std::function<void(TKvPgDataBase &)>;
// A connect callback holding a copy of model's settings, taken now on the calling thread: the
// listener's thread then reads only that copy, never the session or its connection.
TConnectListener CopieReglagesConnexion(const TKvPgDataBase &model);
// Millisecond tick count that times the batches; a steady clock unless another is given.
using TTickSource = std::function<uint64_t()>;

// What the delivery tells the main window, which installs itself when it is created and removes
// itself when it is destroyed: every delivered batch, with whether it held a replication event.
class IIndicateurEvenements {
public:
    virtual ~IIndicateurEvenements() = default;
    virtual void EvenementsLivres(bool AReplication) = 0;
};
// Installs the indicator (null: none); answers the one it replaces. Main thread only.
IIndicateurEvenements *InstallerIndicateurEvenements(IIndicateurEvenements *AIndicateur);

// Reads one payload "category|object|kind|user|session|mark"; false (event zeroed except the
// date) when it is malformed.
bool ParseNotification(const QString &text, TCodeEvent &event);

// The batch being gathered by the listener: identical payloads collapse, a batch goes out
// 300 ms after its last event or at most 2000 ms after its first, and more than 500 distinct
// payloads (or a lost connection) become one refresh-all. Times are tick counts in ms.
class TNotifLot {
public:
    static constexpr uint64_t QuietMs = 300;
    static constexpr uint64_t MaxAgeMs = 2000;
    static constexpr int MaxEvents = 500;

    void HandlePayload(const QString &text, uint64_t now);
    void RequestRefreshAll(uint64_t now);
    // When the batch's time has come, hands its events over (one event of category -1 for a
    // refresh-all) and empties it; false while it must wait or is empty.
    bool FlushBatch(uint64_t now, QList<TCodeEvent> &out);

    int Count() const { return int(FLot.size()); }
    bool RefreshAllPending() const { return FToutActualiser; }

private:
    void MarkActivity(uint64_t now);

    QHash<QString, TCodeEvent> FLot;
    bool FToutActualiser = false;
    uint64_t FPremier = 0;
    uint64_t FDernier = 0;
};

// The listener thread: its own connection listening on "velmor_maj", batches handed to the main
// thread through a queued call. Destroying it stops the thread (within one wait or one
// connection attempt) and drops the batches not yet delivered.
class TNotifListener {
public:
    explicit TNotifListener(TConnectListener connect, TTickSource clock = {});
    ~TNotifListener();
    TNotifListener(const TNotifListener &) = delete;
    TNotifListener &operator=(const TNotifListener &) = delete;

    // What the listener has done so far: payloads read from the server, and connection attempts
    // that failed. Safe from any thread.
    int PayloadsRead() const;
    int FailedAttempts() const;

    struct TShared;

private:
    void Execute();
    bool ConnectAndListen(TKvPgDataBase &db);
    int WaitForSocket(TKvPgDataBase &db);
    void PauseMs(int ms);
    void DrainNotifications(TKvPgDataBase &db);
    void FlushBatch();

    struct TThread;
    TConnectListener FConnect;
    TTickSource FClock;
    TNotifLot FLot;
    std::shared_ptr<TShared> FShared;
    std::unique_ptr<TThread> FThread;
};

// Stops a running listener, then starts a new one.
void StartNotifListener(TConnectListener connect, TTickSource clock = {});
// Stops the running listener, if any; bounded by one wait or one connection attempt.
void StopNotifListener();
// The running listener, or nullptr.
TNotifListener *NotifListener();

// Subscribes a window (main thread): events of the given categories, about objects of the family
// TypeOper (0: any) and the object Valeur (empty GUID: any). Subscribing again with the same
// callback replaces its earlier subscription. Nothing reaches a window once it is destroyed.
void SubscribeEvents(QObject *handleWnd, const THookRefreshWindow &proc, int typeOper, const TGUID &valeur,
                     const QList<int> &categories);
// Removes every subscription of this callback.
void UnsubscribeEvents(const THookRefreshWindow &proc);
