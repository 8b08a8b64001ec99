/** @file worldrandom.h The game's random generators. RandomStream is the one formula, a linear
 *  congruential generator whose draws are 0 to 32767; each stream keeps its own state. The
 *  world's shared stream runs in step on every machine of a network game, so it is drawn only
 *  where every machine draws (cosmetic draws of one machine and the computer players' draws
 *  use streams of their own). The world generation seeds the shared stream with the game seed
 *  at every new game. Main thread only. */
#pragma once
#include <cstdint>

/** The largest draw plus one. */
constexpr int32_t kWorldRandomRange = 32768;

/** One random stream: state := state x 214013 + 2531011, draw (state >> 16) & 0x7FFF. */
class RandomStream {
public:
    explicit RandomStream(uint32_t seed = 0) : fState(seed) {}

    /** Sets the 32-bit state. */
    void seed(uint32_t seed) { fState = seed; }
    /** The state (saved games and tests). */
    uint32_t state() const { return fState; }
    /** One draw, 0 to 32767. */
    int32_t next();
    /** One draw scaled to 0 .. n - 1: draw x n / 32768, rounded toward zero (0 for n <= 0,
     *  the draw still taken). */
    int32_t below(int32_t n);

private:
    uint32_t fState;
};

/** Sets the shared stream's 32-bit state. */
void SeedWorldRandom(uint32_t seed);
/** The shared stream's state (saved games and tests). */
uint32_t WorldRandomState();
/** One draw of the shared stream, 0 to 32767. */
int32_t WorldRandom();
/** One draw of the shared stream scaled to 0 .. n - 1 (see RandomStream::below). */
int32_t WorldRandomBelow(int32_t n);
