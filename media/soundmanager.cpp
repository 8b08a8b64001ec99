// The sound manager, the only way the game makes sound.
#include "media/soundmanager.h"

#include <algorithm>
#include <cstring>

#include "VRK/memory.h"
#include "core/clans.h"
#include "core/localrandom.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"

// Turns requests for music, cues, voices, effects and unit sounds into samples on a fixed set of
// channels. Play calls only filter a request and put it in the queue; update, run through
// SoundService, picks follow-up music, starts what is waiting and then advances the fades.
// Channels keep their volume before the player's level setting is applied, so levels can change
// while sounds run. The music, cue, voice and tracked pointers refer into the channel array and
// must be cleared when their channel is freed. Methods call each other while holding SoundLock, so
// its holder must be able to take it again.
SoundManager gSoundManager;
uint8_t gMusicTrackState[kMusicPoolSize] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Rows of one group must stay next to each other: pickCue treats everything between a group's
// first and last row as belonging to it.
CueEntry gCueTable[kCueCount] = {
    {0, 3212, 1, 250, 6000, 7000},   {0, 3213, 1, 1000, 5000, 3000},  {0, 3214, 1, 250, 0, 6500},
    {1, 3215, 1, 3000, 1000, 10000}, {1, 3216, 1, 6500, 0, 9000},     {1, 3217, 1, 6500, 500, 8000},
    {1, 3218, 1, 6250, 0, 1000},     {1, 3219, 1, 10500, 0, 6500},    {1, 3220, 1, 12500, 0, 5000},
    {2, 3221, 1, 6000, 4000, 11000}, {2, 3222, 1, 250, 18000, 8000},  {2, 3223, 1, 250, 15000, 4250},
    {2, 3224, 1, 8000, 9750, 5000},  {3, 3225, 1, 7000, 10000, 2750}, {3, 3226, 1, 2500, 9500, 2000},
};
uint32_t gLastMusicTick = 0;
const uint8_t gSoundEventFlags[kUnitSoundEventCount] = {0, 6, 6, 6, 6, 2, 2, 2, 6, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};

namespace {

constexpr int32_t kLastPoolTrack = kFirstPoolTrack + kMusicPoolSize - 1;
constexpr int32_t kFadeOutMs = 500;
constexpr int32_t kSkipIntroEvent = 8;
constexpr int32_t kFullPercent = 100;

// Streamed sounds are opened by a file name read from a text resource, the others by their id. The
// queue also holds back a second waiting request of a streamed type.
bool isStreamed(int32_t type) { return type == kSoundMusic || type == kSoundCue; }

SoundRequest plainRequest(int32_t soundId, int32_t type, int16_t priority) {
    SoundRequest r;
    r.soundId = soundId;
    r.type = type;
    r.priority = priority;
    return r;
}

/** The file name of a streamed id's text resource, without surrounding blanks or line
 *  ends; empty when there is none. */
std::string streamFileName(int32_t soundId) {
    char* text = LoadTextResource(soundId);
    if (!text) return {};
    // The text is copied before its block is freed; the trimming below works on the copy.
    std::string name(text);
    memFree(text);
    const size_t first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() { delete fParams; }

int32_t SoundManager::levelOf(int32_t type) {
    switch (type) {
        case kSoundVoice: return gSettings.getInt(kSettingVoiceLevel);
        case kSoundMusic:
        case kSoundCue: return gSettings.getInt(kSettingMusicLevel);
        default: return gSettings.getInt(kSettingFxSoundLevel);
    }
}

// A channel without a sample counts as ended, so update moves on instead of waiting for it.
bool SoundManager::streamEnded(const SoundChannel* channel) {
    const SoundSample* sample = channel->sample;
    if (!sample) return true;
    // A stream that another sample has opened since no longer feeds this one.
    if (!sample->stream || sample->stream->buffer != sample->buffer) return true;
    return sample->stream->ended != 0;
}

void SoundManager::init() {
    SoundLock lock;
    if (!InitSoundOutput()) return;
    fAvailable = true;
    // A repeated init keeps the existing table and fills it again.
    if (!fParams) fParams = new SoundParams;
    SoundVolumeFile volumes;
    volumes.load();
    for (int32_t id = kFirstUnitSoundId; id <= kLastUnitSoundId; ++id)
        volumes.volumesFor(id, fParams->entries[id - kFirstUnitSoundId]);
}

void SoundManager::shutdown() {
    SoundLock lock;
    delete fParams;
    fParams = nullptr;
    fAvailable = false;
}

// Makes a channel free, which is marked by a null sample. Only the tracked pointer is cleared
// here; a caller that frees the music, cue or voice channel must reset that pointer and id itself.
void SoundManager::freeChannel(SoundChannel& channel) {
    if (channel.sample) {
        channel.sample->stop();
        delete channel.sample;
        channel.sample = nullptr;
    }
    // A later fade-out must never reach a channel that has been given to another sound.
    if (fTrackedChannel == &channel) fTrackedChannel = nullptr;
}

void SoundManager::stopMusicSlots() {
    if (fMusicChannel) freeChannel(*fMusicChannel);
    if (fCueChannel) freeChannel(*fCueChannel);
    fMusicChannel = fCueChannel = nullptr;
    fMusicId = fCueId = -1;
}

// Only records the starting point; update does the fading. On a continuous unit sound holdMs is
// the length of the fade, while on music it is the time before silence.
void SoundManager::startFadeOut(SoundChannel& channel) {
    channel.holdMs = kFadeOutMs;
    channel.phaseStart = GetTicks();
    channel.fadeFromVolume = channel.volume;
    channel.fadeFromBase = channel.baseVolume;
}

// Closes the gap and keeps the order of the rest. The index must lie below fQueueLength.
void SoundManager::removeQueued(int index) {
    std::copy(fQueue + index + 1, fQueue + fQueueLength, fQueue + index);
    --fQueueLength;
}

// Replaces the current music by way of the queue, so fMusicId stays -1 until startRequest has
// opened the track. Asking for the track already playing changes nothing, not even the loop flag.
void SoundManager::playMusic(int32_t track, bool loop) {
    SoundLock lock;
    if (track == -1 || track == fMusicId) return;
    // While music is disabled the wish is only remembered, for setMusicOff(false) to take up.
    if (gSettings.getInt(kSettingDisableMusic) != 0) {
        fRememberedMusicId = track;
        fMusicLoop = loop;
        return;
    }
    stopMusicSlots();
    fMusicLoop = loop;
    // playNextTrack hands in pool tracks when looping, so its own picks do not clear the used
    // marks in the middle of a cycle.
    if (loop && (track < kFirstPoolTrack || track > kLastPoolTrack))
        for (uint8_t& state : gMusicTrackState)
            if (state == kTrackUsed) state = kTrackAvailable;  // a new shuffle cycle
    queueRequest(plainRequest(track, kSoundMusic, 0));
}

void SoundManager::stopMusic() {
    SoundLock lock;
    stopMusicSlots();
}

void SoundManager::stopAll() {
    SoundLock lock;
    stopMusicSlots();
    for (SoundChannel& c : fChannels) freeChannel(c);
    fQueueLength = 0;
    fVoiceChannel = nullptr;
    fVoiceId = -1;
}

void SoundManager::setMusicOff(bool off) {
    SoundLock lock;
    if (off) {
        // The id must be saved first, because stopMusicSlots sets it to -1.
        fRememberedMusicId = fMusicId;
        stopMusicSlots();
    } else {
        // The disable setting must already be cleared here, or playMusic merely remembers the
        // track again.
        playMusic(fRememberedMusicId, fMusicLoop);
    }
}

void SoundManager::setVoiceOff(bool off) {
    SoundLock lock;
    if (!off) return;
    if (fVoiceChannel) freeChannel(*fVoiceChannel);
    fVoiceChannel = nullptr;
    fVoiceId = -1;
}

// Rescales running samples from the stored channel volume, so repeated changes do not add up:
// volume 80 at 50 percent gives 40, and at 100 percent 80 again. An effect level also covers the
// types numbered below kSoundEffect, and a music level covers cues, matching levelOf.
void SoundManager::setVolume(int32_t type, int32_t percent) {
    SoundLock lock;
    for (SoundChannel& c : fChannels) {
        if (!c.sample) continue;
        if (c.type == type || (type == kSoundEffect && c.type <= kSoundEffect) ||
            (type == kSoundMusic && c.type == kSoundCue))
            c.sample->setVolume(c.volume * percent / kFullPercent);
    }
}

void SoundManager::playEffect(int32_t soundId) {
    SoundLock lock;
    if (gSettings.getInt(kSettingDisableFx) != 0) return;
    queueRequest(plainRequest(soundId, kSoundEffect, 0));
}

bool SoundManager::isVoicePlaying(int32_t first, int32_t last) {
    SoundLock lock;
    // fVoiceId outlives the end of the sample until startRequest clears up the channel, so the
    // sample itself has to be asked as well.
    if (fVoiceId >= first && fVoiceId <= last && fVoiceChannel && fVoiceChannel->sample &&
        fVoiceChannel->sample->isPlaying())
        return true;
    for (const SoundRequest& r : queue())
        if (r.type == kSoundVoice && r.soundId >= first && r.soundId <= last) return true;
    return false;
}

void SoundManager::stopVoice(int32_t first, int32_t last) {
    SoundLock lock;
    if (fVoiceId >= first && fVoiceId <= last) {
        if (fVoiceChannel) freeChannel(*fVoiceChannel);
        fVoiceChannel = nullptr;
        fVoiceId = -1;
    }
    // Runs from the back because removeQueued shifts later entries down; the indices still to be
    // visited stay valid.
    for (int i = fQueueLength - 1; i >= 0; --i)
        if (fQueue[i].type == kSoundVoice && fQueue[i].soundId >= first && fQueue[i].soundId <= last) removeQueued(i);
}

// Plays one random voice from first to last, both included; a negative priority stops that range
// instead. A range already playing or waiting is left alone.
void SoundManager::playVoice(int32_t first, int32_t last, int16_t priority) {
    SoundLock lock;
    if (priority < 0) {
        stopVoice(first, last);
        return;
    }
    if (last < first) last = first;
    if (gSettings.getInt(kSettingDisableVoice) != 0 || isVoicePlaying(first, last)) return;
    // Scales the draw to the size of the range: with first 10 and last 12, a draw at half of
    // kLocalRandomRange gives 10 + 1 = 11.
    const int32_t id = first + LocalRandom() * (last - first + 1) / kLocalRandomRange;
    // A voice already waiting is not joined by a second one. A request of equal or higher priority
    // takes over its place in the queue, a lower one is dropped.
    for (int i = 0; i < fQueueLength; ++i) {
        SoundRequest& waiting = fQueue[i];
        if (waiting.type != kSoundVoice) continue;
        if (priority >= waiting.priority) {
            waiting.soundId = id;
            waiting.priority = priority;
        }
        return;
    }
    queueRequest(plainRequest(id, kSoundVoice, priority));
}

// Adds a request or merges it with one that waits. An id of -1 is ignored, and a full queue drops
// the request, even one that could have been merged.
void SoundManager::queueRequest(const SoundRequest& r) {
    SoundLock lock;
    if (r.soundId == -1 || fQueueLength >= kSoundQueueSize) return;
    if (r.type == kSoundUnitOneShot || r.type == kSoundUnitContinuous || r.type == kSoundEffect) {
        for (int i = fQueueLength - 1; i >= 0; --i) {
            SoundRequest& e = fQueue[i];
            // The match is on the event, not the sound id: the waiting request stays and takes the
            // louder volume.
            if (e.event == r.event) {
                if (r.volume > e.volume) e.volume = r.volume;
                return;
            }
            // Only the newest continuous unit sound is worth starting, so it overwrites the one
            // waiting.
            if (r.type == kSoundUnitContinuous && e.type == kSoundUnitContinuous) {
                e = r;
                return;
            }
        }
    }
    if (r.type == kSoundEffect)
        for (const SoundChannel& c : fChannels)
            if (c.sample && c.soundId == r.soundId && c.sample->isPlaying()) return;
    if (isStreamed(r.type)) {
        for (int i = fQueueLength - 1; i >= 0; --i)
            if (fQueue[i].type == r.type) {
                // The latest wish wins; just the id changes, and the entry keeps its place.
                fQueue[i].soundId = r.soundId;
                return;
            }
    }
    int at = fQueueLength;
    // Moves lower priorities back by one, so equal ones keep their order of arrival: a new 3 in a
    // queue of 5, 3, 0 lands between 3 and 0. The length check above guarantees the spare slot.
    if (r.priority > 0)
        for (; at > 0 && fQueue[at - 1].priority < r.priority; --at) fQueue[at] = fQueue[at - 1];
    fQueue[at] = r;
    ++fQueueLength;
}

// On success the caller owns the sample in out; on failure out is null.
int SoundManager::createSample(int32_t soundId, int32_t type, bool loop, bool skipIntro, SoundSample** out) {
    SoundLock lock;
    *out = nullptr;
    SoundSample* sample;
    if (isStreamed(type)) {
        const std::string name = streamFileName(soundId);
        if (name.empty()) return kSoundFailed;
        sample = new SoundSample(name.c_str(), type, loop);
    } else {
        sample = new SoundSample(soundId, type, loop, skipIntro);
    }
    // A missing buffer is how a sample shows that it could not be opened.
    if (!sample->buffer) {
        delete sample;  // stops it
        return kSoundFailed;
    }
    *out = sample;
    return kSoundStarted;
}

// Starts a request on a free channel. kSoundWait makes update keep the request, given when a voice
// is still speaking or no channel is free; a failed request is not tried again.
int SoundManager::startRequest(const SoundRequest& r) {
    SoundLock lock;
    if (r.type == kSoundVoice && fVoiceChannel && fVoiceChannel->sample && fVoiceChannel->sample->isPlaying())
        return kSoundWait;
    for (SoundChannel& c : fChannels) {
        // The music and cue slots end through their streams' end flags (update).
        if (!c.sample || c.sample->isPlaying() || &c == fMusicChannel || &c == fCueChannel) continue;
        // Drops the voice pointer before its channel is reused, or the next sound there would be
        // taken for the voice.
        if (c.type == kSoundVoice && fVoiceChannel == &c) {
            fVoiceChannel = nullptr;
            fVoiceId = -1;
        }
        freeChannel(c);
    }
    SoundChannel* channel = nullptr;
    for (SoundChannel& c : fChannels)
        if (!c.sample && &c != fMusicChannel && &c != fCueChannel) {
            channel = &c;
            break;
        }
    if (!channel) return kSoundWait;
    SoundSample* sample = nullptr;
    if (createSample(r.soundId, r.type, r.loop != 0, r.event == kSkipIntroEvent, &sample) != kSoundStarted) {
        if (r.type == kSoundMusic && fMusicLoop) {
            // Marking the track unusable keeps playNextTrack from drawing it again, since a new
            // cycle only brings back used tracks. The flag below makes the next update choose
            // another.
            if (r.soundId >= kFirstPoolTrack && r.soundId <= kLastPoolTrack)
                gMusicTrackState[r.soundId - kFirstPoolTrack] = kTrackUnusable;
            fNextTrackWanted = true;
        }
        if (r.type == kSoundCue && fCurrentCue >= 0 && fCurrentCue < kCueCount) gCueTable[fCurrentCue].state = kTrackUnusable;
        return kSoundFailed;
    }
    sample->setPan(r.pan);
    // Two percentages combine: volume 80 at level 50 plays at 40, while the channel below stores
    // the 80.
    sample->setVolume(r.volume * levelOf(r.type) / kFullPercent);
    sample->setFrequency(r.frequency);
    sample->play();
    SoundChannel& c = *channel;
    c.sample = sample;
    c.soundId = r.soundId;
    c.type = r.type;
    c.volume = r.volume;
    c.baseVolume = r.baseVolume;
    c.x = r.x;
    c.y = r.y;
    c.loop = r.loop;
    c.pan = r.pan;
    c.priority = r.priority;
    // Clears the phases left by the channel's previous sound, which update would otherwise apply
    // to this one.
    c.holdMs = c.silenceMs = c.fadeInMs = 0;
    switch (r.type) {
        case kSoundUnitContinuous:
            // The previous continuous sound fades out on its own channel while the new one already
            // plays.
            if (fTrackedChannel && fTrackedChannel != &c && fTrackedChannel->sample) startFadeOut(*fTrackedChannel);
            fTrackedChannel = &c;
            break;
        case kSoundVoice:
            fVoiceChannel = &c;
            fVoiceId = r.soundId;
            break;
        case kSoundMusic:
            fMusicChannel = &c;
            fMusicId = r.soundId;
            gLastMusicTick = GetTicks();
            break;
        case kSoundCue:
            fCueChannel = &c;
            fCueId = r.soundId;
            // A cue makes room for itself in the running music. With hold 250, silence 6000 and
            // fade-in 7000, the music plays on for 250 ms, is mute for about 6 s and then climbs
            // back to its base volume over 7 s.
            if (fMusicChannel && fCurrentCue >= 0 && fCurrentCue < kCueCount) {
                const CueEntry& cue = gCueTable[fCurrentCue];
                fMusicChannel->holdMs = cue.holdMs;
                fMusicChannel->silenceMs = cue.silenceMs;
                fMusicChannel->fadeInMs = cue.fadeInMs;
                fMusicChannel->phaseStart = GetTicks();
            }
            break;
        default: break;
    }
    return kSoundStarted;
}

void SoundManager::playNextTrack() {
    SoundLock lock;
    if (fMusicId == kMenuTrack || fMusicId == kVictoryTrack || fMusicId == kDefeatTrack) {
        if (!fNextTrackWanted) {
            const int32_t again = fMusicId;
            // Without this reset playMusic would see the same track as already playing and return.
            fMusicId = -1;
            playMusic(again, false);
        }
        return;
    }
    // With no track left to draw, the used ones become available again; unusable ones stay out.
    if (std::find(std::begin(gMusicTrackState), std::end(gMusicTrackState), kTrackAvailable) ==
        std::end(gMusicTrackState)) {
        bool any = false;
        for (uint8_t& state : gMusicTrackState)
            if (state == kTrackUsed) state = kTrackAvailable, any = true;
        if (!any) {
            fNextTrackWanted = false;  // every track is unusable: no music
            return;
        }
    }
    int index;
    // Draws until an available track comes up. It can end only because the check above made sure
    // there is one.
    do index = LocalRandom() * kMusicPoolSize / kLocalRandomRange;
    while (gMusicTrackState[index] != kTrackAvailable);
    gMusicTrackState[index] = kTrackUsed;
    fMusicId = -1;
    playMusic(kFirstPoolTrack + index, fMusicLoop);
    fNextTrackWanted = false;
}

// Returns a row index in gCueTable, not a sound id, and marks the row used; kNoCue when the group
// has no rows or only unusable ones.
int32_t SoundManager::pickCue(int32_t group) {
    SoundLock lock;
    int first = -1, last = -1;
    for (int i = 0; i < kCueCount; ++i)
        if (gCueTable[i].group == group) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return kNoCue;
    auto available = [&] {
        for (int i = first; i <= last; ++i)
            if (gCueTable[i].state == kTrackAvailable) return true;
        return false;
    };
    if (!available()) {
        for (int i = first; i <= last; ++i)
            if (gCueTable[i].state == kTrackUsed) gCueTable[i].state = kTrackAvailable;
        if (!available()) return kNoCue;
    }
    int i;
    // With first 3 and last 8, a draw at half the range gives 3 + 3 = 6. The loop relies on the
    // available check above.
    do i = first + LocalRandom() * (last - first + 1) / kLocalRandomRange;
    while (gCueTable[i].state != kTrackAvailable);
    gCueTable[i].state = kTrackUsed;
    return i;
}

void SoundManager::update() {
    SoundLock lock;
    // Runs before the queue is worked off, so a track queued here can start in this same update.
    if ((fMusicChannel && streamEnded(fMusicChannel)) || fNextTrackWanted) playNextTrack();
    if (fCueChannel && streamEnded(fCueChannel)) {
        freeChannel(*fCueChannel);
        fCueId = -1;
        fCueChannel = nullptr;
    }

    // Works on a copy because requests that must wait are written back to fQueue from the front,
    // in their old order.
    SoundRequest pending[kSoundQueueSize];
    const int count = fQueueLength;
    std::copy(fQueue, fQueue + count, pending);
    fQueueLength = 0;
    bool voiceKept = false;
    for (int i = 0; i < count; ++i) {
        const SoundRequest& r = pending[i];
        bool keep;
        // Once one voice has to wait, later ones wait too. Otherwise a voice ending during this
        // loop would let a later request overtake an earlier one.
        if (r.type == kSoundVoice && voiceKept) keep = true;
        else keep = startRequest(r) == kSoundWait;
        if (keep) {
            if (r.type == kSoundVoice) voiceKept = true;
            fQueue[fQueueLength++] = r;
        }
    }

    const uint32_t now = GetTicks();
    for (SoundChannel& c : fChannels) {
        if (!c.sample) continue;
        const int32_t old = c.volume;
        int32_t volume = old;
        int32_t level = gSettings.getInt(kSettingMusicLevel);
        // Capped before the cast, so a very long time cannot turn negative.
        const int32_t elapsed = int32_t(std::min<uint32_t>(TicksSince(c.phaseStart), INT32_MAX));
        if (c.holdMs) {
            const int32_t e = std::min(elapsed, c.holdMs), rest = c.holdMs - e;
            if (c.type == kSoundUnitContinuous) {
                // The fade-out falls linearly from where it started.
                c.baseVolume = uint16_t(rest * c.fadeFromBase / c.holdMs);
                // The base volume decides when the fade is over. Integer division can end it
                // slightly early: from base 100 over 500 ms, 4 ms left give 4 * 100 / 500 = 0.
                if (c.baseVolume == 0) {
                    freeChannel(c);
                    continue;
                }
                // From volume 80 over 500 ms, after 125 ms: 375 * 80 / 500 = 60.
                volume = rest * c.fadeFromVolume / c.holdMs;
                level = gSettings.getInt(kSettingFxSoundLevel);
            } else if (rest == 0) {
                // The hold is over: the music goes mute and the clock restarts for the silence, or
                // for the fade-in if there is no silence.
                c.holdMs = 0;
                c.phaseStart = now;
                volume = 0;
            }
        } else if (c.silenceMs) {
            if (elapsed > c.silenceMs) {
                c.silenceMs = 0;
                c.phaseStart = now;
            }
        } else if (c.fadeInMs) {
            const int32_t e = std::min(elapsed, c.fadeInMs);
            // With base volume 100 and a fade-in of 7000 ms, 1750 ms give 25. Clearing fadeInMs at
            // the end leaves the volume at its base.
            volume = c.baseVolume * e / c.fadeInMs;
            if (e >= c.fadeInMs) c.fadeInMs = 0;
        }
        if (volume != old) {
            c.volume = uint16_t(volume);
            c.sample->setVolume(volume * level / kFullPercent);
        }
    }
}

bool CreateSoundMutex() {
    // A second call keeps the mutex already held instead of opening another.
    if (gSoundMutex) return true;
    bool existed = false;
    gSoundMutex = sysNamedMutexCreate(kSoundMutexName, false, &existed);
    return gSoundMutex != nullptr;
}

void CloseSoundMutex() {
    sysNamedMutexClose(gSoundMutex);
    // Cleared so that CreateSoundMutex can make a new one.
    gSoundMutex = nullptr;
}

// The order matters: samples are stopped and deleted before the output they play through is
// released.
void SoundShutdown() {
    gSoundManager.stopAll();
    gSoundManager.shutdown();
    ReleaseSoundOutput();
}

// Has to be called regularly: queued sounds start, music continues and fades advance only in
// update.
void SoundService() { gSoundManager.update(); }
