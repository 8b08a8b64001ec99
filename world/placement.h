/** @file placement.h A unit's place on the map and what it looks like there: placing it on a
 *  square, facing and turning, image changes, the two screen rectangles (image and shadow)
 *  that bound everything drawn for it, and their projection into the tilted map view. The
 *  UNITINFO operations are declared in unit.h; the order handlers, movement, world set-up
 *  and drawing call them. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;
struct UnitRect;

/** Whether the local player is shown the unit (everything revealed, or the local team sees it). */
bool IsUnitShownLocally(const UNITINFO* unit);
/** Enlarges the rectangle by frame i of the image set drawn at (x, y); body sets carry a
 *  palette number before their offsets. Nothing without a set or for an empty frame. */
void AddImageBounds(UnitRect& rect, int16_t x, int16_t y, const uint8_t* set, int frame, bool body,
                    bool highResolution);
/** Projects a ground point at the height into the map view (nothing while the map draws). */
void ProjectPointToScreen(int16_t& x, int16_t& y, int16_t height);
/** Projects a rectangle at the height into the map view (moved, not tilted). */
void ProjectRectToScreen(UnitRect& rect, int16_t height);
/** Restarts the turn delays after a notch of turning: paced by the unit's speed in
 *  real-time play, immediate otherwise. */
void RestartTurnDelays(UNITINFO* unit);
