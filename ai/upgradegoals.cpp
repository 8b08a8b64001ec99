// The planner's two economic choices that follow its strategy: the starting purchases bought
// by a purchase script at game start, and the upgrade goals the team's gold is spent towards.
#include <algorithm>
#include <set>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "core/clans.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/attackrules.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

// Holds zeros until fillAlienTypeMap has run, and after that -1 for a type without a counterpart.
// Read it through AlienTypeFor, which fills it first, because a zero from an unfilled table would
// look like a type number.
int32_t gAlienTypeMap[kUnitTypeCount];

namespace {

// This clan buys the mapped alien types and gets the alien constructor and engineer as its free
// units.
constexpr int kAlienClan = 9;
// Purchase steps made with Q are skipped for this clan.
constexpr int kFreePurchaseClan = 8;
/** The most entries a computer team's cargo holds. */
constexpr int kMostStartingUnits = 20;
/** Bounds a repeat that keeps buying (the cargo's cap ends it sooner). */
constexpr int kMostRepeats = kMostStartingUnits + 1;

bool gAlienTypeMapFilled = false;

// Fills the table once; later calls return at once. Everything is set to -1 before the pairs are
// written, so a type without a pair, such as kMinelayer or kRepairUnit, is recognisably unmapped
// and buyStartingUnit refuses it for clan 9.
void fillAlienTypeMap() {
    if (gAlienTypeMapFilled) return;
    std::fill(std::begin(gAlienTypeMap), std::end(gAlienTypeMap), -1);
    static constexpr int32_t kPairs[][2] = {
        {kConstructor, kAlienConstructor}, {kScout, kAlienScout}, {kTank, kShockTank},
        {kAssaultGun, kLightningCannon}, {kRocketLauncher, kStasisProjector}, {kMissileCrawler, kBiobombCrawler},
        {kMobileAntiAircraft, kAlienMobileAntiAircraft}, {kScanner, kAlienScanner}, {kEngineer, kAlienEngineer},
        {kBulldozer, kAlienBulldozer}, {kInfiltrator, kPsiSpawn}, {kInfantry, kSpawn}, {kEscort, kAlienEscort},
        {kCorvette, kAlienCorvette}, {kGunboat, kAlienGunboat}, {kSubmarine, kAlienSubmarine},
        {kSeaTransport, kAlienSeaTransport}, {kMissileCruiser, kBiobombShip}, {kFighter, kAlienFighter},
        {kGroundAttackPlane, kAlienGroundAttackPlane}, {kAirTransport, kAlienAirTransport}, {kAwacs, kAlienAwacs},
    };
    for (const auto& pair : kPairs) gAlienTypeMap[pair[0]] = pair[1];
    gAlienTypeMapFilled = true;
}

/** One step of a purchase script: the type, bought only outside clan 8 (the script's ?),
 *  and whether a failed buy ends the purchases. */
struct PurchaseStep {
    int32_t type;
    // A step skipped for this reason counts as a success, so it does not end the purchases.
    bool notClan8;
    bool stop;
};
struct PurchaseScript {
    // Bought first, in this order, one pass only. A failed stop step here also prevents the repeat
    // list from starting.
    std::vector<PurchaseStep> once;
    // Run in rounds after the first list, until a stop step fails or the round limit is reached.
    std::vector<PurchaseStep> repeat;
};

// With B and Q a failed buy is passed over and the next step is tried, so a cheaper unit later in
// the list can still be bought. With S a failed buy ends the whole purchase.
constexpr PurchaseStep B(int32_t type) { return {type, false, false}; }
constexpr PurchaseStep Q(int32_t type) { return {type, true, false}; }
constexpr PurchaseStep S(int32_t type) { return {type, false, true}; }

/** The purchase scripts by strategy (index 0 buys nothing). */
const PurchaseScript& scriptOf(int32_t strategy) {
    // The rows are indexed by strategy number, and the order within a row decides which units get
    // the gold first. Each repeat list below contains an S step, which is what ends the buying
    // once gold or cargo space runs out. Keep one in any list you change, or the rounds go on
    // without buying until the limit.
    static const PurchaseScript kScripts[kStrategyCount] = {
        {},
        {{
             Q(kEngineer), B(kScanner), B(kMissileCrawler), B(kBulldozer), Q(kEngineer), B(kTank), Q(kConstructor),
             B(kMinelayer)},
         {S(kEngineer), B(kEngineer), B(kConstructor)}},
        {{
             B(kScanner), B(kMissileCrawler), B(kTank), B(kBulldozer), Q(kEngineer), B(kScout), Q(kConstructor),
             Q(kEngineer), B(kMissileCrawler), S(kTank)},
         {B(kConstructor), B(kEngineer), B(kMissileCrawler), S(kTank)}},
        {{
             B(kScout), B(kScanner), B(kMissileCrawler), B(kBulldozer), Q(kConstructor), Q(kEngineer), B(kScout),
             Q(kConstructor), Q(kEngineer), B(kScout), S(kConstructor)},
         {S(kConstructor)}},
        {{
             B(kScanner), B(kMissileCrawler), B(kBulldozer), Q(kEngineer), Q(kConstructor), B(kMobileAntiAircraft),
             B(kScout), Q(kEngineer), B(kConstructor), B(kScout), B(kEngineer), B(kScout), S(kConstructor)},
         {S(kConstructor)}},
        {{
             Q(kEngineer), B(kBulldozer), S(kScout)},
         {S(kScout)}},
        {{
             B(kScanner), B(kScout), B(kTank), B(kBulldozer), B(kScout), B(kTank), B(kScout), B(kTank),
             B(kRepairUnit), B(kTank), B(kTank), B(kEngineer), S(kTank)},
         {S(kTank)}},
        {{
             Q(kEngineer), B(kScout), B(kAssaultGun), B(kBulldozer), B(kScout), B(kAssaultGun), Q(kConstructor),
             Q(kEngineer), S(kScout)},
         {B(kAssaultGun), B(kScout), B(kAssaultGun), B(kConstructor), B(kEngineer), S(kScout)}},
        {{
             B(kScanner), B(kMissileCrawler), B(kBulldozer), B(kTank), B(kScout), Q(kEngineer), Q(kConstructor),
             B(kMissileCrawler), B(kTank), S(kScout)},
         {B(kConstructor), B(kEngineer), B(kMissileCrawler), B(kTank), S(kScout)}},
        {{
             Q(kEngineer), B(kScanner), B(kMissileCrawler), B(kBulldozer), B(kScout), Q(kConstructor), Q(kEngineer),
             S(kConstructor)},
         {S(kConstructor)}},
    };
    // A strategy outside the table gets the empty script, so only the units added without a script
    // are in the cargo.
    return kScripts[strategy >= 0 && strategy < kStrategyCount ? strategy : 0];
}

}  // namespace

// Gives -1 both for an invalid type and for one without an alien counterpart, so callers need only
// one test for a negative result.
int32_t AlienTypeFor(int32_t unitType) {
    fillAlienTypeMap();
    return IsValidUnitType(unitType) ? gAlienTypeMap[unitType] : -1;
}

// Buys one unit into the team's starting cargo. On failure neither gold nor cargo has changed, so
// the script can simply try its next step.
bool ComputerPlayer::buyStartingUnit(int32_t unitType) {
    StartLocation& start = gStartLocations[team];
    const int16_t cost = GetUnitTypeCost(unitType, team);  // the human type's, also for clan 9
    if (clan == kAlienClan) unitType = AlienTypeFor(unitType);
    // The negative test comes first and also catches a clan 9 type without a counterpart, before
    // it can be used as a type number.
    if (unitType < 0 || !IsUnitTypeBuildable(unitType)) return false;
    // The cap applies to the whole cargo, including the units added without a script. With the two
    // free units in place, at most 18 more can be bought.
    if (start.cargo.count() >= kMostStartingUnits || start.gold < cost) return false;
    if (!start.cargo.append(&unitType)) return false;
    // Gold is taken only after the append has succeeded, so a failed append costs nothing.
    start.gold = int16_t(start.gold - cost);
    return true;
}

// Sets up the team's starting gold and cargo from scratch, adds the units that do not come from a
// script, then spends the gold by the strategy's purchase script. Team, clan and strategy must be
// set before the call, because they select the gold, the unit types and the script.
void ComputerPlayer::buyStartingUnits() {
    StartLocation& start = gStartLocations[team];
    // The gold is assigned, not added, so calling this again starts over instead of piling up
    // gold.
    start.gold = int16_t(gClanAttributes.gold(gTeams[team].clan) + gSettings.getInt(kSettingStartGold));
    // A cargo array that exists is emptied and reused; otherwise one is created with the element
    // size the entries need. Either way the appends below start from an empty list.
    if (start.cargo.data())
        start.cargo.data()->clear();
    else
        start.cargo = SmartArray(StartLocation::kStartCargoGrowStep, StartLocation::kStartCargoEntrySize);
    // The alien types are named directly here, because these two units are appended without
    // passing through buyStartingUnit and its mapping. They cost no gold.
    const int32_t freeUnits[2] = {clan == kAlienClan ? int32_t(kAlienConstructor) : int32_t(kConstructor),
                                  clan == kAlienClan ? int32_t(kAlienEngineer) : int32_t(kEngineer)};
    if (clan == kAlienClan) fillAlienTypeMap();
    for (int32_t type : freeUnits) start.cargo.append(&type);
    // Whatever this adds takes up places under the cargo cap, so it must come before the script
    // for buyStartingUnit to count it.
    AddStartingPurchases(team, start.cargo);

    const PurchaseScript& script = scriptOf(strategy);
    // One step; false when it was a stop step that failed.
    auto run = [this](const PurchaseStep& step) {
        if (step.notClan8 && clan == kFreePurchaseClan) return true;
        // False only when an S step could not be bought; a failed B or Q step still gives true and
        // the script goes on.
        return buyStartingUnit(step.type) || !step.stop;
    };
    for (const PurchaseStep& step : script.once) {
        if (!run(step)) return;
    }
    if (script.repeat.empty()) return;
    for (int round = 0; round < kMostRepeats; ++round) {
        // If 60 gold is left, the list is a single S step and its unit costs 18, three rounds buy
        // three units. The fourth finds only 6 gold, fails and ends the purchases.
        for (const PurchaseStep& step : script.repeat) {
            if (!run(step)) return;
        }
    }
}

// Upgrade goals -------------------------------------------------------------------------

namespace {

/** One plan element: the attribute (UnitAttribute) and the unit type. */
struct UpgradeStep {
    // Used later as an index into a type's upgrade targets; setUpgradeGoals skips values outside
    // the upgradeable attributes.
    int32_t attribute;
    int32_t type;
};
constexpr int16_t kPlanGrowStep = 5;

// The attribute comes first here, whereas AddUpgradeIfBuildable takes the unit type first. Both
// are plain 32-bit integers, so the compiler does not notice if they are swapped.
constexpr UpgradeStep U(int32_t attribute, int32_t type) { return {attribute, type}; }
constexpr int32_t kAt = kAttributeAttack, kRo = kAttributeRounds, kRa = kAttributeRange, kSh = kAttributeShields,
                  kAr = kAttributeArmor, kHi = kAttributeHits, kSp = kAttributeSpeed, kSc = kAttributeScan;

/** Each strategy's own list, used when no scan or stealth upgrade is wanted. */
const std::vector<UpgradeStep>& strategyPlan(int32_t strategy) {
    // The lists mix human and alien types for every clan. What a team cannot build is dropped by
    // AddUpgradeIfBuildable, and what it is not building now by keepTypesInProduction. The order
    // within a list does not change the resulting goals, since setUpgradeGoals handles each entry
    // on its own, and a repeated pair merely sets the same goal again.
    static const std::vector<UpgradeStep> kPlans[kStrategyCount] = {
        {},
        {
            U(kAt, kBiobombPod), U(kRa, kBiobombPod), U(kRa, kMissileTurret), U(kAt, kMissileTurret),
            U(kSc, kRadarStation), U(kAt, kGunTurret), U(kRo, kGunTurret), U(kAr, kGunTurret), U(kHi, kGunTurret),
            U(kRa, kGunTurret), U(kRo, kAntiAircraftTurret), U(kRa, kAntiAircraftTurret),
            U(kAt, kAntiAircraftTurret), U(kSc, kRadarPod), U(kAt, kGunPod), U(kRo, kGunPod), U(kAr, kGunPod),
            U(kSh, kGunPod), U(kHi, kGunPod), U(kRa, kGunPod), U(kRo, kAntiAirPod), U(kRa, kAntiAirPod),
            U(kAt, kAntiAirPod)},
        {
            U(kRa, kBiobombCrawler), U(kRa, kMissileCrawler), U(kSc, kScanner), U(kAt, kMissileCrawler),
            U(kSp, kScanner), U(kSp, kMissileCrawler), U(kRa, kMissileCruiser), U(kAt, kMissileCruiser),
            U(kSp, kMissileCruiser), U(kSc, kEscort), U(kSp, kEscort), U(kSc, kAlienScanner),
            U(kAt, kBiobombCrawler), U(kSp, kAlienScanner), U(kSp, kBiobombCrawler), U(kRa, kBiobombShip),
            U(kAt, kBiobombShip), U(kSp, kBiobombShip), U(kSc, kAlienEscort), U(kSp, kAlienEscort)},
        {
            U(kAt, kAlienFighter), U(kRa, kAlienFighter), U(kAt, kAlienGroundAttackPlane), U(kAt, kFighter),
            U(kRa, kFighter), U(kAt, kGroundAttackPlane), U(kRo, kFighter), U(kHi, kFighter), U(kAr, kFighter),
            U(kSc, kAwacs), U(kRo, kGroundAttackPlane), U(kHi, kGroundAttackPlane), U(kAr, kGroundAttackPlane),
            U(kRo, kAlienFighter), U(kHi, kAlienFighter), U(kSh, kAlienFighter), U(kAr, kAlienFighter),
            U(kSc, kAlienAwacs), U(kRo, kAlienGroundAttackPlane), U(kHi, kAlienGroundAttackPlane),
            U(kAr, kAlienGroundAttackPlane)},
        {
            U(kAt, kAlienGunboat), U(kAr, kAlienGunboat), U(kHi, kAlienGunboat), U(kSh, kAlienGunboat),
            U(kRa, kBiobombShip), U(kAt, kGunboat), U(kAr, kGunboat), U(kHi, kGunboat), U(kRa, kMissileCruiser),
            U(kAt, kSubmarine), U(kSc, kSubmarine), U(kRo, kGunboat), U(kAt, kMissileCruiser), U(kAt, kEscort),
            U(kRo, kEscort), U(kRa, kEscort), U(kSp, kEscort), U(kSc, kEscort), U(kAt, kCorvette), U(kRo, kCorvette),
            U(kSp, kCorvette), U(kSc, kCorvette), U(kAt, kAlienSubmarine), U(kSc, kAlienSubmarine),
            U(kRo, kAlienGunboat), U(kAt, kBiobombShip), U(kAt, kAlienEscort), U(kRo, kAlienEscort),
            U(kRa, kAlienEscort), U(kSp, kAlienEscort), U(kSc, kAlienEscort), U(kAt, kAlienCorvette),
            U(kRo, kAlienCorvette), U(kSp, kAlienCorvette), U(kSc, kAlienCorvette)},
        {
            U(kAt, kAlienScout), U(kAr, kAlienScout), U(kHi, kAlienScout), U(kSh, kAlienScout), U(kSp, kAlienScout),
            U(kAt, kScout), U(kAr, kScout), U(kHi, kScout), U(kSp, kScout)},
        {
            U(kSp, kAlienScout), U(kAt, kShockTank), U(kRo, kShockTank), U(kHi, kShockTank), U(kSh, kShockTank),
            U(kAr, kShockTank), U(kSp, kShockTank), U(kSp, kScout), U(kAt, kTank), U(kRo, kTank), U(kHi, kTank),
            U(kAr, kTank), U(kSp, kTank), U(kRa, kTank)},
        {
            U(kSc, kScout), U(kAt, kAssaultGun), U(kRo, kAssaultGun), U(kRa, kAssaultGun), U(kSc, kAlienScout),
            U(kAt, kAssaultGun), U(kRo, kAssaultGun), U(kRa, kAssaultGun), U(kSp, kAssaultGun), U(kAt, kScout),
            U(kSp, kScout), U(kAt, kMobileAntiAircraft), U(kRo, kMobileAntiAircraft), U(kRa, kMobileAntiAircraft),
            U(kSp, kMobileAntiAircraft), U(kAt, kGroundAttackPlane), U(kAt, kEscort), U(kRo, kEscort),
            U(kRa, kEscort), U(kSp, kEscort), U(kSc, kEscort), U(kRa, kCorvette), U(kRo, kCorvette),
            U(kAt, kCorvette), U(kSp, kCorvette), U(kSc, kCorvette), U(kSp, kLightningCannon), U(kAt, kAlienScout),
            U(kSp, kAlienScout), U(kAt, kAlienMobileAntiAircraft), U(kRo, kAlienMobileAntiAircraft),
            U(kRa, kAlienMobileAntiAircraft), U(kSp, kAlienMobileAntiAircraft), U(kAt, kAlienGroundAttackPlane),
            U(kAt, kAlienEscort), U(kRo, kAlienEscort), U(kRa, kAlienEscort), U(kSp, kAlienEscort),
            U(kSc, kAlienEscort), U(kRa, kAlienCorvette), U(kRo, kAlienCorvette), U(kAt, kAlienCorvette),
            U(kSp, kAlienCorvette)},
        {
            U(kRa, kBiobombCrawler), U(kAt, kShockTank), U(kAr, kShockTank), U(kHi, kShockTank), U(kSh, kShockTank),
            U(kRa, kMissileCrawler), U(kAt, kTank), U(kAr, kTank), U(kHi, kTank), U(kSc, kScanner), U(kSp, kScanner),
            U(kAt, kMissileCrawler), U(kSp, kMissileCrawler), U(kRo, kTank), U(kSp, kTank), U(kSc, kAlienScanner),
            U(kSp, kAlienScanner), U(kAt, kBiobombCrawler), U(kSp, kBiobombCrawler), U(kRo, kShockTank)},
        {
            U(kSc, kPsiSpawn), U(kSp, kPsiSpawn), U(kRa, kBiobombCrawler), U(kSc, kInfiltrator),
            U(kSp, kInfiltrator), U(kRa, kMissileCrawler), U(kAt, kSubmarine), U(kSc, kSubmarine), U(kSc, kScanner),
            U(kSc, kAwacs), U(kRa, kMissileCruiser), U(kSp, kApc), U(kAt, kAlienSubmarine), U(kSc, kAlienSubmarine),
            U(kSc, kAlienScanner), U(kSc, kAlienAwacs), U(kRa, kBiobombShip)},
    };
    // An unknown strategy gets the empty list, which leads chooseUpgradeGoals on to the default
    // plan.
    return kPlans[strategy >= 0 && strategy < kStrategyCount ? strategy : 0];
}

/** The plan every strategy falls back on. */
const std::vector<UpgradeStep>& defaultPlanSteps() {
    // Passes through the same two filters as the strategy lists, so it may also come out empty.
    // chooseUpgradeGoals has one more fallback for that case.
    static const std::vector<UpgradeStep> kPlan = {
        U(kRa, kMissileTurret), U(kAt, kMissileTurret), U(kRo, kMissileTurret), U(kSc, kRadarStation),
        U(kAt, kGunTurret), U(kRo, kGunTurret), U(kAr, kGunTurret), U(kHi, kGunTurret), U(kRa, kGunTurret),
        U(kRo, kAntiAircraftTurret), U(kRa, kAntiAircraftTurret), U(kAt, kAntiAircraftTurret),
        U(kRa, kMissileCrawler), U(kAt, kMissileCrawler), U(kRo, kMissileCrawler), U(kSc, kScanner),
        U(kRa, kMissileCruiser), U(kAt, kMissileCruiser), U(kRo, kMissileCruiser), U(kSc, kEscort), U(kAt, kEscort),
        U(kRo, kEscort), U(kRa, kEscort), U(kAt, kFighter), U(kRo, kFighter), U(kRa, kFighter), U(kHi, kFighter),
        U(kAr, kFighter), U(kAt, kGroundAttackPlane), U(kRo, kGroundAttackPlane), U(kHi, kGroundAttackPlane),
        U(kAr, kGroundAttackPlane), U(kSc, kAwacs), U(kAt, kGunboat), U(kAr, kGunboat), U(kRa, kGunboat),
        U(kHi, kGunboat), U(kRo, kGunboat), U(kAt, kSubmarine), U(kSc, kSubmarine), U(kRo, kSubmarine),
        U(kAt, kCorvette), U(kRo, kCorvette), U(kSc, kCorvette), U(kRa, kCorvette), U(kSp, kScout), U(kSc, kScout),
        U(kAt, kTank), U(kRo, kTank), U(kHi, kTank), U(kAr, kTank), U(kAt, kAssaultGun), U(kRo, kAssaultGun),
        U(kRa, kAssaultGun), U(kSp, kAssaultGun), U(kAt, kMobileAntiAircraft), U(kRo, kMobileAntiAircraft),
        U(kRa, kMobileAntiAircraft), U(kSc, kInfiltrator), U(kSp, kInfiltrator), U(kRa, kBiobombPod),
        U(kAt, kBiobombPod), U(kRo, kBiobombPod), U(kSc, kRadarPod), U(kAt, kGunPod), U(kRo, kGunPod),
        U(kAr, kGunPod), U(kHi, kGunPod), U(kSh, kGunPod), U(kRa, kGunPod), U(kRo, kAntiAirPod), U(kRa, kAntiAirPod),
        U(kAt, kAntiAirPod), U(kRa, kEwPod), U(kRa, kBiobombCrawler), U(kAt, kBiobombCrawler),
        U(kRo, kBiobombCrawler), U(kSc, kAlienScanner), U(kRa, kBiobombShip), U(kAt, kBiobombShip),
        U(kRo, kBiobombShip), U(kSc, kAlienEscort), U(kAt, kAlienEscort), U(kRo, kAlienEscort), U(kRa, kAlienEscort),
        U(kAt, kAlienFighter), U(kRo, kAlienFighter), U(kRa, kAlienFighter), U(kHi, kAlienFighter),
        U(kSh, kAlienFighter), U(kAr, kAlienFighter), U(kAt, kAlienGroundAttackPlane),
        U(kRo, kAlienGroundAttackPlane), U(kHi, kAlienGroundAttackPlane), U(kSh, kAlienGroundAttackPlane),
        U(kAr, kAlienGroundAttackPlane), U(kSc, kAlienAwacs), U(kAt, kAlienGunboat), U(kAr, kAlienGunboat),
        U(kRa, kAlienGunboat), U(kHi, kAlienGunboat), U(kSh, kAlienGunboat), U(kRo, kAlienGunboat),
        U(kAt, kAlienSubmarine), U(kSc, kAlienSubmarine), U(kRo, kAlienSubmarine), U(kAt, kAlienCorvette),
        U(kRo, kAlienCorvette), U(kSc, kAlienCorvette), U(kRa, kAlienCorvette), U(kSp, kAlienScout),
        U(kSc, kAlienScout), U(kAt, kShockTank), U(kRo, kShockTank), U(kHi, kShockTank), U(kSh, kShockTank),
        U(kAr, kShockTank), U(kAt, kLightningCannon), U(kRo, kLightningCannon), U(kRa, kLightningCannon),
        U(kSp, kLightningCannon), U(kAt, kAlienMobileAntiAircraft), U(kRo, kAlienMobileAntiAircraft),
        U(kRa, kAlienMobileAntiAircraft), U(kSc, kPsiSpawn), U(kSp, kPsiSpawn)
    };
    return kPlan;
}

// The array stores raw elements of this size, so entries must be appended as an UpgradeStep and
// read with at<UpgradeStep>.
SmartArray newPlan() { return SmartArray(kPlanGrowStep, uint16_t(sizeof(UpgradeStep))); }

// Gives null when the team has no catalogue or the type is invalid. The team number itself is not
// checked, so callers must pass a valid slot. Base values are the yardstick for the upgrade goals,
// which are set to twice the base.
const UnitValues* baseValuesOf(int team, int32_t type) {
    const UnitCatalogue* catalogue = gTeams[team].catalogue;
    return catalogue && IsValidUnitType(type) ? catalogue->baseValues(type) : nullptr;
}
// The same conditions as baseValuesOf, but for the team's present values. These show whether a
// goal is already reached and how strong an enemy type is now.
const UnitValues* currentValuesOf(int team, int32_t type) {
    const UnitCatalogue* catalogue = gTeams[team].catalogue;
    return catalogue && IsValidUnitType(type) ? catalogue->currentValues(type) : nullptr;
}

}  // namespace

// Leaves the plan unchanged for a type that cannot be built, so callers can offer whole mixed
// lists. It does not look for duplicates.
void AddUpgradeIfBuildable(SmartArray& plan, int32_t unitType, int32_t attribute) {
    if (!IsUnitTypeBuildable(unitType)) return;
    const UpgradeStep step{attribute, unitType};
    plan.append(&step);
}

// Plans a scan upgrade for the type when an enemy that can attack it reaches as far as the type
// now sees, or further. With base scan 8, present scan 9 and an enemy of base range 8 and present
// range 10, the need is 11 and the upgrade is planned.
void AddScanUpgradeIfOutranged(SmartArray& plan, int32_t unitType, int team, int enemyTeam, bool includeStationary) {
    const UnitValues* ownBase = baseValuesOf(team, unitType);
    const UnitValues* ownCurrent = currentValuesOf(team, unitType);
    if (!ownBase || !ownCurrent || enemyTeam < 0 || enemyTeam >= kTeamSlotCount) return;
    const int16_t scan = ownBase->scan;
    int32_t need = 0;
    for (int32_t type = 0; type < kUnitTypeCount; ++type) {
        const UnitValues* current = currentValuesOf(enemyTeam, type);
        // Enemy types without an attack are no reason to see further.
        if (!current || current->attack <= 0) continue;
        // Without includeStationary, types that cannot move are ignored as well.
        if (!includeStationary && current->speed <= 0) continue;
        if (!CanTypeAttackType(type, unitType)) continue;
        const UnitValues* base = baseValuesOf(enemyTeam, type);
        // One such enemy type drops the upgrade altogether, even if types looked at earlier had
        // raised the need. Base scan 7 against base range 8 is enough.
        if (base && scan < base->range) return;  // outranged beyond what upgrades can mend
        // One more than the range, so that the attacker is seen before it can fire: range 10 asks
        // for scan 11. The largest need over the enemy's types counts.
        need = std::max<int32_t>(need, current->range + 1);
    }
    // Only the attribute goes into the plan, not the needed value. setUpgradeGoals later aims at
    // twice the base scan, whatever the need was.
    if (ownCurrent->scan < need) AddUpgradeIfBuildable(plan, unitType, kAttributeScan);
}

// Reduces the plan to types the team is producing at this moment. With nothing in production the
// plan becomes empty, and the callers use that as the signal to try their next fallback.
void ComputerPlayer::keepTypesInProduction(SmartArray& plan) {
    std::set<int32_t> building;
    for (const SmartList* list : {&gBuildingUnits, &gMobileUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            // Finished work that still carries the build order does not count, because its type is
            // no longer being made.
            if (!unit || unit->team != team || unit->orders != ORDER_BUILD || unit->state == STATE_BUILT) continue;
            // A set, because several factories may be building the same type.
            building.insert(unit->getCurrentBuildType());
        }
    }
    // Runs from the end to the start, so that removing an entry does not shift the ones still to
    // be looked at.
    for (int i = plan.count() - 1; i >= 0; --i) {
        if (!building.count(plan.at<UpgradeStep>(i).type)) plan.data()->removeAt(i);
    }
}

SmartArray ComputerPlayer::buildUpgradePlan() {
    SmartArray plan = newPlan();
    // The target team's weapons and detectors, when there is one.
    const int16_t enemy = chooseTargetTeam();
    // A negative number means there is no target team; the plan then comes from the strategy list
    // alone.
    if (enemy >= 0) {
        // Passing true means that the enemy's immobile weapons count as threats too.
        for (int32_t type : {kScanner, kAwacs, kEscort, kScout, kAlienScanner, kAlienAwacs, kAlienEscort, kAlienScout})
            AddScanUpgradeIfOutranged(plan, type, team, enemy, true);
        // Each pair holds the team's own type first and the enemy type whose scan it is compared
        // with second.
        static constexpr int32_t kStealth[][2] = {
            {kInfiltrator, kInfantry}, {kSubmarine, kCorvette}, {kPsiSpawn, kInfantry}, {kAlienSubmarine, kCorvette}};
        for (const auto& pair : kStealth) {
            const UnitValues* detector = currentValuesOf(enemy, pair[1]);
            const UnitValues* own = currentValuesOf(team, pair[0]);
            // A tie is enough: with 5 against 5 the upgrade is planned, with 4 against 5 for the
            // enemy and the own type it is not.
            if (detector && own && detector->scan >= own->scan) AddUpgradeIfBuildable(plan, pair[0], kAttributeScan);
        }
    }
    // The filter must run before the test for an empty plan. Otherwise scan upgrades for types not
    // in production would keep the strategy's list from being used, and would then be removed
    // anyway.
    keepTypesInProduction(plan);
    if (plan.count() == 0) {
        for (const UpgradeStep& step : strategyPlan(strategy)) AddUpgradeIfBuildable(plan, step.type, step.attribute);
    }
    // Needed for the entries just taken from the strategy list. A plan that was already filtered
    // passes through unchanged.
    keepTypesInProduction(plan);
    return plan;
}

// Built without regard to strategy or target team, but limited in the same way to types that can
// be built and are in production.
SmartArray ComputerPlayer::defaultUpgradePlan() {
    SmartArray plan = newPlan();
    for (const UpgradeStep& step : defaultPlanSteps()) AddUpgradeIfBuildable(plan, step.type, step.attribute);
    keepTypesInProduction(plan);
    return plan;
}

void ComputerPlayer::setUpgradeGoals(const SmartArray& plan) {
    TeamRecord& record = gTeams[team];
    // Old goals are wiped first, so a type that is no longer in the plan does not keep attracting
    // gold.
    for (auto& goals : record.upgrade_targets) std::fill(std::begin(goals), std::end(goals), int16_t(0));
    for (int i = 0; i < plan.count(); ++i) {
        const UpgradeStep& step = plan.at<UpgradeStep>(i);
        const UnitValues* base = baseValuesOf(team, step.type);
        const UnitValues* current = currentValuesOf(team, step.type);
        // An entry without values or with an attribute outside the table is skipped. The test must
        // come before the attribute is used as an index.
        if (!base || !current || step.attribute < 0 || step.attribute >= kUpgradeAttributeCount) continue;
        // The goal is twice the base value, not twice the present one, so it does not move as
        // upgrades are bought. Base 12 gives 24: at a present 15 the goal is stored, at 24 or more
        // it stays 0.
        const int16_t goal = int16_t(2 * base->attribute(step.attribute));
        if (current->attribute(step.attribute) < goal) record.upgrade_targets[step.type][step.attribute] = goal;
    }
}

// Sets the team's goals from the first source that yields any plan: the target team's threats, the
// strategy list, the default plan, and finally all upgradeable types the team can produce. A team
// number outside the player teams is left untouched.
void ComputerPlayer::chooseUpgradeGoals() {
    if (team < 0 || team >= kPlayerTeamCount) return;
    SmartArray plan = buildUpgradePlan();
    TeamRecord& record = gTeams[team];
    // setUpgradeGoals clears the goals itself, but the last fallback below does not call it and
    // relies on this clearing.
    for (auto& goals : record.upgrade_targets) std::fill(std::begin(goals), std::end(goals), int16_t(0));
    if (plan.count() == 0) plan = defaultUpgradePlan();
    if (plan.count() != 0) {
        setUpgradeGoals(plan);
        return;
    }
    // Reached when both plans are empty, for example when the team has nothing in production. A
    // team outside the census gets null here, so the loop below sets no goals for it.
    const UnitCensus* census = team < kCensusTeamCount ? &gUnitCensus[team] : nullptr;
    for (int32_t type = 0; type < kUnitTypeCount; ++type) {
        if (!(gUnitTypes[type].flags & kUpgradeable)) continue;
        // The census bound is tested before the index, because the loop runs over all unit types.
        if (!census || type >= kCensusTypeCount || !census->producible[type]) continue;
        const UnitValues* base = baseValuesOf(team, type);
        const UnitValues* current = currentValuesOf(team, type);
        if (!base || !current) continue;
        for (int attribute = 0; attribute < kUpgradeAttributeCount; ++attribute) {
            const int16_t now = current->attribute(attribute);
            const int16_t twice = int16_t(2 * base->attribute(attribute));
            // An attribute whose present value is zero gets no goal. With base 10, a present 10 or
            // 19 sets the goal to 20, and a present 20 sets none.
            if (now > 0 && now < twice) record.upgrade_targets[type][attribute] = twice;
        }
    }
}
