// The mineral deposits of the current world.
#include "world/deposits.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/colortables.h"
#include "core/objectstream.h"
#include "core/resources.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"

namespace {

// Keeps the deposits in one array and, for each square, a byte holding the index of the deposit
// there, so a lookup goes from square to byte to record. Array and bytes must change together: a
// new record is appended before its byte is written, and a reset empties both. Miners are plain
// pointers in the records, set on attaching and searched out again on detaching. Loading rebuilds
// the bytes from the saved positions. The rest sums deposits and stores, sweeps for mines and
// draws amounts and image columns.
constexpr int16_t kDepositGrowStep = 5;
/** Bytes of one saved deposit before its miner reference, and the smallest reference. */
constexpr uint32_t kSavedDepositBytes = 2 + 2 + 4 + 2 + 1 + 2;

/** The storage kind that holds gold. */
constexpr int32_t kStorageGold = 2;

/** The squares a unit covers: its own, and the 2 x 2 block of a large building. */
int coveredSide(const UNITINFO* unit) { return (unit->flags & kBuilding) ? 2 : 1; }

// Runs over the array's own width and height, not the map's, so bytes beyond the edge of a smaller
// map are cleared too.
void clearSquareBytes() {
    for (int x = 0; x < gSquareDeposit.width(); ++x) {
        for (int y = 0; y < gSquareDeposit.height(); ++y) gSquareDeposit[x][y] = 0;
    }
}

}  // namespace

Array<MineralInfo> gMineralDeposits(kDepositGrowStep);

// Both halves go together: a byte left behind would point at whichever deposit later took that
// index. Miner links vanish with the records, but the mining rates already stored in the units
// stay as they are.
void ResetMineralDeposits() {
    gMineralDeposits.clear();
    clearSquareBytes();
    gMineralDeposits.append(MineralInfo{});
}

int16_t AddMineralDeposit(int32_t kind, int16_t x, int16_t y, uint8_t amount) {
    // Puts the empty entry in first, so that the first real deposit gets index 1 and its square
    // byte differs from "none".
    if (gMineralDeposits.count() == 0) gMineralDeposits.append(MineralInfo{});
    // The count includes entry 0: with 255 entries the new index is 255 and still fits the byte,
    // with 256 the deposit is refused.
    if (gMineralDeposits.count() > kMaxMineralDeposits) return 0;
    if (!IsOnMap(x, y) || !gSquareDeposit.contains(x, y) || gSquareDeposit[x][y] != 0) return 0;
    MineralInfo deposit;
    deposit.kind = kind;
    deposit.placement = kDepositPlacementValue;
    deposit.x = x;
    deposit.y = y;
    deposit.amount = amount;
    // The count before the append is the position the new record will take. The byte is written
    // after a successful append, so a failed one leaves the square free.
    const int16_t index = gMineralDeposits.count();
    if (!gMineralDeposits.append(deposit)) return 0;
    gSquareDeposit[x][y] = uint8_t(index);
    return index;
}

MineralInfo* FindDepositAt(int x, int y) {
    if (!gSquareDeposit.contains(x, y)) return nullptr;
    const int index = gSquareDeposit[x][y];
    // The upper check covers a byte that names a record the array does not hold. The result points
    // into the array, so writes through it change the deposit itself, and it must not be kept
    // across a reset or load.
    if (index == 0 || index >= gMineralDeposits.count()) return nullptr;
    return &gMineralDeposits[index];
}

void AttachMinerToDeposits(UNITINFO* miner) {
    const int side = coveredSide(miner);
    for (int dx = 0; dx < side; ++dx) {
        for (int dy = 0; dy < side; ++dy) {
            if (MineralInfo* deposit = FindDepositAt(miner->grid_x + dx, miner->grid_y + dy)) deposit->miner = miner;
        }
    }
    // Passing true counts deposits the team has not seen yet, and the team argument then plays no
    // part. The sums overwrite the miner's earlier rates.
    SumMineralsAround(miner->grid_x, miner->grid_y, &miner->raw_mining, &miner->gold_mining, true, miner->team);
}

void DetachMinerFromDeposits(const UNITINFO* miner) {
    // Compares pointers instead of looking under the unit's square, so it does not depend on where
    // the unit now stands. It must run before the unit is destroyed, because the record's pointer
    // does not keep the unit alive.
    for (int i = 1; i < gMineralDeposits.count(); ++i) {
        if (gMineralDeposits[i].miner == miner) gMineralDeposits[i].miner = nullptr;
    }
}

void SurveyMinerals(UNITINFO* unit, int radius) {
    if (!unit || radius < 0) return;
    // Cutting the range here keeps the loops on the map: a unit in column 2 with radius 4 sweeps
    // columns 0 to 6. Radius 0 sweeps just its own square.
    const int firstX = std::max(0, unit->grid_x - radius);
    const int lastX = std::min(gMapWidth - 1, unit->grid_x + radius);
    const int firstY = std::max(0, unit->grid_y - radius);
    const int lastY = std::min(gMapHeight - 1, unit->grid_y + radius);
    for (int sx = firstX; sx <= lastX; ++sx) {
        for (int sy = firstY; sy <= lastY; ++sy) {
            if (GetEffectiveTerrain(sx, sy) == kTerrainKind8) continue;
            if (UNITINFO* mine = FindEnemyMineAt(unit->team, sx, sy)) mine->revealToTeam(unit->team);
            // Reached whether or not a mine was found, so empty squares are reported as swept too;
            // skipped terrain is not.
            NoteSquareSweptForMines(unit->team, int16_t(sx), int16_t(sy));
        }
    }
}

void SumMineralsAround(int x, int y, int16_t* raw, int16_t* gold, bool all, int team) {
    *raw = 0;
    *gold = 0;
    // Four squares of at most 255 give 1020 at the most, so the 16-bit sums cannot overflow.
    // Deposits of 3 and 4 raw and 5 gold give raw 7 and gold 5.
    for (int sx = x; sx <= x + 1 && sx < gMapWidth; ++sx) {
        for (int sy = y; sy <= y + 1 && sy < gMapHeight; ++sy) {
            const MineralInfo* deposit = FindDepositAt(sx, sy);
            if (!deposit || GetEffectiveTerrain(sx, sy) == kTerrainKind8) continue;
            // A square outside the team-bit array counts as unseen; the bounds check has to come
            // before the read.
            if (!all && !(gSquareTeamBits.contains(sx, sy) && (gSquareTeamBits[sx][sy] & (1 << team)))) continue;
            int16_t* sum = deposit->kind == kDepositGold ? gold : raw;
            *sum = int16_t(*sum + deposit->amount);
        }
    }
}

void ComputeTeamProduction(const Complex* complex, StorePair* stored, StorePair* capacity) {
    *stored = StorePair{};
    *capacity = StorePair{};
    // Walks the buildings of all teams and matches them through their team's catalogue, so teams
    // whose catalogues share a complex are added together.
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        const UnitCatalogue* catalogue = gTeams[unit->team].catalogue;
        if (!catalogue || catalogue->complex() != complex) continue;
        const int32_t kind = unit->type().storageKind;
        if (kind != kStorageMaterial && kind != kStorageGold) continue;
        const UnitValues* values = unit->base_values.as<UnitValues>();
        // A building without base values still adds what it holds, but no capacity.
        const int16_t room = values ? values->storage : 0;
        if (kind == kStorageGold) {
            stored->gold = int16_t(stored->gold + unit->storage);
            capacity->gold = int16_t(capacity->gold + room);
        } else {
            stored->material = int16_t(stored->material + unit->storage);
            capacity->material = int16_t(capacity->material + room);
        }
    }
}

void WriteMineralDeposits(BinaryObjectWriter& writer) {
    // The count and the loop include entry 0, so a record's place in the stream is its index again
    // after loading. The square bytes are not written. Field order and widths must match
    // ReadMineralDeposits.
    writer.writeShort(gMineralDeposits.count());
    for (int i = 0; i < gMineralDeposits.count(); ++i) {
        const MineralInfo& deposit = gMineralDeposits[i];
        writer.writeShort(deposit.x);
        writer.writeShort(deposit.y);
        writer.writeLong(deposit.kind);
        writer.writeShort(deposit.placement);
        writer.writeByte(deposit.amount);
        writer.writeObject(deposit.miner);
    }
}

bool ReadMineralDeposits(BinaryObjectReader& reader) {
    ResetMineralDeposits();
    // The reset has cleared the square bytes but also appended an empty entry; that one goes,
    // because the stream brings its own entry 0.
    gMineralDeposits.clear();
    const int16_t count = reader.readShortValue();
    if (reader.hasError()) return false;
    // Entry 0 is the empty one, so the square byte indexes at most 256 entries.
    if (count < 0 || count > kMaxMineralDeposits + 1) {
        reader.fail(StreamError::BadCount);
    } else {
        // A record takes at least 13 bytes: 2 + 2 + 4 + 2 + 1 for its fields and 2 for the
        // smallest reference. A failure here or above also keeps the loop below from starting.
        reader.checkCount(uint32_t(count), kSavedDepositBytes);
    }
    // Records are gathered here and reach the global array once the whole form has passed.
    std::vector<MineralInfo> read;
    for (int i = 0; i < count && !reader.hasError(); ++i) {
        MineralInfo deposit;
        deposit.x = reader.readShortValue();
        deposit.y = reader.readShortValue();
        deposit.kind = reader.readLongValue();
        deposit.placement = reader.readShortValue();
        uint8_t amount = 0;
        reader.readByte(&amount);
        deposit.amount = amount;
        SmartObject* miner = reader.readObject();
        // The cast gives null both for no miner and for an object of another class; the check
        // below tells them apart by the pointer that was read.
        deposit.miner = dynamic_cast<UNITINFO*>(miner);
        if (reader.hasError()) break;
        const bool emptyEntry = i == 0;
        const bool kindOk = emptyEntry ? deposit.kind == 0 : (deposit.kind == kDepositMaterial || deposit.kind == kDepositGold);
        const bool squareOk = emptyEntry || (IsOnMap(deposit.x, deposit.y) && gSquareDeposit.contains(deposit.x, deposit.y) &&
                                              gSquareDeposit[deposit.x][deposit.y] == 0);
        if (!kindOk || !squareOk || (miner && !deposit.miner)) {
            reader.fail(StreamError::BadValue);
            break;
        }
        // Marking the square at once makes a second record on it fail the occupied check above.
        if (!emptyEntry) gSquareDeposit[deposit.x][deposit.y] = uint8_t(i);
        read.push_back(deposit);
    }
    if (reader.hasError()) {
        // Also clears the bytes set by records accepted before the error.
        ResetMineralDeposits();
        return false;
    }
    for (const MineralInfo& deposit : read) gMineralDeposits.append(deposit);
    // A saved count of 0 is accepted, and the empty entry is then supplied here.
    if (gMineralDeposits.count() == 0) gMineralDeposits.append(MineralInfo{});
    return true;
}

void DrawImageColumns(uint16_t* buffer, int bufferWidth, int bufferHeight, int columns, const ImageResource* image) {
    if (!buffer || !image || columns <= 0 || image->width <= 0 || image->height <= 0 || !image->colors) return;
    if (columns > image->width) columns = image->width;
    if (columns > bufferWidth) columns = bufferWidth;
    const int rows = image->height < bufferHeight ? image->height : bufferHeight;
    // An image 40 rows high in a buffer of 100 starts at row 30. A taller image starts at row 0
    // and loses its bottom rows.
    const int top = image->height < bufferHeight ? (bufferHeight - image->height) / 2 : 0;
    const uint8_t* pixels = image->pixels();
    const uint8_t transparent = pixels[0];
    // Worked out after both limits: an image 64 wide with 100 columns asked for and a buffer 50
    // wide copies 50 columns, starting at image column 14.
    const int firstColumn = image->width - columns;
    for (int row = 0; row < rows; ++row) {
        const uint8_t* from = pixels + size_t(row) * size_t(image->width) + size_t(firstColumn);
        uint16_t* to = buffer + size_t(top + row) * size_t(bufferWidth);
        for (int column = 0; column < columns; ++column) {
            if (from[column] != transparent) to[column] = image->colors[from[column]];
        }
    }
}

void DrawImageCentered(uint16_t* buffer, int bufferWidth, int bufferHeight, int columns, int imageId) {
    DrawImageColumns(buffer, bufferWidth, bufferHeight, columns, GetImageResource(imageId));
}

void DrawMineralAmount(int16_t x, int16_t y) {
    const MineralInfo* deposit = FindDepositAt(x, y);
    if (!deposit || deposit->amount == 0) return;
    constexpr int16_t kSquarePixels = 64;
    constexpr int16_t kTextInset = 0;
    // The amount is a byte, so the text is at most "255" and its end mark.
    char text[8];
    std::snprintf(text, sizeof text, "%i", int(deposit->amount));
    const uint32_t colour = deposit->kind == kDepositGold ? gColorYellow2 : gColorText;
    DrawUnitFloatingText(int16_t(x * kSquarePixels + kSquarePixels / 2), int16_t(y * kSquarePixels + kSquarePixels / 2),
                         GetGroundHeight(int16_t(x * kSquarePixels + kSquarePixels / 2),
                                         int16_t(y * kSquarePixels + kSquarePixels / 2)),
                         kSquarePixels, text, kTextInset, colour);
}

void DrawMineralAmounts(int team, int16_t firstColumn, int16_t row, int16_t endColumn) {
    constexpr int32_t kSquarePixels = 64;
    const MapViewState& view = *gMapView;
    // Turns a view column into a map column: with squareLeft 10 and left 128 the offset is 10 - 2
    // = 8, so column 2 is map column 10.
    const int32_t offsetX = view.squareLeft - view.left / kSquarePixels;
    const int32_t offsetY = view.squareTop - view.top / kSquarePixels;
    const int32_t y = row + offsetY;
    if (y < view.squareTop || y > view.squareBottom) return;
    for (int32_t x = firstColumn + offsetX; x < endColumn + offsetX; ++x) {
        if (x < view.squareLeft || x > view.squareRight || !IsOnMap(x, y)) continue;
        if (GetEffectiveTerrain(x, y) == kTerrainKind8) continue;
        // The range check comes before the shift; a team outside 0 to 7 sees amounts in the
        // show-all mode alone. The map check above must precede the read of the team bits.
        if (!gShowAllDeposits && !(team >= 0 && team < 8 && (gSquareTeamBits[x][y] & (1u << team)))) continue;
        DrawMineralAmount(int16_t(x), int16_t(y));
    }
}
