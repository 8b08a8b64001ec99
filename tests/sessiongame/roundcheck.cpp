/*
 * Recomputes from the unit lists what the game keeps up to date step by step (unit counts, the id
 * registry, the square index and the combat maps), checks the stores against their limits, and
 * turns each disagreement into a line of text. RoundChecker adds what a single look cannot show:
 * watchStep gathers shots and creature moves between rounds, and checkRound runs the invariants,
 * looks for tasks that stand still and returns one row for each team in play. The first checkRound
 * call notes where the creatures stand, so watchStep has no creature to compare before it.
 * CheckTeamGame judges a whole game from those rows, either fresh or read back from text.
 */
#include "tests/sessiongame/roundcheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ai/buildingtask.h"
#include "ai/combatmaps.h"
#include "ai/createtasks.h"
#include "ai/planner.h"
#include "ai/spawntask.h"
#include "ai/taskmanager.h"
#include "ai/unitproduction.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** The lists a unit of the game stands in (effects and projectiles aside). */
const SmartList* const kUnitLists[] = {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits};

/** The rounds within which the creatures of the first round checked are to move. */
constexpr int32_t kCreatureRounds = 10;
/** Rounds a construction or production may hold one state. */
constexpr int32_t kMostRoundsInAState = 10;

// Visits the units list by list, so a unit standing in two lists is visited twice; checkRegistry
// relies on that to find duplicates. The next node is read after the visit, so a visitor must not
// take the current unit out of its list.
template <class Visit>
void forEachListedUnit(Visit&& visit) {
    for (const SmartList* list : kUnitLists)
        for (ListNode* node = list->head(); node; node = node->nextNode()) visit(node->item.as<UNITINFO>());
}

std::string unitName(const UNITINFO* unit) {
    std::ostringstream out;
    out << "unit " << unit->id << " (team " << int(unit->team) << ", type " << unit->unit_type << ", at "
        << unit->grid_x << "," << unit->grid_y << ")";
    return out.str();
}

/** The squares the index should hold the unit on: its own, a large building's three more. */
std::vector<std::pair<int16_t, int16_t>> coveredSquares(const UNITINFO* unit) {
    // The unit's own square is the corner with the lowest coordinates. A building at 4,7 covers
    // 4,7, 5,7, 4,8 and 5,8.
    std::vector<std::pair<int16_t, int16_t>> squares{{unit->grid_x, unit->grid_y}};
    if (unit->flags & kBuilding) {
        squares.push_back({int16_t(unit->grid_x + 1), unit->grid_y});
        squares.push_back({unit->grid_x, int16_t(unit->grid_y + 1)});
        squares.push_back({int16_t(unit->grid_x + 1), int16_t(unit->grid_y + 1)});
    }
    return squares;
}

// Counts the listed units of a team afresh and compares type by type, so two errors that cancel
// out in the team's total still show.
void checkCensus(std::vector<std::string>& faults) {
    for (int team = 0; team < kCensusTeamCount; ++team) {
        UnitCensus fresh;
        forEachListedUnit([&](const UNITINFO* unit) {
            // The type is tested before it is used as an index into the counts. Units without an
            // id are left out of the recount, so the census must leave them out too.
            if (unit->team == team && unit->id != kNoUnitId && IsValidUnitType(unit->unit_type)) fresh.count[unit->unit_type]++;
        });
        for (int type = 0; type < kCensusTypeCount; ++type)
            if (fresh.count[type] != gUnitCensus[team].count[type])
                faults.push_back("team " + std::to_string(team) + " type " + std::to_string(type) + ": census " +
                                 std::to_string(gUnitCensus[team].count[type]) + ", recount " +
                                 std::to_string(fresh.count[type]));
    }
}

// Compares the lists and the id registry in both directions: a listed unit with an id must be
// found under that id, and a registered unit must stand in one of the lists walked.
void checkRegistry(std::vector<std::string>& faults) {
    std::set<const UNITINFO*> listed;
    forEachListedUnit([&](const UNITINFO* unit) {
        // The insertion fails when the unit was already met, in another list or earlier in the
        // same one.
        if (!listed.insert(unit).second) faults.push_back(unitName(unit) + " is in two lists");
        // A unit without an id stays in the listed set but is not looked up in the registry.
        if (unit->id == kNoUnitId) return;
        if (gUnitsById.findUnit(unit->id) != unit) faults.push_back(unitName(unit) + " is not registered by its id");
    });
    for (int bucket = 0; bucket < gUnitsById.bucketCount(); ++bucket)
        for (ListNode* node = gUnitsById.bucket(bucket).head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit && !listed.count(unit)) faults.push_back(unitName(unit) + " is registered but in no list");
        }
}

// Checks the stores at two levels: the ledgers of each playing team's complex against their
// capacity, then each material-storing unit against its own base values.
void checkStores(std::vector<std::string>& faults) {
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind == kTeamNone || !gTeams[team].catalogue) continue;
        const UnitCatalogue& catalogue = *gTeams[team].catalogue;
        const std::string who = "team " + std::to_string(team);
        if (catalogue.gold < 0) faults.push_back(who + " has gold " + std::to_string(catalogue.gold));
        if (const Complex* complex = catalogue.complex()) {
            // The division drops the part below a whole unit, so a ledger of capacity C passes
            // with up to C * kStorageUnit + kStorageUnit - 1 in storage. A negative storage is
            // tested separately, because a small one would divide to 0 and pass.
            const std::pair<const char*, const ResourceLedger*> ledgers[] = {{"material", &complex->material},
                                                                              {"gold", &complex->gold}};
            for (const auto& [name, ledger] : ledgers)
                // Storage keeps its part below a whole unit beside the capacity in whole units.
                if (ledger->storage < 0 || ledger->storage / ResourceLedger::kStorageUnit > ledger->capacity)
                    faults.push_back(who + "'s " + name + " store " + std::to_string(ledger->storage) + " of capacity " +
                                     std::to_string(ledger->capacity));
        }
    }
    forEachListedUnit([&](const UNITINFO* unit) {
        if (!IsValidUnitType(unit->unit_type) || unit->type().storageKind != kStorageMaterial) return;
        const UnitValues* values = unit->base_values.as<UnitValues>();
        // Without base values there is no upper limit to test, so just a negative store is a
        // fault, and the message then gives 0 as the limit.
        if (unit->storage < 0 || (values && unit->storage > values->storage))
            faults.push_back(unitName(unit) + " stores " + std::to_string(unit->storage) + " of " +
                             std::to_string(values ? values->storage : 0));
    });
}

// Turns the index around, from units by square to squares by unit, and compares each unit's
// squares with those its position and status call for. Squares are kept in vectors and not sets,
// so a unit entered twice on one square is found as well.
void checkPlaces(std::vector<std::string>& faults) {
    std::map<const UNITINFO*, std::vector<std::pair<int16_t, int16_t>>> indexed;
    for (int bucket = 0; bucket < gUnitsBySquare.bucketCount(); ++bucket)
        for (ListNode* node = gUnitsBySquare.bucket(bucket).head(); node; node = node->nextNode()) {
            const auto* entry = node->item.as<MapHashList>();
            for (ListNode* held = entry->units.head(); held; held = held->nextNode())
                indexed[held->item.as<UNITINFO>()].push_back({entry->x, entry->y});
        }
    std::set<const UNITINFO*> listed;
    forEachListedUnit([&](const UNITINFO* unit) {
        listed.insert(unit);
        // For a unit missing from the index this makes an empty entry, which is compared like the
        // others. The last loop passes over it because the unit is in the listed set.
        std::vector<std::pair<int16_t, int16_t>> at = indexed[unit];
        std::sort(at.begin(), at.end());
        std::vector<std::pair<int16_t, int16_t>> expected;
        // Both bits are masked but only the off-map one may be set: a unit that is off the map and
        // also being built takes the other branch and must be indexed on its squares. For a
        // carried unit the expected squares stay empty, so an index entry is a fault.
        if ((unit->status & (kStatusOffMap | kStatusBeingBuilt)) == kStatusOffMap) {
            // Carried: only in its carrier, which stands in the lists.
            const UNITINFO* carrier = unit->parent_unit.as<UNITINFO>();
            if (!carrier) faults.push_back(unitName(unit) + " is off the map without a carrier");
        } else {
            expected = coveredSquares(unit);
            if (unit->on_map_twice) expected.push_back({unit->duplicate_square_x, unit->duplicate_square_y});
        }
        // The index gives the squares in bucket order, so both sides are sorted before they are
        // compared.
        std::sort(expected.begin(), expected.end());
        if (at != expected) {
            std::ostringstream out;
            out << unitName(unit) << " is indexed on";
            for (const auto& [x, y] : at) out << " " << x << "," << y;
            out << " (status " << unit->status << ", twice " << int(unit->on_map_twice) << ")";
            faults.push_back(out.str());
        }
    });
    // Effect units may stand in the square index although the walk above leaves their list out, so
    // they are looked up here before an entry counts as stray.
    for (const auto& [unit, squares] : indexed)
        if (!listed.count(unit) && !IsUnitInList(gEffectUnits, unit))
            faults.push_back(unitName(unit) + " is indexed but in no list");
}

void checkCombatMaps(std::vector<std::string>& faults) {
    for (int team = 0; team < kCombatTeamCount; ++team) {
        if (!IsComputerTeam(team)) continue;
        const testing::AssertionResult same = CombatGridsMatchARebuild(team);
        if (!same) faults.push_back("team " + std::to_string(team) + "'s combat maps: " + same.message());
    }
}

}  // namespace

// Resets a copy of the team's combat maps, applies to it the footprints now marked as applied, and
// compares it with the live maps square by square. It stops at the first difference, so the
// message names one square, the one with the lowest x and, in that column, the lowest y.
testing::AssertionResult CombatGridsMatchARebuild(int team) {
    const SmartList* lists[] = {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits};
    // The footprints are copied out before the reset, which clears the applied marks that tell
    // which of them to apply again.
    std::vector<std::pair<UNITINFO*, CombatFootprint>> applied;
    for (const SmartList* list : lists) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->combat_footprints[team].applied) applied.emplace_back(unit, unit->combat_footprints[team]);
        }
    }
    CombatMaps rebuilt = gCombatMaps[team];
    rebuilt.reset(int16_t(team));  // also marks the units' footprints unapplied: put back below
    // The copy's squares come under fire from nothing: with opponent 0 the warnings that
    // brings queue no retreat checks, so the check leaves the game as it was.
    const int32_t opponent = gSettings.getInt(kSettingOpponent);
    gSettings.setInt(kSettingOpponent, 0);
    for (auto& [unit, footprint] : applied) {
        // A copy goes to applyFootprint, so the unit's own footprint keeps its values and just its
        // applied mark is put back by hand.
        CombatFootprint copy = footprint;
        rebuilt.applyFootprint(unit->unit_type, unit->team, copy, true);
        unit->combat_footprints[team].applied = 1;
    }
    // Nothing returns between the two setInt calls, so the setting found on entry is restored
    // whatever the comparison below finds.
    gSettings.setInt(kSettingOpponent, opponent);
    const CombatMaps& live = gCombatMaps[team];
    for (int x = 0; x < gMapWidth; ++x) {
        for (int y = 0; y < gMapHeight; ++y) {
            const PairGrid* pairs[][2] = {{&live.airThreatFromAir, &rebuilt.airThreatFromAir},
                                          {&live.surfaceThreatFromAir, &rebuilt.surfaceThreatFromAir},
                                          {&live.airThreatFromSurface, &rebuilt.airThreatFromSurface},
                                          {&live.surfaceThreatFromSurface, &rebuilt.surfaceThreatFromSurface}};
            for (const auto& pair : pairs) {
                if (pair[0]->at(x, y).damage != pair[1]->at(x, y).damage ||
                    pair[0]->at(x, y).weight != pair[1]->at(x, y).weight) {
                    return testing::AssertionFailure() << "threat at " << x << "," << y;
                }
            }
            const ShortGrid* shorts[][2] = {{&live.antiAirCover, &rebuilt.antiAirCover},
                                            {&live.antiSurfaceCover, &rebuilt.antiSurfaceCover},
                                            {&live.antiSurfaceCount, &rebuilt.antiSurfaceCount},
                                            {&live.antiAirCount, &rebuilt.antiAirCount}};
            for (const auto& grid : shorts) {
                if (grid[0]->at(x, y) != grid[1]->at(x, y)) {
                    return testing::AssertionFailure() << "cover or count at " << x << "," << y;
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

// Runs the checks on the world as it stands; an empty result means they all agreed. The order only
// decides the order of the messages.
std::vector<std::string> CheckWorldInvariants() {
    std::vector<std::string> faults;
    checkCensus(faults);
    checkRegistry(faults);
    checkStores(faults);
    checkPlaces(faults);
    checkCombatMaps(faults);
    return faults;
}

// Writes twelve fields separated by spaces, without a line end. ReadTeamRounds takes them by
// position, so a field added or moved here must be changed there as well.
std::string FormatTeamRound(const TeamRound& row) {
    std::ostringstream out;
    out << row.round << " " << row.team << " " << row.census << " " << row.recount << " " << row.buildingsBuilt << " "
        << row.mobileUnitsBuilt << " " << row.miningStationsLost << " " << row.buildingsLost << " "
        << row.mobileUnitsLost << " " << row.explored << " " << row.shots << " " << row.hash;
    return out.str();
}

// Keeps a line only if all twelve fields parse, so blank or cut-off lines are dropped silently. A
// file that cannot be opened gives an empty result, not an error.
std::vector<TeamRound> ReadTeamRounds(const std::string& path) {
    std::ifstream in(path);
    std::vector<TeamRound> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        TeamRound row;
        if (fields >> row.round >> row.team >> row.census >> row.recount >> row.buildingsBuilt >> row.mobileUnitsBuilt >>
            row.miningStationsLost >> row.buildingsLost >> row.mobileUnitsLost >> row.explored >> row.shots >> row.hash)
            rows.push_back(row);
    }
    return rows;
}

// Looks at the world between rounds and counts the moments at which a unit begins to fire at a
// target. It can count only what holds at the time of a call, so an order to fire that comes and
// goes between two calls is missed.
void RoundChecker::watchStep() {
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            const UNITINFO* target = unit->fire_target.as<UNITINFO>();
            if (unit->orders != ORDER_FIRE || !target || target->team == unit->team) continue;
            // The insertion succeeds only when the pair is new, so a unit firing at one target
            // through five calls counts as one shot, credited to the firing unit's team.
            if (fFiring.insert({unit->id, target->id}).second) ++fShots[unit->team];
        }
    // A pair that no longer fires may fire again.
    for (auto it = fFiring.begin(); it != fFiring.end();) {
        // Pairs are held by id and looked up again, so no pointer to a unit that has since gone is
        // followed. If unit 5 turns from target 9 to target 12, the loop above adds 5,12 and this
        // one removes 5,9.
        const UNITINFO* unit = gUnitsById.findUnit(it->first);
        const UNITINFO* target = unit ? unit->fire_target.as<UNITINFO>() : nullptr;
        if (!unit || unit->orders != ORDER_FIRE || !target || target->id != it->second)
            it = fFiring.erase(it);
        else
            ++it;
    }
    // Round 10 itself is still watched. Shots are handled above this line and go on being counted
    // in later rounds.
    if (gTurnNumber > kCreatureRounds) return;
    for (const auto& [id, square] : fCreatureSquares) {
        const UNITINFO* creature = gUnitsById.findUnit(id);
        // The comparison is with the square noted at the first round checked, not with the
        // previous step. An id once added stays, even if the creature walks back, and a creature
        // that has changed teams is passed over.
        if (creature && creature->team == kAlienTeam && std::make_pair(creature->grid_x, creature->grid_y) != square)
            fCreaturesMoved.insert(id);
    }
}

// Follows the building and unit creation tasks from round to round and reports one that keeps the
// same state and the same producer progress for too long.
void RoundChecker::noteTasks(int32_t round, std::vector<std::string>& faults) {
    std::map<const void*, HeldState> seen;
    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
        auto* task = static_cast<Task*>(item);
        // Stays -1 for the other kinds of task, which are then skipped.
        int32_t state = -1;
        bool waiting = false;
        // A team number beyond the slots would read past the array, so slot 0 stands in for it.
        const auto& counts = gTeams[task->team < kTeamSlotCount ? task->team : 0].event_counts;
        // What the team has built: a production waits on a factory's construction too.
        const int32_t built = counts[kStatBuildingsBuilt] + counts[kStatMiningStationsBuilt] + counts[kStatMobileUnitsBuilt];
        if (task->getType() == kTaskCreateBuilding) {
            state = static_cast<TaskCreateBuilding*>(task)->state;
            // The comparison with <= takes in each state ordered up to kBuildWaitingForPlatform,
            // so it depends on the order of the enumerators.
            waiting = state <= kBuildWaitingForPlatform || state == kBuildGetBuilder || state == kBuildGetMaterials;
            // A build order given whose builder waits for the power or material to begin.
            if (const UNITINFO* builder = static_cast<TaskCreateBuilding*>(task)->producerUnit())
                waiting = waiting || (state == kBuildBuilding && ((builder->orders == ORDER_BUILD && builder->state == STATE_WAIT_RESOURCES) ||
                                                                  builder->orders == ORDER_BUILD_WAITING));
        } else if (task->getType() == kTaskCreateUnit) {
            state = static_cast<TaskCreateUnit*>(task)->state;
            waiting = state <= kCreateUnitFactoryHeld;  // a factory held waits for power or material
        }
        if (state < 0) return false;
        // Packs the producer's orders, state and remaining build time into one number, so that a
        // change in one of them counts as progress. Orders 2, state 3 and build time 5 give
        // 2199073587205. The cast to 16 bits keeps a negative build time from running into the
        // fields above, and -1 means there is no producer.
        int64_t producer = -1;
        if (const UNITINFO* unit = AsCreateTask(task)->producerUnit())
            producer = (int64_t(unit->orders) << 40) | (int64_t(unit->state) << 24) | int64_t(uint16_t(unit->build_time));
        HeldState held = fStates.count(task) ? fStates[task] : HeldState{};
        // A new state or any movement of the producer starts the hold again from this round, with
        // the team's present build count and no report made.
        if (held.state != state || held.producer != producer) held = HeldState{state, producer, round, built, false};
        // A build waiting its turn for a builder, a factory, power, material or a platform
        // waits while its team's other builds go on: stuck only when none of them (structure
        // or unit) finishes.
        const bool stuck = !waiting || built == held.built;
        // A hold that began in round 5 is not yet reported in round 15, where the difference is
        // 10, but is in round 16. For a waiting task, a single build finished by the team since
        // the hold began is enough to hold the report back.
        if (!held.reported && stuck && round - held.since > kMostRoundsInAState) {
            char text[128] = {};
            task->getStatusText(text);
            std::string producer;
            if (const UNITINFO* unit = AsCreateTask(task)->producerUnit())
                producer = ", its producer " + unitName(unit) + " in orders " + std::to_string(unit->orders) + " state " +
                           std::to_string(unit->state) + " with " + std::to_string(unit->build_time) + " ticks left";
            faults.push_back("team " + std::to_string(task->team) + "'s task \"" + text + "\" held state " +
                             std::to_string(state) + " since round " + std::to_string(held.since) + producer);
            // One report for each hold; without this mark the same task would be reported again
            // every round.
            held.reported = true;
        }
        seen[task] = held;
        return false;
    });
    // The map is replaced and not added to, so tasks no longer in the manager's list are
    // forgotten.
    fStates = std::move(seen);
}

// Adds this round's faults to the caller's list, each marked with its round, and returns the rows.
// Faults already in the list are kept.
std::vector<TeamRound> RoundChecker::checkRound(int32_t round, uint64_t hash, std::vector<std::string>& faults) {
    if (!fCreaturesNoted) {
        fCreaturesNoted = true;
        // Done on the first call alone, so creatures that appear later are not followed. Those
        // without hits left are passed over, as they are not expected to move.
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team == kAlienTeam && unit->hits > 0) fCreatureSquares[unit->id] = {unit->grid_x, unit->grid_y};
        }
    }
    std::vector<std::string> found = CheckWorldInvariants();
    noteTasks(round, found);
    for (const std::string& fault : found) faults.push_back("round " + std::to_string(round) + ": " + fault);
    std::vector<TeamRound> rows;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind == kTeamNone) continue;
        TeamRound row;
        row.round = round;
        row.team = team;
        for (int type = 0; type < kCensusTypeCount; ++type) row.census += gUnitCensus[team].count[type];
        // Each matching unit adds 1. Unlike checkCensus this does not test the type, so a unit
        // with an id but an invalid type raises the recount and not the census figure.
        forEachListedUnit([&](const UNITINFO* unit) { row.recount += unit->team == team && unit->id != kNoUnitId; });
        const auto& counts = gTeams[team].event_counts;
        row.buildingsBuilt = counts[kStatBuildingsBuilt];
        row.mobileUnitsBuilt = counts[kStatMobileUnitsBuilt];
        row.miningStationsLost = counts[kStatMiningStationsLost];
        row.buildingsLost = counts[kStatBuildingsLost];
        row.mobileUnitsLost = counts[kStatMobileUnitsLost];
        // The squares hold several flags in a byte, so the explored bit is tested by itself. An
        // empty map gives 0.
        for (const std::vector<uint8_t>& column : gComputerPlayers[team].exploredMap)
            for (uint8_t square : column) row.explored += (square & kSquareExplored) != 0;
        // Shots add up over the whole game and are not reset between rounds; the count test avoids
        // adding an entry for a team that has not fired.
        row.shots = fShots.count(team) ? fShots[team] : 0;
        // The hash belongs to the round, so each team's row carries the same one.
        row.hash = hash;
        rows.push_back(row);
    }
    return rows;
}

// Judges one team by its growth from its first row to its last, so the rows must come in round
// order. Rows of other teams may stand between them.
std::vector<std::string> CheckTeamGame(const std::vector<TeamRound>& rows, int32_t team) {
    std::vector<std::string> faults;
    const TeamRound* first = nullptr;
    const TeamRound* last = nullptr;
    int32_t firstExplored = 0;
    for (const TeamRound& row : rows) {
        if (row.team != team) continue;
        if (!first) first = &row;
        // A team that has not had its first turn yet has explored nothing.
        if (firstExplored == 0) firstExplored = row.explored;
        last = &row;
    }
    const std::string who = "team " + std::to_string(team);
    // Returns at once, since both pointers are null here and are followed below.
    if (!first) return {who + " has no rows"};
    // The first round's counts are its landing cargo.
    const int32_t structures = last->buildingsBuilt - first->buildingsBuilt;
    // Differences and not totals are judged: a team with 2 mobile units built in its first row
    // needs 5 in its last to reach the 3 asked for.
    const int32_t mobiles = last->mobileUnitsBuilt - first->mobileUnitsBuilt;
    if (structures < 3) faults.push_back(who + " built " + std::to_string(structures) + " structures");
    if (mobiles < 3) faults.push_back(who + " built " + std::to_string(mobiles) + " mobile units");
    // The last count must be at least three times the first one above zero: from 40 squares, 120
    // pass and 119 do not. A team that never explored fails by the first test, because 0 is not
    // less than 3 * 0.
    if (firstExplored == 0 || last->explored < 3 * firstExplored)
        faults.push_back(who + " explored " + std::to_string(last->explored) + " squares from " +
                         std::to_string(firstExplored));
    // The last row is enough, because its shot count already includes the earlier rounds.
    if (last->shots < 1) faults.push_back(who + " fired no shot at another team's unit");
    return faults;
}
