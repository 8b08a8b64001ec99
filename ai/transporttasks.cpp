// The transport-assisted movement: the team's carriers help units move.
#include "ai/transporttasks.h"

// Not part of this build yet: nothing is made.
Task* NewAssistMoveTask(int16_t) { return nullptr; }

// No transport task exists in this build: none carries, serves or takes a passenger.
int32_t TransportCarrierType(Task*) { return -1; }
bool TransportCanServe(Task*, Task*) { return false; }
void TransportAddPassenger(Task*, Task*) {}

// Not part of this build yet: nothing is made.
Task* NewTransportTask(Task*, int32_t) { return nullptr; }
