/** @file objectives.h The running tallies from which a game is decided and summarised, and the
 *  game outcome. The world reports every counted change of a unit through RecordUnitEvent
 *  (world/neighbours.h names the kinds); the start pass (ResetObjectives) rebuilds the
 *  counters from the units in the game, at game start and after a load. The round end asks
 *  CheckGameOver, which evaluates the outcome by the victory type (or the mission rules of
 *  campaign and scenario games), runs the flag countdown and hands a decided game to the
 *  game-over sequence. Team statistics are the ten TeamRecord::event_counts (world/teams.h).
 *  Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"
#include "world/unit.h"

/** Values of gOutcome. */
enum GameOutcome : int32_t {
    kOutcomeInPlay = 1,
    kOutcomeWon = 2,
    kOutcomeLost = 3,
    kOutcomeDrawn = 4,
};

/** Values of gVictoryType (the setting victory_type). */
enum VictoryType : int16_t {
    kVictoryMiningStations = 0,  ///< kill all mining stations
    kVictoryEnemyUnits = 1,      ///< kill all enemy units
    kVictoryFlags = 2,           ///< capture the flag
    kVictoryAnimals = 3,         ///< kill all animals
    kVictoryCustom = 4,          ///< the units' mission flags decide
    kNoVictoryCondition = 5,     ///< any other value: no victory condition decides the game
};

/** Bits of a unit's missionFlags in the custom victory, and of winMask and loseMask. */
constexpr int32_t kMissionFlag1 = 1;
constexpr int32_t kMissionFlag2 = 2;
constexpr int32_t kMissionFlag4 = 4;
constexpr int32_t kMissionFlag8 = 8;

/** The other present, not eliminated player teams' sums (SumEnemyObjectiveCounters). */
struct EnemySums {
    int32_t presentTeams = 0;  ///< every player slot whose kind is not 0, the local one too
    int32_t objective1Alive = 0;
    int32_t objective2Alive = 0;
    int32_t objective4Alive = 0;
    int32_t objective8Remaining = 0;
    int32_t miningStations = 0;
    int32_t unitCount = 0;
    int32_t armedMobileUnits = 0;
    int32_t teamsWithProducerAndMine = 0;
};

/** Number of campaign values of the single campaign missions. */
constexpr int kCampaignValueCount = 6;

/** The objective counters; per-team arrays are indexed by team slot (0-5 players, 6 aliens). */
struct ObjectiveCounters {
    uint8_t teamHadUnits[kTeamSlotCount] = {};
    int32_t unitCount[kTeamSlotCount] = {};
    int32_t armedMobileUnits[kTeamSlotCount] = {};
    int32_t miningStations[kTeamSlotCount] = {};
    int32_t producers[kTeamSlotCount] = {};
    int32_t constructors[kTeamSlotCount] = {};
    int16_t flagsAtBase[kTeamSlotCount] = {};  ///< own mobile flags standing on own flag bases
    int32_t objective1Total[kTeamSlotCount] = {};
    int32_t objective1Alive[kTeamSlotCount] = {};
    int32_t objective2Total[kTeamSlotCount] = {};
    int32_t objective2Alive[kTeamSlotCount] = {};
    uint8_t objective2Lost[kTeamSlotCount] = {};
    int32_t objective4Total[kTeamSlotCount] = {};
    int32_t objective4Alive[kTeamSlotCount] = {};
    int32_t objective8Total[kTeamSlotCount] = {};
    int32_t objective8Remaining[kTeamSlotCount] = {};
    int32_t enemyObjective1Total = 0;
    int32_t enemyObjective2Total = 0;
    int32_t enemyObjective4Total = 0;
    int32_t enemyObjective8Total = 0;
    int32_t winMask = 0;   ///< kMissionFlag bits that win the custom victory
    int32_t loseMask = 0;  ///< kMissionFlag bits that lose it
    int32_t animalsAlive = 0;
    int32_t animalsTotal = 0;
    EnemySums enemySums;
    int16_t lastEnemyTeam = 0;  ///< the last other team whose unit the campaign start pass counted
    UnitRect missionDestRect;   ///< the mission's destination area
    int32_t campaignValues[kCampaignValueCount] = {};
};
extern ObjectiveCounters gObjectives;
/** Units named by the mission rules: to be seen, to reach their area, to disable, captured. */
extern SmartList gMissionSpotList;
extern SmartList gMissionDestinationList;
extern SmartList gMissionDisableList;
extern SmartList gMissionCaptureList;

/** The game outcome (GameOutcome), the tick at which a delayed outcome was decided (0 when
 *  the end is immediate), and whether the counters changed since the last evaluation. */
extern int32_t gOutcome;
extern uint32_t gOutcomeTick;
extern int32_t gObjectivesChanged;

/** The flag victory's countdown: turns left in turn modes, game ticks left in real time. */
struct VictoryCountdown {
    int16_t team = 0;
    uint8_t active = 0;
    int32_t counter = 0;
    /** Counts down once a round (turn modes) or once a game step (real time); at the end
     *  the team wins unless it plays at another machine. */
    void tick();
    /** Shows the time left as a popup entered in the message log (active only). */
    void announce() const;
};
extern VictoryCountdown gVictoryCountdown;
/** The countdown's length in turns, and in game ticks in real time. */
constexpr int32_t kFlagCountdownTurns = 10;
constexpr int32_t kFlagCountdownTicks = 30720;
/** Game-over waits this long after the decision in real time, so that the end is seen. */
constexpr uint32_t kGameOverDelayMs = 3000;
/** A demonstration game plays this many turns from its first. */
constexpr int32_t kDemoTurns = 5;
/** The network message that names the game's winner. */
constexpr int kMessageVictory = 88;

/** Zeroes every counter and rebuilds them from the units in the game (game start, load). */
void ResetObjectives();
/** Counts one unit event (UnitEventKind) against the team (the former owner for captures). */
void RecordUnitEvent(int team, UNITINFO* unit, UNITINFO* other, int kind);
/** Marks the counters changed: the next check evaluates the outcome. */
void MarkObjectivesChanged();
/** One more or one fewer own mobile flag on an own flag base; adding marks a change. */
void AddFlagAtBase(int team);
void RemoveFlagAtBase(int team);
/** The outcome setters: in play; won or lost (stamped with now, else immediate); drawn; the
 *  game's winner (won for the local team, else lost). */
void ResetOutcome();
void SetGameWon(bool stamp);
void SetGameLost(bool stamp);
void SetGameDrawn();
void SetGameWinner(int team);
/** Declares the team the winner (nothing for a team at another machine); in a network game
 *  the others are told. */
void AwardVictory(int team);
/** Stops the countdown. */
void CancelVictoryCountdown();
/** True when the game has ended (then gGameState is 3): a demonstration after its turns, the
 *  hot-seat test, or a decided outcome (after its delay in real time). */
bool CheckGameOver(int32_t turn, int firstTurn, int demo);
/** Each human team at this machine in turn as the local team; true when at most one is left. */
bool CheckHotSeatGameOver();
/** Re-evaluates the outcome when the counters changed; returns it. */
int32_t EvaluateOutcome(int32_t turn);
/** Steps 5 and 6 of an evaluation: the outcome by gVictoryType, then the defeated teams
 *  eliminated while the game goes on; returns the outcome (the mission rules fall back on
 *  it). */
int32_t EvaluateVictoryType(int32_t turn);
/** Recomputes gObjectives.enemySums. */
void SumEnemyObjectiveCounters();
/** Marks computer and remote teams that the victory type has defeated eliminated. */
void EliminateDefeatedTeams();
/** The flag game's leader: the first player team with the most flags, -1 while none has any. */
int FlagVictoryLeader();
/** Whether the team has no units left that count, or all of them are hidden. */
bool IsTeamEliminated(int team);
/** Rebuilds the enemy totals and masks for a new local team (custom victory). */
void RecomputeObjectiveMasks();
/** The team's display name ("Red Team" ... "Alien Life Form Team"). */
const char* ObjectiveTeamName(int team);
