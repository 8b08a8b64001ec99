/*
 * Counts hotkey clears, selection pause ends and unit releases, and provides the number-key slots,
 * all null at start. The beginning of a selection pause is instead a line in the screen calls,
 * which keeps its order among them.
 */
#include "tests/fakes/unitgroups_fake.h"

#include <string>
#include <vector>

#include "session/input/unitgroups.h"
#include "world/neighbours.h"

int gFakeHotkeyClears = 0;
int gFakeSelectionPauseEnds = 0;
int gFakeUnitReleases = 0;
SmartList* gNumberKeyGroups[kNumberKeyGroupCount] = {};
extern std::vector<std::string> gFakeScreenCalls;  // tests/fakes/gamescreen_fake.h

void ClearUnitHotkey(SmartList*) { ++gFakeHotkeyClears; }
void EndSelectionPause() { ++gFakeSelectionPauseEnds; }
// Returns 0 whatever the unit or square.
int ReleaseUnitAtSquare(UNITINFO*, int16_t, int16_t, int) {
    ++gFakeUnitReleases;
    return 0;
}
void BeginSelectionPause() { gFakeScreenCalls.push_back("selectpause"); }
