// Byte streams of 16-bit PCM over the compressed-audio decoder (acm.h).
#include "media/acmstream.h"

#include <cstring>
#include <new>

#include "core/datafile.h"

size_t ReadAcmFile(void* file, void* buffer, size_t count) {
    if (!file || !buffer) return 0;
    return ReadDataFile(buffer, 1, count, static_cast<DataFile*>(file));
}

// The virtual call to open made here runs XACMStream::open even while a derived object is being
// built. XBufferedACMStream therefore passes a null context, and its file is opened later by name.
XACMStream::XACMStream(void* context, AcmReadFunction read) : fRead(read ? read : ReadAcmFile) {
    if (context) open(context);
}

XACMStream::~XACMStream() { XACMStream::close(); }

int XACMStream::open(void* context) {
    if (fDecoder) return kAcmStreamAlreadyOpen;
    if (!context) return kAcmStreamNoSource;
    if (!fRead) return kAcmStreamNoReader;
    fContext = context;
    int result = openDecoder(fRead, context);
    // A refused open leaves no decoder and no context, so open can be tried again without a close.
    if (result != kAcmStreamOk) fContext = nullptr;
    return result;
}

void XACMStream::close() {
    closeDecoder();
    fContext = nullptr;
}

int32_t XACMStream::read(int16_t* buffer, int32_t byteCount) {
    if (endFlag || !fDecoder) return 0;
    return decode(buffer, byteCount);
}

int XACMStream::openDecoder(AcmReadFunction read, void* context) {
    fDecoder = acmOpen(read, context, &fChannels, &fRate, &fSamples);
    if (!fDecoder) return kAcmStreamRefused;
    endFlag = 0;
    // acmOpen refuses counts from 2^31 on, so twice the count fits.
    fTotalBytes = bytesLeft = 2u * uint32_t(fSamples);
    return kAcmStreamOk;
}

int32_t XACMStream::decode(int16_t* buffer, int32_t byteCount) {
    if (byteCount < 0) byteCount = 0;
    // bytesLeft can exceed the int32_t range, so the comparison is unsigned; the smaller value
    // never exceeds byteCount and fits acmRead's signed parameter.
    uint32_t wanted = uint32_t(byteCount) < bytesLeft ? uint32_t(byteCount) : bytesLeft;
    int32_t got = acmRead(fDecoder, buffer, int32_t(wanted));
    bytesLeft -= uint32_t(got);
    // A failed block gives 0 bytes while bytesLeft is still above 0, hence both tests. A request
    // under two bytes holds no whole sample and also sets endFlag.
    if (got == 0 || bytesLeft == 0) endFlag = 1;
    return got;
}

void XACMStream::closeDecoder() {
    acmClose(fDecoder);
    fDecoder = nullptr;
    endFlag = 0;
    fChannels = fRate = fSamples = 0;
    fTotalBytes = bytesLeft = 0;
}

XBufferedACMStream::XBufferedACMStream(AcmReadFunction fileRead, uint32_t ringSize, uint32_t threshold_)
    : XACMStream(nullptr, fileRead), threshold(threshold_ < ringSize ? threshold_ : ringSize) {
    if (ringSize > 0) fRing = new (std::nothrow) uint8_t[ringSize];
    if (fRing) fRingSize = ringSize;
}

XBufferedACMStream::~XBufferedACMStream() {
    // The file must be closed here: the base destructor runs only XACMStream::close, which drops
    // fContext without closing it.
    XBufferedACMStream::close();
    delete[] fRing;
}

int XBufferedACMStream::open(const char* fileName) {
    if (fDecoder) return kAcmStreamAlreadyOpen;
    if (!fileName || !*fileName) return kAcmStreamNoSource;
    if (!fRead) return kAcmStreamNoReader;
    if (!fRing) return kAcmStreamNoRing;
    DataFile* file = OpenDataFile(fileName, "rb");
    if (!file) return kAcmStreamNoFile;
    fContext = file;
    readPos = filled = 0;
    endFlag = 0;
    fFileEnded = false;
    // The positions and fFileEnded must be reset first, since fill relies on them. With threshold
    // equal to the ring size this reads nothing, and ReadAcmRing's forced fill supplies the header
    // instead.
    fill(false);
    // The decoder's context is this stream, while fContext stays the file that fill reads.
    if (openDecoder(ReadAcmRing, this) != kAcmStreamOk) {
        close();
        return kAcmStreamRefused;
    }
    return kAcmStreamOk;
}

void XBufferedACMStream::close() {
    closeDecoder();
    if (fContext) CloseDataFile(static_cast<DataFile*>(fContext));
    fContext = nullptr;
    filled = readPos = 0;
    fFileEnded = false;
}

int32_t XBufferedACMStream::read(int16_t* buffer, int32_t byteCount) {
    if (!fDecoder || endFlag || !fRing) return 0;
    // The result is ignored because the ring may still hold bytes after the file has ended.
    fill(false);
    return decode(buffer, byteCount);
}

int XBufferedACMStream::fill(bool force) {
    if (fFileEnded) return kAcmFileEnded;
    if (!fRing || !fContext) return 0;
    const uint32_t free = fRingSize - filled;
    // With a ring of 65536 and a threshold of 32768, 32768 free bytes read nothing and 32769 read
    // them all.
    if (!(free > threshold || (force && free != 0))) return 0;
    const uint32_t writePos = (readPos + filled) % fRingSize;
    // For a ring of 65536, readPos 40000 and filled 10000, writePos is 50000 and free 55536: first
    // takes 15536 bytes up to the ring's end, rest 40000 from its start up to readPos.
    const uint32_t first = free < fRingSize - writePos ? free : fRingSize - writePos;
    size_t got = fRead(fContext, fRing + writePos, first);
    if (got > first) got = first;
    // Any short read counts as the end, so fRead must deliver the full count while data remains.
    if (got < first) fFileEnded = true;
    filled += uint32_t(got);
    const uint32_t rest = free - first;  // the free region wraps to the ring's start
    // After a short first read, bytes placed at the start would leave a gap in the unread run.
    if (rest > 0 && !fFileEnded) {
        got = fRead(fContext, fRing, rest);
        if (got > rest) got = rest;
        if (got < rest) fFileEnded = true;
        filled += uint32_t(got);
    }
    return 0;
}

size_t ReadAcmRing(void* context, void* buffer, size_t count) {
    auto* s = static_cast<XBufferedACMStream*>(context);
    if (!s || !buffer || !s->fRing) return 0;
    // An empty ring is not the end of the data: the decoder's request is met from the
    // file while the file has bytes.
    if (s->filled < count && !s->fFileEnded) s->fill(true);
    const uint32_t n = count < s->filled ? uint32_t(count) : s->filled;
    const uint32_t toEnd = s->fRingSize - s->readPos;
    auto* out = static_cast<uint8_t*>(buffer);
    // With a ring of 65536, readPos 65300 and n 512, 236 bytes come from the end and 276 from the
    // start.
    if (n <= toEnd) {
        std::memcpy(out, s->fRing + s->readPos, n);
    } else {
        std::memcpy(out, s->fRing + s->readPos, toEnd);
        std::memcpy(out + toEnd, s->fRing, n - toEnd);
    }
    s->filled -= n;
    s->readPos = (s->readPos + n) % s->fRingSize;
    return n;
}
