/** @file recordedgame.h A network game as the multiplayer layer sees it, over a recording
 *  network object (tests/support/recordingnet.h): player t + 1 plays team t of the six, this
 *  machine is player 1 and the host. A message to a team reaches its player; the recording
 *  network keeps every send. The layer's session state, the players listed, the player's name
 *  and a network a test started are put back when it ends. */
#pragma once
#include <array>
#include <string>
#include <vector>

#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "tests/support/recordingnet.h"

class RecordedNetworkGame {
public:
    RecordedNetworkGame() {
        RemotePlayState& rp = gOurCallback;
        fSavedTeams = rp.teamPlayerIds;
        fSavedMe = rp.myPlayerId;
        fSavedHost = rp.hostPlayerId;
        fSavedName = rp.playerName;
        fSavedPlayers = rp.players;
        fWasStarted = rp.networkStarted;
        for (size_t t = 0; t < rp.teamPlayerIds.size(); ++t) rp.teamPlayerIds[t] = int32_t(t + 1);
        rp.myPlayerId = 1;
        rp.hostPlayerId = 1;
        net().myId = 1;
    }
    ~RecordedNetworkGame() {
        RemotePlayState& rp = gOurCallback;
        // A network the test started (a menu's) closes while the recording one is in place.
        if (rp.networkStarted && !fWasStarted) RMT_ClosePort(kCloseProgram);
        rp.playerName = fSavedName;
        rp.players = fSavedPlayers;
        rp.ratedGameBegun = 0;
        rp.teamPlayerIds = fSavedTeams;
        rp.myPlayerId = fSavedMe;
        rp.hostPlayerId = fSavedHost;
        rp.outgoingQueue.clear();
        RMT_ResetSession();
    }
    RecordedNetworkGame(const RecordedNetworkGame&) = delete;
    RecordedNetworkGame& operator=(const RecordedNetworkGame&) = delete;

    RecordingNet& net() { return fScope.net; }
    /** The player of the team. */
    static int32_t playerOf(int team) { return team + 1; }

private:
    RecordingNetScope fScope;
    std::array<int32_t, 6> fSavedTeams{};
    int32_t fSavedMe = 0;
    int32_t fSavedHost = 0;
    std::string fSavedName;
    std::vector<tPlayer> fSavedPlayers;
    uint8_t fWasStarted = 0;
};
