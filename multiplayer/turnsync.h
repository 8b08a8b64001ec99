/** @file turnsync.h The points where the machines of a network game wait for each other and
 *  the ways a player leaves: the counted barriers of the turn start and of all units idle,
 *  the turn token handed on with a rising sequence, and the leave notice with its answers.
 *  Main thread. */
#pragma once
#include <cstdint>

/** How long a barrier waits before it sends its count again, and before it drops a player
 *  who has not answered; how long a leaver waits for the answers. */
constexpr uint32_t kBarrierResendMs = 3000;
constexpr uint32_t kBarrierDropMs = 30000;
constexpr uint32_t kLeaveWaitMs = 5000;

/** The waits' input: the code read on each pass (the game's input by default); tests
 *  script it. */
using SyncInputFn = int32_t (*)();
void RMT_SetSyncInput(SyncInputFn fn);
/** The code of one waiting pass's input. */
int32_t RMT_ReadSyncInput();

/** The units-idle barrier (message 52), after the local units have stopped. */
void RMT_SyncUnitsIdle();
/** Called on the main thread once a units-idle barrier is passed, with the local team's
 *  count: the moment the machines' worlds agree (null: nothing; tests and diagnostics). */
extern void (*gUnitsIdleObserver)(uint8_t count);
/** The team leaves the game: the token handed on, the notice sent and answered (at most
 *  kLeaveWaitMs), remote play ended. */
void RMT_LeaveGame(int team, int resign);
/** Message 46: the token to the team, with its fired flag and sequence. */
void RMT_SendTurnToken(int team, int fired, int32_t sequence);

/** The receivers of 7 (a team leaves), 48 (a leave answer) and 46 (the token). */
void RMT_OnLeaveNotice(int team, uint8_t count, uint8_t resign);
void RMT_OnLeaveAnswer(int team, uint8_t count);
void RMT_OnTurnToken(int team, uint8_t fired, int32_t sequence);
