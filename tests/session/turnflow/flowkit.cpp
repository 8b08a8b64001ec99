/*
 * Puts the game's globals into one known state before each test and undoes what a test may have
 * left behind. SetUp runs the base fixture first and then loads settings, stops the timers,
 * empties the recordings and installs a message box hook that stores the texts for boxes().
 * TearDown works the other way round, with the base fixture last.
 */
#include "tests/session/turnflow/flowkit.h"

#include "core/settings.h"
#include "media/soundmanager.h"
#include "platform/sysmsgbox.h"
#include "session/game/gametimer.h"
#include "session/turnreports/unitalert.h"
#include "ui/controlpanel.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/saveloadmenu_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/world/messagekit.h"
#include "world/gamestate.h"
#include "world/teams.h"

std::vector<std::string>& FlowKit::boxes() {
    // A function-local static, so the hook's lambda can reach it without capturing anything. It
    // outlives each test, which is why SetUp clears it.
    static std::vector<std::string> shown;
    return shown;
}

void FlowKit::SetUp() {
    SessionKit::SetUp();
    const std::string defaults = DefaultSettingsText();
    ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    ResetFakeSessionParts();
    ResetFakeGameScreen();
    gFakeSaveLoadMenu = nullptr;
    gGameTimer.setSeconds(GameTimer::kNoLimit);
    gGameTimer.start(false);
    gPauseTimer.setSeconds(GameTimer::kNoLimit);
    gPauseTimer.start(false);
    gGameState = kGameStateTurnInPlay;
    gPlayMode = kPlayTurnBased;
    gRemotePlay = 0;
    gGamePaused = 0;
    gTurnNumber = 1;
    gLocalTeam = 0;
    gTurnTeam = 0;
    ResetUnitAlerts();
    ClearShownMessages();
    gSettings.setInt(kSettingDisableVoice, 0);
    gSoundManager.stopAll();
    boxes().clear();
    sysSetMessageBoxHook([](const char*, const char* text) { boxes().emplace_back(text); });
}

void FlowKit::TearDown() {
    sysSetMessageBoxHook(nullptr);
    // Withdraws a scripted answer, so that a later test does not inherit it.
    sysScriptMessageBoxAnswer(-1);
    gFakeSaveLoadMenu = nullptr;
    ResetFakeSessionParts();
    for (TeamRecord& team : gTeams) team.paused = 0;
    gControlPanel.release();  // the buttons a restored screen made
    gGamePaused = 0;
    gRemotePlay = 0;
    SessionKit::TearDown();
}

void FlowKit::setKinds(const std::vector<int>& kinds) {
    int team = 0;
    // There is no bounds check, so the list must not be longer than gTeams.
    for (int kind : kinds) gTeams[team++].kind = uint8_t(kind);
    for (; team < kPlayerTeamCount; ++team) gTeams[team].kind = kTeamNone;
}

std::vector<int32_t> FlowKit::queuedVoices() {
    std::vector<int32_t> voices;
    // Voices are picked out of the whole queue by type; requests without a sound, whose id is
    // negative, are skipped.
    for (const SoundRequest& r : gSoundManager.queue())
        if (r.type == kSoundVoice && r.soundId >= 0) voices.push_back(r.soundId);
    return voices;
}
