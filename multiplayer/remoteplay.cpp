// The multiplayer state record and the session control: start-up, transports, the server
// connection, closing at three depths, the service, lobby chat, the library's callback and
// the players who leave.
#include "multiplayer/remoteplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include "VRK/mouse.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "multiplayer/ratings.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/setuproom.h"
#include "multiplayer/sessionlinks.h"
#include "net/netserver.h"
#include "platform/sysdisplay.h"
#include "net/netstatus.h"
#include "ui/gamescreen.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"

// The one state record of the program. GetRemotePlay hands out its address, and the library keeps
// being called back through its callback member, so it has to live as long as the library may
// call.
RemotePlayState gOurCallback;
int32_t gConnectionKind = 0;
int gNetworkStarted = 0;
int gIsHost = 0;

namespace {

constexpr int32_t kAppVersion = 284;
constexpr int kNameChars = 30;
constexpr size_t kLobbyChatChars = 118;
constexpr int32_t kKindLobbyText = 1;
constexpr int32_t kKindNotice = 4;
constexpr int32_t kSessionKindGame = 0x20000000;
constexpr int32_t kSessionKindLobby = 0x40000000;
constexpr int32_t kStatusUnknownAccount = 6001;
constexpr int32_t kStatusCreateAccount = 6100;
constexpr int32_t kStatusCancelAccount = 6101;
constexpr int32_t kStatusLinkUp = 5200;
constexpr int32_t kStatusLinkLost = 5201;
constexpr int32_t kClosingPicture1 = 3514;
constexpr int32_t kClosingPicture2 = 3515;
constexpr uint32_t kClosingPictureMs = 60000;

std::string gStatusWindowText;
std::unique_ptr<StatusWindow> gStatusWindow;

/** The resigning voice of team 0; the others follow. */
constexpr int32_t kResignVoice = 2096;
constexpr int16_t kResignVoicePriority = 60;
const char* const kDropTeamNames[kNetTeams] = {"Red Team", "Green Team", "Blue Team",
                                                "Gray Team", "Yellow Team", "Magenta Team"};

std::string settingText(int row, int size) {
    // One byte more than the size, and zeroed, so that a text of the full size still ends in a
    // NUL.
    std::vector<char> buffer(size_t(size) + 1, 0);
    gSettings.getText(row, buffer.data(), size + 1);
    return buffer.data();
}

// Copies the library's player list into the record. The library hands over allocated players that
// have to be deleted here, also when the call fails. The old list is cleared first, so a failure
// leaves it empty, not stale. Handle 0 is used for the game session, a lobby's handle for a
// channel.
void fillPlayers(int32_t handle) {
    RemotePlayState& rp = gOurCallback;
    std::vector<tPlayer*> list;
    rp.players.clear();
    if (!theNet || theNet->mEnumeratePlayers(handle, 0, &list, 0) != kNetOk) {
        for (tPlayer* p : list) delete p;
        return;
    }
    for (tPlayer* p : list) {
        rp.players.push_back(*p);
        delete p;
    }
}

void refreshHost() {
    RemotePlayState& rp = gOurCallback;
    // Works on the list as fillPlayers left it, so that must be called first. With no host listed,
    // hostPlayerId stays kNoPlayer.
    rp.hostPlayerId = kNoPlayer;
    for (const tPlayer& p : rp.players)
        if (p.fIsHost) {
            rp.hostPlayerId = p.fId;
            break;
        }
    // The first test matters before a session is entered: both ids are then kNoPlayer, and
    // comparing them alone would make this machine the host.
    gIsHost = rp.myPlayerId != kNoPlayer && rp.myPlayerId == rp.hostPlayerId;
}

/** The player left: every machine runs the player-left handling through message 31. */
void announceLeft(int32_t player) {
    const RemotePlayState& rp = gOurCallback;
    // The player is found by his team slot, so the slot must still hold his id when this runs; a
    // player without a slot is announced to nobody.
    for (int team = 0; team < kNetTeams; ++team)
        if (rp.teamPlayerIds[size_t(team)] == player) {
            MessageWriter w = RMT_BeginMessage(kMsgSlotRelease, team);
            w.i16(0);
            RMT_FinishMessage(w);
            RMT_SendMessage(kToEveryone);
        }
}

void recordLeft(int32_t player) {
    RemotePlayState& rp = gOurCallback;
    // The library's callbacks add to this list and the main thread's poll empties it, hence the
    // lock. An id is kept once, so a player reported both silent and gone before the next poll is
    // announced once.
    std::lock_guard<std::mutex> lock(rp.eventMutex);
    if (std::find(rp.leftPlayers.begin(), rp.leftPlayers.end(), player) == rp.leftPlayers.end())
        rp.leftPlayers.push_back(player);
}

void noteStatus(const char* word) {
    // Writes into the current place of the ring; connectionStatus moves the index on afterwards.
    tOurCallback& cb = gOurCallback.callback;
    cb.statusTexts[size_t(cb.statusIndex)] = word;
}


}  // namespace

RemotePlayState* GetRemotePlay() { return &gOurCallback; }

void RMT_InitNetwork() {
    RemotePlayState& rp = gOurCallback;
    // Done even without a library, so that no team slot refers to a player.
    rp.teamPlayerIds.fill(kNoPlayer);
    if (!theNet) return;
    // The library is initialized once until RMT_ClosePort shuts it down; the steps after this are
    // repeated on each call, which refreshes the name, the callback and the transport list.
    if (!rp.networkStarted) {
        theNet->mInitialize();
        rp.networkStarted = 1;
        gNetworkStarted = 1;
    }
    theNet->mSetAppInfo(iString("Qel2"), kAppVersion);
    // The stored name is a fallback: a name already set in this run is kept.
    if (rp.playerName.empty()) rp.playerName = settingText(kSettingPlayerName, kNameChars);
    theNet->mSetPlayerInfo(iString(rp.playerName.c_str()), iString(rp.password.c_str()));
    theNet->mSetCallback(&rp.callback);
    std::vector<iString> names;
    theNet->mEnumerateTransports(names);
    rp.transports.clear();
    for (const iString& n : names) {
        const std::string name = n.text() ? n.text() : "";
        rp.transports.push_back(name);
        if (name == "Serial") rp.hasSerial = true;
        if (name == "Modem") rp.hasModem = true;
        if (name == "IPX") rp.hasIPX = true;
        if (name == "IP") rp.hasIP = true;
    }
}

int32_t RMT_Connect(int32_t mode) {
    ResetTeams();
    RMT_ResetSession();
    // Set after the reset and before connecting; the ratings module reads it to tell whether the
    // online service is in use.
    gConnectionKind = mode;
    return ConnectExt(mode);
}

int32_t ConnectExt(int32_t mode, const char* name) {
    RemotePlayState& rp = gOurCallback;
    rp.connectMode = mode;
    rp.transportEnabled = 0;
    // The four known modes name their transport themselves; for another mode the caller's name is
    // used, and without one the call ends with kNetUnknownTransport.
    const char* transport = mode == kConnectSerial ? "Serial"
                            : mode == kConnectModem ? "Modem"
                            : mode == kConnectIPX   ? "IPX"
                            : mode == kConnectIP    ? "IP"
                                                    : name;
    if (!theNet || !transport) return kNetUnknownTransport;
    const int32_t r = theNet->mEnableTransport(iString(transport));
    // A transport that is already open counts as enabled, so that connecting again after going
    // back in the menus succeeds.
    if (r == kNetOk || r == kNetAlreadyOpen) rp.transportEnabled = 1;
    else return r;  // the enable error, so that the menu can say why
    return NetEnumerateServers(theNet, &rp.servers, settingText(kSettingRootServer, kNameChars));
}

bool RMT_ConnectServer() {
    RemotePlayState& rp = gOurCallback;
    // IPX has no server to choose or call, so the link counts as up at once.
    if (rp.connectMode == kConnectIPX) {
        rp.serverConnected = 1;
        rp.linkUp = 1;
        return true;
    }
    if (rp.chosenServer < 0 || size_t(rp.chosenServer) >= rp.servers.size()) return false;
    std::string text;
    if (rp.connectMode == kConnectSerial) {
        // The cable's settings are fixed but for the speed: a baudRate of "9600" gives "baud=9600
        // parity=N data=8 stop=1".
        text = "baud=" + rp.baudRate + " parity=N data=8 stop=1";
    } else if (rp.connectMode == kConnectModem) {
        if (rp.phoneNumber.empty()) {
            ShowMessage("Please enter a phone number.", 0, 1, 1, 0);
            return false;
        }
        text = rp.phoneNumber;
    }
    const int32_t r = NetConnectServer(theNet, rp.chosenServer, text);
    if (rp.connectMode == kConnectIP) {
        rp.serverConnected = 1;
        rp.linkUp = 1;
        return r == kNetOk;
    }
    if (r != kNetOk) return false;
    // A cable is linked once its port is open; a modem's link is up when the call connects
    // (the callback's 5200).
    rp.serverConnected = 1;
    if (rp.connectMode == kConnectSerial) rp.linkUp = 1;
    return true;
}

void RMT_DisconnectServer() {
    RemotePlayState& rp = gOurCallback;
    NetDisconnectServer(theNet);
    rp.serverConnected = 0;
    rp.linkUp = 0;
}

// Closes in three steps, each including the one before. kCloseRoom leaves the session and lobby
// and empties the lists, with the transport and the server connection kept; kCloseLink also
// disconnects the server, disables the transport and ends the logon; a deeper close shuts the
// library down as well. Before the library is started, or after it is shut down, the call does
// nothing.
void RMT_ClosePort(int depth) {
    RemotePlayState& rp = gOurCallback;
    if (!rp.networkStarted || !theNet) return;
    // The session and lobby are left while the own id is still known.
    if (rp.myPlayerId != kNoPlayer) {
        // The library is asked when the record has no handle, so that a session it still holds is
        // left too.
        int32_t handle = 0;
        if (rp.session || theNet->mGetCurrentSessionId(kSessionKindGame, &handle) == kNetOk)
            theNet->mLeaveSession(rp.myPlayerId);
        if (rp.lobby || theNet->mGetCurrentSessionId(kSessionKindLobby, &handle) == kNetOk)
            theNet->mLeaveLobby(rp.myPlayerId);
    }
    rp.session = 0;
    rp.lobby = 0;
    rp.lastHeardID = kNoPlayer;
    rp.lastAddressee = kNoPlayer;
    // Forgotten after the two leave calls above, which need it.
    rp.myPlayerId = kNoPlayer;
    rp.sessionFlags = 0;
    rp.lobbyFlags = 0;
    for (std::string& s : rp.callback.statusTexts) s = " ";
    rp.callback.statusIndex = 0;
    gRemotePlay = 0;
    rp.players.clear();
    rp.sessions.clear();
    rp.lobbies.clear();
    rp.chatHistory.clear();
    rp.servers.clear();
    rp.bannedNames.clear();
    rp.outgoingQueue.clear();
    {
        std::lock_guard<std::mutex> lock(rp.eventMutex);
        rp.leftPlayers.clear();
    }
    // Emptied with the room, so that an id met again in a later session is not taken by
    // RMT_PlayerLeft for one already handled.
    rp.departed.clear();
    if (depth == kCloseRoom) return;
    NetDisconnectServer(theNet);
    theNet->mDisableTransport();
    rp.transportEnabled = 0;
    rp.serverConnected = 0;
    rp.linkUp = 0;
    rp.loggedOn = 0;
    gConnectionKind = 0;
    if (depth == kCloseLink) return;
    gStatusWindow.reset();  // the screen's windows go at the program's end
    theNet->mShutdown();
    rp.networkStarted = 0;
    gNetworkStarted = 0;
}

void RMT_ServiceNetwork() {
    // Does nothing before the library is started, so wait loops can call it without a test of
    // their own.
    if (gOurCallback.networkStarted && theNet) theNet->mService(0);
}

void RMT_SetServiceThread(int on) {
    if (gOurCallback.networkStarted && theNet) theNet->mSetServiceThread(on);
}

void RMT_SetPlayerName(const char* name) {
    RemotePlayState& rp = gOurCallback;
    rp.playerName = name ? name : "";
    // The name is kept in the settings, where RMT_InitNetwork finds it at the next start. A null
    // name is stored as an empty one.
    gSettings.setText(kSettingPlayerName, rp.playerName.c_str());
    if (rp.networkStarted && theNet)
        theNet->mSetPlayerInfo(iString(rp.playerName.c_str()), iString(rp.password.c_str()));
}

void RMT_SetPassword(const char* text) {
    RemotePlayState& rp = gOurCallback;
    // Kept in memory and handed to the library; unlike the name it is not written to the settings
    // here. The library takes both in one call, so the current name goes along.
    rp.password = text ? text : "";
    if (rp.networkStarted && theNet)
        theNet->mSetPlayerInfo(iString(rp.playerName.c_str()), iString(rp.password.c_str()));
}

void RMT_SetInSetupMenu(int flag) { gOurCallback.inSetupMenu = uint8_t(flag != 0); }
void RMT_SetChatScreen(TChatScrollList* screen) { gOurCallback.chatScreen = screen; }

void ShowStatusWindow(int show, const char* text) {
    // The old window goes first, so there is at most one. A call with show 0 or without a text
    // just closes it.
    gStatusWindow.reset();
    gStatusWindowText.clear();
    if (!show || !text) return;
    gStatusWindowText = text;
    // Without a screen the text is still kept, so StatusWindowText can have a text while
    // StatusWindowShown is false.
    if (GetScreenWindow() < 0) return;
    gStatusWindow = std::make_unique<StatusWindow>(text);
    // Shown now: what it announces (a connection) keeps the loops that present the screen
    // waiting.
    sysDisplayPresent();
}

const std::string& StatusWindowText() { return gStatusWindowText; }

bool StatusWindowShown() { return gStatusWindow && gStatusWindow->libraryWindow() >= 0; }

int32_t RMT_GetAccountInfo() {
    int32_t seconds = 0;
    NetGetAccountInfo(theNet, &seconds);
    return seconds;
}

namespace {

// Indexed by the play mode setting, 0 to 2; each mode has a bit of its own in the session flags.
constexpr int32_t kGameKindFlags[3] = {0x1, 0x2, 0x4};
constexpr uint32_t kFlagPassword = 0x800;
constexpr uint32_t kFlagStarted = 0x7000;
constexpr uint32_t kFlagInProgress = 0x8000;
constexpr int32_t kNetNameInUse = 1132;
constexpr int32_t kNetNoSuchSession = 1133;
constexpr int32_t kNetSessionFull = 1135;
constexpr int32_t kNetWrongPassword = 1136;

/** The host describes its session again with the flags. */
void describeSession(uint32_t flags) {
    RemotePlayState& rp = gOurCallback;
    // Just the host may describe the session. On the other machines, and before a session is
    // entered, this returns without a call to the library.
    if (!theNet || rp.myPlayerId == kNoPlayer || rp.myPlayerId != rp.hostPlayerId) return;
    const std::string password = gSetupMenu ? gSetupMenu->password : std::string();
    // Declared outside the branch below because data is taken from it and must stay valid until
    // mUpdateSession has been called.
    tSession info;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    // While the set-up room is open its settings block is sent; later the block the library
    // already holds is sent again, so that a change of flags does not lose the settings.
    if (gSetupMenu) {
        data = gSetupMenu->settings.data();
        length = MultiSetupMenu::kSettingsBytes;
    } else if (theNet->mGetSessionInfo(rp.session, &info) == kNetOk) {
        data = info.fData;
        length = info.fDataLength;
    }
    theNet->mUpdateSession(int32_t(flags & 0xFFFFu), iString(password.c_str()), kNameChars, data, length);
}

/** The own and host ids and the players of the current game session (lobby: kind). */
void takeSession(int32_t kind) {
    // The order counts: the handle first, as a lobby's player list is read with it, then the own
    // id and the players, and last the host, which refreshHost works out from both.
    RemotePlayState& rp = gOurCallback;
    int32_t handle = 0;
    theNet->mGetCurrentSessionId(kind, &handle);
    if (kind == kSessionKindGame) rp.session = handle;
    else rp.lobby = handle;
    rp.myPlayerId = theNet->mGetMyPlayerId();
    fillPlayers(kind == kSessionKindGame ? 0 : handle);
    refreshHost();
}

void showChannelError(int32_t r) {
    const char* text = r == kNetNameInUse        ? "That name is already in use. Please choose a different one."
                       : r == kNetWrongPassword  ? "The password you entered is invalid. Please try again."
                       : r == kNetNoSuchSession  ? "That location no longer exists. Please choose a different one."
                       : r == kNetSessionFull    ? "That location is currently full. Please choose a different one."
                                                 : nullptr;
    // Other errors show nothing here; the caller still gets the code.
    if (text) ShowMessage(text, 0, 1, 1, 0);
}

/** After creating or joining a channel: its refusal shown, or the channel taken. */
int32_t enteredChannel(int32_t result, const std::string& password) {
    if (result != kNetOk) {
        showChannelError(result);
        return result;
    }
    // Remembered once the channel is entered, so a refused attempt leaves the earlier password in
    // place.
    gOurCallback.lobbyPassword = password;
    takeSession(kSessionKindLobby);
    return result;
}

void listInto(std::vector<tSession>* out, std::vector<tSession*>& list) {
    // Takes over the library's sessions: each is copied and then deleted, so the pointers left in
    // list must not be used afterwards.
    out->clear();
    for (tSession* s : list) {
        out->push_back(*s);
        delete s;
    }
}

}  // namespace

void RMT_AnnounceSession(int inProgress) {
    RemotePlayState& rp = gOurCallback;
    // Kept in sessionFlags, so later descriptions carry it too: 0x801 becomes 0x8801, and 0x801
    // again when the flag is taken off.
    if (inProgress) rp.sessionFlags |= kFlagInProgress;
    else rp.sessionFlags &= ~kFlagInProgress;
    describeSession(rp.sessionFlags);
}

void RMT_UpdateSessionInfo() {
    // Before the session is announced there is nothing to describe, so changes in the set-up room
    // stay local until then.
    if (gSetupMenu && gSetupMenu->announced) describeSession(gOurCallback.sessionFlags);
}

// The started bits go into this one description and are not kept in sessionFlags: 0x801 is sent as
// 0x7801, while the record still holds 0x801.
void RMT_MarkSessionStarted() { describeSession(gOurCallback.sessionFlags | kFlagStarted); }

// Hosts a game from the set-up room. The flags and the host's figures are settled first, since
// they go out with the creation; then the ids are taken, the session described, and the host's own
// slot requested. A failed creation returns false before a slot is taken or announced is set.
bool RMT_CreateSession(int slot) {
    RemotePlayState& rp = gOurCallback;
    if (!theNet || !gSetupMenu || slot < 0 || slot >= kNetTeams) return false;
    const int32_t kind = gSettings.getInt(kSettingPlayMode);
    // Play mode 1 with a password gives 0x2 | 0x800 = 0x802. A mode outside the table adds no bit.
    uint32_t flags = kind >= 0 && kind < 3 ? uint32_t(kGameKindFlags[kind]) : 0u;
    if (!gSetupMenu->password.empty()) flags |= kFlagPassword;
    rp.sessionFlags = flags;
    // The players who list the game see its host's rating and reliability (both 0 outside
    // the online service).
    int32_t rating = 0;
    float reliability = 0;
    RMT_HostRatingAndReliability(&rating, &reliability);
    uint32_t bits = 0;
    // The float is sent as its bit pattern, lowest byte first whatever the machine: 1.0 is
    // 0x3F800000 and goes out as 00 00 80 3F.
    std::memcpy(&bits, &reliability, sizeof bits);
    uint8_t* block = gSetupMenu->settings.data();
    for (int i = 0; i < 4; ++i) {
        block[SetupBlock::kHostRating + i] = uint8_t(uint32_t(rating) >> (8 * i));
        block[SetupBlock::kHostReliability + i] = uint8_t(bits >> (8 * i));
    }
    if (theNet->mCreateSession(iString(gSetupMenu->gameName.c_str()), int32_t(flags),
                               iString(gSetupMenu->password.c_str()), kNameChars, gSetupMenu->settings.data(),
                               MultiSetupMenu::kSettingsBytes) != kNetOk)
        return false;
    takeSession(kSessionKindGame);
    RMT_AnnounceSession(0);
    // Set after takeSession, which is what fetches the own id for the new session.
    rp.teamPlayerIds[size_t(slot)] = rp.myPlayerId;
    RMT_RefreshSessionList();
    gSetupMenu->announced = 1;
    // The host asks for its slot by the same message as a joining player; takeSession has just set
    // the host id it is addressed to.
    RMT_RequestSlot(slot);
    return true;
}

void RMT_RefreshSessionList() {
    RemotePlayState& rp = gOurCallback;
    if (!theNet) return;
    std::vector<tSession*> list;
    theNet->mEnumerateSessions(int32_t(rp.sessionFlags & 0xFFFFu), &list, 0);
    listInto(&rp.sessions, list);
    if (!gSetupMenu) return;
    // A choice beyond the end of the shorter list is dropped, as RMT_AfterJoin and RMT_JoinSession
    // use it as an index.
    if (gSetupMenu->chosenGame >= int32_t(rp.sessions.size())) gSetupMenu->chosenGame = -1;
    gSetupMenu->sessionCount = int32_t(rp.sessions.size());
    gSetupMenu->needsRefresh = 1;
}

bool RMT_JoinSession(int index) {
    RemotePlayState& rp = gOurCallback;
    if (!theNet || !gSetupMenu || index < 0 || size_t(index) >= rp.sessions.size()) return false;
    // A reference into the session list, so the list must not be refreshed until this function is
    // done with it.
    const tSession& game = rp.sessions[size_t(index)];
    // Choosing the game already joined just takes over its name. The false result means that no
    // new join took place, not that an error occurred.
    if (gSetupMenu->chosenGame == index) {
        gSetupMenu->gameName = game.fName.text() ? game.fName.text() : "";
        return false;
    }
    // Refused here without asking the library, and before the present session is left.
    if ((game.fFlags & kFlagPassword) && gSetupMenu->password.empty()) {
        gSetupMenu->addChatLine(
            "I'm sorry, but you cannot have a blank password. Please enter a password and try again.", kChatGreen);
        return false;
    }
    // A player is in one game at a time, so the earlier session is left before the next is joined.
    if (rp.session && rp.myPlayerId != kNoPlayer) theNet->mLeaveSession(rp.myPlayerId);
    const int32_t r = theNet->mJoinSession(game.fHandle, 0, iString(gSetupMenu->password.c_str()));
    if (r == kNetWrongPassword) {
        gSetupMenu->addChatLine("The password you entered is invalid. Please try again.", kChatGreen);
        return false;
    }
    if (r != kNetOk) return false;
    gSetupMenu->chosenGame = index;
    gSetupMenu->joinState = 1;
    // The new ids and players are in place before the join message goes out to the others of that
    // session.
    takeSession(kSessionKindGame);
    RMT_FinishMessage(RMT_BeginMessage(kMsgJoinRoom, gSetupMenu->myId));  // no payload
    RMT_SendMessage(kToOthers);
    return true;
}

void RMT_AfterJoin() {
    RemotePlayState& rp = gOurCallback;
    if (!gSetupMenu || gSetupMenu->chosenGame < 0 || size_t(gSetupMenu->chosenGame) >= rp.sessions.size()) return;
    const tSession& game = rp.sessions[size_t(gSetupMenu->chosenGame)];
    gSetupMenu->gameName = game.fName.text() ? game.fName.text() : "";
    // Cleared first, because the host's block may be shorter than the room's; the rest then reads
    // as 0.
    gSetupMenu->settings.fill(0);
    // The length is kept between 0 and the size of the room's block: -1 copies nothing, and a
    // longer block is cut.
    const size_t n = std::min<size_t>(size_t(std::max<int16_t>(game.fDataLength, 0)), gSetupMenu->settings.size());
    std::copy(game.fData, game.fData + n, gSetupMenu->settings.begin());
    // The set-up room's work takes the host's room id out of the block it lays out.
}

int32_t RMT_GetAvailableChatChannels(int32_t wait) {
    RemotePlayState& rp = gOurCallback;
    if (!theNet) return kNetNotOpen;
    std::vector<tSession*> list;
    // The flags last used for a channel choose which lobbies are listed. On an error the list is
    // replaced all the same by whatever was returned.
    const int32_t r = theNet->mEnumerateLobbies(int32_t(rp.lobbyFlags & 0xFFFFu), &list, wait);
    listInto(&rp.lobbies, list);
    return r;
}

int32_t RMT_CreateChannel(const char* name, const char* password) {
    RemotePlayState& rp = gOurCallback;
    if (!theNet) return kNetNotOpen;
    const std::string pw = password ? password : "";
    // The flag tells the players who list the channel that it needs a password.
    rp.lobbyFlags = pw.empty() ? 0u : kFlagPassword;
    return enteredChannel(
        theNet->mCreateLobby(iString(name ? name : ""), int32_t(rp.lobbyFlags), iString(pw.c_str()), kNameChars), pw);
}

int32_t RMT_JoinChannel(int index, const char* password) {
    RemotePlayState& rp = gOurCallback;
    if (!theNet) return kNetNotOpen;
    // The index refers to the list last filled by RMT_GetAvailableChatChannels. This refusal
    // returns its code without a message, unlike those that pass through enteredChannel.
    if (index < 0 || size_t(index) >= rp.lobbies.size()) return kNetNoSuchSession;
    const std::string pw = password ? password : "";
    return enteredChannel(theNet->mJoinLobby(rp.lobbies[size_t(index)].fHandle, 0, iString(pw.c_str())), pw);
}

// The set-up room's slot request; the room's handlers (the set-up work) answer it.
void RMT_RequestSlot(int slot) {
    MessageWriter w = RMT_BeginMessage(kMsgSlotRequest, slot);
    w.i16(gSetupMenu ? gSetupMenu->myId : 0);
    RMT_FinishMessage(w);
    // Addressed to the host alone, so hostPlayerId must be known; takeSession sets it.
    RMT_SendMessage(int16_t(gOurCallback.hostPlayerId));
}

void RMT_RefreshPlayerList() { fillPlayers(0); }
void RMT_RefreshChannelPlayers() { fillPlayers(gOurCallback.lobby); }

int32_t RMT_FindPlayerByName(const char* name) {
    // Case is ignored, so "Red" finds "RED", and the first match in list order wins. A null name
    // finds nobody.
    for (const tPlayer& p : gOurCallback.players)
        if (name && p.fName.text() && strcasecmp(p.fName.text(), name) == 0) return p.fId;
    return kNoPlayer;
}

const char* RMT_PlayerNameById(int32_t id) {
    for (const tPlayer& p : gOurCallback.players)
        if (p.fId == id) return p.fName.text();
    return nullptr;
}

int32_t RMT_MyPlayerId() { return gOurCallback.myPlayerId; }

bool RMT_LibraryListsPlayer(int32_t id) {
    const RemotePlayState& rp = gOurCallback;
    if (!theNet) return false;
    // Asks the library afresh and leaves rp.players as it is, for a caller who must know the
    // present state. The game session is looked at when there is one, else the lobby.
    std::vector<tPlayer*> list;
    bool found = false;
    if (theNet->mEnumeratePlayers(rp.session ? rp.session : rp.lobby, 0, &list, 0) == kNetOk)
        for (tPlayer* p : list) found = found || p->fId == id;
    for (tPlayer* p : list) delete p;
    return found;
}

namespace {

/** "name: text" cut to 118 characters, its NUL and the colour, to the lobby's player (0
 *  every player). */
void sendLobbyLine(int32_t to, const char* text, int16_t colour) {
    RemotePlayState& rp = gOurCallback;
    if (!theNet) return;
    std::string line = rp.playerName + ": " + (text ? text : "");
    // The limit covers the name and the ": " as well, so a long name leaves less room for the
    // text.
    if (line.size() > kLobbyChatChars) line.resize(kLobbyChatChars);
    std::vector<uint8_t> data(line.begin(), line.end());
    // The colour follows the NUL, lowest byte first, where RMT_ChatColourOf finds it. The longest
    // message is 118 + 1 + 2 = 121 bytes.
    data.push_back(0);
    data.push_back(uint8_t(colour));
    data.push_back(uint8_t(uint16_t(colour) >> 8));
    theNet->mSend(kKindLobbyText, 2, rp.lobby, to, rp.myPlayerId, data.data(), int32_t(data.size()));
}

}  // namespace

void RMT_SendLobbyChat(const char* text, int16_t colour) { sendLobbyLine(0, text, colour); }

void RMT_SendWhisper(int32_t player, const char* text) { sendLobbyLine(player, text, int16_t(gColorBlue)); }

int16_t RMT_ChatColourOf(const uint8_t* line, int32_t length) {
    // The reverse of sendLobbyLine's layout. For "A: hi" in 8 bytes the NUL is at 5 and the colour
    // at 6 and 7. A line without a NUL, or with fewer than two bytes after it, has colour 0.
    const void* end = std::memchr(line, 0, size_t(length));
    if (!end) return 0;
    const int32_t at = int32_t(static_cast<const uint8_t*>(end) - line) + 1;
    if (at + 2 > length) return 0;
    return int16_t(line[at] | (line[at + 1] << 8));
}

void RMT_SendJoinBurst(int count) {
    for (int i = 0; i < count; ++i) {
        MessageWriter w = RMT_BeginMessage(kMsgJoinBurst, gOurCallback.myPlayerId);
        w.i32(0);
        RMT_FinishMessage(w);
        RMT_SendMessage(kToEveryone);
        // Serviced after each message, so that they go out one by one and do not pile up until the
        // end.
        RMT_ServiceNetwork();
    }
}

void RMT_PlayerLeft(int32_t id) {
    RemotePlayState& rp = gOurCallback;
    if (id == rp.myPlayerId || id == kNoPlayer) return;
    // A departure can be reported more than once; the set lets the first report through and ends
    // the others here, so counts are lowered once for a player.
    if (!rp.departed.insert(id).second) return;  // handled already
    RMT_ForgetQueue(id);  // his queue goes with him, in a room as in a game
    if (rp.inSetupMenu && gSetupMenu) {
        char text[96];
        // Without the host the room cannot go on, so the join menu starts again; for another
        // player a line in the chat is enough.
        if (id == rp.hostPlayerId) {
            gSetupMenu->addChatLine("Host has left.", kChatGreen);
            gSetupMenu->resetJoinMenu();
        } else {
            const char* name = RMT_PlayerNameById(id);
            std::snprintf(text, sizeof text, "%s has left the game.", name ? name : "");
            gSetupMenu->addChatLine(text, kChatGreen);
        }
        for (int slot = 0; slot < kNetTeams; ++slot)
            if (rp.teamPlayerIds[size_t(slot)] == id) {
                gSetupMenu->clearSlot(slot);
                // While the game starts the count is of the start answers: his counts only
                // when it came.
                const bool counted = gLobbyState != 3 || gSetupMenu->startAnswered[size_t(slot)];
                if (gSetupMenu->isHost && gSetupMenu->playerCount > 0 && counted) --gSetupMenu->playerCount;
                gSetupMenu->startAnswered[size_t(slot)] = 0;
                gSetupMenu->slotPlayer[size_t(slot)] = 0;
                gSetupMenu->slotReady[size_t(slot)] = 0;
                rp.teamPlayerIds[size_t(slot)] = kNoPlayer;
                gSetupMenu->needsRefresh = 1;
            }
        // Counted once for the player, outside the slot loop, and never below 0.
        if (gRemoteTeamCount > 0) --gRemoteTeamCount;
        return;
    }
    // Outside the set-up room a departure matters while a game starts or runs; at other times the
    // steps above are enough.
    if (gLobbyState == 3 || gRemotePlay) RMT_PurgePlayer(id);
}

void RMT_PurgePlayer(int32_t id) {
    RemotePlayState& rp = gOurCallback;
    RMT_ForgetQueue(id);
    for (int team = 0; team < kNetTeams; ++team)
        if (rp.teamPlayerIds[size_t(team)] == id && gTeams[team].kind != kTeamEliminated) gDropPending[size_t(team)] = 1;
}

// The removal of a team's player: the team is out (its slot free, so that the players left
// can agree a draw), everyone is told, and when no remote player remains the network game
// is over and the local team has won.
void RMT_DropPlayer(int team, int reason) {
    if (team < 0 || team >= kNetTeams) return;
    // The team is taken out before anything is shown or played, so the removal holds even where
    // the function returns early, as for a resignation after the game has ended.
    gSettings.setInt(kSettingRedTeamPlayer + team, kTeamEliminated);
    gTeams[team].kind = kTeamEliminated;
    gOurCallback.teamPlayerIds[size_t(team)] = kNoPlayer;
    gDropPending[size_t(team)] = 0;
    char text[96];
    if (reason == kDropResigned) {
        if (gGameEnded) return;
        std::snprintf(text, sizeof text, "%s has resigned the game.", kDropTeamNames[team]);
        // The voices lie in team order: team 2 resigns with voice 2098.
        gSoundManager.playVoice(kResignVoice + team, kResignVoice + team, kResignVoicePriority);
        if (gPlayMode == kPlayRealTime) ResumeGame(team);
    } else {
        std::snprintf(text, sizeof text, "%s does not respond. Terminating Connection.", kDropTeamNames[team]);
    }
    // No message while the game is already being left.
    if (gGameState != kGameStateLeaving) ShowMessage(text, 0, 1, 0, 1);
    for (int t = 0; t < kNetTeams; ++t) {
        // One remote human is enough for the network game to go on. The steps below the loop are
        // for the case that none is left.
        if (gTeams[t].kind == kTeamRemoteHuman) {
            ++gGameNumber;
            return;
        }
    }
    gSettings.setInt(kSettingGameFileType, 0);
    gRemotePlay = 0;
    SetGameWon(false);
    // A game in play is won here, also after the local team ended its turn and waits for the
    // others (the end of a simultaneous turn, the units-idle wait): the game-over summary
    // shows the win. Only a game not yet in play (its set-up, its start) is left at once. In
    // real time the round loop's own game-over test shows it.
    const bool inPlay = gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded;
    if (!inPlay) gGameState = kGameStateLeaving;
    else if (gPlayMode != kPlayRealTime) CheckGameOver(0, 0, 0);
}

// The main thread's part of the callbacks' work. Events that arrive during the library's service
// are only recorded; here the list and the flags are taken and acted on, where sending messages,
// showing a window and closing the port are possible.
void RMT_SendPendingLeaves() {
    RemotePlayState& rp = gOurCallback;
    std::vector<int32_t> left;
    {
        std::lock_guard<std::mutex> lock(rp.eventMutex);
        // Swapped out under the lock and announced after it is released, so that a callback
        // recording another player does not wait for the sending.
        left.swap(rp.leftPlayers);
    }
    // exchange reads and clears the flag in one step, so an event that comes in between is kept
    // for the next poll.
    if (rp.hostChangedPending.exchange(false)) {
        fillPlayers(0);
        refreshHost();
    }
    for (int32_t id : left) announceLeft(id);
    const char* why = nullptr;
    if (rp.kickPending.exchange(false)) why = "You have been kicked of the server.";
    // When both flags are set both are cleared, and the text of the lost connection is the one
    // shown.
    if (rp.serverLostPending.exchange(false)) why = "You have lost connection to the server. Please log on again";
    if (why) {
        ShowMessage(why, 0, 1, 1, 0);
        // The state is set before the link is closed; the library itself stays started, as
        // kCloseLink does not shut it down.
        gGameState = kGameStateLeaving;
        RMT_ClosePort(kCloseLink);
    }
}

void ShowExitPictures() {
    mouseHide();
    ShowPicture(kClosingPicture1, kClosingPictureMs);
    ShowPicture(kClosingPicture2, kClosingPictureMs);
}

void tOurCallback::mOnPlayerEvent(int32_t event, tPlayer* player) {
    if (!player) return;
    switch (event) {
        case kNetPlayerJoined: lastPlayerEvent = "join"; break;
        case kNetPlayerLeft:
        case kNetPlayerSilent:
            lastPlayerEvent = event == kNetPlayerLeft ? "left" : "timed out";
            // Recorded only: the slot releases go out from the main thread's poll.
            recordLeft(player->fId);
            break;
        case kNetPlayerKicked:
            lastPlayerEvent = "kicked";
            // Recorded: the next poll tells it, outside the library's service pass (whose
            // state the close would pull away).
            gOurCallback.kickPending = true;
            break;
        default: break;
    }
}

void tOurCallback::mOnSessionEvent(int32_t event, iString, int32_t, int32_t handle) {
    RemotePlayState& rp = gOurCallback;
    if (event == kNetHostChanged) {
        // The player list is read again by RMT_SendPendingLeaves, not in the middle of the
        // callback.
        rp.hostChangedPending = true;
    } else if (event == kNetSessionEnded && handle == rp.session && gLobbyState == 3) {
        // The game's session is gone: every remote player has left it.
        rp.sessionGone = true;
        // The slots name the players to record. Empty slots and the own id are left out, since
        // this machine goes on.
        for (int32_t id : rp.teamPlayerIds)
            if (id != kNoPlayer && id != rp.myPlayerId) recordLeft(id);
    }
}

void tOurCallback::mOnConnectionStatus(int32_t code) { connectionStatus(code); }

int32_t tOurCallback::mOnUnknownAccount() { return connectionStatus(kStatusUnknownAccount); }

// Handles the codes that come through both status callbacks. For an unknown account the return
// value is the answer the library acts on, create or cancel, as the logon dialog's createAccount
// flag says; for the other codes it is 0.
int32_t tOurCallback::connectionStatus(int32_t code) {
    RemotePlayState& rp = gOurCallback;
    if (code == kStatusUnknownAccount) return rp.createAccount ? kStatusCreateAccount : kStatusCancelAccount;
    switch (code) {
        case kNetServerSilent:
            // Recorded only: RMT_SendPendingLeaves shows the message and closes the link.
            rp.serverLostPending = true;
            break;
        case kStatusLinkUp:
            noteStatus("connected");
            rp.linkUp = 1;
            break;
        case kStatusLinkLost:
            noteStatus("connection lost");
            rp.linkUp = 0;
            // A set-up room cannot outlive its link, so it is told to leave, and a start already
            // asked for is withdrawn.
            if (gSetupMenu) {
                gSetupMenu->leave = 1;
                gSetupMenu->startNow = 0;
            }
            break;
        case 5202: noteStatus("line create"); break;
        case 5303: noteStatus("dial tone"); break;
        case 5304: noteStatus("dialing"); break;
        case 5305: noteStatus("waiting for answer"); break;
        case 5306: noteStatus("ring back"); break;
        case 5307: noteStatus("busy"); break;
        case 5308: noteStatus("idle"); break;
        case 5309: noteStatus("incoming call"); break;
        case 5310: noteStatus("answering"); break;
        case 5311: noteStatus("ringing"); break;
        default: break;
    }
    // Moves on after the word is written and wraps at kStatusRing, so the newest texts replace the
    // oldest.
    statusIndex = (statusIndex + 1) % kStatusRing;
    statusChanged = true;
    return 0;
}
