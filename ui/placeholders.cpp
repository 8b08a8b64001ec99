// Least forms of user-interface operations the game session reaches before their owners
// build them: each does what a single-player game needs, and the owner replaces it.
#include "ui/placeholders.h"
#include "world/unitvalues.h"

#include <cstdint>

#include "core/settings.h"
#include "ui/controlpanel.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

// The control panel's info field and End Turn toggle (the local team's), through the panel.
void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font) {
    gControlPanel.drawInfoText(field, text, Pixel(colour), font);
}
void PressPanelToggle(int team, bool pressed) {
    if (team == gLocalTeam) PressPanelToggle(pressed);
}
// Shows or hides the panel once it has windows.
void ShowControlPanel(bool) {}
// The panel's windows hidden, and its pictures and buttons released, through the panel.
void HideAllPanelWindows() { gControlPanel.hideAll(); }
void ReleaseControlPanel() { gControlPanel.release(); }
// Disables the unit-name button once the panel has it.
void DisableUnitNameButton() {}
// Shows the minimap in its panel window once the panel has its windows.
void ShowMinimapInPanel() {}
// Draws the version banner once the loading screen's art has one.
void DrawVersionBanner(const DrawTarget*) {}

// What the game world asks of the interface before the message box, the message logs, the
// build menus and the map view's projection exist.
#include "core/settings.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"


// The upgrade's gold cost once the upgrade menu prices it; until then no upgrade is offered.
int16_t ComputeUpgradeCost(const TeamRecord&, int, int) { return INT16_MAX; }
// Build turns of a type: 1 with quick building, else the team's turns, scaled for computer
// teams by the opponent setting.
int16_t GetBuildTurns(int32_t unitType, int team) {
    if (gSettings.getInt(kSettingQuickBuild) != 0) return 1;
    if (team < 0 || team >= kTeamSlotCount) return 0;
    const UnitValues* values = GetUnitValues(gTeams[team], unitType);
    const int t = values ? values->turns : 0;
    if (gTeams[team].kind != kTeamComputer) return int16_t(t);
    switch (gSettings.getInt(kSettingOpponent)) {
    case 0: return int16_t(t * 5 / 4);
    case 4: return int16_t((4 * t + 2) / 5);
    case 5: return int16_t((2 * t + 1) / 3);
    default: return int16_t(t);
    }
}
// Whole units of material and gold into the complex's storage, never below 0 (the spread
// over the storage buildings comes with the store display).
void AddToTeamStores(Complex* complex, int16_t materialUnits, int16_t goldUnits) {
    if (!complex) return;
    constexpr int32_t kUnit = ResourceLedger::kStorageUnit;
    complex->material.storage += materialUnits * kUnit;
    if (complex->material.storage < 0) complex->material.storage = 0;
    complex->gold.storage += goldUnits * kUnit;
    if (complex->gold.storage < 0) complex->gold.storage = 0;
}
// Clears the team's upgrade targets.
void ClearTeamBlock(int team) {
    if (team < 0 || team >= kTeamSlotCount) return;
    for (auto& row : gTeams[team].upgrade_targets)
        for (int16_t& target : row) target = 0;
}
// Closes the build menus once they exist.
void CloseBuildMenus() {}
// The cargo menu once it exists: never open.
bool IsTransportActivateMenuOpen() { return false; }
void RefreshTransportActivateMenu() {}
void OpenTransportActivateMenu(UNITINFO*) {}
// The unit status screen once it exists.
void ShowUnitStatusScreen(UNITINFO*) {}
// The build menu once it exists: nothing chosen.
bool OpenBuildMenu(UNITINFO*) { return false; }
// The self-destruct dialog once it exists: not armed.
bool ConfirmSelfDestruct() { return false; }

// The cargo menu's starting list, until the cargo menu exists: the two free starting units of the
// team's clan; the clan's free purchases and the Purchase Menu arrive with the cargo menu,
// so a team with a budget takes its list as with budget 0.
int InitPurchaseList(int team) {
    if (team < 0 || team >= kStartLocationCount) return 0;
    constexpr int kAlienClan = 9;
    StartLocation& start = gStartLocations[team];
    start.gold = 0;
    if (ObjectSmartArrayData* list = start.cargo.data()) list->clear();
    const bool alien = team < kPlayerTeamCount && gSettings.getInt(kSettingRedTeamClan + team) == kAlienClan;
    static constexpr int32_t kAlienStart[] = {86, 87}, kStart[] = {36, 45};
    for (int32_t type : alien ? kAlienStart : kStart) start.cargo.append(&type);
    AddStartingPurchases(team, start.cargo);
    return start.cargo.count();
}
int AddStartingPurchases(int, SmartArray&) { return 0; }
// As with budget 0, a player who cancels the start-location choice and comes back here ends
// the set-up.
bool RunCargoMenu(int team) {
    if (team < 0 || team >= kStartLocationCount || gStartLocations[team].cargo.count() != 0) return false;
    InitPurchaseList(team);
    return true;
}
