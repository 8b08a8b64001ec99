/** @file maparea.h The map area renderer: the units inside one dirty world rectangle of a
 *  map view, drawn into the current view's pixels (gViewPixels, dirtyrects.h) through
 *  gMapView. In this least form each unit of the ground-cover list and then of the drawing
 *  order that meets the rectangle draws itself (UNITINFO::drawInRect); the map-view work
 *  completes it with the thirteen draw layers and the units' decorations. Main thread. */
#pragma once
#include <cstdint>

#include "ui/drawtarget.h"

class DrawMapArea {
public:
    /** Renders one world rectangle (right and bottom excluded). */
    void drawRect(const Rect& rect);
    /** Frees the draw layers (nothing is kept in this form). */
    void releaseLayers() {}
};
