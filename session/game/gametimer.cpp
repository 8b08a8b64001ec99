// The turn timer and the pause-budget refill: whole-second countdowns polled by the game tick
// and the modal loops, and the game's total playing time in gGameClock.
#include "session/game/gametimer.h"
#include "session/turnflow/pause.h"

#include <cstdio>

#include "VRK/font.h"
#include "VRK/window.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "ui/gamescreen.h"
#include "ui/controlpanel.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

GameTimer gGameTimer;
// Polled in the game tick only when gGameTimer did not change in the same call; the wait costs
// nothing, as tick() works from its stamp.
PauseIncomeTimer gPauseTimer;

namespace {

constexpr uint32_t kMsPerSecond = 1000;
constexpr int kInfoFieldTimer = 4;
constexpr int kInfiniteFont = 2;
constexpr int kTimeFont = 5;
constexpr int16_t kSecondsPerMinute = 60;

}  // namespace

int32_t GameTimeSeconds() { return gGameClock.elapsedSeconds(); }

// Called by tick() with fSecondsLeft already 0. In real-time play the game resumes; otherwise the
// timer just stops and isExpired() reports the end of the turn.
void GameTimer::onExpired() {
    fRunning = 0;
    if (gPlayMode == kPlayRealTime) ResumeGame(gLocalTeam);  // the pause budget is used up
}

// True when at least one whole second was taken off. A call within the first second leaves the
// stamp alone, so short polls add up: 2600 ms after the stamp, 2 seconds go and the count restarts
// from now.
bool GameTimer::tick() {
    if (!fRunning) return false;
    const uint32_t now = GetTicks();
    const uint32_t whole = (now - fStamp) / kMsPerSecond;
    if (whole == 0) return false;
    // The fraction beyond the whole seconds is dropped with the new stamp.
    int32_t left = int32_t(fSecondsLeft) - int32_t(whole > 0x7FFF ? 0x7FFF : whole);
    fStamp = now;
    if (left <= 0) {
        // Zeroed before onExpired(), because the refill timer's override loads its next interval
        // into this field.
        fSecondsLeft = 0;
        onExpired();
    } else {
        fSecondsLeft = int16_t(left);
    }
    return true;
}

void GameTimer::update() {
    tick();
    draw(true);
}

// Minutes do not roll over into hours: 3661 seconds give "61:01".
int TurnTimerText(int32_t seconds, char* text, size_t size) {
    if (seconds >= GameTimer::kNoLimit) {
        std::snprintf(text, size, "infinite");
        return kInfiniteFont;
    }
    std::snprintf(text, size, "%2.2i:%2.2i", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute);
    return kTimeFont;
}

void GameTimer::draw(bool direct) {
    const bool warning = fSecondsLeft <= kWarningSeconds;
    const uint32_t colour = windowStandardColor(warning ? kRgb555Red : kRgb555ButtonText);
    // The first draw at or below the threshold in the local team's turn disarms the warning,
    // spoken or not; setSeconds() with a higher value arms it again.
    if (warning && fWarningArmed && gLocalTeam == gTurnTeam) {
        if (fSecondsLeft == kWarningSeconds && gSettings.getInt(kSettingTimer) > kWarningSeconds)
            gSoundManager.playVoice(kTimerWarningVoice, kTimerWarningVoice, 0);
        fWarningArmed = 0;
    }
    char text[16];
    const int font = TurnTimerText(fSecondsLeft, text, sizeof text);
    if (!direct) {
        DrawPanelInfoText(kInfoFieldTimer, text, colour, font);
        return;
    }
    // Over a menu: the rectangle's background is saved once and put back under every text.
    const int32_t window = GetScreenWindow();
    Pixel* pixels = window >= 0 ? windowGetBuffer(window) : nullptr;
    const int32_t pitch = window >= 0 ? windowGetWidth(window) : 0;
    // The rectangle's edges are inclusive, so the window must be at least 631 by 21 pixels.
    if (!pixels || pitch < kTimerDirectRight + 1 || windowGetHeight(window) < kTimerDirectBottom + 1) return;
    constexpr int32_t w = kTimerDirectRight - kTimerDirectLeft + 1, h = kTimerDirectBottom - kTimerDirectTop + 1;
    Pixel* origin = pixels + kTimerDirectTop * pitch + kTimerDirectLeft;
    if (fBackground.empty()) {
        fBackground.resize(size_t(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) fBackground[size_t(y) * w + x] = origin[y * pitch + x];
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) origin[y * pitch + x] = Pixel(fBackground[size_t(y) * w + x]);
    const int previousFont = fontGetCurrent();
    // Set before measuring, since the text's width and height depend on the current font.
    fontSet(font);
    const int32_t textWidth = gTextWidth ? gTextWidth(text) : 0;
    const int32_t textHeight = gTextHeight ? gTextHeight() : 0;
    const int32_t x = kTimerDirectLeft + (w - textWidth) / 2;
    const int32_t y = kTimerDirectTop + (h - textHeight) / 2;
    windowPrint(window, text, w, x < kTimerDirectLeft ? kTimerDirectLeft : x, y < kTimerDirectTop ? kTimerDirectTop : y,
                colour | kPrintNoClear | kPrintClipWidth);
    fontSet(previousFont);
    windowDrawRect(window, ScreenRect{kTimerDirectLeft, kTimerDirectTop, kTimerDirectRight, kTimerDirectBottom});
}

// Starting a timer that already runs keeps its stamp, so the part of a second already elapsed is
// not lost.
void GameTimer::start(bool run) {
    if (run && fSecondsLeft < kNoLimit) {
        if (!fRunning) {
            fRunning = 1;
            fStamp = GetTicks();
        }
    } else {
        fRunning = 0;
    }
}

// Neither starts the timer nor renews its stamp; a running countdown goes on from the old stamp.
void GameTimer::setSeconds(int16_t s) {
    fSecondsLeft = s;
    if (s >= kNoLimit) fRunning = 0;
    if (s > kWarningSeconds) fWarningArmed = 1;
}

bool GameTimer::isExpired() {
    if (gGameState == kGameStateLeaving) return true;
    // In real-time play the seconds are the pause budget, so 0 does not end a turn.
    return gPlayMode != kPlayRealTime && fSecondsLeft <= 0;
}

// In remote play the countdown goes on. Calls do not nest: a second local pause() records a
// stopped timer, and resume() then leaves it stopped.
void GameTimer::pause() {
    fWasRunning = fRunning;
    if (!gRemotePlay) fRunning = 0;
}

void GameTimer::resume() {
    if (fWasRunning && fSecondsLeft < kNoLimit) {
        // A fresh stamp keeps the paused time from being charged.
        if (!fRunning) fStamp = GetTicks();
        fRunning = 1;
    } else {
        fRunning = 0;
    }
}

void GameTimer::setGameTime(int32_t seconds) {
    gGameClock.savedSeconds = seconds;
    gGameClock.startTick = GetTicks();
}

void PauseIncomeTimer::reset() {
    const int32_t budget = gSettings.getInt(kSettingPauseMaxTime);
    if (budget <= 0) {
        setSeconds(kNoLimit);
        start(false);
        return;
    }
    // Whole seconds, at least 1: a budget of 120 gives 6, one of 1000 gives 0, raised to 1.
    int32_t interval = kRefillSeconds / budget;
    if (interval < 1) interval = 1;
    setSeconds(int16_t(interval));
}

// With a maximum of 120, a budget of 119 grows to 120 and a new interval begins; at the next
// expiry 121 is too many and the refill stops.
void PauseIncomeTimer::onExpired() {
    const int32_t s = int32_t(gGameTimer.seconds()) + 1;
    if (s > gSettings.getInt(kSettingPauseMaxTime)) {
        fRunning = 0;  // the budget is full
        return;
    }
    gGameTimer.setSeconds(int16_t(s));
    reset();
}

bool IsTurnTimerExpired() { return gGameTimer.isExpired(); }
