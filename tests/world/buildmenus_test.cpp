// The build menus' and the transport placement menu's effects on a small world: what Done
// stores and orders, the build-time rule, the constructor's placed builds, and where "All"
// puts a transport's units.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "VRK/input.h"
#include "VRK/winmain.h"
#include "core/settings.h"
#include "tests/fakes/session_fake.h"
#include "tests/world/carrierkit.h"
#include "tests/world/messagekit.h"
#include "ui/buildmenu.h"
#include "ui/transportmenu.h"
#include "world/building.h"
#include "world/neighbours.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"

namespace {

using BuildMenus = CarrierKit;


// Changes the team's own value. A menu that is already drawn still reports the new number, which
// the commit test relies on when it sets the turns after drawing.
void setTurns(int team, int32_t type, int16_t turns) { GetUnitValues(gTeams[team], type)->turns = turns; }

// The site stays 0, because a factory's unit appears inside its builder and needs no square.
void appendBuild(UNITINFO* u, int32_t type) {
    const BuildListEntry e{type, 0};
    u->build_list.append(&e);
}

TEST_F(BuildMenus, BuildTurnsFollowQuickBuildingAndTheOpponentSetting) {
    struct Case {
        int quick, opponent, team;
        int16_t turns, expected;
    };
    const Case cases[] = {
        {1, 0, 1, 5, 1},  // quick building: always 1
        {0, 0, 1, 5, 6},  // computer team: 5t/4
        {0, 4, 1, 5, 4},  // (4t + 2)/5
        {0, 5, 1, 5, 3},  // (2t + 1)/3
        {0, 2, 1, 5, 5},  // other settings: t
        {0, 0, 0, 5, 5},  // human team: t
    };
    // For t = 5 the whole-number divisions give 25 / 4 = 6, 22 / 5 = 4 and 11 / 3 = 3. Each row
    // writes both settings and the turns again, so none depends on the row before it.
    for (const Case& c : cases) {
        gSettings.setInt(kSettingQuickBuild, c.quick);
        gSettings.setInt(kSettingOpponent, c.opponent);
        setTurns(c.team, kTank, c.turns);
        EXPECT_EQ(GetBuildTurns(kTank, c.team), c.expected) << c.quick << " " << c.opponent << " " << c.team;
    }
    // The settings outlive the test, and quick building left on would make later builds take one
    // turn.
    gSettings.setInt(kSettingQuickBuild, 0);
}

// One row describes the factory before its menu opens, the keys to press, and the order, state,
// build time and message that Done must leave behind.
struct CommitCase {
    const char* name;
    // The order the factory is under when the menu opens; an empty plan is answered according to
    // it.
    int32_t orders;
    bool startList;     // the factory's list holds the first buildable type
    bool emptyPlan;     // Delete before Done
    int16_t rate;
    int16_t turns;
    int32_t wantOrders, wantState;
    // 700 means that the running build was left untouched, 0 that a new one begins from the start.
    int16_t wantBuildTime;
    const char* wantText;  // the logged text's end, or null for none
};

TEST_F(BuildMenus, DoneStoresThePlanAndOrdersTheFactory) {
    const CommitCase cases[] = {
        {"empty plan while building halts", ORDER_BUILD, true, true, 1, 3, ORDER_HALT_BUILD, STATE_STOP_BUILD, 700,
         nullptr},
        {"empty plan when halted is given again", ORDER_HALT_BUILD, true, true, 1, 3, ORDER_HALT_BUILD,
         STATE_STOP_BUILD, 700, nullptr},
        {"empty plan while waiting is given again", ORDER_BUILD_WAITING, true, true, 1, 3, ORDER_BUILD_WAITING,
         STATE_STOP_BUILD, 700, nullptr},
        {"unchanged head keeps the build time", ORDER_BUILD, true, false, 1, 3, ORDER_BUILD, STATE_START, 700,
         "will be available in 1 turn."},
        {"a new head restarts the build", ORDER_AWAIT, false, false, 1, 3, ORDER_BUILD, STATE_START, 0,
         "will be available in 3 turns."},
        {"rate 2 halves the turns", ORDER_AWAIT, false, false, 2, 3, ORDER_BUILD, STATE_START, 0,
         "will be available in 2 turns."},
        {"rate 2 of 2 turns is one turn", ORDER_AWAIT, false, false, 2, 2, ORDER_BUILD, STATE_START, 0,
         "will be available in 1 turn."},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearShownMessages();
        UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4, c.orders, STATE_GO);
        factory->build_time = 700;  // the running build: one turn left ((700 + 1279) / 1280)
        auto menu = std::make_unique<FactoryBuildMenu>(factory);
        menu->draw();
        // This first menu serves to learn which type the factory offers first, since the turns and
        // the list entry both need it.
        const int32_t type = menu->buildable().count() > 0 ? menu->buildable().at<int32_t>(0) : -1;
        ASSERT_NE(type, -1);
        setTurns(kKitRed, type, c.turns);
        if (c.startList) {
            appendBuild(factory, type);
            // The menu is built again after the list has been filled, so that its plan starts from
            // that list.
            menu = std::make_unique<FactoryBuildMenu>(factory);
            menu->draw();
        }
        if (c.emptyPlan) menu->handleKey(kCodeDelete);
        // When the list already held the type, the plan has it too. Pressing Build as well would
        // add an entry, and one is expected in the end.
        if (!c.startList) menu->handleKey(kCodeBuild);
        // Rate 2 does two turns' work in one, with a remainder taking a turn of its own: 3 turns
        // become 2, and 2 turns become 1.
        if (c.rate == 2) menu->handleKey(kCodeRate2);
        menu->handleKey(kKeyEnter);
        EXPECT_TRUE(menu->closing());
        EXPECT_EQ(factory->orders, c.wantOrders);
        EXPECT_EQ(factory->state, c.wantState);
        EXPECT_EQ(factory->build_time, c.wantBuildTime);
        EXPECT_EQ(factory->build_list.count(), c.emptyPlan ? 0 : 1);
        const std::vector<std::string> texts = LoggedTexts();
        if (c.wantText) {
            ASSERT_FALSE(texts.empty());
            const std::string& text = texts.back();
            // Only the end is compared, because the text opens with the name and number of the
            // unit.
            EXPECT_EQ(text.substr(text.size() - std::string(c.wantText).size()), c.wantText) << text;
            EXPECT_EQ(factory->build_rate, c.rate);
        } else {
            EXPECT_TRUE(texts.empty());
        }
        // The menu was built on this factory, so it goes before the factory is removed.
        menu.reset();
        remove(factory);
    }
}

TEST_F(BuildMenus, TheRunningHeadShowsItsTurnsLeft) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4, ORDER_BUILD, STATE_GO);
    auto probe = std::make_unique<FactoryBuildMenu>(factory);
    const int32_t type = probe->buildable().at<int32_t>(0);
    probe.reset();
    setTurns(kKitRed, type, 6);
    appendBuild(factory, type);
    // That is 2561 ticks, just over two turns. Rounded up, (2561 + 1279) / 1280 gives 3, which
    // cannot be mistaken for the full 6.
    factory->build_time = 2 * 1280 + 1;
    FactoryBuildMenu menu(factory);
    menu.draw();
    EXPECT_EQ(menu.buildTurns(type), 3);
    // The order and the build time stay as they were. Only the list's head is gone, so the type no
    // longer counts as the one being built.
    factory->build_list.data()->clear();
    FactoryBuildMenu idle(factory);
    EXPECT_EQ(idle.buildTurns(type), 6) << "not the running type: the full turns";
}

TEST_F(BuildMenus, AConstructorsChosenTypeBecomesATapeAndTheClickInsideItABuild) {
    UNITINFO* constructor = place(kConstructor, kKitRed, 5, 5);
    // For a constructor the call returns false at once and leaves the menu open in
    // gMobileBuildMenu, because the site still has to be chosen on the map.
    EXPECT_FALSE(OpenBuildMenu(constructor));
    ASSERT_NE(gMobileBuildMenu, nullptr);
    UnitTypeSelector* list = gMobileBuildMenu->buildableSelector();
    ASSERT_GT(list->count(), 1);
    list->handleKey(kKeyDown);  // the player picks the second row
    auto* tape = gPlacementUnit.as<UNITINFO>();
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(tape->unit_type, list->selectedType());
    EXPECT_EQ(ShownPopupText(), "Position tape and click inside it to begin building.");
    const int markers = gBuildMarkers.count();
    // A click on the map is played by writing its square into the MoveTo fields and then sending
    // kCodePlaced, so the fields must be set first.
    constructor->MoveTo_grid_x = 9;
    constructor->MoveTo_grid_y = 3;
    gMobileBuildMenu->handleKey(kCodePlaced);
    EXPECT_EQ(gMobileBuildMenu->result(), 1);
    ASSERT_EQ(gBuildMarkers.count(), markers + 1);
    // New markers go to the end of the list, so the tail is the one this click has added.
    const auto* marker = gBuildMarkers.tail()->item.as<UNITINFO>();
    EXPECT_EQ(marker->grid_x, 9);
    EXPECT_EQ(marker->grid_y, 3);
    ASSERT_EQ(constructor->build_list.count(), 1);
    const BuildListEntry& entry = constructor->build_list.at<BuildListEntry>(0);
    EXPECT_EQ(entry.type, list->selectedType());
    EXPECT_EQ(entry.site, PackSquare(9, 3));
    gMobileBuildMenu->commit();
    EXPECT_EQ(constructor->build_list.count(), 1) << "the commit keeps the placed build";
    // The menu and the tape are global, so closing has to clear both.
    CloseBuildMenus();
    EXPECT_EQ(gMobileBuildMenu, nullptr);
    EXPECT_TRUE(gPlacementUnit.isNull());
}

TEST_F(BuildMenus, AScriptedFactoryMenuStoresTwoTypesAtRateTwo) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    FactoryBuildMenu menu(factory);
    menu.draw();
    ASSERT_GE(menu.buildable().count(), 2);
    const int32_t first = menu.buildable().at<int32_t>(0), second = menu.buildable().at<int32_t>(1);
    // Five turns at rate 2 are done as 2 + 2 + 1, which gives the 3 turns in the expected message.
    setTurns(kKitRed, first, 5);
    menu.handleKey(kCodeBuild);                                 // the first type into the plan
    menu.buildableSelector()->handleKey(kKeyDown);  // the second chosen
    ClearShownMessages();
    const int wasActive = gAppActive;
    gAppActive = 1;
    // RunBuildMenu reads these codes itself, so they are queued before the call. Enter comes last
    // because it closes the menu.
    for (int32_t code : {kCodeBuild, kCodeRate2, kKeyEnter}) inputPushCode(code);
    EXPECT_EQ(RunBuildMenu(&menu), 1);
    gAppActive = wasActive;
    ASSERT_EQ(factory->build_list.count(), 2);
    EXPECT_EQ(factory->build_list.at<BuildListEntry>(0).type, first);
    EXPECT_EQ(factory->build_list.at<BuildListEntry>(1).type, second);
    EXPECT_EQ(factory->build_rate, 2);
    EXPECT_EQ(factory->orders, ORDER_BUILD);
    // The message names the first type in the plan, not the one selected last.
    const std::string want = std::string(gUnitTypes[first].singularName) + " " +
                             std::to_string(gTeams[kKitRed].next_unit_number[first]) +
                             " will be available in 3 turns.";
    ASSERT_FALSE(LoggedTexts().empty());
    EXPECT_EQ(LoggedTexts().back(), want);
    // The calls recorded so far are dropped, so the comparison sees only what Alt+P causes.
    gFakeSessionCalls.clear();
    menu.handleKey(kKeyAltP);
    EXPECT_EQ(gFakeSessionCalls, std::vector<std::string>{"pausegame 0"});
}

TEST_F(BuildMenus, ABuilderFrozenUnderItsMenuClosesItAsEsc) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    appendBuild(factory, kTank);
    factory->status |= kStatusFrozen;
    const int wasActive = gAppActive;
    gAppActive = 1;
    inputPushCode(kCodeDelete);  // never read: the frozen builder closes the menu first
    EXPECT_FALSE(OpenBuildMenu(factory));
    gAppActive = wasActive;
    // Had the Delete been read and the plan stored, the list would now be empty.
    EXPECT_EQ(factory->build_list.count(), 1);
}

// One row gives the cargo and the water around a transport at (6, 6), and the squares that All
// must choose.
struct UnloadAllCase {
    const char* name;
    int32_t transportType;
    std::vector<int32_t> cargo;
    std::vector<std::pair<int, int>> water;  ///< water squares besides the transport's
    std::vector<std::pair<int, int>> want;   ///< the cargo's target squares in stow order, (-1, -1) not placed
    bool ordered;                            ///< the transport is ordered to unload
    bool byUnit;                             ///< each unit's square checked (else the set of squares)
};

TEST_F(BuildMenus, AllPutsTheUnitsOnFreeSquaresAroundTheTransport) {
    const UnloadAllCase cases[] = {
        {"land before flying, candidates in order", kSeaTransport, {kFighter, kTank}, {{6, 6}},
         {{5, 5}, {5, 6}}, true, true},
        {"the air transport may use its own square", kAirTransport, {kTank}, {}, {{6, 6}}, true, true},
        {"land units keep off the water", kSeaTransport, {kTank, kTank},
         {{6, 6}, {5, 6}, {5, 5}, {6, 5}, {7, 5}, {7, 6}}, {{6, 7}, {7, 7}}, true, false},
        {"nothing placed, no unload", kSeaTransport, {kTank},
         {{6, 6}, {5, 6}, {5, 5}, {6, 5}, {7, 5}, {7, 6}, {7, 7}, {6, 7}, {5, 7}}, {{-1, -1}}, false, true},
    };
    // In the first row the tank is stowed second but placed first, on (5, 6), and the fighter then
    // gets (5, 5). In the third row the water leaves only the squares with y = 7 for the two
    // tanks. In the last row all nine squares are water, so the tank stays aboard and no order is
    // given.
    for (const UnloadAllCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new map for each row removes the water of the row before.
        makeMap(kMapSide, kMapSide);
        for (const auto& [x, y] : c.water) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
        UNITINFO* transport = place(c.transportType, kKitRed, 6, 6);
        std::vector<UNITINFO*> cargo;
        for (int32_t type : c.cargo) cargo.push_back(stow(transport, type));
        OpenTransportActivateMenu(transport);
        ASSERT_NE(gTransportActivateMenu, nullptr);
        EXPECT_EQ(gTransportActivateMenu->countCargo(), int(cargo.size()));
        gTransportActivateMenu->handleKey(TransportActivateMenu::kCodeAll);
        std::vector<std::pair<int, int>> squares;
        for (size_t i = 0; i < cargo.size(); ++i) {
            const bool queued = IsQueuedForUnload(transport, cargo[i]);
            // A unit that is not queued may still hold old MoveTo values, so it is recorded as
            // (-1, -1) instead.
            squares.push_back(queued ? std::pair<int, int>{cargo[i]->MoveTo_grid_x, cargo[i]->MoveTo_grid_y}
                                     : std::pair<int, int>{-1, -1});
        }
        // Where two units of the same type may swap squares, the squares are compared as a sorted
        // list, so the row's wanted squares must be written in sorted order.
        if (!c.byUnit) std::sort(squares.begin(), squares.end());
        EXPECT_EQ(squares, c.want);
        EXPECT_EQ(transport->orders == ORDER_UNLOAD, c.ordered);
        CloseBuildMenus();
        for (UNITINFO* u : cargo) remove(u);
        // The list hangs on a plain pointer and is released by hand. If nothing was queued and the
        // pointer is null, the delete does nothing.
        delete transport->activation_list;
        transport->activation_list = nullptr;
        remove(transport);
    }
}

TEST_F(BuildMenus, ThePlacementMenuListsSixWaitingUnitsAndOpensOnlyForThem) {
    UNITINFO* transport = place(kSeaTransport, kKitRed, 6, 6);
    OpenTransportActivateMenu(transport);
    EXPECT_EQ(gTransportActivateMenu, nullptr) << "nothing carried";
    UNITINFO* queued = stow(transport, kTank);
    listForUnload(transport, queued, 5, 5);
    OpenTransportActivateMenu(transport);
    EXPECT_EQ(gTransportActivateMenu, nullptr) << "everything queued";
    std::vector<UNITINFO*> cargo;
    // Seven units are one more than the menu shows, so the first placement has a unit left over to
    // fill the gap.
    for (int i = 0; i < 7; ++i) cargo.push_back(stow(transport, kTank));
    OpenTransportActivateMenu(transport);
    ASSERT_NE(gTransportActivateMenu, nullptr);
    EXPECT_EQ(gTransportActivateMenu->countCargo(), TransportActivateMenu::kMostCargo);
    // The first unit is remembered now, because placing it moves the others up.
    UNITINFO* first = gTransportActivateMenu->cargo(0);
    // Placing them one by one: each click queues the selected unit and shows the next.
    gTransportActivateMenu->placeCargo(5, 6);
    EXPECT_TRUE(IsQueuedForUnload(transport, first));
    EXPECT_EQ(first->MoveTo_grid_x, 5);
    EXPECT_EQ(gTransportActivateMenu->countCargo(), TransportActivateMenu::kMostCargo) << "the seventh moves up";
    ASSERT_NE(gPlacementUnit.as<UNITINFO>(), nullptr);
    EXPECT_EQ(gPlacementUnit.as<UNITINFO>()->unit_type, kTank);
    // These six calls place the rest of the seven, on the squares from (1, 1) to (6, 1).
    for (int i = 1; i < 7; ++i) gTransportActivateMenu->placeCargo(int16_t(i), 1);
    EXPECT_EQ(gTransportActivateMenu->countCargo(), 0);
    // Keeping a reference to the last tape means that no new one can be given the same address, so
    // comparing pointers is a sound test.
    const SmartPointer lastTape = gPlacementUnit;
    gTransportActivateMenu->placeCargo(9, 9);  // no unit left: nothing
    EXPECT_EQ(gPlacementUnit.get(), lastTape.get()) << "the last placement starts no tape";
    // The eight are the unit queued at the start and the seven placed one by one; the extra click
    // at (9, 9) added nothing.
    EXPECT_EQ(transport->activation_list->count(), 8);
    CloseBuildMenus();
}

}  // namespace
