/** @file pathunittypes.h Unit type numbers that the terrain, path and following code
 *  treat specially. Shared by those modules only. */
#pragma once
#include <cstdint>

namespace pathtypes {
// Gives names to unit type numbers and groups the ones that callers handle alike into small
// predicates. Each predicate only compares its argument with the constants, so it reads no game
// state, and a type number stays written in one place. The numbers have gaps, so a range test
// cannot stand in for a predicate.
constexpr int32_t kDepot = 2;
constexpr int32_t kHangar = 3;
constexpr int32_t kDock = 4;
constexpr int32_t kLargeRubble = 5;
constexpr int32_t kSmallRubble = 6;
constexpr int32_t kLargeTape = 7;
constexpr int32_t kSmallTape = 8;
constexpr int32_t kLargeSlab = 9;
constexpr int32_t kSmallSlab = 10;
constexpr int32_t kCones = 12;
constexpr int32_t kRoad = 13;
constexpr int32_t kShipyard = 14;
constexpr int32_t kLightUnitsPlant = 15;
constexpr int32_t kHeavyUnitsPlant = 16;
constexpr int32_t kAirUnitsPlant = 17;
constexpr int32_t kWaterPlatform = 19;
constexpr int32_t kBridge = 27;
constexpr int32_t kLandMine = 29;
constexpr int32_t kSeaMine = 30;
constexpr int32_t kScout = 37;
constexpr int32_t kTank = 38;
constexpr int32_t kApc = 48;
constexpr int32_t kInfantry = 50;
constexpr int32_t kSeaTransport = 56;
constexpr int32_t kAirTransport = 61;
constexpr int32_t kLightBreeder = 65;
constexpr int32_t kHeavyBreeder = 66;
constexpr int32_t kAirBreeder = 67;
constexpr int32_t kSeaBreeder = 68;
constexpr int32_t kHive = 70;
constexpr int32_t kNest = 71;
constexpr int32_t kSeaPen = 72;
constexpr int32_t kAlienBridge = 80;
constexpr int32_t kPlatform = 81;
constexpr int32_t kAlienRoad = 83;
constexpr int32_t kAlienScout = 85;
constexpr int32_t kAlienSeaTransport = 103;
constexpr int32_t kAlienAirTransport = 106;
constexpr int32_t kRawDeposit = 131;
constexpr int32_t kGoldDeposit = 132;
constexpr int32_t kMobileFlag = 134;
constexpr int32_t kFlagBase = 135;
constexpr int32_t kTree = 136;
constexpr int32_t kKnib = 139;

// Any number may be passed, even one that names no type: 27 and 80 give true, while 81 and -1 give
// false.
inline bool isBridge(int32_t t) { return t == kBridge || t == kAlienBridge; }
inline bool isPlatform(int32_t t) { return t == kWaterPlatform || t == kPlatform; }
inline bool isMine(int32_t t) { return t == kLandMine || t == kSeaMine; }
inline bool isTape(int32_t t) { return t == kLargeTape || t == kSmallTape; }
// Both slab sizes count as road here, but tape and cones do not: 9, 10, 13 and 83 pass, 7 and 12
// fail.
inline bool isRoadOrSlab(int32_t t) { return t == kLargeSlab || t == kSmallSlab || t == kRoad || t == kAlienRoad; }
}  // namespace pathtypes
