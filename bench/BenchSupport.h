#pragma once
// What every benchmark needs: a connection to the private cluster named by the variables of
// `scripts/pg-local env DIR`, the processor time of the running thread and the best times of
// several rounds.

#include "data/KvPgDataBase.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <algorithm>
#include <ctime>
#include <memory>

// A connected superuser connection to a database of the private cluster.
inline std::unique_ptr<TKvPgDataBase> Connect(const QString &database) {
    auto db = std::make_unique<TKvPgDataBase>();
    db->SetHost(qEnvironmentVariable("VELMOR_PGHOST", "127.0.0.1"));
    db->SetPort(qEnvironmentVariableIntValue("VELMOR_PGPORT"));
    db->SetUserName(qEnvironmentVariable("VELMOR_PGUSER", "postgres"));
    db->SetDatabaseName(database);
    db->SetConnected(true);
    return db;
}

// Processor time of this thread (system calls included), in ms: on a machine shared with other
// work, wall time says more about the neighbours than about the code.
inline double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The best processor and wall times of several rounds.
struct Timing {
    double cpu = 1e300;
    double wall = 1e300;
};

// Runs f once; its wall and processor times replace those of ATemps that they beat.
template <typename F> void Chronometrer(Timing &ATemps, F &&f) {
    QElapsedTimer t;
    t.start();
    const double c0 = CpuMs();
    f();
    ATemps.wall = std::min(ATemps.wall, double(t.nsecsElapsed()) / 1e6);
    ATemps.cpu = std::min(ATemps.cpu, CpuMs() - c0);
}
