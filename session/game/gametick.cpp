// The game tick: timers, view refresh and the logic pass at most every 41 ms, the modal
// loops' keep-alive and the cheat penalty.
#include "session/game/gametick.h"
#include "session/game/worldload.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"

#include "ai/aifrontend.h"
#include "ai/taskmanager.h"
#include "core/ticks.h"
#include "media/unitvoices.h"
#include "multiplayer/placeholders.h"
#include "session/game/gametimer.h"
#include "session/screen/viewcontrol.h"
#include "ui/dirtyrects.h"
#include "session/game/teamturn.h"
#include "ui/gamescreen.h"
#include "ui/controlpanel.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orderstate.h"
#include "world/orders.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitlists.h"

ViewRefreshRequests gViewRequests;
uint8_t gInBackgroundTick = 0;
uint8_t gCheatPenalty = 0;
uint8_t gCheatPenaltyTeam = 0;
uint32_t gLastAutosaveTick = 0;
bool gInLogicPass = false;

namespace {

bool gSliceAlternation = false;

/** Ticks the turn timer, else the pause timer; true when either changed. */
bool tickTimers() {
    if (gGameTimer.tick()) return true;
    return gPauseTimer.tick();
}

bool everyPresentTeamEnded() {
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        const uint8_t kind = gTeams[team].kind;
        if (kind != kTeamNone && kind != kTeamEliminated && !gTeams[team].turn_ended) return false;
    }
    return true;
}

void realTimeAutosave() {
    if (gGameState != kGameStateTurnInPlay || gPlayMode != kPlayRealTime) return;
    if (TicksSince(gLastAutosaveTick) <= kRealTimeAutosaveMs) return;
    // The stamp is renewed whenever the condition fires, so the request goes out at most once
    // per 30 s even when this machine's own autosave is off.
    gLastAutosaveTick = GetTicks();
    if (gRemotePlay) {
        if (!gIsHost) return;
        RMT_SendSimpleMessage(kMessageSaveRequest, gLocalTeam, 0);
    }
    AutoSaveGame();
}

/** The computer players, path generator and end-of-turn check within the frame budget. */
void computerPlayersPass() {
    UpdateFrameRateMeter();
    if (gSliceAlternation) ComputerPlayersTick();
    gSliceAlternation = !gSliceAlternation;
    RunPathGenerator();
    ComputerPlayersTick();
    CheckComputerTurnEnd();
}

bool anyUnitExploding(const SmartList& list) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit && unit->orders == ORDER_EXPLODE) return true;
    }
    return false;
}

UNITINFO* firstUnitOfTeam(const SmartList& list, int team) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit && unit->team == team) return unit;
    }
    return nullptr;
}

}  // namespace

bool ComputerSliceAlternation() { return gSliceAlternation; }
void ResetComputerSliceAlternation() { gSliceAlternation = false; }

bool gMapViewsDrawn = true;

void RefreshMapViews() {
    if (!IsWorldLoaded()) return;
    if (gViewRequests.keyScrollPending) {
        SetMapView(2, gViewRequests.keyScrollX, gViewRequests.keyScrollY, true);
        gViewRequests.keyScrollPending = false;
        gViewRequests.keyScrollX = gViewRequests.keyScrollY = 0;
    }
    if (!gMapViewsDrawn) {
        gViewRequests.terrainQueue.clear();
        gSquareRedrawRects.clear();
        gMainDirtyRects.clear();
        gOverlayDirtyRects.clear();
        gBordersDirty = 0;
        gViewRequests.rubberBandRedraw = false;
        return;
    }
    if (!gViewRequests.terrainQueue.empty()) {
        for (size_t i = gViewRequests.terrainQueue.size(); i-- > 0;) RedrawMapQueue(gViewRequests.terrainQueue[i]);
        gViewRequests.terrainQueue.clear();
    }
    // The squares the map invalidated one by one: their tiles and borders, last first.
    if (gBordersDirty) {
        for (int i = gSquareRedrawRects.count(); i-- > 0;) {
            const Rect& r = gSquareRedrawRects[i];
            RedrawMapQueue(UnitRect{r.left, r.top, r.right - 1, r.bottom - 1});
        }
        gSquareRedrawRects.clear();
        gBordersDirty = 0;
    }
    gViewRequests.rubberBandRedraw = false;
    if (gSpyCamShown) RefreshSecondView();
    RefreshMainView();
}

bool GameTick(int fullRedraw) {
    gInBackgroundTick = 0;
    if (fullRedraw) InvalidateMapView();
    if (tickTimers()) gGameTimer.draw(false);
    const uint32_t elapsed = GetTicks() - gFrameStartTick;
    // Inside a logic pass (EndTurn from the computer players' check) no nested pass runs.
    if (elapsed < kLogicPassMs || gInLogicPass) {
        if (fullRedraw || gViewRequests.rubberBandRedraw || gViewRequests.keyScrollPending || gInLogicPass)
            RefreshMapViews();
        if (gRemotePlay) RMT_Poll();
        return false;
    }
    gInLogicPass = true;
    if (gCheatPenalty && gPlayMode != kPlayEndOfRound) PunishCheater();
    realTimeAutosave();
    if (gGameState != kGameStateStarting) ProcessAllUnits();
    if (gGameState == kGameStateLeaving) {
        gInLogicPass = false;
        return true;
    }
    RefreshMapViews();
    const bool held = gCombatActive && gPlayMode != kPlayRealTime;
    if (gGameState != kGameStateStarting && !held) computerPlayersPass();
    StepPanelRipples();
    PlayIdleCue();
    gInLogicPass = false;
    return true;
}

void RunBackgroundTick(int full, int) {
    if (full && gGameState != kGameStateLeaving && gGameState != kGameStateSetup) {
        GameTick(0);
    } else {
        if (tickTimers()) gGameTimer.draw(true);
        if (gRemotePlay) {
            RMT_Poll();
            gInBackgroundTick = 1;
            if (gGameState != kGameStateStarting) {
                ProcessAllUnits();
                UpdateFrameRateMeter();
                RunPathGenerator();
            }
        } else {
            // Units stand still behind a menu; the computer players keep their slice.
            gFrameStartTick = GetTicks();
            ComputerPlayersTick();
        }
    }
    if (gRemotePlay && everyPresentTeamEnded()) gGameTimer.setSeconds(0);
    ClearMouseEvents();  // clicks made while a menu is open never reach the game screen
}

void PunishCheater() {
    for (const SmartList* list : {&gBuildingUnits, &gAirEffectUnits, &gMobileUnits})
        if (anyUnitExploding(*list)) return;
    UNITINFO* victim = nullptr;
    for (const SmartList* list : {&gBuildingUnits, &gMobileUnits, &gAirEffectUnits}) {
        victim = firstUnitOfTeam(*list, gCheatPenaltyTeam);
        if (victim) break;
    }
    if (!victim) {
        gCheatPenalty = 0;
        return;
    }
    if (gSelectedUnit.get() == victim) victim->shouldFollow();
    victim->issueOrders(ORDER_EXPLODE, STATE_DETONATE);
}
