// Whether a loaded mission can be won with the forces it gives the player: the parts of its
// rule's goal, each held against the player's units (weapons, the squares they can reach,
// range and scan, builders, Infiltrators and transports).
#include "tools/missionfiles/winnable.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>

#include "session/rules/missionrules.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "world/attackrules.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Integer division by this turns a pixel coordinate into its square: pixels 640 to 703 all give
// square 10.
constexpr int16_t kPixelsPerSquare = 64;

// Takes null, so the list walks can hand it the result of a cast directly; it must run before any
// test that reads the unit.
bool alive(const UNITINFO* u) { return u && u->hits > 0; }
bool isLocal(const UNITINFO* u) { return u->team == gLocalTeam; }
// The bound on the team number is tested before TeamTakesPart is asked. Units of teams past the
// player teams, or of teams that take no part, are neither local nor enemy, so goals built on this
// test ignore them.
bool isEnemy(const UNITINFO* u) { return u->team != gLocalTeam && u->team < kPlayerTeamCount && TeamTakesPart(u->team); }
bool mobile(const UNITINFO* u) { return !(u->flags & kStationary); }
const UnitValues* valuesOf(const UNITINFO* u) { return u->base_values.as<UnitValues>(); }

/** The units on the map that pass the test. */
std::vector<UNITINFO*> unitsWhere(const std::function<bool(const UNITINFO*)>& test) {
    // The result borrows the game's own unit pointers, so it is good only while those units exist.
    std::vector<UNITINFO*> out;
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (auto* u = node->item.as<UNITINFO>(); alive(u) && test(u)) out.push_back(u);
    return out;
}

/** The squares a unit can reach over the map, as it stands on the map now: from its square
 *  through every square its type may stand on (other mobile units do not block). */
class Reach {
public:
    // A flood fill from the unit's square over the eight neighbours. A unit that stands off the
    // map keeps an all-zero grid and so reaches nothing.
    explicit Reach(const UNITINFO* u) : squares_(size_t(gMapWidth) * gMapHeight, 0) {
        const int16_t x0 = u->grid_x, y0 = u->grid_y;
        if (!IsOnMap(x0, y0)) return;
        // The unit's own square counts without a placement test, so a stationary unit, which stops
        // at the next line, can still fire or see from where it stands.
        mark(x0, y0);
        if (!mobile(u)) return;
        std::queue<std::pair<int16_t, int16_t>> open;
        open.push({x0, y0});
        while (!open.empty()) {
            const auto [x, y] = open.front();
            open.pop();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int16_t nx = int16_t(x + dx), ny = int16_t(y + dy);
                    // IsOnMap has to come first because at() checks no bounds. The visited test
                    // also drops the centre square (dx and dy both 0), which is already marked.
                    if (!IsOnMap(nx, ny) || at(nx, ny)) continue;
                    // Only the square stepped onto is tested, so a diagonal step passes between
                    // two blocked squares.
                    if (!CanPlaceUnitAt(u->team, u->unit_type, nx, ny, 0)) continue;
                    // Marking before the push puts each square in the queue at most once, which
                    // bounds the fill by the size of the map.
                    mark(nx, ny);
                    open.push({nx, ny});
                }
        }
    }
    // The square must be on the map: x equal to the map width would read the first square of the
    // next row.
    bool at(int x, int y) const { return squares_[size_t(y) * gMapWidth + size_t(x)] != 0; }
    /** Whether a reached square lies within the distance of the square. */
    bool within(int x, int y, int distance) const {
        // Distance is measured in a straight line and compared as squares, without a root. With
        // distance 3, an offset of (2,2) gives 8 against 9 and counts, while (3,1) gives 10 and
        // does not. Clipping the window to the map keeps at() within its grid.
        for (int sy = std::max(0, y - distance); sy <= std::min(int(gMapHeight) - 1, y + distance); ++sy)
            for (int sx = std::max(0, x - distance); sx <= std::min(int(gMapWidth) - 1, x + distance); ++sx)
                if (at(sx, sy) && (sx - x) * (sx - x) + (sy - y) * (sy - y) <= distance * distance) return true;
        return false;
    }
    /** Whether a reached square lies inside the rectangle of squares. */
    bool inside(int left, int top, int right, int bottom) const {
        // All four edges are inclusive, so a rectangle with left equal to right is one square
        // wide. Parts off the map are clipped away, and a rectangle wholly outside it gives false.
        for (int y = std::max(0, top); y <= std::min(int(gMapHeight) - 1, bottom); ++y)
            for (int x = std::max(0, left); x <= std::min(int(gMapWidth) - 1, right); ++x)
                if (at(x, y)) return true;
        return false;
    }

private:
    void mark(int x, int y) { squares_[size_t(y) * gMapWidth + size_t(x)] = 1; }
    // One byte per square, row by row: on a map 100 wide, square (3,2) is entry 203. The index
    // uses the current gMapWidth, so the map must keep its size while this object is in use.
    std::vector<uint8_t> squares_;
};

/** The player's units with the squares each can reach. */
class Forces {
public:
    // Runs one flood fill per living local unit and keeps the results. This is a snapshot: units
    // or terrain changed afterwards are not seen by the checks below.
    Forces() {
        for (UNITINFO* u : unitsWhere(isLocal)) units_.push_back({u, Reach(u)});
    }
    /** Some unit of the player can bring a weapon that hits the target within its range. */
    bool canDestroy(const UNITINFO* target) const {
        // One able unit is enough. Its attack only has to be above zero; hits, armour and the
        // number of enemies are not weighed, so this shows that a target can be hit, not that the
        // battle is won.
        return any([&](const UNITINFO* u, const Reach& r) {
            const UnitValues* v = valuesOf(u);
            if (!v || v->attack <= 0 || !CanTypeAttackType(u->unit_type, target->unit_type)) return false;
            // A range of 0 is raised to 1, so such a unit has to reach the target's square or one
            // directly beside it.
            return reachesNear(r, target, std::max<int>(v->range, 1));
        });
    }
    /** Some unit of the player can come within its scan of the target. */
    bool canSee(const UNITINFO* target) const {
        // Unlike range, a scan of 0 is not raised to 1: such a unit sees nothing.
        return any([&](const UNITINFO* u, const Reach& r) {
            const UnitValues* v = valuesOf(u);
            return v && v->scan > 0 && reachesNear(r, target, v->scan);
        });
    }
    /** Some unit of the type can come beside the target. */
    bool canComeBeside(int32_t type, const UNITINFO* target) const {
        // Distance 1 covers the target's squares and those sharing an edge with them. A diagonal
        // neighbour has squared distance 2 and does not count.
        return any([&](const UNITINFO* u, const Reach& r) { return u->unit_type == type && reachesNear(r, target, 1); });
    }
    /** Whether the unit (one of the player's) can reach a square of the rectangle. */
    bool canReach(const UNITINFO* unit, int left, int top, int right, int bottom) const {
        // Units are matched by pointer. One that was not a living local unit on the map when the
        // snapshot was taken is not found and gives false.
        for (const auto& [u, r] : units_)
            if (u == unit) return r.inside(left, top, right, bottom);
        return false;
    }
    /** Some Constructor or Engineer of the player can reach a square of the rectangle. */
    bool builderReaches(int left, int top, int right, int bottom) const {
        for (const auto& [u, r] : units_) {
            const int32_t t = u->unit_type;
            const bool builder = t == kConstructor || t == kEngineer || t == kAlienConstructor || t == kAlienEngineer;
            if (builder && r.inside(left, top, right, bottom)) return true;
        }
        return false;
    }
    // Asks only whether such a unit is there, not where it can go.
    bool has(int32_t type) const {
        return any([&](const UNITINFO* u, const Reach&) { return u->unit_type == type; });
    }
    /** A Constructor or Engineer of either faction: a base, factories and more units can be built. */
    bool canBuild() const {
        return has(kConstructor) || has(kEngineer) || has(kAlienConstructor) || has(kAlienEngineer);
    }

private:
    // A building is taken as two squares by two with its grid position at the top left: at (10,5)
    // it covers (10,5), (11,5), (10,6) and (11,6). Coming near any one of them is enough.
    static bool reachesNear(const Reach& r, const UNITINFO* target, int distance) {
        const int size = (target->flags & kBuilding) ? 2 : 1;
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx)
                if (r.within(target->grid_x + dx, target->grid_y + dy, distance)) return true;
        return false;
    }
    bool any(const std::function<bool(const UNITINFO*, const Reach&)>& test) const {
        for (const auto& [u, r] : units_)
            if (test(u, r)) return true;
        return false;
    }
    // The unit pointers belong to the game, which must stay loaded as long as this object is used.
    std::vector<std::pair<UNITINFO*, Reach>> units_;
};

// Grid positions count from 0 and the messages from 1, so a unit at grid (10,5) is reported at
// [11,6].
std::string where(const UNITINFO* u) {
    return std::string(u->type().singularName) + " at [" + std::to_string(u->grid_x + 1) + "," +
           std::to_string(u->grid_y + 1) + "]";
}

/** The parts of one mission's goal, their problems gathered under the file's name. */
class Goal {
public:
    // Building a Goal also builds its Forces from the units on the map, so the mission must
    // already be loaded. Any type but kFileCampaign has its areas read as squares.
    Goal(int type, std::string name, std::vector<std::string>* problems)
        : campaign_(type == kFileCampaign), name_(std::move(name)), problems_(problems) {}
    bool ok() const { return ok_; }

    /** Every enemy unit the test takes must be destroyed. */
    void destroy(const std::function<bool(const UNITINFO*)>& counts, const char* why) {
        // Each target out of reach adds its own problem. When no enemy unit passes the test there
        // is nothing to destroy, and this part passes.
        for (const UNITINFO* target : unitsWhere([&](const UNITINFO* u) { return isEnemy(u) && counts(u); }))
            if (!forces_.canDestroy(target)) fail(std::string("no unit of the player can reach and hit the enemy's ") +
                                                  where(target) + " (" + why + ")");
    }
    void see(const SmartList& list) {
        eachListed(list, [&](const UNITINFO* u) {
            // Every listed unit that is not local has to be seen, including units of teams that
            // isEnemy leaves out.
            if (!isLocal(u) && !forces_.canSee(u)) fail("no unit of the player can come in sight of the " + where(u));
        });
    }
    /** At least `needed` of the player's listed units can reach their area. */
    void reach(const SmartList& list, int needed, const char* what) {
        // Each unit is held against its own destination rectangle, while the message shows that of
        // the last local unit listed. With no local unit listed the count stays 0, so any needed
        // number above 0 fails.
        int reaching = 0, listed = 0;
        std::string area;
        eachListed(list, [&](const UNITINFO* u) {
            if (!isLocal(u)) return;
            ++listed;
            reaching += forces_.canReach(u, left(u->destRect_ulx), left(u->destRect_uly), right(u->destRect_lrx),
                                         right(u->destRect_lry));
            area = "[" + std::to_string(left(u->destRect_ulx) + 1) + "," + std::to_string(left(u->destRect_uly) + 1) +
                   "]-[" + std::to_string(right(u->destRect_lrx) + 1) + "," + std::to_string(right(u->destRect_lry) + 1) + "]";
        });
        if (reaching < needed)
            fail(std::to_string(reaching) + " of the player's " + std::to_string(listed) + " " + what +
                 " can reach the mission's area " + area + ", " + std::to_string(needed) + " must");
    }
    /** The summed cost of the player's listed units that can reach their area comes to the value. */
    void reachWorth(const SmartList& list, int32_t value) {
        int32_t worth = 0;
        eachListed(list, [&](const UNITINFO* u) {
            if (isLocal(u) && forces_.canReach(u, left(u->destRect_ulx), left(u->destRect_uly), right(u->destRect_lrx),
                                               right(u->destRect_lry)))
                worth += UnitCost(u);
        });
        // Too little worth is forgiven when the player has a builder, since more units can then be
        // made. Units worth 40 against a needed 50 fail only without one.
        if (worth < value && !forces_.canBuild())
            fail("the units that can reach the mission's area are worth " + std::to_string(worth) + ", " +
                 std::to_string(value) + " is needed, and nothing can be built");
    }
    void disableOne(const SmartList& list) {
        bool any = false, listed = false;
        eachListed(list, [&](const UNITINFO* u) {
            if (isLocal(u)) return;
            listed = true;
            any = any || forces_.canComeBeside(kInfiltrator, u);
        });
        // One unit within reach is enough. A list without a living foreign unit leaves listed
        // false and passes.
        if (listed && !any) fail("no Infiltrator of the player can come beside a unit it must disable");
    }
    void captureOne(int32_t type) {
        bool any = false;
        // A negative type takes enemy units of every type. Unlike disableOne, finding no candidate
        // at all is a failure.
        for (const UNITINFO* u : unitsWhere([&](const UNITINFO* e) { return isEnemy(e) && (type < 0 || e->unit_type == type); }))
            any = any || forces_.canComeBeside(kInfiltrator, u);
        if (!any) fail("no Infiltrator of the player can come beside a unit to capture");
    }
    // The text must complete "the player has no ...".
    void need(bool present, const std::string& what) {
        if (!present) fail("the player has no " + what);
    }
    const Forces& forces() const { return forces_; }

private:
    // A campaign area is in pixels, a scenario's in squares.
    int left(int32_t v) const { return campaign_ ? v / kPixelsPerSquare : v; }
    // The right and bottom squares belong to the area, because inside() includes them: in a
    // campaign file an edge at pixel 703 ends with square 10, one at 704 takes in square 11.
    int right(int32_t v) const { return campaign_ ? v / kPixelsPerSquare : v; }
    static void eachListed(const SmartList& list, const std::function<void(const UNITINFO*)>& f) {
        for (ListNode* node = list.head(); node; node = node->nextNode())
            if (const auto* u = node->item.as<UNITINFO>(); alive(u)) f(u);
    }
    // Nothing sets ok_ back to true, so one failed part fails the mission while the later parts
    // still run and report. With a null problems only the result is kept.
    void fail(const std::string& what) {
        ok_ = false;
        if (problems_) problems_->push_back(name_ + ": cannot be won: " + what);
    }
    bool campaign_;
    std::string name_;
    std::vector<std::string>* problems_;
    Forces forces_;
    bool ok_ = true;
};

// Wider than the kBuilding test that sets a target's size: a stationary unit without that flag
// counts here but covers one square.
bool isBuilding(const UNITINFO* u) { return (u->flags & (kBuilding | kStationary)) != 0; }

// Turns the rule's family into calls on the Goal. The meaning of rule.a depends on the family: a
// team, a cost, a number of units or a unit type. A family without a case would add no problem and
// so pass.
void campaignGoal(const CampaignMissionRule& rule, Goal& g) {
    const auto counted = [&](const UNITINFO* u) { return ChoiceTakes(rule.enemy, u); };
    const Forces& f = g.forces();
    switch (rule.family) {
    case CampaignFamily::kNoRule: break;
    case CampaignFamily::kBeaten: case CampaignFamily::kBeatenBefore: case CampaignFamily::kBeatAll:
    case CampaignFamily::kTallyShare: case CampaignFamily::kSeaShare:
        g.destroy(counted, "the enemy is beaten when none is left");
        break;
    case CampaignFamily::kBeatenTeam:
        // destroy() also requires an enemy unit, so a rule.a naming the local team or one that
        // takes no part selects nothing.
        g.destroy([&](const UNITINFO* u) { return u->team == rule.a && counted(u); }, "its team must be beaten");
        break;
    case CampaignFamily::kOwnsBuildingsBy: case CampaignFamily::kCounts: case CampaignFamily::kTurnsAfterStamp:
        g.need(f.canBuild(), "Constructor or Engineer to build with");
        break;
    case CampaignFamily::kSpotAndReach:
        g.see(gMissionSpotList);
        g.reach(gMissionDestinationList, 1, "listed units");
        break;
    case CampaignFamily::kSpotAndDisable:
        g.see(gMissionSpotList);
        g.disableOne(gMissionDisableList);
        break;
    case CampaignFamily::kDisableAndBeat:
        g.disableOne(gMissionDisableList);
        g.destroy(counted, "the enemy is beaten when none is left");
        break;
    case CampaignFamily::kValueAtDestination:
        g.reachWorth(gMissionDestinationList, rule.a);
        // Any non-zero rule.c adds the fight here, whereas the escort family asks for exactly 1
        // before it checks the destination.
        if (rule.c) g.destroy(counted, "every other team must then be beaten");
        break;
    case CampaignFamily::kAboardTransport:
        g.need(f.has(kInfiltrator), "Infiltrator");
        g.need(f.has(kSeaTransport), "Sea Transport");
        break;
    case CampaignFamily::kTurretsInPlace: {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        // The area comes back in pixels and is divided into squares here, since builderReaches
        // takes squares. Without an area, having a builder anywhere is enough.
        if (CampaignMissionArea(rule.mission, &left, &top, &right, &bottom))
            g.need(f.builderReaches(left / kPixelsPerSquare, top / kPixelsPerSquare, right / kPixelsPerSquare,
                                    bottom / kPixelsPerSquare),
                   "Constructor or Engineer that can reach the area to build the turrets in");
        else
            g.need(f.canBuild(), "Constructor or Engineer to build the turrets");
        break;
    }
    case CampaignFamily::kArrivals: g.reach(gMissionDestinationList, rule.a, "listed units"); break;
    case CampaignFamily::kEscort:
        g.need(f.has(kInfantry) && f.has(kAirTransport), "Infantry and Air Transports to escort");
        g.destroy(counted, "the enemy is beaten when none is left");
        if (rule.c == 1) g.reach(gMissionDestinationList, 1, "Air Transports");
        break;
    case CampaignFamily::kCaptured:
        g.destroy(counted, "the enemy is beaten when none is left");
        // Here rule.a is the unit type to capture, negative for any type.
        g.captureOne(rule.a);
        break;
    }
}

// Works like campaignGoal for the scenario families, with the unit tests written out here instead
// of taken from the rule's enemy choice.
void scenarioGoal(const ScenarioMissionRule& rule, Goal& g) {
    const auto buildings = [](const UNITINFO* u) { return isBuilding(u); };
    switch (rule.family) {
    case ScenarioFamily::kVictoryType: g.destroy([](const UNITINFO*) { return true; }, "every enemy unit"); break;
    case ScenarioFamily::kRemaining: case ScenarioFamily::kProduction: case ScenarioFamily::kAirProduction:
        g.destroy(buildings, "the enemy's buildings must all go");
        break;
    case ScenarioFamily::kArrivalsOfTypes: {
        // The destination list is split by type because rule.a is required of each type
        // separately. With rule.a at 3, four arrivals of one type do not make up for two of
        // another. A type with no listed unit is skipped.
        for (int i = 0; i < kArrivalTypeCount; ++i) {
            SmartList ofType;
            for (ListNode* node = gMissionDestinationList.head(); node; node = node->nextNode())
                if (const auto* u = node->item.as<UNITINFO>(); u && u->unit_type == kArrivalTypes[i]) ofType.append(node->item);
            if (ofType.count() > 0) g.reach(ofType, rule.a, gUnitTypeTemplates[kArrivalTypes[i]].pluralName);
        }
        break;
    }
    // In this family rule.a is the unit type to look for, not a number of units.
    case ScenarioFamily::kAboardOfTypes: g.need(g.forces().has(rule.a), "Sea Transport to board"); break;
    case ScenarioFamily::kReachOrDisarm: g.reach(gMissionDestinationList, 1, "listed units"); break;
    case ScenarioFamily::kNoSpawn:
        g.destroy([](const UNITINFO* u) { return u->unit_type == kSpawn || u->unit_type == kPsiSpawn || u->unit_type == kIncubator; },
                  "no Spawn, Psi-Spawn or Incubator may be left");
        break;
    case ScenarioFamily::kRemainingAndReach:
        g.destroy(buildings, "the enemy's buildings must all go");
        g.reach(gMissionDestinationList, rule.a, "listed units");
        break;
    case ScenarioFamily::kRemainingAndHatch:
        g.destroy(buildings, "the enemy's buildings must all go");
        g.reach(gMissionDestinationList, 1, "listed units");
        break;
    case ScenarioFamily::kRemainingAndSpawn: g.destroy(buildings, "the enemy's buildings must all go"); break;
    case ScenarioFamily::kMiningStations:
        g.destroy([](const UNITINFO* u) { return u->unit_type == kMiningStation || u->unit_type == kGoldMiningStation; },
                  "the enemy's mining stations must all go");
        break;
    }
}

}  // namespace

// The mission must be loaded first, because the Goal reads the live unit lists and map as it is
// built. A number without a rule adds no problem and gives true.
bool CheckMissionCanBeWon(int number, int type, const std::string& name, std::vector<std::string>* problems) {
    Goal goal(type, name, problems);
    if (type == kFileCampaign) {
        // The braces bind the else to the type test, so a campaign number without a rule is not
        // looked up among the scenarios.
        if (const CampaignMissionRule* rule = FindCampaignRule(number)) campaignGoal(*rule, goal);
    } else if (const ScenarioMissionRule* rule = FindScenarioRule(number)) {
        scenarioGoal(*rule, goal);
    }
    return goal.ok();
}
