/*
 * Supplies the dashboard windows with their tick counter, current time and timers through one
 * shared, replaceable set of functions. Callers may alter that set through the reference they get,
 * and the reset puts the program's own functions back.
 */
#include "dashboards/windows/TdbHorloge.h"

#include <QtCore/QTimer>
#include <chrono>

namespace {

class TMinuterieQtTdb final : public ITdbMinuterie {
public:
    TMinuterieQtTdb() : FTimer(new QTimer) {
        // OnTimer is tested at each tick, so it may be set or cleared after construction.
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void SetInterval(int AMs) override { FTimer->setInterval(AMs); }
    int Interval() const override { return FTimer->interval(); }
    void Demarrer() override { FTimer->start(); }
    void Arreter() override { FTimer->stop(); }
    bool Active() const override { return FTimer->isActive(); }

private:
    std::unique_ptr<QTimer> FTimer;
};

TTdbEnvironnementFenetre EnvironnementProgrammeTdb() {
    TTdbEnvironnementFenetre e;
    e.Ticks = [] {
        // A steady clock does not follow changes of the system time; only differences between
        // ticks mean something.
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    };
    e.Maintenant = [] { return DateTime::Now(); };
    e.CreerMinuterie = []() -> std::unique_ptr<ITdbMinuterie> { return std::make_unique<TMinuterieQtTdb>(); };
    return e;
}

} // namespace

TTdbEnvironnementFenetre &EnvironnementTableauBord() {
    static TTdbEnvironnementFenetre environnement = EnvironnementProgrammeTdb();
    return environnement;
}

void ReinitialiserEnvironnementTableauBord() {
    // Assigns into the same object, so references already held see the restored functions.
    EnvironnementTableauBord() = EnvironnementProgrammeTdb();
}
