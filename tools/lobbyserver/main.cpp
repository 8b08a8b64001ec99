// qel2lobby: the test lobby server. Usage: qel2lobby ACCOUNT-FILE [--port N] [--address A.B.C.D]
// serves the directory and its clients over UDP until interrupted; the address is the one
// its server record gives clients (default: this machine's own). Port 0 takes any free port;
// the first line printed names the port taken.
#include <arpa/inet.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/netstatus.h"
#include "platform/sysnet.h"
#include "tools/lobbyserver/lobbyserver.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void stop(int) { gStop = 1; }

int usage(const char* why) {
    std::fprintf(stderr, "qel2lobby: %s\nusage: qel2lobby ACCOUNT-FILE [--port N] [--address A.B.C.D]\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // a line at a time, also into a pipe
    std::string path, address;
    long port = 27000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end || port < 0 || port > 65535) return usage("the port is a number from 0 to 65535");
        } else if (a == "--address" && i + 1 < argc) {
            address = argv[++i];
        } else if (path.empty() && !a.empty() && a[0] != '-') {
            path = a;
        } else {
            return usage(("unknown argument " + a).c_str());
        }
    }
    if (path.empty()) return usage("no account file named");
    LobbyAccounts accounts;
    std::string error;
    if (!accounts.load(path, &error)) return usage(error.c_str());

    tNetOptions options;
    options.ipPort = uint16_t(port);
    tNetImp net(options);
    if (net.mInitialize() != kNetOk) return usage("the network object could not start");
    net.mSetAppInfo(iString("QuorumFinder7"), 0);
    if (int32_t r = net.mEnableTransport(iString("IP")); r != kNetOk) {
        std::fprintf(stderr, "qel2lobby: UDP port %ld could not be opened (%d)\n", port, r);
        return 1;
    }
    tNetAddress local = net.activeTransport()->mGetLocalAddress();
    uint32_t ip = 0;
    uint16_t netPort = 0;
    std::memcpy(&ip, local.fArea + 4, 4);
    std::memcpy(&netPort, local.fArea + 2, 2);
    if (port == 0) {
        port = ntohs(netPort);
    } else if (ntohs(netPort) != port) {
        // The transport takes another port when the one asked for is held: clients would
        // look for this server where it is not.
        std::fprintf(stderr, "qel2lobby: UDP port %ld is in use\n", port);
        return 1;
    }
    if (!address.empty()) {
        in_addr parsed{};
        if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return usage("the address is A.B.C.D");
        std::memcpy(&ip, &parsed.s_addr, 4);
    }
    LobbyServer server(net, accounts, stdout, ip, netPort);
    if (int32_t r = server.start(); r != kNetOk) {
        std::fprintf(stderr, "qel2lobby: the directory session could not be made (%d)\n", r);
        return 1;
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::printf("listening on UDP port %ld\n", port);
    while (!gStop) {
        net.mService(50);
        server.poll();
    }
    net.mShutdown();
    return 0;
}
