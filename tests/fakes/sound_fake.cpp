/*
 * Plays nothing and appends one number per request to a separate list for voices, effects and unit
 * sounds; the other arguments are dropped.
 */
#include "tests/fakes/sound_fake.h"

#include "world/neighbours.h"

std::vector<int32_t> gFakeVoices;

void PlayUnitVoice(int32_t first, int32_t, int32_t) { gFakeVoices.push_back(first); }

std::vector<int32_t> gFakeEffects;

void PlayEffectSound(int32_t id) { gFakeEffects.push_back(id); }
std::vector<int32_t> gFakeUnitSounds;

void PlayUnitSound(UNITINFO*, int32_t event, int) { gFakeUnitSounds.push_back(event); }

