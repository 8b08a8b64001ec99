// The computer players' random streams: one per team slot 0-5, and the alien slot 6's stream.
#include "ai/airandom.h"

namespace {

/** Spreads the slots' seeds over the state range (the golden-ratio step). */
constexpr uint32_t kSlotSeedStep = 0x9E3779B9u;

RandomStream gStreams[kComputerRandomSlots];

}  // namespace

RandomStream& ComputerRandom(int slot) { return gStreams[slot]; }

void SeedComputerRandom(uint32_t seed) {
    for (int slot = 0; slot < kComputerRandomSlots; ++slot) {
        gStreams[slot].seed(seed + kSlotSeedStep * uint32_t(slot + 1));
    }
}
