// A team's turn: limit, start-of-turn work by team kind, hot-seat hand-over, the first-turn
// autosave and the frame loop; EndTurn, ShortenTurnTimers and AutoSaveGame.
#include "session/mapview/mapframe.h"
#include "session/game/teamturn.h"

#include <cstdio>

#include "ai/aifrontend.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "session/input/gameinput.h"
#include "session/game/gametick.h"
#include "session/game/gametimer.h"
#include "session/rules/objectives.h"
#include "session/screen/viewcontrol.h"
#include "session/screen/unitpanel.h"
#include "ui/dirtyrects.h"
#include "session/game/roundloop.h"
#include "session/game/savedgame.h"
#include "session/input/unitorders.h"
#include "ui/controlpanel.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "session/screen/selection.h"
#include "session/turnflow/displaytoggles.h"
#include "session/turnflow/teamview.h"

namespace {

constexpr int kGameFileTraining = 1;
constexpr int kGameFileDemo = 5;
/** The display toggles in the order of their panel buttons. */
constexpr int kToggleButtons[kDisplayToggleCount] = {11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 19};
constexpr int kSecondViewButton = 38;
constexpr int kHotSeatZoom = 4;
constexpr int kPixelsPerHalfSquare = 32;
constexpr int kMessageTurnEnded = 6;
/** Screen regions blanked at the hand-over: the unit panels and the info fields. */
constexpr int kHandOverRegions[] = {7, 8, 80, 81, 82};

const char* const kTeamColourNames[kPlayerTeamCount] = {"Red Team",    "Green Team",  "Blue Team",
                                                        "Gray Team",   "Yellow Team", "Magenta Team"};

// One computer team that has not ended its turn is enough for true. Teams of other kinds are
// passed over.
bool computerTeamBusy() {
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (gTeams[team].kind == kTeamComputer && !gTeams[team].turn_ended) return true;
    return false;
}

/** The start of a human team's turn at this machine. */
void beginLocalHumanTurn(int team, int mode) {
    // EndTurn and the computer branch of PlayTeamTurn press this toggle; a local player's turn
    // starts with it released.
    PressPanelToggle(gTurnTeam, false);
    // gLocalTeam may change only after HandOverHotSeat has run, because the hand-over reads it to
    // find the outgoing team.
    if (team != gLocalTeam) {
        if (gHotSeatPlayers) HandOverHotSeat(team);
        BuildMinimapImage(team, gAllSquaresVisible, false);
        gLocalTeam = uint8_t(team);
    }
    if (mode != kPlayGameResume) StartTeamTurn(team);
    // A resumed turn's start is not run again: the panel's Power and Mining rows are drawn
    // from the loaded stores.
    if (mode == kPlayGameResume) gDeferredUiUpdate.request(kDeferRefreshEconomy);
    // A selection that is already there, from a loaded game or put back by the hand-over, only has
    // its panel drawn again. Without one, turn 1 looks for a first unit and moves the view only if
    // that unit is out of sight. When both searches find nothing, SelectUnit gets null.
    if (auto* selected = gSelectedUnit.as<UNITINFO>()) {
        DrawUnitInfoPanel(selected);
    } else if (gTurnNumber == 1) {
        InvalidateMapView();
        UNITINFO* unit = FindNextTeamUnit(gLocalTeam, nullptr, true);
        if (!unit) unit = FindTeamFallbackUnit(gLocalTeam);
        if (unit && !IsUnitInView(unit)) CenterViewOnPoint(unit->x, unit->y, unit->z);
        SelectUnit(unit);
    }
    gVictoryCountdown.announce();
}

}  // namespace

// An index outside the player teams gives an empty string rather than null, so the result can go
// straight into a format such as the hand-over message.
const char* TeamColourName(int team) {
    return team >= 0 && team < kPlayerTeamCount ? kTeamColourNames[team] : "";
}

// Zero must be tested before the minimum, or "no limit" would come out as 15 seconds. For example
// 0 gives kNoLimit, 10 gives 15 and 120 stays 120.
int16_t TurnLimitFromSetting(int32_t timer) {
    int16_t limit = int16_t(timer);
    if (limit == 0) return GameTimer::kNoLimit;
    if (limit < kMinTurnSeconds) return kMinTurnSeconds;
    return limit;
}

// Values out of range are replaced by the default, not moved to the nearest bound: 30 gives 45, 60
// stays 60 and 10000 gives 45. The range is checked before the narrowing cast, so the cast loses
// nothing.
int16_t ComputerTurnLimit(int32_t endturn) {
    if (endturn >= GameTimer::kNoLimit || endturn < kComputerTurnSeconds) return kComputerTurnSeconds;
    return int16_t(endturn);
}

// Sets the game state, does the start work for the team's kind, starts the timers and then runs
// frames until the state leaves kGameStateTurnInPlay. In each branch a resumed game skips
// StartTeamTurn, since its saved state already lies within a turn.
void PlayTeamTurn(int team, int mode, bool first) {
    gTurnTeam = uint8_t(team);
    RefreshTurnPanel(nullptr);
    int16_t limit = TurnLimitFromSetting(gSettings.getInt(kSettingTimer));
    if (mode == kPlayGameResume) {
        gGameState = gSavedGameState;
        // A loaded game may have been saved after its turn ended; that state is kept outside
        // real-time play, and the frame loop below is then skipped. Any other stored value counts
        // as a turn in play.
        if (gPlayMode == kPlayRealTime || (gGameState != kGameStateTurnInPlay && gGameState != kGameStateTurnEnded))
            gGameState = kGameStateTurnInPlay;
        RestoreTeamView(gLocalTeam);
    } else {
        // The frame loop runs only in kGameStateTurnInPlay, so the state has to move on from this
        // value before the loop is reached.
        gGameState = kGameStateStarting;
    }
    // With a computer as the local team, an unlimited turn is cut to 45 seconds. A new computer
    // turn replaces this limit again in the switch below.
    if (limit >= GameTimer::kNoLimit && TeamKindOf(gLocalTeam) == kTeamComputer) limit = kComputerTurnSeconds;
    switch (TeamKindOf(team)) {
    case kTeamLocalHuman: beginLocalHumanTurn(team, mode); break;
    case kTeamComputer:
        if (mode != kPlayGameResume) {
            StartTeamTurn(team);
            limit = ComputerTurnLimit(gSettings.getInt(kSettingEndturn));
        }
        StartComputerTurn(team);
        PressPanelToggle(gTurnTeam, true);
        break;
    case kTeamRemoteHuman:
        if (mode != kPlayGameResume) StartTeamTurn(team);
        // In turn-based play its player may have ended the turn already: before this machine
        // got here, or while the turn's start ran.
        if (gRemotePlay && gPlayMode == kPlayTurnBased && (RMT_TakeEarlyTurnEnd(team) || gTeams[team].turn_ended)) {
            gTeams[team].turn_ended = 1;
            gGameState = kGameStateTurnEnded;
        }
        break;
    default:  // no team, or eliminated: the turn is over at once
        gGameState = kGameStateTurnEnded;
        // Leaving here also passes over the timers, the autosave and the voice, not just the frame
        // loop.
        return;
    }
    // Real-time play does not use the turn limit worked out above: the game timer takes the pause
    // setting instead.
    if (gPlayMode == kPlayRealTime) {
        gGameTimer.setSeconds(int16_t(gSettings.getInt(kSettingPauseMaxTime)));
        gGameTimer.start(false);
        gPauseTimer.reset();
    } else {
        gGameTimer.setSeconds(limit);
        gGameTimer.start(true);
    }
    gGameTimer.draw(false);
    if (mode == kPlayGameResume && gSettings.getInt(kSettingGameFileType) == kGameFileTraining) {
        if (auto* unit = gSelectedUnit.as<UNITINFO>()) ShowUnitHints(unit);
    }
    // The autosave comes after the start-of-turn work. Loading it resumes the turn without
    // StartTeamTurn, so that work is not done twice.
    if (first) AutoSaveGame();
    if (gTurnTeam == gLocalTeam) gSoundManager.playVoice(kBeginTurnVoice, kBeginTurnVoice, 0);
    // EndTurn stops this loop by setting kGameStateTurnEnded, which it does for the local team or,
    // in turn-based play, for whichever team ends.
    while (gGameState == kGameStateTurnInPlay) {
        HandleGameInput();
        GameTick(0);
    }
}

// Must be called while gLocalTeam still names the outgoing team. It clears that player's view,
// shows the begin-turn message and only then switches to the incoming team's selection and layout.
void HandOverHotSeat(int team) {
    gGameTimer.start(false);
    TeamRecord& outgoing = gTeams[gLocalTeam];
    uint8_t toggles[kDisplayToggleCount];
    // The toggles are switched off for the hand-over, so the outgoing player's choices are copied
    // here and written back after the message.
    for (int i = 0; i < kDisplayToggleCount; ++i) toggles[i] = outgoing.display_toggles[i];
    for (int button : kToggleButtons) SetDisplayToggle(button, false);
    if (gSpyCamShown) {
        gControlPanel.show(false);
        SetPanelButtonPressed(kSecondViewButton, false);
        gSpyCamShown = 0;
    }
    ClearScreenRegion(kHandOverRegions[0]);
    ClearScreenRegion(kHandOverRegions[1]);
    if (auto* selected = gSelectedUnit.as<UNITINFO>()) gSoundManager.playUnitSound(selected, 0, false);
    SetMapView(0, kHotSeatZoom, 0, true);
    // Map size times half a square gives the centre of the map: 112 squares give 112 * 32 = 3584
    // pixels.
    SetMapView(1, int32_t(gMapWidth) * kPixelsPerHalfSquare, int32_t(gMapHeight) * kPixelsPerHalfSquare, true);
    GameTick(1);
    BuildMinimapImage(team, 0, true);
    ShowMinimapInPanel();
    ShowSquareInfo(0, 0);
    // Entries 0 and 1 were blanked above, so this starts at the third region.
    for (size_t i = 2; i < sizeof kHandOverRegions / sizeof kHandOverRegions[0]; ++i)
        ClearScreenRegion(kHandOverRegions[i]);
    char text[64];
    std::snprintf(text, sizeof text, "%s:\nBegin turn.", TeamColourName(team));
    ShowMessage(text, 2, 1, 1, 0);
    for (int i = 0; i < kDisplayToggleCount; ++i) outgoing.display_toggles[i] = toggles[i];
    outgoing.saved_selection = gSelectedUnit;
    gLocalTeam = uint8_t(team);
    TeamRecord& incoming = gTeams[team];
    auto* saved = incoming.saved_selection.as<UNITINFO>();
    // The saved unit may have left the game since this team's last turn. It is selected again only
    // if the id index still returns the very same object; otherwise both pointers are released.
    if (saved && gUnitsById.findUnit(saved->id) == saved) {
        gSelectedUnit = incoming.saved_selection;
    } else {
        incoming.saved_selection.release();
        gSelectedUnit.release();
    }
    ApplyScreenLayout(incoming.view_setting);
}

int EndTurn(int team) {
    RecalculateTeamIncome(team);
    ApportionTurnBudget(team);
    StartPendingMoves(gMobileUnits, team);
    StartPendingMoves(gAirEffectUnits, team);
    if (team >= 0 && team < kTeamSlotCount) gTeams[team].turn_ended = 1;
    GameTick(0);
    if (gRemotePlay) RMT_SendSimpleMessage(kMessageTurnEnded, team, 0);
    // Has to follow the setting of turn_ended above: a computer team that has just ended must no
    // longer count as busy when the time is shortened.
    ShortenTurnTimers();
    // In simultaneous or real-time play the end of another team's turn is only recorded in its
    // flag, and the local turn goes on.
    if (team == gLocalTeam || gPlayMode == kPlayTurnBased) {
        gGameState = kGameStateTurnEnded;
        PressPanelToggle(gTurnTeam, true);
    }
    return 1;
}

// Example with endturn 30: 80 seconds left become 30, while 20 left stay 20. With endturn 5 and a
// computer team still busy, the limit is 15.
void ShortenTurnTimers() {
    if (gPlayMode != kPlaySimultaneous) return;
    int16_t limit = int16_t(gSettings.getInt(kSettingEndturn));
    bool computerBusy = false;
    if (limit < kMinTurnSeconds && computerTeamBusy()) {
        limit = kMinTurnSeconds;
        computerBusy = true;
    }
    const int16_t left = gGameTimer.seconds();
    // A timer that has already run out is left alone; setting it would give the turn new time.
    if (left <= 0) return;
    if (!computerBusy && left < limit) limit = left;
    gGameTimer.setSeconds(limit);
    gGameTimer.draw(false);
}

void AutoSaveGame() {
    if (gSettings.getInt(kSettingGameFileType) == kGameFileDemo || gSettings.getInt(kSettingAutoSave) == 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "save%i.%s", kAutoSaveSlot, SaveFileExtension(SaveFileType()));
    char description[40];
    if (gPlayMode == kPlayRealTime)
        std::snprintf(description, sizeof description, "Last Save");
    else
        std::snprintf(description, sizeof description, "Auto-Saved turn %i", int(gTurnNumber));
    SaveGame(name, description, false);
    gLastAutosaveTick = GetTicks();
}
