// The server directory and connection as the game asks for them. On a line transport (serial
// cable, modem) the "servers" are the transport's own endpoints (ports, modems) and connecting
// to one links the line; over "IP" they are the lobby servers that the root server's directory
// names, and connecting to one makes this machine its client.
#include "net/netserver.h"

#include "net/netimp.h"
#include "net/netstatus.h"

namespace {

tNetTransport* activeOf(tNet* net) {
    auto* imp = dynamic_cast<tNetImp*>(net);
    return imp ? imp->activeTransport() : nullptr;
}

std::vector<iString> gLineEndpoints;
std::vector<iString> gLobbyServers;
bool gLobbyDirectory = false;  // the last list was the root server's, not a line's

}  // namespace

int32_t NetEnumerateServers(tNet* net, std::vector<std::string>* servers, const std::string& rootServer) {
    if (servers) servers->clear();
    gLineEndpoints.clear();
    gLobbyServers.clear();
    gLobbyDirectory = false;
    tNetTransport* t = activeOf(net);
    if (!t) return kNetNotOpen;
    int32_t r = t->mListen(iString(), 0, gLineEndpoints);
    if (r == kNetUnsupported) {
        // No list of its own: the root server's directory.
        gLineEndpoints.clear();
        gLobbyDirectory = true;
        r = net->mEnumerateServers(&gLobbyServers, iString(rootServer.c_str()));
        if (servers)
            for (const iString& n : gLobbyServers) servers->push_back(n.text() ? n.text() : "");
        return r;
    }
    if (servers)
        for (const iString& n : gLineEndpoints) servers->push_back(n.text() ? n.text() : "");
    return r;
}

int32_t NetConnectServer(tNet* net, int32_t index, const std::string& text) {
    tNetTransport* t = activeOf(net);
    if (!t) return kNetNotOpen;
    if (gLobbyDirectory) {
        if (index < 0 || size_t(index) >= gLobbyServers.size()) return kNetNoSuchServer;
        return net->mConnectServer(gLobbyServers[size_t(index)], iString());
    }
    if (index < 0 || size_t(index) >= gLineEndpoints.size()) return kNetNoSuchServer;
    return t->mConnect(gLineEndpoints[size_t(index)], iString(text.c_str()));
}

int32_t NetDisconnectServer(tNet* net) {
    tNetTransport* t = activeOf(net);
    if (!t) return kNetNotOpen;
    if (gLobbyDirectory) return net->mDisconnectServer();
    return t->mHangUp();
}

int32_t NetGetAccountInfo(tNet* net, int32_t* seconds) {
    if (seconds) *seconds = 0;
    if (!net) return kNetNotOpen;
    return net->mGetAccountInfo(seconds);
}
