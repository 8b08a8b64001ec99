/** @file gamemessage.h The game's own messages between machines: every type named once, the
 *  little-endian writer and reader every sender and handler uses, the staging and receive
 *  buffers, and the send path with its per-player queues of messages the library was too
 *  busy to take. A message is u8 type, i16 id, i16 payload length, then the payload, all
 *  little-endian; a receiver takes at most kGameMessageMax bytes of it. Main thread. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

/** Every game message type, 0 to 91. */
enum GameMessageType : uint8_t {
    kMsgTurnBarrier = 0,       ///< a team's barrier count at the turn start
    kMsgTeamIndex = 1,         ///< no sender in this program; ends the pass
    kMsgUnused2 = 2,
    kMsgUnused3 = 3,
    kMsgUnused4 = 4,
    kMsgStartAnswer = 5,       ///< a joiner's answer to the game start
    kMsgTurnEnded = 6,
    kMsgLeaveGame = 7,
    kMsgUnused8 = 8,
    kMsgTeamInfo = 9,
    kMsgUnitTypeValues = 10,
    kMsgComplexTotals = 11,
    kMsgStartLocation = 12,
    kMsgGameNumber = 13,
    kMsgUnitCreated = 14,
    kMsgUnused15 = 15,
    kMsgSaveRequest = 16,
    kMsgSettings = 17,
    kMsgChat = 18,
    kMsgUnused19 = 19,
    kMsgUnitExperience = 20,
    kMsgTeamStores = 21,
    kMsgUnit22 = 22,
    kMsgUnitState = 23,
    kMsgSyncAck = 24,
    kMsgUnused25 = 25,
    kMsgTeamClan = 26,
    kMsgUnused27 = 27,
    kMsgHostQuery = 28,
    kMsgSlotRequest = 29,
    kMsgSlotGrant = 30,
    kMsgSlotRelease = 31,
    kMsgGameStart = 32,
    kMsgRoomText = 33,
    kMsgStartNow = 34,
    kMsgSlotFilled = 35,
    kMsgPlayerName = 36,
    kMsgHostOptions = 37,
    kMsgUnitPath = 38,
    kMsgPause = 39,
    kMsgResume = 40,
    kMsgUnitHalt = 41,
    kMsgCargoCleared = 42,
    kMsgUnitName = 43,
    kMsgHostVersion = 44,
    kMsgTeamValue = 45,        ///< no sender in this program; ends the pass
    kMsgTurnToken = 46,
    kMsgUnused47 = 47,
    kMsgLeaveCount = 48,
    kMsgSyncDone = 49,
    kMsgEmergencyStop = 50,
    kMsgUnused51 = 51,
    kMsgUnitsIdle = 52,
    kMsgUnitOrder = 53,
    kMsgAutoSave = 54,
    kMsgResetOrders = 55,
    kMsgWaypointReached = 56,
    kMsgUnitFrozen = 57,
    kMsgUnitArmor = 58,
    kMsgUnitDestroyed = 59,
    kMsgUnitHit = 60,
    kMsgExplosion = 61,
    kMsgMinePlaced = 62,
    kMsgMineRemoved = 63,
    kMsgPathChanged = 64,
    kMsgUnitEntering = 65,
    kMsgBuildWaits = 66,        ///< a build waits for material
    kMsgBuildFinished = 67,
    kMsgUnitOpened = 68,
    kMsgUnitPower = 69,
    kMsgBuildQueue = 70,
    kMsgJoinBurst = 71,
    kMsgPathCleared = 72,
    kMsgUnitDamage = 73,
    kMsgUnitUpgraded = 74,
    kMsgTransferDone = 75,
    kMsgPlayerOrder = 76,
    kMsgUnitsWake = 77,        ///< a list of unit ids; no sender in this program
    kMsgUnitSentry = 78,
    kMsgSlotTaken = 79,
    kMsgUnitCaptured = 80,
    kMsgJoinRoom = 81,
    kMsgRoomContents = 82,
    kMsgRoomFull = 83,
    kMsgDrawRequest = 84,
    kMsgDrawYes = 85,
    kMsgDrawNo = 86,
    kMsgGameDrawn = 87,
    kMsgVictory = 88,
    kMsgClearingStarted = 89,   ///< a Bulldozer begins clearing the rubble it stands on
    kMsgUnitInfected = 90,
    kMsgSpawnHatched = 91,
};
constexpr int kLastGameMessageType = 91;

/** Header bytes: type, id, length. */
constexpr int32_t kGameMessageHeader = 5;
/** The most a receiver takes of one message, header included. */
constexpr int32_t kGameMessageMax = 480;
/** The staging buffer's size (one message of 480 bytes of payload and its header). */
constexpr int32_t kGameMessageStaging = 485;
/** The buffer an oversized message is taken into so that it can be dropped. */
constexpr int32_t kOversizeBuffer = 500;

/** Destination codes of RMT_SendMessage beside plain player ids. */
constexpr int16_t kToOthers = -10;
constexpr int16_t kToEveryone = -9;
/** -8 .. -3: the player of team 0 .. 5. */
constexpr int16_t kToTeamBase = -8;
constexpr int32_t kNoPlayer = -2;

/** Writes little-endian fields into a byte area of fixed capacity; a field that does not
 *  fit is not written and the writer remembers the overflow. */
class MessageWriter {
public:
    MessageWriter(uint8_t* area, size_t capacity) : fArea(area), fCapacity(capacity) {}
    void u8(uint32_t v);
    void i16(int32_t v);
    void i32(int32_t v);
    void bytes(const void* data, size_t n);
    size_t position() const { return fPos; }
    bool overflowed() const { return fOverflow; }

private:
    uint8_t* fArea;
    size_t fCapacity;
    size_t fPos = 0;
    bool fOverflow = false;
};

/** Reads little-endian fields of a received area, each checked against its length: a read
 *  past the end gives 0 and marks the reader failed. */
class MessageReader {
public:
    MessageReader(const uint8_t* area, size_t length) : fArea(area), fLength(length) {}
    uint8_t u8();
    int16_t i16();
    uint16_t u16() { return uint16_t(i16()); }
    int32_t i32();
    bool bytes(void* out, size_t n);
    void skip(size_t n);
    size_t position() const { return fPos; }
    size_t remaining() const { return fPos <= fLength ? fLength - fPos : 0; }
    bool failed() const { return fFailed; }

private:
    bool take(size_t n);
    const uint8_t* fArea;
    size_t fLength;
    size_t fPos = 0;
    bool fFailed = false;
};

/** The one staging buffer every sender builds its message in. */
extern uint8_t gOutMessage[kGameMessageStaging];
/** The last received item, NUL-terminated after its bytes; gInLength bytes of it. */
extern uint8_t gInMessage[kGameMessageMax + 1];
extern int32_t gInLength;

/** Stages a message header in gOutMessage and gives a writer for its payload; finish with
 *  RMT_FinishMessage (it writes the payload length). */
MessageWriter RMT_BeginMessage(int type, int id);
void RMT_FinishMessage(const MessageWriter& payload);

/** Sends the staged message to a destination code or player id. */
void RMT_SendMessage(int16_t destination);
/** A message with a one-byte payload: to everyone for 79, else to the others. */
void RMT_SendSimpleMessage(int type, int id, int value);
/** Appends a copy to the queue of its destination player; true. */
bool RMT_QueueMessage(int32_t handle, int32_t to, int32_t from, int32_t mode, int32_t kind, const uint8_t* data,
                      int32_t length);
/** Sends what the queues hold, oldest first per player, until a player's channel is busy. */
void RMT_FlushQueue();
/** Takes the next received item into gInMessage; true when one was taken. */
bool RMT_ReceiveMessage(int32_t* kind);
/** Drops every queued message to the player. */
void RMT_ForgetQueue(int32_t playerId);
/** Queued messages, all players together. */
size_t RMT_QueuedCount();

/** One queued message. */
struct OutgoingEntry {
    int32_t kind = 0;
    int32_t mode = 2;
    int32_t to = 0;
    int32_t from = 0;
    int32_t handle = 0;
    std::vector<uint8_t> bytes;
};
/** One queue per destination player id (0 and -1 for the lobby's everyone and others). */
using OutgoingQueues = std::map<int32_t, std::deque<OutgoingEntry>>;

/** Items and messages refused, by reason; tests and diagnostics read them. */
struct GameMessageDrops {
    int32_t sendRefused = 0;  ///< the library refused a send for good
    int32_t oversized = 0;    ///< longer than a receiver takes
    int32_t badChat = 0;      ///< a chat line without its NUL and colour
    int32_t malformed = 0;    ///< shorter than a header, or its length field disagrees
    int32_t size = 0;         ///< a payload size its type does not have
    int32_t sender = 0;       ///< from a player who may not send it
    int32_t range = 0;        ///< a team, slot, index, type or square out of range
    int32_t deferredFull = 0; ///< no room left among the deferred messages
    int32_t ignored = 0;      ///< a type without effect here
};
extern GameMessageDrops gMessageDrops;
