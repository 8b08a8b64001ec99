// Planning, pursuit, waypoints, missile flights and bridges of the move orders.
#include "world/moveorders.h"

#include <cmath>

#include "world/gamestate.h"
#include "world/attackrules.h"
#include "world/autotargets.h"
#include "world/groupfollow.h"
#include "world/mapstate.h"
#include "world/movestep.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

/** Request blocking flags: other teams' units block, or all units do. */
constexpr uint32_t kOthersBlock = 0x1;
constexpr uint32_t kAllBlock = 0x2;
/** The unit event carrying a path wait, sent when a patrol plans its next leg. */
constexpr int kEventWaitPath = 78;
/** The voice asking for attention to a unit out of view that opens fire. */
constexpr int16_t kEngageVoice = 2087;
/** A raised Bridge is listed as if it were a selectable, upgradeable stationary unit. */
constexpr uint32_t kRaisedBridgeFlags = 0x1010200;
constexpr uint8_t kWater = 2;
constexpr uint8_t kShore = 4;

bool isRealTime() { return gPlayMode == kPlayRealTime; }
bool isAircraft(const UNITINFO* unit) { return (unit->flags & kMobileAirUnit) != 0; }

/** Whether the team sees the unit (the alien slot sees all but mines). */
bool teamSees(int team, const UNITINFO* unit) {
    if (team == kAlienTeam) return unit->unit_type != kLandMine && unit->unit_type != kSeaMine;
    return team >= 0 && team < kTeamSlotCount && unit->visible_to[team] != 0;
}

bool isWaterOrShore(int x, int y) {
    const uint8_t t = GetTerrain(x, y);
    return t == kWater || t == kShore;
}

void refreshSelectedPanel(const UNITINFO* unit) {
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

void dropPursuitTarget(UNITINFO* unit) {
    unit->pursuit_target.release();
    unit->reissueOrders(ORDER_AWAIT, STATE_TARGET_LOST);
    unit->reportToTasks(false);
    refreshSelectedPanel(unit);
}

// Kept squared to avoid a root; compare it only with a squared range.
int32_t squaredDistanceTo(const UNITINFO* unit, uint32_t square) {
    const int32_t dx = SquareX(square) - unit->grid_x;
    const int32_t dy = SquareY(square) - unit->grid_y;
    return dx * dx + dy * dy;
}

/** The path choice of PlanMove (its step 2). */
void choosePath(UNITINFO* unit) {
    if (unit->flags & kMissileUnit) {
        unit->path = CreateMissilePath(unit);
        return;
    }
    // Units of a remote human plan no path here; they are only put into the waiting state.
    if (gTeams[unit->team].kind == kTeamRemoteHuman) {
        unit->replaceOrders(unit->orders, STATE_WAIT_PATH);
        return;
    }
    // A pursuing aircraft does not count as a flier here, so outside STATE_ROUTE_START it requests
    // a path as a ground unit does.
    const bool flier = isAircraft(unit) && unit->orders != ORDER_PURSUE;
    switch (unit->state) {
    case STATE_PLAN_NEAR:
        if (flier) {
            unit->path = CreateAirPath(unit);
            unit->restorePriorOrders();
        } else if (RequestUnitPath(unit, kAllBlock, false)) {
            unit->replaceOrders(unit->orders, STATE_ARRIVED_NEAR);
        }
        return;
    case STATE_ROUTE_START:
        if (isAircraft(unit)) {
            unit->path = CreateAirPath(unit);
            if (unit->path.isNotNull()) {
                if (gRemotePlay) RMT_SendUnitPath(unit, 1);
                unit->waypoints.append(unit->path.get());
            }
            // The path comes from the head of the waypoints, not from the path just made. If
            // waypoints were already listed, the flight begins with the oldest, and if no air path
            // could be made the head may be null.
            unit->path = unit->waypoints.headItem();
            unit->next_waypoint = 0;
            unit->replaceOrders(unit->orders, STATE_ROUTE);
        } else if (RequestUnitPath(unit, 0, false)) {
            unit->replaceOrders(unit->orders, STATE_ROUTE);
        }
        return;
    default:
        break;
    }
    if (flier) {
        unit->path = CreateAirPath(unit);
        // Only the leader passes the order on, so the group is told to follow once and not by each
        // member. The state is left alone, since PlanMove turns STATE_START into STATE_GO once it
        // finds the path.
        if (GroupLeader(unit) == unit) OrderGroupToFollow(unit);
        unit->wakeDependentTasks();
        return;
    }
    if ((unit->unit_type == kSeaTransport || unit->unit_type == kAlienSeaTransport) &&
        unit->getPriorOrders() == ORDER_UNLOAD) {
        unit->waypoints.clear();
        if (RequestUnitPath(unit, kAllBlock, true)) unit->replaceOrders(unit->orders, STATE_WAIT_PATH);
        return;
    }
    // A patrol's waypoints are its route and must survive the planning of one leg; for other moves
    // they are leftovers.
    if (!IsUnitOnPatrol(unit)) unit->waypoints.clear();
    // A grouped unit plans through units of its own team, which include the members moving along
    // with it; a lone unit treats all units as blocking.
    if (RequestUnitPath(unit, unit->group ? kOthersBlock : kAllBlock, false)) {
        unit->replaceOrders(unit->orders, STATE_WAIT_PATH);
    }
}

}  // namespace

// The flag and the waypoints alone are not enough: the unit must be in STATE_NEXT_WAYPOINT now or
// have it among its prior orders. The second case covers a patrol interrupted by another order.
bool IsUnitOnPatrol(const UNITINFO* unit) {
    if (!unit->on_patrol || unit->waypoints.count() == 0) return false;
    if (unit->state == STATE_NEXT_WAYPOINT) return true;
    for (int i = 0; i < unit->prior_orders.count(); ++i) {
        if (unit->prior_orders[i].state == STATE_NEXT_WAYPOINT) return true;
    }
    return false;
}

// Returns true when the unit is in STATE_GO and can start moving. False means that it waits for a
// requested path, could not plan, or is an aircraft whose flight has just been sent out in remote
// play.
bool PlanMove(UNITINFO* unit) {
    SmartPointer keep(unit);
    unit->invalidateScreenRects();
    // The old path goes first, so that the null tests below speak only of the path made by this
    // planning.
    unit->path.release();
    choosePath(unit);
    if (unit->state == STATE_START && unit->path.isNull() && (unit->flags & kMissileUnit)) {
        // Already over its target (an aircraft fired at the square beneath it): it strikes at
        // once, as at the end of a flight, rather than wait in its first state for ever and
        // hold every computer team's turn as a shot in flight does.
        unit->replaceOrders(unit->orders, STATE_GO);
        return true;
    }
    // Serves paths made on the spot, for missiles and fliers. A unit whose path request was
    // accepted has already left STATE_START for STATE_WAIT_PATH.
    if (unit->state == STATE_START && unit->path.isNotNull()) {
        unit->shouldFollow();
        unit->releaseFromSquare();
        if (unit->flags & kMissileUnit) {
            const int dx = unit->MoveTo_grid_x - unit->grid_x;
            const int dy = unit->MoveTo_grid_y - unit->grid_y;
            unit->setFacing(Direction16(dx * kPixelsPerSquare, dy * kPixelsPerSquare));
        }
        unit->replaceOrders(unit->orders, STATE_GO);
        if (gRemotePlay && isAircraft(unit)) {
            RMT_SendUnitPath(unit, 0);
            return false;
        }
    }
    return unit->state == STATE_GO;
}

// Returns the packed square to shoot at. For a building this is the covered square on the
// shooter's side: with the base at (10, 10) and the shooter at (14, 8), x moves to 11 and y stays
// 10.
uint32_t GetAimSquare(const UNITINFO* shooter, const UNITINFO* target) {
    if ((target->unit_type == kConstructor || target->unit_type == kAlienConstructor) &&
        (target->orders == ORDER_BUILD || target->orders == ORDER_BUILD_WAITING)) {
        // A constructor at work is replaced by the site it is building, so the building rules
        // below apply. Without a site on its square the constructor itself stays the target.
        if (const UNITINFO* site = FindConstructionSiteAt(target->team, target->grid_x, target->grid_y)) target = site;
    }
    int x = target->grid_x;
    int y = target->grid_y;
    if (!(target->flags & kBuilding)) return PackSquare(x, y);
    const int baseX = x;
    const int baseY = y;
    if (shooter->grid_x > baseX) ++x;
    if (shooter->grid_y > baseY) ++y;
    // These vessels need a water or shore square to aim at. If the nearest square is land, the
    // four squares of a two by two building are tried in a fixed order, and the base square is the
    // fallback when all are land.
    const int32_t t = shooter->unit_type;
    if (t != kCorvette && t != kSubmarine && t != kAlienCorvette && t != kAlienSubmarine) return PackSquare(x, y);
    if (isWaterOrShore(x, y)) return PackSquare(x, y);
    const int tries[4][2] = {{baseX, baseY}, {baseX + 1, baseY + 1}, {baseX, baseY + 1}, {baseX + 1, baseY}};
    for (const auto& square : tries) {
        if (isWaterOrShore(square[0], square[1])) return PackSquare(square[0], square[1]);
    }
    return PackSquare(baseX, baseY);
}

// Returns true when the unit was given something to do: a renewed pursuit, an engagement, or the
// team's pending slot. It returns false when there is nothing to do yet and also when the target
// was dropped. A filled pending slot holds back the team's other units.
bool CheckPursuitTarget(UNITINFO* unit) {
    const TeamRecord& team = gTeams[unit->team];
    if (unit->hits == 0 || unit->orders != ORDER_PURSUE || unit->state != STATE_READY || unit->delayed_reaction ||
        unit->fire_delay != 0 || unit->team >= kTeamSlotCount || gPendingEngagers[unit->team].isNotNull() ||
        team.kind == kTeamRemoteHuman) {
        return false;
    }
    SmartPointer keep(unit);
    const int16_t range = WeaponRangeOf(unit);
    // The floor of 2 is the squared distance to a diagonal neighbour, so a weapon of range 1 or
    // less still reaches all eight squares around the unit. Range 5 gives 25.
    const int32_t reach = std::max<int32_t>(2, int32_t(range) * range);
    SmartPointer targetHold = unit->pursuit_target;
    auto* target = targetHold.as<UNITINFO>();
    // Without a target unit the pursuit is aimed at the ordered square itself.
    uint32_t aim = PackSquare(unit->MoveTo_grid_x, unit->MoveTo_grid_y);
    if (target) {
        aim = GetAimSquare(unit, target);
        const bool gone = target->hits == 0 || (target->status & kStatusOffMap);
        // Losing sight matters only for targets that can move; an unseen building is still where
        // it was.
        const bool unseenMover = !teamSees(unit->team, target) && target->max_speed > 0;
        const bool unattackable = !CanUnitAttackUnit(unit, target);
        const bool infectedForIncubator = target->infection_timer != 0 && unit->unit_type == kIncubator;
        if (gone || unseenMover || unattackable || infectedForIncubator) {
            unit->reportToTasks(true);
            dropPursuitTarget(unit);
            return false;
        }
        // Distance ends the pursuit only for computer teams and for units that cannot move. A
        // human's mobile unit keeps chasing.
        const bool outOfReach = (team.kind == kTeamComputer || unit->max_speed == 0) && squaredDistanceTo(unit, aim) > reach;
        if (outOfReach || team.kind == kTeamEliminated) {
            dropPursuitTarget(unit);
            return false;
        }
    }
    const int aimX = SquareX(aim);
    const int aimY = SquareY(aim);
    const bool inRange = IsSquareInWeaponRange(unit, aimX, aimY, range);
    if (!inRange) {
        const bool headingThere = unit->path.isNotNull() && unit->MoveTo_grid_x == aimX && unit->MoveTo_grid_y == aimY;
        const bool targetMoving = !isRealTime() && target && IsMoveOrder(target->orders) && target->state != STATE_READY;
        // A new path is planned only if the present one does not already end at the aim square. In
        // turn play the unit also waits while its target is still carrying out a move, since the
        // aim square would change again.
        if (!headingThere && !targetMoving) {
            unit->reissueOrders(ORDER_PURSUE, isRealTime() ? STATE_START : STATE_ROUTE_START);
            return true;
        }
    }
    if (target && (target->status & kStatusFrozen) && unit->type().weaponKind != kWeaponStasis) return false;
    // A set damage_pending holds fire, so the target is not engaged again before the earlier
    // damage has been settled.
    if (unit->shots == 0 || !inRange || (target && target->damage_pending)) return false;
    if (isRealTime()) {
        EngagePursuitTarget(unit);
        return true;
    }
    // In turn play an engagement waits until no effect units are left, and then only one unit per
    // team is entered as pending.
    if (gEffectUnits.count() > 0) return false;
    gPendingEngagers[unit->team] = unit;
    return true;
}

void EngagePursuitTarget(UNITINFO* unit) {
    SmartPointer keep(unit);
    // This local reference must be taken first: pursuit_target may be released below, and
    // fire_target is still set from it.
    SmartPointer target = unit->pursuit_target;
    if (auto* t = target.as<UNITINFO>()) {
        const uint32_t aim = GetAimSquare(unit, t);
        unit->MoveTo_grid_x = SquareX(aim);
        unit->MoveTo_grid_y = SquareY(aim);
    }
    const auto* values = unit->base_values.as<UnitValues>();
    // A computer unit that can move and fire gives up the pursuit with its last shot. Its prior
    // orders are resumed before the fire order is issued, so the fire order comes after them and
    // not the other way round.
    const bool lastShotOfComputer = IsComputerTeam(unit->team) && values && values->move_and_fire && unit->shots == 1;
    if (target.isNull() || lastShotOfComputer) {
        unit->pursuit_target.release();
        unit->resumePriorOrders();
    }
    unit->fire_target = target;
    unit->issueOrders(ORDER_FIRE, STATE_START);
    // The voice is for the local player only, and only when the firing unit is neither selected
    // nor in view.
    if (unit->team == gLocalTeam && gSelectedUnit.get() != unit && !IsUnitInView(unit)) {
        gDeferredUiUpdate.firstVoice = kEngageVoice;
        gDeferredUiUpdate.lastVoice = kEngageVoice;
        gDeferredUiUpdate.request(kDeferPlayVoice);
    }
    refreshSelectedPanel(unit);
}

void PlanNextWaypoint(UNITINFO* unit) {
    if (gTeams[unit->team].kind == kTeamRemoteHuman) return;
    if (!unit->on_patrol || unit->waypoints.count() == 0) {
        unit->resumePriorOrders();
        return;
    }
    // Past the last waypoint the patrol starts again at the first, so the route is a loop. The
    // index is only wrapped here, not advanced.
    if (unit->next_waypoint >= unit->waypoints.count()) unit->next_waypoint = 0;
    const auto* leg = static_cast<const UnitPath*>(unit->waypoints.itemAt(unit->next_waypoint));
    unit->MoveTo_grid_x = leg->x_end;
    unit->MoveTo_grid_y = leg->y_end;
    unit->path.release();
    // A destination off the map halts the unit inside the request; it then waits for nothing.
    if (!RequestUnitPath(unit, kAllBlock, false)) return;
    unit->replaceOrders(unit->orders, STATE_WAIT_PATH);
    if (gRemotePlay) RMT_SendUnitEvent(unit, kEventWaitPath);
}

AirPath* CreateMissilePath(UNITINFO* unit) {
    const int dx = unit->MoveTo_grid_x - unit->grid_x;
    const int dy = unit->MoveTo_grid_y - unit->grid_y;
    // The distance in quarter squares, rounded to nearest: 3 by 4 squares gives 20, hence 5 for
    // the path. It is 0 only when the missile is already on its target square, and PlanMove treats
    // the null result as a strike at once.
    const int n = int(std::sqrt(double(dx) * dx + double(dy) * dy) * 4.0 + 0.5);
    if (n <= 0) return nullptr;
    // The flight's speed comes with it, as for an aircraft's flight: a missile left at
    // velocity 0 would never leave its first square nor hit.
    unit->getMoveSpeed(int16_t(kMoveCostNormal));
    return new AirPath(unit, dx, dy, n / 4, unit->x, unit->y, unit->MoveTo_grid_x, unit->MoveTo_grid_y);
}

// Moves the bridge by one image per call, so it has to be called repeatedly until the prior orders
// are restored at either end.
void RunBridgeStep(UNITINFO* bridge) {
    SmartPointer keep(bridge);
    if (bridge->state == STATE_BRIDGE_RAISE) {
        if (bridge->image_index == bridge->image_index_max) {
            bridge->restorePriorOrders();
            return;
        }
        // Tested before the image changes, so a bridge changes lists once, on its first step up:
        // out of the ground cover and into the lists its raised flags select.
        if (!bridge->isBridgeRaised() && bridge->unit_type == kBridge) {
            gGroundCoverUnits.remove(bridge);
            AddUnitToLists(bridge, kRaisedBridgeFlags);
        }
        bridge->setImage(int16_t(bridge->image_index + 1));
        return;
    }
    if (bridge->state != STATE_BRIDGE_LOWER) return;
    // Checked on every lowering step: a sea unit on the square turns the bridge back to raising,
    // so it never closes onto a ship.
    if (FindUnitWithFlagsAt(bridge->grid_x, bridge->grid_y, kMobileSeaUnit)) {
        bridge->replaceOrders(ORDER_MOVE, STATE_BRIDGE_RAISE);
        return;
    }
    if (bridge->isBridgeRaised()) {
        bridge->setImage(int16_t(bridge->image_index - 1));
        return;
    }
    // Fully lowered, the bridge leaves the building and draw-order lists before it is entered
    // again with no flags, which undoes the listing made on raising.
    if (bridge->unit_type == kBridge) {
        gBuildingUnits.remove(bridge);
        gDrawOrderUnits.remove(bridge);
        AddUnitToLists(bridge, 0);
    }
    bridge->restorePriorOrders();
}
