/** @file objectstream.h The binary object stream of saved games: little-endian fields
 *  written by each object's own writeBinary, with references between objects written as
 *  small indexes so that shared objects and cycles survive a save and a load. The saved-game
 *  code of the game session drives both ends; each persistent class reads and writes its
 *  own fields. The reader checks every index, class id and count against what remains of
 *  the stream and refuses damage with an error; the writer's errors are sticky and reported
 *  by close. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/arrays.h"
#include "core/datafile.h"
#include "core/registry.h"
#include "core/smartobject.h"

/** What went wrong in an object stream (the first fault is kept). */
enum class StreamError : uint8_t {
    None,
    NotOpen,        ///< no file or buffer is open
    Truncated,      ///< the stream ended inside a field
    BadIndex,       ///< an object index beyond the next new object
    BadClassId,     ///< a class id that is not registered
    NotPersistent,  ///< a factory or a written object that is not a TextFileObject
    TooDeep,        ///< objects nested deeper than kMaxObjectDepth
    TooManyObjects, ///< more objects than 16-bit indexes can number
    BadCount,       ///< a count or length larger than what remains of the stream
    BadValue,       ///< a field that the reading class found out of range
    WriteFailed,    ///< a write did not reach the file
};

/** Objects nest (a new object inside the fields of another) at most this deep, on both
 *  sides, so that a damaged stream cannot exhaust the stack. */
constexpr int kMaxObjectDepth = 2000;
/** The most objects one stream numbers (indexes are 16-bit, counts 16-bit signed). */
constexpr int kMaxStreamObjects = 32767;

/** Reads a binary object stream from a file or a memory buffer. After the first error
 *  every read gives zeros and readObject gives null, so reading classes wind down; the
 *  caller checks hasError() at the end. */
class BinaryObjectReader {
public:
    BinaryObjectReader();
    BinaryObjectReader(const BinaryObjectReader&) = delete;
    BinaryObjectReader& operator=(const BinaryObjectReader&) = delete;
    virtual ~BinaryObjectReader();

    /** Opens a game file for reading in binary mode (closing what was open); false when
     *  it cannot be opened. */
    bool open(const char* path);
    /** Reads from a buffer that the caller keeps alive until close. */
    bool openMemory(const void* data, size_t size);
    /** Releases the objects read and closes the file; the error stays readable. */
    void close();

    /** Reads count bytes; 1 when all were read, else 0 (the buffer is then zero-filled and
     *  the reader in error). */
    int read(void* buffer, size_t count);
    /** Little-endian fields. */
    int readByte(uint8_t* out);
    int readByte(int8_t* out);
    int readShort(uint16_t* out);
    int readShort(int16_t* out);
    int readLong(uint32_t* out);
    int readLong(int32_t* out);
    int16_t readShortValue();
    int32_t readLongValue();

    /** Reads one object reference: null, an object read before, or a new object of a
     *  registered class filled by its readBinary. Null after any error. */
    SmartObject* readObject();

    /** For a count read from the stream: true when count items of at least bytesEach bytes
     *  can still follow; otherwise the reader goes into error (BadCount). */
    bool checkCount(uint32_t count, uint32_t bytesEach);
    /** Bytes left in the stream. */
    uint64_t remaining() const { return fSize - fPosition; }
    /** Puts the reader into error (the first error is kept); for faults a class finds. */
    void fail(StreamError error);
    bool hasError() const { return fError != StreamError::None; }
    StreamError error() const { return fError; }

    /** The objects read so far, in stream order. */
    int16_t objectCount() const { return fObjects.count(); }
    SmartObject* objectAt(int index) const { return fObjects.at(index); }

protected:
    /** Opens a file with a stdio mode (the text reader opens in text mode). */
    bool openFile(const char* path, const char* mode);

    DataFile* fFile = nullptr;

private:
    /** One little-endian integer field. */
    template <class T>
    int readField(T* out);

    const uint8_t* fMemory = nullptr;
    /** The stream's size while it reads from memory without error, else 0: a field that
     *  ends within it is taken from the buffer in place. */
    uint64_t fMemoryEnd = 0;
    uint64_t fSize = 0;
    uint64_t fPosition = 0;
    bool fOpen = false;
    int fDepth = 0;
    StreamError fError = StreamError::None;
    SmartPointerArray fObjects;
};

/** Writes a binary object stream to a file. */
class BinaryObjectWriter {
public:
    BinaryObjectWriter() = default;
    BinaryObjectWriter(const BinaryObjectWriter&) = delete;
    BinaryObjectWriter& operator=(const BinaryObjectWriter&) = delete;
    virtual ~BinaryObjectWriter();

    /** Closes what was open, then creates the game file in binary mode; false when it
     *  cannot be opened. */
    bool open(const char* path);
    /** Resets the file index of every written object, forgets them and closes the file.
     *  True only when a file was open and every byte written reached it. */
    bool close();

    /** Writes raw bytes; 1 when they were written, else 0 (and the writer is in error). */
    int write(const void* buffer, size_t count);
    /** Little-endian fields: the low 8, 16 or 32 bits of the value. */
    void writeByte(int32_t value);
    void writeShort(int32_t value);
    void writeLong(int32_t value);
    /** Writes one object reference: 0 for null, the index of an object already written,
     *  or a new index with the class id and the object's own fields. */
    void writeObject(SmartObject* object);
    /** Numbers an object as the next one of this stream (the text writer's pointer blocks
     *  use it); false when the stream holds as many objects as it can number. */
    bool registerObject(TextFileObject* object);

    bool hasError() const { return fError != StreamError::None; }
    StreamError error() const { return fError; }
    /** The number of objects written so far. */
    int16_t writtenCount() const { return fWritten.count(); }

protected:
    /** Opens a file with a stdio mode (the text writer opens in text mode). */
    bool openFile(const char* path, const char* mode);
    void fail(StreamError error);

    DataFile* fFile = nullptr;

private:
    int fDepth = 0;
    StreamError fError = StreamError::None;
    SmartList fWritten;
};
