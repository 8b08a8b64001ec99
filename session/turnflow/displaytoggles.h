/** @file displaytoggles.h The game screen's eleven display options (each a global flag the
 *  map drawing reads, a panel button, most a Ctrl key, and a byte of the local team's option
 *  block), the doubled minimap's window, the Preferences button and the switch of the
 *  screen layout when a team's turn begins. The game input, the game start, the team views
 *  and the turn flow call them. Main thread. */
#pragma once
#include <cstdint>

/** One display option. */
struct DisplayToggle {
    int row;          ///< panel row (the button's code is 1000 + its region)
    int index;        ///< byte of the team's option block (DisplayToggleIndex)
    uint8_t* flag;    ///< the global flag
    int32_t effect;   ///< played when the button or key inverts it
};
/** The options in the order of their panel rows: Survey, Status, Colors, Hits, Fog, Range,
 *  Scan, Grid, Names, 2x, combat units only. */
constexpr int kDisplayToggleRowCount = 11;
extern const DisplayToggle kDisplayToggles[kDisplayToggleRowCount];
/** The option of a panel row, or null. */
const DisplayToggle* DisplayToggleOfRow(int row);

/** The setter of a panel row's option: the global flag and the local team's byte, the
 *  button, then a full redraw of the views (Fog instead rebuilds the fog overlay; Range
 *  also updates the range overlay, Grid the overlay cells). */
void SetDisplayToggle(int row, bool on);
/** The option's button or key (code 1000 + the button's region, Names 1031): inverts it
 *  with its effect. */
void PressDisplayToggle(int code);
/** The eleven buttons show the current flags. */
void UpdateViewButtons();

/** The doubled minimap's window of 56 x 56 squares: follow 0 puts the view centre's square
 *  in its middle, follow 1 moves it 4 squares toward the centre when that lies at or before
 *  its origin or 55 or more beyond it; the origin stays within 0 to 56. */
constexpr int kMinimapWindowSquares = 56;
void CenterMinimapWindow(int follow);

/** The Preferences button: the settings dialog for the local team, then the screen
 *  restored and the changed settings applied. */
void OpenPreferences();
/** The turn flow's switch to a team's screen layout (0 to 6) with its view restored. */
void ApplyScreenLayout(int layout);
