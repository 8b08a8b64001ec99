// The round loop of one game, the team turn start and the end of a game.
#include "session/mapview/mapframe.h"
#include "session/game/roundloop.h"

#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/aifrontend.h"
#include "ai/taskmanager.h"
#include "VRK/window.h"
#include "core/settings.h"
#include "platform/fatalexit.h"
#include "core/resources.h"
#include "media/soundmanager.h"
#include "multiplayer/outofsync.h"
#include "multiplayer/placeholders.h"
#include "session/input/gameinput.h"
#include "session/game/gamestart.h"
#include "session/game/gametick.h"
#include "session/game/gametimer.h"
#include "session/rules/objectives.h"
#include "session/screen/watereffect.h"
#include "ui/dirtyrects.h"
#include "session/game/teamturn.h"
#include "session/game/worldload.h"
#include "ui/messagebox.h"
#include "world/coverage.h"
#include "world/deposits.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mining.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "ui/controlpanel.h"
#include "session/turnflow/teamview.h"

uint8_t gDemoPlayback = 0;

namespace {

constexpr int kGameFileDemo = 5;
constexpr int kInfoFieldTurn = 3;
constexpr int kTurnFont = 5;
/** Unit flag: held inside another unit. */
constexpr uint32_t kHeldInside = 0x100;
/** Holder types whose cargo is serviced at the turn start. */
constexpr int32_t kServicingHolders[] = {kDepot, kHangar, kDock, kHive, kNest, kSeaPen};

/** The game's first turn, for the game-over test. */
int32_t gFirstTurn = 0;

template <class Visit>
void forTeamUnits(int team, const SmartList& list, Visit&& visit) {
    // The walk holds the current node and unit, so a unit that its own turn work removes
    // from the list stays valid until the walk has moved past it.
    WalkList(list, [&](SmartObject* item) {
        SmartPointer keep(item);
        auto* unit = keep.as<UNITINFO>();
        if (unit && unit->team == team) visit(unit);
        return false;
    });
}

void drawTurnNumber() {
    char text[16];
    std::snprintf(text, sizeof text, "%i", int(int16_t(gTurnNumber)));
    DrawPanelInfoText(kInfoFieldTurn, text, windowStandardColor(kRgb555ButtonText), kTurnFont);
}

/** Income, unit turn start and regeneration of a team on the three lists. */
void beginTeamRound(int team) {
    RecalculateTeamIncome(team);
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) BeginTeamUnitsTurn(team, *list);
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) RegenerateTeamUnits(team, *list);
}

void endRubberBand() {
    if (gMapDragState) {
        InvalidateMapView();
        gMapDragState = 0;
    }
    gViewRequests.rubberBandRedraw = false;
}

void removePlacementUnit() {
    if (auto* unit = gPlacementUnit.as<UNITINFO>()) RemoveUnit(unit);
    gPlacementUnit.release();
}

bool someTeamStillPlaying() {
    for (int team = kPlayerTeamCount - 1; team >= 0; --team)
        if (IsTeamPresent(team) && !gTeams[team].turn_ended) return true;
    return false;
}

void waitForUnits() {
    while (gGameState == kGameStateTurnEnded && AreUnitsStillActive()) {
        HandleGameInput();
        GameTick(0);
    }
}

/** Turn-based round; false when the round is to end without the end of round. */
bool turnBasedRound(int& mode) {
    bool first = true;
    bool played = false;
    const int firstSlot = mode == kPlayGameResume ? gTurnTeam : 0;
    for (int team = firstSlot; team < kPlayerTeamCount; ++team) {
        if (!IsTeamPresent(team)) continue;
        played = true;
        if (mode != kPlayGameResume) beginTeamRound(team);
        if (gDemoPlayback) {
            BuildMinimapImage(team, gAllSquaresVisible, false);
            gLocalTeam = uint8_t(team);
        }
        gTeams[team].turn_ended = 0;
        PlayTeamTurn(team, mode, first);
        if (gGameState == kGameStateLoading) {
            gGameState = kGameStateTurnInPlay;
            mode = kPlayGameResume;
            return false;
        }
        if (gGameState != kGameStateTurnEnded) return false;
        endRubberBand();
        CloseUnitActionMenu(0, 1);
        CloseBuildMenus();
        removePlacementUnit();
        HideMessagePopup();
        waitForUnits();
        if (gGameState == kGameStateLoading) {
            gGameState = kGameStateTurnInPlay;
            mode = kPlayGameResume;
            return false;
        }
        if (gGameState != kGameStateTurnEnded) return false;
        SaveTeamView(gLocalTeam);
        mode = kPlayGameRound;
        first = false;
    }
    if (!played && mode == kPlayGameResume) {
        // A loaded game whose turn team and every later slot are gone (eliminated during the
        // turn that was saved): the teams before it have played, so the round ends here.
        gGameState = kGameStateTurnEnded;
        mode = kPlayGameRound;
    }
    return gGameState == kGameStateTurnEnded;
}

/** Simultaneous or real-time round; false when the round is to end without the end of round. */
bool simultaneousRound(int& mode) {
    if (gRemotePlay) {
        if (gSettings.getInt(kSettingLogFileDebug)) {
            ShowMessage("Starting announcement phase...", 0, 0, 0, 0);
            RMT_ExchangeDebugSave();
        }
        RMT_SyncTurnStart();
    }
    if (mode != kPlayGameResume) {
        for (int team = 0; team < kPlayerTeamCount; ++team) {
            const uint8_t kind = gTeams[team].kind;
            if (team == gLocalTeam || (kind != kTeamComputer && kind != kTeamRemoteHuman)) continue;
            gTurnTeam = uint8_t(team);
            StartTeamTurn(team);
        }
    }
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (team != gLocalTeam && gTeams[team].kind == kTeamComputer) StartComputerTurn(team);
    PlayTeamTurn(gLocalTeam, mode, true);
    RefreshTurnPanel(nullptr);
    if (gGameState == kGameStateTurnEnded && someTeamStillPlaying()) {
        ShowMessage(gRemotePlay ? "Waiting for remote End Turn." : "Waiting for computer to finish turn.", 0, 0, 0, 0);
        while (gGameState == kGameStateTurnEnded && someTeamStillPlaying()) {
            HandleGameInput();
            GameTick(0);
        }
    }
    // The end-of-round phase is its own play mode; real-time play returns to real time after
    // it, the other modes to simultaneous play.
    const bool realTime = gPlayMode == kPlayRealTime;
    if (gGameState == kGameStateTurnEnded) {
        gPlayMode = kPlayEndOfRound;
        endRubberBand();
        CloseUnitActionMenu(0, 1);
        CloseBuildMenus();
        HideMessagePopup();
        waitForUnits();
    }
    gPlayMode = realTime ? kPlayRealTime : kPlaySimultaneous;
    SaveTeamView(gLocalTeam);
    if (gGameState == kGameStateLoading) {
        gGameState = kGameStateTurnInPlay;
        mode = kPlayGameResume;
        return false;
    }
    if (gGameState != kGameStateTurnEnded) return false;
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (gTeams[team].kind != kTeamNone) beginTeamRound(team);
    mode = kPlayGameRound;
    return true;
}

/** Alien team, victory countdown, game-over test, score history, turn number; false when
 *  the game is over. */
bool endOfRound() {
    BeginTeamUnitsTurn(kAlienTeam, gMobileUnits);
    BeginTeamUnitsTurn(kAlienTeam, gBuildingUnits);
    StartPendingMoves(gMobileUnits, kAlienTeam);
    gGameState = kGameStateTurnInPlay;
    MarkObjectivesChanged();
    if (gPlayMode != kPlayRealTime) gVictoryCountdown.tick();  // real time counts down every step
    CheckGameOver(gTurnNumber, gFirstTurn, gDemoPlayback);
    if (gGameState != kGameStateTurnInPlay) return false;
    for (int team = 0; team < kPlayerTeamCount; ++team) gTeams[team].turn_ended = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        int16_t* history = gTeams[team].score_history;
        for (int i = 1; i < kScoreHistoryTurns; ++i) history[i - 1] = history[i];
        history[kScoreHistoryTurns - 1] = gTeams[team].score;
    }
    ++gTurnNumber;
    return true;
}

}  // namespace

bool IsTeamPresent(int team) {
    const uint8_t kind = TeamKindOf(team);
    return kind != kTeamNone && kind != kTeamEliminated;
}

int16_t TurnShare(int presentTeams) {
    if (presentTeams < 1) presentTeams = 1;
    return int16_t((presentTeams + kTicksPerTurn - 1) / presentTeams);
}

bool PlayRound(int& mode) {
    drawTurnNumber();
    const bool roundEnded = gPlayMode == kPlayTurnBased ? turnBasedRound(mode) : simultaneousRound(mode);
    if (!roundEnded) {
        // A loaded game resumes with the next round; a round in which no team played (every
        // slot empty or eliminated) ends the game loop rather than spinning.
        if (gGameState == kGameStateTurnInPlay && mode == kPlayGameResume) return true;
        if (gGameState == kGameStateTurnInPlay) gGameState = kGameStateLeaving;
        return false;
    }
    return endOfRound();
}

void PlayGame(int mode) {
    gDemoPlayback = mode == kPlayGameResume && gSettings.getInt(kSettingGameFileType) == kGameFileDemo;
    StartGame(mode);
    gFirstTurn = gTurnNumber;
    if (gRemotePlay) {
        RMT_AnnounceSession(1);
        RMT_BeginRankedGame();
    }
    while (gGameState == kGameStateTurnInPlay)
        if (!PlayRound(mode)) break;
    EndGameSession();
    if (gGameState == kGameStateQuit) FatalExit(1);
    gSoundManager.playMusic(kMenuMusicTrack, false);
}

void StartTeamTurn(int team) {
    if (gPlayMode != kPlayRealTime) {
        int16_t counters[kCounterTypes] = {};
        int present = 0;
        for (int slot = 0; slot < kPlayerTeamCount; ++slot) present += IsTeamPresent(slot) ? 1 : 0;
        const int16_t share = TurnShare(present);
        UpdateTeamMining(team, int16_t(kTicksPerTurn));
        for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
            ProcessTeamBuildTurn(team, *list, counters);
        UpdateTeamStores(team);
        UpdateWind(share);
        if (TeamKindOf(team) == kTeamLocalHuman || team == gLocalTeam) ReportNewUnits(counters);
    }
    RecalculateTeamIncome(team);
    if (gPlayMode != kPlayRealTime) ApportionTurnBudget(team);
    gGameState = kGameStateTurnInPlay;
}

void ProcessTeamBuildTurn(int team, const SmartList& list, int16_t* counters) {
    forTeamUnits(team, list, [counters](UNITINFO* unit) {
        unit->processBuildTurn(counters, int16_t(kTicksPerTurn));
        if (!(unit->flags & kHeldInside)) return;
        const auto* holder = unit->parent_unit.as<UNITINFO>();
        if (!holder) return;
        for (int32_t type : kServicingHolders)
            if (holder->unit_type == type) {
                unit->serviceInParent(int16_t(kTicksPerTurn));
                return;
            }
    });
}

void BeginTeamUnitsTurn(int team, const SmartList& list) {
    forTeamUnits(team, list, [](UNITINFO* unit) { unit->beginTurn(); });
}

void RegenerateTeamUnits(int team, const SmartList& list) {
    forTeamUnits(team, list, [](UNITINFO* unit) { unit->regenerateTurn(); });
}

void (*gGameEndObserver)() = nullptr;

void EndGameSession() {
    if (gGameEndObserver) gGameEndObserver();
    gSpyCamShown = 0;
    gGameTimer.start(false);
    gSoundManager.stopAll();
    ClearWaterEffect();
    gControlPanel.show(false);
    CloseUnitActionMenu(0, 1);
    CloseBuildMenus();
    removePlacementUnit();
    if (gRemotePlay) RMT_LeaveGame(gLocalTeam, 1);
    gSelectedUnit.release();
    DisableUnitNameButton();
    gControlPanel.hideAll();
    // The unit lists and indexes, the queued work that holds units, the deposits and the
    // world's grids; then every team's grids, slot 6's too: nothing of the game survives it.
    ClearGameWorld();
    for (TeamRecord& team : gTeams) {
        team.sight_counts.clear();
        team.radar_counts.clear();
        team.sonar_counts.clear();
        team.agent_counts.clear();
        team.saved_selection.release();
    }
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        gTeamLayers[team].release();
        gCombatMaps[team].release();
    }
    gCornerHeights.clear();
    gControlPanel.release();
    FlushResources();
}
