// The sound manager on the mixer without a device and on the virtual clock: the request
// queue, channels and voices, the music shuffle and its repeating tracks, cue ducking, and
// positioned unit sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/localrandom.h"
#include "core/resourceids.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "media/soundmanager.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "tests/media/soundkit.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

// The ids index kResourceNameTable when the kit adds the sounds, so each needs an entry there.
constexpr int kShortEffect = 3231;
constexpr int kOtherEffect = 3240;
constexpr int kLongEffect = 3260;
constexpr int kUnitHum = 2700;      // a unit's continuous sound
constexpr int kUnitHumOnWater = 2701;
constexpr int kUnitShot = 2710;
constexpr int kDuckedTrack = 3194;  // long enough for a cue's whole envelope

// Pairs of event and sound id: event 1 gives the hum, event 12 the shot. The last entry ends the
// list.
const UnitSound kTankSounds[] = {{1, kUnitHum}, {12, kUnitShot}, {0, kUnitSoundListEnd}};

// The defaults give a plain request at full volume. Fields not set here, such as loop and pan,
// keep the defaults of SoundRequest.
SoundRequest request(int32_t id, int32_t type, int32_t event = 0, int16_t priority = 0, uint16_t volume = 100) {
    SoundRequest r;
    r.soundId = id;
    r.type = type;
    r.event = event;
    r.priority = priority;
    r.volume = volume;
    return r;
}

class Sound : public ::testing::Test {
protected:
    // The order matters: output and clock are switched before the manager starts, and each sound
    // and text is added before kit.open() writes the resource file that gSoundManager.init() then
    // works with.
    void SetUp() override {
        UseTestSoundOutput();
        sysSetLockFolder(kit.folder().path().c_str());
        ASSERT_TRUE(CreateSoundMutex());
        // A fixed seed makes the random draws of voices, tracks and variations the same on each
        // run.
        SeedLocalRandom(12345);
        for (int row : {kSettingMusicLevel, kSettingFxSoundLevel, kSettingVoiceLevel}) gSettings.setInt(row, 100);
        for (int row : {kSettingDisableMusic, kSettingDisableFx, kSettingDisableVoice, kSettingChannelsReversed})
            gSettings.setInt(row, 0);
        kit.addSound(kShortEffect, ConstantSamples(2205, 1000));  // 100 ms
        kit.addSound(kOtherEffect, ConstantSamples(2205, 1000));
        // 22050 samples at 22050 Hz last one second, so this effect is still playing when a test
        // asks for it again.
        kit.addSound(kLongEffect, ConstantSamples(22050, 1000));
        // The loop points 100 and 2000 lie inside the 2205 samples.
        kit.addSound(kUnitHum, ConstantSamples(2205, 500), 22050, 1, true, 100, 2000);
        kit.addSound(kUnitHumOnWater, ConstantSamples(2205, 500), 22050, 1, true, 100, 2000);
        kit.addSound(kUnitShot, ConstantSamples(2205, 700));
        for (int id = 2211; id <= 2216; ++id) kit.addSound(id, ConstantSamples(4410, 300));  // 200 ms voices
        // 6615 samples last 300 ms, so a test can wait for a track to end within a few service
        // passes.
        for (int id = 3193; id <= 3211; ++id)
            if (id != kDuckedTrack) kit.addStream(id, "track" + std::to_string(id) + ".acm", ConstantSamples(6615, 900));
        // 14 seconds outlast the 9 seconds of hold, silence and fade-in and the last check at 10
        // seconds, so the music does not end during the ducking test.
        kit.addStream(kDuckedTrack, "ducked.acm", ConstantSamples(22050 * 14, 900));
        for (int id = 3212; id <= 3226; ++id) kit.addStream(id, "cue" + std::to_string(id) + ".acm", ConstantSamples(4410, 400));
        // Gives only the hum its own volume line, with a level of 80 and a variation of 50. The
        // shot has none and keeps a base volume of 100.
        kit.addText(kSoundVolumeResource,
                    std::string("[Unit Volumes]\r\n") + kResourceNameTable[kUnitHum] + "=80,50,100\r\n");
        ASSERT_TRUE(kit.open());
        gSoundManager.init();
        ASSERT_TRUE(gSoundManager.available());
        // A view from 0 to 100 on both axes has its centre at 50,50, from which the expected pans
        // and volumes are worked out.
        gMapView->squareLeft = gMapView->squareTop = 0;
        gMapView->squareRight = gMapView->squareBottom = 100;
    }
    // The manager shuts down before its mutex is closed. The track and cue states are globals that
    // outlive the fixture, so they are reset here, or a track marked used or unusable would change
    // the next test.
    void TearDown() override {
        SoundShutdown();
        CloseSoundMutex();
        sysSetLockFolder(nullptr);
        std::fill(std::begin(gMusicTrackState), std::end(gMusicTrackState), kTrackAvailable);
        for (CueEntry& c : gCueTable) c.state = kTrackAvailable;
        sysClockSetVirtual(false);
    }
    /** Service passes every 50 ms for ms milliseconds. */
    void run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 50) {
            sysClockAdvance(50);
            gSoundManager.update();
        }
    }
    // Ids from the front of the queue to the back, so comparisons check the order as well as the
    // content.
    std::vector<int32_t> queuedIds() const {
        std::vector<int32_t> ids;
        for (const SoundRequest& r : gSoundManager.queue()) ids.push_back(r.soundId);
        return ids;
    }
    SoundKit kit;
};

// The queued requests pass through queueRequest() one by one, so they must themselves survive the
// queue rules. The volume is checked for the front entry only.
struct QueueCase {
    const char* name;
    std::vector<SoundRequest> queued;
    SoundRequest added;
    std::vector<int32_t> wantIds;
    uint16_t wantFirstVolume;
};

TEST_F(Sound, QueueRequestAbsorbsReplacesInsertsAndDrops) {
    // Fills the queue to its limit with voices of different ids and equal priority, which are
    // appended and not merged. The request added later has priority 9, so it is the limit that
    // keeps it out and not its rank.
    std::vector<SoundRequest> full;
    for (int i = 0; i < kSoundQueueSize; ++i) full.push_back(request(2300 + i, kSoundVoice));
    const QueueCase cases[] = {
        {"a second effect is absorbed, the louder volume kept", {request(kShortEffect, kSoundEffect, 0, 0, 40)},
         request(kOtherEffect, kSoundEffect, 0, 0, 90), {kShortEffect}, 90},
        {"an effect behind a waiting voice is absorbed", {request(2211, kSoundVoice)}, request(kShortEffect, kSoundEffect),
         {2211}, 100},
        {"a unit sound of another event is added", {request(kShortEffect, kSoundEffect)},
         request(kUnitShot, kSoundUnitOneShot, 12), {kShortEffect, kUnitShot}, 100},
        {"a continuous sound replaces the queued one", {request(kUnitHum, kSoundUnitContinuous, 1)},
         request(kUnitHumOnWater, kSoundUnitContinuous, 5), {kUnitHumOnWater}, 100},
        {"a track replaces the queued track", {request(kShortEffect, kSoundEffect), request(3195, kSoundMusic)},
         request(3196, kSoundMusic), {kShortEffect, 3196}, 100},
        {"an effect behind a waiting track is absorbed", {request(3195, kSoundMusic)}, request(kShortEffect, kSoundEffect),
         {3195}, 100},
        {"a cue replaces the queued cue", {request(3212, kSoundCue)}, request(3213, kSoundCue), {3213}, 100},
        {"a voice goes behind equal or higher priorities",
         {request(2300, kSoundVoice, 0, 3), request(2301, kSoundVoice, 0, 2), request(2302, kSoundVoice, 0, 1),
          request(2303, kSoundVoice)},
         request(2304, kSoundVoice, 0, 2), {2300, 2301, 2304, 2302, 2303}, 100},
        {"priority 0 is appended", {request(2300, kSoundVoice, 0, 3)}, request(2304, kSoundVoice), {2300, 2304}, 100},
        {"a full queue drops", full, request(2400, kSoundVoice, 0, 9), {}, 100},
        {"id -1 is no request", {}, request(-1, kSoundEffect), {}, 0},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is started in this test because update() is not called, so what one case leaves
        // in the queue would reach the next without this.
        gSoundManager.stopAll();
        for (const SoundRequest& r : c.queued) gSoundManager.queueRequest(r);
        gSoundManager.queueRequest(c.added);
        std::vector<int32_t> want = c.wantIds;
        // The expected ids depend on kSoundQueueSize, so they are filled in here. The case is
        // found by its name, and renaming it in the table alone would break it.
        if (std::string(c.name) == "a full queue drops")
            for (const SoundRequest& r : full) want.push_back(r.soundId);
        EXPECT_EQ(queuedIds(), want);
        // With no entry expected, as for id -1, there is no front entry to read.
        if (!want.empty()) EXPECT_EQ(gSoundManager.queue()[0].volume, c.wantFirstVolume);
    }
}

TEST_F(Sound, AnEffectAlreadyPlayingIsNotQueuedAgain) {
    gSoundManager.playEffect(kLongEffect);
    // update() moves the request from the queue to a channel, so the empty queue below shows that
    // the playing channel is checked too.
    gSoundManager.update();
    ASSERT_EQ(gSoundManager.channel(0).soundId, kLongEffect);
    gSoundManager.playEffect(kLongEffect);
    EXPECT_TRUE(gSoundManager.queue().empty());
    gSettings.setInt(kSettingDisableFx, 1);
    // Uses an effect that is not playing, so only the setting can keep it out. The same call is
    // queued once the setting is cleared.
    gSoundManager.playEffect(kShortEffect);
    EXPECT_TRUE(gSoundManager.queue().empty()) << "effects off";
    gSettings.setInt(kSettingDisableFx, 0);
    gSoundManager.playEffect(kShortEffect);
    EXPECT_EQ(queuedIds(), std::vector<int32_t>{kShortEffect});
}

TEST_F(Sound, OneVoiceSpeaksWhileOneWaits) {
    // One voice is drawn from the range 2211 to 2212, so either id is right and the one chosen is
    // kept for the later checks.
    gSoundManager.playVoice(2211, 2212, 0);
    gSoundManager.update();
    ASSERT_NE(gSoundManager.voiceChannel(), nullptr);
    const int32_t speaking = gSoundManager.voiceId();
    EXPECT_TRUE(speaking == 2211 || speaking == 2212);
    EXPECT_TRUE(gSoundManager.isVoicePlaying(2211, 2212));
    gSoundManager.playVoice(2211, 2212, 0);
    EXPECT_TRUE(gSoundManager.queue().empty()) << "the range already speaks";
    // A range with equal ends names one voice, which makes the waiting id predictable. The
    // priorities run 1, 0, 1: the 0 is refused and the second 1 takes the place of the first.
    gSoundManager.playVoice(2213, 2213, 1);
    gSoundManager.playVoice(2214, 2214, 0);
    EXPECT_EQ(queuedIds(), std::vector<int32_t>{2213}) << "a lower priority does not replace the waiting voice";
    gSoundManager.playVoice(2215, 2215, 1);
    EXPECT_EQ(queuedIds(), std::vector<int32_t>{2215}) << "an equal one does";
    // The voice lasts 200 ms. At 100 ms it still speaks, and at 300 ms it has ended and the
    // waiting one has taken over.
    run(100);
    EXPECT_EQ(gSoundManager.voiceId(), speaking) << "it waits while the voice plays";
    EXPECT_EQ(queuedIds(), std::vector<int32_t>{2215});
    run(200);
    EXPECT_EQ(gSoundManager.voiceId(), 2215);
    EXPECT_TRUE(gSoundManager.queue().empty());
    // The clock has not moved since 2215 was seen playing, so it is this call that silences it and
    // not its end.
    gSoundManager.playVoice(2215, 2215, -1);
    EXPECT_EQ(gSoundManager.voiceId(), -1) << "a negative priority stops the range";
    gSettings.setInt(kSettingDisableVoice, 1);
    gSoundManager.playVoice(2211, 2211, 0);
    EXPECT_TRUE(gSoundManager.queue().empty());
}

TEST_F(Sound, WithEveryChannelBusyARequestWaits) {
    SoundRequest looping = request(kUnitHum, kSoundUnitOneShot, 3);
    // An endless loop keeps the channels from becoming free on their own, so they stay busy until
    // stopAll().
    looping.loop = -1;
    // startRequest() goes straight to a channel, past the queue and its merging of requests, so
    // the same sound can occupy all channels.
    for (int i = 0; i < kSoundChannelCount; ++i) ASSERT_EQ(gSoundManager.startRequest(looping), kSoundStarted);
    EXPECT_EQ(gSoundManager.startRequest(request(kShortEffect, kSoundEffect)), kSoundWait);
    gSoundManager.playEffect(kShortEffect);
    gSoundManager.update();
    EXPECT_EQ(queuedIds(), std::vector<int32_t>{kShortEffect}) << "kept in the queue";
    // Even a sound that does not exist has to wait here: the lack of a free channel is reported
    // before the missing sound. After stopAll() the same request fails.
    EXPECT_EQ(gSoundManager.startRequest(request(2999, kSoundEffect)), kSoundWait);
    gSoundManager.stopAll();
    EXPECT_EQ(gSoundManager.startRequest(request(2999, kSoundEffect)), kSoundFailed) << "no such sound";
}

TEST_F(Sound, TheMenuVictoryAndDefeatTracksStartAgainWhenTheyEnd) {
    for (int32_t track : {kMenuTrack, kVictoryTrack, kDefeatTrack}) {
        SCOPED_TRACE(track);
        gSoundManager.playMusic(track, false);
        gSoundManager.update();
        ASSERT_EQ(gSoundManager.musicId(), track);
        // A new start stamps the music tick (a new sample may take the old one's address).
        const uint32_t started = gLastMusicTick;
        // Ends at the first pass that stamps a new tick. The limit of 40 passes, or 2000 ms, makes
        // a track that does not restart fail the test instead of hanging it.
        for (int i = 0; i < 40 && gLastMusicTick == started; ++i) run(50);
        EXPECT_EQ(gSoundManager.musicId(), track);
        EXPECT_GT(gLastMusicTick, started) << "a new start";
        EXPECT_NE(gSoundManager.musicChannel()->sample, nullptr);
        gSoundManager.stopMusic();
    }
}

TEST_F(Sound, TheShuffleDrawsEveryPoolTrackOnceACycle) {
    std::set<int32_t> drawn;
    for (int i = 0; i < kMusicPoolSize; ++i) {
        // update() is not called, so no track starts. Each draw replaces the queued track, which
        // keeps the queue at one entry that can be read from its front.
        gSoundManager.playNextTrack();
        ASSERT_EQ(gSoundManager.queue().size(), 1u);
        drawn.insert(gSoundManager.queue()[0].soundId);
    }
    // The set drops duplicates, so its size equals the number of draws only if no track came
    // twice.
    EXPECT_EQ(drawn.size(), size_t(kMusicPoolSize));
    EXPECT_EQ(*drawn.begin(), kFirstPoolTrack);
    EXPECT_EQ(std::count(std::begin(gMusicTrackState), std::end(gMusicTrackState), kTrackUsed), kMusicPoolSize);
    gSoundManager.playNextTrack();  // a new cycle
    // With the whole pool used, the next draw clears the marks and then marks its own track, which
    // leaves one.
    EXPECT_EQ(std::count(std::begin(gMusicTrackState), std::end(gMusicTrackState), kTrackUsed), 1);
}

TEST_F(Sound, ATrackThatFailsIsUnusableAndWithEveryTrackUnusableNoMusicPlays) {
    // Overwrites the file after the resources were bound. The text resource still names it, so the
    // failure shows only when update() tries to start the track.
    kit.folder().write("track3200.acm", "not audio");
    gSoundManager.playMusic(3200, true);
    gSoundManager.update();
    // The state table starts at the first pool track, so an id is turned into an index by
    // subtracting kFirstPoolTrack.
    EXPECT_EQ(gMusicTrackState[3200 - kFirstPoolTrack], kTrackUnusable);
    EXPECT_TRUE(gSoundManager.nextTrackWanted());
    // The failed pass only asks for another track, and this one draws and starts it.
    gSoundManager.update();
    EXPECT_NE(gSoundManager.musicId(), -1) << "another pool track plays";
    EXPECT_NE(gSoundManager.musicId(), 3200);

    gSoundManager.stopAll();
    std::fill(std::begin(gMusicTrackState), std::end(gMusicTrackState), kTrackUnusable);
    gSoundManager.playNextTrack();
    EXPECT_TRUE(gSoundManager.queue().empty());
    // The wish for a next track must be dropped as well, or each later pass would search the
    // unusable pool again.
    EXPECT_FALSE(gSoundManager.nextTrackWanted());
}

TEST_F(Sound, ACueDucksTheMusicThroughHoldSilenceAndFadeIn) {
    gSoundManager.playMusic(kDuckedTrack, true);
    gSoundManager.update();
    ASSERT_EQ(gSoundManager.musicId(), kDuckedTrack);
    const SoundChannel& music = *gSoundManager.musicChannel();
    // The cue index counts from 3212, the first cue id, so 1 belongs to the request for 3213
    // below.
    gSoundManager.setCurrentCue(1);  // 3213: hold 1000, silence 5000, fade-in 3000
    gSoundManager.queueRequest(request(3213, kSoundCue));
    gSoundManager.update();
    ASSERT_EQ(gSoundManager.cueId(), 3213);
    EXPECT_EQ(music.holdMs, 1000);
    struct Moment {
        uint32_t atMs;
        uint16_t volume;
    };
    // The music is full during the hold, silent from 1050 ms, and the fade-in counts from the pass
    // at 6050 ms. At 6100 ms 50 of 3000 ms have passed, which gives 1 after truncation. At 7550 ms
    // it is 1500 of 3000, which gives 50. The times must rise and be multiples of 50, because
    // run() gets their unsigned difference.
    const Moment moments[] = {{950, 100}, {1050, 0}, {3000, 0}, {6000, 0}, {6050, 0}, {6100, 1}, {7550, 50}, {9100, 100}, {10000, 100}};
    uint32_t now = 0;
    for (const Moment& m : moments) {
        run(m.atMs - now);
        now = m.atMs;
        EXPECT_EQ(music.volume, m.volume) << "at " << m.atMs << " ms";
        // The buffer takes an attenuation with 0 as full volume: 100 gives 0, 50 gives -1000 and 0
        // gives -2000.
        EXPECT_EQ(sysSoundGetVolume(music.sample->buffer), (m.volume - 100) * 20);
    }
    EXPECT_EQ(gSoundManager.cueChannel(), nullptr) << "the cue has ended and was freed";
    EXPECT_EQ(gSoundManager.cueId(), -1);
}

TEST_F(Sound, MusicOffRemembersTheTrackAndOnStartsItAgain) {
    gSoundManager.playMusic(3196, true);
    gSoundManager.update();
    // Stops the channel but keeps the id, so musicId() is -1 while rememberedMusicId() still gives
    // 3196.
    gSoundManager.setMusicOff(true);
    EXPECT_EQ(gSoundManager.musicId(), -1);
    EXPECT_EQ(gSoundManager.rememberedMusicId(), 3196);
    gSettings.setInt(kSettingDisableMusic, 1);
    // A track asked for while music is off replaces the remembered one, so 3197 and not 3196
    // starts when it is switched on.
    gSoundManager.playMusic(3197, true);
    EXPECT_EQ(gSoundManager.rememberedMusicId(), 3197) << "while off a track is only remembered";
    gSettings.setInt(kSettingDisableMusic, 0);
    gSoundManager.setMusicOff(false);
    gSoundManager.update();
    EXPECT_EQ(gSoundManager.musicId(), 3197);
}

struct PlaceCase {
    int16_t x, y;
    bool reversed;
    int16_t wantPan;
    uint16_t wantVolume;
};

// The expected volumes fall evenly to 0 at 112 squares from the centre at 50,50. For x = 22 the
// distance is 28 and 28 * 100 / 112 = 25, which leaves 75. For x = 0 it is 50, which gives 44
// after truncation and leaves 56. At x = 200 the volume stays at 0 and does not go negative. The
// pan is 25 to the left and 75 to the right, also for far units, and reversed channels swap the
// two.
TEST_F(Sound, AUnitSoundTakesPanAndVolumeFromItsDistanceToTheViewCentre) {
    UNITINFO tank(38, 0, 77, 0);
    tank.sound_table = kTankSounds;
    const PlaceCase cases[] = {
        {50, 50, false, 50, 100}, {22, 50, false, 25, 75}, {0, 50, false, 25, 56},  {78, 50, false, 75, 75},
        {50, 106, false, 50, 50}, {162, 50, false, 75, 0}, {200, 50, false, 75, 0}, {22, 50, true, 75, 75},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        gSoundManager.stopAll();
        gSettings.setInt(kSettingChannelsReversed, c.reversed ? 1 : 0);
        tank.grid_x = c.x;
        tank.grid_y = c.y;
        gSoundManager.playUnitSound(&tank, 12, false);
        ASSERT_EQ(gSoundManager.queue().size(), 1u);
        const SoundRequest& r = gSoundManager.queue()[0];
        EXPECT_EQ(r.pan, c.wantPan);
        EXPECT_EQ(r.volume, c.wantVolume);
        // The distance lowers only volume. The base volume keeps the level before that.
        EXPECT_EQ(r.baseVolume, 100);
        EXPECT_EQ(r.type, kSoundUnitOneShot);
        EXPECT_EQ(r.unitId, 77);
    }
}

TEST_F(Sound, AContinuousUnitSoundLoopsIsTrackedAndFadesOutWhenCancelled) {
    UNITINFO tank(38, 0, 78, 0);
    tank.sound_table = kTankSounds;
    tank.grid_x = tank.grid_y = 50;
    // The seed makes the drawn variation repeatable, yet the checks below accept a range, so they
    // do not depend on one particular draw.
    SeedLocalRandom(7);
    gSoundManager.playUnitSound(&tank, 1, false);
    ASSERT_EQ(gSoundManager.queue().size(), 1u);
    const SoundRequest r = gSoundManager.queue()[0];
    EXPECT_EQ(r.type, kSoundUnitContinuous);
    EXPECT_EQ(r.loop, -1);
    EXPECT_GE(r.volume, 60) << "the hum is at 80 with a variation of 50 %";
    EXPECT_LE(r.volume, 80);
    EXPECT_GE(r.frequency, 88);
    EXPECT_LE(r.frequency, 125);
    // The unit remembers the event of its continuous sound. This goes back to 0 on cancelling.
    EXPECT_EQ(tank.sound, 1);
    gSoundManager.update();
    ASSERT_NE(gSoundManager.trackedChannel(), nullptr);
    gSoundManager.playUnitSound(&tank, 1, false);
    EXPECT_TRUE(gSoundManager.queue().empty()) << "the same continuous event does not restart";

    tank.grid_x = 78;
    // Updates the channel that is already playing. The unit now stands 28 squares right of the
    // centre, hence pan 75.
    gSoundManager.trackUnit(&tank);
    EXPECT_EQ(gSoundManager.trackedChannel()->pan, 75);

    // Kept before cancelling, because trackedChannel() is null from then on while the channel
    // itself plays on through its fade.
    const SoundChannel* hum = gSoundManager.trackedChannel();
    const uint16_t start = hum->volume;
    gSoundManager.playUnitSound(&tank, 0, false);  // event 0 cancels
    EXPECT_EQ(gSoundManager.trackedChannel(), nullptr);
    EXPECT_EQ(tank.sound, 0);
    run(250);
    // Half the volume after 250 ms means a fade of 500 ms: a start of 56 would be near 28 here.
    // The next 300 ms go past its end.
    EXPECT_NEAR(hum->volume, start / 2, 3) << "the fade runs linearly from its start";
    run(300);
    EXPECT_EQ(hum->sample, nullptr) << "faded out and freed";

    // The sound table still names kUnitHum for event 1, so the manager itself exchanges it for the
    // water sound. The event can be requested again because the cancel above set tank.sound to 0.
    tank.image_base = 8;
    tank.flags |= kMobileLandUnit | kMobileSeaUnit;
    gSoundManager.playUnitSound(&tank, 1, false);
    EXPECT_EQ(gSoundManager.queue()[0].soundId, kUnitHumOnWater) << "an amphibious unit on water";
}

TEST_F(Sound, AUnitWithoutASoundForTheEventCancelsItsContinuousSound) {
    UNITINFO tank(38, 0, 79, 0);
    tank.sound_table = kTankSounds;
    gSoundManager.playUnitSound(&tank, 1, false);
    gSoundManager.update();
    ASSERT_NE(gSoundManager.trackedChannel(), nullptr);
    // Neither 9 nor 15 is in the tank's list. What differs is the kind of event, and only a
    // continuous one ends the hum.
    gSoundManager.playUnitSound(&tank, 9, false);  // flags exactly 1: the sound stays
    EXPECT_NE(gSoundManager.trackedChannel(), nullptr);
    gSoundManager.playUnitSound(&tank, 15, false);  // continuous, none in the list: cancelled
    EXPECT_EQ(gSoundManager.trackedChannel(), nullptr);
    gSoundManager.setEffectsOff(true);
    // Checked without an update in between: switching effects off frees the channels at once,
    // including the one still fading out.
    for (int i = 0; i < kSoundChannelCount; ++i) EXPECT_EQ(gSoundManager.channel(i).sample, nullptr);
}

TEST_F(Sound, WithoutAnOutputTheManagerIsSilentAndUnitSoundsAreIgnored) {
    // SetUp has already started the manager without a device, so that output must be closed before
    // another start can fail.
    SoundShutdown();
    EXPECT_FALSE(gSoundManager.available());
    sysAudioUseNoDevice(false);
    // SDL reads the driver name from this variable. With an unknown name no audio output can be
    // opened, whatever devices the machine has.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    gSoundManager.init();
    EXPECT_FALSE(gSoundManager.available());
    UNITINFO tank(38, 0, 80, 0);
    tank.sound_table = kTankSounds;
    gSoundManager.playUnitSound(&tank, 12, false);
    EXPECT_TRUE(gSoundManager.queue().empty());
    // An effect is not refused early like the unit sound above. It is the update that removes it,
    // so failed requests do not pile up in the queue.
    gSoundManager.playEffect(kShortEffect);
    gSoundManager.update();
    EXPECT_TRUE(gSoundManager.queue().empty()) << "dropped as failed";
    EXPECT_EQ(gSoundManager.channel(0).sample, nullptr);
}

}  // namespace
