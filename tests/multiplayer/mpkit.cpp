/*
 * Builds a running three-player game around a network harness and takes it apart again. The
 * session is made first, because the handle and player ids written into gOurCallback come from it.
 * Only instance 0 is wired to the game's globals; the other two act solely through peerSend and
 * peerReceive.
 */
#include "tests/multiplayer/mpkit.h"

#include "world/mapstate.h"
#include "world/teamlayers.h"
#include "world/unitlists.h"

void MpKit::SetUp() {
    WorldTest::SetUp();
    h = std::make_unique<NetHarness>(kPeers);
    h->makeSession(0, {0, 1, 2});
    fSavedNet = theNet;
    theNet = &(*h)[0];
    RemotePlayState& rp = gOurCallback;
    rp.networkStarted = 1;
    rp.session = h->handles[0];
    rp.myPlayerId = id(0);
    RMT_RefreshPlayerList();
    rp.hostPlayerId = id(0);
    rp.teamPlayerIds = {id(0), id(1), id(2), kNoPlayer, kNoPlayer, kNoPlayer};
    RMT_ResetSession();
    gMessageDrops = {};
    gRemotePlay = 1;
    gLobbyState = 3;
    gLocalTeam = 0;
    for (int t = 0; t < 3; ++t) gTeams[t].kind = t == 0 ? kTeamLocalHuman : kTeamRemoteHuman;
    gUnitsBySquare.init(UnitSquareIndex::kDefaultBucketCount);
    gUnitsById.init(UnitSquareIndex::kDefaultBucketCount);
    SetMapSize(16, 16);
    gCornerHeights.clear();
    for (TeamCoverageLayers& layers : gTeamLayers) layers.reset();
}

void MpKit::TearDown() {
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits})
        ClearUnitList(*list);
    RemotePlayState& rp = gOurCallback;
    rp.outgoingQueue.clear();
    rp.players.clear();
    rp.session = 0;
    rp.networkStarted = 0;
    rp.linkUp = 0;  // the harness's link-up status reached the game's callback
    gRemotePlay = 0;
    RMT_ResetSession();
    // theNet points into the harness, so the saved pointer goes back before the harness is
    // destroyed.
    theNet = fSavedNet;
    h.reset();
    WorldTest::TearDown();
}

int32_t MpKit::peerSend(int i, const std::vector<uint8_t>& bytes, int32_t to, int32_t kind) {
    return (*h)[i].mSend(kind, 2, h->handles[size_t(i)], to, id(i), bytes.data(), int32_t(bytes.size()));
}

std::vector<Got> MpKit::peerReceive(int i) {
    std::vector<Got> all;
    for (;;) {
        uint8_t buffer[600];
        // Length starts at 0 on each turn, so a receive that reports success but delivers nothing
        // ends the loop just as an error does.
        int32_t kind = 0, session = 0, to = 0, from = 0, length = 0;
        if ((*h)[i].mReceive(&kind, &session, &to, &from, buffer, sizeof buffer, &length) != 0 || length == 0) break;
        all.push_back({kind, from, std::vector<uint8_t>(buffer, buffer + length)});
    }
    return all;
}
