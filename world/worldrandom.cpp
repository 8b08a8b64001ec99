#include "world/worldrandom.h"

namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;
constexpr int kDrawShift = 16;
constexpr uint32_t kDrawMask = 0x7FFF;

uint32_t gWorldRandomState = 0;

}  // namespace

void SeedWorldRandom(uint32_t seed) { gWorldRandomState = seed; }

uint32_t WorldRandomState() { return gWorldRandomState; }

int32_t WorldRandom() {
    gWorldRandomState = gWorldRandomState * kMultiplier + kIncrement;
    return int32_t((gWorldRandomState >> kDrawShift) & kDrawMask);
}

int32_t WorldRandomBelow(int32_t n) {
    const int32_t draw = WorldRandom();
    if (n <= 0) return 0;
    return int32_t(int64_t(draw) * n / kWorldRandomRange);
}
