/** @file modalloop.h The one way every modal menu and dialog of the game runs: the turn
 *  timer paused on entry, one input code per pass (Esc, or Enter, once the turn time has run
 *  out or the game is being left), the keep-alive that a network game needs, and on leaving
 *  the timer resumed and the mouse-button queue emptied. Also the guard that sounds a held
 *  or repeated button press once. Main thread. */
#pragma once
#include <cstdint>

#include "platform/systime.h"

/** What keeps the game going while the window is open. */
enum class KeepAlive : uint8_t {
    kNone,         ///< nothing (the settings dialog opened from the game)
    kFullTick,     ///< RunBackgroundTick(1, 1): message boxes and the other dialogs
    kTimersTick,   ///< RunBackgroundTick(0, 1): build, cargo and purchase menus, unit status
    kNetworkPoll,  ///< only the network poll: a dialog over a menu screen
};

/** One kind of modal window. */
struct ModalStyle {
    int32_t timeoutKey;  ///< the key a run-out timer gives (27 Esc, 13 Enter), 0 for none
    KeepAlive keepAlive;
    bool everyGame;      ///< keep alive outside network games too (the chat menu)
    bool updatesTimer;   ///< counts the timer down every pass
};

/** The Part's variants. */
constexpr int32_t kTimeoutEsc = 27;
constexpr int32_t kTimeoutEnter = 13;
constexpr ModalStyle kModalMessageBox{kTimeoutEsc, KeepAlive::kFullTick, false, false};
constexpr ModalStyle kModalBuildMenu{kTimeoutEsc, KeepAlive::kTimersTick, false, true};
constexpr ModalStyle kModalUnitStatus{kTimeoutEnter, KeepAlive::kTimersTick, false, true};
constexpr ModalStyle kModalOverMenuScreen{kTimeoutEsc, KeepAlive::kNetworkPoll, false, false};
constexpr ModalStyle kModalChat{kTimeoutEsc, KeepAlive::kFullTick, true, false};
constexpr ModalStyle kModalSettings{kTimeoutEsc, KeepAlive::kNone, false, false};

/** A held or repeated button press sounds once: a press code (0x7000 or more) sounds when
 *  no press sounded since the last plain key (1 to 0x6FFF). */
class PressSoundGuard {
public:
    /** True when the code is a press code that should sound now. */
    bool shouldSound(int32_t code);

private:
    bool fPlayed = false;
};

/** A modal loop in progress: constructing the outermost one pauses the turn timer,
 *  destroying it resumes the timer and empties the mouse-button queue; every one disables
 *  the control panel's buttons for its lifetime (when they were enabled). */
class ModalLoop {
public:
    explicit ModalLoop(const ModalStyle& style);
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
    ~ModalLoop();

    /** One pass's input: the timer counted down when the style asks, then inputPoll (-1
     *  nothing, -2 mouse only, else a key or button code), turned into the time-out key
     *  when the timer has run out. */
    int32_t poll();
    /** The pass's keep-alive, after the code was dispatched. */
    void keepAlive();
    /** Whether a press code should sound (the loop's PressSoundGuard). */
    bool pressShouldSound(int32_t code) { return fSoundGuard.shouldSound(code); }

private:
    ModalStyle fStyle;
    PressSoundGuard fSoundGuard;
    bool fPanelDisabled = false;
};
/** The poll's "nothing", and how long an idle pass waits for input. */
constexpr int32_t kModalNoInput = -1;
constexpr uint32_t kModalIdleWaitMs = 5;
/** Modal loops open now (0 outside any). */
int ModalLoopDepth();

/** Runs a whole modal loop: each pass hands pass() its code (see ModalLoop::poll) and then
 *  keeps the game alive; the loop ends when pass returns false. */
template <class Pass>
void RunModalLoop(const ModalStyle& style, Pass pass) {
    ModalLoop loop(style);
    for (;;) {
        const int32_t code = loop.poll();
        const bool goOn = pass(code, loop);
        loop.keepAlive();
        if (!goOn) break;
        if (code == kModalNoInput) sysSleep(kModalIdleWaitMs);  // wait for input on the clock, not spinning
    }
}
