/** @file sessionlinks.h What the user interface asks of the game session, which lies above
 *  it: the turn timer that modal loops pause, count down and test, and the keep-alive that
 *  runs the game while a modal window is open, and the terrain layer and spy-cam slots
 *  that the control panel's view centring and buttons read. The interface declares them
 *  here and the game session implements them. Main thread. */
#pragma once
#include <cstdint>
#include <vector>

/** A polled countdown of whole seconds: the turn timer (and in real-time play the pause
 *  budget), shown in control-panel info field 4. It also keeps the game's total playing
 *  time, in gGameClock. Nothing runs on its own: the game tick and the modal loops tick it. */
class GameTimer {
public:
    /** Seconds left at or above which the timer has no limit ("infinite"). */
    static constexpr int16_t kNoLimit = 10000;
    /** Seconds left at or below which the time shows red and the warning voice plays. */
    static constexpr int16_t kWarningSeconds = 20;

    GameTimer() = default;
    virtual ~GameTimer() = default;
    GameTimer(const GameTimer&) = delete;
    GameTimer& operator=(const GameTimer&) = delete;

    /** Called once when the seconds reach 0: stops the countdown; in real-time play (the
     *  pause budget is used up) ends the local team's pause. */
    virtual void onExpired();

    /** Counts down the whole seconds passed since the last step; true when they changed. */
    bool tick();
    /** tick, then draw(true). */
    void update();
    /** Shows the time: into the control panel's field 4, or with direct straight onto the
     *  screen over a menu (the rectangle 593,7 to 630,20). */
    void draw(bool direct);
    /** With run and a limit below kNoLimit starts the countdown (unless it runs); otherwise
     *  stops it. */
    void start(bool run);
    /** Seconds left := s; kNoLimit or more stops the timer; more than 20 re-arms the
     *  warning. */
    void setSeconds(int16_t s);
    /** True when no seconds are left outside real-time play, or the game is being left. */
    bool isExpired();
    /** Remembers whether the timer runs and, outside a network game, stops it (modal
     *  windows on opening). */
    void pause();
    /** Runs again when it ran before the pause and has a limit (modal windows on closing). */
    void resume();
    /** The total playing time restarts from the seconds (game start 0, a loaded game's). */
    void setGameTime(int32_t seconds);

    int16_t seconds() const { return fSecondsLeft; }
    bool running() const { return fRunning != 0; }
    bool warningArmed() const { return fWarningArmed != 0; }

protected:
    uint8_t fRunning = 0;
    uint8_t fWarningArmed = 0;
    uint32_t fStamp = 0;                 ///< tick of the last whole-second step or the start
    int16_t fSecondsLeft = kNoLimit;
    uint8_t fWasRunning = 0;             ///< remembered by pause
    std::vector<uint16_t> fBackground;   ///< the screen under the direct draw, saved on first use
};
/** The game's turn timer. */
extern GameTimer gGameTimer;

/** Keeps the game running while a modal window is open over the game screen: with full one
 *  game tick (unless the game is leaving or being set up), else the timers and, in a network
 *  game, the network poll and the units; without one the computer players' slice. The
 *  timers are always ticked (the second argument is kept for the loops that pass it). */
void RunBackgroundTick(int full, int timers);

struct Rect;
/** Projects the map corners under the world rectangle for the current view; with redraw,
 *  RedrawMapView follows (game session: the terrain layer). */
void DrawMapTiles(const Rect& world, bool redraw);
/** The first and last columns and rows of squares whose projected corners lie inside the
 *  main view showing the world rectangle (right and bottom included), the first column and
 *  row one square further out unless already 0 (game session: the terrain layer). */
void FindViewEdgeSquare(const Rect& world, int32_t* firstColumn, int32_t* firstRow, int32_t* lastColumn,
                        int32_t* lastRow);
/** Whether the local team's spy-cam slot (0 to 7) holds a camera (game session). */
bool IsSpyCamSlotInUse(int slot);

/** Asks whether to quit the game (mode 1: from the purchase menu before the game starts);
 *  true when the player confirmed (game session). */
bool ConfirmQuitGame(int mode);
/** Pauses the game for the team (game session). */
void PauseGame(int team);
/** The physical memory in bytes (game session: the system's, replaceable in tests). */
uint64_t GetPhysicalMemorySize();
/** Stores the player's name (setting player_name) and hands it to the network game when
 *  one runs (multiplayer). */
void RMT_SetPlayerName(const char* name);
class UNITINFO;
/** Shows the unit's picture, name and rank in the control panel's unit information window,
 *  then updates its status panel (game session). */
void ShowUnitInfo(UNITINFO* unit);
/** The name strip's release: opens the field that renames the selected unit (game
 *  session). */
void StartUnitRename();
/** Closes an open rename field of the unit window without renaming (game session). */
void CloseUnitRename();
