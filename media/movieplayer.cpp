// The movie player: chunks and opcodes, the frame clock, the movie's sound buffer and its frames.
#include "media/movieplayer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/moviedecode.h"
#include "platform/sysaudio.h"
#include "platform/systime.h"

namespace {

// Plays a movie as chunks of opcodes, each opcode with a 4-byte head of length, type and version.
// moviePrepare checks the file header and loads the first chunk, movieStep runs opcodes until one
// shows a frame, and moviePlay repeats the step and asks the control function in between. Reading
// a chunk also fetches the header of the next, which is kept in pending. Player state sits in
// gPlayer and the picture layout in gMovieFrame, so one movie plays at a time. The callbacks must
// be set before moviePrepare; movieStop ends sound and clock, while movieRelease also gives back
// the buffers.
constexpr uint8_t kSignature[20] = {'G', 'l', 'i', 'm', 'm', 'e', 'r', 'a', 'x', ' ', 'M',
                                    'V', 'E', ' ', 'F', 'i', 'l', 'e', 0x1A, 0x00};
constexpr uint16_t kHeaderSize = 26;
constexpr uint16_t kVersion = 0x0100;
// The inner cast is needed because ~ works on int: 0xFEFF + 0x1234 is 0x11133, cut to 0x1133.
constexpr uint16_t kCheck = uint16_t(uint16_t(~kVersion) + 0x1234);
constexpr size_t kFileHeaderBytes = 30;  // the header and the first chunk's header
// Extra bytes added to each allocation and counted in chunkSize, so a slightly larger chunk later
// fits without a new buffer.
constexpr size_t kChunkSpare = 100;
// One slot stays empty to tell a full ring from an empty one, so 59 starts fit.
constexpr int kRingSlots = 60;
constexpr int32_t kMaxBlocks = 255;  // blocks across or down a frame

// These are the type bytes as they stand in the file, so the values must not be renumbered.
enum Opcode : uint8_t {
    kOpEnd = 0,
    kOpEndChunk = 1,
    kOpTimer = 2,
    kOpAudioSetup = 3,
    kOpSync = 4,
    kOpVideoSetup = 5,
    kOpVideoOffsets = 6,
    kOpShowFrame = 7,
    kOpAudio = 8,
    kOpSilence = 9,
    kOpVideoMode = 10,
    kOpGradient = 11,
    kOpPalette = 12,
    kOpPackedPalette = 13,
    kOpChangeMap = 14,
    kOpCodeMap = 15,
    kOpVideoChanges = 16,
    kOpVideoBlocks = 17,
};

// The callbacks and the palette outlast a movie: neither movieStop nor movieRelease clears them.
struct Player {
    MovieAllocFn alloc = nullptr;
    MovieFreeFn free = nullptr;
    MovieReadFn read = nullptr;
    MovieShowFn show = nullptr;
    MoviePaletteFn palette = nullptr;
    MovieControlFn control = nullptr;
    SysSoundDevice* sound = nullptr;
    const void* display = nullptr;
    int32_t screenWidth = 640, screenHeight = 480, depth = 0;

    void* stream = nullptr;
    int32_t x = 0, y = 0;
    uint32_t trackMask = 1;

    uint8_t* chunk = nullptr;
    size_t chunkSize = 0;
    bool chunkOwned = false;
    // pos is the offset of the next opcode's head within the chunk body.
    size_t bodyLength = 0, pos = 0;
    // Header of the chunk to be read next; its first two bytes are the body length.
    uint8_t pending[4] = {};

    bool playing = false, paused = false, clockRunning = false, skipAllowed = false, lastSkipped = false;
    uint32_t period = 0, deadline = 0;

    SysSoundBuffer* audio = nullptr;
    uint32_t audioSize = 0;
    bool stereo = false, sixteenBitSound = false, compressed = false;
    // lastAudioLength is set for each sound opcode of the chosen track, even when its sound is
    // then dropped.
    uint32_t writePos = 0, lastAudioLength = 0;
    // Buffer offsets at which written sounds start, one taken up by each syncFrame; equal indices
    // mean an empty ring.
    uint32_t ring[kRingSlots] = {};
    int writeIndex = 0, readIndex = 0;

    std::vector<uint8_t> surfaces[2];
    int currentSurface = 0;

    uint8_t colours[768] = {};
    // The maps of the current step, inside the chunk buffer.
    const uint8_t* changeMap = nullptr;
    size_t changeMapLength = 0;
    // Serves two opcodes: offset words for kOpVideoChanges and block codes for kOpVideoBlocks.
    const uint8_t* codeMap = nullptr;
    size_t codeMapLength = 0;
};

Player gPlayer;
const uint8_t kBlack[768] = {};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// The signed difference stays right when the tick counter wraps: now 5 and then 0xFFFFFFFB give
// 10. The two times must lie less than 2^31 ticks apart.
int32_t since(uint32_t now, uint32_t then) { return int32_t(now - then); }

// The maps point into the chunk buffer, so they must be dropped whenever it is refilled.
void forgetMaps() {
    gPlayer.changeMap = gPlayer.codeMap = nullptr;
    gPlayer.changeMapLength = gPlayer.codeMapLength = 0;
}

bool growChunkBuffer(size_t needed) {
    Player& p = gPlayer;
    if (needed <= p.chunkSize && p.chunk) return true;
    // The old buffer goes first and its contents are not carried over, so nothing may still point
    // into it. The fields are cleared before the allocation, so a failure leaves no stale pointer.
    if (p.chunk && p.chunkOwned && p.free) p.free(p.chunk);
    p.chunk = nullptr;
    p.chunkSize = 0;
    p.chunkOwned = false;
    if (!p.alloc) return false;
    p.chunk = static_cast<uint8_t*>(p.alloc(needed + kChunkSpare));
    if (!p.chunk) return false;
    p.chunkSize = needed + kChunkSpare;
    p.chunkOwned = true;
    return true;
}

// Overwrites the chunk buffer from its start; whatever is still needed from it must have been
// copied out before.
bool readInto(size_t count) {
    Player& p = gPlayer;
    return growChunkBuffer(count) && p.read && p.read(p.stream, p.chunk, count) != 0;
}

/** Reads the pending chunk's body and the header behind it. */
bool nextChunk() {
    Player& p = gPlayer;
    const size_t body = le16(p.pending);
    if (!readInto(body + 4)) return false;
    // For a body of 1000 bytes, 1004 are read and the last 4 become pending. They are copied out
    // because the next read overwrites the buffer.
    std::memcpy(p.pending, p.chunk + body, 4);
    p.bodyLength = body;
    p.pos = 0;
    forgetMaps();
    return true;
}

bool checkHeader() {
    Player& p = gPlayer;
    if (!readInto(kFileHeaderBytes)) return false;
    const uint8_t* h = p.chunk;
    if (std::memcmp(h, kSignature, sizeof kSignature) != 0) return false;
    if (le16(h + 20) != kHeaderSize || le16(h + 22) != kVersion || le16(h + 24) != kCheck) return false;
    // The first chunk's header follows the 26 header bytes and starts the chain of nextChunk
    // calls.
    std::memcpy(p.pending, h + 26, 4);
    return true;
}

// ---- the frame clock ----

constexpr uint64_t kMaxFramePeriod = 60000;  // milliseconds

void setTimer(uint32_t rate, uint16_t subdivision) {
    Player& p = gPlayer;
    // In 64 bits: the file's rate times its subdivision overflows 32. A damaged file's frame
    // period is held to a minute, so that it cannot hold the game for days.
    const uint32_t period = uint32_t(std::min<uint64_t>((uint64_t(rate) * subdivision + 500) / 1000, kMaxFramePeriod));
    // A repeated timer opcode with the same period leaves the deadline alone, so the running
    // rhythm is not shifted.
    if (p.clockRunning && p.period == period) return;
    p.period = period;
    p.clockRunning = true;
    p.deadline = sysTicks() + period;
}

/** Sleeps out the frame's time; how late the wait ended. */
int32_t waitFrame() {
    Player& p = gPlayer;
    if (!p.clockRunning) return 0;
    // Waits a quarter period beyond the deadline: with a period of 67 ms that is 17 ms.
    const uint32_t target = p.deadline + (p.period + 3) / 4;
    for (int32_t left = since(target, sysTicks()); left > 0; left = since(target, sysTicks()))
        sysSleep(uint32_t(left));
    const int32_t late = since(sysTicks(), target);
    // Advances from the old deadline rather than from now, so a late frame shortens the following
    // waits until the movie has caught up.
    p.deadline += p.period;
    return late;
}

// ---- sound ----

void releaseAudio() {
    Player& p = gPlayer;
    if (p.audio) {
        sysSoundStop(p.audio);
        sysSoundRelease(p.audio);
    }
    p.audio = nullptr;
    p.audioSize = 0;
}

int32_t initAudio(uint16_t flags, uint16_t rate, uint32_t length, uint8_t version) {
    Player& p = gPlayer;
    // Without a sound device the opcode succeeds and the movie plays silently.
    if (!p.sound) return kMovieOk;
    releaseAudio();
    p.stereo = flags & 1;
    p.sixteenBitSound = flags & 2;
    p.compressed = version >= 1 && (flags & 4);
    SysWaveFormat format;
    format.channels = p.stereo ? 2 : 1;
    format.rate = rate;
    format.bits = p.sixteenBitSound ? 16 : 8;
    // Half as much again as asked for, rounded down to a multiple of 4: 10001 becomes 15000.
    const uint32_t size = (length + length / 2) & ~3u;
    p.audio = sysSoundCreateBuffer(p.sound, format, size);
    if (!p.audio) return kMovieNoAudioBuffer;
    // The size is asked back from the buffer, and all later wrapping uses this value rather than
    // the requested one.
    p.audioSize = sysSoundBufferBytes(p.audio);
    p.writePos = 0;
    p.writeIndex = p.readIndex = 0;
    return kMovieOk;
}

/** The chunk's sound as it goes into the buffer: silence, the bytes as they are, or the
 *  delta-coded samples after their initial sample (pair). False when the coded sound is
 *  shorter than its decoded length needs. */
bool decodeAudio(const uint8_t* coded, size_t codedLength, uint32_t length, bool silence, std::vector<uint8_t>* out) {
    Player& p = gPlayer;
    // Silence is 0x80 in unsigned 8-bit sound and 0 in 16-bit sound.
    out->assign(length, silence && !p.sixteenBitSound ? 0x80 : 0);
    if (silence) return true;
    if (!p.compressed) {
        if (codedLength < length) return false;
        std::memcpy(out->data(), coded, length);
        return true;
    }
    const size_t channels = p.stereo ? 2 : 1;
    const size_t samples = length / 2;
    // Too short for even the initial samples: the output stays at zero and counts as decoded.
    if (samples < channels) return true;
    // The initial samples take 2 bytes each and every later one a single byte: 8 decoded bytes of
    // stereo are 4 samples and need 4 + 2 = 6 coded bytes.
    if (codedLength < channels * 2 + (samples - channels)) return false;
    std::vector<int16_t> pcm(samples);
    for (size_t c = 0; c < channels; ++c) pcm[c] = int16_t(le16(coded + 2 * c));
    if (channels == 1)
        movieDecodeAudioMono(pcm.data() + 1, coded + 2, samples - 1, pcm[0]);
    else
        movieDecodeAudioStereo(pcm.data() + 2, coded + 4, (samples - 2) / 2,
                               uint32_t(uint16_t(pcm[0])) | uint32_t(uint16_t(pcm[1])) << 16);
    // Written low byte first by hand, so the result does not depend on the machine's byte order.
    for (size_t i = 0; i < samples; ++i) {
        (*out)[2 * i] = uint8_t(uint16_t(pcm[i]) & 0xFF);
        (*out)[2 * i + 1] = uint8_t(uint16_t(pcm[i]) >> 8);
    }
    return true;
}

int32_t writeAudio(const uint8_t* coded, size_t codedLength, uint32_t length, bool silence) {
    Player& p = gPlayer;
    // Set before the early returns, because syncFrame measures with this length even if the sound
    // is dropped.
    p.lastAudioLength = length;
    if (!p.audio) return kMovieOk;
    if ((p.writeIndex + 1) % kRingSlots == p.readIndex) return kMovieOk;  // the ring is full: dropped
    if (length == 0 || length > p.audioSize) return kMovieOk;            // cannot fit: dropped
    std::vector<uint8_t> pcm;
    if (!decodeAudio(coded, codedLength, length, silence, &pcm)) return kMovieBadData;
    SysSoundLock lock;
    if (!sysSoundLock(p.audio, p.writePos, length, &lock)) return kMovieOk;
    const uint32_t start = p.writePos;
    std::memcpy(lock.part1, pcm.data(), lock.bytes1);
    // The locked range may come in two parts, the second at the start of the buffer. With a size
    // of 30000, writing 3000 bytes at 29000 gives parts of 1000 and 2000, and writePos becomes
    // 2000.
    if (lock.part2) std::memcpy(lock.part2, pcm.data() + lock.bytes1, lock.bytes2);
    p.writePos = lock.part2 ? lock.bytes2 : p.writePos + lock.bytes1;
    // A write ending exactly at the buffer's end has no second part, so the wrap is made here.
    if (p.writePos == p.audioSize) p.writePos = 0;
    sysSoundUnlock(p.audio, lock.bytes1, lock.bytes2);
    p.ring[p.writeIndex] = start;
    p.writeIndex = (p.writeIndex + 1) % kRingSlots;
    return kMovieOk;
}

// A half-open range on a circle: from 28000 to 2000 contains 29000 and 500 but not 2000. With from
// equal to to it is empty.
bool inRange(uint32_t at, uint32_t from, uint32_t to) { return to >= from ? at >= from && at < to : at >= from || at < to; }

void syncFrame() {
    Player& p = gPlayer;
    const int32_t late = waitFrame();
    // A frame may be skipped when the wait ended more than half a period late, but not directly
    // after another skipped one, so the picture keeps moving.
    p.skipAllowed = late > int32_t(p.period / 2) && !p.lastSkipped;
    p.lastSkipped = false;
    if (!p.sound || !p.audio) return;
    const uint32_t size = p.audioSize;
    const uint32_t start = p.ring[p.readIndex], length = p.lastAudioLength, written = p.writePos;
    uint32_t play = 0, ignored = 0;
    bool polled = false;
    // Wait while the buffer still plays what lies before this frame's sound; a device whose
    // play position stands still is given up on after two frame periods.
    const uint32_t giveUp = sysTicks() + 2 * std::max<uint32_t>(p.period, 1);
    for (;;) {
        if (!sysSoundGetPosition(p.audio, &play, &ignored)) return;
        const bool playing = sysSoundStatus(p.audio) & kSysSoundPlaying;
        // Tests the point one sound length before this frame's start. With a start of 6000 and a
        // length of 3000, the wait ends once the play position has passed 3000.
        if (!playing || !inRange((start + size - length % size) % size, play, written)) break;
        if (since(sysTicks(), giveUp) >= 0) break;
        polled = true;
        sysSleep(1);
    }
    // After waiting for the sound, the clock is set from the present time, so that picture timing
    // follows the sound.
    if (polled) p.deadline = sysTicks() + p.period + (p.period + 3) / 4;
    const bool playing = sysSoundStatus(p.audio) & kSysSoundPlaying;
    if (!playing) {
        // Starts or restarts the sound at this frame's start, provided that start still lies in
        // the stretch between play position and last write, and lets the frame clock begin with
        // it.
        if (inRange(start, play, written) && sysSoundSetPosition(p.audio, start) && sysSoundPlay(p.audio, true))
            p.deadline = sysTicks() + p.period;
    } else {
        const uint32_t ahead = (written + size - play) % size, free = size - ahead;
        uint32_t back = size / 2;
        if (free / 2 >= free - 1) back = free - 1;
        const uint32_t end = (start + length) % size;
        if (!inRange(end, (play + size - back % size) % size, written)) sysSoundStop(p.audio);
    }
    // An empty ring leaves the index alone, so it cannot overtake the writer.
    if (p.readIndex != p.writeIndex) p.readIndex = (p.readIndex + 1) % kRingSlots;
}

// ---- pictures ----

void releaseSurfaces() {
    // Swapping with an empty vector gives the memory back, which clear() would not do. The frame
    // is reset as well, because its pointers led into these vectors.
    for (auto& s : gPlayer.surfaces) std::vector<uint8_t>().swap(s);
    gMovieFrame = MovieFrame{};
}

int32_t initVideo(int32_t w, int32_t h, int32_t fields, bool sixteen) {
    Player& p = gPlayer;
    // The old pictures are gone even if the new size is then refused.
    releaseSurfaces();
    if (w <= 0 || h <= 0 || fields <= 0 || w > kMaxBlocks || h > kMaxBlocks || fields > 8) return kMovieNoSurface;
    MovieFrame& f = gMovieFrame;
    movieLayOutFrame(&f, w, h, fields, sixteen);  // nothing decoded yet: no region to show
    for (auto& s : p.surfaces) s.assign(size_t(f.rowBytes) * f.lines, 0);
    p.currentSurface = 0;
    f.current = p.surfaces[0].data();
    f.other = p.surfaces[1].data();
    // The width in pixels, rounded down to whole 16-byte steps: 41 blocks of 8-bit pixels are 328
    // bytes and count as 320.
    const int32_t across = (f.rowBytes & ~15) / (sixteen ? 2 : 1);
    // A negative position asks for centring and counts as 0 here. When the size does not fit, the
    // surfaces nevertheless stay laid out.
    if (std::max(p.x, 0) + across > p.screenWidth || std::max(p.y, 0) + f.lines > p.screenHeight ||
        (sixteen && p.depth == 0))
        return kMovieDoesNotFit;
    return kMovieOk;
}

int32_t decodeVideo(uint8_t type, uint8_t version, const uint8_t* data, size_t length) {
    Player& p = gPlayer;
    if (type == kOpVideoBlocks && version < 3) return kMovieBadData;
    // The coded picture follows a 14-byte head, and a video setup must have come first.
    if (length < 14 || p.surfaces[0].empty()) return kMovieBadData;
    const int32_t x = le16(data + 4), y = le16(data + 6), w = le16(data + 8), h = le16(data + 10);
    // Bit 0 swaps the surfaces before decoding, so the last frame drawn becomes the other one that
    // copies can read. Without it, the new blocks go over the same surface.
    if (le16(data + 12) & 1) p.currentSurface ^= 1;
    gMovieFrame.current = p.surfaces[p.currentSurface].data();
    gMovieFrame.other = p.surfaces[p.currentSurface ^ 1].data();
    const uint8_t* coded = data + 14;
    const size_t codedLength = length - 14;
    bool ok = false;
    if (type == kOpVideoOffsets)
        ok = movieDecodeOffsetMap(coded, codedLength, x, y, w, h);
    else if (type == kOpVideoChanges)
        ok = movieDecodeChangeMap(p.changeMap, p.changeMapLength, p.codeMap, p.codeMapLength, coded, codedLength, x,
                                  y, w, h);
    else if (gMovieFrame.sixteenBit)
        ok = movieDecodeBlocks16(p.codeMap, p.codeMapLength, coded, codedLength, x, y, w, h);
    else
        ok = movieDecodeBlocks8(p.codeMap, p.codeMapLength, coded, codedLength, x, y, w, h);
    return ok ? kMovieOk : kMovieBadData;
}

// Passes the start of the whole table along with the range, so the receiver has to index from
// first itself. 16-bit pictures use no palette.
void handPalette(const uint8_t* palette, int32_t first, int32_t count) {
    if (gPlayer.palette && !gMovieFrame.sixteenBit) gPlayer.palette(palette, first, count);
}

void showFrame(int32_t first, int32_t count) {
    Player& p = gPlayer;
    const MovieFrame& f = gMovieFrame;
    first = std::clamp(first, 0, 256);
    count = std::clamp(count, 0, 256 - first);
    const bool changes = p.changeMap != nullptr;
    // When colours change at depth 0, black is set before the frame is shown and the real colours
    // after it, so the new picture does not appear in the old colours.
    const bool blackOut = count != 0 && !changes && p.depth == 0;
    handPalette(blackOut ? kBlack : p.colours, first, count);
    if (changes) {
        // A frame that came with a change bitmap is not shown.
    } else if (p.skipAllowed && count == 0) {
        // Reached when no palette entries change. Noting the skip makes the next syncFrame forbid
        // another.
        p.lastSkipped = true;
    } else if (p.show && f.current) {
        int32_t sx = p.x, sy = p.y;
        if (sx < 0) {
            // For 640 bytes a row e is 636, so on a 640-pixel screen an 8-bit picture gets 2,
            // which the mask below turns into 0.
            const int32_t e = ((f.rowBytes - 12) & ~15) + 12;
            sx = f.sixteenBit ? ((p.screenWidth - e / 2) / 2) * 2 : (p.screenWidth - e) / 2;
        }
        if (sy < 0) sy = (p.screenHeight - f.lines) / 2;
        // Rounds the column down to a multiple of 4, whether it was given or centred.
        sx &= ~3;
        p.show(f.current, f.rowBytes, f.lines, f.regionX, f.regionY, f.regionWidth, f.regionHeight, sx, sy);
    }
    if (blackOut) handPalette(p.colours, first, count);
}

void setPaletteEntries(int32_t first, int32_t count, const uint8_t* rgb) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t e = first + i;
        // With first 250 and count 10, entries 250 to 255 are stored and the last four colours
        // ignored.
        if (e < 0 || e > 255) continue;  // entries past the palette are cut off
        std::memcpy(gPlayer.colours + e * 3, rgb + i * 3, 3);
    }
}

// Fills rows x columns entries: red or green rises from 0 to 63 down the rows, blue from 0 to 39
// along each row (63 * 5 / 8). A single row or column would divide by zero, so its level is fixed
// at 0.
void gradientRamp(int32_t start, int32_t rows, int32_t columns, bool green) {
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t e = start + i * columns + j;
            if (e > 255) continue;
            const int32_t level = rows > 1 ? 63 * i / (rows - 1) : 0;
            const int32_t q = columns > 1 ? 63 * j / (columns - 1) : 0;
            uint8_t* c = gPlayer.colours + e * 3;
            c[0] = uint8_t(green ? 0 : level);
            c[1] = uint8_t(green ? level : 0);
            c[2] = uint8_t(q * 5 / 8);
        }
}

// One mask byte precedes each group of 8 entries, and a colour follows for each set bit, lowest
// first: mask 0x05 in group 2 sets entries 16 and 18 from 6 bytes. If the data runs out, the
// entries already set keep their new colours.
bool packedPalette(const uint8_t* data, size_t length) {
    size_t at = 0;
    for (int g = 0; g < 32; ++g) {
        if (at >= length) return false;
        const uint8_t mask = data[at++];
        for (int k = 0; k < 8; ++k) {
            if (!(mask >> k & 1)) continue;
            if (length - at < 3) return false;
            std::memcpy(gPlayer.colours + (8 * g + k) * 3, data + at, 3);
            at += 3;
        }
    }
    return true;
}

int32_t fail(int32_t code) {
    movieStop();
    return code;
}

}  // namespace

// A held chunk buffer is freed with whichever function is set at that time, so the pair should be
// changed just when no buffer is held.
void movieSetMemoryFunctions(MovieAllocFn alloc, MovieFreeFn free) {
    gPlayer.alloc = alloc;
    gPlayer.free = free;
}
void movieSetReadFunction(MovieReadFn read) { gPlayer.read = read; }
void movieSetSound(SysSoundDevice* device) { gPlayer.sound = device; }
void movieSetDirectDraw(const void* display) { gPlayer.display = display; }
// Keeps the size and the depth and ignores the six values between. Depth 0 makes initVideo refuse
// 16-bit pictures and makes showFrame black out palette changes.
void movieSetScreen(int32_t width, int32_t height, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t depth) {
    gPlayer.screenWidth = width;
    gPlayer.screenHeight = height;
    gPlayer.depth = depth;
}
void movieSetShowFrameFunction(MovieShowFn show) { gPlayer.show = show; }
void movieSetPaletteFunction(MoviePaletteFn palette) { gPlayer.palette = palette; }
void movieSetControlFunction(MovieControlFn control) { gPlayer.control = control; }

int32_t moviePrepare(void* stream, int32_t x, int32_t y, int32_t track) {
    Player& p = gPlayer;
    if (!p.display) return kMovieNoDisplay;
    p.stream = stream;
    p.x = x;
    p.y = y;
    // A track outside 0 to 31 selects track 0, which also keeps the shift within the width of the
    // type.
    p.trackMask = track >= 0 && track < 32 ? 1u << track : 1u;
    p.clockRunning = false;
    p.skipAllowed = p.lastSkipped = false;
    p.lastAudioLength = 0;
    // The order matters: checkHeader fills pending, from which nextChunk takes the length of the
    // first body.
    if (!checkHeader()) return fail(kMovieBadData);
    if (!nextChunk()) return fail(kMovieReadFailed);
    p.playing = true;
    p.paused = false;
    return kMovieOk;
}

// Runs opcodes up to and including one kOpShowFrame and then answers kMovieOk, so each call is one
// frame. kMovieEnd marks the end; any other answer is an error.
int32_t movieStep() {
    Player& p = gPlayer;
    if (!p.playing) return kMovieNotPlaying;
    p.paused = false;
    // Maps belong to one step, so a picture opcode cannot use those of the frame before.
    forgetMaps();
    for (;;) {
        if (p.bodyLength - p.pos < 4 || p.pos > p.bodyLength) return fail(kMovieBadData);
        const uint8_t* op = p.chunk + p.pos;
        const size_t length = le16(op);
        const uint8_t type = op[2], version = op[3];
        if (p.bodyLength - p.pos - 4 < length) return fail(kMovieBadData);  // past its chunk
        const uint8_t* data = op + 4;
        // Moved on before the opcode runs, because nextChunk sets pos to 0 for the new chunk and
        // an addition afterwards would skip its first opcode.
        p.pos += 4 + length;
        auto needs = [&](size_t n) { return length >= n; };
        int32_t r = kMovieOk;
        switch (type) {
            case kOpEnd: return kMovieEnd;
            case kOpEndChunk:
                // Refills the buffer, after which op and data no longer point at this opcode; the
                // loop takes them afresh.
                if (!nextChunk()) return fail(kMovieReadFailed);
                break;
            case kOpTimer:
                if (!needs(6)) return fail(kMovieBadData);
                setTimer(le32(data), le16(data + 4));
                break;
            case kOpAudioSetup:
                // Version 0 stores the buffer length in 16 bits, later versions in 32, hence 8 or
                // 10 bytes.
                if (!needs(version == 0 ? 8 : 10)) return fail(kMovieBadData);
                r = initAudio(le16(data + 2), le16(data + 4), version == 0 ? le16(data + 6) : le32(data + 6), version);
                break;
            case kOpSync: syncFrame(); break;
            case kOpVideoSetup: {
                // Each version adds a word: version 1 the number of fields and version 2 the
                // 16-bit flag. Missing ones count as 1 and false.
                const size_t need = version >= 2 ? 8 : version >= 1 ? 6 : 4;
                if (!needs(need)) return fail(kMovieBadData);
                r = initVideo(le16(data), le16(data + 2), version >= 1 ? le16(data + 4) : 1,
                              version >= 2 && le16(data + 6) != 0);
                break;
            }
            case kOpVideoOffsets:
            case kOpVideoChanges:
            case kOpVideoBlocks: r = decodeVideo(type, version, data, length); break;
            case kOpShowFrame:
                if (!needs(4)) return fail(kMovieBadData);
                showFrame(le16(data), le16(data + 2));
                return kMovieOk;
            case kOpAudio:
            case kOpSilence:
                if (!needs(6)) return fail(kMovieBadData);
                // The word is a set of tracks, one bit each; sound for other tracks is passed over
                // without touching the buffer.
                if (le16(data + 2) & p.trackMask)
                    r = writeAudio(data + 6, length - 6, le16(data + 4), type == kOpSilence);
                break;
            case kOpVideoMode: break;
            case kOpGradient:
                if (!needs(6)) return fail(kMovieBadData);
                gradientRamp(data[0], data[1], data[2], false);
                // Runs second, so it wins where the two ramps overlap.
                gradientRamp(data[3], data[4], data[5], true);
                break;
            case kOpPalette: {
                if (!needs(4)) return fail(kMovieBadData);
                const int32_t first = le16(data), count = le16(data + 2);
                if (length - 4 < size_t(count) * 3) return fail(kMovieBadData);
                setPaletteEntries(first, count, data + 4);
                break;
            }
            case kOpPackedPalette:
                if (!packedPalette(data, length)) return fail(kMovieBadData);
                break;
            case kOpChangeMap:
                // Kept as a pointer into the chunk, so map and picture opcodes must lie in the
                // same chunk.
                p.changeMap = data;
                p.changeMapLength = length;
                break;
            case kOpCodeMap:
                p.codeMap = data;
                p.codeMapLength = length;
                break;
            default: break;  // unknown opcodes are skipped by their length
        }
        if (r != kMovieOk) return fail(r);
    }
}

// Stops the sound but not the frame clock. The next movieStep clears paused, and syncFrame then
// finds the buffer stopped and may start it again.
void moviePause() {
    Player& p = gPlayer;
    if (p.paused) return;
    if (p.audio) sysSoundStop(p.audio);
    p.paused = true;
}

int32_t moviePlay(void* stream, int32_t x, int32_t y, int32_t track) {
    int32_t r = moviePrepare(stream, x, y, track);
    while (r == kMovieOk) {
        r = movieStep();
        if (r != kMovieOk) break;
        // 0 goes on, -1 pauses, and any other value ends the movie and is returned. Without a
        // control function the movie runs to its end.
        int32_t c = gPlayer.control ? gPlayer.control() : 0;
        while (c == -1) {
            moviePause();
            // While paused, the control function is asked again after each 10 ms sleep.
            sysSleep(10);
            c = gPlayer.control ? gPlayer.control() : 0;
        }
        if (c != 0) r = c;
    }
    movieStop();
    return r == kMovieEnd ? kMovieOk : r;
}

void movieStop() {
    Player& p = gPlayer;
    // Makes repeated calls harmless, also from fail before playback has begun. The surfaces and
    // the chunk buffer are kept for the next movie.
    if (!p.playing) return;
    p.clockRunning = false;
    releaseAudio();
    p.playing = false;
}

void movieRelease() {
    Player& p = gPlayer;
    movieStop();
    // Needed besides movieStop, which returns early when nothing is playing and would then leave a
    // buffer behind.
    releaseAudio();
    if (p.chunk && p.chunkOwned && p.free) p.free(p.chunk);
    p.chunk = nullptr;
    p.chunkSize = 0;
    p.chunkOwned = false;
    releaseSurfaces();
}

bool movieIsPlaying() { return gPlayer.playing; }
bool movieFrameIsSixteenBit() { return gMovieFrame.sixteenBit; }
uint32_t movieFramePeriod() { return gPlayer.period; }
bool movieClockRunning() { return gPlayer.clockRunning; }
// Points at the live table, so later palette opcodes change what the caller sees.
const uint8_t* moviePalette() { return gPlayer.colours; }
