// World scenarios of units acting on their own: reaction fire at a passing enemy, a repair
// job taken up unasked, and a unit frozen in stasis that thaws after its turns and is then
// fired upon.
#include "world/gamestate.h"
#include "tests/world/worldkit.h"
#include "world/autotargets.h"
#include "world/coverage.h"
#include "world/reactions.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"

namespace {


class ReactionScenario : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        // The teams' coverage maps, as a game has them.
        gAllSquaresVisible = 0;
        AllocateTeamMaps();
        gReactionPending = 0;
        gReactionTeam = 0;
        gReactionTokenCount = 0;
        makeTeamsHostile();
    }

    /** An idle unit with its shots, its coverage on its team's maps: the teams see it as
     *  their coverage reaches it. */
    static UNITINFO* unit(int32_t type, uint8_t team, int16_t x, int16_t y, int32_t autoFire) {
        UNITINFO* u = place(type, team, x, y);
        u->shots = uint8_t(u->base_values.as<UnitValues>()->rounds);
        u->auto_fire = autoFire;
        u->auto_move = kAutoMoveHold;
        CoverageUnitPlaced(u);
        return u;
    }

    /** The start of a team's turn: the game session starts every unit's turn. */
    static void startTeamTurn(uint8_t team) {
        for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) {
            for (SmartPointer node(list->head()); node.isNotNull(); node = node.as<ListNode>()->next) {
                auto* u = node.as<ListNode>()->item.as<UNITINFO>();
                if (u->team == team) u->beginTurn();
            }
        }
    }
};

}  // namespace

TEST_F(ReactionScenario, AUnitMovingPastAnEnemyGunDrawsReactionFire) {
    UNITINFO* gun = unit(kTank, kKitGreen, 6, 3, kAutoFireThreats);
    UNITINFO* mover = unit(kScout, kKitRed, 0, 8, kAutoFireNone);
    int16_t firedAtX = -1;
    for (int16_t x = 1; x < kMapSide && firedAtX < 0; ++x) {
        // One square per step, its coverage moved with it and noted for the reaction check
        // as the movement step does.
        MoveUnitToPixel(mover, int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2), mover->y);
        CoverageUnitMoved(mover);
        NoteReactionMover(mover);
        pass();
        if (gun->orders == ORDER_FIRE) firedAtX = x;
    }
    // The gun's scan of 6 sees the mover from column 3 on; its range of 5 first reaches
    // row 8 straight below it.
    EXPECT_TRUE(mover->visible_to[kKitGreen]);
    EXPECT_EQ(firedAtX, 6);
    EXPECT_EQ(gun->fire_target.get(), mover);
    EXPECT_EQ(gun->MoveTo_grid_x, 6);
    EXPECT_EQ(gun->MoveTo_grid_y, 8);
    // The next step queues the shot; with no other shot under way the queue releases the
    // gun in that same step.
    pass();
    EXPECT_EQ(gun->orders, ORDER_FIRE);
    EXPECT_EQ(gun->state, STATE_RESUME);
    EXPECT_EQ(gFireQueue.count(), 0);
    EXPECT_EQ(gun->FireOn_grid_x, 6);
    EXPECT_EQ(gun->FireOn_grid_y, 8);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(ReactionScenario, ARepairUnitTakesUpADamagedNeighbourOnItsOwn) {
    UNITINFO* repairer = unit(kRepairUnit, kKitRed, 5, 5, kAutoFireNone);
    UNITINFO* damaged = unit(kTank, kKitRed, 6, 5, kAutoFireNone);
    damaged->hits = 10;
    damaged->status |= kStatusAwaitingRepair;
    ChooseAutoMove(repairer, kAutoMoveRepair);
    EXPECT_EQ(repairer->orders, ORDER_REPAIR);
    EXPECT_EQ(repairer->parent_unit.get(), damaged);
    EXPECT_EQ(damaged->status & kStatusAwaitingRepair, 0);
}

TEST_F(ReactionScenario, AFrozenUnitThawsAfterItsTurnsAndIsFiredUpon) {
    UNITINFO* gun = unit(kTank, kKitGreen, 6, 6, kAutoFireThreats);
    UNITINFO* frozen = unit(kTank, kKitRed, 8, 6, kAutoFireNone);
    frozen->status |= kStatusFrozen;
    frozen->frozen_timer = 2 * kTicksPerTurn;
    CoverageUnitFrozen(frozen);
    for (int turn = 1; turn <= 2; ++turn) {
        EXPECT_NE(frozen->status & kStatusFrozen, 0) << turn;
        startTeamTurn(kKitRed);
        pass();
        // While frozen no enemy may engage it.
        EXPECT_EQ(gun->orders, turn < 2 ? ORDER_AWAIT : ORDER_FIRE) << turn;
    }
    EXPECT_EQ(frozen->status & kStatusFrozen, 0);
    EXPECT_EQ(gun->fire_target.get(), frozen);
}
