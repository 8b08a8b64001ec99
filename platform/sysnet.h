/** @file sysnet.h Datagram networking for the network library: UDP sockets with broadcast
 *  and IPv4 name resolution, on POSIX sockets or on an in-memory network for tests, with a
 *  seeded fault filter (loss, duplication, reordering, delay) that works over both; and the
 *  LAN carrier that takes the game's local-network datagrams over UDP (a unicast port per
 *  instance plus one broadcast port that every instance hears). Each network instance owns
 *  its own SysNet; a socket is used by one thread at a time (a transport's worker). */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

/** An IPv4 address and port, both in host byte order. */
struct SysNetEndpoint {
    uint32_t ip = 0;
    uint16_t port = 0;
    bool operator==(const SysNetEndpoint& o) const { return ip == o.ip && port == o.port; }
    bool operator<(const SysNetEndpoint& o) const { return ip != o.ip ? ip < o.ip : port < o.port; }
};

/** Sending to this address reaches every machine of the local network (the backend turns
 *  it into its configured broadcast address). */
constexpr uint32_t kSysNetBroadcastIp = 0xFFFFFFFFu;
constexpr uint32_t kSysNetLoopbackIp = 0x7F000001u;         // 127.0.0.1
constexpr uint32_t kSysNetLoopbackBroadcastIp = 0x7FFFFFFFu;  // 127.255.255.255
/** The datagram size the network library carries; larger datagrams are its to drop. */
constexpr int kSysNetMaxDatagram = 65535;

/** Why a socket could not be opened. */
enum SysNetStatus {
    kSysNetOk = 0,
    kSysNetNoSocket,      ///< no socket could be created
    kSysNetNoBroadcast,   ///< broadcast could not be allowed on it
    kSysNetAddressInUse,  ///< the port is taken
    kSysNetBindFailed,    ///< any other bind failure
};

struct SysUdpOptions {
    uint16_t port = 0;         ///< 0: any free port
    bool broadcast = true;     ///< may send to the broadcast address
    bool shareAddress = false; ///< several sockets may bind the port; each hears its broadcasts
};

/** Fault rates of one link (per mille) and its delays in milliseconds of sysTicks. */
struct SysLinkFaults {
    uint16_t lossPerMille = 0;
    uint16_t duplicatePerMille = 0;
    uint16_t reorderPerMille = 0;  ///< held back by reorderHoldMs, so later datagrams pass it
    uint32_t delayMs = 0;
    uint32_t jitterMs = 0;         ///< each copy waits delayMs plus 0..jitterMs more
    uint32_t reorderHoldMs = 20;
    bool any() const {
        return lossPerMille || duplicatePerMille || reorderPerMille || delayMs || jitterMs;
    }
};

/** Decides each datagram's fate from a seed and the link (sender, destination) alone, so a
 *  link's n-th datagram meets the same fate whatever other links and threads do. */
class SysFaultFilter {
public:
    explicit SysFaultFilter(uint64_t seed = 0) : fSeed(seed) {}
    /** Starts over with a new seed: every link's count goes back to its first datagram. */
    void reseed(uint64_t seed);
    void setDefault(const SysLinkFaults& faults);
    void setLink(SysNetEndpoint from, SysNetEndpoint to, const SysLinkFaults& faults);
    /** True when some link may lose, copy or delay datagrams. */
    bool active() const;
    /** For one datagram from -> to sent at now: how many copies arrive (0 to 2), their due
     *  times in due[], and the datagram's number on its link in *linkSequence. */
    int decide(SysNetEndpoint from, SysNetEndpoint to, uint32_t now, uint32_t due[2],
               uint64_t* linkSequence);

private:
    struct Link {
        uint64_t count = 0;
    };
    using Key = std::pair<SysNetEndpoint, SysNetEndpoint>;
    mutable std::mutex fMutex;
    uint64_t fSeed;
    SysLinkFaults fDefault;
    std::map<Key, SysLinkFaults> fLinkFaults;
    std::map<Key, Link> fLinks;
};

class SysNet;

/** One open datagram endpoint. */
class SysDatagramSocket {
public:
    virtual ~SysDatagramSocket() = default;
    /** The bound port (and address: 0 for any). */
    virtual SysNetEndpoint localEndpoint() const = 0;
    /** Sends one datagram (to kSysNetBroadcastIp: the broadcast address); false when the
     *  system refused it. A datagram held by the fault filter counts as sent. */
    virtual bool sendTo(const uint8_t* data, int length, SysNetEndpoint to) = 0;
    /** Takes the next datagram: returns its full length (bytes past capacity are lost) and
     *  its sender, or -1 when none waits. */
    virtual int receiveFrom(uint8_t* buffer, int capacity, SysNetEndpoint* from) = 0;
    /** Waits at most timeoutMs until a datagram waits or, with wantWrite, a send can go. */
    virtual void wait(uint32_t timeoutMs, bool wantWrite, bool* readable, bool* writable) = 0;
    /** From any thread: the wait under way, or else the next one, returns at once (with
     *  nothing readable unless a datagram waits). */
    virtual void wake() = 0;
};

/** A machine's view of a network: the POSIX one or a host of an in-memory network. */
class SysNet {
public:
    virtual ~SysNet() = default;
    /** Opens a UDP socket; null with *status telling which step failed. */
    virtual std::unique_ptr<SysDatagramSocket> openUdp(const SysUdpOptions& options,
                                                       SysNetStatus* status) = 0;
    /** Waits at most timeoutMs until one of the sockets (all of this SysNet) has a datagram,
     *  or, with wantWrite, the first one can send. readable[i] tells which. */
    virtual void waitAny(SysDatagramSocket* const* sockets, int count, uint32_t timeoutMs,
                         bool wantWrite, bool* readable, bool* writable) = 0;
    /** This machine's address as others on the local network reach it. */
    virtual uint32_t localIPv4() = 0;
    /** Resolves a host name to its first IPv4 address; false when it has none. "localhost"
     *  is the loopback address and names under ".invalid" never resolve, without asking
     *  any name server. */
    bool resolveIPv4(const char* name, uint32_t* ip);
    /** The filter every datagram sent through this SysNet passes. */
    SysFaultFilter& faults() { return fFaults; }

protected:
    /** The name lookup proper (special names are answered before it is asked). */
    virtual bool lookupIPv4(const char* name, uint32_t* ip) = 0;
    SysFaultFilter fFaults;
};

/** The POSIX network. broadcastIp is where broadcasts go: 255.255.255.255 reaches the local
 *  network (and falls back to 127.255.255.255 where there is no route), tests give
 *  127.255.255.255 to stay on this machine. */
std::unique_ptr<SysNet> sysNetCreatePosix(uint32_t broadcastIp);
/** The POSIX network broadcasting to the address the environment names (QEL2_NET_BROADCAST,
 *  dotted), else to 255.255.255.255. */
std::unique_ptr<SysNet> sysNetCreatePosix();
uint32_t sysNetBroadcastFromEnvironment();
/** Reads a dotted IPv4 address of four decimal parts 0 to 255; false for anything else. */
bool sysNetParseIPv4(const char* text, uint32_t* ip);

/** A network in memory: hosts by address, datagrams delivered at their due time on the
 *  one clock (sysTicks, virtual in tests), in an order fixed by due time, sender and the
 *  sender's count, never by thread timing. Outlives every socket opened on it. */
class SysMemoryNetwork {
public:
    SysMemoryNetwork();
    ~SysMemoryNetwork();
    /** The host with this address (created on first use). */
    SysNet& host(uint32_t ip);
    /** Adds a name that the hosts' name lookups know. */
    void addName(const char* name, uint32_t ip);
    /** How many lookups reached the name table. */
    int lookupCount() const;
    /** With writable false, the host's sockets cannot send (their wait says not writable). */
    void setWritable(uint32_t ip, bool writable);

    struct Impl;

private:
    std::unique_ptr<Impl> fImpl;
};

/** The two ports of the LAN carrier: 0 for the unicast port takes any free one. */
struct SysLanPorts {
    uint16_t unicastPort = 0;
    uint16_t broadcastPort = 27001;
};
constexpr uint16_t kSysLanBroadcastPort = 27001;
/** The ports the environment sets (QEL2_LAN_PORT, QEL2_LAN_BROADCAST_PORT), else the
 *  defaults; a value that is not a port from 1 to 65535 is ignored. */
SysLanPorts sysNetLanPortsFromEnvironment();

/** The LAN carrier: one socket of its own port that sends everything and hears replies,
 *  and one socket on the shared broadcast port (bound with address sharing, so every
 *  instance on a machine hears it). A datagram to kSysNetBroadcastIp goes to the broadcast
 *  port; any other goes to the given address and port. */
class SysLanSocket : public SysDatagramSocket {
public:
    /** Opens both sockets. A unicast port in use gives kSysNetAddressInUse (the caller may
     *  retry with port 0). */
    static std::unique_ptr<SysLanSocket> open(SysNet& net, const SysLanPorts& ports,
                                              SysNetStatus* status);
    SysNetEndpoint localEndpoint() const override;
    bool sendTo(const uint8_t* data, int length, SysNetEndpoint to) override;
    int receiveFrom(uint8_t* buffer, int capacity, SysNetEndpoint* from) override;
    void wait(uint32_t timeoutMs, bool wantWrite, bool* readable, bool* writable) override;
    void wake() override { fUnicast->wake(); }

private:
    SysLanSocket(SysNet& net, std::unique_ptr<SysDatagramSocket> unicast,
                 std::unique_ptr<SysDatagramSocket> broadcast, uint16_t broadcastPort);
    SysNet& fNet;
    std::unique_ptr<SysDatagramSocket> fUnicast;
    std::unique_ptr<SysDatagramSocket> fBroadcast;
    uint16_t fBroadcastPort;
    bool fBroadcastNext = false;  // alternate between the two so neither starves the other
};
