// The game start: the world load of a new game, each human
// team's cargo and start location with its growing zones, the computer teams, the placement
// of the world's units, the zoom-in, and the load of a saved game.
#include "session/game/gamestart.h"
#include "session/game/gamereset.h"
#include "session/turnflow/displaytoggles.h"
#include "session/turnflow/teamview.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "VRK/mouse.h"
#include "ai/aifrontend.h"
#include "core/clans.h"
#include "core/localrandom.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/teamdata.h"
#include "platform/systime.h"
#include "session/input/gameinput.h"
#include "session/game/gametick.h"
#include "session/game/gametimer.h"
#include "session/mapview/mapframe.h"
#include "session/rules/objectives.h"
#include "session/mapview/spycam.h"
#include "session/game/savedgame.h"
#include "session/game/teamturn.h"
#include "session/screen/typedcommand.h"
#include "session/turnreports/unitalert.h"
#include "session/screen/viewcontrol.h"
#include "session/game/worldload.h"
#include "ui/controlpanel.h"
#include "ui/messagebox.h"
#include "ui/cargomenu.h"
#include "ui/cursors.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "world/coverage.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/mining.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "world/wildlife.h"
#include "world/worldgen.h"
#include "world/worldrandom.h"
#include "session/rules/missionrules.h"
#include "session/screen/selection.h"

namespace {

constexpr int32_t kSquareCentre = 32;
/** The display toggles' rows of fog, range and scan, and the fog's byte in the team's copy. */
constexpr int kFogToggleRow = 15;
constexpr int kRangeToggleRow = 16;
constexpr int kScanToggleRow = 17;
/** The music pieces of the panel layouts below 3, and of the others. */
constexpr int32_t kMusicFirst = 3194, kMusicLast = 3200;
constexpr int32_t kAlienMusicFirst = 3204, kAlienMusicLast = 3209;
/** The team-player setting of a team that the hot-seat check eliminated. */
constexpr int32_t kEliminatedPlayer = 4;
/** The network message that tells the others the local team's clan. */
constexpr int kMessageTeamClan = 26;
/** Saved games that zoom in on their focus unit: campaign, scenario and multiplayer
 *  scenario files. */
constexpr bool zoomsInOnLoad(int32_t fileType) {
    return fileType == kFileCampaign || fileType == kFileScenario || fileType == kFileMultiplayerScenario;
}
/** The view a team's saved view holds: zoom, tilt and centre. */
constexpr int kSavedZoom = 0, kSavedTilt = 1, kSavedCentreX = 2, kSavedCentreY = 3;


/** Set once this game start has loaded its world. */
bool gWorldLoaded = false;

bool validTeam(int team) { return team >= 0 && team < kTeamSlotCount; }
/** The team's name in the set-up's prompts. */
std::string teamName(int team) { return team == kAlienTeam ? "Alien Team" : TeamColourName(team); }
int screenLayoutOf(int team) { return gTeams[team].clan == kAlienClan ? kAlienScreenLayout : 0; }
bool leaving() { return gGameState == kGameStateLeaving || gGameState == kGameStateQuit; }

/** Runs GameTick(0) until one logic pass has run. */
void runOneLogicPass() {
    while (!GameTick(0)) sysSleep(1);
}

void centreViewOnMap(int32_t zoom) {
    SetMapView(0, zoom, 0, false);
    CenterViewOnPoint(int32_t(gMapWidth) * kPixelsPerSquare / 2, int32_t(gMapHeight) * kPixelsPerSquare / 2, 0);
}

int16_t groundHeightAt(int32_t x, int32_t y) {
    if (gMapWidth <= 0 || gMapHeight <= 0) return 0;
    const int32_t maxX = int32_t(gMapWidth) * kPixelsPerSquare - 1, maxY = int32_t(gMapHeight) * kPixelsPerSquare - 1;
    return GetGroundHeight(int16_t(std::clamp(x, 0, maxX)), int16_t(std::clamp(y, 0, maxY)));
}

void loadWorldForTeam(int team) {
    gControlPanel.switchLayout(screenLayoutOf(team));  // the panel shows while the team chooses
    LoadWorldForGame();
}

/** The team's Constructor values lend their range and scan to the marker's zones while the
 *  team chooses; they are given back on every way out of the choice, and the marker leaves
 *  the world. */
class StartMarker {
public:
    explicit StartMarker(int team) : fTeam(team) {}
    StartMarker(const StartMarker&) = delete;
    StartMarker& operator=(const StartMarker&) = delete;
    ~StartMarker() { release(); }

    /** The marker, created off the map on the square when there is none. */
    UNITINFO* ensure(int16_t x, int16_t y) {
        if (fUnit.isNotNull()) return fUnit.as<UNITINFO>();
        fUnit = CreateUnitInside(kStartMarkerType, uint8_t(fTeam), x, y, nullptr);
        auto* unit = fUnit.as<UNITINFO>();
        if (!unit) return nullptr;
        unit->status = uint16_t(unit->status | kStatusOffMap);
        gSelectedUnit = unit;
        if (UnitValues* values = constructorValues()) {
            fRange = values->range;
            fScan = values->scan;
            fLent = true;
        }
        gShowScanCircles = 1;
        gShowRangeCircles = 1;
        SetDisplayToggle(kScanToggleRow, true);
        SetDisplayToggle(kRangeToggleRow, true);
        SetDisplayToggle(kFogToggleRow, false);
        return unit;
    }
    UnitValues* constructorValues() const { return GetUnitValues(gTeams[fTeam], kStartMarkerType); }
    void release() {
        if (fLent) {
            if (UnitValues* values = constructorValues()) {
                values->range = fRange;
                values->scan = fScan;
            }
            fLent = false;
        }
        if (fUnit.isNull()) return;
        gShowScanCircles = 0;
        gShowRangeCircles = 0;
        SetDisplayToggle(kScanToggleRow, false);
        SetDisplayToggle(kRangeToggleRow, false);
        if (gSelectedUnit.get() == fUnit.get()) gSelectedUnit.release();
        RemoveUnit(fUnit.as<UNITINFO>());
        fUnit.release();
    }

private:
    int fTeam;
    SmartPointer fUnit;
    int16_t fRange = 0;
    int16_t fScan = 0;
    bool fLent = false;
};

/** Grows the marker's zones on its square: the scan circle to the proximity zone, the range
 *  circle to the exclusion zone, one logic pass a step. */
void growZones(StartMarker& marker, UNITINFO* unit, int16_t x, int16_t y) {
    unit->status = uint16_t(unit->status & ~kStatusOffMap);
    PlaceUnitAt(unit, x, y);
    InvalidateMapView();
    UnitValues* values = marker.constructorValues();
    if (!values) return;
    values->range = 0;
    const int32_t exclude = gSettings.getInt(kSettingExcludeRange);
    const int32_t proximity = gSettings.getInt(kSettingProximityRange);
    for (int32_t i = 1; i <= proximity; ++i) {
        values->scan = int16_t(i);
        if (values->range < exclude) values->range = int16_t(values->range + 1);
        const int32_t px = int32_t(x) * kPixelsPerSquare, py = int32_t(y) * kPixelsPerSquare;
        InvalidateMapArea(UnitRect{px - i * kPixelsPerSquare, py - i * kPixelsPerSquare, px + (i + 1) * kPixelsPerSquare,
                                   py + (i + 1) * kPixelsPerSquare},
                          unit->z);
        runOneLogicPass();
    }
}

/** The other human teams at this machine against the team's new location: r and the other
 *  teams' statuses. */
int32_t checkOtherHumanTeams(int team) {
    int32_t r = kStartAccepted;
    for (int other = kPlayerTeamCount - 1; other >= 0; --other) {
        if (other == team || gTeams[other].kind != kTeamLocalHuman) continue;
        switch (CheckStartLocationDistance(team, other)) {
        case kStartInExclusionZone:
            r = kStartInExclusionZone;
            gStartLocations[other].status = kStartInExclusionZone;
            break;
        case kStartInProximityZone:
            if (r == kStartAccepted) r = kStartInProximityZone;
            if (gStartLocations[other].status == kStartAccepted || gStartLocations[other].status == kStartToChoose)
                gStartLocations[other].status = kStartInProximityZone;
            break;
        default:
            break;
        }
    }
    return r;
}

/** The panel in the local team's layout, drawn whole with its buttons and windows. */
void rebuildControlPanel() {
    gControlPanel.switchLayout(validTeam(gLocalTeam) ? gTeams[gLocalTeam].view_setting : 0);
}

void playMusicForLayout() {
    const bool alien = gControlPanel.layout >= kAlienScreenLayout;
    const int32_t first = alien ? kAlienMusicFirst : kMusicFirst, last = alien ? kAlienMusicLast : kMusicLast;
    gSoundManager.playMusic(first + LocalRandom() % (last - first + 1), false);
}

/** The local team's saved focus unit, else its mining station or first unit. */
UNITINFO* focusUnitOf(int team) {
    if (auto* saved = gTeams[team].saved_selection.as<UNITINFO>(); saved && saved->team == team) return saved;
    return FindTeamFallbackUnit(team);
}

/** The steps after the world is set up, both modes. */
void beginFirstTurn(bool newGame) {
    gGameState = kGameStateTurnInPlay;
    RebuildTeamMaps(gSettings.getInt(kSettingAllVisible) != 0, newGame);
    SetDisplayToggle(kFogToggleRow, true);
    if (validTeam(gLocalTeam)) gTeams[gLocalTeam].display_toggles[kToggleFog] = 1;
    playMusicForLayout();
    const int16_t* view = validTeam(gLocalTeam) ? gTeams[gLocalTeam].saved_view : nullptr;
    const int32_t zoom = view ? view[kSavedZoom] : kZoomInTarget, tilt = view ? view[kSavedTilt] : kZoomInTilt;
    SetMapView(0, zoom, tilt, true);
    gControlPanel.drawSecondSliderKnob(zoom);
    gControlPanel.drawThirdSliderKnob(tilt);
    gControlPanel.disableButtons();
    gGameTimer.start(true);
    char text[16];
    std::snprintf(text, sizeof text, "%i-%i", 0, 0);
    DrawPanelInfoText(0, text, 0, 0);
    std::snprintf(text, sizeof text, "%3.3i", 0);
    DrawPanelInfoText(1, text, 0, 0);
    ClearMouseEvents();
    gFrameStartTick = GetTicks();
    gLastAutosaveTick = GetTicks();
}

void startNewGame() {
    gGameState = kGameStateSetup;
    gMissionNumber = 0;
    gQuickSaveSlot = -1;  // the quick keys open the save and load menu until a slot is used
    if (!gRemotePlay) {
        ResetTeams();
        // The fresh team records take their catalogues anew, which the reset replaced.
        for (int team = kTeamSlotCount - 1; team >= 0; --team) InitTeamCatalogue(team);
        for (StartLocation& start : gStartLocations) start = StartLocation();  // no cargo of the last game
    } else {
        SeedLocalRandom(GetTicks());
    }
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        int32_t kind = gSettings.getInt(kSettingRedTeamPlayer + team);
        // An eliminated team of the last game (the hot-seat check writes 4) is absent now.
        if (kind == kEliminatedPlayer || kind < kTeamNone || kind > kTeamRemoteHuman) kind = kTeamNone;
        gTeams[team].kind = uint8_t(kind);
        gStartLocations[team].status = kStartToChoose;
    }
    CountHotSeatPlayers();
    gLocalTeam = kAlienTeam;
    for (int team = kPlayerTeamCount - 1; team >= 0; --team) {
        if (gTeams[team].kind != kTeamLocalHuman) continue;
        // The one player at this machine plays under the name of the settings, as a loaded
        // game's team does (hot-seat players keep their teams' own names).
        char name[kSaveTeamNameSize] = {};
        if (!gHotSeatPlayers && !gRemotePlay && gSettings.getText(kSettingPlayerName, name, sizeof name))
            gSettings.setText(kSettingRedTeamName + team, name);
        gTeams[team].view_setting = int16_t(screenLayoutOf(team));
        if (!SetUpHumanTeam(team)) return;
    }
    if (gHotSeatPlayers && !ChooseHotSeatStartLocations()) return;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind != kTeamComputer) continue;
        if (gLocalTeam == kAlienTeam) gLocalTeam = uint8_t(team);
        if (!gWorldLoaded) loadWorldForTeam(gLocalTeam);
        StartComputerPlayer(team);
        if (gRemotePlay && gStartLocations[team].cargo.count() != 0) RMT_SendStartLocation(team);
    }
    PlaceResourceDeposits();
    PlaceFlags();
    for (int team = kPlayerTeamCount - 1; team >= 0; --team) {
        if (gTeams[team].kind == kTeamNone) continue;
        if (!gWorldLoaded) loadWorldForTeam(team);
                CreateStartingUnits(team);
        }
    if (!gRemotePlay) {
        PlantTrees();
        const int32_t aliens = gSettings.getInt(kSettingAlienLife);
        if (aliens != 0) PlaceAlienCreatures(aliens);
    }
    if (!validTeam(gLocalTeam) || gLocalTeam == kAlienTeam) gLocalTeam = 0;
    const StartLocation& start = gStartLocations[gLocalTeam];
    const int32_t cx = int32_t(start.x) * kPixelsPerSquare + kSquareCentre;
    const int32_t cy = int32_t(start.y) * kPixelsPerSquare + kSquareCentre;
    gTeams[gLocalTeam].saved_view[kSavedCentreX] = int16_t(cx);
    gTeams[gLocalTeam].saved_view[kSavedCentreY] = int16_t(cy);
    ResetObjectives();
    ClearMouseEvents();
    gGameState = kGameStateStarting;
    rebuildControlPanel();
    gDeferredUiUpdate.flags = 0;
    ZoomInOnPoint(cx, cy);
    gTeams[gLocalTeam].saved_view[kSavedZoom] = int16_t(gSettings.getInt(kSettingEnhancedGraphics) ? kZoomInTarget : kZoomInTargetReduced);
    gTeams[gLocalTeam].saved_view[kSavedTilt] = kZoomInTilt;
    gTurnTeam = 0;
    beginFirstTurn(true);
}

void startLoadedGame() {
    gGameState = kGameStateLoading;
    const int32_t fileType = gSettings.getInt(kSettingGameFileType);
    if (!LoadGame(gSettings.getInt(kSettingGameFileNumber), fileType, !gRemotePlay, false)) {
        gGameState = kGameStateLeaving;
        return;
    }
    gGameState = kGameStateStarting;
    rebuildControlPanel();
    CountHotSeatPlayers();
    SetMapView(0, kZoomInStart, 0, false);
    const int team = validTeam(gLocalTeam) ? gLocalTeam : 0;
    UNITINFO* focus = focusUnitOf(team);
    int32_t cx = int32_t(gMapWidth) * kPixelsPerSquare / 2, cy = int32_t(gMapHeight) * kPixelsPerSquare / 2;
    if (focus) {
        cx = focus->x;
        cy = focus->y;
        CenterViewOnPoint(cx, cy, focus->z);
    } else {
        CenterViewOnPoint(cx, cy, 0);
    }
    // The spy cam starts on the loaded game's view, not on the one the game was left with.
    ResetSpyCamView();
    int16_t* view = gTeams[team].saved_view;
    if (zoomsInOnLoad(fileType)) {
        ZoomInOnPoint(cx, cy);
        view[kSavedZoom] = int16_t(gSettings.getInt(kSettingEnhancedGraphics) ? kZoomInTarget : kZoomInTargetReduced);
        view[kSavedTilt] = kZoomInTilt;
        view[kSavedCentreX] = int16_t(cx);
        view[kSavedCentreY] = int16_t(cy);
        gTeams[team].saved_selection = focus;
        SetSpyCamDisplay(1);
        if (focus) AddSpyCam(int16_t(team), gTeams[team].current_bookmark, focus);
    } else {
        GameTick(1);
    }
    beginFirstTurn(false);
}

}  // namespace

void LoadWorldForGame() {
    // The network is serviced on its own thread while the world loads, so that peers do not
    // time this machine out.
    RMT_SetServiceThread(1);
    gSoundManager.setVolume(kSoundMusic, 0);
    mouseHide();
    LoadWorld(gSettings.getInt(kSettingWorld));  // ends the program when the world cannot be read
    AllocateTeamMaps();
    centreViewOnMap(kZoomInStart);
    GameTick(1);
    ResetSpyCamView();
    mouseShow();
    gSoundManager.setVolume(kSoundMusic, gSettings.getInt(kSettingMusicLevel) / 3);
    RMT_SetServiceThread(0);
    gWorldLoaded = true;
}

void CountHotSeatPlayers() {
    int humans = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) humans += gTeams[team].kind == kTeamLocalHuman ? 1 : 0;
    gHotSeatPlayers = uint8_t(humans >= 2 ? humans : 0);
    if (gHotSeatPlayers) gPlayMode = kPlayTurnBased;
}

bool RunCargoSelection(int team) {
    if (!validTeam(team)) return false;
    if (gHotSeatPlayers) {
        const std::string text = teamName(team) + ":\n" + "Begin cargo selection.";
        ShowMessage(text.c_str(), kMessageKindKeepsOpen, 1, 0, 0);
    }
    return RunCargoMenu(team);
}

void PromptStartLocation(int team) {
    if (!validTeam(team)) return;
    const std::string text = teamName(team) + ":\n" + "Select starting location.";
    ShowMessage(text.c_str(), kMessageKindKeepsOpen, 1, 0, 0);
}

bool SetUpHumanTeam(int team) {
    gGameState = kGameStateSetup;
    mouseShow();
    gTurnTeam = gLocalTeam = uint8_t(team);
    gSettings.setInt(kSettingPlayerClan, gTeams[team].clan);
    if (gWorldLoaded) {
        gControlPanel.reset(screenLayoutOf(team));
        centreViewOnMap(kZoomInStart);
        GameTick(1);
    }
    StartLocation& start = gStartLocations[team];
    for (;;) {
        gGameState = kGameStateSetup;
        const int32_t budget = gClanAttributes.gold(gTeams[team].clan) + gSettings.getInt(kSettingStartGold);
        if (budget == 0) {
            InitPurchaseList(team);
        } else if (!RunCargoSelection(team)) {
            return false;
        }
        if (!gWorldLoaded) {
            loadWorldForTeam(team);
            if (leaving()) return false;
        } else {
            GameTick(1);
        }
        if (budget == 0 && gHotSeatPlayers) PromptStartLocation(team);
        start.status = kStartToChoose;
        if (ChooseStartLocation(team)) {
            HideMessagePopup();
            start.setupValue = 0;
            return true;
        }
        if (leaving() || budget == 0) return false;
    }
}

bool ChooseStartLocation(int team) {
    StartLocation& start = gStartLocations[team];
    int32_t s = start.status;
    bool prompt = s == kStartToChoose;
    if (prompt) {
        ShowMessage("Select starting location.", 0, 0, 0, 0);
        PlayUnitVoice(kStartPromptVoice, kStartPromptVoice, 0);
    }
    StartMarker marker(team);
    int16_t noticedX = start.x, noticedY = start.y;
    while (s != kStartAccepted && s != kStartCancelled) {
        ClearMouseEvents();
        gGameState = kGameStateSetup;
        if (prompt) {
            while (gGameState == kGameStateSetup) {
                HandleGameInput();
                GameTick(0);
            }
        }
        if (gGameState == kGameStateSetupCancelled || leaving()) {
            s = kStartCancelled;
            break;
        }
        gGameState = kGameStateSetup;
        SetCursorShape(kCursorPointer);
        const int16_t x = start.x, y = start.y;
        UNITINFO* unit = marker.ensure(x, y);
        if (prompt && s == kStartInProximityZone) {
            if (std::abs(x - noticedX) <= kKeepLocationRange && std::abs(y - noticedY) <= kKeepLocationRange) {
                start.x = noticedX;
                start.y = noticedY;
                s = kStartKeptInProximity;
            } else {
                s = kStartToChoose;
            }
        }
        if (unit && (s == kStartToChoose || s == kStartInProximityZone || s == kStartInExclusionZone))
            growZones(marker, unit, start.x, start.y);
        start.status = s;
        int32_t r = s;
        if (gRemotePlay) {
            RMT_SendStartLocation(team);
            r = RMT_WaitForStartLocations();
        } else if (prompt) {
            r = checkOtherHumanTeams(team);
        }
        switch (r) {
        case kStartAccepted:
        case kStartWaitingForOthers:
        case kStartCancelled:
            prompt = false;
            s = r;
            break;
        case kStartInProximityZone:
            if (s == kStartKeptInProximity) {
                prompt = false;
                if (!gRemotePlay) s = kStartAccepted;
            } else {
                ShowMessage("Notice: Proximity zones overlap! Select again or\nclick inside red circle to remain at current location.",
                            0, 0, 0, 0);
                noticedX = start.x;
                noticedY = start.y;
                s = kStartInProximityZone;
                prompt = true;
            }
            break;
        case kStartInExclusionZone:
            ShowMessage("Warning: Exclusion zones overlap! Select again.", kMessageKindKeepsOpen, 0, 0, 0);
            s = kStartToChoose;
            prompt = true;
            break;
        case kStartKeptInProximity:
            // A spot kept before, with no click awaited: it stands (left alone, the choice
            // would go round without end).
            prompt = false;
            s = kStartAccepted;
            break;
        default:
            break;
        }
    }
    marker.release();
    start.status = s;
    return s == kStartAccepted;
}

bool ChooseHotSeatStartLocations() {
    for (bool again = true; again;) {
        again = false;
        for (int team = kTeamSlotCount - 1; team >= 0; --team) {
            if (gTeams[team].kind != kTeamLocalHuman) continue;
            const int32_t status = gStartLocations[team].status;
            if (status != kStartInProximityZone && status != kStartInExclusionZone) continue;
            again = true;
            gLocalTeam = gTurnTeam = uint8_t(team);
            centreViewOnMap(kZoomInStart);
            GameTick(1);
            ResetSpyCamView();
            PromptStartLocation(team);
            if (!ChooseStartLocation(team)) return false;
        }
    }
    return true;
}

void ZoomInOnPoint(int32_t x, int32_t y) {
    const int32_t target = gSettings.getInt(kSettingEnhancedGraphics) ? kZoomInTarget : kZoomInTargetReduced;
    const int16_t height = groundHeightAt(x, y);
    int32_t zoom = kZoomInStart, tilt = 0;
    do {
        SetMapView(0, zoom, tilt, false);
        CenterViewOnPoint(x, y, height);
        runOneLogicPass();
        tilt = std::min(tilt + 1, kZoomInTilt);
        zoom = std::min(zoom + kZoomInStep, target);
    } while (zoom < target || tilt < kZoomInTilt);
}

void (*gStartGameHook)(int mode) = nullptr;

void StartGame(int mode) {
    if (gStartGameHook) {
        gStartGameHook(mode);
        return;
    }
    gWorldLoaded = false;
    ResetGameState();
    if (gRemotePlay && mode == 6) {
        RMT_SendSimpleMessage(kMessageTeamClan, gLocalTeam, gTeams[gLocalTeam].clan);
        InitTeamCatalogue(gLocalTeam);
    }
    if (mode == 6)
        startNewGame();
    else
        startLoadedGame();
}
