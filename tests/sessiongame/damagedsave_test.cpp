// Saved games whose teams cannot play, loaded from the main menu's Load Game as a player loads
// them, headless and on the virtual clock: a turn team that names an empty slot is refused
// with the reader's message and the menu goes on; a game saved in the turn of a team that is
// then eliminated loads and plays on to its end of round. A quit signal while a modal screen waits ends the game
// through its exit path.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "core/settings.h"
#include "platform/sysinput.h"
#include "session/game/gameover.h"
#include "session/game/savedgame.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "ui/messagebox.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanL = 0x26;
constexpr uint8_t kScanE = 0x12;
constexpr uint32_t kStepMs = 500;
constexpr int kMaxSteps = 4000;
constexpr unsigned kRealSecondsLimit = 200;
/** The slots of the test's files: the source game, an empty turn team, an eliminated one. */
constexpr int kSourceSlot = 3, kEmptyTurnSlot = 4, kEliminatedTurnSlot = 5;
constexpr uint8_t kEmptySlot = 5, kGreen = 1;

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

bool inGame() { return gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded; }
bool atMainMenu() { return gGameState == kGameStateLeaving && ModalLoopDepth() == 0; }

/** Leaves a game (Esc, then Enter for "OK to quit to Main Menu?") and the program (E). */
void leaveStep() { key(inGame() ? (ModalLoopDepth() > 0 ? kScanEnter : kScanEsc) : kScanE); }

/** On the main menu opens Load Game; in the load menu clicks the slot's row (row n of the
 *  first page stands at x 49 + 352 (n div 5), y 47 + 81 (n mod 5)). */
void loadSlotStep(int slot, int& phase) {
    if (atMainMenu()) {
        key(kScanL);
        return;
    }
    const int row = slot - 1;
    if (gGameState == kGameStateLeaving) ClickStep(49 + 352 * (row / 5) + 100, 47 + 81 * (row % 5) + 30, phase);
}

int gSteps = 0;

/** Loads the source slot and saves its turn twice in turn-based play: once with the turn
 *  team on an empty slot, once in the turn of green, eliminated. */
void makerStep(void*) {
    if (++gSteps > kMaxSteps) _exit(124);
    static bool made = false;
    static int phase = 0;
    if (made) return leaveStep();
    if (!inGame()) return loadSlotStep(kSourceSlot, phase);
    gSettings.setInt(kSettingPlayMode, kPlayTurnBased);
    gPlayMode = kPlayTurnBased;
    const uint8_t turnTeam = gTurnTeam, greenKind = gTeams[kGreen].kind;
    gTurnTeam = kEmptySlot;
    if (!SaveGame(SaveFileName(kEmptyTurnSlot, kFileCustom).c_str(), "empty turn team", false)) _exit(123);
    gTurnTeam = kGreen;
    gTeams[kGreen].kind = kTeamEliminated;
    if (!SaveGame(SaveFileName(kEliminatedTurnSlot, kFileCustom).c_str(), "eliminated turn team", false)) _exit(123);
    std::ofstream("made.txt") << gTurnNumber << " " << int(gTeams[kEmptySlot].kind) << "\n";
    gTurnTeam = turnTeam;
    gTeams[kGreen].kind = greenKind;
    made = true;
}

/** Loads the empty turn team's slot (the refusal's message box is answered with Enter), then
 *  from the same menu the eliminated turn team's slot, and notes the turn it plays. */
void loaderStep(void*) {
    if (++gSteps > kMaxSteps) _exit(124);
    static int stage = 0;
    static int phase = 0;
    if (stage == 2) return leaveStep();
    if (OpenMessageBoxes() > 0) {
        // The refusal over the menu; in the loaded game the turn's own messages.
        if (stage == 0 && !inGame()) {
            std::ofstream("refused.txt") << "refused\n";
            stage = 1;
            phase = 0;
        }
        key(kScanEnter);
        return;
    }
    if (stage == 1 && gGameEnded) {
        // Green's turn was the round's last: the loaded game ends the round, whose game-over
        // test finds red the winner; Enter closes the summary.
        std::ofstream("played.txt") << "ended in turn " << gTurnNumber << "\n";
        stage = 2;
        key(kScanEnter);
        return;
    }
    if (inGame()) {
        if (stage == 1) return;
        std::ofstream("played.txt") << (stage == 0 ? "loaded the empty turn team " : "") << gTurnNumber << " "
                                    << int(gTurnTeam) << "\n";
        stage = 2;
        return;
    }
    loadSlotStep(stage == 0 ? kEmptyTurnSlot : kEliminatedTurnSlot, phase);
}

TEST(DamagedSaves, AnEmptyTurnTeamIsRefusedAndAGameSavedInAnEliminatedTeamsTurnPlaysOn) {
    ScratchDir folder;
    const std::string bytes = CampaignMissionAsCustomGame();
    ASSERT_FALSE(bytes.empty());
    folder.write(SaveFileName(kSourceSlot, kFileCustom), bytes);
    ASSERT_EQ(RunGameInChild(folder.path(), kStepMs, makerStep, [] { alarm(kRealSecondsLimit); }), 0);
    int savedTurn = -1, emptyKind = -1;
    std::istringstream(FirstLineOf(folder.path() + "/made.txt")) >> savedTurn >> emptyKind;
    ASSERT_EQ(emptyKind, kTeamNone) << "the slot named as turn team is empty";

    // A fresh folder for the loading game, holding the two saved files.
    ScratchDir loads;
    for (int slot : {kEmptyTurnSlot, kEliminatedTurnSlot})
        loads.write(SaveFileName(slot, kFileCustom), folder.read(SaveFileName(slot, kFileCustom)));
    gSteps = 0;
    ASSERT_EQ(RunGameInChild(loads.path(), kStepMs, loaderStep, [] { alarm(kRealSecondsLimit); }), 0);
    EXPECT_EQ(FirstLineOf(loads.path() + "/refused.txt"), "refused");
    EXPECT_EQ(FirstLineOf(loads.path() + "/played.txt"), "ended in turn " + std::to_string(savedTurn));
}

/** Opens Load Game; once its modal menu waits, the game is sent SIGTERM. */
void signalStep(void*) {
    if (++gSteps > kMaxSteps) _exit(124);
    static bool sent = false;
    if (sent) return;
    if (atMainMenu()) return key(kScanL);
    if (gGameState == kGameStateLeaving && ModalLoopDepth() > 0) {
        std::ofstream("signalled.txt") << "signalled\n";
        sent = true;
        kill(getpid(), SIGTERM);
    }
}

TEST(DamagedSaves, SigtermWhileAModalMenuWaitsEndsTheGameThroughItsExitPath) {
    ScratchDir folder;
    gSteps = 0;
    // Status 0 is the window's close; the watchdog's cut would be 128 + SIGTERM.
    EXPECT_EQ(RunGameInChild(folder.path(), kStepMs, signalStep, [] { alarm(kRealSecondsLimit); }), 0);
    EXPECT_EQ(FirstLineOf(folder.path() + "/signalled.txt"), "signalled");
}

}  // namespace
