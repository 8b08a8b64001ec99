/** @file gametimer.h The turn and pause timers. gGameTimer (class GameTimer, declared in
 *  ui/sessionlinks.h for the modal loops) counts down a turn, or in real-time play holds the
 *  pause budget; gPauseTimer gives paused time back to that budget while the game runs.
 *  Both are polled by the game tick and the modal loops. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/sessionlinks.h"

/** The real-time pause budget's refill: one second back to gGameTimer per interval of
 *  max(1, 720 / pause_max_time) seconds until the budget is full. */
class PauseIncomeTimer : public GameTimer {
public:
    /** The full budget is restored in this many seconds. */
    static constexpr int32_t kRefillSeconds = 720;
    /** Sets the interval from the setting pause_max_time (0: stopped, no limit). */
    void reset();
    /** One second of budget back to gGameTimer, or stops when the budget is full. */
    void onExpired() override;
};
/** The game's pause-budget refill. */
extern PauseIncomeTimer gPauseTimer;

/** The text the panel's timer window shows for the seconds left ("01:38", or "infinite"
 *  without a limit) and its font. */
int TurnTimerText(int32_t seconds, char* text, size_t size);
/** The game's total playing time in seconds. */
int32_t GameTimeSeconds();
/** The voice that warns of 20 seconds left, and the draw rectangle over a menu. */
constexpr int32_t kTimerWarningVoice = 2107;
constexpr int32_t kTimerDirectLeft = 593, kTimerDirectTop = 7, kTimerDirectRight = 630, kTimerDirectBottom = 20;
