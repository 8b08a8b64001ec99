// Least forms of the server directory and connection: no server exists until the online
// service is built.
#include "net/netserver.h"

int32_t NetEnumerateServers(tNet*, std::vector<std::string>* servers, const std::string&) {
    if (servers) servers->clear();
    return 0;
}

int32_t NetConnectServer(tNet*, int32_t, const std::string&) { return 12; }

int32_t NetDisconnectServer(tNet*) { return 0; }

int32_t NetGetAccountInfo(tNet*, int32_t* seconds) {
    if (seconds) *seconds = 0;
    return 0;
}
