// The binary object stream of saved games.
#include "core/objectstream.h"

#include <cstring>
#include <type_traits>

namespace {
// A saved game holds thousands of objects: the table grows in large steps, so that it is
// not copied again every few objects.
constexpr int16_t kObjectTableGrowStep = 512;
// Index 0 is taken by null, so real objects count from 1 and object n sits at table position n -
// 1.
constexpr uint16_t kNullIndex = 0;
}  // namespace

BinaryObjectReader::BinaryObjectReader() : fObjects(kObjectTableGrowStep) {}

BinaryObjectReader::~BinaryObjectReader() { close(); }

bool BinaryObjectReader::openFile(const char* path, const char* mode) {
    close();
    fError = StreamError::None;
    fFile = OpenDataFile(path, mode);
    if (!fFile) return false;
    // The size is measured up front because read and checkCount compare against it; a file that
    // cannot be measured is refused.
    long size = -1;
    if (SeekDataFile(fFile, 0, SEEK_END) == 0) size = TellDataFile(fFile);
    if (size < 0 || SeekDataFile(fFile, 0, SEEK_SET) != 0) {
        CloseDataFile(fFile);
        fFile = nullptr;
        return false;
    }
    fSize = uint64_t(size);
    fOpen = true;
    return true;
}

bool BinaryObjectReader::open(const char* path) { return openFile(path, "rb"); }

bool BinaryObjectReader::openMemory(const void* data, size_t size) {
    close();
    fError = StreamError::None;
    if (!data && size > 0) return false;
    fMemory = static_cast<const uint8_t*>(data);
    fSize = size;
    // With a null buffer of size 0 this stays 0, so every field goes through read, which reports
    // Truncated.
    fMemoryEnd = fMemory ? fSize : 0;
    fOpen = true;
    return true;
}

// Leaves fError alone, so the caller can still ask for it afterwards; the open methods clear it
// once they have called this.
void BinaryObjectReader::close() {
    fObjects.clear();
    if (fFile) CloseDataFile(fFile);
    fFile = nullptr;
    fMemory = nullptr;
    fMemoryEnd = 0;
    fSize = fPosition = 0;
    fOpen = false;
    fDepth = 0;
}

void BinaryObjectReader::fail(StreamError error) {
    if (fError == StreamError::None) fError = error;
    fMemoryEnd = 0;  // every later read takes the path that zero-fills
}

// All or nothing: a request larger than the remainder consumes no bytes, and the buffer is zeroed
// on each failure so that callers never see stale contents.
int BinaryObjectReader::read(void* buffer, size_t count) {
    if (!fOpen) fail(StreamError::NotOpen);
    if (!hasError() && count > remaining()) fail(StreamError::Truncated);
    if (hasError()) {
        std::memset(buffer, 0, count);
        return 0;
    }
    if (fMemory) {
        std::memcpy(buffer, fMemory + fPosition, count);
    } else if (count > 0 && ReadDataFile(buffer, count, 1, fFile) != 1) {
        fail(StreamError::Truncated);
        std::memset(buffer, 0, count);
        return 0;
    }
    fPosition += count;
    return 1;
}

namespace {

/** The little-endian value of sizeof(T) bytes (1, 2 or 4), without a loop. */
template <class T>
T littleEndian(const uint8_t* b) {
    using U = std::make_unsigned_t<T>;
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "fields of 8, 16 and 32 bits");
    if constexpr (sizeof(T) == 1) {
        return T(b[0]);
    } else if constexpr (sizeof(T) == 2) {
        // The bytes are joined as unsigned and only then turned into T: 0xFE 0xFF becomes 0xFFFE,
        // which is -2 for int16_t.
        return T(U(uint32_t(b[0]) | uint32_t(b[1]) << 8));
    } else {
        return T(U(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24));
    }
}

}  // namespace

template <class T>
int BinaryObjectReader::readField(T* out) {
    // A saved game is mostly such fields: one of a stream in memory read without error that
    // ends within it is taken from the buffer in place, as read would copy it.
    if (fPosition + sizeof(T) <= fMemoryEnd) {
        *out = littleEndian<T>(fMemory + fPosition);
        fPosition += sizeof(T);
        return 1;
    }
    // Files, streams in error and fields that cross the end come here; read zero-fills on failure,
    // so the field becomes 0.
    uint8_t bytes[sizeof(T)];
    const int ok = read(bytes, sizeof bytes);
    *out = littleEndian<T>(bytes);
    return ok;
}

int BinaryObjectReader::readByte(uint8_t* out) { return readField(out); }
int BinaryObjectReader::readByte(int8_t* out) { return readField(out); }
int BinaryObjectReader::readShort(uint16_t* out) { return readField(out); }
int BinaryObjectReader::readShort(int16_t* out) { return readField(out); }
int BinaryObjectReader::readLong(uint32_t* out) { return readField(out); }
int BinaryObjectReader::readLong(int32_t* out) { return readField(out); }

// The local needs no initial value, since readField stores to it on failure too; an error
// therefore shows up as 0.
int16_t BinaryObjectReader::readShortValue() {
    int16_t value;
    readShort(&value);
    return value;
}

int32_t BinaryObjectReader::readLongValue() {
    int32_t value;
    readLong(&value);
    return value;
}

bool BinaryObjectReader::checkCount(uint32_t count, uint32_t bytesEach) {
    if (hasError()) return false;
    // The product is taken in 64 bits: a count of 0x40000000 with 4 bytes each would wrap to 0 in
    // 32 bits and pass.
    if (uint64_t(count) * bytesEach > remaining()) {
        fail(StreamError::BadCount);
        return false;
    }
    return true;
}

// The index alone tells the cases apart. With 5 objects in the table, 1 to 5 refer back to them, 6
// announces a new object whose class id and fields follow, and 7 or more is BadIndex.
SmartObject* BinaryObjectReader::readObject() {
    uint16_t index;
    if (!readShort(&index) || index == kNullIndex) return nullptr;
    int known = fObjects.count();
    if (index <= known) return fObjects.at(index - 1);
    if (index != known + 1) {
        fail(StreamError::BadIndex);
        return nullptr;
    }
    uint16_t classId;
    if (!readShort(&classId)) return nullptr;
    QELRegisterClass* entry = FindRegisteredClass(classId);
    if (!entry) {
        fail(StreamError::BadClassId);
        return nullptr;
    }
    if (fDepth >= kMaxObjectDepth) {
        fail(StreamError::TooDeep);
        return nullptr;
    }
    // The smart pointer holds the new object until the table takes it, so the early returns below
    // need no cleanup.
    SmartPointer made(entry->create());
    auto* object = dynamic_cast<TextFileObject*>(made.get());
    if (!object) {
        fail(StreamError::NotPersistent);
        return nullptr;
    }
    // In the table before its fields are read, so references to it inside them resolve.
    if (fObjects.insertAt(object, SmartPointerArray::kAppend) < 0) {
        fail(StreamError::TooManyObjects);
        return nullptr;
    }
    ++fDepth;
    object->readBinary(*this);
    --fDepth;
    // After an error inside the fields the half-filled object stays in the table until close, but
    // the caller gets null.
    return hasError() ? nullptr : object;
}

BinaryObjectWriter::~BinaryObjectWriter() { close(); }

bool BinaryObjectWriter::openFile(const char* path, const char* mode) {
    close();
    fError = StreamError::None;
    fFile = OpenDataFile(path, mode);
    return fFile != nullptr;
}

bool BinaryObjectWriter::open(const char* path) { return openFile(path, "wb"); }

// File indexes live in the objects themselves and must go back to 0 here; otherwise the next save
// would take them for already written and emit references to objects its stream does not hold.
bool BinaryObjectWriter::close() {
    for (ListNode* node = fWritten.head(); node; node = node->nextNode()) {
        static_cast<FileObject*>(node->item.get())->setFileIndex(0);
    }
    fWritten.clear();
    fDepth = 0;
    if (!fFile) return false;
    // Closing can fail as well, so its result counts towards success; fail keeps an earlier error
    // if there was one.
    if (CloseDataFile(fFile) != 0) fail(StreamError::WriteFailed);
    fFile = nullptr;
    return !hasError();
}

void BinaryObjectWriter::fail(StreamError error) {
    if (fError == StreamError::None) fError = error;
}

int BinaryObjectWriter::write(const void* buffer, size_t count) {
    if (!fFile) fail(StreamError::NotOpen);
    if (hasError()) return 0;
    if (count > 0 && WriteDataFile(buffer, count, 1, fFile) != 1) {
        fail(StreamError::WriteFailed);
        return 0;
    }
    return 1;
}

void BinaryObjectWriter::writeByte(int32_t value) {
    uint8_t byte = uint8_t(value);
    write(&byte, 1);
}

void BinaryObjectWriter::writeShort(int32_t value) {
    // Low byte first, whatever the machine's byte order: 0x1234 is written as 0x34, 0x12.
    uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    write(bytes, sizeof bytes);
}

void BinaryObjectWriter::writeLong(int32_t value) {
    auto bits = uint32_t(value);
    uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    write(bytes, sizeof bytes);
}

bool BinaryObjectWriter::registerObject(TextFileObject* object) {
    if (fWritten.count() >= kMaxStreamObjects || !fWritten.append(object)) {
        fail(StreamError::TooManyObjects);
        return false;
    }
    // The count is read after the append, so the first object gets index 1 and 0 keeps meaning
    // "not written".
    object->setFileIndex(uint16_t(fWritten.count()));
    return true;
}

void BinaryObjectWriter::writeObject(SmartObject* object) {
    if (!object) {
        writeShort(kNullIndex);
        return;
    }
    auto* persistent = dynamic_cast<TextFileObject*>(object);
    // Checked before anything is written, because the reader can only create classes it finds in
    // the registry.
    if (!persistent || !FindRegisteredClass(persistent->getClassId())) {
        fail(StreamError::NotPersistent);
        return;
    }
    // A non-zero index means this stream already holds the object or is in the middle of writing
    // it, so a reference is enough.
    if (persistent->fileIndex() != 0) {
        writeShort(persistent->fileIndex());
        return;
    }
    if (fDepth >= kMaxObjectDepth) {
        fail(StreamError::TooDeep);
        return;
    }
    // This must equal the number registerObject assigns below, and it is the table count plus one
    // that the reader expects for a new object.
    writeShort(fWritten.count() + 1);
    writeShort(persistent->getClassId());
    // Registered before its fields are written, so that an object reached again through a cycle is
    // written as an index instead of recursing without end.
    if (!registerObject(persistent)) return;
    ++fDepth;
    persistent->writeBinary(*this);
    --fDepth;
}
