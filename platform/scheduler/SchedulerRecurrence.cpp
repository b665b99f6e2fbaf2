/*
 * Collects into a list, in date order, the days that ForEach hands out, so both entry points
 * follow the same rules.
 */
#include "platform/scheduler/SchedulerRecurrence.h"

namespace SchedulerRecurrence {

std::vector<TDateTime> Occurrences(TDateTime first, int periodDays, bool hasEnd, TDateTime end, int count,
                                   TDateTime from, TDateTime to) {
    std::vector<TDateTime> r;
    ForEach(first, periodDays, hasEnd, end, count, from, to, [&](TDateTime d) { r.push_back(d); });
    return r;
}

} // namespace SchedulerRecurrence
