// The global unit lists and queues that the step driver, the drawing code and the saved game walk.
#include "world/unitlists.h"

#include "world/teams.h"

SmartList gGroundCoverUnits;
SmartList gMobileUnits;
SmartList gEffectUnits;
SmartList gBuildingUnits;
SmartList gAirEffectUnits;
SmartList gDrawOrderUnits;
SmartList gUnitEvents;
SmartList gFireQueue;
IndexedList gReactionMovers[kTeamSlotCount];
SmartPointer gPendingEngagers[kTeamSlotCount];
SmartPointer gAirGroupMover;
int16_t gReactionTeam = 0;
int32_t gReactionTokenCount = 0;
// Declared in neighbours.h: the interface adds the planned sites' markers, the world loader
// and the saved game clear, write and read the list.
SmartList gBuildMarkers;

namespace {

UNITINFO* unitOf(const ListNode* node) { return node->item.as<UNITINFO>(); }

/** A reference that keeps an owned unit alive while lists drop theirs (an unowned unit is
 *  not taken, so that releasing the reference cannot delete it). */
SmartPointer HoldUnit(UNITINFO* unit) { return unit->refCount() > 0 ? SmartPointer(unit) : SmartPointer(); }

/** Inserts before the first unit for which the test holds; appends when none does. */
template <class Test>
void insertBeforeFirst(SmartList& list, UNITINFO* unit, Test test) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        if (test(unitOf(node))) {
            list.insertBefore(node, unit);
            return;
        }
    }
    list.append(unit);
}

}  // namespace

int GroundCoverLayer(int32_t unitType) {
    switch (unitType) {
    case 122:  // torpedo
    case 128:  // bubble trail
        return 1;
    case 19:  // Water Platform
    case 81:  // Platform
        return 2;
    case 9:    // Large Slab
    case 10:   // Small Slab
    case 13:   // Road
    case 83:   // Road
    case 27:   // Bridge
    case 80:   // Bridge
    case 131:  // material
    case 132:  // Gold deposit
        return 3;
    case 5:  // Large Rubble
    case 6:  // Small Rubble
        return 4;
    case 29:  // Land Mine
    case 30:  // Sea Mine
        return 5;
    default:
        return 6;
    }
}

void AddUnitToLists(UNITINFO* unit, uint32_t flagWord) {
    const uint32_t f = flagWord ? flagWord : unit->flags;
    if (f & (kMobileLandUnit | kMobileSeaUnit)) {
        gMobileUnits.prepend(unit);
        AddToDrawOrder(unit);
    } else if (f & kStationary) {
        if (f & kGroundCover) {
            const int layer = GroundCoverLayer(unit->unit_type);
            insertBeforeFirst(gGroundCoverUnits, unit,
                              [layer](UNITINFO* other) { return GroundCoverLayer(other->unit_type) >= layer; });
        } else {
            gBuildingUnits.prepend(unit);
            AddToDrawOrder(unit);
        }
    } else if (f & kMobileAirUnit) {
        if (f & kHovering) {
            gAirEffectUnits.prepend(unit);
        } else {
            gMobileUnits.prepend(unit);
            AddToDrawOrder(unit);
        }
    } else if (f & kMissileUnit) {
        if (f & kGroundCover) {
            gGroundCoverUnits.prepend(unit);
        } else {
            insertBeforeFirst(gEffectUnits, unit, [](UNITINFO* other) { return (other->flags & kExploding) != 0; });
        }
    }
}

void AddToDrawOrder(UNITINFO* unit) {
    if (unit->flags & kHovering) return;
    SmartPointer keep = HoldUnit(unit);  // the drawing order may hold the last reference
    gDrawOrderUnits.remove(unit);
    ListNode* place = nullptr;
    for (ListNode* node = gDrawOrderUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* other = unitOf(node);
        if (unit->grid_y < other->grid_y || (unit->grid_y == other->grid_y && unit->grid_x >= other->grid_x)) {
            place = node;
            break;
        }
    }
    if (!(unit->flags & kExploding)) {
        if (place) {
            gDrawOrderUnits.insertBefore(place, unit);
        } else {
            gDrawOrderUnits.append(unit);
        }
    } else if (place) {
        gDrawOrderUnits.insertAfter(place, unit);
    } else {
        // Below every listed unit: drawn last, so that it shows above the units it covers.
        gDrawOrderUnits.append(unit);
    }
}

void RemoveFromLists(UNITINFO* unit) {
    SmartPointer keep = HoldUnit(unit);
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits,
                            &gDrawOrderUnits}) {
        while (list->remove(unit)) {
        }
    }
}

bool IsUnitInList(const SmartList& list, const UNITINFO* unit) {
    return list.findNode(const_cast<UNITINFO*>(unit)) != nullptr;
}

void ResetUnitQueues() {
    for (IndexedList& movers : gReactionMovers) movers.clear();
    gFireQueue.clear();
    gReactionTeam = 0;
    gReactionTokenCount = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        const uint8_t kind = gTeams[team].kind;
        if (kind != kTeamNone && kind != kTeamEliminated) {
            gReactionTeam = int16_t(team);
            break;
        }
    }
}
