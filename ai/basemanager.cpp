// The base building management: one manager per base of a team.
#include "ai/basemanager.h"

// Not part of this build yet: nothing is made.
Task* NewBaseManagerTask(int16_t, int16_t, int16_t) { return nullptr; }

// No manager exists in this build: the default stands, no shortage, no request taken.
bool BaseManagerSliceQuery(Task*, bool fallback) { return fallback; }
bool IsBaseShortOfMaterial(Task*) { return false; }
void RequestBaseBuilding(Task*, int32_t, Task*, int16_t) {}
// No manager exists in this build: will plan a Bridge on the square.
void RequestBaseBridge(Task*, int16_t, int16_t) {}
