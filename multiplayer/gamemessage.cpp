// The game messages' writer and reader, the staging and receive buffers, the send path with
// its per-player queues, and the receive.
#include "multiplayer/gamemessage.h"

#include <algorithm>
#include <cstring>

#include "multiplayer/remoteplay.h"
#include "net/net.h"
#include "net/netstatus.h"

// Builds outgoing messages in one shared staging buffer and takes incoming ones into another. A
// message is a type byte, a 16-bit id, a 16-bit payload length and the payload, low bytes first.
// Sending needs a fixed order: RMT_BeginMessage, writes through the writer it returns,
// RMT_FinishMessage, then RMT_SendMessage. What the library is too busy to take waits in a queue
// per addressee, which later sends flush first, so each addressee's messages keep their order.
uint8_t gOutMessage[kGameMessageStaging] = {};
// The extra byte holds the NUL that RMT_ReceiveMessage puts after the longest message.
uint8_t gInMessage[kGameMessageMax + 1] = {};
int32_t gInLength = 0;
GameMessageDrops gMessageDrops;

// A value that does not fit writes nothing, leaves the position alone and sets fOverflow. Only the
// low 8 bits are kept: 300 is written as 44.
void MessageWriter::u8(uint32_t v) {
    if (fPos + 1 > fCapacity) { fOverflow = true; return; }
    fArea[fPos++] = uint8_t(v);
}

// Both bytes are written or neither. 0x1234 goes out as 34 12, whatever the machine's own byte
// order.
void MessageWriter::i16(int32_t v) {
    if (fPos + 2 > fCapacity) { fOverflow = true; return; }
    fArea[fPos++] = uint8_t(v);
    fArea[fPos++] = uint8_t(uint32_t(v) >> 8);
}

void MessageWriter::i32(int32_t v) {
    if (fPos + 4 > fCapacity) { fOverflow = true; return; }
    for (int i = 0; i < 4; ++i) fArea[fPos++] = uint8_t(uint32_t(v) >> (8 * i));
}

void MessageWriter::bytes(const void* data, size_t n) {
    if (fPos + n > fCapacity) { fOverflow = true; return; }
    if (n) std::memcpy(fArea + fPos, data, n);
    fPos += n;
}

// Failure sticks: after one read past the end, every later read fails too and gives 0 or false. A
// caller can therefore read a whole message and test once. The position is moved by the caller,
// not here.
bool MessageReader::take(size_t n) {
    if (fFailed || fPos + n > fLength) {
        fFailed = true;
        return false;
    }
    return true;
}

uint8_t MessageReader::u8() {
    if (!take(1)) return 0;
    return fArea[fPos++];
}

int16_t MessageReader::i16() {
    if (!take(2)) return 0;
    // The cast brings back the sign: FF FF is first 65535 and then -1.
    const int16_t v = int16_t(fArea[fPos] | (fArea[fPos + 1] << 8));
    fPos += 2;
    return v;
}

int32_t MessageReader::i32() {
    if (!take(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(fArea[fPos + size_t(i)]) << (8 * i);
    fPos += 4;
    return int32_t(v);
}

bool MessageReader::bytes(void* out, size_t n) {
    // On failure out is left untouched, so it holds whatever the caller put there.
    if (!take(n)) return false;
    if (n) std::memcpy(out, fArea + fPos, n);
    fPos += n;
    return true;
}

void MessageReader::skip(size_t n) {
    if (take(n)) fPos += n;
}

// The length is written as 0 for now, since the payload is not known yet. The returned writer
// covers only the area behind the header, so its position is the payload's size.
MessageWriter RMT_BeginMessage(int type, int id) {
    MessageWriter header(gOutMessage, kGameMessageHeader);
    header.u8(uint32_t(type));
    header.i16(id);
    header.i16(0);
    return MessageWriter(gOutMessage + kGameMessageHeader, kGameMessageMax - kGameMessageHeader);
}

void RMT_FinishMessage(const MessageWriter& payload) {
    // The length sits at offset 3, after the type byte and the two id bytes.
    MessageWriter length(gOutMessage + 3, 2);
    length.i16(int32_t(payload.position()));
}

namespace {

int32_t stagedLength() {
    MessageReader r(gOutMessage + 3, 2);
    // The reader returns a signed value; the cast makes a stored 40000 read as 40000 and not as
    // -25536. The cap then keeps the total within kGameMessageMax.
    const int32_t n = uint16_t(r.i16());
    return std::min(n, kGameMessageMax - kGameMessageHeader) + kGameMessageHeader;
}

/** Sends one copy; a busy library queues it, any other refusal drops it (counted). */
void sendOne(int32_t handle, int32_t to, int32_t from, const uint8_t* data, int32_t length) {
    RemotePlayState& rp = gOurCallback;
    auto queue = rp.outgoingQueue.find(to);
    if (queue != rp.outgoingQueue.end() && !queue->second.empty()) {
        // Older messages to him still wait: this one goes behind them.
        RMT_QueueMessage(handle, to, from, 2, 0, data, length);
        return;
    }
    const int32_t r = theNet->mSend(0, 2, handle, to, from, data, length);
    if (r == kNetBusy) RMT_QueueMessage(handle, to, from, 2, 0, data, length);
    else if (r != kNetOk) ++gMessageDrops.sendRefused;
}

}  // namespace

// Sends the staged message to a player id or to one of the special destinations. Inside the
// function 0 stands for everyone and -1 for everyone but the sender; kToTeamBase + 2 becomes the
// player id held for team index 2.
void RMT_SendMessage(int16_t destination) {
    RemotePlayState& rp = gOurCallback;
    if (!theNet) return;
    int32_t from = rp.myPlayerId;
    if (from == kNoPlayer) from = theNet->mGetMyPlayerId();
    int32_t to = destination;
    if (destination == kToOthers) to = -1;
    else if (destination == kToEveryone) to = 0;
    else if (destination >= kToTeamBase && destination <= kToTeamBase + 5)
        to = rp.teamPlayerIds[size_t(destination - kToTeamBase)];
    // An address that comes out as kNoPlayer is treated as 0, the same as kToEveryone.
    if (to == kNoPlayer) to = 0;
    RMT_FlushQueue();
    const int32_t length = stagedLength();
    // A copy: a message handled during a send may stage another one.
    uint8_t data[kGameMessageStaging];
    std::memcpy(data, gOutMessage, size_t(length));
    // Outside a session one send goes to the lobby, with 0 or -1 passed on to the library. Within
    // a session a group is split into one send per player, so that a busy line to one of them
    // queues only his copy.
    if (rp.session == 0) {
        sendOne(rp.lobby, to, from, data, length);
        return;
    }
    if (to != 0 && to != -1) {
        sendOne(rp.session, to, from, data, length);
        return;
    }
    // The list is copied because a message handled during a send may change it.
    const std::vector<tPlayer> players = rp.players;
    for (const tPlayer& p : players) {
        // Only -1 leaves the sender out; with 0 he gets his own copy as well.
        if (to == -1 && p.fId == from) continue;
        sendOne(rp.session, p.fId, from, data, length);
    }
}

void RMT_SendSimpleMessage(int type, int id, int value) {
    MessageWriter w = RMT_BeginMessage(type, id);
    w.u8(uint32_t(value));
    RMT_FinishMessage(w);
    // A kMsgSlotTaken message comes back to the sender too; other types go only to the others.
    RMT_SendMessage(type == kMsgSlotTaken ? kToEveryone : kToOthers);
}

bool RMT_QueueMessage(int32_t handle, int32_t to, int32_t from, int32_t mode, int32_t kind, const uint8_t* data,
                      int32_t length) {
    OutgoingEntry e;
    e.kind = kind;
    e.mode = mode;
    e.to = to;
    e.from = from;
    e.handle = handle;
    // The entry keeps its own copy of the bytes, so the caller's buffer may be reused at once.
    if (length > 0) e.bytes.assign(data, data + length);
    gOurCallback.outgoingQueue[to].push_back(std::move(e));
    return true;
}

void RMT_FlushQueue() {
    if (!theNet) return;
    OutgoingQueues& queues = gOurCallback.outgoingQueue;
    std::vector<int32_t> players;
    // The addressees are listed first, because sending can add or remove queues and would upset a
    // loop over the map itself.
    for (auto& [to, q] : queues) players.push_back(to);
    for (int32_t to : players) {
        for (;;) {
            // Looked up anew each time: a message handled during a send may change queues.
            auto it = queues.find(to);
            if (it == queues.end() || it->second.empty()) break;
            const OutgoingEntry e = it->second.front();
            const int32_t r = theNet->mSend(e.kind, e.mode, e.handle, e.to, e.from, e.bytes.data(),
                                            int32_t(e.bytes.size()));
            // The entry stays at the front for the next flush, and the loop goes on with the next
            // addressee.
            if (r == kNetBusy) break;
            it = queues.find(to);
            if (it == queues.end() || it->second.empty()) break;
            it->second.pop_front();
            if (r != kNetOk) ++gMessageDrops.sendRefused;  // refused for good
        }
    }
    // Emptied queues are removed only here, after all sending is done.
    for (auto it = queues.begin(); it != queues.end();) it = it->second.empty() ? queues.erase(it) : std::next(it);
}

void RMT_ForgetQueue(int32_t playerId) { gOurCallback.outgoingQueue.erase(playerId); }

size_t RMT_QueuedCount() {
    size_t n = 0;
    for (auto& [to, q] : gOurCallback.outgoingQueue) n += q.size();
    return n;
}

// True means one message is in gInMessage with its size in gInLength. Both are cleared first, so
// after false no old message can be taken for a new one.
bool RMT_ReceiveMessage(int32_t* kind) {
    RemotePlayState& rp = gOurCallback;
    gInLength = 0;
    gInMessage[0] = 0;
    if (!theNet) return false;
    for (;;) {
        int32_t k = 0, session = 0, to = 0, from = kNoPlayer, length = 0;
        int32_t r = theNet->mReceive(&k, &session, &to, &from, gInMessage, kGameMessageMax, &length);
        if (r == kNetBufferTooSmall) {
            // Longer than any message of ours: taken out and dropped, so that it never
            // stalls the messages behind it.
            uint8_t big[kOversizeBuffer];
            r = theNet->mReceive(&k, &session, &to, &from, big, kOversizeBuffer, &length);
            ++gMessageDrops.oversized;
            if (r == kNetBufferTooSmall) return false;  // still larger: the library keeps it
            continue;
        }
        if (r != kNetOk || length <= 0) return false;
        // The current session follows what is received; a notice from outside any session
        // (handle 0) leaves it, or every later send would lose its session.
        if (session != 0) rp.session = session;
        rp.lastAddressee = to;
        rp.lastHeardID = from;
        // The cap keeps the NUL inside the buffer: at most it lands in the extra last byte.
        gInLength = std::min(length, kGameMessageMax);
        gInMessage[gInLength] = 0;
        if (kind) *kind = k;
        return true;
    }
}
