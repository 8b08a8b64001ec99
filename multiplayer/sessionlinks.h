/** @file sessionlinks.h What the multiplayer layer asks of the game session, which lies
 *  above it: the handlers of received messages pause and resume the game, end turns, save
 *  the game, name the winner; the exit shows the closing pictures. The game session
 *  implements them. Main thread. */
#pragma once
#include <cstdint>

/** The team takes (PauseGame) or gives up (ResumeGame) a pause. */
void PauseGame(int team);
void ResumeGame(int team);
/** Simultaneous play: the other teams' time is cut short. */
void ShortenTurnTimers();
/** Writes the autosave. */
void AutoSaveGame();
/** The team has won. */
void SetGameWinner(int team);
/** The local team has won the game (stamped: the time of the win recorded). */
void SetGameWon(bool stamp);
/** Set once the game is over. */
extern uint8_t gGameEnded;
/** Shows the picture resource until a key, a mouse button or the time-out. */
void ShowPicture(int32_t resourceId, uint32_t timeoutMs);
