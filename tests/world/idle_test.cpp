/*
 * Checks what a unit at rest does on a game step. Most tests set a unit's orders and state by
 * hand, call HandleAwaitOrder and read what changed: orders, team, stacked orders or the messages
 * the fake network recorded. The last ones call AnimateIdleUnit, whose results depend on the
 * effects setting and on an allowance shared by the visible animations. Team kinds, settings and
 * the selection are globals, so they have to be set before the call they are meant to influence.
 */
#include "world/idle.h"

#include "core/settings.h"
#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "multiplayer/gamemessage.h"
#include "tests/world/reactionkit.h"
#include "ui/dirtyrects.h"
#include "world/orderstate.h"
#include "world/teams.h"
#include "world/unitlists.h"

namespace {

class IdleUnit : public ReactionKit {};

constexpr uint8_t kBlue = 2;

}  // namespace

TEST_F(IdleUnit, AMineHitComesFromTheOppositeDirection) {
    // The opposite direction is four of the eight steps round, so each entry is (angle + 4) % 8:
    // angle 6 gives 10 % 8 = 2.
    const int16_t expected[] = {4, 5, 6, 7, 0, 1, 2, 3};
    for (uint8_t angle = 0; angle < 8; ++angle) EXPECT_EQ(MineHitDirection(angle), expected[angle]) << int(angle);
}

TEST_F(IdleUnit, AnEnemyMineHitsOnceAndTheUnitResumesWhenItIsGone) {
    // Red plays on another machine; the mine is green's, played here.
    gRemotePlay = 1;
    // The team kind decides whether the victim may be resumed here. It stays in STATE_MINE_HIT
    // while red is remote, and the later switch to kTeamLocalHuman lets the same call restore the
    // stacked move.
    gTeams[kKitRed].kind = kTeamRemoteHuman;
    UNITINFO* mine = place(kLandMine, kKitGreen, 6, 6);
    UNITINFO* victim = place(kTank, kKitRed, 6, 6, ORDER_AWAIT, STATE_MINE_HIT);
    victim->angle = 5;
    stack(victim, {{ORDER_MOVE, STATE_READY}});
    // Emptied after the units are placed, so that the count below covers the handler alone.
    net().sent.clear();
    HandleAwaitOrder(victim);
    EXPECT_EQ(mine->orders, ORDER_EXPLODE);
    EXPECT_EQ(mine->state, STATE_DETONATE);
    EXPECT_EQ(victim->visible_to[kKitGreen], 1);
    EXPECT_EQ(victim->damage_pending, 1);
    ASSERT_EQ(net().count(kMsgUnitHit), 1);
    for (const RecordingNet::Message& m : net().sent) {
        if (m.type() != kMsgUnitHit) continue;
        EXPECT_EQ(m.id(), victim->id);
        EXPECT_EQ(m.i16(0), mine->id);  // the attacker, its attack, the splash, the direction
        EXPECT_EQ(m.i16(4), 0);
        // The victim's angle is 5, and the opposite of 5 is (5 + 4) % 8 = 1.
        EXPECT_EQ(m.i16(6), 1);
    }
    HandleAwaitOrder(victim);  // the mine explodes: nothing more
    EXPECT_EQ(victim->damage_pending, 1);
    EXPECT_EQ(victim->state, STATE_MINE_HIT);
    remove(mine);
    HandleAwaitOrder(victim);  // its owner resumes it
    EXPECT_EQ(victim->state, STATE_MINE_HIT);

    gTeams[kKitRed].kind = kTeamLocalHuman;
    HandleAwaitOrder(victim);
    EXPECT_EQ(victim->orders, ORDER_MOVE);
    EXPECT_EQ(victim->state, STATE_READY);
}

TEST_F(IdleUnit, ALocalUnitOnAMineInANetworkGameTakesTheHitHere) {
    // Red keeps the team kind it had from the fixture. The mine explodes as before, but no hit
    // message goes out and no damage is left pending on the victim.
    gRemotePlay = 1;
    UNITINFO* mine = place(kLandMine, kKitGreen, 6, 6);
    UNITINFO* victim = place(kTank, kKitRed, 6, 6, ORDER_AWAIT, STATE_MINE_HIT);
    net().sent.clear();
    HandleAwaitOrder(victim);
    EXPECT_EQ(mine->orders, ORDER_EXPLODE);
    EXPECT_EQ(victim->damage_pending, 0);
    EXPECT_EQ(net().count(kMsgUnitHit), 0);
}

TEST_F(IdleUnit, AFlagChangesHandsOnlyToASingleAttackingTeam) {
    gTeams[kBlue].kind = kTeamComputer;
    // The flag stands on (8, 8) and starts green. One enemy team beside it takes it; a defender
    // nearby, a second enemy team or a unit on the flag's own square leaves it green.
    const struct {
        const char* what;
        std::vector<std::tuple<uint8_t, int16_t, int16_t>> landUnits;
        uint8_t expectTeam;
    } cases[] = {
        {"one enemy beside", {{kKitRed, 7, 8}}, kKitRed},
        {"enemy and defender", {{kKitRed, 7, 8}, {kKitGreen, 9, 9}}, kKitGreen},
        {"two enemy teams", {{kKitRed, 7, 7}, {kBlue, 9, 8}}, kKitGreen},
        {"on the flag's own square", {{kKitRed, 8, 8}}, kKitGreen},
        {"nobody", {}, kKitGreen},
    };
    for (const auto& c : cases) {
        UNITINFO* flag = place(kStationaryFlag, kKitGreen, 8, 8);
        std::vector<UNITINFO*> units;
        for (const auto& [team, x, y] : c.landUnits) units.push_back(place(kTank, team, x, y));
        HandleAwaitOrder(flag);
        EXPECT_EQ(flag->team, c.expectTeam) << c.what;
        // The next case uses the same squares, so neither the flag nor its neighbours may stay
        // behind.
        remove(flag);
        for (UNITINFO* unit : units) remove(unit);
    }
}

TEST_F(IdleUnit, ARaisedBridgeLowersOnlyWithoutAShip) {
    for (const bool ship : {true, false}) {
        UNITINFO* bridge = place(kBridge, kKitRed, 5, 5);
        bridge->image_index = int16_t(bridge->image_base + 1);  // raised
        // The boat shares the bridge's square. With it there the bridge keeps waiting, and without
        // it the same call starts the lowering.
        UNITINFO* boat = ship ? place(kAlienEscort, kKitRed, 5, 5) : nullptr;
        HandleAwaitOrder(bridge);
        EXPECT_EQ(bridge->orders, ship ? ORDER_AWAIT : ORDER_MOVE) << ship;
        if (!ship) {
            EXPECT_EQ(bridge->state, STATE_BRIDGE_LOWER);
        }
        remove(bridge);
        if (boat) remove(boat);
    }
}

TEST_F(IdleUnit, AStopUnwindsMovesAndBuildsAndEmptiesTheBuildList) {
    UNITINFO* unit = place(kTank, kKitGreen, 4, 4, ORDER_AWAIT, STATE_STOP);
    // All three stacked orders have to go, the waiting one included, so that the unit ends with
    // nothing left to resume.
    stack(unit, {{ORDER_AWAIT, STATE_READY}, {ORDER_MOVE, STATE_MOVING}, {ORDER_BUILD, STATE_WORKING}});
    const int32_t entry[2] = {kPowerPlant, 0};  // unit type and site of a build list entry
    // append gets only a pointer, so the element size given here must be that of the whole entry,
    // two 32-bit integers.
    unit->build_list = SmartArray(4, sizeof entry);
    unit->build_list.append(entry);
    unit->build_list.append(entry);
    HandleAwaitOrder(unit);
    EXPECT_EQ(unit->orders, ORDER_AWAIT);
    EXPECT_EQ(unit->state, STATE_READY);
    EXPECT_EQ(unit->prior_orders.count(), 0);
    EXPECT_EQ(unit->build_list.count(), 0);
}

TEST_F(IdleUnit, AHumanGroupMemberLooksOutAfterAStop) {
    UNITINFO* unit = armed(kTank, kKitRed, 4, 4);
    unit->state = STATE_STOP;
    SmartList group;
    group.append(unit);
    unit->group = &group;
    UNITINFO* enemy = armed(kTank, kKitGreen, 6, 4);
    HandleAwaitOrder(unit);
    EXPECT_EQ(unit->orders, ORDER_FIRE);
    EXPECT_EQ(unit->fire_target.get(), enemy);
    // The group is a local list that ends with this test, while the unit stays on the map, so the
    // unit must not keep pointing at it.
    unit->group = nullptr;
}

TEST_F(IdleUnit, AWildCreatureJoinsTheAliensAndStartsSurveying) {
    UNITINFO* knib = place(kKnib, kAlienTeam, 3, 3);
    // Only the team field is overwritten; the handler is expected to set it back to the alien team
    // by itself.
    knib->team = kKitGreen;
    knib->surveying = 1;
    knib->speed = 2;
    HandleAwaitOrder(knib);
    EXPECT_EQ(knib->team, kAlienTeam);
    EXPECT_EQ(knib->surveying, 1);  // it keeps surveying (the grazing task is not built yet)
    // With the aliens played from another machine the same call clears surveying instead of
    // keeping it.
    gTeams[kAlienTeam].kind = kTeamRemoteHuman;
    HandleAwaitOrder(knib);
    EXPECT_EQ(knib->surveying, 0);
}

TEST_F(IdleUnit, ARadarDishTurnsAndWrapsOnlyWithEffects) {
    UNITINFO* radar = place(kRadarStation, kKitRed, 5, 5);
    radar->image_base = 2;
    // The images run from 2 to 4: one call goes from 3 to 4, and the next wraps to image_base, not
    // to 0.
    radar->image_index = 3;
    radar->image_index_max = 4;
    AnimateIdleUnit(radar);
    EXPECT_EQ(radar->image_index, 4);
    AnimateIdleUnit(radar);
    EXPECT_EQ(radar->image_index, 2);
    setSetting(kSettingEffects, 0);
    AnimateIdleUnit(radar);
    EXPECT_EQ(radar->image_index, 2);
    // Effects are on again for the last call, so only the disabled status can hold the dish still.
    radar->status |= kStatusDisabled;
    setSetting(kSettingEffects, 1);
    AnimateIdleUnit(radar);
    EXPECT_EQ(radar->image_index, 2);
}

TEST_F(IdleUnit, TheTurretSwaysWithoutEffectsAsWithThem) {
    // Two tanks with the same phase, one animated with effects and one without, face alike.
    UNITINFO* shown = place(kTank, kKitRed, 5, 5);
    UNITINFO* plain = place(kTank, kKitRed, 7, 5);
    // The phase compared here is spare_flag plus unit_id, modulo 256. If shown has 0 and id 3 and
    // plain has id 4, plain gets 255, and 255 + 4 wraps to 3 as well.
    plain->spare_flag = uint8_t(shown->spare_flag + shown->unit_id - plain->unit_id);
    plain->turret_angle = shown->turret_angle;
    int turns = 0;
    for (int call = 0; call < 256; ++call) {
        setSetting(kSettingEffects, 1);
        const uint8_t before = shown->turret_angle;
        AnimateIdleUnit(shown);
        setSetting(kSettingEffects, 0);
        AnimateIdleUnit(plain);
        turns += shown->turret_angle != before ? 1 : 0;
        // Compared after each pair of calls, so a failure names the first call at which the two
        // turrets part.
        ASSERT_EQ(plain->turret_angle, shown->turret_angle) << call;
    }
    setSetting(kSettingEffects, 1);
    EXPECT_EQ(turns, 6);
}

TEST_F(IdleUnit, AtMostFiveVisibleIdleAnimationsRunPerStep) {
    // Hovering units at rest bob; each change in view uses up one of the step's allowance.
    std::vector<UNITINFO*> floaters;
    for (int16_t i = 0; i < 8; ++i) {
        UNITINFO* unit = place(kFighter, kKitRed, i, 1);
        unit->flags |= kHovering;
        unit->bobbing_state = 15;  // the next phase shows the raised image
        unit->bobbed = 0;
        floaters.push_back(unit);
    }
    for (UNITINFO* unit : floaters) AnimateIdleUnit(unit);
    // Eight units are ready to change, but five changes use up the allowance and the other three
    // keep their old image.
    EXPECT_EQ(gIdleAnimationAllowance, 0);
    int changed = 0;
    for (UNITINFO* unit : floaters) changed += unit->bobbed;
    EXPECT_EQ(changed, 5);
}

TEST_F(IdleUnit, TheSelectedUnitsAreaIsRedrawn) {
    UNITINFO* unit = place(kTank, kKitRed, 5, 5);
    gSelectedUnit = unit;
    // Cleared after placing and selecting, so that the 1 below comes from the animation call.
    gMapRedrawDue = 0;
    AnimateIdleUnit(unit);
    EXPECT_EQ(gMapRedrawDue, 1);
}
