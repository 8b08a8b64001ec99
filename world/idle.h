/** @file idle.h Idle units: the await order (orders 0) with its resting state and its
 *  one-step jobs (stop everything, detonate an enemy mine the unit stands on, give up a lost
 *  target), and the cosmetic idle animation that idle, disabled and switched units run each
 *  step. The order machine calls both. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** One step of the await order. */
void HandleAwaitOrder(UNITINFO* unit);
/** One step of idle animation; at most a few visible ones per step. */
void AnimateIdleUnit(UNITINFO* unit);
/** The direction a mine hit comes from for a unit facing the angle: the opposite one. */
int16_t MineHitDirection(uint8_t angle);
