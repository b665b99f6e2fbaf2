#include "platform/scheduler/SchedulerRecurrence.h"

#include <algorithm>
#include <cmath>

namespace SchedulerRecurrence {

std::vector<TDateTime> Occurrences(TDateTime first, int periodDays, bool hasEnd, TDateTime end, int count,
                                   TDateTime from, TDateTime to) {
    std::vector<TDateTime> r;
    const double pas = std::max(1, periodDays);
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
        r.push_back(d);
    return r;
}

} // namespace SchedulerRecurrence
