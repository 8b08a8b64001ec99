// A computer team's services over the rounds of a seeded 32 x 32 map, played as the game
// plays a computer team's turns (its turn start, the time slices of the frames, the unit
// steps, the end-of-turn check) on the virtual clock: a Gun Turret gets its mine field laid
// by the team's Minelayer, never on a square the other team's radar watches, and the team's
// Bulldozer clears the rubble near its base for material. Same seed, same world.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "tests/ai/taskkit.h"
#include "tests/fakes/endturn_fake.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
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

// Plays green's turns alone on a small map and records what its service units did: mines laid,
// rubble left and the tasks at work. Red takes no turns; it is there as the owner of the rubble
// and of a radar map that covers the east. play() sets the scene, then for each round gives
// green's units their build turn and movement and runs passes until the turn ends, looking for
// misplaced mines after each one. The closing state goes into a hash, so that two runs of one seed
// can be compared, with TearDown() and SetUp() between them.
constexpr int16_t kSide = 32;
constexpr int kRounds = 16;
constexpr int kPassesPerTurn = 400;
/** Red's radar watches the columns from this one east. */
constexpr int kWatchedFrom = 17;

class ServicesScenario : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        // Read before the next line overwrites it, so that TearDown() can put it back.
        fOpponent = gSettings.getInt(kSettingOpponent);
        gSettings.setInt(kSettingOpponent, 1);
        gGameSpeed = 4;
        fVictory = gVictoryType;
        gVictoryType = 1;  // no turn limit
        ClearForbiddenUnitTypes();
        gFakeEndedTurns.clear();
    }
    void TearDown() override {
        gTaskManager.clear();
        ResetComputerPlannerRecords();
        for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) ClearUnitList(*list);
        // The square and id indexes are emptied along with the lists, so that no lookup in a
        // second run finds a unit of the first.
        gUnitsBySquare.clear();
        gUnitsById.clear();
        for (UnitCensus& census : gUnitCensus) census.clear();
        gSettings.setInt(kSettingOpponent, fOpponent);
        gGameSpeed = 0;
        gVictoryType = fVictory;
        TaskKit::TearDown();
    }

    // What a run leaves for the checks. mineWatched stays set once a pass has found such a mine;
    // mineAssistants and scavengers are the highest counts found at the end of a round, not
    // totals.
    struct Run {
        std::vector<std::pair<int, int>> mines;
        bool mineWatched = false;
        int rubbleLeft = 0;
        int rubbleAtStart = 0;
        int mineAssistants = 0;
        int scavengers = 0;
        uint32_t hash = 17;
    };

    static Complex* complex() { return gTeams[kKitGreen].catalogue->complex(); }
    // Rebuilds red's whole radar map, row by row: columns 17 to 31 get a count of 1, the rest 0.
    // play() calls it again at the start of each round, so a change made during the last one does
    // not carry over.
    static void watchEast() {
        std::vector<uint8_t>& radar = gTeams[kKitRed].radar_counts;
        radar.assign(size_t(kSide) * kSide, 0);
        for (int y = 0; y < kSide; ++y) {
            for (int x = kWatchedFrom; x < kSide; ++x) radar[size_t(y) * kSide + size_t(x)] = 1;
        }
    }
    // Must agree with what watchEast() fills in. The row plays no part, as whole columns are
    // watched.
    static bool watched(int x, int) { return x >= kWatchedFrom; }
    static int rubbleCount() {
        int n = 0;
        for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
            const int32_t type = node->item.as<UNITINFO>()->unit_type;
            n += type == kSmallRubble || type == kLargeRubble;
        }
        return n;
    }
    static int countTasks(int type) {
        int n = 0;
        // Returning false lets the walk go on to the end of the list; true would stop it at the
        // first match.
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            n += static_cast<Task*>(item)->team == kKitGreen && static_cast<Task*>(item)->getType() == type;
            return false;
        });
        return n;
    }

    /** Land with a pond drawn from the seed; green's Gun Turret and Power Plant, a Minelayer
     *  and a Bulldozer, rubble round the base; every square in green's sight. */
    Run play(uint32_t seed) {
        Run run;
        makeMap(kSide, kSide);
        // One stream serves the pond and then the rubble, so an added draw in between would move
        // the rubble for the same seed.
        RandomStream terrain(seed);
        // With draws of 0 to 3 the 3 x 3 pond stays within columns 4 to 9 and rows 22 to 27, on
        // the map and south of all that is placed below.
        const int px = 4 + terrain.below(4), py = 22 + terrain.below(4);
        for (int x = px; x < px + 3; ++x) {
            for (int y = py; y < py + 3; ++y) gTerrainMap[size_t(y) * kSide + size_t(x)] = kTerrainWater;
        }
        ResetComputerPlayers();
        for (auto& counts : {&gTeams[kKitGreen].sight_counts, &gTeams[kKitGreen].radar_counts}) {
            counts->assign(size_t(kSide) * kSide, 1);
        }
        watchEast();
        // Stands in column 16, right beside the first watched column. Part of the ground around it
        // is therefore out of bounds for mines, which gives the check on watched squares something
        // to catch.
        place(kGunTurret, kKitGreen, 16, 14);
        place(kPowerPlant, kKitGreen, 12, 10);
        place(kMinelayer, kKitGreen, 10, 16);
        place(kBulldozer, kKitGreen, 9, 12);
        for (int i = 0; i < 3; ++i) {
            place(kSmallRubble, kKitRed, int16_t(6 + terrain.below(6)), int16_t(6 + terrain.below(4)));
        }
        for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
            node->item.as<UNITINFO>()->visible_to[kKitGreen] = 1;
        }
        run.rubbleAtStart = rubbleCount();
        // Set after ResetComputerPlayers(), so that the reset cannot undo it.
        gComputerPlayers[kKitGreen].minePercent = 60;
        gPlayMode = kPlayTurnBased;
        for (int round = 1; round <= kRounds; ++round) {
            gTurnNumber = round;
            gTurnTeam = kKitGreen;
            gTeams[kKitGreen].turn_ended = 0;
            gGameState = kGameStateTurnInPlay;
            watchEast();
            complex()->material.capacity = 500;
            complex()->material.production = 40;
            // The store is filled in the first round only. Later rounds live on what is left and
            // what comes in, unlike the capacity and production, which are set anew each time.
            if (round == 1) complex()->material.storage = 100 * ResourceLedger::kStorageUnit;
            BalanceTeamPower(kKitGreen);
            // A turn's work for the team's units, full movement.
            std::vector<SmartPointer> units;
            // The units are gathered into a list of their own first, so that processBuildTurn()
            // may change the game's lists without upsetting the walk.
            for (const SmartList* list : {&gMobileUnits, &gBuildingUnits}) {
                for (ListNode* node = list->head(); node; node = node->nextNode()) {
                    if (node->item.as<UNITINFO>()->team == kKitGreen) units.emplace_back(node->item.get());
                }
            }
            for (SmartPointer& held : units) {
                UNITINFO* unit = held.as<UNITINFO>();
                unit->processBuildTurn(int16_t(kTicksPerTurn));
                // Buildings are in the list for their build turn, but just the mobile land units
                // get their movement back.
                if (unit->flags & kMobileLandUnit) unit->speed = uint8_t(unit->max_speed);
            }
            StartComputerTurn(kKitGreen);
            for (int passes = 0; !gTeams[kKitGreen].turn_ended && passes < kPassesPerTurn; ++passes) {
                gFrameStartTick = GetTicks();
                ClearComputerTeamsBusy();
                ComputerPlayersTick();
                pass();
                // Runs after the tasks' pass, so that paths they have just asked for can be worked
                // on before the turn's end is checked.
                RunPathGenerator();
                CheckComputerTurnEnd();
                // Looked at after each pass and not just at the end, so a mine that is laid on a
                // watched square and later disappears is still noticed.
                for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
                    const UNITINFO* unit = node->item.as<UNITINFO>();
                    if (unit->team == kKitGreen && IsMineType(unit->unit_type) && watched(unit->grid_x, unit->grid_y)) {
                        run.mineWatched = true;
                    }
                }
            }
            // Sampled once a round, after its last pass. A task that comes and goes within the
            // round is missed, while two at work together raise the figure to 2 and fail the test.
            run.mineAssistants = std::max(run.mineAssistants, countTasks(kTaskMineAssistant));
            run.scavengers = std::max(run.scavengers, countTasks(kTaskScavenge));
        }
        for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team == kKitGreen && IsMineType(unit->unit_type)) run.mines.emplace_back(unit->grid_x, unit->grid_y);
        }
        run.rubbleLeft = rubbleCount();
        // Mines and rubble, mobile units and buildings are taken in this fixed order. Type and
        // square count, but not team or hits, and the order within a list matters.
        for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                run.hash = run.hash * 31 + uint32_t(unit->unit_type) * 977 + uint32_t(unit->grid_x) * 131 + uint32_t(unit->grid_y);
            }
        }
        return run;
    }

    int32_t fOpponent = 0;
    int16_t fVictory = 0;
};

TEST_F(ServicesScenario, ATurretGetsItsMinesOffTheWatchedSquaresAndTheBulldozerClearsTheRubble) {
    const Run first = play(5);
    // Stops the test here if there are no mines, since the loop over them below would then pass
    // without checking anything.
    ASSERT_FALSE(first.mines.empty()) << "the Minelayer laid mines round the Gun Turret";
    EXPECT_FALSE(first.mineWatched) << "no mine on a square red's radar watches";
    for (const auto& [x, y] : first.mines) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_LT(x, kWatchedFrom);
        EXPECT_FALSE(x == 16 && y == 14) << "not under the turret";
    }
    // A peak of exactly one: none would mean that the service never started, more that it was set
    // up twice.
    EXPECT_EQ(first.mineAssistants, 1);
    EXPECT_EQ(first.scavengers, 1);
    EXPECT_LT(first.rubbleLeft, first.rubbleAtStart) << "the Bulldozer cleared rubble near the base";
    // The second run needs a clean world and a fresh opponent setting, which these two calls
    // provide on the same fixture object.
    TearDown();
    SetUp();
    const Run second = play(5);
    EXPECT_EQ(second.hash, first.hash) << "same seed, same world";
    // Compares the squares in list order, so the mines must also come in the same sequence.
    EXPECT_EQ(second.mines, first.mines);
}

}  // namespace
