// The briefing menu after a campaign mission, recorded ("briefing 11 125 1") and answered as
// if the player cancelled, for the session's tests of the game-over sequence. Linked as an
// object of its own so that it takes the place of the session library's briefing menu.
#include <string>

#include "session/menus/campaignmenu.h"
#include "tests/fakes/sessionparts_fake.h"

namespace {

int recordRunBriefingMenu(int16_t mission, int32_t seconds, int result) {
    gFakePartsCalls.push_back("briefing " + std::to_string(mission) + " " + std::to_string(seconds) + " " +
                              std::to_string(result));
    return 0;
}

const bool gHookSet = (gBriefingMenuHook = recordRunBriefingMenu, true);

}  // namespace
