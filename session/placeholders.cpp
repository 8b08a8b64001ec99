// Least forms of game-session operations and state that other issues build: the game screen's
// views and panels, the game-over sequence and the mission rules, pause, the computer's start
// square. Each does what one custom single-player game needs and says what it will do once
// built; delete a least form here when its real one lands. This file is linked into the game
// program only (tests take fakes).
#include "session/mapframe.h"
#include "session/placeholders.h"
#include "session/unitpanel.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "ai/aifrontend.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "platform/fatalexit.h"
#include "platform/systime.h"
#include "session/gameinput.h"
#include "session/gametick.h"
#include "session/objectives.h"
#include "session/saveloadmenu.h"
#include "session/worldload.h"
#include "session/gametimer.h"
#include "session/roundloop.h"
#include "session/startup.h"
#include "session/teamturn.h"
#include "session/unitinfo.h"
#include "ui/cargomenu.h"
#include "session/typedcommand.h"
#include "ui/chatmenu.h"
#include "ui/controlpanel.h"
#include "ui/drawtarget.h"
#include "ui/messagebox.h"
#include "ui/settingsdialog.h"
#include "ui/sessionlinks.h"
#include "ui/unitpanels.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/unit.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/terrain.h"
#include "world/worldgen.h"
#include "session/viewcontrol.h"

// Restored by the first team turn of a loaded game; set by the saved-game reader.
int32_t gSavedGameState = 0;
// Set by the campaign and scenario menus once they are built.
int16_t gMissionNumber = 0;
// Filled by the game set-up once it is built: no type restricted.
int32_t gUnitTypeRestrictions[kUnitTypeCount] = {};
// The factory-exit placeholder of the game screen once it is built.
uint8_t gFactoryExitPending = 0;
SmartPointer gFactoryExitUnit;

namespace {


/** The side of the land block a start square needs (least computer start). */
constexpr int kStartBlock = 4;

/** A square spread round the map's centre for a team slot. */
void spreadSquare(int team, int16_t& x, int16_t& y) {
    const int16_t w = gMapWidth, h = gMapHeight;
    const int16_t spots[kPlayerTeamCount][2] = {
        {int16_t(w / 5), int16_t(h / 5)},         {int16_t(w * 4 / 5), int16_t(h * 4 / 5)},
        {int16_t(w * 4 / 5), int16_t(h / 5)},     {int16_t(w / 5), int16_t(h * 4 / 5)},
        {int16_t(w / 2), int16_t(h / 5)},         {int16_t(w / 2), int16_t(h * 4 / 5)},
    };
    const int slot = team >= 0 && team < kPlayerTeamCount ? team : 0;
    x = spots[slot][0];
    y = spots[slot][1];
}

/** Whether the square's 4 x 4 block is land and keeps off the map's edge. */
bool isStartSquareAllowed(int x, int y) {
    if (x < 1 || y < 1 || x + kStartBlock >= gMapWidth || y + kStartBlock >= gMapHeight) return false;
    for (int dy = 0; dy < kStartBlock; ++dy)
        for (int dx = 0; dx < kStartBlock; ++dx)
            if (GetEffectiveTerrain(x + dx, y + dy) != kTerrainLand) return false;
    return true;
}

/** The team's spread square, or the nearest allowed one round it. */
void suggestedStartSquare(int team, int16_t& x, int16_t& y) {
    spreadSquare(team, x, y);
    const int reach = std::max<int>(gMapWidth, gMapHeight);
    for (int r = 0; r < reach; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if ((std::abs(dx) == r || std::abs(dy) == r) && isStartSquareAllowed(x + dx, y + dy)) {
                    x = int16_t(x + dx);
                    y = int16_t(y + dy);
                    return;
                }
}

}  // namespace



// The team's mining station, else its first mobile, air or building unit.
UNITINFO* FindTeamFallbackUnit(int team) {
    if (UNITINFO* station = FindTeamMiningStation(team)) return station;
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits, &gBuildingUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == team) return unit;
    return nullptr;
}
// The spy cam's view will be made anew from the main view and drawn once the main view keeps
// its zoom and centre.
void ResetSpyCamView() {}
// The computer player's map analysis will choose the start continent, square
// and purchases; until then the team starts on a square spread round the map's centre with
// its starting list.
void ChooseComputerStartFallback(int team) {
    if (team < 0 || team >= kPlayerTeamCount) return;
    suggestedStartSquare(team, gStartLocations[team].x, gStartLocations[team].y);
    InitPurchaseList(team);
}
// Shows the type's training text once unit types carry it.
void ShowUnitTrainingText(UNITINFO*) {}
// Whether a world is loaded: until the map view has its drawing buffer, whether the map has
// terrain.
bool IsWorldLoaded() { return !gTerrainMap.empty(); }

// What the game world asks of the game screen, the objectives and the statistics before
// their issues build them: the screen requests draw what exists (nothing yet), selection is
// the selected-unit reference alone, no unit is placed, and no event is counted.
std::vector<uint8_t> gLineOfSightMarks;
uint8_t gShowLineOfSight = 0;
uint8_t gShowAllDeposits = 0;

// Whether the game screen is up: not while it has no screen of its own.
bool IsGameScreenUp() { return false; }
// Forgets the unit being placed.
void ClearPlacementUnit(UNITINFO* unit) {
    if (gPlacementUnit.get() == unit) gPlacementUnit.release();
}
// What the game input reaches of operations that other issues build.
// The reports screen once it exists.
void ShowReportsScreen() {}
// Will stop the selected unit for the turn once the unit's stop exists.
void StopSelectedUnit() {}
