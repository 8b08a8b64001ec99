// The selected unit and what follows it: selecting a unit (its frame, panels, sounds and menus).
#include "session/screen/selection.h"

#include <algorithm>

#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "session/screen/unitpanel.h"
#include "session/screen/viewcontrol.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/unitpanels.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "ui/sessionlinks.h"
#include "session/turnflow/displaytoggles.h"
#include "session/turnflow/teamview.h"

namespace {

constexpr int32_t kSoundEventIdle = 1;
constexpr int32_t kSoundEventWorking = 8;
constexpr int32_t kStateWorking = 8;
constexpr int32_t kStateReady = 1;
constexpr int32_t kStateClearing = 2;
/** The game state of a team turn in play. */
constexpr int kTurnInPlay = kGameStateTurnInPlay;
constexpr int kPanelKindTeamButtons = 2;
/** The panel button of the "skip" toggle that auto-select releases. */
constexpr int kRowDone = 2;
/** The transports that open their activate menu when selected. */
constexpr int32_t kTransports[] = {48, 56, 61, 103, 106};
/** Regions of the panel windows that restore from their saved pictures. */
struct PanelRegion {
    int region;
    int window;
};
constexpr PanelRegion kPanelRegions[] = {{7, 8}, {8, 9}, {80, 5}, {81, 6}, {82, 7}};

UNITINFO* selected() { return gSelectedUnit.as<UNITINFO>(); }

bool isTransport(int32_t type) {
    for (int32_t t : kTransports)
        if (t == type) return true;
    return false;
}

/** The sound event a newly selected unit plays: its working sound while it works. */
int32_t selectionSoundEvent(const UNITINFO* u) {
    const bool building = (u->flags & kBuilding) != 0;
    if ((u->orders == ORDER_BUILD && (u->state == kStateWorking || u->state == kStateReady)) ||
        (u->orders == ORDER_CLEAR && u->state == kStateClearing))
        return kSoundEventWorking;
    if (u->flags & kStationary) {
        if (building && !(u->flags & kConstructorUnit)) return kSoundEventWorking;
        if (!building && (u->status & kStatusPowerOn)) return kSoundEventWorking;
    }
    return kSoundEventIdle;
}

bool anyLocalHuman() {
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (TeamKindOf(team) == kTeamLocalHuman) return true;
    return false;
}

/** Centres the view on the unit when it lies outside. */
void bringIntoView(UNITINFO* u) {
    if (u && !IsUnitInView(u)) SetMapView(kViewCentre, u->x, u->y, true);
}

UNITINFO* nextUnitToAct() {
    UNITINFO* next = FindNextTeamUnit(gLocalTeam, selected(), true);
    return next ? next : FindTeamFallbackUnit(gLocalTeam);
}

}  // namespace

void ClearScreenRegion(int region, uint16_t colour, int16_t flush) {
    DrawTarget* t = GetLayoutRegion(region);
    if (!t || t->left < 0 || !t->pixels) return;
    for (const PanelRegion& p : kPanelRegions) {
        if (p.region != region) continue;
        if (region == kRegionUnitPicture && gSpyCamShown) return;
        DrawTarget* w = GetPanelWindowRegion(p.window);
        if (!w || !w->pixels) return;
        gControlPanel.windows[p.window].saved.drawAt(*w, 0, 0);
        if (flush) windowDrawRect(w->window, ScreenRect{w->left, w->top, w->right, w->bottom});
        return;
    }
    // The whole screen's region ends at 640 x 480 (exclusive), the others at their last
    // pixel: the fill stops at the screen's edge either way.
    const int32_t right = std::min<int32_t>(t->right, kScreenWidth - 1);
    const int32_t bottom = std::min<int32_t>(t->bottom, kScreenHeight - 1);
    for (int32_t y = 0; y <= bottom - t->top; ++y)
        for (int32_t x = 0; x <= right - t->left; ++x) t->pixels[ptrdiff_t(y) * t->pitch + x] = colour;
    if (flush) windowDrawRect(t->window, ScreenRect{t->left, t->top, t->right, t->bottom});
}

void SelectUnit(UNITINFO* unit) {
    CloseUnitActionMenu(0, 1);
    CloseBuildMenus();
    if (UNITINFO* placing = gPlacementUnit.as<UNITINFO>()) {
        gPlacementUnit.release();
        RemoveUnit(placing);
    }
    UNITINFO* old = selected();
    if (old && old != unit) {
        old->invalidateScreenRects();
        gSoundManager.playUnitSound(old, 0, false);
    }
    gSelectedUnit = unit;
    RefreshMapOverlay();
    if (gControlPanel.shown) {
        if (unit && unit->team == gLocalTeam) EnableUnitNameButton();
        else DisableUnitNameButton();
    }
    // The selected-unit panel's own steps (the rename field closed, the unit's modes cleared
    // and its window drawn once, the unit windows cleared without a unit) while the panel is
    // up; without the panel the same steps here.
    if (!unit) {
        if (!SetSelectedUnit(nullptr)) {
            ClearScreenRegion(kRegionUnitPicture, gColorBlack, 1);
            ClearScreenRegion(kRegionUnitRows, gColorBlack, 1);
        }
        return;
    }
    const bool pressed = gPlayMode == kPlayTurnBased ? TeamKindOf(gTurnTeam) != kTeamLocalHuman
                                                     : gGameState != kTurnInPlay;
    PressPanelToggle(gTurnTeam, pressed);
    if (!SetSelectedUnit(unit)) {
        unit->targeting_mode = 0;
        unit->enter_mode = 0;
        unit->cursor = 0;
        ShowUnitInfo(unit);
    }
    unit->invalidateScreenRects();
    gSoundManager.playUnitSound(unit, selectionSoundEvent(unit), false);
    if (unit->group) unit->makeGroupLeader();
    if (unit->team != gLocalTeam) return;
    if ((unit->flags & kConstructorUnit) && (unit->flags & kMobileLandUnit))
        OpenBuildMenu(unit);
    else if (isTransport(unit->unit_type))
        OpenTransportActivateMenu(unit);
}

void RefreshTurnPanel(UNITINFO* unit) {
    if (!gControlPanel.enableButtons()) return;
    EnableUnitNameButton();
    if (gPlayMode != kPlayTurnBased) {
        PressPanelToggle(gTurnTeam, gGameState != kTurnInPlay);
    } else {
        const bool human = TeamKindOf(gTurnTeam) == kTeamLocalHuman;
        PressPanelToggle(gTurnTeam, !human);
        if (!human && unit) SelectUnit(unit);
    }
    if (gGameState == kGameStateTurnEnded && gPlayMode == 3) return;
    if ((TeamKindOf(gTurnTeam) == kTeamLocalHuman || !anyLocalHuman()) && unit) SelectUnit(unit);
    UpdateViewButtons();
}

void DisableUnitPanelButton() {
    if (gControlPanel.disableButtons()) DisableUnitNameButton();
}


void AdvanceAutoSelect(UNITINFO* unit) {
    if (!unit) return;
    if (gSettings.getInt(kSettingAutoSelect) == 0 || CanUnitStillAct(unit)) {
        RefreshTurnPanel(unit);
        return;
    }
    if (unit->orders == ORDER_AWAIT) unit->status |= kStatusSkipped;
    InvalidateMapView();
    UNITINFO* next = nextUnitToAct();
    if (next && !IsUnitInView(next)) CenterViewOnPoint(next->x, next->y, next->z);
    SelectUnit(next);
    RefreshTurnPanel(nullptr);
    SetPanelButtonPressed(kRowDone, false);
    if (UNITINFO* now = selected()) {
        CenterViewOnPoint(now->x, now->y, now->z);
    } else {
        InvalidateMapView();
        SelectUnit(nextUnitToAct());
    }
    if (gDoubledMinimap) CenterMinimapWindow(0);
}

UNITINFO* FindTeamFallbackUnit(int team) {
    if (UNITINFO* station = FindTeamMiningStation(team)) return station;
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits, &gBuildingUnits})
        if (UNITINFO* unit = FindActiveTeamUnitInList(team, *list)) return unit;
    return nullptr;
}

// The game screen is up while the control panel is shown: from the game start's panel until
// the end of the game session hides it. A selected unit removed meanwhile (fire, self-destruct,
// a game loaded over it) takes its menus and panel windows with it.
bool IsGameScreenUp() { return gControlPanel.shown != 0; }

void ClearPlacementUnit(UNITINFO* unit) {
    if (gPlacementUnit.get() == unit) gPlacementUnit.release();
}

UNITINFO* PlaceNewUnit(uint8_t team, int32_t unitType, int16_t x, int16_t y, uint16_t id) {
    if (unitType >= kFirstCreatureType && unitType <= kLastCreatureType) team = kAlienTeam;
    UNITINFO* unit = CreateUnit(unitType, team, x, y, 0, id, false).as<UNITINFO>();  // the lists hold it
    if (!unit) return nullptr;
    if (unitType > kFirstCreatureType && unitType <= kLastCreatureType && TeamKindOf(team) != kTeamRemoteHuman)
        unit->surveying = 1;  // the creature roams
    if (unitType == kMiningStation || unitType == kMaterialHarvester) unit->updateMiningRates();
    RecalculateTeamIncome(team);
    if (gControlPanel.kind != kPanelKindTeamButtons) {
        if (team == gLocalTeam) SelectUnit(unit);
        RecordUnitEvent(team, unit, unit, 2);
    }
    return unit;
}
