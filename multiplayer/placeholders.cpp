// Least forms of multiplayer state that is not built yet, defined weak so that the real
// module replaces it without a clash; delete a least form here when its real one lands.
#include "multiplayer/placeholders.h"

// Will be set by the game-number message of the host.
__attribute__((weak)) int32_t gGameNumber = 0;
