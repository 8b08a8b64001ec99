/** @file unitattack.h The attack decision of a single computer unit: whether it can attack
 *  an enemy from where it stands or from a safe square nearby. The target finding and the
 *  attack squares are not part of this build yet: the decision finds nothing to attack.
 *  Called by the retreat check. Main thread only. */
#pragma once

class UNITINFO;

/** Gives the unit an attack on the target (or, with none, on an enemy it chooses); true
 *  when it gave an order or created a task. */
bool ConsiderAttack(UNITINFO* unit, UNITINFO* target);
