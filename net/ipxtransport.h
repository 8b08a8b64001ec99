/** @file ipxtransport.h The local-network transport "IPX", carried over UDP by the platform
 *  layer's LAN carrier. Addresses keep the IPX form (family 6, length 14: network 0, six
 *  node bytes, socket 27000); the node bytes hold the sending instance's IPv4 address and
 *  UDP port, so a reply reaches that instance, and the node FF FF FF FF FF FF is everyone
 *  (every instance hears the shared broadcast port, several on one machine included). The
 *  ports come from the environment unless set; there is no connected peer. */
#pragma once
#include "net/datagramtransport.h"

class tIPXTransport : public tDatagramTransport {
public:
    static constexpr uint16_t kSocketNumber = 27000;
    static constexpr uint16_t kFamily = 6;
    static constexpr uint8_t kAddressLength = 14;

    tIPXTransport(tTransportRegistry& registry, SysNet& net);
    ~tIPXTransport() override;

    /** 0 when a UDP socket can be set up here (it is closed again); else 1. */
    int32_t mProbe() override;
    /** 0 and no names: a local network has nothing to pick. */
    int32_t mListen(const iString& appName, int32_t appVersion, std::vector<iString>& names) override;
    int32_t mConnect(const iString&, const iString&) override { return 0; }
    int32_t mHangUp() override { return 0; }

    /** The address record (kind 4) of an endpoint in this transport's socket-address form. */
    static tNetAddress addressFor(SysNetEndpoint endpoint);
    /** Sets the carrier's ports; an open transport is reopened on them. */
    int32_t mSetLanPorts(const SysLanPorts& ports);
    const SysLanPorts& lanPorts() const { return fPorts; }

protected:
    int32_t openSocket() override;
    int32_t destination(const tNetAddress& to, SysNetEndpoint* endpoint) override;
    tNetAddress addressOf(SysNetEndpoint endpoint) const override { return addressFor(endpoint); }
    SysNetEndpoint endpointOf(const tNetAddress& address) const override;

private:
    SysLanPorts fPorts;
};
