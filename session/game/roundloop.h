/** @file roundloop.h One whole game: PlayGame has it set up or loaded, plays rounds while a
 *  turn is in play (turn based, simultaneous or real time) with the end of each round (alien
 *  team, victory countdown, game-over test, score history, turn number), and tears it down
 *  with EndGameSession. StartTeamTurn is a team's start-of-turn economy and unit work.
 *  Main thread only. */
#pragma once
#include <cstdint>

#include "world/unit.h"

class SmartList;

/** PlayGame modes: a new game, a loaded game (also while its round is resumed), and a
 *  round in progress once a turn has completed. */
constexpr int kPlayGameNew = 6;
constexpr int kPlayGameRound = 9;
constexpr int kPlayGameResume = 11;
/** The unit types of the new-unit counters (a turn is kTicksPerTurn ticks, world/unit.h). */
constexpr int kCounterTypes = 142;
/** The menu music that follows a game. */
constexpr int32_t kMenuMusicTrack = 3193;

/** Set during the playback of a demonstration game. */
extern uint8_t gDemoPlayback;

/** Plays one game (mode 6 new, 11 loaded); returns when it has ended. */
void PlayGame(int mode);
/** One round of play; false when the game loop is to end. */
bool PlayRound(int& mode);
/** The team's start-of-turn economy and unit work; sets gGameState 9. */
void StartTeamTurn(int team);
/** processBuildTurn (and the service inside a holder) of the team's units in the list. */
void ProcessTeamBuildTurn(int team, const SmartList& list, int16_t* counters);
/** beginTurn of the team's units in the list. */
void BeginTeamUnitsTurn(int team, const SmartList& list);
/** regenerateTurn of the team's units in the list. */
void RegenerateTeamUnits(int team, const SmartList& list);
/** Releases everything the game built. */
void EndGameSession();
/** Tests: called first thing in EndGameSession, with the ended game's world still standing
 *  (null: nothing is called). */
extern void (*gGameEndObserver)();
/** The per-team share of a turn for n present teams: ceil(1280 / n). */
int16_t TurnShare(int presentTeams);
/** Whether the team slot holds a team that plays (kind neither 0 nor 4). */
bool IsTeamPresent(int team);
