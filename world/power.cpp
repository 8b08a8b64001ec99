// Power and mines: the team power totals kept in step with the units that produce or need it.
#include "world/power.h"

#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/explosions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitvalues.h"

// Keeps each team's power totals and material store in step as units are entered, withdrawn,
// switched or used to lay mines. Positive power is output and negative power is need. Capacity
// counts output whether or not it is switched on, and production only what is on. checkPower
// compares a new need with these totals, and layMineHere asks it before placing a mine. Sounds,
// voices and panel refreshes are not carried out here but requested through gDeferredUiUpdate.
const char* const kMorePowerNeededText = "More power needed.  Build more power plants.";
const char* const kPlantsNeedMaterialText = "Power plants need more material.   Build more mining stations.";

namespace {

constexpr uint16_t kStatusOutOfAction = 0x2000;
constexpr int32_t kSoundSwitchOn = 15;
constexpr int32_t kSoundSwitchOff = 16;
constexpr int32_t kLedgerUnit = ResourceLedger::kStorageUnit;  // one store's worth of material

// Reads the unit's own base values, whereas CurrentPowerOf reads the team's current values for a
// type. Without base values the unit counts as 0.
int16_t ownPower(const UNITINFO* unit) {
    const UnitValues* values = unit->base_values.as<UnitValues>();
    return values ? values->power : 0;
}

/** Enters the unit's power into its team's totals with the sign (+1 or -1). */
void enterTeamPower(UNITINFO* unit, int sign) {
    Complex* complex = TeamComplex(unit->team);
    if (!complex) return;
    const int16_t p = ownPower(unit);
    // Inactive producers are left out, but inactive consumers still count. The same test guards
    // entry and withdrawal, so the two cancel out only if the unit's status and power are the same
    // at both calls.
    if (IsUnitInactive(unit) && p > 0) return;
    if (p < 0) {
        // A power of -4 raises consumption by 4 on entry and lowers it by 4 on withdrawal.
        complex->power_consumption = AddClamped16(complex->power_consumption, -p * sign);
    } else if (!(unit->status & kStatusOffMap)) {
        complex->power_capacity = AddClamped16(complex->power_capacity, p * sign);
        if (unit->status & kStatusPowerOn) complex->power_production = AddClamped16(complex->power_production, p * sign);
        RecalculateTeamPower(unit->team);
    }
    // A unit that is building also carries the need of the type under construction. A type that
    // produces power adds nothing here.
    if ((unit->status & kStatusBuilding) && unit->build_list.count() > 0) {
        const int16_t need = CurrentPowerOf(unit->team, unit->getCurrentBuildType());
        if (need < 0) complex->power_consumption = AddClamped16(complex->power_consumption, -need * sign);
    }
    RefreshLocalEconomy(unit->team);
}

/** Whether a unit of the type stands on the square. */
UNITINFO* findTypeAt(int32_t type, int16_t x, int16_t y) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->unit_type == type) return unit;
    }
    return nullptr;
}

int32_t mineTypeOf(int32_t layerType) {
    if (layerType == kMinelayer) return kLandMine;
    if (layerType == kSeaMinelayer) return kSeaMine;
    return -1;
}

}  // namespace

Complex* TeamComplex(int team) {
    if (team < 0 || team >= kTeamSlotCount || !gTeams[team].catalogue) return nullptr;
    return gTeams[team].catalogue->complex();
}

uint8_t& PowerShortFlag(Complex& complex) { return complex.flag1; }
uint8_t& MaterialShortFlag(Complex& complex) { return complex.flag2; }
int16_t& CommittedBuildSpending(Complex& complex) { return complex.spare_value; }

int16_t AddClamped16(int16_t value, int32_t delta) {
    // Adding in 32 bits lets the sum pass the limit before it is tested: 32760 + 10 yields 32767
    // instead of wrapping to a negative number.
    const int32_t sum = int32_t(value) + delta;
    if (sum > INT16_MAX) return INT16_MAX;
    if (sum < INT16_MIN) return INT16_MIN;
    return int16_t(sum);
}

bool IsUnitInactive(const UNITINFO* unit) {
    return (unit->status & (kStatusDisabled | kStatusFrozen | kStatusOutOfAction)) != 0;
}

void RequestSelectedUnitSound(UNITINFO* unit, int32_t event, uint8_t flag) {
    if (gSelectedUnit.get() != unit) return;
    // There is one slot for the pending sound, so a later request replaces an earlier one that has
    // not been played.
    gDeferredUiUpdate.soundUnit = unit;
    gDeferredUiUpdate.soundEvent = event;
    gDeferredUiUpdate.soundFlag = flag;
    gDeferredUiUpdate.request(kDeferPlayUnitSound);
}

void RefreshLocalEconomy(int team) {
    if (team == gLocalTeam) gDeferredUiUpdate.request(kDeferRefreshEconomy);
}

int16_t CurrentPowerOf(int team, int32_t unitType) {
    if (team < 0 || team >= kTeamSlotCount || !IsValidUnitType(unitType)) return 0;
    const UnitValues* values = GetUnitValues(gTeams[team], unitType);
    return values ? values->power : 0;
}

void UNITINFO::addToTeamPower() { enterTeamPower(this, 1); }
void UNITINFO::removeFromTeamPower() { enterTeamPower(this, -1); }

bool UNITINFO::checkPower(int32_t unitType) {
    const int32_t need = -int32_t(CurrentPowerOf(team, unitType));
    // Types that need no power pass at once and leave the shortage flags and the unit's status
    // untouched.
    if (need <= 0) return true;
    Complex* complex = TeamComplex(team);
    if (!complex) return false;
    // A tenth of the production, rounded up: 40 gives 4 and 41 gives 5. Material production must
    // exceed this, not just equal it.
    const int32_t upkeep = (int32_t(complex->power_production) + 9) / 10;
    const int32_t wanted = int32_t(complex->power_consumption) + need;
    if (complex->material.production > upkeep && wanted <= complex->usable_power) {
        status |= kStatusPowerOn;
        PowerShortFlag(*complex) = 0;
        MaterialShortFlag(*complex) = 0;
        return true;
    }
    // Tells the two causes apart. With capacity 100, consumption 95 and a need of 10, 105 is
    // beyond what all plants could give, so power is short; at or below capacity the blame falls
    // on material.
    const bool powerShort = wanted > complex->power_capacity;
    if (powerShort) {
        PowerShortFlag(*complex) = 1;
    } else {
        MaterialShortFlag(*complex) = 1;
    }
    // The warning is given only while the power-on bit is set, and the bit is then cleared, so
    // repeated failures stay quiet until a successful check or powerUp sets it again.
    if (status & kStatusPowerOn) {
        if (team == gLocalTeam) {
            // Packs x into the low and y into the high 16 bits: (3, 2) becomes 131075. The
            // uint16_t casts keep the sign of a negative x out of y's half.
            const int32_t square = int32_t(uint16_t(grid_x)) | (int32_t(uint16_t(grid_y)) << 16);
            LogAndShowMessage(powerShort ? kMorePowerNeededText : kPlantsNeedMaterialText, 0, this, square);
            gDeferredUiUpdate.firstVoice = kPowerShortVoice;
            gDeferredUiUpdate.lastVoice = kPowerShortVoice;
            gDeferredUiUpdate.request(kDeferPlayVoice);
        }
        status &= uint16_t(~kStatusPowerOn);
    }
    return false;
}

// Only an output counts into the production that is on: a consumer's need is counted
// whether it is on or not, so switching one on must not lower the plants' production.
void UNITINFO::powerUp() {
    // Without this guard a second call would count the unit's output twice; powerDown has the
    // matching test.
    if (status & kStatusPowerOn) return;
    Complex* complex = TeamComplex(team);
    const int16_t p = ownPower(this);
    if (complex && p > 0) complex->power_production = AddClamped16(complex->power_production, p);
    status |= kStatusPowerOn;
    image_index = int16_t(image_base + 1);
    RequestSelectedUnitSound(this, kSoundSwitchOn);
    MarkComputerTeamBusy("Power on", team);
    RefreshLocalEconomy(team);
}

void UNITINFO::powerDown() {
    if (!(status & kStatusPowerOn)) return;
    MarkComputerTeamBusy("Power off", team);
    // A frozen unit goes off without the switch sound.
    if (!(status & kStatusFrozen)) RequestSelectedUnitSound(this, kSoundSwitchOff);
    Complex* complex = TeamComplex(team);
    const int16_t p = ownPower(this);
    if (complex && p > 0) complex->power_production = AddClamped16(complex->power_production, -p);
    image_index = image_base;
    status &= uint16_t(~kStatusPowerOn);
    if (gSelectedUnit.get() == this) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    RefreshLocalEconomy(team);
}

uint16_t UNITINFO::placeMine(int32_t mineType, int16_t squareX, int16_t squareY, uint16_t mineId) {
    SmartPointer mine = CreateUnit(mineType, team, squareX, squareY, 0, mineId, false);
    auto* created = mine.as<UNITINFO>();
    // A failed creation returns before any power or material is charged, and the 0 tells
    // layMineHere to send nothing.
    if (!created) return 0;
    created->addToTeamPower();
    if (Complex* complex = TeamComplex(team)) {
        complex->material.storage -= kLedgerUnit;
        // The stock is not checked in this method, so the store is held at 0 here; layMineHere
        // does require a full unit beforehand.
        if (complex->material.storage < 0) complex->material.storage = 0;
    }
    RequestSelectedUnitSound(this, kSoundSwitchOn, 1);
    RefreshLocalEconomy(team);
    return created->id;
}

void UNITINFO::layMineHere() {
    if (gTeams[team].kind == kTeamRemoteHuman) return;
    const int32_t mineType = mineTypeOf(unit_type);
    if (mineType < 0) return;
    const Complex* complex = TeamComplex(team);
    // checkPower comes last because it can change flags and status and raise a warning; a layer
    // that lacks material never gets that far.
    if (!complex || complex->material.storage < kLedgerUnit || !checkPower(mineType)) return;
    if (findTypeAt(mineType, grid_x, grid_y)) return;
    const uint16_t mineId = placeMine(mineType, grid_x, grid_y, 0);
    if (gRemotePlay && mineId != 0) {
        const int32_t square = int32_t(uint16_t(grid_x)) | (int32_t(uint16_t(grid_y)) << 16);
        RMT_SendMinePlaced(this, mineType, square, mineId);
    }
}

// The returned unit of material fills the store up to its capacity and no further.
void UNITINFO::removeMine(UNITINFO* mine) {
    // Holds a reference so that the mine outlasts its removal from the game.
    SmartPointer keep(mine);
    RemoveUnit(mine);
    if (Complex* complex = TeamComplex(team)) {
        // capacity is in units of kLedgerUnit while storage is in single amounts, hence the
        // multiplication. A store at or above its limit gains nothing.
        const int32_t room = int32_t(complex->material.capacity) * kLedgerUnit - complex->material.storage;
        if (room > 0) complex->material.storage += room < kLedgerUnit ? room : kLedgerUnit;
    }
    RefreshLocalEconomy(team);
    RequestSelectedUnitSound(this, kSoundSwitchOff, 1);
}

void UNITINFO::liftMineHere() {
    if (gTeams[team].kind == kTeamRemoteHuman) return;
    const int32_t mineType = mineTypeOf(unit_type);
    if (mineType < 0) return;
    UNITINFO* mine = findTypeAt(mineType, grid_x, grid_y);
    if (!mine) return;
    // Read before removeMine, since the mine may no longer exist afterwards.
    const uint16_t mineId = mine->id;
    removeMine(mine);
    if (gRemotePlay) RMT_SendMineRemoved(this, mineId);
}
