// Missions played to their end headless: campaign mission 11 from the generated data set,
// won by destroying the enemy's last units, hands its result to the briefing menu; a custom
// game lost by the local team shows the summary and goes back to the menus.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VRK/input.h"
#include "core/settings.h"
#include "session/game/gameover.h"
#include "session/rules/missionrules.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnkit.h"
#include "tests/support/testpaths.h"
#include "tools/worldwriter/worldwriter.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"

namespace {

class MissionPlay : public TurnKit {
protected:
    void SetUp() override {
        TurnKit::SetUp();
        gOutcome = kOutcomeInPlay;
        gGameEnded = 0;
    }
    void TearDown() override {
        for (UnitCensus& census : gUnitCensus) census.clear();
        TurnKit::TearDown();
    }
    /** The generated file copied into the scratch folder, on the data set's world. */
    void copyMission(const std::string& name) {
        std::ifstream in(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name << " is not in the game folder";
        std::stringstream bytes;
        bytes << in.rdbuf();
        fScratch->write(name, bytes.str());
        writeWorld(worldwriterDefaultWorld());
    }
    /** Every unit of the team destroyed by the attacker. */
    void destroyTeam(uint8_t team, UNITINFO* attacker) {
        std::vector<UNITINFO*> units;
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
            for (ListNode* node = list->head(); node; node = node->nextNode())
                if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == team) units.push_back(unit);
        ASSERT_FALSE(units.empty());
        for (UNITINFO* unit : units) {
            fHeld.emplace_back(unit);
            unit->destroyUnit(attacker, 0, 0, 0);
        }
    }
    static UNITINFO* firstOf(uint8_t team) {
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode())
            if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == team) return unit;
        return nullptr;
    }
};

TEST_F(MissionPlay, CampaignMission11WonHandsItsResultToTheBriefing) {
    copyMission("save11.cam");
    gSettings.setInt(kSettingGameFileType, kFileCampaign);
    ASSERT_EQ(LoadGame(11, kFileCampaign, true, false), 1);
    EXPECT_EQ(gMissionNumber, 11);
    EXPECT_GT(gObjectives.unitCount[1], 0);
    EXPECT_FALSE(CheckGameOver(gTurnNumber, 1, 0));
    destroyTeam(1, firstOf(gLocalTeam));
    const int32_t seconds = gGameClock.elapsedSeconds();
    EXPECT_TRUE(CheckGameOver(gTurnNumber, 1, 0));
    EXPECT_EQ(gOutcome, kOutcomeWon);
    EXPECT_EQ(CountFakePartsCalls("briefing 11 " + std::to_string(seconds) + " 1"), 1);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

TEST_F(MissionPlay, ACustomGameLostShowsTheSummaryAndGoesBackToTheMenus) {
    setKinds({kTeamLocalHuman, kTeamComputer});
    gSettings.setInt(kSettingGameFileType, kFileCustom);
    gVictoryType = kVictoryMiningStations;
    place(28, 0, 3, 3);
    place(28, 1, 10, 10);
    UNITINFO* attacker = place(kTank, 1, 12, 12);
    ResetObjectives();
    destroyTeam(0, attacker);
    inputPushCode(kKeyEsc);  // finishes the summary's typing
    inputPushCode(13);       // leaves the summary
    EXPECT_TRUE(CheckGameOver(gTurnNumber, 1, 0));
    EXPECT_EQ(gOutcome, kOutcomeLost);
    EXPECT_EQ(gGameEnded, 1);
    EXPECT_EQ(CountFakePartsCalls("briefing"), 0);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

}  // namespace
