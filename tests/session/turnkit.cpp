/*
 * Gives each test the same starting point: the first turn of a turn-based game, team 0 to move,
 * default settings and stopped timers. The state is held in globals, so whatever a test changes
 * would reach the next one. SetUp therefore writes its values after the base kit's set-up, and
 * TearDown clears them before the base kit's tear-down.
 */
#include "session/rules/objectives.h"
#include "tests/session/turnkit.h"

#include "core/settings.h"
#include "platform/systime.h"
#include "session/game/gameover.h"
#include "session/game/gametick.h"
#include "session/game/gametimer.h"
#include "session/rules/missionrules.h"
#include "session/mapview/mapframe.h"
#include "session/rules/missionrules.h"
#include "session/game/savedgame.h"

#include <cstdio>
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/gameinput_fake.h"
#include "tests/fakes/sessionparts_fake.h"

void TurnKit::SetUp() {
    SessionKit::SetUp();
    const std::string defaults = DefaultSettingsText();
    ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    ResetFakeSessionParts();
    gGameTimer.setSeconds(GameTimer::kNoLimit);
    gGameTimer.start(false);
    gPauseTimer.setSeconds(GameTimer::kNoLimit);
    gPauseTimer.start(false);
    gGameState = kGameStateTurnInPlay;
    gPlayMode = kPlayTurnBased;
    gTurnNumber = 1;
    gTurnTeam = 0;
    gLocalTeam = 0;
    gVictoryType = kNoVictoryCondition;  // the kit's games have no units for a victory to decide
    gCheatPenalty = 0;
    gLastAutosaveTick = 1000;
    gViewRequests = ViewRefreshRequests();
}

void TurnKit::TearDown() {
    ResetFakeSessionParts();
    // The pointer is dropped so that the next test does not reach an input object set by this one.
    gFakeGameInput = nullptr;
    // A game decided or ended in the test is over for the next one (the game's own reset,
    // which SessionKit runs, puts back the rest).
    gOutcomeTick = 0;
    gObjectives = ObjectiveCounters();
    gVictoryCountdown = VictoryCountdown();
    gGameEnded = 0;
    gMissionNumber = 0;
    gInBackgroundTick = 0;
    SessionKit::TearDown();
}

// The list must fit the team table, as its length is not checked. With two kinds, slots 0 and 1
// take them and the remaining player slots become kTeamNone.
void TurnKit::setKinds(const std::vector<int>& kinds) {
    int team = 0;
    for (int kind : kinds) gTeams[team++].kind = uint8_t(kind);
    for (; team < kPlayerTeamCount; ++team) gTeams[team].kind = kTeamNone;
    for (int slot = 0; slot < kTeamSlotCount; ++slot) {
        gTeams[slot].turn_ended = 0;
        buildPlainCatalogue(slot);
    }
}

void TurnKit::advance(uint32_t ms) { sysClockAdvance(ms); }

std::string TurnKit::autosaveDescription(const char* extension) const {
    const std::string bytes = fScratch->read(std::string("save10.") + extension);
    if (bytes.size() < kSaveHeaderSize) return "";
    // The text is read up to its first zero byte; the size test above keeps the start inside the
    // data.
    return std::string(bytes.c_str() + kHeaderDescription);
}

void TurnKit::removeAutosave(const char* extension) const {
    std::remove((fScratch->path() + "/save10." + extension).c_str());
}
