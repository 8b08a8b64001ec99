// The game screen's turn flow (pause and resume, team views, display toggles, the Files
// menu, Preferences, the game information) for the tests of the turn loop, the game start
// and the game input, recorded among the session parts' calls ("resume 0", "saveview 0",
// "restoreview 0", "layout 3", "toggle 15 1", "files 1", ...). The pause and the quit
// question are objects of their own (pause_fake.cpp, quit_parts_fake.cpp).
#include <string>

#include "tests/fakes/sessionparts_fake.h"
#include "world/unitfinders.h"

namespace {
void record(const std::string& line) { gFakePartsCalls.push_back(line); }
std::string num(int v) { return std::to_string(v); }
}  // namespace

void ResumeGame(int team) { record("resume " + num(team)); }
void SaveTeamView(int team) { record("saveview " + num(team)); }
void RestoreTeamView(int team) { record("restoreview " + num(team)); }
void ApplyScreenLayout(int layout) { record("layout " + num(layout)); }
void CenterViewOnPoint(int32_t x, int32_t y, int32_t) { record("centre " + num(x) + " " + num(y)); }
void SetDisplayToggle(int row, bool on) { record("toggle " + num(row) + " " + num(on)); }
void UpdateViewButtons() { record("viewbuttons"); }
void OpenPreferences() { record("preferences"); }
void OpenFilesMenu(int branch) { record("files " + num(branch)); }
void ShowGameInformation() { record("information"); }
void PressDisplayToggle(int code) { record("displaytoggle " + num(code)); }
void ToggleLockScanRange() { record("lockscan"); }
void CenterMinimapWindow(int follow) { record("minimapcentre " + num(follow)); }
bool RestoreGameScreen(int slot) {
    record("restorescreen " + num(slot));
    return false;
}
