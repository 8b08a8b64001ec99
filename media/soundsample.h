/** @file soundsample.h Playable sounds on the sound output (platform/sysaudio.h). A stored
 *  sound is decoded whole from a sound resource into one buffer, or two when it loops (the
 *  part before its loop start plays once beside the looping part); a streamed sound (music
 *  track or cue) is decoded from a compressed-audio file into a 1.2 s buffer that a 50 ms
 *  timer keeps refilled behind the play position. The sound manager (soundmanager.h) makes,
 *  positions, plays and frees samples under its mutex; the refills run on the timer thread
 *  and share one flag, gStreamRefillBusy, which a stopping streamed sample also takes. */
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "media/acmstream.h"
#include "platform/sysaudio.h"

/** Sound types of the sound manager that are streamed from files. */
constexpr int32_t kSoundTypeMusic = 4;
constexpr int32_t kSoundTypeCue = 5;

/** The period of the stream refill timers. */
constexpr uint32_t kStreamRefillMs = 50;
/** A stopping streamed sample waits this long between looks at a running refill. */
constexpr uint32_t kStreamStopWaitMs = 100;
/** Bytes that a stored sound skips in one read when its intro is left out. */
constexpr uint32_t kIntroSkipChunk = 1024;

/** Offsets of the 26-byte sound-resource header (little-endian). */
constexpr int kSoundHeaderLengthOffset = 4;     ///< 32-bit decoded length in bytes
constexpr int kSoundHeaderLoopStartOffset = 16; ///< 32-bit loop start, in frames
constexpr int kSoundHeaderLoopEndOffset = 20;   ///< 32-bit loop end, in frames
constexpr int kSoundHeaderFlagsOffset = 24;     ///< bit 0: the sound loops
constexpr uint8_t kSoundHeaderLoopBit = 0x01;

/** One of the two streams a streamed sample plays from. */
struct StreamedSound {
    SysWaveFormat format;            ///< of the stream open now (the sample takes a copy)
    SysSoundBuffer* buffer = nullptr;  ///< the buffer of the stream open now (the sample's)
    uint32_t bufferBytes = 0;        ///< 1.2 s of audio, whole frames
    uint32_t writePos = 0;           ///< where the next refill writes
    uint32_t remaining = 0;          ///< real, unplayed bytes once the data has ended
    int32_t ended = 0;               ///< every real byte has played (the manager reads it)
    int32_t endOfData = 0;           ///< the stream has delivered its last bytes
    XBufferedACMStream decoder{ReadAcmFile, kAcmRingSize, kAcmRingThreshold};
    std::vector<uint8_t> staging;    ///< decoded here before the copy into the locked buffer
};

/** The music track's stream (type 4) and the cue's (every other streamed type). */
extern StreamedSound gMusicStream;
extern StreamedSound gCueStream;
/** Held by a running refill (both streams) and, for a moment, by a stopping streamed sample. */
extern std::atomic<int32_t> gStreamRefillBusy;
/** The one device object of every sample buffer, made on first use. */
extern SysSoundDevice* gDirectSound;

/** 1 when the sound output is ready (opened now or before), 0 when it cannot be opened. */
int InitSoundOutput();
/** Closes the sound output (program end): every sample buffer goes with it. */
void ReleaseSoundOutput();

class SoundSample {
public:
    /** A stored sound from a sound resource; with skipIntro a looping sound leaves out the
     *  part before its loop start. Without the output, or on any failure, no buffer. */
    SoundSample(int32_t resourceId, int32_t type, bool loop, bool skipIntro);
    /** A streamed sound from a compressed-audio file of the game folder (nothing for an
     *  empty name). */
    SoundSample(const char* fileName, int32_t type, bool loop);
    /** Stops the sample and frees its buffers. */
    ~SoundSample();
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    /** Plays from the start: a streamed sound loops its buffer under its refill timer; a
     *  stored sound starts its intro (once) and its main buffer (looping with loop) together. */
    void play();
    /** Ends the refill timer (waiting for a running refill), stops the buffers, closes the
     *  stream while it still feeds this sample and frees the buffers. */
    void stop();
    /** 0 left .. 100 right. */
    void setPan(int32_t pan);
    /** 0..100: 0 dB at 100, -20 dB at 0 (quiet, not silent). */
    void setVolume(int32_t volume);
    /** Percent of the sound's own rate. */
    void setFrequency(int32_t percent);
    /** Non-zero while the main buffer plays. */
    int isPlaying() const;

    SysWaveFormat format;
    SysSoundBuffer* buffer = nullptr;       ///< null when loading failed
    SysSoundBuffer* introBuffer = nullptr;  ///< the part of a looping sound before its loop
    int32_t volume = 100;
    int32_t pan = 0;
    int32_t frequencyPercent = 0;  ///< 0 at first, so the first request always applies
    uint8_t loop = 0;
    uint8_t playing = 0;
    int32_t type = 0;
    int timerId = 0;
    StreamedSound* stream = nullptr;  ///< null for a stored sound
};

/** Decodes the sound resource into the sample's buffers: 1, or 0 without buffers. */
int LoadResourceSound(SoundSample* sample, int32_t resourceId, bool skipIntro);
/** A buffer of n bytes filled by one read from the stream; null on any failure. */
SysSoundBuffer* CreateLoadedBuffer(uint32_t n, XACMStream& stream, const SysWaveFormat& format);
/** Opens the file on the stream, makes its 1.2 s buffer and fills it, and hands buffer and
 *  format to the sample: 1, or 0. */
int OpenStreamedSound(SoundSample* sample, const char* fileName, StreamedSound* stream);
/** Fills the whole buffer from the stream's decoder, from the start. */
void FillStreamedSound(SysSoundBuffer* buffer, StreamedSound* stream);
/** One refill tick (timer thread): writes what has played since the last tick with new data,
 *  or silence once the data has ended, and sets ended once every real byte has played. */
void RefillStreamedSound(StreamedSound* stream);
/** The refill timers' callbacks; they ignore their argument. */
void MusicStreamTimer(void* unused);
void CueStreamTimer(void* unused);
