// The dispatcher of the network object: every received library message (and every inner
// message of a reliable or sequenced wrapper, and every message this machine addresses to
// itself) goes to the handler of its type byte. Here too are the handlers of the entity
// messages (servers, sessions, players) and the builders of the messages they answer with.
// Every handler reads all its fields through the checked reader first: a message whose
// fields run past its end changes nothing and is counted. Every handler checks that the
// message comes from where it may come from; a refused message changes nothing and is
// counted.
#include <algorithm>
#include <cstring>

#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/systime.h"

namespace {

constexpr int32_t kResultEmptyName = 22;
constexpr int32_t kResultNameTaken = 1132;
constexpr int32_t kResultNoSuchSession = 1133;
constexpr int32_t kResultClosed = 1134;
constexpr int32_t kResultFull = 1135;
constexpr int32_t kResultWrongPassword = 1136;

constexpr uint32_t kUpgradeFlags = 0x1000u | 0x2000u | 0x4000u;  // closed, and hidden from queries
/** The upgrade notice's text: 48 bytes with its terminating zero. */
constexpr char kUpgradeText[] = "Please upgrade at https://qel2.example/upgrade/";
static_assert(sizeof kUpgradeText == 48, "the notice text is 48 bytes");
/** The game and version whose players get the notice as a lobby text of the game. */
constexpr char kLobbyTextGame[] = "Qel2";
constexpr int32_t kLobbyTextVersion = 174;
constexpr int32_t kLobbyTextSize = 127;
constexpr uint8_t kLobbyTextHeader[6] = {33, 0, 0, 122, 0, 248};

/** Reads user data that follows its length only when 1 <= n <= 340. */
void readSessionData(tNetStream& s, int32_t n, tNetSession& session) {
    if (n >= 1 && n <= kSessionDataSize) {
        s.mReadBytes(session.fData, n);
        session.fDataLength = uint16_t(n);
    }
}

}  // namespace

void tNetImp::DispatchNetMessage(const tNetAddress& address, const uint8_t* data, int32_t length) {
    if (length <= 0 || !data) return;
    if (length > tNetStream::kCapacity) {
        ++fDrops.truncated;
        return;
    }
    tNetStream* s = popStream();
    if (!s) return;  // counted: the message is dropped, the program goes on
    s->mLoad(data, length);
    uint8_t type = 0;
    s->mReadInt8(type);
    if (fDispatchObserver) fDispatchObserver(address, data, length);
    switch (type) {
        case kNetServerRecord: onServerRecord(*s, address); break;
        case kNetGoodbye: onGoodbye(*s, address); break;
        case kNetGoodbyeAck: onGoodbyeAck(*s, address); break;
        case kNetChannelOpen: onChannelOpen(*s, address); break;
        case kNetChannelAccept: onChannelAccept(*s, address); break;
        case kNetUserKind0:
        case kNetUserKind1:
        case kNetUserKind2:
        case kNetUserKind3:
        case kNetUserKind4: onUserMessage(type, *s, address); break;
        case kNetReliable: onReliable(*s, address); break;
        case kNetReliableAck: onReliableAck(*s, address); break;
        case kNetSequenced: onSequenced(*s, address); break;
        case kNetSequencedAck: onSequencedAck(*s, address); break;
        case kNetKeepAlive: onKeepAlive(*s, address); break;
        case kNetKeepAliveAnswer: onKeepAliveAnswer(*s, address); break;
        case kNetServerGreeting: onServerGreeting(*s, address); break;
        case kNetServerGreetingAnswer: onServerGreetingAnswer(*s, address); break;
        case kNetSessionQuery: onSessionQuery(*s, address); break;
        case kNetSessionDescription: onSessionDescription(*s, address); break;
        case kNetCreateRequest: onCreateRequest(*s, address); break;
        case kNetJoinRequest: onJoinRequest(*s, address); break;
        case kNetJoinReply: onJoinReply(*s, address); break;
        case kNetLeaveNotice: onLeaveNotice(*s, address); break;
        case kNetLeaveReply: onLeaveReply(*s, address); break;
        case kNetHostRequest: onHostRequest(*s, address); break;
        case kNetSessionNotice: onSessionNotice(*s, address); break;
        case kNetPlayerListRequest: onPlayerListRequest(*s, address); break;
        case kNetPlayerRecord: onPlayerRecord(*s, address); break;
        default: ++fDrops.unknownType; break;  // no row for this type
    }
    pushStream(s);
}

// Builders.

tNetStream* tNetImp::makeUserMessage(int32_t type, int32_t netId, int32_t to, int32_t from, const uint8_t* data,
                                     int32_t length) {
    tNetStream* s = popStream();
    if (!s) return nullptr;
    s->mWriteInt8(type).mWriteInt32(netId).mWriteInt32(to).mWriteInt32(from);
    if (length > 0) s->mWriteBytes(data, length);
    if (s->mFailed()) {
        pushStream(s);
        return nullptr;
    }
    return s;
}

tNetStream* tNetImp::makeJoinReply(int32_t result, int32_t playerId, int64_t uniqueId, int64_t ownerUniqueId,
                                   int32_t netId) {
    tNetStream* s = popStream();
    if (!s) return nullptr;
    s->mWriteInt8(kNetJoinReply).mWriteInt16(result).mWriteInt32(playerId).mWriteInt64(uniqueId);
    if (result == kNetOk) s->mWriteInt64(ownerUniqueId).mWriteInt32(netId);
    return s;
}

tNetStream* tNetImp::makeSessionDescription(int64_t recipientUniqueId, const tNetSession& session) {
    tNetStream* s = popStream();
    if (!s) return nullptr;
    s->mWriteInt8(kNetSessionDescription).mWriteInt64(recipientUniqueId).mWriteString(session.fAppName).mWriteInt32(session.fAppVersion);
    s->mWriteString(session.fName).mWriteInt64(session.fUniqueId).mWriteInt32(session.fNetId);
    s->mWriteInt32(session.fFlags).mWriteInt16(uint32_t(session.fMaxPlayers)).mWriteInt16(uint32_t(session.fPlayerCount));
    int32_t n = session.fDataLength <= kSessionDataSize ? session.fDataLength : 0;
    s->mWriteInt16(n);
    if (n >= 1) s->mWriteBytes(session.fData, n);
    // It must also fit inside the reliable or sequenced wrapper it travels in.
    if (s->mFailed() || s->mPosition() + kWrapperBytes > tNetStream::kCapacity) {
        pushStream(s);
        return nullptr;
    }
    return s;
}

tNetStream* tNetImp::makePlayerRecord(int32_t result, int64_t ownerUniqueId, int32_t netId, const tNetPlayer* player) {
    tNetStream* s = popStream();
    if (!s) return nullptr;
    s->mWriteInt8(kNetPlayerRecord).mWriteInt16(result);
    if (result == kNetOk) {
        const tNetPlayer& p = player ? *player : *fNullPlayer;
        // A player reached through this machine (or this machine itself) is described by
        // this machine's transport address; a broadcast address describes nobody.
        tNetAddress address = p.fAddress;
        if (address.fKind == kAddressHost || address.fKind == kAddressLocal) {
            tNetTransport* t = activeTransport();
            address = t ? t->mGetLocalAddress() : tNetAddress();
        } else if (address.fKind == kAddressBroadcast) {
            pushStream(s);
            return nullptr;
        }
        s->mWriteInt64(ownerUniqueId).mWriteInt32(netId).mWriteInt32(p.fId).mWriteInt64(p.fUniqueId);
        s->mWriteString(p.fName).mWriteString(p.fInfo).mWriteInt32(p.fInfoA).mWriteInt32(p.fInfoB);
        s->mWriteInt8(p.fIsHost ? 1 : 0);
        s->mWriteInt8(uint32_t(address.fKind)).mWriteInt8(uint32_t(address.fLength));
        s->mWriteBytes(address.fArea, tNetAddress::kAreaSize);
    }
    if (s->mFailed() || s->mPosition() + kWrapperBytes > tNetStream::kCapacity) {
        pushStream(s);
        return nullptr;
    }
    return s;
}

int32_t tNetImp::sendPlayerRecord(int32_t result, int64_t ownerUniqueId, int32_t netId, const tNetPlayer* player,
                                  const tNetAddress& address) {
    tNetStream* s = makePlayerRecord(result, ownerUniqueId, netId, player);
    if (!s) return -1;
    s->fAddress = address;
    int32_t sequence = fReliableSequence;
    sendMessage(1, s);
    return fReliableSequence != sequence ? sequence : -1;  // queued under that number
}

void tNetImp::sendMemberList(const tNetSession& session, const tNetAddress& to) {
    // The members are copied first: a record handled here on the way may change the list.
    std::vector<int64_t> members;
    for (const tNetPlayer* m : session.fMembers) members.push_back(m->fUniqueId);
    int64_t owner = session.fUniqueId;
    int32_t netId = session.fNetId;
    tPendingListEnd end;
    end.to = to;
    end.ownerUniqueId = owner;
    end.netId = netId;
    for (int64_t id : members) {
        const tNetPlayer* m = findPlayerByUniqueId(id);
        if (!m) continue;
        int32_t sequence = sendPlayerRecord(kNetOk, owner, netId, m, to);
        if (sequence >= 0) end.sequences.push_back(sequence);
    }
    // The end-of-list record goes only once every member record has been acknowledged,
    // so that under loss it can never overtake one of them.
    if (end.sequences.empty()) sendPlayerRecord(kNetOk, owner, netId, nullptr, to);
    else fPendingListEnds.push_back(std::move(end));
}

void tNetImp::sendDueListEnds() {
    if (fPendingListEnds.empty()) {
        fLostReliable.clear();
        return;
    }
    auto queued = [&](int32_t sequence) {
        return std::any_of(sendQueue.begin(), sendQueue.end(), [&](const tNetStream* m) {
            return m->fAddress.fKind != kAddressBroadcast && m->fSequence == sequence;
        });
    };
    auto lost = [&](const tPendingListEnd& e) {
        for (int32_t sequence : e.sequences)
            if (std::find(fLostReliable.begin(), fLostReliable.end(), sequence) != fLostReliable.end()) return true;
        return false;
    };
    std::vector<tPendingListEnd> due;
    for (size_t i = 0; i < fPendingListEnds.size();) {
        tPendingListEnd& e = fPendingListEnds[i];
        if (lost(e)) {
            // A member record never arrived: the list stays incomplete there, and the
            // joiner gives up when its wait ends.
            fPendingListEnds.erase(fPendingListEnds.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (std::none_of(e.sequences.begin(), e.sequences.end(), queued)) {
            due.push_back(e);
            fPendingListEnds.erase(fPendingListEnds.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    fLostReliable.clear();
    for (const tPendingListEnd& e : due) sendPlayerRecord(kNetOk, e.ownerUniqueId, e.netId, nullptr, e.to);
}

void tNetImp::sendDescriptionToMembers(const tNetSession& session) {
    int32_t handle = session.fHandle;
    std::vector<int64_t> members;
    for (const tNetPlayer* m : session.fMembers)
        if (!m->fIsHost && !m->fIsLocal) members.push_back(m->fUniqueId);
    for (int64_t id : members) {
        const tNetSession* now = findSessionByHandle(handle);
        const tNetPlayer* m = findPlayerByUniqueId(id);
        if (!now || !m) continue;
        tNetStream* s = makeSessionDescription(id, *now);
        if (!s) return;
        s->fAddress = m->fAddress;
        sendMessage(1, s);
    }
}

bool tNetImp::mayAnswerQuery(int32_t answers) const {
    return freeStreams() >= fPoolReserve + kQueryAnswerMargin + 2 * answers;
}

bool tNetImp::isFromServer(const tNetAddress& sender) const {
    // "The server": this machine itself without a lobby server, else the lobby server.
    if (fConnectionMode != 1) return isFromHere(sender);
    return sender.fKind == kAddressHost || (fServerPlayer && fServerPlayer->fAddress == sender);
}

bool tNetImp::isFromRequestAddress(const tNetAddress& sender) const {
    switch (fRequestAddress.fKind) {
        case kAddressHost: return isFromServer(sender);
        case kAddressLocal: return isFromHere(sender);
        case kAddressExplicit: return fRequestAddress == sender;
        default: return false;  // no request went out
    }
}

// kNetServerRecord: the directory's root server names a server.
void tNetImp::onServerRecord(tNetStream& s, const tNetAddress& sender) {
    int16_t ignored = 0;
    iString name;
    int64_t uniqueId = 0;
    uint8_t ip[4] = {}, port[2] = {};
    s.mReadInt16(ignored).mReadString(name).mReadInt64(uniqueId).mReadBytes(ip, 4).mReadBytes(port, 2);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    if (!fServerPlayer || !isFrom(fServerPlayer, sender)) {
        ++fDrops.wrongSender;  // only the server player publishes the directory
        return;
    }
    if (!fReadingDirectory) {
        ++fDrops.refused;  // the directory is taken only while it is asked for
        return;
    }
    tNetAddress address;
    address.fKind = kAddressExplicit;
    address.fLength = 16;
    address.fArea[0] = 2;  // family 2 (IPv4), low byte first
    std::memcpy(address.fArea + 2, port, 2);
    std::memcpy(address.fArea + 4, ip, 4);
    for (auto& server : fServers)
        if (server->fUniqueId == uniqueId) {
            server->fAddress = address;  // its last-heard time stays
            server->fName = name;
            return;
        }
    if (fServers.size() >= kMaxServers) {
        ++fDrops.refused;
        return;
    }
    auto server = std::make_unique<tNetServer>();
    server->fAddress = address;
    server->fLastHeard = sysTicks();
    server->fName = name;
    server->fUniqueId = uniqueId;
    fServers.push_back(std::move(server));
}

// kNetGoodbye: a client says goodbye to this machine as its server.
void tNetImp::onGoodbye(tNetStream& s, const tNetAddress& sender) {
    int64_t uniqueId = 0;
    s.mReadInt64(uniqueId);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tNetPlayer* p = findPlayerByUniqueId(uniqueId);
    if (p && !p->fIsLocal && !isFrom(p, sender)) {
        ++fDrops.wrongSender;  // only the player itself says its goodbye
        return;
    }
    if (p && !p->fIsLocal && p->fSessionHandle == kNoSession) forgetPlayer(uniqueId);
    if (tNetStream* ack = popStream()) {
        ack->mWriteInt8(kNetGoodbyeAck).mWriteInt64(uniqueId);
        ack->fAddress = sender;
        sendMessage(1, ack);
    }
}

// kNetGoodbyeAck: the server acknowledged this machine's goodbye.
void tNetImp::onGoodbyeAck(tNetStream& s, const tNetAddress& sender) {
    int64_t uniqueId = 0;
    s.mReadInt64(uniqueId);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    // Only the server that the goodbye went to acknowledges it.
    bool fromServer = isFromHere(sender) || sender == fServerAddress || (fServerPlayer && isFrom(fServerPlayer, sender));
    if (!fromServer) {
        ++fDrops.wrongSender;
        return;
    }
    if (fPlayer && uniqueId == fPlayer->fUniqueId) fGoodbyeAcked = 1;
}

// kNetSessionQuery: someone looks for sessions; the matching ones served here answer.
void tNetImp::onSessionQuery(tNetStream& s, const tNetAddress& sender) {
    int64_t requester = 0;
    iString appName;
    int32_t version = 0;
    uint32_t flags = 0;
    s.mReadInt64(requester).mReadString(appName).mReadInt32(version).mReadInt32(flags);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    uint32_t kind = flags & kSessionKindMask, filter = flags & kSessionAttributeMask;
    std::vector<int32_t> matching;
    for (const auto& session : fSessions) {
        const tNetSession& t = *session;
        if (!t.fServedHere || (t.fFlags & kSessionHidden)) continue;
        if (appName.length() && !sameString(appName, t.fAppName)) continue;
        if (version != 0 && version != t.fAppVersion && !(t.fFlags & kSessionLobby)) continue;
        if (!(t.fFlags & kind)) continue;
        if (filter && !(t.fFlags & filter)) continue;
        matching.push_back(t.fHandle);
    }
    for (int32_t handle : matching) {
        const tNetSession* t = findSessionByHandle(handle);
        if (!t) continue;
        if (!mayAnswerQuery(1)) {
            ++fDrops.poolLow;  // a flood of queries takes nothing that other work needs
            return;
        }
        tNetStream* answer = makeSessionDescription(requester, *t);
        if (!answer) continue;
        answer->fAddress = sender;
        sendMessage(1, answer);
    }
}

// kNetSessionDescription: a session's description.
void tNetImp::onSessionDescription(tNetStream& s, const tNetAddress& sender) {
    auto record = std::make_unique<tNetSession>();
    int64_t recipient = 0;
    uint16_t maxPlayers = 0, count = 0, n = 0;
    s.mReadInt64(recipient).mReadString(record->fAppName).mReadInt32(record->fAppVersion);
    s.mReadString(record->fName).mReadInt64(record->fUniqueId).mReadInt32(record->fNetId);
    s.mReadInt32(record->fFlags).mReadInt16(maxPlayers).mReadInt16(count).mReadInt16(n);
    readSessionData(s, n, *record);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    record->fMaxPlayers = maxPlayers;
    record->fPlayerCount = count;
    record->fServedHere = 0;
    record->fAddress = sender;
    // A session this machine knows is described only by where it is served; new ones are
    // learned from anyone.
    tNetSession* known = findSession(record->fAppName, record->fAppVersion, record->fName, record->fNetId, 0, nullptr);
    if (known && !isFromSession(known, sender)) {
        ++fDrops.wrongSender;
        return;
    }
    registerSession(record.release());
}

void tNetImp::sendUpgradeNotice(const iString& appName, int32_t currentVersion, int32_t netId, int32_t playerId,
                                const tNetAddress& to) {
    tNetStream* s = nullptr;
    if (sameString(appName, iString(kLobbyTextGame)) && currentVersion == kLobbyTextVersion) {
        // As the game's own lobby text, so that the older game shows it in its lobby.
        uint8_t payload[kLobbyTextSize] = {};
        std::memcpy(payload, kLobbyTextHeader, sizeof kLobbyTextHeader);
        std::memcpy(payload + sizeof kLobbyTextHeader, kUpgradeText, sizeof kUpgradeText);
        s = makeUserMessage(kNetUserKind0, netId, playerId, playerId, payload, kLobbyTextSize);
    } else {
        s = makeUserMessage(kNetUserKind4, 0, playerId, playerId, reinterpret_cast<const uint8_t*>(kUpgradeText),
                            int32_t(sizeof kUpgradeText));
    }
    if (!s) return;
    s->fAddress = to;
    sendMessage(1, s);
}

// kNetCreateRequest: a request to serve a new lobby or game session.
void tNetImp::onCreateRequest(tNetStream& s, const tNetAddress& sender) {
    int64_t requester = 0;
    iString requesterName, info, appName, name, password;
    int32_t infoA = 0, infoB = 0, version = 0, n = 0;
    uint32_t flags = 0;
    uint16_t maxPlayers = 0;
    auto session = std::make_unique<tNetSession>();
    s.mReadInt64(requester).mReadString(requesterName).mReadString(info).mReadInt32(infoA).mReadInt32(infoB);
    s.mReadString(appName).mReadInt32(version).mReadString(name).mReadInt32(flags).mReadString(password);
    s.mReadInt16(maxPlayers).mReadInt32(n);
    readSessionData(s, n, *session);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    // Sessions are created by the server a request is sent to: this machine for its own
    // player without a lobby server, else the lobby server for its clients. A request from
    // anyone else would make a stranger the host of a session served here: dropped unanswered.
    if (!isFromServer(sender) && !(fServesClients && fConnectionMode == 0 && sender.fKind == kAddressExplicit)) {
        ++fDrops.wrongSender;
        return;
    }
    auto reply = [&](int32_t result) {
        if (tNetStream* r = makeJoinReply(result, 0, requester, 0, 0)) {
            r->fAddress = sender;
            sendMessage(1, r);
        }
    };
    int32_t current = 0;
    for (const auto& [registered, value] : fRegisteredNames)
        if (sameString(registered, appName)) {
            current = value;
            break;
        }
    tNetPlayer* known = findPlayerByUniqueId(requester);
    if ((known && known->fIsKicked) || fKickedIds.count(requester)) return reply(kNetPlayerKicked);
    if (name.length() == 0) return reply(kResultEmptyName);
    if (findSession(appName, version, name, 0, 0, &sender)) return reply(kResultNameTaken);
    bool outdated = current != 0 && uint32_t(current) > uint32_t(version);
    session->fServedHere = 1;
    session->fAddress.fKind = kAddressLocal;
    session->fName = name;
    session->fMaxPlayers = maxPlayers;
    session->fPlayerCount = 0;
    session->fAppName = appName;
    session->fAppVersion = version;
    session->fFlags = flags | (outdated ? kUpgradeFlags : 0);
    session->fSessionPassword = password;
    session->fUniqueId = fPlayer->fUniqueId;
    tNetSession* t = registerSession(session.release());
    if (!t) return reply(kNetNoObject);
    int32_t handle = t->fHandle;
    t->fNetId = handle;
    enterSession(handle);
    reportSessionEvent(kNetSessionCreated, *t);
    if (!(t = findSessionByHandle(handle))) return;  // the game's callback left it again
    // A lobby is the current lobby (entering made it so), never the current game session.
    if (t->fFlags & kSessionGame) fCurrentSession = t;
    tNetPlayer* p = addMember(t, newPlayer(0, requester, requesterName, info, infoA, infoB, sender));
    if (!p || !(t = findSessionByHandle(handle))) return reply(kNetNoObject);
    p->fIsHost = 1;
    if (tNetStream* r = makeJoinReply(kNetOk, p->fId, requester, t->fUniqueId, t->fNetId)) {
        r->fAddress = sender;
        sendMessage(1, r);
    }
    int32_t playerId = p->fId;
    if ((t = findSessionByHandle(handle))) sendMemberList(*t, sender);
    if (outdated) sendUpgradeNotice(appName, current, handle, playerId, sender);
}

// kNetJoinRequest: a request to join a session served here.
void tNetImp::onJoinRequest(tNetStream& s, const tNetAddress& sender) {
    int64_t joiner = 0;
    iString joinerName, info, appName, name, password;
    int32_t value = 0, infoA = 0, infoB = 0, version = 0, netId = 0;
    s.mReadInt64(joiner).mReadString(joinerName).mReadInt32(value).mReadString(info).mReadInt32(infoA);
    s.mReadInt32(infoB).mReadString(appName).mReadInt32(version).mReadString(name).mReadInt32(netId);
    s.mReadString(password);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tNetSession* t = findSession(appName, 0, name, netId, 0, nullptr);
    if (!t || !(t->fFlags & kSessionLobby)) t = findSession(appName, version, name, netId, 0, nullptr);
    int32_t result = kNetOk, playerId = 0;
    tNetPlayer* member = nullptr;
    if (!t || !t->fServedHere) {
        result = kResultNoSuchSession;
    } else {
        for (tNetPlayer* m : t->fMembers)
            if (m->fUniqueId == joiner) member = m;
        if (member) {
            playerId = member->fId;
        } else if (t->fFlags & kSessionClosed) {
            result = kResultClosed;
        } else if (t->fMembers.size() >= t->fMaxPlayers) {
            result = kResultFull;
        } else if (t->fSessionPassword.length() && !sameString(t->fSessionPassword, password)) {
            result = kResultWrongPassword;
        } else {
            tNetPlayer* known = findPlayerByUniqueId(joiner);
            if ((known && known->fIsKicked) || fKickedIds.count(joiner)) {
                result = kNetPlayerKicked;
            } else {
                int32_t handle = t->fHandle;
                member = addMember(t, newPlayer(0, joiner, joinerName, info, infoA, infoB, sender));
                t = findSessionByHandle(handle);
                if (!member || !t) result = kResultNoSuchSession;
                else playerId = member->fId;
            }
        }
    }
    int64_t owner = t ? t->fUniqueId : 0;
    int32_t sessionNetId = t ? t->fNetId : 0;
    int32_t handle = t ? t->fHandle : 0;
    if (result == kNetOk) {
        sendMemberList(*t, sender);
        // The others hear of the joiner at the addresses they are known by.
        std::vector<int64_t> others;
        if ((t = findSessionByHandle(handle)))
            for (tNetPlayer* m : t->fMembers)
                if (m->fUniqueId != joiner && !m->fIsLocal) others.push_back(m->fUniqueId);
        for (int64_t id : others) {
            tNetPlayer* m = findPlayerByUniqueId(id);
            tNetPlayer* j = findPlayerByUniqueId(joiner);
            if (m && j) sendPlayerRecord(kNetOk, owner, sessionNetId, j, m->fAddress);
        }
    }
    if (tNetStream* r = makeJoinReply(result, result == kNetOk ? playerId : 0, joiner, owner, sessionNetId)) {
        r->fAddress = sender;
        sendMessage(1, r);
    }
    if (result == kNetOk && (t = findSessionByHandle(handle))) {
        if (tNetStream* d = makeSessionDescription(joiner, *t)) {
            d->fAddress = sender;
            sendMessage(1, d);
        }
    }
}

// kNetJoinReply: the answer to this machine's create or join request.
void tNetImp::onJoinReply(tNetStream& s, const tNetAddress& sender) {
    int16_t result = 0;
    int32_t playerId = 0, netId = 0;
    int64_t uniqueId = 0, owner = 0;
    s.mReadInt16(result).mReadInt32(playerId).mReadInt64(uniqueId);
    if (result == kNetOk) s.mReadInt64(owner).mReadInt32(netId);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    if (!isFromRequestAddress(sender)) {
        ++fDrops.wrongSender;  // only where the request went answers it
        return;
    }
    fJoinResult = result;
    fJoinReplied = 1;
    if (result != kNetOk) return;
    tNetSession* t = nullptr;
    if (fConnectionMode == 1) t = findSessionByOwner(fPlayer->fUniqueId, 0);  // the pending record
    if (!t) t = findSessionByOwner(owner, netId);
    if (!t) t = findSessionByNetId(netId);
    if (!t) {
        fJoinResult = kNetBadAddressKind;
        return;
    }
    t->fUniqueId = owner;
    t->fNetId = netId;
    tNetAddress local;
    local.fKind = kAddressLocal;
    tNetPlayer* me = newPlayer(playerId, uniqueId, fPlayer->fName, fPlayer->fInfo, fPlayer->fInfoA, fPlayer->fInfoB,
                               local);
    me->fSessionHandle = t->fHandle;
    int32_t handle = t->fHandle;
    addMember(t, me);
    fJoinedHandle = handle;
}

// kNetLeaveNotice: a member leaves a session (or is put out of it).
void tNetImp::onLeaveNotice(tNetStream& s, const tNetAddress& sender) {
    int32_t netId = 0, playerId = 0;
    int64_t uniqueId = 0;
    s.mReadInt32(netId).mReadInt64(uniqueId).mReadInt32(playerId);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    auto answer = [&](int32_t result) {
        if (tNetStream* r = popStream()) {
            r->mWriteInt8(kNetLeaveReply).mWriteInt16(result).mWriteInt64(uniqueId);
            r->fAddress = sender;
            sendMessage(1, r);
        }
    };
    tNetSession* t = findSessionByNetId(netId);
    if (!t) return answer(kResultNoSuchSession);
    tNetPlayer* leaving = findMember(t, playerId);
    tNetPlayer* host = nullptr;
    for (tNetPlayer* m : t->fMembers)
        if (m->fIsHost) host = m;
    // Only the member itself, or where the session is served, or its host, says so. The
    // host's own leave is also told by the member that takes the role over: its notice
    // of that can arrive after this one.
    tNetPlayer* next = leaving && leaving->fIsHost ? NextHost(t) : nullptr;
    bool allowed = (leaving && isFrom(leaving, sender)) || isFromSession(t, sender) ||
                   (host && isFrom(host, sender)) || (next && !next->fIsLocal && isFrom(next, sender));
    if (!allowed) {
        ++fDrops.wrongSender;
        return;
    }
    if (!leaving) return answer(kNetNoSuchPlayer);
    int32_t handle = t->fHandle;
    if (t->fServedHere) {
        // This machine's own leave has handed the host role on already.
        if (leaving->fIsHost && !leaving->fIsLocal) handOverHost(t, leaving);
        std::vector<int64_t> others;
        if ((t = findSessionByHandle(handle)))
            for (tNetPlayer* m : t->fMembers)
                if (m->fId != playerId && !m->fIsLocal) others.push_back(m->fUniqueId);
        for (int64_t id : others) {
            tNetPlayer* m = findPlayerByUniqueId(id);
            tNetStream* f = m ? popStream() : nullptr;
            if (!f) continue;
            f->mWriteInt8(kNetLeaveNotice).mWriteInt32(netId).mWriteInt64(uniqueId).mWriteInt32(playerId);
            f->fAddress = m->fAddress;
            sendMessage(1, f);
        }
        t = findSessionByHandle(handle);
        leaving = t ? findMember(t, playerId) : nullptr;
        if (leaving) removeMember(t, leaving, kNetPlayerLeft);
        return answer(kNetOk);
    }
    removeMember(t, leaving, kNetPlayerLeft);
}

// kNetLeaveReply: the answer to this machine's leave notice.
void tNetImp::onLeaveReply(tNetStream& s, const tNetAddress& sender) {
    int16_t result = 0;
    int64_t uniqueId = 0;
    s.mReadInt16(result).mReadInt64(uniqueId);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    if (!isFromRequestAddress(sender)) {
        ++fDrops.wrongSender;
        return;
    }
    fLeaveResult = result;
    fLeaveReplied = 1;
}

// kNetHostRequest: the leaving host asks this machine to take its role over.
void tNetImp::onHostRequest(tNetStream& s, const tNetAddress& sender) {
    int64_t owner = 0;
    int32_t netId = 0, unused = 0;
    s.mReadInt64(owner).mReadInt32(netId).mReadInt32(unused);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tNetSession* t = findSessionByOwner(owner, netId);
    if (!t) return;
    bool allowed = isFromSession(t, sender);
    for (tNetPlayer* m : t->fMembers) allowed = allowed || (!m->fIsLocal && isFrom(m, sender));
    if (!allowed) {
        ++fDrops.wrongSender;  // only a member of the session, or where it is served
        return;
    }
    takeOverHost(t, nullptr);
}

// kNetSessionNotice: a session ended, or its host changed.
void tNetImp::onSessionNotice(tNetStream& s, const tNetAddress& sender) {
    int16_t event = 0;
    int64_t owner = 0;
    int32_t netId = 0, playerId = 0;
    s.mReadInt16(event).mReadInt64(owner).mReadInt32(netId).mReadInt32(playerId);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tNetSession* t = findSessionByOwner(owner, netId);
    if (!t) t = findSessionByNetId(netId);
    if (!t) return;
    bool allowed = false;
    if (event == kNetSessionEnded) {
        // Only the session's host or where it is served ends it.
        allowed = isFromSession(t, sender);
        for (tNetPlayer* m : t->fMembers) allowed = allowed || (m->fIsHost && !m->fIsLocal && isFrom(m, sender));
    } else {
        // Only the new host names itself (or, with a lobby server, the server).
        tNetPlayer* named = findMember(t, playerId);
        allowed = (named && !named->fIsLocal && isFrom(named, sender)) ||
                  (fConnectionMode == 1 && fServerPlayer && isFrom(fServerPlayer, sender));
    }
    if (!allowed) {
        ++fDrops.wrongSender;
        return;
    }
    // The session moves to its new host; a lobby server goes on serving the sessions it
    // serves for its clients, whichever client holds the host role.
    if (fConnectionMode == 0 && !(fServesClients && t->fServedHere)) {
        t->fServedHere = 0;
        t->fAddress = sender;
    }
    if (event == kNetSessionEnded) {
        int32_t handle = t->fHandle;
        reportSessionEvent(kNetSessionEnded, *t);
        if (!(t = findSessionByHandle(handle))) return;
        if (fCurrentSession == t) fCurrentSession = nullptr;
        removeSession(t);
        return;
    }
    tNetPlayer* named = findMember(t, playerId);
    for (tNetPlayer* m : t->fMembers) m->fIsHost = m == named ? 1 : 0;
    if (named && fConnectionMode != 1) fServerPlayer = named;
    reportSessionEvent(event, *t);
}

// kNetPlayerListRequest: someone asks for a session's member list.
void tNetImp::onPlayerListRequest(tNetStream& s, const tNetAddress& sender) {
    int64_t ignored = 0;
    int32_t netId = 0, unused = 0;
    s.mReadInt64(ignored).mReadInt32(netId).mReadInt32(unused);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    if (!mayAnswerQuery(1)) {
        ++fDrops.poolLow;
        return;
    }
    tNetSession* t = findSessionByNetId(netId);
    bool member = false;
    if (t && t->fServedHere)
        for (tNetPlayer* m : t->fMembers) member = member || (!m->fIsLocal && isFrom(m, sender));
    if (t && t->fServedHere && !member) ++fDrops.wrongSender;
    if (!member) {
        // Not served here, or asked by someone outside it: the list is the members' only.
        sendPlayerRecord(kResultNoSuchSession, 0, 0, nullptr, sender);
        return;
    }
    sendMemberList(*t, sender);
}

// kNetPlayerRecord: a member of a session (or the end of its member list).
void tNetImp::onPlayerRecord(tNetStream& s, const tNetAddress& sender) {
    int16_t result = 0;
    s.mReadInt16(result);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    if (result != kNetOk) return;
    int64_t owner = 0, uniqueId = 0;
    int32_t netId = 0, playerId = 0, infoA = 0, infoB = 0;
    iString name, info;
    uint8_t host = 0;
    tNetAddress address;
    s.mReadInt64(owner).mReadInt32(netId).mReadInt32(playerId).mReadInt64(uniqueId).mReadString(name);
    s.mReadString(info).mReadInt32(infoA).mReadInt32(infoB).mReadInt8(host);
    s.mReadInt8(address.fKind).mReadInt8(address.fLength).mReadBytes(address.fArea, tNetAddress::kAreaSize);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    address.fKind = kAddressExplicit;
    tNetSession* t = findSessionByOwner(owner, netId);
    if (!t) return;
    if (!isFromSession(t, sender)) {
        ++fDrops.wrongSender;  // only where the session is served lists its members
        return;
    }
    if (playerId == 0) {
        t->fMembersComplete = 1;
        return;
    }
    // The address must be one of the open transport's own form (16 bytes for IP, 14 for
    // IPX): anything else would send this machine's messages who knows where.
    tNetTransport* transport = activeTransport();
    if (!transport || address.fLength != transport->mGetLocalAddress().fLength) {
        ++fDrops.refused;
        return;
    }
    bool known = std::any_of(t->fMembers.begin(), t->fMembers.end(),
                             [&](const tNetPlayer* m) { return m->fUniqueId == uniqueId; });
    if (!known && t->fMembers.size() >= t->fMaxPlayers && !t->fServedHere) {
        ++fDrops.refused;  // a session never holds more than its maximum
        return;
    }
    // The serving side's word moves a known player's address, except for the machine
    // that speaks here: it is reached where it is heard from, whatever it calls itself.
    tNetPlayer* before = findPlayerByUniqueId(uniqueId);
    bool mayMove = !(before && isFrom(before, sender));
    tNetPlayer* m = addMember(t, newPlayer(playerId, uniqueId, name, info, infoA, infoB, address), mayMove);
    if (!m) return;
    m->fIsHost = host ? 1 : 0;
    m->fId = playerId;
}
