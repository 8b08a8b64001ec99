/** @file scrollbar.h The scroll bar with a limit: a track picture and a fill picture over
 *  one rectangle of a window, filled from the left in proportion to its position within
 *  0 .. maximum. This is the least the world loader's progress bar needs (placing and
 *  drawing); dragging, clicks and the limit below the maximum come with the in-game lists
 *  that scroll with it. Main thread. */
#pragma once
#include <cstdint>

#include "ui/drawtarget.h"

class LimitedScrollbar {
public:
    /** A bar over rect (right and bottom exclusive) of the target's window, drawn from the
     *  track picture resource and the fill picture resource, at 0 of maximum (at least 1). */
    LimitedScrollbar(const DrawTarget& target, const Rect& rect, int32_t trackImage, int32_t fillImage,
                     int32_t maximum);
    /** Sets the position (clamped to 0 .. maximum) and draws the bar into the target. */
    void setPosition(int32_t position);
    /** Draws the track, then the fill's left part (width x position / maximum). */
    void draw() const;

    int32_t position() const { return fPosition; }
    int32_t maximum() const { return fMaximum; }
    const Rect& rect() const { return fRect; }
    /** Filled columns at the current position. */
    int32_t filledWidth() const;

private:
    DrawTarget fTarget;
    Rect fRect;
    int32_t fTrackImage;
    int32_t fFillImage;
    int32_t fMaximum;
    int32_t fPosition = 0;
};
