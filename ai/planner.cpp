#include "ai/planner.h"

#include "ai/taskmanager.h"
#include "core/objectstream.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/unit.h"

ComputerPlayer gComputerPlayers[kPlayerTeamCount] = {{0}, {1}, {2}, {3}, {4}, {5}};

void ComputerPlayer::freeMaps() {
    exploredMap.clear();
    mineMap.clear();
}

void ComputerPlayer::reset(int16_t slot) {
    strategy = 0;
    addAttacksPending = 0;
    spareWord = 0;
    targetTeam = -1;
    for (uint8_t& hostile : hostileTo) hostile = 0;
    groupSize = -1;
    minePercent = -1;
    checkAssaultsTask = nullptr;
    defenseReserveTask = nullptr;
    freeMaps();
    knownEnemies.clear();
    attackUnits.clear();
    team = slot;
    firstTurn = 1;
    busyThisFrame = 1;
    baseManagers.clear();
    landZoneTask = nullptr;
    airZoneTask = nullptr;
    findMinesTask = nullptr;
    attackReserveTask = nullptr;
    placeMinesTask = nullptr;
    for (SmartPointer& slotTask : attackSlots) slotTask = nullptr;
}

void ComputerPlayer::write(BinaryObjectWriter& writer) const {
    writer.writeShort(team);
    writer.writeLong(strategy);
    writer.writeShort(spareWord);
    writer.writeShort(groupSize);
    writer.writeShort(minePercent);
    writer.writeShort(targetTeam);
    WriteUnitList(knownEnemies, writer);
    writer.writeShort(hasExploredMap() ? 1 : 0);
    for (const std::vector<uint8_t>& column : exploredMap) writer.write(column.data(), column.size());
    writer.writeShort(hasMineMap() ? 1 : 0);
    for (const std::vector<int8_t>& column : mineMap) writer.write(column.data(), column.size());
    writer.writeShort(attackFocusX);
    writer.writeShort(attackFocusY);
}

namespace {

/** Reads a map of W columns of H bytes, column 0 first; false when the map does not fit
 *  what remains of the stream (the reader is then in error). */
template <class Byte>
bool readMap(BinaryObjectReader& reader, std::vector<std::vector<Byte>>& map) {
    const int width = gMapWidth;
    const int height = gMapHeight;
    if (width <= 0 || height <= 0) {
        reader.fail(StreamError::BadValue);  // a map flag for a world without squares
        return false;
    }
    if (!reader.checkCount(uint32_t(width), uint32_t(height))) return false;
    map.assign(size_t(width), std::vector<Byte>(size_t(height), 0));
    for (std::vector<Byte>& column : map) {
        if (!reader.read(column.data(), column.size())) return false;
    }
    return true;
}

/** Whether a unit read from the stream is still part of the game. */
bool isStillInGame(const UNITINFO* unit) { return unit && unit->hits > 0 && unit->orders != ORDER_EXPLODE; }

}  // namespace

bool ComputerPlayer::read(BinaryObjectReader& reader, int16_t slot) {
    const int16_t savedTeam = reader.readShortValue();
    if (reader.hasError() || savedTeam != slot) {
        reset(slot);
        return false;
    }
    team = slot;
    strategy = reader.readLongValue();
    if (strategy < 0 || strategy >= kStrategyCount) strategy = 0;
    spareWord = reader.readShortValue();
    groupSize = reader.readShortValue();
    minePercent = reader.readShortValue();
    targetTeam = reader.readShortValue();
    if (targetTeam < -1 || targetTeam >= kPlayerTeamCount) targetTeam = -1;
    attackUnits.clear();
    SmartList enemies;
    ReadUnitList(enemies, reader);
    knownEnemies.clear();
    for (ListNode* node = enemies.head(); node; node = node->nextNode()) {
        if (isStillInGame(node->item.as<UNITINFO>())) knownEnemies.append(node->item);
    }
    bool ok = !reader.hasError();
    if (ok && reader.readShortValue() != 0) {
        ok = readMap(reader, exploredMap);
        for (std::vector<uint8_t>& column : exploredMap) {
            for (uint8_t& square : column) square &= kSquareExplored | kSquareMineWanted;
        }
    }
    if (ok && reader.readShortValue() != 0) ok = readMap(reader, mineMap);
    if (ok && (hasExploredMap() || hasMineMap())) gridColumns = gMapWidth;
    if (ok) {
        attackFocusX = reader.readShortValue();
        attackFocusY = reader.readShortValue();
    }
    if (!ok || reader.hasError()) {
        reset(slot);
        return false;
    }
    return true;
}

// No team has a base manager in this build: the default answer stands.
bool ComputerPlayer::baseManagerQuery(bool fallback) { return fallback; }

// Attack planning is not part of this build yet: no attack is added.
void ComputerPlayer::addAttacks() {}

void ResetComputerPlannerRecords() {
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) gComputerPlayers[slot].reset(int16_t(slot));
}

void SaveComputerPlayers(BinaryObjectWriter& writer) {
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        if (IsComputerTeam(slot)) gComputerPlayers[slot].write(writer);
    }
}

void LoadComputerPlayers(BinaryObjectReader& reader) {
    gTaskManager.clear();
    ResetComputerPlannerRecords();
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        if (!IsComputerTeam(slot)) continue;
        if (!gComputerPlayers[slot].read(reader, int16_t(slot))) break;
    }
}
