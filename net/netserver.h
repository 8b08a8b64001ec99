/** @file netserver.h The server directory and the lobby-server connection as the game asks
 *  for them. On the serial and modem lines the directory is the transport's ports or modems
 *  and connecting links the line; over "IP" the directory is the root server's (tNet's
 *  mEnumerateServers) and connecting makes this machine a lobby server's client. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kNetNoSuchServer = 12;

class tNet;

/** Lists the active line transport's endpoints, or the servers the root server at that
 *  address names (tNet::mEnumerateServers's answer); 9 without an active transport. */
int32_t NetEnumerateServers(tNet* net, std::vector<std::string>* servers, const std::string& rootServer);
/** Connects to the listed endpoint with the connection text (a line's settings, a phone
 *  number): the transport's answer; 12 for an index outside the list. */
int32_t NetConnectServer(tNet* net, int32_t index, const std::string& text);
/** Hangs up the line or drops the server connection: the transport's answer, 9 without one. */
int32_t NetDisconnectServer(tNet* net);
/** The account's revocation time in seconds from the last logon's answer (0: none or
 *  permanent): the network object's answer, 9 without one. */
int32_t NetGetAccountInfo(tNet* net, int32_t* seconds);
