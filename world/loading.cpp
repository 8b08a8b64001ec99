// The orders by which units change carriers visibly: landing, take-off, an air transport
// picking a unit up, a transport putting one down, and the shrinking and growing that show
// a unit going in or coming out; the end of an entry and the service delay in depots.
#include "world/loading.h"

#include <cstdio>

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "world/gamestate.h"
#include "world/carriers.h"
#include "world/coverage.h"
#include "world/explosions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/orderstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"

namespace {

/** Unit sound events and deferred sound requests. */
constexpr int32_t kSoundGoingIn = 9;
constexpr int32_t kSoundComingOut = 10;
constexpr int32_t kSoundSelected = 0;
constexpr int32_t kRequestTakenIn = 15;
constexpr int32_t kRequestPutDown = 16;
/** Infantry-like units and the APC show their standing images when put down. */
constexpr int16_t kApcImageBase = 8;

void busy(const UNITINFO* unit, const char* label) { MarkComputerTeamBusy(label, unit->team); }

bool isSelected(const UNITINFO* unit) { return gSelectedUnit.get() == unit; }

void playLocalSound(UNITINFO* unit, int32_t event) {
    if (unit->team == gLocalTeam) PlayUnitSound(unit, event, 0);
}

// The request has a single slot, so a second sound requested before the first is played replaces
// it.
void requestSound(UNITINFO* unit, int32_t event) {
    gDeferredUiUpdate.soundUnit = unit;
    gDeferredUiUpdate.soundEvent = event;
    gDeferredUiUpdate.soundFlag = 0;
    gDeferredUiUpdate.request(kDeferPlayUnitSound);
}

void refreshPanelOfSelected(const UNITINFO* unit) {
    if (isSelected(unit)) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

/** The local team's selected carrier shows its cargo menu: refreshed when open. */
void showCargoMenu(UNITINFO* carrier) {
    if (!isSelected(carrier) || carrier->team != gLocalTeam) return;
    if (IsTransportActivateMenuOpen()) {
        RefreshTransportActivateMenu();
    } else {
        OpenTransportActivateMenu(carrier);
    }
}

// The format must take a string and an integer in that order. Text beyond 127 characters is cut
// off by snprintf, and without cargo no message appears.
void showTransportMessage(const char* format, const UNITINFO* cargo) {
    if (!cargo) return;
    char text[128];
    std::snprintf(text, sizeof text, format, cargo->type().singularName, int(cargo->unit_id));
    ShowMessage(text, 0, 0, 0, 0);
}

UnitTask* currentTaskOf(const UNITINFO* unit) { return unit ? unit->getCurrentTask() : nullptr; }

/** A partner that died, fires, explodes or left the game meanwhile is not taken in. */
bool canBeTakenIn(const UNITINFO* partner) {
    // The alive test stands first, so orders and state are read only once it has passed.
    return IsUnitAlive(partner) && partner->orders != ORDER_FIRE && partner->state != STATE_EXPLODING;
}

/** The largest repair_delay among the units inside the carrier. */
int32_t longestWaitInside(const UNITINFO* carrier) {
    // Stays 0 when nobody waits inside, so the first unit to arrive queues behind nothing.
    int32_t longest = 0;
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits, &gBuildingUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            // Both tests are needed: parent_unit alone can also link units that are still on the
            // map, such as a transport and the partner it is about to pick up.
            if ((unit->status & kStatusOffMap) && unit->parent_unit.get() == carrier && unit->repair_delay > longest) {
                longest = unit->repair_delay;
            }
        }
    }
    return longest;
}

/** Shows the standing image of a unit that was put down. */
void showStandingImage(UNITINFO* unit) {
    // The picture is the facing angle added to the image base: an APC with angle 3 gets image 11,
    // an infantry unit with the same angle image 3.
    switch (unit->unit_type) {
    case kInfiltrator:
    case kInfantry:
    case kPsiSpawn:
    case kSpawn:
        unit->image_base = 0;
        unit->setImage(int16_t(unit->angle));
        break;
    case kApc:
        unit->image_base = kApcImageBase;
        unit->setImage(int16_t(unit->angle + kApcImageBase));
        break;
    default:
        break;
    }
}

}  // namespace

// A carrier without base values has capacity 0, so the room test in finishEntering fails and the
// unit comes back out.
int16_t CarrierCapacity(const UNITINFO* carrier) {
    const auto* values = carrier ? carrier->base_values.as<UnitValues>() : nullptr;
    return values ? values->storage : int16_t(0);
}

void BeginScaling(UNITINFO* unit, int32_t state) {
    playLocalSound(unit, state == STATE_GROW ? kSoundComingOut : kSoundGoingIn);
    unit->setOrders(ORDER_SCALE, state);
    unit->invalidateScreenRects();
}

// Called repeatedly until descendStep reports the ground. The landing order is then taken off
// before anything new is set, so the scale order lies over the orders from before the landing and
// not over the landing itself.
void RunLandingStep(UNITINFO* unit) {
    if (!unit->descendStep()) return;
    unit->restorePriorOrders();
    // A parent at touchdown means the unit landed in order to go inside. The entering mark set
    // here is what finishEntering later checks before it moves the unit into the carrier.
    if (unit->parent_unit.isNotNull()) {
        unit->setEntering(true);
        playLocalSound(unit, kSoundGoingIn);
        unit->setOrders(ORDER_SCALE, STATE_SHRINK);
        unit->invalidateScreenRects();
    } else {
        unit->resetOrders(ORDER_AWAIT, STATE_READY);
    }
    if (IsUnitVisibleToTeam(unit, gLocalTeam)) unit->invalidateScreenRects();
}

void HandleTakeOffOrder(UNITINFO* unit) {
    busy(unit, "Taking off");
    // The start state is switched over and the first climb step is made in the same call. A unit
    // in any state other than these two is left alone.
    if (unit->state == STATE_START) {
        unit->replaceOrders(ORDER_TAKE_OFF, STATE_TAKING_OFF);
    } else if (unit->state != STATE_TAKING_OFF) {
        return;
    }
    if (unit->climbStep()) unit->restorePriorOrders();
}

void HandleLoadOrder(UNITINFO* transport) {
    busy(transport, "Loading");
    switch (transport->state) {
    case STATE_START: {
        // Types with flying images go back to image base 0 before the descent begins.
        if (transport->type_flags2 & kFlyingImages) transport->setImageBase(0, transport->image_index_max);
        transport->replaceOrders(transport->orders, STATE_TAKING_IN);
        // The partner shrinks under its own scale order while the transport descends. No entering
        // mark is set for it here, so finishEntering stops early for such a partner and the
        // bookkeeping is left to TakeInPartner.
        if (auto* partner = transport->parent_unit.as<UNITINFO>(); IsUnitAlive(partner)) {
            playLocalSound(partner, kSoundGoingIn);
            partner->setOrders(ORDER_SCALE, STATE_SHRINK);
            partner->invalidateScreenRects();
        }
        TakeInPartner(transport);
        return;
    }
    case STATE_TAKING_IN:
        TakeInPartner(transport);
        return;
    case STATE_TAKEN_IN:
        PartnerTakenIn(transport);
        return;
    default:
        return;
    }
}

// Runs once per call of the load order and does nothing but descend until the transport is down;
// the transfer then happens in one go.
void TakeInPartner(UNITINFO* transport) {
    if (!transport->descendStep()) return;
    // The local pointer holds the partner while it is taken out of the square index and its links
    // change.
    SmartPointer held(transport->parent_unit);
    auto* partner = held.as<UNITINFO>();
    if (canBeTakenIn(partner)) {
        if (isSelected(transport)) requestSound(transport, kRequestTakenIn);
        partner->path.release();
        partner->waypoints.clear();
        partner->setParentUnit(transport);
        // The index finds a unit by its grid square, so it is removed while that square is still
        // the one it was added under. Footprints and maps are cleared before the off-map bit is
        // set; PutDownPartner mirrors this by clearing the bit before it adds the unit to the
        // maps.
        gUnitsBySquare.removeUnit(partner);
        // The path was released above, so a move order would have nothing left to follow.
        if (partner->orders == ORDER_MOVE) partner->restorePriorOrders();
        partner->removeFootprints();
        UpdateUnitMaps(partner, false);
        partner->setOffMap(true);
        if (IsLocalHumanTeam(partner->team)) {
            gMinimapDirty = 1;
            RecordUnitEvent(partner->team, partner, partner, kUnitEventBoarded);
        }
        // storage and the carried flags are changed together here and undone together in
        // PutDownPartner; changing one alone would leave the carrier's counts out of step with its
        // cargo.
        transport->storage = int16_t(transport->storage + 1);
        CountCarriedFlags(transport, partner, 1);
        if (transport->storage == CarrierCapacity(transport)) transport->cursor = 0;
        showCargoMenu(transport);
    }
    // The state advances even when the partner could not be taken in, so the transport climbs
    // again and the order ends instead of waiting on the ground.
    transport->replaceOrders(transport->orders, STATE_TAKEN_IN);
    refreshPanelOfSelected(transport);
}

void PartnerTakenIn(UNITINFO* transport) {
    if (!transport->climbStep()) return;
    transport->restorePriorOrders();
    // parent_unit served as the link to the partner for the length of the order. It is emptied
    // before the task is told, and the local copy carries the partner on to the task and the
    // message.
    SmartPointer partner(transport->parent_unit);
    transport->parent_unit.release();
    if (UnitTask* task = currentTaskOf(transport)) task->unitLoaded(transport, partner.as<UNITINFO>());
    if (isSelected(transport)) showTransportMessage("%s %i has been loaded\ninto air transport.", partner.as<UNITINFO>());
}

void HandleUnloadOrder(UNITINFO* transport) {
    // A paused game stops unloading entirely, and the team is not marked busy either.
    if (gGamePaused) return;
    busy(transport, "Unloading");
    switch (transport->state) {
    case STATE_START: {
        // When a hidden unit is revealed on the square, the state is left as it is, so the unload
        // is tried again on the next call.
        if (RevealHiddenUnitAt(transport->grid_x, transport->grid_y, 0, transport->team)) return;
        transport->unloadStep();
        return;
    }
    case STATE_PUTTING_DOWN:
        PutDownPartner(transport);
        return;
    case STATE_PUT_DOWN:
        PartnerPutDown(transport);
        return;
    case STATE_UNLOAD_CANCEL:
        busy(transport, "Unload cancel");
        transport->cancelUnload();
        return;
    default:
        return;
    }
}

void PutDownPartner(UNITINFO* transport) {
    if (!transport->descendStep()) return;
    // Held locally because the partner is still used at the end of the function, after its maps,
    // orders and possibly its team have changed.
    SmartPointer held(transport->parent_unit);
    auto* partner = held.as<UNITINFO>();
    if (!partner) {
        // Nothing to put down (the partner left the game meanwhile): the order ends.
        transport->replaceOrders(transport->orders, STATE_PUT_DOWN);
        return;
    }
    if (isSelected(transport)) requestSound(transport, kRequestPutDown);
    const uint8_t kind = gTeams[transport->team].kind;
    constexpr int16_t kCentre = kPixelsPerSquare / 2;
    // A computer team's cargo appears on the transport's own square, other cargo on the square
    // stored in its MoveTo fields. Half a square is added to reach the middle. The unit is moved
    // while still off the map, so the maps are updated for its new square and not for the one
    // where it boarded.
    if (kind == kTeamComputer) {
        PlaceUnitAtPixel(partner, int16_t(transport->grid_x * kPixelsPerSquare + kCentre),
                         int16_t(transport->grid_y * kPixelsPerSquare + kCentre));
        partner->setOffMap(false);
        UpdateUnitMaps(partner, true);
        partner->updateCombatFootprints();
        BeginScaling(partner, STATE_GROW);
    } else {
        PlaceUnitAtPixel(partner, int16_t(partner->MoveTo_grid_x * kPixelsPerSquare + kCentre),
                         int16_t(partner->MoveTo_grid_y * kPixelsPerSquare + kCentre));
        showStandingImage(partner);
        partner->setOffMap(false);
        UpdateUnitMaps(partner, true);
        partner->updateCombatFootprints();
        playLocalSound(partner, kSoundComingOut);
        partner->setOrders(ORDER_SCALE, STATE_GROW);
        partner->invalidateScreenRects();
    }
    // Outside real-time play a unit that was just put down can neither move nor shoot with what it
    // had left.
    if (gPlayMode != kPlayRealTime) {
        partner->speed = 0;
        partner->shots = 0;
    }
    if (IsLocalHumanTeam(partner->team)) {
        gMinimapDirty = 1;
        if (kind != kTeamComputer) RecordUnitEvent(partner->team, partner, partner, kUnitEventLeftCarrier);
    }
    // The guard keeps the count from going below 0, which would make the carrier appear to have
    // more room than its capacity.
    if (transport->storage > 0) transport->storage = int16_t(transport->storage - 1);
    CountCarriedFlags(transport, partner, -1);
    if (kind != kTeamComputer && kind != kTeamRemoteHuman) transport->dropPlacedUnit();
    transport->replaceOrders(transport->orders, STATE_PUT_DOWN);
    refreshPanelOfSelected(transport);
    // The team changes last, because the sound, the minimap test and the event above still need
    // the team the unit was carried under. The bit is cleared first so that the return happens
    // once. The capture is recorded for the transport's team.
    if (partner->status & kStatusReturnsToOriginalTeam) {
        partner->setStatusBits(kStatusReturnsToOriginalTeam, false);
        partner->changeTeam(partner->original_team);
        RecordUnitEvent(transport->team, partner, partner, kUnitEventCaptured);
    }
}

void PartnerPutDown(UNITINFO* transport) {
    const bool computer = gTeams[transport->team].kind == kTeamComputer;
    const bool aircraft = (transport->flags & kMobileAirUnit) != 0;
    // Ground carriers of other teams have not left the ground and go straight on. For aircraft and
    // for computer teams the rest waits until the climb is finished.
    if ((computer || aircraft) && !transport->climbStep()) return;
    transport->restorePriorOrders();
    SmartPointer partner(transport->parent_unit);
    transport->parent_unit.release();
    if (UnitTask* task = currentTaskOf(transport)) task->unitUnloaded(transport, partner.as<UNITINFO>());
    if (isSelected(transport) && (computer || aircraft)) {
        showTransportMessage("%s %i has been unloaded\nfrom air transport.", partner.as<UNITINFO>());
    }
    if (computer) return;
    // Units still listed for activation start the next unload order at once, so several can leave
    // after one another without a new command. Computer teams have already returned above and do
    // not chain unloads here.
    if (transport->activation_list && transport->activation_list->count() > 0) {
        transport->path.release();
        transport->issueOrders(ORDER_UNLOAD, STATE_START);
        EndSelectionPause();
    }
}

// One size step per call. Growing from 4 takes four calls to reach 0, and the fifth finds the unit
// at full size and finishes the order; shrinking from 0 to 4 likewise finishes on the fifth call.
void HandleScaleOrder(UNITINFO* unit) {
    busy(unit, "Scaling");
    unit->invalidateScreenRects();
    // Set ahead of the early returns below, so the flag is raised again on every step of such a
    // unit's scaling and not just on the last.
    if (unit->hasOrders(ORDER_STEAL) || unit->hasOrders(ORDER_DISABLE)) gCombatActive = 1;
    if (unit->state == STATE_GROW) {
        if (unit->scaler_adjust > kFullSize) {
            --unit->scaler_adjust;
            return;
        }
        // The earlier orders come back first, so the task that is told next finds the unit with
        // its own orders and not with the scale order.
        unit->restorePriorOrders();
        RecalculateTeamIncome(unit->team);
        if (UnitTask* task = currentTaskOf(unit)) task->addUnit(unit);
        unit->reportToTasks(true);
        // An aircraft makes its whole climb within this call instead of one step per call.
        if (unit->flags & kMobileAirUnit) {
            // Each climb step rises at least one pixel: the loop ends within the height.
            for (int guard = 0; guard <= kFlyingHeight && !unit->climbStep(); ++guard) {}
        }
        if (IsLocalHumanTeam(unit->team)) unit->lookForTarget();
    } else if (unit->state == STATE_SHRINK) {
        if (unit->scaler_adjust < kSmallestSize) {
            ++unit->scaler_adjust;
            return;
        }
        // finishEntering restores the prior orders itself, so nothing is restored here.
        unit->finishEntering();
    }
}

// Skips the remaining size steps. A growing unit is only set to full size; the next call of
// HandleScaleOrder then takes its finishing branch. A shrinking unit enters its carrier
// immediately.
void UNITINFO::finishScaling() {
    if (orders != ORDER_SCALE) return;
    if (state == STATE_GROW) {
        scaler_adjust = kFullSize;
        return;
    }
    scaler_adjust = kSmallestSize;
    finishEntering();
}

void UNITINFO::finishEntering() {
    // Keeps the unit alive to the end of the function, since completeTransfer can take it out of
    // the index or out of the game.
    SmartPointer keep(this);
    restorePriorOrders();
    // Without the entering mark there is no carrier to go into, as for a partner picked up by an
    // air transport. For a remote human's unit the result comes from the network, which calls
    // completeTransfer itself.
    if (!(status & kStatusEntering) || gTeams[team].kind == kTeamRemoteHuman) return;
    SmartPointer held(parent_unit);
    auto* carrier = held.as<UNITINFO>();
    // A carrier that was destroyed meanwhile (or a link that was dropped) lets the unit come
    // back out onto the map instead of losing it.
    const bool alive = IsUnitAlive(carrier);
    int kind = kTransferBackOut;
    // Going inside needs a living carrier of the same team with a free place. With capacity 6 and
    // storage 5 the unit goes in; with storage 6 it comes back out.
    if (alive && carrier->storage < CarrierCapacity(carrier) && carrier->team == team) kind = kTransferInside;
    completeTransfer(alive ? carrier : nullptr, kind);
    if (gRemotePlay) RMT_SendTransferDone(this, alive ? carrier : nullptr, kind);
    if (!alive) return;
    // A stationary carrier leaves the report to the unit's own tasks; for a mobile one the
    // carrier's task is told about its cargo.
    if (carrier->flags & kStationary) {
        reportToTasks(true);
    } else if (UnitTask* task = currentTaskOf(carrier)) {
        task->unitLoaded(carrier, this);
    }
}

// Carries out a result decided either by finishEntering or by a network message, so the kind
// cannot be taken to match the carrier passed in.
void UNITINFO::completeTransfer(UNITINFO* carrier, int kind) {
    SmartPointer keep(this);
    setEntering(false);
    // The inside branch reads and changes the carrier, so without one the unit is returned to the
    // map.
    if (kind == kTransferInside && !carrier) kind = kTransferBackOut;
    if (kind == kTransferGone) {
        RemoveUnitAndLeaveRubble(this, false);
    } else if (kind == kTransferBackOut) {
        restorePriorOrders();
        // Set in reverse order: the take-off goes on first and the scale order over it, so the
        // aircraft grows before it takes off.
        if (flags & kMobileAirUnit) setOrders(ORDER_TAKE_OFF, STATE_START);
        playLocalSound(this, kSoundComingOut);
        setOrders(ORDER_SCALE, STATE_GROW);
        invalidateScreenRects();
    } else {
        removeFootprints();
        UpdateUnitMaps(this, false);
        setOffMap(true);
        // The index still finds the unit here because grid_x and grid_y have not changed since it
        // was added.
        gUnitsBySquare.removeUnit(this);
        CountCarriedFlags(carrier, this, 1);
        carrier->storage = int16_t(carrier->storage + 1);
        // Only service buildings give the unit a waiting time, and only ground transports show
        // their cargo menu and record the boarding; other carriers need neither.
        if (IsServiceBuilding(carrier->unit_type)) {
            SetServiceDelay(this, carrier);
        } else if (IsGroundTransport(carrier->unit_type)) {
            showCargoMenu(carrier);
            if (team == gLocalTeam) RecordUnitEvent(team, this, this, kUnitEventBoarded);
        }
    }
    if (carrier) refreshPanelOfSelected(carrier);
    // A unit that went inside or is gone should not stay selected, so the interface is asked to
    // move the selection on.
    if (isSelected(this)) {
        PlayUnitSound(this, kSoundSelected, 0);
        gDeferredUiUpdate.request(kDeferAdvanceSelection | kDeferRefreshSelectedPanel);
    }
    invalidateScreenRects();
    gMinimapDirty = 1;
}

void UNITINFO::setStatusBits(uint16_t bits, bool on) {
    // Bits outside the mask keep their value: clearing 0x1000 in 0x1005 leaves 0x0005.
    status = on ? uint16_t(status | bits) : uint16_t(status & ~bits);
}

// Called after the unit was set off the map, so units inside the carrier can be found by that bit
// and their parent link.
void SetServiceDelay(UNITINFO* unit, UNITINFO* carrier) {
    const UnitValues* current = GetUnitValues(gTeams[unit->team], unit->unit_type);
    const auto* own = unit->base_values.as<UnitValues>();
    // A unit without base values counts as needing service. When the team has no current values
    // for the type, there is nothing to upgrade to, and hits and armor alone decide.
    const bool needsNothing = unit->hits >= unit->max_hits && own && unit->armor >= own->armor &&
                              (!current || own->isAtLeast(*current));
    if (needsNothing) {
        unit->repair_delay = gGameSpeed;
        return;
    }
    int32_t longest = longestWaitInside(carrier);
    // A longer delay the unit already carries is kept as the starting point: with 100 inside and
    // 150 of its own, it waits 150 plus one turn.
    if (unit->repair_delay > longest) longest = unit->repair_delay;
    int32_t delay = longest + kTicksPerTurn;
    if (delay > INT16_MAX) delay = INT16_MAX;  // a long queue waits as long as the field holds
    unit->repair_delay = int16_t(delay);
}
