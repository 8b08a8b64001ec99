// The main view's move and zoom requests of the game input's tests, recorded among the
// session parts' calls ("setview <kind> <a> <b>").
#include <string>

#include "session/screen/viewcontrol.h"
#include "tests/fakes/sessionparts_fake.h"

namespace {

void recordSetMapView(int kind, int32_t a, int32_t b, bool) {
    gFakePartsCalls.push_back("setview " + std::to_string(kind) + " " + std::to_string(a) + " " +
                              std::to_string(b));
}

const bool gHookSet = (gSetMapViewHook = recordSetMapView, true);

}  // namespace
