// The computer player's front end: how the rest of the game reaches the computer players.
#include "ai/aifrontend.h"

#include <algorithm>

#include "ai/airandom.h"
#include "ai/combatmaps.h"
#include "ai/grazing.h"
#include "ai/obstaclemaps.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/repairtask.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/attackrules.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** Obstacle flags: land travel, sea travel; 0 blocked. */
constexpr uint8_t kObstacleLand = 1, kObstacleBoth = 3, kObstacleBlocked = 0;
/** Threats from which a square is dangerous: at the highest caution, and otherwise. */
constexpr int16_t kThreatAtHighestCaution = 1, kThreatOtherwise = 16;
/** Caution of the outrange test's danger check. */
constexpr int32_t kOutrangeCaution = 2;
/** The radius whose square still fits the iterator's 16-bit field. */
constexpr int16_t kLargestDiscRadius = 181;

// Null covers both a slot number out of range, tested before the team's kind is asked for, and a
// team no computer plays. Entries can therefore pass on whatever team number they were given and
// need just a null test.
ComputerPlayer* plannerOf(int team) {
    return team >= 0 && team < kPlayerTeamCount && IsComputerTeam(team) ? &gComputerPlayers[team] : nullptr;
}

/** Calls visit(square x, y) for each square the unit covers (2 x 2 for a large building),
 *  on the map. */
template <class Visit>
void forFootprint(const UNITINFO* unit, Visit&& visit) {
    const int size = (unit->flags & kBuilding) ? 2 : 1;
    for (int dx = 0; dx < size; ++dx) {
        for (int dy = 0; dy < size; ++dy) {
            const int x = unit->grid_x + dx, y = unit->grid_y + dy;
            // A large building covers grid_x + 1 and grid_y + 1 as well. Squares past the map edge
            // are dropped here, so the visitors index the map arrays without a check of their own.
            if (IsOnMap(x, y)) visit(int16_t(x), int16_t(y));
        }
    }
}

/** Whether the team's census counts a unit of any of the types. */
bool ownsAny(int team, std::initializer_list<int32_t> types) {
    // The census has its own team limit. The types are used as indexes unchecked, so callers must
    // pass valid ones.
    if (team < 0 || team >= kCensusTeamCount) return false;
    for (int32_t type : types) {
        if (gUnitCensus[team].count[type] > 0) return true;
    }
    return false;
}

// The unit's own values come first, since they may differ from its team's current ones for the
// type. The result can be null, and callers have to test it.
const UnitValues* valuesOf(const UNITINFO* unit) {
    if (const UnitValues* values = unit->base_values.as<UnitValues>()) return values;
    return unit->team < kTeamSlotCount ? GetUnitValues(gTeams[unit->team], unit->unit_type) : nullptr;
}

/** The coverage count of a team's grid at a square (row order); 0 outside it. */
uint8_t coverageAt(const std::vector<uint8_t>& grid, int16_t x, int16_t y) {
    if (!IsOnMap(x, y)) return 0;
    // On a map 100 squares wide, square (3, 2) has index 203. The size test makes a grid that is
    // empty or too short read as no coverage.
    const size_t index = size_t(y) * size_t(gMapWidth) + size_t(x);
    return index < grid.size() ? grid[index] : 0;
}

/** Whether the team covers the square for the unit, by the map that finds its kind. */
bool teamCoversFor(int team, const UNITINFO* unit, int16_t x, int16_t y) {
    const TeamRecord& record = gTeams[team];
    // A unit the team has already spotted or sees now skips the sonar and agent maps and is judged
    // by radar or plain sight. The order of the tests matters: a submerged type counts for sonar
    // just on water, and a stealthy one on other terrain falls to the agent map.
    const bool unseen = unit->spotted_by[team] == 0 && unit->visible_to[team] == 0;
    const int32_t type = unit->unit_type;
    const bool submerged = type == kSubmarine || type == kApc || type == kAlienSubmarine;
    if (submerged && unseen && GetEffectiveTerrain(x, y) == kTerrainWater) return coverageAt(record.sonar_counts, x, y);
    if ((unit->status & kStatusStealthy) && unseen) return coverageAt(record.agent_counts, x, y);
    if (unit->flags & kHovering) return coverageAt(record.radar_counts, x, y);
    return coverageAt(record.sight_counts, x, y);
}

}  // namespace

// Entries from the session.

void ResetComputerPlayers() {
    // The tasks go first, so that one being finished here still finds the obstacle grids and
    // planner records in place. Seeding comes last and depends on gGameSeed being set already.
    gTaskManager.clear();
    gComputerPlayerState = kComputerPlayersIdle;
    gObstacleMaps.free();
    ResetComputerPlannerRecords();
    SeedComputerRandom(gGameSeed);
}

void StartComputerPlayer(int team) {
    // Just the slot range is tested, not whether the team is a computer team.
    if (team < 0 || team >= kPlayerTeamCount) return;
    // The offset relies on the team name settings standing in slot order from kSettingRedTeamName
    // on.
    gSettings.setText(kSettingRedTeamName + team, "Computer");
    gComputerPlayers[team].analyseMap();
}

// The two turn entries are weak so that the game session's tests can put recorders in their
// place while the rest of the front end stays real.
[[gnu::weak]] void StartComputerTurn(int team) {
    if (ComputerPlayer* planner = plannerOf(team)) planner->beginTurn();
}

[[gnu::weak]] void CheckComputerTurnEnd() {
    if (gGamePaused) return;
    if (gPlayMode == kPlayTurnBased) {
        // In turn-based play a single team is asked per pass, and just while the turn is in play.
        if (gGameState != kGameStateTurnInPlay) return;
        ComputerPlayer* planner = plannerOf(gTurnTeam);
        if (planner && !gTeams[gTurnTeam].turn_ended) planner->tryEndTurn();
        return;
    }
    // The simultaneous modes go on after the state has become kGameStateTurnEnded: the last step
    // below sets that state once the local team has ended, while other computer teams may still
    // have turns to finish.
    if (gGameState != kGameStateTurnInPlay && gGameState != kGameStateTurnEnded) return;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        ComputerPlayer* planner = plannerOf(team);
        if (!planner || gTeams[team].turn_ended) continue;
        // Outside real time at most one team takes a step of work per pass.
        if (planner->tryEndTurn() && gPlayMode != kPlayRealTime) return;
    }
    // When a computer plays the local team, its ended turn has to move the game state on from
    // here. A pass that returned early from the loop does not get this far.
    if (gGameState == kGameStateTurnInPlay && plannerOf(gLocalTeam) && gTeams[gLocalTeam].turn_ended) {
        gGameState = kGameStateTurnEnded;
    }
}

// Notices from the game world.

void NotifyUnitAdded(UNITINFO* unit) {
    if (!unit) return;
    if (unit->flags & kStationary) {
        // A 2 x 2 structure marks all four of its squares, as its removal does. A Bridge is
        // land to drive on and leaves water open below it (not a square of other terrain); a
        // Water Platform is land and no longer water: as the grids' build has them.
        const bool bridge = unit->unit_type == kBridge;
        const bool platform = unit->unit_type == kWaterPlatform;
        const bool cover = (unit->flags & (kGroundCover | kTreeCover)) != 0;
        forFootprint(unit, [&](int16_t x, int16_t y) {
            // The terrain below decides what a bridge leaves open: over water both land and sea
            // travel (3), elsewhere land alone (1).
            const bool water = gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] == kTerrainWater;
            if (bridge) gObstacleMaps.setSquare(x, y, water ? kObstacleBoth : kObstacleLand);
            if (platform) gObstacleMaps.setSquare(x, y, kObstacleLand);
            // This runs last and overrides the two lines above. A bridge or platform stays
            // passable because it carries a ground cover or tree cover flag; a structure with
            // neither flag blocks its squares.
            if (!cover) gObstacleMaps.setSquare(x, y, kObstacleBlocked);
        });
    }
    // The grids are up to date before the planner hears of the unit, so whatever it plans in
    // unitAdded already takes the new structure into account. Just the owner's planner is told.
    if (unit->team != kAlienTeam) {
        if (ComputerPlayer* planner = plannerOf(unit->team)) planner->unitAdded(unit);
    }
}

void NotifyUnitRemoved(UNITINFO* unit) {
    if (!unit) return;
    // Keeps the unit alive through the whole notice, as the planners and tasks called below may
    // let go of their references to it.
    SmartPointer held(unit);
    if (unit->flags & kStationary) {
        forFootprint(unit, [unit](int16_t x, int16_t y) {
            // The square is worked out afresh from the bare terrain and whatever else stands
            // there, since blocking flags written earlier do not tell what lay below. The terrain
            // value serves directly as the starting obstacle flags.
            uint8_t flags = gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)];
            for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node; node = node->nextNode()) {
                const UNITINFO* other = node->item.as<UNITINFO>();
                // The unit may still be in the square's list at this point and must not block the
                // square it is leaving.
                if (other == unit) continue;
                if (other->unit_type == kBridge) flags |= kObstacleLand;
                // Assigned, not merged as for the bridge: a platform takes the sea flag away.
                if (other->unit_type == kWaterPlatform) flags = kObstacleLand;
                if ((other->flags & kStationary) && !(other->flags & (kGroundCover | kTreeCover))) {
                    // One remaining blocking structure settles the square, whatever bridge or
                    // platform lies under it, so the search stops.
                    flags = kObstacleBlocked;
                    break;
                }
            }
            gObstacleMaps.setSquare(x, y, flags);
        });
    }
    // Planners of the other teams are told as well, because a planner also keeps units of its
    // enemies in its known enemy list.
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (ComputerPlayer* planner = plannerOf(team)) planner->unitRemoved(unit);
    }
    // The callback returns false so that the walk goes on to the next task. The assault sweep
    // relies on this call to move its cursor off the unit.
    WalkList(gTaskManager.tasks, [unit](SmartObject* item) {
        static_cast<Task*>(item)->unitDestroyed(unit);
        return false;
    });
}

void NotifyUnitSpotted(UNITINFO* unit, int team) {
    if (!unit) return;
    SmartPointer held(unit);
    ComputerPlayer* planner = plannerOf(team);
    if (planner && (unit->flags & kSelectable)) planner->enemySpotted(unit);
    // This does not depend on the test above: tasks also hear of units that cannot be selected and
    // of sightings by teams without a planner.
    gTaskManager.broadcastEnemySpotted(unit);
}

void NoteSquareSeenByComputer(uint32_t square, int team) {
    if (ComputerPlayer* planner = plannerOf(team)) planner->noteSquareSeen(square);
}

void NoteSquareSweptForMines(int team, int16_t x, int16_t y) {
    if (ComputerPlayer* planner = plannerOf(team)) planner->noteSquareSwept(uint32_t(PackSquare(x, y)));
}

void ForgetSweptSquare(uint32_t square, int team) {
    if (ComputerPlayer* planner = plannerOf(team)) planner->forgetSweptSquare(square);
}

void NoteMinelayerSeen(UNITINFO* unit) {
    if (!unit) return;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (team == unit->team) continue;
        ComputerPlayer* planner = plannerOf(team);
        // A computer team learns of the minelayer just while it can see it; the owner was passed
        // over above.
        if (planner && unit->visible_to[team]) planner->noteMinelayer(unit);
    }
}

void ChooseComputerResearch(int team) {
    // The planner is reached by slot alone, without asking whether a computer plays the team.
    if (team >= 0 && team < kPlayerTeamCount) gComputerPlayers[team].chooseUpgradeGoals();
}

void ClearComputerTeamsBusy() {
    // Clears the slots of human teams too, because IsComputerTeamBusy reads the flag without
    // looking at the team's kind. A slot that changed hands thus keeps no old mark.
    for (ComputerPlayer& planner : gComputerPlayers) planner.setBusy(false);
}

void MarkComputerTeamBusy(const char*, int team) {
    if (ComputerPlayer* planner = plannerOf(team)) planner->setBusy(true);
}

bool IsComputerTeamBusy(int team) {
    return team >= 0 && team < kPlayerTeamCount && gComputerPlayers[team].busyThisFrame != 0;
}

void CheckRetreat(UNITINFO* unit) { gTaskManager.checkRetreat(unit); }

void QueueThreatUpdate(UNITINFO* unit) {
    // The flag limits a unit to one waiting reminder. However often the unit changes before the
    // update runs, further calls return here until the flag is cleared.
    if (!unit || (unit->aiFlags & kAiThreatUpdatePending)) return;
    unit->aiFlags |= kAiThreatUpdatePending;
    gTaskManager.addReminder(new RemindUpdateThreat(unit), true);
}

void StartAutoSurvey(UNITINFO* unit) {
    if (unit) NewGrazeModeTask(unit);
}

// Decisions.

bool ShouldComputerAttack(const UNITINFO* attacker, const UNITINFO* target) {
    if (!attacker || !target) return false;
    // An alien unit that cannot attack is a target for infection weapons alone, and the hostility
    // table is not asked about it.
    if (target->team == kAlienTeam && target->attack == 0) {
        return IsValidUnitType(attacker->unit_type) &&
               gUnitTypes[attacker->unit_type].weaponKind == kWeaponInfection;
    }
    // A target whose infection is already running is left alone, even when its team is hostile.
    if (target->infection_timer > 0) return false;
    const int team = attacker->team;
    if (team >= kPlayerTeamCount || target->team >= kTeamSlotCount) return false;
    return gComputerPlayers[team].hostileTo[target->team] != 0;
}

void BalanceTeamPower(int team) {
    if (team < 0 || team >= kPlayerTeamCount) return;
    UnitCatalogue* catalogue = gTeams[team].catalogue;
    Complex* complex = catalogue ? catalogue->complex() : nullptr;
    const UnitValues* plantValues = GetUnitValues(gTeams[team], kPowerPlant);
    // The target is counted in steps of one power plant's output at the team's current values.
    const int32_t plant = plantValues ? plantValues->power : 0;
    // No plant output to count in: nothing changes.
    if (!complex || plant <= 0) return;
    // Read before the recount below, so the target follows the demand as it stood on entry.
    const int32_t demand = complex->power_consumption;
    RecalculateTeamPower(team);
    // Rounds the demand up to whole plants: with a plant of 6 and a demand of 13, (13 + 5) / 6 * 6
    // gives 18. A negative demand counts as 0.
    int32_t target = (std::max<int32_t>(demand, 0) + plant - 1) / plant * plant;
    // The usable power caps the target, so it need not be a multiple of a plant: 18 wanted with 15
    // usable gives 15.
    target = std::min<int32_t>(target, complex->usable_power);
    if (target == complex->power_production) return;
    // A remote human's units get no orders from here; for such a team just the production figure
    // at the end is set.
    if (gTeams[team].kind != kTeamRemoteHuman) {
        // The recount is for the power produced: the stores gathered since they were last
        // spread over the storage buildings stay the team's.
        const ResourceLedger material = complex->material, gold = complex->gold;
        RecalculateTeamIncome(team);
        complex->material.storage = material.storage;
        complex->material.lastStorage = material.lastStorage;
        complex->gold.storage = gold.storage;
        complex->gold.lastStorage = gold.lastStorage;
        // Positive means units must be switched on, negative that running ones must be switched
        // off. It is measured against the production as recounted just above.
        int32_t shortfall = target - complex->power_production;
        constexpr uint16_t kHeld = kStatusDisabled | kStatusFrozen | kStatusUpgrading;
        WalkList(gBuildingUnits, [team, &shortfall](SmartObject* item) {
            UNITINFO* unit = static_cast<UNITINFO*>(item);
            const UnitValues* values = unit->base_values.as<UnitValues>();
            // Units that are disabled, frozen or being upgraded are passed over, as are those that
            // produce no power.
            if (unit->team != team || !values || values->power <= 0 || (unit->status & kHeld)) return false;
            if ((unit->status & kStatusPowerOn) && shortfall < 0) {
                unit->issueOrders(ORDER_POWER_OFF, STATE_READY);
                shortfall += values->power;
            } else if (!(unit->status & kStatusPowerOn) && shortfall > 0) {
                // Each order moves the shortfall by the unit's own output: 12 short with units of
                // 6 switches on two, and at 0 the rest are left as they are.
                unit->issueOrders(ORDER_POWER_ON, STATE_READY);
                shortfall -= values->power;
            }
            return false;
        });
    }
    // Replaces the recounted figure with the target itself.
    complex->power_production = int16_t(target);
}

bool IsUsefulMiningSite(int32_t unitType, int team, int x, int y) {
    // These two types are accepted without a look at the ground.
    if (unitType == kMiningStation || unitType == kMaterialHarvester) return true;
    if (unitType != kWaterPlatform && unitType != kPlatform) return false;
    if (team < 0 || team >= kTeamSlotCount) return false;
    // Searches the 3 x 3 block round the site. One square is enough if it holds a deposit and
    // carries the team's bit, so a platform next to a deposit qualifies too.
    for (int sx = x - 1; sx <= x + 1; ++sx) {
        for (int sy = y - 1; sy <= y + 1; ++sy) {
            if (!IsOnMap(sx, sy) || !gSquareDeposit.contains(sx, sy) || gSquareDeposit[sx][sy] == 0) continue;
            if (gSquareTeamBits.contains(sx, sy) && (gSquareTeamBits[sx][sy] & (1u << team))) return true;
        }
    }
    return false;
}

bool IsRepairWanted(const UNITINFO* unit, int16_t percent) {
    if (!unit) return false;
    const bool land = unit->flags & kMobileLandUnit, sea = unit->flags & kMobileSeaUnit;
    const bool air = unit->flags & kMobileAirUnit;
    const int32_t difficulty = gSettings.getInt(kSettingOpponent);
    if (!(land || sea || air) || difficulty < 1) return false;
    const int team = unit->team;
    // A scout with the sea flag is not sent to a dock or sea pen; only its other movement flags
    // can find it a place.
    const bool seaUnit = sea && unit->unit_type != kScout;
    // Whole-number comparison without division: at 50 percent and 24 full hits, 12 hits qualify
    // (1200 <= 1200) and 13 do not. The first test keeps an undamaged unit out at 100 percent.
    const bool damaged = unit->hits < unit->max_hits && int32_t(unit->hits) * 100 <= int32_t(percent) * unit->max_hits;
    if (damaged) {
        const bool place = (land && ownsAny(team, {kRepairUnit, kDepot, kHive})) ||
                           (seaUnit && ownsAny(team, {kDock, kSeaPen})) || (air && ownsAny(team, {kHangar, kNest}));
        if (place) return true;
    }
    // Visits for an upgrade alone start at difficulty 3. A repair unit does not count as a place
    // here, so a land unit needs a depot or a hive.
    if (difficulty >= 3 && (unit->flags & kUpgradeable) && team < kPlayerTeamCount &&
        gComputerPlayers[team].isUnitOutdated(unit)) {
        return (land && ownsAny(team, {kDepot, kHive})) || (seaUnit && ownsAny(team, {kDock, kSeaPen})) ||
               (air && ownsAny(team, {kHangar, kNest}));
    }
    return false;
}

bool ConsiderRepair(UNITINFO* unit, int16_t percent) { return IsRepairWanted(unit, percent) && StartRepairTask(unit); }

void DetachUnitFromMoveTasks(UNITINFO* unit) {
    if (!unit) return;
    // A carried unit with no hits left does not stop here: its move tasks are taken off like those
    // of a unit on the map.
    if ((unit->status & kStatusOffMap) && unit->hits > 0) return;
    SmartPointer held(unit);
    // The tasks are gathered first because removeTask changes the list being walked. The smart
    // pointers also keep each task alive until its unitRemoved has run.
    std::vector<SmartPointer> moves;
    for (ListNode* node = unit->tasks.head(); node; node = node->nextNode()) {
        Task* task = static_cast<Task*>(node->item.get());
        if (task->getType() == kTaskMove || task->getType() == kTaskFindPath) moves.emplace_back(task);
    }
    for (SmartPointer& task : moves) {
        // False keeps the unit from starting its next task while further move tasks may still have
        // to come off.
        unit->removeTask(task.as<Task>(), false);
        task.as<Task>()->unitRemoved(unit);
    }
}

bool CanUnitOutrangeThreats(UNITINFO* unit, int16_t x, int16_t y) {
    if (!unit || unit->shots == 0 || unit->team >= kPlayerTeamCount) return false;
    const UnitValues* own = valuesOf(unit);
    // The question is just for units that cannot both move and fire; the others get false at once.
    if (!own || own->move_and_fire) return false;
    bool sees[kPlayerTeamCount] = {};
    bool seenByOthers = false;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind == kTeamNone) continue;
        sees[team] = teamCoversFor(team, unit, x, y);
        if (sees[team] && team != unit->team) seenByOthers = true;
    }
    // A square no other team covers holds no threat to answer, so the result is false there as
    // well. False does not by itself mean that the unit is outranged.
    if (!seenByOthers) return false;
    if (!IsSquareDangerousForUnit(unit, x, y, kOutrangeCaution)) return false;
    const uint32_t square = uint32_t(PackSquare(x, y));
    int32_t best = 0;
    for (ListNode* node = gComputerPlayers[unit->team].knownEnemyList(); node; node = node->nextNode()) {
        const UNITINFO* enemy = node->item.as<UNITINFO>();
        const UnitValues* values = valuesOf(enemy);
        if (!values || enemy->attack == 0 || enemy->team >= kPlayerTeamCount || !sees[enemy->team]) continue;
        const int32_t range = values->range;
        // Once a threat has been accepted, best equals the unit's own range, and from then on just
        // enemies with a longer range are looked at.
        if (range <= best || !CanTypeAttackTypeAt(enemy->unit_type, unit->unit_type, square)) continue;
        const int32_t rounds = std::max<int32_t>(values->rounds, 1);
        // The squares an enemy may cover and still fire. With speed 7 and 2 rounds, 1 * 8 / 2
        // gives 4; with a single round it gives 0. One that moves and fires is given half its
        // speed.
        const int32_t allowance =
            values->move_and_fire ? enemy->speed / 2 : (rounds - 1) * (int32_t(enemy->speed) + 1) / rounds;
        const int32_t reach = range + values->attack_radius + allowance;
        // The position comes from the record kept for the unit's team, not from the enemy's grid
        // square. It is packed with x in the low 16 bits and y in the high 16.
        const uint32_t known = enemy->combat_footprints[unit->team].square;
        const int32_t dx = int32_t(int16_t(known & 0xFFFF)) - x, dy = int32_t(int16_t(known >> 16)) - y;
        if (dx * dx + dy * dy > reach * reach) continue;
        // An equal range is still good enough; a single longer-ranged enemy within reach settles
        // the answer.
        if (range > own->range) return false;
        if (!CanTypeAttackType(unit->unit_type, enemy->unit_type)) return false;
        best = own->range;
    }
    // True needs at least one threat in reach that the unit can answer; with none, best is still
    // 0.
    return best != 0;
}

int16_t GetUnitTypeCost(int32_t unitType, int team) {
    if (team < 0 || team >= kTeamSlotCount || !IsValidUnitType(unitType)) return 0;
    const UnitValues* values = GetUnitValues(gTeams[team], unitType);
    return values ? int16_t(int32_t(values->turns) * values->build_cost_per_turn) : 0;
}

// The disc iterator.

bool SquareDiscIterator::startRow() {
    const int32_t dy = int32_t(y) - cy;
    const int32_t left = cx - radius;
    int32_t first = left;
    // The first x of the row inside the circle.
    while (first <= cx && (first - cx) * (first - cx) + dy * dy > int32_t(radiusSquared)) ++first;
    if (first > cx) return false;
    // The row is symmetrical about the centre. With radius 3 and a row 2 away, cx - 3 fails (9 + 4
    // > 9) and cx - 2 fits (4 + 4 <= 9), so the row runs from cx - 2 to cx + 2.
    const int32_t last = 2 * int32_t(cx) - first;
    const int32_t clippedFirst = std::max<int32_t>(first, 0);
    const int32_t clippedLast = std::min<int32_t>(last, gMapWidth - 1);
    // The row lies wholly to one side of the map; start and next then try the row after it.
    if (clippedFirst > clippedLast) return false;
    x = int16_t(clippedFirst);
    lastX = int16_t(clippedLast);
    return true;
}

bool SquareDiscIterator::start(int16_t centreX, int16_t centreY, int16_t discRadius) {
    cx = centreX;
    cy = centreY;
    // 181 squared is 32761 and fits the field, while 182 squared is 33124 and would not. Larger
    // discs are cut to this radius.
    radius = std::min(discRadius, kLargestDiscRadius);
    radiusSquared = int16_t(int32_t(radius) * radius);
    if (radius < 0 || gMapWidth <= 0 || gMapHeight <= 0) {
        y = lastY = 0;
        return false;
    }
    // A centre in row 2 with radius 5 starts at row 0. A centre off the map is allowed.
    y = int16_t(std::max<int32_t>(int32_t(cy) - radius, 0));
    lastY = int16_t(std::min<int32_t>(int32_t(cy) + radius, gMapHeight - 1));
    for (; y <= lastY; ++y) {
        if (startRow()) return true;
    }
    return false;
}

bool SquareDiscIterator::next() {
    if (y > lastY) return false;
    if (x < lastX) {
        ++x;
        return true;
    }
    for (++y; y <= lastY; ++y) {
        if (startRow()) return true;
    }
    return false;
}
