/*
 * Gives each reaction test a known starting state and units ready to shoot. SetUp runs after the
 * base kit's own and sends its two settings through setSetting, which notes the value it replaces.
 * TearDown puts those values back and lets go of the pending engagers before the base kit is taken
 * down.
 */
#include "tests/world/reactionkit.h"

#include "core/settings.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/ui_fake.h"
#include "world/orderstate.h"
#include "world/reactions.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"
#include "tests/world/messagekit.h"

void ReactionKit::SetUp() {
    WorldKit::SetUp();
    gReactionPending = 0;
    gReactionTeam = 0;
    gReactionTokenCount = 0;
    for (SmartPointer& engager : gPendingEngagers) engager.release();
    ClearShownMessages();
    makeTeamsHostile();
    gIdleAnimationAllowance = kIdleAnimationsPerStep;
    gIdleAnimationsLeft = kIdleAnimationsPerStep;
    setSetting(kSettingDisableFire, 0);
    setSetting(kSettingEffects, 1);
}

void ReactionKit::TearDown() {
    // Going from newest to oldest matters when a test sets a row that SetUp has set already:
    // kSettingDisableFire first returns to 0, then to the value it had before the test.
    for (auto it = fSavedSettings.rbegin(); it != fSavedSettings.rend(); ++it) gSettings.setInt(it->first, it->second);
    for (SmartPointer& engager : gPendingEngagers) engager.release();
    gRemotePlay = 0;
    WorldKit::TearDown();
}

UNITINFO* ReactionKit::armed(int32_t type, uint8_t team, int16_t x, int16_t y, int32_t autoFire) {
    UNITINFO* unit = place(type, team, x, y);
    if (!unit) return nullptr;
    const auto* values = unit->base_values.as<UnitValues>();
    unit->shots = values ? uint8_t(values->rounds) : 0;
    unit->auto_fire = autoFire;
    unit->auto_move = 0;
    unit->fire_delay = 0;
    unit->delayed_reaction = 0;
    for (uint8_t& seen : unit->visible_to) seen = 1;
    return unit;
}

void ReactionKit::setSetting(int row, int32_t value) {
    fSavedSettings.push_back({row, gSettings.getInt(row)});
    gSettings.setInt(row, value);
}
