// The multiplayer menu: the protocol buttons, the three action pages, the title, and the
// actions that start the set-up menus and the hot-seat games.
#include "multiplayer/multiplayermenu.h"

#include <ctime>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "multiplayer/connectmenu.h"
#include "multiplayer/onlinemenu.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setupmenu.h"
#include "multiplayer/setupviews.h"
#include "platform/systime.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "core/localrandom.h"

// The index is shared: rows 0 to 4 match the ProtocolKind values and all rows match the kButton
// constants, so reordering them breaks both. Each picture is the raised image, and the next number
// is the pressed one. Rows with picture -1 can be built only through a row of ProtocolPageButtons.
const MultiplayerMenuButtonRow MultiplayerMenuButtons[kMultiplayerButtonCount] = {
    {"Local Area Network", 18, 209, 1271, 3231},
    {"Internet", 231, 209, 1273, 3231},
    {"Hot Seat", 441, 209, 1275, 3231},
    {"Serial Game", 124, 262, 1277, 3231},
    {"Modem Game", 340, 262, 1279, 3231},
    {"Host Network Game", -1, -1, -1, 3231},
    {"Join Network Game", -1, -1, -1, 3231},
    {"Create Chat", -1, -1, -1, 3231},
    {"Join Chat", -1, -1, -1, 3231},
    {"Hot Seat Game", -1, -1, -1, 3231},
    {"Hot Seat Scenarios", -1, -1, -1, 3231},
    {"Load Hot Seat Game", -1, -1, -1, 3231},
    {"Cancel", 252, 430, 1281, 3238},
};

// The page groups in MultiplayerMenuState refer to these rows by number: 0 and 1 for the network
// page, 2 to 5 for the Internet page, 6 to 8 for the hot seat. Host Network Game therefore sits at
// (184, 310) on the first and at (20, 310) on the second, with different pictures.
const ProtocolPageRow ProtocolPageButtons[9] = {
    {184, 310, 1283}, {184, 370, 1285}, {20, 310, 1293}, {351, 310, 1295}, {20, 374, 1297},
    {351, 374, 1299}, {184, 310, 1287}, {20, 374, 1289}, {351, 374, 1291},
};

// Points at a local of RunMultiplayerMenu, so it is valid only while that function runs.
MultiplayerMenuState* gMultiplayerMenu = nullptr;

namespace {

constexpr int32_t kMenuPicture = 3398;
constexpr int kMenuFont = 1;
constexpr int32_t kTitleX = 201, kTitleY = 161, kTitleWidth = 237, kTitleHeight = 18;
constexpr int32_t kLastKeyCode = 0x6FFF;
constexpr uint32_t kIdleSleepMs = 5;
constexpr int kCaptionMargin = 2;
constexpr int kFileTypeNetwork = 4;
constexpr int kFileTypeHotSeat = 3;
constexpr int kFileTypeScenario = 9;
constexpr int kPlayResume = 11;

/** The connect mode of each protocol button. */
constexpr uint8_t kProtocolModes[kProtocolButtonCount] = {kConnectIPX, kConnectIP, 0, kConnectSerial,
                                                          kConnectModem};

bool isActionEnabled(int index) {
    // The chat channels while the online transport is there.
    if (index == kButtonCreateChat || index == kButtonJoinChat) return gOurCallback.hasIP;
    return true;
}

// A negative window number means there is no screen window, and then nothing is drawn.
void redraw() {
    const int32_t window = GetScreenWindow();
    if (window >= 0) windowDraw(window);
}

// The emptied slots matter: the create-if-missing checks elsewhere test them for null to decide
// what to rebuild.
void deleteButtons(MultiplayerMenuState& s) {
    for (auto& b : s.buttons) b.reset();
}

/** Leaves the screen to a sub-screen: buttons gone, ripples released. */
void leaveScreen(MultiplayerMenuState& s) {
    // This removes Cancel and the protocol buttons as well as the page's actions. ShowProtocolPage
    // does not bring Cancel back for the Internet page or when no protocol is chosen; the
    // RefreshProtocolButtons call in the menu loop does.
    deleteButtons(s);
    redraw();
    s.ripples.release();
}

// Draws the picture before attaching the ripples to the same target, which undoes the release made
// in leaveScreen. Without a target neither happens.
void drawBackground(MultiplayerMenuState& s) {
    if (!s.target) return;
    DrawImageResource(kMenuPicture, s.target, s.target->pitch, false, 0, 0);
    s.ripples.attach(*s.target, kMenuPicture);
}

/** Back from a sub-screen: the title, the network started again, the menus' state. */
void backFromScreen(MultiplayerMenuState& s) {
    // The region is looked up again after the sub-screen. No buttons are rebuilt here, so callers
    // follow with ShowProtocolPage or RefreshProtocolButtons.
    s.target = GetLayoutRegion(kRegionWholeScreen);
    drawBackground(s);
    DrawProtocolTitle(s, false);
    RMT_InitNetwork();
    gGameState = kGameStateLeaving;
}

// Sets the pressed look first and then the enabled state from ProtocolAvailable. Kinds that have
// no button, -1 and 12, and empty slots are ignored, so callers may pass the state's kind
// unchecked.
void pressProtocol(MultiplayerMenuState& s, int index, bool down) {
    if (index < 0 || index >= kProtocolButtonCount || !s.buttons[size_t(index)]) return;
    s.buttons[size_t(index)]->setPressed(down);
    s.buttons[size_t(index)]->setEnabled(ProtocolAvailable(index), true);
}

// A connection survives as long as the mode stays the same. The hot seat has mode 0, so choosing
// it after a network protocol closes an enabled transport.
void closeOtherMode(MultiplayerMenuState& s, uint8_t mode) {
    if (s.mode != mode && gOurCallback.transportEnabled) RMT_ClosePort(kCloseLink);
    s.mode = mode;
}

/** The Internet: the logon dialog and the server choice unless logged on already; a failed
 *  or cancelled logon leaves no protocol chosen. */
void chooseInternet(MultiplayerMenuState& s) {
    // When already logged on, no sub-screen runs and the existing buttons are kept. After a failed
    // logon, kind is reset before backFromScreen so that the title drawn there is already
    // "Multiplayer Protocol".
    if (!gOurCallback.loggedOn) {
        leaveScreen(s);
        RunLogonMenu(s.mode);
        if (!gOurCallback.loggedOn) {
            s.kind = kProtocolNone;
            s.mode = 0;
        }
        backFromScreen(s);
    }
    // Rebuilds what leaveScreen deleted, since ShowProtocolPage creates no protocol buttons when
    // kind is kProtocolNone.
    RefreshProtocolButtons(s);
    // chooseProtocol ignores a click on the chosen index, so without this reset the Internet
    // button could not be tried again after a failed logon.
    if (!gOurCallback.loggedOn) s.chosen = -1;
    ShowProtocolPage(s);
    RefreshProtocolButtons(s);
    UpdateProtocolButtons(s);
}

void chooseProtocol(MultiplayerMenuState& s, int index) {
    // Choosing the current protocol again does nothing, which keeps its page and any open
    // connection as they are.
    if (index == s.chosen || !ProtocolAvailable(index)) return;
    s.chosen = index;
    // The button index is stored directly as the kind; this works because ProtocolKind numbers its
    // five protocols 0 to 4 in button order.
    s.kind = index;
    closeOtherMode(s, kProtocolModes[index]);
    if (index == kProtocolInternet) chooseInternet(s);
    else ShowProtocolPage(s);
}

/** Create Chat and Join Chat: the channel screen (and the room it opens) on the server. */
void chatAction(MultiplayerMenuState& s, bool create) {
    leaveScreen(s);
    if (s.kind == kProtocolInternet) {
        RunChannelMenu(create);
        backFromScreen(s);
    }
    ShowProtocolPage(s);
}

void networkAction(MultiplayerMenuState& s, bool host) {
    leaveScreen(s);
    // Set before the connect menu and the game start run, so both begin with the role already
    // decided.
    gIsHost = host ? 1 : 0;
    if (s.kind == kProtocolSerial || s.kind == kProtocolModem) {
        const RemotePlayState& rp = gOurCallback;
        // A serial or modem link that is already up is used again; the connect menu runs only when
        // there is none. Because rp is a reference, it shows the current state rather than a copy.
        bool linked = rp.transportEnabled && rp.linkUp;
        if (!linked) linked = RunConnectMenu(s.mode, host ? 1 : 0);
        // The transport is tested again here because the connect menu may have run since the first
        // test.
        if (linked && gOurCallback.transportEnabled) StartNetworkGame(s.mode, host);
    } else {
        StartNetworkGame(s.mode, host);
        // If the transport is down after a LAN or Internet game, the protocol choice is dropped.
        // Clearing chosen lets the same button be clicked again, and clearing mode makes the next
        // choice start from no connection.
        if (!gOurCallback.transportEnabled) {
            s.kind = kProtocolNone;
            s.chosen = -1;
            s.mode = 0;
        }
    }
    backFromScreen(s);
    ShowProtocolPage(s);
}

void hotSeatAction(MultiplayerMenuState& s, int index) {
    leaveScreen(s);
    if (index == kButtonHotSeatGame) {
        RunHotSeatGame();
    } else if (index == kButtonHotSeatScenarios) {
        // A multiplayer scenario: its teams seated on the team page, then the game.
        const int32_t before = gSettings.getInt(kSettingGameFileType);
        // Zero or less means no scenario was picked; the settings are then left alone apart from
        // writing back the same file type.
        const int number = RunSavedGameChooser(kFileTypeScenario, true);
        bool played = false;
        if (number > 0) {
            gSettings.setInt(kSettingGameFileType, kFileTypeScenario);
            gSettings.setInt(kSettingGameFileNumber, number);
            SavedGameInfo info;
            // The world setting follows the scenario's header; if that cannot be read, the current
            // world setting stays.
            if (ReadSavedGameInfo(number, kFileTypeScenario, &info, false)) gSettings.setInt(kSettingWorld, info.world);
            if (RunTeamSetupPage(false)) {
                PlayGame(kPlayResume);
                played = true;
            }
        }
        // Covers both a cancelled chooser and a team page that returned false, so the scenario
        // file type does not remain after a game that never started.
        if (!played) gSettings.setInt(kSettingGameFileType, before);
    } else if (index == kButtonLoadHotSeat) {
        const int32_t before = gSettings.getInt(kSettingGameFileType);
        // The file type is switched before the load menu opens, so it has to be put back below
        // when no slot is chosen.
        gSettings.setInt(kSettingGameFileType, kFileTypeHotSeat);
        const int slot = RunSaveLoadMenu(false, false);
        if (slot > 0) {
            gSettings.setInt(kSettingGameFileNumber, slot);
            PlayGame(kPlayResume);
        } else {
            gSettings.setInt(kSettingGameFileType, before);
        }
    }
    backFromScreen(s);
    ShowProtocolPage(s);
}

// pressHandled tells whether the press already made its sound; leaving by key usually has no press
// code before it, so the sound is played here. Setting kind to kProtocolCancelled also makes
// RefreshProtocolButtons return early, so the deleted buttons are not created again.
void cancel(MultiplayerMenuState& s, bool pressHandled) {
    if (!pressHandled && s.buttons[kButtonMultiplayerCancel]) s.buttons[kButtonMultiplayerCancel]->playSound();
    s.kind = kProtocolCancelled;
    if (s.mode != 0) {
        if (gOurCallback.transportEnabled) RMT_ClosePort(kCloseLink);
        s.mode = 0;
    }
    deleteButtons(s);
    redraw();
    s.ripples.release();
}

}  // namespace

bool ProtocolAvailable(int index) {
    // Each network way while the library offers its transport; the hot seat always.
    switch (index) {
        case kProtocolLan: return gOurCallback.hasIPX;
        case kProtocolInternet: return gOurCallback.hasIP;
        case kProtocolSerial: return gOurCallback.hasSerial;
        case kProtocolModem: return gOurCallback.hasModem;
        case kProtocolHotSeat: return true;
        default: return false;
    }
}

const char* ProtocolTitle(int32_t kind) {
    switch (kind) {
        case kProtocolLan: return "LAN Options";
        case kProtocolInternet: return "Internet Options";
        case kProtocolHotSeat: return "Hot Seat Options";
        case kProtocolSerial: return "Serial Options";
        case kProtocolModem: return "Modem Options";
        case kProtocolCancelled: return "";
        default: return "Multiplayer Protocol";
    }
}

void DrawProtocolTitle(MultiplayerMenuState& s, bool refresh) {
    if (!s.target || !s.target->pixels) return;
    // Points at the box's top left pixel, 161 rows down and 201 pixels in. The box is cleared
    // first because a shorter title would otherwise leave parts of a longer one visible.
    Pixel* row = s.target->pixels + kTitleY * s.target->pitch + kTitleX;
    for (int y = 0; y < kTitleHeight; ++y, row += s.target->pitch)
        for (int x = 0; x < kTitleWidth; ++x) row[x] = 0;
    const int previous = fontGetCurrent();
    fontSet(kMenuFont);
    DrawTextInBox(s.target->pixels, s.target->pitch, ProtocolTitle(s.kind), kTitleX, kTitleY, kTitleWidth,
                  kTitleHeight, gColorText, true, true);
    fontSet(previous);
    // The rectangle's right and bottom edges are inclusive: 201 + 237 - 1 = 437 and 161 + 18 - 1 =
    // 178. Callers that redraw the window afterwards pass false for refresh.
    if (refresh) windowRefreshScreenRect(ScreenRect{kTitleX, kTitleY, kTitleX + kTitleWidth - 1, kTitleY + kTitleHeight - 1});
}

void CreateMultiplayerMenuButton(MultiplayerMenuState& s, int index, int pageRow) {
    const int32_t window = GetScreenWindow();
    if (window < 0 || index < 0 || index >= kMultiplayerButtonCount) return;
    const MultiplayerMenuButtonRow& row = MultiplayerMenuButtons[index];
    int16_t x = row.x, y = row.y;
    int32_t picture = row.picture;
    // A page row replaces the place and the picture, while caption and sound still come from the
    // button's own row. The row is not range-checked: it must be -1 or 0 to 8.
    if (pageRow >= 0) {
        x = ProtocolPageButtons[pageRow].x;
        y = ProtocolPageButtons[pageRow].y;
        picture = ProtocolPageButtons[pageRow].picture;
    }
    // An action button asked for without a page row has picture -1 and ends here, leaving its slot
    // unchanged.
    if (picture < 0) return;
    const int previous = fontGetCurrent();
    fontSet(kMenuFont);
    auto b = std::make_unique<Button>(picture, picture + 1, x, y);
    if (index < kProtocolButtonCount) {
        // The disabled images are the normal ones, so an unavailable protocol is told apart by its
        // grey caption.
        b->loadDisabledImage(picture);
        b->loadDisabledDownImage(picture + 1);
        b->drawCaption(row.caption, kCaptionMargin, kCaptionMargin, gCaptionOrange, gCaptionGold, gCaptionGrey,
                       gCaptionGrey);
        // One chosen at a time: a chosen button stays down until another is chosen.
        b->setFlags(kButtonToggle | kButtonStayDown);
        // Both codes are the same, so a protocol button never sends a press code; the menu loop
        // plays its sound when it handles this one. Internet, index 1, sends 1001.
        b->setCodes(kMultiplayerCodeBase + index, kMultiplayerCodeBase + index);
    } else {
        b->drawCaption(row.caption, 0, 0, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
        // Press and release differ here: the loop plays the sound on the first and carries out the
        // action on the second.
        b->setCodes(kPressCodeBase + index, kMultiplayerCodeBase + index);
    }
    b->setSound(row.sound);
    b->create(window);
    s.buttons[size_t(index)] = std::move(b);
    fontSet(previous);
}

void SetMultiplayerMenuButton(MultiplayerMenuState& s, int index, bool on) {
    // Switching off never creates a button. An action button cannot be created this way either, as
    // it needs a page row.
    if (on && !s.buttons[size_t(index)]) CreateMultiplayerMenuButton(s, index, -1);
    if (s.buttons[size_t(index)]) s.buttons[size_t(index)]->setEnabled(on, true);
}

void XButtonGroup::show(MultiplayerMenuState& s, int redrawFlag) {
    if (redrawFlag == 0)
        for (const tsBtnData& m : fMembers)
            if (s.buttons[size_t(m.button)]) s.buttons[size_t(m.button)]->setEnabled(false, true);
    if (s.target) DrawImageResource(fPicture, s.target, s.target->pitch, false, -1, -1);
    for (const tsBtnData& m : fMembers) {
        if (!s.buttons[size_t(m.button)]) CreateMultiplayerMenuButton(s, m.button, m.row);
        if (s.buttons[size_t(m.button)]) s.buttons[size_t(m.button)]->setEnabled(isActionEnabled(m.button), true);
    }
}

void ShowProtocolPage(MultiplayerMenuState& s) {
    mouseHide();
    // Host and Join appear on two pages at different places, and XButtonGroup::show creates only
    // missing buttons. Without this reset they would keep the place and picture of the previous
    // page.
    for (int i = kButtonHostGame; i <= kButtonLoadHotSeat; ++i) s.buttons[size_t(i)].reset();
    if (s.target) DrawImageResource(kMenuPicture, s.target, s.target->pitch, false, 0, 0);
    // Releases the other protocol buttons, since a toggle button stays down by itself. With kind
    // -1 this releases all five.
    for (int i = 0; i < kProtocolButtonCount; ++i)
        if (i != s.kind) pressProtocol(s, i, false);
    switch (s.kind) {
        case kProtocolLan:
        case kProtocolSerial:
        case kProtocolModem:
            s.networkPage.show(s, 0);
            RefreshProtocolButtons(s);
            pressProtocol(s, s.kind, true);
            break;
        case kProtocolHotSeat:
            s.hotSeatPage.show(s, 0);
            RefreshProtocolButtons(s);
            pressProtocol(s, s.kind, true);
            break;
        case kProtocolInternet:
            s.internetPage.show(s, 0);
            // Does the work of both calls used for the other pages, creating missing protocol
            // buttons and pressing the chosen one, but does not touch Cancel.
            UpdateProtocolButtons(s);
            break;
        default: break;
    }
    DrawProtocolTitle(s, false);
    mouseShow();
    redraw();
}

void UpdateProtocolButtons(MultiplayerMenuState& s) {
    for (int i = 0; i < kProtocolButtonCount; ++i) {
        if (!s.buttons[size_t(i)]) CreateMultiplayerMenuButton(s, i, -1);
        pressProtocol(s, i, i == s.kind);
    }
}

void RefreshProtocolButtons(MultiplayerMenuState& s) {
    // After a cancel the buttons are gone on purpose; going on would create them again on a screen
    // that is being left.
    if (s.kind == kProtocolCancelled) return;
    for (int i = 0; i < kProtocolButtonCount; ++i) {
        if (!s.buttons[size_t(i)]) CreateMultiplayerMenuButton(s, i, -1);
        if (s.buttons[size_t(i)]) s.buttons[size_t(i)]->setEnabled(ProtocolAvailable(i), true);
    }
    SetMultiplayerMenuButton(s, kButtonMultiplayerCancel, true);
    redraw();
}

bool RunMultiplayerMenu() {
    MultiplayerMenuState s;
    gMultiplayerMenu = &s;
    s.target = GetLayoutRegion(kRegionWholeScreen);
    mouseHide();
    if (s.target) DrawImageResource(kMenuPicture, s.target, s.target->pitch, false, 0, 0);
    SeedLocalRandom(uint32_t(std::time(nullptr)));
    const int previous = fontGetCurrent();
    fontSet(kMenuFont);
    // The buttons start disabled because the available transports are read only after
    // RMT_InitNetwork below; RefreshProtocolButtons then enables those that can be used.
    for (int i = 0; i < kProtocolButtonCount; ++i) {
        CreateMultiplayerMenuButton(s, i, -1);
        if (s.buttons[size_t(i)]) s.buttons[size_t(i)]->setEnabled(false, false);
    }
    CreateMultiplayerMenuButton(s, kButtonMultiplayerCancel, -1);
    if (s.buttons[kButtonMultiplayerCancel]) s.buttons[kButtonMultiplayerCancel]->setEnabled(false, false);
    fontSet(previous);
    redraw();
    RMT_InitNetwork();
    UpdateProtocolButtons(s);
    drawBackground(s);
    DrawProtocolTitle(s, false);
    RefreshProtocolButtons(s);
    // The network file type is the menu's default; the hot-seat actions replace it for their own
    // games.
    gSettings.setInt(kSettingGameFileType, kFileTypeNetwork);
    mouseShow();

    bool pressHandled = false;
    bool leave = false;
    while (!leave) {
        int32_t code = inputPoll();
        // Folds lower case to upper, so 'c' (99) becomes 'C' (67) and leaves the menu as well.
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        s.lastInput = code;
        // Runs on each pass, whether or not there was input, so the network is served while the
        // menu waits.
        RMT_Poll();
        // Release codes such as 1005 fall in this range too, so the flag lasts from a press code
        // to the next key or release and silences repeated press codes in between.
        if (code >= 1 && code <= kLastKeyCode) pressHandled = false;
        if (code == kKeyEsc || code == 'C') {
            cancel(s, pressHandled);
            leave = true;
        } else if (code >= kPressCodeBase && code < kPressCodeBase + kMultiplayerButtonCount) {
            const int i = code - kPressCodeBase;
            if (!pressHandled && s.buttons[size_t(i)]) s.buttons[size_t(i)]->playSound();
            pressHandled = true;
            s.ripples.step();
        } else if (code >= kMultiplayerCodeBase && code < kMultiplayerCodeBase + kMultiplayerButtonCount) {
            const int i = code - kMultiplayerCodeBase;
            if (i < kProtocolButtonCount) {
                // Clicking the protocol already chosen makes no sound, matching chooseProtocol,
                // which ignores it.
                if (i != s.chosen && s.buttons[size_t(i)]) s.buttons[size_t(i)]->playSound();
                chooseProtocol(s, i);
            } else if (i == kButtonHostGame || i == kButtonJoinGame) {
                if (s.kind != kProtocolHotSeat) networkAction(s, i == kButtonHostGame);
            } else if (i == kButtonCreateChat || i == kButtonJoinChat) {
                if (s.kind == kProtocolInternet) chatAction(s, i == kButtonCreateChat);
            } else if (i == kButtonHotSeatGame || i == kButtonHotSeatScenarios || i == kButtonLoadHotSeat) {
                if (s.kind == kProtocolHotSeat) hotSeatAction(s, i);
            } else if (i == kButtonMultiplayerCancel) {
                // Passes true because the Cancel button's press code comes before its release and
                // has already played the sound.
                cancel(s, true);
                leave = true;
            }
            // Actions may have deleted the buttons through leaveScreen, so they are restored here,
            // Cancel included. This is skipped on leaving, when cancel has already cleared the
            // screen.
            if (!leave) {
                RefreshProtocolButtons(s);
                DrawProtocolTitle(s, true);
                s.ripples.step();
            }
        } else {
            s.ripples.step();
            // Sleeps only when no input is waiting, so queued codes are handled without delay
            // while an idle menu gives up the processor.
            if (code == kInputNone) sysSleep(kIdleSleepMs);
        }
    }
    // Closes the link whatever the mode, also when cancel found mode 0 and left it alone.
    RMT_ClosePort(kCloseLink);
    // Cleared before the local state is destroyed, so no one follows a dangling pointer.
    gMultiplayerMenu = nullptr;
    return false;
}
