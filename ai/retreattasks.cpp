#include "ai/retreattasks.h"

// The retreat task is not part of this build yet: no task is made.
bool StartRetreatTask(UNITINFO*, int16_t) { return false; }
