// The network object's records: players and sessions with their ids, membership, forgetting
// players, and choosing and taking over the host of a session.
#include "net/netentity.h"

#include <algorithm>
#include <cstring>

#include "net/netimp.h"
#include "net/netstatus.h"
#include "net/transport.h"
#include "platform/systime.h"

// Keeps the lists of players and sessions and tells the game's callback what changes in them.
// Player records are owned by fPlayers and session records by fSessions (entered) or
// fKnownSessions (heard of), while member lists, fServerPlayer and the current session and lobby
// hold bare pointers into them. A record must therefore leave those places before it is destroyed.
// Sessions come in through registerSession, move across in enterSession and end in removeSession;
// players come in through registerPlayer or addMember and go through removeMember and
// forgetPlayer. Callbacks and sends can change the lists, so code that goes on afterwards looks
// its records up again by handle or unique id.
tNetEntity::~tNetEntity() = default;

tSession::tSession(const iString& name, int32_t handle, uint32_t flags, int32_t maxPlayers, int32_t playerCount,
                   const uint8_t* data, int32_t length)
    : fName(name), fHandle(handle), fFlags(flags), fMaxPlayers(int16_t(maxPlayers)), fPlayerCount(int16_t(playerCount)) {
    // Data longer than kSessionDataSize is left out whole, not cut short; registerSession, in
    // contrast, clamps the length.
    if (data && length > 0 && length <= kSessionDataSize) {
        std::memcpy(fData, data, size_t(length));
        fDataLength = int16_t(length);
    }
}

tPlayer::tPlayer(const tNetPlayer& p)
    : fName(p.fName), fId(p.fId), fIsHost(p.fIsHost), fSessionHandle(p.fSessionHandle), fInfo(p.fInfo),
      fInfoA(p.fInfoA), fInfoB(p.fInfoB) {
    // An IPv4 socket address: family 2 (low byte first), port, address, in network order.
    if (p.fAddress.fKind == kAddressExplicit && p.fAddress.fArea[0] == 2 && p.fAddress.fArea[1] == 0) {
        // Port and address are copied as they stand, with no byte swap: port 8080 arrives as bytes
        // 0x1F 0x90, and a reader on a little-endian machine has to swap them to get the number.
        std::memcpy(&fPort, p.fAddress.fArea + 2, 2);
        std::memcpy(&fIpAddress, p.fAddress.fArea + 4, 4);
    }
}

// Picks the member after the host in list order, wrapping at the end: with three members and the
// host at index 2, (2 + 1) % 3 gives index 0. The departing host must still be listed with its
// flag set, otherwise there is no place to count from and the result is null. A sole member is
// returned even when it is the host itself, so callers compare the result with the one leaving.
tNetPlayer* NextHost(const tNetSession* session) {
    const auto& m = session->fMembers;
    if (m.empty()) return nullptr;
    if (m.size() == 1) return m[0];
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]->fIsHost) return m[(i + 1) % m.size()];
    return nullptr;
}

// The result is a bare pointer that the caller owns until registerPlayer or addMember takes it;
// the record is in no list yet. Id 0 asks registerPlayer to assign one if the player turns out to
// be new.
tNetPlayer* tNetImp::newPlayer(int32_t id, int64_t uniqueId, const iString& name, const iString& info,
                               int32_t infoA, int32_t infoB, const tNetAddress& address) {
    auto* p = new tNetPlayer;
    p->fId = id;
    p->fUniqueId = uniqueId;
    p->heard(name, info, infoA, infoB, sysTicks());
    p->fAddress = address;
    return p;
}

int32_t tNetImp::newPlayerId() {
    // Ids run 1 to 16383; a full round without a free one refuses the record.
    for (int32_t tries = 0; tries < kMaxEntityId; ++tries) {
        // The search goes on from the last id given, so a freed id is not reused at once. After 5,
        // with 6 taken, the result is 7; after 16383 it starts again at 1, which keeps 0 free to
        // mean "no id".
        fNextPlayerId = fNextPlayerId >= kMaxEntityId ? 1 : fNextPlayerId + 1;
        if (!findPlayerById(fNextPlayerId)) return fNextPlayerId;
    }
    return 0;
}

int32_t tNetImp::newSessionHandle() {
    for (int32_t tries = 0; tries < kMaxEntityId; ++tries) {
        fNextSessionHandle = fNextSessionHandle >= kMaxEntityId ? 1 : fNextSessionHandle + 1;
        // Both session lists are searched, so a handle stays unique when a session moves from
        // known to entered.
        if (!findSessionByHandle(fNextSessionHandle)) return fNextSessionHandle;
    }
    return 0;
}

tNetPlayer* tNetImp::findPlayerById(int32_t id) const {
    for (const auto& p : fPlayers)
        if (p->fId == id) return p.get();
    return nullptr;
}

tNetPlayer* tNetImp::findPlayerByUniqueId(int64_t uniqueId) const {
    for (const auto& p : fPlayers)
        if (p->fUniqueId == uniqueId) return p.get();
    return nullptr;
}

tNetPlayer* tNetImp::findPlayerByAddress(const tNetAddress& address) const {
    // Null when no server player is set, so callers have to check even for this kind.
    if (address.fKind == kAddressHost) return fServerPlayer;
    if (address.fKind != kAddressExplicit) return nullptr;
    for (const auto& p : fPlayers)
        if (p->fAddress == address) return p.get();
    return nullptr;
}

tNetPlayer* tNetImp::findMember(tNetSession* session, int32_t id) const {
    // A null session means the current session; the current lobby is not tried.
    if (!session) session = fCurrentSession;
    if (!session) return nullptr;
    for (tNetPlayer* m : session->fMembers)
        if (m->fId == id) return m;
    return nullptr;
}

// Compares pointers only, over entered and known sessions alike. forgetPlayer relies on this to
// keep a record that a member list still points to.
bool tNetImp::isMember(const tNetPlayer* player) const {
    for (const auto* list : {&fSessions, &fKnownSessions})
        for (const auto& s : *list)
            if (std::find(s->fMembers.begin(), s->fMembers.end(), player) != s->fMembers.end()) return true;
    return false;
}

void tNetImp::reportPlayerEvent(int32_t event, const tNetPlayer& player) {
    // Event 0 lets removeMember take a player out silently.
    if (!fCallback || event == 0) return;
    // The game gets a description built on the stack, so the pointer it receives is good only
    // during the call.
    tPlayer description(player);
    fCallback->mOnPlayerEvent(event, &description);
}

void tNetImp::reportSessionEvent(int32_t event, const tNetSession& session) {
    if (fCallback) fCallback->mOnSessionEvent(event, session.fName, int32_t(session.fFlags), session.fHandle);
}

// Takes ownership of the record in every case. If the unique id is already known, its fields are
// copied over and the passed record is deleted, so callers must go on with the returned pointer.
// Null means the player table is full or no id was free.
tNetPlayer* tNetImp::registerPlayer(tNetPlayer* player, bool mayMoveAddress) {
    std::unique_ptr<tNetPlayer> record(player);
    tNetPlayer* known = findPlayerByUniqueId(record->fUniqueId);
    if (known) {
        // A record without an id must not wipe out the one the known player already has.
        if (record->fId != 0) known->fId = record->fId;
        known->fName = record->fName;
        known->fInfo = record->fInfo;
        known->fInfoA = record->fInfoA;
        known->fInfoB = record->fInfoB;
        known->fIsHost = record->fIsHost;
        // A record made from a message keeps the sender's address; the known player moves
        // there only when that is where it speaks from, or the serving side says so.
        if (known->fAddress.fKind != kAddressLocal && (mayMoveAddress || known->fAddress.fKind == kAddressNone))
            known->fAddress = record->fAddress;
    } else {
        if (fPlayers.size() >= kMaxKnownPlayers) {
            ++fDrops.poolLow;
            return nullptr;
        }
        if (record->fId == 0 && (record->fId = newPlayerId()) == 0) {
            ++fDrops.poolLow;
            return nullptr;
        }
        // Moving the unique_ptr into the list does not move the player itself, so this pointer,
        // like those in the member lists, stays valid when fPlayers grows.
        known = record.get();
        fPlayers.push_back(std::move(record));
    }
    known->fLastHeard = sysTicks();
    return known;
}

// Takes ownership of the record, as registerPlayer does. A player who is already a member only has
// its last-heard time renewed: no second entry, no count and no event.
tNetPlayer* tNetImp::addMember(tNetSession* session, tNetPlayer* player, bool mayMoveAddress) {
    std::unique_ptr<tNetPlayer> record(player);
    for (tNetPlayer* m : session->fMembers)
        if (m->fUniqueId == record->fUniqueId) {
            m->fLastHeard = sysTicks();
            return m;
        }
    tNetPlayer* p = registerPlayer(record.release(), mayMoveAddress);
    if (!p) return nullptr;
    p->fSessionHandle = session->fHandle;
    // Only a player known beforehand can still have id 0 here, since registerPlayer numbers new
    // ones.
    if (fConnectionMode == 0 && p->fId == 0) p->fId = newPlayerId();
    // Keeps members sorted by id, the order NextHost walks: with 3, 7 and 9 listed, id 5 goes in
    // before 7. The unsigned comparison puts negative ids last.
    auto at = std::find_if(session->fMembers.begin(), session->fMembers.end(),
                           [&](tNetPlayer* m) { return uint32_t(m->fId) > uint32_t(p->fId); });
    session->fMembers.insert(at, p);
    session->fPlayerCount = uint16_t(session->fPlayerCount + 1);
    reportPlayerEvent(kNetPlayerJoined, *p);
    return p;
}

// Both pointers may be dead on return: the player can be forgotten, and the session can be removed
// with its last member.
int32_t tNetImp::removeMember(tNetSession* session, tNetPlayer* player, int32_t event) {
    auto& m = session->fMembers;
    auto at = std::find(m.begin(), m.end(), player);
    if (at == m.end()) return kNetNoSuchPlayer;
    // Reported while the player is still listed, so the game can still find it among the members.
    reportPlayerEvent(event, *player);
    // The callback may have changed the lists: look again.
    at = std::find(m.begin(), m.end(), player);
    if (at == m.end()) return kNetOk;
    m.erase(at);
    session->fPlayerCount = uint16_t(session->fPlayerCount - 1);
    // Must come before forgetPlayer, which refuses a player that still carries a session handle.
    player->fSessionHandle = kNoSession;
    // A lobby server keeps its client, and the client's channel, after the client leaves a
    // channel or game: the client goes on with that channel (its next request is numbered on
    // from the last). The client's goodbye or its silence lets it go.
    if (!player->fIsLocal && !fServesClients) forgetPlayer(player->fUniqueId);
    if (session->fServedHere && m.empty() && !(session->fFlags & kSessionOutlivesMembers)) {
        reportSessionEvent(kNetSessionEnded, *session);
        removeSession(session);
    }
    return kNetOk;
}

int32_t tNetImp::forgetPlayer(int64_t uniqueId) {
    auto at = std::find_if(fPlayers.begin(), fPlayers.end(), [&](const std::unique_ptr<tNetPlayer>& p) {
        return p->fUniqueId == uniqueId && p->fSessionHandle == kNoSession;
    });
    // A player still listed by some session stays: forgetting it would leave the list
    // pointing at nothing.
    if (at == fPlayers.end() || isMember(at->get()) || at->get() == fPlayer) return kNetBadAddressKind;
    tNetPlayer* p = at->get();
    // Cleared before the record is destroyed, because findPlayerByAddress hands this pointer out
    // without a check.
    if (fServerPlayer == p) fServerPlayer = nullptr;
    if (p->fChannel != kNoChannel) freeChannel(p->fChannel);
    p->fChannel = kNoChannel;
    fPlayers.erase(at);
    return kNetOk;
}

// An empty name, a zero or a null address matches anything, so only the criteria given narrow the
// search. The first match wins, and entered sessions come before known ones.
tNetSession* tNetImp::findSession(const iString& appName, int32_t version, const iString& name, int32_t netId,
                                  int32_t handle, const tNetAddress* address) const {
    for (const auto* list : {&fSessions, &fKnownSessions})
        for (const auto& s : *list) {
            if (appName.length() && !sameString(appName, s->fAppName)) continue;
            if (version && version != s->fAppVersion) continue;
            if (name.length() && !sameString(name, s->fName)) continue;
            if (netId && netId != s->fNetId) continue;
            if (handle && handle != s->fHandle) continue;
            if (address) {
                // Kinds first: the connected host and this machine match only themselves;
                // explicit addresses match when they are the same address.
                if (address->fKind != s->fAddress.fKind) continue;
                if (address->fKind == kAddressExplicit && !(*address == s->fAddress)) continue;
            }
            return s.get();
        }
    return nullptr;
}

tNetSession* tNetImp::findSessionByHandle(int32_t handle) const {
    for (const auto* list : {&fSessions, &fKnownSessions})
        for (const auto& s : *list)
            if (s->fHandle == handle) return s.get();
    return nullptr;
}

tNetSession* tNetImp::findSessionByNetId(int32_t netId) const {
    for (const auto* list : {&fSessions, &fKnownSessions})
        for (const auto& s : *list)
            if (s->fNetId == netId) return s.get();
    return nullptr;
}

tNetSession* tNetImp::findSessionByOwner(int64_t uniqueId, int32_t netId) const {
    for (const auto* list : {&fSessions, &fKnownSessions})
        for (const auto& s : *list)
            if (s->fUniqueId == uniqueId && s->fNetId == netId) return s.get();
    return nullptr;
}

void tNetImp::setServerPlayer(int64_t uniqueId, const tNetAddress& address) {
    // Naming the same server again changes nothing and sends no second greeting.
    if (fServerPlayer && fServerPlayer->fUniqueId == uniqueId) return;
    // Id 0 leaves the numbering to registerPlayer; the true lets a server that is already known
    // move to the new address.
    tNetPlayer* p = registerPlayer(newPlayer(0, uniqueId, iString("_server_"), iString(), 0, 0, address), true);
    if (!p || p == fPlayer) return;  // this machine is never its own server player
    fServerPlayer = p;
    if (fPlayer && fPlayer->fChannel != kNoChannel) {
        freeChannel(fPlayer->fChannel);
        fPlayer->fChannel = kNoChannel;
    }
    p->fNextPing = sysTicks() + 1000;
    tNetStream* s = popStream();
    if (!s) return;
    s->mWriteInt8(kNetServerGreeting).mWriteInt64(fMachineId);
    s->fAddress = p->fAddress;  // the server player itself, also while there is no lobby server
    s->fTo = 0;
    s->fFrom = 0;
    sendMessage(2, s);
}

// Takes ownership of the record and either refreshes the matching session or files a new one under
// fKnownSessions. The result can be null: no handle was free, or the session went away during the
// callback.
tNetSession* tNetImp::registerSession(tNetSession* record) {
    std::unique_ptr<tNetSession> r(record);
    uint32_t now = sysTicks();
    // The handle is passed as 0 because handles are given out locally and the new record has none
    // to compare yet.
    tNetSession* found = findSession(r->fAppName, r->fAppVersion, r->fName, r->fNetId, 0, nullptr);
    if (found) {
        found->fLastHeard = now;
        bool changed = false;
        if (found->fMaxPlayers != r->fMaxPlayers) {
            found->fMaxPlayers = r->fMaxPlayers;
            changed = true;
        }
        if (found->fFlags != r->fFlags) {
            found->fFlags = r->fFlags;
            changed = true;
        }
        if (found->fDataLength != r->fDataLength ||
            std::memcmp(found->fData, r->fData, std::min<size_t>(r->fDataLength, kSessionDataSize)) != 0) {
            // Clearing first leaves nothing of a longer earlier block: when 10 bytes give way to
            // 4, bytes 4 to 9 become zero.
            std::memset(found->fData, 0, sizeof found->fData);
            found->fDataLength = std::min<uint16_t>(r->fDataLength, kSessionDataSize);
            std::memcpy(found->fData, r->fData, found->fDataLength);
            changed = true;
        }
        if (changed) {
            int32_t handle = found->fHandle;
            reportSessionEvent(kNetSessionChanged, *found);
            found = findSessionByHandle(handle);  // the game's callback may have left it
            if (found && found->fServedHere) sendDescriptionToMembers(*found);
        }
        return found;
    }
    r->fLastHeard = now;
    if ((r->fHandle = newSessionHandle()) == 0) return nullptr;
    fKnownSessions.push_back(std::move(r));
    return fKnownSessions.back().get();
}

int32_t tNetImp::enterSession(int32_t handle) {
    // The lobby flag is tested first, so a session with both flags counts as a lobby;
    // removeSession tests in the same order, which keeps the counts matched.
    auto place = [&](tNetSession* s, bool counted) {
        if (s->fFlags & kSessionLobby) {
            fCurrentLobby = s;
            if (counted) ++fLobbyCount;
        } else if (s->fFlags & kSessionGame) {
            fCurrentSession = s;
            if (counted) ++fGameCount;
        } else {
            return kNetBadAddressKind;
        }
        return kNetOk;
    };
    // Entering a session again only makes it current; counting it twice would leave the count too
    // high after its single removal.
    for (const auto& s : fSessions)
        if (s->fHandle == handle) return place(s.get(), false);
    auto at = std::find_if(fKnownSessions.begin(), fKnownSessions.end(),
                           [&](const std::unique_ptr<tNetSession>& s) { return s->fHandle == handle; });
    if (at == fKnownSessions.end()) return kNetBadAddressKind;
    fSessions.push_back(std::move(*at));
    fKnownSessions.erase(at);
    tNetSession* s = fSessions.back().get();
    // From here the count follows the members actually listed, not the announced number: a session
    // announced with 12 players and none listed starts at 0, and addMember counts up from there.
    s->fPlayerCount = uint16_t(s->fMembers.size());
    return place(s, true);
}

void tNetImp::removeSession(tNetSession* session) {
    if (fConnectionMode == 0 || fConnectionMode == 1) {
        std::vector<tNetPlayer*> members;
        // The list is emptied before the loop, because forgetPlayer keeps any player that isMember
        // still finds in a session.
        members.swap(session->fMembers);
        for (tNetPlayer* m : members) {
            // Out of this session it belongs to none, so forgetting can drop it.
            if (m->fSessionHandle == session->fHandle) m->fSessionHandle = kNoSession;
            if (!m->fIsLocal) forgetPlayer(m->fUniqueId);
        }
    }
    if (fConnectionMode == 0 && fPlayer && fPlayer->fChannel != kNoChannel) {
        freeChannel(fPlayer->fChannel);
        fPlayer->fChannel = kNoChannel;
    }
    // The bare pointers go first, since erasing from the list destroys the session.
    if (fCurrentSession == session) fCurrentSession = nullptr;
    if (fCurrentLobby == session) fCurrentLobby = nullptr;
    auto erase = [&](std::vector<std::unique_ptr<tNetSession>>& list) {
        auto at = std::find_if(list.begin(), list.end(),
                               [&](const std::unique_ptr<tNetSession>& s) { return s.get() == session; });
        if (at == list.end()) return false;
        list.erase(at);
        return true;
    };
    // Read now, because the session no longer exists once erase has succeeded.
    bool lobby = session->fFlags & kSessionLobby, game = session->fFlags & kSessionGame;
    // Only entered sessions were counted, so the counts go down only when the session is found in
    // fSessions.
    if (erase(fSessions)) {
        if (lobby) --fLobbyCount;
        else if (game) --fGameCount;
    } else {
        erase(fKnownSessions);
    }
}

/** Sends message 72 with the event on the sequenced channel to every member that is not
 *  local, except `gone`. Members are named by unique id and found again for each send: a
 *  send may run service passes. */
void tNetImp::sendSessionNotice(tNetSession* session, int32_t event, tNetPlayer* gone) {
    int32_t handle = session->fHandle;
    std::vector<int64_t> ids;
    for (tNetPlayer* m : session->fMembers)
        if (!m->fIsLocal && m != gone) ids.push_back(m->fUniqueId);
    for (int64_t id : ids) {
        // Found again by handle for each member; if the session is gone, m becomes null and the
        // remaining ids are skipped.
        session = findSessionByHandle(handle);
        tNetPlayer* m = session ? findPlayerByUniqueId(id) : nullptr;
        if (!m || std::find(session->fMembers.begin(), session->fMembers.end(), m) == session->fMembers.end()) continue;
        tNetStream* s = popStream();
        if (!s) return;
        s->mWriteInt8(kNetSessionNotice).mWriteInt16(event).mWriteInt64(session->fUniqueId);
        s->mWriteInt32(session->fNetId).mWriteInt32(fPlayer->fId);
        s->fTo = m->fId;
        s->fFrom = fPlayer->fId;
        s->fSession = handle;
        sendMessage(2, s);
    }
}

// Call this while the leaving host is still in the member list, since NextHost counts from its
// place.
void tNetImp::handOverHost(tNetSession* session, tNetPlayer* leaving) {
    if (session->fFlags & kSessionEndsWithHost) {
        int32_t handle = session->fHandle;
        // Only the host notifies the other members; each machine that gets here still reports the
        // end to its own game below.
        if (fPlayer->fIsHost) sendSessionNotice(session, kNetSessionEnded, leaving);
        if ((session = findSessionByHandle(handle))) reportSessionEvent(kNetSessionEnded, *session);
        return;
    }
    tNetPlayer* next = NextHost(session);
    // When the leaving player is the only member, NextHost returns that same player, and there is
    // nobody to hand over to.
    if (!next || next == leaving) return;
    if (next->fIsLocal) {
        takeOverHost(session, leaving);
        return;
    }
    // The successor is on another machine, so it is asked to take over; no host flag changes here.
    tNetStream* s = popStream();
    if (!s) return;
    s->mWriteInt8(kNetHostRequest).mWriteInt64(session->fUniqueId).mWriteInt32(session->fNetId).mWriteInt32(fPlayer->fId);
    s->fAddress = next->fAddress;
    sendMessage(1, s);
}

void tNetImp::takeOverHost(tNetSession* session, tNetPlayer* gone) {
    // A repeated request does nothing once this machine is the host.
    if (fPlayer->fIsHost) return;
    int32_t handle = session->fHandle;
    if (fConnectionMode == 0) {
        // Marks the session as served from here, so removeMember ends it when its last member
        // goes, unless its flags let it outlive them, and registerSession passes changes on to the
        // members.
        session->fServedHere = 1;
        session->fAddress.fKind = kAddressLocal;
    }
    // NextHost stops at the first host flag it meets, so an old one left on a remote member would
    // give the wrong successor later.
    for (tNetPlayer* m : session->fMembers)
        if (!m->fIsLocal) m->fIsHost = 0;
    sendSessionNotice(session, kNetHostChanged, gone);  // the one that is gone cannot hear it
    // The sends above may have removed the session; in that case the host flag stays unset and
    // nothing is reported.
    if (!(session = findSessionByHandle(handle))) return;
    if (fConnectionMode == 1 && fServerPlayer) {
        if (tNetStream* s = popStream()) {
            s->mWriteInt8(kNetSessionNotice).mWriteInt16(kNetHostChanged).mWriteInt64(session->fUniqueId);
            s->mWriteInt32(session->fNetId).mWriteInt32(fPlayer->fId);
            s->fAddress = fServerPlayer->fAddress;
            sendMessage(1, s);
        }
    }
    // Set before the report, so the game's callback already sees this player as host.
    fPlayer->fIsHost = 1;
    reportSessionEvent(kNetHostChanged, *session);
}
