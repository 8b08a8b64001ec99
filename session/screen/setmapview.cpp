// Moving and zooming the main map view. A file of its own: the game input's tests record
// the view requests instead.
#include "session/screen/viewcontrol.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "media/soundmanager.h"
#include "session/mapview/mapframe.h"
#include "session/screen/watereffect.h"
#include "ui/dirtyrects.h"
#include "ui/controlpanel.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "session/turnflow/displaytoggles.h"

namespace {

constexpr int32_t kSquare = 64;

/** Zoom and tilt; false when nothing changed. */
bool setZoomAndTilt(int32_t zoom, int32_t tilt, bool force) {
    MapViewState& v = gMainView;
    zoom = std::clamp(zoom, kMinViewZoom, kMaxViewZoom);
    tilt = std::clamp(tilt, 0, kMaxViewTilt);
    if (zoom == v.zoom && tilt == gRequestedTilt && !force) return false;
    const int32_t used = TiltInUse(zoom, tilt);
    SetViewProjection(v, zoom, used);
    gRequestedTilt = int16_t(tilt);
    gControlPanel.drawThirdSliderKnob(tilt);
    const int64_t cz = int64_t(v.cosine) * zoom;
    gViewDepth = int32_t(cz >> 16);
    gViewDepthReciprocal = cz / 64 > 0 ? uint32_t(0xFFFFFFFFu / uint64_t(cz / 64) + 1) : 0;
    const int32_t step = int32_t((int64_t(gSettings.getInt(kSettingQuickScroll)) * v.scale) >> 16);
    gViewScrollStep = gKeyScrollStep = int16_t(step);
    gControlPanel.drawSecondSliderKnob(zoom);
    gMinimapDirty = 1;
    if (zoom < kWaterEffectZoom) {
        gWaterEffect.clear();
        gWaterEffect.stamp = 0;
        gWaterEffect.active = 0;
    } else if (!gWaterEffect.active) {
        gWaterEffect.start();
    }
    gWaterEffect.intensity = 15 - (used * 13) / 45;
    return true;
}

/** A new centre (clamped to the map); false when it is the current one. */
bool setCentre(int32_t x, int32_t y) {
    MapViewState& v = gMainView;
    x = std::clamp<int32_t>(x, 0, std::max(gMapWidth * kSquare - 1, 0));
    y = std::clamp<int32_t>(y, 0, std::max(gMapHeight * kSquare - 1, 0));
    if (x == v.centreX && y == v.centreY) return false;
    v.centreX = int16_t(x);
    v.centreY = int16_t(y);
    gMinimapDirty = 1;
    return true;
}

}  // namespace

void (*gSetMapViewHook)(int kind, int32_t a, int32_t b, bool force) = nullptr;

void SetMapView(int kind, int32_t a, int32_t b, bool force) {
    if (gSetMapViewHook) {
        gSetMapViewHook(kind, a, b, force);
        return;
    }
    MapViewState& v = gMainView;
    if (kind == kViewZoomAndTilt) {
        if (!setZoomAndTilt(a, b, force)) return;
    } else if (kind == kViewCentre || kind == kViewScroll) {
        const int32_t x = kind == kViewScroll ? a * gKeyScrollStep + v.centreX : a;
        const int32_t y = kind == kViewScroll ? b * gKeyScrollStep + v.centreY : b;
        if (!setCentre(x, y)) return;
    }
    // The view's rectangle follows its centre and scale (the panel keeps it within the map).
    if (v.width > 0 && v.scale > 0 && gMapWidth > 0) gControlPanel.centerViewOn(v.centreX, v.centreY);
    if (gDoubledMinimap) CenterMinimapWindow(1);
    CloseUnitActionMenu(0, 1);
    InvalidateMapView();
    if (gMapDragState == 2) gDragRedraw = 1;
    gSoundManager.updatePanning();
}

