// World generation of a new game.
#include "world/worldgen.h"

#include <algorithm>

#include "core/settings.h"
#include "world/gamestate.h"
#include "world/explosions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitmovement.h"
#include "world/worldrandom.h"

namespace {

constexpr int32_t kRawMarker = 131;
constexpr int32_t kGoldMarker = 132;
/** The clan whose bases are Kryllax buildings. */
constexpr uint8_t kAlienClan = 9;

constexpr int kWindDirections = 8;
constexpr int kWindStrengths = 3;
/** Settings rows after a deposit kind's base row. */
constexpr int kLowRowOffset = 2;
constexpr int kHighRowOffset = 3;
constexpr int kSeparationRowOffset = 4;
/** The radius is the separation over this; the column step is separation x 4 / 5. */
constexpr int kRadiusDivisor = 5;
constexpr int kMixedLeast = 2;
constexpr int kMixedSpread = 5;

/** The flag game's values. */
constexpr int32_t kFlagVictory = 2;
constexpr int32_t kFlagsStartInField = 1;
constexpr int32_t kFlagsStartAtBases = 0;
constexpr int32_t kStationaryFlags = 1;
constexpr int32_t kFlagBasesTime = 2;
/** Flags keep this far from every edge on large maps, round a centre at this radius. */
constexpr int kFlagEdgeMargin = 42;
constexpr int kFlagJitter = 6;
constexpr int kDegreesPerTurn = 360;

/** The rings searched for the starting base's site. */
constexpr int kSiteRings = 9;
constexpr int16_t kSiteRawWanted = 16;
constexpr int kPowerBuildingCount = 2;
constexpr uint32_t kBlockAllUnitsFlag = 2;

/** trunc(35 x sin d) for d = 0 to 90 degrees. */
constexpr int8_t kFlagRingQuarter[91] = {
    0,  0,  1,  1,  2,  3,  3,  4,  4,  5,  6,  6,  7,  7,  8,  9,  9,  10, 10, 11, 11, 12, 13,
    13, 14, 14, 15, 15, 16, 16, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 22, 23, 23, 24, 24,
    25, 25, 26, 26, 26, 27, 27, 27, 28, 28, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31, 31, 32, 32,
    32, 32, 33, 33, 33, 33, 33, 33, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 35,
};

uint32_t packSquare(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }
int16_t squareX(uint32_t square) { return int16_t(square & 0xFFFF); }
int16_t squareY(uint32_t square) { return int16_t(square >> 16); }

/** An amount in the 8-bit range of a deposit. */
uint8_t depositAmount(int amount) { return uint8_t(std::clamp(amount, 0, 255)); }

int presentTeamCount() {
    int n = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind != kTeamNone) ++n;
    }
    return n;
}

/** The staggered grid walk of the deposit scatters: columns step apart, rows separation
 *  apart, every second column half a row lower; each point shifted by up to shift squares
 *  in each axis, and its amount drawn after the shift. A step or separation below 1 is
 *  taken as 1, so the walk always ends. */
template <class AmountDraw>
void walkStaggeredGrid(const DepositRules& rules, int separation, int shift, AmountDraw&& drawAmount) {
    const int step = std::max(separation * 4 / 5, 1);
    const int half = separation / 2;
    const int rowStep = std::max(separation, 1);
    int x = ScaledDraw(step + 1);
    const int y0 = ScaledDraw(half + 1);
    bool odd = false;
    while (x < gMapWidth) {
        for (int y = y0 + (odd ? half : 0); y < gMapHeight; y += rowStep) {
            const int cx = x + ScaledDraw(2 * shift + 1) - shift;
            const int cy = y + ScaledDraw(2 * shift + 1) - shift;
            const int amount = drawAmount();
            rules.placeNear(cx, cy, depositAmount(amount));
        }
        odd = !odd;
        x += step;
    }
}

/** Whether a unit of the type can be created on the square: on the map (a 2 x 2 type
 *  with its whole block) and not blocked there. */
bool canStandOn(int32_t unitType, int team, int x, int y) {
    const bool large = (gUnitTypes[unitType].flags & kBuilding) != 0;
    const int size = large ? 2 : 1;
    for (int dx = 0; dx < size; ++dx) {
        for (int dy = 0; dy < size; ++dy) {
            if (!IsOnMap(x + dx, y + dy)) return false;
            if (GetSquareMoveCost(unitType, team, x + dx, y + dy, kBlockAllUnitsFlag) == 0) return false;
        }
    }
    return true;
}

/** Creates a unit of the team on the first free square found around the site; null when
 *  there is none. */
UNITINFO* createAroundSite(int32_t unitType, int team, int siteX, int siteY) {
    SmartPointer probe(new UNITINFO());
    probe.as<UNITINFO>()->team = uint8_t(team);
    probe.as<UNITINFO>()->unit_type = unitType;
    int x = siteX, y = siteY;
    if (!FindFreeSquareAround(unitType, probe.as<UNITINFO>(), x, y, gMapWidth, 0, 0)) return nullptr;
    if (!canStandOn(unitType, team, x, y)) return nullptr;
    SmartPointer unit = CreateUnit(unitType, uint8_t(team), x, y, 0, 0, false);
    auto* created = unit.as<UNITINFO>();
    if (created) created->addToTeamPower();
    return created;  // the lists hold it
}

/** Creates a unit of the team on the placement square searched from the site; null when
 *  no free square was found. */
UNITINFO* createAtPlacementSquare(int32_t unitType, int team, int siteX, int siteY) {
    const uint32_t square = FindPlacementSquare(unitType, team, packSquare(siteX, siteY), gMapWidth);
    if (!canStandOn(unitType, team, squareX(square), squareY(square))) return nullptr;
    return CreateUnit(unitType, uint8_t(team), squareX(square), squareY(square), 0, 0, false).as<UNITINFO>();
}

/** The main site of a team's base near its start: the first candidate (the start square,
 *  then rings 1 to 9) with a 4 x 4 land block and 16 raw material under its 2 x 2 block;
 *  failing that the first with the land block alone, failing that the start square. */
void findBaseSite(int team, int startX, int startY, int& siteX, int& siteY) {
    auto landBlock = [](int x, int y) { return CheckAreaTerrain(int16_t(x), int16_t(y), kLandWanted, kRoughExcluded); };
    auto withMinerals = [&](int x, int y) {
        if (!landBlock(x, y)) return false;
        int16_t raw = 0, gold = 0;
        SumMineralsAround(x, y, &raw, &gold, true, team);
        return raw >= kSiteRawWanted;
    };
    siteX = startX;
    siteY = startY;
    if (withMinerals(startX, startY)) return;
    if (WalkRings(startX, startY, 1, kSiteRings, withMinerals, siteX, siteY)) return;
    if (landBlock(startX, startY)) return;
    if (WalkRings(startX, startY, 1, kSiteRings, landBlock, siteX, siteY)) return;
    siteX = startX;
    siteY = startY;
}

/** The site of a team's start deposit: the start square or the first square of the ring
 *  walk round it with a 4 x 4 land block. The walk ends once a ring lies wholly off the
 *  map; the start square itself is used then. */
void findStartDepositSite(int startX, int startY, int& siteX, int& siteY) {
    auto landBlock = [](int x, int y) { return CheckAreaTerrain(int16_t(x), int16_t(y), kLandWanted, kRoughExcluded); };
    siteX = startX;
    siteY = startY;
    if (landBlock(startX, startY)) return;
    for (int k = 1;; ++k) {
        const bool whollyOff = (startX + k < 0 || startX - k >= gMapWidth || startY + k < 0 ||
                                startY - k >= gMapHeight) ||
                               (startX - k < 0 && startX + k >= gMapWidth && startY - k < 0 && startY + k >= gMapHeight);
        if (whollyOff) break;
        if (WalkRing(startX, startY, k, landBlock, siteX, siteY)) return;
    }
    siteX = startX;
    siteY = startY;
}

}  // namespace

int32_t ScaledDraw(int32_t n) { return int32_t(int64_t(WorldRandom()) * n / kWorldRandomRange); }

DepositRules DepositRules::fromSettings(int32_t kind, int32_t baseRow) {
    DepositRules rules;
    rules.kind = kind;
    rules.baseRow = baseRow;
    rules.low = int16_t(gSettings.getInt(baseRow + kLowRowOffset));
    rules.high = int16_t(gSettings.getInt(baseRow + kHighRowOffset));
    rules.separation = int16_t(gSettings.getInt(baseRow + kSeparationRowOffset));
    rules.radius = int16_t(rules.separation / kRadiusDivisor);
    return rules;
}

DepositRules DepositRules::rawMaterial() { return fromSettings(kDepositRaw, kSettingRawNormalLow); }

DepositRules DepositRules::gold() { return fromSettings(kDepositGold, kSettingGoldNormalLow); }

void DepositRules::placeNear(int x, int y, uint8_t amount) const {
    if (gMineralDeposits.count() > kMaxDeposits) return;
    x = std::clamp(x, 0, gMapWidth - 1);
    y = std::clamp(y, 0, gMapHeight - 1);
    if (IsDepositSiteFree(x, y)) {
        AddDeposit(int16_t(x), int16_t(y), kind, amount);
        return;
    }
    auto freeSite = [](int sx, int sy) { return IsOnMap(sx, sy) && IsDepositSiteFree(sx, sy); };
    int siteX = 0, siteY = 0;
    if (WalkRings(x, y, 1, radius, freeSite, siteX, siteY)) AddDeposit(int16_t(siteX), int16_t(siteY), kind, amount);
}

void DepositRules::scatterClusters() const {
    walkStaggeredGrid(*this, separation, radius, [this] {
        const int a = ScaledDraw(high - low + 1);
        const int b = ScaledDraw(high - low + 1);
        return (2 * low + a + b + 1) / 2;
    });
}

void ScatterMixedDeposits(const DepositRules& rules) {
    const int separation = gSettings.getInt(kSettingMixedResourceSeperation);
    walkStaggeredGrid(rules, separation, separation / kRadiusDivisor,
                      [] { return ScaledDraw(kMixedSpread) + kMixedLeast; });
}

bool IsDepositSiteFree(int x, int y) {
    if (!IsOnMap(x, y)) return false;
    const int cornerX = x >= gMapWidth - 1 ? gMapWidth - 2 : x;
    const int cornerY = y >= gMapHeight - 1 ? gMapHeight - 2 : y;
    for (int sx = cornerX; sx <= cornerX + 1; ++sx) {
        for (int sy = cornerY; sy <= cornerY + 1; ++sy) {
            if (!IsOnMap(sx, sy)) continue;  // a map one square wide or high
            if (gSquareDeposit[sx][sy] != 0) return false;
            if (GetTerrain(sx, sy) & kRoughExcluded) return false;
        }
    }
    return true;
}

bool AddDeposit(int16_t x, int16_t y, int32_t kind, uint8_t amount) {
    const int index = gMineralDeposits.count();
    if (index > kMaxDeposits || !IsOnMap(x, y)) return false;
    gSquareDeposit[x][y] = uint8_t(index);
    MineralInfo deposit{};
    deposit.kind = kind;
    deposit.placement = kDepositPlacementValue;
    deposit.x = x;
    deposit.y = y;
    deposit.amount = amount;
    deposit.miner = nullptr;
    gMineralDeposits.append(deposit);
    // The marker's angle is amount - 1 (wrapping to 255 for an empty deposit); drawing clamps it.
    CreateUnit(kind == kDepositRaw ? kRawMarker : kGoldMarker, kAlienTeam, x, y, uint8_t(amount - 1), 0, true);
    return true;
}

bool CheckAreaTerrain(int16_t x, int16_t y, int16_t wanted, int16_t excluded) {
    if (x < 1 || y < 1 || x + 3 > gMapWidth || y + 3 > gMapHeight) return false;
    const int mask = wanted + excluded;
    for (int sx = x - 1; sx <= x + 2; ++sx) {
        for (int sy = y - 1; sy <= y + 2; ++sy) {
            if ((GetEffectiveTerrain(sx, sy) & mask) != wanted) return false;
        }
    }
    return true;
}

void PlaceResourceDeposits() {
    const DepositRules raw = DepositRules::rawMaterial();
    const DepositRules gold = DepositRules::gold();
    SeedWorldRandom(gGameSeed);
    gWindDirection = uint8_t(ScaledDraw(kWindDirections));
    gWindStrength = uint8_t(ScaledDraw(kWindStrengths));
    gWindTimer = kTicksPerTurn;

    gMineralDeposits.clear();
    for (int x = 0; x < gSquareDeposit.width(); ++x) std::fill_n(gSquareDeposit[x], gSquareDeposit.height(), 0);
    gMineralDeposits.append(MineralInfo{});

    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind == kTeamNone) continue;
        int siteX = 0, siteY = 0;
        findStartDepositSite(gStartLocations[team].x, gStartLocations[team].y, siteX, siteY);
        raw.placeNear(siteX, siteY, kStartDepositAmount);
    }
    ScatterMixedDeposits(raw);
    raw.scatterClusters();
    gold.scatterClusters();
}

int FlagRingSin(int degrees) {
    const int d = ((degrees % kDegreesPerTurn) + kDegreesPerTurn) % kDegreesPerTurn;
    if (d <= 90) return kFlagRingQuarter[d];
    if (d <= 180) return kFlagRingQuarter[180 - d];
    if (d <= 270) return -kFlagRingQuarter[d - 180];
    return -kFlagRingQuarter[360 - d];
}

int FlagRingCos(int degrees) { return FlagRingSin(degrees + 90); }

bool IsLandBlock3x3(int x, int y) {
    if (x < 1 || y < 1 || x >= gMapWidth - 1 || y >= gMapHeight - 1) return false;
    for (int sx = x - 1; sx <= x + 1; ++sx) {
        for (int sy = y - 1; sy <= y + 1; ++sy) {
            if (GetTerrain(sx, sy) != kTerrainLand) return false;
        }
    }
    return true;
}

void PlaceFlags() {
    if (gSettings.getInt(kSettingVictoryType) != kFlagVictory) return;
    if (gSettings.getInt(kSettingFlagStart) != kFlagsStartInField) return;
    const int n = presentTeamCount();
    if (n == 0) return;
    const int cx = ScaledDraw(gMapWidth - 2 * kFlagEdgeMargin) + kFlagEdgeMargin;
    const int cy = ScaledDraw(gMapHeight - 2 * kFlagEdgeMargin) + kFlagEdgeMargin;
    const int spacing = kDegreesPerTurn / n;
    int angle = ScaledDraw(spacing + 1);
    const int32_t flagType = gSettings.getInt(kSettingFlagType) == kStationaryFlags ? kStationaryFlag : kMobileFlag;
    for (int i = 0; i < n; ++i, angle += spacing) {
        const int fx = cx - kFlagJitter + ScaledDraw(2 * kFlagJitter + 1) + FlagRingSin(angle);
        const int fy = cy - kFlagJitter + ScaledDraw(2 * kFlagJitter + 1) + FlagRingCos(angle);
        int x = fx, y = fy;
        // A flag that finds no land block within the rings is left out.
        if (!IsLandBlock3x3(fx, fy) && !WalkRings(fx, fy, 1, 2 * gMapWidth - 1, IsLandBlock3x3, x, y)) continue;
        CreateUnit(flagType, kAlienTeam, int16_t(x), int16_t(y), 0, 0, false);
    }
}

void CreateStartingUnits(int team) {
    if (team < 0 || team >= kPlayerTeamCount) return;
    gGameState = kGameStateStartingUnits;
    TeamRecord& record = gTeams[team];
    const StartLocation& start = gStartLocations[team];
    if (record.catalogue) record.catalogue->gold = start.gold;
    record.event_counts[kStatMobileUnitsBuilt] = int16_t(record.event_counts[kStatMobileUnitsBuilt] + start.cargo.count());

    int siteX = 0, siteY = 0;
    findBaseSite(team, start.x, start.y, siteX, siteY);
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            if (!IsOnMap(siteX + dx, siteY + dy)) continue;
            while (UNITINFO* tree = FindTreeAt(int16_t(siteX + dx), int16_t(siteY + dy))) RemoveUnit(tree);
        }
    }

    const bool alienClan = record.clan == kAlienClan;
    const int32_t miningType = alienClan ? kMaterialHarvester : kMiningStation;
    if (canStandOn(miningType, team, siteX, siteY)) {
        SmartPointer mine = CreateUnit(miningType, uint8_t(team), int16_t(siteX), int16_t(siteY), 0, 0, false);
        if (auto* station = mine.as<UNITINFO>()) {
            station->storage = 0;
            ++record.event_counts[kStatMiningStationsBuilt];
            ++record.event_counts[kStatBuildingsBuilt];
            station->updateMiningRates();
        }
    }

    const int32_t powerType = alienClan ? kPowerPod : kPowerPlant;
    for (int i = 0; i < kPowerBuildingCount; ++i) {
        if (createAroundSite(powerType, team, siteX, siteY)) ++record.event_counts[kStatBuildingsBuilt];
    }

    UNITINFO* teamFlag = nullptr;
    SmartPointer heldFlag;
    if (gVictoryType == kFlagVictory) {
        if (gSettings.getInt(kSettingFlagTime) == kFlagBasesTime) {
            const int bases = (presentTeamCount() + 3) / 4;
            for (int i = 0; i < bases; ++i) createAtPlacementSquare(kFlagBase, team, siteX, siteY);
        }
        if (gSettings.getInt(kSettingFlagStart) == kFlagsStartAtBases) {
            teamFlag = createAtPlacementSquare(kStationaryFlag, team, siteX, siteY);
            heldFlag = teamFlag;
        }
    }

    for (int i = 0; i < start.cargo.count(); ++i) {
        const int32_t type = start.cargo.at<int32_t>(i);
        if (!IsValidUnitType(type)) continue;
        createAroundSite(type, team, siteX, siteY);
    }

    if (teamFlag && gSettings.getInt(kSettingFlagType) == 0) {
        const int16_t x = teamFlag->grid_x, y = teamFlag->grid_y;
        RemoveUnit(teamFlag);
        CreateUnit(kMobileFlag, uint8_t(team), x, y, 0, 0, false);
        const UNITINFO* base = FindUnitOfTypeAt(kFlagBase, x, y);
        if (base && base->team == team) AddFlagAtBase(team);
    }

    ClearTeamBlock(team);
    RecalculateTeamIncome(team);
    gGameState = kGameStateSetup;
}
