// The server directory and connection as the game asks for them. On a line transport (serial
// cable, modem) the "servers" are the transport's own endpoints (ports, modems) and connecting
// to one links the line; the lobby server's directory over "IP" is a least form: no server
// exists until the online service is built.
#include "net/netserver.h"

#include "net/netimp.h"
#include "net/netstatus.h"

namespace {

tNetTransport* activeOf(tNet* net) {
    auto* imp = dynamic_cast<tNetImp*>(net);
    return imp ? imp->activeTransport() : nullptr;
}

std::vector<iString> gLineEndpoints;

}  // namespace

int32_t NetEnumerateServers(tNet* net, std::vector<std::string>* servers, const std::string&) {
    if (servers) servers->clear();
    gLineEndpoints.clear();
    tNetTransport* t = activeOf(net);
    if (!t) return kNetNotOpen;
    int32_t r = t->mListen(iString(), 0, gLineEndpoints);
    if (r == kNetUnsupported) {
        gLineEndpoints.clear();
        return kNetOk;  // no list of its own: the lobby server's directory (none yet)
    }
    if (servers)
        for (const iString& n : gLineEndpoints) servers->push_back(n.text() ? n.text() : "");
    return r;
}

int32_t NetConnectServer(tNet* net, int32_t index, const std::string& text) {
    tNetTransport* t = activeOf(net);
    if (!t) return kNetNotOpen;
    if (index < 0 || size_t(index) >= gLineEndpoints.size()) return kNetNoSuchServer;
    return t->mConnect(gLineEndpoints[size_t(index)], iString(text.c_str()));
}

int32_t NetDisconnectServer(tNet* net) {
    tNetTransport* t = activeOf(net);
    if (!t) return kNetNotOpen;
    return t->mHangUp();
}
