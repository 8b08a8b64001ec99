/** @file ticks.h Millisecond time stamps for all game code: the tick count and the time
 *  elapsed since a stamp. Read from the platform clock, so tests can drive it through the
 *  virtual clock. Any thread may call these. */
#pragma once
#include <cstdint>

/** The millisecond tick count (unsigned 32-bit; wraps after about 49 days). */
uint32_t GetTicks();

/** Milliseconds since the stamp, by unsigned 32-bit subtraction, so the counter's wrap
 *  keeps elapsed times right. A stamp that lies ahead of the clock (a difference of half the
 *  counter range or more) gives 0. */
uint32_t TicksSince(uint32_t stamp);
