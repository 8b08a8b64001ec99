/** @file planner.h The planner record of each computer team slot 0-5 (the alien slot has
 *  none): the team's strategy choices, the units it knows, its per-square maps and the
 *  attack focus, and the record's part of the saved game. The top-level tasks a record
 *  holds are kept as plain task references until their classes exist; the base managers
 *  and the attack planning are not part of this build yet: a record has no base manager
 *  to ask and adds no attacks. Main thread only. */
#pragma once
#include <cstdint>
#include <vector>

#include "core/smartobject.h"
#include "world/teams.h"

class BinaryObjectReader;
class BinaryObjectWriter;

/** Strategies a record may follow: 0 "random" (resolved at the first turn) and 1-9. */
constexpr int32_t kStrategyCount = 10;
/** Attack slots of a record, best priority first. */
constexpr int kAttackSlotCount = 3;
/** Bits of an explored-map square. */
constexpr uint8_t kSquareExplored = 0x01;
constexpr uint8_t kSquareMineWanted = 0x02;
constexpr uint8_t kSquareZoneReserved = 0x08;

/** One team's planner record. */
class ComputerPlayer {
public:
    ComputerPlayer(int16_t slot = 0) : team(slot) {}  // NOLINT: the records' table lists slots

    /** Clears and re-initialises the record for the team slot: no strategy, no target,
     *  no hostility, group size and mine percent not chosen, no tasks, no maps, no known
     *  units; the next turn start runs the first-turn set-up. The clan, the end-turn
     *  count, the attack focus and the stored paths stay. */
    void reset(int16_t slot);

    /** Appends the record's saved form to the stream (little-endian fields; the maps
     *  column by column). */
    void write(BinaryObjectWriter& writer) const;
    /** Reads one saved record into this freshly reset record of the slot. False, with
     *  the record reset again, when the stream's team word is not the slot or the stream
     *  is damaged or ends inside the record: the caller stops reading there. A strategy
     *  outside 0-9 reads as 0, a target team outside -1..5 as -1, and known enemies that
     *  are no longer in the game are dropped. */
    bool read(BinaryObjectReader& reader, int16_t slot);

    /** Whether the explored and mine maps exist. */
    bool hasExploredMap() const { return !exploredMap.empty(); }
    bool hasMineMap() const { return !mineMap.empty(); }
    /** Frees both maps. */
    void freeMaps();

    /** The first base manager's per-slice check, or the default when the team has none
     *  (no team has one in this build). */
    bool baseManagerQuery(bool fallback);
    /** The planner step that adds attacks when none is left running. */
    void addAttacks();

    /** Team slot 0-5. */
    int16_t team = 0;
    /** 0 "random" or 1-9. */
    int32_t strategy = 0;
    /** The clan the strategy picked for the team. */
    int16_t clan = 0;
    /** Carried in the saved game; nothing reads it. */
    int16_t spareWord = 0;
    /** -1 until the first turn chooses it. */
    int16_t groupSize = -1;
    /** -1 until the first turn chooses it. */
    int16_t minePercent = -1;
    /** While set the next turn start runs the first-turn set-up. */
    uint8_t firstTurn = 1;
    /** A unit of the team acted in this step. */
    uint8_t busyThisFrame = 1;
    /** Calls of tryEndTurn since the count was last reset. */
    uint8_t endTurnCounter = 0;

    /** The record's top-level tasks. */
    SmartPointer landZoneTask;
    SmartPointer airZoneTask;
    SmartPointer checkAssaultsTask;
    SmartPointer defenseReserveTask;
    SmartPointer findMinesTask;
    SmartPointer placeMinesTask;
    SmartList baseManagers;
    SmartPointer attackReserveTask;
    SmartPointer attackSlots[kAttackSlotCount];

    /** Enemy units the team has spotted (saved with the game). */
    SmartList knownEnemies;
    /** Own units with an attack value above 0. */
    SmartList attackUnits;

    /** Columns of the two maps (the map width when they were made). */
    int16_t gridColumns = 0;
    /** [x][y] explored bits (kSquare*); empty until the first turn. */
    std::vector<std::vector<uint8_t>> exploredMap;
    /** [x][y] -1 swept, 0 nothing suspected, 1-127 suspicion of a mine; empty until the
     *  first turn. */
    std::vector<std::vector<int8_t>> mineMap;
    /** Paths of this turn kept for reuse. */
    SmartList storedPaths;
    /** The square attacks are aimed at. */
    int16_t attackFocusX = 1;
    int16_t attackFocusY = 1;
    /** A RemindAddAttacks for this team is queued. */
    uint8_t addAttacksPending = 0;
    /** Per team slot 0-6: 1 when this team treats that team as an enemy. */
    uint8_t hostileTo[kTeamSlotCount] = {};
    /** The main enemy team, -1 when not chosen. */
    int16_t targetTeam = -1;
};

/** The records of team slots 0-5. */
extern ComputerPlayer gComputerPlayers[kPlayerTeamCount];

/** Resets all six records (new game, loaded game). */
void ResetComputerPlannerRecords();
/** Writes the record of every computer team slot, in slot order (nothing else: no count,
 *  no slot numbers). */
void SaveComputerPlayers(BinaryObjectWriter& writer);
/** Clears the task manager and resets all six records, then reads one record for each slot that is a computer team
 *  now, in slot order; stops at the first record that does not read, later ones left
 *  reset. */
void LoadComputerPlayers(BinaryObjectReader& reader);
