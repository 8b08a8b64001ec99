// The out-of-sync check: a unit's state against the host's (no report when equal, the exact
// lines for each changed field), the host's exchange answered by both peers, and a joiner's
// exchange that reports a difference; every machine writes the diagnostic save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/outofsync.h"
#include "multiplayer/turnsync.h"
#include "platform/sysmsgbox.h"
#include "tests/multiplayer/mpkit.h"
#include "tests/support/scratch.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

// Compares a unit with a snapshot of itself, then runs the whole debug-save exchange with two
// simulated peers. The report tests take the snapshot with MakeUnitSyncState, change the unit and
// compare the text of UnitSyncReport. The exchange tests call RMT_ExchangeDebugSave, which blocks,
// so the peers' part is played by a hook the fixture installs beforehand. What the peers receive
// collects in fReceived and the text of message boxes in gBoxes, and both are checked afterwards.
std::vector<std::string> gBoxes;
void recordBox(const char*, const char* text) { gBoxes.emplace_back(text); }

class OutOfSyncTest : public MpKit {
protected:
    // gSelf is set before the hook is installed, because the hook is a plain function and
    // dereferences gSelf to reach the fixture. The two globals are saved before being overwritten,
    // and each exchange test then chooses gIsHost itself.
    void SetUp() override {
        MpKit::SetUp();
        gBoxes.clear();
        sysSetMessageBoxHook(recordBox);
        fSavedHost = gIsHost;
        fSavedPlayMode = gPlayMode;
        gPlayMode = kPlayTurnBased;
        gSelf = this;
        RMT_SetSyncInput(answerAsPeers);
    }
    void TearDown() override {
        RMT_SetSyncInput(nullptr);
        gSelf = nullptr;
        sysSetMessageBoxHook(nullptr);
        gIsHost = fSavedHost;
        gPlayMode = fSavedPlayMode;
        MpKit::TearDown();
    }
    UNITINFO* make(uint8_t team, int16_t x, int16_t y) { return CreateUnit(kTank, team, x, y, 0, 0, false).as<UNITINFO>(); }
    /** Each pass: the peers answer every unit state they received, as their machines do. */
    static int32_t answerAsPeers() {
        // Received messages are stored before they are answered, so countOf can still find them
        // after the exchange has returned.
        OutOfSyncTest& t = *gSelf;
        t.h->serviceAll(0);
        for (int peer = 1; peer <= 2; ++peer) {
            for (const Got& g : t.peerReceive(peer)) {
                t.fReceived[size_t(peer)].push_back(g.bytes);
                if (!g.bytes.empty() && g.bytes[0] == kMsgUnitState && t.fAnswer)
                    t.peerSend(peer, Msg(kMsgSyncAck, peer).u8(1).v);
            }
        }
        return 0;
    }
    // Counts over the whole test, as fReceived is not cleared between passes. The empty check must
    // stay ahead of m[0].
    size_t countOf(int peer, int type) const {
        size_t n = 0;
        for (const auto& m : fReceived[size_t(peer)]) n += !m.empty() && m[0] == type;
        return n;
    }
    static OutOfSyncTest* gSelf;
    // Indexed by peer number, so entry 0 stays empty.
    std::vector<std::vector<uint8_t>> fReceived[3];
    bool fAnswer = true;
    int fSavedHost = 0;
    uint8_t fSavedPlayMode = 0;
};
OutOfSyncTest* OutOfSyncTest::gSelf = nullptr;

TEST_F(OutOfSyncTest, EqualStatesGiveNoReport) {
    UNITINFO* u = make(0, 3, 3);
    EXPECT_EQ(UnitSyncReport(*u, MakeUnitSyncState(*u)), "");
}

TEST_F(OutOfSyncTest, EachChangedFieldGivesItsReportLine) {
    struct Case {
        const char* what;
        void (*change)(UNITINFO&);
        // A format for snprintf: the hits and rounds lines take the new and old value, the others
        // hold no conversion and ignore the arguments.
        const char* lines;
    } cases[] = {
        {"hits", [](UNITINFO& u) { u.hits = uint8_t(u.hits + 2); }, " Hits            %i, %i\n"},
        {"orders", [](UNITINFO& u) { u.orders = ORDER_MOVE; }, " unitOrders      Moving, Awaiting\n"},
        {"orders past the names", [](UNITINFO& u) { u.orders = 40; }, " unitOrders      40, 0\n"},
        {"state", [](UNITINFO& u) { u.state = 7; }, " unitState       7, 0\n"},
        {"target square", [](UNITINFO& u) { u.MoveTo_grid_y = 9; }, " MoveToGridY,    9, 0\n"},
        {"rounds", [](UNITINFO& u) { u.shots = uint8_t(u.shots + 1); }, " Rounds          %i, %i\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* u = make(0, 3, 3);
        // Fixed starting values, since the expected lines name the host's side literally, such as
        // "Moving, Awaiting".
        u->orders = ORDER_AWAIT;
        u->state = 0;
        u->MoveTo_grid_y = 0;
        const UnitSyncState host = MakeUnitSyncState(*u);
        // Of the case names just "hits" begins with h; the others read shots, which matters for
        // "rounds" alone.
        const int before = c.what[0] == 'h' ? u->hits : u->shots;
        c.change(*u);
        const int after = c.what[0] == 'h' ? u->hits : u->shots;
        char line[96];
        std::snprintf(line, sizeof line, c.lines, after, before);
        const std::string expected =
            std::string("out of sync:  local , host\n   Red Team  ") + gUnitTypes[kTank].singularName + " " +
            std::to_string(u->unit_id) + "\n" + line;
        // The whole text is compared, so a line for an unchanged field would fail too.
        EXPECT_EQ(UnitSyncReport(*u, host), expected);
    }
}

TEST_F(OutOfSyncTest, TheHostsExchangeOnEqualWorldsWritesTheSaveAndShowsNoBox) {
    ScratchDir scratch;
    gIsHost = 1;
    make(0, 2, 2);
    make(1, 9, 9);
    make(2, 12, 4);
    RMT_ExchangeDebugSave();
    EXPECT_TRUE(gBoxes.empty());
    for (int peer = 1; peer <= 2; ++peer) {
        EXPECT_EQ(countOf(peer, kMsgUnitState), 3u) << peer;
    }
    // The closing message may still be travelling when the exchange returns, so the network runs
    // on and the peers collect once more.
    run(200);
    answerAsPeers();
    EXPECT_EQ(countOf(1, kMsgSyncDone), 1u);
    EXPECT_FALSE(scratch.read("save.dbg").empty());
}

TEST_F(OutOfSyncTest, AJoinerReportsTheFieldTheHostHasOtherwise) {
    ScratchDir scratch;
    gIsHost = 0;
    gOurCallback.hostPlayerId = id(1);
    UNITINFO* u = make(0, 2, 2);
    UnitSyncState host = MakeUnitSyncState(*u);
    host[43] = uint8_t(host[43] + 1);  // the host's hits
    Msg state(kMsgUnitState, u->id);
    for (uint8_t b : host) state.u8(b);
    peerSend(1, state.v);
    // State and closing message are both delivered before the exchange starts, so it finds them
    // waiting.
    peerSend(1, Msg(kMsgSyncDone, 0).u8(1).v);
    run(100);
    RMT_ExchangeDebugSave();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find(" Hits            "), std::string::npos) << gBoxes[0];
    run(200);
    answerAsPeers();
    EXPECT_EQ(countOf(1, kMsgSyncAck), 1u);
    EXPECT_FALSE(scratch.read("save.dbg").empty());
}

}  // namespace
