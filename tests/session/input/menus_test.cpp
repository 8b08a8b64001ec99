// The menus a player reaches from the map, headless: the selected unit clicked again, its
// action buttons and hot keys, the factory's modal menu, a constructor's side menu with its
// tape, a transport's placement menu, the name strip's rename field. Mouse and keys are
// injected through the platform; inside a modal menu a timer on the virtual clock acts for the
// player.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "core/resources.h"
#include "media/soundmanager.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "session/input/actioncursor.h"
#include "session/input/gameinput.h"
#include "session/game/roundloop.h"
#include "session/screen/unitinfo.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/input/inputkit.h"
#include "tests/support/testpaths.h"
#include "tests/world/messagekit.h"
#include "ui/buildmenu.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "ui/modalloop.h"
#include "ui/transportmenu.h"
#include "ui/unitactionmenu.h"
#include "world/actionmenu.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitavailability.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

constexpr uint8_t kScanB = 0x30, kScanI = 0x17, kScanO = 0x18, kScanEnter = 0x1C, kScanEsc = 0x01;
constexpr int32_t kSideMenuRowHeight = 80;
constexpr uint32_t kScriptPeriodMs = 20;
constexpr int32_t kRegionEndTurn = 3;
constexpr int32_t kRegionMenuList = 2;
constexpr int32_t kRegionNameStrip = 7;

/** The Factory Menu's buttons (their up picture and place in the full-screen menu) and its
 *  list's second row. */
struct MenuButton {
    int32_t picture;
    int32_t x, y;
};
constexpr MenuButton kFactoryBuild{927, 316, 439};
constexpr MenuButton kFactoryRate2{921, 258, 365};
constexpr MenuButton kFactoryDone{931, 551, 451};

/** What the player does inside a modal menu, on a timer of the virtual clock (the menu's idle
 *  passes move the clock): once a menu is up, each click is a move to its screen point, a
 *  press and a release, one per tick; then the key is tapped. What the test wants to know
 *  meanwhile it reads in its probe, which runs at every tick inside the menu. */
class MenuScript {
public:
    struct Point {
        int32_t x, y;
    };
    MenuScript(std::vector<Point> clicks, uint8_t lastKey, std::function<void()> probe = nullptr)
        : fClicks(std::move(clicks)), fKey(lastKey), fProbe(std::move(probe)) {
        fId = sysTimerStart(kScriptPeriodMs, &MenuScript::run, this);
    }
    ~MenuScript() { sysTimerStop(fId); }
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;
    /** Whether every click and the key were given. */
    bool done() const { return fStep > 3 * fClicks.size(); }

private:
    static void run(void* self) { static_cast<MenuScript*>(self)->step(); }
    void step() {
        if (ModalLoopDepth() == 0 || done()) return;
        if (fProbe) fProbe();
        const size_t click = fStep / 3;
        if (click == fClicks.size()) {
            sysInjectKey(fKey, true);
            sysInjectKey(fKey, false);
        } else if (fStep % 3 == 0) {
            int32_t x = 0, y = 0;
            mouseGetPosition(&x, &y);
            sysInjectMouseMotion(fClicks[click].x - x, fClicks[click].y - y);
        } else {
            sysInjectMouseButton(0, fStep % 3 == 1);
        }
        ++fStep;
    }
    std::vector<Point> fClicks;
    uint8_t fKey;
    std::function<void()> fProbe;
    size_t fStep = 0;
    int fId = 0;
};

class GameMenusTest : public PlayKit {
protected:
    void SetUp() override {
        PlayKit::SetUp();
        // The generated data set's pictures: the menus' backgrounds, buttons and rows.
        std::filesystem::copy_file(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/qel2.res", "qel2.res",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(InitResources(), kResourceOk);
        ClearShownMessages();
    }
    void TearDown() override {
        CloseUnitActionMenu(1, 1);
        CloseBuildMenus();
        CloseUnitRename();
        gControlPanel.hide();  // the panel's buttons go before the library
        ClearShownMessages();
        gSoundManager.stopAll();  // no sample outlives the sound output the kit releases
        PlayKit::TearDown();
    }
    /** A unit of red seen by red, full of hits. */
    UNITINFO* own(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kKitRed, x, y);
        unit->hits = unit->max_hits > 0 ? unit->max_hits : 10;
        unit->visible_to[kKitRed] = 1;
        return unit;
    }
    /** A unit of the type carried inside the carrier. */
    UNITINFO* stow(UNITINFO* carrier, int32_t type) {
        UNITINFO* cargo = place(type, carrier->team, carrier->grid_x, carrier->grid_y);
        gUnitsBySquare.removeUnit(cargo);
        cargo->status |= kStatusOffMap;
        cargo->parent_unit = carrier;
        carrier->storage = int16_t(carrier->storage + 1);
        return cargo;
    }
    /** The game screen's panel as a game starts it (layout 0 with its buttons, windows and
     *  name strip), the main view set again over its map region. */
    static void buildPanel() {
        gControlPanel.switchLayout(0);
        setMainView(16, 0, kSide * 32, kSide * 32);
    }
    /** The pointer to the unit's square and a click there: the unit selected. */
    static void selectByClick(UNITINFO* unit) {
        pointAt(unit->grid_x, unit->grid_y);
        steps(1);
        click();
        ASSERT_EQ(gSelectedUnit.get(), unit);
    }
    /** The selected unit clicked again: its menus open. */
    static void openMenusOf(UNITINFO* unit) {
        selectByClick(unit);
        click();
    }
    /** The centre of the open action menu's button whose label begins with the key; false
     *  without one. */
    static bool actionButton(char key, int32_t* x, int32_t* y) {
        for (int i = 0; i < gUnitActionPopup.count; ++i) {
            const char* label = gUnitActionMenu.button_labels[i];
            if (!label || label[0] != key || !gUnitActionPopup.buttons[i]) continue;
            const Rect r = gUnitActionPopup.buttons[i]->getRect();
            *x = (r.left + r.right) / 2;
            *y = (r.top + r.bottom) / 2;
            return true;
        }
        return false;
    }
    /** The centre of a menu button, from its picture's size. */
    static MenuScript::Point centreOf(const MenuButton& b) {
        const ImageResource* face = GetImageResource(b.picture);
        return face ? MenuScript::Point{b.x + face->width / 2, b.y + face->height / 2} : MenuScript::Point{b.x, b.y};
    }
    static constexpr MenuScript::Point kFactorySecondRow{540, 75 + 32 + 16};
    static void setTurns(int32_t type, int16_t turns) { GetUnitValues(gTeams[kKitRed], type)->turns = turns; }
    /** Red's turn start for its buildings: the units built in it, by type. */
    static int builtInOneTurn(int32_t type) {
        int16_t counters[kUnitTypeCount] = {};
        ProcessTeamBuildTurn(kKitRed, gBuildingUnits, counters);
        return counters[type];
    }
};

TEST_F(GameMenusTest, TheMenusPicturesAreInTheDataSet) {
    struct Range {
        int32_t first, last;
    };
    // The pictures the menus' tables name (the Factory Menu's and the purchase menu's
    // button ranges have unused numbers between them).
    const Range ranges[] = {
        {3347, 3348}, {1433, 1448}, {3420, 3420}, {919, 940},   {945, 945},   {947, 947},   {949, 952},
        {729, 730},   {3424, 3424}, {1046, 1047}, {1671, 1683}, {1718, 1721}, {1534, 1539}, {3425, 3425},
        {1048, 1057}, {1062, 1069}, {1084, 1084}, {3429, 3430}, {1085, 1154}, {1208, 1208},
    };
    for (const Range& r : ranges)
        for (int32_t id = r.first; id <= r.last; ++id) EXPECT_TRUE(ResourcePresent(id)) << id;
}

TEST_F(GameMenusTest, TheFactorysBuildButtonPlansTwoTypesAndTheFirstIsBuiltAfterTheTurnsShown) {
    UNITINFO* factory = own(kKitFactory, 2, 2);
    TeamComplex(kKitRed)->material.storage = 20000 * ResourceLedger::kStorageUnit;
    const SmartArray buildable = BuildableTypes(factory->unit_type);
    ASSERT_GE(buildable.count(), 2);
    const int32_t first = buildable.at<int32_t>(0), second = buildable.at<int32_t>(1);
    setTurns(first, 5);
    const int number = gTeams[kKitRed].next_unit_number[first];
    selectByClick(factory);
    ASSERT_TRUE(IsUnitActionMenuOpen()) << "a selected factory shows its actions at once";
    int32_t x = 0, y = 0;
    ASSERT_TRUE(actionButton('B', &x, &y));
    pointAtScreen(x, y);
    steps(1);
    // In the Factory Menu: Build (the first row's type), the second row, Build, X2, Done.
    MenuScript script({centreOf(kFactoryBuild), kFactorySecondRow, centreOf(kFactoryBuild), centreOf(kFactoryRate2),
                       centreOf(kFactoryDone)},
                      kScanEsc);
    click();  // the release runs the button: the menu opens, is worked and closes
    EXPECT_EQ(ModalLoopDepth(), 0);
    EXPECT_FALSE(IsUnitActionMenuOpen());
    ASSERT_EQ(factory->build_list.count(), 2);
    EXPECT_EQ(factory->build_list.at<BuildListEntry>(0).type, first);
    EXPECT_EQ(factory->build_list.at<BuildListEntry>(1).type, second);
    EXPECT_EQ(factory->build_rate, 2);
    EXPECT_EQ(factory->orders, ORDER_BUILD);
    // 5 turns at rate 2.
    const std::string shown = std::string(gUnitTypes[first].singularName) + " " + std::to_string(number) +
                              " will be available in 3 turns.";
    ASSERT_FALSE(LoggedTexts().empty());
    EXPECT_EQ(LoggedTexts().back(), shown);
    runWorld(5);  // the factory takes up its order
    EXPECT_EQ(builtInOneTurn(first), 0);
    EXPECT_EQ(builtInOneTurn(first), 0);
    EXPECT_EQ(builtInOneTurn(first), 1) << "built in the third turn";
}

TEST_F(GameMenusTest, APanelClickDuringTheFactoryMenuChangesNothing) {
    buildPanel();
    UNITINFO* factory = own(kKitFactory, 2, 2);
    selectByClick(factory);
    ASSERT_TRUE(gPanelButtons[kRowEndTurn].button);
    const DrawTarget* endTurn = GetLayoutRegion(kRegionEndTurn);
    ASSERT_TRUE(endTurn && endTurn->left != -1);
    const uint8_t description = gShowDescription;
    bool panelEnabledInMenu = false;
    int probes = 0;
    // The End Turn button's place clicked, then Esc; the panel looked at meanwhile.
    MenuScript script({{(endTurn->left + endTurn->right) / 2, (endTurn->top + endTurn->bottom) / 2}}, kScanEsc, [&] {
        panelEnabledInMenu = panelEnabledInMenu || gControlPanel.buttonsEnabled != 0;
        ++probes;
    });
    tap(kScanB);  // the factory's hot key opens the menu, which runs until Esc
    EXPECT_TRUE(script.done()) << "the menu stayed open for the click";
    EXPECT_EQ(probes, 4);
    EXPECT_FALSE(panelEnabledInMenu) << "the menu's loop disables the panel's buttons";
    EXPECT_EQ(gTeams[kKitRed].turn_ended, 0);
    EXPECT_EQ(gShowDescription, description) << "no panel code reached the menu's toggles";
    EXPECT_EQ(factory->build_list.count(), 0);
    EXPECT_EQ(factory->orders, ORDER_AWAIT);
    EXPECT_NE(gControlPanel.buttonsEnabled, 0) << "enabled again after the menu";
}

TEST_F(GameMenusTest, AConstructorsSideMenuGivesATapeWhoseClickMarksTheSiteAndPlansTheBuild) {
    UNITINFO* constructor = own(kConstructor, 1, 1);
    openMenusOf(constructor);
    ASSERT_NE(gMobileBuildMenu, nullptr) << "the selected constructor clicked again";
    // Its action buttons beside it go first (they would lie over the small map).
    ASSERT_TRUE(IsUnitActionMenuOpen());
    tap(kScanEsc);
    EXPECT_FALSE(IsUnitActionMenuOpen());
    ASSERT_NE(gMobileBuildMenu, nullptr) << "Esc closes the action menu first";
    const DrawTarget* list = GetLayoutRegion(kRegionMenuList);
    ASSERT_TRUE(list && list->left != -1);
    // A row whose building needs no deposit under it; over it its unit's name is on the
    // panel.
    int32_t rowX = list->left + 10, rowY = -1, type = -1;
    for (int row = 0; row < 4 && rowY < 0; ++row) {
        const int32_t y = list->top + 10 + row * kSideMenuRowHeight;
        const int32_t t = BuildMenuTypeAt(rowX, y);
        if (t >= 0 && t != kMiningStation && t != kMaterialHarvester && t != kGoldMiningStation && t != kGoldHarvester) {
            rowY = y;
            type = t;
        }
    }
    ASSERT_GE(type, 0);
    ResetFakeSessionParts();
    pointAtScreen(rowX, rowY);
    steps(1);
    // Named on info line 2, numbered as the team's next one.
    EXPECT_EQ(gGameInput.listRowName.rfind("Mk I " + std::string(gUnitTypes[type].singularName) + " ", 0), 0u)
        << gGameInput.listRowName;
    {
        // A right click on the row shows its unit's status screen, until Enter.
        bool shown = false;
        MenuScript script({}, kScanEnter, [&] { shown = true; });
        click(1);
        EXPECT_TRUE(shown) << "the status screen ran";
        EXPECT_TRUE(gPlacementUnit.isNull()) << "the right click chose nothing";
    }
    click();
    auto* tape = gPlacementUnit.as<UNITINFO>();
    ASSERT_NE(tape, nullptr) << "the chosen row's tape";
    EXPECT_EQ(tape->unit_type, type);
    const int markers = gBuildMarkers.count();
    pointAt(5, 5);
    steps(1);
    EXPECT_EQ(gGameInput.cursorKind, kCursorPlace);
    click();
    ASSERT_EQ(gBuildMarkers.count(), markers + 1);
    const auto* marker = gBuildMarkers.tail()->item.as<UNITINFO>();
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(constructor->build_list.count(), 1);
    const BuildListEntry& entry = constructor->build_list.at<BuildListEntry>(0);
    EXPECT_EQ(entry.type, type);
    EXPECT_EQ(entry.site, PackSquare(marker->grid_x, marker->grid_y));
    EXPECT_EQ(constructor->orders, ORDER_BUILD);
}

TEST_F(GameMenusTest, ATransportsAllPutsItsCargoOutAndClosesItsMenu) {
    UNITINFO* transport = own(kAirTransport, 4, 4);
    UNITINFO* first = stow(transport, kTank);
    UNITINFO* second = stow(transport, kTank);
    openMenusOf(transport);
    ASSERT_NE(gTransportActivateMenu, nullptr) << "the selected transport clicked again";
    EXPECT_EQ(TransportMenuCargoCount(), 2);
    const Rect all = gTransportActivateMenu->allButton()->getRect();
    pointAtScreen(gTransportActivateMenu->x() + (all.left + all.right) / 2,
                  gTransportActivateMenu->y() + (all.top + all.bottom) / 2);
    steps(1);
    click();
    EXPECT_EQ(gTransportActivateMenu, nullptr) << "nothing left to place";
    EXPECT_TRUE(IsQueuedForUnload(transport, first));
    EXPECT_TRUE(IsQueuedForUnload(transport, second));
    EXPECT_EQ(transport->orders, ORDER_UNLOAD);
    delete transport->activation_list;
    transport->activation_list = nullptr;
}

TEST_F(GameMenusTest, TheStatusScreenOpensOnInfoAndOnARightClickOnASelectedForeignUnit) {
    UNITINFO* tank = this->tank(2, 2);
    UNITINFO* foreign = place(kTank, kKitGreen, 5, 5);
    foreign->hits = 10;
    foreign->visible_to[kKitRed] = 1;
    selectByClick(tank);
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"I on the selected unit", [] { tap(kScanI); }},
        {"a right click on the selected foreign unit",
         [&] {
             tap(kScanEsc);  // nothing selected: a click on the foreign unit selects it
             selectByClick(foreign);
             click(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t shownType = -1;
        MenuScript script({}, kScanEnter, [&] { shownType = gSelectedUnit.as<UNITINFO>()->unit_type; });
        c.act();
        EXPECT_EQ(shownType, kTank) << "the status screen ran until Enter";
        EXPECT_EQ(ModalLoopDepth(), 0);
    }
    EXPECT_EQ(gTeams[kKitRed].turn_ended, 0) << "the screen took the Enter";
}

TEST_F(GameMenusTest, TheNameStripRenamesTheSelectedUnitAndEscKeepsTheOldName) {
    buildPanel();
    UNITINFO* tank = this->tank(3, 3);
    selectByClick(tank);
    const std::string before = tank->getName();
    ASSERT_TRUE(gControlPanel.nameStrip);
    // The strip lies along the top of the unit window's region.
    const DrawTarget* strip = GetLayoutRegion(kRegionNameStrip);
    const auto renameWith = [&](uint8_t last) {
        pointAtScreen(strip->left + 10, strip->top + 2);
        steps(1);
        click();
        ASSERT_NE(UnitRenameField(), nullptr) << "the strip opens the field";
        for (uint8_t scan : {kScanB, kScanO, kScanB, last}) tap(scan);
    };
    renameWith(kScanEsc);
    EXPECT_EQ(UnitRenameField(), nullptr);
    EXPECT_EQ(tank->getName(), before);
    EXPECT_EQ(gSelectedUnit.get(), tank) << "the field took the Esc";
    renameWith(kScanEnter);
    EXPECT_EQ(UnitRenameField(), nullptr);
    EXPECT_EQ(tank->getName(), "bob");
    EXPECT_EQ(gTeams[kKitRed].turn_ended, 0) << "the field took the Enter";
    // A field left open closes unrenamed when another unit is selected.
    UNITINFO* other = this->tank(6, 6);
    pointAtScreen(strip->left + 10, strip->top + 2);
    steps(1);
    click();
    ASSERT_NE(UnitRenameField(), nullptr);
    selectByClick(other);
    EXPECT_EQ(UnitRenameField(), nullptr);
    EXPECT_EQ(tank->getName(), "bob");
}

}  // namespace
