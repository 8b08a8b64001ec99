// Explosions and unit removal. An explosion rewrites the list flags of its shared type row
// so that it is listed one layer above what exploded; removal therefore never reads the
// type row but takes the unit out of every list and index it may be in.
#include "world/explosions.h"

#include <algorithm>

#include "world/computerplayer.h"
#include "world/unitcensus.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/damage.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

// Carries a unit from the explode order to its removal from the game. StartExplosion either plays
// the unit's own death images or creates a separate explosion unit whose parent_unit is the
// destroyed victim. ExplosionStep then advances the images and removes the victim half-way
// through. RemoveUnitAndLeaveRubble takes the cargo along and leaves rubble, while RemoveUnit does
// the actual unlinking and must come after anything that still needs the unit's orders, id or
// square. Functions that may drop the last reference to a unit hold a SmartPointer to it while
// they work.
constexpr int kScreenRegionPanelTop = 7;
constexpr int kScreenRegionPanelBottom = 8;
constexpr uint16_t kStatusReturnsToOwner = 0x1000;
// Cleared as a group before a new layer is set, so that an explosion's type row carries one of
// these flags at a time.
constexpr uint32_t kListFlags =
    kGroundCover | kStationary | kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit | kMissileUnit;

bool isTransport(int32_t type) { return type == kApc || type == kSeaTransport || type == kAirTransport || type == kAlienSeaTransport || type == kAlienAirTransport; }
bool isMiner(int32_t type) { return type == kMiningStation || type == kMaterialHarvester || type == kGoldMiningStation || type == kGoldHarvester; }
bool isAirBase(int32_t type) { return type == kHangar || type == kAirUnitsPlant || type == kAirBreeder || type == kNest; }

void redraw(const UNITINFO* unit) {
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
}

void countLoss(const UNITINFO* unit) {
    int16_t& lost = gTeams[unit->team].units_lost[unit->unit_type];
    // Stops at 32767, where one more would not fit the 16-bit counter.
    if (lost < 32767) ++lost;
}

/** The list flags an explosion takes: one layer above the unit that explodes. */
uint32_t explosionListFlags(const UNITINFO* victim) {
    // The first match wins, so the order matters: ground cover, then land and sea units, then
    // stationary ones. What is left, such as air units, gets the missile layer.
    if (victim->flags & kGroundCover) return kMobileLandUnit;
    if (victim->flags & (kMobileLandUnit | kMobileSeaUnit)) return kStationary;
    if (victim->flags & kStationary) return kMobileAirUnit;
    return kMissileUnit;
}

/** Whether the unit is still listed (a removed unit is in no list). */
bool isInGame(const UNITINFO* unit) {
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits}) {
        if (IsUnitInList(*list, unit)) return true;
    }
    return false;
}

/** The victim of an explosion is unwound and removed with its rubble. */
void removeVictim(UNITINFO* explosion) {
    SmartPointer victimRef(explosion->parent_unit);
    // The link is cut before the removal, so a later ExplosionStep finds no victim and cannot
    // remove it twice; victimRef keeps the victim alive meanwhile.
    explosion->parent_unit.release();
    auto* victim = victimRef.as<UNITINFO>();
    // A victim that has hits again, or that something else has already removed, is left alone.
    if (!victim || victim->hits != 0 || !isInGame(victim)) return;
    while (victim->state == STATE_EXPLODING && victim->prior_orders.count() > 0) victim->restorePriorOrders();
    // The loop above has brought back the orders from before the explosion. The removal reads them
    // to decide whether to clear a building site and where the rubble goes.
    RemoveUnitAndLeaveRubble(victim, true);
}

/** Removes one carried unit, first what it carries when it is a transport (and what an APC
 *  among its cargo carries). */
void removeCarried(UNITINFO* container, UNITINFO* unit, int depth) {
    SmartPointer keep(unit);
    // Depth 0 opens any transport, depth 1 just an APC, depth 2 nothing. A sea transport holding
    // an APC with infantry is thus emptied from the inside out: infantry, APC, transport.
    if (depth < 2 && (depth == 0 ? isTransport(unit->unit_type) : unit->unit_type == kApc)) {
        // The walk uses its own list, because each removal takes a unit out of gMobileUnits.
        SmartList cargo(gMobileUnits);
        for (ListNode* cursor = nullptr; FindNextUnitInside(unit, cargo, cursor);) {
            // The outermost container is passed on, so nested cargo also ends on its square and is
            // recorded under its team.
            removeCarried(container, cursor->item.as<UNITINFO>(), depth + 1);
        }
    }
    countLoss(unit);
    // Out of the square index under its own square first: a partner still on the map
    // would otherwise stay indexed where it stood.
    unit->clearDuplicateSquare();
    gUnitsBySquare.removeUnit(unit);
    // Moved to the container's square so that the removal and the event below work with the place
    // where the container stood.
    unit->grid_x = container->grid_x;
    unit->grid_y = container->grid_y;
    RemoveUnit(unit);
    RecordUnitEvent(container->team, unit, container, kUnitEventDestroyed);
}

/** Orders (8, 11): the exploding unit refuses setOrders, so the pair is written over its
 *  orders, or set anew when it has no stack. */
void enterExplodingState(UNITINFO* unit) {
    if (unit->prior_orders.count() > 0) {
        unit->replaceOrders(ORDER_EXPLODE, STATE_EXPLODING);
    } else {
        unit->resetOrders(ORDER_EXPLODE, STATE_EXPLODING);
    }
}

void startOwnDeathImages(UNITINFO* unit) {
    // Each pair of angles has its own run of n images. With a delay byte of 32 and angle 4, n is
    // 8, the run starts 16 images after death_image_base and ends at 23 after it.
    const int n = std::max(unit->type().animationByte(kAnimDelay) / 4, 1);
    unit->image_base = int16_t(unit->death_image_base + (unit->angle / 2) * n);
    unit->image_index_max = int16_t(unit->image_base + n - 1);
    unit->animation_delay = 1;
    unit->image_index = unit->image_base;
    // From here ExplosionStep plays the unit's own images and removes the unit itself at the end;
    // there is no separate explosion unit.
    enterExplodingState(unit);
    unit->parent_unit.release();
    unit->flags &= ~uint32_t(kSpinningTurret);
}

void createExplosionUnit(UNITINFO* unit) {
    // A unit sent to explode without a chosen explosion explodes as nobody hit it.
    if (!IsValidUnitType(unit->explosion_id) || !(gUnitTypes[unit->explosion_id].flags & kExploding)) {
        unit->chooseExplosion(unit->unit_type, 0);
    }
    const int32_t kind = unit->explosion_id;
    if (!IsValidUnitType(kind)) return;
    UnitType& row = gUnitTypes[kind];
    // Must come before CreateUnit, so that the new unit is listed by this layer: a stationary
    // victim gives kMobileAirUnit. The row is shared, so after the next explosion of this kind it
    // no longer tells the layer of earlier ones.
    row.flags = (row.flags & ~kListFlags) | explosionListFlags(unit);
    // Created without an id, which makes RemoveUnit leave out the team accounts, census and
    // removal notice for it.
    SmartPointer created = CreateUnit(kind, unit->team, unit->grid_x, unit->grid_y, 0, kNoUnitId, false);
    auto* explosion = created.as<UNITINFO>();
    if (!explosion) return;
    // The chosen sequence starts at explosion_start_frame and runs one sequence long.
    const int perSequence = std::max(row.animationByte(0), 1);
    // With 8 images per sequence and start frame 16, the explosion runs from image 16 to 23.
    explosion->image_index = unit->explosion_start_frame;
    explosion->image_base = unit->explosion_start_frame;
    explosion->image_index_max = int16_t(unit->explosion_start_frame + perSequence - 1);
    // CreateUnit places by square; this shifts the explosion by the remaining difference to the
    // victim's exact position.
    explosion->moveBy(int16_t(unit->x - explosion->x), int16_t(unit->y - explosion->y));
    redraw(explosion);
    // Just a destroyed unit is linked. The explosion of a unit that was merely hit has no victim
    // and removes nothing.
    if (unit->hits == 0) explosion->parent_unit = unit;
}

/** The team's material store loses what the unit held and the unit's capacity; nothing
 *  falls below 0. */
void releaseStoredMaterial(const UNITINFO* unit) {
    const UnitCatalogue* catalogue = gTeams[unit->team].catalogue;
    Complex* complex = catalogue ? catalogue->complex() : nullptr;
    if (!complex) return;
    // A negative store counts as 0. The ledger's amounts are in finer steps than the unit's
    // storage, hence the factor; the capacity below is subtracted without it.
    const int32_t held = int32_t(std::max<int16_t>(unit->storage, 0)) * ResourceLedger::kStorageUnit;
    complex->material.storage = std::max<int32_t>(complex->material.storage - held, 0);
    complex->material.lastStorage = std::max<int32_t>(complex->material.lastStorage - held, 0);
    const auto* values = unit->base_values.as<UnitValues>();
    const int16_t capacity = values ? values->storage : 0;
    complex->material.capacity = int16_t(std::max<int32_t>(complex->material.capacity - capacity, 0));
}

}  // namespace

void HandleExplodeOrder(UNITINFO* unit) {
    // The step may remove the unit from the game; this reference keeps the object valid until the
    // function returns.
    SmartPointer keep(unit);
    MarkComputerTeamBusy("Exploding", unit->team);
    switch (unit->state) {
    case STATE_START:
        StartExplosion(unit);
        return;
    case STATE_EXPLODING:
        ExplosionStep(unit);
        return;
    case STATE_REMOVE:
        RemoveUnit(unit);
        return;
    case STATE_DETONATE:
        // Hits go to 0 first, because StartExplosion reads them to choose the sound and to decide
        // whether the unit dies. The unit is its own cause in the event.
        unit->hits = 0;
        RecordUnitEvent(unit->team, unit, unit, kUnitEventDestroyed);
        unit->chooseExplosion(unit->unit_type, 0);
        countLoss(unit);
        StartExplosion(unit);
        return;
    default:
        return;
    }
}

// Takes one of four ways. A unit that is itself an explosion just starts its images. A destroyed
// air or walking unit plays its own death images. Another destroyed unit gets an explosion unit
// and waits for it to remove it. A unit with hits left gets the explosion too, then carries on
// with its earlier orders.
void StartExplosion(UNITINFO* unit) {
    SmartPointer keep(unit);
    redraw(unit);
    if (unit->flags & kExploding) {
        enterExplodingState(unit);
        return;
    }
    if (unit->hits > 0) {
        PlayUnitSound(unit, 13, 0);
    } else {
        if (gSelectedUnit.get() == unit) PlayUnitSound(unit, 0, 0);
        PlayUnitSound(unit, 14, 0);
    }
    if (unit->hits == 0 && (unit->flags & (kMobileAirUnit | kWalkingUnit))) {
        startOwnDeathImages(unit);
        return;
    }
    createExplosionUnit(unit);
    unit->restorePriorOrders();
    if (unit->hits == 0) {
        // With nothing to restore the unit would stay in the explode order and explode again
        // in its next step; it waits for its explosion in any case.
        if (unit->orders == ORDER_EXPLODE) {
            unit->resetOrders(ORDER_AWAIT, STATE_EXPLODING);
        } else {
            unit->setOrders(ORDER_AWAIT, STATE_EXPLODING);
        }
        // Reached for a destroyed unit that is still selected; its actual removal comes later,
        // from the explosion's step.
        if (gSelectedUnit.get() == unit && gSettings.getInt(kSettingAutoSelect) != 0) AdvanceAutoSelect(unit);
    }
}

void ExplosionStep(UNITINFO* unit) {
    SmartPointer keep(unit);
    if (unit->image_index >= unit->image_index_max) {
        // A victim still waiting (one image, or a start past half-way) goes no later than now.
        if (unit->parent_unit.isNotNull() && (unit->flags & kExploding)) removeVictim(unit);
        // An air unit takes the longer way so that units inside it are removed too, but it leaves
        // no rubble.
        if (unit->flags & kMobileAirUnit) {
            RemoveUnitAndLeaveRubble(unit, false);
        } else {
            RemoveUnit(unit);
        }
        return;
    }
    // Half-way is a whole-number average: images 16 to 23 give 19, so the victim goes when image
    // 19 is reached and its rubble appears while the explosion still plays.
    if (unit->parent_unit.isNotNull() && (unit->flags & kExploding) &&
        unit->image_index >= (unit->image_base + unit->image_index_max) / 2) {
        removeVictim(unit);
    }
    // The delay alternates between 1 and 0, so an image stays for two steps.
    if (unit->animation_delay == 0) {
        ++unit->image_index;
        unit->animation_delay = 1;
        redraw(unit);
    } else {
        --unit->animation_delay;
    }
}

void RemoveUnitsInside(UNITINFO* container, const SmartList& list) {
    // The container itself leaves the square index here, so call this just for a container that is
    // about to be removed.
    gUnitsBySquare.removeUnit(container);
    // A separate list is walked, since the removals change the original.
    SmartList walked(list);
    for (ListNode* cursor = nullptr; FindNextUnitInside(container, walked, cursor);) {
        removeCarried(container, cursor->item.as<UNITINFO>(), 0);
    }
}

void RemoveUnitAndLeaveRubble(UNITINFO* unit, bool leaveRubble) {
    SmartPointer keep(unit);
    // Read up front because RemoveUnit gives up the id and resets the orders, while the rubble
    // below still depends on the old ones.
    const uint8_t team = unit->team;
    const uint32_t flags = unit->flags;
    const int32_t type = unit->unit_type;
    const int32_t orders = unit->orders;
    const int16_t x = unit->grid_x;
    const int16_t y = unit->grid_y;
    const uint16_t id = unit->id;
    redraw(unit);

    int32_t rubbleType = -1;
    int32_t material = 0;
    // No rubble on squares that are not land, and none from mines. Air and walking units leave
    // none either, apart from the two types named below.
    if (leaveRubble && IsLandSquare(x, y, flags & kBuilding) && type != kLandMine && type != kSeaMine) {
        if (type == kEenok || type == kSnowDevil) {
            rubbleType = kLargeRubble;
            material = 1;
        } else if (!(flags & (kMobileAirUnit | kWalkingUnit))) {
            rubbleType = (flags & kBuilding) ? kLargeRubble : kSmallRubble;
            // Half the cost, plus the contents of a material store: cost 30 with 10 stored gives
            // 15 + 10 = 25.
            material = unit->getTotalCost() / 2;
            if (unit->type().storageKind == kStorageMaterial) material += unit->storage;
        }
    }
    // Units in an air base are listed among the air units, so they need a pass of their own
    // besides the one over gMobileUnits.
    if (isAirBase(type)) RemoveUnitsInside(unit, gAirEffectUnits);
    if (unit->state == STATE_TAKING_IN) {
        // The partner halfway in goes with the transport.
        if (auto* partner = unit->parent_unit.as<UNITINFO>()) {
            // Gives the partner the marks of a unit already inside, so that the RemoveUnitsInside
            // call below takes it along. It has to happen before RemoveUnit releases parent_unit.
            partner->parent_unit = unit;
            partner->status |= kStatusOffMap;
        }
    }
    RemoveUnitsInside(unit, gMobileUnits);
    RemoveUnit(unit);
    // Runs after the removal, so that the new income no longer counts the unit.
    if ((flags & kStationary) && gPlayMode != kPlayRealTime && gTeams[team].kind != kTeamRemoteHuman) {
        RecalculateTeamIncome(team);
    }
    int16_t rubbleX = x, rubbleY = y;
    if ((flags & (kBuilding | kStandalone)) || orders == ORDER_BUILD || orders == ORDER_CLEAR ||
        orders == ORDER_BUILD_WAITING) {
        // A constructor lost while building leaves large rubble on the site's own square instead
        // of small rubble on its own. The check for small rubble keeps this from making rubble
        // where none was due.
        if ((type == kConstructor || type == kAlienConstructor) && rubbleType == kSmallRubble &&
            (orders == ORDER_BUILD || orders == ORDER_BUILD_WAITING)) {
            if (UNITINFO* site = FindConstructionSiteAt(team, x, y)) {
                rubbleType = kLargeRubble;
                rubbleX = site->grid_x;
                rubbleY = site->grid_y;
            }
        }
        // The site is cleared before the rubble is created, so the new rubble is not swept away
        // with it.
        ClearSiteUnits(rubbleX, rubbleY, true, true, false);
    }
    if (rubbleType >= 0) {
        const UnitType& row = gUnitTypes[rubbleType];
        // The first byte counts the ordinary images, the second the alien ones behind them. With 4
        // and 3, an alien unit gets image 4 to 6 and others 0 to 3; the alien flag is tested
        // before the two special types.
        const int first = row.animationByte(0);
        const int second = row.animationByte(1);
        int image;
        if (flags & kAlienClanUnit) {
            image = first + WorldRandomBelow(second);
        } else if (type == kEenok) {
            image = 4 + WorldRandomBelow(4);
        } else if (type == kSnowDevil) {
            image = 8 + WorldRandomBelow(4);
        } else {
            image = WorldRandomBelow(first);
        }
        // The rubble inherits the unit's id when that is free. This works because RemoveUnit has
        // already taken the unit out of gUnitsById.
        const uint16_t rubbleId = gUnitsById.findUnit(id) ? uint16_t(0) : id;
        SmartPointer created = CreateUnit(rubbleType, team, rubbleX, rubbleY, 0, rubbleId, false);
        if (auto* rubble = created.as<UNITINFO>()) {
            rubble->image_index = int16_t(image);
            // Limited to what the 16-bit field can hold.
            rubble->storage = int16_t(std::clamp<int32_t>(material, 0, 32767));
            if (type != kEenok && type != kSnowDevil) rubble->updateDamageDisplay();
        }
    }
    const int squares = (flags & kBuilding) ? 4 : 1;
    for (int i = 0; i < squares; ++i) {
        // For a building, i from 0 to 3 gives the offsets (0,0), (1,0), (0,1) and (1,1). The
        // unit's own square is used, not the site's where the rubble may have gone.
        if (UNITINFO* tree = FindTreeAt(x + (i & 1), y + (i >> 1))) {
            if (!tree->showing_damage) tree->updateDamageDisplay();
        }
    }
    gMinimapDirty = 1;
}

// Works from the outside in: first what refers to the unit (path requests, bookmarks, selection,
// queues), then the links it holds, then the index, lists and maps, and last the team's accounts.
// Carried units are not handled here, so a container's cargo must be removed beforehand.
void RemoveUnit(UNITINFO* unit) {
    if (unit->refCount() == 0) return;  // never shared: nothing holds it in the game
    SmartPointer keep(unit);
    CancelUnitPathRequests(unit);
    ClearPlacementUnit(unit);
    for (TeamRecord& record : gTeams) {
        for (ViewBookmark& bookmark : record.bookmarks) {
            if (bookmark.followedUnit.get() == unit) bookmark.followedUnit.release();
        }
    }
    if (gSelectedUnit.get() == unit) {
        PlayUnitSound(unit, 0, 0);
        // The selection is dropped before the panels and menus are closed; those are touched just
        // while the game screen is up.
        gSelectedUnit.release();
        if (IsGameScreenUp()) {
            ClearScreenRegion(kScreenRegionPanelTop);
            ClearScreenRegion(kScreenRegionPanelBottom);
            CloseUnitActionMenu(0, 1);
            CloseBuildMenus();
            InvalidateMapView();
        }
    }
    RefreshMapOverlay();
    if (gFollowedEnemyUnits.remove(unit)) InvalidateMapView();
    // The team number indexes the array, so it is checked against the slot count first.
    if (unit->team < kTeamSlotCount) gReactionMovers[unit->team].remove(unit);
    gFireQueue.remove(unit);
    unit->leaveGroup();
    // A living unit under this one's control goes back to its original team. On the map that
    // happens at once; off the map it is just marked. It must come before controlled_unit is
    // released.
    if (auto* controlled = unit->controlled_unit.as<UNITINFO>()) {
        if (controlled->hits > 0) {
            if (controlled->status & kStatusOffMap) {
                controlled->status |= kStatusReturnsToOwner;
            } else {
                controlled->changeTeam(controlled->original_team);
                RecordUnitEvent(unit->team, controlled, controlled, kUnitEventCaptured);  // back with its owner
            }
        }
    }
    // Dropping these references keeps the removed unit from holding other units alive.
    unit->controlled_unit.release();
    unit->parent_unit.release();
    unit->pursuit_target.release();
    unit->fire_target.release();
    unit->path.release();
    unit->waypoints.clear();
    unit->pending_messages.clear();
    unit->clearTasks();
    unit->releaseDependentTasks();
    unit->clearBuildMarkers();
    unit->clearActivationList();
    gUnitsBySquare.removeUnit(unit);
    unit->dropCarriedFlags();
    const bool placed = unit->id != kNoUnitId;
    // Deposits refer to their miner by a plain pointer, which would dangle if the unit were
    // destroyed while still recorded there.
    if (placed && isMiner(unit->unit_type)) DetachMinerFromDeposits(unit);
    unit->clearDuplicateSquare();
    redraw(unit);
    RemoveFromLists(unit);
    const bool effect = (unit->flags & (kMissileUnit | kExploding)) != 0;
    // Effects have no id but still go through the footprint and map updates; a unit that is
    // neither placed nor an effect skips them.
    if (placed || effect) {
        unit->removeFootprints();
        UpdateUnitMaps(unit, false);
    }
    gUnitsById.removeUnit(unit);
    // Real units alone count towards power, stores and census. The store is released while the
    // unit still has its storage and team.
    if (placed && !effect) {
        unit->removeFromTeamPower();
        if (unit->type().storageKind == kStorageMaterial) releaseStoredMaterial(unit);
        unit->resetOrders(ORDER_AWAIT, STATE_READY);
        if (unit->team < kCensusTeamCount) gUnitCensus[unit->team].removeUnit(unit->unit_type);
        // Comes last, when the unit is already out of the lists, the id index and the team's
        // accounts.
        NotifyUnitRemoved(unit);
    }
}

// This is the full removal: orders, id and team accounts go as well, so the unit cannot simply be
// put back on the map afterwards.
void TakeUnitOffMap(UNITINFO* unit) { RemoveUnit(unit); }
