// The reserve tasks: the attack reserve's hand-off of armed units to the nearest task that
// wants them, its requests for idle factories (one per offer, only with material), the
// defence reserve's category tables by strategy, its planning (no types, immobile types,
// free builders, no own buildings) and joining the nearest attack (advancing ones first).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "ai/airandom.h"
#include "ai/attacktask.h"
#include "ai/killtask.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/reservetasks.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/movingkit.h"
#include "world/computerplayer.h"
#include "world/building.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Tests of the two reserves on a 32 x 32 map. The reserves are driven by direct calls such as
// addUnit, wantsUnit and endTurn, and the results are read from unit tasks, the manager's list and
// the reserves' public fields.
class Reserves : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        makeMap(32, 32);
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        fVictory = gVictoryType;
        gVictoryType = 1;  // no turn limit
        // The complex's material is changed by a test, so its content is kept by value. Without a
        // catalogue there is no complex, and both the saving and the restoring are skipped.
        if (Complex* complex = complexOf()) fComplex = *complex;
        ComputerPlayer& planner = gComputerPlayers[kKitGreen];
        fStrategy = planner.strategy;
        planner.fillCounterLists(gSettings.getInt(kSettingOpponent));
        // A fixed seed makes the computer player's random choices the same in every run.
        SeedComputerRandom(7);
        UnitCensus& census = gUnitCensus[kKitGreen];
        // Marks as buildable the types the tests expect to be requested, together with plants that
        // make them.
        for (const int32_t type : {kTank, kScout, kMissileCrawler, kMobileAntiAircraft, kFighter, kLightUnitsPlant,
                                   kHeavyUnitsPlant, kAirUnitsPlant, kResearchCenter})
            census.producible[type] = 1;
    }
    // Tasks are finished before the pointers to them are cleared, and the reminders go before the
    // manager is emptied. The saved globals come back last, once no task is left that could read
    // them.
    void TearDown() override {
        for (SmartPointer& attack : fAttacks) attack.as<TaskAttack>()->finish();
        fAttacks.clear();
        if (fAttackReserve.isNotNull()) fAttackReserve.as<Task>()->finish();
        if (fDefenseReserve.isNotNull()) fDefenseReserve.as<Task>()->finish();
        fAttackReserve = nullptr;
        fDefenseReserve = nullptr;
        dropReminders();
        gTaskManager.clear();
        if (Complex* complex = complexOf()) *complex = fComplex;
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        gVictoryType = fVictory;
        gComputerPlayers[kKitGreen].strategy = fStrategy;
        MovingKit::TearDown();
    }
    // Returns null when the team has no catalogue, so callers check the result before using it.
    static Complex* complexOf() {
        const UnitCatalogue* catalogue = gTeams[kKitGreen].catalogue;
        return catalogue ? catalogue->complex() : nullptr;
    }
    // Built on the first call and the same object afterwards, so a test may call this repeatedly
    // as a plain accessor. It is not entered in the manager's list.
    TaskAttackReserve* attackReserve() {
        if (fAttackReserve.isNull()) fAttackReserve = new TaskAttackReserve(kKitGreen, TaskSquare{10, 10});
        return fAttackReserve.as<TaskAttackReserve>();
    }
    TaskDefenseReserve* defenseReserve() {
        if (fDefenseReserve.isNull()) fDefenseReserve = new TaskDefenseReserve(kKitGreen, TaskSquare{10, 10});
        return fDefenseReserve.as<TaskDefenseReserve>();
    }
    /** The unit requests of the task manager whose parent is the task. */
    static std::vector<TaskObtainUnits*> requestsOf(Task* parent) {
        std::vector<TaskObtainUnits*> found;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode())
            if (TaskObtainUnits* request = AsUnitRequest(node->item.as<Task>()); request && request->parent.get() == parent)
                found.push_back(request);
        return found;
    }
    /** An attack of green on a red Tank at the square, held by the test, with a green unit of
     *  the type working for its kill task at (x, y). */
    UNITINFO* attacker(int targetX, int targetY, int x, int y, int32_t phase) {
        UNITINFO* target = mover(kTank, kKitRed, targetX, targetY);
        // The footprint is planted by hand on the target's own square, so the attack has a known
        // place to work from.
        target->combat_footprints[kKitGreen].square = PackSquare(target->grid_x, target->grid_y);
        // The urgency of 7168 is what JoinNearestAttack's limit is held against: 7424 lets the
        // attack in, 100 shuts it out.
        fAttacks.emplace_back(new TaskAttack(target, kKitGreen, 7168));
        auto* attack = fAttacks.back().as<TaskAttack>();
        attack->phase = phase;
        UNITINFO* unit = mover(kTank, kKitGreen, x, y);
        // The unit is pushed straight onto the first active kill task, which skips recruiting. The
        // attack must therefore have such a task right after its construction.
        unit->pushTask(static_cast<Task*>(attack->activeKillTasks.headItem()));
        return unit;
    }

    SmartPointer fAttackReserve, fDefenseReserve;
    std::vector<SmartPointer> fAttacks;
    UnitCensus fCensus[kCensusTeamCount];
    Complex fComplex;
    int16_t fVictory = 0;
    int32_t fStrategy = 0;
};

TEST_F(Reserves, AnArmedUnitGoesToTheNearestOfTwoWantingTasks) {
    ScriptTask* far = addTask("far", kKitGreen, 5000);
    ScriptTask* near = addTask("near", kKitGreen, 5000);
    ScriptTask* other = addTask("other reserve", kKitGreen, 5000, kTaskAttackReserve);
    // All three tasks want any unit, so only their areas and the type of the third can decide
    // between them.
    for (ScriptTask* task : {far, near, other}) task->onWants = [](UNITINFO*) { return true; };
    far->area = TaskBounds{25, 25, 27, 27};
    near->area = TaskBounds{6, 6, 8, 8};
    other->area = TaskBounds{4, 4, 5, 5};  // nearest, but another reserve never takes it
    UNITINFO* tank = mover(kTank, kKitGreen, 4, 4);
    // The hand-off happens inside addUnit: no pass runs before the checks below.
    attackReserve()->addUnit(tank);
    EXPECT_TRUE(near->units.findNode(tank) != nullptr);
    EXPECT_TRUE(far->units.findNode(tank) == nullptr);
    EXPECT_TRUE(other->units.findNode(tank) == nullptr);
    EXPECT_EQ(attackReserve()->units.count(), 0) << "it left the reserve";
}

TEST_F(Reserves, WithoutATakerTheArmedUnitStaysAndWithoutSpeedLeftItIsLeftFree) {
    UNITINFO* tank = mover(kTank, kKitGreen, 4, 4);
    attackReserve()->addUnit(tank);
    EXPECT_EQ(CurrentTaskOf(tank), attackReserve());
    EXPECT_EQ(attackReserve()->units.count(), 1);
    UNITINFO* spent = mover(kTank, kKitGreen, 5, 4);
    // The type can move, but this unit has nothing left for now. It is neither handed on nor kept,
    // and ends without a task.
    spent->speed = 0;
    attackReserve()->addUnit(spent);
    EXPECT_EQ(CurrentTaskOf(spent), nullptr);
    EXPECT_EQ(attackReserve()->units.count(), 1);
    EXPECT_FALSE(attackReserve()->wantsUnit(place(kGunTurret, kKitGreen, 8, 8))) << "no speed at all";
    // A factory cannot move either, yet it is wanted for what it can build, not as a fighter.
    EXPECT_TRUE(attackReserve()->wantsUnit(place(kLightUnitsPlant, kKitGreen, 12, 12))) << "a factory";
}

TEST_F(Reserves, AnIdleFactoryGetsOneRequestPerOfferOnlyWithMoreThanTenUnitsOfMaterial) {
    UNITINFO* plant = place(kLightUnitsPlant, kKitGreen, 12, 12);
    Complex* complex = complexOf();
    ASSERT_NE(complex, nullptr);
    complex->material.capacity = 100;
    // The limit is exclusive. Exactly 10 storage units start nothing, while a single point more,
    // set below, is enough.
    complex->material.storage = 10 * ResourceLedger::kStorageUnit;
    attackReserve()->addUnit(plant);
    EXPECT_TRUE(requestsOf(attackReserve()).empty()) << "10 units of material start nothing";
    complex->material.storage = 10 * ResourceLedger::kStorageUnit + 1;
    // The same factory is offered twice and no request is merged with an earlier one: one after
    // the first offer, two after the second.
    for (int offer = 1; offer <= 2; ++offer) {
        attackReserve()->addUnit(plant);
        const std::vector<TaskObtainUnits*> requests = requestsOf(attackReserve());
        ASSERT_EQ(requests.size(), size_t(offer));
        const TaskObtainUnits* latest = requests.back();
        ASSERT_EQ(latest->wishList.count(), 1);
        // The single type wished for is drawn at random, so the test asks only that the offered
        // plant is its builder.
        EXPECT_EQ(BuilderOfType(latest->wishList.at<int32_t>(0)), kLightUnitsPlant) << "a type the factory builds";
    }
    EXPECT_GT(attackReserve()->reserveValue, 0);
}

// Each row names a strategy, a category index and the exact types expected. In category 0, for
// example, strategy 3 has the turrets and planes without the tanks, and strategy 6 the turrets and
// tanks without the planes.
TEST_F(Reserves, TheDefenceCategoriesFollowTheStrategy) {
    struct Row {
        int32_t strategy;
        int category;
        std::set<int32_t> types;
    };
    const Row rows[] = {
        {0, 0, {kGunTurret, kGunPod, kTank, kShockTank, kGroundAttackPlane, kAlienGroundAttackPlane}},
        {9, 0, {kGunTurret, kGunPod, kTank, kShockTank, kInfiltrator, kPsiSpawn, kGroundAttackPlane, kAlienGroundAttackPlane}},
        {3, 0, {kGunTurret, kGunPod, kGroundAttackPlane, kAlienGroundAttackPlane}},
        {6, 0, {kGunTurret, kGunPod, kTank, kShockTank}},
        {2, 1, {kArtilleryTurret, kMissileTurret, kEwPod, kBiobombPod, kRocketLauncher, kMissileCrawler, kStasisProjector,
                kBiobombCrawler}},
        {7, 1, {kArtilleryTurret, kMissileTurret, kEwPod, kBiobombPod, kLightningCannon, kAssaultGun}},
        {3, 2, {kAntiAircraftTurret, kAntiAirPod, kFighter, kAlienFighter}},
        {7, 2, {kAntiAircraftTurret, kAntiAirPod, kMobileAntiAircraft, kAlienMobileAntiAircraft}},
        {0, 3, {}},
        {0, 4, {kCorvette, kAlienCorvette}},
        {6, 5, {kGunboat, kAlienGunboat, kGunTurret, kGunPod}},
        {4, 5, {kSubmarine, kAlienSubmarine, kGunboat, kAlienGunboat, kGunTurret, kGunPod}},
        {0, 6, {kMissileCruiser, kArtilleryTurret, kMissileTurret, kBiobombShip, kBiobombPod}},
        {4, 7, {kAntiAircraftTurret, kAntiAirPod, kEscort, kAlienEscort}},
        {3, 7, {kAntiAircraftTurret, kAntiAirPod, kFighter, kAlienFighter}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.strategy) + " / " + std::to_string(row.category));
        // A new array for each row, so no types of the strategy before can remain in it.
        DefenseCategory categories[TaskDefenseReserve::kCategoryCount];
        FillDefenseCategories(categories, row.strategy);
        std::set<int32_t> types;
        // Only the types are collected. The set ignores their order, and their weights are not
        // compared.
        for (int i = 0; i < categories[row.category].weightedTypes.count(); ++i)
            types.insert(int32_t{categories[row.category].weightedTypes.at<DefenseCategory::Weighted>(i).type});
        EXPECT_EQ(types, row.types);
    }
}

TEST_F(Reserves, PlanningDrawsOnlyMobileTypesWithFreeBuildersAndNothingForAgents) {
    DefenseCategory categories[TaskDefenseReserve::kCategoryCount];
    FillDefenseCategories(categories, 0);
    int16_t free[kUnitTypeCount] = {};
    // Free builders are counted under the builder's type. planRequests takes one away for each
    // request it makes, so the array carries over from one call to the next.
    free[BuilderOfType(kTank)] = 3;
    // Five free builders for the turret, so its absence from the requests cannot be put down to a
    // lack of builders.
    free[BuilderOfType(kGunTurret)] = 5;
    RandomStream random(3);
    categories[TaskDefenseReserve::kAgents].planRequests(30000, nullptr, free, random, kKitGreen);
    EXPECT_EQ(categories[TaskDefenseReserve::kAgents].requestedTypes.count(), 0) << "no types, no requests";
    DefenseCategory& direct = categories[TaskDefenseReserve::kLandDirect];
    // The wanted cost of 30000 is set far above what three units reach, so the planning stops
    // because the builders run out and not because the cost is met.
    direct.planRequests(30000, nullptr, free, random, kKitGreen);
    EXPECT_EQ(direct.costWanted, 30000);
    ASSERT_EQ(direct.requestedTypes.count(), 3) << "three free builders of the Tank's kind, then none";
    for (int i = 0; i < direct.requestedTypes.count(); ++i) {
        const int32_t type = direct.requestedTypes.at<int32_t>(i);
        EXPECT_NE(type, kGunTurret) << "a turret is never requested";
        // Other types of the category may be drawn as well as the Tank, provided they share its
        // builder, the only mobile one with a free count.
        EXPECT_EQ(BuilderOfType(type), BuilderOfType(kTank));
    }
    EXPECT_EQ(free[BuilderOfType(kTank)], 0);
    // Held and requested cost reaching the wanted cost asks for nothing more.
    DefenseCategory& artillery = categories[TaskDefenseReserve::kLandArtillery];
    artillery.costHeld = 500;
    free[BuilderOfType(kMissileCrawler)] = 4;
    // The 500 already held exceed the 400 wanted, so nothing is requested although four builders
    // are free.
    artillery.planRequests(400, nullptr, free, random, kKitGreen);
    EXPECT_EQ(artillery.requestedTypes.count(), 0);
}

TEST_F(Reserves, ATurretIsKeptBeyondTheWantedCostAMobileUnitIsNot) {
    TaskDefenseReserve* reserve = defenseReserve();
    DefenseCategory& direct = reserve->categories[TaskDefenseReserve::kLandDirect];
    // Held equal to wanted is a full category. The mobile Tank is turned away at this point, while
    // the turret is accepted past the limit.
    direct.costWanted = 1;
    direct.costHeld = 1;  // the category has what it wants
    UNITINFO* turret = place(kGunTurret, kKitGreen, 8, 8);
    UNITINFO* tank = mover(kTank, kKitGreen, 9, 9);
    EXPECT_TRUE(reserve->wantsUnit(turret));
    EXPECT_FALSE(reserve->wantsUnit(tank));
    reserve->addUnit(turret);
    EXPECT_EQ(CurrentTaskOf(turret), reserve);
    EXPECT_GT(direct.costHeld, 1);
    reserve->unitRemoved(turret);
    // Exactly the cost added by addUnit is taken off again; any difference would build up as units
    // come and go.
    EXPECT_EQ(direct.costHeld, 1) << "its cost leaves with it";
}

TEST_F(Reserves, WithoutOwnBuildingsTheAntiAirCategoriesKeepWhatTheyWanted) {
    // The wanted costs answer the units of the target team, so red is named as the target before
    // the turn is ended.
    gComputerPlayers[kKitGreen].targetTeam = kKitRed;
    TaskDefenseReserve* reserve = defenseReserve();
    UNITINFO* fighter = mover(kFighter, kKitRed, 20, 20);
    // The unit is taken out of its lists before it is entered again with the hovering flag.
    // Otherwise it would stand in the lists for both states.
    RemoveFromLists(fighter);  // in flight
    AddUnitToLists(fighter, fighter->flags | kHovering);
    ASSERT_TRUE(IsUnitInList(gAirEffectUnits, fighter));
    ASSERT_GT(fighter->getTotalCost(), 0);
    reserve->endTurn();
    // With no building there is nothing to divide the air cost by, so both categories keep their
    // starting value of 1 even though an enemy fighter is in the air.
    EXPECT_EQ(reserve->categories[TaskDefenseReserve::kLandAntiAir].costWanted, 1);
    EXPECT_EQ(reserve->categories[TaskDefenseReserve::kSeaAntiAir].costWanted, 1);
    // With an inland building the land share is the whole air cost.
    place(kLightUnitsPlant, kKitGreen, 4, 4);
    reserve->endTurn();
    EXPECT_EQ(reserve->categories[TaskDefenseReserve::kLandAntiAir].costWanted, fighter->getTotalCost());
    // The one building lies inland, so the land category takes the whole cost and the sea category
    // drops from 1 to 0.
    EXPECT_EQ(reserve->categories[TaskDefenseReserve::kSeaAntiAir].costWanted, 0);
    // This fixture's TearDown restores the planner's strategy but not its target team, so the test
    // resets it here.
    gComputerPlayers[kKitGreen].targetTeam = -1;
}

TEST_F(Reserves, AUnitJoinsTheNearestAttackAnAdvancingOneFirst) {
    // The gathering attack's unit is only 2 columns and 6 rows from the joining unit, the
    // advancing one's 22 columns and 10 rows. Choosing the far one shows that the phase counts
    // before the distance.
    UNITINFO* nearGathering = attacker(6, 28, 6, 20, ATTACK_GATHER);
    UNITINFO* farAdvancing = attacker(28, 28, 26, 4, ATTACK_ADVANCE);
    UNITINFO* unit = mover(kTank, kKitGreen, 4, 14);
    ScriptTask* holder = addTask("holder", kKitGreen, 5000);
    // Joining gives the unit a move under the holder task; it does not put it into the attack at
    // once.
    ASSERT_TRUE(JoinNearestAttack(holder, unit, 7424));
    TaskMove* move = nullptr;
    // The move is not returned, so it is looked up by its mover. The type is checked before the
    // cast, and the holder is passed over.
    for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode())
        if (Task* task = node->item.as<Task>(); task != holder && task->getType() == kTaskMove &&
                                                  static_cast<TaskMove*>(task)->mover() == unit)
            move = static_cast<TaskMove*>(task);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->parent.get(), holder);
    // The exact square is left open. The destination only has to lie closer to the advancing
    // attack's unit than to the gathering one's.
    const int toAdvancing = StepDistance(move->destination.x - farAdvancing->grid_x, move->destination.y - farAdvancing->grid_y);
    const int toGathering = StepDistance(move->destination.x - nearGathering->grid_x, move->destination.y - nearGathering->grid_y);
    EXPECT_LT(toAdvancing, toGathering) << "it heads for the advancing attack";
    EXPECT_TRUE(move->endAtTurnEnd);
    // An attack less urgent than the limit is not joined.
    UNITINFO* other = mover(kTank, kKitGreen, 14, 14);
    // With a limit of 100 neither attack at 7168 is urgent enough, and the advancing phase does
    // not make up for that.
    EXPECT_FALSE(JoinNearestAttack(holder, other, 100));
}

}  // namespace
