/** @file turnreport.h The turn-start report of new units and the share-out of a team's
 *  material among its builders (ReportNewUnits and ApportionTurnBudget, declared for the
 *  game world in world/neighbours.h), and the test whether a unit can still do something
 *  this turn. The turn flow calls them when a team's turn starts and ends, the game world
 *  when a build starts. Main thread. */
#pragma once
#include <cstdint>
#include <string>

class UNITINFO;

/** The voices of the report: more than one new unit, exactly one. */
constexpr int32_t kNewUnitsVoice = 2104;
constexpr int32_t kNewUnitVoice = 2105;

/** The report for 142 counts by unit type ("Begin turn 5.\nA new Tank is available this
 *  turn."); voice gets the voice to play, or -1 for none. */
std::string NewUnitsReportText(const int16_t* counts, int32_t* voice);

/** Whether the unit can do something this turn: it moves, has a target in range or is a
 *  Repair Unit. Kept apart from the world's CanUnitStillAct (the next-unit search), which
 *  weighs its path and its type's own rule instead. */
bool UnitCanStillAct(const UNITINFO* unit);
