// The next-unit selection of the game input's tests, recorded among the session parts'
// calls ("nextunit <forward>").
#include <string>

#include "session/selection.h"
#include "tests/fakes/sessionparts_fake.h"

void SelectNextUnit(int forward) { gFakePartsCalls.push_back("nextunit " + std::to_string(forward)); }
