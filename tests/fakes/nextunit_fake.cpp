// The next-unit selection of the game input's tests, recorded among the session parts'
// calls ("nextunit <forward>").
#include <string>

#include "session/screen/selection.h"
#include "tests/fakes/sessionparts_fake.h"

namespace {

void recordSelectNextUnit(int forward) { gFakePartsCalls.push_back("nextunit " + std::to_string(forward)); }

const bool gHookSet = (gSelectNextUnitHook = recordSelectNextUnit, true);

}  // namespace
