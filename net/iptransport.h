/** @file iptransport.h The UDP transport "IP": datagrams to a named or numbered host (the
 *  connected peer: the lobby server or a directly named machine), to explicit addresses and
 *  to everyone on the local network by broadcast, on port 27000 unless set otherwise.
 *  Addresses are IPv4 socket addresses (family 2, port and address in network order). */
#pragma once
#include "net/datagramtransport.h"

class tIPTransport : public tDatagramTransport {
public:
    static constexpr uint16_t kDefaultPort = 27000;
    static constexpr uint16_t kFamily = 2;
    static constexpr uint8_t kAddressLength = 16;
    /** Address texts of this many characters or more are refused. */
    static constexpr int32_t kMaxAddressText = 80;

    tIPTransport(tTransportRegistry& registry, SysNet& net);
    ~tIPTransport() override;

    int32_t mProbe() override { return 0; }
    /** 24: the lobby server's directory lists the hosts instead. */
    int32_t mListen(const iString& appName, int32_t appVersion, std::vector<iString>& names) override;
    /** Makes the host in a ("name", "1.2.3.4" or "1.2.3.4:5000") the connected peer: 0, 17
     *  (text of 80 characters or more), 22 (unreadable address or port) or 23 (name not
     *  resolved). A text starting with a digit or sign is never looked up as a name. */
    int32_t mConnect(const iString& a, const iString& b) override;
    /** Forgets the connected peer. 0. */
    int32_t mHangUp() override;

    /** The address record (kind 4) of an endpoint in this transport's socket-address form. */
    static tNetAddress addressFor(SysNetEndpoint endpoint);
    /** Sets the port to bind and broadcast on; an open transport is reopened on it. */
    int32_t mSetPort(uint16_t port);
    uint16_t port() const { return fPort; }
    bool connected() const { return fConnected; }
    SysNetEndpoint connectedPeer() const { return fPeer; }

protected:
    int32_t openSocket() override;
    int32_t destination(const tNetAddress& to, SysNetEndpoint* endpoint) override;
    tNetAddress addressOf(SysNetEndpoint endpoint) const override { return addressFor(endpoint); }
    SysNetEndpoint endpointOf(const tNetAddress& address) const override;

private:
    uint16_t fPort = kDefaultPort;
    bool fConnected = false;
    SysNetEndpoint fPeer;
};
