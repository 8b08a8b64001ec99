/** @file multiplayermenu.h The multiplayer menu that the main menu's Multiplayer Game opens:
 *  the choice of a way to play with others (local network, Internet, hot seat, serial cable,
 *  modem), the connect mode the network is opened in, and the actions of the chosen way
 *  (host or join a network game, the hot-seat starts). The screens it opens do the work; it
 *  closes any connection when it is left. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/ripple.h"

/** The ways to play (the state's kind). */
enum ProtocolKind : int32_t {
    kProtocolNone = -1,
    kProtocolLan = 0,
    kProtocolInternet = 1,
    kProtocolHotSeat = 2,
    kProtocolSerial = 3,
    kProtocolModem = 4,
    kProtocolCancelled = 12,
};

/** The menu's buttons by index. */
constexpr int kMultiplayerButtonCount = 13;
constexpr int kProtocolButtonCount = 5;
constexpr int kButtonHostGame = 5, kButtonJoinGame = 6, kButtonCreateChat = 7, kButtonJoinChat = 8,
              kButtonHotSeatGame = 9, kButtonHotSeatScenarios = 10, kButtonLoadHotSeat = 11,
              kButtonMultiplayerCancel = 12;
/** Release codes are this + index. */
constexpr int32_t kMultiplayerCodeBase = 1000;

struct MultiplayerMenuButtonRow {
    const char* caption;
    int16_t x, y;  ///< -1 for the action buttons: their page row places them
    int32_t picture;
    int32_t sound;
};
extern const MultiplayerMenuButtonRow MultiplayerMenuButtons[kMultiplayerButtonCount];

struct ProtocolPageRow {
    int16_t x, y;
    int32_t picture;
};
extern const ProtocolPageRow ProtocolPageButtons[9];

/** One entry of a page: the button and its page row. */
struct tsBtnData {
    int button;
    int row;
};

struct MultiplayerMenuState;

/** A page of action buttons over its background picture. */
class XButtonGroup {
public:
    XButtonGroup(int32_t picture, std::vector<tsBtnData> members) : fPicture(picture), fMembers(std::move(members)) {}
    /** With redraw 0 first disables every member; draws the background at its own offset,
     *  creates the missing members and enables them. */
    void show(MultiplayerMenuState& state, int redraw);
    const std::vector<tsBtnData>& members() const { return fMembers; }
    int32_t picture() const { return fPicture; }

private:
    int32_t fPicture;
    std::vector<tsBtnData> fMembers;
};

struct MultiplayerMenuState {
    DrawTarget* target = nullptr;
    int32_t lastInput = -1;
    std::array<std::unique_ptr<Button>, kMultiplayerButtonCount> buttons;
    int32_t kind = kProtocolNone;
    uint8_t mode = 0;
    XButtonGroup networkPage{3400, {{kButtonHostGame, 0}, {kButtonJoinGame, 1}}};
    XButtonGroup internetPage{3402, {{kButtonHostGame, 2}, {kButtonJoinGame, 3}, {kButtonCreateChat, 4},
                                     {kButtonJoinChat, 5}}};
    XButtonGroup hotSeatPage{3401, {{kButtonHotSeatGame, 6}, {kButtonHotSeatScenarios, 7},
                                    {kButtonLoadHotSeat, 8}}};
    MenuRipples ripples;
    int chosen = -1;  ///< the protocol button chosen last
};

/** The open menu's state, null when none (tests follow the menu through it). */
extern MultiplayerMenuState* gMultiplayerMenu;
/** Runs the menu until Cancel (Esc, C); false (the menu is left only so). */
bool RunMultiplayerMenu();
/** Builds button index (at the page row, or -1 for its own place), creates and enables it. */
void CreateMultiplayerMenuButton(MultiplayerMenuState& state, int index, int pageRow);
/** On: created if missing and enabled; off: disabled. Redrawn. */
void SetMultiplayerMenuButton(MultiplayerMenuState& state, int index, bool on);
void ShowProtocolPage(MultiplayerMenuState& state);
void UpdateProtocolButtons(MultiplayerMenuState& state);
void RefreshProtocolButtons(MultiplayerMenuState& state);
/** The title for the kind in the box at (201, 161), 237 x 18, black behind it. */
void DrawProtocolTitle(MultiplayerMenuState& state, bool refresh);
/** The title text of the kind. */
const char* ProtocolTitle(int32_t kind);
/** Whether the protocol's transport is offered by the network library. */
bool ProtocolAvailable(int index);
