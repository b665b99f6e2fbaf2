#pragma once
// What the list benchmarks share: opening a list window to its first painted page, timed against
// the bare call of the list's SQL function, and the report of the two.

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "framework/FoBase.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"

#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

// Opens the list window Fo on AParams, shown at 1200x800, until its grid has painted its first
// page; keeps the best time in ATemps, says when the grid holds other than ALignes rows, and hands
// the frame to AApres before the window closes (what a benchmark reads from the open list).
template <class Fo, class Fr, class P>
void MesurerPremierePage(P &AParams, Timing &ATemps, int ALignes,
                         const std::function<void(Fr *)> &AApres = {}) {
    QElapsedTimer t;
    t.start();
    const double c0 = CpuMs();
    std::unique_ptr<TFoBase> w(TFoBase::Create<Fo>(nullptr, &AParams, false, InfoParamsClassOf<P>()));
    w->resize(1200, 800);
    w->show();
    auto *f = static_cast<Fr *>(w->GetFrame());
    WaitForPaint(f->view()->Table()->viewport());
    ATemps.wall = std::min(ATemps.wall, double(t.nsecsElapsed()) / 1e6);
    ATemps.cpu = std::min(ATemps.cpu, CpuMs() - c0);
    const int montrees = f->view()->DataController()->RecordCount();
    if (montrees != ALignes)
        std::fprintf(stderr, "the list shows %d rows, the bare call %d\n", montrees, ALignes);
    if (AApres)
        AApres(f);
}

// Prints the bare call's and the window's times and their ratio; answers whether the ratio is
// within ACible.
inline bool RapporterPremierePage(const char *AAppel, const Timing &ANu, const Timing &AListe,
                                  double ACible = 1.3) {
    const double temps = AListe.wall / ANu.wall;
    std::printf("  bare %-30s %9.1f ms (%.1f cpu)\n", AAppel, ANu.wall, ANu.cpu);
    std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "window to first painted page", AListe.wall, AListe.cpu);
    std::printf("  %-35s %9.3f   (target <= %.1f: %s)\n", "time ratio window / bare", temps, ACible,
                temps <= ACible ? "met" : "MISSED");
    return temps <= ACible;
}
