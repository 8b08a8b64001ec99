// The online service's screens on the headless game screen with the generated data set,
// driven by scripted codes: the logon results' messages, the blank password, the remembered
// password's file, the server list, the channel screens' list clicks, and a whole logon with
// account creation against the test lobby server in the same process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "VRK/input.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "media/soundmanager.h"
#include "multiplayer/chatroom.h"
#include "multiplayer/onlinemenu.h"
#include "multiplayer/remoteplay.h"
#include "tests/onlinemenu/lobbyrig.h"
#include "tests/session/menus/menuscript.h"
#include "tests/support/testpaths.h"
#include "tests/ui/screenfixture.h"
#include "tools/gamedata/onlineart.h"
#include "net/netimp.h"
#include "tools/lobbyserver/accounts.h"
#include "ui/button.h"
#include "ui/gamescreen.h"
#include "ui/textentry.h"

namespace {

constexpr int32_t kEnter = 13;
// A button's release arrives as its number on top of kOnlineCodeBase. A press is numbered from
// kPressCodeBase instead, and the two are not interchangeable: the remember toggle acts on the
// press alone.
constexpr int32_t release(int button) { return kOnlineCodeBase + button; }

// Gives each test its own resources, settings and configuration folder in the scratch directory,
// with theNet null, and puts the environment and theNet back afterwards. A derived fixture runs
// this SetUp before its own and this TearDown after its own.
class OnlineMenuTest : public ScreenUiTest {
protected:
    void SetUp() override {
        ScreenUiTest::SetUp();
        // The remembered password's file lies in the scratch folder, not the user's own.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The text is copied because the pointer from getenv may not survive the setenv below. The
        // flag is kept apart from the text so that TearDown can tell an unset variable from an
        // empty one and remove it instead of setting it to nothing.
        hadConfig = old != nullptr;
        if (old) oldConfig = old;
        setenv("XDG_CONFIG_HOME", scratch->path().c_str(), 1);
        std::ifstream res(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/qel2.res", std::ios::binary);
        scratch->write("qel2.res", std::string(std::istreambuf_iterator<char>(res), {}));
        std::ifstream terms(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/terms.txt", std::ios::binary);
        scratch->write("terms.txt", std::string(std::istreambuf_iterator<char>(terms), {}));
        ASSERT_EQ(InitResources(), kResourceOk);
        startScreen();
        StopServiceThread();
        inputRemoveBackgroundProcess(SoundService);
        gSettings.load();
        gOurCallback.playerName = "Ann";
        // No network unless a test brings one: the lists hold what the test puts there.
        oldNet = theNet;
        theNet = nullptr;
    }
    void TearDown() override {
        // Closed while theNet is still the test's, so the program's own network object, put back
        // on the next line, is not the one being closed.
        RMT_ClosePort(kCloseProgram);
        theNet = oldNet;
        // These fields are global and outlive the fixture; whatever a test left in them would be
        // there when the next one starts.
        gOurCallback.playerName.clear();
        gOurCallback.password.clear();
        gOurCallback.servers.clear();
        gOurCallback.lobbies.clear();
        gOurCallback.chosenServer = 0;
        gOurCallback.createAccount = 0;
        gSoundManager.stopAll();
        ScreenUiTest::TearDown();
        if (hadConfig) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::string passwordFile() const { return scratch->path() + "/qel2/password"; }
    // Sends the characters only. The field stays in edit until the caller sends kEnter, which is
    // what stores the text in the menu state.
    static void type(LogonMenuState& s, const char* text) {
        for (const char* c = text; *c; ++c) LogonMenuHandleCode(s, int32_t(*c));
    }
    bool hadConfig = false;
    std::string oldConfig;
    tNet* oldNet = nullptr;
};

// The 6002 rows show one result reading differently while an account is being created. The
// revocation rows pin the rounding up to whole minutes: 61 seconds and 120 seconds both give 2,
// and 0 gives the permanent text. The last two results have no message of their own and get the
// general one, whether creating is set or not.
TEST(LogonMessages, EachResultHasItsMessage) {
    struct Case {
        int32_t result;
        bool creating;
        int32_t seconds;
        const char* text;
    } cases[] = {
        {6001, false, 0,
         "You don't have an account on the server. Please choose a name, a password, and then hit Create Account."},
        {6002, true, 0, "That account already exists, please choose a different name."},
        {6002, false, 0, "The password you entered is invalid. Please try again."},
        {6003, true, 0, "We were unable to create an account for you. Please contact a system administrator."},
        {6004, false, 61, "Your account has been revoked for 2 minutes."},
        {6005, false, 120, "Your account has been revoked for 2 minutes."},
        {6004, false, 0, "Your account has been revoked permanently."},
        {6006, false, 0, "I'm sorry, that account is already in use."},
        {26, false, 0, "There was an error logging onto the server, please try again."},
        {13, true, 0, "There was an error logging onto the server, please try again."},
    };
    for (const Case& c : cases) EXPECT_EQ(LogonResultMessage(c.result, c.creating, c.seconds), c.text) << c.result;
}

TEST_F(OnlineMenuTest, TheDataSetHoldsEveryPictureOfTheScreens) {
    int count = 0;
    const int* ids = OnlineArtIds(&count);
    // Checked before the loop, which would otherwise pass without testing anything if the list of
    // ids came back empty.
    ASSERT_GT(count, 30);
    for (int i = 0; i < count; ++i) EXPECT_GT(GetResourceSize(ids[i]), 0u) << ids[i];
}

TEST_F(OnlineMenuTest, ABlankPasswordIsRefusedBeforeConnecting) {
    gSettings.setInt(kSettingRememberPassword, 0);
    // Starts true, so the false expected at the end can only come from RunLogonMenu.
    bool logged = true;
    {
        // Logon with no password: the box (closed by Enter), then Cancel.
        MenuScript script({MenuScript::push({release(kLogonLogon), kEnter}),
                           MenuScript::run([] { EXPECT_EQ(GetRemotePlay()->transportEnabled, 0); }),
                           MenuScript::push({release(kLogonCancel)})});
        logged = RunLogonMenu(kConnectIP);
        // RunLogonMenu would also return if the dialog closed too soon; this makes sure that the
        // steps after the refusal, with their check, were reached.
        EXPECT_TRUE(script.finished());
    }
    EXPECT_FALSE(logged);
    EXPECT_EQ(GetRemotePlay()->transportEnabled, 0) << "nothing was connected";
}

TEST_F(OnlineMenuTest, APasswordsBlanksBecomeGraveAccentsAndTheNameRefusesThem) {
    LogonMenuState s;
    BuildLogonMenu(s, kConnectIP);
    EXPECT_STREQ(s.playerName, "Ann");
    LogonMenuHandleCode(s, release(kLogonPassword));
    ASSERT_EQ(s.activeField, kLogonPassword);
    // The mask shows one star for each character typed, blanks included. The grave accents are
    // seen in s.password once Enter has ended the edit.
    type(s, "   ");
    EXPECT_EQ(s.passwordField->shownText(), "***");
    LogonMenuHandleCode(s, kEnter);
    EXPECT_STREQ(s.password, "```") << "a password of blanks is not blank";
    EXPECT_EQ(s.masked, "***");
    LogonMenuHandleCode(s, release(kLogonName));
    // The field already held "Ann" when the edit began. The result "Bob" therefore shows two
    // things: the typed text replaces the old name instead of being added to it, and the blank is
    // dropped, not turned into a grave accent as in the password.
    type(s, "Bo b");
    LogonMenuHandleCode(s, kEnter);
    EXPECT_STREQ(s.playerName, "Bob");
    EXPECT_EQ(GetRemotePlay()->playerName, "Bob");
    // An empty name becomes "No Name"; a letter typed into a field never reaches a button.
    LogonMenuHandleCode(s, release(kLogonName));
    LogonMenuHandleCode(s, 24);  // Ctrl+X clears
    LogonMenuHandleCode(s, kEnter);
    EXPECT_STREQ(s.playerName, "No Name");
    LogonMenuHandleCode(s, release(kLogonName));
    // Esc here follows the release that reopened the name field, so it is taken by the edit and
    // s.done stays false.
    LogonMenuHandleCode(s, 27);
    EXPECT_FALSE(s.done) << "Esc in a field ends the edit only";
    EXPECT_STREQ(s.playerName, "No Name");
}

TEST_F(OnlineMenuTest, ARememberedPasswordLivesInTheUsersOwnFileOnly) {
    gSettings.setInt(kSettingRememberPassword, 0);
    {
        LogonMenuState s;
        BuildLogonMenu(s, kConnectIP);
        EXPECT_FALSE(s.remember) << "off unless the player turns it on";
        LogonMenuHandleCode(s, release(kLogonPassword));
        type(s, "sesame");
        LogonMenuHandleCode(s, kEnter);
        struct stat st {};
        EXPECT_NE(stat(passwordFile().c_str(), &st), 0) << "not remembered while off";
        LogonMenuHandleCode(s, kPressCodeBase + kLogonRemember);  // the toggle acts on its press
        EXPECT_TRUE(s.remember);
        LogonMenuHandleCode(s, release(kLogonRemember));
        EXPECT_TRUE(s.remember) << "the release does not toggle again";
        // The password was entered while remembering was off. The toggle alone must write the
        // file, with no new edit of the field.
        ASSERT_EQ(stat(passwordFile().c_str(), &st), 0);
        // Only the owner may read or write the file: of the nine permission bits, just the owner's
        // two are set.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(gSettings.getInt(kSettingRememberPassword), 1);
    }
    const std::string ini = scratch->read("qel2.ini");
    EXPECT_NE(ini.find("remember_password=1"), std::string::npos);
    EXPECT_EQ(ini.find("sesame"), std::string::npos) << "the settings file holds no password";

    // A new start fills the field; turning it off deletes the file at once.
    gSettings.load();
    // A second state built after the settings are loaded again stands in for a new start of the
    // game. It has to get the password from the file, as nothing is typed into it.
    LogonMenuState again;
    BuildLogonMenu(again, kConnectIP);
    EXPECT_TRUE(again.remember);
    EXPECT_STREQ(again.password, "sesame");
    EXPECT_EQ(again.passwordField->shownText(), "******");
    LogonMenuHandleCode(again, kPressCodeBase + kLogonRemember);
    EXPECT_FALSE(again.remember);
    struct stat st {};
    EXPECT_NE(stat(passwordFile().c_str(), &st), 0);
    EXPECT_EQ(gSettings.getInt(kSettingRememberPassword), 0);
}

TEST_F(OnlineMenuTest, WithNoServerLogonDoesNothing) {
    GetRemotePlay()->servers.clear();
    ServerMenuState s;
    BuildServerMenu(s);
    EXPECT_EQ(GetRemotePlay()->chosenServer, -1);
    // The handler returns true when the menu is to end. With no server chosen, neither the release
    // nor the press of Logon may end it or set loggedOn, while the letter C ends it and leaves
    // s.chosen false.
    EXPECT_FALSE(ServerMenuHandleCode(s, release(kServerLogon)));
    EXPECT_FALSE(ServerMenuHandleCode(s, kPressCodeBase + kServerLogon));
    EXPECT_FALSE(s.done);
    EXPECT_EQ(GetRemotePlay()->loggedOn, 0);
    EXPECT_TRUE(ServerMenuHandleCode(s, 'c')) << "C leaves";
    EXPECT_FALSE(s.chosen);
}

TEST_F(OnlineMenuTest, TheServerListChoosesTheFirstAndTakesAClick) {
    RemotePlayState& rp = *GetRemotePlay();
    rp.servers = {"North", "South", "East"};
    rp.chosenServer = -1;
    ServerMenuState s;
    BuildServerMenu(s);
    EXPECT_EQ(rp.chosenServer, 0);
    ASSERT_GE(s.list.rows().size(), 3u);
    EXPECT_STREQ(s.list.rows()[1].first.text.text(), "South");
    // The y is the top of the list plus two row heights plus one pixel, just inside the third row,
    // so index 2 is chosen. The next click uses five row heights; with three servers that row is
    // blank and the choice stays at 2.
    s.list.clickRow(250, s.list.layout().listY + 2 * s.list.rowHeight() + 1);
    EXPECT_EQ(rp.chosenServer, 2);
    s.list.clickRow(250, s.list.layout().listY + 5 * s.list.rowHeight() + 1);
    EXPECT_EQ(rp.chosenServer, 2) << "a row without a server";
}

TEST_F(OnlineMenuTest, TheCreateScreenIgnoresListClicksAndAPasswordChannelOpensItsField) {
    RemotePlayState& rp = *GetRemotePlay();
    rp.lobbies.clear();
    rp.lobbies.emplace_back(iString("Open"), 1, 0u, 8, 2, nullptr, 0);
    // The 0x800 marks the channel that needs a password; the entry above has 0 there. Choosing
    // this one on the join screen moves the edit to the password field, while choosing "Open"
    // leaves no field active.
    rp.lobbies.emplace_back(iString("Locked"), 2, 0x800u, 8, 1, nullptr, 0);
    {
        ChannelMenuState s;
        BuildChannelMenu(s, true);
        EXPECT_EQ(s.activeField, kChannelName) << "the name is edited first";
        EXPECT_EQ(s.buttons[kChannelJoin], nullptr);
        ASSERT_NE(s.buttons[kChannelCreate], nullptr);
        EXPECT_STREQ(s.list.rows()[0].first.text.text(), "Open - 2");
        // The same kind of click on the second row chooses "Locked" on the join screen below. Here
        // it must leave both the choice and the name being typed alone.
        s.list.clickRow(400, s.list.layout().listY + s.list.rowHeight() + 1);
        EXPECT_EQ(s.chosen, -1);
        EXPECT_STREQ(s.channelName, "");
        ChannelMenuHandleCode(s, 'c');
        EXPECT_FALSE(s.done) << "typed into the name";
        ChannelMenuHandleCode(s, kEnter);
        EXPECT_STREQ(s.channelName, "c");
        // With the name's edit ended by Enter, the letter is no longer text: it reaches the
        // screen's own keys and closes it.
        ChannelMenuHandleCode(s, 'C');
        EXPECT_TRUE(s.done);
    }
    ChannelMenuState s;
    BuildChannelMenu(s, false);
    s.list.clickRow(400, s.list.layout().listY + 1);
    EXPECT_EQ(s.chosen, 0);
    EXPECT_STREQ(s.channelName, "Open");
    EXPECT_EQ(s.activeField, kLogonNoField) << "the click ended the name's edit";
    s.list.clickRow(400, s.list.layout().listY + s.list.rowHeight() + 1);
    EXPECT_EQ(s.chosen, 1);
    EXPECT_STREQ(s.channelName, "Locked");
    EXPECT_EQ(s.activeField, kChannelPassword);
    // The click on "Locked" already opened the password field, so these codes go straight into it.
    // The blank is stored as a grave accent, as in the logon password, giving "a`".
    ChannelMenuHandleCode(s, 'a');
    ChannelMenuHandleCode(s, ' ');
    ChannelMenuHandleCode(s, kEnter);
    EXPECT_STREQ(s.password, "a`");
}

/** The test lobby server on instance 0 of an in-memory network; the game's network object
 *  is instance 1. */
class OnlineLogonTest : public OnlineMenuTest {
protected:
    void SetUp() override {
        OnlineMenuTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the rig would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        rig = std::make_unique<LobbyRig>(scratch->path() + "/accounts");
        ASSERT_TRUE(rig->started());
        // Must come before RMT_InitNetwork, so that the game starts up on the rig's object and not
        // on the null that the base fixture left.
        theNet = &rig->game();
        gSettings.setText(kSettingRootServer, LobbyRig::rootAddress());
        gSettings.setInt(kSettingRememberPassword, 0);
        RMT_InitNetwork();
    }
    void TearDown() override {
        // The order matters: the port is closed while the rig's network object still exists, then
        // theNet is cleared so that it does not point into the rig when that is destroyed. The
        // base TearDown closes the port once more, by then without a network.
        RMT_ClosePort(kCloseProgram);
        theNet = nullptr;  // the base fixture puts the program's back
        rig.reset();
        OnlineMenuTest::TearDown();
    }
    LobbyAccounts& accounts() { return rig->accounts(); }
    std::unique_ptr<LobbyRig> rig;
};

/** A step that waits for the logon dialog's next message box (the network waits on the
 *  clock, so the script goes on meanwhile), keeps its text and closes it. */
MenuScript::Step messageShown(std::string& text) {
    // Returning false makes the script try this step again later. Clearing lastMessage makes a
    // second use wait for a new message and not take the old one. The text is captured by
    // reference, so the caller's string must outlive the script.
    return [&text] {
        if (!gLogonMenu || gLogonMenu->lastMessage.empty()) return false;
        text = gLogonMenu->lastMessage;
        gLogonMenu->lastMessage.clear();
        inputPushCode(kEnter);
        return true;
    };
}

TEST_F(OnlineLogonTest, AnUnknownAccountIsCreatedAfterTheTermsThenTheServerIsChosen) {
    std::vector<int32_t> typing = {release(kLogonName)};
    for (char c : std::string("Ann")) typing.push_back(c);
    typing.push_back(kEnter);
    typing.push_back(release(kLogonPassword));
    for (char c : std::string("open sesame")) typing.push_back(c);
    typing.push_back(kEnter);
    // The first message was cleared when its step took it, so an empty refused means that
    // declining the terms brought up no further message.
    std::string first, refused;
    bool logged = false;
    {
        MenuScript script({MenuScript::push(typing),
                           // Logon first: the account is unknown, and declined.
                           MenuScript::push({release(kLogonLogon)}), messageShown(first),
                           // Create Account: the terms refused change nothing.
                           MenuScript::push({release(kLogonCreate), 27}),
                           MenuScript::run([&] { refused = gLogonMenu ? gLogonMenu->lastMessage : "?"; }),
                           // Agreed: created, logged on, the server list is up.
                           MenuScript::push({release(kLogonCreate), kEnter}),
                           [] { return gServerMenu != nullptr; },
                           MenuScript::run([] {
                               // A failed ASSERT leaves just this lambda, and it keeps the element
                               // access below from reading an empty list.
                               ASSERT_EQ(GetRemotePlay()->servers.size(), 1u);
                               EXPECT_EQ(GetRemotePlay()->servers[0], "Root Server");
                               EXPECT_EQ(GetRemotePlay()->chosenServer, 0);
                           }),
                           MenuScript::push({release(kServerLogon)})});
        // The server list runs inside this call: the script sees gServerMenu set before it
        // returns, and the Logon release sent there is what completes the logon.
        logged = RunLogonMenu(kConnectIP);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(first,
              "You don't have an account on the server. Please choose a name, a password, and then hit Create Account.");
    EXPECT_EQ(refused, "") << "no new attempt without agreeing";
    EXPECT_TRUE(logged);
    const RemotePlayState& rp = *GetRemotePlay();
    EXPECT_EQ(rp.loggedOn, 1);
    EXPECT_EQ(rp.serverConnected, 1);
    EXPECT_EQ(rp.createAccount, 0);
    LobbyAccount* a = accounts().find("Ann");
    ASSERT_NE(a, nullptr);
    // The server's account keeps a digest, so the password is checked against it. It was typed as
    // "open sesame" and reached the server with the blank already turned into a grave accent.
    EXPECT_TRUE(LobbyPasswordMatches(a->digest, "open`sesame"));
}

TEST_F(OnlineLogonTest, AWrongPasswordIsReportedAndTheDialogStaysForAnotherTry) {
    LobbyAccount ann;
    ann.name = "Ann";
    ann.digest = LobbyDigestPassword("right");
    ann.text = "0-0-0-0";
    // Put straight into the server's accounts after the server has started. The name equals the
    // one the fixture gives the player, so the script has only the password to type.
    accounts().add(ann);
    std::string message;
    // Starts true, so that the cancelled dialog has to be what makes it false.
    bool logged = true;
    {
        MenuScript script({MenuScript::push({release(kLogonPassword), 'w', 'r', 'o', 'n', 'g', kEnter}),
                           MenuScript::push({release(kLogonLogon)}), messageShown(message),
                           MenuScript::push({release(kLogonCancel)})});
        logged = RunLogonMenu(kConnectIP);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(message, "The password you entered is invalid. Please try again.");
    EXPECT_FALSE(logged);
    EXPECT_EQ(GetRemotePlay()->transportEnabled, 0) << "the cancelled dialog closed the connection";
}

}  // namespace
