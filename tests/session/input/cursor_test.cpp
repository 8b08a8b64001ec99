/*
 * Checks which cursor the map shows for a square, and so what a click there would do. Most cases
 * are rows of a table: each row's function builds a scene, hands back the square to ask about, and
 * one test compares the answer of ChooseMapAction with the expected kind. The remaining tests
 * cover GetMapActionCursor, which also records the square and target and turns a press into a
 * drag, and the test for neighbouring squares. Selection, input, turn and drag state are globals,
 * so whatever a scene changes has to be put back before the next one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "session/input/actioncursor.h"
#include "session/input/gameinput.h"
#include "session/mapview/mapframe.h"
#include "tests/session/input/inputkit.h"
#include "ui/cursors.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {


// The helpers are public because the scene functions in the table are not members and reach the
// fixture through a reference.
class MapCursorTest : public InputKit {
public:
    /** The selected unit, placed at (1, 1) for red unless the row says otherwise. */
    UNITINFO* own(int32_t type, int16_t x = 1, int16_t y = 1) {
        UNITINFO* unit = place(type, kKitRed, x, y);
        return unit;
    }
    UNITINFO* foe(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kKitGreen, x, y);
        // Marked as seen by red, so the enemy scenes are about range and ability to attack, not
        // about hidden units.
        unit->visible_to[kKitRed] = 1;
        return unit;
    }
};

struct CursorRow {
    const char* name;
    /** Sets the scene up and gives the square asked about. */
    std::function<void(MapCursorTest&, int16_t& x, int16_t& y)> scene;
    int32_t kind;
};

// Returns the unit so that a scene can select it and change a field in one expression. It takes
// units of either team.
UNITINFO* sel(UNITINFO* unit) {
    gSelectedUnit = unit;
    return unit;
}

// What a click on the square would do, by what is selected and what stands there.
const CursorRow kRows[] = {
    {"nothing selected, empty square", [](MapCursorTest&, int16_t& x, int16_t& y) { x = 4, y = 4; }, kCursorNoOrder},
    {"nothing selected, own unit", [](MapCursorTest& t, int16_t& x, int16_t& y) { t.own(kTank, x = 4, y = 4); },
     kCursorOwnUnit},
    {"tank, free square", [](MapCursorTest& t, int16_t& x, int16_t& y) { sel(t.own(kTank)), x = 4, y = 4; },
     kCursorMove},
    {"tank with Shift, free square",
     [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank));
         gGameInput.shift = true;
         x = 4, y = 4;
     },
     kCursorPlannedMove},
    {"tank, own scout", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank));
         // The assignments inside the call set the square asked about and place the unit on that
         // same square.
         t.own(kScout, x = 4, y = 4);
     },
     kCursorOwnUnit},
    {"tank over itself", [](MapCursorTest& t, int16_t& x, int16_t& y) { sel(t.own(kTank)), x = 1, y = 1; },
     kCursorOwnUnit},
    {"tank with a planned path over itself",
     [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // With this state the tank's own square gives the planned-move cursor, where an idle tank
         // gives the own-unit one.
         sel(t.own(kTank))->state = STATE_ROUTE;
         x = 1, y = 1;
     },
     kCursorPlannedMove},
    {"tank, enemy in range", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank));
         t.foe(kTank, x = 3, y = 3);
     },
     kCursorFire},
    {"tank, enemy out of range", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank));
         // From (1, 1) the enemy is six squares off each way, beyond the range that reaches (3,
         // 3), so the cursor changes from fire to attack.
         t.foe(kTank, x = 7, y = 7);
     },
     kCursorAttack},
    {"tank reacting late, enemy", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // The enemy stands where the in-range scene gave the fire cursor, so this flag alone
         // makes the attack impossible.
         sel(t.own(kTank))->delayed_reaction = 1;
         t.foe(kTank, x = 3, y = 3);
     },
     kCursorAttackImpossible},
    {"power plant, enemy", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // An enemy gives a power plant the impossible-attack cursor, while a free square gives it
         // no order at all.
         sel(t.own(kPowerPlant));
         t.foe(kTank, x = 3, y = 3);
     },
     kCursorAttackImpossible},
    {"disabled tank, free square", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank))->status |= kStatusDisabled;
         x = 4, y = 4;
     },
     kCursorNoOrder},
    {"disabled tank, other own unit", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // Uses the frozen flag, unlike the disabled rows around it. Another own unit still gets
         // the own-unit cursor, since that does not depend on orders to the tank.
         sel(t.own(kTank))->status |= kStatusFrozen;
         t.own(kScout, x = 4, y = 4);
     },
     kCursorOwnUnit},
    {"disabled tank over itself", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank))->status |= kStatusDisabled;
         x = 1, y = 1;
     },
     kCursorNoOrder},
    {"green tank selected, free square", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.foe(kTank, 1, 1));
         x = 4, y = 4;
     },
     kCursorNoOrder},
    {"attack armed, in range", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // No enemy stands on (3, 3): with targeting armed, an empty square counts as a target.
         sel(t.own(kTank))->targeting_mode = 1;
         x = 3, y = 3;
     },
     kCursorFire},
    {"attack armed, out of range", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank))->targeting_mode = 1;
         x = 7, y = 7;
     },
     kCursorAttack},
    {"attack armed, no shots", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         UNITINFO* u = sel(t.own(kTank));
         u->targeting_mode = 1;
         u->shots = 0;
         x = 3, y = 3;
     },
     kCursorNoOrder},
    {"attack armed over itself", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank))->targeting_mode = 1;
         x = 1, y = 1;
     },
     kCursorOwnUnit},
    {"submarine, attack armed, out of range over land", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         UNITINFO* u = sel(t.own(kSubmarine));
         u->targeting_mode = 1;
         // A shot is given so that the refusal cannot come from empty magazines. A tank gets the
         // attack cursor at this distance, but the submarine does not over land.
         u->shots = 1;
         x = 7, y = 7;
     },
     kCursorNoOrder},
    {"enter armed, nothing to enter", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank))->enter_mode = 1;
         x = 4, y = 4;
     },
     kCursorNoOrder},
    {"fighter, free square", [](MapCursorTest& t, int16_t& x, int16_t& y) { sel(t.own(kFighter)), x = 4, y = 4; },
     kCursorMove},
    {"fighter, own tank", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kFighter));
         t.own(kTank, x = 4, y = 4);
     },
     kCursorOwnUnit},
    {"fighter with Shift", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kFighter));
         gGameInput.shift = true;
         x = 4, y = 4;
     },
     kCursorPlannedMove},
    {"not the local turn, own unit", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank));
         // With the turn at green, red's own units still get their cursor, but the next scene
         // shows that a free square takes no order.
         gTurnTeam = kKitGreen;
         t.own(kScout, x = 4, y = 4);
     },
     kCursorOwnUnit},
    {"not the local turn, free square", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank));
         gTurnTeam = kKitGreen;
         x = 4, y = 4;
     },
     kCursorNoOrder},
    {"start location inside the map", [](MapCursorTest&, int16_t& x, int16_t& y) {
         gGameState = kGameStateSetup;
         x = 2, y = 2;
     },
     kCursorMove},
    {"start location at the edge", [](MapCursorTest&, int16_t& x, int16_t& y) {
         gGameState = kGameStateSetup;
         x = 0, y = 2;
     },
     kCursorNoOrder},
    {"start location too near the far edge", [](MapCursorTest&, int16_t& x, int16_t& y) {
         gGameState = kGameStateSetup;
         // With y kept at 2, x = 2 is accepted while 0 and 6 are refused, so a start location
         // needs room on both sides.
         x = 6, y = 2;
     },
     kCursorNoOrder},
    {"repair armed, damaged own unit", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank))->cursor = 4;
         UNITINFO* hurt = t.own(kScout, x = 4, y = 4);
         // One hit below the maximum already counts as damaged; the next scene leaves the scout
         // whole and gets the own-unit cursor.
         hurt->hits = uint8_t(hurt->max_hits - 1);
     },
     kCursorRepair},
    {"repair armed, whole own unit", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank))->cursor = 4;
         t.own(kScout, x = 4, y = 4);
     },
     kCursorOwnUnit},
    {"APC with load armed, infantry", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // The value 7 arms loading. Infantry can be taken in, while a tank falls back to the
         // own-unit cursor.
         sel(t.own(kApc))->cursor = 7;
         t.own(kInfantry, x = 4, y = 4);
     },
     kCursorTakeIn},
    {"APC with load armed, tank", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kApc))->cursor = 7;
         t.own(kTank, x = 4, y = 4);
     },
     kCursorOwnUnit},
    {"light units plant, free square", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // This building gives the move cursor on a free square, unlike the power plant further
         // down.
         sel(t.own(kLightUnitsPlant));
         x = 4, y = 4;
     },
     kCursorMove},
    {"light units plant, own tank", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kLightUnitsPlant));
         t.own(kTank, x = 4, y = 4);
     },
     kCursorOwnUnit},
    {"power plant, free square", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kPowerPlant));
         x = 4, y = 4;
     },
     kCursorNoOrder},
    {"a drag going on", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kTank));
         // A running drag comes before the other rules: without it this scene would give the move
         // cursor.
         gMapDragState = 2;
         x = 4, y = 4;
     },
     kCursorPointer},
    {"EW pod, enemy out of its range", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         // An enemy out of range is impossible for the pod, while the infiltrator in the next
         // scene gets the attack cursor.
         sel(t.own(kEwPod));
         t.foe(kTank, x = 7, y = 7);
     },
     kCursorAttackImpossible},
    {"infiltrator, enemy out of range", [](MapCursorTest& t, int16_t& x, int16_t& y) {
         sel(t.own(kInfiltrator));
         t.foe(kTank, x = 7, y = 7);
     },
     kCursorAttack},
};

TEST_F(MapCursorTest, TheRulesGiveTheKindOfEachScene) {
    for (const CursorRow& row : kRows) {
        SCOPED_TRACE(row.name);
        int16_t x = 0, y = 0;
        row.scene(*this, x, y);
        EXPECT_EQ(ChooseMapAction(x, y).kind, row.kind);
        // The next scene starts afresh.
        for (UNITINFO* unit : unitsAt(0, 0)) remove(unit);
        // Scenes place units on different squares, so the whole map is swept.
        for (int16_t sy = 0; sy < kSide; ++sy)
            for (int16_t sx = 0; sx < kSide; ++sx)
                for (UNITINFO* unit : unitsAt(sx, sy)) remove(unit);
        // These are the globals that scenes change. A new row that touches another one needs its
        // reset here, or it would alter the rows after it.
        gSelectedUnit.release();
        gGameInput.shift = false;
        gTurnTeam = kKitRed;
        gGameState = kGameStateTurnInPlay;
        gMapDragState = 0;
    }
}

TEST_F(MapCursorTest, ARepairCursorRemembersItsTarget) {
    sel(own(kTank))->cursor = 4;
    UNITINFO* hurt = own(kScout, 4, 4);
    hurt->hits = uint8_t(hurt->max_hits - 1);
    // Besides returning the kind, the call stores the target and square in gGameInput, which are
    // checked next.
    EXPECT_EQ(GetMapActionCursor(4, 4), kCursorRepair);
    EXPECT_EQ(gGameInput.cursorTarget.get(), hurt);
    EXPECT_EQ(gGameInput.squareX, 4);
    EXPECT_EQ(gGameInput.squareY, 4);
}

TEST_F(MapCursorTest, BesideAUnitAndItsBuilding) {
    UNITINFO* scout = own(kScout, 3, 3);
    UNITINFO* plant = own(kLightUnitsPlant, 5, 1);
    EXPECT_TRUE(IsBesideUnit(scout, 2, 2));
    EXPECT_TRUE(IsBesideUnit(scout, 4, 4));
    EXPECT_FALSE(IsBesideUnit(scout, 5, 4));
    // The plant covers x 5 to 6 and y 1 to 2, so its neighbours reach from (4, 0) to (7, 3).
    // Column 3 is two away from its left side and fails.
    EXPECT_TRUE(IsBesideUnit(plant, 7, 3));  // one further right and down for 2 x 2
    EXPECT_FALSE(IsBesideUnit(plant, 3, 1));
}

TEST_F(MapCursorTest, APressBecomesADragPastSixteenPixels) {
    sel(own(kTank));
    gMapDragState = 1;
    gGameInput.dragScreenX = 100;
    gGameInput.dragScreenY = 100;
    // Both axes are exactly 16 pixels from the press, one in each direction, and it stays a press.
    // The limit holds per axis, since the straight distance is already about 22. At 117 the x
    // offset is 17 and the drag begins.
    gGameInput.pointerX = 116;
    gGameInput.pointerY = 84;
    GetMapActionCursor(4, 4);
    EXPECT_EQ(gMapDragState, 1);
    gGameInput.pointerX = 117;
    EXPECT_EQ(GetMapActionCursor(4, 4), kCursorPointer);
    EXPECT_EQ(gMapDragState, 2);
    gMapDragState = 0;
}

}  // namespace
