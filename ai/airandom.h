/** @file airandom.h The computer players' random streams: one per team slot 0-5, and the
 *  alien slot 6's stream, drawn only on the machine that plays the alien team (its wildlife
 *  and creature grazing). Each runs the world generator's formula with a state of its own, so
 *  a computer team's draws never move the world's shared stream or another team's. The front
 *  end's reset seeds them from the game seed. Main thread only. */
#pragma once
#include <cstdint>

#include "world/worldrandom.h"

/** Team slots with a stream: 0-5 and the alien slot 6. */
constexpr int kComputerRandomSlots = 7;

/** The stream of a team slot 0-6. */
RandomStream& ComputerRandom(int slot);
/** Seeds every slot's stream from the seed and the slot number (distinct states, none equal
 *  to the seed itself, which seeds the world's shared stream). */
void SeedComputerRandom(uint32_t seed);
