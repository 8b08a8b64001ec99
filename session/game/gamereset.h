/** @file gamereset.h The one reset of a game's lifetime: everything that lives for one game
 *  put back as a fresh program has it. StartGame runs it first for every new, loaded and
 *  demonstration game; the whole-game test kits run it around each test. Main thread. */
#pragma once
#include <cstdint>

/** Puts back everything that lives for one game, as a fresh program has it: the units and
 *  the world's grids (ClearGameWorld), the game's rules and outcome, the wind, the units'
 *  alerts, the typed line, the resources and unit queues, the unit
 *  types and catalogues, the seed and both random streams, the game clock, the display
 *  toggles and per-game flags, the selection and placement, the action menu, the input's
 *  state, the computer players' work, the path requests, the mouse queue and the spy cam.
 *  The first step of every game start and load (StartGame), so of the demonstrations too;
 *  the whole-game test kits call it between games. */
void ResetGameState();
/** Tests: where ResetGameState takes the game's seed from (null: the clock, as in play), so
 *  that two games started at different moments can draw alike. */
extern uint32_t (*gGameSeedSource)();
