// Each team's count of its units by type.
#include "world/unitcensus.h"

#include "world/unitavailability.h"
#include "world/unittype.h"

UnitCensus gUnitCensus[kCensusTeamCount];

namespace {


bool isProducer(int type) {
    return IsValidUnitType(type) && (gUnitTypes[type].flags & kConstructorUnit) != 0;
}

/** Spawn comes from an Incubator the team can make or owns, fed by a Shock Tank or an
 *  alien Scout it can make; without an Incubator the two marks stay as they were. */
void applySpawnRule(UnitCensus& census) {
    if (census.producible[kIncubator] != 1 && census.count[kIncubator] <= 0) return;
    const uint8_t spawn = (census.producible[kShockTank] == 1 || census.producible[kAlienScout] == 1) ? 1 : 0;
    census.producible[kPsiSpawn] = spawn;
    census.producible[kSpawn] = spawn;
}

}  // namespace

void UnitCensus::markProducible(int producer) {
    SmartArray types = BuildableTypes(producer);
    for (int i = 0; i < types.count(); ++i) {
        const int32_t type = types.at<int32_t>(i);
        if (type < 0 || type >= kCensusTypeCount || producible[type]) continue;
        // BuildableTypes lists only buildable types; marking before descending ends cycles.
        producible[type] = 1;
        if (isProducer(type)) markProducible(type);
    }
}

void UnitCensus::recount() {
    for (uint8_t& mark : producible) mark = 0;
    for (int type = 0; type < kCensusTypeCount; ++type) {
        if (count[type] > 0 && isProducer(type)) markProducible(type);
    }
    applySpawnRule(*this);
}

void UnitCensus::addUnit(int type) {
    if (type < 0 || type >= kCensusTypeCount) return;
    if (count[type]++ == 0 && isProducer(type)) markProducible(type);
    applySpawnRule(*this);
}

void UnitCensus::removeUnit(int type) {
    if (type < 0 || type >= kCensusTypeCount || count[type] <= 0) return;
    if (count[type]-- == 1 && (isProducer(type) || type == kIncubator)) recount();
}

void UnitCensus::clear() { *this = UnitCensus(); }
