/** @file menuloop.h The loop every set-up menu of the game runs (campaign, briefing, clan,
 *  options, team set-up, world and save/load menus): a record of the menu's buttons and of
 *  its handler rows (code, hot key, handler), the accept and cancel flags, and one loop that
 *  polls input, sounds a pressed button once, turns a hot key into its button's code, calls
 *  the handler of a code with code - 1000, and ends when the accept or cancel flag is set;
 *  the buttons are deleted then. A menu adds its own key handling (arrow and page keys, a
 *  text field that sees every code first) and a per-pass step (the network game's background
 *  tick) through hooks, and may follow the network set-up room (gLobbyState). Main thread. */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/button.h"
#include "ui/modalloop.h"

/** Button n of a menu reports kMenuCodeBase + n; its handler receives n. */
constexpr int32_t kMenuCodeBase = 1000;
/** The keys the menus test (as typed). */
constexpr int32_t kMenuKeyEnter = 13;
constexpr int32_t kMenuKeyEsc = 27;
constexpr int32_t kMenuKeyUp = 328;
constexpr int32_t kMenuKeyDown = 336;
constexpr int32_t kMenuKeyPageUp = 329;
constexpr int32_t kMenuKeyPageDown = 337;

/** One handler row: the code it answers, the key that stands for it (0: none) and what it
 *  does; the handler gets code - kMenuCodeBase. */
struct MenuHandlerRow {
    int32_t code = 0;
    int32_t hotKey = 0;
    std::function<void(int32_t)> handler;
    /** The button (code - kMenuCodeBase) sounds when its code is handled (buttons whose press
     *  code does not reach the loop, such as the toggles of a radio group). */
    bool soundOnCode = false;
};

/** What the loop does with the network set-up room. */
enum class MenuLobby : uint8_t {
    kIgnore,            ///< nothing
    kFollow,            ///< gLobbyState 1: RMT_PollInMenu each pass; 2: the menu leaves
    kFollowUntilStart,  ///< as kFollow, and it also leaves when the poll made it 3
};

/** A menu's state as the loop sees it. */
struct MenuRecord {
    bool accepted = false;
    bool cancelled = false;
    /** The loop left because the set-up room closed (or the game started, kFollowUntilStart). */
    bool lobbyLeft = false;
    /** The last code polled (kInputNone when nothing came). */
    int32_t lastCode = -1;
    /** Button n at index n; null entries are no button. */
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<MenuHandlerRow> rows;
    MenuLobby lobby = MenuLobby::kIgnore;
    /** Sees every polled code first: returns the code to go on with, or kInputNone when it
     *  took the code (then nothing else sees it). */
    std::function<int32_t(int32_t)> filter;
    /** A code that no row answers (arrow keys, page keys, ...). */
    std::function<void(int32_t)> onOtherCode;
    /** Runs at the end of every pass (a network game's background tick). */
    std::function<void()> onPass;

    /** Button n, or null. */
    Button* button(int n) const;
    /** Makes b button n (the list grows as needed); returns it. */
    Button* setButton(int n, std::unique_ptr<Button> b);
    void addRow(int32_t code, int32_t hotKey, std::function<void(int32_t)> handler, bool soundOnCode = false);
    /** Whether the loop is to end. */
    bool done() const { return accepted || cancelled || lobbyLeft; }
    /** Deletes every button. */
    void deleteButtons() { buttons.clear(); }

    /** The press-sound mark of the loop. */
    PressSoundGuard soundGuard;
};

/** The usual handler of Done, Start and Continue: sets the accept flag. */
void MenuAccept(MenuRecord& menu);
/** Sets the cancel flag. */
void MenuCancel(MenuRecord& menu);

/** One button of a menu's table. */
struct MenuButtonLook {
    int16_t left, top, right, bottom;  ///< a hot area's rectangle; for an image only left, top count
    int32_t image;                     ///< first image (pressed image + 1); -1 for an invisible hot area
    const char* caption;               ///< null: the image alone
    int32_t sound;                     ///< -1: none
};
/** Creates button n, as the look describes it, on the screen window: press code
 *  kPressCodeBase + n and code kMenuCodeBase + n on release, the caption in font 1 with the
 *  menu caption colours (inside the margins), the sound; flags are the library's. A toggle (kButtonToggle, e.g. a tab of
 *  a radio group with kButtonStayDown) reports kMenuCodeBase + n when it goes down and
 *  nothing when it comes up, so its row should sound on its code. The button, or null when
 *  there is no screen. */
Button* CreateMenuButton(MenuRecord& menu, int n, const MenuButtonLook& look, uint32_t flags = 0,
                         int32_t marginX = 0, int32_t marginY = 0);
/** The same with codes of the caller's (-1: none) for a button outside the usual scheme. */
Button* CreateMenuButtonWithCodes(MenuRecord& menu, int n, const MenuButtonLook& look, int32_t pressCode,
                                  int32_t releaseCode, uint32_t flags = 0, int32_t marginX = 0, int32_t marginY = 0);
/** The library ids of buttons first .. first + count - 1 made into one radio group. */
void MakeMenuRadioGroup(MenuRecord& menu, int first, int count);

/** The screen's layout region 0 (640 x 480) the menus draw into, or null without a screen. */
struct DrawTarget;
DrawTarget* MenuScreen();
/** Copies the screen window to the display. */
void MenuShowScreen();
/** The text word-wrapped in the box of the screen target in the font, centred down (and
 *  across when asked); the current font is kept. */
void DrawMenuText(const DrawTarget& screen, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                  uint32_t colour, bool centreAcross, int font);

/** Handles one code as the loop does: the press sound, the hot keys, the handler rows and
 *  else onOtherCode. */
void MenuDispatchCode(MenuRecord& menu, int32_t code);
/** One pass of the loop: the lobby, one input code through filter and MenuDispatchCode, then
 *  onPass. False once the menu is done. */
bool MenuLoopPass(MenuRecord& menu);
/** Runs passes until the menu is done, then deletes its buttons; returns the accept flag. */
bool RunMenuLoop(MenuRecord& menu);
