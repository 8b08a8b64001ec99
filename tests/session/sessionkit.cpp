#include "tests/session/sessionkit.h"

#include "core/settings.h"
#include "platform/systime.h"
#include "session/gametick.h"
#include "session/gametimer.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/fakes/ui_fake.h"

void SessionKit::SetUp() {
    WorldKit::SetUp();
    const std::string defaults = DefaultSettingsText();
    ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    ResetFakeSessionParts();
    gFakeShownMessages.clear();
    gGameTimer.setSeconds(GameTimer::kNoLimit);
    gGameTimer.start(false);
    gPauseTimer.setSeconds(GameTimer::kNoLimit);
    gPauseTimer.start(false);
    gGameState = kGameStateTurnInPlay;
    gPlayMode = kPlayTurnBased;
    gTurnNumber = 1;
    gTurnTeam = 0;
    gLocalTeam = 0;
    gCheatPenalty = 0;
    gLastAutosaveTick = 1000;
    gViewRequests = ViewRefreshRequests();
}

void SessionKit::TearDown() {
    ResetFakeSessionParts();
    WorldKit::TearDown();
}

void SessionKit::setKinds(const std::vector<int>& kinds) {
    int team = 0;
    for (int kind : kinds) gTeams[team++].kind = uint8_t(kind);
    for (; team < kPlayerTeamCount; ++team) gTeams[team].kind = kTeamNone;
    for (int slot = 0; slot < kTeamSlotCount; ++slot) {
        gTeams[slot].turn_ended = 0;
        buildPlainCatalogue(slot);
    }
}

void SessionKit::advance(uint32_t ms) { sysClockAdvance(ms); }
