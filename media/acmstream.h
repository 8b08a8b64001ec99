/** @file acmstream.h Byte streams of 16-bit PCM over the compressed-audio decoder (acm.h).
 *  XACMStream decodes from any source a read function pulls from (the sound resources of
 *  the resource file); XBufferedACMStream decodes a music or cue file through a ring that
 *  it refills from the file, so that the decoder's reads never touch the disk. The sound
 *  output keeps two buffered streams for the whole program (a ring of kAcmRingSize bytes,
 *  a threshold of kAcmRingThreshold) and opens and closes them once per streamed sound.
 *
 *  A stream is used by one thread at a time: the refill timer of its streamed sound, or
 *  the sound manager's thread while it opens or closes it. At the end of the data a stream
 *  delivers 0 bytes and keeps endFlag set until it is closed; it never restarts by itself. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/acm.h"

/** Results of open. */
enum AcmStreamResult : int {
    kAcmStreamOk = 0,
    kAcmStreamAlreadyOpen = 1,
    kAcmStreamNoReader = 2,     ///< no read function
    kAcmStreamRefused = 3,      ///< the decoder refuses the data
    kAcmStreamNoFile = 5,       ///< the file cannot be opened
    kAcmStreamNoRing = 6,       ///< the ring could not be allocated
    kAcmStreamNoSource = 7,     ///< no context, or no (or an empty) file name
};
/** What XBufferedACMStream::fill gives once the file has ended. */
constexpr int kAcmFileEnded = 8;

/** The ring and refill threshold of the game's two streams. */
constexpr uint32_t kAcmRingSize = 65536;
constexpr uint32_t kAcmRingThreshold = 32768;

/** Reads from a stdio file (a DataFile, core/datafile.h): count one-byte items. */
size_t ReadAcmFile(void* file, void* buffer, size_t count);
/** The buffered stream's decoder input: takes up to count bytes from the ring of the
 *  XBufferedACMStream given as context, in file order. When the ring holds fewer and the
 *  file has not ended, the ring is refilled from the file first. */
size_t ReadAcmRing(void* stream, void* buffer, size_t count);

/** PCM from a compressed-audio source that a read function pulls from. */
class XACMStream {
public:
    /** Stores the read function (ReadAcmFile when null); with a context, opens at once. */
    explicit XACMStream(void* context = nullptr, AcmReadFunction read = nullptr);
    virtual ~XACMStream();
    XACMStream(const XACMStream&) = delete;
    XACMStream& operator=(const XACMStream&) = delete;

    /** Opens the decoder over the context: an AcmStreamResult. On success endFlag is clear
     *  and totalBytes and bytesLeft are 2 x the sample count. */
    virtual int open(void* context);
    /** Closes the decoder and clears the context, endFlag and the counts. */
    virtual void close();
    /** Delivers up to byteCount bytes (whole samples), at most bytesLeft; 0 once endFlag
     *  is set. endFlag is set when nothing came or bytesLeft reached 0. */
    virtual int32_t read(int16_t* buffer, int32_t byteCount);

    bool isOpen() const { return fDecoder != nullptr; }
    int32_t channels() const { return fChannels; }
    int32_t rate() const { return fRate; }
    /** 16-bit samples of all channels. */
    int32_t sampleCount() const { return fSamples; }
    uint32_t totalBytes() const { return fTotalBytes; }

    int32_t endFlag = 0;     ///< no more data
    uint32_t bytesLeft = 0;  ///< decoded bytes still to deliver

protected:
    /** Opens the decoder over a read function and its context, and sets the counts. */
    int openDecoder(AcmReadFunction read, void* context);
    /** Asks the decoder for min(byteCount, bytesLeft) bytes and keeps the counts. */
    int32_t decode(int16_t* buffer, int32_t byteCount);
    /** Closes the decoder and clears endFlag and the counts. */
    void closeDecoder();

    AcmDecoder* fDecoder = nullptr;
    void* fContext = nullptr;  ///< the reader's context (the buffered stream: its file)
    AcmReadFunction fRead = nullptr;
    int32_t fChannels = 0;
    int32_t fRate = 0;
    int32_t fSamples = 0;
    uint32_t fTotalBytes = 0;
};

/** PCM from a compressed-audio file, decoded through a ring refilled from the file. */
class XBufferedACMStream : public XACMStream {
public:
    /** fileRead reads the file (ReadAcmFile when null); the ring is allocated here (none
     *  when ringSize is 0 or memory runs out); threshold := min(ringSize, threshold). */
    XBufferedACMStream(AcmReadFunction fileRead, uint32_t ringSize, uint32_t threshold);
    ~XBufferedACMStream() override;

    /** Opens the named game file (OpenDataFile, "rb"), fills the ring and opens the
     *  decoder over it: an AcmStreamResult. A null or empty name gives 7 and touches no
     *  file. */
    int open(const char* fileName);
    /** The slot of the base class: the context is the file name. */
    int open(void* fileName) override { return open(static_cast<const char*>(fileName)); }
    /** Closes the decoder and the file; zeroes endFlag, the counts, filled and readPos. */
    void close() override;
    /** Tops the ring up, then delivers up to byteCount bytes as XACMStream::read does. The
     *  stream ends when the decoder gives nothing or bytesLeft reaches 0, not when the
     *  ring runs empty, so the last samples of the file are delivered. */
    int32_t read(int16_t* buffer, int32_t byteCount) override;

    /** Tops the ring up from the file: reads only when more than threshold bytes are free,
     *  or with force when any are; kAcmFileEnded once a short read has ended the file,
     *  else 0. */
    int fill(bool force);

    uint32_t ringSize() const { return fRingSize; }
    bool fileEnded() const { return fFileEnded; }

    uint32_t readPos = 0;    ///< ring offset of the oldest unread byte
    uint32_t threshold = 0;  ///< free bytes above which fill reads
    uint32_t filled = 0;     ///< unread bytes in the ring

private:
    friend size_t ReadAcmRing(void* stream, void* buffer, size_t count);

    uint32_t fRingSize = 0;
    uint8_t* fRing = nullptr;
    bool fFileEnded = false;  ///< a short file read: the file has no more bytes
};
