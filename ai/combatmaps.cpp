// Each team's combat maps (for the teams played at this machine: local humans and computer teams).
#include "ai/combatmaps.h"

#include <algorithm>

#include "ai/planner.h"
#include "ai/task.h"
#include "world/attackrules.h"
#include "world/building.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/lineofsight.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

CombatMaps gCombatMaps[kCombatTeamCount];

namespace {

/** The records are set up before the program's main function runs and freed at its exit. */
struct CombatMapsLifetime {
    CombatMapsLifetime() { InitCombatMaps(); }
    ~CombatMapsLifetime() { DestroyCombatMaps(); }
    CombatMapsLifetime(const CombatMapsLifetime&) = delete;
    CombatMapsLifetime& operator=(const CombatMapsLifetime&) = delete;
} gCombatMapsLifetime;

/** Unit-flag masks of the warned units: air units; land and sea units. */
constexpr uint32_t kAirUnits = kMobileAirUnit;
constexpr uint32_t kSurfaceUnits = kMobileLandUnit | kMobileSeaUnit;
/** Status bits that keep a unit's fire off the maps. */
constexpr uint16_t kSilencedStatus = kStatusDisabled | kStatusFrozen | kStatusUpgrading | kStatusOffMap;
/** Detection maps of the team records: sight, radar (units in flight), sonar, agents. */
enum DetectionMap { kSightMap = 0, kRadarMap = 1, kSonarMap = 2, kAgentMap = 3 };
constexpr int16_t kMaxThreat = 32767;

bool canHitAir(int32_t type) { return CanTypeAttackType(type, kFighter); }
bool canHitSurface(int32_t type) { return CanTypeAttackType(type, kCorvette); }
bool isAirType(int32_t type) { return IsValidUnitType(type) && (gUnitTypes[type].flags & kMobileAirUnit); }

int16_t x16(uint32_t square) { return int16_t(square & 0xFFFF); }
int16_t y16(uint32_t square) { return int16_t(square >> 16); }

/** Adds the delta to a 16-bit cover or count cell; the sums wrap alike when they are taken
 *  off again, so adding and removing stay exact. */
void addWrapped(int16_t& cell, int32_t delta) { cell = int16_t(uint16_t(uint16_t(cell) + uint16_t(delta))); }

/** Warns the map team's units of the kind on the square: they may have come into range. */
void warnUnitsAt(uint32_t square, int16_t mapTeam, uint32_t mask) {
    const SmartList* units = gUnitsBySquare.findUnitsAt(x16(square), y16(square));
    if (!units) return;
    std::vector<SmartPointer> warned;
    for (ListNode* node = units->head(); node; node = node->nextNode()) {
        UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->team == mapTeam && (unit->flags & mask)) warned.emplace_back(unit);
    }
    for (SmartPointer& unit : warned) CheckRetreat(unit.as<UNITINFO>());
}

/** Adds a delta to a 16-bit grid on every square in sight. */
class DefenseChangeClass : public LineOfSightClass {
public:
    DefenseChangeClass(ShortGrid& grid, int32_t delta) : fGrid(grid), fDelta(delta) {}
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override {
        if (slope < highestSlope || !fGrid.contains(x16(square), y16(square))) return;
        change(square);
    }

protected:
    virtual void change(uint32_t square) { addWrapped(fGrid.at(x16(square), y16(square)), fDelta); }
    ShortGrid& fGrid;
    int32_t fDelta;
};

/** As DefenseChangeClass, warning the map team's units of the kind on a square that comes
 *  under enemy fire. */
class CombatChangeClass : public DefenseChangeClass {
public:
    CombatChangeClass(ShortGrid& grid, int32_t delta, int16_t mapTeam, uint32_t mask)
        : DefenseChangeClass(grid, delta), fTeam(mapTeam), fMask(mask) {}

protected:
    void change(uint32_t square) override {
        int16_t& cell = fGrid.at(x16(square), y16(square));
        if (cell == 0) warnUnitsAt(square, fTeam, fMask);
        addWrapped(cell, fDelta);
    }

private:
    int16_t fTeam;
    uint32_t fMask;
};

/** Adds damage and weight to a threat grid on every visited square (no sight test). */
class ThreatChangeClass : public LineOfSightClass {
public:
    ThreatChangeClass(PairGrid& grid, uint32_t mask, int32_t damage, int32_t weight, int16_t mapTeam)
        : fGrid(grid), fMask(mask), fDamage(damage), fWeight(weight), fTeam(mapTeam) {}
    void visitSquare(uint32_t square, int32_t, int32_t) override {
        const int x = x16(square), y = y16(square);
        if (!fGrid.contains(x, y)) return;
        PairGrid::Cell& cell = fGrid.at(x, y);
        if (cell.damage == 0) warnUnitsAt(square, fTeam, fMask);
        cell.damage += fDamage;
        cell.weight += fWeight;
    }

private:
    PairGrid& fGrid;
    uint32_t fMask;
    int32_t fDamage;
    int32_t fWeight;
    int16_t fTeam;
};

/** The team's detection map by number. */
const std::vector<uint8_t>& detectionMap(int team, int map) {
    const TeamRecord& record = gTeams[team];
    switch (map) {
        case kRadarMap: return record.radar_counts;
        case kSonarMap: return record.sonar_counts;
        case kAgentMap: return record.agent_counts;
        default: return record.sight_counts;
    }
}

/** Whether the unit's values it was built with, or the team's current ones. */
const UnitValues* valuesOf(const UNITINFO* unit) {
    if (const UnitValues* values = unit->base_values.as<UnitValues>()) return values;
    return unit->team < kTeamSlotCount ? GetUnitValues(gTeams[unit->team], unit->unit_type) : nullptr;
}

/** Whether a computer team's planner counts the other team as an enemy. */
bool isEnemyOf(int team, int other) {
    return team >= 0 && team < kPlayerTeamCount && gComputerPlayers[team].isHostileTo(other);
}

}  // namespace

void PairGrid::resetToMap() {
    const size_t width = size_t(std::max<int>(gMapWidth, 0)), height = size_t(std::max<int>(gMapHeight, 0));
    if (fColumns.size() != width || (width > 0 && fColumns[0].size() != height)) {
        fColumns.assign(width, std::vector<Cell>(height));
        return;
    }
    for (std::vector<Cell>& column : fColumns) std::fill(column.begin(), column.end(), Cell());
}

void ShortGrid::resize(int16_t width, int16_t height, int16_t value) {
    width = std::max<int16_t>(width, 0);
    height = std::max<int16_t>(height, 0);
    if (width != fWidth || height != fHeight) {
        fColumns.assign(size_t(width), std::vector<int16_t>(size_t(height), value));
        fWidth = width;
        fHeight = height;
        return;
    }
    for (std::vector<int16_t>& column : fColumns) std::fill(column.begin(), column.end(), value);
}

void InitCombatMaps() {
    for (CombatMaps& maps : gCombatMaps) maps.release();
}

void DestroyCombatMaps() { InitCombatMaps(); }

void CombatMaps::reset(int16_t slot) {
    const uint8_t kind = TeamKindOf(slot);
    if (slot < 0 || slot >= kCombatTeamCount || (kind != kTeamLocalHuman && kind != kTeamComputer)) {
        team = -1;
        return;
    }
    team = slot;
    isComputerTeam = kind == kTeamComputer;
    for (PairGrid* grid : {&airThreatFromAir, &surfaceThreatFromAir, &airThreatFromSurface, &surfaceThreatFromSurface}) {
        grid->resetToMap();
    }
    for (ShortGrid* grid : {&antiAirCover, &antiSurfaceCover, &antiSurfaceCount, &antiAirCount}) {
        grid->resize(gMapWidth, gMapHeight, 0);
    }
    // The grids are empty: what the units had on them is added again by their next update.
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            node->item.as<UNITINFO>()->combat_footprints[slot].applied = 0;
        }
    }
}

void CombatMaps::release() {
    team = -1;
    isComputerTeam = 0;
    for (PairGrid* grid : {&airThreatFromAir, &surfaceThreatFromAir, &airThreatFromSurface, &surfaceThreatFromSurface}) {
        grid->free();
    }
    for (ShortGrid* grid : {&antiAirCover, &antiSurfaceCover, &antiSurfaceCount, &antiAirCount}) grid->free();
}

CombatFootprint ComputeCombatFootprint(const UNITINFO* unit, uint32_t square, int viewingTeam) {
    CombatFootprint footprint;
    footprint.square = square;
    if (!unit || unit->attack == 0 || (unit->status & kSilencedStatus) || unit->id == kNoUnitId) return footprint;
    const int32_t type = unit->unit_type;
    const bool mine = type == kLandMine || type == kSeaMine;
    const bool knows = viewingTeam == kAlienTeam ? !mine
                                                 : viewingTeam >= 0 && viewingTeam < kTeamSlotCount &&
                                                       unit->visible_to[viewingTeam] != 0;
    const bool hidden = (unit->status & kStatusStealthy) || type == kSubmarine || type == kAlienSubmarine;
    if (!knows && hidden) return footprint;
    if (unit->team != viewingTeam && TeamKindOf(viewingTeam) == kTeamComputer && !isEnemyOf(viewingTeam, unit->team)) {
        return footprint;
    }
    const UnitValues* values = valuesOf(unit);
    const int32_t rounds = std::max<int32_t>(values ? values->rounds : 1, 1);
    const int32_t range = values ? values->range : 0;
    const int32_t speed = unit->max_speed;
    const bool movesAndFires = values && values->move_and_fire;
    footprint.applied = 1;
    footprint.attack = unit->attack;
    const int32_t nearRadius = unit->team == viewingTeam ? std::max<int32_t>(range - 3, 1) : range;
    int32_t farRadius = nearRadius;
    int32_t farWeight = 2 * rounds;
    int32_t nearWeight = 0;
    if (gPlayMode == kPlayRealTime) {
        nearWeight = 4 * rounds - (unit->fire_delay != 0 ? 2 : 0);
        farRadius += speed / 2;
    } else {
        nearWeight = 2 * (int32_t(unit->shots) + 2 * rounds);
        farRadius += movesAndFires ? speed / 2 : (speed + 1) * (rounds - 1) / rounds;
    }
    if (!movesAndFires) farWeight = rounds;
    nearWeight -= farWeight;
    footprint.nearRadius = int16_t(nearRadius);
    footprint.farRadius = int16_t(farRadius);
    footprint.nearWeight = int16_t(nearWeight);
    footprint.farWeight = int16_t(farWeight);
    return footprint;
}

void CombatMaps::applyFootprint(int32_t unitType, int unitTeam, CombatFootprint& footprint, bool adding) {
    if (team < 0) {
        footprint.applied = 0;
        return;
    }
    const int32_t s = adding ? 1 : -1;
    const int32_t w1 = s * footprint.nearWeight, w2 = s * footprint.farWeight;
    const int32_t d1 = int32_t(footprint.attack) * w1, d2 = int32_t(footprint.attack) * w2;
    const bool airHit = canHitAir(unitType), surfaceHit = canHitSurface(unitType);
    const uint32_t centre = footprint.square;
    if (unitTeam == team) {
        for (const auto& [hits, cover] : {std::pair{airHit, &antiAirCover}, std::pair{surfaceHit, &antiSurfaceCover}}) {
            if (!hits) continue;
            DefenseChangeClass(*cover, d1).scan(centre, footprint.nearRadius, true);
            DefenseChangeClass(*cover, d2).scan(centre, footprint.farRadius, false);
        }
        return;
    }
    const bool airUnit = isAirType(unitType);
    if (airHit) {
        PairGrid& grid = airUnit ? airThreatFromAir : airThreatFromSurface;
        ThreatChangeClass(grid, kAirUnits, d1, w1, team).scan(centre, footprint.nearRadius, false);
        ThreatChangeClass(grid, kAirUnits, d2, w2, team).scan(centre, footprint.farRadius, false);
        CombatChangeClass(antiAirCount, s, team, kAirUnits).scan(centre, footprint.nearRadius, false);
    }
    if (surfaceHit) {
        PairGrid& grid = airUnit ? surfaceThreatFromAir : surfaceThreatFromSurface;
        const bool lineOfFire = IsValidUnitType(unitType) && (gUnitTypes[unitType].flags & kDirectFire);
        ThreatChangeClass(grid, kSurfaceUnits, d1, w1, team).scan(centre, footprint.nearRadius, lineOfFire);
        ThreatChangeClass(grid, kSurfaceUnits, d2, w2, team).scan(centre, footprint.farRadius, false);
        CombatChangeClass(antiSurfaceCount, s, team, kSurfaceUnits).scan(centre, footprint.nearRadius, lineOfFire);
    }
}

void CombatFootprint::update(UNITINFO* unit, uint32_t atSquare, int viewingTeam) {
    if (!unit || viewingTeam < 0 || viewingTeam >= kCombatTeamCount) return;
    CombatFootprint next = ComputeCombatFootprint(unit, atSquare, viewingTeam);
    if (!next.sameContribution(*this)) {
        CombatMaps& maps = gCombatMaps[viewingTeam];
        if (next.applied) maps.applyFootprint(unit->unit_type, unit->team, next, true);
        if (applied) maps.applyFootprint(unit->unit_type, unit->team, *this, false);
    }
    attack = next.attack;
    square = next.square;
    nearRadius = next.nearRadius;
    nearWeight = next.nearWeight;
    farRadius = next.farRadius;
    farWeight = next.farWeight;
    applied = next.applied;
    known = 1;
}

void CombatFootprint::remove(UNITINFO* unit, int viewingTeam) {
    if (!unit || !applied || viewingTeam < 0 || viewingTeam >= kCombatTeamCount) return;
    gCombatMaps[viewingTeam].applyFootprint(unit->unit_type, unit->team, *this, false);
    applied = 0;
}

namespace {

/** The threat of one square under enemy fire (damage above 0) for the armor. */
int16_t combinedThreat(const PairGrid::Cell& cell, int32_t cover, int16_t armor) {
    const int64_t shield = int64_t(armor) * cell.weight;
    const int64_t d = std::max<int64_t>(cell.damage - shield, 1);
    const int64_t c = std::max<int64_t>(cover - shield, 1);
    return int16_t(std::min<int64_t>(d * 8 / c, kMaxThreat));
}

}  // namespace

namespace {

/** What a square needs to count as detected by an enemy team: a count on the first map, or
 *  one on the second map (when there is one) where the condition holds. */
struct DetectionRule {
    enum Condition : uint8_t { kAnySquare, kNotOnWater, kNotInNest };
    int first = kSightMap;
    int second = -1;
    Condition condition = kAnySquare;
};

/** How a team detects a unit of the type and flags that it knows or not: a submerging unit
 *  by sonar (or by sight off the water), an agent by agents, a Spawn by agents (or by sight
 *  outside its nest), a hovering unit by radar, any other by sight. */
DetectionRule detectionRuleFor(int32_t unitType, uint32_t unitFlags, bool known) {
    if (!known) {
        if (unitType == kApc || unitType == kSubmarine || unitType == kAlienSubmarine)
            return {kSonarMap, kSightMap, DetectionRule::kNotOnWater};
        if (unitType == kInfiltrator || unitType == kPsiSpawn) return {kAgentMap, -1, DetectionRule::kAnySquare};
        if (unitType == kSpawn) return {kAgentMap, kSightMap, DetectionRule::kNotInNest};
    }
    return {(unitFlags & kHovering) ? kRadarMap : kSightMap, -1, DetectionRule::kAnySquare};
}

}  // namespace

bool CombatMaps::detectsAsEnemy(int t) const {
    if (t < 0 || t >= kPlayerTeamCount || gTeams[t].kind == kTeamNone || t == team) return false;
    return !isComputerTeam || isEnemyOf(team, t);
}

/** The threat of single squares for one unit kind, as the window's passes give it (the
 *  enemies' detection marks, then the fire grids combined with the cover), square by
 *  square: one pass over a window instead of one per enemy team and fire grid. */
class CombatMaps::SquareThreats {
public:
    SquareThreats(const CombatMaps& maps, int32_t unitType, uint32_t unitFlags, int16_t armor, const bool* knownTo)
        : fMaps(maps), fType(unitType), fArmor(armor), fNest(gTeamLayers[maps.team].spawn),
          fFromAir(isAirType(unitType) ? maps.airThreatFromAir : maps.surfaceThreatFromAir),
          fFromSurface(isAirType(unitType) ? maps.airThreatFromSurface : maps.surfaceThreatFromSurface) {
        for (int t = 0; t < kPlayerTeamCount; ++t) {
            if (!maps.detectsAsEnemy(t)) continue;
            const DetectionRule rule = detectionRuleFor(unitType, unitFlags, knownTo[t]);
            fDetectors[fDetectorCount++] = {&detectionMap(t, rule.first),
                                            rule.second < 0 ? nullptr : &detectionMap(t, rule.second), rule.condition};
        }
    }
    /** The value before detection: a Spawn's nest, else undetected. */
    int16_t initial(int x, int y) const {
        return fType == kSpawn && fNest.contains(x, y) && fNest[x][y] ? kThreatInSpawnNest : kThreatUndetected;
    }
    /** Whether a fire grid has damage on the square (on the map). */
    bool underFire(int x, int y) const { return firing(fFromAir, x, y) || firing(fFromSurface, x, y); }
    /** The square's threat (on the map): its initial value while no enemy detects it. */
    int16_t at(int x, int y) const {
        if (!detected(x, y)) return initial(x, y);
        int16_t value = kThreatNone;
        if (const PairGrid::Cell* cell = firing(fFromAir, x, y))
            value = std::max(value, combinedThreat(*cell, coverAt(fMaps.antiAirCover, x, y), fArmor));
        if (const PairGrid::Cell* cell = firing(fFromSurface, x, y))
            value = std::max(value, combinedThreat(*cell, coverAt(fMaps.antiSurfaceCover, x, y), fArmor));
        return value;
    }

private:
    struct Detector {
        const std::vector<uint8_t>* first;
        const std::vector<uint8_t>* second;
        DetectionRule::Condition condition;
    };
    static bool counted(const std::vector<uint8_t>& counts, size_t index) {
        return index < counts.size() && counts[index] != 0;
    }
    /** The fire grid's cell at the square when it has damage, else null. */
    static const PairGrid::Cell* firing(const PairGrid& threat, int x, int y) {
        if (x >= threat.width()) return nullptr;
        const std::vector<PairGrid::Cell>& column = threat.column(x);
        return size_t(y) < column.size() && column[size_t(y)].damage > 0 ? &column[size_t(y)] : nullptr;
    }
    static int16_t coverAt(const ShortGrid& cover, int x, int y) {
        return x < cover.width() && y < cover.height() ? cover.at(x, y) : 0;
    }
    bool detected(int x, int y) const {
        const size_t index = size_t(y) * size_t(gMapWidth) + size_t(x);
        for (int d = 0; d < fDetectorCount; ++d) {
            const Detector& detector = fDetectors[d];
            if (counted(*detector.first, index)) return true;
            if (!detector.second || !counted(*detector.second, index)) continue;
            switch (detector.condition) {
                case DetectionRule::kAnySquare: return true;
                case DetectionRule::kNotOnWater:
                    if (GetEffectiveTerrain(x, y) != kTerrainWater) return true;
                    break;
                case DetectionRule::kNotInNest:
                    if (initial(x, y) != kThreatInSpawnNest) return true;
                    break;
            }
        }
        return false;
    }

    const CombatMaps& fMaps;
    int32_t fType;
    int16_t fArmor;
    const MapByteGrid& fNest;
    const PairGrid& fFromAir;
    const PairGrid& fFromSurface;
    Detector fDetectors[kPlayerTeamCount] = {};
    int fDetectorCount = 0;
};

SquareThreatReader::SquareThreatReader(const CombatMaps& maps, const UNITINFO* unit) {
    if (maps.team < 0 || !unit) return;
    bool knownTo[kPlayerTeamCount] = {};
    for (int t = 0; t < kPlayerTeamCount; ++t) knownTo[t] = unit->visible_to[t] != 0 || unit->spotted_by[t] != 0;
    fThreats = std::make_unique<CombatMaps::SquareThreats>(maps, unit->unit_type, unit->flags, unit->armor, knownTo);
}

SquareThreatReader::~SquareThreatReader() = default;

int16_t SquareThreatReader::at(int x, int y) const {
    if (!fThreats) return kThreatUndetected;
    return IsOnMap(x, y) ? fThreats->at(x, y) : fThreats->initial(x, y);
}

void CombatMaps::fillWindow(int32_t unitType, uint32_t unitFlags, int16_t armor, const bool* knownTo,
                            ShortGrid& window, int16_t x0, int16_t y0, int16_t x1, int16_t y1) const {
    window.resize(int16_t(x1 - x0), int16_t(y1 - y0), kThreatUndetected);
    if (team < 0) return;
    const SquareThreats threats(*this, unitType, unitFlags, armor, knownTo);
    for (int i = 0; i < window.width(); ++i) {
        const int x = x0 + i;
        int16_t* values = window.column(i);
        for (int j = 0; j < window.height(); ++j) {
            const int y = y0 + j;
            // Off the map no enemy detects and no fire reaches.
            values[j] = IsOnMap(x, y) ? threats.at(x, y) : threats.initial(x, y);
        }
    }
}

void CombatMaps::maskThreats(const UNITINFO* unit, int16_t limit, MapByteGrid& grid, int left, int top, int right,
                             int bottom) const {
    // A threat of 1 or more needs enemy fire on a detected square, and most squares are
    // under none: the rest is asked only where a fire grid has damage.
    if (team < 0 || !unit || limit < 1) return;
    bool knownTo[kPlayerTeamCount] = {};
    for (int t = 0; t < kPlayerTeamCount; ++t) knownTo[t] = unit->visible_to[t] != 0 || unit->spotted_by[t] != 0;
    const SquareThreats threats(*this, unit->unit_type, unit->flags, unit->armor, knownTo);
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            if (threats.underFire(x, y) && threats.at(x, y) >= limit && grid.contains(x, y)) grid[x][y] = 0;
        }
    }
}

void CombatMaps::buildThreatGrid(const UNITINFO* unit, ShortGrid& window, int16_t x0, int16_t y0, int16_t x1,
                                 int16_t y1) const {
    bool knownTo[kPlayerTeamCount] = {};
    if (!unit) {
        window.resize(int16_t(x1 - x0), int16_t(y1 - y0), kThreatUndetected);
        return;
    }
    for (int t = 0; t < kPlayerTeamCount; ++t) knownTo[t] = unit->visible_to[t] != 0 || unit->spotted_by[t] != 0;
    fillWindow(unit->unit_type, unit->flags, unit->armor, knownTo, window, x0, y0, x1, y1);
}

int16_t CombatMaps::buildTypeThreatGrid(int32_t unitType, ShortGrid& window, int16_t x0, int16_t y0, int16_t x1,
                                        int16_t y1) const {
    const bool knownTo[kPlayerTeamCount] = {};
    if (team < 0) {
        window.resize(int16_t(x1 - x0), int16_t(y1 - y0), kThreatUndetected);
        return -1;
    }
    const UnitValues* values = IsValidUnitType(unitType) ? GetUnitValues(gTeams[team], unitType) : nullptr;
    const uint32_t flags = IsValidUnitType(unitType) ? gUnitTypes[unitType].flags : 0;
    fillWindow(unitType, flags, values ? values->armor : 0, knownTo, window, x0, y0, x1, y1);
    return 0;
}

int16_t CombatMaps::getThreat(const UNITINFO* unit, int16_t x, int16_t y) const {
    if (team < 0 || !unit) return kThreatNone;
    // One window kept for every call (main thread only): a call refills it whole.
    static ShortGrid window;
    buildThreatGrid(unit, window, x, y, int16_t(x + 1), int16_t(y + 1));
    return window.at(0, 0);
}

bool CombatMaps::isCovered(const UNITINFO* unit, int16_t x, int16_t y) const {
    if (team < 0 || !unit) return false;
    const ShortGrid& count = (unit->flags & kMobileAirUnit) ? antiAirCount : antiSurfaceCount;
    return count.contains(x, y) && count.at(x, y) != 0;
}

// What the world and the path search ask of the combat maps.

void ResetCombatMaps(int team) {
    if (team >= 0 && team < kCombatTeamCount) gCombatMaps[team].reset(int16_t(team));
}

void UpdateCombatFootprint(UNITINFO* unit, uint32_t square, int team) {
    if (unit && team >= 0 && team < kCombatTeamCount) unit->combat_footprints[team].update(unit, square, team);
}

void RemoveCombatFootprint(UNITINFO* unit, int team) {
    if (unit && team >= 0 && team < kCombatTeamCount) unit->combat_footprints[team].remove(unit, team);
}

int16_t GetCombatThreat(int team, const UNITINFO* unit, int16_t x, int16_t y) {
    return team >= 0 && team < kCombatTeamCount ? gCombatMaps[team].getThreat(unit, x, y) : kThreatNone;
}

void MaskThreatenedSquares(MapByteGrid& grid, UNITINFO* unit, int32_t caution, int left, int top, int right,
                           int bottom) {
    if (caution <= 0 || !unit || !IsComputerTeam(unit->team) || unit->team >= kCombatTeamCount) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min<int>(right, gMapWidth);
    bottom = std::min<int>(bottom, gMapHeight);
    if (left >= right || top >= bottom) return;
    gCombatMaps[unit->team].maskThreats(unit, caution == kCautionHighest ? 1 : 4, grid, left, top, right, bottom);
}

bool IsSquareDangerousForUnit(UNITINFO* unit, int x, int y, int32_t caution) {
    if (!unit || caution == 0 || !IsComputerTeam(unit->team) || unit->team >= kCombatTeamCount) return false;
    const int16_t threat = gCombatMaps[unit->team].getThreat(unit, int16_t(x), int16_t(y));
    return threat >= (caution == kCautionHighest ? 1 : 16);
}

bool IsSquareDetectedBy(int team, const UNITINFO* unit, int x, int y) {
    if (!unit || team < 0 || team >= kPlayerTeamCount || !IsOnMap(x, y)) return false;
    int map = kSightMap;
    if (unit->status & kStatusStealthy) {
        map = kAgentMap;
    } else if (IsUnitSubmerged(unit)) {
        map = kSonarMap;
    } else if (unit->flags & kHovering) {
        map = kRadarMap;
    }
    const std::vector<uint8_t>& counts = detectionMap(team, map);
    const size_t index = size_t(y) * size_t(gMapWidth) + size_t(x);
    return index < counts.size() && counts[index] != 0;
}
