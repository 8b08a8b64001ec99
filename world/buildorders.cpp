// The order-machine side of building: which step runs in which state of the build (4).
#include "world/buildorders.h"

#include "world/computerplayer.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/building.h"
#include "world/coverage.h"
#include "world/explosions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitmovement.h"
#include "world/unitpath.h"

namespace {

// This bit, like the disabled and frozen ones, stops a factory's animation without touching its
// frame or delay.
constexpr uint16_t kStatusOutOfAction = 0x2000;
// Marks a held unit that changes to its original_team when PlaceHeldUnit puts it on the map.
constexpr uint16_t kStatusReturnToOriginalTeam = 0x1000;
/** Frame delays of a working factory and of a working Constructor or Bulldozer. */
constexpr uint8_t kFactoryFrameDelay = 24;
constexpr uint8_t kBuilderFrameDelay = 5;
constexpr uint8_t kSmallestScale = 4;
constexpr int32_t kSoundWorking = 8;
constexpr int32_t kSoundGrow = 10;
constexpr int32_t kSoundStop = 16;
constexpr int kEventGaveUpBuild = 72;
/** Pixels from a large building's anchor square centre to its block centre. */
constexpr int16_t kLargeCentreOffset = 31;

bool effectsOn() { return gSettings.getInt(kSettingEffects) != 0; }
// The kSwitchablePower flag is how this code tells a factory, which sets new units down around
// itself, from a mobile builder, which has to leave the finished building.
bool isWorkingBuilding(const UNITINFO* unit) { return (unit->type_flags2 & kSwitchablePower) != 0; }
void busy(const UNITINFO* unit, const char* label) { MarkComputerTeamBusy(label, unit->team); }
void redraw(const UNITINFO* unit) { InvalidateMapArea(unit->image_rect, unit->z); }

bool isRoadType(int32_t type) { return type == kRoad || type == kAlienRoad; }
// For these types ClearSiteUnits gets false as its last argument in WalkToBuildSite, where other
// types pass true.
bool isUnderBuilderType(int32_t type) {
    return isRoadType(type) || type == kBridge || type == kAlienBridge || type == kWaterPlatform || type == kPlatform;
}
bool isTransportType(int32_t type) {
    return type == kApc || type == kSeaTransport || type == kAirTransport || type == kAlienSeaTransport || type == kAlienAirTransport;
}

/** The working factory's frames: image_base + 1 up to image_index_max. */
void animateFactory(UNITINFO* unit) {
    if (gGamePaused || !effectsOn() || !isWorkingBuilding(unit)) return;
    if (unit->status & (kStatusDisabled | kStatusFrozen | kStatusOutOfAction)) return;
    // The delay counts down to zero before a frame changes, so a reset to 24 gives 24 waiting
    // calls and a new frame on the 25th.
    if (unit->animation_delay > 0) {
        --unit->animation_delay;
        return;
    }
    unit->animation_delay = kFactoryFrameDelay;
    unit->image_index = int16_t(unit->image_index + 1);
    // The wrap skips image_base itself, which PlaceHeldUnit uses as the resting frame of a factory
    // with empty storage.
    if (unit->image_index > unit->image_index_max) unit->image_index = int16_t(unit->image_base + 1);
}

/** The builder gives up its path, prior orders and build list and waits in (4, 28). */
void giveUpBuilding(UNITINFO* unit) {
    unit->path.release();
    unit->waypoints.clear();
    // The list may have no storage behind it, so its data pointer is tested before the clear.
    if (unit->build_list.data()) unit->build_list.data()->clear();
    unit->leaveGroup();
    unit->resetOrders(ORDER_BUILD, STATE_BUILT);
    // The event goes out after the local path, list and orders are reset, and only in remote play.
    if (gRemotePlay) RMT_SendUnitEvent(unit, kEventGaveUpBuild);
}

/** Activate state 8: the builder has stepped off; it moves on and the building waits for
 *  it to leave. */
void leaveFinishedBuilding(UNITINFO* unit) {
    ClearSiteUnits(unit->grid_x, unit->grid_y, false, false, false);
    unit->restorePriorOrders();
    // The first restore drops the activate order. If a build order then surfaces it is dropped
    // too, so the move is not laid over a build that is already finished.
    if (unit->orders == ORDER_BUILD) unit->restorePriorOrders();
    unit->setOrders(ORDER_MOVE, STATE_START);
    SmartPointer building = unit->parent_unit;
    // The link is turned round: the builder pointed at the building, now the building points at
    // the builder. RevealFinishedBuilding reads it to see whether the builder is still on the
    // site. The local pointer holds the building while the builder's own link is released.
    if (auto* built = building.as<UNITINFO>()) built->parent_unit = unit;
    unit->parent_unit.release();
}

bool standsOn(const UNITINFO* unit, const UNITINFO* building) {
    UnitRect squares;
    building->getSquareRect(&squares);
    // Right and bottom are exclusive: left 10 and right 12 cover columns 10 and 11.
    return unit->grid_x >= squares.left && unit->grid_x < squares.right && unit->grid_y >= squares.top &&
           unit->grid_y < squares.bottom;
}

}  // namespace

// Runs one step of the build order for the current state. The steps change the state themselves,
// so the next call carries on from there; while paused, the start, movement and working steps do
// nothing beyond marking the team busy.
void HandleBuildOrder(UNITINFO* unit) {
    switch (unit->state) {
    case STATE_START:
        busy(unit, "Build start");
        if (!gGamePaused) unit->startNextBuild();
        return;
    case STATE_WAIT_RESOURCES:
        if (!gGamePaused) unit->startNextBuild();
        return;
    case STATE_READY:
        animateFactory(unit);
        return;
    case STATE_GO:
        // The first movement step is taken in the same call, but only if startMoving reports
        // success.
        if (unit->startMoving()) {
            busy(unit, "Moving");
            if (!gGamePaused) unit->moveStep();
        }
        return;
    case STATE_MOVING:
        busy(unit, "Moving");
        if (!gGamePaused) unit->moveStep();
        return;
    case STATE_WORKING:
        if (gGamePaused) return;
        if (effectsOn() && IsConstructorType(unit->unit_type)) {
            if (unit->animation_delay > 0) {
                --unit->animation_delay;
            } else {
                unit->image_index = int16_t(unit->image_index + 1);
                // Constructors wrap to turret_image_base, not to image_base + 1 as a factory does.
                if (unit->image_index > unit->image_index_max) unit->image_index = unit->turret_image_base;
                unit->animation_delay = kBuilderFrameDelay;
            }
        }
        RequestSelectedUnitSound(unit, kSoundWorking);
        return;
    case STATE_STOP_BUILD:
    case STATE_CANCEL_BUILD:
        busy(unit, "Build cancel");
        // Both states share this step; the argument is true for a stop and false for a cancel.
        unit->stopBuild(unit->state == STATE_STOP_BUILD);
        return;
    case STATE_REMOVE:
        busy(unit, "Exploding");
        RemoveUnitAndLeaveRubble(unit, false);
        return;
    case STATE_BUILT:
        // A path still attached to a land builder means it has another site to reach, so it walks
        // on and is not set beside its partner.
        if ((unit->flags & kMobileLandUnit) && unit->path.isNotNull()) {
            WalkToBuildSite(unit);
            return;
        }
        AnimateIdleUnit(unit);
        // The parent link joins builder and new unit. A factory places the partner around itself;
        // otherwise the partner places this unit around itself.
        if (UNITINFO* partner = unit->parent_unit.as<UNITINFO>()) {
            if (isWorkingBuilding(unit)) {
                unit->placeAroundSelf(partner);
            } else {
                // This extra reference keeps the partner alive during the call even if the
                // placement drops the unit's link to it.
                SmartPointer keep(partner);
                partner->placeAroundSelf(unit);
            }
        }
        return;
    default:
        return;
    }
}

// Decides whether a builder goes on to its next site. It needs a list entry, storage for the whole
// build and a path ending somewhere other than its own square; failing one of these it gives up.
void WalkToBuildSite(UNITINFO* unit) {
    if (unit->build_list.count() == 0) {
        giveUpBuilding(unit);
        return;
    }
    const int32_t type = unit->getCurrentBuildType();
    const int16_t turns = GetBuildTurns(type, unit->team);
    unit->restorePriorOrders();
    // The whole build must be covered before setting off: at 4 a turn for 6 turns the cost is 24,
    // so a storage of 23 gives up and 24 goes on.
    const int32_t cost = GetBuildCostPerTurn(unit->unit_type, type, 1) * turns;
    const UnitPath* path = unit->path.as<UnitPath>();
    // Without a path the end becomes (-1, -1), so the comparison with the builder's square does
    // not end the build and storage decides.
    const int16_t endX = path ? path->x_end : int16_t(-1);
    const int16_t endY = path ? path->y_end : int16_t(-1);
    if (unit->storage < cost || (unit->grid_x == endX && unit->grid_y == endY)) {
        giveUpBuilding(unit);
        return;
    }
    ClearSiteUnits(unit->grid_x, unit->grid_y, false, false, !isUnderBuilderType(type));
    unit->setOrders(ORDER_BUILD, STATE_GO);
}

void HandleActivateOrder(UNITINFO* unit) {
    if (gGamePaused) return;
    busy(unit, "Activation");
    switch (unit->state) {
    case STATE_READY:
        if (unit->parent_unit.isNotNull()) PlaceHeldUnit(unit);
        return;
    case STATE_MOVING:
        if (const UNITINFO* building = unit->parent_unit.as<UNITINFO>()) redraw(building);
        // Only a large site has a middle that the builder must step out of first.
        if (IsEngineerType(unit->unit_type) || !IsLargeType(unit->parent_unit.isNotNull()
                                                               ? unit->parent_unit.as<UNITINFO>()->unit_type
                                                               : -1)) {
            // The state moves to working first because leaveFinishedBuilding begins by dropping
            // the activate order.
            unit->replaceOrders(ORDER_ACTIVATE, STATE_WORKING);
            leaveFinishedBuilding(unit);
            return;
        }
        unit->replaceOrders(ORDER_ACTIVATE, STATE_WORKING);
        // The tape order is laid over an activate order already set to working, so once the tape
        // order gives way, the working case sends the builder off.
        unit->setOrders(ORDER_POSITION_TAPE, STATE_TAPE_OUT);
        return;
    case STATE_WORKING:
        leaveFinishedBuilding(unit);
        return;
    default:
        return;
    }
}

// Puts the unit held in parent_unit onto the holder's target square, or into the air from the
// holder's own square. The holder's count, frame and next build are settled first, then the unit
// is placed and given its grow order.
void PlaceHeldUnit(UNITINFO* holder) {
    SmartPointer held = holder->parent_unit;
    auto* unit = held.as<UNITINFO>();
    // The target is copied before the holder's orders are restored, so the placement does not
    // depend on what that restore does to it.
    const int16_t tx = holder->MoveTo_grid_x;
    const int16_t ty = holder->MoveTo_grid_y;
    holder->restorePriorOrders();
    if (!unit) return;
    const bool aircraft = (unit->flags & kMobileAirUnit) != 0;
    // A hidden unit found on the target ends the attempt here, before storage or the parent link
    // change, so the unit stays held. Aircraft skip the test as they do not land on the target.
    if (!aircraft && RevealHiddenUnitAt(tx, ty, 0, holder->team)) return;

    if (holder->storage > 0) --holder->storage;
    holder->parent_unit.release();
    if (isWorkingBuilding(holder) && holder->storage == 0) holder->image_index = holder->image_base;
    if (holder->orders == ORDER_BUILD) holder->restorePriorOrders();
    // Remaining list entries start at once, after the parent link was released and so is free for
    // the next unit.
    if (holder->build_list.count() > 0) {
        holder->setOrders(ORDER_BUILD, STATE_START);
        holder->startNextBuild();
    }
    unit->setOffMap(false);

    if (aircraft) {
        // It takes off from the holder's square: it stands in the square index there.
        gUnitsBySquare.removeUnit(unit);
        gUnitsBySquare.addUnit(unit, false);
        unit->parent_unit.release();
        // The grow order set further down goes on top of this one, so the aircraft grows first and
        // then moves.
        unit->setOrders(ORDER_MOVE, STATE_START);
        UpdateUnitMaps(unit, true);
    } else {
        const int16_t offset = (unit->flags & kBuilding) ? kLargeCentreOffset : 0;
        // Half a square is added to reach the centre: square 3 gives three and a half squares of
        // pixels. A large building is shifted further, to the middle of its block.
        PlaceUnitAtPixel(unit, int16_t(tx * kPixelsPerSquare + kPixelsPerSquare / 2 + offset),
                         int16_t(ty * kPixelsPerSquare + kPixelsPerSquare / 2 + offset));
        if (unit->unit_type == kApc) {
            unit->image_index = int16_t(unit->image_base + 8);
        } else if (unit->unit_type == kInfiltrator || unit->unit_type == kInfantry || unit->unit_type == kPsiSpawn || unit->unit_type == kSpawn) {
            unit->image_index = unit->image_base;
        }
        // Only units that move on sea but not on land need the bridges on the target square
        // raised; amphibious ones are left out.
        if ((unit->flags & kMobileSeaUnit) && !(unit->flags & kMobileLandUnit)) {
            for (ListNode* node = gUnitsBySquare.firstUnitAt(tx, ty); node; node = node->nextNode()) {
                auto* bridge = node->item.as<UNITINFO>();
                if (bridge->unit_type == kBridge || bridge->unit_type == kAlienBridge) bridge->setOrders(ORDER_MOVE, STATE_BRIDGE_RAISE);
            }
        }
        UpdateUnitMaps(unit, true);
        // A destination other than the placement square means the unit still has somewhere to go.
        if (unit->MoveTo_grid_x != tx || unit->MoveTo_grid_y != ty) unit->setOrders(ORDER_MOVE, STATE_START);
    }

    if (unit->team == gLocalTeam) {
        gDeferredUiUpdate.soundUnit = unit;
        gDeferredUiUpdate.soundEvent = kSoundGrow;
        gDeferredUiUpdate.soundFlag = 0;
        gDeferredUiUpdate.request(kDeferPlayUnitSound);
    }
    // The small scale must be in place before the grow order and the redraw, or the unit would
    // first show at its earlier scale.
    unit->scaler_adjust = kSmallestScale;
    unit->setOrders(ORDER_SCALE, STATE_GROW);
    redraw(unit);

    if (UnitTask* task = holder->getCurrentTask(); task && isTransportType(holder->unit_type)) {
        // Outside real-time play the unloaded unit has its speed and shots set to zero before the
        // task hears of it.
        if (gPlayMode != kPlayRealTime) {
            unit->speed = 0;
            unit->shots = 0;
        }
        task->unitUnloaded(holder, unit);
    }
    if (gSelectedUnit.get() == unit) {
        gDeferredUiUpdate.unit = unit;
        gDeferredUiUpdate.request(kDeferSelectHeldUnit);
        if (gShowRangeCircles || gShowScanCircles) InvalidateMapView();
    } else if (gSelectedUnit.get() == holder) {
        // The stop sound is for a selected factory with no further build under way; one that began
        // its next entry above stays silent here.
        if (isWorkingBuilding(holder) && holder->orders != ORDER_BUILD) RequestSelectedUnitSound(holder, kSoundStop);
        gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    }
    redraw(holder);
    if (unit->status & kStatusReturnToOriginalTeam) {
        // The bit is cleared before the team changes, so a later placement does not repeat the
        // change.
        unit->status &= uint16_t(~kStatusReturnToOriginalTeam);
        unit->changeTeam(unit->original_team);
        RecordUnitEvent(holder->team, unit, unit, kUnitEventCaptured);  // the unit names its new team
    }
}

void HandleClearOrder(UNITINFO* unit) {
    switch (unit->state) {
    case STATE_START:
        busy(unit, "Clear start");
        unit->startNextClearing();
        return;
    case STATE_GO:
        if (gGamePaused || !effectsOn()) return;
        if (unit->animation_delay > 0) {
            --unit->animation_delay;
            return;
        }
        // Steps of 8 keep the image matched to the unit's angle. With turret_image_base 8, angle 3
        // and 24 images, the frames run 11, 19, then back to 11, since 27 is out of range.
        if (unit->image_index + 8 < unit->total_images) {
            unit->image_index = int16_t(unit->image_index + 8);
        } else {
            unit->image_index = int16_t(unit->turret_image_base + unit->angle);
        }
        unit->animation_delay = kBuilderFrameDelay;
        return;
    case STATE_RESUME:
        busy(unit, "Clear resume");
        unit->resumeClearing();
        return;
    default:
        return;
    }
}

// Each state finishes within one call: laying_state is set, the square is worked if needed, and
// the prior orders return straight away.
void HandleLayMinesOrder(UNITINFO* unit) {
    busy(unit, "lay mines");
    switch (unit->state) {
    case STATE_MINES_STOP:
        unit->laying_state = 0;
        break;
    case STATE_MINES_PLACE:
        unit->laying_state = 2;
        unit->layMineHere();
        break;
    case STATE_MINES_REMOVE:
        unit->laying_state = 1;
        unit->liftMineHere();
        break;
    default:
        break;
    }
    unit->restorePriorOrders();
    unit->reportToTasks(true);
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

// Brings a finished building onto the map once its builder is off the site. While the builder
// stands there the call changes nothing, so it has to be repeated; if that builder has no hits
// left, the building is removed.
void RevealFinishedBuilding(UNITINFO* building) {
    SmartPointer keepBuilding(building);
    // This copy keeps the builder reachable after the building's parent link is released, for the
    // minimap test at the end.
    SmartPointer builderHeld = building->parent_unit;
    const UNITINFO* builder = builderHeld.as<UNITINFO>();
    if (builder && standsOn(builder, building)) {
        if (builder->hits == 0) RemoveUnit(building);
        return;
    }
    const bool road = isRoadType(building->unit_type);
    ClearSiteUnits(building->grid_x, building->grid_y, false, false, !road);
    if (building->flags & kBuilding) {
        // A large building also covers the squares right, below and diagonal: anchor (10, 7) adds
        // (11, 7), (10, 8) and (11, 8).
        ClearSiteUnits(int16_t(building->grid_x + 1), building->grid_y, false, false, true);
        ClearSiteUnits(building->grid_x, int16_t(building->grid_y + 1), false, false, true);
        ClearSiteUnits(int16_t(building->grid_x + 1), int16_t(building->grid_y + 1), false, false, true);
    }
    building->setOffMap(false);
    building->scaler_adjust = kSmallestScale;
    building->parent_unit.release();
    if (building->team == gLocalTeam) {
        gDeferredUiUpdate.soundUnit = building;
        gDeferredUiUpdate.soundEvent = kSoundGrow;
        gDeferredUiUpdate.soundFlag = 0;
        gDeferredUiUpdate.request(kDeferPlayUnitSound);
    }
    building->setOrders(ORDER_SCALE, STATE_GROW);
    redraw(building);
    UpdateUnitMaps(building, true);
    if (builder && builder->team == gLocalTeam && gTeams[builder->team].kind == kTeamLocalHuman) gMinimapDirty = 1;
}

void RestartBuildOrder(UNITINFO* unit) { unit->reissueOrders(ORDER_BUILD, STATE_START); }
