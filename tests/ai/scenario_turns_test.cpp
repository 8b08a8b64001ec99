// Rounds of play with an idle human team (red) and two computer teams (green, blue) on a
// seeded 32 x 32 map, run as the game session runs them: a computer turn starts with
// StartComputerTurn, and each pass clears the busy marks, gives the computer players their
// time slice and checks their turn ends. Each computer turn starts and ends within a bound of
// passes, the teams' idle units are released and offered to their tasks, the power plants
// follow the demand, the census equals a recount, and a game saved at round 3 and loaded
// writes the same planner block back and plays on alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/attacktask.h"
#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/objectstream.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "tests/ai/taskkit.h"
#include "tests/fakes/endturn_fake.h"
#include "tests/support/scratch.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

constexpr uint8_t kBlue = 2;
constexpr int16_t kSide = 32;
constexpr int kRounds = 5;
constexpr int kSaveRound = 3;
/** A turn ends by the 121st end-of-turn step; a pass gives each team at most one. */
constexpr int kMaxPassesPerTurn = 130;

class TurnScenario : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fOpponent = gSettings.getInt(kSettingOpponent);
        gSettings.setInt(kSettingOpponent, 0);
        gTeams[kBlue].kind = kTeamComputer;
        gFakeEndedTurns.clear();
    }
    void TearDown() override {
        gTaskManager.clear();
        ResetComputerPlannerRecords();
        for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) {
            ClearUnitList(*list);
        }
        gUnitsBySquare.clear();
        gUnitsById.clear();
        gSettings.setInt(kSettingOpponent, fOpponent);
        TaskKit::TearDown();
    }

    /** Land with lakes drawn from the seed; each team's tanks and a plant or two. */
    /** The planners reset, as at a game start. */
    void buildWorld(uint32_t seed) {
        makeMap(kSide, kSide);
        RandomStream terrain(seed);
        for (int lake = 0; lake < 5; ++lake) {
            const int x0 = 8 + terrain.below(16), y0 = 8 + terrain.below(16);
            for (int x = x0; x < x0 + 3; ++x) {
                for (int y = y0; y < y0 + 2; ++y) gTerrainMap[size_t(y) * kSide + size_t(x)] = kTerrainWater;
            }
        }
        const struct {
            uint8_t team;
            int16_t x, y;
        } homes[] = {{kKitRed, 2, 2}, {kKitGreen, 26, 3}, {kBlue, 4, 26}};
        for (const auto& home : homes) {
            for (int i = 0; i < 3; ++i) place(kTank, home.team, int16_t(home.x + i), home.y);
            place(kPowerPlant, home.team, home.x, int16_t(home.y + 2));
            place(kPowerPlant, home.team, int16_t(home.x + 2), int16_t(home.y + 2));
        }
        ResetComputerPlayers();
        // Each computer team gets a task that takes every unit offered to it.
        for (const uint8_t team : {kKitGreen, kBlue}) {
            ScriptTask* taker = addTask(team == kKitGreen ? "green" : "blue", team, 50);
            taker->onOffer = [this, taker](UNITINFO* unit) {
                fOffered.push_back(unit);
                taker->addUnit(unit);
                return true;
            };
        }
    }

    /** One computer team's turn of turn-based play; the passes it took. */
    int playTurn(uint8_t team) {
        gTurnTeam = team;
        gTeams[team].turn_ended = 0;
        gGameState = kGameStateTurnInPlay;
        economyUpdate(team);
        StartComputerTurn(team);
        int passes = 0;
        while (!gTeams[team].turn_ended && passes < 2 * kMaxPassesPerTurn) {
            onePass();
            ++passes;
        }
        return passes;
    }
    /** The economy update of a turn start: the team's power follows its demand. */
    static void economyUpdate(uint8_t team) {
        RecalculateTeamIncome(team);
        Complex* complex = gTeams[team].catalogue->complex();
        complex->material.production = 100;
        complex->power_consumption = 3;
        BalanceTeamPower(team);
    }
    static void onePass() {
        gFrameStartTick = GetTicks();
        ClearComputerTeamsBusy();
        ComputerPlayersTick();
        ComputerPlayersTick();
        CheckComputerTurnEnd();
    }
    /** The teams' censuses against a count of the units in the lists. */
    static testing::AssertionResult censusMatchesARecount() {
        for (int team = 0; team < kCensusTeamCount; ++team) {
            UnitCensus fresh;
            for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) {
                for (ListNode* node = list->head(); node; node = node->nextNode()) {
                    const UNITINFO* unit = node->item.as<UNITINFO>();
                    if (unit->team == team && unit->id != kNoUnitId) fresh.count[unit->unit_type]++;
                }
            }
            fresh.recount();
            for (int type = 0; type < kCensusTypeCount; ++type) {
                if (fresh.count[type] != gUnitCensus[team].count[type] ||
                    fresh.producible[type] != gUnitCensus[team].producible[type]) {
                    return testing::AssertionFailure() << "team " << team << " type " << type;
                }
            }
        }
        return testing::AssertionSuccess();
    }
    std::string saveBlock() {
        BinaryObjectWriter writer;
        EXPECT_TRUE(writer.open((fDir.path() + "/planners.sav").c_str()));
        SaveComputerPlayers(writer);
        EXPECT_TRUE(writer.close());
        return fDir.read("planners.sav");
    }
    static void loadBlock(const std::string& bytes) {
        BinaryObjectReader reader;
        EXPECT_TRUE(reader.openMemory(bytes.data(), bytes.size()));
        ResetComputerPlayers();
        LoadComputerPlayers(reader);
        EXPECT_FALSE(reader.hasError());
        reader.close();
    }
    /** Plays the rounds turn-based, saving and loading at the save round when asked; the
     *  planner block at the end. */
    std::string playRounds(bool saveAndLoad) {
        buildWorld(77);
        gPlayMode = kPlayTurnBased;
        for (int round = 1; round <= kRounds; ++round) {
            gTurnNumber = round;
            for (const uint8_t team : {kKitGreen, kBlue}) {
                const int passes = playTurn(team);
                EXPECT_LE(passes, kMaxPassesPerTurn) << "round " << round << " team " << int(team);
                EXPECT_TRUE(gTeams[team].turn_ended);
            }
            EXPECT_TRUE(censusMatchesARecount()) << "round " << round;
            if (saveAndLoad && round == kSaveRound) {
                const std::string block = saveBlock();
                gTaskManager.clear();
                loadBlock(block);
                EXPECT_EQ(saveBlock(), block) << "the loaded block writes back identical";
            }
        }
        return saveBlock();
    }

    ScratchDir fDir;
    std::vector<UNITINFO*> fOffered;
    int32_t fOpponent = 0;
};

TEST_F(TurnScenario, TurnBasedRoundsStartAndEndEveryComputerTurn) {
    const std::string block = playRounds(false);
    EXPECT_EQ(gFakeEndedTurns.size(), size_t(2 * kRounds));
    // Every computer tank was released and offered at its team's first turn.
    int tanks = 0;
    for (UNITINFO* unit : fOffered) tanks += unit->unit_type == kTank && unit->team != kKitRed;
    EXPECT_EQ(tanks, 6);
    EXPECT_FALSE(block.empty());
}

TEST_F(TurnScenario, PowerPlantsFollowTheDemand) {
    buildWorld(5);
    const UnitValues* plant = GetUnitValues(gTeams[kKitGreen], kPowerPlant);
    ASSERT_TRUE(plant && plant->power > 0);
    playTurn(kKitGreen);
    const Complex* complex = gTeams[kKitGreen].catalogue->complex();
    const int32_t wanted = (3 + plant->power - 1) / plant->power * plant->power;
    // The two plants can give what the turn start's production allowed.
    EXPECT_EQ(complex->power_production, std::min<int32_t>(wanted, 2 * plant->power));
}

TEST_F(TurnScenario, ASavedAndLoadedGamePlaysOnAlike) {
    const std::string straight = playRounds(false);
    gTaskManager.clear();
    ResetComputerPlannerRecords();
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) ClearUnitList(*list);
    gUnitsBySquare.clear();
    gUnitsById.clear();
    for (UnitCensus& census : gUnitCensus) census.clear();
    fOffered.clear();
    gFakeEndedTurns.clear();
    const std::string reloaded = playRounds(true);
    EXPECT_EQ(reloaded, straight);
}

/** Turn-based rounds at opponent 2 with a red Mining Station both computer teams know of and
 *  no task holding their Tanks; per pass each team's attacks are counted. The units' squares
 *  and hits at the end, hashed. */
struct TargetRun {
    int16_t targets[3] = {-1, -1, -1};
    uint8_t hostile[3][kTeamSlotCount] = {};
    int mostAttacks = 0;
    int stationTanks[3] = {};
    bool doubleTargeted = false;
    uint32_t hash = 17;
};

TEST_F(TurnScenario, FromOpponentTwoEachComputerTeamTargetsTheHumanAndGathersTanksOnItsStation) {
    const auto play = [this](uint32_t seed) {
        TargetRun run;
        gSettings.setInt(kSettingOpponent, 2);
        buildWorld(seed);
        // No task holds the Tanks: the attacks may take them.
        std::vector<SmartPointer> takers;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) takers.emplace_back(node->item.get());
        for (SmartPointer& task : takers) task.as<Task>()->finish();
        dropReminders();
        UNITINFO* station = place(kMiningStation, kKitRed, 14, 14);
        for (const uint8_t team : {kKitGreen, kBlue}) NotifyUnitSpotted(station, team);
        gPlayMode = kPlayTurnBased;
        for (int round = 1; round <= kRounds; ++round) {
            gTurnNumber = round;
            for (const uint8_t team : {kKitGreen, kBlue}) {
                gTurnTeam = team;
                gTeams[team].turn_ended = 0;
                gGameState = kGameStateTurnInPlay;
                economyUpdate(team);
                StartComputerTurn(team);
                for (int passes = 0; !gTeams[team].turn_ended && passes < 2 * kMaxPassesPerTurn; ++passes) {
                    onePass();
                    for (const uint8_t t : {kKitGreen, kBlue}) {
                        int attacks = 0;
                        std::vector<const UNITINFO*> targeted;
                        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
                            Task* task = node->item.as<Task>();
                            if (task->team != t || task->getType() != kTaskAttack) continue;
                            ++attacks;
                            for (ListNode* kill = static_cast<TaskAttack*>(task)->killTasks.head(); kill; kill = kill->nextNode()) {
                                const UNITINFO* target = kill->item.as<TaskKillUnit>()->target();
                                if (!target) continue;
                                run.doubleTargeted |= std::find(targeted.begin(), targeted.end(), target) != targeted.end();
                                targeted.push_back(target);
                            }
                        }
                        run.mostAttacks = std::max(run.mostAttacks, attacks);
                    }
                }
            }
        }
        for (const uint8_t team : {kKitGreen, kBlue}) {
            run.targets[team] = gComputerPlayers[team].targetTeam;
            std::copy(std::begin(gComputerPlayers[team].hostileTo), std::end(gComputerPlayers[team].hostileTo), run.hostile[team]);
            if (auto* raid = static_cast<TaskAttack*>(station->combat_footprints[team].attackTaskOf())) {
                for (ListNode* kill = raid->killTasks.head(); kill; kill = kill->nextNode())
                    for (ListNode* unit = kill->item.as<TaskKillUnit>()->recruits.head(); unit; unit = unit->nextNode())
                        run.stationTanks[team] += unit->item.as<UNITINFO>()->unit_type == kTank;
            }
        }
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                run.hash = run.hash * 31u + uint32_t(unit->grid_x) * 7u + uint32_t(unit->grid_y) * 131u + unit->hits;
            }
        }
        // The attacks hold their targets and the targets' footprints the attacks.
        std::vector<SmartPointer> attacks;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode())
            if (node->item.as<Task>()->getType() == kTaskAttack) attacks.emplace_back(node->item.get());
        for (SmartPointer& attack : attacks) attack.as<Task>()->finish();
        gTaskManager.clear();
        dropReminders();
        ResetComputerPlannerRecords();
        for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) ClearUnitList(*list);
        gUnitsBySquare.clear();
        gUnitsById.clear();
        for (UnitCensus& census : gUnitCensus) census.clear();
        return run;
    };
    const TargetRun run = play(21);
    for (const uint8_t team : {kKitGreen, kBlue}) {
        SCOPED_TRACE(int(team));
        EXPECT_EQ(run.targets[team], kKitRed) << "the human, not the other computer team";
        EXPECT_EQ(run.hostile[team][kKitRed], 1);
        EXPECT_EQ(run.hostile[team][team == kKitGreen ? kBlue : kKitGreen], 0) << "computer teams leave each other alone";
        EXPECT_GT(run.stationTanks[team], 0) << "the attack on the station gathered Tanks";
    }
    EXPECT_LE(run.mostAttacks, 3);
    EXPECT_FALSE(run.doubleTargeted) << "no unit is targeted by two attacks of one team";
    EXPECT_EQ(play(21).hash, run.hash) << "the same seed, the same world";
}

TEST_F(TurnScenario, SimultaneousAndRealTimePlay) {
    buildWorld(11);
    gPlayMode = kPlaySimultaneous;
    gGameState = kGameStateTurnInPlay;
    for (const uint8_t team : {kKitGreen, kBlue}) gTeams[team].turn_ended = 0;
    gTeams[kKitRed].turn_ended = 1;  // the idle human has ended its turn
    int passes = 0;
    while ((!gTeams[kKitGreen].turn_ended || !gTeams[kBlue].turn_ended) && passes < 4 * kMaxPassesPerTurn) {
        onePass();
        ++passes;
        // The human's turn is over: the computer teams may end theirs.
        if (passes == 1) gGameState = kGameStateTurnEnded;
    }
    EXPECT_TRUE(gTeams[kKitGreen].turn_ended);
    EXPECT_TRUE(gTeams[kBlue].turn_ended);
    EXPECT_LE(passes, 2 * kMaxPassesPerTurn);

    gTaskManager.clear();
    ResetComputerPlannerRecords();
    gFakeEndedTurns.clear();
    gPlayMode = kPlayRealTime;
    gGameState = kGameStateTurnInPlay;
    for (const uint8_t team : {kKitGreen, kBlue}) gTeams[team].turn_ended = 0;
    for (int pass = 0; pass < 3 * kMaxPassesPerTurn; ++pass) onePass();
    EXPECT_TRUE(gFakeEndedTurns.empty()) << "real time has no turn ends";
    EXPECT_EQ(gComputerPlayers[kKitGreen].firstTurn, 0);
    EXPECT_EQ(gComputerPlayers[kBlue].firstTurn, 0);
    EXPECT_TRUE(censusMatchesARecount());
}

}  // namespace
