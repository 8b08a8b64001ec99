#include "tests/onlinemenu/lobbyrig.h"

#include <cstring>

#include "tests/net/netharness.h"
#include "tools/lobbyserver/lobbyserver.h"

struct LobbyRig::Parts {
    NetHarness harness{2, 1, 1000, false, "IP"};
    std::unique_ptr<LobbyServer> server;
};

LobbyRig::LobbyRig(const std::string& accountFile) : fParts(std::make_unique<Parts>()) {
    fAccounts.load(accountFile, nullptr);
    tNetAddress a = fParts->harness[0].activeTransport()->mGetLocalAddress();
    uint32_t ip = 0;
    uint16_t port = 0;
    std::memcpy(&ip, a.fArea + 4, 4);
    std::memcpy(&port, a.fArea + 2, 2);
    fParts->server = std::make_unique<LobbyServer>(fParts->harness[0], fAccounts, nullptr, ip, port);
    fStarted = fParts->server->start() == 0;
    fParts->harness.extraService = [this] { fParts->server->poll(); };
}

LobbyRig::~LobbyRig() {
    fParts->harness.extraService = nullptr;
    fParts->server.reset();
}

tNetImp& LobbyRig::game() { return fParts->harness[1]; }
