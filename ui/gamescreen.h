/** @file gamescreen.h The game screen's shared state: the mouse-button queue between the
 *  screen service thread (which appends) and the main thread (which takes and clears), and
 *  the screen layout regions that the drawing routines look up. The queue is guarded by one
 *  lock; every function here may be called from any thread, the layout lookup from the main
 *  thread. */
#pragma once
#include <cstdint>

#include "ui/drawtarget.h"

/** One change of a mouse button as the service thread saw it. */
struct MouseEvent {
    uint8_t code = 0;  ///< kMouseLeftDown, kMouseLeftUp, kMouseRightDown or kMouseRightUp
    int16_t x = 0;     ///< the cursor's hot spot at that moment
    int16_t y = 0;
};
constexpr uint8_t kMouseLeftDown = 1;
constexpr uint8_t kMouseRightDown = 2;
constexpr uint8_t kMouseLeftUp = 16;
constexpr uint8_t kMouseRightUp = 32;

/** Appends an event (the service thread's mouse-button poll). */
void QueueMouseEvent(const MouseEvent& event);
/** The oldest event into out and true, or false when the queue is empty. */
bool PopMouseEvent(MouseEvent* out);
/** Empties the queue and forgets the button state last seen (every modal loop at its end). */
void ClearMouseEvents();
/** The button state the poll saw last (bit 1 left, bit 2 right, and the library's other
 *  flag bits as read); ClearMouseEvents sets it to 0. */
uint8_t LastMouseButtons();
void SetLastMouseButtons(uint8_t buttons);

/** Regions per screen layout, and layouts. */
constexpr int kLayoutRegionCount = 118;
constexpr int kScreenLayoutCount = 7;
/** Region n (0 to 117) of the current layout, or null for any other n. An empty region has
 *  left -1. Until the screen start-up binds the regions to its window, region 0 is the
 *  whole screen without pixels and every other region is empty. */
DrawTarget* GetLayoutRegion(int region);
