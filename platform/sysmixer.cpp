// The mixer: secondary buffers and their mixing into the 22050 Hz stereo output. Every
// buffer's state is kept under one lock, which the audio callback takes for each block.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sysaudio.h"
#include "platform/sysaudio_internal.h"

// Carries no state of its own: its address marks which buffers belong to it, and sysSoundClose
// deletes those.
struct SysSoundDevice {
    int unused = 0;
};

// One sound and its play state. data holds exactly frames * blockAlign bytes, frames is at least 1
// and position stays below frames; the mixing loop relies on all three. The size and format are
// fixed at creation; the rest changes under gMixMutex.
struct SysSoundBuffer {
    SysSoundDevice* device = nullptr;
    SysWaveFormat format;
    uint32_t blockAlign = 0;
    uint32_t frames = 0;
    std::vector<uint8_t> data;
    uint32_t frequency = 0;
    uint64_t step = 0;  ///< source frames per output frame, 32.32 fixed point
    uint32_t position = 0;  ///< frame
    uint32_t fraction = 0;  ///< of a frame, 0.32 fixed point
    bool playing = false;
    bool looping = false;
    bool lost = false;
    int32_t volume = kSysVolumeMax;
    int32_t pan = 0;
    int32_t gainLeft = 0;  ///< 16.16 fixed point
    int32_t gainRight = 0;
    bool locked = false;
    uint32_t lockOffset = 0;
    // The mixer's own copy of the pieces handed out; sysSoundUnlock checks and copies by it, not
    // by the caller's struct.
    SysSoundLock lock;
    std::vector<uint8_t> shadow;  ///< what a lock hands out
};

namespace {

constexpr int32_t kUnityGain = 65536;
constexpr uint32_t kMixChunkFrames = 1024;
constexpr uint32_t kMsPerSecond = 1000;

// The audio device's thread may still call the mixer while the exit handlers run, so the
// state it reads is never destroyed.
std::mutex& gMixMutex = *new std::mutex;
std::vector<SysSoundBuffer*>& gBuffers = *new std::vector<SysSoundBuffer*>;  // in creation order

std::mutex gDeviceMutex;  // device objects; never held together with gMixMutex
int gDeviceObjects = 0;
bool gNoDevice = false;
bool gDeviceOpened = false;

// The capture and clock state below is guarded by gMixMutex.
bool gCapturing = false;
std::vector<int16_t>& gCaptured = *new std::vector<int16_t>;
uint32_t gClockLast = 0;
uint64_t gClockRemainder = 0;  ///< frames x 1000 not yet mixed

/** 16.16 gain of an attenuation in hundredths of a decibel; the minimum is silence. */
int32_t gainOf(int32_t centibels) {
    if (centibels <= kSysVolumeMin) return 0;
    if (centibels >= 0) return kUnityGain;
    // Dividing by 2000 turns hundredths of a decibel into the exponent of an amplitude ratio: -600
    // gives 10^-0.3, a gain of 32846 or about half.
    return int32_t(std::lround(kUnityGain * std::pow(10.0, centibels / 2000.0)));
}

// Pan only ever weakens the far side. Volume -600 with pan 1000 gives left gainOf(-1600) = 10387
// and right gainOf(-600) = 32846. Must follow each change of volume or pan.
void updateGains(SysSoundBuffer* b) {
    b->gainLeft = gainOf(b->volume - std::max(b->pan, 0));
    b->gainRight = gainOf(b->volume + std::min(b->pan, 0));
}

// An 11025 Hz sound at the 22050 Hz output steps half a frame, 1 << 31. Must follow each change of
// frequency.
void updateStep(SysSoundBuffer* b) { b->step = (uint64_t(b->frequency) << 32) / kSysAudioRate; }

/** One sample of a channel of a frame, as signed 16-bit. */
template <int Bits>
int32_t sampleAt(const uint8_t* data, uint32_t index) {
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        return (int32_t(data[index]) - 128) << 8;
    } else {
        int16_t v;
        // memcpy reads the two bytes without asking for an aligned address.
        std::memcpy(&v, data + 2 * size_t(index), 2);
        return v;
    }
}

/** Adds the buffer's next frames to the accumulator (interleaved stereo), linearly
 *  interpolated between source frames. */
template <int Channels, int Bits>
void mixBuffer(SysSoundBuffer* b, int32_t* acc, uint32_t frames) {
    // The caller holds gMixMutex and has checked that the buffer is playing and not lost. Position
    // and fraction are worked on as local copies and stored back at the end, so the next block
    // goes on exactly where this one stopped.
    const uint8_t* data = b->data.data();
    const int64_t gl = b->gainLeft, gr = b->gainRight;
    uint32_t pos = b->position, frac = b->fraction;
    const uint32_t last = b->frames - 1;
    for (uint32_t i = 0; i < frames; ++i) {
        // The last frame blends into frame 0 when looping, which keeps the seam smooth; otherwise
        // it blends with itself, so nothing past the data is read.
        const uint32_t next = pos < last ? pos + 1 : (b->looping ? 0 : pos);
        const int32_t w = int32_t(frac >> 18);  // 14-bit weight keeps the products in 32 bits
        int32_t left, right;
        const int32_t a0 = sampleAt<Bits>(data, pos * Channels), b0 = sampleAt<Bits>(data, next * Channels);
        // Halfway between 1000 and 2000, frac is 0x80000000 and w is 8192, so the sample is 1000 +
        // (1000 * 8192 >> 14) = 1500.
        left = a0 + (((b0 - a0) * w) >> 14);
        if constexpr (Channels == 2) {
            const int32_t a1 = sampleAt<Bits>(data, pos * 2 + 1), b1 = sampleAt<Bits>(data, next * 2 + 1);
            right = a1 + (((b1 - a1) * w) >> 14);
        } else {
            right = left;
        }
        acc[2 * i] += int32_t((left * gl) >> 16);
        acc[2 * i + 1] += int32_t((right * gr) >> 16);
        // The sum is taken in 64 bits: the low half is the new fraction and the high half the
        // whole frames to move on.
        const uint64_t moved = uint64_t(frac) + b->step;
        frac = uint32_t(moved);
        pos += uint32_t(moved >> 32);
        if (pos >= b->frames) {
            // A sound played once stops and rewinds, so the next sysSoundPlay starts it from the
            // beginning. The rest of the block gets nothing from it.
            if (!b->looping) {
                b->playing = false;
                pos = 0;
                frac = 0;
                break;
            }
            // A remainder and not a subtraction, because one step can pass a very short buffer
            // more than once: with 2 frames, position 5 becomes 1.
            pos %= b->frames;
        }
    }
    b->position = pos;
    b->fraction = frac;
}

// Mixes one block of interleaved stereo into out, overwriting it; the caller holds gMixMutex. With
// nothing playing the block is silence.
void mixLocked(int16_t* out, uint32_t frames) {
    // Kept per thread so that its memory is reused from block to block; assign clears the old
    // sums.
    static thread_local std::vector<int32_t> acc;
    acc.assign(size_t(frames) * 2, 0);
    for (SysSoundBuffer* b : gBuffers) {
        if (!b->playing || b->lost) continue;
        const bool stereo = b->format.channels == 2, wide = b->format.bits == 16;
        if (stereo && wide) mixBuffer<2, 16>(b, acc.data(), frames);
        else if (stereo) mixBuffer<2, 8>(b, acc.data(), frames);
        else if (wide) mixBuffer<1, 16>(b, acc.data(), frames);
        else mixBuffer<1, 8>(b, acc.data(), frames);
    }
    // Clamped only after all buffers are summed, so a loud sound and an opposite one can cancel
    // before clipping.
    for (size_t i = 0; i < acc.size(); ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
}

// Admits just the channel and bit combinations that mixLocked has a mixBuffer for.
bool validFormat(const SysWaveFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= kSysFrequencyMin &&
           f.rate <= kSysFrequencyMax;
}

}  // namespace

// All device objects share one audio device, opened for the first and closed with the last. With
// gNoDevice set, objects are still handed out but no audio device is opened. Null means the audio
// device could not be opened.
SysSoundDevice* sysSoundOpen() {
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    if (!gNoDevice && !gDeviceOpened) {
        if (!sysAudioDeviceOpen()) return nullptr;
        gDeviceOpened = true;
    }
    ++gDeviceObjects;
    return new SysSoundDevice;
}

// Also deletes every buffer created on this device, so pointers to them must not be used or
// released afterwards.
void sysSoundClose(SysSoundDevice* device) {
    if (!device) return;
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    {
        // The inner scope gives this lock back before sysAudioDeviceClose, so an audio callback
        // waiting for it can finish its block.
        std::lock_guard<std::mutex> mix(gMixMutex);
        // The stable form keeps the remaining buffers in creation order.
        auto kept = std::stable_partition(gBuffers.begin(), gBuffers.end(),
                                          [device](const SysSoundBuffer* b) { return b->device != device; });
        for (auto it = kept; it != gBuffers.end(); ++it) delete *it;
        gBuffers.erase(kept, gBuffers.end());
    }
    delete device;
    if (--gDeviceObjects == 0 && gDeviceOpened) {
        sysAudioDeviceClose();
        gDeviceOpened = false;
    }
}

SysSoundBuffer* sysSoundCreateBuffer(SysSoundDevice* device, const SysWaveFormat& format, uint32_t bytes) {
    if (!device || !validFormat(format) || bytes < kSysSoundMinBytes || bytes > kSysSoundMaxBytes) return nullptr;
    const uint32_t blockAlign = uint32_t(format.channels) * format.bits / 8;
    // A partial frame at the end is cut off: 4001 bytes of 16-bit stereo make 1000 frames of 4
    // bytes.
    const uint32_t frames = bytes / blockAlign;
    if (frames == 0) return nullptr;
    auto* b = new SysSoundBuffer;
    b->device = device;
    b->format = format;
    b->blockAlign = blockAlign;
    b->frames = frames;
    // Starts as silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
    b->data.assign(size_t(frames) * blockAlign, format.bits == 8 ? 0x80 : 0);
    b->frequency = format.rate;
    updateStep(b);
    updateGains(b);
    // The buffer is fully set up before it joins the list, since the callback may mix from the
    // list as soon as the lock is free.
    std::lock_guard<std::mutex> lock(gMixMutex);
    gBuffers.push_back(b);
    return b;
}

// Unlisting and deleting happen under one lock, so the mixer never meets a deleted buffer.
void sysSoundRelease(SysSoundBuffer* buffer) {
    if (!buffer) return;
    std::lock_guard<std::mutex> lock(gMixMutex);
    gBuffers.erase(std::remove(gBuffers.begin(), gBuffers.end(), buffer), gBuffers.end());
    delete buffer;
}

uint32_t sysSoundBufferBytes(const SysSoundBuffer* buffer) { return buffer ? uint32_t(buffer->data.size()) : 0; }

SysWaveFormat sysSoundBufferFormat(const SysSoundBuffer* buffer) { return buffer ? buffer->format : SysWaveFormat{}; }

// Hands out a copy in shadow, so the mixer goes on playing the old data until sysSoundUnlock. A
// buffer takes one lock at a time; the pointers are good until it is unlocked or released.
bool sysSoundLock(SysSoundBuffer* b, uint32_t offset, uint32_t bytes, SysSoundLock* lock) {
    if (!b || !lock) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    const uint32_t size = uint32_t(b->data.size());
    if (b->lost || b->locked || bytes == 0 || bytes > size || offset >= size) return false;
    // A range past the end wraps to the start: 300 bytes at offset 900 of a 1000-byte buffer give
    // parts of 100 and 200.
    const uint32_t first = std::min(bytes, size - offset), second = bytes - first;
    if (b->shadow.size() < bytes) b->shadow.resize(bytes);  // grows once, to the largest lock
    std::memcpy(b->shadow.data(), b->data.data() + offset, first);
    if (second) std::memcpy(b->shadow.data() + first, b->data.data(), second);
    b->lock = {b->shadow.data(), first, second ? b->shadow.data() + first : nullptr, second};
    b->lockOffset = offset;
    b->locked = true;
    *lock = b->lock;
    return true;
}

// Copies back only the bytes reported as written; the rest of the range keeps its old sound.
// Counts larger than the parts are refused and leave the buffer locked, so the call can be
// repeated.
bool sysSoundUnlock(SysSoundBuffer* b, uint32_t written1, uint32_t written2) {
    if (!b) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    if (!b->locked || written1 > b->lock.bytes1 || written2 > b->lock.bytes2) return false;
    b->locked = false;
    if (b->lost) return false;  // the memory went while it was locked
    std::memcpy(b->data.data() + b->lockOffset, b->lock.part1, written1);
    if (written2) std::memcpy(b->data.data(), b->lock.part2, written2);
    return true;
}

// Leaves the position alone, so a stopped sound resumes where it was and a playing one only
// changes its looping.
bool sysSoundPlay(SysSoundBuffer* b, bool looping) {
    if (!b) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    if (b->lost) return false;
    b->playing = true;
    b->looping = looping;
    return true;
}

bool sysSoundStop(SysSoundBuffer* b) {
    if (!b) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    b->playing = false;
    return true;
}

bool sysSoundGetPosition(const SysSoundBuffer* b, uint32_t* play, uint32_t* write) {
    if (!b) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    // The play and write positions are the same, a byte offset at the start of the current frame.
    const uint32_t at = b->position * b->blockAlign;
    if (play) *play = at;
    if (write) *write = at;
    return true;
}

bool sysSoundSetPosition(SysSoundBuffer* b, uint32_t play) {
    if (!b) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    if (play >= b->data.size()) return false;
    // Rounds down to a whole frame: byte 7 of 16-bit stereo is frame 1.
    b->position = play / b->blockAlign;
    b->fraction = 0;
    return true;
}

uint32_t sysSoundStatus(const SysSoundBuffer* b) {
    if (!b) return 0;
    std::lock_guard<std::mutex> guard(gMixMutex);
    // Lost hides the other flags.
    if (b->lost) return kSysSoundLost;
    if (!b->playing) return 0;
    return kSysSoundPlaying | (b->looping ? uint32_t(kSysSoundLooping) : 0u);
}

// The old sound does not come back: the buffer returns silent, stopped and rewound, for the caller
// to fill and play again. A buffer that was not lost is left as it is.
bool sysSoundRestore(SysSoundBuffer* b) {
    if (!b) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    if (b->lost) {
        b->lost = false;
        std::fill(b->data.begin(), b->data.end(), b->format.bits == 8 ? 0x80 : 0);
        b->position = b->fraction = 0;
    }
    return true;
}

bool sysSoundSetVolume(SysSoundBuffer* b, int32_t volume) {
    if (!b || volume < kSysVolumeMin || volume > kSysVolumeMax) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    b->volume = volume;
    updateGains(b);
    return true;
}

int32_t sysSoundGetVolume(const SysSoundBuffer* b) {
    if (!b) return kSysVolumeMin;
    std::lock_guard<std::mutex> guard(gMixMutex);
    return b->volume;
}

bool sysSoundSetPan(SysSoundBuffer* b, int32_t pan) {
    if (!b || pan < kSysPanLeft || pan > kSysPanRight) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    b->pan = pan;
    updateGains(b);
    return true;
}

int32_t sysSoundGetPan(const SysSoundBuffer* b) {
    if (!b) return 0;
    std::lock_guard<std::mutex> guard(gMixMutex);
    return b->pan;
}

bool sysSoundSetFrequency(SysSoundBuffer* b, uint32_t hertz) {
    if (!b) return false;
    if (hertz != kSysFrequencyOriginal && (hertz < kSysFrequencyMin || hertz > kSysFrequencyMax)) return false;
    std::lock_guard<std::mutex> guard(gMixMutex);
    // Only the step changes, so a playing sound shifts pitch without a jump in position.
    b->frequency = hertz == kSysFrequencyOriginal ? b->format.rate : hertz;
    updateStep(b);
    return true;
}

uint32_t sysSoundGetFrequency(const SysSoundBuffer* b) {
    if (!b) return 0;
    std::lock_guard<std::mutex> guard(gMixMutex);
    return b->frequency;
}

// From here the mixer skips the buffer, and locking or playing it fails until sysSoundRestore.
void sysSoundMarkLost(SysSoundBuffer* b) {
    if (!b) return;
    std::lock_guard<std::mutex> guard(gMixMutex);
    b->lost = true;
    b->playing = false;
}

void sysAudioUseNoDevice(bool on) {
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    gNoDevice = on;
}

void sysAudioMix(int16_t* out, uint32_t frames) {
    if (!out) return;
    std::lock_guard<std::mutex> guard(gMixMutex);
    mixLocked(out, frames);
}

// Moves playback on by the clock instead of by the audio callback. The mixed sound is thrown away
// unless capturing; what counts is that positions advance and sounds end on time. A call with
// reset sets the starting time.
void sysAudioFollowClock(uint32_t now, bool reset) {
    std::lock_guard<std::mutex> guard(gMixMutex);
    if (reset) {
        gClockLast = now;
        gClockRemainder = 0;
        return;
    }
    // The unsigned difference stays right when the 32-bit clock wraps. The remainder keeps the
    // rate exact: 1 ms owes 22050, which is 22 frames with 50 carried over.
    const uint64_t owed = uint64_t(now - gClockLast) * kSysAudioRate + gClockRemainder;
    gClockLast = now;
    gClockRemainder = owed % kMsPerSecond;
    uint64_t frames = owed / kMsPerSecond;
    const bool anyPlaying = std::any_of(gBuffers.begin(), gBuffers.end(), [](const SysSoundBuffer* b) {
        return b->playing && !b->lost;
    });
    // Comes after the clock is updated, so silent time is not owed to a sound started later.
    if (!anyPlaying && !gCapturing) return;
    std::vector<int16_t> block(size_t(kMixChunkFrames) * kSysAudioChannels);
    // Works in chunks to bound the block's size: 100 ms is 2205 frames, mixed as 1024, 1024 and
    // 157.
    while (frames > 0) {
        const uint32_t n = uint32_t(std::min<uint64_t>(frames, kMixChunkFrames));
        mixLocked(block.data(), n);
        if (gCapturing) gCaptured.insert(gCaptured.end(), block.begin(), block.begin() + size_t(n) * kSysAudioChannels);
        frames -= n;
    }
}

void sysAudioCaptureStart() {
    std::lock_guard<std::mutex> guard(gMixMutex);
    gCapturing = true;
    gCaptured.clear();
}

std::vector<int16_t> sysAudioCaptureTake() {
    std::lock_guard<std::mutex> guard(gMixMutex);
    std::vector<int16_t> taken;
    // The swap empties gCaptured while capturing goes on, so each take returns only what was mixed
    // since the last one.
    taken.swap(gCaptured);
    return taken;
}

void sysAudioCaptureStop() {
    std::lock_guard<std::mutex> guard(gMixMutex);
    gCapturing = false;
    gCaptured.clear();
}
