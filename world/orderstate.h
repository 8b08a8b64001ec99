/** @file orderstate.h The step driver of the world: ProcessAllUnits runs the game steps due
 *  now (one per logic pass, or in a network game one per whole 41 ms with the rest carried),
 *  each step running every unit's part (ProcessUnit) and its order (ProcessUnitOrders) in
 *  list order, then the fire queue, the reactions and the queued unit events; and the frame
 *  budget of the computer players and the path generator (UpdateFrameRateMeter). The game
 *  screen calls both once per logic pass. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Milliseconds of one game step in a network game. */
constexpr uint32_t kStepMs = 41;
/** Idle animations of visible units allowed per step. */
constexpr uint8_t kIdleAnimationsPerStep = 5;
/** The number of logic passes the frame budget remembers, and its floor in ms. */
constexpr int kFrameHistorySize = 20;
constexpr int32_t kMinFrameBudgetMs = 36;

/** A unit turned to fire or fired, a missile ran or a unit exploded in this step: outside
 *  real-time play the fire queue, reactions and computer players wait. */
extern uint8_t gActionHold;
/** Combat happened in this step: outside real-time play the computer players wait. */
extern uint8_t gCombatActive;
/** Idle animations of visible units still allowed in this step. */
extern uint8_t gIdleAnimationAllowance;
/** The allowance left at the end of the previous step. */
extern uint8_t gIdleAnimationsLeft;
/** The number of game steps run so far (each step has its own number). */
extern uint32_t gStepSerial;

/** The frame-time history: durations of the last passes, their slots by duration, and the
 *  slot the next duration goes to. */
extern uint32_t gFrameTimes[kFrameHistorySize];
extern int16_t gFrameTimeOrder[kFrameHistorySize];
extern int16_t gFrameTimePos;

/** Runs the game steps due now, then applies the deferred screen updates. */
void ProcessAllUnits();
/** One unit's part of a step. */
void ProcessUnit(UNITINFO* unit);
/** One step of the unit's order. */
void ProcessUnitOrders(UNITINFO* unit);
/** Records the duration of this pass and recomputes gFrameBudgetMs. */
void UpdateFrameRateMeter();
/** Forgets the recorded pass durations and puts the budget back to its start value (a new
 *  game measures its own passes). */
void ResetFrameRateMeter();
