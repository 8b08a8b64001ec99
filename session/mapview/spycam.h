/** @file spycam.h The spy cam: eight camera slots per team (the team record's view
 *  bookmarks), each watching a map position or following a unit, shown one at a time in
 *  the second map view inside the control panel's spy-cam window; and the second view's
 *  geometry (zoom, centre, world rectangle). The game input calls the slot operations for
 *  the spy-cam buttons and keys, the game start and team view restore show the team's
 *  camera, the frame drawing follows the watched unit. Main thread. */
#pragma once
#include <cstdint>

class SmartPointer;
class UNITINFO;

/** The team whose slot is shown; view changes are written back into its current slot. */
extern int16_t gSpyCamTeam;

/** Enables, disables and presses the spy-cam panel buttons for the local team's slots
 *  (only while the spy cam is shown; with no slot in use it is hidden). */
void UpdateSpyCamButtons();
/** The button states UpdateSpyCamButtons applies for a team's slots. */
struct SpyCamButtonStates {
    bool slotEnabled[8] = {};
    bool slotPressed[8] = {};
    bool areaAndUnitEnabled = false;  ///< rows 8 and 9
    bool cycleEnabled = false;        ///< row 37
    bool deleteEnabled = false;       ///< row 10
    bool cyclePressed = false;
    bool shown = false;               ///< gSpyCamShown afterwards
};
SpyCamButtonStates SpyCamButtonTable(int team);

/** Shows the local team's next used slot after the given one, wrapping; true when one was
 *  shown (false with the display off or no slot in use). */
bool ShowNextSpyCam(int32_t slot);
/** Frees a slot of the team (display on): shows the next camera, or the selected unit's
 *  picture when none is left. */
void DeleteSpyCam(int16_t team, int32_t slot);
/** Stores a new camera of the team in its first free slot from the given one (wrapping):
 *  a location camera at zoom 18 on the main view's centre, or one following the unit.
 *  Nothing with the display off or all eight slots in use. */
void AddSpyCam(int16_t team, int32_t slot, UNITINFO* unit);
/** Shows a slot of the team in the spy-cam window (display off: hides the spy cam). */
void ShowSpyCam(int16_t team, int32_t slot);
/** Switches the local team's spy-cam display on or off. */
void SetSpyCamDisplay(uint8_t on);
/** Adds the second view's world rectangle (right and bottom plus 1) to its dirty list. */
void MarkSpyCamViewDirty();
/** Spy-cam view changes. */
constexpr int16_t kSpyCamZoom = 0;
constexpr int16_t kSpyCamCentre = 1;
constexpr int16_t kSpyCamScroll = 2;
/** Changes the second view (mode 0 zoom a limited to 4-32, 1 centre on world point (a, b),
 *  2 scroll by (a, b) steps) and stores it in the shown slot; without force, no change
 *  redraws nothing. Only with the display on, the current slot in use and the spy-cam
 *  window there. */
void SetSpyCamView(int16_t mode, int16_t a, int16_t b, uint8_t force);
/** The second view made anew from the main view: the spy-cam window's size, zoom 18, the
 *  main view's centre; drawn when the window is there. The game start and game load call
 *  it, so that no view of an earlier game survives. */
void ResetSpyCamView();
/** Centres the current view (the second view inside the second-view context) on a world
 *  point kept inside the map and recomputes its world rectangle and visible squares. */
void SetSpyCamCentre(int16_t x, int16_t y);
