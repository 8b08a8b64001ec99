// The action menu: each type group's buttons and hot keys, the bounds of the tables, and
// the handlers' effects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "VRK/winmain.h"
#include "tests/fakes/session_fake.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/worldkit.h"
#include "world/actionmenu.h"
#include "world/unit.h"
#include "world/unitpath.h"
#include "tests/world/messagekit.h"

namespace {


std::string buttons(const UnitActionMenu& m) {
    std::string out;
    for (int i = 0; i < m.button_count; ++i) out += std::string(out.empty() ? "" : ",") + m.button_labels[i];
    return out;
}
// The keys are copied by count, so the string does not depend on a closing zero in the table.
std::string hotkeys(const UnitActionMenu& m) { return std::string(m.hotkeys, m.hotkeys + m.hotkey_count); }

class ActionMenuTest : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        // These logs and the play mode are global and would otherwise carry over from the test
        // before.
        gFakeUiCalls.clear();
        ResetFakeGameScreen();
        gPlayMode = 0;
    }

    // Placing a unit and binding its rules belong together here: fill() and the tests call through
    // order_rules, which must be set by then.
    UNITINFO* unitFor(int32_t type) {
        UNITINFO* u = place(type, kKitRed, 5, 5);
        BindUnitTypeRules(u);
        return u;
    }
    // Fills a local menu straight from the unit's rules. The global gUnitActionMenu is not passed
    // in, so a test that needs it assigns it itself.
    static UnitActionMenu fill(UNITINFO* u) {
        UnitActionMenu m;
        u->order_rules->fill(u, &m);
        return m;
    }
};

// One row of the menu table: the unit type, the state to put it in, and the expected labels and
// keys in menu order. A null setUp means the unit is used as placed.
struct MenuCase {
    const char* what;
    int32_t type;
    std::function<void(UNITINFO*)> setUp;
    const char* buttons;
    const char* hotkeys;
};

// The key list can be longer than the button list. Autofire, for example, adds F and also L, T and
// N, the keys of its three choices, so these work without opening the submenu; a unit with no
// attack loses both A and that group.
TEST_F(ActionMenuTest, EachGroupOffersItsButtonsAndHotKeys) {
    const MenuCase cases[] = {
        {"gun turret outside real time", kGunTurret,
         [](UNITINFO* u) {
             u->flags |= kSentryUnit | kStationary;
             u->attack = 4;
         },
         "I Info,A Attack,C Continue,F Autofire,X Destruct", "IACFLTNX"},
        {"tank at rest", kTank, [](UNITINFO* u) { u->attack = 4; },
         "I Info,A Attack,E Enter,F Autofire,M Automove", "IAEFLTNMVHO"},
        {"tank with a path", kTank,
         [](UNITINFO* u) {
             u->attack = 4;
             // The path is what brings in the Stop button: the resting tank above has no S in its
             // list.
             u->path = new GroundPath();
             u->enter_mode = 1;
         },
         "I Info,A Attack,S Stop,E Enter,F Autofire,M Automove", "IASEFLTNMVHO"},
        {"land mine", kLandMine, [](UNITINFO* u) { u->attack = 9; }, "I Info,X Destruct", "IX"},
        {"research center", kResearchCenter, nullptr, "I Info,X Destruct", "IX"},
        {"gold mining station", kGoldMiningStation, nullptr, "I Info,X Destruct", "IX"},
        {"idle factory", kKitFactory, nullptr, "I Info,B Build,X Destruct", "IBX"},
        {"building factory", kKitFactory,
         [](UNITINFO* u) {
             // A factory at work offers Stop and one that waits offers Start. Both use the key S,
             // so the key lists are the same and only the labels tell them apart.
             u->orders = ORDER_BUILD;
             u->state = STATE_GO;
         },
         "I Info,B Build,S Stop,X Destruct", "IBSX"},
        {"waiting factory", kKitFactory, [](UNITINFO* u) { u->orders = ORDER_BUILD_WAITING; },
         "I Info,B Build,S Start,X Destruct", "IBSX"},
        {"constructor building", kConstructor,
         [](UNITINFO* u) {
             u->orders = ORDER_BUILD;
             u->state = STATE_GO;
             u->attack = 0;
         },
         "I Info,S Stop", "IS"},
        {"constructor stopping", kConstructor,
         [](UNITINFO* u) {
             u->orders = ORDER_BUILD;
             // Once the stop is under way, a constructor has nothing left to offer but Info.
             u->state = STATE_STOP_BUILD;
             u->attack = 0;
         },
         "I Info", "I"},
        {"minelayer placing", kMinelayer,
         [](UNITINFO* u) {
             u->attack = 0;
             u->laying_state = 2;
         },
         "I Info,P Place,R Remove,E Enter,M Automove", "IPREMHO"},
        {"repair unit", kRepairUnit, [](UNITINFO* u) { u->attack = 0; },
         "I Info,R Repair,E Enter,M Automove", "IREMHOJ"},
        {"depot", kDepot, nullptr, "I Info,L Load,X Destruct", "ILX"},
    };
    // Each unit is removed at the end of its round because all of them are placed on the same
    // square.
    for (const MenuCase& c : cases) {
        UNITINFO* u = unitFor(c.type);
        u->flags &= ~uint32_t(kSentryUnit);  // the cases that offer Continue set it
        // A null entry becomes an empty std::function, and calling that would throw.
        if (c.setUp) c.setUp(u);
        // The menu is filled after the setup since the buttons depend on orders, state, attack and
        // path at this moment.
        const UnitActionMenu m = fill(u);
        EXPECT_EQ(buttons(m), c.buttons) << c.what;
        EXPECT_EQ(hotkeys(m), c.hotkeys) << c.what;
        remove(u);
    }
}

TEST_F(ActionMenuTest, PressedButtonsShowTheActiveModes) {
    UNITINFO* tank = unitFor(kTank);
    tank->attack = 4;
    tank->targeting_mode = 1;
    const UnitActionMenu m = fill(tank);
    // Guards the index below: button 0 is Info and button 1 is Attack, which targeting_mode holds
    // down.
    ASSERT_GE(m.button_count, 2);
    EXPECT_EQ(m.button_pressed[1], 1) << buttons(m);  // A Attack
    EXPECT_EQ(m.button_pressed[0], 0);
}

// Runs each type through three orders with attack, sentry flag and path all set, so that many
// optional entries are asked for at once. A new button or key in a group has to fit within these
// limits.
TEST_F(ActionMenuTest, NoTypeInAnyStateOverrunsTheTables) {
    for (int32_t type = 0; type < kUnitTypeCount; ++type) {
        for (int32_t orders : {ORDER_AWAIT, ORDER_BUILD, ORDER_CLEAR}) {
            // The unit is a local that is never placed on the map, so only its own fields and the
            // bound rules feed the menu.
            UNITINFO u(type, kKitRed, 0, 0);
            BindUnitTypeRules(&u);
            u.orders = orders;
            u.attack = 5;
            u.hits = 1;
            u.flags |= kSentryUnit;
            u.path = new GroundPath();
            ASSERT_NE(u.order_rules, nullptr) << type;
            UnitActionMenu m;
            u.order_rules->fill(&u, &m);
            EXPECT_LT(m.button_count, kMaxActionButtons + 1) << type;
            EXPECT_LT(m.hotkey_count, kMaxActionHotKeys + 1) << type;
        }
    }
}

TEST_F(ActionMenuTest, AFullTableTakesNothingMore) {
    UnitActionMenu m;
    // Three more calls than the key table can hold. The codes fall from 60, 59, 58 and so on, so
    // each new button has to be put in front of the earlier ones.
    for (int i = 0; i < kMaxActionHotKeys + 3; ++i) {
        AddActionButton(&m, false, "Z Last", uint8_t(60 - i), nullptr, true, true);
    }
    EXPECT_EQ(m.button_count, kMaxActionButtons);
    EXPECT_EQ(m.hotkey_count, kMaxActionHotKeys);
    // Buttons stay sorted by rising code whatever order they were added in. The codes differ, so
    // the comparison can be strict.
    for (int i = 1; i < m.button_count; ++i) EXPECT_LT(m.button_codes[i - 1], m.button_codes[i]);
}

TEST_F(ActionMenuTest, ResearchAndGoldBuildingsCanAnswerWhetherTheyCanAct) {
    for (int32_t type : {kResearchCenter, kResearchStations, kGoldMiningStation, kGoldHarvester}) {
        UNITINFO* u = unitFor(type);
        // A group may be called through this pointer, so it must be set even where the answer is
        // no, as it is for these newly placed units.
        ASSERT_NE(u->order_rules->canAct, nullptr);
        EXPECT_FALSE(u->order_rules->canAct(u)) << type;
        remove(u);
    }
}

TEST_F(ActionMenuTest, CanActFollowsTheGroupsTest) {
    UNITINFO* tank = unitFor(kTank);
    EXPECT_TRUE(tank->order_rules->canAct(tank));
    // The answer depends on the orders: a tank just placed can act, one already moving cannot.
    tank->orders = ORDER_MOVE;
    EXPECT_FALSE(tank->order_rules->canAct(tank));
    UNITINFO* builder = unitFor(kConstructor);
    builder->orders = ORDER_BUILD;
    // A builder follows another test: it can act while its order is still ORDER_BUILD, once the
    // state says the work is built.
    builder->state = STATE_BUILT;
    EXPECT_TRUE(builder->order_rules->canAct(builder));
}

// The handler of the first hot key with the letter.
UnitActionHandler handlerFor(const UnitActionMenu& m, char key) {
    for (int i = 0; i < m.hotkey_count; ++i) {
        if (m.hotkeys[i] == key) return m.hotkey_handlers[i];
    }
    // Null means the menu has no such key; the tests assert on it before calling.
    return nullptr;
}

TEST_F(ActionMenuTest, RepairPressedTwiceReturnsTheCursor) {
    UNITINFO* repair = unitFor(kRepairUnit);
    // The handler is copied out of a temporary menu, so it can still be called after the global
    // tables have been emptied.
    UnitActionHandler onRepair = handlerFor(fill(repair), 'R');
    ASSERT_NE(onRepair, nullptr);
    // The global menu gets real entries first; otherwise the count of 0 below would prove nothing.
    gUnitActionMenu = fill(repair);
    onRepair(nullptr, repair);
    EXPECT_EQ(repair->cursor, 4);
    EXPECT_EQ(gUnitActionMenu.hotkey_count, 0) << "the handler closed the menu and emptied its tables";
    // The same handler works as a switch: the cursor was 4, so this press sets it back to 0.
    onRepair(nullptr, repair);
    EXPECT_EQ(repair->cursor, 0);
}

TEST_F(ActionMenuTest, StopOnAMovingUnitFinishesTheStepFirst) {
    UNITINFO* tank = unitFor(kTank);
    // Without a path the menu has no Stop key, and the lookup below would return null.
    tank->path = new GroundPath();
    tank->orders = ORDER_MOVE;
    tank->state = STATE_MOVING;
    UnitActionHandler onStop = handlerFor(fill(tank), 'S');
    ASSERT_NE(onStop, nullptr);
    onStop(nullptr, tank);
    EXPECT_EQ(tank->orders, ORDER_MOVE);
    // The unit is between squares, so it keeps its move order until the step is done. The stop
    // itself waits in the prior orders as ORDER_AWAIT with STATE_STOP.
    EXPECT_EQ(tank->state, STATE_FINISH_STEP);
    ASSERT_GE(tank->prior_orders.count(), 1);
    EXPECT_EQ(tank->getPriorOrders(), ORDER_AWAIT);
    EXPECT_EQ(tank->getPriorState(), STATE_STOP);
}

TEST_F(ActionMenuTest, AFactoryWithABuiltUnitStartsThePlacementInsteadOfAMenu) {
    // The ring of squares round the 2 x 2 factory at (5, 5).
    std::vector<std::pair<int16_t, int16_t>> ring;
    // The factory covers 5 and 6 both ways, so the ring is the edge of the 4 x 4 block from 4 to
    // 7: 16 - 4 = 12 squares.
    for (int16_t i = 4; i <= 7; ++i) {
        for (int16_t j = 4; j <= 7; ++j) {
            if (i == 4 || i == 7 || j == 4 || j == 7) ring.push_back({i, j});
        }
    }
    for (const bool walledIn : {false, true}) {
        UNITINFO* factory = unitFor(kKitFactory);
        UNITINFO* built = unitFor(kTank);
        // A finished unit that has not left the factory: it is off the map, and the two units
        // point to each other through parent_unit.
        built->status |= kStatusOffMap | kStatusBeingBuilt;
        built->parent_unit = factory;
        factory->parent_unit = built;
        factory->orders = ORDER_BUILD;
        factory->state = STATE_BUILT;
        std::vector<UNITINFO*> walls;
        if (walledIn) {
            // A scout on each of the 12 squares leaves no open one.
            for (const auto& [x, y] : ring) walls.push_back(place(kScout, kKitRed, x, y));
        }
        // Emptied right before the fill, because here filling the menu itself shows a message and
        // turns a panel.
        gFakeUiCalls.clear();
        ClearShownMessages();
        gFakeScreenCalls.clear();
        const UnitActionMenu m = fill(factory);
        EXPECT_EQ(m.button_count, 0) << walledIn;
        ASSERT_FALSE(ShownPopupText().empty());
        ASSERT_FALSE(gFakeScreenCalls.empty());
        if (walledIn) {
            // Without an open square around it the placement cannot start.
            EXPECT_EQ(ShownPopupText(), "Unable to activate unit at this site.");
            // The last panel call tells who stays in charge: the factory if placing failed, the
            // built unit if it began.
            EXPECT_EQ(gFakeScreenCalls.back(), "turnpanel " + std::to_string(factory->id));
        } else {
            EXPECT_EQ(ShownPopupText(), "Select an open square to place unit.");
            EXPECT_EQ(gFakeScreenCalls.back(), "turnpanel " + std::to_string(built->id));
        }
        // The two units hold each other, so both links are dropped before either is removed.
        factory->parent_unit.release();
        built->parent_unit.release();
        for (UNITINFO* wall : walls) remove(wall);
        remove(built);
        remove(factory);
    }
}

TEST_F(ActionMenuTest, BuildOnABuildingFactoryStopsItFirstAndResumesWhenNothingIsChosen) {
    UNITINFO* factory = unitFor(kKitFactory);
    factory->orders = ORDER_BUILD;
    factory->state = STATE_GO;
    // A build list entry is two 32-bit words with the unit type in the first.
    const uint32_t entry[2] = {uint32_t(kTank), 0};
    factory->build_list.append(entry);
    UnitActionHandler onBuild = handlerFor(fill(factory), 'B');
    ASSERT_NE(onBuild, nullptr);
    // Cleared after the menu is filled, so the log holds only what the handler does.
    gFakeScreenCalls.clear();
    gFakeTimerExpired = true;  // the factory menu closes at once, as by Esc
    const int wasActive = gAppActive;
    gAppActive = 1;  // the menu's input poll runs as in an active window
    onBuild(nullptr, factory);
    gAppActive = wasActive;
    gFakeTimerExpired = false;
    const std::string id = std::to_string(factory->id);
    // The stop, its tick, the menu (panel off, closed: turn panel and a tick), the resume.
    EXPECT_EQ(gFakeScreenCalls, (std::vector<std::string>{"panel-off", "tick", "panel-off", "turnpanel " + id,
                                                           "tick", "turnpanel " + id}));
    // The list must outlive the cancelled menu, since the resumed build needs its entry.
    EXPECT_EQ(factory->build_list.count(), 1) << "the cancelled menu keeps the list";
    EXPECT_EQ(factory->orders, ORDER_BUILD) << "the build resumes";
    EXPECT_EQ(factory->state, STATE_START);
}

TEST_F(ActionMenuTest, AutofireOpensTheChoicesAsButtons) {
    UNITINFO* tank = unitFor(kTank);
    tank->attack = 4;
    tank->auto_fire = 1;
    // The handler writes its choices into the global menu, so the test starts from an empty one
    // and empties it again at the end.
    gUnitActionMenu = UnitActionMenu();
    UnitActionHandler onAutoFire = handlerFor(fill(tank), 'F');
    ASSERT_NE(onAutoFire, nullptr);
    onAutoFire(nullptr, tank);
    EXPECT_EQ(buttons(gUnitActionMenu), "L All,T Threats,N None");
    // auto_fire is 1, which matches the second choice, T Threats.
    EXPECT_EQ(gUnitActionMenu.button_pressed[1], 1);
    gUnitActionMenu = UnitActionMenu();
}

}  // namespace
