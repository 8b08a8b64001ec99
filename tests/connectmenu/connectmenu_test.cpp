// The serial and modem connect menus driven by scripted codes: which buttons each form has,
// the saved settings they show, the phone book, a serial link made from the menu, Esc while
// typing, and Dial without a number.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "VRK/input.h"
#include "platform/systime.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "media/soundmanager.h"
#include "ui/gamescreen.h"
#include "core/settings.h"
#include "multiplayer/connectmenu.h"
#include "multiplayer/remoteplay.h"
#include "platform/systelephony.h"
#include "tests/session/menus/menuscript.h"
#include "tests/support/seriallink.h"
#include "tests/support/testpaths.h"
#include "tests/ui/screenfixture.h"
#include "tools/gamedata/connectart.h"
#include "tools/qel2line/scriptedmodem.h"
#include "ui/drawtarget.h"
#include "ui/layouttable.h"

namespace {

constexpr int32_t kEsc = 27;
constexpr int32_t code(int button) { return kConnectCodeBase + button; }

class ConnectMenuTest : public ScreenUiTest {
protected:
    void SetUp() override {
        ScreenUiTest::SetUp();
        std::ifstream in(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/qel2.res", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        scratch->write("qel2.res", bytes.str());
        ASSERT_EQ(InitResources(), kResourceOk);
        startScreen();
        // The sound service stays off: the tests hear nothing and open no sound device.
        StopServiceThread();
        inputRemoveBackgroundProcess(SoundService);
        gSettings.load();
        if (!link.link) GTEST_SKIP() << "no pseudo-terminals on this machine";
    }
    void TearDown() override {
        RMT_ClosePort(kCloseProgram);
        sysTelephonySetProvider(nullptr);
        gSoundManager.stopAll();
        ScreenUiTest::TearDown();
    }
    /** Two modems on a simulated line, served while the menu waits for input. */
    void withModems() {
        auto a = sysSerialMemoryPair();
        auto b = sysSerialMemoryPair();
        modems = std::make_unique<ScriptedModemPair>(std::move(a.second), std::move(b.second));
        // Computer A's port stays with the test, which types its commands; the game is B.
        computerA = std::move(a.first);
        sysTelephonySetProvider(sysTelephonyAtModems({{std::shared_ptr<SysSerialPort>(std::move(b.first)), "Modem B"}}));
    }
    /** Runs the menu under the steps; every step must have run unless the last waits for
     *  something that also ends the menu. */
    bool run(int32_t mode, int32_t host, std::vector<MenuScript::Step> steps, bool lastEndsIt = false) {
        MenuScript script(std::move(steps));
        bool linked = RunConnectMenu(mode, host);
        if (!lastEndsIt) EXPECT_TRUE(script.finished());
        return linked;
    }
    MappedSerialLink link{true};
    std::unique_ptr<ScriptedModemPair> modems;
    std::unique_ptr<SysSerialPort> computerA;
};

}  // namespace

TEST(ConnectMenuForms, EachFormShowsItsButtons) {
    struct Case {
        int32_t mode, host;
        std::vector<int> shown;
    } cases[] = {
        {1, 1, {kConnectPort, kConnectBaud, kConnectCancel, kConnectHost}},
        {1, 0, {kConnectPort, kConnectBaud, kConnectCancel, kConnectJoin}},
        {2, 1, {kConnectModemButton, kConnectCancel, kConnectAnswer}},
        {2, 0, {kConnectPhoneBook, kConnectModemButton, kConnectName, kConnectNumber, kConnectCancel, kConnectDial}},
    };
    for (const Case& c : cases) {
        std::vector<int> shown;
        for (int i = 0; i < kConnectButtonCount; ++i)
            if (ConnectButtonShown(c.mode, c.host, i)) shown.push_back(i);
        EXPECT_EQ(shown, c.shown) << c.mode << " " << c.host;
    }
}

TEST(ConnectMenuPhoneBook, ListsEntriesUntilTheFirstWithoutANumberCutTo29) {
    std::array<PhoneBookEntry, kPhoneBookEntries> book;
    book[0] = {iString("Ann"), iString("555")};
    book[1] = {iString(""), iString("777")};
    book[2] = {iString("Cyd"), iString("")};
    book[3] = {iString("Dee"), iString("999")};
    EXPECT_EQ(BuildPhoneBookList(book), (std::vector<std::string>{"Ann === 555", "No Name === 777"}));
    book[1] = {iString("A very long opponent name"), iString("0123456789")};
    std::vector<std::string> rows = BuildPhoneBookList(book);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], std::string("A very long opponent name === 0123456789").substr(0, 29));
}

TEST(ConnectMenuPhoneBook, TheDialledEntryComesFirst) {
    const std::string defaults = DefaultSettingsText();
    ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    auto fill = [](std::array<PhoneBookEntry, kPhoneBookEntries>& book) {
        for (int i = 0; i < kPhoneBookEntries; ++i)
            book[size_t(i)] = {iString(("N" + std::to_string(i + 1)).c_str()), iString(std::to_string(100 + i).c_str())};
    };
    std::array<PhoneBookEntry, kPhoneBookEntries> book;
    fill(book);
    // Entry 4 by name with a new number: first, 1 to 3 move down, 5 to 10 stay.
    SavePhoneBook(book, "N4", "444");
    EXPECT_STREQ(book[0].name.text(), "N4");
    EXPECT_STREQ(book[0].number.text(), "444");
    for (int i = 1; i <= 3; ++i) EXPECT_STREQ(book[size_t(i)].name.text(), ("N" + std::to_string(i)).c_str());
    for (int i = 4; i < 10; ++i) EXPECT_STREQ(book[size_t(i)].name.text(), ("N" + std::to_string(i + 1)).c_str());
    // A new name and number with ten entries: the tenth drops out.
    fill(book);
    SavePhoneBook(book, "New", "1");
    EXPECT_STREQ(book[0].name.text(), "New");
    EXPECT_STREQ(book[9].name.text(), "N9");
    char text[64];
    gSettings.getText(kSettingModemPhoneName1 + 2 * 9, text, sizeof text);
    EXPECT_STREQ(text, "N9");
    // Empty rows are written too: no place keeps an old name.
    std::array<PhoneBookEntry, kPhoneBookEntries> sparse;
    SavePhoneBook(sparse, "", "5");
    gSettings.getText(kSettingModemPhoneName1, text, sizeof text);
    EXPECT_STREQ(text, "");
    gSettings.getText(kSettingModemPhoneName1 + 2, text, sizeof text);
    EXPECT_STREQ(text, "");
    std::array<PhoneBookEntry, kPhoneBookEntries> read;
    ReadPhoneBook(read);
    EXPECT_STREQ(read[0].number.text(), "5");
    EXPECT_EQ(read[1].number.length(), 0);
}

TEST_F(ConnectMenuTest, TheSavedRateAndPortShowAsListed) {
    RMT_InitNetwork();
    struct Case {
        int32_t savedBaud;
        const char* savedPort;
        const char* baud;
        int32_t chosen;
    } cases[] = {{9600, "com2", "9600", 1}, {4800, "COM9", "115200", 0}, {14400, "COM1", "14400", 0}};
    for (const Case& c : cases) {
        gSettings.setInt(kSettingModemBaud, c.savedBaud);
        gSettings.setText(kSettingModemPort, c.savedPort);
        EXPECT_FALSE(run(1, 1, {MenuScript::push({kEsc})}));
        EXPECT_EQ(GetRemotePlay()->baudRate, c.baud) << c.savedBaud;
        EXPECT_EQ(GetRemotePlay()->chosenServer, c.chosen) << c.savedPort;
    }
}

TEST_F(ConnectMenuTest, TheJoiningSideLinksTheCableAndKeysOfOtherFormsDoNothing) {
    RMT_InitNetwork();
    gSettings.setInt(kSettingModemBaud, 19200);
    gSettings.setText(kSettingModemPort, "COM1");
    // On the hosting side J is not a button: the menu is still up for Esc.
    EXPECT_FALSE(run(1, 1, {MenuScript::push({'J', 'D', 'A'}), MenuScript::push({kEsc})}));
    EXPECT_FALSE(GetRemotePlay()->serverConnected);
    // The joining side's J connects COM1 at the saved rate.
    EXPECT_TRUE(run(1, 0, {MenuScript::push({'J'})}));
    EXPECT_TRUE(GetRemotePlay()->serverConnected);
    char port[64];
    gSettings.getText(kSettingModemPort, port, sizeof port);
    EXPECT_STREQ(port, "COM1");
    EXPECT_EQ(gSettings.getInt(kSettingModemBaud), 19200);
}

TEST_F(ConnectMenuTest, ABaudRateChosenFromTheListIsUsed) {
    RMT_InitNetwork();
    gSettings.setInt(kSettingModemBaud, 9600);
    EXPECT_FALSE(run(1, 1, {MenuScript::push({code(kConnectBaud)}), MenuScript::push({kConnectRowCodeBase + 4}),
                            MenuScript::push({kEsc})}));
    EXPECT_EQ(GetRemotePlay()->baudRate, "14400");
}

TEST_F(ConnectMenuTest, EscWhileTypingANameLeavesTheMenu) {
    withModems();
    RMT_InitNetwork();
    EXPECT_FALSE(run(2, 0, {MenuScript::push({code(kConnectName)}), MenuScript::push({'B', 'o'}), MenuScript::push({kEsc})}));
}

TEST_F(ConnectMenuTest, TheHostSideAnswersAndTheLinkComesUp) {
    withModems();
    RMT_InitNetwork();
    bool dialled = false;
    EXPECT_TRUE(run(2, 1, {MenuScript::push({'A'}), [&] {
                               EXPECT_EQ(GetRemotePlay()->phoneNumber, "HOST");
                               // The calling machine: its modem is told to dial.
                               if (!dialled) {
                                   const char dial[] = "ATD5551234\r";
                                   computerA->write(reinterpret_cast<const uint8_t*>(dial), int32_t(sizeof dial - 1));
                                   dialled = true;
                               }
                               modems->step(sysTicks());
                               return GetRemotePlay()->linkUp != 0;
                           }},
                    true));
    EXPECT_TRUE(GetRemotePlay()->serverConnected);
}

TEST_F(ConnectMenuTest, DialWithoutANumberAsksForOne) {
    withModems();
    RMT_InitNetwork();
    gSettings.setText(kSettingModemPhone, "");
    gSettings.setText(kSettingModemPhoneNumber1, "");
    EXPECT_FALSE(run(2, 0, {MenuScript::push({'D'}), MenuScript::push({kEsc}), MenuScript::push({kEsc})}));
    EXPECT_FALSE(GetRemotePlay()->serverConnected);
}

TEST_F(ConnectMenuTest, EachFormDrawsItsPageButtonsAndListPanel) {
    int count = 0;
    const int* ids = ConnectArtIds(&count);
    ASSERT_GT(count, 10);
    for (int i = 0; i < count; ++i) EXPECT_GT(GetResourceSize(ids[i]), 0u) << ids[i];
    withModems();
    RMT_InitNetwork();
    struct Case {
        int32_t mode, host;
        std::vector<std::pair<int, int>> buttons;  // a point inside each picture button
    } cases[] = {
        {1, 1, {{19, 278}, {19, 315}, {372, 448}, {528, 448}}},
        {2, 1, {{19, 278}, {372, 448}, {528, 448}}},
        {2, 0, {{124, 234}, {69, 406}, {372, 448}, {528, 448}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " host " << c.host);
        bool looked = false;
        run(c.mode, c.host, {MenuScript::run([&] {
                                 const DrawTarget* t = GetLayoutRegion(kRegionWholeScreen);
                                 ASSERT_TRUE(t && t->pixels);
                                 auto at = [&](int x, int y) { return t->pixels[y * t->pitch + x]; };
                                 // A button face: its bevel and plate give several colours.
                                 for (const auto& [x, y] : c.buttons) {
                                     std::set<Pixel> colours;
                                     for (int j = 0; j < 20; ++j)
                                         for (int i = 0; i < 90; ++i) colours.insert(at(x + i, y + j));
                                     EXPECT_GE(colours.size(), 3u) << x << "," << y;
                                 }
                                 // The list panel: an empty row's inside and the line along its foot.
                                 EXPECT_NE(at(352, 231 + 19), at(352, 231 + 5));
                                 looked = true;
                             }),
                             MenuScript::push({kEsc})});
        EXPECT_TRUE(looked);
    }
}
