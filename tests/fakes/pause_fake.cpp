// The game's pause, recorded in the game screen fake's calls ("pausegame <team>"). A file of
// its own: test programs linking several fakes pull it in once.
#include <string>

#include "tests/fakes/gamescreen_fake.h"

void PauseGame(int team) { gFakeScreenCalls.push_back("pausegame " + std::to_string(team)); }
