/** @file viewcontrol.h Moving and zooming the game screen's main map view: SetMapView
 *  (declared for the lower layers in session/placeholders.h) with the view's derived values,
 *  the scroll steps, and whether a unit stands in the visible squares. The frame tick's key
 *  scrolling, the team turn and the selection call them. Main thread. */
#pragma once
#include <cstdint>

class UNITINFO;

/** SetMapView kinds. */
constexpr int kViewZoomAndTilt = 0;
constexpr int kViewCentre = 1;
constexpr int kViewScroll = 2;
constexpr int32_t kMinViewZoom = 4, kMaxViewZoom = 32;
constexpr int32_t kMaxViewTilt = 45;
/** The water waves run from this zoom up. */
constexpr int32_t kWaterEffectZoom = 16;

/** The tilt the player asked for (the slider's); the view uses less at the smallest zooms. */
extern int16_t gRequestedTilt;
/** The scroll step of the view's zoom, and the step key scrolling uses (world pixels). */
extern int16_t gViewScrollStep;
extern int16_t gKeyScrollStep;
/** The view's depth and its reciprocal for the projection. */
extern int32_t gViewDepth;
extern uint32_t gViewDepthReciprocal;

/** Zoom and tilt (kind 0), centre (1) or scroll by key steps (2); an unchanged request
 *  changes nothing unless forced (the centre: never). Then the view's rectangle, the action
 *  menu closed, the views marked for redraw and the sounds' panning. */
void SetMapView(int kind, int32_t a, int32_t b, bool force);
/** Tests: when set, SetMapView calls it in place of the main view's move and zoom. */
extern void (*gSetMapViewHook)(int kind, int32_t a, int32_t b, bool force);
/** The tilt a view uses at a zoom: none at 4, half at 5, else the requested tilt. */
int32_t TiltInUse(int32_t zoom, int32_t tilt);
/** Whether the unit's square (both squares of a building's 2 x 2) lies in the main view's
 *  visible squares. */
bool IsUnitInView(const UNITINFO* unit);
