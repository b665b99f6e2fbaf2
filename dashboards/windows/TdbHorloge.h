#pragma once
// What the dashboard window's automatic refresh runs on: the system tick count that times a
// burst of change notifications, the time of day shown as the time of the last calculation, the
// timers of the periodic refresh and of the debounce, and the renderer's services. The program
// uses the steady clock, Qt timers and the open dossier's engine; tests put their own in place
// and drive time by hand.

#include "platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>

class ITdbServicesRendu;

// A timer of the window: it ticks every Interval() milliseconds while it runs.
class ITdbMinuterie {
public:
    virtual ~ITdbMinuterie() = default;
    virtual void SetInterval(int AMs) = 0;
    virtual int Interval() const = 0;
    // Starting a running timer counts its period from zero again.
    virtual void Demarrer() = 0;
    virtual void Arreter() = 0;
    virtual bool Active() const = 0;
    std::function<void()> OnTimer;
};

struct TTdbEnvironnementFenetre {
    // Milliseconds since start-up.
    std::function<uint64_t()> Ticks;
    std::function<TDateTime()> Maintenant;
    // A new stopped timer; the window owns it.
    std::function<std::unique_ptr<ITdbMinuterie>()> CreerMinuterie;
    // Null: the open dossier's catalogue and engine.
    ITdbServicesRendu *Services = nullptr;
};

// The process-wide environment (main thread); ReinitialiserEnvironnementTableauBord puts the
// program's back.
TTdbEnvironnementFenetre &EnvironnementTableauBord();
void ReinitialiserEnvironnementTableauBord();
