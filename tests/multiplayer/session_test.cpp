// Session control: the close depths, the status ring, the account answer, and a player who
// times out in a running game.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "multiplayer/setuproom.h"
#include "net/ipxtransport.h"
#include "net/netstatus.h"
#include "platform/sysmsgbox.h"
#include "tests/multiplayer/mpkit.h"
#include "world/teams.h"

namespace {

// Takes the connection through its life: start the library, enable a transport, connect, open a
// room, lose a player, and close again. CloseTest and RoomTest put a tNetImp of their own into
// theNet, so the RMT functions run on an in-memory network. Results are read from gOurCallback,
// which outlives each test, so the teardowns clear what they used and restore theNet before
// destroying the object it pointed to. Message boxes are caught by a hook and their texts kept in
// gBoxTexts.
std::vector<std::string> gBoxTexts;
void recordBox(const char*, const char* text) { gBoxTexts.emplace_back(text); }

/** This machine alone, on an in-memory network with the game's transports. */
class CloseTest : public testing::Test {
protected:
    // The virtual clock is switched on before the network object is created, so no part of the
    // object's life runs on real time.
    void SetUp() override {
        sysClockSetVirtual(true, 1000);
        tNetOptions o;
        o.net = &network.host(hostIp(0));
        o.volumeSerial = 0x4242;
        o.randomSeed = 5;
        o.inlineTransports = true;
        net = std::make_unique<tNetImp>(o);
        saved = theNet;
        theNet = net.get();
        const std::string defaults = DefaultSettingsText();
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
        gSettings.setText(kSettingPlayerName, "Ann");
    }
    void TearDown() override {
        // Closing comes first, while theNet still points to this fixture's object. The pointer is
        // then put back before that object is destroyed.
        RMT_ClosePort(kCloseProgram);
        gOurCallback.playerName.clear();
        theNet = saved;
        net.reset();
        sysClockSetVirtual(false);
    }
    // Declared before net, so it is destroyed after it: the options given to net hold a pointer to
    // one of its hosts.
    SysMemoryNetwork network;
    std::unique_ptr<tNetImp> net;
    tNet* saved = nullptr;
};

// Each depth undoes one more layer, so the steps run in the order library, transport, server,
// session, and are then closed from the inside out.
TEST_F(CloseTest, TheThreeDepthsCloseTheRoomTheLinkAndTheLibrary) {
    RemotePlayState& rp = gOurCallback;
    RMT_InitNetwork();
    EXPECT_EQ(rp.networkStarted, 1);
    EXPECT_EQ(gNetworkStarted, 1);
    EXPECT_EQ(rp.playerName, "Ann") << "taken from the settings";
    EXPECT_TRUE(rp.hasIPX);
    EXPECT_EQ(RMT_Connect(kConnectIPX), kNetOk);
    EXPECT_EQ(rp.transportEnabled, 1);
    EXPECT_TRUE(RMT_ConnectServer()) << "the local network needs no server";
    EXPECT_EQ(rp.linkUp, 1);
    ASSERT_EQ(theNet->mCreateSession(iString("room"), 0x20000000, iString(""), 6, nullptr, 0), kNetOk);
    rp.myPlayerId = theNet->mGetMyPlayerId();
    theNet->mGetCurrentSessionId(0x20000000, &rp.session);
    // A marker, so that the single space found later proves the status texts were wiped along with
    // the room.
    rp.callback.statusTexts[3] = "busy";
    RMT_ClosePort(kCloseRoom);
    int32_t handle = 0;
    EXPECT_EQ(theNet->mGetCurrentSessionId(0x20000000, &handle), kNetNoSession) << "the room was left";
    EXPECT_EQ(rp.myPlayerId, kNoPlayer);
    EXPECT_EQ(rp.callback.statusTexts[3], " ");
    EXPECT_NE(net->activeTransport(), nullptr) << "700 keeps the link";
    EXPECT_EQ(rp.transportEnabled, 1);
    RMT_ClosePort(kCloseLink);
    EXPECT_EQ(net->activeTransport(), nullptr);
    EXPECT_EQ(rp.transportEnabled, 0);
    EXPECT_EQ(rp.linkUp, 0);
    EXPECT_EQ(rp.networkStarted, 1) << "701 keeps the library";
    RMT_ClosePort(kCloseProgram);
    EXPECT_EQ(rp.networkStarted, 0);
    EXPECT_EQ(gNetworkStarted, 0);
    // A full close must leave a state from which the library can be started again.
    RMT_InitNetwork();
    EXPECT_EQ(rp.networkStarted, 1) << "started again";
}

TEST_F(CloseTest, EnablingFailsWithItsErrorAndAModemNeedsANumber) {
    RemotePlayState& rp = gOurCallback;
    RMT_InitNetwork();
    EXPECT_EQ(ConnectExt(9, "Telegraph"), kNetUnknownTransport);
    EXPECT_EQ(rp.transportEnabled, 0);
    gBoxTexts.clear();
    sysSetMessageBoxHook(recordBox);
    rp.connectMode = kConnectModem;
    // The list and the chosen index are valid here, which leaves the empty phone number as the
    // reason for the failure.
    rp.servers = {"line 1"};
    rp.chosenServer = 0;
    rp.phoneNumber.clear();
    EXPECT_FALSE(RMT_ConnectServer());
    sysSetMessageBoxHook(nullptr);
    EXPECT_EQ(gBoxTexts, std::vector<std::string>{"Please enter a phone number."});
    EXPECT_EQ(rp.serverConnected, 0);
    rp.connectMode = kConnectIP;
    rp.chosenServer = 4;
    EXPECT_FALSE(RMT_ConnectServer()) << "an index outside the list";
    // Index 0 is inside the list, yet the answer is still false. The flags checked next are up all
    // the same, so they do not tell that a server answered.
    rp.chosenServer = 0;
    EXPECT_FALSE(RMT_ConnectServer()) << "no server to connect to yet";
    // Over "IP" the flags are set whatever the answer: the logon that follows finds out.
    EXPECT_EQ(rp.serverConnected, 1);
    EXPECT_EQ(rp.linkUp, 1);
}

// Ten entries take eleven codes: the last, 5200, lands in entry 0 over the first, and statusIndex
// stops at 1, the next entry to write. Entry 1 still holds the text of 5303 and entry 9 that of
// 5311.
TEST(StatusRing, ElevenStatusWordsKeepTheLastTenAndAnUnknownAccountIsAnswered) {
    tOurCallback& cb = gOurCallback.callback;
    const int32_t codes[] = {5202, 5303, 5304, 5305, 5306, 5307, 5308, 5309, 5310, 5311, 5200};
    for (int32_t c : codes) cb.mOnConnectionStatus(c);
    EXPECT_EQ(cb.statusTexts[0], "connected") << "the oldest was overwritten";
    EXPECT_EQ(cb.statusTexts[1], "dial tone");
    EXPECT_EQ(cb.statusTexts[9], "ringing");
    EXPECT_EQ(cb.statusIndex, 1);
    EXPECT_TRUE(cb.statusChanged);
    // The answer to 6001 depends on this flag alone: 6101 when it is 0, 6100 when it is 1.
    gOurCallback.createAccount = 0;
    EXPECT_EQ(cb.connectionStatus(6001), 6101);
    gOurCallback.createAccount = 1;
    EXPECT_EQ(cb.connectionStatus(6001), 6100);
    EXPECT_EQ(cb.statusIndex, 1) << "6001 leaves the ring alone";
}

using LeaveTest = MpKit;

TEST_F(LeaveTest, APlayerWhoTimesOutIsDroppedOnceWithOneText) {
    gBoxTexts.clear();
    sysSetMessageBoxHook(recordBox);
    (*h)[0].mSetCallback(&gOurCallback.callback);
    h->running[2] = false;  // blue's machine falls silent
    // Keeps this machine's game polling while the harness runs; without it the timeout would not
    // be acted on.
    h->extraService = [] { RMT_Poll(); };
    h->run(60000, 20);
    // His other peer announces it as well, as its game does.
    peerSend(1, Msg(kMsgSlotRelease, 2).i16(0).v, 0);
    h->run(200, 20);
    h->extraService = nullptr;
    sysSetMessageBoxHook(nullptr);
    EXPECT_EQ(gBoxTexts, std::vector<std::string>{"Blue Team does not respond. Terminating Connection."});
    EXPECT_EQ(gTeams[2].kind, kTeamEliminated);
    EXPECT_EQ(gOurCallback.teamPlayerIds[2], kNoPlayer) << "free for the draw vote";
    EXPECT_EQ(gOurCallback.teamPlayerIds[1], id(1));
    EXPECT_EQ(gTeams[1].kind, kTeamRemoteHuman);
}

}  // namespace

namespace {

class RoomTest : public testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<NetHarness>(2);
        saved = theNet;
        theNet = &(*h)[0];
        // Set by hand, because this fixture builds its network object itself and does not go
        // through RMT_InitNetwork.
        gOurCallback.networkStarted = 1;
        RMT_SetSetupMenu(&menu);
        menu.gameName = "Duel";
        menu.myId = 77;
    }
    void TearDown() override {
        // The menu is a member of the fixture, so the global pointer to it has to go before the
        // fixture does.
        RMT_SetSetupMenu(nullptr);
        RemotePlayState& rp = gOurCallback;
        rp.players.clear();
        rp.sessions.clear();
        rp.session = 0;
        rp.myPlayerId = rp.hostPlayerId = kNoPlayer;
        rp.teamPlayerIds.fill(kNoPlayer);
        rp.networkStarted = 0;
        theNet = saved;
        h.reset();
    }
    std::unique_ptr<NetHarness> h;
    tNet* saved = nullptr;
    MultiSetupMenu menu;
};

TEST_F(RoomTest, TheHostCreatesTheGameSessionTakesItsSlotAndOthersFindIt) {
    ASSERT_TRUE(RMT_CreateSession(2));
    RemotePlayState& rp = gOurCallback;
    EXPECT_NE(rp.session, 0);
    EXPECT_EQ(rp.myPlayerId, (*h)[0].mGetMyPlayerId());
    EXPECT_EQ(rp.hostPlayerId, rp.myPlayerId);
    EXPECT_EQ(rp.teamPlayerIds[2], rp.myPlayerId);
    EXPECT_EQ(menu.announced, 1);
    // Even the host asks for his slot by message. It comes back to this machine, and the id in its
    // header is the wanted slot, 2.
    int32_t kind = -1;
    ASSERT_TRUE(RMT_ReceiveMessage(&kind)) << "the slot request reached the host, this machine";
    EXPECT_EQ(gInMessage[0], kMsgSlotRequest);
    EXPECT_EQ(gInMessage[1], 2);
    // The enumeration hands over sessions that the caller must delete, so each new attempt first
    // frees those of the last one.
    std::vector<tSession*> found;
    h->runUntil([&] {
        for (tSession* s : found) delete s;
        found.clear();
        (*h)[1].mEnumerateSessions(0, &found, 0);
        return !found.empty();
    }, 10000);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0]->fName.text(), "Duel");
    EXPECT_EQ(found[0]->fDataLength, MultiSetupMenu::kSettingsBytes) << "described by the settings block";
    for (tSession* s : found) delete s;
}

TEST_F(RoomTest, AGameOfTheOnlineServiceCarriesItsHostsRatingAndReliability) {
    // Little-endian. The top byte is widened to unsigned before the shift, so a value of 128 or
    // more does not shift into a sign bit.
    auto i32 = [](const uint8_t* b) { return int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24); };
    auto f32 = [&](const uint8_t* b) {
        const uint32_t bits = uint32_t(i32(b));
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    // Reliability is games ended over games begun: 6 / 8 = 0.75. With 6 ended games the rating
    // counts as it stands; with 2 it is a sum, and 2100 / 2 = 1050.
    struct Case {
        int32_t connection;
        const char* account;
        int32_t begun, ended;
        int32_t rating;
        float reliability;
    } cases[] = {
        {kConnectIP, "3-1-1-1650", 8, 6, 1650, 0.75f},  // past the provisional games
        {kConnectIP, "1-1-0-2100", 2, 2, 1050, 1.0f},   // provisional: the sum over two games
        {kConnectIP, "", 0, 0, 1000, 1.0f},             // a new account, no game begun
        {kConnectIPX, "3-1-1-1650", 8, 6, 0, 0.0f},     // outside the service
    };
    const int32_t kept = gConnectionKind;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        gConnectionKind = c.connection;
        tNetImp& n = (*h)[0];
        // The account is written straight into the network object's player before the room is
        // created, since creating it is what fills in the settings block.
        n.fPlayer->fInfo = iString(c.account);
        n.fPlayer->fInfoA = c.begun;
        n.fPlayer->fInfoB = c.ended;
        // A pattern other than zero, so the zeros expected outside the service must really have
        // been written.
        menu.settings.fill(0xAA);
        ASSERT_TRUE(RMT_CreateSession(0));
        EXPECT_EQ(i32(&menu.settings[SetupBlock::kHostRating]), c.rating);
        EXPECT_FLOAT_EQ(f32(&menu.settings[SetupBlock::kHostReliability]), c.reliability);
        // Leaves the room, so that the next case can create its own.
        RMT_ClosePort(kCloseRoom);
    }
    gConnectionKind = kept;
}

}  // namespace
