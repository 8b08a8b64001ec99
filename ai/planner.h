/** @file planner.h The planner record of each computer team slot 0-5 (the alien slot has
 *  none): the team's strategy choices, the units it knows, its per-square maps, the attack
 *  focus, its counter lists and the paths it keeps for reuse; the start of the team's turn
 *  (with the first-turn set-up), the staged end of the turn, the arrival of own units, the
 *  services it offers to tasks, and the record's part of the saved game. The top-level
 *  tasks a record holds are kept as plain task references; the task classes that are not
 *  part of this build yet are made by creation points that make nothing, so the set-up
 *  leaves those references empty. The front end (aifrontend.h) reaches the records for a
 *  computer team only. Main thread only. */
#pragma once
#include <cstdint>
#include <vector>

#include "ai/strategy.h"
#include "core/arrays.h"
#include "core/indexedlist.h"
#include "core/smartobject.h"
#include "world/teams.h"

class BinaryObjectReader;
class BinaryObjectWriter;
class RandomStream;
class Task;
class TaskPathRequest;
class UNITINFO;
class UnitValues;
class Zone;
/** Attack slots of a record, best priority first. */
constexpr int kAttackSlotCount = 3;
/** Bits of an explored-map square. */
constexpr uint8_t kSquareExplored = 0x01;
constexpr uint8_t kSquareMineWanted = 0x02;
constexpr uint8_t kSquareZoneReserved = 0x08;

/** Movement classes of stored paths: 0 air, 1 land, 2 sea, 3 amphibious, 4 submarine, 5
 *  infantry-like walkers. */
int32_t MovementClassOf(int32_t unitType);

/** A path a task computed this turn, kept so that another unit of the same movement class
 *  can follow it. */
class StoredPath : public SmartObject {
public:
    /** The path of the unit (from its square), planned as the stand-in type (-1 none), with
     *  the step array (two signed bytes dx, dy per step) shared. */
    StoredPath(const UNITINFO* unit, int32_t standInType, const SmartArray& pathSteps);
    ~StoredPath() override = default;

    /** From the step square that is from, over the rest of the path, the step square with
     *  the smallest step distance to to (ties keep the earlier one); from itself when no
     *  later square is nearer or from is not on the path. Squares packed (x low, y high). */
    int32_t nearestPoint(int32_t to, int32_t from) const;
    /** The same from the step index at (0 the start square, i the square after i steps),
     *  with the index of the square returned in atIndex (at itself when it is returned). */
    int32_t nearestPointFrom(int32_t to, int at, int& atIndex) const;
    /** The packed start square. */
    int32_t startSquare() const;
    /** A lower bound of the step distance from the square to any square of the path: the
     *  distance to the rectangle that holds them all. */
    int16_t distanceBound(int32_t square) const;

    int32_t moveClass = 0;
    int32_t plannedAsType = -1;
    /** The steps; they stay as they were when the path was stored (the squares below are
     *  taken from them then; a unit that follows the path shares them copy-on-write). */
    SmartArray steps;
    int16_t startX = 0;
    int16_t startY = 0;

private:
    /** A rectangle of squares, both corners inside. */
    struct Bounds {
        int16_t minX, minY, maxX, maxY;
        void take(int16_t x, int16_t y);
        int16_t distanceFrom(int32_t square) const;
    };
    /** Squares per rectangle of fChunks. */
    static constexpr int kChunk = 16;
    /** The path's squares: the start, then the square after each step. */
    std::vector<int16_t> fX;
    std::vector<int16_t> fY;
    /** The rectangle of every square, and of each run of kChunk squares from the start. */
    Bounds fAll{};
    std::vector<Bounds> fChunks;
};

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

    /** The first base manager's per-slice check, or the default when the team has none. */
    bool baseManagerQuery(bool fallback);

    // Turns (planner.cpp).
    /** Start of the team's turn, and the planner's restart in real-time play: nothing
     *  unless the team is a computer team. */
    void beginTurn();
    /** The home square of the turn: the mean square of the team's buildings, or of its
     *  mobile units when that is (0, 0); (0, 0) when the team has neither. Packed (x low,
     *  y high). */
    int32_t homeSquare() const;
    /** One step of the end-of-turn sequence; true when the step counts as work. */
    bool tryEndTurn();
    /** An own unit was created, captured or found at the first turn. */
    void unitAdded(UNITINFO* unit);
    /** The base manager nearest to the square by its area's top-left corner (first on a
     *  tie); the first one, with the two reserves, made when the team has none. Null when
     *  no manager can be made. */
    Task* findBaseManager(int16_t x, int16_t y);
    /** Hands the task's request to build the type to the base manager nearest the square,
     *  with the task's priority. */
    void requestBuilding(int32_t unitType, int16_t x, int16_t y, Task* task);
    /** Hands the zone to the air or the land zone task (made when missing); the task's
     *  answer, 0 when there is no task. */
    int requestZoneClear(Zone* zone);
    /** The first node of knownEnemies. */
    ListNode* knownEnemyList() const { return knownEnemies.head(); }
    /** Whether building the type asks for more power than whole plants or the supply give. */
    bool needsPower(int32_t unitType) const;
    /** Whether the team's base is short of material (its first manager's mark). */
    bool isShortOfMaterial() const;
    void setBusy(bool flag) { busyThisFrame = flag ? 1 : 0; }
    /** Keeps a finished path of the unit for reuse this turn. */
    void addStoredPath(StoredPath* path);
    /** Answers the task's path request from a path stored this turn that passes near the
     *  unit and near the destination (the request is far enough for the unit's speed);
     *  true when it did (the request then got the path through deliverStoredPath). */
    bool reuseStoredPath(TaskPathRequest* request);
    /** Whether the team's queues count as busy: the computer players are held, or a
     *  reminder is queued. */
    static bool areQueuesBusy();

    // Strategies and counter lists (strategy.cpp).
    /** Refills the twenty lists from the fixed tables for the difficulty. */
    void fillCounterLists(int32_t difficulty);
    /** The list by index (CounterListIndex). */
    TypeWeightList& counterList(int index);
    /** Scales the lists by the strategy (once, at the first turn). */
    void applyStrategyWeights();
    /** The list that answers the enemy type (shared); for -1 a new list merging the lists
     *  against air, attack planes and submarines, infiltrators above difficulty 2, and the
     *  list of every known enemy. */
    TypeWeightList counterListFor(int32_t enemyType);
    /** A deep copy of counterListFor with weights cleared: flag 1 stationary types, flag 2
     *  the types the team cannot produce. */
    TypeWeightList filteredCounterList(int32_t enemyType, int flags);
    /** The own types worth sending against the enemy unit. */
    TypeWeightList chooseCounterTypes(const UNITINFO* enemy, int flags);
    /** Picks the clan for the strategy, writes the team's clan setting and rebuilds the
     *  team's catalogue. */
    void chooseClan();
    /** The share of candidate mine squares that get mines, by difficulty and strategy. */
    int16_t chooseMinePercent();
    /** The team's own random stream. */
    RandomStream& random() const;

    // Mine fields (mineplanning.cpp).
    /** Marks the squares around the team's turrets and large structures that want a mine,
     *  as many as its mine share asks (at most 32 marks), off squares other teams' radars
     *  watch; makes the mine laying on the first pass that wants mines. */
    void planMines();

    // Unit events and square notes (plannerevents.cpp).
    void unitRemoved(UNITINFO* unit);
    void enemySpotted(UNITINFO* unit);
    void noteSquareSeen(uint32_t square);
    void noteSquareSwept(uint32_t square);
    void forgetSweptSquare(uint32_t square);
    void noteMinelayer(UNITINFO* unit);
    /** How strongly a mine is suspected on the square: its mine byte (1-127 suspected, 0
     *  nothing, -1 swept); 0 off the map or before the first turn. */
    int16_t mineSuspicion(uint32_t square) const;
    /** Raises the suspicion on the four rings round a sighted mine (swept squares kept) and
     *  starts a mine search. */
    void noteMineSighted(UNITINFO* mine);
    /** Whether the unit was built with values the team has since improved. */
    bool isUnitOutdated(const UNITINFO* unit) const;

    // Enemy teams and target team (enemyteams.cpp).
    /** Whether the team treats the other team as an enemy. */
    bool isHostileTo(int otherTeam) const;
    /** The team the planner targets: kept once chosen; else the other present team of the
     *  highest score (a human one raised by 1 below the planner's score, by 1000 from it),
     *  more buildings winning a tie; -1 when there is none. */
    int16_t chooseTargetTeam();
    /** Recomputes the enemy bytes; with refresh, the footprints of the units of every team
     *  whose status changed move on the team's maps. */
    void updateHostility(bool refresh);

    // What later parts of the planner do (attack planning, map analysis, upgrades).
    /** Aims attacks at a square derived from the home square. */
    void setAttackFocus(int16_t homeX, int16_t homeY);
    /** The planner step that adds attacks when none is left running. */
    void addAttacks();
    /** Starts an attack on the enemy unit with the value. */
    void createAttack(UNITINFO* enemy, int16_t value);
    /** An attack of the team ended: its slot empties, and when no attack is left running
     *  and none is pending, the add-attacks step is queued. */
    void attackFinished(Task* attack);
    // Map analysis (mapanalysis.cpp).
    /** Sets the computer team up when a new game starts: the strategy (the team's strategy
     *  setting when the map suits it, else drawn by the map's weights, avoiding those other
     *  computer teams took), a continent of its own where there is a choice and a start square
     *  on it, the clan, the starting purchases, the group size and the mine share. False, with
     *  the team taken out of the game (kind 0), when no continent offers a start square. */
    bool analyseMap();
    /** The group size of the strategy (drawn on the team's stream). */
    void chooseGroupSize();

    // Starting purchases and upgrade goals (upgradegoals.cpp).
    /** Fills the team's start cargo: the two free units, the clan's free purchases, then
     *  the strategy's purchase script bought with the clan's gold and start_gold; the credit
     *  left is the start gold. */
    void buyStartingUnits();
    /** Buys one unit of the type (its alien form for clan 9) at the human type's cost; false
     *  when the type cannot be built, the cargo holds 20 entries or the credit is short. */
    bool buyStartingUnit(int32_t unitType);
    /** Writes the team's upgrade goals: twice the base value of the attributes its plan
     *  names, or of every attribute of the types it can produce when the plan is empty. */
    void chooseUpgradeGoals();
    /** The strategy's upgrade plan: scans that outrange the target team, stealth that its
     *  detectors match, else the strategy's list; only types in production stay. */
    SmartArray buildUpgradePlan();
    /** The plan every strategy falls back on, kept to the types in production. */
    SmartArray defaultUpgradePlan();
    /** Drops the elements whose type no unit of the team is building. */
    void keepTypesInProduction(SmartArray& plan);
    /** Sets the goals of the plan's elements to twice the base value where the current
     *  value is below it; every other goal 0. */
    void setUpgradeGoals(const SmartArray& plan);

    /** Team slot 0-5. */
    int16_t team = 0;
    /** 0 "random" or 1-9. */
    int32_t strategy = 0;
    /** The clan the strategy picked for the team. */
    int16_t clan = 0;
    /** Carried in the saved game; nothing reads it. */
    int16_t spareWord = 0;
    /** The strategies' weights the map analysis found (not saved). */
    int16_t strategyWeights[kStrategyCount] = {};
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
    IndexedList knownEnemies;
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

    /** The twenty counter lists (CounterListIndex order). */
    TypeWeightList counterTurret, counterScout, counterTank, counterAssaultGun, counterCrawler, counterAntiAir,
        counterFighter, counterAttackPlane, counterAirSpare, counterEscort, counterCorvette, counterSubmarine,
        counterGunboat, counterCruiser, counterSeaTransport, counterInfiltrator, counterInfantry, counterWildlife,
        counterEenok, counterOther;

private:
    /** The first-turn set-up of beginTurn. */
    void firstTurnSetUp(int16_t homeX, int16_t homeY);
    /** Refreshes the combat footprints the team's maps hold. */
    void refreshFootprints();
    /** Releases the team's idle units. */
    void releaseIdleUnits();
    /** The idle retreat pass: the first unit whose retreat check acts ends it. */
    void idleRetreatPass();
    /** The mine byte of the square, or null off the map or without the map. */
    int8_t* mineByteAt(int x, int y);
    /** Starts the team's mine search from the square unless one runs. */
    void startMineSearch(int16_t x, int16_t y);
};

/** The records of team slots 0-5. */
extern ComputerPlayer gComputerPlayers[kPlayerTeamCount];

/** The alien type that stands for a human unit type in a clan-9 team's purchases (-1 none),
 *  filled on first use (upgradegoals.cpp). */
extern int32_t gAlienTypeMap[kUnitTypeCount];
/** gAlienTypeMap's entry for the type, the map filled first; -1 for an invalid type. */
int32_t AlienTypeFor(int32_t unitType);
/** Appends (attribute, type) to the upgrade plan when the type may be built. */
void AddUpgradeIfBuildable(SmartArray& plan, int32_t unitType, int32_t attribute);
/** Appends a scan upgrade of the type when the enemy team's armed types (stationary ones only
 *  with includeStationary) outreach its current scan but not its base scan. */
void AddScanUpgradeIfOutranged(SmartArray& plan, int32_t unitType, int team, int enemyTeam, bool includeStationary);
/** The team's current values of the unit type, or null. */
const UnitValues* TeamValues(int team, int32_t unitType);
/** Whether the team's census may produce the unit type. */
bool CanTeamProduce(int team, int32_t unitType);
/** Whether the team's census may produce the unit type or counts units of it. */
bool CanTeamField(int team, int32_t unitType);

/** Resets all six records (new game, loaded game). */
void ResetComputerPlannerRecords();
/** Writes the record of every computer team slot, in slot order (nothing else: no count,
 *  no slot numbers). */
void SaveComputerPlayers(BinaryObjectWriter& writer);
/** Clears the task manager and resets all six records, then reads one record for each slot that is a computer team
 *  now, in slot order; stops at the first record that does not read, later ones left
 *  reset. */
void LoadComputerPlayers(BinaryObjectReader& reader);
