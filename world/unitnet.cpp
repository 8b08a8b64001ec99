// The unit's own share of network traffic.
#include "world/unitnet.h"

#include <cstring>

#include "world/neighbours.h"
#include "world/building.h"
#include "world/actionmenu.h"
#include "world/unit.h"

namespace {

constexpr size_t kTeamOffset = 12;
constexpr size_t kCountOffset = 14;
// Only the build in progress travels: the whole list goes with the build-queue message.
constexpr int16_t kMostPacketEntries = 1;

void putShort(uint8_t* at, int32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void putLong(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}
int16_t getShort(const uint8_t* at) { return int16_t(at[0] | (at[1] << 8)); }
uint32_t getLong(const uint8_t* at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

// The size of a stored message from its header; 0 when the bytes cannot hold a header.
size_t messageSize(const uint8_t* message, size_t available) {
    if (available < kUnitMessageHeaderBytes) return 0;
    return size_t(uint16_t(message[3] | (message[4] << 8))) + kUnitMessageHeaderBytes;
}

}  // namespace

int32_t UNITINFO::writeBuildPacket(uint8_t* packet, size_t capacity) const {
    const int16_t count = build_list.count() > kMostPacketEntries ? kMostPacketEntries : build_list.count();
    const size_t length = kBuildPacketHeaderBytes + kBuildPacketEntryBytes * size_t(count);
    if (capacity < length) return 0;
    putShort(packet + kTeamOffset, team);
    putShort(packet + kCountOffset, count);
    for (int i = 0; i < count; ++i) {
        const auto& entry = build_list.at<BuildListEntry>(i);
        uint8_t* at = packet + kBuildPacketHeaderBytes + kBuildPacketEntryBytes * size_t(i);
        putLong(at, uint32_t(entry.type));
        putLong(at + 4, entry.site);
    }
    return int32_t(length);
}

bool UNITINFO::readBuildPacket(const uint8_t* packet, size_t length) {
    if (length < kBuildPacketHeaderBytes) return false;
    // Only the owner's machine sends a unit's builds; a packet of another team is refused
    // whole, so that no machine applies what the others never will.
    if (getShort(packet + kTeamOffset) != int16_t(team)) return false;
    int16_t count = getShort(packet + kCountOffset);
    const size_t held = (length - kBuildPacketHeaderBytes) / kBuildPacketEntryBytes;
    if (count > 0 && size_t(count) > held) return false;
    if (build_list.data()) build_list.data()->clear();
    for (int i = 0; i < count; ++i) {
        const uint8_t* at = packet + kBuildPacketHeaderBytes + kBuildPacketEntryBytes * size_t(i);
        BuildListEntry entry{int32_t(getLong(at)), int32_t(getLong(at + 4))};
        build_list.append(&entry);
    }
    return true;
}

void UNITINFO::queueRemoteData(const uint8_t* message, size_t size) {
    const size_t s = messageSize(message, size);
    // A message shorter than its own header says, or one that would carry the buffer past
    // its bound, is dropped; the older messages stay.
    if (s == 0 || s > size || pending_messages.size() + s > kMaxPendingBytes) return;
    pending_messages.insert(pending_messages.end(), message, message + s);
}

void UNITINFO::applyPendingMessage() {
    const size_t s = messageSize(pending_messages.data(), pending_messages.size());
    if (s == 0 || s > pending_messages.size()) {
        // Bytes that no longer frame a message would block the unit's messages for good.
        dropPendingMessage();
        return;
    }
    if (RMT_ApplyUnitMessage(this, pending_messages.data(), s) == 0) return;
    dropPendingMessage();
}

void UNITINFO::dropPendingMessage() {
    size_t s = messageSize(pending_messages.data(), pending_messages.size());
    if (s == 0 || s > pending_messages.size()) s = pending_messages.size();
    pending_messages.erase(pending_messages.begin(), pending_messages.begin() + std::ptrdiff_t(s));
    if (pending_messages.empty()) std::vector<uint8_t>().swap(pending_messages);
}

void ReplayPendingMessage(UNITINFO* unit) {
    if (!unit->pending_messages.empty()) unit->applyPendingMessage();
}
