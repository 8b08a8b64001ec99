#include "world/unitcensus.h"

UnitCensus gUnitCensus[kCensusTeamCount];

void UnitCensus::addUnit(int type) {
    if (type >= 0 && type < kCensusTypeCount) ++count[type];
}

void UnitCensus::removeUnit(int type) {
    if (type >= 0 && type < kCensusTypeCount && count[type] > 0) --count[type];
}

void UnitCensus::clear() { *this = UnitCensus(); }
