#include "ai/zoneclearing.h"

#include "ai/task.h"
#include "world/unit.h"

Zone::Zone(UNITINFO* forUnit, Task* requestingTask) : unit(forUnit), requester(requestingTask) {}

// Not part of this build yet: nothing is made.
Task* NewClearZoneTask(int16_t, uint32_t, int16_t) { return nullptr; }

// Not part of this build yet: no task takes a zone.
int AddZoneToTask(Task*, Zone*) { return 0; }
