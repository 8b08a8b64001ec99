// Unit voices and music cues on top of the sound manager.
#include "media/unitvoices.h"

#include <algorithm>

#include "core/localrandom.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitvalues.h"

namespace {

/** Voice events whose threat also looks at the unit's destination. */
bool looksAtDestination(int32_t event) { return event == 2 || (event >= 4 && event <= 7); }

/** The upper threat of each class but the last. */
constexpr int16_t kThreatClassLimits[kThreatClassCount - 1] = {2, 4, 8, 16};
constexpr int32_t kPercent = 100;
constexpr int32_t kPercentPerDamageStep = 20;
/** r := rand x 101 / 32768 draws 0..100; below this the first choice of the pair. */
constexpr int32_t kChoiceDraws = 101;
constexpr int32_t kFirstChoiceBelow = 50;
constexpr int kBoldChoice = 2;
constexpr int kNormalChoice = 1;

/** Waits before a cue may come: after a music start, and for the idle cue. */
constexpr uint32_t kUnitCueWaitMs = 30000;
constexpr uint32_t kIdleCueWaitMs = 120000;
constexpr int16_t kPursuitGroupAbove = 5;
constexpr int32_t kDamageHeavyGroup = 0;
constexpr int32_t kDamageLightGroup = 2;
constexpr int32_t kIdleGroupA = 1;
constexpr int32_t kIdleGroupB = 2;
constexpr int32_t kPursuitGroup = 3;
constexpr int32_t kIdleGroupABelow = 25;
constexpr int32_t kIdleGroupBBelow = 50;

/** The type's full hits from the values the unit was built with; 0 when unknown. */
int32_t fullHitsOf(const UNITINFO* unit) {
    const auto* values = unit->base_values.as<UnitValues>();
    return values ? values->hits : 0;
}

/** Whether a cue may start now: music on and no cue playing. */
bool cueMayStart() { return gSettings.getInt(kSettingDisableMusic) == 0 && !gSoundManager.cueChannel(); }

/** Picks a cue of the group and, unless none, queues it. */
void startCue(int32_t group) {
    const int32_t cue = gSoundManager.pickCue(group);
    gSoundManager.setCurrentCue(cue);
    if (cue == kNoCue) return;
    SoundRequest r;
    r.soundId = gCueTable[cue].soundId;
    r.type = kSoundCue;
    gSoundManager.queueRequest(r);
}

}  // namespace

int SelectUnitVoice(UNITINFO* unit, int32_t event) {
    int16_t t = GetCombatThreat(unit->team, unit, unit->grid_x, unit->grid_y);
    if (looksAtDestination(event))
        t = std::max(t, GetCombatThreat(unit->team, unit, unit->MoveTo_grid_x, unit->MoveTo_grid_y));
    int c = 0;
    while (c < kThreatClassCount - 1 && t > kThreatClassLimits[c]) ++c;
    // A type without full hits counts as full health.
    const int32_t full = fullHitsOf(unit);
    const int32_t h = full > 0 ? unit->hits * kPercent / full : kPercent;
    const int s = kDamageStepCount - 1 - std::min(h / kPercentPerDamageStep, kDamageStepCount - 1);
    const int32_t r = LocalRandom() * kChoiceDraws / kLocalRandomRange;
    int choice = gVoiceChoice[c][s][r < kFirstChoiceBelow ? 0 : 1];
    if (choice == kBoldChoice && t <= 0) choice = kNormalChoice;
    return choice;
}

void PlayUnitVoice(UNITINFO* unit, int32_t event) {
    if (!unit || event < 0 || event >= kVoiceEventCount || unit->voice_class == 0) return;
    const int choice = SelectUnitVoice(unit, event);
    const uint8_t clan = unit->team < kTeamSlotCount ? gTeams[unit->team].clan : 0;
    const uint32_t full = unit->voice_class | (clan < kClanVoiceBitCount ? gClanVoiceBit[clan] : 0);
    const uint32_t core = unit->voice_class & ~kClanPairBits;
    const VoiceTable& table = gVoiceTables[event];
    for (int i = 0; i < table.count; ++i) {
        const VoiceRow& row = table.rows[i];
        if ((row.mask & full) == row.mask || (core & row.mask) == core) {
            gSoundManager.playVoice(row.ranges[choice][0], row.ranges[choice][1], 0);
            return;
        }
    }
}

void PlayCueForUnitState(UNITINFO* unit) {
    if (!unit || TicksSince(gLastMusicTick) < kUnitCueWaitMs) return;
    if (unit->group && unit->group->count() > kPursuitGroupAbove && unit->orders == ORDER_PURSUE &&
        !unit->pursuit_target.isNull() && cueMayStart())
        startCue(kPursuitGroup);
}

void PlayCueForUnitDamage(UNITINFO* unit) {
    if (!unit || TicksSince(gLastMusicTick) < kUnitCueWaitMs || !cueMayStart()) return;
    startCue(unit->hits < fullHitsOf(unit) / 2 ? kDamageHeavyGroup : kDamageLightGroup);
}

void PlayIdleCue() {
    if (gGameState != kGameStateTurnInPlay || TicksSince(gLastMusicTick) < kIdleCueWaitMs) return;
    const int32_t r = LocalRandom() * kChoiceDraws / kLocalRandomRange;
    const int32_t group = r < kIdleGroupABelow ? kIdleGroupA : r < kIdleGroupBBelow ? kIdleGroupB : -1;
    if (group >= 0 && cueMayStart()) startCue(group);
    gLastMusicTick = GetTicks();
}
