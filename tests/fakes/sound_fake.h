/** @file sound_fake.h Test fake of the sound manager's operations that the game world
 *  calls: the voices asked for are recorded. */
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

/** The first voice of every PlayUnitVoice call. */
extern std::vector<int32_t> gFakeVoices;
/** Every effect sound asked for. */
extern std::vector<int32_t> gFakeEffects;

/** The sound events of every PlayUnitSound call. */
extern std::vector<int32_t> gFakeUnitSounds;

