// Stored and streamed samples on the mixer without a device, on the virtual clock: loop
// parts, short and long streams, lost buffers, stopping during a refill, levels.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "media/soundsample.h"
#include "platform/systime.h"
#include "tests/media/soundkit.h"

namespace {

// The stored sounds are opened by these ids and the streams by their file names; 2703 stays
// unregistered for the missing-sound case.
constexpr int kLoopedSound = 2700;  // unit sound ids
constexpr int kPlainSound = 2701;
constexpr int kHalfRateSound = 2702;
constexpr int kShortTrack = 3194;
constexpr int kLongTrack = 3195;
constexpr int kCue = 3212;

/** Intro 100 frames of 1000, loop part 300 frames of 200, tail 100 frames of 5000. */
std::vector<int16_t> loopedSamples() {
    // Each part has its own level, so a mixed frame tells which parts sound: 1200 is intro plus
    // loop part, 200 the loop part alone, and 5000 would be the tail.
    std::vector<int16_t> s = ConstantSamples(100, 1000);
    const auto body = ConstantSamples(300, 200), tail = ConstantSamples(100, 5000);
    s.insert(s.end(), body.begin(), body.end());
    s.insert(s.end(), tail.begin(), tail.end());
    return s;
}

// 66927 frames, about 3.04 s or two and a half stream buffers of 26460 frames, so playing it needs
// refills. Noise reveals a dropped, repeated or swapped block, which a constant level would hide.
const std::vector<int16_t> kLongPcm = NoiseSamples(3 * 22050 + 777, 42);

class Samples : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestSoundOutput();
        // 100 and 400 bound the loop part in frames, the end excluded: frames 0 to 99 are the
        // intro and 100 to 399 repeat.
        kit.addSound(kLoopedSound, loopedSamples(), 22050, 1, true, 100, 400);
        kit.addSound(kPlainSound, ConstantSamples(50, 3000));
        kit.addSound(kHalfRateSound, ConstantSamples(50, 3000), 11025);
        kit.addStream(kShortTrack, "short.acm", ConstantSamples(11025, 1500));  // half a second
        kit.addStream(kLongTrack, "long.acm", kLongPcm);
        kit.addStream(kCue, "cue.acm", ConstantSamples(22050, 800));
        ASSERT_TRUE(kit.open());
    }
    void TearDown() override {
        ReleaseSoundOutput();
        sysClockSetVirtual(false);
    }
    // Asks the mixer for frames directly instead of advancing the clock. The output interleaves
    // left and right, hence two samples a frame; the result has one per frame.
    std::vector<int16_t> pullLeft(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        sysAudioMix(out.data(), frames);
        return LeftSide(out);
    }
    SoundKit kit;
};

TEST_F(Samples, ALoopedSoundPlaysItsIntroOnceBesideTheLoopingPartAndNeverItsTail) {
    SoundSample s(kLoopedSound, 0, false, false);
    ASSERT_NE(s.buffer, nullptr);
    ASSERT_NE(s.introBuffer, nullptr);
    EXPECT_EQ(s.loop, 1) << "a sound with loop points loops whatever the caller asked";
    // 16-bit samples: 100 intro frames make 200 bytes and 300 loop frames 600. The tail's 100
    // frames are in neither buffer.
    EXPECT_EQ(sysSoundBufferBytes(s.introBuffer), 200u);
    EXPECT_EQ(sysSoundBufferBytes(s.buffer), 600u);
    s.play();
    const std::vector<int16_t> out = pullLeft(1000);
    EXPECT_EQ(out[0], 1200) << "intro and loop part start together";
    EXPECT_EQ(out[99], 1200);
    // 1000 frames run through the 300-frame loop part three times and 100 frames into a fourth, so
    // a loop end set too late would show up as 5000.
    for (size_t i = 100; i < out.size(); ++i) ASSERT_EQ(out[i], 200) << "frame " << i;
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(Samples, SkipIntroPlaysOnlyTheLoopPart) {
    SoundSample s(kLoopedSound, 0, false, true);
    ASSERT_NE(s.buffer, nullptr);
    EXPECT_EQ(s.introBuffer, nullptr);
    s.play();
    EXPECT_EQ(pullLeft(700), ConstantSamples(700, 200));
}

TEST_F(Samples, AStoredSoundWithoutLoopPlaysOnceAndAMissingOneHasNoBuffer) {
    SoundSample s(kPlainSound, 2, false, false);
    ASSERT_NE(s.buffer, nullptr);
    s.play();
    // Ten frames more than the sound has, so the mixer passes its end: frame 49 is the last of the
    // sound and frame 50 is silence.
    const std::vector<int16_t> out = pullLeft(60);
    EXPECT_EQ(out[49], 3000);
    EXPECT_EQ(out[50], 0);
    EXPECT_FALSE(s.isPlaying());
    SoundSample missing(2703, 2, false, false);
    EXPECT_EQ(missing.buffer, nullptr);
    missing.play();  // does nothing
    EXPECT_FALSE(missing.isPlaying());
}

TEST_F(Samples, VolumePanAndFrequencyMapOntoTheOutput) {
    SoundSample s(kHalfRateSound, 2, true, false);
    s.setVolume(0);
    EXPECT_EQ(sysSoundGetVolume(s.buffer), -2000) << "volume 0 stays audible at -20 dB";
    s.setPan(75);
    EXPECT_EQ(sysSoundGetPan(s.buffer), 1000);
    // A percentage of the sound's own rate: 11025 x 200 / 100 = 22050. The return to 100 shows
    // that it is not applied to the current rate, which would leave 22050.
    s.setFrequency(200);
    EXPECT_EQ(sysSoundGetFrequency(s.buffer), 22050u);
    s.setFrequency(100);
    EXPECT_EQ(sysSoundGetFrequency(s.buffer), 11025u) << "the percentage scales the sound's own rate";
    // Middle pan and full volume again, so that the left side carries the sample's level
    // unchanged.
    s.setPan(50);
    s.setVolume(100);
    s.play();
    EXPECT_EQ(pullLeft(10)[5], 3000);
}

// The track's 11025 frames are 22050 bytes, less than the buffer's 52920, so the fill made on
// opening takes all of it and later refills have no data to add.
TEST_F(Samples, AStreamShorterThanItsBufferEndsOnceItHasPlayed) {
    SoundSample s("short.acm", kSoundTypeMusic, false);
    ASSERT_NE(s.buffer, nullptr);
    EXPECT_EQ(gMusicStream.bufferBytes, 52920u) << "1.2 s of 22050 Hz mono";
    EXPECT_EQ(gMusicStream.endOfData, 1) << "the first fill already reached the end";
    EXPECT_EQ(gMusicStream.remaining, 22050u);
    s.play();
    EXPECT_NE(s.timerId, 0);
    // The data lasts 500 ms: after 450 ms the stream must still count as running, after 600 ms the
    // timer must have seen its end.
    sysClockAdvance(450);
    EXPECT_EQ(gMusicStream.ended, 0);
    sysClockAdvance(150);
    EXPECT_EQ(gMusicStream.ended, 1);
    const std::vector<int16_t> heard = LeftSide(sysAudioCaptureTake());
    EXPECT_EQ(heard[11024], 1500);
    EXPECT_EQ(heard[11025], 0) << "silence follows the data";
    s.stop();
    EXPECT_FALSE(gMusicStream.decoder.isOpen());
    EXPECT_EQ(s.timerId, 0);
}

TEST_F(Samples, ALongStreamIsHeardAsItsDecodedPcmBitForBit) {
    SoundSample s("long.acm", kSoundTypeMusic, false);
    ASSERT_NE(s.buffer, nullptr);
    s.play();
    // The track needs a little over 3 s; 90 ticks of 50 ms, 4.5 s, bound the loop should the end
    // not be reported.
    for (int tick = 0; tick < 90 && !gMusicStream.ended; ++tick) sysClockAdvance(50);
    EXPECT_EQ(gMusicStream.ended, 1);
    const std::vector<int16_t> heard = LeftSide(sysAudioCaptureTake());
    ASSERT_GE(heard.size(), kLongPcm.size());
    EXPECT_TRUE(std::equal(kLongPcm.begin(), kLongPcm.end(), heard.begin())) << "every sample in order";
    EXPECT_EQ(heard[kLongPcm.size()], 0);
}

TEST_F(Samples, ALostStreamBufferIsRestoredRefilledWholeAndPlaysOn) {
    SoundSample s("long.acm", kSoundTypeMusic, false);
    s.play();
    sysClockAdvance(200);
    // Of 133854 bytes the first fill takes 52920, and 200 ms of play use up 8820 more, so over a
    // whole buffer is still undecoded and the refill below can be compared exactly.
    const uint32_t before = gMusicStream.decoder.bytesLeft;
    sysSoundMarkLost(s.buffer);
    EXPECT_FALSE(s.isPlaying());
    sysClockAdvance(50);
    EXPECT_TRUE(s.isPlaying()) << "restored and playing again";
    EXPECT_EQ(before - gMusicStream.decoder.bytesLeft, gMusicStream.bufferBytes) << "a whole buffer refilled";
    // Drops the sound captured so far, so that the last check hears only what plays after the
    // restoration.
    sysAudioCaptureTake();
    sysClockAdvance(100);
    const std::vector<int16_t> heard = LeftSide(sysAudioCaptureTake());
    EXPECT_NE(heard, ConstantSamples(heard.size(), 0));
}

TEST_F(Samples, StoppingAStreamWaitsForARunningRefill) {
    SoundSample s("cue.acm", kSoundTypeCue, false);
    s.play();
    // Set by hand in place of a real refill. stop() has to wait for the flag to clear before it
    // closes the decoder, or a refill could read from a closed one.
    gStreamRefillBusy = 1;  // a refill is running
    const uint32_t start = sysTicks();
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        s.stop();
        done = true;
    });
    while (sysTicks() - start < 300) std::this_thread::yield();  // the stopper's waits move the clock
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(gCueStream.decoder.isOpen());
    // Lets stop() go on. The join comes before the checks so that they see its finished work, with
    // the flag left clear for the next refill.
    gStreamRefillBusy = 0;
    stopper.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(gStreamRefillBusy.load(), 0);
    EXPECT_FALSE(gCueStream.decoder.isOpen());
    EXPECT_EQ(s.buffer, nullptr);
}

TEST_F(Samples, ASecondMusicStreamTakesTheSharedStreamAndTheFirstLeavesItOpen) {
    SoundSample first("short.acm", kSoundTypeMusic, false);
    // Music samples share one stream record, and its buffer field tells which sample it feeds.
    // After this line that is the second one, so stopping the first must not close the decoder.
    SoundSample second("long.acm", kSoundTypeMusic, false);
    ASSERT_NE(second.buffer, nullptr);
    EXPECT_EQ(gMusicStream.buffer, second.buffer);
    EXPECT_EQ(gMusicStream.decoder.totalBytes(), kLongPcm.size() * 2) << "the first one's decoder was closed";
    first.stop();
    EXPECT_TRUE(gMusicStream.decoder.isOpen()) << "it no longer feeds the first";
    EXPECT_EQ(gMusicStream.buffer, second.buffer);
    SoundSample cue("cue.acm", kSoundTypeCue, false);
    EXPECT_EQ(cue.stream, &gCueStream);
    SoundSample none("", kSoundTypeCue, false);
    EXPECT_EQ(none.buffer, nullptr);
    SoundSample absent("absent.acm", kSoundTypeMusic, false);
    EXPECT_EQ(absent.buffer, nullptr);
}

}  // namespace
