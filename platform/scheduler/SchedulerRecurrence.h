#pragma once
// The days of a recurring all-day event, without widgets: from its first day, every period of
// days, up to its last day when it has one, within a range of days.

#include "platform/DateTime.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SchedulerRecurrence {

// The days first + k * period (k >= 0) that lie in [from, to] and, when hasEnd, on or before
// end; at most count of them counted from the first when count > 0. Times of day are dropped.
std::vector<TDateTime> Occurrences(TDateTime first, int periodDays, bool hasEnd, TDateTime end, int count,
                                   TDateTime from, TDateTime to);

// The same days handed one by one to AVisit, in order, without building a list.
template <typename F>
void ForEach(TDateTime first, int periodDays, bool hasEnd, TDateTime end, int count, TDateTime from,
             TDateTime to, F &&AVisit) {
    const double pas = periodDays < 1 ? 1 : periodDays;
    const TDateTime premier = std::floor(first);
    TDateTime dernier = std::floor(to);
    if (hasEnd)
        dernier = std::min(dernier, std::floor(end));
    if (count > 0)
        dernier = std::min(dernier, premier + (count - 1) * pas);
    TDateTime d = premier;
    const TDateTime du = std::floor(from);
    if (d < du)
        d += std::ceil((du - d) / pas) * pas;
    for (; d <= dernier; d += pas)
        AVisit(d);
}

} // namespace SchedulerRecurrence
