/** @file systime.h The one clock of the program: millisecond ticks, sleeping, periodic timers,
 *  and a virtual clock that tests advance by hand. Any thread may call these. */
#pragma once
#include <cstdint>

/** Milliseconds since the layer started (wraps after 49 days; subtract as uint32_t). */
uint32_t sysTicks();
/** Sleeps for at least ms milliseconds (with the virtual clock on: advances it instead). */
void sysSleep(uint32_t ms);

/** Switches the virtual clock on (at time start) or off. While on, sysTicks only moves
 *  through sysClockAdvance and sysSleep, and each move runs the periodic timers that fall
 *  due on the way (in time order, on the moving thread) and the audio mixer up to each of
 *  those moments, so that nothing a test checks depends on wall time. */
void sysClockSetVirtual(bool on, uint32_t start = 0);
bool sysClockIsVirtual();
/** Moves the virtual clock forward by ms. */
void sysClockAdvance(uint32_t ms);

/** A periodic timer: fn(user) runs on a timer thread every periodMs until stopped (on the
 *  virtual clock's advances while that is on).
 *  Returns an id above 0, or 0 when no timer could be started. */
using SysTimerFn = void (*)(void* user);
int sysTimerStart(uint32_t periodMs, SysTimerFn fn, void* user);
/** Stops a timer and waits until its callback is no longer running. Not from inside the
 *  timer's own callback. */
void sysTimerStop(int id);
