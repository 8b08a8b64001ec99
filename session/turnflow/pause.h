/** @file pause.h Pausing and resuming the game. Any team can hold a pause (its team
 *  record's pause flag); the game is paused (gGamePaused) while one does. In real-time play
 *  the local player's pause spends the pause budget on gGameTimer, which gPauseTimer refills
 *  while the game runs; in a real-time network game with a budget limit a pause ends when
 *  its holder's budget runs out unless every human player pauses. The input, the modal
 *  menus and the network message handlers call them. Main thread. */
#pragma once
#include <cstdint>

/** The panel row of the pause button, the network messages of a pause and its end. */
constexpr int kPauseButtonRow = 24;
constexpr int kMessagePause = 39;
constexpr int kMessageResume = 40;

/** The team takes a pause (nothing when it holds one). */
void PauseGame(int team);
/** The team gives up its pause (nothing when it holds none). */
void ResumeGame(int team);
