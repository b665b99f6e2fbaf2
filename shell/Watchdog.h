#pragma once
// The shutdown watchdog: once shutdown has begun, the process has a fixed time to end by itself.
// When it has not, the watchdog appends a forced-stop record with the main thread's stack to the
// error log (waiting a bounded time for it) and ends the process with exit code 1.

namespace Watchdog {

struct TDelais {
    int Arret = 20000;  // ms from the start of shutdown to the forced stop
    int Rapport = 5000; // ms the forced-stop record may take
};

// The delays of the next start (tests shorten them).
void DefinirDelais(const TDelais &ADelais);

} // namespace Watchdog

// Starts the watchdog on the first call; later calls do nothing. Safe from any thread.
void SurveillerArret();
