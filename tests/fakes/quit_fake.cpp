// The quit question of the interface's menus, recorded among the session calls ("quit
// <mode>") and answered by gFakeQuitConfirmed. An object of its own, so that a program
// linking both session fakes takes one quit question only.
#include <string>

#include "tests/fakes/session_fake.h"

bool ConfirmQuitGame(int mode) {
    gFakeSessionCalls.push_back("quit " + std::to_string(mode));
    return gFakeQuitConfirmed;
}
