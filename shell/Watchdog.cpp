#include "shell/Watchdog.h"

#include "shell/ErrorLog.h"
#include "shell/StackTrace.h"

#include <QtCore/QDateTime>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <execinfo.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// The thread that loaded this library is the main thread: libraries are loaded at start-up.
const pthread_t gMainThread = pthread_self();

std::atomic<bool> gStarted{false};
std::mutex gDelaisLock;
Watchdog::TDelais gDelais;

// The main thread's stack, written by the signal handler that runs on the main thread.
constexpr int MaxFrames = 64;
void *gMainFrames[MaxFrames];
std::atomic<int> gMainFrameCount{0};
std::atomic<bool> gMainStackReady{false};

int StackSignal() {
    return SIGRTMIN + 3;
}

void OnStackSignal(int) {
    // backtrace() was warmed up when the library loaded, so it allocates nothing here.
    const int n = backtrace(gMainFrames, MaxFrames);
    gMainFrameCount.store(n, std::memory_order_relaxed);
    gMainStackReady.store(true, std::memory_order_release);
}

// Asks the main thread for its stack and waits for it at most `attente` ms; the frames of the
// signal handler and of the signal return are left out.
QString MainThreadStack(int attente) {
    struct sigaction sa {};
    sa.sa_handler = OnStackSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sigaction(StackSignal(), &sa, nullptr) != 0 || pthread_kill(gMainThread, StackSignal()) != 0)
        return QString();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(attente);
    while (!gMainStackReady.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= limite)
            return QString();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int n = gMainFrameCount.load(std::memory_order_relaxed);
    const int skip = n > 2 ? 2 : 0;
    return StackTrace::Format(gMainFrames + skip, n - skip);
}

QString ForcedStopRecord(const QString &pile) {
    const QString fin = QStringLiteral("\r\n");
    QString r = fin + ErrorLog::Tirets() + fin;
    r += QStringLiteral("Arret bloque, processus termine de force : ") +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + fin;
    if (!pile.isEmpty())
        r += pile + fin;
    r += ErrorLog::Tirets() + fin;
    return r;
}

// What the record thread and the watchdog share; the record thread may outlive the wait.
struct TEtatRapport {
    std::mutex lock;
    std::condition_variable fini;
    bool termine = false;
};

void Surveiller(QString fichier, Watchdog::TDelais delais) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delais.Arret));
    if (!fichier.isEmpty()) {
        auto etat = std::make_shared<TEtatRapport>();
        // The stack may never come (a main thread stuck in the kernel): the record is written
        // without it rather than not at all, inside the time the watchdog waits.
        const int attentePile = delais.Rapport * 4 / 5;
        std::thread([etat, fichier, attentePile] {
            ErrorLog::Ajouter(fichier, ForcedStopRecord(MainThreadStack(attentePile)));
            std::lock_guard<std::mutex> lock(etat->lock);
            etat->termine = true;
            etat->fini.notify_all();
        }).detach();
        std::unique_lock<std::mutex> lock(etat->lock);
        etat->fini.wait_for(lock, std::chrono::milliseconds(delais.Rapport), [&] { return etat->termine; });
    }
    _exit(1);
}

} // namespace

void Watchdog::DefinirDelais(const TDelais &ADelais) {
    std::lock_guard<std::mutex> lock(gDelaisLock);
    gDelais = ADelais;
}

void SurveillerArret() {
    if (gStarted.exchange(true))
        return;
    Watchdog::TDelais delais;
    {
        std::lock_guard<std::mutex> lock(gDelaisLock);
        delais = gDelais;
    }
    std::thread(Surveiller, ErrorLog::Fichier(), delais).detach();
}
