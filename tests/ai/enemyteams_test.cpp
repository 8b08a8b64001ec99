// A computer team's enemies and target team, and the footprints a change of enemies moves.
#include <gtest/gtest.h>

#include <vector>

#include "ai/combatmaps.h"
#include "ai/planner.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/neighbours.h"
#include "world/teams.h"

namespace {

// Sets up teams by kind, score, target and buildings, then lets green's planner decide whom it is
// hostile to and whom it targets. Hostility is kept as one byte for each team slot, the target as
// a slot number with -1 for none chosen. The last test follows a change of hostility into the
// combat maps, where an enemy's footprint is applied only if the update is asked to refresh them.
// Planners and teams are global, so the fixture resets them around each test.
constexpr uint8_t kBlue = 2, kGray = 3;

class EnemyTeams : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        for (ComputerPlayer& planner : gComputerPlayers) {
            for (uint8_t& hostile : planner.hostileTo) hostile = 0;
            // A target of -1 lets chooseTargetTeam() make a choice; any slot already stored would
            // be kept.
            planner.targetTeam = -1;
        }
    }
    void TearDown() override {
        // The slots from 2 upwards get their kinds from the tests, so they are emptied here, and
        // the scores of all teams go back to 0.
        for (int slot = 2; slot < kTeamSlotCount; ++slot) gTeams[slot].kind = kTeamNone;
        for (TeamRecord& record : gTeams) record.score = 0;
        MovingKit::TearDown();
    }
    static std::vector<int> enemiesOf(int team) {
        std::vector<int> enemies;
        for (int slot = 0; slot < kTeamSlotCount; ++slot) {
            if (gComputerPlayers[team].isHostileTo(slot)) enemies.push_back(slot);
        }
        return enemies;
    }
};

TEST_F(EnemyTeams, WhoIsAnEnemyByDifficulty) {
    // Blue is the team that varies. At difficulties 0 and 1 it is an enemy whatever it targets,
    // while from 2 on it drops out of green's list when it targets red. Red, gray and the aliens
    // stay in the list in each case.
    struct Case {
        int32_t difficulty;
        int16_t blueTargets;  // the team blue's planner targets
        std::vector<int> greenEnemies;
    } const cases[] = {
        {0, kKitGreen, {kKitRed, kBlue, kGray, kAlienTeam}},
        {1, kKitRed, {kKitRed, kBlue, kGray, kAlienTeam}},
        // Green targets the human of the highest score (red); blue only when it targets green.
        {2, kKitGreen, {kKitRed, kBlue, kGray, kAlienTeam}},
        {2, kKitRed, {kKitRed, kGray, kAlienTeam}},
        {3, kKitRed, {kKitRed, kGray, kAlienTeam}},
    };
    gTeams[kBlue].kind = kTeamComputer;
    gTeams[kGray].kind = kTeamRemoteHuman;
    gTeams[kKitRed].score = 50;
    gTeams[kGray].score = 10;
    gTeams[kKitGreen].score = 20;
    for (const Case& c : cases) {
        gSettings.setInt(kSettingOpponent, c.difficulty);
        // Cleared for each case, since a target left from the case before would be kept and not
        // worked out again for the new difficulty.
        gComputerPlayers[kKitGreen].targetTeam = -1;
        gComputerPlayers[kBlue].targetTeam = c.blueTargets;
        gComputerPlayers[kKitGreen].updateHostility(false);
        EXPECT_EQ(enemiesOf(kKitGreen), c.greenEnemies) << "difficulty " << c.difficulty << " blue targets " << c.blueTargets;
    }
}

TEST_F(EnemyTeams, TheTargetTeamByScoreHumansFirstThenBuildings) {
    // Green's score of 20 is the measure. Red with 20 is not weaker and beats blue's 900. Red with
    // 10 counts as 11, so it loses to blue's 12 but ties with blue's 11, where the number of
    // buildings and then the slot order decide.
    struct Case {
        const char* what;
        int16_t redScore, blueScore, grayScore;
        uint8_t grayKind;
        int redBuildings, blueBuildings;
        int16_t target;
        int grayUnits = 0;
    } const cases[] = {
        {"a human at the planner's score beats a computer team", 20, 900, 0, kTeamNone, 0, 0, kKitRed},
        {"a weaker human counts one more than its score", 10, 12, 0, kTeamNone, 0, 0, kBlue},
        {"an eliminated team with a unit left takes part", 10, 12, 2000, kTeamEliminated, 0, 0, kGray, 1},
        // Chosen, it would start no attack and leave every live team untargeted.
        {"an eliminated team without units does not", 10, 12, 2000, kTeamEliminated, 0, 0, kBlue, 0},
        {"equal values: more buildings win", 10, 11, 0, kTeamNone, 1, 2, kBlue},
        {"equal values and buildings: the earlier slot", 10, 11, 0, kTeamNone, 1, 1, kKitRed},
    };
    gTeams[kBlue].kind = kTeamComputer;
    gTeams[kKitGreen].score = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gTeams[kKitRed].score = c.redScore;
        gTeams[kBlue].score = c.blueScore;
        gTeams[kGray].score = c.grayScore;
        gTeams[kGray].kind = c.grayKind;
        std::vector<UNITINFO*> plants;
        for (int i = 0; i < c.redBuildings; ++i) plants.push_back(place(kPowerPlant, kKitRed, int16_t(1 + 2 * i), 1));
        for (int i = 0; i < c.blueBuildings; ++i) plants.push_back(place(kPowerPlant, kBlue, int16_t(1 + 2 * i), 5));
        for (int i = 0; i < c.grayUnits; ++i) plants.push_back(place(kTank, kGray, int16_t(1 + i), 9));
        gComputerPlayers[kKitGreen].targetTeam = -1;
        EXPECT_EQ(gComputerPlayers[kKitGreen].chooseTargetTeam(), c.target);
        // With a target already stored the call returns it unchanged, however the scores and
        // buildings of the case stand.
        gComputerPlayers[kKitGreen].targetTeam = kKitGreen + 1;
        EXPECT_EQ(gComputerPlayers[kKitGreen].chooseTargetTeam(), kKitGreen + 1) << "a choice stays";
        // The units go before the next case, or its building counts and gray's last unit would be
        // carried over.
        for (UNITINFO* plant : plants) remove(plant);
    }
}

TEST_F(EnemyTeams, ANewEnemysFootprintsJoinTheMapsOnlyWithARefresh) {
    gSettings.setInt(kSettingOpponent, 4);
    seesAll(kKitGreen);
    UNITINFO* tank = mover(kTank, kKitRed, 8, 8);
    tank->shots = 1;
    tank->visible_to[kKitGreen] = 1;
    tank->updateCombatFootprints();
    EXPECT_EQ(tank->combat_footprints[kKitGreen].applied, 0) << "not an enemy yet";
    gComputerPlayers[kKitGreen].updateHostility(false);
    EXPECT_TRUE(gComputerPlayers[kKitGreen].isHostileTo(kKitRed));
    EXPECT_EQ(tank->combat_footprints[kKitGreen].applied, 0) << "the bytes alone changed";
    // The bytes are cleared so that the second update starts from the same state as the first and
    // differs from it only in its argument.
    for (uint8_t& hostile : gComputerPlayers[kKitGreen].hostileTo) hostile = 0;
    gComputerPlayers[kKitGreen].updateHostility(true);
    EXPECT_EQ(tank->combat_footprints[kKitGreen].applied, 1);
    // Beyond the applied mark, the grids updated step by step must equal grids built afresh, which
    // would show a footprint added twice or left out.
    EXPECT_TRUE(CombatGridsMatchARebuild(kKitGreen));
}

}  // namespace
