/** @file messagelog.h The message logs of the six team slots: every message shown to a
 *  player can be kept in the log of the local team (at most 50 entries a team, oldest
 *  first), and the six logs are a block of the saved game. The message box and the world's
 *  unit reports add entries; the game start clears them; the saved-game code writes and
 *  reads the block. Main thread. */
#pragma once
#include <cstdint>
#include <string>

#include "core/smartobject.h"

class BinaryObjectReader;
class BinaryObjectWriter;
class UNITINFO;

/** One logged message. */
class MessageLogEntry : public SmartObject {
public:
    /** The unit is a UNITINFO (held as its base, so that the log needs no unit code). */
    MessageLogEntry(const char* text, int32_t soundId, SmartObject* unit, int32_t position, bool hasUnit);
    ~MessageLogEntry() override = default;

    int32_t soundId;   ///< 1726 chat lines, 1727 popups, -1 unit messages
    std::string text;  ///< the message
    SmartPointer unit; ///< the unit the message is about, or none
    int32_t position;  ///< map square (x low 16 bits, y high), 0 when not given
    uint8_t hasUnit;   ///< 1 when the entry names a unit
};

/** Team slots with a log, and the entries each keeps. */
constexpr int kMessageLogTeams = 6;
constexpr int kMessageLogLimit = 50;
/** Sound ids of the entries. */
constexpr int32_t kLogSoundChat = 1726;
constexpr int32_t kLogSoundPopup = 1727;
constexpr int32_t kLogSoundUnit = -1;

/** The logs of team slots 0 to 5, oldest entry first. */
extern SmartList gMessageLogs[kMessageLogTeams];

/** Appends an entry to the local team's log, dropping that log's oldest entry beyond 50;
 *  nothing for a local team outside 0 to 5. */
void AddMessageLogEntry(const char* text, int32_t soundId, UNITINFO* unit, int32_t position, bool hasUnit);
/** Records the text (no unit) in the local team's log; shows nothing. */
void LogMessage(const char* text, int32_t soundId);
/** The saved-game block: for slots 0 to 5 a 16-bit count, then per entry the 16-bit text
 *  size (length + 1), the text with its zero, the unit as an object reference, the 32-bit
 *  position, the 8-bit has-unit flag and the 32-bit sound id. */
void SaveMessageLog(BinaryObjectWriter& writer);
/** Empties each log and reads the block back. A count above 50, a text size beyond the
 *  stream or without its zero, or a unit reference that is no unit puts the reader in
 *  error (BadCount or BadValue) and leaves the logs empty; false then. */
bool LoadMessageLog(BinaryObjectReader& reader);
// ClearMessageLog (empties the six logs) is declared with the world's calls, in
// world/neighbours.h.
