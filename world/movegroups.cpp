// Movement groups and packs.
#include "world/movegroups.h"

#include "world/neighbours.h"
#include "world/unit.h"

namespace {
/** Groups of this many members or more move at four fifths of their slowest member's speed. */
constexpr int kLargeGroup = 3;
constexpr int kLargeGroupSpeedNumerator = 4;
constexpr int kLargeGroupSpeedDenominator = 5;
}  // namespace

bool IsMemberOf(const SmartList* list, const UNITINFO* unit) {
    if (!list) return false;
    for (ListNode* node = list->head(); node; node = node->nextNode()) {
        if (node->item.get() == unit) return true;
    }
    return false;
}

// The list starts empty: the creator is not a member until it joins its own group.
void UNITINFO::createGroup() {
    group = new SmartList();
    group_offset_x = 0;
    group_offset_y = 0;
    group_speed = uint8_t(max_speed + 1);
}

void UNITINFO::joinGroup(UNITINFO* leader) {
    if (!leader->group) leader->createGroup();
    group = leader->group;
    // Offsets are measured from the same origin as the leader's own: a unit at x 12 joining a
    // leader at x 10 with offset 3 gets 5.
    group_offset_x = int16_t(grid_x - leader->grid_x + leader->group_offset_x);
    group_offset_y = int16_t(grid_y - leader->grid_y + leader->group_offset_y);
    group->append(this);
    // The count already includes this unit, so the reduction starts with the third to join: its
    // max_speed of 10 gives a limit of 8, stored as 9.
    const int limit = group->count() < kLargeGroup ? max_speed
                                                   : max_speed * kLargeGroupSpeedNumerator / kLargeGroupSpeedDenominator;
    if (limit < leader->group_speed) leader->group_speed = uint8_t(limit + 1);
    targeting_mode = 0;
    enter_mode = 0;
    cursor = 0;
}

void UNITINFO::leaveGroup() {
    SmartList* members = group;
    if (!members || !IsMemberOf(members, this)) return;
    // The list may hold the last reference, so the unit is kept alive until its fields are reset.
    SmartPointer keep(this);
    members->remove(this);
    group = nullptr;
    group_speed = 0;
    // Members share one plain pointer to the list, so the last to leave frees it, after the hotkey
    // has been cleared with the pointer still valid.
    if (members->count() == 0) {
        ClearUnitHotkey(members);
        delete members;
    }
}

void UNITINFO::makeGroupLeader() {
    if (!group || !IsMemberOf(group, this)) return;
    SmartPointer keep(this);
    group->remove(this);
    group->prepend(this);
}

void UNITINFO::createPack() { pack = new SmartList(); }

void UNITINFO::joinPack(UNITINFO* leader) {
    if (!leader->pack) {
        leader->createPack();
        // The pack exists by now, so this nested call goes straight to the append and does not
        // recurse further.
        if (leader != this) leader->joinPack(leader);
    }
    pack = leader->pack;
    // A leader joining its own new pack is listed once only.
    if (!IsMemberOf(pack, this)) pack->append(this);
}

void UNITINFO::leavePack() {
    SmartList* members = pack;
    if (!members || !IsMemberOf(members, this)) return;
    SmartPointer keep(this);
    members->remove(this);
    pack = nullptr;
    if (members->count() == 0) {
        delete members;
    } else if (members->count() == 1) {
        // A pack of one is dissolved: the nested call empties and deletes the list, so members
        // must not be used after it.
        static_cast<UNITINFO*>(members->headItem())->leavePack();
    }
}

void UNITINFO::createActivationList() { activation_list = new SmartList(); }
