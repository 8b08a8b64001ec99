// The repair of a computer unit at a repair place of its team.
#include "ai/repairtask.h"

// The repair task is not part of this build yet: no task is made.
bool StartRepairTask(UNITINFO*) { return false; }
