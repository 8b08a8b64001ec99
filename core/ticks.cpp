// Millisecond time stamps for all game code: the tick count and the time elapsed since a stamp.
#include "core/ticks.h"

#include "platform/systime.h"

namespace {
// Differences at or above half the counter range are stamps taken after the reading.
constexpr uint32_t kFutureStampLimit = 0x80000000u;
}

uint32_t GetTicks() { return sysTicks(); }

uint32_t TicksSince(uint32_t stamp) {
    uint32_t elapsed = GetTicks() - stamp;
    return elapsed >= kFutureStampLimit ? 0 : elapsed;
}
