// The whole world at work: on a generated world two teams mine, build, move, fight, load and
// repair for several turns. The world written and read back at the end of every turn goes on
// exactly as the uninterrupted one (the hash of its whole written form compared turn by
// turn), and the same seed and orders played again give the same hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ai/taskmanager.h"
#include "core/resources.h"
#include "core/ticks.h"
#include "core/settings.h"
#include "platform/systime.h"
#include "world/gamestate.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "tests/world/worldkit.h"
#include "world/attackrules.h"
#include "world/building.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/neighbours.h"
#include "world/orderstate.h"
#include "world/pathrequest.h"
#include "world/reactions.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"
#include "world/wildlife.h"
#include "world/worldgen.h"
#include "world/worldrandom.h"

namespace {

constexpr int16_t kSide = 32;
constexpr int kTurns = 8;
constexpr int kPassesPerTurn = 150;
constexpr int16_t kGameSpeed = 4;
/** Material each team lands with, in whole units. */
constexpr int32_t kLandedMaterial = 20;
/** The yield of the deposit each constructor mines. */
constexpr uint8_t kNewDepositAmount = 6;

/** The ids of the units each team's orders are given to (ids survive a save and a load,
 *  pointers do not). */
struct TeamUnits {
    uint16_t constructor = 0;
    std::array<uint16_t, 2> tanks{};
    uint16_t scout = 0;
    uint16_t apc = 0;
    uint16_t repairer = 0;
    uint16_t factory = 0;
    int16_t siteX = 0;  ///< the deposit the constructor mines
    int16_t siteY = 0;
};

/** What the run saw happen, for the scenario's own checks. */
struct Observed {
    int miningStationsBuilt[2] = {};
    int scoutsBuilt[2] = {};
    bool scoutCarried = false;
    bool scoutPutDown = false;
    int shotsFired = 0;
    bool damaged = false;
    bool repairing = false;
};

class WorldScenario : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        fSavedColours = gMinimapColors;
        fColours.assign(size_t(kMaxMapSquares), 0x2C84);
        gMinimapColors = fColours.data();
    }
    void TearDown() override {
        ClearWorldState();
        for (StartLocation& start : gStartLocations) start = StartLocation();
        ResetMineralDeposits();
        gGameSpeed = 0;
        gMinimapColors = fSavedColours;
        WorldKit::TearDown();
    }

    /** A new game of red and green on a generated 32 x 32 world with a lake, each team with
     *  its starting base, its landing cargo and a Light Units Plant. */
    void newWorld(uint32_t seed) {
        ClearWorldState();
        ResetTeams();
        gTeams[kKitRed].kind = kTeamLocalHuman;
        gTeams[kKitGreen].kind = fGreenKind;
        for (int team = 0; team < kTeamSlotCount; ++team) buildPlainCatalogue(team);
        sysClockSetVirtual(true, 1000);
        gFrameStartTick = 1000;
        gGameSpeed = kGameSpeed;
        gReactionPending = 0;
        gReactionTeam = 0;
        gReactionTokenCount = 0;
        const std::string defaults = DefaultSettingsText();
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
        gSettings.setInt(kSettingEffects, 0);
        makeMap(kSide, kSide);
        for (int x = 12; x < 19; ++x) {
            for (int y = 3; y < 8; ++y) {
                const bool rim = x == 12 || x == 18 || y == 3 || y == 7;
                gTerrainMap[size_t(y) * kSide + size_t(x)] = rim ? kTerrainShore : kTerrainWater;
                fColours[size_t(y) * kSide + size_t(x)] = 0x001F;
            }
        }
        const int16_t starts[2][2] = {{6, 8}, {25, 23}};
        for (int team : {kKitRed, kKitGreen}) {
            StartLocation& start = gStartLocations[team];
            start = StartLocation();
            start.x = starts[team][0];
            start.y = starts[team][1];
            for (int32_t type : {kConstructor, kTank, kTank, kScout, kApc, kRepairUnit}) start.cargo.append(&type);
        }
        gGameSeed = seed;
        PlaceResourceDeposits();
        PlaceFlags();
        for (int team = kPlayerTeamCount - 1; team >= 0; --team) CreateStartingUnits(team);
        PlantTrees();
        PlaceAlienCreatures(1);
        gGameState = kGameStateTurnInPlay;
        for (int team : {kKitRed, kKitGreen}) {
            TeamUnits& units = fUnits[team];
            units = TeamUnits();
            int tanks = 0;
            for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
                const auto* u = node->item.as<UNITINFO>();
                if (u->team != team) continue;
                if (u->unit_type == kConstructor) units.constructor = u->id;
                if (u->unit_type == kTank && tanks < 2) units.tanks[size_t(tanks++)] = u->id;
                if (u->unit_type == kScout) units.scout = u->id;
                if (u->unit_type == kApc) units.apc = u->id;
                if (u->unit_type == kRepairUnit) units.repairer = u->id;
            }
            int16_t x = 0, y = 0;
            ASSERT_TRUE(freeBlockNear(starts[team][0], starts[team][1], 2, x, y)) << "team " << team;
            UNITINFO* factory = place(kKitFactory, uint8_t(team), x, y);
            // A deposit a short drive from the landing site for the team's new mine.
            const UNITINFO* builder = byId(units.constructor);
            ASSERT_NE(builder, nullptr);
            ASSERT_TRUE(freeBlockNear(builder->grid_x + 3 * (team == kKitRed ? 1 : -1), builder->grid_y, 2, x, y));
            ASSERT_NE(AddMineralDeposit(kDepositMaterial, x, y, kNewDepositAmount), 0);
            units.siteX = x;
            units.siteY = y;
            factory->addToTeamPower();
            units.factory = factory->id;
            Complex& complex = *gTeams[team].catalogue->complex();
            complex.material.storage = kLandedMaterial * ResourceLedger::kStorageUnit;
            complex.material.lastStorage = complex.material.storage;
        }
        fObserved = Observed();
    }

    static UNITINFO* byId(uint16_t id) { return id ? gUnitsById.findUnit(id) : nullptr; }

    static bool squareFree(int x, int y) {
        return IsOnMap(x, y) && gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] == kTerrainLand &&
               gUnitsBySquare.findUnitsAt(int16_t(x), int16_t(y)) == nullptr;
    }

    /** The first block of size x size free land squares on the rings round (x, y). */
    static bool freeBlockNear(int x, int y, int size, int16_t& outX, int16_t& outY) {
        int fx = 0, fy = 0;
        const bool found = WalkRings(x, y, 1, 12, [size](int px, int py) {
            for (int dx = 0; dx < size; ++dx) {
                for (int dy = 0; dy < size; ++dy) {
                    if (!squareFree(px + dx, py + dy)) return false;
                }
            }
            return true;
        }, fx, fy);
        outX = int16_t(fx);
        outY = int16_t(fy);
        return found;
    }

    static bool idle(const UNITINFO* u) { return u && u->orders == ORDER_AWAIT && u->state == STATE_READY; }

    static int countOf(uint8_t team, int32_t type) {
        int count = 0;
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const auto* u = node->item.as<UNITINFO>();
                if (u->team == team && u->unit_type == type) ++count;
            }
        }
        return count;
    }

    /** The enemy mobile unit nearest to the shooter within its range (the lowest id among
     *  equals), or null. */
    static UNITINFO* nearestEnemyInRange(const UNITINFO* shooter) {
        const int16_t range = shooter->base_values.as<UnitValues>()->range;
        UNITINFO* best = nullptr;
        int16_t bestDistance = 0;
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
            auto* u = node->item.as<UNITINFO>();
            if (u->team == shooter->team || u->team == kAlienTeam || (u->status & kStatusOffMap) || u->hits == 0) continue;
            const int16_t d = SquaredDistanceBetweenUnits(shooter, u);
            if (d > range * range) continue;
            if (!best || d < bestDistance || (d == bestDistance && u->id < best->id)) {
                best = u;
                bestDistance = d;
            }
        }
        return best;
    }

    /** The start of a game turn as the game session runs it for each team: the team's
     *  income, stores and builds of the turn, then every unit's own turn start. */
    static void startTurn() {
        UpdateWind(kTicksPerTurn);
        for (uint8_t team : {kKitRed, kKitGreen}) {
            UpdateTeamMining(team, kTicksPerTurn);
            UpdateTeamStores(team);
            for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) {
                for (SmartPointer node(list->head()); node.isNotNull(); node = node.as<ListNode>()->next) {
                    auto* u = node.as<ListNode>()->item.as<UNITINFO>();
                    if (u->team != team) continue;
                    u->processBuildTurn(kTicksPerTurn);
                    u->beginTurn();
                }
            }
        }
    }

    /** The orders both teams give in the turn; decided from the world alone, so a loaded
     *  world gets the same ones. */
    void giveOrders(int turn) {
        const int16_t mid = kSide / 2;
        for (uint8_t team : {kKitRed, kKitGreen}) {
            const TeamUnits& units = fUnits[team];
            const int16_t side = team == kKitRed ? -1 : 1;
            UNITINFO* builder = byId(units.constructor);
            if (turn == 1) {
                for (const SmartList* list : {&gBuildingUnits}) {
                    for (ListNode* node = list->head(); node; node = node->nextNode()) {
                        auto* u = node->item.as<UNITINFO>();
                        if (u->team == team && (u->unit_type == kPowerPlant || u->unit_type == kMiningStation ||
                                                u->unit_type == kKitFactory)) {
                            u->issueOrders(ORDER_POWER_ON, STATE_START);
                        }
                    }
                }
                if (builder) {
                    builder->MoveTo_grid_x = units.siteX;
                    builder->MoveTo_grid_y = units.siteY;
                    builder->issueOrders(ORDER_MOVE, STATE_START);
                }
                if (UNITINFO* factory = byId(units.factory)) {
                    const BuildListEntry entry{kScout, 0};
                    factory->build_list.append(&entry);
                    factory->issueOrders(ORDER_BUILD, STATE_START);
                }
                for (size_t i = 0; i < units.tanks.size(); ++i) {
                    if (UNITINFO* tank = byId(units.tanks[i])) {
                        tank->MoveTo_grid_x = int16_t(mid + side);
                        tank->MoveTo_grid_y = int16_t(mid - 1 + 2 * int(i));
                        tank->issueOrders(ORDER_MOVE, STATE_START);
                    }
                }
            }
            const MineralInfo* site = FindDepositAt(units.siteX, units.siteY);
            if (turn >= 2 && idle(builder) && builder->grid_x == units.siteX && builder->grid_y == units.siteY &&
                site && !site->miner) {
                const BuildListEntry entry{kMiningStation, PackSquare(builder->grid_x, builder->grid_y)};
                builder->build_list.append(&entry);
                builder->issueOrders(ORDER_BUILD, STATE_START);
            }
            if (turn >= 2) {
                for (uint16_t id : units.tanks) {
                    UNITINFO* tank = byId(id);
                    if (!idle(tank) || tank->shots == 0) continue;
                    if (UNITINFO* target = nearestEnemyInRange(tank)) {
                        tank->fire_target = target;
                        tank->MoveTo_grid_x = target->grid_x;
                        tank->MoveTo_grid_y = target->grid_y;
                        tank->issueOrders(ORDER_FIRE, STATE_START);
                        ++fObserved.shotsFired;
                    }
                }
                UNITINFO* repairer = byId(units.repairer);
                if (idle(repairer)) {
                    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
                        auto* u = node->item.as<UNITINFO>();
                        if (u->team != team || u == repairer || (u->status & kStatusOffMap) || u->hits == 0 ||
                            u->hits >= u->max_hits) {
                            continue;
                        }
                        repairer->parent_unit = u;
                        repairer->issueOrders(ORDER_REPAIR, STATE_START);
                        fObserved.repairing = true;
                        break;
                    }
                }
            }
            UNITINFO* apc = byId(units.apc);
            UNITINFO* scout = byId(units.scout);
            if (team == kKitRed && apc && scout) {
                if (turn == 2 && idle(scout)) scout->beginEntering(apc);
                if (turn == 4 && (scout->status & kStatusOffMap) && scout->parent_unit.get() == apc) {
                    int16_t x = 0, y = 0;
                    if (freeBlockNear(apc->grid_x, apc->grid_y, 1, x, y)) {
                        if (!apc->activation_list) apc->activation_list = new SmartList;
                        apc->activation_list->append(scout);
                        scout->MoveTo_grid_x = x;
                        scout->MoveTo_grid_y = y;
                        apc->issueOrders(ORDER_UNLOAD, STATE_START);
                    }
                }
            }
        }
    }

    /** The logic passes of a turn on the virtual clock as the session's tick runs them: the
     *  game step, the computer players' time slice before the path generator every other
     *  pass, the path generator, and a time slice after it, all in one frame budget. */
    void runPasses() {
        for (int i = 0; i < kPassesPerTurn; ++i) {
            sysClockAdvance(kStepMs);
            gFrameStartTick = GetTicks();
            ProcessAllUnits();
            if (i % 2 == 0) ComputerPlayersTick();
            RunPathGenerator();
            ComputerPlayersTick();
            observe();
        }
    }

    void observe() {
        if (UNITINFO* scout = byId(fUnits[kKitRed].scout)) {
            const bool carried = (scout->status & kStatusOffMap) && scout->parent_unit.get() == byId(fUnits[kKitRed].apc);
            if (carried) fObserved.scoutCarried = true;
            if (fObserved.scoutCarried && !(scout->status & kStatusOffMap)) fObserved.scoutPutDown = true;
        }
        for (uint8_t team : {kKitRed, kKitGreen}) {
            fObserved.miningStationsBuilt[team] = std::max(fObserved.miningStationsBuilt[team], countOf(team, kMiningStation));
            fObserved.scoutsBuilt[team] = std::max(fObserved.scoutsBuilt[team], countOf(team, kScout));
            for (uint16_t id : fUnits[team].tanks) {
                const UNITINFO* tank = byId(id);
                if (!tank || tank->hits < tank->max_hits) fObserved.damaged = true;
            }
        }
    }

    /** Whether a path is being sought or delivered: a saved game holds no path requests,
     *  and a unit read back in one of the waiting states rests instead. */
    static bool pathsPending() {
        if (QueuedPathRequestCount() > 0 || CurrentPathRequest() || IsPathSearchRunning()) return true;
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
            const int32_t state = node->item.as<UNITINFO>()->state;
            if (state == STATE_PATH_RECEIVED || state == STATE_ROUTE || state == STATE_ARRIVED_NEAR ||
                state == STATE_WAIT_PATH) {
                return true;
            }
        }
        return false;
    }

    /** A turn: its start, the orders and its passes; it ends where a game can be saved, with
     *  no path pending. */
    void playTurn(int turn) {
        startTurn();
        giveOrders(turn);
        runPasses();
        EXPECT_FALSE(pathsPending()) << "turn " << turn;
    }

    /** The hashes after each turn of a game from the seed; with saveEachTurn the world is
     *  written, cleared and read back at the end of every turn. */
    std::vector<uint64_t> play(uint32_t seed, bool saveEachTurn) {
        newWorld(seed);
        std::vector<uint64_t> hashes;
        for (int turn = 1; turn <= kTurns; ++turn) {
            playTurn(turn);
            EXPECT_TRUE(IndexesConsistent()) << "turn " << turn;
            const uint64_t hash = WorldStateHash(hashFile());
            if (saveEachTurn) {
                EXPECT_TRUE(WriteWorldState(saveFile()));
                EXPECT_TRUE(ReadWorldState(saveFile())) << "turn " << turn;
                EXPECT_TRUE(IndexesConsistent()) << "loaded after turn " << turn;
                EXPECT_EQ(WorldStateHash(hashFile()), hash) << "read back after turn " << turn;
            }
            hashes.push_back(hash);
        }
        return hashes;
    }

    std::string saveFile() const { return fDir.path() + "/world.sav"; }
    /** Green plays by the computer player besides its scripted orders, or by those alone. */
    uint8_t fGreenKind = kTeamComputer;
    std::string hashFile() const { return fDir.path() + "/hash.sav"; }

    ScratchDir fDir;
    std::vector<uint16_t> fColours;
    uint16_t* fSavedColours = nullptr;
    TeamUnits fUnits[2];
    Observed fObserved;
};

TEST_F(WorldScenario, TwoTeamsMineBuildMoveFightLoadAndRepair) {
    newWorld(7);
    const int stationsAtStart[2] = {countOf(kKitRed, kMiningStation), countOf(kKitGreen, kMiningStation)};
    for (int turn = 1; turn <= kTurns; ++turn) {
        playTurn(turn);
        ASSERT_TRUE(IndexesConsistent()) << "turn " << turn;
    }
    // Red's Constructor drives to its deposit and puts up a Mining Station there.
    EXPECT_GT(fObserved.miningStationsBuilt[kKitRed], stationsAtStart[kKitRed]);
    for (uint8_t team : {kKitRed, kKitGreen}) EXPECT_GE(fObserved.scoutsBuilt[team], 2) << "team " << int(team);
    EXPECT_GT(fObserved.shotsFired, 0);
    EXPECT_TRUE(fObserved.damaged);
    EXPECT_TRUE(fObserved.scoutCarried);
    EXPECT_TRUE(fObserved.scoutPutDown);
    EXPECT_TRUE(fObserved.repairing);
}

TEST_F(WorldScenario, AWorldSavedAndLoadedEachTurnGoesOnAsItWould) {
    // Both teams by their scripted orders: a loaded game plans its computer teams' tasks
    // anew (the task list is not saved), so a computer team need not go on as it would.
    fGreenKind = kTeamLocalHuman;
    const std::vector<uint64_t> straight = play(7, false);
    const std::vector<uint64_t> reloaded = play(7, true);
    ASSERT_EQ(reloaded.size(), straight.size());
    for (size_t turn = 0; turn < straight.size(); ++turn) EXPECT_EQ(reloaded[turn], straight[turn]) << "turn " << turn + 1;
}

TEST_F(WorldScenario, TheSameSeedAndOrdersGiveTheSameHashes) {
    const std::vector<uint64_t> first = play(7, false);
    EXPECT_EQ(play(7, false), first);
    // The hash sees the world: another seed makes another world.
    EXPECT_NE(play(8, false).back(), first.back());
    // And turns change it.
    for (size_t turn = 1; turn < first.size(); ++turn) EXPECT_NE(first[turn], first[turn - 1]) << "turn " << turn + 1;
}

}  // namespace
