// The next or previous unit of the local team that can still act, in a file of its own so
// that the game input's tests can take a recorder of it with the rest of the selection real.
#include "session/screen/selection.h"
#include "session/screen/viewcontrol.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"

void (*gSelectNextUnitHook)(int direction) = nullptr;

void SelectNextUnit(int direction) {
    if (gSelectNextUnitHook) {
        gSelectNextUnitHook(direction);
        return;
    }
    InvalidateMapView();
    UNITINFO* next = FindNextTeamUnit(gLocalTeam, gSelectedUnit.as<UNITINFO>(), direction == 1);
    if (!next) next = FindTeamFallbackUnit(gLocalTeam);
    if (!next) {
        SelectUnit(nullptr);
        return;
    }
    if (!IsUnitInView(next)) SetMapView(kViewCentre, next->x, next->y, true);
    SelectUnit(next);
}
