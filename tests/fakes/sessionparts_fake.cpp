/*
 * Keeps the call list and hooks that several fakes share, and records view redraws and computer
 * turns in it. Each call becomes a name followed by its numbers, which tests count by prefix. A
 * reset between tests matters because the list, the hooks and the game's own globals outlive a
 * test.
 */
#include "tests/fakes/sessionparts_fake.h"

#include "ai/aifrontend.h"
#include "multiplayer/placeholders.h"
#include "session/mapview/mapframe.h"
#include "session/game/savedgame.h"
#include "ui/controlpanel.h"
#include "session/rules/objectives.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"

std::vector<std::string> gFakePartsCalls;
std::function<void(int)> gFakeStartGame;
std::function<void()> gFakeComputerTurnEnd;


namespace {
void record(const std::string& line) { gFakePartsCalls.push_back(line); }
std::string num(int v) { return std::to_string(v); }
}  // namespace

// Besides the fake's own state this zeroes three real game globals, so a test sets those after the
// reset, not before.
void ResetFakeSessionParts() {
    gFakePartsCalls.clear();
    gFakeStartGame = nullptr;
    gFakeComputerTurnEnd = nullptr;
    gSavedGameState = 0;
    gNetworkStarted = 0;
    gIsHost = 0;
}

// rfind with position 0 matches only at the start of a line. The prefix "computerturn 1" also
// counts "computerturn 12", and an empty prefix counts every line.
int CountFakePartsCalls(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : gFakePartsCalls) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void RedrawMapQueue(const UnitRect& r) {
    record("redrawqueue " + num(r.left) + " " + num(r.top) + " " + num(r.right) + " " + num(r.bottom));
}
void RefreshSecondView() { record("secondview"); }
void RefreshMainView() { record("mainview"); }


void StartComputerTurn(int team) { record("computerturn " + num(team)); }
void CheckComputerTurnEnd() {
    record("computerend");
    if (gFakeComputerTurnEnd) gFakeComputerTurnEnd();
}

