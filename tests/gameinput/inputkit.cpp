#include "tests/gameinput/inputkit.h"

#include "core/settings.h"
#include "media/soundmanager.h"
#include "media/soundsample.h"
#include "session/gameinput.h"
#include "session/gametimer.h"
#include "session/unitgroups.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/multiplayer_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "ui/controlpanel.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"

void InputKit::SetUp() {
    MapKit::SetUp();
    const std::string defaults = DefaultSettingsText();
    ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    ResetFakeSessionParts();
    ResetFakeGameScreen();
    gFakeMultiplayerCalls.clear();
    setMainView(16, 0, kSide * 32, kSide * 32);
    gControlPanel.shown = 1;
    gTeams[kKitRed].kind = kTeamLocalHuman;
    gLocalTeam = kKitRed;
    gTurnTeam = kKitRed;
    gGameState = kGameStateTurnInPlay;
    gPlayMode = kPlayTurnBased;
    gRemotePlay = 0;
    gGamePaused = 0;
    // The orders' voices and the clicks' effects stay silent: no sound device opens from the
    // screen's service thread while the test ends.
    gSoundManager.setEffectsOff(true);
    gSoundManager.setVoiceOff(true);
    gGameTimer.setSeconds(GameTimer::kNoLimit);
    gGameTimer.start(false);
    ResetGameInput();
}

void InputKit::TearDown() {
    gSoundManager.setEffectsOff(false);
    gSoundManager.setVoiceOff(false);
    ResetGameInput();
    gSelectedUnit.release();
    gPlacementUnit.release();
    gControlPanel.shown = 0;
    MapKit::TearDown();  // the screen's service thread has ended
    ReleaseSoundOutput();  // a sound the service thread started opened the output
}

int InputKit::calls(const std::string& prefix) {
    int n = CountFakePartsCalls(prefix);
    for (const std::string& line : gFakeScreenCalls) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void InputKit::select(UNITINFO* unit) { gSelectedUnit = unit; }
