/*
 * Puts the economy's global state into a known condition around each test and offers short cuts
 * for filling a team's stores, power and build lists. SetUp runs the base fixture first and then
 * applies its own settings, and TearDown clears its globals before the base fixture takes the
 * world down. The helpers write straight into a team's Complex, so they need a team that already
 * has a catalogue.
 */
#include "tests/world/economykit.h"

#include "core/settings.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/ui_fake.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/neighbours.h"
#include "world/unitcatalogue.h"
#include "world/unitmovement.h"
#include "tests/world/messagekit.h"

void EconomyKit::SetUp() {
    WorldKit::SetUp();
    gSettings.setInt(kSettingQuickBuild, 0);
    gSettings.setInt(kSettingOpponent, 2);
    gSettings.setInt(kSettingEffects, 0);
    ResetMineralDeposits();
    gBuildMarkers.clear();
    ClearShownMessages();
    gDeferredUiUpdate.flags = 0;
    gWindStrength = 0;
    gWindDirection = 0;
    gWindTimer = kWindTimerPeriod;
}

void EconomyKit::TearDown() {
    ResetMineralDeposits();
    gBuildMarkers.clear();
    // These global references could keep units alive past the end of their world, so they are
    // dropped before the base fixture cleans up.
    gDeferredUiUpdate.unit.release();
    gDeferredUiUpdate.soundUnit.release();
    gPlayMode = kPlayTurnBased;
    WorldKit::TearDown();
}

Complex& EconomyKit::complexOf(uint8_t team) { return *gTeams[team].catalogue->complex(); }

void EconomyKit::setStores(uint8_t team, int32_t units, int16_t capacity) {
    Complex& complex = complexOf(team);
    complex.material.storage = units * ResourceLedger::kStorageUnit;
    // The last recorded stock equals the current one, so setting the stores does not look like a
    // gain or a loss. Stock is kept in fractions of kStorageUnit, while the capacity is in whole
    // units.
    complex.material.lastStorage = complex.material.storage;
    complex.material.capacity = capacity;
}

void EconomyKit::givePower(uint8_t team) {
    Complex& complex = complexOf(team);
    complex.material.production = 5;
    complex.power_capacity = 12;
    complex.usable_power = 12;
}

void EconomyKit::addBuild(UNITINFO* unit, int32_t type, int16_t siteX, int16_t siteY) {
    // A site of (0, 0) means no site and is stored as 0. One coordinate other than 0 is enough to
    // make it a real site.
    const BuildListEntry entry{type, siteX || siteY ? PackSquare(siteX, siteY) : 0};
    unit->build_list.append(&entry);
}

void EconomyKit::playRealTime(int16_t ticksPerStep) {
    gPlayMode = kPlayRealTime;
    gGameSpeed = ticksPerStep;
}

void EconomyKit::passes(int count) {
    for (int i = 0; i < count; ++i) pass();
}
