// The sound manager's unit sounds: sounds positioned on the map by their distance to the
// centre of the visible map, the continuous sound that follows the selected unit, and the
// world's sound calls (world/neighbours.h), which land here.
#include <algorithm>
#include <cstdlib>

#include "core/clans.h"
#include "core/localrandom.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "media/soundmanager.h"
#include "world/gamestate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

/** At this distance in squares (the larger axis) a positioned sound has faded to 0. */
constexpr int32_t kSilentDistance = 112;
/** The pan stops growing this many squares to either side of the centre. */
constexpr int32_t kPanReach = 28;
constexpr int32_t kPanScale = 112;  ///< (dx + 56) x 100 / 112 gives 25..75
constexpr int32_t kPanOffset = 56;
constexpr int32_t kPercent = 100;
/** The most pairs of a unit's sound list that are looked at. */
constexpr int kSoundListMax = 19;
/** Events 1..5 of an amphibious unit on its water images take the next sound id. */
constexpr int32_t kFirstMovementEvent = 1;
constexpr int32_t kLastMovementEvent = 5;
constexpr int16_t kWaterImageBase = 8;
/** A sound's pitch varies down by 12 % and up by 25 % of its pitch variation. */
constexpr int32_t kPitchDownPercent = 12;
constexpr int32_t kPitchUpPercent = 25;

/** lo + rand x (hi - lo + 1) / 32768. */
int32_t randomIn(int32_t lo, int32_t hi) { return lo + LocalRandom() * (hi - lo + 1) / kLocalRandomRange; }

}  // namespace

void SoundManager::positionOf(int16_t x, int16_t y, int32_t baseVolume, int16_t* pan, int32_t* volume) const {
    const int32_t cx = (int32_t(gMapView->squareLeft) + gMapView->squareRight) >> 1;
    const int32_t cy = (int32_t(gMapView->squareTop) + gMapView->squareBottom) >> 1;
    const int32_t dx = x - cx, dy = y - cy;
    const int32_t d = std::max(std::abs(dx), std::abs(dy));
    // Beyond the silent distance the volume stays at 0 instead of turning negative.
    *volume = std::max(0, baseVolume - baseVolume * d / kSilentDistance);
    int32_t p = (std::clamp(dx, -kPanReach, kPanReach) + kPanOffset) * kPercent / kPanScale;
    if (gSettings.getInt(kSettingChannelsReversed) != 0) p = kPercent - p;
    *pan = int16_t(p);
}

void SoundManager::playUnitSound(UNITINFO* unit, int32_t event, bool force) {
    if (!unit || event < 0 || event >= kUnitSoundEventCount) return;
    SoundLock lock;
    const uint8_t flags = force ? kSoundEventKeepsSound : gSoundEventFlags[event];
    if (flags & kSoundEventContinuous) {
        const uint8_t kept = unit->sound;
        unit->sound = uint8_t(event);
        if (kept == event) return;  // that continuous sound already plays
    }
    if (event == 0) {
        cancelUnitRequests(unit);
        return;
    }
    if (gSettings.getInt(kSettingDisableFx) != 0 || !fAvailable || !unit->sound_table) return;
    const UnitSound* found = nullptr;
    for (int i = 0; i < kSoundListMax; ++i) {
        const UnitSound& pair = unit->sound_table[i];
        if (pair.event == event) {
            found = &pair;
            break;
        }
        if (pair.resourceId == kUnitSoundListEnd) break;
    }
    if (!found || found->resourceId == kUnitSoundListEnd) {
        if (gSoundEventFlags[event] != kSoundEventKeepsSound) cancelUnitRequests(unit);
        return;
    }
    int32_t id = found->resourceId;
    if (event >= kFirstMovementEvent && event <= kLastMovementEvent && (unit->flags & kMobileLandUnit) &&
        (unit->flags & kMobileSeaUnit) && unit->image_base == kWaterImageBase)
        ++id;
    int32_t v = SoundVolumeFile::kDefaultVolume, variation = 0, pitch = 0;
    if (fParams && id >= kFirstUnitSoundId && id <= kLastUnitSoundId) {
        const uint8_t* p = fParams->entries[id - kFirstUnitSoundId];
        v = p[0], variation = p[1], pitch = p[2];
    }
    const int32_t volume = variation == 0 ? v : randomIn(v - (v / 2) * variation / kPercent, v);
    const int32_t frequency =
        pitch == 0 ? kPercent
                   : randomIn(kPercent - kPitchDownPercent * pitch / kPercent, kPercent + kPitchUpPercent * pitch / kPercent);
    SoundRequest r;
    r.soundId = id;
    r.baseVolume = uint16_t(volume);
    int32_t attenuated = 0;
    positionOf(unit->grid_x, unit->grid_y, volume, &r.pan, &attenuated);
    r.volume = uint16_t(attenuated);
    r.frequency = uint16_t(frequency);
    r.type = (flags & kSoundEventContinuous) ? kSoundUnitContinuous : kSoundUnitOneShot;
    r.loop = (flags & kSoundEventLooping) ? -1 : 0;
    r.x = unit->grid_x;
    r.y = unit->grid_y;
    r.priority = 0;
    r.event = event;
    r.unitId = int16_t(unit->id);
    queueRequest(r);
}

void SoundManager::cancelUnitRequests(UNITINFO* unit) {
    if (!unit) return;
    SoundLock lock;
    if (fTrackedChannel) startFadeOut(*fTrackedChannel);
    fTrackedChannel = nullptr;
    unit->sound = 0;
    for (int i = fQueueLength - 1; i >= 0; --i)
        if (fQueue[i].unitId == int16_t(unit->id) && fQueue[i].type != kSoundUnitOneShot) removeQueued(i);
}

void SoundManager::updatePanning() {
    SoundLock lock;
    const int32_t level = levelOf(kSoundEffect);
    for (SoundChannel& c : fChannels) {
        if (!c.sample || (c.type != kSoundUnitOneShot && c.type != kSoundUnitContinuous)) continue;
        int32_t volume = 0;
        positionOf(c.x, c.y, c.baseVolume, &c.pan, &volume);
        c.sample->setPan(c.pan);
        c.sample->setVolume(volume * level / kPercent);
    }
}

void SoundManager::trackUnit(UNITINFO* unit) {
    if (!unit) return;
    SoundLock lock;
    if (!fTrackedChannel || !fTrackedChannel->sample) return;
    SoundChannel& c = *fTrackedChannel;
    c.x = unit->grid_x;
    c.y = unit->grid_y;
    int32_t volume = 0;
    positionOf(c.x, c.y, c.baseVolume, &c.pan, &volume);
    c.sample->setPan(c.pan);
    c.sample->setVolume(volume * levelOf(kSoundEffect) / kPercent);
}

void SoundManager::setEffectsOff(bool off) {
    SoundLock lock;
    if (off) {
        for (SoundChannel& c : fChannels)
            if (c.sample && c.type <= kSoundEffect) freeChannel(c);
        fTrackedChannel = nullptr;
        return;
    }
    auto* selected = gSelectedUnit.as<UNITINFO>();
    if (!selected) return;
    const int32_t kept = selected->sound;
    playUnitSound(selected, 0, false);
    playUnitSound(selected, kept, false);
}

void PlayUnitVoice(int32_t first, int32_t last, int32_t flags) { gSoundManager.playVoice(first, last, int16_t(flags)); }

void PlayEffectSound(int32_t id) { gSoundManager.playEffect(id); }

void PlayUnitSound(UNITINFO* unit, int32_t event, int flag) { gSoundManager.playUnitSound(unit, event, flag != 0); }
