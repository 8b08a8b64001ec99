// The teams' saved views, the focus unit, the view's centring, Lock Scan Range and the
// rebuilding of the game screen (with a load in place).
#include "session/turnflow/teamview.h"

#include <cstdio>

#include "ai/aifrontend.h"
#include "core/localrandom.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/teamdata.h"
#include "session/turnflow/displaytoggles.h"
#include "session/input/gameinput.h"
#include "session/game/gametick.h"
#include "session/mapview/mapframe.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "session/mapview/spycam.h"
#include "session/screen/viewcontrol.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/messagebox.h"
#include "ui/sessionlinks.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/placement.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unittype.h"
#include "session/screen/selection.h"

namespace {

/** The saved view's fields. */
constexpr int kSavedZoom = 0, kSavedTilt = 1, kSavedCentreX = 2, kSavedCentreY = 3;
constexpr int kSpyCamRow = 38, kSpyCamCycleRow = 37, kLockScanRow = 20;
constexpr int kScanRow = 17, kRangeRow = 16;
/** The order the restored options are set in: the plain ones, then those with extra work. */
constexpr int kRestoreOrder[] = {11, 12, 13, 14, 19, 15, 16, 17, 18, 21, 22};
constexpr int kTurnInfoField = 3;
constexpr int32_t kLoadedZoom = 4;
constexpr int kAlienLayoutFirst = 3;
constexpr int32_t kMusicFirst = 3194, kMusicLast = 3200;
constexpr int32_t kAlienMusicFirst = 3204, kAlienMusicLast = 3209;

bool validTeam(int team) { return team >= 0 && team < kTeamSlotCount; }

/** Whether a saved focus unit is still in the game and alive. */
bool stillThere(const UNITINFO* unit) {
    // The lookup by id must give back this very object, so a unit that has left the game, or
    // another one now found under its id, does not count.
    return unit && unit->hits != 0 && gUnitsById.findUnit(unit->id) == unit;
}

void playGameMusic() {
    const bool alien = gControlPanel.layout >= kAlienLayoutFirst;
    const int32_t first = alien ? kAlienMusicFirst : kMusicFirst, last = alien ? kAlienMusicLast : kMusicLast;
    // Both ends of the range are included: 3194 to 3200 gives a remainder by 7, so 0 to 6 is added
    // to the first number.
    gSoundManager.playMusic(first + LocalRandom() % (last - first + 1), true);
}

/** The spy cam of the team: its buttons and window as the team left them. */
void restoreSpyCam(int team) {
    TeamRecord& record = gTeams[team];
    // The cycle button is set from the record only while the spy cam is shown; otherwise it is
    // left as it stands.
    if (record.bookmarks_shown) {
        SetPanelButtonPressed(kSpyCamRow, true);
        SetPanelButtonPressed(kSpyCamCycleRow, record.bookmark_flag != 0);
    } else {
        SetPanelButtonPressed(kSpyCamRow, false);
    }
    ShowSpyCam(int16_t(team), record.current_bookmark);
}

}  // namespace

void SaveTeamView(int team) {
    if (!validTeam(team)) return;
    TeamRecord& record = gTeams[team];
    record.saved_selection = gSelectedUnit;
    record.saved_view[kSavedZoom] = int16_t(gMainView.zoom);
    record.saved_view[kSavedTilt] = gRequestedTilt;
    record.saved_view[kSavedCentreX] = int16_t(gMainView.centreX);
    record.saved_view[kSavedCentreY] = int16_t(gMainView.centreY);
    // Options are stored by their index, not by panel row. RestoreTeamView reads them through the
    // same index, so the two must stay in step.
    for (const DisplayToggle& t : kDisplayToggles) record.display_toggles[t.index] = *t.flag;
    record.view_setting = gControlPanel.layout;
}

void RestoreTeamView(int team) {
    if (!validTeam(team)) return;
    TeamRecord& record = gTeams[team];
    const int16_t* view = record.saved_view;
    SetMapView(kViewZoomAndTilt, view[kSavedZoom], view[kSavedTilt], true);
    // The flag is kept across the centring and put back, so that restoring a view does not change
    // whether a drag redraw is pending.
    const bool dragRedraw = gDragRedraw;
    const int32_t cx = view[kSavedCentreX], cy = view[kSavedCentreY];
    int32_t height = 0;
    // The saved centre is in map pixels and is divided down to a square for the test. A centre off
    // the map keeps height 0 and never reaches the ground height lookup.
    if (IsOnMap(cx / kPixelsPerSquare, cy / kPixelsPerSquare)) height = GetGroundHeight(int16_t(cx), int16_t(cy));
    CenterViewOnPoint(cx, cy, height);
    gDragRedraw = dragRedraw;
    restoreSpyCam(team);
    auto* unit = record.saved_selection.as<UNITINFO>();
    // A saved unit that died or left is replaced by the next unit after the current selection,
    // then by the team's fallback unit. Both searches go by gLocalTeam, so it must already be the
    // restored team. If neither finds one, the selection becomes null and the view stays on the
    // saved centre.
    if (!stillThere(unit)) {
        InvalidateMapView();
        unit = FindNextTeamUnit(gLocalTeam, gSelectedUnit.as<UNITINFO>(), true);
        if (!unit) unit = FindTeamFallbackUnit(gLocalTeam);
    }
    if (unit && !IsUnitInView(unit)) CenterViewOnPoint(unit->x, unit->y, unit->z);
    SelectUnit(unit);
    // The bytes are copied first because SetDisplayToggle writes to the local team's option block,
    // the same record when that team is restored. The loop then works from the saved values
    // whatever the setters store.
    uint8_t options[kDisplayToggleCount];
    for (int i = 0; i < kDisplayToggleCount; ++i) options[i] = record.display_toggles[i];
    for (int row : kRestoreOrder)
        if (const DisplayToggle* t = DisplayToggleOfRow(row)) SetDisplayToggle(row, options[t->index] != 0);
}

void CenterViewOnPoint(int32_t x, int32_t y, int32_t height) {
    int16_t px = int16_t(x), py = int16_t(y);
    // The projection changes px and py in place, moving the point to where its height makes it
    // appear. The view is then centred on that spot instead of the flat map position.
    ProjectPointToScreen(px, py, int16_t(height));
    SetMapView(kViewCentre, px, py, true);
}

void ShowSquareReadout(int x, int y) {
    // Squares count from 1 here and from 0 in ShowSquareInfo, so (5, 7) is looked up as (4, 6). A
    // zero would become -1, so (0, 7) just shows "0-7" with height "000".
    if (x == 0 || y == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%i-%i", x, y);
        ShowInfoLine(kInfoLineCoordinates, text);
        ShowInfoLine(kInfoLineHeight, "000");
        return;
    }
    ShowSquareInfo(x - 1, y - 1);
}

void SetLockScanRange(bool on) {
    gLockScanRange = on ? 1 : 0;
    SetPanelButtonPressed(kLockScanRow, on);
    // Switching off ends here: units already followed stay in the list and the Scan and Range
    // displays stay on.
    if (!on) return;
    auto* selected = gSelectedUnit.as<UNITINFO>();
    // The search of the list keeps a unit from being followed twice when the lock is set again.
    if (selected && selected->team != gLocalTeam && !gFollowedEnemyUnits.findNode(selected))
        gFollowedEnemyUnits.append(selected);
    // One circle display already on is taken as the player's choice and left alone; both come on
    // only when neither is shown.
    if (!gShowScanCircles && !gShowRangeCircles) {
        SetDisplayToggle(kScanRow, true);
        SetDisplayToggle(kRangeRow, true);
    }
    InvalidateMapView();
    if (gSpyCamShown) MarkSpyCamViewDirty();
}

void ToggleLockScanRange() { SetLockScanRange(gLockScanRange == 0); }

bool RestoreGameScreen(int slot) {
    ClearScreenRegion(0);
    bool loaded = false;
    if (slot > 0) {
        const int type = SaveFileType();
        // The loader checks the file first: a refused one leaves the game as it is.
        if (!CheckSavedGame(slot, type)) {
            // From here a refused slot is handled like a return without a load: the screen is
            // rebuilt around the running game and the result is false.
            slot = 0;
        } else {
            if (auto* selected = gSelectedUnit.as<UNITINFO>()) gSoundManager.playUnitSound(selected, 0, false);
            HideMessagePopup();
            gGameState = kGameStateLoading;
            ResetComputerPlayers();
            // The followed units belong to the world about to be replaced, so the list is emptied
            // before the load.
            gFollowedEnemyUnits.clear();
            gMainView.tilt = 0;
            gRequestedTilt = 0;
            ResetOutcome();
            if (!LoadGame(slot, type, !gRemotePlay, false)) {
                // The running game is gone: no empty world under a rebuilt screen.
                gGameState = kGameStateLeaving;
                return false;
            }
            loaded = true;
            if (gRemotePlay) RMT_AnnounceLoadedGame();
        }
    }
    if (loaded) playGameMusic();
    gControlPanel.rebuild();
    // After a load, zoom 4 and tilt 0 are only a starting view, replaced below by the one saved in
    // the local team's record. Without a load the current zoom and tilt are applied again.
    if (loaded)
        SetMapView(kViewZoomAndTilt, kLoadedZoom, 0, true);
    else
        SetMapView(kViewZoomAndTilt, gMainView.zoom, gRequestedTilt, true);
    GameTick(1);
    // Only a load needs the full restore, since selection, view and options otherwise still stand
    // in the globals. In that case just the spy cam is opened again.
    if (loaded) {
        RestoreTeamView(gLocalTeam);
    } else if (validTeam(gLocalTeam)) {
        ShowSpyCam(int16_t(gLocalTeam), gTeams[gLocalTeam].current_bookmark);
    }
    RefreshTurnPanel(gSelectedUnit.as<UNITINFO>());
    // The rebuilt panel's Power and Mining rows are blank until the team's stores are drawn.
    gDeferredUiUpdate.request(kDeferRefreshEconomy);
    char text[16];
    std::snprintf(text, sizeof text, "%i", int(gTurnNumber));
    DrawPanelInfoText(kTurnInfoField, text, 0, 0);
    gGameTimer.draw(false);
    return loaded;
}
