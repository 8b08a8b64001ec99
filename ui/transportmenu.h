/** @file transportmenu.h The modeless side menu through which the player lets out the units
 *  a transport, carrier or factory holds: up to six waiting units with their pictures and
 *  names, and "All". A chosen row starts a placement tape of its type; the game screen
 *  reports the click on an open square (placeCargo) and the unit is queued on the
 *  transport's activation list for that square. The game screen, the unit code and the
 *  held-units release code open and refresh it. Main thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "core/smartobject.h"
#include "ui/buildmenu.h"

class UNITINFO;

class TransportActivateMenu : public AbstractBuildMenu {
public:
    static constexpr int kMostCargo = 6;
    static constexpr int32_t kCodeAllPress = 1400;
    static constexpr int32_t kCodeAll = 1401;

    /** The side menu over the placeholder unit (the tape's parent) for the transport. */
    TransportActivateMenu(UNITINFO* placeholder, UNITINFO* transport);
    ~TransportActivateMenu() override;

    /** "All" enabled only while the transport is idle; 1401 unloads all unless it moves. */
    bool handleKey(int32_t code) override;
    void addSelected() override {}
    void helpText() override;
    void commit() override {}

    /** The waiting units (not yet queued), up to six, into the slots and the list; their
     *  number. */
    int refreshCargo(UNITINFO* transport);
    /** refreshCargo and the list's redraw. */
    void refresh();
    int countCargo() const;
    int32_t selectedCargo() const;
    /** The cargo unit of the row under a screen point, null outside the rows. */
    UNITINFO* cargoAt(int32_t x, int32_t y) const;
    /** The player's click on an open square for the selected row: the unit queued for it
     *  with a small tape marker; the next waiting unit's tape started. */
    void placeCargo(int16_t x, int16_t y);
    /** "All": every waiting unit onto a free passable square around the transport. */
    void unloadAll();

    UNITINFO* transport() const { return fTransport; }
    UNITINFO* cargo(int slot) const { return slot >= 0 && slot < kMostCargo ? fCargo[slot] : nullptr; }
    Button* allButton() const { return fAll.get(); }

private:
    std::unique_ptr<Button> fAll;
    UNITINFO* fCargo[kMostCargo] = {};
    UNITINFO* fTransport;
    SmartPointer fTransportHold;
};

/** The open placement menu, or null, and its placeholder unit (type 36, or 86 with the
 *  panel's other kinds). */
extern TransportActivateMenu* gTransportActivateMenu;
extern SmartPointer gTransportMenuUnit;

/** Opens the menu for the transport unless it holds nothing or everything is queued. */
void OpenTransportActivateMenu(UNITINFO* transport);
/** Whether the unit is on the transport's activation list. */
bool IsQueuedForUnload(const UNITINFO* transport, const UNITINFO* unit);
/** Deletes the side menu, the placement menu and the placement tape. */
void CloseBuildMenus();

// The game screen's requests to the open placement menu; each does nothing (or answers none)
// while the menu is closed.
/** A key or button code for the menu ("All"). */
void TransportMenuKey(int32_t code);
/** Units still waiting in the menu. */
int TransportMenuCargoCount();
/** The selected cargo placed at the square; the units still waiting. */
int TransportMenuPlaceCargo(int16_t x, int16_t y);
/** The unit type of the selected cargo, -1 when none. */
int32_t TransportMenuSelectedType();
/** The cargo unit of the menu's row under a screen point, null for none. */
UNITINFO* TransportMenuCargoAt(int32_t x, int32_t y);
