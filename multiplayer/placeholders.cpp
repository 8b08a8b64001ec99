// Least forms of the multiplayer operations and state that the game reaches before the
// multiplayer subsystem exists. No network game can be started yet, so none of them has work
// to do. They are weak definitions: the real operation replaces them at link time.
#include "multiplayer/placeholders.h"
#include "world/neighbours.h"

// One pass of the remote-play receiver; will run the state machine over the network.
[[gnu::weak]] void RMT_Poll() {}
// Will be set by the game-number message of the host.
[[gnu::weak]] int32_t gGameNumber = 0;
