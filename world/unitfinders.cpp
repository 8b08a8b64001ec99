#include "world/unitfinders.h"

#include "world/mapstate.h"
#include "world/pathunittypes.h"
#include "world/unit.h"

using namespace pathtypes;

namespace {
constexpr int32_t kInfiltrator = 49;
constexpr int32_t kPsiSpawn = 96;
constexpr int32_t kSpawn = 97;

bool fits(const UNITINFO* mover, int32_t carrier) {
    const uint32_t f = mover->flags;
    const int32_t t = mover->unit_type;
    if (f & kMobileLandUnit) {
        if (carrier == kDepot || carrier == kHive || carrier == kSeaTransport || carrier == kAlienSeaTransport) return true;
        if (carrier == kApc && (t == kInfiltrator || t == kInfantry || t == kPsiSpawn || t == kSpawn)) return true;
    }
    if ((f & kMobileSeaUnit) && !(f & kMobileLandUnit) && (carrier == kDock || carrier == kSeaPen)) return true;
    if ((f & kMobileAirUnit) && (carrier == kHangar || carrier == kNest)) return true;
    return false;
}
}  // namespace

UNITINFO* FindEnterableUnitAt(const UNITINFO* unit, int x, int y) {
    if (!IsOnMap(x, y)) return nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other == unit || other->team != unit->team || (other->status & kStatusOffMap)) continue;
        if (fits(unit, other->unit_type)) return other;
    }
    return nullptr;
}
