/** @file net.h The network library as the game sees it: tNet, the one interface of the
 *  network object (its operations in slot order), tNetCallback, through which the library
 *  reports players, sessions and connection states back to the game, and theNet, the
 *  game's instance. Every operation may be called from any thread: each instance holds one
 *  lock around every operation and every service pass, so two threads never work inside
 *  the same instance at once. The callback runs on the thread that is inside the library. */
#pragma once
#include <cstdint>
#include <vector>

#include "core/strings.h"

class tNetPlayer;

/** Size of a session's user data (the game's description of the session). */
constexpr int32_t kSessionDataSize = 340;

/** A lobby or game session as the game sees it. */
class tSession {
public:
    tSession() = default;
    /** A length above 340 (or below 0, or no data) gives zeroed data and length 0. */
    tSession(const iString& name, int32_t handle, uint32_t flags, int32_t maxPlayers, int32_t playerCount,
             const uint8_t* data, int32_t length);
    iString fName;
    int32_t fHandle = 0;
    uint32_t fFlags = 0;
    int16_t fMaxPlayers = 0;
    int16_t fPlayerCount = 0;
    uint8_t fData[kSessionDataSize] = {};
    int16_t fDataLength = 0;
};

/** A player as the game sees it. */
class tPlayer {
public:
    tPlayer() = default;
    /** The description of a known player; the IPv4 address and port only for an explicit
     *  IPv4 address (network byte order as the address record holds them). */
    explicit tPlayer(const tNetPlayer& p);
    uint32_t fIpAddress = 0;
    uint16_t fPort = 0;
    iString fName;
    int32_t fId = 0;
    int32_t fIsHost = 0;
    int32_t fSessionHandle = -1;
    iString fInfo;
    int32_t fInfoA = 0;
    int32_t fInfoB = 0;
};

/** What the library reports to the game. */
class tNetCallback {
public:
    /** A player joined (5000), left (5001), was kicked (5002) or fell silent (5003). The
     *  description lives only during the call. */
    virtual void mOnPlayerEvent(int32_t event, tPlayer* player) = 0;
    /** A session was created here (5100), ended (5101), changed its description (5102) or
     *  its host (5103). */
    virtual void mOnSessionEvent(int32_t event, iString name, int32_t flags, int32_t handle) = 0;
    /** A transport's receive status, or 6010 when the lobby server has gone silent. */
    virtual void mOnConnectionStatus(int32_t code) = 0;
    /** The lobby server does not know the account (6001): 6100 asks the library to create
     *  it, 6101 declines. This default reports 6001 as a status and declines. */
    virtual int32_t mOnUnknownAccount() {
        mOnConnectionStatus(6001);
        return 6101;
    }

protected:
    ~tNetCallback() = default;
};

/** The network object. Delivery: 0 unreliable, 1 reliable, 2 sequenced (reliable and in
 *  order per player). Kinds of user message: 0 game data, 1 lobby text to its host, 2 text,
 *  3 to the session's host, 4 to players anywhere. */
class tNet {
public:
    virtual ~tNet();

    // The lobby server: its directory, the connection to one, and the root server's record.

    /** Reads the root server's directory (the address is "a.b.c.d[:port]" or a host name):
     *  the names list gets the servers it names (0). On a transport with a list of its own
     *  (a line), that list's answer; 27 no player name or password, 9, 16, 13 the root
     *  server or its directory unreachable, 26 it did not answer, 6001 to 6006 the logon. */
    virtual int32_t mEnumerateServers(std::vector<iString>* names, const iString& rootAddress) = 0;
    /** Connects to a listed server by name, or with "DIRECTIP" to the address in text (on a
     *  line transport: the endpoint and its settings): the transport's answer, or 9, 16, 12
     *  no such server, 2 its address is not IPv4. Over "IP" this makes mode 1. */
    virtual int32_t mConnectServer(const iString& name, const iString& text) = 0;
    /** Says goodbye to the lobby server (waiting up to 3000 ms for its answer) and hangs up. */
    virtual int32_t mDisconnectServer() = 0;
    /** Sends the record of a server (the known player of that name) to player `to`: the send's
     *  result, or 3000 when no known player has the name. */
    virtual int32_t mAnnounceServer(int32_t to, int32_t from, int32_t value, const tPlayer& server) = 0;

    // Lobbies (chat rooms) and game sessions. Flags: 0x40000000 lobby, 0x20000000 game
    // session (the kind part, high 16 bits); the low 16 bits are the game's own (0x1000
    // closed to joiners, 0x4000 hidden, 0x8000 ends when its host leaves). A handle is the
    // session's key at this machine. Lists handed in are emptied (their entries deleted)
    // and filled with new entries that the caller owns.

    /** Asks who serves lobbies (the low 16 bits of flags filter them), waits 3000 ms for
     *  answers when wait is non-zero, forgets lobbies not heard from for 4500 ms and lists
     *  what is known: 0, 9 no transport, 16 no application name. */
    virtual int32_t mEnumerateLobbies(int32_t flags, std::vector<tSession*>* list, int32_t wait) = 0;
    /** Creates a lobby and enters it: 0, or 22 empty name, 9, 16, 1242 no answer, 2, or the
     *  serving side's refusal. */
    virtual int32_t mCreateLobby(const iString& name, int32_t flags, const iString& password,
                                 int32_t maxPlayers) = 0;
    /** Joins the lobby of that handle: 0, 1133 no such session, 1242 no answer, or the
     *  serving side's refusal (1134 closed, 1135 full, 1136 wrong password, 5002 kicked). */
    virtual int32_t mJoinLobby(int32_t handle, int32_t value, const iString& password) = 0;
    /** Does nothing: 1. */
    virtual int32_t mReserved8(int32_t a, int32_t b) = 0;
    /** The member with that player id leaves the current lobby: 0, 1131, 2110, 1245. */
    virtual int32_t mLeaveLobby(int32_t playerId) = 0;
    /** As mEnumerateLobbies, for game sessions. */
    virtual int32_t mEnumerateSessions(int32_t flags, std::vector<tSession*>* list, int32_t wait) = 0;
    /** Creates a game session with up to 340 bytes of the game's description (17 for more)
     *  and enters it; results as mCreateLobby. */
    virtual int32_t mCreateSession(const iString& name, int32_t flags, const iString& password, int32_t maxPlayers,
                                   const uint8_t* data, int32_t length) = 0;
    /** As mJoinLobby, for a game session. */
    virtual int32_t mJoinSession(int32_t handle, int32_t value, const iString& password) = 0;
    /** The host changes the current game session's game flags, password, maximum and
     *  description: 0, 9, 1131, 1137 not the host, 17 more than 340 bytes. */
    virtual int32_t mUpdateSession(int32_t flags, const iString& password, int32_t maxPlayers, const uint8_t* data,
                                   int32_t length) = 0;
    /** As mLeaveLobby, for the current game session (a host hands its role on first). */
    virtual int32_t mLeaveSession(int32_t playerId) = 0;
    /** The session's clock (handle 0: the current game session): 0 or 1131. */
    virtual int32_t mGetTimeSinceHeard(int32_t handle, int32_t* ms) = 0;
    /** The current lobby's (0x40000000) or game session's (0x20000000) handle: 0, 22, 1131. */
    virtual int32_t mGetCurrentSessionId(int32_t kind, int32_t* handle) = 0;
    /** Describes the session of that handle: 0 or 22. */
    virtual int32_t mGetSessionInfo(int32_t handle, tSession* session) = 0;
    /** The members of the session (handle 0: the current game session), in member order:
     *  0, 9, 1133. */
    virtual int32_t mEnumeratePlayers(int32_t handle, int32_t unused1, std::vector<tPlayer*>* list,
                                      int32_t unused2) = 0;
    /** The player id of the member with exactly that name (an unknown handle: the current
     *  game session), or -2. */
    virtual int32_t mFindPlayerInSession(int32_t handle, const iString& name) = 0;
    /** The player id of the known player with exactly that name, or -2. */
    virtual int32_t mFindPlayer(const iString& name) = 0;
    /** The local player's id, or -2 before mInitialize. */
    virtual int32_t mGetMyPlayerId() = 0;
    /** Known players minus 2, joined lobbies, joined game sessions minus 1: 0. */
    virtual int32_t mGetCounts(int32_t* players, int32_t* lobbies, int32_t* games) = 0;
    /** Puts the known player of that name (without regard to case) out of its session:
     *  0, or 22 when there is none. */
    virtual int32_t mKickPlayer(const iString& name) = 0;
    /** The local player's account text and its games begun and ended (as the lobby server
     *  last told them): 0. */
    virtual int32_t mGetMyPlayerName(iString* account, int32_t* gamesBegun, int32_t* gamesEnded) = 0;
    /** The seconds of the last revocation the lobby server told (0: none, or permanent): 0. */
    virtual int32_t mGetAccountInfo(int32_t* revokedSeconds) = 0;
    /** Account lines to the lobby server during play, sent in order in the session from the
     *  player given: a log line ("log" and the text; 17 when it would pass 460 characters),
     *  the new account text ("rank", which also becomes the local player's), and the begin
     *  or end of a rated game ("begin" or "end", counted in the local player's games).
     *  1 unless connected to a lobby server; 22 when the player is not a member of the
     *  session (rank and begin check that first); else the send's result. */
    virtual int32_t mServerLog(int32_t session, int32_t from, const iString& text) = 0;
    virtual int32_t mServerRank(int32_t session, int32_t player, const iString& text) = 0;
    virtual int32_t mServerBegin(int32_t session, int32_t player, int32_t begin) = 0;

    /** Receives and dispatches what arrived, sends what is due, keeps peers alive and times
     *  them out, for at least one pass and until ms have passed: 0, or 28 when a packet
     *  came in; 9 no transport; 16 not initialised; 0 at once from inside a pass. */
    virtual int32_t mService(uint32_t ms) = 0;
    /** Starts (1) or stops (0) the thread that services the library every 50 ms: 0, 7000
     *  already running, 7001 not running, 7002 the thread did not start. */
    virtual int32_t mSetServiceThread(int32_t on) = 0;
    /** The oldest received user message: 0 (length 0 when none), or 1025 when it is longer
     *  than the buffer (it stays queued). */
    virtual int32_t mReceive(int32_t* kind, int32_t* session, int32_t* to, int32_t* from,
                             uint8_t* buffer, int32_t bufferSize, int32_t* length) = 0;
    /** Sends a user message to player `to` of the session (0 every member, -1 every member
     *  but `from`): 0 or a status code. */
    virtual int32_t mSend(int32_t kind, int32_t delivery, int32_t session, int32_t to, int32_t from,
                          const uint8_t* data, int32_t length) = 0;
    virtual int32_t mSetCallback(tNetCallback* callback) = 0;
    virtual int32_t mSetAppInfo(const iString& name, int32_t version) = 0;
    /** The local player's name and password; the password stays in memory only. */
    virtual int32_t mSetPlayerInfo(const iString& name, const iString& password) = 0;
    virtual int32_t mRegisterName(const iString& name, int32_t value) = 0;
    /** 0 for mode 0 (no lobby server); 22 for any other mode (mode 1 comes only with
     *  mConnectServer over "IP"). */
    virtual int32_t mSetMode(int32_t mode) = 0;
    /** Ends everything: entities, queues, channels, transports and the stream pool. 0. */
    virtual int32_t mShutdown() = 0;
    /** Makes the stream pool, the local player and the transports: 0, or 3. */
    virtual int32_t mInitialize() = 0;

    /** The transports' names in registry order. 0. */
    virtual int32_t mEnumerateTransports(std::vector<iString>& names) = 0;
    /** Opens the transport of exactly that name: 0, 8, 16 (no application name), 11, or the
     *  transport's own open failure. */
    virtual int32_t mEnableTransport(const iString& name) = 0;
    /** Closes the enabled transport: its close result, or 9. */
    virtual int32_t mDisableTransport() = 0;
};

/** The game's network object (made before the program's main function, gone at exit). */
extern tNet* theNet;
