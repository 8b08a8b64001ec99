/** @file autotargets.h Units acting on their own between orders: the look-out for a target
 *  (UNITINFO::lookForTarget, scanForTarget, isWorthAttacking, engageTarget in unit.h), the
 *  Repair Unit's search for a damaged friend (UNITINFO::lookForRepairJob), the free square
 *  beside a target, and the action-popup settings auto_fire and auto_move. Called when a
 *  fire delay runs out, an order or a stop ends, a disable or freeze ends, a setting changes,
 *  and by the reaction check. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class ReachabilityMap;
class UNITINFO;

/** Values of auto_fire. */
enum AutoFireSetting : int32_t {
    kAutoFireNone = 0,
    kAutoFireThreats = 1,
    kAutoFireAll = 2,
    kAutoFireDisable = 3,
    kAutoFireSteal = 4,
};

/** Values of auto_move. */
enum AutoMoveSetting : int32_t {
    kAutoMoveHold = 0,
    kAutoMoveRetreat = 1,
    kAutoMoveAdvance = 2,
    kAutoMoveRepair = 3,
};

/** The nearest square on the ring around the target (3 x 3 round a small unit, 4 x 4 round
 *  a large one) that the unit may enter and reach, by step distance from the unit; false
 *  when there is none. */
bool FindSquareBesideTarget(UNITINFO* unit, const UNITINFO* target, ReachabilityMap& reach, int16_t& squareX,
                            int16_t& squareY);
/** The action-popup choice of a fire setting: set on the unit and on the other members of
 *  the group it leads; those with a setting other than None and no fire delay look out. */
void ChooseAutoFire(UNITINFO* unit, int32_t setting);
/** The action-popup choice of a movement setting, likewise; Repair looks for a job. */
void ChooseAutoMove(UNITINFO* unit, int32_t setting);

/** The weapon range of the unit's values; 0 without values. */
int16_t WeaponRangeOf(const UNITINFO* unit);
/** Calls visit for each unit of the list in order until it gives true, holding the current
 *  and the next node so that a unit leaving the list during its visit does not end the
 *  walk; true when a visit gave true. */
template <class Visit>
bool AnyUnitInList(const SmartList& list, Visit visit) {
    for (SmartPointer node(list.head()); node.isNotNull();) {
        SmartPointer next(node.as<ListNode>()->next);
        SmartPointer unit(node.as<ListNode>()->item);
        if (visit(unit.as<UNITINFO>())) return true;
        node = next;
    }
    return false;
}
