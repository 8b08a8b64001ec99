#include "world/standins_sight.h"

#include "world/orderhandlers.h"
#include "world/terrain.h"
#include "world/unit.h"

namespace {
constexpr int32_t kApc = 48;
constexpr int32_t kSubmarine = 55;
constexpr int32_t kAlienSubmarine = 100;
}  // namespace


// owned by the deposits module
void SurveyMinerals(UNITINFO*, int) {}







