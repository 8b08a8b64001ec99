/** @file unitmessages.h Unit messages: what one machine decides for a unit (an order, a
 *  path, a hit, a halt, a capture) copied to the other machines, and their receiver, which
 *  repeats the change on its copy of the unit. The senders the world calls are declared in
 *  world/neighbours.h; the order codec, the path packing and the player order are here.
 *  Main thread. */
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

class UNITINFO;
class MessageWriter;
class MessageReader;

/** Orders values the codec knows: 0 to 26. */
constexpr int kCodecOrders = 27;

/** One entry of the order codec: the writer of a unit's order record (its length, 0 when it
 *  did not fit) and its reader (false when the record is short or out of range). */
struct OrderCodec {
    int32_t (*encode)(const UNITINFO& unit, int32_t orders, int32_t state, uint8_t* payload, size_t capacity);
    bool (*decode)(UNITINFO& unit, const uint8_t* payload, size_t length);
};
/** One codec per orders value, the same on every machine. */
extern const std::array<OrderCodec, kCodecOrders> OrderCodecTable;

/** Record lengths of the layouts. */
constexpr size_t kBasicRecord = 12;
constexpr size_t kParentRecord = 18;
constexpr size_t kFullRecord = 27;
/** Writes the unit's full record (the layout of the move orders) with the orders and state;
 *  its length, 0 when it did not fit. */
int32_t WriteFullOrderRecord(const UNITINFO& unit, int32_t orders, int32_t state, uint8_t* payload, size_t capacity);

/** Payload bytes of a path message before its steps, and of one with an air path. */
constexpr size_t kPathHeader = 24;
constexpr size_t kAirPathPayload = 44;
/** The most ground steps one path message carries: its whole message stays within what a
 *  receiver takes. */
constexpr int kMostPathSteps = 2 * int(480 - 5 - 26);

/** Packs count steps (dx, dy byte pairs, each -1, 0 or +1) two to a byte into out; the bytes
 *  written. */
size_t PackPathSteps(const uint8_t* steps, int count, uint8_t* out);
/** Unpacks count steps of packed bytes into (dx, dy) pairs. */
void UnpackPathSteps(const uint8_t* packed, int count, uint8_t* steps);

/** The player order message's payload length. */
constexpr size_t kPlayerOrderPayload = 38;

/** Refusals of unit messages whose content is out of range; tests read them. */
struct UnitMessageDrops {
    int32_t orders = 0;    ///< an orders value outside 0 to 26
    int32_t position = 0;  ///< a pixel position off the map
    int32_t length = 0;    ///< counts or records past the payload
    int32_t value = 0;     ///< a team, type or text out of range
    int32_t target = 0;    ///< a hit for a unit this machine does not decide
};
extern UnitMessageDrops gUnitMessageDrops;
