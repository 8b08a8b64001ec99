/** @file setuproom.h The set-up room's messages and the game's settings, chat and draw
 *  messages: their senders, their receivers (called by the receive pass once a message passed
 *  its catalogue row), the host's slot table, the start handshake and the draw vote. Every
 *  room handler acts only while a set-up menu is open and the room is open (gLobbyState 1).
 *  Main thread. */
#pragma once
#include <cstdint>
#include <string>

#include "multiplayer/gamemessage.h"

struct MultiSetupMenu;

/** Room ids are drawn from 10 to 32000. */
constexpr int16_t kFirstRoomId = 10;
constexpr int16_t kLastRoomId = 32000;
/** A slot answer's "full". */
constexpr int kRoomFull = 6;
/** Characters of a name field, of a room line's field and of a chat text. */
constexpr int kRoomNameBytes = 30;
constexpr int kRoomLineBytes = 120;
constexpr int kChatTextChars = 474;

/** Offsets in the set-up menu's settings block (the game session's description). */
namespace SetupBlock {
constexpr int kHostRoomId = 0;  ///< i32
constexpr int kWorld = 4, kPlayMode = 5, kLineOfSight = 6, kTimer = 7, kEndTurn = 9, kPauseTime = 11,
              kOpponent = 13, kStartGold = 14, kRaw = 16, kGold = 17, kAlienLife = 18, kVictoryType = 19,
              kFlagType = 20, kFlagStart = 21, kFlagCount = 22, kFlagTime = 23, kLoadedGame = 24,
              kFileNumber = 25, kGameNumber = 26;  ///< kGameNumber i32
/** A continued game: the set-up's slots are to be taken again (1 in the block as sent), the
 *  load file's type (4 a saved network game, 9 a multiplayer scenario) and its description
 *  (30 bytes). */
constexpr int kLoadChanged = 30, kLoadFileType = 31, kLoadDescription = 32, kLoadDescriptionBytes = 30;
/** The host's rating (i32) and reliability (a 32-bit float) in an online-service game. */
constexpr int kHostRating = 242, kHostReliability = 246;
}  // namespace SetupBlock

/** Colours of room lines. */
uint16_t RoomGreen();
uint16_t RoomRed();
uint16_t RoomBeige();

/** A fresh room id from the local stream: 10 to 32000, unlike every slot's id and not 0. */
int16_t RMT_NewRoomId(const MultiSetupMenu& menu);

// Senders.
void RMT_SendSlotRelease(int slot);
/** The menu's chat line as "name: text" in the own colour to every player. */
void RMT_SendLobbyText(const char* text);
/** A room line in green to the destination. */
void RMT_SendLobbyTextTo(int32_t destination, const char* text);
void RMT_SendPlayerName();
/** The settings block to every player (37), then the session's description renewed. */
void RMT_SendHostOptions();
/** Tells the player he is banned (82 with the flag), unless it is this machine. */
void RMT_SendBanned(int32_t player);
/** The host's game settings (17) to every player. */
void RMT_SendSettings();
/** A chat line: id the team (bit 15: shown alone), to a team index or -9 (everyone). */
void RMT_SendChat(int id, int to, const char* text);
/** The host's start: the handshake, true once every joiner has answered (startNow set). */
bool RMT_StartGame();
/** The local player asks for a draw. */
void RMT_RequestDraw();

/** Writes the game settings of message 17 (65 bytes) from this machine's settings. */
void RMT_WriteSettings(MessageWriter& w);
/** The settings block of the menu from the settings (world, play mode, options) and the
 *  host's room id. */
void RMT_FillSettingsBlock(MultiSetupMenu& menu);

/** Handles a set-up, settings, chat or draw message that passed its row; false when the
 *  type is none of these. */
bool RMT_HandleRoomMessage(int type, uint16_t id, MessageReader& p, int32_t sender);

/** Counters of refused room messages, by reason (tests read them). */
struct RoomDrops {
    int notHost = 0;    ///< a message only the host handles reached a joiner
    int roomId = 0;     ///< a room id that is not the sender's own
    int range = 0;      ///< a slot, state or table value out of range
    int closed = 0;     ///< no room open
};
extern RoomDrops gRoomDrops;
