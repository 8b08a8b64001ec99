// The computer player's searches and helpers on seeded 32 x 32 maps, played pass by pass on
// the virtual clock as the game session runs a computer turn (StartComputerTurn, then passes
// of the time slice, the units' steps and the path generator until the turn ends): a green
// Scout the planner's exploration takes walks ring after ring until its team has seen all the
// land it can reach; the large structures a base builds by a lake get Bridges on the water
// squares beside their edges (a connector Bridge not begun before its structure's build is
// dropped, so not every such square gets one); creatures grazing near a passing Tank run
// from it. The same seeds give the same worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "ai/buildingtask.h"
#include "ai/grazing.h"
#include "ai/planner.h"
#include "ai/searchtasks.h"
#include "ai/sitebridges.h"
#include "ai/sitesearch.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "platform/systime.h"
#include "tests/ai/movingkit.h"
#include "tests/sessiongame/roundcheck.h"
#include "world/computerplayer.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderstate.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

constexpr int16_t kSide = 32;
constexpr int kPassesPerTurn = 200;

class ExploreScenario : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        fVictory = gVictoryType;
        fGameSeed = gGameSeed;
        gVictoryType = 1;  // no turn limit: no build is given up for the turns left
        // What a planner reset keeps, as a fresh process has it.
        for (ComputerPlayer& planner : gComputerPlayers) {
            planner.clan = 0;
            planner.endTurnCounter = 0;
            planner.attackFocusX = planner.attackFocusY = 1;
        }
    }
    void TearDown() override {
        clearWorld();
        gVictoryType = fVictory;
        gGameSeed = fGameSeed;
        MovingKit::TearDown();
    }

    /** The test's sight model: a team sees every square within its units' scan. */
    static void updateSight(uint8_t team) {
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team != team || (unit->status & kStatusOffMap)) continue;
                const int scan = unit->base_values.as<UnitValues>()->scan;
                for (int x = std::max(0, unit->grid_x - scan); x <= std::min(gMapWidth - 1, unit->grid_x + scan); ++x) {
                    for (int y = std::max(0, unit->grid_y - scan); y <= std::min(gMapHeight - 1, unit->grid_y + scan); ++y) {
                        const int dx = x - unit->grid_x, dy = y - unit->grid_y;
                        if (dx * dx + dy * dy > scan * scan) continue;
                        uint8_t& seen = gTeams[team].sight_counts[size_t(y) * size_t(gMapWidth) + size_t(x)];
                        if (seen == 0) NoteSquareSeenByComputer(uint32_t(PackSquare(int16_t(x), int16_t(y))), team);
                        seen = 1;
                    }
                }
            }
        }
    }
    /** One computer turn of the team, turn-based: full movement, the turn start, passes until
     *  the turn ends; the passes it took. */
    static int playTurn(uint8_t team, int turn) {
        gTurnNumber = turn;
        gTurnTeam = team;
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
            UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team == team) unit->speed = uint8_t(unit->max_speed);
        }
        gTeams[team].turn_ended = 0;
        gGameState = kGameStateTurnInPlay;
        StartComputerTurn(team);
        int passes = 0;
        for (; !gTeams[team].turn_ended && passes < kPassesPerTurn; ++passes) {
            gFrameStartTick = GetTicks();
            ClearComputerTeamsBusy();
            ComputerPlayersTick();
            pass();
            RunPathGenerator();
            CheckComputerTurnEnd();
        }
        return passes;
    }
    /** The land squares joined by land to the square. */
    static std::vector<std::pair<int, int>> landReachableFrom(int x0, int y0) {
        std::vector<uint8_t> seen(size_t(kSide) * kSide, 0);
        std::vector<std::pair<int, int>> open{{x0, y0}}, reached;
        seen[size_t(y0) * kSide + size_t(x0)] = 1;
        while (!open.empty()) {
            const auto [x, y] = open.back();
            open.pop_back();
            reached.emplace_back(x, y);
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
                    if (seen[size_t(ny) * kSide + size_t(nx)] || GetTerrain(nx, ny) != kTerrainLand) continue;
                    seen[size_t(ny) * kSide + size_t(nx)] = 1;
                    open.emplace_back(nx, ny);
                }
            }
        }
        return reached;
    }

    int16_t fVictory = 0;
    uint32_t fGameSeed = 0;
};

// Exploration ---------------------------------------------------------------------------------

struct ExploreRun {
    size_t reachable = 0;
    size_t unseenAtStart = 0;
    size_t unseenAtEnd = 0;
    int turns = 0;
    bool scoutExplored = false;
    uint64_t hash = 0;
};

TEST_F(ExploreScenario, AComputerScoutExploresUntilItsTeamHasSeenTheReachableLand) {
    constexpr int kTurns = 40;
    const auto play = [this](uint32_t seed) {
        ExploreRun run;
        makeMap(kSide, kSide);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        seedStreams(seed);
        RandomStream terrain(seed);
        // A lake drawn from the seed, and an islet in the far corner no land unit reaches.
        const int lx = 10 + terrain.below(8), ly = 10 + terrain.below(8);
        water(lx, ly, lx + 5, ly + 4);
        water(kSide - 4, kSide - 4, kSide, kSide);
        gTerrainMap[size_t(kSide - 1) * kSide + size_t(kSide - 1)] = kTerrainLand;
        place(kPowerPlant, kKitGreen, 3, 3);
        UNITINFO* scout = mover(kScout, kKitGreen, 5, 3, 10);
        gGameSeed = seed;  // the computer players' streams start from the game's seed
        ResetComputerPlayers();
        const auto reachable = landReachableFrom(scout->grid_x, scout->grid_y);
        run.reachable = reachable.size();
        const auto& explored = gComputerPlayers[kKitGreen].exploredMap;
        const auto unseen = [&] {
            size_t count = 0;
            for (const auto& [x, y] : reachable) {
                count += explored.size() != size_t(kSide) || !(explored[size_t(x)][size_t(y)] & kSquareExplored);
            }
            return count;
        };
        run.unseenAtStart = unseen();
        for (int turn = 1; turn <= kTurns && unseen() > 0; ++turn) {
            playTurn(kKitGreen, turn);
            run.turns = turn;
            WalkList(gTaskManager.tasks, [&](SmartObject* item) {
                auto* task = static_cast<Task*>(item);
                if (task->team == kKitGreen && task->getType() == kTaskExplore &&
                    static_cast<TaskExplore*>(task)->searchers.findNode(scout)) {
                    run.scoutExplored = true;
                }
                return false;
            });
        }
        run.unseenAtEnd = unseen();
        run.hash = worldHash();
        return run;
    };
    const ExploreRun run = play(5);
    EXPECT_GT(run.unseenAtStart, run.reachable / 2) << "most of the land lies unseen at first";
    EXPECT_TRUE(run.scoutExplored) << "the planner's exploration took the Scout";
    EXPECT_EQ(run.unseenAtEnd, 0u) << "after " << run.turns << " turns";
    clearWorld();
    const ExploreRun again = play(5);
    EXPECT_EQ(again.turns, run.turns);
    EXPECT_EQ(again.hash, run.hash) << "the same seed, the same world";
}

// Site bridges ------------------------------------------------------------------------------

struct BridgeRun {
    int bridges = 0;
    int largeSitesByWater = 0;
    std::vector<std::pair<int, int>> unbridged;
    std::vector<std::pair<int, int>> strayBridges;
    uint64_t hash = 0;
};

TEST_F(ExploreScenario, LargeSitesByALakeGetConnectorBridges) {
    constexpr int kTurns = 30;
    const auto play = [this](uint32_t seed) {
        BridgeRun run;
        makeMap(kSide, kSide);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        seedStreams(seed);
        RandomStream terrain(seed);
        // A lake beside green's landing base, drawn from the seed.
        const int lx = 9 + terrain.below(3), ly = 5 + terrain.below(3);
        water(lx, ly, lx + 4, ly + 6);
        place(kMiningStation, kKitGreen, 3, 3);
        place(kPowerPlant, kKitGreen, 3, 6);
        mover(kConstructor, kKitGreen, 4, 9);
        for (int i = 0; i < 4; ++i) mover(kEngineer, kKitGreen, 5 + i, 9);
        seesAll(kKitGreen);
        fillStores(kKitGreen);
        gGameSeed = seed;  // the computer players' streams start from the game's seed
        ResetComputerPlayers();
        EXPECT_GE(BridgeTypeOf(kKitGreen), 0) << "green can build Bridges";
        for (int turn = 1; turn <= kTurns; ++turn) {
            fillStores(kKitGreen);
            std::vector<SmartPointer> units;
            for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits}) {
                for (ListNode* node = list->head(); node; node = node->nextNode()) {
                    if (node->item.as<UNITINFO>()->team == kKitGreen) units.emplace_back(node->item.get());
                }
            }
            for (SmartPointer& unit : units) unit.as<UNITINFO>()->processBuildTurn(int16_t(kTicksPerTurn));
            playTurn(kKitGreen, turn);
        }
        // What stands or is planned on each square: structures, Bridges, planned sites.
        std::vector<uint8_t> covered(size_t(kSide) * kSide, 0), bridged(size_t(kSide) * kSide, 0);
        const auto cover = [&](std::vector<uint8_t>& grid, int x0, int y0, int side) {
            for (int x = x0; x < x0 + side; ++x)
                for (int y = y0; y < y0 + side; ++y)
                    if (IsOnMap(x, y)) grid[size_t(y) * kSide + size_t(x)] = 1;
        };
        std::vector<std::pair<int, int>> largeSites;
        for (const SmartList* list : {&gGroundCoverUnits, &gBuildingUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team != kKitGreen || (unit->status & kStatusOffMap)) continue;
                const int side = StructureSize(unit->unit_type);
                cover(covered, unit->grid_x, unit->grid_y, side);
                if (unit->unit_type == kBridge) {
                    ++run.bridges;
                    cover(bridged, unit->grid_x, unit->grid_y, 1);
                }
                if (side == 2 && !(gUnitTypes[unit->unit_type].flags & kExploding)) largeSites.emplace_back(unit->grid_x, unit->grid_y);
            }
        }
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            const TaskCreateBuilding* task = AsBuildingTask(static_cast<Task*>(item));
            if (!task || task->team != kKitGreen) return false;
            cover(covered, task->site.x, task->site.y, StructureSize(task->unitType));
            if (task->unitType == kBridge) cover(bridged, task->site.x, task->site.y, 1);
            return false;
        });
        // The Bridges stand on connector squares (the eight edge squares, not the corners) of
        // the large structures, and every large structure by the water has one.
        std::vector<uint8_t> connector(size_t(kSide) * kSide, 0);
        for (const auto& [sx, sy] : largeSites) {
            bool byWater = false, joined = false;
            for (int x = sx - 1; x <= sx + 2; ++x) {
                for (int y = sy - 1; y <= sy + 2; ++y) {
                    const bool edge = (x == sx - 1 || x == sx + 2) != (y == sy - 1 || y == sy + 2);
                    if (!edge || !IsOnMap(x, y) || GetTerrain(x, y) != kTerrainWater) continue;
                    const size_t i = size_t(y) * kSide + size_t(x);
                    connector[i] = 1;
                    byWater = byWater || !covered[i] || bridged[i];
                    joined = joined || bridged[i];
                }
            }
            run.largeSitesByWater += byWater;
            if (byWater && !joined) run.unbridged.emplace_back(sx, sy);
        }
        for (int x = 0; x < kSide; ++x) {
            for (int y = 0; y < kSide; ++y) {
                const size_t i = size_t(y) * kSide + size_t(x);
                if (bridged[i] && !connector[i]) run.strayBridges.emplace_back(x, y);
            }
        }
        run.hash = worldHash();
        return run;
    };
    const BridgeRun run = play(5);
    EXPECT_GT(run.largeSitesByWater, 0) << "a large structure stands by the lake";
    EXPECT_GT(run.bridges, 0) << "a Bridge was built";
    EXPECT_TRUE(run.unbridged.empty()) << run.unbridged.size() << " large structures by the water without a Bridge";
    EXPECT_TRUE(run.strayBridges.empty()) << run.strayBridges.size() << " Bridges off the connector squares";
    clearWorld();
    const BridgeRun again = play(5);
    EXPECT_EQ(again.hash, run.hash) << "the same seed, the same world";
}

// Grazing -----------------------------------------------------------------------------------

/** What a herd did while a Tank drove by. */
struct HerdRun {
    int flights = 0;        // decisions taken with the moving Tank in a creature's sight
    int flightsAway = 0;    // of them, those whose goal lies farther from the Tank
    int creaturesMoved = 0;
    uint64_t hash = 0;
};

TEST_F(ExploreScenario, AGrazingHerdFleesAPassingTank) {
    const auto play = [this](uint32_t seed) {
        HerdRun run;
        makeMap(kSide, kSide);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        seedStreams(seed);
        RandomStream draws(seed);
        const int16_t herdX = int16_t(14 + draws.below(4)), herdY = int16_t(12 + draws.below(4));
        std::vector<UNITINFO*> herd;
        std::vector<std::pair<int, int>> start, goal;
        for (int i = 0; i < 4; ++i) {
            UNITINFO* eenok = mover(kEenok, uint8_t(kAlienTeam), herdX + i % 2, herdY + i / 2, 6);
            eenok->delay_counter = 0;
            eenok->surveying = 1;  // a wild creature: the world hands it to its grazing
            herd.push_back(eenok);
            start.emplace_back(eenok->grid_x, eenok->grid_y);
            goal.emplace_back(-1, -1);
        }
        // A green Tank drives by the herd, west to east, two rows below it.
        UNITINFO* tank = mover(kTank, kKitGreen, herdX - 6, herdY + 3, 4);
        const auto squared = [](int ax, int ay, int bx, int by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); };
        gPlayMode = kPlayTurnBased;
        for (int turn = 1; turn <= 6; ++turn) {
            gTurnNumber = turn;
            tank->speed = uint8_t(tank->max_speed);
            // The round's end as the game runs it for the alien team: its units' turn start,
            // and their moves under way go on.
            for (UNITINFO* unit : herd) unit->beginTurn();
            StartPendingMoves(gMobileUnits, kAlienTeam);
            if (turn == 1) send(tank, kSide - 2, tank->grid_y, kCautionNone);
            gTaskManager.beginTeamTurn(kKitGreen);
            for (int n = 0; n < 120; ++n) {
                // Where the Tank is as the creatures decide: before the pass.
                const int tx = tank->grid_x, ty = tank->grid_y;
                const bool tankMoving = tank->orders == ORDER_MOVE;
                loopPass();
                for (size_t i = 0; i < herd.size(); ++i) {
                    const UNITINFO* eenok = herd[i];
                    const std::pair<int, int> now{eenok->MoveTo_grid_x, eenok->MoveTo_grid_y};
                    if (eenok->orders != ORDER_MOVE || now == goal[i]) continue;
                    goal[i] = now;
                    const int scan = eenok->base_values.as<UnitValues>()->scan;
                    if (!tankMoving || std::abs(tx - eenok->grid_x) > scan || std::abs(ty - eenok->grid_y) > scan) continue;
                    ++run.flights;
                    run.flightsAway += squared(now.first, now.second, tx, ty) > squared(eenok->grid_x, eenok->grid_y, tx, ty);
                }
            }
        }
        for (size_t i = 0; i < herd.size(); ++i) {
            run.creaturesMoved += std::make_pair(int(herd[i]->grid_x), int(herd[i]->grid_y)) != start[i];
        }
        run.hash = worldHash();
        return run;
    };
    const HerdRun run = play(9);
    EXPECT_GT(run.flights, 0) << "a creature decided with the Tank moving near";
    EXPECT_EQ(run.flightsAway, run.flights) << "each such goal lies farther from the Tank";
    EXPECT_EQ(run.creaturesMoved, 4) << "every creature grazed";
    clearWorld();
    EXPECT_EQ(play(9).hash, run.hash) << "the same seed, the same world";
}

}  // namespace

// A whole game of the kit ----------------------------------------------------------------------

namespace {

constexpr uint8_t kKitBlue = 2;

/** What a game of the kit's two computer teams showed. */
struct KitGameRun {
    std::vector<std::string> faults;
    std::vector<uint64_t> hashes;  // one a round
    std::vector<TeamRound> rows;
    int bridges = 0;               // planned or standing
    int structuresAtStart[2] = {}, structuresAtEnd[2] = {};
};

int structuresOf(uint8_t team) {
    int count = 0;
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) count += node->item.as<UNITINFO>()->team == team;
    return count;
}

}  // namespace

// Green and blue, computer teams, on a seeded 64 x 64 world of two continents (a channel
// between them) and a lake beside green's base: over 30 rounds each builds on its landing
// base and explores, and green plans Bridges, with the whole game's checks of the world holding every
// round (census, id registry, stores, one place per unit, combat maps, no build stuck). The
// same seed plays the same rounds.
TEST_F(ExploreScenario, TwoComputerTeamsOnTwoContinentsKeepTheWorldWhole) {
    constexpr int16_t kBig = 64;
    constexpr int kRounds = 30;
    const uint8_t blueKind = gTeams[kKitBlue].kind;
    gTeams[kKitBlue].kind = kTeamComputer;
    const uint8_t teams[] = {kKitGreen, kKitBlue};
    const auto play = [&](uint32_t seed) {
        KitGameRun run;
        makeMap(kBig, kBig);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        seedStreams(seed);
        RandomStream terrain(seed);
        const int channel = 28 + terrain.below(6);
        water(channel, 0, channel + 3, kBig);
        const int lx = 7 + terrain.below(2), ly = 4 + terrain.below(3);
        water(lx, ly, lx + 4, ly + 6);
        const struct {
            uint8_t team;
            int16_t x, y;
        } homes[] = {{kKitGreen, 3, 3}, {kKitBlue, 52, 50}};
        for (const auto& home : homes) {
            place(kMiningStation, home.team, home.x, home.y);
            place(kPowerPlant, home.team, home.x, int16_t(home.y + 3));
            mover(kConstructor, home.team, int16_t(home.x + 1), int16_t(home.y + 6));
            for (int i = 0; i < 3; ++i) mover(kEngineer, home.team, int16_t(home.x + 2 + i), int16_t(home.y + 6));
            mover(kScout, home.team, int16_t(home.x + 4), int16_t(home.y + 2), 10);
            mover(kTank, home.team, int16_t(home.x + 5), int16_t(home.y + 3));
        }
        for (int i = 0; i < 2; ++i) run.structuresAtStart[i] = structuresOf(teams[i]);
        gGameSeed = seed;
        ResetComputerPlayers();
        RoundChecker checker;
        for (int round = 1; round <= kRounds; ++round) {
            for (const uint8_t team : teams) {
                fillStores(team);
                std::vector<SmartPointer> units;
                for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits})
                    for (ListNode* node = list->head(); node; node = node->nextNode())
                        if (node->item.as<UNITINFO>()->team == team) units.emplace_back(node->item.get());
                for (SmartPointer& unit : units) unit.as<UNITINFO>()->processBuildTurn(int16_t(kTicksPerTurn));
                updateSight(team);
                playTurn(team, round);
                updateSight(team);
            }
            const uint64_t hash = worldHash();
            run.hashes.push_back(hash);
            for (const TeamRound& row : checker.checkRound(round, hash, run.faults))
                if (row.team == kKitGreen || row.team == kKitBlue) run.rows.push_back(row);
        }
        for (int i = 0; i < 2; ++i) run.structuresAtEnd[i] = structuresOf(teams[i]);
        for (const SmartList* list : {&gGroundCoverUnits, &gBuildingUnits})
            for (ListNode* node = list->head(); node; node = node->nextNode())
                run.bridges += IsBridgeType(node->item.as<UNITINFO>()->unit_type);
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            const TaskCreateBuilding* task = AsBuildingTask(static_cast<Task*>(item));
            run.bridges += task && IsBridgeType(task->unitType);
            return false;
        });
        return run;
    };
    const KitGameRun run = play(11);
    EXPECT_EQ(run.faults, std::vector<std::string>{});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(int(teams[i]));
        EXPECT_GT(run.structuresAtEnd[i], run.structuresAtStart[i]) << "its base grew";
        int32_t first = 0, last = 0;
        for (const TeamRound& row : run.rows) {
            if (row.team != teams[i]) continue;
            if (first == 0) first = row.explored;
            last = row.explored;
        }
        EXPECT_GT(first, 0);
        EXPECT_GE(last, 2 * first) << "it explored";
    }
    EXPECT_GT(run.bridges, 0) << "a Bridge by the lake or the channel";
    clearWorld();
    const KitGameRun again = play(11);
    EXPECT_EQ(again.hashes, run.hashes) << "the same seed, the same rounds";
    gTeams[kKitBlue].kind = blueKind;
}
