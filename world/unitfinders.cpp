// Small questions of the map and the unit lists: which unit of a kind stands on a square.
#include "world/unitfinders.h"

#include <algorithm>
#include <vector>

#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "world/gamestate.h"
#include "world/actionmenu.h"
#include "world/attackrules.h"
#include "world/explosions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/unittype.h"
#include "world/squarevisitors.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"


// Answers questions by walking the shared unit lists and the per-square index, and keeps some team
// totals that follow from them. Most square finders hand a small test to firstAt, which returns
// the first match in the square's list; where a tape may match, throughTape exchanges it for its
// parent. The income functions rebuild a team's ledgers from its units and derive usable power
// last, since it depends on totals gathered before. The end-of-turn check and the group functions
// also change units: they reissue orders, replace paths and regroup. The end-of-turn wait lives in
// two file-level variables that carry over from one call to the next.
SmartList* const gAllUnitLists[5] = {&gMobileUnits, &gAirEffectUnits, &gBuildingUnits, &gGroundCoverUnits,
                                     &gEffectUnits};

namespace {
// Compared with a type's storageKind after kStorageMaterial; with any other kind the storage
// functions leave both amounts at zero.
constexpr int32_t kStorageGold = 2;

// Goes by the mover's movement flags, except for the APC, which takes only four foot and spawn
// types. An APC is therefore no carrier for a tank even though both are land units.
bool fits(const UNITINFO* mover, int32_t carrier) {
    const uint32_t f = mover->flags;
    const int32_t t = mover->unit_type;
    if (f & kMobileLandUnit) {
        if (carrier == kDepot || carrier == kHive || carrier == kSeaTransport || carrier == kAlienSeaTransport) return true;
        if (carrier == kApc && (t == kInfiltrator || t == kInfantry || t == kPsiSpawn || t == kSpawn)) return true;
    }
    // A unit flagged for both land and sea is judged by the land rule above, so docks and sea pens
    // do not take it.
    if ((f & kMobileSeaUnit) && !(f & kMobileLandUnit) && (carrier == kDock || carrier == kSeaPen)) return true;
    if ((f & kMobileAirUnit) && (carrier == kHangar || carrier == kNest)) return true;
    return false;
}

// Units held inside a carrier stay in the global lists with kStatusOffMap set, so a walk over
// those lists needs this test to pass them over.
bool isActive(const UNITINFO* unit) { return !(unit->status & kStatusOffMap) && unit->id != kNoUnitId; }
bool isCover(const UNITINFO* unit) { return (unit->flags & (kGroundCover | kTreeCover)) != 0; }
// ORDER_MOVE_TO_ENTER counts here, whereas IsGroupMoving looks for the plain move and pursue
// orders only.
bool isMoveOrder(int32_t orders) { return orders == ORDER_MOVE || orders == ORDER_MOVE_TO_ENTER || orders == ORDER_PURSUE; }

/** A tape stands for the building it belongs to. */
UNITINFO* throughTape(UNITINFO* unit) {
    // The result can be null, for a null argument or a tape without a parent, so test it again
    // before use.
    return unit && IsTapeType(unit->unit_type) ? unit->parent_unit.as<UNITINFO>() : unit;
}

// Stops at the first hit, so when several units on the square match, their order in the index
// decides.
template <typename Test>
UNITINFO* firstAt(int x, int y, Test test) {
    // The check must come before the coordinates are narrowed to 16 bits for the lookup: 65541
    // would otherwise wrap to 5 and find units on a real square.
    if (!IsOnMap(x, y)) return nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (test(unit)) return unit;
    }
    return nullptr;
}

// These are the values the unit itself holds, which can lag behind the team's current ones from
// GetUnitValues.
const UnitValues* valuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }

// Gives null for a number outside the team slots and for a team without a catalogue, which lets
// the income functions return quietly for such teams.
Complex* complexOf(int team) {
    if (team < 0 || team >= kTeamSlotCount || !gTeams[team].catalogue) return nullptr;
    return gTeams[team].catalogue->complex();
}

bool isFactory(int32_t t) {
    // Depends on the order of the unit type enum: a type inserted inside either range would become
    // a factory here.
    return (t >= kShipyard && t <= kAirUnitsPlant) || (t >= kLightBreeder && t <= kSeaBreeder);
}

}  // namespace

UNITINFO* FindUnitWithFlagsAt(int x, int y, uint32_t mask) {
    if (!IsOnMap(x, y)) return nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        // The exchange comes before the tests, so the mask, the selectable flag and the activity
        // are those of the building. In the finders built on firstAt the tape itself is tested.
        UNITINFO* unit = throughTape(node->item.as<UNITINFO>());
        if (unit && (unit->flags & mask) && (unit->flags & kSelectable) && isActive(unit)) return unit;
    }
    return nullptr;
}

// The type is the only test; team, status and id are left to the caller.
UNITINFO* FindUnitOfTypeAt(int32_t unitType, int x, int y) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->unit_type == unitType) return unit;
    }
    return nullptr;
}

// Makes two passes. The first skips tapes and cover, so a unit standing on them is found whatever
// the list order; only when it finds nothing may the second accept them. A tape must itself carry
// the team and a mask bit before it is exchanged for its building.
UNITINFO* FindTeamUnitOfKindAt(int x, int y, int team, uint32_t mask) {
    auto kind = [team, mask](const UNITINFO* u) { return u->team == team && (u->flags & mask) && isActive(u); };
    if (UNITINFO* unit = firstAt(x, y, [&](const UNITINFO* u) { return kind(u) && !IsTapeType(u->unit_type) && !isCover(u); }))
        return unit;
    return throughTape(firstAt(x, y, kind));
}

UNITINFO* FindTeamUnitAt(int x, int y, int team) {
    // The tests apply to the listed unit; a building reached through its tape is returned without
    // being tested again.
    return throughTape(firstAt(x, y, [team](const UNITINFO* u) {
        return u->team == team && (u->flags & kSelectable) && !(u->flags & kHovering) && !isCover(u) && isActive(u);
    }));
}

UNITINFO* FindGroundObjectAt(int x, int y) {
    return firstAt(x, y, [](const UNITINFO* u) {
        // Looser than isActive: the id is tested, but not kStatusOffMap.
        return isCover(u) && u->id != kNoUnitId && u->unit_type != kMaterialDeposit && u->unit_type != kGoldDeposit;
    });
}

UNITINFO* FindConstructionSiteAt(int team, int x, int y) {
    return firstAt(x, y, [team](const UNITINFO* u) {
        // Uses the enum range between the two types, so any type added between them would count as
        // a construction site.
        return u->team == team && u->unit_type >= kLargeTape && u->unit_type <= kSmallCones;
    });
}

UNITINFO* FindClearableRubbleAt(int team, int x, int y) {
    if (!IsOnMap(x, y)) return nullptr;
    UNITINFO* found = nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->unit_type == kSmallRubble) {
            // The walk goes on after a match, because a large rubble later in the list can still
            // turn the answer into null.
            found = unit;
        } else if (unit->unit_type == kLargeRubble) {
            // Large rubble covers two by two squares from its grid position. With rubble at (4, 7)
            // and a question about (5, 7), the squares (4, 7), (4, 8) and (5, 8) must each be open
            // to the Bulldozer.
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = unit->grid_x + dx;
                    const int sy = unit->grid_y + dy;
                    if ((sx == x && sy == y) || GetSquareMoveCost(kBulldozer, team, sx, sy, kBlockAllUnits) != kMoveCostBlocked)
                        continue;
                    // Ends the whole search and so also drops a small rubble found earlier on the
                    // square.
                    return nullptr;
                }
            }
            found = unit;
        }
    }
    return found;
}

UNITINFO* FindVisibleEnemyAt(int team, int x, int y, uint32_t mask) {
    return throughTape(firstAt(x, y, [team, mask](const UNITINFO* u) {
        // gRevealAll makes the sight test unnecessary. An explosion is looked for in both the
        // order and the state, so either one rules the unit out.
        return u->team != team && (gRevealAll || TeamSeesUnit(u, team)) && isActive(u) && (u->flags & mask) &&
               u->orders != ORDER_EXPLODE && u->state != STATE_EXPLODING;
    }));
}

UNITINFO* FindEnemyMineAt(int team, int x, int y) {
    // Visibility plays no part, so a mine the team has not seen is found as well.
    return firstAt(x, y, [team](const UNITINFO* u) { return u->team != team && IsMineType(u->unit_type); });
}

UNITINFO* FindBridgeAt(int x, int y) {
    return firstAt(x, y, [](const UNITINFO* u) { return IsBridgeType(u->unit_type); });
}

// Judges by type, team and map status; free room is not counted, so a full carrier is returned
// too.
UNITINFO* FindEnterableUnitAt(const UNITINFO* unit, int x, int y) {
    return firstAt(x, y, [unit](const UNITINFO* other) {
        return other != unit && other->team == unit->team && !(other->status & kStatusOffMap) &&
               fits(unit, other->unit_type);
    });
}

void ClearSiteUnits(int x, int y, bool removeSlabs, bool removeRubbleAndTrees, bool removeRoads) {
    if (!IsOnMap(x, y)) return;
    // Units are collected first and removed afterwards, because a removal during the walk could
    // take away the node the loop stands on. The smart pointers hold each unit until its turn
    // comes.
    std::vector<SmartPointer> doomed;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        const int32_t t = unit->unit_type;
        // There is no team test: matching units of either side go. Tapes and cones need no flag.
        const bool remove = IsTapeType(t) || t == kLargeCones || t == kSmallCones ||
                            (removeSlabs && (t == kLargeSlab || t == kSmallSlab)) ||
                            (removeRubbleAndTrees && (t == kLargeRubble || t == kSmallRubble || t == kTree)) ||
                            (removeRoads && (t == kRoad || t == kAlienRoad));
        if (remove) doomed.emplace_back(unit);
    }
    for (SmartPointer& unit : doomed) RemoveUnit(unit.as<UNITINFO>());
}

// The order of gBuildingUnits decides which one is first, and neither orders nor status are
// tested.
UNITINFO* FindTeamMiningStation(int team) {
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->team == team && (unit->unit_type == kMiningStation || unit->unit_type == kMaterialHarvester)) return unit;
    }
    return nullptr;
}

UNITINFO* FindActiveTeamUnitInList(int team, const SmartList& list) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->team == team && isActive(unit)) return unit;
    }
    return nullptr;
}

// On success the cursor stays on the node found, and the next call goes on from there, so that
// node must still be in the list by then. After false the cursor is null, and a further call would
// begin again at the head.
bool FindNextUnitInside(const UNITINFO* container, const SmartList& list, ListNode*& cursor) {
    for (cursor = cursor ? cursor->nextNode() : list.head(); cursor; cursor = cursor->nextNode()) {
        const auto* unit = cursor->item.as<UNITINFO>();
        // The off-map test is needed besides the parent, because parent_unit also links things on
        // the map, such as a tape to its building.
        if ((unit->status & kStatusOffMap) && unit->parent_unit.get() == container) return true;
    }
    return false;
}

int16_t CountHeldUnits(const UNITINFO* container) {
    const bool hangar = container->unit_type == kHangar || container->unit_type == kNest;
    // Hangars and nests hold aircraft, which are kept in the air effect list; the load of any
    // other container is looked for among the mobile units.
    const SmartList& list = hangar ? gAirEffectUnits : gMobileUnits;
    int16_t count = 0;
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if ((unit->status & kStatusOffMap) && unit->parent_unit.get() == container) ++count;
    }
    return count;
}

// After ruling out units that are gone, skipped, exploding or still building, it tries three
// reasons in turn: movement, a shot with a target, and the order's own rule. One is enough.
bool CanUnitStillAct(const UNITINFO* unit) {
    if (!unit || (unit->status & (kStatusOffMap | kStatusSkipped)) || unit->orders == ORDER_EXPLODE ||
        unit->state == STATE_EXPLODING)
        return false;
    if (unit->orders == ORDER_BUILD && unit->state != STATE_BUILT) return false;
    if (unit->speed > 0) {
        const auto* path = unit->path.as<UnitPath>();
        // A mobile unit without a path counts as able to move. With one, the cost must be below
        // the movement left, at four per point of speed: speed 3 and a move_fraction of 2 give 14,
        // so a cost of 13 passes and 14 does not.
        if (!path || path->getMoveCost(unit) < unit->move_fraction + 4 * unit->speed) return true;
    }
    if (unit->shots > 0) {
        const UnitValues* values = valuesOf(unit);
        int x = unit->grid_x;
        int y = unit->grid_y;
        // Shots alone do not suffice: the search, given the unit's range, must also find a target
        // square.
        if (values && FindFreeSquareAround(unit->unit_type, unit, x, y, values->range, 0, kFindTargetSquare)) return true;
    }
    // A unit without order rules, or whose rules have no canAct, ends here with false.
    return unit->order_rules && unit->order_rules->canAct && unit->order_rules->canAct(const_cast<UNITINFO*>(unit));
}

UNITINFO* FindNextTeamUnit(int team, const UNITINFO* current, bool forward) {
    // Laying the five lists end to end makes stepping and wrapping plain index arithmetic. Units
    // of all teams go in, so the current unit is located even when it is foreign or can no longer
    // act.
    std::vector<UNITINFO*> cycle;
    int start = -1;
    for (SmartList* list : gAllUnitLists) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit == current && start < 0) start = int(cycle.size());
            cycle.push_back(unit);
        }
    }
    const int count = int(cycle.size());
    if (count == 0) return nullptr;
    // Without a known current unit the start is chosen so that the first step lands on an end of
    // the cycle: forward goes from count - 1 to 0, backward from 0 to count - 1.
    if (start < 0) start = forward ? count - 1 : 0;
    int at = start;
    // The start is tested last, so a current unit that is the only one able to act is returned
    // again.
    do {
        // Adding count - 1 steps back without going negative: with five units, backward from 0
        // gives (0 + 4) % 5 = 4.
        at = forward ? (at + 1) % count : (at + count - 1) % count;
        UNITINFO* unit = cycle[size_t(at)];
        if (unit->team == team && CanUnitStillAct(unit)) return unit;
    } while (at != start);
    return nullptr;
}

void StartPendingMoves(const SmartList& list, int team) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (isMoveOrder(unit->orders) && unit->state == STATE_READY && unit->team == team && unit->speed > 0 &&
            !(unit->status & kStatusOffMap)) {
            // The order stays the same and only the state changes: a unit with waypoints left
            // resumes at STATE_GO, one without begins at STATE_START.
            unit->reissueOrders(unit->orders, unit->waypoints.count() != 0 ? STATE_GO : STATE_START);
        }
    }
    InvalidateMapView();
}

// A unit outside any group gives false even while it moves itself. A member that waits for its
// path counts as moving.
bool IsGroupMoving(const UNITINFO* unit) {
    if (!unit || !unit->group) return false;
    for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
        const auto* member = node->item.as<UNITINFO>();
        if ((member->orders == ORDER_MOVE || member->orders == ORDER_PURSUE) &&
            (member->state == STATE_GO || member->state == STATE_MOVING || member->state == STATE_WAIT_PATH))
            return true;
    }
    return false;
}

int16_t GetBuildCostPerTurn(int32_t, int32_t unitType, int16_t rate) {
    const UnitValues* values = IsValidUnitType(unitType) ? GetUnitValues(gTeams[kAlienTeam], unitType) : nullptr;
    if (!values) return 0;
    // Higher rates cost more than their share: at 3 per turn, rate 1 gives 3, rate 2 gives 12 and
    // rate 4 gives 36. Other rates multiply directly.
    const int factor = rate == 2 ? 4 : rate == 4 ? 12 : rate;
    // The product is limited before it is narrowed, so it cannot wrap: 3,000 at rate 4 makes
    // 36,000 and is returned as 32,767.
    return int16_t(std::clamp(values->build_cost_per_turn * factor, -32768, 32767));
}

void GetUnitStorage(const UNITINFO* unit, ResourcePair& pair) {
    pair.clear();
    const int32_t kind = unit->type().storageKind;
    if (kind == kStorageMaterial) pair.material = unit->storage;
    else if (kind == kStorageGold) pair.gold = unit->storage;
}

void GetUnitCapacity(const UNITINFO* unit, ResourcePair& pair) {
    pair.clear();
    const UnitValues* values = valuesOf(unit);
    // The pair was cleared first, so a unit without base values reports no capacity.
    if (!values) return;
    const int32_t kind = unit->type().storageKind;
    if (kind == kStorageMaterial) pair.material = values->storage;
    else if (kind == kStorageGold) pair.gold = values->storage;
}

void GetUnitProduction(const UNITINFO* unit, ResourcePair& pair, bool skipHalted) {
    pair.clear();
    // Leaves the pair at zero for a stopped or cancelled build. RecalculateTeamIncome passes
    // false, so there such a unit is still charged as long as kStatusBuilding is set.
    if (skipHalted && unit->orders == ORDER_BUILD && (unit->state == STATE_STOP_BUILD || unit->state == STATE_CANCEL_BUILD))
        return;
    const int32_t t = unit->unit_type;
    if (isFactory(t) && (unit->status & kStatusBuilding)) {
        pair.material = int16_t(pair.material - unit->getBuildCostPerTurn());
    }
    if (t == kMiningStation || t == kMaterialHarvester) {
        // The factor counts quarters, so 4 leaves the mined amount unchanged. A computer team gets
        // 5 or 6 at the two opponent settings below: 16 mined becomes 20 or 24. The division drops
        // fractions, so 10 at factor 5 gives 12.
        int factor = 4;
        if (unit->team < kTeamSlotCount && gTeams[unit->team].kind == kTeamComputer) {
            const int32_t opponent = gSettings.getInt(kSettingOpponent);
            if (opponent == 4) factor = 5;
            else if (opponent == 5) factor = 6;
        }
        pair.gold = int16_t(pair.gold + factor * unit->gold_mining / 4);
        pair.material = int16_t(pair.material + factor * unit->raw_mining / 4);
    }
}

void RecalculateTeamPower(int team) {
    Complex* complex = complexOf(team);
    if (!complex) return;
    const UnitValues* plant = GetUnitValues(gTeams[team], kPowerPlant);
    const int32_t p = plant ? plant->power : 0;
    // A production of 13 gives 130 here. With a plant value of 40 that makes three whole steps,
    // 120, and a power_capacity of 100 then cuts it to 100.
    const int32_t raw = int32_t(complex->material.production) * 10;
    // Power comes in whole steps of one Power Plant; without a plant value there are no
    // steps to round to, and the production counts as it is.
    const int32_t usable = p > 0 ? p * (raw / p) : raw;
    // The capacity is applied after the rounding, so the result need not be a whole number of
    // steps.
    complex->usable_power = int16_t(std::clamp<int32_t>(std::min<int32_t>(usable, complex->power_capacity), -32768, 32767));
}

// Rebuilds the totals from nothing: the counters are cleared because the passes only add to them.
// Buildings fill the ledgers, then four lists add their power, and usable power comes last because
// it reads the material production and the power capacity.
void RecalculateTeamIncome(int team) {
    Complex* complex = complexOf(team);
    if (!complex) return;
    complex->material.reset();
    complex->gold.reset();
    complex->power_consumption = 0;
    complex->power_capacity = 0;
    complex->power_production = 0;
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit->team != team || unit->id == kNoUnitId) continue;
        ResourcePair production;
        GetUnitProduction(unit, production, false);
        // The pair holds use as negative, and negating it passes use as a positive amount, as
        // EnterBuildCostInLedger does: a factory using 6 arrives as 6, a mine yielding 8 as -8.
        complex->material.addRate(int16_t(-production.material), -1);
        complex->gold.addRate(int16_t(-production.gold), -1);
        const UnitValues* values = valuesOf(unit);
        const int16_t capacity = values ? values->storage : 0;
        ResourceLedger* ledger = nullptr;
        if (unit->type().storageKind == kStorageMaterial) ledger = &complex->material;
        else if (unit->type().storageKind == kStorageGold) ledger = &complex->gold;
        if (ledger) {
            // The ledger counts stock in parts, kStorageUnit to a whole unit, while capacity stays
            // in whole units; scale one before comparing them.
            ledger->storage += int32_t(unit->storage) * ResourceLedger::kStorageUnit;
            ledger->capacity = int16_t(ledger->capacity + capacity);
        }
    }
    // Only the id and team are tested, so units inside carriers are included. The effect list is
    // left out.
    for (SmartList* list : {&gGroundCoverUnits, &gBuildingUnits, &gMobileUnits, &gAirEffectUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit->team == team && unit->id != kNoUnitId) unit->addToTeamPower();
        }
    }
    RecalculateTeamPower(team);
}

// Changes the material ledger in place between full recounts; usable power is not worked out again
// here.
void EnterBuildCostInLedger(const UNITINFO* unit, int16_t sign) {
    if (Complex* complex = complexOf(unit->team)) complex->material.addRate(unit->getBuildCostPerTurn(), sign);
}

namespace {

/** The end-of-turn wait: running from the stamp while a busy unit keeps the turn open. */
bool gBusyWaitRunning = false;
// Has meaning only while gBusyWaitRunning is true.
uint32_t gBusyWaitStart = 0;
constexpr uint32_t kBusyWaitLimitMs = 10000;
// A bit of type_flags2: AreUnitsStillActive passes over a unit that has it, however busy it is.
constexpr uint32_t kNeverKeepsTurnOpen = 0x400;

bool isBusy(const UNITINFO* unit) {
    // Another machine's messages that the unit has not taken yet (it takes one a pass) are
    // work the sender has done already: until they are taken the turn is not over here.
    if (!unit->pending_messages.empty()) return true;
    const int32_t o = unit->orders;
    if (o == ORDER_FIRE || o == ORDER_ACTIVATE || o == ORDER_EXPLODE || o == ORDER_SCALE || o == ORDER_POSITION_TAPE ||
        o == ORDER_STEAL || o == ORDER_DISABLE || unit->state == STATE_EXPLODING)
        return true;
    // Settles move orders completely: ready or in STATE_ROUTE is idle, and any other state,
    // waiting for a path included, is busy.
    if (isMoveOrder(o)) return unit->state != STATE_READY && unit->state != STATE_ROUTE;
    // A power switch takes effect on the unit's next pass: until then the turn is not over,
    // or a machine that has just received the order would end it with the switch undone.
    if (o == ORDER_POWER_ON || o == ORDER_POWER_OFF) return true;
    // Any other order holds the turn only while it is starting.
    return unit->state == STATE_START;
}

/** A mine layer that cannot lay for want of material or power does not keep the turn open. */
bool layerIsStuck(const UNITINFO* unit) {
    // In any other laying state the unit is not stuck, whatever the team's stocks.
    if (unit->laying_state != 2 && unit->laying_state != 3) return false;
    const Complex* complex = complexOf(unit->team);
    if (!complex) return true;
    const UnitValues* mine = GetUnitValues(gTeams[unit->team], kLandMine);
    const int32_t minePower = mine ? mine->power : 0;
    // Less than one whole unit of material is a shortage. A negative power value for the mine
    // raises the demand: a consumption of 40 with -5 makes 45, which is stuck when usable power is
    // 44.
    return complex->material.storage < ResourceLedger::kStorageUnit ||
           int32_t(complex->power_consumption) - minePower > complex->usable_power;
}

/** Gives a unit that waits for a path without a request a new start. */
void restartPathWait(UNITINFO* unit) {
    // The end-of-turn check comes here repeatedly, so a unit whose request is pending must be left
    // alone or requests would pile up.
    if (HasPathRequest(unit)) return;
    if (unit->path.isNotNull()) {
        // The path is already there, and the unit only has to be moved out of its wait.
        unit->reissueOrders(unit->orders, STATE_PATH_RECEIVED);
        return;
    }
    // Aircraft get their path at once instead of through a request. A pursuing one goes the way of
    // land and sea units below.
    if ((unit->flags & kMobileAirUnit) && unit->orders != ORDER_PURSUE) {
        unit->path = CreateAirPath(unit);
        if (unit->path.isNull()) {
            // Without a route the unit must be halted; left waiting, it would fail again at the
            // next check.
            unit->haltMovement(false, 20);
            if (gRemotePlay) RMT_SendUnitHalt(unit, 0);
            unit->leaveGroup();
        } else if (unit->state == STATE_ROUTE) {
            if (gRemotePlay) RMT_SendUnitPath(unit, 1);
            unit->waypoints.append(unit->path.get());
            unit->path = unit->waypoints.head()->item;
            unit->next_waypoint = 0;
        } else if (gRemotePlay) {
            RMT_SendUnitPath(unit, 0);
        }
        return;
    }
    RequestUnitPath(unit, 2, false);
}

}  // namespace

// More than a question: it can restart path waits, starts the wait clock and, once nothing holds
// the turn, sends the idle sync in remote play. The lists are walked from effects back to mobile
// units, and the first unit that holds the turn ends the walk.
bool AreUnitsStillActive() {
    for (int l = int(std::size(gAllUnitLists)) - 1; l >= 0; --l) {
        for (ListNode* node = gAllUnitLists[l]->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit->team == kAlienTeam) continue;
            if (unit->status & (kStatusDisabled | kStatusFrozen | kStatusUpgrading | kStatusOffMap)) continue;
            // isBusy reports these two orders as busy in any state, so a unit with no shots left
            // has to be let go here.
            if ((unit->orders == ORDER_STEAL || unit->orders == ORDER_DISABLE) && unit->shots == 0) continue;
            if (!isBusy(unit) || layerIsStuck(unit) || (unit->type_flags2 & kNeverKeepsTurnOpen)) continue;
            if (unit->state == STATE_WAIT_PATH) {
                // Paths are restarted only for the local team; another team's unit in this state
                // does not hold the turn here.
                if (unit->team != gLocalTeam) continue;
                restartPathWait(unit);
            }
            // One clock serves all units and is not restarted when a different one is busy.
            // Started at 5,000, it still holds the turn at 15,000 and lets go at 15,001.
            if (gBusyWaitRunning && TicksSince(gBusyWaitStart) > kBusyWaitLimitMs) continue;
            if (!gBusyWaitRunning) {
                gBusyWaitRunning = true;
                gBusyWaitStart = GetTicks();
            }
            return true;
        }
    }
    if (gRemotePlay) RMT_SyncUnitsIdle();
    // Lets the next wait start a clock of its own.
    gBusyWaitRunning = false;
    return false;
}

namespace {

/** The most units a rectangle selection takes. */
constexpr int kMostSelected = 8;
/** A group whose squares span at most this many columns or rows keeps its formation. */
constexpr int kFormationSpan = 5;
/** Half the margin of a selection rectangle, in pixels. */
constexpr int kSelectionMargin = 16;
constexpr uint32_t kMobileKinds = kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;

// The same rule is put to the selected unit and to each unit found in the rectangle.
bool mayJoin(const UNITINFO* unit, bool armedOnly) {
    return (!armedOnly || unit->attack != 0) && unit->orders != ORDER_BUILD && !(unit->status & kStatusOffMap);
}

}  // namespace

bool SelectUnitsInRect(UNITINFO* selected, const UnitRect& screenRect, bool extend, bool armedOnly,
                       bool keepFormation) {
    const int team = gLocalTeam;
    // Edges are pulled in before the division into 64-pixel squares, so a barely touched square is
    // left out: a left edge at 47 still takes column 0, at 48 it starts with column 1, and a right
    // edge must reach 80 to take column 1.
    const int left = (screenRect.left + kSelectionMargin) >> 6;
    const int right = (screenRect.right - kSelectionMargin) >> 6;
    const int top = (screenRect.top + kSelectionMargin) >> 6;
    const int bottom = (screenRect.bottom - kSelectionMargin) >> 6;
    // The selection on entry, compared at the end to choose between a redraw and selecting a new
    // leader.
    SmartPointer previous(gSelectedUnit);
    UNITINFO* leader = nullptr;
    int taken = 0;
    // The limits start inverted, so the first unit sets all four.
    int minX = 0x7FFF, maxX = -1, minY = 0x7FFF, maxY = -1;
    auto widenBox = [&](const UNITINFO* unit) {
        minX = std::min<int>(minX, unit->grid_x);
        maxX = std::max<int>(maxX, unit->grid_x);
        minY = std::min<int>(minY, unit->grid_y);
        maxY = std::max<int>(maxY, unit->grid_y);
    };
    if (selected && selected->team == team && (selected->flags & kMobileKinds) && mayJoin(selected, armedOnly)) {
        const bool inside = selected->grid_x >= left && selected->grid_x <= right && selected->grid_y >= top &&
                            selected->grid_y <= bottom;
        if (inside || extend) {
            leader = selected;
            // Only an extended, existing group survives; otherwise the unit leaves its old group
            // and starts a new one under itself.
            if (!(extend && leader->group)) {
                leader->leaveGroup();
                leader->joinGroup(leader);
            }
            // Members kept from an extended group count toward the limit.
            taken = leader->group ? leader->group->count() : 1;
            widenBox(leader);
        }
    }
    // Squares are taken row by row from the top left, one unit from each, so when too many units
    // qualify the upper rows win.
    for (int y = top; y <= bottom && taken < kMostSelected; ++y) {
        for (int x = left; x <= right && taken < kMostSelected; ++x) {
            UNITINFO* unit = FindTeamUnitOfKindAt(x, y, team, kMobileKinds);
            if (!unit || !mayJoin(unit, armedOnly)) continue;
            // Skips the leader and members already counted, which would otherwise be taken out of
            // the group and counted twice.
            if (leader && unit->group && unit->group == leader->group) continue;
            unit->leaveGroup();
            // When the selected unit did not qualify, the first unit found leads and joins a group
            // under itself.
            if (!leader) leader = unit;
            unit->joinGroup(leader);
            unit->keep_formation = keepFormation ? 1 : 0;
            widenBox(unit);
            ++taken;
        }
    }
    if (!leader) {
        RefreshMapOverlay();
        return false;
    }
    const int members = leader->group ? leader->group->count() : 0;
    if (members <= 1) {
        // A group of one is dissolved, so a single unit is selected without a group.
        leader->leaveGroup();
    } else {
        // A small span in one direction is enough: columns 10 to 15 span 5 and qualify, while 10
        // to 16 need rows that do.
        if (!keepFormation && (maxX - minX <= kFormationSpan || maxY - minY <= kFormationSpan)) {
            for (ListNode* node = leader->group->head(); node; node = node->nextNode()) {
                node->item.as<UNITINFO>()->keep_formation = 1;
            }
        }
        ResetGroupOffsets(leader, false);
    }
    if (leader == previous.get()) RefreshMapOverlay();
    else SelectUnit(leader);
    return true;
}

void ResetGroupOffsets(UNITINFO* unit, bool clearOrders) {
    if (!unit || !unit->group) return;
    unit->makeGroupLeader();
    // Copied before the loop because the unit is itself a member and its offsets become zero on
    // the way; members after it would then go uncorrected. With (3, 1) here, a member at (5, 0)
    // ends at (2, -1).
    const int16_t offsetX = unit->group_offset_x;
    const int16_t offsetY = unit->group_offset_y;
    for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
        auto* member = node->item.as<UNITINFO>();
        // The destination becomes the square the member stands on, so no earlier target is left
        // over.
        member->MoveTo_grid_x = member->grid_x;
        member->MoveTo_grid_y = member->grid_y;
        member->group_offset_x = int16_t(member->group_offset_x - offsetX);
        member->group_offset_y = int16_t(member->group_offset_y - offsetY);
        if (clearOrders) {
            member->resetOrders(ORDER_AWAIT, STATE_READY);
            member->path.release();
            member->waypoints.clear();
            // Sent after the path and waypoints have been cleared, not before.
            if (gRemotePlay) RMT_SendUnitPath(member, 0);
        }
    }
}
