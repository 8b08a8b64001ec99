// The local-network transport "IPX", carried over UDP by the platform layer's LAN carrier.
#include "net/ipxtransport.h"

#include "net/netstatus.h"

namespace {

// Offsets count from the start of the area, whose first two bytes are the family word; the last
// field ends at 14, which is kAddressLength.
constexpr int kNetworkOffset = 2;  // 4 bytes
constexpr int kNodeOffset = 6;     // 6 bytes: IPv4 address, then UDP port
constexpr int kSocketOffset = 12;  // 2 bytes

bool isBroadcastNode(const uint8_t* area) {
    for (int i = 0; i < 6; ++i)
        if (area[kNodeOffset + i] != 0xFF) return false;
    return true;
}

}  // namespace

tIPXTransport::tIPXTransport(tTransportRegistry& registry, SysNet& net)
    : tDatagramTransport(registry, net, "IPX"), fPorts(sysNetLanPortsFromEnvironment()) {}

tIPXTransport::~tIPXTransport() { mClose(); }

int32_t tIPXTransport::mProbe() {
    SysNetStatus status;
    // The socket is a temporary that closes at the end of this statement. It is opened with
    // default options, not with fPorts, so 0 does not promise that the LAN ports are free.
    return fNet.openUdp(SysUdpOptions{}, &status) ? 0 : 1;
}

int32_t tIPXTransport::mListen(const iString&, int32_t, std::vector<iString>& names) {
    names.clear();
    return kNetOk;
}

int32_t tIPXTransport::mSetLanPorts(const SysLanPorts& ports) {
    fPorts = ports;
    if (!isOpen()) return kNetOk;
    mClose();
    return mOpen();
}

int32_t tIPXTransport::openSocket() {
    SysNetStatus status;
    std::unique_ptr<SysLanSocket> socket = SysLanSocket::open(fNet, fPorts, &status);
    if (!socket && status == kSysNetAddressInUse) {
        // Only the copy gives up the unicast port. The other ports stay as set, and fPorts keeps
        // the wanted number for the next open.
        SysLanPorts anyFree = fPorts;
        anyFree.unicastPort = 0;
        socket = SysLanSocket::open(fNet, anyFree, &status);
        if (!socket) return kNetBindFailed;
    }
    if (!socket) return openFailureStatus(status);
    // Must come before the move below, which leaves socket null.
    fLocalAddress = addressOf({fNet.localIPv4(), socket->localEndpoint().port});
    fSocket = std::move(socket);
    return kNetOk;
}

int32_t tIPXTransport::destination(const tNetAddress& to, SysNetEndpoint* endpoint) {
    if (to.fKind == kAddressBroadcast) {
        *endpoint = {kSysNetBroadcastIp, 0};
        return kNetOk;
    }
    // An explicit record whose node bytes are all FF passes here too and becomes a broadcast in
    // endpointOf.
    if (to.fKind != kAddressExplicit || getFamily(to.fArea) != kFamily) return kNetBadAddressKind;
    *endpoint = endpointOf(to);
    return kNetOk;
}

tNetAddress tIPXTransport::addressFor(SysNetEndpoint endpoint) {
    tNetAddress a = explicitAddress(kAddressLength, kFamily);
    if (endpoint.ip == kSysNetBroadcastIp) {
        // Fills offsets 2 to 11, network and node together; isBroadcastNode looks at the node
        // bytes only.
        for (int i = kNetworkOffset; i < kSocketOffset; ++i) a.fArea[i] = 0xFF;
    } else {
        // Address 0x0A000005 with port 5000 (0x1388) gives the node bytes 0A 00 00 05 13 88.
        putNetLong(a.fArea, kNodeOffset, endpoint.ip);  // network number stays 0
        putNetWord(a.fArea, kNodeOffset + 4, endpoint.port);
    }
    // The socket field is the same constant for every endpoint; the real UDP port travels in the
    // node bytes, and endpointOf ignores this field.
    putNetWord(a.fArea, kSocketOffset, kSocketNumber);
    return a;
}

SysNetEndpoint tIPXTransport::endpointOf(const tNetAddress& address) const {
    // Tested first, since the node would otherwise be read as an ordinary host with port 65535.
    if (isBroadcastNode(address.fArea)) return {kSysNetBroadcastIp, 0};
    return {getNetLong(address.fArea, kNodeOffset), getNetWord(address.fArea, kNodeOffset + 4)};
}
