// The game start of the round-loop and menu tests, through the game start's test hook:
// recorded, then what the test sets runs. The session and front-end tests compile it into
// their program.
#include <string>

#include "session/game/gamestart.h"
#include "tests/fakes/sessionparts_fake.h"

namespace {

void recordStartGame(int mode) {
    gFakePartsCalls.push_back("startgame " + std::to_string(mode));
    if (gFakeStartGame) gFakeStartGame(mode);
}

const bool gHookSet = (gStartGameHook = recordStartGame, true);

}  // namespace
