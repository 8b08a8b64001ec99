/** @file lobbyrig.h Test helper: the test lobby server on one network object and the game's
 *  network object beside it, on an in-memory network on the virtual clock; while the game's
 *  object waits for an answer the server's side is serviced. */
#pragma once
#include <memory>
#include <string>

#include "tools/lobbyserver/accounts.h"

class tNetImp;

class LobbyRig {
public:
    /** The server's account file at the path; the server's address is rootAddress(). With
     *  clients, that many more network objects of other players beside the game's. */
    explicit LobbyRig(const std::string& accountFile, int clients = 0);
    ~LobbyRig();
    LobbyRig(const LobbyRig&) = delete;
    LobbyRig& operator=(const LobbyRig&) = delete;
    /** The game's network object (its transports not yet enabled by the game). */
    tNetImp& game();
    /** Another player's network object, 0 to clients - 1 (its transport enabled). */
    tNetImp& client(int i);
    /** Services the server and every other player's object once (not the game's). */
    void serviceOthers();
    LobbyAccounts& accounts() { return fAccounts; }
    static const char* rootAddress() { return "10.0.0.1"; }
    /** Whether the server started. */
    bool started() const { return fStarted; }

private:
    struct Parts;
    LobbyAccounts fAccounts;
    std::unique_ptr<Parts> fParts;
    bool fStarted = false;
};
