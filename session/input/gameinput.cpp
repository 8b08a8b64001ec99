// The game screen's input step.
#include "session/input/gameinput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VRK/input.h"
#include "VRK/keyboard.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "platform/systime.h"
#include "session/input/actioncursor.h"
#include "session/game/gametick.h"
#include "session/game/gametimer.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "session/game/roundloop.h"
#include "session/mapview/spycam.h"
#include "session/game/teamturn.h"
#include "session/screen/typedcommand.h"
#include "session/screen/watereffect.h"
#include "session/turnreports/unitalert.h"
#include "session/input/unitgroups.h"
#include "session/screen/unitinfo.h"
#include "session/input/unitorders.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "ui/buildmenu.h"
#include "ui/transportmenu.h"
#include "ui/unitactionmenu.h"
#include "ui/unitpanels.h"
#include "ui/sessionlinks.h"
#include "world/actionmenu.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/pathrequest.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "session/screen/selection.h"
#include "session/screen/viewcontrol.h"
#include "session/turnflow/displaytoggles.h"
#include "session/turnflow/filesmenu.h"
#include "session/turnflow/pause.h"
#include "session/turnflow/gameinformation.h"
#include "session/turnflow/teamview.h"
#include "VRK/keycodes.h"

// The input step's state between calls: pointer, modifier keys, held scroll keys, press region and
// the caches for the info lines. HandleGameInput and its helpers share it; ResetGameInput replaces
// it whole.
GameInputState gGameInput;

namespace {

// Screen regions of the game screen's layouts.
constexpr int kRegionListOfMenu = 2;
constexpr int kRegionSpyCamWindow = 7;
constexpr int kRegionZoomSlider = 17;
constexpr int kRegionZoomTrack = 18;
constexpr int kRegionTiltSlider = 19;
constexpr int kRegionSpyCamZoomSlider = 21;
constexpr int kRegionSpyCamZoomTrack = 22;
constexpr int kRegionChat = 16;
constexpr int kRegionMinimap = 32;
constexpr int kRegionNone = 97;
// Index of the last entry in RegionTooltip's table, which therefore has 84 strings. That entry
// stands in for the chat region's text when there is no remote play.
constexpr int kRegionLastTooltip = 83;
constexpr int kFindUnitRegion = 9;

// Key codes (the input library's: extended keys are 256 plus their scan code).
constexpr int32_t kFirstPressCode = 0x7000;

// Scan codes of the modifier, arrow and keypad keys (0xE0-prefixed keys as 0x80 and up).
constexpr uint8_t kScanLeftShift = 0x2A, kScanRightShift = 0x36, kScanLeftCtrl = 0x1D, kScanRightCtrl = 0x9D;
constexpr uint8_t kScanLeftAlt = 0x38, kScanRightAlt = 0xB8;
constexpr uint8_t kScanPad8 = 0x48, kScanPad2 = 0x50, kScanPad4 = 0x4B, kScanPad6 = 0x4D;
constexpr uint8_t kScanUp = 0xC8, kScanDown = 0xD0, kScanLeft = 0xCB, kScanRight = 0xCD;

// Panel codes.
constexpr int32_t kCodeEndTurn = 1003, kCodePauseButton = 1004, kCodeFiles = 1005, kCodePreferences = 1006;
constexpr int32_t kCodeLockScan = 1010, kCodePrev = 1011, kCodeDone = 1012, kCodeNext = 1013;
constexpr int32_t kCodeSpyCam = 1014, kCodeReports = 1015, kCodeChat = 1016, kCodeNothing = 1022;
constexpr int32_t kCodeSurvey = 1023, kCodeStatus = 1024, kCodeColors = 1025, kCodeHits = 1026, kCodeFog = 1027;
constexpr int32_t kCodeRange = 1028, kCodeScan = 1029, kCodeGrid = 1030, kCodeNames = 1031;
constexpr int32_t kCodeDoubleMinimap = 1033, kCodeCombatOnly = 1034;
constexpr int32_t kCodeFirstSpyCam = 1063, kCodeLastSpyCam = 1070, kCodeAddAreaCam = 1071, kCodeAddUnitCam = 1072;
constexpr int32_t kCodeCycle = 1073, kCodeDeleteCam = 1074;
constexpr int32_t kFirstStatusArrow = 2000, kLastStatusArrow = 2021;

// Effects.
constexpr int32_t kEffectClick = 3231, kEffectSetupRefused = 3238, kEffectStatusScreen = 3240;
constexpr int32_t kEffectUnitKey = 3265;

// Compared with a strict greater-than, so the next camera comes once more than four seconds have
// passed since the stamp.
constexpr uint32_t kSpyCamCycleMs = 4000;
constexpr uint32_t kIdleInputWaitMs = 5;
constexpr int32_t kMinZoom = 4, kMaxZoom = 32, kMaxTilt = 45, kTiltStep = 2;
constexpr int kViewPositionCount = 4;
constexpr int kSpyCamSlots = 8;
constexpr int kInfoFont = 5;
constexpr uint32_t kMobileFlags = kMobileAirUnit | kMobileSeaUnit | kMobileLandUnit;

// A team number at or above kTeamSlotCount falls back to slot 0, so the index does not run past
// the end of gTeams. Callers get a reference and need no null test.
TeamRecord& localTeam() { return gTeams[gLocalTeam < kTeamSlotCount ? gLocalTeam : 0]; }
bool panelShown() { return gControlPanel.shown != 0; }
void effect(int32_t id) { PlayEffectSound(id); }

/** Region n's rectangle, or null when it is empty. */
const DrawTarget* regionRect(int n) {
    const DrawTarget* r = GetLayoutRegion(n);
    return r && r->left != -1 ? r : nullptr;
}
// Both edges belong to the region: left 10 and right 19 cover ten columns. An empty region
// contains no point.
bool inRegion(int n, int32_t x, int32_t y) {
    const DrawTarget* r = regionRect(n);
    return r && x >= r->left && x <= r->right && y >= r->top && y <= r->bottom;
}

/** The panel row of a layout region (-1 when no row has it). */
int panelRowOf(int region) {
    for (int row = 0; row < kPanelButtonRows; ++row)
        if (gPanelButtons[row].region == region) return row;
    return -1;
}
// Takes a region, not a panel code or row. The panel handlers pass code - kPanelCodeBase; a region
// that no button row has is ignored.
void releasePanelButton(int region) {
    const int row = panelRowOf(region);
    if (row >= 0) SetPanelButtonPressed(row, false);
}

// The F5-F8 view positions: 16-bit x and y per position at the front of the team record's
// reserved block, low byte first; x -1 (0xFFFF after a reset) is empty.
int16_t readI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
// Writes the layout that readI16 reads. The round trip keeps the sign: -1 is stored as FF FF and
// comes back as -1, the mark of an empty position.
void writeI16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v) & 0xFF);
    p[1] = uint8_t(uint16_t(v) >> 8);
}

// No range is checked here. The plus and minus keys pass the zoom one step on as it is, while the
// tilt keys clamp their value before the call.
void setZoomAndTilt(int32_t zoom, int32_t tilt) { SetMapView(0, zoom, tilt, false); }

bool isHeld(uint8_t a, uint8_t b) { return keyboardKeyIsDown(a) || keyboardKeyIsDown(b); }

/** A unit of the local team to act next, for FindSelectedUnit and the number keys. */
UNITINFO* unitToAct() {
    // The search for the next unit comes first; the team's fallback unit is asked for when that
    // search finds none. The result can still be null, so callers must test it.
    if (UNITINFO* next = FindNextTeamUnit(gLocalTeam, nullptr, true)) return next;
    return FindTeamFallbackUnit(gLocalTeam);
}

/** Centres on the selected unit, or picks one (FindSelectedUnit and the number keys). */
void centreOrPickUnit() {
    // With a selection the view is centred whether or not the unit is already visible. Without
    // one, the picked unit moves the view only if it lies outside it, so the map does not jump
    // needlessly.
    if (auto* unit = gSelectedUnit.as<UNITINFO>()) {
        CenterViewOnUnit(unit);
    } else {
        InvalidateMapView();
        if (UNITINFO* unit = unitToAct()) {
            if (!IsUnitInView(unit)) CenterViewOnUnit(unit);
            SelectUnit(unit);
        }
    }
    // The doubled minimap shows a window of the map rather than all of it, so it is centred again
    // after the view may have moved.
    if (gDoubledMinimap) CenterMinimapWindow(0);
}

/** Esc: the first thing that applies. */
void escape() {
    // Each press undoes one layer, and the order decides which. An open action or build menu is
    // closed before a popup, so a popup behind a menu needs a further Esc. The question about
    // quitting comes last, when nothing is left to close or deselect.
    if (gGameState == kGameStateSetup) {
        gGameState = kGameStateSetupCancelled;
    } else if (IsUnitActionMenuOpen()) {
        CloseUnitActionMenu(0, 1);
    } else if (IsBuildMenuOpen() || IsTransportActivateMenuOpen()) {
        CloseBuildMenus();
    } else if (gMessagePopupShown) {
        HideMessagePopup();
    } else if (gDemoPlayback) {
        gGameState = kGameStateLeaving;
    } else if (!gSelectedUnit.isNull()) {
        SelectUnit(nullptr);
    } else {
        CancelScreenModes();
        ConfirmQuitGame(0);
    }
}

/** F1: back to the unit of the last alert. */
void gotoTaggedUnit() {
    UnitAlertTag& in = gUnitAlertTag;
    // An x of -1 means that no alert is recorded, so F1 does nothing.
    if (in.x == -1) return;
    auto* unit = in.unit.as<UNITINFO>();
    // The tag may outlast its unit's usefulness: the unit can be gone, have no hits left or be out
    // of the local team's sight. In those cases it is not selected, and the recorded place is
    // shown instead.
    if (unit && unit->hits != 0 && TeamSeesUnit(unit, gLocalTeam)) {
        CenterViewOnUnit(unit);
        HideMessagePopup();
        SelectUnit(unit);
        BeginSelectionPause();
        return;
    }
    // The view is moved before the tag is cleared, because the call still needs the recorded x and
    // y. Clearing the tag afterwards makes a second F1 do nothing until a new alert is recorded.
    SetMapView(1, in.x, in.y, true);
    ShowMessage("Tagged unit out of range.", 0, 0, 0, 0);
    in.unit.release();
    in.x = -1;
}

void spyCamZoomBy(int16_t delta) {
    // The sum is clamped to 4..32 before it is narrowed. At zoom 32 a step of +1 gives 32 again,
    // and the test below then skips the call.
    const int16_t zoom = int16_t(std::clamp<int32_t>(gOverlayView.zoom + delta, kMinZoom, kMaxZoom));
    if (zoom != gOverlayView.zoom) SetSpyCamView(kSpyCamZoom, zoom, 0, 0);
}

// Scrolling and zooming by key need the display on, a camera shown and the panel present. A camera
// with a unit in gSpyCamUnit is not steered.
bool spyCamSteerable() {
    return localTeam().bookmarks_shown && gSpyCamShown && gSpyCamUnit.isNull() && panelShown();
}

// Returns true when the code belongs to the panel, even if the state of the game makes it do
// nothing. dispatchCode then neither offers it to the unit's hot keys nor goes on looking for a
// taker.
bool dispatchPanelCode(int32_t code) {
    TeamRecord& team = localTeam();
    switch (code) {
    case kCodeEndTurn:
        // A code queued from the local turn (the button's release, a second Enter) can
        // arrive once the turn has passed on: in turn-based play it must not end the turn
        // of the team playing now, which may be a remote player's.
        if (gPlayMode == kPlayTurnBased && (gTurnTeam != gLocalTeam || team.turn_ended)) return true;
        effect(kEffectClick);
        // Open menus, a drag and the unit being placed are cleared before the turn ends, so that
        // none of them outlasts it.
        CancelScreenModes();
        // When EndTurn returns 0 the button is enabled and released again, so that the player can
        // press it once more.
        if (EndTurn(gLocalTeam) == 0) {
            SetPanelButtonEnabled(kRowEndTurn, true);
            PressPanelToggle(false);
        }
        return true;
    case kCodePauseButton:
        effect(kEffectClick);
        if (!team.paused) {
            PauseGame(gLocalTeam);
        } else {
            ResumeGame(gLocalTeam);
        }
        // A pause or resume by hand takes over from the pause that endDrag sets after a rectangle
        // selection, so the mark of that pause is dropped.
        gSelectionPause = 0;
        return true;
    case kCodeFiles:
        if (panelShown()) OpenFilesMenu(0);
        return true;
    case kCodePreferences: OpenPreferences(); return true;
    case kCodeLockScan:
        effect(kEffectClick);
        ToggleLockScanRange();
        return true;
    case kCodePrev:
    case kCodeNext:
        releasePanelButton(code - kPanelCodeBase);
        SelectNextUnit(code == kCodeNext ? 1 : 0);
        // The panel buttons also centre the view on the new unit. The comma and period keys call
        // SelectNextUnit without this step.
        FindSelectedUnit();
        return true;
    case kCodeDone: {
        releasePanelButton(code - kPanelCodeBase);
        const bool human = team.kind == kTeamLocalHuman;
        auto* unit = gSelectedUnit.as<UNITINFO>();
        // Done with Shift held concerns the whole team: pending moves in both unit lists are
        // started, whatever is selected. Without Shift it concerns the selected unit, and if that
        // is not the local human's own unit it acts like Next.
        if (gGameInput.shift && human) {
            StartPendingMoves(gMobileUnits, gLocalTeam);
            StartPendingMoves(gAirEffectUnits, gLocalTeam);
        } else if (unit && unit->team == gLocalTeam && human) {
            ContinueUnit(unit);  // done for this turn: Next passes it over, a pending move goes on
        } else {
            SelectNextUnit(1);
            FindSelectedUnit();
        }
        return true;
    }
    case kCodeSpyCam:
        effect(kEffectClick);
        SetSpyCamDisplay(team.bookmarks_shown ? 0 : 1);
        return true;
    case kCodeReports:
        releasePanelButton(code - kPanelCodeBase);
        if (auto* unit = gSelectedUnit.as<UNITINFO>()) ShowUnitStatusScreen(unit);
        return true;
    case kCodeChat: ShowGameInformation(); return true;
    case kCodeNothing: return true;
    case kCodeSurvey: case kCodeStatus: case kCodeColors: case kCodeHits: case kCodeFog: case kCodeRange:
    case kCodeScan: case kCodeGrid: case kCodeNames: case kCodeDoubleMinimap: case kCodeCombatOnly:
        PressDisplayToggle(code);
        return true;
    case kCodeAddAreaCam:
    case kCodeAddUnitCam:
        effect(kEffectClick);
        // The unit argument is what separates the two kinds of camera: the area code passes null,
        // the unit code passes the selection, which is null too when nothing is selected.
        AddSpyCam(gLocalTeam, team.current_bookmark, code == kCodeAddUnitCam ? gSelectedUnit.as<UNITINFO>() : nullptr);
        return true;
    case kCodeCycle:
        effect(kEffectClick);
        team.bookmark_flag = team.bookmark_flag ? 0 : 1;
        // The interval starts from now. With an old stamp stepScreen would find the four seconds
        // already over and change the camera at once.
        if (team.bookmark_flag) gGameInput.spyCamCycleStamp = gGameInput.tick;
        return true;
    case kCodeDeleteCam:
        effect(kEffectClick);
        if (gSpyCamShown) DeleteSpyCam(gLocalTeam, team.current_bookmark);
        return true;
    default: break;
    }
    if (code >= kCodeFirstSpyCam && code <= kCodeLastSpyCam) {
        effect(kEffectClick);
        // Choosing a camera by its button ends the cycling. If the flag stayed set, stepScreen
        // would replace the chosen camera after the interval. The slot counts from 0, so code 1066
        // shows slot 3.
        SetPanelButtonPressed(kRowCycle, false);
        team.bookmark_flag = 0;
        ShowSpyCam(gLocalTeam, code - kCodeFirstSpyCam);
        return true;
    }
    // The status screen's arrows reach the game screen too; nothing is bound to them.
    return code >= kFirstStatusArrow && code <= kLastStatusArrow;
}

// The table holds one direction for each of the twelve edge strips in region order, with y growing
// downwards: the first strip gives (0, -1), up, and the fourth (1, 0), right. The region must be
// an edge strip, since it is used as an index unchecked; actOnPointer tests that before calling.
void scrollFromRegion(int region) {
    static constexpr int8_t kEdge[12][2] = {{0, -1}, {1, -1}, {1, -1}, {1, 0},  {1, 1},   {1, 1},
                                            {0, 1},  {-1, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {-1, -1}};
    const int i = region - kRegionFirstEdgeStrip;
    gViewRequests.keyScrollX = kEdge[i][0];
    gViewRequests.keyScrollY = kEdge[i][1];
    gViewRequests.keyScrollPending = true;
}

/** The held arrow keys set the scroll direction. */
void applyScrollKeys() {
    // DispatchGameCode sets a bit when an arrow's code arrives, and this method keeps the scroll
    // going while the key is down. It thus needs no further codes from the key during the hold.
    GameInputState& in = gGameInput;
    if (!in.scrollKeys) return;
    struct KeyBit {
        uint16_t bit;
        uint8_t arrow, pad;
        int8_t dx, dy;
    };
    static constexpr KeyBit kBits[] = {{kScrollKeyUp, kScanUp, kScanPad8, 0, -1},
                                       {kScrollKeyDown, kScanDown, kScanPad2, 0, 1},
                                       {kScrollKeyLeft, kScanLeft, kScanPad4, -1, 0},
                                       {kScrollKeyRight, kScanRight, kScanPad6, 1, 0}};
    int16_t dx = 0, dy = 0;
    for (const KeyBit& k : kBits) {
        if (!(in.scrollKeys & k.bit)) continue;
        // A bit stays while either the arrow key or its keypad twin is down. Once both are up the
        // bit is cleared here, as no release code is handled elsewhere.
        if (!keyboardKeyIsDown(k.arrow) && !keyboardKeyIsDown(k.pad)) {
            in.scrollKeys = uint16_t(in.scrollKeys & ~k.bit);
            continue;
        }
        dx = int16_t(dx + k.dx);
        dy = int16_t(dy + k.dy);
    }
    // Directions add up: Up with Right gives (1, -1), and Up with Down cancels to 0. The sum is
    // stored even when it is zero, so the step that sees the last key released also clears the
    // stored direction.
    in.scrollX = dx;
    in.scrollY = dy;
    if (dx || dy) {
        gViewRequests.keyScrollX = dx;
        gViewRequests.keyScrollY = dy;
        gViewRequests.keyScrollPending = true;
    }
}

/** The square of the minimap under the pointer, limited to the map. */
void minimapSquare(int16_t* sx, int16_t* sy) {
    // An empty minimap region yields offset 0, 0 instead of reading a null rectangle.
    const DrawTarget* r = regionRect(kRegionMinimap);
    int32_t x = r ? gGameInput.pointerX - r->left : 0, y = r ? gGameInput.pointerY - r->top : 0;
    // The plain minimap has one pixel per square. The doubled one has two and starts at the
    // window's corner: with a window x of 30, pixel 51 gives 51 / 2 + 30 = 55.
    if (gDoubledMinimap) {
        x = x / 2 + gMinimapWindowX;
        y = y / 2 + gMinimapWindowY;
    }
    *sx = int16_t(std::clamp<int32_t>(x, 0, std::max(0, gMapWidth - 1)));
    *sy = int16_t(std::clamp<int32_t>(y, 0, std::max(0, gMapHeight - 1)));
}

void minimapClick(uint32_t bits) {
    int16_t x = 0, y = 0;
    minimapSquare(&x, &y);
    if (bits & (kInputLeftDown | kInputLeftUp)) {
        // Half a square is added so that the view centres on the middle of the square and not on
        // its top left corner.
        SetMapView(1, x * kPixelsPerSquare + kPixelsPerSquare / 2, y * kPixelsPerSquare + kPixelsPerSquare / 2, true);
        // A held arrow key would otherwise pull the view away from the chosen place in the very
        // next steps. Scrolling resumes when the key sends its code again.
        gGameInput.scrollKeys = 0;
        gGameInput.scrollX = gGameInput.scrollY = 0;
        return;
    }
    if (!(bits & kInputRightUp)) return;
    auto* unit = gSelectedUnit.as<UNITINFO>();
    if (!unit) return;
    // The cursor kind is worked out again for the minimap's square, because the kind that
    // placePointer found for this region is not about a map square. Anything but a move or planned
    // move is ignored, so the minimap gives no attack or load orders.
    const int32_t kind = GetMapActionCursor(x, y);
    if (kind != kCursorMove && kind != kCursorPlannedMove) return;
    // A stationary unit cannot take a move order itself; the click requests an exit path to the
    // square instead. A unit in STATE_BUILT that is not stationary gets no order.
    if (unit->flags & kStationary) {
        RequestFactoryExitPath(unit, x, y);
    } else if (unit->state != STATE_BUILT) {
        GiveMoveOrder(ORDER_MOVE, kind == kCursorPlannedMove ? STATE_ROUTE_START : STATE_START, unit, x, y);
    }
}

/** The screen point clamped into a region. */
void clampInto(int region, int32_t* x, int32_t* y) {
    if (const DrawTarget* r = regionRect(region)) {
        *x = std::clamp(*x, r->left, r->right);
        *y = std::clamp(*y, r->top, r->bottom);
    }
}

/** A screen point of a view region as world pixels of the view (flat). */
void screenToWorld(const MapViewState& view, const DrawTarget& r, int32_t x, int32_t y, int32_t* wx, int32_t* wy) {
    *wx = int32_t(int64_t(x - r.left - view.centreViewX) * view.scale / 65536) + view.centreX;
    *wy = int32_t(int64_t(y - r.top - view.centreViewY) * view.scale / 65536) + view.centreY;
}

// Rounds towards minus infinity, which plain division does not do. Pixel -1 gives -(64 / 64) = -1,
// -64 gives -(127 / 64) = -1 and -65 gives -2. Without this, points just left of or above the map
// would count as square 0.
int floorSquare(int32_t pixels) { return pixels >= 0 ? pixels / kPixelsPerSquare : -((-pixels + 63) / 64); }

/** Whether the point lies inside the outline (a point on an edge counts as inside). */
bool insideOutline(const ProjectedCorner (&c)[4], int32_t px, int32_t py) {
    // Counts the edges crossed by a horizontal ray from the point to the right: an odd number
    // means inside. The corners must come in order around the outline, as each is joined to the
    // one before it and the first to the last.
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const int32_t xi = c[i].x, yi = c[i].y, xj = c[j].x, yj = c[j].y;
        // On the edge: collinear and within its box.
        const int64_t cross = int64_t(xj - xi) * (py - yi) - int64_t(yj - yi) * (px - xi);
        // Accepting edge points leaves no gap between neighbouring squares. A point on a shared
        // edge lies inside both, and the caller's search order decides which one wins.
        if (cross == 0 && px >= std::min(xi, xj) && px <= std::max(xi, xj) && py >= std::min(yi, yj) &&
            py <= std::max(yi, yj))
            return true;
        // Strict on both ends in the same way, so a corner shared by two edges is not counted
        // twice and a horizontal edge is skipped. That also keeps den from being zero.
        if ((yi > py) != (yj > py)) {
            const int64_t num = int64_t(xj - xi) * (py - yi);
            // Multiplying by a negative den turns the comparison round. For the outline (0,0)
            // (10,0) (10,10) (0,10) and the point (5,5), the right edge has num 0 and den -10; (5
            // - 10) * -10 = 50 is greater than 0, so it is crossed. The left edge is not, which
            // leaves one crossing: inside.
            const int64_t den = yj - yi;
            // px < xi + num / den, without division
            const bool left = den > 0 ? int64_t(px - xi) * den < num : int64_t(px - xi) * den > num;
            if (left) inside = !inside;
        }
    }
    return inside;
}

/** The drag ends. */
void endDrag(uint32_t bits) {
    GameInputState& in = gGameInput;
    in.pressRegion = 0;
    // A press that never grew into a rectangle selects nothing here. buttonBits then leaves its
    // release in place, so that it works as a click.
    if (gMapDragState == kDragRectangle) {
        // One pixel more on each side covers the drawn outline itself, which would otherwise
        // remain on the map.
        InvalidateMapArea(UnitRect{gDragRect.left - 1, gDragRect.top - 1, gDragRect.right + 1, gDragRect.bottom + 1}, 0);
        MarkSpyCamViewDirty();
        // The drag can run in any direction, so the start and end squares are sorted into low and
        // high corners first.
        const int16_t x0 = std::min(in.dragSquareX, in.squareX), x1 = std::max(in.dragSquareX, in.squareX);
        const int16_t y0 = std::min(in.dragSquareY, in.squareY), y1 = std::max(in.dragSquareY, in.squareY);
        // The rectangle runs between the centres of the corner squares, whatever pixel the pointer
        // was on. With 64-pixel squares, columns 3 to 5 give 224 to 352.
        const UnitRect rect{x0 * kPixelsPerSquare + 32, y0 * kPixelsPerSquare + 32, x1 * kPixelsPerSquare + 32,
                            y1 * kPixelsPerSquare + 32};
        // The selection is made first, and the game is paused only if it returned true. No pause
        // is added to one already in force, nor during remote play, where other machines are in
        // the game.
        if (SelectUnitsInRect(gSelectedUnit.as<UNITINFO>(), rect, in.shift, (bits & kInputRightUp) != 0, in.ctrl) &&
            !gGamePaused && !gRemotePlay && gSettings.getInt(kSettingPauseOnSelect)) {
            PauseGame(gLocalTeam);
            gSelectionPause = 1;
        }
    }
    gMapDragState = kDragNone;
    gDragRedraw = 0;
}

/** A press in the map view begins a drag. */
void beginDrag(int region) {
    GameInputState& in = gGameInput;
    in.pressRegion = region;
    // Both views arrive here as kRegionMapView, so the draw depth is what tells them apart:
    // placePointer has opened the spy cam's view if the pointer is in it. This must therefore run
    // before EndMapDraw.
    gDragInSpyCam = GetMapDrawDepth() > 0 ? 1 : 0;
    int32_t x = in.pointerX, y = in.pointerY;
    const int viewRegion = gDragInSpyCam ? kRegionSpyCamWindow : kRegionMapView;
    clampInto(viewRegion, &x, &y);
    in.dragScreenX = x;
    in.dragScreenY = y;
    in.dragSquareX = in.squareX;
    in.dragSquareY = in.squareY;
    int32_t wx = 0, wy = 0;
    if (const DrawTarget* r = regionRect(viewRegion)) screenToWorld(*gMapView, *r, x, y, &wx, &wy);
    gDragStartX = int16_t(wx);
    gDragStartY = int16_t(wy);
    // The rectangle starts with no extent at the press point. The state is pressed, not rectangle;
    // it changes when the cursor rules see the pointer move far enough.
    gDragRect = Rect{gDragStartX, gDragStartY, gDragStartX, gDragStartY};
    gMapDragState = kDragPressed;
}

/** Over the list of an open side menu: the row under the pointer names its unit on
 *  info line 2 (a build row a unit of its type made for it, numbered as the team's next one);
 *  a right release opens that unit's status screen. True when a menu is open: the step ends
 *  the call. */
bool menuListStep(uint32_t bits) {
    if (!IsBuildMenuOpen() && !IsTransportActivateMenuOpen()) return false;
    GameInputState& in = gGameInput;
    // The transport menu is asked first; the build menu's row is looked up when that gives no
    // cargo. A negative type means that no row lies under the pointer, and the name is then empty.
    SmartPointer named = TransportMenuCargoAt(in.pointerX, in.pointerY);
    if (named.isNull()) {
        const int32_t type = BuildMenuTypeAt(in.pointerX, in.pointerY);
        if (type >= 0 && type < kUnitTypeCount) {
            // This unit exists to give a name and a status screen. It is held by the smart pointer
            // named, and the team's next number is read without being advanced, so pointing at a
            // row uses up no number.
            auto* unit = new UNITINFO(type, gLocalTeam, kNoUnitId, 0);
            unit->unit_id = localTeam().next_unit_number[type];
            named = unit;
        }
    }
    auto* unit = named.as<UNITINFO>();
    const std::string name = unit ? unit->getDisplayName() : std::string();
    // The line changes only with the row, and a later region writes its tooltip again.
    if (in.lastInfoRegion != kRegionListOfMenu || name != in.listRowName) {
        in.lastInfoRegion = kRegionListOfMenu;
        in.listRowName = name;
        ShowInfoLine(kInfoLineTooltip, name.c_str());
    }
    if (unit && (bits & kInputRightUp)) {
        effect(kEffectStatusScreen);
        ShowUnitStatusScreen(unit);
    }
    return true;
}

/** The click by region. */
void clickByRegion(int region, uint32_t bits, int32_t kind) {
    // The sliders act on each left press. buttonBits repeats the press while the button is held
    // and keeps the region fixed, so the value follows the pointer even when it leaves the slider.
    switch (region) {
    case kRegionZoomSlider:
        if (bits & kInputLeftDown)
            setZoomAndTilt(SliderValueInRegion(gGameInput.pointerX, gGameInput.pointerY, kRegionZoomTrack),
                           gMainView.tilt);
        return;
    case kRegionTiltSlider:
        if (bits & kInputLeftDown) setZoomAndTilt(gMainView.zoom, SliderValueAt(gGameInput.pointerX, gGameInput.pointerY));
        return;
    case kRegionSpyCamZoomSlider:
        if ((bits & kInputLeftDown) && gSpyCamShown && panelShown())
            SetSpyCamView(kSpyCamZoom,
                          int16_t(SliderValueInRegion(gGameInput.pointerX, gGameInput.pointerY, kRegionSpyCamZoomTrack)),
                          0, 0);
        return;
    case kRegionMinimap: minimapClick(bits); return;
    case kRegionMapView: HandleMapClick(bits, kind); return;
    // Clicks in these two regions do nothing and leave the action menu open. A click in a working
    // spy cam view does not get here as its own region, since placePointer has turned it into the
    // map view.
    case 1:
    case kRegionSpyCamWindow: return;
    default:
        // A click on another part of the screen closes the unit's action menu. A click outside
        // every region has number 97 and so leaves it open.
        if (region >= 2 && region <= 95) CloseUnitActionMenu(0, 1);
        return;
    }
}

}  // namespace

// The drag state, the selection pause, the number key groups, the formation marks and the alerts
// live outside GameInputState, so replacing the structure alone would carry them into the next
// game.
void ResetGameInput() {
    gGameInput = GameInputState();
    gMapDragState = kDragNone;
    gDragRedraw = 0;
    gSelectionPause = 0;
    ResetNumberKeyGroups();
    ResetFormationMarks();
    ResetUnitAlerts();
}

// The menu is emptied before the unit's own fill function adds to it, so a null unit or one
// without rules gives an empty list and 0. The owner is recorded for HandleUnitKey, which must not
// run another unit's handlers.
int BuildUnitActionList(UNITINFO* unit) {
    gUnitActionMenu = UnitActionMenu{};
    gGameInput.actionListUnit = unit;
    if (unit && unit->order_rules && unit->order_rules->fill) unit->order_rules->fill(unit, &gUnitActionMenu);
    return gUnitActionMenu.button_count + gUnitActionMenu.hotkey_count;
}

void ShowInfoLine(int line, const char* text) {
    DrawPanelInfoText(line, text, windowStandardColor(kRgb555ButtonText), kInfoFont);
}

void ShowSquareInfo(int x, int y) {
    char text[32];
    // Players see squares counted from 1: square (0, 0) reads "1-1", and the off-map value -1, -1
    // reads "0-0".
    std::snprintf(text, sizeof text, "%i-%i", x + 1, y + 1);
    ShowInfoLine(kInfoLineCoordinates, text);
    int height = 0;
    // The height is taken at the middle of the square. Off the map it stays 0, and the three-digit
    // format shows "000"; a height of 7 shows "007".
    if (x != -1 && y != -1 && IsOnMap(x, y))
        height = GetGroundHeight(int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2),
                                 int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2));
    std::snprintf(text, sizeof text, "%3.3i", height);
    ShowInfoLine(kInfoLineHeight, text);
}

const char* RegionTooltip(int region) {
    static const char* const kTips[kRegionLastTooltip + 1] = {
        "", "", "", "Click to End Current Turn", "Click to Pause the Game", "Opens the Files Menu",
        "Opens Preferences", "Selected Unit Portrait", "Unit Information", "Find Selected Unit",
        "Lock Scan Range On", "Go to Previous Unit", "No more orders for this unit", "Go to Next Unit",
        "Turn on Spy Cam Display", "Info On All Units/Messages", "Opens the Chat Window",
        "Zooms the Map in and Out", "Zooms the Map in and Out", "Rotates the Map", "Rotates the Map",
        "Zooms the Spy Cam Window", "Zooms the Spy Cam Window", "Show Values of Material/Gold",
        "Shows if Unit Can Fire/Move", "Show Team Colors for All Units", "Display Hits for All Units",
        "Toggles Fog-of-War", "Toggles Range Shading", "Toggles Scan Range", "Toggles Map Terrain Grid",
        "Toggles Unit Names", "Mini-Map", "Zoom for Mini-Map", "Toggle Combat Units Only", "", "", "", "", "", "",
        "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
        "Spy Cam 1", "Spy Cam 2", "Spy Cam 3", "Spy Cam 4", "Spy Cam 5", "Spy Cam 6", "Spy Cam 7", "Spy Cam 8",
        "Adds a Local Spy Cam", "Adds a Unit Spy Cam", "Cycles between Active Spy Cams", "Removes the Current Spy Cam",
        "Map Coordinates", "Map Elevation", "Displays Unit Name", "Displays Current Turn", "This is the Turn Time",
        "Your Current Power", "Mining Resource indicator", "Displays power and mining warnings",
        "Display Mission Briefing"};
    // The last entry is reachable through this line alone, as the range test below stops before
    // it. Other numbers out of range give an empty string, never null.
    if (region == kRegionChat && !gRemotePlay) return kTips[kRegionLastTooltip];
    if (region < 0 || region >= kRegionLastTooltip) return "";
    return kTips[region];
}

// Regions are tried in rising order, so where two overlap the lower number wins. The popup comes
// last and is reported as the map view, which lets the map be used where nothing else lies over
// it.
int RegionAtPointer() {
    for (int n = 1; n <= kRegionPopup; ++n) {
        if (!inRegion(n, gGameInput.pointerX, gGameInput.pointerY)) continue;
        return n == kRegionPopup ? kRegionMapView : n;
    }
    return kRegionNone;
}

// First estimates the square as if the map were flat, then, for the main view, searches the
// projected outlines near it. On false the outputs are left unwritten, so callers must test the
// result before using them.
bool PointerToMapSquare(int32_t x, int32_t y, int region, int16_t* squareX, int16_t* squareY) {
    const DrawTarget* r = regionRect(region);
    const MapViewState& view = region == kRegionSpyCamWindow ? gOverlayView : gMainView;
    if (!r || view.scale == 0 || gMapWidth <= 0 || gMapHeight <= 0) return false;
    int32_t wx = 0, wy = 0;
    // The view's scale is 16.16 fixed point: 131072 means two world pixels per screen pixel, so a
    // point 100 pixels right of the view's centre lies 200 world pixels from it.
    screenToWorld(view, *r, x, y, &wx, &wy);
    const int estX = floorSquare(wx), estY = floorSquare(wy);
    if (region == kRegionSpyCamWindow) {
        // The estimate is the final answer for the spy cam window, which is handled as a flat
        // view.
        if (!IsOnMap(estX, estY)) return false;
        *squareX = int16_t(estX);
        *squareY = int16_t(estY);
        return true;
    }
    // Corners lie between squares, so there is one more column and row of them than of squares: a
    // 112 x 112 map has a stride of 113 and 12769 corners. The size is tested first because the
    // search reads the corner right of and below each square.
    const size_t stride = size_t(gMapWidth) + 1;
    if (gProjectedCorners.size() < stride * (size_t(gMapHeight) + 1)) return false;
    const int32_t px = x - r->left, py = y - r->top;
    // The columns are limited to a band from 5 left to 10 right of the estimate and to what the
    // view shows. An estimate of 40 searches at most columns 35 to 50.
    const int firstColumn = std::max<int>(estX - 5, std::max<int>(view.squareLeft, 0));
    const int lastColumn = std::min<int>(estX + 10, std::min<int>(view.squareRight, gMapWidth - 1));
    const int firstRow = std::max<int>(view.squareTop, 0);
    const int lastRow = std::min<int>(view.squareBottom, gMapHeight - 1);
    // All visible rows are searched, from the bottom up, so where outlines overlap the square with
    // the higher row number wins.
    for (int row = lastRow; row >= firstRow; --row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // The corners go round the square: top left, top right, bottom right, bottom left.
            // insideOutline joins neighbours in this order; swapping two would give a crossed
            // shape.
            const ProjectedCorner c[4] = {gProjectedCorners[size_t(row) * stride + size_t(column)],
                                          gProjectedCorners[size_t(row) * stride + size_t(column) + 1],
                                          gProjectedCorners[size_t(row + 1) * stride + size_t(column) + 1],
                                          gProjectedCorners[size_t(row + 1) * stride + size_t(column)]};
            if (!insideOutline(c, px, py)) continue;
            *squareX = int16_t(column);
            *squareY = int16_t(row);
            return true;
        }
    }
    return false;
}

void CancelScreenModes() {
    // The redraw is requested while the drag state still tells that there is a rectangle to
    // remove.
    if (gMapDragState != kDragNone) {
        InvalidateMapView();
        if (gSpyCamShown) MarkSpyCamViewDirty();
    }
    gMapDragState = kDragNone;
    gDragRedraw = 0;
    CloseUnitActionMenu(0, 1);
    CloseBuildMenus();
    // The unit is taken out of the game before the reference is dropped, since afterwards there
    // would be no pointer to remove it by.
    if (auto* unit = gPlacementUnit.as<UNITINFO>()) RemoveUnit(unit);
    gPlacementUnit.release();
    HideMessagePopup();
}

void FindSelectedUnit() {
    releasePanelButton(kFindUnitRegion);
    centreOrPickUnit();
}

bool HandleUnitKey(int32_t key) {
    // Ctrl with a digit binds a group and the digit alone recalls it. When neither succeeds, the
    // digit goes on to the unit's hot keys below.
    if (key >= '0' && key <= '9') {
        const int slot = key - '0';
        if (gGameInput.ctrl) {
            if (BindNumberKeyGroup(slot)) {
                effect(kEffectUnitKey);
                return true;
            }
        } else if (UNITINFO* first = NumberKeyGroupLeader(slot)) {
            // The leader is selected first, so that centreOrPickUnit finds a selection and centres
            // on it.
            SelectUnit(first);
            releasePanelButton(kFindUnitRegion);
            centreOrPickUnit();
            return true;
        }
    }
    if (key < 0 || key > 255) return false;
    auto* unit = gSelectedUnit.as<UNITINFO>();
    // Hot keys give orders, so they need a unit of the local human team at a time when that player
    // may act. They are also off during setup and while a unit is being placed.
    if (!unit || unit->team != gLocalTeam || localTeam().kind != kTeamLocalHuman || !LocalPlayerMayAct() ||
        gGameState == kGameStateSetup || gGameInput.placementMode)
        return false;
    // The list is rebuilt when it belongs to another unit or holds no hot keys. Otherwise the one
    // already made for this unit is used again.
    if (gGameInput.actionListUnit.get() != unit || gUnitActionMenu.hotkey_count == 0) BuildUnitActionList(unit);
    // Small letters are matched as capitals, so 'f' finds a hot key stored as 'F'. The table must
    // therefore hold capitals.
    const int upper = (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
    for (int i = 0; i < gUnitActionMenu.hotkey_count && i < kMaxActionHotKeys; ++i) {
        if (gUnitActionMenu.hotkeys[i] != upper || !gUnitActionMenu.hotkey_handlers[i]) continue;
        effect(kEffectUnitKey);
        gUnitActionMenu.hotkey_handlers[i](nullptr, unit);
        return true;
    }
    return false;
}

// True means that the code was taken, even when the state of the game made it do nothing. False
// lets dispatchCode try the unit's hot keys next.
bool DispatchGameCode(int32_t code) {
    GameInputState& in = gGameInput;
    TeamRecord& team = localTeam();
    if (code >= kPanelCodeBase && code < kFirstPressCode) return dispatchPanelCode(code);
    switch (code) {
    case kKeyCtrlA: PressDisplayToggle(kCodeScan); return true;
    case kKeyCtrlC: PressDisplayToggle(kCodeColors); return true;
    case kKeyCtrlF: PressDisplayToggle(kCodeFog); return true;
    case kKeyCtrlG: PressDisplayToggle(kCodeGrid); return true;
    case kKeyCtrlH:
        // Backspace gives the same code; only with Ctrl held is it the Hits toggle.
        if (in.ctrl) PressDisplayToggle(kCodeHits);
        return true;
    case kKeyEnter:
        if (gDemoPlayback) {
            gGameState = kGameStateLeaving;
        } else if (panelShown() && gLocalTeam == gTurnTeam && !team.turn_ended && gPlayMode != kPlayRealTime) {
            // Enter is tested more strictly than the panel's button: the panel must be shown,
            // gTurnTeam must be the local team with its turn still open, and the game must not be
            // in real time.
            dispatchPanelCode(kCodeEndTurn);
        }
        return true;
    case kKeyCtrlN: PressDisplayToggle(kCodeNames); return true;
    case kKeyCtrlR: PressDisplayToggle(kCodeRange); return true;
    case kKeyCtrlS: PressDisplayToggle(kCodeSurvey); return true;
    case kKeyCtrlT: PressDisplayToggle(kCodeStatus); return true;
    case kKeyCtrlW: FindSelectedUnit(); return true;
    case kKeyEsc: escape(); return true;
    case kKeySpace:
    case kKeyAltP:
        if (gDemoPlayback) {
            gGameState = kGameStateLeaving;
        } else if (gGameState != kGameStateSetup) {
            dispatchPanelCode(kCodePauseButton);
        }
        return true;
    case kKeyPlus:
    case kKeyEquals:
        if (panelShown()) setZoomAndTilt(gMainView.zoom + 1, gMainView.tilt);
        return true;
    case kKeyMinus:
        if (panelShown()) setZoomAndTilt(gMainView.zoom - 1, gMainView.tilt);
        return true;
    case kKeyComma:
    case kKeyLess: SelectNextUnit(0); return true;
    case kKeyPeriod:
    case kKeyGreater: SelectNextUnit(1); return true;
    case kKeyBracket: OpenTypedCommand(); return true;
    case kKeyAltS:
        if (panelShown()) OpenFilesMenu(1);
        return true;
    case kKeyAltF:
        if (panelShown()) OpenFilesMenu(0);
        return true;
    case kKeyAltL:
        if (!panelShown()) return true;
        if (gRemotePlay) {
            ShowMessage("Unable to load a saved game while remote play in progress.", 1, 1, 0, 0);
        } else {
            OpenFilesMenu(2);
        }
        return true;
    case kKeyAltX:
    case kKeyF10:
        CancelScreenModes();
        ConfirmQuitGame(0);
        return true;
    case kKeyF1:
        if (panelShown() || team.kind != kTeamLocalHuman) gotoTaggedUnit();
        return true;
    // The arrow codes just set a bit. applyScrollKeys, later in the same step, turns the bits into
    // a scroll.
    case kKeyUp: in.scrollKeys |= kScrollKeyUp; return true;
    case kKeyDown: in.scrollKeys |= kScrollKeyDown; return true;
    case kKeyLeft: in.scrollKeys |= kScrollKeyLeft; return true;
    case kKeyRight: in.scrollKeys |= kScrollKeyRight; return true;
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyDelete: {
        // Delete sets the tilt to 0, Page Up lowers it by 2 and Page Down raises it by 2. The
        // clamp keeps 0..45, so 44 goes to 45 and not 46.
        const int32_t tilt = code == kKeyDelete ? 0 : gMainView.tilt + (code == kKeyPageUp ? -kTiltStep : kTiltStep);
        setZoomAndTilt(gMainView.zoom, std::clamp(tilt, 0, kMaxTilt));
        RedrawMapView();
        return true;
    }
    case kKeyCtrlLeft:
    case kKeyCtrlRight:
    case kKeyCtrlUp:
    case kKeyCtrlDown:
        if (spyCamSteerable())
            SetSpyCamView(kSpyCamScroll, int16_t(code == kKeyCtrlLeft ? -1 : code == kKeyCtrlRight ? 1 : 0),
                          int16_t(code == kKeyCtrlUp ? -1 : code == kKeyCtrlDown ? 1 : 0), 0);
        return true;
    case kKeyCtrlPadPlus:
    case kKeyCtrlPadMinus:
        if (spyCamSteerable()) spyCamZoomBy(code == kKeyCtrlPadPlus ? 1 : -1);
        return true;
    case kKeyAltPadPlus:
    case kKeyAltPadMinus:
        // The slots form a ring of eight. Going back adds 7 instead of subtracting 1, so slot 0
        // leads to (0 + 7) % 8 = 7 and the remainder is never negative.
        if (team.bookmarks_shown)
            ShowSpyCam(gLocalTeam,
                       (team.current_bookmark + (code == kKeyAltPadPlus ? 1 : kSpyCamSlots - 1)) % kSpyCamSlots);
        return true;
    default: break;
    }
    if (code >= kKeyF5 && code <= kKeyF8) {
        // Each position takes four bytes, so F6 reads x from bytes 4 and 5 and y from 6 and 7. The
        // Ctrl+F5 to Ctrl+F8 branch below must keep the same layout.
        const uint8_t* p = team.reserved + (code - kKeyF5) * 4;
        if (panelShown() && readI16(p) != -1) SetMapView(1, readI16(p), readI16(p + 2), true);
        return true;
    }
    if (code >= kKeyCtrlF5 && code <= kKeyCtrlF8) {
        uint8_t* p = team.reserved + (code - kKeyCtrlF5) * 4;
        writeI16(p, gMainView.centreX);
        writeI16(p + 2, gMainView.centreY);
        ShowMessage("Window position has been saved.", 0, 0, 0, 0);
        return true;
    }
    return false;
}

namespace {

/** One code, offered first to the open rename field, the transport menu and the typed
 *  line; kInputNone when one of them took it. */
int32_t readCode() {
    int32_t code = inputPoll();
    // An open rename field gets the code before anyone else, so that typed letters and digits do
    // not set off commands or hot keys.
    if (TextEntryField* rename = UnitRenameField(); rename && code >= 0 && rename->handleKey(code)) {
        FinishUnitRename(code);
        code = kInputNone;
    }
    if (code >= 0 && IsTransportActivateMenuOpen()) {
        // Unlike the other two readers this one does not use up the code, which goes on to the
        // typed line and the commands. The menu is closed as soon as its last cargo has left.
        TransportMenuKey(code);
        if (TransportMenuCargoCount() == 0) CloseBuildMenus();
    }
    if (code >= 0 && code < 256 && HandleTypedKey(code)) code = kInputNone;
    return code;
}

/** The step's time and modifier keys; releasing Shift starts what was planned with it. */
void readModifiers(GameInputState& in) {
    in.tick = GetTicks();
    in.shift = isHeld(kScanLeftShift, kScanRightShift);
    in.ctrl = isHeld(kScanLeftCtrl, kScanRightCtrl);
    in.alt = isHeld(kScanLeftAlt, kScanRightAlt);
    if (!in.shift) {
        // This is tested in each step without Shift, not just at the release. A formation move is
        // tried first; if there was none to commit, a selected unit waiting in STATE_ROUTE starts
        // its planned move.
        if (auto* unit = gSelectedUnit.as<UNITINFO>()) {
            if (!CommitFormationMove() && unit->state == STATE_ROUTE) StartPlannedMove(unit);
        }
    }
}

/** When the turn's time has run out: the local team's own turn ends (or first its popup
 *  closes), and once it has ended the computer teams end theirs. The code to act on. */
int32_t codeAfterTimeOut(int32_t code, const TeamRecord& team, const GameInputState& in) {
    if (!gGameTimer.isExpired()) return code;
    // Outside turn-based play the teams act together, so the local team's turn counts as its own
    // whatever gTurnTeam says.
    const bool ownTurn = gPlayMode != kPlayTurnBased || gTurnTeam == gLocalTeam;
    if (!team.turn_ended && ownTurn && (team.kind == kTeamLocalHuman || team.kind == kTeamComputer)) {
        DisableUnitPanelButton();  // the panel's buttons and its unit-name button
        if (gMessagePopupShown) {
            // The code read from the keyboard is replaced, so the normal Esc and end-turn paths do
            // the work. The timer is still expired in the next step, which carries on from there.
            // While a unit is being placed nothing is forced and the code stays as it was.
            code = kKeyEsc;
        } else if (!in.placementMode) {
            code = kCodeEndTurn;
        }
    } else if (team.turn_ended) {
        for (int t = 0; t < kPlayerTeamCount; ++t)
            if (gTeams[t].kind == kTeamComputer && !gTeams[t].turn_ended) EndTurn(t);
    }
    return code;
}

/** The game's commands and the selected unit's keys; a button press that nothing took
 *  sounds once. */
void dispatchCode(int32_t code, GameInputState& in) {
    // An ordinary code arms the sound again. Until one comes, repeated press codes that nobody
    // takes make no further sound.
    if (code >= 1 && code < kFirstPressCode) in.pressCodeSounded = false;
    if (code > 0 && !DispatchGameCode(code) && !HandleUnitKey(code) && code >= kFirstPressCode &&
        !in.pressCodeSounded) {
        effect(gGameState == kGameStateSetup ? kEffectSetupRefused : kEffectClick);
        in.pressCodeSounded = true;
    }
}

/** What moves on by itself each step: the cycling spy cam, the water's waves while effects
 *  are shown, and the held scroll keys. */
void stepScreen(const TeamRecord& team, GameInputState& in) {
    // The camera does not change while the game is paused. placePointer renews the stamp while the
    // pointer is over the spy cam window, so a camera being looked at or used also stays.
    if (team.bookmark_flag && !gGamePaused && in.tick - in.spyCamCycleStamp > kSpyCamCycleMs) {
        ShowNextSpyCam(team.current_bookmark);
        in.spyCamCycleStamp = in.tick;
    }
    if (gSettings.getInt(kSettingEffects) && gWaterEffect.active) gWaterEffect.step();
    applyScrollKeys();
}

/** One mouse event, or else where the pointer is. */
void readMouse(GameInputState& in) {
    MouseEvent event;
    // One event is taken per step, with the position where it happened, so a quick press and
    // release are handled in order in two steps. With no event the bits are 0, and buttonBits
    // looks for a held button.
    if (PopMouseEvent(&event)) {
        in.mouseBits = event.code;
        in.pointerX = event.x;
        in.pointerY = event.y;
    } else {
        in.mouseBits = 0;
        mouseGetPosition(&in.pointerX, &in.pointerY);
    }
}

/** Where the pointer is and the cursor it shows there. */
struct PointerPlace {
    int region = 0;
    int32_t cursor = kCursorPointer;
    bool secondView = false;  ///< the spy cam's view is being drawn (EndMapDraw closes it)
};

/** The region under the pointer and its cursor: an edge strip's scroll arrow, or over a map
 *  view (the spy cam's too) the action the square under it offers. */
PointerPlace placePointer(const TeamRecord& team, GameInputState& in) {
    PointerPlace at;
    int region = RegionAtPointer();
    // During setup the map view is the one usable region. The second test finds it even where a
    // lower-numbered region lies over it; elsewhere the region becomes 0.
    if (gGameState == kGameStateSetup && region != kRegionMapView)
        region = inRegion(kRegionMapView, in.pointerX, in.pointerY) ? kRegionMapView : 0;
    int32_t kind = region >= kRegionFirstEdgeStrip && region <= kRegionLastEdgeStrip ? EdgeScrollClass(region)
                                                                                        : kCursorPointer;
    // A rectangle begun in the spy cam window stays there: the pointer is held inside it, so the
    // rectangle's squares keep coming from the same view.
    if (gMapDragState == kDragRectangle && gDragInSpyCam) {
        clampInto(kRegionSpyCamWindow, &in.pointerX, &in.pointerY);
        region = kRegionSpyCamWindow;
    }
    if (gSpyCamShown && region == kRegionSpyCamWindow && (gMapDragState != kDragRectangle || gDragInSpyCam)) {
        in.spyCamCycleStamp = in.tick;
        if (IsSpyCamSlotInUse(team.current_bookmark)) {
            // This opens the second view for the square lookup, the cursor and the click that
            // follows. secondView obliges the caller to close it with EndMapDraw on each way out.
            BeginMapDraw();
            at.secondView = true;
            int16_t sx = 0, sy = 0;
            kind = PointerToMapSquare(in.pointerX, in.pointerY, kRegionSpyCamWindow, &sx, &sy)
                       ? GetMapActionCursor(sx, sy)
                       : kCursorPointer;
            // From here on the spy cam's view is treated as the map view, so drags and clicks
            // share one path. With an unused slot the region keeps its own number, where clicks do
            // nothing.
            region = kRegionMapView;
        }
    } else if (region == kRegionMapView) {
        int16_t sx = 0, sy = 0;
        kind = PointerToMapSquare(in.pointerX, in.pointerY, kRegionMapView, &sx, &sy) ? GetMapActionCursor(sx, sy)
                                                                                       : kCursorPointer;
    } else if (auto* placement = gPlacementUnit.as<UNITINFO>(); placement && !(placement->status & kStatusOffMap)) {
        // The pointer has left the map views, so the unit being placed is hidden. The status test
        // makes this happen once and not in each step.
        placement->setOffMap(true);
        InvalidateMapView();
    }
    in.cursorKind = kind;
    at.region = region;
    at.cursor = kind;
    return at;
}

/** The mouse buttons' bits of this step in the pointer's region: a press in the map begins
 *  a drag (not a right press with Shift), a held button repeats its press, a press that
 *  began elsewhere keeps to its region or is dropped, and a release ends the drag. The
 *  bits left for a click; the region may become the press's. */
uint32_t buttonBits(int& region, GameInputState& in) {
    uint32_t bits = in.mouseBits;
    // This runs before the held-button repeat below, so a drag begins from a real press event and
    // not from a button still held since an earlier one.
    if ((bits & kInputDownBits) && region == kRegionMapView && gMapDragState == kDragNone &&
        !((bits & kInputRightDown) && in.shift))
        beginDrag(region);
    if (bits == 0) {
        const int held = mouseGetButtons();
        if (held & (kMouseLeftPressed | kMouseLeftHeld)) {
            bits = kInputLeftDown;
        } else if (held & (kMouseRightPressed | kMouseRightHeld)) {
            bits = kInputRightDown;
        }
    }
    if (bits && in.pressRegion != region) {
        const int from = in.pressRegion;
        const bool edgeFrom = from >= kRegionFirstEdgeStrip && from <= kRegionLastEdgeStrip;
        const bool edgeNow = region >= kRegionFirstEdgeStrip && region <= kRegionLastEdgeStrip;
        // The minimap and the sliders keep the pointer until release, so sliding past their edge
        // goes on changing the value.
        if (from == kRegionMinimap || from == kRegionZoomSlider || from == kRegionTiltSlider ||
            from == kRegionSpyCamZoomSlider) {
            region = from;
        } else if (edgeFrom && edgeNow) {
            // an edge press keeps scrolling across the strips
        } else if (gMapDragState != kDragNone) {
            // Outside the pressed region a running drag lets through nothing but releases, which
            // are needed to end it.
            bits &= kInputUpBits;
        } else if (from != 0) {
            bits = 0;
        }
    }
    if ((bits & kInputDownBits) && in.pressRegion == 0) in.pressRegion = region;
    if ((bits & kInputUpBits) && gMapDragState != kDragNone) {
        const bool wasRectangle = gMapDragState == kDragRectangle;
        endDrag(bits);
        // The release that completes a rectangle must not also count as a click on the square
        // under it. endDrag has already reset pressRegion, so the other branch does that for
        // releases without a drag.
        if (wasRectangle) bits = 0;
    } else if (bits & kInputUpBits) {
        in.pressRegion = 0;
    }
    return bits;
}

/** Edge scrolling, the readout of the square under the pointer (and the placed unit's
 *  move to it), and the click in its region. */
void actOnPointer(int region, uint32_t bits, int32_t cursor, GameInputState& in) {
    // With click scrolling set, an edge strip scrolls while the left button is down or a drag is
    // running; otherwise touching the strip is enough.
    if (region >= kRegionFirstEdgeStrip && region <= kRegionLastEdgeStrip &&
        (!gSettings.getInt(kSettingClickScroll) || (bits & kInputLeftDown) || gMapDragState != kDragNone))
        scrollFromRegion(region);
    // Acting on a change of square alone saves drawing the text again each step, and moves the
    // placed unit once per square.
    if (region == kRegionMapView && (in.squareX != in.shownX || in.squareY != in.shownY)) {
        in.shownX = in.squareX;
        in.shownY = in.squareY;
        ShowSquareInfo(in.squareX, in.squareY);
        if (in.placementMode)
            if (auto* unit = in.placementModeUnit.as<UNITINFO>()) PlaceUnitAt(unit, in.squareX, in.squareY);
    }
    if (bits) clickByRegion(region, bits, cursor);
}

}  // namespace

// Runs one step: keys and time-out first, then the mouse. placePointer must come before buttonBits
// and actOnPointer, because it finds the region, the cursor and the square that they use.
void HandleGameInput() {
    GameInputState& in = gGameInput;
    int32_t code = readCode();
    readModifiers(in);
    TeamRecord& team = localTeam();
    code = codeAfterTimeOut(code, team, in);
    dispatchCode(code, in);
    // Tested after the code was handled, because a command may just have ended or left the game;
    // the rest of the step works on a map in play.
    if (gGameState != kGameStateTurnInPlay && gGameState != kGameStateSetup && gGameState != kGameStateTurnEnded)
        return;
    stepScreen(team, in);
    readMouse(in);
    PointerPlace at = placePointer(team, in);
    // Over the list of a menu the list takes the mouse.
    if (at.region == kRegionListOfMenu && menuListStep(in.mouseBits)) {
        if (at.secondView) EndMapDraw();
        return;
    }
    SetCursorShape(at.cursor);
    if (at.region != in.lastInfoRegion) {
        in.lastInfoRegion = at.region;
        ShowInfoLine(kInfoLineTooltip, RegionTooltip(at.region));
    }
    // The region is passed by reference and may become that of the original press. The cursor and
    // tooltip above therefore follow the pointer, while the click follows the press.
    const uint32_t bits = buttonBits(at.region, in);
    actOnPointer(at.region, bits, at.cursor, in);
    // The second view stays open until the click is done, as beginDrag reads the draw depth to
    // know which view was pressed.
    if (at.secondView) EndMapDraw();
    // An idle step waits on the platform clock rather than spinning.
    if (code < 0 && bits == 0 && TicksSince(gFrameStartTick) < kLogicPassMs) sysSleep(kIdleInputWaitMs);
}
