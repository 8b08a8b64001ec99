/** @file sysaudio_internal.h Between the layer's clock, its mixer and its audio device.
 *  Platform layer only. */
#pragma once
#include <cstdint>

/** The virtual clock moved to now (reset: it was switched on or off and starts at now): the
 *  mixer mixes the frames up to now. */
void sysAudioFollowClock(uint32_t now, bool reset);
/** The audio device, opened with the first device object and closed with the last: true
 *  when it is open. The mixer calls these outside its own lock. */
bool sysAudioDeviceOpen();
void sysAudioDeviceClose();
