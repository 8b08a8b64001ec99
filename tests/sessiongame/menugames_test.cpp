// Games started from the menus as a player starts them, headless and on the virtual clock:
// a game saved into slot 3 is loaded from the main menu's Load Game and plays on with the
// same world; the campaign from the new-game menu plays mission 11 after its briefing and
// the options, and a won mission leads to the briefing of mission 12 with the progress kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "VRK/mouse.h"
#include "core/settings.h"
#include "platform/sysinput.h"
#include "session/gameover.h"
#include "session/placeholders.h"
#include "session/savedgame.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "ui/gamescreen.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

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

int loadInChild(const std::string& folder, int loadSlot, int saveSlot) {
    return RunGameInChild(folder, kStepMs, loadStep, [=] {
        alarm(kRealSecondsLimit);
        gLoadSlot = loadSlot;
        gSaveSlot = saveSlot;
    });
}

/** Runs a loading child in a folder of its own holding the slot's file; the hash and the
 *  slot it wrote. */
std::pair<std::string, int> loadFrom(const std::string& saveFile, int loadSlot, int saveSlot, ScratchDir& folder) {
    fs::copy_file(saveFile, folder.path() + "/" + SaveFileName(loadSlot, kFileCustom));
    EXPECT_EQ(loadInChild(folder.path(), loadSlot, saveSlot), 0);
    std::istringstream line(firstLine(folder.path() + "/loaded.txt"));
    std::pair<std::string, int> result;
    line >> result.first >> result.second;
    return result;
}

TEST(MenuGames, AGameSavedInASlotLoadsFromTheMainMenuAndPlays) {
    // Slot 3: the data set's first campaign mission as a custom game, red against green.
    ScratchDir source;
    const std::string bytes = CampaignMissionAsCustomGame();
    ASSERT_FALSE(bytes.empty());
    std::ofstream(source.path() + "/save3.dta", std::ios::binary) << bytes;
    // The game loads slot 3 from the menu and saves its turn into slot 4 as the player's save
    // does; two later games load slot 4 from the menu and play it with the same world.
    ScratchDir first, second, third;
    EXPECT_EQ(loadFrom(source.path() + "/save3.dta", 3, 4, first).second, 3);
    ASSERT_TRUE(fs::exists(first.path() + "/save4.dta"));
    uint8_t header[kSaveHeaderSize] = {};
    std::ifstream saved(first.path() + "/save4.dta", std::ios::binary);
    saved.read(reinterpret_cast<char*>(header), kSaveHeaderSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(header + kHeaderDescription), "saved by the game");
    const auto once = loadFrom(first.path() + "/save4.dta", 4, 0, second);
    const auto twice = loadFrom(first.path() + "/save4.dta", 4, 0, third);
    EXPECT_EQ(once.second, 4);
    EXPECT_FALSE(once.first.empty());
    EXPECT_EQ(once.first, twice.first) << "each load of the slot plays the same world";
}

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
    static std::vector<SmartPointer> held;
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
        std::vector<UNITINFO*> units;
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
            for (ListNode* node = list->head(); node; node = node->nextNode())
                if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == 1) units.push_back(unit);
        for (UNITINFO* unit : units) {
            held.emplace_back(unit);
            unit->destroyUnit(nullptr, 0, 0, 0);
        }
        destroyed = true;
        std::ofstream("played.txt") << units.size() << "\n";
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

}  // namespace
