// The map view's state that input and the game start set, and the invalidation every change
// of the map goes through; kept apart from the frame drawing so that the world and the
// interface reach them without the renderers.
#include <algorithm>

#include "core/smartobject.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "session/mapview/overlaycells.h"
#include "session/mapview/spycam.h"
#include "ui/dirtyrects.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/placement.h"
#include "world/unitmovement.h"

// Turns a change of the map into dirty rectangles for the main view and, while it is shown, the
// spy cam, and sets gMapRedrawDue. A changed square enters through InvalidateMapSquare, which
// updates its overlay cell, queues the terrain round it and passes the same area on to
// InvalidateMapArea. Main view and terrain entries are added outside the second-view context and
// addSecondEntry runs inside it, so the functions step in or out as needed and end at the depth
// they began with.
uint8_t gShowSurvey = 0;
uint8_t gLockScanRange = 0;
uint8_t gMapDragState = 0;
uint8_t gDragInSpyCam = 0;
int16_t gDragStartX = 0;
int16_t gDragStartY = 0;
Rect gDragRect;
uint8_t gDragRedraw = 0;
uint8_t gSelectionBlinkCountdown = 5;
uint8_t gHotSeatPlayers = 0;
SmartList gFollowedEnemyUnits;

namespace {

constexpr int32_t kSquare = 64;

void addMainEntry(const UnitRect& area, int16_t height) {
    UnitRect r{int16_t(area.left), int16_t(area.top), int16_t(area.right), int16_t(area.bottom)};
    ProjectRectToScreen(r, height);
    // The projected edges are included but a dirty rectangle excludes its right and bottom, hence
    // the 1 added after the projection.
    AddDirtyRect(Rect{r.left, r.top, r.right + 1, r.bottom + 1}, gMainDirtyRects);
}

void addSecondEntry(const UnitRect& area) {
    AddDirtyRect(Rect{int16_t(area.left), int16_t(area.top), int16_t(area.right) + 1, int16_t(area.bottom) + 1},
                 gOverlayDirtyRects);
}

/** Leaves every level of the second-view context, runs f, and enters them again. */
template <class F>
void outsideSecondView(F f) {
    // Read once, so that exactly as many levels are entered again as were left.
    const int depth = GetMapDrawDepth();
    for (int i = 0; i < depth; ++i) EndMapDraw();
    f();
    for (int i = 0; i < depth; ++i) BeginMapDraw();
}

}  // namespace

void InvalidateMapArea(const UnitRect& area, int16_t height) {
    if (GetMapDrawDepth() > 0) {
        if (gSpyCamShown) addSecondEntry(area);
        outsideSecondView([&] { addMainEntry(area, height); });
    } else {
        addMainEntry(area, height);
        if (gSpyCamShown) {
            BeginMapDraw();
            addSecondEntry(area);
            EndMapDraw();
        }
    }
    gMapRedrawDue = 1;
}

void InvalidateMapView() {
    outsideSecondView([] {
        // One rectangle over the whole view replaces whatever was queued before.
        gMainDirtyRects.clear();
        AddDirtyRect(Rect{gMainView.left, gMainView.top, gMainView.right + 1, gMainView.bottom + 1}, gMainDirtyRects);
    });
    gMapRedrawDue = 1;
    gMinimapDirty = 1;
    if (!gSpyCamShown) return;
    gOverlayDirtyRects.clear();
    MarkSpyCamViewDirty();
}

void InvalidateMapSquare(uint32_t square) {
    // The low half holds x and the high half y: 0x00030005 is column 5, row 3.
    const int32_t x = int16_t(square & 0xFFFF);
    const int32_t y = int16_t(square >> 16);
    UpdateOverlayCell(x, y);
    // The square and its neighbours, cut at the map's edges: x 5 gives 256 to 448, x 0 gives 0 to
    // 128.
    const Rect queued{std::max(x - 1, 0) * kSquare, std::max(y - 1, 0) * kSquare,
                      std::min<int32_t>(x + 2, gMapWidth) * kSquare, std::min<int32_t>(y + 2, gMapHeight) * kSquare};
    outsideSecondView([&] { AddDirtyRect(queued, gSquareRedrawRects); });
    // Without this flag RedrawTerrain would draw the queued squares without calling
    // ComputeCellBorders first.
    gBordersDirty = 1;
    InvalidateMapArea(UnitRect{queued.left, queued.top, queued.right - 1, queued.bottom - 1},
                      GetGroundHeight(int16_t(x * kSquare + kSquare / 2), int16_t(y * kSquare + kSquare / 2)));
}
