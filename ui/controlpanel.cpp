// The control panel: layouts applied to the region table, the panel's buttons, windows and
// decorations, the spy-cam controls, the sliders and the main view's scroll limits.
#include "ui/controlpanel.h"

#include <algorithm>

#include "VRK/font.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "ui/ripple.h"
#include "ui/sessionlinks.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"

// Turns a layout number into live controls: applyLayout fills the shared region table and picks
// the pictures, and the create methods then take their places from that table, skipping a region
// whose left edge is negative. switchLayout and rebuild run through applyLayout to createAll,
// which sets shown and buttonsEnabled; hide undoes that. show lays the spy-cam controls on top by
// copying source regions into the ones their rows use, and takes them away by emptying those
// regions. The sliders convert between positions and values over the same track regions.
// drawSecondSliderKnob also computes the centre limits that centerViewOn clamps to, so it must run
// after a change of layout, scale or map size and before the view is centred.
ControlPanel gControlPanel;

namespace {

constexpr int kLayoutWithTeamButtons = 6;
constexpr int32_t kRealTimePanelPicture = 3330;
constexpr int32_t kTurnPanelPicture = 3336;
constexpr int32_t kTeamPanelPicture = 3345;
constexpr int kRegionEndTurnPlace = 105;
constexpr int kRegionFirstSpyCamRow = 63, kRegionLastSpyCamRow = 74, kRegionFirstSpyCamSource = 106;
constexpr int kRegionFirstGroupPiece = 90, kRegionFirstGroupSource = 98, kGroupPieces = 4;
constexpr int kRegionSpyCamZoomSlider = 21, kRegionSpyCamZoomTrack = 22;
constexpr int kRegionSpyCamZoomSliderSource = 102, kRegionSpyCamZoomTrackSource = 103;
constexpr int kRegionZoomTrack = 18, kRegionTiltTrack = 20;
constexpr int kRegionSpyCamWindow = 7;
// Regions of decoration pieces 0 to 7, in piece order. The last one is left out in real-time play
// and in the team-button layout.
constexpr int kDecorationRegions[8] = {83, 84, 85, 86, 87, 88, 89, 104};
constexpr int kLastPanelPiece = 7;
constexpr int kFirstSpyCamDecoration = 8;
/** The spy-cam decoration pictures (pieces 8 to 11) by layout. */
constexpr int32_t kSpyCamDecorations[7][4] = {
    {491, 492, 491, 492}, {493, 494, 493, 494}, {491, 492, 491, 492}, {713, 714, 715, 716},
    {717, 718, 719, 720}, {713, 714, 715, 716}, {-1, -1, -1, -1},
};
// The main knobs are indexed by layout and the spy-cam knob by kind; -1 makes drawKnob draw no
// knob.
constexpr int32_t kZoomKnobs[7] = {1654, 1654, 1655, 1656, 1656, 1657, 1658};
constexpr int32_t kTiltKnobs[7] = {1659, 1659, 1660, 1661, 1661, 1662, -1};
constexpr int32_t kSpyCamZoomKnobs[3] = {1663, 1664, -1};
/** The set-up screen's map view (new-game set-up, game state 8). */
constexpr LayoutRect kSetupMapView{96, 16, 543, 463};
// Each slider has its top value at the left or upper end of its track and falls by the range
// towards the other end: zoom from 32 to 4, tilt from 45 to 0.
constexpr int32_t kZoomTop = 32, kZoomRange = 28;
constexpr int32_t kTiltTop = 45, kTiltRange = 45;
constexpr int16_t kNameStripHeight = 14;
constexpr uint32_t kPanelButtonFlags = 32, kEndTurnFlag = 4, kToggleFlag = 1;
constexpr uint32_t kSpyCamSlotFlags = 37, kCycleFlags = 33, kTeamButtonFlags = 37;
constexpr uint32_t kPanelWindowFlags = 2;
constexpr int kFirstToggleRow = 11;
constexpr int kLastPressRow = 10;
constexpr int kWorldPixelsPerSquare = 64;
constexpr int32_t kTileMargin = 640;  // terrain projected this far beyond the view
// Scales are 16.16 fixed point, world pixels per view pixel: 65536 means one to one.
constexpr int kFixedShift = 16;

// Only the left edge is tested, so whatever empties a rectangle must leave a negative left.
bool isEmpty(const DrawTarget& r) { return r.left < 0; }

void makeEmpty(DrawTarget& r) {
    r.left = r.top = r.right = r.bottom = kNoRegion;
    r.pixels = nullptr;
}

// Gives a reference into the shared table, so an assignment changes the region for everyone who
// looks it up. The number must be a valid one, because the pointer is dereferenced at once.
DrawTarget& region(int n) { return *GetLayoutRegion(n); }

Pixel* screenBuffer() { return GetScreenWindow() >= 0 ? windowGetBuffer(GetScreenWindow()) : nullptr; }

/** The rectangle bound to the screen window: its window and the pixel of its corner (null for
 *  an empty rectangle or before the screen exists). */
void bindRect(DrawTarget& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    // The pitch is the whole screen's and not the rectangle's width, because pixels points into
    // the screen buffer.
    r.pitch = kScreenWidth;
    r.window = GetScreenWindow() >= 0 ? GetScreenWindow() : 0;
    Pixel* buffer = screenBuffer();
    r.pixels = buffer && left >= 0 && top >= 0 ? buffer + ptrdiff_t(top) * kScreenWidth + left : nullptr;
}

DrawTarget wholeScreen() {
    DrawTarget t;
    bindRect(t, 0, 0, kScreenWidth, kScreenHeight);
    return t;
}

bool realTimePlay() { return gPlayMode == kPlayRealTime; }

// These rows are left out by createButtons; show makes them one by one through createButton, and
// removeSpyCamControls drops them.
bool isSpyCamRow(int row) { return (row >= 8 && row <= 10) || (row >= kRowFirstSpyCamSlot && row <= kRowCycle); }

// Each layout owns two consecutive pictures, up and down, hence the step of 2. Kind 1 starts at
// layout 3, so 6 is taken off: layout 4 gives base + 2 * 4 - 6 = base + 2, its second pair. Kind 2
// has a single layout and uses the base as it is. A negative base means the row has no button in
// that kind.
int32_t rowPicture(const PanelButtonRow& row, int kind, int layout) {
    const int32_t base = row.pictures[kind];
    if (base < 0) return -1;
    if (kind == 0) return base + 2 * layout;
    if (kind == 1) return base + 2 * layout - 6;
    return base;
}

CaptionColors captionColors(int r1, int g1, int b1, int r2, int g2, int b2, int r3, int g3, int b3) {
    return CaptionColors{PixelFromRgb(r1, g1, b1), PixelFromRgb(r2, g2, b2), PixelFromRgb(r3, g3, b3)};
}

/** The caption of a row in the current game. */
const char* rowCaption(int index, const PanelButtonRow& row, int kind) {
    if (index == kRowGoal) return gRemotePlay ? "Chat" : "Goal";
    // Null means no caption: drawPanelCaption then returns without drawing.
    if (index == kRowBase) return kind == 2 ? "Base" : nullptr;
    return row.caption;
}

/** Draws the caption in the panel's colours (End Turn's own for that row). */
void drawPanelCaption(Button& b, const char* caption, int marginX, int marginY, bool endTurn) {
    if (!caption) return;
    const CaptionColors up = endTurn ? captionColors(255, 250, 241, 235, 219, 186, 115, 41, 36)
                                     : captionColors(235, 219, 186, 184, 163, 133, 115, 41, 36);
    const CaptionColors down = endTurn ? up : captionColors(235, 219, 186, 224, 199, 176, 69, 120, 8);
    b.drawCaption(caption, marginX, marginY, up, down, gCaptionGrey, gCaptionGrey);
}

bool slotInUse(int row) { return IsSpyCamSlotInUse(row - kRowFirstSpyCamSlot); }

/** Whether enableButtons may turn the row on now. */
bool rowMayBeEnabled(int row) {
    if ((row >= 8 && row <= 10) || row == kRowCycle) return gSpyCamShown != 0;
    // A slot row needs its slot in use as well as the spy cam shown, the same test createButton
    // applies to a new slot button.
    if (row >= kRowFirstSpyCamSlot && row <= kRowLastSpyCamSlot) return gSpyCamShown && slotInUse(row);
    return true;
}

void deleteWindow(PanelWindow& w) {
    if (w.libraryWindow > 0) windowDelete(w.libraryWindow);
    // Resetting the whole record drops the saved image, the draw target and the ripple pointer
    // together with the window; the ripple object itself is not deleted here.
    w = PanelWindow{};
}

}  // namespace

const char* ControlPanel::captionOf(int row) const {
    if (row < 0 || row >= kPanelButtonRows) return nullptr;
    return rowCaption(row, gPanelButtons[row], kind);
}

// Reads the layout table and not the live region table, so it gives the layout's own rectangle
// even after show or setMapViewRect has overwritten the live one. A layout or region number out of
// range gives an empty rectangle.
DrawTarget ControlPanel::savedRegion(int forLayout, int n) const {
    DrawTarget t;
    if (forLayout < 0 || forLayout >= kScreenLayoutCount || n < 0 || n >= kLayoutRegionCount) {
        makeEmpty(t);
        return t;
    }
    const LayoutRect& r = kScreenLayoutTable[forLayout][n];
    bindRect(t, r.left, r.top, r.right, r.bottom);
    return t;
}

// ---------------------------------------------------------------------------------------
// Layouts

void ClearPanelButtonsPressed() {
    // Clears only the remembered state that enableButtons puts back; buttons that exist now keep
    // their look.
    for (PanelButtonRow& row : gPanelButtons) row.pressed = 0;
}

// Unlike switchLayout, this creates and draws nothing: it forgets the pressed states, drops the
// decorations and leaves the tables ready for a later create call.
void ControlPanel::reset(int newLayout) {
    ClearPanelButtonsPressed();
    for (auto& d : decorations) d.reset();
    applyLayout(newLayout);
}

void ControlPanel::applyLayout(int newLayout) {
    layout = int16_t(std::clamp(newLayout, 0, kScreenLayoutCount - 1));
    // Layouts 0 to 2 are kind 0, 3 to 5 kind 1 and 6 kind 2. The kind picks the picture column and
    // the caption margins of a row.
    kind = layout <= 2 ? 0 : layout <= 5 ? 1 : 2;
    if (realTimePlay() || kind == 2) {
        // One picture per layout in either mode: layout 4 takes 3334 in real time and 3340 in
        // turns.
        panelPicture = layout == kLayoutWithTeamButtons ? kTeamPanelPicture : kRealTimePanelPicture + layout;
        // With its region empty, End Turn gets no button. The other branch copies the place back
        // from its spare region, since an earlier real-time layout may have emptied it.
        makeEmpty(region(kRegionEndTurn));
    } else {
        panelPicture = kTurnPanelPicture + layout;
        region(kRegionEndTurn) = region(kRegionEndTurnPlace);
    }
    backgroundPicture = 3342;
    // The team-button layout keeps the view and uncovered regions that the layout before it left
    // behind.
    if (layout != kLayoutWithTeamButtons) {
        if (gGameState == kGameStateSetup) {
            const LayoutRect& s = kSetupMapView;
            bindRect(region(kRegionMapView), s.left, s.top, s.right, s.bottom);
            bindRect(region(kRegionUncoveredView), s.left, s.top, s.right, s.bottom);
        } else {
            region(kRegionMapView) = savedRegion(layout, kRegionMapView);
            region(kRegionUncoveredView) = savedRegion(layout, kRegionUncoveredView);
        }
    }
    const DrawTarget& view = region(kRegionMapView);
    const DrawTarget& uncovered = region(kRegionUncoveredView);
    // From the view's centre pixel (width / 2 into it), so that the map's edge stops exactly
    // at the uncovered region's edge whatever the view's width.
    const int32_t cx = view.left + (view.right - view.left + 1) / 2;
    const int32_t cy = view.top + (view.bottom - view.top + 1) / 2;
    // Distances in view pixels from the centre to the edges of the uncovered region;
    // drawSecondSliderKnob scales them into centre limits. A view and uncovered region both
    // spanning 0 to 639 have their centre at 320, so the left margin is 320 and the right one 319.
    marginLeft = cx - uncovered.left;
    marginTop = cy - uncovered.top;
    marginRight = uncovered.right - cx;
    marginBottom = uncovered.bottom - cy;
    // Must follow the margins: it rewrites the uncovered region, cutting it down to the view,
    // while the margins are measured against the region as the layout gives it.
    setMapViewRect(view);
}

// Makes the rectangle the map view and resizes everything that depends on it: the view's size,
// clip and centre, the backdrop and the uncovered region. The margins are not recomputed here;
// only applyLayout does that.
void ControlPanel::setMapViewRect(const DrawTarget& rect) {
    const DrawTarget r = rect;  // rect may be region 94 itself
    bindRect(region(kRegionMapView), r.left, r.top, r.right, r.bottom);
    const int32_t w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    gMainView.width = int16_t(w);
    gMainView.height = int16_t(h);
    gMainView.clipLeft = 0;
    gMainView.clipTop = 0;
    // Clip edges are inclusive, so a width of 640 ends at 639.
    gMainView.clipRight = int16_t(w - 1);
    gMainView.clipBottom = int16_t(h - 1);
    gMainView.centreViewX = int16_t(w / 2);
    gMainView.centreViewY = int16_t(h / 2);
    // The lower bound of 0 keeps an inverted rectangle from turning into a huge unsigned size in
    // the allocation below.
    backdropWidth = std::max(0, w);
    backdropHeight = std::max(0, h);
    // The old backdrop is wiped, so its contents are zero until drawPicture decodes the background
    // into it again.
    backdrop.assign(size_t(backdropWidth) * size_t(backdropHeight), 0);
    HideMessagePopup();
    DrawTarget& uncovered = region(kRegionUncoveredView);
    if (gGameState == kGameStateSetup) {
        bindRect(uncovered, r.left, r.top, r.right, r.bottom);
        return;
    }
    // Starts from the layout's own region, not the live one, so that a view which grows again gets
    // back what an earlier, smaller view had cut off.
    const DrawTarget s = savedRegion(layout, kRegionUncoveredView);
    const int32_t left = std::max(s.left, r.left), top = std::max(s.top, r.top);
    const int32_t right = std::min(s.right, r.right), bottom = std::min(s.bottom, r.bottom);
    // Edges are inclusive, so equal edges still leave a strip one pixel wide; only crossed edges
    // count as no overlap.
    if (s.left < 0 || left > right || top > bottom)
        makeEmpty(uncovered);
    else
        bindRect(uncovered, left, top, right, bottom);
}

void ControlPanel::switchLayout(int newLayout) {
    // Has to come first: it takes down the controls placed by the old layout and empties the
    // spy-cam regions, which applyLayout does not touch.
    hide();
    applyLayout(newLayout);
    const DrawTarget screen = wholeScreen();
    DrawImageResource(backgroundPicture, &screen, kScreenWidth, false, 0, 0);
    createButtons(true);
    deleteButtons();  // their pictures stay in the screen buffer
    if (screen.window > 0) windowDraw(screen.window);
    createDecorations();
    // Runs last because createPanelWindow saves the screen pixels under each window, and those
    // must already show the new background.
    createAll();
}

// Applies the current layout again without hiding the panel or redrawing the background; the
// create methods replace the controls they find.
void ControlPanel::rebuild() {
    applyLayout(layout);
    createDecorations();
    createAll();
}

void ControlPanel::drawBackground() {
    const DrawTarget screen = wholeScreen();
    DrawImageResource(backgroundPicture, &screen, kScreenWidth, false, 0, 0);
    // Buttons are made only to leave their pictures in the screen buffer; End Turn and Pause are
    // left out of it. The delete that follows also takes live row and team buttons, so a caller
    // that still wants controls has to create them again.
    createButtons(false);
    deleteButtons();
    if (screen.window > 0) windowDraw(screen.window);
}

// ---------------------------------------------------------------------------------------
// Buttons, windows and decorations

Button* ControlPanel::makeRowButton(PanelButtonRow& row, int index) {
    // The old button goes first, so that each early return leaves the row without one. Callers see
    // this as a null result.
    row.button.reset();
    const DrawTarget& r = region(row.region);
    const int32_t picture = rowPicture(row, kind, layout);
    if (isEmpty(r) || picture < 0) return nullptr;
    auto b = std::make_unique<Button>(picture, picture + 1, int16_t(r.left), int16_t(r.top));
    row.x = int16_t(r.left);
    row.y = int16_t(r.top);
    // The font is set before the caption is drawn, since drawCaption is given none.
    fontSet(row.font);
    const int32_t release = row.region + kPanelCodeBase;
    // Rows 0 to 10 have different codes for press and release, each a base plus the region number;
    // later rows use the release code for both. createButton replaces these codes for the spy-cam
    // rows.
    b->setCodes(index <= kLastPressRow ? kPressCodeBase + row.region : release, release);
    uint32_t flags = kPanelButtonFlags;
    if (index == kRowEndTurn) flags |= kEndTurnFlag;
    if (index >= kFirstToggleRow) flags |= kToggleFlag;
    b->setFlags(flags);
    drawPanelCaption(*b, rowCaption(index, row, kind), row.margins[kind][0], row.margins[kind][1],
                     index == kRowEndTurn);
    // The row owns the button; the returned pointer lasts only until the row's button is reset or
    // replaced.
    row.button = std::move(b);
    return row.button.get();
}

void ControlPanel::createButtons(bool withEndTurnAndPause) {
    for (int index = 0; index < kPanelButtonRows; ++index) {
        PanelButtonRow& row = gPanelButtons[index];
        row.button.reset();
        if ((index == kRowEndTurn || index == kRowPause) && !withEndTurnAndPause) continue;
        // The reset above has already dropped any old spy-cam button, so after this call those
        // rows stay empty until show creates them.
        if (isSpyCamRow(index)) continue;
        if (isEmpty(region(row.region))) continue;
        if (index == kRowEndTurn && realTimePlay()) continue;
        Button* b = makeRowButton(row, index);
        if (!b) continue;
        b->create(region(row.region).window);
        b->disable(true);
        b->setEnabled(true, true);
    }
}

// Makes a single row's button with the spy-cam rules for codes and flags. It does nothing if the
// row has no region or no picture in this kind.
void ControlPanel::createButton(int index) {
    if (index < 0 || index >= kPanelButtonRows) return;
    PanelButtonRow& row = gPanelButtons[index];
    Button* b = makeRowButton(row, index);
    if (!b) return;
    const int32_t release = row.region + kPanelCodeBase;
    // Rows other than the slots and the cycle row keep -1 as their press code and act on release
    // alone.
    b->setCodes(-1, release);
    if (index >= kRowFirstSpyCamSlot && index <= kRowLastSpyCamSlot) {
        b->setCodes(release, release);
        b->clearDisabledImages();
        // Forgets the remembered state, so that a later enableButtons does not press a freshly
        // made slot button.
        row.pressed = 0;
        b->setFlags(kSpyCamSlotFlags);
    } else if (index == kRowCycle) {
        b->setCodes(release, release);
        b->setFlags(kCycleFlags);
    }
    b->create(region(row.region).window);
    // A slot not in use still gets its button, but disabled.
    if (index >= kRowFirstSpyCamSlot && index <= kRowLastSpyCamSlot && !slotInUse(index))
        b->disable(true);
    else
        b->setEnabled(true, true);
}

// Builds the buttons of the team-button layout, using the kind 2 pictures and margins.
void ControlPanel::createTeamButtons() {
    for (int index = 0; index < kPanelTeamRows; ++index) {
        PanelButtonRow& row = gPanelTeamButtons[index];
        row.button.reset();
        const DrawTarget& r = region(row.region);
        const int32_t picture = row.pictures[2];
        if (isEmpty(r) || picture < 0) continue;
        auto b = std::make_unique<Button>(picture, picture + 1, int16_t(r.left), int16_t(r.top));
        row.x = int16_t(r.left);
        row.y = int16_t(r.top);
        fontSet(row.font);
        b->setCodes(row.region + kPanelTeamCodeBase, row.region + kPanelTeamCodeBase);
        b->setFlags(kTeamButtonFlags);
        const char* caption = row.caption;
        // A row without a caption of its own shows the clan name of a team. Such rows must come
        // after the first kPlayerTeamCount ones, since that count is subtracted to get the team:
        // row kPlayerTeamCount + 1 shows team 1. A clan outside 0 to 9 falls back to the first
        // name.
        if (!caption) {
            const int clan = gTeams[index - kPlayerTeamCount].clan;
            caption = kClanNames[clan >= 0 && clan < 10 ? clan : 0];
        }
        drawPanelCaption(*b, caption, row.margins[2][0], row.margins[2][1], false);
        b->create(r.window);
        b->disable(true);
        b->setEnabled(true, true);
        // Rows and teams share their numbers here, so the local team's own button starts out
        // pressed.
        if (index == gLocalTeam) b->setPressed(true);
        row.button = std::move(b);
    }
}

void ControlPanel::createPanelWindow(int n) {
    if (n < 0 || n >= kPanelWindowCount) return;
    PanelWindow& w = windows[n];
    // Deleting first leaves the slot blank if the region turns out to be empty.
    deleteWindow(w);
    const DrawTarget& r = region(kPanelWindowRegions[n]);
    if (isEmpty(r)) return;
    const int32_t width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    w.x = int16_t(r.left);
    w.y = int16_t(r.top);
    w.saved = ImageBuffer(int16_t(r.left), int16_t(r.top), int16_t(width), int16_t(height));
    // Grabbed before the window exists, so the image holds the background beneath it. Text and
    // knobs are erased later by drawing this image again.
    w.saved.grab(wholeScreen());
    w.libraryWindow = windowCreate(r.left, r.top, width, height, 0, kPanelWindowFlags);
    // On failure the saved image stays but the window number is 0, which makes drawInfoText and
    // drawKnob do nothing and GetPanelWindowRegion fall back to the layout region.
    if (w.libraryWindow <= 0) {
        w.libraryWindow = 0;
        return;
    }
    // The target is in window coordinates with the window's own pitch, so a screen position needs
    // w.x and w.y taken off before it is used here.
    w.target = DrawTarget{0, 0, width - 1, height - 1, int16_t(width), w.libraryWindow,
                          windowGetBuffer(w.libraryWindow)};
    w.saved.drawAt(w.target, 0, 0);
}

void ControlPanel::createDecorations() {
    const RlePicture picture{static_cast<const uint8_t*>(GetResourceData(panelPicture)),
                             GetResourceDataSize(panelPicture)};
    for (int piece = 0; piece <= kLastPanelPiece; ++piece) {
        decorations[piece].reset();
        // The last piece appears only in turn play outside the team-button layout.
        if (piece == kLastPanelPiece && (realTimePlay() || layout == kLayoutWithTeamButtons)) continue;
        const DrawTarget& r = region(kDecorationRegions[piece]);
        if (isEmpty(r)) continue;
        auto b = std::make_unique<Button>(int16_t(r.left), int16_t(r.top), int16_t(r.right - r.left + 1),
                                          int16_t(r.bottom - r.top + 1));
        b->setFlags(kPanelButtonFlags);
        b->create(r.window);
        // The panel picture becomes the button's disabled image, so the button has to be disabled
        // afterwards to show it. If the resource is missing, the piece keeps its place without
        // that picture.
        if (picture.data) b->scaleDisabledImage(picture);
        b->disable(true);
        decorations[piece] = std::move(b);
    }
}

void ControlPanel::createAll() {
    if (kind == 2) {
        createTeamButtons();
        // The value 2 tells enableButtons and disableButtons to handle the team buttons too; 1
        // means the ordinary rows only, and 0 a hidden panel.
        shown = 2;
    } else {
        createButtons(true);
        shown = 1;
    }
    buttonsEnabled = 1;
    // Covers the windows up to and including the minimap; show makes the spy-cam zoom window
    // itself.
    for (int n = 0; n < kPanelWindowMinimap + 1; ++n) createPanelWindow(n);
    nameStrip.reset();
    const DrawTarget& strip = region(kRegionSpyCamWindow);
    if (isEmpty(strip)) return;
    const PanelWindow& over = windows[kPanelWindowSpyCam];
    const int16_t width = int16_t(strip.right - strip.left + 1);
    // On the spy-cam window the strip sits at 0, 0 because its place is relative to that window;
    // without one it lies on the screen at the region's corner. The create call below must choose
    // its window by the same test.
    if (over.libraryWindow)
        nameStrip = std::make_unique<Button>(int16_t(0), int16_t(0), width, kNameStripHeight);
    else
        nameStrip = std::make_unique<Button>(int16_t(strip.left), int16_t(strip.top), width, kNameStripHeight);
    // Its release renames the selected unit.
    nameStrip->setReleaseHandler([](int32_t, int32_t) { StartUnitRename(); }, 0);
    nameStrip->create(over.libraryWindow ? over.libraryWindow : strip.window);
}

void ControlPanel::show(bool on) {
    if (gMessagePopupShown) HideMessagePopup();
    if (!on) {
        // Turning the controls off also puts back the layout's uncovered and popup regions, then
        // has the map view drawn again where the controls stood.
        removeSpyCamControls();
        region(kRegionUncoveredView) = savedRegion(layout, kRegionUncoveredView);
        region(kRegionPopup) = savedRegion(layout, kRegionPopup);
        InvalidateMapView();
        return;
    }
    for (int i = 0; i < kGroupPieces; ++i) {
        DrawTarget& piece = region(kRegionFirstGroupPiece + i);
        // Pieces 90 to 93 take their rectangles from regions 98 to 101. These slots are empty
        // while the spy cam is hidden.
        piece = region(kRegionFirstGroupSource + i);
        std::unique_ptr<Button>& d = decorations[kFirstSpyCamDecoration + i];
        d.reset();
        if (isEmpty(piece)) continue;
        // The button takes its picture's size, so that the library never reads past the
        // picture for a region larger than it.
        const int32_t picture = kSpyCamDecorations[layout][i];
        d = std::make_unique<Button>(picture, picture, int16_t(piece.left), int16_t(piece.top));
        d->setFlags(kPanelButtonFlags);
        d->create(piece.window);
        d->disable(true);
    }
    // The slider's regions must be filled before its window is created and its knob drawn, since
    // both look them up and give up on an empty one.
    region(kRegionSpyCamZoomSlider) = region(kRegionSpyCamZoomSliderSource);
    region(kRegionSpyCamZoomTrack) = region(kRegionSpyCamZoomTrackSource);
    createPanelWindow(kPanelWindowSpyCamZoom);
    // Starts the knob at the top value, which is the left or upper end of the track.
    drawSliderKnob(kZoomTop);
    // Each row region takes the source with the same offset: 63 from 106, up to 74 from 117. The
    // buttons below are placed by these regions and would not be made without them.
    for (int n = kRegionFirstSpyCamRow; n <= kRegionLastSpyCamRow; ++n)
        region(n) = region(kRegionFirstSpyCamSource + n - kRegionFirstSpyCamRow);
    for (int row : {8, 9, 10}) createButton(row);
    for (int row = kRowFirstSpyCamSlot; row <= kRowCycle; ++row) createButton(row);
    region(kRegionPopup) = region(kRegionUncoveredWithGroups);
}

void ControlPanel::removeSpyCamControls() {
    // Emptying the regions, and not just dropping the buttons, keeps makeRowButton from building
    // them again while the spy cam is hidden.
    for (int n = kRegionFirstSpyCamRow; n <= kRegionLastSpyCamRow; ++n) makeEmpty(region(n));
    for (int row = 0; row < kPanelButtonRows; ++row)
        if (isSpyCamRow(row)) gPanelButtons[row].button.reset();
    deleteWindow(windows[kPanelWindowSpyCamZoom]);
    makeEmpty(region(kRegionSpyCamZoomSlider));
    makeEmpty(region(kRegionSpyCamZoomTrack));
    for (int i = 0; i < kGroupPieces; ++i) {
        decorations[kFirstSpyCamDecoration + i].reset();
        makeEmpty(region(kRegionFirstGroupPiece + i));
    }
}

void ControlPanel::deleteButtons() {
    for (PanelButtonRow& row : gPanelButtons) row.button.reset();
    for (PanelButtonRow& row : gPanelTeamButtons) row.button.reset();
}

void ControlPanel::deleteWindows() {
    for (PanelWindow& w : windows) deleteWindow(w);
}

void ControlPanel::hide() {
    if (!shown) return;
    // The strip may be a button on the spy-cam window, so it goes before deleteWindows removes
    // that window.
    nameStrip.reset();
    removeSpyCamControls();
    deleteButtons();
    deleteWindows();
    for (auto& d : decorations) d.reset();
    shown = 0;
    buttonsEnabled = 0;
}

void ControlPanel::hideAll() { hide(); }

void ControlPanel::release() {
    hide();
    // hide returns early when the panel is not shown, so decorations made without createAll are
    // dropped here.
    for (auto& d : decorations) d.reset();
    backdrop.clear();
    // clear alone would keep the capacity; this asks for the memory back.
    backdrop.shrink_to_fit();
    backdropWidth = backdropHeight = 0;
}

// Turns the whole panel back on after disableButtons and returns true only if the state changed.
// Spy-cam rows that rowMayBeEnabled refuses stay off.
bool ControlPanel::enableButtons() {
    if (buttonsEnabled || !shown) return false;
    for (int index = 0; index < kPanelButtonRows; ++index) {
        PanelButtonRow& row = gPanelButtons[index];
        if (!row.button || !rowMayBeEnabled(index)) continue;
        // The look comes from the row's remembered state, so a press recorded while the panel was
        // off shows now.
        row.button->setPressed(row.pressed != 0);
        row.button->setEnabled(true, true);
    }
    if (shown == 2) {
        for (PanelButtonRow& row : gPanelTeamButtons) {
            if (!row.button) continue;
            row.button->setPressed(row.pressed != 0);
            row.button->setEnabled(true, true);
        }
    }
    buttonsEnabled = 1;
    return true;
}

// Leaves the remembered pressed states alone, which is what lets enableButtons put them back.
bool ControlPanel::disableButtons() {
    if (!buttonsEnabled) return false;
    for (PanelButtonRow& row : gPanelButtons)
        if (row.button) row.button->setEnabled(false, true);
    if (shown == 2)
        for (PanelButtonRow& row : gPanelTeamButtons)
            if (row.button) row.button->setEnabled(false, true);
    buttonsEnabled = 0;
    return true;
}

// Has no effect while the panel as a whole is disabled, so one row cannot come alive behind
// disableButtons. It does not consult rowMayBeEnabled; that is left to the caller.
void ControlPanel::enableButton(int row) {
    if (!buttonsEnabled || row < 0 || row >= kPanelButtonRows || !gPanelButtons[row].button) return;
    gPanelButtons[row].button->setEnabled(true, true);
}

void ControlPanel::disableButton(int row) {
    if (!buttonsEnabled || row < 0 || row >= kPanelButtonRows || !gPanelButtons[row].button) return;
    gPanelButtons[row].button->setEnabled(false, true);
}

void ControlPanel::drawInfoText(int n, const char* text, Pixel colour, int font) {
    if (!shown || n < 0 || n >= kPanelWindowCount || !text) return;
    PanelWindow& w = windows[n];
    if (!w.libraryWindow || !w.target.pixels) return;
    // Puts the saved background back first, which erases the text drawn before.
    w.saved.drawAt(w.target, 0, 0);
    fontSet(font);
    // The target's edges are inclusive, so adding 1 passes the full width and height.
    DrawTextInBox(w.target.pixels, w.target.pitch, text, 0, 0, w.target.right + 1, w.target.bottom + 1, colour, true,
                  true);
    windowDraw(w.libraryWindow);
}

// ---------------------------------------------------------------------------------------
// Sliders and the view

namespace {

struct Track {
    bool horizontal = false;
    int32_t length = 0;
};

Track trackOf(const DrawTarget& t) {
    Track track;
    // A square track counts as vertical.
    track.horizontal = (t.bottom - t.top) < (t.right - t.left);
    // The distance between the first and last pixel, not their count, so that the last pixel
    // stands for the full range.
    track.length = track.horizontal ? t.right - t.left : t.bottom - t.top;
    return track;
}

/** The offset of a point along the track, the point clamped into it. */
int32_t offsetAlong(const DrawTarget& t, const Track& track, int32_t x, int32_t y) {
    // std::clamp needs ordered bounds; the inner max provides them even for an inverted track.
    return track.horizontal ? std::clamp(x, t.left, std::max(t.left, t.right)) - t.left
                            : std::clamp(y, t.top, std::max(t.top, t.bottom)) - t.top;
}

}  // namespace

// Places a knob for a value by the inverse of the sum in SliderValueInRegion and SliderValueAt.
// The value is clamped to the range first, so the knob stays on its track.
void ControlPanel::drawKnob(int n, int trackRegion, int32_t picture, int32_t value, int32_t top, int32_t range) {
    PanelWindow& w = windows[n];
    const DrawTarget* track = GetLayoutRegion(trackRegion);
    if (!w.libraryWindow || !w.target.pixels || !track || isEmpty(*track)) return;
    const Track t = trackOf(*track);
    const int32_t clamped = std::clamp(value, top - range, top);
    // For a zoom track 140 long, value 18 gives (32 - 18) * 140 / 28 = 70, the middle.
    const int32_t along = (top - clamped) * t.length / range;
    int32_t x = t.horizontal ? track->left + along : (track->left + track->right) / 2;
    int32_t y = t.horizontal ? (track->top + track->bottom) / 2 : track->top + along;
    // The track region is in screen coordinates, while the window's target starts at 0, 0.
    x -= w.x;
    y -= w.y;
    // Erases the knob at its old place.
    w.saved.drawAt(w.target, 0, 0);
    if (picture >= 0) DrawImageResourceAt(picture, x, y, true, &w.target);
    windowDraw(w.libraryWindow);
}

void ControlPanel::drawSliderKnob(int value) {
    drawKnob(kPanelWindowSpyCamZoom, kRegionSpyCamZoomTrack, kSpyCamZoomKnobs[kind], value, kZoomTop, kZoomRange);
}

// Draws the main zoom knob, but first recomputes the limits of the view's centre, even with the
// panel hidden. centerViewOn depends on them.
void ControlPanel::drawSecondSliderKnob(int value) {
    // The last world pixel: 100 squares give 6399. The 16-bit field holds at most 512 squares,
    // which give 32767.
    mapMaxX = int16_t(gMapWidth * kWorldPixelsPerSquare - 1);
    mapMaxY = int16_t(gMapHeight * kWorldPixelsPerSquare - 1);
    const int64_t scale = gMainView.scale;
    // With a scale of 65536, a left margin of 320 keeps the centre at 320 or more, and a right
    // margin of 319 on a map ending at 6399 keeps it at 6080 or less. The product is 64-bit so
    // that it cannot overflow before the shift.
    minCentreX = int32_t(marginLeft * scale >> kFixedShift);
    minCentreY = int32_t(marginTop * scale >> kFixedShift);
    maxCentreX = mapMaxX - int32_t(marginRight * scale >> kFixedShift);
    maxCentreY = mapMaxY - int32_t(marginBottom * scale >> kFixedShift);
    if (shown) drawKnob(kPanelWindowZoom, kRegionZoomTrack, kZoomKnobs[layout], value, kZoomTop, kZoomRange);
}

void ControlPanel::drawThirdSliderKnob(int value) {
    drawKnob(kPanelWindowTilt, kRegionTiltTrack, kTiltKnobs[layout], value, kTiltTop, kTiltRange);
}

// Decodes the part of the background picture lying under the map view into the backdrop. The
// reloaded flag is set even when there was nothing to decode.
void ControlPanel::drawPicture() {
    const RlePicture picture{static_cast<const uint8_t*>(GetResourceData(backgroundPicture)),
                             GetResourceDataSize(backgroundPicture)};
    const DrawTarget& view = region(kRegionMapView);
    if (picture.data && !backdrop.empty() && !isEmpty(view))
        DecodePictureBlock(picture, backdrop.data(), view.left, view.top, backdropWidth, backdropHeight);
    backdropReloaded = true;
}

// Moves the main view to a world point: clamps the centre, works out the world edges, clips to the
// map, refreshes the backdrop if needed, draws the terrain and then records the visible squares.
void ControlPanel::centerViewOn(int32_t x, int32_t y) {
    MapViewState& v = gMainView;
    // Crossed limits (a map smaller than the uncovered view): the lower limit, then the upper.
    if (x < minCentreX) x = minCentreX;
    if (x > maxCentreX) x = maxCentreX;
    if (y < minCentreY) y = minCentreY;
    if (y > maxCentreY) y = maxCentreY;
    v.clipLeft = 0;
    v.clipTop = 0;
    v.clipRight = int16_t(v.width - 1);
    v.clipBottom = int16_t(v.height - 1);
    const int64_t scale = v.scale;
    // World edges of the view, not yet limited to the map. For a view 640 wide at scale 65536
    // centred on x = 100, left is 100 - 320 = -220 and right is 100 + 319 = 419.
    int32_t left = x - int32_t(v.centreViewX * scale >> kFixedShift);
    int32_t top = y - int32_t(v.centreViewY * scale >> kFixedShift);
    int32_t right = x + int32_t((v.width - v.centreViewX - 1) * scale >> kFixedShift);
    int32_t bottom = y + int32_t((v.height - v.centreViewY - 1) * scale >> kFixedShift);
    // The new centre is stored before the clipping below, which passes v to WorldToViewX and
    // WorldToViewY.
    v.centreX = int16_t(x);
    v.centreY = int16_t(y);
    backdropReloaded = false;
    bool reload = false;
    if (left < 0) {
        // The backdrop is decoded again only when the view reaches farther past the map than last
        // time: going from -100 to -120 reloads, going back to -80 does not.
        reload |= left < previousLeft;
        // The clip starts at the map's first pixel, so the strip before it is left to the
        // backdrop.
        v.clipLeft = int16_t(std::max(0, WorldToViewX(v, 0)));
    }
    if (top < 0) {
        reload |= top < previousTop;
        v.clipTop = int16_t(std::max(0, WorldToViewY(v, 0)));
    }
    if (right > mapMaxX) {
        reload |= right > previousRight;
        v.clipRight = int16_t(std::min<int32_t>(v.width - 1, WorldToViewX(v, mapMaxX)));
    }
    if (bottom > mapMaxY) {
        reload |= bottom > previousBottom;
        v.clipBottom = int16_t(std::min<int32_t>(v.height - 1, WorldToViewY(v, mapMaxY)));
    }
    // Stored unclamped and on every call, because the next call compares how far beyond the map
    // the view reaches.
    previousLeft = left;
    previousTop = top;
    previousRight = right;
    previousBottom = bottom;
    if (reload) drawPicture();
    // From here on the edges are limited to the map, for the terrain and the square search. The
    // inner max keeps the clamp's bounds ordered.
    left = std::clamp<int32_t>(left, 0, std::max<int32_t>(0, mapMaxX));
    top = std::clamp<int32_t>(top, 0, std::max<int32_t>(0, mapMaxY));
    right = std::clamp<int32_t>(right, 0, std::max<int32_t>(0, mapMaxX));
    bottom = std::clamp<int32_t>(bottom, 0, std::max<int32_t>(0, mapMaxY));
    const Rect widened{std::max(0, left - kTileMargin), std::max(0, top - kTileMargin),
                       std::min<int32_t>(mapMaxX, right + kTileMargin), std::min<int32_t>(mapMaxY, bottom + kTileMargin)};
    DrawMapTiles(widened, false);
    int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    FindViewEdgeSquare(Rect{left, top, right, bottom}, &firstColumn, &firstRow, &lastColumn, &lastRow);
    // The bounds grow outwards to whole squares: a first column of 3 starts at 192 and a last
    // column of 9 ends at 10 * 64 - 1 = 639.
    v.left = std::min(left, firstColumn * kWorldPixelsPerSquare);
    v.top = std::min(top, firstRow * kWorldPixelsPerSquare);
    v.right = std::max(right, (lastColumn + 1) * kWorldPixelsPerSquare - 1);
    v.bottom = std::max(bottom, (lastRow + 1) * kWorldPixelsPerSquare - 1);
    v.squareLeft = int16_t(firstColumn);
    v.squareTop = int16_t(firstRow);
    v.squareRight = int16_t(lastColumn);
    v.squareBottom = int16_t(lastRow);
    RedrawMapView();
}

// ---------------------------------------------------------------------------------------
// Free functions

void SetPanelButtonPressed(int row, bool on) {
    if (row < 0 || row >= kPanelButtonRows) return;
    // Remembered even when the row has no button or the panel is disabled, so that enableButtons
    // can show it later.
    gPanelButtons[row].pressed = on ? 1 : 0;
    if (gPanelButtons[row].button) gPanelButtons[row].button->setPressed(on);
}

void SetPanelButtonEnabled(int row, bool on) {
    if (on)
        gControlPanel.enableButton(row);
    else
        gControlPanel.disableButton(row);
}

// Enables the End Turn button and sets its look. The row's remembered state is not changed, so a
// later enableButtons goes back to that one.
void PressPanelToggle(bool on) {
    Button* b = gPanelButtons[kRowEndTurn].button.get();
    if (!b) return;
    b->disable(false);
    b->setEnabled(true, true);
    b->setPressed(on);
}

void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font) {
    gControlPanel.drawInfoText(field, text, Pixel(colour), font);
}

void PressPanelToggle(int team, bool pressed) {
    if (team == gLocalTeam) PressPanelToggle(pressed);
}

void DisableUnitNameButton() {
    if (Button* strip = gControlPanel.nameStrip.get()) strip->disable(true);
    // Runs even without a strip, so a rename in progress ends in either case.
    CloseUnitRename();
}

void EnableUnitNameButton() {
    if (Button* strip = gControlPanel.nameStrip.get()) strip->setEnabled(true, true);
}

void ShowMinimapInPanel() {
    DrawTarget* minimap = GetPanelWindowRegion(kPanelWindowMinimap);
    if (!minimap || minimap->left < 0 || !minimap->pixels || !gMinimapImage) return;
    CopyBlockToTarget(*minimap, 0, 0, gMinimapImage, kMinimapSize, kMinimapSize, kMinimapSize);
    // The rectangle's edges are inclusive, hence the - 1, and are relative to the window named in
    // the same target.
    windowDrawRect(minimap->window, ScreenRect{minimap->left, minimap->top, minimap->left + kMinimapSize - 1,
                                               minimap->top + kMinimapSize - 1});
}

// Callers must take the window and the coordinates from the same result: with its own window the
// target starts at 0, 0, otherwise it is the screen region of the layout. A bad number gives null.
DrawTarget* GetPanelWindowRegion(int n) {
    if (n < 0 || n >= kPanelWindowCount) return nullptr;
    PanelWindow& w = gControlPanel.windows[n];
    if (w.libraryWindow) return &w.target;
    return GetLayoutRegion(kPanelWindowRegions[n]);
}

void DrawPanelWindow(int n, const DrawTarget& target) {
    if (n < 0 || n >= kPanelWindowCount) return;
    const PanelWindow& w = gControlPanel.windows[n];
    w.saved.drawAt(target, 0, 0);  // the target starts at the window's corner
    RefreshPanelRipple(n);
}

void DrawPanelWindowPart(int n, const DrawTarget& target, const Rect& rect) {
    if (n < 0 || n >= kPanelWindowCount) return;
    const ImageBuffer& saved = gControlPanel.windows[n].saved;
    Rect part;
    // The rectangles here are half open, unlike the layout regions: a part from 10 to 30 on an
    // image 20 wide becomes 10 to 20, ten pixels. Nothing is copied without a saved image or an
    // overlap.
    if (!saved.pixels() || !IntersectRects(part, rect, Rect{0, 0, saved.width(), saved.height()})) return;
    CopyBlockToTarget(target, part.left, part.top, saved.pixels() + ptrdiff_t(part.top) * saved.width() + part.left,
                      part.right - part.left, part.bottom - part.top, saved.width());
    RefreshPanelRipple(n);
}

void RefreshPanelRipple(int n) {
    if (n < 0 || n >= kPanelWindowCount) return;
    if (RippleEffect* ripple = gControlPanel.windows[n].ripple) ripple->restore();
}

void StepPanelRipples() {
    int32_t x = 0, y = 0;
    bool read = false;
    int buttons = 0;
    for (PanelWindow& w : gControlPanel.windows) {
        if (!w.ripple) continue;
        // The pointer is read once, at the first window with a ripple, so all ripples of a pass
        // see the same position and no read happens without one.
        if (!read) {
            ReadPointerForRipples(&x, &y, &buttons);
            read = true;
        }
        // The pointer is moved into window coordinates, and the window is redrawn only when the
        // step reports a change.
        if (w.ripple->step(x - w.x, y - w.y, buttons, 0) && w.libraryWindow) {
            const Rect changed = w.ripple->changedRect();
            windowDrawRect(w.libraryWindow, ScreenRect{changed.left, changed.top, changed.right, changed.bottom});
        }
    }
}

// Turns a screen point into a zoom value from 32 down to 4 on the track the caller names. On a
// track 140 long, an offset of 70 gives 32 - 70 * 28 / 140 = 18. A missing, empty or zero-length
// track gives the top value, which also avoids a division by zero.
int SliderValueInRegion(int32_t x, int32_t y, int trackRegion) {
    const DrawTarget* t = GetLayoutRegion(trackRegion);
    if (!t || isEmpty(*t)) return kZoomTop;
    const Track track = trackOf(*t);
    if (track.length <= 0) return kZoomTop;
    return kZoomTop - offsetAlong(*t, track, x, y) * kZoomRange / track.length;
}

// The same for the tilt track, from 45 down to 0: offset 30 on a track 90 long gives 45 - 30 * 45
// / 90 = 30.
int SliderValueAt(int32_t x, int32_t y) {
    const DrawTarget* t = GetLayoutRegion(kRegionTiltTrack);
    if (!t || isEmpty(*t)) return kTiltTop;
    const Track track = trackOf(*t);
    if (track.length <= 0) return kTiltTop;
    return kTiltTop - offsetAlong(*t, track, x, y) * kTiltRange / track.length;
}
