/** @file loading.h Units changing carriers visibly: the landing, take-off, load, unload and
 *  scaling orders (their handlers are declared in orderhandlers.h), the end of an entry
 *  (UNITINFO::finishEntering and completeTransfer in unit.h, which the network receivers
 *  also call) and the service delay of a unit entering a depot. The order machine calls
 *  the handlers; unit code begins scaling. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** The shrink level of a unit's picture: full size and the smallest. */
constexpr uint8_t kFullSize = 0;
constexpr uint8_t kSmallestSize = 4;
/** Status bit of a carried unit that returns to its original team when put down. */
constexpr uint16_t kStatusReturnsToOriginalTeam = 0x1000;

/** Kinds of a finished entry. */
enum TransferKind : int {
    kTransferGone = 0,
    kTransferBackOut = 1,
    kTransferInside = 2,
};

/** Starts growing (STATE_GROW) or shrinking (STATE_SHRINK) with its sound; redraws. */
void BeginScaling(UNITINFO* unit, int32_t state);
/** The load order's steps of the transport: the partner taken in, then the climb. */
void TakeInPartner(UNITINFO* transport);
void PartnerTakenIn(UNITINFO* transport);
/** The unload order's steps of the transport: the partner put down, then the climb. */
void PutDownPartner(UNITINFO* transport);
void PartnerPutDown(UNITINFO* transport);
/** repair_delay of a unit that entered a service building: the game speed when it needs
 *  nothing, else a turn behind the last unit waiting inside. */
void SetServiceDelay(UNITINFO* unit, UNITINFO* carrier);
/** The storage capacity of the carrier from its base values (0 without). */
int16_t CarrierCapacity(const UNITINFO* carrier);
