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



/** Eight-way facing of a vector (owned by the placement helpers). */
uint8_t GetDirection(int dx, int dy);
/** Sixteen-way facing of a vector for missile images (owned by the placement helpers). */
uint8_t GetDirection16(int dx, int dy, int32_t unitType);
/** The first placed tree on the square (owned by the placement helpers). */
UNITINFO* FindTreeAt(int x, int y);


/** UNITINFO::getTrainingLevel: the unit's level of training (owned by the repair and upgrade
 *  module). */
int16_t getTrainingLevel(const UNITINFO* unit);
