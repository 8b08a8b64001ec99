/** @file unitactionmenu.h The small column of action buttons next to the selected unit on the
 *  map (Build, Stop, Load ... as the unit offers them in gUnitActionMenu): its layout, its
 *  teardown without flicker, and the builder's order reset of its command buttons. The game
 *  screen opens it on a second click of the selected unit; the buttons' handlers close it.
 *  Main thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "core/smartobject.h"
#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"
#include "world/actionmenu.h"
#include "world/unit.h"

/** What the open menu keeps. */
struct UnitActionPopup {
    std::unique_ptr<Button> buttons[kMaxActionButtons];
    uint8_t count = 0;          ///< buttons shown; 0 while closed
    Rect screen;                ///< the menu on the screen (right and bottom excluded)
    UnitRect map;               ///< the same in map pixels, for redraws
    uint8_t inSpyCam = 0;       ///< opened over the spy-cam window instead of the main view
    uint8_t pending = 0;        ///< an action waits for a map click
    SmartPointer unit;          ///< whose actions the buttons run
    int32_t target = 0;         ///< the library window the buttons are on
    ImageBuffer under;          ///< the pixels the menu covers, saved as it opens
};
extern UnitActionPopup gUnitActionPopup;

/** Button pictures (up, down; swapped for the pressed entry). */
constexpr int32_t kActionButtonUp = 729;
constexpr int32_t kActionButtonDown = 730;

/** Lays out gUnitActionMenu's buttons next to the unit and shows them. */
void OpenUnitActionMenu(UNITINFO* unit);
/** Button i of the menu at (x, y) of the target window, its key letter and caption drawn. */
void CreateActionButton(int i, int16_t x, int16_t y);
/** Whether the menu is open. */
bool IsUnitActionMenuOpen();
/** Removes the menu (clearMouse: the mouse-button queue emptied too); clearKeys also drops
 *  the pending action and the hot keys. */
void CloseUnitActionMenu(int clearMouse, int clearKeys);
/** A builder's command button: its build, clearing or halted build back to a stop. */
void ResetBuildOrder(UNITINFO* unit);
