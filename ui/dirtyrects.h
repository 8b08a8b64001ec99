/** @file dirtyrects.h The map's redraw by dirty rectangles: the two map views and the three
 *  lists of world rectangles to redraw, their merging rule (no two rectangles of a list
 *  overlap), the second-view context that sends all map drawing to the spy-cam window, the
 *  squares under the dirty rectangles, the minimap refresh, the presentation of the dirty
 *  rectangles and the animated marker on the selected unit's exit squares. The frame
 *  drawing of the game screen runs AnimateSelectionMarker, PrepareDirtySquares,
 *  DrawMainViewAreas, DrawDirtyDeposits and FlushMapView once per frame. Main thread. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "core/arrays.h"
#include "core/smartobject.h"
#include "ui/drawtarget.h"
#include "world/mapview.h"

class SmartList;
class UNITINFO;
struct ImageResource;

/** The dirty lists: world rectangles, left and top included, right and bottom excluded. */
extern Array<Rect> gMainDirtyRects;     ///< the main view
extern Array<Rect> gOverlayDirtyRects;  ///< the second view
extern Array<Rect> gSquareRedrawRects;  ///< squares whose tiles and overlay cells are redrawn

/** Adds a world rectangle to a list: nothing while the current view's scale is 0; clipped
 *  to the view's world rectangle; then merged with, cut by or cutting the rectangles it
 *  overlaps (overlapping rectangles whose union fits in 128 x 128 view pixels become one)
 *  and joined to a rectangle of the same width or height that it touches. */
void AddDirtyRect(const Rect& rect, Array<Rect>& list);
/** True when the rectangle overlaps one of the list's (touching edges do not count). */
bool RectListIntersects(const Array<Rect>& list, const Rect& rect);

/** Squares under dirty rectangles: columns of one byte per row, 1 where marked. */
struct DirtySquareGrid {
    uint8_t** columns = nullptr;
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t endColumn = 0;  ///< exclusive
    int32_t endRow = 0;     ///< exclusive

    /** An empty record (nothing freed). */
    void clear();
    /** Frees the columns and the array, leaving an empty record. */
    void free();
    /** Whether the square is marked (false outside the grid). */
    bool marked(int32_t x, int32_t y) const;
};

/** The current view's drawing state shared with the map renderer: the pixel pointer of the
 *  view's corner and its pitch. */
extern Pixel* gViewPixels;
extern int32_t gViewPitch;

/** Enters the second-view context (nesting allowed): the outermost call saves region 94
 *  and puts the spy-cam window's region in its place; each call points gMapView at the
 *  flat second view with its scales from its zoom. */
void BeginMapDraw();
/** Leaves it: the outermost call restores region 94 and points gMapView at the main view.
 *  Without a matching BeginMapDraw nothing happens. */
void EndMapDraw();

/** Marks the squares under the list's rectangles (with a one-square margin) and restores
 *  the view backdrop under each of them. Nothing for an empty list. */
void PrepareDirtySquares(DirtySquareGrid& grid, const Array<Rect>& list);
/** Hands each run of marked squares of every row to DrawMineralAmounts for the local team. */
void DrawDirtyDeposits(const DirtySquareGrid& grid);
/** Renders every rectangle of the main list; then refreshes the minimap when it is dirty. */
void DrawMainViewAreas();
/** Renders every rectangle of the second view's list into the spy-cam window. */
void DrawOverlayViewAreas();
/** Plots the list's units on the minimap (panel window 12). */
void PlotMinimapUnits(const SmartList& list);
/** Presents the frame: the whole screen window, or the dirty rectangles of the main view
 *  (and of the second view while the spy cam is shown); then empties those lists. */
void FlushMapView(bool whole);
/** Copies the list's rectangles from the screen window to the screen (the selected unit's
 *  exit markers drawn first). */
void PresentDirtyRects(const Array<Rect>& list);

/** Advances the selected unit's exit-square marker (each frame shown for three calls) and
 *  marks its exit squares dirty. */
void AnimateSelectionMarker();
/** Calls routine(x, y) for each exit square of the unit, clockwise around its container
 *  from its south-west corner: only for a local-team unit carried inside another, or a
 *  finished unit (not a building) in orders 4, state 28; none for the air transports. */
void MarkExitSquares(const UNITINFO* unit, void (*routine)(int16_t x, int16_t y));
/** The marker's current scaled frame (null when none) and its frame index. */
extern ImageResource* gExitMarker;
int16_t ExitMarkerFrame();

/** Minimap and spy-cam state that the game screen's display options and the spy cam set,
 *  read here. */
extern uint8_t gDoubledMinimap;       ///< the minimap shows a 56 x 56 window doubled
extern int16_t gMinimapWindowX;       ///< its top-left square
extern int16_t gMinimapWindowY;
extern uint8_t gCombatOnlyMinimap;    ///< only armed units are plotted
extern uint8_t gSpyCamShown;          ///< the second view is shown in the spy-cam window
extern SmartPointer gSpyCamUnit;      ///< the unit the spy cam watches, or none

/** Frame flags of the game screen's map drawing. */
/** Something on the map changed since the last frame (set by every invalidation and the
 *  display toggles; cleared at the end of the frame drawing): the frame's gate. */
extern uint8_t gMapRedrawDue;
/** The next presentation copies the whole screen window (the control panel sets it when it
 *  redrew parts of the screen outside the map); cleared after each presentation. */
extern uint8_t gWholeScreenDirty;
