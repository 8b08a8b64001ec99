// The quit question of the game input, recorded among the session parts' calls ("quit
// <mode>") and never confirmed. An object of its own, so that a program linking both
// session fakes takes one quit question only.
#include <string>

#include "tests/fakes/sessionparts_fake.h"

bool ConfirmQuitGame(int mode) {
    gFakePartsCalls.push_back("quit " + std::to_string(mode));
    return false;
}
