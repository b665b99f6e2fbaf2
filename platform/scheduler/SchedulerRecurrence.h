#pragma once
// The days of a recurring all-day event, without widgets: from its first day, every period of
// days, up to its last day when it has one, within a range of days.

#include "platform/DateTime.h"

#include <vector>

namespace SchedulerRecurrence {

// The days first + k * period (k >= 0) that lie in [from, to] and, when hasEnd, on or before
// end; at most count of them counted from the first when count > 0. Times of day are dropped.
std::vector<TDateTime> Occurrences(TDateTime first, int periodDays, bool hasEnd, TDateTime end, int count,
                                   TDateTime from, TDateTime to);

} // namespace SchedulerRecurrence
