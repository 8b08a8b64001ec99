/** @file moveorders.h The planning steps of the move orders (move, move to enter, pursue):
 *  how a move gets its path, how a pursuer watches its target and switches to firing, how a
 *  patrol takes its next waypoint, how a missile gets its flight, and how bridges raise and
 *  lower for ships. The order machine (orderstate.cpp) calls these from its move states;
 *  the reaction check calls EngagePursuitTarget and GetAimSquare. Main thread only. */
#pragma once
#include <cstdint>

class AirPath;
class UNITINFO;

/** Plans a move (move states 0, 24, 26); true when the unit is in state 2 afterwards. */
bool PlanMove(UNITINFO* unit);
/** A pursuer in state 1 watches its target; true when that took the unit over (re-planned,
 *  fired, or handed to the reaction check). */
bool CheckPursuitTarget(UNITINFO* unit);
/** The pursuer turns to firing at its target (or gives the pursuit up without one). */
void EngagePursuitTarget(UNITINFO* unit);
/** The square the shooter aims at on the target (packed: x low, y high 16 bits). */
uint32_t GetAimSquare(const UNITINFO* shooter, const UNITINFO* target);
/** A patrol plans its way to its next waypoint (move state 48). */
void PlanNextWaypoint(UNITINFO* unit);
/** A straight flight to the missile's destination; null when it is already there. */
AirPath* CreateMissilePath(UNITINFO* unit);
/** One step of raising (state 35) or lowering (state 36) a bridge. */
void RunBridgeStep(UNITINFO* unit);
/** Whether the unit patrols: on patrol, with waypoints, and its next-waypoint step (state
 *  48) current or interrupted on its prior-orders stack. */
bool IsUnitOnPatrol(const UNITINFO* unit);
