// The game start of the round-loop and menu tests: recorded, then what the test sets runs. The
// session and front-end tests compile it into their program, so the game start's module
// stays out.
#include <string>

#include "session/gamestart.h"
#include "tests/fakes/sessionparts_fake.h"

void StartGame(int mode) {
    gFakePartsCalls.push_back("startgame " + std::to_string(mode));
    if (gFakeStartGame) gFakeStartGame(mode);
}
