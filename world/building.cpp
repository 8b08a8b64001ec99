// Building and build lists.
#include "world/building.h"

#include <cstdio>
#include <vector>

#include "world/computerplayer.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/deposits.h"
#include "world/directions.h"
#include "world/explosions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitmovement.h"

namespace {

// The comment on kLargeRubbleWork fixes the scale: 5120 ticks for four turns is 1280 ticks a turn.
// Material in storage uses the same scale, so one whole unit is 1280.
constexpr int32_t kTicksPerTurn32 = kTicksPerTurn;
/** Material kept back while a build waits for material: two whole units. */
constexpr int32_t kWaitingReserve = 2560;
/** A large rubble takes four turns of clearing, a small one one. */
constexpr int16_t kLargeRubbleWork = 5120;
constexpr int16_t kSmallRubbleWork = 1280;
/** Half a square in movement fractions, and one tape step of 8 pixels. */
constexpr int16_t kHalfSquareFractions = 12800;
// Four steps of 3200 make up the 12800 of half a square, so a tape move covers 4 x 8 = 32 pixels.
constexpr int16_t kTapeStepFractions = 3200;
constexpr int16_t kTapeStepPixels = 8;
/** The smallest scale of a unit waiting inside its factory. */
constexpr uint8_t kSmallestScale = 4;
/** Unit sound events. */
constexpr int32_t kSoundDone = 1;
constexpr int32_t kSoundStart = 15;
constexpr int32_t kSoundStop = 16;
/** Unit events sent to the other players. */
constexpr int kEventBuildWaits = 66;
constexpr int kEventBuildResumes = 68;
/** Opponent setting from which computer teams get their quick builds for free. */
constexpr int32_t kFreeQuickBuildOpponent = 4;
/** Storage kind of gold. */
constexpr int32_t kStorageGold = 2;

// Splits nearly every method here in two: a mobile builder works on a site on the map, a
// stationary one builds on its own square.
bool isMobileBuilder(const UNITINFO* unit) { return !(unit->flags & kStationary); }

// The list must not be empty; callers check the count first. Those that go on to change the list
// take a copy of the entry, because this refers into the array.
BuildListEntry& headEntry(const UNITINFO* unit) { return unit->build_list.at<BuildListEntry>(0); }

// The entries behind the dropped one move up, so after index 0 is dropped the head is the next
// build.
void dropEntry(UNITINFO* unit, int index) {
    if (unit->build_list.data()) unit->build_list.data()->removeAt(index);
}

bool isMiningSite(const UNITINFO* unit, int32_t type, int32_t site) {
    return IsUsefulMiningSite(type, unit->team, SquareX(site), SquareY(site));
}

// Sends the order and state as they stand, so it has to come after setOrders or
// restorePriorOrders.
void sendOrders(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
}

// Rounds up, so a started turn counts as a whole one: at 1280 ticks a turn, 1280 gives 1, 1281
// gives 2 and 0 gives 0.
int16_t turnsLeft(int32_t ticks) { return int16_t((ticks + kTicksPerTurn32 - 1) / kTicksPerTurn32); }

/** The build's cost per turn enters the committed spending, the consumption ledger and the
 *  mining-site spending with the sign; each entry on its own so callers can pair them. */
void enterCommitted(UNITINFO* unit, int32_t cost, int sign) {
    if (Complex* complex = TeamComplex(unit->team)) {
        CommittedBuildSpending(*complex) = AddClamped16(CommittedBuildSpending(*complex), cost * sign);
    }
}
// Kept apart from the committed spending because a build waiting for material leaves this ledger
// but stays committed. suspendBuild and ResumeWaitingBuild therefore change this one alone, while
// beginBuild, finishBuild and stopBuild deal with both.
void enterConsumption(UNITINFO* unit, int32_t cost, bool miningSite, int sign) {
    Complex* complex = TeamComplex(unit->team);
    if (!complex) return;
    complex->material.consumption = AddClamped16(complex->material.consumption, cost * sign);
    if (miningSite) complex->mine_construction = AddClamped16(complex->mine_construction, cost * sign);
}

/** The head build's cost per turn and whether it is on a mining site (0, false without). */
int32_t headCost(const UNITINFO* unit, bool* miningSite) {
    *miningSite = false;
    // Callers may ask with an empty list: a cost of 0 leaves the ledgers as they are.
    if (unit->build_list.count() == 0) return 0;
    const BuildListEntry& entry = headEntry(unit);
    *miningSite = isMiningSite(unit, entry.type, entry.site);
    return unit->getBuildCostPerTurn();
}

void showIdleImage(UNITINFO* unit) {
    if (!isMobileBuilder(unit)) {
        unit->image_index = unit->image_base;
    } else if (IsEngineerType(unit->unit_type)) {
        unit->image_index = int16_t(unit->image_index % 16);
    } else {
        unit->image_index = int16_t(unit->image_base + unit->angle);
    }
}

// The last branch adds 8 only below 8, so a second call changes nothing: 3 becomes 11, and 11
// stays 11.
void showWorkingImage(UNITINFO* unit) {
    if (!isMobileBuilder(unit)) {
        unit->image_index = int16_t(unit->image_base + 1);
    } else if (IsConstructorType(unit->unit_type)) {
        unit->image_index = unit->turret_image_base;
    } else if (unit->image_index < 8) {
        unit->image_index = int16_t(unit->image_index + 8);
    }
}

// Goes by what is selected and not by the builder, since the ledger that has just changed belongs
// to the whole team.
void refreshSelectedMiner() {
    const UNITINFO* selected = gSelectedUnit.as<UNITINFO>();
    if (selected && (selected->unit_type == kMiningStation || selected->unit_type == kMaterialHarvester)) {
        gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    }
}

void refreshIfSelected(const UNITINFO* unit) {
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

/** The cones (not on water or shore) and the tape of a mobile builder's site; the id of
 *  the first one created. */
uint16_t createSiteUnits(UNITINFO* builder, int32_t type, int32_t site, uint16_t firstId) {
    const bool large = IsLargeType(type);
    const int16_t sx = SquareX(site);
    const int16_t sy = SquareY(site);
    const uint8_t terrain = GetEffectiveTerrain(sx, sy);
    const bool wet = terrain == kTerrainWater || terrain == kTerrainShore;
    uint16_t first = 0;
    // With firstId 0 the ids are left to CreateUnit. Otherwise the units take consecutive ids, as
    // the sending player's did: 40 gives cones 40 and tape 41 on land, but tape 40 on water, where
    // there are no cones.
    uint16_t tapeId = firstId;
    if (!wet) {
        SmartPointer cones = CreateUnit(large ? kLargeCones : kSmallCones, builder->team, sx, sy, 0, firstId, false);
        if (cones.isNotNull()) first = cones.as<UNITINFO>()->id;
        if (firstId != 0) tapeId = uint16_t(firstId + 1);
    }
    // Bit 0 stands for water or shore and bit 1 for the alien clan, so an alien builder gets 2 on
    // land and 3 on water.
    const uint8_t variant = uint8_t((wet ? 1 : 0) + ((builder->flags & kAlienClanUnit) ? 2 : 0));
    SmartPointer tape = CreateUnit(large ? kLargeTape : kSmallTape, builder->team, sx, sy, variant, tapeId, false);
    if (auto* created = tape.as<UNITINFO>()) {
        created->parent_unit = builder;
        if (first == 0) first = created->id;
    }
    // Falls back to the tape's id when no cones were made, and is 0 when neither unit was.
    return first;
}

/** Whether the unit stands on the site (1 x 1 or 2 x 2 from its square). */
bool standsOnSite(const UNITINFO* unit, int16_t sx, int16_t sy, int size) {
    // The upper bound is exclusive: a site at 10 with size 2 covers 10 and 11.
    return unit->grid_x >= sx && unit->grid_x < sx + size && unit->grid_y >= sy && unit->grid_y < sy + size;
}

/** Types that hide from a builder and are pushed off a large site. */
bool isHiddenType(int32_t type) { return type == kApc || type == kInfiltrator || type == kSubmarine || type == kPsiSpawn || type == kAlienSubmarine; }

/** The first square in rings of growing size around (x, y) that is on the map and
 *  passable for the unit; false when none is. */
bool findRingSquare(const UNITINFO* unit, int x, int y, int* outX, int* outY) {
    // A ring this wide reaches past the far edge from any square on the map, so the search covers
    // the whole map before it gives up.
    const int maxSide = 2 * kMaxMapSide + 1;
    // Each ring starts at its low corner and walks four legs of side - 1 steps in the even
    // directions 2, 4, 6 and 0. Side 3 starts at (x - 1, y - 1) and visits 8 squares, side 5
    // visits 16.
    for (int side = 3; side <= maxSide; side += 2) {
        int sx = x - side / 2;
        int sy = y - side / 2;
        bool anyOnMap = false;
        for (int dir = 2; dir < 2 + 8; dir += 2) {
            const int d = dir % 8;
            for (int i = 0; i < side - 1; ++i) {
                if (IsOnMap(sx, sy)) {
                    anyOnMap = true;
                    // A move cost of 0 means the unit can't enter, here also because of any unit
                    // standing there, seen or not.
                    if (GetSquareMoveCost(unit->unit_type, unit->team, sx, sy, kBlockAllUnits | kCountUnseenUnits) != 0) {
                        *outX = sx;
                        *outY = sy;
                        return true;
                    }
                }
                sx += gDirectionOffsets[d].dx;
                sy += gDirectionOffsets[d].dy;
            }
        }
        // Once a whole ring lies off the map, the wider ones do too.
        if (!anyOnMap) return false;
    }
    return false;
}

/** Direction (0-7) of a step with the signs of dx, dy. */
uint8_t directionOf(int dx, int dy) {
    // The table holds no entry for standing still, so (0, 0) falls through to 0; placeTape doesn't
    // ask in that case.
    for (uint8_t d = 0; d < 8; ++d) {
        if (gDirectionOffsets[d].dx == dx && gDirectionOffsets[d].dy == dy) return d;
    }
    return 0;
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

bool IsConstructorType(int32_t type) { return type == kConstructor || type == kAlienConstructor; }
bool IsEngineerType(int32_t type) { return type == kEngineer || type == kAlienEngineer; }
bool IsBulldozerType(int32_t type) { return type == kBulldozer || type == kAlienBulldozer; }
// The type is checked before the table is read, because callers pass the -1 that
// getCurrentBuildType gives for an empty list.
bool IsLargeType(int32_t type) { return IsValidUnitType(type) && (gUnitTypes[type].flags & kBuilding) != 0; }

// Removes the first marker whose own square matches and does nothing when there is none. The
// return straight after the removal matters, as the walk stands on the node just taken out.
void RemoveMarkerAt(int16_t x, int16_t y) {
    for (ListNode* node = gBuildMarkers.head(); node; node = node->nextNode()) {
        auto* marker = node->item.as<UNITINFO>();
        if (marker->grid_x != x || marker->grid_y != y) continue;
        // Holds the marker while it leaves the list, so that RemoveUnit still has a live object if
        // the list held the last reference.
        SmartPointer keep(marker);
        gBuildMarkers.remove(marker);
        RemoveUnit(marker);
        return;
    }
}

// Reads the site from the head of the build list, so it must run while the build is still queued.
// It does nothing for a small type.
void PushHiddenUnitsOffSite(UNITINFO* builder, int32_t buildType) {
    if (!IsLargeType(buildType) || builder->build_list.count() == 0) return;
    const int32_t site = headEntry(builder).site;
    const int16_t sx = SquareX(site);
    const int16_t sy = SquareY(site);
    // The units are collected first and moved afterwards: moving one changes the square lists that
    // the loops below walk. The smart pointers keep them alive in between.
    std::vector<SmartPointer> hidden;
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(sx + dx), int16_t(sy + dy)); node; node = node->nextNode()) {
                auto* unit = node->item.as<UNITINFO>();
                if (isHiddenType(unit->unit_type)) hidden.emplace_back(unit);
            }
        }
    }
    for (SmartPointer& held : hidden) {
        auto* unit = held.as<UNITINFO>();
        int tx = 0;
        int ty = 0;
        // A unit with no free square anywhere stays where it is.
        if (!findRingSquare(unit, unit->grid_x, unit->grid_y, &tx, &ty)) continue;
        PlaceUnitAtPixel(unit, int16_t(tx * kPixelsPerSquare + kPixelsPerSquare / 2),
                         int16_t(ty * kPixelsPerSquare + kPixelsPerSquare / 2));
        UpdateUnitMaps(unit, true);
        // A move under way was planned from the old square, so it is halted after the unit has
        // been put down.
        if (IsMoveOrder(unit->orders)) unit->haltMovement(false, 0);
    }
}

SmartArray UNITINFO::getBuildList() const { return SmartArray(build_list); }

int32_t UNITINFO::getCurrentBuildType() const { return build_list.count() > 0 ? headEntry(this).type : -1; }

// Turns times cost per turn, multiplied in 32 bits and given in whole units of material; 0 when
// the unit has no base values.
int32_t UNITINFO::getTotalCost() const {
    const UnitValues* values = base_values.as<UnitValues>();
    return values ? int32_t(values->turns) * values->build_cost_per_turn : 0;
}

// Depends on the head entry and on build_rate. The ledgers are entered and cleared with this
// value, so code that changes either during a build must take out the old cost and enter the new
// one.
int32_t UNITINFO::getBuildCostPerTurn() const {
    if (build_list.count() == 0) return 0;
    return GetBuildCostPerTurn(unit_type, headEntry(this).type, build_rate);
}

// Plays the build through turn by turn and adds up the cost; turns may be null. A type without
// values gives 0 cost and 0 turns.
int32_t UNITINFO::getTurnsToBuild(int32_t buildType, int16_t rate, int16_t* turns) const {
    int32_t work = 0;
    // For the build already begun at the head, only the work still left counts, not the type's
    // full time.
    if (build_list.count() > 0 && headEntry(this).type == buildType && build_time > 0) {
        work = turnsLeft(build_time);
    } else if (const UnitValues* values = GetUnitValues(gTeams[team], buildType)) {
        work = values->turns;
    }
    int32_t r = rate >= 1 ? rate : 1;
    int32_t total = 0;
    int16_t count = 0;
    // The rate is halved whenever it exceeds the work left and doesn't rise again. Work 7 at rate
    // 4 takes 4, then 2 at rate 2, then 1 at rate 1: three turns, each priced at its own rate.
    while (work > 0) {
        while (work < r && r > 1) r /= 2;
        total += GetBuildCostPerTurn(unit_type, buildType, int16_t(r));
        ++count;
        work -= r;
    }
    if (turns) *turns = count;
    return total;
}

// Searches from the end, so the site ordered last wins where two overlap. index and size may be
// null and stay untouched when nothing is found.
bool UNITINFO::findBuildSiteAt(int16_t squareX, int16_t squareY, int16_t* index, int16_t* size) const {
    for (int i = build_list.count() - 1; i >= 0; --i) {
        const BuildListEntry& entry = build_list.at<BuildListEntry>(i);
        const int side = IsLargeType(entry.type) ? 2 : 1;
        const int16_t sx = SquareX(entry.site);
        const int16_t sy = SquareY(entry.site);
        if (squareX >= sx && squareX < sx + side && squareY >= sy && squareY < sy + side) {
            if (index) *index = int16_t(i);
            if (size) *size = int16_t(side);
            return true;
        }
    }
    return false;
}

// Tells whether a mobile builder can pay for the whole build, and records the answer in the team's
// shortage flag. The two early ways out leave that flag alone: a building is checked as it spends,
// and a mining site may go on short of material.
bool UNITINFO::hasMaterialForBuild(int32_t buildType) {
    if (!isMobileBuilder(this)) return true;
    if (build_list.count() > 0 && isMiningSite(this, buildType, headEntry(this).site)) return true;
    Complex* complex = TeamComplex(team);
    const UnitValues* values = GetUnitValues(gTeams[team], buildType);
    if (!complex || !values) return false;
    // A tenth of the power production, rounded up: 25 gives (25 + 9) / 10 = 3.
    const int32_t upkeep = (int32_t(complex->power_production) + 9) / 10;
    const int32_t need = upkeep + values->build_cost_per_turn + CommittedBuildSpending(*complex);
    const int32_t production = complex->material.production;
    // The stock has to cover the gap between need and production for the full length of the build.
    // With need 12, production 8 and 5 turns, at least 20 whole units must be in storage.
    if (production < need && complex->material.storage / kTicksPerTurn32 < (need - production) * values->turns) {
        MaterialShortFlag(*complex) = 1;
        return false;
    }
    MaterialShortFlag(*complex) = 0;
    return true;
}

// Brings the first queued build that eases a shortage to the head. True means that the list has
// changed, so a caller must read its head entry again.
bool UNITINFO::promoteShortageBuild() {
    if (!(flags & kMobileLandUnit)) return false;
    const Complex* complex = TeamComplex(team);
    if (!complex) return false;
    const bool materialShort = complex->flag2 != 0;
    const bool powerShort = !IsConstructorType(unit_type) && complex->flag1 != 0;
    if (!materialShort && !powerShort) return false;
    for (int i = 0; i < build_list.count(); ++i) {
        // A copy, because the entry is taken out of the array before it is put back in front.
        const BuildListEntry entry = build_list.at<BuildListEntry>(i);
        bool relieves = false;
        switch (entry.type) {
        case 19: case 81:  // Water Platform, Platform on a mining site
            relieves = materialShort && isMiningSite(this, entry.type, entry.site);
            break;
        case kPowerPlant: case 75:  // Power Plant, Power Pod
            relieves = powerShort;
            break;
        case kMiningStation: case kMaterialHarvester:
            relieves = materialShort;
            break;
        default:
            break;
        }
        if (!relieves) continue;
        // A head that already helps gives false, so startNextBuild carries on with it instead of
        // returning again and again.
        if (i == 0) return false;
        dropEntry(this, i);
        build_list.insertAt(&entry, 0);
        return true;
    }
    return false;
}

// Reads the sites from the build list, so it has to run before the list is cleared.
void UNITINFO::clearBuildMarkers() {
    if (gTeams[team].kind != kTeamLocalHuman) return;
    for (int i = build_list.count() - 1; i >= 0; --i) {
        const int32_t site = build_list.at<BuildListEntry>(i).site;
        RemoveMarkerAt(SquareX(site), SquareY(site));
    }
}

// Takes one decision about the head entry per call: drop it, wait, travel to it or begin it.
// Several branches just return and count on a later call to go on, so the method must bear being
// repeated. Remote units are left to the messages of their own player.
void UNITINFO::startNextBuild() {
    if (IsRemoteUnit(this)) return;
    if (build_list.count() == 0) {
        resumePriorOrders();
        return;
    }
    const BuildListEntry entry = headEntry(this);
    const int side = IsLargeType(entry.type) ? 2 : 1;
    const int16_t sx = SquareX(entry.site);
    const int16_t sy = SquareY(entry.site);
    // Set before any check, because the move order given further down has this square as its goal.
    MoveTo_grid_x = sx;
    MoveTo_grid_y = sy;
    type_flags2 &= ~kSiteOccupiedFlag;

    if (isMobileBuilder(this)) {
        RemoveMarkerAt(grid_x, grid_y);
        SmartPointer keep(this);
        // The builder may already stand on its site and would block itself, so it leaves the
        // square lists for the test. It must be back before any of the returns below; keep holds
        // it meanwhile.
        gUnitsBySquare.removeUnit(this);
        bool ownTeamInTheWay = false;
        bool blocked = false;
        for (int dx = 0; dx < side && !blocked; ++dx) {
            for (int dy = 0; dy < side && !blocked; ++dy) {
                const int x = sx + dx;
                const int y = sy + dy;
                // Asking twice tells who is in the way. Closed to all units but open when only
                // other teams block means an own unit, which may still move off; closed both times
                // means that the square can't be used.
                const bool freeOfAll = GetSquareMoveCost(entry.type, team, x, y, kBlockAllUnits) != 0;
                const bool freeOfEnemies = GetSquareMoveCost(entry.type, team, x, y, kBlockOtherTeams) != 0;
                if (!freeOfAll && freeOfEnemies) ownTeamInTheWay = true;
                if (!freeOfAll && !freeOfEnemies) blocked = true;
            }
        }
        gUnitsBySquare.addUnit(this, false);
        // Only this entry is given up. The next one is tried at the next call, or the earlier
        // orders come back when the list has run out.
        if (blocked) {
            RemoveMarkerAt(sx, sy);
            dropEntry(this, 0);
            if (build_list.count() == 0) resumePriorOrders();
            return;
        }
        if (ownTeamInTheWay) {
            // The entry stays queued and the flag records the reason; the next call clears the
            // flag and tests the site afresh.
            type_flags2 |= kSiteOccupiedFlag;
            return;
        }
        // After a promotion the entry copied above is no longer the head, so the method ends here.
        // Without one, the builder still travels to its site and waits for material or power
        // there.
        if ((!hasMaterialForBuild(entry.type) || !checkPower(entry.type)) && promoteShortageBuild()) return;
        if (!standsOnSite(this, sx, sy, side)) {
            // An old move order is taken off first, so that move orders don't pile up above the
            // build order.
            if (IsMoveOrder(orders)) {
                restorePriorOrders();
                sendOrders(this);
            }
            setOrders(ORDER_MOVE, STATE_START);
            sendOrders(this);
            return;
        }
    }

    // A building comes straight here, a mobile builder once it stands on its free site.
    if (hasMaterialForBuild(entry.type) && checkPower(entry.type)) {
        if (gSelectedUnit.get() == this && team == gLocalTeam) {
            int16_t turns = 0;
            getTurnsToBuild(entry.type, build_rate, &turns);
            const UnitType& type = gUnitTypes[entry.type];
            char text[160];
            std::snprintf(text, sizeof text,
                          turns == 1 ? "%s %i will be available in %i turn." : "%s %i will be available in %i turns.",
                          type.singularName, int(gTeams[team].next_unit_number[entry.type]), int(turns));
            LogAndShowMessage(text, 0, this, entry.site);
            CloseUnitActionMenu(0, 1);
        }
        // The build begins before the message goes out, because the message carries the id of the
        // first site unit.
        const uint16_t firstId = beginBuild(0);
        if (gRemotePlay) RMT_SendBuildQueue(this, firstId);
        // A building's new build takes its share of the turn's material; after the build
        // queue message, so that the other players hear of a wait after the build.
        if (!isMobileBuilder(this) && team == gLocalTeam && gPlayMode != kPlayRealTime) ApportionTurnBudget(team);
        leaveGroup();
        return;
    }
    // Entered once per wait; repeated calls during the same shortage neither stack orders nor send
    // messages.
    if (state != STATE_WAIT_RESOURCES) {
        resumePriorOrders();
        setOrders(ORDER_BUILD, STATE_WAIT_RESOURCES);
        sendOrders(this);
    }
}

// Enters the head build in the ledgers, sets the work to do and puts up the site. Gives the id of
// the first site unit, or 0 for a building or an empty list. A firstId other than 0 fixes the ids
// of the site units.
uint16_t UNITINFO::beginBuild(uint16_t firstId) {
    if (build_list.count() == 0) return 0;
    const BuildListEntry entry = headEntry(this);
    // kStatusBuilding marks that the ledgers hold this build: processBuildTurn advances a build
    // only with it, and stopBuild takes the entries back only while it is set.
    status |= kStatusPowerOn | kStatusBuilding;
    Complex* complex = TeamComplex(team);
    const int16_t powerNeed = CurrentPowerOf(team, entry.type);
    // A negative need is consumption, so a need of -3 adds 3. stopBuild adds the negative number
    // to undo it.
    if (complex && powerNeed < 0) complex->power_consumption = AddClamped16(complex->power_consumption, -powerNeed);

    // Read before replaceOrders below, while the earlier order still tells a halted build from a
    // new one.
    const int32_t prior = getPriorOrders();
    const bool halted = prior == ORDER_HALT_BUILD || prior == ORDER_BUILD_WAITING;
    // A halted build keeps the work it has left. A new one is capped to fit 16 bits: at 1280 ticks
    // a turn, 25 turns give 32000, but 26 would give 33280 and become 32767.
    if (!(halted && build_time > 0)) {
        const int32_t ticks = int32_t(GetBuildTurns(entry.type, team)) * kTicksPerTurn32;
        build_time = ticks > INT16_MAX ? INT16_MAX : int16_t(ticks);
    }
    // The halt has served its purpose; left in the list, it would make the next build look like a
    // resumed one.
    if (halted) prior_orders.removeAt(prior_orders.count() - 1);

    const int32_t cost = getBuildCostPerTurn();
    enterCommitted(this, cost, 1);
    enterConsumption(this, cost, isMiningSite(this, entry.type, entry.site), 1);

    if (!isMobileBuilder(this)) {
        replaceOrders(ORDER_BUILD, STATE_READY);
        showWorkingImage(this);
        RequestSelectedUnitSound(this, kSoundStart);
        return 0;
    }
    // finishBuild drops the finished entry only when no path is held, so the path that led here
    // must go.
    path.release();
    if (gTeams[team].kind == kTeamLocalHuman) RemoveMarkerAt(SquareX(entry.site), SquareY(entry.site));
    const uint16_t first = createSiteUnits(this, entry.type, entry.site, firstId);
    clearDuplicateSquare();
    replaceOrders(ORDER_BUILD, STATE_WORKING);
    // The tape step leads into the middle of a 2 x 2 site; a small site is worked from
    // the square the builder stands on.
    if (IsConstructorType(unit_type) && IsLargeType(entry.type)) {
        // Laid over the working order: placeTape walks the constructor in, does the pushing and
        // the change of image that the other branch does at once, then uncovers the build order.
        setOrders(ORDER_POSITION_TAPE, STATE_TAPE_IN);
    } else {
        PushHiddenUnitsOffSite(this, entry.type);
        showWorkingImage(this);
    }
    return first;
}

// Without a counts array, a finished unit of a local team is reported on its own.
void UNITINFO::processBuildTurn(int16_t ticks) { processBuildTurn(nullptr, ticks); }

// Pays for up to the given number of ticks of work and finishes the build when none is left.
// counts, when given, is indexed by unit type, so a caller can report many finished units
// together.
void UNITINFO::processBuildTurn(int16_t* counts, int16_t ticks) {
    if (IsUnitInactive(this) || IsRemoteUnit(this) || ticks <= 0) return;
    const bool building = orders == ORDER_BUILD && (state == STATE_WORKING || state == STATE_READY);
    const bool clearing = orders == ORDER_CLEAR && state != STATE_START && state != STATE_RESUME;
    // A waiting build is let through so that each call tests whether it can go on.
    const bool waiting = orders == ORDER_BUILD_WAITING && state != STATE_STOP_BUILD;
    if (!(building || clearing || waiting) || build_time <= 0) return;
    // Only a build being paid for advances: a stopped one keeps its work for a new order.
    if (!clearing && (build_list.count() == 0 || !(status & kStatusBuilding))) return;
    const int32_t type = clearing ? -1 : headEntry(this).type;
    const bool miningSite = !clearing && isMiningSite(this, type, headEntry(this).site);
    const int32_t rate = build_rate >= 1 ? build_rate : 1;
    // Work grows with the rate: 640 ticks at rate 4 do 2560, two turns' worth. The cap at the work
    // left keeps the last step from being overpaid.
    int32_t step = int32_t(ticks) * rate;
    if (step > build_time) step = build_time;
    Complex* complex = TeamComplex(team);
    if (!complex) return;

    int64_t need = 0;
    const UnitValues* values = clearing ? nullptr : GetUnitValues(gTeams[team], type);
    // Clearing costs nothing, and neither do builds of under two turns for a computer team at the
    // higher opponent settings.
    const bool free = clearing || (IsComputerTeam(team) && gSettings.getInt(kSettingOpponent) >= kFreeQuickBuildOpponent &&
                                   values && values->turns < 2);
    if (!free) {
        // A waiting build must find the reserve on top of its payment. Without that margin it
        // could resume on the first bit of material and stop again at the next step.
        int64_t available = complex->material.storage - (waiting ? kWaitingReserve : 0);
        if (available < 0) available = 0;
        // Step divided by rate is the time passed, and the price is per turn at that rate. Cost 8,
        // rate 4 and step 2560 give 5120, which is 4 whole units for half a turn. The product is
        // formed in 64 bits before the division.
        need = int64_t(GetBuildCostPerTurn(unit_type, type, int16_t(rate))) * step / rate;
        // Too dear at the full rate, the build goes on at rate 1 for this call; build_rate itself
        // stays.
        if (available < need && rate > 1) {
            step = ticks < build_time ? ticks : build_time;
            need = int64_t(GetBuildCostPerTurn(unit_type, type, 1)) * step;
        }
        // A mining site takes what there is, even nothing, and still does its full step, so a
        // shortage doesn't hold it up.
        if (available < need && miningSite) need = available;
        if (available < need) {
            SuspendBuildForMaterial(this);
            return;
        }
    }
    // Has to come before the work is done: finishBuild takes the cost out of the consumption
    // ledger, so a resumed build must be back in it by then.
    if (waiting) ResumeWaitingBuild(this);
    complex->material.storage -= int32_t(need);

    const int16_t turnsBefore = turnsLeft(build_time);
    build_time = int16_t(build_time - step);
    // The panel is refreshed when the number of whole turns left changes, not at every step.
    if (turnsLeft(build_time > 0 ? build_time : 0) != turnsBefore) refreshIfSelected(this);
    if (build_time > 0) return;
    build_time = 0;
    if (!clearing) {
        if (counts) {
            ++counts[type];
        } else if (team == gLocalTeam || gTeams[team].kind == kTeamLocalHuman) {
            int16_t report[kBuildCountTypes] = {};
            ++report[type];
            ReportNewUnits(report);
        }
    }
    // The id is chosen here and then sent, so that the other players give the new unit the same
    // one.
    const uint16_t newId = finishBuild(0);
    if (gRemotePlay) RMT_SendBuildFinished(this, newId);
}

// The check on the order keeps a lasting shortage from sending the event again.
void SuspendBuildForMaterial(UNITINFO* unit) {
    if (unit->orders == ORDER_BUILD_WAITING) return;
    if (gRemotePlay) RMT_SendUnitEvent(unit, kEventBuildWaits);
    unit->suspendBuild();
}

// Undoes suspendBuild: the cost returns to the consumption ledger, and the state is the one
// beginBuild gives this kind of builder. The committed spending needs no change, since it was kept
// during the wait.
void ResumeWaitingBuild(UNITINFO* unit) {
    if (unit->orders != ORDER_BUILD_WAITING || unit->build_list.count() == 0) return;
    const bool mobile = isMobileBuilder(unit);
    const BuildListEntry& entry = headEntry(unit);
    const bool miningSite = isMiningSite(unit, entry.type, entry.site);
    unit->replaceOrders(ORDER_BUILD, mobile ? STATE_WORKING : STATE_READY);
    showWorkingImage(unit);
    if (gRemotePlay) RMT_SendUnitEvent(unit, kEventBuildResumes);
    enterConsumption(unit, unit->getBuildCostPerTurn(), miningSite, 1);
    refreshSelectedMiner();
}

// build_time, kStatusBuilding and the committed spending all stay, so the build later goes on
// where it stopped and hasMaterialForBuild still counts it. The early return keeps the cost from
// being taken out twice.
void UNITINFO::suspendBuild() {
    if (orders == ORDER_BUILD_WAITING) return;
    bool miningSite = false;
    const int32_t cost = headCost(this, &miningSite);
    enterConsumption(this, cost, miningSite, -1);
    replaceOrders(ORDER_BUILD_WAITING, STATE_READY);
    showIdleImage(this);
}

// Ends a clearing or turns the head entry into a unit. newId is 0 when the id is to be chosen
// here, otherwise the id received. Gives the id of the new unit, or 0 for a bulldozer or when
// nothing was created.
uint16_t UNITINFO::finishBuild(uint16_t newId) {
    status &= uint16_t(~kStatusBuilding);
    Complex* complex = TeamComplex(team);
    if (IsBulldozerType(unit_type)) {
        if (auto* rubble = parent_unit.as<UNITINFO>()) {
            // The rubble's storage is read after the site is cleared, so the rubble has to outlive
            // its removal from the map.
            SmartPointer keep(rubble);
            const bool large = rubble->unit_type == kRubbleLarge;
            const int side = large ? 2 : 1;
            const int16_t rx = rubble->grid_x;
            const int16_t ry = rubble->grid_y;
            for (int dx = 0; dx < side; ++dx) {
                for (int dy = 0; dy < side; ++dy) ClearSiteUnits(int16_t(rx + dx), int16_t(ry + dy), false, true, false);
            }
            // Rubble counts in whole units and the team's storage in ticks: 12 units add 12 x 1280
            // = 15360.
            if (complex) complex->material.storage += int32_t(rubble->storage) * kTicksPerTurn32;
            showIdleImage(this);
            replaceOrders(ORDER_CLEAR, STATE_START);
            // The bulldozer stands in the middle of a large site, so it steps back to the centre
            // of its own square, over the clearing order.
            if (large) {
                MoveTo_grid_x = grid_x;
                MoveTo_grid_y = grid_y;
                setOrders(ORDER_POSITION_TAPE, STATE_TAPE_OUT);
            }
        }
        parent_unit.release();
        RequestSelectedUnitSound(this, kSoundDone);
        return 0;
    }
    if (build_list.count() == 0) return 0;
    const BuildListEntry entry = headEntry(this);
    const bool miningSite = isMiningSite(this, entry.type, entry.site);
    const int32_t cost = getBuildCostPerTurn();
    // Both ledgers are cleared while the entry is still at the head of the list, because the cost
    // is read from there.
    enterConsumption(this, cost, miningSite, -1);
    enterCommitted(this, cost, -1);
    refreshSelectedMiner();

    SmartPointer created;
    if (!isMobileBuilder(this)) {
        created = CreateUnit(entry.type, team, grid_x, grid_y, 0, newId, false);
        auto* unit = created.as<UNITINFO>();
        if (!unit) return 0;
        // Factory and unit point at each other. The unit shares the factory's square but counts as
        // off the map and being built.
        unit->parent_unit = this;
        unit->status |= kStatusOffMap | kStatusBeingBuilt;
        unit->scaler_adjust = kSmallestScale;
        RecordUnitEvent(team, unit, this, kUnitEventCreated);
        dropEntry(this, 0);
        // The repeated type goes to the end, so a list of A, B becomes B, A and the types take
        // turns. The site is 0, as a building builds on its own square.
        if (repeat_build) {
            const BuildListEntry again{unit->unit_type, 0};
            build_list.append(&again);
        }
        parent_unit = unit;
        storage = 1;
        replaceOrders(ORDER_BUILD, STATE_BUILT);
        showIdleImage(this);
    } else {
        RequestSelectedUnitSound(this, kSoundDone);
        int16_t bx = SquareX(entry.site);
        int16_t by = SquareY(entry.site);
        // The site unit under the builder gives the corner to build on; the entry's square serves
        // when none is found.
        if (const UNITINFO* site = FindConstructionSiteAt(team, grid_x, grid_y)) {
            bx = site->grid_x;
            by = site->grid_y;
        }
        created = CreateUnit(entry.type, team, bx, by, 0, newId, false);
        auto* unit = created.as<UNITINFO>();
        if (!unit) return 0;
        RecordUnitEvent(team, unit, this, kUnitEventCreated);
        // With a path held, the entry stays at the head for the squares still to come.
        if (path.isNull()) dropEntry(this, 0);
        parent_unit = unit;
        unit->parent_unit = this;
        const UnitValues* values = unit->base_values.as<UnitValues>();
        const int16_t room = values ? values->storage : 0;
        // Only the room for storage grows here, by the new unit's own value; the stored amounts
        // stay as they are.
        if (complex && unit->type().storageKind == kStorageMaterial) {
            complex->material.capacity = AddClamped16(complex->material.capacity, room);
        } else if (complex && unit->type().storageKind == kStorageGold) {
            complex->gold.capacity = AddClamped16(complex->gold.capacity, room);
        }
        if (unit->unit_type == kMiningStation || unit->unit_type == kMaterialHarvester || unit->unit_type == kGoldMiningStation ||
            unit->unit_type == kGoldHarvester) {
            AttachMinerToDeposits(unit);
        }
        showIdleImage(this);
        switch (unit->unit_type) {
        case 13: case 83:  // Roads
        case 27: case 80:  // Bridges
        case 19: case 81:  // Water Platform, Platform
            // These types are complete at once, with the builder still on the square, so their
            // site units go now and the builder is free for its next order.
            ClearSiteUnits(unit->grid_x, unit->grid_y, false, false, false);
            parent_unit.release();
            unit->resetOrders(ORDER_AWAIT, STATE_READY);
            UpdateUnitMaps(unit, true);
            {
                SmartPointer keep(this);
                // Takes the builder out and enters it again after the new unit.
                gUnitsBySquare.removeUnit(this);
                gUnitsBySquare.addUnit(this, false);
            }
            restorePriorOrders();
            if (path.isNotNull()) {
                setOrders(ORDER_BUILD, STATE_BUILT);
            } else if (build_list.count() > 0) {
                setOrders(ORDER_BUILD, STATE_START);
            }
            break;
        default:
            unit->status |= kStatusOffMap | kStatusBeingBuilt;
            restorePriorOrders();
            // The order of these two calls matters: the start of the next build lies beneath
            // STATE_BUILT and comes up once that state is done with.
            if (build_list.count() > 0 && path.isNull()) setOrders(ORDER_BUILD, STATE_START);
            setOrders(ORDER_BUILD, STATE_BUILT);
            if (UnitTask* task = getCurrentTask()) unit->pushTask(task);
            break;
        }
        if (UnitTask* task = getCurrentTask()) task->addUnit(unit);
    }
    RefreshLocalEconomy(team);
    reportToTasks(false);
    return created.as<UNITINFO>()->id;
}

// A building stops in two stages: the first call halts it and keeps the list and the work left,
// the next one, with another order current, empties both. A mobile builder loses its work at once,
// and cancelAll decides whether its list goes too.
void UNITINFO::stopBuild(bool cancelAll) {
    // Read now, because the list may be empty by the time the way out is chosen.
    const bool largeSite = IsLargeType(getCurrentBuildType());
    // Guards the ledgers: a build that was not begun, or was already stopped, has nothing to take
    // back.
    if (status & kStatusBuilding) {
        bool miningSite = false;
        const int32_t cost = headCost(this, &miningSite);
        enterCommitted(this, cost, -1);
        // A waiting build has already left the consumption ledger.
        if (orders != ORDER_BUILD_WAITING) enterConsumption(this, cost, miningSite, -1);
        const int16_t powerNeed = CurrentPowerOf(team, getCurrentBuildType());
        if (Complex* complex = TeamComplex(team); complex && powerNeed < 0) {
            complex->power_consumption = AddClamped16(complex->power_consumption, powerNeed);
        }
        status &= uint16_t(~kStatusBuilding);
    }
    if (!isMobileBuilder(this)) {
        if (orders == ORDER_BUILD) {
            // beginBuild accepts either order as a halt and then keeps the remaining build_time.
            replaceOrders(state == STATE_STOP_BUILD ? ORDER_HALT_BUILD : ORDER_BUILD_WAITING, STATE_READY);
            RecalculateTeamIncome(team);
        } else {
            restorePriorOrders();
            if (build_list.data()) build_list.data()->clear();
            build_time = 0;
        }
        RefreshLocalEconomy(team);
        refreshIfSelected(this);
        RequestSelectedUnitSound(this, kSoundStop);
        showIdleImage(this);
        return;
    }
    if (cancelAll) {
        // The markers are found through the list, so they go first.
        clearBuildMarkers();
        if (build_list.data()) build_list.data()->clear();
    }
    build_time = 0;
    ClearSiteUnits(grid_x, grid_y, true, false, false);
    path.release();
    waypoints.clear();
    restorePriorOrders();
    const UNITINFO* rubble = parent_unit.as<UNITINFO>();
    // These builders were led into the middle of a 2 x 2 site and must be walked back to the
    // centre of their own square.
    if ((IsConstructorType(unit_type) && largeSite) ||
        (IsBulldozerType(unit_type) && rubble && rubble->unit_type == kRubbleLarge)) {
        MoveTo_grid_x = grid_x;
        MoveTo_grid_y = grid_y;
        setOrders(ORDER_POSITION_TAPE, STATE_TAPE_OUT);
    }
    showIdleImage(this);
    RefreshLocalEconomy(team);
    refreshIfSelected(this);
    RequestSelectedUnitSound(this, kSoundDone);
}

// Gives up the head site with its marker; the earlier orders come back only when no other site is
// queued.
void UNITINFO::abandonBuildSite() {
    if (build_list.count() == 0) return;
    const int32_t site = headEntry(this).site;
    RemoveMarkerAt(SquareX(site), SquareY(site));
    dropEntry(this, 0);
    if (build_list.count() == 0) resumePriorOrders();
}

// Each call makes one step of 8 pixels. The first also switches to the stepping state, the fourth
// completes the half square, and the fifth ends the order.
void UNITINFO::placeTape() {
    if (state == STATE_TAPE_IN || state == STATE_TAPE_OUT) {
        replaceOrders(ORDER_POSITION_TAPE, state == STATE_TAPE_IN ? STATE_TAPE_IN_STEP : STATE_TAPE_OUT_STEP);
        pixel_fractions_moved = 0;
    }
    const bool entering = state == STATE_TAPE_IN_STEP;
    if (!entering && state != STATE_TAPE_OUT_STEP) return;
    if (pixel_fractions_moved < kHalfSquareFractions) {
        int dx = 0;
        int dy = 0;
        if (entering) {
            const UNITINFO* site = FindConstructionSiteAt(team, grid_x, grid_y);
            const int16_t sx = site ? site->grid_x : grid_x;
            const int16_t sy = site ? site->grid_y : grid_y;
            // From whichever square of the site the builder stands on, the step leads diagonally
            // to the corner that all four share. In the right column and upper row, for instance,
            // that is (-1, +1).
            if (grid_x == sx && grid_y == sy) {
                dx = 1, dy = 1;
            } else if (grid_x != sx && grid_y == sy) {
                dx = -1, dy = 1;
            } else if (grid_x == sx) {
                dx = 1, dy = -1;
            } else {
                dx = -1, dy = -1;
            }
        } else {
            // On the way out the signs point to the centre of the goal square and become 0 once it
            // is reached.
            dx = sign(MoveTo_grid_x * kPixelsPerSquare + kPixelsPerSquare / 2 - x);
            dy = sign(MoveTo_grid_y * kPixelsPerSquare + kPixelsPerSquare / 2 - y);
        }
        // The facing is set at the first step and kept for the rest of the move.
        if (pixel_fractions_moved == 0 && (dx != 0 || dy != 0)) angle = directionOf(dx, dy);
        PlaceUnitAtPixel(this, int16_t(x + dx * kTapeStepPixels), int16_t(y + dy * kTapeStepPixels));
        pixel_fractions_moved = int16_t(pixel_fractions_moved + kTapeStepFractions);
        return;
    }
    if (entering) {
        // Clearing the lowest bit turns a diagonal facing into a straight one: 3 becomes 2, 7
        // becomes 6.
        angle = uint8_t(angle & ~1u);
        if (IsConstructorType(unit_type)) {
            PushHiddenUnitsOffSite(this, getCurrentBuildType());
            showWorkingImage(this);
        } else {
            PushHiddenUnitsOffSite(this, kLargeTape);
        }
        // Uncovers the order that beginBuild set before the tape step.
        restorePriorOrders();
        return;
    }
    restorePriorOrders();
    PlaceUnitAtPixel(this, x, y);
    UpdateUnitMaps(this, true);
}

// The counterpart of startNextBuild for clearing: each call drops a site with nothing to clear,
// sends the builder there or begins the work.
void UNITINFO::startNextClearing() {
    if (IsRemoteUnit(this)) return;
    if (build_list.count() == 0) {
        resumePriorOrders();
        return;
    }
    const int32_t site = headEntry(this).site;
    const int16_t sx = SquareX(site);
    const int16_t sy = SquareY(site);
    UNITINFO* rubble = FindClearableRubbleAt(team, sx, sy);
    if (!rubble) rubble = FindTreeAt(sx, sy);
    if (!rubble) {
        RemoveMarkerAt(sx, sy);
        dropEntry(this, 0);
        if (build_list.count() == 0) resumePriorOrders();
        return;
    }
    const int side = rubble->unit_type == kRubbleLarge ? 2 : 1;
    // The queued square may be any part of a large rubble, so the rubble's own square is used from
    // here on.
    if (!standsOnSite(this, rubble->grid_x, rubble->grid_y, side)) {
        MoveTo_grid_x = rubble->grid_x;
        MoveTo_grid_y = rubble->grid_y;
        if (IsMoveOrder(orders)) restorePriorOrders();
        setOrders(ORDER_MOVE, STATE_START);
        sendOrders(this);
        return;
    }
    RemoveMarkerAt(sx, sy);
    // Unlike a build, a clearing leaves the list when it begins. From here parent_unit alone names
    // the rubble, so it must be set before beginClearing.
    dropEntry(this, 0);
    parent_unit = rubble;
    const uint16_t firstId = beginClearing(0);
    if (gRemotePlay) RMT_SendClearingStarted(this, firstId);
    leaveGroup();
}

// Puts up the cones and tape and stores the clearing work in build_time. A firstId of 40 gives
// cones 40 and tape 41, while 0 leaves both to CreateUnit.
uint16_t UNITINFO::beginClearing(uint16_t firstId) {
    const UNITINFO* rubble = parent_unit.as<UNITINFO>();
    if (!rubble) return 0;
    const bool large = rubble->unit_type == kRubbleLarge;
    build_time = large ? kLargeRubbleWork : kSmallRubbleWork;
    const bool alien = (flags & kAlienClanUnit) != 0;
    SmartPointer cones = CreateUnit(large ? kLargeCones : kSmallCones, team, rubble->grid_x, rubble->grid_y,
                                    alien ? 1 : 0, firstId, false);
    SmartPointer tape = CreateUnit(large ? kLargeTape : kSmallTape, team, rubble->grid_x, rubble->grid_y,
                                   alien ? 2 : 0, firstId != 0 ? uint16_t(firstId + 1) : 0, false);
    if (auto* created = tape.as<UNITINFO>()) created->parent_unit = this;
    leaveGroup();
    // processBuildTurn passes over a clearing in STATE_RESUME, so work starts only after
    // resumeClearing has set STATE_GO.
    replaceOrders(ORDER_CLEAR, STATE_RESUME);
    return cones.isNotNull() ? cones.as<UNITINFO>()->id : 0;
}

void UNITINFO::resumeClearing() {
    // The working images follow the eight idle ones, one for each facing: angle 3 shows image 11.
    image_index = int16_t(angle + 8);
    RequestSelectedUnitSound(this, 8);
    replaceOrders(ORDER_CLEAR, STATE_GO);
}
