// The game's pause for programs without fake_session, recorded with the turn loop's calls
// ("pause <team>"). A file of its own: a program linking fake_session too takes that one's.
#include <string>

#include "tests/fakes/sessionparts_fake.h"

void PauseGame(int team) { gFakePartsCalls.push_back("pause " + std::to_string(team)); }
