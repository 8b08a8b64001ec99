// The one reset of everything that lives for one game, which every game start and load runs
// first (and the whole-game test kits between games).
#include "session/game/gamereset.h"

#include <algorithm>

#include "ai/aifrontend.h"
#include "core/localrandom.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "session/turnflow/displaytoggles.h"
#include "session/input/gameinput.h"
#include "session/game/gametick.h"
#include "session/game/gametimer.h"
#include "session/mapview/mapframe.h"
#include "session/rules/objectives.h"
#include "session/mapview/spycam.h"
#include "session/screen/typedcommand.h"
#include "session/turnreports/unitalert.h"
#include "session/game/worldload.h"
#include "ui/controlpanel.h"
#include "ui/messagebox.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "world/orderstate.h"
#include "world/gamestate.h"
#include "world/mining.h"
#include "world/pathrequest.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"

namespace {

constexpr int16_t kMinGameSpeed = 1;
constexpr int16_t kMaxGameSpeed = 20;
/** Every display toggle's panel row. */
constexpr int kDisplayToggleRows[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22};
/** The unit types whose sprites every game start loads: the stasis bubble, the smoke trail. */
constexpr int32_t kPreloadedSpriteTypes[] = {kStasisBubble, kSmokeTrail};

}  // namespace

uint32_t (*gGameSeedSource)() = nullptr;

void ResetGameState() {
    // What a game may have left for the next: its units and world, its rules and outcome,
    // the wind, the units' alerts.
    ClearGameWorld();
    ClearForbiddenUnitTypes();
    ResetObjectives();
    ResetOutcome();
    ResetWind();
    ResetUnitAlerts();
    ResetTypedCommand();  // the typed line, the revealed map and the cheat penalty
    gSoundManager.setVolume(kSoundMusic, gSettings.getInt(kSettingMusicLevel) / 3);
    FlushResources();
    ResetUnitQueues();
    // Every unit type afresh from its template, with its sprites loaded again when drawn; the
    // stasis bubble's and the smoke trail's now.
    for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type].copyFrom(gUnitTypeTemplates[type]);
    for (int32_t type : kPreloadedSpriteTypes) LoadUnitSprites(gUnitTypes[type], type);
    for (int team = kTeamSlotCount - 1; team >= 0; --team) InitTeamCatalogue(team);
    // The clock gives the game its seed; outside network play it is also the game's number.
    // In network play every machine's world draws from the game's number, which the host
    // gave; the cosmetic stream keeps the clock's seed.
    const uint32_t seed = gGameSeedSource ? gGameSeedSource() : GetTicks();
    if (!gRemotePlay) gGameNumber = int32_t(seed);
    gGameSeed = gRemotePlay ? uint32_t(gGameNumber) : seed;
    SeedWorldRandom(gGameSeed);
    SeedLocalRandom(seed);
    gGameTimer.setGameTime(0);
    gGameTimer.start(true);
    // The panel's buttons come up released (the spy-cam display and the toggles of the
    // last game among them).
    ClearPanelButtonsPressed();
    for (int row : kDisplayToggleRows) SetDisplayToggle(row, false);
    gShowRangeCircles = 0;
    gShowScanCircles = 0;
    gGamePaused = 0;
    gHotSeatPlayers = 0;
    gSettings.setInt(kSettingAllVisible, 0);
    gGameSpeed = int16_t(std::clamp<int32_t>(gSettings.getInt(kSettingGameSpeed), kMinGameSpeed, kMaxGameSpeed));
    gPlayMode = uint8_t(std::clamp<int32_t>(gSettings.getInt(kSettingPlayMode), kPlayTurnBased, kPlayRealTime));
    gTurnNumber = 1;
    gSelectedUnit.release();
    gPlacementUnit.release();
    gDeferredUiUpdate.flags = 0;
    CloseUnitActionMenu(0, 1);
    ResetGameInput();  // the input's state, the drag, the number-key groups, the formation marks
    gSpyCamShown = 0;
    // The queued work of the last game, seeded afresh; the mouse's queued changes; the spy
    // cam's view.
    ResetComputerPlayers();
    ResetFrameRateMeter();
    ResetComputerSliceAlternation();
    ClearPathRequests();
    ClearMouseEvents();
    ResetSpyCamView();
}
