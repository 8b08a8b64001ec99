/** @file netsend.h Sequenced channels: one reliable, ordered channel between this machine and
 *  one peer player, numbering its messages 0 to 255, keeping each sent message until the
 *  peer acknowledges it and holding received messages that arrived early until the gap
 *  before them fills. The channels belong to one network object (tNetImp, whose send path,
 *  flush and message handlers are in netsend.cpp) and are used by the thread inside it. */
#pragma once
#include <cstdint>
#include <deque>

#include "net/netstream.h"

class tNetPlayer;

/** Channel states. */
constexpr int32_t kChannelFree = 0;
constexpr int32_t kChannelAllocated = 1;
constexpr int32_t kChannelOpening = 2;  ///< message 16 sent, waiting for 17
constexpr int32_t kChannelOpen = 3;

/** At most this many messages wait for their acknowledgement on a channel, and a received
 *  message at most this far ahead of the next one due is held. */
constexpr int32_t kChannelWindow = 31;

class tSequencedData {
public:
    explicit tSequencedData(tStreamPool& pool, uint16_t index) : fIndex(index), fPool(pool) {}
    tSequencedData(const tSequencedData&) = delete;
    tSequencedData& operator=(const tSequencedData&) = delete;
    /** Gives back every stream it holds, fPending included. */
    virtual ~tSequencedData();

    /** From sequence number a to b: b - a, taken from -64 to 255 (up to 64 behind counts
     *  as behind, anything else as ahead). */
    virtual int32_t distance(uint8_t a, uint8_t b) const;
    /** Both sequence numbers back to 0; every held and queued stream back to the pool. */
    virtual void reset();

    /** Gives fPending back too, and makes the channel free for the next opening. */
    void release();

    int32_t fState = kChannelAllocated;
    uint16_t fIndex;
    uint16_t fPeerIndex = 0xFFFF;  ///< the matching channel at the peer, while unknown 0xFFFF
    tNetPlayer* fPeer = nullptr;
    uint8_t fExpected = 0;          ///< next number to deliver
    std::deque<tNetStream*> fHeld;  ///< received ahead of fExpected, in sequence order
    uint8_t fNextSend = 0;
    std::deque<tNetStream*> fSendQueue;  ///< sent, waiting for acknowledgement, oldest first
    tNetStream* fPending = nullptr;      ///< first message given while the opening runs

    // How the channel came to be open, so that a repeated or crossing open request never
    // resets it (see the handler of message 16).
    bool fOpenedByUs = false;        ///< this machine sent the 16
    uint32_t fOpenRequestTime = 0;   ///< when this machine sent its 16, or accepted one
    int32_t fOpenSequence = -1;      ///< reliable sequence number of the accepted 16
    bool fAcceptPending = false;     ///< the 17 this machine sent is not yet acknowledged

private:
    tStreamPool& fPool;
};
