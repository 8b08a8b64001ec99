// A harness of the network object's tests: instances in one process on an in-memory network
// (each on a host of its own, "IPX" without worker threads) on the virtual clock, with the
// game's callback recorded, every dispatched message seen, sessions set up on every side
// alike, and a raw peer that sends hand-made datagrams and reads what comes back.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "net/ipxtransport.h"
#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/systime.h"

struct EventLog : tNetCallback {
    struct Event {
        int32_t code;
        int32_t value;  // player id, or session flags
        int32_t handle;
    };
    std::vector<Event> players, sessions;
    std::vector<int32_t> statuses;
    void mOnPlayerEvent(int32_t event, tPlayer* p) override { players.push_back({event, p->fId, p->fSessionHandle}); }
    void mOnSessionEvent(int32_t event, iString, int32_t flags, int32_t handle) override {
        sessions.push_back({event, flags, handle});
    }
    void mOnConnectionStatus(int32_t code) override { statuses.push_back(code); }
    /** What the game answers when the lobby server does not know the account. */
    int32_t accountChoice = 6101;
    int32_t mOnUnknownAccount() override {
        statuses.push_back(6001);
        return accountChoice;
    }
    int countPlayer(int32_t code) const {
        int n = 0;
        for (auto& e : players) n += e.code == code;
        return n;
    }
    int countSession(int32_t code) const {
        int n = 0;
        for (auto& e : sessions) n += e.code == code;
        return n;
    }
};

struct Seen {
    uint32_t time;
    tNetAddress from;
    std::vector<uint8_t> bytes;
};

inline uint32_t hostIp(int i) { return 0x0A000001u + uint32_t(i); }

class NetHarness {
public:
    /** With loopback, the instances share this machine's own network (UDP on 127.0.0.1,
     *  broadcasts to 127.255.255.255 on a free shared port) instead of the in-memory one. */
    explicit NetHarness(int count, uint64_t seed = 1, uint32_t start = 1000, bool loopback = false,
                        const char* transport = "IPX") {
        sysClockSetVirtual(true, start);
        if (loopback) posix = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
        SysLanPorts ports;
        if (loopback) {
            SysNetStatus status;
            auto probe = posix->openUdp(SysUdpOptions{}, &status);
            ports.broadcastPort = probe ? probe->localEndpoint().port : 0;
        }
        for (int i = 0; i < count; ++i) {
            tNetOptions o;
            o.net = loopback ? posix.get() : &network.host(hostIp(i));
            if (loopback) o.lanPorts = ports;
            else o.net->faults().reseed(seed + uint64_t(i));
            o.volumeSerial = 0x1000u + uint32_t(i);
            o.randomSeed = 77 + i;
            o.inlineTransports = true;
            nets.push_back(std::make_unique<tNetImp>(o));
            logs.push_back(std::make_unique<EventLog>());
            seen.emplace_back();
            running.push_back(true);
            tNetImp& n = *nets.back();
            n.mInitialize();
            n.mSetAppInfo(iString("Qel2"), 1);
            n.mSetCallback(logs.back().get());
            n.mEnableTransport(iString(transport));
            int self = i;
            n.setDispatchObserver([this, self](const tNetAddress& from, const uint8_t* d, int32_t len) {
                if (record) seen[size_t(self)].push_back({sysTicks(), from, std::vector<uint8_t>(d, d + len)});
            });
            n.setWaitHook([this, self] { serviceAll(self); });
        }
    }
    ~NetHarness() {
        for (auto& n : nets) n->mShutdown();
        nets.clear();
        sysClockSetVirtual(false);
    }

    tNetImp& operator[](int i) { return *nets[size_t(i)]; }
    EventLog& log(int i) { return *logs[size_t(i)]; }
    tNetAddress address(int i) { return nets[size_t(i)]->activeTransport()->mGetLocalAddress(); }
    SysNetEndpoint endpoint(int i) { return {hostIp(i), getNetWord(address(i).fArea, 10)}; }

    void serviceAll(int except = -1) {
        for (size_t i = 0; i < nets.size(); ++i)
            if (int(i) != except && running[i]) nets[i]->mService(0);
        if (extraService) extraService();
    }
    /** Services every running instance once per step until ms have passed. */
    void run(uint32_t ms, uint32_t step = 1) {
        for (uint32_t t = 0; t < ms; t += step) {
            serviceAll();
            sysClockAdvance(step);
        }
        serviceAll();
    }
    bool runUntil(const std::function<bool()>& done, uint32_t maxMs, uint32_t step = 1) {
        for (uint32_t t = 0; t <= maxMs; t += step) {
            serviceAll();
            if (done()) return true;
            sysClockAdvance(step);
        }
        return false;
    }
    /** Faults of every datagram instance `from` sends to instance `to`. */
    void setLink(int from, int to, const SysLinkFaults& f) {
        network.host(hostIp(from)).faults().setLink(endpoint(from), endpoint(to), f);
    }
    void setAllFaults(const SysLinkFaults& f) {
        for (size_t i = 0; i < nets.size(); ++i) network.host(hostIp(int(i))).faults().setDefault(f);
    }

    /** One game session (or lobby) served by `host`, with these instances as members in
     *  this order (player ids 1, 2, ...), recorded alike on every member. Returns nothing;
     *  handles[i] is the session's handle at instance i. */
    void makeSession(int host, const std::vector<int>& members, uint32_t flags = kSessionGame) {
        handles.assign(nets.size(), 0);
        int32_t netId = 0;
        std::vector<int> order{host};
        for (int m : members)
            if (m != host) order.push_back(m);
        for (int i : order) {
            tNetImp& n = (*this)[i];
            auto* rec = new tNetSession;
            rec->fName = iString("game");
            rec->fAppName = iString("Qel2");
            rec->fAppVersion = 1;
            rec->fFlags = flags;
            rec->fMaxPlayers = 8;
            rec->fUniqueId = (*this)[host].fMachineId;
            if (i == host) {
                rec->fServedHere = 1;
                rec->fAddress.fKind = kAddressLocal;
            } else {
                rec->fAddress = address(host);
                rec->fNetId = netId;
            }
            tNetSession* s = n.registerSession(rec);
            if (i == host) netId = s->fNetId = s->fHandle;
            n.enterSession(s->fHandle);
            handles[size_t(i)] = s->fHandle;
            // The local player first, so that it takes its id before the others arrive.
            for (int pass = 0; pass < 2; ++pass)
                for (size_t k = 0; k < members.size(); ++k) {
                    int who = members[k];
                    if ((who == i) != (pass == 0)) continue;
                    tNetAddress at = who == i ? kindOf(kAddressLocal) : address(who);
                    tNetPlayer* p = n.addMember(s, n.newPlayer(int32_t(k + 1), (*this)[who].fMachineId,
                                                               iString("someone"), iString(), 0, 0, at));
                    p->fIsHost = who == host;
                }
        }
        netIds = netId;
    }
    tNetSession* session(int i) { return (*this)[i].findSessionByHandle(handles[size_t(i)]); }
    int32_t idOf(int i) { return (*this)[i].fPlayer->fId; }

    int count(int i, uint8_t type) const {
        int n = 0;
        for (auto& s : seen[size_t(i)]) n += !s.bytes.empty() && s.bytes[0] == type;
        return n;
    }
    static tNetAddress kindOf(uint8_t kind) {
        tNetAddress a;
        a.fKind = kind;
        return a;
    }

    SysMemoryNetwork network;
    std::unique_ptr<SysNet> posix;
    std::vector<std::unique_ptr<tNetImp>> nets;
    std::vector<std::unique_ptr<EventLog>> logs;
    std::vector<std::vector<Seen>> seen;
    std::vector<bool> running;
    std::vector<int32_t> handles;
    int32_t netIds = 0;
    bool record = true;
    std::function<void()> extraService;
};

/** Builds library messages byte by byte (integers most significant byte first). */
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(uint32_t x) {
        v.push_back(uint8_t(x));
        return *this;
    }
    Bytes& u16(uint32_t x) { return u8(x >> 8).u8(x); }
    Bytes& u32(uint32_t x) { return u16(x >> 16).u16(x); }
    Bytes& u64(uint64_t x) { return u32(uint32_t(x >> 32)).u32(uint32_t(x)); }
    Bytes& str(const char* s) {
        size_t n = std::strlen(s);
        u16(uint32_t(n));
        v.insert(v.end(), s, s + n);
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
};

inline std::vector<uint8_t> reliable(int32_t sequence, const std::vector<uint8_t>& inner) {
    return Bytes().u8(21).u32(uint32_t(sequence)).raw(inner).v;
}
inline std::vector<uint8_t> sequenced(uint16_t channel, uint8_t number, const std::vector<uint8_t>& inner) {
    return Bytes().u8(23).u16(channel).u8(number).raw(inner).v;
}
inline std::vector<uint8_t> userData(uint8_t type, int32_t netId, int32_t to, int32_t from,
                                     const std::vector<uint8_t>& data) {
    return Bytes().u8(type).u32(uint32_t(netId)).u32(uint32_t(to)).u32(uint32_t(from)).raw(data).v;
}
inline std::vector<uint8_t> channelOpen(int64_t uniqueId, uint16_t index) {
    return Bytes().u8(16).u64(uint64_t(uniqueId)).str("raw").str("").u32(0).u32(0).u16(index).v;
}

/** A machine of the in-memory network that speaks only through hand-made datagrams. */
struct RawPeer {
    RawPeer(SysMemoryNetwork& network, uint32_t ip) : ipx(registry, network.host(ip)) {
        ipx.setInline(true);
        ipx.mOpen();
    }
    tNetAddress address() { return ipx.mGetLocalAddress(); }
    void send(const tNetAddress& to, const std::vector<uint8_t>& bytes) {
        ipx.mSend(to, bytes.data(), int32_t(bytes.size()));
    }
    /** Everything that has arrived (the clock decides what has). */
    std::vector<std::vector<uint8_t>> receive() {
        std::vector<std::vector<uint8_t>> all;
        uint8_t buffer[500];
        for (;;) {
            int32_t n = 0;
            tNetAddress from;
            ipx.mReceive(buffer, 500, &n, &from);
            if (n == 0) break;
            all.emplace_back(buffer, buffer + n);
        }
        return all;
    }
    tTransportRegistry registry;
    tIPXTransport ipx;
};
