/** @file teamturn.h One team's turn inside a round: the turn limit, the start-of-turn work by
 *  kind of team, the hot-seat hand-over between two players at one machine, the first-turn
 *  autosave and the frame loop; how any team ends its turn; the shortened limit of the
 *  others in simultaneous play; the autosave. Main thread only. */
#pragma once
#include <cstdint>

/** The turn limit and the computer teams' own limit when their settings mean none. */
constexpr int16_t kMinTurnSeconds = 15;
constexpr int16_t kComputerTurnSeconds = 45;
/** The begin-turn voice of the local team. */
constexpr int32_t kBeginTurnVoice = 2102;

/** The turn limit T from the setting timer: 0 no limit (10000), below 15 is 15. */
int16_t TurnLimitFromSetting(int32_t timer);
/** A computer team's own limit from the setting endturn: 45 unless it lies in 45 to 9999. */
int16_t ComputerTurnLimit(int32_t endturn);

/** Plays the team's turn (mode 11 resumes a loaded game, first for the round's first team);
 *  returns when gGameState is no longer 9. */
void PlayTeamTurn(int team, int mode, bool first);
/** The hot-seat hand-over of the screen to the incoming team. */
void HandOverHotSeat(int team);
/** Ends the team's turn; always 1. */
int EndTurn(int team);
/** Simultaneous play: the others' time is cut to endturn (15 while a computer team is busy). */
void ShortenTurnTimers();
/** Writes the autosave "save10.<type>" unless the game is a demonstration or auto_save is 0. */
void AutoSaveGame();
/** The incoming team's colour name ("Red Team", ...). */
const char* TeamColourName(int team);
