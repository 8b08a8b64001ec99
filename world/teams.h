/** @file teams.h The seven team records (gTeams: red, green, blue, gray, yellow, magenta and
 *  the alien team), the one way of bringing a unit into the game, CreateUnit, which
 *  numbers the unit, places it with its coverage, makes a mining building the miner of its
 *  deposits and enters it in the lists, and the action menu's group action and Continue. The records are static objects
 *  that live for the whole program; ResetTeams (unitcatalogue.h) resets them before each
 *  game. Main thread only. */
#pragma once
#include <cstdint>
#include <vector>

#include "core/smartobject.h"
#include "world/unit.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

class UnitCatalogue;

/** Team kinds. */
enum TeamKind : uint8_t {
    kTeamNone = 0,
    kTeamLocalHuman = 1,   ///< human at this machine
    kTeamComputer = 2,
    kTeamRemoteHuman = 3,  ///< human at another machine
    kTeamEliminated = 4,
};

/** The player team slots 0-5 (the alien slot 6 follows them). */
constexpr int kPlayerTeamCount = 6;
/** Unit ids of a team are team x kUnitIdsPerTeam + 1 ... + kLastUnitIdCounter. */
constexpr int kUnitIdsPerTeam = 8192;
constexpr int kLastUnitIdCounter = 8190;
/** Unit numbers within a type and team run 1 to 255. */
constexpr int kLastUnitNumber = 255;
/** Squares of the largest map. */
constexpr int kMaxMapSide = 112;
constexpr int kMaxMapSquares = kMaxMapSide * kMaxMapSide;

/** One research topic of a team (13 bytes in the original record). */
struct ResearchRecord {
    int16_t level = 0;         ///< research level of the topic
    uint8_t amounts[8] = {};   ///< research amounts (the game session's)
    int16_t buildings = 0;     ///< research buildings on the topic
    uint8_t notice = 0;        ///< research of the topic completed; not yet acknowledged
};

/** A saved view of the second map view. */
struct ViewBookmark {
    uint8_t used = 0;
    int32_t zoom = 0;          ///< 18 after reset
    SmartPointer followedUnit;
    int16_t value1 = 0;
    int16_t value2 = 0;
    int32_t view[4] = {};      ///< view rectangle
    int16_t value3 = 0;
};

/** The upgrade a team saves for. */
struct ChosenUpgrade {
    int32_t attribute = -1;    ///< UnitAttribute, or -1 for none
    int32_t unitType = -1;
    int16_t cost = 0;
};

/** Zoom of a bookmark after a reset. */
constexpr int32_t kBookmarkResetZoom = 18;
/** Number of research topics, control-panel toggles, event counters, score turns and
 *  bookmarks of a team record. */
constexpr int kResearchTopicCount = 8;
constexpr int kDisplayToggleCount = 11;
/** The bytes of a team's display-option block (TeamRecord::display_toggles), by name. */
enum DisplayToggleIndex : int {
    kToggleRange = 0,
    kToggleFog = 1,
    kToggleScan = 2,
    kToggleStatus = 3,
    kToggleColors = 4,
    kToggleHits = 5,
    kToggleDoubledMinimap = 6,
    kToggleCombatOnly = 7,
    kToggleGrid = 8,
    kToggleSurvey = 9,
    kToggleNames = 10,
};
constexpr int kEventCountCount = 10;
/** The team statistics, the indexes of TeamRecord::event_counts. A building has flag
 *  building or stationary; a mining station is a Mining Station or a Material Harvester. */
enum TeamStatistic : int {
    kStatMiningStationsBuilt = 0,
    kStatBuildingsBuilt = 1,
    kStatMobileUnitsBuilt = 2,
    kStatMiningStationsCaptured = 3,
    kStatBuildingsCaptured = 4,
    kStatMobileUnitsCaptured = 5,
    kStatMiningStationsLost = 6,
    kStatBuildingsLost = 7,
    kStatMobileUnitsLost = 8,
    kStatAnimalsKilled = 9,
};
constexpr int kScoreHistoryTurns = 50;
constexpr int kBookmarkCount = 8;
constexpr int kReservedBlockSize = 24;

/** One team slot's record. */
struct TeamRecord {
    uint8_t kind = kTeamNone;              ///< TeamKind
    uint8_t turn_ended = 0;
    uint8_t next_unit_number[kUnitTypeCount] = {};  ///< per type, the next unit_id (1 after reset)
    uint8_t clan = 0;                      ///< 1-8
    ResearchRecord research[kResearchTopicCount];
    int16_t score = 0;
    int16_t view_setting = 0;
    int16_t last_unit_id = 0;              ///< counter of unit ids
    uint8_t reserved[kReservedBlockSize] = {};
    UnitCatalogue* catalogue = nullptr;
    SmartPointer saved_selection;
    int16_t saved_view[4] = {};            ///< zoom, 0, view centre x and y
    uint8_t display_toggles[kDisplayToggleCount] = {};
    int16_t event_counts[kEventCountCount] = {};  ///< TeamStatistic counters
    int16_t gold_spent = 0;
    int16_t score_history[kScoreHistoryTurns] = {};
    int16_t units_lost[kUnitTypeCount] = {};
    uint8_t bookmarks_shown = 0;
    uint8_t bookmark_flag = 0;
    int16_t current_bookmark = 0;
    ViewBookmark bookmarks[kBookmarkCount];
    int16_t upgrade_targets[kUnitTypeCount][kUpgradeAttributeCount] = {};
    ChosenUpgrade chosen_upgrade;
    int16_t upgrade_countdown = 0;
    uint8_t paused = 0;
    /** Coverage counts per square in row order; empty for an absent team. */
    std::vector<uint8_t> sight_counts;
    std::vector<uint8_t> radar_counts;
    std::vector<uint8_t> sonar_counts;
    std::vector<uint8_t> agent_counts;
};

/** The seven team records. */
extern TeamRecord gTeams[kTeamSlotCount];

/** The kind of a team slot; kTeamNone (0) for a number that names no slot. */
uint8_t TeamKindOf(int team);
/** Whether the unit belongs to a human at another machine, whose messages alone change it. */
bool IsRemoteUnit(const UNITINFO* unit);

/** Whether the slot holds a computer team. */
inline bool IsComputerTeam(int team) { return team >= 0 && team < kTeamSlotCount && gTeams[team].kind == kTeamComputer; }

/** Creates a unit of a type for a team on a square and brings it into the game: id (0 =
 *  the team's next free one; kNoUnitId = outside the bookkeeping), unit number, starting
 *  stores, placement and the lists. With noMapUpdate the team's maps are left alone. Null
 *  for an invalid type or team, or when the team has no free id left. */
SmartPointer CreateUnit(int32_t unitType, uint8_t team, int16_t squareX, int16_t squareY, uint8_t angle,
                        uint16_t id, bool noMapUpdate);
/** A unit with id kNoUnitId at angle 0 carried by the parent and visible to its team (for
 *  menus and for cargo being placed). */
SmartPointer CreateUnitInside(int32_t unitType, uint8_t team, int16_t squareX, int16_t squareY, UNITINFO* parent);
/** The next free unique id of a team (raising its counter), or 0 when all are in use. */
uint16_t NextUnitId(uint8_t team);

/** Runs an action-menu action for the group the unit leads: a unit without a group may
 *  act (true); a member that does not lead its group may not (false); the leader closes
 *  the menu and runs the action on every other member whose own menu offers it (true). */
bool ApplyActionToGroup(UNITINFO* unit, void (*action)(void* unused, UNITINFO* unit));
/** The action "C Continue": the unit is passed over when cycling through the units that
 *  can act; a unit stopped on its way resumes its move; the group it leads does the same,
 *  and with automatic selection the next unit that can act is selected. */
void ContinueUnit(UNITINFO* unit);
/** ContinueUnit as an action-menu handler. */
void ContinueUnitAction(void* unused, UNITINFO* unit);
