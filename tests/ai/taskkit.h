/** @file taskkit.h Test kit of the computer player's task framework: WorldKit with a computer
 *  team or two, the task manager and its state cleared, and a scriptable test task that logs
 *  what it is told and does what a test gives it for each operation. Every live task and
 *  reminder is counted, so a test can check that none is left. */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ai/task.h"
#include "tests/world/worldkit.h"

/** What the test tasks were told, in order ("label operation"). */
extern std::vector<std::string> gTaskLog;

/** A task whose operations log and run what the test set. Its finish releases the units it
 *  holds, tells its parent and leaves the manager, as every task's finish does. */
class ScriptTask : public Task {
public:
    ScriptTask(const std::string& label, int16_t team, int16_t priority, int type = kTaskMove, Task* parent = nullptr);
    ~ScriptTask() override;

    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return fType; }
    int16_t getPriority() override { return priorityOverride ? priorityOverride() : Task::getPriority(); }
    void getBounds(TaskBounds* bounds) override { *bounds = area; }
    bool wantsUnit(UNITINFO* unit) override;
    bool offerUnit(UNITINFO* unit) override;
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void beginTurn() override;
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    int16_t getCautionLevel(UNITINFO* unit) override;
    void finish() override;
    bool poll() override;
    void unitRemoved(UNITINFO* unit) override;
    void enemySpotted(UNITINFO* unit) override;

    /** Appends "label text" to the log. */
    void log(const std::string& text) const;

    /** What the operations do besides logging (empty: the base behaviour, or false). */
    std::function<bool(UNITINFO*)> onWants;
    std::function<bool(UNITINFO*)> onOffer;
    std::function<void()> onBeginTurn;
    std::function<void()> onEndTurn;
    std::function<bool()> onPoll;
    std::function<void(UNITINFO*)> onGiveOrders;
    std::function<void(UNITINFO*)> onEnemySpotted;
    std::function<void(UNITINFO*)> onUnitRemoved;
    std::function<void()> onFinish;
    std::function<int16_t()> priorityOverride;
    /** What getBounds reports. */
    TaskBounds area;
    /** The units the task took. */
    SmartList units;
    /** Times finish ran. */
    int finishCount = 0;
    const std::string label;

private:
    int fType;
};

class TaskKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Makes a test task and adds it to the manager (its begin queues an urgent turn start). */
    static ScriptTask* addTask(const std::string& label, int16_t team, int16_t priority, int type = kTaskMove);
    /** Makes a test task without adding it; the test holds it. */
    ScriptTask* makeTask(const std::string& label, int16_t team, int16_t priority, int type = kTaskMove);
    /** Finishes every task the manager lists (tasks a finish ends are skipped). */
    static void finishAllTasks();
    /** Empties both reminder queues without running them. */
    static void dropReminders();
    /** Runs one time slice with the frame starting now. */
    static void slice();
    /** The tasks of the type the manager lists, in its order. */
    static std::vector<Task*> tasksOfType(int type);

    std::vector<SmartPointer> fTasks;
};
