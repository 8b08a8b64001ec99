// The set-up menus' one loop on the headless game screen: hot keys, handler rows with the
// button number, a held button sounding once, codes for the menu's own keys, a filter that
// takes codes first, the per-pass hook, and the set-up room closing the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VRK/button.h"
#include "VRK/input.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "platform/sysinput.h"
#include "session/menus/menuloop.h"
#include "tests/session/menus/menufixture.h"

namespace {

constexpr int32_t kSoundA = 3231;
constexpr int32_t kSoundB = 3240;
constexpr int32_t kImage = 827;

class MenuLoopTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Starts with an empty queue, so queuedSounds counts only what the test itself causes.
        gSoundManager.stopAll();
        gLobbyState = 0;
    }
    void TearDown() override {
        gLobbyState = 0;
        MenuTest::TearDown();
    }
    /** Two buttons: 0 a hot area (Esc cancels), 1 an image button (Enter accepts); every
     *  handled code is recorded as "n". */
    void makeMenu() {
        CreateMenuButton(menu, 0, MenuButtonLook{100, 100, 199, 149, -1, nullptr, kSoundA});
        // Right and bottom are left at 0 here, so a test that clicks this button asks getRect for
        // its place.
        CreateMenuButton(menu, 1, MenuButtonLook{300, 300, 0, 0, kImage, "Start", kSoundB});
        menu.addRow(kMenuCodeBase + 0, kMenuKeyEsc, [this](int32_t n) {
            handled.push_back(n);
            MenuCancel(menu);
        });
        // The handler gets the button number whichever way the row was reached: code 1001 and
        // Enter both record 1.
        menu.addRow(kMenuCodeBase + 1, kMenuKeyEnter, [this](int32_t n) {
            handled.push_back(n);
            MenuAccept(menu);
        });
    }
    MenuRecord menu;
    std::vector<int32_t> handled;
};

// The codes to push, the result RunMenuLoop must return and the button numbers its handlers must
// record, in order.
struct KeyCase {
    std::vector<int32_t> codes;
    bool accepted;
    std::vector<int32_t> handled;
};

class MenuLoopKeys : public MenuLoopTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuLoopKeys, HotKeysAndCodesCallTheirHandlersUntilAcceptOrCancel) {
    makeMenu();
    // Every code is queued before the loop starts, so a case has to end with one that accepts or
    // cancels; otherwise the loop would go on waiting for input.
    for (int32_t code : GetParam().codes) inputPushCode(code);
    EXPECT_EQ(RunMenuLoop(menu), GetParam().accepted);
    EXPECT_EQ(handled, GetParam().handled);
    EXPECT_TRUE(menu.buttons.empty()) << "the buttons are deleted when the loop ends";
}

// In the third case 'x' matches no row and is passed over, then 1001 accepts, so only 1 is
// recorded.
INSTANTIATE_TEST_SUITE_P(Codes, MenuLoopKeys,
                         ::testing::Values(KeyCase{{kMenuKeyEnter}, true, {1}}, KeyCase{{kMenuKeyEsc}, false, {0}},
                                           KeyCase{{'x', 1001}, true, {1}}, KeyCase{{1000}, false, {0}},
                                           // a press code calls no handler
                                           KeyCase{{kPressCodeBase + 1, 'q', kMenuKeyEsc}, false, {0}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MenuLoopTest, AClickOnTheImageButtonSoundsOnceAndActsOnRelease) {
    makeMenu();
    const Rect r = menu.button(1)->getRect();
    // The click yields the press code and then the release code. No loop is running, so the test
    // hands them to MenuDispatchCode itself.
    const std::vector<int32_t> codes = click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_EQ(fPressCodes, std::vector<int32_t>{kPressCodeBase + 1});
    ASSERT_EQ(codes, std::vector<int32_t>({kPressCodeBase + 1, kMenuCodeBase + 1}));
    // The press code queues the sound; the release code runs the handler, which accepts the menu.
    for (int32_t code : codes) MenuDispatchCode(menu, code);
    MenuDispatchCode(menu, kPressCodeBase + 1);  // held or repeated: no second sound
    EXPECT_EQ(queuedSounds(kSoundB), 1);
    EXPECT_TRUE(menu.accepted);
    gSoundManager.stopAll();  // empties the queue: the next sound would show
    MenuDispatchCode(menu, kPressCodeBase + 1);
    EXPECT_EQ(queuedSounds(kSoundB), 0);
    MenuDispatchCode(menu, 'k');  // a key re-arms the sound
    MenuDispatchCode(menu, kPressCodeBase + 1);
    EXPECT_EQ(queuedSounds(kSoundB), 1);
    MenuDispatchCode(menu, kPressCodeBase + 7);  // no such button: nothing
    EXPECT_EQ(queuedSounds(kSoundA), 0);
}

TEST_F(MenuLoopTest, OtherCodesFiltersSoundOnCodeAndThePassHook) {
    makeMenu();
    std::vector<int32_t> others;
    int passes = 0;
    menu.onOtherCode = [&](int32_t code) { others.push_back(code); };
    // The filter takes 'f' and turns the page-down key into Enter.
    menu.filter = [](int32_t code) { return code == 'f' ? kInputNone : code == kMenuKeyPageDown ? kMenuKeyEnter : code; };
    menu.onPass = [&] { ++passes; };
    // No button has number 5, though the row asks for a sound on its code; its handler must run
    // all the same.
    menu.addRow(kMenuCodeBase + 5, 0, [this](int32_t n) { handled.push_back(n); }, true);
    for (int32_t code : {kMenuKeyUp, int32_t('f'), kMenuCodeBase + 5, kMenuKeyDown, kMenuKeyPageDown})
        inputPushCode(code);
    // Up and Down match no row and reach onOtherCode, 'f' is swallowed by the filter, the added
    // row records 5, and page-down arrives as Enter, which records 1 and accepts. Five codes make
    // five passes, the swallowed one included.
    EXPECT_TRUE(RunMenuLoop(menu));
    EXPECT_EQ(others, std::vector<int32_t>({kMenuKeyUp, kMenuKeyDown}));
    EXPECT_EQ(handled, std::vector<int32_t>({5, 1}));
    EXPECT_EQ(passes, 5);
    // lastCode keeps the code as it was read, before the filter turned it into Enter.
    EXPECT_EQ(menu.lastCode, kMenuKeyPageDown);
}

TEST_F(MenuLoopTest, ARowWithSoundOnCodePlaysItsButton) {
    makeMenu();
    // Esc comes without a press code, so without this flag nothing here would ask for button 0's
    // sound.
    menu.rows[0].soundOnCode = true;
    MenuDispatchCode(menu, kMenuKeyEsc);
    EXPECT_EQ(queuedSounds(kSoundA), 1);
    EXPECT_TRUE(menu.cancelled);
}

// The room state before the pass, the state a poll changes it to, whether the menu must then
// close, and how many polls the pass may make.
struct LobbyCase {
    MenuLobby lobby;
    int32_t startState;
    int32_t afterPoll;
    bool leaves;
    int polls;
};

class MenuLoopLobby : public MenuLoopTest, public ::testing::WithParamInterface<LobbyCase> {};

TEST_P(MenuLoopLobby, TheRoomIsPolledAndItsEndClosesTheMenu) {
    makeMenu();
    const LobbyCase c = GetParam();
    menu.lobby = c.lobby;
    gLobbyState = c.startState;
    // Runs inside the pass, so the state changes after the pass has begun and the same pass must
    // notice it.
    net().onReceive = [&c] { gLobbyState = c.afterPoll; };  // what the room's messages do
    const bool goOn = MenuLoopPass(menu);
    EXPECT_EQ(goOn, !c.leaves);
    EXPECT_EQ(menu.lobbyLeft, c.leaves);
    EXPECT_EQ(net().receives, c.polls);
}

// With kFollow, state 1 is polled once and closes the menu if it turns to 2; a room already at 2
// closes it without a poll, and state 0 is not polled. State 3 closes the menu only with
// kFollowUntilStart.
INSTANTIATE_TEST_SUITE_P(States, MenuLoopLobby,
                         ::testing::Values(LobbyCase{MenuLobby::kIgnore, 1, 2, false, 0},
                                           LobbyCase{MenuLobby::kFollow, 0, 0, false, 0},
                                           LobbyCase{MenuLobby::kFollow, 1, 1, false, 1},
                                           LobbyCase{MenuLobby::kFollow, 1, 2, true, 1},
                                           LobbyCase{MenuLobby::kFollow, 2, 2, true, 0},
                                           LobbyCase{MenuLobby::kFollow, 1, 3, false, 1},
                                           LobbyCase{MenuLobby::kFollowUntilStart, 1, 3, true, 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MenuLoopTest, RadioGroupOfToggles) {
    // The left edges are 50, 200 and 350. Both flags are needed for a button that stays down after
    // the click.
    for (int n = 0; n < 3; ++n)
        CreateMenuButton(menu, n, MenuButtonLook{int16_t(50 + 150 * n), 50, 0, 0, kImage, nullptr, kSoundA},
                         kButtonToggle | kButtonStayDown);
    MakeMenuRadioGroup(menu, 0, 3);
    // Button 0 starts down, so the click on button 2 has something in the group to release.
    menu.button(0)->setPressed(true);
    const Rect r = menu.button(2)->getRect();
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_FALSE(buttonIsDown(menu.button(0)->libraryId()));
    EXPECT_TRUE(buttonIsDown(menu.button(2)->libraryId()));
}

}  // namespace
