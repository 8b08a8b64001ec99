/** @file taskmanager.h The one scheduler of every computer team: the task manager holds all
 *  live tasks, the unit requests among them and the urgent and normal reminder queues; it
 *  places free units with tasks, starts and ends the tasks' turns, and runs the queued
 *  reminders inside the frame budget that the computer players share with the path
 *  generator. ComputerPlayersTick is the computer players' time slice: the game session's
 *  per-frame tick calls it (after the path generator on every logic pass, and before it on
 *  every other pass). Also the step distances that tasks and unit code measure with. Walks
 *  over the manager's lists survive tasks that finish themselves or others, or make new
 *  tasks, from what the walk calls. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/smartobject.h"

class Reminder;
class Task;
class UNITINFO;

/** Calls visit(item) for each item of the list in order, surviving removals and additions
 *  made by visit: the current node is held, nodes taken out are skipped (a node keeps its
 *  links once out, so the walk goes on from it), and what is added behind a node that stays
 *  listed is reached. The walk stops when visit returns true; the result is then true. */
template <class Visit>
bool WalkList(const SmartList& list, Visit&& visit) {
    SmartPointer node(list.head());
    while (node.isNotNull()) {
        ListNode* current = node.as<ListNode>();
        if (current->owner() == &list && visit(current->item.get())) return true;
        SmartPointer next(current->next);
        while (next.isNotNull() && next.as<ListNode>()->owner() != &list) {
            SmartPointer after(next.as<ListNode>()->next);
            next = after;
        }
        node = next;
    }
    return false;
}

/** WalkList over the items that pass keep, a test that changes nothing (the list above
 *  all): the nodes it turns down are passed over without being held, and visit runs for
 *  the others in order as WalkList would run it. For walks that want a few of many items. */
template <class Keep, class Visit>
bool WalkListWhere(const SmartList& list, Keep&& keep, Visit&& visit) {
    ListNode* current = list.head();
    while (current) {
        if (current->owner() != &list || !keep(current->item.get())) {
            current = current->nextNode();
            continue;
        }
        // Held while visit runs, so that its links lead on even if visit takes it out.
        SmartPointer held(current);
        if (visit(current->item.get())) return true;
        ListNode* next = current->nextNode();
        while (next && next->owner() != &list) next = next->nextNode();
        current = next;
    }
    return false;
}

/** The scheduler of tasks and reminders. */
class TaskManager {
public:
    TaskManager() = default;
    ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;
    /** Appends the task to tasks (and to requests for type 24), then runs its begin. */
    void addTask(Task* task);
    /** Takes the task out of requests (type 24) and tasks; nothing for a task no longer
     *  listed. */
    void removeTask(Task* task);
    /** Appends a reminder to the urgent or the normal queue. */
    void addReminder(Reminder* reminder, bool urgent);
    /** Runs queued reminders, at most two urgent ones before each normal one while both
     *  queues hold some, until the budget since gFrameStartTick is spent (checked at entry
     *  and after each reminder; the rest waits). False when both queues were empty. */
    bool runReminders();
    /** A new turn for every task of the team: active again and a normal turn-start
     *  reminder unless one is pending; transports (type 42) last and left as active as
     *  they were. */
    void beginTeamTurn(int team);
    /** A normal turn-end reminder for every task of the team without one pending. */
    void endTeamTurn(int team);
    /** Sets active on every task of the team. */
    void activateTeamTasks(int team);
    /** Finishes every task, again until none is left (tasks made by a finish are finished
     *  too), then empties the queues without running them. */
    void clear();
    /** The computer unit becomes free: its tasks let it go, its move-finished and retreat
     *  marks are cleared, and a living unit of a computer team gets a RemindAvailable. */
    void releaseUnit(UNITINFO* unit, bool urgent);
    /** Places a free unit of a computer team with a task (the one way it gets work). */
    void findTaskForUnit(UNITINFO* unit);
    /** Whether a request of the priority may have the team produce one more unit of the
     *  type: the team can build it, the game lasts long enough, no unit of the type stands
     *  idle, no as urgent production of it is pending, as urgent requests want at least as
     *  many as the team has, and the base is not short of material. */
    bool canProduceUnitType(int32_t unitType, int team, int16_t priority);
    /** Starts up to count productions of the type for the request at the site, as many as
     *  the builders of the type can take (two per builder and one more, less those pending);
     *  the number asked for, none when that is 0 or less. */
    int16_t startUnitProduction(int32_t unitType, int16_t count, Task* request, TaskSquare site);
    /** Tells every task that an enemy was spotted. */
    void broadcastEnemySpotted(UNITINFO* unit);
    /** Polls the tasks while the computer players idle (in turn-based play only those of
     *  the team whose turn it is, when that is a computer team); the first poll that
     *  answers true ends the pass. */
    void pollTasks();
    /** Queues an urgent retreat check for a unit under attack: a unit that can move, of a
     *  computer team (or a local human's unit that retreats on its own), unless one is
     *  pending or the opponent setting is 0. */
    void checkRetreat(UNITINFO* unit);

    /** Every live task of every team, in the order added. Tasks leave it through
     *  removeTask (or clear), never by another removal: addTask notes each task's node. */
    SmartList tasks;
    /** Walks the team's tasks in the order of tasks, as WalkList would walk tasks for the
     *  items of the team: through the team's own list while it holds every task of the
     *  team (a task's team stays what it was when it joined), else through tasks. */
    template <class Visit>
    bool walkTeamTasks(int team, Visit&& visit) {
        auto ofTeam = [team](SmartObject* item) { return static_cast<Task*>(item)->team == team; };
        if (team >= 0 && team < kIndexedTeams && fTeamListed == tasks.count())
            return WalkListWhere(fTeamTasks[team], ofTeam, visit);
        return WalkListWhere(tasks, ofTeam, visit);
    }

    /** The live unit requests (type 24), in the order added; each is also in tasks. */
    SmartList requests;
    SmartList normalQueue;
    SmartList urgentQueue;
    /** Urgent reminders run since the last normal one. */
    int16_t urgentRun = 0;

private:
    /** Teams whose tasks are also listed by team (the player teams and the aliens). */
    static constexpr int kIndexedTeams = 7;
    /** Each team's tasks in the order of tasks, and how many nodes of tasks are listed so. */
    SmartList fTeamTasks[kIndexedTeams];
    int32_t fTeamListed = 0;
};

/** The one task manager. */
extern TaskManager gTaskManager;

/** Values of gComputerPlayerState. */
enum ComputerPlayerStateValue : int16_t {
    kComputerPlayersIdle = 0,
    kComputerPlayersSlicing = 1,
    kComputerPlayersHeld = 2,
};
/** What the time slice did last: idle, slicing while units move, or held while shots fly
 *  (outside real-time play). */
extern int16_t gComputerPlayerState;

/** The computer players' time slice: nothing in the end-of-round phase or while paused;
 *  outside real-time play held while effects, queued fire or combat run, the tasks polled
 *  when a hold ends and when units stop moving; otherwise each computer team's base manager
 *  is asked, then the reminders run within the budget. */
void ComputerPlayersTick();
/** Whether a mobile or flying unit is on the move (orders 2, state 2 or 3). */
bool AreUnitsMoving();

/** Empties the task's list of units, then releases each of them to the manager (a normal
 *  reminder), as a finishing task lets its units go. */
void ReleaseListedUnits(SmartList& units);

/** StepDistance of the difference of two packed squares (x low, y high 16 bits). */
inline int16_t StepDistanceBetween(int32_t squareA, int32_t squareB) {
    const int dx = int16_t(squareA & 0xFFFF) - int16_t(squareB & 0xFFFF);
    const int dy = int16_t(uint32_t(squareA) >> 16) - int16_t(uint32_t(squareB) >> 16);
    return StepDistance(dx, dy);
}
/** StepDistance between the grid squares of two units. */
int16_t UnitStepDistance(const UNITINFO* a, const UNITINFO* b);

