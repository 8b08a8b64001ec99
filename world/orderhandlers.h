/** @file orderhandlers.h The order handlers and world services that the state machine of
 *  orderstate.h reaches for paths, movement, firing, reactions, building, loading, the
 *  economy and network replay, declared in one place; each is defined by the module that
 *  carries it out (moveorders, fireorder, reactions, idle, buildorders, loading,
 *  explosions, mining, unitnet). Main thread only. */
#pragma once
#include <cstdint>

#include "world/pathrequest.h"  // RequestUnitPath, CancelUnitPathRequests

class UNITINFO;

#include "world/moveorders.h"  // PlanMove, CheckPursuitTarget, PlanNextWaypoint, RunBridgeStep
/** Turns toward the fire target; true when the unit faces it. */
bool TurnTowardTarget(UNITINFO* unit);
/** Releases the next unit of the fire queue. */
void ServeFireQueue();
/** Queues the unit for the reaction check of enemy units. */
void NoteReactionMover(UNITINFO* unit);
/** Lets enemy units react to what moved or fired. */
void RunReactionCheck();

/** One step of the await order (orders 0). */
void HandleAwaitOrder(UNITINFO* unit);
/** One step of idle animation (cosmetic). */
void AnimateIdleUnit(UNITINFO* unit);
void HandleBuildOrder(UNITINFO* unit);
void HandleActivateOrder(UNITINFO* unit);
/** The explode order: the unit leaves the map. */
void HandleExplodeOrder(UNITINFO* unit);
void HandleUnloadOrder(UNITINFO* unit);
void HandleClearOrder(UNITINFO* unit);
void RunLandingStep(UNITINFO* unit);
void HandleTakeOffOrder(UNITINFO* unit);
void HandleLoadOrder(UNITINFO* unit);
void HandleScaleOrder(UNITINFO* unit);
void HandleLayMinesOrder(UNITINFO* unit);
/** A finished building under construction is revealed. */
void RevealFinishedBuilding(UNITINFO* unit);

/** Real-time economy: mining of a team, the wind, a team's stores. */
void UpdateTeamMining(int team, int16_t ticks);
void UpdateWind(int16_t ticks);
void UpdateTeamStores(int team);

/** Takes the unit off the map: out of both indexes and every global list. */
void TakeUnitOffMap(UNITINFO* unit);
