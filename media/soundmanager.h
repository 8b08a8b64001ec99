/** @file soundmanager.h The sound manager, the only way the game makes sound. Its one
 *  instance, gSoundManager, takes requests for interface effects, unit sounds on the map,
 *  voices, music tracks and music cues from any thread, keeps at most 20 of them queued
 *  and starts them on at most 20 channels, each owning one SoundSample (soundsample.h).
 *  The service pass, update, runs about every 50 ms (the screen's service thread and the
 *  input loop's background process): it moves the music on, starts queued requests, frees
 *  finished channels and runs the volume envelopes. Positioned sounds take their pan and
 *  loudness from their distance to the centre of the visible map; music plays from a pool
 *  of 16 shuffled tracks and cues duck it while they play.
 *
 *  Every operation holds gSoundMutex, the named recursive mutex "Qel2_Sound_mutex" that the
 *  screen start-up creates (CreateSoundMutex); operations call each other while holding it.
 *  The stream refill timers do not take it. Random draws come from the local cosmetic
 *  generator (core/localrandom.h). */
#pragma once
#include "platform/soundlock.h"
#include <cstdint>
#include <span>

#include "media/soundsample.h"
#include "platform/syssync.h"

class UNITINFO;

/** Sound types of requests and channels. */
enum SoundType : int32_t {
    kSoundUnitOneShot = 0,    ///< positioned
    kSoundUnitContinuous = 1, ///< positioned; at most one is tracked
    kSoundEffect = 2,         ///< interface and event sounds
    kSoundVoice = 3,
    kSoundMusic = kSoundTypeMusic,  ///< streamed from a file
    kSoundCue = kSoundTypeCue,      ///< streamed from a file
};

/** Results of SoundManager::startRequest and createSample. */
constexpr int kSoundStarted = 0;
constexpr int kSoundFailed = 6;
constexpr int kSoundWait = 11;

constexpr int kSoundQueueSize = 20;
constexpr int kSoundChannelCount = 20;

/** Unit sounds: the ids between "FXS_STRT" and "FXS_END"; FXS_END also ends a sound list. */
constexpr int32_t kFirstUnitSoundId = 2665;
constexpr int32_t kLastUnitSoundId = 3191;
constexpr int32_t kUnitSoundListEnd = 3192;
constexpr int kUnitSoundEventCount = 19;
/** Music: the shuffled pool, the tracks that repeat themselves, and the cues. */
constexpr int32_t kMenuTrack = 3193;
constexpr int32_t kVictoryTrack = 3210;
constexpr int32_t kDefeatTrack = 3211;
constexpr int32_t kFirstPoolTrack = 3193;
constexpr int kMusicPoolSize = 16;
constexpr int kCueCount = 15;
/** currentCue and pickCue's answer when no cue is chosen. */
constexpr int32_t kNoCue = 15;
/** The text resource of the unit sound levels. */
constexpr int32_t kSoundVolumeResource = 3629;

/** States of the music pool and cue entries. */
constexpr uint8_t kTrackUsed = 0;
constexpr uint8_t kTrackAvailable = 1;
constexpr uint8_t kTrackUnusable = 255;

struct SoundRequest {
    int32_t soundId = -1;      ///< -1: no request
    uint16_t volume = 100;     ///< 0..100 after distance attenuation
    uint16_t baseVolume = 100; ///< before it
    uint16_t frequency = 100;  ///< percent of the sound's own rate
    int32_t type = kSoundEffect;
    int16_t pan = 50;          ///< 0 left .. 100 right
    int16_t loop = 0;          ///< non-zero loops a stored sample
    int16_t x = 0;             ///< map square of the source
    int16_t y = 0;
    int16_t priority = 0;      ///< only voices carry one
    int32_t event = 0;         ///< the unit sound event; 0 for other requests
    int16_t unitId = -1;       ///< id of the unit the sound belongs to
};

struct SoundChannel {
    SoundSample* sample = nullptr;  ///< owned; null when the channel is free
    int32_t soundId = -1;
    int32_t type = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint16_t volume = 0;
    uint16_t baseVolume = 0;
    int16_t loop = 0;
    int16_t pan = 50;
    int32_t holdMs = 0;     ///< envelope phases; 0 = not active
    int32_t silenceMs = 0;
    int32_t fadeInMs = 0;
    uint32_t phaseStart = 0;
    int16_t priority = 0;
    uint16_t fadeFromVolume = 0;  ///< volume and base volume a fade-out starts from
    uint16_t fadeFromBase = 0;
};

/** Per unit sound id 2665..3191: volume 0..100, volume variation and pitch variation in
 *  percent (defaults 100, 0, 0). */
struct SoundParams {
    static constexpr int kEntries = 528;
    uint8_t entries[kEntries][3] = {};
};

struct CueEntry {
    int32_t group;
    int32_t soundId;
    uint8_t state;
    int32_t holdMs;
    int32_t silenceMs;
    int32_t fadeInMs;
};

class SoundManager {
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    /** Start-up: opens the sound output; without it available stays false and nothing else
     *  happens. Otherwise sets available and reads the unit sound levels from "SOUNDVOL". */
    void init();
    /** Frees the levels and clears available (exit handler, after stopAll). */
    void shutdown();

    /** Starts a music track (type 4); while music is off it is only remembered. */
    void playMusic(int32_t track, bool loop);
    void stopMusic();
    /** Stops the music, the cue and every channel and empties the queue. */
    void stopAll();
    void setMusicOff(bool off);
    void setEffectsOff(bool off);
    void setVoiceOff(bool off);
    /** Applies a level setting (percent) to the playing channels of a type (2: every unit
     *  sound and effect; 4: music and cue). */
    void setVolume(int32_t type, int32_t percent);

    void playEffect(int32_t soundId);
    /** The unit's sound for a sound event 0..18, positioned by the unit; force plays it as a
     *  one-shot. */
    void playUnitSound(UNITINFO* unit, int32_t event, bool force);
    void cancelUnitRequests(UNITINFO* unit);
    /** A random voice of first..last, one voice at a time and at most one waiting; a
     *  negative priority stops the range instead. */
    void playVoice(int32_t first, int32_t last, int16_t priority);
    bool isVoicePlaying(int32_t first, int32_t last);
    void stopVoice(int32_t first, int32_t last);
    /** The map view moved: positioned channels take their pan and volume again. */
    void updatePanning();
    /** The selected unit moved: its continuous sound follows it. */
    void trackUnit(UNITINFO* unit);
    /** The service pass. */
    void update();

    void queueRequest(const SoundRequest& request);
    /** kSoundStarted, kSoundWait or kSoundFailed. */
    int startRequest(const SoundRequest& request);
    /** A sample for the id, handed over in *sample: kSoundStarted or kSoundFailed. */
    int createSample(int32_t soundId, int32_t type, bool loop, bool skipIntro, SoundSample** sample);
    void playNextTrack();
    /** A random available cue of the group (a new cycle when all were used), or kNoCue. */
    int32_t pickCue(int32_t group);

    // Read-only views (the cue triggers and the tests).
    std::span<const SoundRequest> queue() const { return {fQueue, fQueueLength}; }
    const SoundChannel& channel(int index) const { return fChannels[index]; }
    const SoundChannel* musicChannel() const { return fMusicChannel; }
    const SoundChannel* cueChannel() const { return fCueChannel; }
    const SoundChannel* voiceChannel() const { return fVoiceChannel; }
    const SoundChannel* trackedChannel() const { return fTrackedChannel; }
    int32_t musicId() const { return fMusicId; }
    int32_t cueId() const { return fCueId; }
    int32_t voiceId() const { return fVoiceId; }
    int32_t rememberedMusicId() const { return fRememberedMusicId; }
    bool nextTrackWanted() const { return fNextTrackWanted; }
    bool available() const { return fAvailable; }
    bool musicLoop() const { return fMusicLoop; }
    const SoundParams* params() const { return fParams; }
    int32_t currentCue() const { return fCurrentCue; }
    /** The cue triggers record the cue they picked. */
    void setCurrentCue(int32_t cue) { fCurrentCue = cue; }

private:
    /** Stops and frees a channel's sample; the slots that point at it are cleared. */
    void freeChannel(SoundChannel& channel);
    /** Stops and frees the music and cue slots. */
    void stopMusicSlots();
    /** Pan and attenuated volume of a positioned sound at the square from its base volume. */
    void positionOf(int16_t x, int16_t y, int32_t baseVolume, int16_t* pan, int32_t* volume) const;
    /** The level setting of a type, in percent. */
    static int32_t levelOf(int32_t type);
    void removeQueued(int index);
    /** Gives a continuous unit sound's channel its 500 ms fade-out. */
    void startFadeOut(SoundChannel& channel);
    /** Whether a streamed channel's sound has played to its end (no sample counts as ended). */
    static bool streamEnded(const SoundChannel* channel);

    SoundChannel* fMusicChannel = nullptr;
    SoundChannel* fCueChannel = nullptr;
    SoundChannel* fVoiceChannel = nullptr;
    int32_t fMusicId = -1;
    int32_t fCueId = -1;
    int32_t fRememberedMusicId = -1;
    int32_t fVoiceId = -1;
    bool fNextTrackWanted = false;
    bool fAvailable = false;
    uint8_t fQueueLength = 0;
    SoundRequest fQueue[kSoundQueueSize];
    SoundChannel fChannels[kSoundChannelCount];
    SoundChannel* fTrackedChannel = nullptr;
    SoundParams* fParams = nullptr;
    bool fMusicLoop = false;
    int32_t fCurrentCue = kNoCue;
};

/** The one sound manager. */
extern SoundManager gSoundManager;
/** 16 bytes, one per pool track 3193..3208: kTrackAvailable, kTrackUsed or kTrackUnusable. */
extern uint8_t gMusicTrackState[kMusicPoolSize];
/** The music cues by group; the entries of a group are contiguous. */
extern CueEntry gCueTable[kCueCount];
/** Tick of the last music-track start (the idle cue restamps it too). */
extern uint32_t gLastMusicTick;
/** Per unit sound event: bit 1 continuous (not restarted while the unit keeps the event),
 *  bit 2 looping; exactly 1 lets a unit without a sound for the event keep its sound. */
extern const uint8_t gSoundEventFlags[kUnitSoundEventCount];
constexpr uint8_t kSoundEventContinuous = 0x02;
constexpr uint8_t kSoundEventLooping = 0x04;
constexpr uint8_t kSoundEventKeepsSound = 0x01;

/** Holds gSoundMutex (once it exists) for a scope. */
class SoundLock {
public:
    SoundLock() : fMutex(gSoundMutex) {
        if (fMutex) sysNamedMutexLock(fMutex);
    }
    ~SoundLock() {
        if (fMutex) sysNamedMutexUnlock(fMutex);
    }
    SoundLock(const SoundLock&) = delete;
    SoundLock& operator=(const SoundLock&) = delete;

private:
    SysNamedMutex* fMutex;
};
/** The screen start-up makes the mutex; it is closed at exit. */
bool CreateSoundMutex();
void CloseSoundMutex();

/** The exit handler's share: stopAll, then shutdown, and the output closed. */
void SoundShutdown();
/** The service pass as the screen's service thread and the input loop call it. */
void SoundService();
