/** @file catalogue.h The catalogue of game messages: per type its payload size (fixed, a
 *  minimum, or set by a count in the id), what the id means, and who may send it. The
 *  dispatcher checks every received message against its row before a handler runs. */
#pragma once
#include <cstdint>

enum class PayloadSize : uint8_t {
    kFixed,    ///< exactly `size` bytes
    kMinimum,  ///< at least `size`, at most what a receiver takes
    kCounted,  ///< the id is a count n of `size`-byte entries: exactly n x size bytes
};

enum class IdMeaning : uint8_t {
    kNone,   ///< not read
    kTeam,   ///< a team 0..5 (for the unit-created message also the alien team, 6)
    kUnit,   ///< a unit's id
    kCount,  ///< a count of entries
    kRoom,   ///< a player, room or slot number of the set-up room
};

enum class Sender : uint8_t {
    kAnyMember,  ///< any member of the session
    kTeamOwner,  ///< a player of the team the id names
    kHost,       ///< the session's host
    kUnitOwner,  ///< the player of the unit's team
};

struct MessageRow {
    PayloadSize sizeKind;
    uint16_t size;
    IdMeaning id;
    Sender sender;
};

/** The row of a type 0..91. */
const MessageRow& MessageRowOf(int type);
/** Whether the type is a unit message (handed to the unit the id names). */
bool IsUnitMessage(int type);
/** Whether the type has no effect on a receiver. */
bool IsIgnoredMessage(int type);
