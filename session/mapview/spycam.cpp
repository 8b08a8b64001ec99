// The spy cam: camera slots in the team records, the second view's geometry and the
// spy-cam panel buttons.
#include "session/mapview/spycam.h"

#include <algorithm>

#include "core/settings.h"
#include "core/settingstable.h"
#include "core/smartobject.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/sessionlinks.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

// Keeps each team's cameras in the bookmark slots of its team record and shows one at a time in
// the second map view, gOverlayView. ShowSpyCam copies a slot into that view; SetSpyCamView
// changes the view, redraws it and has storeView write it back into the current slot of
// gSpyCamTeam. That team and its current_bookmark must therefore be set before the view is
// changed, or the change lands in another camera's slot. SpyCamButtonTable works out the panel
// buttons from the slots, and UpdateSpyCamButtons applies them.
int16_t gSpyCamTeam = 0;

namespace {

constexpr int32_t kMinZoom = 4;
constexpr int32_t kMaxZoom = 32;
/** A location camera starts at this zoom. */
constexpr int16_t kLocationCameraZoom = 18;
constexpr int32_t kSquare = 64;

bool validTeam(int team) { return team >= 0 && team < kTeamSlotCount; }
bool validSlot(int32_t slot) { return slot >= 0 && slot < kBookmarkCount; }

TeamRecord& localTeam() { return gTeams[gLocalTeam % kTeamSlotCount]; }

bool spyCamWindowExists() {
    const DrawTarget* window = GetPanelWindowRegion(kPanelWindowSpyCam);
    return window && window->left >= 0 && window->pixels;
}

void reselectUnit() { SelectUnit(gSelectedUnit.as<UNITINFO>()); }

/** The second view takes the spy-cam window's size (when the window is there), flat. */
void fitToSpyCamWindow(MapViewState& v) {
    if (const DrawTarget* window = GetPanelWindowRegion(kPanelWindowSpyCam);
        window && window->right >= window->left && window->bottom >= window->top) {
        // The window's right and bottom are inclusive, hence the plus 1: left 10 and right 137
        // give width 128, clipRight 127 and centre 64. Without a usable window the old width and
        // height stay, and the values below are derived from them.
        v.width = int16_t(window->right - window->left + 1);
        v.height = int16_t(window->bottom - window->top + 1);
    }
    v.clipLeft = 0;
    v.clipTop = 0;
    v.clipRight = int16_t(v.width - 1);
    v.clipBottom = int16_t(v.height - 1);
    v.centreViewX = int16_t(v.width / 2);
    v.centreViewY = int16_t(v.height / 2);
    v.cosine = 65536;
    v.sine = 0;
}

/** The second view's whole world rectangle drawn anew and made its one dirty rectangle. */
void redrawWhole(const MapViewState& v) {
    RedrawTerrain(v.left, v.top, v.right, v.bottom);
    gOverlayDirtyRects.clear();
    AddDirtyRect(Rect{v.left, v.top, v.right + 1, v.bottom + 1}, gOverlayDirtyRects);
}

/** Stores the second view in the shown team's current slot. */
void storeView() {
    if (!validTeam(gSpyCamTeam)) return;
    TeamRecord& team = gTeams[gSpyCamTeam];
    if (!validSlot(team.current_bookmark)) return;
    ViewBookmark& slot = team.bookmarks[team.current_bookmark];
    const MapViewState& v = gOverlayView;
    slot.zoom = v.zoom;
    slot.value1 = v.centreX;
    slot.value2 = v.centreY;
    slot.view[0] = v.left;
    slot.view[1] = v.top;
    slot.view[2] = v.right;
    slot.view[3] = v.bottom;
    slot.value3 = v.viewDistance;
}

}  // namespace

// Only reads the team record. With one slot in use, delete and the area and unit buttons are
// enabled but cycle is not; with all slots in use, area and unit go off. kBookmarkCount must not
// exceed the eight entries of the arrays in SpyCamButtonStates.
SpyCamButtonStates SpyCamButtonTable(int team) {
    SpyCamButtonStates s;
    if (!validTeam(team)) return s;
    const TeamRecord& record = gTeams[team];
    int used = 0;
    for (int n = 0; n < kBookmarkCount; ++n) {
        s.slotEnabled[n] = record.bookmarks[n].used != 0;
        s.slotPressed[n] = s.slotEnabled[n] && n == record.current_bookmark;
        used += s.slotEnabled[n] ? 1 : 0;
    }
    s.shown = used > 0;
    s.areaAndUnitEnabled = used < kBookmarkCount;
    s.cycleEnabled = used >= 2;
    s.deleteEnabled = used >= 1;
    s.cyclePressed = used >= 2 && record.bookmark_flag != 0;
    return s;
}

bool IsSpyCamSlotInUse(int slot) { return validSlot(slot) && localTeam().bookmarks[slot].used != 0; }

void UpdateSpyCamButtons() {
    if (!gSpyCamShown) return;
    const SpyCamButtonStates s = SpyCamButtonTable(gLocalTeam);
    for (int n = 0; n < kBookmarkCount; ++n) {
        SetPanelButtonEnabled(kRowFirstSpyCamSlot + n, s.slotEnabled[n]);
        if (s.slotEnabled[n]) SetPanelButtonPressed(kRowFirstSpyCamSlot + n, s.slotPressed[n]);
    }
    SetPanelButtonEnabled(kRowSpyCamArea, s.areaAndUnitEnabled);
    SetPanelButtonEnabled(kRowSpyCamUnit, s.areaAndUnitEnabled);
    SetPanelButtonEnabled(kRowCycle, s.cycleEnabled);
    SetPanelButtonEnabled(kRowSpyCamDelete, s.deleteEnabled);
    SetPanelButtonPressed(kRowCycle, s.cyclePressed);
    // This can only switch the spy cam off: with gSpyCamShown at 0 the method has already
    // returned, so ShowSpyCam, AddSpyCam or SetSpyCamDisplay has to set it to 1.
    gSpyCamShown = s.shown ? 1 : 0;
}

bool ShowNextSpyCam(int32_t slot) {
    TeamRecord& team = localTeam();
    if (!team.bookmarks_shown) return false;
    int32_t found = -1;
    // Searches from the slot after the given one to the end, then from 0 up to the one before it.
    // After slot 5, with 2 and 5 in use, slots 6 and 7 are free and the second loop finds 2. The
    // given slot itself is not tried, so the result is false when it is the only one in use.
    for (int32_t n = std::max(slot + 1, 0); n < kBookmarkCount && found < 0; ++n)
        if (team.bookmarks[n].used) found = n;
    for (int32_t n = 0; n < std::min<int32_t>(slot, kBookmarkCount) && found < 0; ++n)
        if (team.bookmarks[n].used) found = n;
    if (found < 0) return false;
    ShowSpyCam(gLocalTeam, found);
    gMinimapDirty = 1;
    return true;
}

void DeleteSpyCam(int16_t team, int32_t slot) {
    if (!validTeam(team) || !validSlot(slot)) return;
    TeamRecord& record = gTeams[team];
    if (!record.bookmarks_shown) return;
    SetPanelButtonEnabled(kRowFirstSpyCamSlot + slot, false);
    // Cleared here so that it stays 0 when no other camera is left; ShowSpyCam sets it again when
    // ShowNextSpyCam finds one.
    gSpyCamShown = 0;
    record.bookmarks[slot].used = 0;
    gSpyCamUnit.release();
    record.bookmarks[slot].followedUnit.release();
    if (!ShowNextSpyCam(slot)) {
        record.current_bookmark = 0;
        reselectUnit();  // panel window 8 shows the selected unit's picture again
    }
    UpdateSpyCamButtons();
    gMinimapDirty = 1;
}

void AddSpyCam(int16_t team, int32_t slot, UNITINFO* unit) {
    if (!validTeam(team) || !validSlot(slot) || !localTeam().bookmarks_shown) return;
    TeamRecord& record = gTeams[team];
    int32_t found = -1;
    // Unlike in ShowNextSpyCam, the search begins at the given slot itself and then wraps: with
    // slot 6 given and only 6 and 7 in use, it finds 0.
    for (int32_t n = slot; n < kBookmarkCount && found < 0; ++n)
        if (!record.bookmarks[n].used) found = n;
    for (int32_t n = 0; n < slot && found < 0; ++n)
        if (!record.bookmarks[n].used) found = n;
    if (found < 0) return;
    ViewBookmark& camera = record.bookmarks[found];
    gSpyCamTeam = team;
    gControlPanel.createButton(kRowFirstSpyCamSlot + found);
    // The slot is made current and marked as used before the view calls, because SetSpyCamView
    // returns at once when the local team's current slot is not in use.
    record.current_bookmark = int16_t(found);
    gSpyCamShown = 1;
    camera.used = 1;
    if (!unit) {
        SetSpyCamView(kSpyCamZoom, kLocationCameraZoom, 0, 1);
        SetSpyCamView(kSpyCamCentre, gMainView.centreX, gMainView.centreY, 1);
    } else {
        SetSpyCamView(kSpyCamZoom, int16_t(camera.zoom), 0, 1);
        SetSpyCamView(kSpyCamCentre, camera.value1, camera.value2, 1);
    }
    gSpyCamUnit = unit;
    camera.followedUnit = unit;
    if (unit) SetSpyCamView(kSpyCamCentre, unit->x, unit->y, 1);
    ShowSpyCam(team, found);
    gMapRedrawDue = 1;
}

void ShowSpyCam(int16_t team, int32_t slot) {
    if (!validTeam(team) || !validSlot(slot)) return;
    TeamRecord& record = gTeams[team];
    if (!record.bookmarks_shown) {
        gSpyCamShown = 0;
        reselectUnit();
        gMinimapDirty = 1;
        return;
    }
    ViewBookmark& camera = record.bookmarks[slot];
    if (!camera.used) return;
    record.current_bookmark = int16_t(slot);
    gSpyCamTeam = team;
    SetPanelButtonPressed(kRowFirstSpyCamSlot + slot, true);
    MapViewState& v = gOverlayView;
    v.zoom = std::clamp<int32_t>(camera.zoom, kMinZoom, kMaxZoom);
    v.centreX = camera.value1;
    v.centreY = camera.value2;
    v.left = camera.view[0];
    v.top = camera.view[1];
    v.right = camera.view[2];
    v.bottom = camera.view[3];
    v.viewDistance = camera.value3;
    gSpyCamUnit = camera.followedUnit;
    gSpyCamShown = 1;
    // Forced, because the view already holds the slot's values: an unforced call would see no
    // change and return without drawing.
    SetSpyCamView(kSpyCamZoom, int16_t(v.zoom), 0, 1);
    SetSpyCamView(kSpyCamCentre, v.centreX, v.centreY, 1);
    gMapRedrawDue = 1;
    UpdateSpyCamButtons();
}

void SetSpyCamDisplay(uint8_t on) {
    TeamRecord& team = localTeam();
    team.bookmarks_shown = on;
    SetPanelButtonPressed(kRowSpyCamDisplay, on != 0);
    gControlPanel.show(on != 0);
    if (on && validSlot(team.current_bookmark) && team.bookmarks[team.current_bookmark].used) {
        gSpyCamShown = 1;
        ShowSpyCam(gLocalTeam, team.current_bookmark);
        SetPanelButtonPressed(kRowCycle, team.bookmark_flag != 0);
        GameTick(1);
        return;
    }
    gSpyCamShown = 0;
    gControlPanel.drawPicture();
    RedrawMapView();
    reselectUnit();
    GameTick(1);
}

void MarkSpyCamViewDirty() {
    BeginMapDraw();
    AddDirtyRect(Rect{gOverlayView.left, gOverlayView.top, gOverlayView.right + 1, gOverlayView.bottom + 1},
                 gOverlayDirtyRects);
    EndMapDraw();
}

void SetSpyCamCentre(int16_t x, int16_t y) {
    // Works on the view that gMapView points at, so a caller that means the second view must be
    // between BeginMapDraw and EndMapDraw.
    MapViewState& v = *gMapView;
    const int64_t scale = v.scale;
    // The scale turns view pixels into world units in 16.16 fixed point, and the 64-bit products
    // keep this from overflowing. A half width of 64 pixels at scale 131072 (2.0) is 128 world
    // units, so on a map 100 squares wide x is held between 128 and 6399 - 128 = 6271.
    const int32_t hw = int32_t((int64_t(v.centreViewX) * scale) >> 16);
    const int32_t hh = int32_t((int64_t(v.centreViewY) * scale) >> 16);
    const int32_t rightLimit = gMapWidth * kSquare - 1;
    const int32_t bottomLimit = gMapHeight * kSquare - 1;
    // Wider than the map: the right limit wins, so the view's left edge is clamped below.
    v.centreX = int16_t(std::min<int32_t>(std::max<int32_t>(x, hw), rightLimit - hw));
    v.centreY = int16_t(std::min<int32_t>(std::max<int32_t>(y, hh), bottomLimit - hh));
    // Shifting the negated product rounds down: with a product of 100000, hw is 1 but the left
    // edge lies 2 units from the centre. The limit of 0 catches that extra unit at the map's edge.
    v.left = std::max<int32_t>(v.centreX + int32_t((-(int64_t(v.centreViewX) * scale)) >> 16), 0);
    v.top = std::max<int32_t>(v.centreY + int32_t((-(int64_t(v.centreViewY) * scale)) >> 16), 0);
    v.right = std::min<int32_t>(v.centreX + int32_t((int64_t(v.width - v.centreViewX) * scale) >> 16), rightLimit);
    v.bottom = std::min<int32_t>(v.centreY + int32_t((int64_t(v.height - v.centreViewY) * scale) >> 16), bottomLimit);
    v.squareLeft = int16_t(v.left / kSquare);
    v.squareTop = int16_t(v.top / kSquare);
    v.squareRight = int16_t(v.right / kSquare);
    v.squareBottom = int16_t(v.bottom / kSquare);
    if (GetMapDrawDepth() > 0) {  // the context takes the new rectangle
        EndMapDraw();
        BeginMapDraw();
    }
}

void SetSpyCamView(int16_t mode, int16_t a, int16_t b, uint8_t force) {
    TeamRecord& team = localTeam();
    if (!team.bookmarks_shown || !validSlot(team.current_bookmark) || !team.bookmarks[team.current_bookmark].used)
        return;
    if (!spyCamWindowExists()) return;
    BeginMapDraw();
    MapViewState& v = gOverlayView;
    fitToSpyCamWindow(v);
    if (mode == kSpyCamZoom) {
        const int32_t zoom = std::clamp<int32_t>(a, kMinZoom, kMaxZoom);
        if (zoom == v.zoom && !force) {
            EndMapDraw();
            return;
        }
        SetViewZoom(v, zoom);
        // The world rectangle depends on the zoom, so it is worked out again around the same
        // centre, which may be shifted inwards near the map's edge.
        SetSpyCamCentre(v.centreX, v.centreY);
    } else {
        if (mode == kSpyCamScroll) {
            // The setting counts view pixels and is scaled to world units, so a step covers the
            // same distance on screen at any zoom: 20 pixels at scale 2.0 are 40 units, and a = -1
            // moves the centre 40 to the left.
            const int32_t step = int32_t((int64_t(gSettings.getInt(kSettingQuickScroll)) * v.scale) >> 16);
            a = int16_t(v.centreX + a * step);
            b = int16_t(v.centreY + b * step);
        }
        const int16_t x = int16_t(std::clamp<int32_t>(a, 0, std::max(gMapWidth * kSquare - 1, 0)));
        const int16_t y = int16_t(std::clamp<int32_t>(b, 0, std::max(gMapHeight * kSquare - 1, 0)));
        if (x == v.centreX && y == v.centreY && !force) {
            EndMapDraw();
            return;
        }
        SetSpyCamCentre(x, y);
    }
    redrawWhole(v);
    if (gMapDragState == 2 && gDragInSpyCam) gDragRedraw = 1;
    EndMapDraw();
    gMinimapDirty = 1;
    storeView();
    gControlPanel.drawSliderKnob(v.zoom);
}

// Needs no camera in use and leaves the slots as they are, since it does not call storeView.
// Without the window the geometry is still set up and only the drawing is left out.
void ResetSpyCamView() {
    const bool drawn = spyCamWindowExists();
    BeginMapDraw();
    MapViewState& v = gOverlayView;
    fitToSpyCamWindow(v);
    SetViewZoom(v, kLocationCameraZoom);
    SetSpyCamCentre(gMainView.centreX, gMainView.centreY);
    if (drawn) redrawWhole(v);
    EndMapDraw();
    gMinimapDirty = 1;
}
