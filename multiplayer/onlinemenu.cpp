// The online service's screens: the logon dialog, the lobby-server choice and the chat-channel
// screen, with their buttons, fields and lists.
#include "multiplayer/onlinemenu.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "VRK/buffer.h"
#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/chatroom.h"
#include "multiplayer/remoteplay.h"
#include "platform/systime.h"
#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "ui/textdraw.h"
#include "ui/textentry.h"
#include "world/neighbours.h"

// Runs three modal screens that share one pattern: a Build function draws the picture and creates
// buttons, fields or a list. A Run function then polls input and the network until the state's
// done flag is set, and a HandleCode function turns each input code into an action. Buttons send
// codes made of a base plus their index in these tables, so table order, button arrays and switch
// cases must agree. The server choice runs nested inside a successful logon, and its outcome
// decides the logon's result. Lists and network calls share the RemotePlayState from
// GetRemotePlay.
const OnlineButtonRow LogonButtons[kLogonButtonCount] = {
    {292, 261, 473, 274, -1, nullptr, 0, 3232},
    {292, 293, 473, 306, -1, nullptr, 0, 3232},
    {223, 325, 0, 0, 1307, nullptr, 0, 3232},
    {188, 431, 0, 0, 1303, "Create\nAccount", 0, 3232},
    {279, 431, 0, 0, 1301, "Logon", 0, 3232},
    {371, 431, 0, 0, 1305, "Cancel", kKeyEsc, 3238},
};

const OnlineButtonRow ServerListButtons[kServerButtonCount] = {
    {235, 431, 0, 0, 1309, "Logon", 0, 3232},
    {327, 431, 0, 0, 1311, "Cancel", kKeyEsc, 3238},
    {410, 204, 0, 0, 1313, nullptr, 0, 3232},
    {410, 400, 0, 0, 1315, nullptr, 0, 3232},
};

// The first row set serves the create screen and the second the join screen; channelRows picks
// one. Create and Join stand at the same place in both sets, because channelButtonShown lets only
// one of them be built.
const OnlineButtonRow ChannelMenuButtons[2][kChannelButtonCount] = {
    {
        {178, 243, 361, 255, -1, nullptr, 0, 3232},
        {178, 275, 361, 288, -1, nullptr, 0, 3232},
        {499, 435, 0, 0, 1321, "Create\nChat", 0, 3232},
        {499, 435, 0, 0, 1333, "Join\nChat", 0, 3232},
        {391, 435, 0, 0, 1319, "Cancel", kKeyEsc, 3238},
        {583, 56, 0, 0, 1323, nullptr, 0, 3232},
        {583, 402, 0, 0, 1325, nullptr, 0, 3232},
    },
    {
        {178, 243, 361, 255, -1, nullptr, 0, 3232},
        {178, 275, 361, 288, -1, nullptr, 0, 3232},
        {499, 435, 0, 0, 1321, "Create\nChat", 0, 3232},
        {499, 435, 0, 0, 1333, "Join\nChat", 0, 3232},
        {391, 435, 0, 0, 1331, "Cancel", kKeyEsc, 3238},
        {583, 56, 0, 0, 1335, nullptr, 0, 3232},
        {583, 402, 0, 0, 1337, nullptr, 0, 3232},
    },
};

// Each pointer refers to a local variable of the matching Run function and is set to null again
// before that function returns, so it must not be kept beyond the screen's life.
LogonMenuState* gLogonMenu = nullptr;
ServerMenuState* gServerMenu = nullptr;
ChannelMenuState* gChannelMenu = nullptr;

// The destructors are defined here, where Button and TextEntryField are complete types, as
// unique_ptr needs in order to delete them.
LogonMenuState::~LogonMenuState() = default;
ServerMenuState::~ServerMenuState() = default;
ChannelMenuState::~ChannelMenuState() = default;

namespace {

constexpr int kTitleFont = 1;
constexpr int kLabelFont = 5;
// Codes from 1 up to this one clear pressHandled, which lets the next button press sound again.
constexpr int32_t kLastKeyCode = 0x6FFF;
constexpr uint32_t kIdleSleepMs = 5;
constexpr int32_t kRowSound = 3231;
// Stands in for a space in passwords, see PasswordWithoutBlanks.
constexpr char kPasswordBlank = '`';
constexpr uint32_t kFlagPassword = 0x800;
// Compared with TicksSince: the time between two requests for the channel list.
constexpr uint32_t kChannelRefreshMs = 3000;
constexpr int32_t kStatusInvalidPassword = 6002;

constexpr int32_t kLogonPicture = 3406, kServerPicture = 3407, kChannelPicture = 3403;

// All four edges are inside the box, so a width is right - left + 1. A title 187 wide starting at
// 226 therefore ends at 226 + 187 - 1 = 412.
struct Box {
    int16_t left, top, right, bottom;
};
constexpr Box kLogonTitle{226, 132, 226 + 187 - 1, 132 + 48 - 1};
constexpr Box kNameLabel{170, 261, 264, 276}, kPasswordLabel{170, 294, 264, 309}, kRememberLabel{270, 325, 427, 340};
constexpr Box kServerTitle{225, 132, 225 + 189 - 1, 132 + 49 - 1};
constexpr Box kChannelTitle{124, 173, 124 + 189 - 1, 173 + 49 - 1};
constexpr Box kChannelNameLabel{54, 243, 153, 259}, kChannelPasswordLabel{54, 275, 153, 291};

// Fits only rows without a picture: the picture rows leave right and bottom at 0, which would give
// a negative size.
Box boxOf(const OnlineButtonRow& r) { return Box{r.x, r.y, r.right, r.bottom}; }

void redraw() {
    const int32_t window = GetScreenWindow();
    if (window >= 0) windowDraw(window);
}

// Measures with the label font and puts the caller's font back. The result is at least 1 because
// place() divides by it.
int32_t fontRowHeight() {
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    const int32_t h = gTextHeight ? gTextHeight() : 0;
    fontSet(previous);
    return std::max<int32_t>(1, h);
}

// Gives null when the region has no pixels. The drawing helpers accept that null and draw nothing,
// so the screens can still run their logic.
const DrawTarget* screenTarget() {
    const DrawTarget* t = GetLayoutRegion(kRegionWholeScreen);
    return t && t->pixels ? t : nullptr;
}

void fillBlack(const DrawTarget* t, const Box& b) {
    if (!t) return;
    // The first pixel lies top rows of pitch plus left into the buffer. The name field's box, 292
    // to 473 by 261 to 274, is filled as 182 by 14 pixels.
    bufferFill(t->pixels + b.top * t->pitch + b.left, b.right - b.left + 1, b.bottom - b.top + 1, t->pitch, gColorBlack);
}

void drawText(const DrawTarget* t, const Box& b, const char* text, uint32_t colour, int font, bool centred) {
    if (!t || !text) return;
    const int previous = fontGetCurrent();
    fontSet(font);
    DrawTextInBox(t->pixels, t->pitch, text, b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1, colour, centred,
                  true);
    fontSet(previous);
}

void drawTitle(const DrawTarget* t, const Box& b, const char* text) { drawText(t, b, text, gColorText, kTitleFont, true); }

/** A field over the value box, showing its owner's text. */
std::unique_ptr<TextEntryField> makeField(const DrawTarget* t, const Box& b, char* owner, int chars, int32_t mode) {
    if (!t) return nullptr;
    // The field is given chars + 1, leaving room for the terminating zero. It works with the
    // owner's array, so that array must live as long as the field.
    auto f = std::make_unique<TextEntryField>(*t, owner, int16_t(chars + 1), b.left, b.top, b.right - b.left + 1,
                                              b.bottom - b.top + 1, Pixel(gColorYellow), int16_t(kLabelFont));
    f->setMode(mode);
    // The box is blackened before saveBackground and the text is set after it, so the background
    // is taken without any text in it.
    fillBlack(t, b);
    f->saveBackground();
    f->setText(owner);
    f->draw(false);
    return f;
}

void showField(TextEntryField* f, const char* text) {
    if (!f) return;
    f->setText(text);
    f->draw(true);
}

/** The text of a field's owner, cut to its characters. */
void setOwner(char* owner, int chars, const std::string& text) {
    // Writes at most chars characters and the zero, so the owner must hold chars + 1. The text
    // comes in as a std::string, so a caller may pass the owner's own content: it has been copied
    // before the write begins.
    std::snprintf(owner, size_t(chars + 1), "%s", text.c_str());
}

/** What a two-field form does with an input code while a field is edited. */
enum class FieldStep { kGoOn, kTaken, kCommit, kCommitAndGoOn };

/** The edited field takes the code as typed; a field button's release leaves the edit
 *  running. */
FieldStep fieldStep(TextEntryField* active, int32_t typed) {
    // Without a field in edit the code goes straight on to the buttons and hot keys.
    if (!active || !active->active()) return FieldStep::kGoOn;
    // Esc ends the edit by the same commit as Enter. Since the callers return after a kCommit,
    // that Esc does not also cancel the screen.
    if (active->handleKey(typed)) return typed == kKeyEsc || typed == kKeyEnter ? FieldStep::kCommit : FieldStep::kTaken;
    // Codes of 0 or below and the releases of buttons 0 and 1, the two field buttons, pass through
    // with the edit still running.
    if (typed <= 0 || typed == kOnlineCodeBase + 0 || typed == kOnlineCodeBase + 1) return FieldStep::kGoOn;
    // Another code that the field refused first closes the edit as if Enter had been typed. The
    // caller commits and then handles the code, so a button's action works on the stored text.
    active->handleKey(kKeyEnter);
    return FieldStep::kCommitAndGoOn;
}

/** A button's share of the code: the index of the button released (or whose hot key was
 *  typed), -1 for none; a press plays the button's sound once and gives its index in
 *  pressed. */
template <size_t N>
int buttonStep(std::array<std::unique_ptr<Button>, N>& buttons, const OnlineButtonRow* rows, int32_t code,
               bool& pressHandled, int* pressed) {
    *pressed = -1;
    // Slots without a button are skipped, so neither their codes nor their hot keys act. This is
    // what keeps the Create or Join button that was not built silent.
    for (int i = 0; i < int(N); ++i) {
        if (!buttons[size_t(i)]) continue;
        if (code == kPressCodeBase + i) {
            // The caller keeps pressHandled between calls, so repeated press codes of a held
            // button give one sound. The index still goes out through pressed each time.
            if (!pressHandled) buttons[size_t(i)]->playSound();
            pressHandled = true;
            *pressed = i;
            return -1;
        }
        // A key of 0 means the row has no hot key; without that test a code of 0 would set off the
        // first such button.
        if (code == kOnlineCodeBase + i || (rows[i].key != 0 && code == rows[i].key)) {
            buttons[size_t(i)]->playSound();
            return i;
        }
    }
    return -1;
}

template <size_t N>
void deleteButtons(std::array<std::unique_ptr<Button>, N>& buttons) {
    for (auto& b : buttons) b.reset();
}

// Used after another window or a failed connection, to make the buttons that still exist usable
// again.
template <size_t N>
void enableButtons(std::array<std::unique_ptr<Button>, N>& buttons) {
    for (auto& b : buttons)
        if (b) b->setEnabled(true, true);
}

// Hot keys are compared in capitals, so 'c' becomes 'C'. The handlers keep the original code for
// the fields, where the case of a letter matters.
int32_t upper(int32_t code) { return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code; }

// The buffer is one longer than size and filled with zeros, so a setting that was not written
// reads as an empty string.
std::string settingText(int row, int size) {
    std::vector<char> buffer(size_t(size) + 1, 0);
    gSettings.getText(row, buffer.data(), size + 1);
    return buffer.data();
}

// ---------------------------------------------------------------------------------------
// The logon dialog's drawing

void drawLogonLabels(LogonMenuState& s) {
    drawText(s.target, kNameLabel, "Player Name:", gColorGreen, kLabelFont, false);
    drawText(s.target, kPasswordLabel, "Password", gColorGreen, kLabelFont, false);
    drawText(s.target, kRememberLabel, "Remember Password", gColorGreen, kLabelFont, false);
}

void drawLogonScreen(LogonMenuState& s) {
    if (s.target) DrawImageResource(kLogonPicture, s.target, s.target->pitch, false, 0, 0);
    drawTitle(s.target, kLogonTitle, "Logon to QEL2 Server");
    drawLogonLabels(s);
}

/** The dialog again after a window over it: background, labels, fields, buttons. */
void redrawLogonScreen(LogonMenuState& s) {
    drawLogonScreen(s);
    for (TextEntryField* f : {s.nameField.get(), s.passwordField.get()})
        if (f) f->draw(false);
    enableButtons(s.buttons);
    redraw();
}

void showLogonMessage(LogonMenuState& s, const std::string& text) {
    s.lastMessage = text;
    ShowMessage(text.c_str(), 0, 1, 1, 0);
}

TextEntryField* activeLogonField(LogonMenuState& s) {
    return s.activeField == kLogonName ? s.nameField.get() : s.activeField == kLogonPassword ? s.passwordField.get() : nullptr;
}

// A click on the field already in edit changes nothing. Otherwise the old field is committed
// first, while activeField still names it, and only then does the new one take over.
void editLogonField(LogonMenuState& s, int field) {
    if (s.activeField == field) return;
    if (s.activeField != kLogonNoField) CommitLogonField(s);
    TextEntryField* f = field == kLogonName ? s.nameField.get() : s.passwordField.get();
    s.activeField = field;
    if (f) f->activate();
}

}  // namespace

// Builds one table row into a button. A negative picture gives an area without images, sized from
// the row's inclusive edges; otherwise the picture and the next number are its two images, as with
// 1303 and 1304. The result is null when there is no screen window, so callers test each button.
std::unique_ptr<Button> CreateOnlineButton(const OnlineButtonRow& row, int index) {
    const int32_t window = GetScreenWindow();
    if (window < 0) return nullptr;
    std::unique_ptr<Button> b;
    if (row.picture < 0) {
        b = std::make_unique<Button>(row.x, row.y, int16_t(row.right - row.x + 1), int16_t(row.bottom - row.y + 1));
    } else {
        b = std::make_unique<Button>(row.picture, row.picture + 1, row.x, row.y);
        if (row.caption) {
            const int previous = fontGetCurrent();
            fontSet(kTitleFont);
            b->drawOutlinedCaption(row.caption, 0, 0, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
            fontSet(previous);
        }
    }
    // The index must be the row's place in its table, since buttonStep subtracts nothing but
    // compares base plus index with each incoming code.
    b->setCodes(kPressCodeBase + index, kOnlineCodeBase + index);
    b->setSound(row.sound);
    b->create(window);
    return b;
}

// Each space becomes a backquote, so "my cat" turns into "my`cat". Both the logon and the channel
// passwords pass through here when their field is committed, which keeps a password typed twice
// the same way equal.
std::string PasswordWithoutBlanks(std::string text) {
    std::replace(text.begin(), text.end(), ' ', kPasswordBlank);
    return text;
}

std::string LogonResultMessage(int32_t result, bool creating, int32_t revokedSeconds) {
    char text[128];
    switch (result) {
        case 6001:
            return "You don't have an account on the server. Please choose a name, a password, and then hit Create "
                   "Account.";
        case kStatusInvalidPassword:
            // The same result means a taken name while creating an account and a wrong password
            // while logging on, hence the creating argument.
            return creating ? "That account already exists, please choose a different name."
                            : "The password you entered is invalid. Please try again.";
        case 6003: return "We were unable to create an account for you. Please contact a system administrator.";
        case 6004:
        case 6005:
            // Zero or fewer seconds stands for a revocation without end, and is handled before any
            // minutes are worked out.
            if (revokedSeconds <= 0) return "Your account has been revoked permanently.";
            // Minutes are rounded up: 61 seconds give (61 + 59) / 60 = 2, and 60 seconds give 1.
            // The sum is made in 64 bits so that a value near the int32_t limit cannot overflow.
            std::snprintf(text, sizeof text, "Your account has been revoked for %d minutes.",
                          int((int64_t(revokedSeconds) + 59) / 60));
            return text;
        case 6006: return "I'm sorry, that account is already in use.";
        default: return "There was an error logging onto the server, please try again.";
    }
}

// Puts the state back to its start and draws the dialog with the mouse hidden. Player name and
// password are filled in before the fields are made, because makeField shows what the owner arrays
// hold at that moment.
void BuildLogonMenu(LogonMenuState& s, int32_t mode) {
    RemotePlayState& rp = *GetRemotePlay();
    s.target = screenTarget();
    s.mode = mode;
    s.done = false;
    s.result = 0;
    s.activeField = kLogonNoField;
    mouseHide();
    drawLogonScreen(s);
    setOwner(s.playerName, kLogonTextChars, rp.playerName);
    s.remember = gSettings.getInt(kSettingRememberPassword) != 0;
    s.password[0] = 0;
    // The saved password is read only if it is to be remembered; otherwise the field starts empty.
    if (s.remember) setOwner(s.password, kLogonTextChars, settingText(kSettingPassword, kLogonTextChars));
    s.masked.assign(std::string(s.password).size(), '*');
    for (int i = 0; i < kLogonButtonCount; ++i) s.buttons[size_t(i)] = CreateOnlineButton(LogonButtons[i], i);
    if (Button* t = s.buttons[kLogonRemember].get()) {
        // The button keeps its pressed look as a check mark, so it starts out matching the
        // setting.
        t->setFlags(kButtonToggle | kButtonToggleOnPress);
        t->setPressed(s.remember);
    }
    s.nameField = makeField(s.target, boxOf(LogonButtons[kLogonName]), s.playerName, kLogonTextChars,
                            TextEntryField::kNoSpaces);
    s.passwordField = makeField(s.target, boxOf(LogonButtons[kLogonPassword]), s.password, kLogonTextChars,
                                TextEntryField::kMasked);
    mouseShow();
    redraw();
}

// Ends the running edit and takes over its text. storeText must come before the owner array is
// read, and showField then displays the text as changed here.
void CommitLogonField(LogonMenuState& s) {
    TextEntryField* f = activeLogonField(s);
    const int field = s.activeField;
    // Cleared before anything else, so the state names no active field even if the field does not
    // exist.
    s.activeField = kLogonNoField;
    if (!f) return;
    f->storeText();
    f->deactivate();
    if (field == kLogonName) {
        std::string name = s.playerName;
        // An empty name is replaced, so the network layer and the field both get "No Name".
        if (name.empty()) name = "No Name";
        setOwner(s.playerName, kLogonTextChars, name);
        RMT_SetPlayerName(s.playerName);
        showField(f, s.playerName);
    } else {
        setOwner(s.password, kLogonTextChars, PasswordWithoutBlanks(s.password));
        // Keeps one star for each character of the password, counted after the blanks were
        // replaced.
        s.masked.assign(std::string(s.password).size(), '*');
        if (s.remember) gSettings.setText(kSettingPassword, s.password);
        showField(f, s.password);
    }
}

// Flips the choice, writes password and flag to the settings together and saves them. setPressed
// then brings the button's look in line with the new value.
void ToggleRememberPassword(LogonMenuState& s) {
    s.remember = !s.remember;
    // On: the password typed so far is remembered; off: the remembered one goes at once.
    gSettings.setText(kSettingPassword, s.remember ? s.password : "");
    gSettings.setInt(kSettingRememberPassword, s.remember ? 1 : 0);
    gSettings.save();
    if (Button* t = s.buttons[kLogonRemember].get()) t->setPressed(s.remember);
}

// Shows the terms of service and, if they are accepted, goes through LogonClicked with
// createAccount set. That one flag turns the connection into the creation of an account, and
// LogonClicked clears it again on each of its ways out.
void CreateAccountClicked(LogonMenuState& s) {
    std::ifstream in(kTermsFileName, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string terms((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading through stream buffer iterators does not set the stream's state, so a failed stream
    // here comes from the open.
    if (!in && terms.empty()) {
        showLogonMessage(s, "The terms of service could not be read.");
        return;
    }
    const bool agreed = RunDialogLicense(terms.c_str());
    // The terms covered the dialog, so it is drawn again whether or not they were accepted.
    redrawLogonScreen(s);
    if (!agreed) return;
    RemotePlayState& rp = *GetRemotePlay();
    rp.createAccount = 1;
    RMT_SetPlayerName(s.playerName);
    RMT_SetPassword(s.password);
    LogonClicked(s);
}

// Connects with the name and password held in the state. A blank password or a failed connection
// shows a message and leaves the dialog open; success tears the dialog down and runs the server
// choice before returning.
void LogonClicked(LogonMenuState& s) {
    RemotePlayState& rp = *GetRemotePlay();
    RMT_SetPlayerName(s.playerName);
    if (s.password[0] == 0) {
        showLogonMessage(s, "I'm sorry, but you cannot have a blank password. Please enter a password and try again.");
        rp.createAccount = 0;
        return;
    }
    RMT_SetPassword(s.password);
    ShowStatusWindow(1, "Connecting to QEL2 Server");
    const int32_t result = RMT_Connect(s.mode);
    // The status window is closed before the result is looked at, so an error message does not
    // appear with it still open.
    ShowStatusWindow(0, nullptr);
    if (result != 0) {
        // The message depends on createAccount, so the flag may be cleared only after this call.
        showLogonMessage(s, LogonResultMessage(result, rp.createAccount != 0, RMT_GetAccountInfo()));
        rp.createAccount = 0;
        return;
    }
    rp.createAccount = 0;
    s.lastMessage.clear();
    // Fields and buttons go before the server choice starts, because that screen draws its own
    // picture and buttons in the same window.
    s.nameField.reset();
    s.passwordField.reset();
    deleteButtons(s.buttons);
    redraw();
    // Backing out of the server choice counts as cancelling the logon, which makes RunLogonMenu
    // close the connection.
    if (!RunServerMenu()) s.result = kOnlineCancelled;
    s.done = true;
}

void LogonCancel(LogonMenuState& s) {
    s.nameField.reset();
    s.passwordField.reset();
    deleteButtons(s.buttons);
    redraw();
    s.result = kOnlineCancelled;
    s.done = true;
}

// Gives the code first to the field in edit, then to the buttons. The field gets it as typed,
// while buttons and hot keys get it in capitals.
void LogonMenuHandleCode(LogonMenuState& s, int32_t typed) {
    const int32_t code = upper(typed);
    if (code >= 1 && code <= kLastKeyCode) s.pressHandled = false;
    switch (fieldStep(activeLogonField(s), typed)) {
        case FieldStep::kTaken: return;
        case FieldStep::kCommit: CommitLogonField(s); return;
        case FieldStep::kCommitAndGoOn: CommitLogonField(s); break;
        case FieldStep::kGoOn: break;
    }
    int pressed = -1;
    const int released = buttonStep(s.buttons, LogonButtons, code, s.pressHandled, &pressed);
    if (pressed == kLogonRemember) ToggleRememberPassword(s);  // the toggle acts on its press
    switch (released) {
        case kLogonName:
        case kLogonPassword: editLogonField(s, released); break;
        case kLogonRemember:
            // The press has already changed the setting; the release only restores the look that
            // belongs to it.
            if (Button* t = s.buttons[kLogonRemember].get()) t->setPressed(s.remember);
            break;
        case kLogonCreate: CreateAccountClicked(s); break;
        case kLogonLogon: LogonClicked(s); break;
        case kLogonCancel: LogonCancel(s); break;
        default: break;
    }
}

// Runs the dialog until it is done and returns whether the player is logged on. The outer loop
// redraws the whole dialog; the inner one handles input until a button that may have opened
// another window has been handled.
bool RunLogonMenu(int32_t mode) {
    LogonMenuState s;
    gLogonMenu = &s;
    BuildLogonMenu(s, mode);
    while (!s.done) {
        // After a box or the terms the screen is drawn again and its buttons enabled.
        redrawLogonScreen(s);
        while (!s.done) {
            const int32_t code = inputPoll();
            RMT_Poll();
            LogonMenuHandleCode(s, code);
            // Create Account and Logon may have shown a box or the terms over the dialog.
            if (code == kOnlineCodeBase + kLogonCreate || code == kOnlineCodeBase + kLogonLogon) break;
            // Sleeps only when no input waits, so queued keys are handled without a pause and an
            // idle dialog does not keep the processor busy.
            if (code == kInputNone) sysSleep(kIdleSleepMs);
        }
    }
    gLogonMenu = nullptr;
    RemotePlayState& rp = *GetRemotePlay();
    rp.createAccount = 0;
    if (s.result == kOnlineCancelled) {
        // After a cancel, a connection made during this logon may still be open, so server and
        // port are closed before returning.
        if (rp.transportEnabled || rp.serverConnected) {
            RMT_DisconnectServer();
            RMT_ClosePort(kCloseLink);
        }
        return false;
    }
    return rp.loggedOn != 0;
}

// ---------------------------------------------------------------------------------------
// Server choice

namespace {

constexpr int16_t kServerListX = 220, kServerListY = 225, kServerListH = 158;
constexpr int16_t kServerTrackX = 409, kServerTrackY = 225, kServerTrackH = 172, kThumbW = 22, kThumbH = 20;

}  // namespace

int32_t OnlineRowHeight() { return fontRowHeight(); }

// Turns a screen's list positions into a ScrollLayout, then draws the list for the first time. The
// track's background is saved after the picture is drawn and before draw() runs. The rows must be
// filled before draw(), which shows them.
void TOnlineScrollList::place(const DrawTarget& target, const OnlineListPlace& p) {
    ScrollLayout l;
    l.rowIdBase = p.rowIdBase;
    l.backgroundX = p.backgroundX;
    l.backgroundY = p.backgroundY;
    l.listX = p.listX;
    l.listY = p.listY;
    // The rows and the track right of them, so that a click on the track is no row's.
    l.listWidth = int16_t(p.trackX + kThumbW - p.listX);
    l.listHeight = p.listHeight;
    l.textX = 4;
    l.trackX = p.trackX;
    l.trackY = p.trackY;
    l.trackWidth = kThumbW;
    l.trackHeight = p.trackHeight;
    l.thumbHeight = kThumbH;
    l.backgroundPicture = p.backgroundPicture;
    l.thumbPicture = p.thumbPicture;
    // Only whole rows count: a height of 158 without a title and with 14-pixel rows gives 11 rows,
    // and 4 pixels stay empty.
    l.visibleRows = int16_t((p.listHeight - p.titleHeight) / fontRowHeight());
    l.normalColour = gColorGreen;
    l.selectedColour = gColorBlue;
    fRows.clear();
    TScrollDisplay::configure(target, l);
    // Calls the base class by name, as the override would also write row texts, which are not
    // filled yet.
    TScrollDisplay::drawBackground();
    saveTrackBackground();
    fillRows();
    draw();
}

// Writes the row texts over the base class's background, in the colour of each row's selection
// state. The width leaves out the track and the text margin: for the server list, 211 - 22 - 4 =
// 185 pixels.
void TOnlineScrollList::drawBackground() {
    TScrollDisplay::drawBackground();
    if (!fTarget.pixels) return;
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    for (size_t i = 0; i < fRows.size(); ++i) {
        const ScrollRow& r = fRows[i];
        const char* text = r.first.text.text();
        if (!text) continue;
        const uint32_t colour = r.selected ? r.first.selectedColour : r.first.normalColour;
        DrawTextInBox(fTarget.pixels, fTarget.pitch, text, fLayout.listX + fLayout.textX,
                      fLayout.listY + int32_t(i) * fRowHeight, fLayout.listWidth - fLayout.trackWidth - fLayout.textX,
                      fRowHeight, colour, false, true);
    }
    fontSet(previous);
}

// Gives the list entry at a height on the screen, or -1 outside the visible rows. The entry may
// lie past the end of a short list, so callers still compare it with the number of entries.
int32_t TOnlineScrollList::entryAt(int32_t y) const {
    if (fRowHeight <= 0) return -1;
    const int32_t row = (y - fLayout.listY) / fRowHeight;
    // The test against listY is needed because division rounds toward zero: 5 pixels above the
    // list, with 14-pixel rows, -5 / 14 is 0 and would pass for the first row.
    if (y < fLayout.listY || row >= fVisibleRows) return -1;
    return row + fFirstRow;
}

void TServerScrollList::configure(const DrawTarget& target) {
    place(target, OnlineListPlace{6100, 220, 211, kServerListX, kServerListY, kServerListH,
                                  kServerTrackX, kServerTrackY, kServerTrackH, 1317, 1318, 0});
}

// Copies the visible part of the server list into the rows and keeps a choice in place: -1 for an
// empty list, else the first server when none was chosen. Rows past the end get a blank, which
// clears what they showed before.
void TServerScrollList::fillRows() {
    RemotePlayState& rp = *GetRemotePlay();
    fTotalRows = int32_t(rp.servers.size());
    if (rp.servers.empty()) {
        rp.chosenServer = -1;
    } else if (rp.chosenServer < 0) {
        rp.chosenServer = 0;
    }
    fSelected = rp.chosenServer;
    for (size_t i = 0; i < fRows.size(); ++i) {
        const size_t at = size_t(fFirstRow) + i;
        fRows[i].first.text.assignText(at < rp.servers.size() ? rp.servers[at].c_str() : " ");
    }
}

void TServerScrollList::clickRow(int32_t, int32_t y) {
    RemotePlayState& rp = *GetRemotePlay();
    const int32_t at = entryAt(y);
    if (at < 0 || at >= int32_t(rp.servers.size())) return;
    rp.chosenServer = at;
    gSoundManager.playEffect(kRowSound);
    // fillRows carries the new choice into fSelected, so it must run before the drawing.
    fillRows();
    draw();
}

void BuildServerMenu(ServerMenuState& s) {
    s.target = screenTarget();
    s.done = s.chosen = false;
    mouseHide();
    if (s.target) DrawImageResource(kServerPicture, s.target, s.target->pitch, false, 0, 0);
    drawTitle(s.target, kServerTitle, "Select QEL2 Server");
    for (int i = 0; i < kServerButtonCount; ++i) s.buttons[size_t(i)] = CreateOnlineButton(ServerListButtons[i], i);
    if (s.target) s.list.configure(*s.target);
    mouseShow();
    redraw();
}

// Connects to the chosen server and returns true only when the screen is finished. A missing or
// outdated choice is ignored, and a failed connection redraws the title, buttons and list so that
// another server can be tried.
bool ServerLogonClicked(ServerMenuState& s) {
    RemotePlayState& rp = *GetRemotePlay();
    if (rp.chosenServer < 0 || size_t(rp.chosenServer) >= rp.servers.size()) return false;
    if (!RMT_ConnectServer()) {
        ShowMessage("There was an error logging onto the server, please try again.", 0, 1, 1, 0);
        rp.loggedOn = 0;
        drawTitle(s.target, kServerTitle, "Select QEL2 Server");
        enableButtons(s.buttons);
        s.list.draw();
        redraw();
        return false;
    }
    rp.loggedOn = 1;
    deleteButtons(s.buttons);
    redraw();
    s.chosen = true;
    s.done = true;
    return true;
}

// Returns true when the screen is done. Cancel acts on the press and is tested before the buttons,
// so its release is not waited for.
bool ServerMenuHandleCode(ServerMenuState& s, int32_t typed) {
    const int32_t code = upper(typed);
    bool pressHandled = false;
    if (code == kKeyEsc || code == 'C' || code == kPressCodeBase + kServerCancel) {
        deleteButtons(s.buttons);
        redraw();
        s.done = true;
        return true;
    }
    int pressed = -1;
    switch (buttonStep(s.buttons, ServerListButtons, code, pressHandled, &pressed)) {
        // The connection is made on the release: a failed one keeps the list, and the press
        // has already passed.
        case kServerLogon: return ServerLogonClicked(s);
        case kServerUp: s.list.scrollUp(); break;
        case kServerDown: s.list.scrollDown(); break;
        default: break;
    }
    return s.done;
}

// Runs the server choice as its own loop and returns true only if a connection was made. The list
// handles the mouse before the code is acted on, so a click on a row counts before a Logon in the
// same pass.
bool RunServerMenu() {
    ServerMenuState s;
    gServerMenu = &s;
    BuildServerMenu(s);
    while (!s.done) {
        const int32_t code = inputPoll();
        RMT_Poll();
        s.list.handleMouseEvent();
        if (ServerMenuHandleCode(s, code)) break;
        if (code == kInputNone) sysSleep(kIdleSleepMs);
    }
    gServerMenu = nullptr;
    return s.chosen;
}

// ---------------------------------------------------------------------------------------
// Chat channels

namespace {

constexpr int16_t kChannelListX = 394, kChannelListY = 80, kChannelListH = 331;
constexpr int16_t kChannelTrackX = 582, kChannelTrackY = 79, kChannelTrackH = 319;

// The button not shown is never created and its slot stays null.
bool channelButtonShown(bool create, int i) {
    if (i == kChannelCreate) return create;
    if (i == kChannelJoin) return !create;
    return true;
}

const OnlineButtonRow* channelRows(const ChannelMenuState& s) { return ChannelMenuButtons[s.create ? 0 : 1]; }

TextEntryField* activeChannelField(ChannelMenuState& s) {
    return s.activeField == kChannelName      ? s.nameField.get()
           : s.activeField == kChannelPassword ? s.passwordField.get()
                                               : nullptr;
}

void drawChannelScreen(ChannelMenuState& s) {
    if (s.target) DrawImageResource(kChannelPicture, s.target, s.target->pitch, false, 0, 0);
    drawTitle(s.target, kChannelTitle, "QEL2 Chat Channels");
    drawText(s.target, kChannelNameLabel, "Channel Name", gColorText, kLabelFont, false);
    drawText(s.target, kChannelPasswordLabel, "Password", gColorText, kLabelFont, false);
}

void leaveChannelMenu(ChannelMenuState& s) {
    s.nameField.reset();
    s.passwordField.reset();
    deleteButtons(s.buttons);
    redraw();
    s.done = true;
}

/** In the channel: the screen's buttons go, the chat room runs, and the screen is done. */
void enterChatRoom(ChannelMenuState& s) {
    // The screen is taken down first, so no buttons or fields of it are left while the chat room
    // runs.
    leaveChannelMenu(s);
    RunChatRoom();
}

}  // namespace

void TChannelScrollList::configure(const DrawTarget& target, ChannelMenuState* screen) {
    // Must be set before place(), which calls fillRows, and that reads the screen's chosen
    // channel. The pointer leads back to the state holding this list, so that state must stay
    // where it is.
    fScreen = screen;
    place(target, OnlineListPlace{6200, 393, 66, kChannelListX, kChannelListY, kChannelListH,
                                  kChannelTrackX, kChannelTrackY, kChannelTrackH, 1329, 1330, 14});
}

void TChannelScrollList::fillRows() {
    const RemotePlayState& rp = *GetRemotePlay();
    fTotalRows = int32_t(rp.lobbies.size());
    fSelected = fScreen ? fScreen->chosen : -1;
    for (size_t i = 0; i < fRows.size(); ++i) {
        const size_t at = size_t(fFirstRow) + i;
        if (at < rp.lobbies.size()) {
            char text[64];
            const tSession& c = rp.lobbies[at];
            // A row reads like "Lobby - 3", name and player count. It is cut to 63 characters, so
            // a very long name loses its count; a channel without a name shows an empty one.
            std::snprintf(text, sizeof text, "%s - %d", c.fName.text() ? c.fName.text() : "", int(c.fPlayerCount));
            fRows[i].first.text.assignText(text);
        } else {
            fRows[i].first.text.assignText(" ");
        }
    }
}

// Chooses a channel for the join screen and copies its name into the name field. JoinChatClicked
// uses the chosen index, not this text.
void TChannelScrollList::clickRow(int32_t, int32_t y) {
    if (!fScreen || fScreen->create) return;  // the create screen takes no channel from the list
    const RemotePlayState& rp = *GetRemotePlay();
    const int32_t at = entryAt(y);
    if (at < 0 || at >= int32_t(rp.lobbies.size())) return;
    ChannelMenuState& s = *fScreen;
    s.chosen = at;
    gSoundManager.playEffect(kRowSound);
    fillRows();
    draw();
    // The channel's name becomes the typed one; a field being edited stops.
    if (TextEntryField* f = activeChannelField(s)) {
        // The edit stops without storeText, since the name is about to be replaced. Clearing
        // activeField also keeps EditChannelField below from committing the abandoned edit.
        f->deactivate();
        s.activeField = kLogonNoField;
    }
    const tSession& c = rp.lobbies[size_t(at)];
    setOwner(s.channelName, kChannelTextChars, c.fName.text() ? c.fName.text() : "");
    showField(s.nameField.get(), s.channelName);
    // A channel with the password flag moves the edit to the password field at once.
    if (c.fFlags & kFlagPassword) EditChannelField(s, kChannelPassword);
}

void BuildChannelMenu(ChannelMenuState& s, bool create) {
    s.target = screenTarget();
    s.create = create;
    s.done = false;
    // Choice and active field are cleared before the list is configured and the first edit begins:
    // fillRows reads the choice, and EditChannelField would return early or commit a leftover
    // field.
    s.chosen = -1;
    s.activeField = kLogonNoField;
    s.channelName[0] = s.password[0] = 0;
    s.masked.clear();
    mouseHide();
    drawChannelScreen(s);
    const OnlineButtonRow* rows = channelRows(s);
    for (int i = 0; i < kChannelButtonCount; ++i)
        if (channelButtonShown(create, i)) s.buttons[size_t(i)] = CreateOnlineButton(rows[i], i);
    s.nameField = makeField(s.target, boxOf(rows[kChannelName]), s.channelName, kChannelTextChars,
                            TextEntryField::kAnyText);
    s.passwordField = makeField(s.target, boxOf(rows[kChannelPassword]), s.password, kChannelTextChars,
                                TextEntryField::kMasked);
    if (s.target) s.list.configure(*s.target, &s);
    // The channels are asked for once before the list is shown; lastRefresh then starts the
    // interval that RunChannelMenu waits for.
    RMT_GetAvailableChatChannels();
    s.lastRefresh = GetTicks();
    s.list.fillRows();
    s.list.draw();
    EditChannelField(s, kChannelName);
    mouseShow();
    redraw();
}

// Moves the edit to a field, committing the one before it. The commit depends on activeField, so
// it must run before the new value is written.
void EditChannelField(ChannelMenuState& s, int field) {
    if (s.activeField == field) return;
    if (s.activeField != kLogonNoField) CommitChannelField(s);
    TextEntryField* f = field == kChannelName ? s.nameField.get() : s.passwordField.get();
    s.activeField = field;
    if (f) f->activate();
}

// Works as CommitLogonField does, but stays local: an empty name becomes "No Name", and nothing is
// sent or saved until Create or Join is used.
void CommitChannelField(ChannelMenuState& s) {
    TextEntryField* f = activeChannelField(s);
    const int field = s.activeField;
    s.activeField = kLogonNoField;
    if (!f) return;
    f->storeText();
    f->deactivate();
    if (field == kChannelName) {
        if (s.channelName[0] == 0) setOwner(s.channelName, kChannelTextChars, "No Name");
        showField(f, s.channelName);
    } else {
        setOwner(s.password, kChannelTextChars, PasswordWithoutBlanks(s.password));
        s.masked.assign(std::string(s.password).size(), '*');
        showField(f, s.password);
    }
}

void CreateChatClicked(ChannelMenuState& s) {
    // A result of 0 means success; with any other the screen stays open with its fields unchanged.
    if (RMT_CreateChannel(s.channelName, s.password) == 0) enterChatRoom(s);
}

void JoinChatClicked(ChannelMenuState& s) {
    const RemotePlayState& rp = *GetRemotePlay();
    // The list can shrink between the choice and the click, so the index is compared with its
    // present size.
    if (s.chosen < 0 || s.chosen >= int32_t(rp.lobbies.size())) return;
    if (RMT_JoinChannel(s.chosen, s.password) == 0) enterChatRoom(s);
}

void ChannelMenuHandleCode(ChannelMenuState& s, int32_t typed) {
    const int32_t code = upper(typed);
    if (code >= 1 && code <= kLastKeyCode) s.pressHandled = false;
    switch (fieldStep(activeChannelField(s), typed)) {
        case FieldStep::kTaken: return;
        case FieldStep::kCommit: CommitChannelField(s); return;
        case FieldStep::kCommitAndGoOn: CommitChannelField(s); break;
        case FieldStep::kGoOn: break;
    }
    // Reached only when no field has taken the code, so a 'c' typed into a name is text and leaves
    // the screen only outside an edit.
    if (code == kKeyEsc || code == 'C' || code == kPressCodeBase + kChannelCancel) {
        leaveChannelMenu(s);
        return;
    }
    int pressed = -1;
    switch (buttonStep(s.buttons, channelRows(s), code, s.pressHandled, &pressed)) {
        case kChannelName:
        // The fields carry no hot key, so the code is certainly a release and subtracting the base
        // gives the field's index.
        case kChannelPassword: EditChannelField(s, code - kOnlineCodeBase); break;
        case kChannelCreate: CreateChatClicked(s); break;
        case kChannelJoin: JoinChatClicked(s); break;
        case kChannelCancel: leaveChannelMenu(s); break;
        case kChannelUp: s.list.scrollUp(); break;
        case kChannelDown: s.list.scrollDown(); break;
        default: break;
    }
}

// Runs the channel screen until it is left or a chat room has ended, and returns true in both
// cases.
bool RunChannelMenu(bool create) {
    ChannelMenuState s;
    gChannelMenu = &s;
    BuildChannelMenu(s, create);
    while (!s.done) {
        const int32_t code = inputPoll();
        RMT_Poll();
        // The list is asked for again without waiting: the answers come in while the
        // screen goes on.
        if (TicksSince(s.lastRefresh) >= kChannelRefreshMs) {
            s.lastRefresh = GetTicks();
            RMT_GetAvailableChatChannels(0);
            // A choice past the end of the present list is dropped before the rows are filled, so
            // no row is marked for a channel that is gone.
            if (s.chosen >= int32_t(GetRemotePlay()->lobbies.size())) s.chosen = -1;
            s.list.fillRows();
            s.list.draw();
        }
        s.list.handleMouseEvent();
        ChannelMenuHandleCode(s, code);
        if (code == kInputNone) sysSleep(kIdleSleepMs);
    }
    gChannelMenu = nullptr;
    return true;
}
