// The map action cursor: for the square under the pointer.
#include "session/input/actioncursor.h"

#include <algorithm>
#include <cstdlib>

#include "session/input/gameinput.h"
#include "session/mapview/mapframe.h"
#include "session/input/unitgroups.h"
#include "ui/cursors.h"
#include "ui/layouttable.h"
#include "ui/transportmenu.h"
#include "world/attackrules.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitvalues.h"
#include "world/worldgen.h"

namespace {

// Unit types the rules name.

/** The armed action codes of `cursor`. */
constexpr int32_t kArmedRepair = 4;
constexpr int32_t kArmedLoad = 7;
/** CanRelocateUnit modes: unit placement mode, and a building or cargo being placed. */
constexpr int kRelocatePlacementMode = 0x41;
constexpr int kRelocateBuildSite = 0x42;

// ChooseMapAction compares the masked flags with kMobileAirUnit alone, so a unit that has a sea or
// land flag as well goes to groundRule.
constexpr uint32_t kMobileFlags = kMobileAirUnit | kMobileSeaUnit | kMobileLandUnit;
constexpr uint32_t kCoverFlags = kGroundCover | kTreeCover;
constexpr uint32_t kAnyUnit = 0xFFFFFFFFu;

bool isCover(const UNITINFO* u) { return (u->flags & kCoverFlags) != 0; }
// The map test comes first, so GetSquareMoveCost is never asked about a square off the map.
// TransportDropCursor relies on this when it tries the neighbours of an edge square, such as x =
// -1.
bool canEnter(int32_t unitType, int team, int x, int y) {
    return IsOnMap(x, y) && GetSquareMoveCost(unitType, team, x, y, kBlockAllUnits) != kMoveCostBlocked;
}

/** The unit's values: those it was built with, else its team's current ones. */
const UnitValues* valuesOf(const UNITINFO* u) {
    if (const auto* own = u->base_values.as<UnitValues>()) return own;
    // The team index is checked before gTeams is read. The result can be null, which rangeOf and
    // capacityOf turn into 0.
    return u->team < kTeamSlotCount ? GetUnitValues(gTeams[u->team], u->unit_type) : nullptr;
}
int16_t rangeOf(const UNITINFO* u) {
    const UnitValues* v = valuesOf(u);
    return v ? v->range : 0;
}
// A capacity of 0 makes every "storage < capacity" test fail for a unit holding nothing or more,
// so a unit without values is never offered a load.
int16_t capacityOf(const UNITINFO* u) {
    const UnitValues* v = valuesOf(u);
    return v ? v->storage : 0;
}

// The null test keeps two different units that both have no group from counting as one group.
bool sameGroup(const UNITINFO* a, const UNITINFO* b) { return a == b || (a->group && a->group == b->group); }

/** The own unit's answer of rule 9's last clause: 12 over an own unit, else 16. */
int32_t ownOrNothing(const UNITINFO* own) { return own ? kCursorOwnUnit : kCursorNoOrder; }

/** Rule 10: a visible foreign unit (not cover, mines excepted). */
UNITINFO* foreignTarget(int16_t x, int16_t y) {
    UNITINFO* foe = FindVisibleEnemyAt(gLocalTeam, x, y, kAnyUnit);
    if (!foe) return nullptr;
    // Plain cover gives no target, so the square falls through to the selected unit's own rules.
    // Mines stay targets even if they carry a cover flag.
    if (isCover(foe) && foe->unit_type != kLandMine && foe->unit_type != kSeaMine) return nullptr;
    return foe;
}

// Sets the cursor alone; the other fields keep MapAction's defaults, so GetMapActionCursor gets no
// new target or placement request from it.
MapAction kind(int32_t k) {
    MapAction a;
    a.kind = k;
    return a;
}

MapAction attackRule(UNITINFO* sel, int16_t x, int16_t y) {
    if (sel->delayed_reaction) return kind(kCursorAttackImpossible);
    // An unarmed unit in a group gets past this test because another member may be able to attack;
    // ChooseGroupAttacker looks for one below.
    if (!(sel->unit_type == kInfiltrator || sel->unit_type == kEwPod || sel->attack > 0 || sel->group))
        return kind(kCursorAttackImpossible);
    UNITINFO* attacker = sel;
    UNITINFO* target = FindClickTargetAt(sel, x, y);
    // For this type a target outside weapon range counts only once targeting_mode is set.
    if (target && sel->unit_type == kEwPod && !sel->targeting_mode && !IsSquareInWeaponRange(sel, x, y, rangeOf(sel)))
        return kind(kCursorAttackImpossible);
    // With no target for the selected unit itself, the group is tried. The attacker may then be
    // another member, and the range, state and flags below are read from that member, not from the
    // selection.
    if (!target) {
        target = FindClickGroupTargetAt(sel, x, y);
        attacker = target ? ChooseGroupAttacker(sel, target) : nullptr;
        if (!attacker) return kind(kCursorAttackImpossible);
    }
    if (attacker->attack <= 0 && !attacker->group) return kind(kCursorAttackImpossible);
    MapAction a;
    a.damageTarget = target;
    a.attacker = attacker;
    // Fire needs three things: the square in range, an attacker not in STATE_ROUTE, and no active
    // formation marks. If one is missing, the choice falls to the approach case, even with the
    // target in range.
    if (IsSquareInWeaponRange(attacker, x, y, rangeOf(attacker)) && attacker->state != STATE_ROUTE &&
        !gFormationMarks.active) {
        a.kind = attacker->attack > 0 ? kCursorFire : kCursorAttackImpossible;
    } else {
        // An attacker that cannot move has no way to close the distance, so only a mobile one gets
        // the attack cursor.
        a.kind = (attacker->flags & kStationary) ? kCursorAttackImpossible : kCursorAttack;
    }
    // Clearing the target keeps the result consistent with its cursor; the attacker stays set, so
    // code reading the result must test both pointers.
    if (a.kind == kCursorAttackImpossible) a.damageTarget = nullptr;
    return a;
}

MapAction armedAttackRule(UNITINFO* sel, UNITINFO* own, int16_t x, int16_t y) {
    if (own == sel) return kind(kCursorOwnUnit);
    if (sel->shots == 0) return kind(kCursorNoOrder);
    // An own unit on the square blocks the order unless the selected unit can attack it there. An
    // empty square passes on.
    if (own && !CanUnitAttackUnitAt(sel, own, uint32_t(PackSquare(x, y)))) return kind(kCursorNoOrder);
    MapAction a;
    a.attacker = sel;
    // The target may be null here and the cursor still be fire or attack; GetMapActionCursor then
    // draws no progress cursor.
    a.damageTarget = FindClickTargetAt(sel, x, y);
    if (IsSquareInWeaponRange(sel, x, y, rangeOf(sel))) {
        a.kind = kCursorFire;
        return a;
    }
    if (sel->flags & kStationary) return kind(ownOrNothing(own));
    const int32_t t = sel->unit_type;
    // Out of range, these four types get the attack cursor only if the clicked square is water or
    // shore. Within range the terrain was not asked about, since that case has already returned.
    if (t == kSubmarine || t == kCorvette || t == kAlienSubmarine || t == kAlienCorvette) {
        const uint8_t terrain = GetTerrain(x, y);
        if (terrain != kTerrainWater && terrain != kTerrainShore) return kind(kCursorNoOrder);
    }
    a.kind = kCursorAttack;
    return a;
}

MapAction enterRule(UNITINFO* sel, UNITINFO* own, int16_t x, int16_t y) {
    if (own == sel) return kind(kCursorOwnUnit);
    if (own) {
        const int32_t t = own->unit_type;
        const bool service = t == kDepot || t == kHangar || t == kDock || t == kHive || t == kNest ||
                             t == kSeaPen;
        // One of these six types under the pointer gives the own-unit cursor unless the selected
        // unit's isOutdated() is true; in that case the search for an enterable unit decides.
        if (service && !sel->isOutdated()) return kind(kCursorOwnUnit);
    }
    return kind(FindEnterableUnitAt(sel, x, y) ? kCursorMove : kCursorNoOrder);
}

/** An own land unit on the square that is ready for orders, or null. */
UNITINFO* readyLandUnit(int16_t x, int16_t y) {
    UNITINFO* land = FindTeamUnitOfKindAt(x, y, gLocalTeam, kMobileLandUnit);
    return land && IsUnitReadyForOrders(land) ? land : nullptr;
}

MapAction airRule(UNITINFO* sel, UNITINFO* own, int16_t x, int16_t y, bool shift) {
    if (sel->cursor == kArmedLoad && sel->state == STATE_READY && sel->storage < capacityOf(sel)) {
        UNITINFO* land = readyLandUnit(x, y);
        // A land unit that shares its square with one of the player's air units is not offered for
        // loading; the square then goes through the ordinary air rules.
        if (land && !FindTeamUnitOfKindAt(x, y, gLocalTeam, kMobileAirUnit)) {
            MapAction a = kind(kCursorTakeIn);
            a.target = land;
            return a;
        }
    }
    if (own == sel && sel->state == STATE_ROUTE) return kind(kCursorPlannedMove);
    // Own cover does not stop an air unit from being sent to the square, while any other own unit
    // there takes the click.
    if (own && !isCover(own)) return kind(kCursorOwnUnit);
    // Shift plans a route only for a ready or already routed unit, and a unit whose group is
    // moving gets the plain move cursor instead.
    if (shift && (sel->state == STATE_READY || sel->state == STATE_ROUTE))
        return kind(IsGroupMoving(sel) ? kCursorMove : kCursorPlannedMove);
    return kind(kCursorMove);
}

MapAction groundRule(UNITINFO* sel, UNITINFO* own, int16_t x, int16_t y, bool shift) {
    // Every path in this block returns, so the code after it deals only with squares the unit
    // cannot enter.
    if (canEnter(sel->unit_type, sel->team, x, y)) {
        // Tested separately because a square can count as enterable with an own air unit over it;
        // that unit then takes the click.
        if (FindTeamUnitOfKindAt(x, y, gLocalTeam, kMobileAirUnit)) return kind(kCursorOwnUnit);
        if ((sel->unit_type == kBulldozer || sel->unit_type == kAlienBulldozer) &&
            (FindClearableRubbleAt(sel->team, x, y) || FindTreeAt(x, y))) {
            int16_t index = 0, size = 0;
            // Only whether a site was found matters here; the index and size it fills in are
            // dropped.
            return kind(sel->findBuildSiteAt(x, y, &index, &size) ? kCursorRemoveSite : kCursorClearRubble);
        }
        const int32_t o = sel->orders;
        if (o == ORDER_BUILD || o == ORDER_CLEAR || o == ORDER_HALT_BUILD || o == ORDER_BUILD_WAITING)
            return kind(kCursorNoOrder);
        if (shift && (sel->state == STATE_READY || sel->state == STATE_ROUTE) && !IsGroupMoving(sel))
            return kind(kCursorPlannedMove);
        return kind(kCursorMove);
    }
    if (!own) return kind(kCursorNoOrder);
    if (own == sel && sel->state == STATE_ROUTE) return kind(kCursorPlannedMove);
    if (sel->cursor == kArmedLoad && sel->storage < capacityOf(sel)) {
        if (UNITINFO* land = readyLandUnit(x, y)) {
            const int32_t t = sel->unit_type;
            // The two sea transports take any ready land unit, while kApc takes only infiltrators
            // and infantry. Other types fall back to the own-unit cursor.
            const bool takes = t == kSeaTransport || t == kAlienSeaTransport ||
                               (t == kApc && (land->unit_type == kInfiltrator || land->unit_type == kInfantry));
            if (!takes) return kind(kCursorOwnUnit);
            MapAction a = kind(kCursorTakeIn);
            a.target = land;
            return a;
        }
    }
    if (sel->cursor != 0 && sel->cursor != kArmedLoad && own != sel && own->hits > 0) {
        // Repair is offered only for damaged units with hits left: with max_hits 24, hits of 1 to
        // 23 qualify, while 24 ends in the own-unit cursor below.
        if (sel->cursor == kArmedRepair && own->hits < own->max_hits) {
            MapAction a = kind(kCursorRepair);
            a.target = own;
            return a;
        }
    }
    return kind(kCursorOwnUnit);
}

/** The product a factory type tests the square with, or -1. */
int32_t typicalProduct(int32_t factory, bool baseIsOwnUnit) {
    switch (factory) {
    case kDepot: case kLightUnitsPlant: case kHive: return kScout;
    // With an own unit on the square the answer is -1, so stationaryRule skips the entry test and
    // shows the own-unit cursor instead of a move.
    case kHangar: case kAirUnitsPlant: case kAirBreeder: case kNest: return baseIsOwnUnit ? -1 : kFighter;
    case kDock: case kShipyard: case kSeaBreeder: case kSeaPen: return kSeaTransport;
    case kHeavyUnitsPlant: case kHeavyBreeder: return kTank;
    case kLightBreeder: return kAlienScout;
    default: return -1;
    }
}

MapAction stationaryRule(UNITINFO* sel, UNITINFO* own, int16_t x, int16_t y) {
    if (sel->cursor == kArmedLoad && sel->storage < capacityOf(sel) && own && own->isOutdated()) {
        const int32_t t = sel->unit_type;
        uint32_t wanted = 0;
        if (t == kDepot || t == kHive) wanted = kMobileLandUnit;
        if (t == kHangar || t == kNest) wanted = kMobileAirUnit;
        if (t == kDock || t == kSeaPen) wanted = kMobileSeaUnit;
        // A wanted of 0 means the selected type takes nothing in, and the search is skipped.
        UNITINFO* unit = wanted ? FindTeamUnitOfKindAt(x, y, gLocalTeam, wanted) : nullptr;
        // A unit with both sea and land flags would match the sea search, so it is turned down for
        // the dock types.
        if (unit && wanted == kMobileSeaUnit && (unit->flags & kMobileLandUnit)) unit = nullptr;
        if (unit && IsUnitReadyForOrders(unit)) {
            MapAction a = kind(kCursorTakeIn);
            a.target = unit;
            return a;
        }
    }
    const int32_t base = ownOrNothing(own);
    int32_t product = typicalProduct(sel->unit_type, base == kCursorOwnUnit);
    // The depot tests infantry when a scout could not stand there.
    if (product == kScout && !canEnter(kScout, sel->team, x, y)) product = kInfantry;
    // The move cursor means a typical product could stand on the square. If not, or if the type
    // has no product (-1), the answer is the own-unit or no-order cursor.
    if (product >= 0 && canEnter(product, sel->team, x, y)) return kind(kCursorMove);
    return kind(base);
}

}  // namespace

bool LocalPlayerMayAct() {
    // A turn that has ended blocks orders except in simultaneous and real-time play, where the
    // team test below still applies.
    if (gGameState == kGameStateTurnEnded && gPlayMode != kPlaySimultaneous && gPlayMode != kPlayRealTime) return false;
    return gTurnTeam < kTeamSlotCount && gTeams[gTurnTeam].kind == kTeamLocalHuman;
}

bool SelectedUnitCannotAct(const UNITINFO* sel) {
    // Null counts as unable to act. ChooseMapAction depends on this: after its rule 9 it uses the
    // selection without another null test.
    if (!sel) return true;
    if (sel->orders == ORDER_EXPLODE || sel->state == STATE_EXPLODING) return true;
    if (sel->status & (kStatusDisabled | kStatusFrozen | kStatusUpgrading)) return true;
    // A steal or disable order leaves the unit free only while it is still in STATE_START.
    if ((sel->orders == ORDER_STEAL || sel->orders == ORDER_DISABLE) && sel->state != STATE_START) return true;
    if (sel->orders == ORDER_LOAD || sel->orders == ORDER_SCALE) return true;
    return sel->team != gLocalTeam;
}

bool IsBesideUnit(const UNITINFO* unit, int16_t x, int16_t y) {
    if (!unit) return false;
    // A building reaches one square further right and down. At (10, 10) it accepts x and y from 9
    // to 12, another unit 9 to 11; the unit's own squares count too.
    const int extra = (unit->flags & kBuilding) ? 1 : 0;
    return x >= unit->grid_x - 1 && x <= unit->grid_x + 1 + extra && y >= unit->grid_y - 1 &&
           y <= unit->grid_y + 1 + extra;
}

int32_t TransportDropCursor(int16_t x, int16_t y) {
    auto* transport = gSelectedUnit.as<UNITINFO>();
    auto* placement = gPlacementUnit.as<UNITINFO>();
    if (!transport || !placement || !IsTransportActivateMenuOpen()) return kCursorNoOrder;
    const int32_t cargo = TransportMenuSelectedType();
    if (cargo < 0 || !canEnter(cargo, transport->team, x, y)) return kCursorNoOrder;
    bool nearby = false;
    // The transport itself must be able to enter the drop square or one of its eight neighbours;
    // the loops stop at the first that fits.
    for (int dy = -1; dy <= 1 && !nearby; ++dy)
        for (int dx = -1; dx <= 1 && !nearby; ++dx) nearby = canEnter(transport->unit_type, transport->team, x + dx, y + dy);
    if (!nearby) return kCursorNoOrder;
    // Unlike the rest of the choice, this function moves the placement unit itself. The off-map
    // status is lifted before the unit is placed.
    if (placement->status & kStatusOffMap) placement->setOffMap(false);
    PlaceUnitAt(placement, x, y);
    return kCursorPlace;
}

// The rules run in order of priority and the first that fits returns, so moving one changes which
// cursor wins. Changes to a build menu's placement unit are only requested through the result's
// fields, and GetMapActionCursor carries them out.
MapAction ChooseMapAction(int16_t x, int16_t y) {
    auto* sel = gSelectedUnit.as<UNITINFO>();
    auto* placement = gPlacementUnit.as<UNITINFO>();
    // Rule 2: planned sites and the transport's drop squares.
    if (sel && sel->build_list.count() > 0) {
        for (ListNode* node = gBuildMarkers.head(); node; node = node->nextNode()) {
            const auto* marker = node->item.as<UNITINFO>();
            // The marker must belong to the selected unit, so sites planned by other builders do
            // not show the removal cursor.
            if (marker && marker->grid_x == x && marker->grid_y == y && marker->parent_unit.get() == sel)
                return kind(kCursorRemoveSite);
        }
    }
    if (sel && placement && (sel->unit_type == kSeaTransport || sel->unit_type == kAlienSeaTransport)) {
        MapAction a = kind(TransportDropCursor(x, y));
        return a;
    }
    UNITINFO* own = FindTeamUnitOfKindAt(x, y, gLocalTeam, kSelectable);
    // Rule 4: not the local player's moment.
    if (!LocalPlayerMayAct()) return kind(ownOrNothing(own));
    // Rule 5: unit placement mode.
    if (gGameInput.placementMode) {
        auto* unit = gGameInput.placementModeUnit.as<UNITINFO>();
        return kind(unit && CanRelocateUnit(unit, x, y, kRelocatePlacementMode) ? kCursorPointer : kCursorNoOrder);
    }
    // Rule 6: the start-location choice.
    if (gGameState == kGameStateSetup) {
        // The bounds keep a margin around the start square: on a map 112 wide, x may run from 1 to
        // 109.
        const bool inside = x >= 1 && y >= 1 && x + 3 <= gMapWidth && y + 3 <= gMapHeight;
        return kind(inside && CheckAreaTerrain(x, y, kTerrainLand, kTerrainKind8 | kTerrainKind16 | kTerrainKind32)
                        ? kCursorMove
                        : kCursorNoOrder);
    }
    // Rule 7: a finished unit leaving its factory, then the placement unit of a build menu.
    if (sel && sel->state == STATE_BUILT && IsBesideUnit(sel->parent_unit.as<UNITINFO>(), x, y) &&
        canEnter(sel->unit_type, sel->team, x, y))
        return kind(kCursorMove);
    if (placement) {
        MapAction a;
        a.anchorX = x;
        a.anchorY = y;
        if (placement->flags & kBuilding) {
            // The anchor follows the pointer only as far as needed to keep it on the building.
            // With the building at x = 10, a pointer at 11 gives anchor 10, at 12 gives 11, and at
            // 9 gives 9.
            if (x > placement->grid_x) --a.anchorX;
            if (y > placement->grid_y) --a.anchorY;
        }
        if (CanRelocateUnit(placement, a.anchorX, a.anchorY, kRelocateBuildSite)) {
            a.kind = kCursorPlace;
            a.placeAtAnchor = true;
            return a;
        }
        // The site does not fit, so the caller is asked to take the building off the map until a
        // square fits again.
        a.takePlacementOff = true;
        a.kind = own && !isCover(own) ? kCursorOwnUnit : kCursorNoOrder;
        return a;
    }
    // Rule 8: a drag going on shows the pointer.
    if (gMapDragState == kDragRectangle) return kind(kCursorPointer);
    // Rule 9: a selected unit that cannot act.
    if (SelectedUnitCannotAct(sel)) {
        // Over itself or a member of its own group, a unit that cannot act shows no order; another
        // own unit still shows that it can be selected.
        if (own && sel && sameGroup(own, sel)) return kind(kCursorNoOrder);
        return kind(ownOrNothing(own));
    }
    // Rule 10: a foreign unit.
    if (foreignTarget(x, y)) return attackRule(sel, x, y);
    // Rules 11 and 12: an armed Attack or Enter action.
    if (sel->targeting_mode) return armedAttackRule(sel, own, x, y);
    if (sel->enter_mode) return enterRule(sel, own, x, y);
    // Rule 13: by movement class.
    const bool shift = gGameInput.shift;
    if ((sel->flags & kMobileFlags) == kMobileAirUnit) return airRule(sel, own, x, y, shift);
    if (sel->flags & (kMobileSeaUnit | kMobileLandUnit)) return groundRule(sel, own, x, y, shift);
    if (sel->flags & kStationary) return stationaryRule(sel, own, x, y);
    return kind(kCursorNoOrder);
}

namespace {

/** Rule 3: the hovered unit's name on the panel's info line 2 when it changed. */
void updateHover(int16_t x, int16_t y) {
    UNITINFO* hovered = FindTeamUnitOfKindAt(x, y, gLocalTeam, kSelectable);
    if (!hovered) hovered = FindVisibleEnemyAt(gLocalTeam, x, y, kSelectable);
    // Nothing is done while the same unit stays under the pointer, so the info line is written
    // only on a change. Moving to an empty square counts as one and blanks the line.
    if (hovered == gGameInput.hoveredUnit.get()) return;
    gGameInput.hoveredUnit = hovered;
    ShowInfoLine(kInfoLineTooltip, hovered ? hovered->getDisplayName().c_str() : "");
}

/** Rule 8's effect: a press becomes a drag past 16 pixels; the drag's corner follows. */
void updateDrag() {
    if (gMapDragState == kDragNone) return;
    const int32_t dx = gGameInput.pointerX - gGameInput.dragScreenX;
    const int32_t dy = gGameInput.pointerY - gGameInput.dragScreenY;
    if (dx == 0 && dy == 0) return;
    // Either axis alone can start the rectangle, and a distance equal to the threshold is still a
    // press.
    if (gMapDragState == kDragPressed && (std::abs(dx) > kDragThreshold || std::abs(dy) > kDragThreshold))
        gMapDragState = kDragRectangle;
    if (gMapDragState == kDragRectangle) gDragRedraw = 1;
}

}  // namespace

int32_t GetMapActionCursor(int16_t x, int16_t y) {
    gGameInput.squareX = x;
    gGameInput.squareY = y;
    updateHover(x, y);
    // Must come before ChooseMapAction, whose rule 8 reads the drag state; a press that has just
    // become a rectangle then shows the pointer in the same call.
    updateDrag();
    MapAction a = ChooseMapAction(x, y);
    // Overwritten on every call, so a target from an earlier square does not outlive the pointer's
    // move.
    gGameInput.cursorTarget = a.target;
    if (auto* placement = gPlacementUnit.as<UNITINFO>()) {
        if (a.placeAtAnchor) {
            if (placement->status & kStatusOffMap) placement->setOffMap(false);
            PlaceUnitAt(placement, a.anchorX, a.anchorY);
        } else if (a.takePlacementOff && !(placement->status & kStatusOffMap)) {
            // Done only if the unit is still on the map, which avoids redrawing the view on each
            // call over unsuitable squares.
            placement->setOffMap(true);
            InvalidateMapView();
        }
    }
    if ((a.kind == kCursorFire || a.kind == kCursorAttack) && a.attacker && a.damageTarget)
        DrawProgressCursor(a.attacker, a.damageTarget, a.kind);
    return a.kind;
}
