/** @file unitnet.h The unit's own share of network traffic: the build packet inside the
 *  unit-order message (the head of the build list travels with build and clearing orders)
 *  and the unit's pending messages, received messages that wait in arrival order and are
 *  applied at most one per unit and game step. The network layer calls the build-packet and
 *  queueing operations (UNITINFO, unit.h); the per-unit step calls ReplayPendingMessage.
 *  Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>

class UNITINFO;

/** Bytes of a build packet before its entries: x, y, orders, state, team, count. */
constexpr size_t kBuildPacketHeaderBytes = 16;
/** Bytes of one build-packet entry: type, then the site square. */
constexpr size_t kBuildPacketEntryBytes = 8;
/** Bytes of a stored message before its payload: type (8), unit id (16), length (16). */
constexpr size_t kUnitMessageHeaderBytes = 5;
/** The most bytes a unit keeps pending; a message that would pass it is refused. */
constexpr size_t kMaxPendingBytes = 32767;

/** The step's turn of the unit's pending messages: the oldest is offered once, when there
 *  is one. */
void ReplayPendingMessage(UNITINFO* unit);
