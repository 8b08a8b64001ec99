// The send path of the network object: unreliable, reliable (message 21, acknowledged by 22)
// and sequenced delivery (message 23 on a per-player channel, acknowledged by 24), the
// flush that sends and resends queued messages, opening channels (16 and 17), and the user
// messages that carry the game's data to tNet::mReceive.
#include "net/netsend.h"

#include <algorithm>
#include <cstring>

#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/systime.h"

namespace {

constexpr int32_t kReliableTries = 11;   // ten sends, then the message has run out
constexpr int32_t kBroadcastTries = 2;   // one send
constexpr uint32_t kBroadcastLingerMs = 250;
constexpr uint32_t kResendStepMs = 1000;
/** A crossing open request (the peer's own 16, sent before ours reached it) can arrive this
 *  long after this machine's 16: as long as that 16 is resent, and a margin. */
constexpr uint32_t kCrossingSpanMs = 20000;

bool due(uint32_t now, uint32_t when) { return when == 0 || int32_t(now - when) > 0; }

/** From the next number due to n, round the 256 numbers: -64 to -1 behind, else 0 to 191. */
int32_t aheadOf(uint8_t expected, uint8_t n) {
    int32_t ahead = uint8_t(n - expected);
    return ahead >= 256 - 64 ? ahead - 256 : ahead;
}

}  // namespace

tSequencedData::~tSequencedData() {
    reset();
    if (fPending) fPool.push(fPending);
    fPending = nullptr;
}

int32_t tSequencedData::distance(uint8_t a, uint8_t b) const {
    int32_t d = int32_t(b) - int32_t(a);
    return d < -64 ? d + 256 : d;
}

void tSequencedData::reset() {
    fExpected = 0;
    fNextSend = 0;
    for (tNetStream* s : fHeld) fPool.push(s);
    for (tNetStream* s : fSendQueue) fPool.push(s);
    fHeld.clear();
    fSendQueue.clear();
}

void tSequencedData::release() {
    reset();
    if (fPending) fPool.push(fPending);
    fPending = nullptr;
    fState = kChannelFree;
    fPeer = nullptr;
    fPeerIndex = 0xFFFF;
    fOpenedByUs = false;
    fOpenSequence = -1;
    fAcceptPending = false;
}

void terminateText(uint8_t* area, int32_t* length) {
    if (*length >= tNetStream::kCapacity) {
        *length = tNetStream::kCapacity;
        area[tNetStream::kCapacity - 1] = 0;
    } else {
        area[(*length)++] = 0;
    }
}

tSequencedData* tNetImp::channelAt(uint16_t index) const {
    return index < fChannels.size() ? fChannels[index].get() : nullptr;
}

void tNetImp::freeChannel(uint16_t index) {
    if (tSequencedData* c = channelAt(index)) c->release();
}

uint16_t tNetImp::openSequencedChannel() {
    for (auto& c : fChannels)
        if (c->fState == kChannelFree) {
            c->release();
            c->fState = kChannelAllocated;
            return c->fIndex;
        }
    if (fChannels.size() >= kNoChannel) return kNoChannel;
    fChannels.push_back(std::make_unique<tSequencedData>(*fStreamPool, uint16_t(fChannels.size())));
    return fChannels.back()->fIndex;
}

int32_t tNetImp::sendMessage(int32_t delivery, tNetStream* s) {
    if (s->fAddress.fKind == kAddressNone) {
        tNetPlayer* m = findMember(findSessionByHandle(s->fSession), s->fTo);
        if (!m || !s->fSession) {
            pushStream(s);
            return kNetNoSuchPlayer;
        }
        s->fAddress = m->fAddress;
    }
    uint8_t kind = s->fAddress.fKind;
    if (kind == kAddressLocal || (kind == kAddressHost && fConnectionMode != 1)) {
        // This machine serves itself: the message is handled here and now.
        tNetAddress from = s->fAddress;
        DispatchNetMessage(from, s->mData(), s->mPosition());
        pushStream(s);
        return kNetOk;
    }
    int32_t result = kNetOk;
    switch (delivery) {
        case 0:
            if (kind == kAddressBroadcast) {
                s->fSequence = 0;
                s->fTriesLeft = kBroadcastTries;
                s->fDueTime = 0;
                sendQueue.push_back(s);
                return kNetOk;
            }
            if (tNetTransport* t = activeTransport()) t->mSend(s->fAddress, s->mData(), s->mPosition());
            break;
        case 1: {
            tNetStream* r = popStream();
            if (!r) {
                result = kNetNoObject;
                break;
            }
            r->mWriteInt8(kNetReliable).mWriteInt32(fReliableSequence).mWriteBytes(s->mData(), s->mPosition());
            if (r->mFailed()) {  // no room for the wrapper: the message was too long to send
                pushStream(r);
                result = kNetBadArgument;
                break;
            }
            r->fAddress = s->fAddress;
            r->fSequence = fReliableSequence;
            r->fTriesLeft = kReliableTries;
            r->fDueTime = 0;
            sendQueue.push_back(r);
            fReliableSequence = fReliableSequence == INT32_MAX ? 1 : fReliableSequence + 1;
            break;
        }
        case 2:
            return sendSequenced(s);
        default:
            result = kNetBadArgument;
            break;
    }
    pushStream(s);
    return result;
}

int32_t tNetImp::sendSequenced(tNetStream* s) {
    tNetSession* session = findSessionByHandle(s->fSession);
    tNetPlayer* peer = s->fTo ? findMember(session, s->fTo) : fServerPlayer;
    tNetPlayer* opener = s->fFrom ? findMember(session, s->fFrom) : fPlayer;
    if ((s->fTo && !session) || (s->fFrom && !session)) peer = nullptr;
    if (!peer || !opener) {
        pushStream(s);
        return kNetNoSuchPlayer;
    }
    if (peer->fChannel == kNoChannel) {
        uint16_t index = openSequencedChannel();
        if (index == kNoChannel) {
            pushStream(s);
            return kNetNoObject;
        }
        peer->fChannel = index;
        channelAt(index)->fPeer = peer;
    }
    tSequencedData* c = channelAt(peer->fChannel);
    if (c->fState != kChannelAllocated) return send(c, s);

    tNetStream* request = popStream();
    if (!request) {
        pushStream(s);
        return kNetNoObject;
    }
    uint32_t start = sysTicks();
    c->fState = kChannelOpening;
    c->fOpenedByUs = true;
    c->fOpenRequestTime = start;
    request->mWriteInt8(kNetChannelOpen).mWriteInt64(opener->fUniqueId).mWriteString(opener->fName).mWriteString(opener->fInfo);
    request->mWriteInt32(opener->fInfoA).mWriteInt32(opener->fInfoB).mWriteInt16(uint32_t(c->fIndex));
    request->fAddress = s->fAddress;
    c->fPending = s;
    sendMessage(1, request);
    // Inside a service pass nothing can arrive while waiting: the message goes when the
    // peer's 17 does.
    if (fInService) return kNetOk;
    for (;;) {
        if (c->fState == kChannelOpen) return kNetOk;  // the 17 handler sent it
        if (c->fPending != s) return kNetNoSuchPlayer;  // the channel was given up meanwhile
        if (sysTicks() - start >= kOpenWaitMs) {
            c->fPending = nullptr;
            pushStream(s);
            return kNetNotAccepted;
        }
        mService(0);
        if (c->fState == kChannelOpen) return kNetOk;
        sysSleep(1);
        runWaitHook();
    }
}

int32_t tNetImp::send(tSequencedData* c, tNetStream* s) {
    int32_t result = kNetOk;
    if (c->fState == kChannelOpening) result = kNetBusy;
    else if (c->fState != kChannelOpen) result = kNetNoSuchPlayer;
    else if (!c->fSendQueue.empty() &&
             (int32_t(c->fSendQueue.size()) >= kChannelWindow ||
              c->distance(uint8_t(c->fSendQueue.front()->fChannelSequence), c->fNextSend) >= kChannelWindow))
        result = kNetBusy;
    if (result != kNetOk) {
        pushStream(s);
        return result;
    }
    tNetStream* r = popStream();
    if (!r) {
        pushStream(s);
        return kNetNoObject;
    }
    r->mWriteInt8(kNetSequenced).mWriteInt16(uint32_t(c->fPeerIndex)).mWriteInt8(uint32_t(c->fNextSend));
    r->mWriteBytes(s->mData(), s->mPosition());
    if (r->mFailed()) {
        pushStream(r);
        pushStream(s);
        return kNetBadArgument;
    }
    r->fAddress = s->fAddress;
    r->fChannelSequence = c->fNextSend;
    r->fDueTime = 0;
    r->fTriesLeft = kReliableTries;
    c->fSendQueue.push_back(r);
    c->fNextSend = uint8_t(c->fNextSend + 1);
    pushStream(s);
    return kNetOk;
}

int32_t tNetImp::flushSendQueue(std::deque<tNetStream*>& q, tNetAddress* lost, bool* ranOut) {
    *ranOut = false;
    tNetTransport* t = activeTransport();
    if (!t || q.empty()) return 0;
    uint32_t now = sysTicks();
    for (size_t i = 0; i < q.size(); ++i) {
        tNetStream* m = q[i];
        if (!due(now, m->fDueTime)) continue;
        if (--m->fTriesLeft <= 0) {
            q.erase(q.begin() + std::ptrdiff_t(i));
            if (&q == &sendQueue) fLostReliable.push_back(m->fSequence);
            *lost = m->fAddress;
            *ranOut = true;
            pushStream(m);
            return 1;  // the rest waits for the next flush
        }
        t->mSend(m->fAddress, m->mData(), m->mPosition());
        if (m->fAddress.fKind == kAddressBroadcast) {
            m->fDueTime = now + kBroadcastLingerMs;
        } else {
            int32_t steps = std::clamp(10 - m->fTriesLeft, 1, 2);
            m->fDueTime = now + kResendStepMs * uint32_t(steps);
        }
        if (m->fDueTime == 0) m->fDueTime = 1;  // 0 means "at the next flush"
    }
    return 1;
}

void tNetImp::flushAll() {
    tNetAddress lost;
    bool ranOut = false;
    flushSendQueue(sendQueue, &lost, &ranOut);
    if (ranOut) reportOutOfTries(lost, nullptr);
    for (size_t i = 0; i < fChannels.size(); ++i) {
        tSequencedData* c = fChannels[i].get();
        if (c->fState != kChannelOpen) continue;
        flushSendQueue(c->fSendQueue, &lost, &ranOut);
        if (ranOut) reportOutOfTries(lost, c);
    }
}

void tNetImp::reportOutOfTries(const tNetAddress& address, tSequencedData* channel) {
    if (!channel && address.fKind == kAddressBroadcast) return;  // a broadcast is sent once
    ++fDrops.outOfTries;
    tNetPlayer* p = channel ? channel->fPeer : findPlayerByAddress(address);
    if (!p || p == fPlayer) return;  // to no known player: dropped, counted
    losePlayer(p->fUniqueId);
}

// kNetReliable: the reliable wrapper.
void tNetImp::onReliable(tNetStream& s, const tNetAddress& sender) {
    int32_t sequence = 0;
    s.mReadInt32(sequence);
    int32_t innerLength = s.mRemaining();
    if (s.mFailed() || innerLength <= 0) {
        ++fDrops.truncated;
        return;
    }
    if (freeStreams() < kInboundMargin) {
        ++fDrops.poolLow;  // not acknowledged: the sender tries again
        return;
    }
    const uint8_t* inner = s.mData() + s.mPosition();
    if (tNetStream* ack = popStream()) {
        ack->mWriteInt8(kNetReliableAck).mWriteInt32(sequence);
        sendPlain(ack, sender);
    }
    if (seenRecently(sender, sequence, inner, innerLength, sysTicks())) {
        ++fDrops.duplicate;
        return;
    }
    int32_t outer = fInnerSequence;
    fInnerSequence = sequence;
    DispatchNetMessage(sender, inner, innerLength);
    fInnerSequence = outer;
}

bool tNetImp::seenRecently(const tNetAddress& sender, int32_t sequence, const uint8_t* inner, int32_t length,
                           uint32_t now) {
    while (!fRepeatOrder.empty() &&
           (now - fRepeatOrder.front().first > kRepeatMemoryMs || fRepeatOrder.size() > kRepeatMemoryMax)) {
        fRepeats.erase(fRepeatOrder.front().second);
        fRepeatOrder.pop_front();
    }
    uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (int32_t i = 0; i < length; ++i) digest = (digest ^ inner[i]) * 1099511628211ull;
    RepeatKey key;
    std::get<0>(key)[0] = sender.fKind;
    std::get<0>(key)[1] = sender.fLength;
    std::memcpy(std::get<0>(key).data() + 2, sender.fArea, sizeof sender.fArea);
    std::get<1>(key) = sequence;
    std::get<2>(key) = digest;
    if (fRepeats.count(key)) return true;
    fRepeats.emplace(key, now);
    fRepeatOrder.emplace_back(now, key);
    return false;
}

// kNetReliableAck: a reliable message was received.
void tNetImp::onReliableAck(tNetStream& s, const tNetAddress& sender) {
    int32_t sequence = 0;
    s.mReadInt32(sequence);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    bool numberKnown = false;
    for (auto it = sendQueue.begin(); it != sendQueue.end(); ++it) {
        tNetStream* m = *it;
        if (m->fAddress.fKind == kAddressBroadcast || m->fSequence != sequence) continue;
        numberKnown = true;
        bool sameAddress = m->fAddress == sender ||
                           (m->fAddress.fKind == kAddressHost && fServerPlayer && isFrom(fServerPlayer, sender));
        if (!sameAddress) continue;
        sendQueue.erase(it);
        pushStream(m);
        return;
    }
    if (numberKnown) ++fDrops.wrongSender;  // only the address the message went to answers it
}

// kNetSequenced: sequenced data.
void tNetImp::onSequenced(tNetStream& s, const tNetAddress& sender) {
    uint16_t index = 0;
    uint8_t number = 0;
    s.mReadInt16(index).mReadInt8(number);
    int32_t innerLength = s.mRemaining();
    if (s.mFailed() || innerLength <= 0) {
        ++fDrops.truncated;
        return;
    }
    tSequencedData* c = channelAt(index);
    if (!c || (c->fState != kChannelOpen && c->fState != kChannelOpening)) return;
    if (!c->fPeer || !isFrom(c->fPeer, sender)) {
        ++fDrops.wrongSender;
        return;
    }
    if (freeStreams() < kInboundMargin) {
        ++fDrops.poolLow;  // not acknowledged: the peer sends it again
        return;
    }
    const uint8_t* inner = s.mData() + s.mPosition();
    // How far the number lies ahead of the next one due, counted round the 256 numbers, so
    // that a repeat of a message delivered just before the numbers wrapped still counts as
    // behind (and is acknowledged again) rather than as far ahead.
    int32_t d = aheadOf(c->fExpected, number);
    if (d > kChannelWindow) return;  // too far ahead: not acknowledged either
    auto acknowledge = [&] {
        if (tNetStream* ack = popStream()) {
            ack->mWriteInt8(kNetSequencedAck).mWriteInt16(uint32_t(c->fPeerIndex)).mWriteInt8(uint32_t(number));
            sendPlain(ack, sender);
        }
    };
    bool ackedNow = c->fState == kChannelOpen && c->fPeerIndex != 0xFFFF;
    if (ackedNow) acknowledge();
    if (d < 0) {
        ++fDrops.duplicate;
        return;
    }
    if (d > 0) {
        auto at = c->fHeld.begin();
        for (; at != c->fHeld.end(); ++at) {
            uint8_t held = uint8_t((*at)->fChannelSequence);
            if (held == number) {
                ++fDrops.duplicate;
                return;
            }
            if (aheadOf(c->fExpected, held) > d) break;
        }
        tNetStream* keep = popStream();
        if (!keep) return;
        keep->mWriteBytes(inner, innerLength);
        keep->fChannelSequence = number;
        keep->fAddress = sender;
        c->fHeld.insert(at, keep);
        return;
    }
    tNetPlayer* peer = c->fPeer;
    DispatchNetMessage(sender, inner, innerLength);
    // The handler may have given the channel up, or opened it anew: deliver only while it
    // still belongs to the same peer.
    if (c->fPeer != peer || c->fState == kChannelFree) return;
    c->fExpected = uint8_t(c->fExpected + 1);
    while (!c->fHeld.empty() && uint8_t(c->fHeld.front()->fChannelSequence) == c->fExpected) {
        tNetStream* next = c->fHeld.front();
        c->fHeld.pop_front();
        tNetAddress from = next->fAddress;
        DispatchNetMessage(from, next->mData(), next->mPosition());
        pushStream(next);
        if (c->fPeer != peer || c->fState == kChannelFree) return;
        c->fExpected = uint8_t(c->fExpected + 1);
    }
    if (!ackedNow && c->fState == kChannelOpen && c->fPeerIndex != 0xFFFF) acknowledge();
}

// kNetSequencedAck: a sequenced message was received.
void tNetImp::onSequencedAck(tNetStream& s, const tNetAddress& sender) {
    uint16_t index = 0;
    uint8_t number = 0;
    s.mReadInt16(index).mReadInt8(number);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tSequencedData* c = channelAt(index);
    if (!c || c->fState == kChannelFree) return;
    if (!c->fPeer || !isFrom(c->fPeer, sender)) {
        ++fDrops.wrongSender;
        return;
    }
    for (auto it = c->fSendQueue.begin(); it != c->fSendQueue.end(); ++it)
        if (uint8_t((*it)->fChannelSequence) == number) {
            pushStream(*it);
            c->fSendQueue.erase(it);
            if (c->fAcceptPending && number == 0) c->fAcceptPending = false;  // our 17 arrived
            return;
        }
}

// kNetChannelOpen: a peer opens a channel to this machine.
void tNetImp::onChannelOpen(tNetStream& s, const tNetAddress& sender) {
    int64_t uniqueId = 0;
    iString name, info;
    int32_t infoA = 0, infoB = 0;
    uint16_t peerIndex = 0;
    s.mReadInt64(uniqueId).mReadString(name).mReadString(info).mReadInt32(infoA).mReadInt32(infoB);
    s.mReadInt16(peerIndex);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    uint32_t now = sysTicks();
    tNetPlayer* p = findPlayerByUniqueId(uniqueId);
    if (p) {
        // A known player's address moves only while it belongs to no session: a session
        // member (and this machine, and the lobby server) is reached where it is known.
        if (!(p->fAddress == sender)) {
            if (p->fIsLocal || p == fServerPlayer || isMember(p) || p->fAddress.fKind == kAddressLocal) {
                ++fDrops.wrongSender;
                return;
            }
            p->fAddress = sender;
        }
        p->heard(name, info, infoA, infoB, now);
    } else {
        if (freeStreams() < fPoolReserve) {
            ++fDrops.poolLow;
            return;
        }
        p = registerPlayer(newPlayer(0, uniqueId, name, info, infoA, infoB, sender));
        if (!p) return;
    }
    tSequencedData* c = p->fChannel != kNoChannel ? channelAt(p->fChannel) : nullptr;
    if (c && c->fState == kChannelOpen && c->fPeer == p && c->fPeerIndex == peerIndex) {
        // The channel is live: a repeat of the request it was opened by, or the peer's own
        // request that crossed ours, changes nothing. A fresh request (the peer gave its
        // side up) resets it below.
        bool repeat = c->fAcceptPending || (fInnerSequence >= 0 && fInnerSequence == c->fOpenSequence);
        bool crossing = c->fOpenedByUs && now - c->fOpenRequestTime < kCrossingSpanMs;
        if (repeat || crossing) {
            ++fDrops.duplicate;
            return;
        }
    }
    if (!c) {
        uint16_t index = openSequencedChannel();
        if (index == kNoChannel) return;
        p->fChannel = index;
        c = channelAt(index);
    }
    c->reset();
    c->fPeerIndex = peerIndex;
    c->fState = kChannelOpen;
    c->fPeer = p;
    c->fOpenedByUs = false;
    c->fOpenRequestTime = now;
    c->fOpenSequence = fInnerSequence;
    tNetStream* pending = c->fPending;  // both sides opened at once: ours goes after the 17
    c->fPending = nullptr;
    tNetStream* accept = popStream();
    if (accept) {
        accept->mWriteInt8(kNetChannelAccept).mWriteInt16(uint32_t(peerIndex)).mWriteInt16(uint32_t(c->fIndex));
        accept->fAddress = sender;
        if (send(c, accept) == kNetOk) c->fAcceptPending = true;
    }
    if (pending) {
        pending->fAddress = sender;
        send(c, pending);
    }
}

// kNetChannelAccept: the peer accepted a channel this machine asked for.
void tNetImp::onChannelAccept(tNetStream& s, const tNetAddress& sender) {
    uint16_t ours = 0, theirs = 0;
    s.mReadInt16(ours).mReadInt16(theirs);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    tSequencedData* c = channelAt(ours);
    if (!c || c->fState != kChannelOpening) return;
    if (!c->fPeer || !isFrom(c->fPeer, sender)) {
        ++fDrops.wrongSender;
        return;
    }
    c->fState = kChannelOpen;
    c->fPeerIndex = theirs;
    if (tNetStream* pending = c->fPending) {
        c->fPending = nullptr;
        send(c, pending);
    }
}

// User data of kinds 0 to 4: the game's data.
void tNetImp::onUserMessage(int32_t type, tNetStream& s, const tNetAddress& sender) {
    int32_t kind = type == kNetUserKind0 ? 0 : type - kNetUserKind1 + 1;
    int32_t netId = 0, to = 0, from = 0;
    s.mReadInt32(netId).mReadInt32(to).mReadInt32(from);
    if (s.mFailed()) {
        ++fDrops.truncated;
        return;
    }
    uint8_t area[tNetStream::kCapacity];
    int32_t length = std::min(s.mRemaining(), tNetStream::kCapacity);
    s.mReadBytes(area, length);
    if (kind == 1 || kind == 2 || kind == 4) terminateText(area, &length);
    bool local = sender.fKind == kAddressLocal || sender.fKind == kAddressHost;
    bool viaServer = fServerPlayer && isFrom(fServerPlayer, sender);
    tNetSession* session = nullptr;
    tNetPlayer* member = nullptr;
    if (kind == 4) {
        if (!local && !viaServer && !findPlayerByAddress(sender)) {
            ++fDrops.wrongSender;
            return;
        }
    } else {
        session = findSessionByNetId(netId);
        if (!session) return;
        member = findMember(session, from);
        if (!local && !viaServer && !(member && isFrom(member, sender))) {
            ++fDrops.wrongSender;
            return;
        }
    }
    tNetStream* q = popStream();
    if (!q) return;
    q->mWriteBytes(area, length);
    q->fKind = kind;
    q->fTo = to;
    q->fSession = session ? session->fHandle : 0;
    q->fFrom = session ? from : 0;
    fReceiveQueue.push_back(q);
    if (member) member->fLastHeard = sysTicks();
}
