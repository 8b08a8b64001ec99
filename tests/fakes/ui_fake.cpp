#include "tests/fakes/ui_fake.h"

#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/teams.h"



#include "core/settings.h"
#include "core/smartobject.h"
#include "world/unitvalues.h"



int16_t GetBuildTurns(int32_t unitType, int team) {
    if (gSettings.getInt(kSettingQuickBuild) != 0) return 1;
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

void CloseBuildMenus() {}



bool gFakeCargoMenuOpen = false;
int gFakeCargoMenuRefreshes = 0;
int gFakeCargoMenuOpens = 0;

bool IsTransportActivateMenuOpen() { return gFakeCargoMenuOpen; }
void RefreshTransportActivateMenu() { ++gFakeCargoMenuRefreshes; }
void OpenTransportActivateMenu(UNITINFO*) {
    ++gFakeCargoMenuOpens;
    gFakeCargoMenuOpen = true;
}
std::vector<std::string> gFakeUiCalls;
bool gFakeBuildMenuChoice = false;

void ShowUnitStatusScreen(UNITINFO* unit) { gFakeUiCalls.push_back("status " + std::to_string(unit->id)); }
bool OpenBuildMenu(UNITINFO* unit) {
    gFakeUiCalls.push_back("buildmenu " + std::to_string(unit->id));
    return gFakeBuildMenuChoice;
}
bool gFakeSelfDestructConfirmed = false;
int gFakeSelfDestructAsked = 0;
bool ConfirmSelfDestruct() {
    ++gFakeSelfDestructAsked;
    return gFakeSelfDestructConfirmed;
}

// The unit-type selectors without drawing, the description switch and the values panel.
#include "ui/placeholders.h"

int gFakeSelectorDraws = 0;
std::vector<int32_t> gFakeStatsDrawn;

UnitTypeSelector::UnitTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team,
                                   Button* up, Button* down, int32_t rowStyle)
    : fOwner(owner), fRect(rect), fList(list), fTeam(team), fUp(up), fDown(down), fRowStyle(rowStyle) {
    fVisibleRows = int16_t((rect.bottom - rect.top) / kRowHeight);
}
UnitTypeSelector::~UnitTypeSelector() = default;
void UnitTypeSelector::drawRows() { ++gFakeSelectorDraws; }

uint8_t gShowDescription = 0;
void DrawUnitTypeStats(Pixel*, int32_t, int32_t, int32_t unitType, int, const UnitValues*) {
    gFakeStatsDrawn.push_back(unitType);
}
