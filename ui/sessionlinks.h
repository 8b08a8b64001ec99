/** @file sessionlinks.h What the user interface asks of the game session, which lies above
 *  it: the turn timer that modal loops pause, count down and test, and the keep-alive that
 *  runs the game while a modal window is open, and the terrain layer and spy-cam slots
 *  that the control panel's view centring and buttons read. The interface declares them
 *  here and the game session implements them. Main thread. */
#pragma once
#include <cstdint>

/** The turn timer. Its state is the game session's. */
class GameTimer {
public:
    /** Stops the timer, remembering whether it ran (not in a network game, where it keeps
     *  running). */
    void pause();
    /** Restarts it when it ran before the pause and its limit is below 10,000 s. */
    void resume();
    /** Counts it down and redraws the turn time. */
    void update();
    /** True when the turn time is used up (outside real-time play) or the game is being
     *  left. */
    bool isExpired();
};
/** The game's one turn timer. */
extern GameTimer gGameTimer;

/** Keeps the game running while a modal window is open over the game screen: with full one
 *  game tick (unless the game is leaving or being set up), else the timers and, in a network
 *  game, the network poll. */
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
