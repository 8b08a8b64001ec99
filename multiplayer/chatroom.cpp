// The chat room of a channel in its least form: the conversation, the entry line and Exit.
// The player list with the ratings, the chat commands and the history limit come with the
// rest of the room.
#include "multiplayer/chatroom.h"

#include <algorithm>
#include <array>
#include <memory>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "platform/systime.h"
#include "ui/button.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"
#include "ui/textentry.h"
#include "world/gamestate.h"

const OnlineButtonRow ChatRoomButtons[kChatRoomButtonCount] = {
    {14, 415, 401, 427, -1, nullptr, 0, 3232},
    {550, 450, 0, 0, 1343, "Exit", kKeyEsc, 3238},
    {388, 70, 0, 0, 1361, nullptr, 0, 3232},
    {388, 378, 0, 0, 1363, nullptr, 0, 3232},
};

struct ChatRoomState {
    const DrawTarget* target = nullptr;
    bool leave = false;
    std::array<std::unique_ptr<Button>, kChatRoomButtonCount> buttons;
    char entry[kChatEntryChars + 1] = {};
    std::unique_ptr<TextEntryField> field;
    size_t shownCount = size_t(-1);  ///< the history's size when the list was drawn
    int32_t back = 0;                ///< rows scrolled back from the newest
    int32_t shownLines = 0;
};

ChatRoomState* gChatRoom = nullptr;

namespace {

constexpr int32_t kRoomPicture = 3405;
constexpr int32_t kChatListPicture = 1366;
constexpr int16_t kListBackgroundX = 17, kListBackgroundY = 81;
constexpr int16_t kListX = 17, kListY = 95, kListW = 360, kListH = 292;
constexpr int kLabelFont = 5;
constexpr uint32_t kIdleSleepMs = 5;

void redraw() {
    const int32_t window = GetScreenWindow();
    if (window >= 0) windowDraw(window);
}

/** The newest lines that fit, oldest at the top, `back` rows up from the end. */
void drawList(ChatRoomState& s) {
    const RemotePlayState& rp = *GetRemotePlay();
    s.shownCount = rp.chatHistory.size();
    if (!s.target) return;
    DrawImageResourceAt(kChatListPicture, kListBackgroundX, kListBackgroundY, true, s.target);
    const int32_t h = OnlineRowHeight();
    const int32_t rows = kListH / h;
    const int32_t count = int32_t(rp.chatHistory.size());
    s.back = std::clamp(s.back, 0, std::max(0, count - rows));
    const int32_t first = std::max(0, count - rows - s.back);
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    s.shownLines = 0;
    for (int32_t i = first; i < count && i - first < rows; ++i, ++s.shownLines) {
        const auto& line = rp.chatHistory[size_t(i)];
        DrawTextInBox(s.target->pixels, s.target->pitch, line.first.c_str(), kListX + 4, kListY + (i - first) * h,
                      kListW - 8, h, uint16_t(line.second), false, true);
    }
    fontSet(previous);
    if (s.target->window > 0)
        windowDrawRect(s.target->window, ScreenRect{kListX, kListY, kListX + kListW, kListY + kListH});
}

void build(ChatRoomState& s) {
    s.target = GetLayoutRegion(kRegionWholeScreen);
    if (s.target && !s.target->pixels) s.target = nullptr;
    mouseHide();
    if (s.target) DrawImageResource(kRoomPicture, s.target, s.target->pitch, false, 0, 0);
    for (int i = 0; i < kChatRoomButtonCount; ++i) s.buttons[size_t(i)] = CreateOnlineButton(ChatRoomButtons[i], i);
    if (s.target) {
        const OnlineButtonRow& e = ChatRoomButtons[kChatRoomEntry];
        s.field = std::make_unique<TextEntryField>(*s.target, s.entry, int16_t(kChatEntryChars + 1), e.x, e.y,
                                                   e.right - e.x + 1, e.bottom - e.y + 1, Pixel(gColorText),
                                                   int16_t(kLabelFont));
        s.field->saveBackground();
        s.field->activate();
    }
    drawList(s);
    mouseShow();
    redraw();
}

/** Enter: the line goes to the channel (it comes back from the server like everyone
 *  else's) and the entry line starts empty again. */
void commitLine(ChatRoomState& s) {
    if (!s.field) return;
    s.field->storeText();
    if (s.entry[0]) RMT_SendLobbyChat(s.entry, int16_t(gColorYellow));
    s.entry[0] = 0;
    s.field->setText("");
    s.field->draw(true);
    s.field->activate();
}

void handleCode(ChatRoomState& s, int32_t typed) {
    const int32_t code = typed >= 'a' && typed <= 'z' ? typed - ('a' - 'A') : typed;
    if (code == kKeyEsc || code == kPressCodeBase + kChatRoomExit || code == kOnlineCodeBase + kChatRoomExit) {
        if (s.buttons[kChatRoomExit]) s.buttons[kChatRoomExit]->playSound();
        s.leave = true;
        return;
    }
    if (s.field && s.field->active() && s.field->handleKey(typed)) {
        if (typed == kKeyEnter) commitLine(s);
        return;
    }
    switch (code) {
        case kOnlineCodeBase + kChatRoomUp: ++s.back; drawList(s); break;
        case kOnlineCodeBase + kChatRoomDown: --s.back; drawList(s); break;
        default: break;
    }
    if (s.field && !s.field->active()) s.field->activate();
}

}  // namespace

int32_t ChatRoomShownLines() { return gChatRoom ? gChatRoom->shownLines : 0; }

bool RunChatRoom() {
    RemotePlayState& rp = *GetRemotePlay();
    if (!rp.lobby) return false;
    ChatRoomState s;
    gChatRoom = &s;
    build(s);
    gGameState = kGameStateChatRoom;
    while (!s.leave) {
        RMT_Poll();
        if (gGameState != kGameStateChatRoom) break;  // removed from the channel, or the server lost
        if (rp.chatHistory.size() != s.shownCount) {
            s.back = 0;
            drawList(s);
        }
        const int32_t code = inputPoll();
        handleCode(s, code);
        if (code == kInputNone) sysSleep(kIdleSleepMs);
    }
    s.field.reset();
    for (auto& b : s.buttons) b.reset();
    redraw();
    gChatRoom = nullptr;
    RMT_ClosePort(kCloseRoom);
    return true;
}
