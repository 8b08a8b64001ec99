// The in-memory network of the tests: every host is a SysNet, every socket a queue of
// datagrams ordered by (due time, sender address, sender's count on the link, copy), so the
// order in which a receiver sees datagrams depends on the seed and the sends alone. Due times
// are on the one clock (sysTicks), so a test with the virtual clock decides when they arrive.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <string>
#include <tuple>

#include "platform/sysnet.h"
#include "platform/systime.h"

namespace {

// Carries datagrams between sockets in one process. A send picks the receiving sockets, asks the
// sending host's fault filter for copies and due times, and files each copy in the receivers'
// queues; a receive takes the front entry once it is due. One mutex guards the socket list,
// queues, hosts and names, and one condition variable wakes the waiters. Sockets enter the list in
// openUdp and leave it in their destructor, so the network has to outlive them.
class MemHost;

// (due, sender address, sender port, address sent to, count on that link, copy)
using QueueKey = std::tuple<uint32_t, uint32_t, uint16_t, uint32_t, uint64_t, int>;

struct Datagram {
    SysNetEndpoint from;
    std::vector<uint8_t> bytes;
};

class MemSocket : public SysDatagramSocket {
public:
    MemSocket(MemHost& host, uint16_t port, bool share) : fHost(host), fPort(port), fShare(share) {}
    ~MemSocket() override;
    SysNetEndpoint localEndpoint() const override;
    bool sendTo(const uint8_t* data, int length, SysNetEndpoint to) override;
    int receiveFrom(uint8_t* buffer, int capacity, SysNetEndpoint* from) override;
    void wait(uint32_t timeoutMs, bool wantWrite, bool* readable, bool* writable) override;
    void wake() override;

    /** True when the oldest queued datagram is due (network lock held). */
    bool due(uint32_t now) const {
        // The signed difference copes with the tick counter wrapping: due 5 at now 0xFFFFFFFB
        // gives 10, so the datagram is still 10 ms away.
        return !fQueue.empty() && int32_t(std::get<0>(fQueue.begin()->first) - now) <= 0;
    }

    MemHost& fHost;
    uint16_t fPort;
    bool fShare;
    std::map<QueueKey, Datagram> fQueue;
    bool fWoken = false;  ///< (network lock) a wake the next wait takes
};

class MemHost : public SysNet {
public:
    MemHost(SysMemoryNetwork::Impl& net, uint32_t ip) : fNet(net), fIp(ip) {}
    std::unique_ptr<SysDatagramSocket> openUdp(const SysUdpOptions& options, SysNetStatus* status) override;
    void waitAny(SysDatagramSocket* const* sockets, int count, uint32_t timeoutMs, bool wantWrite,
                 bool* readable, bool* writable) override;
    uint32_t localIPv4() override { return fIp; }

    SysMemoryNetwork::Impl& fNet;
    uint32_t fIp;
    bool fWritable = true;
    uint16_t fNextEphemeral = 49152;

protected:
    bool lookupIPv4(const char* name, uint32_t* ip) override;
};

}  // namespace

struct SysMemoryNetwork::Impl {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<uint32_t, std::unique_ptr<MemHost>> hosts;
    std::map<std::string, uint32_t> names;
    int lookups = 0;
    std::vector<MemSocket*> sockets;  // in the order they were bound

    // Call with the mutex held. Two sockets may have the same port on a host only when both asked
    // to share it.
    bool portTaken(uint32_t ip, uint16_t port, bool share) const {
        for (MemSocket* s : sockets)
            if (s->fHost.fIp == ip && s->fPort == port && !(share && s->fShare)) return true;
        return false;
    }
};

namespace {

MemSocket::~MemSocket() {
    auto& net = fHost.fNet;
    std::lock_guard<std::mutex> lock(net.mutex);
    // Erasing keeps the order of the rest, which sendTo relies on to find the last bound socket.
    // Under the lock, no send can be filing into this queue meanwhile.
    net.sockets.erase(std::find(net.sockets.begin(), net.sockets.end(), this));
}

SysNetEndpoint MemSocket::localEndpoint() const { return {0, fPort}; }

bool MemSocket::sendTo(const uint8_t* data, int length, SysNetEndpoint to) {
    auto& net = fHost.fNet;
    if (length < 0) return false;
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!fHost.fWritable) return false;
    std::vector<MemSocket*> receivers;
    bool loopback = (to.ip >> 24) == 127;
    // The general broadcast reaches sockets on all hosts, the sender's own included; the loopback
    // one stays on the sending host.
    if (to.ip == kSysNetBroadcastIp || to.ip == kSysNetLoopbackBroadcastIp) {
        for (MemSocket* s : net.sockets)
            if (s->fPort == to.port && (to.ip == kSysNetBroadcastIp || s->fHost.fIp == fHost.fIp))
                receivers.push_back(s);
    } else {
        // Any other 127.x.x.x address means the sending host itself.
        uint32_t hostIp = loopback ? fHost.fIp : to.ip;
        MemSocket* last = nullptr;  // of several sharing a port, the last bound hears unicasts
        for (MemSocket* s : net.sockets)
            if (s->fHost.fIp == hostIp && s->fPort == to.port) last = s;
        if (last) receivers.push_back(last);
    }
    // The sender is given by its host address even for loopback sends, so a reply to it finds the
    // same host.
    SysNetEndpoint from{fHost.fIp, fPort};
    uint32_t due[2];
    uint64_t sequence = 0;
    // Asked once per send, even with no receiver: a broadcast meets one fate for all its hearers,
    // and the link's count does not depend on who listens. The filter takes its own mutex inside
    // the network's, so nothing may lock them the other way round.
    int copies = fHost.faults().decide(from, to, sysTicks(), due, &sequence);
    // Counts run per link, so a sender's first unicast and first broadcast are both number 0; the
    // address sent to keeps their keys apart when they fall due together.
    for (MemSocket* r : receivers)
        for (int c = 0; c < copies; ++c)
            r->fQueue[{due[c], from.ip, from.port, to.ip, sequence, c}] = {from, std::vector<uint8_t>(data, data + length)};
    net.changed.notify_all();
    return true;
}

int MemSocket::receiveFrom(uint8_t* buffer, int capacity, SysNetEndpoint* from) {
    auto& net = fHost.fNet;
    std::lock_guard<std::mutex> lock(net.mutex);
    // Queued datagrams that are not yet due look the same as an empty queue.
    if (!due(sysTicks())) return -1;
    auto first = fQueue.begin();
    const auto& bytes = first->second.bytes;
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), size_t(std::max(capacity, 0))), buffer);
    if (from) *from = first->second.from;
    // The full length lets the caller notice a cut: 100 bytes read into a buffer of 60 return 100.
    // It is taken before the erase, which destroys bytes.
    int n = int(bytes.size());
    fQueue.erase(first);
    return n;
}

void MemSocket::wait(uint32_t timeoutMs, bool wantWrite, bool* readable, bool* writable) {
    SysDatagramSocket* self = this;
    fHost.waitAny(&self, 1, timeoutMs, wantWrite, readable, writable);
}

void MemSocket::wake() {
    {
        std::lock_guard<std::mutex> lock(fHost.fNet.mutex);
        // The flag is set under the lock, so a wake that comes before the wait, or between its
        // check and its sleep, is not lost.
        fWoken = true;
    }
    fHost.fNet.changed.notify_all();
}

std::unique_ptr<SysDatagramSocket> MemHost::openUdp(const SysUdpOptions& options, SysNetStatus* status) {
    std::lock_guard<std::mutex> lock(fNet.mutex);
    uint16_t port = options.port;
    if (port == 0) {
        // 16384 tries go once round the range 49152 to 65535. Sharing is passed as false so that
        // even a sharing socket gets an unused port if there is one; if there is none, the check
        // below decides.
        for (int tries = 0; tries < 16384 && fNet.portTaken(fIp, fNextEphemeral, false); ++tries)
            fNextEphemeral = fNextEphemeral == 65535 ? 49152 : uint16_t(fNextEphemeral + 1);
        port = fNextEphemeral;
        // Moving on keeps a port that is closed soon from being handed out again at once.
        fNextEphemeral = fNextEphemeral == 65535 ? 49152 : uint16_t(fNextEphemeral + 1);
    }
    if (fNet.portTaken(fIp, port, options.shareAddress)) {
        *status = kSysNetAddressInUse;
        return nullptr;
    }
    auto socket = std::make_unique<MemSocket>(*this, port, options.shareAddress);
    // The list holds a plain pointer; the caller owns the socket, whose destructor takes it out
    // again.
    fNet.sockets.push_back(socket.get());
    *status = kSysNetOk;
    return socket;
}

void MemHost::waitAny(SysDatagramSocket* const* sockets, int count, uint32_t timeoutMs, bool wantWrite,
                      bool* readable, bool* writable) {
    // The timeout runs on real time while due times use sysTicks, so the wait ends even if a
    // virtual clock stands still.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(fNet.mutex);
    for (;;) {
        uint32_t now = sysTicks();
        bool any = false, woken = false;
        for (int i = 0; i < count; ++i) {
            // The cast is unchecked: sockets must hold MemSockets, not a SysLanSocket wrapped
            // around them.
            auto* socket = static_cast<MemSocket*>(sockets[i]);
            readable[i] = socket->due(now);
            any = any || readable[i];
            woken = woken || socket->fWoken;
            // The loop has no early exit, so every readable entry is filled and every pending wake
            // is used up by this wait.
            socket->fWoken = false;
        }
        *writable = wantWrite && fWritable;
        if (any || *writable || woken) return;
        // Datagrams held for later fall due as the clock moves, which wakes nobody: look
        // again at least every millisecond.
        auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
        if (fNet.changed.wait_until(lock, slice) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline) {
            // One last look, as a datagram may have fallen due during the final sleep. Wake flags
            // are left alone here and end the next wait.
            now = sysTicks();
            for (int i = 0; i < count; ++i) readable[i] = static_cast<MemSocket*>(sockets[i])->due(now);
            return;
        }
    }
}

bool MemHost::lookupIPv4(const char* name, uint32_t* ip) {
    std::lock_guard<std::mutex> lock(fNet.mutex);
    // Counts misses too, so a test can tell whether a name got this far.
    ++fNet.lookups;
    auto found = fNet.names.find(name);
    if (found == fNet.names.end()) return false;
    *ip = found->second;
    return true;
}

}  // namespace

SysMemoryNetwork::SysMemoryNetwork() : fImpl(std::make_unique<Impl>()) {}
SysMemoryNetwork::~SysMemoryNetwork() = default;

SysNet& SysMemoryNetwork::host(uint32_t ip) {
    std::lock_guard<std::mutex> lock(fImpl->mutex);
    // Hosts are held by pointer and not removed, so the reference returned stays valid as long as
    // the network does.
    auto& h = fImpl->hosts[ip];
    if (!h) h = std::make_unique<MemHost>(*fImpl, ip);
    return *h;
}

void SysMemoryNetwork::addName(const char* name, uint32_t ip) {
    std::lock_guard<std::mutex> lock(fImpl->mutex);
    fImpl->names[name] = ip;
}

int SysMemoryNetwork::lookupCount() const {
    std::lock_guard<std::mutex> lock(fImpl->mutex);
    return fImpl->lookups;
}

void SysMemoryNetwork::setWritable(uint32_t ip, bool writable) {
    // Creates the host if needed. It has to run before the lock below, since host() locks the same
    // mutex, which is not recursive.
    host(ip);
    std::lock_guard<std::mutex> lock(fImpl->mutex);
    static_cast<MemHost*>(fImpl->hosts[ip].get())->fWritable = writable;
    // Wakes threads waiting to write so that they check fWritable again.
    fImpl->changed.notify_all();
}
