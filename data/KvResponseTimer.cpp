/*
 * Times operations and keeps the last finished measure in one process-wide record. Start launches
 * a timer, Finish freezes it and hands the total to Publish, and GetLastResponseTime copies the
 * record under the same mutex.
 */
#include "data/KvResponseTimer.h"

#include <mutex>

namespace {

std::mutex &Lock() {
    static std::mutex m;
    return m;
}

TResponseTimeInfo &Last() {
    static TResponseTimeInfo info;
    return info;
}

void Publish(const QString &source, int64_t total) {
    if (total < 0)
        return;
    std::lock_guard<std::mutex> g(Lock());
    TResponseTimeInfo &info = Last();
    ++info.Revision;
    info.Source = source;
    info.ElapsedMilliseconds = total;
}

} // namespace

QString TResponseTimeInfo::DisplayText() const {
    if (Revision == 0)
        return QStringLiteral("T= --");
    const int64_t ms = ElapsedMilliseconds;
    // 83456 ms gives 1 minute, 23 seconds and 456 ms: "T= 01:23.456".
    QString text = QString::asprintf("T= %.2lld:%.2d.%.3d", static_cast<long long>(ms / 60000),
                                     int((ms / 1000) % 60), int(ms % 1000));
    if (!Source.isEmpty())
        text += QStringLiteral(" | ") + Source;
    return text;
}

TResponseTimer TResponseTimer::Start(const QString &ASource) {
    TResponseTimer t;
    t.FSource = ASource;
    t.FWatch.start();
    return t;
}

// After Finish the watch is invalid and the frozen time is returned, without the addition; a timer
// never started gives 0.
int64_t TResponseTimer::ElapsedMilliseconds() const {
    if (!FWatch.isValid())
        return FStoppedAt;
    return FWatch.elapsed();
}

void TResponseTimer::Finish(int64_t AAdditionalMilliseconds) {
    if (FFinished || !FWatch.isValid())
        return;
    // Read before invalidate, which discards the start time.
    FStoppedAt = FWatch.elapsed();
    FWatch.invalidate();
    FFinished = true;
    Publish(FSource, FStoppedAt + AAdditionalMilliseconds);
}

TResponseTimeInfo GetLastResponseTime() {
    std::lock_guard<std::mutex> g(Lock());
    return Last();
}
