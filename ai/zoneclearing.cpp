#include "ai/zoneclearing.h"

#include "ai/task.h"
#include "world/building.h"
#include "world/unit.h"

Zone::Zone(UNITINFO* forUnit, Task* requestingTask) : unit(forUnit), requester(requestingTask) {}

void Zone::addSquare(int16_t x, int16_t y) {
    const int32_t square = PackSquare(x, y);
    squares.append(&square);
}

// Not part of this build yet: nothing is made.
Task* NewClearZoneTask(int16_t, uint32_t, int16_t) { return nullptr; }

// Not part of this build yet: no task takes a zone.
int AddZoneToTask(Task*, Zone*) { return 0; }
