// The six team message logs and their saved-game block.
#include "ui/messagelog.h"

#include <cstring>
#include <vector>

#include "core/objectstream.h"
#include "core/registry.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"

// One list per team, oldest message at the head. Saving and loading walk the array in index order
// and store no team number, so its size and order are part of the saved format.
SmartList gMessageLogs[kMessageLogTeams];

MessageLogEntry::MessageLogEntry(const char* text, int32_t soundId, SmartObject* unit, int32_t position,
                                 bool hasUnit)
    : soundId(soundId), text(text ? text : ""), unit(unit), position(position), hasUnit(hasUnit ? 1 : 0) {}

void AddMessageLogEntry(const char* text, int32_t soundId, UNITINFO* unit, int32_t position, bool hasUnit) {
    if (gLocalTeam >= kMessageLogTeams) return;
    // A message goes only to the local team's log. The new entry is appended before the oldest are
    // unlinked from the head, which keeps the count within the limit that readEntries accepts.
    SmartList& log = gMessageLogs[gLocalTeam];
    log.append(new MessageLogEntry(text, soundId, unit, position, hasUnit));
    while (log.count() > kMessageLogLimit) log.unlink(log.head());
}

void LogMessage(const char* text, int32_t soundId) { AddMessageLogEntry(text, soundId, nullptr, 0, false); }

void ClearMessageLog() {
    for (SmartList& log : gMessageLogs) log.clear();
}

void SaveMessageLog(BinaryObjectWriter& writer) {
    for (const SmartList& log : gMessageLogs) {
        writer.writeShort(log.count());
        for (ListNode* node = log.head(); node; node = node->nextNode()) {
            const auto* entry = node->item.as<MessageLogEntry>();
            if (!entry) continue;
            const std::string& text = entry->text;
            // The stored length counts the terminator: "Hi" is written as 3 and an empty text as
            // 1, so the reader can treat 0 as damage.
            writer.writeShort(int32_t(text.size() + 1));
            writer.write(text.c_str(), text.size() + 1);
            // The order from here on (unit, position, flag, sound) must match readEntries, as the
            // fields carry no tags.
            writer.writeObject(entry->unit.get());
            writer.writeLong(entry->position);
            writer.writeByte(entry->hasUnit);
            writer.writeLong(entry->soundId);
        }
    }
}

namespace {

/** Fixed bytes of an entry after its text: a null reference (2), position, flag, sound. */
constexpr const char* kUnitClassName = "UNITINFO";
constexpr uint32_t kEntryTailBytes = 2 + 4 + 1 + 4;
// The shortest entry is 14 bytes: 2 for the length, 1 for the terminator of an empty text and 11
// for the tail.
constexpr uint32_t kEntryLeastBytes = 2 + 1 + kEntryTailBytes;

/** Whether the object read is a unit. The class is told by its registered name, so that
 *  the log needs nothing of the unit code but its declaration. */
bool isUnit(SmartObject* object) {
    auto* persistent = dynamic_cast<TextFileObject*>(object);
    if (!persistent) return false;
    const QELRegisterClass* registered = FindRegisteredClass(persistent->getClassId());
    return registered && std::strcmp(registered->name(), kUnitClassName) == 0;
}

// Appends entries as they are read, so a failure can leave a partly filled log; LoadMessageLog
// clears it.
bool readEntries(BinaryObjectReader& reader, SmartList& log) {
    const uint16_t count = uint16_t(reader.readShortValue());
    if (reader.hasError()) return false;
    if (count > kMessageLogLimit) {
        reader.fail(StreamError::BadCount);
        return false;
    }
    if (!reader.checkCount(count, kEntryLeastBytes)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        // The cast keeps the length from going negative: a stored -1 is taken as 65535.
        const uint16_t size = uint16_t(reader.readShortValue());
        if (reader.hasError()) return false;
        if (size == 0) {
            reader.fail(StreamError::BadValue);
            return false;
        }
        if (!reader.checkCount(size, 1)) return false;
        std::vector<char> text(size);
        if (!reader.read(text.data(), size)) return false;
        // The entry's constructor takes a plain C string, so without a terminator it would read
        // past the end of the buffer.
        if (text[size - 1] != '\0') {
            reader.fail(StreamError::BadValue);
            return false;
        }
        SmartObject* object = reader.readObject();
        if (reader.hasError()) return false;
        // A null reference is valid and means an entry without a unit; an object of another class
        // fails the load.
        if (object && !isUnit(object)) {
            reader.fail(StreamError::BadValue);
            return false;
        }
        const int32_t position = reader.readLongValue();
        uint8_t hasUnit = 0;
        reader.readByte(&hasUnit);
        const int32_t sound = reader.readLongValue();
        if (reader.hasError()) return false;
        log.append(new MessageLogEntry(text.data(), sound, object, position, hasUnit != 0));
    }
    return true;
}

}  // namespace

bool LoadMessageLog(BinaryObjectReader& reader) {
    ClearMessageLog();
    for (SmartList& log : gMessageLogs) {
        if (!readEntries(reader, log)) {
            // Also drops the teams already read, so a failed load leaves every log empty.
            ClearMessageLog();
            return false;
        }
    }
    return true;
}
