// The calendar time in seconds (what saved games stamp into their header).
#include "platform/syscalendar.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<bool> gFixed{false};
std::atomic<int64_t> gFixedSeconds{0};
}  // namespace

int64_t sysCalendarSeconds() {
    if (gFixed.load()) return gFixedSeconds.load();
    return int64_t(std::time(nullptr));
}

void sysCalendarSetFixed(bool fixed, int64_t seconds) {
    gFixedSeconds.store(seconds);
    gFixed.store(fixed);
}
