// The barriers with three players (a silent one resent to and dropped, a peer one barrier
// ahead, counts wrapping, Esc), the leave handshake, resigning players, and the turn token.
#include <gtest/gtest.h>

#include <string>

#include "VRK/keycodes.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/turnsync.h"
#include "platform/sysmsgbox.h"
#include "tests/multiplayer/mpkit.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitlists.h"

namespace {

// Texts passed to the message box hook, in order, so that a test can check both what was announced
// and that nothing else was.
std::vector<std::string> gTexts;
int32_t gScriptedKey = 0;

void recordText(const char*, const char* text) { gTexts.emplace_back(text); }
// Borrowed from the fixture, which owns the harness. It is null outside a test, and scriptedKey
// then leaves the peers alone.
NetHarness* gPeers = nullptr;
/** The scripted key of each waiting pass; the peers' libraries are serviced meanwhile, as
 *  their own machines would run them. */
int32_t scriptedKey() {
    if (gPeers) gPeers->serviceAll(0);
    return gScriptedKey;
}

// Fixture for the barrier, leave and token tests. It scripts the keyboard, records message boxes,
// and saves the state and settings that dropping or resigning a player overwrites.
class TurnSyncTest : public MpKit {
protected:
    void SetUp() override {
        MpKit::SetUp();
        gTexts.clear();
        gScriptedKey = 0;
        sysSetMessageBoxHook(recordText);
        RMT_SetSyncInput(scriptedKey);
        gPeers = h.get();
        fSavedState = gGameState;
        fSavedPlayMode = gPlayMode;
        gGameState = 0;
        fSavedFileType = gSettings.getInt(kSettingGameFileType);
        for (int t = 0; t < kNetTeams; ++t) fSavedPlayers[size_t(t)] = gSettings.getInt(kSettingRedTeamPlayer + t);
    }
    void TearDown() override {
        RMT_SetSyncInput(nullptr);
        // Cleared before the base class tears down, so that scriptedKey cannot reach the harness
        // after it is gone.
        gPeers = nullptr;
        sysSetMessageBoxHook(nullptr);
        gGameState = fSavedState;
        gPlayMode = fSavedPlayMode;
        gSettings.setInt(kSettingGameFileType, fSavedFileType);
        for (int t = 0; t < kNetTeams; ++t) gSettings.setInt(kSettingRedTeamPlayer + t, fSavedPlayers[size_t(t)]);
        MpKit::TearDown();
    }
    /** Runs until this machine has n items from the peers queued. */
    void deliver(size_t n) {
        ASSERT_TRUE(h->runUntil([&] { return (*h)[0].fReceiveQueue.size() >= n; }, 30000)) << "delivered";
    }
    /** The messages of the type peer i received. */
    std::vector<std::vector<uint8_t>> receivedOf(int i, int type) {
        run(2000);
        std::vector<std::vector<uint8_t>> out;
        for (const Got& g : peerReceive(i))
            if (!g.bytes.empty() && g.bytes[0] == type) out.push_back(g.bytes);
        return out;
    }
    int fSavedState = 0;
    uint8_t fSavedPlayMode = 0;
    int32_t fSavedFileType = 0;
    std::array<int32_t, kNetTeams> fSavedPlayers{};
};

// Team 1's answer is already queued and team 2 never sends one. The barrier must wait out the full
// drop time, remove team 2 alone, and go on with the network game because team 1 remains.
TEST_F(TurnSyncTest, ASilentPlayerIsResentToAndDroppedWhileTheOtherPasses) {
    peerSend(1, Msg(kMsgTurnBarrier, 1).u8(1).v);
    deliver(1);
    const int32_t number = gGameNumber;
    const uint32_t start = sysTicks();
    RMT_SyncTurnStart();
    const uint32_t waited = sysTicks() - start;
    EXPECT_GT(waited, kBarrierDropMs);
    EXPECT_LT(waited, kBarrierDropMs + 1000);
    EXPECT_EQ(gTeams[2].kind, kTeamEliminated);
    EXPECT_EQ(gTeams[1].kind, kTeamRemoteHuman);
    EXPECT_EQ(gOurCallback.teamPlayerIds[2], kNoPlayer);
    ASSERT_EQ(gTexts.size(), 1u);
    EXPECT_EQ(gTexts[0], "Blue Team does not respond. Terminating Connection.");
    EXPECT_EQ(gGameNumber, number + 1) << "another remote player remains";
    EXPECT_EQ(gRemotePlay, 1);
    const auto counts = receivedOf(2, kMsgTurnBarrier);
    // Sent once, then again after every 3 seconds without an answer.
    EXPECT_GE(counts.size(), 10u);
    EXPECT_LE(counts.size(), 11u);
    // Each resend repeats the same count. If a resend raised it, a peer that had received the
    // first message would wait for a barrier nobody had reached.
    for (const auto& m : counts) EXPECT_EQ(m.back(), 1);
}

TEST_F(TurnSyncTest, APeerOneBarrierAheadPassesBothInOrder) {
    // Blue has reached the first barrier; Green has passed it and reached the next one.
    peerSend(2, Msg(kMsgUnitsIdle, 2).u8(1).v);
    deliver(1);
    peerSend(1, Msg(kMsgUnitsIdle, 1).u8(1).v);
    peerSend(1, Msg(kMsgUnitsIdle, 1).u8(2).v);
    // Queued now are Blue's 1, Green's 1 and Green's 2. The first barrier matches the two 1s and
    // must leave Green's 2 in the queue, or the second barrier would wait for a message already
    // used up.
    deliver(3);
    const uint32_t start = sysTicks();
    RMT_SyncUnitsIdle();
    EXPECT_EQ(gUnitsIdleCount[0], 1);
    EXPECT_EQ(gUnitsIdleCount[1], 1) << "the matching count was seen first; the next one waits";
    peerSend(2, Msg(kMsgUnitsIdle, 2).u8(2).v);
    // Two items: Green's 2, left from before, and Blue's 2, which has just arrived.
    deliver(2);
    RMT_SyncUnitsIdle();
    EXPECT_EQ(gUnitsIdleCount[0], 2);
    EXPECT_LT(sysTicks() - start, kBarrierResendMs) << "nobody waited for";
    EXPECT_TRUE(gTexts.empty());
}

// The counts are single bytes, so 255 + 1 gives 0, and the peers' 0 has to match. A comparison
// against 256 would never match, and both players would be dropped as silent.
TEST_F(TurnSyncTest, CountsWrapFrom255To0) {
    gTurnBarrierCount = {255, 255, 255, 0, 0, 0};
    for (int i : {1, 2}) peerSend(i, Msg(kMsgTurnBarrier, i).u8(0).v);
    deliver(2);
    RMT_SyncTurnStart();
    EXPECT_EQ(gTurnBarrierCount[0], 0);
    EXPECT_TRUE(gTexts.empty());
    EXPECT_EQ(gTeams[1].kind, kTeamRemoteHuman);
}

TEST_F(TurnSyncTest, EscEndsTheWaitAndDropsNobody) {
    gScriptedKey = kKeyEsc;
    const uint32_t start = sysTicks();
    RMT_SyncTurnStart();
    EXPECT_LT(sysTicks() - start, kBarrierResendMs);
    // A later barrier therefore goes on from 1, in step with peers that did pass this one.
    EXPECT_EQ(gTurnBarrierCount[0], 1) << "the count stays raised";
    EXPECT_EQ(gTeams[1].kind, kTeamRemoteHuman);
    EXPECT_EQ(gTeams[2].kind, kTeamRemoteHuman);
    EXPECT_TRUE(gTexts.empty());
}

// Team 1's answer is queued beforehand and team 2 stays silent, so the leaver waits the full limit
// and then closes the network game anyway.
TEST_F(TurnSyncTest, TheLeaverWaitsForTheAnswersAtMostFiveSeconds) {
    peerSend(1, Msg(kMsgLeaveCount, 1).u8(1).v);
    deliver(1);
    const uint32_t start = sysTicks();
    RMT_LeaveGame(0, 1);
    const uint32_t waited = sysTicks() - start;
    EXPECT_GE(waited, kLeaveWaitMs) << "team 2 never answers";
    EXPECT_LT(waited, kLeaveWaitMs + 500);
    EXPECT_EQ(gRemotePlay, 0);
    EXPECT_EQ(gLobbyState, 0);
    const auto notices = receivedOf(1, kMsgLeaveGame);
    ASSERT_EQ(notices.size(), 1u);
    // Five header bytes, then the leave count and the resigned flag.
    EXPECT_EQ(notices[0].size(), 7u);
    EXPECT_EQ(notices[0][5], 1) << "the leave count";
    EXPECT_EQ(notices[0][6], 1) << "resigned";
}

TEST_F(TurnSyncTest, AllAnswersEndTheLeaveAtOnce) {
    for (int i : {1, 2}) peerSend(i, Msg(kMsgLeaveCount, i).u8(1).v);
    deliver(2);
    const uint32_t start = sysTicks();
    RMT_LeaveGame(0, 1);
    EXPECT_LT(sysTicks() - start, 500u);
    EXPECT_EQ(gRemotePlay, 0);
}

// Team 1 resigns during play and the game goes on with team 2; once team 2 resigns too, no remote
// player is left and network play ends.
TEST_F(TurnSyncTest, ResigningPlayersLeaveAndTheLastEndsTheGame) {
    gGameState = kGameStateTurnInPlay;
    gPlayMode = 0;
    peerSend(1, Msg(kMsgLeaveGame, 1).u8(1).u8(1).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gTeams[1].kind, kTeamEliminated);
    EXPECT_EQ(gSettings.getInt(kSettingRedTeamPlayer + 1), kTeamEliminated);
    ASSERT_EQ(gTexts.size(), 1u);
    EXPECT_EQ(gTexts[0], "Green Team has resigned the game.");
    EXPECT_EQ(gRemotePlay, 1);
    const auto answers = receivedOf(1, kMsgLeaveCount);
    ASSERT_EQ(answers.size(), 1u);
    // The answer repeats the leave count from the notice, which is what the leaver waits for.
    EXPECT_EQ(answers[0][5], 1);

    // Team 1's player may not resign team 2.
    peerSend(1, Msg(kMsgLeaveGame, 2).u8(1).u8(1).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gTeams[2].kind, kTeamRemoteHuman);

    // The set-up state: the last remote player's resign ends the network game.
    gGameState = 0;
    peerSend(2, Msg(kMsgLeaveGame, 2).u8(1).u8(1).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gTeams[2].kind, kTeamEliminated);
    EXPECT_EQ(gRemotePlay, 0);
    EXPECT_EQ(gGameState, kGameStateLeaving);
    EXPECT_EQ(gSettings.getInt(kSettingGameFileType), 0);
}

// The first token raises the count from 0 to 5 and passes the turn to team 2. The second carries
// 3, which is behind 5, so neither the team nor the count may move back.
TEST_F(TurnSyncTest, AStaleTokenOnlyCountsForItsFlag) {
    gReactionTeam = 0;
    gReactionTokenCount = 0;
    peerSend(1, Msg(kMsgTurnToken, 2).u8(0).i32(5).v);
    peerSend(1, Msg(kMsgTurnToken, 1).u8(1).i32(3).v);
    deliver(2);
    RemoteStateMachine();
    EXPECT_EQ(gReactionTeam, 2);
    EXPECT_EQ(gReactionTokenCount, 5);
}

// The token goes round every slot, the aliens' too: a joiner hands it to them, and the host,
// who plays them, takes it.
TEST_F(TurnSyncTest, ATokenForTheAliensIsTaken) {
    // The count starts at 1, so the incoming 2 is newer and the token is accepted even though the
    // aliens are no player's own slot.
    gReactionTeam = 1;
    gReactionTokenCount = 1;
    peerSend(1, Msg(kMsgTurnToken, kAlienTeam).u8(0).i32(2).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gReactionTeam, kAlienTeam);
    EXPECT_EQ(gReactionTokenCount, 2);
}

// A leaver holding the token must pass it on, or the remaining players would wait for a team that
// is gone. It goes to team 1, the next remote one, with the count raised from 7 to 8 so that it is
// not taken as stale.
TEST_F(TurnSyncTest, TheLeaverHandsTheTokenToTheNextRemoteTeam) {
    gReactionTeam = 0;
    gReactionTokenCount = 7;
    for (int i : {1, 2}) peerSend(i, Msg(kMsgLeaveCount, i).u8(1).v);
    deliver(2);
    RMT_LeaveGame(0, 1);
    EXPECT_EQ(gReactionTeam, 1);
    EXPECT_EQ(gReactionTokenCount, 8);
    const auto tokens = receivedOf(2, kMsgTurnToken);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0][1], 1);
    // Byte 5 is the flag, so the count starts at byte 6 with its lowest byte first.
    EXPECT_EQ(tokens[0][6], 8);
}

}  // namespace
