/** @file unitrequests.h Requests for units of given types (TaskObtainUnits, task type 24): a
 *  task lists the unit types it wants and the task manager hands free units of those types
 *  to the most urgent request. What the task framework reads of a request is here: its wish
 *  list. Filling the list, searching for units and starting production are not part of this
 *  build yet: no request wishes for anything, so free units never go to one. Main thread
 *  only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/arrays.h"

/** A request for units. */
class TaskObtainUnits : public Task {
public:
    /** Grow step and element size of the wish list (32-bit unit types). */
    static constexpr int16_t kWishGrowStep = 5;

    using Task::Task;
    int getType() override { return kTaskObtainUnits; }

    /** Whether the wish list names the unit type at least once. */
    bool wishes(int32_t unitType) const;

    /** The unit types still wanted, one entry per unit. */
    SmartArray wishList{kWishGrowStep, sizeof(int32_t)};
};

/** The request a task of type 24 is, or null for any other task. */
TaskObtainUnits* AsUnitRequest(Task* task);
