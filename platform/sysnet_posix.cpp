// The datagram layer on POSIX sockets: non-blocking UDP sockets, poll() for waiting,
// getifaddrs() for this machine's address and getaddrinfo() for host names. With the fault
// filter active, each socket holds its datagrams until they are due and sends them from its
// own calls (every wait ends by then).
#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sysnet.h"
#include "platform/systime.h"

namespace {

// Opens IPv4 UDP sockets, sends and receives datagrams on them and waits on several at once. A
// socket refers back to the PosixNet that opened it for the broadcast address, the fault filter
// and the wait, so the net must outlive its sockets. A send goes straight to the kernel, or
// through the filter into the socket's own queue, and sending, receiving and waiting each drain
// what has come due there. Waiting on one socket runs the same code as waiting on many, and wake()
// ends it through a counter polled beside the socket.
class PosixNet;

sockaddr_in toSockaddr(SysNetEndpoint e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    a.sin_addr.s_addr = htonl(e.ip);
    return a;
}

// Owns a copy of the bytes, because the caller may reuse its buffer as soon as sendTo returns.
struct Held {
    uint32_t due;
    uint64_t order;
    SysNetEndpoint to;
    std::vector<uint8_t> bytes;
};

class PosixSocket : public SysDatagramSocket {
public:
    PosixSocket(PosixNet& net, int fd, int wakeFd, SysNetEndpoint local)
        : fNet(net), fFd(fd), fWakeFd(wakeFd), fLocal(local) {}
    // The socket owns both descriptors; datagrams still held at this point are dropped unsent.
    ~PosixSocket() override {
        ::close(fFd);
        ::close(fWakeFd);
    }
    SysNetEndpoint localEndpoint() const override { return fLocal; }
    bool sendTo(const uint8_t* data, int length, SysNetEndpoint to) override;
    int receiveFrom(uint8_t* buffer, int capacity, SysNetEndpoint* from) override;
    void wait(uint32_t timeoutMs, bool wantWrite, bool* readable, bool* writable) override;
    void wake() override;

    int fd() const { return fFd; }
    /** The counter that wake() raises, which every wait watches beside the socket. */
    int wakeFd() const { return fWakeFd; }
    /** Sends what the fault filter held and is now due; returns ms until the next is due
     *  (or UINT32_MAX when nothing is held). */
    uint32_t releaseDue();

private:
    bool rawSend(const uint8_t* data, int length, SysNetEndpoint to);

    PosixNet& fNet;
    int fFd;
    int fWakeFd;
    SysNetEndpoint fLocal;
    std::vector<Held> fHeld;
    // Only ever grows, so datagrams due at the same tick leave in the order they were queued.
    uint64_t fHeldCount = 0;
};

class PosixNet : public SysNet {
public:
    // The address is looked up once, here; an interface that comes up later does not change it.
    explicit PosixNet(uint32_t broadcastIp) : fBroadcastIp(broadcastIp) { fLocalIp = findLocalIPv4(); }
    std::unique_ptr<SysDatagramSocket> openUdp(const SysUdpOptions& options, SysNetStatus* status) override;
    void waitAny(SysDatagramSocket* const* sockets, int count, uint32_t timeoutMs, bool wantWrite,
                 bool* readable, bool* writable) override;
    uint32_t localIPv4() override { return fLocalIp; }
    uint32_t broadcastIp() const { return fBroadcastIp; }

protected:
    bool lookupIPv4(const char* name, uint32_t* ip) override;

private:
    static uint32_t findLocalIPv4();
    uint32_t fBroadcastIp;
    uint32_t fLocalIp;
};

bool PosixSocket::rawSend(const uint8_t* data, int length, SysNetEndpoint to) {
    if (to.ip == kSysNetBroadcastIp) to.ip = fNet.broadcastIp();
    sockaddr_in a = toSockaddr(to);
    ssize_t n = ::sendto(fFd, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The address in "to" is already the configured one, so the fallback applies only when that is
    // the general broadcast address; a narrower one simply fails.
    if (n < 0 && to.ip == kSysNetBroadcastIp && (errno == ENETUNREACH || errno == EHOSTUNREACH)) {
        // A machine with no route to the local network still reaches its own instances.
        a.sin_addr.s_addr = htonl(kSysNetLoopbackBroadcastIp);
        n = ::sendto(fFd, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    return n == ssize_t(length);
}

bool PosixSocket::sendTo(const uint8_t* data, int length, SysNetEndpoint to) {
    // The size_t cast in rawSend would turn a negative length into a huge one.
    if (length < 0) return false;
    SysFaultFilter& filter = fNet.faults();
    // While older datagrams are still held, a new one takes the queued path even if the filter has
    // been switched off.
    if (!filter.active() && fHeld.empty()) return rawSend(data, length, to);
    // Room for two copies, so decide must return 0, 1 or 2. With 0 nothing is queued, yet the
    // caller still gets true, as with a datagram lost on the way.
    uint32_t due[2];
    uint32_t now = sysTicks();
    int copies = filter.decide({fNet.localIPv4(), fLocal.port}, to, now, due, nullptr);
    for (int c = 0; c < copies; ++c)
        fHeld.push_back({due[c], fHeldCount++, to, std::vector<uint8_t>(data, data + length)});
    releaseDue();
    return true;
}

uint32_t PosixSocket::releaseDue() {
    for (;;) {
        if (fHeld.empty()) return UINT32_MAX;
        uint32_t now = sysTicks();
        auto next = std::min_element(fHeld.begin(), fHeld.end(), [now](const Held& a, const Held& b) {
            // The signed distance from now keeps the order right when the tick counter wraps: with
            // now 0xFFFFFFF0 and due 0x10 the difference is 32, so the datagram is still to come
            // although its number is smaller. This holds for times less than 2^31 ticks from now.
            int32_t da = int32_t(a.due - now), db = int32_t(b.due - now);
            return da != db ? da < db : a.order < b.order;
        });
        int32_t left = int32_t(next->due - now);
        // The earliest is not due yet, so none of the others is either.
        if (left > 0) return uint32_t(left);
        // The result is ignored and the entry erased either way: a failed send is not tried again.
        rawSend(next->bytes.data(), int(next->bytes.size()), next->to);
        fHeld.erase(next);
    }
}

int PosixSocket::receiveFrom(uint8_t* buffer, int capacity, SysNetEndpoint* from) {
    // A caller that only polls for input still gets its held datagrams sent.
    releaseDue();
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // MSG_TRUNC makes the kernel report the datagram's full length: 1400 bytes read into a buffer
    // of 512 fill the 512 and return 1400, so a result above the capacity means the rest was cut
    // off.
    ssize_t n = ::recvfrom(fFd, buffer, size_t(std::max(capacity, 0)), MSG_DONTWAIT | MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&a), &len);
    // Covers an empty queue and a real error alike; an empty datagram returns 0 instead.
    if (n < 0) return -1;
    if (from) {
        from->ip = a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
        from->port = a.sin_family == AF_INET ? ntohs(a.sin_port) : 0;
    }
    return int(std::min<ssize_t>(n, kSysNetMaxDatagram));
}

void PosixSocket::wait(uint32_t timeoutMs, bool wantWrite, bool* readable, bool* writable) {
    SysDatagramSocket* self = this;
    // Both result pointers must be valid, since waitAny writes through them unconditionally.
    fNet.waitAny(&self, 1, timeoutMs, wantWrite, readable, writable);
}

void PosixSocket::wake() {
    const uint64_t one = 1;
    // A full counter already wakes the wait; nothing else can fail here.
    [[maybe_unused]] ssize_t n = ::write(fWakeFd, &one, sizeof one);
}

std::unique_ptr<SysDatagramSocket> PosixNet::openUdp(const SysUdpOptions& options, SysNetStatus* status) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
    if (fd < 0) {
        *status = kSysNetNoSocket;
        return nullptr;
    }
    int one = 1;
    if (options.broadcast && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
        ::close(fd);
        *status = kSysNetNoBroadcast;
        return nullptr;
    }
    // Has an effect only when set before bind.
    if (options.shareAddress && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        ::close(fd);
        *status = kSysNetBindFailed;
        return nullptr;
    }
    // Address 0 listens on every interface. With port 0 the kernel picks a free port, which is why
    // the bound address is read back below.
    sockaddr_in a = toSockaddr({0, options.port});
    // The status is taken from errno before close, which may overwrite it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        *status = errno == EADDRINUSE ? kSysNetAddressInUse : kSysNetBindFailed;
        ::close(fd);
        return nullptr;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
        ::close(fd);
        *status = kSysNetBindFailed;
        return nullptr;
    }
    // Non-blocking, so that neither a wake on a full counter nor a read of an empty one can stall.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        *status = kSysNetNoSocket;
        return nullptr;
    }
    *status = kSysNetOk;
    return std::make_unique<PosixSocket>(*this, fd, wakeFd, SysNetEndpoint{0, ntohs(bound.sin_port)});
}

void PosixNet::waitAny(SysDatagramSocket* const* sockets, int count, uint32_t timeoutMs, bool wantWrite,
                       bool* readable, bool* writable) {
    // The sockets, then their wake counters.
    const size_t n = size_t(std::max(count, 0));
    // With three sockets, socket 1 is at index 1 and its counter at index 4.
    std::vector<pollfd> fds(2 * n);
    uint32_t wait = timeoutMs;
    for (int i = 0; i < count; ++i) {
        // Every entry must be a PosixSocket; the cast does not check.
        auto* s = static_cast<PosixSocket*>(sockets[i]);
        // Shortens the wait to the next held datagram: 500 ms asked and one due in 120 ms gives
        // 120. UINT32_MAX leaves it as it is.
        wait = std::min(wait, s->releaseDue());
        // There is one writable result, and it speaks for the first socket only.
        fds[size_t(i)] = {s->fd(), short(POLLIN | (i == 0 && wantWrite ? POLLOUT : 0)), 0};
        fds[n + size_t(i)] = {s->wakeFd(), POLLIN, 0};
    }
    // The cap keeps the value a positive int, as a negative timeout would wait forever. The call
    // can therefore return early with nothing ready, and an interrupted poll (-1) also reports
    // nothing ready.
    int ready = ::poll(fds.data(), nfds_t(fds.size()), int(std::min<uint32_t>(wait, 60000)));
    for (size_t i = n; ready > 0 && i < 2 * n; ++i) {
        uint64_t woken;
        if (fds[i].revents & POLLIN) {
            // Reading resets the counter to zero, so several wakes count as one; left unread, it
            // would end every later wait at once. A wake that comes before the wait is not lost.
            [[maybe_unused]] ssize_t r = ::read(fds[i].fd, &woken, sizeof woken);
        }
    }
    for (int i = 0; i < count; ++i) {
        // Sends what came due during the poll.
        static_cast<PosixSocket*>(sockets[i])->releaseDue();
        readable[i] = ready > 0 && (fds[size_t(i)].revents & POLLIN);
    }
    *writable = wantWrite && count > 0 && ready > 0 && (fds[0].revents & POLLOUT);
}

bool PosixNet::lookupIPv4(const char* name, uint32_t* ip) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &result) != 0 || !result) return false;
    bool found = false;
    for (addrinfo* r = result; r; r = r->ai_next) {
        if (r->ai_family == AF_INET && r->ai_addrlen >= sizeof(sockaddr_in)) {
            *ip = ntohl(reinterpret_cast<sockaddr_in*>(r->ai_addr)->sin_addr.s_addr);
            found = true;
            break;
        }
    }
    ::freeaddrinfo(result);
    return found;
}

uint32_t PosixNet::findLocalIPv4() {
    // The first interface that is up and not loopback; a host name often resolves to a
    // loopback alias, which no other machine can reach.
    ifaddrs* list = nullptr;
    // The answer when the list cannot be read or no interface qualifies.
    uint32_t ip = kSysNetLoopbackIp;
    if (::getifaddrs(&list) != 0) return ip;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
        uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if ((a >> 24) == 127) continue;
        ip = a;
        break;
    }
    ::freeifaddrs(list);
    return ip;
}

}  // namespace

std::unique_ptr<SysNet> sysNetCreatePosix(uint32_t broadcastIp) { return std::make_unique<PosixNet>(broadcastIp); }

std::unique_ptr<SysNet> sysNetCreatePosix() { return sysNetCreatePosix(sysNetBroadcastFromEnvironment()); }
