#pragma once
// What every benchmark needs: a connection to the private cluster named by the variables of
// `scripts/pg-local env DIR`, the processor time of the running thread and the best times of
// several rounds.

#include "data/KvPgDataBase.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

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

// The best processor and wall times of several rounds, and each round's wall time where the
// bench keeps them (Chronometrer does).
struct Timing {
    double cpu = 1e300;
    double wall = 1e300;
    std::vector<double> Tours;
    // The median round's wall time; 0 without rounds kept.
    double Mediane() const {
        if (Tours.empty())
            return 0;
        std::vector<double> t = Tours;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    void Garder(double AWall, double ACpu) {
        wall = std::min(wall, AWall);
        cpu = std::min(cpu, ACpu);
        Tours.push_back(AWall);
    }
};

// Runs f once; its wall and processor times replace those of ATemps that they beat.
template <typename F> void Chronometrer(Timing &ATemps, F &&f) {
    QElapsedTimer t;
    t.start();
    const double c0 = CpuMs();
    f();
    ATemps.Garder(double(t.nsecsElapsed()) / 1e6, CpuMs() - c0);
}

// Two sides of a comparison run once a round each, ARounds rounds: the first side first in the
// even rounds, the second first in the odd ones, so that neither always finds the machine (its
// caches, the server's) as the other left it. A side answers false to stop the rounds (a result
// that differs); the answer is false then.
template <typename A, typename B> bool EnAlternance(int ARounds, A &&a, B &&b) {
    for (int r = 0; r < ARounds; ++r) {
        const bool ok = r % 2 == 0 ? a() && b() : b() && a();
        if (!ok)
            return false;
    }
    return true;
}

// The fastest of the rounds.
inline double Meilleur(const std::vector<double> &v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The words of a PDF file as pdftotext (poppler-utils) reads them, sorted (the order it reads
// them in follows the drawing order, which two writers of the same page need not share); empty
// when it cannot.
inline QStringList MotsPdf(const QString &AFichier) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {AFichier, QStringLiteral("-")});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "pdftotext %s: %s\n", qPrintable(AFichier),
                     p.readAllStandardError().constData());
        return {};
    }
    QStringList mots = QString::fromUtf8(p.readAllStandardOutput())
                           .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    mots.sort();
    return mots;
}

// Every word of AInclus appears in ATout in the same order (ATout may hold more between them): on
// sorted lists, ATout holds every word of AInclus as many times at least.
inline bool SousSuite(const QStringList &AInclus, const QStringList &ATout) {
    qsizetype j = 0;
    for (const QString &m : AInclus) {
        while (j < ATout.size() && ATout[j] != m)
            ++j;
        if (j == ATout.size())
            return false;
        ++j;
    }
    return true;
}
