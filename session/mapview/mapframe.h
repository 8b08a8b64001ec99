/** @file mapframe.h The map view's frame: once per frame the frame tick redraws queued
 *  terrain, then calls DrawSpyCamFrame and DrawMapFrame, which turn the frame's dirty
 *  rectangles into pixels and draw over the map the selected unit's path and range
 *  circles, the circles of the followed foreign units, the drag rectangle and the message
 *  popup. Also the map invalidation every change of the map goes through, and the blinking
 *  selection frame. Main thread. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"

class UNITINFO;
struct UnitRect;

/** Display options read here: Survey (deposit amounts) and Lock Scan Range (followed foreign
 *  units' circles, gFollowedEnemyUnits). Fog, Range, Scan and Grid are gShowOverlay,
 *  gShowRangeCircles, gShowScanCircles and gShowGrid. */
extern uint8_t gShowSurvey;
extern uint8_t gLockScanRange;

/** The drag rectangle of a drag selection (its input handling sets the state and start):
 *  state 2 while a drag goes on; whether it began in the spy cam; start point and
 *  rectangle in world pixels. */
extern uint8_t gMapDragState;
extern uint8_t gDragInSpyCam;
extern int16_t gDragStartX;
extern int16_t gDragStartY;
extern Rect gDragRect;  ///< left, top, right, bottom (all included)
/** The drag rectangle moved and must be redrawn; cleared by UpdateDragRectangle. */
extern uint8_t gDragRedraw;

/** The blink countdown (5 to 1) of the selection frame's colour (gSelectionBlinkColor,
 *  ui/maparea.h). */
extern uint8_t gSelectionBlinkCountdown;
/** Hot seat: two or more human teams at this machine. */
extern uint8_t gHotSeatPlayers;

/** The main view's frame (see the file comment); gated by gMapRedrawDue. */
void DrawMapFrame();
/** The spy cam's frame, inside the second-view context; only while the spy cam is shown,
 *  the local team's current slot is in use and the spy-cam window exists. It follows the
 *  watched unit and redraws the whole second view when anything of it is dirty. */
void DrawSpyCamFrame();
/** The frame tick's steps by the names it calls them: one queued terrain rectangle of
 *  gSquareRedrawRects redrawn (RedrawTerrain), the second view's frame (DrawSpyCamFrame)
 *  and the main view's frame (DrawMapFrame). */
void RedrawMapQueue(const UnitRect& rect);
void RefreshSecondView();
void RefreshMainView();
/** The popup's screen rectangle (region 96) in world pixels of the current view. */
void GetViewMapRect(Rect& out);
/** The selected unit's path and circles and the followed units' circles, into a region. */
void DrawSelectedUnitMarks(const DrawTarget& region);
/** A range circle of radius squares round the unit (nothing for radius 0 or a disabled,
 *  frozen or upgrading unit); the scan colour draws one pixel larger. Marks its area dirty. */
void DrawRangeCircle(const UNITINFO* unit, const DrawTarget& region, int16_t radius, Pixel colour);
/** The drag rectangle follows the pointer over region 94 or 7. */
void UpdateDragRectangle(int region);
/** The drag rectangle's edges that lie in the view, in yellow. */
void DrawDragRectangle(const DrawTarget& region);
/** The range circle colours. */
Pixel RangeCircleColour();
Pixel AntiAirCircleColour();
Pixel ScanCircleColour();
