// The planner records: reset and the saved block (byte layout, round trip, damaged input).
#include <gtest/gtest.h>

#include <string>

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "core/objectstream.h"
#include "tests/support/scratch.h"
#include "tests/world/worldkit.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {


class PlannerTest : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        // With each slot set to no team, a test names its own computer teams, and just those get a
        // record in the block. The kinds found are put back in TearDown.
        for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
            fKinds[slot] = gTeams[slot].kind;
            gTeams[slot].kind = kTeamNone;
        }
        ResetComputerPlannerRecords();
    }
    void TearDown() override {
        // The records go first: their known enemies can hold units placed in the world that is
        // taken down afterwards.
        ResetComputerPlannerRecords();
        for (int slot = 0; slot < kPlayerTeamCount; ++slot) gTeams[slot].kind = fKinds[slot];
        WorldKit::TearDown();
    }

    /** The block SaveComputerPlayers writes, as bytes. */
    std::string saveBlock() {
        BinaryObjectWriter writer;
        EXPECT_TRUE(writer.open(file().c_str()));
        SaveComputerPlayers(writer);
        EXPECT_TRUE(writer.close());
        return fDir.read("planners.sav");
    }
    /** Loads the bytes as the block; whether the reader ended in error. */
    bool loadBlock(const std::string& bytes) {
        BinaryObjectReader reader;
        EXPECT_TRUE(reader.openMemory(bytes.data(), bytes.size()));
        LoadComputerPlayers(reader);
        const bool failed = reader.hasError();
        reader.close();
        return failed;
    }
    /** Gives the record distinct saved values and both maps. */
    static void fill(ComputerPlayer& record, int seed) {
        record.strategy = 1 + seed % 9;
        record.spareWord = int16_t(100 + seed);
        record.groupSize = int16_t(3 + seed);
        record.minePercent = int16_t(20 + seed);
        record.targetTeam = int16_t(seed % kPlayerTeamCount);
        record.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
        record.mineMap.assign(size_t(gMapWidth), std::vector<int8_t>(size_t(gMapHeight), 0));
        for (int x = 0; x < gMapWidth; ++x) {
            for (int y = 0; y < gMapHeight; ++y) {
                record.exploredMap[size_t(x)][size_t(y)] = uint8_t((x + y + seed) % 4);
                // The values run from -1 to 127: the remainder is 0 to 128, and taking one off
                // just fits int8_t. The explored values above stay within 0 to 3, the bits that
                // survive saving.
                record.mineMap[size_t(x)][size_t(y)] = int8_t((x * 7 + y * 3 + seed) % 129 - 1);
            }
        }
        record.gridColumns = gMapWidth;
        record.attackFocusX = int16_t(5 + seed);
        record.attackFocusY = int16_t(9 - seed);
    }

    std::string file() const { return fDir.path() + "/planners.sav"; }

    ScratchDir fDir;
    uint8_t fKinds[kPlayerTeamCount] = {};
};

// Clan, end-turn counter and attack focus are left out because a reset keeps them. "None" is -1
// where zero is a real value, as for the target team, whose slot 0 exists.
void expectReset(const ComputerPlayer& record, int slot) {
    EXPECT_EQ(record.team, slot);
    EXPECT_EQ(record.strategy, 0);
    EXPECT_EQ(record.spareWord, 0);
    EXPECT_EQ(record.groupSize, -1);
    EXPECT_EQ(record.minePercent, -1);
    EXPECT_EQ(record.targetTeam, -1);
    EXPECT_EQ(record.firstTurn, 1);
    EXPECT_EQ(record.busyThisFrame, 1);
    EXPECT_FALSE(record.hasExploredMap());
    EXPECT_FALSE(record.hasMineMap());
    EXPECT_EQ(record.knownEnemies.count(), 0);
    for (uint8_t hostile : record.hostileTo) EXPECT_EQ(hostile, 0);
}

TEST_F(PlannerTest, ResetClearsTheChoicesAndKeepsClanFocusAndCount) {
    ComputerPlayer& record = gComputerPlayers[2];
    fill(record, 4);
    record.clan = 3;
    record.endTurnCounter = 17;
    record.hostileTo[5] = 1;
    // Set against the values a reset gives, so that finding 1 afterwards proves the reset wrote
    // them.
    record.firstTurn = 0;
    record.busyThisFrame = 0;
    record.addAttacksPending = 1;
    record.knownEnemies.append(place(kSmallRubble, 1, 3, 3));
    record.reset(2);
    expectReset(record, 2);
    EXPECT_EQ(record.addAttacksPending, 0);
    EXPECT_EQ(record.clan, 3);
    EXPECT_EQ(record.endTurnCounter, 17);
    EXPECT_EQ(record.attackFocusX, 9);
    EXPECT_EQ(record.attackFocusY, 5);
}

TEST_F(PlannerTest, NoComputerTeamWritesAnEmptyBlock) {
    gTeams[0].kind = kTeamLocalHuman;
    gTeams[1].kind = kTeamRemoteHuman;
    fill(gComputerPlayers[0], 1);
    // The block has no header or count, so without a computer team it has no bytes, even though
    // record 0 is filled.
    EXPECT_EQ(saveBlock(), "");
}

TEST_F(PlannerTest, ARecordWithoutMapsHasTheFixedLayout) {
    gTeams[3].kind = kTeamComputer;
    ComputerPlayer& record = gComputerPlayers[3];
    record.strategy = 6;
    // Two unlike bytes show the byte order: 0x1234 is written as 34 12, and the -2 of the focus as
    // fe ff.
    record.spareWord = 0x1234;
    record.groupSize = 7;
    record.minePercent = -1;
    record.targetTeam = 0;
    record.attackFocusX = 0x0102;
    record.attackFocusY = -2;
    // The length is passed because the bytes include zeros; without it the string would end after
    // the first byte, 03.
    const std::string expected("\x03\x00"            // team
                               "\x06\x00\x00\x00"    // strategy
                               "\x34\x12"            // spare word
                               "\x07\x00"            // group size
                               "\xff\xff"            // mine percent
                               "\x00\x00"            // target team
                               "\x00\x00"            // no known enemies
                               "\x00\x00"            // no explored map
                               "\x00\x00"            // no mine map
                               "\x02\x01\xfe\xff",   // attack focus
                               24);
    EXPECT_EQ(saveBlock(), expected);
}

TEST_F(PlannerTest, TheBlockReadsBackAndWritesBackByteForByte) {
    gTeams[0].kind = kTeamLocalHuman;
    gTeams[1].kind = kTeamComputer;
    gTeams[4].kind = kTeamComputer;
    gTeams[5].kind = kTeamComputer;
    fill(gComputerPlayers[1], 1);
    fill(gComputerPlayers[4], 2);
    gComputerPlayers[5].targetTeam = 4;  // never reached its first turn: no maps
    const std::string first = saveBlock();
    const size_t mapBytes = size_t(gMapWidth) * size_t(gMapHeight);
    // A record is 24 bytes plus one byte per square for each of its two maps; slot 5 has none and
    // stays at 24. The human in slot 0 adds nothing.
    EXPECT_EQ(first.size(), 2 * (24 + 2 * mapBytes) + 24);

    ResetComputerPlannerRecords();
    EXPECT_FALSE(loadBlock(first));
    EXPECT_EQ(gComputerPlayers[4].strategy, 1 + 2 % 9);
    EXPECT_EQ(gComputerPlayers[4].gridColumns, gMapWidth);
    // Not part of the block: a loaded team is due its first-turn set-up again.
    EXPECT_EQ(gComputerPlayers[4].firstTurn, 1);
    EXPECT_EQ(gComputerPlayers[5].targetTeam, 4);
    EXPECT_FALSE(gComputerPlayers[5].hasExploredMap());
    EXPECT_EQ(saveBlock(), first);
}

TEST_F(PlannerTest, ExploredSquaresKeepOnlyTheirTwoLowBits) {
    gTeams[2].kind = kTeamComputer;
    fill(gComputerPlayers[2], 0);
    gComputerPlayers[2].exploredMap[3][4] = 0xFF;
    gComputerPlayers[2].exploredMap[0][0] = kSquareZoneReserved | kSquareExplored;
    EXPECT_FALSE(loadBlock(saveBlock()));
    EXPECT_EQ(gComputerPlayers[2].exploredMap[3][4], kSquareExplored | kSquareMineWanted);
    EXPECT_EQ(gComputerPlayers[2].exploredMap[0][0], kSquareExplored);
}

TEST_F(PlannerTest, OutOfRangeStrategyAndTargetReadAsNone) {
    struct Case {
        int32_t strategy;
        int16_t target;
        int32_t readStrategy;
        int16_t readTarget;
    };
    // Strategy 9 and target 5 are the last values kept, 10 and 6 the first to be replaced, by 0
    // and -1. An out-of-range value is replaced without putting the reader in error.
    const Case cases[] = {{9, 5, 9, 5}, {10, 6, 0, -1}, {-1, -2, 0, -1}, {0, -1, 0, -1}, {70000, 300, 0, -1}};
    gTeams[0].kind = kTeamComputer;
    for (const Case& c : cases) {
        ResetComputerPlannerRecords();
        gComputerPlayers[0].strategy = c.strategy;
        gComputerPlayers[0].targetTeam = c.target;
        EXPECT_FALSE(loadBlock(saveBlock()));
        EXPECT_EQ(gComputerPlayers[0].strategy, c.readStrategy) << c.strategy;
        EXPECT_EQ(gComputerPlayers[0].targetTeam, c.readTarget) << c.target;
    }
}

TEST_F(PlannerTest, AWrongTeamWordStopsTheReaderLaterRecordsReset) {
    gTeams[1].kind = kTeamComputer;
    gTeams[2].kind = kTeamComputer;
    fill(gComputerPlayers[1], 3);
    fill(gComputerPlayers[2], 5);
    const std::string block = saveBlock();
    // The game is loaded with slot 0 a computer team as well: its record meets slot 1's.
    gTeams[0].kind = kTeamComputer;
    // The first record starts with team word 1 where slot 0 expects 0. The records still hold what
    // fill gave them, so it is the load that must reset slots 1 and 2 too.
    loadBlock(block);
    for (int slot = 0; slot < 3; ++slot) expectReset(gComputerPlayers[slot], slot);
}

TEST_F(PlannerTest, ACutBlockStopsCleanlyAtEveryLength) {
    gTeams[1].kind = kTeamComputer;
    gTeams[3].kind = kTeamComputer;
    gComputerPlayers[1].strategy = 4;  // no maps: a 24-byte record
    fill(gComputerPlayers[3], 2);
    const std::string block = saveBlock();
    // The full length is left out. At 23 bytes slot 1 is incomplete and stays reset; from 24 on it
    // is read whole and keeps strategy 4. Slot 3 lacks at least a byte at each length, and a
    // record cut inside its maps must not stay half filled.
    for (size_t length = 0; length < block.size(); ++length) {
        ResetComputerPlannerRecords();
        EXPECT_TRUE(loadBlock(block.substr(0, length))) << length;
        if (length >= 24) {
            EXPECT_EQ(gComputerPlayers[1].strategy, 4) << length;
        } else {
            expectReset(gComputerPlayers[1], 1);
        }
        expectReset(gComputerPlayers[3], 3);
    }
}

TEST_F(PlannerTest, KnownEnemiesKeepOnlyUnitsStillInTheGame) {
    gTeams[0].kind = kTeamComputer;
    UNITINFO* alive = place(kSmallRubble, 1, 2, 2);
    UNITINFO* dead = place(kSmallRubble, 1, 5, 5);
    dead->hits = 0;
    gComputerPlayers[0].knownEnemies.append(alive);
    gComputerPlayers[0].knownEnemies.append(dead);
    const std::string block = saveBlock();
    {
        BinaryObjectReader reader;
        ASSERT_TRUE(reader.openMemory(block.data(), block.size()));
        LoadComputerPlayers(reader);
        EXPECT_FALSE(reader.hasError());
        ASSERT_EQ(gComputerPlayers[0].knownEnemies.count(), 1);
        const auto* kept = gComputerPlayers[0].knownEnemies.head()->item.as<UNITINFO>();
        ASSERT_NE(kept, nullptr);
        // The loaded unit is a copy with its own address, so it is recognised by its square and
        // hits.
        EXPECT_EQ(kept->grid_x, 2);
        EXPECT_EQ(kept->hits, alive->hits);
        gComputerPlayers[0].knownEnemies.clear();  // the copies go before the reader's table
        reader.close();
    }
}

TEST_F(PlannerTest, KnownEnemyIndexFollowsTheListThroughSpottingDeathAndALoadedGame) {
    gTeams[0].kind = kTeamComputer;
    ComputerPlayer& record = gComputerPlayers[0];
    // The list keeps an index beside its nodes. The indexed look-up has to land on the same node
    // as a plain search, so an entry that is missing or points at an old node shows here.
    auto expectIndexed = [&record]() {
        for (ListNode* node = record.knownEnemies.head(); node; node = node->nextNode())
            EXPECT_EQ(record.knownEnemies.findNode(node->item.get()), record.knownEnemies.list().findNode(node->item.get()));
    };
    UNITINFO* enemies[] = {place(kTank, 1, 2, 2), place(kTank, 1, 4, 4), place(kTank, 2, 6, 6)};
    for (int round = 0; round < 2; ++round)
        for (UNITINFO* enemy : enemies) record.enemySpotted(enemy);
    EXPECT_EQ(record.knownEnemies.count(), 3) << "spotted twice, listed once";
    expectIndexed();
    // Out of sight, an enemy stays known.
    enemies[1]->visible_to[0] = 0;
    // Another spotting gives the planner a chance to drop what it no longer sees. It must not: the
    // enemy leaves the list when it is removed.
    record.enemySpotted(enemies[0]);
    EXPECT_TRUE(record.knownEnemies.contains(enemies[1]));
    record.unitRemoved(enemies[1]);
    EXPECT_FALSE(record.knownEnemies.contains(enemies[1]));
    EXPECT_EQ(record.knownEnemies.count(), 2);
    expectIndexed();
    const std::string block = saveBlock();
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.openMemory(block.data(), block.size()));
    // Loaded over a list that still holds two units: the count of 2 below, not 4, shows that the
    // old entries are replaced.
    LoadComputerPlayers(reader);
    EXPECT_FALSE(reader.hasError());
    ASSERT_EQ(record.knownEnemies.count(), 2);
    expectIndexed();
    // The loaded units are the saved game's own; the record finds them, not the old ones.
    SmartObject* loaded = record.knownEnemies.headItem();
    EXPECT_TRUE(record.knownEnemies.contains(loaded));
    // Look-up goes by address, so the unit from before the load is unknown although its copy is
    // listed.
    EXPECT_FALSE(record.knownEnemies.contains(enemies[0]));
    record.unitRemoved(static_cast<UNITINFO*>(loaded));
    EXPECT_EQ(record.knownEnemies.count(), 1);
    expectIndexed();
    record.knownEnemies.clear();  // the copies go before the reader's table
    reader.close();
}

}  // namespace
