/** @file unitattack.h The attack decision of a single computer unit: whether it can attack
 *  an enemy from where it stands or from a safe square nearby; the search for the safest
 *  square from which a unit can fire at a target; and the carrier type a land unit could
 *  travel with. The target finding of the decision is not part of this build yet: it finds
 *  nothing to attack. Called by the retreat check, the attack task and the move planning.
 *  Main thread only. */
#pragma once
#include <cstdint>

#include "ai/combatmaps.h"
#include "core/smartobject.h"
#include "world/lineofsight.h"

class ReachabilityMap;
class UNITINFO;

/** Gives the unit an attack on the target (or, with none, on an enemy it chooses); true
 *  when it gave an order or created a task. */
bool ConsiderAttack(UNITINFO* unit, UNITINFO* target);

/** The search for the square from which a unit fires at a target with the least threat
 *  (then the nearest): squares hidden behind higher ground are passed over for units that
 *  need a line of fire, squares reserved for a zone being cleared and squares the unit's
 *  type cannot stand on are never taken; with checkReach only squares the unit can reach
 *  this turn (within its speed left and range) count. */
class AttackSquareFinder : public LineOfSightClass {
public:
    AttackSquareFinder(UNITINFO* attacker, bool reachCheck);
    ~AttackSquareFinder() override;
    /** Searches within the radius of the target square (packed); true when a square was
     *  accepted (bestSquare, bestThreat, bestDistance tell which). */
    bool find(uint32_t targetSquare, int16_t radius);
    void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) override;

    SmartPointer unit;
    uint8_t checkReach = 0;
    int16_t maxDistance = 2;
    uint8_t found = 0;
    uint32_t bestSquare = 0;
    int16_t bestThreat = 32767;
    int16_t bestDistance = 0;
    ShortGrid threats;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    /** The planner's explored map of the unit's team, or null. */
    const std::vector<std::vector<uint8_t>>* reserved = nullptr;
    ReachabilityMap* reachability = nullptr;

private:
    /** Whether the square may be taken at all. */
    bool isUsable(int x, int y);
    /** Takes the square as the best. */
    void accept(uint32_t square, int16_t threat, int16_t distance);
};

/** The carrier type a land unit could travel with: the first of the team's alien air
 *  transports, Air Transports, APCs (for Infiltrators and Infantry only), alien sea
 *  transports and Sea Transports it has units of; with none and allowUnbuilt, the first of
 *  the alien air, Air, alien sea and Sea Transports it can produce. -1 for any other unit or
 *  when there is none. */
int32_t GetTransportTypeFor(const UNITINFO* unit, bool allowUnbuilt);
