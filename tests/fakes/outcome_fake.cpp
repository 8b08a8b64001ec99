// The game-over sequence and the victory message that the objectives call, for test programs
// that take the objectives and mission rules without the rest of the game session: the game
// is left and nothing is sent.
#include "multiplayer/placeholders.h"
#include "session/game/gameover.h"
#include "session/rules/objectives.h"
#include "world/gamestate.h"
#include "session/rules/missionrules.h"


void ShowGameOver(int32_t) { gGameState = kGameStateLeaving; }
void RMT_SendSimpleMessage(int, int, int) {}
