// The economy that runs with the clock.
#include "world/mining.h"

#include <cstdint>
#include <vector>

#include "world/gamestate.h"
#include "world/deposits.h"
#include "world/neighbours.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/worldrandom.h"

int16_t gWindTimer = kWindTimerPeriod;

namespace {

// Ledger storage counts fractions; this many of them make one whole unit of material or gold.
constexpr int32_t kLedgerUnit = ResourceLedger::kStorageUnit;
constexpr int kDirectionCount = 8;

int32_t clampTo32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// Saturates rather than wraps, so a very rich team's production stops at 32,767 instead of turning
// negative.
int16_t clampTo16(int64_t value) {
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return int16_t(value);
}

}  // namespace

// The step's income is summed in 64 bits: ticks x amount of a rich deposit does not fit
// the 16 bits a single yield is kept in.
void UpdateTeamMining(int team, int16_t ticks) {
    Complex* complex = TeamComplex(team);
    // The production figures below divide by the tick count, so zero ticks must not get past this
    // line.
    if (!complex || ticks <= 0) return;
    const int64_t s = ticks;
    int64_t raw = 0;
    int64_t gold = 0;
    // Index 0 means no deposit on the square grid, so the walk starts at 1.
    for (int i = 1; i < gMineralDeposits.count(); ++i) {
        const MineralInfo& deposit = gMineralDeposits[i];
        UNITINFO* miner = deposit.miner;
        if (!miner || miner->team != team || (miner->status & kStatusDisabled)) continue;
        if (deposit.kind == kDepositGold) {
            miner->gold_mining = deposit.amount;
            gold += s * deposit.amount;
        } else if (deposit.kind == kDepositMaterial) {
            miner->raw_mining = deposit.amount;
            raw += s * deposit.amount;
        }
    }
    // Production is a rate per tick, so the tick factor is divided out again: deposits of 5 and 7
    // over 10 ticks give raw 120 and production 12.
    complex->material.production = clampTo16(raw / s);
    // Taken before the income is added, because UpdateTeamStores compares it with the new storage
    // to find how many whole units came or went.
    complex->material.lastStorage = complex->material.storage;
    BalanceTeamPower(team);
    // Each started ten of power production costs one storage fraction per tick: 25 gives (25 + 9)
    // / 10 = 3, so 10 ticks cost 30.
    const int64_t upkeep = int64_t((int32_t(complex->power_production) + 9) / 10) * s;
    int64_t material = int64_t(complex->material.storage) + raw - upkeep;
    // Upkeep beyond the stock is dropped, not carried forward as a debt.
    if (material < 0) material = 0;
    complex->material.storage = clampTo32(material);

    complex->gold.production = clampTo16(gold / s);
    complex->gold.storage = clampTo32(int64_t(complex->gold.storage) + gold);
    // Only whole units go to the catalogue and the remainder keeps accumulating: two and a half
    // units add 2 and leave the half.
    if (complex->gold.storage >= kLedgerUnit) {
        const int32_t units = complex->gold.storage / kLedgerUnit;
        complex->gold.storage -= units * kLedgerUnit;
        UnitCatalogue* catalogue = gTeams[team].catalogue;
        catalogue->gold = AddClamped16(catalogue->gold, units);
        const UNITINFO* selected = gSelectedUnit.as<UNITINFO>();
        if (selected && (selected->unit_type == kGoldMiningStation || selected->unit_type == kGoldHarvester)) {
            gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
        }
    }
}

// Call it once after each UpdateTeamMining, which renews lastStorage. The value stored here is the
// stock before the transfer, so a second call in a row would count the moved units again with the
// opposite sign.
void UpdateTeamStores(int team) {
    Complex* complex = TeamComplex(team);
    if (!complex) return;
    ResourceLedger& material = complex->material;
    if (material.storage / kLedgerUnit > material.capacity) {
        // The fraction is filled up to its largest value: with capacity 20 the stock ends just
        // short of 21 units.
        material.storage = int32_t(material.capacity) * kLedgerUnit + (kLedgerUnit - 1);
    }
    const int32_t before = material.lastStorage / kLedgerUnit;
    material.lastStorage = material.storage;
    const int32_t after = material.storage / kLedgerUnit;
    // Negative when the upkeep outran the income. Going from 3 to 5 units passes on 2, going from
    // 3 to 2 passes on -1, and either way the ledger is brought back to 3 units plus its fraction.
    const int32_t units = after - before;
    if (units != 0) {
        material.storage -= units * kLedgerUnit;
        AddToTeamStores(complex, clampTo16(units), 0);
        if (team == gLocalTeam) gDeferredUiUpdate.request(kDeferRefreshEconomy);
    }
    ApplyTeamUpgrade(team, gPlayMode == kPlayRealTime ? gGameSpeed : kTicksPerTurn);
}

void ResetWind() {
    gWindStrength = 0;
    gWindDirection = 0;
    gWindTimer = kWindTimerPeriod;
}

void UpdateWind(int16_t ticks) {
    gWindTimer = AddClamped16(gWindTimer, -int32_t(ticks));
    if (gWindTimer > 0) return;
    gWindTimer = kWindTimerPeriod;
    // With a remote human in the game the wind is not rolled here. The test comes before the first
    // draw, so no random number is used up, but the timer has already been rearmed.
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind == kTeamRemoteHuman) return;
    }
    int16_t strength = gWindStrength;
    int16_t direction = gWindDirection;
    const int32_t keepDraw = WorldRandom();
    // An existing wind changes only when the draw falls in the lowest tenth of the range. Still
    // air goes on to the second draw every time.
    if (keepDraw * 10 / kWorldRandomRange > 0 && strength != 0) return;
    switch (WorldRandom() * 4 / kWorldRandomRange) {
    case 0:
        if (strength > 0) --strength;
        break;
    case 1:
        if (strength < kMaxWindStrength) ++strength;
        break;
    case 2:
        direction = int16_t((direction + 1) % kDirectionCount);
        break;
    default:
        // Adding the count before the remainder keeps the result from going negative: direction 0
        // turns to 7.
        direction = int16_t((direction + kDirectionCount - 1) % kDirectionCount);
        break;
    }
    SetWind(strength, direction);
}

// Gas Clouds hover, so they are kept in the air list, not among the mobile units.
void SetWind(int16_t strength, int16_t direction) {
    gWindStrength = uint8_t(strength);
    gWindDirection = uint8_t(direction);
    if (strength == 0) return;
    // The clouds are gathered before any of them drifts, so the list walk does not depend on what
    // drifting does to the lists, and the smart pointers hold each cloud until its turn.
    std::vector<SmartPointer> clouds;
    for (const SmartList* list : {&gAirEffectUnits, &gMobileUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit->unit_type == kGasCloud && gTeams[unit->team].kind != kTeamRemoteHuman) clouds.emplace_back(unit);
        }
    }
    for (SmartPointer& cloud : clouds) DriftGasCloud(cloud.as<UNITINFO>());
}
