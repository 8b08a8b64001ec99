// The game as a player meets it, headless and on the virtual clock: the game's main in an
// empty folder holding only the generated data writes qel2.ini, starts up at the main menu,
// starts the custom game from the new-game menu, lets red buy its landing cargo in the
// purchase menu and choose its start square on the map (scripted clicks), plays rounds of
// red against the computer's green (scripted Enter keys end red's turns), leaves the game on
// Esc, leaves the main menu by Exit and ends through its exit handler with status 0. Two runs
// give the same world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "VRK/winmain.h"
#include "platform/sysdisplay.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "session/gameinput.h"
#include "session/gamemain.h"
#include "session/overlaycells.h"
#include "session/startup.h"
#include "VRK/window.h"
#include "world/actionmenu.h"
#include "world/orders.h"
#include "world/unittype.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "ui/modalloop.h"
#include "VRK/mouse.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/worldgen.h"
#include "world/worldmap.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanU = 0x16;
constexpr uint8_t kScanE = 0x12;
constexpr uint8_t kScanX = 0x2D;
constexpr int32_t kRoundsPlayed = 3;
constexpr uint32_t kKeyPeriodMs = 500;
/** The custom game's set-up pages (team set-up, world, options) that Enter passes. */
constexpr int kSetupPages = 3;

bool gHashWritten = false;
bool gLandingWritten = false;
bool gStartWritten = false;

/** Screen points of the purchase menu's buttons (its window covers the screen). */
struct Point {
    int32_t x, y;
};
constexpr Point kBuy{596, 415};
constexpr Point kDone{590, 461};
/** The clicks made in the purchase menu, the last one repeated (Done by default). */
std::vector<Point> gMenuClicks{kDone};
size_t gMenuClick = 0;
int gClickPhase = 0;

/** A modal window before the first turn: the purchase menu. */
bool purchaseMenuOpen() {
    return ModalLoopDepth() > 0 && (gGameState == kGameStateStarting || gGameState == kGameStateSetup);
}

/** One step of a click at the point (ClickStep); true once released. */
bool clickStep(Point p, int& phase) { return ClickStep(p.x, p.y, phase); }

/** A screen point over the main map view whose square takes a start location (the cursor's
 *  rule: a 3 x 3 block of plain land inside the map), searched from the view's centre out. */
bool startSquarePoint(Point* point) {
    const DrawTarget* r = GetLayoutRegion(kRegionMapView);
    if (!r || r->left < 0) return false;
    const int32_t cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2;
    constexpr int32_t kStep = 8;
    for (int32_t ring = 0; ring < 40; ++ring)
        for (int32_t dy = -ring; dy <= ring; ++dy)
            for (int32_t dx = -ring; dx <= ring; ++dx) {
                if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
                const int32_t x = cx + dx * kStep, y = cy + dy * kStep;
                int16_t sx = 0, sy = 0;
                if (x < r->left || x > r->right || y < r->top || y > r->bottom) continue;
                if (!PointerToMapSquare(x, y, kRegionMapView, &sx, &sy)) continue;
                if (sx < 1 || sy < 1 || sx + 3 > gMapWidth || sy + 3 > gMapHeight) continue;
                if (!CheckAreaTerrain(sx, sy, kTerrainLand, kTerrainKind8 | kTerrainKind16 | kTerrainKind32)) continue;
                *point = Point{x, y};
                return true;
            }
    return false;
}

/** Red's landing cargo and the credit it kept (its start record), once the game runs. */
void writeLanding() {
    std::ofstream out("landing.txt");
    const StartLocation& start = gStartLocations[0];
    for (int i = 0; i < start.cargo.count(); ++i) out << start.cargo.at<int32_t>(i) << " ";
    out << "gold " << start.gold << "\n";
    gLandingWritten = true;
}

/** The first turn's view (zoom, tilt) and the units red and green landed with. */
void writeStart() {
    int units[2] = {};
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team < 2) ++units[unit->team];
    std::ofstream("start.txt") << gMainView.zoom << " " << gMainView.tilt << " " << units[0] << " " << units[1] << "\n";
    gStartWritten = true;
}

/** A layout region's pixels in the frame on the display: how many there are, how many show
 *  a colour of the world's terrain tiles (through any of the fog and range shadings), and
 *  how many different terrain colours they show; written to the file. */
void writeMapFrame(int region = kRegionMapView, const char* file = "frame.txt") {
    const std::vector<uint16_t> frame = sysDisplayReadback();
    std::vector<bool> terrain(65536, false);
    for (const uint16_t* table : {ShadeNeutral(), ShadeSeenBefore(), ShadeNeverSeen(), ShadeRangeInSight(),
                                  ShadeRangeSeenBefore(), ShadeRangeNeverSeen()})
        for (uint8_t texel : gTileImages) terrain[table[texel]] = true;
    const DrawTarget* r = GetLayoutRegion(region);
    int64_t total = 0, onTerrain = 0;
    std::vector<bool> seen(65536, false);
    int distinct = 0;
    for (int32_t y = r->top; y <= r->bottom && y < 480; ++y)
        for (int32_t x = r->left; x <= r->right && x < 640; ++x) {
            const uint16_t pixel = frame[size_t(y) * 640 + x];
            ++total;
            if (!terrain[pixel]) continue;
            ++onTerrain;
            if (!seen[pixel]) seen[pixel] = true, ++distinct;
        }
    std::ofstream(file) << total << " " << onTerrain << " " << distinct << "\n";
}

/** Runs on the main thread as the virtual clock moves: in the menus N (the new-game menu)
 *  and U (its custom game, with an Enter for each of its set-up pages: red human and green
 *  computer on the team set-up page, world 0, the options as they are) take turns; the purchase menu takes its clicks and the map a click
 *  on the start square; in the game Enter ends red's turn; once the rounds
 *  are played the world's hash is written and Esc leaves the game (the first one drops the
 *  selected unit, the next asks to quit, and Enter confirms); E then leaves the main menu and
 *  passes the closing pictures. */
void scriptedKeys(void*) {
    static bool newGameNext = true;
    if (purchaseMenuOpen()) {
        if (clickStep(gMenuClicks[std::min(gMenuClick, gMenuClicks.size() - 1)], gClickPhase)) ++gMenuClick;
        return;
    }
    // The start-location choice: the pointer moved onto a land square of the map, then a
    // press and its release in one step (a button seen held makes the input repeat its press
    // without letting the virtual clock move).
    if (gGameState == kGameStateSetup) {
        static Point start;
        static bool moved = false;
        if (!moved) {
            if (!startSquarePoint(&start)) return;  // the map is not up yet
            int phase = 0;
            clickStep(start, phase);
            moved = true;
        } else {
            for (int phase = 1; phase != 0;) clickStep(start, phase);
            moved = false;
        }
        return;
    }
    if (!gStartWritten && gGameState == kGameStateTurnInPlay) {
        writeStart();
        writeMapFrame();
    }
    // Once the menu was left the landing is there (before, the start-up may read as a turn).
    if (!gLandingWritten && gMenuClick > 0 && gGameState == kGameStateTurnInPlay) writeLanding();
    uint8_t key = kScanEnter;
    const bool inGame = gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded;
    if (gHashWritten) {
        // The first Esc of a game drops the selected unit, the next asks "OK to quit to Main
        // Menu?", which Enter answers.
        key = ModalLoopDepth() > 0 ? kScanEnter : inGame ? kScanEsc : kScanE;
    } else if (gGameState == kGameStateLeaving) {
        key = newGameNext ? kScanN : kScanU;
        if (!newGameNext) {
            sysInjectKey(key, true);
            sysInjectKey(key, false);
            for (int page = 1; page < kSetupPages; ++page) {
                sysInjectKey(kScanEnter, true);
                sysInjectKey(kScanEnter, false);
            }
            key = kScanEnter;
        }
        newGameNext = !newGameNext;
    } else if (gTurnNumber > kRoundsPlayed) {
        const uint64_t hash = WorldStateHash("world.bin");
        std::ofstream("hash.txt") << hash << "\n";
        gHashWritten = true;
        key = kScanEsc;
    }
    sysInjectKey(key, true);
    sysInjectKey(key, false);
}

/** The centre of a panel button's region on the screen. */
Point panelButtonPoint(int row) {
    const DrawTarget* r = GetLayoutRegion(gPanelButtons[row].region);
    return r ? Point{(r->left + r->right) / 2, (r->top + r->bottom) / 2} : Point{-1, -1};
}

/** The game of scriptedKeys, with the spy cam tried in red's first turn: a click on SpyCam
 *  shows the spy-cam controls, a click on Area adds a location camera, and once it is
 *  drawn the spy-cam window's pixels are written to "spycam.txt". */
void spyCamKeys(void* data) {
    static int stage = 0;
    static int phase = 0;
    if (stage < 3 && gStartWritten && gGameState == kGameStateTurnInPlay) {
        // The pointer moves in one step, the press and its release come in the next (a
        // button seen held on the game screen repeats its press without the clock moving).
        if (stage < 2) {
            const Point button = panelButtonPoint(stage == 0 ? kRowSpyCamDisplay : kRowSpyCamArea);
            if (phase == 0) {
                clickStep(button, phase);
                return;
            }
            while (phase != 0) clickStep(button, phase);
            ++stage;
        } else {
            writeMapFrame(kPanelWindowRegions[kPanelWindowSpyCam], "spycam.txt");
            std::ofstream("spycam.txt", std::ios::app) << int(gSpyCamShown) << "\n";
            stage = 3;
        }
        return;
    }
    scriptedKeys(data);
}

/** A key pressed and released. */
void tapKey(uint8_t key) {
    sysInjectKey(key, true);
    sysInjectKey(key, false);
}

/** Red's first unit in the list with the type flag (or without it), still in the game. */
UNITINFO* redUnit(const SmartList& list, uint32_t flag, bool with) {
    for (ListNode* node = list.head(); node; node = node->nextNode())
        if (auto* unit = node->item.as<UNITINFO>();
            unit && unit->team == 0 && unit->hits > 0 && ((unit->flags & flag) != 0) == with)
            return unit;
    return nullptr;
}

bool unitInGame(const UNITINFO* unit) {
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (node->item.get() == unit) return true;
    return false;
}

/** The game of scriptedKeys, with red's first turn used on the game screen's own commands,
 *  each result a line of "screen.txt": a building selected and X pressed opens the
 *  self-destruct dialog, whose Esc leaves the building as it was ("cancel <exploding>"); X
 *  again, Enter arms it and Enter confirms ("armed <exploding>"), and the building detonates,
 *  taking the selection, its action menu and panel windows with it ("gone <in game>
 *  <selected> <menu buttons>"); a mobile unit selected and the Reports button clicked opens
 *  its status screen, which Esc closes ("reports <opened> <closed>"); Done on it marks it
 *  done for the turn ("done <skipped>"). */
void screenCommandKeys(void* data) {
    static int stage = 0;
    static int phase = 0;
    static SmartPointer unit;
    static bool opened = false;
    if (!gStartWritten || gGameState != kGameStateTurnInPlay || stage > 9) {
        if (stage == 0 || stage > 9) scriptedKeys(data);
        return;
    }
    std::ofstream out("screen.txt", std::ios::app);
    auto* u = unit.as<UNITINFO>();
    switch (stage) {
    case 0:  // a building of red's selected; X asks the dialog
        unit = redUnit(gBuildingUnits, kStationary, true);
        if (unit.isNull()) return;
        SelectUnit(unit.as<UNITINFO>());
        tapKey(kScanX);
        ++stage;
        return;
    case 1:
        if (ModalLoopDepth() == 0) return;
        tapKey(kScanEsc);
        ++stage;
        return;
    case 2:
        if (ModalLoopDepth() > 0) return;
        out << "cancel " << int(u->orders == ORDER_EXPLODE) << "\n";
        SelectUnit(u);
        tapKey(kScanX);
        ++stage;
        return;
    case 3:  // the dialog again: Enter arms, and once the switch is up Enter confirms
        if (ModalLoopDepth() == 0) return;
        tapKey(kScanEnter);
        ++stage;
        return;
    case 4:
        tapKey(kScanEnter);
        ++stage;
        return;
    case 5:
        if (ModalLoopDepth() > 0) return;
        out << "armed " << int(u->orders == ORDER_EXPLODE || !unitInGame(u)) << "\n";
        ++stage;
        return;
    case 6:  // the detonation ends the selection
        if (unitInGame(u) && u->hits > 0) return;
        out << "gone " << int(unitInGame(u)) << " " << int(gSelectedUnit.isNotNull()) << " "
            << int(gUnitActionMenu.button_count) << "\n";
        unit = redUnit(gMobileUnits, kStationary, false);
        if (unit.isNull()) return;
        SelectUnit(unit.as<UNITINFO>());
        ++stage;
        return;
    case 7: {  // Reports over the selected unit
        const Point button = panelButtonPoint(6);
        if (phase == 0) {
            clickStep(button, phase);
            return;
        }
        while (phase != 0) clickStep(button, phase);
        ++stage;
        return;
    }
    case 8:
        opened = ModalLoopDepth() > 0;
        if (opened) tapKey(kScanEsc);
        ++stage;
        return;
    case 9:
        if (ModalLoopDepth() > 0) return;
        out << "reports " << int(opened) << " 1\n";
        SelectUnit(u);
        DispatchGameCode(1012);
        out << "done " << int((u->status & kStatusSkipped) != 0) << "\n";
        unit.release();
        ++stage;
        return;
    }
}

/** Plays one game in a child process in the folder, clicking the purchase menu's buttons
 *  (the last one repeated); its exit status. */
int playInChild(const std::string& folder, std::vector<Point> menuClicks = {kDone}) {
    return RunGameInChild(folder, kKeyPeriodMs, scriptedKeys, [&] { gMenuClicks = std::move(menuClicks); });
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(GameSession, PlaysRoundsAgainstTheComputerAndEndsNormally) {
    ScratchDir first, second;
    ASSERT_EQ(playInChild(first.path()), 0);
    EXPECT_TRUE(fs::exists(first.path() + "/qel2.ini"));  // written from the defaults
    const std::string hash = readFile(first.path() + "/hash.txt");
    EXPECT_FALSE(hash.empty()) << "the rounds were not played";
    // The view zoomed in on red's start; both teams landed with their bases and cargo.
    std::istringstream start(readFile(first.path() + "/start.txt"));
    int32_t zoom = 0, tilt = 0, red = 0, green = 0;
    start >> zoom >> tilt >> red >> green;
    EXPECT_EQ(zoom, 32);
    EXPECT_EQ(tilt, 22);
    EXPECT_GT(red, 2);
    EXPECT_GT(green, 2);
    // The first turn's frame shows the map: the main view is covered by the world's terrain.
    std::istringstream frame(readFile(first.path() + "/frame.txt"));
    int64_t pixels = 0, onTerrain = 0;
    int32_t colours = 0;
    frame >> pixels >> onTerrain >> colours;
    EXPECT_GT(pixels, 100000);
    EXPECT_GT(onTerrain, pixels / 2) << "of " << pixels << " view pixels";
    EXPECT_GT(colours, 16);
    ASSERT_EQ(playInChild(second.path()), 0);
    EXPECT_EQ(readFile(second.path() + "/hash.txt"), hash);  // the same world both times
}

TEST(GameSession, TheSpyCamButtonsShowALocationCameraOfTheMap) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kKeyPeriodMs, spyCamKeys, [] { gMenuClicks = {kDone}; }), 0);
    std::ifstream in(folder.path() + "/spycam.txt");
    int64_t pixels = 0, onTerrain = 0;
    int32_t colours = 0, shown = 0;
    in >> pixels >> onTerrain >> colours >> shown;
    EXPECT_EQ(shown, 1);
    EXPECT_GT(pixels, 1000);
    EXPECT_GT(onTerrain, pixels / 2) << "of " << pixels << " spy-cam pixels";
    EXPECT_GT(colours, 2) << "the grass round the start has few colours";
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(GameSession, SelfDestructReportsAndDoneWorkOnTheGameScreen) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kKeyPeriodMs, screenCommandKeys, [] { gMenuClicks = {kDone}; }), 0);
    const std::vector<std::string> expected{"cancel 0", "armed 1", "gone 0 0 0", "reports 1 1", "done 1"};
    EXPECT_EQ(readLines(folder.path() + "/screen.txt"), expected);
}

/** At the main menu, the version line drawn over region 0 as the loading screen draws it
 *  (the loading picture itself is up only while no clock moves), the foot of the frame read
 *  back: how many pixels of the line's rows show its white, and where they lie, go to
 *  "version.txt"; then the game is left as scriptedKeys leaves it. */
void versionLineKeys(void* data) {
    static bool written = false;
    if (!written && gGameState == kGameStateLeaving) {
        written = true;
        DrawVersionBanner(GetLayoutRegion(0));
        const std::vector<uint16_t> frame = sysDisplayReadback();
        const uint16_t white = uint16_t(windowStandardColor(kRgb555White));
        int lit = 0, left = 640, right = 0;
        for (int y = 480 - 14; y < 480 && frame.size() >= 640u * 480u; ++y)
            for (int x = 0; x < 640; ++x)
                if (frame[size_t(y) * 640 + x] == white) ++lit, left = std::min(left, x), right = std::max(right, x);
        std::ofstream("version.txt") << lit << " " << left << " " << right << "\n";
        gHashWritten = true;  // straight out again
        return;
    }
    scriptedKeys(data);
}

TEST(GameSession, TheVersionLineStandsAtTheFootOfTheScreen) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kKeyPeriodMs, versionLineKeys), 0);
    std::istringstream in(readFile(folder.path() + "/version.txt"));
    int lit = 0, left = 0, right = 0;
    in >> lit >> left >> right;
    EXPECT_GT(lit, 20) << "no version line at the foot of the screen";
    EXPECT_LT(std::abs((left + right) / 2 - 320), 16) << "centred";
}

TEST(GameSession, TheUnitsBoughtInThePurchaseMenuBecomeTheLandingCargo) {
    ScratchDir folder;
    ASSERT_EQ(playInChild(folder.path(), {kBuy, kBuy, kDone}), 0);
    std::ifstream in(folder.path() + "/landing.txt");
    std::string landing;
    std::getline(in, landing);
    // The two free units, two Constructors at 12 gold each, and the 126 gold left of 150.
    EXPECT_EQ(landing, "36 45 36 36 gold 126");
}

}  // namespace
