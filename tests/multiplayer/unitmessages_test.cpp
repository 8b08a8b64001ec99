// Unit messages: the order codec over every orders value, the packing of ground paths, the
// path and player-order receivers, a busy unit keeping its messages, hits decided where the
// target's team is played, and contents out of range refused with the unit unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "multiplayer/placeholders.h"
#include "multiplayer/unitmessages.h"
#include "tests/multiplayer/mpkit.h"
#include "world/building.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitpath.h"
#include "world/unittype.h"

namespace {

// Gives each test a kit of its own and zeroed drop counters. Tests take messages either from the
// real senders, by way of sent(), or built by hand with Msg, and hand them to RMT_ApplyUnitMessage
// directly.
class UnitMessageTest : public MpKit {
protected:
    void SetUp() override {
        MpKit::SetUp();
        // The counters are global and the tests compare them with exact numbers, so a count left
        // by an earlier test would fail a later one.
        gUnitMessageDrops = {};
    }
    UNITINFO* make(uint8_t team, int16_t x, int16_t y) {
        SmartPointer p = CreateUnit(kTank, team, x, y, 0, 0, false);
        return p.as<UNITINFO>();
    }
    /** What peer 1 received since the last call: whole messages. */
    std::vector<std::vector<uint8_t>> sent() {
        // The kit has to run before the peer's messages are read, since a message just sent may
        // not have reached it yet.
        run(50);
        std::vector<std::vector<uint8_t>> all;
        for (const Got& g : peerReceive(1)) all.push_back(g.bytes);
        return all;
    }
    // The length is stored low byte first in header bytes 3 and 4: 29 is read from 29, 0. The
    // message must hold at least five bytes, so callers first assert that one was sent.
    static size_t payloadLength(const std::vector<uint8_t>& m) { return size_t(m[3] | (m[4] << 8)); }
    // Copies the stack from its bottom entry up. The order being carried out is not in it: that
    // one stands in the unit's orders and state fields.
    static std::vector<UnitState> stackOf(const UNITINFO* u) {
        std::vector<UnitState> s;
        for (int i = 0; i < u->prior_orders.count(); ++i) s.push_back(u->prior_orders[i]);
        return s;
    }
};

TEST_F(UnitMessageTest, EveryOrdersValueRoundTripsThroughItsCodec) {
    UNITINFO* parent = make(0, 2, 2);
    UNITINFO* target = make(1, 9, 9);
    for (int orders = 0; orders < kCodecOrders; ++orders) {
        SCOPED_TRACE(orders);
        UNITINFO* from = make(0, 4, 5);
        from->setParentUnit(parent);
        // Both units get values that a fresh unit would not have by chance, so a field the codec
        // forgets shows up as a mismatch in the copy.
        parent->MoveTo_grid_x = 7;
        parent->MoveTo_grid_y = 8;
        from->MoveTo_grid_x = 11;
        from->MoveTo_grid_y = 12;
        from->pursuit_target = target;
        from->fire_target = target;
        from->speed = 9;
        uint8_t record[kGameMessageMax];
        // The orders value and state 3 are passed in and never set on the unit, so the record must
        // take them from the arguments.
        const int32_t n = OrderCodecTable[size_t(orders)].encode(*from, orders, 3, record, sizeof record);
        ASSERT_GT(n, 0);
        UNITINFO* to = make(0, 1, 1);
        // The parent is shared by both ends of the round trip. Clearing its destination between
        // encode and decode means the 7 and 8 checked below can only have come out of the record.
        parent->MoveTo_grid_x = 0;
        parent->MoveTo_grid_y = 0;
        ASSERT_TRUE(OrderCodecTable[size_t(orders)].decode(*to, record, size_t(n)));
        EXPECT_EQ(to->x, from->x);
        EXPECT_EQ(to->y, from->y);
        EXPECT_EQ(to->orders, orders);
        EXPECT_EQ(to->state, 3);
        // The record's length tells its layout. A full record contains what a parent record does,
        // so it passes through both blocks; a shorter one is checked for position, orders and
        // state alone.
        if (n == int32_t(kParentRecord) || n == int32_t(kFullRecord)) {
            EXPECT_EQ(to->parent_unit.as<UNITINFO>(), parent);
            EXPECT_EQ(parent->MoveTo_grid_x, 7);
            EXPECT_EQ(parent->MoveTo_grid_y, 8);
        }
        if (n == int32_t(kFullRecord)) {
            EXPECT_EQ(to->MoveTo_grid_x, 11);
            EXPECT_EQ(to->MoveTo_grid_y, 12);
            EXPECT_EQ(to->pursuit_target.as<UNITINFO>(), target);
            EXPECT_EQ(to->fire_target.as<UNITINFO>(), target);
            EXPECT_EQ(to->speed, 9);
        }
    }
    // The layouts by orders value.
    const std::vector<int> build = {1, 4, 10}, parentLayout = {9, 11, 13, 14, 15, 23},
                           full = {2, 3, 5, 16, 20, 21, 22, 25};
    // This unit is given no parent and no targets, which shows that the layout follows from the
    // orders value and not from which fields happen to be set.
    UNITINFO* u = make(0, 3, 3);
    for (int orders = 0; orders < kCodecOrders; ++orders) {
        uint8_t record[kGameMessageMax];
        const int32_t n = OrderCodecTable[size_t(orders)].encode(*u, orders, 0, record, sizeof record);
        auto in = [orders](const std::vector<int>& v) { return std::find(v.begin(), v.end(), orders) != v.end(); };
        // The build length is asked of writeBuildPacket itself, which may overwrite record because
        // n is already known. The others are fixed: orders 9 gives 18 bytes, orders 2 gives 27 and
        // orders 0, found in no list, gives 12.
        const int32_t expected = in(build) ? u->writeBuildPacket(record, sizeof record)
                                 : in(parentLayout) ? 18
                                 : in(full)         ? 27
                                                    : 12;
        EXPECT_EQ(n, expected) << orders;
    }
}

TEST_F(UnitMessageTest, StepsPackTwoToAByte) {
    // (-1, +1) is dx code 3 and dy code 1: the nibble 0111.
    const uint8_t one[2] = {0xFF, 1};
    uint8_t out[4] = {};
    EXPECT_EQ(PackPathSteps(one, 1, out), 1u);
    // The first step lies in the low half of the byte, with dx in its lower two bits: 3 + (1 << 2)
    // = 7.
    EXPECT_EQ(out[0] & 0xF, 0x7);
    // An odd count: the last byte's upper half is not read.
    const uint8_t five[10] = {1, 0, 0xFF, 0xFF, 0, 1, 1, 1, 0xFF, 0};
    // Five steps at two to a byte take (5 + 1) / 2 = 3 bytes, the fifth alone in the low half of
    // out[2].
    EXPECT_EQ(PackPathSteps(five, 5, out), 3u);
    out[2] |= 0xF0;
    uint8_t back[10] = {};
    UnpackPathSteps(out, 5, back);
    EXPECT_EQ(std::memcmp(back, five, sizeof five), 0);
}

TEST_F(UnitMessageTest, AGroundPathTravelsAndIsRebuiltStepByStep) {
    UNITINFO* u = make(0, 4, 4);
    auto* path = new GroundPath(9, 4);
    // The steps use -1, 0 and 1 on both axes. They add up to (2, 0), which does not lead from 4 to
    // 9, so the copy must rebuild them from the message and cannot work them out from the
    // destination.
    const int steps[5][2] = {{1, 0}, {1, 1}, {-1, 1}, {1, -1}, {0, -1}};
    for (const auto& s : steps) path->addStep(s[0], s[1]);
    u->path = path;
    u->MoveTo_grid_x = 9;
    u->MoveTo_grid_y = 4;
    RMT_SendUnitPath(u, 0);
    const auto all = sent();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0][0], kMsgUnitPath);
    EXPECT_EQ(payloadLength(all[0]), 29u) << "5 steps in 3 bytes after the 24, and 2 unread";

    UNITINFO* copy = make(0, 1, 1);
    // The receiver changes the unit it is handed, so a message sent for u can be applied to a
    // second unit that stands in for the other machine's.
    EXPECT_EQ(RMT_ApplyUnitMessage(copy, all[0].data(), all[0].size()), 1);
    EXPECT_EQ(copy->x, u->x);
    EXPECT_EQ(copy->MoveTo_grid_x, 9);
    ASSERT_TRUE(copy->path.isNotNull());
    auto* rebuilt = copy->path.as<GroundPath>();
    ASSERT_EQ(rebuilt->stepCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rebuilt->step(i).dx, steps[i][0]) << i;
        EXPECT_EQ(rebuilt->step(i).dy, steps[i][1]) << i;
    }
}

TEST_F(UnitMessageTest, ALongGroundPathIsCutToWhatFitsOnTheSenderToo) {
    UNITINFO* u = make(0, 4, 4);
    auto* path = new GroundPath(4, 4);
    // Steps alternate between left and right, so the path only shuttles between two columns and
    // its length, 40 over the limit, is the one thing under test.
    for (int i = 0; i < kMostPathSteps + 40; ++i) path->addStep(i % 2 ? 1 : -1, 0);
    u->path = path;
    RMT_SendUnitPath(u, 0);
    const auto all = sent();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_LE(all[0].size(), size_t(kGameMessageMax));
    // Sending shortens the sender's own path as well. If it kept the extra steps, its unit would
    // walk on where the other machine's copy has stopped.
    EXPECT_EQ(u->path.as<GroundPath>()->stepCount(), kMostPathSteps) << "the sender follows the path it sent";
    UNITINFO* copy = make(0, 1, 1);
    RMT_ApplyUnitMessage(copy, all[0].data(), all[0].size());
    EXPECT_EQ(copy->path.as<GroundPath>()->stepCount(), kMostPathSteps);
}

// Another machine's unit waits for its owner's path from the move's first pass on. A move
// order and its path that come in one burst (after a lost frame) reach the unit before that
// pass: its orders stack ends as when the path came later, so that once the path is followed
// it rests as its owner's does instead of waiting for another path for ever.
TEST_F(UnitMessageTest, APathThatCameWithItsMoveOrderLeavesTheStackAsWhenItCameLater) {
    UNITINFO* owner = make(0, 4, 4);
    auto* path = new GroundPath(4, 6);
    path->addStep(0, 1);
    path->addStep(0, 1);
    owner->path = path;
    owner->MoveTo_grid_x = 4;
    owner->MoveTo_grid_y = 6;
    // resetOrders followed by setOrders leaves one stack entry, the waiting order, beneath the
    // move. Each copy below is prepared the same way, so both sides can be compared.
    owner->resetOrders(ORDER_AWAIT, STATE_READY);
    owner->setOrders(ORDER_MOVE, STATE_PATH_RECEIVED);
    RMT_SendUnitPath(owner, 0);
    const auto all = sent();
    ASSERT_EQ(all.size(), 1u);
    // Whichever of these states the path finds the move in, the outcome must be the same: the move
    // in STATE_PATH_RECEIVED above a single waiting entry.
    for (int32_t firstState : {STATE_START, STATE_PLAN_NEAR, STATE_ROUTE_START, STATE_WAIT_PATH}) {
        SCOPED_TRACE(firstState);
        UNITINFO* copy = make(1, 4, 4);
        copy->resetOrders(ORDER_AWAIT, STATE_READY);
        copy->setOrders(ORDER_MOVE, firstState);
        ASSERT_EQ(RMT_ApplyUnitMessage(copy, all[0].data(), all[0].size()), 1);
        const std::vector<UnitState> stack = stackOf(copy);
        // A second entry here would be one the unit returns to after its move, instead of coming
        // to rest.
        ASSERT_EQ(stack.size(), 1u);
        EXPECT_EQ(stack[0].orders, ORDER_AWAIT);
        EXPECT_EQ(stack[0].state, STATE_READY);
        EXPECT_EQ(copy->orders, ORDER_MOVE);
        EXPECT_EQ(copy->state, STATE_PATH_RECEIVED);
        EXPECT_TRUE(copy->path.isNotNull());
    }
}

TEST_F(UnitMessageTest, AStepCountPastThePayloadIsRefused) {
    UNITINFO* u = make(0, 4, 4);
    const int16_t x = u->x, y = u->y;
    // A negative count, then two that are too large: 9 steps need 5 bytes and 400 need 200, more
    // than the message carries after its 24-byte head. The count must be checked before any step
    // is read.
    for (int count : {-3, 9, 400}) {
        Msg m(kMsgUnitPath, u->id);
        m.i16(x).i16(y).i32(2).i32(2).i16(5).i16(5).i16(count).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).pad(2);
        RMT_ApplyUnitMessage(u, m.v.data(), m.v.size());
        EXPECT_TRUE(u->path.isNull()) << count;
    }
    // The counter runs on through the loop, one for each refused count.
    EXPECT_EQ(gUnitMessageDrops.length, 3);
}

TEST_F(UnitMessageTest, APlayerOrderRebuildsThePriorOrdersStack) {
    // The first two fields are what the unit was doing when the order came; the three flags are
    // the last bytes of the message, in this order.
    struct Case {
        int32_t oldOrders, oldState;
        bool path, push4, push9;
    };
    for (const Case& c : {Case{0, 1, false, false, false}, Case{2, 3, true, false, false},
                          Case{3, 5, false, true, false}, Case{3, 6, true, true, true}}) {
        SCOPED_TRACE(c.oldOrders * 100 + c.oldState);
        UNITINFO* u = make(0, 6, 6);
        u->path = new GroundPath(7, 7);
        // What the unit did before does not stay at the bottom of the stack: {0, 1} is expected
        // there in every case, even after {2, 3}.
        u->resetOrders(c.oldOrders, c.oldState);
        Msg m(kMsgPlayerOrder, u->id);
        m.i16(u->x + 3).i16(u->y).i32(0).i32(1).i16(0).i16(0).i16(0).i16(7).i16(7).i16(0).i16(0).u8(4);
        m.i32(ORDER_MOVE).i32(STATE_GO).u8(c.path).u8(c.push4).u8(c.push9);
        // Guards the hand-built message: a field left out above fails here, and not later as a
        // puzzling stack.
        ASSERT_EQ(m.v.size(), kGameMessageHeader + kPlayerOrderPayload);
        RMT_ApplyUnitMessage(u, m.v.data(), m.v.size());

        // The stack as the sender's stands after the same order.
        std::vector<UnitState> expected = {{0, 1}};
        // The flags push in a fixed order, build below unload, and both lie beneath the new order.
        // With all three set the stack reads {0, 1}, build, unload, then the move in STATE_GO,
        // with the move in state 40 above it.
        if (c.push4) expected.push_back({ORDER_BUILD, STATE_STOP_BUILD});
        if (c.push9) expected.push_back({ORDER_UNLOAD, 46});
        int32_t top = ORDER_MOVE, topState = STATE_GO;
        // With the path flag the ordered move is itself pushed and a move in state 40 runs first,
        // so the unit comes back to the ordered state afterwards.
        if (c.path) { expected.push_back({top, topState}); top = ORDER_MOVE; topState = 40; }
        // A unit that was firing goes on firing in its old state. The new order waits directly
        // below, which is why this push must come last.
        if (c.oldOrders == ORDER_FIRE) { expected.push_back({top, topState}); top = ORDER_FIRE; topState = c.oldState; }
        const std::vector<UnitState> stack = stackOf(u);
        ASSERT_EQ(stack.size(), expected.size());
        for (size_t i = 0; i < stack.size(); ++i) {
            EXPECT_EQ(stack[i].orders, expected[i].orders) << i;
            EXPECT_EQ(stack[i].state, expected[i].state) << i;
        }
        EXPECT_EQ(u->orders, top);
        EXPECT_EQ(u->state, topState);
        EXPECT_EQ(u->MoveTo_grid_x, 7);
        EXPECT_EQ(u->speed, 4);
    }
}

TEST_F(UnitMessageTest, ALoadingUnitKeepsAHaltPendingUntilItsStateIsZero) {
    UNITINFO* u = make(0, 6, 6);
    u->resetOrders(ORDER_LOAD, STATE_GO);
    const std::vector<uint8_t> halt = Msg(kMsgUnitHalt, u->id).i16(u->x).i16(u->y).u8(1).v;
    // A result of 0 means the message was not used up and has to be offered again. The same bytes
    // give 1 once the state has changed, so the refusal lay in the unit's state and not in the
    // message.
    EXPECT_EQ(RMT_ApplyUnitMessage(u, halt.data(), halt.size()), 0);
    u->resetOrders(ORDER_LOAD, STATE_START);
    EXPECT_EQ(RMT_ApplyUnitMessage(u, halt.data(), halt.size()), 1);
}

TEST_F(UnitMessageTest, AHitIsAppliedOnlyWhereTheTargetsTeamIsDecided) {
    // Four teams stand for the cases: 0 is played on this machine, 2 by another player and 3 by
    // nobody, while the shooter's team 1 has no say in who decides the hit.
    UNITINFO* shooter = make(1, 3, 3);
    UNITINFO* mine = make(0, 4, 4);
    UNITINFO* theirs = make(2, 5, 5);
    UNITINFO* nobodys = make(3, 6, 6);
    const uint8_t before = mine->hits;
    auto hit = [&](UNITINFO* target) {
        const std::vector<uint8_t> m = Msg(kMsgUnitHit, target->id).i16(shooter->id).i16(200).i16(0).i16(0).v;
        RMT_ApplyUnitMessage(target, m.data(), m.size());
    };
    hit(mine);
    EXPECT_LT(mine->hits, before) << "this machine plays the target's team";
    const uint8_t theirsBefore = theirs->hits;
    hit(theirs);
    EXPECT_EQ(theirs->hits, theirsBefore) << "another player decides it";
    // Only the hit on the other player's unit is counted as dropped; the one applied before it
    // adds nothing.
    EXPECT_EQ(gUnitMessageDrops.target, 1);
    const uint8_t nobodysBefore = nobodys->hits;
    hit(nobodys);
    EXPECT_LT(nobodys->hits, nobodysBefore) << "a team without a player: every machine applies it";
}

TEST_F(UnitMessageTest, ContentOutOfRangeIsRefusedAndTheUnitIsUnchanged) {
    UNITINFO* u = make(0, 6, 6);
    const int16_t x = u->x, y = u->y;
    const uint8_t team = u->team;
    // Each of the nine messages adds to one counter: orders 27, -1 and 40 to orders, the two halts
    // to position, and the remaining four give three to value and one to length.
    const std::vector<std::vector<uint8_t>> hostile = {
        Msg(kMsgUnitOrder, u->id).i16(x).i16(y).i32(27).i32(0).v,
        Msg(kMsgUnitOrder, u->id).i16(x).i16(y).i32(-1).i32(0).v,
        Msg(kMsgUnitOrder, u->id).i16(x).i16(y).i32(9).i32(0).v,  // a parent record cut short
        Msg(kMsgUnitHalt, u->id).i16(-5).i16(y).u8(1).v,
        Msg(kMsgUnitHalt, u->id).i16(x).i16(16 * 64).u8(1).v,
        Msg(kMsgUnitCaptured, u->id).u8(7).v,
        Msg(kMsgUnitName, u->id).pad(0).u8('a').u8('b').v,
        Msg(kMsgMinePlaced, u->id).i32(500).i16(1).i16(1).i16(99).v,
        Msg(kMsgPlayerOrder, u->id).i16(x).i16(y).i32(40).i32(0).pad(19).i32(2).i32(2).u8(0).u8(0).u8(0).v,
    };
    // Refused messages also return 1. They are finished with, whereas 0 would keep a bad message
    // pending and have it offered again.
    for (const auto& m : hostile) EXPECT_EQ(RMT_ApplyUnitMessage(u, m.data(), m.size()), 1);
    EXPECT_EQ(u->x, x);
    EXPECT_EQ(u->y, y);
    EXPECT_EQ(u->team, team);
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    EXPECT_EQ(u->name, nullptr);
    EXPECT_EQ(gUnitMessageDrops.orders, 3);
    EXPECT_EQ(gUnitMessageDrops.position, 2);
    EXPECT_EQ(gUnitMessageDrops.value, 3);
    EXPECT_EQ(gUnitMessageDrops.length, 1);
    // An honest message after them still applies.
    const std::vector<uint8_t> honest = Msg(kMsgUnitName, u->id).u8('O').u8('k').u8(0).v;
    RMT_ApplyUnitMessage(u, honest.data(), honest.size());
    ASSERT_NE(u->name, nullptr);
    EXPECT_STREQ(u->name, "Ok");
}

TEST_F(UnitMessageTest, AnOrderSentIsTheRecordOfItsLayout) {
    UNITINFO* u = make(0, 6, 6);
    // The unit itself is never put into this order; the copy takes ORDER_MOVE from the arguments
    // given here.
    RMT_SendUnitOrder(u, ORDER_MOVE, STATE_GO);
    RMT_SendUnitOrder(u, 27, 0);  // no codec: nothing goes
    const auto all = sent();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0][0], kMsgUnitOrder);
    EXPECT_EQ(payloadLength(all[0]), kFullRecord);
    UNITINFO* copy = make(0, 1, 1);
    RMT_ApplyUnitMessage(copy, all[0].data(), all[0].size());
    EXPECT_EQ(copy->orders, ORDER_MOVE);
    EXPECT_EQ(copy->x, u->x);
}

TEST_F(UnitMessageTest, ABuildQueueGivesTheCopyTheSameBuild) {
    SmartPointer plant = CreateUnit(kLightUnitsPlant, 0, 4, 4, 0, 0, false);
    UNITINFO* u = plant.as<UNITINFO>();
    ASSERT_NE(u, nullptr);
    // An entry is a unit type and a packed square. Both must come back unchanged from the message.
    const BuildListEntry entry{kScout, PackSquare(5, 6)};
    u->build_list.append(&entry);
    RMT_SendBuildQueue(u, 0);
    const auto all = sent();
    ASSERT_EQ(all.size(), 1u);
    // Two 2-byte coordinates, a 4-byte type, a 4-byte site and 2 more bytes: 2 + 2 + 4 + 4 + 2 =
    // 14.
    EXPECT_EQ(payloadLength(all[0]), 14u);
    // The same unit also plays the receiver. Its queue is emptied first, so the single entry found
    // afterwards must come from the message; data() may be null, hence the check.
    if (u->build_list.data()) u->build_list.data()->clear();
    RMT_ApplyUnitMessage(u, all[0].data(), all[0].size());
    ASSERT_EQ(u->build_list.count(), 1);
    EXPECT_EQ(u->build_list.at<BuildListEntry>(0).type, kScout);
    EXPECT_EQ(u->build_list.at<BuildListEntry>(0).site, PackSquare(5, 6));
    EXPECT_EQ(u->orders, ORDER_BUILD);
}

TEST_F(UnitMessageTest, BuildClearingAndHatchMessagesOutOfRangeAreRefused) {
    UNITINFO* u = make(0, 6, 6);
    const int16_t x = u->x, y = u->y;
    // Three messages fail on a value: the type one past the last, and hatch values 7 and -1. Three
    // fail on a place: squares (40, 1) and (1, 99), and y -64. The hatch message with 6 is in
    // range there, so its square alone is at fault.
    const std::vector<std::vector<uint8_t>> hostile = {
        Msg(kMsgBuildQueue, u->id).i16(x).i16(y).i32(kUnitTypeCount).i32(0).i16(0).v,
        Msg(kMsgBuildQueue, u->id).i16(x).i16(y).i32(kScout).i32(PackSquare(40, 1)).i16(0).v,
        Msg(kMsgSpawnHatched, u->id).i16(x).i16(y).i16(7).i32(0).v,
        Msg(kMsgSpawnHatched, u->id).i16(x).i16(y).i16(-1).i32(0).v,
        Msg(kMsgSpawnHatched, u->id).i16(x).i16(y).i16(6).i32(PackSquare(1, 99)).v,
        Msg(kMsgClearingStarted, u->id).i16(x).i16(-64).i16(0).i16(0).v,
    };
    for (const auto& m : hostile) EXPECT_EQ(RMT_ApplyUnitMessage(u, m.data(), m.size()), 1);
    EXPECT_EQ(u->build_list.count(), 0);
    // A refused queue must not start a build either, as an accepted one does.
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    EXPECT_EQ(gUnitMessageDrops.value, 3);
    EXPECT_EQ(gUnitMessageDrops.position, 3);
}

}  // namespace
