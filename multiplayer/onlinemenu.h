/** @file onlinemenu.h The online service's screens: the logon dialog (account name and
 *  password, the remember toggle, account creation after the service's terms, the result of
 *  the logon), the lobby-server choice, and the chat-channel screen that creates or joins a
 *  channel and opens the chat room. The network work is the session control's
 *  (remoteplay.h); these screens own what they show and store. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/scrolllist.h"

class Button;
class TextEntryField;
struct DrawTarget;

/** Release codes are this + button index; press codes kPressCodeBase + index. */
constexpr int32_t kOnlineCodeBase = 1000;
/** The name and password fields hold this many characters. */
constexpr int kLogonTextChars = 30;
constexpr int kChannelTextChars = 20;
/** The result code of a cancelled screen. */
constexpr int32_t kOnlineCancelled = 27;
/** The file of the service's terms, in the game folder. */
constexpr const char* kTermsFileName = "terms.txt";

/** One button row of these screens: a picture button at (x, y), or with right > 0 an
 *  invisible rectangle (x, y)-(right, bottom). */
struct OnlineButtonRow {
    int16_t x, y, right, bottom;
    int32_t picture;
    const char* caption;
    int32_t key;  ///< hot key, 0 none
    int32_t sound;
};
/** The button of a row, created on the screen's window (null before the screen exists): a
 *  picture button with its caption outlined, or an invisible rectangle; press code
 *  kPressCodeBase + index, release kOnlineCodeBase + index. */
std::unique_ptr<Button> CreateOnlineButton(const OnlineButtonRow& row, int index);

// ---------------------------------------------------------------------------------------
// Logon

enum LogonButton : int { kLogonName = 0, kLogonPassword, kLogonRemember, kLogonCreate, kLogonLogon, kLogonCancel };
constexpr int kLogonButtonCount = 6;
extern const OnlineButtonRow LogonButtons[kLogonButtonCount];
constexpr int kLogonNoField = -1;

struct LogonMenuState {
    const DrawTarget* target = nullptr;
    bool done = false;
    int32_t result = 0;
    std::array<std::unique_ptr<Button>, kLogonButtonCount> buttons;
    bool remember = false;
    int32_t mode = 0;
    char editBuffer[kLogonTextChars + 1] = {};
    char playerName[kLogonTextChars + 1] = {};
    char password[kLogonTextChars + 1] = {};
    std::string masked;
    std::unique_ptr<TextEntryField> nameField, passwordField;
    int activeField = kLogonNoField;
    bool pressHandled = false;
    /** The last result message shown (tests read it). */
    std::string lastMessage;
    ~LogonMenuState();
};
/** The open logon dialog, null when none. */
extern LogonMenuState* gLogonMenu;

/** The logon dialog for the connect mode: true when the player is logged on and connected
 *  to a chosen lobby server; false when cancelled (an open connection is closed). */
bool RunLogonMenu(int32_t mode);
void BuildLogonMenu(LogonMenuState& state, int32_t mode);
/** One input code of the dialog (fields first, then buttons). */
void LogonMenuHandleCode(LogonMenuState& state, int32_t code);
void CommitLogonField(LogonMenuState& state);
void ToggleRememberPassword(LogonMenuState& state);
void CreateAccountClicked(LogonMenuState& state);
void LogonClicked(LogonMenuState& state);
void LogonCancel(LogonMenuState& state);
/** The message of a non-zero logon result (while creating an account or not; the
 *  revocation time in seconds for 6004 and 6005). */
std::string LogonResultMessage(int32_t result, bool creating, int32_t revokedSeconds);
/** A password as stored: its blanks become grave accents. */
std::string PasswordWithoutBlanks(std::string text);

// ---------------------------------------------------------------------------------------
// Server choice

enum ServerButton : int { kServerLogon = 0, kServerCancel, kServerUp, kServerDown };
constexpr int kServerButtonCount = 4;
extern const OnlineButtonRow ServerListButtons[kServerButtonCount];

/** Where a list of these screens lies: its row ids, background, rows and track. */
struct OnlineListPlace {
    int32_t rowIdBase;
    int16_t backgroundX, backgroundY;
    int16_t listX, listY, listHeight;  ///< the rows reach the track at their right
    int16_t trackX, trackY, trackHeight;
    int32_t backgroundPicture, thumbPicture;
    int16_t titleHeight;  ///< the list height less this, in rows of font 5, is the row count
};

/** A list of these screens: one text a row in green, the chosen one in blue. */
class TOnlineScrollList : public TNewScrollDisplay {
public:
    /** Its layout on the target, the list filled and drawn. */
    void place(const DrawTarget& target, const OnlineListPlace& where);
    void drawBackground() override;
    /** The entry under a point (the row plus the scroll position), -1 outside the rows. */
    int32_t entryAt(int32_t y) const;
};

/** The lobby servers of the root server's directory. */
class TServerScrollList : public TOnlineScrollList {
public:
    void configure(const DrawTarget& target);
    void fillRows() override;
    void clickRow(int32_t x, int32_t y) override;
};
/** The height of a row of these screens' lists (font 5). */
int32_t OnlineRowHeight();

struct ServerMenuState {
    const DrawTarget* target = nullptr;
    bool done = false;
    bool chosen = false;
    std::array<std::unique_ptr<Button>, kServerButtonCount> buttons;
    TServerScrollList list;
    ~ServerMenuState();
};
extern ServerMenuState* gServerMenu;

/** The server choice: true when a server was chosen and connected. */
bool RunServerMenu();
void BuildServerMenu(ServerMenuState& state);
/** One input code; true when the screen is to end. */
bool ServerMenuHandleCode(ServerMenuState& state, int32_t code);
/** Connects the chosen server: true when connected (loggedOn set). */
bool ServerLogonClicked(ServerMenuState& state);

// ---------------------------------------------------------------------------------------
// Chat channels

enum ChannelButton : int {
    kChannelName = 0,
    kChannelPassword,
    kChannelCreate,
    kChannelJoin,
    kChannelCancel,
    kChannelUp,
    kChannelDown
};
constexpr int kChannelButtonCount = 7;
/** The create screen's table and the join screen's; they differ only in pictures. */
extern const OnlineButtonRow ChannelMenuButtons[2][kChannelButtonCount];

struct ChannelMenuState;

/** The server's chat channels, "name - players" a row. */
class TChannelScrollList : public TOnlineScrollList {
public:
    void configure(const DrawTarget& target, ChannelMenuState* screen);
    void fillRows() override;
    void clickRow(int32_t x, int32_t y) override;

private:
    ChannelMenuState* fScreen = nullptr;
};

struct ChannelMenuState {
    const DrawTarget* target = nullptr;
    bool done = false;
    bool create = false;
    std::array<std::unique_ptr<Button>, kChannelButtonCount> buttons;
    char editBuffer[kChannelTextChars + 1] = {};
    char channelName[kChannelTextChars + 1] = {};
    char password[kChannelTextChars + 1] = {};
    std::string masked;
    std::unique_ptr<TextEntryField> nameField, passwordField;
    int activeField = kLogonNoField;
    bool pressHandled = false;
    int32_t chosen = -1;  ///< the chosen channel's index
    uint32_t lastRefresh = 0;
    TChannelScrollList list;
    ~ChannelMenuState();
};
extern ChannelMenuState* gChannelMenu;

/** The chat-channel screen for creating (true) or joining a channel; true. */
bool RunChannelMenu(bool create);
void BuildChannelMenu(ChannelMenuState& state, bool create);
/** One input code; the screen ends when its done flag is set. */
void ChannelMenuHandleCode(ChannelMenuState& state, int32_t code);
void CommitChannelField(ChannelMenuState& state);
void EditChannelField(ChannelMenuState& state, int field);
void CreateChatClicked(ChannelMenuState& state);
void JoinChatClicked(ChannelMenuState& state);
