// A computer team's mine fields: the planning marks squares of the same terrain round its
// turrets and large structures, keeps off the structures and off squares other teams' radars
// watch, counts the marks and mines it has and samples the rest; the laying sends each layer
// to the nearest marked square of its terrain, lays there and clears the mark.
#include <gtest/gtest.h>

#include <vector>

#include "ai/createtasks.h"
#include "ai/minetasks.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "tests/ai/taskkit.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** A structure construction whose work has started, on a rectangle. */
class StartedSite : public TaskCreate {
public:
    // The base class gets only the top left corner of the rectangle, so the whole of it is kept
    // here for getBounds to hand out.
    StartedSite(int32_t type, TaskBounds area) : TaskCreate(type, nullptr, TaskSquare{int16_t(area.left), int16_t(area.top)}), fArea(area) {
        team = kKitGreen;
    }
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return kTaskCreateBuilding; }
    void getBounds(TaskBounds* bounds) override { *bounds = fArea; }
    bool isStarted() override { return true; }
    // The site takes itself off the task manager's list, which may hold the last reference to it.
    // A test that goes on using the site keeps a SmartPointer of its own.
    void finish() override { gTaskManager.removeTask(this); }

private:
    TaskBounds fArea;
};

// Planning and laying both work on green's planner record and read global state beside it: the
// census, the turn settings, the other teams' radar counts and the stored material. The fixture
// saves what the tests change, then makes an empty land map on which each candidate square gets
// marked unless a test lowers the share.
class MineKit : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fCensus = gUnitCensus[kKitGreen];
        fPlayMode = gPlayMode;
        fTurnTeam = gTurnTeam;
        fRedRadar = gTeams[kKitRed].radar_counts;
        fThirdKind = gTeams[3].kind;
        fStore = complex()->material.storage;
        gPlayMode = kPlaySimultaneous;
        // This comes after the saving, because prepare overwrites red's radar counts, and the copy
        // must hold the ones from before the test.
        prepare(kMapSide, kMapSide);
    }
    void TearDown() override {
        // The tasks are finished before the reminders are dropped and the planner is reset, so
        // that no task of this test is left to act on the restored globals.
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        dropReminders();
        planner().reset(kKitGreen);
        gUnitCensus[kKitGreen] = fCensus;
        gPlayMode = fPlayMode;
        gTurnTeam = fTurnTeam;
        gTeams[kKitRed].radar_counts = fRedRadar;
        gTeams[3].kind = fThirdKind;
        complex()->material.storage = fStore;
        TaskKit::TearDown();
    }
    /** A map of the size (land) with green's maps made and red's radar blind. */
    void prepare(int16_t width, int16_t height) {
        makeMap(width, height);
        planner().reset(kKitGreen);
        // The explored map is a vector of columns and is read as [x][y], while the terrain and the
        // radar counts are flat arrays stored by rows, y * width + x. Mixing the two up mirrors
        // the squares without any error.
        planner().exploredMap.assign(size_t(width), std::vector<uint8_t>(size_t(height), 0));
        planner().gridColumns = width;
        planner().minePercent = 100;
        gTeams[kKitRed].radar_counts.assign(size_t(width) * size_t(height), 0);
    }
    static ComputerPlayer& planner() { return gComputerPlayers[kKitGreen]; }
    static Complex* complex() { return gTeams[kKitGreen].catalogue->complex(); }
    static void water(int x0, int y0, int x1, int y1) {
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
        }
    }
    /** A green Gun Turret whose own values give it the range. */
    UNITINFO* turret(int16_t x, int16_t y, int16_t range) {
        UNITINFO* unit = place(kGunTurret, kKitGreen, x, y);
        // The turret gets its own copy of the values. Changing the range in the shared ones would
        // change it for other units that use them, and for later tests.
        auto* values = new UnitValues(*unit->base_values.as<UnitValues>());
        values->range = range;
        unit->base_values = values;
        return unit;
    }
    static bool marked(int x, int y) { return (planner().exploredMap[size_t(x)][size_t(y)] & kSquareMineWanted) != 0; }
    // The mark is one bit among others in the byte, so it is set with an OR and tested with a
    // mask. An assignment would wipe out flags such as the reserved zone.
    static void mark(int x, int y) { planner().exploredMap[size_t(x)][size_t(y)] |= kSquareMineWanted; }
    static int marks() {
        int n = 0;
        for (int x = 0; x < gMapWidth; ++x) {
            for (int y = 0; y < gMapHeight; ++y) n += marked(x, y);
        }
        return n;
    }

    UnitCensus fCensus;
    uint8_t fPlayMode = 0;
    uint8_t fTurnTeam = 0;
    std::vector<uint8_t> fRedRadar;
    uint8_t fThirdKind = 0;
    int32_t fStore = 0;
};

using MinePlanning = MineKit;

TEST_F(MinePlanning, NoShareNoMarksAndNoLaying) {
    turret(8, 8, 3);
    // The turret alone would give candidates, so it is the share of 0 that stops the planning,
    // before any mark or task is made.
    planner().minePercent = 0;
    planner().planMines();
    EXPECT_EQ(marks(), 0);
    EXPECT_TRUE(planner().placeMinesTask.isNull());
    EXPECT_TRUE(tasksOfType(kTaskPlaceMines).empty());
}

TEST_F(MinePlanning, ATurretOnLandGetsLandSquaresWithinItsRangeAndTheLayingIsMadeOnce) {
    water(10, 0, kMapSide, kMapSide);
    turret(8, 8, 3);
    planner().planMines();
    for (int x = 0; x < kMapSide; ++x) {
        for (int y = 0; y < kMapSide; ++y) {
            // Range is a circle measured in squared distance, so range 3 takes squares up to 9:
            // (8, 5) is in, (6, 5) with 4 + 9 = 13 is out. Square (10, 8) is in range too, but it
            // is water and the turret stands on land.
            const bool inRange = (x - 8) * (x - 8) + (y - 8) * (y - 8) <= 9;
            const bool wanted = inRange && x < 10 && !(x == 8 && y == 8);
            EXPECT_EQ(marked(x, y), wanted) << x << "," << y;
        }
    }
    ASSERT_EQ(tasksOfType(kTaskPlaceMines).size(), 1u);
    EXPECT_EQ(planner().placeMinesTask.get(), tasksOfType(kTaskPlaceMines)[0]);
    char text[64];
    EXPECT_STREQ(tasksOfType(kTaskPlaceMines)[0]->getStatusText(text), "Place mines");
    // Clearing the bit stands in for a layer that has taken the mark. There is no mine on the
    // square, so the second planning finds it a candidate again.
    planner().exploredMap[7][8] &= uint8_t(~kSquareMineWanted);
    planner().planMines();
    EXPECT_TRUE(marked(7, 8)) << "a mark laid is asked again";
    EXPECT_EQ(tasksOfType(kTaskPlaceMines).size(), 1u) << "one laying for the team";
}

TEST_F(MinePlanning, KeepOutRingsRoundLargeStructuresAndStartedSites) {
    struct Case {
        const char* what;
        bool site;
        int32_t type;
        TaskBounds area;
        TaskBounds keptOut;
    };
    // The rectangles leave out their right and bottom edges. Round a large building two squares
    // are kept free on each side, so 6 to 8 grows to 4 to 10. At the map's edge the ring is cut
    // off at 0. A small building keeps only its own square free.
    const Case cases[] = {
        {"a large structure", false, kKitFactory, {6, 6, 8, 8}, {4, 4, 10, 10}},
        {"a large site", true, kKitFactory, {6, 6, 8, 8}, {4, 4, 10, 10}},
        {"a large structure by the edge", false, kKitFactory, {0, 0, 2, 2}, {0, 0, 4, 4}},
        {"a small site within a turret's range", true, kGunTurret, {9, 8, 10, 9}, {9, 8, 10, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new map for each case clears the marks of the case before, which would otherwise count
        // in the checks below.
        prepare(kMapSide, kMapSide);
        planner().minePercent = 50;
        SmartPointer site;
        UNITINFO* structure = nullptr;
        if (c.site) {
            site = new StartedSite(c.type, c.area);
            gTaskManager.addTask(site.as<Task>());
        } else {
            structure = place(c.type, kKitGreen, int16_t(c.area.left), int16_t(c.area.top));
        }
        // A site for a turret gives no candidates by itself here, so a finished turret beside it
        // supplies a range that covers the site's square.
        if (c.type == kGunTurret) turret(8, 8, 4);
        planner().planMines();
        int inside = 0;
        for (int x = c.keptOut.left; x < c.keptOut.right; ++x) {
            for (int y = c.keptOut.top; y < c.keptOut.bottom; ++y) inside += marked(x, y);
        }
        EXPECT_EQ(inside, 0);
        // Without this check the one above would also pass if the planning had marked nothing at
        // all.
        EXPECT_GT(marks(), 0);
        EXPECT_LE(marks(), kMostMineMarks);
        if (site.isNotNull()) site.as<Task>()->finish();
        if (structure) remove(structure);
        // The extra turret was placed without keeping its pointer, so what is still in the
        // building list is removed here. Left standing, it would add candidates to the next case.
        WalkList(gBuildingUnits, [](SmartObject* item) {
            remove(static_cast<UNITINFO*>(item));
            return false;
        });
    }
}

TEST_F(MinePlanning, AnotherPresentTeamsRadarDropsMarksAndAbsentTeamsDoNot) {
    turret(8, 8, 3);
    mark(9, 8);
    gTeams[kKitRed].radar_counts[size_t(8) * kMapSide + 9] = 1;   // (9, 8)
    gTeams[kKitRed].radar_counts[size_t(9) * kMapSide + 8] = 1;   // (8, 9)
    gTeams[3].kind = kTeamNone;
    // Slot 3 watches the whole map, but the team is not in the game. If its radar counted, not one
    // mark would be left.
    gTeams[3].radar_counts.assign(size_t(kMapSide) * kMapSide, 1);
    planner().planMines();
    EXPECT_FALSE(marked(9, 8)) << "the old mark under red's radar is dropped";
    EXPECT_FALSE(marked(8, 9));
    EXPECT_TRUE(marked(7, 8)) << "an absent slot's radar counts for nothing";
    // A range of 3 on open land covers 29 squares, or 28 without the turret's own. Red watches two
    // of those, which leaves 26.
    EXPECT_EQ(marks(), 26);
    // The fixture restores the kind of slot 3 but not its radar counts, so they are blinded again
    // by hand.
    gTeams[3].radar_counts.assign(size_t(kMapSide) * kMapSide, 0);
}

TEST_F(MinePlanning, OwnMinesCountAsExistingAndMarksAsAlreadyWanted) {
    turret(8, 8, 3);  // 28 candidates
    place(kLandMine, kKitGreen, 7, 8);
    place(kLandMine, kKitRed, 9, 8);
    mark(8, 7);
    planner().minePercent = 50;  // 14 wanted: one mark and one mine there already
    planner().planMines();
    EXPECT_FALSE(marked(7, 8)) << "the square holds an own mine";
    EXPECT_TRUE(marked(8, 7)) << "the mark stays";
    // Half of 28 is 14. Green's mine and the old mark already make two of them, so 12 new marks
    // are added and the old one brings the count to 13. Red's mine must not be counted, or there
    // would be one mark fewer.
    EXPECT_EQ(marks(), 13);
}

TEST_F(MinePlanning, TheShareOfTheCandidatesIsMarkedUpToThirtyTwo) {
    struct Case {
        int16_t landColumns;
        int16_t percent;
        int expected;
    };
    // A turret in the corner that reaches the whole map; land columns of 10 squares plus one
    // square hold the candidates (the turret's own square is none).
    for (const Case c : {Case{10, 30, 30}, Case{20, 30, 32}, Case{2, 144, 20}, Case{2, 100, 20}}) {
        SCOPED_TRACE(testing::Message() << c.landColumns << " columns at " << c.percent << "%");
        prepare(32, 32);
        water(0, 0, 32, 32);
        for (int x = 0; x < c.landColumns; ++x) {
            for (int y = 0; y < 10; ++y) gTerrainMap[size_t(y) * 32 + size_t(x)] = kTerrainLand;
        }
        // This is the square in row 0 just right of the land columns. It makes up for the turret's
        // own square, so the number of candidates stays a round one.
        gTerrainMap[size_t(c.landColumns)] = kTerrainLand;
        UNITINFO* gun = turret(0, 0, 40);
        planner().minePercent = c.percent;
        planner().planMines();
        EXPECT_EQ(marks(), c.expected);
        EXPECT_FALSE(marked(0, 0));
        remove(gun);
    }
}

TEST_F(MinePlanning, SelectionSamplingTakesTheFirstOrTheLastCandidatesByColumns) {
    MapByteGrid candidates(kMapSide, kMapSide);
    const std::vector<std::pair<int, int>> squares{{1, 5}, {2, 1}, {2, 9}, {4, 0}, {7, 3}};
    for (const auto& [x, y] : squares) candidates[x][y] = 1;
    // The candidates are visited by column and then by row, and each is taken with the chance of
    // marks still wanted to candidates still left. A draw of 0 accepts at once, so the first two
    // are taken.
    EXPECT_EQ(SampleMineSquares(planner(), candidates, 2, 5, [] { return 0; }), 2);
    EXPECT_TRUE(marked(1, 5));
    EXPECT_TRUE(marked(2, 1));
    EXPECT_EQ(marks(), 2);
    // The marks of the first sampling are cleared, so that the count below is that of the second
    // alone.
    prepare(kMapSide, kMapSide);
    // A draw this high refuses at 2 of 5, 2 of 4 and 2 of 3. Then two marks are wanted from two
    // candidates, which can't be refused, so the last two are taken and the number still comes out
    // right.
    EXPECT_EQ(SampleMineSquares(planner(), candidates, 2, 5, [] { return 32767; }), 2);
    EXPECT_TRUE(marked(4, 0));
    EXPECT_TRUE(marked(7, 3));
    EXPECT_EQ(marks(), 2);
}

TEST_F(MinePlanning, TheAssistantPlansAtEachTurnStart) {
    turret(8, 8, 3);
    Task* assistant = NewMineAssistantTask(kKitGreen, kPlaceMinesPriority);
    char text[64];
    EXPECT_STREQ(assistant->getStatusText(text), "Mine placing assistant");
    EXPECT_EQ(assistant->getType(), kTaskMineAssistant);
    slice();
    // The share is 100 percent and the map is all land, so the whole circle of range 3 is marked
    // except the turret's own square.
    EXPECT_EQ(marks(), 28) << "the first planning runs right after the assistant joins";
}

// These tests drive one laying task by hand, calling beginTurn and giveOrders themselves. The task
// is known to the planner and to the task manager, as it would be in play, and the fixture holds a
// third reference to reach it by.
class MineLaying : public MineKit {
protected:
    void SetUp() override {
        MineKit::SetUp();
        // Twenty units of material are well above the ten that laying needs, so only the test that
        // lowers the store sees an order refused for want of it.
        complex()->material.storage = 20 * ResourceLedger::kStorageUnit;
        gUnitCensus[kKitGreen].count[kMinelayer] = 1;
        gUnitCensus[kKitGreen].count[kSeaMinelayer] = 1;
        fLaying = new TaskPlaceMines(kKitGreen);
        planner().placeMinesTask = fLaying;
        gTaskManager.addTask(laying());
        // Adding the task may leave reminders behind. They are dropped so that nothing but the
        // test's own calls gives orders or makes requests.
        dropReminders();
    }
    void TearDown() override {
        fLaying = nullptr;
        MineKit::TearDown();
    }
    TaskPlaceMines* laying() const { return fLaying.as<TaskPlaceMines>(); }
    UNITINFO* layer(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kKitGreen, x, y);
        unit->speed = 10;
        // The layer joins the task before a test asks for its orders. Joining also settles a
        // pending request for its kind, which the last test relies on.
        laying()->addUnit(unit);
        return unit;
    }
    /** Where the unit's move goes, or (-1, -1) without one. */
    static MoveSquare moveGoal(const UNITINFO* unit) {
        MoveSquare goal;
        // The walk goes through the whole task list and picks out the moves by their type. If a
        // unit had several moves, the last one in the list would be reported.
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            auto* move = dynamic_cast<TaskMove*>(static_cast<Task*>(item));
            if (move && move->mover() == unit) goal = move->destination;
            return false;
        });
        return goal;
    }

    SmartPointer fLaying;
};

TEST_F(MineLaying, NoLayingWithoutTenUnitsOfMaterial) {
    mark(5, 5);
    UNITINFO* unit = layer(kMinelayer, 5, 5);
    // The last value is one below the limit, so it pins the exact boundary. A refusal must leave
    // the unit idle and the mark in place, for a layer that comes when there is material again.
    for (const int32_t store : {0, 9 * ResourceLedger::kStorageUnit, kMineLayingStore - 1}) {
        complex()->material.storage = store;
        EXPECT_FALSE(laying()->giveOrders(unit)) << store;
        EXPECT_EQ(unit->orders, ORDER_AWAIT);
        EXPECT_TRUE(marked(5, 5));
    }
}

TEST_F(MineLaying, ALayerOnAMarkLaysAndClearsItSoTheNextGoesElsewhere) {
    mark(5, 5);
    mark(9, 5);
    UNITINFO* first = layer(kMinelayer, 5, 5);
    EXPECT_TRUE(laying()->giveOrders(first));
    EXPECT_EQ(first->orders, ORDER_LAY_MINES);
    EXPECT_EQ(first->state, STATE_MINES_PLACE);
    // The mark goes as soon as the order is given, not when the mine is in the ground. That is
    // what keeps a second layer from being sent to the same square: from (4, 5) the old mark is
    // one square away, yet the unit goes on to (9, 5).
    EXPECT_FALSE(marked(5, 5));
    UNITINFO* second = place(kMinelayer, kKitGreen, 4, 5);
    second->speed = 10;
    laying()->addUnit(second);
    EXPECT_TRUE(laying()->giveOrders(second));
    EXPECT_EQ(moveGoal(second).x, 9) << "the cleared square draws no layer";
}

TEST_F(MineLaying, LayersGoToTheNearestMarkOfTheirTerrainAndStopLayingFirst) {
    water(10, 0, kMapSide, kMapSide);
    mark(3, 3);    // land, far
    mark(10, 8);   // water, near
    mark(8, 9);    // land, near
    // The mark at (8, 9) is next to the land layer and of its terrain, so only the reserved flag
    // can keep the layer off it.
    planner().exploredMap[8][9] |= kSquareZoneReserved;
    UNITINFO* land = layer(kMinelayer, 9, 8);
    UNITINFO* sea = layer(kSeaMinelayer, 12, 3);
    // A layer that is still laying has to stop before it can move, so the first giveOrders only
    // orders the stop. The test then resets the orders and the laying state by hand, as though the
    // stop had been carried out, and asks again.
    land->laying_state = 2;
    EXPECT_TRUE(laying()->giveOrders(land));
    EXPECT_EQ(land->orders, ORDER_LAY_MINES);
    EXPECT_EQ(land->state, STATE_MINES_STOP) << "stopped before it moves";
    land->orders = ORDER_AWAIT;
    land->state = STATE_READY;
    land->laying_state = 0;
    EXPECT_TRUE(laying()->giveOrders(land));
    EXPECT_EQ(moveGoal(land).x, 3) << "land, not the nearer water square nor the reserved one";
    EXPECT_TRUE(laying()->giveOrders(sea));
    // For the sea layer the land marks don't count, which leaves the one water square at (10, 8).
    EXPECT_EQ(moveGoal(sea).x, 10);
    EXPECT_EQ(moveGoal(sea).y, 8);
}

TEST_F(MineLaying, OneRequestPerKindAndAnEmptyEndAsksAgain) {
    laying()->beginTurn();
    std::vector<Task*> requests = tasksOfType(kTaskObtainUnits);
    ASSERT_EQ(requests.size(), 1u);
    auto* request = AsUnitRequest(requests[0]);
    EXPECT_TRUE(request->wishes(kMinelayer));
    EXPECT_TRUE(request->wishes(kSeaMinelayer));
    // The first call asked for both kinds in one request and counts them as pending. While those
    // counts stand, another turn start must not ask a second time.
    laying()->beginTurn();
    EXPECT_EQ(tasksOfType(kTaskObtainUnits).size(), 1u) << "both kinds are asked for already";
    // The Minelayer comes; the Sea Minelayer request ends empty.
    UNITINFO* unit = layer(kMinelayer, 2, 2);
    EXPECT_EQ(laying()->pendingMinelayers, 0);
    EXPECT_TRUE(laying()->isNeeded());
    // Finishing may drop the task manager's reference, and childFinished still has to read the
    // request, so the test holds it until then.
    SmartPointer held(request);
    request->finish();
    laying()->childFinished(request);
    // The Sea Minelayer never came, so its pending count has to return to 0 when the request ends.
    // If it stayed at 1, the team would wait for that unit for good and never ask again.
    EXPECT_EQ(laying()->pendingSeaMinelayers, 0);
    laying()->beginTurn();
    requests = tasksOfType(kTaskObtainUnits);
    ASSERT_EQ(requests.size(), 1u) << "the sea layer is asked for again, the land one not";
    EXPECT_FALSE(AsUnitRequest(requests[0])->wishes(kMinelayer));
    EXPECT_TRUE(AsUnitRequest(requests[0])->wishes(kSeaMinelayer));
    layer(kSeaMinelayer, 3, 3);
    // With one layer of each kind the task needs nobody else. Taking the Minelayer away opens its
    // place again, although the sea layer is still there.
    EXPECT_FALSE(laying()->isNeeded());
    laying()->unitRemoved(unit);
    EXPECT_TRUE(laying()->isNeeded());
}

}  // namespace
