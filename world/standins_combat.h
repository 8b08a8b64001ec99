/** @file standins_combat.h Operations of other world modules that damage, firing and unit
 *  removal call and whose owners are not in this build yet: coverage and visibility, attack
 *  rules and target finders, placement and facing, the economy and carriers. Each has a
 *  harmless body here (standins_combat.cpp) until its owner's module replaces it; member
 *  operations of UNITINFO appear as free functions taking the unit first. Main thread. */
#pragma once
#include <cstdint>


#include "core/smartobject.h"

class UNITINFO;
class ListNode;





