/** @file chatroom.h The chat room of an online-service channel: the channel's conversation
 *  (the lines the channel's players send, kept in the multiplayer state), an entry line whose
 *  text goes to every player of the channel, and Exit. Leaving it leaves the channel and
 *  keeps the server connection. The player list, the ratings and the chat commands are not
 *  here yet. Main thread. */
#pragma once
#include <cstdint>

#include "multiplayer/onlinemenu.h"

enum ChatRoomButton : int { kChatRoomEntry = 0, kChatRoomExit, kChatRoomUp, kChatRoomDown };
constexpr int kChatRoomButtonCount = 4;
extern const OnlineButtonRow ChatRoomButtons[kChatRoomButtonCount];
/** Characters of the entry line. */
constexpr int kChatEntryChars = 56;

struct ChatRoomState;
/** The open chat room, null when none. */
extern ChatRoomState* gChatRoom;

/** False at once without a current channel; otherwise runs the room until Exit or Esc (or
 *  the game state changes), leaves the channel and returns true. */
bool RunChatRoom();
/** The channel's lines shown (the last ones that fit). */
int32_t ChatRoomShownLines();
