// The mission files of the default data set: per mission number the units the mission's rule
// reads, placed on world 0 (112 x 112 squares, water along the west edge), saved with the
// game's own writer; and the check that loads each file back and holds it against the rules.
#include "tools/missionfiles/missionfiles.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>

#include "core/settings.h"
#include "multiplayer/placeholders.h"
#include "session/rules/missionrules.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "session/game/worldload.h"
#include "tools/missionfiles/winnable.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/worldrandom.h"

namespace {

// The two team numbers also index the two-element tables of base positions and the counters in
// placeUnits, so they have to stay 0 and 1.
constexpr uint8_t kLocalTeam = 0;
constexpr uint8_t kEnemyTeam = 1;
constexpr int kMissionWorld = 0;
// Used both as the stored game seed and to start the world's random generator, so that a file made
// again starts from the same random sequence.
constexpr uint32_t kMissionSeed = 1;
// Campaign areas are held in pixels and scenario areas in squares; checkMission uses this factor
// to compare either with the map's size.
constexpr int16_t kPixelsPerSquare = 64;

/** Where a unit of the table stands. */
enum class Place : uint8_t {
    kBase,   ///< in its team's base block on land
    kWater,  ///< in the sea strip along the west edge
};

/** Units of one type for a mission. */
struct MissionUnit {
    bool local;
    // Index into gUnitTypeTemplates, which also supplies the names for the briefing, so a number
    // outside that table must not be entered.
    int32_t type;
    int count;
    Place place = Place::kBase;
    uint8_t unitId = 0;  ///< a number of its own, 0 for the next free one
};

/** The units of one mission beyond the two tanks each team always has. */
struct MissionUnits {
    int mission;
    // The list only refers to its elements. Because the tables are built in place at namespace
    // scope, those elements live as long as the program; copying a row copies the reference, not
    // the units.
    std::initializer_list<MissionUnit> units;
};

// Short values for the first field of MissionUnit, so that a table entry reads as side, type,
// count: L is the local team's unit, E the enemy's.
constexpr bool L = true, E = false;

// Campaign missions: the types each rule counts or lists, none of them where the rule would
// decide the mission at once (every listed unit outside its area, the values below the goal).
const MissionUnits kCampaignUnits[] = {
    {11, {}},
    {12, {{L, kConstructor, 1}, {L, kEngineer, 1}}},
    {13, {{E, 15, 1}}},
    {14, {{E, 28, 1}}},
    {15, {{L, 49, 1}, {E, 15, 1}}},
    {16, {}},
    {17, {{L, kInfiltrator, 1}, {E, 63, 1}}},
    {18, {{L, kInfiltrator, 1}, {E, 63, 1}}},
    {19, {{L, kConstructor, 1}, {L, kEngineer, 1}}},
    {21, {{L, 49, 1}, {L, 56, 1, Place::kWater}}},
    {22, {{E, 63, 1}}},
    {23, {{L, kConstructor, 1}, {L, kEngineer, 2}}},
    {24, {{E, 15, 1}}},
    {25, {}},
    {26, {{L, kMobileAntiAircraft, 2}, {E, 105, 1}}},
    {27, {{L, 45, 1}, {L, kConstructor, 1}}},
    {28, {{L, 48, 8}}},
    {29, {{E, 64, 1}}},
    {31, {{L, 50, 12}, {L, 61, 2}}},
    {32, {{L, 50, 12}, {L, 61, 2}, {E, 79, 1}}},
    {33, {{E, 63, 1}, {E, 64, 1}}},
    {34, {{L, 15, 1}}},
    {35, {{L, kConstructor, 1}, {L, kEngineer, 1}}},
    {36, {{L, kConstructor, 1}, {L, kEngineer, 1}}},
    {37, {{L, kMobileAntiAircraft, 2}, {L, kCorvette, 2, Place::kWater}, {E, 103, 1, Place::kWater}, {E, 106, 1}}},
    {38, {{L, kInfiltrator, 2}, {E, 84, 1}}},
    {39, {{E, 15, 1}}},
    {41, {{L, kAlienConstructor, 1}, {L, kAlienEngineer, 1}}},
    {42, {}},
    {43, {}},
    {44, {{E, 15, 1}}},
    {45, {}},
    {46, {{E, 50, 2}}},
    {47, {{E, 48, 1}, {E, 44, 1}}},
    {48, {{L, 15, 1}, {L, kInfiltrator, 1}}},
    {49, {{L, kConstructor, 1}, {L, kEngineer, 1}}},
};

// Scenarios: besides the tanks each team has a Mining Station, so that both have buildings.
const MissionUnits kScenarioUnits[] = {
    {3, {}},
    {4, {}},
    {5, {{L, 39, 2}, {L, 40, 2}, {L, 41, 2}, {L, 109, 2}}},
    {6, {}},
    {7, {}},
    {8, {{L, 92, 1}, {L, 93, 1}, {L, 110, 1}, {L, 56, 1, Place::kWater}}},
    {9, {}},
    {10, {{L, 3, 1}, {E, 3, 1}}},
    {11, {{L, 49, 1, Place::kBase, 18}, {L, 2, 1}}},
    {12, {{E, 97, 1}}},
    {13, {{L, 93, 2}}},
    {14, {{L, 95, 1}}},
    {15, {}},
    {16, {}},
    {17, {}},
    {18, {}},
    {19, {{L, kConstructor, 1}, {L, kEngineer, 1}}},
    {20, {}},
    {21, {}},
    {22, {}},
    {23, {{L, kConstructor, 1}, {L, kEngineer, 2}}},
};

/** The base blocks: the local team in the south-east, the enemy in the west, both away from
 *  every mission area. */
constexpr int16_t kBaseX[2] = {78, 30};
// Both tables are indexed by team number: the local block starts at square (78, 78), the enemy's
// at (30, 76).
constexpr int16_t kBaseY[2] = {78, 76};
// With eight columns three squares apart, a row of the local block covers x 78 to 99 and one of
// the enemy's x 30 to 51, so the blocks stay apart however many rows they grow.
constexpr int kBaseColumns = 8;
constexpr int16_t kBaseStep = 3;
constexpr int16_t kWaterX = 2;
// Units on water form one column per team, going down from this row in steps of three. The local
// column starts at 84, so its tenth unit stands at 111, the last row of a map 112 squares high; an
// eleventh would be off it.
constexpr int16_t kWaterFirstY[2] = {84, 20};

// The name has no folder, so the file lands in the current directory, which the program sets to
// the game folder before anything is written. Campaign mission 11 and scenario 11 both begin with
// "save11.", and only the extension made from the type tells them apart.
std::string fileName(const char* base, int number, int type) {
    return std::string(base) + std::to_string(number) + "." + SaveFileExtension(type);
}

// A null list is accepted: the text is dropped and the caller learns of the failure from the
// returned false alone.
void problem(std::vector<std::string>* problems, const std::string& name, const std::string& what) {
    if (problems) problems->push_back(name + ": " + what);
}

/** A fresh game on world 0: red at this machine, green the computer. */
void startGame(int type, int mission) {
    // Each file begins by emptying the world, so units of the mission written before it cannot end
    // up in this one and the rows of the tables do not depend on each other.
    ClearGameWorld();
    gSettings.setInt(kSettingGameFileType, type);
    gSettings.setInt(kSettingWorld, kMissionWorld);
    gSettings.setInt(kSettingVictoryType, kVictoryEnemyUnits);
    gSettings.setInt(kSettingAlienLife, 0);
    // The per-team settings are consecutive keys, so adding the team number to the red team's key
    // reaches each team's own. Teams other than the two in play are set to none; a scenario for
    // more teams turns them on afterwards.
    for (int team = 0; team < kPlayerTeamCount; ++team)
        gSettings.setInt(kSettingRedTeamPlayer + team,
                         team == kLocalTeam ? kTeamLocalHuman : team == kEnemyTeam ? kTeamComputer : kTeamNone);
    gMissionNumber = int16_t(mission);
    // Only a starting value: the number that ends up in the file is written over its header after
    // saving.
    gGameNumber = 0;
    gGameSeed = kMissionSeed;
    SeedWorldRandom(kMissionSeed);
    ResetTeams();
    for (int team = 0; team < kPlayerTeamCount; ++team) gSettings.setInt(kSettingRedTeamClan + team, team == kEnemyTeam ? 2 : 1);
    for (int team = kTeamSlotCount - 1; team >= 0; --team) InitTeamCatalogue(team);
    gTeams[kLocalTeam].kind = kTeamLocalHuman;
    gTeams[kEnemyTeam].kind = kTeamComputer;
    gLocalTeam = kLocalTeam;
    gTurnTeam = kLocalTeam;
    gTurnNumber = 1;
    gPlayMode = kPlayTurnBased;
    LoadWorld(kMissionWorld);
    AllocateTeamMaps();
}

/** Places the units of the table and the two tanks of each team. */
bool placeUnits(const MissionUnits& row, bool withMiningStations, std::vector<std::string>* problems,
                const std::string& name) {
    // Land and water places are counted separately per team, so a ship leaves no gap in the base
    // block.
    int placed[2] = {0, 0};
    int onWater[2] = {0, 0};
    // Takes the next free place of the team, creates the unit there and reports a failure. The
    // place counts as used even when the unit could not be created, so the next unit tries a new
    // square instead of the same one.
    auto put = [&](uint8_t team, int32_t type, Place where, uint8_t unitId) {
        int16_t x = 0, y = 0;
        if (where == Place::kWater) {
            x = kWaterX;
            y = int16_t(kWaterFirstY[team] + kBaseStep * onWater[team]++);
        } else {
            // The block fills row by row. In campaign mission 28 the local team has two tanks and
            // eight more units, so the last has i = 9: column 9 % 8 = 1, row 9 / 8 = 1, which
            // gives x = 78 + 3 = 81 and y = 78 + 3 = 81.
            const int i = placed[team]++;
            x = int16_t(kBaseX[team] + kBaseStep * (i % kBaseColumns));
            y = int16_t(kBaseY[team] + kBaseStep * (i / kBaseColumns));
        }
        SmartPointer created = CreateUnit(type, team, x, y, 0, 0, false);
        // A null pointer here is how a refused placement shows; it must be tested before the unit
        // is touched.
        auto* unit = created.as<UNITINFO>();
        if (!unit) {
            problem(problems, name, "unit type " + std::to_string(type) + " could not be placed");
            return false;
        }
        // Replaces the number the unit got when it was created. Scenario 11 uses this to give its
        // unit of type 49 the number 18; zero leaves the number as it is.
        if (unitId) unit->unit_id = unitId;
        return true;
    };
    bool ok = true;
    // The standard units go first: the tanks take places 0 and 1, the Mining Station of a scenario
    // place 2, and the table's units follow. Changing this order moves units in the written files.
    for (uint8_t team : {kLocalTeam, kEnemyTeam}) {
        // The call stands left of the && so that it runs even after a failure; one pass then
        // reports every unit that could not be placed.
        for (int i = 0; i < 2; ++i) ok = put(team, kTank, Place::kBase, 0) && ok;
        if (withMiningStations) ok = put(team, kMiningStation, Place::kBase, 0) && ok;
    }
    for (const MissionUnit& u : row.units)
        for (int i = 0; i < u.count; ++i) ok = put(u.local ? kLocalTeam : kEnemyTeam, u.type, u.place, u.unitId) && ok;
    return ok;
}

// Indexed by the count itself, from 0 to 12. The limit in countOf has to match the length of this
// table.
const char* const kNumberWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                     "ten", "eleven", "twelve"};

/** "two Tanks", "one Infiltrator", "15". */
std::string countOf(int count, int32_t type) {
    const UnitType& t = gUnitTypeTemplates[type];
    // Counts past the table are written in digits: 12 gives "twelve", 13 gives "13".
    const std::string number = count >= 0 && count <= 12 ? kNumberWords[count] : std::to_string(count);
    return number + " " + (count == 1 ? t.singularName : t.pluralName);
}

/** A list joined with commas and "and". */
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each part but the first, and the last part gets "and" instead
        // of a comma: three parts read "a, b and c", two read "a and b", one stands alone and an
        // empty list gives an empty text.
        if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

/** The units a team starts a mission with, by type in the order first placed. */
std::string forces(const MissionUnits& row, bool local, bool withMiningStations) {
    // Starts from the units placeUnits adds without the table: two tanks and, in scenarios, one
    // Mining Station. The two functions must be changed together, or the briefing will state other
    // forces than the file holds.
    std::vector<std::pair<int32_t, int>> counts = {{kTank, 2}};
    if (withMiningStations) counts.push_back({kMiningStation, 1});
    for (const MissionUnit& u : row.units) {
        if (u.local != local) continue;
        // A type already listed is added to its entry, the standard units included: a table entry
        // of one kTank would give a count of three rather than a second mention of tanks.
        bool found = false;
        for (auto& c : counts)
            if (c.first == u.type) c.second += u.count, found = true;
        if (!found) counts.push_back({u.type, u.count});
    }
    std::vector<std::string> parts;
    for (const auto& [type, count] : counts) parts.push_back(countOf(count, type));
    return joined(parts);
}

// The functions that write and check files have a local variable or parameter of the same name
// that hides this one, so there it cannot be called.
std::string name(int32_t type) { return gUnitTypeTemplates[type].singularName; }
std::string plural(int32_t type) { return gUnitTypeTemplates[type].pluralName; }

/** What the player must do, in plain words, from the mission's rule. */
std::string campaignGoal(int number) {
    const CampaignMissionRule* r = FindCampaignRule(number);
    // A mission without a rule still gets a briefing, with a general goal.
    if (!r) return "Defeat the enemy.";
    // What the rule's numbers mean depends on its family: the first is a turn in some, and a
    // value, a number of units, a percentage or a unit type in others. Each case below must read
    // them as its own rule does.
    const std::string a = std::to_string(r->a), b = std::to_string(r->b);
    switch (r->family) {
    case CampaignFamily::kNoRule: return "There is no set goal: explore and build as you like.";
    case CampaignFamily::kBeaten: return "Defeat the enemy: destroy every one of its units.";
    case CampaignFamily::kOwnsBuildingsBy:
        return "By turn " + a + " own a " + name(kRadarStation) + ", a " + name(kDepot) + ", a " + name(kHangar) +
               ", a " + name(kLightUnitsPlant) + ", a " + name(kHeavyUnitsPlant) + " and a " + name(kMiningStation) +
               ". Build them with your " + name(kConstructor) + " and " + name(kEngineer) + ".";
    case CampaignFamily::kBeatenTeam: return "Defeat the enemy by destroying its " + plural(kMiningStation) + ".";
    case CampaignFamily::kSpotAndReach:
        return "Find every enemy building and bring your " + name(kInfiltrator) +
               " into the marked area before turn " + a + ".";
    case CampaignFamily::kSpotAndDisable:
        return "Find the enemy's " + name(kRadarPod) + " and disable one enemy unit with your " + name(kInfiltrator) +
               ". Do not destroy the " + name(kRadarPod) + ".";
    case CampaignFamily::kDisableAndBeat:
        return "Disable the enemy's " + name(kRadarPod) + " with your " + name(kInfiltrator) +
               ", then defeat the enemy. Do not destroy the " + name(kRadarPod) + ".";
    case CampaignFamily::kValueAtDestination:
        // Two optional parts: a nonzero b adds the time limit, a nonzero c the demand to defeat
        // every enemy team. With both at zero the sentence ends after the marked area.
        return "Gather units worth " + a + " in the marked area" + (r->b ? " before turn " + b : std::string()) +
               (r->c ? ", then defeat every enemy team." : ".");
    case CampaignFamily::kAboardTransport:
        return "Bring your " + name(kInfiltrator) + " aboard your " + name(kSeaTransport) + ". Lose neither of them.";
    case CampaignFamily::kTurretsInPlace:
        // Here b is the turn and a the number of turrets, used twice because the same number of
        // each kind is asked for.
        return "Before turn " + b + " build " + a + " " + plural(kAntiAircraftTurret) + " and " + a + " " +
               plural(kMissileTurret) + " in the marked area.";
    case CampaignFamily::kBeatenBefore: return "Defeat the enemy before turn " + a + ".";
    case CampaignFamily::kArrivals: return "Bring " + a + " of your " + plural(kApc) + " into the marked area.";
    case CampaignFamily::kEscort:
        return "Defeat the enemy" + std::string(r->c ? " and land your " + plural(kAirTransport) + " in the marked area" : "") +
               ". Keep at least " + a + " " + plural(kInfantry) + " and " + b + " " + plural(kAirTransport) + " alive.";
    case CampaignFamily::kTallyShare:
        return "Defeat the enemy while keeping at least " + a + " percent of your buildings.";
    case CampaignFamily::kCounts:
        // A nonzero b selects the goal with land units and aircraft; with b at zero, a alone is
        // the count of spawned units to reach.
        return r->b ? "Build " + a + " land units and " + b + " aircraft." : "Reach a count of " + a + " spawned units.";
    case CampaignFamily::kTurnsAfterStamp:
        return "Start research at a " + name(kResearchCenter) + " and keep it going for " + a + " turns.";
    case CampaignFamily::kSeaShare:
        return "Sink the enemy's ships and defeat it before its " + name(kAlienSeaTransport) + " reaches the marked area.";
    case CampaignFamily::kCaptured:
        // A negative a stands for any enemy unit. From zero up it is a unit type and is looked up
        // in the templates, so the sign has to be tested before the name is fetched.
        return r->a < 0 ? "Capture an enemy unit with your " + name(kInfiltrator) + " and defeat the enemy."
                        : "Capture the enemy's " + name(r->a) + " with your " + plural(kInfiltrator) + " and defeat the enemy.";
    case CampaignFamily::kBeatAll: return "Defeat every enemy team.";
    }
    // Each case above returns, so this is reached only by a family value that has no case; a
    // family added later gets this text until it has its own.
    return "Defeat the enemy.";
}

std::string scenarioGoal(int number) {
    const ScenarioMissionRule* r = FindScenarioRule(number);
    // Stays empty when there is no rule. That does no harm, since the one case that uses it is
    // reached only through a rule.
    const std::string a = r ? std::to_string(r->a) : std::string();
    // A scenario without a rule is treated like one decided by the victory type, which matches the
    // setting startGame makes: defeat of all enemy units.
    switch (r ? r->family : ScenarioFamily::kVictoryType) {
    case ScenarioFamily::kVictoryType: return "Defeat the enemy: destroy every one of its units.";
    case ScenarioFamily::kRemaining: return "Destroy all of the enemy's buildings and keep at least one of your own.";
    case ScenarioFamily::kArrivalsOfTypes:
        return "Bring two each of your " + plural(kAssaultGun) + ", " + plural(kRocketLauncher) + ", " +
               plural(kMissileCrawler) + " and " + plural(kZuverodTank) + " into the marked squares.";
    case ScenarioFamily::kAboardOfTypes:
        return "Load your " + name(kLightningCannon) + ", " + name(kStasisProjector) + " and " + name(kZuverodAssaultGun) +
               " aboard your " + name(kSeaTransport) + ".";
    case ScenarioFamily::kProduction: return "Destroy the enemy's factories and keep one of your own.";
    case ScenarioFamily::kAirProduction: return "Destroy the enemy's aircraft factories and keep one of your own.";
    case ScenarioFamily::kReachOrDisarm:
        return "Bring your " + name(kInfiltrator) + " into the marked squares, or destroy every armed enemy vehicle.";
    case ScenarioFamily::kNoSpawn:
        return "Destroy every enemy " + name(kSpawn) + ", " + name(kPsiSpawn) + " and " + name(kIncubator) + ".";
    case ScenarioFamily::kRemainingAndReach:
        return "Destroy the enemy's buildings and bring your " + plural(kStasisProjector) +
               " into the marked squares. Keep at least " + a + " of them.";
    case ScenarioFamily::kRemainingAndHatch:
        return "Destroy the enemy's buildings, bring your " + name(kIncubator) + " into the marked squares and hatch a " +
               name(kSpawn) + ".";
    case ScenarioFamily::kRemainingAndSpawn:
        return "Destroy the enemy's buildings and raise a " + name(kSpawn) + " and a " + name(kPsiSpawn) + ".";
    case ScenarioFamily::kMiningStations: return "Destroy every enemy " + name(kMiningStation) + ".";
    }
    return "Defeat the enemy.";
}

bool writeBriefing(const MissionUnits& row, int type, std::vector<std::string>* problems) {
    const int number = row.mission;
    const std::string file = fileName("descr", number, type);
    // Binary mode writes the line ends below exactly as given, a carriage return and a line feed,
    // on whatever system the tool runs.
    std::ofstream out(file, std::ios::binary);
    const bool campaign = type == kFileCampaign;
    // Must agree with the flag writeMission passes to placeUnits, which is true for scenarios
    // only; otherwise the text would leave out or invent the Mining Stations.
    const bool stations = !campaign;
    // The goal and the forces come first, then the text for a victory after [WIN] and the one for
    // a defeat after [LOSE].
    out << (campaign ? "Campaign mission " : "Mission ") << number << ". "
        << (campaign ? campaignGoal(number) : scenarioGoal(number)) << "\r\n"
        << "You start with " << forces(row, true, stations) << ". The enemy has " << forces(row, false, stations)
        << ".\r\n"
        << "[WIN]\r\n"
        << "Mission " << number << " accomplished: well done.\r\n"
        << "[LOSE]\r\n"
        << "Mission " << number << " failed. Try again.\r\n";
    // If the file could not be opened, the stream is already in a failed state and the output
    // above did nothing, so this one test reports that case too.
    if (!out) problem(problems, file, "cannot be written");
    return bool(out);
}

bool writeMission(const MissionUnits& row, int type, std::vector<std::string>* problems) {
    const std::string name = fileName("save", row.mission, type);
    startGame(type, row.mission);
    // Returns before saving, so a mission with a unit missing never replaces the file in the
    // folder.
    if (!placeUnits(row, type == kFileScenario, problems, name)) return false;
    char description[kSaveDescriptionSize];
    // The text is cut to the size of the description field, its ending zero included.
    std::snprintf(description, sizeof description, "%s %i", type == kFileCampaign ? "Campaign Mission" : "Mission",
                  row.mission);
    if (!SaveGame(name.c_str(), description, false)) {
        problem(problems, name, "cannot be saved");
        return false;
    }
    // A game saved outside network play takes the calendar's seconds as its number; the data
    // set's files take their mission number, so every build writes the same bytes.
    std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
    // Opened for reading and writing together, the file keeps its contents, so only the four bytes
    // at this position change.
    file.seekp(std::streamoff(kHeaderGameNumber));
    // Writes the number with its lowest byte first: mission 12 becomes the bytes 0C 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) file.put(char((uint32_t(row.mission) >> shift) & 0xFF));
    if (!file) {
        problem(problems, name, "cannot be numbered");
        return false;
    }
    file.close();
    return writeBriefing(row, type, problems);
}

/** The mission list a campaign rule reads by its first unit. */
const SmartList* firstUnitList(const CampaignMissionRule& rule) {
    // Only these families have a list to test. For the rest the null result makes checkMission
    // skip that test.
    switch (rule.family) {
    case CampaignFamily::kSpotAndDisable: return &gMissionSpotList;
    case CampaignFamily::kDisableAndBeat: return &gMissionDisableList;
    case CampaignFamily::kAboardTransport: return &gMissionDestinationList;
    default: return nullptr;
    }
}

bool checkMission(int number, int type, std::vector<std::string>* problems) {
    const std::string name = fileName("save", number, type);
    ClearGameWorld();
    gSettings.setInt(kSettingGameFileType, type);
    // Loading has succeeded only when the result is 1. Nothing after it makes sense without a
    // loaded world, so this failure ends the check, while the later ones are collected.
    if (LoadGame(number, type, true, false) != 1) {
        problem(problems, name, "does not load");
        return false;
    }
    bool ok = true;
    // The limits tested are those in force after loading the file, not a copy of the rule's own.
    const UnitRect& area = gObjectives.missionDestRect;
    // On a map 112 squares wide, a campaign area's right edge must be below 112 * 64 = 7168 pixels
    // and a scenario's below 112 squares.
    const int32_t scale = type == kFileCampaign ? kPixelsPerSquare : 1;
    // Filled only because the campaign query needs somewhere to put its answer; the returned bool,
    // whether the mission has an area at all, is what counts here.
    UnitRect ruleArea;
    const bool hasArea = type == kFileCampaign
                             ? CampaignMissionArea(number, &ruleArea.left, &ruleArea.top, &ruleArea.right, &ruleArea.bottom)
                             : FindScenarioRule(number) && FindScenarioRule(number)->feed.withArea;
    // The edges belong to the area, so in a scenario a right edge of 111 passes and 112 fails. An
    // area whose left exceeds its right, or whose top exceeds its bottom, is reported under the
    // same message.
    if (hasArea && (area.left < 0 || area.top < 0 || area.right >= int32_t(gMapWidth) * scale ||
                    area.bottom >= int32_t(gMapHeight) * scale || area.left > area.right || area.top > area.bottom)) {
        problem(problems, name, "its area leaves the map");
        ok = false;
    }
    if (type == kFileCampaign) {
        const CampaignMissionRule* rule = FindCampaignRule(number);
        const SmartList* list = rule ? firstUnitList(*rule) : nullptr;
        // The rule takes the first unit of this list, so an empty one means that the unit it is
        // about did not come back with the file.
        if (list && list->count() == 0) {
            problem(problems, name, "the list its rule reads first is empty");
            ok = false;
        }
    }
    gObjectivesChanged = 1;
    // Set before evaluating, so that the result of the mission checked before cannot carry over
    // into this one.
    gOutcome = kOutcomeInPlay;
    const int32_t outcome = EvaluateOutcome(1);
    // A mission must still be open at its start. One that is already won or lost usually has a
    // table row with a unit missing or in the wrong place for its rule.
    if (outcome != kOutcomeInPlay) {
        problem(problems, name, outcome == kOutcomeWon ? "is won at turn 1" : "is lost at turn 1");
        ok = false;
    }
    gOutcome = kOutcomeInPlay;
    // Also run when an earlier test has failed, so that all problems of a mission are reported in
    // one go. The outcome is put back to in play first, whatever the evaluation above left.
    ok = CheckMissionCanBeWon(number, type, name, problems) && ok;
    return ok;
}

// Multiplayer scenarios: two to four teams on world 0, each a human's team at first (the team
// page seats the first as this machine's player and lets the others be humans or computers).
struct MultiplayerScenario {
    int number;
    // At most three, the length of the base and team name tables below, which are indexed by team.
    int teams;
    const char* description;
    // Written to the description file unchanged. It names each team's units in words, so it has to
    // be edited along with the list in writeMultiplayerScenario.
    const char* briefing;
};
const MultiplayerScenario kMultiplayerScenarios[] = {
    {1, 2, "Border Clash",
     "Border Clash\r\n\r\nTwo commanders meet across the river on the Red Planet. Each holds a Mining "
     "Station, two Tanks and a Constructor. Destroy every enemy unit to win.\r\n"},
    {2, 3, "Three Crowns",
     "Three Crowns\r\n\r\nThree commanders share the plains, each with a Mining Station, two Tanks and a "
     "Constructor. The last one standing wins: destroy every enemy unit.\r\n"},
};
/** The bases of the scenarios' teams, apart from each other. */
constexpr int16_t kScenarioBaseX[3] = {78, 30, 78};
// The first two bases start on the same squares as those of the missions; the third lies north of
// the first, at (78, 24).
constexpr int16_t kScenarioBaseY[3] = {78, 76, 24};
const char* const kScenarioTeamNames[3] = {"Red Team", "Green Team", "Blue Team"};

bool writeMultiplayerScenario(const MultiplayerScenario& row, std::vector<std::string>* problems) {
    const std::string name = fileName("save", row.number, kFileMultiplayerScenario);
    startGame(kFileMultiplayerScenario, 0);
    gVictoryType = kVictoryEnemyUnits;
    // startGame seats only the first two teams, so the seats are set again here for as many teams
    // as the scenario has. The team's kind and its setting get the same value: the first team is
    // this machine's player, the others are computers.
    for (int team = 0; team < row.teams; ++team) {
        gTeams[team].kind = team == kLocalTeam ? kTeamLocalHuman : kTeamComputer;
        gSettings.setInt(kSettingRedTeamPlayer + team, gTeams[team].kind);
        gSettings.setText(kSettingRedTeamName + team, kScenarioTeamNames[team]);
    }
    bool ok = true;
    for (int team = 0; team < row.teams; ++team) {
        // The four units form a square with sides of three. For the first team the Mining Station
        // stands at (78, 78), the tanks at (81, 78) and (78, 81), and the Constructor at (81, 81).
        const int32_t types[] = {kMiningStation, kTank, kTank, kConstructor};
        for (size_t i = 0; i < std::size(types); ++i) {
            const int16_t x = int16_t(kScenarioBaseX[team] + kBaseStep * int(i % 2));
            const int16_t y = int16_t(kScenarioBaseY[team] + kBaseStep * int(i / 2));
            if (!CreateUnit(types[i], uint8_t(team), x, y, 0, 0, false).as<UNITINFO>()) {
                problem(problems, name, "unit type " + std::to_string(types[i]) + " could not be placed");
                ok = false;
            }
        }
    }
    // Tested after all teams have been tried, so every refused unit is reported, yet no incomplete
    // scenario is saved.
    if (!ok) return false;
    if (!SaveGame(name.c_str(), row.description, false)) {
        problem(problems, name, "cannot be saved");
        return false;
    }
    // Every machine holds the same file: its game number is its scenario number, so that the
    // set-up room finds it the same game everywhere and every build writes the same bytes.
    std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(kHeaderGameNumber));
    for (int shift = 0; shift < 32; shift += 8) file.put(char((uint32_t(row.number) >> shift) & 0xFF));
    // Closing writes out what is still buffered, and a failure in doing so marks the stream; the
    // test further down therefore has to come after it.
    file.close();
    const std::string descriptionFile = fileName("descr", row.number, kFileMultiplayerScenario);
    std::ofstream out(descriptionFile, std::ios::binary);
    out << row.briefing;
    if (!file || !out) {
        problem(problems, name, "cannot be written");
        return false;
    }
    return true;
}

bool checkMultiplayerScenario(const MultiplayerScenario& row, std::vector<std::string>* problems) {
    const std::string name = fileName("save", row.number, kFileMultiplayerScenario);
    ClearGameWorld();
    gSettings.setInt(kSettingGameFileType, kFileMultiplayerScenario);
    // Seats the same teams as the writer did before the file is loaded; those past the scenario's
    // number are left empty.
    for (int team = 0; team < kPlayerTeamCount; ++team)
        gSettings.setInt(kSettingRedTeamPlayer + team, team < row.teams ? (team == 0 ? kTeamLocalHuman : kTeamComputer) : 0);
    if (LoadGame(row.number, kFileMultiplayerScenario, true, false) != 1) {
        problem(problems, name, "does not load");
        return false;
    }
    int teams = 0;
    // Counts the teams that are in play after loading, so a file that lost a team or gained one is
    // found even though it loads.
    for (int team = 0; team < kPlayerTeamCount; ++team) teams += gTeams[team].kind != kTeamNone ? 1 : 0;
    if (teams != row.teams) {
        problem(problems, name, "holds " + std::to_string(teams) + " teams");
        return false;
    }
    return true;
}

}  // namespace

std::vector<int> MultiplayerScenarioNumbers() {
    std::vector<int> numbers;
    for (const MultiplayerScenario& row : kMultiplayerScenarios) numbers.push_back(row.number);
    return numbers;
}

// Read from the same table the files are written from, in its order, so a new row is written,
// checked and listed without a second list to keep. The numbers run from 11 to 49 and leave out
// 20, 30 and 40.
std::vector<int> CampaignMissionNumbers() {
    std::vector<int> numbers;
    for (const MissionUnits& row : kCampaignUnits) numbers.push_back(row.mission);
    return numbers;
}

std::vector<int> ScenarioMissionNumbers() {
    std::vector<int> numbers;
    for (const MissionUnits& row : kScenarioUnits) numbers.push_back(row.mission);
    return numbers;
}

// Goes on after a failed row, so one run reports the problems of all missions. Files already
// written stay in the folder even when the result is false, and the world is left empty.
bool WriteMissionFiles(std::vector<std::string>* problems) {
    bool ok = true;
    for (const MissionUnits& row : kCampaignUnits) ok = writeMission(row, kFileCampaign, problems) && ok;
    for (const MissionUnits& row : kScenarioUnits) ok = writeMission(row, kFileScenario, problems) && ok;
    for (const MultiplayerScenario& row : kMultiplayerScenarios) ok = writeMultiplayerScenario(row, problems) && ok;
    ClearGameWorld();
    return ok;
}

// Loads each file from the folder again instead of relying on what was just written, so it serves
// equally after WriteMissionFiles and alone on files already there. It replaces the current world
// and leaves it empty.
bool CheckMissionFiles(std::vector<std::string>* problems) {
    bool ok = true;
    for (const MissionUnits& row : kCampaignUnits) ok = checkMission(row.mission, kFileCampaign, problems) && ok;
    for (const MissionUnits& row : kScenarioUnits) ok = checkMission(row.mission, kFileScenario, problems) && ok;
    for (const MultiplayerScenario& row : kMultiplayerScenarios) ok = checkMultiplayerScenario(row, problems) && ok;
    ClearGameWorld();
    return ok;
}
