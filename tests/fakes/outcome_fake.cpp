// The game-over sequence that the objectives call, for test programs that take the
// objectives and mission rules without the rest of the game session: the game is left. The
// victory message goes through the multiplayer layer itself.
#include "session/game/gameover.h"
#include "world/gamestate.h"

void ShowGameOver(int32_t) { gGameState = kGameStateLeaving; }
