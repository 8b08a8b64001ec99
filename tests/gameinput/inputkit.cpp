#include "tests/gameinput/inputkit.h"

#include "core/settings.h"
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
    gGameTimer.setSeconds(GameTimer::kNoLimit);
    gGameTimer.start(false);
    ResetGameInput();
}

void InputKit::TearDown() {
    ResetGameInput();
    gSelectedUnit.release();
    gPlacementUnit.release();
    gControlPanel.shown = 0;
    MapKit::TearDown();
}

int InputKit::calls(const std::string& prefix) {
    int n = CountFakePartsCalls(prefix);
    for (const std::string& line : gFakeScreenCalls) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void InputKit::select(UNITINFO* unit) { gSelectedUnit = unit; }
