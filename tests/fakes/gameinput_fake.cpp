/*
 * Logs input calls in the shared gFakePartsCalls, so their order among other session parts can be
 * checked; HandleGameInput logs before its hook runs, so lines the hook adds follow "input".
 */
#include "tests/fakes/gameinput_fake.h"

#include "session/input/gameinput.h"
#include "session/input/unitorders.h"
#include "tests/fakes/sessionparts_fake.h"

std::function<void()> gFakeGameInput;

void HandleGameInput() {
    gFakePartsCalls.push_back("input");
    if (gFakeGameInput) gFakeGameInput();
}
void ShowSquareInfo(int x, int y) {
    gFakePartsCalls.push_back("squareinfo " + std::to_string(x) + " " + std::to_string(y));
}
void ShowUnitHints(UNITINFO*) { gFakePartsCalls.push_back("unithints"); }
void ResetGameInput() { gFakePartsCalls.push_back("resetinput"); }
