/** @file squarevisitors.h The game world's square visitors: objects that the line-of-sight
 *  scan calls once per square of a disc. Each keeps one kind of coverage count per square
 *  up to date for one team (radar and sight, sonar, agents, spawn, psi-spawn, command and
 *  the attack overlay) and reacts when a count crosses between 0 and 1: units there become
 *  seen or hidden, the minimap and map view follow, the computer player is told. Counts
 *  are added and taken off in pairs, one unit at a time, by the coverage module
 *  (coverage.h), which records in the unit what it added so that the removal scans the
 *  same disc for the same team. Also the lightning bolt's target search. Built on the stack
 *  for one scan; main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"
#include "world/lineofsight.h"
#include "world/mapstate.h"

class UNITINFO;

/** Radii of the alien coverage scans. */
constexpr int kSpawnRadius = 3;
constexpr int kPsiSpawnRadius = 5;
constexpr int kCommandRadius = 5;

/** Takes a unit's radar and sight coverage off its team's maps. The team, centre, radius
 *  and heights are the unit's coverage record. */
class DecreaseRadarClass : public LineOfSightClass {
public:
    explicit DecreaseRadarClass(UNITINFO* unit);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
    /** Scans the recorded disc. */
    void run();

    SmartPointer unit;
    uint8_t* radar = nullptr;
    uint8_t* sight = nullptr;
    uint8_t* extra = nullptr;  ///< sonar or agent counts of the variants, else null
    int16_t team = 0;

protected:
    /** The removal step of the radar and sight counts. */
    void removeRadar(uint32_t square, bool inSight);
    /** The extra count of the variants is taken off a square in sight. */
    void removeExtra(uint32_t square, bool inSight);
};

/** The sonar variant: Corvettes also count what they see on the sonar map. */
class DecreaseSonarClass : public DecreaseRadarClass {
public:
    explicit DecreaseSonarClass(UNITINFO* unit);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
};

/** The agent variant: Infiltrators, Infantry and Spawn count on the agent map. */
class DecreaseAgentMap : public DecreaseSonarClass {
public:
    explicit DecreaseAgentMap(UNITINFO* unit);
};

/** Adds a unit's radar and sight coverage; records the unit's coverage (its square, scan
 *  radius, heights rule and team) first. After the scan the newly seen units decide whether
 *  the team sees them, and a spotted threat may stop the unit. */
class IncreaseRadarClass : public DecreaseRadarClass {
public:
    explicit IncreaseRadarClass(UNITINFO* unit);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
    /** Scans, then the newly seen units and the enemy-halt check. */
    void run();

    SmartList newlySeen;
    uint16_t threatMask = 0;

protected:
    void addRadar(uint32_t square, bool inSight);
    /** The extra count of the variants on a square in sight; when it became 1 the units
     *  the variant reveals there are marked spotted. */
    void addExtra(uint32_t square, bool inSight);
    bool fMarksStealthy = false;  ///< agents mark stealthy units, sonar submerged ones
};

class IncreaseSonarClass : public IncreaseRadarClass {
public:
    explicit IncreaseSonarClass(UNITINFO* unit);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
};

class IncreaseAgentMap : public IncreaseSonarClass {
public:
    explicit IncreaseAgentMap(UNITINFO* unit);
};

/** Counts of one team's alien grid (spawn, psi-spawn or command), without heights. */
class AlienLayerVisitor : public LineOfSightClass {
public:
    AlienLayerVisitor(UNITINFO* unit, MapByteGrid& grid);
    SmartPointer unit;
    int16_t team = 0;
    MapByteGrid* grid = nullptr;

protected:
    /** The grid cell of the square, or null off the grid. */
    uint8_t* cell(uint32_t square);
    /** Marks the team's units on the square that pass the test with `refresh`. */
    void refreshUnitsAt(uint32_t square, bool (*test)(const UNITINFO*));
};

class DecreaseSpawnClass : public AlienLayerVisitor {
public:
    explicit DecreaseSpawnClass(UNITINFO* unit);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
};
class IncreaseSpawnClass : public DecreaseSpawnClass {
public:
    explicit IncreaseSpawnClass(UNITINFO* unit) : DecreaseSpawnClass(unit) {}
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
};

class DecreasePsiSpawnClass : public AlienLayerVisitor {
public:
    explicit DecreasePsiSpawnClass(UNITINFO* unit);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
    SmartList collected;  ///< the team's Spawn whose square's count crossed 0

protected:
    void collectSpawnAt(uint32_t square);
};
class IncreasePsiSpawnClass : public DecreasePsiSpawnClass {
public:
    explicit IncreasePsiSpawnClass(UNITINFO* unit) : DecreasePsiSpawnClass(unit) {}
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
};

class DecreaseCommandClass : public AlienLayerVisitor {
public:
    explicit DecreaseCommandClass(UNITINFO* unit);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
    /** Scans the recorded coverage square with the command radius. */
    void run();
};
class IncreaseCommandClass : public DecreaseCommandClass {
public:
    explicit IncreaseCommandClass(UNITINFO* unit) : DecreaseCommandClass(unit) {}
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
};

/** Adds one unit's weapon reach to the attack overlay grid. */
class IncreaseAttackMapClass : public LineOfSightClass {
public:
    IncreaseAttackMapClass(UNITINFO* unit, MapByteGrid& grid) : unit(unit), grid(&grid) {}
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
    SmartPointer unit;
    MapByteGrid* grid;
};
/** Takes it off again; a count already 0 stays 0. */
class DecreaseAttackMapClass : public LineOfSightClass {
public:
    DecreaseAttackMapClass(UNITINFO* unit, MapByteGrid& grid) : unit(unit), grid(&grid) {}
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
    SmartPointer unit;
    MapByteGrid* grid;
};

/** The nearest unit within 3 squares that a lightning bolt may jump to. */
class LightningTargetFinder : public LineOfSightClass {
public:
    /** Origin: the bolt's square; attacker: its firing unit; the units struck before and
     *  now are excluded. */
    explicit LightningTargetFinder(UNITINFO* bolt);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;
    /** The best target, or null. */
    UNITINFO* findTarget();

    int16_t originX = 0;
    int16_t originY = 0;
    SmartPointer attacker;
    SmartPointer excludedA;
    SmartPointer excludedB;
    SmartPointer best;
    int16_t bestDistance = 1000;
};

/** The threat class of a unit that a team just spotted (0 when it threatens nothing). */
uint16_t ThreatClassOf(const UNITINFO* unit);
/** The classes of targets the unit belongs to, for the enemy-halt check. */
uint16_t VulnerabilityClassOf(const UNITINFO* unit);
