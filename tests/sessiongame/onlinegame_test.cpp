// The online service whole: the qel2lobby program on a scratch account file and a free
// loopback port, and two copies of the game in child processes of their own folders, on the
// real clock (and, in the second test, through a seeded fault filter that loses and copies
// some of their datagrams), driven only by injected keys and clicks from the main
// menu: each opens Multiplayer Game and Internet, types its password, creates its account
// after the terms and chooses the server; one creates a chat channel with a password, the
// other joins it with the password, a line passes each way and a whisper reaches the other;
// then one hosts a game on the server and the other joins it through the set-up menus; both
// play their turns until the joiner quits, which wins the game for the host; both leave
// through the menus and Exit. The lobby saw the accounts made and the game's begin and end,
// and its account file holds the new counts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "multiplayer/chatroom.h"
#include "multiplayer/multiplayermenu.h"
#include "multiplayer/onlinemenu.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setupmenu.h"
#include "net/netimp.h"
#include "platform/sysinput.h"
#include "platform/sysnet.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/childprocess.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

constexpr uint8_t kScanEnter = 0x1C, kScanEsc = 0x01, kScanM = 0x32, kScanE = 0x12;
constexpr uint8_t kScanP = 0x19, kScanW = 0x11, kScanK = 0x25, kScanY = 0x15;
constexpr uint32_t kStepMs = 100;
constexpr int kMaxSteps = 2000;
constexpr int kCreateRetrySteps = 50;
constexpr int kPageRetrySteps = 80;
/** Steps before Esc is typed again in a chat room that did not close. */
constexpr int kLeaveRetrySteps = 50;
constexpr int32_t kStartShift = 120;
constexpr int kTurnsBeforeQuit = 2;
const char* const kChannel = "keep";

struct Point {
    int32_t x, y;
};
// Centres of the buttons and fields of the screens (their tables' corners plus half a size).
constexpr Point kInternetButton{231 + 95, 209 + 22};
constexpr Point kPasswordField{300, 299};
constexpr Point kCreateAccount{188 + 43, 431 + 18};
constexpr Point kServerLogon{235 + 43, 431 + 18};
constexpr Point kHostGame{20 + 133, 310 + 22}, kJoinGame{351 + 133, 310 + 22};
constexpr Point kCreateChat{20 + 133, 374 + 22}, kJoinChat{351 + 133, 374 + 22};
constexpr Point kChannelNameField{190, 249}, kChannelPasswordField{190, 281};
constexpr Point kChannelCommit{499 + 43, 435 + 18};
/** The channel list's first row. */
constexpr int32_t kChannelListTop = 80;
constexpr Point kFirstSlot{56, 217};
constexpr Point kStartOrJoin{13 + 52, 408 + 15};
constexpr Point kFirstGameRow{500, 24};  // the game list's first row
constexpr Point kDone{590, 461};

bool gHost = false;
std::string gShared;  ///< the parent's folder both children see
std::unique_ptr<SysNet> gChildNet;
std::unique_ptr<tNetImp> gChildImp;

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

void note(const std::string& text) { std::ofstream("online.txt", std::ios::app) << text << "\n"; }

/** A flag file of the shared folder: the children wait on each other's steps through it. */
void raise(const std::string& flag) { std::ofstream(gShared + "/" + flag) << "1"; }
bool raised(const std::string& flag) { return std::ifstream(gShared + "/" + flag).good(); }

void prepare(bool host, uint16_t lobbyPort, bool faulty) {
    gHost = host;
    gChildNet = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    if (faulty) {
        // Seeded, and a different fate for each copy: 5% of the datagrams lost, 2% copied.
        gChildNet->faults().reseed(host ? 73 : 37);
        SysLinkFaults faults;
        faults.lossPerMille = 50;
        faults.duplicatePerMille = 20;
        gChildNet->faults().setDefault(faults);
    }
    tNetOptions o;
    o.net = gChildNet.get();
    o.ipPort = 0;  // each copy takes a free port of its own
    gChildImp = std::make_unique<tNetImp>(o);
    theNet = gChildImp.get();
    setenv("XDG_CONFIG_HOME", ".", 1);  // a remembered password would stay in the folder
    std::string text = DefaultSettingsText();
    auto set = [&](const std::string& k, const std::string& v) {
        const size_t at = text.find("\n" + k + "=");
        const size_t end = text.find("\r\n", at + 1);
        text.replace(at + 1, end - at - 1, k + "=" + v);
    };
    set("player_name", host ? "Ann" : "Bob");
    set("root_server", "127.0.0.1:" + std::to_string(lobbyPort));
    set("log_file_debug", "1");
    set("play_mode", "0");
    set("timer", "10000");
    set("auto_save", "0");
    set("exclude_range", "1");
    set("proximity_range", "2");
    std::ofstream(kSettingsFileName, std::ios::binary) << text;
}

struct Script {
    int steps = 0;
    ScriptedClick clicking;
    int createdAt = 0;  ///< the step that clicked Create Account
    int pageClickedAt = 0;  ///< the step that last clicked a button of the Internet page
    bool pressedM = false, chatted = false, played = false, noted = false;
    bool quitting = false, exiting = false, ended = false, startMoved = false;
    bool typedChannel = false, typedChannelPassword = false, sentLine = false, chatEntered = false, whispered = false;
    int32_t endedTurn = -1;
    int turnsPlayed = 0;
    int leaveStep = 0;  ///< the step that typed Esc in the chat room
    Point start{};
};
Script gScript;

/** Goes on with a click in progress; true while one is. */
bool clickGoesOn() { return gScript.clicking.goesOn(); }

void click(Point p) { gScript.clicking.start(p.x, p.y); }

/** Types the password "pwky" into the active field and commits it with Enter. */
void typePassword() {
    for (uint8_t k : {kScanP, kScanW, kScanK, kScanY}) key(k);
    key(kScanEnter);
}

void inLogon(LogonMenuState& m, bool modal) {
    Script& s = gScript;
    // A click can be lost while the game polls the pointer itself: Create Account is
    // clicked again while neither the terms (which Enter agrees to) nor the connection
    // followed it.
    if (modal || (s.createdAt > 0 && s.steps - s.createdAt < kCreateRetrySteps)) {
        key(kScanEnter);  // a result box, or I Agree under the terms
        return;
    }
    if (m.password[0] == 0) {
        if (m.activeField != kLogonPassword) click(kPasswordField);
        else typePassword();
        return;
    }
    note(s.createdAt > 0 ? "creating again" : "creating");
    s.createdAt = s.steps;
    click(kCreateAccount);
}

bool seenLine(const std::string& part) {
    for (const auto& line : GetRemotePlay()->chatHistory)
        if (line.first.find(part) != std::string::npos) return true;
    return false;
}

/** Types the text into the chat room's entry line a key at a time, then Enter. */
void typeLine(const std::string& text) {
    const std::map<char, uint8_t> scans{{'a', 0x1E}, {'n', 0x31}, {'b', 0x30}, {'o', 0x18}, {'s', 0x1F},
                                        {'y', 0x15}, {'h', 0x23}, {'i', 0x17}, {' ', 0x39}, {'/', 0x35},
                                        {'w', 0x11}, {'p', 0x19}, {'t', 0x14}};
    for (char c : text) key(scans.at(c));
    key(kScanEnter);
}

bool seenExactLine(const std::string& text) {
    for (const auto& line : GetRemotePlay()->chatHistory)
        if (line.first == text) return true;
    return false;
}

/** The chat room: the joiner writes first; then the host whispers to the joiner, who leaves
 *  once he has it; the host leaves once the joiner has (its own room shows the whisper's
 *  text only, never the line as the joiner gets it). */
void inChatRoom() {
    Script& s = gScript;
    if (!s.chatEntered) {
        s.chatEntered = true;
        note("chat room");
        raise(gHost ? "host-in-channel" : "joiner-in-channel");
    }
    const std::string mine = gHost ? "ann says hi" : "bob says hi";
    const bool otherSpoke = seenLine(gHost ? "bob says hi" : "ann says hi");
    if (!s.sentLine && (!gHost || otherSpoke)) {
        s.sentLine = true;
        typeLine(mine);
        note("said " + mine);
        return;
    }
    if (!s.sentLine || !otherSpoke) return;
    if (!s.chatted) note("heard the other");
    s.chatted = true;
    if (gHost) {
        if (!s.whispered) {
            s.whispered = true;
            typeLine("/w bob psst");
            note("whispered");
            return;
        }
        if (!raised("joiner-left-channel")) return;
        if (seenExactLine("psst") && !seenExactLine("Ann: psst")) note("whisper shown here only as sent");
    } else {
        if (!seenExactLine("Ann: psst")) return;
        if (!s.leaveStep) note("heard the whisper");
    }
    // Esc once: a second one, typed before the room has taken the first on a busy machine,
    // would leave the page behind it too.
    if (s.leaveStep && s.steps - s.leaveStep < kLeaveRetrySteps) return;
    s.leaveStep = s.steps;
    key(kScanEsc);
}

/** The channel screen: the host creates the channel with a password, the joiner picks it in
 *  the list once it is there and types the password into the field that opens. */
void inChannelMenu(ChannelMenuState& m, bool modal) {
    Script& s = gScript;
    if (modal) {
        key(kScanEnter);
        return;
    }
    if (m.activeField == kChannelName) {
        for (uint8_t k : {kScanK, kScanE, kScanE, kScanP}) key(k);  // "keep"
        key(kScanEnter);
        s.typedChannel = true;
        return;
    }
    if (m.activeField == kChannelPassword) {
        typePassword();
        s.typedChannelPassword = true;
        return;
    }
    if (m.create) {
        if (!s.typedChannel) click(kChannelNameField);
        else if (!s.typedChannelPassword) click(kChannelPasswordField);
        else click(kChannelCommit);
        return;
    }
    if (m.chosen < 0) {
        // The list's rows hold "name - players" in the order of the server's channels; the
        // only one here is the first.
        const auto& channels = GetRemotePlay()->lobbies;
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i].fName.text() && std::string(channels[i].fName.text()) == kChannel) {
                click({450, kChannelListTop + int32_t(i) * OnlineRowHeight() + 3});
                return;
            }
        return;
    }
    if (!s.typedChannelPassword) return;  // the click opened the password field
    click(kChannelCommit);
}

void inSetupMenu(NetSetupMenu& m) {
    if (gScript.played) {
        key(kScanEsc);
        return;
    }
    if (m.isHost) {
        if (!m.announced) click(kFirstSlot);
        else if (SetupCanStart(m)) click(kStartOrJoin);
        return;
    }
    if (m.joinState == 0 && !gOurCallback.sessions.empty()) click(kFirstGameRow);
    else if (m.joinState == 1) click(kStartOrJoin);
}

void inGame(bool modal) {
    Script& s = gScript;
    if (!s.noted && (gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded)) {
        s.noted = true;
        std::ostringstream o;
        o << "game " << gGameNumber << " local " << int(gLocalTeam) << " remote " << gRemoteTeamCount;
        note(o.str());
    }
    if (gGameState == kGameStateStarting || gGameState == kGameStateSetup) {
        if (modal) click(kDone);  // the purchase menu
        else if (gGameState == kGameStateSetup && !s.startMoved &&
                 StartSquarePoint(&s.start.x, &s.start.y, gHost ? -kStartShift : kStartShift))
            click(s.start);
        return;
    }
    if (gGameEnded && !s.ended) {
        s.ended = true;
        note("ended");
    }
    if (modal || gGameEnded) {
        key(kScanEnter);
        return;
    }
    if (gGameState != kGameStateTurnInPlay) return;
    if (!gHost && s.turnsPlayed >= kTurnsBeforeQuit && gTurnTeam == gLocalTeam) {
        if (!s.quitting) note("quitting");
        s.quitting = true;
        key(kScanEsc);
        return;
    }
    if (gTurnTeam == gLocalTeam && s.endedTurn != gTurnNumber) {
        s.endedTurn = gTurnNumber;
        ++s.turnsPlayed;
        note("turn " + std::to_string(gTurnNumber));
        key(kScanEnter);
    }
}

/** A button of the Internet page: its screen takes a while to open (the server is asked
 *  first), and the steps go on meanwhile; clicked again only when a click was lost. */
void pageClick(Point p) {
    Script& s = gScript;
    if (s.pageClickedAt > 0 && s.steps - s.pageClickedAt < kPageRetrySteps) return;
    s.pageClickedAt = s.steps;
    click(p);
}

/** The Internet page: chat first, then the game. */
void onInternetPage() {
    Script& s = gScript;
    if (s.played) {
        key(kScanEsc);
        return;
    }
    if (!s.chatted) {
        if (gHost) pageClick(kCreateChat);
        else if (raised("host-in-channel")) pageClick(kJoinChat);
        return;
    }
    if (gHost) {
        if (raised("joiner-left-channel")) pageClick(kHostGame);
    } else {
        raise("joiner-left-channel");
        if (raised("host-hosted")) pageClick(kJoinGame);
    }
}

void play(void*) {
    Script& s = gScript;
    if (++s.steps > kMaxSteps) _exit(124);
    if (clickGoesOn()) return;
    const bool modal = ModalLoopDepth() > 0;
    if (s.steps % 50 == 0) {
        std::ostringstream o;
        o << "step " << s.steps << " state " << gGameState << " modal " << modal << " mp "
          << (gMultiplayerMenu ? gMultiplayerMenu->kind : -9) << " logon " << (gLogonMenu != nullptr) << " server "
          << (gServerMenu != nullptr) << " message '" << (gLogonMenu ? gLogonMenu->lastMessage : "")
          << "' channels " << (gChannelMenu != nullptr) << " room "
          << (gChatRoom != nullptr) << " turn " << gTurnNumber << " team " << int(gTurnTeam);
        if (gSetupMenu)
            o << " setup host " << int(gSetupMenu->isHost) << " announced " << int(gSetupMenu->announced)
              << " join " << int(gSetupMenu->joinState) << " players " << gSetupMenu->playerCount << " slot "
              << int(gSetupMenu->mySlot) << " sessions " << gOurCallback.sessions.size() << " lobby " << gLobbyState;
        note(o.str());
    }
    // The server choice runs from within the logon dialog.
    if (gServerMenu) {
        if (modal) key(kScanEnter);
        else click(kServerLogon);
        return;
    }
    if (gLogonMenu) return inLogon(*gLogonMenu, modal);
    if (gChatRoom || gChannelMenu || gSetupMenu) s.pageClickedAt = 0;  // the click was taken
    if (gChatRoom) return inChatRoom();
    if (gChannelMenu) return inChannelMenu(*gChannelMenu, modal);
    if (gSetupMenu) {
        if (gSetupMenu->isHost && gSetupMenu->announced && !raised("host-hosted")) raise("host-hosted");
        if (modal) key(kScanEnter);
        else inSetupMenu(*static_cast<NetSetupMenu*>(gSetupMenu));
        return;
    }
    if (MultiplayerMenuState* mm = gMultiplayerMenu) {
        const bool inGameNow = gGameState == kGameStateSetup || gGameState == kGameStateTurnInPlay ||
                               gGameState == kGameStateTurnEnded || gGameState == kGameStateStarting ||
                               gGameState == kGameStateStartingUnits || gGameState == kGameStateStartChosen;
        if (inGameNow) {
            if (!s.played) note("in game");
            s.played = true;
            inGame(modal);
            return;
        }
        if (modal) {
            key(kScanEnter);
            return;
        }
        if (mm->kind == kProtocolInternet) onInternetPage();
        else if (s.played) key(kScanEsc);
        else if (mm->kind == kProtocolNone) click(kInternetButton);
        return;
    }
    if (gGameState != kGameStateLeaving || modal) return;
    if (s.played) {
        if (!s.exiting) note("exit");
        s.exiting = true;
        key(kScanE);
    } else if (!s.pressedM) {
        s.pressedM = true;
        key(kScanM);
    }
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void playOnline(bool faulty) {
    ScratchDir shared, hostFolder, joinFolder;
    const std::string accounts = shared.path() + "/accounts";
    ChildProcess lobby(testPath("QEL2_LOBBY_PROGRAM"), {accounts, "--port", "0", "--address", "127.0.0.1"});
    ASSERT_TRUE(lobby.started());
    // Its second line names the port it took.
    ASSERT_TRUE(lobby.waitFor("listening on UDP port ", 10000)) << lobby.output();
    const size_t at = lobby.output().find("listening on UDP port ");
    for (int i = 0; i < 100 && lobby.output().find('\n', at) == std::string::npos; ++i) lobby.waitFor("\x01", 100);
    int port = 0;
    ASSERT_EQ(std::sscanf(lobby.output().c_str() + at, "listening on UDP port %d", &port), 1) << lobby.output();
    ASSERT_GT(port, 0);
    gShared = shared.path();

    const uint16_t lobbyPort = uint16_t(port);
    const int host = StartGameInChild(
        hostFolder.path(), kStepMs, play, [lobbyPort, faulty] { prepare(true, lobbyPort, faulty); }, true);
    ASSERT_GT(host, 0);
    const int joiner = StartGameInChild(
        joinFolder.path(), kStepMs, play, [lobbyPort, faulty] { prepare(false, lobbyPort, faulty); }, true);
    ASSERT_GT(joiner, 0);
    // The lobby's output is read while the games run (a full pipe would stop it).
    int hostStatus = -1, joinStatus = -1;
    while (hostStatus < 0 || joinStatus < 0) {
        lobby.waitFor("\x01", 100);
        int status = 0;
        if (hostStatus < 0 && waitpid(host, &status, WNOHANG) == host)
            hostStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
        if (joinStatus < 0 && waitpid(joiner, &status, WNOHANG) == joiner)
            joinStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
    }
    lobby.signal(SIGTERM);
    EXPECT_EQ(lobby.exitStatus(10000), 0);

    const std::string hostNotes = fileText(hostFolder.path() + "/online.txt");
    const std::string joinNotes = fileText(joinFolder.path() + "/online.txt");
    const std::string printed = lobby.output();
    const std::string file = fileText(accounts);
    SCOPED_TRACE("host:\n" + hostNotes + "joiner:\n" + joinNotes + "lobby:\n" + printed + "accounts:\n" + file);
    EXPECT_EQ(hostStatus, 0);
    EXPECT_EQ(joinStatus, 0);
    // Accounts made after the terms; the password never shown.
    EXPECT_NE(printed.find("Ann: create Qel2 ******"), std::string::npos);
    EXPECT_NE(printed.find("Bob: create Qel2 ******"), std::string::npos);
    EXPECT_EQ(printed.find("pwky"), std::string::npos);
    // The chat lines both ways.
    EXPECT_NE(hostNotes.find("heard the other"), std::string::npos);
    EXPECT_NE(joinNotes.find("heard the other"), std::string::npos);
    // The whisper reached the joiner; the host's room showed only its text.
    EXPECT_NE(joinNotes.find("heard the whisper"), std::string::npos);
    EXPECT_NE(hostNotes.find("whisper shown here only as sent"), std::string::npos);
    // The game: one remote team each, the turns played.
    EXPECT_NE(hostNotes.find("local 0 remote 1"), std::string::npos);
    EXPECT_NE(joinNotes.find("local 1 remote 1"), std::string::npos);
    EXPECT_NE(hostNotes.find("turn 2"), std::string::npos);
    EXPECT_NE(joinNotes.find("quitting"), std::string::npos);
    EXPECT_NE(hostNotes.find("ended"), std::string::npos);
    EXPECT_NE(hostNotes.find("exit"), std::string::npos);
    EXPECT_NE(joinNotes.find("exit"), std::string::npos);
    // The game's begin and end reached the lobby, and the accounts keep their counts.
    for (const char* line : {"Ann: begin Qel2", "Bob: begin Qel2", "Ann: end Qel2", "Bob: end Qel2"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;
    EXPECT_EQ(file.find("pwky"), std::string::npos);
    // Each account began and ended one game; one shorter than five minutes is not rated, so
    // the accounts' texts stay as they were made.
    for (const char* name : {"Ann\t", "Bob\t"}) {
        const size_t line = file.find(name);
        ASSERT_NE(line, std::string::npos) << name;
        EXPECT_NE(file.substr(line, file.find('\n', line) - line).find("\t0-0-0-0\t1\t1\t"), std::string::npos)
            << name;
    }
}

TEST(OnlineGame, TwoCopiesLogOnChatAndPlayAGameOnTheLobbyServer) { playOnline(false); }

TEST(OnlineGame, TheSameThroughALossyNetwork) { playOnline(true); }

}  // namespace
