/*
 * Checks how units join and leave the global unit lists. A local model turns a unit's flag word
 * into the list, if there is one, that it belongs to; each unit type is compared with that model
 * before later cases pin single types, the order inside a list and an explicit flag word. A
 * SmartPointer holds the units whose lists are checked, since TakeUnitOffMap ends list membership
 * while the last reference ends the unit's life.
 */
#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "world/orderhandlers.h"

namespace {

enum class Home { None, Mobile, Building, GroundCover, Effect, AirEffect };

// gDrawOrderUnits is not returned here: it is a second list that mobile units and buildings join
// on top of their home list. None has no list, so callers must be ready for a null pointer.
const SmartList* listOf(Home home) {
    switch (home) {
    case Home::Mobile: return &gMobileUnits;
    case Home::Building: return &gBuildingUnits;
    case Home::GroundCover: return &gGroundCoverUnits;
    case Home::Effect: return &gEffectUnits;
    case Home::AirEffect: return &gAirEffectUnits;
    default: return nullptr;
    }
}

/** The list a unit with these flags belongs to. */
Home homeOf(uint32_t f) {
    // The order of these tests decides units with several flags. Land and sea movement wins over
    // everything below, and kStationary is read before kMissileUnit, so a unit with both counts as
    // a building unless it is ground cover.
    if (f & (kMobileLandUnit | kMobileSeaUnit)) return Home::Mobile;
    if (f & kStationary) return (f & kGroundCover) ? Home::GroundCover : Home::Building;
    // An aircraft changes home with kHovering: on the ground it is listed with the mobile units,
    // in the air with the air effects.
    if (f & kMobileAirUnit) return (f & kHovering) ? Home::AirEffect : Home::Mobile;
    if (f & kMissileUnit) return (f & kGroundCover) ? Home::GroundCover : Home::Effect;
    return Home::None;
}

}  // namespace

TEST_F(WorldTest, EveryTypeJoinsTheListsOfItsFlagsAndLeavesThemWithItsLastReference) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        SCOPED_TRACE(type);
        const int16_t liveBefore = UNITINFO::liveCount();
        SmartPointer held = CreateUnit(type, 0, 10, 10, 0, 0, false);
        ASSERT_TRUE(held.isNotNull());
        UNITINFO* unit = held.as<UNITINFO>();
        const Home home = homeOf(unit->flags);
        const bool drawn = home == Home::Mobile || home == Home::Building;
        const SmartList* list = listOf(home);
        // A tank gives 1 + 1 = 2, a road 1 + 0 = 1, and a type with none of the tested flags 0.
        // The total also catches a unit that landed in a second, wrong list.
        EXPECT_EQ(listedCount(unit), (list ? 1 : 0) + (drawn ? 1 : 0));
        if (list) {
            EXPECT_TRUE(IsUnitInList(*list, unit));
        }
        EXPECT_EQ(IsUnitInList(gDrawOrderUnits, unit), drawn);

        const uint16_t id = unit->id;
        EXPECT_TRUE(IsUnitIdInUse(id));
        // Leaving the lists must not destroy the unit, because held still refers to it; only the
        // release below lowers the live count and frees the id.
        TakeUnitOffMap(unit);
        EXPECT_EQ(listedCount(unit), 0);
        EXPECT_EQ(UNITINFO::liveCount(), liveBefore + 1);
        held.release();
        EXPECT_EQ(UNITINFO::liveCount(), liveBefore);
        EXPECT_FALSE(IsUnitIdInUse(id));
    }
}

TEST_F(WorldTest, TypicalTypesGoToTheirLists) {
    struct Case {
        int type;
        Home home;
        bool drawn;
    };
    const Case cases[] = {
        {38, Home::Mobile, true},        // Tank
        {59, Home::Mobile, true},        // Fighter on the ground
        {0, Home::Building, true},       // Radar Station
        {31, Home::Building, true},      // explosion: stationary and exploding
        {136, Home::Building, true},     // Tree
        {13, Home::GroundCover, false},  // Road
        {122, Home::GroundCover, false}, // torpedo
        {121, Home::Effect, false},      // missile (hovering)
        {126, Home::AirEffect, false},   // Gas Cloud: hovering from creation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SmartPointer unit = CreateUnit(c.type, 0, 3, 3, 0, 0, false);
        EXPECT_TRUE(IsUnitInList(*listOf(c.home), unit.as<UNITINFO>()));
        EXPECT_EQ(IsUnitInList(gDrawOrderUnits, unit.as<UNITINFO>()), c.drawn);
    }
}

TEST_F(WorldTest, GroundCoverKeepsLayerOrderWithTheNewestFirstInItsLayer) {
    // Created out of layer order, so the expected list cannot come from insertion order: layer 3
    // holds secondRoad then road, layer 4 rubble, layer 5 mine.
    SmartPointer mine = CreateUnit(kLandMine, 0, 1, 1, 0, 0, false);       // layer 5
    SmartPointer road = CreateUnit(kRoad, 0, 2, 1, 0, 0, false);       // layer 3
    SmartPointer rubble = CreateUnit(kSmallRubble, 0, 3, 1, 0, 0, false);      // layer 4
    SmartPointer secondRoad = CreateUnit(kRoad, 0, 4, 1, 0, 0, false); // layer 3 again
    ASSERT_EQ(gGroundCoverUnits.count(), 4);
    EXPECT_EQ(gGroundCoverUnits.itemAt(0), secondRoad.get());
    EXPECT_EQ(gGroundCoverUnits.itemAt(1), road.get());
    EXPECT_EQ(gGroundCoverUnits.itemAt(2), rubble.get());
    EXPECT_EQ(gGroundCoverUnits.itemAt(3), mine.get());
}

TEST_F(WorldTest, DrawOrderRunsRowsDownAndColumnsRightToLeft) {
    SmartPointer a = CreateUnit(kTank, 0, 2, 5, 0, 0, false);
    SmartPointer b = CreateUnit(kTank, 0, 7, 5, 0, 0, false);
    SmartPointer c = CreateUnit(kTank, 0, 4, 2, 0, 0, false);
    SmartPointer d = CreateUnit(kTank, 0, 1, 9, 0, 0, false);
    // Rows decide first: c is in row 2, a and b in row 5, d in row 9. Inside row 5, b at column 7
    // precedes a at column 2.
    ASSERT_EQ(gDrawOrderUnits.count(), 4);
    EXPECT_EQ(gDrawOrderUnits.itemAt(0), c.get());
    EXPECT_EQ(gDrawOrderUnits.itemAt(1), b.get());
    EXPECT_EQ(gDrawOrderUnits.itemAt(2), a.get());
    EXPECT_EQ(gDrawOrderUnits.itemAt(3), d.get());
}

TEST_F(WorldTest, AnExplosionBelowEveryUnitIsDrawnAboveThem) {
    SmartPointer tank = CreateUnit(kTank, 0, 2, 2, 0, 0, false);
    SmartPointer blast = CreateUnit(kExplosionLand, 0, 2, 9, 0, kNoUnitId, false);
    EXPECT_EQ(gDrawOrderUnits.itemAt(0), tank.get());
    EXPECT_EQ(gDrawOrderUnits.itemAt(1), blast.get());
}

TEST_F(WorldTest, AnExplosionOnAUnitsSquareDrawsOverIt) {
    SmartPointer tank = CreateUnit(kTank, 0, 2, 2, 0, 0, false);
    // Both units have the same row and column, so position cannot rank them; the blast has to
    // follow the tank to be drawn over it.
    SmartPointer blast = CreateUnit(kExplosionLand, 0, 2, 2, 0, kNoUnitId, false);
    EXPECT_EQ(gDrawOrderUnits.itemAt(0), tank.get());
    EXPECT_EQ(gDrawOrderUnits.itemAt(1), blast.get());
}

TEST_F(WorldTest, ExplodingEffectsComeAfterTheOthers) {
    SmartPointer trail = CreateUnit(kSmokeTrail, 0, 1, 1, 0, kNoUnitId, false);  // exploding missile unit
    SmartPointer missile = CreateUnit(kMissile, 0, 1, 1, 0, kNoUnitId, false);
    EXPECT_EQ(gEffectUnits.itemAt(0), missile.get());
    EXPECT_EQ(gEffectUnits.itemAt(1), trail.get());
}

TEST_F(WorldTest, AFlagWordArgumentListsTheUnitAsIfItHadThoseFlags) {
    // Built without CreateUnit, so the call below is what puts it into lists. kStationary without
    // kGroundCover leads to the building list, whatever the unit's own flags say.
    auto* bridge = new UNITINFO(27, 0, kNoUnitId, 0);
    SmartPointer held(bridge);
    AddUnitToLists(bridge, kStationary);  // a raised bridge counts as a building
    EXPECT_TRUE(IsUnitInList(gBuildingUnits, bridge));
    EXPECT_FALSE(IsUnitInList(gGroundCoverUnits, bridge));
}

TEST_F(WorldTest, ResetUnitQueuesGivesTheReactionTurnToTheFirstPresentTeam) {
    gTeams[0].kind = kTeamNone;
    gTeams[1].kind = kTeamEliminated;
    gTeams[2].kind = kTeamComputer;
    gFireQueue.append(new UNITINFO(38, 0, kNoUnitId, 0));
    ResetUnitQueues();
    EXPECT_EQ(gReactionTeam, 2);
    EXPECT_EQ(gFireQueue.count(), 0);
    // With no team present the search has no result, and the turn goes back to 0 instead of
    // keeping the earlier 2.
    for (TeamRecord& team : gTeams) team.kind = kTeamNone;
    ResetUnitQueues();
    EXPECT_EQ(gReactionTeam, 0);
}
