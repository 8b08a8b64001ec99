/** @file unitfinders.h Small questions of the map and the unit lists: which unit of a kind
 *  stands on a square, which unit a carrier holds, which unit of a team comes next in the
 *  cycle of units that can still act, which building a unit may enter, and what a team's
 *  buildings produce, store and need in power. Called by the order handlers, the game
 *  screen, the path and movement code and the computer player. Main thread only. */
#pragma once
#include <cstdint>

class SmartList;
class ListNode;
class UNITINFO;
struct UnitRect;

/** A pair of amounts, gold then material. */
struct ResourcePair {
    int16_t gold = 0;
    int16_t material = 0;
    void clear() { gold = material = 0; }
    void set(int16_t g, int16_t m) {
        gold = g;
        material = m;
    }
    void add(const ResourcePair& other) {
        gold = int16_t(gold + other.gold);
        material = int16_t(material + other.material);
    }
};

/** The five global unit lists in the cycle order of FindNextTeamUnit: mobile, air effect,
 *  building, ground cover, effect. */
extern SmartList* const gAllUnitLists[5];

// Finders on one square: the first unit in the square's list order that passes the filter,
// or null; a square off the map gives null. "Active": not off the map and with an id.
/** A tape stands for its building; flags share a bit with mask, selectable, active. */
UNITINFO* FindUnitWithFlagsAt(int x, int y, uint32_t mask);
/** A unit of the type. */
UNITINFO* FindUnitOfTypeAt(int32_t unitType, int x, int y);
/** Of the team, flags sharing a bit with mask, active; prefers what is neither a tape nor
 *  ground cover; a tape found stands for its building. */
UNITINFO* FindTeamUnitOfKindAt(int x, int y, int team, uint32_t mask);
/** Of the team, selectable, not hovering, not ground cover, active (a tape: its building). */
UNITINFO* FindTeamUnitAt(int x, int y, int team);
/** Ground cover or a tree with an id, not a deposit. */
UNITINFO* FindGroundObjectAt(int x, int y);
/** Of the team: a tape, slab or cones. */
UNITINFO* FindConstructionSiteAt(int team, int x, int y);
/** Small rubble, or large rubble whose other three squares the team's Bulldozer could
 *  enter; a large rubble with a blocked square gives null at once; the last match wins. */
UNITINFO* FindClearableRubbleAt(int team, int x, int y);
/** Of another team, seen by the team (or everything revealed), active, flags sharing a bit
 *  with mask, not exploding (a tape: its building). */
UNITINFO* FindVisibleEnemyAt(int team, int x, int y, uint32_t mask);
/** A Land or Sea Mine of another team. */
UNITINFO* FindEnemyMineAt(int team, int x, int y);
/** A bridge of either side. */
UNITINFO* FindBridgeAt(int x, int y);
/** The first unit of the mover's team on the square, on the map, that can take the mover
 *  in (depots, transports and hives for land units, docks and pens for ships, hangars
 *  and nests for aircraft); null when there is none. */
UNITINFO* FindEnterableUnitAt(const UNITINFO* unit, int x, int y);

/** Removes the square's tapes and cones from the game, and its slabs, rubble and trees,
 *  and roads, as asked. */
void ClearSiteUnits(int x, int y, bool removeSlabs, bool removeRubbleAndTrees, bool removeRoads);

/** The team's first Mining Station or Material Harvester. */
UNITINFO* FindTeamMiningStation(int team);
/** The first active unit of the team in the list. */
UNITINFO* FindActiveTeamUnitInList(int team, const SmartList& list);
/** Moves the cursor on to the next unit carried inside the container; false when none is
 *  left (cursor: a node of the list, or null to start at its head). */
bool FindNextUnitInside(const UNITINFO* container, const SmartList& list, ListNode*& cursor);
/** The number of units carried inside the container. */
int16_t CountHeldUnits(const UNITINFO* container);
/** Whether the unit can still move or fire this turn. */
bool CanUnitStillAct(const UNITINFO* unit);
/** The next (or previous) unit of the team in the cycle of the five lists that can still
 *  act, or null when none can. */
UNITINFO* FindNextTeamUnit(int team, const UNITINFO* current, bool forward);
/** Sends on every unit of the team in the list that waits, ready, with a move order. */
void StartPendingMoves(const SmartList& list, int team);
/** Whether some member of the unit's movement group is moving. */
bool IsGroupMoving(const UNITINFO* unit);

// Economy queries.
/** Material per turn of building the type at the rate (x 4 at rate 2, x 12 at rate 4). */
int16_t GetBuildCostPerTurn(int32_t builderType, int32_t unitType, int16_t rate);
/** What the unit stores now, as material or gold by its type's storage kind. */
void GetUnitStorage(const UNITINFO* unit, ResourcePair& pair);
/** What it can store at most. */
void GetUnitCapacity(const UNITINFO* unit, ResourcePair& pair);
/** What it produces (positive) or uses (negative) per turn. */
void GetUnitProduction(const UNITINFO* unit, ResourcePair& pair, bool skipHalted);
/** The team's usable power from its material production, in whole Power Plant steps. */
void RecalculateTeamPower(int team);
/** Recomputes the team's ledgers and power from its units. */
void RecalculateTeamIncome(int team);
/** Enters the unit's build cost per turn into its team's material ledger with the sign. */
void EnterBuildCostInLedger(const UNITINFO* unit, int16_t sign);

/** End of a turn: whether some unit of a player team is still busy (firing, moving,
 *  exploding, ...). A unit waiting for a path that has no request is given one again. A unit
 *  that stays busy for more than 10,000 ms is passed over. */
bool AreUnitsStillActive();

// Groups.
/** Forms a movement group of the local team's mobile units in the screen rectangle (map
 *  pixels), at most 8, led by the selected unit when it may lead; false when no unit was
 *  taken. extend adds to the selected unit's group, armedOnly takes armed units only. */
bool SelectUnitsInRect(UNITINFO* selected, const UnitRect& screenRect, bool extend, bool armedOnly,
                       bool keepFormation);
/** The unit becomes its group's leader and every member's offsets are taken from it;
 *  with clearOrders every member also stops (await, no path, no waypoints). */
void ResetGroupOffsets(UNITINFO* unit, bool clearOrders);
