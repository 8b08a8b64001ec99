// Zone clearing: a task that needs squares emptied of its own team's units asks the planner.
#include "ai/zoneclearing.h"

#include "world/building.h"
#include "world/unit.h"

Zone::Zone(UNITINFO* forUnit, Task* requestingTask) : unit(forUnit), requester(requestingTask) {}

void Zone::addSquare(int16_t x, int16_t y) {
    const int32_t square = PackSquare(x, y);
    squares.append(&square);
}

// Not part of this build yet: nothing is made.
Task* NewClearZoneTask(int16_t, uint32_t, int16_t) { return nullptr; }

int AddZoneToTask(Task* zoneTask, Zone* zone) {
    if (!zoneTask || !zone || zoneTask->getType() != kTaskClearZone) return 0;
    static_cast<TaskClearZone*>(zoneTask)->addZone(zone);
    return 1;
}
