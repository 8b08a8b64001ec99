/*
 * Runs a lobby server on instance 0 of an in-memory network harness, polled from the harness's
 * extra service hook; instance 1 is the game's object and the rest are other players'.
 */
#include "tests/onlinemenu/lobbyrig.h"

#include <cstring>

#include "tests/net/netharness.h"
#include "tools/lobbyserver/lobbyserver.h"

struct LobbyRig::Parts {
    explicit Parts(int clients) : harness(2 + clients, 1, 1000, false, "IP") {}
    NetHarness harness;
    std::unique_ptr<LobbyServer> server;
};

LobbyRig::LobbyRig(const std::string& accountFile, int clients) : fParts(std::make_unique<Parts>(clients)) {
    fAccounts.load(accountFile, nullptr);
    tNetAddress a = fParts->harness[0].activeTransport()->mGetLocalAddress();
    uint32_t ip = 0;
    uint16_t port = 0;
    // Both are copied as the bytes stand, without byte order conversion.
    std::memcpy(&ip, a.fArea + 4, 4);
    std::memcpy(&port, a.fArea + 2, 2);
    fParts->server = std::make_unique<LobbyServer>(fParts->harness[0], fAccounts, nullptr, ip, port);
    fStarted = fParts->server->start() == 0;
    fParts->harness.extraService = [this] { fParts->server->poll(); };
}

// The hook uses the server through this rig, so it is cleared before the server is destroyed.
LobbyRig::~LobbyRig() {
    fParts->harness.extraService = nullptr;
    fParts->server.reset();
}

tNetImp& LobbyRig::game() { return fParts->harness[1]; }
tNetImp& LobbyRig::client(int i) { return fParts->harness[2 + i]; }
void LobbyRig::serviceOthers() { fParts->harness.serviceAll(1); }
