/** @file buildorders.h The order-machine side of building: which step runs in which state
 *  of the build (4), activate (5), clear (10) and lay-mines (24) orders, the step that puts
 *  a finished or carried unit on the map, the step that reveals a finished building once
 *  its builder has walked off it, and the small animations of working builders. Called by
 *  the state machine (orderstate.cpp) once per unit and step. Main thread only. */
#pragma once

class UNITINFO;

/** One step of the build order. */
void HandleBuildOrder(UNITINFO* unit);
/** Build state 28 of a mobile land builder with a path: walk on to the next site. */
void WalkToBuildSite(UNITINFO* unit);
/** One step of the activate order. */
void HandleActivateOrder(UNITINFO* unit);
/** Activate state 1: the holder puts its held unit on its MoveTo square. */
void PlaceHeldUnit(UNITINFO* holder);
/** One step of the clear order. */
void HandleClearOrder(UNITINFO* unit);
/** One step of the lay-mines order. */
void HandleLayMinesOrder(UNITINFO* unit);
/** A finished building that is still off the map and being built: shown once its builder
 *  has left it, removed with a builder destroyed on it. */
void RevealFinishedBuilding(UNITINFO* building);
/** A path arrived for a builder: its build order starts again. */
void RestartBuildOrder(UNITINFO* unit);
