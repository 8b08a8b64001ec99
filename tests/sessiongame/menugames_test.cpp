// Games started from the menus as a player starts them, headless and on the virtual clock:
// a game saved into slot 3 is loaded from the main menu's Load Game and plays on with the
// same world; the campaign from the new-game menu plays mission 11 after its briefing and
// the options, and a won mission leads to the briefing of mission 12 with the progress kept;
// a custom game after a campaign mission starts with the spy cam off and its button released.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "VRK/mouse.h"
#include "core/settings.h"
#include "platform/sysdisplay.h"
#include "platform/sysinput.h"
#include "session/game/gameover.h"
#include "session/game/gamestart.h"
#include "session/game/savedgame.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/mapview.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "session/rules/missionrules.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanU = 0x16;
constexpr uint8_t kScanL = 0x26;
constexpr uint8_t kScanA = 0x1E;
constexpr uint8_t kScanE = 0x12;
constexpr uint32_t kStepMs = 500;
/** Steps before a child gives up. */
constexpr int kMaxSteps = 4000;
/** Real seconds before a child is stopped (a loop that waits without moving the clock). */
constexpr unsigned kRealSecondsLimit = 200;

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

bool inGame() { return gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded; }

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

/** What a loading child does: the slot it loads from the main menu's Load Game, and the
 *  slot it saves the loaded game into (0: none). */
int gLoadSlot = 0;
int gSaveSlot = 0;
int gLoadSteps = 0;

/** Load Game on the main menu and a click on the slot's row; as soon as the loaded game's
 *  turn is in play its world is hashed (and saved into gSaveSlot), and the game is left. */
void loadStep(void*) {
    if (++gLoadSteps > kMaxSteps) _exit(124);
    static bool hashed = false;
    static int phase = 0;
    if (hashed) {
        // Esc leaves the game after "OK to quit to Main Menu?", which Enter answers.
        key(inGame() ? (ModalLoopDepth() > 0 ? kScanEnter : kScanEsc) : kScanE);
        return;
    }
    if (inGame()) {
        std::ofstream("loaded.txt") << WorldStateHash("loaded.bin") << " " << gSettings.getInt(kSettingGameFileNumber)
                                    << "\n";
        // The spy cam's view: its zoom, and whether its centre lies near the main view's
        // (the loaded game's view, which the first turn has moved on a little since; not the
        // view the program had before the load).
        constexpr int32_t kNear = 25 * 64;
        const MapViewState& spy = gOverlayView;
        const bool near = std::abs(spy.centreX - gMainView.centreX) < kNear &&
                          std::abs(spy.centreY - gMainView.centreY) < kNear;
        std::ofstream("spycam.txt") << spy.zoom << " " << int(near) << "\n";
        if (gSaveSlot && !SaveGame(SaveFileName(gSaveSlot, kFileCustom).c_str(), "saved by the game", true)) _exit(123);
        hashed = true;
        return;
    }
    if (gGameState == kGameStateLeaving && ModalLoopDepth() == 0) {
        key(kScanL);
        return;
    }
    // The save/load menu (a modal loop over the main menu), its first page: row n stands at
    // x 49 + 352 (n div 5), y 47 + 81 (n mod 5).
    const int row = gLoadSlot - 1;
    if (gGameState == kGameStateLeaving) ClickStep(49 + 352 * (row / 5) + 100, 47 + 81 * (row % 5) + 30, phase);
}

/** The game start of a loading child: the world is hashed as soon as the load is done,
 *  before the loaded game plays a frame. */
void startAndHash(int mode) {
    gStartGameHook = nullptr;
    StartGame(mode);
    std::ofstream("started.txt") << WorldStateHash("started.bin") << "\n";
    gStartGameHook = startAndHash;
}

int loadInChild(const std::string& folder, int loadSlot, int saveSlot) {
    return RunGameInChild(folder, kStepMs, loadStep, [=] {
        alarm(kRealSecondsLimit);
        gLoadSlot = loadSlot;
        gSaveSlot = saveSlot;
        gStartGameHook = startAndHash;
    });
}

/** What a loading child saw: the world's hash as the load ended, and as its first turn was
 *  in play (when it saved), and the game file number. */
struct Loaded {
    std::string atLoad;
    std::string inPlay;
    int fileNumber = 0;
};

/** Runs a loading child in a folder of its own holding the slot's file. */
Loaded loadFrom(const std::string& saveFile, int loadSlot, int saveSlot, ScratchDir& folder) {
    fs::copy_file(saveFile, folder.path() + "/" + SaveFileName(loadSlot, kFileCustom));
    EXPECT_EQ(loadInChild(folder.path(), loadSlot, saveSlot), 0);
    std::istringstream line(firstLine(folder.path() + "/loaded.txt"));
    Loaded result;
    line >> result.inPlay >> result.fileNumber;
    result.atLoad = firstLine(folder.path() + "/started.txt");
    return result;
}

/** Writes the data set's first campaign mission as a custom game (red against green) into
 *  the file; false when the mission cannot be read. */
bool writeMissionAsCustomGame(const std::string& path) {
    const std::string bytes = CampaignMissionAsCustomGame();
    if (bytes.empty()) return false;
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
}

TEST(MenuGames, AGameSavedInASlotLoadsFromTheMainMenuAndPlays) {
    // Slot 3: the data set's first campaign mission as a custom game, red against green.
    ScratchDir source;
    ASSERT_TRUE(writeMissionAsCustomGame(source.path() + "/save3.dta"));
    // The game loads slot 3 from the menu and saves its turn into slot 4 as the player's save
    // does, its world hashed as it saves; two later games load slot 4 from the menu and play
    // on from the world that was saved.
    ScratchDir first, second, third;
    const Loaded saved = loadFrom(source.path() + "/save3.dta", 3, 4, first);
    EXPECT_EQ(saved.fileNumber, 3);
    ASSERT_TRUE(fs::exists(first.path() + "/save4.dta"));
    uint8_t header[kSaveHeaderSize] = {};
    std::ifstream file(first.path() + "/save4.dta", std::ios::binary);
    file.read(reinterpret_cast<char*>(header), kSaveHeaderSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(header + kHeaderDescription), "saved by the game");
    const Loaded once = loadFrom(first.path() + "/save4.dta", 4, 0, second);
    const Loaded twice = loadFrom(first.path() + "/save4.dta", 4, 0, third);
    EXPECT_EQ(once.fileNumber, 4);
    EXPECT_FALSE(saved.inPlay.empty());
    EXPECT_EQ(once.atLoad, saved.inPlay) << "the loaded game's world is the one that was saved";
    EXPECT_EQ(twice.atLoad, saved.inPlay) << "and so at every load of the slot";
    EXPECT_EQ(once.inPlay, twice.inPlay) << "and it plays on alike";
    // The spy cam of each loaded game starts at zoom 18 on the loaded game's main view.
    for (const ScratchDir* folder : {&first, &second})
        EXPECT_EQ(firstLine(folder->path() + "/spycam.txt"), "18 1") << folder->path();
}

/** Destroys the team's units (kept referenced while the world lets them go); how many. */
size_t destroyTeam(int team) {
    static std::vector<SmartPointer> held;
    std::vector<UNITINFO*> units;
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == team) units.push_back(unit);
    for (UNITINFO* unit : units) {
        held.emplace_back(unit);
        unit->destroyUnit(nullptr, 0, 0, 0);
    }
    return units.size();
}

size_t destroyGreen() { return destroyTeam(1); }

/** The campaign child: N (new-game menu), A (campaign menu), then Enter for Start, the
 *  briefing's Continue, the options and the game's turns; in mission 11 green's units are
 *  destroyed, which wins it; the "Mission Success" box and the briefing after the win take
 *  Enter too. Once the briefing of mission 12 is open what the settings say is written, and
 *  Esc and E go back through the menus and end the program. */
int gCampaignSteps = 0;
void campaignStep(void*) {
    if (++gCampaignSteps > kMaxSteps) _exit(124);
    static int opened = 0;
    static bool destroyed = false;
    static bool reached = false;
    if (reached) {
        static bool esc = true;
        key(inGame() ? (ModalLoopDepth() > 0 ? kScanEnter : kScanEsc) : esc ? kScanEsc : kScanE);
        esc = !esc;
        return;
    }
    if (opened < 2) {
        key(opened++ == 0 ? kScanN : kScanA);
        return;
    }
    if (gSettings.getInt(kSettingGameFileNumber) == 12 && !inGame()) {
        std::ofstream("campaign.txt") << gSettings.getInt(kSettingGameFileType) << " "
                                      << gSettings.getInt(kSettingCurrentCampaign1Mission) << " "
                                      << gSettings.getInt(kSettingLastCampaignPlayed) << " " << gMissionNumber
                                      << "\n";
        reached = true;
        return;
    }
    if (inGame() && gMissionNumber == 11 && !destroyed) {
        destroyed = true;
        std::ofstream("played.txt") << destroyGreen() << "\n";
        return;
    }
    key(kScanEnter);
}

/** The mission's result box waits for its key without moving the virtual clock, so the
 *  steps cannot reach it: a thread on the real clock gives it Enter while it is open. */
void answerResultBox() {
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (gGameEnded && ModalLoopDepth() > 0) key(kScanEnter);
        }
    }).detach();
}

TEST(MenuGames, TheCampaignPlaysMission11AndItsWinLeadsToTheBriefingOf12) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kStepMs, campaignStep, [] {
        alarm(kRealSecondsLimit);
        answerResultBox();
    }), 0);
    EXPECT_GT(std::stoi("0" + firstLine(folder.path() + "/played.txt")), 0) << "mission 11 was played";
    // The briefing of 12 before its game: a campaign file, mission 11 done, 12 reached.
    EXPECT_EQ(firstLine(folder.path() + "/campaign.txt"), "2 12 12 12");
    std::ifstream ini(folder.path() + "/qel2.ini");
    std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("current_campaign_1_mission=12"), std::string::npos) << "the progress is in the file";
}

/** The minimap child: mission 11 of the campaign is played a little and quit, back at the
 *  main menu slot 3 is loaded, two turns are played and the minimap clicked at two points;
 *  the view's centre after each click is written to "minimap.txt". */
int gMinimapSteps = 0;
bool gWinMission = false;
void minimapStep(void*) {
    if (++gMinimapSteps > kMaxSteps) _exit(124);
    static int stage = 0;  // 0 to the mission, 1 quitting it, 2 loading, 3 clicking, 4 leaving
    static int opened = 0, played = 0, click = 0, phase = 0;
    static std::ofstream* out = nullptr;
    switch (stage) {
    case 0:
        if (opened < 2) {
            key(opened++ == 0 ? kScanN : kScanA);
        } else if (inGame() && gMissionNumber == 11 && ++played > 3) {
            stage = 1;
            if (gWinMission) destroyGreen();  // the mission is won
        } else {
            key(kScanEnter);
        }
        return;
    case 1: {
        // A won mission goes on to the briefing of the next, whose Esc, the campaign menu's
        // and the new-game menu's lead back to the main menu.
        static int escapes = 0;
        if (inGame()) {
            key(gWinMission ? kScanEnter : ModalLoopDepth() > 0 ? kScanEnter : kScanEsc);
        } else if (gWinMission && gSettings.getInt(kSettingGameFileNumber) == 12 && escapes < 3) {
            key(kScanEsc);
            if (++escapes == 1) std::ofstream("won.txt") << "12\n";
        } else if (!gWinMission || escapes == 3) {
            if (gGameState == kGameStateLeaving && ModalLoopDepth() == 0) stage = 2;
            else key(kScanEsc);
        } else {
            key(kScanEnter);
        }
        return;
    }
    case 2:
        if (inGame()) {
            played = 0;
            stage = 3;
        } else if (gGameState == kGameStateLeaving && ModalLoopDepth() == 0) {
            key(kScanL);
        } else {
            ClickStep(49 + 100, 47 + 30, phase);  // slot 1, the first page's first row
        }
        return;
    case 3: {
        // The first steps of the loaded game: its panel's frame is written (two steps, no key).
        static int idle = 0;
        if (idle < 3) {
            if (idle++ == 2) {
                const std::vector<uint16_t> frame = sysDisplayReadback();
                std::ofstream("loaded.raw", std::ios::binary)
                    .write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size() * 2));
            }
            return;
        }
        if (played < 2) {  // two turns of play
            if (ModalLoopDepth() == 0) key(kScanEnter);
            if (gTurnNumber > 0) ++played;
            return;
        }
        // The pointer moves in one step, the press and its release come in the next (a
        // button seen held on the game screen repeats its press without the clock moving);
        // the view's centre is written a step later, once the game took the click.
        const int32_t points[2][2] = {{20, 250}, {100, 330}};
        if (click > 0 && phase == 0) {
            if (!out) out = new std::ofstream("minimap.txt");
            *out << gMainView.centreX << " " << gMainView.centreY << "\n";
            out->flush();
            if (click == 2) {
                stage = 4;
                return;
            }
        }
        ClickStep(points[click][0], points[click][1], phase);
        if (phase == 1) return;
        while (phase != 0) ClickStep(points[click][0], points[click][1], phase);
        ++click;
        return;
    }
    default:
        key(inGame() ? (ModalLoopDepth() > 0 ? kScanEnter : kScanEsc) : kScanE);
        return;
    }
}

/** How many colours the frame file shows inside the rectangle (inclusive corners). */
size_t coloursIn(const std::string& path, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<uint16_t> frame(640 * 480);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size() * 2));
    std::set<uint16_t> colours;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) colours.insert(frame[size_t(y) * 640 + x]);
    return colours.size();
}

/** Plays the minimap child in the folder; the centres after its two clicks. */
std::vector<int32_t> minimapCentres(bool winMission) {
    ScratchDir folder;
    EXPECT_TRUE(writeMissionAsCustomGame(folder.path() + "/save1.dta"));  // slot 1
    EXPECT_EQ(RunGameInChild(folder.path(), kStepMs, minimapStep, [=] {
        alarm(kRealSecondsLimit);
        answerResultBox();
        gWinMission = winMission;
    }), 0);
    EXPECT_EQ(fs::exists(folder.path() + "/won.txt"), winMission) << "the briefing of mission 12 came";
    // The loaded game's panel shows its Power and Mining rows (the inside of the Mining
    // row's box, blank, is of one colour).
    EXPECT_GT(coloursIn(folder.path() + "/loaded.raw", 12, 204, 120, 209), 1u) << "the Mining row is blank";
    std::ifstream in2(folder.path() + "/minimap.txt");
    std::vector<int32_t> centres(4, -1);
    for (int32_t& c : centres) in2 >> c;
    return centres;
}

TEST(MenuGames, TheMinimapScrollsTheViewAfterACampaignMissionAndALoad) {
  for (bool win : {false, true}) {
    const std::vector<int32_t> c = minimapCentres(win);
    const int32_t x1 = c[0], y1 = c[1], x2 = c[2], y2 = c[3];
    // The minimap shows the map a square a pixel from its corner (4, 235).
    EXPECT_NEAR(x1, (20 - 4) * 64 + 32, 64 * 2);
    EXPECT_NEAR(y1, (250 - 235) * 64 + 32, 64 * 2);
    EXPECT_NEAR(x2, (100 - 4) * 64 + 32, 64 * 2);
    EXPECT_NEAR(y2, (330 - 235) * 64 + 32, 64 * 2);
  }
}

/** The lost-mission child: mission 11 is lost (red's units destroyed), the result box and
 *  the briefing after it are answered with Enter (Retry), and once the menus are up again
 *  their frame is written to "after.raw" and the game state and mission to "state.txt";
 *  then Esc and E leave the menus. */
int gLostSteps = 0;
void lostStep(void*) {
    if (++gLostSteps > kMaxSteps) _exit(124);
    static int opened = 0, played = 0;
    static bool lost = false, written = false;
    if (opened < 2) {
        key(opened++ == 0 ? kScanN : kScanA);
        return;
    }
    if (!lost) {
        if (inGame() && gMissionNumber == 11 && ++played > 3) {
            destroyTeam(0);
            lost = true;
        } else {
            key(kScanEnter);
        }
        return;
    }
    if (!written && gGameEnded && !inGame() && ModalLoopDepth() == 0) {
        const std::vector<uint16_t> frame = sysDisplayReadback();
        std::ofstream("after.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size() * 2));
        std::ofstream("state.txt") << gGameState << " " << gSettings.getInt(kSettingGameFileNumber) << "\n";
        written = true;
        return;
    }
    if (!written) {
        if (inGame()) key(kScanEnter);  // the rounds go on to the mission's end
        return;
    }
    {
        static bool esc = true;
        key(esc ? kScanEsc : kScanE);
        esc = !esc;
    }
}

TEST(MenuGames, ALostMissionIsPlayedAgainFromItsBriefing) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kStepMs, lostStep, [] {
        alarm(kRealSecondsLimit);
        answerResultBox();
    }), 0);
    if (const char* keep = std::getenv("QEL2_TEST_KEEP_FRAMES"))
        fs::copy_file(folder.path() + "/after.raw", fs::path(keep) / "after.raw", fs::copy_options::overwrite_existing);
    // The briefing of mission 11 again, over the menu screen (no game state of a turn).
    EXPECT_EQ(firstLine(folder.path() + "/state.txt"), "3 11");
}

}  // namespace

/** The child of a custom game after a campaign mission: mission 11 is played a little (its
 *  team's spy-cam display, which a campaign file switches on, written to "spycam.txt") and
 *  quit; back at the main menu N, U and Enter through the set-up pages start a custom game,
 *  the purchase menu's Done and a click on a start square land red; in its first turn the
 *  local team's spy-cam display, the SpyCam button's stored state and whether a spy cam is
 *  shown are written, and the game is left. */
int gAfterCampaignSteps = 0;
void customAfterCampaignStep(void*) {
    if (++gAfterCampaignSteps > kMaxSteps) _exit(124);
    static int stage = 0;  // 0 the mission, 1 quitting it, 2 the custom game, 3 leaving
    static int opened = 0, played = 0, phase = 0;
    const auto state = [] {
        std::ofstream("spycam.txt", std::ios::app)
            << int(gTeams[gLocalTeam].bookmarks_shown) << " " << int(gPanelButtons[kRowSpyCamDisplay].pressed) << " "
            << int(gSpyCamShown) << "\n";
    };
    switch (stage) {
    case 0:
        if (opened < 2) {
            key(opened++ == 0 ? kScanN : kScanA);
        } else if (inGame() && gMissionNumber == 11 && ++played > 3) {
            state();
            stage = 1;
        } else {
            key(kScanEnter);
        }
        return;
    case 1:
        if (inGame()) {
            key(ModalLoopDepth() > 0 ? kScanEnter : kScanEsc);
        } else if (gGameState == kGameStateLeaving && ModalLoopDepth() == 0) {
            stage = 2;
            opened = 0;
        } else {
            key(kScanEsc);
        }
        return;
    case 2: {
        static int32_t x = 0, y = 0;
        if (inGame()) {
            state();
            stage = 3;
        } else if (gGameState == kGameStateLeaving && ModalLoopDepth() == 0 && opened < 2) {
            key(opened++ == 0 ? kScanN : kScanU);
        } else if (gGameState == kGameStateSetup && ModalLoopDepth() == 0) {
            // The start square: the pointer moves there in one step, pressed and let go in the next.
            if (phase == 0 && !StartSquarePoint(&x, &y)) return;
            ClickStep(x, y, phase);
            while (phase == 2) ClickStep(x, y, phase);
        } else if (ModalLoopDepth() > 0 && (gGameState == kGameStateStarting || gGameState == kGameStateSetup)) {
            ClickStep(590, 461, phase);  // the purchase menu's Done
        } else {
            key(kScanEnter);  // the set-up pages
        }
        return;
    }
    default:
        key(inGame() ? (ModalLoopDepth() > 0 ? kScanEnter : kScanEsc) : kScanE);
        return;
    }
}

TEST(MenuGames, ACustomGameAfterACampaignMissionStartsWithTheSpyCamOff) {
    ScratchDir folder;
    ASSERT_EQ(RunGameInChild(folder.path(), kStepMs, customAfterCampaignStep, [] { alarm(kRealSecondsLimit); }), 0);
    std::ifstream in(folder.path() + "/spycam.txt");
    std::string mission, custom;
    std::getline(in, mission);
    std::getline(in, custom);
    EXPECT_EQ(mission, "1 1 1") << "the campaign mission's spy cam is on";
    EXPECT_EQ(custom, "0 0 0") << "the custom game starts with the spy-cam display off and its button released";
}
