/*
 * Runs tests on a world kept in global lists, indexes and a clock, so each test must begin from a
 * known state. SetUp fixes the clock and play flags and builds an empty map; TearDown drops
 * references to units before it empties the indexes and hands over to the base fixture. In
 * between, a test places units, gives them orders and runs passes. The consistency check compares
 * the unit lists with the square and id indexes in both directions, with expectedSquares deciding
 * where a unit belongs.
 */
#include "tests/world/worldkit.h"

#include <algorithm>
#include <sstream>

#include "ai/planner.h"
#include "platform/systime.h"
#include "tests/fakes/gamescreen_fake.h"
#include "world/orderhandlers.h"
#include "world/orderstate.h"
#include "world/pathrequest.h"
#include "world/teamlayers.h"
#include "world/unitlists.h"

namespace {

// The fire queue is left out, so a unit found there alone does not count as listed.
const SmartList* const kWalkedLists[] = {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits,
                                          &gEffectUnits};

bool isListed(const UNITINFO* unit) {
    return std::any_of(std::begin(kWalkedLists), std::end(kWalkedLists),
                       [unit](const SmartList* list) { return IsUnitInList(*list, unit); });
}

// Keeps counting after the first match, because a unit indexed twice must be told from one indexed
// once. A null list counts as 0.
int countIn(const SmartList* list, const UNITINFO* unit) {
    int count = 0;
    for (ListNode* node = list ? list->head() : nullptr; node; node = node->nextNode()) {
        if (node->item.get() == unit) ++count;
    }
    return count;
}

/** The squares the unit is expected under. */
std::vector<std::pair<int16_t, int16_t>> expectedSquares(const UNITINFO* unit) {
    // The grid position is a building's lowest corner: one at (3, 4) gives (3, 4), (4, 4), (3, 5)
    // and (4, 5). Other units give one square, and on_map_twice adds the duplicate square to
    // either kind.
    std::vector<std::pair<int16_t, int16_t>> squares{{unit->grid_x, unit->grid_y}};
    if (unit->flags & kBuilding) {
        squares.push_back({int16_t(unit->grid_x + 1), unit->grid_y});
        squares.push_back({unit->grid_x, int16_t(unit->grid_y + 1)});
        squares.push_back({int16_t(unit->grid_x + 1), int16_t(unit->grid_y + 1)});
    }
    if (unit->on_map_twice) squares.push_back({unit->duplicate_square_x, unit->duplicate_square_y});
    return squares;
}

}  // namespace

void WorldKit::SetUp() {
    WorldTest::SetUp();
    // The clock and the frame start get the same tick, so no time has passed when the test begins.
    sysClockSetVirtual(true, 1000);
    gFrameStartTick = 1000;
    gRemotePlay = 0;
    gGamePaused = 0;
    gGameSpeed = 0;
    gLocalTeam = kKitRed;
    net().sent.clear();
    ResetFakeGameScreen();
    makeMap(kMapSide, kMapSide);
}

void WorldKit::TearDown() {
    // The test's own references go first; a unit still held here would outlive the lists and
    // indexes cleared below.
    fHeld.clear();
    ClearPathRequests();  // queued requests hold their units
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits}) {
        ClearUnitList(*list);
    }
    gFireQueue.clear();
    for (IndexedList& movers : gReactionMovers) movers.clear();
    gUnitsBySquare.clear();
    gUnitsById.clear();
    WorldTest::TearDown();
    sysClockSetVirtual(false);
}

void WorldKit::queueMessage(UNITINFO* unit, const TestMessage& m) { unit->queueRemoteData(m.bytes.data(), m.bytes.size()); }

WorldKit::Sent WorldKit::sent() const {
    Sent all;
    for (const RecordingNet::Message& m : fNetScope.net.sent) all.emplace_back(m.type(), m.id());
    return all;
}

// Leaves the unit lists alone, so call it before placing units: one placed earlier would stay
// listed without an index entry.
void WorldKit::makeMap(int16_t width, int16_t height) {
    gUnitsBySquare.init(UnitSquareIndex::kDefaultBucketCount);
    gUnitsById.init(UnitSquareIndex::kDefaultBucketCount);
    SetMapSize(width, height);
    gCornerHeights.clear();
    for (TeamCoverageLayers& layers : gTeamLayers) layers.reset();
}

// Orders and state are written straight into the fields after creation, replacing what CreateUnit
// set. The result is null when no unit was made.
UNITINFO* WorldKit::place(int32_t type, uint8_t team, int16_t x, int16_t y, int32_t orders, int32_t state) {
    SmartPointer unit = CreateUnit(type, team, x, y, 0, 0, false);
    auto* created = unit.as<UNITINFO>();
    if (created) {
        created->orders = orders;
        created->state = state;
    }
    return created;  // the lists and indexes hold it
}

// The returned pointer of place can dangle after this, unless the test keeps a SmartPointer to the
// unit in fHeld.
void WorldKit::remove(UNITINFO* unit) { TakeUnitOffMap(unit); }

void WorldKit::stack(UNITINFO* unit, std::initializer_list<UnitState> pairs) {
    for (const UnitState& pair : pairs) unit->prior_orders.append(pair);
}

void WorldKit::pass() { ProcessAllUnits(); }

std::vector<UNITINFO*> WorldKit::unitsAt(int16_t x, int16_t y) {
    std::vector<UNITINFO*> units;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node; node = node->nextNode()) {
        units.push_back(node->item.as<UNITINFO>());
    }
    return units;
}

testing::AssertionResult WorldKit::IndexesConsistent() {
    std::ostringstream faults;
    for (const SmartList* list : kWalkedLists) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            // A carried unit is excused from the square check only, not from the id check. One
            // that is off the map but has no parent is still expected under its squares.
            const bool carried = (unit->status & kStatusOffMap) && unit->parent_unit.isNotNull();
            for (const auto& [x, y] : carried ? decltype(expectedSquares(unit)){} : expectedSquares(unit)) {
                const int count = countIn(gUnitsBySquare.findUnitsAt(x, y), unit);
                if (count != 1) faults << "unit " << unit->id << " " << count << "x at (" << x << "," << y << "); ";
            }
            if (unit->id != kNoUnitId) {
                // Only the bucket belonging to the unit's id is searched, so an entry filed
                // elsewhere counts as 0 here and is reported again by the bucket walk below.
                const int count = countIn(&gUnitsById.bucket(gUnitsById.bucketOf(unit->id)), unit);
                if (count != 1) faults << "unit " << unit->id << " " << count << "x in the id index; ";
            }
        }
    }
    // The walk above starts from listed units, so it cannot see an entry whose unit has left the
    // lists. Starting from the index finds those.
    for (int b = 0; b < gUnitsBySquare.bucketCount(); ++b) {
        for (ListNode* node = gUnitsBySquare.bucket(b).head(); node; node = node->nextNode()) {
            const auto* entry = node->item.as<MapHashList>();
            if (gUnitsBySquare.bucketOf(entry->x, entry->y) != b) faults << "square in a wrong bucket; ";
            if (entry->units.count() == 0) faults << "empty square entry; ";
            for (ListNode* u = entry->units.head(); u; u = u->nextNode()) {
                const auto* unit = u->item.as<UNITINFO>();
                const auto squares = expectedSquares(unit);
                if (!isListed(unit)) faults << "indexed unit " << unit->id << " not listed; ";
                if (std::find(squares.begin(), squares.end(), std::make_pair(entry->x, entry->y)) == squares.end()) {
                    faults << "unit " << unit->id << " indexed at a square it does not cover; ";
                }
            }
        }
    }
    for (int b = 0; b < gUnitsById.bucketCount(); ++b) {
        for (ListNode* node = gUnitsById.bucket(b).head(); node; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            if (gUnitsById.bucketOf(unit->id) != b) faults << "id " << unit->id << " in a wrong bucket; ";
            if (!isListed(unit)) faults << "id " << unit->id << " not listed; ";
        }
    }
    const std::string text = faults.str();
    if (text.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << text;
}

void WorldKit::makeTeamsHostile() {
    for (ComputerPlayer& planner : gComputerPlayers) {
        // The planner's own slot is set to false, so earlier settings are overwritten for each
        // slot. The planner's team must already be set.
        for (int other = 0; other < kTeamSlotCount; ++other) planner.hostileTo[other] = other != planner.team;
    }
}
