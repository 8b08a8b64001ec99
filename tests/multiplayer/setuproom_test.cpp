// The set-up room on the real library: the host's slot table (29 answered by 30 or 83),
// the game settings of message 17 over every offset, the draw vote among three players,
// and forged room messages from a hostile member.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VRK/input.h"
#include "VRK/winmain.h"
#include "platform/sysinput.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "multiplayer/setuproom.h"
#include "platform/sysmsgbox.h"
#include "tests/multiplayer/mpkit.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

// Plays a set-up room with this machine as host and two peers that send hand-built messages. A
// message goes out with peerSend, take() waits for it and runs RemoteStateMachine, and the answers
// are read back from the peer with received(). The room is described twice: menu.slotPlayer holds
// room ids, gOurCallback.teamPlayerIds holds network player ids, and tests that seat a player set
// both. Refused messages show up in the counters gRoomDrops and gMessageDrops. Derived fixtures
// turn the room into a joiner's view, a running game or a room about to start.
class RoomKit : public MpKit {
protected:
    // The menu is filled before it is registered, with this machine in slot 0 under room id 100.
    // The empty hook keeps message boxes from appearing during the tests.
    void SetUp() override {
        MpKit::SetUp();
        gRoomDrops = {};
        sysSetMessageBoxHook([](const char*, const char*) {});
        menu.isHost = 1;
        menu.myId = menu.roomId = 100;
        menu.mySlot = 0;
        menu.slotPlayer[0] = 100;
        menu.slotReady[0] = 1;
        menu.slotNames[0] = "Ann";
        menu.playerCount = 1;
        gOurCallback.teamPlayerIds = {id(0), kNoPlayer, kNoPlayer, kNoPlayer, kNoPlayer, kNoPlayer};
        RMT_SetSetupMenu(&menu);
        gLobbyState = 1;
    }
    void TearDown() override {
        // Unregistered first, because the menu dies with the fixture while the global pointer
        // would remain.
        RMT_SetSetupMenu(nullptr);
        sysSetMessageBoxHook(nullptr);
        MpKit::TearDown();
    }
    /** Runs until this machine has n items, then one receive pass per item. */
    void take(size_t n) {
        // A failed ASSERT leaves this helper but not the calling test, which carries on to its own
        // checks.
        ASSERT_TRUE(h->runUntil([&] { return (*h)[0].fReceiveQueue.size() >= n; }, 30000)) << "delivered";
        for (size_t i = 0; i < n; ++i) RemoteStateMachine();
    }
    /** The game messages of a type peer i received so far (the others are dropped). */
    std::vector<std::vector<uint8_t>> received(int i, int type) {
        // Gives answers already sent time to arrive before the peer's items are read.
        run(200);
        std::vector<std::vector<uint8_t>> out;
        for (const Got& g : peerReceive(i))
            if (g.kind == 0 && !g.bytes.empty() && g.bytes[0] == type) out.push_back(g.bytes);
        return out;
    }
    // Offsets count from the payload, which starts after five header bytes. Offset 194 therefore
    // reads bytes 199 and 200, low byte first, and 0xFFFF comes back as -1.
    static int16_t at16(const std::vector<uint8_t>& m, size_t payloadAt) {
        return int16_t(m[5 + payloadAt] | (m[5 + payloadAt + 1] << 8));
    }
    // The id sits in the header, right after the type byte, low byte first.
    static int16_t idOf(const std::vector<uint8_t>& m) { return int16_t(m[1] | (m[2] << 8)); }
    MultiSetupMenu menu;
};

using SlotTableTest = RoomKit;

// A wanted slot is granted if it exists and is free; otherwise the first free one is given, here
// slot 1, as the host sits in slot 0.
TEST_F(SlotTableTest, ASlotRequestIsAnsweredByTheTable) {
    struct Case {
        const char* what;
        int wanted;
        int expected;  ///< 6: full
    } cases[] = {{"a free wanted slot", 2, 2},    {"a taken slot", 0, 1},  {"out of range", 9, 1},
                 {"any slot", -1, 1},             {"slot 5", 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees every slot but the host's and forgets the ids handed out, so that each case starts
        // from the same room.
        for (int s = 1; s < kNetTeams; ++s) menu.slotPlayer[size_t(s)] = 0;
        menu.givenRoomIds.clear();
        // The -1 in the payload says that the asker has no room id yet.
        peerSend(1, Msg(kMsgSlotRequest, c.wanted).i16(-1).v);
        take(1);
        const auto answers = received(1, kMsgSlotGrant);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(at16(answers[0], 194), c.expected);
        EXPECT_EQ(at16(answers[0], 0), 100) << "the host's room id";
        const int16_t given = idOf(answers[0]);
        EXPECT_GE(given, kFirstRoomId);
        EXPECT_LE(given, kLastRoomId);
        EXPECT_NE(given, 100);
        // Three states share this field: 0 is free, -1 is reserved for someone who was answered,
        // and any other value is the room id of the player in the slot.
        EXPECT_EQ(menu.slotPlayer[size_t(c.expected)], -1) << "reserved for the asker";
    }
}

TEST_F(SlotTableTest, AFullRoomAnswersFull) {
    // The player count decides, not the slot table: slots 1 to 5 are still free here.
    menu.playerCount = menu.maxPlayers = 2;
    peerSend(1, Msg(kMsgSlotRequest, -1).i16(-1).v);
    take(1);
    EXPECT_EQ(received(1, kMsgRoomFull).size(), 1u);
    EXPECT_TRUE(received(1, kMsgSlotGrant).empty());
}

TEST_F(SlotTableTest, TwoJoinersForOneSlotAndRoomIdsOfTheirOwn) {
    peerSend(1, Msg(kMsgSlotRequest, 3).i16(-1).v);
    // The first request is handled before the second is sent, so who gets slot 3 does not depend
    // on delivery order.
    take(1);
    peerSend(2, Msg(kMsgSlotRequest, 3).i16(-1).v);
    take(1);
    const auto first = received(1, kMsgSlotGrant), second = received(2, kMsgSlotGrant);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(at16(first[0], 194), 3);
    EXPECT_EQ(at16(second[0], 194), 1) << "the first other free slot";
    EXPECT_NE(idOf(first[0]), idOf(second[0]));
    // The first fills his slot; asking again with his own id keeps it.
    const int16_t own = idOf(first[0]);
    // Seats the player by hand. The room id alone is not enough: teamPlayerIds ties it to the
    // sender, and that is what tells the owner from another player using the same id.
    menu.slotPlayer[3] = own;
    gOurCallback.teamPlayerIds[3] = id(1);
    peerSend(1, Msg(kMsgSlotRequest, 4).i16(own).v);
    take(1);
    const auto again = received(1, kMsgSlotGrant);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(idOf(again[0]), own);
    // Another player claiming that id gets a fresh one.
    peerSend(2, Msg(kMsgSlotRequest, 4).i16(own).v);
    take(1);
    const auto claimed = received(2, kMsgSlotGrant);
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_NE(idOf(claimed[0]), own);
    // The false claim is counted, though the request itself is still answered.
    EXPECT_EQ(gRoomDrops.roomId, 1);
}

// Join pressed twice before the answer came: the second request gets the first answer
// again, so the joiner holds one slot under one room id.
TEST_F(SlotTableTest, ARepeatedRequestBeforeTheSlotIsFilledGetsTheSameAnswer) {
    peerSend(1, Msg(kMsgSlotRequest, -1).i16(-1).v);
    peerSend(1, Msg(kMsgSlotRequest, -1).i16(-1).v);
    take(2);
    const auto answers = received(1, kMsgSlotGrant);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(at16(answers[0], 194), 1);
    EXPECT_EQ(at16(answers[1], 194), 1);
    EXPECT_EQ(idOf(answers[0]), idOf(answers[1]));
    // Counts reservations over the whole table, so a second one under any slot would show.
    int reserved = 0;
    for (int16_t p : menu.slotPlayer) reserved += p == -1 ? 1 : 0;
    EXPECT_EQ(reserved, 1);
    // Once he has filled it, another player's request gets another slot.
    menu.slotPlayer[1] = idOf(answers[0]);
    menu.slotReady[1] = 1;
    gOurCallback.teamPlayerIds[1] = id(1);
    peerSend(2, Msg(kMsgSlotRequest, -1).i16(-1).v);
    take(1);
    const auto other = received(2, kMsgSlotGrant);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(at16(other[0], 194), 2);
}

class SettingsMessageTest : public RoomKit {
protected:
    void SetUp() override {
        RoomKit::SetUp();
        // Settings are accepted from the host alone, so the peer that sends them has to be the
        // host.
        gOurCallback.hostPlayerId = id(1);  // a joiner here; instance 1 hosts
        menu.isHost = 0;
        saved = gSettings.getInt(kSettingTimer);
    }
    void TearDown() override {
        gSettings.setInt(kSettingTimer, saved);
        RoomKit::TearDown();
    }
    int32_t saved = 0;
};

TEST_F(SettingsMessageTest, EveryFieldTravelsAndTheStateIsTakenBeforeAGame) {
    // Distinct values in every field, written as this machine's message, then changed here.
    const int rows[] = {kSettingWorld, kSettingGameFileNumber, kSettingGameFileType, kSettingPlayMode,
                        kSettingAllVisible, kSettingQuickBuild, kSettingGameSpeed, kSettingLogFileDebug,
                        kSettingDisableFire, kSettingTimer, kSettingEndturn, kSettingPauseMaxTime, kSettingStartGold,
                        kSettingAutoSave, kSettingFlagType, kSettingFlagStart, kSettingFlagCount, kSettingFlagTime,
                        kSettingAlienSeperation, kSettingAlienUnitValue};
    // Matched to rows by position, so both lists must stay the same length and order. The values
    // must also lie within what the receiver accepts, or the whole message would be dropped.
    const int values[] = {0, 7, 4, 2, 1, 1, 5, 1, 1, 300, 120, 90, 250, 2, 1, 4, 3, 6, 11, 12};
    for (size_t i = 0; i < std::size(rows); ++i) gSettings.setInt(rows[i], values[i]);
    // Each of these rows gets a value of its own, so two fields swapped in the message would be
    // noticed.
    for (int row = kSettingRawNormalLow; row <= kSettingMaxResources; ++row) gSettings.setInt(row, 20 + row);
    gVictoryType = 3;
    gTurnLimit = 77;
    gGameState = 6;
    uint8_t bytes[kGameMessageStaging];
    MessageWriter w(bytes, sizeof bytes);
    RMT_WriteSettings(w);
    // Pins the length of the settings body; the test of bad settings below builds its messages
    // with the same 65 bytes.
    ASSERT_EQ(w.position(), 65u);
    // Everything is overwritten after writing, so the values found at the end can only have come
    // from the message.
    for (size_t i = 0; i < std::size(rows); ++i) gSettings.setInt(rows[i], 99);
    for (int row = kSettingRawNormalLow; row <= kSettingMaxResources; ++row) gSettings.setInt(row, 99);
    gVictoryType = 0;
    gTurnLimit = 0;
    // The host's state is taken only outside a game, so this machine must not be in one when the
    // message arrives.
    gGameState = kGameStateLeaving;
    Msg m(kMsgSettings, 0);
    m.v.insert(m.v.end(), bytes, bytes + w.position());
    m.fix();
    peerSend(1, m.v);
    take(1);
    // These counters tell an accepted message from one that was dropped without a word.
    EXPECT_EQ(gRoomDrops.range, 0);
    EXPECT_EQ(gMessageDrops.sender, 0);
    EXPECT_EQ(gMessageDrops.size, 0);
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(gSettings.getInt(rows[i]), values[i]) << rows[i];
    for (int row = kSettingRawNormalLow; row <= kSettingMaxResources; ++row) EXPECT_EQ(gSettings.getInt(row), 20 + row);
    EXPECT_EQ(gVictoryType, 3);
    EXPECT_EQ(gTurnLimit, 77);
    EXPECT_EQ(gGameState, 6) << "not in a game yet: the host's state is taken";
    EXPECT_EQ(gPlayMode, 2);
}

TEST_F(SettingsMessageTest, ATimerChangeInAGameIsNoticedAndStartingCreditIsNot) {
    // The opposite of the test above: with a game in play, the settings are taken but the state in
    // the message is not.
    gGameState = kGameStateTurnInPlay;
    struct Case {
        int row;
        bool notice;
    } cases[] = {{kSettingTimer, true}, {kSettingStartGold, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Replaces whatever the popup showed, so a notice left by an earlier case is not taken for
        // a new one.
        ShowMessage("before", 0, 0, 0, 0);
        const int32_t before = gSettings.getInt(c.row);
        // The message is written from this machine's own settings, so the setting is changed just
        // for the writing and put back before the message arrives. It then differs from the local
        // values in this one row.
        gSettings.setInt(c.row, before + 30);
        gGameState = 6;
        uint8_t bytes[kGameMessageStaging];
        MessageWriter w(bytes, sizeof bytes);
        RMT_WriteSettings(w);
        gGameState = kGameStateTurnInPlay;
        gSettings.setInt(c.row, before);
        Msg m(kMsgSettings, 0);
        m.v.insert(m.v.end(), bytes, bytes + w.position());
        m.fix();
        peerSend(1, m.v);
        take(1);
        EXPECT_EQ(gSettings.getInt(c.row), before + 30);
        const auto& lines = MessagePopupLines();
        const bool shown = !lines.empty() && lines[0].find("Turn timers have been changed") != std::string::npos;
        EXPECT_EQ(shown, c.notice);
        gSettings.setInt(c.row, before);
    }
    // The messages carried state 6, and it was not applied.
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
}

class DrawVoteTest : public RoomKit {
protected:
    void SetUp() override {
        RoomKit::SetUp();
        // A vote belongs to a running game, so the room's menu is taken away again and the first
        // three teams get a player each.
        RMT_SetSetupMenu(nullptr);
        gLobbyState = 3;
        gOurCallback.teamPlayerIds = {id(0), id(1), id(2), kNoPlayer, kNoPlayer, kNoPlayer};
        gOurCallback.drawVoteOpen = 0;
        // In real-time play the drawn game is not ended at once (no game-over window here).
        savedMode = gPlayMode;
        gPlayMode = kPlayRealTime;
    }
    void TearDown() override {
        gPlayMode = savedMode;
        RoomKit::TearDown();
    }
    uint8_t savedMode = 0;
    /** The texts of the chat lines peer i received. */
    std::vector<std::string> chats(const std::vector<std::vector<uint8_t>>& lines) {
        std::vector<std::string> out;
        // The text starts after the five header bytes and is read up to its NUL.
        for (const auto& m : lines) out.emplace_back(reinterpret_cast<const char*>(m.data() + 5));
        return out;
    }
};

TEST_F(DrawVoteTest, UnanimousEndsDrawnARefusalGoesOnAndThoseLeftCanAgree) {
    // Unanimous: the host asks, both others accept.
    RMT_RequestDraw();
    take(1);  // the host's own vote
    peerSend(1, Msg(kMsgDrawYes, 1).u8(0).v);
    peerSend(2, Msg(kMsgDrawYes, 2).u8(0).v);
    take(2);
    run(200);
    // Read in one go rather than through received(), which would throw away the chat lines while
    // looking for the requests.
    const std::vector<Got> got = peerReceive(1);
    std::vector<std::vector<uint8_t>> requests, chatLines;
    for (const Got& g : got) {
        if (g.kind != 0 || g.bytes.empty()) continue;
        if (g.bytes[0] == kMsgDrawRequest) requests.push_back(g.bytes);
        if (g.bytes[0] == kMsgChat) chatLines.push_back(g.bytes);
    }
    EXPECT_EQ(requests.size(), 1u);
    const auto chat1 = chats(chatLines);
    // Stops the test here if lines are missing, since the next check reads the fourth one.
    ASSERT_EQ(chat1.size(), 4u);
    EXPECT_NE(chat1[3].find("unanimous. The game will end as a stalemate."), std::string::npos);
    EXPECT_EQ(received(2, kMsgGameDrawn).size(), 1u);
    EXPECT_EQ(gOurCallback.drawVoteOpen, 0);
    // A refusal.
    RMT_RequestDraw();
    take(1);
    // One refusal settles the vote; peer 1 has not answered this time.
    peerSend(2, Msg(kMsgDrawNo, 2).u8(0).v);
    take(1);
    const auto chat2 = chats(received(1, kMsgChat));
    ASSERT_FALSE(chat2.empty());
    EXPECT_EQ(chat2.back(), "The request for a draw was not unanimous. The game will continue.");
    EXPECT_TRUE(received(1, kMsgGameDrawn).empty());
    // Blue's player left: red and green agree.
    gOurCallback.teamPlayerIds[2] = kNoPlayer;
    RMT_RequestDraw();
    take(1);
    // With blue's seat empty, this one vote and the host's own make the agreement complete.
    peerSend(1, Msg(kMsgDrawYes, 1).u8(0).v);
    take(1);
    EXPECT_EQ(received(1, kMsgGameDrawn).size(), 1u);
}

using HostileRoomTest = RoomKit;

TEST_F(HostileRoomTest, ForgedRoomMessagesAreDroppedAndTheRoomStays) {
    // Instance 2 is a member holding slot 2 with room id 300; instance 1 holds slot 1, 200.
    menu.slotPlayer[1] = 200;
    menu.slotNames[1] = "Bob";
    menu.slotPlayer[2] = 300;
    menu.slotNames[2] = "Cid";
    gOurCallback.teamPlayerIds[1] = id(1);
    gOurCallback.teamPlayerIds[2] = id(2);
    // A copy of the whole menu, against which every case is compared. As no case may change
    // anything, the cases do not influence one another.
    const MultiSetupMenu before = menu;
    const std::vector<uint8_t> name30(30, 'X');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int RoomDrops::*counter;  ///< null: the catalogue refuses it
    } cases[] = {
        {"35 for another's room id", Msg(kMsgSlotFilled, 0).i16(200).i16(2).u8(1).pad(30).v, &RoomDrops::roomId},
        {"35 with slot 7", Msg(kMsgSlotFilled, 0).i16(300).i16(7).u8(1).pad(30).v, &RoomDrops::range},
        {"36 renaming another's room id", Msg(kMsgPlayerName, 200).pad(30).v, &RoomDrops::roomId},
        {"30 from a member", Msg(kMsgSlotGrant, 300).pad(196).v, nullptr},
        {"32 from a member", Msg(kMsgGameStart, 300).pad(16).v, nullptr},
        {"37 from a member", Msg(kMsgHostOptions, 300).pad(250).v, nullptr},
        {"82 from a member", Msg(kMsgRoomContents, 0).pad(220).v, nullptr},
        {"87 from a member", Msg(kMsgGameDrawn, 0).v, nullptr},
        {"17 from a member", Msg(kMsgSettings, 0).pad(65).v, nullptr},
        {"18 shown alone from a member", Msg(kMsgChat, -1).u8('x').u8(0).v, nullptr},
        {"84 for a team he does not play", Msg(kMsgDrawRequest, 1).u8(0).v, nullptr},
        {"85 for a team he does not play", Msg(kMsgDrawYes, 1).u8(0).v, nullptr},
        {"86 for a team he does not play", Msg(kMsgDrawNo, 1).u8(0).v, nullptr},
        {"34 from a member", Msg(kMsgStartNow, 300).pad(72).v, nullptr},
        {"83 from a member", Msg(kMsgRoomFull, 0).u8(0).v, nullptr},
        {"31 releasing another's slot", Msg(kMsgSlotRelease, 1).i16(0).v, nullptr},
    };
    const auto seated = gOurCallback.teamPlayerIds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters keep growing from case to case, so each case is measured against a copy
        // taken just before it.
        const RoomDrops room = gRoomDrops;
        const GameMessageDrops drops = gMessageDrops;
        peerSend(2, c.bytes);
        take(1);
        // A room handler's refusal raises the counter named in the case. Where the message
        // catalogue refuses first, either its sender or its range counter goes up, and the sum of
        // the two must rise by exactly one.
        if (c.counter) EXPECT_EQ(gRoomDrops.*c.counter, room.*c.counter + 1);
        else EXPECT_EQ(gMessageDrops.sender + gMessageDrops.range, drops.sender + drops.range + 1);
        EXPECT_EQ(menu.slotPlayer, before.slotPlayer);
        EXPECT_EQ(menu.slotNames, before.slotNames);
        EXPECT_EQ(menu.settings, before.settings);
        EXPECT_EQ(menu.startNow, before.startNow);
        EXPECT_EQ(gOurCallback.teamPlayerIds, seated);
        EXPECT_EQ(gLobbyState, 1);
    }
}

TEST_F(HostileRoomTest, SettingsOutsideTheirTablesAreDropped) {
    // The sender is made the host, so the message passes the sender check and the values alone
    // decide.
    gOurCallback.hostPlayerId = id(1);
    gGameState = kGameStateLeaving;
    const int32_t world = gSettings.getInt(kSettingWorld);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {{"state 9", 0, 9}, {"world 200", 4, 200}, {"file type 12", 6, 12}, {"play mode 3", 7, 3},
                 {"victory type 9", 24, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b(65, 0);
        // Zeros with state 6 are the common base, and each case then spoils one byte. For "state
        // 9" that is this same byte, so the case value must be written second.
        b[0] = 6;
        b[c.at] = c.value;
        Msg m(kMsgSettings, 0);
        m.v.insert(m.v.end(), b.begin(), b.end());
        m.fix();
        const int dropped = gRoomDrops.range;
        peerSend(1, m.v);
        take(1);
        EXPECT_EQ(gRoomDrops.range, dropped + 1);
        // One bad field refuses the whole message: even the valid state 6 that comes with "world
        // 200" is not taken.
        EXPECT_EQ(gGameState, kGameStateLeaving);
        EXPECT_EQ(gSettings.getInt(kSettingWorld), world);
    }
}

// A room of three, ready to start. RMT_StartGame does not return until the joiners have answered
// or the wait is given up, so the answers must be queued before the call. answer(i) uses room id
// 100 * (i + 1), which gives the 200 and 300 seated here.
class StartTest : public RoomKit {
protected:
    void SetUp() override {
        RoomKit::SetUp();
        // Instances 1 and 2 hold slots 1 and 2 with room ids 200 and 300.
        menu.slotPlayer[1] = 200;
        menu.slotPlayer[2] = 300;
        menu.slotNames[1] = "Bob";
        menu.slotNames[2] = "Cid";
        menu.slotReady[1] = menu.slotReady[2] = 1;
        menu.playerCount = 3;
        gOurCallback.teamPlayerIds = {id(0), id(1), id(2), kNoPlayer, kNoPlayer, kNoPlayer};
        gOurCallback.inSetupMenu = 1;
        gRemotePlay = 0;
        // The wait reads Esc through the input loop, which waits while the program is not
        // active.
        savedActive = gAppActive;
        gAppActive = 1;
    }
    void TearDown() override {
        gAppActive = savedActive;
        // Drops keys that a test pushed, such as Esc, so that they do not reach the next one.
        sysInputReset();
        gOurCallback.inSetupMenu = 0;
        gOurCallback.departed.clear();
        RoomKit::TearDown();
    }
    int savedActive = 0;
    /** Peer i's answer to the start for its slot. */
    std::vector<uint8_t> answer(int i) { return Msg(kMsgStartAnswer, 100 * (i + 1)).i16(i).i16(0).pad(12).v; }
    /** Lets the messages sent so far reach this machine's queue (n of them). */
    void arrive(size_t n) {
        // Unlike take(), this leaves the messages in the queue, because RMT_StartGame has to read
        // them itself.
        ASSERT_TRUE(h->runUntil([&] { return (*h)[0].fReceiveQueue.size() >= n; }, 30000));
    }
};

TEST_F(StartTest, TwoJoinersAnswerOnceEachAndTheStartIsConfirmed) {
    peerSend(1, answer(1));
    peerSend(1, answer(1));  // a repeated answer counts once
    peerSend(2, answer(2));
    arrive(3);
    EXPECT_TRUE(RMT_StartGame());
    // Three answers arrived, but from two joiners.
    EXPECT_EQ(gRemoteTeamCount, 2);
    EXPECT_EQ(menu.playerCount, 2);
    EXPECT_EQ(menu.startNow, 1);
    EXPECT_EQ(gLobbyState, 3);
    for (int peer : {1, 2}) {
        run(200);
        int starts = 0, confirmations = 0;
        // Both types are counted in the same reading, since peerReceive hands over each item once.
        for (const Got& g : peerReceive(peer)) {
            if (g.kind != 0 || g.bytes.empty()) continue;
            starts += g.bytes[0] == kMsgGameStart;
            confirmations += g.bytes[0] == kMsgStartNow;
        }
        EXPECT_EQ(starts, 1) << peer;
        EXPECT_EQ(confirmations, 1) << peer;
    }
}

TEST_F(StartTest, AJoinerLostMeanwhileIsNotWaitedForAndEscOrSilenceGiveUp) {
    // Green answers, blue leaves the room: the start goes on with green.
    peerSend(1, answer(1));
    // The leave notice is read during the wait and removes blue from those still expected.
    peerSend(2, Msg(kMsgSlotRelease, 2).i16(0).v);
    arrive(2);
    EXPECT_TRUE(RMT_StartGame());
    EXPECT_EQ(gRemoteTeamCount, 1);
    EXPECT_EQ(menu.startNow, 1);
    // Esc during the wait.
    menu.startNow = 0;
    // The first start left the lobby state, the list of those who left and blue's empty seat
    // behind. All are put back, so that the next start has to wait for answers again.
    gLobbyState = 1;
    gOurCallback.departed.clear();
    menu.slotPlayer[2] = 300;
    gOurCallback.teamPlayerIds[2] = id(2);
    // Pushed before the call, as nothing else can run during the wait. Code 27 is Esc.
    inputPushCode(27);
    EXPECT_FALSE(RMT_StartGame());
    EXPECT_EQ(menu.startNow, 0);
    // Nobody answers: the wait gives up after its time.
    gLobbyState = 1;
    const uint32_t began = GetTicks();
    EXPECT_FALSE(RMT_StartGame());
    // The wait must last its full 30000 ticks and not end early.
    EXPECT_GE(TicksSince(began), 30000u);
    EXPECT_EQ(menu.startNow, 0);
}

TEST_F(StartTest, AJoinerWithoutASlotIsToldTheGameStartedWithoutHim) {
    // This machine joins instance 1's room without a slot.
    menu.isHost = 0;
    // 255 means that this machine holds no slot.
    menu.mySlot = 255;
    menu.slotPlayer[0] = 0;
    gOurCallback.hostPlayerId = id(1);
    peerSend(1, Msg(kMsgGameStart, 200).i16(1).i16(7).pad(12).v);
    take(1);
    // Guards the back() on the next line, which needs at least one entry.
    ASSERT_FALSE(menu.chatLines.empty());
    EXPECT_EQ(menu.chatLines.back().first, "The game has started with out you.");
    EXPECT_EQ(gLobbyState, 1) << "not starting";
    // A machine that is not part of the game must not answer, or the host would count it among the
    // joiners.
    EXPECT_TRUE(received(1, kMsgStartAnswer).empty());
}

}  // namespace
