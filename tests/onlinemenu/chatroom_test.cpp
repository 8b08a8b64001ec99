// The chat room on the headless game screen with the generated data set: the chat commands
// typed into its entry line, the conversation list's cutting and limits, and the whole room
// in a channel of the test lobby server with two other players on their own network
// objects (the lines both ways in their colours, a whisper, the ratings, leaving).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "media/soundmanager.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/chatroom.h"
#include "multiplayer/remoteplay.h"
#include "net/netimp.h"
#include "tests/onlinemenu/lobbyrig.h"
#include "tests/session/menus/menuscript.h"
#include "tests/support/testpaths.h"
#include "tests/ui/screenfixture.h"
#include "tools/lobbyserver/accounts.h"
#include "ui/button.h"
#include "ui/gamescreen.h"
#include "ui/textentry.h"
#include "world/gamestate.h"

namespace {

using History = std::vector<std::pair<std::string, int16_t>>;

uint16_t red() { return PixelFromRgb(255, 0, 0); }
uint16_t cyan() { return PixelFromRgb(0, 255, 255); }

class ChatRoomTest : public ScreenUiTest {
protected:
    void SetUp() override {
        ScreenUiTest::SetUp();
        std::ifstream res(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/qel2.res", std::ios::binary);
        scratch->write("qel2.res", std::string(std::istreambuf_iterator<char>(res), {}));
        ASSERT_EQ(InitResources(), kResourceOk);
        startScreen();
        StopServiceThread();
        inputRemoveBackgroundProcess(SoundService);
        gSettings.load();
        oldNet = theNet;
        theNet = nullptr;
        oldState = gGameState;
        GetRemotePlay()->playerName = "Ann";
    }
    void TearDown() override {
        RMT_ClosePort(kCloseProgram);
        theNet = oldNet;
        RemotePlayState& rp = *GetRemotePlay();
        rp.playerName.clear();
        rp.password.clear();
        rp.players.clear();
        rp.chatHistory.clear();
        rp.lobbies.clear();
        rp.servers.clear();
        rp.lobby = 0;
        rp.chosenServer = 0;
        RMT_SetChatScreen(nullptr);
        gGameState = oldState;
        gConnectionKind = 0;
        gSoundManager.stopAll();
        ScreenUiTest::TearDown();
    }
    /** Each character, then Enter, as the player types them into the room. */
    static void type(TChatMenu& room, const std::string& text) {
        for (char c : text) ChatRoomHandleCode(room, int32_t(c));
        ChatRoomHandleCode(room, kKeyEnter);
    }
    static void addPlayer(const char* name, int32_t id) {
        tPlayer p;
        p.fName = iString(name);
        p.fId = id;
        GetRemotePlay()->players.push_back(p);
    }
    static History history() { return GetRemotePlay()->chatHistory; }
    tNet* oldNet = nullptr;
    int32_t oldState = 0;
};

TEST_F(ChatRoomTest, TheCommandsAnswerInTheConversation) {
    const uint16_t blue = gColorBlue, white = gColorWhite;
    const std::vector<std::string> help = ChatHelpLines();
    ASSERT_FALSE(help.empty()) << "the chat help is in the data set";
    History helpLines;
    // One entry a line; a line longer than a row goes in pieces of 48.
    for (const std::string& line : help)
        for (size_t at = 0; at == 0 || at < line.size(); at += line.size() > 49 ? 48 : line.size() + 1)
            helpLines.emplace_back(line.size() > 49 ? line.substr(at, 48) : line, int16_t(white));
    struct Case {
        const char* typed;
        History before;  ///< the conversation when the line is typed
        History after;
    } cases[] = {
        // The colour is accepted and changes nothing.
        {"/set color 10 20 30", {{"old", 1}}, {{"old", 1}}},
        // A limit of 0 is raised to 1: the newest line stays.
        {"/set history 0", {{"a", 1}, {"b", 2}, {"c", 3}}, {{"c", 3}}},
        {"/clear", {{"a", 1}, {"b", 2}}, {}},
        // A whisper without a text is not a whisper.
        {"/w Bob", {}, {{"/w Bob", int16_t(red())}, {"Unknown chat command. Try /?", int16_t(red())}}},
        // With several words the whole rest goes; the room shows it in blue.
        {"/w bob meet me  at noon", {}, {{"meet me  at noon", int16_t(blue)}}},
        {"/w Cat hi", {}, {{"No user by that name.", int16_t(red())}}},
        // A ping of 9 reaches the room as 5, and the room has no ping.
        {"/ping 9", {}, {{"/ping 9", int16_t(red())}, {"Unknown chat command. Try /?", int16_t(red())}}},
        {"/version", {}, {{"Client Ver: 11c Net Ver: 9d", int16_t(red())}}},
        {"/?", {}, helpLines},
        {"/dance", {}, {{"/dance", int16_t(red())}, {"Unknown chat command. Try /?", int16_t(red())}}},
        // A line without a slash goes to the channel (none here), never into the list.
        {"hello /?", {}, {}},
    };
    addPlayer("Ann", 1);
    addPlayer("Bob", 2);
    for (const Case& c : cases) {
        TChatMenu room;
        BuildChatRoom(room);
        GetRemotePlay()->chatHistory = c.before;
        room.chatList.fillRows();
        ChatRoomHandleCode(room, kInputNone);  // the entry line is edited from the start
        ASSERT_TRUE(room.editing) << c.typed;
        type(room, c.typed);
        EXPECT_EQ(history(), c.after) << c.typed;
        EXPECT_STREQ(room.entry, "") << c.typed;
        EXPECT_TRUE(room.editing) << "editing resumes: " << c.typed;
        ASSERT_NE(room.field, nullptr);
        EXPECT_EQ(room.field->text(), "") << c.typed;
        RMT_SetChatScreen(nullptr);
    }
}

TEST_F(ChatRoomTest, LongTextsAreCutAndTheOldestEntriesGo) {
    TChatMenu room;
    BuildChatRoom(room);
    room.chatList.addText(std::string(100, 'x').c_str(), 7);
    History h = history();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].first.size(), 48u);
    EXPECT_EQ(h[1].first.size(), 48u);
    EXPECT_EQ(h[2].first, "xxxx");
    EXPECT_EQ(h[2].second, 7);
    room.chatList.addText(std::string(49, 'y').c_str(), 8);
    EXPECT_EQ(history().back().first.size(), 49u) << "a text of one row stays whole";
    for (int i = 0; i < 96; ++i) room.chatList.addText(std::to_string(i).c_str(), 1);
    EXPECT_EQ(history().size(), 100u);
    EXPECT_EQ(history().front().first.size(), 48u);
    room.chatList.addText("the 101st", 1);
    ASSERT_EQ(history().size(), 100u);
    EXPECT_EQ(history().front().first.size(), 48u) << "the first piece went";
    EXPECT_EQ(history().back().first, "the 101st");
    // The list shows its end.
    const auto& rows = room.chatList.rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_STREQ(rows[rows.size() - 1].first.text.text(), "the 101st");
    EXPECT_EQ(room.chatList.firstRow(), 100 - int32_t(rows.size()));
    room.chatList.setMaxLines(10);
    EXPECT_EQ(history().size(), 10u) << "a smaller limit drops the oldest at once";
    EXPECT_EQ(history().back().first, "the 101st");
    ChatRoomHandleCode(room, kKeyHome);
    EXPECT_EQ(room.chatList.firstRow(), 0);
    ChatRoomHandleCode(room, kKeyEnd);
    EXPECT_EQ(room.chatList.firstRow(), std::max(0, 10 - int32_t(rows.size())));
}

TEST_F(ChatRoomTest, WithoutAChannelThereIsNoRoom) {
    GetRemotePlay()->lobby = 0;
    EXPECT_FALSE(RunChatRoom());
    EXPECT_EQ(gChatRoom, nullptr);
}

/** The test lobby server on instance 0 of an in-memory network; the game (Ann) on 1; Bob
 *  and Cat, two other players of the channel, on 2 and 3 driven through their network
 *  objects. Ann opens the channel "talk" and the others join it. */
class ChatRoomChannelTest : public ChatRoomTest {
protected:
    void SetUp() override {
        ChatRoomTest::SetUp();
        if (HasFatalFailure()) return;
        rig = std::make_unique<LobbyRig>(scratch->path() + "/accounts", 2);
        ASSERT_TRUE(rig->started());
        // Ann is new (provisional); Bob has ended ten games.
        for (const char* name : {"Ann", "Bob", "Cat"}) {
            const bool bob = std::string(name) == "Bob";
            LobbyAccount a;
            a.name = name;
            a.digest = LobbyDigestPassword("pw");
            a.text = bob ? "6-3-1-1650" : "0-0-0-0";
            a.begun = a.ended = bob ? 10 : 0;
            rig->accounts().add(a);
        }
        theNet = &rig->game();
        gConnectionKind = kConnectIP;
        RemotePlayState& rp = *GetRemotePlay();
        rp.password = "pw";
        gSettings.setText(kSettingRootServer, LobbyRig::rootAddress());
        RMT_InitNetwork();
        ASSERT_EQ(ConnectExt(kConnectIP), 0);
        ASSERT_FALSE(rp.servers.empty());
        rp.chosenServer = 0;
        ASSERT_TRUE(RMT_ConnectServer());
        ASSERT_EQ(RMT_CreateChannel("talk", ""), 0);
        RMT_GetAvailableChatChannels();
        for (int i : {kBob, kCat}) {
            tNetImp& n = rig->client(i);
            n.mSetPlayerInfo(iString(i == kBob ? "Bob" : "Cat"), iString("pw"));
            std::vector<iString> servers;
            ASSERT_EQ(n.mEnumerateServers(&servers, iString(LobbyRig::rootAddress())), 0);
            ASSERT_EQ(n.mConnectServer(iString("Root Server"), iString()), 0);
            std::vector<tSession*> lobbies;
            ASSERT_EQ(n.mEnumerateLobbies(0, &lobbies, 1), 0);
            ASSERT_EQ(lobbies.size(), 1u);
            const int32_t handle = lobbies[0]->fHandle;
            for (tSession* c : lobbies) delete c;
            ASSERT_EQ(n.mJoinLobby(handle, 0, iString()), 0);
        }
        rig->client(kBob).mGetCurrentSessionId(int32_t(kSessionLobby), &bobChannel);
    }
    void TearDown() override {
        RMT_ClosePort(kCloseProgram);
        theNet = nullptr;
        rig.reset();
        ChatRoomTest::TearDown();
    }
    /** Bob's kind-1 lines received so far (text and colour) into bobHeard, Cat's into
     *  catHeard. */
    void receiveOthers() {
        for (int i : {kBob, kCat}) {
            uint8_t buffer[tNetImp::kMaxUserData];
            int32_t kind = -1, session = 0, to = 0, from = 0, length = 0;
            while (rig->client(i).mReceive(&kind, &session, &to, &from, buffer, int32_t(sizeof buffer), &length) == 0 &&
                   length > 0) {
                if (kind != 1) continue;
                const std::string text(reinterpret_cast<const char*>(buffer));
                (i == kBob ? bobHeard : catHeard).emplace_back(text, RMT_ChatColourOf(buffer, length));
            }
        }
    }
    /** A script step that services the others and waits until the condition holds. */
    MenuScript::Step until(std::function<bool()> done) {
        return [this, done] {
            rig->serviceOthers();
            receiveOthers();
            return done();
        };
    }
    static bool heard(const History& h, const std::string& text, int16_t colour) {
        for (const auto& line : h)
            if (line.first == text && line.second == colour) return true;
        return false;
    }
    void bobSays(const char* text, int16_t colour) {
        std::vector<uint8_t> line(text, text + std::strlen(text) + 1);
        line.push_back(uint8_t(colour));
        line.push_back(uint8_t(uint16_t(colour) >> 8));
        tNetImp& bob = rig->client(kBob);
        ASSERT_EQ(bob.mSend(1, 2, bobChannel, 0, bob.mGetMyPlayerId(), line.data(), int32_t(line.size())), 0);
    }
    static constexpr int kBob = 0, kCat = 1;
    std::unique_ptr<LobbyRig> rig;
    int32_t bobChannel = 0;
    History bobHeard, catHeard;
};

MenuScript::Step typed(const std::string& text) {
    std::vector<int32_t> codes(text.begin(), text.end());
    codes.push_back(kKeyEnter);
    return MenuScript::push(codes);
}

TEST_F(ChatRoomChannelTest, LinesWhispersAndRatingsPassThroughTheChannel) {
    const int16_t green = int16_t(gColorGreen), yellow = int16_t(gColorYellow), blue = int16_t(gColorBlue);
    std::string title;
    std::vector<std::pair<std::string, uint16_t>> ratings;
    bool ran = false;
    {
        MenuScript script(
            {until([] { return gChatRoom && GetRemotePlay()->players.size() == 3; }),
             MenuScript::run([&] {
                 title = gChatRoom->playerList.title();
                 for (const ScrollRow& r : gChatRoom->playerList.rows())
                     if (std::string(r.first.text.text()) != " ")
                         ratings.emplace_back(std::string(r.first.text.text()) + " " + r.second.text.text(),
                                              r.second.normalColour);
                 bobSays("Bob: hi all", green);
             }),
             until([=] { return heard(GetRemotePlay()->chatHistory, "Bob: hi all", green); }),
             // The own line goes out in yellow and comes back from the server.
             typed("hello there"), until([&] { return heard(GetRemotePlay()->chatHistory, "Ann: hello there", yellow); }),
             until([&] { return heard(bobHeard, "Ann: hello there", yellow) && heard(catHeard, "Ann: hello there", yellow); }),
             // The whisper: shown here in blue, heard by Bob only.
             typed("/w Bob just you"), until([&] { return heard(bobHeard, "Ann: just you", blue); }),
             typed("last"), until([&] { return heard(catHeard, "Ann: last", yellow); }),
             MenuScript::run([&] {
                 EXPECT_TRUE(heard(GetRemotePlay()->chatHistory, "just you", blue));
                 EXPECT_FALSE(heard(catHeard, "Ann: just you", blue)) << "a whisper reaches its player only";
                 EXPECT_FALSE(heard(GetRemotePlay()->chatHistory, "Ann: just you", blue));
             }),
             MenuScript::push({kOnlineCodeBase + kChatRoomExit})});
        ran = RunChatRoom();
        EXPECT_TRUE(script.finished());
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(title, "talk");
    ASSERT_EQ(ratings.size(), 3u);
    std::sort(ratings.begin(), ratings.end());
    EXPECT_EQ(ratings[0].first, "Ann 1000");
    EXPECT_EQ(ratings[0].second, cyan()) << "a new account's provisional rating";
    EXPECT_EQ(ratings[1].first, "Bob 1650");
    EXPECT_EQ(ratings[1].second, gColorBlue);
    EXPECT_EQ(ratings[2].first, "Cat 1000");
    // Leaving closed the room's depth: the channel left, the conversation emptied, the
    // server kept.
    const RemotePlayState& rp = *GetRemotePlay();
    EXPECT_EQ(gChatRoom, nullptr);
    EXPECT_EQ(rp.lobby, 0);
    EXPECT_TRUE(rp.chatHistory.empty());
    EXPECT_EQ(rp.serverConnected, 1);
    EXPECT_EQ(rp.chatScreen, nullptr);
}

TEST_F(ChatRoomChannelTest, AChangedGameStateEndsTheRoom) {
    bool ran = false;
    {
        MenuScript script({until([] { return gChatRoom && gGameState == kGameStateChatRoom; }),
                           MenuScript::run([] { gGameState = kGameStateLeaving; })});
        ran = RunChatRoom();
        EXPECT_TRUE(script.finished());
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(GetRemotePlay()->lobby, 0);
}

}  // namespace
