/** @file unitattack.h The attack decision of a single computer unit: whether it can attack
 *  an enemy from where it stands or from a safe square nearby; the search for the safest
 *  square from which a unit can fire at a target; and the carrier type a land unit could
 *  travel with. Called by the retreat check, the attack task and the move planning.
 *  Main thread only. */
#pragma once
#include <cstdint>
#include <memory>

#include "ai/combatmaps.h"
#include "core/smartobject.h"
#include "world/lineofsight.h"

class ReachabilityMap;
class UNITINFO;

/** Bits of UNITINFO::aiFlags: the unit once found no square to attack from, and from then
 *  on looks for targets within its range only (never cleared); and, on a target, the
 *  avoidance counter (bits 1-7, lowered by 2 per penalizing search) set to its top when no
 *  attack square on it was found. */
constexpr uint32_t kAiNoAttackSquare = 0x800;
constexpr uint32_t kAiAvoidanceMask = 0xFE;

/** Gives the unit an attack on the target (or, with none, on an enemy it chooses): it fires
 *  from where it stands when the target is in range, else it is sent under an assault to the
 *  safest square it can fire from; with no safe square the target is avoided and another in
 *  range taken. True when it gave an order or created a task (a target it could not fire at
 *  after all answers false). */
bool ConsiderAttack(UNITINFO* unit, UNITINFO* target);
/** The best enemy the team knows for the unit within the radius (s for targets it does not
 *  see): the most urgent by TargetValue, with a penalty for avoided targets when penalize is
 *  set (which lowers their counters), ties going to the least threat and then the fewer
 *  hits. Null when none qualifies. */
UNITINFO* FindAttackTarget(UNITINFO* unit, int16_t radius, int16_t sightRadius, bool penalize);
/** Orders the unit to fire at the target (area fire next to it when out of range and the
 *  opponent setting allows), or parks it in a wait while reactions or shots are pending;
 *  nothing outside its team's turn. True when an order was given or a wait created. */
bool AttackTarget(UNITINFO* unit, UNITINFO* target);
/** The target's square as the team knows it: where it stands while seen, else the square
 *  its footprint for the team last recorded (where it stands when none was recorded). */
uint32_t LastKnownSquare(const UNITINFO* target, int team);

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
    /** The threats of the squares around the target, while find runs. */
    std::unique_ptr<SquareThreatReader> threats;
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
