// The loop every set-up menu of the game runs.
#include "session/menus/menuloop.h"

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "core/colortables.h"
#include "multiplayer/placeholders.h"
#include "platform/systime.h"
#include "VRK/window.h"
#include "ui/drawtarget.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"

namespace {
constexpr int kMenuCaptionFont = 1;
/** A pass without input waits this long rather than spin. */
constexpr uint32_t kIdlePollMs = 5;
constexpr int32_t kLobbyInRoom = 1;
constexpr int32_t kLobbyClosed = 2;
constexpr int32_t kLobbyGameStarting = 3;
}  // namespace

// Null for a number out of range as well as for a gap, so codes that belong to no button can be
// looked up without a test first. The menu keeps ownership: the pointer ends with deleteButtons or
// when setButton replaces the entry.
Button* MenuRecord::button(int n) const {
    return n >= 0 && n < int(buttons.size()) ? buttons[size_t(n)].get() : nullptr;
}

// Growing leaves null gaps: button 21 set in an empty list gives 22 entries, 0 to 20 null. A
// negative n stores nothing, and b is deleted on return.
Button* MenuRecord::setButton(int n, std::unique_ptr<Button> b) {
    if (n < 0) return nullptr;
    if (n >= int(buttons.size())) buttons.resize(size_t(n) + 1);
    buttons[size_t(n)] = std::move(b);
    return buttons[size_t(n)].get();
}

void MenuRecord::addRow(int32_t code, int32_t hotKey, std::function<void(int32_t)> handler, bool soundOnCode) {
    rows.push_back(MenuHandlerRow{code, hotKey, std::move(handler), soundOnCode});
}

void MenuAccept(MenuRecord& menu) { menu.accepted = true; }
void MenuCancel(MenuRecord& menu) { menu.cancelled = true; }

Button* CreateMenuButton(MenuRecord& menu, int n, const MenuButtonLook& look, uint32_t flags, int32_t marginX,
                         int32_t marginY) {
    if (flags & kButtonToggle)
        return CreateMenuButtonWithCodes(menu, n, look, kMenuCodeBase + n, -1, flags, marginX, marginY);
    return CreateMenuButtonWithCodes(menu, n, look, kPressCodeBase + n, kMenuCodeBase + n, flags, marginX, marginY);
}

Button* CreateMenuButtonWithCodes(MenuRecord& menu, int n, const MenuButtonLook& look, int32_t pressCode,
                                  int32_t releaseCode, uint32_t flags, int32_t marginX, int32_t marginY) {
    const int32_t window = GetScreenWindow();
    // Without a screen nothing is stored, so entry n stays as it was and callers must expect null.
    if (window < 0) return nullptr;
    std::unique_ptr<Button> b;
    // The look's corners are inclusive, hence the + 1: left 10 and right 19 give a width of 10.
    if (look.image < 0) {
        b = std::make_unique<Button>(look.left, look.top, int16_t(look.right - look.left + 1),
                                     int16_t(look.bottom - look.top + 1));
    } else {
        b = std::make_unique<Button>(look.image, look.image + 1, look.left, look.top);
        b->loadDisabledImage(look.image);
        b->loadDisabledDownImage(look.image + 1);
        if (look.caption) {
            const int previous = fontGetCurrent();
            fontSet(kMenuCaptionFont);
            b->drawCaption(look.caption, marginX, marginY, gCaptionGold, gCaptionOrange, gCaptionGrey, gCaptionGrey);
            fontSet(previous);
        }
    }
    b->setCodes(pressCode, releaseCode);
    b->setSound(look.sound);
    b->setFlags(flags);
    b->create(window);
    return menu.setButton(n, std::move(b));
}

void MakeMenuRadioGroup(MenuRecord& menu, int first, int count) {
    std::vector<int32_t> ids;
    // Missing buttons and those without a positive library id are left out, so the group may be
    // smaller than count.
    for (int n = first; n < first + count; ++n)
        if (const Button* b = menu.button(n); b && b->libraryId() > 0) ids.push_back(b->libraryId());
    if (!ids.empty()) buttonMakeRadioGroup(int32_t(ids.size()), ids.data());
}

DrawTarget* MenuScreen() {
    DrawTarget* region = GetLayoutRegion(kRegionWholeScreen);
    return region && region->pixels ? region : nullptr;
}

void MenuShowScreen() {
    if (const int32_t window = GetScreenWindow(); window >= 0) windowDraw(window);
}

void DrawMenuText(const DrawTarget& screen, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                  uint32_t colour, bool centreAcross, int font) {
    if (!screen.pixels || !text || !*text) return;
    const int previous = fontGetCurrent();
    fontSet(font);
    DrawTextInBox(screen.pixels, screen.pitch, text, x, y, w, h, colour, centreAcross, true);
    fontSet(previous);
}

void MenuDispatchCode(MenuRecord& menu, int32_t code) {
    if (code == kInputNone) return;
    // A press code sounds its button once per press; a plain key re-arms the mark.
    const Button* pressed = code >= kPressCodeBase ? menu.button(code - kPressCodeBase) : nullptr;
    if (code < kPressCodeBase || pressed) {
        // shouldSound has to stand first: with pressed in front, a plain key would skip the call
        // and the mark would not be re-armed.
        if (menu.soundGuard.shouldSound(code) && pressed) pressed->playSound();
    }
    // The first row with the key wins. The break keeps the new code from being taken for another
    // row's hot key.
    for (const MenuHandlerRow& row : menu.rows)
        if (row.hotKey != 0 && row.hotKey == code) {
            code = row.code;
            break;
        }
    for (const MenuHandlerRow& row : menu.rows) {
        if (row.code != code) continue;
        // Sounded before the handler runs, because a handler may delete the menu's buttons.
        if (row.soundOnCode)
            if (const Button* b = menu.button(code - kMenuCodeBase)) b->playSound();
        if (row.handler) row.handler(code - kMenuCodeBase);
        return;
    }
    if (menu.onOtherCode) menu.onOtherCode(code);
}

bool MenuLoopPass(MenuRecord& menu) {
    if (menu.lobby != MenuLobby::kIgnore) {
        if (gLobbyState == kLobbyInRoom) {
            RMT_PollInMenu();
            // Tested right after the poll, which may change gLobbyState; a state that was already
            // 3 when the pass began does not end the menu here.
            if (menu.lobby == MenuLobby::kFollowUntilStart && gLobbyState == kLobbyGameStarting) menu.lobbyLeft = true;
        }
        if (gLobbyState == kLobbyClosed) menu.lobbyLeft = true;
        // Leaves before input is polled, so no handler runs once the room is gone.
        if (menu.lobbyLeft) return false;
    }
    int32_t code = inputPoll();
    // Kept as polled, before the filter: a key the filter takes still counts as input, and the
    // pass does not sleep.
    menu.lastCode = code;
    // The filter is not called on a pass without input; work needed on such passes belongs in
    // onPass.
    if (menu.filter && code != kInputNone) code = menu.filter(code);
    MenuDispatchCode(menu, code);
    if (menu.onPass) menu.onPass();
    if (menu.lastCode == kInputNone && !menu.done()) sysSleep(kIdlePollMs);
    return !menu.done();
}

// False stands for a cancel as well as for a closed room; lobbyLeft tells them apart. The flags
// are not cleared, so a record run a second time would end after one pass.
bool RunMenuLoop(MenuRecord& menu) {
    while (MenuLoopPass(menu)) {
    }
    menu.deleteButtons();
    return menu.accepted;
}
