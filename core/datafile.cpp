// Data files of the game named as the game names them ("save1.dta", "maps\\world1.wrl").
#include "core/datafile.h"

#include <cstring>
#include <string>

#include "platform/sysfiles.h"

namespace {

/** The one game file that tests read from memory (SetDataFileInMemory). */
struct MemoryFile {
    std::string path;
    const void* data = nullptr;
    size_t size = 0;
};
MemoryFile gMemoryFile;

}  // namespace

DataFile* OpenDataFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    // The name is compared as given, before any host-path mapping, so a different spelling of the
    // same path opens the host file. Casting away const is harmless because the stream is opened
    // for reading only.
    if (gMemoryFile.data && std::strcmp(mode, "rb") == 0 && gMemoryFile.path == path)
        return fmemopen(const_cast<void*>(gMemoryFile.data), gMemoryFile.size, "rb");
    return std::fopen(sysHostPath(path).c_str(), mode);
}

void SetDataFileInMemory(const char* path, const void* data, size_t size) {
    // The former file is dropped first, so a call with a null path, null data or size 0 leaves
    // none set.
    gMemoryFile = MemoryFile{};
    if (path && data && size > 0) gMemoryFile = MemoryFile{path, data, size};
}

size_t ReadDataFile(void* buffer, size_t itemSize, size_t itemCount, DataFile* stream) {
    return stream ? std::fread(buffer, itemSize, itemCount, stream) : 0;
}

size_t WriteDataFile(const void* buffer, size_t itemSize, size_t itemCount, DataFile* stream) {
    return stream ? std::fwrite(buffer, itemSize, itemCount, stream) : 0;
}

int SeekDataFile(DataFile* stream, long offset, int origin) {
    return stream ? std::fseek(stream, offset, origin) : -1;
}

long TellDataFile(DataFile* stream) { return stream ? std::ftell(stream) : -1; }

int CloseDataFile(DataFile* stream) {
    if (!stream) return EOF;
    // ferror reports a write that failed earlier, which a successful flush or close would not
    // reveal. The stream is closed whatever this finds, so the caller must not use it again even
    // after EOF is returned.
    bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    bool closed = std::fclose(stream) == 0;
    return flushed && closed ? 0 : EOF;
}

bool ReplaceDataFile(const char* from, const char* to) {
    if (!from || !to) return false;
    return std::rename(sysHostPath(from).c_str(), sysHostPath(to).c_str()) == 0;
}

bool RemoveDataFile(const char* path) { return path && std::remove(sysHostPath(path).c_str()) == 0; }
