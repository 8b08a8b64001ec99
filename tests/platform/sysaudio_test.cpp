// The mixer and its buffers, pulled without an audio device (and once on SDL's dummy
// driver), and the periodic timers on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sysaudio.h"
#include "platform/systime.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Rounds to the nearest step. The amplitude must fit an int16_t, as nothing limits the product
// before the cast.
std::vector<int16_t> sine(double hz, uint32_t rate, uint32_t frames, double amplitude) {
    std::vector<int16_t> s(frames);
    for (uint32_t i = 0; i < frames; ++i) s[i] = int16_t(std::lround(amplitude * std::sin(kTwoPi * hz * i / rate)));
    return s;
}

/** One side (0 left, 1 right) of interleaved stereo. */
std::vector<int16_t> side(const std::vector<int16_t>& stereo, int which) {
    std::vector<int16_t> s(stereo.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = stereo[2 * i + size_t(which)];
    return s;
}

/** Frequency from the rising zero crossings over the samples at the output rate. */
double frequencyOf(const std::vector<int16_t>& s) {
    // A crossing is a negative sample followed by one at or above zero. The start of a tone has no
    // sample before it, so one second of 440 Hz counts 439.
    int rising = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++rising;
    return rising * double(kSysAudioRate) / double(s.size());
}

double rmsOf(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return std::sqrt(sum / double(s.size()));
}

// Fixture for the tests that pull samples by hand: it opens a sound device with no audio output
// behind it, so the mixer moves only when a test asks for frames or advances the virtual clock.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the open, which would otherwise go to an audio driver.
        sysAudioUseNoDevice(true);
        device = sysSoundOpen();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        // Closing the device takes its buffers with it, which is why many tests release none. This
        // also runs when the open in SetUp failed, and then passes null.
        sysSoundClose(device);
        sysAudioCaptureStop();
        sysAudioUseNoDevice(false);  // as a fresh program has it: the device tests open one
        // Repeated here because a test that stops at a failed ASSERT never reaches its own reset,
        // and the next test would inherit a virtual clock.
        sysClockSetVirtual(false);
    }

    // Makes a 16-bit buffer just large enough for the samples and fills it. The lock starts at 0
    // and spans the whole buffer, so it comes back as one region and the second is unlocked with 0
    // bytes. Stereo samples are passed interleaved.
    SysSoundBuffer* buffer(const std::vector<int16_t>& samples, uint32_t rate = kSysAudioRate, uint16_t channels = 1) {
        SysSoundBuffer* b = sysSoundCreateBuffer(device, {channels, rate, 16}, uint32_t(samples.size() * 2));
        SysSoundLock lock;
        EXPECT_TRUE(sysSoundLock(b, 0, sysSoundBufferBytes(b), &lock));
        std::memcpy(lock.part1, samples.data(), lock.bytes1);
        EXPECT_TRUE(sysSoundUnlock(b, lock.bytes1, 0));
        return b;
    }
    // Mixes the next frames into interleaved stereo, two samples a frame. Play positions advance
    // with each call, so consecutive pulls continue the sound where the last one ended.
    std::vector<int16_t> pull(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        sysAudioMix(out.data(), frames);
        return out;
    }

    SysSoundDevice* device = nullptr;
};

// Volume and pan are in hundredths of a decibel: -600 gives 10^(-600/2000) = 0.501, and a pan of
// 2000 gives 10^(-2000/2000) = 0.1 on the side it moves away from, leaving the other at full
// level.
struct ToneCase {
    const char* name;
    uint32_t rate;
    uint32_t frequency;  ///< playback rate set, 0 keeps the buffer's own
    int32_t volume;
    int32_t pan;
    double wantHz;
    double wantLeft;  ///< output RMS over source RMS, per side
    double wantRight;
};

TEST_F(Mixer, TonesKeepPitchAndLevelByVolumePanAndRate) {
    const ToneCase cases[] = {
        {"unity", 22050, 0, 0, 0, 440, 1.0, 1.0},
        {"minus 6 dB", 22050, 0, -600, 0, 440, 0.501, 0.501},
        {"pan right 2000", 22050, 0, 0, 2000, 440, 0.1, 1.0},
        {"pan left 2000", 22050, 0, 0, -2000, 440, 1.0, 0.1},
        {"half rate keeps pitch", 11025, 0, 0, 0, 440, 1.0, 1.0},
        {"half rate at twice the frequency", 11025, 22050, 0, 0, 880, 1.0, 1.0},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A second of 440 Hz holds whole cycles, so the loop joins without a jump. The last case
        // needs that: 11025 frames played at 22050 last half a second and wrap within the pull.
        const std::vector<int16_t> tone = sine(440, c.rate, c.rate, 10000);  // one second, looped
        SysSoundBuffer* b = buffer(tone, c.rate);
        ASSERT_TRUE(sysSoundSetVolume(b, c.volume));
        ASSERT_TRUE(sysSoundSetPan(b, c.pan));
        ASSERT_TRUE(sysSoundSetFrequency(b, c.frequency));
        ASSERT_TRUE(sysSoundPlay(b, true));
        const std::vector<int16_t> out = pull(kSysAudioRate);
        const double source = rmsOf(tone);
        // Pulling one second makes the crossing count a frequency in Hz; the margin of 2 takes in
        // the crossing missed at the start.
        EXPECT_NEAR(frequencyOf(side(out, 0)), c.wantHz, 2.0);
        EXPECT_NEAR(rmsOf(side(out, 0)) / source, c.wantLeft, 0.01);
        EXPECT_NEAR(rmsOf(side(out, 1)) / source, c.wantRight, 0.01);
        // The loop would otherwise go on sounding under the next case.
        sysSoundRelease(b);
    }
}

TEST_F(Mixer, AtItsOwnRateAndFullVolumeASoundPassesBitForBit) {
    const std::vector<int16_t> noise = [] {
        std::vector<int16_t> s(5000);
        uint32_t x = 1;
        // The comma makes x step first, then its upper 16 bits become the sample. Unsigned
        // overflow wraps and the seed is fixed, so each run gets the same noise, beginning with
        // 15496.
        for (int16_t& v : s) x = x * 1664525u + 1013904223u, v = int16_t(x >> 16);
        return s;
    }();
    SysSoundBuffer* b = buffer(noise);
    sysSoundPlay(b, false);
    const std::vector<int16_t> out = pull(5000);
    // Noise leaves interpolation, gain or rounding nowhere to hide: one changed bit fails the
    // comparison. A mono buffer must reach both sides equally.
    EXPECT_EQ(side(out, 0), noise);
    EXPECT_EQ(side(out, 1), noise);
}

struct SumCase {
    int16_t a, b, want;
};

TEST_F(Mixer, BuffersMixToTheirSumAndSaturate) {
    // The last two sums, 40000 and -39000, leave the 16-bit range and must stop at its ends;
    // wrapping would turn 40000 into -25536.
    const SumCase cases[] = {{10000, 12000, 22000}, {-5000, 3000, -2000}, {20000, 20000, 32767}, {-30000, -9000, -32768}};
    for (const SumCase& c : cases) {
        SysSoundBuffer* first = buffer(std::vector<int16_t>(100, c.a));
        SysSoundBuffer* second = buffer(std::vector<int16_t>(100, c.b));
        sysSoundPlay(first, true);
        sysSoundPlay(second, true);
        const std::vector<int16_t> out = pull(50);
        // Fifty frames are 100 samples, so these are the left side of the first frame and the
        // right side of the last.
        EXPECT_EQ(out[0], c.want);
        EXPECT_EQ(out[99], c.want);
        sysSoundRelease(first);
        sysSoundRelease(second);
    }
}

TEST_F(Mixer, EightBitAndStereoBuffersPlayTheirSamples) {
    SysSoundBuffer* eight = sysSoundCreateBuffer(device, {1, kSysAudioRate, 8}, 4);
    SysSoundLock lock;
    ASSERT_TRUE(sysSoundLock(eight, 0, 4, &lock));
    // Eight-bit samples are unsigned with silence at 0x80, and scale by 256: 0xC0 gives (192 -
    // 128) * 256 = 16384, and 0xFF gives 127 * 256 = 32512.
    const uint8_t bytes[] = {0x80, 0xC0, 0x40, 0xFF};
    std::memcpy(lock.part1, bytes, 4);
    sysSoundUnlock(eight, 4, 0);
    sysSoundPlay(eight, false);
    std::vector<int16_t> out = pull(4);
    EXPECT_EQ(side(out, 0), (std::vector<int16_t>{0, 16384, -16384, 32512}));
    sysSoundRelease(eight);

    SysSoundBuffer* stereo = buffer({100, -200, 300, -400}, kSysAudioRate, 2);
    sysSoundPlay(stereo, false);
    out = pull(3);
    // The buffer holds two frames, so the third one pulled is silence.
    EXPECT_EQ(out, (std::vector<int16_t>{100, -200, 300, -400, 0, 0}));
}

TEST_F(Mixer, ANonLoopingBufferStopsAtItsEndAndALoopingOneWraps) {
    SysSoundBuffer* once = buffer(std::vector<int16_t>(100, 1000));
    SysSoundBuffer* looped = buffer(std::vector<int16_t>(100, 7));
    sysSoundPlay(once, false);
    sysSoundPlay(looped, true);
    EXPECT_EQ(sysSoundStatus(once), kSysSoundPlaying);
    EXPECT_EQ(sysSoundStatus(looped), kSysSoundPlaying | kSysSoundLooping);
    const std::vector<int16_t> out = pull(150);
    // Index 2 * n is the left sample of frame n. Frame 99 is the last with both sounds, 1000 + 7;
    // from frame 100 the loop plays alone.
    EXPECT_EQ(out[2 * 99], 1007);
    EXPECT_EQ(out[2 * 100], 7);
    EXPECT_EQ(out[2 * 149], 7);
    EXPECT_EQ(sysSoundStatus(once), 0u);
    // Starting from 1 shows that the zero below was really written.
    uint32_t play = 1, write = 1;
    ASSERT_TRUE(sysSoundGetPosition(once, &play, &write));
    EXPECT_EQ(play, 0u);
    ASSERT_TRUE(sysSoundGetPosition(looped, &play, &write));
    // Positions are in bytes: 150 frames pulled from a loop of 100 leave it at frame 50, two bytes
    // each.
    EXPECT_EQ(play, 50u * 2);
    EXPECT_EQ(write, play);
}

TEST_F(Mixer, StopKeepsThePositionAndSetPositionMovesIt) {
    std::vector<int16_t> ramp(100);
    // Each sample equals its frame number, so the value heard tells the play position.
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = int16_t(i);
    SysSoundBuffer* b = buffer(ramp);
    sysSoundPlay(b, false);
    pull(10);
    sysSoundStop(b);
    EXPECT_EQ(pull(5)[0], 0) << "a stopped buffer is silent";
    sysSoundPlay(b, false);
    // Ten frames were heard before the stop. The five pulled while stopped must not count, and
    // playing again must not rewind.
    EXPECT_EQ(pull(1)[0], 10);
    ASSERT_TRUE(sysSoundSetPosition(b, 81));  // taken down to frame 40
    EXPECT_EQ(pull(1)[0], 40);
    // 200 is the size in bytes, the first position past the end.
    EXPECT_FALSE(sysSoundSetPosition(b, 200));
}

TEST_F(Mixer, ALockAcrossTheEndGivesTwoRegionsAndAppearsWhole) {
    SysSoundBuffer* b = sysSoundCreateBuffer(device, {1, kSysAudioRate, 16}, 21);
    EXPECT_EQ(sysSoundBufferBytes(b), 20u) << "the size is whole frames";
    SysSoundLock lock;
    // Eight bytes from offset 16 of 20 wrap: bytes 16 to 19 are the first region, frames 8 and 9,
    // and bytes 0 to 3 the second, frames 0 and 1.
    ASSERT_TRUE(sysSoundLock(b, 16, 8, &lock));
    EXPECT_EQ(lock.bytes1, 4u);
    EXPECT_EQ(lock.bytes2, 4u);
    ASSERT_NE(lock.part2, nullptr);
    // The copies below still use the pointers of the first lock, so a refused lock has to leave
    // the struct as it was.
    EXPECT_FALSE(sysSoundLock(b, 0, 2, &lock)) << "one lock at a time";
    const int16_t tail[2] = {111, 222}, head[2] = {333, 444};
    std::memcpy(lock.part1, tail, 4);
    std::memcpy(lock.part2, head, 4);
    sysSoundPlay(b, true);
    // Ten frames are one full turn of the loop, so the next pull starts at frame 0 again.
    EXPECT_EQ(pull(10), std::vector<int16_t>(20, 0)) << "nothing shows before the unlock";
    // Six bytes are more than the first region's four. The refusal keeps the lock, since the
    // correct unlock after it succeeds.
    EXPECT_FALSE(sysSoundUnlock(b, 6, 0));
    ASSERT_TRUE(sysSoundUnlock(b, 4, 4));
    const std::vector<int16_t> out = side(pull(10), 0);
    EXPECT_EQ(out, (std::vector<int16_t>{333, 444, 0, 0, 0, 0, 0, 0, 111, 222}));
    EXPECT_FALSE(sysSoundLock(b, 20, 2, &lock));
    EXPECT_FALSE(sysSoundLock(b, 0, 22, &lock));
    EXPECT_FALSE(sysSoundUnlock(b, 0, 0)) << "no lock held";
}

TEST_F(Mixer, ALostBufferIsSilentRefusesLocksAndPlayUntilRestored) {
    SysSoundBuffer* b = buffer(std::vector<int16_t>(50, 500));
    sysSoundPlay(b, true);
    sysSoundMarkLost(b);
    // Exact equality: losing the buffer also clears the playing and looping flags, so it has to be
    // started again after the restore.
    EXPECT_EQ(sysSoundStatus(b), kSysSoundLost);
    EXPECT_EQ(pull(5)[0], 0);
    SysSoundLock lock;
    EXPECT_FALSE(sysSoundLock(b, 0, 4, &lock));
    EXPECT_FALSE(sysSoundPlay(b, true));
    ASSERT_TRUE(sysSoundRestore(b));
    EXPECT_EQ(sysSoundStatus(b), 0u);
    ASSERT_TRUE(sysSoundPlay(b, true));
    EXPECT_EQ(pull(5)[0], 0) << "restored memory is silence until refilled";
}

TEST_F(Mixer, RefusesFormatsSizesAndValuesOutOfRange) {
    EXPECT_EQ(sysSoundCreateBuffer(device, {3, kSysAudioRate, 16}, 100), nullptr);
    EXPECT_EQ(sysSoundCreateBuffer(device, {1, kSysAudioRate, 12}, 100), nullptr);
    EXPECT_EQ(sysSoundCreateBuffer(device, {1, 50, 16}, 100), nullptr);
    // Three bytes are less than one stereo frame of four, which leaves no whole frame.
    EXPECT_EQ(sysSoundCreateBuffer(device, {2, kSysAudioRate, 16}, 3), nullptr);
    EXPECT_EQ(sysSoundCreateBuffer(nullptr, {1, kSysAudioRate, 16}, 100), nullptr);
    SysSoundBuffer* b = sysSoundCreateBuffer(device, {2, 44100, 16}, 100);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sysSoundGetFrequency(b), 44100u);
    // Full level is 0 and volume only lowers it, so 1 is already too high.
    EXPECT_FALSE(sysSoundSetVolume(b, 1));
    EXPECT_FALSE(sysSoundSetPan(b, -10001));
    EXPECT_FALSE(sysSoundSetFrequency(b, 99));
    EXPECT_TRUE(sysSoundSetFrequency(b, 100000));
    EXPECT_TRUE(sysSoundSetFrequency(b, kSysFrequencyOriginal));
    EXPECT_EQ(sysSoundGetFrequency(b), 44100u);
}

TEST_F(Mixer, TheVirtualClockDrivesTheMixerAndTheTimers) {
    sysClockSetVirtual(true, 1000);
    sysAudioCaptureStart();
    SysSoundBuffer* b = buffer(std::vector<int16_t>(22050, 3));
    sysSoundPlay(b, false);
    // The timer callback is a lambda without captures, as a plain function pointer requires, so it
    // reaches its results through statics. They outlive the test and are cleared in case it is
    // repeated in one process.
    static std::vector<uint32_t> fired;
    static std::vector<uint32_t> positions;
    fired.clear();
    positions.clear();
    static SysSoundBuffer* watched = b;
    // The initialiser above runs just once per process; this assignment points a repeated run at
    // its own buffer.
    watched = b;
    const int id = sysTimerStart(50, [](void*) {
        fired.push_back(sysTicks());
        uint32_t play = 0;
        sysSoundGetPosition(watched, &play, nullptr);
        positions.push_back(play / 2);
    }, nullptr);
    ASSERT_GT(id, 0);
    sysClockAdvance(120);
    EXPECT_EQ(fired, (std::vector<uint32_t>{1050, 1100}));
    // At 22050 Hz, 50 ms are 1102.5 frames, cut to 1102, and 100 ms are 2205. The half frame is
    // carried over; dropping it would give 2204.
    EXPECT_EQ(positions, (std::vector<uint32_t>{1102, 2205})) << "the mixer has reached each moment";
    // On the virtual clock a sleep advances the time itself, here from 1120 to 1150, and so fires
    // the timer due then.
    sysSleep(30);
    EXPECT_EQ(fired.back(), 1150u);
    EXPECT_EQ(sysAudioCaptureTake().size(), size_t(3307) * 2) << "150 ms of frames";
    sysTimerStop(id);
    sysClockAdvance(100);
    EXPECT_EQ(fired.size(), 3u) << "a stopped timer stays quiet";
    sysClockSetVirtual(false);
}

TEST(AudioDevice, OpensOnTheDummyDriverAndFollowsTheVirtualClockThere) {
    sysClockSetVirtual(true, 0);
    SysSoundDevice* first = sysSoundOpen();
    ASSERT_NE(first, nullptr) << "SDL's dummy audio driver";
    EXPECT_TRUE(sysAudioHasDevice());
    SysSoundDevice* movie = sysSoundOpen();  // a second device object feeds the same output
    ASSERT_NE(movie, nullptr);
    SysSoundBuffer* b = sysSoundCreateBuffer(movie, {1, kSysAudioRate, 16}, 2000);
    sysSoundPlay(b, true);
    sysSleep(0);
    uint32_t play = 1;
    sysSoundGetPosition(b, &play, nullptr);
    EXPECT_EQ(play, 0u) << "the device does not move buffers while the clock is virtual";
    sysClockAdvance(10);
    sysSoundGetPosition(b, &play, nullptr);
    // 10 ms are 220.5 frames, cut to 220, at two bytes each.
    EXPECT_EQ(play, 220u * 2);
    sysSoundClose(movie);  // and its buffer with it
    // The audio output is shared and stays open until the last sound device is closed.
    EXPECT_TRUE(sysAudioHasDevice());
    sysSoundClose(first);
    EXPECT_FALSE(sysAudioHasDevice());
    sysClockSetVirtual(false);
}

TEST(AudioDevice, WithoutADriverNoDeviceOpens) {
    // The driver named by the environment, put back afterwards for the tests that follow.
    const char* kept = std::getenv("SDL_AUDIODRIVER");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string driver = kept ? kept : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SysSoundDevice* device = sysSoundOpen();
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(sysAudioHasDevice());
    sysSoundClose(device);
    if (kept) {
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    } else {
        // Unset and empty are different states, so a variable that did not exist is removed again.
        unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
