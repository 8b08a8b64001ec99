// Playable sounds on the sound output (platform/sysaudio.h).
#include "media/soundsample.h"

#include <algorithm>
#include <cstring>

#include "core/resources.h"
#include "platform/systime.h"

// Turns sound resources and sound files into output buffers that can be played, stopped and given
// a pan, volume and rate. A resource sound is decoded whole while its sample is constructed. Music
// and cues instead go through two global streams, whose circular buffers a timer tops up behind
// the play position. Constructing a sample opens the output if needed, play starts the refill
// timer, and stop ends that timer before it releases the buffers. A sample without a main buffer
// ignores play and the setters, so a failed load stays silent.
StreamedSound gMusicStream;
StreamedSound gCueStream;
// One flag serves both streams, so a music refill and a cue refill exclude each other, and stop
// uses it to wait for a running refill. Code that sets it must clear it on each way out; if it
// stayed set, refills would cease and stop would wait forever.
std::atomic<int32_t> gStreamRefillBusy{0};
SysSoundDevice* gDirectSound = nullptr;

namespace {

/** The output's volume and pan range that the samples' 0..100 scales map onto. */
constexpr int32_t kSampleRangeCentibels = 2000;
constexpr int32_t kFullVolume = 100;
constexpr int32_t kPanCentre = 50;
/** A streamed buffer holds 120 % of a second of audio. */
constexpr uint32_t kStreamBufferPercent = 120;

// Little-endian read. The top byte is widened to unsigned before the shift because a value of 128
// or more would otherwise reach the sign bit of int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

size_t readSoundResource(void* stream, void* buffer, size_t count) {
    return ReadSoundResourceStream(static_cast<SoundResourceStream*>(stream), buffer, count);
}

SysWaveFormat formatOf(const XACMStream& stream) {
    SysWaveFormat f;
    f.channels = uint16_t(stream.channels());
    f.rate = uint32_t(stream.rate());
    f.bits = 16;
    return f;
}

// Samples are always 16-bit, so a frame takes two bytes per channel: 4 for stereo.
uint32_t blockAlignOf(const SysWaveFormat& f) { return uint32_t(f.channels) * 2; }

/** Reads up to bytes from the stream's decoder into staging at the offset and copies what
 *  came into the locked part; the rest of both is zeroed. The real bytes. */
uint32_t decodeInto(StreamedSound* s, uint32_t stagingOffset, uint8_t* part, uint32_t bytes) {
    uint8_t* at = s->staging.data() + stagingOffset;
    int32_t got = s->decoder.read(reinterpret_cast<int16_t*>(at), int32_t(bytes));
    // The decoder's answer is signed; zero or a negative value counts as no data, which makes the
    // whole part silence and shows the caller a short read.
    const uint32_t real = got > 0 ? std::min(uint32_t(got), bytes) : 0;
    std::memcpy(part, at, real);
    std::memset(part + real, 0, bytes - real);
    std::memset(at + real, 0, bytes - real);
    return real;
}

void releaseBuffer(SysSoundBuffer*& buffer) {
    sysSoundRelease(buffer);
    buffer = nullptr;
}

}  // namespace

// Returns 1 at once when the output is already open, so each sample constructor can call it.
int InitSoundOutput() {
    if (gDirectSound) return 1;
    // The output's format is fixed (22050 Hz, 16-bit stereo); each buffer is converted as it
    // is mixed, so there is no primary format to set.
    gDirectSound = sysSoundOpen();
    return gDirectSound ? 1 : 0;
}

void ReleaseSoundOutput() {
    sysSoundClose(gDirectSound);
    gDirectSound = nullptr;
}

SoundSample::SoundSample(int32_t resourceId, int32_t type_, bool loop_, bool skipIntro)
    : loop(loop_ ? 1 : 0), type(type_) {
    if (!InitSoundOutput()) return;
    volume = kFullVolume;
    LoadResourceSound(this, resourceId, skipIntro);
}

SoundSample::SoundSample(const char* fileName, int32_t type_, bool loop_) : loop(loop_ ? 1 : 0), type(type_) {
    if (!InitSoundOutput()) return;
    volume = kFullVolume;
    if (!fileName || !*fileName) return;
    // Samples of one type share one stream, so opening a second music sample takes the stream over
    // from the first; stop checks for this.
    stream = type == kSoundTypeMusic ? &gMusicStream : &gCueStream;
    OpenStreamedSound(this, fileName, stream);
}

SoundSample::~SoundSample() { stop(); }

// Returns 1 only when the main buffer exists. With the loop bit set in the header, the sound is
// cut into intro, loop body and tail: the intro gets its own buffer or is discarded, the body
// becomes the main buffer and the tail is never decoded. The decoder only moves forward, so the
// intro has to be consumed before the body.
int LoadResourceSound(SoundSample* sample, int32_t resourceId, bool skipIntro) {
    uint8_t header[kSoundStreamHeaderSize];
    SoundResourceStream* resource = nullptr;
    if (OpenSoundResourceStream(resourceId, header, &resource)) return 0;
    XACMStream stream(nullptr, readSoundResource);
    if (stream.open(resource) != kAcmStreamOk) {
        CloseSoundResourceStream(resource);
        return 0;
    }
    sample->format = formatOf(stream);
    const uint64_t frameBytes = blockAlignOf(sample->format);
    uint64_t tailBytes = 0;
    if (header[kSoundHeaderFlagsOffset] & kSoundHeaderLoopBit) {
        // The loop points come from the resource file: computed wide, so no value wraps.
        const uint64_t length = le32(header + kSoundHeaderLengthOffset);
        const uint64_t introBytes = frameBytes * le32(header + kSoundHeaderLoopStartOffset);
        const uint64_t loopEndBytes = frameBytes * le32(header + kSoundHeaderLoopEndOffset);
        // The length is in bytes, the loop points are in frames. With 4-byte frames, length 1000
        // and loop end 200, the loop ends at byte 800 and the tail is 200 bytes.
        tailBytes = length > loopEndBytes ? length - loopEndBytes : 0;
        if (skipIntro) {
            std::vector<int16_t> discard(kIntroSkipChunk / 2);
            for (uint64_t left = introBytes; left > 0;) {
                const uint32_t want = uint32_t(std::min<uint64_t>(left, kIntroSkipChunk));
                const int32_t got = stream.read(discard.data(), int32_t(want));
                // A decoder that ends or fails inside the intro would make this loop spin, so the
                // load is given up.
                if (got <= 0 || uint32_t(got) > want) {
                    sample->format = SysWaveFormat{};
                    stream.close();
                    CloseSoundResourceStream(resource);
                    return 0;
                }
                left -= uint32_t(got);
            }
        } else if (introBytes != 0) {
            sample->introBuffer =
                CreateLoadedBuffer(uint32_t(std::min<uint64_t>(introBytes, kSysSoundMaxBytes)), stream, sample->format);
        }
        // The resource's loop bit overrides a false loop argument; without the bit the argument
        // stands.
        sample->loop = 1;
    }
    const uint64_t left = stream.bytesLeft;
    // What is left after the intro, less the tail. Continuing the example, a loop start of 50
    // frames uses up 200 of 1000 bytes; 800 are left and 600 go into the main buffer.
    const uint64_t mainBytes = left > tailBytes ? left - tailBytes : 0;
    // The clamp comes before the narrowing to 32 bits, so a huge count from the header cannot wrap
    // to a small one.
    sample->buffer = CreateLoadedBuffer(uint32_t(std::min<uint64_t>(mainBytes, kSysSoundMaxBytes)), stream, sample->format);
    stream.close();
    CloseSoundResourceStream(resource);
    return sample->buffer ? 1 : 0;
}

// Decodes the next n bytes of the stream into a new buffer, which the caller then owns. Returns
// null, with nothing left allocated, if creating, locking or unlocking fails.
SysSoundBuffer* CreateLoadedBuffer(uint32_t n, XACMStream& stream, const SysWaveFormat& format) {
    SysSoundBuffer* buffer = sysSoundCreateBuffer(gDirectSound, format, n);
    if (!buffer) return nullptr;
    SysSoundLock lock;
    if (!sysSoundLock(buffer, 0, sysSoundBufferBytes(buffer), &lock)) {
        sysSoundRelease(buffer);
        return nullptr;
    }
    const int32_t got = stream.read(reinterpret_cast<int16_t*>(lock.part1), int32_t(lock.bytes1));
    // A short read still gives a usable buffer; only the bytes really decoded are reported to the
    // unlock.
    const uint32_t written = got > 0 ? std::min(uint32_t(got), lock.bytes1) : 0;
    if (!sysSoundUnlock(buffer, written, 0)) {
        sysSoundRelease(buffer);
        return nullptr;
    }
    return buffer;
}

int OpenStreamedSound(SoundSample* sample, const char* fileName, StreamedSound* s) {
    // The shared decoder may still be open for an earlier sample of the same type.
    if (s->decoder.isOpen()) s->decoder.close();
    if (s->decoder.open(fileName) != kAcmStreamOk) return 0;
    s->format = formatOf(s->decoder);
    const uint32_t frame = blockAlignOf(s->format);
    // Dividing by the frame size and multiplying again rounds down to whole frames. At 22050 Hz
    // stereo this is 22050 * 4 * 120 / 100 = 105840 bytes.
    const uint32_t bytes = s->format.rate * frame * kStreamBufferPercent / 100 / frame * frame;
    if (s->staging.size() != bytes) s->staging.assign(bytes, 0);
    s->bufferBytes = bytes;
    SysSoundBuffer* buffer = sysSoundCreateBuffer(gDirectSound, s->format, bytes);
    if (!buffer) {
        s->format = SysWaveFormat{};
        s->decoder.close();
        return 0;
    }
    s->buffer = buffer;
    s->endOfData = 0;
    s->remaining = 0;
    // The end-of-data fields must be reset before this call, because a file shorter than the
    // buffer sets them again here.
    FillStreamedSound(buffer, s);
    s->ended = 0;
    sample->buffer = s->buffer;
    sample->format = s->format;
    return 1;
}

void FillStreamedSound(SysSoundBuffer* buffer, StreamedSound* s) {
    SysSoundLock lock;
    if (sysSoundLock(buffer, 0, s->bufferBytes, &lock)) {
        const uint32_t real = decodeInto(s, 0, lock.part1, lock.bytes1);
        if (real < lock.bytes1) {
            s->endOfData = 1;
            s->remaining = real;
        }
        sysSoundUnlock(buffer, lock.bytes1, 0);
    }
    // Position 0 with the play position also at 0 means a full buffer; refills do nothing until
    // playback has moved.
    s->writePos = 0;
}

// Replaces the bytes played since the last refill, from writePos up to the play position, with new
// data or, once the data has ended, with silence. A skipped tick loses nothing by itself: the next
// one measures the larger gap.
void RefillStreamedSound(StreamedSound* s) {
    if (gStreamRefillBusy.exchange(1) != 0) return;  // another refill runs: skip this tick
    SysSoundBuffer* buffer = s->buffer;
    if (!buffer || s->bufferBytes == 0) {
        gStreamRefillBusy = 0;
        return;
    }
    bool full = false;
    if (sysSoundStatus(buffer) & kSysSoundLost) {
        if (!sysSoundRestore(buffer)) {
            gStreamRefillBusy = 0;
            return;
        }
        // A restored buffer has to be filled completely and started again, whatever the positions
        // say.
        full = true;
    }
    uint32_t play = 0;
    sysSoundGetPosition(buffer, &play, nullptr);
    if (play == s->writePos && !full) {
        gStreamRefillBusy = 0;
        return;
    }
    // Tested before the count below is reduced, so ended is set on a later tick than the one that
    // brings remaining to 0.
    if (s->endOfData && s->remaining == 0) {
        s->ended = 1;
        gStreamRefillBusy = 0;
        return;
    }
    // The played span may wrap. In a 1000-byte buffer with writePos 900 and play 100 it is 1000 -
    // 900 + 100 = 200 bytes: 100 at the end and 100 at the start.
    const uint32_t amount = play >= s->writePos ? play - s->writePos : s->bufferBytes - s->writePos + play;
    const uint32_t length = full ? s->bufferBytes : amount;
    SysSoundLock lock;
    if (s->endOfData) {
        // Counts down the real bytes still to be heard, clamped at 0 because the played span can
        // include silence.
        s->remaining = s->remaining > amount ? s->remaining - amount : 0;
        if (sysSoundLock(buffer, s->writePos, length, &lock)) {
            std::memset(lock.part1, 0, lock.bytes1);
            if (lock.part2) std::memset(lock.part2, 0, lock.bytes2);
            sysSoundUnlock(buffer, lock.bytes1, lock.bytes2);
            s->writePos = (s->writePos + length) % s->bufferBytes;
        }
        // A buffer restored after the data ended plays on, so that its silence counts down.
        if (full) sysSoundPlay(buffer, true);
        gStreamRefillBusy = 0;
        return;
    }
    if (!sysSoundLock(buffer, s->writePos, length, &lock)) {
        gStreamRefillBusy = 0;
        return;
    }
    const uint32_t unplayed = full ? 0 : s->bufferBytes - amount;  // from the play position to writePos
    uint32_t real = decodeInto(s, s->writePos, lock.part1, lock.bytes1);
    bool shortRead = real < lock.bytes1;
    if (lock.part2) {
        // The second part begins at the start of the buffer, hence staging offset 0.
        const uint32_t second = decodeInto(s, 0, lock.part2, lock.bytes2);
        real += second;
        shortRead = shortRead || second < lock.bytes2;
    }
    if (shortRead) {
        // The last refill's real bytes still have to play before the stream has ended.
        s->endOfData = 1;
        // Continuing the 1000-byte case, 800 bytes are unplayed; if only 60 of the 200 were
        // decoded, 860 real bytes must still play.
        s->remaining = unplayed + real;
    }
    sysSoundUnlock(buffer, lock.bytes1, lock.bytes2);
    s->writePos = (s->writePos + length) % s->bufferBytes;
    if (full) sysSoundPlay(buffer, true);
    gStreamRefillBusy = 0;
}

void MusicStreamTimer(void*) { RefillStreamedSound(&gMusicStream); }

void CueStreamTimer(void*) { RefillStreamedSound(&gCueStream); }

void SoundSample::play() {
    if (!buffer) return;
    playing = 1;
    sysSoundSetPosition(buffer, 0);
    if (type == kSoundTypeMusic || type == kSoundTypeCue) {
        // Streams play looped whatever the loop member says, because the buffer is circular and
        // refilled while it plays.
        sysSoundPlay(buffer, true);
        timerId = sysTimerStart(kStreamRefillMs, type == kSoundTypeMusic ? MusicStreamTimer : CueStreamTimer, nullptr);
        if (timerId == 0) sysSoundStop(buffer);  // no refills: the sound would loop stale data
        return;
    }
    if (introBuffer) {
        sysSoundSetPosition(introBuffer, 0);
        sysSoundPlay(introBuffer, false);
    }
    sysSoundPlay(buffer, loop != 0);
}

void SoundSample::stop() {
    if (timerId) {
        sysTimerStop(timerId);
        while (gStreamRefillBusy.exchange(1) != 0) sysSleep(kStreamStopWaitMs);
        gStreamRefillBusy = 0;
        timerId = 0;
    }
    if (buffer && playing) {
        sysSoundStop(buffer);
        if (introBuffer) sysSoundStop(introBuffer);
        playing = 0;
    }
    if (buffer) {
        // A later sample may have opened the shared stream since: leave it to that one.
        if (stream && stream->buffer == buffer) {
            stream->decoder.close();
            stream->buffer = nullptr;
        }
        releaseBuffer(buffer);
        releaseBuffer(introBuffer);
        format = SysWaveFormat{};
    }
}

void SoundSample::setPan(int32_t p) {
    if (!buffer) return;
    pan = p;
    // Maps 0..100 to -2000..2000 around the centre: 25 gives (25 - 50) * 2000 / 50 = -1000, and 50
    // gives 0.
    const int32_t centibels = (p - kPanCentre) * kSampleRangeCentibels / kPanCentre;
    sysSoundSetPan(buffer, centibels);
    if (introBuffer) sysSoundSetPan(introBuffer, centibels);
}

void SoundSample::setVolume(int32_t v) {
    if (!buffer || v == volume) return;
    volume = v;
    // Maps 0..100 to -2000..0: 80 gives -400, and 0 gives -2000.
    const int32_t centibels = (v - kFullVolume) * kSampleRangeCentibels / kFullVolume;
    sysSoundSetVolume(buffer, centibels);
    if (introBuffer) sysSoundSetVolume(introBuffer, centibels);
}

void SoundSample::setFrequency(int32_t percent) {
    if (!buffer || percent == frequencyPercent) return;
    frequencyPercent = percent;
    // The 64-bit product cannot wrap. 110 percent of 22050 Hz is 24255 Hz.
    const uint32_t hertz = uint32_t(uint64_t(format.rate) * uint32_t(percent) / 100);
    sysSoundSetFrequency(buffer, hertz);
    if (introBuffer) sysSoundSetFrequency(introBuffer, hertz);
}

// Looks at the main buffer only. A stream's buffer keeps looping over silence after its data has
// run out, so its end shows in the stream's ended field, not here.
int SoundSample::isPlaying() const {
    if (!buffer) return 0;
    return int(sysSoundStatus(buffer) & (kSysSoundPlaying | kSysSoundLooping));
}
