// Carriers and the units they hold: the activation list and the unloading step, placement
// around a parent and towards its rally point, the entering and off-map status, the climb
// and descent of aircraft, and the capture of a unit by another team.
#include "world/carriers.h"

#include <cstdio>
#include <new>

#include "world/computerplayer.h"
#include "world/unitcensus.h"
#include "world/gamestate.h"
#include "world/building.h"
#include "world/coverage.h"
#include "world/directions.h"
#include "world/loading.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitpath.h"

namespace {


/** Sound events of aircraft. */
constexpr int32_t kSoundLanding = 17;
constexpr int32_t kSoundTakeOff = 18;
/** Descent and climb speeds: pixels per step are the game speed times these over 20. */
constexpr int32_t kDescentRate = 8;
constexpr int32_t kClimbRate = 16;
// At game speed 20 a step is 8 pixels down or 16 up, so the full height of 64 takes 8 steps to
// descend and 4 to climb.
constexpr int32_t kRateDivisor = 20;
/** A carrier farther than this squared distance from its drop square moves there first. */
constexpr int32_t kUnloadReach = 2;
/** The reachability caution of units heading out. */
constexpr int32_t kRallyCaution = 2;
/** Widths of the rings searched around an unreachable rally point. */
constexpr int kRallyRings[] = {2, 4, 6, 8, 10};

// Sends the orders and state as they stand at the call, so it must come after they have been set.
// Does nothing outside remote play.
void sendOrders(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
}

bool isSelected(const UNITINFO* unit) { return gSelectedUnit.get() == unit; }

/** Whether a unit of the type and team may enter the square with the blocking flags. */
bool isPassable(const UNITINFO* unit, int x, int y, uint32_t blocking) {
    // The map test comes first, so the cost lookup is not made for a square off the map.
    return IsOnMap(x, y) && GetSquareMoveCost(unit->unit_type, unit->team, x, y, blocking) != kMoveCostBlocked;
}

/** The carrier gives up the listed unit: its marker goes and it leaves the list; a list
 *  left empty is dropped. */
void dropListedUnit(UNITINFO* carrier, UNITINFO* listed) {
    SmartList* list = carrier->activation_list;
    if (!list) return;
    if (IsLocalHumanTeam(carrier->team)) RemoveMarkerAt(listed->MoveTo_grid_x, listed->MoveTo_grid_y);
    list->remove(listed);
    if (list->count() == 0) {
        // The pointer is nulled together with the delete because unloadStep, dropPlacedUnit and
        // clearActivationList take a null list to mean that nothing is left to unload.
        delete list;
        carrier->activation_list = nullptr;
    }
}

/** The carrier moves to its MoveTo square first: its own move is unwound and (2, 0) given. */
void moveFirst(UNITINFO* carrier) {
    if (IsMoveOrder(carrier->orders)) carrier->restorePriorOrders();
    carrier->setOrders(ORDER_MOVE, STATE_START);
    sendOrders(carrier);
}

/** The squares of the ring around the unit, walked side by side from the north-west corner
 *  clockwise: 3 x 3 round a small unit, 4 x 4 round a large one. */
template <class Visit>
bool walkRing(const UNITINFO* unit, Visit visit) {
    // The unit's footprint grows right and down from its grid square, so only the right and bottom
    // sides depend on the size. A large unit at (10, 10) gets a ring from 9 to 12 on both axes,
    // which is 12 squares; a small one gets 9 to 11, which is 8.
    const int size = (unit->flags & kBuilding) ? 2 : 1;
    const int left = unit->grid_x - 1;
    const int top = unit->grid_y - 1;
    const int right = unit->grid_x + size;
    const int bottom = unit->grid_y + size;
    // Each of the four loops stops one short of its far corner and the next loop starts on that
    // corner, so no corner is visited twice. The walk ends as soon as a visit returns true.
    for (int x = left; x < right; ++x) {
        if (visit(x, top)) return true;
    }
    for (int y = top; y < bottom; ++y) {
        if (visit(right, y)) return true;
    }
    for (int x = right; x > left; --x) {
        if (visit(x, bottom)) return true;
    }
    for (int y = bottom; y > top; --y) {
        if (visit(left, y)) return true;
    }
    return false;
}

/** Moves the unit between the ground and the air lists as its hovering flag changes. */
void setHovering(UNITINFO* unit, bool on) {
    const bool hovering = (unit->flags & kHovering) != 0;
    if (hovering == on) return;
    // The lists depend on the hovering flag, so the unit leaves them before the flag changes and
    // joins them again afterwards. A unit found in neither list only has its flag changed.
    const bool listed = IsUnitInList(gMobileUnits, unit) || IsUnitInList(gAirEffectUnits, unit);
    if (listed) RemoveFromLists(unit);
    unit->flags = on ? (unit->flags | kHovering) : (unit->flags & ~uint32_t(kHovering));
    if (listed) AddUnitToLists(unit, 0);
}

// Moves only the top and bottom of the drawn rectangle; a positive value moves the image down the
// screen.
void shiftImage(UNITINFO* unit, int16_t dy) {
    unit->image_rect.top += dy;
    unit->image_rect.bottom += dy;
}

/** A step of height change: the game speed times the rate over 20, at least 1. */
int32_t heightStep(int32_t rate) {
    const int32_t step = int32_t(gGameSpeed) * rate / kRateDivisor;
    // At game speed 1 a descent gives 8 / 20 = 0 in whole numbers. Without the minimum of 1 the
    // height would not change and the aircraft would never land.
    return step < 1 ? 1 : step;
}

// The sound is only requested here, through the deferred interface update. There is one slot for
// unit and event, so a later request made before it is handled replaces this one.
void playSelectedSound(UNITINFO* unit, int32_t event) {
    if (!isSelected(unit)) return;
    gDeferredUiUpdate.soundUnit = unit;
    gDeferredUiUpdate.soundEvent = event;
    gDeferredUiUpdate.soundFlag = 0;
    gDeferredUiUpdate.request(kDeferPlayUnitSound);
}

// Compares the base with the team the flag has at the moment of the call, so changeTeam has to ask
// before it assigns the new team.
bool standsOnFlagBase(const UNITINFO* flag) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(flag->grid_x, flag->grid_y); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit->unit_type == kFlagBase && unit->team == flag->team) return true;
    }
    return false;
}

/** Whether the team's line of sight covers the square (the team has sight counts there). */
bool teamSeesSquare(int team, int x, int y) {
    const std::vector<uint8_t>& counts = gTeams[team].sight_counts;
    // For a square off the map this index means nothing; it is used only after IsOnMap has passed.
    // A team without sight counts sees no square.
    const size_t index = size_t(y) * size_t(gMapWidth) + size_t(x);
    return IsOnMap(x, y) && index < counts.size() && counts[index] > 0;
}

}  // namespace

bool IsServiceBuilding(int32_t unitType) {
    switch (unitType) {
    case 2: case 3: case 4:      // Depot, Hangar, Dock
    case 70: case 71: case 72:   // Hive, Nest, Sea Pen
        return true;
    default:
        return false;
    }
}

// unloadStep lets these types put a unit down on a neighbouring square; other carriers must stand
// on the drop square itself.
bool IsGroundTransport(int32_t unitType) {
    return unitType == kApc || unitType == kSeaTransport || unitType == kAlienSeaTransport;
}

bool IsLocalHumanTeam(int team) {
    return team >= 0 && team < kTeamSlotCount && gTeams[team].kind == kTeamLocalHuman;
}

bool IsUnitAlive(const UNITINFO* unit) {
    if (!unit || unit->hits == 0 || unit->orders == ORDER_EXPLODE) return false;
    // The id must lead back to this very object: another object registered under the same id does
    // not make this one alive.
    return unit->id != kNoUnitId && gUnitsById.findUnit(unit->id) == unit;
}

void CountCarriedFlags(UNITINFO* carrier, const UNITINFO* unit, int sign) {
    // Counts the unit's own flags and those of its cargo. A unit with 1 flag and 2 more inside
    // adds 3, so a carrier at 0 goes to 3 and is redrawn; taking the same unit off returns it to 0
    // and redraws it again.
    const int32_t carried = int32_t(unit->flags_carried) + unit->children_with_flags;
    if (carried < 1) return;
    const bool wasZero = carrier->children_with_flags == 0;
    int32_t total = int32_t(carrier->children_with_flags) + sign * carried;
    // Taking off more than was counted stops at 0, so the counter cannot go negative.
    if (total < 0) total = 0;
    carrier->children_with_flags = int16_t(total);
    if (wasZero != (carrier->children_with_flags == 0)) carrier->invalidateScreenRects();
}

SmartPointer CloneUnit(UNITINFO* unit) {
    auto* copy = new (std::nothrow) UNITINFO(*unit);
    if (!copy) return SmartPointer();
    // The reference is taken before the copy is changed, so the copy has an owner from the start
    // and is handed to the caller through it.
    SmartPointer held(copy);
    copy->path.release();
    copy->waypoints.clear();
    return held;
}

const char* TeamDisplayName(int team) {
    static const char* const kNames[kTeamSlotCount] = {"Red Team",    "Green Team",   "Blue Team",
                                                       "Gray Team",   "Yellow Team",  "Magenta Team",
                                                       "Alien Life Form Team"};
    return team >= 0 && team < kTeamSlotCount ? kNames[team] : "";
}

void UNITINFO::clearActivationList() {
    // For any team but the local human's the list is left as it is, not just its markers.
    if (!IsLocalHumanTeam(team) || !activation_list) return;
    // The markers are found through the MoveTo squares of the listed units, so they have to go
    // before the list is emptied.
    for (ListNode* node = activation_list->head(); node; node = node->nextNode()) {
        const auto* listed = node->item.as<UNITINFO>();
        RemoveMarkerAt(listed->MoveTo_grid_x, listed->MoveTo_grid_y);
    }
    activation_list->clear();
    delete activation_list;
    activation_list = nullptr;
}

// Drops the remaining unloads and the carrier's own path, then goes back to the earlier orders.
// The menu is brought up to date only when the carrier is selected and belongs to the local team.
void UNITINFO::cancelUnload() {
    clearActivationList();
    path.release();
    waypoints.clear();
    move_fraction = 0;
    if (isSelected(this) && team == gLocalTeam) {
        if (IsTransportActivateMenuOpen()) {
            RefreshTransportActivateMenu();
        } else {
            OpenTransportActivateMenu(this);
        }
    }
    resumePriorOrders();
}

// Handles the unit at the head of the list. The step ends with the unit being put down, the
// carrier moving first, the unload order starting again, or the entry being dropped. Carriers of
// computer and remote teams are not driven from here.
void UNITINFO::unloadStep() {
    const uint8_t kind = gTeams[team].kind;
    if (kind == kTeamComputer || kind == kTeamRemoteHuman) return;
    if (!activation_list || activation_list->count() == 0) {
        resumePriorOrders();
        return;
    }
    // This reference keeps the cargo valid to the end of the step, even after dropListedUnit has
    // taken its entry off the list.
    SmartPointer listed(activation_list->headItem());
    auto* cargo = listed.as<UNITINFO>();
    // The carrier takes over the cargo's target, because moveFirst sends the carrier to its own
    // MoveTo square.
    MoveTo_grid_x = cargo->MoveTo_grid_x;
    MoveTo_grid_y = cargo->MoveTo_grid_y;
    const int sx = MoveTo_grid_x;
    const int sy = MoveTo_grid_y;
    const bool onSquare = grid_x == sx && grid_y == sy;
    if (isPassable(cargo, sx, sy, kBlockAllUnits)) {
        cargo->parent_unit = this;
        // During the unloading the two units point at each other. dropPlacedUnit later reads the
        // carrier's parent_unit to learn which entry to take off the list.
        parent_unit = cargo;
        leaveGroup();
        const int32_t dx = sx - grid_x;
        const int32_t dy = sy - grid_y;
        // For ground transports a squared distance of up to 2 covers the eight neighbours: an
        // offset of (1, 1) gives 2 and unloads at once, while (2, 0) gives 4 and makes the carrier
        // move first.
        const bool needsMove = IsGroundTransport(unit_type) ? dx * dx + dy * dy > kUnloadReach : !onSquare;
        if (needsMove) {
            moveFirst(this);
        } else {
            reissueOrders(ORDER_UNLOAD, STATE_PUTTING_DOWN);
        }
        return;
    }
    if (isPassable(cargo, sx, sy, kBlockOtherTeams)) {
        // Only the team's own units stand there: a carrier on the square makes room.
        if (!onSquare) {
            if (prior_orders.count() > 0) {
                orders = ORDER_UNLOAD;
                state = STATE_START;
            } else {
                setOrders(ORDER_UNLOAD, STATE_START);
            }
            return;
        }
        // The carrier itself stands on the drop square. findFreeNeighbour replaces only the
        // carrier's MoveTo square; the cargo keeps its own, so the list still names the right
        // square after the carrier has stepped aside.
        if (findFreeNeighbour()) {
            moveFirst(this);
            return;
        }
    }
    // Reached when the square is closed even without counting the team's own units, or when the
    // carrier on it has nowhere to go. Only this entry is given up; later ones stay listed.
    dropListedUnit(this, cargo);
    resumePriorOrders();
}

// Takes the unit that unloadStep stored in parent_unit off the list. With no list left, the
// carrier returns to its earlier orders instead.
void UNITINFO::dropPlacedUnit() {
    UNITINFO* placed = parent_unit.as<UNITINFO>();
    if (!activation_list) {
        resumePriorOrders();
        return;
    }
    if (placed) dropListedUnit(this, placed);
}

// Takes the first free square in the order of the direction table and stores it as the MoveTo
// square. When none is free, MoveTo keeps its old value.
bool UNITINFO::findFreeNeighbour() {
    for (const DirectionOffset& offset : gDirectionOffsets) {
        const int x = grid_x + offset.dx;
        const int y = grid_y + offset.dy;
        if (isPassable(this, x, y, kBlockAllUnits | kCountUnseenUnits)) {
            MoveTo_grid_x = int16_t(x);
            MoveTo_grid_y = int16_t(y);
            return true;
        }
    }
    return false;
}

// Looks for the first ring square the unit can enter. Returning false from the visitor goes on to
// the next square; returning true ends the walk, even if the unit fits neither case below. With no
// enterable square nothing is changed.
void UNITINFO::placeAroundSelf(UNITINFO* unit) {
    if (!unit || !IsLocalHumanTeam(unit->team)) return;
    walkRing(this, [&](int x, int y) {
        if (!isPassable(unit, x, y, kBlockAllUnits)) return false;
        if (unit->status & kStatusOffMap) {
            MoveTo_grid_x = int16_t(x);
            MoveTo_grid_y = int16_t(y);
            parent_unit = unit;
            // The ring square is stored before headForRallyPoint, which may replace it with a
            // square towards the rally point. This unit's own MoveTo keeps the ring square, so the
            // place of appearance and the later destination can differ.
            unit->MoveTo_grid_x = int16_t(x);
            unit->MoveTo_grid_y = int16_t(y);
            unit->headForRallyPoint();
            issueOrders(ORDER_ACTIVATE, STATE_READY);
        } else if (unit->orders == ORDER_BUILD) {
            unit->MoveTo_grid_x = int16_t(x);
            unit->MoveTo_grid_y = int16_t(y);
            unit->issueOrders(ORDER_ACTIVATE, STATE_MOVING);
        }
        return true;
    });
}

// The end of the parent's path serves as the rally point. Without a parent or a path, or with no
// usable square near the rally point, the MoveTo square stays as the caller set it.
void UNITINFO::headForRallyPoint() {
    UNITINFO* parent = parent_unit.as<UNITINFO>();
    const UnitPath* rally = parent ? parent->path.as<UnitPath>() : nullptr;
    if (!rally) return;
    ReachabilityMap reach(this, kBlockAllUnits, kRallyCaution, -1);
    auto usable = [&](int x, int y) {
        return isPassable(this, x, y, kBlockAllUnits) && reach.canReach(x, y);
    };
    int foundX = -1;
    int foundY = -1;
    if (usable(rally->x_end, rally->y_end)) {
        foundX = rally->x_end;
        foundY = rally->y_end;
    } else {
        // A width of 2 looks 1 square out and a width of 10 looks 5 out. The search stops at the
        // first ring with a usable square, taking rows from the top and each row from the left.
        for (int width : kRallyRings) {
            const int half = width / 2;
            for (int y = rally->y_end - half; y <= rally->y_end + half && foundX < 0; ++y) {
                for (int x = rally->x_end - half; x <= rally->x_end + half && foundX < 0; ++x) {
                    // Squares inside the ring were already tried with the narrower rings or as the
                    // rally point itself, so only the border is tested.
                    const bool onRing = y == rally->y_end - half || y == rally->y_end + half ||
                                        x == rally->x_end - half || x == rally->x_end + half;
                    if (onRing && usable(x, y)) {
                        foundX = x;
                        foundY = y;
                    }
                }
            }
            if (foundX >= 0) break;
        }
    }
    if (foundX < 0) return;
    MoveTo_grid_x = int16_t(foundX);
    MoveTo_grid_y = int16_t(foundY);
    // The path is sent while MoveTo still holds the final destination; below, a ground unit's
    // MoveTo may be replaced by the first square outside the parent.
    if (gRemotePlay) RMT_SendUnitPath(this, 0);
    if (flags & kMobileAirUnit) return;
    const auto* ground = dynamic_cast<const GroundPath*>(rally);
    if (!ground || ground->stepCount() == 0) return;
    const PathStep first = ground->step(0);
    // A large parent covers 2 squares right and down from its grid square, so a step without a
    // negative part is doubled to clear it. With the parent at (10, 10), a first step of (1, 0)
    // leads to (12, 10), while (-1, 0) leads to (9, 10).
    const int steps = (first.dx >= 0 && first.dy >= 0) ? 2 : 1;
    const int x = parent->grid_x + first.dx * steps;
    const int y = parent->grid_y + first.dy * steps;
    if (isPassable(this, x, y, 0)) {
        MoveTo_grid_x = int16_t(x);
        MoveTo_grid_y = int16_t(y);
    }
}

// The two directions are not mirror images: coming back onto the map also ends the being-built
// status, but going off the map does not set it.
void UNITINFO::setOffMap(bool on) {
    if (on) {
        status |= kStatusOffMap;
    } else {
        status = uint16_t(status & ~(kStatusOffMap | kStatusBeingBuilt));
    }
}

void UNITINFO::setEntering(bool on) { setStatusBits(kStatusEntering, on); }

// The target becomes the parent, the path is dropped and the shrinking starts. If the unit was
// selected, a deferred request carrying the target is left for the interface.
void UNITINFO::beginEntering(UNITINFO* target) {
    setEntering(true);
    parent_unit = target;
    path.release();
    BeginScaling(this, STATE_SHRINK);
    if (isSelected(this)) {
        gDeferredUiUpdate.unit = target;
        gDeferredUiUpdate.request(kDeferSelectHeldUnit);
    }
}

// Called once per step until it returns true. Units that are not aircraft are done at once; an
// aircraft already at height 0 still gives up its square before the call reports success.
bool UNITINFO::descendStep() {
    if (!(flags & kMobileAirUnit)) return true;
    // The height equals the full flying height only before the first step down, so the sound is
    // requested once per landing.
    if (plane_height == kFlyingHeight) playSelectedSound(this, kSoundLanding);
    if (plane_height > 0) {
        int32_t step = heightStep(kDescentRate);
        // The last step is cut to the height that is left, so the unsigned height ends at 0 and
        // does not wrap round.
        if (step > plane_height) step = plane_height;
        plane_height = uint8_t(plane_height - step);
        shadow_offset_x = int16_t(shadow_offset_x + step);
        shadow_offset_y = int16_t(shadow_offset_y + step);
        shiftImage(this, int16_t(step));
        // Hovering ends below 32 here and begins above 32 in climbStep, so at exactly 32 the flag
        // stays as it was.
        if (plane_height < kHoveringHeight) setHovering(this, false);
    }
    if (plane_height > 0) return false;
    releaseFromSquare();
    return true;
}

// The reverse of descendStep: height, shadow and image change by the same step with opposite
// signs, so a full climb undoes the shifts of a full descent.
bool UNITINFO::climbStep() {
    if (!(flags & kMobileAirUnit)) return true;
    if (plane_height == 0) playSelectedSound(this, kSoundTakeOff);
    if (plane_height < kFlyingHeight) {
        int32_t step = heightStep(kClimbRate);
        // Cuts the last step to the flying height: from 60, a step of 16 becomes 4.
        if (step > kFlyingHeight - plane_height) step = kFlyingHeight - plane_height;
        plane_height = uint8_t(plane_height + step);
        shadow_offset_x = int16_t(shadow_offset_x - step);
        shadow_offset_y = int16_t(shadow_offset_y - step);
        shiftImage(this, int16_t(-step));
        if (plane_height > kHoveringHeight) setHovering(this, true);
    }
    return plane_height >= kFlyingHeight;
}

void UNITINFO::removeFootprints() {
    for (int t = 0; t < kCombatTeamCount; ++t) {
        // The combat maps of other kinds of team are passed over.
        const uint8_t kind = gTeams[t].kind;
        if (kind == kTeamLocalHuman || kind == kTeamComputer) RemoveCombatFootprint(this, t);
    }
}

// Works in two halves around the assignment of the team: first everything counted for the old team
// is taken off, then the unit is added for the new one. Steps that read the unit's team must stay
// on their side of that line.
void UNITINFO::changeTeam(int newTeam) {
    if (newTeam == team || newTeam < 0 || newTeam >= kTeamSlotCount) return;
    // Keeps the unit alive while lists, tasks and other holders let go of it.
    SmartPointer keep(this);
    const int oldTeam = team;

    CancelUnitPathRequests(this);
    gReactionMovers[oldTeam].remove(this);
    leaveGroup();
    parent_unit.release();
    pursuit_target.release();
    fire_target.release();
    path.release();
    waypoints.clear();
    pending_messages.clear();

    // A unit outside the lists (a preview, a unit already removed) is not brought into them.
    bool wasListed = false;
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits}) {
        wasListed = wasListed || IsUnitInList(*list, this);
    }
    RemoveFromLists(this);
    clearTasks();
    NotifyUnitRemoved(this);
    gUnitCensus[oldTeam].removeUnit(unit_type);
    if (unit_type == kMobileFlag && standsOnFlagBase(this)) RemoveFlagAtBase(oldTeam);
    removeFromTeamPower();
    removeFootprints();
    if (!gTeams[oldTeam].sight_counts.empty()) {
        UpdateUnitMaps(this, false);
        // Asked after the unit's own coverage has been taken off, so its own sight does not count.
        // The old team goes on seeing it if it is stationary or if other units still cover the
        // square.
        visible_to[oldTeam] = ((flags & kStationary) || teamSeesSquare(oldTeam, grid_x, grid_y)) ? 1 : 0;
    }

    team = uint8_t(newTeam);
    const uint16_t oldWord = gTeams[oldTeam].catalogue ? gTeams[oldTeam].catalogue->flagWord : 0;
    const uint16_t newWord = gTeams[newTeam].catalogue ? gTeams[newTeam].catalogue->flagWord : 0;
    // The old team's bits go first and the new team's come last, so a bit that both catalogues
    // share stays set.
    flags = (flags & ~uint32_t(oldWord)) | newWord;
    recoil_delay = 0;
    // Must come before the maps are updated, because UpdateUnitMaps adds nothing for a disabled
    // unit.
    if (status & kStatusDisabled) status = uint16_t(status & ~kStatusDisabled);

    UpdateUnitMaps(this, true);
    // A team always sees its own units (revealing works only for other teams).
    visible_to[newTeam] = 1;
    updateCombatFootprints();
    if (wasListed) AddUnitToLists(this, 0);
    NotifyUnitAdded(this);
    NotifyUnitSpotted(this, newTeam);
    gUnitCensus[newTeam].addUnit(unit_type);
    addToTeamPower();
    invalidateScreenRects();
    gMinimapDirty = 1;

    // A unit captured on the move is stopped and left with a move order in the ready state, as its
    // path has already been dropped.
    if (IsMoveOrder(orders)) {
        stopMoving(false);
        orders = ORDER_MOVE;
        state = STATE_READY;
    }
    if (unit_type == kStationaryFlag || unit_type == kMobileFlag) {
        char text[64];
        // The longest name has 20 characters and the rest of the sentence 21, so with the
        // terminator 42 of the 64 bytes are used.
        std::snprintf(text, sizeof text, "%s has captured a flag.", TeamDisplayName(newTeam));
        ShowMessage(text, 0, 0, 0, 1);
        MarkObjectivesChanged();
    }
}
