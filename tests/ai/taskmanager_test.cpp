// The task manager: the reminder run within the budget, the time slice's states, the team
// turns, the placing of free units, the retreat check, the polls, and walks that survive
// tasks finishing each other; and the step distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "platform/systime.h"
#include "tests/ai/taskkit.h"
#include "world/autotargets.h"
#include "world/building.h"
#include "world/orderstate.h"
#include "world/unitlists.h"

namespace {

class Manager : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        gSettings.setInt(kSettingOpponent, 2);
        // The budget is counted from this tick, so tests that call runReminders directly start
        // with the whole frame ahead of them.
        gFrameStartTick = GetTicks();
    }
    /** A task outside the manager whose reminders the test queues. */
    ScriptTask* held(const std::string& label, int16_t team = kKitGreen) { return makeTask(label, team, 100); }
};

// ---- runReminders ----

TEST_F(Manager, TwoUrgentRunBeforeEachNormal) {
    for (const char* label : {"u1", "u2", "u3", "u4", "u5"}) held(label)->scheduleTurnEnd(true);
    for (const char* label : {"n1", "n2"}) held(label)->scheduleTurnEnd(false);
    // True means there was work, even though both queues are empty afterwards. The second call
    // finds nothing waiting and answers false.
    EXPECT_TRUE(gTaskManager.runReminders());
    // Two urgent, one normal, and again: u1 u2 n1, then u3 u4 n2. With the normal queue used up,
    // u5 follows at once.
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"u1 end turn", "u2 end turn", "n1 end turn", "u3 end turn",
                                                  "u4 end turn", "n2 end turn", "u5 end turn"}));
    EXPECT_FALSE(gTaskManager.runReminders());
}

TEST_F(Manager, UrgentRemindersAloneAllRunInARow) {
    for (const char* label : {"u1", "u2", "u3", "u4"}) held(label)->scheduleTurnEnd(true);
    // A count of 2 says that a normal reminder is due next. None is queued, so the urgent ones
    // must go on instead of waiting for one.
    gTaskManager.urgentRun = 2;  // left over from an earlier slice
    gTaskManager.runReminders();
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"u1 end turn", "u2 end turn", "u3 end turn", "u4 end turn"}));
}

TEST_F(Manager, ABudgetSpentAtEntryRunsNothing) {
    held("u")->scheduleTurnEnd(true);
    // Exactly the budget has passed, and that already counts as spent. The call still answers true
    // because a reminder is waiting.
    sysClockAdvance(uint32_t(gFrameBudgetMs));
    EXPECT_TRUE(gTaskManager.runReminders());
    EXPECT_TRUE(gTaskLog.empty());
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 1);
}

TEST_F(Manager, AReminderThatOverrunsTheBudgetEndsTheSlice) {
    ScriptTask* slow = held("slow");
    // The hook alone uses 36 + 5 = 41 ms. A reminder under way is not cut short; the budget is
    // looked at between reminders, so slow finishes and nothing after it starts.
    slow->onEndTurn = [] { sysClockAdvance(uint32_t(gFrameBudgetMs) + 5); };
    held("a")->scheduleTurnEnd(true);
    slow->scheduleTurnEnd(true);
    // Third in line although it was queued before c: a and slow use up the two urgent places, so b
    // is due next and c has to wait behind it in the following frame.
    held("b")->scheduleTurnEnd(false);
    held("c")->scheduleTurnEnd(true);
    EXPECT_TRUE(gTaskManager.runReminders());
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"a end turn", "slow end turn"}));
    EXPECT_EQ(gTaskManager.normalQueue.count() + gTaskManager.urgentQueue.count(), 2);
    // The next frame goes on where this one stopped, the two-to-one count carried.
    gTaskLog.clear();
    gFrameStartTick = GetTicks();
    gTaskManager.runReminders();
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"b end turn", "c end turn"}));
}

TEST_F(Manager, TheBudgetSpansTheClocksWrap) {
    // The clock starts 16 short of its wrap, so the 20 spent in the hook take it to 4. The
    // unsigned difference 4 - 0xFFFFFFF0 is still 20, under the budget of 36, while comparing the
    // two readings directly would give a wrong answer.
    sysClockSetVirtual(true, 0xFFFFFFF0u);
    gFrameStartTick = GetTicks();
    ScriptTask* slow = held("slow");
    slow->onEndTurn = [] { sysClockAdvance(20); };  // past the wrap, within the budget
    slow->scheduleTurnEnd(true);
    held("next")->scheduleTurnEnd(true);
    gTaskManager.runReminders();
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"slow end turn", "next end turn"}));
}

// ---- ComputerPlayersTick ----

TEST_F(Manager, TimeSliceStates) {
    enum Blocker { kNone, kEffect, kFire, kCombat, kMoving };
    struct Case {
        const char* what;
        uint8_t playMode;
        uint8_t paused;
        Blocker blocker;
        int16_t stateBefore;
        int16_t stateAfter;
        bool polled;
        bool ran;
    };
    // Something in the way moves the state to held, and that slice does nothing. Once clear, held
    // steps to slicing and slicing to idle, and both of these steps poll the tasks in place of
    // running reminders. From idle the reminders run at once, with units on the move shifting the
    // state to slicing. Real time runs reminders and leaves the state alone, even held.
    const Case cases[] = {
        {"turn based, quiet", kPlayTurnBased, 0, kNone, kComputerPlayersIdle, kComputerPlayersIdle, false, true},
        {"turn based, shot flying", kPlayTurnBased, 0, kEffect, kComputerPlayersIdle, kComputerPlayersHeld, false, false},
        {"turn based, queued fire", kPlayTurnBased, 0, kFire, kComputerPlayersSlicing, kComputerPlayersHeld, false, false},
        {"simultaneous, combat", kPlaySimultaneous, 0, kCombat, kComputerPlayersIdle, kComputerPlayersHeld, false, false},
        {"hold ends", kPlayTurnBased, 0, kNone, kComputerPlayersHeld, kComputerPlayersSlicing, true, false},
        {"hold ends while moving", kPlaySimultaneous, 0, kMoving, kComputerPlayersHeld, kComputerPlayersSlicing, true, false},
        {"units moving", kPlayTurnBased, 0, kMoving, kComputerPlayersIdle, kComputerPlayersSlicing, false, true},
        {"moves ended", kPlayTurnBased, 0, kNone, kComputerPlayersSlicing, kComputerPlayersIdle, true, false},
        {"real time ignores shots", kPlayRealTime, 0, kEffect, kComputerPlayersIdle, kComputerPlayersIdle, false, true},
        {"real time ignores combat", kPlayRealTime, 0, kCombat, kComputerPlayersHeld, kComputerPlayersHeld, false, true},
        {"end of round", kPlayEndOfRound, 0, kNone, kComputerPlayersIdle, kComputerPlayersIdle, false, false},
        {"paused", kPlaySimultaneous, 1, kNone, kComputerPlayersSlicing, kComputerPlayersSlicing, false, false},
    };
    // In turn based play the polls go to the tasks of the team whose turn it is, so the task's own
    // team must be set for "t poll" to appear.
    gTurnTeam = kKitGreen;
    ScriptTask* task = addTask("t", kKitGreen, 100);
    dropReminders();
    UNITINFO* mover = place(kTank, kKitGreen, 2, 2);
    UNITINFO* shooter = place(kTank, kKitRed, 8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPlayMode = c.playMode;
        gGamePaused = c.paused;
        gComputerPlayerState = c.stateBefore;
        gEffectUnits.clear();
        gFireQueue.clear();
        gCombatActive = 0;
        // Puts the tank at rest before each row; otherwise the movement of a kMoving row would
        // carry over into the next one.
        mover->orders = ORDER_AWAIT;
        mover->state = STATE_READY;
        switch (c.blocker) {
            case kNone: break;
            case kEffect: gEffectUnits.append(shooter); break;
            case kFire: gFireQueue.append(shooter); break;
            case kCombat: gCombatActive = 1; break;
            case kMoving:
                mover->orders = ORDER_MOVE;
                mover->state = STATE_MOVING;
                break;
        }
        task->scheduleTurnEnd(true);
        gTaskLog.clear();
        slice();
        EXPECT_EQ(gComputerPlayerState, c.stateAfter);
        const bool polled = std::find(gTaskLog.begin(), gTaskLog.end(), "t poll") != gTaskLog.end();
        const bool ran = std::find(gTaskLog.begin(), gTaskLog.end(), "t end turn") != gTaskLog.end();
        EXPECT_EQ(polled, c.polled);
        EXPECT_EQ(ran, c.ran);
        dropReminders();
        // Emptying the queue runs nothing, and running is what takes the flag back to 0. A flag
        // left at 1 would keep the next row's scheduleTurnEnd from queuing, and that row would
        // seem not to have run.
        task->turnEndPending = 0;
    }
    gEffectUnits.clear();
    gFireQueue.clear();
    gCombatActive = 0;
    gGamePaused = 0;
    gPlayMode = kPlayTurnBased;
}

TEST_F(Manager, UnitsMoveOnlyInAMoveOrderUnderWay) {
    UNITINFO* tank = place(kTank, kKitGreen, 2, 2);
    const int32_t states[][3] = {{ORDER_MOVE, STATE_GO, 1},   {ORDER_MOVE, STATE_MOVING, 1}, {ORDER_MOVE, STATE_READY, 0},
                                 {ORDER_FIRE, STATE_MOVING, 0}, {ORDER_AWAIT, STATE_READY, 0}};
    for (const auto& s : states) {
        tank->orders = s[0];
        tank->state = s[1];
        EXPECT_EQ(AreUnitsMoving(), s[2] != 0) << s[0] << " " << s[1];
    }
    // The tank must rest first, so that only the fighter can make the next answer true.
    tank->orders = ORDER_AWAIT;
    UNITINFO* fighter = place(kFighter, kKitGreen, 5, 5);
    fighter->orders = ORDER_MOVE;
    fighter->state = STATE_GO;
    // The answer hangs on the list that holds the fighter, so the expectation is read from the two
    // lists instead of being fixed: with the fighter in neither, a move order under way does not
    // count.
    const bool inFlight = IsUnitInList(gAirEffectUnits, fighter) || IsUnitInList(gMobileUnits, fighter);
    EXPECT_EQ(AreUnitsMoving(), inFlight);
}

// ---- team turns ----

TEST_F(Manager, TransportsStartTheirTurnLast) {
    // Added first, so the order of the list alone would start it first; its type is what puts it
    // behind a.
    ScriptTask* transport = addTask("transport", kKitGreen, 100, kTaskTransport);
    ScriptTask* a = addTask("a", kKitGreen, 100);
    ScriptTask* pending = addTask("pending", kKitGreen, 100);
    ScriptTask* red = addTask("red", kKitRed, 100);
    dropReminders();
    for (ScriptTask* t : {transport, a, pending, red}) {
        t->active = 0;
        // addTask's begin marked a turn start as pending, and dropping the reminders did not run
        // it. Without this reset beginTeamTurn would queue nothing for these tasks.
        t->turnStartPending = 0;
    }
    pending->turnStartPending = 1;  // a turn start is queued already
    gTaskLog.clear();
    gTaskManager.beginTeamTurn(kKitGreen);
    EXPECT_EQ(a->active, 1);
    EXPECT_EQ(pending->active, 1);
    EXPECT_EQ(transport->active, 0);
    EXPECT_EQ(red->active, 0);
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 0);
    // The two are for a and transport. The pending task is made active but gets no second
    // reminder, and since its flag was set by hand with nothing queued, it is absent from the log
    // below. The red task belongs to the other team.
    EXPECT_EQ(gTaskManager.normalQueue.count(), 2);
    DrainComputerPlayers();
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"a begin turn", "transport begin turn"}));
}

TEST_F(Manager, TeamTurnEndsAndActivation) {
    ScriptTask* a = addTask("a", kKitGreen, 100);
    ScriptTask* b = addTask("b", kKitGreen, 100);
    ScriptTask* red = addTask("red", kKitRed, 100);
    // Runs the turn starts that addTask queued, so the counts below see turn ends alone.
    DrainComputerPlayers();
    // Queued ahead of the team call and urgent, so b's turn end runs before a's, although a comes
    // first in the list.
    b->scheduleTurnEnd(true);
    gTaskLog.clear();
    gTaskManager.endTeamTurn(kKitGreen);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1);  // b has one pending
    DrainComputerPlayers();
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"b end turn", "a end turn"}));
    for (ScriptTask* t : {a, b, red}) t->active = 0;
    gTaskManager.activateTeamTasks(kKitGreen);
    EXPECT_EQ(a->active + b->active, 2);
    EXPECT_EQ(red->active, 0);
}

TEST_F(Manager, RequestsAreListedBesideTheTasks) {
    SmartPointer parent(new ScriptTask("parent", kKitGreen, 100));
    // A request stands in both tasks and requests, and a single removeTask takes it out of both.
    // The parent never joins the manager, which is why tasks counts just 1.
    SmartPointer request(new TaskObtainUnits(parent.as<Task>(), TaskSquare{3, 3}));
    gTaskManager.addTask(request.as<Task>());
    EXPECT_EQ(gTaskManager.tasks.count(), 1);
    EXPECT_EQ(gTaskManager.requests.count(), 1);
    gTaskManager.removeTask(request.as<Task>());
    gTaskManager.removeTask(request.as<Task>());  // no longer listed: harmless
    EXPECT_EQ(gTaskManager.tasks.count() + gTaskManager.requests.count(), 0);
    dropReminders();
}

// ---- releaseUnit and findTaskForUnit ----

// A task leaves the list from the node a walk from the head finds first, also when it was
// added twice or listed without addTask; the other tasks keep their order.
TEST_F(Manager, RemovingATaskTakesOutItsFirstNode) {
    SmartPointer a(new ScriptTask("a", kKitGreen, 100)), b(new ScriptTask("b", kKitGreen, 100)),
        c(new ScriptTask("c", kKitGreen, 100)), direct(new ScriptTask("direct", kKitGreen, 100));
    for (SmartPointer* task : {&a, &b, &a, &c}) gTaskManager.addTask(task->as<Task>());
    // Goes past addTask, so removeTask has to find this one without anything noted when a task is
    // added.
    gTaskManager.tasks.append(direct);
    auto order = [] {
        std::string names;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode())
            names += static_cast<ScriptTask*>(node->item.get())->label;
        return names;
    };
    ASSERT_EQ(order(), "abacdirect");
    // Of the two nodes for a, the front one goes: abac becomes bac, and the second a keeps its
    // place between b and c.
    gTaskManager.removeTask(a.as<Task>());
    EXPECT_EQ(order(), "bacdirect");
    gTaskManager.removeTask(direct.as<Task>());
    gTaskManager.removeTask(c.as<Task>());
    EXPECT_EQ(order(), "ba");
    gTaskManager.removeTask(a.as<Task>());
    gTaskManager.removeTask(a.as<Task>());  // no longer listed: harmless
    EXPECT_EQ(order(), "b");
    gTaskManager.removeTask(b.as<Task>());
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
    dropReminders();
}

// A walk that passes over the items its test turns down visits the others exactly as the
// plain walk does, while the visits take items out and add new ones.
TEST_F(Manager, AFilteredWalkVisitsAsThePlainWalkDoes) {
    auto run = [](bool filtered) {
        SmartList list;
        // Holds a reference to each item, so one that a visit takes out of the list stays alive
        // while the walk is still standing on it.
        std::vector<SmartPointer> made;
        for (int i = 0; i < 12; ++i) {
            // Every third item starting with a is red, that is a, d, g and j; the green ones are
            // b, c, e, f, h, i, k and l.
            made.emplace_back(new ScriptTask(std::string(1, char('a' + i)), int16_t(i % 3 == 0 ? kKitRed : kKitGreen), 100));
            list.append(made.back());
        }
        std::string visited;
        auto visit = [&](SmartObject* item) {
            auto* task = static_cast<ScriptTask*>(item);
            visited += task->label;
            if (task->label == "b") list.remove(made[2]);                    // the next one
            if (task->label == "e") list.remove(made[4]);                    // itself
            if (task->label == "e") list.remove(made[5]);                    // and the one after
            if (task->label == "h") {
                made.emplace_back(new ScriptTask("z", kKitGreen, 100));  // behind the tail
                list.append(made.back());
            }
            return task->label == "z";
        };
        auto green = [](SmartObject* item) { return static_cast<Task*>(item)->team == kKitGreen; };
        const bool stopped = filtered ? WalkListWhere(list, green, visit)
                                      : WalkList(list, [&](SmartObject* item) { return green(item) && visit(item); });
        return visited + (stopped ? "!" : "");
    };
    // Visiting b takes out c, e takes out itself and f, and h adds z at the end. That leaves b, e,
    // h, i, k, l and z, and the "!" shows that the visit to z stopped the walk by returning true.
    EXPECT_EQ(run(false), "behiklz!");
    EXPECT_EQ(run(true), run(false));
}

// A team's walk meets that team's tasks in the order of the whole list, whether they
// joined through addTask or were listed directly, and a task made during the walk is met.
TEST_F(Manager, ATeamsWalkMeetsItsTasksInTheOrderOfTheList) {
    std::vector<SmartPointer> made;
    auto make = [&made](const char* name, uint8_t team) {
        made.emplace_back(new ScriptTask(name, team, 100));
        return made.back().as<Task>();
    };
    for (const char* name : {"a", "b", "c"}) gTaskManager.addTask(make(name, kKitGreen));
    gTaskManager.addTask(make("r", kKitRed));
    gTaskManager.addTask(made[1].as<Task>());  // b twice
    auto walk = [&](int team) {
        std::string names;
        gTaskManager.walkTeamTasks(team, [&](SmartObject* item) {
            auto* task = static_cast<ScriptTask*>(item);
            names += task->label;
            if (task->label == "a") gTaskManager.removeTask(made[2].as<Task>());
            // Each green walk meets a, so each one adds another n at the end and then meets it as
            // well. The red walk passes a by and changes nothing.
            if (task->label == "a") gTaskManager.addTask(make("n", kKitGreen));
            return false;
        });
        return names;
    };
    EXPECT_EQ(walk(kKitGreen), "abbn");
    EXPECT_EQ(walk(kKitRed), "r");
    gTaskManager.tasks.append(make("d", kKitGreen));  // listed directly
    // The list was a, r, b, b, n, d in some order of teams with green reading a b b n d; c is gone
    // already, so removing it again does nothing, and this walk's own n comes last.
    EXPECT_EQ(walk(kKitGreen), "abbndn");
    // Index 5 is d, as the first n took index 4. Removing b once takes out the front one of its
    // two nodes, so the green tasks left are a, b and two n, and the walk adds the third.
    gTaskManager.removeTask(made[5].as<Task>());
    gTaskManager.removeTask(made[1].as<Task>());
    EXPECT_EQ(walk(kKitGreen), "abnnn");
    gTaskManager.clear();
    EXPECT_EQ(walk(kKitGreen), "");
    dropReminders();
}

TEST_F(Manager, ReleasingAUnit) {
    struct Case {
        const char* what;
        uint8_t kind;
        uint8_t hits;
        bool indexed;
        bool urgent;
        int urgentQueued;
        int normalQueued;
    };
    // A reminder is queued just for a living, indexed unit of a computer team, in the queue that
    // urgent picks. The dead and the human unit still lose their tasks and pending flags, while
    // the unit without an index keeps its task.
    const Case cases[] = {
        {"computer, urgent", kTeamComputer, 10, true, true, 1, 0},
        {"computer, normal", kTeamComputer, 10, true, false, 0, 1},
        {"dead", kTeamComputer, 0, true, false, 0, 0},
        {"human", kTeamLocalHuman, 10, true, false, 0, 0},
        {"not indexed", kTeamComputer, 10, false, false, 0, 0},
    };
    UNITINFO* tank = place(kTank, kKitGreen, 3, 3);
    const uint16_t id = tank->id;
    ScriptTask* task = addTask("t", kKitGreen, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dropReminders();
        gTaskLog.clear();
        gTeams[kKitGreen].kind = c.kind;
        tank->hits = c.hits;
        tank->id = c.indexed ? id : kNoUnitId;
        tank->clearTasks();
        task->units.clear();
        task->addUnit(tank);
        // Both pending flags must go with the release, but the hold flag has to survive it: the
        // check below expects kAiHoldPosition and nothing else.
        tank->aiFlags = kAiMoveFinishedPending | kAiRetreatPending | kAiHoldPosition;
        gTaskManager.releaseUnit(tank, c.urgent);
        EXPECT_EQ(gTaskManager.urgentQueue.count(), c.urgentQueued);
        EXPECT_EQ(gTaskManager.normalQueue.count(), c.normalQueued);
        if (c.indexed) {
            EXPECT_EQ(tank->tasks.count(), 0);
            EXPECT_EQ(tank->aiFlags, kAiHoldPosition);
        } else {
            EXPECT_EQ(tank->tasks.count(), 1);
        }
    }
    // The last row left the tank with kNoUnitId, so its real id goes back before the kit takes the
    // world down.
    tank->id = id;
    tank->clearTasks();
    gTeams[kKitGreen].kind = kTeamComputer;
}

/** Finds a task for the unit and gives the label of the task that took it ("" for none). */
std::string placedWith(UNITINFO* unit) {
    gTaskManager.findTaskForUnit(unit);
    // The cast fits a ScriptTask alone. Tests in which a request or a repair task takes the unit
    // call findTaskForUnit themselves and read CurrentTaskOf with a type of their own.
    const auto* task = static_cast<ScriptTask*>(CurrentTaskOf(unit));
    return task ? task->label : "";
}

// A request reduced to its wish list: endTurn does nothing and finish only leaves the manager, so
// no real request work runs. begin and addUnit log, which lets a test see a request being re-armed
// or given a unit.
struct WishingRequest : public TaskObtainUnits {
    WishingRequest(const std::string& name, int16_t team, int16_t priority, std::vector<int32_t> types)
        : TaskObtainUnits(nullptr, TaskSquare{}), label(name) {
        // There is no parent to take these from, so team and priority are set by hand once the
        // base is built.
        this->team = team;
        this->priority = priority;
        for (int32_t type : types) wishList.append(&type);
    }
    int16_t getPriority() override { return priority; }
    void endTurn() override {}
    void finish() override { gTaskManager.removeTask(this); }
    void begin() override {
        gTaskLog.push_back(label + " begin");
        Task::begin();
    }
    void addUnit(UNITINFO* unit) override {
        gTaskLog.push_back(label + " takes");
        unit->pushTask(this);
    }
    std::string label;
};

TEST_F(Manager, AFreeUnitGoesToTheFirstTaskThatTakesItsOffer) {
    UNITINFO* tank = place(kTank, kKitGreen, 3, 3);
    ScriptTask* red = addTask("red", kKitRed, 100);
    ScriptTask* declines = addTask("declines", kKitGreen, 100);
    ScriptTask* takes = addTask("takes", kKitGreen, 100);
    ScriptTask* later = addTask("later", kKitGreen, 100);
    takes->onOffer = [takes](UNITINFO* unit) {
        takes->addUnit(unit);
        return true;
    };
    // This copy would hand the unit to takes as well, so the label alone would not give it away.
    // The missing "later offered" in the log is what shows that the offers stopped at the first
    // taker.
    later->onOffer = takes->onOffer;
    // Wishes for a tank but gets none: the accepted offer settles the matter first, and the log
    // below holds no entry from this request.
    auto* request = new WishingRequest("request", kKitGreen, 10, {kTank});
    gTaskManager.addTask(request);
    dropReminders();
    gTaskLog.clear();
    EXPECT_EQ(placedWith(tank), "takes");
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"declines offered", "takes offered", "takes takes " + std::to_string(tank->id)}));
    (void)red;
    tank->clearTasks();
}

TEST_F(Manager, TheMostUrgentWishingRequestWinsTiesKeepTheFirst) {
    UNITINFO* tank = place(kTank, kKitGreen, 3, 3);
    gTaskManager.addTask(new WishingRequest("other type", kKitGreen, 1, {kScout}));
    gTaskManager.addTask(new WishingRequest("red team", kKitRed, 1, {kTank}));
    gTaskManager.addTask(new WishingRequest("first", kKitGreen, 400, {kScout, kTank}));
    gTaskManager.addTask(new WishingRequest("equal", kKitGreen, 400, {kTank}));
    // A lower number is more urgent, so 300 beats both 400s although it was added last. The two
    // requests with priority 1 are out of the running, one for its unit type and one for its team.
    gTaskManager.addTask(new WishingRequest("within the window", kKitGreen, 300, {kTank}));
    // Has priority 1 and would accept, yet the request gets the tank: a matching wish list comes
    // before the tasks that merely want a unit.
    ScriptTask* wants = addTask("wants", kKitGreen, 1);
    wants->onWants = [](UNITINFO*) { return true; };
    dropReminders();
    gTaskManager.findTaskForUnit(tank);
    EXPECT_EQ(static_cast<WishingRequest*>(CurrentTaskOf(tank))->label, "within the window");
    tank->clearTasks();
    // Equal priorities: the request added first keeps the unit.
    gTaskManager.clear();
    gTaskManager.addTask(new WishingRequest("first", kKitGreen, 400, {kTank}));
    // Lists the tank twice to show that more matching wishes do not outweigh having been added
    // first.
    gTaskManager.addTask(new WishingRequest("equal", kKitGreen, 400, {kTank, kTank}));
    dropReminders();
    gTaskManager.findTaskForUnit(tank);
    EXPECT_EQ(static_cast<WishingRequest*>(CurrentTaskOf(tank))->label, "first");
    tank->clearTasks();
}

TEST_F(Manager, AFreeConstructorRearmsTheRequests) {
    UNITINFO* constructor = place(36, kKitGreen, 3, 3);
    // Guards the premise: the re-arming below hangs on this flag, not on the type number.
    ASSERT_NE(constructor->flags & kConstructorUnit, 0u);
    gTaskManager.addTask(new WishingRequest("tanks", kKitGreen, 100, {kTank}));
    gTaskManager.addTask(new WishingRequest("red", kKitRed, 100, {kTank}));
    dropReminders();
    // addTask has already run each request's begin, which logs. The log is emptied so that the
    // entry below can come only from the search.
    gTaskLog.clear();
    EXPECT_EQ(placedWith(constructor), "");
    // The constructor is on no wish list and stays without a task, yet the green request's begin
    // runs again. The red request belongs to another team and is left alone.
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"tanks begin"}));
    // A tank does not re-arm them.
    gTaskLog.clear();
    UNITINFO* scout = place(kScout, kKitGreen, 5, 5);
    EXPECT_EQ(placedWith(scout), "");
    EXPECT_TRUE(gTaskLog.empty());
    dropReminders();
}

TEST_F(Manager, TheNearestWantingTaskTakesTheUnit) {
    UNITINFO* tank = place(kTank, kKitGreen, 6, 6);
    auto wanting = [](const std::string& label, TaskBounds area, bool wants, uint8_t team = kKitGreen) {
        ScriptTask* task = addTask(label, team, 100);
        task->area = area;
        task->onWants = [wants](UNITINFO*) { return wants; };
        return task;
    };
    // By sums like those below, measured from the tank at 6,6 to the top left of the area, far
    // gives 36 + 36 = 72, the unwilling task 0 + 1 = 1 and the red one 0. The last two are closer
    // than near, so they would win if the answer of wantsUnit or the team were ignored.
    wanting("far", {12, 12, 14, 14}, true);
    wanting("near but unwilling", {6, 7, 8, 8}, false);
    wanting("red", {6, 6, 7, 7}, true, kKitRed);
    wanting("near", {8, 5, 9, 9}, true);      // 4 + 1 = 5
    wanting("as near", {5, 8, 6, 9}, true);   // 1 + 4 = 5: the earlier one keeps it
    dropReminders();
    EXPECT_EQ(placedWith(tank), "near");
    tank->clearTasks();
}

TEST_F(Manager, UnitsThatAreNeverPlaced) {
    ScriptTask* wants = addTask("wants", kKitGreen, 100);
    wants->onWants = [](UNITINFO*) { return true; };
    dropReminders();
    // An unarmed building that builds nothing.
    UNITINFO* plant = place(kPowerPlant, kKitGreen, 2, 2);
    // These two checks pin down what makes the plant unplaceable: it is stationary and no
    // constructor, so with attack at 0 it has no use for a task.
    ASSERT_NE(plant->flags & kStationary, 0u);
    ASSERT_EQ(plant->flags & kConstructorUnit, 0u);
    plant->attack = 0;
    EXPECT_EQ(placedWith(plant), "");
    // A dead unit, a unit that has a task, and a human unit (whose tasks are let go).
    UNITINFO* dead = place(kTank, kKitGreen, 4, 2);
    dead->hits = 0;
    EXPECT_EQ(placedWith(dead), "");
    UNITINFO* busy = place(kTank, kKitGreen, 6, 2);
    // Kept outside the manager, so the search cannot choose it; any unit found with it got it by
    // hand through addUnit.
    ScriptTask* holder = makeTask("holder", kKitGreen, 100);
    holder->addUnit(busy);
    EXPECT_EQ(placedWith(busy), "holder");
    UNITINFO* human = place(kTank, kKitRed, 8, 2);
    holder->addUnit(human);
    EXPECT_EQ(placedWith(human), "");
    EXPECT_EQ(human->tasks.count(), 0);
    // An armed building is placed.
    plant->attack = 5;
    // The same plant as before with nothing but attack changed, so being armed is what decides.
    EXPECT_EQ(placedWith(plant), "wants");
    for (UNITINFO* u : {plant, busy}) u->clearTasks();
}

TEST_F(Manager, AUnitInsideADepotIsLeftForRepair) {
    ScriptTask* wants = addTask("wants", kKitGreen, 100);
    wants->onWants = [](UNITINFO*) { return true; };
    dropReminders();
    UNITINFO* depot = place(kPowerPlant, kKitGreen, 2, 2);
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    // The tank counts as inside because it is off the map and its parent_unit is the depot.
    tank->status |= kStatusOffMap;
    tank->parent_unit = depot;
    gTaskLog.clear();
    gTaskManager.findTaskForUnit(tank);
    Task* repair = CurrentTaskOf(tank);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->getType(), kTaskRepair) << "it goes for repair";
    EXPECT_TRUE(gTaskLog.empty());
    // Frees the tank again; a unit that still has a task is left with it, and the next search
    // would then prove nothing.
    repair->finish();
    // Still being built inside its factory: offered as usual.
    tank->status |= kStatusBeingBuilt;
    EXPECT_EQ(placedWith(tank), "wants");
    tank->clearTasks();
    tank->parent_unit.release();
}

// ---- checkRetreat ----

TEST_F(Manager, RetreatChecksAreQueuedForTheRightUnits) {
    struct Case {
        const char* what;
        uint8_t kind;
        int32_t autoMove;
        int16_t maxSpeed;
        int32_t opponent;
        uint32_t aiFlags;
        bool queued;
    };
    // A computer unit is checked even when its auto_move says hold. A human unit is checked only
    // for the local player and with auto_move set to retreat. A waiting check, a max_speed of 0 or
    // an opponent setting of 0 rules out a computer unit.
    const Case cases[] = {
        {"computer", kTeamComputer, kAutoMoveHold, 10, 2, 0, true},
        {"pending", kTeamComputer, kAutoMoveHold, 10, 2, kAiRetreatPending, false},
        {"cannot move", kTeamComputer, kAutoMoveHold, 0, 2, 0, false},
        {"opponent 0", kTeamComputer, kAutoMoveHold, 10, 0, 0, false},
        {"human retreating on its own", kTeamLocalHuman, kAutoMoveRetreat, 10, 2, 0, true},
        {"human", kTeamLocalHuman, kAutoMoveAdvance, 10, 2, 0, false},
        {"remote human", kTeamRemoteHuman, kAutoMoveRetreat, 10, 2, 0, false},
    };
    UNITINFO* tank = place(kTank, kKitGreen, 3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dropReminders();
        gTeams[kKitGreen].kind = c.kind;
        tank->auto_move = c.autoMove;
        tank->max_speed = c.maxSpeed;
        gSettings.setInt(kSettingOpponent, c.opponent);
        // Set afresh in each row, because a queued check leaves kAiRetreatPending behind, and that
        // flag would turn away the next row's check.
        tank->aiFlags = c.aiFlags;
        gTaskManager.checkRetreat(tank);
        EXPECT_EQ(gTaskManager.urgentQueue.count(), c.queued ? 1 : 0);
        if (c.queued) EXPECT_NE(tank->aiFlags & kAiRetreatPending, 0u);
    }
    gTeams[kKitGreen].kind = kTeamComputer;
    dropReminders();
}

// ---- polls and broadcasts ----

TEST_F(Manager, PollsFollowThePlayMode) {
    ScriptTask* red = addTask("red", kKitRed, 100);
    ScriptTask* green = addTask("green", kKitGreen, 100);
    ScriptTask* stops = addTask("stops", kKitGreen, 100);
    addTask("after", kKitGreen, 100);
    // True ends the walk, so the task named after is not polled in any row. The entry for this one
    // still appears, since poll logs before it runs the hook.
    stops->onPoll = [] { return true; };
    dropReminders();
    struct Case {
        uint8_t playMode;
        uint8_t turnTeam;
        std::vector<std::string> polled;
    };
    // Turn based play polls the tasks of the team on turn, and none when that team is human,
    // although a red task is listed. Simultaneous play goes through the whole list whatever
    // gTurnTeam says, and the end of the round polls nobody.
    const std::vector<Case> cases = {
        {kPlayTurnBased, kKitGreen, {"green poll", "stops poll"}},
        {kPlayTurnBased, kKitRed, {}},  // a human team's turn
        {kPlaySimultaneous, kKitRed, {"red poll", "green poll", "stops poll"}},
        {kPlayEndOfRound, kKitGreen, {}},
    };
    for (const Case& c : cases) {
        gPlayMode = c.playMode;
        gTurnTeam = c.turnTeam;
        gTaskLog.clear();
        gTaskManager.pollTasks();
        EXPECT_EQ(gTaskLog, c.polled) << int(c.playMode);
    }
    (void)red;
    (void)green;
    gPlayMode = kPlayTurnBased;
}

TEST_F(Manager, EnemySightingsReachEveryTask) {
    addTask("red", kKitRed, 100);
    addTask("green", kKitGreen, 100);
    dropReminders();
    UNITINFO* enemy = place(kTank, kKitRed, 3, 3);
    gTaskLog.clear();
    gTaskManager.broadcastEnemySpotted(enemy);
    // The red task hears of a red unit as well: the broadcast does not filter by team.
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"red spotted", "green spotted"}));
}

// ---- walks that survive what they call ----

/** Three tasks of green: "self" finishes itself and "neighbour" from the operation the
 *  hook names; "last" comes after them. */
class Reentry : public Manager {
protected:
    void SetUp() override {
        Manager::SetUp();
        gTurnTeam = kKitGreen;
        self = addTask("self", kKitGreen, 100);
        neighbour = addTask("neighbour", kKitGreen, 100);
        last = addTask("last", kKitGreen, 100);
        for (Task* task : {self, neighbour, last}) fTasks.emplace_back(task);  // read after they finish
        gTaskLog.clear();
    }
    std::function<void()> finishBoth() {
        return [this] {
            self->finish();
            neighbour->finish();
        };
    }
    std::vector<std::string> operationsOf(const std::string& operation) const {
        std::vector<std::string> found;
        for (const std::string& entry : gTaskLog) {
            // Matches the end of an entry and needs at least one character before it, so "poll"
            // finds "self poll" whatever the label. An operation logged with a unit id behind it
            // has to be asked for with that id.
            if (entry.size() > operation.size() && entry.compare(entry.size() - operation.size(), operation.size(), operation) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }
    ScriptTask* self = nullptr;
    ScriptTask* neighbour = nullptr;
    ScriptTask* last = nullptr;
};

TEST_F(Reentry, FromBeginTurn) {
    // Unlike in the other tests here, the turn starts queued by addTask are kept, since they are
    // what calls the hook.
    auto both = finishBoth();
    self->onBeginTurn = both;
    DrainComputerPlayers();  // the first turn starts queued by begin
    EXPECT_EQ(gTaskManager.tasks.count(), 1);
    EXPECT_EQ(self->finishCount, 1);
    EXPECT_EQ(neighbour->finishCount, 1);
    // The neighbour's queued turn start still runs, harmlessly, on the finished task.
    EXPECT_EQ(operationsOf("begin turn"), (std::vector<std::string>{"self begin turn", "neighbour begin turn", "last begin turn"}));
}

TEST_F(Reentry, FromPoll) {
    dropReminders();
    self->onPoll = [this] {
        // The walk is standing on self while both self and its next node leave the list. It must
        // still reach last, and it must not poll the neighbour that has just finished.
        finishBoth()();
        return false;
    };
    gTaskManager.pollTasks();
    EXPECT_EQ(operationsOf("poll"), (std::vector<std::string>{"self poll", "last poll"}));
    EXPECT_EQ(gTaskManager.tasks.count(), 1);
}

TEST_F(Reentry, FromEnemySpotted) {
    dropReminders();
    self->onEnemySpotted = [this](UNITINFO*) {
        finishBoth()();
        // Joins at the end of the list while the broadcast is running, and is told of the sighting
        // in the same walk.
        addTask("new", kKitGreen, 100);
    };
    UNITINFO* enemy = place(kTank, kKitRed, 3, 3);
    gTaskManager.broadcastEnemySpotted(enemy);
    EXPECT_EQ(operationsOf("spotted"), (std::vector<std::string>{"self spotted", "last spotted", "new spotted"}));
}

TEST_F(Reentry, FromUnitRemoved) {
    dropReminders();
    UNITINFO* tank = place(kTank, kKitGreen, 3, 3);
    last->addUnit(tank);
    neighbour->addUnit(tank);
    self->addUnit(tank);
    // unitRemoved takes the tank off self's units before this hook runs, so self's finish has
    // nothing to release. The neighbour still lists the tank, and its finish calls releaseUnit for
    // it again while the outer call is under way.
    self->onUnitRemoved = [this](UNITINFO*) { finishBoth()(); };
    gTaskManager.releaseUnit(tank, false);
    EXPECT_EQ(tank->tasks.count(), 0);
    // Only last is still listed: it lost the tank but was not finished.
    EXPECT_EQ(gTaskManager.tasks.count(), 1);
    EXPECT_EQ(self->finishCount, 1);
    EXPECT_EQ(neighbour->finishCount, 1);
}

TEST_F(Reentry, ClearFinishesWhatFinishesMake) {
    int made = 0;
    self->onFinish = [&made] {
        if (made++ == 0) {
            ScriptTask* heir = addTask("heir", kKitGreen, 100);
            // Queues a reminder while clear is finishing tasks, so clear has to empty the queues
            // after the last finish as well, or the count below would be 1.
            heir->onFinish = [heir] { heir->scheduleTurnEnd(true); };
        }
    };
    neighbour->onFinish = [this] { last->finish(); };
    gTaskManager.clear();
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
    EXPECT_EQ(gTaskManager.urgentQueue.count() + gTaskManager.normalQueue.count(), 0);
    EXPECT_EQ(last->finishCount, 1);  // finished by its neighbour, not again by the walk
    // The neighbour logs before its hook finishes last, hence their order. The heir joined the
    // list during self's finish, behind the others, and so ends after them.
    EXPECT_EQ(operationsOf("finish"), (std::vector<std::string>{"self finish", "neighbour finish", "last finish", "heir finish"}));
}

// After the test body the kit checks that no task and no reminder is left alive.
TEST_F(Reentry, ClearLeavesNothingAlive) {
    self->onFinish = [] {
        ScriptTask* heir = addTask("heir", kKitGreen, 100);
        heir->onFinish = [heir] { heir->scheduleTurnStart(false); };
    };
    UNITINFO* tank = place(kTank, kKitGreen, 3, 3);
    self->addUnit(tank);
    // Drops the fixture's own references, so the counts below show whether clear itself lets go of
    // the tasks, the one made during a finish and the one holding a unit included.
    fTasks.clear();
    gTaskManager.clear();
    EXPECT_EQ(Task::liveCount(), 0);
    EXPECT_EQ(Reminder::liveCount(), 0);
}

// ---- step distances ----

TEST(StepDistance, StraightTwoDiagonalThree) {
    // The shorter side is walked diagonally at 3 a step and the rest straight at 2. For 3,-1 that
    // is one diagonal and two straight steps, 3 + 4 = 7; for 111,111 it is 111 diagonals, 333.
    // Signs make no difference.
    const int cases[][3] = {{3, -1, 7}, {0, 4, 8}, {2, 2, 6}, {0, 0, 0}, {-5, 0, 10}, {-1, -3, 7}, {111, 111, 333}};
    for (const auto& c : cases) EXPECT_EQ(StepDistance(c[0], c[1]), c[2]) << c[0] << "," << c[1];
    EXPECT_EQ(StepDistanceBetween(PackSquare(10, 20), PackSquare(13, 19)), 7);
    EXPECT_EQ(StepDistanceBetween(PackSquare(0, 0), PackSquare(0, 4)), 8);
}

TEST_F(Manager, UnitStepDistanceMeasuresGridSquares) {
    UNITINFO* a = place(kTank, kKitGreen, 2, 3);
    UNITINFO* b = place(kTank, kKitRed, 4, 7);
    // The tanks are 2 and 4 squares apart: two diagonal steps and two straight ones, 6 + 4 = 10,
    // the same from either end.
    EXPECT_EQ(UnitStepDistance(a, b), 10);
    EXPECT_EQ(UnitStepDistance(b, a), 10);
}

}  // namespace
