/** @file outofsync.h The diagnostic out-of-sync check of a network game: the host sends every
 *  unit's state (UnitSyncState, message 23) and waits for each machine's answer (24); every
 *  other machine compares the state with its own copy of the unit and shows a report of the
 *  fields that differ; then every machine writes the diagnostic save. The round loop runs
 *  it when the setting log_file_debug is on. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <string>

class SmartList;
class UNITINFO;

/** The unit state of message 23 (wire format, little-endian). */
constexpr int kUnitSyncStateBytes = 63;
using UnitSyncState = std::array<uint8_t, kUnitSyncStateBytes>;
/** The unit's state as this machine has it. */
UnitSyncState MakeUnitSyncState(const UNITINFO& unit);

/** The report of the local unit against the host's state: empty when nothing differs. Orders
 *  are named by gOrderNames (world/orderlabels.h), those outside it by number. */
std::string UnitSyncReport(const UNITINFO& local, const UnitSyncState& host);

/** The host sends the state of every unit of the list that is compared, each answered by
 *  every remote human team before the next; false when Esc ended it. */
bool RMT_SendUnitStates(const SmartList& list);
/** The reports of differing units shown since the program started. */
extern int gOutOfSyncReports;
/** The whole check (units, answers, reports, the diagnostic save). */
void RMT_ExchangeDebugSave();

/** The receivers of 23 (a unit's state from the host), 24 (a team's answer) and 49 (the host
 *  is done). */
void RMT_OnUnitState(uint16_t unitId, const uint8_t* payload);
void RMT_OnSyncAnswer(int team);
void RMT_OnSyncDone();
