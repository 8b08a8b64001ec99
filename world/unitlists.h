/** @file unitlists.h The global unit lists and queues that the step driver, the drawing
 *  code and the saved game walk, and the rules by which a unit enters them: every unit on
 *  the map is in exactly one of the mobile, building, ground-cover, effect and air-effect
 *  lists, chosen by its flags, and every non-hovering listed unit is also in the drawing
 *  order. The lists are static objects that live for the whole program. Main thread. */
#pragma once
#include <cstdint>

#include "core/indexedlist.h"
#include "core/smartobject.h"
#include "world/unit.h"

/** Ground-cover units in layer order (lowest layer first). */
extern SmartList gGroundCoverUnits;
/** Land and sea units and aircraft on the ground. */
extern SmartList gMobileUnits;
/** Projectiles and effects, exploding ones last. */
extern SmartList gEffectUnits;
/** Stationary units that are not ground cover. */
extern SmartList gBuildingUnits;
/** Air units with `hovering`: aircraft in the air and Gas Clouds. */
extern SmartList gAirEffectUnits;
/** Every non-hovering unit of the lists above, in drawing order. */
extern SmartList gDrawOrderUnits;
/** The unit events of the current step. */
extern SmartList gUnitEvents;
/** Units waiting to fire. */
extern SmartList gFireQueue;
/** Per team slot, units that moved or acted since the last reaction pass. */
extern IndexedList gReactionMovers[kTeamSlotCount];
/** Per team slot, a pursuing unit waiting for its reaction turn. */
extern SmartPointer gPendingEngagers[kTeamSlotCount];
/** The aircraft group member the move states handle in this step. */
extern SmartPointer gAirGroupMover;
/** The team whose reaction turn it is, and the reaction tokens passed. */
extern int16_t gReactionTeam;
extern int32_t gReactionTokenCount;

/** Puts the unit into the global list its flags select (flagWord 0: the unit's own flags)
 *  and into the drawing order. A unit with none of the mobile, stationary, air or missile
 *  bits enters no list. */
void AddUnitToLists(UNITINFO* unit, uint32_t flagWord);
/** Puts the unit into gDrawOrderUnits at its sorted place: rows top to bottom, within a
 *  row from the highest column to the lowest; an exploding unit draws over the unit it
 *  is placed by. A hovering unit is never in this list. */
void AddToDrawOrder(UNITINFO* unit);
/** The ground-cover layer of a type, 1 (drawn first) to 6. */
int GroundCoverLayer(int32_t unitType);
/** Takes the unit out of every global list and the drawing order. */
void RemoveFromLists(UNITINFO* unit);
/** Whether the unit is in the list. */
bool IsUnitInList(const SmartList& list, const UNITINFO* unit);
/** Empties the queues before a game starts and gives the reaction turn to the first
 *  present team. */
void ResetUnitQueues();
