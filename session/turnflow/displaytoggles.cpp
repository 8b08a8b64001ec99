// The display options, the doubled minimap's window, Preferences and the screen layout.
#include "session/turnflow/displaytoggles.h"

#include <algorithm>
#include <cstdio>

#include "core/settings.h"
#include "multiplayer/placeholders.h"
#include "session/game/gameover.h"
#include "session/game/gametick.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "session/mapview/overlaycells.h"
#include "session/mapview/spycam.h"
#include "session/turnflow/teamview.h"
#include "session/screen/viewcontrol.h"
#include "ui/buildmenu.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/maparea.h"
#include "ui/sessionlinks.h"
#include "ui/settingsdialog.h"
#include "ui/transportmenu.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

// Keeps the on/off display options, the doubled minimap's window, Preferences and the screen
// layout in step with their globals. A panel press is matched to a row of this table, flipped, and
// handed to SetDisplayToggle, which writes the flag, the local team's copy and the button before
// starting the redraw the row needs. UpdateViewButtons goes the other way, from flags to buttons.
// Preferences and layout changes take the screen state down first, apply the new values, then
// refresh the panel.
const DisplayToggle kDisplayToggles[kDisplayToggleRowCount] = {
    {11, kToggleSurvey, &gShowSurvey, 3283},
    {12, kToggleStatus, &gShowStatus, 3277},
    {13, kToggleColors, &gShowTeamColors, 3278},
    {14, kToggleHits, &gShowHits, 3279},
    {15, kToggleFog, &gShowOverlay, 3279},
    {16, kToggleRange, &gShowRangeCircles, 3280},
    {17, kToggleScan, &gShowScanCircles, 3281},
    {18, kToggleGrid, &gShowGrid, 3282},
    {19, kToggleNames, &gShowNames, 3284},
    {21, kToggleDoubledMinimap, &gDoubledMinimap, 3279},
    {22, kToggleCombatOnly, &gCombatOnlyMinimap, 3279},
};

namespace {

constexpr int kFogRow = 15, kRangeRow = 16, kGridRow = 18, kDoubledRow = 21, kCombatRow = 22;
constexpr int kPreferencesRow = 6;
constexpr int kTurnInfoField = 3;
/** The minimap's window: half its side, its step when following, the last origin. */
constexpr int kMinimapHalf = kMinimapWindowSquares / 2;
constexpr int kMinimapFollowStep = 4;
constexpr int kMinimapFollowReach = 55;
constexpr int kMinimapLastOrigin = 56;
constexpr int32_t kMinGameSpeed = 1;

/** The whole main view (and the spy cam's) drawn anew, terrain included: the grid and the
 *  overlay cells are part of the terrain's picture, which dirty rectangles only copy. */
void redrawViews() {
    RedrawMapView();
    if (gSpyCamShown) MarkSpyCamViewDirty();
}

}  // namespace

// A linear search by row; the rows have gaps (there is no 20), so a row number can't index the
// table. Null for a row without a toggle.
const DisplayToggle* DisplayToggleOfRow(int row) {
    for (const DisplayToggle& t : kDisplayToggles)
        if (t.row == row) return &t;
    return nullptr;
}

void SetDisplayToggle(int row, bool on) {
    const DisplayToggle* t = DisplayToggleOfRow(row);
    if (!t) return;
    const uint8_t value = on ? 1 : 0;
    *t->flag = value;
    // The guard keeps a local team number past the slots from writing outside gTeams; the global
    // flag still changes.
    if (gLocalTeam < kTeamSlotCount) gTeams[gLocalTeam].display_toggles[t->index] = value;
    SetPanelButtonPressed(row, on);
    // The fog row leaves early and so skips redrawViews; the other rows all reach it.
    if (row == kFogRow) {
        ApplyFogSetting();
        return;
    }
    if (row == kRangeRow) SetRangeOverlay(on);
    if (row == kGridRow) UpdateAllOverlayCells();
    if (row == kDoubledRow || row == kCombatRow) gMinimapDirty = 1;
    redrawViews();
}

void PressDisplayToggle(int code) {
    // A panel button's code is its region's number past the panel's first code, not its row.
    const DisplayToggle* t = nullptr;
    for (const DisplayToggle& toggle : kDisplayToggles)
        if (gPanelButtons[toggle.row].region + kPanelCodeBase == code) t = &toggle;
    if (!t) return;
    // Any non-zero flag counts as on, so the press turns it off.
    const bool on = *t->flag == 0;
    PlayEffectSound(t->effect);
    SetDisplayToggle(t->row, on);
}

void UpdateViewButtons() {
    for (const DisplayToggle& t : kDisplayToggles) SetPanelButtonPressed(t.row, *t.flag != 0);
}

// With follow 0 the window is centred at once. Otherwise each axis moves at most one step a call:
// from origin 20, a centre at 75 is 55 away and gives 24, a centre at 20 gives 16, and one from 21
// to 74 leaves it alone.
void CenterMinimapWindow(int follow) {
    const int cx = gMainView.centreX / kPixelsPerSquare, cy = gMainView.centreY / kPixelsPerSquare;
    const auto place = [follow](int centre, int16_t& origin) {
        int o = origin;
        if (follow == 0) {
            o = centre - kMinimapHalf;
        } else if (centre <= o) {
            o -= kMinimapFollowStep;
        } else if (centre - o >= kMinimapFollowReach) {
            o += kMinimapFollowStep;
        }
        // Clamped while still an int: origin 2 stepping back gives -2, stored as 0.
        origin = int16_t(std::clamp(o, 0, kMinimapLastOrigin));
    };
    place(cx, gMinimapWindowX);
    place(cy, gMinimapWindowY);
    gMinimapDirty = 1;
}

void OpenPreferences() {
    SetPanelButtonPressed(kPreferencesRow, false);
    if (gControlPanel.disableButtons()) DisableUnitNameButton();
    TearDownGameScreen();
    RunGameSettingsDialog(gLocalTeam);
    RestoreGameScreen(0);
    // A speed below 1 (a hand-edited settings file) would stop real-time play.
    gGameSpeed = int16_t(std::max<int32_t>(gSettings.getInt(kSettingGameSpeed), kMinGameSpeed));
    // The scale is 16.16 fixed point: a setting of 16 at scale 0x8000 gives 8. The product is
    // widened to 64 bits so that it can't overflow before the shift.
    gKeyScrollStep = int16_t((int64_t(gSettings.getInt(kSettingQuickScroll)) * gMainView.scale) >> 16);
    if (gRemotePlay) {
        // Clamped before narrowing to a byte, and set before the settings are sent.
        gPlayMode = uint8_t(std::clamp<int32_t>(gSettings.getInt(kSettingPlayMode), kPlayTurnBased, kPlayRealTime));
        RMT_SendSettings();
    }
    const uint8_t allVisible = gSettings.getInt(kSettingAllVisible) != 0 ? 1 : 0;
    // Both sides are 0 or 1 here, so the maps are rebuilt only when the option really changed.
    if (allVisible != gAllSquaresVisible) RebuildTeamMaps(allVisible != 0, true);
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        const int32_t kind = gSettings.getInt(kSettingRedTeamPlayer + slot);
        // A kind outside the range is ignored and the team keeps its current one.
        if (kind >= kTeamNone && kind <= kTeamEliminated) gTeams[slot].kind = uint8_t(kind);
    }
    RefreshTurnPanel(gSelectedUnit.as<UNITINFO>());
}

void ApplyScreenLayout(int layout) {
    // Read before the menus are closed, since afterwards the answer would be lost and the menu
    // couldn't be reopened at the end.
    const bool buildMenuOpen = IsBuildMenuOpen();
    CloseBuildMenus();
    if (gLocalTeam < kTeamSlotCount) gTeams[gLocalTeam].view_setting = int16_t(layout);
    gControlPanel.switchLayout(layout);
    SetMapView(kViewZoomAndTilt, gMainView.zoom, gRequestedTilt, true);
    RestoreTeamView(gLocalTeam);
    if (gSpyCamShown) SetSpyCamView(kSpyCamZoom, int16_t(gOverlayView.zoom), 0, 1);
    GameTick(1);
    // Taken after the tick, so the panel and the build menu work with the selection as the tick
    // left it; it may be null.
    auto* selected = gSelectedUnit.as<UNITINFO>();
    RefreshTurnPanel(selected);
    char text[16];
    std::snprintf(text, sizeof text, "%i", int(gTurnNumber));
    DrawPanelInfoText(kTurnInfoField, text, 0, 0);
    gGameTimer.draw(false);
    if (buildMenuOpen && selected) OpenBuildMenu(selected);
    // The local team's own selected unit gets its panel redrawn with the frame's updates.
    if (selected && selected->team == gLocalTeam) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}
