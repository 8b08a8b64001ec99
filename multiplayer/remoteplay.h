/** @file remoteplay.h The game's multiplayer state (gOurCallback, one RemotePlayState for
 *  the whole program) and everything the game does with the network library besides
 *  sending and receiving its messages: starting the library, enabling a transport, the
 *  server connection, sessions and lobbies, lobby chat, the service, the library's event
 *  callback, departed players and the closing of the port at three depths. Main thread;
 *  the callback may also run on the library's service thread, where it only records. */
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/gamemessage.h"
#include "net/net.h"

class TChatScrollList;

/** The game's answer to the library's events. */
class tOurCallback : public tNetCallback {
public:
    static constexpr int kStatusRing = 10;
    void mOnPlayerEvent(int32_t event, tPlayer* player) override;
    void mOnSessionEvent(int32_t event, iString name, int32_t flags, int32_t handle) override;
    void mOnConnectionStatus(int32_t code) override;
    /** An unknown account is created only while the player asked for it (Create Account). */
    int32_t mOnUnknownAccount() override;
    /** The answer to a connection status: 6100 (create the account) or 6101 (cancel) for
     *  6001, else 0 after the status word went into the ring. */
    int32_t connectionStatus(int32_t code);

    std::array<std::string, kStatusRing> statusTexts;
    int statusIndex = 0;
    bool statusChanged = false;
    std::string lastPlayerEvent;
};

/** Close depths. */
constexpr int kCloseRoom = 700;
constexpr int kCloseLink = 701;
constexpr int kCloseProgram = 702;

/** Connect modes. */
enum ConnectMode : int32_t { kConnectSerial = 1, kConnectModem = 2, kConnectIPX = 3, kConnectIP = 4 };

struct RemotePlayState {
    std::string playerName;
    std::string password;
    std::vector<tPlayer> players;
    std::vector<std::string> bannedNames;
    int32_t session = 0;
    int32_t lobby = 0;
    std::string lobbyPassword;
    std::vector<std::pair<std::string, int16_t>> chatHistory;
    int32_t lastHeardID = kNoPlayer;
    int32_t lastAddressee = kNoPlayer;
    int32_t myPlayerId = kNoPlayer;
    int32_t hostPlayerId = kNoPlayer;
    std::array<int32_t, 6> teamPlayerIds{kNoPlayer, kNoPlayer, kNoPlayer, kNoPlayer, kNoPlayer, kNoPlayer};
    std::vector<std::string> transports;
    bool hasSerial = false, hasModem = false, hasIPX = false, hasIP = false;
    std::vector<tSession> sessions;
    uint32_t sessionFlags = 0;
    std::vector<tSession> lobbies;
    uint32_t lobbyFlags = 0;
    std::vector<std::string> servers;
    int32_t chosenServer = 0;
    std::string baudRate = "9600";
    std::string phoneNumber;
    uint8_t networkStarted = 0, transportEnabled = 0, serverConnected = 0, linkUp = 0, loggedOn = 0,
            inSetupMenu = 0;
    int32_t connectMode = kConnectIPX;
    tOurCallback callback;
    uint8_t drawVoteOpen = 0;
    std::array<uint8_t, 6> drawVotes{};
    uint8_t createAccount = 0;
    OutgoingQueues outgoingQueue;
    void* statusWindow = nullptr;
    TChatScrollList* chatScreen = nullptr;  ///< the open chat room's list
    uint8_t ratedGameBegun = 0;

    /** Players who left while the callback ran on the service thread; RMT_Poll sends their
     *  slot releases on the main thread. */
    std::mutex eventMutex;
    std::vector<int32_t> leftPlayers;
    /** A kick or the lost server reported on the service thread, told by the next poll. */
    std::atomic<bool> kickPending{false};
    std::atomic<bool> serverLostPending{false};
    std::atomic<bool> hostChangedPending{false};
    /** Players whose leaving was handled (once each). */
    std::set<int32_t> departed;
    /** Set when the current game session ended under a running game. */
    bool sessionGone = false;
};

extern RemotePlayState gOurCallback;
RemotePlayState* GetRemotePlay();

/** The connect mode the game was started through: 0 none, 4 the online service (rated). */
extern int32_t gConnectionKind;
/** Non-zero while the network library is started (the exit handler closes it then). */
extern int gNetworkStarted;
/** This machine hosts the network game. */
extern int gIsHost;

void RMT_InitNetwork();
/** Resets the teams and the per-game state, then ConnectExt: 0 or the error. */
int32_t RMT_Connect(int32_t mode);
/** Enables the transport of the mode (any other mode: the name) and lists the servers. */
int32_t ConnectExt(int32_t mode, const char* name = nullptr);
bool RMT_ConnectServer();
void RMT_DisconnectServer();
void RMT_ClosePort(int depth);
void RMT_ServiceNetwork();
void RMT_SetServiceThread(int on);
void RMT_SetPlayerName(const char* name);
void RMT_SetPassword(const char* text);
void RMT_SetInSetupMenu(int flag);
void RMT_SetChatScreen(TChatScrollList* screen);
/** Removes the status window and, with show, puts up one with the text (a window without
 *  buttons over the screen, drawn at once; none before the screen exists). */
void ShowStatusWindow(int show, const char* text);
/** The text of the status window shown, empty when none. */
const std::string& StatusWindowText();
/** Whether a status window is up on the screen. */
bool StatusWindowShown();
/** The account's revocation time in seconds, from the network library (0 when none). */
int32_t RMT_GetAccountInfo();

/** The host, with the set-up menu open, creates the game session the menu names and takes
 *  the slot; false when the library refuses. */
bool RMT_CreateSession(int slot);
/** Describes the announced session again (flags unchanged), or with the game started. */
void RMT_UpdateSessionInfo();
void RMT_MarkSessionStarted();
/** Lists the lobby's game sessions into the set-up menu's count. */
void RMT_RefreshSessionList();
/** Joins the listed game session; true when seated in it. */
bool RMT_JoinSession(int index);
/** Copies the joined game's name and settings block into the set-up menu. */
void RMT_AfterJoin();
/** Lists, creates and joins chat channels; the library's result (errors also shown). The
 *  list waits for the servers' answers unless wait is 0 (then it holds what was heard). */
int32_t RMT_GetAvailableChatChannels(int32_t wait = 1);
int32_t RMT_CreateChannel(const char* name, const char* password);
int32_t RMT_JoinChannel(int index, const char* password);
/** Asks the host for a slot (-1 any): message 29. */
void RMT_RequestSlot(int slot);
/** The host sets or clears the game's in-progress flag of the session. */
void RMT_AnnounceSession(int inProgress);
void RMT_RefreshPlayerList();
void RMT_RefreshChannelPlayers();
int32_t RMT_FindPlayerByName(const char* name);
const char* RMT_PlayerNameById(int32_t id);
int32_t RMT_MyPlayerId();
/** Whether the library still lists the player in the current session or lobby. */
bool RMT_LibraryListsPlayer(int32_t id);

/** Lobby chat: "name: text" cut to 118 characters, its NUL and the colour. */
void RMT_SendLobbyChat(const char* text, int16_t colour);
void RMT_SendWhisper(int32_t player, const char* text);
int16_t RMT_ChatColourOf(const uint8_t* line, int32_t length);
/** Message 71 to everyone count times, the library serviced after each. */
void RMT_SendJoinBurst(int count);

/** A player left: in a set-up menu his slots are emptied, in a running game his teams are
 *  dropped by the next poll. Once per player. */
void RMT_PlayerLeft(int32_t id);
/** Forgets the player's queued messages and marks his teams for dropping. */
void RMT_PurgePlayer(int32_t id);
/** Drops a departed team from a running game: the team is out, its slot free, and the
 *  players are told; with no remote player left the network game is over and won. */
void RMT_DropPlayer(int team, int reason);
constexpr int kDropNotResponding = 0;
constexpr int kDropResigned = 1;

/** Carries out what the callback recorded: the new host looked up, the slot releases of
 *  players who left sent, a kick or a lost server told. */
void RMT_SendPendingLeaves();
/** The closing pictures of a normal end. */
void ShowExitPictures();
