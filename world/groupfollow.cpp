// Movement groups following their leader.
#include "world/groupfollow.h"

#include <functional>

#include "world/gamestate.h"
#include "world/directions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitpath.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// A move cost of zero counts as closed. The flags choose whose units block, so one square can be
// open for passing through and closed for stopping on.
bool isOpen(const UNITINFO* member, int x, int y, uint32_t flags) {
    return GetSquareMoveCost(member->unit_type, member->team, x, y, flags) != 0;
}

/** Walks rings 1 to 4 around (x, y): from (x - r, y + r) north, east, south and west, 2r
 *  squares each, testing each square reached. The first square passing wins. */
bool walkRings(int x, int y, const std::function<bool(int, int)>& test, int16_t& outX, int16_t& outY) {
    static const int kSides[4] = {0, 2, 4, 6};  // north, east, south, west
    for (int r = 1; r <= kFollowSearchRings; ++r) {
        int px = x - r;
        int py = y + r;
        for (int side : kSides) {
            // The step comes before the test, so a ring's starting corner is tested last and the
            // centre not at all. Ring 1 around (5, 5) starts at (4, 6), tests (4, 5) first and
            // ends on (4, 6) after eight squares.
            for (int k = 0; k < 2 * r; ++k) {
                px += gDirectionOffsets[side].dx;
                py += gDirectionOffsets[side].dy;
                if (IsOnMap(px, py) && test(px, py)) {
                    outX = int16_t(px);
                    outY = int16_t(py);
                    return true;
                }
            }
        }
    }
    return false;
}

// Adds the difference of the two offsets to the leader's square: a leader on (20, 10) with offset
// (1, 0) and a member with offset (3, 2) give (22, 12). The result may lie off the map; the
// searches below check that.
void formationSquare(const UNITINFO* member, const UNITINFO* leader, int16_t& x, int16_t& y) {
    x = int16_t(leader->grid_x + member->group_offset_x - leader->group_offset_x);
    y = int16_t(leader->grid_y + member->group_offset_y - leader->group_offset_y);
}

void sendTo(UNITINFO* member, int16_t x, int16_t y) {
    member->MoveTo_grid_x = x;
    member->MoveTo_grid_y = y;
    member->issueOrders(ORDER_MOVE, 0);
}

/** The point ahead of w on the leader's path, with the member's speed cap. */
void pointAheadOnLeaderPath(UNITINFO* member, const UNITINFO* leader, int16_t wx, int16_t wy, int16_t& x, int16_t& y) {
    const uint32_t ahead = leader->path.as<UnitPath>()->getPointAhead(PackSquare(wx, wy));
    x = int16_t(SquareX(ahead));
    y = int16_t(SquareY(ahead));
    // The leader's speed applies only while the member and its formation square both lie behind
    // the point on one line.
    member->group_speed = IsAheadInLine(member->grid_x, member->grid_y, wx, wy, x, y) ? leader->group_speed : 0;
}

}  // namespace

UNITINFO* GroupLeader(const UNITINFO* unit) {
    return unit->group ? static_cast<UNITINFO*>(unit->group->headItem()) : nullptr;
}

bool IsAheadInLine(int ax, int ay, int bx, int by, int cx, int cy) {
    if (cx == bx && cy == by) return false;
    // The signs must agree on both axes, so c lies in the same direction from a as from b. An axis
    // on which b and c agree then forces a onto the same row or column, which is why the next test
    // can return true.
    if (sign(cx - ax) != sign(cx - bx) || sign(cy - ay) != sign(cy - by)) return false;
    if (cx == bx || cy == by) return true;
    // Compares the slopes by cross-multiplying, without division: a (0, 0), b (2, 1), c (4, 2)
    // gives 4 == 4, while c (3, 3) gives 3 against 6.
    return (cx - bx) * (cy - ay) == (cy - by) * (cx - ax);
}

void NearestOpenSquare(const UNITINFO* member, int16_t& x, int16_t& y) {
    if (IsOnMap(x, y) && isOpen(member, x, y, kBlockAllUnits)) return;
    int16_t foundX = 0, foundY = 0;
    if (walkRings(x, y, [&](int px, int py) { return isOpen(member, px, py, kBlockAllUnits); }, foundX, foundY)) {
        x = foundX;
        y = foundY;
        return;
    }
    // Callers read the member's own square as "stay here" and give no order.
    x = member->grid_x;
    y = member->grid_y;
}

bool FindReachableSquareNear(UNITINFO* member, int16_t& x, int16_t& y) {
    // One map serves every square tried. Only other teams block the way, but the square to stop on
    // must be clear of all units.
    ReachabilityMap reach(member, kBlockOtherTeams, 0, -1);
    if (IsOnMap(x, y) && isOpen(member, x, y, kBlockAllUnits) && reach.canReach(x, y)) return true;
    auto test = [&](int px, int py) {
        if (px == member->grid_x && py == member->grid_y) return true;
        return isOpen(member, px, py, kBlockAllUnits) && reach.canReach(px, py);
    };
    // The centre is passed by value, so writing the result into the same variables is harmless; on
    // failure x and y keep their values.
    return walkRings(x, y, test, x, y);
}

void AirFormationTarget(UNITINFO* member, int16_t& x, int16_t& y) {
    UNITINFO* leader = GroupLeader(member);
    int16_t wx = 0, wy = 0;
    formationSquare(member, leader, wx, wy);
    if (leader->path.isNull()) {
        member->group_speed = 0;
        x = wx;
        y = wy;
    } else {
        pointAheadOnLeaderPath(member, leader, wx, wy, x, y);
    }
    // A member already on its target skips the search, which could otherwise move it off a square
    // that it occupies itself.
    if (x != member->grid_x || y != member->grid_y) NearestOpenSquare(member, x, y);
}

bool FindJoinPoint(const UNITINFO* member, int startX, int startY, const GroundPath* steps, int& joinIndex, int& joinX,
                   int& joinY) {
    int x = startX;
    int y = startY;
    bool found = false;
    for (int k = 0;; ++k) {
        if (x == member->grid_x && y == member->grid_y) {
            joinIndex = k;
            joinX = x;
            joinY = y;
            return true;
        }
        // Later matches overwrite earlier ones, so the member joins as far along as it can. With a
        // start of (5, 5), three steps east and the member on (6, 6), the join is (7, 5) at index
        // 2.
        if (std::abs(x - member->grid_x) <= 1 && std::abs(y - member->grid_y) <= 1 && IsOnMap(x, y) &&
            isOpen(member, x, y, kBlockOtherTeams)) {
            joinIndex = k;
            joinX = x;
            joinY = y;
            found = true;
        }
        if (k >= steps->stepCount()) break;
        x += steps->step(k).dx;
        y += steps->step(k).dy;
    }
    return found;
}

bool TryFollowLeaderPath(UNITINFO* member, int16_t wx, int16_t wy, const GroundPath* leaderPath) {
    const UNITINFO* leader = GroupLeader(member);
    int startX = wx;
    int startY = wy;
    // Undoes the steps the leader has already taken, which gives the start of its path shifted by
    // the formation offset.
    for (int i = 0; i < leaderPath->index && i < leaderPath->stepCount(); ++i) {
        startX -= leaderPath->step(i).dx;
        startY -= leaderPath->step(i).dy;
    }
    int joinIndex = 0, joinX = 0, joinY = 0;
    if (!FindJoinPoint(member, startX, startY, leaderPath, joinIndex, joinX, joinY)) return false;

    SmartPointer holder = new GroundPath();
    auto* path = holder.as<GroundPath>();
    // A member joining behind the leader's current step gets a cap above its own speed, so the
    // leader's pace does not hold it back.
    if (joinIndex < leaderPath->index || leader->group_speed >= member->speed)
        member->group_speed = uint8_t(member->speed + 1);
    else
        member->group_speed = leader->group_speed;
    int x = member->grid_x;
    int y = member->grid_y;
    if (joinX != x || joinY != y) {
        path->addStep(joinX - x, joinY - y);
        x = joinX;
        y = joinY;
    }
    // With the leader at step 4 and a join at 2, steps 2 to 8 are copied, or fewer if the path
    // ends or a square is closed.
    for (int i = joinIndex; i < leaderPath->index + kFollowStepsAhead && i < leaderPath->stepCount(); ++i) {
        const PathStep s = leaderPath->step(i);
        if (!isOpen(member, x + s.dx, y + s.dy, kBlockOtherTeams)) break;
        path->addStep(s.dx, s.dy);
        x += s.dx;
        y += s.dy;
    }
    // No net movement means no usable path; the caller then sets the speed cap again and looks for
    // a square instead.
    if (x == member->grid_x && y == member->grid_y) return false;
    path->x_end = int16_t(x);
    path->y_end = int16_t(y);
    member->MoveTo_grid_x = int16_t(x);
    member->MoveTo_grid_y = int16_t(y);
    member->path = holder;
    member->releaseFromSquare();
    // The path is already in place, so the order starts in STATE_GO instead of going through
    // issueOrders as in sendTo.
    member->setOrders(ORDER_MOVE, STATE_GO);
    if (gRemotePlay) RMT_SendUnitPath(member, 0);
    member->wakeDependentTasks();
    if (gGamePaused) InvalidateMapView();
    return true;
}

void FollowInFormation(UNITINFO* member) {
    UNITINFO* leader = GroupLeader(member);
    int16_t wx = 0, wy = 0;
    formationSquare(member, leader, wx, wy);
    int16_t x = wx, y = wy;
    if (leader->path.isNull()) {
        member->group_speed = 0;
    } else {
        auto* leaderPath = dynamic_cast<GroundPath*>(leader->path.get());
        if (!(leader->flags & kMobileAirUnit) && leaderPath && TryFollowLeaderPath(member, wx, wy, leaderPath)) return;
        pointAheadOnLeaderPath(member, leader, wx, wy, x, y);
    }
    if (x == member->grid_x && y == member->grid_y) return;
    if (!FindReachableSquareNear(member, x, y)) {
        // The failed search left x and y alone, so removing the offsets gives the leader's own
        // square or the point ahead without formation.
        x = int16_t(x - member->group_offset_x + leader->group_offset_x);
        y = int16_t(y - member->group_offset_y + leader->group_offset_y);
        if (!FindReachableSquareNear(member, x, y)) return;
    }
    if (x != member->grid_x || y != member->grid_y) sendTo(member, x, y);
}

void FollowGroupLeader(UNITINFO* member) {
    UNITINFO* leader = GroupLeader(member);
    if (!leader || leader == member) return;
    // Only a ready member that is waiting or moving is redirected; other orders are left
    // undisturbed.
    if ((member->orders != ORDER_AWAIT && member->orders != ORDER_MOVE) || member->state != STATE_READY) return;
    if (member->flags & kMobileAirUnit) {
        int16_t x = 0, y = 0;
        AirFormationTarget(member, x, y);
        if (x != member->grid_x || y != member->grid_y) sendTo(member, x, y);
        return;
    }
    FollowInFormation(member);
}

void OrderGroupToFollow(UNITINFO* leader) {
    if (!leader->group) return;
    // A copy: following may change the group's members.
    std::vector<SmartPointer> members;
    for (ListNode* node = leader->group->head(); node; node = node->nextNode()) members.emplace_back(node->item);
    // Index 0 is the group's head, which FollowGroupLeader takes as the leader whatever unit was
    // passed in.
    for (size_t i = 1; i < members.size(); ++i) {
        auto* member = members[i].as<UNITINFO>();
        if (member->fire_delay != 0) continue;
        member->path_failures = 0;
        if (member != leader) FollowGroupLeader(member);
    }
}
