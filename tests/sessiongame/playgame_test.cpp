// The game as a player meets it, headless and on the virtual clock: the game's main in an
// empty folder holding only the generated data writes qel2.ini, starts up at the main menu,
// starts the custom game from the new-game menu, lets red buy its landing cargo in the
// purchase menu and choose its start square on the map (scripted clicks), plays rounds of
// red against the computer's green (scripted Enter keys end red's turns), leaves the game on
// Esc, leaves the main menu by Exit and ends through its exit handler with status 0. Two runs
// give the same world. A longer game has green attack red's Mining Station with a force the
// test gives it: the attack gathers, closes in and engages, and the Tanks in reach fire until
// the station is destroyed. A game left to green shows it building its base with its landing
// builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <vector>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "VRK/winmain.h"
#include "ai/attacktask.h"
#include "ai/buildingtask.h"
#include "ai/combatmaps.h"
#include "ai/createtasks.h"
#include "ai/killtask.h"
#include "ai/mapanalysis.h"
#include "ai/obstaclemaps.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/transporttasks.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "platform/sysdisplay.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "session/input/gameinput.h"
#include "session/game/gametimer.h"
#include "session/gamemain.h"
#include "session/mapview/overlaycells.h"
#include "session/game/savedgame.h"
#include "session/startup.h"
#include "VRK/font.h"
#include "VRK/window.h"
#include "world/actionmenu.h"
#include "world/computerplayer.h"
#include "world/orders.h"
#include "tests/ai/obstaclecheck.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "ui/buildmenu.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/modalloop.h"
#include "ui/movie.h"
#include "ui/unitpanels.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"
#include "VRK/mouse.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"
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
/** Rounds the computer start game plays. */
constexpr int32_t kComputerStartRounds = 40;
/** Rounds a game plays before it is left (a test may set more in its prepare). */
int32_t gRoundsPlayed = 3;
constexpr uint32_t kKeyPeriodMs = 500;
/** Real seconds before a scripted child is stopped. */
constexpr unsigned kRealSecondsLimit = 200;
/** The custom game's set-up pages (team set-up, world, options) that Enter passes. */
constexpr int kSetupPages = 3;

bool gHashWritten = false;
/** The run ends with the first game: once it is over (red lost, say) and the main menu is
 *  back, the game is left as after its rounds (the recorder wrote the hash as it went). */
bool gOneGame = false;
/** The step of the start-location choice whose frame is written to "setup.raw" (0: none). */
int gSetupFrameStep = 0;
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

bool startSquarePoint(Point* point) { return StartSquarePoint(&point->x, &point->y); }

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

/** The start-location prompt's popup: whether its lines fit inside it, and the panel's
 *  windows and buttons that cover any of it; written to "setup.txt". */
void writeSetupPopup() {
    std::ofstream out("setup.txt");
    const DrawTarget* popup = GetLayoutRegion(kRegionPopup);
    if (!gMessagePopupShown || !popup || popup->left < 0) {
        out << "no popup\n";
        return;
    }
    const Rect box{popup->left, popup->top, popup->left + MessagePopupWidth(), popup->top + MessagePopupHeight()};
    out << "popup" << (box.right <= 640 && box.bottom <= 480 ? " fits" : " cut");
    const auto overlaps = [&](const DrawTarget* r) {
        return r && r->left >= 0 && r->left <= box.right && r->right >= box.left && r->top <= box.bottom &&
               r->bottom >= box.top;
    };
    for (int n = 0; n < kPanelWindowCount; ++n)
        if (gControlPanel.windows[n].libraryWindow && overlaps(GetLayoutRegion(kPanelWindowRegions[n])))
            out << " window " << n;
    for (const PanelButtonRow& row : gPanelButtons)
        if (row.button && overlaps(GetLayoutRegion(row.region))) out << " button " << row.region;
    out << "\n";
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
        // The menu as it first shows, before any click: "purchase.raw".
        static bool purchaseFrameWritten = false;
        if (!purchaseFrameWritten && gMenuClick == 0 && gClickPhase == 0) {
            const std::vector<uint16_t> frame = sysDisplayReadback();
            std::ofstream("purchase.raw", std::ios::binary)
                .write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size() * 2));
            purchaseFrameWritten = true;
        }
        if (clickStep(gMenuClicks[std::min(gMenuClick, gMenuClicks.size() - 1)], gClickPhase)) ++gMenuClick;
        return;
    }
    // The start-location choice: the pointer moved onto a land square of the map, then a
    // press and its release in one step (a button seen held makes the input repeat its press
    // without letting the virtual clock move).
    if (gGameState == kGameStateSetup) {
        static Point start;
        static bool moved = false;
        static int setupSteps = 0;
        if (gSetupFrameStep > 0 && ++setupSteps == gSetupFrameStep) writeSetupPopup();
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
    if (gOneGame && gStartWritten && gGameState == kGameStateLeaving) gHashWritten = true;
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
    } else if (gTurnNumber > gRoundsPlayed) {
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

/** Green's force of the attack game: six Tanks placed beside its base on free land squares,
 *  searched ring by ring round the base's first building. */
std::vector<UNITINFO*> placeGreenForce() {
    std::vector<UNITINFO*> force;
    const UNITINFO* base = nullptr;
    for (ListNode* node = gBuildingUnits.head(); node && !base; node = node->nextNode())
        if (node->item.as<UNITINFO>()->team == 1) base = node->item.as<UNITINFO>();
    if (!base) return force;
    const int32_t types[] = {kTank, kTank, kTank, kTank, kTank, kTank};
    size_t next = 0;
    for (int ring = 2; ring < 12 && next < std::size(types); ++ring)
        for (int dy = -ring; dy <= ring && next < std::size(types); ++dy)
            for (int dx = -ring; dx <= ring && next < std::size(types); ++dx) {
                if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
                const int x = base->grid_x + dx, y = base->grid_y + dy;
                if (!IsOnMap(x, y) || !CanPlaceUnitAt(1, types[next], int16_t(x), int16_t(y), 0)) continue;
                SmartPointer unit = CreateUnit(types[next], 1, int16_t(x), int16_t(y), 0, 0, false);
                if (unit.isNull()) continue;
                force.push_back(unit.as<UNITINFO>());
                ++next;
            }
    return force;
}

/** Ends green's exploration (its scouts go idle): the games that watch green's base, start
 *  or one attack play against an idle red that green is not to find and overrun first, as
 *  its conquest of red's Mining Station would end the game early. */
void endGreensExploration() {
    if (gGameState != kGameStateTurnInPlay) return;
    WalkList(gTaskManager.tasks, [](SmartObject* item) {
        auto* task = static_cast<Task*>(item);
        if (task->team == 1 && task->getType() == kTaskExplore) task->finish();
        return false;
    });
}

/** The game of scriptedKeys over 25 rounds, in which green attacks red's Mining Station: in
 *  green's first turn (the first round in simultaneous play) the force is placed and an attack started on the station with the
 *  Tanks in its kill task, as the computer player's target choice will; each round then
 *  appends the attack's phase, the Tanks' mean step distance to the station, the station's
 *  hits (-1 once it is gone, the last row) and red's count of mining stations lost to
 *  "attack.txt"; the station gone, the world's hash is written and the game left. */
void attackKeys(void* data) {
    static SmartPointer attack;
    static std::vector<SmartPointer> tanks;
    static SmartPointer station;
    static int32_t round = -1;
    static bool stationGone = false;
    endGreensExploration();
    const bool greensTurn = gPlayMode != kPlayTurnBased || gTurnTeam == 1;
    if (!attack.isNull() || gGameState != kGameStateTurnInPlay || !greensTurn || gTurnNumber < 1 || gHashWritten) {
        const UNITINFO* target = station.as<UNITINFO>();
        // The row that finds the station gone is written at once: its loss can end red's game,
        // and a new game resets the counts.
        const bool gone = target && !stationGone && !gBuildingUnits.findNode(station.get());
        if (attack.isNotNull() && (gTurnNumber != round || gone) && !gHashWritten && !stationGone) {
            round = gTurnNumber;
            stationGone = gone;
            int32_t distance = 0;
            for (const SmartPointer& held : tanks)
                if (const UNITINFO* tank = held.as<UNITINFO>())
                    distance += StepDistance(tank->grid_x - target->grid_x, tank->grid_y - target->grid_y);
            std::ofstream("attack.txt", std::ios::app)
                << round << " " << attack.as<TaskAttack>()->phase << " " << distance / int32_t(std::max<size_t>(tanks.size(), 1))
                << " " << (stationGone ? -1 : int(target->hits)) << " "
                << gTeams[0].event_counts[kStatMiningStationsLost] << "\n";
            if (stationGone) gRoundsPlayed = 0;  // the run ends with the world of this moment
        }
        scriptedKeys(data);
        return;
    }
    for (ListNode* node = gBuildingUnits.head(); node && station.isNull(); node = node->nextNode())
        if (node->item.as<UNITINFO>()->team == 0 && node->item.as<UNITINFO>()->unit_type == kMiningStation)
            station = node->item.as<UNITINFO>();
    if (station.isNull()) return scriptedKeys(data);
    const std::vector<UNITINFO*> force = placeGreenForce();
    UNITINFO* target = station.as<UNITINFO>();
    target->combat_footprints[1].square = PackSquare(target->grid_x, target->grid_y);
    attack = new TaskAttack(target, 1, 7168);
    gTaskManager.addTask(attack.as<Task>());
    auto* kill = static_cast<TaskKillUnit*>(attack.as<TaskAttack>()->activeKillTasks.headItem());
    for (UNITINFO* unit : force) {
        if (unit->unit_type != kTank || !kill) continue;
        kill->addUnit(unit);
        tanks.push_back(unit);
    }
    round = gTurnNumber - 1;
    scriptedKeys(data);
}

/** Whether the unit stands on a factory of its own team. */
bool standsInOwnFactory(const UNITINFO* unit) {
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* plant = node->item.as<UNITINFO>();
        if (plant->team != unit->team || (plant->flags & (kConstructorUnit | kStationary)) != (kConstructorUnit | kStationary))
            continue;
        const int size = (plant->flags & kBuilding) ? 2 : 1;
        if (unit->grid_x >= plant->grid_x && unit->grid_x < plant->grid_x + size && unit->grid_y >= plant->grid_y &&
            unit->grid_y < plant->grid_y + size)
            return true;
    }
    return false;
}

/** The game of scriptedKeys with green left to itself: in green's first turn its strategy,
 *  clan, start square, whether the start's 4 x 4 block is land of one continent and its
 *  landing cargo go to "computer.txt"; each round appends the round, green's count of mobile
 *  units built, its mobile units standing on the map, its gold, the gold it spent, the
 *  attributes upgraded without a goal (of any round so far) and its mobile units that were
 *  not there at its first turn and stand outside its factories to "rounds.txt". */
void computerStartKeys(void* data) {
    static bool started = false;
    static int32_t round = -1;
    static std::set<std::pair<int, int>> goals;
    static std::set<uint16_t> landed;
    endGreensExploration();
    const bool greensTurn = gPlayMode != kPlayTurnBased || gTurnTeam == 1;
    if (!gHashWritten && gTurnNumber >= 1 && (started || (gGameState == kGameStateTurnInPlay && greensTurn))) {
        const TeamRecord& green = gTeams[1];
        if (!started) {
            started = true;
            const StartLocation& start = gStartLocations[1];
            MapByteGrid land;
            BuildLandGrid(land);
            int block = 0;
            if (land.contains(start.x, start.y) && land[start.x][start.y] == kLandGridLand) {
                Continent continent(&land, kFirstContinentNumber, PackSquare(start.x, start.y), false);
                block = continent.isStartSite(false, 1, start.x, start.y) ? 1 : 0;
            }
            std::ofstream out("computer.txt");
            out << gComputerPlayers[1].strategy << " " << int(green.clan) << " " << start.x << " " << start.y << " "
                << block;
            for (int i = 0; i < start.cargo.count(); ++i) out << " " << start.cargo.at<int32_t>(i);
            out << "\n";
            for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode())
                if (node->item.as<UNITINFO>()->team == 1) landed.insert(node->item.as<UNITINFO>()->id);
        }
        for (int type = 0; type < kUnitTypeCount; ++type)
            for (int attribute = 0; attribute < kUpgradeAttributeCount; ++attribute)
                if (green.upgrade_targets[type][attribute] > 0) goals.insert({type, attribute});
        if (gTurnNumber != round && green.catalogue) {
            round = gTurnNumber;
            int onMap = 0, producedOut = 0;
            for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                const bool mine = unit->team == 1 && !(unit->status & kStatusOffMap);
                onMap += mine;
                producedOut += mine && !landed.count(unit->id) && !standsInOwnFactory(unit);
            }
            int withoutGoal = 0;
            for (int type = 0; type < kUnitTypeCount; ++type) {
                const UnitValues* base = green.catalogue->baseValues(type);
                const UnitValues* current = green.catalogue->currentValues(type);
                if (!base || !current) continue;
                for (int attribute = 0; attribute < kUpgradeAttributeCount; ++attribute)
                    withoutGoal += current->attribute(attribute) > base->attribute(attribute) && !goals.count({type, attribute});
            }
            std::ofstream("rounds.txt", std::ios::app)
                << round << " " << green.event_counts[kStatMobileUnitsBuilt] << " " << onMap << " "
                << green.catalogue->gold << " " << green.gold_spent << " " << withoutGoal << " " << producedOut
                << "\n";
        }
    }
    scriptedKeys(data);
}

/** The rows of numbers of a file the game wrote, each of the given count. */
std::vector<std::vector<int32_t>> readRows(const std::string& path, size_t count) {
    std::ifstream in(path);
    std::vector<std::vector<int32_t>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<int32_t> row(count, 0);
        for (int32_t& value : row) fields >> value;
        rows.push_back(row);
    }
    return rows;
}

/** The game of scriptedKeys in which green attacks on its own: in green's first turn six
 *  Tanks are placed beside its base, nothing else; each round (and at once when red's Mining
 *  Station is gone) appends green's target team, its running attacks, the Tanks held by its
 *  attack on the station (-1 without one), the station's hits (-1 once gone, the last row)
 *  and red's count of mining stations lost to "own.txt". The station gone, the world's hash
 *  is written and the game left. */
void ownAttackKeys(void* data) {
    static bool placed = false, done = false;
    static int32_t round = -1;
    static SmartPointer station;
    const bool greensTurn = gPlayMode != kPlayTurnBased || gTurnTeam == 1;
    if (!placed && gGameState == kGameStateTurnInPlay && greensTurn && gTurnNumber >= 1 && !gHashWritten) {
        for (ListNode* node = gBuildingUnits.head(); node && station.isNull(); node = node->nextNode())
            if (node->item.as<UNITINFO>()->team == 0 && node->item.as<UNITINFO>()->unit_type == kMiningStation)
                station = node->item.as<UNITINFO>();
        placeGreenForce();
        placed = true;
    }
    if (placed && !done && !gHashWritten && station.isNotNull()) {
        const bool gone = !gBuildingUnits.findNode(station.get());
        if (gTurnNumber != round || gone) {
            round = gTurnNumber;
            done = gone;
            int attacks = 0;
            for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
                Task* task = node->item.as<Task>();
                attacks += task->team == 1 && task->getType() == kTaskAttack;
            }
            int tanks = -1;
            const UNITINFO* target = station.as<UNITINFO>();
            if (auto* raid = static_cast<TaskAttack*>(target->combat_footprints[1].attackTaskOf())) {
                tanks = 0;
                for (ListNode* node = raid->killTasks.head(); node; node = node->nextNode())
                    for (ListNode* unit = node->item.as<TaskKillUnit>()->recruits.head(); unit; unit = unit->nextNode())
                        tanks += unit->item.as<UNITINFO>()->unit_type == kTank;
            }
            std::ofstream("own.txt", std::ios::app)
                << round << " " << gComputerPlayers[1].targetTeam << " " << attacks << " " << tanks << " "
                << (gone ? -1 : int(target->hits)) << " " << gTeams[0].event_counts[kStatMiningStationsLost] << "\n";
            // The station's loss ends red's game: the run ends with the world of this moment
            // rather than play new games up to the round count.
            if (done) gRoundsPlayed = 0;
        }
    }
    scriptedKeys(data);
}

/** A step of a scripted first turn: true once it is done (the next runs on the next step). */
using Stage = std::function<bool()>;
std::vector<Stage> gStages;
size_t gStage = 0;

/** The game of scriptedKeys with the stages played in red's first turn, one a step. */
void stagedKeys(void* data) {
    if (gStage < gStages.size() && gStartWritten && gGameState == kGameStateTurnInPlay) {
        if (gStages[gStage]()) ++gStage;
        return;
    }
    scriptedKeys(data);
}

int playStagedInChild(const std::string& folder, std::function<std::vector<Stage>()> stages) {
    return RunGameInChild(folder, kKeyPeriodMs, stagedKeys, [&] {
        alarm(kRealSecondsLimit);  // a script that stalls the game ends it
        gMenuClicks = {kDone};
        gStages = stages();
    });
}

/** A stage that writes the frame on the display to "<name>.raw" (640 x 480 pixels). */
Stage frameStage(const std::string& name) {
    return [=] {
        const std::vector<uint16_t> frame = sysDisplayReadback();
        std::ofstream(name + ".raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size() * 2));
        return true;
    };
}

/** A frame that frameStage wrote. */
std::vector<uint16_t> readFrame(const std::string& path) {
    std::vector<uint16_t> frame(640 * 480);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size() * 2));
    return frame;
}

/** The pixels inside the rectangle (screen coordinates, inclusive) where two frames differ. */
int64_t framesDiffer(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, const Rect& r) {
    int64_t count = 0;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x) count += a[size_t(y) * 640 + x] != b[size_t(y) * 640 + x];
    return count;
}

/** A stage that clicks a panel button (the pointer moves in one step, the press and its
 *  release come in the next). */
Stage panelClickStage(int row) {
    return [row] {
        static int phase = 0;
        const Point button = panelButtonPoint(row);
        if (phase == 0) {
            clickStep(button, phase);
            return false;
        }
        while (phase != 0) clickStep(button, phase);
        return true;
    };
}

constexpr uint8_t kScanCtrl = 0x1D;

/** Stages that type the key with the modifier (Ctrl, Alt) held, let go on the next step
 *  as a hand does. */
std::vector<Stage> heldKeyStages(uint8_t modifier, uint8_t scan) {
    return {[modifier, scan] {
                sysInjectKey(modifier, true);
                sysInjectKey(scan, true);
                sysInjectKey(scan, false);
                return true;
            },
            [modifier] {
                sysInjectKey(modifier, false);
                return true;
            }};
}

constexpr uint8_t kScanSpace = 0x39;

/** A stage that types the key. */
Stage keyStage(uint8_t scan) {
    return [scan] {
        sysInjectKey(scan, true);
        sysInjectKey(scan, false);
        return true;
    };
}

/** A stage that waits a step (the frame after an input is drawn on the next). */
Stage waitStage() {
    return [] { return true; };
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

TEST(GameSession, TheUnitsBoughtInThePurchaseMenuBecomeTheLandingCargo) {
    ScratchDir folder;
    ASSERT_EQ(playInChild(folder.path(), {kBuy, kBuy, kDone}), 0);
    std::ifstream in(folder.path() + "/landing.txt");
    std::string landing;
    std::getline(in, landing);
    // The two free units, two Constructors at 12 gold each, and the 126 gold left of 150.
    EXPECT_EQ(landing, "36 45 36 36 gold 126");
}

TEST(GameSession, EachDisplayToggleChangesTheViewByItsButtonAndItsCtrlKey) {
    // The start shows no other team (Colors, Range shading) and selects an unarmed unit (its
    // range circle): those options draw nothing different here.
    const Rect view{160, 34, 620, 447}, minimap{8, 236, 114, 346};
    const struct Toggle {
        const char* name;
        int row;
        uint8_t scan;  // 0: no Ctrl key
        Rect area;
    } toggles[] = {
        {"survey", 11, 0x1F, view}, {"status", 12, 0x14, view}, {"hits", 14, 0x23, view},
        {"fog", 15, 0x21, view},    {"scan", 17, 0x1E, view},   {"grid", 18, 0x22, view},
        {"names", 19, 0x31, view},  {"doubled", 21, 0, minimap}, {"combat", 22, 0, minimap},
    };
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [&] {
        // Paused, the units keep still between the frames compared.
        std::vector<Stage> stages{keyStage(kScanSpace), waitStage(), waitStage()};
        const auto add = [&](std::vector<Stage> more) { stages.insert(stages.end(), more.begin(), more.end()); };
        for (const Toggle& t : toggles) {
            const std::string name = t.name;
            add({frameStage(name + ".before"), panelClickStage(t.row), waitStage(), frameStage(name + ".button"),
                 panelClickStage(t.row), waitStage(), frameStage(name + ".back")});
            if (!t.scan) continue;
            add(heldKeyStages(kScanCtrl, t.scan));
            add({waitStage(), frameStage(name + ".key")});
            add(heldKeyStages(kScanCtrl, t.scan));
            add({waitStage(), frameStage(name + ".keyback")});
        }
        stages.push_back(keyStage(kScanSpace));
        return stages;
    }), 0);
    if (const char* keep = std::getenv("QEL2_TEST_KEEP_FRAMES"))  // to look at them
        for (const fs::directory_entry& e : fs::directory_iterator(folder.path()))
            if (e.path().extension() == ".raw")
                fs::copy_file(e.path(), fs::path(keep) / e.path().filename(), fs::copy_options::overwrite_existing);
    // What moves while the options stay as they are (the selection frame's blink, the flag)
    // is left out of the comparisons: every pixel that differs between a frame before an
    // option and the frame after it was switched back.
    const auto frame = [&](const Toggle& t, const char* which) {
        return readFrame(folder.path() + "/" + t.name + "." + which + ".raw");
    };
    std::vector<bool> moving(640 * 480, false);
    for (const Toggle& t : toggles) {
        const auto before = frame(t, "before");
        for (const char* which : {"back", "keyback"}) {
            if (!t.scan && std::string(which) == "keyback") continue;
            const auto after = frame(t, which);
            EXPECT_LT(framesDiffer(before, after, t.area), 400) << t.name << " switched back by its " << which;
            for (size_t i = 0; i < moving.size(); ++i) moving[i] = moving[i] || before[i] != after[i];
        }
    }
    const auto differ = [&](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, const Rect& r) {
        int64_t count = 0;
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x) {
                const size_t i = size_t(y) * 640 + x;
                count += !moving[i] && a[i] != b[i];
            }
        return count;
    };
    for (const Toggle& t : toggles) {
        const auto before = frame(t, "before");
        EXPECT_GT(differ(before, frame(t, "button"), t.area), 0) << t.name << "'s button changes nothing";
        if (t.scan) EXPECT_GT(differ(before, frame(t, "key"), t.area), 0) << t.name << "'s Ctrl key changes nothing";
    }
}

TEST(GameSession, PageKeysAndDelTiltTheViewZoomedOut) {
    constexpr uint8_t kScanPageUp = 0xC9, kScanPageDown = 0xD1, kScanDelete = 0xD3;
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [&] {
        constexpr uint8_t kScanMinus = 0x0C;
        std::vector<Stage> stages{waitStage()};
        for (int i = 0; i < 24; ++i) stages.push_back(keyStage(kScanMinus));
        stages.push_back(waitStage());
        stages.push_back(frameStage("start"));
        const auto tilt = [&](const char* name) {
            stages.push_back(waitStage());
            stages.push_back(frameStage(name));
            stages.push_back([name] {
                std::ofstream("tilts.txt", std::ios::app) << name << " " << gMainView.tilt << "\n";
                std::ofstream("zooms.txt", std::ios::app) << gMainView.zoom << " ";
                return true;
            });
        };
        for (int i = 0; i < 3; ++i) stages.push_back(keyStage(kScanPageDown));
        tilt("down");
        for (int i = 0; i < 6; ++i) stages.push_back(keyStage(kScanPageUp));
        tilt("up");
        stages.push_back(keyStage(kScanDelete));
        tilt("flat");
        return stages;
    }), 0);
    std::ifstream in(folder.path() + "/tilts.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "down 28\nup 16\nflat 0\n");  // from the start's 22, by 2 a key
    std::ifstream zooms(folder.path() + "/zooms.txt");
    std::string z((std::istreambuf_iterator<char>(zooms)), std::istreambuf_iterator<char>());
    EXPECT_EQ(z, "8 8 8 ") << "zoomed out from 32 by the 24 minus keys";
    const Rect view{160, 34, 620, 447};
    const auto start = readFrame(folder.path() + "/start.raw"), down = readFrame(folder.path() + "/down.raw"),
               up = readFrame(folder.path() + "/up.raw"), flat = readFrame(folder.path() + "/flat.raw");
    EXPECT_GT(framesDiffer(start, down, view), 10000);
    EXPECT_GT(framesDiffer(down, up, view), 10000);
    EXPECT_GT(framesDiffer(up, flat, view), 10000);
}

TEST(GameSession, TheSaveMenuShowsTheDescriptionAsItIsTyped) {
    constexpr uint8_t kScanAlt = 0x38, kScanF = 0x21;
    // Slot 1, the first row of the menu's first page, and its description's place.
    const Point slot{49 + 100, 47 + 30};
    const Rect description{49 + 39, 47 + 29, 49 + 39 + 151, 47 + 29 + 16};
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [&] {
        std::vector<Stage> stages = heldKeyStages(kScanAlt, kScanF);
        for (Stage stage : {waitStage(), Stage([slot] {
                                static int phase = 0;
                                return clickStep(slot, phase);
                            }),
                            waitStage(), frameStage("empty")})
            stages.push_back(stage);
        for (uint8_t scan : {0x23, 0x12, 0x26, 0x26, 0x18}) stages.push_back(keyStage(scan));  // HELLO
        stages.push_back(waitStage());
        stages.push_back(frameStage("typed"));
        stages.push_back([] {
            std::ofstream("open.txt") << ModalLoopDepth() << "\n";
            return true;
        });
        // Esc leaves the field with the old text, a second Esc the menu.
        stages.push_back(keyStage(kScanEsc));
        stages.push_back(keyStage(kScanEsc));
        stages.push_back(waitStage());
        return stages;
    }), 0);
    EXPECT_EQ(readFile(folder.path() + "/open.txt"), "1") << "the menu was open over the game";
    EXPECT_GT(framesDiffer(readFrame(folder.path() + "/empty.raw"), readFrame(folder.path() + "/typed.raw"), description),
              20) << "the typed text is not on the screen";
}

/** The default settings with rows' values replaced, written to "qel2.ini". */
void writeSettingsWith(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text = DefaultSettingsText();
    for (const auto& [row, value] : rows) {
        const size_t at = text.find("\n" + row + "=") + 1;
        text.replace(at, text.find('\r', at) - at, row + "=" + value);
    }
    std::ofstream("qel2.ini", std::ios::binary) << text;
}
void writeSettingsWith(const std::string& row, const std::string& value) { writeSettingsWith({{row, value}}); }

TEST(GameSession, ThePlayersNameNamesTheirTeamInTheGameAndItsSave) {
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        writeSettingsWith("player_name", "Tester");
        return std::vector<Stage>{[] {
            char name[kSaveTeamNameSize] = {};
            gSettings.getText(kSettingRedTeamName, name, sizeof name);
            std::ofstream("name.txt") << name << "\n";
            return SaveGame(SaveFileName(5, kFileCustom).c_str(), "named", true) || true;
        }};
    }), 0);
    // The team's name, which the in-game Preferences shows and edits, and the saved game's.
    EXPECT_EQ(readFile(folder.path() + "/name.txt"), "Tester");
    uint8_t header[kSaveHeaderSize] = {};
    std::ifstream(folder.path() + "/save5.dta", std::ios::binary).read(reinterpret_cast<char*>(header), kSaveHeaderSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(header + kHeaderTeamNames), "Tester");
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

/** A stage that waits for a modal window to be open (or, with open false, closed). */
Stage modalStage(bool open) {
    return [open] { return (ModalLoopDepth() > 0) == open; };
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/** A screen point over the main map view whose square is the unit's, searched over the view. */
bool unitPoint(const UNITINFO* unit, Point* point) {
    const DrawTarget* r = GetLayoutRegion(kRegionMapView);
    if (!r || r->left < 0 || !unit) return false;
    for (int32_t y = r->top; y <= r->bottom; y += 4)
        for (int32_t x = r->left; x <= r->right; x += 4) {
            int16_t sx = -1, sy = -1;
            if (PointerToMapSquare(x, y, kRegionMapView, &sx, &sy) && sx == unit->grid_x && sy == unit->grid_y) {
                *point = Point{x, y};
                return true;
            }
        }
    return false;
}

/** Stages that click the unit where the main view shows it (the pointer moves in one step,
 *  the press and its release come in the next). */
std::vector<Stage> unitClickStages(const std::function<UNITINFO*()>& unit) {
    static Point point;
    static int phase = 0;
    return {[unit] {
                phase = 0;
                if (!unit() || !unitPoint(unit(), &point)) return false;
                clickStep(point, phase);
                return true;
            },
            [] {
                while (phase != 0) clickStep(point, phase);
                return true;
            }};
}

// A player's way to mark a unit done: red's Constructor (a sentry unit: every armed or
// working mobile unit is one) clicked, and its action "C Continue" run by its letter; the
// Constructor is marked and passed over from then on: the next-unit key (period) never
// comes back to it this turn (with the default auto_select 0 the selection stays on it
// until then).
TEST(GameSession, AUnitsContinueByItsLetterPassesItOver) {
    constexpr uint8_t kScanC = 0x2E, kScanPeriod = 0x34;
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        static SmartPointer constructor;
        const auto out = [] { return std::ofstream("continue.txt", std::ios::app); };
        const auto unit = [] { return constructor.as<UNITINFO>(); };
        std::vector<Stage> stages{[] {
            for (ListNode* node = gMobileUnits.head(); node && constructor.isNull(); node = node->nextNode())
                if (auto* u = node->item.as<UNITINFO>(); u->team == 0 && u->unit_type == kConstructor)
                    constructor = u;
            return constructor.isNotNull();
        }};
        for (Stage stage : unitClickStages(unit)) stages.push_back(stage);
        stages.push_back(waitStage());
        stages.push_back([=] {
            out() << "selected " << int(gSelectedUnit.get() == unit()) << "\n";
            return true;
        });
        stages.push_back(keyStage(kScanC));
        stages.push_back(waitStage());
        stages.push_back([=] {
            out() << "continued " << int((unit()->status & kStatusSkipped) != 0) << " "
                  << int(gSelectedUnit.get() == unit()) << "\n";
            return true;
        });
        for (int i = 0; i < 6; ++i) {
            stages.push_back(keyStage(kScanPeriod));
            stages.push_back([=] {
                if (gSelectedUnit.get() == unit()) out() << "selected again\n";
                return true;
            });
        }
        stages.push_back([] {
            constructor.release();
            return true;
        });
        return stages;
    }), 0);
    EXPECT_EQ(readLines(folder.path() + "/continue.txt"), (std::vector<std::string>{"selected 1", "continued 1 1"}));
}

/** Red's or green's unit of the type on the first free land square round red's start
 *  between the rings (ring: the larger of the x and y distances) whose distance from every
 *  unit of red's is above farFromRed squares (0: any square), or null. */
UNITINFO* placeNearRedsStart(int32_t type, uint8_t team, int firstRing, int lastRing, int farFromRed) {
    const StartLocation& start = gStartLocations[0];
    const auto clearOfRed = [farFromRed](int x, int y) {
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits})
            for (ListNode* node = list->head(); node; node = node->nextNode())
                if (const auto* u = node->item.as<UNITINFO>(); u->team == 0 && std::max(std::abs(u->grid_x - x), std::abs(u->grid_y - y)) <= farFromRed)
                    return false;
        return true;
    };
    for (int ring = firstRing; ring <= lastRing; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
                const int16_t x = int16_t(start.x + dx), y = int16_t(start.y + dy);
                if (!IsOnMap(x, y) || GetTerrain(x, y) != kTerrainLand || !CanPlaceUnitAt(team, type, x, y, 0)) continue;
                if (farFromRed > 0 && !clearOfRed(x, y)) continue;
                SmartPointer unit = CreateUnit(type, team, x, y, 0, 0, false);
                if (unit.isNotNull()) return unit.as<UNITINFO>();
            }
    return nullptr;
}

// The map revealed by its code word (typed on the game screen), an armed unit of red's
// selected and a green Tank that red's units do not see, far from them but in the zoomed-out
// view, clicked: the click is an attack order to the Tank, as on an enemy in sight, and the
// selection stays red's.
TEST(GameSession, WithTheMapRevealedAnArmedUnitsClickAttacksAnEnemyOutOfSight) {
    constexpr uint8_t kScanMinus = 0x0C, kScanOpenBracket = 0x1A, kScanCloseBracket = 0x1B;
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        static SmartPointer red, green;
        std::vector<Stage> stages{waitStage()};
        for (int i = 0; i < 24; ++i) stages.push_back(keyStage(kScanMinus));
        // "[GRUDKO]" and Enter.
        for (uint8_t scan : {kScanOpenBracket, uint8_t(0x22), uint8_t(0x13), uint8_t(0x16), uint8_t(0x20), uint8_t(0x25),
                             uint8_t(0x18), kScanCloseBracket, kScanEnter})
            stages.push_back(keyStage(scan));
        stages.push_back([] {
            red = placeNearRedsStart(kTank, 0, 1, 4, 0);
            green = placeNearRedsStart(kTank, 1, 10, 14, 9);
            return true;
        });
        stages.push_back(waitStage());
        for (Stage stage : unitClickStages([] { return red.as<UNITINFO>(); })) stages.push_back(stage);
        stages.push_back(waitStage());
        for (Stage stage : unitClickStages([] { return green.as<UNITINFO>(); })) stages.push_back(stage);
        stages.push_back(waitStage());
        stages.push_back([] {
            const auto* r = red.as<UNITINFO>();
            const auto* g = green.as<UNITINFO>();
            std::ofstream("reveal.txt") << int(gRevealAll) << " " << int(g && g->visible_to[0] == 0) << " "
                                        << int(r && gSelectedUnit.get() == r) << " "
                                        << int(r && r->orders == ORDER_PURSUE) << "\n";
            red.release();
            green.release();
            return true;
        });
        return stages;
    }), 0);
    EXPECT_EQ(readFile(folder.path() + "/reveal.txt"), "1 1 1 1")
        << "revealed, the Tank unseen by red, red's unit still selected and ordered to attack";
}

// Red's first turn on the game screen's own commands, each result a line of "screen.txt": a
// building selected and X pressed opens the self-destruct dialog, whose Esc leaves the
// building as it was; X again, Enter arms it and Enter confirms, and the building detonates,
// taking the selection and its action menu with it; a mobile unit selected and the Reports
// button clicked opens its status screen, which Esc closes; Done on it marks it done for the
// turn; a building's dialog open when the turn time runs out closes without arming it.
TEST(GameSession, SelfDestructReportsAndDoneWorkOnTheGameScreen) {
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        static SmartPointer unit;
        const auto out = [] { return std::ofstream("screen.txt", std::ios::app); };
        const auto u = [] { return unit.as<UNITINFO>(); };
        return std::vector<Stage>{
            [] {
                unit = redUnit(gBuildingUnits, kStationary, true);
                if (unit.isNull()) return false;
                SelectUnit(unit.as<UNITINFO>());
                return true;
            },
            keyStage(kScanX), modalStage(true), keyStage(kScanEsc), modalStage(false),
            [=] {
                out() << "cancel " << int(u()->orders == ORDER_EXPLODE) << "\n";
                SelectUnit(u());
                return true;
            },
            keyStage(kScanX), modalStage(true), keyStage(kScanEnter), keyStage(kScanEnter), modalStage(false),
            [=] {
                out() << "armed " << int(u()->orders == ORDER_EXPLODE || !unitInGame(u())) << "\n";
                return true;
            },
            [=] {
                if (unitInGame(u()) && u()->hits > 0) return false;  // until it has detonated
                out() << "gone " << int(unitInGame(u())) << " " << int(gSelectedUnit.isNotNull()) << " "
                      << int(gUnitActionMenu.button_count) << "\n";
                unit = redUnit(gMobileUnits, kStationary, false);
                if (unit.isNull()) return false;
                SelectUnit(u());
                return true;
            },
            panelClickStage(6), modalStage(true),
            [=] {
                out() << "reports open\n";
                return true;
            },
            keyStage(kScanEsc), modalStage(false),
            [=] {
                out() << "reports closed\n";
                SelectUnit(u());
                DispatchGameCode(1012);
                out() << "done " << int((u()->status & kStatusSkipped) != 0) << "\n";
                unit = redUnit(gBuildingUnits, kStationary, true);
                if (unit.isNull()) return false;
                SelectUnit(u());
                return true;
            },
            // The turn time runs out while the dialog is open (as it does in a network game,
            // where dialogs do not stop the turn timer): it closes, and nothing is armed.
            keyStage(kScanX), modalStage(true),
            [] {
                gGameTimer.setSeconds(0);
                return true;
            },
            modalStage(false),
            [=] {
                out() << "timed out " << int(u()->orders == ORDER_EXPLODE) << " " << int(u()->hits > 0) << "\n";
                unit.release();
                return true;
            }};
    }), 0);
    const std::vector<std::string> expected{"cancel 0", "armed 1", "gone 0 0 0", "reports open", "reports closed",
                                            "done 1", "timed out 0 1"};
    EXPECT_EQ(readLines(folder.path() + "/screen.txt"), expected);
}

// A training game (game file type 1): a click on one of the player's units selects it and
// shows its type's description in the message popup.
TEST(GameSession, InATrainingGameASelectedUnitShowsItsTypesDescription) {
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        static SmartPointer unit;
        static Point point;
        static int phase = 0;
        return std::vector<Stage>{
            [] {
                gSettings.setInt(kSettingGameFileType, 1);
                unit = redUnit(gMobileUnits, kStationary, false);
                SelectUnit(nullptr);
                HideMessagePopup();
                return unit.isNotNull() && unitPoint(unit.as<UNITINFO>(), &point);
            },
            [] {
                clickStep(point, phase);  // the pointer moves there
                return true;
            },
            [] {
                while (phase != 0) clickStep(point, phase);  // pressed and released
                return true;
            },
            waitStage(),
            [] {
                std::string shown;
                for (const std::string& line : MessagePopupLines()) shown += line + " ";
                const auto* u = unit.as<UNITINFO>();
                const std::string description = gUnitTypes[u->unit_type].description;
                const std::string start = description.substr(0, description.find(' '));
                std::ofstream("training.txt") << int(gSelectedUnit.get() == u) << " " << int(gMessagePopupShown) << " "
                                              << int(!start.empty() && shown.find(start) != std::string::npos) << "\n";
                gSettings.setInt(kSettingGameFileType, 0);
                unit.release();
                return true;
            }};
    }), 0);
    EXPECT_EQ(readFile(folder.path() + "/training.txt"), "1 1 1") << "selected, popup shown, the description in it";
}

/** The game's start-up effect of a bound resource id, which readLoadingScreen wraps. */
void (*gGameOnBound)(int16_t) = nullptr;

/** The loading screen as the game leaves it up (the picture bound, the version line and
 *  "Loading..." drawn over it), its frame read back before the loading goes on and compared
 *  with the bare picture drawn again: how many pixels of the version line's rows at the foot
 *  the line turned white, and where they lie, go to "version.txt". */
void readLoadingScreen(int16_t id) {
    gGameOnBound(id);
    if (id != kLoadingScreenPicture) return;
    const std::vector<uint16_t> shown = sysDisplayReadback();
    const DrawTarget* screen = GetLayoutRegion(0);
    if (!screen || !DrawImageResource(kLoadingScreenPicture, screen, 640, false, -1, -1)) return;
    windowDraw(screen->window);
    const std::vector<uint16_t> bare = sysDisplayReadback();
    const uint16_t white = uint16_t(windowStandardColor(kRgb555White));
    int lit = 0, left = 640, right = 0;
    for (int y = 480 - 14; y < 480 && shown.size() >= 640u * 480u && bare.size() == shown.size(); ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = size_t(y) * 640 + x;
            if (shown[i] == white && bare[i] != white) ++lit, left = std::min(left, x), right = std::max(right, x);
        }
    std::ofstream("version.txt") << lit << " " << left << " " << right << "\n";
}

/** From the first step (in the start-up movie, before the loading screen's picture is
 *  bound) the game's start-up effects go through readLoadingScreen; at the main menu the
 *  game is left as scriptedKeys leaves it. */
void versionLineKeys(void* data) {
    if (!gGameOnBound && gResourceHooks.onBound) {
        gGameOnBound = gResourceHooks.onBound;
        gResourceHooks.onBound = readLoadingScreen;
    }
    if (gMoviePlaying) return;
    if (gGameState == kGameStateLeaving) gHashWritten = true;  // straight out again
    scriptedKeys(data);
}

TEST(GameSession, TheLoadingScreenShowsTheVersionLineAtItsFoot) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kKeyPeriodMs, versionLineKeys, [] {
        alarm(kRealSecondsLimit);
        ScriptDuringMovie(true);
    }), 0);
    std::istringstream in(readFile(folder.path() + "/version.txt"));
    int lit = 0, left = 0, right = 0;
    in >> lit >> left >> right;
    EXPECT_GT(lit, 20) << "no version line at the foot of the loading screen";
    EXPECT_LT(std::abs((left + right) / 2 - 320), 16) << "centred";
}

TEST(GameSession, TheSelectedUnitsWindowShowsItsNameRankAndStatus) {
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        return std::vector<Stage>{waitStage(), frameStage("unit"), [] {
                                      const DrawTarget* w = GetLayoutRegion(kPanelWindowRegions[8]);
                                      std::ofstream("window.txt") << w->left << " " << w->top << " " << w->right << " "
                                                                  << w->bottom << "\n";
                                      return true;
                                  }};
    }), 0);
    std::istringstream box(readFile(folder.path() + "/window.txt"));
    Rect w;
    box >> w.left >> w.top >> w.right >> w.bottom;
    const auto frame = readFrame(folder.path() + "/unit.raw");
    // White text (the name and rank) in the upper half, the status line's in the lower.
    int64_t white = 0, below = 0;
    for (int32_t y = w.top; y <= w.bottom; ++y)
        for (int32_t x = w.left; x <= w.right; ++x) {
            const uint16_t p = frame[size_t(y) * 640 + x];
            if (y < (w.top + w.bottom) / 2) white += p == 0xFFFF;
            else below += p != frame[size_t(w.bottom) * 640 + w.right];
        }
    EXPECT_GT(white, 50) << "no name or rank";
    EXPECT_GT(below, 20) << "no status line";
    if (const char* keep = std::getenv("QEL2_TEST_KEEP_FRAMES"))
        fs::copy_file(folder.path() + "/unit.raw", fs::path(keep) / "unit.raw", fs::copy_options::overwrite_existing);
}

TEST(GameSession, ThePurchaseMenuShowsTheTypesPictureAndIcons) {
    ScratchDir folder;
    ASSERT_EQ(playInChild(folder.path()), 0);
    std::vector<uint16_t> frame(640 * 480);
    std::ifstream(folder.path() + "/purchase.raw", std::ios::binary)
        .read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size() * 2));
    if (const char* keep = std::getenv("QEL2_TEST_KEEP_FRAMES"))
        fs::copy_file(folder.path() + "/purchase.raw", fs::path(keep) / "purchase.raw", fs::copy_options::overwrite_existing);
    const auto colours = [&](const Rect& r) {
        std::set<uint16_t> seen;
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x) seen.insert(frame[size_t(y) * 640 + x]);
        return seen.size();
    };
    // The type's large picture, and the available list's rows with their icons.
    EXPECT_GT(colours(Rect{20, 30, 300, 230}), 8u) << "the picture area is one colour";
    EXPECT_GT(colours(Rect{478, 67, 510, 386}), 8u) << "the icon frames are empty";
}

TEST(GameSession, EachTeamsUnitsShowTheirTeamsColourOnTheMap) {
    // A red and a green Tank beside red's base, in the view that the game opens on, with the
    // team colours shown (the panel's Colors toggle).
    constexpr int kColorsRow = 13;
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        return std::vector<Stage>{keyStage(kScanSpace), panelClickStage(kColorsRow), waitStage(), waitStage(),
                                  frameStage("before"), [] {
            const StartLocation& start = gStartLocations[0];
            int placed = 0;
            for (int dy = -3; dy <= 3 && placed < 2; ++dy)
                for (int dx = -3; dx <= 3 && placed < 2; ++dx) {
                    const int16_t x = int16_t(start.x + dx), y = int16_t(start.y + dy);
                    if (GetTerrain(x, y) != kTerrainLand || gUnitsBySquare.firstUnitAt(x, y)) continue;
                    SmartPointer tank = CreateUnit(kTank, uint8_t(placed), x, y, 2, 0, false);
                    if (auto* unit = tank.as<UNITINFO>()) {
                        for (int team = 0; team < kTeamSlotCount; ++team) unit->visible_to[team] = 1;
                        ++placed;
                    }
                }
            std::ofstream("placed.txt") << placed << "\n";
            return true;
        }, waitStage(), waitStage(), frameStage("after"), keyStage(kScanSpace)};
    }), 0);
    EXPECT_EQ(readFile(folder.path() + "/placed.txt").substr(0, 1), "2");
    const auto before = readFrame(folder.path() + "/before.raw"), after = readFrame(folder.path() + "/after.raw");
    if (const char* keep = std::getenv("QEL2_TEST_KEEP_FRAMES"))
        fs::copy_file(folder.path() + "/after.raw", fs::path(keep) / "tanks.raw", fs::copy_options::overwrite_existing);
    const Rect view{160, 34, 620, 447};
    const auto count = [&](const std::vector<uint16_t>& frame, uint16_t colour) {
        int64_t n = 0;
        for (int32_t y = view.top; y <= view.bottom; ++y)
            for (int32_t x = view.left; x <= view.right; ++x) n += frame[size_t(y) * 640 + x] == colour;
        return n;
    };
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    for (int team : {0, 1})
        EXPECT_GT(count(after, gTeamColors[team]) - count(before, gTeamColors[team]), 40) << "team " << team;
}

/** The screen rectangle of a square in the main map view (scanned through the pointer's
 *  mapping), grown by a quarter of its side on each edge; empty (left > right) off the view. */
Rect squareOnScreen(int16_t squareX, int16_t squareY) {
    Rect r{640, 480, -1, -1};
    const DrawTarget* view = GetLayoutRegion(kRegionMapView);
    if (!view || view->left < 0) return r;
    for (int32_t y = view->top; y <= view->bottom; ++y)
        for (int32_t x = view->left; x <= view->right; ++x) {
            int16_t sx = -1, sy = -1;
            if (!PointerToMapSquare(x, y, kRegionMapView, &sx, &sy) || sx != squareX || sy != squareY) continue;
            r.left = std::min(r.left, x), r.top = std::min(r.top, y);
            r.right = std::max(r.right, x), r.bottom = std::max(r.bottom, y);
        }
    if (r.left > r.right) return r;
    const int32_t grow = (r.right - r.left + 1) / 4;
    return Rect{std::max(r.left - grow, view->left), std::max(r.top - grow, view->top),
                std::min(r.right + grow, view->right), std::min(r.bottom + grow, view->bottom)};
}

/** A pixel of fire: a flash's or an explosion's yellow, orange or white (5-6-5). */
bool firePixel(uint16_t p) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return (r >= 26 && g >= 20 && b <= 16) || (r >= 28 && g >= 56 && b >= 28);
}

/** What the frames on the display showed while red's Tank fired at green's Power Plant: read
 *  back every 10 ms of the virtual clock from the order on, against the frame before it. */
struct ShotWatch {
    SmartPointer tank, plant;
    Rect tankRect{}, plantRect{};
    std::vector<uint16_t> before;
    int timer = 0;
    uint32_t started = 0;
    std::ofstream rows;
};
ShotWatch gShot;

/** Counts the pixels inside the rectangle that show fire where the frame before the order
 *  did not. */
int64_t newFire(const std::vector<uint16_t>& frame, const Rect& r) {
    int64_t n = 0;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x) {
            const size_t i = size_t(y) * 640 + size_t(x);
            n += frame[i] != gShot.before[i] && firePixel(frame[i]);
        }
    return n;
}

/** One row of "shot.txt" per read-back: the virtual time since the order, whether the Tank
 *  shows a firing image, the explosions standing on the plant's square, the plant's hits,
 *  and the new fire pixels over the Tank and over the plant. */
void watchShot(void*) {
    const std::vector<uint16_t> frame = sysDisplayReadback();
    const auto* tank = gShot.tank.as<UNITINFO>();
    const auto* plant = gShot.plant.as<UNITINFO>();
    if (!tank || !plant || frame.size() != 640 * 480) return;
    int explosions = 0;
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (auto* unit = node->item.as<UNITINFO>(); unit && (unit->flags & kExploding) &&
                                                         unit->grid_x == plant->grid_x && unit->grid_y == plant->grid_y)
                ++explosions;
    const bool firing = tank->turret_image_index >= tank->firing_image_base;
    gShot.rows << (sysTicks() - gShot.started) << " " << int(firing) << " " << explosions << " " << int(plant->hits)
               << " " << newFire(frame, gShot.tankRect) << " " << newFire(frame, gShot.plantRect) << "\n";
}

TEST(GameSession, ATankOrderedToFireAtAStructureShowsTheShotAndThenTheExplosion) {
    // Red's Tank two squares from a green Power Plant beside red's start; the Tank selected,
    // the pointer clicks the plant (the fire order of a player) and leaves the map; every
    // frame until the plant has been hit and a second more is read back.
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        static int phase = 0;
        static Point target;
        return std::vector<Stage>{
            [] {
                const StartLocation& start = gStartLocations[0];
                for (int dy = -4; dy <= 4 && gShot.plant.isNull(); ++dy)
                    for (int dx = -4; dx <= 2 && gShot.plant.isNull(); ++dx) {
                        const int16_t x = int16_t(start.x + dx), y = int16_t(start.y + dy);
                        const auto free = [](int16_t sx, int16_t sy) {
                            return IsOnMap(sx, sy) && GetTerrain(sx, sy) == kTerrainLand && !gUnitsBySquare.firstUnitAt(sx, sy);
                        };
                        if (!free(x, y) || !free(int16_t(x + 1), y) || !free(int16_t(x + 2), y)) continue;
                        SmartPointer tank = CreateUnit(kTank, 0, x, y, 2, 0, false);
                        SmartPointer plant = CreateUnit(kPowerPlant, 1, int16_t(x + 2), y, 0, 0, false);
                        if (tank.isNull() || plant.isNull()) continue;
                        for (int team = 0; team < kTeamSlotCount; ++team)
                            tank.as<UNITINFO>()->visible_to[team] = plant.as<UNITINFO>()->visible_to[team] = 1;
                        gShot.tank = tank;
                        gShot.plant = plant;
                    }
                return true;
            },
            waitStage(), waitStage(),
            [] {
                auto* tank = gShot.tank.as<UNITINFO>();
                auto* plant = gShot.plant.as<UNITINFO>();
                if (!tank || !plant || !unitPoint(plant, &target)) return true;  // the rows stay empty
                SelectUnit(tank);
                gShot.tankRect = squareOnScreen(tank->grid_x, tank->grid_y);
                gShot.plantRect = squareOnScreen(plant->grid_x, plant->grid_y);
                return true;
            },
            [] {  // the pointer onto the plant
                if (gShot.tank.isNull() || gShot.tankRect.left > gShot.tankRect.right) return true;
                clickStep(target, phase);
                return true;
            },
            [] {  // the frame before the order, then the press and release, the pointer away
                if (gShot.tank.isNull() || gShot.tankRect.left > gShot.tankRect.right) return true;
                while (phase != 0) clickStep(target, phase);
                int32_t cx = 0, cy = 0;
                mouseGetPosition(&cx, &cy);
                sysInjectMouseMotion(4 - cx, 470 - cy);
                mousePoll();
                gShot.rows.open("shot.txt");
                gShot.before = sysDisplayReadback();
                gShot.started = sysTicks();
                gShot.timer = sysTimerStart(10, watchShot, nullptr);
                return true;
            },
            [] {  // until a second after the plant's first hit, or 15 s
                const auto* plant = gShot.plant.as<UNITINFO>();
                static uint32_t hitAt = 0;
                if (plant && hitAt == 0 && plant->hits < plant->max_hits) hitAt = sysTicks();
                const bool over = hitAt != 0 ? sysTicks() - hitAt >= 1000 : sysTicks() - gShot.started >= 15000;
                if (!over && gShot.timer) return false;
                if (gShot.timer) sysTimerStop(gShot.timer);
                gShot.timer = 0;
                gShot.rows.close();
                return true;
            }};
    }), 0);
    const std::vector<std::vector<int32_t>> rows = readRows(folder.path() + "/shot.txt", 6);
    ASSERT_GT(rows.size(), 10u) << "the Tank and the plant were not placed in the view";
    // The first read-back that shows the Tank's flash, the first that shows the plant hit,
    // and the first that shows an explosion's fire over the plant.
    constexpr int32_t kFirePixels = 8;
    size_t flash = rows.size(), hit = rows.size(), explosion = rows.size();
    for (size_t k = 0; k < rows.size(); ++k) {
        const auto& row = rows[k];
        if (flash == rows.size() && row[1] && row[4] >= kFirePixels) flash = k;
        if (hit == rows.size() && row[3] < rows.front()[3]) hit = k;
        if (explosion == rows.size() && row[2] > 0 && row[5] >= kFirePixels) explosion = k;
    }
    std::string table;
    for (size_t k = 0; k < rows.size() && k < 400; ++k)
        if (rows[k][1] || rows[k][2] || rows[k][4] || rows[k][5])
            table += std::to_string(rows[k][0]) + "ms: " + std::to_string(rows[k][1]) + " " + std::to_string(rows[k][2]) +
                     " " + std::to_string(rows[k][3]) + " " + std::to_string(rows[k][4]) + " " +
                     std::to_string(rows[k][5]) + "; ";
    ASSERT_LT(flash, rows.size()) << "no shot's flash on the Tank: " << table;
    ASSERT_LT(hit, rows.size()) << "the plant was not hit: " << table;
    ASSERT_LT(explosion, rows.size()) << "no explosion over the plant: " << table;
    EXPECT_LE(flash, hit) << "the flash shows before the hit: " << table;
    EXPECT_LT(flash, explosion) << "the shot shows, then the explosion: " << table;
    EXPECT_EQ(rows[flash][5], 0) << "the flash is at the Tank, not yet over the plant: " << table;
}

TEST(GameSession, ThePanelsPiecesBesideTheMapStayPanelWhileTheMapScrolls) {
    // The panel's pieces that stand over the map view's edge (beside the sliders, above the
    // unit window) are drawn from the panel's picture: scrolling the map (the left arrow held
    // for a step) changes the map but not them. Their parts inside the map view are written
    // to "pieces.txt", one rectangle a line.
    constexpr uint8_t kScanLeft = 0xCB;
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        return std::vector<Stage>{waitStage(), frameStage("still"),
                                  [] {
                                      sysInjectKey(kScanLeft, true);
                                      return true;
                                  },
                                  waitStage(),
                                  [] {
                                      sysInjectKey(kScanLeft, false);
                                      return true;
                                  },
                                  waitStage(), frameStage("moved"), [] {
                                      std::ofstream out("pieces.txt");
                                      const DrawTarget* view = GetLayoutRegion(kRegionMapView);
                                      for (int n : {83, 86}) {  // the pieces beside the unit window and the sliders
                                          const DrawTarget* r = GetLayoutRegion(n);
                                          if (!r || r->left < 0 || !view) continue;
                                          const int32_t left = std::max(r->left, view->left), right = std::min(r->right, view->right);
                                          const int32_t top = std::max(r->top, view->top), bottom = std::min(r->bottom, view->bottom);
                                          if (left <= right && top <= bottom) out << left << " " << top << " " << right << " " << bottom << "\n";
                                      }
                                      return true;
                                  }};
    }), 0);
    const auto still = readFrame(folder.path() + "/still.raw"), moved = readFrame(folder.path() + "/moved.raw");
    EXPECT_GT(framesDiffer(still, moved, Rect{233, 34, 530, 440}), 1000) << "the map did not scroll";
    const std::vector<std::vector<int32_t>> pieces = readRows(folder.path() + "/pieces.txt", 4);
    ASSERT_FALSE(pieces.empty()) << "no panel piece stands over the map view";
    for (const auto& p : pieces)
        EXPECT_EQ(framesDiffer(still, moved, Rect{p[0], p[1], p[2], p[3]}), 0)
            << "the map shows through the panel at " << p[0] << "," << p[1] << " - " << p[2] << "," << p[3];
}

TEST(GameSession, ThePanelsMiningRowShowsOnlyItsLastValue) {
    // The stock drawn twice in a step (10 then 20, and 30 then 20 again): both frames show
    // 20 alone when each drawing starts from the window's blank picture.
    const auto stock = [](int32_t units) {
        return [units] {
            Complex* complex = gTeams[gLocalTeam].catalogue->complex();
            complex->material.storage = units * ResourceLedger::kStorageUnit;
            DrawMiningPanel();
            return true;
        };
    };
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [&] {
        return std::vector<Stage>{keyStage(kScanSpace), waitStage(), stock(10), stock(20), waitStage(),
                                  frameStage("once"),  stock(30),   stock(20),  waitStage(), frameStage("again"),
                                  keyStage(kScanSpace)};
    }), 0);
    const Rect mining{9, 202, 145, 211};  // the layout's second info row
    EXPECT_EQ(framesDiffer(readFrame(folder.path() + "/once.raw"), readFrame(folder.path() + "/again.raw"), mining), 0);
}

/** The pixels the text sets in the font (its glyphs' ink), drawn without a width limit. */
int64_t textInk(const char* text, int font) {
    const int previous = fontGetCurrent();
    fontSet(font);
    const int32_t pitch = 640, height = gTextHeight() + 2;
    std::vector<Pixel> scratch(size_t(pitch) * size_t(height), 0);
    gTextToBuffer(scratch.data(), text, pitch, pitch, 1);
    fontSet(previous);
    return std::count_if(scratch.begin(), scratch.end(), [](Pixel p) { return p != 0; });
}

// Every text the panel's small windows show, drawn by the game into its window as a player
// meets it, the frame read back: the pixels that change from the window's blank picture
// are all of the text's ink, so no text is cut at its window's edges. The texts: every
// region's tooltip on the pointer line, the map's largest coordinates and a three-digit
// height, and the turn timer of a game without a limit ("infinite", in the smallest font)
// and with one.
TEST(GameSession, EveryPanelTextIsDrawnWholeInsideItsWindow) {
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        // Paused, nothing else draws into the panel's windows meanwhile.
        std::vector<Stage> stages{keyStage(kScanSpace), waitStage(), waitStage(), [] {
            struct Row {
                std::string name;
                int window;
                std::string text;
                int font;
                std::function<void()> draw;
            };
            constexpr int kInfoFont = 5;
            std::vector<Row> rows;
            for (int region = 0; region <= 82; ++region) {
                const std::string tip = RegionTooltip(region);
                if (tip.empty()) continue;
                rows.push_back({"tooltip " + std::to_string(region), kInfoLineTooltip, tip, kInfoFont,
                                [tip] { ShowInfoLine(kInfoLineTooltip, tip.c_str()); }});
            }
            const std::string corner = std::to_string(gMapWidth) + "-" + std::to_string(gMapHeight);
            rows.push_back({"coordinates", kInfoLineCoordinates, corner, kInfoFont,
                            [corner] { ShowInfoLine(kInfoLineCoordinates, corner.c_str()); }});
            rows.push_back({"height", kInfoLineHeight, "888", kInfoFont, [] { ShowInfoLine(kInfoLineHeight, "888"); }});
            for (int16_t seconds : {GameTimer::kNoLimit, int16_t(599)}) {
                char text[16];
                const int font = TurnTimerText(seconds, text, sizeof text);
                rows.push_back({std::string("timer ") + text, 4, text, font, [seconds] {
                                    gGameTimer.setSeconds(seconds);
                                    gGameTimer.draw(false);
                                }});
            }
            std::ofstream out("texts.txt");
            for (const Row& row : rows) {
                const DrawTarget* r = GetLayoutRegion(kPanelWindowRegions[row.window]);
                DrawPanelInfoText(row.window, "", 0, 0);
                const std::vector<uint16_t> blank = sysDisplayReadback();
                row.draw();
                const std::vector<uint16_t> drawn = sysDisplayReadback();
                const int64_t changed = framesDiffer(blank, drawn, Rect{r->left, r->top, r->right, r->bottom});
                const int64_t ink = textInk(row.text.c_str(), row.font);
                if (changed != ink || ink == 0)
                    out << row.name << " \"" << row.text << "\": " << changed << " of " << ink << " pixels\n";
            }
            out << "checked " << rows.size() << "\n";
            return true;
        }, keyStage(kScanSpace)};
        return stages;
    }), 0);
    EXPECT_EQ(readLines(folder.path() + "/texts.txt"), (std::vector<std::string>{"checked 56"}));
}

TEST(GameSession, TheStartPromptStandsClearOfThePanel) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kKeyPeriodMs, scriptedKeys, [] {
        gMenuClicks = {kDone};
        gSetupFrameStep = 1;
    }), 0);
    // The popup's rectangle, whether it holds its text, and every panel window and button
    // that it overlaps, as the choice of the start location showed them.
    std::ifstream in(folder.path() + "/setup.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "popup fits\n");
}

/** The selected unit's type, its group's size and its units' types, and " menu" when a
 *  build menu is open; written to the file. */
void writeSelection(const char* file) {
    std::ofstream out(file);
    const auto* unit = gSelectedUnit.as<UNITINFO>();
    if (!unit) {
        out << "none\n";
        return;
    }
    out << unit->unit_type << " " << (unit->group ? unit->group->count() : 0);
    if (unit->group)
        for (ListNode* node = unit->group->head(); node; node = node->nextNode())
            if (const auto* member = node->item.as<UNITINFO>()) out << " " << member->unit_type;
    out << (IsBuildMenuOpen() ? " menu" : "") << "\n";
}

TEST(GameSession, ADragOverTheMapGroupsTheUnitsUnderIt) {
    ScratchDir folder;
    ASSERT_EQ(playStagedInChild(folder.path(), [] {
        // Red's landing, as the first turn shows it: units between about (340, 195) and
        // (420, 285); the drag runs from the empty ground above and left of them to below
        // and right of them, pressed, held while the pointer moves and let go in one step
        // (the game takes the queued changes in turn; a button held across steps would keep
        // the virtual clock from moving).
        const Stage drag = [] {
            int32_t cx = 0, cy = 0;
            mouseGetPosition(&cx, &cy);
            sysInjectMouseMotion(310 - cx, 175 - cy);
            mousePoll();
            PollMouseButtons();
            sysInjectMouseButton(0, true);
            mousePoll();
            PollMouseButtons();
            for (int i = 0; i < 3; ++i) {
                sysInjectMouseMotion(40, 40);
                mousePoll();
                PollMouseButtons();
            }
            sysInjectMouseButton(0, false);
            mousePoll();
            PollMouseButtons();
            return true;
        };
        return std::vector<Stage>{waitStage(), drag, waitStage(), [] {
                                      writeSelection("selection.txt");
                                      return true;
                                  }};
    }), 0);
    // The landing's mobile units are the Engineer (selected at the start) and the Constructor;
    // its Power Generators and Mining Station are buildings, which no group takes.
    EXPECT_EQ(readFile(folder.path() + "/selection.txt"), "45 2 45 36");
}

TEST(GameSession, AClanThatBuildsFasterStillPaysForWhatItBuys) {
    // Clan 4 builds Constructors in fewer turns: they cost less, never nothing or a gain.
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kKeyPeriodMs, scriptedKeys, [] {
        gMenuClicks = {kBuy, kBuy, kDone};
        writeSettingsWith("red_team_clan", "4");
    }), 0);
    // The two free units, two Constructors at 2 turns x 4 gold, and 250 - 16 gold left.
    EXPECT_EQ(readFile(folder.path() + "/landing.txt"), "36 45 36 36 gold 234");
}

TEST(GameSession, AComputerTeamStartsByItsMapAnalysisWithItsStrategysCargoAndSpendsOnItsGoals) {
    ScratchDir first, second;
    const auto prepare = [] {
        gMenuClicks = {kDone};
        gRoundsPlayed = kComputerStartRounds;
    };
    ASSERT_EQ(RunGameInChild(first.path(), kKeyPeriodMs, computerStartKeys, prepare), 0);
    const std::vector<std::vector<int32_t>> start = readRows(first.path() + "/computer.txt", 30);
    ASSERT_EQ(start.size(), 1u);
    const std::vector<int32_t>& row = start[0];
    const int32_t strategy = row[0], clan = row[1];
    EXPECT_GE(strategy, 1);
    EXPECT_LE(strategy, 8) << "a draw never gives espionage";
    EXPECT_EQ(row[4], 1) << "the start square's 4 x 4 block is land of one continent";
    std::vector<int32_t> cargo;
    for (size_t i = 5; i < row.size() && row[i] != 0; ++i) cargo.push_back(row[i]);
    ASSERT_GT(cargo.size(), 2u) << "the strategy bought units beyond the two free ones";
    const bool alien = clan == 9;
    EXPECT_EQ(cargo[0], alien ? kAlienConstructor : kConstructor);
    EXPECT_EQ(cargo[1], alien ? kAlienEngineer : kEngineer);
    // Each purchase is a type of the strategy's script (its alien form for clan 9).
    const std::map<int32_t, std::set<int32_t>> scripts = {
        {1, {kEngineer, kScanner, kMissileCrawler, kBulldozer, kTank, kConstructor, kMinelayer}},
        {2, {kScanner, kMissileCrawler, kTank, kBulldozer, kEngineer, kScout, kConstructor}},
        {3, {kScout, kScanner, kMissileCrawler, kBulldozer, kConstructor, kEngineer}},
        {4, {kScanner, kMissileCrawler, kBulldozer, kEngineer, kConstructor, kMobileAntiAircraft, kScout}},
        {5, {kEngineer, kBulldozer, kScout}},
        {6, {kScanner, kScout, kTank, kBulldozer, kRepairUnit, kEngineer}},
        {7, {kEngineer, kScout, kAssaultGun, kBulldozer, kConstructor}},
        {8, {kScanner, kMissileCrawler, kBulldozer, kTank, kScout, kEngineer, kConstructor}},
    };
    std::set<int32_t> allowed;
    for (int32_t type : scripts.at(strategy)) allowed.insert(alien ? AlienTypeFor(type) : type);
    if (clan == 8) allowed.insert({kEngineer, kConstructor});  // the clan's free purchases
    bool armed = false;
    for (size_t i = 2; i < cargo.size(); ++i) {
        EXPECT_TRUE(allowed.count(cargo[i])) << "cargo entry " << i << ": " << cargo[i];
        armed = armed || cargo[i] == kTank || cargo[i] == kMissileCrawler || cargo[i] == kAssaultGun ||
                cargo[i] == kShockTank || cargo[i] == kBiobombCrawler || cargo[i] == kLightningCannon;
    }
    if (strategy != 5) EXPECT_TRUE(armed) << "armed units among the cargo";
    const std::vector<std::vector<int32_t>> rounds = readRows(first.path() + "/rounds.txt", 7);
    ASSERT_GE(rounds.size(), 2u);
    for (const auto& each : rounds) {
        SCOPED_TRACE(each[0]);
        EXPECT_EQ(each[5], 0) << "gold spent only on goal types";
        EXPECT_GE(each[1], int32_t(cargo.size())) << "the landing counts as built";
    }
    const std::vector<int32_t>& last = rounds.back();
    EXPECT_GE(last[0], kComputerStartRounds - 1);
    EXPECT_GE(last[1], int32_t(cargo.size()) + 2) << "two units produced beyond the landing cargo";
    EXPECT_GE(last[6], 2) << "produced units drove out of their factories";
    ASSERT_EQ(RunGameInChild(second.path(), kKeyPeriodMs, computerStartKeys, prepare), 0);
    EXPECT_EQ(readFile(second.path() + "/computer.txt"), readFile(first.path() + "/computer.txt"));
    EXPECT_EQ(readFile(second.path() + "/hash.txt"), readFile(first.path() + "/hash.txt"));
}

/** The game of scriptedKeys in which green builds its base on its own, with no help: at
 *  the start of every round (green's turn over) a row goes to "base.txt": the round, green's
 *  count of buildings built, its finished structures beyond the landing base, the Power
 *  Plants and the factories among them, its builders standing on a finished structure of
 *  its own, the most rounds any construction task of green has stayed in one state but
 *  waiting for a builder, and the most in that state; "sites.txt" gets each round's structures by type and the tasks'
 *  states and builders' squares. */
void baseKeys(void* data) {
    static std::set<uint16_t> landing;
    static std::map<int16_t, std::pair<int32_t, int32_t>> stateSince;  // task serial: state, round
    static int32_t round = -1;
    endGreensExploration();
    if (gGameState == kGameStateTurnInPlay && !gHashWritten && gTurnNumber >= 1 && gTurnNumber != round) {
        round = gTurnNumber;
        std::vector<const UNITINFO*> structures;
        for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team != 1 || !(unit->flags & kStationary)) continue;
            if (round == 1) landing.insert(unit->id);
            if (!(unit->status & kStatusOffMap) && unit->orders != ORDER_SCALE) structures.push_back(unit);
        }
        int beyond = 0, power = 0, factories = 0;
        std::ofstream sites("sites.txt", std::ios::app);
        sites << round << ":";
        for (const UNITINFO* unit : structures) {
            if (landing.count(unit->id) || IsRoadOrSlabType(unit->unit_type) || IsBridgeType(unit->unit_type)) continue;
            ++beyond;
            power += unit->unit_type == kPowerPlant;
            factories += unit->unit_type == kLightUnitsPlant || unit->unit_type == kHeavyUnitsPlant ||
                         unit->unit_type == kAirUnitsPlant || unit->unit_type == kShipyard;
            sites << " " << unit->unit_type;
        }
        int onFinished = 0;
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
            const UNITINFO* builder = node->item.as<UNITINFO>();
            if (builder->team != 1 || !(builder->flags & kConstructorUnit) || (builder->status & kStatusOffMap)) continue;
            for (const UNITINFO* unit : structures) {
                UnitRect squares;
                unit->getSquareRect(&squares);
                onFinished += builder->grid_x >= squares.left && builder->grid_x < squares.right &&
                              builder->grid_y >= squares.top && builder->grid_y < squares.bottom;
            }
            sites << " [" << builder->unit_type << "@" << builder->grid_x << "," << builder->grid_y << "]";
        }
        int32_t longest = 0, waiting = 0;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
            auto* task = AsBuildingTask(node->item.as<Task>());
            if (!task || task->team != 1) continue;
            auto& since = stateSince[task->serial];
            if (since.second == 0 || since.first != task->state) since = {task->state, round};
            // Waiting for a builder lasts while the builders work through the planned queue.
            int32_t& kept = task->state == kBuildGetBuilder ? waiting : longest;
            kept = std::max(kept, round - since.second);
            sites << " (" << task->unitType << " s" << task->state << ")";
        }
        sites << "\n";
        std::ofstream("base.txt", std::ios::app)
            << round << " " << gTeams[1].event_counts[kStatBuildingsBuilt] << " " << beyond << " " << power << " "
            << factories << " " << onFinished << " " << longest << " " << waiting << "\n";
    }
    scriptedKeys(data);
}

TEST(GameSession, AComputerTeamBuildsItsBaseWithItsLandingBuilders) {
    for (const char* mode : {"1", "0"}) {  // simultaneous, then turn-based play
        SCOPED_TRACE(mode);
        ScratchDir first, second;
        const auto prepare = [mode] {
            gMenuClicks = {kDone};
            gRoundsPlayed = 30;
            writeSettingsWith("play_mode", mode);
        };
        ASSERT_EQ(RunGameInChild(first.path(), kKeyPeriodMs, baseKeys, prepare), 0);
        const std::vector<std::vector<int32_t>> rounds = readRows(first.path() + "/base.txt", 8);
        std::ifstream sites(first.path() + "/sites.txt");
        const std::string log((std::istreambuf_iterator<char>(sites)), std::istreambuf_iterator<char>());
        ASSERT_GE(rounds.size(), 20u);
        for (const auto& row : rounds) {
            SCOPED_TRACE(row[0]);
            EXPECT_EQ(row[5], 0) << "a builder stands on a finished structure at a round's end\n" << log;
            EXPECT_LE(row[6], 10) << "a construction task kept one state over 10 rounds\n" << log;
        }
        const auto& last = rounds.back();
        EXPECT_GE(last[2], 3) << "three structures beyond the landing base by round 30\n" << log;
        EXPECT_GE(last[3], 1) << "a Power Plant among them\n" << log;
        EXPECT_GE(last[4], 1) << "a factory among them\n" << log;
        EXPECT_GE(last[1], 3) << "green counts its buildings built";
        ASSERT_EQ(RunGameInChild(second.path(), kKeyPeriodMs, baseKeys, prepare), 0);
        EXPECT_EQ(readFile(second.path() + "/hash.txt"), readFile(first.path() + "/hash.txt"));
    }
}

TEST(GameSession, AComputerTeamTargetsTheHumanGathersTanksAndDestroysTheMiningStation) {
    ScratchDir first, second;
    const auto prepare = [] {
        gMenuClicks = {kDone};
        gRoundsPlayed = 30;
        // From this opponent setting the computer knows its enemies' Mining Stations at once.
        writeSettingsWith("opponent", "3");
    };
    ASSERT_EQ(RunGameInChild(first.path(), kKeyPeriodMs, ownAttackKeys, prepare), 0);
    const std::vector<std::vector<int32_t>> rounds = readRows(first.path() + "/own.txt", 6);
    ASSERT_GE(rounds.size(), 2u);
    bool held = false;
    for (const auto& row : rounds) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(row[1], 0) << "green targets red from the first round";
        EXPECT_LE(row[2], 3) << "never more than three attacks";
        held = held || (row[0] <= 5 && row[3] > 0);
    }
    EXPECT_TRUE(held) << "within 5 rounds the attack on the station holds recruited Tanks";
    EXPECT_EQ(rounds.back()[4], -1) << "the station was destroyed";
    EXPECT_GE(rounds.back()[5], 1) << "red counts the mining station lost";
    EXPECT_LE(rounds.back()[0], 30);
    ASSERT_EQ(RunGameInChild(second.path(), kKeyPeriodMs, ownAttackKeys, prepare), 0);
    EXPECT_EQ(readFile(second.path() + "/hash.txt"), readFile(first.path() + "/hash.txt"));
}

TEST(GameSession, AComputerAttackClosesInOnTheHumansMiningStation) {
    for (const char* mode : {"1", "0"}) {  // simultaneous, then turn-based play
        SCOPED_TRACE(mode);
        ScratchDir first, second;
        const auto prepare = [mode] {
            gMenuClicks = {kDone};
            gRoundsPlayed = 25;
            writeSettingsWith("play_mode", mode);
        };
        ASSERT_EQ(RunGameInChild(first.path(), kKeyPeriodMs, attackKeys, prepare), 0);
        const std::vector<std::vector<int32_t>> rounds = readRows(first.path() + "/attack.txt", 5);
        ASSERT_GE(rounds.size(), 2u) << "the attack was not started";
        bool engaged = false;
        for (const auto& row : rounds) engaged = engaged || row[1] == ATTACK_ENGAGE;
        EXPECT_TRUE(engaged) << "the attack engaged within 25 rounds";
        EXPECT_EQ(rounds.front()[1], ATTACK_GATHER) << "six Tanks are enough: the force gathers first";
        EXPECT_LT(rounds.back()[2], rounds.front()[2] / 4) << "the Tanks closed in on the station";
        // The station loses hits in reach of the Tanks: a row shows it damaged, or six Tanks
        // in reach destroy it within one round (the row before its end shows them close).
        bool hit = false;
        for (size_t k = 0; k < rounds.size(); ++k) {
            const auto& row = rounds[k];
            hit = hit || (row[3] >= 0 && row[3] < rounds.front()[3]);
            hit = hit || (row[3] == -1 && k > 0 && rounds[k - 1][2] < rounds.front()[2] / 4);
        }
        std::string table;
        for (const auto& row : rounds)
            table += std::to_string(row[0]) + ": " + std::to_string(row[2]) + " away, " + std::to_string(row[3]) + " hits; ";
        EXPECT_TRUE(hit) << "the Tanks in reach fired at the station: " << table;
        EXPECT_EQ(rounds.back()[3], -1) << "the station was destroyed";
        EXPECT_GE(rounds.back()[4], 1) << "red counts the mining station lost";
        ASSERT_EQ(RunGameInChild(second.path(), kKeyPeriodMs, attackKeys, prepare), 0);
        EXPECT_EQ(readFile(second.path() + "/hash.txt"), readFile(first.path() + "/hash.txt"));
    }
}

// A custom game against a computer team at opponent 3, red with two Tanks bought in the
// purchase menu that fire only by reaction. Each round appends to "services.txt": the round,
// green's damaged units, those under repair, green's mines, its mine assistants and
// scavengings, the rubble on the map and green's material; "repairs.txt" and "mines.txt"
// keep what was seen at every step: repairs that ended (whole and outside, or not) and mines
// laid (under red's radar at that moment, or not).
constexpr uint8_t kScanDown = 0xD0;
/** Rows down the purchase menu's available list to the Tank. */
constexpr int kTankRow = 5;

/** In the purchase menu, the Down key to the Tank's row of the available list (a step each
 *  time; gMenuClicks then buys); true while it takes the step. */
bool downToTheTank() {
    static int downs = 0;
    if (!purchaseMenuOpen() || downs >= kTankRow) return false;
    ++downs;
    sysInjectKey(kScanDown, true);
    sysInjectKey(kScanDown, false);
    return true;
}

/** The games of 50 rounds against a computer team at opponent 3 in which red buys two Tanks;
 *  victory by enemy units, so that red's Mining Station lost does not end the game. */
void prepareTwoTanksGame(bool oneGame, const char* playMode = "1") {
    gMenuClicks = {kBuy, kBuy, kDone};
    gRoundsPlayed = 50;
    gOneGame = oneGame;
    writeSettingsWith({{"opponent", "3"}, {"victory_type", "1"}, {"play_mode", playMode}});
}

/** The world's hash written as the game goes, for a run that may end early. */
void writeHashNow() { std::ofstream("hash.txt") << WorldStateHash("world.bin") << "\n"; }

void servicesKeys(void* data) {
    endGreensExploration();
    if (downToTheTank()) return;
    static std::set<uint16_t> minesSeen, repairing;
    static int minesLaid = 0, minesWatched = 0, repairsGood = 0, repairsBad = 0, repairTasks = 0;
    static int32_t round = -1;
    if (gGameState == kGameStateTurnInPlay && gTurnNumber >= 1 && !gHashWritten) {
        const std::vector<uint8_t>& radar = gTeams[0].radar_counts;
        for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team != 1 || !IsMineType(unit->unit_type) || !minesSeen.insert(unit->id).second) continue;
            ++minesLaid;
            const size_t at = size_t(unit->grid_y) * size_t(gMapWidth) + size_t(unit->grid_x);
            minesWatched += at < radar.size() && radar[at] != 0;
        }
        std::set<uint16_t> now;
        int damaged = 0, underRepair = 0;
        for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team != 1 || unit->hits == 0) continue;
                damaged += unit->hits < unit->max_hits;
                for (ListNode* held = unit->tasks.head(); held; held = held->nextNode()) {
                    auto* task = dynamic_cast<Task*>(held->item.get());
                    if (task && task->getType() == kTaskRepair) now.insert(unit->id);
                }
                if (now.count(unit->id)) ++underRepair;
                if (!now.count(unit->id) && repairing.count(unit->id)) {
                    const bool good = unit->hits == unit->max_hits && !(unit->status & kStatusOffMap);
                    (good ? repairsGood : repairsBad) += 1;
                }
            }
        }
        for (uint16_t id : now) repairTasks += !repairing.count(id);
        repairing = now;
        if (gTurnNumber != round) {
            round = gTurnNumber;
            int assistants = 0, scavengers = 0, rubble = 0;
            for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
                Task* task = node->item.as<Task>();
                assistants += task->team == 1 && task->getType() == kTaskMineAssistant;
                scavengers += task->team == 1 && task->getType() == kTaskScavenge;
            }
            for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
                const int32_t type = node->item.as<UNITINFO>()->unit_type;
                rubble += type == kSmallRubble || type == kLargeRubble;
            }
            const Complex* complex = gTeams[1].catalogue->complex();
            std::ofstream("services.txt", std::ios::app)
                << round << " " << damaged << " " << underRepair << " " << minesSeen.size() << " " << assistants << " "
                << scavengers << " " << rubble << " " << (complex ? complex->material.storage : 0) << "\n";
        }
        std::ofstream("repairs.txt") << repairTasks << " " << repairsGood << " " << repairsBad << "\n";
        std::ofstream("mines.txt") << minesLaid << " " << minesWatched << "\n";
    }
    scriptedKeys(data);
}

TEST(GameSession, AComputerTeamMinesItsBaseOffRedsRadarScavengesAndRepairs) {
    ScratchDir first, second;
    const auto prepare = [] { prepareTwoTanksGame(false); };
    ASSERT_EQ(RunGameInChild(first.path(), kKeyPeriodMs, servicesKeys, prepare), 0);
    EXPECT_EQ(readFile(first.path() + "/landing.txt").substr(0, 12), "36 45 38 38 ") << "red bought two Tanks";
    const std::vector<std::vector<int32_t>> rounds = readRows(first.path() + "/services.txt", 8);
    ASSERT_GE(rounds.size(), 40u);
    for (const auto& row : rounds) {
        if (row[0] < 2) continue;  // before green's first turn
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(row[4], 1) << "one mine assistant";
        EXPECT_EQ(row[5], 1) << "one scavenging";
    }
    const std::vector<std::vector<int32_t>> mines = readRows(first.path() + "/mines.txt", 2);
    ASSERT_EQ(mines.size(), 1u);
    EXPECT_GE(mines[0][0], 1) << "green laid a mine";
    EXPECT_EQ(mines[0][1], 0) << "none on a square red's radar covered";
    const std::vector<std::vector<int32_t>> repairs = readRows(first.path() + "/repairs.txt", 3);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0][2], 0) << "a repair that ended left its unit damaged or inside";
    ASSERT_EQ(RunGameInChild(second.path(), kKeyPeriodMs, servicesKeys, prepare), 0);
    EXPECT_EQ(readFile(second.path() + "/hash.txt"), readFile(first.path() + "/hash.txt"));
}

/** The game of scriptedKeys against an idle red at opponent 1, so green is not told of red's
 *  base: at the start of every round of every game a row goes to "explore.txt": the round, the squares
 *  green's planner has marked explored, and whether a red structure is among its known
 *  enemies (1) or not (0). */
void exploreKeys(void* data) {
    static int32_t round = -1;
    if (gGameState == kGameStateTurnInPlay && !gHashWritten && gTurnNumber >= 1 && gTurnNumber != round) {
        round = gTurnNumber;
        const ComputerPlayer& green = gComputerPlayers[1];
        int32_t explored = 0;
        for (const std::vector<uint8_t>& column : green.exploredMap)
            for (uint8_t square : column) explored += (square & kSquareExplored) != 0;
        int32_t redStructure = 0;
        for (ListNode* node = green.knownEnemies.head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            redStructure |= unit && unit->team == 0 && (unit->flags & kStationary) != 0;
        }
        std::ofstream("explore.txt", std::ios::app) << round << " " << explored << " " << redStructure << "\n";
    }
    scriptedKeys(data);
}

TEST(GameSession, AComputerTeamExploresAndFindsAnIdleRedsBase) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kKeyPeriodMs, exploreKeys, [] {
                  gMenuClicks = {kDone};
                  gRoundsPlayed = 30;
                  writeSettingsWith({{"opponent", "1"}, {"victory_type", "1"}});
              }),
              0);
    const std::vector<std::vector<int32_t>> rounds = readRows(folder.path() + "/explore.txt", 3);
    ASSERT_GE(rounds.size(), 3u);
    // The first game's rows (a game lost by red starts another).
    const int32_t firstExplored = rounds.front()[1];
    int32_t lastExplored = firstExplored, lastRound = 0;
    bool found = false;
    for (const auto& row : rounds) {
        if (row[0] < lastRound) break;
        lastRound = row[0];
        lastExplored = row[1];
        found = found || (row[0] <= 30 && row[2] == 1);
    }
    EXPECT_GT(firstExplored, 0) << "green's first turn marks what it sees";
    EXPECT_GE(lastExplored, 3 * firstExplored) << "its explored squares grow";
    EXPECT_TRUE(found) << "by round 30 a red structure is among green's known enemies";
}

/** The game of scriptedKeys at opponent 3 with green left to itself: at the start of every
 *  round a row goes to "reserves.txt": the round; green's finished factories, those idle (no
 *  task, nothing ordered), those producing and those a production task holds; the most rounds
 *  in a row any factory stood idle while green stored more than 10 units of material; green's
 *  armed units on the map, those without a task, the most rounds in a row any stayed so;
 *  red's Mining Station's hits (-1 once gone) and its full hits; and whether the obstacle
 *  grids equal a fresh build with exact distances (1), else 0 (the reason goes to
 *  "obstacles.txt"). Once the station is gone the world's hash is written and the game left. */
void reservesKeys(void* data) {
    static std::map<uint16_t, int32_t> idleSince, tasklessSince;
    static SmartPointer station;
    static int32_t round = -1;
    if (gGameState == kGameStateTurnInPlay && !gHashWritten && gTurnNumber >= 1 && gTurnNumber != round) {
        round = gTurnNumber;
        if (station.isNull()) {
            for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team == 0 && unit->unit_type == kMiningStation) station = node->item.as<UNITINFO>();
            }
        }
        const Complex* complex = gTeams[1].catalogue ? gTeams[1].catalogue->complex() : nullptr;
        const bool stocked = complex && complex->material.storage > 10 * ResourceLedger::kStorageUnit;
        int factories = 0, idle = 0, producing = 0, held = 0;
        int32_t longestIdle = 0;
        std::map<uint16_t, int32_t> idleNow;
        for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            const uint32_t kinds = kConstructorUnit | kStationary;
            if (unit->team != 1 || (unit->flags & kinds) != kinds || unit->hits == 0) continue;
            if ((unit->status & kStatusOffMap) || unit->orders == ORDER_SCALE) continue;
            ++factories;
            bool createTask = false;
            for (ListNode* task = gTaskManager.tasks.head(); task; task = task->nextNode()) {
                TaskCreate* create = AsCreateTask(task->item.as<Task>());
                createTask = createTask || (create && create->producerUnit() == unit);
            }
            held += createTask;
            producing += unit->orders == ORDER_BUILD;
            if (unit->tasks.count() == 0 && !createTask && unit->orders != ORDER_BUILD) {
                ++idle;
                if (stocked) {
                    const auto found = idleSince.find(unit->id);
                    idleNow[unit->id] = found != idleSince.end() ? found->second : round;
                    longestIdle = std::max(longestIdle, round - idleNow[unit->id] + 1);
                }
            }
        }
        idleSince = idleNow;
        int armed = 0, taskless = 0;
        int32_t longestTaskless = 0;
        std::map<uint16_t, int32_t> tasklessNow;
        for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team != 1 || unit->hits == 0 || (unit->status & kStatusOffMap)) continue;
                const auto* values = unit->base_values.as<UnitValues>();
                if (!values || values->rounds <= 0 || (unit->flags & kStationary)) continue;
                ++armed;
                if (unit->tasks.count() != 0) continue;
                ++taskless;
                const auto found = tasklessSince.find(unit->id);
                tasklessNow[unit->id] = found != tasklessSince.end() ? found->second : round;
                longestTaskless = std::max(longestTaskless, round - tasklessNow[unit->id] + 1);
            }
        }
        tasklessSince = tasklessNow;
        const UNITINFO* target = station.as<UNITINFO>();
        const bool gone = target && (!gBuildingUnits.findNode(station.get()) || target->hits == 0);
        const testing::AssertionResult grids = ObstacleGridsMatchTheWorld();
        if (!grids) std::ofstream("obstacles.txt", std::ios::app) << round << ": " << grids.message() << "\n";
        std::ofstream("reserves.txt", std::ios::app)
            << round << " " << factories << " " << idle << " " << producing << " " << held << " " << longestIdle << " "
            << armed << " " << taskless << " " << longestTaskless << " " << (gone || !target ? -1 : int(target->hits)) << " "
            << (target ? int(target->max_hits) : 0) << " " << (grids ? 1 : 0) << " "
            << (gObstacleMaps.exists() ? 1 : 0) << "\n";
        // Red's loss of its last units would end the game and start another: the run ends with
        // the station's loss.
        if (gone) gRoundsPlayed = 0;
    }
    scriptedKeys(data);
}

TEST(GameSession, AComputerTeamKeepsItsFactoriesAndArmedUnitsBusyAndStrikesRedsMiningStation) {
    ScratchDir first, second;
    const auto prepare = [] {
        gMenuClicks = {kDone};
        gRoundsPlayed = 40;
        // Victory by enemy units: red's Mining Station lost does not end the game.
        writeSettingsWith({{"opponent", "3"}, {"victory_type", "1"}});
    };
    ASSERT_EQ(RunGameInChild(first.path(), kKeyPeriodMs, reservesKeys, prepare), 0);
    const std::vector<std::vector<int32_t>> rounds = readRows(first.path() + "/reserves.txt", 13);
    ASSERT_GE(rounds.size(), 10u);
    std::string table;
    for (const auto& row : rounds) {
        for (int32_t value : row) table += std::to_string(value) + " ";
        table += "\n";
    }
    bool struck = false, built = false;
    for (const auto& row : rounds) {
        SCOPED_TRACE(row[0]);
        if (row[0] >= 5) {
            EXPECT_LT(row[5], 2) << "a factory idled two rounds without a request\n" << table;
        }
        EXPECT_LT(row[8], 2) << "an armed unit stayed without a task two rounds\n" << table;
        EXPECT_EQ(row[11], 1) << "the obstacle grids differ from the world: " << readFile(first.path() + "/obstacles.txt");
        built = built || row[12] == 1;
        struck = struck || (row[0] <= 40 && row[10] > 0 && row[9] < row[10]);
        EXPECT_LE(row[0], 40);
    }
    EXPECT_TRUE(built) << "the computer player made its obstacle grids";
    EXPECT_TRUE(struck) << "by round 40 red's Mining Station lost hits\n" << table;
    ASSERT_EQ(RunGameInChild(second.path(), kKeyPeriodMs, reservesKeys, prepare), 0);
    EXPECT_EQ(readFile(second.path() + "/hash.txt"), readFile(first.path() + "/hash.txt"));
}

}  // namespace

// A custom game against a computer team at opponent 3, red with two Tanks bought in the
// purchase menu that fire only by reaction, in turn-based play (in simultaneous play a unit
// that watches for threats reacts only to enemies with a shot left, and green's units, which
// fire first, are never hit); the run ends with the first game. Each round
// appends to "support.txt": the round, green's transport pools, its units aboard a carrier,
// the most rounds one of them has stayed aboard, green's units hit by red so far, those hit
// that by the end of their next turn were neither out of red's reach nor holding, green's
// attacks holding six kill tasks and those of them still without a support task a round
// later. "support-log.txt" gets each round's hits (square, hold bit, threat), green's tasks
// by type and each carried unit's carrier.
namespace {

void supportKeys(void* data) {
    endGreensExploration();
    if (downToTheTank()) return;
    static std::map<uint16_t, int> lastHits;
    static std::map<uint16_t, int32_t> hitIn;  // unit: the round of its last hit
    static std::map<uint16_t, int32_t> aboardSince;
    static std::map<int16_t, int32_t> sixSince;  // attack serial: first round with six kill tasks
    static int hits = 0, unanswered = 0, withoutSupport = 0, longestAboard = 0;
    static int32_t round = -1;
    if (gGameState != kGameStateTurnInPlay || gTurnNumber < 1 || gHashWritten) return scriptedKeys(data);
    std::ofstream log("support-log.txt", std::ios::app);
    std::map<uint16_t, UNITINFO*> green;
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team != 1 || unit->hits == 0) continue;
            green[unit->id] = unit;
            const auto last = lastHits.find(unit->id);
            if (last != lastHits.end() && unit->hits < last->second) {
                ++hits;
                hitIn[unit->id] = gTurnNumber;
                log << "hit " << unit->id << " type " << unit->unit_type << " at " << unit->grid_x << "," << unit->grid_y
                    << " in round " << gTurnNumber << "\n";
            }
            lastHits[unit->id] = unit->hits;
        }
    if (gTurnNumber != round) {
        round = gTurnNumber;
        writeHashNow();
        // A unit hit in round r has had its next turn once round r + 2 begins.
        for (auto it = hitIn.begin(); it != hitIn.end();) {
            const auto found = green.find(it->first);
            if (it->second + 2 > round) {
                ++it;
                continue;
            }
            if (found != green.end() && !(found->second->status & kStatusOffMap)) {
                const UNITINFO* unit = found->second;
                const int16_t threat = gCombatMaps[1].getThreat(unit, unit->grid_x, unit->grid_y);
                const bool holds = (unit->aiFlags & kAiHoldPosition) != 0;
                log << "after hit " << unit->id << " at " << unit->grid_x << "," << unit->grid_y << " hold " << holds
                    << " threat " << threat << "\n";
                unanswered += threat > 0 && !holds;
            }
            it = hitIn.erase(it);
        }
        int aboard = 0;
        std::map<uint16_t, int32_t> still;
        for (const auto& [id, unit] : green) {
            const UNITINFO* carrier = unit->parent_unit.as<UNITINFO>();
            if (!(unit->status & kStatusOffMap) || !carrier || !IsCarrierType(carrier->unit_type)) continue;
            ++aboard;
            still[id] = aboardSince.count(id) ? aboardSince[id] : round;
            longestAboard = std::max(longestAboard, round - still[id]);
            log << "aboard " << id << " carrier " << carrier->id << " type " << carrier->unit_type << "\n";
        }
        aboardSince = still;
        int pools = 0, withSix = 0;
        std::map<int, int> byType;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
            Task* task = node->item.as<Task>();
            if (task->team != 1) continue;
            ++byType[task->getType()];
            pools += task->getType() == kTaskAssistMove;
            if (task->getType() != kTaskAttack) continue;
            auto* attack = static_cast<TaskAttack*>(task);
            if (attack->activeKillTasks.count() < kAttackSupportKillTasks) continue;
            ++withSix;
            const int32_t since = sixSince.count(attack->serial) ? sixSince[attack->serial] : round;
            sixSince[attack->serial] = since;
            withoutSupport += since < round && attack->supportTask.isNull();
        }
        log << "round " << round << " tasks";
        for (const auto& [type, count] : byType) log << " " << type << "x" << count;
        log << "\n";
        std::ofstream("support.txt", std::ios::app) << round << " " << pools << " " << aboard << " " << longestAboard << " "
                                                    << hits << " " << unanswered << " " << withSix << " "
                                                    << withoutSupport << "\n";
    }
    scriptedKeys(data);
}

TEST(GameSession, AComputerTeamsHitUnitsPullBackOrHoldAndItsCarriersLetTheirCargoOut) {
    ScratchDir first, second;
    const auto prepare = [] { prepareTwoTanksGame(true, "0"); };
    ASSERT_EQ(RunGameInChild(first.path(), kKeyPeriodMs, supportKeys, prepare), 0);
    EXPECT_EQ(readFile(first.path() + "/landing.txt").substr(0, 12), "36 45 38 38 ") << "red bought two Tanks";
    const std::vector<std::vector<int32_t>> rounds = readRows(first.path() + "/support.txt", 8);
    const std::string log = readFile(first.path() + "/support-log.txt");
    ASSERT_GE(rounds.size(), 10u) << log;
    int32_t lastRound = 0;
    for (const auto& row : rounds) {
        SCOPED_TRACE(row[0]);
        EXPECT_GT(row[0], lastRound) << "one game, its rounds in order";
        lastRound = row[0];
        if (row[0] >= 2) EXPECT_EQ(row[1], 1) << "one transport pool from green's first turn";
        EXPECT_LE(row[3], 10) << "a unit stayed aboard a carrier over 10 rounds\n" << log;
    }
    const std::vector<int32_t>& last = rounds.back();
    EXPECT_GE(last[4], 1) << "red's Tanks hit green's units\n" << log;
    EXPECT_EQ(last[5], 0) << "a unit hit by red neither pulled out of reach nor held\n" << log;
    EXPECT_EQ(last[7], 0) << "an attack of six kill tasks went a round without its support\n" << log;
    std::cout << "rounds " << last[0] << ", green units hit by red " << last[4] << ", attacks of six kill tasks "
              << last[6] << std::endl;
    ASSERT_EQ(RunGameInChild(second.path(), kKeyPeriodMs, supportKeys, prepare), 0);
    EXPECT_EQ(readFile(second.path() + "/support.txt"), readFile(first.path() + "/support.txt"));
    EXPECT_EQ(readFile(second.path() + "/hash.txt"), readFile(first.path() + "/hash.txt"));
}

}  // namespace
