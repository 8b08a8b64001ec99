/** @file worldrandom.h The world's random generator: one linear congruential generator that
 *  every machine of a network game runs in step, so it is drawn only where every machine
 *  draws (cosmetic draws of one machine use a generator of their own). The world generation
 *  seeds it with the game seed at every new game. Main thread only. */
#pragma once
#include <cstdint>

/** The largest draw plus one. */
constexpr int32_t kWorldRandomRange = 32768;

/** Sets the generator's 32-bit state. */
void SeedWorldRandom(uint32_t seed);
/** The generator's state (saved games and tests). */
uint32_t WorldRandomState();
/** One draw, 0 to 32767: state := state x 214013 + 2531011, then (state >> 16) & 0x7FFF. */
int32_t WorldRandom();
/** One draw scaled to 0 .. n - 1: draw x n / 32768, rounded toward zero (0 for n <= 0). */
int32_t WorldRandomBelow(int32_t n);
