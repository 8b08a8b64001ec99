// The chat room of an online-service channel: the conversation list, the player list with
// the ratings, the entry line and its chat commands, and the six buttons.
//
// One pass of the room's loop: the player list is asked for again every second; the network
// is polled (incoming channel lines land in the list through the dispatcher); one input
// code is read and both lists take the mouse. While the entry line is edited it takes the
// code first (Home, Page Up, End and Page Down go to the list instead): Enter commits the
// line; a code it does not take ends the edit as Enter would and goes on to the buttons.
// Esc, Exit or a change of the game state (the dispatcher ending the room) leaves.
#include "multiplayer/chatroom.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/ticks.h"
#include "multiplayer/ratings.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/setuproom.h"
#include "platform/systime.h"
#include "ui/button.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/textdraw.h"
#include "ui/textentry.h"
#include "world/gamestate.h"

// The row number is the button's index: ChatRoomHandleCode matches codes kPressCodeBase + i and
// kOnlineCodeBase + i against it, so the order has to agree with the kChatRoom indices. The first
// row's right and bottom give the size of the entry field: 401 - 14 + 1 = 388 wide and 427 - 415 +
// 1 = 13 high.
const OnlineButtonRow ChatRoomButtons[kChatRoomButtonCount] = {
    {14, 415, 401, 427, -1, nullptr, 0, 3232},
    {550, 450, 0, 0, 1343, "Exit", kKeyEsc, 3238},
    {388, 70, 0, 0, 1361, nullptr, 0, 3232},
    {388, 378, 0, 0, 1363, nullptr, 0, 3232},
    {614, 70, 0, 0, 1357, nullptr, 0, 3232},
    {614, 416, 0, 0, 1359, nullptr, 0, 3232},
};

// Points at the local room of RunChatRoom while that runs and is null otherwise; the room owns
// itself, so nothing is freed through this pointer.
TChatMenu* gChatRoom = nullptr;

namespace {

constexpr int32_t kRoomPicture = 3405;
constexpr int32_t kThumbPicture = 1365, kChatListPicture = 1366, kPlayerListPicture = 1367;
constexpr int16_t kThumbW = 22, kThumbH = 20;
constexpr int kLabelFont = 5;
constexpr int32_t kLastKeyCode = 0x6FFF;
constexpr uint32_t kIdleSleepMs = 5;
constexpr int32_t kHelpText = 3631;
// Shown in hexadecimal by ChatVersionLine: 284 appears as 11c and 157 as 9d.
constexpr int32_t kClientVersion = 284, kNetVersion = 157;
/** The rating stands this far right of the name. */
constexpr int32_t kRatingOffset = 100;
/** Rated games before the rating is no longer provisional. */
constexpr int32_t kProvisionalGames = 5;
/** The player list's rows: this height in rows of font 5 (the list itself is taller). */
constexpr int32_t kPlayerRowsHeight = 192;
/** The conversation's rows. */
constexpr int16_t kListX = 17, kListY = 95, kListW = 360, kListH = 292;

void redraw() {
    const int32_t window = GetScreenWindow();
    if (window >= 0) windowDraw(window);
}

uint16_t cyan() { return PixelFromRgb(0, 255, 255); }

void drawRowText(const DrawTarget& t, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                 bool centred = false) {
    // Covers a room without a drawing target as well as a cell without text, so callers need not
    // test for either.
    if (!t.pixels || !text) return;
    DrawTextInBox(t.pixels, t.pitch, text, x, y, w, h, colour, centred, true);
}

/** A list's layout: rows from (listX, listY), the track at its right. */
ScrollLayout layoutOf(int32_t idBase, int16_t bgX, int16_t bgY, int16_t listX, int16_t listY, int16_t listH,
                      int16_t trackX, int16_t trackY, int16_t trackH, int32_t background, int16_t rows,
                      uint32_t normal) {
    ScrollLayout l;
    l.rowIdBase = idBase;
    l.backgroundX = bgX;
    l.backgroundY = bgY;
    l.listX = listX;
    l.listY = listY;
    // The rows and the track right of them, so that a click on the track is no row's.
    l.listWidth = int16_t(trackX + kThumbW - listX);
    l.listHeight = listH;
    l.textX = 4;
    l.trackX = trackX;
    l.trackY = trackY;
    l.trackWidth = kThumbW;
    l.trackHeight = trackH;
    l.thumbHeight = kThumbH;
    l.backgroundPicture = background;
    l.thumbPicture = kThumbPicture;
    // The callers divide a list height by the font's row height, which gives 0 when a row is
    // taller than the list; one row is kept even then.
    l.visibleRows = std::max<int16_t>(1, rows);
    l.normalColour = normal;
    l.selectedColour = gColorBlue;
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The conversation

void TChatScrollList::configure(const DrawTarget& target) {
    fRows.clear();
    TScrollDisplay::configure(target, layoutOf(6400, 17, 81, kListX, kListY, kListH, 389, 93, 283, kChatListPicture,
                                               int16_t(kListH / OnlineRowHeight()), gColorWhite));
    // The base version is called by name because the override would also draw the row texts. The
    // bare picture has to be on the target before the track's background is saved from it.
    TScrollDisplay::drawBackground();
    saveTrackBackground();
    // Sets fTotalRows, which has to be current before the list scrolls to its end.
    fillRows();
    scrollToEnd();
    draw();
}

// The rows are a window on the shared history: row i shows line fFirstRow + i, so with fFirstRow 5
// the fourth row shows history[8]. Rows past the last line get a single space, which clears text
// left from an earlier fill. Nothing is drawn here.
void TChatScrollList::fillRows() {
    const auto& history = GetRemotePlay()->chatHistory;
    fTotalRows = int32_t(history.size());
    for (size_t i = 0; i < fRows.size(); ++i) {
        const size_t at = size_t(fFirstRow) + i;
        ScrollRow& row = fRows[i];
        if (at < history.size()) {
            row.first.text.assignText(history[at].first.c_str());
            // The history keeps colours as signed 16-bit values; the cast restores the pixel
            // value, so a stored -1 becomes 65535 again instead of a sign-extended colour.
            row.first.normalColour = uint16_t(history[at].second);
        } else {
            row.first.text.assignText(" ");
            row.first.normalColour = uint16_t(fLayout.normalColour);
        }
    }
}

void TChatScrollList::drawBackground() {
    TScrollDisplay::drawBackground();
    if (!fHasTarget || !fTarget.pixels) return;
    // The current font is shared by all drawing code, so it is put back once the rows are drawn.
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    // The rows' texts in their own colours, within the list less the track.
    const int32_t width = kListW - fLayout.textX;
    for (size_t i = 0; i < fRows.size(); ++i)
        drawRowText(fTarget, fRows[i].first.text.text(), fLayout.listX + fLayout.textX,
                    fLayout.listY + int32_t(i) * fRowHeight, width, fRowHeight, fRows[i].first.normalColour);
    fontSet(previous);
}

// Drops the oldest lines until at most fMaxLines are left. It works on the history in the shared
// state and leaves fFirstRow alone, so the callers scroll and refill the rows afterwards.
void TChatScrollList::trim() {
    auto& history = GetRemotePlay()->chatHistory;
    while (int32_t(history.size()) > fMaxLines) history.erase(history.begin());
}

// Appends to the shared history, splitting by character count and not at words. A text of exactly
// kChatRowChars stays whole; one character more gives a piece of kChatRowChars - 1 and a second
// piece of 2. A null text adds an empty line.
void TChatScrollList::addText(const char* text, uint16_t colour) {
    auto& history = GetRemotePlay()->chatHistory;
    const std::string all = text ? text : "";
    if (int32_t(all.size()) > kChatRowChars) {
        const size_t piece = size_t(kChatRowChars - 1);
        for (size_t at = 0; at < all.size(); at += piece) history.emplace_back(all.substr(at, piece), int16_t(colour));
    } else {
        history.emplace_back(all, int16_t(colour));
    }
    trim();
    // The rows are filled twice on purpose: the first call brings fTotalRows up to date for
    // scrollToEnd, the second loads the texts for the first row that the scrolling has chosen.
    fillRows();
    scrollToEnd();
    fillRows();
    // Without a target the line still enters the history, and a later configure shows it.
    if (fHasTarget) draw();
}

void TChatScrollList::setMaxLines(int32_t lines) {
    // A limit of 0 or less becomes 1, so the newest line survives trim.
    fMaxLines = std::max<int32_t>(1, lines);
    // The old position may lie beyond the shortened history, so scrolling starts again from the
    // top.
    fFirstRow = 0;
    trim();
    fillRows();
    scrollToEnd();
    fillRows();
    if (fHasTarget) draw();
}

void TChatScrollList::clearLines() {
    GetRemotePlay()->chatHistory.clear();
    fFirstRow = 0;
    fillRows();
    updateThumb();
    if (fHasTarget) draw();
}

// ---------------------------------------------------------------------------------------
// The players

void TPlayerScrollList::configure(const DrawTarget& target, const char* title) {
    // The title is copied because drawBackground needs it at each redraw, while the caller's
    // pointer leads into the lobby list, which may change in the meantime.
    fTitle = title ? title : "";
    fRows.clear();
    TScrollDisplay::configure(target, layoutOf(6300, 425, 79, 425, 93, 333, 614, 93, 320, kPlayerListPicture,
                                               int16_t(kPlayerRowsHeight / OnlineRowHeight()), gColorGreen));
    TScrollDisplay::drawBackground();
    saveTrackBackground();
    fillRows();
    draw();
}

// Row i shows player fFirstRow + i, with the name in the first cell and the rating in the second;
// both cells are blanked past the last player. The rating is looked up by player id at each fill,
// so a refresh also picks up changed ratings.
void TPlayerScrollList::fillRows() {
    const auto& players = GetRemotePlay()->players;
    fTotalRows = int32_t(players.size());
    for (size_t i = 0; i < fRows.size(); ++i) {
        const size_t at = size_t(fFirstRow) + i;
        ScrollRow& row = fRows[i];
        if (at >= players.size()) {
            row.first.text.assignText(" ");
            row.second.text.assignText(" ");
            continue;
        }
        const tPlayer& p = players[at];
        row.first.text.assignText(p.fName.text() ? p.fName.text() : "");
        RatingRecord record;
        RMT_GetRatingById(p.fId, &record);
        // With 4 ended games the provisional figure is shown in cyan; from the fifth on the real
        // rating is shown in blue.
        const bool provisional = record.gamesEnded < kProvisionalGames;
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(provisional ? record.provisional : record.rating));
        row.second.text.assignText(text);
        row.second.normalColour = provisional ? cyan() : gColorBlue;
    }
}

void TPlayerScrollList::drawBackground() {
    TScrollDisplay::drawBackground();
    if (!fHasTarget || !fTarget.pixels) return;
    const int previous = fontGetCurrent();
    fontSet(kLabelFont);
    // The list width includes the track (see layoutOf), so it is taken off again: 614 + 22 - 425 =
    // 211, less 22 gives 189, and the texts end at x 614 where the track begins.
    const int32_t width = fLayout.listWidth - fLayout.trackWidth;
    drawRowText(fTarget, fTitle.c_str(), fLayout.listX, fLayout.backgroundY, width, fLayout.listY - fLayout.backgroundY,
                kScrollSecondCellColour, true);
    for (size_t i = 0; i < fRows.size(); ++i) {
        const ScrollRow& r = fRows[i];
        const int32_t x = fLayout.listX + fLayout.textX, y = fLayout.listY + int32_t(i) * fRowHeight;
        drawRowText(fTarget, r.first.text.text(), x, y, kRatingOffset, fRowHeight,
                    r.selected ? r.first.selectedColour : r.first.normalColour);
        // The rating gets what the name column leaves: 189 - 4 - 100 = 85 pixels.
        drawRowText(fTarget, r.second.text.text(), x + kRatingOffset, y, width - fLayout.textX - kRatingOffset,
                    fRowHeight, r.second.normalColour);
    }
    fontSet(previous);
}

// ---------------------------------------------------------------------------------------
// The commands

TChatMenu::TChatMenu() = default;
// Clears the global pointer and the registered chat screen only where they still refer to this
// room, so that neither outlives it and another room's registration stays untouched.
TChatMenu::~TChatMenu() {
    if (gChatRoom == this) gChatRoom = nullptr;
    if (GetRemotePlay()->chatScreen == &chatList) RMT_SetChatScreen(nullptr);
}

bool TChatMenu::printLine(const char* text, uint16_t colour) {
    chatList.addText(text, colour);
    return true;
}

bool TChatMenu::setColor(uint16_t) { return true; }

bool TChatMenu::setHistoryLimit(int32_t lines) {
    chatList.setMaxLines(lines);
    return true;
}

bool TChatMenu::clearHistory() {
    chatList.clearLines();
    return true;
}

bool TChatMenu::whisper(const char* player, const char* text) {
    const int32_t id = RMT_FindPlayerByName(player);
    // An unknown name ends here with a red line in the sender's own list; nothing is sent.
    if (id == kNoPlayer) return printLine("No user by that name.", RoomRed());
    RMT_SendWhisper(id, text);
    // The sender sees the bare text in blue, without the name of the player it went to.
    return printLine(text, gColorBlue);
}

// Splits the help text at CR LF pairs. Empty lines inside the text are kept as spacing, but an
// empty rest after the last pair is dropped: A, CR LF, CR LF, B, CR LF gives three lines, A, an
// empty one and B. Without the resource the result is empty and showHelp prints nothing.
std::vector<std::string> ChatHelpLines() {
    std::vector<std::string> lines;
    char* help = LoadTextResource(kHelpText);
    if (!help) return lines;
    const std::string all(help);
    // The resource buffer belongs to the caller of LoadTextResource, so it is freed as soon as the
    // text has been copied.
    memFree(help);
    size_t at = 0;
    // When the text ends with a pair, at equals the size; that last pass is valid for substr and
    // yields the empty rest.
    while (at <= all.size()) {
        const size_t end = all.find("\r\n", at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() || end != std::string::npos) lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

bool TChatMenu::showHelp() {
    for (const std::string& line : ChatHelpLines()) printLine(line.c_str(), gColorWhite);
    return true;
}

std::string ChatVersionLine() {
    char text[64];
    std::snprintf(text, sizeof text, "Client Ver: %x Net Ver: %x", unsigned(kClientVersion), unsigned(kNetVersion));
    return text;
}

bool TChatMenu::showVersion() { return printLine(ChatVersionLine().c_str(), RoomRed()); }

bool TChatMenu::unknownCommand(const char* line) {
    printLine(line, RoomRed());
    return printLine(kUnknownChatCommandText, RoomRed());
}

// ---------------------------------------------------------------------------------------
// The screen

void CreateChatRoomButton(TChatMenu& room, int index) {
    // An existing button is kept, so SetChatRoomButton can be called repeatedly without replacing
    // it.
    if (index < 0 || index >= kChatRoomButtonCount || room.buttons[size_t(index)]) return;
    room.buttons[size_t(index)] = CreateOnlineButton(ChatRoomButtons[index], index);
}

void SetChatRoomButton(TChatMenu& room, int index, bool on) {
    if (index < 0 || index >= kChatRoomButtonCount) return;
    // Switching on makes a missing button first; switching off a missing one does nothing.
    if (on) CreateChatRoomButton(room, index);
    if (Button* b = room.buttons[size_t(index)].get()) b->setEnabled(on, true);
}

namespace {

/** Editing the entry line starts (again) with its text. */
void startEditing(TChatMenu& room) {
    // Set even when there is no field (no drawing target), so the room counts as being edited
    // either way.
    room.editing = true;
    if (room.field) room.field->activate();
}

const char* channelTitle() {
    // Finds the joined channel in the lobby list by its handle. A channel that is not listed, or
    // has no name, gives an empty title. The pointer belongs to the list entry.
    const RemotePlayState& rp = *GetRemotePlay();
    for (const tSession& c : rp.lobbies)
        if (c.fHandle == rp.lobby) return c.fName.text() ? c.fName.text() : "";
    return "";
}

// Destroys the field and all buttons and then sets leave, which ends the loops in RunChatRoom.
// After this call the button pointers are null, so callers must return or test them.
void leaveRoom(TChatMenu& room) {
    if (room.field) room.field->deactivate();
    room.field.reset();
    room.editing = false;
    for (auto& b : room.buttons) b.reset();
    redraw();
    room.leave = true;
}

void refreshPlayers(TChatMenu& room) {
    // The time is taken before the request, so the interval runs from one request to the next and
    // includes the time the refresh itself takes.
    room.lastPlayersRefresh = GetTicks();
    RMT_RefreshChannelPlayers();
    room.playerList.fillRows();
    if (room.target) room.playerList.draw();
}

}  // namespace

void BuildChatRoom(TChatMenu& room) {
    const DrawTarget* t = GetLayoutRegion(kRegionWholeScreen);
    // Without pixels the room still runs: the field and the lists' drawing are skipped, while chat
    // lines are still collected.
    room.target = t && t->pixels ? t : nullptr;
    room.leave = false;
    mouseHide();
    if (room.target) DrawImageResource(kRoomPicture, room.target, room.target->pitch, false, 0, 0);
    const OnlineButtonRow& e = ChatRoomButtons[kChatRoomEntry];
    if (room.target) {
        room.field = std::make_unique<TextEntryField>(*room.target, room.entry, int16_t(kChatEntryChars + 1), e.x, e.y,
                                                      e.right - e.x + 1, e.bottom - e.y + 1, Pixel(gColorText),
                                                      int16_t(kLabelFont));
        room.field->setMode(5);
        // The field keeps what lies under it, so the room picture has to be drawn before this.
        room.field->saveBackground();
    }
    for (int i = 0; i < kChatRoomButtonCount; ++i) SetChatRoomButton(room, i, true);
    if (room.field) {
        room.field->setText("");
        room.field->draw(false);
    }
    if (room.target) {
        room.chatList.configure(*room.target);
        room.playerList.configure(*room.target, channelTitle());
    }
    // From here on incoming channel lines go to this list. It is a member of the room, so the
    // registration has to be withdrawn before the room is destroyed.
    RMT_SetChatScreen(&room.chatList);
    mouseShow();
    redraw();
}

// Takes the text from the field into room.entry, runs it as a command or else sends it to the
// channel, and opens the line again. An empty entry sends nothing.
void CommitChatLine(TChatMenu& room) {
    if (room.field) {
        room.field->storeText();
        room.field->deactivate();
    }
    room.editing = false;
    if (room.entry[0]) {
        // The copy lets the entry and the field be emptied before the command or the sending runs.
        const std::string text = room.entry;
        room.entry[0] = 0;
        if (room.field) {
            room.field->setText("");
            room.field->draw(true);
        }
        if (!ParseChatCommand(room, text.c_str())) RMT_SendLobbyChat(text.c_str(), int16_t(gColorYellow));
    }
    // Once the room is being left, leaveRoom has destroyed the field, so editing must not start
    // again.
    if (!room.leave) startEditing(room);
}

void ChatRoomHandleCode(TChatMenu& room, int32_t typed) {
    // The capitals serve the key tests only; the entry line takes each code as typed.
    const int32_t code = typed >= 'a' && typed <= 'z' ? typed - ('a' - 'A') : typed;
    // A key code between 1 and 0x6FFF arms the press sound again for the button loop below.
    if (code >= 1 && code <= kLastKeyCode) room.pressHandled = false;
    // Esc leaves even while the line is typed (what was typed is dropped).
    if (code == kKeyEsc || code == kPressCodeBase + kChatRoomExit) {
        // The sound has to come first, as leaveRoom destroys the button.
        if (room.buttons[kChatRoomExit]) room.buttons[kChatRoomExit]->playSound();
        leaveRoom(room);
        return;
    }
    const bool listKey = code == kKeyHome || code == kKeyPageUp || code == kKeyEnd || code == kKeyPageDown;
    // The four list keys pass by the entry line, so the conversation can be scrolled while a
    // half-typed line stays as it is.
    if (room.editing && room.field && room.field->active() && !listKey) {
        if (room.field->handleKey(typed)) {
            if (typed == kKeyEnter) CommitChatLine(room);
            return;
        }
        // A code the field refuses commits the line and then goes on below, so clicking a scroll
        // button sends the text and also scrolls. A click on the entry line itself is excluded, as
        // are codes of 0 and below; otherwise they would send an unfinished line.
        if (typed > 0 && typed != kOnlineCodeBase + kChatRoomEntry) {
            room.field->handleKey(kKeyEnter);
            CommitChatLine(room);
        }
    }
    for (int i = 0; i < kChatRoomButtonCount; ++i) {
        Button* b = room.buttons[size_t(i)].get();
        // The commit above can end with the room left, in which case the buttons are gone.
        if (!b) continue;
        if (code == kPressCodeBase + i) {
            // While a press code repeats, the sound plays once; pressHandled holds until it is
            // cleared above.
            if (!room.pressHandled) b->playSound();
            room.pressHandled = true;
            break;
        }
        if (code != kOnlineCodeBase + i) continue;
        b->playSound();
        switch (i) {
            case kChatRoomEntry: startEditing(room); break;
            case kChatRoomExit: leaveRoom(room); return;
            case kChatRoomUp: room.chatList.scrollUp(); break;
            case kChatRoomDown: room.chatList.scrollDown(); break;
            case kChatRoomPlayersUp: room.playerList.scrollUp(); break;
            case kChatRoomPlayersDown: room.playerList.scrollDown(); break;
            default: break;
        }
        break;
    }
    // The keys move the conversation only; the player list has its two buttons and the mouse.
    switch (code) {
        case kKeyHome: room.chatList.setScrollPosition(0); break;
        case kKeyPageUp: room.chatList.pageUp(); break;
        case kKeyPageDown: room.chatList.pageDown(); break;
        case kKeyEnd: room.chatList.scrollToEnd(); break;
        default: break;
    }
    if (!room.editing && !room.leave) startEditing(room);
}

bool RunChatRoom() {
    RemotePlayState& rp = *GetRemotePlay();
    // Without a joined channel there is no room: false is returned before any state is touched.
    // True means the room was shown and has been left.
    if (!rp.lobby) return false;
    TChatMenu room;
    gChatRoom = &room;
    BuildChatRoom(room);
    // Set after the room is built; the loop below takes any other value as the order to leave.
    gGameState = kGameStateChatRoom;
    while (!room.leave) {
        // After a window over the room its buttons are there and enabled again.
        mouseHide();
        fontSet(kLabelFont);
        SetChatRoomButton(room, kChatRoomEntry, true);
        SetChatRoomButton(room, kChatRoomExit, true);
        redraw();
        mouseShow();
        refreshPlayers(room);
        startEditing(room);
        while (!room.leave) {
            if (TicksSince(room.lastPlayersRefresh) >= kChatPlayersRefreshMs) refreshPlayers(room);
            RMT_Poll();
            // Tested right after the poll, because messages handled there can change the state;
            // breaking off here keeps input away from the destroyed field and buttons.
            if (gGameState != kGameStateChatRoom) {  // removed from the channel, or the server lost
                leaveRoom(room);
                break;
            }
            const int32_t code = inputPoll();
            room.chatList.handleMouseEvent();
            room.playerList.handleMouseEvent();
            ChatRoomHandleCode(room, code);
            // The pause comes only when no code was read, so waiting input is worked off without
            // delay.
            if (code == kInputNone) sysSleep(kIdleSleepMs);
        }
    }
    // The list is withdrawn before the port is closed and the local room ends, so no later line
    // can reach a list that no longer exists.
    RMT_SetChatScreen(nullptr);
    gChatRoom = nullptr;
    RMT_ClosePort(kCloseRoom);
    return true;
}
