// The pause request of the game screen's tests, recorded as "pause <team>" among the session
// parts' calls (tests/fakes/session_fake.cpp answers it for the interface's tests).
#include <string>

#include "tests/fakes/sessionparts_fake.h"
#include "ui/sessionlinks.h"

void PauseGame(int team) { gFakePartsCalls.push_back("pause " + std::to_string(team)); }
