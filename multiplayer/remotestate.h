/** @file remotestate.h The receiver of game messages: one pass takes what the library has
 *  queued, checks each message against its catalogue row and the player who sent it, hands
 *  it to its handler or to the unit it names (now, in the unit's pending messages, or among
 *  the deferred messages until the unit exists), then drops the teams whose players left.
 *  The per-team counters of the turn synchronisation and the open set-up menu live here.
 *  Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class UNITINFO;

constexpr int kNetTeams = 6;
extern std::array<uint8_t, kNetTeams> gTurnBarrierCount;
extern std::array<uint8_t, kNetTeams> gUnitsIdleCount;
extern std::array<uint8_t, kNetTeams> gLeaveCount;
extern std::array<uint8_t, kNetTeams> gSyncAck;
/** Whether the team's player ended its next turn before this machine started it (turn-based
 *  play: a short turn's end can overtake this machine's own turn change); taking it clears
 *  it. */
bool RMT_TakeEarlyTurnEnd(int team);
/** Set when a team's player left a running game; the next pass drops the team. */
extern std::array<uint8_t, kNetTeams> gDropPending;
extern int32_t gGameNumber;
/** The number of remote teams of the game. */
extern int32_t gRemoteTeamCount;
/** The set-up room's state: 0 no set-up menu, 1 in the room, 2 closed or refused, 3 the game
 *  is starting or running. */
extern int32_t gLobbyState;

/** A whole message for a unit that does not exist here yet, with the player who sent it:
 *  when the unit is created, it is taken only when that player plays the unit's team. */
struct DeferredMessage {
    int32_t sender = 0;
    std::vector<uint8_t> bytes;
};
/** The deferred messages in arrival order. */
extern std::vector<DeferredMessage> gDeferredMessages;
/** Bound of the deferred messages' bytes, as a unit's pending messages are bound. */
constexpr size_t kMaxDeferredBytes = 32767;

/** The open set-up menu, as far as the receiver and the session control use it. The set-up
 *  menus derive from it. */
struct MultiSetupMenu {
    virtual ~MultiSetupMenu() = default;
    /** A line in the menu's chat list. */
    virtual void addChatLine(const std::string& text, int16_t colour) { chatLines.emplace_back(text, colour); }
    /** The join menu starts over (its host left). */
    virtual void resetJoinMenu() {}
    /** The slot is emptied. */
    virtual void clearSlot(int slot) {
        slotPlayer[size_t(slot)] = 0;
        slotReady[size_t(slot)] = 0;
    }

    static constexpr int kSettingsBytes = 250;
    uint8_t isHost = 0;
    uint8_t announced = 0;  ///< the host's session is created and described
    uint8_t joinState = 0;  ///< 1 joined, 2 seated
    int32_t myId = 0;       ///< this player's room id
    int32_t roomId = 0;     ///< the host's room id
    int32_t sessionCount = 0;
    uint8_t mySlot = 255;   ///< 255 none
    std::string gameName;
    std::string password;
    std::string playerName;  ///< this player's name in the room
    std::array<std::string, kNetTeams> slotNames;
    /** The settings block that is also the game session's description. */
    std::array<uint8_t, kSettingsBytes> settings{};
    uint8_t leave = 0;
    uint8_t startNow = 0;
    uint8_t needsRefresh = 0;
    int32_t playerCount = 0;
    int32_t chosenGame = -1;
    std::array<int16_t, kNetTeams> slotPlayer{};  ///< room ids: 0 empty, -1 reserved
    std::array<int32_t, kNetTeams> reservedFor{}; ///< at the host: the player a reserved slot waits for
    std::array<uint8_t, kNetTeams> slotReady{};
    std::vector<std::pair<std::string, int16_t>> chatLines;

    int32_t maxPlayers = kNetTeams;
    int16_t chatColour = 0;
    int32_t connectMode = 0;
    /** The slots whose start answer (5) the host has counted. */
    std::array<uint8_t, kNetTeams> startAnswered{};
    /** The room ids the host gave, by the player they were given to. */
    std::vector<std::pair<int16_t, int32_t>> givenRoomIds;
};
extern MultiSetupMenu* gSetupMenu;
/** Registers the open set-up menu (null: none) and clears its chosen game. */
void RMT_SetSetupMenu(MultiSetupMenu* menu);
/** Clears the per-game state before a set-up and at every connect. */
void RMT_ResetSession();

/** One receive pass. */
void RemoteStateMachine();
/** One pass from a game loop. */
void RMT_Poll();
/** One pass while a set-up menu is open; true when the menu is to be redrawn. */
bool RMT_PollInMenu();
/** Hands a new unit the deferred messages of its id. */
void RMT_ReplayDeferred(UNITINFO* unit);
/** What the pass does after an item: take the next, stop taking (and drop departed
 *  teams), or return at once. */
enum class ItemStep { kNext, kStop, kReturn };
/** The pass's step for the item of the kind in gInMessage (gInLength bytes) from the
 *  player: a game message (0) dispatched, a chat line (1) taken, a notice (4) shown. */
ItemStep RMT_DispatchItem(int32_t kind, int32_t sender);
/** Dispatches the message in gInMessage (gInLength bytes) from the player: the receive
 *  pass's step for one game message; false when the pass is to end after it. */
bool RMT_DispatchGameMessage(int32_t sender);

/** Colours of texts the multiplayer layer shows. */
constexpr int16_t kChatGreen = 2;
constexpr int16_t kChatBlue = 3;
