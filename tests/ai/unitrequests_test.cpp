// Unit requests: which units a request takes and from whom, when it asks for production and
// how much, the task manager's production checks, and its status text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/createtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "tests/ai/taskkit.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

namespace {


/** A production of the type waiting in the manager. */
class PendingProduction : public TaskCreate {
public:
    // No parent is passed, so team and priority are set here by hand; the production checks
    // compare both. The kind can be overridden, and by default the task counts as a unit
    // production.
    PendingProduction(int32_t type, int16_t team, int16_t priority, int kind = kTaskCreateUnit)
        : TaskCreate(type, nullptr, TaskSquare{}), fKind(kind) {
        this->team = team;
        this->priority = priority;
    }
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return fKind; }
    bool isStarted() override { return started; }
    void finish() override { gTaskManager.removeTask(this); }
    // Lets a test choose between a production that is merely queued and one that is under way,
    // without a factory.
    bool started = false;

private:
    int fKind;
};

// Gives each test an empty census in which green can build Tanks only, and a parent of priority
// 1000. A lower number is more urgent, so holders in the tests are placed above or below that
// 1000.
class RequestTest : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fVictory = gVictoryType;
        gVictoryType = 1;  // no turn limit
        gUnitCensus[kKitGreen].clear();
        gUnitCensus[kKitGreen].producible[kTank] = 1;
        fParent = makeTask("parent", kKitGreen, 1000);
    }
    void TearDown() override {
        // The manager is emptied before the base fixture tears down, and the census is cleared
        // again so that the producible types set by a test do not reach the next one.
        gTaskManager.clear();
        gUnitCensus[kKitGreen].clear();
        gVictoryType = fVictory;
        TaskKit::TearDown();
    }
    /** A request of the parent at the site wishing for the types, added to the manager. */
    TaskObtainUnits* request(std::vector<int32_t> types, TaskSquare site = {4, 4}) {
        auto* made = new TaskObtainUnits(fParent, site);
        // Recorded in the fixture as well as in the manager, so a test can still read the wish
        // list after the request has ended and left the manager.
        fTasks.emplace_back(made);
        // The wishes go in before the task is added, so the manager gets the request with its list
        // complete. A type that addWish turns down is simply absent from the list.
        for (int32_t type : types) made->addWish(type);
        gTaskManager.addTask(made);
        return made;
    }
    ScriptTask* fParent = nullptr;
    int16_t fVictory = 0;
};

TEST_F(RequestTest, AnIdleTankIsTakenAtOnceAndTheRestWaitsForProduction) {
    UNITINFO* tank = place(kTank, kKitGreen, 6, 6);
    TaskObtainUnits* wanted = request({kTank, kTank});
    ASSERT_EQ(wanted->wishList.count(), 2);
    // Runs the queued work, in which the request searches for units. One idle tank meets one of
    // the two wishes, so one wish is left and the request stays registered.
    DrainComputerPlayers();
    EXPECT_EQ(CurrentTaskOf(tank), fParent);
    EXPECT_EQ(wanted->wishCount(kTank), 1);
    EXPECT_TRUE((gTaskManager.requests.findNode(wanted) != nullptr));
    // A tank that becomes free later goes to the request, which then ends.
    UNITINFO* later = place(kTank, kKitGreen, 9, 9);
    // The freed unit is offered through the manager, which passes it to the open request. That
    // fills the last wish, so the request leaves the request list and the parent ends up with both
    // tanks.
    gTaskManager.findTaskForUnit(later);
    EXPECT_EQ(CurrentTaskOf(later), fParent);
    EXPECT_EQ(wanted->wishList.count(), 0);
    EXPECT_FALSE((gTaskManager.requests.findNode(wanted) != nullptr));
    EXPECT_EQ(fParent->units.count(), 2);
}

// Each type stands for one case: the Tank can be built, the Scout cannot but one is owned, and the
// Fighter is neither, so its wish is refused.
TEST_F(RequestTest, OnlyTypesTheTeamCanBuildOrOwnAreWished) {
    place(kScout, kKitGreen, 2, 2);
    TaskObtainUnits* wanted = request({kTank, kScout, kFighter});
    EXPECT_EQ(wanted->wishCount(kTank), 1);
    EXPECT_EQ(wanted->wishCount(kScout), 1);
    EXPECT_EQ(wanted->wishCount(kFighter), 0);
}

TEST_F(RequestTest, WhichUnitsMayBeTaken) {
    struct Case {
        const char* what;
        // Compared with the parent's 1000: a holder at 2000 gives the unit up, one at 500 keeps
        // it, and so does one at exactly 1000, since a tie is not enough to take a unit. The
        // strict search leaves even the unit held at 2000 alone.
        int16_t holderPriority;  // 0: no holder
        bool strict;
        int32_t orders, state;
        uint8_t team;
        bool available;
    } const cases[] = {
        {"idle", 0, false, ORDER_AWAIT, STATE_READY, kKitGreen, true},
        {"waiting in a move order", 0, false, ORDER_MOVE, STATE_READY, kKitGreen, true},
        {"moving", 0, false, ORDER_MOVE, STATE_GO, kKitGreen, false},
        {"building", 0, false, ORDER_BUILD, STATE_READY, kKitGreen, false},
        {"another team's", 0, false, ORDER_AWAIT, STATE_READY, kKitRed, false},
        {"held by a less urgent task", 2000, false, ORDER_AWAIT, STATE_READY, kKitGreen, true},
        {"held by a less urgent task, strict", 2000, true, ORDER_AWAIT, STATE_READY, kKitGreen, false},
        {"held by a more urgent task", 500, false, ORDER_AWAIT, STATE_READY, kKitGreen, false},
        {"held by an as urgent task", 1000, false, ORDER_AWAIT, STATE_READY, kKitGreen, false},
    };
    TaskObtainUnits* wanted = request({kTank});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* tank = place(kTank, c.team, 7, 7, c.orders, c.state);
        if (c.holderPriority) {
            ScriptTask* holder = makeTask("holder", c.team, c.holderPriority);
            holder->addUnit(tank);
        }
        EXPECT_EQ(wanted->isUnitAvailable(tank, c.strict), c.available);
        // The holder's claim is taken off before the unit is removed, so the next row starts
        // without a trace of it.
        tank->clearTasks();
        remove(tank);
    }
    UNITINFO* dead = place(kTank, kKitGreen, 7, 7);
    // The tank is green, idle and unheld, so its lack of hits is the one reason left to refuse it.
    dead->hits = 0;
    EXPECT_FALSE(wanted->isUnitAvailable(dead, false));
}

// The tank of the urgent task stands at (5, 5), much nearer to the site at (4, 4) than the other
// at (12, 12). The farther one is taken all the same, because a holder's urgency rules its unit
// out before distance can matter.
TEST_F(RequestTest, AMoreUrgentHolderIsNeverRobbedALessUrgentOneIs) {
    UNITINFO* kept = place(kTank, kKitGreen, 5, 5);
    makeTask("urgent", kKitGreen, 100)->addUnit(kept);
    UNITINFO* taken = place(kTank, kKitGreen, 12, 12);
    makeTask("idler", kKitGreen, 5000)->addUnit(taken);
    TaskObtainUnits* wanted = request({kTank});
    DrainComputerPlayers();
    EXPECT_EQ(CurrentTaskOf(kept)->getPriority(), 100);
    EXPECT_EQ(CurrentTaskOf(taken), fParent);
    EXPECT_EQ(wanted->wishList.count(), 0);
}

// The site is at (4, 4) and the idle Constructor at (10, 4), six squares off. A builder at x 5 is
// one square off, so findUnit returns null and the request waits; at x 14 it is ten squares off,
// so the idle one is returned.
TEST_F(RequestTest, AConstructorStillBuildingNearerThanAnIdleOneIsWaitedFor) {
    gUnitCensus[kKitGreen].producible[kConstructor] = 1;
    struct Case {
        const char* what;
        int16_t builderX;
        bool found;
    } const cases[] = {
        {"the builder nearer: wait for it", 5, false},
        {"the idle one nearer: take it", 14, true},
    };
    TaskObtainUnits* wanted = request({}, TaskSquare{4, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* builder = place(kConstructor, kKitGreen, c.builderX, 4, ORDER_BUILD, STATE_WORKING);
        // No build time is left, so the builder is about to be free and is worth waiting for.
        builder->build_time = 0;
        UNITINFO* idle = place(kConstructor, kKitGreen, 10, 4);
        EXPECT_EQ(wanted->findUnit(kConstructor, false), c.found ? idle : nullptr);
        remove(builder);
        remove(idle);
    }
}

// The number started is twice the factories, less the productions pending, plus one, and not more
// than the count asked for. Two factories with nothing pending give 2 x 2 - 0 + 1 = 5, cut to the
// 2 wanted; no factory gives 0 - 0 + 1 = 1.
TEST_F(RequestTest, FactoriesLimitTheProductionsStarted) {
    const int16_t builder = BuilderOfType(kTank);
    ASSERT_GE(builder, 0);
    struct Case {
        const char* what;
        int factories;
        int pending;
        int16_t count;
        int16_t started;
    } const cases[] = {
        {"1 x 2 - 2 + 1", 1, 2, 4, 1},
        {"1 x 2 - 3 + 1", 1, 3, 4, 0},
        {"no factory: one", 0, 0, 4, 1},
        {"two factories, asked for two", 2, 0, 2, 2},
        {"asked for none", 1, 0, 0, 0},
    };
    // A request without wishes, needed here only as the task on whose behalf the productions are
    // started.
    TaskObtainUnits* wanted = request({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UNITINFO*> plants;
        for (int i = 0; i < c.factories; ++i) plants.push_back(place(builder, kKitGreen, int16_t(2 + 3 * i), 10));
        for (int i = 0; i < c.pending; ++i) gTaskManager.addTask(new PendingProduction(kTank, kKitGreen, 1000));
        EXPECT_EQ(gTaskManager.startUnitProduction(kTank, c.count, wanted, TaskSquare{4, 4}), c.started);
        for (UNITINFO* plant : plants) remove(plant);
        // Takes out the unit productions of this row, both those pending and those just started,
        // because any left over would count as pending in the next row.
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            if (static_cast<Task*>(item)->getType() == kTaskCreateUnit) gTaskManager.removeTask(static_cast<Task*>(item));
            return false;
        });
    }
}

TEST_F(RequestTest, WhetherTheTeamMayProduceAType) {
    struct Case {
        const char* what;
        int32_t type;
        int16_t turnsLeft;  // 0: no turn limit
        bool idleUnit;
        bool heldUnit;
        // Used as a yes or no: any value but 0 makes one request with a single wish for the type.
        int16_t wantedBy;   // another request's wishes for the type
        bool pending;
        bool pendingStarted;
        bool allowed;
    } const cases[] = {
        {"a type the team cannot build", kScout, 0, false, false, 0, false, false, false},
        {"a tank, nothing in the way", kTank, 0, false, false, 0, false, false, true},
        {"an idle tank is found instead", kTank, 0, true, false, 0, false, false, false},
        {"a held tank nobody wants more of", kTank, 0, false, true, 0, false, false, false},
        {"a held tank and one more wanted", kTank, 0, false, true, 1, false, false, true},
        {"an as urgent production pending", kTank, 0, false, false, 0, true, false, false},
        {"a production started", kTank, 0, false, false, 0, true, true, false},
        {"a Constructor with 24 turns left", kConstructor, 24, false, false, 0, false, false, false},
        {"a Constructor with 40 turns left", kConstructor, 40, false, false, 0, false, false, true},
        {"too few turns for its build", kTank, 3, false, false, 0, false, false, false},
    };
    gUnitCensus[kKitGreen].producible[kConstructor] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Victory type 0 puts the turn limit in force and 1 leaves it out, so rows with turnsLeft
        // 0 are judged without regard to time.
        gVictoryType = c.turnsLeft ? 0 : 1;
        gTurnNumber = 1;
        // With the turn number at 1, a row of 24 gives a limit of 25, which leaves 24 turns. That
        // is too few for a Constructor, while 40 is enough.
        gTurnLimit = int16_t(1 + c.turnsLeft);
        UNITINFO* own = (c.idleUnit || c.heldUnit) ? place(c.type, kKitGreen, 8, 8) : nullptr;
        // The holder's 5000 is less urgent than the 1000 asked with, yet the held tank still
        // blocks a new one until another request wants the type.
        if (c.heldUnit) makeTask("holder", kKitGreen, 5000)->addUnit(own);
        if (c.wantedBy) request({c.type});
        if (c.pending) {
            auto* production = new PendingProduction(c.type, kKitGreen, 1000);
            production->started = c.pendingStarted;
            gTaskManager.addTask(production);
        }
        EXPECT_EQ(gTaskManager.canProduceUnitType(c.type, kKitGreen, 1000), c.allowed);
        if (own) {
            own->clearTasks();
            remove(own);
        }
        // Drops the holder, request and production of this row together, so that none of them
        // influences the next answer.
        gTaskManager.clear();
    }
}

TEST_F(RequestTest, ANoLongerNeededRequestEndsAtItsNextTurnEnd) {
    struct Fading : ScriptTask {
        Fading() : ScriptTask("fading", kKitGreen, 1000) {}
        bool isNeeded() override { return needed; }
        bool needed = true;
    };
    SmartPointer parent(new Fading);
    auto* wanted = new TaskObtainUnits(parent.as<Task>(), TaskSquare{4, 4});
    // The request ends inside endTurn and leaves the manager; this reference keeps it readable for
    // the checks that follow.
    SmartPointer held(wanted);
    wanted->addWish(kTank);
    gTaskManager.addTask(wanted);
    dropReminders();
    EXPECT_TRUE(wanted->isNeeded());
    // The request has no need of its own: its answer follows the parent's, and it changes at once.
    // The clean-up, though, waits for the turn end, which empties the wishes, leaves the manager
    // and lets go of the parent.
    parent.as<Fading>()->needed = false;
    EXPECT_FALSE(wanted->isNeeded());
    wanted->endTurn();
    EXPECT_EQ(wanted->wishList.count(), 0);
    EXPECT_EQ(gTaskManager.tasks.findNode(wanted), nullptr);
    EXPECT_TRUE(wanted->parent.isNull());
}

// The request is ended from within its own search: handing over the first tank calls addUnit,
// which finishes the request. Three tanks and three wishes are ready, so a search that went on
// with its list after the call would hand over more than one.
TEST_F(RequestTest, AParentThatEndsTheRequestFromAddUnitStopsTheSearch) {
    struct Finisher : ScriptTask {
        Finisher() : ScriptTask("finisher", kKitGreen, 1000) {}
        void addUnit(UNITINFO* unit) override {
            ScriptTask::addUnit(unit);
            if (Task* wanted = request.as<Task>()) wanted->finish();
        }
        SmartPointer request;
    };
    SmartPointer parent(new Finisher);
    for (int i = 0; i < 3; ++i) place(kTank, kKitGreen, int16_t(6 + i), 6);
    auto* wanted = new TaskObtainUnits(parent.as<Task>(), TaskSquare{4, 4});
    parent.as<Finisher>()->request = wanted;
    for (int i = 0; i < 3; ++i) wanted->addWish(kTank);
    gTaskManager.addTask(wanted);
    DrainComputerPlayers();
    EXPECT_EQ(parent.as<Finisher>()->units.count(), 1) << "the search stopped with the request";
    EXPECT_EQ(wanted->wishList.count(), 0);
    EXPECT_EQ(wanted->creators.count(), 0);
    EXPECT_EQ(gTaskManager.requests.count(), 0);
    // Lets go of the request before the test ends, so that the parent does not keep a finished
    // task alive.
    parent.as<Finisher>()->request = nullptr;
}

// Four wishes are made but three are named, and the dots stand for the rest. The Scout is placed
// and the Fighter made producible first, since otherwise their wishes would be refused and the
// text would be shorter.
TEST_F(RequestTest, TheStatusTextNamesThreeWishes) {
    place(kScout, kKitGreen, 2, 2);
    gUnitCensus[kKitGreen].producible[kFighter] = 1;
    TaskObtainUnits* wanted = request({kTank, kScout, kFighter, kTank});
    char text[128];
    const std::string names = std::string(gUnitTypes[kTank].singularName) + ", " +
                              gUnitTypes[kScout].singularName + ", " + gUnitTypes[kFighter].singularName;
    EXPECT_EQ(std::string(wanted->getStatusText(text)), "Obtain units: " + names + "...");
    // Emptied directly, without ending the request, so the text is seen to depend on the wish list
    // alone.
    wanted->wishList.data()->clear();
    EXPECT_STREQ(wanted->getStatusText(text), "Obtain units: (finished)");
}

}  // namespace
