// The one scheduler of every computer team: the task manager holds all live tasks.
#include "ai/taskmanager.h"

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/repairtask.h"
#include "ai/task.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "world/autotargets.h"
#include "world/gamestate.h"
#include "world/orderstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

TaskManager gTaskManager;
int16_t gComputerPlayerState = kComputerPlayersIdle;

namespace {

/** Urgent reminders that run before a waiting normal one. */
constexpr int16_t kUrgentPerNormal = 2;
/** The damage percentage from which a free unit is considered for repair: any damage. */
constexpr int16_t kRepairAnyDamage = 100;
constexpr uint32_t kMobileKinds = kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;

Task* asTask(SmartObject* item) { return static_cast<Task*>(item); }

/** Whether the milliseconds since the frame's start have reached the frame budget. */
bool budgetSpent() { return int64_t(GetTicks() - gFrameStartTick) >= int64_t(gFrameBudgetMs); }

/** Takes the head of the queue out and gives it to the caller. */
SmartPointer takeHead(SmartList& queue) {
    SmartPointer reminder(queue.headItem());
    queue.unlink(queue.head());
    return reminder;
}

bool isMoving(const SmartList& units) {
    for (ListNode* node = units.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->orders == ORDER_MOVE && (unit->state == STATE_GO || unit->state == STATE_MOVING)) return true;
    }
    return false;
}

}  // namespace

void TaskManager::addTask(Task* task) {
    if (!task) return;
    SmartPointer held(task);
    if (!tasks.append(task)) return;
    const bool first = task->fManagerListings++ == 0;
    if (first) task->fManagerNode = tasks.tail();
    // The team's own list follows tasks while every task of it is listed there too.
    if (first) task->fListedTeam = task->team;
    const int listed = task->fListedTeam;
    if (listed >= 0 && listed < kIndexedTeams && fTeamTasks[listed].append(task)) {
        ++fTeamListed;
        if (!task->fTeamNode) task->fTeamNode = fTeamTasks[listed].tail();
    }
    if (task->getType() == kTaskObtainUnits) requests.append(task);
    task->begin();
}

void TaskManager::removeTask(Task* task) {
    if (!task) return;
    SmartPointer held(task);  // the task goes, if it goes, only when both lists let it go
    if (task->getType() == kTaskObtainUnits) requests.remove(task);
    // A task listed without addTask (tests list one directly) is looked for from the head.
    if (task->fManagerListings == 0) {
        tasks.remove(task);
        return;
    }
    // The first node holding the task goes, as a walk from the head would find it.
    ListNode* first = task->fManagerNode;
    task->fManagerNode = nullptr;
    tasks.unlink(first);
    ListNode* teamFirst = task->fTeamNode;
    task->fTeamNode = nullptr;
    const int listed = task->fListedTeam;
    if (teamFirst && fTeamTasks[listed].unlink(teamFirst)) --fTeamListed;
    if (--task->fManagerListings > 0) {
        task->fManagerNode = tasks.findNode(task);
        if (teamFirst) task->fTeamNode = fTeamTasks[listed].findNode(task);
    }
}

TaskManager::~TaskManager() {
    // The list's nodes go with the manager: no task keeps a pointer to one.
    for (ListNode* node = tasks.head(); node; node = node->nextNode()) {
        Task* task = asTask(node->item.get());
        task->fManagerNode = nullptr;
        task->fTeamNode = nullptr;
        task->fManagerListings = 0;
    }
}

void TaskManager::addReminder(Reminder* reminder, bool urgent) { (urgent ? urgentQueue : normalQueue).append(reminder); }

bool TaskManager::runReminders() {
    if (normalQueue.count() + urgentQueue.count() == 0) return false;
    if (budgetSpent()) return true;
    while (normalQueue.count() + urgentQueue.count() > 0) {
        if (normalQueue.count() == 0) urgentRun = 0;
        SmartPointer reminder;
        if (urgentRun < kUrgentPerNormal && urgentQueue.count() > 0) {
            reminder = takeHead(urgentQueue);
            ++urgentRun;
        } else {
            reminder = takeHead(normalQueue);
            urgentRun = 0;
        }
        reminder.as<Reminder>()->execute();
        if (budgetSpent()) break;
    }
    return true;
}

void TaskManager::beginTeamTurn(int team) {
    WalkList(tasks, [team](SmartObject* item) {
        Task* task = asTask(item);
        if (task->team == team && task->getType() != kTaskTransport) task->active = 1;
        return false;
    });
    // Transports start their turn after every other task of the team.
    for (const bool transports : {false, true}) {
        WalkList(tasks, [this, team, transports](SmartObject* item) {
            Task* task = asTask(item);
            if (task->team != team || task->turnStartPending || (task->getType() == kTaskTransport) != transports) {
                return false;
            }
            addReminder(new RemindTurnStart(task), false);
            return false;
        });
    }
}

void TaskManager::endTeamTurn(int team) {
    WalkList(tasks, [this, team](SmartObject* item) {
        Task* task = asTask(item);
        if (task->team == team && !task->turnEndPending) addReminder(new RemindTurnEnd(task), false);
        return false;
    });
}

void TaskManager::activateTeamTasks(int team) {
    WalkList(tasks, [team](SmartObject* item) {
        if (asTask(item)->team == team) asTask(item)->active = 1;
        return false;
    });
}

void TaskManager::clear() {
    // Tasks made by a finish are finished in the next pass; a finish that left its task
    // listed is not asked again.
    while (tasks.count() > 0) {
        WalkList(tasks, [this](SmartObject* item) {
            Task* task = asTask(item);
            task->finish();
            removeTask(task);
            return false;
        });
    }
    requests.clear();
    normalQueue.clear();
    urgentQueue.clear();
    urgentRun = 0;
}

void TaskManager::releaseUnit(UNITINFO* unit, bool urgent) {
    if (!unit || unit->id == kNoUnitId) return;
    SmartPointer held(unit);
    unit->clearTasks();
    // A reminder still queued under these marks then runs without effect.
    unit->aiFlags &= ~(kAiMoveFinishedPending | kAiRetreatPending);
    if (unit->hits == 0) return;
    if (IsComputerTeam(unit->team)) addReminder(new RemindAvailable(unit), urgent);
}

void TaskManager::findTaskForUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer held(unit);
    if (!IsComputerTeam(unit->team)) {
        unit->clearTasks();
        return;
    }
    const bool stationary = (unit->flags & kStationary) != 0;
    const bool constructor = (unit->flags & kConstructorUnit) != 0;
    if (stationary && unit->attack == 0 && !constructor) return;
    if (unit->getCurrentTask() || unit->hits == 0) return;
    const int team = unit->team;

    // Inside a depot, hangar, dock or factory: the unit goes for repair.
    if ((unit->status & kStatusOffMap) && !(unit->status & kStatusBeingBuilt)) {
        const UNITINFO* holder = unit->parent_unit.as<UNITINFO>();
        if (holder && (holder->flags & kStationary) && !stationary) {
            StartRepairTask(unit);
            return;
        }
    }
    if (ConsiderRepair(unit, kRepairAnyDamage)) return;

    // A task may take a mobile unit in place of a worse one.
    if (unit->flags & kMobileKinds) {
        const bool taken = walkTeamTasks(team, [unit](SmartObject* item) { return asTask(item)->offerUnit(unit); });
        if (taken) return;
    }

    // The most urgent request that wishes for the type; ties keep the earlier request.
    SmartPointer best;
    WalkListWhere(requests, [team](SmartObject* item) { return asTask(item)->team == team; },
                  [unit, &best](SmartObject* item) {
        TaskObtainUnits* request = AsUnitRequest(asTask(item));
        if (!request || !request->wishes(unit->unit_type)) return false;
        if (best.isNull() || request->comparePriority(best.as<Task>()->getPriority()) < 0) best = request;
        return false;
    });
    if (best.isNotNull()) {
        best.as<Task>()->addUnit(unit);
        return;
    }

    // A free constructor re-arms the team's requests (they may want to build with it).
    if (constructor) {
        WalkList(requests, [team](SmartObject* item) {
            if (asTask(item)->team == team) asTask(item)->begin();
            return false;
        });
    }

    // The nearest task that wants the unit, by its area's top-left corner; ties keep the
    // earlier task. The squared distance is reckoned in 32 bits, so no corner wraps.
    SmartPointer nearest;
    int32_t nearestDistance = 0;
    walkTeamTasks(team, [unit, &nearest, &nearestDistance](SmartObject* item) {
        Task* task = asTask(item);
        if (!task->wantsUnit(unit)) return false;
        const TaskSquare corner = task->getPosition();
        const int32_t dx = int32_t(corner.x) - unit->grid_x;
        const int32_t dy = int32_t(corner.y) - unit->grid_y;
        const int32_t distance = dx * dx + dy * dy;
        if (nearest.isNull() || distance < nearestDistance) {
            nearest = task;
            nearestDistance = distance;
        }
        return false;
    });
    if (nearest.isNotNull()) nearest.as<Task>()->addUnit(unit);
    // Otherwise the unit stays free until it is released again.
}

void TaskManager::broadcastEnemySpotted(UNITINFO* unit) {
    SmartPointer held(unit);
    WalkList(tasks, [unit](SmartObject* item) {
        asTask(item)->enemySpotted(unit);
        return false;
    });
}

void TaskManager::pollTasks() {
    if (gPlayMode == kPlayEndOfRound) return;
    const bool turnBased = gPlayMode == kPlayTurnBased;
    if (turnBased && !IsComputerTeam(gTurnTeam)) return;
    WalkList(tasks, [turnBased](SmartObject* item) {
        Task* task = asTask(item);
        if (turnBased && task->team != gTurnTeam) return false;
        return task->poll();
    });
}

void TaskManager::checkRetreat(UNITINFO* unit) {
    if (!unit || (unit->aiFlags & kAiRetreatPending) || unit->max_speed <= 0) return;
    const uint8_t kind = unit->team < kTeamSlotCount ? gTeams[unit->team].kind : uint8_t(kTeamNone);
    const bool retreatsOnItsOwn = kind == kTeamLocalHuman && unit->auto_move == kAutoMoveRetreat;
    if (kind != kTeamComputer && !retreatsOnItsOwn) return;
    if (gSettings.getInt(kSettingOpponent) == 0) return;
    unit->aiFlags |= kAiRetreatPending;
    addReminder(new RemindRetreat(unit), true);
}

void ReleaseListedUnits(SmartList& units) {
    SmartList held(units);
    units.clear();
    WalkList(held, [](SmartObject* item) {
        gTaskManager.releaseUnit(static_cast<UNITINFO*>(item), false);
        return false;
    });
}

int16_t UnitStepDistance(const UNITINFO* a, const UNITINFO* b) {
    return StepDistance(a->grid_x - b->grid_x, a->grid_y - b->grid_y);
}

bool AreUnitsMoving() { return isMoving(gMobileUnits) || isMoving(gAirEffectUnits); }

void ComputerPlayersTick() {
    if (gPlayMode == kPlayEndOfRound || gGamePaused) return;
    if (gPlayMode != kPlayRealTime) {
        // Outside real time the computer players wait while shots fly and units act.
        if (gEffectUnits.count() > 0 || gFireQueue.count() > 0 || gCombatActive) {
            gComputerPlayerState = kComputerPlayersHeld;
            return;
        }
        if (gComputerPlayerState == kComputerPlayersHeld) {
            gComputerPlayerState = kComputerPlayersSlicing;
            gTaskManager.pollTasks();
            return;
        }
        if (AreUnitsMoving()) {
            gComputerPlayerState = kComputerPlayersSlicing;
        } else if (gComputerPlayerState != kComputerPlayersIdle) {
            gComputerPlayerState = kComputerPlayersIdle;
            gTaskManager.pollTasks();
            return;
        }
    }
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (IsComputerTeam(team)) gComputerPlayers[team].baseManagerQuery(false);
    }
    gTaskManager.runReminders();
}
