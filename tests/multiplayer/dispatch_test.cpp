// The receive pass: barrier counts that end it, unit messages kept for units that do not
// exist yet, types without effect, a modal box that polls again, the refusal table of the
// catalogue's checks, and the handlers of turn ends and pauses.
#include <gtest/gtest.h>

#include <string>

#include "net/netstatus.h"
#include "platform/sysmsgbox.h"
#include "tests/multiplayer/mpkit.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {

// The message box hook is a plain function with no context argument, so what it records and what
// it calls have to live in globals.
std::vector<std::string> gBoxTexts;
std::function<void()> gOnBox;

// The text is stored before gOnBox runs, so a callback can read the current box's text from
// gBoxTexts.back().
void recordBox(const char*, const char* text) {
    gBoxTexts.emplace_back(text);
    if (gOnBox) gOnBox();
}

class BoxKit : public MpKit {
protected:
    void SetUp() override {
        MpKit::SetUp();
        gBoxTexts.clear();
        gOnBox = nullptr;
        sysSetMessageBoxHook(recordBox);
    }
    void TearDown() override {
        sysSetMessageBoxHook(nullptr);
        // A test's lambda may capture its locals by reference, so it must not outlive the test.
        gOnBox = nullptr;
        MpKit::TearDown();
    }
    /** Runs until the library has n items queued for this machine, or 30 s passed. */
    void deliver(size_t n) {
        // This counts items still waiting, not all that ever arrived, so after a pass that empties
        // the queue deliver(1) waits for a new one.
        ASSERT_TRUE(h->runUntil([&] { return (*h)[0].fReceiveQueue.size() >= n; }, 30000)) << "delivered";
    }
};

/** The same cases again with the links losing 5% and duplicating 2% of the datagrams. */
class DispatchTest : public BoxKit, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The session is made before any faults are set here, so they affect only the traffic that
        // follows.
        BoxKit::SetUp();
        if (GetParam()) {
            SysLinkFaults f;
            f.lossPerMille = 50;
            f.duplicatePerMille = 20;
            h->setAllFaults(f);
        }
    }
};

// A barrier count ends the pass that takes it. Both messages are queued before the first pass, so
// it is the pass and not arrival time that separates them: the first call stores 5 and leaves 6
// queued. If it went on, 6 would overwrite 5 before anyone could read it.
TEST_P(DispatchTest, TwoBarrierCountsBackToBackNeedTwoPasses) {
    peerSend(1, Msg(kMsgTurnBarrier, 1).u8(5).v);
    peerSend(1, Msg(kMsgTurnBarrier, 1).u8(6).v);
    deliver(2);
    RemoteStateMachine();
    EXPECT_EQ(gTurnBarrierCount[1], 5);
    RemoteStateMachine();
    EXPECT_EQ(gTurnBarrierCount[1], 6);
}

// A message that arrives too early waits in gDeferredMessages with its sender, and the unit's
// creation moves those with its id into pending_messages. All four messages are queued first, so a
// single pass both defers and hands over.
TEST_P(DispatchTest, MessagesForAUnitBeforeItsCreationReachItInOrder) {
    // Instance 1 plays red here, so that unit 812 (a red id) is his.
    gOurCallback.teamPlayerIds = {id(1), id(0), id(2), kNoPlayer, kNoPlayer, kNoPlayer};
    gLocalTeam = 1;
    gTeams[0].kind = kTeamRemoteHuman;
    gTeams[1].kind = kTeamLocalHuman;
    const std::vector<uint8_t> halt = Msg(kMsgUnitHalt, 812).i16(3).i16(4).u8(1).v;
    const std::vector<uint8_t> frozen = Msg(kMsgUnitFrozen, 812).i16(3).i16(4).i16(2).v;
    const std::vector<uint8_t> other = Msg(kMsgUnitArmor, 900).i16(1).i16(1).i16(9).v;
    // The message for unit 900 sits between the two for 812, so the handover has to pick by id and
    // still keep the order.
    peerSend(1, halt);
    peerSend(1, other);
    peerSend(1, frozen);
    peerSend(1, Msg(kMsgUnitCreated, 0).i32(38).i16(3).i16(4).i16(812).v);
    deliver(4);
    RemoteStateMachine();
    UNITINFO* unit = gUnitsById.findUnit(812);
    ASSERT_NE(unit, nullptr) << "the unit-created message made it";
    EXPECT_EQ(unit->team, 0);
    // pending_messages is one flat run of whole messages, headers included: halt is 5 + 5 bytes
    // and frozen 5 + 6, so 21 bytes are expected.
    std::vector<uint8_t> expected = halt;
    expected.insert(expected.end(), frozen.begin(), frozen.end());
    EXPECT_EQ(unit->pending_messages, expected);
    ASSERT_EQ(gDeferredMessages.size(), 1u) << "the message for another id stays in place";
    EXPECT_EQ(gDeferredMessages[0].bytes, other);
    EXPECT_EQ(gDeferredMessages[0].sender, id(1));
}

// The sender is checked twice: on arrival against the team whose range holds the id, and again at
// creation against the unit's actual team. Player 2 passes the first check as blue and fails the
// second, because the unit is green's; the message is then dropped and counted, not left waiting.
TEST_P(DispatchTest, ADeferredMessageIsTakenOnlyWhenItsSenderPlaysTheTeamTheUnitIsMadeFor) {
    // Blue's player sends for an id of blue's range; the unit is made for green instead.
    const uint16_t unitId = uint16_t(2 * kUnitIdsPerTeam + 5);
    peerSend(2, Msg(kMsgUnitHalt, unitId).i16(3).i16(4).u8(1).v);
    deliver(1);
    RemoteStateMachine();
    ASSERT_EQ(gDeferredMessages.size(), 1u);
    EXPECT_EQ(gDeferredMessages[0].sender, id(2));
    // No receive pass follows, so the creation itself must settle the deferred messages.
    SmartPointer made = CreateUnit(kTank, 1, 3, 4, 0, unitId, false);
    ASSERT_TRUE(made.isNotNull());
    EXPECT_TRUE(made.as<UNITINFO>()->pending_messages.empty());
    EXPECT_TRUE(gDeferredMessages.empty());
    EXPECT_EQ(gMessageDrops.sender, 1);
}

// Both messages are queued before the only pass, so the barrier count of 9 can arrive only if the
// unknown type does not end that pass.
TEST_P(DispatchTest, ATypeAbove91IsDiscardedAndThePassGoesOn) {
    peerSend(1, Msg(120, 1).u8(0).v);
    peerSend(1, Msg(kMsgTurnBarrier, 1).u8(9).v);
    deliver(2);
    RemoteStateMachine();
    EXPECT_EQ(gTurnBarrierCount[1], 9);
    EXPECT_EQ(gMessageDrops.ignored, 1);
}

TEST_P(DispatchTest, AModalBoxThatPollsAgainLeavesTheOuterMessageIntact) {
    // sizeof includes the closing NUL, so the text is terminated within the 27 bytes sent. The
    // send names session 0, not the game's handle, which makes it a notice from outside the
    // session.
    const char notice[] = "The server goes down soon.";
    (*h)[1].mSend(4, 1, 0, id(0), id(1), reinterpret_cast<const uint8_t*>(notice), sizeof notice);
    // This waits behind the notice, so it is still queued when the box opens and polls.
    peerSend(1, Msg(kMsgTurnBarrier, 1).u8(4).v);
    deliver(2);
    std::string seenInside;
    gOnBox = [&] {
        gOnBox = nullptr;
        RMT_Poll();  // the box's keep-alive
        seenInside = gBoxTexts.back();
    };
    RemoteStateMachine();
    ASSERT_EQ(gBoxTexts.size(), 1u);
    EXPECT_EQ(seenInside, notice);
    EXPECT_EQ(gTurnBarrierCount[1], 4) << "the nested pass took the next message";
    EXPECT_EQ(gOurCallback.session, h->handles[0]) << "a notice from outside the session keeps it";
}

INSTANTIATE_TEST_SUITE_P(Faults, DispatchTest, testing::Values(false, true));

using RefusalTest = BoxKit;

struct Refusal {
    const char* what;
    std::vector<uint8_t> bytes;
    // A pointer to member lets each row name the one counter that its refusal must raise.
    int32_t GameMessageDrops::*counter;
};

// Peer 1, who plays only team 1, sends every row. All rows share one session, so a change let
// through by one row would also show up in the checks of later rows.
TEST_F(RefusalTest, AHostilePeerIsRefusedAndNothingChanges) {
    gPlayMode = kPlaySimultaneous;
    // Msg keeps its length field in step with the payload, so the short and long rows, with 0 and
    // 2 bytes where a turn end has 1, fail on size. The last row overwrites the field with 9 while
    // 1 byte follows, and counts as malformed instead. The wake row claims 3 units but carries one
    // id.
    const Refusal cases[] = {
        {"short", Msg(kMsgTurnEnded, 1).v, &GameMessageDrops::size},
        {"long", Msg(kMsgTurnEnded, 1).u8(0).u8(0).v, &GameMessageDrops::size},
        {"a team he does not play", Msg(kMsgTurnEnded, 2).u8(0).v, &GameMessageDrops::sender},
        {"team 6", Msg(kMsgTurnEnded, 6).u8(0).v, &GameMessageDrops::range},
        {"team 7", Msg(kMsgTurnEnded, 7).u8(0).v, &GameMessageDrops::range},
        {"team 255", Msg(kMsgPause, 255).u8(0).v, &GameMessageDrops::range},
        {"team -1", Msg(kMsgTurnBarrier, -1).u8(7).v, &GameMessageDrops::range},
        {"autosave from a non-host", Msg(kMsgAutoSave, 1).u8(0).v, &GameMessageDrops::sender},
        {"a unit of another team", Msg(kMsgUnitHalt, 5).i16(0).i16(0).u8(0).v, &GameMessageDrops::sender},
        {"a unit created off the map", Msg(kMsgUnitCreated, 1).i32(38).i16(40).i16(2).i16(8193 + 5).v,
         &GameMessageDrops::range},
        {"a unit type out of range", Msg(kMsgUnitCreated, 1).i32(142).i16(2).i16(2).i16(8193 + 6).v,
         &GameMessageDrops::range},
        {"a unit id of another team", Msg(kMsgUnitCreated, 1).i32(38).i16(2).i16(2).i16(7).v,
         &GameMessageDrops::range},
        {"a clan out of range", Msg(kMsgTeamClan, 1).u8(200).v, &GameMessageDrops::range},
        {"a leaving announced for a player still here", Msg(kMsgSlotRelease, 2).i16(0).v,
         &GameMessageDrops::sender},
        {"a slot out of range", Msg(kMsgSlotRelease, 9).i16(0).v, &GameMessageDrops::range},
        {"a count longer than the message", Msg(kMsgUnitsWake, 3).i16(8193).v, &GameMessageDrops::size},
        {"a length field that lies", [] { auto v = Msg(kMsgTurnEnded, 1).u8(0).v; v[3] = 9; return v; }(),
         &GameMessageDrops::malformed},
    };
    const uint8_t clan = gTeams[1].clan;
    for (const Refusal& c : cases) {
        // A fresh copy for each row makes the check an increase of exactly one, whatever earlier
        // rows added.
        const GameMessageDrops before = gMessageDrops;
        peerSend(1, c.bytes);
        deliver(1);
        RemoteStateMachine();
        EXPECT_EQ(gMessageDrops.*c.counter, before.*c.counter + 1) << c.what;
        for (int t = 0; t < kNetTeams; ++t) {
            EXPECT_EQ(gTeams[t].turn_ended, 0) << c.what;
            EXPECT_EQ(gTeams[t].paused, 0) << c.what;
            EXPECT_EQ(gTurnBarrierCount[size_t(t)], 0) << c.what;
        }
        EXPECT_EQ(gTeams[1].clan, clan) << c.what;
        EXPECT_EQ(gUnitsById.findUnit(8193 + 5), nullptr) << c.what;
        EXPECT_EQ(gUnitsById.findUnit(7), nullptr) << c.what;
        EXPECT_EQ(gOurCallback.teamPlayerIds[2], id(2)) << c.what;
        EXPECT_EQ(gGameState, kGameStateTurnInPlay) << c.what;
    }
}

// A turn end from a team whose turn has not come is neither applied nor lost: it is remembered
// until that team's turn.
TEST_F(RefusalTest, ATurnEndInTurnBasedPlayEndsOnlyTheCurrentTeamsTurn) {
    gPlayMode = kPlayTurnBased;
    gTurnTeam = 1;
    peerSend(2, Msg(kMsgTurnEnded, 2).u8(0).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gGameState, kGameStateTurnInPlay) << "blue's turn has not come";
    EXPECT_EQ(gTeams[2].turn_ended, 0);
    EXPECT_TRUE(RMT_TakeEarlyTurnEnd(2)) << "blue's turn ends when it comes";
    // Taking the early turn end also clears it, so it cannot end a second turn.
    EXPECT_FALSE(RMT_TakeEarlyTurnEnd(2));
    peerSend(1, Msg(kMsgTurnEnded, 1).u8(0).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gGameState, kGameStateTurnEnded);
    EXPECT_EQ(gTeams[1].turn_ended, 1);
}

// Each message gets its own pass, so the paused state can be seen before the resume clears it.
TEST_F(RefusalTest, PauseAndResumeComeFromTheTeamsPlayer) {
    peerSend(1, Msg(kMsgPause, 1).u8(0).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gTeams[1].paused, 1);
    peerSend(1, Msg(kMsgResume, 1).u8(0).v);
    deliver(1);
    RemoteStateMachine();
    EXPECT_EQ(gTeams[1].paused, 0);
}

}  // namespace
