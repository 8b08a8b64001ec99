/*
 * Checks the rules that decide whether one unit may attack another and which unit a square offers
 * as a target. The fixture splits the map into land in the west and water in the east, because the
 * answer depends on the ground as well as on the types. Further inputs are whether a unit is
 * flying, the range, and what the attacker's team can see. Tests set these directly on newly
 * placed units and then ask the rule functions, so no orders or game ticks are involved.
 */
#include <gtest/gtest.h>

#include "world/floodfill.h"
#include "tests/world/worldkit.h"
#include "world/attackrules.h"
#include "world/teams.h"

namespace {

constexpr int32_t kAntiAircraft = 23;

class AttackRules : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        // The east half of the map is water.
        for (int y = 0; y < gMapHeight; ++y) {
            // The terrain is stored row by row, so a square is found at y * width + x. Columns 8
            // and up become water.
            for (int x = 8; x < gMapWidth; ++x) gTerrainMap[size_t(y * gMapWidth + x)] = kTerrainWater;
        }
    }
    static UNITINFO* unitAt(int32_t type, uint8_t team, int16_t x, int16_t y, bool hovering) {
        UNITINFO* unit = place(type, team, x, y);
        // The flag alone makes an aircraft count as flying; without it the same type is a landed
        // target.
        if (hovering) unit->flags |= kHovering;
        return unit;
    }
};

TEST_F(AttackRules, WhoMayAttackWhom) {
    // A row names both types, their flying flags and the target's ground. The same fighter appears
    // flying and landed because the answer turns round: anti-aircraft may attack only the flying
    // one, a tank only the landed one.
    struct Case {
        const char* name;
        int32_t attacker;
        bool attackerFlying;
        int32_t target;
        bool targetFlying;
        bool onWater;
        bool allowed;
    } cases[] = {
        {"anti-aircraft at a flying fighter", kAntiAircraft, false, kFighter, true, false, true},
        {"anti-aircraft at a landed fighter", kAntiAircraft, false, kFighter, false, false, false},
        {"tank at a landed fighter", kTank, false, kFighter, false, false, true},
        {"tank at a flying fighter", kTank, false, kFighter, true, false, false},
        {"fighter in the air at a fighter", kFighter, true, kFighter, true, false, true},
        {"fighter in the air at a tank", kFighter, true, kTank, false, false, false},
        {"landed fighter at a fighter", kFighter, false, kFighter, true, false, false},
        {"tank at a tank", kTank, false, kTank, false, false, true},
        {"tank at a ship", kTank, false, kSeaTransport, false, true, true},
        {"tank at a submarine", kTank, false, kSubmarine, false, true, false},
        {"corvette at a submarine", kCorvette, false, kSubmarine, false, true, true},
        {"submarine at a ship", kSubmarine, false, kSeaTransport, false, true, true},
        {"corvette at a tank on land", kCorvette, false, kTank, false, false, false},
        {"tank at a bridge", kTank, false, kBridge, false, true, true},
        {"anti-aircraft at a bridge", kAntiAircraft, false, kBridge, false, true, false},
        {"tank at a flag", kTank, false, kMobileFlag, false, false, false},
    };
    for (const Case& c : cases) {
        // Column 10 is in the water half and column 4 on land.
        const int16_t tx = c.onWater ? 10 : 4;
        // The corvette and the submarine start at column 9, in the water; other attackers start at
        // column 3.
        UNITINFO* attacker = unitAt(c.attacker, kKitRed, c.attacker == kCorvette || c.attacker == kSubmarine ? 9 : 3, 3,
                                    c.attackerFlying);
        UNITINFO* target = unitAt(c.target, kKitGreen, tx, 3, c.targetFlying);
        EXPECT_EQ(CanUnitAttackUnit(attacker, target), c.allowed) << c.name;
        // Both units go before the next case, which uses the same squares again.
        remove(attacker);
        remove(target);
    }
}

TEST_F(AttackRules, WeaponRangeReachesAtLeastTheNeighbours) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->flags &= ~uint32_t(kDirectFire);
    struct Case {
        // Distances compare as squares: range 5 reaches (3, 4) since 9 + 16 = 25, but not (4, 4)
        // with 32. The eight neighbours are in range whatever the number, so range 0 still reaches
        // (1, 1), while range 1 does not reach (2, 0).
        int16_t range;
        int dx, dy;
        bool reached;
    } cases[] = {{0, 1, 0, true}, {0, 1, 1, true}, {1, 1, 1, true}, {1, 2, 0, false}, {2, 2, 0, true},
                 {2, 2, 1, false}, {5, 3, 4, true}, {5, 4, 4, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsSquareInWeaponRange(tank, 4 + c.dx, 4 + c.dy, c.range), c.reached)
            << "range " << c.range << " to (" << c.dx << "," << c.dy << ")";
    }
}

TEST_F(AttackRules, DistancesToMissingUnitsAreBeyondEveryRange) {
    UNITINFO* tank = place(kTank, kKitRed, 1, 2);
    UNITINFO* other = place(kTank, kKitGreen, 4, 6);
    // The units are 3 and 4 squares apart, so the result is 9 + 16 = 25; no root is taken.
    EXPECT_EQ(SquaredDistanceBetweenUnits(tank, other), 25);
    // A missing unit gives a very large distance instead of an error, so a plain range comparison
    // fails without a null check of its own.
    EXPECT_EQ(SquaredDistanceBetweenUnits(tank, nullptr), kFarDistance);
    EXPECT_EQ(SquaredDistanceToUnit(nullptr, PackSquare(1, 1)), kFarDistance);
    EXPECT_EQ(SquaredDistance(PackSquare(0, 0), PackSquare(3, 4)), 25);
}

TEST_F(AttackRules, UnseenStealthyUnitsAreNoTargetsUnlessAsked) {
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    UNITINFO* agent = place(kInfiltrator, kKitGreen, 4, 3);
    // The rest of the test depends on this: a newly placed infiltrator is not yet seen by the red
    // team.
    ASSERT_EQ(agent->visible_to[kKitRed], 0);
    EXPECT_EQ(FindTargetAt(tank, 4, 3, false), nullptr);
    // The last argument lets the search return units the attacker's team cannot see.
    EXPECT_EQ(FindTargetAt(tank, 4, 3, true), agent);
    EXPECT_EQ(FindHiddenTargetAt(tank, 4, 3), agent);
    agent->visible_to[kKitRed] = 1;
    EXPECT_EQ(FindTargetAt(tank, 4, 3, false), agent);
    // The hidden search returns only unseen units, so it stops finding the agent as soon as the
    // plain search does.
    EXPECT_EQ(FindHiddenTargetAt(tank, 4, 3), nullptr);
    // No unit stands at (40, 3), so asking for unseen ones changes nothing.
    EXPECT_EQ(FindTargetAt(tank, 40, 3, true), nullptr);
}

TEST_F(AttackRules, ATapeStandsForItsBuilding) {
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    UNITINFO* plant = place(kKitFactory, kKitGreen, 5, 5);
    UNITINFO* tape = place(kLargeTape, kKitGreen, 5, 2);
    // The link from the tape to its building is what the target search follows.
    tape->parent_unit = plant;
    // Both are made visible so that sight cannot be the reason for the result.
    plant->visible_to[kKitRed] = tape->visible_to[kKitRed] = 1;
    EXPECT_FALSE(CanTypeAttackType(kTank, kLargeTape));
    // The tape is no valid target for the tank, yet its square still yields one: the factory at
    // (5, 5).
    EXPECT_EQ(FindTargetAt(tank, 5, 2, false), plant);
}

TEST_F(AttackRules, TargetClassesByType) {
    // The mask joins the classes a type may attack; each bit is one class of target.
    EXPECT_EQ(GetTargetClassMask(kTank), uint32_t(kMobileSeaUnit | kMobileLandUnit | kStationary));
    EXPECT_EQ(GetTargetClassMask(kAntiAircraft), uint32_t(kMobileAirUnit));
    EXPECT_EQ(GetTargetClassMask(29), uint32_t(kMobileSeaUnit | kMobileLandUnit));
    EXPECT_EQ(GetTargetClassMask(76), uint32_t(kElectronicUnit));
    // A type that can attack nothing has an empty mask.
    EXPECT_EQ(GetTargetClassMask(kPowerPlant), 0u);
    // The types are the same in both calls and only the square differs: column 10 is water, column
    // 2 is land, which the corvette cannot attack.
    EXPECT_TRUE(CanTypeAttackTypeAt(kCorvette, kSeaTransport, PackSquare(10, 1)));
    EXPECT_FALSE(CanTypeAttackTypeAt(kCorvette, kSeaTransport, PackSquare(2, 1)));
}

}  // namespace
