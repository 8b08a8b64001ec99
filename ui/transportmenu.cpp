// The placement menu keeps six slots of waiting units beside its list of their types (the
// list is the menu's buildable list, refilled from the slots); a slot empties when its unit
// is queued. Units are queued on the transport's activation list with their target square
// in MoveTo_grid_x/y; the unit code lets them out.
#include "ui/transportmenu.h"

#include "VRK/window.h"
#include "core/colortables.h"
#include "ui/controlpanel.h"
#include "ui/messagebox.h"
#include "world/building.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"

// The open menu, or null when none is open. OpenTransportActivateMenu replaces it and
// CloseBuildMenus deletes it.
TransportActivateMenu* gTransportActivateMenu = nullptr;
SmartPointer gTransportMenuUnit;

namespace {

// One row per panel kind (0, or anything else), each with the two pictures handed to the "All"
// button.
constexpr int32_t kAllPictures[2][2] = {{1439, 1440}, {1447, 1448}};
constexpr int16_t kAllX = 61, kAllY = 338;
constexpr int32_t kSoundRow = 3265;
constexpr uint32_t kMenuWindowFlags = 1;
constexpr int32_t kPlaceholderType[2] = {kConstructor, kAlienConstructor};
constexpr int32_t kOwnSquareTypes[2] = {kAirTransport, kAlienAirTransport};
constexpr uint8_t kTerrainLand = 1, kTerrainWater = 2;
constexpr uint32_t kMoveCostPlacing = 2;

/** The steps from the transport's square that "All" tries, in order (its own square only
 *  for the types that unload there). */
constexpr int16_t kCandidateSteps[9][2] = {{0, 0},  {-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                           {1, 0},  {1, 1},  {0, 1},   {-1, 1}};

// Being off the map is not enough: the unit's parent must be this very transport. A null unit
// gives false.
bool isCarriedBy(const UNITINFO* unit, const UNITINFO* transport) {
    return unit && (unit->status & kStatusOffMap) && unit->parent_unit.get() == transport;
}

bool isIdle(const UNITINFO* u) { return u->orders == ORDER_AWAIT && u->state == STATE_READY; }

// Creates the list on first use. Until then the pointer is null, which IsQueuedForUnload reads as
// nothing queued.
SmartList* activationListOf(UNITINFO* transport) {
    if (!transport->activation_list) transport->activation_list = new SmartList();
    return transport->activation_list;
}

}  // namespace

TransportActivateMenu::TransportActivateMenu(UNITINFO* placeholder, UNITINFO* transport)
    : AbstractBuildMenu(gControlPanel.kind == 0 ? kCompactMenuPicture : kCompactMenuPictureAlt, placeholder),
      fTransport(transport),
      fTransportHold(transport) {
    // The list holds the cargo's types, not what the placeholder could build.
    fBuildable = SmartArray(10, sizeof(int32_t));
    setFlags(kMenuWindowFlags);
    PlaceCompactMenu(*this, fBuildableUp, fBuildableDown);
    const int kind = gControlPanel.kind == 0 ? 0 : 1;
    fAll = std::make_unique<Button>(kAllPictures[kind][0], kAllPictures[kind][1], kAllX, kAllY);
    DrawTarget own;
    getDrawTarget(&own);
    fAll->makeDisabledImagesFrom(own);
    fAll->setCodes(kCodeAllPress, kCodeAll);
    fAll->drawCaption("All", 0, 0, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
    fAll->setSound(kSoundRow);
    fAll->create(fLibraryWindow);
    fBuildableSelector = std::make_unique<BuildUnitTypeSelector>(this, CompactListRect(*this), fBuildable, placeholder,
                                                                 fBuildableUp.get(), fBuildableDown.get(),
                                                                 kRowStylePictureName);
    fKeyFocus = fBuildableSelector.get();
    // The selector was made while the list was still empty; this fills the list and the slots
    // before the window is first shown.
    refreshCargo(transport);
    if (fLibraryWindow > 0) windowDraw(fLibraryWindow);
}

TransportActivateMenu::~TransportActivateMenu() {
    ClearCompactMenuRegion();
    fAll.reset();
    // The slots only point at units kept in gMobileUnits, so they are forgotten, not deleted.
    for (UNITINFO*& slot : fCargo) slot = nullptr;
    fTransport = nullptr;
}

// Rebuilds the slots and the type list together, so that row n of the list is always the unit in
// fCargo[n]; placeCargo and cargoAt rely on that. With A, B and C aboard and B queued, slot 0 is A
// and slot 1 is C. Units beyond kMostCargo wait until a later refresh finds room. A null transport
// leaves everything empty and returns 0.
int TransportActivateMenu::refreshCargo(UNITINFO* transport) {
    if (fBuildable.data()) fBuildable.data()->clear();
    for (UNITINFO*& slot : fCargo) slot = nullptr;
    int n = 0;
    if (!transport) return 0;
    for (ListNode* node = gMobileUnits.head(); node && n < kMostCargo; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (!isCarriedBy(unit, transport) || IsQueuedForUnload(transport, unit)) continue;
        fCargo[n++] = unit;
        // The list was made with elements of int32_t size, so the type is passed through a
        // variable of exactly that size.
        const int32_t type = unit->unit_type;
        fBuildable.append(&type);
    }
    return n;
}

void TransportActivateMenu::refresh() {
    refreshCargo(fTransport);
    if (fBuildableSelector) fBuildableSelector->drawRows();
}

int TransportActivateMenu::countCargo() const { return fBuildableSelector ? fBuildableSelector->count() : 0; }

int32_t TransportActivateMenu::selectedCargo() const { return selectedOf(fBuildableSelector.get()); }

// The point is made relative to the menu before the row lookup. A row outside the slots gives
// null, as does an empty slot.
UNITINFO* TransportActivateMenu::cargoAt(int32_t x, int32_t y) const {
    if (!fBuildableSelector) return nullptr;
    const int16_t row = fBuildableSelector->rowAt(x - fX, y - fY);
    return row >= 0 && row < kMostCargo ? fCargo[row] : nullptr;
}

void TransportActivateMenu::helpText() { ShowMessage("Select an open square to place unit.", 0, 0, 0, 0); }

void TransportActivateMenu::placeCargo(int16_t x, int16_t y) {
    const int16_t selected = fBuildableSelector ? fBuildableSelector->selected() : -1;
    UNITINFO* unit = selected >= 0 && selected < kMostCargo ? fCargo[selected] : nullptr;
    // Nothing is placed without a chosen unit.
    if (!unit || !fTransport) return;
    fClose = 1;
    // The target square travels in the unit itself; the queue holds only the unit, so both
    // coordinates are set before it is appended.
    unit->MoveTo_grid_x = x;
    unit->MoveTo_grid_y = y;
    // The marker is made on the target square and kept in gBuildMarkers.
    SmartPointer marker = CreateUnitInside(kSmallTape, gLocalTeam, x, y, fTransport);
    if (SmartObject* m = marker.get()) gBuildMarkers.append(m);
    activationListOf(fTransport)->append(unit);
    // The refresh must follow the append: it skips queued units, and that is what takes the placed
    // one out of its slot. With three rows and row 2 placed, two remain and the selection drops to
    // row 1; had row 0 been placed, the selection would stay and mean the next unit. With none
    // left, no new tape is started.
    if (refreshCargo(fTransport) == 0) {
        if (fBuildableSelector) fBuildableSelector->drawRows();
        return;
    }
    // The selection follows the list; the next waiting unit's tape replaces the old one.
    if (fBuildableSelector->selected() >= fBuildableSelector->count())
        fBuildableSelector->select(int16_t(fBuildableSelector->count() - 1));
    startTape();
    fBuildableSelector->drawRows();
}

bool TransportActivateMenu::handleKey(int32_t code) {
    // Each key that arrives also brings the button up to date with the transport's state.
    if (fAll && fTransport) fAll->setEnabled(isIdle(fTransport), true);
    if (code == kCodeAll && fTransport && fTransport->orders != ORDER_MOVE) unloadAll();
    // Both codes of the button end here, even when nothing was unloaded, so the base menu does not
    // see them.
    if (code == kCodeAll || code == kCodeAllPress) return true;
    return AbstractBuildMenu::handleKey(code);
}

// Gives each waiting unit the first untaken neighbouring square it can enter, queues it there, and
// then orders the transport to unload. Units that find no square stay aboard and are listed again
// by the refresh.
void TransportActivateMenu::unloadAll() {
    if (countCargo() == 0 || !fTransport) return;
    SmartList* queue = activationListOf(fTransport);
    // Marks the squares given out in this call. A queued unit is not standing on its square yet,
    // so this is what keeps two units from getting the same one.
    bool taken[9] = {};
    const bool ownSquare = fTransport->unit_type == kOwnSquareTypes[0] || fTransport->unit_type == kOwnSquareTypes[1];
    int placed = 0;
    // Tries the candidate steps in table order. For a transport at (10, 10) that does not unload
    // on its own square, the first try is (9, 10) and the next (9, 9). If none will do, the slot
    // keeps its unit.
    const auto place = [&](int slot) {
        UNITINFO* unit = fCargo[slot];
        for (int c = ownSquare ? 0 : 1; c < 9; ++c) {
            if (taken[c]) continue;
            const int16_t x = int16_t(fTransport->grid_x + kCandidateSteps[c][0]);
            const int16_t y = int16_t(fTransport->grid_y + kCandidateSteps[c][1]);
            // A move cost of 0 means the unit cannot be put on that square.
            if (GetSquareMoveCost(unit->unit_type, unit->team, x, y, kMoveCostPlacing) == 0) continue;
            queue->append(unit);
            unit->MoveTo_grid_x = x;
            unit->MoveTo_grid_y = y;
            taken[c] = true;
            // Emptying the slot makes the second pass skip this unit.
            fCargo[slot] = nullptr;
            ++placed;
            return;
        }
    };
    // Units that keep to one of land and water first: the others can take what is left.
    for (int slot = 0; slot < kMostCargo; ++slot) {
        const UNITINFO* unit = fCargo[slot];
        if (!unit || !IsValidUnitType(unit->unit_type)) continue;
        // Only the land and water bits count: a mask of 1 or 2 goes first, 3 or 0 waits. If one
        // land and one water square are free, the land unit gets the land and a unit at home on
        // both takes the water; in the other order the land unit could be left without a square.
        const uint8_t mask = gUnitTypes[unit->unit_type].terrainMask & (kTerrainLand | kTerrainWater);
        if (mask == kTerrainLand || mask == kTerrainWater) place(slot);
    }
    // The rest, plus any unit that found nothing above; squares are only used up in between, never
    // given back.
    for (int slot = 0; slot < kMostCargo; ++slot)
        if (fCargo[slot]) place(slot);
    refreshCargo(fTransport);
    if (fBuildableSelector) fBuildableSelector->drawRows();
    // If the transport is already unloading, or that was its prior order, the longer queue is
    // enough and no new order is given.
    if (placed > 0 && fTransport->orders != ORDER_UNLOAD && fTransport->getPriorOrders() != ORDER_UNLOAD) {
        // The path of the earlier order is dropped before the unload order replaces it.
        fTransport->path.release();
        fTransport->issueOrders(ORDER_UNLOAD, 0);
        EndSelectionPause();
    }
}

// A null transport or unit, or a transport without a list yet, counts as not queued.
bool IsQueuedForUnload(const UNITINFO* transport, const UNITINFO* unit) {
    return transport && unit && transport->activation_list &&
           transport->activation_list->findNode(const_cast<UNITINFO*>(unit)) != nullptr;
}

// Opens only when something is left to place. The count covers all carried units, not just the
// ones that fit in the slots.
void OpenTransportActivateMenu(UNITINFO* transport) {
    if (!transport) return;
    int carried = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode())
        if (isCarriedBy(node->item.as<UNITINFO>(), transport)) ++carried;
    if (carried == 0) return;
    // With 3 carried and 3 queued there is nothing to choose; with 3 and 2 the menu opens showing
    // one. The comparison assumes that the queue holds only units still aboard.
    if (transport->activation_list && transport->activation_list->count() == carried) return;
    const int32_t type = kPlaceholderType[gControlPanel.kind == 0 ? 0 : 1];
    // The menu base works with a unit, so a placeholder of the panel's constructor type is made
    // for it and held here.
    gTransportMenuUnit = new UNITINFO(type, gLocalTeam, kNoUnitId, 0);
    delete gTransportActivateMenu;
    gTransportActivateMenu = new TransportActivateMenu(gTransportMenuUnit.as<UNITINFO>(), transport);
    gTransportActivateMenu->draw();
}

bool IsTransportActivateMenuOpen() { return gTransportActivateMenu != nullptr; }

void RefreshTransportActivateMenu() {
    if (gTransportActivateMenu) gTransportActivateMenu->refresh();
}

void TransportMenuKey(int32_t code) {
    if (gTransportActivateMenu) gTransportActivateMenu->handleKey(code);
}

int TransportMenuCargoCount() { return gTransportActivateMenu ? gTransportActivateMenu->countCargo() : 0; }

// Returns how many units are still listed, so a call that placed nothing gives the unchanged
// count. 0 can mean the last unit was placed or no menu is open.
int TransportMenuPlaceCargo(int16_t x, int16_t y) {
    if (!gTransportActivateMenu) return 0;
    gTransportActivateMenu->placeCargo(x, y);
    return gTransportActivateMenu->countCargo();
}

int32_t TransportMenuSelectedType() { return gTransportActivateMenu ? gTransportActivateMenu->selectedCargo() : -1; }

UNITINFO* TransportMenuCargoAt(int32_t x, int32_t y) {
    return gTransportActivateMenu ? gTransportActivateMenu->cargoAt(x, y) : nullptr;
}

// Closes whichever of the two menus is open; deleting a null pointer does nothing. Each pointer is
// nulled so that later calls see the menu as closed.
void CloseBuildMenus() {
    delete gMobileBuildMenu;
    gMobileBuildMenu = nullptr;
    delete gTransportActivateMenu;
    gTransportActivateMenu = nullptr;
    // The tape is removed while gPlacementUnit still refers to it; after the release it could not
    // be reached from here.
    if (UNITINFO* tape = gPlacementUnit.as<UNITINFO>()) RemoveUnit(tape);
    gPlacementUnit.release();
}
