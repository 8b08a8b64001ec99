// The unit's build packet and its pending network messages.
#include <gtest/gtest.h>

#include <vector>

#include "multiplayer/gamemessage.h"
#include "tests/world/worldkit.h"
#include "world/actionmenu.h"
#include "world/building.h"
#include "world/orderstate.h"
#include "world/unit.h"
#include "world/unitnet.h"

namespace {

void addEntry(UNITINFO* u, int32_t type, int16_t x, int16_t y) {
    BuildListEntry e{type, PackSquare(x, y)};
    u->build_list.append(&e);
}

// A whole message: type, unit id, payload length, payload.
std::vector<uint8_t> message(uint8_t type, uint16_t id, std::vector<uint8_t> payload) {
    std::vector<uint8_t> m = {type, uint8_t(id), uint8_t(id >> 8), uint8_t(payload.size()),
                              uint8_t(payload.size() >> 8)};
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

class UnitNetTest : public WorldKit {};

TEST_F(UnitNetTest, OnlyTheHeadOfTheBuildListTravels) {
    struct Case {
        int entries;
        int32_t length;
        int16_t count;
    };
    // The fixed part takes 16 bytes and an entry 8, a 32-bit type and a packed square. Three
    // queued entries still give 16 + 8 = 24, since just the head is written.
    for (const Case& c : {Case{0, 16, 0}, Case{1, 24, 1}, Case{3, 24, 1}}) {
        UNITINFO* factory = place(kKitFactory, kKitGreen, 2, 2);
        for (int i = 0; i < c.entries; ++i) addEntry(factory, kTank + i, int16_t(i), 7);
        uint8_t packet[32] = {};
        EXPECT_EQ(factory->writeBuildPacket(packet, sizeof packet), c.length) << c.entries << " entries";
        EXPECT_EQ(packet[12], kKitGreen);
        EXPECT_EQ(packet[14], c.count);
        if (c.count) {
            // The entries run from kTank upwards, so a packet built from a later one would show
            // another type here.
            EXPECT_EQ(packet[16], kTank);
        }
        // Clears the square for the next case, which places a fresh factory with an empty list at
        // the same spot.
        remove(factory);
    }
}

TEST_F(UnitNetTest, APacketReplacesTheBuildList) {
    UNITINFO* sender = place(kKitFactory, kKitRed, 2, 2);
    addEntry(sender, kScout, 4, 5);
    uint8_t packet[24] = {};
    const int32_t length = sender->writeBuildPacket(packet, sizeof packet);
    UNITINFO* copy = place(kKitFactory, kKitRed, 6, 6);
    addEntry(copy, kTank, 1, 1);
    addEntry(copy, kTank, 1, 2);
    ASSERT_TRUE(copy->readBuildPacket(packet, size_t(length)));
    ASSERT_EQ(copy->build_list.count(), 1);
    EXPECT_EQ(copy->build_list.at<BuildListEntry>(0).type, kScout);
    // x is the low half and y the high half of a site: (4, 5) packs to 0x00050004.
    EXPECT_EQ(copy->build_list.at<BuildListEntry>(0).site, 0x00050004u);

    packet[14] = 0;
    // 16 bytes are enough once the count is 0, as no entry follows the fixed part.
    ASSERT_TRUE(copy->readBuildPacket(packet, 16));
    EXPECT_EQ(copy->build_list.count(), 0) << "a count of 0 empties the list";
}

TEST_F(UnitNetTest, APacketOfAnotherTeamOrShorterThanItsCountIsRefused) {
    UNITINFO* unit = place(kKitFactory, kKitRed, 2, 2);
    addEntry(unit, kTank, 1, 1);
    uint8_t packet[24] = {};
    packet[12] = kKitGreen;
    packet[14] = 1;
    packet[16] = uint8_t(kScout);
    // Count and length agree here (16 + 8 = 24), so the team byte alone causes the refusal.
    EXPECT_FALSE(unit->readBuildPacket(packet, sizeof packet));
    ASSERT_EQ(unit->build_list.count(), 1);
    EXPECT_EQ(unit->build_list.at<BuildListEntry>(0).type, kTank);

    packet[12] = kKitRed;
    // Two entries would need 16 + 2 * 8 = 32 bytes and the packet has 24. The next count, 0x7FFF,
    // asks for far more. In both cases the old entry must survive, so the length has to be checked
    // before the list is emptied.
    packet[14] = 2;  // two entries claimed, one carried
    EXPECT_FALSE(unit->readBuildPacket(packet, sizeof packet));
    packet[14] = 0xFF;
    packet[15] = 0x7F;
    EXPECT_FALSE(unit->readBuildPacket(packet, sizeof packet));
    EXPECT_EQ(unit->build_list.at<BuildListEntry>(0).type, kTank);
}

TEST_F(UnitNetTest, PendingMessagesApplyOnePerStepInArrivalOrder) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    queueMessage(tank, TestMessage(kMsgUnitExperience, tank->id).i16(7));
    queueMessage(tank, TestMessage(kMsgUnitExperience, tank->id).i16(8));
    // Two messages of 5 header bytes and 2 payload bytes each: 2 * 7 = 14.
    EXPECT_EQ(tank->pending_messages.size(), 14u);
    pass();
    EXPECT_EQ(tank->experience, 7);
    pass();
    EXPECT_EQ(tank->experience, 8);
    EXPECT_TRUE(tank->pending_messages.empty());
    EXPECT_EQ(tank->pending_messages.capacity(), 0u) << "the emptied buffer is freed";
}

TEST_F(UnitNetTest, ARefusedMessageStaysFirst) {
    // A unit in the middle of a load takes no message until the load starts over.
    UNITINFO* tank = place(kTank, kKitRed, 2, 2, ORDER_LOAD, STATE_TAKING_IN);
    queueMessage(tank, TestMessage(kMsgUnitExperience, tank->id).i16(4));
    // Applying twice shows that a refusal does not consume the message: its 7 bytes stay at the
    // front until the state allows it.
    tank->applyPendingMessage();
    tank->applyPendingMessage();
    EXPECT_EQ(tank->pending_messages.size(), 7u);
    EXPECT_EQ(tank->experience, 0);
    tank->state = STATE_START;
    tank->applyPendingMessage();
    EXPECT_TRUE(tank->pending_messages.empty());
    EXPECT_EQ(tank->experience, 4);
}

TEST_F(UnitNetTest, MalformedOrOversizedMessagesAreNotQueued) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    // The header announces 3 payload bytes, so the whole message is 5 + 3 = 8 bytes long. It is
    // then offered cut to 6 and to 3 bytes.
    const auto claimsMore = message(41, tank->id, {1, 2, 3});
    tank->queueRemoteData(claimsMore.data(), 6);  // says 8 bytes, carries 6
    tank->queueRemoteData(claimsMore.data(), 3);  // not even a header
    EXPECT_TRUE(tank->pending_messages.empty());
    const std::vector<uint8_t> big = message(41, tank->id, std::vector<uint8_t>(20000, 0));
    // Each message is 20005 bytes, so one fits under the limit and two, 40010 bytes, do not. The
    // second is rejected whole, not cut to the space left.
    tank->queueRemoteData(big.data(), big.size());
    tank->queueRemoteData(big.data(), big.size());
    EXPECT_EQ(tank->pending_messages.size(), big.size()) << "the second would pass the bound";
}

TEST_F(UnitNetTest, DroppingDiscardsWithoutApplying) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    for (int i = 1; i <= 3; ++i) queueMessage(tank, TestMessage(kMsgUnitExperience, tank->id).i16(i));
    while (!tank->pending_messages.empty()) tank->dropPendingMessage();
    EXPECT_EQ(tank->experience, 0);
}

}  // namespace
