// The network object's life (construction, initialising, shutting down), the service pass
// with its keep-alives and time-outs, the service thread, and the game's entry points.
#include "net/netimp.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <system_error>

#include "net/iptransport.h"
#include "net/modemtransport.h"
#include "net/serialtransport.h"
#include "net/ipxtransport.h"
#include "net/netstatus.h"
#include "platform/sysfiles.h"
#include "platform/systime.h"

namespace {

constexpr uint32_t kPeerPingMs = 1000;         // while a peer does not answer
constexpr uint32_t kPeerAnsweredPingMs = 5000;
constexpr uint32_t kServerPingMs = 2000;       // while the lobby server does not answer
constexpr uint32_t kServerAnsweredPingMs = 20000;
constexpr int kMaxPacketsPerPass = 1000;        // a flood cannot hold a pass for ever

bool reached(uint32_t now, uint32_t when) { return int32_t(now - when) >= 0; }
bool silentFor(uint32_t now, uint32_t lastHeard, uint32_t ms) { return int32_t(now - lastHeard) > int32_t(ms); }

/** Machine ids of the instances alive in this process: no two may share one. Made on first
 *  use and never destroyed, so that an instance made or destroyed with the static objects
 *  (the game's own one) finds them whatever order those are made and destroyed in. */
struct MachineIds {
    std::mutex mutex;
    std::set<int64_t> ids;
};
MachineIds& machineIds() {
    static MachineIds* ids = new MachineIds;
    return *ids;
}

}  // namespace

tNet::~tNet() = default;

tNetImp::tNetImp(const tNetOptions& options) : fOptions(options) {
    if (options.net) {
        fNet = options.net;
    } else {
        fOwnNet = sysNetCreatePosix();
        fNet = fOwnNet.get();
    }
    fServerAddress.fKind = kAddressHost;
    // The generator starts from the system clock and the process (two copies of the game
    // started on one machine in the same millisecond would otherwise draw the same id, and
    // a lobby server could not tell its two clients apart); a zero state would stay zero.
    fRandom = options.randomSeed ? *options.randomSeed : int32_t(sysBootTicks() ^ (sysProcessId() * 0x9E3779B1u));
    if (fRandom == 0) fRandom = 0x2545F491;
    uint32_t serial = options.volumeSerial ? *options.volumeSerial : sysVolumeSerial();
    // The high half is one step of the generator. Where the serial cannot be read the id
    // still gets its random half, and an id that another instance of this process holds
    // is drawn again: the id names this player on the network.
    MachineIds& known = machineIds();
    std::lock_guard<std::mutex> lock(known.mutex);
    for (int attempt = 0;; ++attempt) {
        uint32_t high = uint32_t(randomStep());
        if (attempt > 64) high += uint32_t(attempt);
        int64_t id = int64_t((uint64_t(high) << 32) | serial);
        if (high != 0 && !known.ids.count(id)) {
            fMachineId = id;
            known.ids.insert(id);
            break;
        }
    }
}

tNetImp::~tNetImp() {
    stopServiceThread();
    mShutdown();
    fCallback = nullptr;
    MachineIds& known = machineIds();
    std::lock_guard<std::mutex> lock(known.mutex);
    known.ids.erase(fMachineId);
}

int32_t tNetImp::randomStep() {
    uint32_t bit = uint32_t(fRandom) & 1u;
    fRandom >>= 1;  // arithmetic: the sign bit stays
    if (bit) fRandom ^= 0x48000000;
    return fRandom;
}

tNetStream* tNetImp::popStream() {
    tNetStream* s = fStreamPool ? fStreamPool->pop() : nullptr;
    if (!s) ++fDrops.poolLow;
    return s;
}

void tNetImp::pushStream(tNetStream* s) {
    if (s && fStreamPool) fStreamPool->push(s);
}

bool tNetImp::isFromHere(const tNetAddress& sender) const {
    if (sender.fKind == kAddressLocal || sender.fKind == kAddressHost) return true;
    tNetTransport* t = activeTransport();
    return t && sender.fKind == kAddressExplicit && t->mGetLocalAddress() == sender;
}

bool tNetImp::isFromSession(const tNetSession* session, const tNetAddress& sender) const {
    if (!session) return false;
    if (isFromHere(sender)) return true;
    switch (session->fAddress.fKind) {
        case kAddressExplicit: return session->fAddress == sender;
        case kAddressHost: return fServerPlayer && fServerPlayer->fAddress == sender;  // the lobby server
        default: return false;  // served here: only this machine speaks for it
    }
}

bool tNetImp::isFrom(const tNetPlayer* player, const tNetAddress& sender) const {
    if (!player) return false;
    if (sender.fKind == kAddressLocal || sender.fKind == kAddressHost) return true;  // this machine
    if (player->fAddress.fKind == kAddressExplicit) return player->fAddress == sender;
    if (player->fAddress.fKind == kAddressHost)  // reached through the lobby server
        return fServerPlayer && fServerPlayer != player && fServerPlayer->fAddress == sender;
    return false;
}

void tNetImp::sendPlain(tNetStream* s, const tNetAddress& to) {
    s->fAddress = to;
    sendMessage(0, s);
}

void tNetImp::runWaitHook() {
    if (fWaitHook) fWaitHook();
}

int32_t tNetImp::mInitialize() {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (fPlayer) mShutdown();  // initialised already: start over
    fJoinReplied = 1;
    fJoinResult = 1240;
    fNextPlayerId = 0;
    fNextSessionHandle = 0;
    if (!fStreamPool) {
        fStreamPool = std::make_unique<tStreamPool>(fOptions.streamPoolSize.value_or(kStreamPoolSize));
        // A smaller pool keeps the same share in reserve.
        fPoolReserve = int32_t(int64_t(kPoolReserve) * fStreamPool->capacity() / kStreamPoolSize);
    }
    tNetAddress local;
    local.fKind = kAddressLocal;
    fNullPlayer.reset(newPlayer(0, 0, iString("fNullPlayer"), iString(), 0, 0, local));
    int32_t id = newPlayerId();
    if (id == 0) return kNetNoObject;
    fPlayers.emplace_back(newPlayer(id, fMachineId, iString("fPlayer"), iString(), 0, 0, local));
    fPlayer = fPlayers.back().get();
    fPlayer->fIsLocal = 1;
    fAppName = iString();
    fCurrentSession = fCurrentLobby = nullptr;
    fServerPlayer = nullptr;
    fReliableSequence = 1;
    fNextSessionHandle = 1;
    fNextWalk = fNextSweep = sysTicks();
    // The serial and modem lines come first when this machine has them; then UDP and LAN.
    std::unique_ptr<tNetTransport> made[] = {std::make_unique<tSerialTransport>(fRegistry),
                                             std::make_unique<tModemTransport>(fRegistry),
                                             std::make_unique<tIPTransport>(fRegistry, *fNet),
                                             std::make_unique<tIPXTransport>(fRegistry, *fNet)};
    auto* ip = static_cast<tIPTransport*>(made[2].get());
    auto* ipx = static_cast<tIPXTransport*>(made[3].get());
    if (fOptions.ipPort) ip->mSetPort(*fOptions.ipPort);
    if (fOptions.lanPorts) ipx->mSetLanPorts(*fOptions.lanPorts);
    for (auto& t : made) {
        t->setInline(fOptions.inlineTransports);
        if (t->mProbe() == 0) fTransports.push_back(std::move(t));
        // a transport that cannot work here leaves the registry as it is destroyed
    }
    return kNetOk;
}

void tNetImp::destroyTransports() {
    fRegistry.mDisableTransport();
    while (!fTransports.empty()) fTransports.pop_back();  // each leaves the registry
}

int32_t tNetImp::mShutdown() {
    // The thread is stopped first, without the lock that its last pass may be waiting for.
    if (std::this_thread::get_id() != fServiceThreadId) stopServiceThread();
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    for (auto& s : fSessions) s->fMembers.clear();
    for (auto& s : fKnownSessions) s->fMembers.clear();
    fSessions.clear();
    fKnownSessions.clear();
    fServers.clear();
    fPlayers.clear();
    fPlayer = fServerPlayer = nullptr;
    fServerConnected = 0;
    fRevokedSeconds = 0;
    fReadingDirectory = false;
    fCurrentSession = fCurrentLobby = nullptr;
    fLobbyCount = fGameCount = 0;
    for (tNetStream* s : fReceiveQueue) pushStream(s);
    for (tNetStream* s : sendQueue) pushStream(s);
    fReceiveQueue.clear();
    sendQueue.clear();
    fChannels.clear();  // each channel gives back what it holds
    fNullPlayer.reset();
    fRepeats.clear();
    fRepeatOrder.clear();
    fKickedIds.clear();
    fPendingListEnds.clear();
    fLostReliable.clear();
    fRequestAddress = tNetAddress();
    destroyTransports();
    if (fStreamPool) fStreamsLostAtShutdown = fStreamPool->capacity() - fStreamPool->freeCount();
    fStreamPool.reset();
    return kNetOk;
}

int32_t tNetImp::mEnumerateTransports(std::vector<iString>& names) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return fRegistry.mEnumerateTransports(names);
}

int32_t tNetImp::mEnableTransport(const iString& name) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (fRegistry.activeTransport()) return kNetAlreadyOpen;
    if (fConnectionMode == 0 && fAppName.length() == 0) return kNetNotInitialised;
    return fRegistry.mEnableTransport(name);
}

int32_t tNetImp::mDisableTransport() {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return fRegistry.mDisableTransport();
}

int32_t tNetImp::mService(uint32_t ms) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (!activeTransport()) return kNetNotOpen;
    if (fConnectionMode == 0 && fAppName.length() == 0) return kNetNotInitialised;
    if (fInService) return kNetOk;  // from inside a pass: a handler or the game's callback
    fInService = true;
    int32_t result = kNetOk;
    uint32_t end = sysTicks() + ms;
    for (;;) {
        servicePass(sysTicks(), &result);
        if (reached(sysTicks(), end) || !activeTransport()) break;
        sysSleep(1);
        runWaitHook();
    }
    fInService = false;
    return result;
}

void tNetImp::servicePass(uint32_t now, int32_t* result) {
    uint8_t buffer[tNetStream::kCapacity];
    for (int n = 0; n < kMaxPacketsPerPass; ++n) {
        tNetTransport* t = activeTransport();
        if (!t) return;
        int32_t length = 0;
        tNetAddress from;
        int32_t status = t->mReceive(buffer, sizeof buffer, &length, &from);
        if (status != kNetOk && fCallback) fCallback->mOnConnectionStatus(status);
        if (length > 0) {
            DispatchNetMessage(from, buffer, length);
            *result = kNetReceived;
        }
        if (status == kNetOk && length == 0) break;
    }
    flushAll();
    sendDueListEnds();
    if (reached(now, fNextWalk)) {
        fNextWalk = now + kWalkMs;
        keepAliveWalk(now);
    }
    if (reached(now, fNextSweep)) {
        fNextSweep = now + kSweepMs;
        sweepStalePlayers(now);
    }
}

void tNetImp::keepAliveWalk(uint32_t now) {
    if (fServerPlayer) {
        if (silentFor(now, fServerPlayer->fLastHeard, kSilenceMs)) {
            // Reported once: the server player goes even while a session still lists it
            // (the session's own time-out removes it there). It is let go before the report,
            // whose handler may close the connection (and with it the server player).
            const auto serverId = fServerPlayer->fUniqueId;
            fServerPlayer = nullptr;
            if (fCallback) fCallback->mOnConnectionStatus(kNetServerSilent);
            forgetPlayer(serverId);
        } else if (reached(now, fServerPlayer->fNextPing)) {
            fServerPlayer->fNextPing = now + kServerPingMs;
            sendServerGreeting(now);
        }
    }
    // Channels whose opening nobody answers give their peer up (an opening inside a
    // service pass does not wait for its answer).
    for (size_t i = 0; i < fChannels.size(); ++i) {
        tSequencedData* c = fChannels[i].get();
        if (c->fState == kChannelOpening && c->fPeer && now - c->fOpenRequestTime > kOpenLimitMs) {
            ++fDrops.outOfTries;
            losePlayer(c->fPeer->fUniqueId);
        }
    }
    for (size_t i = 0; i < fSessions.size(); ++i) {
        tNetSession* s = fSessions[i].get();
        if (s->fMembers.empty()) continue;
        if (s->fFlags & kSessionGame) {
            for (size_t j = 0; j < s->fMembers.size(); ++j) {
                tNetPlayer* m = s->fMembers[j];
                if (m->fIsLocal) continue;
                if (reached(now, m->fNextPing)) {
                    m->fNextPing = now + kPeerPingMs;
                    sendKeepAlive(m, s, now);
                }
                if (silentFor(now, m->fLastHeard, kSilenceMs)) {
                    peerTimedOut(s, m);
                    return;  // the lists have changed
                }
            }
        } else if (s->fFlags & kSessionLobby) {
            for (tNetPlayer* m : s->fMembers) m->fLastHeard = now;
        }
    }
}

void tNetImp::sweepStalePlayers(uint32_t now) {
    // Players of no session that have been silent for a minute; the local player, the
    // members of sessions and the lobby server stay.
    for (size_t i = 0; i < fPlayers.size();) {
        tNetPlayer* p = fPlayers[i].get();
        bool stale = p != fPlayer && p != fServerPlayer && silentFor(now, p->fLastHeard, kSweepMs) &&
                     p->fSessionHandle == kNoSession && !isMember(p);
        if (!stale) {
            ++i;
            continue;
        }
        if (p->fChannel != kNoChannel) freeChannel(p->fChannel);
        p->fChannel = kNoChannel;
        fPlayers.erase(fPlayers.begin() + std::ptrdiff_t(i));
    }
}

void tNetImp::sendKeepAlive(tNetPlayer* to, tNetSession* session, uint32_t now) {
    tNetStream* s = popStream();
    if (!s) return;
    s->mWriteInt8(kNetKeepAlive).mWriteInt32(session->fNetId).mWriteInt32(fPlayer->fId).mWriteInt32(now);
    sendPlain(s, to->fAddress);
}

void tNetImp::sendServerGreeting(uint32_t) {
    tNetStream* s = popStream();
    if (!s) return;
    s->mWriteInt8(kNetServerGreeting).mWriteInt64(fMachineId);
    sendPlain(s, fServerPlayer->fAddress);
}

void tNetImp::peerTimedOut(tNetSession* session, tNetPlayer* silent) {
    int32_t handle = session->fHandle;
    int64_t silentId = silent->fUniqueId;
    int32_t silentPlayerId = silent->fId;
    if (silent->fIsHost) handOverHost(session, silent);
    // Sends may handle messages on the way: find the records again by their keys.
    session = findSessionByHandle(handle);
    if (!session) return;
    if (session->fServedHere) {
        std::vector<int64_t> others;
        for (tNetPlayer* m : session->fMembers)
            if (m->fUniqueId != silentId && !m->fIsLocal) others.push_back(m->fUniqueId);
        for (int64_t id : others) {
            tNetPlayer* m = findPlayerByUniqueId(id);
            tNetStream* s = m ? popStream() : nullptr;
            if (!s) continue;
            s->mWriteInt8(kNetLeaveNotice).mWriteInt32(session->fNetId).mWriteInt64(silentId).mWriteInt32(silentPlayerId);
            s->fAddress = m->fAddress;
            sendMessage(1, s);
        }
    }
    silent = findPlayerByUniqueId(silentId);
    if (silent && (session = findSessionByHandle(handle))) removeMember(session, silent, kNetPlayerSilent);
}

void tNetImp::losePlayer(int64_t uniqueId) {
    tNetPlayer* p = findPlayerByUniqueId(uniqueId);
    if (!p || p->fIsLocal) return;
    if (p == fServerPlayer) {
        if (fCallback) fCallback->mOnConnectionStatus(kNetServerSilent);
        fServerPlayer = nullptr;
    }
    bool wasMember = false;
    for (bool again = true; again;) {
        again = false;
        p = findPlayerByUniqueId(uniqueId);
        if (!p) return;
        for (auto& s : fSessions)
            if (std::find(s->fMembers.begin(), s->fMembers.end(), p) != s->fMembers.end()) {
                peerTimedOut(s.get(), p);
                wasMember = again = true;
                break;
            }
    }
    if ((p = findPlayerByUniqueId(uniqueId))) {
        // Of no joined session (or only of known ones): its channel goes with it.
        if (p->fChannel != kNoChannel) freeChannel(p->fChannel);
        p->fChannel = kNoChannel;
        if (!wasMember) forgetPlayer(uniqueId);
    }
}

void tNetImp::serviceThread() {
    while (fServiceRun.load()) {
        mService(0);
        sysSleep(kServiceThreadSleepMs);
    }
    fServiceRunning.store(0);
}

int32_t tNetImp::mSetServiceThread(int32_t on) {
    std::unique_lock<std::recursive_mutex> guard(fMutex);
    if (on) {
        if (fServiceRun.load()) return kNetThreadRunning;
        if (fServiceThread.joinable()) {
            // One that was told to stop from inside its own pass: let it end first.
            guard.unlock();
            stopServiceThread();
            guard.lock();
            if (fServiceRun.load()) return kNetThreadRunning;
        }
        fServiceRun.store(1);
        fServiceRunning.store(1);
        try {
            fServiceThread = std::thread(&tNetImp::serviceThread, this);
        } catch (const std::system_error&) {
            fServiceRun.store(0);
            fServiceRunning.store(0);
            return kNetThreadFailed;
        }
        fServiceThreadId = fServiceThread.get_id();
        return kNetOk;
    }
    if (!fServiceRunning.load()) return kNetThreadNotRunning;
    fServiceRun.store(0);
    if (std::this_thread::get_id() == fServiceThreadId) return kNetOk;  // it ends after this pass
    guard.unlock();  // the thread needs the lock to finish its pass
    while (fServiceRunning.load()) sysSleep(1);
    stopServiceThread();
    return kNetOk;
}

void tNetImp::stopServiceThread() {
    fServiceRun.store(0);
    if (fServiceThread.joinable()) fServiceThread.join();
    fServiceThreadId = std::thread::id();
}

int32_t tNetImp::mReceive(int32_t* kind, int32_t* session, int32_t* to, int32_t* from, uint8_t* buffer,
                          int32_t bufferSize, int32_t* length) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    mService(0);
    if (length) *length = 0;
    if (fReceiveQueue.empty()) return kNetOk;
    tNetStream* s = fReceiveQueue.front();
    int32_t n = s->mPosition();
    if (n > bufferSize || (n > 0 && !buffer)) return kNetBufferTooSmall;  // it stays queued
    fReceiveQueue.pop_front();
    if (kind) *kind = s->fKind;
    if (session) *session = s->fSession;
    if (to) *to = s->fTo;
    if (from) *from = s->fFrom;
    if (n > 0) std::memcpy(buffer, s->mData(), size_t(n));
    if (length) *length = n;
    pushStream(s);
    return kNetOk;
}

int32_t tNetImp::mSend(int32_t kind, int32_t delivery, int32_t sessionHandle, int32_t to, int32_t from,
                       const uint8_t* data, int32_t length) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (!activeTransport()) return kNetNotOpen;
    if (length < 0 || length > kMaxUserData || (length > 0 && !data) || delivery < 0 || delivery > 2)
        return kNetBadArgument;
    if (kind == 4) {
        // To players anywhere; the reserve holds here as for every other kind. Players are
        // named by unique id: a message handled on the way may change the list.
        if (freeStreams() < fPoolReserve) return kNetTooFewStreams;
        std::vector<int64_t> targets;
        if (to != 0 && to != -1) {
            tNetPlayer* p = findPlayerById(to);
            if (!p) return kNetNoSuchPlayer;
            targets.push_back(p->fUniqueId);
        } else {
            for (auto& p : fPlayers) targets.push_back(p->fUniqueId);
        }
        for (int64_t id : targets) {
            tNetPlayer* p = findPlayerByUniqueId(id);
            if (!p) continue;
            tNetStream* s = makeUserMessage(kNetUserKind4, 0, to, from, data, length);
            if (!s) return kNetTooFewStreams;
            s->fAddress = p->fAddress;
            sendMessage(1, s);
        }
        return kNetOk;
    }
    tNetSession* session = findSessionByHandle(sessionHandle);
    if (!session) return kNetNoSession;
    int32_t type;
    switch (kind) {
        case 0: type = kNetUserKind0; break;
        case 1:
            if (!(session->fFlags & kSessionLobby)) return kNetBadArgument;
            type = kNetUserKind1;
            break;
        case 2: type = kNetUserKind2; break;
        case 3: type = kNetUserKind3; break;
        default: return kNetUnknownKind;
    }
    if (freeStreams() < fPoolReserve) return kNetTooFewStreams;
    if (!findMember(session, from)) return kNetNoSuchPlayer;
    if (type == kNetUserKind1 || type == kNetUserKind3) {
        // To the host of the lobby or session, always in order: on this machine without a
        // lobby server, through the server's channel with one.
        tNetStream* s = makeUserMessage(type, session->fNetId, to, from, data, length);
        if (!s) return kNetTooFewStreams;
        s->fTo = fConnectionMode <= 1 ? 0 : to;
        s->fAddress.fKind = kAddressHost;
        s->fFrom = from;
        s->fSession = session->fHandle;
        return sendMessage(2, s);
    }
    std::vector<int32_t> targets;
    if (to == 0 || to == -1) {
        for (tNetPlayer* m : session->fMembers)
            if (!(to == -1 && m->fId == from)) targets.push_back(m->fId);
    } else {
        if (!findMember(session, to)) return kNetNoSuchPlayer;
        targets.push_back(to);
    }
    int32_t result = kNetOk;
    for (int32_t id : targets) {
        // A message handled on the way (one to this machine) may have changed the lists.
        session = findSessionByHandle(sessionHandle);
        tNetPlayer* m = session ? findMember(session, id) : nullptr;
        if (!m) continue;
        tNetStream* s = makeUserMessage(type, session->fNetId, id, from, data, length);
        if (!s) return kNetTooFewStreams;
        s->fTo = id;
        s->fFrom = from;
        s->fSession = session->fHandle;
        s->fAddress = m->fAddress;
        int32_t r = sendMessage(delivery, s);
        if (r != kNetOk) result = r;
    }
    return result;
}

int32_t tNetImp::mSetCallback(tNetCallback* callback) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    fCallback = callback;
    return kNetOk;
}

int32_t tNetImp::mSetAppInfo(const iString& name, int32_t version) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    fAppName = name;
    fAppVersion = version;
    return kNetOk;
}

int32_t tNetImp::mSetPlayerInfo(const iString& name, const iString& password) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (fPlayer) fPlayer->fName = name;
    fPassword = password;
    return kNetOk;
}

int32_t tNetImp::mRegisterName(const iString& name, int32_t value) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    for (auto& [known, v] : fRegisteredNames)
        if (sameString(known, name)) return kNetOk;
    fRegisteredNames.emplace_back(name, value);
    return kNetOk;
}

int32_t tNetImp::mSetMode(int32_t mode) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (mode != 0) return kNetBadArgument;
    fConnectionMode = 0;
    return kNetOk;
}

// kNetKeepAlive: a member of a game session asks whether this machine is still there.
void tNetImp::onKeepAlive(tNetStream& s, const tNetAddress& sender) {
    int32_t netId = 0, id = 0;
    uint32_t clock = 0;
    s.mReadInt32(netId).mReadInt32(id).mReadInt32(clock);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tNetSession* session = findSessionByNetId(netId);
    if (!session) return;
    tNetPlayer* m = findMember(session, id);
    if (!m || !isFrom(m, sender)) {
        ++fDrops.wrongSender;  // only the member itself keeps itself alive
        return;
    }
    uint32_t now = sysTicks();
    if (tNetStream* answer = popStream()) {
        int32_t sessionClock = session->fServedHere ? int32_t(now - uint32_t(session->fClockOffset)) : 0;
        answer->mWriteInt8(kNetKeepAliveAnswer).mWriteInt32(netId).mWriteInt32(fPlayer->fId).mWriteInt32(clock);
        answer->mWriteInt32(sessionClock);
        sendPlain(answer, sender);
    }
    m->fLastHeard = now;
}

// kNetKeepAliveAnswer: the answer to this machine's 32.
void tNetImp::onKeepAliveAnswer(tNetStream& s, const tNetAddress& sender) {
    int32_t netId = 0, id = 0, sessionClock = 0;
    uint32_t echoed = 0;
    s.mReadInt32(netId).mReadInt32(id).mReadInt32(echoed).mReadInt32(sessionClock);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tNetSession* session = findSessionByNetId(netId);
    if (!session) return;
    tNetPlayer* m = findMember(session, id);
    if (!m) return;
    if (!isFrom(m, sender)) {
        ++fDrops.wrongSender;
        return;
    }
    uint32_t now = sysTicks();
    m->fRoundTrip = int32_t(now - echoed);
    m->fNextPing = now + kPeerAnsweredPingMs;
    // The session's clock is taken only from the machine that serves the session.
    bool fromServer = !session->fServedHere && session->fAddress.fKind == kAddressExplicit &&
                      session->fAddress == sender;
    if (sessionClock != 0 && fromServer)
        session->fClockOffset = int32_t(now + uint32_t(m->fRoundTrip / 2) - uint32_t(sessionClock));
    m->fLastHeard = now;
}

// kNetServerGreeting: a client greets this machine as its server.
void tNetImp::onServerGreeting(tNetStream& s, const tNetAddress& sender) {
    int64_t uniqueId = 0;
    s.mReadInt64(uniqueId);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    uint32_t now = sysTicks();
    tNetPlayer* p = findPlayerByUniqueId(uniqueId);
    if (p && !p->fIsLocal) {
        if (isFrom(p, sender)) {
            p->fLastHeard = now;
            p->fNextPing = now + kServerAnsweredPingMs;
        } else {
            ++fDrops.wrongSender;  // answered all the same, but refreshes nobody
        }
    }
    if (tNetStream* answer = popStream()) {
        answer->mWriteInt8(kNetServerGreetingAnswer).mWriteInt64(uniqueId).mWriteInt64(fMachineId);
        sendPlain(answer, sender);
    }
}

// kNetServerGreetingAnswer: the lobby server answered this machine's 34.
void tNetImp::onServerGreetingAnswer(tNetStream& s, const tNetAddress& sender) {
    int64_t echoed = 0, replier = 0;
    s.mReadInt64(echoed).mReadInt64(replier);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    if (echoed != fMachineId || !fServerPlayer || fServerPlayer->fUniqueId != replier) return;
    if (!isFrom(fServerPlayer, sender)) {
        ++fDrops.wrongSender;
        return;
    }
    uint32_t now = sysTicks();
    fServerPlayer->fLastHeard = now;
    fServerPlayer->fNextPing = now + kServerAnsweredPingMs;
}
