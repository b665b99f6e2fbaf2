#pragma once
// Response times of windows: a screen starts a timer when an operation begins and finishes it when
// it ends; the last finished measure is published process-wide for the status bar.

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <cstdint>

// The published measure; Revision counts the measures published since start (0 = none yet).
struct TResponseTimeInfo {
    uint64_t Revision = 0;
    QString Source;
    int64_t ElapsedMilliseconds = 0;

    // "T= --" before any measure, else "T= mm:ss.zzz" (minutes not wrapped into hours) followed
    // by " | " and the source when there is one.
    QString DisplayText() const;
};

// One running measure. A default-constructed timer was never started and publishes nothing.
class TResponseTimer {
public:
    static TResponseTimer Start(const QString &ASource);

    int64_t ElapsedMilliseconds() const;
    // Stops the timer and publishes its source with the elapsed time plus the addition; does
    // nothing when already finished or never started. A negative total publishes nothing.
    void Finish(int64_t AAdditionalMilliseconds = 0);

    const QString &Source() const { return FSource; }
    bool Finished() const { return FFinished; }

private:
    QElapsedTimer FWatch;
    int64_t FStoppedAt = 0;
    QString FSource;
    bool FFinished = false;
};

// A copy of the last published measure; safe from any thread.
TResponseTimeInfo GetLastResponseTime();
