/** @file teamview.h Each team's view state in hot-seat play (its focus unit, zoom, tilt and
 *  view centre, its display options and screen layout, kept in its team record), the focus
 *  unit of a team, the view's centring on a point, the square readout of the panel, Lock
 *  Scan Range, and the rebuilding of the game screen after a full-screen menu, optionally
 *  loading a saved game in place. The round loop, the turn flow, the Files menu and the
 *  game input call them. Main thread. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Stores the selection, the view and the display options into the team's record, and the
 *  panel's layout as the team's. */
void SaveTeamView(int team);
/** Applies them again (see the source for the order). */
void RestoreTeamView(int team);
/** Centres the main view so that the map point, raised by its height, is in the middle. */
void CenterViewOnPoint(int32_t x, int32_t y, int32_t height);
/** Writes "x-y" and the ground height ("%3.3i") of square (x - 1, y - 1) into the panel's
 *  info fields 0 and 1 (squares counted from 1; 0 gives height 0). */
void ShowSquareReadout(int x, int y);
/** Lock Scan Range on or off: the selected foreign unit joins the followed units, and the
 *  Scan and Range displays come on when neither is. */
void SetLockScanRange(bool on);
void ToggleLockScanRange();
/** Rebuilds the game screen after a full-screen menu; with a slot (1 or more) first loads
 *  that saved game in place. The loader checks the file before anything is torn down: a
 *  refused file leaves the game as it was. A load that fails later ends the game (state 3)
 *  without rebuilding the screen. True when a game was loaded. */
bool RestoreGameScreen(int slot);
