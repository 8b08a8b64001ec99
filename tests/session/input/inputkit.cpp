#include "tests/session/input/inputkit.h"

#include "VRK/mouse.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "media/soundsample.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "session/input/gameinput.h"
#include "session/game/gametimer.h"
#include "session/mapview/mapterrain.h"
#include "session/input/unitgroups.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/session/resetkit.h"
#include "tests/fakes/sessionparts_fake.h"
#include "ui/controlpanel.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"

void InputKit::SetUp() {
    MapKit::SetUp();
    const std::string defaults = DefaultSettingsText();
    ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    ResetFakeSessionParts();
    ResetFakeGameScreen();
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
    ResetGameStateAfterTest();  // the input's state, the selection and the placement among the rest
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

void PlayKit::SetUp() {
    InputKit::SetUp();
    // Key repeats, double clicks and the input step's idle wait all read the clock: on the
    // virtual one, nothing a test checks depends on how busy the machine is.
    sysClockSetVirtual(true, 1000);
    mouseShow();
    gGameSpeed = 4;
    ClearPathRequests();
}

void PlayKit::TearDown() {
    ClearPathRequests();
    gGameSpeed = 0;
    sysClockSetVirtual(false);
    InputKit::TearDown();
}

UNITINFO* PlayKit::tank(int16_t x, int16_t y) {
    UNITINFO* unit = place(kTank, kKitRed, x, y);
    unit->hits = 10;
    unit->max_speed = 10;
    unit->speed = 10;
    unit->visible_to[kKitRed] = 1;
    return unit;
}

void PlayKit::screenOf(int16_t x, int16_t y, int32_t* sx, int32_t* sy) {
    const size_t stride = size_t(kSide) + 1;
    const ProjectedCorner a = gProjectedCorners[size_t(y) * stride + size_t(x)];
    const ProjectedCorner c = gProjectedCorners[size_t(y + 1) * stride + size_t(x + 1)];
    const DrawTarget* r = GetLayoutRegion(kRegionMapView);
    *sx = r->left + (a.x + c.x) / 2;
    *sy = r->top + (a.y + c.y) / 2;
}

void PlayKit::pointAt(int16_t x, int16_t y) {
    int32_t sx = 0, sy = 0;
    screenOf(x, y, &sx, &sy);
    mouseSetPosition(sx, sy);
}

void PlayKit::pointAtScreen(int32_t sx, int32_t sy) { mouseSetPosition(sx, sy); }

void PlayKit::servicePass() {
    mousePoll();
    PollMouseButtons();
}

void PlayKit::steps(int n) {
    for (int i = 0; i < n; ++i) HandleGameInput();
}

void PlayKit::button(int which, bool down) {
    sysInjectMouseButton(which, down);
    servicePass();
    steps(1);
}

void PlayKit::click(int which) {
    button(which, true);
    button(which, false);
    steps(1);
}

void PlayKit::key(uint8_t scan, bool down) {
    sysInjectKey(scan, down);
    steps(2);
}

void PlayKit::tap(uint8_t scan) {
    key(scan, true);
    key(scan, false);
}

void PlayKit::runWorld(int passes) {
    for (int i = 0; i < passes; ++i) {
        pass();
        RunPathGenerator();
    }
}
