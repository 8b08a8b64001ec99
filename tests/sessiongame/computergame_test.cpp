// A whole game of computer teams through the real program, headless and on the virtual clock:
// the custom game from the new-game menu with every team the computer (as the main menu's
// demonstrations play), world 0, alien animals common; two teams turn-based and four in real
// time, each played twice. Every round the world's invariants are checked and each team's
// row written (tests/sessiongame/roundcheck.h); the game is saved at round 10. Two runs give
// the same rows and the same saved bytes; the save loaded through the main menu's Load Game
// plays on with its checks holding, and two loads play rounds 11 to 20 alike. At the end of a
// whole game (round 60) each team has built beyond its landing cargo, explored and fired at
// another team, the creatures have grazed and a unit was lost. QEL2_COMPUTER_GAME_ROUNDS sets
// the rounds each game plays (60 for the whole game; by default 20 keep the test's time down).
// Four teams play in simultaneous moves: a real-time round lasts its whole turn time, beyond
// what the sanitizer build plays in a test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/settingstable.h"
#include "platform/syscalendar.h"
#include "platform/sysinput.h"
#include "session/game/gamestart.h"
#include "session/game/savedgame.h"
#include "session/rules/objectives.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/sessiongame/roundcheck.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanU = 0x16;
constexpr uint8_t kScanL = 0x26;
/** The custom game's set-up pages (team set-up, world, options) that Enter passes. */
constexpr int kSetupPages = 3;
/** The step of the virtual clock: often, so that the shots between teams are seen. */
constexpr uint32_t kStepMs = 100;
/** The round the game is saved at, and the last round the loaded games play. */
constexpr int32_t kSaveRound = 10;
constexpr int32_t kLoadedLastRound = 20;
/** The rounds of a whole game; the checks of a game's end hold from these on. */
constexpr int32_t kWholeGameRounds = 60;
constexpr int32_t kDefaultRounds = 20;
/** The save slot the game is saved into and loaded from. */
constexpr int kSlot = 5;
/** The fixed calendar time of the children: 2026-01-01 00:00 UTC. */
constexpr int64_t kCalendarSeconds = 1767225600;
/** Real seconds a child may take per round before it is stopped (a hang). */
constexpr unsigned kRealSecondsPerRound = 14;

int32_t roundsToPlay() {
    const char* text = std::getenv("QEL2_COMPUTER_GAME_ROUNDS");
    return text ? std::max(kLoadedLastRound, std::atoi(text)) : kDefaultRounds;
}

// What a child plays; set in its prepare.
bool gLoading = false;
int32_t gLastRound = 0;

RoundChecker gChecker;
int32_t gCheckedRound = -1;
int gClickPhase = 0;

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

void append(const std::string& file, const std::string& line) { std::ofstream(file, std::ios::app) << line << "\n"; }

/** The end of a child's game: what it saw is written, the program ends where it stands. */
void finish(const char* how) {
    append("end.txt", std::string(how) + " " + std::to_string(gTurnNumber) + " " + std::to_string(gOutcome));
    std::ofstream("creatures.txt") << gChecker.creaturesAtFirstRound() << " " << gChecker.creaturesMoved() << "\n";
    _exit(0);
}

/** A round's check: the rows and the faults, then at the save round the save (its world's
 *  hash beside it). */
void checkRound() {
    gCheckedRound = gTurnNumber;
    const uint64_t hash = WorldStateHash("world.bin");
    std::vector<std::string> faults;
    for (const TeamRound& row : gChecker.checkRound(gTurnNumber, hash, faults)) append("rounds.txt", FormatTeamRound(row));
    for (const std::string& fault : faults) append("faults.txt", fault);
    if (!gLoading && gTurnNumber == kSaveRound) {
        std::ofstream("saved.txt") << hash << "\n";
        fs::copy_file("world.bin", "saved.bin");
        if (!SaveGame(SaveFileName(kSlot, kFileCustom).c_str(), "Computer game", false)) append("faults.txt", "not saved");
    }
}

/** Runs as the virtual clock moves: the custom game started from the menus (or the saved one
 *  loaded), every step watched, each round checked as it is first seen in play. */
void step(void*) {
    if (gGameState == kGameStateLeaving) {
        if (gCheckedRound >= 0) finish("left");
        if (gLoading) {
            // The save/load menu (a modal loop over the main menu), its first page: row n
            // stands at x 49 + 352 (n div 5), y 47 + 81 (n mod 5).
            const int row = kSlot - 1;
            if (ModalLoopDepth() == 0)
                key(kScanL);
            else
                ClickStep(49 + 352 * (row / 5) + 100, 47 + 81 * (row % 5) + 30, gClickPhase);
            return;
        }
        static bool newGameNext = true;
        key(newGameNext ? kScanN : kScanU);
        if (!newGameNext)
            for (int page = 0; page < kSetupPages; ++page) key(kScanEnter);
        newGameNext = !newGameNext;
        return;
    }
    if (gCheckedRound >= 0 && gOutcome != kOutcomeInPlay) finish("decided");
    if (gGameState != kGameStateTurnInPlay && gGameState != kGameStateTurnEnded) return;
    gChecker.watchStep();
    if (gTurnNumber == gCheckedRound) return;
    if (gTurnNumber > gLastRound) finish("played");
    // A loaded game's round 10 was half played when it was saved: its checks start at 11.
    if (gLoading && gTurnNumber <= kSaveRound) return;
    checkRound();
}

/** The world's hash as the load ends, before the loaded game plays a frame. */
void startAndHash(int mode) {
    gStartGameHook = nullptr;
    StartGame(mode);
    std::ofstream("loaded.txt") << WorldStateHash("loaded.bin") << "\n";
    gStartGameHook = startAndHash;
}

/** The settings of the game: every one of the teams the computer, world 0, alien animals
 *  common, the play mode; a game decided only when one team is left. */
void writeSettings(int teams, int playMode) {
    { std::ofstream(kSettingsFileName, std::ios::binary) << DefaultSettingsText(); }
    gSettings.load();
    gSettings.setInt(kSettingWorld, 0);
    gSettings.setInt(kSettingAlienLife, 2);
    gSettings.setInt(kSettingPlayMode, playMode);
    gSettings.setInt(kSettingVictoryType, kVictoryEnemyUnits);
    const int rows[] = {kSettingRedTeamPlayer,  kSettingGreenTeamPlayer,  kSettingBlueTeamPlayer,
                        kSettingGrayTeamPlayer, kSettingYellowTeamPlayer, kSettingMagentaTeamPlayer};
    for (int team = 0; team < 6; ++team) gSettings.setInt(rows[team], team < teams ? 2 : 0);
    gSettings.save();
}

/** Starts a child that plays the game (or loads the folder's save) up to the last round. */
int startChild(const std::string& folder, int teams, int playMode, bool loading, int32_t lastRound) {
    return StartGameInChild(folder, kStepMs, step, [=] {
        alarm(kRealSecondsPerRound * unsigned(std::max(lastRound, kDefaultRounds)));
        sysCalendarSetFixed(true, kCalendarSeconds);  // the save's header takes the time
        gLoading = loading;
        gLastRound = lastRound;
        writeSettings(teams, playMode);
        if (loading) gStartGameHook = startAndHash;
    });
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines(const std::string& path) {
    std::istringstream in(readFile(path));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

/** Each round's hash, in order. */
std::vector<std::pair<int32_t, uint64_t>> roundHashes(const std::vector<TeamRound>& rows) {
    std::vector<std::pair<int32_t, uint64_t>> hashes;
    for (const TeamRound& row : rows)
        if (hashes.empty() || hashes.back().first != row.round) hashes.push_back({row.round, row.hash});
    return hashes;
}

/** With QEL2_TEST_KEEP_GAMES set, what the children wrote is copied into that folder (to
 *  look at), one sub-folder each, as the scratch folders go. */
struct KeptFolder : ScratchDir {
    explicit KeptFolder(std::string name) : fName(std::move(name)) {}
    ~KeptFolder() {
        const char* keep = std::getenv("QEL2_TEST_KEEP_GAMES");
        if (!keep) return;
        const fs::path to = fs::path(keep) / fName;
        std::error_code error;
        fs::create_directories(to, error);
        for (const fs::directory_entry& e : fs::directory_iterator(path(), error))
            if (e.is_regular_file() && !e.is_symlink()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing, error);
    }
    std::string fName;
};

/** Plays the game twice and its save twice, and checks them. */
void playComputerGames(int teams, int playMode) {
    const int32_t rounds = roundsToPlay();
    const std::string name = std::to_string(teams) + "-" + std::to_string(playMode);
    KeptFolder first(name + "-first"), second(name + "-second"), loadedOnce(name + "-loaded"), loadedTwice(name + "-loaded-again");
    const int a = startChild(first.path(), teams, playMode, false, rounds);
    const int b = startChild(second.path(), teams, playMode, false, rounds);
    ASSERT_EQ(WaitGameChild(a), 0);
    ASSERT_EQ(WaitGameChild(b), 0);
    const std::vector<TeamRound> rows = ReadTeamRounds(first.path() + "/rounds.txt");
    EXPECT_EQ(lines(first.path() + "/faults.txt"), std::vector<std::string>{});
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> ending = lines(first.path() + "/end.txt");
    ASSERT_EQ(ending.size(), 1u);
    const bool decided = ending[0].rfind("decided", 0) == 0;
    EXPECT_TRUE(decided || rows.back().round == rounds) << ending[0];
    EXPECT_EQ(roundHashes(ReadTeamRounds(second.path() + "/rounds.txt")), roundHashes(rows)) << "two runs, one world";
    const std::string save = SaveFileName(kSlot, kFileCustom);
    ASSERT_TRUE(fs::exists(first.path() + "/" + save)) << "saved at round " << kSaveRound;
    EXPECT_EQ(readFile(second.path() + "/" + save), readFile(first.path() + "/" + save)) << "the same save";

    // The save loaded through the main menu's Load Game, twice.
    for (const KeptFolder* folder : {&loadedOnce, &loadedTwice})
        fs::copy_file(first.path() + "/" + save, folder->path() + "/" + save);
    const int c = startChild(loadedOnce.path(), teams, playMode, true, kLoadedLastRound);
    const int d = startChild(loadedTwice.path(), teams, playMode, true, kLoadedLastRound);
    ASSERT_EQ(WaitGameChild(c), 0);
    ASSERT_EQ(WaitGameChild(d), 0);
    const std::vector<TeamRound> loaded = ReadTeamRounds(loadedOnce.path() + "/rounds.txt");
    EXPECT_EQ(lines(loadedOnce.path() + "/faults.txt"), std::vector<std::string>{});
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.front().round, kSaveRound + 1);
    EXPECT_EQ(roundHashes(ReadTeamRounds(loadedTwice.path() + "/rounds.txt")), roundHashes(loaded))
        << "a loaded game plays on alike";

    // The whole game's end (from round 60, or the victory): each team built, explored and
    // fired at another team; the creatures grazed; a unit was lost.
    if (!decided && rows.back().round < kWholeGameRounds) return;
    for (int team = 0; team < teams; ++team)
        for (const std::string& fault : CheckTeamGame(rows, team)) ADD_FAILURE() << fault;
    std::istringstream creatures(readFile(first.path() + "/creatures.txt"));
    size_t alive = 0, moved = 0;
    creatures >> alive >> moved;
    EXPECT_GT(alive, 0u);
    EXPECT_GE(2 * moved, alive) << "half the creatures alive at round 1 moved by round 10";
    int32_t lost = 0;
    for (const TeamRound& row : rows)
        if (row.round == rows.back().round) lost += row.miningStationsLost + row.buildingsLost + row.mobileUnitsLost;
    EXPECT_GE(lost, 1) << "a unit was lost";
}

TEST(ComputerGame, TwoTeamsTurnBasedPlayTheirGameAndLoadAlike) { playComputerGames(2, kPlayTurnBased); }

TEST(ComputerGame, FourTeamsInSimultaneousMovesPlayTheirGameAndLoadAlike) { playComputerGames(4, kPlaySimultaneous); }


}  // namespace
