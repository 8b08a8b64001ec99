// Writes one demonstration game of the default data set: a game of computer teams on the
// default world, started from the main menu's custom game under the virtual clock, played
// for a few rounds headless and saved as a demonstration ("save<n>.dmo"). The clock, the
// calendar and the settings are fixed, so the same build writes the same bytes every time.
//
//   demogames <game folder> <demonstration number 1-10> <work folder>
//
// The work folder is emptied and gets links to the game folder's data and its own
// "qel2.ini"; the demonstration is moved into the game folder when it is written.
//
//   demogames --fast <game folder> <work folder> <rounds> <teams 2-6> <play mode> [world]
//
// fast-forwards instead: every team the computer, on the virtual clock with no waits and
// without drawing the map views, the given rounds on the world (0 by default); then it
// saves the game in the work folder and prints the rounds, the seconds they took, rounds
// per second and the saved world's hash.
//
//   demogames --tick <game folder> <work folder> <rounds> <passes>
//
// plays six computer teams on world 0 in turns like the fast-forward for the rounds, then
// times that many logic passes of the game tick one after another and prints the units on
// the map, the passes and the median and mean microseconds of one pass.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "VRK/winmain.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "platform/syscalendar.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "ui/movie.h"
#include "session/gamemain.h"
#include "session/game/gametick.h"
#include "session/game/savedgame.h"
#include "session/rules/objectives.h"
#include "world/unitlists.h"
#include "world/gamestate.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanU = 0x16;
constexpr uint8_t kScanEnter = 0x1C;
/** The custom game's set-up pages (team set-up, world, options) that Enter passes. */
constexpr int kSetupPages = 3;
constexpr uint32_t kStepMs = 500;
/** Rounds played before the game is saved. */
constexpr int32_t kRoundsPlayed = 2;
/** Steps after which a game that never reached its rounds counts as failed. */
constexpr int kMaxSteps = 40000;
/** The fixed calendar time stamped into the header: 2026-01-01 00:00 UTC. */
constexpr int64_t kCalendarSeconds = 1767225600;
constexpr int kDemoFileType = 5;

int gNumber = 0;
fs::path gGameFolder;
int gSteps = 0;

/** The fast-forward's choices; rounds 0 writes a demonstration instead. */
int32_t gRounds = 0;
int gTeams = 0;
int gFastPlayMode = 0;
int gWorld = 0;
/** The logic passes the tick mode times once its rounds are played; 0 in the other modes. */
int gTickPasses = 0;
std::chrono::steady_clock::time_point gStarted;

/** The demonstrations' teams: two to four computer teams by number, each of its own clan. */
void writeSettings() {
    {
        std::ofstream out(kSettingsFileName, std::ios::binary);
        out << DefaultSettingsText();
    }
    gSettings.load();
    const int players = gRounds > 0 ? gTeams : 2 + (gNumber - 1) % 3;
    if (gRounds > 0) {
        gSettings.setInt(kSettingPlayMode, gFastPlayMode);
        gSettings.setInt(kSettingWorld, gWorld);
        // A long game: it is decided only when every team but one is gone (by mining stations
        // the first team's loss would end it within a hundred rounds).
        gSettings.setInt(kSettingVictoryType, kVictoryEnemyUnits);
    }
    const int rows[] = {kSettingRedTeamPlayer,    kSettingGreenTeamPlayer,  kSettingBlueTeamPlayer,
                        kSettingGrayTeamPlayer,   kSettingYellowTeamPlayer, kSettingMagentaTeamPlayer};
    for (int team = 0; team < 6; ++team) gSettings.setInt(rows[team], team < players ? 2 : 0);
    gSettings.save();
}

void finish(int status, const char* message) {
    if (message) std::fprintf(stderr, "demogames: %s\n", message);
    std::fflush(stderr);
    // The game is left where it stands: nothing of it needs putting away.
    _exit(status);
}

/** The fast-forward's end: the game saved in the work folder, its figures printed (the
 *  rounds played: fewer than asked for when the game was decided first). */
void fastForwardDone() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gStarted).count();
    const int32_t rounds = gOutcome == kOutcomeInPlay ? gRounds : std::min(gRounds, gTurnNumber);
    const char* name = "fastforward.sav";
    if (!SaveGame(name, "Fast forward", false)) finish(1, "the game could not be saved");
    std::ifstream in(name, std::ios::binary);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c; in.get(c);) {
        hash ^= uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    std::printf("rounds %d teams %d mode %d world %d seconds %.3f rounds/s %.2f hash %016llx\n", rounds, gTeams,
                gFastPlayMode, gWorld, seconds, seconds > 0 ? rounds / seconds : 0.0, static_cast<unsigned long long>(hash));
    std::fflush(stdout);
    finish(0, nullptr);
}

size_t unitsOnTheMap() {
    size_t count = 0;
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
        count += size_t(list->count());
    return count;
}

/** The tick mode's end: the logic passes timed one by one, their figures printed. Each pass
 *  finds the last one 41 ms behind it, as the game loop's would; the virtual clock stands
 *  still meanwhile, so the computer players' frame budget never cuts a pass short and the
 *  same build times the same work. */
void timeLogicPasses() {
    std::vector<double> micros;
    micros.reserve(size_t(gTickPasses));
    for (int pass = 0; pass < gTickPasses && gGameState != kGameStateLeaving; ++pass) {
        gFrameStartTick = GetTicks() - kLogicPassMs;
        const auto started = std::chrono::steady_clock::now();
        GameTick(0);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
    }
    if (micros.empty()) finish(1, "the game ended before its logic passes");
    const double mean = std::accumulate(micros.begin(), micros.end(), 0.0) / double(micros.size());
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    std::printf("units %zu passes %zu median_us %.1f mean_us %.1f\n", unitsOnTheMap(), micros.size(),
                micros[micros.size() / 2], mean);
    std::fflush(stdout);
    finish(0, nullptr);
}

void pressKey(uint8_t key) {
    sysInjectKey(key, true);
    sysInjectKey(key, false);
}

/** Runs on the main thread as the virtual clock moves: N and U by turns in the menus start
 *  the custom game, U with an Enter for each of its set-up pages at once (so the game starts
 *  at the moment it always did); once its rounds are played the game is saved and moved into
 *  place. */
void step(void*) {
    static bool newGameNext = true;
    if (++gSteps > kMaxSteps * std::max(1, gRounds / kRoundsPlayed)) finish(1, "the game did not reach its rounds");
    if (gGameState == kGameStateLeaving) {
        pressKey(newGameNext ? kScanN : kScanU);
        if (!newGameNext)
            for (int page = 0; page < kSetupPages; ++page) pressKey(kScanEnter);
        newGameNext = !newGameNext;
        return;
    }
    // A game decided before its rounds ends the fast-forward where it stands (the game-over
    // box would wait for a key).
    if (gRounds > 0 && gTickPasses == 0 && gOutcome != kOutcomeInPlay) fastForwardDone();
    if (gGameState != kGameStateTurnInPlay) return;
    if (gRounds > 0) {
        if (gTurnNumber <= gRounds) return;
        // A pass already under way (the clock moved inside it) finishes before the timing.
        if (gTickPasses > 0) {
            if (!gInLogicPass) timeLogicPasses();
            return;
        }
        fastForwardDone();
    }
    if (gTurnNumber <= kRoundsPlayed) return;
    gSettings.setInt(kSettingGameFileType, kDemoFileType);
    gSettings.setInt(kSettingGameFileNumber, gNumber);
    const std::string name = SaveFileName(gNumber, kDemoFileType);
    const std::string description = "Demonstration " + std::to_string(gNumber);
    if (!SaveGame(name.c_str(), description.c_str(), false)) finish(1, "the game could not be saved");
    std::error_code error;
    fs::rename(name, gGameFolder / name, error);
    if (error) fs::copy_file(name, gGameFolder / name, fs::copy_options::overwrite_existing, error);
    finish(error ? 1 : 0, error ? "the demonstration could not be put into the game folder" : nullptr);
}

// The script starts once the start-up movie is over (a key would end the movie instead).
void stepAfterTheMovie(void* user) {
    if (!gMoviePlaying) step(user);
}

}  // namespace

int main(int argc, char** argv) {
    const bool fast = argc >= 7 && argc <= 8 && std::string(argv[1]) == "--fast";
    const bool tick = argc == 6 && std::string(argv[1]) == "--tick";
    if (argc != 4 && !fast && !tick) {
        std::fprintf(stderr,
                     "usage: demogames <game folder> <number 1-10> <work folder>\n"
                     "       demogames --fast <game folder> <work folder> <rounds> <teams 2-6> <play mode> [world]\n"
                     "       demogames --tick <game folder> <work folder> <rounds> <passes>\n");
        return 2;
    }
    gGameFolder = fs::absolute(argv[fast || tick ? 2 : 1]);
    if (tick) {
        gNumber = 1;
        gRounds = std::atoi(argv[4]);
        gTickPasses = std::atoi(argv[5]);
        gTeams = 6;
        if (gRounds < 1 || gTickPasses < 1) {
            std::fprintf(stderr, "demogames: rounds and passes from 1\n");
            return 2;
        }
    } else if (fast) {
        gNumber = 1;
        gRounds = std::atoi(argv[4]);
        gTeams = std::atoi(argv[5]);
        gFastPlayMode = std::atoi(argv[6]);
        gWorld = argc == 8 ? std::atoi(argv[7]) : 0;
        if (gRounds < 1 || gTeams < 2 || gTeams > 6 || gFastPlayMode < 0 || gWorld < 0) {
            std::fprintf(stderr, "demogames: rounds from 1, teams 2 to 6, play mode and world from 0\n");
            return 2;
        }
    } else {
        gNumber = std::atoi(argv[2]);
    }
    if (gNumber < 1 || gNumber > 10) {
        std::fprintf(stderr, "demogames: the number is 1 to 10\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[3]);
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work, error);
    if (error) {
        std::fprintf(stderr, "demogames: cannot make %s\n", work.c_str());
        return 1;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(gGameFolder)) {
        const fs::path name = e.path().filename();
        if (name == "qel2.ini" || name.extension() == ".dmo" || name.extension() == ".tmp") continue;
        fs::create_symlink(e.path(), work / name, error);
    }
    if (chdir(work.c_str()) != 0) return 1;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", work.c_str(), 1);  // its own single-instance lock
    writeSettings();
    // Each number starts its clock elsewhere, so its game takes another seed.
    sysClockSetVirtual(true, 1000 + 7919 * uint32_t(gNumber));
    sysCalendarSetFixed(true, kCalendarSeconds);
    gStarted = std::chrono::steady_clock::now();
    // Nothing shows a fast-forward's map views: they are not drawn (the game is the same).
    if (fast) gMapViewsDrawn = false;
    sysTimerStart(kStepMs, stepAfterTheMovie, nullptr);
    char name[] = "qel2";
    char* args[] = {name, nullptr};
    vrkMain(1, args, GameMain);
    return 1;  // the game never returns
}
