/** @file groupfollow.h Movement groups following their leader. The first member of a group
 *  is its leader and the only one that asks for a path; the others keep their formation
 *  offset and are sent toward their formation square a few steps ahead of the leader, on
 *  the leader's own path where they can join it. Called when the leader gets its path, when
 *  a path ends and when the player moves a group. Stateless; main thread only. */
#pragma once
#include <cstdint>

class GroundPath;
class UNITINFO;

/** Squares within this many rings are tried around a wanted square. */
constexpr int kFollowSearchRings = 4;
/** Steps of the leader's path a member copies beyond the leader's current step. */
constexpr int kFollowStepsAhead = 5;

/** Sends one member toward its formation position; nothing for the leader or a busy member. */
void FollowGroupLeader(UNITINFO* member);
/** Every member after the leader that is not reloading follows the leader. */
void OrderGroupToFollow(UNITINFO* leader);
/** The square an air member flies to (its formation square ahead of the leader), and sets
 *  its speed cap. */
void AirFormationTarget(UNITINFO* member, int16_t& x, int16_t& y);
/** The ground member's part of FollowGroupLeader. */
void FollowInFormation(UNITINFO* member);
/** Gives the member a copy of the leader's path from where it can join it; true when done. */
bool TryFollowLeaderPath(UNITINFO* member, int16_t formationX, int16_t formationY, const GroundPath* leaderPath);
/** Where the member meets the leader's path shifted to start at (startX, startY): the join
 *  index and point; false when it meets it nowhere. */
bool FindJoinPoint(const UNITINFO* member, int startX, int startY, const GroundPath* steps, int& joinIndex, int& joinX,
                   int& joinY);
/** The square, or the nearest open square in rings 1 to 4; the member's own square when none. */
void NearestOpenSquare(const UNITINFO* member, int16_t& x, int16_t& y);
/** Like NearestOpenSquare, but the square must be reachable too; false when none is. */
bool FindReachableSquareNear(UNITINFO* member, int16_t& x, int16_t& y);
/** Whether c lies ahead of both a and b, and on the line through b and c. */
bool IsAheadInLine(int ax, int ay, int bx, int by, int cx, int cy);
/** The leader of the unit's group (its first member), or null without a group. */
UNITINFO* GroupLeader(const UNITINFO* unit);
