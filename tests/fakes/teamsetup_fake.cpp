/*
 * Records each menu call before answering it, with the test's function if set, otherwise with
 * true.
 */
#include "tests/fakes/teamsetup_fake.h"

#include <string>

#include "session/teamsetupmenu.h"
#include "tests/fakes/sessionparts_fake.h"

std::function<bool(int mode)> gFakeTeamSetupMenu;

bool RunTeamSetupMenu(int mode) {
    gFakePartsCalls.push_back("teamsetup " + std::to_string(mode));
    return gFakeTeamSetupMenu ? gFakeTeamSetupMenu(mode) : true;
}
