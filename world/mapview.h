/** @file mapview.h The map-view record: the part of the world a map view shows and how
 *  world pixels become view pixels. The interface owns the two views (the main view and the
 *  spy cam's second view) and points gMapView at the one being drawn; unit drawing in the
 *  world reads it. Main thread. */
#pragma once
#include <cmath>
#include <cstdint>

/** One map view. World point (x, y) maps to view pixel ((x - centreX) x 65,536 / scale +
 *  centreViewX, (y - centreY) x 65,536 / scale + centreViewY). */
struct MapViewState {
    int32_t left = 0;    ///< world rectangle shown, world pixels, right and bottom included
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t zoom = 64;            ///< view pixels per square (4 to 32 in play)
    int32_t scale = 65536;        ///< 16.16 world pixels per view pixel; 0 until the view is set up
    int32_t spriteScale = 65536;  ///< 16.16 scale of pictures drawn at the zoom
    int16_t centreX = 0;          ///< world pixel at the view's centre
    int16_t centreY = 0;
    int16_t squareLeft = 0;       ///< visible squares
    int16_t squareTop = 0;
    int16_t squareRight = 0;
    int16_t squareBottom = 0;
    int16_t clipLeft = 0;         ///< clip rectangle in view pixels
    int16_t clipTop = 0;
    int16_t clipRight = 0;
    int16_t clipBottom = 0;
    int16_t centreViewX = 0;      ///< view pixel of the centre
    int16_t centreViewY = 0;
    int16_t width = 0;            ///< view size in pixels
    int16_t height = 0;
    int16_t tilt = 0;             ///< 0 to 45
    int32_t verticalFactor = 65536;  ///< 16.16 vertical factor of ground-cover sprites
    int32_t cosine = 65536;       ///< 16.16 cosine of the tilt (1.0 for the flat second view)
    int32_t sine = 0;             ///< 16.16 sine of the tilt
    int16_t viewDistance = 2000;  ///< the viewer's distance of the perspective: 64,000 / zoom
};

/** The base distance of the perspective times 64: a view's distance is this over its zoom. */
constexpr int32_t kViewDistanceNumerator = 64000;
/** 64 world pixels per square over zoom view pixels, in 16.16: the scale is this over the zoom. */
constexpr int32_t kViewScaleNumerator = 4194304;

/** The view's zoom (view pixels per square) and what follows from it: the scale of world to
 *  view pixels, the sprites' scale and the viewer's distance. */
inline void SetViewZoom(MapViewState& v, int32_t zoom) {
    v.zoom = zoom;
    v.scale = kViewScaleNumerator / zoom;
    v.spriteScale = v.scale;
    v.viewDistance = int16_t(kViewDistanceNumerator / zoom);
}
/** The view's tilt in degrees and its cosine and sine in 16.16 (the angle converted with
 *  pi taken as 3.1415, as every view of the game has it). */
inline void SetViewTilt(MapViewState& v, int32_t tilt) {
    constexpr double kPi = 3.1415;
    const double radians = tilt * kPi / 180;
    v.tilt = int16_t(tilt);
    v.cosine = int32_t(std::cos(radians) * 65536);
    v.sine = int32_t(std::sin(radians) * 65536);
}
/** The view's projection: its zoom and its tilt. */
inline void SetViewProjection(MapViewState& v, int32_t zoom, int32_t tilt) {
    SetViewZoom(v, zoom);
    SetViewTilt(v, tilt);
}

/** The main view (screen region 94) and the second view (the spy-cam window). */
extern MapViewState gMainView;
extern MapViewState gOverlayView;
/** The view being drawn: gMainView, or gOverlayView inside the second-view context. */
extern MapViewState* gMapView;

/** A world x or y as a view pixel of the view (64-bit, truncating toward zero). */
inline int32_t WorldToViewX(const MapViewState& view, int32_t x) {
    return view.scale == 0 ? view.centreViewX
                           : int32_t(int64_t(x - view.centreX) * 65536 / view.scale) + view.centreViewX;
}
inline int32_t WorldToViewY(const MapViewState& view, int32_t y) {
    return view.scale == 0 ? view.centreViewY
                           : int32_t(int64_t(y - view.centreY) * 65536 / view.scale) + view.centreViewY;
}
