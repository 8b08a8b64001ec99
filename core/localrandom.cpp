// The local cosmetic random generator.
#include "core/localrandom.h"

#include <atomic>

namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;
constexpr uint32_t kInitialState = 1;

std::atomic<uint32_t> gState{kInitialState};

}  // namespace

void SeedLocalRandom(uint32_t seed) { gState.store(seed); }

// Starting from state 1, the new state is 214013 + 2531011 = 2745024, and its bits 16 to 30 give
// the draw 41.
int32_t LocalRandom() {
    uint32_t state = gState.load(), next;
    // When another thread changed the state in between, the failed exchange reloads it and the
    // step is computed again.
    do {
        next = state * kMultiplier + kIncrement;
    } while (!gState.compare_exchange_weak(state, next));
    return int32_t((next >> 16) & 0x7FFF);
}
