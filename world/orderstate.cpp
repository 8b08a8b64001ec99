// The step driver of the world: ProcessAllUnits runs the game steps due now.
#include "world/orderstate.h"

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "world/gamestate.h"
#include "world/carriers.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitnet.h"

// Drives the world in steps: ProcessAllUnits works out how many are due, and each step walks five
// unit lists, taking a unit through message replay, real-time clocks and status checks before its
// orders are dispatched by number. The walk raises gActionHold, cleared beforehand, and in turn
// play the end of the step reads it to decide whether the fire queue and reactions may go on.
// Requests gathered in gDeferredUiUpdate are applied once after the steps. Separately, the frame
// meter turns recent pass times into a frame budget.
uint8_t gActionHold = 0;
uint8_t gCombatActive = 0;
uint8_t gIdleAnimationAllowance = kIdleAnimationsPerStep;
uint8_t gIdleAnimationsLeft = kIdleAnimationsPerStep;
uint32_t gStepSerial = 0;
uint32_t gFrameTimes[kFrameHistorySize] = {};
// Slot numbers of gFrameTimes, sorted from shortest to longest time. Once seeded it holds each
// slot exactly once between updates, which the removal and insertion in UpdateFrameRateMeter rely
// on.
int16_t gFrameTimeOrder[kFrameHistorySize] = {};
int16_t gFrameTimePos = 0;

namespace {

bool gFrameHistoryFilled = false;

/** Real-time turn length: this many seconds divided by the game speed. */
constexpr int32_t kRealTimeTurnScale = 1333;
/** Longest pass the frame budget counts, and its headroom bounds. */
constexpr uint32_t kMaxFrameMs = 1000;
constexpr uint32_t kMinHeadroomMs = 20;
constexpr uint32_t kMaxHeadroomMs = 33;
/** The position of the median in the sorted history. */
constexpr int kMedianPosition = 10;


bool isRealTime() { return gPlayMode == kPlayRealTime; }

/** Game states in which a network game still runs exactly one step per call. */
bool runsSingleStep(int32_t state) {
    return state == kGameStateLeaving || state == kGameStateSetup || state == kGameStateLoading ||
           state == kGameStateStartingUnits || state == kGameStateStartChosen;
}

/** Steps every unit of the list once. The walk keeps the current node alive; when a step
 *  took nodes out of the list, it follows their links forward to the first node still in
 *  it, so removals of the stepped unit or of any other unit neither end the walk nor step a
 *  removed unit. A unit that moved to another list is not stepped twice in one step. */
void stepList(const SmartList& list) {
    SmartPointer node(list.head());
    while (node.isNotNull()) {
        auto* current = node.as<ListNode>();
        if (current->owner() == &list) {
            auto* unit = current->item.as<UNITINFO>();
            if (unit->stepped_in != gStepSerial) {
                // Stamped before ProcessUnit runs, so a unit that its own orders move into a later
                // list is already marked when that list is walked.
                unit->stepped_in = gStepSerial;
                SmartPointer keep(unit);
                ProcessUnit(unit);
            }
        }
        SmartPointer next(current->next);
        while (next.isNotNull() && next.as<ListNode>()->owner() != &list) {
            SmartPointer further(next.as<ListNode>()->next);
            next = further;
        }
        node = next;
    }
}

/** Runs the unit events of the step in queue order, then empties the queue. */
void runUnitEvents() {
    // The link is read after execute(), so an event that gets linked in behind the running one
    // still runs before the queue is cleared.
    for (SmartPointer node(gUnitEvents.head()); node.isNotNull(); node = node.as<ListNode>()->next) {
        node.as<ListNode>()->item.as<UnitEvent>()->execute();
    }
    gUnitEvents.clear();
}

/** The part of a step after the unit walk: economy, fire queue, reactions. */
void finishStep() {
    if (isRealTime()) {
        if (gGamePaused) return;
        UpdateWind(gGameSpeed);
        for (int team = 0; team < kPlayerTeamCount; ++team) {
            if (gTeams[team].kind != kTeamNone) UpdateTeamStores(team);
        }
        TickVictoryCountdown();
    }
    if (gGamePaused) return;
    if (!isRealTime() && gActionHold) return;  // a shot or explosion finishes first
    ServeFireQueue();
    if (!isRealTime() && gFireQueue.count() > 0) return;
    if (gSettings.getInt(kSettingDisableFire) == 0) RunReactionCheck();
}

void runStep() {
    ++gStepSerial;
    if (gRemotePlay) RMT_Poll();
    gIdleAnimationAllowance = kIdleAnimationsPerStep;
    ClearComputerTeamsBusy();
    for (SmartPointer& engager : gPendingEngagers) engager.release();
    gActionHold = 0;
    gCombatActive = 0;
    if (isRealTime() && !gGamePaused) {
        for (int team = 0; team < kTeamSlotCount; ++team) UpdateTeamMining(team, gGameSpeed);
    }
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits}) {
        stepList(*list);
    }
    finishStep();
    runUnitEvents();
    gIdleAnimationsLeft = gIdleAnimationAllowance;
}

/** The real-time clocks of a unit; false when the unit's step ends here. */
bool runRealTimeClocks(UNITINFO* unit) {
    // A false result makes ProcessUnit return at once, so a frozen unit or dissipated gas cloud
    // also misses its orders and its fireDelayStep.
    if (unit->freezeStep(gGameSpeed)) return false;
    unit->processBuildTurn(gGameSpeed);
    unit->disableStep(gGameSpeed);
    for (int16_t& spotted : unit->spotted_by) {
        // Counts down by the game speed and stops at zero: at speed 10, 25 becomes 15, then 5,
        // then 0.
        spotted = spotted > gGameSpeed ? int16_t(spotted - gGameSpeed) : int16_t(0);
    }
    unit->infectionStep(gGameSpeed);
    if (unit->unit_type == kGasCloud && unit->dissipateStep(gGameSpeed)) return false;
    unit->regenerate(gGameSpeed);
    return true;
}

void busy(const UNITINFO* unit, const char* label) { MarkComputerTeamBusy(label, unit->team); }

/** The move states of orders 2, 22 and 25. */
void runMoveStates(UNITINFO* unit) {
    // Handled ahead of the switch so that a received path leads through STATE_GO to startMoving
    // within the same step.
    if (unit->state == STATE_PATH_RECEIVED) {
        unit->releaseFromSquare();
        unit->replaceOrders(unit->orders, STATE_GO);
    }
    switch (unit->state) {
    case STATE_START:
    case STATE_ROUTE_START:
    case STATE_PLAN_NEAR:
        if (IsUnitVisibleToTeam(unit, gLocalTeam) &&
            (gSelectedUnit.get() == unit || gShowRangeCircles || gShowScanCircles)) {
            InvalidateMapView();
        }
        // A false result ends the step. PlanMove has by then dropped the old path, and the unit
        // waits in STATE_WAIT_PATH if a request went out or its team is a remote human.
        if (!PlanMove(unit)) return;
        [[fallthrough]];
    case STATE_GO:
        if (gGamePaused || !unit->startMoving()) return;
        [[fallthrough]];
    case STATE_MOVING:
    case STATE_FINISH_STEP:
        busy(unit, "Moving");
        if (!gGamePaused) unit->moveStep();
        return;
    case STATE_READY:
    case STATE_ARRIVED_NEAR:
    case STATE_ROUTE:
    case STATE_WAIT_PATH:
        if (!gGamePaused && !CheckPursuitTarget(unit)) AnimateIdleUnit(unit);
        return;
    case STATE_HALT:
        unit->pursuit_target.release();
        unit->haltMovement(false, 20);
        return;
    case STATE_BRIDGE_RAISE:
    case STATE_BRIDGE_LOWER:
        RunBridgeStep(unit);
        return;
    case STATE_NEXT_WAYPOINT:
        PlanNextWaypoint(unit);
        return;
    default:
        return;
    }
}

/** The fire states of orders 3. */
void runFireStates(UNITINFO* unit) {
    switch (unit->state) {
    case STATE_START:
        // The unit is queued once, since its state becomes STATE_FIRE_QUEUED, which has no case
        // here; it then does nothing until its state is changed from outside this switch.
        gFireQueue.append(unit);
        unit->FireOn_grid_x = unit->MoveTo_grid_x;
        unit->FireOn_grid_y = unit->MoveTo_grid_y;
        unit->replaceOrders(ORDER_FIRE, STATE_FIRE_QUEUED);
        return;
    case STATE_RESUME: {
        constexpr int32_t kFireSoundEvent = 11;
        unit->replaceOrders(ORDER_FIRE, STATE_GO);
        if (gSelectedUnit.get() == unit) {
            gDeferredUiUpdate.soundUnit = unit;
            gDeferredUiUpdate.soundEvent = kFireSoundEvent;
            gDeferredUiUpdate.request(kDeferPlayUnitSound);
        }
    }
        [[fallthrough]];
    case STATE_GO:
        // Raised even while the unit is still turning, so that in turn play finishStep does not
        // serve the fire queue during such a step.
        gActionHold = 1;
        if (!gGamePaused && !TurnTowardTarget(unit)) return;
        [[fallthrough]];
    case STATE_AIMED:
    case STATE_SHOOTING:
        gMinimapDirty = 1;
        gActionHold = 1;
        if (!gGamePaused) unit->fireStep();
        return;
    default:
        return;
    }
}

}  // namespace

void ProcessAllUnits() {
    const uint32_t now = GetTicks();
    uint32_t steps = 1;
    if (gRemotePlay && !runsSingleStep(gGameState)) {
        // Unsigned subtraction stays right when the tick counter wraps. Were kStepMs 50, 130 ms
        // would give 2 steps and set the start tick 30 ms back, so the remainder counts next time;
        // 30 ms would give no step.
        const uint32_t elapsed = now - gFrameStartTick;
        steps = elapsed / kStepMs;
        gFrameStartTick = now - elapsed % kStepMs;
    } else {
        gFrameStartTick = now;
    }
    for (uint32_t i = 0; i < steps; ++i) runStep();
    gDeferredUiUpdate.apply();

    if (gGameState == kGameStateTurnInPlay && isRealTime() && !gGamePaused && !gInKeepAlive && gGameSpeed > 0) {
        // At speed 10 a turn lasts 1333 / 10 = 133 seconds, so 400 elapsed seconds give 400 / 133
        // + 1 = turn 4. Above speed 1333 the quotient is 0, which the next test keeps out of the
        // division.
        const int32_t turnSeconds = kRealTimeTurnScale / gGameSpeed;
        if (turnSeconds > 0) {
            gTurnNumber = gGameClock.elapsedSeconds() / turnSeconds + 1;
            CheckGameOver(gTurnNumber, 0, 0);
        }
    }
}

void ProcessUnit(UNITINFO* unit) {
    ReplayPendingMessage(unit);
    unit->message_applied = 0;
    // Comes before the frozen, disabled and off-map checks, so a missile or explosion holds up
    // turn play whatever its status.
    if ((unit->flags & kMissileUnit) || unit->state == STATE_EXPLODING) {
        gActionHold = 1;
        gCombatActive = 1;
    }
    const bool runningClock = isRealTime() && !gGamePaused;
    if (runningClock && !runRealTimeClocks(unit)) return;
    if (unit->status & kStatusRefresh) unit->refreshBonuses();
    // Needed besides freezeStep because the clocks do not run in turn play or during a pause.
    if (unit->status & kStatusFrozen) return;
    if (!gGamePaused && unit->showing_damage) unit->animateDamage(isRealTime() ? gGameSpeed : int16_t(0));

    // The branches exclude one another: a disabled unit only idles, even off the map, and an
    // off-map unit does not reach its orders.
    if (unit->status & kStatusDisabled) {
        AnimateIdleUnit(unit);
    } else if (unit->status & kStatusOffMap) {
        if ((unit->flags & kStationary) && (unit->status & kStatusBeingBuilt)) {
            RevealFinishedBuilding(unit);
        } else if (runningClock) {
            const UNITINFO* parent = unit->parent_unit.as<UNITINFO>();
            if (parent && IsServiceBuilding(parent->unit_type)) unit->serviceInParent(gGameSpeed);
        }
    } else {
        if (!gGamePaused && gSettings.getInt(kSettingEffects) != 0) {
            if (unit->type_flags2 & kAnimatedEveryStep) unit->animateFrames();
            if (unit->hits > 0 && (unit->flags & kSpinningTurret)) unit->spinTurret();
        }
        // Orders such as the explode order take the unit out of the lists. This reference ends
        // with the block, so the fireDelayStep below depends on one held by the caller, as
        // stepList does.
        SmartPointer keep(unit);
        ProcessUnitOrders(unit);
    }
    if (runningClock) unit->fireDelayStep(gGameSpeed);
}

void ProcessUnitOrders(UNITINFO* unit) {
    switch (unit->orders) {
    case ORDER_AWAIT:
        HandleAwaitOrder(unit);
        return;
    case ORDER_MOVE:
    case ORDER_MOVE_TO_ENTER:
    case ORDER_PURSUE:
        runMoveStates(unit);
        return;
    case ORDER_FIRE:
        busy(unit, "Firing");
        gCombatActive = 1;
        runFireStates(unit);
        return;
    case ORDER_BUILD:
        HandleBuildOrder(unit);
        return;
    case ORDER_ACTIVATE:
        HandleActivateOrder(unit);
        return;
    case ORDER_POWER_ON:
        // The prior orders come back first, so the power order lasts a single step and powerUp
        // runs with the restored orders in place.
        unit->restorePriorOrders();
        if (!(unit->status & kStatusPowerOn)) unit->powerUp();
        AnimateIdleUnit(unit);
        return;
    case ORDER_POWER_OFF:
        unit->restorePriorOrders();
        if (unit->status & kStatusPowerOn) unit->powerDown();
        AnimateIdleUnit(unit);
        return;
    case ORDER_EXPLODE:
        HandleExplodeOrder(unit);
        return;
    case ORDER_UNLOAD:
        HandleUnloadOrder(unit);
        return;
    case ORDER_CLEAR:
        HandleClearOrder(unit);
        return;
    case ORDER_LAND:
        busy(unit, "Landing");
        if (unit->state == STATE_START) {
            unit->replaceOrders(ORDER_LAND, STATE_LANDING);
            RunLandingStep(unit);
        } else if (unit->state == STATE_LANDING) {
            RunLandingStep(unit);
        }
        return;
    case ORDER_TAKE_OFF:
        HandleTakeOffOrder(unit);
        return;
    case ORDER_LOAD:
        HandleLoadOrder(unit);
        return;
    case ORDER_REPAIR:
        if (gGamePaused) return;
        busy(unit, "Repairing");
        if (unit->state == STATE_START) {
            unit->startRepair();
        } else {
            unit->repairStep();
        }
        return;
    case ORDER_RELOAD:
        busy(unit, "Reloading");
        return;
    case ORDER_HALT_BUILD:
    case ORDER_BUILD_WAITING:
        if (unit->state != STATE_STOP_BUILD) return;
        busy(unit, "Build halting");
        // One call serves both orders: the argument is true for order 17 and false for order 26.
        unit->stopBuild(unit->orders == ORDER_HALT_BUILD);
        return;
    case ORDER_SCALE:
        HandleScaleOrder(unit);
        return;
    case ORDER_POSITION_TAPE:
        unit->placeTape();
        return;
    case ORDER_STEAL:
    case ORDER_DISABLE:
        gCombatActive = 1;
        return;
    case ORDER_UPGRADE:
        unit->startUpgrade();
        return;
    case ORDER_LAY_MINES:
        HandleLayMinesOrder(unit);
        return;
    default:
        return;  // orders 1, 16 and unknown numbers do nothing
    }
}

void ResetFrameRateMeter() {
    gFrameHistoryFilled = false;
    gFrameTimePos = 0;
    gFrameBudgetMs = kStartFrameBudgetMs;
}

void UpdateFrameRateMeter() {
    if (!gFrameHistoryFilled) {
        for (int i = 0; i < kFrameHistorySize; ++i) {
            gFrameTimes[i] = uint32_t(kMinFrameBudgetMs);
            gFrameTimeOrder[i] = int16_t(i);
        }
        gFrameHistoryFilled = true;
    }
    // Take the slot out of the order.
    int at = 0;
    while (at < kFrameHistorySize && gFrameTimeOrder[at] != gFrameTimePos) ++at;
    // Closes the gap and leaves the last entry stale until the insertion below overwrites it;
    // hence the search for a place stops one short of the end.
    for (int i = at; i < kFrameHistorySize - 1; ++i) gFrameTimeOrder[i] = gFrameTimeOrder[i + 1];

    // Measured from the tick ProcessAllUnits stored, so in network play dt also includes the
    // remainder carried over from the last steps.
    uint32_t dt = TicksSince(gFrameStartTick);
    if (dt > kMaxFrameMs) dt = kMaxFrameMs;
    gFrameTimes[gFrameTimePos] = dt;

    int place = kFrameHistorySize - 1;
    for (int i = 0; i < kFrameHistorySize - 1; ++i) {
        if (gFrameTimes[gFrameTimeOrder[i]] >= dt) {
            place = i;
            break;
        }
    }
    for (int i = kFrameHistorySize - 1; i > place; --i) gFrameTimeOrder[i] = gFrameTimeOrder[i - 1];
    gFrameTimeOrder[place] = gFrameTimePos;
    gFrameTimePos = int16_t((gFrameTimePos + 1) % kFrameHistorySize);

    // Half as much again as this pass, kept within 20 to 33 ms: dt 10 gives 20, dt 16 gives 24 and
    // dt 40 gives 33.
    uint32_t headroom = dt * 3 / 2;
    if (headroom < kMinHeadroomMs) headroom = kMinHeadroomMs;
    if (headroom > kMaxHeadroomMs) headroom = kMaxHeadroomMs;
    uint32_t budget = gFrameTimes[gFrameTimeOrder[kMedianPosition]] + headroom;
    // Keeps a slow median from inflating the budget after a quick pass: with dt 10 and median 40,
    // 40 + 20 = 60 is cut to 43. From 33 ms up the limit is twice dt, so dt 40 and median 100 give
    // 80, not 133. Both limits meet at 66.
    if (dt < kMaxHeadroomMs && dt + kMaxHeadroomMs < budget) budget = dt + kMaxHeadroomMs;
    if (dt >= kMaxHeadroomMs && 2 * dt < budget) budget = 2 * dt;
    if (budget < uint32_t(kMinFrameBudgetMs)) budget = uint32_t(kMinFrameBudgetMs);
    gFrameBudgetMs = int32_t(budget);
}
