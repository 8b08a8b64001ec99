/** @file netimp.h The network object: tNetImp implements tNet over the transports of its own
 *  registry. It keeps the players and sessions it knows, receives and dispatches library
 *  messages in service passes, sends them unreliably, reliably (resent until acknowledged)
 *  or in order on per-player sequenced channels, keeps peers alive and times them out, and
 *  queues the game's user messages for tNet::mReceive. Every instance is independent (its
 *  network, transports, clock ticks, random state and machine id are its own), so a test
 *  can run several in one process; the game's own is theNet (net.h). One recursive lock
 *  per instance covers every operation and service pass. The members below the tNet
 *  operations are the library's internal ones, used by its own modules (netimp.cpp: life
 *  and service loop; netsend.cpp: send path and channels; netentity.cpp: records;
 *  netdispatch.cpp: the dispatcher) and read by tests. */
#pragma once
#include <array>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "net/net.h"
#include "net/netentity.h"
#include "net/netmessages.h"
#include "net/netsend.h"
#include "net/netstream.h"
#include "net/transport.h"
#include "platform/sysnet.h"

/** How an instance is made. The defaults are the game's: the machine's own network, its
 *  volume serial and a seed from the system clock, transports with worker threads. */
struct tNetOptions {
    SysNet* net = nullptr;                    ///< null: the machine's network (owned)
    std::optional<uint32_t> volumeSerial;     ///< the low half of the machine id
    std::optional<int32_t> randomSeed;
    bool inlineTransports = false;            ///< no worker threads (tests)
    std::optional<SysLanPorts> lanPorts;      ///< of the "IPX" transport
    std::optional<uint16_t> ipPort;           ///< of the "IP" transport
    std::optional<int32_t> streamPoolSize;    ///< fewer streams than kStreamPoolSize (fuzzing)
};

/** Messages refused, by reason; tests read them. */
struct tNetDropCounts {
    int32_t truncated = 0;    ///< fields ran past the message's end
    int32_t wrongSender = 0;  ///< came from an address that may not send it
    int32_t duplicate = 0;    ///< already handled
    int32_t poolLow = 0;      ///< too few free streams, or too many known players
    int32_t outOfTries = 0;   ///< sent as often as allowed without an acknowledgement
    int32_t unknownType = 0;  ///< a type byte without a handler
    int32_t refused = 0;      ///< over a cap, or a record that cannot be right
};

/** An end-of-list player record that waits until the member records sent before it are
 *  acknowledged, so that it never overtakes them. */
struct tPendingListEnd {
    tNetAddress to;
    int64_t ownerUniqueId = 0;
    int32_t netId = 0;
    std::vector<int32_t> sequences;  ///< reliable numbers of the member records
};

class tNetImp : public tNet {
public:
    static constexpr int32_t kPoolReserve = 300;
    /** Below this many free streams, nothing more is acknowledged: the peer sends it again
     *  later, so a message is never acknowledged and then lost for want of a stream. */
    static constexpr int32_t kInboundMargin = 8;
    static constexpr uint32_t kWalkMs = 250;
    static constexpr uint32_t kSweepMs = 60000;
    static constexpr uint32_t kSilenceMs = 45000;
    static constexpr uint32_t kOpenWaitMs = 5000;
    /** A channel whose opening has not been answered for this long loses its peer. */
    static constexpr uint32_t kOpenLimitMs = 20000;
    /** Reliable messages are remembered this long per sender (their resends end after
     *  18 s), so a repeat is acknowledged but not handled twice. */
    static constexpr uint32_t kRepeatMemoryMs = 20000;
    static constexpr size_t kRepeatMemoryMax = 8192;
    static constexpr size_t kMaxKnownPlayers = 4096;
    static constexpr int32_t kMaxUserData = tNetStream::kCapacity - 13 - 5;  // header, 21 wrapper
    static constexpr uint32_t kServiceThreadSleepMs = 50;
    /** Create, join and leave wait this long for their reply. */
    static constexpr uint32_t kReplyWaitMs = 3000;
    /** Create and join wait for the member list as long as its records are resent. */
    static constexpr uint32_t kMemberListWaitMs = 20000;
    static constexpr uint32_t kEnumerateWaitMs = 3000;
    /** Known sessions not heard from for longer are forgotten by an enumeration. */
    static constexpr uint32_t kStaleSessionMs = 4500;
    static constexpr uint32_t kHostHandOverWaitMs = 3000;
    static constexpr uint32_t kSessionEndWaitMs = 1000;
    static constexpr size_t kMaxServers = 256;
    /** Answers to queries (64, 80) are sent only while this many streams beyond the
     *  reserve are free, so that a flood of queries never takes what other work needs. */
    static constexpr int32_t kQueryAnswerMargin = 100;
    /** A reliable (21) or sequenced (23) wrapper adds at most this many bytes. */
    static constexpr int32_t kWrapperBytes = 5;
    /** Kicked names are matched only when shorter than this. */
    static constexpr size_t kKickNameLimit = 12;

    explicit tNetImp(const tNetOptions& options = {});
    ~tNetImp() override;

    // tNet
    int32_t mService(uint32_t ms) override;
    int32_t mSetServiceThread(int32_t on) override;
    int32_t mReceive(int32_t* kind, int32_t* session, int32_t* to, int32_t* from, uint8_t* buffer,
                     int32_t bufferSize, int32_t* length) override;
    int32_t mSend(int32_t kind, int32_t delivery, int32_t session, int32_t to, int32_t from,
                  const uint8_t* data, int32_t length) override;
    int32_t mSetCallback(tNetCallback* callback) override;
    int32_t mSetAppInfo(const iString& name, int32_t version) override;
    int32_t mSetPlayerInfo(const iString& name, const iString& password) override;
    int32_t mRegisterName(const iString& name, int32_t value) override;
    int32_t mSetMode(int32_t mode) override;
    int32_t mShutdown() override;
    int32_t mInitialize() override;
    int32_t mEnumerateTransports(std::vector<iString>& names) override;
    int32_t mEnableTransport(const iString& name) override;
    int32_t mDisableTransport() override;

    // Lobby and session operations (netsession.cpp).
    int32_t mEnumerateLobbies(int32_t flags, std::vector<tSession*>* list, int32_t wait) override;
    int32_t mCreateLobby(const iString& name, int32_t flags, const iString& password, int32_t maxPlayers) override;
    int32_t mJoinLobby(int32_t handle, int32_t value, const iString& password) override;
    int32_t mReserved8(int32_t a, int32_t b) override;
    int32_t mLeaveLobby(int32_t playerId) override;
    int32_t mEnumerateSessions(int32_t flags, std::vector<tSession*>* list, int32_t wait) override;
    int32_t mCreateSession(const iString& name, int32_t flags, const iString& password, int32_t maxPlayers,
                           const uint8_t* data, int32_t length) override;
    int32_t mJoinSession(int32_t handle, int32_t value, const iString& password) override;
    int32_t mUpdateSession(int32_t flags, const iString& password, int32_t maxPlayers, const uint8_t* data,
                           int32_t length) override;
    int32_t mLeaveSession(int32_t playerId) override;
    int32_t mGetTimeSinceHeard(int32_t handle, int32_t* ms) override;
    int32_t mGetCurrentSessionId(int32_t kind, int32_t* handle) override;
    int32_t mGetSessionInfo(int32_t handle, tSession* session) override;
    int32_t mEnumeratePlayers(int32_t handle, int32_t unused1, std::vector<tPlayer*>* list, int32_t unused2) override;
    int32_t mFindPlayerInSession(int32_t handle, const iString& name) override;
    int32_t mFindPlayer(const iString& name) override;
    int32_t mGetMyPlayerId() override;
    int32_t mGetMyPlayerName(iString* account, int32_t* gamesBegun, int32_t* gamesEnded) override;
    int32_t mGetAccountInfo(int32_t* revokedSeconds) override;

    // The lobby server (netlobby.cpp).
    int32_t mEnumerateServers(std::vector<iString>* names, const iString& rootAddress) override;
    int32_t mConnectServer(const iString& name, const iString& text) override;
    int32_t mDisconnectServer() override;
    int32_t mAnnounceServer(int32_t to, int32_t from, int32_t value, const tPlayer& server) override;
    /** Logs the local player on with the server player of the session: 0, or 17, 22, 26 and
     *  6001 to 6006 as the lobby server answers. */
    int32_t ServerLogon(int32_t session, int32_t own, int32_t server);
    /** Waits up to ms for an answer line from player `from` of the session (other messages
     *  stay queued for the game): 0 with the zero-terminated text, or 20. An answer that does
     *  not fit the buffer is dropped and counted and is no answer. */
    int32_t waitForReply(uint32_t ms, int32_t session, int32_t from, char* buffer, int32_t size);
    /** The machine id as the lobby server is told it: 16 lowercase hexadecimal digits. */
    std::string machineIdText() const;
    /** Forgets every session and every known player but the local one, whose id becomes 0. */
    void forgetEntities();
    int32_t mServerLog(int32_t session, int32_t from, const iString& text) override;
    int32_t mServerRank(int32_t session, int32_t player, const iString& text) override;
    int32_t mServerBegin(int32_t session, int32_t player, int32_t begin) override;
    /** Sets the lobby-server connection mode (0 none, 1 a client of a lobby server); until the
     *  online service's connect sets it, tests set it here. */
    void setConnectionMode(int32_t mode) { fConnectionMode = mode; }
    /** A lobby server's instance serves the lobbies and game sessions its clients ask it to
     *  create (requests from other machines are otherwise dropped). */
    void setServesClients(bool on) { fServesClients = on; }
    int32_t mGetCounts(int32_t* players, int32_t* lobbies, int32_t* games) override;
    int32_t mKickPlayer(const iString& name) override;

    /** Asks for sessions of the flags' kind, waits for answers when asked, forgets stale
     *  known sessions of that kind and lists the matching ones. */
    int32_t enumerate(const iString& appName, int32_t version, uint32_t flags, std::vector<tSession*>* list,
                      int32_t wait);
    int32_t create(const iString& name, uint32_t flags, const iString& password, int32_t maxPlayers,
                   const uint8_t* data, int32_t length);
    int32_t join(int32_t handle, int32_t value, const iString& password);
    int32_t leave(uint32_t kind, int32_t playerId);
    /** True when every message this machine sent on the channels to the session's other
     *  members has been acknowledged (or the session is gone). */
    bool sentInSessionDelivered(int32_t handle) const;

    // Seams for tests: the waiting loops call the hook between passes (a test services the
    // other instances there); the observer sees every message the dispatcher handles.
    void setWaitHook(std::function<void()> hook) { fWaitHook = std::move(hook); }
    void setDispatchObserver(std::function<void(const tNetAddress&, const uint8_t*, int32_t)> observer) {
        fDispatchObserver = std::move(observer);
    }
    const tNetDropCounts& dropCounts() const { return fDrops; }
    /** Streams still lent out when the last mShutdown destroyed the pool (0 when every
     *  stream came back). */
    int32_t streamsLostAtShutdown() const { return fStreamsLostAtShutdown; }
    std::recursive_mutex& mutex() { return fMutex; }
    tNetTransport* activeTransport() const { return fRegistry.activeTransport(); }
    int32_t connectionMode() const { return fConnectionMode; }
    /** One step of the library's pseudo-random generator. */
    int32_t randomStep();
    int32_t freeStreams() const { return fStreamPool ? fStreamPool->freeCount() : 0; }

    // Records (netentity.cpp).
    tNetPlayer* newPlayer(int32_t id, int64_t uniqueId, const iString& name, const iString& info, int32_t infoA,
                          int32_t infoB, const tNetAddress& address);
    /** Merges the record into the known player of its unique id, or keeps it under a new
     *  id; takes the record; null when it is refused (too many players, or no id free). */
    /** A known player's address moves to the record's only with mayMoveAddress (the record
     *  comes from that player's own address, or from the serving side's player record). */
    tNetPlayer* registerPlayer(tNetPlayer* player, bool mayMoveAddress = false);
    /** Adds the record to the session's members (the known member of its unique id when
     *  there is one, without an event); takes the record; null when it is refused. */
    tNetPlayer* addMember(tNetSession* session, tNetPlayer* player, bool mayMoveAddress = false);
    int32_t removeMember(tNetSession* session, tNetPlayer* player, int32_t event);
    int32_t forgetPlayer(int64_t uniqueId);
    tNetPlayer* findPlayerById(int32_t id) const;
    tNetPlayer* findPlayerByUniqueId(int64_t uniqueId) const;
    /** The known player that this address reaches (the lobby server for kind 2). */
    tNetPlayer* findPlayerByAddress(const tNetAddress& address) const;
    tNetPlayer* findMember(tNetSession* session, int32_t id) const;
    tNetSession* findSession(const iString& appName, int32_t version, const iString& name, int32_t netId,
                             int32_t handle, const tNetAddress* address) const;
    tNetSession* findSessionByHandle(int32_t handle) const;
    tNetSession* findSessionByNetId(int32_t netId) const;
    tNetSession* findSessionByOwner(int64_t uniqueId, int32_t netId) const;
    /** The machine of that unique id becomes the server player "_server_" and is greeted
     *  (34, in order); nothing when it is the server player already. */
    void setServerPlayer(int64_t uniqueId, const tNetAddress& address);    /** Merges the record into the session it describes, or keeps it as a known session
     *  under a new handle; takes the record; null when no handle is free. */
    tNetSession* registerSession(tNetSession* record);
    int32_t enterSession(int32_t handle);
    void removeSession(tNetSession* session);
    /** The local player becomes the session's host; `gone` (a member being removed, or
     *  null) is not told. */
    void takeOverHost(tNetSession* session, tNetPlayer* gone);
    /** The host `leaving` goes: the session ends with it, or the next host takes over. */
    void handOverHost(tNetSession* session, tNetPlayer* leaving);
    /** Message 72 with the event, in order, to every other member but `gone`. */
    void sendSessionNotice(tNetSession* session, int32_t event, tNetPlayer* gone);
    /** True while some session lists the player among its members. */
    bool isMember(const tNetPlayer* player) const;

    // Service loop (netimp.cpp).
    /** Member `silent` of the session is given up: hand-over, notices, removal (5003). */
    void peerTimedOut(tNetSession* session, tNetPlayer* silent);
    /** A player that no longer answers is given up in every session it belongs to, or
     *  forgotten when it belongs to none. */
    void losePlayer(int64_t uniqueId);
    void reportPlayerEvent(int32_t event, const tNetPlayer& player);
    void reportSessionEvent(int32_t event, const tNetSession& session);

    // Send path (netsend.cpp).
    /** Sends or queues the stream, which the caller gives up in every case. */
    int32_t sendMessage(int32_t delivery, tNetStream* stream);
    uint16_t openSequencedChannel();
    int32_t sendSequenced(tNetStream* stream);
    /** Sends the stream on the channel (it is given up in every case). */
    int32_t send(tSequencedData* channel, tNetStream* stream);
    tSequencedData* channelAt(uint16_t index) const;
    /** Marks the channel free and gives back everything it holds. */
    void freeChannel(uint16_t index);

    // Dispatcher (netdispatch.cpp).
    void DispatchNetMessage(const tNetAddress& address, const uint8_t* data, int32_t length);
    /** A cleared stream from the pool, not addressed; null (and counted) when none is free. */
    tNetStream* popStream();
    void pushStream(tNetStream* stream);
    /** True when the message came from this player: its own address, or the lobby server's
     *  connection for a player reached through it. Local deliveries (kinds 2 and 3) come
     *  from this machine. */
    bool isFrom(const tNetPlayer* player, const tNetAddress& sender) const;
    /** True when the message came from where the session is served (this machine for one
     *  served here, the lobby server for one reached through it). */
    bool isFromSession(const tNetSession* session, const tNetAddress& sender) const;
    /** True when the sender is this machine: a local delivery, or its own transport address. */
    bool isFromHere(const tNetAddress& sender) const;

    // Message builders (netdispatch.cpp); each gives a stream not yet addressed, or null
    // when no stream is free or the message does not fit.
    tNetStream* makeUserMessage(int32_t type, int32_t netId, int32_t to, int32_t from, const uint8_t* data,
                                int32_t length);
    tNetStream* makeJoinReply(int32_t result, int32_t playerId, int64_t uniqueId, int64_t ownerUniqueId,
                              int32_t netId);
    tNetStream* makeSessionDescription(int64_t recipientUniqueId, const tNetSession& session);
    /** The end-of-list record for a null player. */
    tNetStream* makePlayerRecord(int32_t result, int64_t ownerUniqueId, int32_t netId, const tNetPlayer* player);
    /** Builds 81 and sends it reliably to the address; the reliable number it went under, or
     *  -1 when it was handled here or not sent. */
    int32_t sendPlayerRecord(int32_t result, int64_t ownerUniqueId, int32_t netId, const tNetPlayer* player,
                             const tNetAddress& address);
    /** One 81 per member, then the end-of-list 81 once those are acknowledged. */
    void sendMemberList(const tNetSession& session, const tNetAddress& to);
    /** The 65 of the session, reliably, to every member without the host flag. */
    void sendDescriptionToMembers(const tNetSession& session);
    /** True while at least this many streams beyond the reserve are free for answers. */
    bool mayAnswerQuery(int32_t answers) const;
    // State. Lists keep their order; nothing here is iterated in an unordered way.
    tNetCallback* fCallback = nullptr;
    int64_t fMachineId = 0;
    tNetPlayer* fPlayer = nullptr;
    tNetAddress fServerAddress;
    int32_t fAccountState = 0;
    iString fPassword;
    tNetSession* fCurrentSession = nullptr;
    tNetSession* fCurrentLobby = nullptr;
    tNetPlayer* fServerPlayer = nullptr;
    int32_t fConnected = 0;
    std::deque<tNetStream*> fReceiveQueue;
    std::deque<tNetStream*> sendQueue;
    int32_t fJoinReplied = 0;
    int32_t fJoinResult = 0;
    int32_t fJoinedHandle = 0;
    int32_t fLeaveReplied = 0;
    int32_t fLeaveResult = 0;
    int32_t fGoodbyeAcked = 0;
    /** 1 from a connect to a lobby server (made or tried) until the disconnect. */
    int32_t fServerConnected = 0;
    /** The seconds that came with the last "badacct" answer (0: none, or permanent). */
    int32_t fRevokedSeconds = 0;
    /** Server records are taken only while the directory is being read. */
    bool fReadingDirectory = false;
    bool fServesClients = false;
    /** Answer lines dropped for not fitting the answer buffer. */
    int32_t fOversizeAnswers = 0;
    int32_t fReliableSequence = 1;
    int32_t fNextPlayerId = 0;
    int32_t fNextSessionHandle = 0;
    std::unique_ptr<tStreamPool> fStreamPool;
    int32_t fPoolReserve = kPoolReserve;
    std::vector<std::unique_ptr<tSequencedData>> fChannels;
    int32_t fLobbyCount = 0;
    int32_t fGameCount = 0;
    std::vector<std::pair<iString, int32_t>> fRegisteredNames;
    std::vector<std::unique_ptr<tNetServer>> fServers;
    std::vector<std::unique_ptr<tNetSession>> fSessions;
    std::vector<std::unique_ptr<tNetPlayer>> fPlayers;
    std::vector<std::unique_ptr<tNetSession>> fKnownSessions;
    std::unique_ptr<tNetPlayer> fNullPlayer;
    /** Unique ids this machine kicked: their joins and creates are refused until shutdown. */
    std::set<int64_t> fKickedIds;
    /** Where the last create, join or leave request went: only it answers (68, 70). */
    tNetAddress fRequestAddress;
    std::vector<tPendingListEnd> fPendingListEnds;
    /** Reliable numbers of messages that ran out of tries since the last look. */
    std::vector<int32_t> fLostReliable;
    std::atomic<int32_t> fServiceRunning{0};
    std::atomic<int32_t> fServiceRun{0};

    // What the library keeps beside the object elsewhere is this instance's own here.
    int32_t fConnectionMode = 0;
    iString fAppName;
    int32_t fAppVersion = 0;

private:
    void servicePass(uint32_t now, int32_t* result);
    void keepAliveWalk(uint32_t now);
    void sweepStalePlayers(uint32_t now);
    /** Flushes one queue; a message that ran out of tries is given back and its address
     *  (or the channel's peer) reported through *lost. */
    int32_t flushSendQueue(std::deque<tNetStream*>& queue, tNetAddress* lost, bool* ranOut);
    void flushAll();
    void reportOutOfTries(const tNetAddress& address, tSequencedData* channel);
    void sendKeepAlive(tNetPlayer* to, tNetSession* session, uint32_t now);
    void sendServerGreeting(uint32_t now);
    void runWaitHook();
    void serviceThread();
    void stopServiceThread();
    void destroyTransports();
    int32_t newPlayerId();
    int32_t newSessionHandle();
    /** Sends the end-of-list records whose member records are all acknowledged, and gives
     *  up those of which one ran out of tries. */
    void sendDueListEnds();
    /** Services the library until done() or ms have passed; false on the time-out. */
    bool waitFor(const std::function<bool()>& done, uint32_t ms);
    /** Waits for the session's member list, then enters it: 0, or 1242 (and the session
     *  is left) when the list does not complete. */
    int32_t enterWhenListed(int32_t handle);
    /** Leaves a session whose member list never completed: a 69, and its record goes. */
    void abandonSession(int32_t handle);
    bool seenRecently(const tNetAddress& sender, int32_t sequence, const uint8_t* inner, int32_t length,
                      uint32_t now);

    // Handlers (netsend.cpp and netimp.cpp), the stream after the type byte.
    void onChannelOpen(tNetStream& s, const tNetAddress& sender);
    void onChannelAccept(tNetStream& s, const tNetAddress& sender);
    void onUserMessage(int32_t type, tNetStream& s, const tNetAddress& sender);
    void onReliable(tNetStream& s, const tNetAddress& sender);
    void onReliableAck(tNetStream& s, const tNetAddress& sender);
    void onSequenced(tNetStream& s, const tNetAddress& sender);
    void onSequencedAck(tNetStream& s, const tNetAddress& sender);
    void onKeepAlive(tNetStream& s, const tNetAddress& sender);
    void onKeepAliveAnswer(tNetStream& s, const tNetAddress& sender);
    void onServerGreeting(tNetStream& s, const tNetAddress& sender);
    void onServerGreetingAnswer(tNetStream& s, const tNetAddress& sender);
    void onServerRecord(tNetStream& s, const tNetAddress& sender);
    void onGoodbye(tNetStream& s, const tNetAddress& sender);
    void onGoodbyeAck(tNetStream& s, const tNetAddress& sender);
    void onSessionQuery(tNetStream& s, const tNetAddress& sender);
    void onSessionDescription(tNetStream& s, const tNetAddress& sender);
    void onCreateRequest(tNetStream& s, const tNetAddress& sender);
    void onJoinRequest(tNetStream& s, const tNetAddress& sender);
    void onJoinReply(tNetStream& s, const tNetAddress& sender);
    void onLeaveNotice(tNetStream& s, const tNetAddress& sender);
    void onLeaveReply(tNetStream& s, const tNetAddress& sender);
    void onHostRequest(tNetStream& s, const tNetAddress& sender);
    void onSessionNotice(tNetStream& s, const tNetAddress& sender);
    void onPlayerListRequest(tNetStream& s, const tNetAddress& sender);
    void onPlayerRecord(tNetStream& s, const tNetAddress& sender);
    /** True when the sender is where this machine's last request went. */
    bool isFromRequestAddress(const tNetAddress& sender) const;
    /** True when the sender is "the server": this machine with connection mode 0, the lobby
     *  server with mode 1. */
    bool isFromServer(const tNetAddress& sender) const;
    /** Sends the upgrade notice of a create request from an older version. */
    void sendUpgradeNotice(const iString& appName, int32_t currentVersion, int32_t netId, int32_t playerId,
                           const tNetAddress& to);
    /** Sends a small unreliable message built by the caller to the address. */
    void sendPlain(tNetStream* s, const tNetAddress& to);

    std::recursive_mutex fMutex;
    std::unique_ptr<SysNet> fOwnNet;
    SysNet* fNet = nullptr;
    tNetOptions fOptions;
    tTransportRegistry fRegistry;
    std::vector<std::unique_ptr<tNetTransport>> fTransports;
    int32_t fRandom = 0;
    bool fInService = false;
    uint32_t fNextWalk = 0;
    uint32_t fNextSweep = 0;
    int32_t fInnerSequence = -1;  ///< reliable number of the message being dispatched, or -1
    std::thread fServiceThread;
    std::thread::id fServiceThreadId;
    tNetDropCounts fDrops;
    int32_t fStreamsLostAtShutdown = 0;
    std::function<void()> fWaitHook;
    std::function<void(const tNetAddress&, const uint8_t*, int32_t)> fDispatchObserver;

    /** A reliable message handled lately: its sender, number and a digest of its bytes
     *  (a peer that starts over reuses numbers for other messages). */
    using RepeatKey = std::tuple<std::array<uint8_t, tNetAddress::kRecordSize>, int32_t, uint64_t>;
    std::map<RepeatKey, uint32_t> fRepeats;
    std::deque<std::pair<uint32_t, RepeatKey>> fRepeatOrder;  ///< oldest first
};

/** What a lobby server's answer line says (its start compared without regard to case). */
struct tLogonAnswer {
    /** 0 "ok", 6004 "badacct", 6006 "mult", 6002 "badpw", 6001 "unknown", 6005 "badguid",
     *  26 anything else. */
    int32_t status = 26;
    int32_t revokedSeconds = 0;  ///< of "badacct": its second word, 0 without one
    bool complete = false;       ///< of "ok": the account text and both counts were read
    std::string account;
    int32_t begun = 0;
    int32_t ended = 0;
};
tLogonAnswer ReadLogonAnswer(const char* answer);

/** The member that follows the host (the first after the last), the only member, or null. */
tNetPlayer* NextHost(const tNetSession* session);

/** Zero-terminates received text: a zero byte is appended, or replaces the last byte when
 *  the text already fills the 500-byte area. */
void terminateText(uint8_t* area, int32_t* length);
