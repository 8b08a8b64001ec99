/** @file netserver.h The server directory and the lobby-server connection as the game asks
 *  for them. The network object has no slots for them yet: until the online service is
 *  built these least forms answer that there is no server (an empty directory, and no
 *  server to connect to), and the online-service work completes them in tNet. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class tNet;

/** Lists the servers the root server names: 0 with an empty list (no server known). */
int32_t NetEnumerateServers(tNet* net, std::vector<std::string>* servers, const std::string& rootServer);
/** Connects to the listed server with the connection text: 12 (no such server). */
int32_t NetConnectServer(tNet* net, int32_t index, const std::string& text);
/** Drops the server connection: 0 (there is none). */
int32_t NetDisconnectServer(tNet* net);
/** The account's revocation time in seconds (0: none or permanent): 0, with 0 seconds
 *  (there is no server to ask). */
int32_t NetGetAccountInfo(tNet* net, int32_t* seconds);
