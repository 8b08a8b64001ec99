/** @file actionmenu.h The selected unit's action menu: the record of buttons and hot keys
 *  that a unit's type group fills (each entry labelled with its key: "F Autofire",
 *  "S Stop", "I Info" ...), the rules record of every type group (its fill and whether a
 *  unit of the group can still act), and every button's handler. The game screen fills
 *  gUnitActionMenu for the selected unit, opens the popup and runs the handler of a pressed
 *  button or key; unit construction and the readers bind a unit to its group's rules.
 *  Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** A button's or hot key's action; the first parameter carries nothing. */
using UnitActionHandler = void (*)(void* unused, UNITINFO* unit);

constexpr int kMaxActionButtons = 10;
constexpr int kMaxActionHotKeys = 16;

/** The buttons and hot keys offered for one unit, each table kept in ascending code order. */
struct UnitActionMenu {
    uint8_t button_count = 0;
    uint8_t button_codes[kMaxActionButtons] = {};
    const char* button_labels[kMaxActionButtons] = {};
    uint8_t button_pressed[kMaxActionButtons] = {};
    UnitActionHandler button_handlers[kMaxActionButtons] = {};
    uint8_t hotkey_count = 0;
    uint8_t hotkeys[kMaxActionHotKeys] = {};
    uint8_t hotkey_codes[kMaxActionHotKeys] = {};
    UnitActionHandler hotkey_handlers[kMaxActionHotKeys] = {};
};

/** The one menu record of the game screen. */
extern UnitActionMenu gUnitActionMenu;

/** The rules of a unit type group, shared by its units. */
struct UnitOrderRules {
    void (*fill)(UNITINFO* unit, UnitActionMenu* menu);
    bool (*canAct)(UNITINFO* unit);
};

/** Inserts an entry by code (equal codes keep their insertion order) into the hot keys
 *  (with addHotKey; the key is the label's first character in upper case) and the buttons
 *  (with addButton). A full table takes nothing more. */
void AddActionButton(UnitActionMenu* menu, bool pressed, const char* label, uint8_t code, UnitActionHandler handler,
                     bool addHotKey, bool addButton);
/** Loads the type's images when they are not loaded and binds the unit to its type group's
 *  rules and its type's sounds. */
void BindUnitTypeRules(UNITINFO* unit);
/** The rules record of the group of a unit type (the all-other-types group for any number
 *  outside the table). */
const UnitOrderRules* GetUnitTypeRules(int32_t unitType);

/** The entries every group shares. */
void FillCommonActions(UNITINFO* unit, UnitActionMenu* menu);
/** The automatic-fire and automatic-move choices. */
void AddAutoFireOptions(UNITINFO* unit, UnitActionMenu* menu, bool addHotKeys, bool addButtons);
void AddAutoMoveOptions(UNITINFO* unit, UnitActionMenu* menu, bool addHotKeys, bool addButtons);

/** Whether a unit ready for orders or still being built can act. */
bool CanActWhenIdle(UNITINFO* unit);
/** The same, or a unit whose built unit waits to be placed. */
bool CanActWhenIdleOrBuilt(UNITINFO* unit);

/** The automatic-fire and automatic-move choices' handlers: each hands its setting to the
 *  unit and the group it leads (ChooseAutoFire, ChooseAutoMove). */
void ActionAutoFireNone(void*, UNITINFO* unit);
void ActionAutoFireThreats(void*, UNITINFO* unit);
void ActionAutoFireAll(void*, UNITINFO* unit);
void ActionAutoFireDisable(void*, UNITINFO* unit);
void ActionAutoFireSteal(void*, UNITINFO* unit);
void ActionAutoMoveHold(void*, UNITINFO* unit);
void ActionAutoMoveRetreat(void*, UNITINFO* unit);
void ActionAutoMoveAdvance(void*, UNITINFO* unit);
void ActionAutoMoveRepair(void*, UNITINFO* unit);
