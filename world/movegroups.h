/** @file movegroups.h Movement groups and wildlife packs: plain unit lists shared by their
 *  members. A group's first member leads; the others keep their square offsets relative to
 *  it, and the unit that created the group keeps the group's speed limit plus one. The
 *  UNITINFO operations (createGroup, joinGroup, leaveGroup, makeGroupLeader, createPack,
 *  joinPack, leavePack, createActivationList) are declared in unit.h; the interface, world
 *  set-up and unit removal call them. Main thread only. */
#pragma once

class SmartList;
class UNITINFO;

/** Whether the list holds the unit. */
bool IsMemberOf(const SmartList* list, const UNITINFO* unit);
