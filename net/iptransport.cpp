// The UDP transport "IP": datagrams to a named or numbered host.
#include "net/iptransport.h"

#include <cstring>
#include <string>

#include "net/netstatus.h"

namespace {

/** A port written as decimal digits, 0 to 65535. */
bool readPort(const char* text, uint16_t* port) {
    if (!*text) return false;
    uint32_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + uint32_t(*p - '0');
        // Tested after every digit, so value stays below 655360 and cannot wrap however long the
        // text is; "65536" fails at its last digit.
        if (value > 65535) return false;
    }
    *port = uint16_t(value);
    return true;
}

}  // namespace

tIPTransport::tIPTransport(tTransportRegistry& registry, SysNet& net) : tDatagramTransport(registry, net, "IP") {}

// Closes while this class's overrides still exist; once the base destructor runs, the pure virtual
// addressOf and endpointOf have no override to reach.
tIPTransport::~tIPTransport() { mClose(); }

int32_t tIPTransport::mListen(const iString&, int32_t, std::vector<iString>&) { return kNetUnsupported; }

int32_t tIPTransport::mSetPort(uint16_t port) {
    fPort = port;
    // On a closed transport the port is only stored, and the next openSocket binds it.
    if (!isOpen()) return kNetOk;
    mClose();
    return mOpen();
}

int32_t tIPTransport::openSocket() {
    SysUdpOptions options;
    options.port = fPort;
    SysNetStatus status;
    fSocket = fNet.openUdp(options, &status);
    if (!fSocket && status == kSysNetAddressInUse) {
        // Another program holds the port: take any free one. Broadcasts and connections
        // still go to the configured port, where the other machines listen.
        options.port = 0;
        fSocket = fNet.openUdp(options, &status);
        if (!fSocket) return kNetBindFailed;
    }
    if (!fSocket) return openFailureStatus(status);
    // The port is read from the socket, not from fPort, since the two differ after the fallback to
    // a free port.
    fLocalAddress = addressOf({fNet.localIPv4(), fSocket->localEndpoint().port});
    return kNetOk;
}

// Sends nothing: it only records where kAddressHost packets go. Every failure returns before fPeer
// and fConnected are written, so an earlier peer stays in force.
int32_t tIPTransport::mConnect(const iString& a, const iString&) {
    const char* text = a.text() ? a.text() : "";
    // The first character alone picks the path. Letters, bytes from 0x80 up (hence the unsigned
    // cast) and ':' count as a name; an empty text, a digit or a '-' goes to the numeric parser.
    if (static_cast<unsigned char>(text[0]) > '9') {
        uint32_t ip = 0;
        if (!fNet.resolveIPv4(text, &ip)) return kNetHostNotResolved;
        // The name went to the resolver whole, so a named host gets fPort; only a numeric address
        // can bring its own port.
        fPeer = {ip, fPort};
        fConnected = true;
        return kNetOk;
    }
    if (a.length() >= kMaxAddressText) return kNetAddressTooLong;
    std::string address(text, size_t(a.length()));
    std::string portText;
    bool portGiven = false;
    if (size_t colon = address.find(':'); colon != std::string::npos) {
        portText = address.substr(colon + 1);
        address.resize(colon);
        portGiven = true;
    }
    uint32_t ip = 0;
    // The string may hold zero bytes, which c_str() would hide: without the find, text after a
    // zero byte would be ignored and the address accepted.
    if (address.find('\0') != std::string::npos || !sysNetParseIPv4(address.c_str(), &ip)) return kNetBadArgument;
    uint16_t port = fPort;
    if (portGiven && (portText.find('\0') != std::string::npos || !readPort(portText.c_str(), &port)))
        return kNetBadArgument;
    fPeer = {ip, port};
    fConnected = true;
    return kNetOk;
}

int32_t tIPTransport::mHangUp() {
    fConnected = false;
    return kNetOk;
}

int32_t tIPTransport::destination(const tNetAddress& to, SysNetEndpoint* endpoint) {
    switch (to.fKind) {
        case kAddressExplicit:
            // The area is read as port and address only under this family; a record in another
            // form would give a meaningless endpoint.
            if (getFamily(to.fArea) != kFamily) return kNetBadAddressKind;
            *endpoint = endpointOf(to);
            return kNetOk;
        case kAddressHost:
            if (!fConnected) return kNetBadAddressKind;
            *endpoint = fPeer;
            return kNetOk;
        case kAddressBroadcast:
            *endpoint = {kSysNetBroadcastIp, fPort};
            return kNetOk;
        default:
            return kNetBadAddressKind;
    }
}

tNetAddress tIPTransport::addressFor(SysNetEndpoint endpoint) {
    tNetAddress a = explicitAddress(kAddressLength, kFamily);
    // Port 27000 (0x6978) is stored as 69 78 at offset 2, and the address follows at offsets 4 to
    // 7. endpointOf must read the same offsets.
    putNetWord(a.fArea, 2, endpoint.port);
    putNetLong(a.fArea, 4, endpoint.ip);
    return a;
}

SysNetEndpoint tIPTransport::endpointOf(const tNetAddress& address) const {
    return {getNetLong(address.fArea, 4), getNetWord(address.fArea, 2)};
}
