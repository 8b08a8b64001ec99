// The game screen's work around movement groups: the ten number-key slots.
#include "session/input/unitgroups.h"

#include "ai/taskmanager.h"
#include "core/settings.h"
#include "session/mapview/overlaycells.h"
#include "session/input/unitorders.h"
#include "ui/sessionlinks.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "session/turnflow/pause.h"

// Raw pointers: a slot does not keep its group alive, so a group that goes away must first be
// taken out through ClearUnitHotkey.
SmartList* gNumberKeyGroups[kNumberKeyGroupCount] = {};
FormationMarks gFormationMarks;
uint8_t gSelectionPause = 0;

namespace {

constexpr uint32_t kMobileFlags = kMobileAirUnit | kMobileSeaUnit | kMobileLandUnit;
/** The start of the nearest-mark search: farther than any two squares of a map. */
constexpr int16_t kNoDistance = 32700;

UNITINFO* selectedGroupUnit() {
    auto* unit = gSelectedUnit.as<UNITINFO>();
    return unit && unit->group ? unit : nullptr;
}

// The grid is stored row by row: on a map 100 squares wide, square (3, 2) is byte 203. Null for a
// square off the map or a grid that is still too small, so setMark can be called with any square.
uint8_t* markByte(int16_t x, int16_t y) {
    if (x < 0 || y < 0 || x >= gMapWidth || y >= gMapHeight) return nullptr;
    const size_t at = size_t(y) * size_t(gMapWidth) + size_t(x);
    return at < gSquareMarks.size() ? &gSquareMarks[at] : nullptr;
}

void setMark(int16_t x, int16_t y, uint8_t value) {
    if (uint8_t* mark = markByte(x, y)) *mark = value;
    if (x >= 0 && y >= 0 && x < gMapWidth && y < gMapHeight) InvalidateMapSquare(uint32_t(PackSquare(x, y)));
}

/** Index of the mark at the square, searched from the last to the first; -1 when none. */
int findMark(int16_t x, int16_t y) {
    for (int i = int(gFormationMarks.marks.size()); i-- > 0;)
        if (gFormationMarks.marks[size_t(i)].x == x && gFormationMarks.marks[size_t(i)].y == y) return i;
    return -1;
}

/** The rounded mean of n values summing to sum: (sum + n / 2) / n, divided downwards so
 *  that negative offsets round as positive ones do. */
int16_t roundedMean(int32_t sum, int32_t n) {
    // Plain division would cut towards zero. For sum -5 and n 3, a is -4 and the second branch
    // gives -((4 + 2) / 3) = -2, the rounding of -1.67, where -4 / 3 would give -1.
    const int32_t a = sum + n / 2;
    return int16_t(a >= 0 ? a / n : -((-a + n - 1) / n));
}

}  // namespace

bool BindNumberKeyGroup(int slot) {
    auto* unit = gSelectedUnit.as<UNITINFO>();
    if (slot < 0 || slot >= kNumberKeyGroupCount || !unit || !(unit->flags & kMobileFlags)) return false;
    if (!unit->group) unit->joinGroup(unit);  // a new group with the unit as its one member
    gNumberKeyGroups[slot] = unit->group;
    return true;
}

UNITINFO* NumberKeyGroupLeader(int slot) {
    if (slot < 0 || slot >= kNumberKeyGroupCount || !gNumberKeyGroups[slot]) return nullptr;
    SmartObject* first = gNumberKeyGroups[slot]->headItem();
    return first ? static_cast<UNITINFO*>(first) : nullptr;
}

void ClearUnitHotkey(SmartList* group) {
    if (!group) return;
    // No early exit: BindNumberKeyGroup does not look for the group in other slots, so one group
    // may sit in several.
    for (SmartList*& slot : gNumberKeyGroups)
        if (slot == group) slot = nullptr;
}

void ResetNumberKeyGroups() {
    for (SmartList*& slot : gNumberKeyGroups) slot = nullptr;
}

void ToggleFormationMark(int16_t x, int16_t y) {
    UNITINFO* unit = selectedGroupUnit();
    if (!unit) return;
    FormationMarks& f = gFormationMarks;
    const int found = findMark(x, y);
    // The first square fixes the mode for the whole stroke, until HandleMoveClick resets it on the
    // right button's release. Otherwise a stroke crossing old marks would switch between painting
    // and erasing.
    if (f.editMode == kMarksNotEditing) f.editMode = found >= 0 ? kMarksRemoving : kMarksAdding;
    // One mark per member at most: with three members and three marks, a fourth square is ignored.
    if (f.editMode == kMarksAdding && found < 0 && int(f.marks.size()) < unit->group->count()) {
        f.marks.push_back(FormationPoint{x, y});
        setMark(x, y, 1);
    } else if (f.editMode == kMarksRemoving && found >= 0) {
        f.marks.erase(f.marks.begin() + found);
        setMark(x, y, 0);
    }
    f.active = f.marks.empty() ? 0 : 1;
}

void ClearFormationMarkSquares() {
    // The list itself stays filled, because AssignFormationMarks still needs the marks after their
    // squares are cleared.
    for (const FormationPoint& p : gFormationMarks.marks) setMark(p.x, p.y, 0);
}

void ResetFormationMarks() {
    // Must come before the list is emptied, since the list is the record of which grid bytes to
    // clear.
    ClearFormationMarkSquares();
    gFormationMarks.marks.clear();
    gFormationMarks.active = 0;
    gFormationMarks.editMode = kMarksNotEditing;
}

void AssignFormationMarks() {
    UNITINFO* selected = selectedGroupUnit();
    FormationMarks& f = gFormationMarks;
    UNITINFO* leader = selected ? GetGroupLeader(selected) : nullptr;
    if (!leader || f.marks.empty()) {
        ResetFormationMarks();
        return;
    }
    const int32_t markCount = int32_t(f.marks.size());
    int32_t sumX = 0, sumY = 0;
    for (const FormationPoint& p : f.marks) {
        sumX += p.x;
        sumY += p.y;
    }
    // With marks at x 4, 5 and 9 the sum is 18 and the centre (18 + 1) / 3 = 6.
    const int16_t centreX = roundedMean(sumX, markCount), centreY = roundedMean(sumY, markCount);
    int32_t offX = 0, offY = 0, members = 0;
    for (ListNode* node = selected->group->head(); node; node = node->nextNode())
        if (auto* m = node->item.as<UNITINFO>()) {
            offX += m->group_offset_x;
            offY += m->group_offset_y;
            ++members;
        }
    if (members == 0) {
        ResetFormationMarks();
        return;
    }
    // The group's present centre, derived from the leader's square and the offsets. A leader at x
    // 10 with offset 0 in a group with offsets 0, 1 and 2 gives 10 + 1 - 0 = 11.
    const int16_t groupX = int16_t(leader->grid_x + roundedMean(offX, members) - leader->group_offset_x);
    const int16_t groupY = int16_t(leader->grid_y + roundedMean(offY, members) - leader->group_offset_y);
    // Done while the list is complete: the loop below takes marks out of it, and their squares
    // could no longer be found.
    ClearFormationMarkSquares();
    // Moves the group in thought onto the marks' centre, so that members are matched by their
    // place in the formation and not by how far they have to travel.
    const int16_t shiftX = int16_t(centreX - groupX), shiftY = int16_t(centreY - groupY);
    const int16_t leaderOldX = leader->group_offset_x, leaderOldY = leader->group_offset_y;
    std::vector<UNITINFO*> unmarked;
    // Members choose in list order, each taking the nearest mark still free. The leader is the
    // list's head and so chooses first; members left over when the marks run out are collected for
    // later.
    for (ListNode* node = selected->group->head(); node; node = node->nextNode()) {
        auto* m = node->item.as<UNITINFO>();
        if (!m) continue;
        if (f.marks.empty()) {
            unmarked.push_back(m);
            continue;
        }
        const int32_t from = PackSquare(int16_t(m->grid_x + shiftX), int16_t(m->grid_y + shiftY));
        int16_t best = kNoDistance;
        int bestIndex = -1;
        for (int i = int(f.marks.size()); i-- > 0;) {
            const int16_t d = StepDistanceBetween(from, PackSquare(f.marks[size_t(i)].x, f.marks[size_t(i)].y));
            // The search runs backwards with a strict comparison, so of two equally near marks the
            // one painted later wins.
            if (d < best) {
                best = d;
                bestIndex = i;
            }
        }
        if (bestIndex < 0) bestIndex = int(f.marks.size()) - 1;
        // Offsets count from the marks' centre, which becomes the leader's destination: a mark at
        // x 9 with centre 6 gives 3, and 6 + 3 is the mark again.
        m->group_offset_x = int16_t(f.marks[size_t(bestIndex)].x - centreX);
        m->group_offset_y = int16_t(f.marks[size_t(bestIndex)].y - centreY);
        f.marks.erase(f.marks.begin() + bestIndex);
    }
    // Members without a mark keep their place relative to the leader.
    const int16_t movedX = int16_t(leader->group_offset_x - leaderOldX);
    // If the leader's offset went from 0 to -2, an unmarked member's offset of 1 becomes -1 and
    // stays one square from the leader's.
    const int16_t movedY = int16_t(leader->group_offset_y - leaderOldY);
    for (UNITINFO* m : unmarked) {
        m->group_offset_x = int16_t(m->group_offset_x + movedX);
        m->group_offset_y = int16_t(m->group_offset_y + movedY);
    }
    leader->MoveTo_grid_x = centreX;
    leader->MoveTo_grid_y = centreY;
    ResetFormationMarks();
}

bool CommitFormationMove() {
    UNITINFO* selected = selectedGroupUnit();
    UNITINFO* leader = selected ? GetGroupLeader(selected) : nullptr;
    if (!gFormationMarks.active || !leader) return false;
    AssignFormationMarks();
    // The destination is read from the fields AssignFormationMarks has just written, so the two
    // calls cannot change places.
    GiveMoveOrder(ORDER_MOVE, 0, leader, leader->MoveTo_grid_x, leader->MoveTo_grid_y);
    return true;
}

void BeginSelectionPause() {
    // A pause already running leaves gSelectionPause unset, so EndSelectionPause will not end a
    // pause that was started in another way.
    if (gGamePaused || gRemotePlay || !gSettings.getInt(kSettingPauseOnSelect)) return;
    PauseGame(gLocalTeam);
    gSelectionPause = 1;
}

void EndSelectionPause() {
    if (!gGamePaused || !gSelectionPause) return;
    gSelectionPause = 0;
    ResumeGame(gLocalTeam);
}
