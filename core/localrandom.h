/** @file localrandom.h The local cosmetic random generator: draws that only this machine
 *  makes (which sound of a range plays, its pitch, the music shuffle), kept apart from the
 *  world's generator so that they never move a network game out of step. Any thread. */
#pragma once
#include <cstdint>

/** The largest draw plus one. */
constexpr int32_t kLocalRandomRange = 32768;

/** Sets the generator's state (tests; the program starts from a fixed state). */
void SeedLocalRandom(uint32_t seed);
/** One draw, 0 to 32767. */
int32_t LocalRandom();
