// The game's random generators.
#include "world/worldrandom.h"

namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;
constexpr int kDrawShift = 16;
constexpr uint32_t kDrawMask = 0x7FFF;

/** The world's shared stream. */
RandomStream gWorldRandom;

}  // namespace

int32_t RandomStream::next() {
    // Unsigned overflow wraps modulo 2^32, which the sequence relies on; from state 0 the first
    // draw is 2531011 >> 16 = 38.
    fState = fState * kMultiplier + kIncrement;
    return int32_t((fState >> kDrawShift) & kDrawMask);
}

int32_t RandomStream::below(int32_t n) {
    const int32_t draw = next();
    if (n <= 0) return 0;
    // The 64-bit product can't overflow, as a 32-bit one would for n above 65538. With n = 10,
    // draw 32767 gives 9.
    return int32_t(int64_t(draw) * n / kWorldRandomRange);
}

void SeedWorldRandom(uint32_t seed) { gWorldRandom.seed(seed); }

uint32_t WorldRandomState() { return gWorldRandom.state(); }

int32_t WorldRandom() { return gWorldRandom.next(); }

int32_t WorldRandomBelow(int32_t n) { return gWorldRandom.below(n); }
