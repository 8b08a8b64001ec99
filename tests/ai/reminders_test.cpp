// The eight reminder kinds: the pending mark their creator sets and running clears (also for
// a unit that died meanwhile), and whether each acts or stands aside.
#include <gtest/gtest.h>

#include <functional>

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/taskkit.h"
#include "world/autotargets.h"
#include "world/building.h"
#include "world/neighbours.h"

namespace {

class Reminders : public TaskKit {
protected:
    /** The unit's footprints as if never updated, at a square it is not on. */
    void forgetFootprints() {
        for (CombatFootprint& footprint : unit->combat_footprints) {
            // Both fields are spoiled: known shows that a refresh ran, and square that it used the
            // unit's present place.
            footprint.known = 0;
            footprint.square = 0xFFFFFFFF;
        }
    }
    void SetUp() override {
        TaskKit::SetUp();
        gSettings.setInt(kSettingOpponent, 2);
        unit = place(kTank, kKitGreen, 4, 4);
        unit->shots = 1;
        unit->speed = 5;
        task = makeTask("t", kKitGreen, 100);
        other = makeTask("o", kKitGreen, 100);
        // The manager can hand a released unit to this task, for it is added and wants any unit;
        // the first task is not added and acts just for the unit pushed onto it.
        other->onWants = [](UNITINFO*) { return true; };
        gTaskManager.addTask(other);
        // Adding the task may itself queue reminders and write to the log; the tests count from
        // empty.
        dropReminders();
        gTaskLog.clear();
    }

    UNITINFO* unit = nullptr;
    ScriptTask* task = nullptr;
    ScriptTask* other = nullptr;
};

/** What a case changes between the queueing and the run. */
enum Change { kNothing, kKilled, kTaken, kHumanNow, kHolding };

struct Case {
    const char* what;
    int kind;
    Change change;
    bool acts;
};

TEST_F(Reminders, MarksAndActions) {
    const Case cases[] = {
        {"turn start", kRemindTurnStart, kNothing, true},
        {"turn end", kRemindTurnEnd, kNothing, true},
        {"available", kRemindAvailable, kNothing, true},
        {"available, taken meanwhile", kRemindAvailable, kTaken, false},
        {"move finished", kRemindMoveFinished, kNothing, true},
        {"move finished, dead", kRemindMoveFinished, kKilled, false},
        {"attack, dead", kRemindAttack, kKilled, false},
        {"attack, no longer a computer team", kRemindAttack, kHumanNow, false},
        {"retreat", kRemindRetreat, kNothing, true},
        {"retreat, dead", kRemindRetreat, kKilled, false},
        {"retreat, holding its position", kRemindRetreat, kHolding, false},
        {"add attacks", kRemindAddAttacks, kNothing, true},
        {"update threat", kRemindUpdateThreat, kNothing, true},
        {"update threat, dead", kRemindUpdateThreat, kKilled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit belongs to the task (the current task) except for the available case.
        unit->clearTasks();
        // Each case starts from a living unit of a computer team without flags, undoing what
        // kKilled, kHolding or kHumanNow left behind in the case before.
        unit->hits = unit->max_hits > 0 ? uint8_t(unit->max_hits) : 10;
        unit->aiFlags = 0;
        gTeams[kKitGreen].kind = kTeamComputer;
        if (c.kind != kRemindAvailable) unit->pushTask(task);
        gTaskLog.clear();
        forgetFootprints();

        // Made by its creator; the mark is set at once.
        std::function<bool()> marked = [] { return true; };
        // marked stays a constant true for the attack and available kinds, whose mark is not
        // looked at here; the check after the run leaves these two out for that reason.
        switch (c.kind) {
            case kRemindTurnStart:
                task->scheduleTurnStart(false);
                marked = [this] { return task->turnStartPending != 0; };
                break;
            case kRemindTurnEnd:
                task->scheduleTurnEnd(false);
                marked = [this] { return task->turnEndPending != 0; };
                break;
            case kRemindAvailable:
                gTaskManager.releaseUnit(unit, false);
                break;
            case kRemindMoveFinished:
                ScheduleMoveFinished(unit, false);
                marked = [this] { return (unit->aiFlags & kAiMoveFinishedPending) != 0; };
                break;
            case kRemindAttack:
                gTaskManager.addReminder(new RemindAttack(unit), false);
                break;
            case kRemindRetreat:
                CheckRetreat(unit);
                marked = [this] { return (unit->aiFlags & kAiRetreatPending) != 0; };
                break;
            case kRemindAddAttacks:
                gTaskManager.addReminder(new RemindAddAttacks(kKitGreen), false);
                marked = [] { return gComputerPlayers[kKitGreen].addAttacksPending != 0; };
                break;
            case kRemindUpdateThreat:
                QueueThreatUpdate(unit);
                marked = [this] { return (unit->aiFlags & kAiThreatUpdatePending) != 0; };
                break;
        }
        // Some creators choose the queue themselves, so the two counts are added: one reminder
        // must wait, whichever queue holds it.
        ASSERT_EQ(gTaskManager.urgentQueue.count() + gTaskManager.normalQueue.count(), 1);
        const SmartObject* queued = gTaskManager.urgentQueue.count() ? gTaskManager.urgentQueue.headItem()
                                                                     : gTaskManager.normalQueue.headItem();
        EXPECT_EQ(static_cast<const Reminder*>(queued)->getKind(), c.kind);
        EXPECT_EQ(static_cast<const Reminder*>(queued)->getMemoryUse(), 4);
        EXPECT_TRUE(marked());

        switch (c.change) {
            case kNothing: break;
            case kKilled: unit->hits = 0; break;
            case kTaken: other->addUnit(unit); break;
            case kHumanNow: gTeams[kKitGreen].kind = kTeamLocalHuman; break;
            case kHolding: unit->aiFlags |= kAiHoldPosition; break;
        }
        // Emptied once more so that anything logged while queueing or making the change is not
        // taken for the work of the run.
        gTaskLog.clear();
        DrainComputerPlayers();
        EXPECT_FALSE(marked() && c.kind != kRemindAttack && c.kind != kRemindAvailable) << "mark left set";

        // What the run did.
        bool acted = false;
        switch (c.kind) {
            case kRemindTurnStart: acted = gTaskLog == std::vector<std::string>{"t begin turn"}; break;
            case kRemindTurnEnd: acted = gTaskLog == std::vector<std::string>{"t end turn"}; break;
            case kRemindAvailable:
                // Other lines may come before the taking, so just the last one is looked at; the
                // turn, move and retreat kinds demand that their line be the whole log.
                acted = !gTaskLog.empty() && gTaskLog.back() == "o takes " + std::to_string(unit->id);
                break;
            case kRemindMoveFinished: acted = gTaskLog == std::vector<std::string>{"t orders"}; break;
            case kRemindAttack: acted = !gTaskLog.empty(); break;  // no task is ever asked
            case kRemindRetreat: acted = gTaskLog == std::vector<std::string>{"t caution"}; break;
            // Leaves no trace in the log, so the mark going back to 0, checked above, is the real
            // test for this kind.
            case kRemindAddAttacks: acted = true; break;
            case kRemindUpdateThreat: acted = unit->combat_footprints[kKitGreen].known != 0; break;
        }
        EXPECT_EQ(acted, c.acts);
        // The pending marks have to go even when the run stood aside, as for a dead unit; the hold
        // flag was set by the case itself and is masked out.
        EXPECT_EQ(unit->aiFlags & ~kAiHoldPosition, 0u);
        other->units.clear();
    }
    unit->clearTasks();
}

TEST_F(Reminders, AnAvailableUnitWithoutTaskAsksTheManager) {
    unit->clearTasks();
    // With true the reminder goes to the urgent queue. The added task wants the unit, so it ends
    // up as the unit's current task.
    gTaskManager.releaseUnit(unit, true);
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 1);
    DrainComputerPlayers();
    EXPECT_EQ(unit->getCurrentTask(), other);
    unit->clearTasks();
}

TEST_F(Reminders, TheRetreatOfAUnitWithoutTaskNeedsNoTask) {
    unit->clearTasks();
    // The mark is cleared as for an owned unit, but there is no task whose caution could be asked,
    // so the log stays empty.
    CheckRetreat(unit);
    DrainComputerPlayers();
    EXPECT_TRUE(gTaskLog.empty());
    EXPECT_EQ(unit->aiFlags, 0u);
}

TEST_F(Reminders, AddAttacksOfABadTeamSlotTouchesNoPlanner) {
    // Slots on either side of the valid range, 6 past the end and -1 before the start: running
    // them must not index the planner records.
    gTaskManager.addReminder(new RemindAddAttacks(6), false);
    gTaskManager.addReminder(new RemindAddAttacks(-1), false);
    DrainComputerPlayers();
    for (const ComputerPlayer& planner : gComputerPlayers) EXPECT_EQ(planner.addAttacksPending, 0);
}

// The world's threat notices: one pending reminder per unit, queued urgent.
TEST_F(Reminders, ThreatUpdatesAreQueuedOnce) {
    // The second call finds the unit already pending and the null one has nothing to queue, which
    // leaves one reminder from three calls.
    QueueThreatUpdate(unit);
    QueueThreatUpdate(unit);
    QueueThreatUpdate(nullptr);
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 1);
    // Cleared after the queueing, so the values checked below must come from the run.
    forgetFootprints();
    DrainComputerPlayers();
    // The refresh recomputed the unit's own team's footprint at its square.
    EXPECT_EQ(unit->combat_footprints[kKitGreen].known, 1);
    EXPECT_EQ(unit->combat_footprints[kKitGreen].square, uint32_t(PackSquare(unit->grid_x, unit->grid_y)));
}

}  // namespace
