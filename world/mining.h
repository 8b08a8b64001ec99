/** @file mining.h The economy that runs with the clock: each team's income of material and
 *  gold from the deposits it mines, with the power plants' upkeep and the gold reserve;
 *  the passing of whole units of material into the team's storage buildings; and the
 *  wind that drifts Gas Clouds. The game step runs them every real-time step, the start of
 *  a team's turn once for the turn. Main thread only. */
#pragma once
#include <cstdint>

/** The wind's countdown to its next chance of a change, in ticks (gWindStrength and
 *  gWindDirection are in unitmovement.h). */
extern int16_t gWindTimer;
/** The countdown's value at program start and after every expiry. */
constexpr int16_t kWindTimerPeriod = 1280;
/** The strongest wind. */
constexpr int kMaxWindStrength = 2;

/** Credits the team's miners, sets its production, adds the step's income of s ticks,
 *  charges the power upkeep and turns whole gold units into the gold reserve. */
void UpdateTeamMining(int team, int16_t ticks);
/** Clamps material to capacity, moves whole units into the storage buildings and runs the
 *  upgrade purchase. */
void UpdateTeamStores(int team);
/** The wind of a fresh program: still, direction 0, the countdown at its period (a new
 *  game then draws its own, a loaded game reads the one it was saved with). */
void ResetWind();
/** Counts the wind timer down; on expiry the wind may change. */
void UpdateWind(int16_t ticks);
/** Stores the wind; with wind, every Gas Cloud of a team that is not remote drifts. */
void SetWind(int16_t strength, int16_t direction);
