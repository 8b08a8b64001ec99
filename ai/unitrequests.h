/** @file unitrequests.h Requests for units of given types (TaskObtainUnits, task type 24): a
 *  task that needs units lists the types it wants in a request, its child. The request takes
 *  suitable units of its team that are idle or held by less urgent tasks, starts the
 *  production of what is missing (factory units, constructors, spawns, structures through the
 *  base manager), and hands every unit it obtains to its parent. Units that become free later
 *  reach the most urgent request that wishes for their type through the task manager
 *  (TaskManager::findTaskForUnit). A request ends itself when its wish list is empty. Also
 *  the task manager's production checks that only requests use. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/arrays.h"

/** A request for units. */
class TaskObtainUnits : public Task {
public:
    /** Grow step of the wish list (32-bit unit types). */
    static constexpr int16_t kWishGrowStep = 5;
    /** The priority of a request without a parent. */
    static constexpr int16_t kOrphanPriority = 9728;

    /** For the parent (its team and priority), wanted at the site; the creator then adds the
     *  wishes and the request to the task manager. */
    TaskObtainUnits(Task* parent, TaskSquare site);
    ~TaskObtainUnits() override = default;

    int16_t getMemoryUse() override { return int16_t(4 * wishList.count() + 4); }
    int16_t getPriority() override;
    /** "Obtain units: " and the first three wanted types. */
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskObtainUnits; }
    bool isNeeded() override;
    /** Takes a unit of a wished type for the parent. */
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void beginTurn() override;
    void childFinished(Task* child) override;
    /** The work step: units taken, production started, the request ended when done. */
    void endTurn() override;
    void finish() override;

    /** Wishes for one unit of the type when the team can build it or owns one. */
    void addWish(int32_t unitType);
    /** A production task now works for this request. */
    void addCreator(Task* creator);
    /** Whether the unit may be taken: of the team, alive, on the map, idle or standing in a
     *  move order, and free or (not strict) held by a less urgent task that lets it go. */
    bool isUnitAvailable(UNITINFO* unit, bool strict);
    /** The nearest unit of exactly the type that may be taken; none when a constructor still
     *  building is nearer (it is taken later, once free). */
    UNITINFO* findUnit(int32_t unitType, bool strict);

    /** Whether the wish list names the unit type at least once. */
    bool wishes(int32_t unitType) const;
    /** How often the wish list names the type. */
    int16_t wishCount(int32_t unitType) const;

    /** The unit types still wanted, one entry per unit. */
    SmartArray wishList{kWishGrowStep, sizeof(int32_t)};
    TaskSquare site;
    uint8_t needsWork = 1;
    uint8_t beginPending = 1;
    /** The production tasks working for this request. */
    SmartList creators;

private:
    /** Removes wish i. */
    void removeWish(int i);
    /** Tells the parent the request is done and leaves the manager. */
    void ended();
};

/** The request a task of type 24 is, or null for any other task. */
TaskObtainUnits* AsUnitRequest(Task* task);
