// The selected unit's action menu.
#include "world/actionmenu.h"

#include <cctype>

#include "world/gamestate.h"
#include "world/autotargets.h"
#include "world/damage.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

// Decides which buttons and hot keys the selected unit's menu offers and carries out the chosen
// action. A table maps each unit type to a rules record that pairs a fill routine with a test of
// whether the unit can act, and BindUnitTypeRules stores that record on the unit. A fill adds the
// entries of its own group through AddActionButton and then calls FillCommonActions for the shared
// ones. The entries land in two separate tables, hot keys and buttons, both kept in order of
// action code. The handlers then change the unit's orders, cursor or modes, or reopen the menu
// with the automatic choices.
UnitActionMenu gUnitActionMenu;

namespace {


// Action codes.
enum ActionCode : uint8_t {
    // The codes also fix the order of the entries, because AddActionButton sorts by them: Info is
    // added last by FillCommonActions but comes first. Renumbering a code moves its button.
    kActInfo = 1,
    kActAttack = 2,
    kActBuild = 5,
    kActPlace = 7,
    kActRemove = 8,
    // Shares its value with kActRemove. The two do not meet in one menu, since a unit type is
    // bound to one fill and only fillMinelayer adds Remove and only fillRepair adds Repair.
    kActRepair = 8,
    kActStart = 10,
    kActStop = 11,
    kActLoad = 12,
    kActEnter = 13,
    kActPath = 14,
    kActContinue = 15,
    kActAutoFire = 20,
    kActFireAll = 21,
    kActFireThreats = 22,
    kActFireDisable = 23,
    kActFireSteal = 24,
    kActFireNone = 25,
    kActAutoMove = 30,
    kActAdvance = 31,
    kActHold = 32,
    kActRetreat = 33,
    kActMoveRepair = 34,
    kActUpgrade = 40,
    kActUpgradeAll = 41,
    kActDestruct = 50,
};

// Values of auto_fire and auto_move that the choices set.
constexpr int32_t kFireNone = 0, kFireThreats = 1, kFireAll = 2, kFireDisable = 3, kFireSteal = 4;
// AddAutoMoveOptions compares these with auto_move to show the current choice as pressed, while
// the handlers pass the kAutoMove constants. The two sets have to agree for the pressed mark to
// follow the choice.
constexpr int32_t kMoveHold = 0, kMoveRetreat = 1, kMoveAdvance = 2, kMoveRepair = 3;
// Cursor modes of the repair and load buttons.
constexpr int32_t kCursorRepair = 4;
constexpr int32_t kCursorLoad = 7;
// Laying states of a minelayer.
constexpr int32_t kLayingRemove = 1;
// Both placing states are treated alike: either one shows Place as pressed and makes onPlace stop
// the laying.
constexpr int32_t kLayingPlaceA = 2;
constexpr int32_t kLayingPlaceB = 3;

// Ticks tried for a factory's stop to take effect before its build menu opens.
constexpr int kMostStopTicks = 1000;

constexpr uint32_t kMobileFlags = kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;

bool isMobile(const UNITINFO* u) { return (u->flags & kMobileFlags) != 0; }
// Waiting to build counts as busy too, so such a unit is offered neither Automove nor Enter.
bool isBusy(const UNITINFO* u) {
    return u->orders == ORDER_BUILD || u->orders == ORDER_CLEAR || u->orders == ORDER_BUILD_WAITING;
}
// A build already being stopped or cancelled does not count, which keeps a factory's menu from
// offering Stop a second time.
bool isBuildingNow(const UNITINFO* u) {
    return u->orders == ORDER_BUILD && u->state != STATE_STOP_BUILD && u->state != STATE_CANCEL_BUILD;
}

// Every handler closes the popup first (and empties both tables).
void closeMenu() { CloseUnitActionMenu(1, 1); }

// ----- handlers -----

void onInfo(void*, UNITINFO* u) {
    closeMenu();
    ShowUnitStatusScreen(u);
}
// Toggles attack targeting and clears the enter mode and the cursor, so that a click on the map is
// not claimed by two modes at once. onEnter mirrors this.
void onAttack(void*, UNITINFO* u) {
    closeMenu();
    u->targeting_mode = u->targeting_mode ? 0 : 1;
    u->enter_mode = 0;
    u->cursor = 0;
}
void onEnter(void*, UNITINFO* u) {
    closeMenu();
    u->enter_mode = u->enter_mode ? 0 : 1;
    u->targeting_mode = 0;
    u->cursor = 0;
}
void onAutoFire(void*, UNITINFO* u) {
    CloseUnitActionMenu(1, 0);
    // Buttons only: FillCommonActions already registered the hot keys of these choices, and adding
    // them again would use up slots in the hot key table.
    AddAutoFireOptions(u, &gUnitActionMenu, false, true);
    OpenUnitActionMenu(u);
}
void onAutoMove(void*, UNITINFO* u) {
    CloseUnitActionMenu(1, 0);
    AddAutoMoveOptions(u, &gUnitActionMenu, false, true);
    OpenUnitActionMenu(u);
}
void onStop(void*, UNITINFO* u) {
    closeMenu();
    // Copied before resumePriorOrders and issueOrders run, so that the second issue below reuses
    // the orders the unit had when Stop was pressed.
    const int32_t orders = u->orders;
    const int32_t state = u->state;
    if (state == STATE_MOVING || state == STATE_FINISH_STEP) {
        if (state == STATE_FINISH_STEP) u->resumePriorOrders();
        u->issueOrders(ORDER_AWAIT, STATE_STOP);
        // A unit caught between squares is not left there: after the stop it gets its earlier
        // orders back in the state that finishes the current step.
        u->issueOrders(orders, STATE_FINISH_STEP);
    } else {
        u->issueOrders(ORDER_AWAIT, STATE_STOP);
    }
    // Passes this same handler on, so the group is stopped by the same steps as the selected unit.
    ApplyActionToGroup(u, onStop);
}
// Drops the path of a stationary unit. Path is offered only while such a path exists, so the entry
// is gone the next time the menu is filled.
void onPath(void*, UNITINFO* u) {
    closeMenu();
    u->path.release();
    InvalidateMapView();
}
// Shots are what the unit has left, so fewer than its rounds means it has fired: with 2 rounds, 1
// shot left gives true and 2 give false. A unit without values counts as not having fired.
bool hasFiredThisTurn(const UNITINFO* u) {
    const UnitValues* values = u->base_values.as<UnitValues>();
    return values && u->shots < values->rounds;
}
void onUpgrade(void*, UNITINFO* u) {
    closeMenu();
    if (hasFiredThisTurn(u)) {
        ShowMessage("Units cannot upgrade if they have fired this turn.", 0, 0, 0, 0);
        return;
    }
    u->issueOrders(ORDER_UPGRADE, STATE_START);
}
void onUpgradeAll(void*, UNITINFO* u) {
    closeMenu();
    // Holds a reference to the unit for the whole loop, because its team and type are compared at
    // every node while orders are being issued.
    SmartPointer keep(u);
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        auto* v = node->item.as<UNITINFO>();
        if (!v || v->team != u->team || v->unit_type != u->unit_type) continue;
        // Unlike onUpgrade, units that have fired are passed over without a message, so one of
        // them does not hold up the rest.
        if (!v->canBeUpgraded() || (v->status & kStatusOffMap) || hasFiredThisTurn(v)) continue;
        v->issueOrders(ORDER_UPGRADE, STATE_START);
    }
}
void onDestruct(void*, UNITINFO* u) {
    closeMenu();
    // Only the local human player's own unit is armed, and only while it still has hits: the
    // game goes on behind the dialog and may destroy it meanwhile.
    if (u->team != gLocalTeam || TeamKindOf(u->team) != kTeamLocalHuman) return;
    SmartPointer keep(u);
    // The order of the test matters: hits is read after the dialog returns, so a unit destroyed in
    // the meantime gets no order. The reference taken above keeps the object readable until then.
    if (ConfirmSelfDestruct() && u->hits > 0) u->issueOrders(ORDER_EXPLODE, STATE_DETONATE);
}
// Place works as a toggle: while placing it stops, and in any other laying state, removing
// included, it starts placing. onRemove does the same for removal.
void onPlace(void*, UNITINFO* u) {
    closeMenu();
    const bool placing = u->laying_state == kLayingPlaceA || u->laying_state == kLayingPlaceB;
    u->issueOrders(ORDER_LAY_MINES, placing ? STATE_MINES_STOP : STATE_MINES_PLACE);
}
void onRemove(void*, UNITINFO* u) {
    closeMenu();
    u->issueOrders(ORDER_LAY_MINES, u->laying_state == kLayingRemove ? STATE_MINES_STOP : STATE_MINES_REMOVE);
}
// A second press puts the cursor back to 0, which is also how onLoad leaves its mode. The fills
// compare the same cursor value to show the button as pressed.
void onRepair(void*, UNITINFO* u) {
    closeMenu();
    u->cursor = u->cursor == kCursorRepair ? 0 : kCursorRepair;
}
void onLoad(void*, UNITINFO* u) {
    closeMenu();
    u->cursor = u->cursor == kCursorLoad ? 0 : kCursorLoad;
}
void onFactoryBuild(void*, UNITINFO* u) {
    closeMenu();
    // Read before ResetBuildOrder changes the orders, because it is needed again after the build
    // menu has been refused.
    const bool building = isBuildingNow(u);
    DisableUnitPanelButton();
    if (building) {
        ResetBuildOrder(u);
        // The stop takes effect before the menu opens; a game that never runs a tick (a
        // stalled session) does not hang the interface.
        for (int tries = 0; tries < kMostStopTicks && !GameTick(0); ++tries) {
        }
    }
    if (OpenBuildMenu(u)) {
        AdvanceAutoSelect(u);
        return;
    }
    // The menu did not open, so production that was stopped for it is resumed, provided the build
    // list still holds something.
    if (building && u->build_list.count() > 0) u->orderBuild();
    RefreshTurnPanel(u);
}
void onFactoryStop(void*, UNITINFO* u) {
    closeMenu();
    ResetBuildOrder(u);
    RefreshTurnPanel(u);
}
void onFactoryStart(void*, UNITINFO* u) {
    closeMenu();
    u->orderBuild();
    RefreshTurnPanel(u);
}
void onConstructorStop(void*, UNITINFO* u) {
    closeMenu();
    if (u->orders == ORDER_BUILD || u->orders == ORDER_BUILD_WAITING) {
        ResetBuildOrder(u);
        RefreshTurnPanel(u);
        return;
    }
    DisableUnitPanelButton();
    BeginSelectionPause();
    if (OpenBuildMenu(u)) {
        AdvanceAutoSelect(u);
    } else {
        RefreshTurnPanel(u);
    }
}
void onBulldozerStop(void*, UNITINFO* u) {
    closeMenu();
    // Checks again the order that fillBulldozer saw, so a bulldozer that is no longer clearing is
    // not reset.
    if (u->orders != ORDER_CLEAR) return;
    ResetBuildOrder(u);
    RefreshTurnPanel(u);
}

// ----- fills -----

void fillArmed(UNITINFO* u, UnitActionMenu* m) {
    AddActionButton(m, u->targeting_mode != 0, "A Attack", kActAttack, onAttack, true, true);
    // The common entries may follow in any order, since AddActionButton sorts them in by code.
    FillCommonActions(u, m);
}
void fillMinelayer(UNITINFO* u, UnitActionMenu* m) {
    // Must match the test in onPlace, so that a button shown as pressed is one whose next press
    // stops the laying.
    const bool placing = u->laying_state == kLayingPlaceA || u->laying_state == kLayingPlaceB;
    AddActionButton(m, placing, "P Place", kActPlace, onPlace, true, true);
    AddActionButton(m, u->laying_state == kLayingRemove, "R Remove", kActRemove, onRemove, true, true);
    FillCommonActions(u, m);
}
void fillRepair(UNITINFO* u, UnitActionMenu* m) {
    AddActionButton(m, u->cursor == kCursorRepair, "R Repair", kActRepair, onRepair, true, true);
    FillCommonActions(u, m);
}
void fillConstructor(UNITINFO* u, UnitActionMenu* m) {
    if ((u->orders == ORDER_BUILD || u->orders == ORDER_BUILD_WAITING) && u->state != STATE_STOP_BUILD &&
        u->state != STATE_CANCEL_BUILD) {
        AddActionButton(m, false, "S Stop", kActStop, onConstructorStop, true, true);
    }
    FillCommonActions(u, m);
}
void fillFactory(UNITINFO* u, UnitActionMenu* m) {
    if (u->state == STATE_BUILT) {
        // A finished unit waits to be placed: the placement starts instead of a menu.
        CloseUnitActionMenu(1, 1);
        DisableUnitPanelButton();
        // For a factory with a finished unit, this is the unit to be placed: its type is what the
        // search for a free square tests, and the panel is refreshed for it.
        UNITINFO* parent = u->parent_unit.as<UNITINFO>();
        int sx = u->grid_x;
        int sy = u->grid_y;
        // The search starts from the factory's own square and only its success counts. The square
        // it finds is not used, because the player picks one.
        if (parent && FindFreeSquareAround(parent->unit_type, parent, sx, sy, 1, 1, kFindEnterableSquare)) {
            parent->shouldFollow();
            ShowMessage("Select an open square to place unit.", 0, 0, 0, 0);
            RefreshTurnPanel(parent);
        } else {
            ShowMessage("Unable to activate unit at this site.", 0, 0, 0, 0);
            RefreshTurnPanel(u);
        }
        // Returns before any entry is added, so a factory in this state gets neither its own
        // buttons nor the common ones.
        return;
    }
    AddActionButton(m, false, "B Build", kActBuild, onFactoryBuild, true, true);
    // Start and Stop exclude each other: Start needs a halted or waiting order, while Stop needs
    // ORDER_BUILD itself.
    if (u->orders == ORDER_HALT_BUILD || u->orders == ORDER_BUILD_WAITING) {
        AddActionButton(m, false, "S Start", kActStart, onFactoryStart, true, true);
    }
    if (isBuildingNow(u)) AddActionButton(m, false, "S Stop", kActStop, onFactoryStop, true, true);
    FillCommonActions(u, m);
}
// Serves both depots and transports. The two groups differ only in their test: depots never count
// as able to act, transports do while idle.
void fillCarrier(UNITINFO* u, UnitActionMenu* m) {
    AddActionButton(m, u->cursor == kCursorLoad, "L Load", kActLoad, onLoad, true, true);
    FillCommonActions(u, m);
}
void fillBulldozer(UNITINFO* u, UnitActionMenu* m) {
    if (u->orders == ORDER_CLEAR) AddActionButton(m, false, "S Stop", kActStop, onBulldozerStop, true, true);
    FillCommonActions(u, m);
}

bool canActNever(UNITINFO*) { return false; }

// ----- groups -----

const UnitOrderRules kCommonNever{FillCommonActions, canActNever};
const UnitOrderRules kCommonIdle{FillCommonActions, CanActWhenIdle};
const UnitOrderRules kDepotRules{fillCarrier, canActNever};
const UnitOrderRules kFactoryRules{fillFactory, CanActWhenIdle};
const UnitOrderRules kArmedRules{fillArmed, CanActWhenIdle};
const UnitOrderRules kMiningRules{FillCommonActions, canActNever};
// A constructor with a finished building still has something to do, so it counts as able to act in
// that state as well as when idle.
const UnitOrderRules kConstructorRules{fillConstructor, CanActWhenIdleOrBuilt};
const UnitOrderRules kMinelayerRules{fillMinelayer, CanActWhenIdle};
const UnitOrderRules kBulldozerRules{fillBulldozer, CanActWhenIdle};
const UnitOrderRules kRepairRules{fillRepair, CanActWhenIdle};
const UnitOrderRules kTransportRules{fillCarrier, CanActWhenIdle};

// The types of each group that has rules other than the common ones that never act.
struct GroupTypes {
    const UnitOrderRules* rules;
    // The list only refers to its array and does not own it. The array lasts because each group is
    // an object with static storage.
    std::initializer_list<int> types;
};

// The numbers index byType directly and without a check, so each must lie below kUnitTypeCount.
// Types not listed keep kCommonNever, and if a type were listed twice the later group would win.
const GroupTypes kGroups[] = {
    {&kCommonNever, {1, 74}},                        // storage
    {&kDepotRules, {2, 3, 4, 70, 71, 72}},            // depots
    {&kFactoryRules, {14, 15, 16, 17, 65, 66, 67, 68}},
    // Research and gold buildings run on their own: the common actions, and nothing left
    // to act on in a turn.
    {&kCommonNever, {18, 73}},
    {&kCommonNever, {20, 69}},
    {&kArmedRules, {22,  23,  24,  25,  37,  38,  39,  40, 41, 42, 50, 51, 52, 53, 54, 55, 57,
                    59,  60,  77,  78,  79,  85,  88,  91, 92, 93, 94, 95, 96, 97, 98, 99, 100,
                    101, 102, 104, 105, 108, 109, 110, 111}},
    {&kMiningRules, {28, 64}},
    {&kConstructorRules, {36, 45, 86, 87}},
    {&kMinelayerRules, {43, 58}},
    {&kCommonIdle, {44, 90}},                         // scanners
    {&kBulldozerRules, {46, 89}},
    {&kRepairRules, {47}},
    {&kTransportRules, {48, 56, 61, 103, 106}},
    // The Infiltrator and the EW Pod act like the other mobile units: while idle.
    {&kCommonIdle, {49, 76}},
    {&kCommonIdle, {84}},                             // Command Unit
};

struct RulesTable {
    const UnitOrderRules* byType[kUnitTypeCount];
    RulesTable() {
        // Every slot is filled before the groups overwrite theirs, so a lookup with a valid type
        // never gives null.
        for (auto& rules : byType) rules = &kCommonNever;
        for (const GroupTypes& group : kGroups) {
            for (int type : group.types) byType[type] = group.rules;
        }
    }
};

const RulesTable& rulesTable() {
    // Built on the first call and kept for the rest of the run, so the pointers handed out stay
    // valid.
    static const RulesTable table;
    return table;
}

// The automatic choices' entries: label, code, value, handler.
struct Choice {
    const char* label;
    uint8_t code;
    int32_t value;
    UnitActionHandler handler;
};

}  // namespace

// Inserts an entry by code into the hot key table, the button table or both, as the two switches
// ask. Adding code 8 to 2, 20, 30 stops behind the 2 and shifts 20 and 30 up one place. Equal
// codes keep the order in which they were added, and a full table drops the new entry without
// notice.
void AddActionButton(UnitActionMenu* menu, bool pressed, const char* label, uint8_t code, UnitActionHandler handler,
                     bool addHotKey, bool addButton) {
    if (addHotKey && menu->hotkey_count < kMaxActionHotKeys) {
        int p = menu->hotkey_count;
        while (p > 0 && menu->hotkey_codes[p - 1] > code) --p;
        // Runs from the end downwards, so each entry is copied before its slot is overwritten.
        for (int i = menu->hotkey_count; i > p; --i) {
            menu->hotkeys[i] = menu->hotkeys[i - 1];
            menu->hotkey_codes[i] = menu->hotkey_codes[i - 1];
            menu->hotkey_handlers[i] = menu->hotkey_handlers[i - 1];
        }
        // The key is the label's first letter, so "G Upg All" answers to G, and every label must
        // start with its key. The cast is needed because toupper is undefined for negative char
        // values.
        menu->hotkeys[p] = uint8_t(std::toupper(static_cast<unsigned char>(label[0])));
        menu->hotkey_codes[p] = code;
        menu->hotkey_handlers[p] = handler;
        ++menu->hotkey_count;
    }
    if (addButton && menu->button_count < kMaxActionButtons) {
        int p = menu->button_count;
        while (p > 0 && menu->button_codes[p - 1] > code) --p;
        for (int i = menu->button_count; i > p; --i) {
            menu->button_codes[i] = menu->button_codes[i - 1];
            menu->button_labels[i] = menu->button_labels[i - 1];
            menu->button_pressed[i] = menu->button_pressed[i - 1];
            menu->button_handlers[i] = menu->button_handlers[i - 1];
        }
        menu->button_codes[p] = code;
        menu->button_labels[p] = label;
        menu->button_pressed[p] = pressed ? 1 : 0;
        menu->button_handlers[p] = handler;
        ++menu->button_count;
    }
}

// An invalid type gets the common rules instead of null, so callers can use the result without a
// check.
const UnitOrderRules* GetUnitTypeRules(int32_t unitType) {
    return IsValidUnitType(unitType) ? rulesTable().byType[unitType] : &kCommonNever;
}

// Gives a unit what it takes from its type: the rules and the sound table. The sprites go into the
// shared type row, so only the first unit of a type triggers loading. An invalid type leaves the
// unit unchanged.
void BindUnitTypeRules(UNITINFO* unit) {
    if (!IsValidUnitType(unit->unit_type)) return;
    UnitType& row = gUnitTypes[unit->unit_type];
    if (!row.images) LoadUnitSprites(row, unit->unit_type);
    unit->order_rules = GetUnitTypeRules(unit->unit_type);
    unit->sound_table = row.soundTable;
}

void FillCommonActions(UNITINFO* u, UnitActionMenu* m) {
    const bool mine = u->unit_type == kLandMine || u->unit_type == kSeaMine;
    // The EW Pod is let in even with an attack of 0, because it still has Disable and Steal to
    // choose from. Mines are kept out whatever their attack.
    if ((u->attack != 0 || u->unit_type == kEwPod) && !mine) {
        AddActionButton(m, false, "F Autofire", kActAutoFire, onAutoFire, true, true);
        // Hot keys only: the choices can be made straight from the main menu, while their buttons
        // appear after Autofire is pressed. Automove below works the same way.
        AddAutoFireOptions(u, m, true, false);
    }
    if (isMobile(u) && !isBusy(u)) {
        AddActionButton(m, false, "M Automove", kActAutoMove, onAutoMove, true, true);
        AddAutoMoveOptions(u, m, true, false);
        AddActionButton(m, u->enter_mode != 0, "E Enter", kActEnter, onEnter, true, true);
    }
    if (!u->path.isNull() && isMobile(u) && u->orders != ORDER_BUILD && u->orders != ORDER_CLEAR) {
        AddActionButton(m, false, "S Stop", kActStop, onStop, true, true);
    }
    // Shown as pressed because the path is there, and pressing it takes the path away. A mobile
    // unit with a path gets Stop instead.
    if (!u->path.isNull() && (u->flags & kStationary)) AddActionButton(m, true, "P Path", kActPath, onPath, true, true);
    if (u->canBeUpgraded()) {
        AddActionButton(m, false, "U Upgrade", kActUpgrade, onUpgrade, true, true);
        AddActionButton(m, false, "G Upg All", kActUpgradeAll, onUpgradeAll, true, true);
    }
    // Continue belongs to play in turns, so it is left out in real time.
    if ((u->flags & kSentryUnit) && gPlayMode != kPlayRealTime) {
        AddActionButton(m, false, "C Continue", kActContinue, ContinueUnitAction, true, true);
    }
    if ((u->flags & kStationary) && u->hits > 0) {
        AddActionButton(m, false, "X Destruct", kActDestruct, onDestruct, true, true);
    }
    AddActionButton(m, false, "I Info", kActInfo, onInfo, true, true);
}

// Adds the fire choices the unit can use, with the one equal to auto_fire marked as pressed. An EW
// Pod with an attack of 0 gets Disable, Steal and None; a busy armed unit of an ordinary type gets
// None alone.
void AddAutoFireOptions(UNITINFO* u, UnitActionMenu* m, bool hk, bool bt) {
    auto add = [&](const Choice& c) { AddActionButton(m, u->auto_fire == c.value, c.label, c.code, c.handler, hk, bt); };
    if (u->attack > 0 && !isBusy(u)) {
        add({"L All", kActFireAll, kFireAll, ActionAutoFireAll});
        add({"T Threats", kActFireThreats, kFireThreats, ActionAutoFireThreats});
    }
    if (u->unit_type == kInfiltrator || u->unit_type == kEwPod) {
        add({"B Disable", kActFireDisable, kFireDisable, ActionAutoFireDisable});
        add({"Q Steal", kActFireSteal, kFireSteal, ActionAutoFireSteal});
    }
    // Added without a condition, so automatic fire can be switched off in every case.
    add({"N None", kActFireNone, kFireNone, ActionAutoFireNone});
}

void AddAutoMoveOptions(UNITINFO* u, UnitActionMenu* m, bool hk, bool bt) {
    // Repeats the test FillCommonActions makes, because onAutoMove calls this directly and the
    // unit may have become busy since the menu was filled.
    if (!isMobile(u) || isBusy(u)) return;
    auto add = [&](const Choice& c) { AddActionButton(m, u->auto_move == c.value, c.label, c.code, c.handler, hk, bt); };
    // Advance needs an attack: an unarmed scanner gets just Hold and Retreat, and the repair unit
    // has Repair added after them.
    if (u->attack != 0) add({"V Advance", kActAdvance, kMoveAdvance, ActionAutoMoveAdvance});
    add({"H Hold", kActHold, kMoveHold, ActionAutoMoveHold});
    add({"O Retreat", kActRetreat, kMoveRetreat, ActionAutoMoveRetreat});
    if (u->unit_type == kRepairUnit) add({"J Repair", kActMoveRepair, kMoveRepair, ActionAutoMoveRepair});
}

bool CanActWhenIdle(UNITINFO* u) {
    // A unit under construction passes whatever its orders are; any other unit must be both
    // awaiting orders and ready.
    return (u->orders == ORDER_AWAIT && u->state == STATE_READY) || (u->status & kStatusBeingBuilt);
}

bool CanActWhenIdleOrBuilt(UNITINFO* u) {
    return CanActWhenIdle(u) || (u->orders == ORDER_BUILD && u->state == STATE_BUILT);
}

// These wrappers give each choice the handler signature the menu tables store. The first argument
// is not used, and the work is left to ChooseAutoFire or ChooseAutoMove.
void ActionAutoFireNone(void*, UNITINFO* unit) { ChooseAutoFire(unit, kAutoFireNone); }
void ActionAutoFireThreats(void*, UNITINFO* unit) { ChooseAutoFire(unit, kAutoFireThreats); }
void ActionAutoFireAll(void*, UNITINFO* unit) { ChooseAutoFire(unit, kAutoFireAll); }
void ActionAutoFireDisable(void*, UNITINFO* unit) { ChooseAutoFire(unit, kAutoFireDisable); }
void ActionAutoFireSteal(void*, UNITINFO* unit) { ChooseAutoFire(unit, kAutoFireSteal); }
void ActionAutoMoveHold(void*, UNITINFO* unit) { ChooseAutoMove(unit, kAutoMoveHold); }
void ActionAutoMoveRetreat(void*, UNITINFO* unit) { ChooseAutoMove(unit, kAutoMoveRetreat); }
void ActionAutoMoveAdvance(void*, UNITINFO* unit) { ChooseAutoMove(unit, kAutoMoveAdvance); }
void ActionAutoMoveRepair(void*, UNITINFO* unit) { ChooseAutoMove(unit, kAutoMoveRepair); }
