// The lobby and session operations of the network object: enumerating, creating, joining,
// leaving and updating lobbies and game sessions, kicking players, and the queries. The
// waiting operations service the library themselves until the serving side's answer has
// been handled (the dispatcher's handlers set the reply fields they wait on).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/systime.h"

namespace {

constexpr int32_t kNone = -2;  // the find operations' "no such player"
constexpr int32_t kNoSuchSession = 1133;
constexpr int32_t kNotHost = 1137;
// Answered by create and join in two cases: no reply within kReplyWaitMs, or a good reply whose
// member list did not complete in time.
constexpr int32_t kNoReply = 1242;
constexpr int32_t kNoLeaveReply = 1245;
constexpr int32_t kTooLong = 17;
constexpr int32_t kNoApplication = kNetNotInitialised;

// Compares byte by byte. The length test comes first because the loop indexes both texts by a's
// length, and for two empty names it keeps either text from being read.
bool sameIgnoringCase(const iString& a, const iString& b) {
    if (a.length() != b.length()) return false;
    const char* x = a.text();
    const char* y = b.text();
    for (size_t i = 0; i < size_t(a.length()); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

// The list owns its entries: they must have come from new, and pointers a caller kept from an
// earlier answer dangle once the list is filled again.
template <class T>
void emptyList(std::vector<T*>* list) {
    for (T* entry : *list) delete entry;
    list->clear();
}

// What a caller gets to see of a record; the session password is not among the fields passed on.
tSession describe(const tNetSession& s) {
    return tSession(s.fName, s.fHandle, s.fFlags, s.fMaxPlayers, s.fPlayerCount, s.fData, s.fDataLength);
}

}  // namespace

// Runs the library from inside an operation until done() holds or ms have passed. The operations
// here call it with fMutex held, so the handlers and the wait hook run under that lock. Handlers
// may remove sessions and players meanwhile, so callers keep handles or ids across a wait and look
// the pointers up again.
bool tNetImp::waitFor(const std::function<bool()>& done, uint32_t ms) {
    uint32_t start = sysTicks();
    for (;;) {
        // Tested before the clock, so a condition that already holds succeeds even with ms at 0.
        if (done()) return true;
        if (sysTicks() - start >= ms) return false;
        mService(0);
        // An answer handled by this very service call returns at once instead of after another
        // sleep.
        if (done()) return true;
        sysSleep(1);
        runWaitHook();
    }
}

// Sends a query, drops stale records, then lists what is known at that moment. Answers are not
// matched to the query: they refresh the records, and one that comes too late for this call can
// show up in the next.
int32_t tNetImp::enumerate(const iString& appName, int32_t version, uint32_t flags, std::vector<tSession*>* list,
                           int32_t wait) {
    if (!activeTransport()) return kNetNotOpen;
    if (fConnectionMode == 0 && appName.length() == 0) return kNoApplication;
    // Without a free stream no query goes out, but the records already known are still pruned and
    // listed.
    if (tNetStream* s = popStream()) {
        s->mWriteInt8(kNetSessionQuery).mWriteInt64(fMachineId).mWriteString(appName).mWriteInt32(version).mWriteInt32(flags);
        if (fConnectionMode == 0) {
            s->fAddress.fKind = kAddressBroadcast;
            sendMessage(0, s);
        } else {
            s->fAddress = fServerAddress;
            sendMessage(1, s);
        }
    }
    // With wait at 0 the caller is not held up, and the list mostly reflects answers to earlier
    // queries.
    mService(wait ? kEnumerateWaitMs : 0);
    // Known sessions of the asked kind that no answer refreshed lately are gone.
    uint32_t now = sysTicks();
    // The scan starts afresh after each removal, because removeSession changes the container being
    // walked. Only the kind just asked for is pruned: a query for games says nothing about lobbies
    // that have been silent.
    for (bool again = true; again;) {
        again = false;
        for (auto& known : fKnownSessions)
            if ((known->fFlags >> 24) == (flags >> 24) && now - known->fLastHeard > kStaleSessionMs) {
                removeSession(known.get());
                again = true;
                break;
            }
    }
    // A null list is allowed: the query and the pruning have been done by then.
    if (!list) return kNetOk;
    emptyList(list);
    // The filter passes a session that has at least one of the attributes asked for: with two bits
    // set in filter, a session carrying just one of them is listed. No attribute bits means no
    // filtering.
    uint32_t kind = flags & kSessionKindMask, filter = flags & kSessionAttributeMask;
    for (const auto* sessions : {&fSessions, &fKnownSessions})
        for (const auto& t : *sessions) {
            // An empty name matches every application and version 0 every version; a lobby is
            // never turned down for its version.
            if (appName.length() && !sameString(appName, t->fAppName)) continue;
            if (version != 0 && version != t->fAppVersion && !(t->fFlags & kSessionLobby)) continue;
            if (!(t->fFlags & kind)) continue;
            if (filter && !(t->fFlags & filter)) continue;
            // The entry belongs to the caller's list and is deleted by emptyList on the next call
            // with that list.
            list->push_back(new tSession(describe(*t)));
        }
    return kNetOk;
}

// Creates in three waits on the network: the request goes to the serving side, its reply sets
// fJoinReplied, fJoinResult and fJoinedHandle, and enterWhenListed then waits for the members
// before entering.
int32_t tNetImp::create(const iString& name, uint32_t flags, const iString& password, int32_t maxPlayers,
                        const uint8_t* data, int32_t length) {
    if (name.length() == 0) return kNetBadArgument;
    if (!activeTransport()) return kNetNotOpen;
    if (fConnectionMode == 0 && fAppName.length() == 0) return kNoApplication;
    // Cleared before the request is sent, so that a reply to an earlier create or join is not
    // taken for this one's.
    fJoinReplied = 0;
    if (length > kSessionDataSize) return kTooLong;
    // Null data or a negative length means no data. The upper limit was tested on the length as
    // given, so a length that is too big fails even with null data.
    if (!data || length < 0) length = 0;
    tNetStream* request = popStream();
    if (!request) return kNetTooFewStreams;
    request->mWriteInt8(kNetCreateRequest).mWriteInt64(fPlayer->fUniqueId).mWriteString(fPlayer->fName).mWriteString(fPlayer->fInfo);
    request->mWriteInt32(fPlayer->fInfoA).mWriteInt32(fPlayer->fInfoB).mWriteString(fAppName).mWriteInt32(fAppVersion);
    request->mWriteString(name).mWriteInt32(flags).mWriteString(password).mWriteInt16(maxPlayers);
    // The length is written even when it is 0, so the message has the same fields with or without
    // data.
    request->mWriteInt32(length);
    if (length > 0) request->mWriteBytes(data, length);
    // The writes above are not checked one by one; a failure in any of them shows here. The
    // wrapper's bytes must fit beside the contents, and a total of exactly kCapacity still passes.
    if (request->mFailed() || request->mPosition() + kWrapperBytes > tNetStream::kCapacity) {
        pushStream(request);  // it would not fit a message: nothing is sent
        return kTooLong;
    }
    // Handle of the record registered below, 0 when there is none. A handle is kept rather than
    // the pointer because the record can go away during the wait.
    int32_t pending = 0;
    if (fConnectionMode == 1) {
        // The record that the server's reply binds.
        auto* record = new tNetSession;
        record->fAddress.fKind = kAddressHost;
        record->fName = name;
        record->fMaxPlayers = uint16_t(maxPlayers);
        record->fAppName = fAppName;
        record->fAppVersion = fAppVersion;
        if (length > 0) std::memcpy(record->fData, data, size_t(length));
        record->fDataLength = uint16_t(length);
        record->fFlags = flags;
        record->fSessionPassword = password;
        record->fUniqueId = fPlayer->fUniqueId;
        record->fNetId = -1;  // not found as someone else's session while it is registered
        tNetSession* t = registerSession(record);
        if (!t) {
            // The request has not been handed to sendMessage yet, so it must go back to the pool
            // here.
            pushStream(request);
            return kNetNoObject;
        }
        // From here 0 marks the record as not yet bound to a session of the server; dropPending
        // relies on it.
        t->fNetId = 0;
        pending = t->fHandle;
    }
    fRequestAddress = fServerAddress;
    request->fAddress = fServerAddress;
    request->fTo = 0;
    request->fFrom = 0;
    sendMessage(2, request);
    // Removes the provisional record only while its fNetId is still 0. Once a reply has given it a
    // number it stands for a real session and stays.
    auto dropPending = [&] {
        if (tNetSession* t = pending ? findSessionByHandle(pending) : nullptr)
            if (t->fNetId == 0) removeSession(t);
    };
    if (!waitFor([&] { return fJoinReplied != 0; }, kReplyWaitMs)) {
        dropPending();
        return kNoReply;
    }
    if (fJoinResult != kNetOk) {
        dropPending();  // refused: the record of a session that does not exist goes
        return fJoinResult;
    }
    // The handle comes from the reply, not from pending: in mode 0 no record was registered above,
    // so the reply is the only source.
    int32_t handle = fJoinedHandle;
    tNetSession* t = findSessionByHandle(handle);
    if (!t) return kNetBadAddressKind;
    // Holds a tick count, the moment from which mGetTimeSinceHeard measures.
    t->fClockOffset = int32_t(sysTicks());
    return enterWhenListed(handle);
}

// Last stage of both create and join. The wait also ends when the session disappears, so a
// successful wait does not prove that it exists; the second lookup tells the two apart.
int32_t tNetImp::enterWhenListed(int32_t handle) {
    // The member list's records are resent for about 18 s: a list not complete by then
    // never will be, and the half-entered session is left again.
    if (!waitFor([&] { tNetSession* x = findSessionByHandle(handle); return !x || x->fMembersComplete; },
                 kMemberListWaitMs) ||
        !findSessionByHandle(handle)) {
        abandonSession(handle);
        return kNoReply;
    }
    return enterSession(handle);
}

// Leaves without waiting for an answer. A session served by this machine needs no notice, and
// without a free stream the record is still removed.
void tNetImp::abandonSession(int32_t handle) {
    tNetSession* t = findSessionByHandle(handle);
    if (!t) return;
    if (!t->fServedHere && fPlayer) {
        if (tNetStream* s = popStream()) {
            s->mWriteInt8(kNetLeaveNotice).mWriteInt32(t->fNetId).mWriteInt64(fPlayer->fUniqueId).mWriteInt32(fPlayer->fId);
            s->fAddress = t->fAddress;
            sendMessage(2, s);
        }
    }
    // Looked up again, as the pointer taken before sendMessage may no longer be valid.
    if ((t = findSessionByHandle(handle))) removeSession(t);
}

// Joins a session this machine already has a record of, normally from an enumeration; value goes
// into the request unchanged.
int32_t tNetImp::join(int32_t handle, int32_t value, const iString& password) {
    tNetSession* t = findSessionByHandle(handle);
    if (!t) return kNoSuchSession;
    if (!activeTransport()) return kNetNotOpen;
    setServerPlayer(t->fUniqueId, t->fAddress);
    // setServerPlayer can change the records, so the session is fetched again before its fields
    // are read.
    if (!(t = findSessionByHandle(handle))) return kNoSuchSession;
    fJoinReplied = 0;
    tNetStream* request = popStream();
    if (!request) return kNetTooFewStreams;
    request->mWriteInt8(kNetJoinRequest).mWriteInt64(fPlayer->fUniqueId).mWriteString(fPlayer->fName).mWriteInt32(value);
    request->mWriteString(fPlayer->fInfo).mWriteInt32(fPlayer->fInfoA).mWriteInt32(fPlayer->fInfoB);
    request->mWriteString(fAppName).mWriteInt32(fAppVersion).mWriteString(t->fName).mWriteInt32(t->fNetId);
    request->mWriteString(password);
    if (request->mFailed() || request->mPosition() + kWrapperBytes > tNetStream::kCapacity) {
        pushStream(request);
        return kTooLong;
    }
    fRequestAddress = t->fAddress;
    request->fAddress = t->fAddress;
    request->fTo = 0;
    request->fFrom = 0;
    sendMessage(2, request);
    // Unlike create, nothing was registered for this request, so a timeout or refusal leaves the
    // known record as it was.
    if (!waitFor([&] { return fJoinReplied != 0; }, kReplyWaitMs)) return kNoReply;
    if (fJoinResult != kNetOk) return fJoinResult;
    return enterWhenListed(fJoinedHandle);
}

// True when no open channel to a fellow member still holds unacknowledged messages. Local members,
// members without a channel and channels not open are passed over, so they cannot hold up a leave.
// A session that is gone counts as delivered, which ends the wait.
bool tNetImp::sentInSessionDelivered(int32_t handle) const {
    const tNetSession* t = findSessionByHandle(handle);
    if (!t) return true;
    for (const tNetPlayer* m : t->fMembers) {
        if (m->fIsLocal || m->fChannel == kNoChannel) continue;
        const tSequencedData* c = channelAt(m->fChannel);
        if (c && c->fState == kChannelOpen && !c->fSendQueue.empty()) return false;
    }
    return true;
}

// Leaves in order: let sent messages arrive, hand over the host role if needed, send the notice
// and await its answer, then remove the record. The waits are bounded and their timeouts do not
// stop the leaving.
int32_t tNetImp::leave(uint32_t kind, int32_t playerId) {
    if (kind != kSessionLobby && kind != kSessionGame) return kNetBadAddressKind;
    tNetSession* t = kind == kSessionLobby ? fCurrentLobby : fCurrentSession;
    if (!t) return kNetNoSession;
    tNetPlayer* member = findMember(t, playerId);
    if (!member) return kNetNoSuchPlayer;
    int32_t handle = t->fHandle;
    int64_t uniqueId = member->fUniqueId;
    // What this machine sent its fellow members in order reaches them before it goes: a
    // message lost on the way is sent again only while its channel lives, and the last ones
    // (a player's leaving of the game among them) would be lost with the channel.
    waitFor([&] { return sentInSessionDelivered(handle); }, kReplyWaitMs);
    if (!(t = findSessionByHandle(handle)) || !(member = findMember(t, playerId))) return kNetNoSession;
    // A host who is alone has nobody to hand over to and goes straight to the leave notice.
    if (kind == kSessionGame && member->fIsHost && t->fMembers.size() > 1) {
        // Read before handOverHost, which may change the session.
        bool endsWithHost = t->fFlags & kSessionEndsWithHost;
        tNetPlayer* next = NextHost(t);
        handOverHost(t, member);
        // With no new host to come there is no condition to wait for, so the library is simply
        // serviced for a fixed time.
        if (endsWithHost || !next) {
            mService(kSessionEndWaitMs);
        } else {
            // Done when the player is no longer marked host or its record is gone; it is found by
            // unique id because the pointer may not outlast the wait.
            waitFor([&] {
                tNetPlayer* p = findPlayerByUniqueId(uniqueId);
                return !p || !p->fIsHost;
            }, kHostHandOverWaitMs);
        }
        t = findSessionByHandle(handle);
        member = t ? findMember(t, playerId) : nullptr;
        // The member was already taken out during the hand-over, so no notice is due; only a
        // leftover record has to go.
        if (!member) {
            if (t) removeSession(t);
            return kNetOk;
        }
    }
    fLeaveReplied = 0;
    if (tNetStream* s = popStream()) {
        s->mWriteInt8(kNetLeaveNotice).mWriteInt32(t->fNetId).mWriteInt64(member->fUniqueId).mWriteInt32(member->fId);
        fRequestAddress = t->fAddress;
        s->fAddress = t->fAddress;
        sendMessage(2, s);
    }
    bool replied = waitFor([&] { return fLeaveReplied != 0; }, kReplyWaitMs);
    // The record goes whether or not the answer came, so after kNoLeaveReply this machine is out
    // of the session all the same.
    if ((t = findSessionByHandle(handle))) removeSession(t);
    return replied ? fLeaveResult : kNoLeaveReply;
}

// The tNet operations.

int32_t tNetImp::mEnumerateLobbies(int32_t flags, std::vector<tSession*>* list, int32_t wait) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    // Masking keeps the caller's flags to attributes, so the kind is set by the operation called
    // and not by the argument. The create and session variants do the same.
    return enumerate(fAppName, fAppVersion, (uint32_t(flags) & kSessionAttributeMask) | kSessionLobby, list, wait);
}

int32_t tNetImp::mCreateLobby(const iString& name, int32_t flags, const iString& password, int32_t maxPlayers) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    // A lobby is created without session data, hence the null pointer and length 0.
    return create(name, (uint32_t(flags) & kSessionAttributeMask) | kSessionLobby, password, maxPlayers, nullptr, 0);
}

int32_t tNetImp::mJoinLobby(int32_t handle, int32_t value, const iString& password) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return join(handle, value, password);
}

// Answers 1 whatever it is given and touches no state, so it takes no lock.
int32_t tNetImp::mReserved8(int32_t, int32_t) { return 1; }

int32_t tNetImp::mLeaveLobby(int32_t playerId) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return leave(kSessionLobby, playerId);
}

int32_t tNetImp::mEnumerateSessions(int32_t flags, std::vector<tSession*>* list, int32_t wait) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return enumerate(fAppName, fAppVersion, (uint32_t(flags) & kSessionAttributeMask) | kSessionGame, list, wait);
}

int32_t tNetImp::mCreateSession(const iString& name, int32_t flags, const iString& password, int32_t maxPlayers,
                                const uint8_t* data, int32_t length) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return create(name, (uint32_t(flags) & kSessionAttributeMask) | kSessionGame, password, maxPlayers, data, length);
}

int32_t tNetImp::mJoinSession(int32_t handle, int32_t value, const iString& password) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    // The same path as mJoinLobby: the handle alone selects the session.
    return join(handle, value, password);
}

// Only the host may call this. The new values are built in a separate record, compared field by
// field with the current one, and sent out only if something other than the password differs.
int32_t tNetImp::mUpdateSession(int32_t flags, const iString& password, int32_t maxPlayers, const uint8_t* data,
                                int32_t length) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (!activeTransport()) return kNetNotOpen;
    tNetSession* t = fCurrentSession;
    if (!t) return kNetNoSession;
    if (!fPlayer->fIsHost) return kNotHost;
    if (length > kSessionDataSize) return kTooLong;
    if (!data || length < 0) length = 0;
    // The new description is checked to fit a message before anything changes.
    tNetSession next;
    next.fName = t->fName;
    next.fAppName = t->fAppName;
    next.fAppVersion = t->fAppVersion;
    next.fUniqueId = t->fUniqueId;
    next.fNetId = t->fNetId;
    next.fPlayerCount = t->fPlayerCount;
    next.fMaxPlayers = uint16_t(maxPlayers);
    // The kind stays as created, while the attributes are replaced rather than merged: one left
    // out of flags is switched off.
    next.fFlags = (t->fFlags & kSessionKindMask) | (uint32_t(flags) & kSessionAttributeMask);
    if (length > 0) std::memcpy(next.fData, data, size_t(length));
    next.fDataLength = uint16_t(length);
    // Built only to see whether it fits, then returned to the pool unsent; on failure the session
    // is still unchanged.
    if (tNetStream* probe = makeSessionDescription(t->fUniqueId, next)) pushStream(probe);
    else return kTooLong;
    bool changed = false;
    if (t->fMaxPlayers != next.fMaxPlayers) {
        t->fMaxPlayers = next.fMaxPlayers;
        changed = true;
    }
    if (t->fFlags != next.fFlags) {
        t->fFlags = next.fFlags;
        changed = true;
    }
    // Does not set changed, so an update of the password alone ends with kNetOk and no message.
    if (!sameString(t->fSessionPassword, password)) t->fSessionPassword = password;  // not told to anyone
    // Contents are compared only when the lengths agree: 3 bytes against 5 count as changed
    // without looking at them.
    if (t->fDataLength != next.fDataLength || std::memcmp(t->fData, next.fData, next.fDataLength) != 0) {
        // Cleared first so that a shorter block leaves nothing of the old one behind: 3 bytes over
        // 8 would otherwise keep the last 5.
        std::memset(t->fData, 0, sizeof t->fData);
        std::memcpy(t->fData, next.fData, next.fDataLength);
        t->fDataLength = next.fDataLength;
        changed = true;
    }
    if (!changed) return kNetOk;
    if (fConnectionMode == 0) {
        // This machine serves the session: the members hear of it from here (the server's
        // own merge of the description would find nothing changed).
        sendDescriptionToMembers(*t);
        return kNetOk;
    }
    tNetStream* s = makeSessionDescription(t->fUniqueId, *t);
    if (!s) return kTooLong;
    s->fAddress = fServerAddress;
    s->fTo = 0;
    s->fFrom = fPlayer->fId;
    s->fSession = t->fHandle;
    // The result is that of sending; no answer from the server is awaited, and the local record
    // already has the new values.
    return sendMessage(2, s);
}

int32_t tNetImp::mLeaveSession(int32_t playerId) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return leave(kSessionGame, playerId);
}

// Handle 0 means the current game session, and an unknown handle falls back to it as well.
int32_t tNetImp::mGetTimeSinceHeard(int32_t handle, int32_t* ms) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (handle == 0 && !fCurrentSession) return kNetNoSession;
    tNetSession* t = handle ? findSessionByHandle(handle) : nullptr;
    if (!t) t = fCurrentSession;
    if (!t) return kNetNoSession;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 0x20, or 32 ms.
    if (ms) *ms = int32_t(sysTicks() - uint32_t(t->fClockOffset));
    return kNetOk;
}

int32_t tNetImp::mGetCurrentSessionId(int32_t kind, int32_t* handle) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    tNetSession* t = nullptr;
    if (uint32_t(kind) == kSessionLobby) t = fCurrentLobby;
    else if (uint32_t(kind) == kSessionGame) t = fCurrentSession;
    else return kNetBadArgument;
    if (!t) return kNetNoSession;
    // A null handle is allowed, which makes the call a plain test for being in a session of that
    // kind.
    if (handle) *handle = t->fHandle;
    return kNetOk;
}

int32_t tNetImp::mGetSessionInfo(int32_t handle, tSession* session) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    tNetSession* t = findSessionByHandle(handle);
    // No fallback to the current session here, unlike mGetTimeSinceHeard.
    if (!t || !session) return kNetBadArgument;
    *session = describe(*t);
    return kNetOk;
}

int32_t tNetImp::mEnumeratePlayers(int32_t handle, int32_t, std::vector<tPlayer*>* list, int32_t) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (!activeTransport()) return kNetNotOpen;
    // Only handle 0 stands for the current session; an unknown handle is an error. The two unnamed
    // parameters are ignored.
    tNetSession* t = handle == 0 && fCurrentSession ? fCurrentSession : findSessionByHandle(handle);
    if (!t) return kNoSuchSession;
    if (!list) return kNetOk;
    emptyList(list);
    // The caller owns these copies, as with the session lists.
    for (const tNetPlayer* m : t->fMembers) list->push_back(new tPlayer(*m));
    return kNetOk;
}

int32_t tNetImp::mFindPlayerInSession(int32_t handle, const iString& name) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    tNetSession* t = handle ? findSessionByHandle(handle) : nullptr;
    if (!t) t = fCurrentSession;
    if (!t) return kNone;
    for (const tNetPlayer* m : t->fMembers)
        if (sameString(m->fName, name)) return m->fId;
    return kNone;
}

// Searches every player record, in a session or not; the first match wins.
int32_t tNetImp::mFindPlayer(const iString& name) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    for (const auto& p : fPlayers)
        if (sameString(p->fName, name)) return p->fId;
    return kNone;
}

int32_t tNetImp::mGetMyPlayerId() {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return fPlayer ? fPlayer->fId : kNone;
}

int32_t tNetImp::mGetCounts(int32_t* players, int32_t* lobbies, int32_t* games) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    // The totals leave out two player records and one game: 5 entries in fPlayers are reported as
    // 3, an fGameCount of 4 as 3.
    if (players) *players = int32_t(fPlayers.size()) - 2;
    if (lobbies) *lobbies = fLobbyCount;
    if (games) *games = fGameCount - 1;
    return kNetOk;
}

// Tells the remote members, the kicked player included, with a leave notice in that player's name,
// and only then removes it here, while its record and address are still needed for sending.
int32_t tNetImp::mKickPlayer(const iString& name) {
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    tNetPlayer* kicked = nullptr;
    // The loop does not stop at a match, so of several names differing only in case the last one
    // is kicked. Names of kKickNameLimit characters or more never match.
    for (const auto& p : fPlayers)
        if (size_t(p->fName.length()) < kKickNameLimit && sameIgnoringCase(p->fName, name)) kicked = p.get();
    if (!kicked) return kNetBadArgument;
    int64_t uniqueId = kicked->fUniqueId;
    int32_t playerId = kicked->fId;
    fKickedIds.insert(uniqueId);  // its later joins and creates are refused here
    tNetSession* t = kicked->fSessionHandle != kNoSession ? findSessionByHandle(kicked->fSessionHandle) : nullptr;
    if (t) {
        int32_t handle = t->fHandle, netId = t->fNetId;
        // Ids are collected first because sending may alter fMembers or free a player while the
        // list is being walked.
        std::vector<int64_t> members;
        for (const tNetPlayer* m : t->fMembers)
            if (!m->fIsLocal) members.push_back(m->fUniqueId);  // this machine removes it itself below
        for (int64_t id : members) {
            tNetPlayer* m = findPlayerByUniqueId(id);
            tNetStream* s = m ? popStream() : nullptr;
            // A member that has gone, or a lack of streams, skips just this notice; the others are
            // still tried.
            if (!s) continue;
            s->mWriteInt8(kNetLeaveNotice).mWriteInt32(netId).mWriteInt64(uniqueId).mWriteInt32(playerId);
            s->fAddress = m->fAddress;
            sendMessage(1, s);
        }
        t = findSessionByHandle(handle);
        tNetPlayer* p = findPlayerByUniqueId(uniqueId);
        if (t && p) removeMember(t, p, kNetPlayerKicked);
        return kNetOk;
    }
    // Outside a session only the player itself is told, with 0 in place of a session number.
    if (tNetStream* s = popStream()) {
        s->mWriteInt8(kNetLeaveNotice).mWriteInt32(0).mWriteInt64(uniqueId).mWriteInt32(playerId);
        s->fAddress = kicked->fAddress;
        sendMessage(1, s);
    }
    // Its record is kept and marked, since there is no membership to remove.
    if ((kicked = findPlayerByUniqueId(uniqueId))) kicked->fIsKicked = 1;
    return kNetOk;
}
