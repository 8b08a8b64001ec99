// The chat menu, headless with scripted input codes: sending to the toggled remote teams,
// the toggles and their memory, resigning, the draw request, the time-out and the game
// kept running while it is open.
#include <gtest/gtest.h>

#include "VRK/button.h"
#include "VRK/input.h"
#include "platform/sysmsgbox.h"
#include "tests/fakes/gamescreen_fake.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/turnsync.h"
#include "tests/fakes/session_fake.h"
#include "tests/support/recordedgame.h"
#include "tests/ui/uifixture.h"
#include "session/rules/objectives.h"
#include "ui/chatmenu.h"
#include "ui/controlpanel.h"
#include "ui/messagelog.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"

namespace {

class ChatMenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addPicture(kChatMenuPicture, SolidPicture(420, 170, '2'));
        for (int id = 1210; id <= 1229; ++id) addImage(id, SolidPicture(60, 14, id % 2 ? '4' : '3'));
        openResources();
        // Red plays here; green, gray and yellow are remote, blue a computer.
        const uint8_t kinds[kChatTeams] = {kTeamLocalHuman, kTeamRemoteHuman, kTeamComputer, kTeamRemoteHuman,
                                           kTeamRemoteHuman, kTeamNone};
        for (int team = 0; team < kChatTeams; ++team) gTeams[team].kind = kinds[team];
        for (uint8_t& r : gChatRecipients) r = 0;
        gLocalTeam = 0;
        gRemotePlay = 1;
        gGameState = kGameStateTurnInPlay;
        gFakeSessionCalls.clear();
        gFakeScreenCalls.clear();
        ResetOutcome();
        gFakeTimerExpired = false;
        gFakeBackgroundTick = nullptr;
        ClearMessageLog();
        inputFlush();
    }
    void TearDown() override {
        RMT_SetSyncInput(nullptr);
        sysScriptMessageBoxAnswer(-1);
        gFakeBackgroundTick = nullptr;
        gRemotePlay = 0;
        ClearMessageLog();
        UiTest::TearDown();
    }
    /** Queues the codes, then runs the menu for red. */
    static void run(const std::vector<int32_t>& codes) {
        for (int32_t code : codes) inputPushCode(code);
        RunChatMenu(0);
    }
    static std::vector<std::string> logged() {
        std::vector<std::string> texts;
        for (ListNode* n = gMessageLogs[0].head(); n; n = n->nextNode())
            texts.push_back(n->item.as<MessageLogEntry>()->text);
        return texts;
    }
    /** The chat lines sent, as "<sender team> <player> <text>". */
    std::vector<std::string> chats() {
        std::vector<std::string> lines;
        for (const RecordingNet::Message& m : fGame.net().sent) {
            if (m.type() != kMsgChat) continue;
            const std::vector<uint8_t> text = m.payload();
            lines.push_back(std::to_string(m.id()) + " " + std::to_string(m.to) + " " +
                            std::string(text.begin(), std::find(text.begin(), text.end(), 0)));
        }
        return lines;
    }
    using Calls = std::vector<std::string>;
    RecordedNetworkGame fGame;
};

TEST_F(ChatMenuTest, SendGoesToEachToggledTeamAndIsLoggedOnce) {
    gChatRecipients[1] = gChatRecipients[3] = 1;
    run({'h', 'i', kChatCodeSend});
    // To the players of green (2) and gray (4).
    EXPECT_EQ(chats(), (Calls{"0 2 hi", "0 4 hi"}));
    EXPECT_EQ(logged(), Calls{"hi"});
    EXPECT_EQ(gMessageLogs[0].head()->item.as<MessageLogEntry>()->soundId, kLogSoundChat);
    const uint8_t remembered[kChatTeams] = {0, 1, 0, 1, 0, 0};
    EXPECT_TRUE(std::equal(gChatRecipients, gChatRecipients + kChatTeams, remembered));
}

TEST_F(ChatMenuTest, WithNoToggleDownTheLineIsOnlyLogged) {
    run({'o', 'k', kChatCodeSend});
    EXPECT_TRUE(fGame.net().sent.empty());
    EXPECT_EQ(logged(), Calls{"ok"});
}

TEST_F(ChatMenuTest, OnlyRemoteTeamsHaveLiveTogglesPresetFromTheLastSend) {
    gChatRecipients[2] = 1;  // a computer team: never down
    {
        ChatMenu menu(0);
        for (int team = 0; team < kChatTeams; ++team) {
            const bool remote = gTeams[team].kind == kTeamRemoteHuman;
            ASSERT_NE(menu.teamToggle(team), nullptr);
            EXPECT_EQ(menu.teamToggle(team)->releaseCode(), remote ? kChatCodeFirstTeam + team : -1) << team;
            EXPECT_EQ(menu.teamToggle(team)->flags(), remote ? 1u : 0u) << team;
            EXPECT_FALSE(menu.toggleDown(team)) << team;
        }
        EXPECT_TRUE(menu.handleKey('y'));
        buttonSetDown(menu.teamToggle(4)->libraryId(), 1, 0);  // the player clicks yellow's toggle
        EXPECT_TRUE(menu.handleKey(kChatCodeFirstTeam + 4));
        EXPECT_TRUE(menu.handleKey(kChatCodeSend));
        EXPECT_TRUE(menu.closed());
    }
    EXPECT_EQ(chats(), Calls{"0 5 y"}) << "to yellow's player";
    ChatMenu again(0);
    EXPECT_TRUE(again.toggleDown(4)) << "preset from the last Send";
    EXPECT_FALSE(again.toggleDown(1));
}

TEST_F(ChatMenuTest, AConfirmedResignationLeavesAndLosesTheGame) {
    sysScriptMessageBoxAnswer(0);
    run({kChatCodeResign, kChatCodeCancel});  // not confirmed: the menu stays until Cancel
    EXPECT_TRUE(fGame.net().sent.empty());
    EXPECT_EQ(gOutcome, kOutcomeInPlay);
    sysScriptMessageBoxAnswer(1);
    RMT_SetSyncInput([] { return int32_t(kKeyEsc); });  // no answer waited for
    run({kChatCodeResign});
    // Red leaves the game resigning (its first leave).
    ASSERT_EQ(fGame.net().count(kMsgLeaveGame), 1);
    const RecordingNet::Message& leave = fGame.net().sent.back();
    EXPECT_EQ(leave.type(), kMsgLeaveGame);
    EXPECT_EQ(leave.id(), 0);
    EXPECT_EQ(leave.u8(0), 1);
    EXPECT_EQ(leave.u8(1), 1);
    EXPECT_EQ(gOutcome, kOutcomeLost);
    EXPECT_EQ(gOutcomeTick, 0u);  // lost at once: the game-over check ends it
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

TEST_F(ChatMenuTest, ResignAndDrawOutsideANetworkGameOnlyClose) {
    gRemotePlay = 0;
    sysScriptMessageBoxAnswer(1);
    run({kChatCodeDraw});
    run({kChatCodeResign});
    EXPECT_TRUE(fGame.net().sent.empty());
    EXPECT_EQ(gOutcome, kOutcomeInPlay);
    gRemotePlay = 1;
    run({kChatCodeDraw});
    // The request to the others, and red's own vote to the host.
    EXPECT_EQ(fGame.net().types(), (std::vector<int>{kMsgDrawRequest, kMsgDrawYes}));
}

TEST_F(ChatMenuTest, ATimeOutClosesTheMenuAfterAFullTickEachPass) {
    gFakeTimerExpired = true;
    run({'x'});
    EXPECT_TRUE(fGame.net().sent.empty());
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(gFakeSessionCalls, (Calls{"pause", "tick 1 1", "resume"}));
    EXPECT_EQ(gFakeScreenCalls, Calls{"tick"}) << "the closing game tick";
}

TEST_F(ChatMenuTest, ThePanelIsOffWhileTheMenuRuns) {
    gRemotePlay = 0;  // the full tick runs in every game
    gControlPanel.buttonsEnabled = 1;
    std::vector<int> seen;
    gFakeBackgroundTick = [&seen] { seen.push_back(gControlPanel.buttonsEnabled); };
    run({'a', kChatCodeCancel});
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
    gControlPanel.buttonsEnabled = 0;
}

TEST_F(ChatMenuTest, ThePauseKeyPausesAnUnpausedGame) {
    ChatMenu menu(0);
    gGamePaused = 1;
    menu.handleKey(kChatCodePause);
    gGamePaused = 0;
    menu.handleKey(kChatCodePause);
    EXPECT_EQ(gFakeSessionCalls, Calls{"pausegame 0"});
    EXPECT_FALSE(menu.closed());
}

}  // namespace
