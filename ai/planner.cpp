// The planner record of each computer team slot 0-5 (the alien slot has none).
#include "ai/planner.h"

#include <algorithm>
#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "ai/assaulttasks.h"
#include "ai/basemanager.h"
#include "ai/minetasks.h"
#include "ai/movetask.h"
#include "ai/obstaclemaps.h"
#include "ai/pathtasks.h"
#include "ai/reminders.h"
#include "ai/reservetasks.h"
#include "ai/scavenge.h"
#include "ai/searchtasks.h"
#include "ai/supporttasks.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "ai/transporttasks.h"
#include "ai/zoneclearing.h"
#include "world/power.h"
#include "world/unitcensus.h"
#include "core/objectstream.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/building.h"
#include "world/carriers.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

// Keeps one planning record for each team slot and drives a computer team through its turn.
// tryEndTurn is the repeated entry: it starts turns through beginTurn, then counts quiet passes
// until it asks for the turn's end. The first turn sets up strategy, maps and standing tasks, and
// feeds the team's units through unitAdded to base managers and the attack list. Stored paths live
// for one turn and let a task's path request be answered without a search. Saving keeps only part
// of a record; the first turn after a load rebuilds the rest.
ComputerPlayer gComputerPlayers[kPlayerTeamCount] = {{0}, {1}, {2}, {3}, {4}, {5}};

void ComputerPlayer::freeMaps() {
    exploredMap.clear();
    mineMap.clear();
}

void ComputerPlayer::reset(int16_t slot) {
    strategy = 0;
    addAttacksPending = 0;
    spareWord = 0;
    targetTeam = -1;
    for (uint8_t& hostile : hostileTo) hostile = 0;
    // Minus one means not chosen yet. firstTurnSetUp picks the group size and mine percentage only
    // while they are negative, so values read from a saved game stay.
    groupSize = -1;
    std::fill(std::begin(strategyWeights), std::end(strategyWeights), int16_t(0));
    minePercent = -1;
    checkAssaultsTask = nullptr;
    defenseReserveTask = nullptr;
    freeMaps();
    knownEnemies.clear();
    attackUnits.clear();
    storedPaths.clear();  // a new game follows no path of the game before
    team = slot;
    // read leaves this flag set, so the first turn after a load runs firstTurnSetUp again and
    // remakes the tasks and the attack list, which the stream does not hold.
    firstTurn = 1;
    busyThisFrame = 1;
    baseManagers.clear();
    landZoneTask = nullptr;
    airZoneTask = nullptr;
    findMinesTask = nullptr;
    attackReserveTask = nullptr;
    placeMinesTask = nullptr;
    for (SmartPointer& slotTask : attackSlots) slotTask = nullptr;
    fillCounterLists(gSettings.getInt(kSettingOpponent));
}

// The order and widths here must match read exactly. Each map follows a flag of 1 or 0 and carries
// no size of its own: read takes the size from the world's map, which therefore has to be loaded
// first.
void ComputerPlayer::write(BinaryObjectWriter& writer) const {
    writer.writeShort(team);
    writer.writeLong(strategy);
    writer.writeShort(spareWord);
    writer.writeShort(groupSize);
    writer.writeShort(minePercent);
    writer.writeShort(targetTeam);
    WriteUnitList(knownEnemies, writer);
    writer.writeShort(hasExploredMap() ? 1 : 0);
    for (const std::vector<uint8_t>& column : exploredMap) writer.write(column.data(), column.size());
    writer.writeShort(hasMineMap() ? 1 : 0);
    for (const std::vector<int8_t>& column : mineMap) writer.write(column.data(), column.size());
    writer.writeShort(attackFocusX);
    writer.writeShort(attackFocusY);
}

const UnitValues* TeamValues(int team, int32_t unitType) {
    if (team < 0 || team >= kTeamSlotCount || !IsValidUnitType(unitType)) return nullptr;
    return GetUnitValues(gTeams[team], unitType);
}

bool CanTeamProduce(int team, int32_t unitType) {
    // The bounds are tested first because both numbers index the census arrays; an id outside them
    // simply answers false.
    return team >= 0 && team < kCensusTeamCount && unitType >= 0 && unitType < kCensusTypeCount &&
           gUnitCensus[team].producible[unitType] != 0;
}

bool CanTeamField(int team, int32_t unitType) {
    // A type the team cannot produce still counts while it owns at least one, such as a unit it
    // started with.
    return CanTeamProduce(team, unitType) || (team >= 0 && team < kCensusTeamCount && unitType >= 0 &&
                                              unitType < kCensusTypeCount && gUnitCensus[team].count[unitType] > 0);
}

namespace {

/** Reads a map of W columns of H bytes, column 0 first; false when the map does not fit
 *  what remains of the stream (the reader is then in error). */
template <class Byte>
bool readMap(BinaryObjectReader& reader, std::vector<std::vector<Byte>>& map) {
    const int width = gMapWidth;
    const int height = gMapHeight;
    if (width <= 0 || height <= 0) {
        reader.fail(StreamError::BadValue);  // a map flag for a world without squares
        return false;
    }
    // Asked before the allocation, so a stream too short for the map fails here and the old map
    // stays untouched.
    if (!reader.checkCount(uint32_t(width), uint32_t(height))) return false;
    map.assign(size_t(width), std::vector<Byte>(size_t(height), 0));
    for (std::vector<Byte>& column : map) {
        if (!reader.read(column.data(), column.size())) return false;
    }
    return true;
}

/** Whether a unit read from the stream is still part of the game. */
bool isStillInGame(const UNITINFO* unit) { return unit && unit->hits > 0 && unit->orders != ORDER_EXPLODE; }

}  // namespace

// Fills the record from the stream, or leaves it freshly reset and returns false. It touches only
// the saved fields, so the caller must have reset the record before: a map whose flag is 0 is not
// cleared here.
bool ComputerPlayer::read(BinaryObjectReader& reader, int16_t slot) {
    const int16_t savedTeam = reader.readShortValue();
    // The team number doubles as a check that the stream stands at the start of this slot's
    // record.
    if (reader.hasError() || savedTeam != slot) {
        reset(slot);
        return false;
    }
    team = slot;
    strategy = reader.readLongValue();
    if (strategy < 0 || strategy >= kStrategyCount) strategy = 0;
    spareWord = reader.readShortValue();
    groupSize = reader.readShortValue();
    minePercent = reader.readShortValue();
    targetTeam = reader.readShortValue();
    if (targetTeam < -1 || targetTeam >= kPlayerTeamCount) targetTeam = -1;
    attackUnits.clear();
    // Read into a list of its own first, so that units that have died or are exploding are left
    // out of knownEnemies.
    SmartList enemies;
    ReadUnitList(enemies, reader);
    knownEnemies.clear();
    for (ListNode* node = enemies.head(); node; node = node->nextNode()) {
        if (isStillInGame(node->item.as<UNITINFO>())) knownEnemies.append(node->item);
    }
    bool ok = !reader.hasError();
    if (ok && reader.readShortValue() != 0) {
        ok = readMap(reader, exploredMap);
        for (std::vector<uint8_t>& column : exploredMap) {
            // Only the two known bits of a square are kept; a byte with others set loses them
            // here.
            for (uint8_t& square : column) square &= kSquareExplored | kSquareMineWanted;
        }
    }
    if (ok && reader.readShortValue() != 0) ok = readMap(reader, mineMap);
    if (ok && (hasExploredMap() || hasMineMap())) gridColumns = gMapWidth;
    if (ok) {
        attackFocusX = reader.readShortValue();
        attackFocusY = reader.readShortValue();
    }
    if (!ok || reader.hasError()) {
        reset(slot);
        return false;
    }
    return true;
}

bool ComputerPlayer::baseManagerQuery(bool fallback) {
    // The argument comes back unchanged as the answer. What the call adds is that the first base
    // manager checks whether its material has recovered.
    TaskManageBuildings* first = AsBaseManager(static_cast<Task*>(baseManagers.headItem()));
    if (first) first->checkMaterialRecovered();
    return fallback;
}

namespace {

/** Mixes the turn number into the streams' seed after a load. */
constexpr uint32_t kTurnSeedStep = 0x85EBCA6Bu;
/** Unit types the first-turn set-up treats specially. */
/** The value of attacks on the enemy's economy started at the first turn. */
constexpr int16_t kEconomyAttackValue = 7168;
/** The mine assistant's priority. */
constexpr int16_t kMineAssistantPriority = 5888;
/** Zone tasks' priorities: air, land and sea. */
constexpr int16_t kAirZonePriority = 64;
constexpr int16_t kLandZonePriority = 384;
/** Steps of tryEndTurn's counter. */
constexpr uint8_t kEndTurnRequest = 10, kIdleRetreatStep = 20, kRetreatStep = 30, kSecondEndTurnRequest = 60,
                  kRealTimeRestart = 120;
/** Caution of the idle retreat pass. */
constexpr int16_t kIdleRetreatCaution = 2;
// Carriers that can move. firstTurnSetUp uses it to tell a unit riding in a vehicle, ship or
// aircraft from one kept inside a building.
constexpr uint32_t kMobileCarrierFlags = kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;

/** Calls visit(unit) for each unit of the team in the list, in list order (the walk
 *  survives what visit does to the list). */
template <class Visit>
void forTeamUnits(const SmartList& list, int team, Visit&& visit) {
    WalkList(list, [team, &visit](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (unit->team == team) visit(unit);
        return false;
    });
}

/** The integer mean square of the team's units in the list; false when it has none. */
bool meanSquare(const SmartList& list, int team, int16_t& x, int16_t& y) {
    int32_t sumX = 0, sumY = 0, count = 0;
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->team != team) continue;
        sumX += unit->grid_x;
        sumY += unit->grid_y;
        ++count;
    }
    if (count == 0) return false;
    // Integer division drops the fraction: units at x 3, 4 and 4 give 11 / 3 = 3. With no unit the
    // outputs are left as the caller set them.
    x = int16_t(sumX / count);
    y = int16_t(sumY / count);
    return true;
}

/** Adds the task to the manager when a creation point made one and keeps it in the ref. */
void keep(SmartPointer& ref, Task* task) {
    // A null task leaves the ref as it was instead of clearing it.
    if (task) ref = task;
}

}  // namespace

bool ComputerPlayer::areQueuesBusy() {
    // Computer players on hold count as busy, so the real-time restart and the first end-of-turn
    // request in tryEndTurn both wait.
    return gComputerPlayerState == kComputerPlayersHeld ||
           gTaskManager.normalQueue.count() + gTaskManager.urgentQueue.count() >= 1;
}

// The mean square of the team's buildings, or of its mobile units when there are no buildings or
// their mean is 0,0. A team with neither gets 0,0, which firstTurnSetUp takes as having no home to
// explore from.
int32_t ComputerPlayer::homeSquare() const {
    int16_t x = 0, y = 0;
    if (!meanSquare(gBuildingUnits, team, x, y) || (x == 0 && y == 0)) {
        x = y = 0;
        meanSquare(gMobileUnits, team, x, y);
    }
    return PackSquare(x, y);
}

void ComputerPlayer::beginTurn() {
    if (!IsComputerTeam(team)) return;
    endTurnCounter = 0;
    // Dropped at the start of each turn, since units and buildings may since have moved into the
    // way of a path found earlier.
    storedPaths.clear();
    if (gPlayMode == kPlayTurnBased) {
        char text[64];
        std::snprintf(text, sizeof text, "%s Computer Turn.", TeamDisplayName(team));
        ShowMessage(text, 0, 0, 0, 0);
    }
    const int32_t home = homeSquare();
    const int16_t homeX = SquareX(home), homeY = SquareY(home);
    setAttackFocus(homeX, homeY);
    addAttacks();
    // Runs before the steps below because they work with what it sets up: the strategy, the maps
    // and the tasks that units may already hold.
    if (firstTurn) firstTurnSetUp(homeX, homeY);
    chooseUpgradeGoals();
    releaseIdleUnits();
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits}) {
        forTeamUnits(*list, team, [](UNITINFO* unit) {
            if (unit->getCurrentTask()) ScheduleMoveFinished(unit, false);
            if (unit->shots > 0) gTaskManager.addReminder(new RemindAttack(unit), true);
        });
    }
    gTaskManager.beginTeamTurn(team);
}

// Prepares the record once per game or load. The order matters: the strategy decides the group
// size, the mine percentage and the weights, and the maps must exist before units are added.
// firstTurn stays set until near the end so that unitAdded adds no reminders of its own.
void ComputerPlayer::firstTurnSetUp(int16_t homeX, int16_t homeY) {
    keep(checkAssaultsTask, NewCheckAssaultsTask(team));
    // Only a random strategy is replaced by the clan's; one already chosen or read from a saved
    // game is kept.
    if (strategy == kStrategyRandom) {
        switch (gTeams[team].clan) {
            case 1: strategy = kStrategyAir; break;
            case 2: strategy = kStrategySea; break;
            case 4: strategy = kStrategyMissiles; break;
            case 6: strategy = kStrategyFastAttack; break;
            case 7: strategy = kStrategyDefensive; break;
            default: strategy = kStrategyCombinedArms; break;
        }
    }
    if (groupSize < 0) chooseGroupSize();
    if (minePercent < 0) minePercent = chooseMinePercent();
    applyStrategyWeights();

    gridColumns = gMapWidth;
    if (!hasExploredMap()) exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
    if (!hasMineMap()) mineMap.assign(size_t(gMapWidth), std::vector<int8_t>(size_t(gMapHeight), 0));
    const std::vector<uint8_t>& radar = gTeams[team].radar_counts;
    for (int x = 0; x < gMapWidth && x < int(exploredMap.size()); ++x) {
        std::vector<uint8_t>& column = exploredMap[size_t(x)];
        for (int y = 0; y < gMapHeight && y < int(column.size()); ++y) {
            // The radar counts lie row by row while the explored map is kept column by column. On
            // a map 100 wide, square 3,2 is radar index 2 * 100 + 3 = 203 but exploredMap[3][2].
            const size_t index = size_t(y) * size_t(gMapWidth) + size_t(x);
            if (index < radar.size() && radar[index] != 0) column[size_t(y)] |= kSquareExplored;
        }
    }

    forTeamUnits(gGroundCoverUnits, team, [this](UNITINFO* unit) {
        const int32_t type = unit->unit_type;
        if (unit->status & kStatusOffMap) return;
        // Of the ground cover only platforms and bridges are handed on; other kinds, such as roads
        // or mines, are no concern of a base manager here.
        if (type == kWaterPlatform || type == kBridge || type == kAlienBridge || type == kPlatform) unitAdded(unit);
    });
    forTeamUnits(gBuildingUnits, team, [this](UNITINFO* unit) {
        if (!(unit->status & kStatusOffMap)) unitAdded(unit);
    });
    if (homeX != 0 || homeY != 0) NewExploreTask(team, homeX, homeY);
    forTeamUnits(gAirEffectUnits, team, [this](UNITINFO* unit) {
        const int32_t type = unit->unit_type;
        if (type == kAwacs || type == kGroundAttackPlane) NewEscortTask(unit, kFighter);
        if (type == kAlienAwacs || type == kAlienGroundAttackPlane) NewEscortTask(unit, kAlienFighter);
        unitAdded(unit);
    });
    forTeamUnits(gMobileUnits, team, [](UNITINFO* unit) {
        switch (unit->unit_type) {
            case kMissileCrawler:
            case kScanner:
                NewEscortTask(unit, kTank);
                NewEscortTask(unit, kMobileAntiAircraft);
                break;
            case kMobileAntiAircraft:
            case kEscort:
            case kAlienMobileAntiAircraft:
            case kAlienEscort: NewEscortTask(unit, kFighter); break;
            case kAlienScanner:
            case kBiobombCrawler:
                NewEscortTask(unit, kShockTank);
                NewEscortTask(unit, kAlienMobileAntiAircraft);
                break;
            default: break;
        }
    });
    // Units off the map are included, unlike the buildings above, so an armed passenger also
    // enters the attack list.
    forTeamUnits(gMobileUnits, team, [this](UNITINFO* unit) { unitAdded(unit); });
    forTeamUnits(gMobileUnits, team, [](UNITINFO* unit) {
        const UNITINFO* carrier = unit->parent_unit.as<UNITINFO>();
        if ((unit->status & kStatusOffMap) && carrier && (carrier->flags & kMobileCarrierFlags)) {
            NewCarriedUnitMoveTask(unit);
        }
    });
    const int32_t difficulty = gSettings.getInt(kSettingOpponent);
    // From difficulty 3 up, other teams' mining stations and harvesters are reported as spotted
    // without any test of sight.
    if (difficulty > 2) {
        WalkList(gBuildingUnits, [this](SmartObject* item) {
            UNITINFO* unit = static_cast<UNITINFO*>(item);
            const int32_t type = unit->unit_type;
            if (unit->team != team && (type == kMiningStation || type == kMaterialHarvester)) {
                NotifyUnitSpotted(unit, team);
            }
            return false;
        });
    }
    WalkList(knownEnemies, [this](SmartObject* item) {
        UNITINFO* enemy = static_cast<UNITINFO*>(item);
        const int32_t type = enemy->unit_type;
        const bool economic = type == kMiningStation || type == kMaterialHarvester ||
                              (IsValidUnitType(type) && (gUnitTypes[type].flags & kConstructorUnit));
        // Only the target team's economy is attacked at once; known miners and constructors of
        // other teams are passed over.
        if (economic && enemy->team == targetTeam) createAttack(enemy, kEconomyAttackValue);
        return false;
    });
    if (findMinesTask.isNull() && hasMineMap()) {
        bool found = false;
        for (int x = 0; x < int(mineMap.size()) && !found; ++x) {
            for (int y = 0; y < int(mineMap[size_t(x)].size()) && !found; ++y) {
                // The first marked square in column order is enough to start the one search task.
                // A map just made above holds only zeros, so a mark found here normally comes from
                // a loaded one.
                if (mineMap[size_t(x)][size_t(y)] > 0) {
                    keep(findMinesTask, NewFindMinesTask(team, int16_t(x), int16_t(y)));
                    found = true;
                }
            }
        }
    }
    NewMineAssistantTask(team, kMineAssistantPriority);
    NewUpdateTerrainTask(team);
    if (difficulty > 0) {
        NewScavengeTask(team);
        NewAssistMoveTask(team);
    }
    // Cleared only now: from here on unitAdded adds attack reminders itself, and tryEndTurn stops
    // starting the turn anew.
    firstTurn = 0;
    refreshFootprints();
}

void ComputerPlayer::chooseGroupSize() {
    switch (strategy) {
        case kStrategyDefensive:
        case kStrategyAir:
        case kStrategySea: groupSize = int16_t(7 + random().below(6)); break;
        case kStrategyScoutHorde:
        case kStrategyTankHorde:
            // The draw still moves the team's stream on, as the draws in the other named
            // strategies do. Leaving it out would change the random choices that follow.
            random().next();  // drawn and dropped
            groupSize = 5;
            break;
        case kStrategyMissiles:
        case kStrategyFastAttack:
        case kStrategyCombinedArms:
        case kStrategyEspionage: groupSize = int16_t(4 + random().below(4)); break;
        default: groupSize = 0; break;
    }
}

// Brings this team's combat footprints up to date: first its own armed units, then the enemies.
// Above difficulty 3 those are all units of other teams in the three lists, otherwise only the
// known ones.
void ComputerPlayer::refreshFootprints() {
    auto refresh = [this](UNITINFO* unit) {
        UpdateCombatFootprint(unit, unit->combat_footprints[team].square, team);
    };
    WalkList(attackUnits, [&refresh](SmartObject* item) {
        refresh(static_cast<UNITINFO*>(item));
        return false;
    });
    if (gSettings.getInt(kSettingOpponent) > 3) {
        for (const SmartList* list : {&gBuildingUnits, &gMobileUnits, &gAirEffectUnits}) {
            WalkList(*list, [this, &refresh](SmartObject* item) {
                UNITINFO* unit = static_cast<UNITINFO*>(item);
                if (unit->team != team) refresh(unit);
                return false;
            });
        }
    } else {
        WalkList(knownEnemies, [&refresh](SmartObject* item) {
            refresh(static_cast<UNITINFO*>(item));
            return false;
        });
    }
}

void ComputerPlayer::releaseIdleUnits() {
    forTeamUnits(gBuildingUnits, team, [](UNITINFO* unit) {
        // Idle buildings are released only if they can shoot or build units; others have no use
        // for a task. Mobile and air units are released whenever they have none.
        if (!unit->getCurrentTask() && (unit->attack > 0 || (unit->flags & kConstructorUnit))) {
            gTaskManager.releaseUnit(unit, false);
        }
    });
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits}) {
        forTeamUnits(*list, team, [](UNITINFO* unit) {
            if (!unit->getCurrentTask()) gTaskManager.releaseUnit(unit, false);
        });
    }
}

void ComputerPlayer::idleRetreatPass() {
    if (gComputerPlayerState == kComputerPlayersHeld) return;
    for (const SmartList* list : {&gBuildingUnits, &gMobileUnits, &gAirEffectUnits}) {
        const bool acted = WalkList(*list, [this](SmartObject* item) {
            UNITINFO* unit = static_cast<UNITINFO*>(item);
            return unit->team == team && ConsiderRetreat(unit, nullptr, kIdleRetreatCaution);
        });
        // The pass ends with the first list in which a unit was made to retreat, so later lists
        // wait for another pass.
        if (acted) return;
    }
}

// Called again and again during the turn; true means that this call did something. Quiet passes
// are counted, and steps fall due at set counts: a request to end the turn at 10, retreats at 20
// and 30, a second request at 60. At 120 a real-time game starts the next turn, while other modes
// end the turn from 121 on.
bool ComputerPlayer::tryEndTurn() {
    if (firstTurn) {
        beginTurn();
        return true;
    }
    if (gPlayMode == kPlayRealTime && !areQueuesBusy()) {
        beginTurn();
        return true;
    }
    // A busy frame starts the count over, so the steps below need an unbroken run of quiet passes.
    if (busyThisFrame) {
        endTurnCounter = 0;
        return false;
    }
    if (endTurnCounter == 0) gTaskManager.activateTeamTasks(team);
    ++endTurnCounter;
    const uint8_t count = endTurnCounter;
    if (count < kEndTurnRequest) return false;
    if (count == kEndTurnRequest) {
        // The count has already moved on, so a request skipped here is not repeated at the next
        // call; the next one comes at 60, and that one does not look at the queues.
        if (areQueuesBusy()) return false;
        gTaskManager.endTeamTurn(team);
        return true;
    }
    if (count == kIdleRetreatStep) {
        idleRetreatPass();
        return true;
    }
    if (count == kRetreatStep) {
        for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits}) {
            forTeamUnits(*list, team, [](UNITINFO* unit) {
                if (IsUnitReadyForOrders(unit) && unit->speed != 0) gTaskManager.checkRetreat(unit);
            });
        }
        return true;
    }
    if (count == kSecondEndTurnRequest) {
        gTaskManager.endTeamTurn(team);
        return true;
    }
    if (count == kRealTimeRestart && gPlayMode == kPlayRealTime) {
        endTurnCounter = 0;
        beginTurn();
        return true;
    }
    if (count > kRealTimeRestart) {
        bool humanPlays = false;
        for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
            const uint8_t kind = gTeams[slot].kind;
            if (kind == kTeamLocalHuman || kind == kTeamRemoteHuman) humanPlays = true;
        }
        // Humans are waited for only when the mode is not turn based, the turn has not yet ended
        // and at least one human plays. If one of these fails, the team ends its turn by itself.
        const bool waitForHumans = gPlayMode != kPlayTurnBased && gGameState != kGameStateTurnEnded && humanPlays;
        if (!waitForHumans) EndTurn(team);
    }
    return false;
}

// Hands stationary units, and units under a build order, to the nearest base manager, and lists
// those that can attack. The first such unit also brings the base manager into being through
// findBaseManager.
void ComputerPlayer::unitAdded(UNITINFO* unit) {
    if (!unit) return;
    if ((unit->flags & kStationary) || unit->orders == ORDER_BUILD) {
        if (Task* manager = findBaseManager(unit->grid_x, unit->grid_y)) manager->addUnit(unit);
    }
    if (unit->attack > 0) {
        attackUnits.append(unit);
        // During the first turn's set-up no reminder is made here, because beginTurn goes over the
        // mobile and air units right after it and would add a second one.
        if (unit->shots > 0 && !firstTurn) gTaskManager.addReminder(new RemindAttack(unit), true);
    }
}

// Returns the base manager nearest the square. When the team has none, it makes one there along
// with the defence and attack reserves, so even a mere question can create tasks.
Task* ComputerPlayer::findBaseManager(int16_t x, int16_t y) {
    if (baseManagers.count() == 0) {
        SmartPointer made(new TaskManageBuildings(team, TaskSquare{x, y}));
        Task* manager = made.as<Task>();
        // Listed before the task manager receives it, so that a nested call made while the task
        // starts finds this manager instead of making another.
        baseManagers.append(manager);
        gTaskManager.addTask(manager);
        keep(defenseReserveTask, NewDefenseReserveTask(team, x, y));
        keep(attackReserveTask, NewAttackReserveTask(team, x, y));
        return manager;
    }
    Task* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (ListNode* node = baseManagers.head(); node; node = node->nextNode()) {
        Task* manager = node->item.as<Task>();
        const TaskSquare corner = manager->getPosition();
        const int32_t dx = int32_t(corner.x) - x, dy = int32_t(corner.y) - y;
        // Squared distances are enough for comparing: a corner at 10,10 and a square at 13,14 give
        // 9 + 16 = 25. Among equals the earlier manager stays.
        const int32_t distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = manager;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void ComputerPlayer::requestBuilding(int32_t unitType, int16_t x, int16_t y, Task* task) {
    if (!task) return;
    if (TaskManageBuildings* manager = AsBaseManager(findBaseManager(x, y))) {
        manager->planBuilding(unitType, task, task->getPriority());
    }
}

int ComputerPlayer::requestZoneClear(Zone* zone) {
    if (!zone) return 0;
    const UNITINFO* unit = zone->forUnit();
    // Without a unit, or with an unknown type, the zone goes to the land and sea task.
    const bool air = unit && IsValidUnitType(unit->unit_type) && (gUnitTypes[unit->unit_type].flags & kMobileAirUnit);
    // A reference to the member itself, so the task made below is kept in the record and serves
    // later zones too.
    SmartPointer& zoneTask = air ? airZoneTask : landZoneTask;
    if (zoneTask.isNull()) {
        zoneTask = new TaskClearZone(team, air ? kZoneAirUnits : kZoneLandAndSeaUnits,
                                     air ? kAirZonePriority : kLandZonePriority);
        gTaskManager.addTask(zoneTask.as<Task>());
    }
    return zoneTask.isNull() ? 0 : AddZoneToTask(zoneTask.as<Task>(), zone);
}

// Tells whether a unit of the type would need more power than the team can supply. A consumer's
// power value is negative, so need is its opposite; producers, neutral types and types without
// values answer false.
bool ComputerPlayer::needsPower(int32_t unitType) const {
    const UnitValues* values = TeamValues(team, unitType);
    const int32_t need = values ? -int32_t(values->power) : 0;
    if (need <= 0) return false;
    const Complex* complex = TeamComplex(team);
    if (!complex) return false;
    const UnitValues* plantValues = TeamValues(team, kPowerPlant);
    const int32_t plant = plantValues ? plantValues->power : 0;
    const int32_t use = complex->power_consumption;
    // With no power from a plant only the supply can answer.
    if (plant > 0) {
        // Rounds up to whole plants. If a plant gives 6, use is 10 and need is 4, then (10 + 4 + 6
        // - 1) / 6 = 3 plants, or 18. A material production of 3 gives 3 * 10 - 20 = 10, below 18,
        // so the answer is true; with 4 it is 20 and the supply test below decides.
        const int32_t wholePlants = (use + need + plant - 1) / plant;
        if (int32_t(complex->material.production) * 10 - 20 < plant * wholePlants) return true;
    }
    return complex->usable_power < use + need;
}

bool ComputerPlayer::isShortOfMaterial() const {
    const Complex* complex = TeamComplex(team);
    if (!complex || baseManagers.count() == 0) return false;
    // Storage is counted in finer units than capacity, hence the division. With full stores the
    // team is never short, whatever the manager has noted.
    if (complex->material.storage / ResourceLedger::kStorageUnit >= complex->material.capacity) return false;
    const TaskManageBuildings* manager = AsBaseManager(baseManagers.head()->item.as<Task>());
    return manager && manager->materialShort != 0;
}

void ComputerPlayer::addStoredPath(StoredPath* path) {
    if (path) storedPaths.append(path);
}

// Tries to answer a request from the team's stored paths. It picks the one whose detour is
// smallest, counting the way from the unit to the path and from the path to the goal, then
// delivers it whole within this call. False leaves the request untouched for the generator.
bool ComputerPlayer::reuseStoredPath(TaskPathRequest* request) {
    UNITINFO* unit = request ? request->walker() : nullptr;
    if (!unit) return false;
    const int32_t from = PackSquare(unit->grid_x, unit->grid_y);
    const int32_t destination = PackSquare(request->dest_x, request->dest_y);
    const int32_t goal = request->goal_distance;
    const int32_t distance = StepDistanceBetween(from, destination) / 2 - goal;
    // Trips shorter than the unit's max_speed are left to a real search, as are goals already
    // within reach, for which the distance is zero or negative.
    if (distance < unit->max_speed) return false;
    const int32_t moveClass = MovementClassOf(unit->unit_type);
    // The path of the lowest cost wins, the first in the list among equals. The rectangle
    // of a path's squares bounds its distances and so its cost from below: paths too far
    // from the unit or the destination are passed over, the one of the lowest bound is
    // measured first and then only those whose bound could still win (a team stores
    // thousands of paths in a busy turn). Main thread only.
    struct Candidate {
        StoredPath* path;
        int32_t bound;
    };
    // Static to keep its memory between calls. It must not be read after deliverStoredPath, whose
    // callback may ask for another path and refill it.
    static std::vector<Candidate> candidates;
    candidates.clear();
    for (ListNode* node = storedPaths.head(); node; node = node->nextNode()) {
        StoredPath* stored = node->item.as<StoredPath>();
        // A path found for another class may cross ground this unit cannot enter.
        if (stored->moveClass != moveClass) continue;
        if (!request->withoutTransport && stored->plannedAsType != -1) continue;
        const int32_t toBound = stored->distanceBound(from) / 2;
        const int32_t offBound = std::max<int32_t>(stored->distanceBound(destination) / 2 - goal, 0);
        // Each end may miss the path by less than a third of the trip. For a distance of 30 both
        // must be below 10, so 9 and 9 pass while 10 and 0 fail.
        if (offBound >= distance / 3 || toBound >= distance / 3) continue;
        candidates.push_back({stored, toBound + offBound});
    }
    StoredPath* best = nullptr;
    int32_t bestCost = 0;
    size_t bestIndex = 0;
    auto measure = [&](size_t index) {
        StoredPath* stored = candidates[index].path;
        int nearIndex = 0;
        const int32_t nearUnit = stored->nearestPointFrom(from, 0, nearIndex);
        const int32_t toPath = StepDistanceBetween(from, nearUnit);
        int goalIndex = 0;
        // The search for the goal's end starts at the point nearest the unit, so only squares
        // further along the path count and the unit is never led backwards.
        const int32_t offGoal = std::max<int32_t>(
            StepDistanceBetween(destination, stored->nearestPointFrom(destination, nearIndex, goalIndex)) / 2 - goal, 0);
        if (offGoal >= distance / 3 || toPath / 2 >= distance / 3) return;
        const int32_t cost = toPath / 2 + offGoal;
        // The index settles ties, because candidates are not measured in list order: the lowest
        // bound goes first.
        if (!best || cost < bestCost || (cost == bestCost && index < bestIndex)) {
            best = stored;
            bestCost = cost;
            bestIndex = index;
        }
    };
    size_t lowest = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (candidates[i].bound < candidates[lowest].bound) lowest = i;
    if (!candidates.empty()) measure(lowest);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == lowest) continue;
        // An equal bound can still win from earlier in the list. With a best cost of 5 at index 7,
        // a bound of 5 is measured at index 3 but passed over at index 9.
        if (best && (candidates[i].bound > bestCost || (candidates[i].bound == bestCost && i > bestIndex))) continue;
        measure(i);
    }
    if (!best) return false;
    SmartPointer keep(best);
    // The path was planned for this type, so the request has to carry the same one when it is
    // answered.
    request->setProxyType(best->plannedAsType);
    SmartPointer path(new GroundPath());
    auto* ground = path.as<GroundPath>();
    ground->steps = best->steps;
    // Adding up the steps gives the end square. The path is not cut at the goal or at the unit:
    // the receiver is told the stored start square and has to join it from there.
    int x = best->startX, y = best->startY;
    for (int i = 0; i < best->steps.count(); ++i) {
        x += best->steps.at<PathStep>(i).dx;
        y += best->steps.at<PathStep>(i).dy;
    }
    ground->x_end = int16_t(x);
    ground->y_end = int16_t(y);
    request->deliverStoredPath(best->startSquare(), ground);
    return true;
}

RandomStream& ComputerPlayer::random() const { return ComputerRandom(team); }

// Groups types that can share stored paths; here the numbers are only compared for equality. The
// order of tests matters: aircraft come first, and infantry and submarines are picked out before
// the terrain mask would put them into a general class.
int32_t MovementClassOf(int32_t unitType) {
    if (!IsValidUnitType(unitType)) return 1;
    const UnitType& type = gUnitTypes[unitType];
    if (type.flags & kMobileAirUnit) return 0;
    if (unitType == kInfiltrator || unitType == kInfantry || unitType == kPsiSpawn || unitType == kSpawn) return 5;
    if (unitType == kSubmarine || unitType == kAlienSubmarine) return 4;
    if (type.terrainMask & kTerrainWater) return (type.flags & kMobileLandUnit) ? 3 : 2;
    return 1;
}

// Turns the steps into absolute squares, one more than there are steps, and boxes them for quick
// distance bounds. Start 5,5 with steps 1,0 and 1,1 gives 5,5, 6,5 and 7,6, so the whole box spans
// x 5 to 7 and y 5 to 6.
StoredPath::StoredPath(const UNITINFO* unit, int32_t standInType, const SmartArray& pathSteps)
    : moveClass(unit ? MovementClassOf(unit->unit_type) : 1),
      plannedAsType(standInType),
      steps(pathSteps),
      startX(unit ? unit->grid_x : 0),
      startY(unit ? unit->grid_y : 0) {
    const int count = steps.count();
    fX.reserve(size_t(count) + 1);
    fY.reserve(size_t(count) + 1);
    int x = startX, y = startY;
    for (int i = 0;; ++i) {
        fX.push_back(int16_t(x));
        fY.push_back(int16_t(y));
        if (i == count) break;
        x += steps.at<PathStep>(i).dx;
        y += steps.at<PathStep>(i).dy;
    }
    fAll = {fX[0], fY[0], fX[0], fY[0]};
    for (size_t k = 0; k < fX.size(); ++k) {
        // Each run of kChunk squares opens a box seeded with its first square, so box k / kChunk
        // covers point k. nearestPointFrom relies on this match.
        if (k % kChunk == 0) fChunks.push_back({fX[k], fY[k], fX[k], fY[k]});
        fChunks.back().take(fX[k], fY[k]);
        fAll.take(fX[k], fY[k]);
    }
}

void StoredPath::Bounds::take(int16_t x, int16_t y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
}

int16_t StoredPath::Bounds::distanceFrom(int32_t square) const {
    // The step distance grows with each offset, so the rectangle's nearest square is nearest.
    const int x = int16_t(square & 0xFFFF), y = int16_t(uint32_t(square) >> 16);
    // The offset is zero inside the rectangle's span: with x from 5 to 7, a square at x 10 is 3
    // away and one at x 6 is 0.
    const int dx = x < minX ? minX - x : (x > maxX ? x - maxX : 0);
    const int dy = y < minY ? minY - y : (y > maxY ? y - maxY : 0);
    return StepDistance(dx, dy);
}

int32_t StoredPath::startSquare() const { return PackSquare(startX, startY); }

// No square of the path is nearer than this, so reuseStoredPath can rule a path out without
// walking it.
int16_t StoredPath::distanceBound(int32_t square) const { return fAll.distanceFrom(square); }

int32_t StoredPath::nearestPoint(int32_t to, int32_t from) const {
    // From the first time the path reaches the square from.
    for (size_t k = 0; k < fX.size(); ++k) {
        if (PackSquare(fX[k], fY[k]) != from) continue;
        int index = 0;
        return nearestPointFrom(to, int(k), index);
    }
    // A square that is not on the path comes back as its own answer.
    return from;
}

// Finds the path's square nearest to the given one, from index at onwards, and reports its index
// too. Among equally near squares the earliest is kept, and the walk stops once the distance is 0.
// An index outside the path is moved to its nearer end.
int32_t StoredPath::nearestPointFrom(int32_t to, int at, int& atIndex) const {
    const int last = int(fX.size()) - 1;
    int best = std::clamp(at, 0, last);
    int16_t bestDistance = StepDistanceBetween(to, PackSquare(fX[size_t(best)], fY[size_t(best)]));
    // Strictly nearer squares only, so a run whose rectangle is no nearer is passed over whole.
    for (int k = best + 1; k <= last && bestDistance > 0;) {
        // Tested only where a box begins, so a start in the middle of one goes square by square up
        // to the next.
        if (k % kChunk == 0 && fChunks[size_t(k / kChunk)].distanceFrom(to) >= bestDistance) {
            k += kChunk;
            continue;
        }
        const int16_t distance = StepDistanceBetween(to, PackSquare(fX[size_t(k)], fY[size_t(k)]));
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
        ++k;
    }
    atIndex = best;
    return PackSquare(fX[size_t(best)], fY[size_t(best)]);
}

void ResetComputerPlannerRecords() {
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) gComputerPlayers[slot].reset(int16_t(slot));
}

void SaveComputerPlayers(BinaryObjectWriter& writer) {
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        // Records follow each other without a slot list, so loading must see the same teams as
        // computer teams; the teams' kinds have to be restored before.
        if (IsComputerTeam(slot)) gComputerPlayers[slot].write(writer);
    }
}

void LoadComputerPlayers(BinaryObjectReader& reader) {
    // The old game's tasks go first, before the planner records that refer to them are reset.
    gTaskManager.clear();
    gObstacleMaps.free();
    // read relies on this: it fills only the saved fields and leaves tasks, stored paths and
    // absent maps as it finds them.
    ResetComputerPlannerRecords();
    // A loaded game draws on from the turn it was saved in.
    SeedComputerRandom(gGameSeed ^ (uint32_t(gTurnNumber) * kTurnSeedStep));
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        if (!IsComputerTeam(slot)) continue;
        // Records vary in length, so after a failed one the start of the next is unknown. The
        // failed slot and those after it stay freshly reset.
        if (!gComputerPlayers[slot].read(reader, int16_t(slot))) break;
    }
}
