/** @file deposits.h The mineral deposits of the current world: one global array of
 *  MineralInfo records (index 0 an empty entry, so that the square byte 0 of gSquareDeposit
 *  means "none"), the records' miners, the totals under a 2 x 2 block and of a team's
 *  stores, the deposits' saved-game form, and the mine survey of units that detect mines.
 *  World generation and loading fill the array, mining buildings become miners (CreateUnit)
 *  and are cleared again (RemoveUnit), the mining update reads it. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"

class BinaryObjectReader;
class BinaryObjectWriter;
class Complex;
class UNITINFO;

/** Deposit kinds. */
constexpr int32_t kDepositMaterial = 1;
constexpr int32_t kDepositGold = 2;
/** The placement value of a newly placed deposit. */
constexpr int16_t kDepositPlacementValue = 12800;
/** The square byte limits a world to this many deposits (indexes 1 to 255). */
constexpr int kMaxMineralDeposits = 255;

/** One deposit. */
struct MineralInfo {
    int32_t kind = 0;          ///< kDepositMaterial or kDepositGold; 0 only in entry 0
    int16_t placement = 0;     ///< kept in saved games, read by nothing here
    int16_t x = 0;             ///< square
    int16_t y = 0;
    uint8_t amount = 0;        ///< yield per turn
    UNITINFO* miner = nullptr; ///< the unit mining it; not counted, cleared when it is removed
};

/** Every deposit of the world, entry 0 the empty one. */
extern Array<MineralInfo> gMineralDeposits;

/** Empties the deposits and their square bytes and appends the empty entry 0. */
void ResetMineralDeposits();
/** Appends a deposit on an on-map square and records its index in the square byte; the
 *  index, or 0 when the world already has the most deposits or the square is off the map
 *  or already holds one. */
int16_t AddMineralDeposit(int32_t kind, int16_t x, int16_t y, uint8_t amount);
/** The deposit on the square, or null. */
MineralInfo* FindDepositAt(int x, int y);
/** Records the mining building as the miner of the deposits under its squares and sets
 *  its mining rates from them. */
void AttachMinerToDeposits(UNITINFO* miner);
/** Clears the unit from every deposit it mines. */
void DetachMinerFromDeposits(const UNITINFO* miner);
/** The unit's team sweeps the squares within the radius of the unit's square (cut off at
 *  the map's edges, skipping terrain kind 8): land and sea mines of other teams there are
 *  revealed to it, and the computer player hears of every swept square. Called by the
 *  coverage update of units that detect mines. */
void SurveyMinerals(UNITINFO* unit, int radius);

/** Sets raw and gold to the amounts of the deposits on the squares x..x+1, y..y+1 (cut off
 *  at the map's edge), skipping terrain kind 8 and, unless all is set, squares the team
 *  has not seen. */
void SumMineralsAround(int x, int y, int16_t* raw, int16_t* gold, bool all, int team);

/** A pair of 16-bit amounts: gold, then material. */
struct StorePair {
    int16_t gold = 0;
    int16_t material = 0;
};
/** The stored amounts and the capacities of the storage buildings whose team's complex is
 *  the given one. */
void ComputeTeamProduction(const Complex* complex, StorePair* stored, StorePair* capacity);

/** Saved form: 16-bit count, then per deposit x, y (16), kind (32), placement (16), amount
 *  (8) and the miner as an object reference. */
void WriteMineralDeposits(BinaryObjectWriter& writer);
/** Reads the saved form into the deposits and their square bytes. A count beyond what
 *  the square byte can index or the stream holds, an unknown kind, a square off the map,
 *  a deposit on an occupied square or a miner that is not a unit refuses the whole form:
 *  the reader goes into error and the world is left without deposits. */
bool ReadMineralDeposits(BinaryObjectReader& reader);

struct ImageResource;
/** Copies the image's given number of right-hand columns into a 16-bit buffer of the given
 *  width (its row pitch) from its left edge, colour indexes translated through the image's
 *  colour table; pixels equal to the image's first pixel are left as they are. A shorter
 *  image is centred vertically; at most the smaller height is copied, and at most as many
 *  columns as both the image and the buffer have. Nothing for a column count of 0 or less. */
void DrawImageColumns(uint16_t* buffer, int bufferWidth, int bufferHeight, int columns, const ImageResource* image);
/** DrawImageColumns with the image resource of the id (nothing when it is absent). */
void DrawImageCentered(uint16_t* buffer, int bufferWidth, int bufferHeight, int columns, int imageId);

/** Draws the deposit amounts of one row of squares, first column up to the end column, that
 *  lie in the visible part of the current map view, skip terrain kind 8 and that the team
 *  has seen (every one in the show-all-deposits mode). Called by the map-view drawing. */
void DrawMineralAmounts(int team, int16_t firstColumn, int16_t row, int16_t endColumn);
/** Draws the square's deposit amount ("%i") as floating text at its centre, gold in
 *  yellow and raw material in the text colour; nothing for an amount of 0. */
void DrawMineralAmount(int16_t x, int16_t y);
