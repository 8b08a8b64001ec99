/** @file sysaudio.h The sound output: one 22050 Hz, 16-bit stereo stream through SDL's audio
 *  device, fed by our own mixer, which mixes secondary buffers as the game uses them: 8- or
 *  16-bit PCM, mono or stereo, at any rate, each with its volume, pan, frequency, loop flag
 *  and play position. Device objects own buffers; any number of them feed the one output
 *  (the sound manager keeps one for the whole run, the movie brings its own).
 *
 *  The mixer runs inside SDL's audio callback. While the virtual clock is on (systime.h) the
 *  callback plays silence and the mixer follows the clock instead; with no device at all
 *  (sysAudioUseNoDevice) device objects still open and a test pulls the mixed samples, so no
 *  result depends on wall time.
 *
 *  Any thread may call these. A lock hands out a copy of the region and an unlock writes it
 *  back in one step, so the mixer never reads a region half-written. */
#pragma once
#include <cstdint>
#include <vector>

/** The output stream. */
constexpr uint32_t kSysAudioRate = 22050;
constexpr uint32_t kSysAudioChannels = 2;

struct SysSoundDevice;
struct SysSoundBuffer;

/** PCM layout of a buffer: 1 or 2 channels, 8 (unsigned) or 16 (signed) bits, any rate. */
struct SysWaveFormat {
    uint16_t channels = 1;
    uint32_t rate = kSysAudioRate;
    uint16_t bits = 16;
};

/** Bits of sysSoundStatus. */
enum SysSoundStatus : uint32_t {
    kSysSoundPlaying = 1,
    kSysSoundLost = 2,
    kSysSoundLooping = 4,
};

/** Volume in hundredths of a decibel (gain 10^(v/2000)); the minimum is silence. */
constexpr int32_t kSysVolumeMin = -10000;
constexpr int32_t kSysVolumeMax = 0;
/** Pan in hundredths of a decibel: the far side is attenuated by |p| / 100 dB. */
constexpr int32_t kSysPanLeft = -10000;
constexpr int32_t kSysPanRight = 10000;
/** Playback frequency in Hz; kSysFrequencyOriginal restores the buffer's own rate. */
constexpr uint32_t kSysFrequencyOriginal = 0;
constexpr uint32_t kSysFrequencyMin = 100;
constexpr uint32_t kSysFrequencyMax = 100000;
/** Buffer sizes that can be made, in bytes. */
constexpr uint32_t kSysSoundMinBytes = 4;
constexpr uint32_t kSysSoundMaxBytes = 0x0FFFFFFF;

/** A new device object; the first one opens the audio device. Null when no output can be
 *  opened (no audio driver or device), unless sysAudioUseNoDevice is on. */
SysSoundDevice* sysSoundOpen();
/** Releases the device object and every buffer it still owns; the last one closes the audio
 *  device. Null does nothing. */
void sysSoundClose(SysSoundDevice* device);

/** A stopped buffer of silence, at position 0, volume 0 dB, centred, at its own rate. Null
 *  for a format other than 1-2 channels, 8 or 16 bits and a rate of 100..100000 Hz, or a
 *  size outside kSysSoundMinBytes..kSysSoundMaxBytes. The size is rounded down to whole
 *  frames (sysSoundBufferBytes reports it). */
SysSoundBuffer* sysSoundCreateBuffer(SysSoundDevice* device, const SysWaveFormat& format, uint32_t bytes);
/** Stops and frees the buffer. Null does nothing. */
void sysSoundRelease(SysSoundBuffer* buffer);
/** The real size in bytes. */
uint32_t sysSoundBufferBytes(const SysSoundBuffer* buffer);
/** The format the buffer was made with. */
SysWaveFormat sysSoundBufferFormat(const SysSoundBuffer* buffer);

/** One locked range: part1 at the offset, part2 from the buffer's start when the range
 *  wraps past its end (null and 0 otherwise). */
struct SysSoundLock {
    uint8_t* part1 = nullptr;
    uint32_t bytes1 = 0;
    uint8_t* part2 = nullptr;
    uint32_t bytes2 = 0;
};
/** Locks bytes from offset (both below the size; bytes at most the size), holding the
 *  current contents. False for a lost buffer, a range out of bounds or a lock already held. */
bool sysSoundLock(SysSoundBuffer* buffer, uint32_t offset, uint32_t bytes, SysSoundLock* lock);
/** Writes the first written1 bytes of part1 and written2 of part2 into the buffer and ends
 *  the lock. False without a lock or with counts above the parts. */
bool sysSoundUnlock(SysSoundBuffer* buffer, uint32_t written1, uint32_t written2);

/** Starts playing from the current position, once or looping. False when lost. */
bool sysSoundPlay(SysSoundBuffer* buffer, bool looping);
/** Stops; the position stays. */
bool sysSoundStop(SysSoundBuffer* buffer);
/** The play and write positions in bytes (the mixer has taken nothing past the play
 *  position, so the two are equal). A non-looping buffer that played to its end is at 0. */
bool sysSoundGetPosition(const SysSoundBuffer* buffer, uint32_t* play, uint32_t* write);
/** Moves the play position (in bytes, taken down to a whole frame; below the size). */
bool sysSoundSetPosition(SysSoundBuffer* buffer, uint32_t play);
/** SysSoundStatus bits. */
uint32_t sysSoundStatus(const SysSoundBuffer* buffer);
/** Makes a lost buffer usable again: stopped, silent, at position 0. True when it is usable. */
bool sysSoundRestore(SysSoundBuffer* buffer);

bool sysSoundSetVolume(SysSoundBuffer* buffer, int32_t volume);
int32_t sysSoundGetVolume(const SysSoundBuffer* buffer);
bool sysSoundSetPan(SysSoundBuffer* buffer, int32_t pan);
int32_t sysSoundGetPan(const SysSoundBuffer* buffer);
/** False outside kSysFrequencyMin..kSysFrequencyMax (kSysFrequencyOriginal aside). */
bool sysSoundSetFrequency(SysSoundBuffer* buffer, uint32_t hertz);
uint32_t sysSoundGetFrequency(const SysSoundBuffer* buffer);

/** Tests: the buffer loses its memory, as when another program takes the device: it stops
 *  and refuses locks and play until restored. */
void sysSoundMarkLost(SysSoundBuffer* buffer);
/** Tests: device objects open without an audio device (the mixer alone). Set before the
 *  first sysSoundOpen. */
void sysAudioUseNoDevice(bool on);
/** Whether the audio device is open. */
bool sysAudioHasDevice();
/** Mixes the next frames of every playing buffer into out (2 x frames samples, left then
 *  right) and moves their positions on: what the audio callback does. */
void sysAudioMix(int16_t* out, uint32_t frames);
/** Tests: from now on what the mixer makes as it follows the virtual clock is kept; Take
 *  hands it over (interleaved stereo) and empties the store. */
void sysAudioCaptureStart();
std::vector<int16_t> sysAudioCaptureTake();
void sysAudioCaptureStop();
