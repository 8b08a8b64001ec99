// The transport's drop squares from the game screen: a click on a square of the open
// transport placement menu queues the selected cargo for it, or takes back the drop already
// planned there.
#include "session/input/unitorders.h"

#include "session/input/unitgroups.h"
#include "ui/transportmenu.h"
#include "world/building.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"

namespace {

/** The placement unit leaves the world and is forgotten. */
void dropPlacementUnit() {
    if (auto* unit = gPlacementUnit.as<UNITINFO>()) RemoveUnit(unit);
    gPlacementUnit.release();
}

}  // namespace

int ReleaseUnitAtSquare(UNITINFO* carrier, int16_t x, int16_t y, int cancel) {
    if (!carrier) return 0;
    if (SmartList* list = carrier->activation_list) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* listed = node->item.as<UNITINFO>();
            if (!listed || listed->MoveTo_grid_x != x || listed->MoveTo_grid_y != y) continue;
            RemoveMarkerAt(x, y);
            list->remove(listed);
            if (list->count() == 0) {
                delete list;
                carrier->activation_list = nullptr;
            }
            if (IsTransportActivateMenuOpen()) {
                RefreshTransportActivateMenu();
            } else {
                OpenTransportActivateMenu(carrier);
            }
            return 1;
        }
    }
    if (cancel) {
        dropPlacementUnit();
        return 0;
    }
    const bool hadList = carrier->activation_list != nullptr;
    if (const auto* placement = gPlacementUnit.as<UNITINFO>()) {
        carrier->MoveTo_grid_x = placement->grid_x;
        carrier->MoveTo_grid_y = placement->grid_y;
    }
    if (TransportMenuPlaceCargo(carrier->MoveTo_grid_x, carrier->MoveTo_grid_y) == 0) {
        CloseBuildMenus();
        dropPlacementUnit();
    }
    if ((carrier->orders != ORDER_UNLOAD && carrier->orders != ORDER_MOVE) || !hadList) {
        carrier->issueOrders(ORDER_UNLOAD, STATE_START);
        EndSelectionPause();
    }
    return 0;
}
