/** @file datagramtransport.h What the UDP and IPX transports share: a datagram socket of the
 *  platform layer, a worker that waits on it 5 ms at a time (a queued packet wakes it at
 *  once), queues every received datagram of up to 500 bytes with its sender's address while
 *  the pool has room, and sends every waiting packet in each pass. The
 *  concrete transport says how its addresses are written and where each kind goes. */
#pragma once
#include <memory>

#include "net/transport.h"
#include "platform/sysnet.h"

class tDatagramTransport : public tNetTransport {
public:
    static constexpr uint32_t kWorkerWaitMs = 5;
    /** Received datagrams are read into this much room; longer than 500 bytes is dropped. */
    static constexpr int kReceiveRoom = 512;

    tDatagramTransport(tTransportRegistry& registry, SysNet& net, const char* name);
    /** Closes the transport when it is open. */
    ~tDatagramTransport() override;

    int32_t mOpen() override;
    int32_t mClose() override;
    tNetAddress mGetLocalAddress() override { return fLocalAddress; }
    /** Kind 4 sends to the address given, kind 1 broadcasts, other kinds as the transport
     *  says; a length outside 0..500 answers 22 and sends nothing. */
    int32_t mSend(const tNetAddress& to, const uint8_t* data, int32_t length) override;
    /** Inline, the socket is read first when no packet waits. */
    int32_t mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from) override;

protected:
    /** Opens fSocket and fills fLocalAddress: 0 or a status code. */
    virtual int32_t openSocket() = 0;
    /** Where a packet for this address goes: 0, or 2 when the transport cannot send there. */
    virtual int32_t destination(const tNetAddress& to, SysNetEndpoint* endpoint) = 0;
    /** The address record of an endpoint in the transport's socket-address form. */
    virtual tNetAddress addressOf(SysNetEndpoint endpoint) const = 0;
    /** The endpoint of an address record written by addressOf. */
    virtual SysNetEndpoint endpointOf(const tNetAddress& address) const = 0;
    void workerPass() override;
    /** Reads one datagram from the socket into the incoming queue (lock held); false when
     *  none waited. Datagrams that carry nothing or more than a packet are skipped. */
    bool receiveOne();

    SysNet& fNet;
    std::unique_ptr<SysDatagramSocket> fSocket;
    tNetAddress fLocalAddress;
};

/** The status code of a socket that did not open: 1020 socket, 1023 broadcast option,
 *  1021 bind. */
int32_t openFailureStatus(SysNetStatus status);

/** Socket-address bytes: 16-bit words in network order at an offset of an address area. */
void putNetWord(uint8_t* area, int offset, uint16_t value);
uint16_t getNetWord(const uint8_t* area, int offset);
void putNetLong(uint8_t* area, int offset, uint32_t value);
uint32_t getNetLong(const uint8_t* area, int offset);
/** The address family word as the socket library keeps it (low byte first). */
void putFamily(uint8_t* area, uint16_t family);
/** An explicit address record (kind 4) of the length, its area opening with the family. */
tNetAddress explicitAddress(uint8_t length, uint16_t family);
uint16_t getFamily(const uint8_t* area);
