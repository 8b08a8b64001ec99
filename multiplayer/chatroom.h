/** @file chatroom.h The chat room of an online-service channel: the channel's conversation
 *  (kept in the multiplayer state while the room is open), the players present with their
 *  ratings, an entry line whose text goes to every player of the channel, the chat commands
 *  typed there (help, version, whispers, the history limit, clearing), and Exit. Leaving it
 *  leaves the channel, empties the conversation and keeps the server connection. The
 *  dispatcher adds each incoming channel line to the open room's list. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/onlinemenu.h"
#include "ui/chatcommand.h"
#include "ui/scrolllist.h"

class Button;
class TextEntryField;
struct DrawTarget;

enum ChatRoomButton : int {
    kChatRoomEntry = 0,
    kChatRoomExit,
    kChatRoomUp,
    kChatRoomDown,
    kChatRoomPlayersUp,
    kChatRoomPlayersDown
};
constexpr int kChatRoomButtonCount = 6;
extern const OnlineButtonRow ChatRoomButtons[kChatRoomButtonCount];
/** Characters of the entry line. */
constexpr int kChatEntryChars = 56;
/** The room's list keeps this many lines, each of at most kChatRowChars characters. */
constexpr int32_t kChatRoomLines = 100;
constexpr int32_t kChatRowChars = 49;
/** How often the player list is asked for again. */
constexpr uint32_t kChatPlayersRefreshMs = 1000;

/** The conversation of the open room: the entries of the multiplayer state's chat history,
 *  each in its own colour. */
class TChatScrollList : public TNewScrollDisplay {
public:
    /** Its place on the room's target, the track's background kept, filled and drawn. */
    void configure(const DrawTarget& target);
    void drawBackground() override;
    void fillRows() override;
    /** A text longer than a row is cut into pieces of one less than the row width, each an
     *  entry of the history; the oldest entries beyond the maximum go. The list is then
     *  shown from its end. */
    void addText(const char* text, uint16_t colour);
    /** The maximum entry count (1 or more): the oldest entries beyond it go at once. */
    void setMaxLines(int32_t lines);
    int32_t maxLines() const { return fMaxLines; }
    /** Every entry removed. */
    void clearLines();

private:
    /** Drops the oldest entries beyond the maximum. */
    void trim();
    int32_t fMaxLines = kChatRoomLines;
};

/** The channel's players with their ratings: the provisional one in cyan while a player has
 *  fewer than five rated games, else the rating in blue. */
class TPlayerScrollList : public TNewScrollDisplay {
public:
    void configure(const DrawTarget& target, const char* title);
    void drawBackground() override;
    void fillRows() override;
    const std::string& title() const { return fTitle; }

private:
    std::string fTitle;
};

/** The chat room's screen and its answers to the chat commands (each answer goes into the
 *  conversation; ban, player limit, host, ping, who-am-I and dump are not the room's). */
class TChatMenu : public TChatCommand {
public:
    TChatMenu();
    ~TChatMenu() override;
    TChatMenu(const TChatMenu&) = delete;
    TChatMenu& operator=(const TChatMenu&) = delete;

    /** A line of the room's own into the conversation. */
    bool printLine(const char* text, uint16_t colour);
    bool setColor(uint16_t colour) override;
    bool setHistoryLimit(int32_t lines) override;
    bool clearHistory() override;
    bool whisper(const char* player, const char* text) override;
    bool showHelp() override;
    bool showVersion() override;
    bool unknownCommand(const char* line) override;

    TChatScrollList chatList;
    TPlayerScrollList playerList;
    const DrawTarget* target = nullptr;
    bool leave = false;
    std::array<std::unique_ptr<Button>, kChatRoomButtonCount> buttons;
    char entry[kChatEntryChars + 1] = {};
    std::unique_ptr<TextEntryField> field;
    bool editing = false;
    bool pressHandled = false;
    uint32_t lastPlayersRefresh = 0;
};

/** The open chat room, null when none. */
extern TChatMenu* gChatRoom;

/** False at once without a current channel; otherwise runs the room until Exit or Esc (or
 *  the game state changes), leaves the channel and returns true. */
bool RunChatRoom();
/** The room's screen: picture, buttons, entry line, both lists; registered as the chat
 *  screen. */
void BuildChatRoom(TChatMenu& room);
/** The entry line's text ends its edit: a command is carried out, anything else goes to the
 *  channel; the line is then edited again, empty. */
void CommitChatLine(TChatMenu& room);
void CreateChatRoomButton(TChatMenu& room, int index);
/** On: created if missing and enabled; off: disabled. */
void SetChatRoomButton(TChatMenu& room, int index, bool on);
/** One input code of the room (the entry line first, then the buttons and the keys). */
void ChatRoomHandleCode(TChatMenu& room, int32_t code);
/** The lines of the chat help, in order. */
std::vector<std::string> ChatHelpLines();
/** The answer to the version command, and the line after an unknown command. */
std::string ChatVersionLine();
constexpr const char* kUnknownChatCommandText = "Unknown chat command. Try /?";
