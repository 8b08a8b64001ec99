// Two computer teams on a seeded map of two continents, started as a new game starts them:
// each analyses the map, takes a continent of its own and buys its strategy's cargo; then,
// over 20 turn-based rounds with a factory each and a request for Tanks, the production tasks
// have their factories build the Tanks and bring them out. Same seed, same world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitproduction.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "tests/ai/taskkit.h"
#include "tests/fakes/endturn_fake.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

// Takes two computer teams, green and blue, from a new game's start through a fixed number of
// turns, and boils the result down to a small record that can be checked and compared. play()
// draws the land, starts both teams, then gives them a factory, material and a request for a Tank
// before the rounds begin. In a round the teams go one after the other: stores refilled, buildings
// advanced, then passes until the turn ends. The world lives in globals, so a second play() needs
// TearDown() and SetUp() in between.
constexpr uint8_t kBlue = 2;
constexpr int16_t kWidth = 48, kHeight = 24;
constexpr int kRounds = 20;
constexpr int kPassesPerTurn = 400;

class ProductionScenario : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        // The test calls SetUp() a second time on the same object. Without these clears the lists
        // would grow to four names, and TearDown(), which takes index 0 as green and the rest as
        // blue, would write green's name over blue's.
        fSaved.clear();
        fNames.clear();
        fClans.clear();
        for (int row : {int(kSettingOpponent), int(kSettingProximityRange), int(kSettingStartGold)})
            fSaved.emplace_back(row, gSettings.getInt(row));
        // Names and clans are not changed here, but TearDown() writes them back, so they are read
        // before a team is started.
        for (int team : {kKitGreen, kBlue}) {
            char text[80] = {};
            gSettings.getText(kSettingRedTeamName + team, text, sizeof text);
            fNames.emplace_back(text);
            fClans.push_back(gSettings.getInt(kSettingRedTeamClan + team));
        }
        gSettings.setInt(kSettingOpponent, 1);
        gSettings.setInt(kSettingProximityRange, 4);
        gSettings.setInt(kSettingStartGold, 150);
        gTeams[kBlue].kind = kTeamComputer;
        fVictory = gVictoryType;
        fSeed = gGameSeed;
        gVictoryType = 1;  // no turn limit
        ClearForbiddenUnitTypes();
        gFakeEndedTurns.clear();
    }
    void TearDown() override {
        gTaskManager.clear();
        ResetComputerPlannerRecords();
        for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) ClearUnitList(*list);
        gUnitsBySquare.clear();
        gUnitsById.clear();
        for (StartLocation& start : gStartLocations) start = StartLocation();
        for (const auto& [row, value] : fSaved) gSettings.setInt(row, value);
        // Index 0 is green and 1 is blue, the order in which SetUp() stored them. The catalogue is
        // set up again last, when the team's name and clan rows hold their old values.
        for (size_t i = 0; i < fNames.size(); ++i) {
            const int team = i == 0 ? kKitGreen : kBlue;
            gSettings.setText(kSettingRedTeamName + team, fNames[i].c_str());
            gSettings.setInt(kSettingRedTeamClan + team, fClans[i]);
            InitTeamCatalogue(team);
        }
        gTeams[kBlue].kind = kTeamNone;
        gVictoryType = fVictory;
        gGameSeed = fSeed;
        TaskKit::TearDown();
    }

    // What a run leaves for the checks. Index 0 is green and 1 is blue in all the arrays,
    // following the teams array in play().
    struct Run {
        int16_t startX[2] = {}, startY[2] = {};
        int cargo[2] = {};
        int tanksOut[2] = {};
        uint32_t hash = 17;
    };

    /** Two continents with a coast drawn from the seed, a channel of water between. */
    static void drawWorld(uint32_t seed) {
        makeMap(kWidth, kHeight);
        RandomStream coast(seed);
        for (int y = 0; y < kHeight; ++y) {
            // Two draws a row, west before east, so a seed fixes the coast. With draws of 0 to 2
            // the west ends at column 18 to 20 and the east starts at 28 to 30, which leaves 8 to
            // 12 columns of water.
            const int westEnd = 18 + coast.below(3), eastStart = 28 + coast.below(3);
            for (int x = 0; x < kWidth; ++x) {
                const bool land = x < westEnd || x >= eastStart;
                gTerrainMap[size_t(y) * kWidth + size_t(x)] = land ? kTerrainLand : kTerrainWater;
            }
        }
    }
    /** A factory that builds Tanks and power beside the team's start, material in store. */
    static UNITINFO* equip(uint8_t team) {
        // Reads the team's start square, so the team must have been started first.
        const StartLocation& start = gStartLocations[team];
        UNITINFO* plant = place(BuilderOfType(kTank), team, start.x, start.y);
        // The factory covers two columns, start.x and start.x + 1, so the Power Plant goes in the
        // first column beside it.
        place(kPowerPlant, team, int16_t(start.x + 2), start.y);
        Complex* complex = gTeams[team].catalogue->complex();
        complex->material.capacity = 500;
        // Storage is kept in steps of kStorageUnit, while the capacity above is a plain number:
        // 400 of 500 are in store.
        complex->material.storage = 400 * ResourceLedger::kStorageUnit;
        return plant;
    }
    // Income is recalculated first because the fixed production and the refilled store must
    // replace its result, not be replaced by it. The refill at each turn keeps a lack of material
    // from stopping the factory.
    static void economyUpdate(uint8_t team) {
        RecalculateTeamIncome(team);
        Complex* complex = gTeams[team].catalogue->complex();
        complex->material.production = 100;
        complex->material.storage = 400 * ResourceLedger::kStorageUnit;
        BalanceTeamPower(team);
    }

    Run play(uint32_t seed) {
        Run run;
        drawWorld(seed);
        // The seed is in place before the players are reset and started, so that what they draw
        // from it repeats from run to run.
        gGameSeed = seed;
        ResetComputerPlayers();
        const uint8_t teams[2] = {kKitGreen, kBlue};
        for (int i = 0; i < 2; ++i) {
            StartComputerPlayer(teams[i]);
            run.startX[i] = gStartLocations[teams[i]].x;
            run.startY[i] = gStartLocations[teams[i]].y;
            run.cargo[i] = gStartLocations[teams[i]].cargo.count();
        }
        SmartPointer plants[2];
        std::vector<SmartPointer> wants;
        for (int i = 0; i < 2; ++i) {
            plants[i] = equip(teams[i]);
            // A task that wants Tanks, as an attack's kill task asks for them.
            ScriptTask* want = addTask("wants tanks", teams[i], 100);
            wants.emplace_back(want);
            const StartLocation& start = gStartLocations[teams[i]];
            // The square is three rows below the start, clear of the factory, which takes the
            // first two.
            gTaskManager.addTask(new TaskCreateUnit(kTank, want, TaskSquare{start.x, int16_t(start.y + 3)}));
        }
        gPlayMode = kPlayTurnBased;
        for (int round = 1; round <= kRounds; ++round) {
            gTurnNumber = round;
            for (const uint8_t team : teams) {
                gTurnTeam = team;
                gTeams[team].turn_ended = 0;
                gGameState = kGameStateTurnInPlay;
                economyUpdate(team);
                for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode())
                    if (auto* unit = node->item.as<UNITINFO>(); unit->team == team)
                        unit->processBuildTurn(int16_t(kTicksPerTurn));
                StartComputerTurn(team);
                // The pass limit keeps a team that does not end its turn from hanging the test.
                for (int passes = 0; !gTeams[team].turn_ended && passes < kPassesPerTurn; ++passes) {
                    gFrameStartTick = GetTicks();
                    ClearComputerTeamsBusy();
                    ComputerPlayersTick();
                    pass();
                    // Comes last, after the planner and the tasks have had their pass; the loop
                    // then looks at turn_ended again.
                    CheckComputerTurnEnd();
                }
            }
        }
        for (int i = 0; i < 2; ++i) {
            const UNITINFO* plant = plants[i].as<UNITINFO>();
            for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team != teams[i] || unit->unit_type != kTank || (unit->status & kStatusOffMap)) continue;
                // The factory's footprint is 2 x 2. With the plant at (10, 5), a Tank at (11, 6)
                // is still inside and one at (12, 5) is out.
                const bool inside = plant && unit->grid_x >= plant->grid_x && unit->grid_x < plant->grid_x + 2 &&
                                    unit->grid_y >= plant->grid_y && unit->grid_y < plant->grid_y + 2;
                if (!inside) ++run.tanksOut[i];
                // Tanks still inside are hashed too. The sum depends on the order of the list, so
                // a different order of building shows up as well.
                run.hash = run.hash * 31 + uint32_t(unit->grid_x) * 131 + uint32_t(unit->grid_y);
            }
        }
        for (int i = 0; i < 2; ++i) run.hash = run.hash * 31 + uint32_t(run.startX[i]) * 977 + uint32_t(run.startY[i]);
        for (SmartPointer& want : wants) want.as<Task>()->finish();
        return run;
    }

    std::vector<std::pair<int, int32_t>> fSaved;
    std::vector<std::string> fNames;
    std::vector<int32_t> fClans;
    int16_t fVictory = 0;
    uint32_t fSeed = 0;
};

TEST_F(ProductionScenario, TwoTeamsStartOnTheirOwnContinentsAndTheirFactoriesBringOutTanks) {
    const Run first = play(21);
    // Column 24 always lies in the channel, so being below it means the west continent. Starts at
    // 10 and 35 give true and false and pass; two starts on one side give equal values and fail.
    EXPECT_NE(first.startX[0] < 24, first.startX[1] < 24) << "one continent each";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(first.cargo[i], 2) << "the strategy's cargo beyond the two free units";
        EXPECT_GE(first.tanksOut[i], 1) << "a Tank was built and drove out of its factory";
    }
    // Clears away the first run's units, tasks and start locations, which would otherwise still be
    // there when the second begins. The framework's own TearDown() then serves the second run.
    TearDown();
    SetUp();
    const Run second = play(21);
    // The hash takes in the Tanks' squares and the two start squares, but not the cargo.
    EXPECT_EQ(second.hash, first.hash) << "same seed, same world";
}

}  // namespace
