#pragma once
// What the benchmarks of windows and grids share: the heap a result or a grid keeps, and waiting
// until a widget has painted.

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <functional>
#include <malloc.h>

// Bytes the process holds from malloc, mmapped blocks included: what a result or a grid keeps
// while it lives (the resident size would not show memory reused from an earlier round).
inline double HeapMb() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Counts the paints of a widget (only those once Ready says so, when given).
struct PaintWatch : QObject {
    int paints = 0;
    std::function<bool()> Ready;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && (!Ready || Ready()))
            ++paints;
        return false;
    }
};

// Processes events until AWidget has painted once; AUpdate first asks it for a paint.
inline void WaitForPaint(QWidget *AWidget, bool AUpdate = true) {
    PaintWatch watch;
    AWidget->installEventFilter(&watch);
    if (AUpdate)
        AWidget->update();
    while (watch.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    AWidget->removeEventFilter(&watch);
}

// Processes events until AWidget has painted once with AReady true: a list that fills when the
// server answers shows first without its rows.
inline void WaitForPaintWhen(QWidget *AWidget, const std::function<bool()> &AReady) {
    PaintWatch watch;
    watch.Ready = AReady;
    AWidget->installEventFilter(&watch);
    AWidget->update();
    bool asked = false;
    while (watch.paints == 0) {
        // While the server works, the process sleeps until the answer (or any event) comes. Once
        // ready, one pass of the loop at a time: the pass that paints ends the wait, not what the
        // page's paint posts for later (a pass with a time limit would run that too).
        if (AReady())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!asked && AReady()) {
            AWidget->update();
            asked = true;
        }
    }
    AWidget->removeEventFilter(&watch);
}

// The event loop of a window shown for a look: it ends after VELMOR_DEMO_MS (60 s by default).
inline int BoucleDemo() {
    const int ms = qEnvironmentVariableIntValue("VELMOR_DEMO_MS");
    QTimer::singleShot(ms > 0 ? ms : 60000, QCoreApplication::instance(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}
