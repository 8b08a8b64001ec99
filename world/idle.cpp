// Idle units: the await order's resting state and one-step jobs, and idle animation.
#include "world/idle.h"

#include "world/computerplayer.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/autotargets.h"
#include "world/directions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/orderstate.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitfinders.h"

namespace {

constexpr int32_t kFirstWildCreature = 137;  // Eenok
constexpr int32_t kLastWildCreature = 141;   // Snow Devil
/** Steps between two frames of a working building. */
constexpr uint8_t kWorkingFrameDelay = 24;
/** Half-size in pixels of the area redrawn round the selected unit, and the margin added
 *  when an animation changed it. */
constexpr int32_t kSmallRedrawHalf = 31;
constexpr int32_t kLargeRedrawHalf = 63;
constexpr int32_t kChangedRedrawMargin = 3;
/** The status bits under which a unit does not animate. */
constexpr uint16_t kNoAnimationStatus = kStatusDisabled | kStatusFrozen | kStatusOffMap | kStatusUpgrading;
/** The flag's neighbours in capture order: west, north-west, north, north-east, east,
 *  south-east, south, south-west. */
constexpr int kCaptureDirections[] = {6, 7, 0, 1, 2, 3, 4, 5};

bool isRemote(int team) { return TeamKindOf(team) == kTeamRemoteHuman; }

/** Types that never act in the await order: roads, platforms, deposits and trees. */
bool isInertType(int32_t type) {
    switch (type) {
    case 13: case 83:    // Roads
    case 19: case 81:    // Water Platform, Platform
    case 131: case 132:  // material, Gold deposit
    case 136:            // Tree
        return true;
    default:
        return false;
    }
}

/** Orders that a stop gives up: moves, builds, repairs and clearing. */
bool isStoppableOrder(int32_t orders) {
    return IsMoveOrder(orders) || orders == ORDER_BUILD || orders == ORDER_REPAIR || orders == ORDER_CLEAR;
}

/** The selected unit's panel and the map view follow a given-up order. */
void refreshSelected(UNITINFO* unit) {
    if (gSelectedUnit.get() != unit) return;
    constexpr uint8_t kLoopingSound = 3;
    constexpr int32_t kStopSoundEvent = 5;
    if (unit->sound == kLoopingSound) {
        gDeferredUiUpdate.soundUnit = unit;
        gDeferredUiUpdate.soundEvent = kStopSoundEvent;
        gDeferredUiUpdate.request(kDeferPlayUnitSound);
    }
    gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    InvalidateMapView();
}

/** A human group member without a fire delay looks for targets; true when it did. */
bool groupMemberLooksOut(UNITINFO* unit) {
    if (!unit->group || TeamKindOf(unit->team) != kTeamLocalHuman || unit->fire_delay != 0) return false;
    unit->lookForTarget();
    return true;
}

void stopEverything(UNITINFO* unit) {
    unit->path.release();
    unit->waypoints.clear();
    // Everything the unit was on its way to do is given up, down to the first other order;
    // the stack's depth bounds the unwinding.
    unit->restorePriorOrders();
    while (isStoppableOrder(unit->orders) && unit->prior_orders.count() > 0) unit->restorePriorOrders();
    if (isStoppableOrder(unit->orders) || (unit->orders == ORDER_AWAIT && unit->state == STATE_STOP)) {
        unit->resetOrders(ORDER_AWAIT, STATE_READY);
    }
    unit->clearBuildMarkers();
    if (unit->build_list.data()) unit->build_list.data()->clear();
    refreshSelected(unit);
}

void detonateMine(UNITINFO* unit) {
    UNITINFO* mine = FindEnemyMineAt(unit->team, unit->grid_x, unit->grid_y);
    if (!mine) {
        if (!isRemote(unit->team)) unit->resumePriorOrders();
        return;
    }
    if (isRemote(mine->team) || mine->orders == ORDER_EXPLODE || mine->state == STATE_EXPLODING) return;
    SmartPointer keepMine(mine);
    unit->revealToTeam(mine->team);
    mine->issueOrders(ORDER_EXPLODE, STATE_DETONATE);
    const int16_t direction = MineHitDirection(unit->angle);
    // The hit goes to the machine that owns the unit; a unit played here takes it at once.
    if (gRemotePlay && isRemote(unit->team)) {
        RMT_SendUnitHit(unit, mine, 0, direction);
        if (unit->damage_pending < UINT8_MAX) ++unit->damage_pending;
    } else {
        unit->takeHit(mine, mine->attack, 0, direction);
    }
}

bool hasSeaUnitOnSquare(const UNITINFO* unit) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(unit->grid_x, unit->grid_y); node; node = node->nextNode()) {
        if (node->item.as<UNITINFO>()->flags & kMobileSeaUnit) return true;
    }
    return false;
}

void captureFlag(UNITINFO* flag) {
    int captor = -1;
    for (int direction : kCaptureDirections) {
        const int x = flag->grid_x + gDirectionOffsets[direction].dx;
        const int y = flag->grid_y + gDirectionOffsets[direction].dy;
        if (!IsOnMap(x, y)) continue;
        for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            if (!(unit->flags & kMobileLandUnit)) continue;
            if (unit->team == flag->team) return;        // a defender holds the flag
            if (captor >= 0 && captor != unit->team) return;  // two attackers hold each other off
            captor = unit->team;
        }
    }
    if (captor < 0) return;
    flag->changeTeam(captor);
    if (gRemotePlay) RMT_SendUnitCaptured(flag);
}

/** A grazing wild creature joins the alien team and gets its survey task; with the alien
 *  team played elsewhere it stops surveying and its tasks hear nothing. */
void tendWildCreature(UNITINFO* creature) {
    creature->team = uint8_t(kAlienTeam);
    if (isRemote(kAlienTeam)) {
        creature->surveying = 0;
        return;
    }
    if (!creature->getCurrentTask()) StartAutoSurvey(creature);
    creature->reportToTasks(false);
}

void restingStep(UNITINFO* unit) {
    if ((unit->unit_type == kBridge || unit->unit_type == kAlienBridge) && unit->isBridgeRaised() &&
        !hasSeaUnitOnSquare(unit)) {
        unit->setOrders(ORDER_MOVE, STATE_BRIDGE_LOWER);
    }
    if (unit->orders == ORDER_AWAIT && unit->build_list.count() > 0 && !isRemote(unit->team)) {
        unit->issueOrders(ORDER_BUILD, STATE_START);
        return;
    }
    if ((unit->unit_type == kStationaryFlag || unit->unit_type == kMobileFlag) && !isRemote(unit->team)) {
        captureFlag(unit);
    }
    if (unit->unit_type >= kFirstWildCreature && unit->unit_type <= kLastWildCreature && unit->surveying &&
        unit->speed > 0 && gPlayMode != kPlayEndOfRound) {
        tendWildCreature(unit);
    }
    AnimateIdleUnit(unit);
}

bool isWorkingBuilding(const UNITINFO* unit) {
    if (!(unit->type_flags2 & kSwitchablePower)) return false;
    if ((unit->status & kStatusPowerOn) && !(unit->flags & kConstructorUnit)) return true;
    if (unit->storage > 0) return true;
    switch (unit->unit_type) {
    case kGoldMiningStation: case kGoldHarvester: case kResearchCenter: case kResearchStations:
        return true;
    default:
        return false;
    }
}

void redrawAroundSelected(const UNITINFO* unit, bool changed) {
    int32_t half = (unit->flags & kBuilding) ? kLargeRedrawHalf : kSmallRedrawHalf;
    if (changed) half += kChangedRedrawMargin;
    UnitRect area;
    area.left = unit->x - half;
    area.top = unit->y - half;
    area.right = unit->x + half;
    area.bottom = unit->y + half;
    InvalidateMapArea(area, unit->z);
}

}  // namespace

int16_t MineHitDirection(uint8_t angle) { return int16_t((angle + kDirectionCount / 2) % kDirectionCount); }

void HandleAwaitOrder(UNITINFO* unit) {
    if (isInertType(unit->unit_type)) return;
    SmartPointer keep(unit);
    switch (unit->state) {
    case STATE_TARGET_LOST:
        unit->path.release();
        unit->restorePriorOrders();
        refreshSelected(unit);
        groupMemberLooksOut(unit);
        return;
    case STATE_STOP:
        stopEverything(unit);
        if (groupMemberLooksOut(unit)) return;
        restingStep(unit);
        return;
    case STATE_MINE_HIT:
        detonateMine(unit);
        return;
    case STATE_READY:
        restingStep(unit);
        return;
    default:
        return;
    }
}

void AnimateIdleUnit(UNITINFO* unit) {
    if (gGamePaused || unit->id == kNoUnitId || (unit->status & kNoAnimationStatus)) return;
    // The turret's sway turns the unit's facing, which decides when it can fire: it runs on
    // every machine alike, whatever the effects setting and the view.
    const bool swaying = (unit->flags & kTurretSprite) && !(unit->flags & kStationary) && unit->fire_delay == 0;
    if (gSettings.getInt(kSettingEffects) == 0) {
        if (swaying) unit->idleTurretStep();
        return;
    }
    bool changed = false;
    if (unit->unit_type == kRadarStation || unit->unit_type == kRadarPod) {
        ++unit->image_index;
        if (unit->image_index > unit->image_index_max) unit->image_index = unit->image_base;
    }
    if (isWorkingBuilding(unit)) {
        if (unit->animation_delay == 0) {
            unit->animation_delay = kWorkingFrameDelay;
            ++unit->image_index;
            if (unit->image_index > unit->image_index_max) unit->image_index = int16_t(unit->image_base + 1);
        } else {
            --unit->animation_delay;
        }
    }
    const bool idle = unit->orders == ORDER_AWAIT;
    if ((unit->flags & kHovering) && idle) changed = unit->hoverStep();
    if (((unit->flags & kMobileSeaUnit) || unit->unit_type == kSeaMine) && idle &&
        GetEffectiveTerrain(unit->grid_x, unit->grid_y) == kTerrainWater) {
        changed = unit->bobbingStep();
    }
    if (swaying) changed = unit->idleTurretStep();
    if (gSelectedUnit.get() == unit) redrawAroundSelected(unit, changed);
    if (changed && IsUnitInView(unit) && gIdleAnimationAllowance > 0) --gIdleAnimationAllowance;
}
